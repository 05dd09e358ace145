/*
 * Draws a small popup with an animated picture, a percentage bar and one button that pauses,
 * resumes or takes back a running turn. Two threads share it: the window's own thread handles
 * messages, while a poll thread looks at the mouse and advances the picture about every 100 ms.
 * Progress messages only store a value, which the poll thread paints at its next step. One mutex
 * guards the off-screen background, the button state and the progress values. The poll starts only
 * once the window exists and has to end before the window goes.
 */
#include "game/infowin/thinkprogresswindow.h"

#include "framework/app.h"
#include "framework/dc.h"
#include "game/ai/thinkwork.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/shell/mainwindow.h"
#include "game/shell/toolwindows.h"
#include "game/shell/windowhelpers.h"

#include <cstdio>

namespace {

constexpr int kFrames = 6;
constexpr int kPollMs = 100;
constexpr int kPressMs = 500;
// A real press is seen by the poll and received as a message within this.
constexpr DWORD kClickSpanMs = 300;
constexpr int kBarWidth = 200;
constexpr POINT kFramePos = {8, 12};
constexpr POINT kBarPos = {80, 42};

}  // namespace

// Body of the poll thread. The first GetAsyncKeyState() call is made only to use up its
// pressed-since bit, and the shared click flag is cleared for the same reason.
void VNQCThinkProgressPoll::run()
{
    // A click from before the window existed does not count.
    GetAsyncKeyState(VK_LBUTTON);
    thinkClickSeen() = false;
    while (!stopRequested) {
        window_.pollStep();
        // The wait is cut into 20 ms slices so that a stop request is noticed quickly:
        // stop(INFINITE) blocks its caller until this loop ends.
        for (int slept = 0; slept < kPollMs && !stopRequested; slept += 20) Sleep(20);
    }
}

VNQCThinkProgressWindow::VNQCThinkProgressWindow(ktCWindow* mainWindow, bool openFlag)
    : ktCWindow(kClassName, mainWindow, 0), openFlag_(openFlag)
{
    habits.keepInWorkArea = true;
    habits.placementName = kClassName;
    VNQCGame* game = theGame();
    country_ = game ? game->progress().currentCountry : 0;
    delegated_ = game && game->isDelegated();
    style = WS_POPUP | WS_CLIPSIBLINGS;
    exStyle = WS_EX_TOOLWINDOW;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    text = "";
    // The window starts at the right edge of the information panel, level with the top of the main
    // window's client area. Without a main window the same numbers serve as screen coordinates.
    POINT origin{VNQCGame::infoPanelWidth(), 0};
    if (mainWindow && mainWindow->hwnd) ClientToScreen(mainWindow->hwnd, &origin);
    x = origin.x;
    y = origin.y;
    cx = kWidth;
    cy = kHeight;
    try {
        const std::string path = dataPath("think.bmp", DataFolderBitmap);
        // A recorded game's player, and a network replay, see the plain
        // background that offers no stop.
        const bool restricted = game && game->isRunning() && game->isMailGame() && !openFlag_;
        const int x0 = restricted || (game && game->isNetworkPlay() && game->automaticReplayFlag()) ? 296 : 0;
        // The picture file holds several backgrounds side by side. The delegated one is the part
        // from (296, 160) to (592, 248), which is 296 by 88 pixels; the others start at the top,
        // at x 0 or 296.
        if (delegated_) background_.loadFilePart(path.c_str(), 296, 160, 592, 248);
        else background_.loadFilePart(path.c_str(), x0, 0, x0 + kWidth, kHeight);
        sprites_.loadFile(path.c_str());
        picturesLoaded_ = true;
    } catch (const std::exception&) {
        // Without its picture the palette still counts and answers its button.
        picturesLoaded_ = false;
    }
    if (picturesLoaded_) {
        HDC screen = GetDC(nullptr);
        {
            ktCMemoryDC back(screen, background_.handle());
            ktCMemoryDC sprites(screen, sprites_.handle());
            // Puts the first animation frame into the background, so that a paint arriving before
            // the first poll step already shows it.
            BitBlt(back.hdc, kFramePos.x, kFramePos.y, 72, 68, sprites.hdc, 200, 88, SRCCOPY);
        }
        ReleaseDC(nullptr, screen);
    }
}

VNQCThinkProgressWindow::~VNQCThinkProgressWindow()
{
    // Covers a window that is deleted without having received WM_DESTROY. The poll holds a
    // reference to this object, so it must end before the members are destroyed.
    if (poll_) {
        poll_->stop(INFINITE);
        poll_.reset();
    }
}

