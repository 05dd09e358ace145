// The scripted think of one computer turn: the country's troops sorted,
// a fixed script of rows walked three times, and for each troop a row's
// condition selects, the row's actions built and run one after the other
// until one reports the troop finished. Between actions the think paces
// itself against the user interface and checks whether it must stop;
// after the passes the country's missile facilities may fire.
#pragma once

#include "game/ai/thinkaction.h"
#include "game/data/hexgrid.h"

#include <cstdint>
#include <memory>
#include <vector>

#pragma pack(push, 1)
struct ThinkScriptRow {
    std::int16_t condition;
    std::int16_t actions[13];  // in the order they are tried; 0 = none (zeros only trail)
};
#pragma pack(pop)
static_assert(sizeof(ThinkScriptRow) == 28);

// The country script (136 rows) and the civil side's (one row).
const ThinkScriptRow* countryThinkScript(int& rowCount);
const ThinkScriptRow* civilThinkScript(int& rowCount);

// Thrown by the think's checks between actions; the turn driver catches it
// and takes the code as its result.
struct VNQCThinkProcActionExp {
    int code;
};

// Unit conditions beyond the unit-type codes 0-56.
enum ThinkCondition : int {
    ConditionAny = 57,
    ConditionOccupier = 58,
    ConditionEngineer = 59,
    ConditionBuilder = 60,
    ConditionReadyWeapon = 61,
    ConditionMineHandler = 62,
    ConditionMineClearer = 63,
    ConditionMineSweeper = 64,
    ConditionInfantryCarrier = 65,
    ConditionHomeGuard = 66,
    ConditionObjectivePlanner = 67,
};

// Codes 1-55 to their classes; none for a code without a class (36, and
// those of the families not built yet).
std::unique_ptr<VNQCThinkProcAction> createThinkAction(VNQCThinkContext& context, int code, int country, int troop,
                                                      int policy);
// Whether the factory builds a class for the code.
bool hasThinkActionClass(int code);

class VNQCThinkRangeSet;
struct VNQCThinkKeptRanges;

class VNQCThinkProc {
public:
    VNQCThinkProc(VNQCThinkContext& context, int country, int policy);
    ~VNQCThinkProc();
    VNQCThinkProc(const VNQCThinkProc&) = delete;
    VNQCThinkProc& operator=(const VNQCThinkProc&) = delete;

    void run();
    bool matchesCondition(int troop, int code) const;
    // Returns, or throws VNQCThinkProcActionExp.
    void checkAbort();
    void fireFacilityMissiles(int facility);

    // What a run did, for the tests: actions built and finished troops.
    int actionsBuilt() const { return actionsBuilt_; }
    int rangeSetsBuilt() const { return rangeSetsBuilt_; }

private:
    VNQCThinkRangeSet* rangesFor(int troop, int pass);
    // What VNQCThinkWork::airServiceState answers for the troop.
    int airServiceState(int troop, VNQCThinkRangeSet& ranges);
    void runRowForTroop(const ThinkScriptRow& row, int troop, int pass, int& counter);
    void pace(int& counter);
    bool launchAtRandomTarget(int facility, const std::vector<HexPoint>& hits);

    VNQCThinkContext& context_;
    VNQCGame& game_;
    int country_;
    int policy_;
    const ThinkScriptRow* script_;
    int rowCount_;
    int sleepInterval_ = 50;
    int sleepTime_ = 100;
    int afterTroopMs_ = 50;
    std::vector<std::unique_ptr<VNQCThinkRangeSet>> ranges_;
    // By troop, the ranges kept across rows and passes; within their bound
    // in bytes (counted again every so many new sets).
    std::vector<std::unique_ptr<VNQCThinkKeptRanges>> kept_;
    std::size_t keptBytes_ = 0;
    int setsSinceCount_ = 0;
    std::size_t rangeLimit_ = 2;
    std::uint64_t rangeClock_ = 0;
    int actionsBuilt_ = 0;
    int rangeSetsBuilt_ = 0;
};

// Whether the facility (index + 1, 0 none) may be struck or entered by the
// country: a neutral one unless strict and on a peace partner's ground, an
// enemy's, never a peace partner's under strict.
bool isFacilityWelcome(VNQCGame& game, int facilityPlusOne, int country, bool strict);

// The think of one country for the turn driver.
void runThinkScript(VNQCThinkContext& context, int country, int policy);
