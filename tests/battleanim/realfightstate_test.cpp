// The fight set-up: members, targets, hits, programmes, backgrounds and the
// wide panel of a battle, and the frame clock of its play. The C library's
// generator is seeded for each test; the checks hold for any of its draws.
#include "game/battleanim/realfightstate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <set>
#include <cstring>
#include <vector>

namespace {

// Unit type ids a test can put on a side. store() gives each of them a record except kNoRecord,
// which is there to reach the path for a type without one.
enum Type { kTank = 100, kJet = 200, kSpreader = 300, kShip = 400, kNarrow = 500, kTruck = 600, kDiver = 700,
            kNoRecord = 900 };

// Builds the records in memory, so these tests need no data file. Only the unit kind and the
// weapon of slot 0 are filled; the rest stays zero, which fits the weapon slot 0 that side()
// selects.
VNQCRealFightData store()
{
    VNQCRealFightData data;
    auto add = [&](int id, int kind, int weaponKind) {
        RealFightRecord r{};
        r.unitTypeId = static_cast<uint16_t>(id);
        r.unitKind = static_cast<uint8_t>(kind);
        r.weapons[0].weaponKind = static_cast<uint16_t>(weaponKind);
        data.setRecord(r);
    };
    add(kTank, 0, 10);      // a ground kind of many sprites
    add(kJet, 20, 30);      // a single-sprite kind in the air
    add(kSpreader, 0, kSpreadWeaponKind);
    add(kShip, 15, 40);
    add(kNarrow, 0, kNarrowWeaponKind);
    add(kTruck, 5, 10);     // a ground kind kept off the wide panel
    add(kDiver, 16, kUnderwaterWeaponKind);
    return data;
}

// A side on layer 3 and terrain 1, using weapon slot 0. A test that needs another layer, terrain
// or first strike sets it afterwards, since the returned value replaces the whole side.
BattleSceneSide side(int type, int liveBefore, int liveAfter, int hits = 0, int country = 0)
{
    BattleSceneSide s;
    s.country = country;
    s.unitType = type;
    s.layer = 3;
    s.terrain = 1;
    s.weaponSlot = 0;
    s.liveBefore = liveBefore;
    s.liveAfter = liveAfter;
    s.hits = hits;
    return s;
}

class FightSetUp : public testing::Test {
protected:
    void SetUp() override { std::srand(7); }
    void run()
    {
        // A defender left at country 0 becomes country 1, so it does not share the attacker's
        // default country. A defender given another country, such as 9, keeps it.
        scene[1].country = scene[1].country == 0 ? 1 : scene[1].country;
        state.setUpFight(data, scene, sides);
    }
    // Takes the half-open range from..to, so targets(0, 3, 10) is the seven members 3 to 9.
    std::vector<int> targets(int s, int from, int to) const
    {
        return std::vector<int>(sides[s].targetMember + from, sides[s].targetMember + to);
    }
    std::vector<int> programme(int s) const { return std::vector<int>(state.programme[s], state.programme[s] + 6); }

