// The weapon list and the weapon detail window on a running game: the
// rows and their sort, the layer filter and the production types offered,
// the detail window's paging, pack and description, the main window's two
// detail windows, the description's lines and the scroll thumb's picture.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/productiontype.h"
#include "game/data/vocabulary.h"
#include "game/infowin/detailtext.h"
#include "game/infowin/infoscrollbar.h"
#include "game/infowin/weaponinfowindow.h"
#include "game/infowin/weaponlistwindow.h"
#include "game/shell/mainwindow.h"
#include "tests/support/gameharness.h"
#include "tests/support/host.h"
#include "tests/support/msgbox.h"
#include "tests/support/pump.h"
#include "tests/support/windowshot.h"

namespace {

// Formats one integer for comparison with drawn text, so the format must consume exactly one int.
// The 32-byte buffer bounds the result: snprintf cuts off longer output and still terminates it.
std::string fmt(const char* f, int v)
{
    char b[32];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

// The name is read with a bound, so one that fills its whole array without a terminating NUL still
// ends at the array's size.
std::string nameOf(const UnitTypeRecord& t) { return std::string(t.name, strnlen(t.name, sizeof t.name)); }

// Each test gets its own game, brought to country 0's action phase, with the weapon list built and
// sorted by key 0, and a visible host window whose received messages the tests inspect. Windows
// under test are driven by messages sent to them, and their effect is read back from the game's
// list, the host's messages or the text log.
class WeaponWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness = std::make_unique<GameHarness>(PlayNormal);
        ASSERT_TRUE(harness->loadBundledMap("strait.dm3"));
        // Countries whose control is 0 are left alone. Of the others, country 0 goes to the user,
        // because the wait below is for that country's phase, and the rest go to the computer.
        for (int c = 0; c < 8; ++c)
            if (game().country(c).control != 0) harness->setControl(c, c == 0 ? ControlUser : ControlComputer);
        harness->start();
        ASSERT_TRUE(harness->waitForUserPhase(0, PhaseAction));
        // 0x3F sets bits 0 to 5, one for each of the six layers, so every layer button starts
        // latched.
        game().setWeaponLayerFilter(0x3F);
        // The list is built here and not by a window, since several tests read ids() without ever
        // opening the list window.
        game().buildWeaponList(0);
        game().sortWeaponList(0, false);
        host.emplace(900, 700);
        ShowWindow(host->hwnd, SW_SHOW);
    }
    void TearDown() override
    {
        // Teardown runs from the inside out: the detail and list windows go first, while their
        // host and the game still exist, then the host, and the game last.
        closeAllWeaponInfoWindows();
        if (list && IsWindow(list->hwnd)) DestroyWindow(list->hwnd);
        // Description files lie on disk outside the harness object, so they are removed here, or
        // later tests would find them.
        for (const std::string& path : written) DeleteFileA(path.c_str());
        host.reset();
        harness.reset();
    }
    VNQCGame& game() { return harness->game(); }
    const UnitTypeRecord& type(int id) { return *game().masterData().unitType(id); }
    void openList()
    {
        list = new VNQCWeaponListWindow(&*host);
        ASSERT_TRUE(list->create());
        list->setTextLog(&log);
    }
    // Returns a copy, so an order saved by a test stays as it was when a later click sorts or
    // filters the game's list.
    std::vector<uint32_t> ids() const { return harness->game().weaponList(); }
    // Sends the notification a control would send its parent: the id in the low word, the code in
    // the high word. SendMessage returns after the handler has run, so results can be checked at
    // once. It also reaches the handler when the button itself is hidden.
    void click(HWND window, int id, int code = BN_CLICKED)
    {
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(id, code), 0);
    }
    // Gives the unit type a description file of the test's own.
    void writeDescription(const UnitTypeRecord& t, const std::string& text)
    {
        std::string path;
        t.descriptionFile(path, false);
        // Creates only the last folder of the path. The result is ignored because the folder may
        // already exist; a real failure shows up when the file is opened.
        CreateDirectoryA(path.substr(0, path.find_last_of('\\')).c_str(), nullptr);
        // Binary mode keeps the CR LF pairs of the text exactly as given; text mode would turn
        // each LF into another CR LF.
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        written.push_back(path);
    }
    // The index is a position in the entry list, not a slot key, and must be below its size. Fetch
    // the pointer again after closing and reopening windows.
    VNQCWeaponInfoWindow* entryWindow(size_t i) { return weaponInfoEntries()[i].window; }

    std::unique_ptr<GameHarness> harness;
    std::optional<TestHostWindow> host;
    VNQCWeaponListWindow* list = nullptr;
    VNQCTextLog log;
    std::vector<std::string> written;
};

