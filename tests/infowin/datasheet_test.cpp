// The data-sheet painters drawn into a memory bitmap: every text is compared
// pixel for pixel with the same text drawn alone at the same place.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/bitmap.h"
#include "framework/dc.h"
#include "framework/file.h"
#include "framework/font.h"
#include "game/data/armament.h"
#include "game/data/datapath.h"
#include "game/data/masterdata.h"
#include "game/data/unittype.h"
#include "game/data/vocabulary.h"
#include "game/infowin/datasheet.h"
#include "tests/support/bmpwriter.h"
#include "tests/support/tempdir.h"

namespace {

// Checks the data-sheet painters by letting them draw into a memory bitmap and comparing parts of
// it with a second bitmap that holds just the expected text or picture. SheetSource answers the
// painters' questions about fonts, bitmaps, rules, records and files, and keeps the icons and
// picture faults they hand to it. The master data is loaded once and shared by the tests, while
// unit pictures and the move-cost background come from a temporary folder, so a test decides which
// of them exist. The data-folder override is global state: loading the bundled data resets it, so
// a source sets its own folder afterwards.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(160, 160, 160);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kOrange = RGB(255, 160, 64);
constexpr COLORREF kCyan = RGB(0, 255, 255);

std::string bundledFolder()
{
    // As a side effect this drops the override in force, so a caller that had its own folder must
    // set it again.
    setDataFolderOverride("");
    return programFolder() + "..\\program\\";
}

// The build's master data, loaded once for the whole program.
VNQCMasterData& bundledData()
{
    // The lambda runs on the first call only, and later calls leave the data folder alone. The
    // object is held by pointer and never destroyed, so references to its records stay good until
    // the program ends, unless a list they point into grows.
    static VNQCMasterData* data = [] {
        auto* d = new VNQCMasterData;
        setDataFolderOverride(bundledFolder());
        d->loadAll(false);
        setDataFolderOverride("");
        return d;
    }();
    return *data;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A fatal assertion leaves only this function; the calling test runs on without the file.
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    DWORD done = 0;
    // An empty vector still leaves an empty file, since CREATE_ALWAYS has already made or cut it.
    if (!bytes.empty()) WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    CloseHandle(h);
}

std::vector<uint8_t> solidBmp(int width, int height, COLORREF colour)
{
    BmpSpec picture;
    picture.bits = 24;
    picture.width = width;
    picture.height = height;
    // The colour is passed on in COLORREF order, with red in the low byte, and makeBmp has to read
    // it that way.
    picture.pixel = [colour](int, int) { return static_cast<uint32_t>(colour); };
    return makeBmp(picture);
}

// A data folder of the test's own: the sheet's pictures are written there.
class SheetSource : public VNQCSheetSource {
public:
    SheetSource()
    {
        bundledData();  // loaded first: it resets the data folder
        folder = dir.path() + "\\";
        setDataFolderOverride(folder);
        // The temporary folder starts without subfolders, and writeFile does not create them.
        CreateDirectoryA(dirOf(DataFolderBitmap).c_str(), nullptr);
        CreateDirectoryA(dirOf(DataFolderUnit).c_str(), nullptr);
        font14.create(14, 400, "ＭＳ ゴシック");
        font12.create(12, 400, "ＭＳ ゴシック");
        // bundledFolder clears the override just set, which is why the folder is set once more
        // after the bitmaps are loaded.
        const std::string bitmaps = bundledFolder() + "zqbmp\\";
        category.loadFile((bitmaps + "category.bmp").c_str());
        buttons.loadFile((bitmaps + "info_btn.bmp").c_str());
        setDataFolderOverride(folder);
    }
    // The override must not outlive the temporary folder it points to.
    ~SheetSource() override { setDataFolderOverride(""); }

    static std::string dirOf(int kind)
    {
        // An empty file name makes dataPath give the folder itself, whose closing backslash is
        // then removed.
        std::string d = dataPath("", kind);
        if (!d.empty() && d.back() == '\\') d.pop_back();
        return d;
    }

    bool isGameRunning() const override { return running; }
    int rule(int n) const override
    {
        auto it = rules.find(n);
        return it == rules.end() ? 1 : it->second;
    }
    // Any height other than 12 gets the 14-pixel font.
    HFONT sheetFont(int height) const override { return height == 12 ? font12.handle : font14.handle; }
    HBITMAP categorySymbols() const override { return category.handle(); }
    HBITMAP infoButtons() const override { return buttons.handle(); }
    const VNQCMasterData& records() const override { return bundledData(); }
    void drawUnitIcon32(ktCDC&, int x, int y, int country, int unitTypeId) const override
    {
        // The icon is noted and not drawn, so its place on the sheet stays as it was and tests
        // check the request itself.
        icons.push_back({x, y, country, unitTypeId});
    }
    int categoryColumn(const UnitTypeRecord& type) const override { return type.mapSymbolCode(bundledData(), false); }
    void unitPictureFile(const UnitTypeRecord& type, std::string& path, int& variant) const override
    {
        type.pictureFile(path, variant);
    }
    std::string filePath(const char* name, int kind) const override { return dataPath(name, kind); }
    void reportPictureFault(const std::string& path, const char* reason) const override
    {
        // A null reason is turned into an empty text, as building a string from a null pointer is
        // undefined. The path comes first, and the tests search the entry for the file name.
        faults.push_back(path + " " + (reason ? reason : ""));
    }

