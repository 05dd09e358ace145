// The game program running a game on its own windows: a scenario of two
// computer countries opened by its catalogue ids, as another program asks
// for it, played to its turn limit with the real main window answering
// every message of the phase thread, and the quit while a game runs.
#include "game/data/datapath.h"
#include "game/data/masterdata.h"
#include "game/shell/mainwindow.h"
#include "tests/shell/gameprogram.h"
#include "tests/support/pump.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kRoot = 7;
constexpr int kNode = 3;
constexpr const char* kGameTitle = "Varnokクォーラント3.0 [決闘]-新規ゲーム";

// Two computer countries, each with a troop, and a turn limit: the game
// ends by itself after its last turn.
std::vector<uint8_t> duelScenario(int turns)
{
    return scenarioImage(std::string(reinterpret_cast<const char*>(u8"name 決闘 二国\nsize 8 6\nturns ")) +
                 std::to_string(turns) +
                 reinterpret_cast<const char*>(
                     u8"\ncountry 0 青の国 comp funds=1000\ncountry 1 赤の国 comp funds=1000\n"
                     u8"legend . 平地\n"
                     u8"terrain\n........\n........\n........\n........\n........\n........\n"
                     u8"territory\n1111....\n1111....\n1111....\n....2222\n....2222\n....2222\n"
                     u8"troop 0 302 1 1\ntroop 1 302 6 4\n"));
}

std::vector<uint8_t> bytesOf(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::string titleOf(HWND window)
{
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

class GameFlowProgram : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(copy.isComplete());
        copy.storePlayMode(1);
    }
    // The copy holds the scenario and a catalogue that names it.
    void placeScenario(int turns)
    {
        // The program's data folder, for the master data the writer checks against.
        std::string folder = copy.programFile();
        folder.resize(folder.find_last_of('\\') + 1);
        setDataFolderOverride(folder);
        copy.write("zqmap\\duel.ds3", duelScenario(turns));
        setDataFolderOverride("");
        copy.write("scenariomap.dat", bytesOf("決闘,duel.ds3,0," + std::to_string(kRoot) + "," +
                                              std::to_string(kNode) + ",0,0,0,0,二国の決闘\r\n"));
    }
    HWND startGame()
    {
        EXPECT_TRUE(program.startWith(copy.programFile(), ""));
        HWND main = program.waitForMainWindow(15000);
        if (!main) return nullptr;
        PostMessageA(main, WMUS_OPEN_SCENARIO_BY_ID, kRoot, kNode);
        pumpUntil([&] { return titleOf(main) == kGameTitle; }, 15000);
        return main;
    }
    std::string setting(const char* key)
    {
        char text[64] = {};
        GetPrivateProfileStringA("Environment", key, "", text, sizeof text, copy.file("wargame.ini").c_str());
        return text;
    }

    ProgramCopy copy;
    GameProgram program;
};

}  // namespace

// Every country's start phase centres the map on its capital (or on the
// first hex of a map without one) and waits for the map window's answer,
// which comes with the map window's own messages: until they are in, the
// game stops there and this test is left out.
TEST_F(GameFlowProgram, TwoComputerCountriesPlayThreeTurnsToTheEndOnTheRealWindows)
{
    placeScenario(3);
    HWND main = startGame();
    ASSERT_NE(main, nullptr);
    // The title names the map up to its first blank while the game runs.
    ASSERT_EQ(titleOf(main), kGameTitle);
    // The turn limit ends the game: the main window's game end closes it
    // and the title is the product's again. Nothing asks on the way.
    std::vector<ProgramBox> boxes;
    pumpUntil([&] {
        ProgramBox box = program.waitForBox(nullptr, 0);
        if (box.window) {
            boxes.push_back(box);
            program.answer(box.window, IDOK);
            pumpUntil([&] { return !IsWindow(box.window); }, 5000);
        }
        return titleOf(main) == "Varnokクォーラント3.0";
    }, 90000);
    EXPECT_EQ(titleOf(main), "Varnokクォーラント3.0");
    for (const ProgramBox& box : boxes) ADD_FAILURE() << box.caption << ": " << box.text;
    // Idle after the game: the quit asks nothing.
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.waitForExit(10000), 0);
    EXPECT_EQ(setting("ShowTimeQuickInfo"), "50");
    // The catalogue ids of the scenario opened last are kept.
    EXPECT_EQ(setting("ScenarioIdRoot"), std::to_string(kRoot));
    EXPECT_EQ(setting("ScenarioIdNode"), std::to_string(kNode));
}

TEST_F(GameFlowProgram, ACloseDuringTheGameAsksOnceAndEndsTheProgramWithItsSettings)
{
    placeScenario(200);
    HWND main = startGame();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(titleOf(main), kGameTitle);
    pumpFor(1500);  // the turns are under way
    PostMessageA(main, WM_CLOSE, 0, 0);
    ProgramBox question = program.waitForBox("確認", 10000);
    ASSERT_NE(question.window, nullptr);
    EXPECT_EQ(question.text, "このゲームを保存しますか？");
    // A second close while the question is open asks nothing more.
    PostMessageA(main, WM_CLOSE, 0, 0);
    pumpFor(500);
    int questions = 0;
    std::pair<DWORD, int*> search(program.processId(), &questions);
    EnumWindows(
        [](HWND w, LPARAM data) -> BOOL {
            auto* count = reinterpret_cast<std::pair<DWORD, int*>*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            char text[64] = {};
            GetWindowTextA(w, text, sizeof text);
            if (owner == count->first && IsWindowVisible(w) && std::string(text) == "確認") ++*count->second;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    EXPECT_EQ(questions, 1);
    const DWORD asked = GetTickCount();
    program.answer(question.window, IDNO);
    // And one while the game is ending changes nothing either.
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.waitForExit(10000), 0);
    const DWORD took = GetTickCount() - asked;
    std::printf("[ quit ] the program ended %lu ms after the answer\n", static_cast<unsigned long>(took));
    EXPECT_EQ(setting("ShowTimeQuickInfo"), "50");
    EXPECT_EQ(setting("SimpleMode"), "1");
}
