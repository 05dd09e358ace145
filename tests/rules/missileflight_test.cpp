// Missiles in flight through the game's command session, with the bundled
// unit types: the hexes and fuel of each step worked out from the missile's
// move and fuel and the terrain's cost, interceptions on the way, the fall
// of a missile that runs dry, and the moves' paced animation.
#include "game/data/gameoptions.h"
#include "game/data/history.h"
#include "game/data/rulenumbers.h"
#include "game/rules/commandrules.h"
#include "game/rules/commandsession.h"
#include "game/rules/troopactions.h"
#include "game/rules/windowservices.h"
#include "tests/support/gameharness.h"
#include "tools/mapwriter/mapsource.h"

#include "tests/support/recordingwindows.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kCruiseMissile = 4754;  // low layer, normal move 10, fuel 30
constexpr int kAntiAirVehicle = 331;  // intercepts the low layer within 2

// The interceptions fought, in order; the third one brings the missile down.
class CountingInterceptions : public VNQCCombatRules {
public:
    explicit CountingInterceptions(VNQCCommandSession& session) : VNQCCombatRules(session) {}
    bool fightInterception(VNQCGame& game, int il, int ii, int ml, int mi, int) override
    {
        fights.push_back(makeTroopRef(il, ii));
        moverHexes.push_back({game.troop(ml, mi).col, game.troop(ml, mi).row});
        if (static_cast<int>(fights.size()) == killOn) game.setMembers(ml, mi, nullptr, il);
        return true;
    }
    int killOn = 3;
    std::vector<TroopRef> fights;
    std::vector<HexPoint> moverHexes;
};

// The hexes redrawn one by one, in order, on a map window of the test's
// own (a hidden message window: the moves are paced only for a map).
std::vector<HexPoint> redrawnHexes(const RecordingWindows& windows);

class HexRedraws {
public:
    HexRedraws()
        : map_(CreateWindowExA(0, "STATIC", "", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr)),
          windows(nullptr, map_)
    {
    }
    ~HexRedraws() { DestroyWindow(map_); }
    std::vector<HexPoint> hexes() const { return redrawnHexes(windows); }

private:
    HWND map_;

public:
    RecordingWindows windows;
};

std::vector<HexPoint> redrawnHexes(const RecordingWindows& windows)
{
    std::vector<HexPoint> out;
    for (const WindowCall& c : windows.log.callsOf("redrawHex"))
        out.push_back({static_cast<int>(c.args[0]), static_cast<int>(c.args[1])});
    return out;
}

int groundAttacksAt(VNQCGame& game, int col, int row)
{
    int n = 0;
    for (uint32_t i = 0; i < game.historyCount(); ++i) {
        const HistoryEntry* e = game.historyEntry(i);
        n += e->kind == HistGroundAttack && e->col == col && e->row == row;
    }
    return n;
}

class MissileFlight : public testing::Test {
protected:
    // A strip of plain land one row high, so that every flight runs along
    // the row: country 0 in the west, country 1 (at war with it) in the east.
    void load(int width, const std::string& troops = "")
    {
        h = std::make_unique<GameHarness>(PlayNormal);
        VNQCMapSource source(h->game().masterData());
        std::string text = "size " + std::to_string(width) + " 1\nturns 20\n";
        text += reinterpret_cast<const char*>(u8"country 0 青の国 user funds=1000\ncountry 1 赤の国 comp funds=1000\n"
                                              u8"legend . 平地\nterrain\n");
        text += std::string(static_cast<size_t>(width), '.') + "\n";
        text += "troop 0 302 0 0\n" + troops;
        source.parse(text);
        ASSERT_TRUE(h->loadMapImage(source.build().image()));
        h->setControl(0, ControlUser);
        h->setControl(1, ControlComputer);
        game().setRule(RuleProduction, 0);
        game().setRule(RuleMissilePhaseNumber, 1);
        game().country(0).allianceMask = 0x01;
        game().country(1).allianceMask = 0x02;
        game().country(0).peaceMask = game().country(1).peaceMask = 0;
        game().createSightLayers();
        game().progress().viewingCountry = 9;
    }
    VNQCGame& game() { return h->game(); }
    const UnitTypeRecord& missileType() { return *game().masterData().unitType(kCruiseMissile); }
    // A launched cruise missile of country 0 at (col, 0) flying to (targetCol, 0).
    int launch(int col, int targetCol)
    {
        const int i = game().takeTroopSlot(100);
        TroopRecord& m = game().troop(100, i);
        const UnitTypeRecord& type = missileType();
        std::strcpy(m.name, "CM");
        m.used = 1;
        m.unitTypeId = kCruiseMissile;
        m.strengths[0] = static_cast<uint8_t>(type.durability);
        m.fullMemberCount = 1;
        m.col = static_cast<uint8_t>(col);
        m.row = 0;
        m.selectPack(game().masterData(), type.initialPack);
        m.fuel = static_cast<uint16_t>(type.packs[m.pack].fuel);
        m.missileWords[0] = static_cast<uint16_t>(targetCol);
        m.missileWords[1] = 0;
        game().setUnitAt(col, 0, type.layer(), hexSlotValue(100), i);
        return i;
    }
    // The air cost of one plain hex for the missile, from the terrain table.
    int hexCost() { return game().terrainMoveValue(5, 0, missileType().movementType); }

