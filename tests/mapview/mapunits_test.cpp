// What stands on the map of the bundled "strait" (troops of two countries
// and of the civil side): which unit a hex shows, its colour band, digits
// and state marks, the command marks, the ECM edges and the labels.
// Each case draws a hex twice, with and without the thing under test, and
// looks at what changed.
#include "tests/mapview/mapwindowfixture.h"

#include "game/data/rulenumbers.h"
#include "game/data/sightinglayers.h"
#include "game/mapview/hexmark.h"

#include <algorithm>
#include <cstdlib>

using namespace mapwindowtest;

namespace {

// Troops of the strait map (data/maps/strait.txt).
struct TroopAt {
    int list, index, col, row;
};
constexpr TroopAt kTank0{0, 0, 3, 8};      // country 0, unit 301
constexpr TroopAt kTank1{1, 0, 19, 8};     // country 1, unit 302
constexpr TroopAt kRefugees{8, 0, 6, 12};  // the civil side, unit 901
constexpr int kCapitalCol = 2, kCapitalRow = 8;

bool isGrey(COLORREF c)
{
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    return std::max({r, g, b}) - std::min({r, g, b}) <= 6;
}

// A rectangle of the back buffer.
Image readRect(VNQCMapWindow& map, RECT r)
{
    Image image{r.right - r.left, r.bottom - r.top, {}};
    HDC dc = map.display()->getBackBufferDC(0);
    if (!dc) return image;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) image.pixels.push_back(GetPixel(dc, x, y) & 0xFFFFFF);
    map.display()->releaseBackBufferDC(0, dc);
    return image;
}

std::vector<COLORREF> changedPixels(const Image& a, const Image& b)
{
    std::vector<COLORREF> changed;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
        if (a.pixels[i] != b.pixels[i]) changed.push_back(a.pixels[i]);
    return changed;
}

class MapUnits : public MapWindow {
protected:
    VNQCMapWindow& start(int sizeCode, int icons = 1)
    {
        game->setHexSizeCode(sizeCode);
        game->options().set(OptShowUnitIcon, icons);
        game->options().set(OptMapOnTroopNum, 0);
        game->options().set(OptMapOnLabel, 0);
        game->options().set(OptMapOnWinLabel, 0);
        VNQCMapWindow& map = open();
        game->setRule(RuleFogOfWar, 0);  // every troop is seen
        map.onStartGame();
        game->unitLayerMask() = kEveryLayerMask;
        return map;
    }
    // The hex's cell (a margin around it with margin > 0) after a full
    // drawing of a view that has the hex near its top left.
    Image drawCell(VNQCMapWindow& map, int col, int row, int margin = 0)
    {
        map.view()->setOrigin(std::max(0, col - 2), std::max(0, row - 2));
        game->dirtyHexes()->fill();
        map.drawMap(0);
        const POINT p = map.hexToPixel(col, row);
        const int d = map.hexSize();
        return readRect(map, RECT{std::max(0L, p.x - margin), std::max(0L, p.y - margin), p.x + d + margin,
                                  p.y + d + margin});
    }
    // The cell with its hex's slots emptied (the neighbours' troops, which
    // reach into the cell, stay).
    Image drawCellWithoutUnits(VNQCMapWindow& map, int col, int row)
    {
        HexOccupancy& slots = game->hexOccupancy(col, row);
        const HexOccupancy saved = slots;
        std::fill(std::begin(slots.slotValues), std::end(slots.slotValues), 0);
        std::fill(std::begin(slots.secondSlotValues), std::end(slots.secondSlotValues), 0);
        const Image empty = drawCell(map, col, row);
        slots = saved;
        return empty;
    }
    // What the troop's hex shows of it.
    std::vector<COLORREF> troopPixels(VNQCMapWindow& map, const TroopAt& t)
    {
        return changedPixels(drawCell(map, t.col, t.row), drawCellWithoutUnits(map, t.col, t.row));
    }
    Image drawPart(VNQCMapWindow& map, const TroopAt& t, int dx, int dy, int w, int h)
    {
        map.view()->setOrigin(std::max(0, t.col - 2), std::max(0, t.row - 2));
        game->dirtyHexes()->fill();
        map.drawMap(0);
        const POINT p = map.hexToPixel(t.col, t.row);
        return readRect(map, RECT{p.x + dx, p.y + dy, p.x + dx + w, p.y + dy + h});
    }
};

}  // namespace

