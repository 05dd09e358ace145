// The terrain list ("地形情報"): one row per terrain type (tile, name and up
// to seventeen value columns: income, supplies, sight, durabilities,
// storage, services, landing and engineering abilities), sorted by the
// terrain's number. The user picks the columns in a companion window; the
// rules of the running game hide the columns they switch off without
// forgetting the user's choice. Close request WMUS_CLOSE_LANDLIST, the companion's
// toggle WMUS_TOGGLE_LANDLISTOPTION.
#pragma once

#include "framework/control.h"
#include "framework/window.h"
#include "game/infowin/drawntext.h"
#include "game/infowin/infowindowmessages.h"

#include <string>

class VNQCGame;

inline constexpr int kLandListColumns = 17;

struct LandListColumn {
    const char* label;
    int block;   // width of the column's block
    int leadIn;  // the text box starts this far into the block
    int width;   // width of the text box
};
const LandListColumn& landListColumn(int n);
// Whether the running game allows column n (every column without a game).
bool isLandListColumnAllowed(const VNQCGame* game, int n);
// The stored choice "LandListOption" less the columns the rules hide.
int effectiveLandListMask(const VNQCGame* game);
// 95 + the blocks of the shown columns + 1.
int landListTableWidth(int mask);

struct LandListCell {
    std::string text;
    COLORREF colour;
};
// What column n shows for a terrain record.
LandListCell landListCell(const VNQCGame& game, int terrainIndex, int n);

class VNQCLandListBox : public ktCControl {
public:
    explicit VNQCLandListBox(ktCWindow* parent);
    void onDrawItem(DRAWITEMSTRUCT* item) override;
    void setTextLog(VNQCTextLog* log) { log_ = log; }

private:
    VNQCTextLog* log_ = nullptr;
};

class VNQCLandListWindow : public ktCWindow {
public:
    static constexpr const char* kClassName = "VNQC_LANDLISTWINDOW_CNAME";
    // Beside WMUS_INFO_REFRESH and WMUS_INFO_REDRAW: the option window's
    // columns changed, the width follows.
    static constexpr UINT kColumnsChanged = WM_USER + 107;
    static constexpr int kHeaderHeight = 20;
    static constexpr int kRowHeight = 18;
    enum ControlId { ListId = 1000, ToggleId = 1003 };

    explicit VNQCLandListWindow(ktCWindow* mainWindow);
    bool create() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;

    // The column set of the game now; the header follows it.
    void composeHeader();
    // The header, then the width for the columns, keeping the right edge.
    void refitWidth();
    int tableWidth() const { return tableWidth_; }
    int shownMask() const { return mask_; }
    VNQCLandListBox* listBox() const { return list_; }
    HWND toggleButton() const { return toggle_; }
    void setTextLog(VNQCTextLog* log);

private:
    void paintHeader(HDC dc);
    void onSizing(WPARAM edge, RECT& r) const;
    int fixedWidth() const;
    void dockOptions();
    void post(UINT message);

    ktCWindow* main_;
    int mask_ = 0;
    int tableWidth_ = 96;
    int frameWidth_ = 0, frameHeight_ = 0;
    VNQCLandListBox* list_ = nullptr;
    HWND toggle_ = nullptr;
    VNQCTextLog* log_ = nullptr;
};

// The column choice: a check box per column the rules allow.
class VNQCLandListOptionWindow : public ktCWindow {
public:
    static constexpr const char* kClassName = "VNQC_LANDLISTOPTIONWINDOW_CNAME";
    static constexpr int kFirstBoxId = 1004;
    VNQCLandListOptionWindow(ktCWindow* mainWindow, ktCWindow* landList);
    bool create() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;
    // The check box of column n, null when the rules hide the column.
    HWND box(int n) const { return n >= 0 && n < kLandListColumns ? boxes_[n] : nullptr; }

private:
    ktCWindow* partner_;
    HWND boxes_[kLandListColumns] = {};
};

// The slot makers the program gives the main window (a companion gets its
// list window as the second argument).
ktCWindow* makeLandListWindow(ktCWindow* owner, ktCWindow*);
ktCWindow* makeLandListOptionWindow(ktCWindow* owner, ktCWindow* list);
void installLandListWindows();