    static constexpr int RuleMissilePhaseNumber = RuleMissilePhase;
    std::unique_ptr<GameHarness> h;
};

}  // namespace

TEST_F(MissileFlight, EachStepFliesTheAllowanceAndBurnsTheCostOfItsHexes)
{
    load(40);
    const UnitTypeRecord& type = missileType();
    const int m = launch(1, 15);
    TroopRecord& missile = game().troop(100, m);
    const int move = type.packs[missile.pack].normalMove;
    const int fuel = type.packs[missile.pack].fuel;
    // The bundled figures this test was worked out with.
    ASSERT_EQ(move, 10);
    ASSERT_EQ(fuel, 30);
    ASSERT_EQ(game().moveAllowance(missile), move);
    const int cost = hexCost();
    ASSERT_GT(cost, 0);
    const int hexesPerStep = move / cost;
    ASSERT_GT(hexesPerStep, 0);
    ASSERT_LT(1 + hexesPerStep, 14);  // the first step ends short of the target's neighbours

    // Step 1: from column 1 as far as the allowance, paying its hexes.
    game().missileFlightStep(0, m);
    ASSERT_TRUE(VNQCGame::isTroopInUse(missile));
    EXPECT_EQ(missile.col, 1 + hexesPerStep);
    EXPECT_EQ(missile.row, 0);
    EXPECT_EQ(missile.fuel, fuel - hexesPerStep * cost);
    EXPECT_TRUE(game().isTroopAt(1 + hexesPerStep, 0, type.layer(), 100, m));
    EXPECT_FALSE(game().isTroopAt(1, 0, type.layer(), 100, m));
    EXPECT_TRUE(missile.flags & TroopActed);
    EXPECT_EQ(groundAttacksAt(game(), 15, 0), 0);

    // Step 2 reaches the target (4 hexes on) and strikes: the record is
    // cleared and the strike on the empty hex is in the history.
    game().missileFlightStep(0, m);
    EXPECT_FALSE(VNQCGame::isTroopInUse(missile));
    EXPECT_EQ(groundAttacksAt(game(), 15, 0), 1);
    EXPECT_FALSE(game().isTroopAt(15, 0, type.layer(), 100, m));
    EXPECT_FALSE(game().isTroopAt(1 + hexesPerStep, 0, type.layer(), 100, m));
}

TEST_F(MissileFlight, AMissileWhoseTargetLiesBeyondItsFuelBurnsItAwayAndFallsWithoutStriking)
{
    // Its range (fuel 30 as points) does not reach column 55: it makes no
    // step and burns half its move (10 / 2) a phase until it falls.
    load(60);
    const int m = launch(1, 55);
    TroopRecord& missile = game().troop(100, m);
    for (int fuel = 25; fuel > 0; fuel -= 5) {
        game().missileFlightStep(0, m);
        ASSERT_TRUE(VNQCGame::isTroopInUse(missile)) << fuel;
        EXPECT_EQ(missile.col, 1);
        EXPECT_EQ(missile.fuel, fuel);
    }
    game().missileFlightStep(0, m);
    EXPECT_FALSE(VNQCGame::isTroopInUse(missile));
    for (int c = 0; c < 60; ++c) EXPECT_FALSE(game().isTroopAt(c, 0, missileType().layer(), 100, m)) << c;
    EXPECT_EQ(groundAttacksAt(game(), 55, 0), 0);
}

