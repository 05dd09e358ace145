// Where a transport aircraft carrying paratroops sets them down, asked
// directly while the game waits for the user: a 50 x 12 field parted by a
// strip of open sea into a western and an eastern land, the aircraft in the
// west beside its capital, a city far off in its own land and a city across
// the sea whose owner each case chooses.
#include "game/ai/thinkaction.h"
#include "game/ai/thinkmap.h"
#include "game/ai/thinkregions.h"
#include "game/ai/thinkwarsupport.h"
#include "game/ai/thinkwork.h"
#include "game/data/game.h"
#include "game/data/hexgrid.h"
#include "game/data/rulenumbers.h"
#include "game/rules/commandsession.h"
#include "game/rules/moverange.h"
#include "tests/support/gameharness.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

namespace {

constexpr int kTransportPlane = 111;
constexpr int kWidth = 50, kHeight = 12;
constexpr HexPoint kPlane{2, 6};
constexpr int kFuel = 100;
constexpr HexPoint kEastCity{40, 6};

std::string u8(const char8_t* s)
{
    return reinterpret_cast<const char*>(s);
}

class Probe : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;
    using VNQCThinkProcAction::findRelocationFacility;
};

struct DropCase {
    const char* name;
    int westCityCol;   // the own land's city, 22 or 13 hexes from the aircraft
    char eastOwner;    // territory of the city across the sea: '.' none, '2' the enemy
    int expected;      // 0: beside the eastern city, 1: beside the western, 2: the own land at large
};

class AirDrop : public testing::TestWithParam<DropCase> {
protected:
    void start(const DropCase& c)
    {
        std::string text = "size " + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\nturns 30\n";
        text += "country 0 " + u8(u8"青の国") + " user funds=0\n";
        text += "country 1 " + u8(u8"赤の国") + " user funds=0\n";
        text += u8(u8"legend . 平地\nlegend ~ 海\nlegend C 首都\nlegend T 都市\nterrain\n");
        for (int r = 0; r < kHeight; ++r) {
            std::string row(kWidth, '.');
            row[30] = row[31] = '~';
            if (r == 8) row[1] = 'C';
            if (r == 0) row[kWidth - 1] = 'C';
            if (r == 6) row[c.westCityCol] = 'T', row[kEastCity.col] = 'T';
            text += row + "\n";
        }
        text += "territory\n";
        for (int r = 0; r < kHeight; ++r) {
            std::string line(kWidth, '.');
            for (int col = 0; col < 30; ++col) line[col] = '1';
            for (int col = 32; col < kWidth; ++col) line[col] = c.eastOwner;
            line[kWidth - 1] = '2';
            text += line + "\n";
        }
        text += "troop 0 " + std::to_string(kTransportPlane) + " " + std::to_string(kPlane.col) + " " +
                std::to_string(kPlane.row) + "\n";
        VNQCMapSource source(h.game().masterData());
        source.parse(text);
        ASSERT_TRUE(h.loadMapImage(source.build().image()));
        g().setRule(RuleProduction, 0);
        g().setRule(RuleFogOfWar, 0);
        h.start();
        ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction));
        session = g().commandSession();
        ASSERT_NE(session, nullptr);
        context = std::make_unique<VNQCThinkContext>(VNQCThinkContext{g(), *session, work, &stop});
        g().thinkMap()->update(g(), 0);
    }
    VNQCGame& g() { return h.game(); }
    int facilityIndexAt(HexPoint p)
    {
        const FacilityRecord* f = g().facilityAt(p.col, p.row);
        return f ? static_cast<int>(f - g().facilities().data()) : -1;
    }
    GameHarness h{PlayNormal};
    VNQCCommandSession* session = nullptr;
    VNQCThinkWork work;
    std::atomic<bool> stop{false};
    std::unique_ptr<VNQCThinkContext> context;
};

TEST_P(AirDrop, TheDropHexLiesInTheLandItsFacilityChoiceNames)
{
    const DropCase c = GetParam();
    start(c);
    if (HasFatalFailure()) return;
    int plane = -1;
    for (int i = 0; i < g().troopCount(0); ++i)
        if (g().troop(0, i).unitTypeId == kTransportPlane) plane = i;
    ASSERT_GE(plane, 0);
    TroopRecord& t = g().troop(0, plane);
    t.fuel = kFuel;
    const VNQCThinkRegionMap& regions = g().thinkMap()->regionMap();
    const int west = regions.regionAt(kPlane.col, kPlane.row), east = regions.regionAt(kEastCity.col, kEastCity.row);
    ASSERT_GT(west, 0);
    ASSERT_GT(east, 0);
    ASSERT_NE(west, east) << "the sea does not part the lands";
    VNQCMoveRange range(g(), 0, plane);
    range.setMovementPoints(kFuel);
    range.compute();
    range.markTargets(false);
    // Both cities lie within half the fuel: what parts them is the rule.
    ASSERT_GE(range.normalCostAt(kEastCity.col, kEastCity.row), 0);
    ASSERT_LT(range.normalCostAt(kEastCity.col, kEastCity.row), kFuel / 2);
    Probe action(*context, 0, plane, 2);
    action.setRanges(&range, nullptr, nullptr);
    action.findRelocationFacility();
    const TroopOrder& o = g().troop(0, plane).order;
    ASSERT_EQ(o.kind, OrderAirDrop);
    const HexPoint drop{o.words[0], o.words[1]};
    ASSERT_TRUE(g().isOnMap(drop.col, drop.row));
    EXPECT_EQ(o.words[2], packHexBytes(drop.col, drop.row));
    EXPECT_TRUE(g().isFlag16TerrainAt(drop.col, drop.row));
    const int cost = range.normalCostAt(drop.col, drop.row);
    EXPECT_GE(cost, 0);
    EXPECT_LT(cost, kFuel / 2);
    const HexPoint westCity{c.westCityCol, 6};
    switch (c.expected) {
    case 0:
        EXPECT_EQ(o.words[3], facilityIndexAt(kEastCity) + 1);
        EXPECT_EQ(regions.regionAt(drop.col, drop.row), east);
        EXPECT_GE(hexDistance(drop, kEastCity), 1);
        EXPECT_LE(hexDistance(drop, kEastCity), 6);
        break;
    case 1:
        EXPECT_EQ(o.words[3], facilityIndexAt(westCity) + 1);
        EXPECT_EQ(regions.regionAt(drop.col, drop.row), west);
        EXPECT_GE(hexDistance(drop, westCity), 1);
        EXPECT_LE(hexDistance(drop, westCity), 6);
        break;
    default:
        // No facility worth the flight: a hex of the own land some way off.
        EXPECT_EQ(o.words[3], 1);
        EXPECT_EQ(regions.regionAt(drop.col, drop.row), west);
        EXPECT_GE(hexDistance(drop, kPlane), 20);
        EXPECT_LE(hexDistance(drop, kPlane), kFuel / 2);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Lands, AirDrop,
                         testing::Values(DropCase{"AcrossTheSeaBeforeFarAtHome", 24, '.', 0},
                                         DropCase{"FarAtHomeWhenTheOtherLandIsTheEnemys", 24, '2', 1},
                                         DropCase{"TheOwnLandWhenItsCityIsNear", 13, '2', 2}),
                         [](const testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

}  // namespace
