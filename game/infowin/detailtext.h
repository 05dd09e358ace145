// The description text of the detail windows: its lines, and the panel in
// the lower part of the sheet that shows five of them beside the
// description scroll bar.
#pragma once

#include "framework/bitmap.h"
#include "framework/dc.h"
#include "framework/window.h"
#include "game/infowin/drawntext.h"
#include "game/infowin/gamesheetsource.h"

#include <memory>

#include <windows.h>

#include <string>
#include <vector>

class VNQCInfoScrollBar;
struct UnitTypeRecord;

// Lines of a description: bytes up to the first NUL; a Shift-JIS lead byte
// takes its trail byte with it (a trail byte 0x0A or 0x0D is no line end),
// LF ends a line, CR is dropped, a last line without LF counts.
int countDescriptionLines(const std::string& text);
std::vector<std::string> descriptionLines(const std::string& text);

class VNQCDetailDescription {
public:
    static constexpr int kVisibleLines = 5;
    static constexpr RECT kPanelArea = {0, 480, 704, 668};   // invalidated after a repaint
    static constexpr RECT kLowerArea = {4, 462, 720, 650};   // the weapon table's place
    static constexpr POINT kPanelAt = {8, 464};

    // window: the sheet's window; background: the picture it paints from;
    // textPanel: the 704 x 188 panel behind the text; font: 16 pixels.
    void attach(HWND window, VNQCInfoScrollBar* bar, ktCBitmap* background, const ktCBitmap* textPanel, HFONT font);
    // The text of the unit type (empty without one or its file); the bar's
    // range follows and it is shown only while the text is.
    void load(const UnitTypeRecord* type);
    void setText(const std::string& text);
    int lineCount() const { return lineCount_; }
    const std::string& text() const { return text_; }
    int firstLine() const;
    // The five lines from the bar's position into the background.
    void paint();
    // The wheel over the text panel while the text is shown: one line up
    // (delta > 0) or down; false when the wheel was not for the text.
    bool wheel(POINT client, int delta);

    bool textMode = false;
    bool textShown = false;
    VNQCTextLog* log = nullptr;

private:
    HWND window_ = nullptr;
    VNQCInfoScrollBar* bar_ = nullptr;
    ktCBitmap* background_ = nullptr;
    const ktCBitmap* textPanel_ = nullptr;
    HFONT font_ = nullptr;
    std::string text_;
    int lineCount_ = 0;
};

// The messages both data sheets answer alike: the background, the buttons
// drawn over it, the wheel over the text and the text's scroll bar
// (control scrollId). False for the rest.
bool answerSheetMessage(HWND window, const ktCBitmap* background, VNQCDetailDescription& text, int scrollId,
                        WindowMessage& m);

// Shared by the detail windows: loads a picture of the bitmap folder, or a
// part of it; null when it cannot be read.
std::unique_ptr<ktCBitmap> loadDetailPicture(const char* name, const RECT* part = nullptr);
// The window's client size made 720 x 660 and the window centred over the
// owner's client area, fitted into the work area, then the placement.
void placeDetailWindow(ktCWindow& window, HWND owner, const char* placement);

// Drawing into a sheet's picture as the painters expect it: transparent
// white text in the game's 14-pixel font, the game as the sheet's source.
struct VNQCSheetCanvas {
    VNQCSheetCanvas(VNQCGame& game, ktCBitmap& picture);
    ~VNQCSheetCanvas();
    VNQCSheetCanvas(const VNQCSheetCanvas&) = delete;
    VNQCSheetCanvas& operator=(const VNQCSheetCanvas&) = delete;
    ktCMemoryDC dc;
    VNQCGameSheetSource source;
    HGDIOBJ oldFont;
};
