// The commands carried out where a move ends, in real games on the phase
// thread through the game's own command session: the attack fights the
// prepared battle (and asks on a delegated turn), an interceptor fires
// without an answer, engineers restore, build pillboxes and clear roads, a
// capital falls to a destroy action only with its rule, a split onto mines
// costs the new troop, and disbanding removes the troop.
#include "game/rules/commandrules.h"
#include "game/rules/battle.h"

#include "game/data/game.h"
#include "game/data/gameoptions.h"
#include "game/data/history.h"
#include "game/data/rulenumbers.h"
#include "game/rules/battleodds.h"
#include "game/rules/commandsession.h"
#include "game/rules/troopactions.h"
#include "tests/support/gameharness.h"
#include "tests/support/keptsteps.h"
#include "tools/mapwriter/mapsource.h"

#include "tests/support/recordingwindows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kTank = 302;
constexpr int kEngineers = 421;  // engineering and construction company, six members

// The battle questions the user was asked, by mode, in order.
std::vector<int> askedModes(const RecordingCommandWindows& user)
{
    std::vector<int> out;
    for (const WindowCall& c : user.log.callsOf("confirmBattle")) out.push_back(static_cast<int>(c.args[0]));
    return out;
}

int countHistory(VNQCGame& game, int kind)
{
    int n = 0;
    for (uint32_t i = 0; i < game.historyCount(); ++i) n += game.historyEntry(i)->kind == kind;
    return n;
}

int packed(int col, int row) { return (col & 0xFFFF) | (row << 16); }

class CommandRules : public testing::Test {
protected:
    // Country 0 (user) in the west, country 1 (computer) in the east of a
    // 10 x 6 plain; a road runs along row 5; a city of country 0 at (1, 1)
    // and the capital of country 1 at (8, 1). row2 replaces row 2 (f: forest).
    void load(const std::string& troops, const std::string& row2 = "..........")
    {
        h = std::make_unique<GameHarness>(PlayNormal);
        VNQCMapSource source(h->game().masterData());
        std::string text = reinterpret_cast<const char*>(
            u8"size 10 6\nturns 20\ncountry 0 青の国 user funds=5000\ncountry 1 赤の国 comp funds=5000\n"
            u8"legend . 平地\nlegend f 森林\nlegend c 都市\nlegend C 首都\nterrain\n"
            u8"..........\n.c......C.\n");
        text += row2 + "\n..........\n..........\n..........\n";
        text += "territory\n";
        for (int r = 0; r < 6; ++r) text += "1111122222\n";
        text += "roads\n..........\n..........\n..........\n..........\n..........\n++++++++++\n";
        text += troops;
        source.parse(text);
        ASSERT_TRUE(h->loadMapImage(source.build().image()));
        h->setControl(0, ControlUser);
        h->setControl(1, ControlComputer);
        h->game().setRule(RuleProduction, 0);
        user = std::make_shared<RecordingCommandWindows>();
        ASSERT_NE(game().commandSession(), nullptr);
        session().setCommandWindows(user);
        h->start();
        ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
    }
    void TearDown() override
    {
        if (h && game().commandSession()) session().setCommandWindows(nullptr);
        h.reset();
    }
    VNQCGame& game() { return h->game(); }
    VNQCCommandSession& session() { return *game().commandSession(); }
    int troopAt(int list, int col, int row)
    {
        for (int i = 0; i < game().troopCount(list); ++i) {
            const TroopRecord& t = game().troop(list, i);
            if (VNQCGame::isTroopPresent(t) && t.col == col && t.row == row) return i;
        }
        return -1;
    }
    // The map window's preparation of an attack: the pair of the two troops.
    void prepareAttack(int a, int d)
    {
        BattlePair& pair = game().battlePair();
        pair = BattlePair{};
        setBattleAttacker(game(), pair, 0, a);
        setBattleDefender(game(), pair, 1, d);
        chooseWeapons(game(), pair);
        computeOdds(game(), pair);
    }
    // A command of the user's troop that does not move first.
    void commandInPlace(int index, int command, int arg1, int arg2)
    {
        const TroopRecord& t = game().troop(0, index);
        session().beginMoveCommand(0, index, false);
        session().moveTroop({}, t.col, t.row, command, arg1, arg2, false);
        session().endTroopCommand(0);
    }

