// The rule dialog and its simple variant, run modally on a bundled map and
// driven from inside their modal loops by clicks on their radio buttons and
// choices in their lists: dependent rules, the rules strategic play fixes,
// the locks while troops stand on the map, and what OK hands back.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "game/data/game.h"
#include "game/editors/ruledialog.h"
#include "game/editors/ruleitems.h"
#include "tests/editors/editortestkit.h"
#include "tests/support/dialogscript.h"
#include "tests/support/gameharness.h"
#include "tests/support/host.h"
#include "tests/support/msgbox.h"

namespace {

// Ids of the dialog's child controls. The steps below also press 1156 by its bare number, which
// closes the dialog without OK.
constexpr int kRuleList = 1000;
constexpr int kNameEdit = 1157;
constexpr int kTabs = 1158;
constexpr int kOk = 1155;

// A null handle counts as disabled, so asking about a rule without a button gives false instead of
// failing.
bool enabled(HWND h) { return h && IsWindowEnabled(h); }
// The item shows choice 1 (on).
bool on(const VNQCRuleDialog& d, int n) { return itemChecked(d.choiceButton(n, 1)); }
// True only when both choices exist and are enabled. Its negation is therefore weaker than
// "locked": one disabled button is enough for it.
bool itemEnabled(const VNQCRuleDialog& d, int n) { return enabled(d.choiceButton(n, 0)) && enabled(d.choiceButton(n, 1)); }

// Builds the set a dialog starts from. Rules not listed keep the default of RuleSlot. The custom
// class matters: under a stored slot's class the items would be locked and the clicks could change
// nothing.
RuleSlot customRecord(std::initializer_list<std::pair<int, int>> values)
{
    RuleSlot record;
    record.rules.ruleClass = VNQCRuleDialog::kCustomClass;
    for (auto [n, v] : values) record.rules.rules[n] = static_cast<uint8_t>(v);
    return record;
}

// Runs the dialog with one step inside its modal loop; answers its result.
int runWith(VNQCRuleDialog& dialog, const char* caption, const std::function<void(HWND)>& step)
{
    // The script has to exist before run(), which does not return until the modal loop ends. Each
    // step passed in here therefore finishes with a button that closes the dialog.
    DialogScript script(caption, {step});
    const int result = dialog.run();
    // Catches a dialog that ended before the step was through. Without this check, flags that
    // start as true would pass without having been tested.
    EXPECT_TRUE(script.finished());
    return result;
}

class RuleDialogTest : public ::testing::Test {
protected:
    void open(int playMode, const char* map)
    {
        // The harness comes first because the map is loaded into its game. The members are
        // destroyed in reverse order, so the host window goes before the game, and the guard
        // outlives both.
        harness.emplace(playMode);
        ASSERT_TRUE(harness->loadBundledMap(map));
        host.emplace(800, 600);
    }
    VNQCGame& game() { return harness->game(); }
    // No box of a failed load may block a test.
    MessageBoxInterceptor guard{IDOK};
    std::optional<GameHarness> harness;
    std::optional<TestHostWindow> host;
};

}  // namespace

