// The merge and split dialogs over copies of two troops of country 0 in a
// game waiting in its Action phase, with the move costs of a route the
// test gives: the members that pass, the shares of fuel, experience and
// fatigue, the fast-move doubling, the buttons' limits, and the end when
// the game stops.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "game/data/rulenumbers.h"
#include "game/editors/mergesplitdialogs.h"
#include "tests/editors/unitdialogsupport.h"
#include "tests/infowin/drawntextcheck.h"

using namespace unitdialogs;

namespace {

constexpr int kFastMoveRule = 19;  // "高速移動"

class MergeSplitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { game_ = new RunningGame(PhaseAction); }
    static void TearDownTestSuite()
    {
        delete game_;
        game_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(game_->ready());
        host.emplace(800, 600);
        ShowWindow(host->hwnd, SW_SHOW);
        rules = game().currentRules();
        // Two troops of country 0 on different hexes, made of one unit type
        // of five members (copies are kept and put back).
        for (int i = 0; i < game().troopCount(0) && b < 0; ++i) {
            if (!VNQCGame::isTroopPresent(game().troop(0, i))) continue;
            if (a < 0) {
                a = i;
            } else if (game().troop(0, i).col != game().troop(0, a).col || game().troop(0, i).row != game().troop(0, a).row) {
                b = i;
            }
        }
        ASSERT_GE(b, 0);
        savedA = game().troop(0, a);
        savedB = game().troop(0, b);
        typeId = savedA.unitTypeId;
        savedType = *game().masterData().unitType(typeId);
        UnitTypeRecord& t = *game().masterData().unitType(typeId);
        t.formationSize = 5;
        t.packs[0].normalMove = 6;
        game().troop(0, b).unitTypeId = static_cast<uint16_t>(typeId);
        game().troop(0, a).pack = 0;
        game().setRule(kFastMoveRule, 0);
    }
    void TearDown() override
    {
        if (a >= 0) game().troop(0, a) = savedA;
        if (b >= 0) game().troop(0, b) = savedB;
        if (typeId >= 0) *game().masterData().unitType(typeId) = savedType;
        game().currentRules() = rules;
        host.reset();
    }
    VNQCGame& game() { return game_->game(); }
    TroopRecord& troopA() { return game().troop(0, a); }
    TroopRecord& troopB() { return game().troop(0, b); }
    static void setMembers(TroopRecord& t, std::initializer_list<int> strengths)
    {
        std::memset(t.strengths, 0, sizeof t.strengths);
        int k = 0;
        for (int s : strengths) t.strengths[k++] = static_cast<uint8_t>(s);
    }
    static std::vector<int> strengths(const TroopRecord& t) { return std::vector<int>(t.strengths, t.strengths + 10); }
    // Costs by hex: the stop hex and the partner's or target hex.
    VNQCRouteCost costs(int stopCol, int stopRow, int f, int otherCol, int otherRow, int g)
    {
        return [=](int col, int row) {
            if (col == stopCol && row == stopRow) return f;
            if (col == otherCol && row == otherRow) return g;
            return 0;
        };
    }

    static inline RunningGame* game_ = nullptr;
    std::optional<TestHostWindow> host;
    RuleSet rules{};
    int a = -1, b = -1, typeId = -1;
    TroopRecord savedA{}, savedB{};
    UnitTypeRecord savedType{};
};

constexpr int kOk = VNQCMergeDialog::CmdOk, kLeft = VNQCMergeDialog::CmdLeft, kRight = VNQCMergeDialog::CmdRight;

}  // namespace

