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
    if (started && !finished) return;
    if (threadHandle) {
        CloseHandle(threadHandle);
        threadHandle = nullptr;
    }
    doneEvent->reset();
    finished = false;
    stopRequested = false;
    started = true;
    unsigned id = 0;
    uintptr_t handle = _beginthreadex(nullptr, 0, &ktCThread::entry, this, 0, &id);
    if (!handle) {
        // No thread: the object counts as ended at once.
        finished = true;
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
    bool deleteSelf;
    {
        std::lock_guard<std::mutex> lock(self->endLock_);
        self->finished = true;
        self->doneEvent->set();
        deleteSelf = self->autoDelete;
    }
    // Without autoDelete the owner may free the object from here on.
    if (deleteSelf) delete self;
    return 0;
}

bool ktCThread::stop(DWORD timeoutMs)
{
    if (!started) return true;
    stopRequested = true;
    if (finished) return true;
    return doneEvent->wait(timeoutMs);
}

void ktCThread::requestStopAndDelete()
{
    bool deleteNow;
    {
        std::lock_guard<std::mutex> lock(endLock_);
        stopRequested = true;
        deleteNow = !started || finished;
        if (!deleteNow) autoDelete = true;
    }
    if (deleteNow) delete this;
}
