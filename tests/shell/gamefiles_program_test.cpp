// The game's own menus on the real program, as a new user meets them: the
// new-game dialog lists the bundled maps with thumbnails and building
// counts, a chosen map opens its map settings and their OK starts it, the
// game is saved through the save dialog, a second new game is started, the
// save is loaded back and is the same game again; a damaged save is refused
// and the running game kept, also one that fails only past its preview; a
// save beside a damaged history loads without it, with a notice.
//
// With VNQ_GAMEFILE_SHOTS naming a folder, each step's window is written
// there as a BMP.
#include "game/data/savegame.h"
#include "game/mapview/mapwindow.h"
#include "game/shell/gamefiledialog.h"
#include "game/shell/mainwindow.h"
#include "game/shell/resource.h"
#include "tests/shell/gameprogram.h"
#include "tests/support/pump.h"
#include "tests/support/windowshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// How long a step of the program (a dialog opening or closing, a file
// written, the title following) may take, and its start: a loaded machine
// of two cores takes several times as long as a quiet one, and a passing
// step waits no longer for a long deadline.
constexpr DWORD kStepMs = 30000;
constexpr DWORD kStartMs = 45000;

// The map settings list's OK button.
constexpr int kMapSettingsListOk = 1325;

// The text as the window itself answers it (an edit's text is no caption).
std::string textOf(HWND window)
{
    char text[1024] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 5000, &copied);
    return text;
}

std::string shotsFolder() { return shotsFolderFrom("VNQ_GAMEFILE_SHOTS"); }

// The window as the screen shows it, as 24-bit pixels (bottom-up rows).
struct Shot {
    int width = 0, height = 0;
    std::vector<uint8_t> bits;
    COLORREF at(int x, int y) const
    {
        const int stride = (width * 3 + 3) & ~3;
        const uint8_t* p = bits.data() + static_cast<size_t>(height - 1 - y) * stride + x * 3;
        return RGB(p[2], p[1], p[0]);
    }
};

Shot grab(HWND window, const char* name)
{
    RECT r{};
    GetWindowRect(window, &r);
    ScreenPicture picture = grabScreenRect(r);
    const std::string folder = shotsFolder();
    if (!folder.empty()) writePictureBmp(picture, folder + "\\" + name + ".bmp");
    Shot shot;
    shot.width = picture.width;
    shot.height = picture.height;
    shot.bits = std::move(picture.rows);
    return shot;
}

// Pixels of a client rectangle of the window that are not of the colour.
int pixelsOtherThan(HWND window, const Shot& shot, RECT client, COLORREF colour)
{
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    RECT frame{};
    GetWindowRect(window, &frame);
    const int dx = origin.x - frame.left, dy = origin.y - frame.top;
    int n = 0;
    for (int y = client.top; y < client.bottom; ++y)
        for (int x = client.left; x < client.right; ++x)
            if (x + dx < shot.width && y + dy < shot.height && shot.at(x + dx, y + dy) != colour) ++n;
    return n;
}

// The share of the map window's pixels in which two shots of the main
// window differ.
double mapDifference(HWND main, HWND map, const Shot& a, const Shot& b)
{
    RECT frame{}, area{};
    GetWindowRect(main, &frame);
    GetWindowRect(map, &area);
    OffsetRect(&area, -frame.left, -frame.top);
    int differing = 0, all = 0;
    for (int y = std::max(0L, area.top); y < area.bottom && y < a.height && y < b.height; ++y)
        for (int x = std::max(0L, area.left); x < area.right && x < a.width && x < b.width; ++x) {
            ++all;
            differing += a.at(x, y) != b.at(x, y);
        }
    return all ? static_cast<double>(differing) / all : 0.0;
}

// A shot of the main window once the map window's picture holds still: two
// shots a moment apart differ in no more than a trace of the map's pixels.
// A loaded machine can still be drawing the view long after a fixed wait
// would have ended, and a half-drawn view compares with nothing.
Shot settledShot(HWND main, HWND map, const char* name, DWORD timeoutMs = 30000)
{
    Shot last = grab(main, name);
    pumpUntil([&] {
        pumpFor(250);
        Shot now = grab(main, name);
        const bool still = mapDifference(main, map, last, now) < 0.002;
        last = std::move(now);
        return still;
    }, timeoutMs);
    return last;
}

std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void click(HWND dialog, int id)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

