// The start checks of the game program: mutexes, DirectX and the screen.
#include "game/shell/directxversion.h"
#include "game/shell/programstart.h"
#include "tests/support/msgbox.h"

#include <gtest/gtest.h>

TEST(ProgramStart, AMutexIsPresentOnlyWhileSomeoneHoldsIt)
{
    const char* name = "VNQ_TEST_PRESENCE_MUTEX";
    EXPECT_FALSE(isMutexPresent(name));
    HANDLE held = CreateMutexA(nullptr, FALSE, name);
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(isMutexPresent(name));
    // Testing does not keep it alive.
    CloseHandle(held);
    EXPECT_FALSE(isMutexPresent(name));
}

TEST(ProgramStart, EitherSiblingToolStopsTheStart)
{
    EXPECT_FALSE(isSiblingToolRunning());
    for (const char* name : {kWeaponEditorMutexName, kTerrainSelectorMutexName}) {
        SCOPED_TRACE(name);
        HANDLE held = CreateMutexA(nullptr, FALSE, name);
        EXPECT_TRUE(isSiblingToolRunning());
        CloseHandle(held);
        EXPECT_FALSE(isSiblingToolRunning());
    }
}

TEST(ProgramStart, OnlyOneInstanceTakesTheGameMutexUntilItCloses)
{
    const char* name = "VNQ_TEST_INSTANCE_MUTEX";
    VNQCInstanceMutex first;
    VNQCInstanceMutex second;
    ASSERT_TRUE(first.acquire(name));
    EXPECT_TRUE(first.held());
    EXPECT_FALSE(second.acquire(name));
    EXPECT_FALSE(second.held());
    // Even a mutex opened by someone else counts as a running instance.
    first.close();
    HANDLE other = CreateMutexA(nullptr, FALSE, name);
    EXPECT_FALSE(second.acquire(name));
    CloseHandle(other);
    EXPECT_TRUE(second.acquire(name));
}

TEST(ProgramStart, TheScreenMustBeAtLeastEightHundredBySixHundred)
{
    struct Case {
        int width, height;
        bool ok;
    };
    const Case cases[] = {{800, 600, true}, {1024, 768, true}, {800, 480, false},
                          {640, 600, false}, {799, 600, false}, {800, 599, false}};
    for (const Case& c : cases) EXPECT_EQ(isScreenLargeEnough(c.width, c.height), c.ok) << c.width << "x" << c.height;
}

// The sibling tools' refusal is a system-modal box, read by the program test
// from the running program once it is shown.
TEST(ProgramStart, TheRefusalsShowTheirTextsWithoutOwner)
{
    MessageBoxInterceptor boxes;
    showDirectXRefusal();
    showScreenSizeRefusal();
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].caption, "警告");
    EXPECT_EQ(boxes.boxes()[0].text, "DirectXのバージョンを新しくしてください。");
    EXPECT_EQ(boxes.boxes()[1].caption, "警告");
    EXPECT_EQ(boxes.boxes()[1].text,
              "このゲームの実行に必要な画面サイズは、800×600以上です。\n"
              "画面サイズを800×600以上に変更してこのゲームを起動してください。");
    for (const CapturedBox& box : boxes.boxes()) {
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_EQ(box.buttons, static_cast<UINT>(MB_OK));
    }
}

TEST(ProgramStart, TheDirectXProbeFindsVersionSixOnThisSystem)
{
    MessageBoxInterceptor boxes;
    DWORD version = 0xDEAD;
    DWORD platform = 0xDEAD;
    getDirectXVersion(version, platform);
    EXPECT_EQ(version, 0x600u);
    EXPECT_EQ(platform, static_cast<DWORD>(DirectXPlatformNT));
    EXPECT_TRUE(boxes.boxes().empty());
}

// World mode is asked for by the word alone, in any letter case and among
// other words; a word that only contains it, or no line at all, is not it.
TEST(ProgramStart, WorldModeIsTheWordWorldOnTheCommandLine)
{
    struct Case {
        const char* line;
        bool world;
    };
    for (const Case& k : {Case{"world", true}, Case{"WORLD", true}, Case{"restart world", true},
                          Case{"  world\t", true}, Case{"", false}, Case{"restart", false}, Case{"worlds", false},
                          Case{"oldworld", false}, Case{"worl", false}, Case{"-world", false}}) {
        EXPECT_EQ(asksWorldMode(k.line), k.world) << '"' << k.line << '"';
    }
    EXPECT_FALSE(asksWorldMode(nullptr));
}
