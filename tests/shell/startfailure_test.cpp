// The real program started from a copy of its folder with a file missing or
// damaged: every box it shows says something, and a start it cannot finish
// ends after its one warning.
#include "game/shell/mainwindow.h"
#include "tests/shell/gameprogram.h"
#include "tests/support/pump.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Copies the files under from into to, leaving out one (a path relative to
// from, empty for none).
void copyTree(const std::string& from, const std::string& to, const std::string& relative, const std::string& skip)
{
    CreateDirectoryA((to + relative).c_str(), nullptr);
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA((from + relative + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        const std::string path = relative + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            copyTree(from, to, path + "\\", skip);
        } else if (path != skip) {
            CopyFileA((from + path).c_str(), (to + path).c_str(), FALSE);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

struct SeenBox {
    std::string caption;
    std::string text;
};

std::string textOf(HWND window)
{
    char text[1024] = {};
    if (window) GetWindowTextA(window, text, sizeof text);
    return text;
}

struct BoxSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK findVisibleDialog(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<BoxSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char name[32] = {};
    GetClassNameA(window, name, sizeof name);
    if (owner != search->processId || lstrcmpA(name, "#32770") != 0 || !IsWindowVisible(window)) return TRUE;
    search->found = window;
    return FALSE;
}

class StartFailureTest : public testing::Test {
protected:
    // The program folder copied without skip; the play mode stored so that
    // the start asks nothing before it reads its data.
    std::string prepare(const std::string& skip)
    {
        std::string from = programPath();
        from.resize(from.find_last_of('\\') + 1);
        dir = std::make_unique<TempDir>();
        const std::string to = dir->path() + "\\";
        copyTree(from, to, "", skip);
        WritePrivateProfileStringA("Environment", "SimpleMode", "1", (to + "wargame.ini").c_str());
        return to + "wargame.exe";
    }

    // Answers every box the program shows until it ends or its main window
    // appears (at most a few, so that a box loop cannot hang the test).
    std::vector<SeenBox> answerBoxes(GameProgram& program, HWND& main)
    {
        std::vector<SeenBox> seen;
        main = nullptr;
        while (seen.size() < 5) {
            BoxSearch search{program.processId(), nullptr};
            pumpUntil([&] {
                if (WaitForSingleObject(program.process(), 0) == WAIT_OBJECT_0) return true;
                search.found = nullptr;
                EnumWindows(findVisibleDialog, reinterpret_cast<LPARAM>(&search));
                if (search.found) return true;
                main = FindWindowA(kMainWindowClassName, nullptr);
                if (main) {
                    DWORD owner = 0;
                    GetWindowThreadProcessId(main, &owner);
                    if (owner != program.processId() || !IsWindowVisible(main)) main = nullptr;
                }
                return main != nullptr;
            }, 15000);
            if (!search.found) break;
            seen.push_back({textOf(search.found), textOf(GetDlgItem(search.found, 0xFFFF))});
            program.answer(search.found, IDOK);
            // The answered box is gone before the next is looked for.
            pumpUntil([&] { return !IsWindow(search.found) || !IsWindowVisible(search.found); }, 5000);
        }
        return seen;
    }

    // A fresh copy for each start: nothing of an earlier one is left.
    std::unique_ptr<TempDir> dir;
};

}  // namespace

TEST_F(StartFailureTest, AMissingFileShowsItsOneWarningAndTheProgramEnds)
{
    struct Case {
        const char* missing;
        const char* caption;
        const char* text;
    };
    const Case cases[] = {
        {"land.dat", "警告", "地形データ land.dat が見つかりません"},
        {"warm.dat", "警告", "兵装データ warm.dat が見つかりません"},
        {"weapon.dat", "警告", "兵器データ weapon.dat が見つかりません"},
        {"zqbmp\\category.bmp", nullptr, "ファイルのオープンに失敗しました"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        const std::string program = prepare(c.missing);
        GameProgram game;
        ASSERT_TRUE(game.startWith(program, "\"" + program + "\""));
        HWND main = nullptr;
        std::vector<SeenBox> boxes = answerBoxes(game, main);
        EXPECT_EQ(main, nullptr);
        ASSERT_EQ(boxes.size(), 1u);
        // A missing picture names its file in the caption.
        EXPECT_EQ(boxes[0].caption,
                  c.caption ? std::string(c.caption) : dir->path() + "\\" + c.missing);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(game.waitForExit(10000), 0);
        EXPECT_EQ(countWindowsOfProcess(kMainWindowClassName, game.processId()), 0);
    }
}

TEST_F(StartFailureTest, AShortColourFileIsNoticedAndTheGameStartsWithTheBuiltInColours)
{
    const std::string program = prepare("");
    const uint8_t shortTable[60] = {10, 0};
    dir->write("cstmcl.dat", std::vector<uint8_t>(shortTable, shortTable + sizeof shortTable));
    GameProgram game;
    ASSERT_TRUE(game.startWith(program, "\"" + program + "\""));
    HWND main = nullptr;
    std::vector<SeenBox> boxes = answerBoxes(game, main);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "注意");
    EXPECT_EQ(boxes[0].text, "色設定ファイル cstmcl.dat が壊れているため読み込めませんでした。\n標準の色を使います。");
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(game.waitForExit(10000), 0);
    // The damaged file is left for the user; nothing rewrote it.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExA(dir->file("cstmcl.dat").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.nFileSizeLow, 60u);
}
