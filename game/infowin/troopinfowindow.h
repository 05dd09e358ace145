// The troop detail window: a modal 720 x 660 sheet of one troop, the unit
// type's data sheet completed with the troop's own state (name, level,
// members, fatigue, position, transport goal, ammunition and fuel, cargo).
// It pages through the troops of the same country in the troop list's
// order, follows the transform partner and shows the description like
// the weapon detail window. It serves map troops, troops carried over
// between campaign maps and stored troops of the rosters.
#pragma once

#include "framework/dialog.h"
#include "game/infowin/detailtext.h"
#include "game/infowin/drawntext.h"

#include <memory>
#include <vector>

class VNQCBitmapButton;
class VNQCInfoScrollBar;
struct StoredTroop;
struct TroopRecord;
struct UnitTypeRecord;

class VNQCTroopInfoWindow : public ktCDialog {
public:
    static constexpr const char* kPlacementName = "TroopInfo";
    static constexpr int kStoredCountry = 9;
    enum ControlId {
        CloseId = 1000, TransformId = 1003, FirstPackId = 1004, NextId = 1008, PreviousId = 1009,
        AbilityPageId = 1010, MovePageId = 1011, PackPageId = 1012, CargoPageId = 1013, ScrollId = 1014,
        DescriptionId = 1015,
    };

    // country: 0-8 a map troop list, 9 a stored troop; fromCarried: the
    // troop is the game's carried-over troop index.
    VNQCTroopInfoWindow(ktCWindow* parent, int country, int index, bool fromCarried);
    ~VNQCTroopInfoWindow() override;

    // The rows of the opener's list, in its order: previous and next then
    // step through these indexes (stored or carried troops have no list
    // order of their own). Set before run().
    void setSteppingOrder(std::vector<int> order) { stepping_ = std::move(order); }

    // Runs the dialog to its end; 0 in every way of closing.
    int run();
    int onInitDialog() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;

    int country() const { return country_; }
    int index() const { return index_; }
    bool fromCarried() const { return fromCarried_; }
    int unitTypeId() const { return unitTypeId_; }
    int previousIndex() const { return previousIndex_; }
    int nextIndex() const { return nextIndex_; }
    int lowerPage() const { return lowerPage_; }
    HWND control(int id) const { return GetDlgItem(hwnd, id); }
    VNQCDetailDescription& description() { return text_; }
    // Keeps a record of the status and cargo texts drawn from now on.
    void setTextLog(VNQCTextLog* log) { log_ = log; }
    // Called once the dialog is up (tests drive it from there).
    static void setOpenHook(void (*hook)(VNQCTroopInfoWindow&)) { openHook_ = hook; }

    // Paints the sheet; false (after the message) when the troop is gone.
    bool paintSheet();
    void updateNavigation();
    void page(bool forward);
    void chooseLowerPage(int p);

private:
    const TroopRecord* mapTroop() const;
    const StoredTroop* storedTroop() const;
    bool troopGone() const;
    bool steppable(int index) const;
    void drawStatus(ktCDC& dc);
    void drawCargo(ktCDC& dc);
    void text(ktCDC& dc, const std::string& t, RECT r, COLORREF colour, UINT flags);
    void cell(ktCDC& dc, int left, int top, int right, int bottom, int x, int y);
    void refreshLowerArea();
    void updatePackIndicators();
    void finish();

    ktCWindow* owner_;
    std::unique_ptr<ktCBitmap> background_;
    std::unique_ptr<ktCBitmap> clean_;
    std::unique_ptr<ktCBitmap> textPanel_;
    std::unique_ptr<ktCBitmap> scrollPanel_;
    std::unique_ptr<ktCBitmap> cargoPanel_;
    int country_;
    int index_;
    int pack_ = 0;
    int unitTypeId_ = -1;
    int previousIndex_ = -1;
    int nextIndex_ = -1;
    int page_ = 0;
    int lowerPage_ = 2;
    bool stored_;
    bool fromCarried_;
    VNQCInfoScrollBar* scrollBar_ = nullptr;
    VNQCDetailDescription text_;
    VNQCBitmapButton* pageButtons_[2] = {};
    VNQCBitmapButton* lowerButtons_[2] = {};
    std::vector<VNQCBitmapButton*> packButtons_;
    VNQCTextLog* log_ = nullptr;
    std::vector<int> stepping_;
    static void (*openHook_)(VNQCTroopInfoWindow&);
};

// The main window's troop details (F8): while the user's phase waits and
// no command runs, the detail window of the troop the panel shows, when
// that troop is on the map. False when nothing was opened.
bool showPanelTroopDetails(ktCWindow* mainWindow, int panelList, int panelTroop);
