// Bridges over a deep river with the bundled engineers: a temporary bridge
// built, destroyed (the river comes back, its road goes, a tank on it is
// lost) and mended, and a standing bridge destroyed and restored, with the
// terrain, the overlay record, the roads, the history, the notices and the
// map's blasts checked.
#include "game/data/game.h"
#include "game/data/gameoptions.h"
#include "game/data/history.h"
#include "game/data/rulenumbers.h"
#include "game/data/terrain.h"
#include "game/rules/commandsession.h"
#include "game/rules/troopactions.h"
#include "game/rules/windowservices.h"
#include "tests/support/gameharness.h"
#include "tests/support/keptsteps.h"
#include "tools/mapwriter/mapsource.h"

#include "tests/support/recordingwindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kEngineers = 421;  // engineering and construction company, six members
constexpr int kTank = 302;
constexpr int kDeepRiver = 15;
constexpr int kTemporaryBridge = 53;
constexpr int kBridge = 57;

int packed(int col, int row) { return (col & 0xFFFF) | (row << 16); }

int countHistory(VNQCGame& game, int kind)
{
    int n = 0;
    for (uint32_t i = 0; i < game.historyCount(); ++i) n += game.historyEntry(i)->kind == kind;
    return n;
}

const HistoryEntry* lastOfKind(VNQCGame& game, int kind)
{
    for (uint32_t i = game.historyCount(); i-- > 0;)
        if (game.historyEntry(i)->kind == kind) return game.historyEntry(i);
    return nullptr;
}

// What the actions showed: the notices with their figures, the blasts and
// the destruction sound, read from the windows' calls.
class Watcher {
public:
    Watcher() { windows.mainShown = true; }
    struct Notice {
        int action, kind, after, before;
    };
    struct Blast {
        int col, row;
        bool longForm;
    };
    std::vector<Notice> notices() const
    {
        std::vector<Notice> out;
        for (const WindowCall& c : windows.log.calls()) {
            const auto arg = [&c](int i) { return static_cast<int>(c.args[i]); };
            if (c.name == "showFacilityNotice") out.push_back({arg(0), -1, arg(1), arg(2)});
            if (c.name == "showMapObjectNotice") out.push_back({arg(5), arg(0), arg(3), arg(4)});
        }
        return out;
    }
    std::vector<Blast> blasts() const
    {
        std::vector<Blast> out;
        for (const WindowCall& c : windows.log.callsOf("playBombAnimation"))
            out.push_back({static_cast<int>(c.args[0]), static_cast<int>(c.args[1]), c.args[3] != 0});
        return out;
    }
    std::vector<int> sounds() const
    {
        std::vector<int> out;
        for (const WindowCall& c : windows.log.callsOf("playSound")) out.push_back(static_cast<int>(c.args[0]));
        return out;
    }
    int histories() const { return windows.log.count("notifyHistoryChanged"); }
    int redraws() const { return windows.log.count("requestRedraw"); }

    RecordingWindows windows;
};

