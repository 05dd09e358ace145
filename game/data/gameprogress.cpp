/*
 * Keeps the progress state of a game as one flat record, saves and loads it as a block of bytes
 * with its length in front, and rates a finished game. The rating turns each share into a grade
 * from 0 to 5, averages the grades and maps the average to a rank. That rank goes into the clear
 * records if the scenario came from the catalogue.
 */
#include "game/data/gameprogress.h"

#include "framework/error.h"
#include "game/data/scenariocatalogue.h"

#include <algorithm>
#include <cstring>

void GameProgress::clear()
{
    // Zeroing and saving the object as raw bytes require it to stay plain data, without virtual
    // methods or members that own memory.
    std::memset(this, 0, sizeof *this);
}

void GameProgress::reset()
{
    clear();
    phase = PhaseMissile;
    viewingCountry = 8;
    gameOver = 0;
}

void GameProgress::write(ktCFile& out) const
{
    const uint32_t size = sizeof *this;
    out.write(&size, 4);
    out.write(this, size);
}

// Accepts a record of another length: fields beyond a shorter one stay 0, and the surplus of a
// longer one is skipped.
void GameProgress::read(ktCFile& in)
{
    clear();
    uint32_t stored = 0;
    if (in.read(&stored, 4) != 4) throw new ktCFileError(ktCFileError::Read, in.name().c_str());
    const uint32_t taken = std::min<uint32_t>(stored, sizeof *this);
    const bool whole = in.read(this, taken) == taken;
    uint8_t skip[256];
    bool rest = true;
    // Reads past the surplus in pieces, so that the next reader starts right behind the record. A
    // surplus of 300 bytes takes reads of 256 and 44.
    for (uint32_t left = stored - taken; whole && left && rest;) {
        const uint32_t n = std::min<uint32_t>(left, sizeof skip);
        rest = in.read(skip, n) == n;
        left -= n;
    }
    if (!whole || !rest) {
        // A short read leaves an empty state rather than a half-filled one.
        clear();
        throw new ktCFileError(ktCFileError::Read, in.name().c_str());
    }
    // The path comes from the file as raw bytes and may lack its terminator.
    mapFilePath[sizeof mapFilePath - 1] = 0;
}

void GameProgress::setScenarioNode(int root, int node)
{
    fromCatalogue = 1;
    catalogueRoot = static_cast<uint16_t>(root);
    catalogueNode = static_cast<uint16_t>(node);
}

bool GameProgress::recordScenarioClear(const ResultEvaluation& result, VNQCClearRecords& records) const
{
    if (fromCatalogue != 1) return false;
    // The rank is passed on one higher, so rank 0 still counts as 1.
    records.raise(catalogueRoot, catalogueNode, result.rank() + 1);
    return true;
}

// Grades a percentage by tenths against falling thresholds. With 8, 6, 4, 2, 1, a share of 65
// gives 6, which lies from 6 up to below 8, so the grade is 4. Full 100 percent is 5 under any
// thresholds.
int resultGrade(const int32_t thresholds[5], int64_t percent)
{
    const int64_t x = std::clamp<int64_t>(percent, 0, 100) / 10;
    if (x >= 10) return 5;
    const int64_t bounds[7] = {10, thresholds[0], thresholds[1], thresholds[2], thresholds[3], thresholds[4], 0};
    for (int g = 5; g >= 0; --g)
        if (bounds[6 - g] <= x && x < bounds[5 - g]) return g;
    return 0;
}

namespace {
// Splits a 64-bit value over two fields, low half first: 5000000000 is stored as 705032704 and 1.
void putWide(int32_t* fields, int at, int64_t v)
{
    fields[at] = static_cast<int32_t>(v & 0xFFFFFFFF);
    fields[at + 1] = static_cast<int32_t>(v >> 32);
}
// A share in percent; 0 for a base of 0 instead of a division by it.
int64_t percentOf(int64_t part, int64_t base)
{
    return base == 0 ? 0 : part * 100 / base;
}
}  // namespace