class GameFilesProgram : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(copy.isComplete());
        copy.storePlayMode(1);
        // Nothing but the game-file steps asks on the way.
        for (const char* key : {"FaseStart", "FaseMissile", "FaseIncome", "FaseSupply", "FaseFill", "FaseAction",
                                "FaseProduct", "ShowIncome", "ShowTurnEnd", "ShowFight", "PlayBGM", "PlaySE",
                                "PlayChime", "ShowTool"})
            WritePrivateProfileStringA("Environment", key, "0", copy.file("wargame.ini").c_str());
        CreateDirectoryA(copy.file("save").c_str(), nullptr);
        // A catalogue entry that another program may ask for by its ids.
        const std::string line = "四国諸島,archipelago.dm3,0,7,3,0,0,0,0,諸島\r\n";
        copy.write("scenariomap.dat", std::vector<uint8_t>(line.begin(), line.end()));
    }
    // The save command opens its dialog once the game waits for the user;
    // before that it is refused at once (the send comes back in time).
    HWND openSaveDialog(DWORD timeoutMs = 60000)
    {
        HWND dialog = nullptr;
        pumpUntil([&] {
            ProgramBox box = program.waitForBox(nullptr, 0);
            if (box.window) {
                unexpected.push_back(box.caption + ": " + box.text);
                program.answer(box.window, IDOK);
                return false;
            }
            DWORD_PTR answer = 0;
            if (SendMessageTimeoutA(main, WM_COMMAND, ID_SAVE_GAME_AS, 0, SMTO_NORMAL, 1500, &answer)) {
                pumpFor(300);
                return false;
            }
            dialog = program.waitForDialog("名前を付けてｹﾞｰﾑを保存", kStepMs);
            return true;
        }, timeoutMs);
        return dialog;
    }
    // Starts the file button's map from the new-game dialog.
    HWND newGameDialog()
    {
        PostMessageA(main, WM_COMMAND, ID_NEW_GAME, 0);
        return program.waitForDialog("新規ゲーム", kStartMs);
    }
    void chooseFileButton(HWND dialog, int n)
    {
        HWND button = GetDlgItem(dialog, IDC_GF_FIRST_FILE + n);
        PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        pumpUntil([&] { return IsWindowEnabled(GetDlgItem(dialog, IDC_GF_ACCEPT)) != FALSE; }, kStepMs);
    }
    // The save dialog: the name typed into its file name field, then OK.
    bool saveAs(const std::string& name, const char* shot)
    {
        HWND dialog = openSaveDialog();
        if (!dialog) return false;
        pumpFor(700);
        grab(dialog, shot);
        HWND field = nullptr;
        for (int id : {0x480, 0x47C}) {
            if (HWND f = GetDlgItem(dialog, id)) {
                field = f;
                break;
            }
        }
        if (!field) return false;
        SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
        click(dialog, IDOK);
        return pumpUntil([&] { return !IsWindow(dialog); }, kStepMs);
    }
    bool titleEndsWith(const std::string& tail)
    {
        const std::string title = textOf(main);
        return title.size() >= tail.size() && title.compare(title.size() - tail.size(), tail.size(), tail) == 0;
    }
    // The closing question of the running game, answered.
    bool answerClosingQuestion(int answer)
    {
        ProgramBox question = program.waitForBox("確認", kStepMs);
        if (!question.window || question.text != "このゲームを保存しますか？") return false;
        program.answer(question.window, answer);
        return pumpUntil([&] { return !IsWindow(question.window); }, kStepMs);
    }
    HWND loadDialog()
    {
        PostMessageA(main, WM_COMMAND, ID_LOAD_GAME, 0);
        return program.waitForDialog("ゲーム再開", kStartMs);
    }
    // Selects the save list's entry of that name; false when it is not listed.
    bool selectSave(HWND dialog, const std::string& name)
    {
        HWND list = GetDlgItem(dialog, IDC_GF_SAVE_LIST);
        const LRESULT n = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
        if (n == LB_ERR) return false;
        SendMessageA(list, LB_SETCURSEL, n, 0);
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_GF_SAVE_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        return true;
    }

    ProgramCopy copy;
    GameProgram program;
    HWND main = nullptr;
    std::vector<std::string> unexpected;
};

}  // namespace

