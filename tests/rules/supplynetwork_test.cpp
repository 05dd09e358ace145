// Supply lines on small maps of the test's own: the three-level flood with
// its cut-back dead ends, the links and display a loaded game gets, and the
// route search towards and away from a network.
#include "framework/settings.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/data/settingkeys.h"
#include "game/rules/game_supplylines.h"
#include "game/rules/routesearch.h"
#include "game/rules/supplynetwork.h"
#include "tests/data/datafiles.h"
#include "tests/support/msgbox.h"
#include "tests/support/tempdir.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Direction bits.
constexpr int W = 1 << HexWest, SW = 1 << HexSouthWest, SE = 1 << HexSouthEast;
constexpr int E = 1 << HexEast, NE = 1 << HexNorthEast, NW = 1 << HexNorthWest;
constexpr int kHeadquartersType = 431;  // the bundled field headquarters

// Ten by six hexes: country 0's capital C at (1,2) and city at (7,2), a
// bridge at (5,2) and a city at (5,4) of country 1. Roads are laid by the
// tests.
const char* const kRoadMap = reinterpret_cast<const char*>(
    u8"size 10 6\n"
    u8"country 0 青 user\ncountry 1 赤 comp\n"
    u8"legend . 平地\nlegend C 首都\nlegend c 都市\nlegend L 首都跡\nlegend = 橋\n"
    u8"terrain\n"
    u8"..........\n"
    u8"..........\n"
    u8".C...=.@..\n"
    u8"..........\n"
    u8".....c....\n"
    u8"..........\n"
    u8"territory\n"
    u8"..........\n"
    u8"..........\n"
    u8".11112111.\n"
    u8"..........\n"
    u8".....2....\n"
    u8"..........\n");

struct RoadLink {
    int col, row, direction, grade;
};

// The network's roads: the main road along row 2 (its last step, into the
// city, of grade 1 only), a stub from (3,2) north-east that ends at (4,0)
// and a branch from (4,2) south-east into country 1's city.
const RoadLink kRoads[] = {
    {1, 2, HexEast, 3}, {2, 2, HexEast, 3}, {3, 2, HexEast, 3}, {4, 2, HexEast, 3}, {5, 2, HexEast, 3},
    {6, 2, HexEast, 1},
    {3, 2, HexNorthEast, 3}, {3, 1, HexNorthEast, 3},
    {4, 2, HexSouthEast, 3}, {4, 3, HexSouthEast, 3},
};

// The map statement of a headquarters troop of list at (col, row).
std::string hq(int list, int col, int row)
{
    return "troop " + std::to_string(list) + " " + std::to_string(kHeadquartersType) + " " + std::to_string(col) + " " +
           std::to_string(row) + "\n";
}

class SupplyLines : public testing::Test {
protected:
    void SetUp() override
    {
        DeleteFileA(profilePath().c_str());
        setDataFolderOverride(bundledProgramFolder());
        ktCProfile(kEnvironmentSection, "SimpleMode").writeInt(playMode);
        game = std::make_unique<VNQCGame>();
        game->init([] {});
        setTheGame(game.get());
        installSupplyRules(*game);
    }
    void TearDown() override
    {
        setTheGame(nullptr);
        game.reset();
        DeleteFileA(profilePath().c_str());
        setDataFolderOverride("");
    }

    // The map with city glyph '@' standing for the given terrain (a city
    // or a large city) and the extra statements (troops).
    void loadMap(const char* cityGlyph = "c", const std::string& extra = "")
    {
        std::string text = kRoadMap;
        text.replace(text.find('@'), 1, cityGlyph);
        text += extra;
        VNQCMapSource source(game->masterData());
        source.parse(text);
        ASSERT_TRUE(game->loadMapFile(dir.write("roads.map", source.build().image())))
            << (boxes.boxes().empty() ? "" : boxes.boxes()[0].text);
        for (const RoadLink& r : kRoads) link(r.col, r.row, r.direction, r.grade);
        bridge().directionOrCountdown = 3;  // west to east
    }
    // A road of the grade both ways between the hex and its neighbour.
    void link(int col, int row, int direction, int grade)
    {
        HexPoint n{};
        hexNeighbour(n, col, row, direction, game->mapWidth(), game->mapHeight());
        ASSERT_GE(n.col, 0);
        HexCell& a = game->hexCell(col, row);
        HexCell& b = game->hexCell(n.col, n.row);
        a.roadMask |= static_cast<uint8_t>(1 << direction);
        a.roadGrade[direction] = static_cast<uint8_t>(grade);
        const int back = oppositeDirection(direction);
        b.roadMask |= static_cast<uint8_t>(1 << back);
        b.roadGrade[back] = static_cast<uint8_t>(grade);
    }
    FacilityRecord& facility(int col, int row)
    {
        FacilityRecord* f = game->facilityAt(col, row);
        EXPECT_NE(f, nullptr) << col << "," << row;
        static FacilityRecord missing{};  // keeps a failed load from crashing the test
        return f ? *f : missing;
    }
    FacilityRecord& bridge() { return facility(5, 2); }
    FacilityRecord& capital() { return facility(1, 2); }
    FacilityRecord& city() { return facility(7, 2); }
    FacilityRecord& enemyCity() { return facility(5, 4); }

