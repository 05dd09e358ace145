// The armament change dialog over a game waiting in country 0's Action
// phase: the pick against the pack in effect, the drawn figures and greys,
// and its end of its own when the game ends while it is open.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "game/data/rulenumbers.h"
#include "game/editors/armamentdialog.h"
#include "game/infowin/gamesheetsource.h"
#include "tests/editors/unitdialogsupport.h"
#include "tests/infowin/drawntextcheck.h"

using namespace unitdialogs;

namespace {

// One running game serves all tests of the fixture, so each test must leave it as it found it. The
// host window is made anew for each test.
class ArmamentDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { game_ = new RunningGame(PhaseAction); }
    static void TearDownTestSuite()
    {
        delete game_;
        game_ = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running on a game that did not start.
        ASSERT_TRUE(game_->ready());
        host.emplace(800, 600);
        ShowWindow(host->hwnd, SW_SHOW);
    }
    void TearDown() override { host.reset(); }
    VNQCGame& game() { return game_->game(); }

    // A troop of country 0 whose unit type has several (or one) packs.
    int troopWith(bool several)
    {
        // Absent troops and troops whose unit type is unknown are passed over; the first match in
        // list order wins, and -1 tells the caller to skip.
        for (int i = 0; i < game().troopCount(0); ++i) {
            const TroopRecord& t = game().troop(0, i);
            if (!VNQCGame::isTroopPresent(t)) continue;
            const UnitTypeRecord* type = game().masterData().unitType(t.unitTypeId);
            if (type && type->hasSeveralPacks(game().masterData()) == several) return i;
        }
        return -1;
    }
    int otherPackOf(const UnitTypeRecord& type, int pack)
    {
        // The lowest numbered pack other than the given one, or -1 when the type has no other.
        for (int p = 0; p < armamentPackCount; ++p)
            if (p != pack && type.hasPack(game().masterData(), p)) return p;
        return -1;
    }

    static inline RunningGame* game_ = nullptr;
    std::optional<TestHostWindow> host;
};

// The title of a dialog opened for a troop. One opened for a bare unit type, as in the drawing
// tests, has no name after it.
std::string caption(const TroopRecord& t) { return std::string("武装交換 - ") + t.name; }

}  // namespace

// Another pack accepted: result 1 and that pack; another and back again,
// or the pack in effect: 0; cancel: 0. Nothing of the troop changes.
TEST_F(ArmamentDialogTest, AcceptAnswersWhetherThePickDiffersFromThePackInEffect)
{
    const int index = troopWith(true);
    if (index < 0) GTEST_SKIP() << "no troop of country 0 has several packs";
    // A copy, not a reference, so the comparison at the end sees the bytes from before any dialog
    // ran.
    const TroopRecord before = game().troop(0, index);
    const UnitTypeRecord& type = *game().masterData().unitType(before.unitTypeId);
    const int other = otherPackOf(type, before.pack);
    ASSERT_GE(other, 0);
    struct Case {
        std::vector<int> clicks;
        int expected;
    } const cases[] = {
        {{VNQCArmChangeDialog::CmdFirstPack + other, VNQCArmChangeDialog::CmdAccept}, 1},
        {{VNQCArmChangeDialog::CmdFirstPack + other, VNQCArmChangeDialog::CmdFirstPack + before.pack,
          VNQCArmChangeDialog::CmdAccept},
         0},
        {{VNQCArmChangeDialog::CmdAccept}, 0},
        {{VNQCArmChangeDialog::CmdFirstPack + other, VNQCArmChangeDialog::CmdCancel}, 0},
    };
    bool first = true;
    for (const Case& c : cases) {
        VNQCArmChangeDialog dialog(&*host, 0, index);
        std::vector<std::function<void(HWND)>> steps;
        int packButtons = 0;
        bool hasCancel = false;
        // This step comes ahead of the clicks, because the buttons can only be counted while the
        // dialog window exists.
        steps.push_back([&](HWND d) {
            for (int p = 0; p < armamentPackCount; ++p) packButtons += GetDlgItem(d, VNQCArmChangeDialog::CmdFirstPack + p) != nullptr;
            hasCancel = GetDlgItem(d, VNQCArmChangeDialog::CmdCancel) != nullptr;
            if (first) writeShot(d, "armament_change");
        });
        // The id is captured by value, since the loop variable is gone by the time the step runs
        // inside dialog.run().
        for (int id : c.clicks) steps.push_back([id](HWND d) { clickDialogItem(d, id); });
        DialogScript script(caption(before), steps);
        EXPECT_EQ(dialog.run(), c.expected);
        // The flag is still 0 after run() has returned, while the dialog object lives. The check
        // after the loop finds it back at 1, once the last dialog is destroyed.
        EXPECT_EQ(game().inputFlag(), 0);
        int expectedButtons = 0;
        for (int p = 0; p < armamentPackCount; ++p) expectedButtons += type.hasPack(game().masterData(), p);
        EXPECT_EQ(packButtons, expectedButtons);
        EXPECT_TRUE(hasCancel);  // outside the Product phase
        EXPECT_EQ(dialog.initialPack(), before.pack);
        // The chosen pack is compared only where the pick was accepted as a change.
        if (c.expected == 1) {
            EXPECT_EQ(dialog.chosenPack(), other);
        }
        first = false;
    }
    EXPECT_EQ(game().inputFlag(), 1);
    EXPECT_EQ(std::memcmp(&before, &game().troop(0, index), sizeof before), 0);
}

