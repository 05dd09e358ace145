#include "game/editors/campaigndeploy.h"

#include "framework/settings.h"
#include "game/data/game.h"
#include "game/data/troopsort.h"
#include "game/infowin/troopinfowindow.h"
#include "game/mapview/mapwindow.h"
#include "game/shell/bitmapbutton.h"
#include "game/shell/mainwindow.h"
#include "game/shell/messagebox.h"
#include "game/shell/noticewindow.h"
#include "game/shell/windowhelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kFont14 = 6, kFont12 = 8, kFont10 = 10;
constexpr int kHeaderCount = 10;
// The header ids, their left edges and widths (the delegation column 1005 does not exist here).
// (the narrow columns name themselves short: 部隊番号, 兵器ﾀｲﾌﾟ, レベル)
struct Header {
    int id, x, width;
    const char* label;
};
constexpr Header kHeaders[kHeaderCount] = {
    {1001, 0, 24, "番号"},      {1002, 24, 24, "ﾀｲﾌﾟ"},     {1003, 48, 48, "状態"},  {1004, 96, 48, "座標"},
    {1006, 144, 228, "部隊名"}, {1007, 372, 228, "兵器名"}, {1008, 600, 32, "機数"}, {1009, 632, 28, "ﾚﾍﾞﾙ"},
    {1010, 660, 32, "疲労"},    {1011, 692, 32, "燃料"},
};

int border()
{
    return GetSystemMetrics(SM_CYBORDER);
}

