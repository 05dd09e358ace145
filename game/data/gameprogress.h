// Where a game stands: turn, phase, current country, turn order and the
// bookkeeping of catalogue and campaign games; saved whole with the game.
// Also the end-of-game grading and the day/night rule.
#pragma once

#include "framework/file.h"

#include <cstddef>
#include <cstdint>

struct ResultEvaluation;
class VNQCClearRecords;

// The phases of a country's turn, in the order the phase thread runs them.
enum GamePhase : uint16_t {
    PhaseStart = 0,
    PhaseMissile = 1,
    PhaseIncome = 2,
    PhaseSupply = 3,
    PhaseFill = 4,
    PhaseAction = 5,
    PhaseProduct = 6,
    PhaseTurnEnd = 7,   // the country's turn is over
};

// currentCountry values besides 0-7.
constexpr uint16_t kCivilSideTurn = 8;
constexpr uint16_t kNoCountryTurn = 9;

#pragma pack(push, 1)
struct GameProgress {
    uint16_t turn;               // 0: not started
    uint16_t phase;              // a GamePhase
    uint16_t currentCountry;     // 0-7, 8 the civil side, 9 none
    uint8_t unused6[2];
    int8_t viewingCountry;       // 8: none
    uint8_t gameOver;            // 9
    uint8_t fromCatalogue;       // 10
    uint8_t unused11;
    uint16_t catalogueRoot;      // 12
    uint16_t catalogueNode;      // 14
    uint8_t unused16[8];
    uint8_t turnOrder[8];        // 24
    uint8_t unused32[2];
    uint8_t hasCapitalMask;      // 34
    uint8_t hasHeadquartersMask; // 35
    uint16_t keyTroops[9];       // 36
    uint16_t transportMembers[9];   // 54
    uint16_t deliveredMembers[9];   // 72
    uint16_t lostTransportMembers[9];  // 90
    uint8_t unused108[16];
    char customMusic[8][260];    // 124
    uint8_t nextTurnOrder[8];    // 2204
    uint8_t unused2212[128];
    char mapFilePath[260];       // 2340
    uint16_t campaignBlock;      // 2600
    uint8_t campaignUserSlot;    // 2602
    uint8_t campaignSourceCountry;  // 2603
    int64_t gameId;              // 2604, YYYYMMDDhhmmss of the start

    void clear();
    // Cleared, then phase 1, nobody viewing, not over.
    void reset();
    void write(ktCFile& out) const;
    // A stored size above the record is cut; a stream that ends early
    // throws the read error with the record cleared.
    void read(ktCFile& in);
    void setScenarioNode(int root, int node);
    // A catalogue game's result raises its map's clear level to the rank
    // + 1; false (nothing changed) for any other game.
    bool recordScenarioClear(const ResultEvaluation& result, VNQCClearRecords& records) const;
};
#pragma pack(pop)
static_assert(offsetof(GameProgress, turnOrder) == 24);
static_assert(offsetof(GameProgress, keyTroops) == 36);
static_assert(offsetof(GameProgress, customMusic) == 124);
static_assert(offsetof(GameProgress, nextTurnOrder) == 2204);
static_assert(offsetof(GameProgress, mapFilePath) == 2340);
static_assert(offsetof(GameProgress, gameId) == 2604);
static_assert(sizeof(GameProgress) == 2612);

// Grade 0-5 of a percentage against the five thresholds of one criterion
// (threshold 1 the highest).
int resultGrade(const int32_t thresholds[5], int64_t percent);

// What the grading reads of a finished game.
struct ResultInputs {
    int turnLimit = 0, turn = 0;
    int64_t income = 0, spending = 0;
    int64_t membersAtStart = 0, membersLost = 0, membersNow = 0;
    int facilities = 0, facilitiesNotFriendly = 0;
    bool strategic = false;
    int64_t stockGained = 0, secondStock = 0, stockNow = 0;
    int64_t othersAtStart = 0, othersLost = 0, othersOnMap = 0;
    const int32_t (*thresholds)[5] = nullptr;  // six criteria
};

// The 42 fields of the result (i64 values over two fields, low first).
struct ResultEvaluation {
    int32_t fields[42];
    int rank() const { return fields[25]; }
    int average() const { return fields[24]; }
};
static_assert(sizeof(ResultEvaluation) == 168);

ResultEvaluation evaluateResult(const ResultInputs& in);
// Every field -1: the campaign rules say no grading applies.
ResultEvaluation noResultEvaluation();

// Night (true) or day of a turn: cycle in turns (1,000 fixes the time by
// the start flag), the start flag 1 meaning the game starts at night.
bool isNightTurn(int cycle, int startFlag, int turn);
