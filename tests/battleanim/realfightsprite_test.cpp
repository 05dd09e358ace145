// The sprite store: which unit sheet a side gets and whether it is mirrored,
// the reduced copies, night darkening, slot sharing, and every damaged or
// missing picture refused with its reason.
#include "game/battleanim/realfightsprite.h"

#include "game/battleanim/realfightdraw.h"
#include "game/data/datapath.h"
#include "tests/support/bmpwriter.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Channels of 248 reduce to exactly 31 in five bits (248 / 8), so the 15-bit results can be
// compared without rounding.
constexpr COLORREF kLeftColumn = RGB(248, 0, 0);
constexpr COLORREF kBody = RGB(0, 0, 248);

// A 24-bit picture whose first column is red and the rest blue.
std::vector<uint8_t> markedSheet(int w, int h)
{
    BmpSpec s;
    s.bits = 24;
    s.width = w;
    s.height = h;
    s.pixel = [](int x, int) { return static_cast<uint32_t>(x == 0 ? kLeftColumn : kBody); };
    return makeBmp(s);
}

// Unit sheets are read from zqunit, and backgrounds, effects and frames from zqrf. Both folders
// are made here because the tests write straight into them.
class SpriteFolder : public testing::Test {
protected:
    void SetUp() override
    {
        CreateDirectoryA(dir.file("zqunit").c_str(), nullptr);
        CreateDirectoryA(dir.file("zqrf").c_str(), nullptr);
        setDataFolderOverride(dir.path());
    }
    // The override outlives the fixture object, so without this reset later tests would go on
    // looking for their data in this test's folder.
    void TearDown() override { setDataFolderOverride(""); }
    std::string unit(const std::string& name, const std::vector<uint8_t>& bytes) { return dir.write("zqunit\\" + name, bytes); }
    std::string battle(const std::string& name, const std::vector<uint8_t>& bytes) { return dir.write("zqrf\\" + name, bytes); }
    TempDir dir;
};

// In the 15-bit format red sits in bits 10 to 14 and blue in bits 0 to 4.
constexpr std::uint16_t kRed555 = 31 << 10;
constexpr std::uint16_t kBlue555 = 31;

TEST_F(SpriteFolder, AnUnletteredSheetIsMirroredForTheAttackerAndALetteredOneIsNot)
{
    unit("0123h.bmp", markedSheet(40, 20));
    RealFightSprite a;
    // The arguments after the sprite type are the number, night, the side (0 is the attacker) and
    // the flip flag. Number 123 is padded to four digits in the file name, and the h suffix gives
    // size class 1 with four rows.
    ASSERT_TRUE(a.load(SpriteUnitSheet, 123, false, 0, false)) << a.error();
    EXPECT_EQ(a.sizeClass(), 1);
    EXPECT_EQ(a.rows(), 4);
    EXPECT_TRUE(a.mirrored());
    EXPECT_EQ(a.pixel(39, 0), kRed555);  // the red column moved to the right edge
    EXPECT_EQ(a.pixel(0, 0), kBlue555);
    RealFightSprite d;
    ASSERT_TRUE(d.load(SpriteUnitSheet, 123, false, 1, false));
    EXPECT_FALSE(d.mirrored());
    EXPECT_EQ(d.pixel(0, 0), kRed555);

    // Both files now exist, and the attacker's lettered sheet wins over the plain one. Loading
    // into the same object also has to replace the earlier picture and its mirrored state.
    unit("0123h_R.bmp", markedSheet(40, 20));
    ASSERT_TRUE(a.load(SpriteUnitSheet, 123, false, 0, false));
    EXPECT_FALSE(a.mirrored());
    EXPECT_EQ(a.pixel(0, 0), kRed555);
    EXPECT_NE(a.path().find("0123h_R.bmp"), std::string::npos);
}

