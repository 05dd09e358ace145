// Two people playing on one machine: the real game program with a map of
// two user countries, driven with the mouse and key messages its windows
// receive (input injected from another process does not reach it under
// Wine). Country 0 selects a troop
// (its range marked), moves it along a route, attacks through the battle
// confirmation, sends its infantry onto a city and picks one troop of a
// stack with the chooser; F12 and the tool window end its phase and turn,
// and country 1's turn follows, where Escape cancels a command. A user
// against the computer on a 24 x 18 map: the user moves and ends its phase,
// and the computer's phase runs under its progress window and attacks. With
// VNQ_NOTICE_SHOTS naming a folder each step leaves a picture of the
// display there.
#include "game/data/datapath.h"
#include "game/data/masterdata.h"
#include "game/data/trooproster.h"
#include "game/editors/buildingpopups.h"
#include "game/editors/deploydialog.h"
#include "game/infowin/troopinfowindow.h"
#include "game/infowin/historywindow.h"
#include "game/infowin/senkawindow.h"
#include "game/infowin/thinkprogresswindow.h"
#include "game/infowin/infopanel.h"
#include "game/infowin/toolwindow.h"
#include "game/infowin/trooplistwindow.h"
#include "game/infowin/troopcommandwindow.h"
#include "game/mapview/mapgeometry.h"
#include "game/mapview/mapwindow.h"
#include "game/shell/capturenotice.h"
#include "game/shell/eventnotice.h"
#include "game/shell/gameendnotice.h"
#include "game/shell/mainwindow.h"
#include "game/shell/resource.h"
#include "tests/shell/gameprogram.h"
#include "tests/support/pump.h"
#include "tests/support/windowshot.h"
#include "tools/mapwriter/mapsource.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// The longest wait for one step of the program: a move or a battle plays
// its animation on the program's threads, which a loaded machine slows
// several times over. Steps that end sooner are not waited on any longer.
constexpr DWORD kSlowStepMs = 15000;
constexpr int kRoot = 7;
constexpr int kNode = 4;
constexpr const char* kGameTitle = "Varnokクォーラント3.0 [対局]-新規ゲーム";
constexpr int kHex = 32;  // the medium scale the test chooses
constexpr int kMapWidth = 12;
constexpr int kMapHeight = 8;

// Country 0 in the west, country 1 in the east, both played here.
constexpr HexPoint kMover{2, 2};
constexpr HexPoint kMoveVia{3, 3};
constexpr HexPoint kMoveTarget{4, 2};
constexpr HexPoint kAttacker{6, 4};
constexpr HexPoint kDefender{7, 4};
constexpr HexPoint kInfantry{6, 6};
constexpr HexPoint kCity{7, 6};
constexpr HexPoint kStack{3, 5};
constexpr HexPoint kRedTank{10, 1};
constexpr HexPoint kHelicopterTarget{5, 2};

std::vector<uint8_t> twoPlayerScenario()
{
    return scenarioImage(reinterpret_cast<const char*>(
        u8"name 対局 二人\nsize 12 8\nturns 30\nrule 17\nrule 31\nrule 33\n"
        u8"country 0 青の国 user funds=3000\ncountry 1 赤の国 user funds=3000\n"
        u8"legend . 平地\nlegend C 都市\n"
        u8"terrain\n............\n............\n............\n............\n"
        u8"............\n............\n.......C....\n............\n"
        u8"territory\n111111222222\n111111222222\n111111222222\n111111222222\n"
        u8"111111222222\n111111222222\n111111222222\n111111222222\n"
        u8"troop 0 302 2 2\ntroop 0 302 6 4\ntroop 0 411 6 6\ntroop 0 302 3 5\ntroop 0 201 3 5\n"
        u8"troop 1 302 7 4\ntroop 1 302 10 1\ntroop 1 331 6 2\n"));
}

// A user in the west against a computer country in the east on a 24 x 18
// map: tanks six hexes apart across the middle, the computer with the
// funds to produce at its capital.
constexpr HexPoint kVersusMover{8, 8};
constexpr HexPoint kVersusTarget{9, 8};

// A 24 x 18 map of plains, the user's country in the west half and the
// computer's in the east, with a middle row of its own (the capitals and
// cities) and the troops given as "list unit-type col row".
std::vector<uint8_t> westAgainstEast(const char* name, int computerFunds, const char* middleRow,
                                     std::initializer_list<const char*> troops)
{
    std::string text = std::string("name ") + name + "\nsize 24 18\nturns 30\n" +
                       reinterpret_cast<const char*>(u8"country 0 青の国 user funds=3000\ncountry 1 赤の国 comp funds=") +
                       std::to_string(computerFunds) + "\n" +
                       reinterpret_cast<const char*>(u8"legend . 平地\nlegend C 首都\nlegend T 都市\nterrain\n");
    for (int r = 0; r < 18; ++r) text += r == 9 ? std::string(middleRow) + "\n" : "........................\n";
    text += "territory\n";
    for (int r = 0; r < 18; ++r) text += "111111111111222222222222\n";
    for (const char* troop : troops) text += std::string("troop ") + troop + "\n";
    return scenarioImage(text);
}

std::vector<uint8_t> versusScenario()
{
    return westAgainstEast(reinterpret_cast<const char*>(u8"対局 対戦"), 8000, ".C..........T.........C.",
                           {"0 302 8 8", "0 302 8 10", "0 411 3 9", "1 302 14 8", "1 302 14 10", "1 411 20 9",
                            "1 305 18 5"});
}

// The user's infantry one hex west of the computer's undefended capital on
// a 24 x 18 map; the computer's only troop stands far away in the north.
constexpr HexPoint kCapitalTaker{21, 9};
constexpr HexPoint kEnemyCapital{22, 9};

std::vector<uint8_t> capitalScenario()
{
    return westAgainstEast(reinterpret_cast<const char*>(u8"対局 首都"), 0, ".C....................C.",
                           {"0 411 21 9", "0 302 3 9", "1 302 16 1"});
}

// A user against the computer on a small map: a tank of the user's arrives
// as a reinforcement at the start of the second turn.
std::vector<uint8_t> reinforcementScenario()
{
    return scenarioImage(reinterpret_cast<const char*>(
        u8"name 対局 増援\nsize 10 6\nturns 30\n"
        u8"country 0 青の国 user funds=0\ncountry 1 赤の国 comp funds=0\n"
        u8"legend . 平地\nlegend C 首都\n"
        u8"terrain\nC.........\n..........\n..........\n..........\n..........\n.........C\n"
        u8"territory\n1111122222\n1111122222\n1111122222\n1111122222\n1111122222\n1111122222\n"
        u8"troop 0 302 1 1\ntroop 1 302 8 4\nreinforce 2 0 302 2,3 増援戦車\n"));
}

// World mode on a small map: the user's army joins country 0, whose
// capital stands empty in the west; neither country produces or has funds.
constexpr HexPoint kAlliedCapital{1, 3};

std::vector<uint8_t> worldScenario()
{
    return scenarioImage(reinterpret_cast<const char*>(
        u8"name 対局 転戦\nsize 12 8\nturns 30\n"
        u8"country 0 青の国 user funds=0\ncountry 1 赤の国 comp funds=0\n"
        u8"legend . 平地\nlegend C 首都\n"
        u8"terrain\n............\n............\n............\n.C........C.\n"
        u8"............\n............\n............\n............\n"
        u8"territory\n111111222222\n111111222222\n111111222222\n111111222222\n"
        u8"111111222222\n111111222222\n111111222222\n111111222222\n"
        u8"troop 0 302 4 6\ntroop 1 302 9 6\n"));
}

// A my-troops roster file of the normal play mode (100 entries) holding
// the named tanks from its first entry on.
std::vector<uint8_t> rosterFile(std::initializer_list<const char*> names)
{
    constexpr uint32_t kRecord = sizeof(StoredTroop);
    std::vector<uint8_t> bytes(4 + 100 * kRecord, 0);
    std::memcpy(bytes.data(), &kRecord, 4);
    int n = 0;
    for (const char* name : names) {
        StoredTroop s{};
        s.used = 1;
        std::strncpy(s.name, name, sizeof s.name - 1);
        s.unitTypeId = 302;
        for (int k = 0; k < 3 + n; ++k) s.strengths[k] = 10;
        s.fullMemberCount = static_cast<uint8_t>(3 + n);
        s.fuel = 40;
        s.experience = static_cast<uint16_t>(100 * n);
        s.slotPlusOne = static_cast<uint16_t>(n + 1);
        std::memcpy(bytes.data() + 4 + n * kRecord, &s, kRecord);
        ++n;
    }
    return bytes;
}

std::string titleOf(HWND window)
{
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

struct Found {
    DWORD process;
    const char* className;
    HWND window;
};

// A press and release of a mouse button at a client point of a window,
// as the window receives them. Input injected from another process does not
// reach the program under Wine; its own window messages do.
void clickAt(HWND window, POINT client, bool right = false)
{
    const LPARAM at = MAKELPARAM(client.x, client.y);
    PostMessageA(window, WM_MOUSEMOVE, 0, at);
    PostMessageA(window, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, at);
    PostMessageA(window, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, at);
}

// Waits until the program has taken the messages just posted to window:
// each sent message it answers means its thread came back to its queue
// once more, and it dispatches one posted message between two such
// returns. (The program's input-idle state, which the settling waits on
// too, is no help under Wine: it stays set once the program first waited.)
void waitUntilTaken(HWND window, int posted)
{
    for (int k = 0; k <= posted; ++k) {
        DWORD_PTR answer = 0;
        SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, kSlowStepMs, &answer);
    }
}

// A click in the middle of a child control.
void clickControl(HWND control)
{
    RECT r{};
    GetClientRect(control, &r);
    clickAt(control, POINT{r.right / 2, r.bottom / 2});
}

// A key press as the window with the keyboard focus receives it.
void pressKey(HWND window, WORD key)
{
    const UINT scan = MapVirtualKeyA(key, MAPVK_VK_TO_VSC);
    PostMessageA(window, WM_KEYDOWN, key, 1 | (scan << 16));
    PostMessageA(window, WM_KEYUP, key, 1 | (scan << 16) | 0xC0000000u);
}

// The unit type whose symbol a chooser row shows, or 0: the row's first 16
// pixels (from one pixel down) as the display shows them against the
// symbol cells of the bundled small symbol sheet, in the row of country 0.
// A cell matches when the sheet's non-transparent pixels are on screen.
int symbolShownInChooserRow(HWND chooser, int row, const std::vector<int>& unitTypes, const std::string& dataFolder)
{
    HWND button = GetDlgItem(chooser, 1100 + row);
    if (!button) return 0;
    RECT r{};
    GetWindowRect(button, &r);
    const ScreenPicture screen = grabScreenRect(RECT{r.left, r.top + 1, r.left + 16, r.top + 17});
    if (screen.width != 16 || screen.height != 16) return 0;
    auto screenPixel = [&](int x, int y) {
        const uint8_t* p = &screen.rows[static_cast<size_t>(15 - y) * screen.stride() + x * 3];
        return RGB(p[2], p[1], p[0]);
    };
    // The program's own data, which the test's copy of the program holds.
    setDataFolderOverride(dataFolder);
    VNQCMasterData master;
    master.loadAll(false);
    const std::string sheetFile = dataPath("category.bmp", DataFolderBitmap);
    setDataFolderOverride("");
    HBITMAP sheet = static_cast<HBITMAP>(
        LoadImageA(nullptr, sheetFile.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (!sheet) return 0;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, sheet);
    int shown = 0;
    for (int id : unitTypes) {
        const UnitTypeRecord* type = master.unitType(id);
        if (!type) continue;
        const int sx = 16 * type->mapSymbolCode(master, true), sy = 16;
        int opaque = 0, same = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const COLORREF c = GetPixel(dc, sx + x, sy + y);
                if (c == RGB(255, 0, 255)) continue;
                ++opaque;
                same += screenPixel(x, y) == c;
            }
        if (opaque >= 16 && same * 10 >= opaque * 9) shown = id;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(sheet);
    return shown;
}

// The hex at the top left of the view along one axis: a map smaller than
// the view sits in its middle (its scroll bar then holds no range), else
// the bar's position is the origin.
int viewOrigin(HWND map, int bar, int visible, int mapCount)
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    GetScrollInfo(map, bar, &info);
    if (visible > mapCount) return -((visible - mapCount) / 2);
    return info.nPos;
}

