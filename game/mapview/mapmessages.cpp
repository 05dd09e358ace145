// The map window's messages: the Windows messages it answers, the custom
// messages through which the main window and the phase thread drive it,
// the view changes that follow from the scroll bars, the right-button
// drag, the wheel and the arrow keys, and the weapon-choice menus.
#include "game/mapview/mapwindow.h"

#include "framework/app.h"
#include "framework/event.h"
#include "game/data/armament.h"
#include "game/data/game.h"
#include "game/mapview/mapview.h"
#include "game/mapview/scopeexit.h"
#include "game/shell/resource.h"

#include <algorithm>
#include <cstdio>

namespace {

// Windows reports one notch of the wheel as 120.
constexpr int kWheelNotch = 120;

// The word helpers differ in sign: 0xFFFF is 65535 here but -1 from signedLow. Pointer coordinates
// need the signed ones, because a captured mouse can lie left of or above the window.
int lowWord(uintptr_t v)
{
    return static_cast<int>(v & 0xFFFF);
}

int highWord(uintptr_t v)
{
    return static_cast<int>((v >> 16) & 0xFFFF);
}

int signedLow(uintptr_t v)
{
    return static_cast<int16_t>(v & 0xFFFF);
}

int signedHigh(uintptr_t v)
{
    return static_cast<int16_t>((v >> 16) & 0xFFFF);
}

}  // namespace

// Messages below WM_USER are Windows' own. The rest are offered to the four notice handlers in
// turn, and the first that returns true ends the search, so a message belongs in one handler only.
int VNQCMapWindow::onMessage(WindowMessage& m)
{
    if (m.message < WM_USER) return onWindowsMessage(m);
    if (onAnimationNotice(m) || onCommandNotice(m) || onViewNotice(m) || onSheetNotice(m)) return 1;
    if (wheelMessage_ && m.message == wheelMessage_) {
        // This message carries the wheel's turn in the whole of wParam, whereas WM_MOUSEWHEEL has
        // it in the high word with the key state below.
        onWheel(static_cast<int>(static_cast<intptr_t>(m.wParam)));
        return 1;
    }
    return 0;
}

int VNQCMapWindow::onWindowsMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_DESTROY:
        onDestroy();
        return 0;
    case WM_PAINT:
        if (!display_) return 0;
        onPaint();
        return 1;
    case WM_ERASEBKGND:
        // The map is presented in place of an erased background. The result 1 tells Windows that
        // the erasing is done, and skipNextPaint_ spares the WM_PAINT that follows from presenting
        // the same picture again.
        if (!display_ || !mayPresent_) return 0;
        updateDirectDraw(0);
        skipNextPaint_ = 1;
        m.result = 1;
        return 1;
    case WM_WINDOWPOSCHANGING:
        // The map stays below the panels and tool windows beside it.
        reinterpret_cast<WINDOWPOS*>(m.lParam)->hwndInsertAfter = HWND_BOTTOM;
        return 0;
    case WM_MEASUREITEM: {
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(m.lParam);
        // Owner-drawn menu items ask their window for size and picture. The check for an open
        // weapon menu leaves the measures of other menus alone.
        if (item && item->CtlType == ODT_MENU && isWeaponMenuOpen()) {
            item->itemWidth = VNQCWeaponChoiceMenu::kItemWidth;
            item->itemHeight = VNQCWeaponChoiceMenu::kItemHeight;
        }
        return 0;
    }
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(m.lParam);
        if (item && item->CtlType == ODT_MENU && isWeaponMenuOpen()) drawWeaponChoiceItem(*item);
        return 0;
    }
    case WM_EXITMENULOOP:
        // The menus can go before the pick arrives, because onCommand looks the choice up in the
        // game by its id and does not need the menu.
        closeWeaponMenus();
        updateDirectDraw(0);  // also repaints what the menu covered
        return 1;
    case WM_TIMER:
        if (m.wParam == kCommandWindowTimer) {
            // A Windows timer repeats until it is killed, so this makes it fire once.
            KillTimer(hwnd, kCommandWindowTimer);
            showCommandWindowAgain();
            return 0;
        }
        if (m.wParam != kQuickInfoTimer) return 0;
        onQuickInfoTimer();
        return 1;
    case WM_HSCROLL:
        onScroll(SB_HORZ, m.wParam);
        return 1;
    case WM_VSCROLL:
        onScroll(SB_VERT, m.wParam);
        return 1;
    case WM_MOUSEMOVE:
        onMouseMove(m.wParam, m.lParam);
        return 0;
    case WM_LBUTTONDOWN:
        // A left click during a drag ends the drag first, so that capture and cursor are back
        // before the click is handled.
        if (started_ && dragging_) endDrag();
        if (started_) onMapLeftClick(signedLow(static_cast<uintptr_t>(m.lParam)), signedHigh(static_cast<uintptr_t>(m.lParam)));
        return 1;
    case WM_RBUTTONDOWN:
        onMapRightClick(m.wParam, m.lParam);
        return 1;
    case WM_RBUTTONUP:
        if (started_ && dragging_) endDrag();
        return 1;
    case WM_MOUSEWHEEL:
        onWheel(static_cast<int16_t>(HIWORD(m.wParam)));
        return 1;
    default: return 0;
    }
}