    struct Icon {
        int x, y, country, id;
    };
    TempDir dir;
    std::string folder;
    bool running = false;
    std::map<int, int> rules;  // rules left out are on
    ktCFont font14, font12;
    ktCBitmap category, buttons;
    // The source interface is const throughout, so the records kept during painting have to be
    // mutable.
    mutable std::vector<Icon> icons;
    mutable std::vector<std::string> faults;
};

// A 720 x 660 top-down 32-bit bitmap, black, prepared as the detail windows
// prepare theirs.
class Sheet {
public:
    explicit Sheet(HFONT font) : dc(nullptr)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = kDataSheetWidth;
        // A negative height makes the bitmap top-down, so row y starts at y * width in bits, as
        // pixel expects.
        info.bmiHeader.biHeight = -kDataSheetHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* p = nullptr;
        bitmap.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0));
        bits = static_cast<uint32_t*>(p);
        std::memset(bits, 0, 4 * kDataSheetWidth * kDataSheetHeight);
        dc.select(bitmap.handle);
        SetBkMode(dc.hdc, TRANSPARENT);
        // The high byte 2 is the PALETTERGB form of a colour. textColour masks that byte off again
        // so that it can be compared with a plain RGB value.
        SetTextColor(dc.hdc, 0x02000000 | kWhite);
        SelectObject(dc.hdc, font);
    }
    // GDI does not delete a bitmap that is still selected into a device context, so it is taken
    // out before the members are destroyed.
    ~Sheet() { dc.deselect(); }

    COLORREF pixel(int x, int y) const
    {
        // GDI may hold drawing calls back in a batch; without the flush the memory could be read
        // before they have landed.
        GdiFlush();
        uint32_t v = bits[y * kDataSheetWidth + x];
        // The bitmap stores red in bits 16 to 23 while COLORREF has it in the low byte: 0x00FF0000
        // in memory becomes RGB(255, 0, 0), which is 0x000000FF. The coordinates are not checked
        // against the sheet.
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    bool blank(const RECT& r) const
    {
        // The right and bottom edges are not included, and a rectangle without area counts as
        // blank. Black drawn on black cannot be noticed here.
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (pixel(x, y) != 0) return false;
        return true;
    }
    COLORREF textColour() const { return GetTextColor(dc.hdc) & 0xFFFFFF; }

    ktCGdiObject bitmap;
    // This memory belongs to the bitmap and is valid only as long as it exists.
    uint32_t* bits = nullptr;
    ktCMemoryDC dc;
};

// The text as the sheet should hold it: drawn alone into a black sheet at
// the same rectangle, then compared over compare (the drawing rectangle
// when empty).
::testing::AssertionResult holdsText(const Sheet& sheet, HFONT font, const char* text, RECT draw,
                                     COLORREF colour, UINT flags = 0, RECT compare = {},
                                     const std::function<void(Sheet&)>& under = nullptr)
{
    // A right edge of 0 stands for a compare rectangle left out. A narrower one is needed where
    // another column is drawn inside the text's own drawing rectangle.
    if (compare.right == 0) compare = draw;
    Sheet reference(font);
    // What lies under the text is drawn first, because smoothed glyph edges mix with the
    // background and would differ over black.
    if (under) under(reference);
    SetTextColor(reference.dc.hdc, 0x02000000 | colour);
    RECT r = draw;
    DrawTextA(reference.dc.hdc, text, -1, &r, DT_NOPREFIX | flags);
    // A blank reference would match an empty sheet and prove nothing, so it counts as a failure.
    // Where under has painted a background, this check no longer notices a missing text.
    if (reference.blank(compare)) return ::testing::AssertionFailure() << "reference text is blank";
    for (int y = compare.top; y < compare.bottom; ++y)
        for (int x = compare.left; x < compare.right; ++x)
            if (sheet.pixel(x, y) != reference.pixel(x, y))
                return ::testing::AssertionFailure()
                       << "differs at (" << x << "," << y << ") from \"" << text << "\" in (" << draw.left << ","
                       << draw.top << ")-(" << draw.right << "," << draw.bottom << ")";
    return ::testing::AssertionSuccess();
}

std::string format(const char* f, int v)
{
    char b[64];
    std::snprintf(b, sizeof(b), f, v);
    return b;
}

// A bundled unit type with several weapons and a name, as the sheet shows them.
const UnitTypeRecord& bundledType()
{
    // Takes the first type in list order that has at least two weapons with known armaments, a
    // name, and movement in pack 0. The result refers to the shared records, so a test that
    // changes values works on a copy.
    for (const UnitTypeRecord& t : bundledData().standardUnitTypes()) {
        int weapons = 0;
        for (int i = 0; i < weaponSlotCount; ++i)
            if (t.hasWeapon(i) && bundledData().armament(t.weapons[i].armamentId)) ++weapons;
        if (weapons >= 2 && t.name[0] != 0 && t.packs[0].normalMove > 0) return t;
    }
    // ASSERT macros cannot be used in a function that returns a value, so the failure is noted and
    // a zeroed record lets the caller go on.
    static UnitTypeRecord none{};
    ADD_FAILURE() << "no bundled unit type with two weapons";
    return none;
}

std::string fixed(const char* field, size_t size)
{
    // A name that fills its field has no terminating zero; reading stops at the field size.
    return std::string(field, strnlen(field, size));
}

class DataSheetTest : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so the folder, the rules, the icons and the
    // faults start fresh, while the master data carries over.
    SheetSource source;
};

TEST_F(DataSheetTest, HeaderOfABundledTypeHoldsItsValues)
{
    UnitTypeRecord type = bundledType();
    // Without this ability the production fields might not show their numbers for the type that
    // happens to be found.
    type.abilities |= AbilityProducible;
    Sheet sheet(source.font14.handle);
    drawSheetHeader(sheet.dc, source, type, 2, false);

    const HFONT f = source.font14.handle;
    EXPECT_TRUE(holdsText(sheet, f, fixed(type.name, unitTypeNameSize).c_str(), {36, 12, 260, 26}, kWhite));
    EXPECT_TRUE(holdsText(sheet, f, unitTypeName(type.code), {72, 34, 184, 48}, kWhite));
    EXPECT_TRUE(holdsText(sheet, f, movementTypeShortName(type.movementType), {378, 34, 434, 48}, kWhite));
    EXPECT_TRUE(holdsText(sheet, f, format("%2dターン", type.productionTurns()).c_str(), {374, 188, 438, 202},
                          kWhite, DT_CENTER));
    // The price shown is for a whole formation: a price of 30 with a formation of 10 gives "300".
    EXPECT_TRUE(holdsText(sheet, f, format("%d", type.price * type.formationSize).c_str(), {384, 156, 440, 170},
                          kWhite, DT_CENTER));
    EXPECT_TRUE(holdsText(sheet, f, format("%d", type.formationSize).c_str(), {398, 124, 412, 138}, kWhite,
                          DT_CENTER));
    // The left edges of the six layer columns are unevenly spaced, so they are listed and not
    // computed.
    const int columns[6] = {126, 180, 234, 292, 366, 420};
    for (int l = 0; l < 6; ++l) {
        const int x = columns[l];
        EXPECT_TRUE(holdsText(sheet, f, format("%2d", type.sight[l]).c_str(), {x, 256, x + 14, 270}, kWhite,
                              DT_CENTER)) << "layer " << l;
        EXPECT_TRUE(holdsText(sheet, f, format("%2d", type.evasion[l]).c_str(), {x, 278, x + 14, 292}, kWhite))
            << "layer " << l;
        EXPECT_TRUE(holdsText(sheet, f, format("%2d", type.intercept[l]).c_str(), {x, 300, x + 14, 314}, kWhite,
                              DT_CENTER)) << "layer " << l;
    }
    // evasion has a seventh value outside the six layers, drawn after a colon between the columns
    // of layers 3 and 4.
    EXPECT_TRUE(holdsText(sheet, f, format(":%2d", type.evasion[6]).c_str(), {306, 278, 327, 294}, kWhite));
    ASSERT_EQ(source.icons.size(), 1u);
    EXPECT_EQ(source.icons[0].x, 391);
    EXPECT_EQ(source.icons[0].y, 79);
    EXPECT_EQ(source.icons[0].country, 2);
    EXPECT_EQ(source.icons[0].id, type.id);
    // The painter has to leave the text colour as it found it, because the next painter draws into
    // the same context.
    EXPECT_EQ(sheet.textColour(), kWhite);
}

