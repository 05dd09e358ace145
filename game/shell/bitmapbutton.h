// The game's picture buttons: owner-drawn push buttons whose looks are cells
// cut from one strip bitmap of the bitmap folder (normal, pressed, disabled
// and, for some, focused). Each subclass only names its strip, its cell size
// and where the cells of a cell index lie.
#pragma once

#include <string>

#include "framework/button.h"

class ktCBitmap;

// Where one button's cells lie in its strip. A focus cell with x < 0 means
// the button has none.
struct ButtonCell {
    int x, y;
};
struct ButtonFaces {
    const char* strip;
    int width, height;
    ButtonCell normal, pressed, disabled, focus;
    bool keepPressedLook;
    bool focusOnHover;
};

class VNQCBitmapButton : public ktCButton {
public:
    // Creates the control (or binds the parent dialog's item with the id);
    // loads no face.
    VNQCBitmapButton(ktCWindow* parent, int id, int x, int y, int width, int height);
    // Creates the control and cuts the faces from the strip.
    VNQCBitmapButton(ktCWindow* parent, int id, int x, int y, const ButtonFaces& faces);

    int onMessage(WindowMessage& m) override;
    void onDrawItem(DRAWITEMSTRUCT* item) override;

    // Draw as pressed; a disabled button keeps its other looks.
    void setLatched(bool on) { alwaysPushed = on ? 1 : 0; }
    bool latched() const { return alwaysPushed == 1; }
    void setKeepNormalWhenDisabled(bool on) { ignoreDisabled = on ? 1 : 0; }
    // A label written over a plain face (the strips carry no lettering):
    // white with a dark outline, grey while disabled; empty for none.
    void setCaption(const std::string& text);
    const std::string& caption() const { return caption_; }

    // The face chosen for a drawing in this state, null when the button has
    // no normal and pressed face.
    const ktCBitmap* faceFor(UINT itemState) const;

    // Showing a button drops the queued mouse messages up to this one (the
    // game's programs differ in whether the wheel is among them).
    static UINT lastFlushedMouseMessage;

    bool drawnOnce = false;
    const ktCBitmap* lastFace = nullptr;
    bool skipNextDraw = false;
    bool keepPressedLook = false;

protected:
    // The strip's path in the bitmap folder; a strip that cannot be read is
    // reported once per run, not once per button.
    void loadFaces(const ButtonFaces& faces);

private:
    bool eraseWithLastFace(WindowMessage& m);
    void drawCaption(HDC dc, UINT itemState) const;
    std::string caption_;
};

// How a label is written over a button's face: centred, white, yellow while
// latched, grey while disabled (unless the button keeps its normal look
// then), sunk by a pixel while pressed; an outline in black keeps it
// readable over a busy face. Font null keeps the DC's own.
struct ButtonLabelStyle {
    HFONT font = nullptr;
    bool latched = false;
    bool outline = false;
    bool greyWhenDisabled = true;
};
void drawButtonLabel(HDC dc, RECT face, UINT itemState, const char* label, const ButtonLabelStyle& style);
// The same without outline over the item's rectangle.
void drawButtonLabel(DRAWITEMSTRUCT* item, const char* label, bool latched, HFONT font);

// Same cells for every index i at x = x0 + step * i.
ButtonFaces stripColumn(const char* strip, int width, int height, int x, int normalY, int pressedY, int disabledY,
                        int focusY = -1, bool keep = false, bool hover = false);

#define VNQ_BITMAP_BUTTON(Name)                                                  \
    class Name : public VNQCBitmapButton {                                      \
    public:                                                                     \
        Name(ktCWindow* parent, int index, int id, int x, int y);               \
        static ButtonFaces facesFor(int index);                                 \
    }

