/*
 * Manages the map window from creation to destruction: its lock and fonts, its place beside the
 * information panel, the start of a game, scrolling limits and the copies to and from the back
 * buffer. Layout changes run from relayout through resize, which moves the display's screen,
 * updates the view rectangle and redraws. Changes of origin go through the view and then
 * updateScrollBars, which clamps them to the map. Drawing ends with drawMap followed by
 * updateDirectDraw. Work that belongs to the window's own message handling, such as scroll keys
 * and sheet reloads, is posted to it as a message.
 */
#include "game/mapview/mapwindow.h"

#include "framework/app.h"
#include "framework/directdraw.h"
#include "framework/error.h"
#include "framework/event.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/mapview/mapsurfaces.h"
#include "game/mapview/mapview.h"

#include <algorithm>

namespace {

// Set at the end of createWindow and cleared in onDestroy and the destructor, so the hook never
// posts to a window still being built.
VNQCMapWindow* currentMapWindow = nullptr;
HHOOK keyboardHook = nullptr;

constexpr DWORD kMapWindowStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL;
constexpr const char* kLabelFace = "ＭＳ ゴシック";

// Testing for HC_ACTION leaves out messages that were only peeked at and stay in the queue; acting
// on those too would scroll twice for one key. The key is posted, so the scrolling runs outside
// the hook.
LRESULT CALLBACK mapKeyboardHook(int code, WPARAM key, LPARAM keyData)
{
    // Only key-downs and repeats (bit 31 clear) of the arrows and of Escape
    // (which cancels a map command), and only while the main window is the
    // active one: a dialog keeps its keys.
    if (code == HC_ACTION && (key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN || key == VK_ESCAPE) &&
        !(keyData & 0x80000000) && currentMapWindow && currentMapWindow->parent &&
        GetActiveWindow() == currentMapWindow->parent->hwnd) {
        PostMessageA(currentMapWindow->hwnd, WMUS_NOTIFY_SCROLLKEY, key, 0);
        // Taken here: the main window's own handling of these keys (for
        // keys that reach it without the hook) must not act a second time.
        return 1;
    }
    return CallNextHookEx(keyboardHook, code, key, keyData);
}

}  // namespace

VNQCMapWindow* theMapWindow()
{
    return currentMapWindow;
}

// Prepares what does not need a window handle; the window and its display come with createWindow.
VNQCMapWindow::VNQCMapWindow(ktCWindow* mainWindow, std::shared_ptr<VNQCMapCommandHost> host)
    : ktCWindow(kMapWindowClassName, mainWindow, 0), commandHost_(std::move(host))
{
    InitializeCriticalSection(&mapLock_);
    setTheMapView(nullptr);
    try {
        // The bitmap is loaded into a local first, so after a failed load quickPanel_ stays null
        // instead of holding a half-loaded picture.
        auto panel = std::make_unique<ktCBitmap>();
        panel->loadFile(bitmapPath("Q3-quicktroop.bmp").c_str());
        quickPanel_ = std::move(panel);
    } catch (ktCError* e) {
        sheetFailed("Q3-quicktroop.bmp", e);
    }
    // Label text is drawn again over itself whenever a clean hex's row is
    // drawn; without antialiasing a second drawing leaves the same pixels.
    const int heights[4] = {12, 14, 18, 22};
    // The order of the heights is tied to labelFont, which picks fonts by these index numbers.
    for (int i = 0; i < 4; ++i) {
        labelFonts_[i].handle = CreateFontA(heights[i], 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                                            FIXED_PITCH | FF_MODERN, kLabelFace);
    }
}

VNQCMapWindow::~VNQCMapWindow()
{
    // Errors still waiting to be reported are owned through raw pointers and must be freed here.
    for (ktCError* e : pendingFailures_) delete e;
    display_.reset();
    view_.reset();
    setTheMapView(nullptr);
    quickPanel_.reset();
    quickLabel_.reset();
    if (currentMapWindow == this) currentMapWindow = nullptr;
    // Goes last, once the display and the pictures have been released.
    DeleteCriticalSection(&mapLock_);
}

std::string VNQCMapWindow::bitmapPath(const std::string& name) const
{
    return dataPath(name.c_str(), DataFolderBitmap);
}

