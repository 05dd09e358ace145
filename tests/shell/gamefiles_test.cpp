// The game-file pieces inside the test program: the thumbnail's geometry,
// the building counts and what they refuse of a file, the file list
// entry's caption, the move-limit and change-player dialogs, the listing
// of game files, the save question's filter, the accelerators of the main
// window and the web and help addresses.
#include "framework/app.h"
#include "framework/settings.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/shell/changeplayerdialog.h"
#include "game/shell/gamefiledialog.h"
#include "game/shell/mainwindow.h"
#include "game/shell/mappreview.h"
#include "game/shell/menucommands.h"
#include "game/shell/movelimitdialog.h"
#include "game/shell/resource.h"
#include "game/shell/savedialog.h"
#include "tests/shell/testgame.h"
#include "tests/support/dialogscript.h"
#include "tests/support/host.h"
#include "tests/support/msgbox.h"
#include "tests/support/phasewaiter.h"
#include "tests/support/pump.h"
#include "tests/support/tempdir.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// One map size and the thumbnail layout it must give. The expected values fit a square of 144
// pixels: each origin is half of what the drawn hexes leave over, rounded down.
struct GeometryCase {
    int width, height;
    bool live;
    int cell, step, columns, rows, x0, y0;
};

TEST(MapPreview, TheCellSizeStepAndOriginFollowTheMapSize)
{
    // For 73x40 the origin is (144 - 73) / 2 = 35 and (144 - 40) / 2 = 52. For 140x140 the halving
    // gives 70 columns; tested after it, 70 fits two-pixel cells and leaves (144 - 140) / 2 = 2,
    // while a live map is tested at 140, gets one-pixel cells and leaves (144 - 70) / 2 = 37.
    // 1000x3 becomes 256x3, then 128 columns and 3 / 2 = 1 row, so y0 is 143 / 2 = 71.
    const GeometryCase cases[] = {
        {72, 72, false, 2, 1, 72, 72, 0, 0},      // fills the thumbnail exactly
        {73, 40, false, 1, 1, 73, 40, 35, 52},    // one-pixel cells, centred
        {256, 256, false, 1, 2, 128, 128, 8, 8},  // every second hex, margin 8
        {140, 140, false, 2, 2, 70, 70, 2, 2},    // the size test after the halving
        {140, 140, true, 1, 2, 70, 70, 37, 37},   // the live map tests before it
        {72, 72, true, 2, 1, 72, 72, 0, 0},
        {1000, 3, false, 1, 2, 128, 1, 8, 71},    // a size read from a file is clamped to 256
    };
    for (const GeometryCase& c : cases) {
        const PreviewGeometry g = previewGeometry(c.width, c.height, c.live);
        EXPECT_EQ(g.cell, c.cell) << c.width << "x" << c.height << (c.live ? " live" : "");
        EXPECT_EQ(g.step, c.step) << c.width << "x" << c.height;
        EXPECT_EQ(g.columns, c.columns) << c.width << "x" << c.height;
        EXPECT_EQ(g.rows, c.rows) << c.width << "x" << c.height;
        EXPECT_EQ(g.x0, c.x0) << c.width << "x" << c.height;
        EXPECT_EQ(g.y0, c.y0) << c.width << "x" << c.height;
    }
}

// A terrain table of one type per category (type n has category n).
std::vector<TerrainRecord> categoryTable()
{
    // Because type and category numbers coincide, the tests can pass a category constant as a
    // hex's terrain type. A type of terrainCategoryCount or more lies outside the table, which the
    // counting test uses with type 250.
    std::vector<TerrainRecord> table(terrainCategoryCount);
    for (int n = 0; n < terrainCategoryCount; ++n) {
        std::memset(&table[n], 0, sizeof table[n]);
        table[n].category = static_cast<uint8_t>(n);
    }
    return table;
}

// A map in memory, its header and zeroed hexes, handed to the preview code through source(). The
// header can be changed after construction without resizing the hexes, which is how a test makes
// the two disagree.
struct MapFixture {
    ScenarioHeader header{};
    std::vector<ScenarioHexRecord> hexes;
    MapFixture(int width, int height) : hexes(static_cast<size_t>(width) * height)
    {
        header.width = static_cast<uint16_t>(width);
        header.height = static_cast<uint16_t>(height);
    }
    // The index runs over the hex array and is not checked, so it must stay below width times
    // height. Owner 0 is the neutral side and owner n is country n - 1; both values are cut to a
    // byte.
    void put(int i, int terrain, int owner)
    {
        hexes[i].terrainType = static_cast<uint8_t>(terrain);
        hexes[i].facilityOwner = static_cast<uint8_t>(owner);
    }
    MapPreviewSource source() const
    {
        // Nothing is copied: the source points into this fixture, which must outlive it. The size
        // given is the number of hex records, not of bytes.
        return {&header, reinterpret_cast<const uint8_t*>(hexes.data()), hexes.size()};
    }
};