// The phase thread's animations and map moves; most of them end the wait
// of the game's map notice, however they end.
bool VNQCMapWindow::onAnimationNotice(const WindowMessage& m)
{
    VNQCGame* game = theGame();
    // The signal hangs on leaving the scope, so a handler that returns early still frees the
    // waiting thread. A new animation that the phase thread waits for must go through this
    // wrapper.
    auto whileWaited = [game](auto&& handler) {
        ScopeExit signal([game] {
            if (game) game->signalBlinkDone();
        });
        handler();
        return true;
    };
    switch (m.message) {
    case WMUS_NOTIFY_BLINK:
        return whileWaited([&] { OnNotifyBlink(lowWord(m.wParam), highWord(m.wParam)); });
    case WMUS_NOTIFY_BLINK_TROOP:
        blinkTroop(static_cast<int>(m.wParam), static_cast<int>(m.lParam));
        return true;
    case WMUS_NOTIFY_DESTROY_TROOP_ANIM:
        // The low word of lParam is read signed here, so 0xFFFF reaches the handler as -1.
        return whileWaited([&] {
            OnNotifyDestroyTroopAnim(lowWord(m.wParam), highWord(m.wParam), signedLow(m.lParam), highWord(m.lParam));
        });
    case WMUS_NOTIFY_BOMB_ANIM:
        return whileWaited([&] {
            OnNotifyBombAnim(lowWord(m.wParam), highWord(m.wParam), lowWord(m.lParam) != 0, highWord(m.lParam) != 0);
        });
    case WMUS_NOTIFY_ATTACK_ANIM:
        return whileWaited([&] {
            OnNotifyAttackAnim(lowWord(m.wParam), highWord(m.wParam), lowWord(m.lParam), highWord(m.lParam));
        });
    case WMUS_NOTIFY_MEGA_ATTACK_ANIM:
        return whileWaited([&] { OnNotifyMegaAttackAnim(lowWord(m.wParam), highWord(m.wParam)); });
    // Two pointers travel in the message, so the effect and the event must live until the handler
    // is through with them. The event is handed to the handler, and the game's own signal is not
    // given here.
    case WMUS_NOTIFY_LEVEL_EFFECT:
        OnNotifyLevelEffectAnim(reinterpret_cast<const LevelEffect*>(m.wParam), reinterpret_cast<ktCEvent*>(m.lParam));
        return true;
    case WMUS_NOTIFY_UPDATE_POS:
        return whileWaited([&] { OnNotifyUpdatePosMap(static_cast<int>(m.wParam), static_cast<int>(m.lParam)); });
    case WMUS_NOTIFY_CENTERING_MAP:
        return whileWaited([&] { OnNotifyCenteringMap(static_cast<int>(m.wParam), static_cast<int>(m.lParam)); });
    default: return false;
    }
}