// One pack: one pack button, accepting answers 0; a right click closes.
TEST_F(ArmamentDialogTest, OnePackOffersNothingToChangeAndARightClickCloses)
{
    const int index = troopWith(false);
    if (index < 0) GTEST_SKIP() << "every troop of country 0 has several packs";
    const TroopRecord& t = game().troop(0, index);
    // Round 0 closes with the accept button, round 1 with a right click; both must answer 0.
    for (int ending = 0; ending < 2; ++ending) {
        VNQCArmChangeDialog dialog(&*host, 0, index);
        int packButtons = 0;
        DialogScript script(caption(t), {[&](HWND d) {
                                             for (int p = 0; p < armamentPackCount; ++p)
                                                 packButtons += GetDlgItem(d, VNQCArmChangeDialog::CmdFirstPack + p) != nullptr;
                                             if (ending == 0)
                                                 clickDialogItem(d, VNQCArmChangeDialog::CmdAccept);
                                             else
                                                 PostMessageA(d, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(100, 100));
                                         }});
        EXPECT_EQ(dialog.run(), 0);
        EXPECT_EQ(packButtons, 1);
    }
}

// The figures of the pack panels and the weapon table as drawn: a weapon
// without ammunition in a pack is grey in that panel, and grey in the
// table while that pack is chosen.
TEST_F(ArmamentDialogTest, PanelsAndTableDrawThePacksFiguresAndGreyTheEmptyWeapons)
{
    // A unit type with a weapon that one pack arms and another does not.
    const VNQCMasterData& data = game().masterData();
    // The search fills these together: the unit type, a pack that arms the weapon, a pack that
    // leaves it empty, and the weapon's slot.
    int id = -1, armed = -1, bare = -1, slot = -1;
    // Ids are probed one by one, and unitType answers null for those that do not exist.
    for (int i = 0; i < 5000 && id < 0; ++i) {
        const UnitTypeRecord* t = data.unitType(i);
        if (!t) continue;
        for (int w = 0; w < weaponSlotCount && id < 0; ++w) {
            if (!t->hasWeapon(w)) continue;
            int a = -1, b = -1;
            for (int p = 0; p < armamentPackCount; ++p) {
                if (!t->hasPack(data, p)) continue;
                // a and b keep the first pack of each kind. With ammunition 4, 0, 2 in packs 0 to
                // 2, all present, a is 0 and b is 1.
                if (t->packs[p].ammunition[w] > 0 && a < 0) a = p;
                if (t->packs[p].ammunition[w] == 0 && b < 0) b = p;
            }
            if (a >= 0 && b >= 0) id = i, armed = a, bare = b, slot = w;
        }
    }
    if (id < 0) GTEST_SKIP() << "no unit type arms a weapon in one pack only";
    const UnitTypeRecord& type = *data.unitType(id);
    VNQCTextLog log;
    // List -1 opens the dialog on a unit type instead of a troop: the next number is then the
    // type's id, and the last one the pack chosen at the start.
    VNQCArmChangeDialog dialog(&*host, -1, id, bare);
    dialog.setTextLog(&log);
    DialogScript script("武装交換", {[&](HWND d) { clickDialogItem(d, VNQCArmChangeDialog::CmdCancel); }});
    EXPECT_EQ(dialog.run(), 0);
    // Panels stand two to a row, each 272 wide and 160 high, so pack 3 starts at (272, 160).
    auto panelOrigin = [](int p) { return POINT{272 * (p % 2), 160 * (p / 2)}; };
    const POINT a = panelOrigin(armed), b = panelOrigin(bare);
    // Weapon rows are 20 pixels apart from 54 down, so slot 2 is drawn at 94 within its panel.
    const int y = 54 + 20 * slot;
    auto armedAmmo = lastTextAt(log, {a.x + 140, a.y + y, a.x + 154, a.y + y + 14});
    auto bareAmmo = lastTextAt(log, {b.x + 140, b.y + y, b.x + 154, b.y + y + 14});
    ASSERT_TRUE(armedAmmo && bareAmmo);
    EXPECT_EQ(armedAmmo->text, fmt("%2d", type.packs[armed].ammunition[slot]));
    // The high byte 0x02 is the palette-relative mark of a Windows COLORREF, the same value
    // PALETTERGB would give.
    EXPECT_EQ(armedAmmo->colour, 0x02000000u | RGB(255, 255, 255));
    EXPECT_EQ(bareAmmo->text, " 0");
    EXPECT_EQ(bareAmmo->colour, 0x02000000u | RGB(160, 160, 160));
    auto fuel = lastTextAt(log, {b.x + 235, b.y + 54, b.x + 258, b.y + 68});
    ASSERT_TRUE(fuel);
    EXPECT_EQ(fuel->text, fmt("%3d", type.packs[bare].fuel));
    auto durability = lastTextAt(log, {b.x + 242, b.y + 30, b.x + 258, b.y + 44});
    ASSERT_TRUE(durability);
    // The panel shows the durability of the whole formation: 3 for each of 10 units is drawn as
    // 30.
    EXPECT_EQ(durability->text, fmt("%2d", type.durability * type.formationSize));
    // The chosen pack (bare) leaves the weapon's table row grey.
    const ArmamentRecord* arm = type.slotArmament(data, slot);
    ASSERT_NE(arm, nullptr);
    // The weapon table lies below the panels, its first row at 357, with the text 3 pixels into
    // the row. Slot 1 is therefore looked for from 380 to 394.
    auto power = lastTextAt(log, {140, 357 + 20 * slot + 3, 154, 357 + 20 * slot + 17});
    ASSERT_TRUE(power);
    EXPECT_EQ(power->text, fmt("%2d", arm->power));
    // The figure is the weapon's real power; only the colour tells that the chosen pack has no
    // ammunition for it.
    EXPECT_EQ(power->colour, 0x02000000u | RGB(160, 160, 160));
}

