// The encyclopedia's own variants of the data sheet's rules: the kind icon
// of the header and the picture file of a user unit type.
#include "tests/weaponbook/bookfixture.h"

#include "framework/bitmap.h"
#include "game/data/datapath.h"
#include "tests/support/msgbox.h"
#include "tests/support/pump.h"
#include "weaponbook/frame.h"
#include "weaponbook/panel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The 16 x 16 pixels of a picture at (x, y), 0x00RRGGBB.
std::vector<std::uint32_t> cellOf(HBITMAP picture, int x, int y)
{
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, picture);
    std::vector<std::uint32_t> out;
    for (int dy = 0; dy < 16; ++dy)
        for (int dx = 0; dx < 16; ++dx) out.push_back(GetPixel(memory, x + dx, y + dy) & 0xFFFFFFu);
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return out;
}

bool endsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

TEST(BookSheet, HeaderShowsTheKindIconOfTheEncyclopedia)
{
    VNQCWeaponBookData& book = bundledBook();
    // Civilians: the game's map shows them by a civil symbol of their own,
    // the encyclopedia by their kind.
    const int civilians = entryOfType(901);
    ASSERT_GE(civilians, 0);
    const UnitTypeRecord& type = book.entryType(civilians);
    ASSERT_EQ(type.code, UnitCodeInfantry);
    ASSERT_NE(type.mapSymbolCode(book.masterData(), false), type.code);
    EXPECT_EQ(book.categoryColumn(type), bookSymbolCode(book.masterData(), type, true));
    EXPECT_EQ(book.categoryColumn(type), static_cast<int>(type.code));

    auto* frame = new VNQCWeaponBookFrame;
    theApp.mainWindow = frame;
    {
        MessageBoxInterceptor boxes;
        frame->open();
        pumpFor(100);
    }
    ASSERT_NE(frame->panel, nullptr);
    frame->panel->currentEntry = civilians;
    frame->panel->showCurrentEntry();
    const std::vector<std::uint32_t> drawn = cellOf(frame->panel->canvas->handle(), 16, 10);
    const HBITMAP category = book.categorySymbols();
    const std::vector<std::uint32_t> kind = cellOf(category, 16 * type.code, 0);
    const std::vector<std::uint32_t> civil = cellOf(category, 16 * type.mapSymbolCode(book.masterData(), false), 0);
    ASSERT_NE(kind, civil) << "the two icons must differ for the test to tell them apart";
    EXPECT_EQ(drawn, kind);
    frame->closeAll();
    theApp.mainWindow = nullptr;
    MSG m;
    while (PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

TEST(BookSheet, UserUnitTypesArePicturedByTheirOwnFile)
{
    VNQCWeaponBookData& book = bundledBook();
    UnitTypeRecord user{};
    user.id = 5123;
    user.pictureId = 20001;
    std::string path;
    int variant = -1;
    book.unitPictureFile(user, path, variant);
    EXPECT_TRUE(endsWith(path, "\\t05123.bmp")) << path;
    EXPECT_EQ(variant, 0);
    // The game keeps its own rule for the same record.
    std::string game;
    user.pictureFile(game, variant);
    EXPECT_TRUE(endsWith(game, "\\g05123.bmp")) << game;
    // A bundled type is found by its picture number as in the game.
    const UnitTypeRecord& tank = book.entryType(entryOfType(301));
    book.unitPictureFile(tank, path, variant);
    tank.pictureFile(game, variant);
    EXPECT_EQ(path, game);
}
