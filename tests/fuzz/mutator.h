// Seeded damage for the readers' mutation runs. The input of a family is
// a function of the run's seed, the family's name and the input's number
// alone, so that one input of a long run is made again by itself and the
// same seed gives the same inputs on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A small generator of our own: the standard engines' distributions are
// not the same on every library.
class FuzzRandom {
public:
    explicit FuzzRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    // 0 .. n-1; 0 when n is 0.
    std::size_t below(std::size_t n) { return n ? static_cast<std::size_t>(next() % n) : 0; }

private:
    std::uint64_t state_;
};

// The seed of input index of a family's run.
std::uint64_t fuzzInputSeed(std::uint64_t runSeed, const std::string& family, std::uint64_t index);

enum class FuzzKind { Binary, Text };

// Applies one to a few mutations to bytes (text files also get cut lines,
// long lines and stray lead bytes); answers what was done, one clause per
// mutation, for the report of an input that fails.
std::string mutateBytes(std::vector<std::uint8_t>& bytes, std::uint64_t seed, FuzzKind kind);
