// The information panel: window, buttons, back buffer and HQ map. The
// painters of its lower part are in infopanelpaint.cpp.
#include "game/infowin/infopanel.h"
#include "game/infowin/infowindowplace.h"
#include "game/infowin/troopinfowindow.h"

#include "framework/dc.h"
#include "framework/error.h"
#include "framework/settings.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/data/settingkeys.h"
#include "game/data/troop.h"
#include "game/mapview/mapview.h"
#include "game/mapview/mapwindow.h"
#include "game/shell/bitmapbutton.h"
#include "game/shell/mainwindow.h"

#include <algorithm>
#include <cstdio>

namespace {

// The high byte 2 marks a palette-relative colour, the form PALETTERGB makes.
constexpr COLORREF kWhite = 0x02000000 | RGB(255, 255, 255);
constexpr const char* kHqDrawTypeKey = "HQDrawType";

// The HQ map square: 128 x 128 at (8, 8).

struct Strip {
    int top, height;
};
// Saved background strips by play mode (simple, other).
constexpr Strip kSummaryStrip[2] = {{172, 68}, {196, 64}};
// The strips of one mode must not overlap, or restoring one would wipe its neighbour. In simple
// mode they take rows 172 to 239, 249 to 535 and 546 to 635.
constexpr Strip kTroopStrip[2] = {{249, 287}, {265, 275}};
constexpr Strip kHexStrip[2] = {{546, 90}, {546, 126}};

// Strategic play shares the second set of strips with normal play.
int stripIndex(int mode) { return mode == PlaySimple ? 0 : 1; }

// A picture of the bitmap folder; null when it cannot be read. The panel
// goes on without it (each painter skips what lacks its picture): a
// missing picture must not cost the main window its other children. The
// fault goes to the debugger output once per load.
std::unique_ptr<ktCBitmap> loadBitmapFile(const char* name)
{
    const std::string path = dataPath(name, DataFolderBitmap);
    try {
        auto b = std::make_unique<ktCBitmap>();
        b->loadFile(path.c_str());
        return b;
    } catch (ktCError* e) {
        // The error is thrown as a pointer, so the handler has to free it; the unique_ptr does so
        // even if building the message throws.
        std::unique_ptr<ktCError> owned(e);
        const std::string line = path + ": " + owned->messageText(nullptr) + "\n";
        OutputDebugStringA(line.c_str());
    } catch (const std::exception& e) {
        OutputDebugStringA((path + ": " + e.what() + "\n").c_str());
    }
    return nullptr;
}

void copyBitmap(HDC dest, int x, int y, HBITMAP source, int left, int top, int width, int height)
{
    if (!source || width <= 0 || height <= 0) return;
    ktCMemoryDC src(dest);
    src.select(source);
    BitBlt(dest, x, y, width, height, src.hdc, left, top, SRCCOPY);
}

// A saved strip: the rectangle of the panel's picture at its top.
std::unique_ptr<ktCBitmap> cutStrip(HDC screen, HBITMAP picture, int width, const Strip& s)
{
    // The picture must not be selected into another DC when this is called, as copyBitmap selects
    // it itself. buildBackground closes its drawing block before it cuts.
    auto strip = std::make_unique<ktCBitmap>(screen, width, s.height);
    ktCMemoryDC dc(screen);
    dc.select(strip->handle());
    copyBitmap(dc.hdc, 0, 0, picture, 0, s.top, width, s.height);
    return strip;
}

}  // namespace

VNQCInfoPanelWindow::VNQCInfoPanelWindow(ktCWindow* parentWindow)
    : ktCWindow(kInfoPanelClassName, parentWindow, 0), panelWidth_(VNQCGame::infoPanelWidth())
{
    // The stored number may be anything, while the type is later used as a shift count and must
    // name one of three buttons, so it is forced into 0 to 2.
    hqDrawType_ = std::clamp(ktCProfile(kEnvironmentSection, kHqDrawTypeKey).readInt(0), 0, 2);
    style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // No brush, so an erase does not paint a plain colour over the panel before the back buffer
    // appears.
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    // The panel shows its back buffer; what an erase uncovers is painted again.
    habits.repaintAfterErase = true;
    x = y = 0;
    cx = panelWidth_;
    RECT client{};
    // Without a parent window the rectangle stays zero, and the panel starts with height 0 until
    // setHeight is called.
    if (parentWindow && parentWindow->hwnd) GetClientRect(parentWindow->hwnd, &client);
    cy = client.bottom - client.top;
}

