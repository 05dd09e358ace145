// The rules that change a battle: odds on a copy, misfire and its
// countdown, first strike, experience, position attacks, treaties,
// damaged records and the hand-off to the battle display.
#include "game/rules/battle.h"

#include "game/data/game.h"
#include "game/rules/battledisplay.h"
#include "game/rules/battleodds.h"
#include "game/rules/occupation.h"
#include "game/data/gameoptions.h"
#include "game/data/vocabulary.h"
#include "game/rules/commandhooks.h"
#include "game/rules/windowservices.h"
#include "game/shell/mainwindow.h"
#include "tests/rules/battleworld.h"
#include "tests/support/recordingwindows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cstring>
#include <thread>

namespace {

void attack(VNQCGame& game, int list, int index, int targetList, int target)
{
    BattlePair& pair = game.battlePair();
    setBattleAttacker(game, pair, list, index);
    setBattleDefender(game, pair, targetList, target);
    chooseWeapons(game, pair);
    computeOdds(game, pair);
}

int lastHistoryKind(VNQCGame& game)
{
    return game.historyCount() ? game.historyEntry(game.historyCount() - 1)->kind : -1;
}

TEST(BattleOdds, PreviewOnACopyChangesNeitherTheGameNorThePool)
{
    BattleWorld w;
    VNQCGame& game = w.game();
    game.setRule(RuleFirstStrike, 1);
    const int a = w.place(0, BattleWorld::kRocket, 1, 2);
    const int d = w.place(1, BattleWorld::kRocket, 3, 2);
    attack(game, 0, a, 1, d);
    const TroopRecord attackerBefore = game.troop(0, a);
    const TroopRecord defenderBefore = game.troop(1, d);
    const BattlePair pairBefore = game.battlePair();
    const int cursor = game.randomPool().position();

    BattlePair preview = game.battlePair();
    computeOdds(game, preview);
    int hits = 0;
    const int damage = expectedBattleDamage(game, preview, 0, &hits);
    // The first-strike preview: the defender fires with its survivors.
    for (int k = 0; k < 2; ++k) preview.side[1].membersAfter[k] = 0;
    countSurvivors(preview, 1);

    EXPECT_GT(preview.side[0].hitChance, 0);
    EXPECT_GT(preview.side[1].hitChance, 0);  // the launcher fires back at range
    EXPECT_EQ(damage, std::min(8, (10 * 3 + 1) / 4) * hits);
    EXPECT_EQ(preview.side[1].firingMembers, 0);
    EXPECT_EQ(std::memcmp(&game.troop(0, a), &attackerBefore, sizeof attackerBefore), 0);
    EXPECT_EQ(std::memcmp(&game.troop(1, d), &defenderBefore, sizeof defenderBefore), 0);
    EXPECT_EQ(std::memcmp(game.battlePair().side[1].membersAfter, pairBefore.side[1].membersAfter,
                          sizeof pairBefore.side[1].membersAfter), 0);
    EXPECT_EQ(game.battlePair().side[1].firingMembers, pairBefore.side[1].firingMembers);
    EXPECT_EQ(game.randomPool().position(), cursor);
}

TEST(BattleOdds, FinalChanceStaysWithinOneAndNinetyNine)
{
    BattleWorld w;
    VNQCGame& game = w.game();
    EXPECT_EQ(finalHitChance(game, 0, 0, 50, 0), 0);     // no hit rate never hits, whatever the bonus
    EXPECT_EQ(finalHitChance(game, 1, 99, 0, 0), 1);     // (100 - 99) x 1 / 100 = 0 -> 1
    EXPECT_EQ(finalHitChance(game, 200, 0, 25, 0), 99);  // 225 -> 99
    EXPECT_EQ(finalHitChance(game, 60, 10, 5, 0), 59);   // 5 + 90 x 60 / 100
}

TEST(BattleOdds, BestWeaponFollowsTheDistance)
{
    BattleWorld w;
    VNQCGame& game = w.game();
    const int gun = w.place(0, BattleWorld::kArtillery, 1, 2);
    const int adjacent = w.place(1, BattleWorld::kTank, 2, 2);
    const int distant = w.place(1, BattleWorld::kTank, 4, 2);
    WeaponChoice c;
    c.required = ArmamentOnAttack;
    int losses = -1;
    // The shell fires indirectly only: nothing at distance 1.
    EXPECT_EQ(chooseBestWeapon(game, 0, gun, 1, adjacent, c, &losses), -1);
    EXPECT_EQ(chooseBestWeapon(game, 0, gun, 1, distant, c, &losses), 0);
    EXPECT_GE(losses, 0);
    c.guided = true;  // no guided missile aboard
    EXPECT_EQ(chooseBestWeapon(game, 0, gun, 1, distant, c), -1);
}

TEST(BattleMisfire, DivertsOntoAnOwnUnitWithoutHarmAndCountsDown)
{
    BattleWorld w;
    VNQCGame& game = w.game();
    game.setRule(RuleMisfire, 1);
    const int gun = w.place(0, BattleWorld::kArtillery, 1, 2);
    const int target = w.place(1, BattleWorld::kTank, 4, 2);
    // Every neighbour of the target holds an own tank of the gun's side.
    std::vector<int> own;
    for (int dir = 0; dir < 6; ++dir) {
        const HexPoint n = w.neighbour({4, 2}, dir);
        if (n.col >= 0) own.push_back(w.place(0, BattleWorld::kTank, n.col, n.row));
    }
    // Draw 0: the misfire (0 of 0..9); draw 1: the first direction.
    w.scriptPool({0, 2, 50, 50, 50, 50, 50, 50, 50, 50});
    attack(game, 0, gun, 1, target);
    const BattleOutcome out = runBattle(game);

    EXPECT_TRUE(out.misfire);
    EXPECT_EQ(out.hits[0], 0);  // rule 30 is off: an own unit takes no harm
    EXPECT_EQ(game.battlePair().side[1].code, 0);
    EXPECT_EQ(game.troop(1, target).strengths[0], 10);
    for (int t : own) EXPECT_EQ(game.troop(0, t).memberCount(), 3);
    EXPECT_EQ(game.troop(0, gun).misfireCoolDown, 5);  // 10 / 2 at level 0
    EXPECT_EQ(lastHistoryKind(game), HistMisfire);
    // Draws: the misfire, the direction (2: south-east, an own tank), the
    // area's unused roll, then the splash around the new target hex, which
    // reaches the enemy tank first aimed at: its roll and two shots (both
    // miss: 50 against 32). The own tanks around it are spared and draw nothing.
    EXPECT_EQ(game.randomPool().position(), 6);

    // The next ranged attack only counts down: no misfire draw. The fire's
    // roll and two shots (both miss), the area's unused roll, and the own
    // tanks around the target draw nothing.
    attack(game, 0, gun, 1, target);
    const int cursor = game.randomPool().position();
    const BattleOutcome second = runBattle(game);
    EXPECT_FALSE(second.misfire);
    EXPECT_EQ(game.troop(0, gun).misfireCoolDown, 4);
    EXPECT_EQ(second.hits[0], 0);
    EXPECT_EQ(game.randomPool().position() - cursor, 4);
}

TEST(BattleMisfire, ChanceFallsWithExperience)
{
    // 1 in 10 at level 0, 1 in 100 at level 5: the draw's range decides.
    for (int level : {0, 5}) {
        BattleWorld w;
        VNQCGame& game = w.game();
        game.setRule(RuleMisfire, 1);
        const int gun = w.place(0, BattleWorld::kArtillery, 1, 2);
        const int target = w.place(1, BattleWorld::kTank, 4, 2);
        game.troop(0, gun).experience = level == 0 ? 0 : 2500;
        // 10 is 0 mod 10 (a misfire at level 0) but not mod 100.
        w.scriptPool({10, 3});
        attack(game, 0, gun, 1, target);
        EXPECT_EQ(runBattle(game).misfire, level == 0) << level;
    }
}

class FirstStrike : public testing::TestWithParam<bool> {};

TEST_P(FirstStrike, DefenderFiresWithSurvivorsOnlyWhenOn)
{
    BattleWorld w;
    VNQCGame& game = w.game();
    game.setRule(RuleFirstStrike, GetParam() ? 1 : 0);
    const int a = w.place(0, BattleWorld::kRocket, 1, 2);
    const int d = w.place(1, BattleWorld::kRocket, 3, 2);
    // The attacker's four shots all hit and kill both defending members
    // (criticals off: damage draws of 8..10 are forced to 10 by 19).
    w.scriptPool({10, 0, 19, 0, 19, 0, 19, 0, 19});
    attack(game, 0, a, 1, d);
    const BattleOutcome out = runBattle(game);
    EXPECT_EQ(out.firstStrike, GetParam());
    EXPECT_EQ(game.battlePair().side[1].liveAfter(), 0);
    // On: the dead defender fires nothing back; off: it fires with both members.
    EXPECT_EQ(out.counterAttacked, true);
    EXPECT_EQ(game.battlePair().side[1].firingMembers, GetParam() ? 0 : 2);
    const int cursorAfterAttack = 9;
    EXPECT_EQ(game.randomPool().position() - cursorAfterAttack, GetParam() ? 1 : 1 + 4 + out.hits[1]);
}

INSTANTIATE_TEST_SUITE_P(Rule44, FirstStrike, testing::Bool());

TEST(BattleExperience, CappedAndGivenForABattleWithoutLosses)
{
    BattleWorld w;
    VNQCGame& game = w.game();
    game.setRule(RuleExperience, 1);
    const int a = w.place(0, BattleWorld::kTank, 3, 2);
    const int d = w.place(1, BattleWorld::kTank, 2, 2);
    game.troop(0, a).experience = 2540;
    // Every shot misses.
    std::vector<int> misses(40, 99);
    w.scriptPool(misses);
    attack(game, 0, a, 1, d);
    const BattleOutcome out = runBattle(game);
    EXPECT_EQ(out.hits[0], 0);
    EXPECT_EQ(out.hits[1], 0);
    EXPECT_EQ(out.experienceGain[0], 50);
    EXPECT_EQ(out.experienceGain[1], 50);
    EXPECT_EQ(game.troop(0, a).experience, 2550);
    EXPECT_EQ(game.troop(1, d).experience, 50);
}

TEST(BattlePosition, GroundAttackOnAnEmptyHexDrawsNothingAndGivesNoExperience)
{
    BattleWorld w;
    VNQCGame& game = w.game();
    game.setRule(RuleExperience, 1);
    const int gun = w.place(0, BattleWorld::kArtillery, 1, 2);
    BattlePair& pair = game.battlePair();
    setBattleAttacker(game, pair, 0, gun);
    setBattlePosition(pair, 4, 2);
    chooseWeapons(game, pair);
    computeOdds(game, pair);
    w.scriptPool({});
    const BattleOutcome out = runBattle(game);
    EXPECT_TRUE(out.positionAttack);
    EXPECT_EQ(out.hits[0], 0);
    EXPECT_EQ(game.troop(0, gun).experience, 0);
    EXPECT_EQ(lastHistoryKind(game), HistGroundAttack);
    EXPECT_EQ(game.randomPool().position(), 1);  // the area's unused roll only
}

TEST(BattlePosition, EnemyStandingOnTheHexBecomesTheDefender)
{
    BattleWorld w;
    VNQCGame& game = w.game();
    game.setRule(RuleExperience, 1);
    const int gun = w.place(0, BattleWorld::kArtillery, 1, 2);
    const int tank = w.place(1, BattleWorld::kTank, 4, 2);
    BattlePair& pair = game.battlePair();
    setBattleAttacker(game, pair, 0, gun);
    setBattlePosition(pair, 4, 2);
    chooseWeapons(game, pair);
    computeOdds(game, pair);
    w.scriptPool({0, 0, 0, 0, 0, 0});  // the first shot hits
    const BattleOutcome out = runBattle(game);
    EXPECT_TRUE(out.positionAttack);
    EXPECT_EQ(game.battlePair().side[1].code, 1);
    EXPECT_EQ(game.battlePair().side[1].index, tank);
    EXPECT_GT(out.hits[0], 0);
    EXPECT_LT(game.troop(1, tank).totalStrength(), 30);
    EXPECT_EQ(game.troop(0, gun).experience, 0);   // no experience for a position attack
    EXPECT_EQ(game.troop(1, tank).experience, 50);  // the defender still gains
}

struct TreatyCase {
    const char* name;
    int defenderList;
    bool allied, peace;
    uint8_t attackerAlliesAfter;  // country 0's alliance mask
    uint8_t attackerPeaceAfter;
    bool civilAlliedAfter;
};

class BattleTreaties : public testing::TestWithParam<TreatyCase> {};

TEST_P(BattleTreaties, AttackBreaksWhatItViolates)
{
    const TreatyCase& c = GetParam();
    BattleWorld w;
    VNQCGame& game = w.game();
    game.civilAllianceMask() = 0x01;
    w.ally(0, 2);
    if (c.allied && c.defenderList < kCountryCount) w.ally(0, c.defenderList);
    if (c.peace) w.makePeace(0, c.defenderList);
    const int a = w.place(0, BattleWorld::kTank, 3, 2);
    const int d = w.place(c.defenderList, BattleWorld::kTank, 2, 2);
    w.scriptPool({});
    attack(game, 0, a, c.defenderList, d);
    runBattle(game);
    EXPECT_EQ(game.country(0).allianceMask, c.attackerAlliesAfter);
    EXPECT_EQ(game.country(0).peaceMask, c.attackerPeaceAfter);
    EXPECT_EQ((game.civilAllianceMask() & 1) != 0, c.civilAlliedAfter);
}

const TreatyCase kTreaties[] = {
    {"enemy", 1, false, false, 0x05, 0x00, true},
    {"ally", 1, true, false, 0x01, 0x00, true},       // every alliance of the attacker ends
    {"peacepartner", 1, false, true, 0x05, 0x00, true},
    {"civilside", 8, true, false, 0x05, 0x00, false},  // only the civil alliance ends
};

INSTANTIATE_TEST_SUITE_P(Table, BattleTreaties, testing::ValuesIn(kTreaties),
                         [](const testing::TestParamInfo<TreatyCase>& info) { return std::string(info.param.name); });

TEST(BattleGuards, ZeroDurabilityAndEmptyTroopsFightWithoutDividingByZero)
{
    BattleWorld w;
    VNQCGame& game = w.game();
    game.setRule(RuleEncirclement, 1);
    const int a = w.place(0, BattleWorld::kFragile, 3, 2);
    const int d = w.place(1, BattleWorld::kFragile, 2, 2);
    const int empty = w.place(1, BattleWorld::kTank, 4, 2);
    std::memset(game.troop(1, empty).strengths, 0, 10);
    game.troop(0, a).strengths[0] = game.troop(0, a).strengths[1] = 5;
    game.troop(1, d).strengths[0] = game.troop(1, d).strengths[1] = 5;
    w.scriptPool({});
    attack(game, 0, a, 1, d);
    runBattle(game);
    // Members without durability take no damage: the ceiling is 0.
    EXPECT_EQ(game.troop(1, d).strengths[0], 5);
    EXPECT_EQ(game.troop(1, d).strengths[1], 5);
    EXPECT_EQ(game.troop(0, a).strengths[0], 5);
    int losses = -1;
    WeaponChoice c;
    c.required = ArmamentOnAttack;
    EXPECT_EQ(chooseBestWeapon(game, 0, a, 1, d, c, &losses), 0);
    EXPECT_GE(losses, 0);
    // A troop without members is wiped out and removed.
    attack(game, 0, a, 1, empty);
    const BattleOutcome out = runBattle(game);
    EXPECT_TRUE(out.defenderDestroyed);
    EXPECT_FALSE(VNQCGame::isTroopInUse(game.troop(1, empty)));

    // A facility without durability left: a negative amount raises it, and
    // its troops keep their strength instead of dividing by the old 0.
    const int f = w.world().addFacility(6, 3, WtCity, 1);
    game.facility(f).durability = 0;
    const int inside = w.place(1, BattleWorld::kTank, 6, 3);
    game.setUnitAt(6, 3, 3, 0, 0);
    ASSERT_TRUE(game.facility(f).addOccupant(game, 1, inside));
    damageFacility(game, 6, 3, -5);
    EXPECT_EQ(game.facility(f).durability, 5);
    EXPECT_EQ(game.troop(1, inside).totalStrength(), 30);
}

TEST(FacilityDamage, TroopsInsideShrinkWithTheDurability)
{
    BattleWorld w;
    VNQCGame& game = w.game();
    const int f = w.world().addFacility(6, 3, WtCity, 1);
    game.facility(f).durability = 20;
    const int inside = w.place(1, BattleWorld::kTank, 6, 3);
    game.setUnitAt(6, 3, 3, 0, 0);
    ASSERT_TRUE(game.facility(f).addOccupant(game, 1, inside));
    damageFacility(game, 6, 3, 10);  // 30 x 10 / 20 = 15 left: 10, 5
    EXPECT_EQ(game.facility(f).durability, 10);
    EXPECT_EQ(game.troop(1, inside).strengths[0], 10);
    EXPECT_EQ(game.troop(1, inside).strengths[1], 5);
    EXPECT_EQ(game.troop(1, inside).strengths[2], 0);
    damageFacility(game, 6, 3, 15);
    EXPECT_EQ(game.facility(f).state, 1);
    EXPECT_FALSE(VNQCGame::isTroopInUse(game.troop(1, inside)));
    EXPECT_EQ(game.facility(f).slots[0].listPlusOne, 0);
}

TEST(FacilityDamage, DestroyedCapitalBecomesOwnerlessRuin)
{
    BattleWorld w;
    VNQCGame& game = w.game();
    const int f = w.world().addFacility(5, 2, WtCapital, 0);
    game.facility(f).durability = 5;
    damageFacility(game, 5, 2, 9);
    EXPECT_EQ(game.facility(f).terrainType, 32);
    EXPECT_EQ(game.hexCell(5, 2).terrainType, 32);
    EXPECT_FALSE(game.facility(f).hasOwner());
    EXPECT_TRUE(game.victoryCheckFlags() & VictoryCheckCapital);
}

// The windows as the battle reaches them: a real hidden window of the test
// thread as the main window, which collects what is posted to it.
class PostBox {
public:
    PostBox()
        : window_(CreateWindowExA(0, "STATIC", "", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr)),
          windows(window_)
    {
        windows.mainShown = true;
    }
    ~PostBox() { DestroyWindow(window_); }
    int battlePosts()
    {
        MSG msg;
        int n = 0;
        while (PeekMessageA(&msg, window_, WMUS_BATTLE_ANIMATION, WMUS_BATTLE_ANIMATION, PM_REMOVE)) ++n;
        return n;
    }

private:
    HWND window_;

public:
    RecordingWindows windows;
};

class BattleDisplay : public testing::Test {
protected:
    void SetUp() override
    {
        a = w.place(0, BattleWorld::kTank, 3, 2);
        d = w.place(1, BattleWorld::kTank, 2, 2);
        w.game().country(0).control = ControlUser;
        w.scriptPool({});
        attack(w.game(), 0, a, 1, d);
        context.windows = &box.windows;
        context.onPhaseThread = true;
        context.displayTimeoutMs = 300;
    }
    BattleWorld w;
    PostBox box;
    BattleContext context;
    int a = 0, d = 0;
};

TEST_F(BattleDisplay, ShowFightOffResolvesWithoutTheDisplay)
{
    w.game().options().set(OptShowFight, 0);
    const BattleOutcome out = runBattle(w.game(), context);
    EXPECT_TRUE(out.shown);
    EXPECT_FALSE(out.displayed);
    EXPECT_EQ(box.battlePosts(), 0);
}

TEST_F(BattleDisplay, ShowFightOnPostsTheSceneAndWaitsForItsEnd)
{
    w.game().options().set(OptShowFight, 1);
    context.displayTimeoutMs = 20000;
    std::atomic<bool> finished{false};
    std::thread display([&] {
        // The display ends once the battle waits for it.
        while (!finished) {
            finishBattleDisplay();
            Sleep(20);
        }
    });
    const BattleOutcome out = runBattle(w.game(), context);
    finished = true;
    display.join();
    EXPECT_TRUE(out.displayed);
    EXPECT_EQ(out.displayEnd, static_cast<int>(BattleDisplayEnd::Finished));
    EXPECT_EQ(box.battlePosts(), 1);
}

TEST_F(BattleDisplay, WaitEndsOnItsTimeOutWhenTheDisplayNeverAnswers)
{
    w.game().options().set(OptShowFight, 1);
    const BattleOutcome out = runBattle(w.game(), context);
    EXPECT_EQ(out.displayEnd, static_cast<int>(BattleDisplayEnd::TimedOut));
    EXPECT_EQ(box.battlePosts(), 1);
    // The battle is resolved all the same.
    EXPECT_TRUE(w.game().troop(0, a).flags & TroopFought);
    EXPECT_FALSE(w.game().isBattleInProgress());
}


// The map's animations and redraws in the order a battle asked for them.
std::vector<std::string> mapEffects(const RecordingWindows& windows)
{
    const std::pair<const char*, const char*> shown[] = {{"playAttackAnimation", "attack"},
                                                         {"playAreaAttackAnimation", "area"},
                                                         {"playBombAnimation", "bomb"},
                                                         {"playDestroyAnimation", "destroy"},
                                                         {"redrawHex", "hex"}};
    std::vector<std::string> out;
    for (const WindowCall& c : windows.log.calls()) {
        for (const auto& [name, word] : shown) {
            if (c.name != name) continue;
            std::string s = std::string(word) + " " + std::to_string(c.args[0]) + "," + std::to_string(c.args[1]);
            if (c.name == "playAttackAnimation") s += " " + std::to_string(c.args[2]) + "," + std::to_string(c.args[3]);
            out.push_back(s);
        }
    }
    return out;
}

TEST(BattleMap, TheMapShowsTheShotTheNewStrengthsAndTheWreckOnlyWithItsOption)
{
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        BattleWorld w;
        VNQCGame& game = w.game();
        const int a = w.place(0, BattleWorld::kTank, 3, 2);
        const int d = w.place(1, BattleWorld::kTank, 2, 2);
        game.country(0).control = ControlUser;
        // One member of strength 1 left: the first hit wipes it out. Draws
        // of 0 are the lowest rolls: every shot hits.
        TroopRecord& target = game.troop(1, d);
        std::fill(std::begin(target.strengths), std::end(target.strengths), 0);
        target.strengths[0] = 1;
        w.scriptPool(std::vector<int>(40, 0));
        game.options().set(OptShowFight, 0);
        game.options().set(OptMovingFight, 0);
        game.options().set(OptMapOnBombAnim, on ? 1 : 0);
        attack(game, 0, a, 1, d);
        PostBox box;
        const RecordingWindows& map = box.windows;
        BattleContext context;
        context.windows = &box.windows;
        const BattleOutcome out = runBattle(game, context);
        ASSERT_TRUE(out.shown);
        ASSERT_TRUE(out.defenderDestroyed);
        if (on)
            EXPECT_EQ(mapEffects(map), (std::vector<std::string>{"attack 3,2 2,2", "hex 2,2", "destroy 2,2"}));
        else
            EXPECT_TRUE(mapEffects(map).empty());
    }
}


