// An event with an answer value: the request record of every hand-shake
// between a worker thread and the user-interface thread. The answering
// side stores the answer, then sets the event; the asking side waits on
// the event, then reads the answer.
#pragma once

#include <windows.h>

class ktCEvent {
public:
    explicit ktCEvent(int initialAnswer = 0, bool manualReset = false)
        : answer(initialAnswer), event(CreateEventA(nullptr, manualReset ? TRUE : FALSE, FALSE, nullptr))
    {
    }
    ~ktCEvent()
    {
        if (event) CloseHandle(event);
    }
    ktCEvent(const ktCEvent&) = delete;
    ktCEvent& operator=(const ktCEvent&) = delete;

    void set() { SetEvent(event); }
    void reset() { ResetEvent(event); }
    // Stores the answer, then wakes the asking side.
    void answerWith(int value)
    {
        answer = value;
        SetEvent(event);
    }
    // True when the event came within timeoutMs.
    bool wait(DWORD timeoutMs) { return WaitForSingleObject(event, timeoutMs) == WAIT_OBJECT_0; }

    int answer;
    HANDLE event;
};