TEST_F(RuleDialogTest, DependentRulesFollowTheRuleTheyDependOn)
{
    open(PlayNormal, "oceania.dm3");
    game().clearTroopLists();  // no troop locks anything here
    ASSERT_TRUE(game().hasNoTroopOnMap());
    // Rule 6 starts off and 33 on, so 14 is free at first. The dependents 4, 10, 14, 45 and 37
    // start on, so that their being cleared shows up in the result.
    VNQCRuleDialog dialog(&*host, customRecord({{3, 1}, {4, 1}, {10, 1}, {6, 0}, {33, 1}, {14, 1}, {26, 1}, {45, 1}, {37, 1}}),
                          RuleDialogSet);
    // Each click overwrites the state left by the one before, so the states are noted inside the
    // loop and checked once the dialog has closed.
    struct Seen {
        bool layeredAfterOff, concealAfterOff, layeredEnabledAfterOff, layeredAfterOn, layeredEnabledAfterOn;
        bool storageOnLocks14, storageOnLocks26, storageOn14, storageOffFrees26, storageOffFrees14;
        bool productionOffLocks14, productionOffLocks37, labelGreyed;
    } seen{};
    const int result = runWith(dialog, "ルール設定", [&](HWND d) {
        clickTab(GetDlgItem(d, kTabs), RulePageTroops);
        writeEditorShot(d, "rule_troops");
        clickControl(dialog.choiceButton(3, 0));  // 索敵 なし
        // Switching 3 off does two things to its dependents: it clears them and it disables them.
        // Both are recorded, because switching it on again undoes only the second.
        seen.layeredAfterOff = on(dialog, 4);
        seen.concealAfterOff = on(dialog, 10);
        seen.layeredEnabledAfterOff = itemEnabled(dialog, 4);
        clickControl(dialog.choiceButton(3, 1));  // 索敵 あり
        seen.layeredAfterOn = on(dialog, 4);
        seen.layeredEnabledAfterOn = itemEnabled(dialog, 4) && itemEnabled(dialog, 10);
        // The checked choice's label is shown, the other greyed.
        seen.labelGreyed = IsWindowEnabled(dialog.choiceLabel(3, 1)) && !IsWindowEnabled(dialog.choiceLabel(3, 0));
        clickTab(GetDlgItem(d, kTabs), RulePageSides);
        clickControl(dialog.choiceButton(6, 1));  // 収納 あり
        // Rule 14 depends on two rules: it is free only while 6 is off and 33 is on. Here 6 breaks
        // the first condition, and further down 33 breaks the second.
        seen.storageOnLocks14 = !itemEnabled(dialog, 14);
        seen.storageOnLocks26 = !itemEnabled(dialog, 26);
        seen.storageOn14 = on(dialog, 14);
        clickControl(dialog.choiceButton(6, 0));  // 収納 なし, 生産 stays あり
        seen.storageOffFrees26 = itemEnabled(dialog, 26);
        // With 6 off again and 33 still on, both conditions hold, so 14 is released.
        seen.storageOffFrees14 = itemEnabled(dialog, 14);
        clickControl(dialog.choiceButton(33, 0));  // 生産 なし
        seen.productionOffLocks14 = !itemEnabled(dialog, 14) && !on(dialog, 14);
        seen.productionOffLocks37 = !itemEnabled(dialog, 37) && !itemEnabled(dialog, 45);
        writeEditorShot(d, "rule_sides");
        clickTab(GetDlgItem(d, kTabs), RulePageAttack);
        writeEditorShot(d, "rule_attack");
        clickTab(GetDlgItem(d, kTabs), RulePageAlliance);
        writeEditorShot(d, "rule_alliance");
        clickDialogItem(d, kOk);
    });
    ASSERT_EQ(result, 1);
    EXPECT_FALSE(seen.layeredAfterOff);
    EXPECT_FALSE(seen.concealAfterOff);
    EXPECT_FALSE(seen.layeredEnabledAfterOff);
    EXPECT_FALSE(seen.layeredAfterOn);  // re-enabled without changing its value
    EXPECT_TRUE(seen.layeredEnabledAfterOn);
    EXPECT_TRUE(seen.labelGreyed);
    EXPECT_TRUE(seen.storageOnLocks14);
    EXPECT_TRUE(seen.storageOnLocks26);
    EXPECT_FALSE(seen.storageOn14);
    EXPECT_TRUE(seen.storageOffFrees26);
    EXPECT_TRUE(seen.storageOffFrees14);
    EXPECT_TRUE(seen.productionOffLocks14);
    EXPECT_TRUE(seen.productionOffLocks37);
    // The values handed back follow the whole click sequence. Rule 3 went 1, 0, 1 and ends on,
    // while 4 and 10 were cleared on the way and stay 0. Rules 45 and 37 started at 1 and were
    // cleared when 33 went off.
    const RuleSet& r = dialog.rules();
    EXPECT_EQ(r.rules[3], 1);
    EXPECT_EQ(r.rules[4], 0);
    EXPECT_EQ(r.rules[10], 0);
    EXPECT_EQ(r.rules[6], 0);
    EXPECT_EQ(r.rules[33], 0);
    EXPECT_EQ(r.rules[14], 0);
    EXPECT_EQ(r.rules[45], 0);
    EXPECT_EQ(r.rules[37], 0);
    EXPECT_EQ(r.ruleClass, VNQCRuleDialog::kCustomClass);
}