TEST_F(DataSheetTest, TargetClassNameAndHighlightedName)
{
    UnitTypeRecord type = bundledType();
    Sheet sheet(source.font14.handle);
    drawSheetHeader(sheet.dc, source, type, -1, true);
    // Indexed by the value of targetClass, so the order matters; the range is asserted before the
    // look-up.
    static const char* const names[9] = {"超高空", "航空機", "ヘリ", "装甲硬", "艦船",
                                         "潜水艦", "装甲軟", "弾道ミサイル", "巡航ミサイル"};
    const int c = type.targetClass();
    ASSERT_TRUE(c >= 0 && c <= 8);
    EXPECT_TRUE(holdsText(sheet, source.font14.handle, names[c], {308, 12, 420, 26}, kWhite));
    // The last argument of the header painter turns only the unit's name cyan; the class name
    // beside it stays white.
    EXPECT_TRUE(holdsText(sheet, source.font14.handle, fixed(type.name, unitTypeNameSize).c_str(),
                          {36, 12, 260, 26}, kCyan));
    EXPECT_EQ(sheet.textColour(), kWhite);
}

// Which text a field shows with its rule on and with it off in a running game.
struct RuleCase {
    int rule;
    const char* field;
    RECT rect;
    UINT flags;
    std::string shown;   // rule on (and outside a game)
    std::string hidden;  // rule off in a running game; empty: nothing drawn
    COLORREF colour = kWhite;
};

// A type made for the rule table: distinct values wherever a rule decides.
UnitTypeRecord ruleType()
{
    UnitTypeRecord t = bundledType();
    t.abilities |= AbilityProducible;
    t.productionTurnsByte = 7;
    // The largest value, 9, stands at layer 2, so with rule 4 off layer 0 changes from 3 to 9 and
    // layer 5 from 1 to 9. With the largest at layer 0 its case could not tell the two states
    // apart.
    const uint8_t sight[6] = {3, 5, 9, 4, 2, 1};
    std::memcpy(t.sight, sight, 6);
    const uint8_t intercept[6] = {6, 0, 8, 0, 0, 0};
    std::memcpy(t.intercept, intercept, 6);
    t.packs[0].fastMove = 11;
    t.packs[0].ammunition[0] = 0;  // a grey weapon row without its strip
    return t;
}

std::vector<RuleCase> ruleCases()
{
    const UnitTypeRecord t = ruleType();
    // This is null when the slot has no known armament. The table then falls back to a price of 0,
    // and the test stops at its own assertion before using it.
    const ArmamentRecord* a = bundledData().armament(t.weapons[0].armamentId);
    std::vector<RuleCase> c = {
        {3, "sight layer 0", {126, 256, 140, 270}, DT_CENTER, " 3", "-"},
        {3, "sight layer 2", {234, 256, 248, 270}, DT_CENTER, " 9", "-"},
        {4, "sight layer 0 shows the largest", {126, 256, 140, 270}, DT_CENTER, " 3", " 9"},
        {4, "sight layer 5 shows the largest", {420, 256, 434, 270}, DT_CENTER, " 1", " 9"},
        {31, "interception layer 0", {126, 300, 140, 314}, DT_CENTER, " 6", "-"},
        {31, "interception layer 2", {234, 300, 248, 314}, DT_CENTER, " 8", "-"},
        {33, "production", {374, 188, 438, 202}, DT_CENTER, " 7ターン", "-"},
        {45, "production turns", {374, 188, 438, 202}, DT_CENTER, " 7ターン", "○"},
        {19, "fast move", {672, 388, 686, 402}, 0, "11", ""},
        {8, "supply price", {668, 528, 696, 542}, 0, format("%4d", a ? a->supplyPrice : 0), " --", kGrey},
    };
    // For a ballistic missile the bombing value stands in the next column and this one shows
    // dashes, so the case is added only for an armament that is no missile and has a value above
    // 0.
    if (a && a->weaponType != WeaponCruiseMissile && a->weaponType != WeaponBallisticMissile && a->bombing > 0)
        c.push_back({15, "bombing", {600, 528, 614, 542}, 0, format("%2d", a->bombing), "--", kGrey});
    return c;
}

void paintAll(Sheet& sheet, const SheetSource& s, const UnitTypeRecord& t)
{
    drawSheetHeader(sheet.dc, s, t, 0, false);
    // The null state asks for the pack without a troop, so capacities are drawn and no current
    // amounts.
    drawSheetPack(sheet.dc, s, 0, t, nullptr);
    drawSheetWeapons(sheet.dc, s, 0, t);
}

TEST_F(DataSheetTest, RuleTableShowsAndBlanksItsFields)
{
    const UnitTypeRecord t = ruleType();
    ASSERT_TRUE(t.hasWeapon(0) && bundledData().armament(t.weapons[0].armamentId)) << "the first slot is armed";
    for (const RuleCase& c : ruleCases()) {
        for (int state = 0; state < 3; ++state) {
            // 0: no game (rule off: still shown), 1: running with the rule on, 2: running with it off
            source.running = state != 0;
            // Rules left out count as on, so just the rule under test can be off in each round.
            source.rules.clear();
            source.rules[c.rule] = state == 1 ? 1 : 0;
            Sheet sheet(source.font14.handle);
            paintAll(sheet, source, t);
            const std::string& want = state == 2 ? c.hidden : c.shown;
            const COLORREF colour = c.colour;
            // An empty expected text cannot go through holdsText, which rejects a blank reference;
            // the rectangle has to be empty instead.
            if (want.empty())
                EXPECT_TRUE(sheet.blank(c.rect)) << c.field << " state " << state;
            else
                EXPECT_TRUE(holdsText(sheet, source.font14.handle, want.c_str(), c.rect, colour, c.flags))
                    << c.field << " rule " << c.rule << " state " << state;
        }
    }
}

