// Sighting rebuilt from facilities and troops, the fog-of-war test with
// stealth and concealment, and the interception and jamming areas.
#include "framework/settings.h"
#include "game/ai/areamarkers.h"
#include "game/data/datapath.h"
#include "game/data/settingkeys.h"
#include "tests/rules/rulesmap.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class Fog : public testing::Test {
protected:
    RulesMap map{12, 12};
    VNQCGame& game() { return map.game(); }

    void SetUp() override
    {
        game().createSightLayers();
        game().setRule(RuleFogOfWar, 1);
    }
    bool sees(int country, int list, int index) { return game().canCountrySeeTroop(country, list, index); }
    // A troop set down elsewhere without a command, as the area tests' steps do.
    void moveTo(int list, int index, int col, int row)
    {
        game().troop(list, index).col = static_cast<std::uint8_t>(col);
        game().troop(list, index).row = static_cast<std::uint8_t>(row);
    }
    // One change of an area test and whether it leaves the areas as they were.
    struct Step {
        const char* what;
        std::function<void()> change;
        bool changesNothing = false;
    };
};

}  // namespace

TEST_F(Fog, FogOffFillsEveryLayer)
{
    game().setRule(RuleFogOfWar, 0);
    game().recomputeSighting();
    for (int layer = 0; layer < 6; ++layer)
        for (int country = 0; country <= 8; ++country) EXPECT_TRUE(game().sightingLayers()->isSeenBy(country, 11, 11, layer));
}

TEST_F(Fog, TroopsAndFacilitiesMarkTheirRings)
{
    map.place(0, RulesMap::kScout, 5, 5);       // sight 3
    map.world().addFacility(0, 0, WtCity, 1);    // sight 2, owned by country 1
    const int ruined = map.world().addFacility(11, 11, WtCity, 2);
    game().facility(ruined).state = 1;
    game().recomputeSighting();
    const VNQCSightingLayers& s = *game().sightingLayers();
    EXPECT_TRUE(s.isSeenBy(0, 5, 5, 0));
    EXPECT_TRUE(s.isSeenBy(0, 8, 5, 0));   // three to the east
    EXPECT_FALSE(s.isSeenBy(0, 9, 5, 0));
    EXPECT_TRUE(s.isSeenBy(0, 5, 2, 0));   // three rows up
    EXPECT_FALSE(s.isSeenBy(0, 5, 1, 0));
    EXPECT_TRUE(s.isSeenBy(1, 2, 0, 0));
    EXPECT_FALSE(s.isSeenBy(1, 3, 0, 0));
    EXPECT_TRUE(s.isSeenBy(1, 1, 2, 0));   // (0,0) -> (0,1) -> (1,2)
    EXPECT_FALSE(s.isSeenBy(2, 11, 11, 0));  // a destroyed facility sees nothing
    // Without layered sight everything is folded into layer 0.
    EXPECT_FALSE(s.isSeenBy(0, 5, 5, 3));
}

TEST_F(Fog, CurrentCountryKeepsWhatItSawThisTurn)
{
    const int mine = map.place(0, RulesMap::kTank, 2, 2);    // sight 1
    const int theirs = map.place(1, RulesMap::kTank, 9, 9);
    map.place(2, RulesMap::kTank, 5, 9);                       // an ally of 0
    map.ally(0, 2);
    game().progress().currentCountry = 0;
    game().recomputeSighting();
    const VNQCSightingLayers& s = *game().sightingLayers();
    // Both move away from where they stood.
    game().troop(0, mine).col = 6;
    game().troop(1, theirs).col = 3;
    game().recomputeSightingForCurrent();
    EXPECT_TRUE(s.isSeenBy(0, 2, 2, 0));   // the current country keeps its old sight
    EXPECT_FALSE(s.isSeenBy(0, 6, 2, 0));  // its new hexes come from the move itself
    EXPECT_FALSE(s.isSeenBy(1, 9, 9, 0));  // the others see afresh
    EXPECT_TRUE(s.isSeenBy(1, 3, 9, 0));
    // Keeping the allies: country 2's old sight stays, country 1's is redone.
    game().troop(1, theirs).col = 7;
    game().recomputeEnemySighting();
    EXPECT_TRUE(s.isSeenBy(2, 5, 9, 0));
    EXPECT_FALSE(s.isSeenBy(1, 3, 9, 0));
    EXPECT_TRUE(s.isSeenBy(1, 7, 9, 0));
    EXPECT_TRUE(s.isSeenBy(0, 2, 2, 0));
}

