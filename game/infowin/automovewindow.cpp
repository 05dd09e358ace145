/*
 * Shows the auto-move palette and turns its button clicks into messages posted to the main window.
 * The palette keeps no step of its own: refresh reads the game and the command session, works out
 * which step is due and sets the buttons from that. Name and group size are drawn into picture_,
 * which the window face is painted from, while pristine_ supplies clean pixels to draw over. The
 * main window reports changes through the WMUS_AUTOMOVE messages handled in onMessage.
 */
#include "game/infowin/automovewindow.h"

#include "framework/dc.h"
#include "game/data/game.h"
#include "game/data/sjistext.h"
#include "game/data/troop.h"
#include "game/infowin/palettebase.h"
#include "game/infowin/palettebuttons.h"
#include "game/rules/commandsession.h"
#include "game/shell/bitmapbutton.h"
#include "game/shell/mainwindowmessages.h"
#include "game/shell/windowhelpers.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kWidth = 296;
constexpr int kHeight = 100;
constexpr int kFont12Regular = 8;
constexpr RECT kNameArea{88, 16, 282, 30};
// kNameArea drawn in by one pixel on each side, so the text keeps off the edge of the black field.
constexpr RECT kNameText{89, 17, 281, 29};
constexpr RECT kCountArea{239, 38, 257, 50};

// Null without a game or without a command session; callers must test it.
VNQCCommandSession* session()
{
    VNQCGame* game = theGame();
    return game ? game->commandSession() : nullptr;
}

}  // namespace

// Both parts are needed: the game may wait for the user in another phase, or be in the Action
// phase without waiting for the user.
bool waitsForUserActionPhase()
{
    VNQCGame* game = theGame();
    return game && game->isWaitingForUserPhase() && game->progress().phase == PhaseAction;
}

VNQCAutoMoveSetWindow::VNQCAutoMoveSetWindow(ktCWindow* mainWindow)
    : ktCWindow(kAutoMoveWindowClassName, mainWindow, 0)
{
    habits.face = [this](HDC dc, const RECT* only) { paintPaletteFace(dc, picture_.get(), only); };
    // Closing does not destroy the window here; the main window is asked to toggle the palette.
    habits.close = [this] { post(WMUS_AUTOMOVE_TOGGLE); };
    habits.placementName = kAutoMoveWindowClassName;
    // The same file is loaded twice: picture_ gets drawn on, and pristine_ stays untouched as the
    // source for restoring it.
    picture_ = loadPalettePicture("automove.bmp");
    pristine_ = loadPalettePicture("automove.bmp");
    style = WS_CHILD | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    exStyle = WS_EX_TOOLWINDOW;
    // With no background brush the system does not erase before the face is painted, which avoids
    // flicker.
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    text = "オート移動";
    // The starting place is beside the information panel; build then calls restorePlacement, which
    // may move it.
    x = VNQCGame::infoPanelWidth();
    y = 0;
    cx = kWidth;
    cy = kHeight;
    // Comes last because create() needs the style, class, text and position set above.
    build();
}

VNQCAutoMoveSetWindow::~VNQCAutoMoveSetWindow() = default;

bool VNQCAutoMoveSetWindow::build()
{
    // The buttons are children of this window, so nothing further is built when it could not be
    // created.
    if (!create()) return false;
    restorePlacement(kAutoMoveWindowClassName, false, false);
    setClientSize(hwnd, kWidth, kHeight);
    refreshPicture();
    drawGroupInfo();
    buttons_.add(new VNQCAutoMoveButton(this, 0, AutoMoveBegin, 12, 12), "設定開始");
    buttons_.add(new VNQCAutoMoveButton(this, 1, AutoMoveDestination, 12, 38), "目的地");
    buttons_.add(new VNQCAutoMoveButton(this, 2, AutoMoveStore, 12, 64), "登録");
    buttons_.add(new VNQCAutoMoveButton(this, 3, AutoMoveRun, 96, 64), "移動実行");
    updateRunButton();
    buttons_.add(new VNQCAutoMoveButton(this, 4, AutoMoveEnd, 196, 64), "設定終了");
    // Stays off until refresh finds a route setting running.
    enable(AutoMoveEnd, false);
    updateRouteButtons();
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    return true;
}