TEST(MapPreview, BuildingsAreCountedByOwnerAndRowAndUnknownValuesAreLeftOut)
{
    // Twelve hexes, each used once. The result is read as value[owner][row], with row 0 for
    // capitals, 1 for cities, 2 for airports, 3 for factories, 4 for ports and 5 for other
    // facilities.
    MapFixture map(4, 3);
    map.put(0, TerrainCapital, 1);      // country 0
    map.put(1, TerrainLargeCity, 1);
    map.put(2, TerrainSmallCity, 1);    // cities share a row
    map.put(3, TerrainMiddleCity, 0);   // the neutral side
    map.put(4, TerrainAirport, 3);
    map.put(5, TerrainFactory, 8);      // country 7
    map.put(6, TerrainPort, 2);
    map.put(7, TerrainFortress, 2);     // "other facilities"
    map.put(8, TerrainTemporaryBase, 2);
    map.put(9, TerrainCapital, 200);    // an owner no table column has
    map.put(10, 250, 1);                // a terrain type outside the table
    map.put(11, TerrainBuilding, 1);    // a plain building counts nowhere
    const BuildingCounts counts = countPreviewBuildings(map.source(), categoryTable());
    EXPECT_EQ(counts.value[1][0], 1);
    EXPECT_EQ(counts.value[1][1], 2);
    EXPECT_EQ(counts.value[0][1], 1);
    EXPECT_EQ(counts.value[3][2], 1);
    EXPECT_EQ(counts.value[8][3], 1);
    EXPECT_EQ(counts.value[2][4], 1);
    EXPECT_EQ(counts.value[2][5], 2);
    // The sum catches a building counted in a cell that is not checked above. Of the twelve hexes,
    // the owner 200, the type 250 and the plain building drop out, which leaves nine.
    int total = 0;
    for (const auto& owner : counts.value)
        for (int v : owner) total += v;
    EXPECT_EQ(total, 9);
}

TEST(MapPreview, AHeaderLargerThanItsHexesCountsAndDrawsNothing)
{
    MapFixture map(2, 2);
    map.put(0, TerrainCapital, 1);
    // 200 x 2 claims 400 hexes where the buffer holds 4. The whole map is refused rather than
    // counted as far as it goes, so even the capital at hex 0, which is really there, must not
    // appear.
    map.header.width = 200;  // claims more hexes than the buffer holds
    const BuildingCounts counts = countPreviewBuildings(map.source(), categoryTable());
    EXPECT_EQ(counts.value[1][0], 0);
    // Left uninitialised on purpose of the check that follows: a 0 is only certain when the count
    // clears the array before it refuses the map.
    int capitals[8];
    countPreviewCapitals(map.source(), categoryTable(), capitals);
    EXPECT_EQ(capitals[0], 0);
    map.header.width = 2;
    // The width fits again, so now the zero height alone makes the map empty.
    map.header.height = 0;
    countPreviewCapitals(map.source(), categoryTable(), capitals);
    EXPECT_EQ(capitals[0], 0);
}

TEST(MapPreview, CapitalsAreCountedPerCountryForTheStrategicRule)
{
    // Owner 1 lands in capitals[0]. Owner 9 would land in capitals[8], one past the end of the
    // array, so it has to be dropped before it is used as an index.
    MapFixture map(3, 1);
    map.put(0, TerrainCapital, 1);
    map.put(1, TerrainCapital, 1);
    map.put(2, TerrainCapital, 9);  // no such country: not counted
    int capitals[8];
    countPreviewCapitals(map.source(), categoryTable(), capitals);
    EXPECT_EQ(capitals[0], 2);
    for (int c = 1; c < 8; ++c) EXPECT_EQ(capitals[c], 0);
}

TEST(MapPreview, CountsAboveNineHundredNinetyNineShowAsARed999)
{
    char text[8];
    // Starts as true so that the first check shows the function writing the flag for small counts
    // too, not only setting it for large ones. The text is padded to three characters, which with
    // the terminator fills four bytes of the buffer.
    bool red = true;
    formatBuildingCount(5, text, red);
    EXPECT_STREQ(text, "  5");
    EXPECT_FALSE(red);
    formatBuildingCount(999, text, red);
    EXPECT_STREQ(text, "999");
    EXPECT_FALSE(red);
    formatBuildingCount(1000, text, red);
    EXPECT_STREQ(text, "999");
    EXPECT_TRUE(red);
}

TEST(MapPreview, AFileListCaptionIsCutWholeAndTheLookIsClamped)
{
    TestHostWindow host;
    // The caption holds 41 bytes and a terminator at index 41. Plain text may fill all 41, but a
    // double-byte character is taken whole or not at all: twenty of them take 40 bytes and the
    // next would need bytes 41 and 42. With a single byte in front, twenty fit exactly, 1 + 40 =
    // 41.
    auto* button = new VNQCFileListButton(&host, 1023, 0, 0);
    // 30 double-byte characters: 60 bytes, of which 20 characters fit.
    std::string wide;
    for (int i = 0; i < 30; ++i) wide += "\x82\xa0";
    button->setCaption(wide.c_str());
    EXPECT_EQ(std::strlen(button->caption), 40u);
    EXPECT_EQ(button->caption[41], '\0');
    // A single byte first: the 21st character would straddle the end.
    button->setCaption(("a" + wide).c_str());
    EXPECT_EQ(std::strlen(button->caption), 41u);
    button->setCaption(std::string(60, 'x').c_str());
    EXPECT_EQ(std::strlen(button->caption), 41u);
    // Both values are beyond their range and end at its top, 4. A higher shade number is a darker
    // grey, from 178 at 0 down to 33 at 4.
    button->setStyle(7, 200);
    EXPECT_EQ(button->textStyle, 4);
    EXPECT_EQ(button->shade, 4);
    EXPECT_EQ(fileListShadeGrey(0), 178);
    EXPECT_EQ(fileListShadeGrey(4), 33);
    button->setStyle(0, 1);
    button->setCaption("abc");
    button->render();  // draws without a game's fonts too
    DestroyWindow(host.hwnd);
}

