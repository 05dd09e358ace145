/*
 * Runs the window in which the player places the carried troops on the map before starting the
 * game. rows_ links screen and game: it holds the indices of the carried troops in display order,
 * so a list row must go through carriedAt() before it means a troop. Commands change the troops
 * through VNQCGame, and commonRefresh() then brings map, list, buttons and status line up to date.
 * Manual deployment hides the window until kRedisplayMessage brings it back, and the start button
 * leaves the closing to the owner by posting it a message.
 */
#include "game/editors/campaigndeploy.h"

#include "framework/settings.h"
#include "game/data/game.h"
#include "game/data/troopsort.h"
#include "game/infowin/infowindowplace.h"
#include "game/infowin/troopinfowindow.h"
#include "game/infowin/trooplistbox.h"
#include "game/infowin/trooplistwindow.h"
#include "game/mapview/mapwindow.h"
#include "game/shell/mainwindow.h"
#include "game/shell/messagebox.h"
#include "game/shell/noticewindow.h"
#include "game/shell/windowhelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kFont14 = 6, kFont12 = 8;

int border()
{
    return GetSystemMetrics(SM_CYBORDER);
}

}  // namespace

ktCWindow* makeCampaignDeployWindow(ktCWindow* owner)
{
    auto* window = new VNQCCampaignTroopDeployWindow(owner);
    if (!window->create()) return nullptr;
    return window;
}

VNQCCampaignTroopDeployWindow::VNQCCampaignTroopDeployWindow(ktCWindow* owner)
    : ktCWindow(kClassName, owner, 0), owner_(owner)
{
    habits.keepInWorkArea = true;
    habits.raiseOnClick = true;
    habits.raiseOnChildClick = true;
    // The same name prefixes the settings keys that createControls() reads for the window's
    // position.
    habits.placementName = kClassName;
    if (VNQCGame* game = theGame()) userCountry_ = game->campaignUserCountry();
    style = WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    exStyle = WS_EX_TOOLWINDOW;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    text = "部隊配置";
    x = y = 0;
    // A provisional size; createControls() replaces it once the frame can be measured.
    cx = 400;
    cy = 300;
}

VNQCCampaignTroopDeployWindow::~VNQCCampaignTroopDeployWindow() = default;

bool VNQCCampaignTroopDeployWindow::create()
{
    // The base has to make hwnd first, since createControls() measures its frame and parents the
    // controls to it.
    if (!ktCWindow::create()) return false;
    createControls();
    return true;
}