VNQCBitmapButton* VNQCAutoMoveSetWindow::button(int id) const { return buttons_.find(id); }
void VNQCAutoMoveSetWindow::enable(int id, bool on) { buttons_.enable(id, on); }
void VNQCAutoMoveSetWindow::setLatch(int id, bool on) { buttons_.setLatch(id, on); }
void VNQCAutoMoveSetWindow::redrawButton(int id) { buttons_.redraw(id); }

// Posted rather than sent, so the button's handler returns before the main window acts on the
// message.
void VNQCAutoMoveSetWindow::post(UINT message)
{
    if (parent && parent->hwnd) PostMessageA(parent->hwnd, message, 0, 0);
}

// Sets the three step buttons for the state before a route is begun. The result tells whether a
// route may be begun, and refresh uses it to choose the step.
bool VNQCAutoMoveSetWindow::updateRouteButtons()
{
    VNQCGame* game = theGame();
    const bool allowed = game && game->progress().phase == PhaseAction && waitsForUserActionPhase() &&
                         !game->isCommandRunning();
    enable(AutoMoveBegin, allowed);
    enable(AutoMoveDestination, false);
    enable(AutoMoveStore, false);
    return allowed;
}

// A run needs troops with orders pending and neither a command nor a route setting in progress.
void VNQCAutoMoveSetWindow::updateRunButton()
{
    VNQCGame* game = theGame();
    const bool on = game && game->progress().phase == PhaseAction && game->hasAutoMoveTroopPending() &&
                    !game->isCommandRunning() && !game->isRouteSettingRunning();
    enable(AutoMoveRun, on);
}

// Reduces the state to one due step, named by the id of its button, or 0 when none is possible.
// The button of the step before it is latched to show progress. With AutoMoveDestination due, for
// example, Begin is latched and disabled, Destination is enabled if the group has a troop, and
// Store is disabled.
void VNQCAutoMoveSetWindow::refresh()
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    int step = 0;
    if (game && game->isRouteSettingRunning()) {
        enable(AutoMoveEnd, true);
        // Once the session takes no more route input, storing is what remains; until then the
        // destination is still to be chosen.
        step = s && s->isRouteInputOff() ? AutoMoveStore : AutoMoveDestination;
    } else {
        enable(AutoMoveEnd, false);
        // Step 0 leaves all three step buttons disabled and unlatched.
        step = updateRouteButtons() ? AutoMoveBegin : 0;
    }
    setLatch(AutoMoveBegin, step == AutoMoveDestination);
    enable(AutoMoveBegin, step == AutoMoveBegin);
    setLatch(AutoMoveDestination, step == AutoMoveStore);
    // The destination is chosen once the group holds a troop.
    enable(AutoMoveDestination, step == AutoMoveDestination && s && s->groupSize() > 0);
    enable(AutoMoveStore, step == AutoMoveStore);
    for (int id : {AutoMoveBegin, AutoMoveDestination, AutoMoveStore}) redrawButton(id);
    // Must precede drawGroupInfo, because it copies the clean picture over the name and the count.
    refreshPicture();
    drawGroupInfo();
    updateRunButton();
    UpdateWindow(hwnd);
}

void VNQCAutoMoveSetWindow::refreshPicture()
{
    if (picture_ && pristine_) {
        ktCMemoryDC to(nullptr);
        to.select(picture_->handle());
        ktCMemoryDC from(nullptr);
        from.select(pristine_->handle());
        BitBlt(to.hdc, 0, 0, kWidth, kHeight, from.hdc, 0, 0, SRCCOPY);
    }
    if (!hwnd) return;
    InvalidateRect(hwnd, &kNameArea, FALSE);
    InvalidateRect(hwnd, &kCountArea, FALSE);
}