// The commands the palettes, the keys and the route input hand to the map.
bool VNQCMapWindow::onCommandNotice(const WindowMessage& m)
{
    switch (m.message) {
    case WMUS_NOTIFY_UNITCOMMAND:
        onUnitCommand(static_cast<int>(m.wParam));
        return true;
    case WMUS_NOTIFY_PLAIN_MOVE:
        moveWithoutCommand();
        return true;
    case WMUS_NOTIFY_ROUTE_BEGIN:
        beginGroupMoveCommand();
        return true;
    case WMUS_NOTIFY_ROUTE_STORED:
        storeGroupRoute(m.wParam != 0, static_cast<ChooserEntry>(m.lParam));
        return true;
    case WMUS_NOTIFY_ROUTE_CANCELLED:
        cancelGroupRoute();
        return true;
    case WMUS_NOTIFY_BEGIN_DEPLOY:
        beginDeployMode(static_cast<int>(m.wParam));
        return true;
    case WMUS_NOTIFY_SCROLLKEY:
        // Escape is used up here even when there is no command to cancel, so it does not reach the
        // scrolling.
        if (m.wParam == VK_ESCAPE) {
            // Escape steps the command back as a right click does.
            if (command_.active && !isWeaponMenuOpen()) cancelCommand();
            return true;
        }
        OnNotifyScrollKey(static_cast<int>(m.wParam));
        return true;
    case WMUS_NOTIFY_LINE_TO_HEX:
        drawLineToHex(signedLow(m.wParam), signedHigh(m.wParam), lowWord(m.lParam), highWord(m.lParam));
        return true;
    default: return false;
    }
}

bool VNQCMapWindow::onViewNotice(const WindowMessage& m)
{
    VNQCGame* game = theGame();
    switch (m.message) {
    case WMUS_NOTIFY_STARTGAME:
        if (display_) {
            onStartGame();
        } else if (game) {
            // Nothing to draw on yet; the phase thread must not wait for ever.
            game->signalMapStart();
        }
        return true;
    case WMUS_NOTIFY_REDRAW:
        redrawAll();
        // The event is set after the redraw, so a sender that waits on it finds the new picture
        // drawn. A sender that does not wait passes 0.
        if (m.wParam) reinterpret_cast<ktCEvent*>(m.wParam)->set();
        return true;
    case WMUS_NOTIFY_NEWPOS_FROM_HQ:
        OnNotifyNewPosfromHQ(static_cast<uint32_t>(m.wParam));
        return true;
    case WMUS_NOTIFY_RESETVIEW:
        resetView();
        return true;
    case WMUS_NOTIFY_RELAYOUT:
        relayout();
        return true;
    case WMUS_NOTIFY_PRESENT:
        updateDirectDraw(0);
        return true;
    case WMUS_NOTIFY_SHOWSCROLLBAR:
        applyScrollBars();
        return true;
    default: return false;
    }
}

// The tile sheets loaded again under the map's lock, their failures told once.
bool VNQCMapWindow::onSheetNotice(const WindowMessage& m)
{
    switch (m.message) {
    case WMUS_NOTIFY_LOADBITMAP_DAYNIGHT:
        lock("WMUS_NOTIFY_LOADBITMAP_DAYNIGHT");
        loadDayNightSheets(m.wParam != 0);
        unlock("WMUS_NOTIFY_LOADBITMAP_DAYNIGHT");
        // As in the cases below, failures are reported after the unlock, so that the lock is not
        // held meanwhile.
        reportSheetFailures();
        return true;
    case WMUS_NOTIFY_RELOAD_BITMAP_INTECM:
        lock("WMUS_NOTIFY_RELOAD_BITMAP_INTECM");
        loadAreaSheet();
        loadEffectSheets();
        unlock("WMUS_NOTIFY_RELOAD_BITMAP_INTECM");
        reportSheetFailures();
        return true;
    case WMUS_NOTIFY_RELOAD_BITMAP_UNIT:
        lock("WMUS_NOTIFY_RELOAD_BITMAP_UNIT");
        loadUnitSheets();
        unlock("WMUS_NOTIFY_RELOAD_BITMAP_UNIT");
        reportSheetFailures();
        return true;
    case WMUS_NOTIFY_RELOAD_BITMAP:
        if (!display_) return true;
        // One lock spans the three loads, so whoever takes the same lock does not meet a mix of
        // old and new sheets.
        lock("WMUS_NOTIFY_RELOAD_BITMAP");
        loadAreaSheet();
        loadUnitSheets();
        loadEffectSheets();
        unlock("WMUS_NOTIFY_RELOAD_BITMAP");
        reportSheetFailures();
        return true;
    default: return false;
    }
}