TEST_F(WeaponWindowsTest, RowsShowTheCodeNameSizeAndPrice)
{
    openList();
    ASSERT_GT(ids().size(), 3u);
    EXPECT_EQ(SendMessageA(list->listBox()->hwnd, LB_GETCOUNT, 0, 0), static_cast<LRESULT>(ids().size()));
    log.clear();
    // RDW_UPDATENOW paints before the call returns, so the log is filled when the lookups below
    // read it.
    RedrawWindow(list->listBox()->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const UnitTypeRecord& t = type(static_cast<int>(ids()[1]));
    auto at = [&](int left, int top) -> std::string {
        for (const VNQCDrawnText& d : log)
            if (d.rect.left == left && d.rect.top == top) return d.text;
        return "<none>";
    };
    // Row 1 starts 18 pixels down; its texts sit 3 pixels into the row.
    EXPECT_EQ(at(20, 21), unitTypeName(t.code));
    EXPECT_EQ(at(124, 21), nameOf(t));
    EXPECT_EQ(at(334, 21), fmt("%2d", t.formationSize));
    // The price column is for the whole formation: 10 units at 120 each would read "  1200",
    // padded to six places.
    EXPECT_EQ(at(366, 21), fmt("%6d", t.formationSize * t.price));
    EXPECT_TRUE(list->sortLatched(0));
    writeWindowShot(list->hwnd, "weaponlist");
}

TEST_F(WeaponWindowsTest, SortButtonsSortAndTheLatchedOneReverses)
{
    openList();
    click(list->hwnd, VNQCWeaponListWindow::FirstSortId + 1);
    EXPECT_TRUE(list->sortLatched(1));
    EXPECT_FALSE(list->sortLatched(0));
    std::vector<uint32_t> byName = ids();
    // Neighbours are compared with "not greater", so equal names may stand next to each other.
    for (size_t i = 1; i < byName.size(); ++i)
        EXPECT_LE(lstrcmpA(type(static_cast<int>(byName[i - 1])).name, type(static_cast<int>(byName[i])).name), 0) << i;
    click(list->hwnd, VNQCWeaponListWindow::FirstSortId + 1);
    // The second click must give the exact mirror image, ties included: A, A', B becomes B, A', A.
    // A stable descending sort would leave A before A' and fail.
    std::vector<uint32_t> reversed(byName.rbegin(), byName.rend());
    EXPECT_EQ(ids(), reversed);
    // Changing to another key starts ascending again, although the name sort was just reversed.
    click(list->hwnd, VNQCWeaponListWindow::FirstSortId + 2);
    for (size_t i = 1; i < ids().size(); ++i)
        EXPECT_LE(type(static_cast<int>(ids()[i - 1])).formationSize, type(static_cast<int>(ids()[i])).formationSize) << i;
    EXPECT_EQ(game().weaponListKey(), 2);
}

TEST_F(WeaponWindowsTest, EveryLayerOffEmptiesTheList)
{
    openList();
    // The buttons toggle, so one click each switches all six off only because the fixture starts
    // with every layer on.
    for (int layer = 0; layer < 6; ++layer) click(list->hwnd, VNQCWeaponListWindow::FirstLayerId + layer);
    EXPECT_TRUE(ids().empty());
    EXPECT_EQ(SendMessageA(list->listBox()->hwnd, LB_GETCOUNT, 0, 0), 0);
    for (int layer = 0; layer < 6; ++layer) EXPECT_FALSE(list->layerLatched(layer));
    click(list->hwnd, VNQCWeaponListWindow::FirstLayerId + 2);
    EXPECT_TRUE(list->layerLatched(2));
    for (uint32_t id : ids()) EXPECT_EQ(type(static_cast<int>(id)).layer(), 2);
}

TEST_F(WeaponWindowsTest, StandardTypesStopBeforeTheFirstUserNumber)
{
    // A 150th standard type would take the number 150, which names the
    // first user type: it is not offered; the user type is, as itself.
    ProductionType standard{};
    std::strcpy(standard.name, "standard150");
    standard.set(static_cast<int>(ids()[0]));
    // The bank counts from 0 while the combo box gives 0 to the entry for all weapons, so a
    // standard type at index i has number i + 1. Index 149 would thus get 150, the number of user
    // type 0.
    game().productionBanks().setProductionType(149, standard);
    ProductionType user{};
    std::strcpy(user.name, "user0");
    user.set(static_cast<int>(ids()[1]));
    game().productionBanks().setUserProductionType(0, user);
    // The window is opened after both types are stored, so that its combo box can list them.
    openList();
    HWND combo = list->productionCombo();
    const int n = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    char text[64];
    bool sawUser = false;
    for (int i = 0; i < n; ++i) {
        // CB_GETLBTEXT copies without a length limit, so the buffer must hold the longest entry
        // and its NUL.
        SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        const int data = static_cast<int>(SendMessageA(combo, CB_GETITEMDATA, i, 0));
        EXPECT_STRNE(text, "standard150");
        if (std::strcmp(text, "user0") == 0) {
            sawUser = true;
            EXPECT_EQ(data, 150);
            // Selecting by message sends no CBN_SELCHANGE, so the test sends that notification
            // itself after the loop.
            SendMessageA(combo, CB_SETCURSEL, i, 0);
        }
        if (i == 0) {
            EXPECT_STREQ(text, "全兵器");
            EXPECT_EQ(data, 0);
        }
    }
    ASSERT_TRUE(sawUser);
    click(list->hwnd, VNQCWeaponListWindow::ProductionComboId, CBN_SELCHANGE);
    for (uint32_t id : ids()) EXPECT_TRUE(user.has(static_cast<int>(id)));
    // A refresh keeps the production type chosen.
    SendMessageA(list->hwnd, WMUS_INFO_REFRESH, 0, 0);
    // The selection is checked by its text, which holds even if a refresh were to move the entry
    // to another index.
    const LRESULT at = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    SendMessageA(combo, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "user0");
}

TEST_F(WeaponWindowsTest, DoubleClickAsksForTheDetailAndRightClickCloses)
{
    openList();
    SendMessageA(list->listBox()->hwnd, LB_SETCURSEL, 2, 0);
    host->received.clear();
    click(list->hwnd, VNQCWeaponListWindow::ListId, LBN_DBLCLK);
    // The double click was sent and is already handled; this click is posted and waits for the
    // pump. That fixes the order of the two messages checked below.
    PostMessageA(list->hwnd, WM_RBUTTONDOWN, 0, 0);
    pumpFor(50);
    ASSERT_EQ(host->received.size(), 2u);
    EXPECT_EQ(host->received[0].message, static_cast<UINT>(WMUS_OPEN_WEAPONINFO));
    EXPECT_EQ(host->received[0].wParam, ids()[2]);
    EXPECT_EQ(host->received[1].message, static_cast<UINT>(WMUS_CLOSE_WEAPONLIST));
    // The right click only asks the host to close the list; the window itself must still exist.
    ASSERT_TRUE(IsWindow(list->hwnd));
    // The height snaps to whole rows; the width stays.
    RECT r{};
    GetWindowRect(list->hwnd, &r);
    // 25 pixels is one 18-pixel row and 7 over, so a height left unsnapped cannot pass.
    RECT drag{r.left, r.top, r.right + 50, r.bottom + 25};
    SendMessageA(list->hwnd, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&drag));
    RECT c{};
    GetClientRect(list->hwnd, &c);
    // Taking off the frame (window height less client height) and the fixed 48 pixels must leave
    // whole rows. From a client height of 408, or 20 rows, the raw drag gives 433 - 48 = 385, and
    // 385 % 18 = 7.
    EXPECT_EQ((drag.bottom - drag.top - ((r.bottom - r.top) - c.bottom) - 48) % 18, 0);
    EXPECT_EQ(drag.right - drag.left, r.right - r.left);
}