// A column header: the strips of our bitmap buttons carry no column
// names, so the header draws its face and its name itself; latched it
// looks pressed.
class HeaderButton : public VNQCBitmapButton {
public:
    HeaderButton(ktCWindow* parent, int id, int x, int width, const char* label)
        : VNQCBitmapButton(parent, id, x, 0, width, 20), label_(label)
    {
    }
    void onDrawItem(DRAWITEMSTRUCT* item) override
    {
        RECT r = item->rcItem;
        const bool down = latched() || (item->itemState & ODS_SELECTED);
        HBRUSH face = CreateSolidBrush(down ? RGB(58, 72, 98) : RGB(78, 96, 128));
        FillRect(item->hDC, &r, face);
        DeleteObject(face);
        DrawEdge(item->hDC, &r, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        SetBkMode(item->hDC, TRANSPARENT);
        SetTextColor(item->hDC, RGB(255, 255, 255));
        HGDIOBJ old = SelectObject(item->hDC, noticeFont(kFont10));
        if (down) OffsetRect(&r, 1, 1);
        DrawTextA(item->hDC, label_, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(item->hDC, old);
    }

private:
    const char* label_;
};

const VNQCGame* g_sortGame = nullptr;

const TroopRecord& carried(TroopRef r)
{
    return const_cast<VNQCGame*>(g_sortGame)->carriedTroop(static_cast<int>(r));
}

bool inUse(const TroopRecord& t)
{
    return VNQCGame::carriedMarker(t) != 0;
}

const UnitTypeRecord* typeOf(const TroopRecord& t)
{
    return g_sortGame->masterData().unitType(t.unitTypeId);
}

int stateRank(const TroopRecord& t)
{
    if (t.flags & TroopCarried) return 4;
    if (t.flags & TroopCarriesCargo) return 6;
    return 0;
}

// Carried troops in use come first; equal validity compares keys.
template <typename Key>
bool before(const TroopRef* a, const TroopRef* b, Key key)
{
    const TroopRecord& x = carried(*a);
    const TroopRecord& y = carried(*b);
    if (inUse(x) != inUse(y)) return inUse(x);
    if (!inUse(x)) return true;
    return key(x, y);
}

bool bySerial(const TroopRecord& x, const TroopRecord& y) { return x.serial <= y.serial; }
template <typename V>
bool thenSerial(V a, V b, const TroopRecord& x, const TroopRecord& y)
{
    return a != b ? a < b : bySerial(x, y);
}

bool k0(const TroopRef* a, const TroopRef* b) { return before(a, b, bySerial); }
bool k1(const TroopRef* a, const TroopRef* b)
{
    return before(a, b, [](const TroopRecord& x, const TroopRecord& y) {
        const UnitTypeRecord *tx = typeOf(x), *ty = typeOf(y);
        return thenSerial(tx ? tx->code : 0, ty ? ty->code : 0, x, y);
    });
}
bool k2(const TroopRef* a, const TroopRef* b)
{
    return before(a, b, [](const TroopRecord& x, const TroopRecord& y) { return thenSerial(stateRank(x), stateRank(y), x, y); });
}
bool k3(const TroopRef* a, const TroopRef* b)
{
    return before(a, b, [](const TroopRecord& x, const TroopRecord& y) {
        return thenSerial(x.col * 256 + x.row, y.col * 256 + y.row, x, y);
    });
}
bool k4(const TroopRef* a, const TroopRef* b)
{
    return before(a, b, [](const TroopRecord& x, const TroopRecord& y) { return lstrcmpA(x.name, y.name) <= 0; });
}
bool k5(const TroopRef* a, const TroopRef* b)
{
    return before(a, b, [](const TroopRecord& x, const TroopRecord& y) {
        const UnitTypeRecord *tx = typeOf(x), *ty = typeOf(y);
        return lstrcmpA(tx ? tx->name : "", ty ? ty->name : "") <= 0;
    });
}
bool k6(const TroopRef* a, const TroopRef* b)
{
    return before(a, b, [](const TroopRecord& x, const TroopRecord& y) { return thenSerial(x.memberCount(), y.memberCount(), x, y); });
}
bool k7(const TroopRef* a, const TroopRef* b)
{
    return before(a, b, [](const TroopRecord& x, const TroopRecord& y) {
        return thenSerial(experienceLevelOf(x), experienceLevelOf(y), x, y);
    });
}
bool k8(const TroopRef* a, const TroopRef* b)
{
    return before(a, b, [](const TroopRecord& x, const TroopRecord& y) { return thenSerial(x.fatigue, y.fatigue, x, y); });
}
bool k9(const TroopRef* a, const TroopRef* b)
{
    return before(a, b, [](const TroopRecord& x, const TroopRecord& y) { return thenSerial(x.fuel, y.fuel, x, y); });
}
constexpr TroopRefComparator kComparators[] = {k0, k1, k2, k3, k4, k5, k6, k7, k8, k9};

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
    if (VNQCGame* game = theGame()) userCountry_ = game->campaignUserCountry();
    style = WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    exStyle = WS_EX_TOOLWINDOW;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    text = "部隊配置";
    x = y = 0;
    cx = 400;
    cy = 300;
}

VNQCCampaignTroopDeployWindow::~VNQCCampaignTroopDeployWindow() = default;

bool VNQCCampaignTroopDeployWindow::create()
{
    if (!ktCWindow::create()) return false;
    createControls();
    return true;
}

void VNQCCampaignTroopDeployWindow::createControls()
{
    RECT window{}, client{};
    GetWindowRect(hwnd, &window);
    GetClientRect(hwnd, &client);
    frameWidth_ = (window.right - window.left) - client.right;
    frameHeight_ = (window.bottom - window.top) - client.bottom;
    const int b = border();
    VNQCGame* game = theGame();
    const int count = game ? game->carriedTroopCount() : 0;
    const int l = ktCProfile(kWindowInfoSection, (std::string(kClassName) + "WindowPosLeft").c_str()).readInt(0);
    const int t = ktCProfile(kWindowInfoSection, (std::string(kClassName) + "WindowPosTop").c_str()).readInt(0);
    const int r = ktCProfile(kWindowInfoSection, (std::string(kClassName) + "WindowPosRight").c_str())
                      .readInt(l + frameWidth_ + kListWidth);
    const int bt = ktCProfile(kWindowInfoSection, (std::string(kClassName) + "WindowPosBottom").c_str())
                       .readInt(t + frameHeight_ + 2 * b + kDefaultHeight);
    // The width always fits the list; the height snaps to whole rows.
    const int width = frameWidth_ + kListWidth;
    int rowsShown = std::clamp((bt - t - 2 * b - frameHeight_ - kBelowList) / kRowHeight, 0, count);
    const int height = rowsShown * kRowHeight + frameHeight_ + 2 * b + kBelowList;
    moveIntoWorkArea(l, t, width, height, false, 1);
    GetClientRect(hwnd, &client);
    const int listHeight = std::min<int>(client.bottom - kBelowList, kRowHeight * count + 2 * b);
    HINSTANCE instance = GetModuleHandleA(nullptr);
    list_ = CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", "",
                            WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                            0, 20, kListWidth, std::max(listHeight, 0), hwnd,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(TroopList)), instance, nullptr);
    SendMessageA(list_, LB_SETITEMHEIGHT, 0, kRowHeight);
    headers_.clear();
    for (const Header& header : kHeaders)
        headers_.push_back(new HeaderButton(this, header.id, header.x, header.width, header.label));
    const int L = std::max(listHeight, 0);
    struct Push {
        int id, x, y;
        const char* caption;
    };
    const Push pushes[] = {
        {DetailButton, 452 + 2 * b, L + 20, "詳細表示"}, {ManualButton, 548 + 2 * b, L + 20, "手動配置"},
        {AutoButton, 644 + 2 * b, L + 20, "自動配置"},   {TransformButton, 452 + 2 * b, L + 44, "変形"},
        {WithdrawButton, 548 + 2 * b, L + 44, "配置ｷｬﾝｾﾙ"}, {WithdrawAllButton, 644 + 2 * b, L + 44, "全配置ｷｬﾝｾﾙ"},
        {StartButton, 644 + 2 * b, L + 68, "ｹﾞｰﾑ開始"},
    };
    for (const Push& p : pushes) {
        HWND button = CreateWindowExA(0, "BUTTON", p.caption, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, p.x, p.y, 80, 20,
                                      hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(p.id)), instance, nullptr);
        SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(noticeFont(kFont12)), TRUE);
    }
    HWND status = CreateWindowExA(WS_EX_STATICEDGE, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, L + 20, 252, 18,
                                  hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(StatusLine)), instance, nullptr);
    SendMessageA(status, WM_SETFONT, reinterpret_cast<WPARAM>(noticeFont(kFont14)), TRUE);
    layout(client.right, client.bottom);
    sortByColumn(0);
    fillList();
    updateButtons();
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    UpdateWindow(hwnd);
}

