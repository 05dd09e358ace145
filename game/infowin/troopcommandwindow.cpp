/*
 * Builds a popup palette of command buttons for one troop and one hex, and reports the chosen
 * command to the map window. The constructor stores the troop and hex and calls build, which asks
 * allowedHere for the set of permitted commands and then makes the buttons and enables them from
 * that set. The set is taken once, so the palette does not follow later changes in the game. A
 * press passes through onCommand and commandOfButton and leaves as a posted message; nothing is
 * carried out here.
 */
#include "game/data/rulenumbers.h"
#include "game/infowin/troopcommandwindow.h"

#include "framework/settings.h"
#include "framework/tooltip.h"
#include "game/data/game.h"
#include "game/data/gameoptions.h"
#include "game/data/troop.h"
#include "game/infowin/palettebase.h"
#include "game/mapview/mapwindow.h"
#include "game/rules/commandsession.h"
#include "game/shell/bitmapbutton.h"
#include "game/shell/windowhelpers.h"

#include <commctrl.h>

#include <string>

namespace {

constexpr int kClientWidth = 176;
constexpr int kClientHeight = 236;

struct ButtonCommand {
    int id;
    int command;
};
// This table decides what a press posts, while the command passed to addButton in build decides
// whether the button is enabled. The two must agree for an id. Id 1025 is absent because onCommand
// handles it before the lookup.
constexpr ButtonCommand kButtonCommands[] = {
    {1000, CommandAttack},      {1001, CommandFire},         {1002, CommandOccupy},       {1003, CommandTransform},
    {1004, CommandDestroy},     {1018, CommandJam},          {1005, CommandRestore},      {1006, CommandReinforce},
    {1007, CommandMerge},       {1008, CommandSplit},        {1009, CommandStore},        {1010, CommandLoad},
    {1021, CommandAirborne},    {1011, CommandChangeArms},   {1012, CommandBridge},       {1013, CommandPillbox},
    {1014, CommandRoad},        {1015, CommandSupply},       {1016, CommandDisband},      {1019, CommandCivilTransport},
    {1020, CommandUnloadAdjacent}, {1024, CommandSelfDestruct}, {1022, CommandClearMines}, {1023, CommandSweepMines},
    {1026, CommandTemporaryBase}, {1017, CommandCancel},
};

}  // namespace

int VNQCTroopCommandWindow::commandOfButton(int id)
{
    for (const ButtonCommand& b : kButtonCommands)
        if (b.id == id) return b.command;
    return -1;
}

// The parameters x and y hide the window's own members, hence this->x below; build receives the
// parameters. The troop and hex must be stored before build runs, as allowedHere reads them. The
// close habits end in cancel, which tells the map window rather than closing the palette.
VNQCTroopCommandWindow::VNQCTroopCommandWindow(ktCWindow* mapWindow, int x, int y, int country, int troop, int col,
                                               int row, bool roadTest, bool plainMask)
    : ktCWindow(kTroopCommandWindowClassName, mapWindow, 0), country_(country), troop_(troop), col_(col), row_(row),
      roadTest_(roadTest ? 1 : 0), plainMask_(plainMask ? 1 : 0)
{
    habits.close = [this] { cancel(); };
    habits.closeOnRightClick = true;
    // The whole window answers as a caption: a right click arrives as its non-client form.
    habits.closeOnFrameRightClick = true;
    habits.closeOnChildRightClick = true;
    habits.drag = ktCWindowHabits::Drag::AnyPoint;
    habits.keepInWorkArea = true;
    habits.placementName = kTroopCommandWindowClassName;
    background_ = loadPalettePicture("com_bg.bmp");
    style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    exStyle = WS_EX_TOOLWINDOW;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    this->x = 0;
    this->y = 0;
    cx = 40;
    cy = 40;
    build(x, y);
}

VNQCTroopCommandWindow::~VNQCTroopCommandWindow() = default;

// With plainMask_ the session's mask is taken as it is, without asking whether the troop can still
// act and without the road test. Otherwise a troop that cannot act keeps just the load command,
// which also leaves the end-of-action button disabled. Without a session the set is empty, and
// cancel alone remains.
std::uint32_t VNQCTroopCommandWindow::allowedHere() const
{
    VNQCGame* game = theGame();
    VNQCCommandSession* session = game ? game->commandSession() : nullptr;
    if (!session) return 0;
    if (plainMask_) return session->commandMask(country_, troop_, col_, row_);
    if (game->canTroopAct(country_, troop_, false))
        return session->allowedCommands(country_, troop_, col_, row_, roadTest_ != 0);
    return commandBit(CommandLoad);
}

