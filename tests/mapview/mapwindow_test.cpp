// The map window inside the main window with a bundled map: back-buffer
// read-backs against golden images at every hex size by day and night, in
// DirectDraw and in GDI mode; the scroll reuse; presenting while minimised;
// sheets that fail to load; labels drawn again over themselves; the quick
// info's place and the swap of its panels under the map lock.
#include "tests/mapview/mapwindowfixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace mapwindowtest;

namespace {

struct SceneCase {
    int sizeCode;
    int night;
    const char* name;
};
const SceneCase kScenes[] = {
    {0, 0, "strait16_day"}, {1, 0, "strait32_day"}, {2, 0, "strait48_day"},
    {0, 1, "strait16_night"}, {1, 1, "strait32_night"}, {2, 1, "strait48_night"},
};

}  // namespace

TEST_F(MapWindow, IsTheMainWindowsChildAndDrawsTheBundledMap)
{
    VNQCMapWindow& map = open();
    EXPECT_EQ(GetParent(map.hwnd), window_);
    char className[64] = {};
    GetClassNameA(map.hwnd, className, sizeof className);
    EXPECT_STREQ(className, "VNQC_MAPWINDOW_CNAME");
    EXPECT_TRUE(IsWindowVisible(map.hwnd));
    EXPECT_EQ(theMapWindow(), &map);
    map.onStartGame();
    EXPECT_TRUE(map.isStarted());
    EXPECT_GT(map.counters().hexesPainted, 100);
    // The map is drawn: the back buffer shows many colours, not one fill.
    Image back = readBack(map, 200, 150);
    std::vector<COLORREF> colours;
    for (COLORREF c : back.pixels)
        if (std::find(colours.begin(), colours.end(), c) == colours.end() && colours.size() < 50) colours.push_back(c);
    EXPECT_GE(colours.size(), 10u);
    // Every sheet the map loads is in the program folder.
    for (const std::string& missing : map.failedSheets()) ADD_FAILURE() << "sheet not loaded: " << missing;
}

TEST_F(MapWindow, BackBufferEqualsTheGoldenImagesInDirectDrawAndGdi)
{
    VNQCMapWindow& map = open();
    for (const SceneCase& scene : kScenes) {
        const Image direct = drawScene(map, scene.sizeCode, scene.night, false);
        const Image gdi = drawScene(map, scene.sizeCode, scene.night, true);
        EXPECT_TRUE(direct == gdi) << scene.name << ": DirectDraw and GDI differ";
        const std::string golden = goldenFolder() + "\\" + scene.name + ".bmp";
        Image expected;
        if (!readBmp(golden, expected)) {
            // A new golden image is only a candidate until somebody has
            // looked at it and copied it into the source tree.
            const std::string candidate = testsFolder() + scene.name + ".bmp";
            writeBmp(candidate, direct);
            ADD_FAILURE() << "no golden image " << golden << "; candidate written to " << candidate;
            continue;
        }
        EXPECT_TRUE(direct == expected) << scene.name << " differs from its golden image";
        if (!(direct == expected)) writeBmp(testsFolder() + scene.name + "_actual.bmp", direct);
    }
}