TEST(MenuCommands, TheAreaDisplayRunsThroughItsFourStates)
{
    // The keys cover all eight values of a three-bit mask. The cycle itself is 0, 4, 3, 7 and back
    // to 0; the masks 1, 2, 5 and 6 are not part of it, and each must step into it rather than get
    // stuck.
    const std::pair<int, int> steps[] = {{0, 4}, {4, 3}, {3, 7}, {7, 0}, {1, 7}, {2, 7}, {6, 3}, {5, 3}};
    for (const auto& s : steps) EXPECT_EQ(nextAreaDisplayMask(static_cast<uint8_t>(s.first)), s.second) << s.first;
}

TEST(MenuCommands, OnlyPlainHttpAddressesGoToTheBrowser)
{
    // The scheme is compared without regard to case. The refused addresses each break one rule: no
    // text, no host after the scheme, another scheme, a local or share path, a space or a quote
    // inside the address.
    EXPECT_TRUE(isAllowedWebAddress("http://example.org/"));
    EXPECT_TRUE(isAllowedWebAddress("HTTPS://example.org/page?x=1"));
    for (const char* refused : {"", "http://", "file:///c:/windows/system32/calc.exe", "c:\\windows\\notepad.exe",
                                "javascript:alert(1)", "http://a b", "https://x\"y", "ftp://example.org",
                                "\\\\server\\share\\run.exe"})
        EXPECT_FALSE(isAllowedWebAddress(refused)) << refused;
    EXPECT_FALSE(isInternetReachable("notepad.exe"));
    // The expected path is joined without a separator, so programFolder() has to end in a
    // backslash itself.
    const std::string help = helpPagePath();
    EXPECT_EQ(help, programFolder() + "zqhelp\\index.html");
}

// ---- Move limit ----

struct LimitCase {
    // Whether the limit is chosen, the text put into the count field, and the answer expected. A
    // null text leaves the field as the dialog filled it, while an empty one clears it.
    bool limit;
    const char* text;
    int on, count;
};

TEST(MoveLimitDialog, TheAnswerIsNoLimitOrACountOfAtLeastOne)
{
    // Without a limit both answers are 0, although the field still shows 4. With one, an empty
    // field and a 0 are raised to 1. "123" is cut to "12" by the script before it is set, because
    // WM_SETTEXT does not heed an edit's length limit.
    const LimitCase cases[] = {{false, nullptr, 0, 0}, {true, nullptr, 1, 4}, {true, "", 1, 1},
                               {true, "0", 1, 1},      {true, "99", 1, 99}, {true, "123", 1, 12}};
    for (const LimitCase& c : cases) {
        TestHostWindow host;
        VNQCMoveLimitDialog dialog(&host);
        bool editEnabledAtStart = true;
        std::string startText;
        // The script has to exist before runModal, which does not return until the dialog has
        // closed. Its steps act on the open dialog in order, and what they read goes into the
        // locals above for checking afterwards.
        DialogScript script("手数制限", {
            [&](HWND d) {
                editEnabledAtStart = IsWindowEnabled(GetDlgItem(d, IDC_ML_COUNT)) != FALSE;
                char text[8] = {};
                GetDlgItemTextA(d, IDC_ML_COUNT, text, sizeof text);
                startText = text;
                if (c.limit) {
                    CheckRadioButton(d, IDC_ML_NONE, IDC_ML_LIMIT, IDC_ML_LIMIT);
                    // CheckRadioButton changes the marks but does not tell the dialog of a click,
                    // so the notification is sent by hand; the dialog's own handling of the choice
                    // hangs on it.
                    SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_ML_LIMIT, BN_CLICKED), 0);
                }
                // The edit takes two digits at most, as typing does.
                if (c.text) SendDlgItemMessageA(d, IDC_ML_COUNT, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(std::string(c.text).substr(0, 2).c_str()));
            },
            [&](HWND d) { PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); },
        });
        dialog.runModal();
        EXPECT_TRUE(script.finished());
        EXPECT_FALSE(editEnabledAtStart);
        EXPECT_EQ(startText, "4");
        EXPECT_EQ(dialog.limitOn, c.on) << (c.text ? c.text : "(default)");
        EXPECT_EQ(dialog.moveCount, c.count) << (c.text ? c.text : "(default)");
        DestroyWindow(host.hwnd);
    }
}

// ---- Change of player ----