TEST_F(Fog, StealthyUnitIsSeenOnlyWithinItsStealthRank)
{
    const int hidden = map.place(1, RulesMap::kStealthy, 6, 6);  // stealth rank 2
    const int scout = map.place(0, RulesMap::kScout, 9, 6);      // three hexes east of it
    game().recomputeSighting();
    // The scout sees the hex, but stands outside the rank.
    EXPECT_TRUE(game().sightingLayers()->isSeen(0, 6, 6, 3));
    EXPECT_FALSE(sees(0, 1, hidden));
    // Two hexes away the same scout finds it.
    game().setUnitAt(9, 6, 3, 0, 0);
    game().troop(0, scout).col = 8;
    game().setUnitAt(8, 6, 3, hexSlotValue(0), scout);
    game().recomputeSighting();
    EXPECT_TRUE(sees(0, 1, hidden));
    // Its own country always sees it.
    EXPECT_TRUE(sees(1, 1, hidden));
}

TEST_F(Fog, ConcealmentObserverIsFoundRingByRing)
{
    game().setRule(RuleConcealment, 1);
    map.cell(6, 6).terrainType = WtLandingField;  // cover
    const int hider = map.place(1, RulesMap::kHider, 6, 6);  // concealment rank 2
    // A plain tank (sight 1) two rings away sees the hex only if it is near:
    // put one at ring 2 with sight 1 and the scout far off to light the hex.
    map.place(0, RulesMap::kTank, 8, 6);
    map.place(0, RulesMap::kScout, 6, 3);  // three rows up: sees the hex, outside the rank
    game().recomputeSighting();
    EXPECT_TRUE(game().sightingLayers()->isSeen(0, 6, 6, 3));
    EXPECT_FALSE(sees(0, 1, hider));  // ring 2 needs a sight of 2

    // The probe itself: a ring-2 observer with sight 3 ends the walk on ring 2.
    map.place(0, RulesMap::kScout, 4, 6);
    VNQCObserverProbe probe(game(), 0, 1, 3);
    probe.run(6, 6, 3);
    EXPECT_TRUE(probe.found());
    EXPECT_EQ(probe.ringCounter(), 2);
    EXPECT_TRUE(sees(0, 1, hider));

    // Off the cover it cannot hide.
    map.cell(6, 6).terrainType = WtPlain;
    game().recomputeSighting();
    EXPECT_TRUE(sees(0, 1, hider));
}

TEST_F(Fog, FacilityObserverAndNeutralWitnesses)
{
    const int hidden = map.place(1, RulesMap::kStealthy, 6, 6);
    map.place(0, RulesMap::kScout, 6, 3);  // three rows up: lights the hex from outside the rank
    game().recomputeSighting();
    EXPECT_FALSE(sees(0, 1, hidden));
    // A unit of country 2, allied with both, stands next to it: no witness.
    map.ally(0, 2);
    map.ally(1, 2);
    map.place(2, RulesMap::kScout, 7, 6);
    game().recomputeSighting();
    EXPECT_FALSE(sees(0, 1, hidden));
    VNQCObserverProbe neutral(game(), 0, 1, 3);
    neutral.run(6, 6, 2);
    EXPECT_FALSE(neutral.found());
    // A city of country 0 two rings away watches two rings.
    map.world().addFacility(4, 6, WtCity, 0);
    EXPECT_TRUE(sees(0, 1, hidden));
}