    // Hex, whether level 1 reaches it, its distance, line and base masks.
    struct Expected {
        int col, row;
        bool reached;
        int distance, line, base;
    };
    void expectLevel(const VNQCSupplyNetwork& net, int level, std::initializer_list<Expected> hexes)
    {
        for (const Expected& x : hexes) {
            SCOPED_TRACE(testing::Message() << "level " << level << " hex " << x.col << "," << x.row);
            EXPECT_EQ(net.isReached(x.col, x.row, level), x.reached);
            if (x.reached) {
                EXPECT_EQ(net.distance(x.col, x.row, level), x.distance);
                EXPECT_EQ(net.lineMask(x.col, x.row, level), x.line);
            }
            EXPECT_EQ(net.baseMask(x.col, x.row, level), x.base);
        }
    }
    int reachedCount(const VNQCSupplyNetwork& net, int level)
    {
        int n = 0;
        for (int row = 0; row < game->mapHeight(); ++row)
            for (int col = 0; col < game->mapWidth(); ++col) n += net.isReached(col, row, level);
        return n;
    }

    int playMode = PlayNormal;
    MessageBoxInterceptor boxes;
    TempDir dir;
    std::unique_ptr<VNQCGame> game;
};

class StrategicSupplyLines : public SupplyLines {
protected:
    StrategicSupplyLines() { playMode = PlayStrategic; }
};

class SimpleSupplyLines : public SupplyLines {
protected:
    SimpleSupplyLines() { playMode = PlaySimple; }
};

}  // namespace

TEST_F(SupplyLines, SupplyPassesBridgesAndRoadsOfItsGradeOnly)
{
    loadMap();
    EXPECT_EQ(hexSupplyMask(*game, 5, 2, 3), W | E);   // a usable bridge: its own mask
    EXPECT_EQ(hexSupplyMask(*game, 1, 2, 1), 0);       // any other facility passes nothing itself
    EXPECT_EQ(hexSupplyMask(*game, 6, 2, 1), W | E);
    EXPECT_EQ(hexSupplyMask(*game, 6, 2, 2), W);       // the grade-1 step into the city drops out
    EXPECT_EQ(hexSupplyMask(*game, 3, 2, 3), W | E | NE);
    game->hexCell(3, 2).secondMask = SW;               // the map's own mask wins over the roads
    EXPECT_EQ(hexSupplyMask(*game, 3, 2, 1), SW);
    bridge().state = 1;
    EXPECT_EQ(hexSupplyMask(*game, 5, 2, 1), 0);       // a destroyed bridge passes nothing
    HexCell& overlay = game->hexCell(8, 4);            // a temporary bridge laid south-west to north-east
    overlay.terrainType = TerrainTypeOverlay;
    overlay.graphic = 0;
    EXPECT_EQ(hexSupplyMask(*game, 8, 4, 3), SW | NE);
}

// Worked by hand: from the capital the flood runs east along row 2 through
// the bridge to the city; the stub (3,1)-(4,0) leads nowhere and the branch
// (4,3) runs into country 1's city, so both are cut back to their junction.
// Above level 1 the main road ends at (6,2) before the city, so the whole
// road is cut back to the capital.
TEST_F(SupplyLines, TheFloodCutsBackDeadEndsAtEveryLevel)
{
    loadMap();
    VNQCSupplyNetwork net(*game, 0);
    net.addSource(1, 2);
    expectLevel(net, 1, {
        {1, 2, true, 0, 0, 0},
        {2, 2, true, 1, W | E, W | E},
        {3, 2, true, 2, W | E, W | E | NE},
        {4, 2, true, 3, W | E, W | E | SE},
        {5, 2, true, 4, W | E, W | E},
        {6, 2, true, 5, W | E, W | E},
        {7, 2, true, 6, 0, 0},
        {3, 1, false, 0, 0, SW | NE},
        {4, 0, false, 0, 0, SW},
        {4, 3, false, 0, 0, NW | SE},
        {5, 4, false, 0, 0, 0},
    });
    EXPECT_EQ(reachedCount(net, 1), 7);
    for (int level : {2, 3}) {
        expectLevel(net, level, {
            {1, 2, true, 0, 0, 0},
            {2, 2, false, 0, 0, W | E},
            {6, 2, false, 0, 0, W},
            {7, 2, false, 0, 0, 0},
        });
        EXPECT_EQ(reachedCount(net, level), 1) << level;
    }
}