TEST_F(WeaponWindowsTest, DetailPagesThroughTheListAndTellsTheMainWindow)
{
    const std::vector<uint32_t> order = ids();
    ASSERT_TRUE(openWeaponInfoWindow(&*host, static_cast<int>(order[1])));
    VNQCWeaponInfoWindow* w = entryWindow(0);
    EXPECT_EQ(w->previousId(), static_cast<int>(order[0]));
    EXPECT_EQ(w->nextId(), static_cast<int>(order[2]));
    EXPECT_TRUE(IsWindowVisible(w->control(VNQCWeaponInfoWindow::PreviousId)));
    click(w->hwnd, VNQCWeaponInfoWindow::NextId);
    EXPECT_EQ(w->unitTypeId(), static_cast<int>(order[2]));
    // Paging also updates the entry's id, unlike the change of form in the deployed-form test.
    EXPECT_EQ(weaponInfoEntries()[0].unitTypeId, static_cast<int>(order[2]));
    writeWindowShot(w->hwnd, "weaponinfo");
    // At the end of the list there is no next button.
    closeAllWeaponInfoWindows();
    ASSERT_TRUE(openWeaponInfoWindow(&*host, static_cast<int>(order.back())));
    // The earlier window was closed, so the pointer is fetched anew.
    w = entryWindow(0);
    EXPECT_EQ(w->nextId(), -1);
    EXPECT_FALSE(IsWindowVisible(w->control(VNQCWeaponInfoWindow::NextId)));
    // The command still arrives although the button is hidden; with a next id of -1 the handler
    // must keep the current type.
    click(w->hwnd, VNQCWeaponInfoWindow::NextId);
    EXPECT_EQ(w->unitTypeId(), static_cast<int>(order.back()));
}