TEST_F(SpriteFolder, TheSuffixesAreTriedInOrderAndGiveTheRows)
{
    // The height of 12 divides evenly by each row count: 12 / 2 = 6, 12 / 3 = 4 and 12 / 1 = 12,
    // so the cell height shows directly which row count was used.
    struct Case {
        const char* file;
        int sizeClass, rows;
    } cases[] = {{"0007p.bmp", 2, 2}, {"0007a.bmp", 3, 2}, {"0007s.bmp", 4, 3}, {"0007.bmp", 0, 1}};
    for (const Case& c : cases) {
        // Each case gets its own folder. In a shared one, a sheet left by an earlier case could be
        // found first and hide the suffix under test.
        TempDir fresh;
        CreateDirectoryA(fresh.file("zqunit").c_str(), nullptr);
        setDataFolderOverride(fresh.path());
        fresh.write(std::string("zqunit\\") + c.file, markedSheet(24, 12));
        RealFightSprite s;
        ASSERT_TRUE(s.load(SpriteUnitSheet, 7, false, 1, false)) << c.file;
        EXPECT_EQ(s.sizeClass(), c.sizeClass) << c.file;
        EXPECT_EQ(s.rows(), c.rows) << c.file;
        EXPECT_EQ(s.cellSize(0).y, 12 / c.rows) << c.file;
    }
}

TEST_F(SpriteFolder, AUnitSheetCarriesItsThreeReducedCopies)
{
    unit("0050.bmp", markedSheet(100, 40));
    RealFightSprite s;
    ASSERT_TRUE(s.load(SpriteUnitSheet, 50, false, 1, false));
    // 100 + 85 wide, 40 + 22 high (worked out: 40 x 55 / 100 = 22).
    EXPECT_EQ(s.width(), 185);
    EXPECT_EQ(s.height(), 62);
    // Copy 1 is 85 percent of the full size and stands to its right, which gives the width of 185.
    EXPECT_EQ(s.scaledSize(1).x, 85);
    EXPECT_EQ(s.scaledSize(3).y, 22);
    EXPECT_EQ(s.copyOrigin(2).x, 100);
    // Copy 2 lies below copy 1, whose height is 40 x 85 / 100 = 34.
    EXPECT_EQ(s.copyOrigin(2).y, 34);
    EXPECT_EQ(s.cellOrigin(3, 5).y, 40);  // one row: the row number is held at 0
    // Each copy starts with the red column and is blue inside.
    const SpritePoint steps[3] = {s.copyOrigin(1), s.copyOrigin(2), s.copyOrigin(3)};
    // The checks read one row below each origin, and ten pixels in to be well clear of the
    // narrowed red column.
    for (const SpritePoint& o : steps) {
        EXPECT_EQ(s.pixel(o.x, o.y + 1), kRed555);
        EXPECT_EQ(s.pixel(o.x + 10, o.y + 1), kBlue555);
    }
    // Outside every copy the sheet is transparent.
    EXPECT_EQ(s.pixel(184, 61), kSheetTransparent);
}

TEST_F(SpriteFolder, NightDarkensUnitsAndBackgroundsButKeepsTheKey)
{
    // Column 0 holds the magenta key and the others white. The same picture is stored as a
    // background and as an effect, so any difference between the two results comes from the sprite
    // type alone.
    BmpSpec b;
    b.bits = 24;
    b.width = 4;
    b.height = 2;
    b.pixel = [](int x, int) { return static_cast<uint32_t>(x == 0 ? RGB(255, 0, 255) : RGB(255, 255, 255)); };
    battle("bg00.bmp", makeBmp(b));
    battle("ef02a.bmp", makeBmp(b));
    RealFightSprite bg;
    ASSERT_TRUE(bg.load(SpriteBackground, 0, true, 1, false));
    // 31 x 8 = 248, x 60 / 100 = 148, / 8 = 18.
    EXPECT_EQ(bg.pixel(1, 0), rgb555(18, 18, 18));
    // Darkening has to pass over the key colour; a darkened key would no longer match and would be
    // drawn as a visible colour.
    EXPECT_EQ(bg.pixel(0, 0), kSheetTransparent);
    RealFightSprite effect;
    ASSERT_TRUE(effect.load(SpriteEffectSheet, 0, true, 1, false));
    EXPECT_EQ(effect.pixel(1, 0), rgb555(31, 31, 31));  // effects are never darkened
}