// The same roads with one thing changed each time; what stays reached at
// level 1 besides the capital, worked out from the rules.
TEST_F(SupplyLines, WhatBlocksALineAndWhatKeepsAStubAlive)
{
    struct Case {
        const char* name;
        int bridgeDirection;    // direction byte of the bridge
        int bridgeState;        // 1: destroyed
        std::string troops;     // extra map statements
        std::vector<HexPoint> reached;
        std::vector<HexPoint> unreached;
    };
    const Case cases[] = {
        // A bridge turned south-west to north-east lets nothing across from
        // the west: the road to it, then the branch and the stub, are cut
        // back one after the other down to the capital.
        {"bridge turned away", 1, 0, "", {}, {{2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {3, 1}, {4, 0}, {4, 3}}},
        // A destroyed bridge blocks like one turned away, whoever owns it.
        {"bridge destroyed", 3, 1, "", {}, {{2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {3, 1}, {4, 0}, {4, 3}}},
        // A headquarters at the stub's end is a hub (and a source): the stub lives.
        {"headquarters at the stub's end", 3, 0, hq(0, 4, 0), {{3, 1}, {4, 0}, {7, 2}}, {{4, 3}}},
        // Cutting back stops at a headquarters: (4,0) goes, (3,1) stays.
        {"headquarters inside the stub", 3, 0, hq(0, 3, 1), {{3, 1}, {7, 2}}, {{4, 0}, {4, 3}}},
        // Another country's headquarters is nothing to country 0.
        {"enemy headquarters there", 3, 0, hq(1, 4, 0), {{7, 2}}, {{3, 1}, {4, 0}, {4, 3}}},
        // A headquarters beside the cut-off city feeds it; the road from the
        // city to the closed bridge is cut back to the city.
        {"headquarters beside the city", 1, 0, hq(0, 8, 2), {{8, 2}, {7, 2}}, {{6, 2}, {2, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadMap("c", c.troops);
        ASSERT_EQ(game->masterData().unitType(kHeadquartersType)->code, UnitCodeHeadquarters);
        bridge().directionOrCountdown = static_cast<uint8_t>(c.bridgeDirection);
        bridge().state = static_cast<uint8_t>(c.bridgeState);
        VNQCSupplyNetwork net(*game, 0);
        std::vector<HexPoint> sources;
        game->collectCapitalsAndHeadquarters(0, sources);
        for (const HexPoint& p : sources) net.addSource(p.col, p.row);
        EXPECT_TRUE(net.isReached(1, 2, 1));
        for (const HexPoint& p : c.reached) EXPECT_TRUE(net.isReached(p.col, p.row, 1)) << p.col << "," << p.row;
        for (const HexPoint& p : c.unreached) EXPECT_FALSE(net.isReached(p.col, p.row, 1)) << p.col << "," << p.row;
        EXPECT_EQ(reachedCount(net, 1), 1 + static_cast<int>(c.reached.size()) +
                                            (c.bridgeDirection == 3 && c.bridgeState == 0 ? 5 : 0));  // row 2 from (2,2) to (6,2)
    }
}

// A map's facilities carry no supply links; starting the session computes
// them and the viewing country's display.
TEST_F(SupplyLines, ALoadedGameGetsItsLinksAndDisplayWhenItStarts)
{
    loadMap();
    game->setRule(RuleSupplyLines, 1);
    for (const FacilityRecord& f : game->facilities()) EXPECT_EQ(f.supplyLinks, 0);
    game->progress().currentCountry = 0;
    game->startSession();

    EXPECT_EQ(city().supplyLinks, 3);       // own network
    EXPECT_EQ(city().intakeLevel, 1);       // reached at level 1 only
    EXPECT_EQ(capital().supplyLinks, 3);
    EXPECT_EQ(capital().intakeLevel, 3);    // a capital always gets the highest level
    EXPECT_EQ(enemyCity().supplyLinks, 0);  // country 1 has no source
    EXPECT_EQ(bridge().supplyLinks, 0);     // country 1's bridge, which its own network misses
    const struct {
        int col, row, line, network;
    } display[] = {
        {2, 2, W | E, W | E}, {3, 2, W | E, W | E | NE}, {4, 2, W | E, W | E | SE}, {5, 2, W | E, W | E},
        {6, 2, W | E, W | E}, {1, 2, 0, 0},             {3, 1, 0, SW | NE},      {4, 0, 0, SW},
        {4, 3, 0, NW | SE},   {0, 0, 0, 0},
    };
    for (const auto& d : display) {
        EXPECT_EQ(game->hexOccupancy(d.col, d.row).supplyLineMask, d.line) << d.col << "," << d.row;
        EXPECT_EQ(game->hexOccupancy(d.col, d.row).supplyNetworkValue, d.network) << d.col << "," << d.row;
    }
    EXPECT_FALSE(game->isSupplyDirty());
    game->closeSession();
}

TEST_F(SupplyLines, OtherCountriesGetTheirLinksButNotTheDisplay)
{
    loadMap();
    game->setRule(RuleSupplyLines, 1);
    city().supplyLinks = 2;                    // a stale allied link
    city().intakeLevel = 2;
    enemyCity().supplyLinks = 3;
    game->updateSupplyConnections(1);          // country 1 views
    // Country 0's pass sets its own bit; the viewer's pass clears the
    // allied bit of a facility that is not its ally's.
    EXPECT_EQ(city().supplyLinks, 1);
    EXPECT_EQ(city().intakeLevel, 0);          // the viewer's pass sets every level: 0 beyond its own
    EXPECT_EQ(enemyCity().supplyLinks, 0);     // country 1 has no source: both bits cleared
    for (int row = 0; row < game->mapHeight(); ++row)
        for (int col = 0; col < game->mapWidth(); ++col)
            EXPECT_EQ(game->hexOccupancy(col, row).supplyLineMask, 0) << col << "," << row;
}

TEST_F(SupplyLines, AlliedFacilitiesReachedByTheViewerGetTheAlliedLink)
{
    loadMap();
    game->setRule(RuleSupplyLines, 1);
    game->country(0).allianceMask |= 1 << 1;
    game->country(1).allianceMask |= 1 << 0;
    ASSERT_TRUE(game->isAllied(0, 1));
    game->updateSupplyConnections(0);
    // Country 1's city is allied now and the branch reaches it.
    EXPECT_EQ(enemyCity().supplyLinks, 2);
    EXPECT_EQ(game->hexOccupancy(4, 3).supplyLineMask, NW | SE);
    EXPECT_EQ(bridge().supplyLinks, 2);
}

TEST_F(SupplyLines, LargeCitiesFeedTheirOwnNetworkOutsideStrategicPlay)
{
    loadMap("L");
    game->setRule(RuleSupplyLines, 1);
    bridge().directionOrCountdown = 1;  // nothing crosses from the capital
    game->updateSupplyConnections(0);
    EXPECT_EQ(city().supplyLinks, 3);
    EXPECT_EQ(city().intakeLevel, 3);   // its own source: reached at every level
    // (6,2) leads only into the closed bridge: cut back to the large city.
    EXPECT_EQ(game->hexOccupancy(6, 2).supplyLineMask, 0);
    EXPECT_EQ(game->hexOccupancy(6, 2).supplyNetworkValue, W | E);
}

TEST_F(StrategicSupplyLines, OnlyTheFirstCapitalFeedsTheLines)
{
    // The large city and the headquarters beside it would feed the city in
    // normal play ("headquarters beside the city" above).
    loadMap("L", hq(0, 8, 2));
    bridge().directionOrCountdown = 1;
    game->updateSupplyConnections(0);
    EXPECT_EQ(city().supplyLinks, 0);
    EXPECT_EQ(city().intakeLevel, 0);
    EXPECT_EQ(capital().supplyLinks, 3);
    EXPECT_EQ(game->hexOccupancy(2, 2).supplyLineMask, 0);
}

TEST_F(SupplyLines, WithoutSupplyLinesEveryFacilityIsConnected)
{
    loadMap();
    game->setRule(RuleSupplyLines, 0);
    game->hexOccupancy(2, 2).supplyLineMask = W;  // left over from before
    game->updateSupplyConnections(0);
    for (const FacilityRecord& f : game->facilities()) EXPECT_EQ(f.supplyLinks & 1, 1) << f.col << "," << f.row;
    EXPECT_EQ(game->hexOccupancy(2, 2).supplyLineMask, 0);
}

TEST_F(SimpleSupplyLines, SimplePlayConnectsEverythingEvenWithTheRule)
{
    loadMap();
    game->setRule(RuleSupplyLines, 1);
    bridge().directionOrCountdown = 1;
    game->updateSupplyConnections(0);
    for (const FacilityRecord& f : game->facilities()) EXPECT_EQ(f.supplyLinks & 1, 1) << f.col << "," << f.row;
}

TEST_F(SupplyLines, TheRouteSearchFindsTheWayIntoATargetArea)
{
    loadMap();
    game->country(0).allianceMask |= 1 << 1;
    game->country(1).allianceMask |= 1 << 0;
    VNQCRouteSearch search(*game, 0);
    HexPoint next{};
    ASSERT_TRUE(search.searchToArea({1, 4}, {5, 4}, next));
    // The area walk leaves the city in every direction but enters only
    // roads that point back (and facilities it may use): the branch, then
    // the whole network, but none of the plain ground around it.
    for (HexPoint p : {HexPoint{5, 4}, HexPoint{4, 3}, HexPoint{4, 2}, HexPoint{5, 2}, HexPoint{1, 2}, HexPoint{7, 2}})
        EXPECT_EQ(search.marks(p.col, p.row) & VNQCRouteSearch::MarkTarget, VNQCRouteSearch::MarkTarget)
            << p.col << "," << p.row;
    for (HexPoint p : {HexPoint{6, 4}, HexPoint{4, 4}, HexPoint{5, 3}, HexPoint{1, 3}})
        EXPECT_EQ(search.marks(p.col, p.row) & VNQCRouteSearch::MarkTarget, 0) << p.col << "," << p.row;
    // Breadth first from (1,4) over the plain (which takes a road): the
    // capital, two steps away, is the first area hex met, from (0,3).
    EXPECT_EQ(search.foundHex(), (HexPoint{1, 2}));
    EXPECT_EQ(search.distance(1, 2), 2);
    EXPECT_EQ(search.results(), (std::vector<HexPoint>{{1, 2}, {0, 3}}));
    EXPECT_EQ(next, (HexPoint{0, 3}));
}

TEST_F(SupplyLines, AWayIntoAnAreaBehindTheSeaIsNotFound)
{
    loadMap();
    const int sea = 28;
    ASSERT_EQ(game->terrainRecord(sea).flags & TerrainRoadBuilding, 0);
    for (int row = 0; row < game->mapHeight(); ++row) game->hexCell(8, row).terrainType = sea;
    VNQCRouteSearch search(*game, 0);
    HexPoint next{};
    EXPECT_FALSE(search.searchToArea({9, 3}, {5, 4}, next));
    EXPECT_EQ(next, (HexPoint{-1, -1}));
    EXPECT_TRUE(search.results().empty());
}

TEST_F(SupplyLines, TheRouteSearchFromANetworkReportsItsNearestHexes)
{
    loadMap();
    game->setRule(RuleSupplyLines, 1);
    game->updateSupplyConnections(0);
    VNQCRouteSearch search(*game, 0);
    search.searchFromNetwork(8, 4);
    // The network: the capital and the city (connected, own), and the line
    // hexes (2,2)-(6,2). From (8,4) the city comes first (via (7,3)), then
    // (6,2) (via (6,3)); country 1's city is no part of it.
    const std::vector<HexPoint>& r = search.results();
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[0], (HexPoint{7, 2}));
    EXPECT_EQ(r[1], (HexPoint{6, 2}));
    EXPECT_EQ(search.distance(7, 2), 2);
    EXPECT_EQ(search.distance(6, 2), 3);
    for (const HexPoint& p : r)
        EXPECT_EQ(search.marks(p.col, p.row) & VNQCRouteSearch::MarkNetworkReached, VNQCRouteSearch::MarkNetworkReached);
    EXPECT_EQ(search.marks(5, 4) & VNQCRouteSearch::MarkNetwork, 0);

    // With a longer line it stops at ten.
    for (int col = 0; col < game->mapWidth(); ++col) game->hexOccupancy(col, 0).supplyLineMask = W;
    search.searchFromNetwork(8, 4);
    EXPECT_EQ(search.results().size(), 10u);
}
