// The computer's turn through real games on the phase thread: the progress
// hand-shakes, the target country, the home guards, the patrol and the
// radar picket, the civil side's goals and wandering, the abort codes, the
// pause and the close of a game during the turn, and the determinism of a
// whole game.
#include "framework/settings.h"
#include "game/ai/thinkmap.h"
#include "game/ai/thinkpacing.h"
#include "game/ai/thinkscript.h"
#include "game/ai/thinkturn.h"
#include "game/ai/thinkwork.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/rules/commandsession.h"
#include "game/shell/mainwindow.h"
#include "tests/support/gameharness.h"
#include "tests/support/recordingwindows.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <set>
#include <vector>

namespace {

constexpr int kTank = 302;      // code 19
constexpr int kGun = 307;       // code 24
constexpr int kAntiAir = 331;   // code 28
constexpr int kScout = 305;     // code 22
constexpr int kRadar = 391;     // code 35, deploys as 392
constexpr int kRadarDeployed = 392;
constexpr int kCivilian = 902;  // a bus: the walking civilians need two points a plain hex and have one

// Indexes of country 0's troops in the map below.
enum Troop { NearTank, FarTank, Gun, AntiAir, Scout, Radar };

// 20 x 14 plain hexes: country 0 in the west with its capital at (3, 7),
// country 1 in the east with its capital at (16, 7), two unowned cities in
// the middle; country 0 has two tanks, a gun, an anti-air vehicle, a
// reconnaissance vehicle and a radar vehicle; the civil side has two
// civilians.
std::string fieldText(const char* control0, const char* control1, const char* control2 = nullptr)
{
    std::string text = reinterpret_cast<const char*>(u8"size 20 14\nturns 30\n");
    text += std::string("country 0 ") + reinterpret_cast<const char*>(u8"青の国 ") + control0 + " funds=1000\n";
    text += std::string("country 1 ") + reinterpret_cast<const char*>(u8"赤の国 ") + control1 + " funds=1000\n";
    if (control2) text += std::string("country 2 ") + reinterpret_cast<const char*>(u8"緑の国 ") + control2 + " funds=1000\n";
    text += reinterpret_cast<const char*>(u8"legend . 平地\nlegend C 首都\nlegend T 都市\nterrain\n");
    for (int r = 0; r < 14; ++r) {
        std::string row(20, '.');
        if (r == 7) row[3] = row[16] = 'C';
        if (r == 3) row[9] = 'T';
        if (r == 10) row[10] = 'T';
        text += row + "\n";
    }
    text += "territory\n";
    for (int r = 0; r < 14; ++r) text += "11111111....22222222\n";
    text += "troop 0 " + std::to_string(kTank) + " 4 7\n";
    text += "troop 0 " + std::to_string(kTank) + " 7 1\n";
    text += "troop 0 " + std::to_string(kGun) + " 3 8\n";
    text += "troop 0 " + std::to_string(kAntiAir) + " 4 6\n";
    text += "troop 0 " + std::to_string(kScout) + " 6 10\n";
    text += "troop 0 " + std::to_string(kRadar) + " 6 4\n";
    text += "troop 1 " + std::to_string(kTank) + " 15 7\n";
    text += "troop 8 " + std::to_string(kCivilian) + " 9 7\n";
    text += "troop 8 " + std::to_string(kCivilian) + " 10 9\n";
    return text;
}

bool loadField(GameHarness& h, const std::string& text)
{
    VNQCMapSource source(h.game().masterData());
    source.parse(text);
    if (!h.loadMapImage(source.build().image())) return false;
    h.game().setRule(RuleProduction, 0);
    h.game().setRule(RuleRandomOrder, 0);
    // Fog of war: the far side of the map is unseen, so there is something to scout.
    h.game().setRule(RuleFogOfWar, 1);
    return true;
}

// Positions in the posted sequence of the computer turn's messages.
std::vector<UINT> thinkMessages(const GameHarness& h)
{
    std::vector<UINT> out;
    for (UINT m : h.postedMessages())
        if (m == WMUS_OPEN_THINKPROGRESS || m == WMUS_THINK_PROGRESS || m == WMUS_CLOSE_THINKPROGRESS) out.push_back(m);
    return out;
}

class ComputerTurn : public testing::Test {
protected:
    void SetUp() override
    {
        h = std::make_unique<GameHarness>(PlayNormal);
        ASSERT_TRUE(loadField(*h, fieldText("comp", "user")));
    }
    VNQCGame& game() { return h->game(); }
    TroopRecord& troop(int i) { return game().troop(0, i); }
    // Country 0 has played its Action phase once the user's turn comes.
    void playComputerTurn()
    {
        ASSERT_TRUE(h->waitForUserPhase(1, PhaseAction, 20000));
    }
    // Without production the user's turn is its Action phase alone.
    void playUserTurn() { h->endActionPhase(); }
    std::unique_ptr<GameHarness> h;
};

TEST_F(ComputerTurn, OpensShowsZeroAndHundredAndClosesWithAReply)
{
    h->start();
    playComputerTurn();
    // WMUS_OPEN_THINKPROGRESS also disables the tool window's phase buttons: the open
    // is the one right before the first progress value.
    const std::vector<UINT> m = thinkMessages(*h);
    const auto first = std::find(m.begin(), m.end(), static_cast<UINT>(WMUS_THINK_PROGRESS));
    ASSERT_NE(first, m.end());
    ASSERT_NE(first, m.begin());
    EXPECT_EQ(*(first - 1), static_cast<UINT>(WMUS_OPEN_THINKPROGRESS));
    const std::vector<UINT> rest(first, m.end());
    const std::vector<UINT> expected = {WMUS_THINK_PROGRESS, WMUS_THINK_PROGRESS, WMUS_CLOSE_THINKPROGRESS};
    ASSERT_GE(rest.size(), expected.size());
    EXPECT_EQ(std::vector<UINT>(rest.begin(), rest.begin() + 3), expected);
    // Between the 0 and the 100 that wait for their display, each troop
    // handled moves the bar on without a wait: six troops, k handled give
    // k * 100 / 6 per cent, each at least 4 above the one before; each
    // of the six acts once here.
    const std::vector<int> steps = h->progressValuesForwarded();
    const std::vector<int> sixths = {16, 33, 50, 66, 83, 100};
    EXPECT_EQ(steps, sixths);
    EXPECT_FALSE(game().isUiRequestPending());
}

TEST_F(ComputerTurn, ChoosesItsOnlyEnemyAsTarget)
{
    h->start();
    playComputerTurn();
    EXPECT_EQ(game().country(0).targetCountry, 1);
}

TEST(ComputerTurnTarget, ACountryWithOnlyAnAllyHasNoTarget)
{
    GameHarness h(PlayNormal);
    std::string text = fieldText("comp", "user");
    const std::string from = "funds=1000\n";
    text.replace(text.find(from), from.size(), "funds=1000 allies=1\n");
    const size_t second = text.find(from);
    text.replace(second, from.size(), "funds=1000 allies=0\n");
    ASSERT_TRUE(loadField(h, text));
    ASSERT_TRUE(h.game().isAllied(0, 1));
    h.start();
    ASSERT_TRUE(h.waitForUserPhase(1, PhaseAction, 20000));
    EXPECT_EQ(h.game().country(0).targetCountry, kTargetCountryNone);
}

// 40 x 14 plain hexes: country 0's capital at (3, 7) in the west, the
// capitals of countries 1 and 2 at (36, 3) and (36, 11) in the east, both
// more than 27 hexes away; a city of country 1 at (8, 7) close to country 0.
std::string farEnemiesText()
{
    std::string text = reinterpret_cast<const char*>(u8"size 40 14\nturns 30\n");
    text += reinterpret_cast<const char*>(u8"country 0 青の国 comp funds=1000\ncountry 1 赤の国 user funds=1000\n"
                                          u8"country 2 緑の国 user funds=1000\n");
    text += reinterpret_cast<const char*>(u8"legend . 平地\nlegend C 首都\nlegend T 都市\nterrain\n");
    for (int r = 0; r < 14; ++r) {
        std::string row(40, '.');
        if (r == 7) row[3] = 'C';
        if (r == 7) row[8] = 'T';
        if (r == 3 || r == 11) row[36] = 'C';
        text += row + "\n";
    }
    text += "territory\n";
    for (int r = 0; r < 14; ++r)
        text += std::string(10, '1') + std::string(20, '.') + std::string(10, r < 7 ? '2' : '3') + "\n";
    text += "troop 0 " + std::to_string(kTank) + " 4 7\n";
    text += "troop 1 " + std::to_string(kTank) + " 35 3\n";
    text += "troop 2 " + std::to_string(kTank) + " 35 11\n";
    return text;
}

struct FarTargetCase {
    const char* name;
    bool secondKeepsItsCapital;
    int target;
};

class FarTarget : public testing::TestWithParam<FarTargetCase> {};

// Country 1's city near home scores 5 + 10 hexes' distance; country 2 with
// its capital scores twice its start distance, without any facility 0.
TEST_P(FarTarget, TheLowerFacilityScoreWins)
{
    GameHarness h(PlayNormal);
    ASSERT_TRUE(loadField(h, farEnemiesText()));
    FacilityRecord* city = h.game().facilityAt(8, 7);
    FacilityRecord* capital = h.game().facilityAt(36, 11);
    ASSERT_TRUE(city && capital);
    city->owner = 2;
    if (!GetParam().secondKeepsItsCapital) capital->owner = 0;
    ASSERT_EQ(h.game().distanceFromStart(0, 9, 8, 7) > 0, true);
    ASSERT_GE(h.game().distanceFromStart(0, 9, 36, 3), 27);
    ASSERT_GE(h.game().distanceFromStart(0, 9, 36, 11), 27);
    h.start();
    ASSERT_TRUE(h.waitForUserPhase(1, PhaseAction, 20000));
    EXPECT_EQ(h.game().country(0).targetCountry, GetParam().target);
}

INSTANTIATE_TEST_SUITE_P(Scores, FarTarget,
                         testing::Values(FarTargetCase{"BothHoldFacilities", true, 1},
                                         FarTargetCase{"ACountryWithoutAFacilityScoresZero", false, 2}),
                         [](const testing::TestParamInfo<FarTargetCase>& info) { return std::string(info.param.name); });

// The analysis object lives as long as the program; what one game's
// borders set must not reach the next game read in.
TEST(MapAnalysisTerritory, ANewGameForgetsTheBordersOfTheLast)
{
    GameHarness h(PlayNormal);
    ASSERT_TRUE(loadField(h, fieldText("comp", "user")));
    VNQCThinkMap* think = h.game().thinkMap();
    think->update(h.game(), 0);
    ASSERT_TRUE(think->hasOwnTerritory());
    std::string borderless = fieldText("comp", "user");
    const size_t from = borderless.find("territory\n");
    const size_t to = borderless.find("troop ");
    std::string unclaimed = "territory\n";
    for (int r = 0; r < 14; ++r) unclaimed += std::string(20, '.') + "\n";
    borderless.replace(from, to - from, unclaimed);
    ASSERT_TRUE(loadField(h, borderless));
    EXPECT_FALSE(think->hasOwnTerritory());
    think->update(h.game(), 0);
    EXPECT_FALSE(think->hasOwnTerritory());
}

TEST_F(ComputerTurn, MarksTheHomeGuardNearestHomeOfEachCategoryOnce)
{
    troop(FarTank).order.kind = 0;
    h->start();
    playComputerTurn();
    EXPECT_EQ(troop(NearTank).order.kind, OrderHomeGuard);
    EXPECT_NE(troop(FarTank).order.kind, OrderHomeGuard);
    EXPECT_EQ(troop(Gun).order.kind, OrderHomeGuard);
    EXPECT_EQ(troop(AntiAir).order.kind, OrderHomeGuard);
    EXPECT_NE(troop(Scout).order.kind, OrderHomeGuard);
    // A second turn keeps the guards of the first.
    playUserTurn();
    playComputerTurn();
    EXPECT_EQ(troop(NearTank).order.kind, OrderHomeGuard);
    EXPECT_NE(troop(FarTank).order.kind, OrderHomeGuard);
}

TEST_F(ComputerTurn, AHomeGuardNeverOverwritesAnotherOrder)
{
    // The near tank already carries an order of its own: the far one guards.
    troop(NearTank).order.kind = 12;
    troop(NearTank).order.words[2] = 1;
    h->start();
    playComputerTurn();
    // The tank's own actions may plan afresh over its order during the
    // turn; the pre-pass never made it the guard.
    EXPECT_NE(troop(NearTank).order.kind, OrderHomeGuard);
    EXPECT_EQ(troop(FarTank).order.kind, OrderHomeGuard);
}

TEST_F(ComputerTurn, ScoutPatrolsAndRadarPicketDeploysNearHome)
{
    const HexPoint scoutStart{troop(Scout).col, troop(Scout).row};
    const HexPoint radarStart{troop(Radar).col, troop(Radar).row};
    h->start();
    playComputerTurn();
    const TroopRecord& scout = troop(Scout);
    EXPECT_TRUE(scout.order.kind == OrderSectorPatrol || scout.order.kind == OrderFacilityWatch) << int(scout.order.kind);
    EXPECT_FALSE(scout.col == scoutStart.col && scout.row == scoutStart.row);
    const TroopRecord& radar = troop(Radar);
    ASSERT_EQ(radar.order.kind, OrderRadarPicket);
    const FacilityRecord* capital = game().facilityAt(3, 7);
    ASSERT_NE(capital, nullptr);
    EXPECT_EQ(radar.order.words[2], capital - game().facilities().data() + 1);
    EXPECT_EQ(radar.order.words[4], kRadarDeployed);
    EXPECT_LE(hexDistance({radar.order.words[0], radar.order.words[1]}, {3, 7}), 4);
    EXPECT_LT(hexDistance({radar.col, radar.row}, {radar.order.words[0], radar.order.words[1]}),
              std::max(1, hexDistance(radarStart, {radar.order.words[0], radar.order.words[1]})));
    // Within a few turns it stands on its hex in its deployed form.
    for (int turn = 0; turn < 4 && troop(Radar).unitTypeId != kRadarDeployed; ++turn) {
        playUserTurn();
        playComputerTurn();
    }
    EXPECT_EQ(troop(Radar).unitTypeId, kRadarDeployed);
    EXPECT_EQ(troop(Radar).col, troop(Radar).order.words[0]);
    EXPECT_EQ(troop(Radar).row, troop(Radar).order.words[1]);
}

// ---- The civil side ----

struct CivilCase {
    const char* name;
    bool firstGoal;
    bool secondGoal;
};

class CivilTurn : public testing::TestWithParam<CivilCase> {};

TEST_P(CivilTurn, GoesToTheNearerGoalOrWanders)
{
    const CivilCase c = GetParam();
    GameHarness h(PlayNormal);
    ASSERT_TRUE(loadField(h, fieldText("user", "user")));
    std::uint8_t* block = h.game().civilBlock();
    // Goals west (first) and east (second) of the two civilians, a few
    // hexes away: within the reach of their fuel.
    block[1] = 7, block[3] = 8, block[2] = 12, block[4] = 8;
    block[8] = c.firstGoal, block[9] = c.secondGoal;
    const HexPoint start[2] = {{h.game().troop(8, 0).col, h.game().troop(8, 0).row},
                               {h.game().troop(8, 1).col, h.game().troop(8, 1).row}};
    h.start();
    // Without production each user's turn is its Action phase; the civil
    // side moves after both.
    ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction));
    h.endActionPhase();
    ASSERT_TRUE(h.waitForUserPhase(1, PhaseAction));
    h.endActionPhase();
    ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction));
    ASSERT_EQ(h.progress().turn, 2);
    for (int i = 0; i < 2; ++i) {
        const TroopRecord& t = h.game().troop(8, i);
        const HexPoint now{t.col, t.row};
        if (!c.firstGoal && !c.secondGoal) {
            EXPECT_EQ(hexDistance(now, start[i]), 1) << "civilian " << i;
            continue;
        }
        // The goal each takes: the first unless the second is cheaper.
        const HexPoint first{7, 8}, second{12, 8};
        HexPoint goal = c.firstGoal ? first : second;
        if (c.firstGoal && c.secondGoal && hexDistance(start[i], second) < hexDistance(start[i], first)) goal = second;
        EXPECT_LT(hexDistance(now, goal), hexDistance(start[i], goal)) << "civilian " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Goals, CivilTurn,
                         testing::Values(CivilCase{"Wander", false, false}, CivilCase{"FirstGoal", true, false},
                                         CivilCase{"SecondGoal", false, true}, CivilCase{"BothGoals", true, true}),
                         [](const testing::TestParamInfo<CivilCase>& info) { return std::string(info.param.name); });