class Bridges : public testing::Test {
protected:
    // A deep river down column 3 of an 8 x 4 plain with a standing bridge
    // at (3, 1), the road of row 1 across it; everything country 0's.
    void SetUp() override
    {
        h = std::make_unique<GameHarness>(PlayNormal);
        VNQCMapSource source(h->game().masterData());
        std::string text = reinterpret_cast<const char*>(
            u8"size 8 4\nturns 20\ncountry 0 青の国 user funds=5000\ncountry 1 赤の国 comp funds=5000\n"
            u8"legend . 平地\nlegend ~ 深い河\nlegend = 橋\nterrain\n"
            u8"...~....\n...=....\n...~....\n...~....\n");
        text += "territory\n11111111\n11111111\n11111111\n11111111\n";
        text += "roads\n........\n++++++++\n........\n........\n";
        text += "troop 0 421 2 2\ntroop 0 302 2 3\n";
        source.parse(text);
        ASSERT_TRUE(h->loadMapImage(source.build().image()));
        h->setControl(0, ControlUser);
        h->setControl(1, ControlComputer);
        game().setRule(RuleProduction, 0);
        game().setRule(15, 1);  // bombing: engineers may destroy
        game().options().set(OptShowBuildDialog, 1);
        game().options().set(OptMapOnBombAnim, 1);
        game().options().set(OptPlaySE, 1);
        session = std::make_unique<VNQCCommandSession>(game(), watcher.windows);
        engineers = troopAt(2, 2);
        ASSERT_GE(engineers, 0);
        ASSERT_EQ(game().hexCell(3, 2).terrainType, kDeepRiver);
        ASSERT_EQ(game().effectiveTerrainType(3, 1), kBridge);
    }
    VNQCGame& game() { return h->game(); }
    int troopAt(int col, int row)
    {
        for (int i = 0; i < game().troopCount(0); ++i)
            if (VNQCGame::isTroopInUse(game().troop(0, i)) && game().troop(0, i).col == col && game().troop(0, i).row == row)
                return i;
        return -1;
    }
    // The engineers build a temporary bridge at (3, 2) toward (4, 2).
    void buildTemporaryBridge()
    {
        VNQCActionBridge bridge(game(), *session, 0, engineers);
        ASSERT_TRUE(bridge.canDo(2, 2, false));
        std::vector<HexPoint> hexes;
        bridge.collectBridgeHexes(hexes, 2, 2);
        ASSERT_NE(std::find(hexes.begin(), hexes.end(), HexPoint{3, 2}), hexes.end());
        bridge.execute(packed(3, 2), packed(4, 2));
    }

    std::unique_ptr<GameHarness> h;
    Watcher watcher;
    std::unique_ptr<VNQCCommandSession> session;
    int engineers = -1;
};

}  // namespace

TEST_F(Bridges, ATemporaryBridgeDestroyedGivesTheRiverBackAndTakesItsRoadAndTheTankOnIt)
{
    const HexCell riverBefore = game().hexCell(3, 2);
    const size_t overlays = game().overlayTerrains().size();
    game().setSupplyDirty(false);
    buildTemporaryBridge();
    HexCell& cell = game().hexCell(3, 2);
    EXPECT_EQ(cell.terrainType, kTemporaryBridge);
    EXPECT_EQ(game().effectiveTerrain(3, 2).category, TerrainTemporaryBridge);
    ASSERT_EQ(game().overlayTerrains().size(), overlays + 1);
    const int n = game().findOverlayTerrain(3, 2);
    ASSERT_GE(n, 0);
    EXPECT_EQ(game().overlayTerrain(n).formerTerrain, kDeepRiver);
    EXPECT_EQ(game().overlayTerrain(n).formerGraphic, riverBefore.graphic);
    EXPECT_EQ(game().overlayTerrain(n).durability, game().terrainRecord(kTemporaryBridge).destructionDurability);
    EXPECT_EQ(countHistory(game(), HistBridgeBuilt), 1);
    EXPECT_TRUE(game().isSupplyDirty());

    // A tank drives onto it along a road laid across it.
    cell.roadMask = 0x09;
    const int tank = troopAt(2, 3);
    TroopRecord& t = game().troop(0, tank);
    game().setUnitAt(t.col, t.row, 3, 0, 0);
    t.col = 3;
    t.row = 2;
    // The engineers stand beside it: the tank on the bridge, not they, is lost.
    game().setUnitAt(3, 2, 3, hexSlotValue(0), tank);

    // One blow of 1 is enough at durability 1.
    game().overlayTerrain(n).durability = 1;
    game().setSupplyDirty(false);
    VNQCActionDestroy destroy(game(), *session, 0, engineers);
    ASSERT_TRUE(destroy.isTargetHex(3, 2));
    std::vector<HexPoint> targets;
    destroy.collectTargetHexes(targets, 2, 2);
    EXPECT_NE(std::find(targets.begin(), targets.end(), HexPoint{3, 2}), targets.end());
    destroy.execute(packed(3, 2), -1);

    EXPECT_EQ(cell.terrainType, kDeepRiver);
    EXPECT_EQ(cell.graphic, riverBefore.graphic);
    EXPECT_EQ(cell.river, riverBefore.river);
    EXPECT_EQ(game().findOverlayTerrain(3, 2), -1);
    EXPECT_EQ(game().overlayTerrains().size(), overlays);
    EXPECT_EQ(cell.roadMask, 0);
    for (int d = 0; d < 6; ++d) EXPECT_EQ(cell.roadGrade[d], 0) << d;
    EXPECT_TRUE(game().isSupplyDirty());
    EXPECT_EQ(game().troop(0, tank).totalStrength(), 0);
    EXPECT_FALSE(game().isTroopAt(3, 2, 3, 0, tank));
    EXPECT_GT(game().troop(0, engineers).totalStrength(), 0);
    const HistoryEntry* e = lastOfKind(game(), HistDestruction);
    ASSERT_NE(e, nullptr);
    // The entry stands at the engineers' hex with durability 0 after, 1 before.
    EXPECT_EQ(e->col, 2);
    EXPECT_EQ(e->row, 2);
    EXPECT_EQ(e->valuesLow(), 0);
    EXPECT_EQ(e->valuesHigh(), 1);
    // The notice with durability 1 -> 0, the first blast, then the
    // destruction sound and the long blast.
    ASSERT_EQ(watcher.notices().size(), 1u);
    EXPECT_EQ(watcher.notices()[0].action, NoticeDestroyed);
    EXPECT_EQ(watcher.notices()[0].kind, TerrainTemporaryBridge);
    EXPECT_EQ(watcher.notices()[0].after, 0);
    EXPECT_EQ(watcher.notices()[0].before, 1);
    ASSERT_EQ(watcher.blasts().size(), 2u);
    EXPECT_FALSE(watcher.blasts()[0].longForm);
    EXPECT_TRUE(watcher.blasts()[1].longForm);
    EXPECT_EQ(watcher.blasts()[1].col, 3);
    EXPECT_EQ(watcher.sounds(), std::vector<int>{13});
    // The command's end joins the supply lines again and refreshes the map
    // and the history window.
    session->endTroopCommand(0);
    EXPECT_FALSE(game().isSupplyDirty());
    EXPECT_EQ(watcher.histories(), 1);
    EXPECT_GE(watcher.redraws(), 1);
}