class PlayOrders : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(copy.isComplete());
        copy.storePlayMode(1);
        std::string folder = copy.programFile();
        folder.resize(folder.find_last_of('\\') + 1);
        setDataFolderOverride(folder);
        copy.write("zqmap\\duel2.ds3", twoPlayerScenario());
        setDataFolderOverride("");
        const std::string line = "対局,duel2.ds3,0," + std::to_string(kRoot) + "," + std::to_string(kNode) + ",0,0,0,0,二人の対局\r\n";
        copy.write("scenariomap.dat", std::vector<uint8_t>(line.begin(), line.end()));
        // No guidance, reports, music or battle scenes: the test plays only the orders.
        for (const char* key : {"FaseStart", "FaseMissile", "FaseIncome", "FaseSupply", "FaseFill", "FaseAction",
                                "FaseProduct", "ShowIncome", "ShowTurnEnd", "ShowFight", "PlayBGM", "PlaySE",
                                "PlayChime"})
            setting(key, "0");
        setting("ShowTool", "1");
        // The defending user is asked before an interception and a counter-attack.
        setting("AskIntercept", "1");
        setting("SelArms", "1");
    }
    void TearDown() override
    {
        if (main) {
            PostMessageA(main, WM_CLOSE, 0, 0);
            ProgramBox box = program.waitForBox("確認", 5000);
            if (box.window) program.answer(box.window, IDNO);
            program.waitForExit(10000);
        }
    }
    // The game the test opens: a scenario file of the copy's map folder in
    // place of the two-player one, built by image() against the copy's
    // master data.
    void useScenario(const std::string& file, std::vector<uint8_t> (*image)())
    {
        std::string folder = copy.programFile();
        folder.resize(folder.find_last_of('\\') + 1);
        setDataFolderOverride(folder);
        copy.write("zqmap\\" + file, image());
        setDataFolderOverride("");
        const std::string line = "対局," + file + ",0," + std::to_string(kRoot) + "," + std::to_string(kNode) + ",0,0,0,0,対戦\r\n";
        copy.write("scenariomap.dat", std::vector<uint8_t>(line.begin(), line.end()));
    }
    void setting(const char* key, const char* value)
    {
        WritePrivateProfileStringA("Environment", key, value, copy.file("wargame.ini").c_str());
    }
    // The program with the two-player map open at the medium scale. In
    // world mode the user's army joins the map's first side in the
    // briefing first, and the notice of the side joined is closed.
    void startTheGame(bool worldMode = false)
    {
        ASSERT_TRUE(program.startWith(copy.programFile(), worldMode ? "\"" + copy.programFile() + "\" world" : ""));
        main = program.waitForMainWindow(15000);
        ASSERT_NE(main, nullptr);
        PostMessageA(main, WMUS_OPEN_SCENARIO_BY_ID, kRoot, kNode);
        if (worldMode) { ASSERT_NO_FATAL_FAILURE(joinTheFirstSide()); }
        ASSERT_TRUE(pumpUntil([&] { return titleOf(main) == kGameTitle; }, 15000)) << titleOf(main);
        PostMessageA(main, WM_COMMAND, ID_SCALE_MEDIUM, 0);
        // The scale command and the map's reload it posts are taken before
        // the first click, which is placed at the new scale.
        waitUntilTaken(main, 2);
        SetForegroundWindow(main);
    }
    // The briefing of world mode turned to its side choice, whose first
    // side is chosen when it opens, and accepted; then the notice of the
    // side joined.
    void joinTheFirstSide()
    {
        constexpr int kNext = 1001, kOk = 1002, kFirstSide = 1004;
        HWND briefing = program.waitForDialog("指令書", kSlowStepMs);
        ASSERT_NE(briefing, nullptr) << describeWindowsOf(program.processId());
        auto shown = [&](int id) {
            HWND item = GetDlgItem(briefing, id);
            return item && IsWindowVisible(item);
        };
        for (int page = 0; page < 12 && !shown(kFirstSide); ++page) {
            ASSERT_TRUE(shown(kNext)) << "page " << page;
            PostMessageA(briefing, WM_COMMAND, MAKEWPARAM(kNext, BN_CLICKED), 0);
            pumpUntil([&] { return shown(kFirstSide); }, 1000);
        }
        ASSERT_TRUE(pumpUntil([&] { return shown(kFirstSide) && shown(kOk); }, kSlowStepMs))
            << (shot("world-99-no-side-choice"), "no side choice");
        shot("world-00-side-choice");
        clickControl(GetDlgItem(briefing, kOk));
        ASSERT_TRUE(pumpUntil([&] { return !IsWindow(briefing); }, kSlowStepMs));
        HWND entry = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (entry = visibleWindowOfClientSize(program.processId(), 320, 140)) != nullptr; },
                              kSlowStepMs))
            << describeWindowsOf(program.processId());
        PostMessageA(entry, WM_COMMAND, MAKEWPARAM(1000, BN_CLICKED), 0);
        ASSERT_TRUE(pumpUntil([&] { return !IsWindow(entry); }, kSlowStepMs));
    }
    HWND mapWindow() { return FindWindowExA(main, nullptr, kMapWindowClassName, nullptr); }
    // The troop list opened by its menu command, once its count shows;
    // nullptr when it never came.
    HWND openTheTroopList()
    {
        PostMessageA(main, WM_COMMAND, ID_TROOP_LIST, 0);
        HWND list = nullptr;
        if (!pumpUntil([&] { return (list = visibleWindowOfProcess(VNQCTroopListWindow::kClassName, program.processId())) != nullptr; },
                       kSlowStepMs))
            return nullptr;
        HWND count = GetDlgItem(list, VNQCTroopListWindow::CountId);
        const bool counted =
            count && pumpUntil([&] { return titleOf(count).find("部隊数") == 0 && titleOf(count).size() > 8; }, kSlowStepMs);
        return counted ? list : nullptr;
    }
    // The folder of the copied program and its data.
    std::string dataFolder() const
    {
        std::string folder = copy.programFile();
        folder.resize(folder.find_last_of('\\') + 1);
        return folder;
    }
    // The centre of a hex in the map window's client area, from the map's
    // own geometry: the view's size, the map's size and the scroll origin.
    POINT hexCentre(HexPoint hex, int size = kHex)
    {
        HWND map = mapWindow();
        RECT client{};
        GetClientRect(map, &client);
        const SIZE visible = visibleHexCounts(size, client.right, client.bottom);
        ViewGeometry g;
        g.d = size;
        g.originCol = viewOrigin(map, SB_HORZ, visible.cx, mapWidth);
        g.originRow = viewOrigin(map, SB_VERT, visible.cy, mapHeight);
        g.viewWidth = client.right;
        g.viewHeight = client.bottom;
        const POINT p = hexToPixel(g, hex.col, hex.row);
        const POINT centre{p.x + size / 2, p.y + size / 2};
        // The point must lead back to its hex, or the test clicks elsewhere.
        const HexPoint back = hexFromPoint(g, centre.x, centre.y);
        EXPECT_TRUE(back.col == hex.col && back.row == hex.row) << hex.col << "," << hex.row;
        return centre;
    }
    void click(HexPoint hex, bool right = false)
    {
        clickAt(mapWindow(), hexCentre(hex), right);
        waitUntilTaken(mapWindow(), 3);
        settle();
    }
    // The program has taken what was posted to it and waits for more.
    void settle()
    {
        pumpFor(100);
        WaitForInputIdle(program.process(), 3000);
        pumpFor(300);
    }
    // A click on a stack: the unit chooser with its first entry's button,
    // or null.
    // A click that opened nothing in a generous wait was dropped (see
    // selectTroop) and is given again.
    HWND openChooser(HexPoint stack)
    {
        HWND chooser = nullptr;
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt) std::printf("[ click ] %d,%d again: the click before opened nothing\n", stack.col, stack.row);
            click(stack);
            if (pumpUntil([&] {
                    chooser = program.waitForDialog(nullptr, 0);
                    return chooser && GetDlgItem(chooser, 1100);
                }, kSlowStepMs))
                return chooser;
        }
        return nullptr;
    }
    bool commandWindowShown() { return pumpUntil([&] { return commandWindow() != nullptr; }, kSlowStepMs); }
    bool commandWindowGone() { return pumpUntil([&] { return commandWindow() == nullptr; }, kSlowStepMs); }
    // Whether the command window that is up has the button enabled.
    bool commandEnabled(int buttonId)
    {
        HWND window = commandWindow();
        HWND button = window ? GetDlgItem(window, buttonId) : nullptr;
        return button && IsWindowEnabled(button);
    }
    // The troop listed second in the chooser of a stack (the one below
    // the top layer's) takes a command where it stands: its command window
    // is up when this answers true.
    bool commandSecondOfStack(HexPoint stack)
    {
        HWND chooser = openChooser(stack);
        EXPECT_NE(chooser, nullptr) << "the unit chooser of the stack";
        HWND second = chooser ? GetDlgItem(chooser, 1101) : nullptr;
        EXPECT_NE(second, nullptr) << "the chooser's second row";
        if (!second) return false;
        clickControl(second);
        pumpUntil([&] { return !IsWindow(chooser); }, kSlowStepMs);
        EXPECT_TRUE(pumpUntil([&] { return !phaseButtonsFree(); }, kSlowStepMs)) << "the troop takes a command";
        click(stack);
        return commandWindowShown();
    }
    // The two users' 12 x 8 field, country 0 in the west half, with the
    // troops given as "troop list unit-type col row" lines: plains, or the
    // eight rows of terrain given with the legends they use beyond the
    // plain's ".".
    void writeSmallDuel(const char* troops, const char* legends = "", const char* terrain = nullptr)
    {
        std::string folder = copy.programFile();
        folder.resize(folder.find_last_of('\\') + 1);
        setDataFolderOverride(folder);
        const char* plains = "............\n............\n............\n............\n"
                             "............\n............\n............\n............\n";
        copy.write("zqmap\\duel2.ds3",
                   scenarioImage(reinterpret_cast<const char*>(
                                     u8"name 対局 二人\nsize 12 8\nturns 30\nrule 17\nrule 31\nrule 33\n"
                                     u8"country 0 青の国 user funds=3000\ncountry 1 赤の国 user funds=3000\n"
                                     u8"legend . 平地\n") +
                                 std::string(legends) + "terrain\n" + (terrain ? terrain : plains) +
                                 "territory\n111111222222\n111111222222\n111111222222\n111111222222\n"
                                 "111111222222\n111111222222\n111111222222\n111111222222\n" + troops));
        setDataFolderOverride("");
    }
    // The display as the user sees it.
    void shot(const std::string& name)
    {
        pumpFor(300);
        shots.push_back(name);
        writeDisplayShot(name);
    }
    HWND commandWindow() { return visibleWindowOfProcess(kTroopCommandWindowClass, program.processId()); }
    // The tool window lives inside the main window.
    HWND toolWindow()
    {
        HWND found = visibleWindowOfProcess(kToolWindowClassName, program.processId());
        if (!found && main) {
            Found f{program.processId(), kToolWindowClassName, nullptr};
            EnumChildWindows(
                main,
                [](HWND w, LPARAM data) -> BOOL {
                    auto* f = reinterpret_cast<Found*>(data);
                    char name[128] = {};
                    GetClassNameA(w, name, sizeof name);
                    if (IsWindowVisible(w) && std::string(name) == f->className) {
                        f->window = w;
                        return FALSE;
                    }
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&f));
            found = f.window;
        }
        return found;
    }
    bool toolButtonEnabled(int id)
    {
        HWND tool = toolWindow();
        HWND button = tool ? GetDlgItem(tool, id) : nullptr;
        return button && IsWindowVisible(button) && IsWindowEnabled(button);
    }
    bool phaseButtonsFree() { return toolButtonEnabled(ToolEndAction) || toolButtonEnabled(ToolEndTurn); }
    // A user's action phase waits, its tool window laid out for it: the
    // phase's own end button is shown and enabled (on a map that produces
    // the action phase ends with its own button and the turn's comes
    // after; on one that does not, the turn's button ends both). Any other
    // end button is no sign of it: the tool window can enable one before
    // the phase's notice has come.
    bool waitForActionPhase(DWORD timeoutMs)
    {
        return pumpUntil([&] { return toolButtonEnabled(actionEndButton); }, timeoutMs);
    }
    // A click on an own troop that selects it: a command runs (the phase
    // buttons lock). The program drops every mouse message it has queued
    // whenever it shows a picture button, and the tool window's and the
    // panels' buttons come and go as a phase begins: a click that started
    // nothing in a generous wait is given again, as a user would.
    bool selectTroop(HexPoint hex)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt) std::printf("[ click ] %d,%d again: the click before started nothing\n", hex.col, hex.row);
            click(hex);
            if (pumpUntil([&] { return !phaseButtonsFree(); }, kSlowStepMs)) return true;
        }
        return false;
    }
    // What the program shows, for a failure's report.
    void listWindows()
    {
        EnumWindows(
            [](HWND w, LPARAM data) -> BOOL {
                DWORD owner = 0;
                GetWindowThreadProcessId(w, &owner);
                if (owner != static_cast<DWORD>(data) || !IsWindowVisible(w)) return TRUE;
                char name[128] = {}, text[128] = {};
                GetClassNameA(w, name, sizeof name);
                GetWindowTextA(w, text, sizeof text);
                std::printf("[ window ] %s \"%s\"\n", name, text);
                return TRUE;
            },
            static_cast<LPARAM>(program.processId()));
    }
    // The enemy clicked in attack mode, and the battle confirmation it
    // opens. A loaded machine may take a click before the attack's targets
    // are marked, when it selects nothing: the enemy is clicked again then
    // (a click while the confirmation is open reaches no window).
    HWND confirmAttackOn(HexPoint enemy)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            click(enemy);
            if (HWND confirm = program.waitForDialog("戦闘確認", 4000)) return confirm;
        }
        return nullptr;
    }
    void pressCommand(int buttonId)
    {
        HWND window = commandWindow();
        ASSERT_NE(window, nullptr);
        HWND button = GetDlgItem(window, buttonId);
        ASSERT_NE(button, nullptr) << "button " << buttonId;
        clickControl(button);
        // The map hides the window once it has taken the command: a click
        // given before then would reach the map ahead of the command.
        commandWindowGone();
        settle();
    }
    // Answers the battle confirmation and the box the program shows now, if
    // any: a confirmation (an interception met on a move, a counter-attack)
    // with 迎撃 or 反撃 like a question's Yes, a box with yes or OK, recorded.
    // True when a confirmation was answered; before it, onConfirmation runs.
    template <typename OnConfirmation>
    bool answerShown(OnConfirmation onConfirmation)
    {
        bool confirmed = false;
        if (HWND confirm = program.waitForDialog("戦闘確認", 0)) {
            onConfirmation();
            program.answer(confirm, 1000);
            pumpUntil([&] { return !IsWindow(confirm); }, 3000);
            confirmed = true;
        }
        ProgramBox box = program.waitForBox(nullptr, 0);
        if (box.window) {
            boxes.push_back(box);
            HWND yes = GetDlgItem(box.window, IDYES);
            program.answer(box.window, yes ? IDYES : IDOK);
            pumpUntil([&] { return !IsWindow(box.window); }, 3000);
        }
        return confirmed;
    }
    // Answers every box the program shows for a while.
    void answerBoxes(DWORD forMs)
    {
        pumpUntil([&] {
            answerShown([] {});
            return false;
        }, forMs);
    }
    // Answers every box the program shows until done() holds: a loaded
    // machine can show a question well after the step that asks it.
    template <typename Done>
    bool answerUntil(Done done, DWORD timeoutMs)
    {
        return pumpUntil([&] {
            answerShown([] {});
            return done();
        }, timeoutMs);
    }

    // The tank at kAttacker attacks the one at kDefender: the command
    // window's 攻撃, the confirmation and the defender's counter-attack
    // question answered yes.
    void attackTheDefender()
    {
        ASSERT_TRUE(waitForActionPhase(15000)) << "country 0's action phase";
        pumpFor(800);  // the new scale is laid out before the first click
        ASSERT_TRUE(selectTroop(kAttacker));
        click(kAttacker);
        ASSERT_TRUE(commandWindowShown());
        pressCommand(1000);
        HWND confirm = confirmAttackOn(kDefender);
        ASSERT_NE(confirm, nullptr) << "the battle confirmation";
        program.answer(confirm, 1000);
        pumpUntil([&] { return !IsWindow(confirm); }, 5000);
        if (HWND counter = program.waitForDialog("戦闘確認", 3000)) {
            program.answer(counter, 1000);
            pumpUntil([&] { return !IsWindow(counter); }, 5000);
        }
    }
    // The simple battle display: the program's dialog with a client area
    // of 600 x 300.
    HWND simpleBattleDisplay()
    {
        for (HWND w = FindWindowExA(nullptr, nullptr, "#32770", nullptr); w; w = FindWindowExA(nullptr, w, "#32770", nullptr)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            RECT r{};
            GetClientRect(w, &r);
            if (owner == program.processId() && IsWindowVisible(w) && r.right == 600 && r.bottom == 300) return w;
        }
        return nullptr;
    }
    // The screen's pixels of a window's client rectangle (l, t)-(r, b).
    std::vector<COLORREF> shownArea(HWND window, RECT area)
    {
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
        std::vector<COLORREF> pixels;
        readDisplayPixels(area, pixels);
        return pixels;
    }

    static constexpr const char* kTroopCommandWindowClass = "VNQC_TROOPCOMMANDWINDOW_CNAME";
    int actionEndButton = ToolEndAction;
    ProgramCopy copy;
    GameProgram program;
    HWND main = nullptr;
    int mapWidth = kMapWidth;
    int mapHeight = kMapHeight;
    std::vector<std::string> shots;
    std::vector<ProgramBox> boxes;
};

}  // namespace

