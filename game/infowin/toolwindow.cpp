/*
 * Opens a draggable palette of buttons over the map and passes messages between it and the main
 * window. Constructing the object also builds and shows the window. A click reaches onCommand,
 * which posts a request to the parent and at once changes the button's latch or enabled state;
 * later messages reach onMessage, which sets buttons from the game and from the slots of the other
 * windows, or simply flips or enables them. The game and the slots therefore have to be current
 * before a message that reads them is handled.
 */
#include "game/infowin/toolwindow.h"

#include "framework/settings.h"
#include "game/data/game.h"
#include "game/data/gameoptions.h"
#include "game/data/rulenumbers.h"
#include "game/infowin/palettebase.h"
#include "game/infowin/palettebuttons.h"
#include "game/shell/bitmapbutton.h"
#include "game/shell/mainwindow.h"
#include "game/shell/toolwindows.h"
#include "game/shell/windowhelpers.h"

namespace {

constexpr int kClientWidth = 176;
constexpr int kClientHeight = 208;
constexpr int kButtonSound = 15;

struct ToolButtonSpec {
    int id;
    int kind;  // 0: 80 x 22, 1: 40 x 22, 2: 160 x 22
    int index;
    int x, y;
    const char* label;  // written over the strip's plain face
};
// The two end buttons share the place at 4, 172, so one of them has to be hidden;
// updatePhaseButtons sees to that. The index is passed to the button class that kind selects, so
// equal indexes of different kinds are unrelated.
constexpr ToolButtonSpec kButtons[] = {
    {ToolNextTroop, 0, 0, 4, 4, "次の部隊"},        {ToolNextFacility, 0, 1, 84, 4, "次の建物"},
    {ToolHex16, 1, 0, 44, 30, "16"},               {ToolHex32, 1, 1, 84, 30, "32"},
    {ToolHex48, 1, 2, 124, 30, "48"},              {ToolHexFrame, 0, 2, 4, 52, "ヘックス枠"},
    {ToolLabels, 0, 3, 84, 52, "ラベル"},           {ToolBorder, 0, 4, 4, 74, "国境線"},
    {ToolSupplyLine, 0, 5, 84, 74, "補給線"},       {ToolWeaponList, 0, 6, 4, 100, "兵器一覧"},
    {ToolLandList, 0, 7, 84, 100, "地形情報"},      {ToolTroopList, 0, 8, 4, 122, "部隊表"},
    {ToolCountryInfo, 0, 9, 84, 122, "陣営情報"},   {ToolConditionInfo, 0, 10, 4, 144, "状況表"},
    {ToolRuleInfo, 0, 11, 84, 144, "ルール情報"},   {ToolEndAction, 2, 1, 4, 172, "行動フェイズ終了"},
    {ToolEndTurn, 2, 2, 4, 172, "ターン終了"},
};

// The window buttons: the request each posts and the slot whose window
// it opens.
struct WindowButton {
    int id;
    UINT request;
    ToolWindowSlot slot;
};
constexpr WindowButton kWindowButtons[] = {
    {ToolTroopList, WMUS_TOOLREQ_TROOP_LIST, SlotTroopList},
    {ToolCountryInfo, WMUS_TOOLREQ_COUNTRY_INFO, SlotCountryInfo},
    {ToolConditionInfo, WMUS_TOOLREQ_CONDITION_INFO, SlotConditionInfo},
    {ToolRuleInfo, WMUS_TOOLREQ_RULE_INFO, SlotRuleInfo},
    {ToolWeaponList, WMUS_TOOLREQ_WEAPON_LIST, SlotWeaponList},
    {ToolLandList, WMUS_TOOLREQ_LAND_LIST, SlotLandList},
};

bool labelsOn(VNQCGame& game)
{
    return game.options().flag(OptMapOnLabel) || game.options().flag(OptMapOnWinLabel);
}

bool waitsForActionPhase(VNQCGame& game)
{
    return game.isWaitingForUserPhase() && game.progress().phase == PhaseAction;
}

}  // namespace