TEST_F(GameFilesProgram, ANewGameIsSavedLoadedBackAndADamagedSaveKeepsTheRunningGame)
{
    ASSERT_TRUE(program.startWith(copy.programFile(), ""));
    main = program.waitForStartedMainWindow(kStartMs);
    ASSERT_NE(main, nullptr);

    // ---- 新規ゲーム, opened by the start itself: the bundled maps, previewed ----
    HWND dialog = program.waitForDialog("新規ゲーム", 20000);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), main);
    EXPECT_EQ(textOf(main), "Varnokクォーラント3.0");
    std::vector<std::string> maps;
    {
        WIN32_FIND_DATAA found;
        HANDLE s = FindFirstFileA(copy.file("zqmap\\*.dm3").c_str(), &found);
        ASSERT_NE(s, INVALID_HANDLE_VALUE);
        do maps.push_back(found.cFileName);
        while (FindNextFileA(s, &found));
        FindClose(s);
        std::stable_sort(maps.begin(), maps.end(), [](const std::string& a, const std::string& b) {
            return lstrcmpA(a.c_str(), b.c_str()) < 0;
        });
    }
    ASSERT_GE(maps.size(), 2u);
    for (size_t i = 0; i < VNQCGameFileDialog::kFileButtons; ++i) {
        HWND button = GetDlgItem(dialog, IDC_GF_FIRST_FILE + static_cast<int>(i));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(textOf(button), i < maps.size() ? maps[i] : "") << i;
        EXPECT_EQ(IsWindowEnabled(button) != FALSE, i < maps.size()) << i;
    }
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_GF_ACCEPT)));
    grab(dialog, "01-newgame-list");
    chooseFileButton(dialog, 0);
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_GF_ACCEPT)));
    EXPECT_EQ(textOf(GetDlgItem(dialog, IDC_GF_NAME)), "ﾌｧｲﾙ名：" + maps[0]);
    EXPECT_EQ(textOf(GetDlgItem(dialog, IDC_GF_SIZE)), "64x48");  // archipelago's size
    pumpFor(500);
    const Shot listShot = grab(dialog, "02-newgame-preview");
    // The thumbnail shows the map; the table holds counts.
    RECT previewRect{};
    GetWindowRect(GetDlgItem(dialog, IDC_GF_PREVIEW), &previewRect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&previewRect), 2);
    EXPECT_GT(pixelsOtherThan(dialog, listShot, previewRect, RGB(0, 0, 0)), 64 * 48);
    RECT tableRect{};
    GetWindowRect(GetDlgItem(dialog, IDC_GF_BUILDINGS), &tableRect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&tableRect), 2);
    // The number cells of country 0 (x 38-55) are written in black on white.
    RECT country0{tableRect.left + 38, tableRect.top + 16, tableRect.left + 55, tableRect.top + 105};
    EXPECT_GT(pixelsOtherThan(dialog, listShot, country0, RGB(255, 255, 255)), 20);

    // ---- The map settings open; their OK starts the game on the map ----
    click(dialog, IDC_GF_ACCEPT);
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(dialog); }, kStepMs));
    // The list draws a thumbnail of every map first: slow under Wine on a busy machine.
    HWND settings = program.waitForDialog("マップ設定一覧", 120000);
    if (!settings) ADD_FAILURE() << describeWindowsOf(program.processId());
    ASSERT_NE(settings, nullptr);
    pumpFor(500);
    grab(settings, "03a-map-settings");
    EXPECT_EQ(textOf(main), "Varnokクォーラント3.0");  // nothing runs before the settings' OK
    click(settings, kMapSettingsListOk);
    ASSERT_TRUE(pumpUntil([&] { return titleEndsWith("]-新規ゲーム"); }, 20000)) << textOf(main);
    EXPECT_EQ(textOf(main), "Varnokクォーラント3.0 [四国諸島]-新規ゲーム");
    HWND map = FindWindowExA(main, nullptr, kMapWindowClassName, nullptr);
    ASSERT_NE(map, nullptr);
    const Shot startedShot = settledShot(main, map, "03-game-started");
    // Another program's requests by catalogue ids wait for no running game.
    const std::string started = textOf(main);
    PostMessageA(main, WMUS_OPEN_SCENARIO_BY_ID, 7, 3);
    PostMessageA(main, WMUS_OPEN_SAVE_BY_ID, 7, 3);
    pumpFor(1500);
    EXPECT_EQ(textOf(main), started);
    EXPECT_EQ(program.waitForDialog("ゲーム再開", 0), nullptr);

    // ---- The view scrolled to the map's far corner, then saved through the
    // save dialog, with the play mode's extension ----
    PostMessageA(map, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 1000), 0);
    PostMessageA(map, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 1000), 0);
    // The display shows another part of the map, the far corner, drawn to
    // its end.
    Shot corner;
    ASSERT_TRUE(pumpUntil([&] {
        corner = settledShot(main, map, "03b-far-corner");
        return mapDifference(main, map, startedShot, corner) > 0.2;
    }, 30000)) << mapDifference(main, map, startedShot, corner);
    const std::string first = copy.file("save\\first.gn3");
    ASSERT_TRUE(saveAs("first", "04-save-dialog"));
    ASSERT_TRUE(pumpUntil([&] { return titleEndsWith("first.gn3"); }, kStepMs)) << textOf(main);
    const std::vector<uint8_t> saved = fileBytes(first);
    ASSERT_GT(saved.size(), 1000u);

    // ---- A save that cannot be written tells so and keeps the old name ----
    copy.write("save\\locked.gn3", {1, 2, 3});
    // Held open without sharing: the program cannot put its save in place.
    HANDLE held = CreateFileA(copy.file("save\\locked.gn3").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    {
        HWND saveDialog = openSaveDialog();
        ASSERT_NE(saveDialog, nullptr);
        HWND field = GetDlgItem(saveDialog, 0x480) ? GetDlgItem(saveDialog, 0x480) : GetDlgItem(saveDialog, 0x47C);
        ASSERT_NE(field, nullptr);
        SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("locked.gn3"));
        click(saveDialog, IDOK);
        ProgramBox overwrite = program.waitForBox("確認", kStepMs);
        ASSERT_NE(overwrite.window, nullptr);
        EXPECT_EQ(overwrite.text, "同じ名前のファイルが存在しています。\n上書きしますか？");
        program.answer(overwrite.window, IDYES);
        ProgramBox failure;
        pumpUntil([&] {
            failure = program.waitForBox(nullptr, 0);
            return failure.window && failure.window != overwrite.window;
        }, kStepMs);
        ASSERT_NE(failure.window, nullptr);
        grab(failure.window, "04b-save-failed");
        program.answer(failure.window, IDOK);
        pumpUntil([&] { return !IsWindow(failure.window); }, kStepMs);
    }
    CloseHandle(held);
    EXPECT_TRUE(titleEndsWith("first.gn3")) << textOf(main);
    EXPECT_EQ(fileBytes(copy.file("save\\locked.gn3")), std::vector<uint8_t>({1, 2, 3}));

    // ---- 新規ゲーム again: the closing question, No, the second map ----
    dialog = newGameDialog();
    ASSERT_NE(dialog, nullptr);
    chooseFileButton(dialog, 1);
    click(dialog, IDC_GF_ACCEPT);
    // Yes saves the running game to its file first, then it closes.
    DeleteFileA(first.c_str());
    ASSERT_TRUE(answerClosingQuestion(IDYES));
    settings = program.waitForDialog("マップ設定一覧", 45000);
    ASSERT_NE(settings, nullptr);
    click(settings, kMapSettingsListOk);
    ASSERT_TRUE(pumpUntil([&] { return titleEndsWith("]-新規ゲーム"); }, 20000)) << textOf(main);
    EXPECT_NE(textOf(main), "Varnokクォーラント3.0 [四国諸島]-新規ゲーム");
    pumpFor(1500);
    grab(main, "05-second-game");
    EXPECT_TRUE(fileBytes(first) == saved);

    // ---- ゲーム再開: the save comes back as it was ----
    dialog = loadDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(selectSave(dialog, "first.gn3"));
    ASSERT_TRUE(pumpUntil([&] { return IsWindowEnabled(GetDlgItem(dialog, IDC_GF_ACCEPT)) != FALSE; }, kStepMs));
    EXPECT_EQ(textOf(GetDlgItem(dialog, IDC_GF_NAME)), "ﾏｯﾌﾟ名：四国諸島");
    EXPECT_NE(textOf(GetDlgItem(dialog, IDC_GF_TEXT)).find("ターン：1"), std::string::npos)
        << textOf(GetDlgItem(dialog, IDC_GF_TEXT));
    pumpFor(500);
    grab(dialog, "06-load-preview");
    click(dialog, IDC_GF_ACCEPT);
    ASSERT_TRUE(answerClosingQuestion(IDNO));
    ASSERT_TRUE(pumpUntil([&] { return titleEndsWith(first); }, 20000)) << textOf(main);
    // The loaded game opens where its save was looking: the display shows
    // the far corner again, not the map's top-left (once it has drawn it).
    Shot loaded;
    pumpUntil([&] {
        loaded = settledShot(main, map, "07-loaded");
        return mapDifference(main, map, corner, loaded) < 0.05;
    }, 30000);
    EXPECT_LT(mapDifference(main, map, corner, loaded), 0.05);
    EXPECT_GT(mapDifference(main, map, startedShot, loaded), 0.2);
    const std::string again = copy.file("save\\again.gn3");
    ASSERT_TRUE(saveAs("again", "08-save-dialog-again"));
    ASSERT_TRUE(pumpUntil([&] { return titleEndsWith("again.gn3"); }, kStepMs));
    const std::vector<uint8_t> resaved = fileBytes(again);
    // The same turn, country and everything else: the bytes are the same.
    EXPECT_EQ(resaved.size(), saved.size());
    EXPECT_TRUE(resaved == saved);
    if (!shotsFolder().empty()) {
        CopyFileA(first.c_str(), (shotsFolder() + "\\first-a.gn3").c_str(), FALSE);
        CopyFileA(again.c_str(), (shotsFolder() + "\\again.gn3").c_str(), FALSE);
    }

    // ---- A damaged save: its message, no acceptance, the game goes on ----
    std::vector<uint8_t> damaged(saved.begin(), saved.begin() + 200);
    copy.write("save\\damaged.gn3", damaged);
    const std::string titleBefore = textOf(main);
    dialog = loadDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(selectSave(dialog, "damaged.gn3"));
    ProgramBox refusal;
    pumpUntil([&] {
        refusal = program.waitForBox(nullptr, 0);
        return refusal.window && refusal.window != dialog;
    }, kStepMs);
    ASSERT_NE(refusal.window, nullptr);
    const std::string damagedText = saveDamagedText(copy.file("save\\damaged.gn3"));
    EXPECT_EQ(refusal.text.compare(0, damagedText.size(), damagedText), 0) << refusal.text;
    grab(refusal.window, "09-damaged-message");
    program.answer(refusal.window, IDOK);
    pumpUntil([&] { return !IsWindow(refusal.window); }, kStepMs);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_GF_ACCEPT)));
    // A double click on it does not accept it either.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_GF_SAVE_LIST, LBN_DBLCLK),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_GF_SAVE_LIST)));
    pumpFor(500);
    EXPECT_TRUE(IsWindow(dialog));
    click(dialog, IDC_GF_CANCEL);
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(dialog); }, kStepMs));
    EXPECT_EQ(textOf(main), titleBefore);

    // ---- Cancel at the closing question keeps the running game ----
    dialog = loadDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(selectSave(dialog, "first.gn3"));
    ASSERT_TRUE(pumpUntil([&] { return IsWindowEnabled(GetDlgItem(dialog, IDC_GF_ACCEPT)) != FALSE; }, kStepMs));
    click(dialog, IDC_GF_ACCEPT);
    ASSERT_TRUE(answerClosingQuestion(IDCANCEL));
    pumpFor(1000);
    EXPECT_EQ(textOf(main), titleBefore);

    // ---- A save damaged past its preview: read, refused, the game restored ----
    std::vector<uint8_t> cut(saved.begin(), saved.end() - 64);
    copy.write("save\\cut.gn3", cut);
    dialog = loadDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(selectSave(dialog, "cut.gn3"));
    ASSERT_TRUE(pumpUntil([&] { return IsWindowEnabled(GetDlgItem(dialog, IDC_GF_ACCEPT)) != FALSE; }, kStepMs));
    click(dialog, IDC_GF_ACCEPT);
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(dialog); }, kStepMs));
    ASSERT_TRUE(answerClosingQuestion(IDNO));
    pumpUntil([&] {
        refusal = program.waitForBox(nullptr, 0);
        return refusal.window != nullptr;
    }, kStepMs);
    ASSERT_NE(refusal.window, nullptr);
    EXPECT_EQ(refusal.text.compare(0, saveDamagedText(copy.file("save\\cut.gn3")).size(),
                                   saveDamagedText(copy.file("save\\cut.gn3"))), 0) << refusal.text;
    program.answer(refusal.window, IDOK);
    pumpUntil([&] { return !IsWindow(refusal.window); }, kStepMs);
    EXPECT_TRUE(pumpUntil([&] { return textOf(main) == titleBefore; }, kStepMs)) << textOf(main);
    const std::string kept = copy.file("save\\kept.gn3");
    ASSERT_TRUE(saveAs("kept", "10-save-after-refusal"));
    // The title follows once the file is written.
    ASSERT_TRUE(pumpUntil([&] { return titleEndsWith("kept.gn3"); }, kStepMs)) << textOf(main);
    EXPECT_TRUE(fileBytes(kept) == saved);
    if (!shotsFolder().empty()) {
        CopyFileA(kept.c_str(), (shotsFolder() + "\\kept.gn3").c_str(), FALSE);
        CopyFileA(first.c_str(), (shotsFolder() + "\\first.gn3").c_str(), FALSE);
    }

    // ---- A damaged history beside a save: the save loads without it, the
    // user is told, and the damaged file is kept under a name of its own ----
    const std::vector<uint8_t> badHistory = {96, 0, 0, 0, 9, 0, 0, 0, 1, 2, 3};
    copy.write("save\\kept.hn3", badHistory);
    dialog = loadDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(selectSave(dialog, "kept.gn3"));
    ASSERT_TRUE(pumpUntil([&] { return IsWindowEnabled(GetDlgItem(dialog, IDC_GF_ACCEPT)) != FALSE; }, kStepMs));
    click(dialog, IDC_GF_ACCEPT);
    ASSERT_TRUE(answerClosingQuestion(IDNO));
    ProgramBox notice = program.waitForBox("注意", 20000);
    ASSERT_NE(notice.window, nullptr);
    EXPECT_EQ(notice.text, "履歴ファイルが壊れているため、履歴なしで読み込みました。\n" + copy.file("save\\kept.hn3") +
                               "\n壊れた履歴ファイルは次の名前で残しました。\n" + copy.file("save\\kept_damaged.hn3"));
    pumpFor(1000);  // painted for the picture
    grab(notice.window, "11-damaged-history");
    program.answer(notice.window, IDOK);
    pumpUntil([&] { return !IsWindow(notice.window); }, kStepMs);
    EXPECT_TRUE(pumpUntil([&] { return titleEndsWith("kept.gn3"); }, 20000)) << textOf(main);
    EXPECT_EQ(fileBytes(copy.file("save\\kept_damaged.hn3")), badHistory);
    EXPECT_EQ(GetFileAttributesA(copy.file("save\\kept.hn3").c_str()), INVALID_FILE_ATTRIBUTES);

    // ---- The quit: the closing question, No, the program ends ----
    PostMessageA(main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(answerClosingQuestion(IDNO));
    EXPECT_EQ(program.waitForExit(kStartMs), 0);
    for (const std::string& box : unexpected) ADD_FAILURE() << "unexpected box " << box;
}


