// The war actions of the computer's think on fixtures built for them, in
// real games on the phase thread: a carrier picks up an infantry troop and
// sets it down by a facility; a supply unit serves the troop with the least
// fuel; a transport aircraft carries infantry from its island to another
// island of the 64 x 48 map, where the infantry gets off; an engineer
// bridges the river between two regions; a troop placed without members is
// not sent to be replenished; a carrier and a transport stop waiting for a
// passenger that does not come; the open sea parts shores into regions.
// Every troop record is checked after each computer turn.
#include "game/ai/thinkcarrieractions.h"
#include "game/ai/thinkmap.h"
#include "game/ai/thinkregions.h"
#include "game/ai/thinktransport.h"
#include "game/ai/thinkwarsupport.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "tests/ai/troopinvariants.h"
#include "tests/support/gameharness.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace {

// Unit types of the bundled data.
constexpr int kTank = 302;           // code 19, boards as a heavy vehicle
constexpr int kCarrierVehicle = 304; // an armoured personnel carrier: carries infantry
constexpr int kSupplyVehicle = 401;  // code 36
constexpr int kInfantry = 411;       // code 37, occupies
constexpr int kEngineer = 421;       // code 38, builds
constexpr int kTransportPlane = 111; // code 10, carries vehicles and infantry
constexpr int kTemporaryBridge = 53;

std::string u8(const char8_t* s)
{
    return reinterpret_cast<const char*>(s);
}

// A plain field of width x height with country 0 (the computer) in the west
// and country 1 (a user, never played here) in the far east corner; rows
// may be changed by the caller before the troops are listed.
struct Field {
    int width, height;
    std::vector<std::string> rows;
    std::vector<std::string> troops;
    Field(int w, int h) : width(w), height(h), rows(h, std::string(w, '.'))
    {
        rows[h / 2][1] = 'C';
        rows[0][w - 1] = 'C';
    }
    std::string text(int turns = 20) const
    {
        std::string t = "size " + std::to_string(width) + " " + std::to_string(height) + "\nturns " + std::to_string(turns) + "\n";
        t += "country 0 " + u8(u8"青の国") + " comp funds=5000\n";
        t += "country 1 " + u8(u8"赤の国") + " user funds=5000\n";
        t += u8(u8"legend . 平地\nlegend C 首都\nlegend T 都市\nlegend R 深い河\nterrain\n");
        for (const std::string& r : rows) t += r + "\n";
        // Country 0 owns the western third, country 1 the eastern corner.
        if (!territory) return t + troopLines();
        t += "territory\n";
        for (int r = 0; r < height; ++r) {
            std::string line(width, '.');
            for (int c = 0; c < width / 3; ++c) line[c] = '1';
            if (r < 2) line[width - 1] = line[width - 2] = '2';
            t += line + "\n";
        }
        return t + troopLines();
    }
    std::string troopLines() const
    {
        std::string t;
        for (const std::string& tr : troops) t += tr + "\n";
        return t;
    }
    bool territory = true;
    void troop(int list, int type, int col, int row)
    {
        troops.push_back("troop " + std::to_string(list) + " " + std::to_string(type) + " " + std::to_string(col) + " " +
                         std::to_string(row));
    }
};

bool load(GameHarness& h, const std::string& text)
{
    VNQCMapSource source(h.game().masterData());
    try {
        source.parse(text);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
        return false;
    }
    if (!h.loadMapImage(source.build().image())) return false;
    h.game().setRule(RuleProduction, 0);
    h.game().setRule(RuleRandomOrder, 0);
    return true;
}

int findTroop(VNQCGame& game, int list, int type)
{
    for (int i = 0; i < game.troopCount(list); ++i)
        if (game.troop(list, i).used == 1 && game.troop(list, i).unitTypeId == type) return i;
    return -1;
}

// ---- Carrier ----

// A field with an unowned city at (20, 4) for the infantry to take, an
// infantry troop and an armoured carrier of country 0.
bool loadCarrierField(GameHarness& h, HexPoint infantryAt, HexPoint carrierAt, int& infantry, int& carrier)
{
    Field f(24, 9);
    f.rows[4][20] = 'T';
    f.troop(0, kInfantry, infantryAt.col, infantryAt.row);
    f.troop(0, kCarrierVehicle, carrierAt.col, carrierAt.row);
    if (!load(h, f.text())) return false;
    infantry = findTroop(h.game(), 0, kInfantry);
    carrier = findTroop(h.game(), 0, kCarrierVehicle);
    return infantry >= 0 && carrier >= 0;
}

