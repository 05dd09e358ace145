// The driver of the readers' mutation runs: each input of a family goes
// through the program's own reader in-process, with the boxes it shows
// answered. A crash anywhere in the process (the phase thread included) and
// an input that runs past its time are reported with the input's number,
// seed and mutations and end the program, so that they cannot pass
// unnoticed; an exception out of a reader is counted and the run goes on.
//
// The environment sets a run: VNQ_FUZZ_COUNT inputs (else the family's
// bounded count), VNQ_FUZZ_SEED (else 1) and VNQ_FUZZ_FIRST, the number
// of the first input (to make one input of a long run again), and
// VNQ_FUZZ_KEEP, a folder each input is written to before it is tried.
#pragma once

#include "tests/fuzz/mutator.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class FuzzOutcome {
    Refused,  // the reader refused the file (with its message)
    Loaded,   // read; nothing to play
    Played,   // read and played on
    Fault,    // read, and then broke an invariant (the text says which)
};

struct FuzzCounts {
    int inputs = 0, refused = 0, loaded = 0, played = 0, crashed = 0, hung = 0, escaped = 0, faults = 0;
    // The computer turns played on the loaded inputs.
    int turns = 0;
    double seconds = 0;
    // The first faults and escaped exceptions, each with its input.
    std::vector<std::string> reports;
};

// Tries one input; on FuzzOutcome::Fault, fault says what broke.
using FuzzAttempt = std::function<FuzzOutcome(const std::vector<std::uint8_t>& input, std::string& fault)>;

// An input a run once found at fault, tried again on every run: the run's
// seed, the input's number and the good file it was made from.
struct FuzzFound {
    std::uint64_t seed, index, goodFile;
};

struct FuzzFamily {
    std::string name;
    // The good files the inputs start from, taken in turn.
    std::vector<std::vector<std::uint8_t>> goodFiles;
    FuzzKind kind = FuzzKind::Binary;
    int boundedCount = 300;
    // The longest one input may take (loading and playing) before it counts as hung.
    unsigned long hangMs = 60000;
    // Tried before the run's own inputs.
    std::vector<FuzzFound> found;
};

FuzzCounts runFuzzFamily(const FuzzFamily& family, const FuzzAttempt& attempt);

// Sets what the crash and hang reports add (the stage of the input: "loading", "playing").
void setFuzzStage(const char* stage);
// Which of the family's good files the current input was made from.
std::size_t fuzzGoodFileIndex();
// Counts a computer turn played on the current input.
void countFuzzTurn();