// A misfire the user sees is told with its notice when "ShowSwerve" is on;
// a battle on the phase thread then gives the foreground back to the game.
TEST(BattleMisfire, TheMisfireNoticeFollowsItsOptionAndTheThread)
{
    struct Case {
        bool swerve, phaseThread;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(std::to_string(c.swerve) + " " + std::to_string(c.phaseThread));
        BattleWorld w;
        VNQCGame& game = w.game();
        game.setRule(RuleMisfire, 1);
        game.country(0).control = ControlUser;
        game.progress().viewingCountry = 0;
        game.options().set(OptShowFight, 0);
        game.options().set(OptShowSwerve, c.swerve ? 1 : 0);
        const int gun = w.place(0, BattleWorld::kArtillery, 1, 2);
        const int target = w.place(1, BattleWorld::kTank, 4, 2);
        w.scriptPool({0, 2, 50, 50, 50, 50, 50, 50, 50, 50});
        attack(game, 0, gun, 1, target);
        PostBox box;
        BattleContext context;
        context.windows = &box.windows;
        context.onPhaseThread = c.phaseThread;
        const BattleOutcome out = runBattle(game, context);
        ASSERT_TRUE(out.misfire);
        ASSERT_TRUE(out.shown);
        EXPECT_EQ(box.windows.commands.noticeCount(NoticeMisfire), 0) << "not the command's own notice";
        const std::vector<WindowCall> notices = box.windows.log.callsOf("showEventNotice");
        if (!c.swerve) {
            EXPECT_TRUE(notices.empty());
        } else {
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_EQ(notices[0].args[0], NoticeMisfire);
            EXPECT_EQ(notices[0].args[1], 0);
            EXPECT_EQ(notices[0].args[2], gun);
        }
        EXPECT_EQ(box.windows.commands.log.count("bringMainWindowToFront"), c.swerve && c.phaseThread ? 1 : 0);
    }
}

