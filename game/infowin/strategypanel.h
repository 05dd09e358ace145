// The strategic panel: in strategic play, while the strategic screen is up,
// it takes the information panel's place. It shows the HQ map, the current
// country's funds, stock, price rate and stock budget, its income and the
// stock to be bought, and a paged list (twelve rows a page) of the
// country's stock-handling facilities with their state and stock. A click
// on a row steps the state of the panel's copy; the copy's states reach
// the game's facilities only when the panel is left (WM_USER+108).
#pragma once

#include "framework/bitmap.h"
#include "framework/window.h"
#include "game/data/facility.h"
#include "game/infowin/drawntext.h"
#include "game/infowin/hqmap.h"

#include <functional>
#include <memory>
#include <vector>

class VNQCGame;
class VNQCBitmapButton;

enum StrategyPanelMessage : UINT {
    WMUS_STRATEGY_DRAW_HQ = WM_USER + 105,
    WMUS_STRATEGY_COMPOSE_HQ = WM_USER + 106,
    WMUS_STRATEGY_REBUILD = WM_USER + 107,
    WMUS_STRATEGY_WRITE_BACK = WM_USER + 108,
    WMUS_STRATEGY_SELECT = WM_USER + 109,  // wParam column, lParam row
    WMUS_STRATEGY_RELAYOUT = WM_USER + 110,
};

class VNQCStrategyInfoPanelWindow : public ktCWindow {
public:
    static constexpr const char* kClassName = "VNQC_STRATEGYINFOPANELWINDOW_CNAME";
    static constexpr int kRowsPerPage = 12;
    static constexpr int kListTop = 408;
    static constexpr int kRowHeight = 24;
    static constexpr int kPictureHeight = 696;
    enum ButtonId { BudgetDown = 1000, BudgetUp = 1001, FirstPage = 1002, PreviousPage = 1003, NextPage = 1004,
                    LastPage = 1005, BattleScreen = 1006 };
    static const char* const kStateNames[4];

    explicit VNQCStrategyInfoPanelWindow(ktCWindow* parent);
    ~VNQCStrategyInfoPanelWindow() override;
    bool create() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;

    void relayout(bool show);
    void setHeight(int width, int height, bool show);
    void rebuildFacilityList();
    // The listed facilities' states into the game's facilities, in order.
    void writeBack();

    // A facility the panel lists: the current country's, usable, with a
    // distribution level and a stock capacity.
    static bool isListed(const VNQCGame& game, const FacilityRecord& f);
    // The stock taken in this turn by the listed facilities that buy.
    static int intake(const VNQCGame& game, const std::vector<FacilityRecord>& list);

    const std::vector<FacilityRecord>& facilityList() const { return list_; }
    int page() const { return page_; }
    int pageCount() const { return pageCount_; }
    const ktCBitmap* backBufferBitmap() const { return backBuffer_.get(); }
    VNQCBitmapButton* button(int id) const;
    void setTextLog(VNQCTextLog* log) { log_ = log; }
    using ViewAreaSource = std::function<bool(VNQCHqMap::ViewArea&)>;
    void setViewAreaSource(ViewAreaSource source) { viewSource_ = std::move(source); }

private:
    void buildBackground(bool keep);
    void drawLabels(HDC dc);
    void drawCounts();
    void drawFunds();
    void drawIncome();
    void drawPage();
    void composeHq();
    void selectFacility(int column, int row);
    void postLeaderLine(int index);
    void requestMapRedraw();
    void onMouse(UINT message, int x, int y);
    bool viewArea(VNQCHqMap::ViewArea& v) const;
    HWND mapWindow() const;
    void text(HDC dc, const char* t, int left, int top, int right, int bottom);
    void invalidate(int left, int top, int right, int bottom);
    void restore(HDC dc, const ktCBitmap* strip, int top);

    std::unique_ptr<ktCBitmap> backBuffer_;
    std::vector<FacilityRecord> list_;
    int pageCount_ = 0;
    int page_ = 0;
    int panelWidth_;
    VNQCHqMap hq_;
    std::unique_ptr<ktCBitmap> fundsStrip_;
    std::unique_ptr<ktCBitmap> incomeStrip_;
    std::unique_ptr<ktCBitmap> listStrip_;
    std::vector<VNQCBitmapButton*> buttons_;
    VNQCTextLog* log_ = nullptr;
    ViewAreaSource viewSource_;
};