TEST(WarActions, ACarrierPicksUpInfantryAndSetsItDownByAFacility)
{
    GameHarness h(PlayNormal);
    int infantry = -1, carrier = -1;
    ASSERT_TRUE(loadCarrierField(h, {3, 4}, {5, 2}, infantry, carrier));
    h.setControl(1, ControlAbsent);
    h.start();
    bool carried = false, setDown = false;
    int faults = 0;
    std::string fault;
    const HexPoint city{20, 4};
    int startDistance = hexDistance({3, 4}, city), droppedDistance = 0;
    playHeldComputerTurns(h, 12, 60000, [&](VNQCGame& g) {
        const std::vector<std::string> bad = troopInvariantFaults(g);
        if (!bad.empty() && faults++ == 0) fault = bad.front();
        if (g.progress().currentCountry != 0) return true;
        const TroopRecord& p = g.troop(0, infantry);
        if (p.flags & TroopCarried) {
            EXPECT_EQ(p.carrierIndex, carrier + 1);
            carried = true;
        } else if (carried && !setDown) {
            setDown = true;
            droppedDistance = hexDistance({p.col, p.row}, city);
        }
        return !setDown;
    });
    EXPECT_EQ(faults, 0) << fault;
    EXPECT_TRUE(carried) << "the carrier never took the infantry aboard";
    ASSERT_TRUE(setDown) << "the infantry was never set down";
    // Set down within the infantry's own reach of the city: nearer than it
    // could have walked in the turns it rode.
    EXPECT_LE(droppedDistance, 4);
    EXPECT_LT(droppedDistance, startDistance);
}

// An infantry troop without fuel never boards: the carrier waits on the
// pick-up hex for a few of its turns and then lets the passenger go (it
// may choose it again), never holding one wait for ever.
TEST(WarActions, ACarrierStopsWaitingForAPassengerThatCannotBoard)
{
    GameHarness h(PlayNormal);
    int infantry = -1, carrier = -1;
    ASSERT_TRUE(loadCarrierField(h, {12, 4}, {15, 2}, infantry, carrier));
    VNQCGame& game = h.game();
    // Far from every facility and supplier: nothing refuels it.
    game.troop(0, infantry).fuel = 0;
    h.setControl(1, ControlAbsent);
    h.start();
    int waitsSeen = 0, longestWait = 0, faults = 0;
    bool boarded = false;
    std::string fault;
    playHeldComputerTurns(h, 10, 60000, [&](VNQCGame& g) {
        const std::vector<std::string> bad = troopInvariantFaults(g);
        if (!bad.empty() && faults++ == 0) fault = bad.front();
        if (g.progress().currentCountry != 0) return true;
        if (g.troop(0, infantry).flags & TroopCarried) boarded = true;
        const TroopOrder& o = g.troop(0, carrier).order;
        if (o.kind == OrderCarryPassenger && o.words[2] == infantry && o.words[3] != 0) {
            ++waitsSeen;
            longestWait = std::max(longestWait, g.progress().turn - o.words[3] + 1);
        }
        return true;
    });
    EXPECT_EQ(faults, 0) << fault;
    EXPECT_FALSE(boarded) << "a troop without fuel boarded";
    EXPECT_GT(waitsSeen, 0) << "the carrier never waited on a pick-up hex";
    // Seen after the turns it waited: the first and the next, never the
    // turn it gives up in.
    EXPECT_LT(longestWait, VNQCThinkProcActionCarryInfantry::kPickUpWaitTurns);
}

// ---- Supply ----