bool VNQCThinkProgressWindow::create()
{
    if (!ktCWindow::create()) return false;
    restorePlacement(kClassName, false, false);
    VNQCGame* game = theGame();
    // A recorded game's player may not stop another's turn, and a network
    // game without its connection cannot: the button stays off.
    const bool restricted = game && game->isRunning() && game->isMailGame();
    // buttonFixedOff_ makes the refusal permanent: setRunState() then returns 0 and can't enable
    // the button later. A delegated turn is exempt, because its button takes the turn back instead
    // of stopping it.
    if (game && !delegated_ && (restricted || (game->isNetworkPlay() && !game->networkSession().isActive()))) {
        buttonEnabled_ = 0;
        buttonFixedOff_ = true;
    } else {
        drawButton(game && game->isUiRequestPending() ? 1 : 0, false);
    }
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Stays hidden while the main window is hidden or minimised, and is shown without taking the
    // focus.
    if (parent && parent->hwnd && IsWindowVisible(parent->hwnd) && !IsIconic(parent->hwnd)) {
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        UpdateWindow(hwnd);
    }
    // Started last, since pollStep() uses hwnd and the button state set above.
    poll_ = std::make_unique<VNQCThinkProgressPoll>(*this);
    poll_->start();
    return true;
}

void VNQCThinkProgressWindow::passRequest(int value, bool signalWhenShown)
{
    // Only the newest value is kept: if 30 and 40 arrive between two poll steps, only 40 is
    // painted. The signal request is combined with "or", so a later call without it can't cancel
    // one still waiting.
    std::lock_guard<std::mutex> hold(lock_);
    value_ = value;
    signalWhenShown_ = signalWhenShown_ || signalWhenShown;
}

int VNQCThinkProgressWindow::setRunState(int flag)
{
    std::lock_guard<std::mutex> hold(lock_);
    if (buttonFixedOff_) return 0;
    buttonEnabled_ = flag;
    return flag;
}

int VNQCThinkProgressWindow::shownValue() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return shownValue_;
}

int VNQCThinkProgressWindow::buttonFace() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return face_;
}

bool VNQCThinkProgressWindow::isButtonPressed() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return pressed_;
}

// Copies one 48 by 24 button picture from the sprite sheet. Normally the face picks the column and
// the press the row: face 1, pressed, is at (248, 184). A delegated button has a single face, so
// there the press picks the column.
void VNQCThinkProgressWindow::drawInto(HDC dc, int face, bool pressed)
{
    if (!picturesLoaded_) return;
    ktCMemoryDC sprites(dc, sprites_.handle());
    int sx, sy;
    if (delegated_) {
        sx = pressed ? 248 : 200;
        sy = 208;
    } else {
        sx = 200 + 48 * face;
        sy = pressed ? 184 : 160;
    }
    BitBlt(dc, kButton.left, kButton.top, 48, 24, sprites.hdc, sx, sy, SRCCOPY);
}

// Draws the button into the background as well as the window, so that later paints keep it. It
// takes the lock itself, so callers must not hold it.
void VNQCThinkProgressWindow::drawButton(int face, bool pressed)
{
    std::lock_guard<std::mutex> hold(lock_);
    face_ = face;
    pressed_ = pressed;
    if (!picturesLoaded_) return;
    HDC screen = GetDC(hwnd);
    {
        ktCMemoryDC back(screen, background_.handle());
        drawInto(back.hdc, face, pressed);
    }
    // With a null hwnd GetDC() returns the DC of the whole screen, so without this test the button
    // would be drawn on the desktop.
    if (hwnd) drawInto(screen, face, pressed);
    ReleaseDC(hwnd, screen);
}

// Blocks the calling thread for half a second. The lock is not held during the sleep, so the poll
// thread can go on painting the bar.
void VNQCThinkProgressWindow::pressAndRelease(int pressedFace, int nextFace)
{
    drawButton(pressedFace, true);
    Sleep(kPressMs);
    drawButton(nextFace, false);
}

bool VNQCThinkProgressWindow::cursorOnButton() const
{
    POINT p{};
    // WindowFromPoint() rules out a click on another window that covers the button.
    if (!GetCursorPos(&p) || WindowFromPoint(p) != hwnd) return false;
    ScreenToClient(hwnd, &p);
    return p.x >= kButton.left && p.x < kButton.right && p.y >= kButton.top && p.y < kButton.bottom;
}

