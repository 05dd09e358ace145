// The pictures of the armament change and the merge and split dialogs:
// "change_bg.bmp", the pack panels and weapon-row strips of
// "change_btn.bmp" (its button faces are drawn with the other strips) and
// "merge.bmp". The dialogs write their texts over them, so text areas are
// calm and dark.
#pragma once

#include <string>

class Canvas;

// The four pack panels (264 x 152 at x 264p; y 0 not chosen, y 152
// chosen) and the five weapon-row strips (616 x 20 at y 304 + 20w).
void drawChangePanels(Canvas& c);
void writeUnitDialogPictures(const std::string& bitmapFolder);
