// The player-slot table in the state this program keeps it, and its names.
#include "game/data/playerslots.h"

#include <gtest/gtest.h>

TEST(PlayerSlots, ResetTableAnswersAsAGameAtOneMachine)
{
    VNQCPlayerSlotTable table;
    table.slot(2).side = 3;  // a side alone does not make an active slot
    EXPECT_EQ(table.activeSlotOfSide(3), nullptr);
    EXPECT_EQ(table.localSlot(), &table.slot(0));
    EXPECT_FALSE(table.isNetworkGame());
    // A name alone is not shown while the slot has no id.
    for (int i = 0; i < VNQCPlayerSlotTable::kSlots; ++i) {
        table.slot(i).name = "名前";
        EXPECT_EQ(table.displayName(table.slot(i)), "");
    }
    EXPECT_EQ(playerSlotTable().localSlot(), &playerSlotTable().slot(0));
}

TEST(PlayerSlots, ResetKeepsNamesAndClearsTheRest)
{
    VNQCPlayerSlotTable table;
    // The reference is kept across the reset, so the later checks also need the reset to clear the
    // slots in place.
    PlayerSlot& s = table.slot(4);
    s.id = 4;
    s.side = 2;
    s.state = PlayerSlot::kActive;
    s.playerNumber = 9;
    s.name = "田中";
    EXPECT_EQ(table.activeSlotOfSide(2), &s);
    table.reset();
    EXPECT_EQ(s.id, -1);
    EXPECT_EQ(s.side, PlayerSlot::kNoSide);
    EXPECT_EQ(s.playerNumber, 0);
    EXPECT_EQ(s.name, "田中");
    EXPECT_EQ(table.activeSlotOfSide(2), nullptr);
}

TEST(PlayerSlots, DisplayNames)
{
    VNQCPlayerSlotTable table;
    // This slot keeps its reset id and is shown by its second name. A slot with an id shows its
    // first name behind a mark.
    PlayerSlot& unused = table.slot(1);
    unused.secondNameId = 3;
    unused.secondName = "控え";
    PlayerSlot& local = table.slot(0);
    local.id = 0;
    local.name = "自分";
    // Slot and id are both 3 while playerNumber is 5, so the ③ in the display name cannot have
    // come from playerNumber.
    PlayerSlot& other = table.slot(3);
    other.id = 3;
    other.playerNumber = 5;
    other.name = "相手";

    EXPECT_EQ(table.displayName(unused), "控え");
    EXPECT_EQ(table.displayName(local), "★自分");
    EXPECT_EQ(table.displayName(other), "③相手");
    // The lookup goes by playerNumber: 5 finds slot 3, and 77, which no slot holds, gives an empty
    // string.
    EXPECT_EQ(table.displayNameByNumber(5), "③相手");
    EXPECT_EQ(table.displayNameByNumber(77), "");
}