TEST_F(DataSheetTest, EveryVisibilityTestIsTrueOutsideAGame)
{
    struct Test {
        bool (*test)(const VNQCSheetSource&);
        int rule;
    };
    // Pairs each visibility function with the number of the one rule it is to follow.
    const Test tests[] = {{showsScouting, 3},          {showsScoutLayers, 4},   {showsSupplyCost, 8},
                          {showsBuildingDestruction, 15}, {showsHighSpeedMove, 19}, {showsInterception, 31},
                          {showsProduction, 33},        {showsProductionTurns, 45}};
    for (const Test& t : tests) {
        source.rules.clear();
        for (int n = 0; n < 64; ++n) source.rules[n] = 1;
        source.rules[t.rule] = 0;
        source.running = false;
        EXPECT_TRUE(t.test(source)) << t.rule;
        source.running = true;
        EXPECT_FALSE(t.test(source)) << t.rule;
        source.rules[t.rule] = 1;
        EXPECT_TRUE(t.test(source)) << t.rule;
        // Another rule off leaves this one shown.
        source.rules[t.rule == 3 ? 4 : 3] = 0;
        EXPECT_TRUE(t.test(source)) << t.rule;
    }
}

TEST_F(DataSheetTest, InterceptionAndBombingIconsFollowTheirRules)
{
    UnitTypeRecord t = bundledType();
    t.abilities |= AbilityEngineers;
    int left = 0, top = 0;
    source.running = true;
    source.rules[15] = 1;
    // The two numbers name a place on the data sheet; left and top receive the matching cell of
    // the icon sheet. A false result means that nothing is drawn at that place.
    EXPECT_TRUE(sheetAbilityCell(source, t, 194, 402, left, top));
    EXPECT_EQ(left, 660);
    EXPECT_EQ(top, 240);
    source.rules[15] = 0;
    EXPECT_FALSE(sheetAbilityCell(source, t, 194, 402, left, top));
    // The type found in the bundled data may be unable to intercept, and then the rule has nothing
    // to show or hide.
    if (t.canIntercept(bundledData())) {
        source.rules[31] = 1;
        EXPECT_TRUE(sheetAbilityCell(source, t, 14, 378, left, top));
        source.rules[31] = 0;
        EXPECT_FALSE(sheetAbilityCell(source, t, 14, 378, left, top));
    }
}

TEST_F(DataSheetTest, AbilityCellsOfRanks)
{
    struct Case {
        // A pointer to member lets one loop set a different rank field for each case.
        uint8_t UnitTypeRecord::*field;
        int value;
        int x, y;
        int left, top;
    };
    // Icon cells are 60 by 24 pixels, twelve to a row of 720, and ranks run on across rows.
    // Stealth rank 1 is at (600, 144), rank 2 would be at 660, and rank 3 wraps to (0, 168). Night
    // ability does not step by one: 5 and 15 share a cell, and 35 lies two cells further on.
    const Case cases[] = {
        {&UnitTypeRecord::stealthRank, 3, 74, 354, 0, 168},
        {&UnitTypeRecord::stealthRank, 1, 74, 354, 600, 144},
        {&UnitTypeRecord::nightAbility, 15, 14, 354, 0, 144},
        {&UnitTypeRecord::nightAbility, 35, 14, 354, 120, 144},
        {&UnitTypeRecord::nightAbility, 5, 14, 354, 0, 144},
        {&UnitTypeRecord::concealmentRank, 5, 134, 354, 660, 168},
        {&UnitTypeRecord::concealmentRank, 6, 134, 354, 0, 192},
        {&UnitTypeRecord::underwaterConcealmentRank, 9, 194, 354, 0, 216},
        {&UnitTypeRecord::ecmRank, 6, 74, 378, 660, 216},
        {&UnitTypeRecord::ecmRank, 7, 74, 378, 0, 240},
    };
    for (const Case& c : cases) {
        // A zeroed record has no other ability that could claim the place being asked about.
        UnitTypeRecord t{};
        t.*c.field = static_cast<uint8_t>(c.value);
        int left = -1, top = -1;
        ASSERT_TRUE(sheetAbilityCell(source, t, c.x, c.y, left, top)) << c.value;
        EXPECT_EQ(left, c.left) << c.value;
        EXPECT_EQ(top, c.top) << c.value;
        t.*c.field = 0;
        EXPECT_FALSE(sheetAbilityCell(source, t, c.x, c.y, left, top)) << "rank 0 draws nothing";
    }
}

TEST_F(DataSheetTest, AbilityIconIsCopiedFromTheIconSheet)
{
    UnitTypeRecord t{};
    t.abilities = AbilityOccupation;
    Sheet sheet(source.font14.handle);
    drawSheetAbilities(sheet.dc, source, t);
    Sheet reference(source.font14.handle);
    // The occupation icon is a single cell, 60 by 24 pixels, copied to its place at (74, 402).
    reference.dc.drawBitmap(74, 402, source.buttons.handle(), RECT{540, 240, 600, 264});
    bool same = true;
    // The whole ability area is compared and not just the icon, so any extra icon makes the test
    // fail.
    for (int y = 340; y < 460 && same; ++y)
        for (int x = 0; x < 440 && same; ++x) same = sheet.pixel(x, y) == reference.pixel(x, y);
    EXPECT_TRUE(same) << "only the occupation icon is drawn";
}

