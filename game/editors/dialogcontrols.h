// Controls of the setup dialogs, made in code at client-pixel rectangles
// on nearly empty templates, and the small reads and writes on them.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "framework/control.h"
#include "framework/dc.h"

class ktCBitmap;
class ktCWindow;

// The game's label font (12 pixels) and button font (12 pixels, bold); the
// system's dialog font before the game object has made its fonts.
HFONT editorLabelFont();
HFONT editorButtonFont();
// The game's font of that index (6: 14 pixels, 8: 12 pixels), the label
// font before the game object has made its fonts.
HFONT editorFont(int index);

// A picture of the bitmap folder; null when it cannot be loaded (the
// dialogs work without their pictures).
std::unique_ptr<ktCBitmap> loadEditorPicture(const char* name);

// printf-style text of at most 255 bytes.
std::string formatText(const char* format, ...);

// An off-screen picture of w x h compatible with target, drawn on through
// dc() and copied to target at (x, y) by present(); everything it made is
// freed when it goes.
class VNQCRowCanvas
{
public:
    VNQCRowCanvas(HDC target, int w, int h);
    HDC dc() const { return memory_.hdc; }
    void present(int x, int y) const;

private:
    HDC target_;
    // Made before the DC and freed after it, once the DC has put it back.
    ktCGdiObject bitmap_;
    ktCMemoryDC memory_;
    int w_, h_;
};

// Each creates a control object (deleted with its window) at (x, y, cx, cy)
// in the font and answers its window, null when it could not be made.
HWND makeStatic(ktCWindow* parent, int id, const char* text, int x, int y, int cx, int cy, DWORD style = 0,
                HFONT font = nullptr);
HWND makeButton(ktCWindow* parent, int id, const char* text, int x, int y, int cx, int cy, DWORD style = BS_PUSHBUTTON,
                HFONT font = nullptr);
// An edit; maxBytes > 0 limits what may be typed; digits accepts only 0-9.
HWND makeEdit(ktCWindow* parent, int id, const char* text, int x, int y, int cx, int cy, int maxBytes, bool digits,
              DWORD style = 0, HFONT font = nullptr);
// A drop-down list; cy is the height with the list dropped down.
HWND makeDropList(ktCWindow* parent, int id, int x, int y, int cx, int cy, HFONT font = nullptr);
HWND makeTabs(ktCWindow* parent, int id, int x, int y, int cx, int cy, HFONT font = nullptr);

// Drop-down lists: an entry with its item data; the item data of the
// selection (fallback when nothing is selected); selects the entry with
// that item data (false when there is none, the selection unchanged).
int addListEntry(HWND list, const char* text, LPARAM data);
LPARAM selectedListData(HWND list, LPARAM fallback);
bool selectListData(HWND list, LPARAM data);

// An edit's text; with maxBytes > 0 cut to at most that many bytes on a
// character boundary (a double-byte character is never cut in half).
std::string controlText(HWND control, int maxBytes = 0);
// An edit's number (plain decimal; 0 when it holds none).
long long controlNumber(HWND control);
void setControlNumber(HWND control, long long value);

bool isChecked(HWND button);
void setChecked(HWND button, bool on);
void showControl(HWND control, bool shown);
void enableControl(HWND control, bool enabled);

// Whether a message to a list box scrolls it: a wheel turn (either wheel
// message), a scroll other than its end, a top-row change or a paging or
// arrow key. Lists whose rows copy the background under their own place
// redraw themselves whole after each.
bool scrollsList(const WindowMessage& m, UINT wheelMessage);

// An owner-drawn list box of such rows; draw paints one row.
class VNQCBackdropListBox : public ktCControl {
public:
    VNQCBackdropListBox(ktCWindow* parent, int id, DWORD style, std::function<void(DRAWITEMSTRUCT*)> draw);
    int onMessage(WindowMessage& m) override;
    void onDrawItem(DRAWITEMSTRUCT* item) override;

private:
    std::function<void(DRAWITEMSTRUCT*)> draw_;
    UINT wheelMessage_;
};

// A window's picture drawn at its place: the whole w x h, or only the part
// under only; without a picture the area is filled with fallback.
void drawWindowPicture(HDC dc, const ktCBitmap* picture, const RECT* only, int w, int h, COLORREF fallback);

// An open- or save-file dialog on owner in the explorer style (read-only
// hidden, the path must exist, no test file); file holds the preset name and
// gets the chosen path. hookMissing keeps an open dialog up over a typed
// name of a file that does not exist. False when cancelled.
struct FileChoice {
    const char* title;
    const char* filter;  // pairs of zero-terminated texts
    const char* extension;
    std::string folder;
    bool save;
    bool hookMissing;
};
bool chooseFileName(HWND owner, const FileChoice& choice, char (&file)[MAX_PATH]);
