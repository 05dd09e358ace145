// Transport goals in real games: a marked troop that the user moves onto
// its goal hex is delivered (counted where the victory check reads it, its
// record freed, its notice and then its scenario event shown and its
// history written), a carrier delivers the marked troops it carries (the
// civilians among them told for the carrier), a delivered carrier takes
// its unmarked cargo with it, and a country that delivers the troops it
// needs wins by its conditions instead of losing for want of troops. The
// civil troops a carrier unloads beside it are the ones its cargo slots
// name.
#include "game/data/gameoptions.h"
#include "game/data/history.h"
#include "game/data/rulenumbers.h"
#include "game/data/scenariotables.h"
#include "game/mapview/mapcommandhost.h"
#include "game/rules/commandsession.h"
#include "tests/support/gameharness.h"
#include "tests/support/recordingwindows.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kTank = 302;
constexpr int kInfantry = 411;
constexpr int kCarrier = 304;  // room for ten infantry
constexpr int kGoalCol = 4;
constexpr int kGoalRow = 2;

int historyOfKind(VNQCGame& game, int kind)
{
    int n = 0;
    for (uint32_t i = 0; i < game.historyCount(); ++i) n += game.historyEntry(i)->kind == kind;
    return n;
}

class Transport : public testing::Test {
protected:
    // A 10 x 6 field of plain hexes; country 0 (the user) needs every
    // member of its marked troops delivered to (4, 2) unless victory says
    // otherwise; country 1 has one tank far away. troops: the text of the
    // troop lines after the header.
    void load(const std::string& troops, const std::string& marks, const std::string& victory = "0,0,100,0")
    {
        h = std::make_unique<GameHarness>(PlayNormal);
        VNQCMapSource source(h->game().masterData());
        std::string text = reinterpret_cast<const char*>(
            u8"size 10 6\nturns 20\ncountry 0 青の国 user funds=1000 victory=");
        text += victory + reinterpret_cast<const char*>(u8"\ncountry 1 赤の国 comp funds=1000\nlegend . 平地\nterrain\n");
        for (int r = 0; r < 6; ++r) text += "..........\n";
        text += troops + "troop 1 302 9 5\n" + marks;
        source.parse(text);
        ASSERT_TRUE(h->loadMapImage(source.build().image()));
        h->setControl(0, ControlUser);
        h->setControl(1, ControlComputer);
        h->game().setRule(RuleProduction, 0);
        windows = std::make_unique<RecordingWindows>(h->windows().mainWindow(), h->windows().mapWindow(), nullptr, true);
        session = std::make_unique<VNQCCommandSession>(h->game(), *windows);
        user = std::make_shared<RecordingCommandWindows>();
        session->setCommandWindows(user);
    }
    void TearDown() override
    {
        session.reset();
        h.reset();
    }
    VNQCGame& game() { return h->game(); }
    void startAtUserAction()
    {
        h->start();
        ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
    }
    // Troop (0, 1), the infantry below troop (0, 0), the carrier at (1, 2),
    // starts the game aboard it.
    void carryInfantry()
    {
        VNQCGame& g = game();
        TroopRecord& inf = g.troop(0, 1);
        g.setUnitAt(inf.col, inf.row, 3, 0, 0);
        ASSERT_TRUE(g.troop(0, 0).loadCargo(g.masterData(), g.constTroopLookup(), 0, 1, 0));
        inf.flags |= TroopCarried;
        inf.carrierIndex = 1;
        inf.carrierList = 1;
        inf.col = 1;
        inf.row = 2;
    }
    // Moves troop (0, index) along the row to the goal hex.
    void moveToGoal(int index)
    {
        const TroopRecord& t = game().troop(0, index);
        std::vector<HexPoint> path;
        for (int c = t.col + 1; c <= kGoalCol; ++c) path.push_back({c, kGoalRow});
        session->beginMoveCommand(0, index, false);
        session->moveTroop(path, kGoalCol, kGoalRow, CommandMove, 0, 0, true);
        session->endTroopCommand(0);
    }
    // The names of the notice and event calls in the order they came.
    std::vector<WindowCall> noticesAndEvents() const
    {
        std::vector<WindowCall> out;
        for (const WindowCall& c : windows->log.calls())
            if (c.name == "showEventNotice" || c.name == "showScenarioEvent") out.push_back(c);
        return out;
    }
    int eventNotices(int kind) const
    {
        int n = 0;
        for (const WindowCall& c : windows->log.callsOf("showEventNotice")) n += c.args[0] == kind;
        return n;
    }

    std::unique_ptr<GameHarness> h;
    std::unique_ptr<RecordingWindows> windows;
    std::unique_ptr<VNQCCommandSession> session;
    std::shared_ptr<RecordingCommandWindows> user;
};

}  // namespace