TEST(WarActions, ASupplyUnitServesTheTroopWithTheLeastFuel)
{
    GameHarness h(PlayNormal);
    Field f(20, 9);
    // No base of its own: the tanks have nowhere to go for fuel themselves.
    f.territory = false;
    f.troop(0, kSupplyVehicle, 6, 4);
    f.troop(0, kTank, 8, 2);   // near, a little fuel short
    f.troop(0, kTank, 12, 6);  // farther, nearly dry: the neediest
    f.troop(0, kTank, 7, 6);   // near and full
    ASSERT_TRUE(load(h, f.text()));
    VNQCGame& game = h.game();
    const int supplier = findTroop(game, 0, kSupplyVehicle);
    ASSERT_GE(supplier, 0);
    int tanks[3] = {-1, -1, -1};
    for (int i = 0, k = 0; i < game.troopCount(0) && k < 3; ++i)
        if (game.troop(0, i).unitTypeId == kTank) tanks[k++] = i;
    ASSERT_GE(tanks[2], 0);
    // The bundled unit types name the suppliers they are themselves; the
    // tank is made one that takes fuel from a supply vehicle.
    UnitTypeRecord* tankType = game.masterData().unitType(kTank);
    ASSERT_NE(tankType, nullptr);
    tankType->supplier |= SupplierVehicle;
    const int capacity = thinkFuelCapacity(game, game.troop(0, tanks[0]));
    game.troop(0, tanks[0]).fuel = static_cast<std::uint16_t>(capacity * 2 / 5);
    game.troop(0, tanks[1]).fuel = static_cast<std::uint16_t>(capacity / 8);
    const HexPoint needyStart{game.troop(0, tanks[1]).col, game.troop(0, tanks[1]).row};
    const int before = hexDistance({game.troop(0, supplier).col, game.troop(0, supplier).row}, needyStart);
    h.setControl(1, ControlAbsent);
    h.start();
    int order = -1, target = -1, after = -1;
    playHeldComputerTurns(h, 1, 30000, [&](VNQCGame& g) {
        if (g.progress().currentCountry != 0) return true;
        EXPECT_TRUE(troopInvariantFaults(g).empty());
        const TroopRecord& s = g.troop(0, supplier);
        order = s.order.kind;
        target = s.order.words[2];
        const TroopRecord& needy = g.troop(0, tanks[1]);
        after = hexDistance({s.col, s.row}, {needy.col, needy.row});
        return false;
    });
    EXPECT_EQ(order, OrderSupplyTroop);
    EXPECT_EQ(target, tanks[1]) << "not the troop with the least fuel";
    EXPECT_LT(after, before);
}

struct ReplenishCase {
    const char* name;
    int fullMembers;
    bool expectsOrder;
};

class Replenishment : public testing::TestWithParam<ReplenishCase> {};

// A troop placed without members has nothing to be replenished to: the need
// test refuses it instead of dividing by its formation.
TEST_P(Replenishment, OnlyATroopWithInitialMembersGoesToBeReplenished)
{
    const ReplenishCase c = GetParam();
    GameHarness h(PlayNormal);
    Field f(16, 9);
    f.rows[4][6] = 'T';
    f.troop(0, kInfantry, 4, 4);
    ASSERT_TRUE(load(h, f.text()));
    VNQCGame& game = h.game();
    game.setRule(RuleReplenishment, 1);
    FacilityRecord* city = game.facilityAt(6, 4);
    ASSERT_NE(city, nullptr);
    city->owner = 1;
    const int infantry = findTroop(game, 0, kInfantry);
    TroopRecord& t = game.troop(0, infantry);
    const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
    ASSERT_NE(type, nullptr);
    const int formation = t.formationSize(*type);
    ASSERT_GT(formation, 2);
    std::uint8_t members[10] = {};
    members[0] = 10;  // one member left of the formation
    game.setMembers(0, infantry, members, -1);
    t.fullMemberCount = static_cast<std::uint8_t>(c.fullMembers < 0 ? formation : c.fullMembers);
    h.setControl(1, ControlAbsent);
    h.start();
    int kind = -1;
    playHeldComputerTurns(h, 1, 30000, [&](VNQCGame& g) {
        if (g.progress().currentCountry != 0) return true;
        kind = g.troop(0, infantry).order.kind;
        return false;
    });
    if (c.expectsOrder) EXPECT_EQ(kind, OrderReplenish);
    else EXPECT_NE(kind, OrderReplenish);
}

INSTANTIATE_TEST_SUITE_P(InitialMembers, Replenishment,
                         testing::Values(ReplenishCase{"Formation", -1, true}, ReplenishCase{"NoInitialMembers", 0, false}),
                         [](const testing::TestParamInfo<ReplenishCase>& info) { return std::string(info.param.name); });

// ---- Engineering ----

