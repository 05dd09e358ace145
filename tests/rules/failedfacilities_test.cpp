// Failed facilities at the turn opening, with the bombing rule: a failed
// nuclear plant costs every troop within five rings five strength points
// (a troop left with none is destroyed) and shows the melt-down on each hex
// it hit; a failed fuel plant damages the facilities beside it, a capital
// only when capitals can be destroyed. Without the rule nothing happens.
#include "game/data/gameoptions.h"
#include "game/data/hexgrid.h"
#include "game/data/rulenumbers.h"
#include "tests/support/gameharness.h"
#include "tests/support/recordingwindows.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>

namespace {

constexpr int kTank = 302;

class FailedFacilities : public testing::Test {
protected:
    // A 16 x 13 field; map is the terrain rows (legend: . plain, N nuclear
    // plant, F fuel plant, C capital, c city), troops the troop lines.
    void load(const std::vector<std::string>& map, const std::string& troops)
    {
        h = std::make_unique<GameHarness>(PlayNormal);
        VNQCMapSource source(h->game().masterData());
        std::string text = "size " + std::to_string(map[0].size()) + " " + std::to_string(map.size()) +
                           reinterpret_cast<const char*>(
                               u8"\nturns 20\ncountry 0 青の国 user funds=1000\ncountry 1 赤の国 comp funds=1000\n"
                               u8"legend . 平地\nlegend N 原子力発電所\nlegend F 核燃料施設\nlegend C 首都\n"
                               u8"legend c 都市\nterrain\n");
        for (const std::string& row : map) text += row + "\n";
        text += troops;
        source.parse(text);
        ASSERT_TRUE(h->loadMapImage(source.build().image()));
        h->setControl(0, ControlUser);
        h->setControl(1, ControlComputer);
        h->game().setRule(RuleProduction, 0);
    }
    VNQCGame& game() { return h->game(); }
    FacilityRecord& facility(int col, int row)
    {
        FacilityRecord* f = game().facilityAt(col, row);
        EXPECT_NE(f, nullptr) << col << "," << row;
        return *f;
    }
    void startAtUserAction()
    {
        h->start();
        ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
    }
    std::set<std::pair<int, int>> meltdownHexes(bool longForm)
    {
        std::set<std::pair<int, int>> out;
        for (const WindowCall& c : h->windows().log.callsOf("playMeltdownAnimation"))
            if (c.args[3] == longForm) out.insert({static_cast<int>(c.args[0]), static_cast<int>(c.args[1])});
        return out;
    }

    std::unique_ptr<GameHarness> h;
};

std::vector<std::string> plainField(int width, int height)
{
    return std::vector<std::string>(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
}

}  // namespace

TEST_F(FailedFacilities, AFailedNuclearPlantHitsEveryTroopWithinFiveRings)
{
    std::vector<std::string> map = plainField(16, 13);
    map[6][7] = 'N';
    // Troops at ring 0, 1, 3, 5 and 6 from the plant (7, 6), and a weak one
    // at ring 2 that the loss destroys.
    load(map, "troop 0 302 7 6\ntroop 0 302 8 6\ntroop 1 302 10 6\ntroop 0 302 12 6\ntroop 1 302 13 6\n"
              "troop 0 302 5 6\n");
    VNQCGame& g = game();
    g.setRule(RuleBombing, 1);
    facility(7, 6).state = 1;
    struct Case {
        int list, index, ring;
    };
    const Case cases[] = {{0, 0, 0}, {0, 1, 1}, {1, 0, 3}, {0, 2, 5}, {1, 1, 6}};
    for (const Case& c : cases) {
        const TroopRecord& t = g.troop(c.list, c.index);
        ASSERT_EQ(hexDistance({7, 6}, {t.col, t.row}), c.ring) << c.list << ":" << c.index;
    }
    TroopRecord& weak = g.troop(0, 3);
    ASSERT_EQ(hexDistance({7, 6}, {weak.col, weak.row}), 2);
    std::fill(std::begin(weak.strengths), std::end(weak.strengths), 0);
    weak.strengths[0] = 3;
    weak.strengths[1] = 2;
    int before[5];
    for (int i = 0; i < 5; ++i) before[i] = g.troop(cases[i].list, cases[i].index).totalStrength();

    startAtUserAction();

    for (int i = 0; i < 5; ++i) {
        const int expected = cases[i].ring <= 5 ? before[i] - 5 : before[i];
        EXPECT_EQ(g.troop(cases[i].list, cases[i].index).totalStrength(), expected) << "ring " << cases[i].ring;
    }
    // Five points from the last member first: the weak troop's 3 + 2 are gone.
    EXPECT_NE(g.troop(0, 3).used, 1);
    EXPECT_FALSE(g.hasUnitAt(5, 6, 3));
    // The melt-down shows on exactly the hexes where troops were hit.
    const std::set<std::pair<int, int>> hit{{7, 6}, {8, 6}, {10, 6}, {12, 6}, {5, 6}};
    EXPECT_EQ(meltdownHexes(false), hit);
}

TEST_F(FailedFacilities, AFailedFuelPlantDamagesTheFacilitiesBesideItButACapitalOnlyWhenCapitalsCanBeDestroyed)
{
    for (const bool capitalsDestructible : {false, true}) {
        SCOPED_TRACE(capitalsDestructible);
        std::vector<std::string> map = plainField(8, 6);
        map[2][3] = 'F';
        map[2][4] = 'c';  // east of the plant
        map[2][2] = 'C';  // west of the plant
        map[5][7] = 'C';
        load(map, "troop 0 302 0 0\ntroop 1 302 7 5\n");
        VNQCGame& g = game();
        g.setRule(RuleBombing, 1);
        g.setRule(RuleCapitalDestruction, capitalsDestructible ? 1 : 0);
        facility(3, 2).state = 1;
        const int city = facility(4, 2).durability;
        const int capital = facility(2, 2).durability;
        ASSERT_GT(city, 10);
        ASSERT_GT(capital, 10);

        startAtUserAction();

        EXPECT_EQ(facility(4, 2).durability, city - 10);
        EXPECT_EQ(facility(2, 2).durability, capitalsDestructible ? capital - 10 : capital);
        std::set<std::pair<int, int>> shown{{4, 2}};
        if (capitalsDestructible) shown.insert({2, 2});
        EXPECT_EQ(meltdownHexes(true), shown);
        h.reset();
    }
}

TEST_F(FailedFacilities, WithoutTheBombingRuleAFailedPlantDoesNothing)
{
    std::vector<std::string> map = plainField(10, 6);
    map[2][3] = 'N';
    load(map, "troop 0 302 4 2\ntroop 1 302 9 5\n");
    VNQCGame& g = game();
    g.setRule(RuleBombing, 0);
    facility(3, 2).state = 1;
    const int before = g.troop(0, 0).totalStrength();

    startAtUserAction();

    EXPECT_EQ(g.troop(0, 0).totalStrength(), before);
    EXPECT_TRUE(meltdownHexes(false).empty());
}
