// The good files the mutation runs start from: bundled files of the build
// and files freshly written by the program's own writers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class VNQCGame;
class GameHarness;

// A file of the build's program folder ("zqmap\\delta.dm3").
std::vector<std::uint8_t> bundledFile(const std::string& relative);
// A small map of three countries with troops, facilities and a sea, as
// our map writer builds it.
std::vector<std::uint8_t> fuzzFixtureMap(VNQCGame& game);
// A save of that map, as written right after the load or (played) after
// the computer has played a few countries' turns on it.
std::vector<std::uint8_t> fuzzFixtureSave(GameHarness& h, bool played);