TEST(WarActions, AnEngineerBridgesTheRiverBetweenTwoRegions)
{
    GameHarness h(PlayNormal);
    Field f(18, 9);
    for (std::string& r : f.rows) r[8] = 'R';
    f.rows[5][13] = 'T';
    f.troop(0, kEngineer, 5, 4);
    ASSERT_TRUE(load(h, f.text()));
    VNQCGame& game = h.game();
    const int engineer = findTroop(game, 0, kEngineer);
    ASSERT_GE(engineer, 0);
    game.thinkMap()->update(game, 0);
    const VNQCThinkRegionMap& regions = game.thinkMap()->regionMap();
    ASSERT_NE(regions.regionAt(5, 4), regions.regionAt(13, 5)) << "the river must part the regions";
    h.setControl(1, ControlAbsent);
    h.start();
    bool ordered = false;
    HexPoint bridged{-1, -1};
    int faults = 0;
    playHeldComputerTurns(h, 6, 30000, [&](VNQCGame& g) {
        if (!troopInvariantFaults(g).empty()) ++faults;
        if (g.troop(0, engineer).order.kind == OrderBridge) ordered = true;
        for (int r = 0; r < g.mapHeight(); ++r)
            if (g.effectiveTerrainType(8, r) == kTemporaryBridge) bridged = {8, r};
        return bridged.col < 0;
    });
    EXPECT_EQ(faults, 0);
    EXPECT_TRUE(ordered);
    ASSERT_GE(bridged.col, 0) << "no bridge over the river";
    // The bridge joins the two banks into one region.
    game.thinkMap()->update(game, 0);
    EXPECT_EQ(game.thinkMap()->regionMap().regionAt(5, 4), game.thinkMap()->regionMap().regionAt(13, 5));
}

// ---- Regional transport ----

// The bundled archipelago without its generated troops: the computer's
// country 0 keeps a tank on its island and a transport ship off its port.
std::string archipelagoWithoutTroops()
{
    std::ifstream in(std::string(VNQ_MAP_SOURCE_DIR) + "/archipelago.txt", std::ios::binary);
    std::string s, line;
    // Its pictures belong to the bundled build, not to this fixture.
    while (std::getline(in, line))
        if (line.rfind("picture", 0) != 0 && line.rfind("newspicture", 0) != 0 && line.rfind("news", 0) != 0) s += line + "\n";
    const std::string from = "landscape islands 4242 12";
    const size_t at = s.find(from);
    if (at == std::string::npos) return {};
    s.replace(at, from.size(), "landscape islands 4242 0");
    return s;
}

// Land that meets the open sea with no coast between: the sea parts the
// two shores, it does not join them into one region.
TEST(WarActions, TheOpenSeaPartsTwoShoresIntoRegionsOfTheirOwn)
{
    GameHarness h(PlayNormal);
    Field f(12, 6);
    for (std::string& row : f.rows)
        for (int c = 5; c <= 6; ++c) row[c] = 'S';
    std::string text = f.text();
    const std::string legend = u8(u8"legend . 平地\n");
    text.insert(text.find(legend), u8(u8"legend S 海\n"));
    ASSERT_TRUE(load(h, text));
    VNQCGame& game = h.game();
    ASSERT_EQ(game.effectiveTerrainType(5, 2), 28) << "the fixture's sea is not the open sea";
    game.thinkMap()->update(game, 0);
    const VNQCThinkRegionMap& regions = game.thinkMap()->regionMap();
    const int west = regions.regionAt(3, 2), east = regions.regionAt(8, 2);
    EXPECT_GT(west, 0);
    EXPECT_GT(east, 0);
    EXPECT_NE(west, east);
    EXPECT_EQ(regions.regionAt(5, 2), 0);
    EXPECT_EQ(regions.regionAt(6, 4), 0);
}

