/*
 * Checks how rule files made of "key=value" lines are matched, read into rule slots and written
 * back. The argument of load() picks the set of files: 1 and 2 give 24 slots backed by class0.rul
 * upwards, 0 gives a single slot backed by simple.rul. A later save() takes a slot number and
 * writes to the file of that set, so load() has to come first. Slots whose file is missing are
 * still there, empty, and can be filled and saved.
 */
#include "game/data/ruleslots.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/file.h"
#include "game/data/datapath.h"
#include "game/data/keyvaluetext.h"
#include "tests/support/msgbox.h"
#include "programfolder.h"

// The short key "ZOC" is also the start of the second key and stands before it in the list, so a
// match on the beginning alone would give index 0 for both. The value starts behind the first "=",
// which leaves "a=b" whole for "Name=a=b".
TEST(KeyLineTest, MatchesOnlyTheKeyFollowedByEquals)
{
    const std::vector<const char*> keys = {"ZOC", "ZOC攻撃武器必要", "Name"};
    struct Case {
        const char* line;
        int index;
        const char* value;
    } cases[] = {
        {"ZOC=1", 0, "1"},
        {"ZOC攻撃武器必要=1", 1, "1"},
        {"ZOC =1", -1, nullptr},
        {"Name=", 2, ""},
        {"Name=a=b", 2, "a=b"},
        {"xName=1", -1, nullptr},
        {"", -1, nullptr},
    };
    for (const auto& c : cases) {
        // Reset for each case, so that a pointer left by an earlier line cannot satisfy the
        // comparison below.
        const char* value = nullptr;
        EXPECT_EQ(matchKeyLine(c.line, keys, value), c.index) << c.line;
        if (c.value) {
            EXPECT_STREQ(value, c.value) << c.line;
        }
    }
}

TEST(RuleSlotsTest, PrefixKeySetsOnlyTheLongerKeysRule)
{
    TestProgramFolder folder("zqrule");
    folder.write("class0.rul", "ZOC攻撃武器必要=1\r\n");
    folder.write("class1.rul", "ZOC=1\r\n");
    VNQCRuleSlots slots;
    slots.load(1);
    // Rule 1 belongs to "ZOC", rule 2 to the longer key. Each file sets just one of them, so a
    // mix-up in either direction shows.
    EXPECT_FALSE(slots.slot(0).rules.isOn(1));
    EXPECT_TRUE(slots.slot(0).rules.isOn(2));
    EXPECT_TRUE(slots.slot(1).rules.isOn(1));
    EXPECT_FALSE(slots.slot(1).rules.isOn(2));
}

TEST(RuleSlotsTest, ReadsValuesNamesAndIgnoresOtherLines)
{
    TestProgramFolder folder("zqrule");
    // The Date line ends in a bare LF, the others in CRLF, and the last has no line end; the
    // values must come out without any of these characters.
    folder.write("class3.rul", "Name=速攻戦\r\nDate=2026/12/01\nTime=10:00\r\n索敵 =1\r\n索敵=2\r\n"
                               "生産数制限=1\r\n生産数制限=0\r\nごみ\r\n最低燃料消費=1");
    VNQCRuleSlots slots;
    slots.load(2);
    ASSERT_EQ(slots.count(), 24);
    const RuleSlot& slot = slots.slot(3);
    EXPECT_EQ(slot.name, "速攻戦");
    EXPECT_EQ(slot.date, "2026/12/01");
    EXPECT_EQ(slot.time, "10:00");
    EXPECT_EQ(slot.rules.ruleClass, 3);
    EXPECT_EQ(slot.rules.rules[3], 2);  // "索敵 =1" is no key line; 2 is kept as it is
    // A stored 2 counts as on, as 1 does.
    EXPECT_TRUE(slot.rules.isOn(3));
    EXPECT_EQ(slot.rules.rules[50], 0);  // the later line wins
    EXPECT_EQ(slot.rules.rules[0], 1);   // last line without a line end
    // Missing files give empty slots of their own class.
    EXPECT_EQ(slots.slot(7).name, "");
    EXPECT_EQ(slots.slot(7).rules.ruleClass, 7);
    EXPECT_FALSE(slots.slot(7).rules.isOn(0));
}

