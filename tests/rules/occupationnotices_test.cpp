// What a player is shown when facilities change hands and troops fall, in
// real games: the occupation notice with the facility before and after,
// the scenario's capture event for the hex, the notice of each captured
// troop, the scenario's event of a destroyed troop, and the game-end
// notice that the running game installs for a lost capital.
#include "game/data/gameoptions.h"
#include "game/data/rulenumbers.h"
#include "game/rules/commandhooks.h"
#include "game/rules/commandsession.h"
#include "game/rules/occupation.h"
#include "tests/support/gameharness.h"
#include "tests/support/recordingwindows.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr int kTank = 302;

// A 9 x 3 field: country 0's capital at (0, 0) and a tank beside country
// 1's city at (4, 0); country 1's capital at (8, 0) and its tank.
const char8_t* const kField =
    u8"size 9 3\nturns 20\n"
    u8"country 0 青の国 user funds=5000\ncountry 1 赤の国 comp funds=5000\n"
    u8"legend . 平地\nlegend C 首都\nlegend c 都市\n"
    u8"terrain\nC...c...C\n.........\n.........\n"
    u8"territory\n111122222\n111122222\n111122222\n"
    u8"troop 0 302 4 1\ntroop 1 302 7 2\n";

class OccupationNotices : public testing::Test {
protected:
    void load(const std::string& extra)
    {
        h = std::make_unique<GameHarness>(PlayNormal);
        VNQCMapSource source(h->game().masterData());
        source.parse(std::string(reinterpret_cast<const char*>(kField)) + extra);
        ASSERT_TRUE(h->loadMapImage(source.build().image()));
        h->setControl(0, ControlUser);
        h->setControl(1, ControlComputer);
        h->game().setRule(RuleProduction, 0);
        h->game().options().set(OptShowBuildDialog, 1);
    }
    VNQCGame& game() { return h->game(); }
    RecordingWindows& windows() { return h->windows(); }
    void startAtUserAction()
    {
        h->start();
        ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
    }
    // Troop (0, 0) steps onto the city and occupies it.
    OccupationResult occupyCity()
    {
        TroopRecord& t = game().troop(0, 0);
        game().setUnitAt(t.col, t.row, 3, 0, 0);
        t.col = 4;
        t.row = 0;
        game().setUnitAt(4, 0, 3, 1, 0);
        return occupyFacility(game(), 0, 0, &windows());
    }

    std::unique_ptr<GameHarness> h;
};

}  // namespace

TEST_F(OccupationNotices, TakingACityShowsTheOccupationNoticeThenTheScenariosCaptureEvent)
{
    load(reinterpret_cast<const char*>(u8"event captured 4,0 - 町を確保 町を占領した。\nevent captured 8,0 - 首都 首都を占領した。\n"));
    startAtUserAction();
    const FacilityRecord before = *game().facilityAt(4, 0);
    ASSERT_EQ(before.owner, 2);
    windows().log.clear();

    ASSERT_TRUE(occupyCity().captured);

    const std::vector<WindowCall> notices = windows().log.callsOf("showOccupationNotice");
    ASSERT_EQ(notices.size(), 1u);
    const std::vector<WindowCall> events = windows().log.callsOf("showScenarioEvent");
    ASSERT_EQ(events.size(), 1u);
    const int e = static_cast<int>(events[0].args[0]);
    EXPECT_EQ(game().scenarioEvents().record(e).col, 4);
    EXPECT_EQ(game().scenarioEvents().record(e).row, 0);
    // The notice comes first, then the event.
    const std::vector<std::string> names = windows().log.names();
    EXPECT_LT(std::find(names.begin(), names.end(), "showOccupationNotice") - names.begin(),
              std::find(names.begin(), names.end(), "showScenarioEvent") - names.begin());
    EXPECT_EQ(game().facilityAt(4, 0)->owner, 1);
}

TEST_F(OccupationNotices, NoOccupationNoticeWithTheOptionOff)
{
    load("");
    startAtUserAction();
    game().options().set(OptShowBuildDialog, 0);
    windows().log.clear();
    ASSERT_TRUE(occupyCity().captured);
    EXPECT_EQ(windows().log.count("showOccupationNotice"), 0);
}

// The experience an occupation brings moves the troop's level mark when it
// crosses into the next level, on the taken hex, after the notice.
TEST_F(OccupationNotices, AnOccupationThatRaisesTheLevelShowsTheLevelEffectAfterItsNotice)
{
    load("");
    game().setRule(RuleExperience, 1);
    game().options().set(OptLevelEffect, 1);
    startAtUserAction();
    TroopRecord& t = game().troop(0, 0);
    t.experience = static_cast<uint16_t>(experienceLevelFloor(1) - 1);
    ASSERT_EQ(experienceLevelOf(t), 0);
    windows().log.clear();

    ASSERT_TRUE(occupyCity().captured);

    ASSERT_EQ(experienceLevelOf(game().troop(0, 0)), 1) << "the occupation's experience crossed into level 1";
    const std::vector<WindowCall> effects = windows().log.callsOf("playLevelEffect");
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].args[0], 0);
    EXPECT_EQ(effects[0].args[1], 0);
    EXPECT_EQ(effects[0].args[2], 4);
    EXPECT_EQ(effects[0].args[3], 0);
    EXPECT_EQ(effects[0].args[4], 1) << "risen";
    const std::vector<std::string> names = windows().log.names();
    EXPECT_LT(std::find(names.begin(), names.end(), "showOccupationNotice") - names.begin(),
              std::find(names.begin(), names.end(), "playLevelEffect") - names.begin());
}