TEST_F(WeaponWindowsTest, ADeployedFormFindsItsNeighboursThroughItsTarget)
{
    const std::vector<uint32_t> order = ids();
    int deployed = -1;
    size_t at = 0;
    for (int id = 0; id < 5000 && deployed < 0; ++id) {
        const UnitTypeRecord* t = game().masterData().unitType(id);
        // A type that is itself in the list is skipped, because it would have neighbours of its
        // own and never need its target's.
        if (!t || !t->hasTransformTarget() || std::find(order.begin(), order.end(), id) != order.end()) continue;
        auto it = std::find(order.begin(), order.end(), static_cast<uint32_t>(t->transformTargetId()));
        // The target must have a row on both sides, since order[at - 1] and order[at + 1] are read
        // below.
        if (it == order.end() || it == order.begin() || it + 1 == order.end()) continue;
        deployed = id;
        at = static_cast<size_t>(it - order.begin());
    }
    ASSERT_GE(deployed, 0) << "the bundled data has a deployed form of a listed type";
    ASSERT_TRUE(openWeaponInfoWindow(&*host, deployed));
    VNQCWeaponInfoWindow* w = entryWindow(0);
    EXPECT_EQ(w->previousId(), static_cast<int>(order[at - 1]));
    EXPECT_EQ(w->nextId(), static_cast<int>(order[at + 1]));
    EXPECT_TRUE(IsWindowVisible(w->control(VNQCWeaponInfoWindow::TransformId)));
    click(w->hwnd, VNQCWeaponInfoWindow::TransformId);
    EXPECT_EQ(w->unitTypeId(), static_cast<int>(order[at]));
    // The window keeps two ids: the type on display, now the target, and the listed id, which
    // still names the deployed form.
    EXPECT_EQ(w->listedId(), deployed);
    EXPECT_EQ(weaponInfoEntries()[0].unitTypeId, deployed) << "the entry keeps the id it was opened for";
}