TEST_F(MapWindow, OneColumnScrollRepaintsOnlyTheUncoveredAndDirtyHexes)
{
    VNQCMapWindow& map = open("continent.dm3");
    for (int sizeCode : {0, 1, 2}) {
        game->setHexSizeCode(sizeCode);
        map.setupDirectDraw(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        map.loadTerrainSheets(0, 1);
        const int d = map.hexSize();
        const int viewW = map.viewRect().right, viewH = map.viewRect().bottom;
        map.view()->setOrigin(10, 10);
        game->dirtyHexes()->fill();
        map.drawMap(0);

        // Which hexes of the grid after the scroll were not whole in the
        // view before it: those alone may be painted.
        const int cols = (viewW + d - 1) / d, rows = (viewH + 3 * d / 4 - 1) / (3 * d / 4);
        long expected = 0;
        for (int i = -1; i <= rows - 1; ++i) {
            for (int j = -1; j <= cols - 1; ++j) {
                const int col = 11 + j, row = 10 + i;
                const int oldX = d * (col - 10) + (d / 2) * (row & 1), oldY = (row - 10) * (3 * d / 4);
                const bool wasWhole = oldX >= 0 && oldX + d <= viewW && oldY >= 0 && oldY + d <= viewH;
                if (!wasWhole) ++expected;
            }
        }
        const long fullCount = static_cast<long>(cols + 1) * (rows + 1);
        map.counters().hexesPainted = 0;
        map.view()->setOrigin(11, 10);
        map.drawMap(0);
        EXPECT_EQ(map.counters().hexesPainted, expected) << "d " << d;
        EXPECT_LT(expected * 3, fullCount) << "d " << d;
        const Image scrolled = readBack(map, viewW, viewH);

        // The moved picture is the picture a full drawing makes.
        game->dirtyHexes()->fill();
        map.drawMap(0);
        EXPECT_TRUE(readBack(map, viewW, viewH) == scrolled) << "d " << d;
    }
}

TEST_F(MapWindow, AMinimisedMainWindowPresentsNothingAndTakesNoLock)
{
    VNQCMapWindow& map = open();
    map.onStartGame();
    // The window manager answers a minimise and a restore in its own time,
    // and the window follows each answer when it comes: an answer to the
    // minimise that comes after the restore minimises the window again.
    // Each state is waited for (the window restored again, as a user
    // would, while it is minimised), and the checks that follow let no
    // message in.
    ShowWindow(window_, SW_MINIMIZE);
    ASSERT_TRUE(pumpUntil([&] { return IsIconic(window_) != FALSE; }, 10000));
    const auto before = map.counters();
    EXPECT_EQ(map.updateDirectDraw(0), 0);
    SendMessageA(map.hwnd, WM_PAINT, 0, 0);
    EXPECT_EQ(map.counters().presents, before.presents);
    EXPECT_EQ(map.counters().lockEntries, before.lockEntries);
    EXPECT_TRUE(pumpUntil(
        [&] {
            if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
            return !IsIconic(window_) && IsWindowVisible(window_) && map.counters().presents > before.presents;
        },
        20000));
    const long restored = map.counters().presents;
    EXPECT_GT(restored, before.presents);  // the repaint after restoring presents
    EXPECT_EQ(map.updateDirectDraw(0), 1);
    EXPECT_EQ(map.counters().presents, restored + 1);
}

TEST_F(MapWindow, ASheetThatFailsToLoadIsReportedOnceAndTheMapGoesOn)
{
    // A program folder of our own: the bundled one less the road sheet.
    TempDir dir;
    const std::string root = dir.path() + "\\";
    CreateDirectoryA((root + "zqbmp").c_str(), nullptr);
    CreateDirectoryA((root + "zqmap").c_str(), nullptr);
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((bundledFolder() + "zqbmp\\*.bmp").c_str(), &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do {
        if (std::strcmp(found.cFileName, "Q3-road2_32.bmp") == 0) continue;
        CopyFileA((bundledFolder() + "zqbmp\\" + found.cFileName).c_str(), (root + "zqbmp\\" + found.cFileName).c_str(),
                  FALSE);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    CopyFileA(dataPath("strait.dm3", DataFolderMap).c_str(), (root + "zqmap\\strait.dm3").c_str(), FALSE);
    setDataFolderOverride(root);
    game->setHexSizeCode(1);

    VNQCMapWindow& map = open();
    boxes.clear();
    SendMessageA(map.hwnd, WMUS_NOTIFY_RELOAD_BITMAP, 0, 0);
    map.onStartGame();
    EXPECT_EQ(map.failedSheets().count("Q3-road2_32.bmp"), 1u);
    // Reported when the window was made; the reloads say nothing more.
    EXPECT_TRUE(boxes.boxes().empty());
    SendMessageA(map.hwnd, WMUS_NOTIFY_LOADBITMAP_DAYNIGHT, 1, 0);
    EXPECT_TRUE(boxes.boxes().empty());
    // The placeholder has the sheet's size and draws nothing over the ground.
    SIZE size{};
    ASSERT_TRUE(map.display()->getSurfaceSize(SurfRoads, size));
    EXPECT_EQ(size.cx, 6 * 32);
    EXPECT_EQ(size.cy, 12 * 32);
    EXPECT_TRUE(map.isStarted());
}

TEST_F(MapWindow, TheFirstFailureOfASheetShowsOneBox)
{
    TempDir dir;
    const std::string root = dir.path() + "\\";
    CreateDirectoryA((root + "zqbmp").c_str(), nullptr);
    CreateDirectoryA((root + "zqmap").c_str(), nullptr);
    CopyFileA(dataPath("strait.dm3", DataFolderMap).c_str(), (root + "zqmap\\strait.dm3").c_str(), FALSE);
    ASSERT_TRUE(game->loadMapFile(root + "zqmap\\strait.dm3"));
    setDataFolderOverride(root);  // no sheet at all
    VNQCMapWindow& map = open();
    // One box for the whole creation, though every sheet failed (the main
    // window's sound and the other windows' pictures, missing here too, have
    // boxes of their own): a box counts when it names one of the map's sheets.
    auto namesAMapSheet = [&](const std::string& caption) {
        for (const std::string& sheet : map.failedSheets()) {
            const std::string file = sheet.substr(sheet.find_last_of('\\') + 1);
            if (file.find(".bmp") != std::string::npos && caption.find("\\zqbmp\\" + file) != std::string::npos)
                return true;
        }
        return false;
    };
    int sheetBoxes = 0;
    for (const CapturedBox& b : boxes.boxes())
        if (namesAMapSheet(b.caption)) ++sheetBoxes;
    EXPECT_EQ(sheetBoxes, 1);
    EXPECT_GT(map.failedSheets().size(), 20u);
    boxes.clear();
    map.onStartGame();
    SendMessageA(map.hwnd, WMUS_NOTIFY_RELOAD_BITMAP, 0, 0);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_TRUE(map.isStarted());
}

TEST_F(MapWindow, LabelsDrawnAgainOverThemselvesKeepTheirPixels)
{
    VNQCMapWindow& map = open();
    game->options().set(OptMapOnLabel, 1);
    game->setHexSizeCode(1);
    map.setupDirectDraw(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    useSmallView(map);
    // A place name on a hex in the middle of the view.
    ScenarioHexPicture& record = game->hexPictures().record(0);
    std::memset(&record, 0, sizeof record);
    std::strcpy(record.caption, "\x8A\x43\x8B\xB4");  // "海峡"
    record.col = 3;
    record.row = 2;
    game->hexOccupancy(3, 2).hexPicture = 1;
    map.view()->setOrigin(0, 0);
    game->dirtyHexes()->fill();
    map.drawMap(0);
    const Image once = readBack(map, kViewWidth, kViewHeight);
    for (int i = 0; i < 5; ++i) map.drawMap(0);  // nothing is dirty inside the view
    const Image again = readBack(map, kViewWidth, kViewHeight);
    EXPECT_TRUE(once == again);
    // The label is there: white text pixels around its hex.
    int white = 0;
    for (COLORREF c : once.pixels) white += c == RGB(255, 255, 255);
    EXPECT_GT(white, 10);
}

TEST_F(MapWindow, QuickInfoIsPlacedWithThePanelsOwnSizeInsideTheWorkArea)
{
    VNQCMapWindow& map = open();
    game->options().set(OptShowQuickTroop, 0);
    game->options().set(OptShowQuickLand, 1);
    game->options().set(OptShowQuickLabelBitmap, 0);
    game->setHexSizeCode(1);
    map.setupDirectDraw(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    map.view()->setOrigin(0, 0);
    const SIZE panel = map.quickPanelSize();
    ktCBitmap land;
    land.loadFile(dataPath("quickland.bmp", DataFolderBitmap).c_str());
    EXPECT_EQ(panel.cx, land.getSize().cx);
    EXPECT_EQ(panel.cy, land.getSize().cy);

    // Room on the right: beside the hex.
    ASSERT_TRUE(map.placeQuickInfo(2, 2));
    POINT hex = map.hexToPixel(2, 2);
    EXPECT_EQ(map.quickPosition().x, hex.x + 32 + 4);
    EXPECT_EQ(map.quickPosition().y, hex.y);

    // The main window pushed past the work area's right edge: a hex whose
    // panel fits the client area but not the screen gets it on its left.
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    SetWindowPos(window_, nullptr, area.left + 100, area.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    pumpFor(20);
    POINT areaRight{area.right, 0};
    ScreenToClient(map.hwnd, &areaRight);
    ASSERT_LT(areaRight.x, map.viewRect().right);
    // The first column whose panel would pass the screen's edge.
    int col = 0;
    while (map.hexToPixel(col, 2).x + 32 + 4 + panel.cx <= areaRight.x) ++col;
    hex = map.hexToPixel(col, 2);
    ASSERT_GE(hex.x - 4 - panel.cx, 0);
    ASSERT_TRUE(map.placeQuickInfo(col, 2));
    EXPECT_EQ(map.quickPosition().x, hex.x - 4 - panel.cx);
}

TEST_F(MapWindow, QuickInfoPanelsAreSwappedUnderTheMapLock)
{
    VNQCMapWindow& map = open();
    game->options().set(OptShowQuickLand, 1);
    map.onStartGame();
    // Another thread (the phase thread drawing, say) holds the lock while
    // the user-interface thread composes; it looks at the panel before it
    // lets go.
    struct Holder {
        VNQCMapWindow* map;
        ktCBitmap* before;
        HANDLE locked;
        bool unchangedWhileHeld = false;
    } holder{&map, map.quickPanel(), CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto* h = static_cast<Holder*>(p);
            h->map->lockMap();
            SetEvent(h->locked);
            Sleep(300);
            h->unchangedWhileHeld = h->map->quickPanel() == h->before;
            h->map->unlockMap();
            return 0;
        },
        &holder, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(holder.locked, 5000), WAIT_OBJECT_0);
    map.composeQuickInfo(2, 2);
    EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    CloseHandle(thread);
    CloseHandle(holder.locked);
    EXPECT_TRUE(holder.unchangedWhileHeld);
    ASSERT_NE(map.quickPanel(), nullptr);
    EXPECT_NE(map.quickPanel(), holder.before);
}

// Presses an arrow key and pumps this thread's messages; true when the map
// window was posted its scroll-key message for it.
bool arrowKeyReachesTheMap(HWND map)
{
    keybd_event(VK_RIGHT, 0, 0, 0);
    keybd_event(VK_RIGHT, 0, KEYEVENTF_KEYUP, 0);
    bool posted = false;
    const DWORD end = GetTickCount() + 500;
    while (GetTickCount() < end) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.hwnd == map && msg.message == WMUS_NOTIFY_SCROLLKEY && msg.wParam == VK_RIGHT) posted = true;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(10);
    }
    return posted;
}

TEST_F(MapWindow, ArrowKeysReachTheMapOnlyWhileTheMainWindowIsActive)
{
    VNQCMapWindow& map = open();
    SetForegroundWindow(window_);
    SetActiveWindow(window_);
    pumpUntil([&] { return GetActiveWindow() == window_; }, 2000);
    ASSERT_EQ(GetActiveWindow(), window_);
    EXPECT_TRUE(arrowKeyReachesTheMap(map.hwnd));

    // A dialog of the game in front: the key is the dialog's.
    HWND dialog = CreateWindowExA(0, "STATIC", "dialog", WS_POPUP | WS_VISIBLE | WS_CAPTION, 100, 100, 200, 100,
                                  window_, nullptr, nullptr, nullptr);
    SetActiveWindow(dialog);
    pumpUntil([&] { return GetActiveWindow() == dialog; }, 2000);
    ASSERT_EQ(GetActiveWindow(), dialog);
    EXPECT_FALSE(arrowKeyReachesTheMap(map.hwnd));
    DestroyWindow(dialog);
}

namespace {

// The tundra at 32 pixels, as the snow tests look at it.
VNQCMapWindow& openTundra(VNQCGame& game, const std::function<VNQCMapWindow&(const char*)>& open)
{
    VNQCMapWindow& map = open("tundra.dm3");
    game.setHexSizeCode(1);
    map.setupDirectDraw(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    map.loadTerrainSheets(0, 1);
    return map;
}

// Grass is a green-dominant pixel (green above blue by 30 and above red by
// 10: the plain ground is about (160, 184, 120)); snow (about (236, 240,
// 244)), ice and frozen water are not.
bool isGrass(COLORREF c) { return GetGValue(c) > GetBValue(c) + 30 && GetGValue(c) > GetRValue(c) + 10; }

// The hex's cell after a full drawing of a view that has it near its top
// left; grass counts its grass pixels.
Image drawnHexCell(VNQCMapWindow& map, VNQCGame& game, HexPoint hex, int& grass)
{
    map.view()->setOrigin(std::max(0, hex.col - 3), std::max(0, hex.row - 3));
    game.dirtyHexes()->fill();
    map.drawMap(0);
    const POINT p = map.hexToPixel(hex.col, hex.row);
    const int d = map.hexSize();
    Image cell{d, d, {}};
    grass = 0;
    HDC dc = map.display()->getBackBufferDC(0);
    EXPECT_NE(dc, nullptr);
    if (!dc) return cell;
    for (int y = p.y; y < p.y + d; ++y)
        for (int x = p.x; x < p.x + d; ++x) {
            const COLORREF c = GetPixel(dc, x, y) & 0xFFFFFF;
            cell.pixels.push_back(c);
            grass += isGrass(c);
        }
    map.display()->releaseBackBufferDC(0, dc);
    return cell;
}

}  // namespace

// Every river hex carries the plain ground's graphic; a frozen river in
// the snow must not show green banks.
TEST_F(MapWindow, AFrozenRiverInTheSnowLiesOnSnowNotOnGrass)
{
    VNQCMapWindow& map = openTundra(*game, [&](const char* file) -> VNQCMapWindow& { return open(file); });
    const int width = game->mapWidth(), height = game->mapHeight();
    auto troopAt = [&](int col, int row) {
        for (int list = 0; list < VNQCGame::kMapLists; ++list)
            for (int i = 0; i < game->troopCount(list); ++i)
                if (game->troop(list, i).col == col && game->troop(list, i).row == row) return true;
        return false;
    };
    // Frozen river hexes without roads or troops whose dry neighbours are
    // all snow fields (two at least).
    std::vector<HexPoint> frozen;
    for (int row = 1; row + 1 < height; ++row)
        for (int col = 1; col + 1 < width; ++col) {
            const HexCell& hex = game->hexCell(col, row);
            if ((hex.river & 0x3F) == 0 || (hex.river >> 6) != 2 || hex.roadMask || troopAt(col, row)) continue;
            int snow = 0, other = 0;
            for (int i = 0; i < 6; ++i) {
                HexPoint n{};
                hexNeighbour(n, col, row, i, width, height);
                if (n.col < 0 || (game->hexCell(n.col, n.row).river & 0x3F)) continue;
                const int category = game->terrainRecord(game->effectiveTerrainType(n.col, n.row)).category;
                (category == TerrainSnowField ? snow : other) += 1;
            }
            if (snow >= 2 && other == 0) frozen.push_back({col, row});
        }
    ASSERT_GE(frozen.size(), 3u) << "the tundra has frozen rivers in the snow";
    auto greenPixels = [&](HexPoint hex) {
        int grass = -1;
        drawnHexCell(map, *game, hex, grass);
        return grass;
    };
    for (const HexPoint& hex : frozen) EXPECT_EQ(greenPixels(hex), 0) << hex.col << "," << hex.row;
    // An ordinary river keeps the plain ground under it: the check sees
    // grass where there is some.
    HexCell& first = game->hexCell(frozen.front().col, frozen.front().row);
    first.river = static_cast<uint16_t>(first.river & 0x3F);
    EXPECT_GT(greenPixels(frozen.front()), 0);
}

// A bridge over a frozen river lies on the ground of the frozen river
// beside it, not on its own grass-and-water picture: no grass pixel in a
// bridge hex whose river neighbours are frozen and whose dry
// neighbours are all snow fields, and the frozen water still runs under
// its deck. Beside an ordinary river the same bridge lies on the plain
// ground that river hexes carry, grass that the check sees.
TEST_F(MapWindow, ABridgeOverAFrozenRiverLiesOnSnowNotOnGrass)
{
    VNQCMapWindow& map = openTundra(*game, [&](const char* file) -> VNQCMapWindow& { return open(file); });
    const int width = game->mapWidth(), height = game->mapHeight();
    std::vector<HexPoint> bridges;
    for (int row = 1; row + 1 < height; ++row)
        for (int col = 1; col + 1 < width; ++col) {
            if (game->terrainRecord(game->effectiveTerrainType(col, row)).category != TerrainBridge) continue;
            if (!game->facilityAt(col, row)) continue;
            int frozen = 0, snow = 0, other = 0;
            for (int i = 0; i < 6; ++i) {
                HexPoint n{};
                hexNeighbour(n, col, row, i, width, height);
                if (n.col < 0) continue;
                const HexCell& next = game->hexCell(n.col, n.row);
                const int category = game->terrainRecord(game->effectiveTerrainType(n.col, n.row)).category;
                if (next.river & 0x3F) {
                    frozen += (next.river >> 6) == 2;
                    other += (next.river >> 6) != 2;
                } else if (category == TerrainSnowField) {
                    ++snow;
                } else if (category != TerrainBridge) {
                    ++other;
                }
            }
            if (frozen >= 1 && snow >= 2 && other == 0) bridges.push_back({col, row});
        }
    ASSERT_GE(bridges.size(), 1u) << "the tundra has a bridge over a frozen river in the snow";
    char folderBuffer[MAX_PATH] = {};
    const std::string folder = GetEnvironmentVariableA("VNQ_MAP_SHOTS", folderBuffer, MAX_PATH) ? folderBuffer : "";
    auto draw = [&](HexPoint hex, int& green) { return drawnHexCell(map, *game, hex, green); };
    for (const HexPoint& hex : bridges) {
        int green = -1;
        const Image bridge = draw(hex, green);
        EXPECT_EQ(green, 0) << hex.col << "," << hex.row;
        if (!folder.empty())
            writeBmp(folder + "\\frozen_bridge_" + std::to_string(hex.col) + "_" + std::to_string(hex.row) + ".bmp",
                     readBack(map, map.viewRect().right, map.viewRect().bottom));
        // The river beside it thawed.
        std::vector<std::pair<HexCell*, uint16_t>> saved;
        for (int i = 0; i < 6; ++i) {
            HexPoint n{};
            hexNeighbour(n, hex.col, hex.row, i, width, height);
            if (n.col < 0) continue;
            HexCell& next = game->hexCell(n.col, n.row);
            if ((next.river >> 6) == 2) {
                saved.push_back({&next, next.river});
                next.river = static_cast<uint16_t>(next.river & 0x3F);
            }
        }
        int plainGreen = 0;
        EXPECT_FALSE(draw(hex, plainGreen) == bridge) << hex.col << "," << hex.row;
        EXPECT_GT(plainGreen, 0) << "the check sees the grass under an ordinary river";
        for (auto& [cell, river] : saved) cell->river = river;
    }
}

// Screenshots of the large bundled map for a person to look at: set
// VNQ_MAP_SHOTS to a folder and run this test alone.
TEST_F(MapWindow, ScreenshotsOfTheContinentWhenAsked)
{
    char folder[MAX_PATH] = {};
    if (!GetEnvironmentVariableA("VNQ_MAP_SHOTS", folder, MAX_PATH)) GTEST_SKIP() << "VNQ_MAP_SHOTS not set";
    VNQCMapWindow& map = open("continent.dm3");
    for (int sizeCode : {0, 1, 2}) {
        for (int night : {0, 1}) {
            game->setHexSizeCode(sizeCode);
            map.setupDirectDraw(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
            map.loadTerrainSheets(night, 1);
            map.view()->setOrigin(100, 100);
            game->dirtyHexes()->fill();
            map.drawMap(0);
            map.updateDirectDraw(0);
            char name[64];
            std::snprintf(name, sizeof name, "\\continent%d_%s.bmp", map.hexSize(), night ? "night" : "day");
            writeBmp(folder + std::string(name), readBack(map, map.viewRect().right, map.viewRect().bottom));
        }
    }
    // Every bundled map at 32 pixels by day, the whole map stitched from
    // views (the two largest as the part around their first capital).
    WIN32_FIND_DATAA found;
    std::vector<std::string> files;
    for (const char* pattern : {"*.dm3", "*.ds3", "*.sm3", "Kmap\\*.dm3"}) {
        const std::string prefix = std::strchr(pattern, '\\') ? "Kmap\\" : "";
        HANDLE h = FindFirstFileA(dataPath(pattern, DataFolderMap).c_str(), &found);
        if (h == INVALID_HANDLE_VALUE) continue;
        do files.push_back(prefix + found.cFileName);
        while (FindNextFileA(h, &found));
        FindClose(h);
    }
    game->setHexSizeCode(1);
    for (const std::string& file : files) {
        ASSERT_TRUE(game->loadMapFile(dataPath(file.c_str(), DataFolderMap))) << file;
        game->createDirtyHexSet();
        map.setupDirectDraw(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        map.loadTerrainSheets(0, 1);
        const int viewW = map.viewRect().right, viewH = map.viewRect().bottom;
        const int stepCols = viewW / 32 - 1, stepRows = (viewH / 24 - 1) & ~1;
        int firstCol = 0, firstRow = 0, cols = game->mapWidth(), rows = game->mapHeight();
        if (cols > 80) {
            for (const FacilityRecord& f : game->facilities())
                if (f.owner == 1 && game->terrainRecord(f.terrainType).category == TerrainCapital) {
                    firstCol = std::max(0, f.col - stepCols);
                    firstRow = std::max(0, (f.row - stepRows) & ~1);
                }
            cols = std::min(2 * stepCols, game->mapWidth() - firstCol);
            rows = std::min(2 * stepRows, game->mapHeight() - firstRow);
        }
        Image whole{cols * 32 + 16, rows * 24 + 8, {}};
        whole.pixels.assign(static_cast<size_t>(whole.width) * whole.height, 0);
        for (int r = 0; r < rows; r += stepRows)
            for (int c = 0; c < cols; c += stepCols) {
                map.view()->setOrigin(firstCol + c, firstRow + r);
                game->dirtyHexes()->fill();
                map.drawMap(0);
                map.updateDirectDraw(0);
                const Image tile = readBack(map, viewW, viewH);
                for (int y = 0; y < std::min(viewH, whole.height - r * 24); ++y)
                    for (int x = 0; x < std::min(viewW, whole.width - c * 32); ++x)
                        whole.pixels[static_cast<size_t>(r * 24 + y) * whole.width + c * 32 + x] =
                            tile.pixels[static_cast<size_t>(y) * viewW + x];
            }
        std::string base = file;
        std::replace(base.begin(), base.end(), '\\', '_');
        writeBmp(folder + std::string("\\map32_") + base + ".bmp", whole);
    }
}

// The bundled strait carries its painted visual map: switched on, the view
// shows the picture's colours (the steps of 51 of its palette) at every hex
// size instead of the terrain tiles; switched off, the tiles come back.
TEST_F(MapWindow, TheStraitsVisualMapIsDrawnAtEveryHexSize)
{
    VNQCMapWindow& map = open();
    ASSERT_TRUE(game->visualMap().hasPicture()) << "the strait's picture";
    auto paintedShare = [](const Image& image) {
        long painted = 0;
        for (COLORREF c : image.pixels)
            painted += GetRValue(c) % 51 == 0 && GetGValue(c) % 51 == 0 && GetBValue(c) % 51 == 0;
        return static_cast<double>(painted) / std::max<size_t>(1, image.pixels.size());
    };
    for (int sizeCode : {0, 1, 2}) {
        SCOPED_TRACE(sizeCode);
        game->visualMapFlag() = 0;
        const Image tiles = drawScene(map, sizeCode, 0, false);
        EXPECT_LT(paintedShare(tiles), 0.3);
        game->visualMapFlag() = 1;
        map.drawEbaucheSurface();
        game->dirtyHexes()->fill();
        map.drawMap(0);
        const Image painted = readBack(map, kViewWidth, kViewHeight);
        EXPECT_GT(paintedShare(painted), 0.6);
    }
    game->visualMapFlag() = 0;
}