// Lets one press through when both the poll and the window report it. After a click accepted at
// tick 1000, one at 1080 is refused and one at 1350 accepted. A refused click doesn't move the
// stored tick, and the unsigned subtraction stays right when the tick count wraps.
bool VNQCThinkProgressWindow::takeClick()
{
    const DWORD now = GetTickCount();
    // The first click passes whatever the tick is, because no earlier one exists to compare with.
    if (anyClickTaken_.exchange(true) && now - lastClickTick_.load() < kClickSpanMs) return false;
    lastClickTick_ = now;
    return true;
}

// Runs on either thread: from pollStep() or from WM_LBUTTONDOWN.
void VNQCThinkProgressWindow::handleClick(bool onButton)
{
    VNQCGame* game = theGame();
    if (!game) return;
    {
        // The lock is released at once because drawButton(), called below, takes the same
        // non-recursive mutex.
        std::lock_guard<std::mutex> hold(lock_);
        if (!buttonEnabled_) return;
    }
    // The position is tested first, so a click elsewhere doesn't start the 300 ms span and swallow
    // a real press on the button.
    if (!onButton || !takeClick()) return;
    if (game->deferDuringBattle(false)) return;  // the stop is carried out when the battle ends
    const HWND main = parent ? parent->hwnd : nullptr;
    if (delegated_) {
        if (main) PostMessageA(main, WMUS_THINK_TAKE_TURN_BACK, 0, 0);
        drawButton(0, true);
        Sleep(kPressMs);
        return;
    }
    // The pending request makes the button a toggle: a click while it is set answers the pause,
    // otherwise it asks for one. The press is drawn through posted messages, so its half-second
    // sleep falls on the window's thread.
    if (game->isUiRequestPending()) {
        if (main) PostMessageA(main, WMUS_THINK_ANSWER_PAUSE, 0, 0);
        PostMessageA(hwnd, WMUS_THINK_RESUMED, 0, 0);
        return;
    }
    game->setUiRequestPending();
    PostMessageA(hwnd, WMUS_THINK_PAUSED, 0, 0);
}

void VNQCThinkProgressWindow::paintFrameAndBar()
{
    bool signal = false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        HDC screen = GetDC(hwnd);
        if (picturesLoaded_) {
            ktCMemoryDC back(screen, background_.handle());
            ktCMemoryDC sprites(screen, sprites_.handle());
            BitBlt(back.hdc, kFramePos.x, kFramePos.y, 72, 68, sprites.hdc, 200 + 80 * frame_, 88, SRCCOPY);
            // A frame is 80 pixels wide, but the bar begins at (80, 42) and cuts into its last 8
            // columns. Those are therefore copied only 30 rows high, from 12 to 42, and the other
            // 72 columns in full.
            BitBlt(back.hdc, 80, 12, 8, 30, sprites.hdc, 272 + 80 * frame_, 88, SRCCOPY);
            if (value_ != shownValue_) {
                // Restores the empty bar first; otherwise the old digits, or a longer old bar,
                // would show through.
                BitBlt(back.hdc, kBarPos.x, kBarPos.y, kBarWidth, 16, sprites.hdc, 80, 42, SRCCOPY);
                // 100 per cent fills 200 pixels, so a value of 40 gives 80. The fill comes from
                // one of eight 16-pixel bands chosen by country: country 3 uses the band at row
                // 136.
                const int w = value_ * kBarWidth / 100;
                if (w > 0)
                    BitBlt(back.hdc, kBarPos.x, kBarPos.y, w, 16, sprites.hdc, 0, 88 + 16 * (country_ & 7), SRCCOPY);
                char text[16];
                std::snprintf(text, sizeof text, "%3d%%", value_);
                VNQCGame* game = theGame();
                HGDIOBJ oldFont = game ? SelectObject(back.hdc, game->font(6)) : nullptr;
                SetBkMode(back.hdc, TRANSPARENT);
                // The boxes reach 10 pixels further right than four narrow
                // characters need: in the game's font the per cent sign
                // of " 40%" was cut off at 196.
                static constexpr RECT kOutline[4] = {{168, 42, 206, 56}, {168, 44, 206, 58}, {167, 43, 205, 57},
                                                     {169, 43, 207, 57}};
                // Four black copies, each shifted one pixel up, down, left or right, form an
                // outline around the white text.
                SetTextColor(back.hdc, RGB(0, 0, 0));
                for (RECT r : kOutline) DrawTextA(back.hdc, text, -1, &r, DT_NOPREFIX);
                RECT r{168, 43, 206, 57};
                SetTextColor(back.hdc, RGB(255, 255, 255));
                DrawTextA(back.hdc, text, -1, &r, DT_NOPREFIX);
                if (oldFont) SelectObject(back.hdc, oldFont);
            }
            if (hwnd) {
                BitBlt(screen, 8, 12, 80, 68, back.hdc, 8, 12, SRCCOPY);
                BitBlt(screen, 80, 42, 200, 16, back.hdc, 80, 42, SRCCOPY);
            }
        }
        ReleaseDC(hwnd, screen);
        // Done even without pictures, so that shownValue() and the signal still follow the
        // progress.
        shownValue_ = value_;
        frame_ = (frame_ + 1) % kFrames;
        signal = signalWhenShown_;
        signalWhenShown_ = false;
    }
    // Signalled after the lock is released, so code that wakes up on it can call shownValue()
    // without waiting for this thread.
    if (signal)
        if (VNQCGame* game = theGame()) game->signalThinkProgress();
}