void VNQCCampaignTroopDeployWindow::createControls()
{
    RECT window{}, client{};
    GetWindowRect(hwnd, &window);
    GetClientRect(hwnd, &client);
    // A client rectangle starts at 0, so its right and bottom are its size and the difference is
    // the frame. The size limits and the snapping in onMessage() reuse both values.
    frameWidth_ = (window.right - window.left) - client.right;
    frameHeight_ = (window.bottom - window.top) - client.bottom;
    const int b = border();
    VNQCGame* game = theGame();
    const int count = game ? game->carriedTroopCount() : 0;
    const int l = ktCProfile(kWindowInfoSection, (std::string(kClassName) + "WindowPosLeft").c_str()).readInt(0);
    const int t = ktCProfile(kWindowInfoSection, (std::string(kClassName) + "WindowPosTop").c_str()).readInt(0);
    // The fallback is built so that t, the frame and the borders cancel out in the row count
    // below, leaving kDefaultHeight less kBelowList for rows.
    const int bt = ktCProfile(kWindowInfoSection, (std::string(kClassName) + "WindowPosBottom").c_str())
                       .readInt(t + frameHeight_ + 2 * b + kDefaultHeight);
    // The width always fits the list; the height snaps to whole rows.
    const int width = frameWidth_ + kListWidth;
    // Integer division drops a partial row, and the clamp keeps the window from being taller than
    // its troops: room for 5 rows with 2 troops gives 2, and a stored height that is too small
    // gives 0.
    int rowsShown = std::clamp((bt - t - 2 * b - frameHeight_ - kBelowList) / kRowHeight, 0, count);
    const int height = rowsShown * kRowHeight + frameHeight_ + 2 * b + kBelowList;
    moveIntoWorkArea(l, t, width, height, false, 1);
    // The move has changed the size, so the client area is read again before anything is placed in
    // it.
    GetClientRect(hwnd, &client);
    const int listHeight = std::min<int>(client.bottom - kBelowList, kRowHeight * count + 2 * b);
    HINSTANCE instance = GetModuleHandleA(nullptr);
    // The box is given the address of rows_, not a copy, which is why sortByColumn() can reorder
    // the rows and merely repaint.
    listBox_ = new VNQCTroopListBox(this, TroopList, &rows_);
    listBox_->setMode(1);
    listBox_->createAt(0, 20, kListWidth, std::max(listHeight, 0));
    list_ = listBox_->hwnd;
    headers_.clear();
    int left = 0;
    for (int c = 0; c < kTroopListColumns; ++c) {
        // The delegation mark (header 1005) is no column of the carried troops.
        if (c == ColumnDelegation) continue;
        const TroopListColumn& column = kTroopListColumnTable[c];
        // The id follows the column number even past the skipped one, while left grows only by the
        // widths in use. The ids therefore keep a gap and the buttons on screen do not.
        headers_.push_back(new VNQCColumnHeaderButton(this, FirstHeader + c, left, 0, column.width, 20, column.caption));
        left += column.width;
    }
    const int L = std::max(listHeight, 0);
    struct Push {
        int id, x, y;
        const char* caption;
    };
    // These places are provisional: the layout() call below moves each of these buttons and the
    // status line to its distance from the client's bottom edge.
    const Push pushes[] = {
        {DetailButton, 452 + 2 * b, L + 20, "詳細表示"}, {ManualButton, 548 + 2 * b, L + 20, "手動配置"},
        {AutoButton, 644 + 2 * b, L + 20, "自動配置"},   {TransformButton, 452 + 2 * b, L + 44, "変形"},
        {WithdrawButton, 548 + 2 * b, L + 44, "配置ｷｬﾝｾﾙ"}, {WithdrawAllButton, 644 + 2 * b, L + 44, "全配置ｷｬﾝｾﾙ"},
        {StartButton, 644 + 2 * b, L + 68, "ｹﾞｰﾑ開始"},
    };
    for (const Push& p : pushes) {
        // For a child window the menu parameter carries the control id, which later arrives in
        // onCommand().
        HWND button = CreateWindowExA(0, "BUTTON", p.caption, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, p.x, p.y, 80, 20,
                                      hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(p.id)), instance, nullptr);
        SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(gameFont(kFont12)), TRUE);
    }
    HWND status = CreateWindowExA(WS_EX_STATICEDGE, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, L + 20, 252, 18,
                                  hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(StatusLine)), instance, nullptr);
    SendMessageA(status, WM_SETFONT, reinterpret_cast<WPARAM>(gameFont(kFont14)), TRUE);
    layout(client.right, client.bottom);
    // The sort fills rows_ and has to come before fillList(), which gives the box its row count.
    // The window is shown after that, so it first appears complete.
    sortByColumn(0);
    fillList();
    updateButtons();
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    UpdateWindow(hwnd);
}