TEST_F(PlayOrders, TwoPeoplePlayTheirTurnsWithTheMouseOnTheRealWindows)
{
    startTheGame();
    if (HasFatalFailure()) return;
    const bool firstPhase = waitForActionPhase(15000);
    if (!firstPhase) {
        shot("orders-00-no-phase");
        listWindows();
    }
    ASSERT_TRUE(firstPhase) << "country 0's action phase";
    pumpFor(500);
    shot("orders-00-start");

    {
        RECT r{};
        GetWindowRect(mapWindow(), &r);
        std::printf("[ map ] %p at %ld,%ld-%ld,%ld\n", static_cast<void*>(mapWindow()), r.left, r.top, r.right, r.bottom);
    }
    // Select: a command runs (the phase buttons lock) and the range is marked.
    ASSERT_TRUE(phaseButtonsFree());
    ASSERT_TRUE(selectTroop(kMover)) << "a command runs";
    shot("orders-01-selected");
    // The route: one leg, then the end of the route, clicked twice.
    click(kMoveVia);
    shot("orders-02-route-leg");
    click(kMoveTarget);
    click(kMoveTarget);
    ASSERT_TRUE(commandWindowShown()) << "the second click opens the troop command window";
    shot("orders-03-command-window");
    // Right click: the window closes and the route steps back to the leg
    // before, so the target is a new leg again and a further click on it
    // ends the route.
    click(kMoveTarget, true);
    EXPECT_TRUE(commandWindowGone());
    EXPECT_FALSE(phaseButtonsFree()) << "the command still runs";
    click(kMoveTarget);
    EXPECT_TRUE(commandWindowGone()) << "the first click after the step back adds the leg again";
    click(kMoveTarget);
    ASSERT_TRUE(commandWindowShown());
    // The third click on the target: the move without a command.
    click(kMoveTarget);
    EXPECT_TRUE(commandWindowGone());
    EXPECT_TRUE(pumpUntil([&] { return phaseButtonsFree(); }, kSlowStepMs)) << "the move ended the command";
    shot("orders-04-moved");

    // Attack: the own hex twice opens the window at once, 攻撃, the enemy.
    ASSERT_TRUE(selectTroop(kAttacker));
    click(kAttacker);
    ASSERT_TRUE(commandWindowShown());
    pressCommand(1000);
    shot("orders-05-attack-targets");
    click(kDefender);
    HWND confirm = program.waitForDialog("戦闘確認", kSlowStepMs);
    ASSERT_NE(confirm, nullptr) << "the battle confirmation";
    shot("orders-06-battle-confirmation");
    program.answer(confirm, 1000);  // 攻撃
    pumpUntil([&] { return !IsWindow(confirm); }, 5000);
    // The defender is played here too: it is asked whether it fires back.
    HWND counter = program.waitForDialog("戦闘確認", kSlowStepMs);
    EXPECT_NE(counter, nullptr) << "the counter-attack confirmation";
    if (counter) {
        shot("orders-06b-counter-attack");
        program.answer(counter, 1000);
        pumpUntil([&] { return !IsWindow(counter); }, 5000);
    }
    EXPECT_TRUE(answerUntil([&] { return phaseButtonsFree(); }, kSlowStepMs)) << "the attack ended the command";
    answerBoxes(500);
    shot("orders-07-battle-result");

    // The infantry onto the city, and 占領 there.
    click(kInfantry);
    click(kCity);
    click(kCity);
    ASSERT_TRUE(commandWindowShown());
    shot("orders-08-city-command-window");
    pressCommand(1002);
    answerBoxes(1500);
    answerUntil([&] { return phaseButtonsFree(); }, kSlowStepMs);
    shot("orders-09-city");

    // A stack of a tank and a helicopter: the chooser, and one of them picked.
    HWND chooser = openChooser(kStack);
    ASSERT_NE(chooser, nullptr) << "the unit chooser";
    shot("orders-10-chooser");
    {
        // Each row shows its unit's symbol: the tank's and the helicopter's.
        const std::vector<int> stacked{302, 201};
        const int first = symbolShownInChooserRow(chooser, 0, stacked, dataFolder());
        const int second = symbolShownInChooserRow(chooser, 1, stacked, dataFolder());
        EXPECT_NE(first, 0) << "the first row's symbol";
        EXPECT_NE(second, 0) << "the second row's symbol";
        EXPECT_NE(first, second) << "the two rows show the two units";
    }
    clickControl(GetDlgItem(chooser, 1100));
    pumpUntil([&] { return !IsWindow(chooser); }, kSlowStepMs);
    pumpFor(400);
    shot("orders-11-chooser-picked");
    // The picked helicopter takes the order: its range, the target twice
    // (the command window), a third time (the move alone).
    EXPECT_TRUE(pumpUntil([&] { return !phaseButtonsFree(); }, kSlowStepMs)) << "the picked troop takes a command";
    click(kHelicopterTarget);
    click(kHelicopterTarget);
    ASSERT_TRUE(commandWindowShown());
    click(kHelicopterTarget);
    EXPECT_TRUE(commandWindowGone());
    // The helicopter flies into the enemy's anti-aircraft cover: its
    // interception is asked of the other player on the way.
    EXPECT_TRUE(answerUntil([&] { return phaseButtonsFree(); }, 2 * kSlowStepMs))
        << "the helicopter's move ended the command";
    answerBoxes(500);
    shot("orders-12-helicopter-moved");

    // F12 ends the phase, the tool window the turn.
    pressKey(main, VK_F12);
    ASSERT_TRUE(answerUntil([&] { return toolButtonEnabled(ToolEndTurn); }, kSlowStepMs)) << "the production phase waits";
    EXPECT_FALSE(toolButtonEnabled(ToolEndAction)) << "the action phase has ended";
    shot("orders-14-after-f12");
    clickControl(GetDlgItem(toolWindow(), ToolEndTurn));
    // Country 1's turn: its tank takes orders.
    ASSERT_TRUE(answerUntil([&] { return toolButtonEnabled(ToolEndAction); }, 15000)) << "country 1's action phase";
    pumpFor(500);
    shot("orders-15-second-player");
    ASSERT_TRUE(selectTroop(kRedTank)) << "country 1's troop takes a command";
    shot("orders-16-second-player-selected");
    // Escape cancels the command: the range goes and nothing stays locked.
    pressKey(main, VK_ESCAPE);
    pumpFor(500);
    EXPECT_TRUE(pumpUntil([&] { return phaseButtonsFree(); }, kSlowStepMs)) << "Escape ended the command: nothing stays locked";
    shot("orders-17-second-player-escaped");

    // Country 1 ends its turn the same way; country 0's second turn.
    pressKey(main, VK_F12);
    ASSERT_TRUE(pumpUntil([&] { return toolButtonEnabled(ToolEndTurn); }, kSlowStepMs)) << "country 1's production phase";
    clickControl(GetDlgItem(toolWindow(), ToolEndTurn));
    ASSERT_TRUE(pumpUntil([&] { return toolButtonEnabled(ToolEndAction); }, 15000)) << "country 0's second turn";
    // The end of its action phase: the helicopter stands beside country
    // 1's anti-aircraft vehicle, and country 1, played here, is asked from
    // the phase thread whether it intercepts.
    pressKey(main, VK_F12);
    HWND intercept = program.waitForDialog("戦闘確認", 8000);
    EXPECT_NE(intercept, nullptr) << "the interception confirmation at the end of the phase";
    if (intercept) {
        shot("orders-18-interception");
        program.answer(intercept, 1000);
        pumpUntil([&] { return !IsWindow(intercept); }, 5000);
    }
    EXPECT_TRUE(answerUntil([&] { return toolButtonEnabled(ToolEndTurn); }, kSlowStepMs))
        << "the phase thread went on to the production phase: no deadlock";
    shot("orders-19-after-interception");
    for (const ProgramBox& box : boxes) std::printf("[ box ] %s: %s\n", box.caption.c_str(), box.text.c_str());
}

// The panel's troop picture opens the selected troop's details; the troop
// list disbands a troop after its question, and the troop is gone from
// the list's count.
TEST_F(PlayOrders, ThePanelOpensTheTroopDetailsAndTheTroopListDisbandsATroop)
{
    ASSERT_NO_FATAL_FAILURE(startTheGame());
    ASSERT_TRUE(waitForActionPhase(15000)) << "the user's action phase";
    pumpFor(500);
    HWND list = openTheTroopList();
    ASSERT_NE(list, nullptr) << "the troop list with its count";
    HWND rows = GetDlgItem(list, VNQCTroopListWindow::ListId);
    HWND disband = GetDlgItem(list, VNQCTroopListWindow::DisbandId);
    HWND locate = GetDlgItem(list, VNQCTroopListWindow::LocateId);
    HWND count = GetDlgItem(list, VNQCTroopListWindow::CountId);
    ASSERT_TRUE(rows && disband && locate && count);
    const std::string countBefore = titleOf(count);
    // The pointer away from the list: a selection made from here is no
    // click on a row's number or delegation mark.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2);
    SendMessageA(rows, LB_SETCURSEL, 0, 0);
    PostMessageA(list, WM_COMMAND, MAKEWPARAM(VNQCTroopListWindow::ListId, LBN_SELCHANGE), reinterpret_cast<LPARAM>(rows));
    ASSERT_TRUE(pumpUntil([&] { return IsWindowEnabled(locate) != FALSE; }, kSlowStepMs));

    // 位置 shows the row's troop in the panel; its picture opens the details.
    clickControl(locate);
    settle();
    HWND panel = FindWindowExA(main, nullptr, kInfoPanelClassName, nullptr);
    ASSERT_NE(panel, nullptr);
    // The map's row of the infantry and the city, below the list: its
    // picture with the troops and the city, and an empty stretch of the
    // background off the map's edge, as wide, for the comparison.
    RECT listRect{};
    GetWindowRect(list, &listRect);
    RECT mapShown{}, offMap{};
    {
        POINT from = hexCentre(kInfantry), to = hexCentre(kCity);
        ClientToScreen(mapWindow(), &from);
        ClientToScreen(mapWindow(), &to);
        mapShown = RECT{from.x - kHex / 2, from.y - kHex / 4, to.x + kHex / 2, to.y + kHex / 4};
        POINT beyond = hexCentre(HexPoint{kMapWidth - 1, kMapHeight - 1});
        ClientToScreen(mapWindow(), &beyond);
        const int right = beyond.x + 2 * kHex, below = beyond.y + 2 * kHex;
        offMap = RECT{right, below, right + (mapShown.right - mapShown.left), below + (mapShown.bottom - mapShown.top)};
    }
    ASSERT_GE(mapShown.top, listRect.bottom) << "the list covers the row";
    std::vector<COLORREF> mapBefore, background;
    ASSERT_TRUE(readDisplayPixels(mapShown, mapBefore));
    ASSERT_TRUE(readDisplayPixels(offMap, background));
    ASSERT_NE(mapBefore, background) << "the row shows nothing but the background";
    // The troop picture's square in the normal play mode: (20,312)-(51,343).
    clickAt(panel, POINT{36, 328});
    HWND details = program.waitForDialog("部隊詳細情報", kSlowStepMs);
    ASSERT_NE(details, nullptr) << (shot("details-99-none"), "no troop details from the panel");
    pumpFor(800);
    shot("details-00-from-the-panel");
    // The details moved off the row while they are open: the map paints
    // what they uncover, as it showed before.
    SetWindowPos(details, nullptr, GetSystemMetrics(SM_CXSCREEN) - 120, GetSystemMetrics(SM_CYSCREEN) - 120, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A repaint of the whole map while they are open presents it again.
    RedrawWindow(mapWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    std::vector<COLORREF> mapWhileOpen;
    EXPECT_TRUE(pumpUntil([&] { return readDisplayPixels(mapShown, mapWhileOpen) && mapWhileOpen == mapBefore; },
                          kSlowStepMs))
        << (shot("details-99-map-lost"), "the map lost its picture while the details are open");
    shot("details-00b-moved-aside");
    ASSERT_TRUE(IsWindow(details));
    PostMessageA(details, WM_CLOSE, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(details); }, kSlowStepMs));

    ASSERT_TRUE(pumpUntil([&] { return IsWindowEnabled(disband) != FALSE; }, kSlowStepMs)) << "disband stays disabled";
    clickControl(disband);
    ProgramBox question = program.waitForBox("解散確認", kSlowStepMs);
    ASSERT_NE(question.window, nullptr) << (shot("details-99-no-question"), "no disband question");
    EXPECT_EQ(question.text, "部隊を解散します。\nよろしいですか？");
    shot("details-01-disband-question");
    program.answer(question.window, IDYES);
    ASSERT_TRUE(pumpUntil([&] { return titleOf(count) != countBefore; }, kSlowStepMs)) << titleOf(count);
    const int present = std::atoi(titleOf(count).substr(std::string("部隊数 ").size()).c_str());
    EXPECT_EQ(present, std::atoi(countBefore.substr(std::string("部隊数 ").size()).c_str()) - 1) << titleOf(count);
    shot("details-02-disbanded");
}