// BeginPaint and EndPaint run even when nothing is presented: they mark the window as painted, and
// without them Windows would keep sending WM_PAINT.
void VNQCMapWindow::onPaint()
{
    PAINTSTRUCT paint;
    BeginPaint(hwnd, &paint);
    if (skipNextPaint_) {
        skipNextPaint_ = 0;
    } else if (mayPresent_) {
        updateDirectDraw(0);
    }
    EndPaint(hwnd, &paint);
}

int VNQCMapWindow::onCommand(WindowMessage&, int id, int)
{
    // The edit ids are handled before the popup choices and do not reach them. Placing a troop and
    // destroying a building return 1; strength and fuel edits are carried out as well but return
    // 0.
    if (id >= MapEditId::PlaceTroop && id <= MapEditId::Last)
        return runMapEdit(id) && (id < MapEditId::PlaceTroop + 8 || id == MapEditId::DestroyBuilding) ? 1 : 0;
    VNQCGame* game = theGame();
    if (game && id >= static_cast<int>(kPopupChoiceFirst) && id <= static_cast<int>(kPopupChoiceLast)) {
        int low = 0, high = 0;
        // The id is just an index into the choices stored by addPopupChoice. The two numbers kept
        // there come back in low and high; for a weapon menu they are 0 and the weapon slot.
        game->popupChoice(id - static_cast<int>(kPopupChoiceFirst), low, high);
        onPopupPick(low, high);
    }
    return 0;
}

void VNQCMapWindow::onPopupPick(int low, int high)
{
    // A callback that has been set takes the pick for itself; without one the pick carries on the
    // current command.
    if (popupPick_) {
        popupPick_(low, high);
        return;
    }
    continuePick(command_.pickPurpose, low, high);
}

// ---- Scrolling ----

int VNQCMapWindow::scrollTarget(int bar, int request, int thumb, int delta) const
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    GetScrollInfo(hwnd, bar, &info);
    int position = info.nPos;
    switch (request) {
    case SB_LINEUP: position -= 1; break;
    case SB_LINEDOWN: position += 1; break;
    // A page step moves three quarters of a page, so part of the old view stays in sight: a page
    // of 20 moves by 15.
    case SB_PAGEUP: position -= static_cast<int>(info.nPage * 3 / 4); break;
    case SB_PAGEDOWN: position += static_cast<int>(info.nPage * 3 / 4); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: position = thumb; break;
    default: position += delta; break;
    }
    // The range is inclusive, so the last position still shows a full page: with nMax 99 and a
    // page of 20 it is 80, showing 80 to 99.
    const int last = info.nMax - static_cast<int>(info.nPage) + 1;
    if (position < info.nMin) {
        position = info.nMin;
    } else if (static_cast<unsigned>(position) > static_cast<unsigned>(last)) {
        position = last;
    }
    return position;
}

// Moves one axis and leaves the other. The origin must change before drawMap, which draws from it,
// and the bar is set along with it because the next scroll starts from the bar's position. The
// caller has checked view_ and passes true if it holds the map's lock.
void VNQCMapWindow::scrollTo(int bar, int position, bool alreadyLocked)
{
    if (bar == SB_HORZ) {
        view_->setOrigin(position, view_->originRow);
    } else {
        view_->setOrigin(view_->originCol, position);
    }
    SetScrollPos(hwnd, bar, position, TRUE);
    drawMap(alreadyLocked);
    updateDirectDraw(alreadyLocked);
}

void VNQCMapWindow::onScroll(int bar, WPARAM wParam)
{
    // Messages that arrive while the bars themselves are being set are ignored, or they would move
    // the map in the middle of an update.
    if (!started_ || updatingScrollBars_ || !view_) return;
    lock("WM_HSCROLL");
    const int current = GetScrollPos(hwnd, bar);
    const int position = scrollTarget(bar, LOWORD(wParam), HIWORD(wParam), 0);
    // While the thumb is dragged the same position can arrive many times, and at either end a step
    // changes nothing; neither case costs a redraw.
    if (position != current) {
        hideQuickInfo(1);
        scrollTo(bar, position, true);
    }
    unlock("WM_HSCROLL");
}