TEST_F(MissileFlight, ThreeAntiAircraftVehiclesShootItDownAndWithoutTheRuleItStrikes)
{
    for (const bool interception : {true, false}) {
        SCOPED_TRACE(interception);
        // Three vehicles of country 1 along the second leg toward column 18.
        // Against a cruise missile only their guns count (range 1, direct
        // fire; the guided rounds are not for interceptions), so each fires
        // as the missile comes next to it, and none reaches column 11, where
        // the first leg ends.
        load(40, "troop 1 331 13 0\ntroop 1 331 16 0\ntroop 1 331 17 0\n");
        ASSERT_EQ(game().masterData().unitType(kAntiAirVehicle)->intercept[missileType().layer()], 2);
        game().setRule(RuleInterception, interception ? 1 : 0);
        VNQCCommandSession* session = game().commandSession();
        ASSERT_TRUE(session);
        auto hook = std::make_shared<CountingInterceptions>(*session);
        session->setBattleHook(hook);
        const int m = launch(1, 18);
        TroopRecord& missile = game().troop(100, m);
        game().recomputeSighting();
        game().recomputeZones();
        game().missileFlightStep(0, m);  // ends at column 11, out of every area
        EXPECT_EQ(missile.col, 11);
        ASSERT_TRUE(VNQCGame::isTroopInUse(missile));
        EXPECT_TRUE(hook->fights.empty());
        game().missileFlightStep(0, m);
        if (interception) {
            // The first at column 12; without stacking a hex holds one unit
            // of any layer, and over a hex a vehicle holds the missile is not
            // exposed, so the second fires at 15 and the third at the target
            // hex itself, where it brings the missile down unexploded.
            ASSERT_EQ(hook->fights.size(), 3u);
            for (int k = 0; k < 3; ++k) EXPECT_EQ(hook->fights[k], makeTroopRef(1, k)) << k;
            EXPECT_EQ(hook->moverHexes, (std::vector<HexPoint>{{12, 0}, {15, 0}, {18, 0}}));
            EXPECT_TRUE(session->wasInterrupted());
            EXPECT_EQ(session->interruptedHex(), (HexPoint{18, 0}));
            EXPECT_FALSE(VNQCGame::isTroopInUse(missile));
            EXPECT_EQ(groundAttacksAt(game(), 18, 0), 0);
            for (int c = 0; c < 40; ++c) EXPECT_FALSE(game().isTroopAt(c, 0, missileType().layer(), 100, m)) << c;
            EXPECT_NE(game().hexCell(12, 0).marks13 & (1 << missileType().layer()), 0);
        } else {
            EXPECT_TRUE(hook->fights.empty());
            EXPECT_FALSE(VNQCGame::isTroopInUse(missile));
            EXPECT_EQ(groundAttacksAt(game(), 18, 0), 1);
        }
    }
}

TEST_F(MissileFlight, AMoveIsShownHopByHopAndEndsAlikePacedAndUnpaced)
{
    struct Run {
        TroopRecord tank;
        std::vector<HexPoint> redrawn;
        std::vector<uint16_t> flags;
        DWORD elapsed;
    };
    const auto walk = [&](int pacing) {
        load(12);
        game().options().set(OptTroopMoveAnim, 0);
        game().progress().phase = PhaseAction;
        HexRedraws windows;
        VNQCCommandSession session(game(), windows.windows);
        session.setHopPacing(pacing);
        session.beginMoveCommand(0, 0, false);
        const DWORD began = timeGetTime();
        session.moveTroop({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}, 5, 0, CommandPlainMove, 0, 0, true);
        Run run{game().troop(0, 0), windows.hexes(), {}, timeGetTime() - began};
        for (int c = 0; c < 12; ++c) run.flags.push_back(game().hexFlags(c, 0));
        session.endTroopCommand(0);
        return run;
    };
    const Run unpaced = walk(0);

    const Run paced = walk(VNQCCommandSession::kMoveHopMs);
    // Every shown hex is a hop: the mark leaves each hex and reaches the
    // next, from the troop's hex to the end of the path.
    const std::vector<HexPoint> hops{{0, 0}, {1, 0}, {1, 0}, {2, 0}, {2, 0}, {3, 0}, {3, 0}, {4, 0}, {4, 0}, {5, 0}};
    EXPECT_EQ(unpaced.redrawn, hops);
    EXPECT_EQ(paced.redrawn, hops);
    EXPECT_EQ(unpaced.tank.col, 5);
    EXPECT_EQ(std::memcmp(&paced.tank, &unpaced.tank, sizeof(TroopRecord)), 0);
    EXPECT_EQ(paced.flags, unpaced.flags);
    // The moving troop's mark stays on the end hex until the command ends.
    EXPECT_TRUE(unpaced.flags[5] & DisplayLegStart);
    for (int c = 0; c < 5; ++c) EXPECT_FALSE(unpaced.flags[c] & DisplayLegStart) << c;
    // Five hops of at least 20 ms each (a lower bound: a sleep is never short).
    EXPECT_GE(paced.elapsed, 5u * VNQCCommandSession::kMoveHopMs - 5u);
}

// The same strip for the jamming of an electronic-warfare aircraft.
using JammingStrip = MissileFlight;

