// A troop's step toward a far hex and the safety of its way there, asked
// directly while the game waits for the user: a 30 x 12 plain with a strip
// of sea in the south-east, country 0's capital in the west and country
// 1's in the east.
#include "game/ai/thinkaction.h"
#include "game/ai/thinkwarsupport.h"
#include "game/ai/thinkwork.h"
#include "game/data/game.h"
#include "game/data/hexgrid.h"
#include "game/data/rulenumbers.h"
#include "game/rules/commandsession.h"
#include "game/rules/moverange.h"
#include "game/rules/weaponrange.h"
#include "tests/support/gameharness.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

namespace {

constexpr int kTank = 301;
constexpr int kTransportPlane = 111;
constexpr int kFighter = 102;
constexpr int kWidth = 30, kHeight = 12;
constexpr HexPoint kSeaHex{26, 10};

std::string u8(const char8_t* s)
{
    return reinterpret_cast<const char*>(s);
}

std::string troop(int list, int type, HexPoint at)
{
    return "troop " + std::to_string(list) + " " + std::to_string(type) + " " + std::to_string(at.col) + " " +
           std::to_string(at.row) + "\n";
}

class Probe : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;
    using VNQCThinkProcAction::isPathSafe;
};

class Way : public testing::Test {
protected:
    void start(const std::string& troops)
    {
        std::string text = "size " + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\nturns 30\n";
        text += "country 0 " + u8(u8"青の国") + " user funds=0\n";
        text += "country 1 " + u8(u8"赤の国") + " user funds=0\n";
        text += u8(u8"legend . 平地\nlegend ~ 海\nlegend C 首都\nterrain\n");
        for (int r = 0; r < kHeight; ++r) {
            std::string row(kWidth, '.');
            if (r >= 9)
                for (int c = 24; c < kWidth; ++c) row[c] = '~';
            if (r == 10) row[1] = 'C';
            if (r == 1) row[kWidth - 2] = 'C';
            text += row + "\n";
        }
        text += "territory\n";
        for (int r = 0; r < kHeight; ++r) text += std::string(kWidth / 2, '1') + std::string(kWidth - kWidth / 2, '2') + "\n";
        // A second field is a new game of its own.
        context.reset();
        hp.reset();
        hp = std::make_unique<GameHarness>(PlayNormal);
        VNQCMapSource source(hp->game().masterData());
        source.parse(text + troops);
        ASSERT_TRUE(hp->loadMapImage(source.build().image()));
        g().setRule(RuleProduction, 0);
        g().setRule(RuleFogOfWar, 0);
        hp->start();
        ASSERT_TRUE(hp->waitForUserPhase(0, PhaseAction));
        session = g().commandSession();
        ASSERT_NE(session, nullptr);
        context = std::make_unique<VNQCThinkContext>(VNQCThinkContext{g(), *session, work, &stop});
    }
    VNQCGame& g() { return hp->game(); }
    int indexOf(int list, int type, int skip = 0)
    {
        for (int i = 0; i < g().troopCount(list); ++i)
            if (g().troop(list, i).unitTypeId == type && skip-- == 0) return i;
        return -1;
    }
    // A range over the whole field, as the think's far-reaching ranges are.
    std::unique_ptr<VNQCMoveRange> rangeOf(int list, int index)
    {
        auto range = std::make_unique<VNQCMoveRange>(g(), list, index);
        range->setMovementPoints(1000);
        range->setMarkUnits(true);
        range->compute();
        range->markTargets(false);
        return range;
    }
    VNQCCommandSession* session = nullptr;
    VNQCThinkWork work;
    std::atomic<bool> stop{false};
    std::unique_ptr<VNQCThinkContext> context;
    std::unique_ptr<GameHarness> hp;
};

constexpr HexPoint kTankAt{3, 5};
constexpr HexPoint kGoal{22, 5};

TEST_F(Way, TheStepIsAsFarAlongTheWayAsThisTurnsMoveGoes)
{
    start(troop(0, kTank, kTankAt));
    if (HasFatalFailure()) return;
    const int tank = indexOf(0, kTank);
    ASSERT_GE(tank, 0);
    auto range = rangeOf(0, tank);
    const int allowance = g().moveAllowance(g().troop(0, tank));
    ASSERT_GT(allowance, 0);
    const HexPoint step = stepToward(g(), 0, tank, *range, kGoal.col, kGoal.row);
    // Along the row the way is straight: the step is the last hex of it the
    // allowance pays for.
    ASSERT_EQ(step.row, kGoal.row);
    EXPECT_GT(step.col, kTankAt.col);
    EXPECT_LE(range->normalCostAt(step.col, step.row), allowance);
    EXPECT_GT(range->normalCostAt(step.col + 1, step.row), allowance);
}

TEST_F(Way, AnOwnTroopOnThatHexSendsTheStepBesideIt)
{
    // Where the first test's step lies, found on a field without the other
    // troop; then the same field with an own tank parked there.
    start(troop(0, kTank, kTankAt));
    if (HasFatalFailure()) return;
    int tank = indexOf(0, kTank);
    auto range = rangeOf(0, tank);
    const HexPoint alone = stepToward(g(), 0, tank, *range, kGoal.col, kGoal.row);
    ASSERT_TRUE(g().isOnMap(alone.col, alone.row));
    range.reset();
    start(troop(0, kTank, kTankAt) + troop(0, kTank, alone));
    if (HasFatalFailure()) return;
    tank = indexOf(0, kTank);
    ASSERT_EQ(g().troop(0, tank).col, kTankAt.col);
    range = rangeOf(0, tank);
    const int allowance = g().moveAllowance(g().troop(0, tank));
    for (int k = 0; k < 8; ++k) {
        const HexPoint step = stepToward(g(), 0, tank, *range, kGoal.col, kGoal.row);
        ASSERT_TRUE(g().isOnMap(step.col, step.row));
        EXPECT_FALSE(step.col == alone.col && step.row == alone.row);
        EXPECT_EQ(hexDistance(step, alone), 1);
        EXPECT_GE(range->normalCostAt(step.col, step.row), 0);
        EXPECT_LE(range->normalCostAt(step.col, step.row), allowance);
    }
}