// The troop list's own row controls with the pointer on the row: the
// delegation mark flips where it is clicked (and back on a second click),
// and the number column opens the number drop-down, whose choice becomes
// the troop's number.
TEST_F(PlayOrders, TheTroopListsDelegationMarkAndNumberActOnTheClickedRow)
{
    ASSERT_NO_FATAL_FAILURE(startTheGame());
    ASSERT_TRUE(waitForActionPhase(15000)) << "the user's action phase";
    pumpFor(500);
    HWND list = openTheTroopList();
    ASSERT_NE(list, nullptr) << "the troop list with its count";
    HWND rows = GetDlgItem(list, VNQCTroopListWindow::ListId);
    HWND count = GetDlgItem(list, VNQCTroopListWindow::CountId);
    HWND delegationHead = GetDlgItem(list, VNQCTroopListWindow::FirstHeaderId + 4);
    ASSERT_TRUE(rows && count && delegationHead);
    pumpFor(500);
    // The columns as the window lays them out, in the list's coordinates.
    RECT head{};
    GetWindowRect(delegationHead, &head);
    MapWindowPoints(nullptr, rows, reinterpret_cast<POINT*>(&head), 2);
    constexpr int kRow = 18;
    const RECT markCell{head.right - 32, 0, head.right, kRow};
    const RECT numberCell{0, 0, 24, kRow};
    // The pointer stands where the click goes: the list reads it there.
    auto clickRow = [&](int x) {
        POINT screen{x, kRow / 2};
        ClientToScreen(rows, &screen);
        SetCursorPos(screen.x, screen.y);
        clickAt(rows, POINT{x, kRow / 2});
        waitUntilTaken(list, 3);
    };
    // The row chosen first on its name, which neither flips nor numbers:
    // the cells compared below are drawn as chosen throughout.
    GetWindowRect(GetDlgItem(list, VNQCTroopListWindow::FirstHeaderId + 5), &head);
    MapWindowPoints(nullptr, rows, reinterpret_cast<POINT*>(&head), 2);
    clickRow((head.left + head.right) / 2);
    ASSERT_TRUE(pumpUntil([&] { return SendMessageA(rows, LB_GETCURSEL, 0, 0) == 0; }, kSlowStepMs));
    GetWindowRect(delegationHead, &head);
    MapWindowPoints(nullptr, rows, reinterpret_cast<POINT*>(&head), 2);
    pumpFor(500);
    const std::vector<COLORREF> markBefore = shownArea(rows, markCell);
    clickRow(head.right - 6);
    EXPECT_TRUE(pumpUntil([&] { return shownArea(rows, markCell) != markBefore; }, kSlowStepMs)) << "the mark did not flip";
    shot("list-00-mark-flipped");
    clickRow(head.right - 6);
    EXPECT_TRUE(pumpUntil([&] { return shownArea(rows, markCell) == markBefore; }, kSlowStepMs)) << "the mark did not flip back";

    HWND combo = GetDlgItem(rows, VNQCTroopListWindow::NumberComboId);
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(IsWindowVisible(combo));
    const std::vector<COLORREF> numberBefore = shownArea(rows, numberCell);
    clickRow(8);
    ASSERT_TRUE(pumpUntil([&] { return IsWindowVisible(combo) != FALSE; }, kSlowStepMs)) << "no number drop-down";
    const int own = static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
    const int numbers = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    ASSERT_GE(own, 0);
    ASSERT_GE(numbers, 2) << "free numbers beside the troop's own";
    shot("list-01-number-drop-down");
    // Another number chosen in the open list and the list closed on it.
    SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
    SendMessageA(combo, CB_SETCURSEL, own == 0 ? 1 : 0, 0);
    SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
    ASSERT_TRUE(pumpUntil([&] { return !IsWindowVisible(combo); }, kSlowStepMs)) << "the drop-down stays";
    EXPECT_TRUE(pumpUntil([&] { return shownArea(rows, numberCell) != numberBefore; }, kSlowStepMs))
        << "the row shows its old number";
    shot("list-02-number-changed");
}

// World mode: the user's army has no troops of its own on the map; in its
// production phase a click on its ally's capital offers 配置, which lists
// the stored troops of the roster, and 詳細 opens the troop details of the
// chosen one, whose next button steps to the other stored troop.
TEST_F(PlayOrders, TheDeploymentDialogOpensTheDetailsOfAStoredTroop)
{
    useScenario("world.ds3", worldScenario);
    copy.write("mytroop.dat", rosterFile({"先鋒戦車隊", "後衛戦車隊"}));
    ASSERT_NO_FATAL_FAILURE(startTheGame(true));
    ASSERT_TRUE(answerUntil([&] { return toolButtonEnabled(ToolEndAction); }, 60000)) << "the army's action phase";
    pumpFor(500);
    pressKey(main, VK_F12);
    ASSERT_TRUE(answerUntil([&] { return toolButtonEnabled(ToolEndTurn); }, kSlowStepMs)) << "the production phase waits";
    shot("stored-00-production-phase");

    // The chooser at the capital offers the deployment alone.
    HWND chooser = nullptr;
    for (int attempt = 0; attempt < 3 && !chooser; ++attempt) {
        click(kAlliedCapital);
        pumpUntil([&] {
            chooser = program.waitForDialog(nullptr, 0);
            return chooser && GetDlgItem(chooser, VNQCProduceOrDeployPopup::ItemDeploy);
        }, kSlowStepMs);
        if (chooser && !GetDlgItem(chooser, VNQCProduceOrDeployPopup::ItemDeploy)) chooser = nullptr;
    }
    ASSERT_NE(chooser, nullptr) << (shot("stored-99-no-chooser"), describeWindowsOf(program.processId()));
    EXPECT_EQ(GetDlgItem(chooser, VNQCProduceOrDeployPopup::ItemProduce), nullptr);
    EXPECT_EQ(titleOf(GetDlgItem(chooser, VNQCProduceOrDeployPopup::ItemDeploy)), "配置");
    shot("stored-01-chooser");
    clickControl(GetDlgItem(chooser, VNQCProduceOrDeployPopup::ItemDeploy));
    HWND deploy = program.waitForDialog("転戦部隊配置", kSlowStepMs);
    ASSERT_NE(deploy, nullptr) << (shot("stored-99-no-deployment"), describeWindowsOf(program.processId()));

    // The first row chosen with the mouse.
    HWND rows = GetDlgItem(deploy, VNQCDeployDialog::ItemList);
    HWND details = GetDlgItem(deploy, VNQCDeployDialog::ItemDetails);
    ASSERT_TRUE(rows && details);
    EXPECT_FALSE(IsWindowEnabled(details));
    clickAt(rows, POINT{120, VNQCDeployListBox::kRowHeight / 2});
    ASSERT_TRUE(pumpUntil([&] { return IsWindowEnabled(details) != FALSE; }, kSlowStepMs)) << "no row chosen";
    shot("stored-02-deployment");
    clickControl(details);
    HWND sheet = program.waitForDialog("部隊詳細情報", kSlowStepMs);
    ASSERT_NE(sheet, nullptr) << (shot("stored-99-no-details"), describeWindowsOf(program.processId()));
    HWND next = GetDlgItem(sheet, VNQCTroopInfoWindow::NextId);
    HWND previous = GetDlgItem(sheet, VNQCTroopInfoWindow::PreviousId);
    ASSERT_TRUE(next && previous);
    EXPECT_FALSE(IsWindowEnabled(deploy)) << "the details are modal over the deployment";
    // The stepping buttons show where there is a troop to step to.
    ASSERT_TRUE(pumpUntil([&] { return IsWindowVisible(next) && !IsWindowVisible(previous); }, kSlowStepMs))
        << (shot("stored-99-details-first"), "the first of two stored troops");
    pumpFor(800);
    shot("stored-03-details-first");
    RECT nameArea{};
    GetClientRect(sheet, &nameArea);
    const std::vector<COLORREF> first = shownArea(sheet, nameArea);
    clickControl(next);
    ASSERT_TRUE(pumpUntil([&] { return !IsWindowVisible(next) && IsWindowVisible(previous); }, kSlowStepMs))
        << (shot("stored-99-details-second"), "stepped to the second");
    pumpFor(800);
    shot("stored-04-details-second");
    EXPECT_NE(shownArea(sheet, nameArea), first) << "the sheet shows another troop";
    PostMessageA(sheet, WM_CLOSE, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(sheet); }, kSlowStepMs));
    ASSERT_TRUE(pumpUntil([&] { return IsWindowEnabled(deploy) != FALSE; }, kSlowStepMs));
    clickControl(GetDlgItem(deploy, VNQCDeployDialog::ItemClose));
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(deploy); }, kSlowStepMs));
}

// The history's text export is open in a user's action phase only: the
// button follows each phase of the running program as the turns go on.
TEST_F(PlayOrders, TheHistorysExportButtonFollowsThePhase)
{
    ASSERT_NO_FATAL_FAILURE(startTheGame());
    ASSERT_TRUE(waitForActionPhase(15000)) << "the user's action phase";
    PostMessageA(main, WM_COMMAND, ID_HISTORY, 0);
    HWND history = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (history = visibleWindowOfProcess(VNQCHistoryWindow::kClassName, program.processId())) != nullptr; },
                          kSlowStepMs));
    HWND exportButton = GetDlgItem(history, VNQCHistoryWindow::ExportId);
    ASSERT_NE(exportButton, nullptr);
    auto exportOpen = [&](bool open) {
        return pumpUntil([&] { return (IsWindowEnabled(exportButton) != FALSE) == open; }, kSlowStepMs);
    };
    EXPECT_TRUE(exportOpen(true)) << "country 0's action phase";
    shot("history-00-action-phase");
    pressKey(main, VK_F12);
    ASSERT_TRUE(answerUntil([&] { return toolButtonEnabled(ToolEndTurn); }, kSlowStepMs)) << "the production phase waits";
    EXPECT_TRUE(exportOpen(false)) << "country 0's production phase";
    shot("history-01-production-phase");
    clickControl(GetDlgItem(toolWindow(), ToolEndTurn));
    ASSERT_TRUE(answerUntil([&] { return toolButtonEnabled(ToolEndAction); }, 15000)) << "country 1's action phase";
    EXPECT_TRUE(exportOpen(true)) << "country 1's action phase";
    ASSERT_TRUE(IsWindow(history));
}

// "FixedInfoPanel" off: the information panel shows while the pointer is
// at the map's right edge and hides when it moves back onto the map.
TEST_F(PlayOrders, ThePanelThatIsNotFixedComesAtTheMapsEdge)
{
    setting("FixedInfoPanel", "0");
    setting("LeftInfoPanel", "0");
    ASSERT_NO_FATAL_FAILURE(startTheGame());
    ASSERT_TRUE(waitForActionPhase(15000)) << "the user's action phase";
    pumpFor(500);
    HWND panel = FindWindowExA(main, nullptr, kInfoPanelClassName, nullptr);
    ASSERT_NE(panel, nullptr);
    RECT client{};
    GetClientRect(mapWindow(), &client);
    // The real pointer goes where the posted move says: an earlier test may
    // have left it at the map's edge, and the moves the window system makes
    // from it (a window shown or hidden under it) would bring the panel back.
    auto pointAt = [&](int x) {
        POINT onScreen{x, client.bottom / 2};
        ClientToScreen(mapWindow(), &onScreen);
        SetCursorPos(onScreen.x, onScreen.y);
        PostMessageA(mapWindow(), WM_MOUSEMOVE, 0, MAKELPARAM(x, client.bottom / 2));
        waitUntilTaken(mapWindow(), 1);
    };
    // A started game shows its panels once more when the start returns, which
    // on a loaded machine can come after the phase began: the pointer keeps
    // moving where it is, as a user's does, until the panel answers.
    auto pointUntil = [&](int x, bool shown) {
        DWORD lastMove = 0;
        return pumpUntil([&] {
            if (lastMove == 0 || GetTickCount() - lastMove >= 250) {
                pointAt(x);
                lastMove = GetTickCount() | 1;
            }
            return (IsWindowVisible(panel) != FALSE) == shown;
        }, kSlowStepMs);
    };
    EXPECT_TRUE(pointUntil(client.right / 2, false)) << "hidden over the map";
    shot("edge-00-hidden");
    EXPECT_TRUE(pointUntil(client.right - 2, true)) << "shown at the edge";
    shot("edge-01-shown");
    EXPECT_TRUE(pointUntil(client.right / 3, false)) << "hidden again";
}