    VNQCRealFightData data = store();
    BattleSceneSide scene[2];
    RealFightSide sides[2];
    // The table tests call run() many times on this one state and the same two sides. Their later
    // rows hold only if each set-up overwrites what the fight before it left behind.
    RealFightState state;
};

TEST_F(FightSetUp, AFullSideAimsAtEveryOpponentMemberOnce)
{
    scene[0] = side(kTank, 10, 10, 3);
    scene[1] = side(kTank, 10, 7);
    run();
    // The order of the targets is drawn at random, so it is sorted before it is compared with 0 to
    // 9.
    std::vector<int> aimed = targets(0, 0, 10);
    std::sort(aimed.begin(), aimed.end());
    std::vector<int> all(10);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(aimed, all);
    // Ten before and seven after make three kills, and the three hits land with members 0 to 2.
    for (int m = 0; m < 10; ++m) EXPECT_EQ(sides[0].shotHits[m], m < 3 ? 1 : 0) << m;
}

TEST_F(FightSetUp, ALoneMemberKillsThreeAndTheOthersHoldFire)
{
    scene[0] = side(kTank, 1, 1, 3);
    scene[1] = side(kTank, 10, 7);
    run();
    // Three kills need three shots while only member 0 is alive, so slots 0 to 2 carry a target
    // although slots 1 and 2 have no living member. The other seven hold -1.
    const std::vector<int> firing = targets(0, 0, 3);
    for (int t : firing) {
        EXPECT_GE(t, 0);
        EXPECT_LT(t, 10);
    }
    EXPECT_EQ(std::set<int>(firing.begin(), firing.end()).size(), 3u);  // three different victims
    EXPECT_EQ(targets(0, 3, 10), std::vector<int>(7, -1));
    for (int m = 0; m < 10; ++m) {
        EXPECT_EQ(sides[0].shotHits[m], m < 3 ? 1 : 0) << m;
        EXPECT_EQ(sides[0].aliveAtStart[m], m < 1 ? 1 : 0) << m;
        EXPECT_EQ(sides[1].aliveAtStart[m], 1) << m;
    }
}

TEST_F(FightSetUp, HitsBeyondTheKillsAddToTheirTargetsToughness)
{
    // Five hits against three kills leave two hits that destroy nobody.
    scene[0] = side(kTank, 10, 10, 5);
    scene[1] = side(kTank, 10, 7);
    run();
    // Members 3 and 4 hit without killing: their two targets take one hit more.
    int total = 0;
    for (int m = 0; m < 10; ++m) total += sides[1].hitsToDestroy[m];
    // Ten members at one hit each plus the two surplus hits make 12.
    EXPECT_EQ(total, 12);
    // A full side aims at ten different members, so the two surplus hits fall on two different
    // targets, and 2 + 2 is 4.
    EXPECT_EQ(sides[1].hitsToDestroy[sides[0].targetMember[3]] + sides[1].hitsToDestroy[sides[0].targetMember[4]], 4);
}

TEST_F(FightSetUp, ASingleSpriteDefenderIsEveryonesTargetAndHoldsItsCount)
{
    scene[0] = side(kTank, 6, 6, 2);
    scene[1] = side(kJet, 4, 2);
    run();
    for (int m = 0; m < 6; ++m) EXPECT_EQ(sides[0].targetMember[m], 0) << m;
    // The one sprite stands for the whole side of four, so its toughness equals liveBefore and the
    // other nine slots stay at zero.
    EXPECT_EQ(sides[1].hitsToDestroy[0], 4);
    for (int m = 1; m < 10; ++m) EXPECT_EQ(sides[1].hitsToDestroy[m], 0) << m;
    EXPECT_EQ(sides[1].aliveAtStart[0], 1);
    EXPECT_EQ(sides[1].aliveAtStart[1], 0);
}

TEST_F(FightSetUp, ASpreadWeaponFiresFiveShotsAndTheDefenderGainsAnExtraSlot)
{
    scene[0] = side(kSpreader, 2, 2, 3);
    scene[1] = side(kTank, 7, 4);
    run();
    // Two living members still give five shots. They spread over the defender's members 0 to 4 in
    // a drawn order, and slots 5 to 9 hold -1.
    std::vector<int> aimed = targets(0, 0, 5);
    std::sort(aimed.begin(), aimed.end());
    EXPECT_EQ(aimed, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(targets(0, 5, 10), std::vector<int>(5, -1));
    for (int m = 0; m < 10; ++m) EXPECT_EQ(sides[0].shotHits[m], m < 3 ? 1 : 0) << m;  // 5 - min(4, 2) kills
    for (int m = 0; m < 10; ++m) EXPECT_EQ(sides[1].hitsToDestroy[m], 1) << m;          // shown with ten
    EXPECT_EQ(programme(0), (std::vector<int>{2, 3, 0, 0, 0, 0}));
    // At 75 frames a slot the defender's three slots would last 225 frames, while the attacker's
    // two give the 150 expected below.
    EXPECT_EQ(programme(1), (std::vector<int>{2, 3, 5, 0, 0, 0}));
    // Only side 0's slots count.
    EXPECT_EQ(state.frameCount, 150);
}

TEST_F(FightSetUp, ProgrammesFollowWhoIsSeenAndWhoStrikesFirst)
{
    struct Case {
        int attackerCountry, defenderCountry;
        bool firstStrike;
        int defenderAfter;
        std::vector<int> attacker, defender;
        int frames;
    };
    // Rows differ in country, first strike and survivors. Where the defender has none left, the
    // answering half falls away: the attacker's four slots become two and 300 frames become 150.
    const Case cases[] = {
        {9, 1, false, 5, {4, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0}, 75},
        {0, 9, false, 5, {2, 3, 0, 0, 0, 0}, {4, 4, 0, 0, 0, 0}, 150},
        {0, 1, true, 5, {2, 1, 1, 3, 0, 0}, {1, 3, 2, 1, 0, 0}, 300},
        {0, 1, true, 0, {2, 1, 0, 0, 0, 0}, {1, 3, 0, 0, 0, 0}, 150},
        {0, 1, false, 5, {2, 3, 0, 0, 0, 0}, {2, 3, 0, 0, 0, 0}, 150},
    };
    for (const Case& c : cases) {
        scene[0] = side(kTank, 5, 5, 0, c.attackerCountry);
        scene[1] = side(kTank, 5, c.defenderAfter, 0, c.defenderCountry);
        // Set after side(), which has just replaced the whole scene entry.
        scene[0].firstStrike = c.firstStrike;
        run();
        EXPECT_EQ(programme(0), c.attacker) << c.attackerCountry << c.defenderCountry << c.firstStrike;
        EXPECT_EQ(programme(1), c.defender) << c.attackerCountry << c.defenderCountry << c.firstStrike;
        // Each slot the attacker uses lasts 75 frames, so {2, 1, 1, 3} plays for 4 * 75 = 300.
        EXPECT_EQ(state.frameCount, c.frames);
    }
}

TEST_F(FightSetUp, MembersDestroyedByAFirstStrikeDoNotAnswer)
{
    scene[0] = side(kTank, 5, 5, 0);
    scene[1] = side(kTank, 5, 2, 0);
    scene[0].firstStrike = 1;
    run();
    // Three of five fall before they can fire, so only slots 0 and 1 have a target. The kills come
    // from the live counts, as the hits given here are zero.
    EXPECT_EQ(targets(1, 2, 10), std::vector<int>(8, -1));
    for (int m = 0; m < 2; ++m) EXPECT_GE(sides[1].targetMember[m], 0);
}

TEST_F(FightSetUp, BackgroundsFollowAltitudeAndTerrain)
{
    struct Case {
        int type, altitude, terrain, background;
    };
    // Altitude decides first, then terrain or weapon: terrain 12 gives 11 on the ground but 60 in
    // the air, and altitude 5 gives 58 or 54 depending on the weapon.
    const Case cases[] = {
        {kJet, 1, 12, 60},     // in the air: the sky
        {kTank, 3, 12, 11},    // on the ground: its terrain
        {kShip, 4, 28, 54},    // at sea: the sea of its terrain
        {kShip, 4, 15, 53},
        {kShip, 4, 3, 55},     // any other terrain: the open sea
        {kTank, 5, 28, 58},    // diving: under water
        {kDiver, 5, 28, 54},   // diving with a surface weapon: the sea
    };
    for (const Case& c : cases) {
        scene[0] = side(c.type, 1, 1);
        scene[0].layer = c.altitude;
        scene[0].terrain = c.terrain;
        scene[1] = side(kTank, 1, 1);
        run();
        EXPECT_EQ(sides[0].background, c.background) << c.type << " " << c.altitude << " " << c.terrain;
    }
}

TEST_F(FightSetUp, TheWidePanelGoesToAGroundSideFacingAnAirOrSeaSide)
{
    struct Case {
        int attacker, defender, defenderCountry;
        int wide0, wide1;
    };
    // The last three rows each break one condition: a ground kind kept off the panel, an opponent
    // of country 9, and a ground kind with the narrow weapon.
    const Case cases[] = {
        {kTank, kJet, 1, 1, 0}, {kJet, kTank, 1, 0, 1}, {kTank, kTank, 1, 0, 0},
        {kTruck, kJet, 1, 0, 0}, {kTank, kJet, 9, 0, 0}, {kNarrow, kJet, 1, 0, 0},
    };
    for (const Case& c : cases) {
        scene[0] = side(c.attacker, 3, 3);
        scene[1] = side(c.defender, 3, 3, 0, c.defenderCountry);
        run();
        EXPECT_EQ(state.wideScene[0], c.wide0) << c.attacker << " " << c.defender;
        EXPECT_EQ(state.wideScene[1], c.wide1) << c.attacker << " " << c.defender;
    }
}

TEST_F(FightSetUp, AUnitTypeWithoutRecordPlaysWithAnEmptyOne)
{
    scene[0] = side(kNoRecord, 3, 3, 1);
    scene[1] = side(kTank, 3, 2);
    std::strcpy(scene[0].troopName, "第九隊");
    run();
    ASSERT_NE(sides[0].record, nullptr);
    EXPECT_EQ(sides[0].record->unitTypeId, kNoRecord);
    EXPECT_EQ(sides[0].unitKind(), 0);
    EXPECT_EQ(sides[0].weaponKind(), 0);
    EXPECT_STREQ(sides[0].troopName, "第九隊");
    // Both start at 1, so the zeros below can only have been written by weaponParams(), here asked
    // with a slot number that names no weapon.
    int first = 1, second = 1;
    sides[0].weaponSlot = -1;
    sides[0].weaponParams(first, second);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
}

TEST_F(FightSetUp, PhasesAreDrawnFromZeroTo99)
{
    scene[0] = side(kTank, 3, 3);
    scene[1] = side(kTank, 3, 3);
    run();
    bool differ = false;
    for (const RealFightSide& s : sides)
        for (int m = 0; m < 10; ++m) {
            for (int v : {s.phaseA[m], s.phaseB[m], s.phaseC[m]}) {
                EXPECT_GE(v, 0);
                EXPECT_LT(v, 100);
            }
            // Compares with the first phase of side 0. One differing value is enough to show that
            // the phases are not a constant, whatever the generator draws.
            differ = differ || s.phaseA[m] != sides[0].phaseA[0];
        }
    EXPECT_TRUE(differ);
}

TEST(FightClock, CountsThirtyFramesASecondFromItsFirstTick)
{
    RealFightState state;
    state.frameCount = 150;
    state.begin();
    EXPECT_EQ(state.frame, 0);
    // tickAt() returns true only when the frame number moves. The first tick merely fixes the
    // start time, and later frames are elapsed ms * 30 / 1000 rounded down: 33 ms gives 0, 34 ms
    // gives 1, 2500 ms gives 75.
    EXPECT_FALSE(state.tickAt(1000));  // takes the start time: still frame 0
    EXPECT_EQ(state.startTime, 1000u);
    EXPECT_FALSE(state.tickAt(1033));  // 0.99 frames
    EXPECT_TRUE(state.tickAt(1034));
    EXPECT_EQ(state.frame, 1);
    EXPECT_TRUE(state.tickAt(3500));
    EXPECT_EQ(state.frame, 75);
    EXPECT_TRUE(state.tickAt(6000));
    EXPECT_EQ(state.frame, 150);
    EXPECT_FALSE(state.tickAt(9000));  // at its end the clock stands
    EXPECT_EQ(state.frame, 150);
}

TEST(FightClock, StaysRightAcrossTheWrapOfTheClock)
{
    RealFightState state;
    state.frameCount = 75;
    state.begin();
    state.tickAt(0xFFFFFF00u);
    // The unsigned difference wraps to 0x200, which is 512 ms, and 512 * 30 / 1000 is 15.36, so
    // frame 15. A signed or wider subtraction would break this.
    EXPECT_TRUE(state.tickAt(0x100u));  // 512 ms later
    EXPECT_EQ(state.frame, 15);
}

TEST(FightClock, SkipJumpsARunningPlayToItsEndOnly)
{
    RealFightState state;
    state.frameCount = 150;
    // Before begin() the frame is -1, and the skip must leave it so; a jump to 150 here would make
    // an idle state look like a finished play.
    state.skipToEnd();
    EXPECT_EQ(state.frame, -1);  // idle stays idle
    state.begin();
    state.tickAt(500);
    state.skipToEnd();
    EXPECT_EQ(state.frame, 150);
    EXPECT_FALSE(state.tickAt(600));
    state.halt();
    EXPECT_EQ(state.frame, -1);
}

}  // namespace
