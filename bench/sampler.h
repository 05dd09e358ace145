// A sampling profiler for the benchmarks: a thread that stops the measured
// thread about every millisecond, reads where it is and a few of its
// callers (unwinding its stack from the stopped context) and lets it go on.
// The samples go to a text file, one line a sample, the addresses as the
// program's own (less its load base), for tools/profile-samples to name.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

class VNQCBenchSampler {
public:
    static constexpr int kFrames = 10;

    // Samples the calling thread until stop().
    VNQCBenchSampler()
    {
        DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &target_,
                        THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, 0);
        base_ = reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr));
        worker_ = std::thread([this] { run(); });
    }
    ~VNQCBenchSampler()
    {
        stop();
        CloseHandle(target_);
    }

    void stop()
    {
        running_ = false;
        if (worker_.joinable()) worker_.join();
    }

    // Writes the samples; answers false when the file cannot be written.
    bool write(const char* path) const
    {
        std::FILE* f = std::fopen(path, "w");
        if (!f) return false;
        for (const Sample& s : samples_) {
            for (int k = 0; k < s.count; ++k)
                std::fprintf(f, "%s%llx", k ? " " : "", static_cast<unsigned long long>(s.frames[k]));
            std::fprintf(f, "\n");
        }
        return std::fclose(f) == 0;
    }
    size_t sampleCount() const { return samples_.size(); }

private:
    struct Sample {
        std::uintptr_t frames[kFrames];
        int count;
    };

    void run()
    {
        samples_.reserve(1 << 16);
        while (running_) {
            Sleep(1);
            if (SuspendThread(target_) == static_cast<DWORD>(-1)) continue;
            CONTEXT context{};
            context.ContextFlags = CONTEXT_FULL;
            Sample s{};
            const bool read = GetThreadContext(target_, &context);
            if (read) s = unwind(context);
            ResumeThread(target_);
            // Only now: the stopped thread may hold the heap's lock.
            if (read) samples_.push_back(s);
        }
    }

    Sample unwind(CONTEXT context) const
    {
        Sample s{};
        for (s.count = 0; s.count < kFrames && context.Rip;) {
            s.frames[s.count++] = context.Rip - base_;
            DWORD64 imageBase = 0;
            RUNTIME_FUNCTION* entry = RtlLookupFunctionEntry(context.Rip, &imageBase, nullptr);
            if (!entry) {
                // A leaf function: the return address is on top of the stack.
                context.Rip = *reinterpret_cast<DWORD64*>(context.Rsp);
                context.Rsp += 8;
                continue;
            }
            void* handlerData = nullptr;
            DWORD64 establisher = 0;
            RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, entry, &context, &handlerData, &establisher,
                             nullptr);
        }
        return s;
    }

    HANDLE target_ = nullptr;
    std::uintptr_t base_ = 0;
    std::atomic<bool> running_{true};
    std::vector<Sample> samples_;
    std::thread worker_;
};