TEST_F(OccupationNotices, EachCapturedStationedTroopIsAnnouncedUnderItsNewNumber)
{
    load("troop 1 302 4 0\n");
    startAtUserAction();
    VNQCGame& g = game();
    // Country 1's tank inside the city; a draw below 50 captures it.
    const int inside = 1;
    TroopRecord& guest = g.troop(1, inside);
    ASSERT_EQ(guest.col, 4);
    g.setUnitAt(4, 0, 3, 0, 0);
    ASSERT_TRUE(g.facilityAt(4, 0)->addOccupant(g, 1, inside));
    guest.flags |= TroopInFacility;
    // The pool is fixed: skip to where the stationed troop's draw (0-99)
    // falls below 50, which captures it.
    VNQCRandomPool& pool = g.randomPool();
    const int32_t position = pool.position(), row = pool.row();
    int skip = 0;
    for (;; ++skip) {
        ASSERT_LT(skip, 50);
        pool.setCursor(position, row);
        for (int k = 0; k < skip; ++k) pool.draw(0, 99);
        if (pool.draw(0, 99) < 50) break;
    }
    pool.setCursor(position, row);
    for (int k = 0; k < skip; ++k) pool.draw(0, 99);
    const OccupationResult r = occupyCity();
    ASSERT_EQ(r.capturedTroops, 1);
    std::vector<WindowCall> captured;
    for (const WindowCall& c : windows().log.callsOf("showEventNotice"))
        if (c.args[0] == NoticeTroopsCaptured) captured.push_back(c);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].args[1], 0);
    const int copy = static_cast<int>(captured[0].args[2]);
    EXPECT_EQ(g.troop(0, copy).unitTypeId, kTank);
    EXPECT_TRUE(g.troop(0, copy).flags & TroopInFacility);
}

TEST_F(OccupationNotices, ADestroyedTroopShowsItsScenarioEventOnceAndTheEventGoes)
{
    load(reinterpret_cast<const char*>(u8"event destroyed 1:0 - 撃破 敵戦車を撃破した。\n"));
    startAtUserAction();
    VNQCGame& g = game();
    ASSERT_GE(g.scenarioEvents().findByUnit(1, 0), 0);
    windows().log.clear();

    destroyTroop(g, 1, 0);

    ASSERT_EQ(windows().log.count("showScenarioEvent"), 1);
    EXPECT_LT(g.scenarioEvents().findByUnit(1, 0), 0);
}

TEST_F(OccupationNotices, TheRunningGameShowsTheGameEndNoticeWhenACapitalFalls)
{
    load("");
    startAtUserAction();
    VNQCGame& g = game();
    windows().log.clear();
    FacilityRecord* capital = g.facilityAt(8, 0);
    ASSERT_NE(capital, nullptr);
    capital->owner = 1;
    g.setVictoryCheckFlags(static_cast<uint8_t>(g.victoryCheckFlags() | VictoryCheckCapital));
    g.checkVictoryConditions(true);

    const std::vector<WindowCall> ends = windows().log.callsOf("showGameEndNotice");
    ASSERT_GE(ends.size(), 1u);
    EXPECT_EQ(ends[0].args[0], 1);  // country 1
    EXPECT_EQ(ends[0].args[1], 0);  // its capital lost
}

TEST_F(OccupationNotices, AReinforcementArrivesWithItsNoticeAndTheScenariosArrivalEventOnce)
{
    // Two tanks of country 0 due at turn 2, the arrival event of turn 2,
    // and a computer reinforcement far from anything the user sees.
    load(reinterpret_cast<const char*>(u8"reinforce 2 0 302 2,2 増援1\nreinforce 2 0 302 3,2 増援2\n"
                                       u8"reinforce 2 1 302 8,2 敵増援\n"
                                       u8"event arrival 0,2 - 増援到着 増援部隊が到着した。\n"));
    VNQCGame& g = game();
    g.setRule(RuleFogOfWar, 1);
    startAtUserAction();
    windows().log.clear();
    h->endActionPhase();
    ASSERT_TRUE(h->runUntilTurn(2));
    ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));

    const std::vector<WindowCall> notices = windows().log.callsOf("showArrivalNotice");
    ASSERT_EQ(notices.size(), 2u);
    for (const WindowCall& n : notices) {
        ASSERT_EQ(n.args[0], 1) << "one troop per notice";
        EXPECT_EQ(troopRefList(static_cast<TroopRef>(n.args[1])), 0);
        EXPECT_TRUE(VNQCGame::isTroopPresent(g.troop(0, troopRefIndex(static_cast<TroopRef>(n.args[1])))));
    }
    // The arrival event once, before the first notice.
    const std::vector<WindowCall> events = windows().log.callsOf("showScenarioEvent");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(g.scenarioEvents().record(static_cast<int>(events[0].args[0])).side, 0);
    const std::vector<std::string> names = windows().log.names();
    EXPECT_LT(std::find(names.begin(), names.end(), "showScenarioEvent") - names.begin(),
              std::find(names.begin(), names.end(), "showArrivalNotice") - names.begin());
}

