// The INI store beside the test program and window placements of real
// windows.
#include "framework/settings.h"
#include "framework/window.h"
#include "tests/support/pump.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test starts and ends without the INI file.
class Settings : public testing::Test {
protected:
    void SetUp() override { DeleteFileA(profilePath().c_str()); }
    void TearDown() override { DeleteFileA(profilePath().c_str()); }

    // A missing file gives an empty string, just as an empty file does. The content is gathered in
    // pieces of up to 4096 bytes, and a read that succeeds with zero bytes marks the end.
    static std::string fileText()
    {
        std::string text;
        HANDLE h = CreateFileA(profilePath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return text;
        char buffer[4096];
        DWORD n = 0;
        while (ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n) text.append(buffer, n);
        CloseHandle(h);
        return text;
    }
};

}  // namespace

TEST_F(Settings, PathIsTheProgramWithTheIniExtension)
{
    char module[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    std::string exe = module;
    ASSERT_EQ(exe.substr(exe.size() - 4), ".exe");
    // Cutting three characters keeps the dot, so a program a.exe gives a.ini in the same folder.
    EXPECT_EQ(profilePath(), exe.substr(0, exe.size() - 3) + "ini");
}

// Several processes of one test program keep their settings apart.
TEST_F(Settings, AnOverrideNamesAnotherFileUntilItIsCleared)
{
    const std::string own = profilePath();
    // Four characters go here, the dot included, so a.ini becomes a.other.ini.
    const std::string other = own.substr(0, own.size() - 4) + ".other.ini";
    DeleteFileA(other.c_str());
    setProfilePathOverride(other);
    EXPECT_EQ(profilePath(), other);
    ktCProfile(kEnvironmentSection, "SleepTime").writeInt(37);
    // An empty string clears the override, so from here new lookups go to the program's own file
    // again.
    setProfilePathOverride("");
    EXPECT_EQ(profilePath(), own);
    // The plain Win32 call names its file outright and so looks past the cleared override. The
    // default of -1 would show up if 37 had been written elsewhere.
    EXPECT_EQ(GetPrivateProfileIntA(kEnvironmentSection, "SleepTime", -1, other.c_str()), 37);
    EXPECT_EQ(ktCProfile(kEnvironmentSection, "SleepTime").readInt(-1), -1) << "the program's own file is untouched";
    // The fixture deletes only the file that profilePath() names at the time, which is the
    // program's own again, so this one has to be removed by hand.
    DeleteFileA(other.c_str());
}

TEST_F(Settings, StringsAndIntsRoundTripInBothSections)
{
    ktCProfile mode(kEnvironmentSection, "PlayMode");
    mode.writeInt(2);
    // Built with neither section nor key; setEnvironmentKey has to supply them before the first
    // write.
    ktCProfile folder(nullptr, nullptr);
    folder.setEnvironmentKey("DataFolder");
    folder.writeString("C:\\ゲーム\\データ");
    ktCProfile left(kWindowInfoSection, "MainWindowPosLeft");
    // Window edges can be negative, as on a monitor to the left of the primary one, so the sign
    // has to survive the trip through text.
    left.writeInt(-1200);
    ktCProfile note(kWindowInfoSection, "Note");
    note.writeString("表示");

    // The defaults passed to these reads differ from the stored values, so a default handed back
    // cannot pass for a successful read.
    EXPECT_EQ(mode.readInt(9), 2);
    std::string text = "default";
    folder.readString(text);
    EXPECT_EQ(text, "C:\\ゲーム\\データ");
    EXPECT_EQ(left.readInt(0), -1200);
    std::string shown;
    note.readString(shown);
    EXPECT_EQ(shown, "表示");
    EXPECT_NE(fileText().find("[Environment]"), std::string::npos);
    EXPECT_NE(fileText().find("[WindowInfo]"), std::string::npos);

    // The same key in the other section is another value.
    EXPECT_EQ(ktCProfile(kWindowInfoSection, "PlayMode").readInt(7), 7);
    // The string passed in is both default and result: a key that is not there leaves it as it
    // was.
    std::string missing = "keep me";
    ktCProfile(kEnvironmentSection, "Missing").readString(missing);
    EXPECT_EQ(missing, "keep me");
}

TEST_F(Settings, BoolsAreTrueOnlyForOne)
{
    ktCProfile flag(kEnvironmentSection, "DeveloperTools");
    // With nothing stored yet the default decides, in both directions.
    EXPECT_TRUE(flag.readBool(true));
    EXPECT_FALSE(flag.readBool(false));
    flag.writeInt(2);
    // A stored 2 reads as false even with a default of true: the default counts only while the key
    // is missing, not when its value is odd.
    EXPECT_FALSE(flag.readBool(true));
    flag.writeBool(true);
    EXPECT_TRUE(flag.readBool(false));
    EXPECT_EQ(flag.readInt(0), 1);
    flag.writeBool(false);
    EXPECT_FALSE(flag.readBool(true));
}

TEST_F(Settings, LongStringsAreCutAt1023)
{
    std::string longText(1500, 'x');
    ktCProfile key(kEnvironmentSection, "Long");
    key.writeString(longText.c_str());
    std::string read;
    key.readString(read);
    // 1023 characters and the terminator fill 1024 bytes; the other 477 of the 1500 are dropped
    // without an error.
    EXPECT_EQ(read, std::string(1023, 'x'));
    char small[8];
    // The result counts the characters without the terminator, so eight bytes hold seven.
    EXPECT_EQ(key.readRaw("", small, sizeof small), 7);
}

namespace {

// A hidden window whose normal rectangle is 100, 80, 400, 280. The tests recognise an untouched
// placement by these numbers. The fields must be filled in before create() is called.
struct TestWindow : ktCWindow {
    TestWindow() : ktCWindow("VnqPlacementTest", nullptr, 0)
    {
        style = WS_OVERLAPPEDWINDOW;
        x = 100;
        y = 80;
        cx = 300;
        cy = 200;
        create();
    }
    ~TestWindow() override { DestroyWindow(hwnd); }
    // Asks for the placement, not the window rectangle, because it still holds the restored
    // position while the window is minimised. Windows needs the length set before the call.
    RECT normal() const
    {
        WINDOWPLACEMENT p{};
        p.length = sizeof p;
        GetWindowPlacement(hwnd, &p);
        return p.rcNormalPosition;
    }
};

// The default of -99 matches none of the values expected below, so a key that was never written
// fails the comparison.
int stored(const char* key)
{
    return ktCProfile(kWindowInfoSection, key).readInt(-99);
}

}  // namespace

TEST_F(Settings, PlacementSavedAndRestored)
{
    {
        // This window is gone before the checks start, so the windows below can get its position
        // only from the INI file.
        TestWindow w;
        ShowWindow(w.hwnd, SW_SHOWNORMAL);
        // MoveWindow takes a width and a height, but the store holds edges: 120 + 320 gives right
        // 440 and 90 + 240 gives bottom 330.
        MoveWindow(w.hwnd, 120, 90, 320, 240, TRUE);
        pumpFor(50);
        w.savePlacement("Main");
    }
    EXPECT_EQ(stored("MainWindowZoomed"), 0);
    EXPECT_EQ(stored("MainWindowIconic"), 0);
    EXPECT_EQ(stored("MainWindowPosLeft"), 120);
    EXPECT_EQ(stored("MainWindowPosTop"), 90);
    EXPECT_EQ(stored("MainWindowPosRight"), 440);
    EXPECT_EQ(stored("MainWindowPosBottom"), 330);

    TestWindow again;
    // The first flag applies the stored size, the second decides whether the window ends up shown
    // or hidden.
    again.restorePlacement("Main", true, true);
    pumpFor(50);
    RECT r = again.normal();
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.top, 90);
    EXPECT_EQ(r.right, 440);
    EXPECT_EQ(r.bottom, 330);
    EXPECT_TRUE(IsWindowVisible(again.hwnd));

    // Without the stored size only the position moves.
    TestWindow positioned;
    positioned.restorePlacement("Main", false, false);
    r = positioned.normal();
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.top, 90);
    // 300 by 200 is the size from the constructor; the stored one would be 320 by 240.
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(r.bottom - r.top, 200);
    EXPECT_FALSE(IsWindowVisible(positioned.hwnd));
}