// ---- The home guard's distance from the capital ----

struct GuardRingCase {
    const char* name;
    int limitRule;
    int produced, limit;
    int ring;  // the guard's distance from the capital after its move
};

class HomeGuardRing : public testing::TestWithParam<GuardRingCase> {};

// Without stacking, and with production beside the capital, the guard
// keeps the capital's neighbours free while new troops may still come.
TEST_P(HomeGuardRing, TheGuardKeepsTheCapitalsNeighboursFreeWhileTroopsMayStillBeProduced)
{
    const GuardRingCase c = GetParam();
    GameHarness h(PlayNormal);
    ASSERT_TRUE(loadField(h, fieldText("comp", "user")));
    VNQCGame& game = h.game();
    game.setRule(RuleStacking, 0);
    game.setRule(RuleProduction, 1);
    game.setRule(RuleCapitalSideProduction, 1);
    game.setRule(RuleProductionLimit, c.limitRule);
    game.country(0).productionCount = static_cast<std::uint16_t>(c.produced);
    game.country(0).productionLimit = static_cast<std::uint16_t>(c.limit);
    game.country(0).funds = 0;  // nothing is produced beside the capital
    h.start();
    ASSERT_TRUE(h.waitUntil(
        [&] { return game.isWaitingForUserPhase() && game.progress().currentCountry == 1; }, 30000));
    const TroopRecord& guard = game.troop(0, NearTank);
    ASSERT_EQ(guard.order.kind, OrderHomeGuard);
    EXPECT_EQ(hexDistance({guard.col, guard.row}, {3, 7}), c.ring) << guard.col << "," << guard.row;
}

