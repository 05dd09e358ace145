// The encyclopedia's panel: the only child of the frame. It shows one
// entry at a time: the data sheet of its unit type painted onto an
// off-screen canvas, the 3D model (or the unit picture without a device)
// and the description text, with buttons to step through the entries and
// pages and a track bar for the model's zoom.
#pragma once

#include "framework/window.h"

#include <memory>
#include <string>

class ktCBitmap;
class ktCTrackBar;
class ktCScrollControl;
class VNQCBitmapButton;
class VNQCModelView;

// Control ids of the panel.
enum BookPanelControl : int {
    kPanelPrevious = 1000,
    kPanelNext = 1001,
    kPanelClose = 1002,
    kPanelAbilities = 1003,
    kPanelMoveCosts = 1004,
    kPanelFirstPack = 1005,  // 1005 to 1008
    kPanelZoom = 1011,
    kPanelScroll = 1012,
    kPanelText = 1013,
};

class VNQCWeaponBookPanel : public ktCWindow {
public:
    explicit VNQCWeaponBookPanel(ktCWindow* frame);
    ~VNQCWeaponBookPanel() override;

    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;

    void showCurrentEntry();
    void updateStepButtons();
    void updatePageButtons();
    void drawSheet();
    void selectPage(int page);
    void loadDescription();
    void drawDescription();
    void drawLowerArea();

    // Lines of a Shift-JIS text: each line feed ends one, text after the
    // last is one more; the second byte of a double-byte character never
    // counts.
    static int countLines(const std::string& text);
    // Line k of the text (carriage returns dropped).
    static std::string lineOf(const std::string& text, int k);

    VNQCModelView* modelView = nullptr;
    std::unique_ptr<ktCBitmap> canvas;
    std::unique_ptr<ktCBitmap> textBackground;
    std::unique_ptr<ktCBitmap> scrollTrack;
    int currentEntry = 0;
    int sheetMode = 0;
    int page = 0;
    ktCTrackBar* zoomBar = nullptr;
    std::string description;
    int lineCount = 0;
    ktCScrollControl* scrollBar = nullptr;
    BYTE textMode = 0;
    BYTE textShown = 0;

    VNQCBitmapButton* button(int id) const;

private:
    bool deviceReady() const;
    bool reloadBackground(ktCBitmap& into, const char* name) const;
    void setPackPressed(int pressed);
    void eraseFromCanvas(WindowMessage& m);
};
