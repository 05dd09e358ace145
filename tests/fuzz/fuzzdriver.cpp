/*
 * Runs a family of mutated inputs through a caller's attempt and counts how each one ends. For
 * every planned input, runFuzzFamily copies a good file, mutates it from a seed, notes its
 * description in shared state and calls the attempt. An exception filter and a watchdog thread use
 * that state to name the input when the process crashes or an attempt takes too long, and both
 * then end the process. Attempts may call back to set the stage, count turns or ask which good
 * file is in use.
 */
#include "tests/fuzz/fuzzdriver.h"

#include "framework/error.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// The input being tried, for the crash and hang reports (read by the
// exception filter and the watchdog, which may run on any thread).
std::mutex currentLock;
// Fixed storage, so that a report can print it without the heap. A longer description is cut to
// 1023 characters.
char currentInput[1024] = "";
// Only the pointer is kept, so a stage name has to outlive its use here, as a string literal does.
std::atomic<const char*> currentStage{""};
std::atomic<DWORD> inputStarted{0};
std::atomic<bool> inputRunning{false};
std::atomic<unsigned long> currentHangMs{60000};
std::atomic<int> turnsPlayed{0};
std::size_t goodFileIndex = 0;

void report(const char* what)
{
    // No allocation: the heap may be what broke.
    std::fprintf(stderr, "\nFUZZ %s while %s %s\n", what, currentStage.load(), currentInput);
    std::fprintf(stdout, "\nFUZZ %s while %s %s\n", what, currentStage.load(), currentInput);
    // Flushed by hand because the callers go on to TerminateProcess, which drops whatever the C
    // streams still hold.
    std::fflush(stderr);
    std::fflush(stdout);
}

LONG WINAPI onCrash(EXCEPTION_POINTERS* info)
{
    char what[96];
    std::snprintf(what, sizeof what, "CRASHED (exception %08lx at %p)",
                  static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode),
                  info->ExceptionRecord->ExceptionAddress);
    report(what);
    // Ends at once without running destructors, which could fail again in a damaged process. Exit
    // code 3 means a crash and 4, in watch, a hang.
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

void watch()
{
    for (;;) {
        Sleep(250);
        if (!inputRunning) continue;
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to
        // 0x00000100 is 512 ms. As the loop wakes every 250 ms, a limit of 20000 is noticed up to
        // about 250 ms late.
        if (GetTickCount() - inputStarted.load() > currentHangMs.load()) {
            report("HUNG");
            TerminateProcess(GetCurrentProcess(), 4);
        }
    }
}

void installGuards()
{
    // Several families run in one process, but the filter and the thread are set up only once. The
    // detached thread lives until the process ends.
    static std::once_flag once;
    std::call_once(once, [] {
        SetUnhandledExceptionFilter(onCrash);
        std::thread(watch).detach();
    });
}

std::uint64_t envNumber(const char* name, std::uint64_t fallback)
{
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    // Base 0 accepts hexadecimal as well, so "0x10" gives 16, but a leading zero means octal:
    // "010" gives 8.
    return std::strtoull(v, nullptr, 0);
}

}  // namespace

void setFuzzStage(const char* stage)
{
    currentStage = stage;
}

std::size_t fuzzGoodFileIndex()
{
    return goodFileIndex;
}

void countFuzzTurn()
{
    ++turnsPlayed;
}