INSTANTIATE_TEST_SUITE_P(Limits, HomeGuardRing,
                         testing::Values(GuardRingCase{"NoLimit", 0, 0, 0, 2},
                                         GuardRingCase{"BelowTheLimit", 1, 3, 5, 2},
                                         GuardRingCase{"TheLimitReached", 1, 5, 5, 1}),
                         [](const testing::TestParamInfo<GuardRingCase>& info) { return std::string(info.param.name); });

// ---- The developer's integrity report ----

// Country 0 is the user's and waits in its Action phase while a case
// spoils its records; the report comes after the computer's turns that
// follow (country 1, then the civil side).
class GhostReport : public testing::Test {
public:
    void SetUp() override
    {
        h = std::make_unique<GameHarness>(PlayNormal);
        ASSERT_TRUE(loadField(*h, fieldText("user", "comp")));
        game().setRule(RuleStorage, 0);
        h->start();
        ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
    }
    VNQCGame& game() { return h->game(); }
    TroopRecord& troop(int i) { return game().troop(0, i); }
    std::string name(int i) { return std::string(troop(i).name, strnlen(troop(i).name, sizeof troop(i).name)); }
    int layer(int i) { return game().masterData().unitType(troop(i).unitTypeId)->layer(); }
    // The reports of the computer's turns up to the user's next phase.
    std::vector<std::string> playComputerTurns(bool developer)
    {
        h->windows().developer = developer;
        h->endActionPhase();
        EXPECT_TRUE(h->waitForUserPhase(0, PhaseAction, 20000));
        return h->windows().ghostReports();
    }
    std::unique_ptr<GameHarness> h;
};