namespace {

// The bundled data and a bundled map, loaded as a player loads it.
class BundledMap : public testing::Test {
protected:
    void SetUp() override
    {
        DeleteFileA(profilePath().c_str());
        setDataFolderOverride(bundledProgramFolder());
        ktCProfile(kEnvironmentSection, "SimpleMode").writeInt(PlayNormal);
        game = std::make_unique<VNQCGame>();
        game->init({});
        setTheGame(game.get());
        ASSERT_TRUE(game->loadMapFile(dataPath("archipelago.dm3", DataFolderMap)));
    }
    void TearDown() override
    {
        setTheGame(nullptr);
        game.reset();
        DeleteFileA(profilePath().c_str());
        setDataFolderOverride("");
    }
    std::unique_ptr<VNQCGame> game;
};

}  // namespace

TEST_F(BundledMap, RebuiltSightEqualsACountOverEveryTroopsRange)
{
    for (int layered = 0; layered < 2; ++layered) {
        game->setRule(RuleFogOfWar, 1);
        game->setRule(RuleLayeredSight, layered);
        game->recomputeSighting();
        const bool night = game->dayNightState();
        const int w = game->mapWidth(), h = game->mapHeight();
        int troops = 0, seenHexes = 0, wrong = 0;
        for (int layer = 0; layer < (layered ? 6 : 1); ++layer) {
            for (int row = 0; row < h; ++row) {
                for (int col = 0; col < w; ++col) {
                    uint16_t expected = 0;
                    // Every standing troop and every owned facility in use
                    // whose range for the layer (the largest without
                    // layered sight) reaches the hex.
                    for (int c = 0; c <= 8; ++c) {
                        for (int i = 0; i < game->troopCount(c); ++i) {
                            const TroopRecord& t = game->troop(c, i);
                            if (t.used != 1 || t.carryOverHigh != 0 || (t.flags & (kOffMapFlags | TroopInProduction))) continue;
                            if (layer == 0 && row == 0 && col == 0) ++troops;
                            int range = 0;
                            for (int l = 0; l < 6; ++l)
                                if (layered ? l == layer : true) range = std::max(range, game->sightRange(t, l, night));
                            if (hexDistance({t.col, t.row}, {col, row}) <= range) expected |= 1 << c;
                        }
                    }
                    for (const FacilityRecord& f : game->facilities()) {
                        if (!f.hasOwner() || f.state != 0) continue;
                        const TerrainRecord& terrain = game->terrainRecord(f.terrainType);
                        int range = 0;
                        for (int l = 0; l < 6; ++l)
                            if (layered ? l == layer : true) range = std::max<int>(range, terrain.sight[l]);
                        if (hexDistance({f.col, f.row}, {col, row}) <= range) expected |= 1 << f.ownerCountry();
                    }
                    uint16_t got = 0;
                    for (int c = 0; c <= 8; ++c)
                        if (game->sightingLayers()->isSeenBy(c, col, row, layer)) got |= 1 << c;
                    wrong += got != expected;
                    seenHexes += expected != 0;
                }
            }
        }
        EXPECT_GT(troops, 10) << "the map holds troops";
        EXPECT_GT(seenHexes, 100);
        EXPECT_EQ(wrong, 0) << "layered " << layered;
    }
}

TEST_F(Fog, InterceptionAreasByWeaponAndLayer)
{
    game().progress().viewingCountry = 0;
    const int aa = map.place(1, RulesMap::kAntiAir, 6, 6);  // intercept range 2 on layer 1
    game().recomputeZones();
    const VNQCInterceptLayers& areas = *game().interceptLayers();
    // The direct gun covers its own hex and rings 1 and 2, on layer 1 only.
    EXPECT_EQ(areas.areaBits(6, 6, 1), 0x02);
    EXPECT_EQ(areas.areaBits(7, 6, 1), 0x02);
    EXPECT_EQ(areas.areaBits(8, 6, 1), 0x02);
    EXPECT_EQ(areas.areaBits(9, 6, 1), 0);
    EXPECT_EQ(areas.areaBits(6, 6, 3), 0);
    EXPECT_TRUE(areas.isInForeignArea(0, 8, 6, 1));
    EXPECT_FALSE(areas.isInForeignArea(1, 8, 6, 1));

    game().troop(1, aa).ammunition[0] = 0;  // the rocket alone: rings 2 only
    game().recomputeZones();
    EXPECT_EQ(areas.areaBits(6, 6, 1), 0);
    EXPECT_EQ(areas.areaBits(7, 6, 1), 0);
    EXPECT_EQ(areas.areaBits(8, 6, 1), 0x02);
    game().troop(1, aa).ammunition[1] = 0;  // nothing loaded: no area
    game().recomputeZones();
    EXPECT_EQ(areas.areaBits(8, 6, 1), 0);

    // A marker of radius 1 without the near rings has nothing to mark.
    VNQCInterceptAreaMarker marker(game(), 3, 2, true, false, 2);
    marker.run(3, 3, 1);
    int marked = 0;
    for (int row = 0; row < 12; ++row)
        for (int col = 0; col < 12; ++col) marked += areas.areaBits(col, row, 2) != 0;
    EXPECT_EQ(marked, 0);
}