    std::unique_ptr<GameHarness> h;
    std::shared_ptr<RecordingCommandWindows> user;
};

}  // namespace

TEST_F(CommandRules, AnAttackFightsThePreparedBattleOnceAndMarksTheAttacker)
{
    load("troop 0 302 4 2\ntroop 1 302 5 2\n");
    const int a = troopAt(0, 4, 2);
    const int d = troopAt(1, 5, 2);
    ASSERT_GE(a, 0);
    ASSERT_GE(d, 0);
    prepareAttack(a, d);
    const int slot = game().battlePair().side[0].weaponSlot;
    ASSERT_GE(slot, 0);
    const int ammunition = game().troop(0, a).ammunition[slot];
    const int before = countHistory(game(), HistBattle);

    commandInPlace(a, CommandAttack, makeTroopRef(1, d), slot);
    EXPECT_EQ(countHistory(game(), HistBattle), before + 1);
    EXPECT_EQ(game().troop(0, a).ammunition[slot], ammunition - 1);
    EXPECT_TRUE(game().troop(0, a).flags & TroopActed);
    EXPECT_TRUE(askedModes(*user).empty());  // nobody is asked on the user's own turn

    // A pair prepared for another troop is no battle of this one.
    game().battlePair() = BattlePair{};
    commandInPlace(a, CommandAttack, makeTroopRef(1, d), slot);
    EXPECT_EQ(countHistory(game(), HistBattle), before + 1);
}

TEST_F(CommandRules, OnADelegatedTurnTheUserConfirmsTheAttackOrCallsItOff)
{
    load("troop 0 302 4 2\ntroop 1 302 5 2\n");
    const int a = troopAt(0, 4, 2);
    const int d = troopAt(1, 5, 2);
    game().setDelegated(true);
    game().options().set(OptSelArms, 1);
    const int before = countHistory(game(), HistBattle);
    const int defenderTotal = game().troop(1, d).totalStrength();

    user->battleAnswer = 0;
    prepareAttack(a, d);
    commandInPlace(a, CommandAttack, makeTroopRef(1, d), -1);
    ASSERT_EQ(askedModes(*user).size(), 1u);
    EXPECT_EQ(askedModes(*user)[0], BattleConfirmDelegatedAttack);
    EXPECT_EQ(countHistory(game(), HistBattle), before);
    EXPECT_EQ(game().troop(1, d).totalStrength(), defenderTotal);
    EXPECT_TRUE(session().wasConfirmationShown());
    EXPECT_EQ(session().chosenWeapon(), -1);

    user->battleAnswer = 1;
    game().troop(0, a).flags &= static_cast<uint16_t>(~TroopActed);
    prepareAttack(a, d);
    const int slot = game().battlePair().side[0].weaponSlot;
    commandInPlace(a, CommandAttack, makeTroopRef(1, d), -1);
    EXPECT_EQ(askedModes(*user).size(), 2u);
    EXPECT_EQ(countHistory(game(), HistBattle), before + 1);
    EXPECT_EQ(session().chosenWeapon(), slot);
    game().setDelegated(false);
}

TEST_F(CommandRules, AnInterceptorFiresUnansweredAndTheCommandsBattleIsKept)
{
    load("troop 0 302 4 2\ntroop 1 302 5 2\n");
    const int mover = troopAt(0, 4, 2);
    const int interceptor = troopAt(1, 5, 2);
    // The user's own attack, prepared before the move, on somebody else.
    prepareAttack(mover, interceptor);
    BattlePair kept = game().battlePair();
    kept.side[1].index = static_cast<int16_t>(interceptor + 100);  // marks it as not this interceptor's
    game().battlePair() = kept;
    const int interceptorTotal = game().troop(1, interceptor).totalStrength();
    const int moverTotal = game().troop(0, mover).totalStrength();

    VNQCCombatRules rules(session());
    ASSERT_TRUE(rules.fightInterception(game(), 1, interceptor, 0, mover, CommandMove));
    EXPECT_EQ(game().troop(1, interceptor).totalStrength(), interceptorTotal);  // the mover did not fire back
    EXPECT_LE(game().troop(0, mover).totalStrength(), moverTotal);
    EXPECT_EQ(countHistory(game(), HistBattle), 1);
    EXPECT_EQ(game().battlePair().side[1].index, kept.side[1].index);
    EXPECT_EQ(game().battlePair().side[0].code, kept.side[0].code);

    // A user's interceptor with the question on: a No fights nothing.
    game().options().set(OptAskIntercept, 1);
    user->battleAnswer = 0;
    ASSERT_FALSE(rules.fightInterception(game(), 0, mover, 1, interceptor, CommandMove));
    ASSERT_EQ(askedModes(*user).size(), 1u);
    EXPECT_EQ(askedModes(*user)[0], BattleConfirmIntercept);
    EXPECT_EQ(countHistory(game(), HistBattle), 1);
}