struct GhostCase {
    const char* name;
    std::function<void(GhostReport&)> spoil;
    // The lines expected in the first report, built from the spoiled game.
    std::function<std::vector<std::string>(GhostReport&)> lines;
};

class GhostCases : public GhostReport, public testing::WithParamInterface<GhostCase> {};

TEST_P(GhostCases, TheReportNamesEachDisagreement)
{
    GetParam().spoil(*this);
    const std::vector<std::string> expected = GetParam().lines(*this);
    const std::vector<std::string> reports = playComputerTurns(true);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(h->windows().log.count("showGhostTroopReport"), static_cast<int>(reports.size()));
    for (const std::string& line : expected) EXPECT_NE(reports.front().find(line), std::string::npos) << reports.front();
}

const GhostCase ghostCases[] = {
    {"AHexWithoutItsTroop", [](GhostReport& t) { t.game().setUnitAt(7, 1, t.layer(FarTank), 0, 0); },
     [](GhostReport& t) { return std::vector<std::string>{"青の国国 No.2 " + t.name(FarTank) + " (7,1) 幽霊部隊!!\n"}; }},
    {"AHexNamingAnotherTroop",
     [](GhostReport& t) { t.game().setUnitAt(7, 1, t.layer(FarTank), hexSlotValue(0), Scout); },
     [](GhostReport& t) {
         return std::vector<std::string>{"青の国国 No.2 " + t.name(FarTank) + " (7,1) 幽霊部隊(他の部隊がいる,0,5)!!\n",
                                         "(7,1)座標の部隊情報に幽霊部隊あり 青の国国 No.5\n"};
     }},
    {"ACargoSlotOfATroopNotAboard",
     [](GhostReport& t) {
         t.troop(FarTank).flags |= TroopCarriesCargo;
         t.troop(FarTank).setCargo(3, Scout);
     },
     [](GhostReport& t) {
         return std::vector<std::string>{"青の国国 No.2 " + t.name(FarTank) + " 実際には搭載されていない部隊 (5 " +
                                         t.name(Scout) + ")\n"};
     }},
    {"ACarriedTroopItsCarrierDoesNotName",
     [](GhostReport& t) {
         t.troop(Scout).flags |= TroopCarried;
         t.troop(Scout).carrierIndex = FarTank + 1;
         t.troop(Scout).carrierList = 1;
     },
     [](GhostReport& t) {
         return std::vector<std::string>{"青の国国 No.5 " + t.name(Scout) + " 搭乗しているが搭載されていない部隊 (2 " +
                                             t.name(FarTank) + ")\n",
                                         "(6,10)座標の部隊情報に幽霊部隊あり 青の国国 No.5\n"};
     }},
    {"AStationedTroopInANeutralCity",
     [](GhostReport& t) {
         t.game().setUnitAt(6, 10, t.layer(Scout), 0, 0);
         t.troop(Scout).flags |= TroopInFacility;
         t.troop(Scout).col = 10;
         t.troop(Scout).row = 10;
     },
     [](GhostReport& t) {
         return std::vector<std::string>{"青の国国 No.5 " + t.name(Scout) + " (10,10) 中立敵対建物に収納中!!\n"};
     }},
    {"ATroopInProductionMissingFromItsHex",
     [](GhostReport& t) {
         t.troop(Gun).flags |= TroopInProduction;
         t.troop(Gun).productionTurnsLeft = 5;
         t.game().setUnitAt(3, 8, t.layer(Gun), 0, 0);
     },
     [](GhostReport& t) { return std::vector<std::string>{"青の国国 No.3 " + t.name(Gun) + " (3,8) 生産部隊が消失!!\n"}; }},
    {"AFacilityHoldingATroopTwiceThatIsElsewhere",
     [](GhostReport& t) {
         FacilityRecord* capital = t.game().facilityAt(3, 7);
         capital->slots[0] = {1, FarTank};
         capital->slots[2] = {1, FarTank};
     },
     [](GhostReport& t) {
         return std::vector<std::string>{"(3,7)建物に 幽霊収納部隊 青の国国 No.2 " + t.name(FarTank) + " 実際の位置(7,1)\n",
                                         "(3,7)建物において同一部隊の収納情報あり 青の国国 No.2 " + t.name(FarTank) + "\n"};
     }},
};