TEST_F(Fog, JammingAreaAndTransportGoal)
{
    map.place(2, RulesMap::kJammer, 3, 3);
    const int carrier = map.place(2, RulesMap::kTank, 9, 9);
    game().troop(2, carrier).victoryMarks = VictoryMarkTransport;
    game().troop(2, carrier).goalCol = 1;
    game().troop(2, carrier).goalRow = 10;
    game().recomputeZones();
    const VNQCEcmLayers& ecm = *game().ecmLayers();
    EXPECT_TRUE(ecm.isInArea(2, 3, 3));
    EXPECT_TRUE(ecm.isInArea(2, 4, 3));
    EXPECT_FALSE(ecm.isInArea(2, 5, 3));
    EXPECT_EQ(game().hexOccupancy(1, 10).transportGoals, 0x04);
}

namespace {

// Everything area layers hold at every hex: the area bits of each class, the
// outline bits and the painter's edge bits by relation.
std::vector<std::int64_t> areaContents(const VNQCAreaLayers& layers, int classes)
{
    std::vector<std::int64_t> out;
    for (int row = 0; row < layers.height(); ++row)
        for (int col = 0; col < layers.width(); ++col) {
            for (int k = 0; k < classes; ++k) out.push_back(layers.areaBits(col, row, k));
            out.push_back(layers.flagBitsAt(col, row));
            for (int relation = 0; relation < VNQCAreaLayers::kRelations; ++relation)
                out.push_back(layers.valueAt(col, row, relation));
        }
    return out;
}

std::vector<std::int64_t> ecmContents(const VNQCGame& game)
{
    return areaContents(*game.paintedEcmLayers(), 1);
}

}  // namespace

TEST_F(Fog, ClearingARectangleOfTheAreasClearsItsHexesAloneAndStopsAtTheMapsEdges)
{
    VNQCInterceptLayers& areas = *game().interceptLayers();
    for (int row = 0; row < 12; ++row)
        for (int col = 0; col < 12; ++col)
            for (int k = 0; k < 8; ++k) areas.markArea(k, col, row, k, true, 0x40 + k, k % 3);
    areas.clearRect(-3, 9, 1, 20);  // columns 0-1 of rows 9-11 on the map
    for (int row = 0; row < 12; ++row)
        for (int col = 0; col < 12; ++col) {
            const bool inside = col <= 1 && row >= 9;
            std::uint8_t bits = 0;
            for (int k = 0; k < 8; ++k) bits |= areas.areaBits(col, row, k);
            EXPECT_EQ(bits, inside ? 0 : 0xFF) << col << "," << row;
            EXPECT_EQ(areas.flagBitsAt(col, row), inside ? 0 : 0xFF) << col << "," << row;
            // Classes 2 and 5 are of relation 2.
            EXPECT_EQ(areas.valueAt(col, row, 2), inside ? 0 : 0x42 | 0x45) << col << "," << row;
        }
    areas.clearRect(12, 0, 15, 11);  // wholly off the map
    EXPECT_EQ(areas.areaBits(11, 0, 0), 0x01);
    EXPECT_EQ(areas.areaBits(11, 11, 7), 0x80);
}

