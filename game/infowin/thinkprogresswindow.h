// The small palette shown while the computer plays a country's Action
// phase: an animated picture, a progress bar in the country's colour with
// its percentage, and a button with which the user pauses and resumes the
// computer or, in a delegated turn, takes the turn back. The main window
// makes it on WMUS_OPEN_THINKPROGRESS and destroys it on
// WMUS_CLOSE_THINKPROGRESS. The phase thread is busy meanwhile, so the
// window's own poll thread animates the picture, watches the left button
// for clicks on the button and shows the values the main window passes on. The poll thread and the user-interface thread
// share the picture and the value under the window's lock.
#pragma once

#include "framework/bitmap.h"
#include "framework/thread.h"
#include "framework/window.h"

#include <memory>
#include <atomic>
#include <mutex>

class VNQCThinkProgressWindow;

// Messages the window takes (besides the values the main window passes on
// from its WMUS_THINK_PROGRESS).
enum ThinkProgressMessage : UINT {
    WMUS_THINK_NOTHING = WM_USER + 105,
    WMUS_THINK_FACE_RUNNING = WM_USER + 106,   // button face 0
    WMUS_THINK_FACE_WAITING = WM_USER + 107,   // button face 1
    WMUS_THINK_RESUMED = WM_USER + 108,        // face 1 pressed, then face 0
    WMUS_THINK_PAUSED = WM_USER + 109,         // face 0 pressed, then face 1
};
class VNQCThinkProgressPoll : public ktCThread {
public:
    explicit VNQCThinkProgressPoll(VNQCThinkProgressWindow& window) : window_(window) {}
    void run() override;

private:
    VNQCThinkProgressWindow& window_;
};

class VNQCThinkProgressWindow : public ktCWindow {
public:
    static constexpr const char* kClassName = "VNQC_THINKPROGRESSWINDOW_CNAME";
    static constexpr int kWidth = 296;
    static constexpr int kHeight = 88;
    static constexpr RECT kButton = {232, 12, 280, 36};

    VNQCThinkProgressWindow(ktCWindow* mainWindow, bool openFlag);
    ~VNQCThinkProgressWindow() override;

    bool create() override;
    int onMessage(WindowMessage& m) override;

    // The value to show and whether the phase thread waits until it is shown.
    void passRequest(int value, bool signalWhenShown);
    // Whether clicks on the button count; answers the new state.
    int setRunState(int flag);
    void drawButton(int face, bool pressed);

    // What the window shows now, for its callers and tests.
    int shownValue() const;
    int buttonFace() const;
    bool isButtonPressed() const;
    bool hasPictures() const { return picturesLoaded_; }

    // One step of the poll loop (the thread runs it every 100 ms).
    void pollStep();

private:
    friend class VNQCThinkProgressPoll;
    // onButton: the click was on the button (the poll asks the cursor).
    void handleClick(bool onButton);
    // One click however many ways it arrives: false for a second report
    // within a press's time of the first.
    bool takeClick();
    void drawInto(HDC dc, int face, bool pressed);
    void paintFrameAndBar();
    bool cursorOnButton() const;
    void pressAndRelease(int pressedFace, int nextFace);

    mutable std::mutex lock_;
    ktCBitmap background_;
    ktCBitmap sprites_;
    bool picturesLoaded_ = false;
    std::unique_ptr<VNQCThinkProgressPoll> poll_;
    int buttonEnabled_ = 1;
    bool buttonFixedOff_ = false;
    int country_ = 0;
    bool openFlag_ = false;
    bool delegated_ = false;
    int frame_ = 0;
    int shownValue_ = -1;
    int value_ = 0;
    bool signalWhenShown_ = false;
    int face_ = 0;
    bool pressed_ = false;
    bool buttonWasDown_ = false;
    std::atomic<DWORD> lastClickTick_{0};
    std::atomic<bool> anyClickTaken_{false};
};

// Gives the main window's progress slot its maker.
// The slot maker the program gives the main window.
ktCWindow* makeThinkProgressWindow(ktCWindow* owner, ktCWindow*);
void installThinkProgressWindow();