INSTANTIATE_TEST_SUITE_P(Faults, GhostCases, testing::ValuesIn(ghostCases),
                         [](const testing::TestParamInfo<GhostCase>& info) { return std::string(info.param.name); });

TEST_F(GhostReport, RecordsThatAgreeAfterTheComputersMovesReportNothing)
{
    const std::vector<std::string> reports = playComputerTurns(true);
    EXPECT_TRUE(reports.empty()) << reports.front();
    EXPECT_EQ(h->windows().log.count("showGhostTroopReport"), 0);
    // The computer did play its turn, and the civil side its own.
    const std::vector<GameHarness::Step> steps = h->steps();
    for (int country : {1, kCivilList})
        EXPECT_NE(std::find(steps.begin(), steps.end(), GameHarness::Step{1, country, PhaseAction}), steps.end())
            << country;
}

TEST_F(GhostReport, WithoutTheDevelopersSwitchNothingIsShown)
{
    game().setUnitAt(7, 1, layer(FarTank), 0, 0);
    EXPECT_TRUE(playComputerTurns(false).empty());
    EXPECT_EQ(h->windows().log.count("showGhostTroopReport"), 0);
}

// ---- Abort codes ----

// The think's checks from the test thread while the phase thread waits in
// country 0's user phase; country 1 is the one being checked.
class AbortCodes : public testing::Test {
protected:
    void SetUp() override
    {
        h = std::make_unique<GameHarness>(PlayNormal);
        ASSERT_TRUE(loadField(*h, fieldText("user", "user", "comp")));
        game().country(2).inPlay = 2;  // out of play: absent from the turns
        h->start();
        ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
        session = game().commandSession();
        ASSERT_NE(session, nullptr);
    }
    void TearDown() override { h.reset(); }
    VNQCGame& game() { return h->game(); }
    // The code the check threw, -1 when it returned.
    int check(int country)
    {
        VNQCThinkContext context{game(), *session, work, &stop};
        VNQCThinkProc proc(context, country, 2);
        try {
            proc.checkAbort();
        } catch (const VNQCThinkProcActionExp& e) {
            return e.code;
        }
        return -1;
    }
    std::unique_ptr<GameHarness> h;
    VNQCCommandSession* session = nullptr;
    VNQCThinkWork work;
    std::atomic<bool> stop{false};
};