void VNQCThinkProgressWindow::pollStep()
{
    // A press since the last look, or a button that went down since then
    // (the pressed-since bit is not kept for every thread).
    const SHORT state = GetAsyncKeyState(VK_LBUTTON);
    const bool down = (state & 0x8000) != 0;
    const bool clicked = (state & 1) != 0 || (down && !buttonWasDown_);
    buttonWasDown_ = down;
    if (clicked || thinkClickSeen().exchange(false)) handleClick(cursorOnButton());
    paintFrameAndBar();
}

int VNQCThinkProgressWindow::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WMUS_THINK_NOTHING: return 1;
    case WMUS_THINK_FACE_RUNNING: drawButton(0, false); return 1;
    case WMUS_THINK_FACE_WAITING: drawButton(1, false); return 1;
    case WMUS_THINK_RESUMED: pressAndRelease(1, 0); return 1;
    case WMUS_THINK_PAUSED: pressAndRelease(0, 1); return 1;
    case WMUS_THINK_PROGRESS:
        passRequest(static_cast<int>(m.wParam), m.lParam > 0);
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (picturesLoaded_) {
                ktCMemoryDC back(dc, background_.handle());
                BitBlt(dc, 0, 0, kWidth, kHeight, back.hdc, 0, 0, SRCCOPY);
            } else {
                FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            }
        }
        EndPaint(hwnd, &ps);
        m.result = 0;
        return 1;
    }
    case WM_ERASEBKGND: {
        // Copies only the part being erased, from the same place in the background.
        RECT r{};
        GetClipBox(reinterpret_cast<HDC>(m.wParam), &r);
        std::lock_guard<std::mutex> hold(lock_);
        if (picturesLoaded_) {
            ktCMemoryDC back(reinterpret_cast<HDC>(m.wParam), background_.handle());
            BitBlt(reinterpret_cast<HDC>(m.wParam), r.left, r.top, r.right - r.left, r.bottom - r.top, back.hdc,
                   r.left, r.top, SRCCOPY);
        }
        m.result = 1;
        return 1;
    }
    case WM_LBUTTONDOWN: {
        // A click the window receives counts as well as one the poll sees
        // in the button state: a press from another process sets no state.
        const POINT p{static_cast<short>(LOWORD(m.lParam)), static_cast<short>(HIWORD(m.lParam))};
        handleClick(p.x >= kButton.left && p.x < kButton.right && p.y >= kButton.top && p.y < kButton.bottom);
        m.result = 0;
        return 1;
    }
    case WM_NCHITTEST: {
        // The casts to short keep the sign: screen coordinates are negative on a monitor left of
        // or above the main one.
        POINT p{static_cast<short>(LOWORD(m.lParam)), static_cast<short>(HIWORD(m.lParam))};
        ScreenToClient(hwnd, &p);
        const bool onButton =
            p.x >= kButton.left && p.x < kButton.right && p.y >= kButton.top && p.y < kButton.bottom;
        // Calling everything but the button a caption lets the user drag the window by its
        // picture, while the button still receives WM_LBUTTONDOWN.
        m.result = onButton ? HTCLIENT : HTCAPTION;
        return 1;
    }
    // Swallowed, so a close request doesn't reach the default handling that would destroy the
    // window.
    case WM_CLOSE:
    case WM_TIMER: return 1;
    case WM_CTLCOLORBTN: m.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH)); return 1;
    case WM_DESTROY:
        // The poll thread draws into the window: it ends before the window does.
        if (poll_) {
            poll_->stop(INFINITE);
            poll_.reset();
        }
        break;
    default: break;
    }
    return ktCWindow::onMessage(m);
}

ktCWindow* makeThinkProgressWindow(ktCWindow* owner, ktCWindow*)
{
    auto* window = new VNQCThinkProgressWindow(owner, true);
    if (!window->create()) return nullptr;
    return window;
}

void installThinkProgressWindow()
{
    VNQCToolWindowSlots::setMaker(SlotThinkProgress, makeThinkProgressWindow);
}