TEST_F(RuleDialogTest, StackingIsLockedWhileTroopsStandOnTheMap)
{
    open(PlayNormal, "oceania.dm3");
    // The lock comes from the troops the map brings along, so the lists must not be cleared before
    // the first dialog has run.
    ASSERT_FALSE(game().hasNoTroopOnMap());
    // The refusal is read from this interceptor, which also answers the box with OK so that the
    // step can go on.
    MessageBoxInterceptor boxes(IDOK);
    // A stored slot whose stacking differs from the dialog's is refused.
    int other = -1;
    // The record below has 17 on, so a slot with 17 off is wanted: choosing it would change
    // stacking under the troops.
    for (int i = 0; i < game().ruleSlots().count() && i < 24; ++i)
        if (!game().ruleSlots().slot(i).rules.isOn(17)) {
            other = i;
            break;
        }
    RuleSlot record = customRecord({{17, 1}});
    if (other < 0) {
        // Every slot stacks: the dialog's own set then does not.
        record.rules.rules[17] = 0;
        other = 0;
    }
    VNQCRuleDialog dialog(&*host, record, RuleDialogSet);
    bool lockedOnMap = false;
    // The starting values stand for "not recorded": -1 matches neither 0 nor 1 for the stacking
    // state.
    LPARAM listAfter = -2;
    int stackAfter = -1;
    runWith(dialog, "ルール設定", [&](HWND d) {
        // Both buttons are tested separately, since !itemEnabled would already hold with just one
        // of them disabled.
        lockedOnMap = !enabled(dialog.choiceButton(17, 0)) && !enabled(dialog.choiceButton(17, 1));
        chooseListData(d, kRuleList, other);
        // After the refusal the list must be back on the custom entry and 17 must show its old
        // value; a half-applied slot would differ in one of the two.
        listAfter = listData(d, kRuleList);
        stackAfter = on(dialog, 17) ? 1 : 0;
        clickDialogItem(d, 1156);
    });
    EXPECT_TRUE(lockedOnMap);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "部隊が配置されているために、スタックありなしの変更はできません。");
    EXPECT_EQ(boxes.boxes()[0].caption, "注意");
    EXPECT_EQ(listAfter, VNQCRuleDialog::kCustomClass);
    EXPECT_EQ(stackAfter, record.rules.rules[17] ? 1 : 0);

    // Without troops the item can be changed.
    game().clearTroopLists();
    // A new dialog over the same record, so the only difference from the first run is that the
    // troops are gone.
    VNQCRuleDialog free(&*host, record, RuleDialogSet);
    bool unlocked = false;
    runWith(free, "ルール設定", [&](HWND d) {
        unlocked = enabled(free.choiceButton(17, 0));
        clickDialogItem(d, 1156);
    });
    EXPECT_TRUE(unlocked);
}

TEST_F(RuleDialogTest, AFixedSlotLocksEveryItemAndCustomUnlocksThem)
{
    open(PlayNormal, "oceania.dm3");
    game().clearTroopLists();
    ASSERT_GE(game().ruleSlots().count(), 1);
    VNQCRuleDialog dialog(&*host, customRecord({}), RuleDialogSet);
    // The count starts at -1 because 0 is the expected result for a slot; a count that was never
    // taken must not look like a pass.
    int enabledInSlot = -1, enabledInCustom = -1;
    bool slotRulesShown = true;
    runWith(dialog, "ルール設定", [&](HWND d) {
        chooseListData(d, kRuleList, 0);
        enabledInSlot = 0;
        // Rules without a button are skipped, so they count neither as locked nor as wrongly
        // shown.
        for (int n = 0; n < ruleCount; ++n)
            if (dialog.choiceButton(n, 0) && itemEnabled(dialog, n)) ++enabledInSlot;
        for (int n = 0; n < ruleCount; ++n)
            if (dialog.choiceButton(n, 0) && on(dialog, n) != game().ruleSlots().slot(0).rules.isOn(n)) slotRulesShown = false;
        // Returning to custom keeps the values of the slot chosen before and changes only the
        // class. That is why rule 35 is later compared with slot 0 and not with the record the
        // dialog started from.
        chooseListData(d, kRuleList, VNQCRuleDialog::kCustomClass);
        enabledInCustom = 0;
        for (int n = 0; n < ruleCount; ++n)
            if (dialog.choiceButton(n, 0) && itemEnabled(dialog, n)) ++enabledInCustom;
        clickDialogItem(d, kOk);
    });
    EXPECT_EQ(enabledInSlot, 0);
    EXPECT_TRUE(slotRulesShown);
    // A lower bound and not the full number, because dependents of a rule that slot 0 sets the
    // other way can stay locked in a custom set too.
    EXPECT_GT(enabledInCustom, 20);
    EXPECT_EQ(dialog.rules().ruleClass, VNQCRuleDialog::kCustomClass);
    // Rules 35 and 36 have no item and pass through unchanged.
    EXPECT_EQ(dialog.rules().rules[35], game().ruleSlots().slot(0).rules.rules[35]);
}