TEST_F(Settings, MinimisedWindowStoresItsRestoredRectangle)
{
    TestWindow w;
    ShowWindow(w.hwnd, SW_SHOWNORMAL);
    pumpFor(20);
    ShowWindow(w.hwnd, SW_MINIMIZE);
    pumpFor(50);
    ASSERT_TRUE(IsIconic(w.hwnd));
    w.savePlacement("Tool");
    EXPECT_EQ(stored("ToolWindowIconic"), 1);
    EXPECT_EQ(stored("ToolWindowPosLeft"), 100);
    // 100 + 300, the right edge from before minimising.
    EXPECT_EQ(stored("ToolWindowPosRight"), 400);

    TestWindow back;
    back.restorePlacement("Tool", true, true);
    pumpFor(50);
    EXPECT_TRUE(IsIconic(back.hwnd));
}

TEST_F(Settings, IncompletePlacementOnlyShowsOrHides)
{
    // Asks for a maximised window, but one missing edge makes the whole record unusable, so this
    // value must have no effect either.
    ktCProfile(kWindowInfoSection, "HalfWindowZoomed").writeInt(1);
    ktCProfile(kWindowInfoSection, "HalfWindowIconic").writeInt(0);
    ktCProfile(kWindowInfoSection, "HalfWindowPosLeft").writeInt(-1);  // counts as missing
    ktCProfile(kWindowInfoSection, "HalfWindowPosTop").writeInt(10);
    ktCProfile(kWindowInfoSection, "HalfWindowPosRight").writeInt(500);
    ktCProfile(kWindowInfoSection, "HalfWindowPosBottom").writeInt(400);

    TestWindow shown;
    shown.restorePlacement("Half", true, true);
    pumpFor(20);
    EXPECT_TRUE(IsWindowVisible(shown.hwnd));
    EXPECT_FALSE(IsZoomed(shown.hwnd));
    EXPECT_EQ(shown.normal().left, 100);

    TestWindow hidden;
    // Shown first, so that the check below proves that restorePlacement hid it. No keys exist
    // under the name used there.
    ShowWindow(hidden.hwnd, SW_SHOW);
    hidden.restorePlacement("Nothing", true, false);
    EXPECT_FALSE(IsWindowVisible(hidden.hwnd));
    EXPECT_EQ(hidden.normal().left, 100);
}
