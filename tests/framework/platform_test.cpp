// The platform the programs run on: code page 932 and Japanese fonts.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

TEST(Platform, AnsiCodePageIsShiftJis)
{
    EXPECT_EQ(GetACP(), 932u);
}

TEST(Platform, JapaneseLiteralsAreShiftJis)
{
    // "ア" is 0x83 0x41 in Shift-JIS.
    const char* katakana = "ア";
    ASSERT_EQ(std::strlen(katakana), 2u);
    EXPECT_EQ(static_cast<unsigned char>(katakana[0]), 0x83);
    EXPECT_EQ(static_cast<unsigned char>(katakana[1]), 0x41);
}