// A computer command leaves the areas stale and most commands move one troop:
// the next reader gets the areas a fresh marking of every troop would give,
// whatever changed, and a refresh after a command that changed nothing
// writes nothing.
TEST_F(Fog, JammingAreasAfterEachChangeMatchAFreshMarking)
{
    UnitTypeRecord& jammerType = *game().masterData().unitType(RulesMap::kJammer);
    jammerType.ecmRank = 2;
    game().progress().viewingCountry = 0;
    const int own = map.place(0, RulesMap::kJammer, 3, 3);
    const int closeBy = map.place(1, RulesMap::kJammer, 6, 4);  // its area overlaps the first one's
    const int distant = map.place(1, RulesMap::kJammer, 9, 9);
    const int third = map.place(2, RulesMap::kJammer, 6, 8);
    const int scout = map.place(0, RulesMap::kScout, 5, 6);
    game().recomputeZones();
    const Step steps[] = {
        {"nothing", [] {}, true},
        {"a lone jammer moves", [&] { moveTo(1, distant, 10, 10); }},
        {"a jammer moves beside another's area", [&] { moveTo(0, own, 4, 3); }},
        {"a jammer moves onto the map's edge", [&] { moveTo(1, closeBy, 11, 0); }},
        {"a jammer goes", [&] { game().troop(2, third).used = 0; }},
        {"a jammer comes", [&] { map.place(3, RulesMap::kJammer, 1, 10); }},
        {"a jammer goes into production", [&] { game().troop(1, distant).flags |= TroopInProduction; }},
        {"it comes back", [&] { game().troop(1, distant).flags &= ~TroopInProduction; }},
        {"the viewer sees an enemy's jammer", [&] {
             moveTo(0, scout, 9, 9);
             game().recomputeSighting();
             ASSERT_TRUE(game().canCountrySeeTroop(0, 1, distant));
         }},
        {"another viewer", [&] { game().progress().viewingCountry = 1; }},
        {"an alliance", [&] { map.ally(1, 3); }},
        {"no viewer", [&] { game().progress().viewingCountry = -1; }},
        {"the jammers' reach", [&] {
             jammerType.ecmRank = 1;
             game().progress().viewingCountry = 0;
         }},
        {"a stray mark in the layers", [&] { game().ecmLayers()->markArea(5, 0, 0, true, 1, 2); }},
    };
    for (const Step& step : steps) {
        step.change();
        const std::uint64_t before = game().paintedEcmLayers()->revision();
        game().markZonesStale();
        const VNQCEcmLayers& ecm = *game().ecmLayers();
        if (step.changesNothing) {
            EXPECT_EQ(ecm.revision(), before) << "nothing was written";
        }
        int covered = 0;
        for (int row = 0; row < 12; ++row)
            for (int col = 0; col < 12; ++col) {
                std::uint8_t expected = 0;
                for (int c = 0; c < 8; ++c)
                    for (int i = 0; i < game().troopCount(c); ++i) {
                        const TroopRecord& t = game().troop(c, i);
                        if (t.used != 1 || (t.flags & TroopInProduction) || t.unitTypeId != RulesMap::kJammer) continue;
                        if (hexDistance({t.col, t.row}, {col, row}) <= jammerType.ecmRank) expected |= 1 << c;
                    }
                covered += expected != 0;
                ASSERT_EQ(ecm.areaBits(col, row), expected) << step.what << " at " << col << "," << row;
            }
        EXPECT_GT(covered, 10) << step.what;
        const std::vector<std::int64_t> kept = ecmContents(game());
        game().ecmLayers()->clear();  // the next refresh marks every area afresh
        game().markZonesStale();
        game().ecmLayers();
        EXPECT_TRUE(ecmContents(game()) == kept) << step.what;
    }
}

