// The pictures of the rule-slot and ratio-preset lists: "slot_rule.bmp" and
// "slot_think.bmp" (248 x 480: a heading band, twenty calm row bands and a
// foot for the buttons; the window writes its texts over them) and the
// highlighted row's face in the edit-button strip; the stored-troop
// roster's "regist_bg2.bmp" and its selected row's face.
#pragma once

#include <string>

class Canvas;

// The highlighted row (232 x 20 at (0, 320)) and the roster's selected row
// (308 x 18 at (0, 428)) of "Q3-edit_btn.bmp".
void drawSlotRowHighlight(Canvas& strip);
void writeSetupDialogPictures(const std::string& bitmapFolder);