// Habits, style and window class must be set before build, because create uses them. The size of
// 40 by 40 is provisional until build sets the client size. Closing just posts a request and
// leaves the rest to the main window.
VNQCToolWindow::VNQCToolWindow(ktCWindow* mainWindow, const VNQCToolWindowSlots* slots)
    : ktCWindow(kToolWindowClassName, mainWindow, 0), slots_(slots)
{
    habits.face = [this](HDC dc, const RECT* only) { paintPaletteFace(dc, background_.get(), only); };
    habits.close = [this] { post(WMUS_CLOSE_TOOLWINDOW); };
    habits.drag = ktCWindowHabits::Drag::AnyPoint;
    habits.keepInWorkArea = true;
    habits.placementName = kToolWindowClassName;
    background_ = loadPalettePicture("tool_bg.bmp");
    style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    text = "ツール";
    x = 0;
    y = 0;
    cx = 40;
    cy = 40;
    build();
}

VNQCToolWindow::~VNQCToolWindow() = default;

bool VNQCToolWindow::build()
{
    if (!create()) return false;
    VNQCGame* game = theGame();
    const bool leftPanel = game ? game->options().value(OptLeftInfoPanel) == 1 : true;
    // This edge counts only while no position is stored. It leaves room for the information panel
    // if that is on the left, which is also assumed without a game, and otherwise for the width of
    // a scroll bar.
    const int defaultLeft = leftPanel ? VNQCGame::infoPanelWidth() : GetSystemMetrics(SM_CXVSCROLL);
    const std::string leftKey = std::string(kToolWindowClassName) + "WindowPosLeft";
    const std::string topKey = std::string(kToolWindowClassName) + "WindowPosTop";
    const int left = ktCProfile(kWindowInfoSection, leftKey.c_str()).readInt(defaultLeft);
    const int top = ktCProfile(kWindowInfoSection, topKey.c_str()).readInt(0);
    SetWindowPos(hwnd, nullptr, left, top, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
    // The outer size follows from the client size, so it is measured after this call; the fit into
    // the work area needs the outer size.
    setClientSize(hwnd, kClientWidth, kClientHeight);
    RECT frame{};
    GetWindowRect(hwnd, &frame);
    moveIntoWorkArea(left, top, frame.right - frame.left, frame.bottom - frame.top, false, 1);

    for (const ToolButtonSpec& s : kButtons) {
        VNQCBitmapButton* b = nullptr;
        switch (s.kind) {
        case 0: b = new VNQCToolButton80x22(this, s.index, s.id, s.x, s.y); break;
        case 1: b = new VNQCToolButton40x22(this, s.index, s.id, s.x, s.y); break;
        default: b = new VNQCToolButton160x22(this, s.index, s.id, s.x, s.y); break;
        }
        buttons_.add(b, s.label);
    }
    if (game) {
        updateHexSizeButtons();
        setLatch(ToolHexFrame, game->hexFrameFlag() != 0);
        setLatch(ToolLabels, labelsOn(*game));
        setLatch(ToolBorder, game->borderFlag() != 0);
        setLatch(ToolSupplyLine, game->supplyLineFlag() != 0);
        // Strategic play has the button whatever the rule says, normal play has it just with the
        // rule on, and other play modes hide it.
        const bool supplyLines =
            game->playMode() == PlayStrategic || (game->playMode() == PlayNormal && game->rule(RuleSupplyLines));
        show(ToolSupplyLine, supplyLines);
    }
    for (const WindowButton& w : kWindowButtons) setLatch(w.id, isOpen(w.slot));
    show(ToolEndAction, false);
    enable(ToolEndTurn, false);
    updatePhaseButtons();
    // The system owns the region once it is set, so it must not be deleted or used again here. No
    // redraw is asked for, as the window is not shown yet.
    SetWindowRgn(hwnd, makeShadowedRegion(168, 200, 176), FALSE);
    ShowWindow(hwnd, SW_SHOW);
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    UpdateWindow(hwnd);
    return true;
}

VNQCBitmapButton* VNQCToolWindow::button(int id) const { return buttons_.find(id); }

bool VNQCToolWindow::isOpen(int slot) const
{
    return slots_ && slots_->isOpen(static_cast<ToolWindowSlot>(slot));
}

void VNQCToolWindow::setLatch(int id, bool on) { buttons_.setLatch(id, on); }
void VNQCToolWindow::flipLatch(int id) { buttons_.flipLatch(id); }
void VNQCToolWindow::enable(int id, bool on) { buttons_.enable(id, on); }
void VNQCToolWindow::show(int id, bool on) { buttons_.show(id, on); }

// The message is posted, not sent: the click handler finishes before the main window acts on it.
// Without a parent window the request is dropped.
void VNQCToolWindow::post(UINT message, WPARAM wParam)
{
    if (parent && parent->hwnd) PostMessageA(parent->hwnd, message, wParam, 0);
}

// The current size is latched and disabled, so it cannot be chosen again; the other two are
// released and enabled. Size code 2 gives ToolHex16 + 2, the 48 button. This needs the three ids
// to stay consecutive and in order of size. Without a game, code 1 marks the 32 button.
void VNQCToolWindow::updateHexSizeButtons()
{
    VNQCGame* game = theGame();
    const int size = game ? game->hexSizeCode() : 1;
    for (int k = 0; k < 3; ++k) {
        setLatch(ToolHex16 + k, k == size);
        enable(ToolHex16 + k, k != size);
    }
}

// Leaves one end button visible in each branch. While the user is awaited in an action phase with
// production allowed, it is the end-of-action button; in other waiting states it is the
// end-of-turn button. When the user is not awaited, the end-of-turn button stays visible but
// disabled, so the place is not empty.
void VNQCToolWindow::updatePhaseButtons()
{
    VNQCGame* game = theGame();
    if (game && game->isWaitingForUserPhase()) {
        if (game->progress().phase == PhaseAction && game->isProductionAllowed()) {
            enable(ToolEndAction, true);
            show(ToolEndAction, true);
            show(ToolEndTurn, false);
        } else {
            enable(ToolEndTurn, true);
            show(ToolEndTurn, true);
            show(ToolEndAction, false);
        }
        enable(ToolNextTroop, true);
        enable(ToolNextFacility, true);
    } else {
        enable(ToolEndAction, false);
        show(ToolEndAction, false);
        show(ToolEndTurn, true);
        enable(ToolEndTurn, false);
        enable(ToolNextTroop, false);
        enable(ToolNextFacility, false);
    }
    updateInfoButtons();
    UpdateWindow(hwnd);
}

// In network play the buttons work during the turn of a country played by this user, and the range
// test guards the country lookup. Otherwise they need a waiting action phase, or a pending request
// while the game waits for the user.
void VNQCToolWindow::updateInfoButtons()
{
    VNQCGame* game = theGame();
    bool allowed = false;
    if (game) {
        if (game->isNetworkPlay()) {
            const int country = game->progress().currentCountry;
            allowed = country >= 0 && country < kCountryCount && game->isUserCountry(country);
            // The connection of network play never reports itself active here.
        } else {
            allowed = waitsForActionPhase(*game) || (game->isUiRequestPending() && game->isWaitingForUser());
        }
    }
    for (int id : {ToolTroopList, ToolCountryInfo, ToolConditionInfo, ToolWeaponList, ToolLandList, ToolRuleInfo})
        enable(id, allowed);
}

// Answers 1 also for clicks it deliberately ignores, such as an end button while the game is busy,
// so that they go no further. An id without a request answers 0.
int VNQCToolWindow::onCommand(WindowMessage& m, int id, int)
{
    if (id < ToolNextTroop || id > ToolEndTurn) return 0;
    m.result = 0;
    VNQCGame* game = theGame();
    auto sound = [this] {
        if (!soundEffectsOn()) return;
        if (auto* main = dynamic_cast<VNQCMainWindow*>(parent)) main->playSound(kButtonSound);
    };
    switch (id) {
    case ToolNextTroop:
    case ToolNextFacility: {
        // Only a click the button was seen pressed for counts.
        auto* b = static_cast<VNQCToolButton80x22*>(button(id));
        if (!b || !b->pressedSeen) return 1;
        sound();
        // Clearing the mark lets one press post one request: a further command without a new press
        // finds 0 and is swallowed.
        b->pressedSeen = 0;
        post(id == ToolNextTroop ? WMUS_TOOLREQ_NEXT_TROOP : WMUS_TOOLREQ_NEXT_FACILITY);
        return 1;
    }
    case ToolHex16:
    case ToolHex32:
    case ToolHex48:
        sound();
        flipLatch(id);
        // The width follows from the id: for ToolHex48 it is 16 * (1008 - 1006 + 1) = 48.
        post(WMUS_TOOLREQ_HEX_WIDTH, static_cast<WPARAM>(16 * (id - ToolHex16 + 1)));
        return 1;
    case ToolEndAction:
        if (game && game->isBusy()) return 1;
        sound();
        // Disabled at once, so a second click cannot post the end again before the phase changes.
        // updatePhaseButtons or an enabling message brings the button back.
        enable(ToolEndAction, false);
        post(WMUS_END_ACTION_PHASE);
        return 1;
    case ToolEndTurn:
        if (game && game->isBusy()) return 1;
        sound();
        enable(ToolEndTurn, false);
        // Without production the end-of-turn button also stands in for the end-of-action button,
        // as updatePhaseButtons shows it in the action phase too. The click must then end the
        // action phase.
        post(game && game->isProductionAllowed() ? WMUS_END_TURN : WMUS_END_ACTION_PHASE);
        return 1;
    default:
        break;
    }
    UINT request = 0;
    for (const WindowButton& w : kWindowButtons)
        if (w.id == id) request = w.request;
    switch (id) {
    case ToolHexFrame: request = WMUS_TOOLREQ_HEX_FRAME; break;
    case ToolLabels: request = WMUS_TOOLREQ_LABELS; break;
    case ToolBorder: request = WMUS_TOOLREQ_BORDER; break;
    case ToolSupplyLine: request = WMUS_TOOLREQ_SUPPLY_LINE; break;
    default: break;
    }
    if (!request) return 0;
    sound();
    post(request);
    // The latch changes before the main window has acted. For a window button, the later message
    // reads the slot and corrects the latch if the window did not open or close.
    flipLatch(id);
    return 1;
}

int VNQCToolWindow::onMessage(WindowMessage& m)
{
    VNQCGame* game = theGame();
    switch (m.message) {
    case WM_NCLBUTTONDOWN:
    case WM_LBUTTONDOWN:
        // A click raises the palette over its siblings, then drags or
        // reaches the system as usual.
        BringWindowToTop(hwnd);
        return 0;
    case WM_CTLCOLORBTN:
        m.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
        return 1;
    case WMUS_TOOL_HEX_SIZE: updateHexSizeButtons(); return 1;
    case WMUS_TOOL_PHASE_BUTTONS: updatePhaseButtons(); return 1;
    // The latch is read from the slot when the message is handled, so the slot must already show
    // the new state by then.
    case WMUS_TOOL_WEAPON_LIST_OPEN: setLatch(ToolWeaponList, isOpen(SlotWeaponList)); return 1;
    case WMUS_TOOL_LAND_LIST_OPEN: setLatch(ToolLandList, isOpen(SlotLandList)); return 1;
    case WMUS_TOOL_COUNTRY_INFO_OPEN: setLatch(ToolCountryInfo, isOpen(SlotCountryInfo)); return 1;
    case WMUS_TOOL_TROOP_LIST_OPEN: setLatch(ToolTroopList, isOpen(SlotTroopList)); return 1;
    case WMUS_TOOL_CONDITION_INFO_OPEN: setLatch(ToolConditionInfo, isOpen(SlotConditionInfo)); return 1;
    case WMUS_TOOL_RULE_INFO_OPEN: setLatch(ToolRuleInfo, isOpen(SlotRuleInfo)); return 1;
    case WMUS_TOOL_LABELS: setLatch(ToolLabels, game && labelsOn(*game)); return 1;
    // A flip is relative and reads nothing from the game. A click on the palette has already
    // flipped the latch in onCommand, so a flip message for the same click would turn it back.
    case WMUS_TOOL_FLIP_HEX_FRAME: flipLatch(ToolHexFrame); return 1;
    case WMUS_TOOL_PRODUCTION_PHASE:
        for (int id : {ToolEndAction, ToolEndTurn, ToolNextTroop, ToolNextFacility}) enable(id, false);
        return 1;
    case WMUS_TOOL_ENABLE_END_ACTION: enable(ToolEndAction, true); return 1;
    case WMUS_TOOL_DISABLE_END_ACTION: enable(ToolEndAction, false); return 1;
    case WMUS_TOOL_DISABLE_PHASE_BUTTONS:
        enable(ToolEndAction, false);
        enable(ToolEndTurn, false);
        return 1;
    case WMUS_TOOL_ENABLE_PHASE_BUTTONS:
        enable(ToolEndAction, true);
        enable(ToolEndTurn, true);
        return 1;
    case WMUS_TOOL_DISABLE_END_TURN: enable(ToolEndTurn, false); return 1;
    case WMUS_TOOL_ENABLE_END_TURN: enable(ToolEndTurn, true); return 1;
    case WMUS_TOOL_FLIP_BORDER: flipLatch(ToolBorder); return 1;
    case WMUS_TOOL_FLIP_SUPPLY_LINE: flipLatch(ToolSupplyLine); return 1;
    case WMUS_TOOL_INFO_BUTTONS: updateInfoButtons(); return 1;
    default:
        // The visual-map button is not one this window makes; it and the
        // rest take the default handling.
        return 0;
    }
}