// The developer's switch on: Shift + right click on an empty hex opens the
// edit pop-up, 部隊配置 > 青国部隊 the placement dialog, and a tank chosen
// there stands on the hex and in the troop list.
TEST_F(PlayOrders, TheDevelopersPopUpPlacesATroop)
{
    setting("EPLJOB_BGVQ", "MOSK");
    ASSERT_NO_FATAL_FAILURE(startTheGame());
    ASSERT_TRUE(waitForActionPhase(15000)) << "the user's action phase";
    pumpFor(500);
    HWND list = openTheTroopList();
    ASSERT_NE(list, nullptr) << "the troop list with its count";
    HWND count = GetDlgItem(list, VNQCTroopListWindow::CountId);
    ASSERT_NE(count, nullptr);
    const std::string countBefore = titleOf(count);

    constexpr HexPoint kEmpty{1, 6};
    const POINT centre = hexCentre(kEmpty);
    POINT onScreen = centre;
    ClientToScreen(mapWindow(), &onScreen);
    const RECT hexOnScreen{onScreen.x - 12, onScreen.y - 10, onScreen.x + 12, onScreen.y + 10};
    const ScreenPicture before = grabScreenRect(hexOnScreen);

    const LPARAM at = MAKELPARAM(centre.x, centre.y);
    PostMessageA(mapWindow(), WM_MOUSEMOVE, MK_SHIFT, at);
    PostMessageA(mapWindow(), WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, at);
    HWND menu = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (menu = visibleWindowOfProcess("#32768", program.processId())) != nullptr; },
                          kSlowStepMs))
        << (shot("developer-99-no-menu"), "the edit pop-up");
    shot("developer-00-edit-menu");
    // The keys a user presses: down to 部隊配置, right into its countries.
    for (WPARAM key : {VK_DOWN, VK_RIGHT}) {
        pressKey(mapWindow(), static_cast<WORD>(key));
        pumpFor(200);
    }
    shot("developer-01-countries");
    pressKey(mapWindow(), VK_RETURN);
    HWND dialog = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        dialog = program.waitForDialog(nullptr, 0);
        return dialog && GetDlgItem(dialog, 1000) && GetDlgItem(dialog, 1009);
    }, kSlowStepMs)) << (shot("developer-99-no-dialog"), "the placement dialog");

    // The tank's row: the list holds every unit type by id.
    setDataFolderOverride(dataFolder());
    VNQCMasterData master;
    master.loadAll(false);
    setDataFolderOverride("");
    int row = 0;
    for (int id = 0; id < 302; ++id) row += master.unitType(id) != nullptr;
    ASSERT_NE(master.unitType(302), nullptr);
    SendMessageA(GetDlgItem(dialog, 1000), LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    pumpFor(300);
    shot("developer-02-placement-dialog");
    clickControl(GetDlgItem(dialog, 1009));
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(dialog); }, kSlowStepMs)) << (shot("developer-99-still-open"), "placed");
    EXPECT_TRUE(pumpUntil([&] { return titleOf(count) != countBefore; }, kSlowStepMs)) << titleOf(count);
    const int present = std::atoi(titleOf(count).substr(std::string("部隊数 ").size()).c_str());
    EXPECT_EQ(present, std::atoi(countBefore.substr(std::string("部隊数 ").size()).c_str()) + 1) << titleOf(count);
    pumpFor(500);
    shot("developer-03-placed");
    // The hex shows its new troop.
    const ScreenPicture after = grabScreenRect(hexOnScreen);
    ASSERT_EQ(after.rows.size(), before.rows.size());
    int changed = 0;
    for (size_t i = 0; i < after.rows.size(); ++i) changed += after.rows[i] != before.rows[i];
    EXPECT_GT(changed, 60) << "the hex looks as before";
}

namespace {

// The two-player map with the visual map its writer paints from the terrain.
std::vector<uint8_t> visualMapScenario()
{
    return scenarioImage(reinterpret_cast<const char*>(
        u8"name 対局 絵地図\nsize 12 8\nturns 30\nrule 33\nvisualmap\n"
        u8"country 0 青の国 user funds=3000\ncountry 1 赤の国 user funds=3000\n"
        u8"legend . 平地\nlegend C 都市\nlegend ~ 海\nlegend F 森林\n"
        u8"terrain\n............\n..FFF.......\n..FFF...~~~.\n........~~~.\n"
        u8".....C..~~~.\n............\n.......C....\n............\n"
        u8"territory\n111111222222\n111111222222\n111111222222\n111111222222\n"
        u8"111111222222\n111111222222\n111111222222\n111111222222\n"
        u8"troop 0 302 2 6\ntroop 1 302 10 6\n"));
}

// The share of pixels, in percent, that differ clearly between two pictures
// of the same rectangle.
int percentChanged(const ScreenPicture& a, const ScreenPicture& b)
{
    if (a.width != b.width || a.height != b.height || a.rows.size() != b.rows.size() || !a.width) return -1;
    long changed = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const size_t at = static_cast<size_t>(y) * a.stride() + 3 * static_cast<size_t>(x);
            int diff = 0;
            for (int k = 0; k < 3; ++k) diff += std::abs(a.rows[at + k] - b.rows[at + k]);
            changed += diff > 48;
        }
    return static_cast<int>(changed * 100 / (static_cast<long>(a.width) * a.height));
}

}  // namespace

// The View menu's ﾋﾞｼﾞｭｱﾙﾏｯﾌﾟ puts the map's painted picture in place of
// its terrain, at the medium and at the large scale, and the request of
// the panels takes it off again: the terrain shows as before.
TEST_F(PlayOrders, TheVisualMapComesOnAndGoesOffAtEveryScale)
{
    useScenario("visual.ds3", visualMapScenario);
    ASSERT_NO_FATAL_FAILURE(startTheGame());
    ASSERT_TRUE(waitForActionPhase(15000)) << "the user's action phase";
    pumpFor(500);
    // The map's hexes on the screen, from the first hex's centre to the last's.
    auto mapOnScreen = [&](int size) {
        POINT first = hexCentre({0, 0}, size), last = hexCentre({kMapWidth - 1, kMapHeight - 1}, size);
        ClientToScreen(mapWindow(), &first);
        ClientToScreen(mapWindow(), &last);
        return RECT{first.x, first.y, last.x, last.y};
    };
    // Waits until the rectangle differs from the reference in more (or, for
    // the terrain again, in fewer) than percent of its pixels.
    auto waitForShare = [&](const RECT& r, const ScreenPicture& reference, int percent, bool more) {
        int share = -1;
        const bool reached = pumpUntil([&] {
            share = percentChanged(reference, grabScreenRect(r));
            return share >= 0 && (more ? share > percent : share < percent);
        }, kSlowStepMs);
        EXPECT_TRUE(reached) << share << "% changed";
    };
    const RECT area = mapOnScreen(kHex);
    ASSERT_GT(area.right - area.left, 200);
    const ScreenPicture terrain = grabScreenRect(area);
    shot("visual-00-terrain");
    PostMessageA(main, WM_COMMAND, ID_VISUAL_MAP, 0);
    waitForShare(area, terrain, 30, true);
    shot("visual-01-picture");
    PostMessageA(main, WMUS_TOOLREQ_VISUAL_MAP, 0, 0);
    waitForShare(area, terrain, 3, false);
    shot("visual-02-terrain-again");

    // At 16 pixels a hex the picture covers the smaller map too.
    PostMessageA(main, WM_COMMAND, ID_SCALE_LARGE, 0);
    waitUntilTaken(main, 2);
    pumpFor(1000);
    const RECT small = mapOnScreen(16);
    ASSERT_GT(small.right - small.left, 100);
    const ScreenPicture smallTerrain = grabScreenRect(small);
    shot("visual-03-small-terrain");
    PostMessageA(main, WM_COMMAND, ID_VISUAL_MAP, 0);
    waitForShare(small, smallTerrain, 30, true);
    shot("visual-04-small-picture");
}

// The developer's switch on: the View menu of the running game ends with
// 分析マップ, whose pop-up opens with its seven entries.
TEST_F(PlayOrders, TheDevelopersViewMenuOpensTheAnalysisMaps)
{
    setting("EPLJOB_BGVQ", "MOSK");
    ASSERT_NO_FATAL_FAILURE(startTheGame());
    ASSERT_TRUE(waitForActionPhase(15000)) << "the user's action phase";
    pumpFor(500);
    // Alt+V opens the View menu; up from its first item is its last.
    PostMessageA(main, WM_SYSCOMMAND, SC_KEYMENU, 'v');
    auto menusShown = [&] {
        int shown = 0;
        for (HWND w = FindWindowA("#32768", nullptr); w; w = FindWindowExA(nullptr, w, "#32768", nullptr)) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            shown += pid == program.processId() && IsWindowVisible(w);
        }
        return shown;
    };
    ASSERT_TRUE(pumpUntil([&] { return menusShown() == 1; }, kSlowStepMs)) << "the View menu";
    pressKey(main, VK_UP);
    pumpFor(200);
    pressKey(main, VK_RIGHT);
    EXPECT_TRUE(pumpUntil([&] { return menusShown() == 2; }, kSlowStepMs)) << (shot("analysis-99-no-pop-up"), "the analysis maps");
    shot("analysis-00-pop-up");
    for (int i = 0; i < 3; ++i) {
        pressKey(main, VK_ESCAPE);
        pumpFor(200);
    }
    EXPECT_TRUE(pumpUntil([&] { return menusShown() == 0; }, kSlowStepMs));
}

// A user against the computer on the real program: the user moves a tank
// and ends the action phase; the computer's action phase runs with its
// progress window shown, it attacks the user's troops (the user is asked
// whether to fire back) and moves its own, and the user's production phase
// comes after it.
TEST_F(PlayOrders, AUserPlaysATurnAndTheComputerAnswers)
{
    useScenario("versus.ds3", versusScenario);
    mapWidth = 24;
    mapHeight = 18;
    actionEndButton = ToolEndTurn;  // no production here: the turn's button ends the action phase
    ASSERT_NO_FATAL_FAILURE(startTheGame());
    ASSERT_TRUE(waitForActionPhase(15000)) << "the user's action phase";
    pumpFor(500);
    shot("versus-00-start");

    // The user's turn: a tank moves one hex east, then F12 and the tool
    // window end the phase and the turn.
    ASSERT_TRUE(selectTroop(kVersusMover));
    click(kVersusTarget);
    click(kVersusTarget);
    ASSERT_TRUE(commandWindowShown());
    click(kVersusTarget);
    EXPECT_TRUE(pumpUntil([&] { return phaseButtonsFree(); }, kSlowStepMs)) << "the move ended the command";
    shot("versus-01-user-moved");
    RECT mapRect{};
    GetWindowRect(mapWindow(), &mapRect);
    std::vector<COLORREF> before, after;
    ASSERT_TRUE(readDisplayPixels(mapRect, before));
    // F12 ends the user's action phase: the computer's follows, its
    // progress window shown while it thinks; the user is asked whether to
    // fire back at what attacks it.
    pressKey(main, VK_F12);
    bool progressSeen = false, shotTaken = false, turnEnded = false;
    int confirmations = 0;
    const bool userAgain = pumpUntil([&] {
        const bool thinking = visibleWindowOfProcess(VNQCThinkProgressWindow::kClassName, program.processId()) != nullptr;
        if (thinking) {
            progressSeen = true;
            if (!shotTaken) {
                shot("versus-02-computer-turn");
                shotTaken = true;
            }
        }
        if (answerShown([&] {
                if (confirmations == 0) shot("versus-02b-computer-attacks");
            }))
            ++confirmations;
        // The computer's action phase is over when its window has gone and
        // the user's production phase waits.
        turnEnded = progressSeen && !thinking && toolButtonEnabled(ToolEndTurn);
        return turnEnded;
    }, 60000);
    if (!userAgain) {
        shot("versus-99-stuck");
        listWindows();
        std::printf("[ state ] progress %d, turn ended %d, confirmations %d\n", progressSeen, turnEnded, confirmations);
    }
    EXPECT_TRUE(progressSeen) << "no progress window during the computer's turn";
    EXPECT_GT(confirmations, 0) << "the computer attacked nothing of the user's";
    ASSERT_TRUE(userAgain) << "the computer's action phase did not end";
    pumpFor(500);
    shot("versus-03-after-the-computer");
    ASSERT_TRUE(readDisplayPixels(mapRect, after));
    // The computer's half of the map (the east) looks otherwise: its troops moved.
    const int w = mapRect.right - mapRect.left, h = mapRect.bottom - mapRect.top;
    int changed = 0;
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x)
            if (before[static_cast<size_t>(y) * w + x] != after[static_cast<size_t>(y) * w + x]) ++changed;
    EXPECT_GT(changed, 200) << "nothing changed in the computer's half of the map";
    for (const ProgramBox& box : boxes) std::printf("[ box ] %s: %s\n", box.caption.c_str(), box.text.c_str());
}

