#include "bench/sampleprofiler.h"

// The stack limits of a thread are asked of the system (Windows 8 on).
#if !defined(_WIN32_WINNT) || _WIN32_WINNT < 0x0602
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0602
#endif
#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace vnqprofile {
namespace {

using Stack = std::vector<uint64_t>;

// The part of the main thread's stack copied at each sample.
constexpr size_t kStackCopy = 512 * 1024;
// Zeros after the copy: an unwind step reads a little above the frame it
// starts from, and a zero return address ends the walk.
constexpr size_t kCopySlack = 4096;

struct Sampler {
    HANDLE target = nullptr;
    HANDLE thread = nullptr;
    ULONG_PTR stackHigh = 0;
    std::atomic<bool> running{false};
    std::atomic<bool> measuring{false};
    std::map<Stack, uint64_t> counts;
    uint64_t samples = 0;
    uint64_t failed = 0;
    std::string file;
    std::vector<uint8_t> copy;
};

Sampler& sampler()
{
    static Sampler s;
    return s;
}

// Walks a copy of the stack: while the main thread is stopped nothing but
// a plain copy happens (it may hold the heap's or the loader's lock, which
// the unwind functions take). Registers that point into the stack are moved
// into the copy; the return addresses found are code addresses and kept.
Stack walk(CONTEXT context, uint64_t originalRsp, size_t copied)
{
    Sampler& s = sampler();
    const uint64_t copyBase = reinterpret_cast<uint64_t>(s.copy.data());
    const uint64_t copyEnd = copyBase + copied;
    auto rebase = [&](DWORD64& r) {
        if (r >= originalRsp && r < originalRsp + copied) r = r - originalRsp + copyBase;
    };
    rebase(context.Rsp);
    rebase(context.Rbp);
    Stack stack;
    for (int depth = 0; depth <= kSampleDepth && context.Rip != 0; ++depth) {
        stack.push_back(context.Rip);
        if (context.Rsp < copyBase || context.Rsp >= copyEnd) break;
        DWORD64 imageBase = 0;
        PRUNTIME_FUNCTION entry = RtlLookupFunctionEntry(context.Rip, &imageBase, nullptr);
        if (!entry) {
            // A leaf function without unwind information: its return
            // address is on top of the stack.
            context.Rip = *reinterpret_cast<DWORD64*>(context.Rsp);
            context.Rsp += 8;
            continue;
        }
        void* handlerData = nullptr;
        DWORD64 establisher = 0;
        RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, entry, &context, &handlerData,
                         &establisher, nullptr);
        rebase(context.Rbp);
    }
    return stack;
}

DWORD WINAPI sampleLoop(void*)
{
    Sampler& s = sampler();
    timeBeginPeriod(1);
    while (s.running.load()) {
        Sleep(1);
        if (!s.measuring.load()) continue;
        if (SuspendThread(s.target) == DWORD(-1)) break;
        CONTEXT context{};
        context.ContextFlags = CONTEXT_FULL;
        size_t copied = 0;
        const bool have = GetThreadContext(s.target, &context) != 0 && context.Rsp < s.stackHigh;
        if (have) {
            copied = static_cast<size_t>(std::min<uint64_t>(s.stackHigh - context.Rsp, kStackCopy));
            std::memcpy(s.copy.data(), reinterpret_cast<const void*>(context.Rsp), copied);
            std::memset(s.copy.data() + copied, 0, kCopySlack);
        }
        ResumeThread(s.target);
        if (!have) {
            ++s.failed;
            continue;
        }
        ++s.counts[walk(context, context.Rsp, copied)];
        ++s.samples;
    }
    timeEndPeriod(1);
    return 0;
}

void writeCounts()
{
    Sampler& s = sampler();
    FILE* f = std::fopen(s.file.c_str(), "w");
    if (!f) {
        std::fprintf(stderr, "profile: cannot write %s\n", s.file.c_str());
        return;
    }
    std::fprintf(f, "base %llx\n", static_cast<unsigned long long>(
                                       reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr))));
    std::fprintf(f, "samples %llu failed %llu\n", static_cast<unsigned long long>(s.samples),
                 static_cast<unsigned long long>(s.failed));
    for (const auto& [stack, count] : s.counts) {
        std::fprintf(f, "%llu", static_cast<unsigned long long>(count));
        for (uint64_t a : stack) std::fprintf(f, " %llx", static_cast<unsigned long long>(a));
        std::fputc('\n', f);
    }
    std::fclose(f);
    std::fprintf(stderr, "profile: %llu samples written to %s\n",
                 static_cast<unsigned long long>(s.samples), s.file.c_str());
}

}  // namespace

void startIfAsked()
{
    Sampler& s = sampler();
    if (s.running.load()) return;
    const char* file = std::getenv("VNQ_PROFILE");
    if (!file || !*file) return;
    s.file = file;
    s.copy.assign(kStackCopy + kCopySlack, 0);
    ULONG_PTR stackLow = 0;
    GetCurrentThreadStackLimits(&stackLow, &s.stackHigh);
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &s.target,
                         THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE,
                         0)) {
        std::fprintf(stderr, "profile: cannot open the main thread\n");
        return;
    }
    s.running = true;
    s.thread = CreateThread(nullptr, 0, sampleLoop, nullptr, 0, nullptr);
    SetThreadPriority(s.thread, THREAD_PRIORITY_HIGHEST);
    std::atexit(stop);
}

void setMeasuring(bool on)
{
    sampler().measuring = on;
}

void stop()
{
    Sampler& s = sampler();
    if (!s.running.exchange(false)) return;
    WaitForSingleObject(s.thread, INFINITE);
    CloseHandle(s.thread);
    CloseHandle(s.target);
    writeCounts();
}

}  // namespace vnqprofile