// The scene of a shown battle names each side's unit category, and the
// trench, pillbox and site hexes show the terrain they stand on.
TEST(BattleScene, TheSceneNamesTheCategoryAndShowsTheGroundOfTheWorks)
{
    const std::pair<int, int> terrains[] = {{54, 52}, {55, 52}, {56, 30}, {57, 49}, {58, 37}, {BattleWorld::kOpenGround, BattleWorld::kOpenGround}};
    for (const auto& [onMap, shown] : terrains) {
        SCOPED_TRACE(onMap);
        BattleWorld w;
        VNQCGame& game = w.game();
        const int a = w.place(0, BattleWorld::kTank, 3, 2);
        const int d = w.place(1, BattleWorld::kInfantry, 2, 2);
        game.hexCell(2, 2).terrainType = static_cast<uint8_t>(onMap);
        game.country(0).control = ControlUser;
        game.options().set(OptShowFight, 1);
        w.scriptPool({});
        attack(game, 0, a, 1, d);
        PostBox box;
        BattleContext context;
        context.windows = &box.windows;
        BattleSceneSide seen[2];
        int shows = 0;
        context.showModal = [&](const BattleSceneSide (&scene)[2]) {
            seen[0] = scene[0];
            seen[1] = scene[1];
            ++shows;
        };
        runBattle(game, context);
        ASSERT_EQ(shows, 1);
        EXPECT_EQ(seen[1].terrain, shown);
        EXPECT_EQ(seen[0].terrain, BattleWorld::kOpenGround);
        for (int side = 0; side < 2; ++side) {
            const UnitTypeRecord* type = game.masterData().unitType(side ? BattleWorld::kInfantry : BattleWorld::kTank);
            ASSERT_NE(type, nullptr);
            EXPECT_STREQ(seen[side].categoryName, unitTypeName(type->code)) << side;
        }
        EXPECT_STRNE(seen[0].categoryName, "");
    }
}