TEST_F(RuleDialogTest, StrategicPlayForcesItsRulesEvenForACustomSet)
{
    open(PlayStrategic, "oceania.dm3");
    game().clearTroopLists();
    // Each forced rule starts at the opposite of its forced value: 7, 8 and 38 at 0, 39 to 42 at
    // 1. Rule 5 is the control that must stay editable.
    VNQCRuleDialog dialog(&*host, customRecord({{7, 0}, {8, 0}, {38, 0}, {39, 1}, {40, 1}, {41, 1}, {42, 1}, {5, 1}}),
                          RuleDialogSet);
    bool forced = true, locked = true, othersFree = false;
    runWith(dialog, "ルール設定", [&](HWND d) {
        // Read before any click, so the forcing must already have happened when the dialog opens.
        for (int n : {7, 8, 38}) forced = forced && on(dialog, n);
        for (int n : {39, 40, 41, 42}) forced = forced && !on(dialog, n);
        for (int n : {7, 8, 38, 39, 40, 41, 42}) locked = locked && !itemEnabled(dialog, n);
        othersFree = itemEnabled(dialog, 5);
        clickTab(GetDlgItem(d, kTabs), RulePageAlliance);
        writeEditorShot(d, "rule_strategic_alliance");
        clickDialogItem(d, kOk);
    });
    EXPECT_TRUE(forced);
    EXPECT_TRUE(locked);
    EXPECT_TRUE(othersFree);
    // The forced values must reach the handed-back set as well, not just the buttons.
    for (int n : {7, 8, 38}) EXPECT_EQ(dialog.rules().rules[n], 1) << n;
    for (int n : {39, 40, 41, 42}) EXPECT_EQ(dialog.rules().rules[n], 0) << n;
}

TEST_F(RuleDialogTest, EditModeTakesATrimmedNameCutOnACharacterBoundary)
{
    open(PlayNormal, "oceania.dm3");
    MessageBoxInterceptor boxes(IDOK);
    RuleSlot record = customRecord({});
    record.name = "旧名";
    VNQCRuleDialog dialog(&*host, record, RuleDialogEdit);
    std::string titleSeen;
    bool stillOpen = false;
    runWith(dialog, "ルール編集", [&](HWND d) {
        char title[64] = {};
        GetWindowTextA(d, title, sizeof title);
        titleSeen = title;
        // The text mixes a double-byte blank with an ASCII one. Trimming has to remove both kinds
        // for the name to count as empty and be refused.
        SetDlgItemTextA(d, kNameEdit, "　 ");  // blanks only
        clickControl(GetDlgItem(d, kOk));
        stillOpen = IsWindowVisible(d) != 0;
        // Seven double-byte characters: 14 bytes for a 12-byte name.
        SetDlgItemTextA(d, kNameEdit, "ルール名テスト");
        clickControl(GetDlgItem(d, kOk));
    });
    EXPECT_EQ(titleSeen, "ルール編集");
    EXPECT_TRUE(stillOpen);
    ASSERT_GE(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "ルール名を設定してください。");
    // The first six characters remain, 6 x 2 = 12 bytes, and the seventh is dropped whole.
    EXPECT_EQ(dialog.name(), "ルール名テス");
}

TEST_F(RuleDialogTest, SimplePlayShowsFiveRulesAndKeepsTheOthers)
{
    open(PlaySimple, "meadow.sm3");
    game().clearTroopLists();
    VNQCSimpleRuleDialog simple(&*host, customRecord({{3, 1}, {4, 1}, {10, 1}, {12, 1}}), RuleDialogSet);
    VNQCRuleDialog* dialog = &simple;
    RECT client{};
    int items = 0;
    runWith(*dialog, "ルール設定", [&](HWND d) {
        GetClientRect(d, &client);
        for (int n = 0; n < ruleCount; ++n)
            if (dialog->choiceButton(n, 0)) ++items;
        writeEditorShot(d, "rule_simple");
        clickControl(dialog->choiceButton(3, 0));  // 索敵 なし: its dependents have no items here
        clickDialogItem(d, kOk);
    });
    // A client rectangle starts at 0,0, so right and bottom are the width and height.
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 170);
    EXPECT_EQ(items, 5);
    EXPECT_EQ(dialog->rules().rules[3], 0);
    EXPECT_EQ(dialog->rules().rules[4], 1);   // not reset: the simple dialog has no item for it
    EXPECT_EQ(dialog->rules().rules[10], 1);
}