TEST_F(WeaponWindowsTest, DescriptionShowsFiveLinesScrollsByWheelAndPackHidesIt)
{
    int id = -1;
    // A type with pack 1 is needed because the end of the test clicks that pack's button.
    for (uint32_t candidate : ids())
        if (type(static_cast<int>(candidate)).hasPack(game().masterData(), 1)) {
            id = static_cast<int>(candidate);
            break;
        }
    ASSERT_GE(id, 0);
    // Seven lines are two more than the panel shows, which leaves room to scroll. The file is
    // written before the window opens, as the line count is checked right after.
    writeDescription(type(id), "line0\r\nline1\r\nline2\r\nline3\r\nline4\r\nline5\r\nline6");
    ASSERT_TRUE(openWeaponInfoWindow(&*host, id));
    VNQCWeaponInfoWindow* w = entryWindow(0);
    EXPECT_EQ(w->description().lineCount(), 7);
    EXPECT_TRUE(IsWindowVisible(w->control(VNQCWeaponInfoWindow::DescriptionId)));
    EXPECT_FALSE(IsWindowVisible(w->control(VNQCWeaponInfoWindow::ScrollId)));
    VNQCTextLog text;
    w->description().log = &text;
    // The wheel does nothing while the text is not shown.
    POINT inside{300, 560};
    ClientToScreen(w->hwnd, &inside);
    SendMessageA(w->hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(inside.x, inside.y));
    EXPECT_TRUE(text.empty());
    click(w->hwnd, VNQCWeaponInfoWindow::DescriptionId);
    ASSERT_TRUE(w->description().textShown);
    EXPECT_TRUE(IsWindowVisible(w->control(VNQCWeaponInfoWindow::ScrollId)));
    // The click itself draws the text, exactly once: a second pass would log ten lines.
    ASSERT_EQ(text.size(), 5u);
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(text[n].text, "line" + std::to_string(n));
        EXPECT_EQ(text[n].rect.top, 510 + 26 * n);
        EXPECT_EQ(text[n].rect.left, 28);
    }
    writeWindowShot(w->hwnd, "weaponinfo_description");
    text.clear();
    SendMessageA(w->hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(inside.x, inside.y));
    ASSERT_EQ(text.size(), 5u);
    EXPECT_EQ(text[0].text, "line1");
    EXPECT_EQ(text[4].text, "line5");
    // Outside the panel the wheel is not the text's.
    text.clear();
    POINT outside{300, 200};
    ClientToScreen(w->hwnd, &outside);
    SendMessageA(w->hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(outside.x, outside.y));
    EXPECT_TRUE(text.empty());
    // Another pack hides the text and brings the weapon table back.
    click(w->hwnd, VNQCWeaponInfoWindow::FirstPackId + 1);
    EXPECT_EQ(w->pack(), 1);
    EXPECT_FALSE(w->description().textMode);
    EXPECT_FALSE(w->description().textShown);
    EXPECT_FALSE(IsWindowVisible(w->control(VNQCWeaponInfoWindow::ScrollId)));
    EXPECT_TRUE(w->latched(VNQCWeaponInfoWindow::FirstPackId + 1));
    EXPECT_FALSE(w->latched(VNQCWeaponInfoWindow::FirstPackId));
}

TEST_F(WeaponWindowsTest, ScenarioTypeClosesOnRefreshOthersStay)
{
    // Built directly and not through openWeaponInfoWindow, so it has no entry and entryWindow(0)
    // is the ordinary window. The 3 is the slot key that comes back as wParam in the close
    // request.
    auto* scenario = new VNQCWeaponInfoWindow(&*host, 5000, 3, 0);
    ASSERT_TRUE(scenario->create());
    ASSERT_TRUE(openWeaponInfoWindow(&*host, static_cast<int>(ids()[0])));
    host->received.clear();
    SendMessageA(scenario->hwnd, WMUS_INFO_REFRESH, 0, 0);
    SendMessageA(entryWindow(0)->hwnd, WMUS_INFO_REFRESH, 0, 0);
    pumpFor(50);
    ASSERT_EQ(host->received.size(), 1u);
    EXPECT_EQ(host->received[0].message, static_cast<UINT>(WMUS_CLOSE_WEAPONINFO));
    EXPECT_EQ(host->received[0].wParam, 3u);
    // The window only asks its host to close it, and closing all entries would not reach it, so
    // the test destroys it.
    DestroyWindow(scenario->hwnd);
}

TEST_F(WeaponWindowsTest, AtMostTwoDetailWindowsAndSlotKeysAreReused)
{
    const std::vector<uint32_t> order = ids();
    // Must be in place before the third open, whose message box would otherwise wait for a user.
    MessageBoxInterceptor boxes;
    ASSERT_TRUE(openWeaponInfoWindow(&*host, static_cast<int>(order[0])));
    ASSERT_TRUE(openWeaponInfoWindow(&*host, static_cast<int>(order[1])));
    EXPECT_FALSE(openWeaponInfoWindow(&*host, static_cast<int>(order[2])));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "これ以上兵器詳細ウィンドウを開くことはできません。");
    EXPECT_EQ(boxes.boxes()[0].caption, "注意");
    // The second one's weapon only comes forward.
    EXPECT_TRUE(openWeaponInfoWindow(&*host, static_cast<int>(order[1])));
    EXPECT_EQ(boxes.boxes().size(), 1u);
    ASSERT_EQ(weaponInfoEntries().size(), 2u);
    // Closing slot 0 and opening another: slot 0 again, after the other.
    closeWeaponInfoWindow(0);
    ASSERT_TRUE(openWeaponInfoWindow(&*host, static_cast<int>(order[2])));
    ASSERT_EQ(weaponInfoEntries().size(), 2u);
    // Entries stand in the order of opening, while a new window takes the free key: after slot 0
    // is closed and reused, the keys read 1, 0.
    EXPECT_EQ(weaponInfoEntries()[0].slot, 1);
    EXPECT_EQ(weaponInfoEntries()[1].slot, 0);
    EXPECT_EQ(weaponInfoEntries()[1].unitTypeId, static_cast<int>(order[2]));
    // Ids that name no unit type open nothing.
    closeAllWeaponInfoWindows();
    EXPECT_FALSE(openWeaponInfoWindow(&*host, -1));
    EXPECT_FALSE(openWeaponInfoWindow(&*host, 65535));
    EXPECT_TRUE(weaponInfoEntries().empty());
}

