// A sampling profiler for the benchmark programs (never linked into the
// shipped program). When the environment names a file in VNQ_PROFILE, a
// thread suspends the program's main thread about every millisecond, walks
// its stack (the leaf and up to kSampleDepth callers, through the unwind
// tables the compiler emits) and counts each distinct stack; at exit the
// counts are written to that file, one stack a line:
//   <count> <leaf address> <caller> <caller's caller> ...
// after a header "base <load address of the program>". tools/profile-report
// turns the file into a flat profile and per-caller totals.
#pragma once

namespace vnqprofile {

constexpr int kSampleDepth = 24;

// Starts the sampler of the calling thread if VNQ_PROFILE is set
// (idempotent); the counts are written when stop() is called or the
// program exits. Samples are counted only while a Measured scope lives, so
// that loading the map between runs stays out of the profile.
void startIfAsked();
void stop();
void setMeasuring(bool on);

struct Measured {
    Measured() { setMeasuring(true); }
    ~Measured() { setMeasuring(false); }
    Measured(const Measured&) = delete;
    Measured& operator=(const Measured&) = delete;
};

}  // namespace vnqprofile