TEST_F(AbortCodes, ACountryOutOfPlayEndsTheThinkAsFinished)
{
    EXPECT_EQ(check(2), 0);
}

TEST_F(AbortCodes, ACloseAnsweringThePauseAbandonsTheThink)
{
    game().setUiRequestPending();
    std::thread answer([this] {
        while (!h->game().isUiRequestPending()) Sleep(1);
        Sleep(50);
        h->game().answerUiRequest(1);
    });
    const int code = check(8);
    answer.join();
    EXPECT_EQ(code, 1);
}

TEST_F(AbortCodes, APauseAnsweredWithZeroGoesOn)
{
    game().setUiRequestPending();
    std::thread answer([this] {
        Sleep(50);
        h->game().answerUiRequest(0);
    });
    const int code = check(8);
    answer.join();
    EXPECT_EQ(code, -1);
}

TEST_F(AbortCodes, ADecidedGameStopsTheThinkAfterTheAction)
{
    work.beginTurn(game(), 8);
    game().progress().gameOver = 1;
    VNQCThinkContext context{game(), *session, work, &stop};
    VNQCThinkProc proc(context, 8, 2);
    int code = -1;
    try {
        proc.run();
    } catch (const VNQCThinkProcActionExp& e) {
        code = e.code;
    }
    game().progress().gameOver = 0;
    EXPECT_EQ(code, 2);
    EXPECT_EQ(proc.actionsBuilt(), 1);
}

TEST_F(AbortCodes, TheStopFlagAbandonsTheThink)
{
    stop = true;
    EXPECT_EQ(check(8), 3);
}

