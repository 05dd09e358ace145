// Worker threads, the answer event hand-shake and bit arrays.
#include "framework/bitarray.h"
#include "framework/event.h"
#include "framework/thread.h"

#include <gtest/gtest.h>

#include <vector>

#include <atomic>

namespace {

// Polls the stop flag, as every worker does.
class PollingThread : public ktCThread {
public:
    explicit PollingThread(std::atomic<int>* destroyed = nullptr) : destroyed_(destroyed) {}
    ~PollingThread() override
    {
        if (destroyed_) ++*destroyed_;
    }
    void run() override
    {
        ranOn = GetCurrentThreadId();
        while (!isStopRequested()) Sleep(5);
    }
    std::atomic<DWORD> ranOn{0};

private:
    std::atomic<int>* destroyed_;
};

// Ignores the stop flag until released.
class StubbornThread : public ktCThread {
public:
    void run() override { release.wait(10000); }
    ktCEvent release{0, true};
};

// Returns at once.
class ShortThread : public ktCThread {
public:
    explicit ShortThread(std::atomic<int>* destroyed) : destroyed_(destroyed) {}
    ~ShortThread() override { ++*destroyed_; }
    void run() override {}

private:
    std::atomic<int>* destroyed_;
};

DWORD elapsedSince(DWORD start)
{
    return GetTickCount() - start;
}

bool waitFor(const std::atomic<int>& value, int wanted, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    while (value.load() != wanted && elapsedSince(start) < timeoutMs) Sleep(2);
    return value.load() == wanted;
}

}  // namespace

TEST(Thread, StopOfAThreadNeverStartedAnswersAtOnce)
{
    PollingThread thread;
    DWORD start = GetTickCount();
    EXPECT_TRUE(thread.stop(5000));
    EXPECT_LT(elapsedSince(start), 100u);
    EXPECT_FALSE(thread.started);
}

TEST(Thread, StartRunsOnItsOwnThreadAndStopEndsIt)
{
    PollingThread thread;
    thread.start();
    EXPECT_TRUE(thread.started);
    EXPECT_NE(thread.threadHandle, nullptr);
    DWORD start = GetTickCount();
    while (!thread.ranOn && elapsedSince(start) < 2000) Sleep(1);
    EXPECT_EQ(thread.ranOn.load(), thread.threadId);
    EXPECT_NE(thread.threadId, GetCurrentThreadId());
    EXPECT_FALSE(thread.isFinished());

    EXPECT_TRUE(thread.stop(2000));
    EXPECT_TRUE(thread.isFinished());
    // A second stop after the end answers at once, and so does a third.
    start = GetTickCount();
    EXPECT_TRUE(thread.stop(3000));
    EXPECT_TRUE(thread.stop(3000));
    EXPECT_LT(elapsedSince(start), 100u);
}

TEST(Thread, StopAfterRunReturnedAnswersAtOnce)
{
    std::atomic<int> destroyed{0};
    ShortThread thread(&destroyed);
    thread.start();
    ASSERT_TRUE(thread.doneEvent->wait(2000));
    DWORD start = GetTickCount();
    EXPECT_TRUE(thread.stop(3000));
    EXPECT_LT(elapsedSince(start), 100u);
}

TEST(Thread, StopTimesOutWhenRunIgnoresTheFlag)
{
    StubbornThread thread;
    thread.start();
    DWORD start = GetTickCount();
    EXPECT_FALSE(thread.stop(500));
    DWORD waited = elapsedSince(start);
    EXPECT_GE(waited, 450u);
    EXPECT_LT(waited, 2000u);
    EXPECT_TRUE(thread.isStopRequested());
    thread.release.set();
    EXPECT_TRUE(thread.stop(3000));
}