TEST_F(SpriteFolder, TheStoreSharesASpriteAndKeepsAFailedOneEmpty)
{
    unit("0301.bmp", markedSheet(20, 10));
    RealFightSpriteStore store;
    const int a = store.obtain(SpriteUnitSheet, 301, false, 1, false);
    // The flip flag is not part of what identifies a sprite, so the first request decides the
    // picture that later ones share.
    const int b = store.obtain(SpriteUnitSheet, 301, false, 1, true);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, a);  // another flip flag, the same sprite
    EXPECT_NE(store.obtain(SpriteUnitSheet, 301, false, 0, false), a);  // the other side has its own

    // A missing file still yields a valid slot number. Callers therefore have to use loadedAt to
    // learn whether there is a picture, as the slot number alone does not tell.
    const int missing = store.obtain(SpriteBackground, 5, false, 1, false);
    ASSERT_GE(missing, 0);
    EXPECT_EQ(store.loadedAt(missing), nullptr);
    ASSERT_EQ(store.failures().size(), 1u);
    EXPECT_NE(store.failures()[0].find("bg05.bmp"), std::string::npos);
    // A failed slot is not matched by a repeated request, so asking again uses up another slot and
    // records a second failure.
    EXPECT_NE(store.obtain(SpriteBackground, 5, false, 1, false), missing);  // not found again

    // A table entry without a file takes a slot but is no failure.
    EXPECT_GE(store.obtain(SpriteWeaponSheet, 4, false, 1, false), 0);
    // Both failures come from the two requests for background 5; the weapon sheet without a file
    // added none.
    EXPECT_EQ(store.failures().size(), 2u);

    store.clear();
    EXPECT_TRUE(store.failures().empty());
    EXPECT_EQ(store.at(a), nullptr);
    // Requests without a file are not shared either, so each takes a slot of its own and this loop
    // fills the store exactly. The next request gets -1 and, unlike an entry without a file, is
    // recorded as a failure.
    for (int i = 0; i < kSpriteSlots; ++i) EXPECT_GE(store.obtain(SpriteWeaponSheet, 4, false, 1, false), 0);
    EXPECT_EQ(store.obtain(SpriteUnitSheet, 301, false, 1, false), -1);
    EXPECT_FALSE(store.failures().empty());
}

TEST_F(SpriteFolder, DamagedPicturesAreRefusedWithTheirReason)
{
    const std::vector<uint8_t> good = markedSheet(8, 4);
    // Overwrites bytes in a copy of the good picture without changing its length. The patch has to
    // fit inside the picture, since nothing here checks the bounds.
    auto with = [&good](std::size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> out = good;
        std::memcpy(out.data() + at, bytes.data(), bytes.size());
        return out;
    };
    // The colour table has two entries, but the last column uses index 7. The header is sound, so
    // the fault shows only when the pixels are looked up.
    BmpSpec paletted;
    paletted.bits = 8;
    paletted.width = 4;
    paletted.height = 2;
    paletted.palette = {RGB(0, 0, 0), RGB(255, 255, 255)};
    paletted.pixel = [](int x, int) { return static_cast<uint32_t>(x == 3 ? 7 : 1); };  // 7: no such colour
    // The patches hit little-endian fields of the bitmap header: the pixel offset at 10, width at
    // 18, height at 22, bit count at 28 and compression at 30. The height bytes 0, 0, 0, 0x10 read
    // as 0x10000000, about 268 million rows, and must be refused by the size check. The offset
    // 0xFFFF lies far beyond a picture of 8 x 4 pixels.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "ビットマップではありません"},
        {"wrong magic", with(0, {'P', 'K'}), "ビットマップではありません"},
        {"cut pixels", std::vector<uint8_t>(good.begin(), good.end() - 10), "画素データが途切れています"},
        {"zero width", with(18, {0, 0, 0, 0}), "画像の大きさが不正です"},
        {"huge height", with(22, {0, 0, 0, 0x10}), "画像の大きさが不正です"},
        {"compressed", with(30, {1, 0, 0, 0}), "対応していない形式です"},
        {"4 bits", with(28, {4, 0}), "対応していない形式です"},
        {"offset beyond the file", with(10, {0xFF, 0xFF, 0, 0}), "画素データが途切れています"},
        {"colour outside the table", makeBmp(paletted), "色番号が色テーブルの外です"},
    };
    // A new store for each case keeps the failure count at one, although the same file name is
    // rewritten every time.
    for (const Case& c : cases) {
        battle("frame2.bmp", c.bytes);
        RealFightSpriteStore store;
        const int slot = store.obtain(SpriteFrame, 0, false, 0, false);
        ASSERT_GE(slot, 0) << c.what;
        EXPECT_EQ(store.loadedAt(slot), nullptr) << c.what;
        ASSERT_EQ(store.failures().size(), 1u) << c.what;
        EXPECT_NE(store.failures()[0].find(c.reason), std::string::npos) << c.what << ": " << store.failures()[0];
        EXPECT_NE(store.failures()[0].find("frame2.bmp"), std::string::npos) << c.what;
    }
    // The undamaged picture loads under the same name, which shows that the refusals above came
    // from the damage and not from the name or folder.
    battle("frame2.bmp", good);
    RealFightSprite s;
    EXPECT_TRUE(s.load(SpriteFrame, 0, false, 0, false)) << s.error();
}