namespace {

// A child control anywhere below the window, by its id.
HWND findDescendant(HWND window, int id)
{
    struct Search {
        int id;
        HWND found;
    } search{id, nullptr};
    EnumChildWindows(
        window,
        [](HWND w, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (GetDlgCtrlID(w) != s->id) return TRUE;
            s->found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool shownItem(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    return item && IsWindowVisible(item);
}

constexpr int kBriefingNext = 1001;      // the briefing's 次へ
constexpr int kBriefingOk = 1002;
constexpr int kBriefingSettings = 1003;  // the briefing's マップ設定
constexpr int kListChange = 1334;        // the list's 設定変更
constexpr int kSettingsCancel = 1417;    // the map settings' cancel
constexpr int kSettingsRules = 1425;     // the map settings' rule button
constexpr int kRuleSetList = 1000;       // the rule dialog's rule set choice
constexpr int kRuleOk = 1155;
constexpr int kEditableRuleSet = 200;    // the rule set the user edits
constexpr int kFatigueRule = 11;

int ruleChoiceId(int n, int choice) { return 1003 + 3 * n + choice; }

}  // namespace

// A scenario with texts opens on its briefing, whose last page leads to the
// map settings: a rule changed in the rule dialog, the settings cancelled;
// opened again from the briefing, the rule dialog shows the changed rule.
TEST_F(GameFilesProgram, ARuleChangedInTheMapSettingsStaysAfterTheirCancel)
{
    const std::string line = "海峡上陸作戦,landing.ds3,0,1,1,0,0,0,0,上陸作戦\r\n";
    copy.write("scenariomap.dat", std::vector<uint8_t>(line.begin(), line.end()));
    ASSERT_TRUE(program.startWith(copy.programFile(), ""));
    main = program.waitForMainWindow(kStartMs);
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WMUS_OPEN_SCENARIO_BY_ID, 1, 1);
    HWND briefing = program.waitForDialog("指令書", 60000);
    ASSERT_NE(briefing, nullptr) << describeWindowsOf(program.processId());
    // To the last page of the orders, where the settings are offered.
    for (int page = 0; page < 12 && !shownItem(briefing, kBriefingOk); ++page) {
        click(briefing, kBriefingNext);
        pumpFor(400);
    }
    ASSERT_TRUE(shownItem(briefing, kBriefingOk));
    ASSERT_TRUE(pumpUntil([&] { return shownItem(briefing, kBriefingSettings); }, kStepMs));
    grab(briefing, "06-briefing-last-page");

    auto openRules = [&](const char* shot) -> HWND {
        click(briefing, kBriefingSettings);
        HWND list = program.waitForDialog("マップ設定一覧", 30000);
        if (!list) return nullptr;
        pumpFor(300);
        click(list, kListChange);
        HWND settings = program.waitForDialog("マップ設定変更", 30000);
        if (!settings) return nullptr;
        pumpFor(300);
        click(settings, kSettingsRules);
        HWND rules = program.waitForDialog("ルール設定", 30000);
        if (rules) {
            pumpFor(500);
            grab(rules, shot);
        }
        return rules;
    };
    auto fatigueChoice = [&](HWND rules) {
        HWND on = findDescendant(rules, ruleChoiceId(kFatigueRule, 0));
        HWND off = findDescendant(rules, ruleChoiceId(kFatigueRule, 1));
        if (!on || !off) return -1;
        if (SendMessageA(on, BM_GETCHECK, 0, 0) == BST_CHECKED) return 0;
        if (SendMessageA(off, BM_GETCHECK, 0, 0) == BST_CHECKED) return 1;
        return -1;
    };

    HWND rules = openRules("06-rules-before");
    ASSERT_NE(rules, nullptr) << describeWindowsOf(program.processId());
    // The editable rule set, then the other choice of the fatigue rule.
    HWND sets = GetDlgItem(rules, kRuleSetList);
    ASSERT_NE(sets, nullptr);
    const int count = static_cast<int>(SendMessageA(sets, CB_GETCOUNT, 0, 0));
    int editable = -1;
    for (int i = 0; i < count && editable < 0; ++i)
        if (SendMessageA(sets, CB_GETITEMDATA, i, 0) == kEditableRuleSet) editable = i;
    ASSERT_GE(editable, 0);
    SendMessageA(sets, CB_SETCURSEL, editable, 0);
    PostMessageA(rules, WM_COMMAND, MAKEWPARAM(kRuleSetList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(sets));
    int before = -1;
    ASSERT_TRUE(pumpUntil([&] { return (before = fatigueChoice(rules)) >= 0; }, kStepMs));
    HWND other = findDescendant(rules, ruleChoiceId(kFatigueRule, before ? 0 : 1));
    ASSERT_NE(other, nullptr);
    PostMessageA(other, BM_CLICK, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return fatigueChoice(rules) == (before ? 0 : 1); }, kStepMs));
    grab(rules, "06-rules-changed");
    click(rules, kRuleOk);
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(rules); }, kStepMs));
    HWND settings = program.waitForDialog("マップ設定変更", kStepMs);
    ASSERT_NE(settings, nullptr);
    click(settings, kSettingsCancel);
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(settings); }, kStepMs));
    // The cancel leads back to the briefing, which the game has not left.
    ASSERT_TRUE(pumpUntil([&] { return IsWindow(briefing) && IsWindowEnabled(briefing); }, kStepMs));
    EXPECT_EQ(textOf(main), "Varnokクォーラント3.0");

    // Opened again: the changed rule is what the rule dialog shows.
    rules = openRules("06-rules-after-cancel");
    ASSERT_NE(rules, nullptr) << describeWindowsOf(program.processId());
    int after = -1;
    ASSERT_TRUE(pumpUntil([&] { return (after = fatigueChoice(rules)) >= 0; }, kStepMs));
    EXPECT_EQ(after, before ? 0 : 1);
}