// A carried defender whose carrier stands among the splash's victims: the
// carrier destroyed by the splash does not take the defender with it, and
// a carrier that lives takes it aboard again.
TEST(BattleArea, ACarriedDefenderLeavesItsCarrierWhileTheSplashDestroysAndGoesBackAboard)
{
    for (const bool carrierFalls : {true, false}) {
        SCOPED_TRACE(carrierFalls);
        BattleWorld w;
        VNQCGame& game = w.game();
        const int gun = w.place(0, BattleWorld::kArtillery, 1, 2);
        const int target = w.place(1, BattleWorld::kTank, 4, 2);
        const HexPoint n0 = w.neighbour({4, 2}, 0), n1 = w.neighbour({4, 2}, 3);
        ASSERT_GE(n0.col, 0);
        ASSERT_GE(n1.col, 0);
        const int carrier = w.place(1, BattleWorld::kTank, n0.col, n0.row);
        // A victim of one member of strength 1: any hit destroys it.
        const int weak = w.place(1, BattleWorld::kTank, n1.col, n1.row);
        TroopRecord& doomed = game.troop(1, carrierFalls ? carrier : weak);
        std::fill(std::begin(doomed.strengths), std::end(doomed.strengths), 0);
        doomed.strengths[0] = 1;
        TroopRecord& c = game.troop(1, carrier);
        c.setCargo(2, target);
        c.flags |= TroopCarriesCargo;
        TroopRecord& t = game.troop(1, target);
        t.flags |= TroopCarried;
        t.carrierList = 2;
        t.carrierIndex = static_cast<uint16_t>(carrier + 1);
        // Every draw 0: every shot hits.
        w.scriptPool(std::vector<int>(60, 0));
        attack(game, 0, gun, 1, target);
        const BattleOutcome out = runBattle(game);

        ASSERT_FALSE(out.areaDestroyed.empty());
        EXPECT_TRUE(VNQCGame::isTroopInUse(game.troop(1, target))) << "the defender went down with its carrier";
        EXPECT_FALSE(VNQCGame::isTroopInUse(game.troop(1, carrierFalls ? carrier : weak)));
        const TroopRecord& after = game.troop(1, target);
        if (carrierFalls) {
            EXPECT_FALSE(after.flags & TroopCarried);
            EXPECT_EQ(after.carrierIndex, 0);
        } else {
            ASSERT_TRUE(VNQCGame::isTroopInUse(game.troop(1, carrier)));
            EXPECT_TRUE(after.flags & TroopCarried);
            EXPECT_EQ(after.carrierList, 2);
            EXPECT_EQ(after.carrierIndex, carrier + 1);
            int list = 1;
            EXPECT_EQ(game.troop(1, carrier).cargo(2, list), target + 1);
            EXPECT_TRUE(game.troop(1, carrier).flags & TroopCarriesCargo);
        }
    }
}

}  // namespace