// Reads the group's first troop and its size, then redraws just those two fields in picture_. It
// clears both fields itself, so it can also be called without refreshPicture.
void VNQCAutoMoveSetWindow::drawGroupInfo()
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    shownName_.clear();
    shownCount_ = s ? s->groupSize() : 0;
    int index = -1;
    if (game && s && s->groupTroop(0, index)) {
        const int country = game->progress().currentCountry;
        // The index is checked against the current country's list before use; if it does not fit,
        // the name stays empty.
        if (index >= 0 && index < game->troopCount(country)) {
            const TroopRecord& t = game->troop(country, index);
            shownName_ = fieldText(t.name, sizeof t.name);
        }
    }
    if (picture_) {
        ktCMemoryDC dc(nullptr);
        dc.select(picture_->handle());
        HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        FillRect(dc.hdc, &kNameArea, black);
        HGDIOBJ oldFont = game && game->font(kFont12Regular) ? SelectObject(dc.hdc, game->font(kFont12Regular)) : nullptr;
        SetBkMode(dc.hdc, TRANSPARENT);
        SetTextColor(dc.hdc, 0x02000000 | RGB(255, 255, 255));
        if (!shownName_.empty()) {
            RECT r = kNameText;
            DrawTextA(dc.hdc, shownName_.c_str(), static_cast<int>(shownName_.size()), &r, DT_LEFT | DT_NOPREFIX);
        }
        // The count is written with a transparent background, so the old digits are first covered
        // with clean pixels.
        if (pristine_) {
            ktCMemoryDC from(nullptr);
            from.select(pristine_->handle());
            BitBlt(dc.hdc, kCountArea.left, kCountArea.top, kCountArea.right - kCountArea.left,
                   kCountArea.bottom - kCountArea.top, from.hdc, kCountArea.left, kCountArea.top, SRCCOPY);
        }
        char count[16];
        std::snprintf(count, sizeof count, "%3d", shownCount_);
        RECT r = kCountArea;
        DrawTextA(dc.hdc, count, -1, &r, DT_LEFT | DT_NOPREFIX);
        // The shared font is taken out of the DC again before the DC goes away.
        if (oldFont) SelectObject(dc.hdc, oldFont);
    }
    if (!hwnd) return;
    InvalidateRect(hwnd, &kNameArea, FALSE);
    InvalidateRect(hwnd, &kCountArea, FALSE);
}

int VNQCAutoMoveSetWindow::onCommand(WindowMessage& m, int id, int)
{
    m.result = 0;
    switch (id) {
    case AutoMoveBegin:
        // Tested again at the click, since the phase may have changed after the button was last
        // enabled.
        if (waitsForUserActionPhase()) post(WMUS_AUTOMOVE_BEGIN_ROUTE);
        return 1;
    case AutoMoveDestination: post(WMUS_AUTOMOVE_PAUSE_ROUTE); return 1;
    case AutoMoveStore: post(WMUS_AUTOMOVE_FINISH_ROUTE); return 1;
    case AutoMoveRun:
        if (!waitsForUserActionPhase()) return 1;
        post(WMUS_AUTOMOVE_RUN);
        // Switched off at once, so a second click cannot post another run before the next update.
        enable(AutoMoveRun, false);
        return 1;
    case AutoMoveEnd: post(WMUS_AUTOMOVE_END_ROUTE); return 1;
    default: return 0;
    }
}

int VNQCAutoMoveSetWindow::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_NCLBUTTONDOWN:
    case WM_LBUTTONDOWN:
        // A click raises the palette over its siblings, then drags or
        // reaches the system as usual.
        BringWindowToTop(hwnd);
        // Answering 0 leaves the message unhandled, so the usual processing still follows.
        return 0;
    case WM_CTLCOLORBTN:
        m.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
        return 1;
    case WMUS_AUTOMOVE_REFRESH: refresh(); return 1;
    // Arrives when the group was altered, so only the destination button and the two group fields
    // are brought up to date.
    case WMUS_AUTOMOVE_GROUP_CHANGED:
        enable(AutoMoveDestination, true);
        drawGroupInfo();
        UpdateWindow(hwnd);
        return 1;
    case WMUS_AUTOMOVE_PHASE_CHANGED:
        updateRouteButtons();
        updateRunButton();
        redrawButton(AutoMoveRun);
        return 1;
    case WMUS_AUTOMOVE_PRODUCTION_PHASE:
        // These two are the only buttons that refresh latches, so only they need releasing.
        for (int id : {AutoMoveBegin, AutoMoveDestination}) setLatch(id, false);
        for (int id : {AutoMoveBegin, AutoMoveDestination, AutoMoveRun, AutoMoveStore, AutoMoveEnd}) {
            enable(id, false);
            redrawButton(id);
        }
        return 1;
    default: return 0;
    }
}