TEST_F(MapUnits, TroopsShowAtEverySizeInTheirCountrysColoursAndTheCivilSideInGrey)
{
    VNQCMapWindow& map = start(0);
    for (int sizeCode : {0, 1, 2}) {
        game->setHexSizeCode(sizeCode);
        map.setupDirectDraw(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        for (int icons : {1, 0}) {
            SCOPED_TRACE("icons " + std::to_string(icons) + ", size code " + std::to_string(sizeCode));
            game->options().set(OptShowUnitIcon, icons);
            SendMessageA(map.hwnd, WMUS_NOTIFY_RELOAD_BITMAP_UNIT, 0, 0);
            const int d = map.hexSize();
            std::vector<COLORREF> sides[3] = {troopPixels(map, kTank0), troopPixels(map, kTank1),
                                             troopPixels(map, kRefugees)};
            // Each troop covers a good part of its hex.
            for (const auto& changed : sides) EXPECT_GT(changed.size(), static_cast<size_t>(d * d / 8));
            // The civil side's picture is grey, the countries' pictures are
            // coloured, and in different colours.
            const auto grey = std::count_if(sides[2].begin(), sides[2].end(), isGrey);
            EXPECT_GE(grey * 10, static_cast<long>(sides[2].size()) * 9);
            long mean[2][3] = {};
            for (int s = 0; s < 2; ++s) {
                long coloured = 0;
                for (COLORREF c : sides[s]) {
                    if (isGrey(c)) continue;
                    ++coloured;
                    mean[s][0] += GetRValue(c);
                    mean[s][1] += GetGValue(c);
                    mean[s][2] += GetBValue(c);
                }
                EXPECT_GT(coloured, static_cast<long>(sides[s].size()) / 4) << "side " << s;
                for (long& m : mean[s]) m /= std::max(1L, coloured);
            }
            const long difference = std::abs(mean[0][0] - mean[1][0]) + std::abs(mean[0][1] - mean[1][1]) +
                                    std::abs(mean[0][2] - mean[1][2]);
            EXPECT_GT(difference, 60);
        }
    }
}

TEST_F(MapUnits, DigitsStateMarksAndProductionShowBesideThePicture)
{
    VNQCMapWindow& map = start(1);
    TroopRecord& tank = game->troop(kTank0.list, kTank0.index);
    // The member digit at (x, y + 14).
    const Image noDigit = drawPart(map, kTank0, 0, 14, 10, 10);
    game->options().set(OptMapOnTroopNum, 1);
    EXPECT_FALSE(changedPixels(drawPart(map, kTank0, 0, 14, 10, 10), noDigit).empty());
    // The acted mark at (x + 12, y + 20).
    const Image fresh = drawPart(map, kTank0, 12, 20, 10, 10);
    tank.flags |= TroopActed;
    const Image acted = drawPart(map, kTank0, 12, 20, 10, 10);
    EXPECT_FALSE(changedPixels(acted, fresh).empty());
    // In production: the production icon at (x, y + 11) and the countdown
    // in white, and no acted mark though it acted.
    const Image before = drawPart(map, kTank0, 0, 0, 32, 32);
    tank.flags |= TroopInProduction;
    tank.productionTurnsLeft = 3;
    const Image building = drawPart(map, kTank0, 0, 0, 32, 32);
    EXPECT_FALSE(changedPixels(building, before).empty());
    EXPECT_GT(std::count(building.pixels.begin(), building.pixels.end(), RGB(255, 255, 255)), 3);
    tank.flags &= ~TroopActed;
    const Image buildingFresh = drawPart(map, kTank0, 0, 0, 32, 32);
    EXPECT_TRUE(buildingFresh == building);
}

TEST_F(MapUnits, ASelectedTroopBeingMovedShowsAtThePathEndAndNotOnItsHex)
{
    VNQCMapWindow& map = start(1);
    const int endCol = kTank0.col + 2, endRow = kTank0.row + 2;
    const Image ownEmpty = drawCellWithoutUnits(map, kTank0.col, kTank0.row);
    const Image endEmpty = drawCell(map, endCol, endRow);
    const Image ownWithTank = drawCell(map, kTank0.col, kTank0.row);
    ASSERT_FALSE(ownWithTank == ownEmpty);

    map.setSelectedTroop(kTank0.list, kTank0.index);
    game->setHexFlags(kTank0.col, kTank0.row, HexMarkSelectedMoving);
    game->setHexFlags(endCol, endRow, HexMarkPathEnd);
    EXPECT_TRUE(drawCell(map, kTank0.col, kTank0.row) == ownEmpty);
    const Image endWithTank = drawCell(map, endCol, endRow);
    EXPECT_FALSE(endWithTank == endEmpty);
    // Without a selection the path end shows nobody.
    map.setSelectedTroop(-1, 0);
    EXPECT_TRUE(drawCell(map, endCol, endRow) == endEmpty);
}

TEST_F(MapUnits, HexMarksAndTheBlinkAreDrawnFromTheEffectSheet)
{
    VNQCMapWindow& map = start(1);
    const int col = 8, row = 3;
    const Image plain = drawCell(map, col, row);
    std::vector<Image> marked;
    for (uint16_t mark : {HexMarkRange, HexMarkHostileTarget, HexMarkBlink, HexMarkRoutePath}) {
        game->clearHexFlags(col, row, 0xFFFF);
        game->setHexFlags(col, row, mark);
        marked.push_back(drawCell(map, col, row));
        EXPECT_FALSE(marked.back() == plain) << mark;
    }
    // Range marks 0x0001 and 0x0002 together draw only the first.
    game->clearHexFlags(col, row, 0xFFFF);
    game->setHexFlags(col, row, HexMarkRange | HexMarkRangeIntercepted);
    EXPECT_TRUE(drawCell(map, col, row) == marked[0]);
    game->clearHexFlags(col, row, 0xFFFF);
}

TEST_F(MapUnits, EcmEdgesFollowTheButtonMaskAndTheAreasOwner)
{
    VNQCMapWindow& map = start(1);
    VNQCEcmLayers* ecm = game->ecmLayers();
    ASSERT_NE(ecm, nullptr);
    game->country(0).allianceMask = 0;
    const int enemyCol = 10, ownCol = 13, row = 4;
    const Image enemyPlain = drawCell(map, enemyCol, row);
    const Image ownPlain = drawCell(map, ownCol, row);
    ecm->markArea(1, enemyCol, row, true, 0x0F, 2);  // country 1's area, an enemy of the viewer 0
    ecm->markArea(0, ownCol, row, true, 0x0F, 0);    // the viewer's own area
    game->ecmAreaMask() = VNQCGame::AreaEnemy;
    EXPECT_FALSE(drawCell(map, enemyCol, row) == enemyPlain);
    EXPECT_TRUE(drawCell(map, ownCol, row) == ownPlain);
    game->ecmAreaMask() = VNQCGame::AreaOwn;
    EXPECT_TRUE(drawCell(map, enemyCol, row) == enemyPlain);
    EXPECT_FALSE(drawCell(map, ownCol, row) == ownPlain);
    game->ecmAreaMask() = 0;
    EXPECT_TRUE(drawCell(map, ownCol, row) == ownPlain);
}

TEST_F(MapUnits, ACapitalShowsItsHoldersNameInItsColourAndNoNameWithoutOne)
{
    VNQCMapWindow& map = start(1);
    FacilityRecord* capital = game->facilityAt(kCapitalCol, kCapitalRow);
    ASSERT_NE(capital, nullptr);
    ASSERT_EQ(capital->owner, 1);  // country 0
    const COLORREF blue = RGB(0, 80, 240);
    auto around = [&] { return drawCell(map, kCapitalCol, kCapitalRow, 40); };
    const Image noLabels = around();
    game->options().set(OptMapOnWinLabel, 1);
    const Image named = around();
    EXPECT_GT(std::count(named.pixels.begin(), named.pixels.end(), blue), 10);

    // Nobody holds it: no name, and none of another country.
    capital->owner = 0;
    game->options().set(OptMapOnWinLabel, 0);
    const Image ownerless = around();
    game->options().set(OptMapOnWinLabel, 1);
    EXPECT_TRUE(around() == ownerless);
    EXPECT_FALSE(ownerless == noLabels);  // the facility itself changed its band
}

// The strait's eastern capital carries a place caption of its own hex
// (data/maps/strait.txt). Made a plain caption (white, no stars) for the
// test, its letters must stay white where the holder's name (red, no
// white) is drawn too, and the name must still be drawn: below it, where
// redraws of the hexes under it keep it.
TEST_F(MapUnits, ACapitalsHolderNameStandsClearOfItsPlaceCaption)
{
    constexpr int col = 20, row = 8;
    VNQCMapWindow& map = start(1);
    const int index = game->hexPictureIndex(col, row) - 1;
    ASSERT_GE(index, 0) << "the capital has no caption record";
    ScenarioHexPicture& record = game->hexPictures().record(index);
    ASSERT_NE(record.caption[0], 0);
    record.objective = 0;
    ASSERT_EQ(game->facilityAt(col, row)->owner, 2);  // country 1
    const COLORREF white = RGB(255, 255, 255), red = RGB(224, 0, 0);
    for (int sizeCode : {0, 1, 2}) {
        SCOPED_TRACE("size code " + std::to_string(sizeCode));
        game->setHexSizeCode(sizeCode);
        map.setupDirectDraw(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        SendMessageA(map.hwnd, WMUS_NOTIFY_RELOAD_BITMAP_UNIT, 0, 0);
        game->options().set(OptMapOnLabel, 1);
        game->options().set(OptMapOnWinLabel, 0);
        const Image captionOnly = drawCell(map, col, row, 64);
        game->options().set(OptMapOnWinLabel, 1);
        const Image both = drawCell(map, col, row, 64);
        const auto count = [](const Image& i, COLORREF c) { return std::count(i.pixels.begin(), i.pixels.end(), c); };
        EXPECT_GT(count(captionOnly, white), 40);
        EXPECT_EQ(count(both, white), count(captionOnly, white)) << "the name covers the caption";
        EXPECT_GT(count(both, red), count(captionOnly, red) + 20) << "no name";
        // Every red pixel the name added lies below the caption's white.
        int lowestWhite = -1, highestNewRed = 1 << 30;
        for (int y = 0; y < both.height; ++y)
            for (int x = 0; x < both.width; ++x) {
                const size_t i = static_cast<size_t>(y) * both.width + x;
                if (captionOnly.pixels[i] == white) lowestWhite = std::max(lowestWhite, y);
                if (both.pixels[i] == red && captionOnly.pixels[i] != red) highestNewRed = std::min(highestNewRed, y);
            }
        EXPECT_GT(highestNewRed, lowestWhite);
        // A redraw of each hex the name reaches down into leaves the labels
        // as the full drawing drew them.
        for (int below : {row + 1, row + 2}) {
            for (int c = col - 1; c <= col + 1; ++c) {
                game->dirtyHexes()->set(c, below);
                map.drawHex(c, below, 0);
            }
            const POINT p = map.hexToPixel(col, row);
            const int d = map.hexSize();
            const Image again =
                readRect(map, RECT{std::max(0L, p.x - 64), std::max(0L, p.y - 64), p.x + d + 64, p.y + d + 64});
            EXPECT_TRUE(again == both) << "after redrawing row " << below;
        }
    }
}

TEST_F(MapUnits, VictoryTroopsAndTransportGoalsAreLabelledInTheirSidesColours)
{
    VNQCMapWindow& map = start(1);
    game->options().set(OptMapOnWinLabel, 1);
    auto around = [&](const TroopAt& t) { return drawCell(map, t.col, t.row, 40); };
    const COLORREF red = RGB(224, 0, 0);
    const Image plain = around(kTank1);
    game->troop(kTank1.list, kTank1.index).victoryMarks = VictoryMarkKeyTroop;
    const Image starred = around(kTank1);
    EXPECT_GT(std::count(starred.pixels.begin(), starred.pixels.end(), red),
              std::count(plain.pixels.begin(), plain.pixels.end(), red) + 5);
    // A transport goal of the civil side (bit 8) is labelled in grey.
    const COLORREF grey = RGB(198, 198, 198);
    const TroopAt goal{0, 0, 12, 3};
    const Image noGoal = around(goal);
    game->hexOccupancy(goal.col, goal.row).transportGoals = 1 << 8;
    const Image civilGoal = around(goal);
    EXPECT_GT(std::count(civilGoal.pixels.begin(), civilGoal.pixels.end(), grey),
              std::count(noGoal.pixels.begin(), noGoal.pixels.end(), grey) + 5);
}

// A picture of the strait with troops of both countries and the civil
// side, digits and state marks, command marks and labels, at every hex
// size, for a person to look at: set VNQ_MAP_SHOTS to a folder.
TEST_F(MapUnits, ScreenshotsOfTheStraitWithItsTroopsWhenAsked)
{
    char folder[MAX_PATH] = {};
    if (!GetEnvironmentVariableA("VNQ_MAP_SHOTS", folder, MAX_PATH)) GTEST_SKIP() << "VNQ_MAP_SHOTS not set";
    for (int sizeCode : {0, 1, 2}) {
        if (window_) DestroyWindow(window_);
        window_ = nullptr;
        VNQCMapWindow& map = start(sizeCode);
        game->options().set(OptMapOnTroopNum, 1);
        game->options().set(OptMapOnLabel, 1);
        game->options().set(OptMapOnWinLabel, 1);
        game->troop(0, 1).flags |= TroopActed;
        game->troop(0, 2).flags |= TroopInProduction;
        game->troop(0, 2).productionTurnsLeft = 2;
        game->troop(1, 0).victoryMarks = VictoryMarkKeyTroop;
        game->troop(1, 3).autoMove = 1;
        for (int c = 5; c <= 8; ++c) game->setHexFlags(c, 6, HexMarkRange);
        game->setHexFlags(8, 9, HexMarkHostileTarget);
        game->setHexFlags(9, 9, HexMarkRoutePath);
        game->hexOccupancy(12, 3).transportGoals = 1;
        map.view()->setOrigin(0, 4);
        game->dirtyHexes()->fill();
        map.drawMap(0);
        map.updateDirectDraw(0);
        const int w = std::min<int>(map.viewRect().right, 24 * map.hexSize() + map.hexSize() / 2);
        const int h = std::min<int>(map.viewRect().bottom, 12 * 3 * map.hexSize() / 4 + map.hexSize());
        char name[64];
        std::snprintf(name, sizeof name, "\\strait_troops%d.bmp", map.hexSize());
        writeBmp(folder + std::string(name), readBack(map, w, h));
    }
}

// The bundled maps at 32 pixels where the most sides stand in one view,
// with digits, state marks and labels, for a person to look at (set
// VNQ_MAP_SHOTS to a folder).
TEST_F(MapUnits, ScreenshotsOfTheViewsWithTheMostSidesWhenAsked)
{
    char folder[MAX_PATH] = {};
    if (!GetEnvironmentVariableA("VNQ_MAP_SHOTS", folder, MAX_PATH)) GTEST_SKIP() << "VNQ_MAP_SHOTS not set";
    for (const char* file : {"continent.dm3", "front.dm3", "archipelago.dm3", "oceania.dm3", "delta.dm3"}) {
        if (window_) DestroyWindow(window_);
        window_ = nullptr;
        game->setHexSizeCode(1);
        game->options().set(OptShowUnitIcon, 1);
        game->options().set(OptMapOnTroopNum, 1);
        game->options().set(OptMapOnLabel, 1);
        game->options().set(OptMapOnWinLabel, 1);
        VNQCMapWindow& map = open(file);
        game->setRule(RuleFogOfWar, 0);
        map.onStartGame();
        const SIZE n = map.getVisibleCounts();
        int best = -1, bestCol = 0, bestRow = 0;
        for (int row = 0; row + n.cy <= game->mapHeight(); row += 2)
            for (int col = 0; col + n.cx <= game->mapWidth(); col += 2) {
                int sides = 0;
                for (int list = 0; list < VNQCGame::kMapLists; ++list)
                    for (int i = 0; i < game->troopCount(list); ++i) {
                        const TroopRecord& t = game->troop(list, i);
                        if (VNQCGame::isTroopInUse(t) && t.col >= col && t.col < col + n.cx && t.row >= row &&
                            t.row < row + n.cy) {
                            sides += 1 + (list == VNQCGame::kMapLists - 1 ? 8 : 0);  // the civil side counts most
                            break;
                        }
                    }
                if (sides > best) best = sides, bestCol = col, bestRow = row;
            }
        map.view()->setOrigin(bestCol, bestRow);
        game->dirtyHexes()->fill();
        map.drawMap(0);
        std::printf("%s: view at (%d, %d), score %d\n", file, bestCol, bestRow, best);
        writeBmp(folder + std::string("\\sides_") + file + ".bmp",
                 readBack(map, map.viewRect().right, map.viewRect().bottom));
    }
}

// The drawing loop copies the cells itself with the surfaces locked; a
// redraw made of DirectDraw blits only must give the same pixels, with
// troops, digits, state marks, a troop in production (its picture goes
// through a copy between sheets, which needs the locks let go), labels
// and range marks, at every size by day and night.
TEST_F(MapUnits, CellsCopiedWithTheSurfacesLockedGiveThePixelsOfBlits)
{
    VNQCMapWindow& map = start(0);
    game->options().set(OptMapOnTroopNum, 1);
    game->options().set(OptMapOnLabel, 1);
    game->options().set(OptMapOnWinLabel, 1);
    TroopRecord& building = game->troop(kTank1.list, kTank1.index);
    building.flags |= TroopInProduction;
    building.productionTurnsLeft = 2;
    game->troop(kTank0.list, kTank0.index).flags |= TroopActed;
    for (int c = kTank0.col - 1; c <= kTank0.col + 1; ++c) game->setHexFlags(c, kTank0.row + 1, HexMarkRange);
    for (int sizeCode : {0, 1, 2}) {
        for (int night : {0, 1}) {
            SCOPED_TRACE("size code " + std::to_string(sizeCode) + ", night " + std::to_string(night));
            game->setHexSizeCode(sizeCode);
            map.setupDirectDraw(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
            useSmallView(map);
            map.loadTerrainSheets(night, 0);
            SendMessageA(map.hwnd, WMUS_NOTIFY_RELOAD_BITMAP_UNIT, 0, 0);
            Image drawn[2];
            long copied[2] = {};
            for (int on : {0, 1}) {
                // Both troops of the countries in view: the one in
                // production at the top left at 48 pixels.
                const TroopAt& corner = sizeCode == 2 ? kTank1 : kTank0;
                map.view()->setOrigin(corner.col - 1, corner.row - 1);
                map.setDirectPainting(on != 0);
                const long before = map.counters().cellsCopied;
                game->dirtyHexes()->fill();
                map.drawMap(0);
                copied[on] = map.counters().cellsCopied - before;
                drawn[on] = readBack(map, kViewWidth, kViewHeight);
            }
            EXPECT_EQ(copied[0], 0);
            EXPECT_GT(copied[1], 20) << "the loop's own copies did not run";
            EXPECT_TRUE(drawn[0] == drawn[1]) << "the copies and the blits differ";
        }
    }
    map.setDirectPainting(true);
}

// Drawing reads the hexes and never hands their cells out for writing:
// the computer's step tables, worked out for the cells as they stand, would
// be made again after every redraw of the map during its turn.
TEST_F(MapUnits, DrawingTheMapLeavesTheHexesAsTheyWereForTheStepTables)
{
    VNQCMapWindow& map = start(0);
    game->options().set(OptMapOnTroopNum, 1);
    game->options().set(OptMapOnLabel, 1);
    game->options().set(OptMapOnWinLabel, 1);
    for (int sizeCode : {0, 1, 2}) {
        SCOPED_TRACE("size code " + std::to_string(sizeCode));
        game->setHexSizeCode(sizeCode);
        map.setupDirectDraw(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        SendMessageA(map.hwnd, WMUS_NOTIFY_RELOAD_BITMAP_UNIT, 0, 0);
        const std::uint64_t before = game->hexRevision();
        for (int row = 0; row < game->mapHeight(); row += 4) {
            map.view()->setOrigin(0, row);
            game->dirtyHexes()->fill();
            map.drawMap(0);
        }
        EXPECT_EQ(game->hexRevision(), before);
    }
}