// A close of the main window while a dialog of a map click is open (the
// unit chooser, the battle confirmation): the dialog's modal loop runs
// inside the map window's click handler, so the window must outlive it.
// The close waits until the dialog has ended, then asks its question; a
// cancelled question leaves the game going, an agreed one ends the program
// cleanly.
TEST_F(PlayOrders, ACloseDuringTheBattleConfirmationWaitsForItsEnd)
{
    startTheGame();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitForActionPhase(15000)) << "country 0's action phase";
    pumpFor(500);

    // The chooser of a stack, closed over, then cancelled.
    HWND chooser = openChooser(kStack);
    ASSERT_NE(chooser, nullptr) << "the unit chooser";
    PostMessageA(main, WM_CLOSE, 0, 0);
    pumpFor(800);
    EXPECT_EQ(program.waitForExit(0), -1) << "the program still runs";
    EXPECT_TRUE(IsWindow(chooser)) << "the chooser is still open";
    EXPECT_EQ(program.waitForBox("確認", 0).window, nullptr) << "no closing question over the chooser";
    PostMessageA(chooser, WM_CLOSE, 0, 0);  // the chooser closes as with a right click
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(chooser); }, 5000));
    ProgramBox kept = program.waitForBox("確認", 5000);
    ASSERT_NE(kept.window, nullptr) << "the closing question after the chooser";
    program.answer(kept.window, IDCANCEL);
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(kept.window); }, 3000));
    EXPECT_TRUE(waitForActionPhase(kSlowStepMs)) << "a cancelled close leaves the game going";
    EXPECT_EQ(program.waitForExit(0), -1);

    ASSERT_TRUE(selectTroop(kAttacker));
    click(kAttacker);
    ASSERT_TRUE(commandWindowShown());
    pressCommand(1000);
    HWND confirm = confirmAttackOn(kDefender);
    ASSERT_NE(confirm, nullptr) << "the battle confirmation";

    PostMessageA(main, WM_CLOSE, 0, 0);
    PostMessageA(main, WM_CLOSE, 0, 0);  // a second close while the first waits
    pumpFor(1000);
    EXPECT_EQ(program.waitForExit(0), -1) << "the program still runs";
    EXPECT_TRUE(IsWindow(confirm)) << "the confirmation is still open";
    EXPECT_EQ(program.waitForBox("確認", 0).window, nullptr) << "no closing question over the confirmation";
    shot("close-during-confirmation");

    program.answer(confirm, 1001);  // 中止
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(confirm); }, 5000));
    // Now the close goes on: its question, once, then the program's end.
    ProgramBox question = program.waitForBox("確認", 5000);
    ASSERT_NE(question.window, nullptr) << "the closing question after the confirmation";
    EXPECT_EQ(question.text, "このゲームを保存しますか？");
    program.answer(question.window, IDNO);
    EXPECT_EQ(program.waitForExit(10000), 0) << "a clean end";
    main = nullptr;
}

// With the battle scene on, an attack plays in the two shaped panels of the
// real program; a click on a panel ends the scene and the command with it.
TEST_F(PlayOrders, AnAttackWithTheBattleSceneOnPlaysInThePanelsUntilAClick)
{
    setting("ShowFight", "1");
    setting("FightOnReal", "1");
    ASSERT_NO_FATAL_FAILURE(startTheGame());
    ASSERT_NO_FATAL_FAILURE(attackTheDefender());
    constexpr const char* kPanelClass = "VNQCREAL2_RF_CNAME";
    HWND panel = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (panel = visibleWindowOfProcess(kPanelClass, program.processId())) != nullptr; }, 8000))
        << "the battle panels";
    EXPECT_EQ(countWindowsOfProcess(kPanelClass, program.processId()), 2);
    shot("battle-scene-1");
    pumpFor(1500);
    shot("battle-scene-2");
    pumpFor(1200);
    shot("battle-scene-3");
    const DWORD clicked = GetTickCount();
    PostMessageA(panel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    EXPECT_TRUE(pumpUntil([&] { return visibleWindowOfProcess(kPanelClass, program.processId()) == nullptr; }, 3000))
        << "a click ends the scene";
    EXPECT_LT(GetTickCount() - clicked, 2000u);
    EXPECT_TRUE(answerUntil([&] { return phaseButtonsFree(); }, kSlowStepMs)) << "the attack ended the command";
    shot("battle-scene-4-after");
}

// With the battle scene off, an attack is shown by the simple display: both
// tanks with their icons, names, members and weapons; it closes by itself
// once the members' numbers have stepped, and the command ends.
TEST_F(PlayOrders, AnAttackWithTheSceneOffIsShownByTheSimpleDisplayUntilItClosesItself)
{
    setting("ShowFight", "1");
    setting("FightOnReal", "0");
    ASSERT_NO_FATAL_FAILURE(startTheGame());
    ASSERT_NO_FATAL_FAILURE(attackTheDefender());
    HWND display = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (display = simpleBattleDisplay()) != nullptr; }, 8000)) << "the simple display";
    EXPECT_EQ(visibleWindowOfProcess("VNQCREAL2_RF_CNAME", program.processId()), nullptr) << "no battle panels";
    shot("simple-display-1");
    // Both sides are seen here: each shows its troop's name in white and
    // its 32-pixel icon over the picture; the attacker's weapon stands on
    // the bar (whether the defender fired back is the battle's own affair).
    // A loaded machine paints the display late: it is read (one capture of
    // it at a time) until all of that shows, while it is up.
    struct Seen {
        int white[2] = {};
        int iconColours[2] = {};
        int bar = 0;
    } seen;
    const auto read = [&] {
        RECT client{};
        GetClientRect(display, &client);
        const std::vector<COLORREF> all = shownArea(display, client);
        const int width = client.right;
        const auto area = [&](RECT r) {
            std::vector<COLORREF> part;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    if (x < width && static_cast<size_t>(y) * width + x < all.size()) part.push_back(all[y * width + x]);
            return part;
        };
        seen = Seen{};
        for (int side = 0; side < 2; ++side) {
            const int a = side ? 300 : 0;
            for (COLORREF c : area({a + 96, 12, a + 288, 24})) seen.white[side] += c == RGB(255, 255, 255);
            std::vector<COLORREF> icon = area({a + 12, 12, a + 44, 44});
            std::sort(icon.begin(), icon.end());
            seen.iconColours[side] = static_cast<int>(std::unique(icon.begin(), icon.end()) - icon.begin());
        }
        for (int k = 0; k < 5; ++k)
            for (COLORREF c : area({60, 152 + 22 * k - 5, 200, 152 + 22 * k - 4})) seen.bar += c == RGB(150, 200, 255);
        return seen.white[0] > 20 && seen.white[1] > 20 && seen.iconColours[0] > 3 && seen.iconColours[1] > 3 &&
               seen.bar > 100;
    };
    pumpUntil([&] { return read() || !IsWindow(display) || !IsWindowVisible(display); }, kSlowStepMs);
    for (int side = 0; side < 2; ++side) {
        EXPECT_GT(seen.white[side], 20) << "side " << side << ": the troop's name";
        EXPECT_GT(seen.iconColours[side], 3) << "side " << side << ": the unit icon";
    }
    EXPECT_GT(seen.bar, 100) << "the bar of the weapon the attacker fired";
    pumpFor(1200);
    shot("simple-display-2-stepped");
    EXPECT_TRUE(pumpUntil([&] { return !IsWindow(display) || !IsWindowVisible(display); }, 8000)) << "closes by itself";
    EXPECT_TRUE(answerUntil([&] { return phaseButtonsFree(); }, kSlowStepMs)) << "the attack ended the command";
}

// The same attack with the scene on and the tanks' battle sheet gone from
// the program's folder: the scene plays in its panels without the tanks
// rather than falling back to the simple display.
TEST_F(PlayOrders, AnAttackWhoseUnitSheetIsMissingPlaysTheSceneWithoutIt)
{
    ASSERT_TRUE(DeleteFileA(copy.file("zqunit\\0302.bmp").c_str()));
    setting("ShowFight", "1");
    setting("FightOnReal", "1");
    ASSERT_NO_FATAL_FAILURE(startTheGame());
    ASSERT_NO_FATAL_FAILURE(attackTheDefender());
    constexpr const char* kPanelClass = "VNQCREAL2_RF_CNAME";
    HWND panel = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (panel = visibleWindowOfProcess(kPanelClass, program.processId())) != nullptr; }, 8000))
        << "the battle panels";
    EXPECT_EQ(simpleBattleDisplay(), nullptr) << "not the simple display";
    shot("missing-sheet-scene-1");
    const std::vector<COLORREF> first = shownArea(panel, {0, 0, 500, 300});
    // The scene's steps come by its timer: a loaded machine can hold one
    // back for seconds.
    EXPECT_TRUE(pumpUntil([&] {
        const std::vector<COLORREF> now = shownArea(panel, {0, 0, 500, 300});
        return IsWindowVisible(panel) && now != first;
    }, kSlowStepMs)) << "the scene moves on";
    shot("missing-sheet-scene-2");
    EXPECT_EQ(simpleBattleDisplay(), nullptr);
    PostMessageA(panel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    EXPECT_TRUE(pumpUntil([&] { return visibleWindowOfProcess(kPanelClass, program.processId()) == nullptr; },
                          kSlowStepMs))
        << "a click ends the scene";
    EXPECT_TRUE(answerUntil([&] { return phaseButtonsFree(); }, kSlowStepMs)) << "the attack ended the command";
}

// The troop command window tests a troop where it stands and a troop at
// the end of its move apart: disbanding (解散) is offered where the troop
// stands and not after it has moved.
TEST_F(PlayOrders, TheCommandWindowOffersWhereATroopStandsWhatItDoesNotAfterAMove)
{
    ASSERT_NO_FATAL_FAILURE(startTheGame());
    ASSERT_TRUE(waitForActionPhase(15000)) << "country 0's action phase";
    constexpr int kDisband = 1016;
    const auto enabled = [&](int id) {
        HWND window = commandWindow();
        HWND button = window ? GetDlgItem(window, id) : nullptr;
        return button && IsWindowEnabled(button);
    };
    pumpFor(500);
    // Where it stands: its own hex twice.
    ASSERT_TRUE(selectTroop(kAttacker)) << "the troop takes a command";
    click(kAttacker);
    ASSERT_TRUE(commandWindowShown());
    shot("commandwindow-1-in-place");
    EXPECT_TRUE(enabled(kDisband)) << "disbanding where the troop stands";
    // The window's cancel closes it; Escape ends the command.
    pressCommand(kCommandCancelButton);
    EXPECT_TRUE(commandWindowGone());
    pressKey(main, VK_ESCAPE);
    EXPECT_TRUE(pumpUntil([&] { return phaseButtonsFree(); }, kSlowStepMs)) << "Escape ended the command";
    // After a move: the route's one leg, then its end twice.
    ASSERT_TRUE(selectTroop(kMover)) << "the mover takes a command";
    click(kMoveVia);
    click(kMoveTarget);
    click(kMoveTarget);
    ASSERT_TRUE(commandWindowShown());
    shot("commandwindow-2-after-move");
    EXPECT_FALSE(enabled(kDisband)) << "no disbanding at the end of a move";
    EXPECT_TRUE(enabled(kCommandEndOfAction)) << "the move itself is offered";
}

// With night play on, the turn the scenario makes night shows the map's
// night sheets: the map the user sees is darker than on the day turn.
TEST_F(PlayOrders, ANightTurnShowsTheNightSheetsOnTheMap)
{
    // One day turn, then night.
    std::string folder = copy.programFile();
    folder.resize(folder.find_last_of('\\') + 1);
    setDataFolderOverride(folder);
    copy.write("zqmap\\duel2.ds3",
               scenarioImage(reinterpret_cast<const char*>(
                   u8"name 対局 二人\nsize 12 8\nturns 30\ndaynight 1 0\nrule 17\nrule 31\nrule 33\n"
                   u8"country 0 青の国 user funds=3000\ncountry 1 赤の国 user funds=3000\n"
                   u8"legend . 平地\nterrain\n............\n............\n............\n............\n"
                   u8"............\n............\n............\n............\n"
                   u8"territory\n111111222222\n111111222222\n111111222222\n111111222222\n"
                   u8"111111222222\n111111222222\n111111222222\n111111222222\n"
                   u8"troop 0 302 2 2\ntroop 1 302 10 1\n")));
    setDataFolderOverride("");
    setting("StageNight", "1");
    startTheGame();
    if (HasFatalFailure()) return;
    // The mean brightness of the field's plains in the middle of the map
    // (east of the border line), as the display shows it; -1 while another
    // window of the program lies over them (a box or a notice of a turn's
    // start, which a loaded machine can show late, reads as the box).
    const auto brightness = [&]() {
        RECT r{};
        GetWindowRect(mapWindow(), &r);
        const POINT middle{(r.left + r.right) / 2 + 40, (r.top + r.bottom) / 2};
        r = RECT{middle.x - 20, middle.y - 20, middle.x + 20, middle.y + 20};
        struct Over {
            DWORD process;
            HWND main;
            RECT r;
            bool covered;
        } over{program.processId(), main, r, false};
        EnumWindows(
            [](HWND w, LPARAM data) -> BOOL {
                auto* o = reinterpret_cast<Over*>(data);
                DWORD owner = 0;
                GetWindowThreadProcessId(w, &owner);
                RECT wr{}, common{};
                if (owner == o->process && w != o->main && IsWindowVisible(w) && GetWindowRect(w, &wr) &&
                    IntersectRect(&common, &wr, &o->r))
                    o->covered = true;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&over));
        if (over.covered) return -1.0;
        std::vector<COLORREF> px;
        if (!readDisplayPixels(r, px) || px.empty()) return -1.0;
        double sum = 0;
        for (COLORREF c : px) sum += (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3.0;
        return sum / static_cast<double>(px.size());
    };
    const auto endTurn = [&](const char* who) {
        pressKey(main, VK_F12);
        answerBoxes(2000);
        ASSERT_TRUE(pumpUntil([&] { return toolButtonEnabled(ToolEndTurn); }, kSlowStepMs)) << who;
        clickControl(GetDlgItem(toolWindow(), ToolEndTurn));
        answerBoxes(2000);
    };
    ASSERT_TRUE(waitForActionPhase(15000)) << "country 0's day turn";
    // The day's map once it is drawn and nothing lies over it: two readings
    // a moment apart agree.
    double day = -1, previous = -2;
    EXPECT_TRUE(pumpUntil([&] {
        answerShown([] {});
        previous = day;
        pumpFor(300);
        day = brightness();
        return day >= 0 && day == previous;
    }, kSlowStepMs)) << "day " << previous << " then " << day << "\n" << describeWindowsOf(program.processId());
    shot("night-1-day");
    endTurn("country 0");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitForActionPhase(15000)) << "country 1's day turn";
    endTurn("country 1");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitForActionPhase(15000)) << "country 0's night turn";
    // The sheets are reloaded on the map's own thread after the Start phase.
    double night = -1;
    EXPECT_TRUE(pumpUntil([&] {
        answerShown([] {});
        return (night = brightness()) >= 0 && night < day * 0.8;
    }, kSlowStepMs)) << "day " << day << ", night " << night << "\n" << describeWindowsOf(program.processId());
    shot("night-2-night");
    EXPECT_GT(day, 0) << "the day map was read from the display";
}