void VNQCMapWindow::onWheel(int delta)
{
    if (!started_ || !view_) return;
    // The division drops parts of a notch: 240 gives two rows up, -120 one row down, and 60 no
    // movement.
    const int notches = delta / kWheelNotch;
    const int current = GetScrollPos(hwnd, SB_VERT);
    // The wheel turned away from the user scrolls up.
    const int position = scrollTarget(SB_VERT, -1, 0, -notches);
    if (position == current) return;
    view_->setOrigin(view_->originCol, position);
    hideQuickInfo(0);
    SetScrollPos(hwnd, SB_VERT, position, TRUE);
    drawMap(0);
    updateDirectDraw(0);
}

// Moves the map by one hex for an arrow key, and only while the game takes input and no battle is
// running. Other keys are dropped before the lock is taken, so the single path after it reaches
// the unlock.
void VNQCMapWindow::OnNotifyScrollKey(int key)
{
    VNQCGame* game = theGame();
    if (!started_ || !view_ || !game || game->inputFlag() != 1 || game->isBattleInProgress()) return;
    const int bar = key == VK_LEFT || key == VK_RIGHT ? SB_HORZ : key == VK_UP || key == VK_DOWN ? SB_VERT : -1;
    if (bar < 0) return;
    hideQuickInfo(0);
    lock("OnNotifyScrollKey");
    const int current = GetScrollPos(hwnd, bar);
    const int position = scrollTarget(bar, -1, 0, key == VK_LEFT || key == VK_UP ? -1 : 1);
    if (position != current) scrollTo(bar, position, true);
    unlock("OnNotifyScrollKey");
}

// Begins a drag of the map. The origin and pointer position of this moment are kept, and each
// later move is reckoned from them, so rounding to whole hexes does not add up during the drag.
void VNQCMapWindow::onRightButtonDown(LPARAM lParam)
{
    if (!started_ || !view_ || isWeaponMenuOpen()) return;
    // A hover already being timed is called off, or the quick info could open in the middle of the
    // drag.
    if (hoverTimerArmed_) {
        KillTimer(hwnd, kQuickInfoTimer);
        hoverTimerArmed_ = 0;
    }
    dragging_ = 1;
    dragStartCol_ = view_->originCol;
    dragStartRow_ = view_->originRow;
    dragStartX_ = LOWORD(lParam);
    dragStartY_ = HIWORD(lParam);
    savedCursor_ = theApp.cursorOverride;
    theApp.setCursor(LoadCursorA(theApp.instance, MAKEINTRESOURCEA(IDC_DRAG_SCROLL)));
    // With the capture the window still gets the moves and the release of the button when the
    // pointer is outside it.
    SetCapture(hwnd);
}

// Undoes what onRightButtonDown set up. It needs a drag in progress, since savedCursor_ is filled
// in there; the callers test dragging_ first.
void VNQCMapWindow::endDrag()
{
    ReleaseCapture();
    theApp.setCursor(savedCursor_);
    dragging_ = 0;
}

void VNQCMapWindow::onMouseMove(WPARAM wParam, LPARAM lParam)
{
    VNQCGame* game = theGame();
    if (game && view_ && !game->options().flag(OptFixedInfoPanel)) {
        // The panel that is not fixed beside the map: half a hex from the
        // edge it stands on brings it, anywhere else sends it away.
        RECT client{};
        GetClientRect(hwnd, &client);
        // With 32-pixel hexes and a client width of 800 the edge zone is x below 16 on the left,
        // or from 784 on the right.
        const int half = hexSize() / 2, x = signedLow(static_cast<uintptr_t>(lParam));
        const bool atEdge = game->options().flag(OptLeftInfoPanel) ? x < half : x >= client.right - half;
        if (!(game->playMode() == PlayStrategic && game->isStrategicScreenShown()))
            commandHost_->showInfoPanelAtEdge(atEdge);
    }
    if (!started_ || !view_ || !game) return;
    if (!dragging_) {
        trackQuickInfoHover(signedLow(static_cast<uintptr_t>(lParam)), signedHigh(static_cast<uintptr_t>(lParam)));
        return;
    }
    // The release of the button may have gone unseen, so a move without the right button held also
    // ends the drag.
    if (!(wParam & MK_RBUTTON)) {
        endDrag();
        return;
    }
    // The map stands still while a command runs, but the drag stays alive and goes on from its
    // start values afterwards.
    if (game->isCommandRunning()) return;
    const int hs = hexSize();
    const int x = signedLow(static_cast<uintptr_t>(lParam));
    const int y = signedHigh(static_cast<uintptr_t>(lParam));
    const SIZE visible = getVisibleCounts();
    // Keeps the origin between 0 and the last one that fills the view. On a map smaller than the
    // view the bound would be negative and is raised to 0. With 32-pixel hexes, a drag of 70
    // pixels to the right from column 10 gives 10 - 70 / 32 = 8.
    auto bounded = [](int v, int bound) { return v < 0 ? 0 : std::min(v, std::max(0, bound)); };
    // The map follows the pointer.
    const int col = bounded(dragStartCol_ - (x - dragStartX_) / hs, game->mapWidth() - visible.cx);
    const int row = bounded(dragStartRow_ - (y - dragStartY_) / (3 * hs / 4), game->mapHeight() - visible.cy);
    hideQuickInfo(0);
    // Moves within the same hex step end here, so the map is redrawn only when the origin changes.
    if (col == view_->originCol && row == view_->originRow) return;
    // The lock covers the new origin, the bars and the drawing together. The argument 1 tells the
    // drawing calls that it is already held.
    lock("WM_MOUSEMOVE");
    view_->setOrigin(col, row);
    updateScrollBars();
    drawMap(1);
    updateDirectDraw(1);
    unlock("WM_MOUSEMOVE");
}