class ChangePlayer : public testing::Test {
protected:
    void SetUp() override
    {
        // All eight countries are cleared first, so 3 to 7 are left with inPlay 0, which the
        // dialog shows as not taking part. Of the three set below, 1 means in play and 2
        // destroyed.
        for (int c = 0; c < 8; ++c) {
            CountryRecord& r = game->country(c);
            std::memset(&r, 0, sizeof r);
        }
        set(0, ControlUser, 1, "青の国");
        set(1, ControlComputer, 1, "赤の国");
        set(2, ControlUser, 2, "緑の国");  // destroyed
    }
    void set(int c, CountryControl control, int inPlay, const char* name)
    {
        CountryRecord& r = game->country(c);
        r.control = control;
        r.inPlay = static_cast<uint16_t>(inPlay);
        // At most one byte less than the field is copied, and the terminator is the zero left by
        // the clearing in SetUp. Called on a record not cleared before, a long name could end
        // without one.
        std::strncpy(r.name, name, sizeof r.name - 1);
    }
    std::string comboText(HWND d, int country)
    {
        HWND box = GetDlgItem(d, IDC_CP_FIRST_COUNTRY + country);
        // CB_GETLBTEXT takes no buffer size, so the buffer has to be longer than the longest
        // choice. The labels tested here take only a few bytes each.
        char text[32] = {};
        const LRESULT n = SendMessageA(box, CB_GETCURSEL, 0, 0);
        SendMessageA(box, CB_GETLBTEXT, n, reinterpret_cast<LPARAM>(text));
        return text;
    }
    ScopedTestGame game;
    ScopedProgramDataFolder data;
};

TEST_F(ChangePlayer, TheChoicesShowEachCountrysStateAndOkAppliesThem)
{
    // Entry 0 of each list is USER and entry 1 is COMP, so the script swaps the controls of
    // countries 0 and 1. CB_SETCURSEL sends no CBN_SELCHANGE; the new choices therefore have to be
    // read from the lists when OK arrives.
    TestHostWindow host;
    VNQCChangePlayerDialog dialog(&host);
    std::vector<std::string> texts;
    std::vector<bool> enabled;
    RECT client{};
    DialogScript script("", {
        [&](HWND d) {
            GetClientRect(d, &client);
            for (int c = 0; c < 4; ++c) {
                texts.push_back(comboText(d, c));
                enabled.push_back(IsWindowEnabled(GetDlgItem(d, IDC_CP_FIRST_COUNTRY + c)) != FALSE);
            }
            // Country 0 to the computer, country 1 to the user.
            SendDlgItemMessageA(d, IDC_CP_FIRST_COUNTRY + 0, CB_SETCURSEL, 1, 0);
            SendDlgItemMessageA(d, IDC_CP_FIRST_COUNTRY + 1, CB_SETCURSEL, 0, 0);
        },
        [&](HWND d) { PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_CP_OK, BN_CLICKED), 0); },
    });
    EXPECT_EQ(dialog.run(), 1);
    // The client size was taken inside the script, since the window is gone once run() has
    // returned.
    EXPECT_EQ(client.right, VNQCChangePlayerDialog::kClientWidth);
    EXPECT_EQ(client.bottom, VNQCChangePlayerDialog::kClientHeight);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], "USER");
    EXPECT_EQ(texts[1], "COMP");
    EXPECT_EQ(texts[2], "滅亡");
    EXPECT_EQ(texts[3], "不参戦");
    EXPECT_TRUE(enabled[0]);
    EXPECT_TRUE(enabled[1]);
    EXPECT_FALSE(enabled[2]);
    EXPECT_FALSE(enabled[3]);
    EXPECT_EQ(game->country(0).control, ControlComputer);
    EXPECT_EQ(game->country(1).control, ControlUser);
    EXPECT_EQ(game->country(2).control, ControlUser);  // destroyed: kept
    EXPECT_EQ(game->country(3).control, ControlAbsent);
    DestroyWindow(host.hwnd);
}

TEST_F(ChangePlayer, CancelAndARightClickLeaveEveryCountryAsItWas)
{
    // The message serves both as the way of ending and as the test for it: only WM_COMMAND needs
    // the cancel button's id with it. Every round shares one game, so a change let through in one
    // round would also show in the later ones.
    for (UINT ending : {static_cast<UINT>(WM_COMMAND), static_cast<UINT>(WM_RBUTTONUP), static_cast<UINT>(WM_CLOSE)}) {
        TestHostWindow host;
        VNQCChangePlayerDialog dialog(&host);
        DialogScript script("", {
            [&](HWND d) { SendDlgItemMessageA(d, IDC_CP_FIRST_COUNTRY, CB_SETCURSEL, 1, 0); },
            [&](HWND d) {
                if (ending == WM_COMMAND) {
                    PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_CP_CANCEL, BN_CLICKED), 0);
                } else {
                    PostMessageA(d, ending, 0, 0);
                }
            },
        });
        EXPECT_EQ(dialog.run(), 0) << ending;
        EXPECT_EQ(game->country(0).control, ControlUser) << ending;
        DestroyWindow(host.hwnd);
    }
}

// ---- Listing game files ----