// The interception areas too: after each change the next reader gets what a
// fresh marking of every troop gives.
TEST_F(Fog, InterceptionAreasAfterEachChangeMatchAFreshMarking)
{
    game().progress().viewingCountry = 0;
    const int first = map.place(1, RulesMap::kAntiAir, 6, 6);
    const int second = map.place(1, RulesMap::kAntiAir, 8, 7);  // overlapping the first
    const int third = map.place(2, RulesMap::kAntiAir, 2, 9);
    const int own = map.place(0, RulesMap::kAntiAir, 3, 3);
    const int carrier = map.place(2, RulesMap::kTank, 9, 9);
    game().troop(2, carrier).victoryMarks = VictoryMarkTransport;
    game().troop(2, carrier).goalCol = 1;
    game().troop(2, carrier).goalRow = 10;
    game().recomputeZones();
    const Step steps[] = {
        {"nothing", [] {}, true},
        {"a gun moves past another's area", [&] { moveTo(1, first, 7, 5); }},
        {"a gun moves onto the map's corner", [&] { moveTo(2, third, 0, 11); }},
        {"the direct gun runs dry", [&] { game().troop(1, second).ammunition[0] = 0; }},
        {"nothing is loaded", [&] { game().troop(1, second).ammunition[1] = 0; }},
        {"it is loaded again", [&] {
             game().troop(1, second).ammunition[0] = 5;
             game().troop(1, second).ammunition[1] = 5;
         }},
        {"a gun goes", [&] { game().troop(0, own).used = 0; }},
        {"a gun comes", [&] { map.place(3, RulesMap::kAntiAir, 5, 10); }},
        {"another viewer", [&] { game().progress().viewingCountry = 2; }},
        {"an alliance", [&] { map.ally(1, 2); }},
        {"the transport goal moves", [&] { game().troop(2, carrier).goalCol = 4; }},
        {"a stray mark in the layers", [&] { game().interceptLayers()->markArea(5, 0, 0, 1, true, 1, 2); }},
    };
    for (const Step& step : steps) {
        step.change();
        const std::uint64_t before = game().paintedInterceptLayers()->revision();
        game().markZonesStale();
        const VNQCInterceptLayers& areas = *game().interceptLayers();
        if (step.changesNothing) {
            EXPECT_EQ(areas.revision(), before) << "nothing was written";
        }
        EXPECT_EQ(areas.areaBits(0, 0, 1) & 0x20, 0) << step.what;
        const std::vector<std::int64_t> kept = areaContents(areas, VNQCInterceptLayers::kClasses);
        const int goalCol = game().troop(2, carrier).goalCol;
        EXPECT_EQ(game().hexOccupancy(goalCol, 10).transportGoals, 0x04) << step.what;
        int covered = 0;
        for (int row = 0; row < 12; ++row)
            for (int col = 0; col < 12; ++col) covered += areas.areaBits(col, row, 1) != 0;
        EXPECT_GT(covered, 10) << step.what;
        game().interceptLayers()->clear();  // the next refresh marks every area afresh
        game().markZonesStale();
        EXPECT_TRUE(areaContents(*game().interceptLayers(), VNQCInterceptLayers::kClasses) == kept) << step.what;
    }
    EXPECT_EQ(game().hexOccupancy(1, 10).transportGoals, 0) << "the old goal is cleared";
}

// ---- The outline bits of the area markers ----

TEST(AreaEdges, InterceptionOutlineBits)
{
    // Radius 1 without near rings marks nothing: both rings are inside.
    // Radius 2 without near rings: corners 1 << A[s], sides 1 << B[s].
    EXPECT_EQ(AreaEdgeBits::interception(2, 2, 3, 1, false), 1 << 24);
    EXPECT_EQ(AreaEdgeBits::interception(2, 2, 3, 0, false), 1 << 21);
    // Radius 3: the outer corner at the end of side 0 is 1 << 18, its sides 1 << 6.
    EXPECT_EQ(AreaEdgeBits::interception(3, 3, 0, 2, true), 1 << 18);
    EXPECT_EQ(AreaEdgeBits::interception(3, 3, 0, 0, true), 1 << 6);
    // The inner boundary of an indirect area: ring 2 of a larger radius.
    EXPECT_EQ(AreaEdgeBits::interception(2, 3, 1, 1, false), 1 << 8);
    EXPECT_EQ(AreaEdgeBits::interception(2, 3, 1, 0, false), 1 << 4);
    EXPECT_EQ(AreaEdgeBits::interception(1, 3, 1, 0, true), 1);
    EXPECT_EQ(AreaEdgeBits::ecm(2, 2, 5, 1), 1 << 17);
    EXPECT_EQ(AreaEdgeBits::ecm(1, 2, 5, 0), 1);
}