TEST_F(SpriteFolder, EightAndSixteenBitPicturesReadTheirColours)
{
    BmpSpec p;
    p.bits = 8;
    p.width = 3;
    // The negative height means that the top row is stored first, so the reader must not turn the
    // rows over.
    p.height = -2;  // top-down
    p.palette = {RGB(255, 0, 255), RGB(0, 248, 0), RGB(8, 16, 24)};
    p.pixel = [](int x, int y) { return static_cast<uint32_t>(y == 0 ? x : 2); };
    battle("bg01.bmp", makeBmp(p));  // background 2
    const Picture555 eight = readPicture555(dir.file("zqrf\\bg01.bmp"), false);
    ASSERT_TRUE(eight.error.empty()) << eight.error;
    EXPECT_EQ(eight.pixels[0], kSheetTransparent);
    EXPECT_EQ(eight.pixels[1], rgb555(0, 31, 0));
    // With a width of 3, pixel 3 starts the second row. Its index 2 gives 8, 16, 24, each divided
    // by 8: 1, 2, 3. Rows are padded to four bytes in the file, so a reader that forgot the
    // padding would fail here.
    EXPECT_EQ(eight.pixels[3], rgb555(1, 2, 3));
    // The same specification is reused, now bottom-up and without a colour table, because 16-bit
    // pixels carry their own colours.
    p.bits = 16;
    p.height = 2;
    p.palette.clear();
    p.pixel = [](int x, int) { return static_cast<uint32_t>(x == 2 ? RGB(248, 8, 0) : RGB(0, 0, 0)); };
    battle("bg03.bmp", makeBmp(p));
    const Picture555 sixteen = readPicture555(dir.file("zqrf\\bg03.bmp"), true);
    ASSERT_TRUE(sixteen.error.empty()) << sixteen.error;
    EXPECT_EQ(sixteen.pixels[0], rgb555(31, 1, 0));  // mirrored: column 2 came first
}

// Table positions and file numbers are separate things: background 4 is bg59.bmp, and some effects
// use weapon sheets. An empty name means that there is no file, which the store accepts without a
// failure. Background 64 is the first position past the table.
TEST(BattlePictureTables, NamesFollowTheTables)
{
    EXPECT_EQ(backgroundFile(0), "bg00.bmp");
    EXPECT_EQ(backgroundFile(4), "bg59.bmp");
    EXPECT_EQ(backgroundFile(58), "bg54.bmp");
    EXPECT_EQ(backgroundFile(60), "bg56.bmp");
    EXPECT_EQ(backgroundFile(63), "bg62.bmp");
    EXPECT_EQ(backgroundFile(64), "");
    EXPECT_STREQ(weaponSheetFile(17), "wp22.bmp");
    EXPECT_STREQ(weaponSheetFile(83), "wp39.bmp");
    EXPECT_STREQ(weaponSheetFile(4), "");
    EXPECT_STREQ(effectSheetFile(26), "wp16.bmp");
    EXPECT_STREQ(effectSheetFile(29), "ef13.bmp");
    EXPECT_STREQ(effectSheetFile(30), "");
}