TEST_F(DataSheetTest, PackColoursOfLowAmmunitionAndFuel)
{
    UnitTypeRecord t = bundledType();
    // All five slots are emptied and four refilled with the same weapon, which leaves slot 4 as
    // the empty one.
    for (int i = 0; i < 5; ++i) t.weapons[i].armamentId = 0;
    t.weapons[0] = bundledType().weapons[0];
    t.weapons[1] = bundledType().weapons[0];
    t.weapons[2] = bundledType().weapons[0];
    t.weapons[3] = bundledType().weapons[0];
    // Six bytes take in the terminating zero, so nothing of the old name follows.
    std::memcpy(t.weapons[3].name, "EMPTY", 6);
    const uint8_t capacity[5] = {8, 8, 8, 0, 0};
    std::memcpy(t.packs[1].ammunition, capacity, 5);
    t.packs[1].fuel = 100;
    t.durability = 12;
    t.packs[1].normalMove = 6;
    t.packs[1].ecmEvasion = 30;
    // Against capacities of 8 the amounts are 2/8 = 25 % (red), 4/8 = 50 % (orange) and 5/8 = 62.5
    // % (white). Fuel of 25 out of 100 is red as well. The first two sit exactly on the limits, so
    // both limits belong to the lower colour.
    SheetPackState state{{2, 4, 5, 0, 0}, 25};
    Sheet sheet(source.font14.handle);
    drawSheetPack(sheet.dc, source, 1, t, &state);
    const HFONT f = source.font14.handle;
    const COLORREF current[3] = {kRed, kOrange, kWhite};
    for (int i = 0; i < 3; ++i) {
        // Weapon rows are 20 pixels apart: slot 0 starts at 264, slot 3 at 324 and slot 4 at 344.
        const int y = 264 + 20 * i;
        EXPECT_TRUE(holdsText(sheet, f, format("%2d", state.ammunition[i]).c_str(), {640, y, 654, y + 14}, current[i]))
            << i;
        // Only the current amount takes the warning colour; the capacity after the slash stays
        // white.
        EXPECT_TRUE(holdsText(sheet, f, "/ 8", {654, y, 675, y + 14}, kWhite)) << i;
        EXPECT_TRUE(holdsText(sheet, f, format("%2d", t.weaponAttacks(i)).c_str(), {596, y, 610, y + 14}, kWhite));
    }
    // The name may run to 680, but other columns of the row start at 596, so only the part before
    // them is compared.
    EXPECT_TRUE(holdsText(sheet, f, "EMPTY", {456, 324, 680, 338}, kGrey, 0, {456, 324, 590, 338}));
    EXPECT_TRUE(holdsText(sheet, f, "/ 0", {654, 324, 675, 338}, kGrey));
    EXPECT_TRUE(sheet.blank({456, 344, 700, 358})) << "an empty slot leaves its row empty";
    EXPECT_TRUE(holdsText(sheet, f, "12", {540, 366, 589, 380}, kWhite));
    EXPECT_TRUE(holdsText(sheet, f, " 25", {640, 366, 661, 380}, kRed));
    EXPECT_TRUE(holdsText(sheet, f, "/100", {661, 366, 689, 380}, kWhite));
    EXPECT_TRUE(holdsText(sheet, f, " 6", {540, 388, 554, 402}, kWhite));
    EXPECT_TRUE(holdsText(sheet, f, "30", {540, 410, 554, 424}, kWhite));
    EXPECT_EQ(sheet.textColour(), kWhite);

    state.fuel = 50;
    Sheet orange(source.font14.handle);
    drawSheetPack(orange.dc, source, 1, t, &state);
    EXPECT_TRUE(holdsText(orange, f, " 50", {640, 366, 661, 380}, kOrange));

    // Without a troop: capacities only, at their own places.
    Sheet plain(source.font14.handle);
    // With no state the slash disappears and the capacities move: ammunition is drawn at 654 as a
    // bare number, and fuel at 668 instead of 661.
    drawSheetPack(plain.dc, source, 1, t, nullptr);
    EXPECT_TRUE(holdsText(plain, f, " 8", {654, 264, 668, 278}, kWhite));
    EXPECT_TRUE(holdsText(plain, f, "100", {668, 366, 689, 380}, kWhite));
    EXPECT_TRUE(plain.blank({640, 264, 654, 278}));
}

TEST_F(DataSheetTest, ZeroCapacitiesAndFuelNeverColourOrDivide)
{
    UnitTypeRecord t = bundledType();
    std::memset(t.packs[0].ammunition, 0, 5);
    // With 0 of 0 a ratio would divide by zero, and a plain comparison with a quarter would call
    // the tank low and paint it red. The fuel is expected in white, and weapons without capacity
    // in grey.
    t.packs[0].fuel = 0;
    SheetPackState state{{0, 0, 0, 0, 0}, 0};
    Sheet sheet(source.font14.handle);
    drawSheetPack(sheet.dc, source, 0, t, &state);
    EXPECT_TRUE(holdsText(sheet, source.font14.handle, "  0", {640, 366, 661, 380}, kWhite));
    for (int i = 0; i < 5; ++i) {
        if (t.hasWeapon(i)) {
            EXPECT_TRUE(holdsText(sheet, source.font14.handle, " 0", {640, 264 + 20 * i, 654, 278 + 20 * i}, kGrey));
        }
    }
}

TEST_F(DataSheetTest, WeaponTableRowsOfABundledType)
{
    const UnitTypeRecord& t = bundledType();
    Sheet sheet(source.font14.handle);
    drawSheetWeapons(sheet.dc, source, 0, t);
    const HFONT f = source.font14.handle;
    // The hit-rate columns do not follow the class numbers: class 6 is shown fifth, ahead of
    // classes 4 and 5.
    const int order[9] = {0, 1, 2, 3, 6, 4, 5, 7, 8};
    int rows = 0;
    for (int i = 0; i < 5; ++i) {
        if (!t.hasWeapon(i)) continue;
        const ArmamentRecord* a = bundledData().armament(t.weapons[i].armamentId);
        if (!a) continue;
        ++rows;
        // The bottom edge of the row's text, 542 for slot 0 and 20 more for each slot after it.
        const int b = 542 + 20 * i;
        const bool loaded = t.packs[0].ammunition[i] != 0;
        const COLORREF c = loaded ? kWhite : kGrey;
        // A loaded row lies over its highlight strip.
        auto strip = [&](Sheet& s) {
            // The strip is 20 pixels high and begins 19 above the text's bottom edge. The source
            // strips are 24 pixels apart, so slot 2 takes rows 408 to 428 of the button bitmap.
            if (loaded) s.dc.drawBitmap(8, b - 19, source.buttons.handle(), RECT{0, 360 + 24 * i, 703, 380 + 24 * i});
        };
        // The name's rectangle reaches to 244, but the power column starts at 148, so the
        // comparison stops at 146.
        EXPECT_TRUE(holdsText(sheet, f, fixed(a->name, armamentNameSize).c_str(), {20, b - 14, 244, b}, c, 0,
                              {20, b - 14, 146, b}, strip)) << i;
        EXPECT_TRUE(holdsText(sheet, f, format("%2d", a->power).c_str(), {148, b - 14, 162, b}, c, 0, {}, strip));
        for (int k = 0; k < 9; ++k)
            EXPECT_TRUE(holdsText(sheet, f, format("%2d", a->hitRate[order[k]]).c_str(),
                                  {212 + 24 * k, b - 14, 226 + 24 * k, b}, c, 0, {}, strip)) << k;
        if (loaded) {
            Sheet s(f);
            strip(s);
            // x = 10 lies inside the strip and left of the text at 20, so this pixel shows the
            // strip alone.
            EXPECT_EQ(sheet.pixel(10, b - 18), s.pixel(10, b - 18)) << i;
            EXPECT_NE(s.pixel(10, b - 18), 0u) << "the strip is not black";
        } else {
            EXPECT_EQ(sheet.pixel(10, b - 18), 0u) << "no strip under an empty slot";
        }
    }
    // bundledType promises two armed slots; this keeps the test from passing with every row
    // skipped.
    EXPECT_GE(rows, 2);
    EXPECT_EQ(sheet.textColour(), kWhite);
}