void VNQCMapWindow::OnNotifyNewPosfromHQ(uint32_t packed)
{
    if (!view_) return;
    hideQuickInfo(1);
    lock("OnNotifyNewPosfromHQ");
    // The low word is the column and the high word the row: 0x0005000A puts column 10, row 5 at
    // the top left.
    view_->setOrigin(static_cast<int>(packed & 0xFFFF), static_cast<int>(packed >> 16));
    updateScrollBars();
    // While this is 0 the paint and erase handlers present nothing, so they do not interfere until
    // the map is drawn at its new place.
    mayPresent_ = 0;
    drawMap(1);
    updateDirectDraw(1);
    mayPresent_ = 1;
    unlock("OnNotifyNewPosfromHQ");
}

void VNQCMapWindow::OnNotifyCenteringMap(int col, int row)
{
    lock("OnNotifyCenteringMap");
    centerOnHex(col, row, 1);
    unlock("OnNotifyCenteringMap");
}

// Turns a troop's list and index into its hex and blinks that. Map lists count from 0 and reserve
// lists from 100; a list in neither range is rejected before its troop count is asked for, and an
// index beyond the count does nothing.
void VNQCMapWindow::blinkTroop(int list, int index)
{
    VNQCGame* game = theGame();
    if (!game) return;
    const bool mapList = list >= 0 && list < VNQCGame::kMapLists;
    const bool reserveList = list >= 100 && list < 100 + VNQCGame::kReserveLists;
    if ((!mapList && !reserveList) || index < 0 || index >= game->troopCount(list)) return;
    const TroopRecord& t = game->troop(list, index);
    OnNotifyBlink(t.col, t.row);
}

// Draws from a client pixel to the centre of a hex, placed as in hexToPixel plus half a hex each
// way. With 32-pixel hexes and origin 0, 0, column 2, row 1 gives x = 64 + 16 + 16 = 96 and y = 24
// + 16 = 40. The line goes straight onto the window, so a later repaint covers it.
void VNQCMapWindow::drawLineToHex(int x, int y, int col, int row)
{
    if (!view_) return;
    const int hs = hexSize();
    const int x2 = hs * (col - view_->originCol) + hs / 2 + ((row & 1) ? hs / 2 : 0);
    const int y2 = (row - view_->originRow) * (3 * hs / 4) + hs / 2;
    HDC dc = GetDC(hwnd);
    if (!dc) return;
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ previousPen = SelectObject(dc, pen);
    MoveToEx(dc, x, y, nullptr);
    LineTo(dc, x2, y2);
    // The old pen goes back in first, because GDI does not delete a pen properly while it is
    // selected into a DC.
    SelectObject(dc, previousPen);
    DeleteObject(pen);
    SetBkMode(dc, previousMode);
    ReleaseDC(hwnd, dc);
}

// ---- Weapon-choice menus ----