TEST_F(Way, NoStepTowardAHexTheRangeHasNoWayTo)
{
    start(troop(0, kTank, kTankAt));
    if (HasFatalFailure()) return;
    const int tank = indexOf(0, kTank);
    auto range = rangeOf(0, tank);
    ASSERT_LT(range->normalCostAt(kSeaHex.col, kSeaHex.row), 0) << "a tank drives on the sea";
    const HexPoint step = stepToward(g(), 0, tank, *range, kSeaHex.col, kSeaHex.row);
    EXPECT_EQ(step.col, -1);
    EXPECT_EQ(step.row, -1);
}

TEST_F(Way, AStepThatBringsTheTroopNoNearerTheReferenceStartIsItsOwnHex)
{
    start(troop(0, kTank, kTankAt));
    if (HasFatalFailure()) return;
    const int tank = indexOf(0, kTank);
    auto range = rangeOf(0, tank);
    // East is toward country 1's start and away from country 0's.
    const HexPoint toward = stepToward(g(), 0, tank, *range, kGoal.col, kGoal.row, 1);
    EXPECT_GT(toward.col, kTankAt.col);
    const HexPoint away = stepToward(g(), 0, tank, *range, kGoal.col, kGoal.row, 0);
    EXPECT_EQ(away.col, kTankAt.col);
    EXPECT_EQ(away.row, kTankAt.row);
}

// ---- The safety of a flight ----

constexpr HexPoint kPlaneAt{3, 3};
constexpr HexPoint kFlightGoal{9, 3};

struct SafetyCase {
    const char* name;
    bool interception;   // the rule is on
    HexPoint fighterAt;  // the enemy fighter
    bool weakerFighter;  // it has fewer members than the transport
    int expected;        // 1 safe, 0 unsafe, 2 unsafe one time in two
};

class PathSafety : public Way, public testing::WithParamInterface<SafetyCase> {};

TEST_P(PathSafety, AnEnemyThatCanInterceptOnTheWayMakesItUnsafe)
{
    const SafetyCase c = GetParam();
    start(troop(0, kTransportPlane, kPlaneAt) + troop(1, kFighter, c.fighterAt));
    if (HasFatalFailure()) return;
    g().setRule(RuleInterception, c.interception ? 1 : 0);
    const int plane = indexOf(0, kTransportPlane), fighter = indexOf(1, kFighter);
    ASSERT_GE(plane, 0);
    ASSERT_GE(fighter, 0);
    TroopRecord& t = g().troop(0, plane);
    TroopRecord& e = g().troop(1, fighter);
    // Members: the fighter keeps one; the transport has one, or two when
    // the fighter is to be the weaker.
    for (int i = 1; i < 10; ++i) e.strengths[i] = t.strengths[i] = 0;
    ASSERT_GT(e.strengths[0], 0);
    ASSERT_GT(t.strengths[0], 0);
    if (c.weakerFighter) t.strengths[1] = t.strengths[0];
    ASSERT_EQ(t.memberCount(), c.weakerFighter ? 2 : 1);
    ASSERT_EQ(e.memberCount(), 1);
    const UnitTypeRecord* type = g().masterData().unitType(kTransportPlane);
    ASSERT_NE(type, nullptr);
    if (c.expected != 1 || c.interception) {
        // The fighter's reach decides: near the way it can intercept the
        // transport, far from it it cannot.
        const int nearest = hexDistance(c.fighterAt, {c.fighterAt.col, kFlightGoal.row});
        ASSERT_EQ(canInterceptAtDistance(g(), 1, fighter, nearest, type->layer(), type->targetClass()), c.expected != 1);
    }
    auto a = rangeOf(0, plane);
    auto b = rangeOf(0, plane);
    Probe action(*context, 0, plane, 2);
    action.setRanges(a.get(), b.get(), nullptr);
    ASSERT_GT(g().moveAllowance(t), hexDistance(kPlaneAt, kFlightGoal)) << "the flight is not one turn's";
    int safe = 0;
    constexpr int kAsks = 40;
    for (int k = 0; k < kAsks; ++k) safe += action.isPathSafe(kFlightGoal.col, kFlightGoal.row) ? 1 : 0;
    if (c.expected == 1) { EXPECT_EQ(safe, kAsks); }
    if (c.expected == 0) { EXPECT_EQ(safe, 0); }
    if (c.expected == 2) {
        EXPECT_GT(safe, 0);
        EXPECT_LT(safe, kAsks);
    }
    // Standing still is safe whatever is near.
    EXPECT_TRUE(action.isPathSafe(kPlaneAt.col, kPlaneAt.row));
}

INSTANTIATE_TEST_SUITE_P(Flights, PathSafety,
                         testing::Values(SafetyCase{"RuleOff", false, {8, 5}, false, 1},
                                         SafetyCase{"FighterFarOff", true, {8, 11}, false, 1},
                                         SafetyCase{"FighterBesideTheWay", true, {8, 5}, false, 0},
                                         SafetyCase{"WeakerFighterBesideTheWay", true, {8, 5}, true, 2}),
                         [](const testing::TestParamInfo<SafetyCase>& info) { return std::string(info.param.name); });

}  // namespace