// A height other than 14, 18 or 22 gets the 12-pixel font.
HFONT VNQCMapWindow::labelFont(int height) const
{
    switch (height) {
    case 14: return labelFonts_[1].handle;
    case 18: return labelFonts_[2].handle;
    case 22: return labelFonts_[3].handle;
    default: return labelFonts_[0].handle;
    }
}

// The panel takes room from the map only when it is fixed or the strategic screen is shown;
// otherwise the map has the full width.
int VNQCMapWindow::panelWidth() const
{
    VNQCGame* game = theGame();
    if (!game) return 0;
    const bool fixed = game->options().flag(OptFixedInfoPanel);
    return fixed || game->isStrategicScreenShown() ? VNQCGame::infoPanelWidth() : 0;
}

bool VNQCMapWindow::createWindow()
{
    RECT client{};
    GetClientRect(parent->hwnd, &client);
    style = kMapWindowStyle;
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    // With a null brush Windows does not erase the background, so the map does not flicker before
    // it is painted.
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    text = "";
    x = panelWidth();
    y = 0;
    // At least one pixel, even when the panel is wider than the main window's client area.
    cx = std::max<int>(1, client.right - x);
    cy = std::max<int>(1, client.bottom);
    if (!create()) return false;
    // The display is not set up yet, so resize returns at once; this call only settles the scroll
    // bar's side and the window's position.
    relayout();
    wheelMessage_ = RegisterWindowMessageA("MSWHEEL_ROLLMSG");
    // The display is made for the whole screen, so later size changes of the window need only
    // resizeScreen.
    setupDirectDraw(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    currentMapWindow = this;
    if (!keyboardHook)
        keyboardHook = SetWindowsHookExA(WH_KEYBOARD, mapKeyboardHook, theApp.instance, GetCurrentThreadId());
    return true;
}

void VNQCMapWindow::lock(const char*)
{
    EnterCriticalSection(&mapLock_);
    // Counted after entering, so the lock itself protects the counter. Nested entries of one
    // thread count too.
    ++counters_.lockEntries;
}

void VNQCMapWindow::unlock(const char*)
{
    LeaveCriticalSection(&mapLock_);
}

// The try succeeds when the calling thread already owns the lock, so only another thread's hold
// gives true. The answer can be out of date as soon as it is returned.
bool VNQCMapWindow::isLockHeldElsewhere()
{
    if (!TryEnterCriticalSection(&mapLock_)) return true;
    LeaveCriticalSection(&mapLock_);
    return false;
}

// The hook is removed only by the window it currently serves, and before currentMapWindow is
// cleared, since that test depends on it.
void VNQCMapWindow::onDestroy()
{
    if (keyboardHook && currentMapWindow == this) {
        UnhookWindowsHookEx(keyboardHook);
        keyboardHook = nullptr;
    }
    if (hoverTimerArmed_) KillTimer(hwnd, kQuickInfoTimer);
    hoverTimerArmed_ = 0;
    KillTimer(hwnd, kCommandWindowTimer);
    commandPopup_.reset();
    if (currentMapWindow == this) currentMapWindow = nullptr;
}

// ---- Game on the map ----

void VNQCMapWindow::onStartGame()
{
    // Nothing of the previous game's drag or command goes on into this one.
    if (dragging_) endDrag();
    destroyCommandWindow();
    command_.active = 0;
    command_.mode = ModeNone;
    lock("onStartGame");
    loadDayNightSheets(0);
    loadUnitSheets();
    unlock("onStartGame");
    reportSheetFailures();
    // No hex size is -1, so the record of the last drawing cannot match the new game's view.
    lastOriginCol_ = lastOriginRow_ = lastHexSize_ = -1;
    VNQCGame* game = theGame();
    if (game && game->dirtyHexes()) game->dirtyHexes()->fill();
    // The game opens where its save left the view, kept inside the map.
    if (view_) view_->setOrigin(0, 0);
    // Fits the bars to the new map before scrollTarget is asked to turn the saved position into
    // one inside it.
    updateScrollBars();
    if (view_ && game) {
        const int col = scrollTarget(SB_HORZ, SB_THUMBPOSITION, game->viewColumn(), 0);
        const int row = scrollTarget(SB_VERT, SB_THUMBPOSITION, game->viewRow(), 0);
        view_->setOrigin(col, row);
    }
    updateScrollBars();
    drawEbaucheSurface();
    drawMap(0);
    updateDirectDraw(0);
    // Set after the first full draw; until then resize changes the sizes but does not draw the
    // map.
    started_ = 1;
    // The phase thread waits for the first full draw of its game.
    if (VNQCGame* game = theGame()) game->signalMapStart();
}

// Replaces the map by the background and marks the window as not started, so later resizes leave
// the map undrawn until the next onStartGame.
void VNQCMapWindow::resetView()
{
    destroyCommandWindow();
    drawBackground();
    updateScrollBars();
    quickShown_ = 0;
    updateDirectDraw(0);
    started_ = 0;
}

void VNQCMapWindow::redrawAll()
{
    // Setting the scroll bars can lead back here; the outer call is still at work on the origin,
    // so the inner one is dropped.
    if (updatingScrollBars_) return;
    updateScrollBars();
    // Presenting is held back while the hexes are drawn, so that the finished map appears in one
    // step. The flag is set back to 1, not to its former value.
    mayPresent_ = 0;
    drawMap(0);
    updateDirectDraw(0);
    mayPresent_ = 1;
}

// The event must stay alive until the message has been handled, as only its pointer travels with
// it.
void VNQCMapWindow::requestRedraw(ktCEvent* event)
{
    PostMessageA(hwnd, WMUS_NOTIFY_REDRAW, reinterpret_cast<WPARAM>(event), 0);
}

// Width and height are those of the main window's client area, and the panel is taken off here.
// With width 1024, panel 200 and frame 20 the view is 804 wide and the window 824.
void VNQCMapWindow::resize(int width, int height)
{
    if (!display_) return;
    const int panel = panelWidth();
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    display_->moveScreen(origin.x, origin.y);
    viewRect_ = RECT{0, 0, std::max(0, width - frameWidth_ - panel), std::max(0, height - frameHeight_)};
    display_->resizeScreen(viewRect_.right, viewRect_.bottom);
    SetWindowPos(hwnd, nullptr, 0, 0, width - panel, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (view_) view_->viewRect = viewRect_;
    if (started_ && view_) {
        if (VNQCGame* game = theGame(); game && game->visualMapFlag() && view_->hasPicture()) view_->drawPicture();
        // The origin is remembered because a larger view can make updateScrollBars move it. Every
        // hex then has another place on the screen, so all are marked dirty.
        const int col = view_->originCol, row = view_->originRow;
        updateScrollBars();
        if (col != view_->originCol || row != view_->originRow) {
            if (VNQCGame* game = theGame(); game && game->dirtyHexes()) game->dirtyHexes()->fill();
        }
        drawMap(0);
    }
    hideQuickInfo(0);
    updateDirectDraw(0);
}

void VNQCMapWindow::relayout()
{
    VNQCGame* game = theGame();
    const bool leftPanel = game && game->options().flag(OptLeftInfoPanel);
    LONG_PTR ex = GetWindowLongPtrA(hwnd, GWL_EXSTYLE);
    int px = 0;
    if (!leftPanel) {
        // The vertical bar goes to the left, away from the panel on the right.
        ex |= WS_EX_LEFTSCROLLBAR;
    } else {
        px = panelWidth();
        ex &= ~static_cast<LONG_PTR>(WS_EX_LEFTSCROLLBAR);
    }
    SetWindowLongPtrA(hwnd, GWL_EXSTYLE, ex);
    // SWP_FRAMECHANGED makes Windows recalculate the frame; without it the new scroll-bar side
    // would not take effect.
    SetWindowPos(hwnd, nullptr, px, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    RECT client{};
    GetClientRect(parent->hwnd, &client);
    resize(client.right, client.bottom);
}

// The display keeps its own screen position, so it must be told when the window has moved, and the
// picture is then presented at the new place.
void VNQCMapWindow::syncScreenOrigin()
{
    if (!display_) return;
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    display_->moveScreen(origin.x, origin.y);
    updateDirectDraw(0);
}

// Compares the wanted sheets with the loaded ones and only posts the reload. view_->night stays as
// it is until the sheets change, so a further call before that posts another message.
void VNQCMapWindow::checkDayNight(int redraw)
{
    VNQCGame* game = theGame();
    if (!game || !view_) return;
    const int night = game->options().flag(OptStageNight) && game->dayNightState() ? 1 : 0;
    if (night != view_->night) PostMessageA(hwnd, WMUS_NOTIFY_LOADBITMAP_DAYNIGHT, redraw & 0xFF, 0);
}

// ---- Geometry ----

int VNQCMapWindow::hexSize() const
{
    VNQCGame* game = theGame();
    return hexPixelSize(game ? game->hexSizeCode() : 0);
}

POINT VNQCMapWindow::hexToPixel(int col, int row) const
{
    if (!view_) return POINT{0, 0};
    // The leading :: selects the free function; without it the method would name itself.
    return ::hexToPixel(view_->geometry(), col, row);
}

HexPoint VNQCMapWindow::hexFromPoint(int px, int py) const
{
    if (!view_) return HexPoint{-1, -1};
    return ::hexFromPoint(view_->geometry(), px, py);
}

SIZE VNQCMapWindow::getVisibleCounts() const
{
    return visibleHexCounts(hexSize(), viewRect_.right - viewRect_.left, viewRect_.bottom - viewRect_.top);
}

// The far edge is excluded: with origin 10 and 20 visible columns, columns 10 to 29 count. The
// map's own bounds are not tested.
bool VNQCMapWindow::isHexVisible(int col, int row) const
{
    if (!view_) return false;
    const SIZE n = getVisibleCounts();
    return col >= view_->originCol && col < view_->originCol + n.cx && row >= view_->originRow &&
           row < view_->originRow + n.cy;
}

// Clamps the origin to the map and sets both bars to match. Call it after any change of origin,
// hex size or view size.
void VNQCMapWindow::updateScrollBars()
{
    VNQCGame* game = theGame();
    if (!game || !view_) return;
    updatingScrollBars_ = 1;
    const SIZE n = getVisibleCounts();
    auto clampAxis = [](int origin, int visible, int mapCount, SCROLLINFO& info) {
        info.cbSize = sizeof(info);
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
        info.nMin = 0;
        info.nMax = mapCount - 1;
        info.nPage = static_cast<UINT>(std::max(0, visible));
        // With 30 columns visible and 20 on the map the origin becomes -5, leaving five empty
        // columns on each side. A page of 2 over the range 0-1 leaves nothing to scroll.
        if (visible > mapCount) {
            // A map smaller than the view sits in its middle; the bar is off.
            origin = -((visible - mapCount) / 2);
            info.nPos = 0;
            info.nMax = 1;
            info.nPage = 2;
            return origin;
        }
        // With 20 visible of 50 the origin stays within 0-30, the same limit Windows applies to a
        // range of 0-49 with a page of 20.
        origin = std::clamp(origin, 0, mapCount - visible);
        info.nPos = origin;
        return origin;
    };
    SCROLLINFO vertical{};
    SCROLLINFO horizontal{};
    const int row = clampAxis(view_->originRow, n.cy, game->mapHeight(), vertical);
    view_->setOrigin(view_->originCol, row);
    // The bars are set without repainting; the message posted below asks for that, and
    // applyScrollBars does it under the map lock.
    SetScrollInfo(hwnd, SB_VERT, &vertical, FALSE);
    const int col = clampAxis(view_->originCol, n.cx, game->mapWidth(), horizontal);
    view_->setOrigin(col, view_->originRow);
    SetScrollInfo(hwnd, SB_HORZ, &horizontal, FALSE);
    PostMessageA(hwnd, WMUS_NOTIFY_SHOWSCROLLBAR, 0, 0);
    updatingScrollBars_ = 0;
}

void VNQCMapWindow::applyScrollBars()
{
    lock("WMUS_NOTIFY_SHOWSCROLLBAR");
    for (int bar : {SB_VERT, SB_HORZ}) {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        GetScrollInfo(hwnd, bar, &info);
        // Added only after reading, as this flag has a meaning for SetScrollInfo alone: a bar with
        // nothing to scroll is greyed instead of hidden.
        info.fMask |= SIF_DISABLENOSCROLL;
        SetScrollInfo(hwnd, bar, &info, TRUE);
    }
    unlock("WMUS_NOTIFY_SHOWSCROLLBAR");
}

// The origin may leave the map for a moment: centring column 5 with 20 visible gives -5, which
// updateScrollBars brings back to 0 on a map at least that wide. A caller holding the map lock
// says so through alreadyLocked.
void VNQCMapWindow::centerOnHex(int col, int row, int alreadyLocked)
{
    if (!view_) return;
    hideQuickInfo(1);
    const SIZE n = getVisibleCounts();
    view_->setOrigin(col - n.cx / 2, row - n.cy / 2);
    updateScrollBars();
    mayPresent_ = 0;
    drawMap(alreadyLocked);
    updateDirectDraw(alreadyLocked);
    mayPresent_ = 1;
}

namespace {

RECT workArea()
{
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

}  // namespace

// The result is in client co-ordinates; the screen position serves only to test the room on the
// right. At screen x 1800 with 32-pixel hexes the pop-up would end at 1984, so on a 1920-pixel
// work area it goes to the left of the hex.
POINT VNQCMapWindow::popupPositionForHex(int col, int row) const
{
    constexpr int kPopupWidth = 152;
    const int d = hexSize();
    const POINT p = hexToPixel(col, row);
    POINT screen = p;
    ClientToScreen(hwnd, &screen);
    const RECT area = workArea();
    const int px = screen.x + d + kPopupWidth > area.right - area.left ? p.x - kPopupWidth : p.x + d;
    return POINT{px, p.y - d};
}

// Unlike popupPositionForHex this returns screen co-ordinates, for a pop-up 96 pixels wide level
// with the hex.
POINT VNQCMapWindow::popupScreenPositionForHex(int col, int row) const
{
    constexpr int kPopupWidth = 96;
    const int d = hexSize();
    POINT s = hexToPixel(col, row);
    ClientToScreen(hwnd, &s);
    const RECT area = workArea();
    return POINT{s.x + d + kPopupWidth > area.right - area.left ? s.x - kPopupWidth : s.x + d, s.y};
}

void VNQCMapWindow::blitToBack(int bx, int by, int surfaceId, RECT src)
{
    if (!display_) return;
    blitClippedToBack(*display_, cachedSurface(surfaceId), bx, by, src, viewRect_.right, viewRect_.bottom,
                      !isOpaqueMapSurface(surfaceId));
}

// Saves a piece of the back buffer in a scratch surface, so that it can be put back later. The
// target point and the rectangle are clipped together; a failed grab is dropped without notice.
void VNQCMapWindow::grabFromBack(int gx, int gy, int surfaceId, RECT backRect)
{
    if (!display_) return;
    if (!clipGrabFromView(gx, gy, backRect, viewRect_.right - viewRect_.left, viewRect_.bottom - viewRect_.top))
        return;
    try {
        display_->grabBackBuffer(0, POINT{gx, gy}, surfaceId, backRect, DDBLTFAST_WAIT);
    } catch (ktCError* e) {
        delete e;
    }
}

// Saves the display's lookup for every cell drawn. Ids outside the cache, from SurfUnitPictures
// up, are looked up each time.
ktCSurface* VNQCMapWindow::cachedSurface(int id) const
{
    if (id >= 0 && id < static_cast<int>(surfaceCache_.size())) return surfaceCache_[id];
    return display_ ? display_->surface(id) : nullptr;
}

// The cache holds pointers it does not own, so it must be refreshed whenever surfaces are made
// again. Clearing it first leaves nulls, not old pointers, when there is no display.
void VNQCMapWindow::refreshSurfaceCache()
{
    surfaceCache_.assign(SurfUnitPictures, nullptr);
    if (!display_) return;
    for (int id = 0; id < SurfUnitPictures; ++id) surfaceCache_[id] = display_->surface(id);
}

// Only records the place; nothing is drawn or presented here.
void VNQCMapWindow::setQuickPosition(int qx, int qy, int labelOffset)
{
    quickX_ = qx;
    quickY_ = qy;
    quickLabelOffset_ = labelOffset;
}

void VNQCMapWindow::setHoverHex(int col, int row)
{
    hoverCol_ = col;
    hoverRow_ = row;
}