TEST(DescriptionLines, CountsLinesByteWise)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // A final line end adds no empty line, but an empty line between two others counts. The NUL
    // case passes its length of 8, as the constructor without one would stop at the NUL itself. In
    // the last case 0x83 is a Shift-JIS lead byte, so the 0x0a or 0x0d after it belongs to the
    // character.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {std::string("ab\0cd\nef", 8), {"ab"}},         // the text ends at its NUL
        {"\x83\x0a\x83\x0d", {"\x83\x0a\x83\x0d"}},       // trail bytes are no line ends
    };
    for (const Case& c : cases) {
        EXPECT_EQ(descriptionLines(c.text), c.lines);
        // The counter and the splitter are separate functions and must agree on every case.
        EXPECT_EQ(countDescriptionLines(c.text), static_cast<int>(c.lines.size()));
    }
}

TEST(InfoScrollThumb, ShortThumbShowsTheImagesTopAndBottomHalves)
{
    // An 18 x 24 image whose row r is red r x 10: the rows a thumb shows
    // are read back by colour.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made compatible with the screen, because a new memory DC holds a one-pixel monochrome bitmap
    // and would yield an image without colours.
    HBITMAP image = CreateCompatibleBitmap(screen, 18, 24);
    HGDIOBJ old = SelectObject(dc, image);
    for (int r = 0; r < 24; ++r) {
        RECT row{0, r, 18, r + 1};
        // The steps of 10 reach 230 for row 23, which fits a colour byte, and dividing by 10 gives
        // the row back.
        HBRUSH b = CreateSolidBrush(RGB(r * 10, 0, 0));
        FillRect(dc, &row, b);
        DeleteObject(b);
    }
    // A bitmap can be selected into only one DC at a time, so the image is released before
    // paintInfoThumb is given it.
    SelectObject(dc, old);
    auto rowsShown = [&](int height) {
        HBITMAP target = CreateCompatibleBitmap(screen, 18, height);
        HGDIOBJ was = SelectObject(dc, target);
        paintInfoThumb(dc, image, 18, height);
        std::vector<int> rows;
        for (int y = 0; y < height; ++y) rows.push_back(GetRValue(GetPixel(dc, 9, y)) / 10);
        // The target is deselected first, since a bitmap still selected in a DC cannot be deleted.
        SelectObject(dc, was);
        DeleteObject(target);
        return rows;
    };
    // 10 high: rows 0-4 over rows 19-23 (worked out by hand: 10 / 2 = 5 each).
    EXPECT_EQ(rowsShown(10), (std::vector<int>{0, 1, 2, 3, 4, 19, 20, 21, 22, 23}));
    // 40 high: the caps whole, the middle from rows 8-15.
    const std::vector<int> tall = rowsShown(40);
    for (int y = 0; y < 8; ++y) EXPECT_EQ(tall[static_cast<size_t>(y)], y);
    // The lower cap is the image's last 8 rows: y 32 shows row 16 and y 39 row 23.
    for (int y = 32; y < 40; ++y) EXPECT_EQ(tall[static_cast<size_t>(y)], y - 16);
    // Here 24 pixels are filled from 8 image rows, so only the range of rows is checked, not which
    // row falls on which pixel.
    for (int y = 8; y < 32; ++y) {
        EXPECT_GE(tall[static_cast<size_t>(y)], 8);
        EXPECT_LE(tall[static_cast<size_t>(y)], 15);
    }
    DeleteObject(image);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

}  // namespace