VNQCWeaponChoiceMenu::VNQCWeaponChoiceMenu(const std::vector<int>& weaponSlots, int kind)
    : ktCMenu(CreatePopupMenu()), kind_(kind)
{
    VNQCGame* game = theGame();
    // For an owner-drawn item the last argument is not text but a number that comes back as
    // itemData. The title carries its bit and the menu kind, the entries below carry their weapon
    // slot.
    AppendMenuA(menu, MF_OWNERDRAW | MF_DISABLED, kPopupChoiceFirst,
                reinterpret_cast<LPCSTR>(kTitleBit | static_cast<ULONG_PTR>(kind)));
    for (int slot : weaponSlots) {
        // The game keeps the pair 0 and slot and returns its index, which makes the item's id;
        // onCommand reverses this.
        const int n = game ? game->addPopupChoice(0, slot) : 0;
        AppendMenuA(menu, MF_OWNERDRAW, kPopupChoiceFirst + n, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(slot)));
    }
}

// Opens the menu of a kind from 0 to 2 and gives nullptr for others. An earlier menu of the same
// kind is destroyed. The window keeps ownership, so the returned pointer is good only until
// closeWeaponMenus or the next menu of that kind.
VNQCWeaponChoiceMenu* VNQCMapWindow::openWeaponMenu(const std::vector<int>& weaponSlots, int kind)
{
    if (kind < 0 || kind > 2) return nullptr;
    weaponMenus_[kind] = std::make_unique<VNQCWeaponChoiceMenu>(weaponSlots, kind);
    return weaponMenus_[kind].get();
}

bool VNQCMapWindow::isWeaponMenuOpen() const
{
    return weaponMenus_[0] || weaponMenus_[1] || weaponMenus_[2];
}

void VNQCMapWindow::closeWeaponMenus()
{
    for (auto& menu : weaponMenus_) menu.reset();
}

// Paints one row of a weapon menu. Name and ammunition are read from the selected troop at the
// time of drawing, so the selection must not change while the menu is open. With no troop selected
// the row stays blank.
void VNQCMapWindow::drawWeaponChoiceItem(const DRAWITEMSTRUCT& item)
{
    VNQCGame* game = theGame();
    if (!game) return;
    HDC dc = item.hDC;
    const RECT r = item.rcItem;
    HGDIOBJ previousFont = SelectObject(dc, game->font(6));  // the game's 14-pixel font
    const COLORREF previousColour = GetTextColor(dc);
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    const ULONG_PTR data = item.itemData;
    if (data & VNQCWeaponChoiceMenu::kTitleBit) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_MENU));
        SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
        // The two low bits give back the menu kind, which openWeaponMenu limits to 0, 1 and 2.
        // Kind 0 asks for a weapon to fire, the others for a weapon to use.
        const char* title = (data & 3) == 0 ? "射撃する武器を選択してください。" : "使用する武器を選択してください。";
        RECT text = r;
        DrawTextA(dc, title, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    } else {
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetTextColor(dc, RGB(0, 0, 0));
        const int slot = static_cast<int>(data);
        if (selectedList_ >= 0 && slot >= 0 && slot < weaponSlotCount) {
            const TroopRecord& t = game->troop(selectedList_, selectedIndex_);
            if (const UnitTypeRecord* type = game->masterData().unitType(t.unitTypeId)) {
                const ArmamentRecord* weapon = game->masterData().armament(type->weaponSlot(slot).armamentId);
                RECT name{r.left + 1, r.top + 2, r.left + 113, r.top + 16};
                // A slot whose armament is not found shows no name, but its ammunition is still
                // printed.
                if (weapon) DrawTextA(dc, weapon->name, -1, &name, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
                char count[8];
                std::snprintf(count, sizeof count, "%3d", t.ammunition[slot]);
                RECT ammunition{r.left + 211, r.top + 2, r.left + 232, r.top + 16};
                DrawTextA(dc, count, -1, &ammunition, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
            }
        }
        // Inverting the finished row gives black under white text without a second drawing path.
        // It works because the row is filled afresh each time, so a row that loses the selection
        // comes out white again.
        if ((item.itemState & ODS_SELECTED) && !(item.itemState & ODS_DISABLED)) InvertRect(dc, &r);
    }
    // The DC belongs to the menu, and Windows expects an owner-draw handler to give it back with
    // the objects it came with.
    SetBkMode(dc, previousMode);
    SetTextColor(dc, previousColour);
    SelectObject(dc, previousFont);
}
