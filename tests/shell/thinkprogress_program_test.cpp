// The game program's computer-progress window during a computer turn: it
// shows, a click on its button pauses the computer (the button shows the
// resume face) and a second click lets it go on, after which the turn ends
// and the window goes. With VNQ_NOTICE_SHOTS naming a folder the window is
// written there as "think_running.bmp" and "think_paused.bmp".
#include "game/data/datapath.h"
#include "game/data/masterdata.h"
#include "game/infowin/thinkprogresswindow.h"
#include "game/shell/mainwindow.h"
#include "game/shell/resource.h"
#include "tests/shell/gameprogram.h"
#include "tests/support/pump.h"
#include "tests/support/windowshot.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRoot = 7;
constexpr int kNode = 4;

// Two computer countries with a few troops each, many turns, at peace: a
// click while a battle is shown is not taken, and this turn is about its
// pauses, not its battles.
std::vector<uint8_t> busyScenario()
{
    std::string text = reinterpret_cast<const char*>(
        u8"name 観戦 二国\nsize 16 12\nturns 30\ncountry 0 青の国 comp funds=1000 peace=1\ncountry 1 赤の国 comp funds=1000 peace=0\n"
        u8"legend . 平地\nlegend C 首都\nterrain\n");
    for (int r = 0; r < 12; ++r) text += r == 6 ? "..C..........C..\n" : "................\n";
    text += "territory\n";
    for (int r = 0; r < 12; ++r) text += "111111....222222\n";
    // Many scouts: each patrol is an action, and each action pauses. Each
    // troop has a hex of its own (a map with two on one hex is refused).
    for (int i = 0; i < 8; ++i) {
        text += "troop 0 305 " + std::to_string(1 + i % 4) + " " + std::to_string(1 + i) + "\n";
        text += "troop 1 305 " + std::to_string(11 + i % 4) + " " + std::to_string(1 + i) + "\n";
    }
    for (const char* troop : {"0 391 2 10", "0 302 3 6", "1 391 13 10", "1 302 12 7"})
        text += std::string("troop ") + troop + "\n";
    return scenarioImage(text);
}

std::vector<uint8_t> bytesOf(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

struct FindProgress {
    DWORD process;
    HWND found;
};

HWND findProgressWindow(DWORD process)
{
    FindProgress f{process, nullptr};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto* f = reinterpret_cast<FindProgress*>(p);
            char name[64] = {};
            GetClassNameA(w, name, sizeof name);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == f->process && std::string(name) == VNQCThinkProgressWindow::kClassName && IsWindowVisible(w)) {
                f->found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&f));
    return f.found;
}

// The window's pixels as the display shows them, top row first.
std::vector<COLORREF> grab(HWND window, int& w, int& h)
{
    RECT r{};
    GetWindowRect(window, &r);
    w = r.right - r.left;
    h = r.bottom - r.top;
    std::vector<COLORREF> px;
    if (!readDisplayPixels(r, px)) px.assign(static_cast<size_t>(w) * h, 0);
    return px;
}

void writeShot(const std::vector<COLORREF>& px, int w, int h, const std::string& path)
{
    writePictureBmp(pictureFromPixels(px, w, h), path);
}

std::vector<COLORREF> buttonPixels(const std::vector<COLORREF>& px, int w)
{
    std::vector<COLORREF> out;
    const RECT b = VNQCThinkProgressWindow::kButton;
    if (px.size() < static_cast<size_t>(b.bottom) * w) return out;
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x) out.push_back(px[static_cast<size_t>(y) * w + x]);
    return out;
}

// The button's released faces as the window's picture sheet holds them:
// the pause face while the computer runs, the resume face while it waits.
// The display is compared with these rather than with an earlier capture,
// which may have caught the window covered or not yet drawn.
struct ButtonFaces {
    std::vector<COLORREF> running, paused;
};