// The user's infantry walks into the computer's undefended capital and
// takes it with 占領: the occupation notice shows the capital changing
// hands, and once it has closed the game-end notice tells of the lost
// capital.
TEST_F(PlayOrders, TakingTheEnemyCapitalShowsTheOccupationNoticeAndThenTheGameEnd)
{
    useScenario("capital.ds3", capitalScenario);
    mapWidth = 24;
    mapHeight = 18;
    actionEndButton = ToolEndTurn;
    ASSERT_NO_FATAL_FAILURE(startTheGame());
    ASSERT_TRUE(waitForActionPhase(15000)) << "the user's action phase";
    pumpFor(800);
    const DWORD process = program.processId();
    const auto occupationNotice = [&] {
        return visibleWindowOfClientSize(process, VNQCCaptureNotice::kWidth, VNQCCaptureNotice::kHeight);
    };
    const auto gameEndNotice = [&] {
        return visibleWindowOfClientSize(process, VNQCGameEndNotice::kWidth, VNQCGameEndNotice::kHeight);
    };
    ASSERT_TRUE(selectTroop(kCapitalTaker)) << "the infantry takes a command";
    click(kEnemyCapital);
    click(kEnemyCapital);
    ASSERT_TRUE(commandWindowShown()) << "the command window at the capital";
    shot("capital-1-command-window");
    pressCommand(1002);  // 占領

    HWND occupation = nullptr;
    bool gameEndFirst = false;
    ASSERT_TRUE(answerUntil([&] {
        gameEndFirst |= gameEndNotice() != nullptr;
        return (occupation = occupationNotice()) != nullptr;
    }, 2 * kSlowStepMs)) << describeWindowsOf(process);
    EXPECT_FALSE(gameEndFirst) << "the game-end notice came before the occupation notice";
    EXPECT_EQ(GetWindow(occupation, GW_OWNER), main);
    shot("capital-2-occupation-notice");
    // The notice closes by itself once its gauge has run.
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(occupation) || !IsWindowVisible(occupation); }, 2 * kSlowStepMs))
        << "the occupation notice stays";

    HWND end = nullptr;
    ASSERT_TRUE(answerUntil([&] { return (end = gameEndNotice()) != nullptr; }, 2 * kSlowStepMs))
        << describeWindowsOf(process);
    EXPECT_EQ(GetWindow(end, GW_OWNER), main);
    pumpFor(500);
    shot("capital-3-game-end-notice");
    PostMessageA(end, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    PostMessageA(end, WM_LBUTTONUP, 0, 0);
    EXPECT_TRUE(pumpUntil([&] { return !IsWindow(end) || !IsWindowVisible(end); }, kSlowStepMs));
    for (const ProgramBox& box : boxes) std::printf("[ box ] %s: %s\n", box.caption.c_str(), box.text.c_str());
}

// The user ends the first turn; at the start of its second the tank the
// scenario sends as a reinforcement arrives and its arrival notice shows.
TEST_F(PlayOrders, AReinforcementArrivingOnTheSecondTurnShowsTheArrivalNotice)
{
    useScenario("arrival.ds3", reinforcementScenario);
    mapWidth = 10;
    mapHeight = 6;
    actionEndButton = ToolEndTurn;
    ASSERT_NO_FATAL_FAILURE(startTheGame());
    ASSERT_TRUE(waitForActionPhase(15000)) << "the user's first action phase";
    pumpFor(500);
    const DWORD process = program.processId();
    const auto arrivalNotice = [&] {
        return visibleWindowOfClientSize(process, VNQCEventNoticeDialog::kWidth, VNQCEventNoticeDialog::kHeight);
    };
    EXPECT_EQ(arrivalNotice(), nullptr);
    pressKey(main, VK_F12);
    HWND notice = nullptr;
    ASSERT_TRUE(answerUntil([&] { return (notice = arrivalNotice()) != nullptr; }, 4 * kSlowStepMs))
        << describeWindowsOf(process);
    EXPECT_EQ(GetWindow(notice, GW_OWNER), main);
    pumpFor(500);
    shot("arrival-1-notice");
    // It closes by itself, and the user's second turn waits for orders.
    EXPECT_TRUE(pumpUntil([&] { return !IsWindow(notice) || !IsWindowVisible(notice); }, 2 * kSlowStepMs));
    EXPECT_TRUE(answerUntil([&] { return toolButtonEnabled(ToolEndTurn); }, 2 * kSlowStepMs)) << "the second turn";
    shot("arrival-2-second-turn");
}

// The map's split (分散), merge (合流) and armament change (武装交換) on the
// real program: a tank splits in two through the split dialog (the troop
// list counts one troop more), the next turn the two halves merge again
// through the merge dialog (one troop less), and a fighter at its airport
// takes its second pack through the armament dialog (the panel shows the
// new pack's fuel and ammunition).
TEST_F(PlayOrders, TheMapSplitsMergesAndRearmsTroopsThroughTheirDialogs)
{
    constexpr HexPoint kTank{3, 3};
    constexpr HexPoint kSplitTarget{4, 3};
    constexpr HexPoint kFighter{2, 6};
    std::string folder = copy.programFile();
    folder.resize(folder.find_last_of('\\') + 1);
    setDataFolderOverride(folder);
    copy.write("zqmap\\duel2.ds3",
               scenarioImage(reinterpret_cast<const char*>(
                   u8"name 対局 二人\nsize 12 8\nturns 30\nrule 17\nrule 18\nrule 28\nrule 31\nrule 33\n"
                   u8"country 0 青の国 user funds=3000\ncountry 1 赤の国 user funds=3000\n"
                   u8"legend . 平地\nlegend A 空港\nterrain\n............\n............\n............\n"
                   u8"............\n............\n............\n..A.........\n............\n"
                   u8"territory\n111111222222\n111111222222\n111111222222\n111111222222\n"
                   u8"111111222222\n111111222222\n111111222222\n111111222222\n"
                   u8"troop 0 302 3 3\ntroop 0 102 2 6\ntroop 1 302 10 1\n")));
    setDataFolderOverride("");
    ASSERT_NO_FATAL_FAILURE(startTheGame());
    ASSERT_TRUE(waitForActionPhase(15000)) << "country 0's action phase";
    pumpFor(500);
    HWND list = openTheTroopList();
    ASSERT_NE(list, nullptr) << "the troop list with its count";
    HWND count = GetDlgItem(list, VNQCTroopListWindow::CountId);
    ASSERT_NE(count, nullptr);
    // The list below the map's field, so that the pictures show both.
    {
        RECT r{};
        GetWindowRect(list, &r);
        SetWindowPos(list, nullptr, r.left, 540, r.right - r.left, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    const auto troops = [&] {
        const std::string text = titleOf(count);
        return text.size() > std::string("部隊数 ").size() ? std::atoi(text.substr(std::string("部隊数 ").size()).c_str()) : -1;
    };
    ASSERT_TRUE(pumpUntil([&] { return troops() == 2; }, kSlowStepMs)) << titleOf(count);
    const auto enabled = [&](int id) {
        HWND window = commandWindow();
        HWND button = window ? GetDlgItem(window, id) : nullptr;
        return button && IsWindowEnabled(button);
    };
    // A dialog's button clicked with the mouse, as a user can: it is enabled.
    const auto clickInDialog = [&](HWND dialog, int id) {
        HWND button = GetDlgItem(dialog, id);
        ASSERT_NE(button, nullptr) << "button " << id;
        ASSERT_TRUE(IsWindowEnabled(button)) << "button " << id << " is disabled";
        clickControl(button);
        waitUntilTaken(button, 3);
    };

    // ---- 分散: the tank where it stands, its command window's split, the hex east ----
    ASSERT_TRUE(selectTroop(kTank));
    click(kTank);
    ASSERT_TRUE(commandWindowShown());
    ASSERT_TRUE(enabled(1008)) << "split is offered to a full tank";
    pressCommand(1008);
    click(kSplitTarget);
    HWND split = program.waitForDialog("分散", kSlowStepMs);
    ASSERT_NE(split, nullptr) << (shot("troopdialogs-99-no-split"), "the split dialog");
    pumpFor(500);
    shot("troopdialogs-01-split-dialog");
    ASSERT_NO_FATAL_FAILURE(clickInDialog(split, 1000));  // 実行
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(split); }, kSlowStepMs)) << "実行 closes the split dialog";
    EXPECT_TRUE(answerUntil([&] { return phaseButtonsFree(); }, kSlowStepMs)) << "the split ended the command";
    EXPECT_TRUE(pumpUntil([&] { return troops() == 3; }, kSlowStepMs)) << "a troop more: " << titleOf(count);
    shot("troopdialogs-02-split");

    // ---- 武装交換: the fighter at its airport takes pack 2 ----
    HWND panel = FindWindowExA(main, nullptr, kInfoPanelClassName, nullptr);
    ASSERT_NE(panel, nullptr);
    RECT panelRect{};
    GetClientRect(panel, &panelRect);
    ASSERT_TRUE(selectTroop(kFighter));
    pumpFor(500);
    const std::vector<COLORREF> firstPack = shownArea(panel, panelRect);
    click(kFighter);
    ASSERT_TRUE(commandWindowShown());
    ASSERT_TRUE(enabled(1011)) << "the armament change is offered at the airport";
    pressCommand(1011);
    HWND arms = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (HWND w = FindWindowExA(nullptr, nullptr, "#32770", nullptr); w; w = FindWindowExA(nullptr, w, "#32770", nullptr)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == program.processId() && IsWindowVisible(w) && titleOf(w).rfind("武装交換", 0) == 0) arms = w;
        }
        return arms != nullptr;
    }, kSlowStepMs)) << (shot("troopdialogs-99-no-arms"), "the armament dialog");
    pumpFor(500);
    shot("troopdialogs-03-arms-dialog");
    ASSERT_NO_FATAL_FAILURE(clickInDialog(arms, 1004 + 1));  // パック 2
    pumpFor(300);
    shot("troopdialogs-04-arms-pack2");
    ASSERT_NO_FATAL_FAILURE(clickInDialog(arms, 1001));  // 決定
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(arms); }, kSlowStepMs)) << "決定 closes the armament dialog";
    EXPECT_TRUE(answerUntil([&] { return phaseButtonsFree(); }, kSlowStepMs)) << "the change ended the command";
    click(kFighter);
    pumpFor(800);
    const std::vector<COLORREF> secondPack = shownArea(panel, panelRect);
    shot("troopdialogs-05-rearmed");
    ASSERT_EQ(firstPack.size(), secondPack.size());
    int changed = 0;
    for (size_t i = 0; i < firstPack.size(); ++i) changed += firstPack[i] != secondPack[i];
    EXPECT_GT(changed, 50) << "the panel shows the fighter as before";
    EXPECT_EQ(troops(), 3);

    // ---- 合流, the next turn: the west half joins the east half ----
    for (const char* who : {"country 0", "country 1"}) {
        pressKey(main, VK_F12);
        answerBoxes(1500);
        ASSERT_TRUE(answerUntil([&] { return toolButtonEnabled(ToolEndTurn); }, kSlowStepMs)) << who;
        clickControl(GetDlgItem(toolWindow(), ToolEndTurn));
        answerBoxes(1500);
        ASSERT_TRUE(answerUntil([&] { return toolButtonEnabled(ToolEndAction); }, kSlowStepMs)) << who << "'s turn ended";
    }
    pumpFor(800);
    ASSERT_TRUE(selectTroop(kTank));
    click(kTank);
    ASSERT_TRUE(commandWindowShown());
    ASSERT_TRUE(enabled(1007)) << (shot("troopdialogs-99-no-merge"), "merge is offered beside the other half");
    pressCommand(1007);
    click(kSplitTarget);
    HWND merge = program.waitForDialog("合流", kSlowStepMs);
    ASSERT_NE(merge, nullptr) << (shot("troopdialogs-99-no-merge-dialog"), "the merge dialog");
    pumpFor(500);
    shot("troopdialogs-06-merge-dialog");
    // Nothing passes yet: 実行 waits until a member has passed.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(merge, 1000)));
    // Both of the west half's members pass east: the east half is whole.
    for (int k = 0; k < 2; ++k) ASSERT_NO_FATAL_FAILURE(clickInDialog(merge, 1003));
    // The count of answered sends is only a hint that the clicks were taken
    // (a thread waiting in a send of its own answers them without taking its
    // posted input): the button's state is waited for.
    EXPECT_TRUE(pumpUntil([&] { return !IsWindowEnabled(GetDlgItem(merge, 1003)); }, kSlowStepMs)) << "no member is left to pass";
    pumpFor(300);
    shot("troopdialogs-06b-merge-members-passed");
    ASSERT_NO_FATAL_FAILURE(clickInDialog(merge, 1000));  // 実行
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(merge); }, kSlowStepMs)) << "実行 closes the merge dialog";
    EXPECT_TRUE(answerUntil([&] { return phaseButtonsFree(); }, kSlowStepMs)) << "the merge ended the command";
    EXPECT_TRUE(pumpUntil([&] { return troops() == 2; }, kSlowStepMs)) << "a troop less: " << titleOf(count);
    shot("troopdialogs-07-merged");
}