TEST_F(CommandRules, EngineersRestoreTenPointsAMemberAndUpToFullDurability)
{
    // On the city's own hex: engineers mend only bridges, dams and shelters
    // next door.
    load("troop 0 421 1 1\n");
    const int e = troopAt(0, 1, 1);
    ASSERT_GE(e, 0);
    FacilityRecord* city = game().facilityAt(1, 1);
    ASSERT_NE(city, nullptr);
    const int full = game().terrainRecord(city->terrainType).destructionDurability;
    ASSERT_GT(full, 45);
    // Four live members of six.
    TroopRecord& t = game().troop(0, e);
    t.strengths[4] = t.strengths[5] = 0;
    ASSERT_EQ(t.memberCount(), 4);
    city->durability = static_cast<uint8_t>(full - 45);

    EXPECT_TRUE(session().allowedCommands(0, e, 1, 1, false) & commandBit(CommandRestore));
    commandInPlace(e, CommandRestore, 1, 1);
    EXPECT_EQ(game().facilityAt(1, 1)->durability, full - 5);
    EXPECT_EQ(countHistory(game(), HistRestoration), 1);

    game().troop(0, e).flags &= static_cast<uint16_t>(~TroopActed);
    commandInPlace(e, CommandRestore, 1, 1);
    EXPECT_EQ(game().facilityAt(1, 1)->durability, full);  // never above full
    // At full durability there is nothing left to restore.
    game().troop(0, e).flags &= static_cast<uint16_t>(~TroopActed);
    EXPECT_FALSE(session().allowedCommands(0, e, 1, 1, false) & commandBit(CommandRestore));
}

TEST_F(CommandRules, APillboxIsBuiltOnAConstructionSiteWithTwoUnitsOfMaterial)
{
    load("troop 0 421 3 3\n");
    const int e = troopAt(0, 3, 3);
    // Make the troop's hex a construction site.
    int site = -1;
    for (int type = 0; type < 60 && site < 0; ++type) {
        const TerrainRecord& r = game().terrainRecord(type);
        if ((r.flags & TerrainConstructionSite) && !r.isBuilding() && r.moveCost[game().masterData().unitType(kEngineers)->movementType] > 0)
            site = type;
    }
    ASSERT_GE(site, 0) << "no terrain is a construction site";
    game().hexCell(3, 3).terrainType = static_cast<uint8_t>(site);
    const int ammunition = game().engineerAmmunition(game().troop(0, e));
    ASSERT_GE(ammunition, 2);
    const int64_t materials = game().country(0).secondStock;
    const size_t pillboxes = game().pillboxes().size();

    commandInPlace(e, CommandPillbox, 0, 0);
    EXPECT_EQ(game().effectiveTerrain(3, 3).category, TerrainPillbox);
    ASSERT_EQ(game().pillboxes().size(), pillboxes + 1);
    EXPECT_EQ(game().pillboxes().back().durability, game().effectiveTerrain(3, 3).destructionDurability);
    EXPECT_EQ(game().engineerAmmunition(game().troop(0, e)), ammunition - 2);
    EXPECT_EQ(game().country(0).secondStock, materials + 2);
    EXPECT_EQ(countHistory(game(), HistCampSetUp), 1);
}