// The weapon table over a made-up armament, for the flag and missile columns.
TEST_F(DataSheetTest, WeaponFlagsAndMissileRange)
{
    // The armaments added below go into the shared data and are not removed, so later tests in the
    // same run see them too.
    VNQCMasterData& data = bundledData();
    UnitTypeRecord t = bundledType();
    ArmamentRecord a{};
    std::memcpy(a.name, "TESTARM", 8);
    a.power = 42;
    a.range = 5;
    // The rates 10 to 18 carry their class number in the last digit, so a text tells which class a
    // column shows.
    for (int k = 0; k < 9; ++k) a.hitRate[k] = static_cast<uint8_t>(10 + k);
    a.weaponType = WeaponBallisticMissile;
    a.bombing = 33;
    a.supplyPrice = 1234;
    a.flags = ArmamentOnAttack | ArmamentOnDefence | ArmamentDirect | ArmamentAfterMove;
    const UnitTypeRecord& missileType = data.standardUnitTypes().back();
    // For a missile the range column takes the fuel of the missile's unit type in pack 0, not the
    // armament's own range of 5.
    a.missileUnit = missileType.id;
    ASSERT_TRUE(data.addUserArmament(a));
    // User ids count up from userFirst, so the newest entry is userFirst - 1 + size: with one
    // entry that is userFirst itself. The next assertion confirms that the id leads to the new
    // record.
    const int id = ArmamentIds::userFirst - 1 + static_cast<int>(data.userArmaments().size());
    ASSERT_EQ(data.armament(id)->power, 42);
    for (int i = 0; i < 5; ++i) t.weapons[i].armamentId = 0;
    t.weapons[0].armamentId = static_cast<uint16_t>(id);
    t.packs[0].ammunition[0] = 0;  // grey row, no strip
    Sheet sheet(source.font14.handle);
    drawSheetWeapons(sheet.dc, source, 0, t);
    const HFONT f = source.font14.handle;
    auto at = [&](const char* text, int l, int r) {
        return holdsText(sheet, f, text, {l, 528, r, 542}, kGrey);
    };
    EXPECT_TRUE(at("42", 148, 162));
    EXPECT_TRUE(at(format("%2d", missileType.packs[0].fuel).c_str(), 180, 194));
    // The attack and defence flags together give one sign for both, and the second half of that
    // column stays empty.
    EXPECT_TRUE(at("全", 436, 450));
    EXPECT_TRUE(sheet.blank({450, 528, 464, 542}));
    EXPECT_TRUE(at("直", 476, 490));
    EXPECT_TRUE(sheet.blank({490, 528, 504, 542}));
    EXPECT_TRUE(at("○", 524, 538));
    EXPECT_TRUE(sheet.blank({564, 528, 578, 542}));
    EXPECT_TRUE(at("--", 600, 614));
    EXPECT_TRUE(at("33", 636, 650));
    EXPECT_TRUE(at("1234", 668, 696));
    EXPECT_TRUE(at("18", 212 + 24 * 8, 226 + 24 * 8));  // class 8 last
    EXPECT_TRUE(at("16", 212 + 24 * 4, 226 + 24 * 4));  // class 6 fifth

    // A missile whose unit type is gone shows no range rather than a stale one.
    a.missileUnit = 14999;
    ASSERT_TRUE(data.addUserArmament(a));
    // The list has grown by one, so the id is worked out again; the earlier id still names the
    // first armament.
    t.weapons[0].armamentId = static_cast<uint16_t>(ArmamentIds::userFirst - 1 + data.userArmaments().size());
    Sheet gone(source.font14.handle);
    drawSheetWeapons(gone.dc, source, 0, t);
    EXPECT_TRUE(holdsText(gone, f, "--", {180, 528, 194, 542}, kGrey));
}