FuzzCounts runFuzzFamily(const FuzzFamily& family, const FuzzAttempt& attempt)
{
    installGuards();
    const std::uint64_t seed = envNumber("VNQ_FUZZ_SEED", 1);
    const std::uint64_t count = envNumber("VNQ_FUZZ_COUNT", static_cast<std::uint64_t>(family.boundedCount));
    const std::uint64_t first = envNumber("VNQ_FUZZ_FIRST", 0);
    currentHangMs = family.hangMs;
    FuzzCounts counts;
    turnsPlayed = 0;
    const DWORD began = GetTickCount();
    // The found inputs first, then the run's own.
    struct Planned {
        std::uint64_t seed, index, goodFile;
    };
    std::vector<Planned> plan;
    // Found inputs keep the seed and index they were found with, whatever the environment asks
    // for. The remainder keeps the file number in range; the family needs at least one good file.
    for (const FuzzFound& f : family.found) plan.push_back({f.seed, f.index, f.goodFile % family.goodFiles.size()});
    // The good file follows from the input's number, not its place in the run. With three good
    // files, inputs 10 to 12 use files 1, 2 and 0.
    for (std::uint64_t i = first; i < first + count; ++i) plan.push_back({seed, i, i % family.goodFiles.size()});
    for (const Planned& p : plan) {
        const std::uint64_t i = p.index;
        // The seed depends on run seed, family name and index, not on earlier inputs, so
        // VNQ_FUZZ_FIRST with a count of 1 repeats a single input.
        const std::uint64_t inputSeed = fuzzInputSeed(p.seed, family.name, i);
        goodFileIndex = static_cast<std::size_t>(p.goodFile);
        std::vector<std::uint8_t> input = family.goodFiles[goodFileIndex];
        const std::string what = mutateBytes(input, inputSeed, family.kind);
        char head[160];
        std::snprintf(head, sizeof head, "%s input %llu (run seed %llu, good file %llu): ", family.name.c_str(),
                      static_cast<unsigned long long>(i), static_cast<unsigned long long>(p.seed),
                      static_cast<unsigned long long>(p.goodFile));
        const std::string described = head + what;
        {
            std::lock_guard<std::mutex> hold(currentLock);
            std::snprintf(currentInput, sizeof currentInput, "%s", described.c_str());
        }
        if (const char* keep = std::getenv("VNQ_FUZZ_KEEP"); keep && *keep) {
            // The input as a file, to look at or to load by hand.
            auto keepFile = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
                if (FILE* f = std::fopen((std::string(keep) + "\\" + family.name + "-" + name).c_str(), "wb")) {
                    std::fwrite(bytes.data(), 1, bytes.size(), f);
                    std::fclose(f);
                }
            };
            keepFile(std::to_string(i) + ".bin", input);
            keepFile("good" + std::to_string(goodFileIndex) + ".bin", family.goodFiles[goodFileIndex]);
        }
        setFuzzStage("reading");
        // The start time is set before the running flag; the other way round, the watchdog could
        // measure from the previous input's start and report a hang.
        inputStarted = GetTickCount();
        inputRunning = true;
        ++counts.inputs;
        std::string fault;
        try {
            // Each input ends as refused, loaded or escaped, so these three add up to the inputs.
            // Played and faulty ones are counted within loaded.
            switch (attempt(input, fault)) {
            case FuzzOutcome::Refused: ++counts.refused; break;
            case FuzzOutcome::Loaded: ++counts.loaded; break;
            case FuzzOutcome::Played: ++counts.loaded; ++counts.played; break;
            case FuzzOutcome::Fault:
                ++counts.loaded;
                ++counts.faults;
                // Only the first 20 reports are kept, while the counters go on.
                if (counts.reports.size() < 20) counts.reports.push_back(described + ": " + fault);
                break;
            }
        } catch (ktCError* e) {
            ++counts.escaped;
            if (counts.reports.size() < 20) counts.reports.push_back(described + ": error escaped: " + e->caption());
            delete e;
        } catch (const std::exception& e) {
            ++counts.escaped;
            if (counts.reports.size() < 20) counts.reports.push_back(described + ": exception escaped: " + e.what());
        } catch (...) {
            ++counts.escaped;
            if (counts.reports.size() < 20) counts.reports.push_back(described + ": exception escaped");
        }
        // Reached after exceptions too, since every kind is caught above; the time between inputs
        // is thus not watched.
        inputRunning = false;
        // A long run tells how far it has come.
        if (counts.inputs % 1000 == 0) {
            std::printf("fuzz %s: %d inputs so far: refused %d, loaded %d, played %d, escaped %d, invariant faults %d; "
                        "%.1f s\n",
                        family.name.c_str(), counts.inputs, counts.refused, counts.loaded, counts.played, counts.escaped,
                        counts.faults, (GetTickCount() - began) / 1000.0);
            std::fflush(stdout);
        }
    }
    counts.seconds = (GetTickCount() - began) / 1000.0;
    counts.turns = turnsPlayed;
    // A crash or hang ends the process before this summary, so it shows in the line from report
    // and the exit code.
    std::printf("fuzz %s: %d inputs (seed %llu from %llu): refused %d, loaded %d, played %d, crashed %d, hung %d, "
                "escaped %d, invariant faults %d; %d computer turns; %.1f s\n",
                family.name.c_str(), counts.inputs, static_cast<unsigned long long>(seed),
                static_cast<unsigned long long>(first), counts.refused, counts.loaded, counts.played, counts.crashed,
                counts.hung, counts.escaped, counts.faults, counts.turns, counts.seconds);
    for (const std::string& r : counts.reports) std::printf("  %s\n", r.c_str());
    std::fflush(stdout);
    return counts;
}