TEST(GameFileDialog, TheSaveListHoldsOnlyTheKindsExtensionSortedByName)
{
    ScopedTestGame game;
    TempDir dir;
    // Kind 0 is the normal game's extension and kind 2 the scenario's. The name with an extra x at
    // its end is there because a Windows wildcard can match a longer extension through the short
    // file name, so the listing must compare the extension itself.
    const std::string extension = game->saveFileExtension(0);
    for (const std::string& name : {"b." + extension, "a." + extension, "C." + extension, "x." + extension + "x",
                                    std::string("y.dm3"), "z." + std::string(game->saveFileExtension(2))})
        dir.write(name, {1, 2, 3});
    CreateDirectoryA(dir.file("d." + extension).c_str(), nullptr);  // a folder is no save
    // The dialog is never opened: listing needs only its folder and kind, which the test sets
    // directly.
    VNQCGameFileDialog dialog(nullptr, false, true, 0, GameFileNormal);
    dialog.folder = dir.path();
    std::vector<std::string> names;
    dialog.listGameFiles(names);
    ASSERT_EQ(names.size(), 3u);
    // The capital C comes last, so the order ignores case; a comparison of bytes would put it
    // first, before a and b.
    EXPECT_EQ(names[0], "a." + extension);
    EXPECT_EQ(names[1], "b." + extension);
    EXPECT_EQ(names[2], "C." + extension);
    // The scenario saves of the same folder are another list.
    dialog.kind = GameFileScenario;
    // The same vector is passed again with three names in it. A size of 1 afterwards means the
    // listing replaces the contents instead of adding to them.
    dialog.listGameFiles(names);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], "z." + std::string(game->saveFileExtension(2)));
}

TEST(GameFileDialog, AFileWhosePreviewFailedIsNeverAccepted)
{
    ScopedTestGame game;
    TempDir dir;
    dir.write("broken.sgn3", {'n', 'o', 't', ' ', 'a', ' ', 's', 'a', 'v', 'e'});
    VNQCGameFileDialog dialog(nullptr, false, true, 0, GameFileNormal);
    dialog.folder = dir.path();
    // In place before the file is selected, so that a message box about the unreadable file is
    // caught instead of waiting for a user and stopping the test.
    MessageBoxInterceptor boxes;
    EXPECT_FALSE(dialog.selectFile("broken.sgn3"));
    EXPECT_FALSE(dialog.isPreviewValid());
    // Selecting a file does not make it acceptable by itself; acceptance depends on the preview
    // having succeeded, and a refused one leaves the result at 0, the same as a cancel.
    EXPECT_FALSE(dialog.acceptSelection());
    EXPECT_EQ(dialog.result, 0);
}

// The shuffle button starts a new shuffle campaign over the folder's maps,
// the first of them chosen at once: the rules an earlier shuffle campaign
// carried are gone, to be chosen again on its first map.
TEST(GameFileDialog, TheShuffleButtonStartsACampaignThatChoosesItsRulesAgain)
{
    ScopedProgramDataFolder data;
    ScopedTestGame game;
    TempDir dir;
    // The map source is built on the game's master data, so the tables are loaded before it parses
    // a map text.
    game->masterData().loadAll(false);
    for (const char* name : {"north.dm3", "south.dm3"}) {
        VNQCMapSource source(game->masterData());
        // The cast lets the UTF-8 text pass as plain char also where u8 literals have the type
        // char8_t, as in C++20. The terrain and territory blocks each have 3 rows of 4 characters,
        // matching the size line.
        source.parse(reinterpret_cast<const char*>(u8"size 4 3\ncountry 0 青の国 user\ncountry 1 赤の国 comp\n"
                                                   u8"legend . 平地\nlegend C 首都\nterrain\nC..C\n....\n....\n"
                                                   u8"territory\n1122\n1122\n1122\n"));
        dir.write(name, source.build().image());
    }
    // An earlier shuffle campaign's rules.
    game->setRule(RuleFatigue, 1);
    game->keepShuffleRules();
    // Makes sure that there is something to reset; otherwise the flags could be 0 at the end
    // without the button having cleared them.
    ASSERT_TRUE(game->shuffleState().ruleFlags & ShuffleRulesChosen);
    VNQCGameFileDialog dialog(nullptr, false, false, 0, GameFileNormal);
    dialog.folder = dir.path();
    MessageBoxInterceptor boxes;
    // A successful click closes the dialog by itself with a map chosen, so no accept is sent. The
    // second step comes into play only when the dialog stayed open: it cancels, and the check for
    // 1 fails instead of the test hanging. For that reason the script is not required to have
    // finished.
    DialogScript script("新規ゲーム", {[](HWND d) {
                                          PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_GF_KIND_SHUFFLE, BN_CLICKED), 0);
                                      },
                                      // Still open: the choice failed; the dialog goes.
                                      [](HWND d) { PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_GF_CANCEL, BN_CLICKED), 0); }});
    EXPECT_EQ(dialog.run(), 1);
    for (const CapturedBox& box : boxes.boxes()) ADD_FAILURE() << box.caption << ": " << box.text;
    EXPECT_EQ(dialog.kind, GameFileShuffle);
    EXPECT_EQ(game->shuffleState().entryCount, 2);
    EXPECT_EQ(game->shuffleState().currentEntry, 0);
    EXPECT_EQ(game->shuffleState().ruleFlags, 0) << "the rules are chosen again";
    // Either map may come first in a shuffle, so the path is compared with the name the game drew
    // and not with a fixed file.
    EXPECT_EQ(dialog.chosenPath, dir.file(game->shuffleMapName(0)));
}