TEST_F(DataSheetTest, MoveCostsOfAStandingTypeAreDashes)
{
    writeFile(source.filePath("info_move.bmp", DataFolderBitmap), solidBmp(432, 104, RGB(0, 0, 80)));
    UnitTypeRecord t = bundledType();
    const auto& terrain = bundledData().terrain();
    // The last cell, 56, reads terrain entry 58, so at least 59 entries are needed.
    ASSERT_GT(terrain.size(), 58u);
    Sheet moving(source.font14.handle);
    drawSheetMoveCosts(moving.dc, source, 2, t);
    EXPECT_TRUE(source.faults.empty());
    EXPECT_EQ(GetCurrentObject(moving.dc.hdc, OBJ_FONT), source.font14.handle) << "14-pixel font left selected";
    const HFONT f12 = source.font12.handle;
    auto cellText = [&](int i, const UnitTypeRecord& type) {
        // Entries 0 and 56 of the terrain table have no cell: cell 54 shows entry 55, and cell 55
        // shows entry 57.
        const size_t p = i < 55 ? i + 1 : i + 2;
        const int v = terrain[p].moveCost[type.movementType];
        // A cost of 0 is drawn as a dash, just like every cost of a type that cannot move.
        return type.packs[0].normalMove && v ? format("%2d", v) : std::string(" -");
    };
    // The background under the texts is the picture's colour.
    Sheet background(f12);
    {
        ktCBitmap b;
        b.loadFile(source.filePath("info_move.bmp", DataFolderBitmap).c_str());
        background.dc.drawBitmap(8, 348, b.handle(), RECT{0, 0, 432, 104});
    }
    auto holdsOver = [&](const Sheet& s, int i, const std::string& want) {
        // Nineteen cells fill a row, 22 pixels apart, with rows 34 pixels apart. Cell 37 is column
        // 18 of row 1, so its text is at (416, 404).
        const int x = (i % 19) * 22 + 20;
        const int y = (i / 19) * 34 + 370;
        Sheet ref(f12);
        // Only the background of this one cell is copied, so that the text is drawn over the same
        // pixels as on the sheet.
        for (int yy = y; yy < y + 12; ++yy)
            for (int xx = x; xx < x + 12; ++xx) ref.bits[yy * kDataSheetWidth + xx] = background.bits[yy * kDataSheetWidth + xx];
        SetTextColor(ref.dc.hdc, 0x02000000 | kWhite);
        RECT r{x, y, x + 12, y + 12};
        DrawTextA(ref.dc.hdc, want.c_str(), -1, &r, DT_NOPREFIX);
        for (int yy = y; yy < y + 12; ++yy)
            for (int xx = x; xx < x + 12; ++xx)
                if (s.pixel(xx, yy) != ref.pixel(xx, yy)) return false;
        return true;
    };
    // The sample takes both ends of the first two rows, the cells on either side of the skipped
    // terrain entry, and the last cell.
    for (int i : {0, 1, 18, 19, 37, 54, 55, 56}) EXPECT_TRUE(holdsOver(moving, i, cellText(i, t))) << i;

    t.packs[0].normalMove = 0;
    // Pack 3 can move and is the one asked for, yet dashes are expected: movement in pack 0 alone
    // decides whether a type stands.
    t.packs[3].normalMove = 9;
    Sheet standing(source.font14.handle);
    drawSheetMoveCosts(standing.dc, source, 3, t);
    for (int i = 0; i <= 56; ++i) EXPECT_TRUE(holdsOver(standing, i, " -")) << i;

    // A movement type beyond the table reads nothing past the record.
    t.packs[0].normalMove = 4;
    // Pack 0 can move again, so the dashes now have to come from the movement type. cellText is
    // not used for this record, since it would index moveCost with 200.
    t.movementType = 200;
    Sheet odd(source.font14.handle);
    drawSheetMoveCosts(odd.dc, source, 0, t);
    for (int i : {0, 30, 56}) EXPECT_TRUE(holdsOver(odd, i, " -")) << i;
}

TEST_F(DataSheetTest, MissingOrDamagedPicturesAreReportedAndPaintingGoesOn)
{
    UnitTypeRecord t = bundledType();
    // No info_move.bmp, no unit picture, no 0000.bmp.
    Sheet sheet(source.font14.handle);
    drawSheetMoveCosts(sheet.dc, source, 0, t);
    drawSheetHeader(sheet.dc, source, t, 0, false);
    // The faults come in painting order, one for each painter. The unit's own picture is missing
    // as well, but only the placeholder tried after it is reported.
    ASSERT_EQ(source.faults.size(), 2u);
    EXPECT_NE(source.faults[0].find("info_move.bmp"), std::string::npos) << source.faults[0];
    EXPECT_NE(source.faults[1].find("0000.bmp"), std::string::npos) << source.faults[1];
    EXPECT_TRUE(holdsText(sheet, source.font14.handle, fixed(t.name, unitTypeNameSize).c_str(), {36, 12, 260, 26},
                          kWhite));
    EXPECT_FALSE(sheet.blank({20, 370, 32, 382})) << "the costs are drawn without their background";

    // Damaged pictures: garbage with a BMP name, and a truncated picture.
    source.faults.clear();
    // Five bytes are less than a BMP file header of 14, so the signature is right but nothing
    // usable follows.
    writeFile(source.filePath("info_move.bmp", DataFolderBitmap), {'B', 'M', 1, 2, 3});
    std::vector<uint8_t> truncated = solidBmp(40, 20, RGB(10, 200, 10));
    // Half the bytes leave a complete header that promises more pixels than the file holds.
    truncated.resize(truncated.size() / 2);
    writeFile(source.filePath("0000.bmp", DataFolderUnit), truncated);
    Sheet damaged(source.font14.handle);
    drawSheetMoveCosts(damaged.dc, source, 0, t);
    drawUnitPicture(damaged.dc, source, t);
    ASSERT_EQ(source.faults.size(), 2u);
    EXPECT_NE(source.faults[0].find("info_move.bmp"), std::string::npos);
    EXPECT_NE(source.faults[1].find("0000.bmp"), std::string::npos);
    // This is the whole picture frame, 360 by 160 pixels. Calling drawUnitPicture directly keeps
    // the header's texts out of it.
    EXPECT_TRUE(damaged.blank({12, 48, 372, 208})) << "nothing of a damaged picture is drawn";
}

TEST_F(DataSheetTest, UnitPictureShowsItsTopPartCentred)
{
    UnitTypeRecord t = bundledType();
    t.pictureId = 321;
    // 80 x 120 with the "h" suffix: the top quarter (30 rows) is shown,
    // with magenta left out.
    BmpSpec picture;
    picture.bits = 24;
    picture.width = 80;
    picture.height = 120;
    // The rows below the top quarter are red, so showing the wrong part gives a wrong colour and
    // not a similar one.
    picture.pixel = [](int x, int y) {
        if (x < 10) return static_cast<uint32_t>(RGB(255, 0, 255));
        return static_cast<uint32_t>(y < 30 ? RGB(0, 200, 0) : RGB(200, 0, 0));
    };
    writeFile(dataPath("0321h.bmp", DataFolderUnit), makeBmp(picture));
    Sheet sheet(source.font14.handle);
    drawUnitPicture(sheet.dc, source, t);
    EXPECT_TRUE(source.faults.empty());
    const int left = (360 - 80) / 2 + 12;  // 152
    const int top = (160 - 30) / 2 + 48;   // 113
    EXPECT_EQ(sheet.pixel(left + 40, top), RGB(0, 200, 0));
    EXPECT_EQ(sheet.pixel(left + 79, top + 29), RGB(0, 200, 0));
    EXPECT_EQ(sheet.pixel(left + 40, top + 30), 0u) << "only the top quarter";
    EXPECT_EQ(sheet.pixel(left + 40, top - 1), 0u);
    EXPECT_EQ(sheet.pixel(left + 5, top + 5), 0u) << "magenta is transparent";

    // Without the unit's picture the placeholder is drawn whole, black left out.
    std::vector<uint8_t> placeholder = solidBmp(60, 40, RGB(0, 0, 200));
    writeFile(dataPath("0000.bmp", DataFolderUnit), placeholder);
    // There is no picture file for 322, so the painter has to turn to the placeholder just
    // written.
    t.pictureId = 322;
    Sheet fallback(source.font14.handle);
    drawUnitPicture(fallback.dc, source, t);
    EXPECT_TRUE(source.faults.empty());
    // The 60 by 40 placeholder is centred in the frame: (360 - 60) / 2 + 12 = 162 and (160 - 40) /
    // 2 + 48 = 108. Its first and last pixels are checked, then the one just left of it.
    EXPECT_EQ(fallback.pixel((360 - 60) / 2 + 12, (160 - 40) / 2 + 48), RGB(0, 0, 200));
    EXPECT_EQ(fallback.pixel((360 - 60) / 2 + 12 + 59, (160 - 40) / 2 + 48 + 39), RGB(0, 0, 200));
    EXPECT_EQ(fallback.pixel((360 - 60) / 2 + 11, (160 - 40) / 2 + 48), 0u);
}

