// The platform the programs run on: code page 932 and Japanese fonts.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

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

// A test program started in a lane of its own (a run side by side) draws
// on the lane's own display, not on one it shares with the other programs,
// whose windows would cover its own and take its focus.
TEST(Platform, ALaneProgramRunsOnTheLanesOwnDisplay)
{
    char lane[MAX_PATH] = {}, virtualDisplay[8] = {}, folder[MAX_PATH] = {}, display[64] = {};
    if (!GetEnvironmentVariableA("VNQ_WINE_LANE", lane, MAX_PATH) ||
        !GetEnvironmentVariableA("VNQ_VIRTUAL_DISPLAY", virtualDisplay, sizeof virtualDisplay) ||
        std::strcmp(virtualDisplay, "1") != 0)
        GTEST_SKIP() << "not in a lane with a virtual display";
    ASSERT_NE(GetEnvironmentVariableA("VNQ_WINE", folder, MAX_PATH), 0u);
    ASSERT_NE(GetEnvironmentVariableA("DISPLAY", display, sizeof display), 0u);
    // The lane's folder as the host names it, through Wine's Z: drive.
    std::string file = std::string("Z:") + folder + "/display";
    for (char& c : file)
        if (c == '/') c = '\\';
    char recorded[64] = {};
    FILE* in = std::fopen(file.c_str(), "rb");
    ASSERT_NE(in, nullptr) << file;
    const size_t n = std::fread(recorded, 1, sizeof recorded - 1, in);
    std::fclose(in);
    std::string lanesDisplay(recorded, n);
    while (!lanesDisplay.empty() && (lanesDisplay.back() == '\n' || lanesDisplay.back() == '\r')) lanesDisplay.pop_back();
    EXPECT_EQ(std::string(display), lanesDisplay) << "lane " << lane;
}
