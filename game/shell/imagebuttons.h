// Picture buttons beyond the plain family: the backed button, whose cells
// let the owner's background show through their magenta parts; the
// five-state button, drawn straight from a picture it does not own, and the
// change button that takes that picture from the shared cache.
#pragma once

#include "framework/bitmap.h"
#include "framework/control.h"
#include "game/mapview/tilesheets.h"
#include "game/shell/bitmapbutton.h"

#include <memory>

class VNQCGame;

// What the 32-pixel hex picture needs of a hex of the running game.
HexPicture hexPictureAt(const VNQCGame& game, int column, int row);

class VNQCBackedBitmapButton : public VNQCBitmapButton {
public:
    // background: the owner's picture, which must outlive the button; the
    // part of it under the button is (x, y, width, height).
    VNQCBackedBitmapButton(ktCWindow* parent, int id, int x, int y, int width, int height, ktCBitmap* background);
    void onDrawItem(DRAWITEMSTRUCT* item) override;

    RECT backgroundRect{};  // left, top, right, bottom in the background
    ktCBitmap* background = nullptr;
    bool composedOnce = false;

protected:
    ktCBitmap composeBitmap;
};

class VNQCEventBackedButton88x24 : public VNQCBackedBitmapButton {
public:
    VNQCEventBackedButton88x24(ktCWindow* parent, int index, int id, int x, int y, ktCBitmap* background);
    static ButtonFaces facesFor(int index);
};

// States of the five-state button, in the order of its offsets.
enum FiveState : int { StateNormal = 0, StateFocus = 1, StatePressed = 2, StateSpare = 3, StateDisabled = 4 };

class VNQCFiveStateButton : public ktCControl {
public:
    VNQCFiveStateButton(ktCWindow* parent, int id, int x, int y, int width, int height);
    void onDrawItem(DRAWITEMSTRUCT* item) override;

    void offsetRows(int value);
    void offsetColumns(int value);
    // The state a drawing in this item state shows.
    int stateFor(UINT itemState) const;

    ktCBitmap* bitmap = nullptr;
    bool latched = false;
    bool keepNormalWhenDisabled = false;
    int rowOffsets[5] = {};
    int columnOffsets[5] = {};
    bool noFocusImage = false;
};

// The 32-pixel picture of one map hex as it stood when the control was
// made; disabled, so it never takes the focus or shows an edge.
class VNQCTileImage32 : public ktCButton {
public:
    VNQCTileImage32(ktCWindow* parent, int id, int x, int y, int column, int row);
};

// Cells of 72 by 24 at x = 616 + 72 i in "change_btn.bmp": normal y 304,
// focus 328, pressed 352, disabled 376.
class VNQCChangeButton : public VNQCFiveStateButton {
public:
    VNQCChangeButton(ktCWindow* parent, int index, int id, int x, int y);
    ~VNQCChangeButton() override;
};