TEST_F(OccupationNotices, ASurrenderShowsItsNoticeTakesTheCapitalAndEndsTheCountrysWar)
{
    load("");
    startAtUserAction();
    VNQCGame& g = game();
    windows().log.clear();

    surrenderCountryNow(g, 1, &windows());

    // The surrender's notice, then that of the capital it gave up.
    const std::vector<WindowCall> ends = windows().log.callsOf("showGameEndNotice");
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].args[0], 1);
    EXPECT_EQ(ends[0].args[1], 3);
    EXPECT_EQ(ends[1].args[0], 1);
    EXPECT_EQ(ends[1].args[1], 0);
    // Its capital is a city of nobody's now, and it plays no more.
    const FacilityRecord* capital = g.facilityAt(8, 0);
    ASSERT_NE(capital, nullptr);
    EXPECT_EQ(capital->owner, 0);
    EXPECT_NE(g.terrainRecord(capital->terrainType).category, TerrainCapital);
    EXPECT_FALSE(g.isTakingPart(1));
    EXPECT_EQ(g.country(1).victoryState, 111);
    // The user alone is left: the war is over.
    EXPECT_NE(g.progress().gameOver, 0);
    for (const char* refresh : {"refreshInfoPanel", "requestRedraw", "refreshPanelTroop", "notifyTroopListsChanged",
                                "refreshPanelHex", "notifyCountryInfoChanged", "notifyResultTableChanged"})
        EXPECT_GE(windows().log.count(refresh), 1) << refresh;
}

// The user's occupation order on the enemy capital: the command's end
// evaluates the war, and the game-end notice of the lost capital follows
// the occupation notice.
TEST_F(OccupationNotices, TheOccupationOrderOnTheEnemyCapitalEndsTheWarWithItsNotice)
{
    // The infantry stands in the capital, as a move there leaves it.
    load(reinterpret_cast<const char*>(u8"troop 0 411 8 0\n"));
    startAtUserAction();
    VNQCGame& g = game();
    int infantry = -1;
    for (int i = 0; i < g.troopCount(0); ++i)
        if (g.troop(0, i).col == 8 && g.troop(0, i).row == 0) infantry = i;
    ASSERT_GE(infantry, 0);
    VNQCCommandSession& session = *g.commandSession();
    windows().log.clear();

    session.beginMoveCommand(0, infantry, false);
    session.moveTroop({}, 8, 0, CommandOccupy, 0, 0, false);
    session.endTroopCommand(0);

    EXPECT_EQ(g.facilityAt(8, 0)->owner, 1) << "the capital is taken";
    const std::vector<std::string> names = windows().log.names();
    const auto occupation = std::find(names.begin(), names.end(), "showOccupationNotice");
    const auto end = std::find(names.begin(), names.end(), "showGameEndNotice");
    ASSERT_NE(occupation, names.end());
    ASSERT_NE(end, names.end()) << "no game-end notice";
    EXPECT_LT(occupation - names.begin(), end - names.begin());
    const std::vector<WindowCall> ends = windows().log.callsOf("showGameEndNotice");
    EXPECT_EQ(ends[0].args[0], 1);
    EXPECT_EQ(ends[0].args[1], 0);  // its capital lost
    EXPECT_NE(g.progress().gameOver, 0);
}

// A country that leaves the war takes its troops with it: the scenario's
// event of a troop that goes so is shown once and is gone.
TEST_F(OccupationNotices, TheEventOfATroopOfACountryThatLeavesTheWarIsShownOnce)
{
    load(reinterpret_cast<const char*>(u8"event destroyed 1:0 - 撤退 敵戦車部隊が去った。\n"));
    startAtUserAction();
    VNQCGame& g = game();
    const int event = g.scenarioEvents().findByUnit(1, 0);
    ASSERT_GE(event, 0);
    windows().log.clear();

    surrenderCountryNow(g, 1, &windows());

    ASSERT_FALSE(g.isTakingPart(1));
    const std::vector<WindowCall> events = windows().log.callsOf("showScenarioEvent");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].args[0], event);
    EXPECT_LT(g.scenarioEvents().findByUnit(1, 0), 0);
}