VNQCInfoPanelWindow::~VNQCInfoPanelWindow()
{
    ktCProfile(kEnvironmentSection, kHqDrawTypeKey).writeInt(hqDrawType_);
}

bool VNQCInfoPanelWindow::create()
{
    // The window has to exist first, since the background needs its client area and DC and the
    // buttons are its children. It is shown last, when there is something to paint.
    if (!ktCWindow::create()) return false;
    buildBackground(false);
    createButtons();
    relayout(true);
    return true;
}

VNQCGame* VNQCInfoPanelWindow::game() const { return theGame(); }

int VNQCInfoPanelWindow::mode() const
{
    // Without a game the panel takes the layout and background of normal play.
    VNQCGame* g = game();
    return g ? g->playMode() : PlayNormal;
}

VNQCBitmapButton* VNQCInfoPanelWindow::button(int id) const
{
    // Gives null for an id the present layout lacks, such as 1004 outside strategic play, so
    // callers must test the answer.
    for (VNQCBitmapButton* b : buttons_)
        if (b->id == id) return b;
    return nullptr;
}

void VNQCInfoPanelWindow::createButtons()
{
    // The mode at this moment fixes which buttons exist and where they stand. resetForGame later
    // enables and latches them but makes no new ones.
    const int m = mode();
    // The strips carry no lettering: each button says what it switches.
    static const char* const kHqTypeCaptions[3] = {"地形", "簡略", "部隊"};
    static const char* const kHqTypeLetters[3] = {"地", "簡", "部"};
    static const char* const kEcmCaptions[3] = {"Ｅ自", "Ｅ味", "Ｅ敵"};
    static const char* const kInterceptCaptions[3] = {"迎自", "迎味", "迎敵"};
    static const char* const kLayerCaptions[6] = {"超", "高", "低", "地", "海", "潜"};
    auto add = [this](VNQCBitmapButton* b, const char* caption) {
        b->setCaption(caption);
        // Buttons start disabled and stay so until resetForGame enables those the game's rules
        // allow.
        EnableWindow(b->hwnd, FALSE);
        buttons_.push_back(b);
    };
    if (m == PlayStrategic) {
        add(new VNQCPanelButton64x28(this, 0, 1004, 144, 8), "戦略");
        for (int i = 0; i < 3; ++i)
            add(new VNQCPanelButton22x24(this, i, 1000 + i, 144 + 22 * i, 44), kHqTypeLetters[i]);
    } else {
        for (int i = 0; i < 3; ++i)
            add(new VNQCPanelButton64x20(this, i, 1000 + i, 144, 8 + 20 * i), kHqTypeCaptions[i]);
    }
    for (int i = 0; i < 3; ++i) {
        add(new VNQCPanelButton32x20(this, 2 * i, 1017 + i, 144, 76 + 20 * i), kEcmCaptions[i]);
        add(new VNQCPanelButton32x20(this, 2 * i + 1, 1020 + i, 176, 76 + 20 * i), kInterceptCaptions[i]);
    }
    for (int i = 0; i < 6; ++i) {
        VNQCBitmapButton* b = new VNQCPanelButton30x20(this, i, 1005 + i, 30 + 30 * i, 144);
        add(b, kLayerCaptions[i]);
        // Simple play hides the scouting row and moves the troop row up from 168 to 144 into its
        // place. The hidden buttons still exist, so setLatches finds their ids in every mode.
        if (m == PlaySimple) ShowWindow(b->hwnd, SW_HIDE);
    }
    for (int i = 0; i < 6; ++i)
        add(new VNQCPanelButton30x20(this, i, 1011 + i, 30 + 30 * i, m == PlaySimple ? 144 : 168), kLayerCaptions[i]);
}