ResultEvaluation noResultEvaluation()
{
    ResultEvaluation r;
    std::fill(std::begin(r.fields), std::end(r.fields), -1);
    return r;
}

ResultEvaluation evaluateResult(const ResultInputs& in)
{
    static const int32_t kNoThresholds[6][5] = {};
    const int32_t (*t)[5] = in.thresholds ? in.thresholds : kNoThresholds;
    ResultEvaluation r;
    int32_t* f = r.fields;
    std::fill(f, f + 42, 0);
    const int limit = in.turnLimit;
    // A game that ran past its limit counts as having used exactly the limit, so the turns left
    // don't go below 0.
    const int used = std::min(in.turn, limit);
    f[0] = limit;
    f[1] = used;
    f[2] = limit - used;
    f[3] = static_cast<int32_t>(percentOf(limit - used, limit));
    f[4] = resultGrade(t[0], f[3]);
    putWide(f, 5, in.income);
    putWide(f, 7, in.spending);
    putWide(f, 9, in.income - in.spending);
    // Spending nothing of a positive income gives 100, and overspending gives a negative share,
    // which resultGrade treats as 0.
    const int64_t economy = in.income == 0 ? 0 : in.spending == 0 ? 100 : percentOf(in.income - in.spending, in.income);
    putWide(f, 11, economy);
    f[13] = resultGrade(t[1], economy);
    f[14] = static_cast<int32_t>(in.membersAtStart);
    f[15] = static_cast<int32_t>(in.membersLost);
    f[16] = static_cast<int32_t>(in.membersNow);
    f[17] = static_cast<int32_t>(std::min<int64_t>(percentOf(in.membersNow, in.membersAtStart), 100));
    f[18] = resultGrade(t[3], f[17]);
    f[19] = in.facilities;
    f[20] = in.facilitiesNotFriendly;
    f[21] = in.facilities - in.facilitiesNotFriendly;
    f[22] = static_cast<int32_t>(percentOf(f[21], in.facilities));
    f[23] = resultGrade(t[5], f[22]);
    int points = 20 * (f[4] + f[13] + f[18] + f[23]);
    if (in.strategic) {
        putWide(f, 26, in.stockGained);
        putWide(f, 28, in.secondStock);
        putWide(f, 30, in.stockNow);
        f[32] = static_cast<int32_t>(in.stockGained == 0 ? 0 : in.secondStock == 0 ? 100 : percentOf(in.stockNow, in.stockGained));
        f[33] = resultGrade(t[2], f[32]);
    } else {
        // Marks the stock fields as not rated outside strategic games.
        for (int i = 26; i <= 33; ++i) f[i] = -1;
    }
    putWide(f, 34, in.othersAtStart);
    putWide(f, 36, in.othersLost);
    putWide(f, 38, in.othersOnMap);
    f[40] = static_cast<int32_t>(std::min<int64_t>(in.othersLost == 0 ? 0 : percentOf(in.othersLost, in.othersAtStart), 100));
    f[41] = resultGrade(t[4], f[40]);
    points += 20 * f[41];
    if (in.strategic) points += 20 * f[33];
    // Each grade is worth up to 100 points. Grades 4, 4, 3, 3 and 2 make 320 points, an average of
    // 64 and, through entry 6 of the table, rank 3.
    const int average = points / (in.strategic ? 6 : 5);
    static const int kRanks[11] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 5};
    f[24] = average;
    f[25] = kRanks[std::clamp(average / 10, 0, 10)];
    return r;
}

// Day and night alternate every cycle turns, counted from turn 1. With cycle 2 and flag 0, turns
// 1-2 are day and 3-4 night; flag 1 shifts this by one cycle, so night comes first. A cycle of
// 1000 never changes.
bool isNightTurn(int cycle, int startFlag, int turn)
{
    if (cycle == 1000 && startFlag == 0) return false;
    if (cycle == 1000 && startFlag == 1) return true;
    const int c = cycle == 0 ? 1 : cycle;
    const int t = (turn > 0 ? turn - 1 : 0) + (startFlag == 1 ? c : 0);
    return (t / c) % 2 == 1;
}