bool loadButtonFaces(const std::string& sheetFile, ButtonFaces& faces)
{
    HBITMAP sheet = static_cast<HBITMAP>(LoadImageA(nullptr, sheetFile.c_str(), IMAGE_BITMAP, 0, 0,
                                                    LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (!sheet) return false;
    BITMAP info{};
    GetObjectA(sheet, sizeof info, &info);
    BITMAPINFO want{};
    want.bmiHeader.biSize = sizeof want.bmiHeader;
    want.bmiHeader.biWidth = info.bmWidth;
    want.bmiHeader.biHeight = -info.bmHeight;
    want.bmiHeader.biPlanes = 1;
    want.bmiHeader.biBitCount = 32;
    std::vector<uint32_t> px(static_cast<size_t>(info.bmWidth) * info.bmHeight);
    HDC dc = GetDC(nullptr);
    const int rows = GetDIBits(dc, sheet, 0, info.bmHeight, px.data(), &want, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    DeleteObject(sheet);
    if (rows != info.bmHeight || info.bmWidth < 296 || info.bmHeight < 184) return false;
    auto face = [&](int sx, int sy) {
        std::vector<COLORREF> out;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 48; ++x) {
                const uint32_t c = px[static_cast<size_t>(sy + y) * info.bmWidth + sx + x];
                out.push_back(RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
            }
        return out;
    };
    faces.running = face(200, 160);
    faces.paused = face(248, 160);
    return faces.running != faces.paused;
}

// A click on the button as the window receives it (input injected from
// another process does not reach the program under Wine).
void clickButton(HWND window)
{
    const RECT b = VNQCThinkProgressWindow::kButton;
    const LPARAM at = MAKELPARAM((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(window, WM_LBUTTONUP, 0, at);
}

std::string shotsFolder()
{
    char folder[MAX_PATH] = {};
    return GetEnvironmentVariableA("VNQ_NOTICE_SHOTS", folder, MAX_PATH) ? folder : "";
}

// The watched game started in the program from its copy; the main window,
// or null when the program did not come up.
HWND startWatchedGame(ProgramCopy& copy, GameProgram& program)
{
    copy.storePlayMode(1);
    // A pause after every action keeps the think itself long enough to be caught.
    const std::string ini = copy.file("wargame.ini");
    WritePrivateProfileStringA("Environment", "SleepInterval", "1", ini.c_str());
    WritePrivateProfileStringA("Environment", "SleepTime", "150", ini.c_str());
    std::string folder = copy.programFile();
    folder.resize(folder.find_last_of('\\') + 1);
    setDataFolderOverride(folder);
    copy.write("zqmap\\watch.ds3", busyScenario());
    setDataFolderOverride("");
    copy.write("scenariomap.dat", bytesOf("観戦,watch.ds3,0," + std::to_string(kRoot) + "," + std::to_string(kNode) +
                                          ",0,0,0,0,二国の観戦\r\n"));
    if (!program.startWith(copy.programFile(), "")) return nullptr;
    HWND main = program.waitForMainWindow(15000);
    if (main) PostMessageA(main, WMUS_OPEN_SCENARIO_BY_ID, kRoot, kNode);
    return main;
}

}  // namespace

TEST(ThinkProgressProgram, TheButtonPausesAndResumesTheComputersTurn)
{
    ProgramCopy copy;
    ASSERT_TRUE(copy.isComplete());
    GameProgram program;
    HWND main = startWatchedGame(copy, program);
    ASSERT_NE(main, nullptr);
    ButtonFaces faces;
    ASSERT_TRUE(loadButtonFaces(copy.file("zqbmp\\think.bmp"), faces));
    // A turn may end between the look and the click: the next turn's
    // window is tried then.
    HWND think = nullptr;
    int w = 0, h = 0;
    auto shows = [&](const std::vector<COLORREF>& face) {
        return IsWindow(think) && buttonPixels(grab(think, w, h), w) == face;
    };
    const std::string shots = shotsFolder();
    bool pausedSeen = false;
    for (int attempt = 0; attempt < 6 && !pausedSeen; ++attempt) {
        ASSERT_TRUE(pumpUntil([&] { return (think = findProgressWindow(program.processId())) != nullptr; }, 30000))
            << describeWindowsOf(program.processId()) << program.waitForBox(nullptr, 0).text;
        RECT r{};
        GetWindowRect(think, &r);
        EXPECT_EQ(r.right - r.left, VNQCThinkProgressWindow::kWidth);
        EXPECT_EQ(r.bottom - r.top, VNQCThinkProgressWindow::kHeight);
        if (!pumpUntil([&] { return !IsWindow(think) || shows(faces.running); }, 10000) || !IsWindow(think)) continue;
        if (!shots.empty()) {
            const std::vector<COLORREF> px = grab(think, w, h);
            writeShot(px, w, h, shots + "\\think_running.bmp");
        }
        // Pause: the button takes the resume face and stays so. (A click
        // while a battle is shown is not taken: the next turn's window is
        // tried then.)
        clickButton(think);
        pumpUntil([&] { return !IsWindow(think) || shows(faces.paused); }, 8000);
        pausedSeen = shows(faces.paused);
    }
    ASSERT_TRUE(pausedSeen);
    pumpFor(1500);
    ASSERT_TRUE(IsWindow(think)) << "the paused turn went on";
    if (!shots.empty()) {
        const std::vector<COLORREF> px = grab(think, w, h);
        writeShot(px, w, h, shots + "\\think_paused.bmp");
    }

    // Resume: the turn goes on to its end. (The faces after the first are
    // not compared: in full runs the display showed neither face there at
    // times, while the window and the turn behaved.)
    clickButton(think);
    // The rest of the turn pauses after each of its many actions: on a
    // loaded machine it runs well past half a minute.
    EXPECT_TRUE(pumpUntil([&] { return !IsWindow(think); }, 120000));

    PostMessageA(main, WM_CLOSE, 0, 0);
    // The close asks whether to save the running game first: No ends it
    // unsaved.
    pumpUntil([&] {
        ProgramBox box = program.waitForBox(nullptr, 0);
        if (box.window) program.answer(box.window, GetDlgItem(box.window, IDNO) ? IDNO : IDOK);
        return WaitForSingleObject(program.process(), 0) == WAIT_OBJECT_0;
    }, 15000);
    EXPECT_GE(program.waitForExit(10000), 0);
}

// The Game menu's 停止 stops the computer's turn as the window's button
// does, and its 再開 lets the turn go on to its end. With VNQ_NOTICE_SHOTS
// the stopped turn's screen is written as "think_menu_stopped.bmp" and the
// open Game menu as "think_menu_resume.bmp".
TEST(ThinkProgressProgram, TheGameMenuStopsAndResumesTheComputersTurn)
{
    ProgramCopy copy;
    ASSERT_TRUE(copy.isComplete());
    GameProgram program;
    HWND main = startWatchedGame(copy, program);
    ASSERT_NE(main, nullptr);
    ButtonFaces faces;
    ASSERT_TRUE(loadButtonFaces(copy.file("zqbmp\\think.bmp"), faces));
    HWND think = nullptr;
    int w = 0, h = 0;
    auto shows = [&](const std::vector<COLORREF>& face) {
        return IsWindow(think) && buttonPixels(grab(think, w, h), w) == face;
    };
    // 停止 while a battle is shown is the battle's: the next turn's window
    // is tried then.
    bool stopped = false;
    for (int attempt = 0; attempt < 6 && !stopped; ++attempt) {
        ASSERT_TRUE(pumpUntil([&] { return (think = findProgressWindow(program.processId())) != nullptr; }, 30000))
            << describeWindowsOf(program.processId()) << program.waitForBox(nullptr, 0).text;
        if (!pumpUntil([&] { return !IsWindow(think) || shows(faces.running); }, 10000) || !IsWindow(think)) continue;
        PostMessageA(main, WM_COMMAND, ID_STOP, 0);
        pumpUntil([&] { return !IsWindow(think) || shows(faces.paused); }, 8000);
        stopped = shows(faces.paused);
    }
    ASSERT_TRUE(stopped);
    pumpFor(1500);
    ASSERT_TRUE(IsWindow(think)) << "the stopped turn went on";
    // The main window as the display shows it, with VNQ_NOTICE_SHOTS.
    auto shotOfMain = [&, shots = shotsFolder()](const char* name) {
        RECT r{};
        GetWindowRect(main, &r);
        std::vector<COLORREF> px;
        if (!shots.empty() && readDisplayPixels(r, px))
            writeShot(px, r.right - r.left, r.bottom - r.top, shots + "\\" + name + ".bmp");
    };
    shotOfMain("think_menu_stopped");
    // 再開 from the Game menu itself: Alt+G opens it with 再開(&R) on
    // offer, and its R chooses it. The turn goes on to its end and the
    // window goes.
    PostMessageA(main, WM_SYSCOMMAND, SC_KEYMENU, 'g');
    HWND menu = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (menu = visibleWindowOfProcess("#32768", program.processId())) != nullptr; },
                          10000))
        << "the Game menu";
    pumpFor(500);
    shotOfMain("think_menu_resume");
    PostMessageA(main, WM_CHAR, 'r', 1);
    EXPECT_TRUE(pumpUntil([&] { return !IsWindowVisible(menu); }, 10000)) << "the menu closed with its choice";
    EXPECT_TRUE(pumpUntil([&] { return !IsWindow(think) || shows(faces.running); }, 15000));
    EXPECT_TRUE(pumpUntil([&] { return !IsWindow(think); }, 120000));

    PostMessageA(main, WM_CLOSE, 0, 0);
    pumpUntil([&] {
        ProgramBox box = program.waitForBox(nullptr, 0);
        if (box.window) program.answer(box.window, GetDlgItem(box.window, IDNO) ? IDNO : IDOK);
        return WaitForSingleObject(program.process(), 0) == WAIT_OBJECT_0;
    }, 15000);
    EXPECT_GE(program.waitForExit(10000), 0);
}