VNQ_BITMAP_BUTTON(VNQCCountryMarkButton);
VNQ_BITMAP_BUTTON(VNQCButton24x20);
VNQ_BITMAP_BUTTON(VNQCButton28x20);
VNQ_BITMAP_BUTTON(VNQCButton32x20);
VNQ_BITMAP_BUTTON(VNQCButton64x40);
VNQ_BITMAP_BUTTON(VNQCButton48x16);
VNQ_BITMAP_BUTTON(VNQCButton48x20);
VNQ_BITMAP_BUTTON(VNQCCommandButton72x24);
VNQ_BITMAP_BUTTON(VNQCButton68x20);
VNQ_BITMAP_BUTTON(VNQCEnvButton80x24);
VNQ_BITMAP_BUTTON(VNQCButton96x20);
VNQ_BITMAP_BUTTON(VNQCEventButton80x32);
VNQ_BITMAP_BUTTON(VNQCEventButton120x32);
VNQ_BITMAP_BUTTON(VNQCEventButton128x32);
VNQ_BITMAP_BUTTON(VNQCEnvButton160x24);
VNQ_BITMAP_BUTTON(VNQCButton228x20);
VNQ_BITMAP_BUTTON(VNQCButton272x20);
VNQ_BITMAP_BUTTON(VNQCStrategyButton20x20);
VNQ_BITMAP_BUTTON(VNQCStrategyButton48x20);
VNQ_BITMAP_BUTTON(VNQCPanelButton20x20);
VNQ_BITMAP_BUTTON(VNQCPanelButton30x20);
VNQ_BITMAP_BUTTON(VNQCPanelButton32x20);
VNQ_BITMAP_BUTTON(VNQCToolButton40x22);
VNQ_BITMAP_BUTTON(VNQCInfoButton48x16);
VNQ_BITMAP_BUTTON(VNQCInfoButton56x24B);
VNQ_BITMAP_BUTTON(VNQCPanelButton64x20);
VNQ_BITMAP_BUTTON(VNQCInfoButton72x24);
VNQ_BITMAP_BUTTON(VNQCInfoButton80x24);
VNQ_BITMAP_BUTTON(VNQCInfoButton56x24);
VNQ_BITMAP_BUTTON(VNQCPanelButton240x24);
VNQ_BITMAP_BUTTON(VNQCPanelButton22x24);
VNQ_BITMAP_BUTTON(VNQCPanelButton64x28);  // the index chooses the strip: 0 the panel's, else the strategic one
VNQ_BITMAP_BUTTON(VNQCPanelButton80x24);
VNQ_BITMAP_BUTTON(VNQCToolButton160x22);
VNQ_BITMAP_BUTTON(VNQCEditButton72x24);
VNQ_BITMAP_BUTTON(VNQCEditButton72x24B);
VNQ_BITMAP_BUTTON(VNQCEditButton96x24);
VNQ_BITMAP_BUTTON(VNQCWeaponListButton);
VNQ_BITMAP_BUTTON(VNQCEditButton);
VNQ_BITMAP_BUTTON(VNQCIncomeButton);
VNQ_BITMAP_BUTTON(VNQCFillButton72x24);
VNQ_BITMAP_BUTTON(VNQCSupplyButton72x24);
VNQ_BITMAP_BUTTON(VNQCFillButton96x24);
VNQ_BITMAP_BUTTON(VNQCSupplyButton96x24);
VNQ_BITMAP_BUTTON(VNQCFillButton104x28);
VNQ_BITMAP_BUTTON(VNQCSupplyButton104x28);
VNQ_BITMAP_BUTTON(VNQCAutoMoveButton);
VNQ_BITMAP_BUTTON(VNQCMergeButton);
VNQ_BITMAP_BUTTON(VNQCMyTroopButton);
VNQ_BITMAP_BUTTON(VNQCEditButton20x16);
VNQ_BITMAP_BUTTON(VNQCCountryEntryButton);

#undef VNQ_BITMAP_BUTTON

// A number drawn over the face, outlined in black (the troop command window).
class VNQCCommandButton24x24 : public VNQCBitmapButton {
public:
    VNQCCommandButton24x24(ktCWindow* parent, int index, int id, int x, int y);
    static ButtonFaces facesFor(int index);
    void onDrawItem(DRAWITEMSTRUCT* item) override;

    uint8_t showCount = 0;
    int32_t count = 0;
};

// Records that it was drawn pressed: the tool window carries out a click of
// its first two buttons only after such a drawing.
class VNQCToolButton80x22 : public VNQCBitmapButton {
public:
    VNQCToolButton80x22(ktCWindow* parent, int index, int id, int x, int y);
    static ButtonFaces facesFor(int index);
    void onDrawItem(DRAWITEMSTRUCT* item) override;

    uint8_t pressedSeen = 0;
};
