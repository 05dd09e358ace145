// Worker-thread base: a subclass supplies run(), which polls
// stopRequested; the owner starts the thread, asks it to stop and waits
// for its end with a time-out, or hands the object over to the thread
// (requestStopAndDelete), which then deletes it when run() returns.
#pragma once

#include "framework/event.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>

class ktCThread {
public:
    ktCThread();
    // Does not wait: the owner stops the thread before destroying it,
    // unless it handed the object over with requestStopAndDelete.
    virtual ~ktCThread();
    ktCThread(const ktCThread&) = delete;
    ktCThread& operator=(const ktCThread&) = delete;

    // The thread's body; returns when stopRequested is set.
    virtual void run() = 0;

    // Starts the thread; does nothing while it is running.
    void start();
    // Asks run() to return and waits up to timeoutMs: true when the thread
    // has ended (at once when it never started or has already ended).
    // While it waits, window calls the thread makes into the caller's
    // thread are answered: a thread that is ending inside a window owned by
    // the caller's windows cannot wait for the caller forever.
    bool stop(DWORD timeoutMs);
    // Asks run() to return; the thread deletes the object when it has (at
    // once, here, when it has already ended or never started). The caller
    // must not touch the object afterwards.
    void requestStopAndDelete();

    bool isStopRequested() const { return stopRequested.load(); }

    bool isFinished() const { return end_.load() == EndedFirst; }

    unsigned threadId = 0;
    std::unique_ptr<ktCEvent> doneEvent;  // set, and left set, when run() has returned
    std::atomic<bool> stopRequested{false};
    HANDLE threadHandle = nullptr;
    std::atomic<bool> started{false};

private:
    static unsigned __stdcall entry(void* self);
    // Who owns the object once run() has returned: the owner (the thread
    // ended first) or the thread (the owner handed it over first). One
    // compare-and-swap decides, so neither side touches the object after
    // the other may have freed it.
    enum EndState { Running = 0, EndedFirst = 1, HandedOver = 2 };
    std::atomic<int> end_{Running};
    // The thread's own handle of doneEvent, so that it can signal the end
    // after it has let go of the object.
    HANDLE threadDoneEvent_ = nullptr;
};
