/*
 * Checks how the anthem list is read from its text file and which wave it hands out for an index,
 * first with a file written to a temporary folder, then with that folder empty.
 */
#include "game/data/anthemlist.h"

#include <gtest/gtest.h>

#include "datafiles.h"
#include "game/data/datapath.h"

TEST(AnthemListTest, ReadsTwoFieldLinesLowerCasingWaves)
{
    TempDataFolder folder;
    // Of six lines three are kept: those with three fields, none or one are dropped. Both line
    // ends occur, and the last line has none.
    folder.write("anthem.lst", "青の国,Blue.WAV\r\n三つ,a.wav,b.wav\r\n\r\n赤の国,ＲＥＤ国歌.Wav\nひとつ\n緑の国,GREEN.wav");
    VNQCAnthemList list;
    list.loadFile(folder.file("anthem.lst"));
    ASSERT_EQ(list.names().size(), 3u);
    EXPECT_EQ(list.names()[0], "青の国");
    EXPECT_EQ(list.waves()[0], "blue.wav");
    EXPECT_EQ(list.names()[1], "赤の国");
    EXPECT_EQ(list.waves()[1], "ＲＥＤ国歌.wav");  // double-byte letters untouched
    EXPECT_EQ(list.waves()[2], "green.wav");
    EXPECT_EQ(list.anthemWave(1), "ＲＥＤ国歌.wav");
    // An index past the end or below zero gives the last wave of the list.
    EXPECT_EQ(list.anthemWave(99), "green.wav");
    EXPECT_EQ(list.anthemWave(-1), "green.wav");
}

TEST(AnthemListTest, MissingFileGivesTheFallbackWave)
{
    TempDataFolder folder;
    setDataFolderOverride(folder.path());
    VNQCAnthemList list;
    list.load();
    setDataFolderOverride("");
    EXPECT_TRUE(list.names().empty());
    EXPECT_EQ(list.anthemWave(0), "Japan1.wav");
}
