/*
 * Checks that the air, land and sea shares are brought to a sum of 100, and that presets are
 * loaded from and saved to one text file per number. Numbers 0 to 3 use prodefNN.dat, numbers 100
 * to 119 use prousrNN.dat with NN counted from 00. preset() takes a position in the table, find()
 * takes a number. The folder object comes first in the tests with files, since load() reads what
 * lies there.
 */
#include "game/data/ratiopresets.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "framework/file.h"
#include "game/data/datapath.h"
#include "programfolder.h"

// Below 100, land takes what is missing: 30, 30, 30 lacks 10, so land becomes 40. Above 100, the
// expected numbers agree with taking a third of the excess, rounded down, from air and land and
// leaving sea the rest: 50, 50, 50 is 50 too much, 16 each, hence 34, 34, 32. For 90, 90, 0 air
// becomes 90 - 26 = 64 and land is held to the 36 left.
TEST(RatioSharesTest, AlwaysAddUpToHundred)
{
    struct Case {
        int air, land, sea, wantAir, wantLand, wantSea;
    } cases[] = {
        {0, 0, 0, 0, 100, 0},
        {30, 30, 30, 30, 40, 30},
        {20, 50, 30, 20, 50, 30},
        {50, 50, 50, 34, 34, 32},
        {0, 0, 255, 0, 0, 100},
        {255, 255, 255, 34, 34, 32},
        {90, 90, 0, 64, 36, 0},
        {100, 0, 1, 100, 0, 0},
    };
    for (const auto& c : cases) {
        RatioPreset preset;
        preset.air = static_cast<std::uint8_t>(c.air);
        preset.land = static_cast<std::uint8_t>(c.land);
        preset.sea = static_cast<std::uint8_t>(c.sea);
        balanceRatioShares(preset);
        EXPECT_EQ(preset.air, c.wantAir) << c.air << "," << c.land << "," << c.sea;
        EXPECT_EQ(preset.land, c.wantLand) << c.air << "," << c.land << "," << c.sea;
        EXPECT_EQ(preset.sea, c.wantSea) << c.air << "," << c.land << "," << c.sea;
        // The operands are promoted to int, so a sum of 356 cannot pass as 100.
        EXPECT_EQ(preset.air + preset.land + preset.sea, 100);
    }
}

TEST(RatioPresetsTest, LoadsNumbersFilesAndBalancedShares)
{
    TestProgramFolder folder("zqproduct");
    folder.write("prodef01.dat", "Name=空軍重視\r\nDate=d\r\nTime=t\r\n航空部隊=30\r\n陸上部隊=30\r\n海上部隊=30\r\n");
    // No line matches the air key and none gives land, so the shares read are 0, 0, 10 and land is
    // filled up to 90.
    folder.write("prousr00.dat", "Name=ユーザ\r\n航空部隊 =90\r\n海上部隊=10\r\n");
    VNQCRatioPresets presets;
    presets.load();
    EXPECT_EQ(presets.preset(0).number, 0);
    EXPECT_EQ(presets.preset(3).number, 3);
    EXPECT_EQ(presets.preset(4).number, 100);
    EXPECT_EQ(presets.preset(23).number, 119);
    const RatioPreset* one = presets.find(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->name, "空軍重視");
    EXPECT_EQ(one->date, "d");
    EXPECT_EQ(one->time, "t");
    EXPECT_EQ(one->air, 30);
    EXPECT_EQ(one->land, 40);
    EXPECT_EQ(one->sea, 30);
    const RatioPreset* user = presets.find(100);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->name, "ユーザ");
    EXPECT_EQ(user->air, 0);  // the blank before "=" is no key
    EXPECT_EQ(user->land, 90);
    EXPECT_EQ(user->sea, 10);
    // Missing file: 0 / 100 / 0.
    const RatioPreset* missing = presets.find(119);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->land, 100);
    // Position 4 holds number 100, so 4 itself is a gap in the numbers, as 50 is; 120 is one past
    // the last.
    EXPECT_EQ(presets.find(4), nullptr);
    EXPECT_EQ(presets.find(50), nullptr);
    EXPECT_EQ(presets.find(120), nullptr);
}

TEST(RatioPresetsTest, SaveWritesTheFileOfTheNumber)
{
    TestProgramFolder folder("zqproduct");
    VNQCRatioPresets presets;
    presets.load();
    RatioPreset* user = presets.find(100);
    ASSERT_NE(user, nullptr);
    user->name = "海軍";
    user->air = 10;
    user->land = 20;
    user->sea = 70;
    ASSERT_TRUE(presets.save(100, nullptr));
    EXPECT_EQ(folder.read("prousr00.dat"), "Name=海軍\r\nDate=\r\nTime=\r\n航空部隊=10\r\n陸上部隊=20\r\n海上部隊=70\r\n");
    ASSERT_TRUE(presets.save(3, nullptr));
    EXPECT_TRUE(fileExists(folder.path("prodef03.dat")));
    EXPECT_FALSE(presets.save(50, nullptr));
    EXPECT_FALSE(fileExists(folder.path("prodef50.dat")));

    VNQCRatioPresets again;
    again.load();
    EXPECT_EQ(again.find(100)->name, "海軍");
    EXPECT_EQ(again.find(100)->sea, 70);
}