// The generated pictures of the program folder.
class GeneratedPictures : public testing::Test {
protected:
    // The path is relative to the folder of the running test program, so a program folder has to
    // stand beside that one.
    void SetUp() override { setDataFolderOverride(programFolder() + "..\\program\\"); }
    void TearDown() override { setDataFolderOverride(""); }
};

TEST_F(GeneratedPictures, WeaponKind75ObtainsSixSprites)
{
    RealFightRecord records[2] = {};
    records[0].unitTypeId = 641;
    records[0].unitKind = 30;
    records[0].weapons[0].weaponKind = 75;
    records[0].spriteNumber = 641;
    records[1].unitTypeId = 301;
    records[1].unitKind = 4;
    records[1].spriteNumber = 301;
    RealFightState state;
    RealFightSide sides[2];
    for (int s = 0; s < 2; ++s) {
        sides[s].country = s;
        sides[s].record = &records[s];
        // Both sides use the same background, yet it counts twice below because sprites are not
        // shared between sides.
        sides[s].background = 1;
    }
    sides[0].weaponSlot = 0;
    RealFightSpriteStore store;
    int frame = -1;
    loadFightSprites(store, state, sides, false, frame);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(store.failures().empty()) << store.failures().front();
    int used = 0;
    // Counts occupied slots, so a sprite that is used in two places adds one.
    for (int i = 0; i < kSpriteSlots; ++i) used += store.at(i) != nullptr;
    // Side 0: background, unit, 2 extra backgrounds, its sheet (also its
    // first effect), 3 more effects and one explosion sheet for both unit
    // effects (kind 30 shows ef 16 twice); side 1: background, unit, 2 unit
    // effects: 9 + 4.
    EXPECT_EQ(used, 13);
    // Equal slot numbers prove the sharing. The first effect is the weapon sheet itself, which is
    // why its type below is a weapon sheet and not an effect sheet.
    EXPECT_EQ(sides[0].effectSprite[0], sides[0].weaponSprite);
    EXPECT_EQ(sides[0].unitEffectSprite[0], sides[0].unitEffectSprite[1]);
    EXPECT_NE(sides[0].extraBackground[0], -1);
    EXPECT_NE(sides[0].extraBackground[1], -1);
    for (int e : sides[0].effectSprite) EXPECT_NE(store.loadedAt(e), nullptr);
    EXPECT_EQ(store.loadedAt(sides[0].effectSprite[0])->type(), SpriteWeaponSheet);
    EXPECT_EQ(frame, -1);
}

TEST_F(GeneratedPictures, EveryBattleRecordHasItsUnitSheet)
{
    VNQCRealFightData data;
    data.load(dataPath("unitdata.dat", DataFolderBattle), "", {}, true);
    // Without this stop an empty bank would let the loop below pass without checking a single
    // sheet.
    ASSERT_FALSE(data.bank(0).empty());
    for (const RealFightRecord& r : data.bank(0)) {
        RealFightSprite s;
        // The sheet is found by the sprite number, while the message names the unit type so that
        // the faulty record can be traced.
        EXPECT_TRUE(s.load(SpriteUnitSheet, r.spriteNumber, false, 1, false)) << r.unitTypeId << ": " << s.error();
    }
    // Covers table positions 0 to 63, so a background whose picture is missing or damaged is
    // reported by its number.
    for (int b = 0; b < 64; ++b) {
        RealFightSprite s;
        EXPECT_TRUE(s.load(SpriteBackground, b, false, 1, false)) << b << ": " << s.error();
    }
}

}  // namespace