TEST(SaveDialog, TheFilterNamesThePlayModesSaveExtension)
{
    ScopedTestGame game;
    // The kind is set before the filter is asked for, as the filter takes its extension from the
    // running game's kind.
    game->setGameKind(GameKind::Scenario);
    const SaveFilter filter = saveFilterFor(false);
    EXPECT_EQ(filter.extension, game->saveFileExtension(static_cast<int>(GameKind::Scenario)));
    EXPECT_EQ(filter.description, "Varnokｸｫｰﾗﾝﾄ3.0(*." + filter.extension + ")");
    EXPECT_EQ(filter.pattern, "*." + filter.extension);
    EXPECT_EQ(filter.title, "名前を付けてｹﾞｰﾑを保存");
    const SaveFilter network = saveFilterFor(true);
    EXPECT_EQ(network.title, "ﾈｯﾄﾜｰｸｹﾞｰﾑを保存");
    EXPECT_EQ(network.description, "Varnokｸｫｰﾗﾝﾄ3.0ﾈｯﾄﾜｰｸ(*.sns3)");
    // Strategic play previews its own four save kinds only.
    EXPECT_TRUE(isPreviewedSaveName("c:\\s\\a.sgn3", PlayStrategic));
    EXPECT_FALSE(isPreviewedSaveName("c:\\s\\a.sgf3", PlayStrategic));
    EXPECT_FALSE(isPreviewedSaveName("c:\\s\\a.gn3", PlayStrategic));
    EXPECT_TRUE(isPreviewedSaveName("c:\\s\\a.gc3", PlayNormal));
    EXPECT_FALSE(isPreviewedSaveName("c:\\s\\a.ss3", PlaySimple));
    // The dot belongs to the folder here and the file has no extension, so a search for the last
    // dot must not reach past the last backslash.
    EXPECT_FALSE(isPreviewedSaveName("c:\\s.gn3\\file", PlayNormal));
}

// ---- Accelerators ----

class SlotWindow : public ktCWindow {
public:
    // A bare popup for the tool window slots. It creates its window in the constructor, so a maker
    // can return it ready for the slot to show and close without the real tool windows being
    // involved.
    SlotWindow() : ktCWindow("VNQ_TEST_GF_SLOT", nullptr, 0)
    {
        style = WS_POPUP;
        x = y = 10;
        cx = cy = 50;
        create();
    }
};

// Presses function keys and opens menus on a real main window, with bare popups in the tool window
// slots. SetUp registers the popup makers before it creates the window and loads the accelerator
// table; a test then sets the game's state, starts the session and lets phase_ wait for the user's
// action, so that each command's effect can be read from the game, the slots or the waiting phase.
// TearDown ends the wait before it destroys the window.
class Accelerators : public testing::Test {
protected:
    void SetUp() override
    {
        // Settings stored by an earlier test would be read by the new window, for instance which
        // windows were open, so each test starts and ends without the profile.
        DeleteFileA(profilePath().c_str());
        for (ToolWindowSlot slot : {SlotCountryInfo, SlotToolWindow, SlotAutoMove, SlotTroopList})
            VNQCToolWindowSlots::setMaker(slot, [](ktCWindow*, ktCWindow*) -> ktCWindow* { return new SlotWindow(); });
        main_ = new VNQCMainWindow();
        theApp.mainWindow = main_;
        ASSERT_TRUE(main_->createWindow());
        window_ = main_->hwnd;
        accelerators_ = LoadAcceleratorsA(theApp.instance, MAKEINTRESOURCEA(IDR_ACCELERATORS));
    }
    void TearDown() override
    {
        // The waiting phase ends first, while the window and the game are still there. The makers
        // are cleared only after the window has gone.
        phase_.finish();
        if (window_ && IsWindow(window_)) DestroyWindow(window_);
        theApp.mainWindow = nullptr;
        for (ToolWindowSlot slot : {SlotCountryInfo, SlotToolWindow, SlotAutoMove, SlotTroopList})
            VNQCToolWindowSlots::setMaker(slot, nullptr);
        MSG msg;
        // A WM_QUIT posted while the main window was destroyed would stay in this thread's queue
        // and end the message loop of a later test at once.
        while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        DeleteFileA(profilePath().c_str());
    }
    // The key as the message loop hands it on: translated by the table.
    bool press(UINT key)
    {
        // The message never enters the queue. TranslateAcceleratorA sends the command straight to
        // the window and returns after it was handled, so its effect can be checked on the next
        // line. A true result means that the table knows the key, not that the command did
        // anything.
        MSG msg{window_, WM_KEYDOWN, key, 0, 0, {}};
        return TranslateAcceleratorA(window_, accelerators_, &msg) != 0;
    }
    ScopedProgramDataFolder data_;
    ScopedTestGame game;
    VNQCMainWindow* main_ = nullptr;
    HWND window_ = nullptr;
    HACCEL accelerators_ = nullptr;
    // Declared last, so it is destroyed before the game it was started on.
    PhaseWaiter phase_;
};