TEST_F(AbortCodes, AUserCountryNoLongerDelegatedTakesItsTurnBack)
{
    EXPECT_EQ(check(1), 4);
    game().setDelegated(true);
    EXPECT_EQ(check(1), -1);
    game().setDelegated(false);
}

// ---- The progress count ----

struct ProgressCase {
    const char* name;
    int actedBefore;          // of country 0's six troops, acted already
    std::vector<int> passed;  // what eight advances pass on (-1: nothing)
};

class ProgressCount : public testing::TestWithParam<ProgressCase> {};

// Worked out by hand: six troops in use; done k of 6 is k * 100 / 6 per
// cent, passed on only when 4 or more above the last one passed on, and
// never above 100.
TEST_P(ProgressCount, PassesOnEachStepOfFourOrMore)
{
    const ProgressCase c = GetParam();
    GameHarness h(PlayNormal);
    ASSERT_TRUE(loadField(h, fieldText("comp", "user")));
    VNQCGame& g = h.game();
    ASSERT_EQ(g.usedTroopCount(0), 6);
    for (int i = 0; i < c.actedBefore; ++i) g.troop(0, i).flags |= TroopActed;
    g.beginProgress(0);
    std::vector<int> passed;
    for (int k = 0; k < 8; ++k) passed.push_back(g.advanceProgress());
    EXPECT_EQ(passed, c.passed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressCount,
    testing::Values(ProgressCase{"NoneActed", 0, {16, 33, 50, 66, 83, 100, -1, -1}},
                    ProgressCase{"TwoActed", 2, {50, 66, 83, 100, -1, -1, -1, -1}}),
    [](const testing::TestParamInfo<ProgressCase>& info) { return std::string(info.param.name); });

TEST(ProgressCountSmallSteps, FiftyTroopsPassOnEverySecondTroop)
{
    GameHarness h(PlayNormal);
    std::string text = fieldText("comp", "user");
    // 44 more tanks beside the six, each on a hex of its own (a map with
    // two ground troops on one hex is refused): 50 troops, 2 per cent a troop.
    const std::set<std::pair<int, int>> taken{{4, 7}, {7, 1}, {3, 8}, {4, 6}, {6, 4}};
    for (int i = 0, placed = 0; placed < 44; ++i) {
        const int col = i % 8, row = i / 8 + 1;
        if (taken.count({col, row})) continue;
        text += "troop 0 " + std::to_string(kTank) + " " + std::to_string(col) + " " + std::to_string(row) + "\n";
        ++placed;
    }
    ASSERT_TRUE(loadField(h, text));
    VNQCGame& g = h.game();
    ASSERT_EQ(g.usedTroopCount(0), 50);
    g.beginProgress(0);
    std::vector<int> passed;
    for (int k = 0; k < 50; ++k)
        if (const int p = g.advanceProgress(); p >= 0) passed.push_back(p);
    std::vector<int> expected;
    for (int p = 4; p <= 100; p += 4) expected.push_back(p);
    EXPECT_EQ(passed, expected);
}

// ---- The whole turn's ends ----

TEST(ComputerTurnEnds, AStoppedThinkClosesTheWindowWithoutWaiting)
{
    GameHarness h(PlayNormal);
    ASSERT_TRUE(loadField(h, fieldText("comp", "user")));
    // The pause request is answered with the stop of the phase thread: the
    // think sees its stop flag at its next check.
    // Written on the phase thread, read here.
    std::atomic<int> result{-1};
    h.setTurnRules([&result](VNQCGame& game) {
        struct Rules : VNQCTurnRules {
            Rules(VNQCGame& g, std::atomic<int>& r) : VNQCTurnRules(g), result(r) {}
            int runThinkTurn(int country, const std::atomic<bool>* stop) override
            {
                // The phase stays where it is after an abandoned think and
                // would start the think again: later calls wait for the
                // real stop, so no second think's messages follow the close.
                if (result >= 0) {
                    while (!stop->load()) Sleep(5);
                    return 3;
                }
                static const std::atomic<bool> stopped{true};
                const int code = VNQCTurnRules::runThinkTurn(country, &stopped);
                result = code;
                return code;
            }
            std::atomic<int>& result;
        };
        return std::make_unique<Rules>(game, result);
    });
    h.start();
    // The close is posted as the think ends: wait until it has come in.
    ASSERT_TRUE(h.waitUntil([&] { return result >= 0 && h.postedCount(WMUS_CLOSE_THINKPROGRESS) > 0; }));
    EXPECT_EQ(result.load(), 3);
    const std::vector<UINT> m = thinkMessages(h);
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back(), static_cast<UINT>(WMUS_CLOSE_THINKPROGRESS));
    EXPECT_EQ(std::count(m.begin(), m.end(), static_cast<UINT>(WMUS_THINK_PROGRESS)), 1);  // no 100 % shown
}