TEST_F(CommandRules, ARoadIsADestroyTargetAndDestroyingItClearsTheRoad)
{
    load("troop 0 421 3 5\n");
    const int e = troopAt(0, 3, 5);
    game().setRule(15, 1);  // bombing
    VNQCActionDestroy destroy(game(), session(), 0, e);
    EXPECT_TRUE(destroy.isTargetHex(4, 5));
    EXPECT_FALSE(destroy.isTargetHex(4, 4));  // bare plain
    EXPECT_FALSE(destroy.isTargetHex(1, 1));  // an own city
    ASSERT_NE(game().hexCell(4, 5).roadMask, 0);
    game().setSupplyDirty(false);
    destroy.execute(packed(4, 5), -1);
    EXPECT_EQ(game().hexCell(4, 5).roadMask, 0);
    for (int d = 0; d < 6; ++d) EXPECT_EQ(game().hexCell(4, 5).roadGrade[d], 0);
    EXPECT_TRUE(game().isSupplyDirty());
}

TEST_F(CommandRules, ACapitalFallsToADestroyActionOnlyWithItsRuleAndGoesToTheDestroyer)
{
    load("troop 0 421 7 1\n");
    const int e = troopAt(0, 7, 1);
    FacilityRecord* capital = game().facilityAt(8, 1);
    ASSERT_NE(capital, nullptr);
    ASSERT_EQ(capital->ownerCountry(), 1);
    VNQCActionDestroy destroy(game(), session(), 0, e);
    game().setRule(34, 0);
    EXPECT_FALSE(destroy.isTargetHex(8, 1));
    game().setRule(34, 1);
    game().setRule(RuleCapitalOwnerless, 0);
    ASSERT_TRUE(destroy.isTargetHex(8, 1));
    capital->durability = 1;
    destroy.execute(packed(8, 1), -1);
    capital = game().facilityAt(8, 1);
    ASSERT_NE(capital, nullptr);
    EXPECT_EQ(capital->durability, 0);
    EXPECT_EQ(capital->terrainType, 32);  // the ruin
    EXPECT_EQ(capital->ownerCountry(), 0);
    EXPECT_EQ(countHistory(game(), HistDestruction), 1);
}

TEST_F(CommandRules, ASplitOntoAMinedHexCostsTheNewTroopAndLeavesTheRestWhole)
{
    load("troop 0 302 3 3\n");
    game().setRule(28, 1);  // split
    const int a = troopAt(0, 3, 3);
    HexCell& mined = game().hexCell(4, 3);
    mined.mineKind = MinesLand;
    mined.mineCount = 3;
    const int members = game().troop(0, a).memberCount();
    ASSERT_GE(members, 2);
    const int kept = game().troop(0, a).strengths[1];

    session().beginMoveCommand(0, a, false);
    session().moveTroop({}, 3, 3, CommandSplit, packed(4, 3), 1, false);
    const int n = session().splitTroopIndex();
    session().endTroopCommand(0);
    EXPECT_EQ(game().troop(0, a).memberCount(), members - 1);
    EXPECT_EQ(game().troop(0, a).strengths[0], kept);  // the rest moved to the front
    EXPECT_EQ(countHistory(game(), HistSplit), 1);
    EXPECT_EQ(countHistory(game(), HistLandMineHit), 1);
    if (n >= 0) {
        EXPECT_EQ(game().troop(0, n).col, 4);
        EXPECT_TRUE(game().isTroopAt(4, 3, 3, 0, n));
    } else {
        EXPECT_FALSE(game().hasUnitAt(4, 3, 3));  // destroyed by the mines
    }
}

TEST_F(CommandRules, DisbandingRemovesTheTroopFromItsHex)
{
    load("troop 0 302 3 3\n");
    const int a = troopAt(0, 3, 3);
    commandInPlace(a, CommandDisband, 0, 0);
    EXPECT_FALSE(VNQCGame::isTroopPresent(game().troop(0, a)));
    EXPECT_FALSE(game().hasUnitAt(3, 3, 3));
    EXPECT_EQ(countHistory(game(), HistDisband), 1);
}

TEST(TemporaryBridge, PicturesJoinEntryAndExitEitherWayAndStraightThroughAlwaysExists)
{
    for (int e = 0; e < 6; ++e) {
        EXPECT_GE(temporaryBridgeGraphic(e, (e + 3) % 6), 0) << e;
        EXPECT_EQ(temporaryBridgeGraphic(e, e), -1) << e;
        for (int x = 0; x < 6; ++x) EXPECT_EQ(temporaryBridgeGraphic(e, x), temporaryBridgeGraphic(x, e)) << e << x;
    }
    EXPECT_EQ(temporaryBridgeGraphic(0, 3), 2);
    EXPECT_EQ(temporaryBridgeGraphic(1, 4), 0);
    EXPECT_EQ(temporaryBridgeGraphic(-1, 3), -1);
}