TEST_F(Transport, ADeliveredTroopIsCountedForTheGoalAndItsCountryWinsInsteadOfLosingForWantOfTroops)
{
    // Country 0's only troop is its transport.
    load("troop 0 302 1 2\n", "transport 0:0 4,2\n");
    startAtUserAction();
    VNQCGame& g = game();
    const int members = g.troop(0, 0).memberCount();
    ASSERT_GT(members, 0);
    ASSERT_EQ(g.transportRequired(0), members);
    ASSERT_FALSE(g.isTransportGoalMet(0));

    moveToGoal(0);

    EXPECT_EQ(g.progress().deliveredMembers[0], members);
    EXPECT_EQ(g.country(0).deliveredMembers, static_cast<uint32_t>(members));
    EXPECT_EQ(g.troop(0, 0).used, 0);
    EXPECT_FALSE(g.isTroopAt(kGoalCol, kGoalRow, 3, 0, 0));
    EXPECT_TRUE(g.isTransportGoalMet(0));
    EXPECT_TRUE(g.isTransportGoalReachable(0));
    EXPECT_EQ(eventNotices(NoticeTransportArrived), 1);
    EXPECT_EQ(historyOfKind(g, HistTransportDone), 1);
    // The troops are gone, but the goal is met: a victory by the conditions.
    EXPECT_NE(g.country(0).victoryState, 113);
    EXPECT_EQ(g.country(0).victoryState, 3);
    EXPECT_EQ(g.progress().gameOver, 3);
}

TEST_F(Transport, ACarrierReachingTheGoalDeliversTheMarkedTroopItCarries)
{
    // The carrier is unmarked; the infantry it carries is the transport.
    load("troop 0 304 1 2\ntroop 0 411 1 3\ntroop 0 302 0 0\n", "transport 0:1 4,2\n");
    VNQCGame& g = game();
    ASSERT_NO_FATAL_FAILURE(carryInfantry());
    startAtUserAction();
    const int members = g.troop(0, 1).memberCount();
    ASSERT_GT(members, 0);

    moveToGoal(0);

    EXPECT_EQ(g.troop(0, 0).col, kGoalCol);
    EXPECT_EQ(g.progress().deliveredMembers[0], members);
    EXPECT_EQ(g.troop(0, 1).used, 0);
    // The carrier keeps nothing in its cargo slots and is still on the map.
    EXPECT_EQ(g.troop(0, 0).used, 1);
    for (int s = 0; s < 8; ++s) EXPECT_EQ(g.troop(0, 0).cargoSlots[s], 0) << s;
    EXPECT_TRUE(g.isTransportGoalMet(0));
    EXPECT_EQ(g.progress().gameOver, 3);
}

TEST_F(Transport, AnUnmarkedTroopOnTheGoalDeliversNothing)
{
    load("troop 0 302 1 2\ntroop 0 302 1 4\n", "transport 0:1 4,2\n");
    startAtUserAction();
    VNQCGame& g = game();

    moveToGoal(0);

    EXPECT_EQ(g.troop(0, 0).used, 1);
    EXPECT_EQ(g.progress().deliveredMembers[0], 0);
    EXPECT_FALSE(g.isTransportGoalMet(0));
    EXPECT_EQ(eventNotices(NoticeTransportArrived), 0);
    EXPECT_EQ(g.progress().gameOver, 0);
}

TEST_F(Transport, ACarrierUnloadsTheCivilTroopItTookAboardAndNoOther)
{
    // Three civil troops beside the carrier; it takes the second aboard.
    load("troop 0 304 2 2\ntroop 8 901 3 1\ntroop 8 901 3 2\ntroop 8 901 3 3\n", "");
    startAtUserAction();
    VNQCGame& g = game();
    ASSERT_EQ(g.troopCount(kCivilList), 3);
    session->beginMoveCommand(0, 0, false);
    session->moveTroop({}, 2, 2, CommandCivilTransport, packHex(3, 2), 0, true);
    session->endTroopCommand(0);
    ASSERT_TRUE(g.troop(kCivilList, 1).flags & TroopCarried);

    // Unloaded to the free hex west of the carrier.
    session->beginMoveCommand(0, 0, false);
    session->moveTroop({}, 2, 2, CommandUnloadAdjacent, packHex(1, 2), 0, true);
    session->endTroopCommand(0);

    const TroopRecord& unloaded = g.troop(kCivilList, 1);
    EXPECT_FALSE(unloaded.flags & TroopCarried);
    EXPECT_EQ(unloaded.col, 1);
    EXPECT_EQ(unloaded.row, 2);
    EXPECT_TRUE(g.isTroopAt(1, 2, 3, kCivilList, 1));
    // The others never moved.
    EXPECT_EQ(g.troop(kCivilList, 0).col, 3);
    EXPECT_EQ(g.troop(kCivilList, 0).row, 1);
    EXPECT_EQ(g.troop(kCivilList, 2).col, 3);
    EXPECT_EQ(g.troop(kCivilList, 2).row, 3);
    for (int s = 0; s < 8; ++s) EXPECT_EQ(g.troop(0, 0).cargoSlots[s], 0) << s;
}

