/*
 * Drains the thread's message queue, then tests the condition, and repeats until it holds or the
 * time runs out.
 */
#include "tests/support/pump.h"

namespace {

void dispatchPending()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        dispatchPending();
        if (done()) return true;
        if (GetTickCount() - start >= timeoutMs) return done();
        // Sleeps until input comes or 10 ms pass, so a condition changed by another thread is
        // noticed too.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void pumpFor(DWORD milliseconds)
{
    pumpUntil([] { return false; }, milliseconds);
}
