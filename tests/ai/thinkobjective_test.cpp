// The objective planner through a real computer turn: the facilities its
// occupying troops are sent to, and the ones it leaves alone because a
// troop of a side that is no enemy stands on them.
#include "game/ai/thinkobjective.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "tests/support/gameharness.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kInfantry = 411;  // can occupy
constexpr int kWalker = 901;    // a civilian that cannot leave the city: plain hexes cost it more than it has

// 18 x 10 plain hexes: country 0 (the computer) in the west with two
// infantry troops, country 1 (the user) in the east with its capital at
// (15, 5), a town at (8, 5) near the computer's troops and a city at
// (12, 1) farther off, both country 1's.
std::string fieldText(bool civilianOnCity)
{
    std::string text = reinterpret_cast<const char*>(u8"size 18 10\nturns 30\n");
    text += std::string("country 0 ") + reinterpret_cast<const char*>(u8"青の国 comp funds=0\n");
    text += std::string("country 1 ") + reinterpret_cast<const char*>(u8"赤の国 user funds=0\n");
    text += "civil allies=0,1\n";
    text += reinterpret_cast<const char*>(u8"legend . 平地\nlegend C 首都\nlegend c 都市\nlegend t 町\nterrain\n");
    for (int r = 0; r < 10; ++r) {
        std::string row(18, '.');
        if (r == 5) row[2] = row[15] = 'C';
        if (r == 5) row[8] = 't';
        if (r == 1) row[12] = 'c';
        text += row + "\n";
    }
    text += "territory\n";
    for (int r = 0; r < 10; ++r) text += "111111122222222222\n";
    text += "troop 0 " + std::to_string(kInfantry) + " 5 5\n";
    text += "troop 0 " + std::to_string(kInfantry) + " 5 4\n";
    text += "troop 1 " + std::to_string(kInfantry) + " 16 8\n";
    if (civilianOnCity) text += "troop 8 " + std::to_string(kWalker) + " 12 1\n";
    return text;
}

struct Objectives {
    int town = 0;   // troops sent to the town
    int city = 0;   // troops sent to the city
    int other = 0;  // troops sent anywhere else
    bool cityHeld = false;
};

Objectives planOnce(bool civilianOnCity)
{
    GameHarness h(PlayNormal);
    VNQCMapSource source(h.game().masterData());
    source.parse(fieldText(civilianOnCity));
    EXPECT_TRUE(h.loadMapImage(source.build().image()));
    VNQCGame& g = h.game();
    g.setRule(RuleProduction, 0);
    g.setRule(RuleRandomOrder, 0);
    h.start();
    // Country 0 has planned and played its turn once the user's turn comes.
    EXPECT_TRUE(h.waitForUserPhase(1, PhaseAction, 20000));
    Objectives out;
    const FacilityRecord* town = g.facilityAt(8, 5);
    const FacilityRecord* city = g.facilityAt(12, 1);
    EXPECT_NE(town, nullptr);
    EXPECT_NE(city, nullptr);
    if (!town || !city) return out;
    const int townPlusOne = static_cast<int>(town - g.facilities().data()) + 1;
    const int cityPlusOne = static_cast<int>(city - g.facilities().data()) + 1;
    out.cityHeld = isHeldByNonEnemy(g, 0, cityPlusOne - 1);
    for (int i = 0; i < g.troopCount(0); ++i) {
        const int o = g.troop(0, i).objective;
        if (o == 0) continue;
        if (o == townPlusOne) ++out.town;
        else if (o == cityPlusOne) ++out.city;
        else ++out.other;
    }
    h.close();
    return out;
}

TEST(ObjectivePlanner, SendsATroopToTheFirstFacilityOnTheWay)
{
    const Objectives o = planOnce(false);
    EXPECT_FALSE(o.cityHeld);
    // Two occupying troops give (2 + 1) / 2 = 1 objective: the corridor
    // takes the city before the town (a balanced pick comes first).
    EXPECT_EQ(o.city, 1);
    EXPECT_EQ(o.town + o.other, 0);
}

TEST(ObjectivePlanner, PassesOverACityACivilianStandsOn)
{
    const Objectives o = planOnce(true);
    EXPECT_TRUE(o.cityHeld);
    // No troop can enter the city while the civilian is there, and no
    // fight frees it: the one objective goes to the next facility.
    EXPECT_EQ(o.city, 0);
    EXPECT_EQ(o.town + o.other, 1);
}

}  // namespace
