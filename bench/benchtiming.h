// Timing of the benchmark cases: each case runs a number of times and one
// line "name: min X us, median Y us" is printed. Groups measure a floor in
// the same run so that the figures read as ratios on a noisy machine.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

struct BenchFigures {
    double minUs = 0;
    double medianUs = 0;
};

// Runs work repetitions times (after one warm-up run) and prints the line.
template <typename Work>
BenchFigures benchCase(const char* name, int repetitions, Work&& work)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    work();
    std::vector<double> us;
    for (int i = 0; i < std::max(repetitions, 5); ++i) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        work();
        QueryPerformanceCounter(&end);
        us.push_back(double(end.QuadPart - start.QuadPart) * 1e6 / double(frequency.QuadPart));
    }
    std::sort(us.begin(), us.end());
    const BenchFigures f{us.front(), us[us.size() / 2]};
    std::printf("%s: min %.1f us, median %.1f us\n", name, f.minUs, f.medianUs);
    std::fflush(stdout);
    return f;
}

// The wall clock, in microseconds.
inline double benchNowUs()
{
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) * 1e6 / double(f.QuadPart);
}

// The line of figures measured elsewhere, one per run.
inline BenchFigures benchReport(std::vector<double> us, const char* name)
{
    std::sort(us.begin(), us.end());
    const BenchFigures f{us.front(), us[us.size() / 2]};
    std::printf("%s: min %.1f us, median %.1f us\n", name, f.minUs, f.medianUs);
    std::fflush(stdout);
    return f;
}

// A ratio line against a floor measured in the same run.
inline void benchRatio(const char* name, const BenchFigures& figures, const BenchFigures& floor)
{
    std::printf("%s: %.2f x floor (min), %.2f x floor (median)\n", name, figures.minUs / floor.minUs,
                figures.medianUs / floor.medianUs);
    std::fflush(stdout);
}