TEST_F(DataSheetTest, HangarsAndBoardingIconsFromTheTopBit)
{
    UnitTypeRecord t = bundledType();
    // All eight hangars are emptied, so that whatever is drawn there comes from hangar 5.
    std::memset(t.hangarMask, 0, 8);
    std::memset(t.hangarCapacity, 0, 8);
    // Bits count from the top: 0x80 is n = 0, 0x20 is n = 2 and 0x01 is n = 7. The icons are 56
    // pixels wide from x = 240, which gives the offsets 112 and 392 used below.
    t.hangarMask[5] = 0x20;  // n = 2
    t.hangarCapacity[5] = 12;
    t.boardingMask = 0x01;   // n = 7
    Sheet sheet(source.font14.handle);
    drawSheetHeader(sheet.dc, source, t, 0, false);
    // Hangars stand four to a row, 84 pixels apart, with rows at 208 and 230. Hangar 5 is
    // therefore column 1 of the second row.
    const int x = 110 + 84 * 1, y = 230;
    EXPECT_TRUE(holdsText(sheet, source.font14.handle, "12", {x + 58, y + 4, x + 72, y + 18}, kWhite));
    Sheet ref(source.font14.handle);
    ref.dc.drawBitmap(x, y, source.buttons.handle(), RECT{240 + 112, 18, 296 + 112, 36});
    ref.dc.drawBitmap(252, 30, source.buttons.handle(), RECT{240 + 392, 0, 296 + 392, 18});
    EXPECT_EQ(sheet.pixel(x + 3, y + 3), ref.pixel(x + 3, y + 3));
    EXPECT_EQ(sheet.pixel(x + 50, y + 15), ref.pixel(x + 50, y + 15));
    EXPECT_EQ(sheet.pixel(255, 33), ref.pixel(255, 33));
    EXPECT_EQ(sheet.pixel(300, 45), ref.pixel(300, 45));
    // Two black pixels would also be equal, so the reference has to show something at the points
    // compared.
    EXPECT_NE(ref.pixel(x + 3, y + 3), 0u);
    EXPECT_NE(ref.pixel(255, 33), 0u);
    EXPECT_TRUE(sheet.blank({110, 208, 180, 226})) << "hangar 0 has no mask";
}

}  // namespace

namespace {

// The whole sheet as the detail windows draw it, over the generated
// background; with VNQ_SHEET_SHOT set the pictures are kept for a look.
TEST_F(DataSheetTest, WholeSheetOverTheGeneratedBackground)
{
    const std::string bitmaps = bundledFolder() + "zqbmp\\";
    // bundledFolder has just cleared the override, and the paths below must lead to the temporary
    // folder again.
    setDataFolderOverride(source.folder);
    ASSERT_TRUE(CopyFileA((bitmaps + "info_move.bmp").c_str(), source.filePath("info_move.bmp", DataFolderBitmap).c_str(),
                          FALSE));
    UnitTypeRecord t = bundledType();
    t.abilities |= AbilityProducible | AbilityOccupation;
    SheetPackState state{{1, 3, 7, 0, 0}, 40};
    // Page 0 is the weapon page, with abilities and capacities. Page 1 is the troop page, with
    // move costs, current amounts and a highlighted name.
    for (int page = 0; page < 2; ++page) {
        Sheet sheet(source.font14.handle);
        ktCBitmap background;
        background.loadFile((bitmaps + (page ? "info_butai.bmp" : "info_heiki.bmp")).c_str());
        sheet.dc.drawBitmap(0, 0, background.handle(), RECT{0, 0, kDataSheetWidth, kDataSheetHeight});
        // Taken after the background and before any painter runs, so that a painter reaching into
        // the margin is noticed.
        const COLORREF corner = sheet.pixel(2, 2);
        drawSheetHeader(sheet.dc, source, t, 1, page == 1);
        if (page == 0)
            drawSheetAbilities(sheet.dc, source, t);
        else
            drawSheetMoveCosts(sheet.dc, source, 0, t);
        drawSheetPack(sheet.dc, source, 0, t, page ? &state : nullptr);
        drawSheetWeapons(sheet.dc, source, 0, t);
        EXPECT_EQ(sheet.pixel(2, 2), corner) << "the painters leave the margin alone";
        EXPECT_EQ(source.faults.size(), 1u) << "only the missing unit placeholder";
        // Each page reports the placeholder anew, so the list is emptied to keep the count at one
        // for the next page.
        source.faults.clear();
        if (const char* shot = std::getenv("VNQ_SHEET_SHOT")) {
            BmpSpec picture;
            picture.bits = 24;
            picture.width = kDataSheetWidth;
            picture.height = kDataSheetHeight;
            picture.pixel = [&sheet](int x, int y) { return static_cast<uint32_t>(sheet.pixel(x, y)); };
            // The variable's value is the start of the file name, and each page adds its own
            // ending.
            writeFile(std::string(shot) + (page ? "_troop.bmp" : "_weapon.bmp"), makeBmp(picture));
        }
    }
}

}  // namespace
