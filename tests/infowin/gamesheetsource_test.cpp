// The game's sheet source: the painters drawing from a started game object.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/dc.h"
#include "framework/settings.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/settingkeys.h"
#include "game/infowin/datasheet.h"
#include "game/infowin/gamesheetsource.h"

namespace {

// Builds an unstarted normal-play game on the program folder's data and asks its sheet source for
// the switches, fonts, pictures and paths that the sheet painters need. A sheet header is then
// drawn into an in-memory bitmap and its pixels are read back. Setup writes the profile and the
// data folder before the game object exists, and teardown drops the game before it takes them
// away.
class GameSheetSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeleteFileA(profilePath().c_str());
        setDataFolderOverride("");
        setDataFolderOverride(programFolder() + "..\\program\\");
        ktCProfile(kEnvironmentSection, "SimpleMode").writeInt(PlayNormal);
        game = std::make_unique<VNQCGame>();
        game->init({});
    }
    void TearDown() override
    {
        game.reset();
        DeleteFileA(profilePath().c_str());
        setDataFolderOverride("");
    }
    std::unique_ptr<VNQCGame> game;
};

// GDI uses a negative height for the character height and a positive one for the cell height, so
// the sign is dropped: -14 and 14 both give 14.
int fontHeight(HFONT font)
{
    LOGFONTA f{};
    GetObjectA(font, sizeof(f), &f);
    return f.lfHeight < 0 ? -f.lfHeight : f.lfHeight;
}

TEST_F(GameSheetSourceTest, BeforeAGameEveryValueIsShownFromTheGamesOwnPictures)
{
    VNQCGameSheetSource source(*game);
    ASSERT_FALSE(source.isGameRunning());
    EXPECT_TRUE(showsScouting(source) && showsScoutLayers(source) && showsSupplyCost(source) &&
                showsBuildingDestruction(source) && showsHighSpeedMove(source) && showsInterception(source) &&
                showsProduction(source) && showsProductionTurns(source));
    EXPECT_EQ(fontHeight(source.sheetFont(14)), 14);
    EXPECT_EQ(fontHeight(source.sheetFont(12)), 12);
    EXPECT_NE(source.categorySymbols(), nullptr);
    EXPECT_NE(source.infoButtons(), nullptr);
    EXPECT_EQ(source.filePath("info_move.bmp", DataFolderBitmap), dataPath("info_move.bmp", DataFolderBitmap));

    ASSERT_FALSE(game->masterData().standardUnitTypes().empty());
    const UnitTypeRecord& type = game->masterData().standardUnitTypes().front();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kDataSheetWidth;
    // The negative height makes the rows run from the top down, so pixel (x, y) lies at index y *
    // kDataSheetWidth + x.
    info.bmiHeader.biHeight = -kDataSheetHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    ktCGdiObject bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    ktCMemoryDC dc(nullptr);
    dc.select(bitmap.handle);
    SetBkMode(dc.hdc, TRANSPARENT);
    SelectObject(dc.hdc, source.sheetFont(14));
    drawSheetHeader(dc, source, type, 0, false);
    // GDI may still hold drawing calls in its batch, so it is flushed before the bits are read
    // directly.
    GdiFlush();
    // The unit icon is drawn into its 32-pixel cell.
    auto* p = static_cast<uint32_t*>(bits);
    int painted = 0;
    // The mask drops the top byte, which holds no colour. A new DIB section starts black, so a
    // non-zero colour means that something was drawn there.
    for (int y = 79; y < 111; ++y)
        for (int x = 391; x < 423; ++x) painted += (p[y * kDataSheetWidth + x] & 0xFFFFFF) != 0;
    EXPECT_GT(painted, 0);
    dc.deselect();
}

}  // namespace