TEST_F(Accelerators, EveryFunctionKeyDoesItsCommand)
{
    ASSERT_NE(accelerators_, nullptr);
    game->progress().turn = 1;
    game->progress().phase = PhaseAction;
    game->progress().currentCountry = 0;
    game->startSession();
    // Comes after the turn, phase, country and session are set, because the commands below act on
    // a user's phase that is already waiting. F4 is pressed last since it ends that phase.
    phase_.start(*game, true);
    // F3, F5, F6 and F7 open their windows, and a second press closes them.
    const std::pair<UINT, ToolWindowSlot> windows[] = {
        {VK_F3, SlotCountryInfo}, {VK_F5, SlotToolWindow}, {VK_F6, SlotAutoMove}, {VK_F7, SlotTroopList}};
    for (const auto& w : windows) {
        ASSERT_TRUE(press(w.first));
        EXPECT_TRUE(main_->toolWindows().isOpen(w.second)) << w.first;
        ASSERT_TRUE(press(w.first));
        EXPECT_FALSE(main_->toolWindows().isOpen(w.second)) << w.first;
    }
    // F9 steps the hex width 16 -> 32 -> 48 -> 16.
    game->setHexSizeCode(0);
    const int widths[] = {1, 2, 0};
    for (int code : widths) {
        ASSERT_TRUE(press(VK_F9));
        EXPECT_EQ(game->hexSizeCode(), code);
    }
    // F10 steps the ECM areas; F11 the interception areas, only with rule 31.
    game->ecmAreaMask() = 0;
    // The same cycle as nextAreaDisplayMask, started from 0.
    const int masks[] = {4, 3, 7, 0};
    for (int mask : masks) {
        ASSERT_TRUE(press(VK_F10));
        EXPECT_EQ(game->ecmAreaMask(), mask);
    }
    // With the rule off the key is still translated but the mask stays at 7. With it on, the next
    // step after 7 is 0, so the two cases cannot be confused.
    game->interceptionAreaMask() = 7;
    game->setRule(RuleInterception, 0);
    ASSERT_TRUE(press(VK_F11));
    EXPECT_EQ(game->interceptionAreaMask(), 7);
    game->setRule(RuleInterception, 1);
    ASSERT_TRUE(press(VK_F11));
    EXPECT_EQ(game->interceptionAreaMask(), 0);
    // F1, F2 and F8 find nothing on an empty map and leave the phase waiting.
    for (UINT key : {VK_F1, VK_F2, VK_F8}) ASSERT_TRUE(press(key));
    EXPECT_TRUE(phase_.stillWaiting(100));
    // F12 asks the end of the action phase; No keeps it waiting.
    {
        MessageBoxInterceptor boxes(IDNO);
        // The end of the phase is asked about only with this option on, so it is set here rather
        // than left to its default.
        game->options().set(OptShowTurnEnd, 1);
        ASSERT_TRUE(press(VK_F12));
        ASSERT_FALSE(boxes.boxes().empty());
        EXPECT_EQ(boxes.boxes()[0].caption, "確認");
        EXPECT_TRUE(phase_.stillWaiting(100));
    }
    // F4 hands the turn to the computer: the phase ends unanswered (0).
    ASSERT_TRUE(press(VK_F4));
    EXPECT_TRUE(game->isDelegated());
    EXPECT_EQ(phase_.finish(), 0);
}

TEST_F(Accelerators, TheDelegationKeyDoesNothingUnderAMoveLimit)
{
    game->progress().turn = 1;
    game->progress().phase = PhaseAction;
    game->progress().currentCountry = 0;
    game->startSession();
    // Set for country 0, whose turn it is. The rest matches the setup in which F4 does delegate,
    // so the limit alone makes the difference; the key is still translated, and the phase goes on
    // waiting.
    game->country(0).moveLimitOn = 1;
    phase_.start(*game, true);
    ASSERT_TRUE(press(VK_F4));
    EXPECT_FALSE(game->isDelegated());
    EXPECT_TRUE(phase_.stillWaiting(100));
}