// The high-speed figure follows the rule during a game.
TEST_F(ArmamentDialogTest, TheHighSpeedMoveIsLeftOutWhileItsRuleIsOff)
{
    const VNQCMasterData& data = game().masterData();
    int id = -1, pack = -1;
    for (int i = 0; i < 5000 && id < 0; ++i)
        if (const UnitTypeRecord* t = data.unitType(i))
            for (int p = 0; p < armamentPackCount && id < 0; ++p)
                if (t->hasPack(data, p) && t->packs[p].fastMove != 0) id = i, pack = p;
    if (id < 0) GTEST_SKIP() << "no unit type has a high-speed move";
    // Kept because the game is shared with the other tests of the fixture.
    const int saved = game().rule(RuleFastMove);
    for (int on = 0; on < 2; ++on) {
        game().setRule(19, on);
        // A fresh log for each round, so text drawn in one round cannot be found in the other.
        VNQCTextLog log;
        VNQCArmChangeDialog dialog(&*host, -1, id, pack);
        dialog.setTextLog(&log);
        DialogScript script("武装交換", {[&](HWND d) { clickDialogItem(d, VNQCArmChangeDialog::CmdCancel); }});
        dialog.run();
        const int c = 272 * (pack % 2), d = 160 * (pack / 2);
        auto fast = lastTextAt(log, {c + 242, d + 102, c + 258, d + 116});
        // With the rule off, nothing at all may be drawn in this rectangle, not even a zero.
        EXPECT_EQ(fast.has_value(), on == 1) << on;
        if (fast) {
            EXPECT_EQ(fast->text, fmt("%2d", data.unitType(id)->packs[pack].fastMove));
        }
    }
    // Always reached after the loop, since the EXPECT checks above do not leave the test when they
    // fail.
    game().setRule(19, saved);
}