TEST(ComputerTurnEnds, ClosingTheGameDuringTheTurnEndsIt)
{
    GameHarness h(PlayNormal);
    ASSERT_TRUE(loadField(h, fieldText("comp", "user")));
    h.hold(GameHarness::AnswerThinkClose);
    h.start();
    ASSERT_TRUE(h.waitForHeld(GameHarness::AnswerThinkClose, 20000));
    const DWORD before = GetTickCount();
    h.close();
    const DWORD took = GetTickCount() - before;
    EXPECT_TRUE(h.game().isPhaseThreadFinished());
    std::printf("closing during the computer turn took %lu ms\n", static_cast<unsigned long>(took));
}

TEST(ComputerTurnEnds, APauseLeftFromBeforeTheTurnIsCleared)
{
    GameHarness h(PlayNormal);
    ASSERT_TRUE(loadField(h, fieldText("comp", "user")));
    h.hold(GameHarness::AnswerThinkClose);
    h.game().setUiRequestPending();
    h.start();
    // The driver's set-up answers a pause left from before the turn: the
    // think runs and the window closes.
    ASSERT_TRUE(h.waitForHeld(GameHarness::AnswerThinkClose, 20000));
    EXPECT_FALSE(h.game().isUiRequestPending());
    h.release(GameHarness::AnswerThinkClose);
    ASSERT_TRUE(h.waitForUserPhase(1, PhaseAction, 20000));
}

// ---- Determinism ----

std::uint64_t fnv(std::uint64_t hash, const void* bytes, size_t n)
{
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    for (size_t i = 0; i < n; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
    return hash;
}

std::uint64_t playAndHash(int turns)
{
    GameHarness h(PlayNormal);
    EXPECT_TRUE(loadField(h, fieldText("comp", "comp")));
    h.start();
    EXPECT_TRUE(h.runUntilTurn(turns, 60000));
    h.close();
    VNQCGame& game = h.game();
    // The computer did play: its scout left its hex.
    EXPECT_FALSE(game.troop(0, Scout).col == 6 && game.troop(0, Scout).row == 10);
    std::uint64_t hash = 1469598103934665603ull;
    for (uint32_t i = 0; i < game.historyCount(); ++i) hash = fnv(hash, game.historyEntry(i), sizeof(HistoryEntry));
    for (int list : {0, 1, 8})
        for (int i = 0; i < game.troopCount(list); ++i) hash = fnv(hash, &game.troop(list, i), sizeof(TroopRecord));
    const int32_t cursor[2] = {game.randomPool().position(), game.randomPool().row()};
    hash = fnv(hash, cursor, sizeof cursor);
    for (int c = 0; c < 2; ++c) hash = fnv(hash, &game.country(c).targetCountry, 2);
    return hash;
}

TEST(ComputerTurnDeterminism, TheSameGamePlaysTheSameTwice)
{
    const std::uint64_t first = playAndHash(3);
    const std::uint64_t second = playAndHash(3);
    EXPECT_EQ(first, second);
}

}  // namespace

// The pacing counter's pause as the settings file gives it: a value a
// damaged file holds stays within what a computer turn may wait.
TEST(ThinkPacing, TheSettingsPauseStaysWithinItsBounds)
{
    VNQCThinkPacing& pacing = VNQCThinkPacing::instance();
    const VNQCThinkPauses before = pacing.pauses();
    pacing.setPauses({0, 0, 0, -1, -1});
    const std::string ini = profilePath();
    struct Case {
        const char* stored;  // null: no key
        int pause;
    };
    const Case cases[] = {{"100", 100}, {"0", 0}, {"-5", 0}, {"1000", 1000}, {"1001", 1000}, {"2147483647", 1000},
                          {nullptr, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "no key");
        WritePrivateProfileStringA("Environment", "SleepInterval", "7", ini.c_str());
        WritePrivateProfileStringA("Environment", "SleepTime", c.stored, ini.c_str());
        int interval = -1, time = -1;
        pacing.readCounterSettings(interval, time);
        EXPECT_EQ(interval, 7);
        EXPECT_EQ(time, c.pause);
    }
    // Set pauses are not the settings' and are kept as they are.
    pacing.setPauses({0, 0, 0, 3, 5000});
    int interval = -1, time = -1;
    pacing.readCounterSettings(interval, time);
    EXPECT_EQ(interval, 3);
    EXPECT_EQ(time, 5000);
    pacing.setPauses(before);
    // As the harness leaves them.
    for (const char* key : {"SleepInterval", "SleepTime"}) WritePrivateProfileStringA("Environment", key, "0", ini.c_str());
}