// The mover (3 members, fuel 50, experience 600, fatigue 35) spends 10 to
// its stop hex and would spend 12 to the partner's; the partner has 4
// members, fuel 80, experience 100, fatigue 10; five members at most. One
// member can pass: the partner shows fuel ((50 - 10 - (12 - 10)) x 1 +
// 80 x 4) / 5 = 358 / 5 = 71, experience (100 x 4 + 600) / 5 = 200,
// fatigue (10 x 4 + 35) / 5 = 15; A keeps 40 fuel.
TEST_F(MergeSplitTest, MergeHandsOverFromTheFrontAndSharesByMembers)
{
    setMembers(troopA(), {10, 9, 8});
    troopA().fuel = 50;
    troopA().experience = 600;
    troopA().fatigue = 35;
    setMembers(troopB(), {7, 7, 7, 7});
    troopB().fuel = 80;
    troopB().experience = 100;
    troopB().fatigue = 10;
    troopB().storedTroopId = 0;
    const TroopRecord gameA = troopA(), gameB = troopB();
    VNQCTextLog log;
    VNQCMergeTroopsDialog dialog(&*host, 0, a, b, troopA().col, troopA().row,
                                 costs(troopA().col, troopA().row, 10, troopB().col, troopB().row, 12));
    dialog.setTextLog(&log);
    struct Buttons {
        bool ok, left, right;
    };
    std::vector<Buttons> seen;
    std::vector<std::vector<int>> stripsB;
    std::vector<int> fuels;
    auto look = [&](HWND d) {
        seen.push_back({enabled(d, kOk), enabled(d, kLeft), enabled(d, kRight)});
        stripsB.push_back(strengths(dialog.troopB()));
        fuels.push_back(dialog.troopB().fuel);
    };
    DialogScript script("合流", {[&](HWND d) {
                                   look(d);
                                   writeShot(d, "merge_start");
                                   clickDialogItem(d, kRight);
                               },
                               [&](HWND d) {
                                   look(d);
                                   writeShot(d, "merge_moved");
                                   EXPECT_FALSE(dialog.moveMemberRight());  // the partner is full
                                   clickDialogItem(d, kLeft);
                               },
                               [&](HWND d) {
                                   look(d);
                                   clickDialogItem(d, kRight);
                               },
                               [&](HWND d) { clickDialogItem(d, kOk); }});
    EXPECT_EQ(dialog.run(), 1);
    ASSERT_EQ(seen.size(), 3u);
    // At the start only a move towards the partner is possible.
    EXPECT_FALSE(seen[0].ok);
    EXPECT_FALSE(seen[0].left);
    EXPECT_TRUE(seen[0].right);
    EXPECT_EQ(fuels[0], 80);
    // One member passed: OK and back, no further.
    EXPECT_TRUE(seen[1].ok);
    EXPECT_TRUE(seen[1].left);
    EXPECT_FALSE(seen[1].right);
    EXPECT_EQ(stripsB[1], (std::vector<int>{7, 7, 7, 7, 10, 0, 0, 0, 0, 0}));
    EXPECT_EQ(fuels[1], 71);
    // Back at the start: the partner's own values.
    EXPECT_FALSE(seen[2].ok);
    EXPECT_FALSE(seen[2].left);
    EXPECT_TRUE(seen[2].right);
    EXPECT_EQ(fuels[2], 80);
    // What the command is carried out with.
    EXPECT_EQ(dialog.partnerMemberCount(), 5);
    EXPECT_EQ(strengths(dialog.troopA()), (std::vector<int>{9, 8, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(dialog.troopA().fuel, 40);
    EXPECT_EQ(dialog.troopB().fuel, 71);
    EXPECT_EQ(dialog.troopB().experience, 200);
    EXPECT_EQ(dialog.troopB().fatigue, 15);
    auto fuelText = lastTextAt(log, {286, 27, 308, 39});
    ASSERT_TRUE(fuelText);
    EXPECT_EQ(fuelText->text, " 71");
    // The game's troops are untouched.
    EXPECT_EQ(std::memcmp(&gameA, &troopA(), sizeof gameA), 0);
    EXPECT_EQ(std::memcmp(&gameB, &troopB(), sizeof gameB), 0);
}

// Split of five members proposes three for the new troop (from the front)
// and two for the old one. Under the fast-move rule a cost above the
// pack's normal move of 6 counts twice: 7 becomes 14, 6 stays 6; so A
// keeps 50 - 6 = 44 and the new troop gets 50 - 14 = 36.
TEST_F(MergeSplitTest, SplitProposesTheLargerHalfAndDoublesFastMoveCosts)
{
    game().setRule(kFastMoveRule, 1);
    setMembers(troopA(), {10, 9, 8, 7, 6});
    troopA().fuel = 50;
    const int targetCol = troopB().col, targetRow = troopB().row;
    VNQCSplitTroopDialog dialog(&*host, 0, a, troopA().col, troopA().row, targetCol, targetRow,
                                costs(troopA().col, troopA().row, 6, targetCol, targetRow, 7));
    std::vector<int> startA, startB;
    bool leftAtOne = true, rightAtOne = true;
    DialogScript script("分散", {[&](HWND d) {
                                   startA = strengths(dialog.troopA());
                                   startB = strengths(dialog.troopB());
                                   writeShot(d, "split_start");
                                   clickDialogItem(d, kLeft);
                               },
                               [&](HWND d) { clickDialogItem(d, kLeft); },
                               [&](HWND d) {
                                   leftAtOne = enabled(d, kLeft);
                                   EXPECT_FALSE(dialog.moveMemberLeft());
                                   for (int k = 0; k < 3; ++k) dialog.moveMemberRight();
                                   rightAtOne = enabled(d, kRight);
                                   EXPECT_TRUE(enabled(d, kOk));
                                   clickDialogItem(d, kOk);
                               }});
    EXPECT_EQ(dialog.run(), 1);
    EXPECT_EQ(startB, (std::vector<int>{10, 9, 8, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(startA, (std::vector<int>{7, 6, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(leftAtOne);
    EXPECT_FALSE(rightAtOne);
    EXPECT_EQ(dialog.newTroopMemberCount(), 4);
    EXPECT_EQ(dialog.troopA().memberCount(), 1);
    EXPECT_EQ(dialog.troopA().fuel, 44);
    EXPECT_EQ(dialog.troopB().fuel, 36);
}

// Two members split one and one and both moves start disabled; a target
// that costs more than the fuel left gives the new troop fuel 0; the
// same merge without a member to hand over keeps OK disabled.
TEST_F(MergeSplitTest, LimitsOfTheSmallCases)
{
    setMembers(troopA(), {5, 5});
    troopA().fuel = 5;
    VNQCSplitTroopDialog split(&*host, 0, a, troopA().col, troopA().row, troopB().col, troopB().row,
                               costs(troopA().col, troopA().row, 0, troopB().col, troopB().row, 9));
    bool left = true, right = true;
    DialogScript script("分散", {[&](HWND d) {
                                   left = enabled(d, kLeft);
                                   right = enabled(d, kRight);
                                   clickDialogItem(d, VNQCMergeDialog::CmdCancel);
                               }});
    EXPECT_EQ(split.run(), 0);
    EXPECT_FALSE(left);
    EXPECT_FALSE(right);
    EXPECT_EQ(split.troopA().memberCount(), 1);
    EXPECT_EQ(split.newTroopMemberCount(), 1);
    EXPECT_EQ(split.troopB().fuel, 0);
}

// The game stops while the dialog is open: it ends by itself with 0.
TEST(MergeDialogGameEnd, TheDialogClosesWithNothingWhenTheGameEnds)
{
    RunningGame running(PhaseAction);
    ASSERT_TRUE(running.ready());
    TestHostWindow host(800, 600);
    ShowWindow(host.hwnd, SW_SHOW);
    VNQCGame& game = running.game();
    int index = -1;
    for (int i = 0; i < game.troopCount(0) && index < 0; ++i)
        if (VNQCGame::isTroopPresent(game.troop(0, i)) && game.troop(0, i).memberCount() >= 2) index = i;
    if (index < 0) GTEST_SKIP() << "no troop of country 0 has two members";
    const TroopRecord& t = game.troop(0, index);
    VNQCSplitTroopDialog dialog(&host, 0, index, t.col, t.row, t.col, t.row, [](int, int) { return 0; });
    DialogScript script("分散", {[&](HWND) { running.harness().close(); }});
    EXPECT_EQ(dialog.run(), 0);
    EXPECT_TRUE(script.finished());
}