// The scenario's event of a delivered troop follows the delivery's notice,
// once, and the war is won by the delivery.
TEST_F(Transport, TheUsersDeliveredTroopShowsItsNoticeThenItsScenarioEvent)
{
    load("troop 0 302 1 2\ntroop 0 302 0 0\n",
         "transport 0:0 4,2\n" + std::string(reinterpret_cast<const char*>(u8"event delivered 0:0 - 到着 物資が届いた。\n")));
    startAtUserAction();
    VNQCGame& g = game();
    const int event = g.scenarioEvents().findByUnit(0, 0);
    ASSERT_GE(event, 0);
    ASSERT_EQ(g.scenarioEvents().record(event).kind, ScenarioEvent::GoalReached);

    moveToGoal(0);

    const std::vector<WindowCall> shown = noticesAndEvents();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].name, "showEventNotice");
    EXPECT_EQ(shown[0].args[0], NoticeTransportArrived);
    EXPECT_EQ(shown[0].args[1], 0);
    EXPECT_EQ(shown[0].args[2], 0);
    EXPECT_EQ(shown[1].name, "showScenarioEvent");
    EXPECT_EQ(shown[1].args[0], event);
    EXPECT_EQ(g.progress().gameOver, 3);
    EXPECT_EQ(g.country(0).victoryState, 3);
}

// Civilians a user's carrier brings to their goal: the carrier is told of
// the civilians carried and its own scenario event shows; the civil
// members count for the country whose conditions take them, which wins.
TEST_F(Transport, CiviliansCarriedToTheirGoalAreToldForTheCarrierAndWinForTheCountry)
{
    load("troop 0 304 2 2\ntroop 8 901 3 2\n",
         "transport 8:0 4,2\n" +
             std::string(reinterpret_cast<const char*>(u8"event delivered 0:0 - 避難 住民を送り届けた。\n")),
         "0,0,100,1");
    startAtUserAction();
    VNQCGame& g = game();
    const int event = g.scenarioEvents().findByUnit(0, 0);
    ASSERT_GE(event, 0);
    const int members = g.troop(kCivilList, 0).memberCount();
    ASSERT_GT(members, 0);
    ASSERT_EQ(g.transportRequired(0), members);
    session->beginMoveCommand(0, 0, false);
    session->moveTroop({}, 2, 2, CommandCivilTransport, packHex(3, 2), 0, true);
    session->endTroopCommand(0);
    ASSERT_TRUE(g.troop(kCivilList, 0).flags & TroopCarried);
    windows->log.clear();

    moveToGoal(0);

    const std::vector<WindowCall> shown = noticesAndEvents();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].name, "showEventNotice");
    EXPECT_EQ(shown[0].args[0], NoticeCiviliansCarried);
    EXPECT_EQ(shown[0].args[1], 0) << "the carrier's list";
    EXPECT_EQ(shown[0].args[2], 0) << "the carrier";
    EXPECT_EQ(shown[1].name, "showScenarioEvent");
    EXPECT_EQ(shown[1].args[0], event);
    EXPECT_EQ(g.progress().deliveredMembers[kCivilList], members);
    EXPECT_FALSE(VNQCGame::isTroopInUse(g.troop(kCivilList, 0)));
    for (int s = 0; s < 8; ++s) EXPECT_EQ(g.troop(0, 0).cargoSlots[s], 0) << s;
    EXPECT_EQ(historyOfKind(g, HistTransportDone), 1);
    EXPECT_EQ(g.progress().gameOver, 3);
    EXPECT_EQ(g.country(0).victoryState, 3);
}

// A marked carrier delivered at its goal takes the unmarked troop it
// carries out of the war with it: no record is left aboard a carrier that
// is gone, and the country's delivered count holds both.
TEST_F(Transport, ADeliveredCarrierTakesItsUnmarkedCargoWithIt)
{
    load("troop 0 304 1 2\ntroop 0 411 1 3\ntroop 0 302 0 0\n", "transport 0:0 4,2\n");
    VNQCGame& g = game();
    ASSERT_NO_FATAL_FAILURE(carryInfantry());
    startAtUserAction();
    const int carrierMembers = g.troop(0, 0).memberCount();
    const int cargoMembers = g.troop(0, 1).memberCount();
    ASSERT_GT(carrierMembers, 0);
    ASSERT_GT(cargoMembers, 0);

    moveToGoal(0);

    EXPECT_FALSE(VNQCGame::isTroopInUse(g.troop(0, 0)));
    EXPECT_FALSE(VNQCGame::isTroopInUse(g.troop(0, 1))) << "the cargo left aboard a carrier that is gone";
    EXPECT_EQ(g.progress().deliveredMembers[0], carrierMembers) << "only the marked troop counts for the goal";
    EXPECT_EQ(g.country(0).deliveredMembers, static_cast<uint32_t>(carrierMembers + cargoMembers));
    EXPECT_EQ(g.progress().gameOver, 3);
}