TEST(RuleSlotsTest, SaveAndLoadRoundTrip)
{
    TestProgramFolder folder("zqrule");
    VNQCRuleSlots slots;
    slots.load(1);
    RuleSlot& slot = slots.slot(5);
    slot.name = "標準ルール";
    slot.date = "2026/12/16";
    slot.time = "";
    // Every third rule is on. With rule 2 switched on afterwards, the first three rules are 1, 0,
    // 1, which is what the beginning of the file is compared with.
    for (int i = 0; i < ruleCount; ++i)
        slot.rules.rules[i] = static_cast<std::uint8_t>(i % 3 == 0);
    slot.rules.rules[2] = 1;
    ASSERT_TRUE(slots.save(5, nullptr));
    std::string text = folder.read("class5.rul");
    // rfind() with position 0 can match only at the very start, so 0 means "the text begins with
    // this".
    EXPECT_EQ(text.rfind("Name=標準ルール\r\nDate=2026/12/16\r\nTime=\r\n最低燃料消費=1\r\nZOC=0\r\nZOC攻撃武器必要=1\r\n", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");

    VNQCRuleSlots again;
    again.load(1);
    EXPECT_EQ(again.slot(5).name, slot.name);
    EXPECT_EQ(again.slot(5).date, slot.date);
    EXPECT_EQ(again.slot(5).time, "");
    // Compares the whole RuleSet, the rule class included, and not just the rules set above.
    EXPECT_EQ(std::memcmp(&again.slot(5).rules, &slot.rules, sizeof(RuleSet)), 0);
}

TEST(RuleSlotsTest, SimplePlayUsesOneSimpleFileForReadAndWrite)
{
    TestProgramFolder folder("zqrule");
    folder.write("simple.rul", "Name=かんたん\r\nZOC=1\r\n");
    folder.write("class0.rul", "Name=普通\r\n");
    VNQCRuleSlots slots;
    slots.load(0);
    ASSERT_EQ(slots.count(), 1);
    EXPECT_EQ(slots.slot(0).name, "かんたん");
    // There is one slot in this mode, so slot 1 is refused although a class1.rul would be valid
    // after load(1).
    EXPECT_FALSE(slots.save(1, nullptr));
    slots.slot(0).name = "かんたん2";
    ASSERT_TRUE(slots.save(0, nullptr));
    EXPECT_EQ(folder.read("class0.rul"), "Name=普通\r\n");
    EXPECT_EQ(folder.read("simple.rul").rfind("Name=かんたん2\r\n", 0), 0u);
}

TEST(RuleSlotsTest, SlotNumbersOutsideTheSlotsWriteNothing)
{
    TestProgramFolder folder("zqrule");
    VNQCRuleSlots slots;
    slots.load(1);
    // 24 is one past the last slot, -1 one before the first.
    EXPECT_FALSE(slots.save(24, nullptr));
    EXPECT_FALSE(slots.save(-1, nullptr));
    EXPECT_FALSE(fileExists(folder.path("class24.rul")));
}

TEST(RuleSlotsTest, FailedWriteKeepsTheOldFileAndIsReported)
{
    TestProgramFolder folder("zqrule");
    folder.write("class2.rul", "Name=旧\r\n");
    VNQCRuleSlots slots;
    slots.load(1);
    slots.slot(2).name = "新";
    // A target held open without sharing cannot be replaced.
    HANDLE lock = CreateFileA(folder.path("class2.rul").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    // Has to exist before the save, because the failed write reports itself in a message box,
    // which is collected here.
    MessageBoxInterceptor boxes;
    EXPECT_FALSE(slots.save(2, nullptr));
    // Closed before the file is read back, since the handle shares nothing. The check on save() is
    // an EXPECT, so a failure there still gets to this line.
    CloseHandle(lock);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "class2.rul");
    EXPECT_EQ(folder.read("class2.rul"), "Name=旧\r\n");
}