void VNQCCampaignTroopDeployWindow::layout(int width, int height)
{
    if (list_) MoveWindow(list_, 0, 20, width, std::max(0, height - kBelowList), TRUE);
    const struct {
        int id, x, dy;
    } moves[] = {{DetailButton, 452, 68},    {ManualButton, 548, 68},   {AutoButton, 644, 68}, {TransformButton, 452, 44},
                 {WithdrawButton, 548, 44},  {WithdrawAllButton, 644, 44}, {StartButton, 644, 20}, {StatusLine, 0, 68}};
    for (const auto& m : moves)
        if (HWND c = control(m.id)) SetWindowPos(c, nullptr, m.x, height - m.dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

int VNQCCampaignTroopDeployWindow::statusCounts(const VNQCGame& game, int& inUseCount, int& placed)
{
    inUseCount = placed = 0;
    VNQCGame& g = const_cast<VNQCGame&>(game);
    for (int i = 0; i < g.carriedTroopCount(); ++i) {
        const int marker = VNQCGame::carriedMarker(g.carriedTroop(i));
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
    SendMessageA(list_, LB_RESETCONTENT, 0, 0);
    VNQCGame* game = theGame();
    const int count = game ? game->carriedTroopCount() : 0;
    for (int i = 0; i < count; ++i) SendMessageA(list_, LB_ADDSTRING, 0, static_cast<LPARAM>(i));
}

void VNQCCampaignTroopDeployWindow::sortRows(const VNQCGame& game, int key, bool descending, std::vector<int>& rows)
{
    VNQCGame& g = const_cast<VNQCGame&>(game);
    std::vector<TroopRef> refs;
    for (int i = 0; i < g.carriedTroopCount(); ++i) refs.push_back(static_cast<TroopRef>(i));
    g_sortGame = &game;
    selectionSortTroopRefs(refs, kComparators[std::clamp(key, 0, 9)]);
    g_sortGame = nullptr;
    if (descending) std::reverse(refs.begin(), refs.end());
    rows.assign(refs.begin(), refs.end());
}

void VNQCCampaignTroopDeployWindow::sortByColumn(int column)
{
    VNQCGame* game = theGame();
    if (column < 0 || column > 10 || column == 4) return;
    if (column == latchedHeader_) {
        descending_ = !descending_;
    } else {
        descending_ = false;
        latchedHeader_ = column;
        for (VNQCBitmapButton* h : headers_) {
            h->setLatched(h->id - FirstHeader == column);
            InvalidateRect(h->hwnd, nullptr, FALSE);
        }
    }
    sortKey_ = column > 4 ? column - 1 : column;
    if (game) sortRows(*game, sortKey_, descending_, rows_);
    InvalidateRect(list_, nullptr, FALSE);
    SetFocus(list_);
}

int VNQCCampaignTroopDeployWindow::carriedAt(int row) const
{
    return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(row)] : -1;
}

int VNQCCampaignTroopDeployWindow::selectedCarried() const
{
    const int row = static_cast<int>(SendMessageA(list_, LB_GETCURSEL, 0, 0));
    return row == LB_ERR ? -1 : carriedAt(row);
}

bool VNQCCampaignTroopDeployWindow::selectCarried(int n)
{
    const auto at = std::find(rows_.begin(), rows_.end(), n);
    if (at == rows_.end()) return false;
    SendMessageA(list_, LB_SETCURSEL, static_cast<WPARAM>(at - rows_.begin()), 0);
    updateButtons();
    return true;
}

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
            detail = true;
            if (game->canDeployCarriedTroop(n)) {
                if (marker == VNQCGame::kCarriedWaiting) {
                    manual = true;
                } else {
                    withdraw = true;
                    const UnitTypeRecord* type = game->masterData().unitType(t.unitTypeId);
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
    if (game && game->dirtyHexes()) game->dirtyHexes()->fill();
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
    if (VNQCGame::carriedMarker(t) != VNQCGame::kCarriedWaiting || (t.flags & TroopCarried) ||
        !game->canDeployCarriedTroop(n))
        return;
    if (game->deployableLeft() <= 0) {
        showMessageBox(this, "これ以上部隊を配置することはできません。", "注意", MB_OK);
        return;
    }
    lastManualRequest_ = n;
    if (auto* main = dynamic_cast<VNQCMainWindow*>(owner_)) main->showDeployHexes(n);
    ShowWindow(hwnd, SW_HIDE);
}

void VNQCCampaignTroopDeployWindow::transformSelected()
{
    VNQCGame* game = theGame();
    const int n = selectedCarried();
    if (!game || n < 0) return;
    const int marker = VNQCGame::carriedMarker(game->carriedTroop(n));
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
    const bool mainWasEnabled = main && IsWindowEnabled(main);
    if (main) EnableWindow(main, FALSE);
    {
        VNQCTroopInfoWindow window(this, userCountry_, n, true);
        window.setSteppingOrder(rows_);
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

void VNQCCampaignTroopDeployWindow::drawRow(DRAWITEMSTRUCT* item)
{
    VNQCGame* game = theGame();
    if (!game || item->itemID == static_cast<UINT>(-1)) return;
    const int n = carriedAt(static_cast<int>(item->itemID));
    HDC dc = item->hDC;
    const RECT row = item->rcItem;
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    HBRUSH back = CreateSolidBrush(selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
    FillRect(dc, &row, back);
    DeleteObject(back);
    if (n < 0 || n >= game->carriedTroopCount()) return;
    const TroopRecord& t = game->carriedTroop(n);
    const int marker = VNQCGame::carriedMarker(t);
    COLORREF ink = PALETTERGB(255, 255, 255);
    if (marker == 0) ink = PALETTERGB(160, 160, 160);
    else if (t.flags & TroopCarried) ink = PALETTERGB(128, 128, 128);
    else if (!game->isCarrierLayerDeployable(n)) ink = PALETTERGB(200, 200, 200);
    if (selected) ink = RGB(255 - GetRValue(ink), 255 - GetGValue(ink), 255 - GetBValue(ink));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ink);
    HGDIOBJ old = SelectObject(dc, noticeFont(kFont12));
    const UnitTypeRecord* type = game->masterData().unitType(t.unitTypeId);
    char cells[kHeaderCount][64] = {};
    std::snprintf(cells[0], 64, "%d", t.serial);
    std::snprintf(cells[1], 64, "%d", type ? type->code : 0);
    std::snprintf(cells[2], 64, "%s",
                  marker == 0                            ? ""
                  : t.flags & TroopCarried               ? "搭載"
                  : marker == VNQCGame::kCarriedWaiting ? "待機"
                                                         : "配置");
    if (marker != 0 && marker != VNQCGame::kCarriedWaiting) std::snprintf(cells[3], 64, "%d,%d", t.col, t.row);
    std::snprintf(cells[4], 64, "%.34s", t.name);
    std::snprintf(cells[5], 64, "%s", type ? type->name : "");
    std::snprintf(cells[6], 64, "%d", t.memberCount());
    std::snprintf(cells[7], 64, "%d", experienceLevelOf(t));
    std::snprintf(cells[8], 64, "%d", t.fatigue);
    std::snprintf(cells[9], 64, "%d", t.fuel);
    for (int c = 0; c < kHeaderCount; ++c) {
        RECT cell{row.left + kHeaders[c].x + 2, row.top + 3, row.left + kHeaders[c].x + kHeaders[c].width - 1, row.bottom};
        DrawTextA(dc, cells[c], -1, &cell, DT_LEFT | DT_TOP | DT_NOPREFIX | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    SelectObject(dc, old);
}

int VNQCCampaignTroopDeployWindow::onCommand(WindowMessage&, int id, int code)
{
    VNQCGame* game = theGame();
    switch (id) {
    case TroopList:
        if (code == LBN_SELCHANGE) updateButtons();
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
            if (marker != 0 && marker != VNQCGame::kCarriedWaiting) game->withdrawDeployedTroop(n);
        }
        commonRefresh();
        return 1;
    }
    case TransformButton: transformSelected(); return 1;
    case ManualButton: manualDeploy(); return 1;
    case DetailButton: showDetails(); return 1;
    case StartButton:
        if (owner_ && owner_->hwnd) PostMessageA(owner_->hwnd, kGameStartMessage, 1, 0);
        return 1;
    case IDOK:
    case IDCANCEL: return 1;
    default:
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
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(m.lParam);
        if (item && item->CtlID == TroopList) {
            drawRow(item);
            m.result = TRUE;
            return 1;
        }
        return 0;
    }
    case WM_MEASUREITEM: {
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(m.lParam);
        if (item && item->CtlID == TroopList) {
            item->itemHeight = kRowHeight;
            m.result = TRUE;
            return 1;
        }
        return 0;
    }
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
        info->ptMinTrackSize = {frameWidth_ + kListWidth, base};
        info->ptMaxTrackSize = {frameWidth_ + kListWidth, base + kRowHeight * count};
        return 1;
    }
    case WM_SIZING: {
        auto* r = reinterpret_cast<RECT*>(m.lParam);
        const int extra = r->bottom - r->top - 2 * border() - frameHeight_ - kBelowList;
        const int rowsShown = extra > 0 ? extra / kRowHeight : 0;
        const int h = rowsShown * kRowHeight + frameHeight_ + 2 * border() + kBelowList;
        if (m.wParam == WMSZ_TOP || m.wParam == WMSZ_TOPLEFT || m.wParam == WMSZ_TOPRIGHT) r->top = r->bottom - h;
        else r->bottom = r->top + h;
        m.result = TRUE;
        return 1;
    }
    case WM_MOVING:
        clampRectToWorkArea(*reinterpret_cast<RECT*>(m.lParam));
        m.result = TRUE;
        return 1;
    case WM_PARENTNOTIFY:
        if (LOWORD(m.wParam) == WM_LBUTTONDOWN) SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        return 0;
    case WM_LBUTTONDOWN:
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        return 0;
    case WM_RBUTTONDOWN:
        return 1;
    case kRedisplayMessage:
        redisplay(m.wParam == 1);
        return 1;
    case WM_DESTROY:
        savePlacement(kClassName);
        return 0;
    default:
        return 0;
    }
}