TEST_F(Bridges, ADamagedTemporaryBridgeIsMendedByTheEngineers)
{
    buildTemporaryBridge();
    const int n = game().findOverlayTerrain(3, 2);
    ASSERT_GE(n, 0);
    const int full = game().terrainRecord(kTemporaryBridge).destructionDurability;
    // The bundled engineers mend ten points a member: six members, 60.
    const TroopRecord& e = game().troop(0, engineers);
    ASSERT_EQ(game().masterData().unitType(kEngineers)->code, 38);
    ASSERT_EQ(e.memberCount(), 6);
    ASSERT_GT(full, 1);
    const int damaged = std::max(1, full - 70);
    game().overlayTerrain(n).durability = static_cast<uint8_t>(damaged);
    VNQCActionRestore restore(game(), *session, 0, engineers);
    ASSERT_TRUE(restore.canDo(2, 2, false));
    restore.execute(3, 2);
    EXPECT_EQ(game().overlayTerrain(n).durability, std::min(full, damaged + 60));
    EXPECT_EQ(game().effectiveTerrainType(3, 2), kTemporaryBridge);
    const HistoryEntry* h1 = lastOfKind(game(), HistRestoration);
    ASSERT_NE(h1, nullptr);
    EXPECT_EQ(h1->valuesLow(), std::min(full, damaged + 60));
    EXPECT_EQ(h1->valuesHigh(), damaged);
    ASSERT_EQ(watcher.notices().size(), 1u);
    EXPECT_EQ(watcher.notices()[0].action, NoticeRestored);
    EXPECT_EQ(watcher.notices()[0].after, std::min(full, damaged + 60));
    EXPECT_EQ(watcher.notices()[0].before, damaged);
    EXPECT_TRUE(watcher.blasts().empty());
}