bool greyed(HMENU menu, UINT id)
{
    // For an id the menu does not have, GetMenuState returns -1, which has every bit set. An
    // absent item thus reads as greyed here and as checked below, and EXPECT_FALSE on either also
    // shows that the item exists.
    return (GetMenuState(menu, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) != 0;
}

bool checked(HMENU menu, UINT id)
{
    return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

TEST_F(Accelerators, TheMenuItemsFollowTheGameWhenTheirPopUpsOpen)
{
    auto open = [&](int index) {
        // Sends what Windows sends when the user opens the pop-up at this position and leaves the
        // menu again; the items are brought up to date on the way. The states are those of that
        // moment, so the tests open a menu again after each change to the game.
        HMENU menu = GetSubMenu(GetMenu(window_), index);
        SendMessageA(window_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), index);
        SendMessageA(window_, WM_EXITMENULOOP, 0, 0);
        return menu;
    };
    constexpr UINT kProductionTypes = 12;  // the production-type sub-menu's position
    // No game.
    HMENU file = open(0);
    for (UINT id : {ID_NEW_GAME, ID_LOAD_GAME, ID_MY_TROOPS, ID_HARD_TROOPS, ID_MODE_SWITCH, ID_MODE_SWITCH2,
                    ID_RULE_CREATE, ID_COMPOSITION, ID_EXIT})
        EXPECT_FALSE(greyed(file, id)) << id;
    for (UINT id : {ID_CLOSE_GAME, ID_SAVE_GAME, ID_SAVE_GAME_AS, ID_NETWORK_GAME}) EXPECT_TRUE(greyed(file, id)) << id;
    // A sub-menu has no command id of its own, so this one and the production types are looked up
    // by position. Items added above them in the menu resource move these numbers.
    EXPECT_TRUE(GetMenuState(file, 8, MF_BYPOSITION) & MF_GRAYED);  // the mail sub-menu
    EXPECT_FALSE(GetMenuState(file, kProductionTypes, MF_BYPOSITION) & MF_GRAYED);
    HMENU info = open(1);
    for (UINT id : {ID_WEAPON_LIST, ID_TERRAIN_INFO, ID_MOVE_TABLE, ID_EVASION_TABLE}) EXPECT_FALSE(greyed(info, id)) << id;
    for (UINT id : {ID_TROOP_LIST, ID_DESTROYED_LIST, ID_COUNTRY_INFO, ID_SITUATION, ID_HISTORY, ID_BATTLE_RESULTS,
                    ID_RULE_INFO, ID_VICTORY_CONDITIONS, ID_ORDERS})
        EXPECT_TRUE(greyed(info, id)) << id;
    HMENU search = open(2);
    EXPECT_TRUE(greyed(search, ID_NEXT_TROOP));
    EXPECT_TRUE(greyed(search, ID_NEXT_FACILITY));
    HMENU windows = open(3);
    for (UINT id : {ID_TOOL_WINDOW, ID_AUTO_MOVE_WINDOW, ID_CHAT}) EXPECT_TRUE(greyed(windows, id)) << id;
    HMENU view = open(4);
    for (UINT id : {ID_SCALE_LARGE, ID_SCALE_MEDIUM, ID_SCALE_SMALL, ID_MENU_PLACEHOLDER, ID_HEX_FRAME, ID_BORDER,
                    ID_TERRAIN_LABEL, ID_VICTORY_LABEL}) {
        EXPECT_TRUE(greyed(view, id)) << id;
        EXPECT_FALSE(checked(view, id)) << id;
    }
    HMENU gameMenu = open(5);
    // The last menu's items depend on the game: without one there is only a greyed end of turn,
    // while the action phase below offers four other commands.
    ASSERT_EQ(GetMenuItemCount(gameMenu), 1);
    EXPECT_TRUE(greyed(gameMenu, ID_END_TURN));

    // The user's action phase waits.
    game->progress().turn = 1;
    game->progress().phase = PhaseAction;
    game->progress().currentCountry = 0;
    game->setRule(RuleProduction, 1);
    game->startSession();
    phase_.start(*game, true);
    file = open(0);
    for (UINT id : {ID_NEW_GAME, ID_LOAD_GAME, ID_CLOSE_GAME, ID_SAVE_GAME, ID_SAVE_GAME_AS, ID_EXIT})
        EXPECT_FALSE(greyed(file, id)) << id;
    // Commands that were open without a game are now closed, the reverse of the save and close
    // items: a running game locks the troop editors, mode switches and rule creation.
    for (UINT id : {ID_MY_TROOPS, ID_HARD_TROOPS, ID_MODE_SWITCH, ID_MODE_SWITCH2, ID_RULE_CREATE, ID_COMPOSITION,
                    ID_NETWORK_GAME})
        EXPECT_TRUE(greyed(file, id)) << id;
    EXPECT_TRUE(GetMenuState(file, kProductionTypes, MF_BYPOSITION) & MF_GRAYED);
    info = open(1);
    for (UINT id : {ID_TROOP_LIST, ID_COUNTRY_INFO, ID_HISTORY, ID_RULE_INFO, ID_VICTORY_CONDITIONS})
        EXPECT_FALSE(greyed(info, id)) << id;
    EXPECT_TRUE(greyed(info, ID_ORDERS));  // a free map has no orders
    search = open(2);
    EXPECT_FALSE(greyed(search, ID_NEXT_TROOP));
    EXPECT_FALSE(greyed(search, ID_NEXT_FACILITY));
    windows = open(3);
    EXPECT_FALSE(greyed(windows, ID_TOOL_WINDOW));
    EXPECT_FALSE(greyed(windows, ID_AUTO_MOVE_WINDOW));
    EXPECT_TRUE(greyed(windows, ID_CHAT));
    // F7 opens the troop list: its item is checked.
    ASSERT_TRUE(press(VK_F7));
    EXPECT_TRUE(checked(open(1), ID_TROOP_LIST));
    ASSERT_TRUE(press(VK_F7));
    // Code 2 is the 48 width in the steps of F9, and it is ID_SCALE_SMALL that gets the check mark
    // for it, not ID_SCALE_MEDIUM.
    game->setHexSizeCode(2);
    view = open(4);
    for (UINT id : {ID_SCALE_LARGE, ID_SCALE_MEDIUM, ID_SCALE_SMALL, ID_HEX_FRAME, ID_BORDER, ID_TERRAIN_LABEL})
        EXPECT_FALSE(greyed(view, id)) << id;
    EXPECT_TRUE(checked(view, ID_SCALE_SMALL));
    EXPECT_FALSE(checked(view, ID_SCALE_MEDIUM));
    gameMenu = open(5);
    for (UINT id : {ID_END_ACTION_PHASE, ID_DELEGATE_TURN, ID_CHANGE_PLAYER, ID_SURRENDER})
        EXPECT_FALSE(greyed(gameMenu, id)) << id;

    // A battle being resolved: no new game, load, close or exit.
    game->setBattleInProgress(true);
    file = open(0);
    for (UINT id : {ID_NEW_GAME, ID_LOAD_GAME, ID_CLOSE_GAME, ID_SAVE_GAME, ID_SAVE_GAME_AS, ID_EXIT})
        EXPECT_TRUE(greyed(file, id)) << id;
    // Cleared again so that TearDown ends the phase and destroys the window without a battle under
    // way.
    game->setBattleInProgress(false);
}

}  // namespace