TEST(WarActions, ATransportAircraftCarriesInfantryToAnotherIslandWhereItGetsOff)
{
    GameHarness h(PlayNormal);
    const std::string text = archipelagoWithoutTroops();
    ASSERT_FALSE(text.empty()) << "the archipelago's text was not found";
    // Country 0's island in the south: a transport aircraft on its airport
    // and an infantry troop a few hexes away.
    const std::string troops = "troop 0 " + std::to_string(kTransportPlane) + " 29 38\ntroop 0 " +
                               std::to_string(kInfantry) + " 27 40\n";
    ASSERT_TRUE(load(h, text + troops));
    VNQCGame& game = h.game();
    const int infantry = findTroop(game, 0, kInfantry);
    const int plane = findTroop(game, 0, kTransportPlane);
    ASSERT_GE(infantry, 0);
    ASSERT_GE(plane, 0);
    // Country 0 holds the airport of the north-eastern island: a transport
    // aircraft lands on airfields of its own side.
    FacilityRecord* airport = game.facilityAt(58, 12);
    ASSERT_NE(airport, nullptr);
    airport->owner = 1;
    for (int c = 0; c < 4; ++c) h.setControl(c, ControlComputer);
    game.thinkMap()->update(game, 0);
    const VNQCThinkRegionMap& regions = game.thinkMap()->regionMap();
    const int home = regions.regionAt(29, 40);
    const int target = regions.regionAt(58, 12);
    ASSERT_GT(home, 0);
    ASSERT_GT(target, 0);
    ASSERT_NE(home, target) << "the islands must be regions of their own";
    h.start();
    bool aboard = false, ashore = false;
    int faults = 0;
    std::string fault;
    int landedRegion = 0;
    playHeldComputerTurns(h, 20, 120000, [&](VNQCGame& g) {
        const std::vector<std::string> bad = troopInvariantFaults(g);
        if (!bad.empty() && faults++ == 0) fault = bad.front();
        if (g.progress().currentCountry != 0) return true;
        const TroopRecord& t = g.troop(0, infantry);
        if (t.flags & TroopCarried) {
            EXPECT_EQ(t.carrierIndex, plane + 1);
            aboard = true;
            return true;
        }
        if (!aboard) return true;
        const int region = thinkRegionAt(g, t.col, t.row);
        if (region != 0 && region != home) {
            ashore = true;
            landedRegion = region;
        }
        return !ashore;
    });
    EXPECT_EQ(faults, 0) << fault;
    EXPECT_TRUE(aboard) << "the infantry never boarded";
    EXPECT_TRUE(ashore) << "the infantry never got off on another island";
    EXPECT_EQ(landedRegion, target);
}

// A passenger that never comes: a carrier vehicle without fuel is told to
// board from another island. The aircraft, with its infantry aboard, gives
// it up after three turns and flies.
TEST(WarActions, ATransportGivesUpAPassengerThatNeverComes)
{
    GameHarness h(PlayNormal);
    const std::string text = archipelagoWithoutTroops();
    ASSERT_FALSE(text.empty());
    const std::string troops = "troop 0 " + std::to_string(kTransportPlane) + " 29 38\ntroop 0 " +
                               std::to_string(kInfantry) + " 27 40\ntroop 0 " + std::to_string(kCarrierVehicle) + " 12 33\n";
    ASSERT_TRUE(load(h, text + troops));
    VNQCGame& game = h.game();
    const int plane = findTroop(game, 0, kTransportPlane);
    int stranded = -1;
    for (int i = 0; i < game.troopCount(0); ++i)
        if (game.troop(0, i).unitTypeId == kCarrierVehicle) stranded = i;
    ASSERT_GE(plane, 0);
    ASSERT_GE(stranded, 0);
    game.facilityAt(58, 12)->owner = 1;
    // The far island's troop was assigned to the aircraft in turn 1.
    TroopRecord& s = game.troop(0, stranded);
    s.fuel = 0;
    s.order = TroopOrder{};
    s.order.kind = OrderPassenger;
    s.order.words[2] = static_cast<std::uint16_t>(plane);
    s.order.words[3] = packHexBytes(29, 38);
    s.order.words[4] = 1;
    for (int c = 0; c < 4; ++c) h.setControl(c, ControlComputer);
    h.start();
    int leftOnTurn = 0, releasedOnTurn = 0;
    playHeldComputerTurns(h, 12, 60000, [&](VNQCGame& g) {
        if (g.progress().currentCountry != 0) return true;
        const TroopRecord& p = g.troop(0, plane);
        const TroopRecord& w = g.troop(0, stranded);
        if (!releasedOnTurn && !(w.order.kind == OrderPassenger && w.order.words[2] == plane)) releasedOnTurn = g.progress().turn;
        if (!leftOnTurn && (p.col != 29 || p.row != 38)) leftOnTurn = g.progress().turn;
        return leftOnTurn == 0;
    });
    ASSERT_GT(leftOnTurn, 0) << "the aircraft waited for ever";
    EXPECT_GT(releasedOnTurn, 0);
    // Assigned in turn 1, waited for in turns 2 and 3, given up in turn 4.
    EXPECT_LE(releasedOnTurn, 1 + VNQCThinkProcActionTransportRun::kBoarderWaitTurns);
    EXPECT_LE(leftOnTurn, 1 + VNQCThinkProcActionTransportRun::kBoarderWaitTurns);
}

}  // namespace