TEST_F(Bridges, AStandingBridgeDestroyedIsClosedAndRestoredOpensAgain)
{
    FacilityRecord* bridge = game().facilityAt(3, 1);
    ASSERT_NE(bridge, nullptr);
    const int full = game().terrainRecord(bridge->terrainType).destructionDurability;
    ASSERT_GT(full, 0);
    // Engineers at (2, 1) on the road, the bridge their neighbour.
    TroopRecord& e = game().troop(0, engineers);
    game().setUnitAt(e.col, e.row, 3, 0, 0);
    e.col = 2;
    e.row = 1;
    game().setUnitAt(2, 1, 3, hexSlotValue(0), engineers);
    bridge->owner = 2;  // country 1's, at war with country 0
    game().country(0).allianceMask = 0x01;
    game().country(1).allianceMask = 0x02;
    game().country(0).peaceMask = game().country(1).peaceMask = 0;
    bridge->durability = 1;
    VNQCActionDestroy destroy(game(), *session, 0, engineers);
    ASSERT_TRUE(destroy.isTargetHex(3, 1));
    game().setSupplyDirty(false);
    destroy.execute(packed(3, 1), -1);
    bridge = game().facilityAt(3, 1);
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(bridge->durability, 0);
    EXPECT_EQ(bridge->state, 1);
    EXPECT_TRUE(game().isSupplyDirty());
    ASSERT_NE(lastOfKind(game(), HistDestruction), nullptr);
    ASSERT_EQ(watcher.notices().size(), 1u);
    EXPECT_EQ(watcher.notices()[0].action, NoticeDestroyed);
    EXPECT_EQ(watcher.notices()[0].after, 0);
    EXPECT_EQ(watcher.notices()[0].before, 1);
    EXPECT_EQ(watcher.sounds(), std::vector<int>{13});
    // A destroyed bridge carries no tank any more.
    VNQCMoveRange range(game(), 0, troopAt(2, 3));
    range.setMovementPoints(20);
    range.compute();
    EXPECT_LT(range.costAt(4, 1, -1), 0);

    // Restored (the bridge is country 0's again): open once it is whole.
    bridge->owner = 1;
    watcher.windows.log.clear();
    game().setSupplyDirty(false);
    VNQCActionRestore restore(game(), *session, 0, engineers);
    std::vector<HexPoint> hexes;
    restore.collectTargetHexes(hexes, 2, 1);
    ASSERT_NE(std::find(hexes.begin(), hexes.end(), HexPoint{3, 1}), hexes.end());
    int rounds = 0;
    while (game().facilityAt(3, 1)->durability < full && rounds++ < 20) restore.execute(3, 1);
    bridge = game().facilityAt(3, 1);
    EXPECT_EQ(bridge->durability, full);
    EXPECT_EQ(bridge->state, 0);
    EXPECT_TRUE(game().isSupplyDirty());
    EXPECT_EQ(static_cast<int>(watcher.notices().size()), rounds);
    EXPECT_EQ(watcher.notices().back().action, NoticeRestored);
    EXPECT_EQ(watcher.notices().back().after, full);
    EXPECT_EQ(countHistory(game(), HistRestoration), rounds);
}

TEST_F(Bridges, ATanksRangeAfterABridgeIsBuiltAndDestroyedAnswersAsOneWorkedOutAfresh)
{
    const int tank = troopAt(2, 3);
    ASSERT_GE(tank, 0);
    const auto setUp = [](VNQCMoveRange& r) {
        r.setMovementPoints(40);
        r.setMarkUnits(true);
        r.setSecondPass(true);
    };
    const auto rangeNow = [&] {
        VNQCMoveRange r(game(), 0, tank);
        setUp(r);
        r.compute();
        return r;
    };
    const VNQCMoveRange beforeBridge = rangeNow();
    buildTemporaryBridge();
    ASSERT_EQ(game().hexCell(3, 2).terrainType, kTemporaryBridge);
    EXPECT_TRUE(keptStepsAnswerAsFresh(game(), 0, tank, beforeBridge, setUp)) << "temporary bridge built";

    const VNQCMoveRange beforeBlast = rangeNow();
    const int n = game().findOverlayTerrain(3, 2);
    ASSERT_GE(n, 0);
    game().overlayTerrain(n).durability = 1;
    VNQCActionDestroy destroy(game(), *session, 0, engineers);
    ASSERT_TRUE(destroy.isTargetHex(3, 2));
    destroy.execute(packed(3, 2), -1);
    ASSERT_EQ(game().hexCell(3, 2).terrainType, kDeepRiver);
    EXPECT_TRUE(keptStepsAnswerAsFresh(game(), 0, tank, beforeBlast, setUp)) << "temporary bridge destroyed";
}
