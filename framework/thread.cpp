#include "framework/thread.h"

#include "framework/app.h"
#include "framework/error.h"

#include <process.h>

ktCThread::ktCThread() : doneEvent(std::make_unique<ktCEvent>(0, true)) {}

ktCThread::~ktCThread()
{
    stopRequested = true;
    if (threadHandle) CloseHandle(threadHandle);
}

void ktCThread::start()
{
    if (started && !isFinished()) return;
    if (threadHandle) {
        CloseHandle(threadHandle);
        threadHandle = nullptr;
    }
    doneEvent->reset();
    stopRequested = false;
    started = true;
    if (!DuplicateHandle(GetCurrentProcess(), doneEvent->event, GetCurrentProcess(), &threadDoneEvent_, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        threadDoneEvent_ = nullptr;
    }
    end_ = Running;
    unsigned id = 0;
    uintptr_t handle = _beginthreadex(nullptr, 0, &ktCThread::entry, this, 0, &id);
    if (!handle) {
        // No thread: the object counts as ended at once.
        if (threadDoneEvent_) CloseHandle(threadDoneEvent_);
        threadDoneEvent_ = nullptr;
        end_ = EndedFirst;
        doneEvent->set();
        return;
    }
    threadId = id;
    threadHandle = reinterpret_cast<HANDLE>(handle);
}

unsigned __stdcall ktCThread::entry(void* p)
{
    auto* self = static_cast<ktCThread*>(p);
    seedRandomFromClock();
    guardCallback(nullptr, 0, [self] {
        self->run();
        return 0;
    });
    HANDLE done = self->threadDoneEvent_;
    int expected = Running;
    if (!self->end_.compare_exchange_strong(expected, EndedFirst)) {
        // Handed over while running: the object is this thread's to free.
        delete self;
    }
    // From here on the owner may free the object: only the thread's own
    // handle is used.
    if (done) {
        SetEvent(done);
        CloseHandle(done);
    }
    return 0;
}

bool ktCThread::stop(DWORD timeoutMs)
{
    if (!started) return true;
    stopRequested = true;
    if (isFinished()) return true;
    const DWORD begun = GetTickCount();
    for (;;) {
        DWORD left = INFINITE;
        if (timeoutMs != INFINITE) {
            const DWORD spent = GetTickCount() - begun;
            if (spent >= timeoutMs) return isFinished();
            left = timeoutMs - spent;
        }
        const DWORD woken = MsgWaitForMultipleObjects(1, &doneEvent->event, FALSE, left, QS_SENDMESSAGE);
        if (woken == WAIT_OBJECT_0) return true;
        if (woken != WAIT_OBJECT_0 + 1) return isFinished();
        // Only sent messages are answered here; posted ones wait for the
        // caller's own loop.
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

void ktCThread::requestStopAndDelete()
{
    stopRequested = true;
    if (started) {
        int expected = Running;
        // Still running: the thread frees the object when run() returns.
        if (end_.compare_exchange_strong(expected, HandedOver)) return;
    }
    delete this;
}