// On its way out the thread calls a window of the thread that stops it,
// as a modal window owned by the main window does when it closes.
TEST(Thread, StopAnswersTheThreadsCallsIntoTheWaitingThread)
{
    HWND target = CreateWindowExA(0, "STATIC", "ab", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(target, nullptr);
    class CallingThread : public ktCThread {
    public:
        explicit CallingThread(HWND target) : target_(target) {}
        void run() override
        {
            while (!isStopRequested()) Sleep(5);
            DWORD_PTR length = 0;
            if (SendMessageTimeoutA(target_, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 10000, &length)) answered = length == 2;
        }
        std::atomic<bool> answered{false};

    private:
        HWND target_;
    } thread(target);
    thread.start();
    EXPECT_TRUE(thread.stop(5000));
    EXPECT_TRUE(thread.answered);
    thread.stop(20000);  // a wait that does not answer leaves the call to time out first
    DestroyWindow(target);
}

TEST(Thread, RequestStopAndDeleteFreesTheObjectOnce)
{
    std::atomic<int> destroyed{0};
    // Running: the thread deletes it when run() returns.
    auto* running = new PollingThread(&destroyed);
    running->start();
    Sleep(20);
    running->requestStopAndDelete();
    EXPECT_TRUE(waitFor(destroyed, 1, 3000));

    // Already ended, or never started: deleted at once.
    auto* ended = new PollingThread(&destroyed);
    ended->start();
    ASSERT_TRUE(ended->stop(2000));
    ended->requestStopAndDelete();
    EXPECT_EQ(destroyed.load(), 2);
    auto* idle = new PollingThread(&destroyed);
    idle->requestStopAndDelete();
    EXPECT_EQ(destroyed.load(), 3);
}

TEST(Thread, HandOverRacingTheEndNeitherLeaksNorFreesTwice)
{
    std::atomic<int> destroyed{0};
    const int kThreads = 200;
    for (int i = 0; i < kThreads; ++i) {
        auto* thread = new ShortThread(&destroyed);
        thread->start();
        if (i % 2) Sleep(0);
        thread->requestStopAndDelete();
    }
    EXPECT_TRUE(waitFor(destroyed, kThreads, 10000));
    Sleep(50);
    EXPECT_EQ(destroyed.load(), kThreads);
}

TEST(Thread, TheOwnerMayFreeTheObjectAsSoonAsStopAnswers)
{
    // The ending thread must not touch the object once stop() can see
    // the end; freeing it at once used to crash the ending thread now and
    // then.
    std::atomic<int> destroyed{0};
    const int kThreads = 400;
    std::vector<HANDLE> ends;
    for (int i = 0; i < kThreads; ++i) {
        auto* thread = new ShortThread(&destroyed);
        thread->start();
        HANDLE end = nullptr;
        ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), thread->threadHandle, GetCurrentProcess(), &end, 0, FALSE,
                                    DUPLICATE_SAME_ACCESS));
        ends.push_back(end);
        ASSERT_TRUE(thread->stop(5000));
        EXPECT_TRUE(thread->isFinished());
        delete thread;
    }
    EXPECT_EQ(destroyed.load(), kThreads);
    for (HANDLE end : ends) {
        ASSERT_EQ(WaitForSingleObject(end, 5000), WAIT_OBJECT_0);
        DWORD code = 1;
        EXPECT_TRUE(GetExitCodeThread(end, &code));
        EXPECT_EQ(code, 0u);
        CloseHandle(end);
    }
}

namespace {

// Asks the user-interface thread a question and waits for the answer.
class AskingThread : public ktCThread {
public:
    explicit AskingThread(DWORD uiThread) : uiThread_(uiThread) {}
    void run() override
    {
        ktCEvent request(-1);
        PostThreadMessageA(uiThread_, WM_APP, 0, reinterpret_cast<LPARAM>(&request));
        if (request.wait(5000)) answer = request.answer;
        // Auto-reset: the one wait consumed the signal.
        signalledAgain = request.wait(0);
    }
    std::atomic<int> answer{-100};
    std::atomic<bool> signalledAgain{true};

private:
    DWORD uiThread_;
};

}  // namespace

TEST(Event, HandShakeBetweenTwoThreads)
{
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // this thread has a queue
    AskingThread thread(GetCurrentThreadId());
    thread.start();
    ktCEvent* request = nullptr;
    DWORD start = GetTickCount();
    while (!request && elapsedSince(start) < 5000) {
        if (PeekMessageA(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE)) request = reinterpret_cast<ktCEvent*>(msg.lParam);
        else Sleep(1);
    }
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->answer, -1);
    request->answerWith(42);
    ASSERT_TRUE(thread.stop(5000));
    EXPECT_EQ(thread.answer.load(), 42);
    EXPECT_FALSE(thread.signalledAgain.load());
}

TEST(Event, ManualResetStaysSignalled)
{
    ktCEvent manual(7, true);
    EXPECT_EQ(manual.answer, 7);
    EXPECT_FALSE(manual.wait(0));
    manual.set();
    EXPECT_TRUE(manual.wait(0));
    EXPECT_TRUE(manual.wait(0));
    manual.reset();
    EXPECT_FALSE(manual.wait(0));
}

TEST(BitArray, LayoutAndEdges)
{
    ktCBitArray bits(10);
    EXPECT_TRUE(bits.valid());
    EXPECT_EQ(bits.count(), 10);
    EXPECT_EQ(bits.byteCount(), 2);
    bits.set(9);
    EXPECT_EQ(bits.bytes()[1], 0x02);
    EXPECT_EQ(bits.bytes()[0], 0x00);
    bits.set(0);
    EXPECT_EQ(bits.bytes()[0], 0x01);
    EXPECT_TRUE(bits.test(0));
    EXPECT_TRUE(bits.test(9));
    EXPECT_FALSE(bits.test(8));
    bits.reset(9);
    EXPECT_FALSE(bits.test(9));

    // Out of range: ignored, tests clear, nothing beyond the bytes changes.
    for (int i : {-1, 10, 16, 1 << 30, -2147483647 - 1}) {
        bits.set(i);
        EXPECT_FALSE(bits.test(i)) << i;
    }
    EXPECT_EQ(bits.bytes()[0], 0x01);
    EXPECT_EQ(bits.bytes()[1], 0x00);

    bits.clear();
    EXPECT_FALSE(bits.test(0));
    bits.set(3);
    bits.resize(17);
    EXPECT_EQ(bits.byteCount(), 3);
    for (int i = 0; i < 17; ++i) EXPECT_FALSE(bits.test(i));
    bits.set(16);
    EXPECT_EQ(bits.bytes()[2], 0x01);

    ktCBitArray empty(0);
    EXPECT_TRUE(empty.valid());
    EXPECT_EQ(empty.bytes(), nullptr);
    empty.set(0);
    EXPECT_FALSE(empty.test(0));
    ktCBitArray negative(-5);
    EXPECT_EQ(negative.count(), 0);
}