void VNQCCampaignTroopDeployWindow::layout(int width, int height)
{
    // moveIntoWorkArea() in createControls() resizes the window before the list exists, so WM_SIZE
    // can reach this method early; the null tests here and below allow for that.
    if (list_) MoveWindow(list_, 0, 20, width, std::max(0, height - kBelowList), TRUE);
    const struct {
        int id, x, dy;
    } moves[] = {{DetailButton, 452, 68},    {ManualButton, 548, 68},   {AutoButton, 644, 68}, {TransformButton, 452, 44},
                 {WithdrawButton, 548, 44},  {WithdrawAllButton, 644, 44}, {StartButton, 644, 20}, {StatusLine, 0, 68}};
    // Each dy is measured up from the bottom edge. In a client 300 high the status line and the
    // first button row stand at y 232, the second row at 256 and the start button at 280.
    for (const auto& m : moves)
        if (HWND c = control(m.id)) SetWindowPos(c, nullptr, m.x, height - m.dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

int VNQCCampaignTroopDeployWindow::statusCounts(const VNQCGame& game, int& inUseCount, int& placed)
{
    inUseCount = placed = 0;
    VNQCGame& g = const_cast<VNQCGame&>(game);
    for (int i = 0; i < g.carriedTroopCount(); ++i) {
        const int marker = VNQCGame::carriedMarker(g.carriedTroop(i));
        // Marker 0 counts nowhere, the waiting marker counts as in use, and any other value counts
        // as both in use and placed. Troops marked 0, waiting and placed thus give 2 in use and 1
        // placed.
        inUseCount += marker != 0;
        placed += marker != 0 && marker != VNQCGame::kCarriedWaiting;
    }
    return g.deployableTotal();
}

void VNQCCampaignTroopDeployWindow::updateStatus()
{
    VNQCGame* game = theGame();
    if (!game) return;
    int used = 0, placed = 0;
    const int limit = statusCounts(*game, used, placed);
    char text[96];
    std::snprintf(text, sizeof text, "保有部隊数%4d  配置部隊数%4d/%d", used, placed, limit);
    SetWindowTextA(control(StatusLine), text);
}

void VNQCCampaignTroopDeployWindow::fillList()
{
    updateStatus();
    VNQCGame* game = theGame();
    // The count covers each carried troop, those with marker 0 included, and so agrees with rows_
    // as sortRows() fills it.
    listBox_->setRowCount(game ? game->carriedTroopCount() : 0);
}

void VNQCCampaignTroopDeployWindow::sortRows(const VNQCGame& game, int key, bool descending, std::vector<uint32_t>& rows)
{
    // The carried troops' comparators read the current game.
    rows.clear();
    // For any other game the list stays empty, as the comparison would order its indices by the
    // wrong troops.
    if (&game != theGame()) return;
    for (int i = 0; i < game.carriedTroopCount(); ++i) rows.push_back(static_cast<TroopRef>(i));
    selectionSortTroopRefs(rows, carriedTroopComparator(std::clamp(key, 0, TroopSortKeyCount - 1)));
    // Reversing the ascending result also reverses the order of troops that compare equal.
    if (descending) std::reverse(rows.begin(), rows.end());
}

void VNQCCampaignTroopDeployWindow::sortByColumn(int column)
{
    VNQCGame* game = theGame();
    if (column < 0 || column > 10 || column == 4) return;
    // A second click on the latched header turns the direction round; a click on another header
    // starts ascending again and moves the latch.
    if (column == latchedHeader_) {
        descending_ = !descending_;
    } else {
        descending_ = false;
        latchedHeader_ = column;
        for (VNQCColumnHeaderButton* h : headers_) h->setLatched(h->id - FirstHeader == column);
    }
    // The sort keys have no gap for the missing column 4: column 3 is key 3, column 5 is key 4 and
    // column 10 is key 9.
    sortKey_ = column > 4 ? column - 1 : column;
    if (game) sortRows(*game, sortKey_, descending_, rows_);
    InvalidateRect(list_, nullptr, FALSE);
    SetFocus(list_);
}

int VNQCCampaignTroopDeployWindow::carriedAt(int row) const
{
    return row >= 0 && row < static_cast<int>(rows_.size()) ? static_cast<int>(rows_[static_cast<size_t>(row)]) : -1;
}

int VNQCCampaignTroopDeployWindow::selectedCarried() const
{
    // The box knows only a row number, and the game methods take the index of the carried troop.
    // With nothing selected the result is -1, which callers must test before using it.
    const int row = static_cast<int>(SendMessageA(list_, LB_GETCURSEL, 0, 0));
    return row == LB_ERR ? -1 : carriedAt(row);
}

bool VNQCCampaignTroopDeployWindow::selectCarried(int n)
{
    if (n < 0) return false;
    // The reverse of carriedAt(): the row depends on the current sort, so the index has to be
    // searched for.
    const auto at = std::find(rows_.begin(), rows_.end(), static_cast<uint32_t>(n));
    if (at == rows_.end()) return false;
    SendMessageA(list_, LB_SETCURSEL, static_cast<WPARAM>(at - rows_.begin()), 0);
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the buttons are updated by hand here.
    updateButtons();
    return true;
}

// Derives the button states afresh from the markers and the selection, so it has to run after
// either changes. For a troop the game allows to be deployed, a waiting marker enables manual
// deployment and a placed one enables withdrawal. Marker 0 leaves all four buttons that act on the
// selection disabled, while automatic deployment and start stay available throughout.
void VNQCCampaignTroopDeployWindow::updateButtons()
{
    VNQCGame* game = theGame();
    if (!game) return;
    bool anyPlaced = false;
    for (int i = 0; i < game->carriedTroopCount(); ++i) {
        const int marker = VNQCGame::carriedMarker(game->carriedTroop(i));
        anyPlaced = anyPlaced || (marker != 0 && marker != VNQCGame::kCarriedWaiting);
    }
    EnableWindow(control(WithdrawAllButton), anyPlaced);
    bool manual = false, withdraw = false, transform = false, detail = false;
    const int n = selectedCarried();
    if (n >= 0 && n < game->carriedTroopCount()) {
        const TroopRecord& t = game->carriedTroop(n);
        const int marker = VNQCGame::carriedMarker(t);
        if (marker != 0) {
            // Details need no more than a marker other than 0, so they remain available for a
            // troop that canDeployCarriedTroop() refuses.
            detail = true;
            if (game->canDeployCarriedTroop(n)) {
                if (marker == VNQCGame::kCarriedWaiting) {
                    manual = true;
                } else {
                    withdraw = true;
                    const UnitTypeRecord* type = game->masterData().unitType(t.unitTypeId);
                    // Transforming needs a placed troop whose type is found in the master data and
                    // has a transform target.
                    transform = type && type->hasTransformTarget();
                }
            }
        }
    }
    EnableWindow(control(ManualButton), manual);
    EnableWindow(control(WithdrawButton), withdraw);
    EnableWindow(control(TransformButton), transform);
    EnableWindow(control(DetailButton), detail);
    EnableWindow(control(AutoButton), TRUE);
    EnableWindow(control(StartButton), TRUE);
}

void VNQCCampaignTroopDeployWindow::commonRefresh()
{
    VNQCGame* game = theGame();
    // All hexes are marked before the redraw is requested, because one command, such as automatic
    // deployment, can change troops anywhere on the map.
    if (game && game->dirtyHexes()) game->dirtyHexes()->fill();
    // With an owner of another class the map and the other troop lists are left out, and this
    // window still refreshes itself.
    if (auto* main = dynamic_cast<VNQCMainWindow*>(owner_)) {
        if (VNQCMapWindow* map = main->mapWindow()) map->requestRedraw(nullptr);
        main->notifyTroopListsChanged(1);
    }
    InvalidateRect(list_, nullptr, FALSE);
    updateButtons();
    updateStatus();
}

void VNQCCampaignTroopDeployWindow::manualDeploy()
{
    VNQCGame* game = theGame();
    const int n = selectedCarried();
    if (!game || n < 0) return;
    const TroopRecord& t = game->carriedTroop(n);
    // A double click on the list arrives here without passing the button's enabled state, so the
    // conditions are tested again.
    if (VNQCGame::carriedMarker(t) != VNQCGame::kCarriedWaiting || (t.flags & TroopCarried) ||
        !game->canDeployCarriedTroop(n))
        return;
    // updateButtons() does not look at the limit, so the button stays enabled when no place is
    // left and the player gets this message instead.
    if (game->deployableLeft() <= 0) {
        showMessageBox(this, "これ以上部隊を配置することはできません。", "注意", MB_OK);
        return;
    }
    lastManualRequest_ = n;
    if (auto* main = dynamic_cast<VNQCMainWindow*>(owner_)) main->showDeployHexes(n);
    // The window is hidden, not destroyed, so its sort order and selection are still there when
    // kRedisplayMessage shows it again.
    ShowWindow(hwnd, SW_HIDE);
}

void VNQCCampaignTroopDeployWindow::transformSelected()
{
    VNQCGame* game = theGame();
    const int n = selectedCarried();
    if (!game || n < 0) return;
    const int marker = VNQCGame::carriedMarker(game->carriedTroop(n));
    // Only a troop already placed can be transformed; one that is waiting or has marker 0 is left
    // alone.
    if (marker == 0 || marker == VNQCGame::kCarriedWaiting) return;
    game->transformDeployedTroop(n);
    commonRefresh();
}

void VNQCCampaignTroopDeployWindow::showDetails()
{
    VNQCGame* game = theGame();
    const int n = selectedCarried();
    if (!game || n < 0 || VNQCGame::carriedMarker(game->carriedTroop(n)) == 0) return;
    HWND main = owner_ ? owner_->hwnd : nullptr;
    // The earlier state is remembered so that a main window that was already disabled is not
    // enabled at the end.
    const bool mainWasEnabled = main && IsWindowEnabled(main);
    if (main) EnableWindow(main, FALSE);
    {
        // The inner scope destroys the details window before the main window is enabled again.
        VNQCTroopInfoWindow window(this, userCountry_, n, true);
        // Stepping follows a copy of the order shown in the list, so the next troop there is the
        // next row here.
        window.setSteppingOrder(std::vector<int>(rows_.begin(), rows_.end()));
        window.run();
    }
    if (mainWasEnabled) EnableWindow(main, TRUE);
}

void VNQCCampaignTroopDeployWindow::redisplay(bool refresh)
{
    if (refresh) {
        InvalidateRect(list_, nullptr, FALSE);
        updateButtons();
        updateStatus();
    }
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
}

int VNQCCampaignTroopDeployWindow::onCommand(WindowMessage&, int id, int code)
{
    VNQCGame* game = theGame();
    switch (id) {
    case TroopList:
        if (code == LBN_SELCHANGE) updateButtons();
        // A double click on a row does the same as the manual button, including its tests.
        if (code == LBN_DBLCLK) manualDeploy();
        return 1;
    case AutoButton:
        if (game) game->autoDeployCarriedTroops();
        commonRefresh();
        return 1;
    case WithdrawAllButton:
        if (game) game->withdrawAllDeployedTroops();
        commonRefresh();
        return 1;
    case WithdrawButton: {
        const int n = selectedCarried();
        if (game && n >= 0) {
            const int marker = VNQCGame::carriedMarker(game->carriedTroop(n));
            // Only a placed troop is withdrawn; the refresh after it runs in either case.
            if (marker != 0 && marker != VNQCGame::kCarriedWaiting) game->withdrawDeployedTroop(n);
        }
        commonRefresh();
        return 1;
    }
    case TransformButton: transformSelected(); return 1;
    case ManualButton: manualDeploy(); return 1;
    case DetailButton: showDetails(); return 1;
    case StartButton:
        // Posting lets this handler return before the owner reacts, so the window is not taken
        // down while its own message is still being handled.
        if (owner_ && owner_->hwnd) PostMessageA(owner_->hwnd, WMUS_CLOSE_CAMPAIGNDEPLOY, 1, 0);
        return 1;
    case IDOK:
    // Enter and Escape can arrive as these ids; they are swallowed so that neither ends the
    // deployment.
    case IDCANCEL: return 1;
    default:
        // These are the header buttons, with the gap at 1005 for the column createControls()
        // leaves out.
        if ((id >= 1001 && id <= 1004) || (id >= 1006 && id <= 1011)) {
            sortByColumn(id - FirstHeader);
            return 1;
        }
        return 0;
    }
}

int VNQCCampaignTroopDeployWindow::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_MEASUREITEM:
        if (answerListRowHeight(m, TroopList, kRowHeight)) return 1;
        return 0;
    case WM_CLOSE:
        return 1;  // only "ｹﾞｰﾑ開始" ends the deployment
    case WM_SIZE:
        layout(LOWORD(m.lParam), HIWORD(m.lParam));
        return 1;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(m.lParam);
        VNQCGame* game = theGame();
        const int count = game ? game->carriedTroopCount() : 0;
        const int base = frameHeight_ + 2 * border() + kBelowList;
        // Equal minimum and maximum widths fix the width. The height may run from no rows to one
        // row for each troop: with 3 troops, up to base + 3 * kRowHeight.
        info->ptMinTrackSize = {frameWidth_ + kListWidth, base};
        info->ptMaxTrackSize = {frameWidth_ + kListWidth, base + kRowHeight * count};
        return 1;
    }
    case WM_SIZING: {
        auto* r = reinterpret_cast<RECT*>(m.lParam);
        // What remains after frame, borders and the area below the list is cut to whole rows while
        // the player drags: space for two and a half rows becomes 2, and a negative rest becomes
        // 0.
        const int extra = r->bottom - r->top - 2 * border() - frameHeight_ - kBelowList;
        const int rowsShown = extra > 0 ? extra / kRowHeight : 0;
        const int h = rowsShown * kRowHeight + frameHeight_ + 2 * border() + kBelowList;
        // The edge being dragged takes up the correction, so the opposite edge stays where it is.
        if (m.wParam == WMSZ_TOP || m.wParam == WMSZ_TOPLEFT || m.wParam == WMSZ_TOPRIGHT) r->top = r->bottom - h;
        else r->bottom = r->top + h;
        // TRUE tells Windows that the rectangle was changed and is to be used.
        m.result = TRUE;
        return 1;
    }
    case WM_RBUTTONDOWN:
        return 1;
    case kRedisplayMessage:
        // A wParam of 1 asks for list, buttons and status to be refreshed first; any other value
        // just shows the window.
        redisplay(m.wParam == 1);
        return 1;
    default:
        return 0;
    }
}