TEST_F(CommandRules, ARoadCommandLaysOneGradeOfRoadAlongItsFirstStep)
{
    load("troop 0 421 3 2\n");
    const int e = troopAt(0, 3, 2);
    ASSERT_TRUE(game().effectiveTerrain(3, 2).flags & TerrainRoadBuilding) << "plain must be road-building ground";
    const int ammunition = game().engineerAmmunition(game().troop(0, e));
    ASSERT_TRUE(session().canBuildRoadBetween({3, 2}, {4, 2}));
    session().beginMoveCommand(0, e, false);
    session().moveTroop({{4, 2}}, 4, 2, CommandRoad, 0, 0, false);
    session().endTroopCommand(0);
    ASSERT_EQ(game().troop(0, e).col, 4);
    int d = -1;
    for (int k = 0; k < 6; ++k) {
        HexPoint n{};
        hexNeighbour(n, 3, 2, k, game().mapWidth(), game().mapHeight());
        if (n.col == 4 && n.row == 2) d = k;
    }
    ASSERT_GE(d, 0);
    EXPECT_TRUE(game().hexCell(3, 2).roadMask & (1 << d));
    EXPECT_EQ(game().hexCell(3, 2).roadGrade[d], 1);
    EXPECT_TRUE(game().hexCell(4, 2).roadMask & (1 << oppositeDirection(d)));
    EXPECT_EQ(game().hexCell(4, 2).roadGrade[oppositeDirection(d)], 1);
    EXPECT_EQ(game().engineerAmmunition(game().troop(0, e)), ammunition - 1);
    EXPECT_EQ(countHistory(game(), HistRoadBuilt), 1);
}

TEST_F(CommandRules, ATanksRangeAfterARoadIsLaidAnswersAsOneWorkedOutAfresh)
{
    // Forest from column 2 to 5 of row 2: the road makes its steps cheaper.
    load("troop 0 421 3 2\ntroop 0 302 1 2\n", "..ffff....");
    const int e = troopAt(0, 3, 2);
    const int tank = troopAt(0, 1, 2);
    ASSERT_GE(tank, 0);
    // Without the troops' marks: only the road can make the range differ.
    const auto setUp = [](VNQCMoveRange& r) {
        r.setMovementPoints(40);
        r.setSecondPass(true);
    };
    VNQCMoveRange before(game(), 0, tank);
    setUp(before);
    before.compute();
    session().beginMoveCommand(0, e, false);
    session().moveTroop({{4, 2}}, 4, 2, CommandRoad, 0, 0, false);
    session().endTroopCommand(0);
    ASSERT_NE(game().hexCell(4, 2).roadMask, 0);
    EXPECT_TRUE(keptStepsAnswerAsFresh(game(), 0, tank, before, setUp));
}

namespace {

// The level effects the rules asked for.
struct Effect {
    int list, index;
    bool rose, wait;
};
std::vector<Effect> levelEffects(const RecordingWindows& windows)
{
    std::vector<Effect> out;
    for (const WindowCall& c : windows.log.callsOf("playLevelEffect"))
        out.push_back({static_cast<int>(c.args[0]), static_cast<int>(c.args[1]), c.args[4] != 0, c.args[5] != 0});
    return out;
}

}  // namespace