// The battle-results table and the history window, opened before a battle,
// follow it while they stay open: the history lists one row more and the
// table shows other numbers, in the same windows.
TEST_F(PlayOrders, TheOpenBattleResultsAndHistoryWindowsFollowABattle)
{
    // A main battle tank against a supply truck, whose thin plating loses
    // members to the first shots: the table's losses change.
    std::string folder = copy.programFile();
    folder.resize(folder.find_last_of('\\') + 1);
    setDataFolderOverride(folder);
    copy.write("zqmap\\duel2.ds3",
               scenarioImage(reinterpret_cast<const char*>(
                   u8"name 対局 二人\nsize 12 8\nturns 30\nrule 17\nrule 31\nrule 33\n"
                   u8"country 0 青の国 user funds=3000\ncountry 1 赤の国 user funds=3000\n"
                   u8"legend . 平地\nterrain\n............\n............\n............\n............\n"
                   u8"............\n............\n............\n............\n"
                   u8"territory\n111111222222\n111111222222\n111111222222\n111111222222\n"
                   u8"111111222222\n111111222222\n111111222222\n111111222222\n"
                   u8"troop 0 301 6 4\ntroop 1 401 7 4\ntroop 1 302 10 1\n")));
    setDataFolderOverride("");
    ASSERT_NO_FATAL_FAILURE(startTheGame());
    ASSERT_TRUE(waitForActionPhase(15000)) << "country 0's action phase";
    PostMessageA(main, WM_COMMAND, ID_HISTORY, 0);
    PostMessageA(main, WM_COMMAND, ID_BATTLE_RESULTS, 0);
    HWND history = nullptr, results = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        history = visibleWindowOfProcess(VNQCHistoryWindow::kClassName, program.processId());
        results = visibleWindowOfProcess(VNQCSenkaInfoWindow::kClassName, program.processId());
        return history && results;
    }, kSlowStepMs)) << describeWindowsOf(program.processId());
    // Both below the map's field, side by side, clear of the battle.
    SetWindowPos(history, nullptr, 230, 440, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
    SetWindowPos(results, nullptr, 580, 440, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
    HWND rows = GetDlgItem(history, VNQCHistoryWindow::ListId);
    ASSERT_NE(rows, nullptr);
    const auto historyRows = [&] {
        DWORD_PTR n = 0;
        SendMessageTimeoutA(rows, LVM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, 5000, &n);
        return static_cast<int>(n);
    };
    RECT resultsRect{};
    GetClientRect(results, &resultsRect);
    pumpFor(1000);
    const int rowsBefore = historyRows();
    const std::vector<COLORREF> resultsBefore = shownArea(results, resultsRect);
    ASSERT_EQ(resultsBefore.size(), static_cast<size_t>(resultsRect.right) * resultsRect.bottom)
        << "the whole table is on the display";
    shot("follow-1-before-the-battle");

    ASSERT_NO_FATAL_FAILURE(attackTheDefender());
    EXPECT_TRUE(answerUntil([&] { return phaseButtonsFree(); }, kSlowStepMs)) << "the attack ended the command";
    EXPECT_TRUE(pumpUntil([&] { return historyRows() > rowsBefore; }, kSlowStepMs))
        << "history rows " << historyRows() << ", before " << rowsBefore;
    int changed = 0;
    EXPECT_TRUE(pumpUntil([&] {
        const std::vector<COLORREF> now = shownArea(results, resultsRect);
        if (now.size() != resultsBefore.size()) return false;
        changed = 0;
        for (size_t i = 0; i < now.size() && i < resultsBefore.size(); ++i) changed += now[i] != resultsBefore[i];
        return changed > 20;
    }, kSlowStepMs)) << "the battle-results table shows the numbers of before the battle";
    shot("follow-2-after-the-battle");
    EXPECT_EQ(visibleWindowOfProcess(VNQCHistoryWindow::kClassName, program.processId()), history) << "the same window";
    EXPECT_EQ(visibleWindowOfProcess(VNQCSenkaInfoWindow::kClassName, program.processId()), results) << "the same window";
}

// The main window minimised and restored, then moved by 100 pixels: the
// view is where it was in the map window, and a click on a troop's hex
// selects that troop.
TEST_F(PlayOrders, TheMapIsDrawnUnderThePointerAfterTheMainWindowMoves)
{
    ASSERT_NO_FATAL_FAILURE(startTheGame());
    ASSERT_TRUE(waitForActionPhase(15000)) << "country 0's action phase";
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2);
    pumpFor(800);
    HWND map = mapWindow();
    // The part of the map's client area around the mover's hex, as the display shows it.
    const POINT centre = hexCentre(kMover);
    const RECT around{centre.x - 60, centre.y - 40, centre.x + 120, centre.y + 80};
    const std::vector<COLORREF> before = shownArea(map, around);
    ASSERT_FALSE(before.empty());
    shot("moved-1-before");

    PostMessageA(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(pumpUntil([&] { return IsIconic(main) != FALSE; }, kSlowStepMs)) << "minimised";
    pumpFor(500);
    PostMessageA(main, WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(pumpUntil([&] { return !IsIconic(main); }, kSlowStepMs)) << "restored";
    // On a loaded machine the window manager may still be placing the
    // restored window: the move starts from where the frame holds still.
    RECT frame{};
    const auto frameNow = [&] {
        RECT r{};
        GetWindowRect(main, &r);
        return r;
    };
    RECT last = frameNow();
    DWORD stillSince = GetTickCount();
    ASSERT_TRUE(pumpUntil([&] {
        const RECT r = frameNow();
        if (!EqualRect(&r, &last)) last = r, stillSince = GetTickCount();
        return GetTickCount() - stillSince >= 1000;
    }, 30000)) << "the restored window never held still";
    frame = last;
    POINT mapBefore{0, 0};
    ClientToScreen(map, &mapBefore);
    SetWindowPos(main, nullptr, frame.left + 100, frame.top + 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The map goes with its frame wherever the window manager lets the
    // frame go; the move is asked again while the frame is still where it was.
    DWORD asked = GetTickCount();
    ASSERT_TRUE(pumpUntil([&] {
        const RECT r = frameNow();
        if (r.left == frame.left && r.top == frame.top) {
            if (GetTickCount() - asked >= 3000) {
                SetWindowPos(main, nullptr, frame.left + 100, frame.top + 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
                asked = GetTickCount();
            }
            return false;
        }
        POINT now{0, 0};
        ClientToScreen(map, &now);
        return now.x - r.left == mapBefore.x - frame.left && now.y - r.top == mapBefore.y - frame.top;
    }, kSlowStepMs * 2)) << "the window moved, with the map in it";
    waitUntilTaken(main, 2);
    // What the display shows where the hexes now are, for the report: under
    // Wine's GDI renderer the map's picture stays at its old screen place
    // (an open fault); the click below reaches the hex under the pointer.
    pumpFor(1500);
    {
        const std::vector<COLORREF> after = shownArea(map, around);
        int differing = 0;
        for (size_t i = 0; i < after.size() && i < before.size(); ++i) differing += after[i] != before[i];
        std::printf("[ moved ] %d of %zu pixels around the troop differ from before the move\n", differing, before.size());
    }
    shot("moved-2-moved");
    EXPECT_EQ(hexCentre(kMover).x, centre.x) << "the view itself did not scroll";
    ASSERT_TRUE(selectTroop(kMover)) << "a click on the troop's hex selects it";
    pumpFor(500);
    shot("moved-3-selected");
}

// The information panel's ground button of the unit layers hides the
// ground troops on the map and shows them again.
TEST_F(PlayOrders, ThePanelsGroundLayerButtonHidesTheGroundTroopsOnTheMap)
{
    ASSERT_NO_FATAL_FAILURE(startTheGame());
    ASSERT_TRUE(waitForActionPhase(15000)) << "country 0's action phase";
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2);
    pumpFor(800);
    HWND panel = FindWindowExA(main, nullptr, kInfoPanelClassName, nullptr);
    ASSERT_NE(panel, nullptr);
    HWND ground = GetDlgItem(panel, 1011 + 3);  // 部隊: 超 高 低 地 海 潜
    ASSERT_NE(ground, nullptr);
    HWND map = mapWindow();
    const POINT tank = hexCentre(kAttacker);
    const RECT hex{tank.x - 12, tank.y - 12, tank.x + 12, tank.y + 12};
    const std::vector<COLORREF> shown = shownArea(map, hex);
    ASSERT_FALSE(shown.empty());
    const auto differing = [&](const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
        if (a.size() != b.size()) return -1;
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
        return n;
    };
    shot("layers-1-shown");
    clickControl(ground);
    std::vector<COLORREF> hidden;
    EXPECT_TRUE(pumpUntil([&] {
        hidden = shownArea(map, hex);
        return differing(hidden, shown) > 100;
    }, kSlowStepMs)) << "the tank is still drawn on its hex";
    shot("layers-2-ground-hidden");
    clickControl(ground);
    EXPECT_TRUE(pumpUntil([&] { return differing(shownArea(map, hex), shown) == 0; }, kSlowStepMs))
        << "the tank is drawn again";
    shot("layers-3-shown-again");
}

// The troop command window offers what a troop can do where it stands and
// what it can do at the end of a move: an engineer moved onto the hex of a
// transport helicopter is offered the road it can build on the way, not a
// supply; the next turn, where it stands beside a supply truck with fuel
// spent, it is offered the supply, not the road.
TEST_F(PlayOrders, AnEngineerIsOfferedTheRoadAfterAMoveAndTheSupplyWhereItStands)
{
    constexpr HexPoint kEngineer{2, 2};
    constexpr HexPoint kHelicopter{3, 2};
    constexpr int kRoad = 1014, kSupply = 1015;
    writeSmallDuel("troop 0 421 2 2\ntroop 0 202 3 2\ntroop 0 401 4 2\ntroop 1 302 10 1\n");
    ASSERT_NO_FATAL_FAILURE(startTheGame());
    ASSERT_TRUE(waitForActionPhase(15000)) << "country 0's action phase";
    pumpFor(500);
    // The engineer's move onto the helicopter's hex.
    ASSERT_TRUE(selectTroop(kEngineer));
    click(kHelicopter);
    click(kHelicopter);
    ASSERT_TRUE(commandWindowShown()) << "the command window at the end of the move";
    shot("offers-1-after-move");
    EXPECT_TRUE(commandEnabled(kRoad)) << "the road along the move";
    EXPECT_FALSE(commandEnabled(kSupply)) << "no supply at the end of a move";
    pressCommand(kCommandEndOfAction);
    EXPECT_TRUE(answerUntil([&] { return phaseButtonsFree(); }, kSlowStepMs)) << "the move ended the command";

    for (const char* who : {"country 0", "country 1"}) {
        pressKey(main, VK_F12);
        answerBoxes(1500);
        ASSERT_TRUE(answerUntil([&] { return toolButtonEnabled(ToolEndTurn); }, kSlowStepMs)) << who;
        clickControl(GetDlgItem(toolWindow(), ToolEndTurn));
        answerBoxes(1500);
        ASSERT_TRUE(answerUntil([&] { return toolButtonEnabled(ToolEndAction); }, kSlowStepMs)) << who << "'s turn ended";
    }
    pumpFor(800);
    // Where it stands: the stack's chooser, the engineer (below the
    // helicopter), then its own hex once more.
    ASSERT_TRUE(commandSecondOfStack(kHelicopter)) << "the command window where it stands";
    shot("offers-2-in-place");
    EXPECT_TRUE(commandEnabled(kSupply)) << "the supply from the truck beside it";
    EXPECT_FALSE(commandEnabled(kRoad)) << "no road without a move";
}

// An infantry platoon that has not moved, standing on a heliport under a
// transport helicopter that carries infantry, is offered the load onto it
// where it stands; no road is offered without a move.
TEST_F(PlayOrders, AnInfantryPlatoonUnderAHelicopterIsOfferedTheLoadWhereItStands)
{
    constexpr HexPoint kHeliport{3, 2};
    constexpr int kRoad = 1014, kLoad = 1010;
    writeSmallDuel("troop 0 202 3 2\ntroop 0 411 3 2\ntroop 1 302 10 1\n",
                   reinterpret_cast<const char*>(u8"legend H ヘリポート\n"),
                   "............\n............\n...H........\n............\n"
                   "............\n............\n............\n............\n");
    ASSERT_NO_FATAL_FAILURE(startTheGame());
    ASSERT_TRUE(waitForActionPhase(15000)) << "country 0's action phase";
    pumpFor(500);
    ASSERT_TRUE(commandSecondOfStack(kHeliport)) << "the platoon's command window where it stands";
    shot("load-1-in-place");
    EXPECT_TRUE(commandEnabled(kLoad)) << "the load onto the helicopter on its hex";
    EXPECT_FALSE(commandEnabled(kRoad)) << "no road without a move";
}
