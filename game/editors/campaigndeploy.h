// The placing of the troops a campaign's user carries over from the maps
// before: the list of the carried troops, placed automatically or one by
// one on the map, taken back, switched to their other form, and the start
// of the game. The phase thread waits for the whole life of the window;
// its "ｹﾞｰﾑ開始" asks the main window (WMUS_CLOSE_CAMPAIGNDEPLOY with 1) to answer that
// wait and to destroy the window.
#pragma once

#include "framework/window.h"

#include <cstdint>
#include <vector>

class VNQCColumnHeaderButton;
class VNQCGame;
class VNQCTroopListBox;

class VNQCCampaignTroopDeployWindow : public ktCWindow {
public:
    static constexpr const char* kClassName = "VNQC_CAMPAIGNTROOPDEPLOYWINDOW_CNAME";
    static constexpr UINT kRedisplayMessage = WM_USER + 105;  // from the owner, wParam 1: placed
    static constexpr int kListWidth = 742, kRowHeight = 18, kBelowList = 88, kDefaultHeight = 446;
    enum ControlId {
        TroopList = 1000, FirstHeader = 1001, DetailButton = 1012, StatusLine = 1016, ManualButton = 1017,
        AutoButton = 1018, WithdrawButton = 1019, WithdrawAllButton = 1020, TransformButton = 1021,
        StartButton = 1022,
    };

    explicit VNQCCampaignTroopDeployWindow(ktCWindow* owner);
    ~VNQCCampaignTroopDeployWindow() override;

    bool create() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;

    // The carried troop of a list row, -1 for none.
    int carriedAt(int row) const;
    const std::vector<uint32_t>& rowOrder() const { return rows_; }
    VNQCTroopListBox* listBox() const { return listBox_; }
    int sortKey() const { return sortKey_; }
    bool descending() const { return descending_; }
    // Selects the row of carried troop n (false when it has none).
    bool selectCarried(int n);
    void sortByColumn(int column);
    void redisplay(bool refresh);
    // The placements the map window asks for: the carried troop last sent
    // to the map (-1: none yet).
    int lastManualRequest() const { return lastManualRequest_; }
    static int statusCounts(const VNQCGame& game, int& inUse, int& placed);

    // The sort of the rows: carried troops in use first, then by key.
    static void sortRows(const VNQCGame& game, int key, bool descending, std::vector<uint32_t>& rows);

private:
    void createControls();
    void fillList();
    void updateStatus();
    void updateButtons();
    void commonRefresh();
    void manualDeploy();
    void showDetails();
    void transformSelected();
    int selectedCarried() const;
    void layout(int width, int height);
    HWND control(int id) const { return GetDlgItem(hwnd, id); }

    ktCWindow* owner_;
    int userCountry_ = 0;
    std::vector<uint32_t> rows_;
    int sortKey_ = 0;
    bool descending_ = false;
    int frameWidth_ = 0, frameHeight_ = 0;
    int lastManualRequest_ = -1;
    VNQCTroopListBox* listBox_ = nullptr;
    HWND list_ = nullptr;
    std::vector<VNQCColumnHeaderButton*> headers_;
    int latchedHeader_ = -1;
};

// The main window's side of the deployment: made on WMUS_OPEN_CAMPAIGNDEPLOY,
// answered and destroyed on WMUS_CLOSE_CAMPAIGNDEPLOY.
ktCWindow* makeCampaignDeployWindow(ktCWindow* owner);
