// The auto-move palette "オート移動": the player's steps of giving troops
// standing orders along a route (begin, choose the destination, store,
// end) and the run of those orders. The main window drives the route
// setting; the palette only posts the steps and shows the first troop of
// the selected group with the group's size.
#pragma once

#include "framework/bitmap.h"
#include "framework/window.h"
#include "game/infowin/palettebuttons.h"

#include <memory>
#include <string>
#include <vector>

class VNQCBitmapButton;

inline constexpr const char* kAutoMoveWindowClassName = "VNQC_AUTOMOVESETWINDOW_CNAME";

enum AutoMoveButton : int {
    AutoMoveDestination = 1000,
    AutoMoveStore = 1001,
    AutoMoveBegin = 1002,
    AutoMoveEnd = 1003,
    AutoMoveRun = 1004,
};

// Messages to the palette.
enum AutoMoveWindowMessage : UINT {
    WMUS_AUTOMOVE_REFRESH = WM_USER + 105,
    WMUS_AUTOMOVE_GROUP_CHANGED = WM_USER + 106,
    WMUS_AUTOMOVE_PHASE_CHANGED = WM_USER + 107,
    WMUS_AUTOMOVE_PRODUCTION_PHASE = WM_USER + 108,
};

class VNQCAutoMoveSetWindow : public ktCWindow {
public:
    explicit VNQCAutoMoveSetWindow(ktCWindow* mainWindow);
    ~VNQCAutoMoveSetWindow() override;

    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;

    VNQCBitmapButton* button(int id) const;
    const ktCBitmap* picture() const { return picture_.get(); }
    // What the picture shows of the group.
    const std::string& shownName() const { return shownName_; }
    int shownCount() const { return shownCount_; }

    void refresh();
    bool updateRouteButtons();
    void updateRunButton();

private:
    bool build();
    void refreshPicture();
    void drawGroupInfo();
    void enable(int id, bool on);
    void setLatch(int id, bool on);
    void redrawButton(int id);
    void post(UINT message);

    std::unique_ptr<ktCBitmap> picture_;
    std::unique_ptr<ktCBitmap> pristine_;
    VNQCPaletteButtons buttons_;
    std::string shownName_;
    int shownCount_ = 0;
};

// Whether the game waits for the user's own Action phase.
bool waitsForUserActionPhase();