// The game ends while the dialog is open: the buttons stop acting, and
// the dialog ends by itself with 0 (its timer looks every 100 ms).
TEST(ArmamentDialogGameEnd, TheDialogClosesWithNothingWhenTheGameEnds)
{
    // This test ends its game, so it starts one of its own instead of using the fixture's.
    RunningGame running(PhaseAction);
    ASSERT_TRUE(running.ready());
    TestHostWindow host(800, 600);
    ShowWindow(host.hwnd, SW_SHOW);
    VNQCGame& game = running.game();
    int index = -1, other = -1;
    for (int i = 0; i < game.troopCount(0) && index < 0; ++i) {
        const TroopRecord& t = game.troop(0, i);
        const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
        if (!VNQCGame::isTroopPresent(t) || !type || !type->hasSeveralPacks(game.masterData())) continue;
        // Without a break the last other pack wins; which one it is does not matter, as long as it
        // differs from the troop's.
        for (int p = 0; p < armamentPackCount; ++p)
            if (p != t.pack && type->hasPack(game.masterData(), p)) other = p;
        index = i;
    }
    if (index < 0) GTEST_SKIP() << "no troop of country 0 has several packs";
    VNQCArmChangeDialog dialog(&host, 0, index);
    DWORD ended = 0, closed = 0;
    // Another pack is picked first, so an accept that still worked would answer 1. That makes the
    // expected 0 tell something.
    DialogScript script(caption(game.troop(0, index)),
                        {[&](HWND d) { clickDialogItem(d, VNQCArmChangeDialog::CmdFirstPack + other); },
                         [&](HWND d) {
                             // The game is closed from within a script step, while dialog.run() is
                             // still on the stack.
                             running.harness().close();  // the game ends
                             ended = GetTickCount();
                             // After the end the accept changes nothing.
                             clickDialogItem(d, VNQCArmChangeDialog::CmdAccept);
                         }});
    const int result = dialog.run();
    closed = GetTickCount();
    EXPECT_EQ(result, 0);
    // Shows that the accept click was really made, and that the dialog did not close before the
    // script got that far.
    EXPECT_TRUE(script.finished());
    EXPECT_FALSE(game.isRunning());
    // The delay is printed, not checked. The unsigned subtraction stays right even if the tick
    // count wraps in between.
    std::printf("the dialog closed %lu ms after the game's end\n", static_cast<unsigned long>(closed - ended));
}