const char* VNQCInfoPanelWindow::buttonCaption(int id) const
{
    const VNQCBitmapButton* b = button(id);
    return b ? b->caption().c_str() : nullptr;
}

void VNQCInfoPanelWindow::relayout(bool show)
{
    VNQCGame* g = game();
    SetWindowPos(hwnd, nullptr, sidePanelLeft(parent, panelWidth_), 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (show) {
        // The panel shows only while a game exists and its option for a fixed panel is on; with no
        // game it is hidden.
        const bool fixed = g && g->options().flag(OptFixedInfoPanel);
        ShowWindow(hwnd, fixed ? SW_SHOW : SW_HIDE);
        UpdateWindow(hwnd);
    }
}

void VNQCInfoPanelWindow::setHeight(int, int height, bool show)
{
    relayout(show);
    // A changed height brings WM_SIZE, and its handler rebuilds the back buffer for the new size
    // with the old contents kept.
    SetWindowPos(hwnd, nullptr, 0, 0, panelWidth_, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Background ----

void VNQCInfoPanelWindow::buildBackground(bool keep)
{
    // Builds a new back buffer and swaps it in. With keep the old contents are laid over the new
    // background, which suits a resize; without it all painted text is dropped and the row labels
    // are drawn afresh.
    const int m = mode();
    const char* name = m == PlaySimple ? "panel_bg_e.bmp" : m == PlayStrategic ? "Q3-panel_bg_s.bmp" : "panel_bg.bmp";
    std::unique_ptr<ktCBitmap> background = loadBitmapFile(name);
    std::unique_ptr<ktCBitmap> under = loadBitmapFile("panel_under.bmp");
    if (!buttonSheet_) buttonSheet_ = loadBitmapFile("panel_btn.bmp");

    RECT client{};
    GetClientRect(hwnd, &client);
    const SIZE bg = background ? background->getSize() : SIZE{0, 0};
    const int width = std::max<int>(client.right, panelWidth_);
    // At least as high as the background picture, so a low window does not cut off the rows the
    // strips are taken from.
    const int height = std::max<int>(client.bottom, bg.cy);
    ktCClientDC screen(hwnd);
    auto picture = std::make_unique<ktCBitmap>(screen.hdc, width, height);
    {
        ktCMemoryDC dc(screen.hdc);
        dc.select(picture->handle());
        // Covers the whole bitmap first, as either picture may be missing or narrower than the
        // panel.
        dc.fillRect(0, 0, width - 1, height - 1, 0x02000000);
        if (background) copyBitmap(dc.hdc, 0, 0, background->handle(), 0, 0, bg.cx, bg.cy);
        const SIZE u = under ? under->getSize() : SIZE{0, 0};
        // A missing or empty tile would make the loop step by 0 and never end. With a background
        // 640 high, a client height of 900 and tiles of 100, tiles start at 640, 740 and 840.
        if (u.cy > 0)
            for (int top = bg.cy; top < client.bottom; top += u.cy)
                copyBitmap(dc.hdc, 0, top, under->handle(), 0, 0, u.cx, u.cy);
        if (keep && backBuffer_) {
            const SIZE old = backBuffer_->getSize();
            copyBitmap(dc.hdc, 0, 0, backBuffer_->handle(), 0, 0, old.cx, old.cy);
        } else {
            drawLayerRowLabels(dc.hdc, m);
        }
    }
    // The swap waits until the block above has let go of the new bitmap. It also frees the old
    // one, so the plain pointer in habits must be renewed right after it.
    backBuffer_ = std::move(picture);
    habits.background = backBuffer_.get();
    // The strips are cut once, from the first background of the mode.
    if (stripMode_ != m) {
        summaryStrip_.reset();
        troopArea_.reset();
        hexArea_.reset();
        stripMode_ = m;
    }
    const int k = stripIndex(m);
    // A strip that exists is left alone: after a resize the back buffer already holds painted
    // text, which would otherwise become part of the strip.
    if (!summaryStrip_) summaryStrip_ = cutStrip(screen.hdc, backBuffer_->handle(), panelWidth_, kSummaryStrip[k]);
    if (!troopArea_) troopArea_ = cutStrip(screen.hdc, backBuffer_->handle(), panelWidth_, kTroopStrip[k]);
    if (!hexArea_) hexArea_ = cutStrip(screen.hdc, backBuffer_->handle(), panelWidth_, kHexStrip[k]);
}

// The two rows of layer buttons: which layers are searched (scouting) and
// which layers' troops the map shows.
void VNQCInfoPanelWindow::drawLayerRowLabels(HDC dc, int m)
{
    VNQCGame* g = game();
    if (!g) return;
    HGDIOBJ oldFont = SelectObject(dc, g->font(8));
    SetBkMode(dc, TRANSPARENT);
    if (m != PlaySimple) text(dc, "索敵", 4, 148, 30, 160, RGB(200, 210, 230), DT_SINGLELINE | DT_LEFT);
    // Both labels end above the summary strip, which starts at 172 in simple play and at 196
    // otherwise, so restoring that strip leaves them in place.
    const int unitTop = m == PlaySimple ? 148 : 172;
    text(dc, "部隊", 4, unitTop, 30, unitTop + 12, RGB(200, 210, 230), DT_SINGLELINE | DT_LEFT);
    SelectObject(dc, oldFont);
}

void VNQCInfoPanelWindow::restoreStrip(HDC dc, const ktCBitmap* strip, int top)
{
    // Puts the bare background back over whatever was painted on the band. The top must be the row
    // the strip was cut from, as the bitmap does not record it.
    if (!strip) return;
    const SIZE s = strip->getSize();
    copyBitmap(dc, 0, top, strip->handle(), 0, 0, s.cx, s.cy);
}

void VNQCInfoPanelWindow::invalidate(int left, int top, int right, int bottom)
{
    RECT r{left, top, right, bottom};
    InvalidateRect(hwnd, &r, FALSE);
}

void VNQCInfoPanelWindow::text(HDC dc, const char* t, int left, int top, int right, int bottom, COLORREF colour,
                               UINT format)
{
    RECT r{left, top, right, bottom};
    SetTextColor(dc, colour);
    DrawTextA(dc, t, -1, &r, DT_NOPREFIX | format);
    // The log gets the coordinates as passed in. For the moves badge these count from the
    // miniature's corner, because that text is drawn into the HQ picture and not into the panel.
    if (textLog_) textLog_->push_back({t, {left, top, right, bottom}, colour, format});
}

// ---- HQ map ----

VNQCInfoPanelWindow::HqGeometry VNQCInfoPanelWindow::hqGeometry(int mapWidth, int mapHeight)
{
    return VNQCHqMap::geometry(mapWidth, mapHeight);
}

void VNQCInfoPanelWindow::buildHqMap()
{
    // Done before the game test, so that without a game the old miniature goes too.
    hq_.reset();
    VNQCGame* g = game();
    if (!g) return;
    ktCClientDC screen(hwnd);
    hq_.build(screen.hdc, *g);
    if (!hq_.hasPicture()) return;
    drawHqMap();
    composeHqMap();
    // The whole square is invalidated, since a new map can be smaller than the last one and
    // composeHqMap covers just the new map's rectangle.
    invalidate(VNQCHqMap::kSquareLeft, VNQCHqMap::kSquareLeft, VNQCHqMap::kSquareLeft + VNQCHqMap::kSquare,
               VNQCHqMap::kSquareLeft + VNQCHqMap::kSquare);
}

void VNQCInfoPanelWindow::drawHqMap()
{
    VNQCGame* g = game();
    if (!g) return;
    hq_.draw(*g, hqDrawType_, true, [this](HDC dc, const char* t, int left, int top, int right, int bottom) {
        text(dc, t, left, top, right, bottom, kWhite, DT_RIGHT);
    });
}

bool VNQCInfoPanelWindow::viewArea(ViewArea& v) const
{
    // A view source that has been set goes before the search for a map window among the parent's
    // children.
    if (viewSource_) return viewSource_(v);
    return VNQCHqMap::mapViewBeside(parent ? parent->hwnd : nullptr, v);
}

void VNQCInfoPanelWindow::composeHqMap()
{
    VNQCGame* g = game();
    if (!g || !backBuffer_) return;
    ViewArea v;
    const bool known = viewArea(v);
    ktCMemoryDC back(nullptr);
    back.select(backBuffer_->handle());
    // An unknown view gives a miniature without a frame. With no picture the rectangle comes back
    // empty and nothing is invalidated.
    const RECT r = hq_.compose(*g, back.hdc, known ? &v : nullptr);
    invalidate(r.left, r.top, r.right, r.bottom);
}

POINT VNQCInfoPanelWindow::originForPoint(int px, int py) const
{
    VNQCGame* g = game();
    ViewArea v;
    if (!g || !viewArea(v)) return {0, 0};
    return hq_.originForPoint(*g, px, py, v);
}

bool VNQCInfoPanelWindow::inTroopHotSpot(int px, int py) const
{
    // A square of 32 x 32 pixels with both edges included: (14, 296) to (45, 327) in simple play,
    // (20, 312) to (51, 343) otherwise.
    const int left = mode() == PlaySimple ? 14 : 20, top = mode() == PlaySimple ? 296 : 312;
    return px >= left && px <= left + 31 && py >= top && py <= top + 31;
}

bool VNQCInfoPanelWindow::openShownTroopDetails()
{
    VNQCGame* g = game();
    const int list = shownCountry_, index = shownTroop_;
    // The numbers were stored when the troop was painted and can be negative or out of date by
    // now, so they are checked before the record is read, and the record's state after that.
    if (!g || list < 0 || list > 8 || index < 0 || index >= g->troopCount(list)) return false;
    const TroopRecord& t = g->troop(list, index);
    if (t.used != 1 || t.carryOverHigh != 0) return false;
    VNQCTroopInfoWindow window(this, list, index, false);
    window.run();
    return true;
}

void VNQCInfoPanelWindow::onMouse(UINT message, int px, int py)
{
    VNQCGame* g = game();
    if (!g || !g->isRunning()) return;
    ViewArea v;
    const bool known = viewArea(v);
    const VNQCHqMap::DragStep step = hq_.onMouse(message, px, py, *g, known ? &v : nullptr);
    // The miniature gets the press first; the troop's square counts only when no drag began.
    if (message == WM_LBUTTONDOWN && step == VNQCHqMap::DragNone && inTroopHotSpot(px, py)) {
        openShownTroopDetails();
        return;
    }
    switch (step) {
    case VNQCHqMap::DragMoved:
        // With the capture the moves and the release reach the panel even when the pointer has
        // left it; otherwise a drag could miss its end.
        if (message == WM_LBUTTONDOWN) SetCapture(hwnd);
        composeHqMap();
        InvalidateRect(hwnd, nullptr, FALSE);
        // Paints at once, so the frame keeps up with the pointer while further moves are waiting.
        UpdateWindow(hwnd);
        break;
    case VNQCHqMap::DragReleased:
        // onMouse has already ended the drag here, but the drag fields still hold the last origin,
        // which is what gets posted.
        hq_.postDragOrigin(parent ? parent->hwnd : nullptr);
        ReleaseCapture();
        break;
    default: break;
    }
}

// ---- Buttons and lifecycle ----

void VNQCInfoPanelWindow::setLatches(int firstId, int count, unsigned mask)
{
    // Bit i belongs to the button firstId + i, and a clear bit releases its button. Mask 5 from
    // 1011 with count 6 latches 1011 and 1013 and releases the other four. Ids without a button
    // are passed over.
    for (int i = 0; i < count; ++i) {
        if (VNQCBitmapButton* b = button(firstId + i)) {
            b->setLatched((mask >> i) & 1);
            InvalidateRect(b->hwnd, nullptr, FALSE);
            UpdateWindow(b->hwnd);
        }
    }
}

void VNQCInfoPanelWindow::resetForGame()
{
    VNQCGame* g = game();
    // Must come before buildHqMap, which composes the miniature into the new back buffer; the
    // other way round it would be lost.
    buildBackground(false);
    buildHqMap();
    auto enable = [this](int id, bool on) {
        if (VNQCBitmapButton* b = button(id)) EnableWindow(b->hwnd, on ? TRUE : FALSE);
    };
    for (int i = 0; i < 3; ++i) enable(1000 + i, true);
    // Exactly one of the three is latched: type 2 gives mask 4, which is button 1002.
    setLatches(1000, 3, 1u << hqDrawType_);
    if (mode() == PlayStrategic) {
        enable(1004, true);
        setLatches(1004, 1, 0);
    }
    if (g) {
        for (int i = 0; i < 3; ++i) enable(1017 + i, true);
        setLatches(1017, 3, g->ecmAreaMask());
        const bool interception = g->rule(RuleInterception) != 0;
        for (int i = 0; i < 3; ++i) enable(1020 + i, interception);
        setLatches(1020, 3, interception ? g->interceptionAreaMask() : 0);
        const bool scouting = g->rule(RuleFogOfWar) != 0, layered = g->rule(RuleLayeredSight) != 0;
        for (int i = 0; i < 6; ++i) enable(1005 + i, scouting && layered);
        // Three cases: with fog and layered sight the buttons work and show the game's mask; with
        // fog alone all six are latched but disabled; without fog none is latched.
        setLatches(1005, 6, scouting && layered ? g->scoutingLayerMask() : scouting ? 0x3F : 0);
        for (int i = 0; i < 6; ++i) enable(1011 + i, true);
        setLatches(1011, 6, g->unitLayerMask());
    }
    drawTroop(-1, -1);
    drawHex(-1, -1);
    UpdateWindow(hwnd);
}

void VNQCInfoPanelWindow::clearForNoGame()
{
    buildBackground(false);
    // Also ends a drag in progress, so a later release posts nothing.
    hq_.reset();
    for (VNQCBitmapButton* b : buttons_) {
        b->setLatched(false);
        InvalidateRect(b->hwnd, nullptr, FALSE);
        EnableWindow(b->hwnd, FALSE);
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
}

int VNQCInfoPanelWindow::onCommand(WindowMessage&, int commandId, int)
{
    HWND main = parent ? parent->hwnd : nullptr;
    auto latchAndPost = [&](int first, UINT message) {
        VNQCBitmapButton* b = button(commandId);
        // Latches at once so the click shows, then leaves the decision to the main window; the
        // latch messages in onMessage set the buttons from the game's masks. A click on a latched
        // button is posted as well. The number sent counts from 0, so 1013 is sent as 2.
        if (b && !b->latched()) {
            b->setLatched(true);
            InvalidateRect(b->hwnd, nullptr, FALSE);
            UpdateWindow(b->hwnd);
        }
        if (main) PostMessageA(main, message, static_cast<WPARAM>(commandId - first), 0);
    };
    if (commandId >= 1000 && commandId <= 1002) {
        const int type = commandId - 1000;
        if (type == hqDrawType_) return 1;
        hqDrawType_ = type;
        setLatches(1000, 3, 1u << hqDrawType_);
        // Another type changes the cells themselves, so they are drawn again before composing;
        // composing alone would copy the old ones.
        drawHqMap();
        composeHqMap();
        UpdateWindow(hwnd);
        return 1;
    }
    if (commandId == 1004) {
        if (main) PostMessageA(main, WMUS_TOGGLE_STRATEGIC_SCREEN, 0, 0);
        return 1;
    }
    if (commandId >= 1005 && commandId <= 1010) return latchAndPost(1005, WMUS_REQ_SCOUT_LAYER), 1;
    if (commandId >= 1011 && commandId <= 1016) return latchAndPost(1011, WMUS_REQ_UNIT_LAYER), 1;
    if (commandId >= 1017 && commandId <= 1019) return latchAndPost(1017, WMUS_REQ_ECM_AREA), 1;
    if (commandId >= 1020 && commandId <= 1022) return latchAndPost(1020, WMUS_REQ_INTERCEPT_AREA), 1;
    return 0;
}

int VNQCInfoPanelWindow::onMessage(WindowMessage& m)
{
    VNQCGame* g = game();
    switch (m.message) {
    case WM_SIZE:
        // Sizes that arrive while the window is still being created find no back buffer and are
        // ignored, as create builds the first one itself.
        if (backBuffer_) buildBackground(true);
        return 0;
    case WM_CTLCOLORBTN:
        m.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
        return 1;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        // The coordinates are signed: during a captured drag one pixel left of the panel arrives
        // as 65535 and must be read as -1.
        onMouse(m.message, static_cast<short>(LOWORD(m.lParam)), static_cast<short>(HIWORD(m.lParam)));
        return 0;
    case WMUS_PANEL_DRAW_HQ:
        drawHqMap();
        composeHqMap();
        UpdateWindow(hwnd);
        return 1;
    case WMUS_PANEL_COMPOSE_HQ:
        // Enough when only the view has moved: the cells stay as they are and just the frame is
        // placed anew.
        composeHqMap();
        UpdateWindow(hwnd);
        return 1;
    case WMUS_PANEL_GAME_START:
        resetForGame();
        return 1;
    case WMUS_PANEL_TROOP:
        drawTroop(static_cast<int>(m.wParam), static_cast<int>(m.lParam));
        UpdateWindow(hwnd);
        return 1;
    case WMUS_PANEL_TROOP_AGAIN:
        // Paints the last shown troop again from its present data; the sender need not know which
        // one it is.
        drawTroop(shownCountry_, shownTroop_);
        UpdateWindow(hwnd);
        return 1;
    case WMUS_PANEL_HEX:
        drawHex(static_cast<int>(m.wParam), static_cast<int>(m.lParam));
        UpdateWindow(hwnd);
        return 1;
    case WMUS_PANEL_HEX_AGAIN:
        drawHex(shownColumn_, shownRow_);
        UpdateWindow(hwnd);
        return 1;
    case WMUS_PANEL_NO_GAME:
        clearForNoGame();
        return 1;
    case WMUS_PANEL_SCOUT_LATCHES:
        // The game's mask replaces whatever onCommand latched ahead of the answer.
        if (g) setLatches(1005, 6, g->scoutingLayerMask());
        return 1;
    case WMUS_PANEL_UNIT_LATCHES:
        if (g) setLatches(1011, 6, g->unitLayerMask());
        return 1;
    case WMUS_PANEL_SUMMARY:
        drawCountrySummary();
        UpdateWindow(hwnd);
        return 1;
    case WMUS_PANEL_ECM_LATCHES:
        if (g) setLatches(1017, 3, g->ecmAreaMask());
        return 1;
    case WMUS_PANEL_INTERCEPT_LATCHES:
        if (g) setLatches(1020, 3, g->interceptionAreaMask());
        return 1;
    case WMUS_PANEL_EVASION:
        drawTerrainEvasion(m.wParam != 0);
        UpdateWindow(hwnd);
        return 1;
    case WMUS_PANEL_RELAYOUT:
        relayout(true);
        return 1;
    case WMUS_PANEL_STRATEGIC_BUTTON:
        if (g && mode() == PlayStrategic) {
            const int country = g->progress().currentCountry;
            // The button works only in the turn of a user's country that is not delegated. The
            // range test comes first, so isUserCountry is not asked about numbers from 8 up.
            const bool user = country < 8 && g->isUserCountry(country) && !g->isDelegated();
            if (VNQCBitmapButton* b = button(1004)) EnableWindow(b->hwnd, user ? TRUE : FALSE);
        }
        return 1;
    default:
        return 0;
    }
}