TEST_F(JammingStrip, JammingReachesEnemiesOnlyNeverAnAllyOrACountryAtPeace)
{
    struct Case {
        const char* relation;
        uint8_t alliance0, alliance1, peace0, peace1;
        bool jammed;
    };
    const Case cases[] = {
        {"at war", 0x01, 0x02, 0, 0, true},
        {"at peace", 0x01, 0x02, 0x02, 0x01, false},
        {"allied", 0x03, 0x03, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relation);
        // The aircraft's jammer reaches 3 hexes: the tank of country 1
        // stands 2 away, the own tank 3 away at the strip's west end.
        load(12, "troop 0 107 3 0\ntroop 1 302 5 0\n");
        game().country(0).allianceMask = c.alliance0;
        game().country(1).allianceMask = c.alliance1;
        game().country(0).peaceMask = c.peace0;
        game().country(1).peaceMask = c.peace1;
        game().setRule(3, 1);  // sighting
        int jammer = -1;
        for (int i = 0; i < game().troopCount(0); ++i)
            if (game().troop(0, i).unitTypeId == 107) jammer = i;
        ASSERT_GE(jammer, 0);
        ASSERT_GE(game().ecmWeaponSlot(game().troop(0, jammer)), 0);
        VNQCActionJam jam(game(), *game().commandSession(), 0, jammer);
        ASSERT_TRUE(jam.canDo(3, 0, false));
        jam.execute(0, 0);
        EXPECT_EQ((game().troop(1, 0).jammed & 0x01) != 0, c.jammed);
        EXPECT_EQ(game().troop(0, 0).jammed, 0);  // the own tank
    }
}

TEST_F(MissileFlight, AStrikeIsDrawnAtOnceExceptTheUsersOwnAndEachPhaseEndInterceptionIsRefreshed)
{
    const auto drew = [](const RecordingWindows& w, int col, int row) {
        const std::vector<HexPoint> hexes = redrawnHexes(w);
        return std::find(hexes.begin(), hexes.end(), HexPoint{col, row}) != hexes.end();
    };
    // A helicopter of country 0 beside an anti-aircraft vehicle of country 1.
    load(20, "troop 0 201 9 0\ntroop 1 331 10 0\n");
    RecordingWindows watch;
    VNQCCommandSession session(game(), watch);
    installMissileCombat(game(), session);

    // In the Missile phase the struck hex is drawn at once.
    game().progress().phase = PhaseMissile;
    const int first = launch(1, 5);
    game().missileFlightStep(0, first);
    EXPECT_FALSE(VNQCGame::isTroopInUse(game().troop(100, first)));
    EXPECT_TRUE(drew(watch, 5, 0));
    // The user's own launch in the Action phase waits for the command's end.
    game().progress().phase = PhaseAction;
    const int second = launch(6, 7);
    game().launchReserveMissile(0, second);
    EXPECT_FALSE(drew(watch, 7, 0));

    // The end of country 0's Action phase: only the helicopter stands in an
    // area, and its interception is followed by the refreshes.
    game().setRule(RuleInterception, 1);
    game().recomputeSighting();
    game().recomputeZones();
    for (int i = 0; i < game().troopCount(0); ++i) game().troop(0, i).flags &= static_cast<uint16_t>(~TroopActed);
    const int before = watch.log.count("notifyHistoryChanged");
    game().endOfPhaseInterceptions(0);
    EXPECT_EQ(watch.log.count("notifyHistoryChanged") - before, 1);
    installMissileCombat(game(), *game().commandSession());
}

TEST_F(MissileFlight, TheMoveAnimationOptionShowsEveryHexEverySecondOrTheEndsOnly)
{
    load(12);
    game().progress().phase = PhaseAction;
    const std::vector<HexPoint> path{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
    struct Case {
        int option;
        std::vector<HexPoint> redrawn;  // mark off the hex it leaves, on the one it reaches
    };
    const Case cases[] = {
        // Every hex; the mark already stands on the troop's own.
        {0, {{0, 0}, {1, 0}, {1, 0}, {2, 0}, {2, 0}, {3, 0}, {3, 0}, {4, 0}, {4, 0}, {5, 0}}},
        // Every second hex and the last; the first hop puts the mark on the start.
        {1, {{0, 0}, {0, 0}, {2, 0}, {2, 0}, {4, 0}, {4, 0}, {5, 0}}},
        // The start and the end only.
        {2, {{0, 0}, {0, 0}, {5, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        game().options().set(OptTroopMoveAnim, c.option);
        HexRedraws windows;
        VNQCCommandSession session(game(), windows.windows);
        session.setHopPacing(0);
        session.beginMoveCommand(0, 0, false);
        // Hexes already waiting to be drawn would be shown in every mode.
        ASSERT_NE(game().dirtyHexes(), nullptr);
        game().dirtyHexes()->clearAll();
        windows.windows.log.clear();
        session.showMoveAlongPath(path, 0, CommandPlainMove);
        EXPECT_EQ(windows.hexes(), c.redrawn);
        EXPECT_TRUE(game().hexFlags(5, 0) & DisplayLegStart);
        session.endTroopCommand(0);
    }
}