TEST_F(CommandRules, AnEngineerWhoseLevelRisesWhileRestoringShowsItsLevelMarkRise)
{
    load("troop 0 421 1 1\n");
    const int e = troopAt(0, 1, 1);
    game().setRule(RuleExperience, 1);
    game().options().set(OptLevelEffect, 1);
    game().progress().viewingCountry = 0;
    FacilityRecord* city = game().facilityAt(1, 1);
    city->durability = 1;
    // The last point of a level: any gain raises it.
    int edge = 0;
    while (edge < 2000 && experienceLevel(edge + 1) == experienceLevel(edge)) ++edge;
    ASSERT_LT(edge, 2000);
    game().troop(0, e).experience = static_cast<uint16_t>(edge);

    RecordingWindows windows;
    VNQCCommandSession own(game(), windows);
    own.beginMoveCommand(0, e, false);
    own.moveTroop({}, 1, 1, CommandRestore, 1, 1, false);
    own.endTroopCommand(0);
    ASSERT_GT(game().troop(0, e).experience, edge);
    ASSERT_EQ(levelEffects(windows).size(), 1u);
    EXPECT_EQ(levelEffects(windows)[0].list, 0);
    EXPECT_EQ(levelEffects(windows)[0].index, e);
    EXPECT_TRUE(levelEffects(windows)[0].rose);
    EXPECT_FALSE(levelEffects(windows)[0].wait);  // the user's command runs on the windows' thread

    // With the option off nothing is shown.
    game().options().set(OptLevelEffect, 0);
    game().troop(0, e).flags &= static_cast<uint16_t>(~TroopActed);
    while (experienceLevel(edge + 1) == experienceLevel(edge) || edge <= game().troop(0, e).experience) ++edge;
    game().troop(0, e).experience = static_cast<uint16_t>(edge);
    game().facilityAt(1, 1)->durability = 1;
    own.beginMoveCommand(0, e, false);
    own.moveTroop({}, 1, 1, CommandRestore, 1, 1, false);
    own.endTroopCommand(0);
    EXPECT_EQ(levelEffects(windows).size(), 1u);
}

// The computer attacks the user's tank with "SelArms" on: the user's
// counter-attack question decides the battle that is fought. Its weapon
// fires back, its wish to watch shows the battle, a No keeps the defender
// from firing, and the game comes to the front after the question.
TEST_F(CommandRules, TheCounterAttackQuestionChoosesTheWeaponAndWhetherTheBattleIsShown)
{
    load("troop 0 302 4 2\ntroop 1 302 5 2\n");
    const int defender = troopAt(0, 4, 2);
    const int attacker = troopAt(1, 5, 2);
    game().options().set(OptSelArms, 1);
    game().options().set(OptShowFight, 0);
    h->setMainWindowShown(true);
    struct Case {
        int answer;
        bool watch;
    };
    for (const Case c : {Case{1, true}, Case{1, false}, Case{0, true}}) {
        SCOPED_TRACE(std::to_string(c.answer) + " " + std::to_string(c.watch));
        const TroopRecord keptAttacker = game().troop(1, attacker), keptDefender = game().troop(0, defender);
        BattlePair& pair = game().battlePair();
        pair = BattlePair{};
        setBattleAttacker(game(), pair, 1, attacker);
        setBattleDefender(game(), pair, 0, defender);
        chooseWeapons(game(), pair);
        computeOdds(game(), pair);
        const int proposed = pair.side[1].weaponSlot;
        ASSERT_GE(proposed, 0) << "the defender has a counter weapon";
        // Another weapon of the tank's, when it has one aboard.
        const UnitTypeRecord* type = game().masterData().unitType(game().troop(0, defender).unitTypeId);
        ASSERT_NE(type, nullptr);
        int chosen = proposed;
        for (int s = 0; s < weaponSlotCount; ++s)
            if (s != proposed && type->weapons[s].armamentId != 0 && game().troop(0, defender).ammunition[s] > 0) chosen = s;
        user->log.clear();
        h->windows().log.clear();
        user->battleAnswer = c.answer;
        user->chosenSlot = chosen;
        user->watchBattleAnswer = c.watch;

        const BattleContext context = commandBattleContext(session());
        const BattleOutcome out = runBattle(game(), context);

        ASSERT_EQ(askedModes(*user), std::vector<int>{BattleConfirmCounterAttack});
        EXPECT_EQ(user->log.count("bringMainWindowToFront"), 1);
        EXPECT_EQ(game().battlePair().side[1].weaponSlot, c.answer ? chosen : -1);
        if (c.answer == 0) { EXPECT_FALSE(out.counterAttacked); }
        EXPECT_EQ(out.displayed, c.answer && c.watch);
        EXPECT_EQ(h->windows().log.count("playBattleAnimation"), c.answer && c.watch ? 1 : 0);
        // The next case fights the same battle again.
        ASSERT_TRUE(VNQCGame::isTroopInUse(game().troop(0, defender)));
        ASSERT_TRUE(VNQCGame::isTroopInUse(game().troop(1, attacker)));
        game().troop(1, attacker) = keptAttacker;
        game().troop(0, defender) = keptDefender;
    }
}