bool VNQCTroopCommandWindow::build(int placeX, int placeY)
{
    if (!create()) return false;
    // The place beside the troop, or where the user last left the window.
    POINT place{placeX, placeY};
    // The palette is a popup, so its position is in screen coordinates, while the caller gives the
    // map window's client coordinates.
    if (parent && parent->hwnd) ClientToScreen(parent->hwnd, &place);
    VNQCGame* game = theGame();
    if (game && game->options().flag(OptTroopCommandFix)) {
        const std::string left = std::string(kTroopCommandWindowClassName) + "WindowPosLeft";
        const std::string top = std::string(kTroopCommandWindowClassName) + "WindowPosTop";
        // The place beside the troop is the default value, so it survives when no position has
        // been stored.
        place.x = ktCProfile(kWindowInfoSection, left.c_str()).readInt(place.x);
        place.y = ktCProfile(kWindowInfoSection, top.c_str()).readInt(place.y);
    }
    SetWindowPos(hwnd, nullptr, place.x, place.y, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
    setClientSize(hwnd, kClientWidth, kClientHeight);
    RECT frame{};
    GetWindowRect(hwnd, &frame);
    moveIntoWorkArea(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, false, 1);

    // The tooltip must exist before the first addButton call, which registers the tip. If it
    // cannot be created, the pointer goes back to null and the buttons are made without tips.
    tooltip_ = new ktCToolTip(this);
    if (tooltip_->create()) {
        SendMessageA(tooltip_->hwnd, TTM_SETDELAYTIME, TTDT_INITIAL, 0);
    } else {
        tooltip_ = nullptr;
    }

    // Must be set before the first button is made, because addButton enables from it.
    commands_ = allowedHere();
    auto rule = [game](int n) { return game && game->rule(n) != 0; };
    const bool bombing = rule(RuleBombing);
    // Buttons are 24 wide, and those after a missing one move left to close the gap. With bombing
    // on, destroy stands at 86, self-destruct at 110 and change of arms at 134; with it off, the
    // last two move to 86 and 110. Likewise disband stands at 86 with merge and dispersal on, at
    // 62 with one of them and at 38 with neither. The cell number does not shift.
    const int x1 = bombing ? 110 : 86;
    const int x2 = bombing ? 86 : 62;
    const int x3 = rule(RuleReinforcement) ? x2 + 24 : x2;
    const int x4 = rule(RuleMerge) ? 62 : 38;
    const int x5 = rule(RuleDispersal) ? x4 + 24 : x4;

    VNQCCommandButton24x24* fire = nullptr;
    auto command24 = [this](int cell, int id, int bx, int by, const char* tip, int command) {
        auto* b = new VNQCCommandButton24x24(this, cell, id, bx, by);
        addButton(b, tip, command);
        return b;
    };
    command24(0, 1000, 38, 12, "攻撃", CommandAttack);
    fire = command24(1, 1001, 62, 12, "射撃", CommandFire);
    if (bombing) command24(2, 1004, 86, 12, "破壊", CommandDestroy);
    command24(3, 1024, x1, 12, "自爆", CommandSelfDestruct);
    command24(4, 1011, x1 + 24, 12, "武装交換", CommandChangeArms);
    command24(5, 1002, 38, 48, "占領", CommandOccupy);
    if (bombing) command24(6, 1005, 62, 48, "修復", CommandRestore);
    if (rule(RuleReinforcement)) command24(7, 1006, x2, 48, "補強", CommandReinforce);
    if (rule(RuleStorage)) command24(8, 1009, x3, 48, "収納", CommandStore);
    command24(9, 1003, 38, 84, "変形", CommandTransform);
    command24(10, 1026, 62, 84, "仮設基地設営", CommandTemporaryBase);
    command24(11, 1013, 86, 84, "ﾄｰﾁｶ設営", CommandPillbox);
    command24(12, 1012, 110, 84, "架橋", CommandBridge);
    command24(13, 1014, 134, 84, "道路施設", CommandRoad);
    command24(15, 1018, 38, 108, "妨害", CommandJam);
    command24(16, 1022, 62, 108, "地雷除去", CommandClearMines);
    command24(17, 1023, 86, 108, "機雷掃海", CommandSweepMines);
    command24(18, 1010, 110, 108, "搭載", CommandLoad);
    command24(19, 1021, 134, 108, "空挺", CommandAirborne);
    if (!rule(RuleSupplyPhase)) command24(14, 1015, 38, 130, "補給", CommandSupply);
    if (rule(RuleMerge)) command24(22, 1007, 38, 164, "合流", CommandMerge);
    if (rule(RuleDispersal)) command24(23, 1008, x4, 164, "分散", CommandSplit);
    command24(24, 1016, x5, 164, "解散", CommandDisband);
    // Enabled by the move command's bit, though the press posts WMUS_NOTIFY_PLAIN_MOVE and no
    // command.
    addButton(new VNQCCommandButton72x24(this, 0, kCommandEndOfAction, 8, 196), "行動終了", CommandMove);
    addButton(new VNQCCommandButton72x24(this, 1, kCommandCancelButton, 88, 196), "ｷｬﾝｾﾙ", -1);

    // The fire button shows the turns its weapons still need to reload.
    if (game && fire && troop_ >= 0 && troop_ < game->troopCount(country_)) {
        const TroopRecord& t = game->troop(country_, troop_);
        // A slot counts if it has ammunition and is still reloading. The last such slot wins: with
        // ammunition in all five and reloads 2, 0, 3, 0, 0 the button shows 3.
        for (int slot = 0; slot < 5; ++slot)
            if (t.ammunition[slot] != 0 && t.reload[slot] != 0) {
                fire->showCount = 1;
                fire->count = t.reload[slot];
            }
    }

    SetWindowRgn(hwnd, makeShadowedRegion(168, 228, 177), FALSE);
    // Shown without being activated, so the window the user was working in stays active.
    ShowWindow(hwnd, SW_SHOWNA);
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    UpdateWindow(hwnd);
    return true;
}

// The command set has 32 bits, so the test up to 31 keeps the shift in range; a higher command
// would leave its button disabled.
void VNQCTroopCommandWindow::addButton(VNQCBitmapButton* b, const char* tip, int command)
{
    buttons_.push_back(b);
    // Cancel is always possible; every other button follows its command's bit.
    const bool enabled = command < 0 || (command <= 31 && (commands_ & commandBit(command)));
    EnableWindow(b->hwnd, enabled ? TRUE : FALSE);
    if (tooltip_) tooltip_->addTool(b->hwnd, tip);
}

VNQCBitmapButton* VNQCTroopCommandWindow::button(int id) const
{
    for (VNQCBitmapButton* b : buttons_)
        if (b->id == id) return b;
    return nullptr;
}

void VNQCTroopCommandWindow::sendToMap(UINT message, WPARAM wParam)
{
    if (parent && parent->hwnd) PostMessageA(parent->hwnd, message, wParam, 0);
}

void VNQCTroopCommandWindow::cancel()
{
    sendToMap(WMUS_NOTIFY_UNITCOMMAND, CommandCancel);
}

int VNQCTroopCommandWindow::onCommand(WindowMessage& m, int id, int)
{
    if (id == kCommandEndOfAction) {
        sendToMap(WMUS_NOTIFY_PLAIN_MOVE, 0);
        m.result = 0;
        return 1;
    }
    const int command = commandOfButton(id);
    if (command < 0) return 0;
    sendToMap(WMUS_NOTIFY_UNITCOMMAND, static_cast<WPARAM>(command));
    m.result = 0;
    return 1;
}

int VNQCTroopCommandWindow::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        paintWholePicture(dc, background_.get(), true);
        EndPaint(hwnd, &ps);
        m.result = 0;
        return 1;
    }
    case WM_ERASEBKGND: {
        RECT update{};
        // FALSE keeps the call from sending another erase message into this case. If no update
        // region is left, the whole client area is painted.
        if (!GetUpdateRect(hwnd, &update, FALSE)) GetClientRect(hwnd, &update);
        paintPictureRect(reinterpret_cast<HDC>(m.wParam), background_.get(), update, true);
        m.result = 1;
        return 1;
    }
    default:
        return 0;
    }
}
