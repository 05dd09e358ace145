// The production-type list and editor over a game whose data folder is a
// fresh one (the windows' pictures copied in), with a handful of unit types
// of the test's own added to the master data so that the figures can be
// worked out by hand: the summaries, the weapon list, what an edit, a
// delete, a duplicate, an import and an export leave in the game and its
// files, and what a damaged production-type file leaves (nothing).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "framework/app.h"
#include "framework/settings.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/productiontype.h"
#include "game/data/vocabulary.h"
#include "game/editors/producteditwindow.h"
#include "game/editors/productlistwindow.h"
#include "game/shell/mainwindow.h"
#include "tests/editors/editortestkit.h"
#include "tests/support/dialogscript.h"
#include "tests/support/gameharness.h"
#include "tests/support/host.h"
#include "tests/support/msgbox.h"
#include "tests/support/tempdir.h"

namespace {

using L = VNQCProductListWindow;
using W = VNQCProductEditWindow;

// The list window has a caption of its own in each of its three modes, so a script's caption also
// fixes the mode it expects.
constexpr const char* kListEdit = "生産タイプ一覧(編集)";
constexpr const char* kListImport = "生産タイプ一覧(読込)";
constexpr const char* kListExport = "生産タイプ一覧(書出)";
constexpr const char* kEditor = "生産タイプ編集";
// All the fixtures share this code, so a sort by code leaves them tied and a filter on it keeps
// them all.
constexpr int kCode = 5;

// One row of the test's unit table; members times price is the cost of a type in the summaries, so
// 4900 costs 4 * 100 = 400.
struct Fixture {
    int id;
    const char* name;
    int layer, members, price, move, target;  // target: id or -1
    bool enabled;
};
// Two transform pairs: 4901/4902 (4902 the slower, deployed form) and
// 4906/4907 (equal moves); 4905 is not available.
const Fixture kFixtures[] = {
    {4900, "試験戦車甲", 3, 4, 100, 3, -1, true},   {4901, "試験自走砲移動", 3, 2, 300, 5, 4902, true},
    {4902, "試験自走砲展開", 3, 2, 300, 2, 4901, true}, {4903, "試験戦闘機", 2, 3, 500, 8, -1, true},
    {4904, "試験艦", 4, 1, 2000, 4, -1, true},       {4905, "試験廃止", 3, 1, 10, 1, -1, false},
    {4906, "試験変形甲", 3, 1, 50, 4, 4907, true},    {4907, "試験変形乙", 3, 1, 50, 4, 4906, true},
};

// Builds a master-data record from a fixture row. The record starts zeroed, so the name keeps its
// terminator after the bounded copy and the fields not set here are 0.
UnitTypeRecord makeType(const Fixture& f)
{
    UnitTypeRecord t{};
    t.id = static_cast<std::uint16_t>(f.id);
    t.sequence = static_cast<std::uint16_t>(f.id);
    std::strncpy(t.name, f.name, sizeof t.name - 1);
    t.enabled = f.enabled ? 1 : 0;
    t.layerByte = static_cast<std::uint8_t>(f.layer);
    t.code = kCode;
    t.formationSize = static_cast<std::uint8_t>(f.members);
    t.price = f.price;
    t.packs[0].normalMove = static_cast<std::uint8_t>(f.move);
    // The record stores the partner's id plus one, leaving 0 to mean no partner: 4901 with target
    // 4902 is stored as 4903, and a target of -1 as 0.
    t.transformTarget = static_cast<std::uint16_t>(f.target < 0 ? 0 : f.target + 1);
    return t;
}

// The ids go in as set membership, so the order they are given in is lost; the weapon list test
// passes them descending for that reason and still expects ascending lines.
ProductionType typeOf(const char* name, std::initializer_list<int> ids)
{
    ProductionType p{};
    std::strncpy(p.name, name, sizeof p.name - 1);
    for (int id : ids) p.set(id);
    return p;
}

// Gives the file's bytes untranslated, so carriage returns stay visible to the text export test
// and bank files can be compared exactly.
std::string fileText(const std::string& path)
{
    const auto bytes = TempDir::read(path);
    return std::string(bytes.begin(), bytes.end());
}

// Delivers the notification a control would send. SendMessage returns after the dialog has handled
// it, so the tests can read the new state on the next line. It goes to the dialog itself and
// therefore does not depend on the control being enabled.
void send(HWND dialog, int id, int code = BN_CLICKED)
{
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Chooses row r of a single-selection list as a click does.
void chooseRow(HWND dialog, int id, int r)
{
    // LB_SETCURSEL moves the selection without notifying the parent, so the LBN_SELCHANGE has to
    // follow by hand or the buttons would keep the state of the old row.
    SendMessageA(GetDlgItem(dialog, id), LB_SETCURSEL, r, 0);
    send(dialog, id, LBN_SELCHANGE);
}

// Selects the rows of a multiple-selection list that show these ids.
void selectIds(HWND dialog, int id, const std::vector<int>& ids)
{
    HWND list = GetDlgItem(dialog, id);
    // An index of -1 applies to all rows, so this clears what an earlier step left selected.
    SendMessageA(list, LB_SETSEL, FALSE, -1);
    const int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        // The rows carry the type's id as item data, which makes the search independent of the
        // current sort order. An id that has no row, for example a filtered one, is passed over
        // silently.
        const int shown = static_cast<int>(SendMessageA(list, LB_GETITEMDATA, i, 0));
        if (std::find(ids.begin(), ids.end(), shown) != ids.end()) SendMessageA(list, LB_SETSEL, TRUE, i);
    }
    // One notification after the last row is enough, since the dialog sees the finished selection.
    send(dialog, id, LBN_SELCHANGE);
}

// IsWindowEnabled gives FALSE for a null handle, so a control that does not exist reads as
// disabled here.
bool enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
bool contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// Gives each test its own game, temporary data folder and host window. User slot n is bank slot
// 150 + n, so putUserType(3, ...) is seen through banks().slot(153). Tests compare three views of
// a slot: the bank in memory, the bank file through storedSlot, and the row summary the list
// window keeps.
class ProductTypeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness.emplace(PlayNormal);
        for (const Fixture& f : kFixtures) ASSERT_TRUE(game().masterData().addUnitType(makeType(f)));
        // Taken before the override is set, because it is both the source of the pictures and the
        // folder TearDown goes back to.
        bundled_ = programFolder();
        CreateDirectoryA(folder.file("zqbmp").c_str(), nullptr);
        CreateDirectoryA(folder.file("data").c_str(), nullptr);
        // The tests work on copies, so the one that deletes and damages pictures leaves the
        // bundled ones alone.
        for (const char* picture : {"slot_type.bmp", "edit_bg.bmp", "Q3-edit_btn.bmp", "category.bmp"})
            ASSERT_TRUE(CopyFileA((bundled_ + "zqbmp\\" + picture).c_str(),
                                  folder.file(std::string("zqbmp\\") + picture).c_str(), FALSE))
                << picture;
        // Set once the copies are in place. TearDown withdraws it while the fixture's members, the
        // temporary folder among them, still exist.
        setDataFolderOverride(folder.path());
        host.emplace(900, 700);
    }
    void TearDown() override { setDataFolderOverride(bundled_); }
    VNQCGame& game() { return harness->game(); }
    VNQCProductionBanks& banks() { return game().productionBanks(); }
    // The user bank file's record of user slot n; empty when absent.
    std::optional<ProductionType> storedSlot(int n)
    {
        // Reads the file afresh instead of asking the bank in memory, so a match proves that the
        // change was saved. A file with n records or fewer has no record n.
        const auto records = VNQCProductionBanks::readBankFile(VNQCProductionBanks::userPath());
        if (n >= static_cast<int>(records.size())) return std::nullopt;
        return records[n];
    }
    void putUserType(int n, const ProductionType& p)
    {
        // Sets the slot in memory and then saves, so a test starts with bank and file in
        // agreement. A failed assertion here leaves the helper but not the calling test.
        banks().setUserProductionType(n, p);
        ASSERT_TRUE(banks().saveUser(nullptr));
    }

    // Stands in for the user at message boxes. Tests queue their answers in the order the boxes
    // appear, and boxes() keeps text and caption for the checks. It is declared first and so
    // destroyed last, after the host, the harness and the folder.
    MessageBoxInterceptor boxes{IDOK};
    TempDir folder;
    std::optional<GameHarness> harness;
    std::optional<TestHostWindow> host;

private:
    std::string bundled_;
};

}  // namespace

// ---- The figures, worked out by hand from the fixtures ----

TEST_F(ProductTypeTest, TheSummaryCountsOneFormOfEachTransformPairAndOnlyAvailableTypes)
{
    // All eight fixtures go in and three drop out, one form of each pair and the unavailable type,
    // which leaves 4900, 4901, 4903, 4904 and 4906.
    const ProductionType p = typeOf("演習", {4900, 4901, 4902, 4903, 4904, 4905, 4906, 4907});
    const ProductTypeSummary s = summarizeProductionType(&p, game().masterData());
    EXPECT_STREQ(s.name, "演習");
    // 4902 moves slower than its partner; 4907 has a lower-id partner of
    // equal move; 4905 is not available.
    EXPECT_EQ(s.total, 5);
    // Indexed by layer: 4903 in layer 2, then 4900, 4901 and 4906 in layer 3, and 4904 in layer 4.
    const int layers[6] = {0, 0, 1, 3, 1, 0};
    for (int l = 0; l < 6; ++l) EXPECT_EQ(s.perLayer[l], layers[l]) << l;
    // Members times price for the five counted types, 4550 in all. A pair counted twice would add
    // another 600 or 50.
    EXPECT_EQ(s.cost, 4 * 100 + 2 * 300 + 3 * 500 + 1 * 2000 + 1 * 50);
    // A null type is allowed and gives an empty name and a count of zero.
    const ProductTypeSummary none = summarizeProductionType(nullptr, game().masterData());
    EXPECT_EQ(none.name[0], 0);
    EXPECT_EQ(none.total, 0);
}

TEST_F(ProductTypeTest, TheWeaponListLeavesOutTheFormWhosePartnerHasTheLowerId)
{
    // Here the id decides, not the speed as in the summary: 4902 and 4907 go because their
    // partners 4901 and 4906 have lower ids. 4905 goes because it is not available.
    const ProductionType p = typeOf("演習", {4907, 4906, 4905, 4904, 4903, 4902, 4901, 4900});
    // The code's name comes from the same lookup the program offers, so the expected lines do not
    // hard-code it.
    const std::string code = unitTypeName(kCode);
    const std::vector<std::string> expected = {code + ",試験戦車甲", code + ",試験自走砲移動", code + ",試験戦闘機",
                                               code + ",試験艦", code + ",試験変形甲"};
    EXPECT_EQ(productionWeaponListLines(p, game().masterData()), expected);
}

TEST_F(ProductTypeTest, TheEditorsStatisticsCountEveryAvailableMemberPerLayer)
{
    const ProductionType p = typeOf("演習", {4900, 4901, 4902, 4903, 4904, 4905, 4906, 4907});
    const ProductEditStats s = productEditStats(p, game().masterData());
    // Unlike the summary, the editor counts both forms of a pair, so only the unavailable 4905 is
    // missing from the eight. Index 0 holds the total and layer l stands at 1 + l.
    EXPECT_EQ(s.count[0], 7);
    EXPECT_EQ(s.cost[0], 400 + 600 + 600 + 1500 + 2000 + 50 + 50);
    EXPECT_EQ(s.count[1 + 3], 5);
    // Layer 3 holds 4900, both forms of 4901/4902 and both of 4906/4907: five types at a cost of
    // 1700.
    EXPECT_EQ(s.cost[1 + 3], 400 + 600 + 600 + 50 + 50);
    EXPECT_EQ(s.count[1 + 2], 1);
    EXPECT_EQ(s.cost[1 + 4], 2000);
    EXPECT_EQ(s.count[1 + 0], 0);
}

TEST_F(ProductTypeTest, CandidatesLeaveOutHiddenCodesCivilUnitsAndDeployedForms)
{
    const VNQCMasterData& data = game().masterData();
    // A type that would be a candidate as it stands; the cases change just its code and name, so a
    // refusal comes from those two.
    UnitTypeRecord t = makeType(kFixtures[0]);
    struct Case {
        int code;
        const char* name;
        bool expected;
    } cases[] = {{kCode, "戦車", true},  {34, "戦車", false},   {39, "戦車", false}, {37, "民間輸送", false},
                 {21, "民間船", false}, {37, "軍用輸送", true}, {21, "船民間", true}};
    // Codes 34 and 39 are refused with an ordinary name. With codes 37 and 21 the name decides,
    // and the word has to stand at its start: 船民間 contains it further on and is still accepted.
    for (const Case& c : cases) {
        t.code = static_cast<std::uint8_t>(c.code);
        std::memset(t.name, 0, sizeof t.name);
        std::strncpy(t.name, c.name, sizeof t.name - 1);
        EXPECT_EQ(isProductCandidate(t, data), c.expected) << c.code << " " << c.name;
    }
    // 4902 moves 2 against its partner's 5, so the faster 4901 is the one offered.
    EXPECT_FALSE(isProductCandidate(*data.unitType(4902), data));  // the deployed form
    EXPECT_TRUE(isProductCandidate(*data.unitType(4901), data));
    EXPECT_FALSE(isProductCandidate(*data.unitType(4905), data));  // not available
}

// ---- The list window ----

TEST_F(ProductTypeTest, TheEditListEnablesByTheSelectedSlotAndADeleteEmptiesTheSlotAndItsFile)
{
    putUserType(3, typeOf("第三", {4900, 4903}));
    // The neighbour is there to show that deleting slot 3 neither empties nor shifts the record
    // after it.
    putUserType(4, typeOf("第四", {4904}));
    // The first delete is declined and the second confirmed; the queue must match the order of the
    // two sends below.
    boxes.queueAnswer(IDNO);
    boxes.queueAnswer(IDYES);
    L window(&*host, L::ModeEdit);
    EXPECT_TRUE(window.hasBackground());
    EXPECT_STREQ(window.summary(3).name, "第三");
    EXPECT_EQ(window.summary(3).total, 2);
    EXPECT_EQ(window.summary(3).cost, 400 + 1500);
    // The script runs inside run(), so it notes what it sees in these flags and the checks come
    // once the window has ended.
    bool emptyRow[3] = {}, filledRow[3] = {}, afterNo = false, afterYes[3] = {};
    DialogScript script(kListEdit, {[&](HWND d) {
        writeEditorShot(d, "product_list");
        // Nothing has been clicked yet and the window stands on an empty slot: there is nothing to
        // delete or export, but the slot can be edited or receive a duplicate.
        emptyRow[0] = !enabled(d, L::ItemDelete);
        emptyRow[1] = !enabled(d, L::ItemTextExport);
        emptyRow[2] = enabled(d, L::ItemDuplicate) && enabled(d, L::ItemMain);
        // Row numbers are user slot numbers, so row 3 is the slot filled above.
        chooseRow(d, L::ItemList, 3);
        filledRow[0] = enabled(d, L::ItemDelete);
        filledRow[1] = enabled(d, L::ItemTextExport);
        // A duplicate is offered for an empty slot and not for a filled one, so it cannot replace
        // a type.
        filledRow[2] = !enabled(d, L::ItemDuplicate);
        writeEditorShot(d, "product_list_row3");
        // The box opens and is answered within this call, so the summary can be checked straight
        // after it.
        send(d, L::ItemDelete);  // answered No
        afterNo = window.summary(3).total == 2;
        send(d, L::ItemDelete);  // answered Yes
        // The row is not chosen again: the delete itself has to bring the buttons back to the
        // state of an empty slot.
        afterYes[0] = !enabled(d, L::ItemDelete);
        afterYes[1] = !enabled(d, L::ItemTextExport);
        afterYes[2] = enabled(d, L::ItemDuplicate);
        clickDialogItem(d, L::ItemClose);
    }});
    // The Close button ends the window with 1; a close request or a right click gives 0.
    EXPECT_EQ(window.run(), 1);
    for (bool b : emptyRow) EXPECT_TRUE(b);
    for (bool b : filledRow) EXPECT_TRUE(b);
    EXPECT_TRUE(afterNo);
    for (bool b : afterYes) EXPECT_TRUE(b);
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, "生産タイプ[ 第三 ]を削除しますか？");
    EXPECT_EQ(boxes.boxes()[0].caption, "確認");
    EXPECT_EQ(window.summary(3).name[0], 0);
    EXPECT_EQ(banks().slot(153)->name[0], 0);
    // The members must go along with the name, or they would turn up again under the next type
    // saved here.
    EXPECT_FALSE(banks().slot(153)->has(4900));
    // The file keeps an empty record in place 3, so the fourth slot's record is still found at
    // index 4.
    const auto stored3 = storedSlot(3), stored4 = storedSlot(4);
    ASSERT_TRUE(stored3 && stored4);
    EXPECT_EQ(stored3->name[0], 0);
    EXPECT_STREQ(stored4->name, "第四");
    EXPECT_TRUE(stored4->has(4904));
}

TEST_F(ProductTypeTest, ADuplicateListsNamedStandardTypesThenUserTypesAndCopiesTheChoice)
{
    // The one named user type, in slot 7 and therefore number 157 in the source dialog.
    putUserType(7, typeOf("元型", {4901, 4904}));
    std::vector<int> listed;
    bool chosenFirstByDefault = false;
    // Handles the dialog that the Duplicate button opens on top of the list window. It must exist
    // before run(), which does not return until the list is closed.
    NestedDialogAction pick("生産タイプの複製", [&](HWND source) {
        HWND list = GetDlgItem(source, VNQCProductSourceDialog::ItemList);
        const int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) listed.push_back(static_cast<int>(SendMessageA(list, LB_GETITEMDATA, i, 0)));
        chosenFirstByDefault = SendMessageA(list, LB_GETCURSEL, 0, 0) == 0;
        writeEditorShot(source, "product_source");
        // If 157 is missing the dialog is still closed with OK, so the test fails on the
        // comparison of the lists below.
        const auto at = std::find(listed.begin(), listed.end(), 157);
        if (at != listed.end()) {
            SendMessageA(list, LB_SETCURSEL, at - listed.begin(), 0);
            send(source, VNQCProductSourceDialog::ItemList, LBN_SELCHANGE);
        }
        clickDialogItem(source, VNQCProductSourceDialog::ItemOk);
    });
    L window(&*host, L::ModeEdit);
    // Choosing and duplicating form one step and closing another, so the close comes after the
    // source dialog's turn.
    DialogScript script(kListEdit, {[&](HWND d) {
                                        chooseRow(d, L::ItemList, 5);
                                        clickDialogItem(d, L::ItemDuplicate);
                                    },
                                    [&](HWND d) { clickDialogItem(d, L::ItemClose); }});
    EXPECT_EQ(window.run(), 1);
    // Checked first, because without the nested dialog the recorded list would just be empty.
    ASSERT_TRUE(pick.done());
    EXPECT_TRUE(chosenFirstByDefault);
    // Standard types first in number order, then the one named user type.
    std::vector<int> standard;
    // The expected order is worked out from the bank itself, skipping unnamed standard types, so
    // the test does not depend on how many there are.
    for (int n = 0; n < static_cast<int>(banks().standard().size()); ++n)
        if (banks().standard()[n].name[0]) standard.push_back(n);
    ASSERT_FALSE(standard.empty());
    std::vector<int> expected = standard;
    expected.push_back(157);
    EXPECT_EQ(listed, expected);
    // Row 5 was chosen, so the copy lands in slot 155 with name and members; the file and the
    // row's summary are checked after it.
    EXPECT_STREQ(banks().slot(155)->name, "元型");
    EXPECT_TRUE(banks().slot(155)->has(4901));
    EXPECT_TRUE(banks().slot(155)->has(4904));
    const auto stored = storedSlot(5);
    ASSERT_TRUE(stored);
    EXPECT_STREQ(stored->name, "元型");
    EXPECT_STREQ(window.summary(5).name, "元型");
}

TEST_F(ProductTypeTest, TheExportButtonWaitsForAFilledRowAndAnExportReadsBackIntoAnotherSlot)
{
    putUserType(2, typeOf("書出用", {4900, 4903, 4906}));
    const std::string path = folder.file("data\\書出用.upd");
    bool disabledOnEmpty = false, enabledOnFilled = false;
    {
        // The block ends the export window before the import window is opened on the same bank.
        L window(&*host, L::ModeExport);
        DialogScript script(kListExport, {[&](HWND d) {
            disabledOnEmpty = !enabled(d, L::ItemMain);
            chooseRow(d, L::ItemList, 2);
            enabledOnFilled = enabled(d, L::ItemMain);
            writeEditorShot(d, "product_list_export");
            // Called directly with a path, in place of choosing a file through the button.
            window.exportTo(path);
            clickDialogItem(d, L::ItemClose);
        }});
        EXPECT_EQ(window.run(), 1);
    }
    EXPECT_TRUE(disabledOnEmpty);
    EXPECT_TRUE(enabledOnFilled);
    const std::string written = fileText(path);
    ASSERT_GE(written.size(), 16u);
    // The file opens with a 16-byte mark, which the import checks.
    EXPECT_EQ(written.substr(0, 16), "VNQUORAN3UPD0001");
    std::string remembered;
    ktCProfile(kEnvironmentSection, "UserProductPath").readString(remembered);
    // The setting keeps the folder with its trailing backslash, not the file's name.
    EXPECT_EQ(remembered, folder.file("data\\"));

    // Into an empty slot: no question before the read.
    boxes.clear();
    {
        L window(&*host, L::ModeImport);
        DialogScript script(kListImport, {[&](HWND d) {
            chooseRow(d, L::ItemList, 9);
            window.importFrom(path);
            clickDialogItem(d, L::ItemClose);
        }});
        EXPECT_EQ(window.run(), 1);
        EXPECT_STREQ(window.summary(9).name, "書出用");
    }
    EXPECT_TRUE(boxes.boxes().empty());
    const ProductionType* imported = banks().slot(159);
    ASSERT_NE(imported, nullptr);
    EXPECT_STREQ(imported->name, "書出用");
    for (int id : {4900, 4903, 4906}) EXPECT_TRUE(imported->has(id)) << id;
    EXPECT_FALSE(imported->has(4901));
    const auto stored = storedSlot(9);
    ASSERT_TRUE(stored);
    // The whole record is compared, so any byte that differs between the bank in memory and the
    // file would show.
    EXPECT_EQ(std::memcmp(&*stored, imported, sizeof *imported), 0);

    // Over an existing file, answered No: the file stays as it was.
    const std::string before = fileText(path);
    // Changes the slot to other members first; without that an unwanted overwrite would write the
    // same bytes and go unnoticed.
    putUserType(2, typeOf("書出用", {4904}));
    boxes.clear();
    boxes.queueAnswer(IDNO);
    {
        L window(&*host, L::ModeExport);
        DialogScript script(kListExport, {[&](HWND d) {
            chooseRow(d, L::ItemList, 2);
            window.exportTo(path);
            clickDialogItem(d, L::ItemClose);
        }});
        window.run();
    }
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "同じ名前のファイルが存在しています。\n上書きしますか？");
    EXPECT_EQ(fileText(path), before);
}

TEST_F(ProductTypeTest, ImportingOverAFilledSlotAsksAndADamagedFileLeavesSlotAndFileAsTheyWere)
{
    putUserType(1, typeOf("既存", {4904}));
    const std::string bankBefore = fileText(VNQCProductionBanks::userPath());
    const ProductionType good = typeOf("良品", {4900});
    // A well-formed file is the 16-byte mark followed by one whole record. The damaged variants
    // are cut from this image.
    std::vector<uint8_t> image(16 + sizeof good);
    std::memcpy(image.data(), productionFileMagic, 16);
    std::memcpy(image.data() + 16, &good, sizeof good);
    // The mark is right but just 100 bytes of the record follow.
    std::vector<uint8_t> truncated(image.begin(), image.begin() + 16 + 100);
    // The length is right and only the mark differs, so this case fails on the mark alone.
    std::vector<uint8_t> wrongMagic = image;
    std::memcpy(wrongMagic.data(), "NOTAPRODUCTFILE!", 16);
    // Besides the two damaged images there are a file of no bytes and a path with no file; all
    // four have to end in the same warning.
    const std::string files[] = {folder.write("short.upd", truncated), folder.write("magic.upd", wrongMagic),
                                 folder.write("empty.upd", {}), folder.file("missing.upd")};
    // The passes share one slot and one bank file, and the checks at the end of each pass also
    // confirm the starting state of the next.
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        boxes.clear();
        boxes.queueAnswer(IDYES);  // overwrite the filled slot
        L window(&*host, L::ModeImport);
        DialogScript script(kListImport, {[&](HWND d) {
            chooseRow(d, L::ItemList, 1);
            window.importFrom(file);
            clickDialogItem(d, L::ItemClose);
        }});
        EXPECT_EQ(window.run(), 1);
        // The question comes before the file is judged, so a damaged file gives two boxes: the
        // overwrite question, then the warning.
        ASSERT_EQ(boxes.boxes().size(), 2u);
        EXPECT_EQ(boxes.boxes()[0].text, "既存の生産タイプに上書きしますか？");
        EXPECT_EQ(boxes.boxes()[1].text, "選択されたファイルはユーザ定義生産タイプデータではありません。");
        EXPECT_EQ(boxes.boxes()[1].caption, "警告");
        EXPECT_STREQ(banks().slot(151)->name, "既存");
        EXPECT_TRUE(banks().slot(151)->has(4904));
        // 4900 belongs to the type in the damaged images; finding it here would mean that part of
        // a rejected file had reached the slot.
        EXPECT_FALSE(banks().slot(151)->has(4900));
        EXPECT_EQ(fileText(VNQCProductionBanks::userPath()), bankBefore);
    }
    // No to the question: nothing is read.
    boxes.clear();
    boxes.queueAnswer(IDNO);
    // This file is valid, so the single box and the unchanged name come from the No and not from a
    // failed read.
    const std::string goodFile = folder.write("good.upd", image);
    L window(&*host, L::ModeImport);
    DialogScript script(kListImport, {[&](HWND d) {
        chooseRow(d, L::ItemList, 1);
        window.importFrom(goodFile);
        clickDialogItem(d, L::ItemClose);
    }});
    window.run();
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_STREQ(banks().slot(151)->name, "既存");
}

TEST_F(ProductTypeTest, TheTextExportWritesOneLinePerListedTypeWithLineEnds)
{
    // The script chooses no row, and the list stands on row 0 when it opens, so the type goes into
    // slot 0.
    putUserType(0, typeOf("出力", {4902, 4901, 4905, 4903}));
    const std::string path = folder.file("data\\出力.txt");
    L window(&*host, L::ModeEdit);
    DialogScript script(kListEdit, {[&](HWND d) {
        window.writeWeaponList(path);
        clickDialogItem(d, L::ItemClose);
    }});
    EXPECT_EQ(window.run(), 1);
    const std::string code = unitTypeName(kCode);
    // 4902 gives way to its lower-id partner and 4905 is not available, so two of the four types
    // remain. The last line too ends in a carriage return and line feed.
    EXPECT_EQ(fileText(path), code + ",試験自走砲移動\r\n" + code + ",試験戦闘機\r\n");
}

TEST_F(ProductTypeTest, ARightClickOrACloseRequestEndsTheListAndTheEditorWithZero)
{
    // A right click can arrive as a client-area or a non-client message depending on what lies
    // under the pointer; both have to act like a close request.
    for (UINT message : {static_cast<UINT>(WM_CLOSE), static_cast<UINT>(WM_RBUTTONDOWN),
                         static_cast<UINT>(WM_NCRBUTTONDOWN)}) {
        L window(&*host, L::ModeEdit);
        DialogScript script(kListEdit, {[&](HWND d) {
            // Posted, not sent, so the step returns before the window starts to end.
            PostMessageA(d, message, message == WM_NCRBUTTONDOWN ? HTCAPTION : 0, MAKELPARAM(200, 200));
        }});
        EXPECT_EQ(window.run(), 0) << message;
    }
    // The editor: a right click on its face discards the edit without a question.
    putUserType(16, typeOf("右", {4900}));
    W editor(&*host, 16);
    DialogScript script(kEditor, {[&](HWND e) {
        selectIds(e, W::ItemMembers, {4900});
        // The removal touches the editor's working copy, so slot 166 still has 4900 after the edit
        // is thrown away.
        send(e, W::ItemRemove);
        PostMessageA(e, WM_NCRBUTTONDOWN, HTCAPTION, MAKELPARAM(300, 300));
    }});
    EXPECT_EQ(editor.run(), 0);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_TRUE(banks().slot(166)->has(4900));
}

// ---- The edit window ----

TEST_F(ProductTypeTest, AddingAndSavingWritesTheSlotTrimsTheNameAndRefreshesTheListRow)
{
    std::vector<int> membersAfter, candidatesAfter;
    bool saveOffAtStart = false, addOffAtStart = false, saveOnAfterAdd = false, savedCleared = false;
    bool deployedNotOffered = false;
    ProductEditStats stats;
    NestedDialogAction edit(kEditor, [&](HWND e) {
        // The list window creates this editor, so the test reaches the object through its handle.
        auto* window = dynamic_cast<W*>(ktCWindow::fromHandle(e));
        if (!window) return;
        writeEditorShot(e, "product_edit_empty");
        saveOffAtStart = !enabled(e, W::ItemSave);
        addOffAtStart = !enabled(e, W::ItemAdd);
        deployedNotOffered = !contains(window->rowsOf(W::ItemCandidates), 4902) &&
                             contains(window->rowsOf(W::ItemCandidates), 4901);
        // One inner blank, then an ASCII, a full-width and another ASCII blank at the end: a trim
        // that knew a single kind would stop early.
        SetDlgItemTextA(e, W::ItemName, "新 型 　 ");
        selectIds(e, W::ItemCandidates, {4900, 4901, 4904});
        send(e, W::ItemAdd);
        saveOnAfterAdd = enabled(e, W::ItemSave);
        // Taken while the editor exists; the object belongs to the list window's call and is gone
        // when the checks run.
        membersAfter = window->rowsOf(W::ItemMembers);
        candidatesAfter = window->rowsOf(W::ItemCandidates);
        stats = window->stats();
        selectIds(e, W::ItemMembers, {4901});
        writeEditorShot(e, "product_edit_members");
        send(e, W::ItemSave);
        // A successful save clears the modified state, so the Close that follows asks nothing.
        savedCleared = !window->modified() && !enabled(e, W::ItemSave);
        clickDialogItem(e, W::ItemClose);
    });
    L window(&*host, L::ModeEdit);
    DialogScript script(kListEdit, {[&](HWND d) {
                                        chooseRow(d, L::ItemList, 6);
                                        clickDialogItem(d, L::ItemMain);
                                    },
                                    [&](HWND d) { clickDialogItem(d, L::ItemClose); }});
    EXPECT_EQ(window.run(), 1);
    ASSERT_TRUE(edit.done());
    EXPECT_TRUE(saveOffAtStart);
    EXPECT_TRUE(addOffAtStart);
    EXPECT_TRUE(deployedNotOffered);
    EXPECT_TRUE(saveOnAfterAdd);
    EXPECT_TRUE(savedCleared);
    // An add moves a type from the candidates to the members; it must not be in both lists.
    for (int id : {4900, 4901, 4904}) {
        EXPECT_TRUE(contains(membersAfter, id)) << id;
        EXPECT_FALSE(contains(candidatesAfter, id)) << id;
    }
    EXPECT_EQ(stats.count[0], 3);
    EXPECT_EQ(stats.cost[0], 400 + 600 + 2000);
    // Trailing blanks (ASCII and full-width) go; the inner one stays.
    const ProductionType* saved = banks().slot(156);
    ASSERT_NE(saved, nullptr);
    EXPECT_STREQ(saved->name, "新 型");
    for (int id : {4900, 4901, 4904}) EXPECT_TRUE(saved->has(id)) << id;
    const auto stored = storedSlot(6);
    ASSERT_TRUE(stored);
    EXPECT_EQ(std::memcmp(&*stored, saved, sizeof *saved), 0);
    // The list keeps its own summary per row, so the editor's save has to be carried over into row
    // 6.
    EXPECT_STREQ(window.summary(6).name, "新 型");
    EXPECT_EQ(window.summary(6).total, 3);
}

TEST_F(ProductTypeTest, LayerAndCodeFiltersHideRowsWithoutLosingTheEdit)
{
    // One member in layer 3 and one in layer 2, so a single layer can tell them apart.
    putUserType(8, typeOf("濾過", {4900, 4903}));
    W window(&*host, 8);
    std::vector<int> allMembers, hiddenMembers, hiddenCandidates, restoredMembers, airOnly, codeMembers;
    DialogScript script(kEditor, {[&](HWND e) {
        allMembers = window.rowsOf(W::ItemMembers);
        // Each click flips one layer. All six start on, so this round turns them off and empties
        // both lists.
        for (int l = 0; l < 6; ++l) send(e, W::ItemFirstLayer + l);
        hiddenMembers = window.rowsOf(W::ItemMembers);
        hiddenCandidates = window.rowsOf(W::ItemCandidates);
        send(e, W::ItemFirstLayer + 2);  // low altitude back
        airOnly = window.rowsOf(W::ItemMembers);
        // Turns the other five on again; layer 2 is left out because a second click would hide it
        // once more.
        for (int l : {0, 1, 3, 4, 5}) send(e, W::ItemFirstLayer + l);
        restoredMembers = window.rowsOf(W::ItemMembers);
        // Both members have this code, so the filter must keep both.
        chooseListData(e, W::ItemCodeFilter, kCode);
        codeMembers = window.rowsOf(W::ItemMembers);
        PostMessageA(e, WM_CLOSE, 0, 0);
    }});
    EXPECT_EQ(window.run(), 0);
    EXPECT_EQ(allMembers.size(), 2u);
    EXPECT_TRUE(hiddenMembers.empty());
    EXPECT_TRUE(hiddenCandidates.empty());
    EXPECT_EQ(airOnly, std::vector<int>{4903});
    EXPECT_EQ(restoredMembers.size(), 2u);
    // Flipping the layers off and on restores the mask exactly, including the bits that belong to
    // none of the six buttons.
    EXPECT_EQ(window.layerMask(), 255);
    for (int id : codeMembers) EXPECT_EQ(game().masterData().unitType(id)->code, kCode);
    EXPECT_EQ(codeMembers.size(), 2u);
}

TEST_F(ProductTypeTest, TheActiveSortKeyReversesAndAnotherKeySortsAscending)
{
    W window(&*host, 11);
    std::vector<int> byCost, byCostReversed, byName, byCode;
    DialogScript script(kEditor, {[&](HWND e) {
        // The first press makes cost the active key and sorts ascending; pressing the same key
        // again turns the order round.
        send(e, W::ItemCandidateByCost);
        byCost = window.rowsOf(W::ItemCandidates);
        send(e, W::ItemCandidateByCost);
        byCostReversed = window.rowsOf(W::ItemCandidates);
        send(e, W::ItemCandidateByName);
        byName = window.rowsOf(W::ItemCandidates);
        send(e, W::ItemCandidateByCode);
        byCode = window.rowsOf(W::ItemCandidates);
        writeEditorShot(e, "product_edit_sorted");
        PostMessageA(e, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(600, 30));
    }});
    EXPECT_EQ(window.run(), 0);
    const VNQCMasterData& data = game().masterData();
    auto cost = [&](int id) { return data.unitType(id)->formationSize * data.unitType(id)->price; };
    // Makes sure there are enough rows for the order checks to mean something.
    ASSERT_GT(byCost.size(), 10u);
    for (size_t i = 1; i < byCost.size(); ++i) EXPECT_LE(cost(byCost[i - 1]), cost(byCost[i])) << i;
    std::vector<int> reversed(byCost.rbegin(), byCost.rend());
    // An exact mirror image is expected, so rows of equal cost change places as well.
    EXPECT_EQ(byCostReversed, reversed);
    // Names are compared as raw bytes, not in a dictionary order.
    for (size_t i = 1; i < byName.size(); ++i)
        EXPECT_LE(std::strncmp(data.unitType(byName[i - 1])->name, data.unitType(byName[i])->name, 34), 0) << i;
    for (size_t i = 1; i < byCode.size(); ++i) EXPECT_LE(data.unitType(byCode[i - 1])->code, data.unitType(byCode[i])->code);
}

TEST_F(ProductTypeTest, AnEmptyNameRefusesTheSaveAndTheCloseButtonAsksAboutUnsavedWork)
{
    putUserType(12, typeOf("旧名", {4904}));
    const std::string bankBefore = fileText(VNQCProductionBanks::userPath());
    // Three boxes in this order: the notice about the empty name, the question answered No, and
    // the question answered Yes.
    boxes.queueAnswer(IDOK);  // the refused save
    boxes.queueAnswer(IDNO);  // stay
    boxes.queueAnswer(IDYES);  // leave
    W window(&*host, 12);
    bool stillOpen = false, stillModified = false;
    std::vector<int> candidatesAfterRemove;
    DialogScript script(kEditor, {[&](HWND e) {
                                      // ASCII and full-width blanks alone count as no name once
                                      // they are trimmed.
                                      SetDlgItemTextA(e, W::ItemName, " 　 ");
                                      selectIds(e, W::ItemMembers, {4904});
                                      send(e, W::ItemRemove);
                                      candidatesAfterRemove = window.rowsOf(W::ItemCandidates);
                                      send(e, W::ItemSave);
                                      stillModified = window.modified();
                                      // Answered No within this call, so the window must still be
                                      // visible on the next line.
                                      send(e, W::ItemClose);
                                      stillOpen = IsWindowVisible(e) != FALSE;
                                      clickDialogItem(e, W::ItemClose);
                                  }});
    // The Close button gives 1 even though nothing was saved, so the result does not tell whether
    // the slot changed.
    EXPECT_EQ(window.run(), 1);
    EXPECT_TRUE(stillModified);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(contains(candidatesAfterRemove, 4904));
    ASSERT_EQ(boxes.boxes().size(), 3u);
    EXPECT_EQ(boxes.boxes()[0].text, "生産タイプ名を入力してください。");
    EXPECT_EQ(boxes.boxes()[0].caption, "注意");
    EXPECT_EQ(boxes.boxes()[1].text, "保存されていない生産タイプですが、編集を終了してよろしいですか？");
    // Nothing was saved.
    EXPECT_STREQ(banks().slot(162)->name, "旧名");
    EXPECT_TRUE(banks().slot(162)->has(4904));
    EXPECT_EQ(fileText(VNQCProductionBanks::userPath()), bankBefore);
}

TEST_F(ProductTypeTest, ARemovedTypeThatIsNoCandidateComesBackAmongTheCandidates)
{
    // As the slower form 4902 is not a candidate, yet it can already be a member. Once removed it
    // has to be listed, or the user could not put it back.
    putUserType(13, typeOf("展開", {4902}));
    W window(&*host, 13);
    std::vector<int> before, after;
    DialogScript script(kEditor, {[&](HWND e) {
        before = window.rowsOf(W::ItemCandidates);
        selectIds(e, W::ItemMembers, {4902});
        send(e, W::ItemRemove);
        after = window.rowsOf(W::ItemCandidates);
        PostMessageA(e, WM_CLOSE, 0, 0);
    }});
    EXPECT_EQ(window.run(), 0);
    EXPECT_FALSE(contains(before, 4902));
    EXPECT_TRUE(contains(after, 4902));
    // The removal stands in the working copy, which can still be read after the window has ended.
    EXPECT_FALSE(window.workingCopy().has(4902));
    // A close request discards the edit.
    EXPECT_TRUE(banks().slot(163)->has(4902));
}

TEST_F(ProductTypeTest, TheDetailsButtonAsksTheMainWindowForTheFirstSelectedRowsWeapon)
{
    putUserType(14, typeOf("詳細", {4900, 4903}));
    ktCWindow* mainBefore = theApp.mainWindow;
    // The Details button sends its request to the application's main window, so the host takes
    // that place to record it. The old pointer is put back as soon as run() returns, before any
    // check.
    theApp.mainWindow = &*host;
    // Drops earlier messages, so what is counted below was received while the editor was in use.
    host->received.clear();
    W window(&*host, 14);
    bool offWithoutList = false, onWithList = false;
    DialogScript script(kEditor, {[&](HWND e) {
                                      offWithoutList = !enabled(e, W::ItemDetails);
                                      // 4903 is named first on purpose: the row order in the list
                                      // decides, not the order of selection.
                                      selectIds(e, W::ItemMembers, {4903, 4900});
                                      onWithList = enabled(e, W::ItemDetails);
                                      send(e, W::ItemDetails);
                                  },
                                  [&](HWND e) { PostMessageA(e, WM_CLOSE, 0, 0); }});
    window.run();
    theApp.mainWindow = mainBefore;
    EXPECT_TRUE(offWithoutList);
    EXPECT_TRUE(onWithList);
    // The members sort by code, then by order: 4900 stands first.
    std::vector<WPARAM> asked;
    for (const auto& m : host->received)
        if (m.message == WMUS_OPEN_WEAPONINFO) asked.push_back(m.wParam);
    // Two rows are selected but a single request goes out, carrying the type's id.
    EXPECT_EQ(asked, std::vector<WPARAM>{4900});
}

TEST_F(ProductTypeTest, AnAddKeepsTheCandidatesTopRowUnlessTooFewRowsWouldRemain)
{
    W window(&*host, 15);
    int topBefore = -1, topAfter = -1, count = 0, topAtEnd = -1;
    DialogScript script(kEditor, {[&](HWND e) {
        HWND list = GetDlgItem(e, W::ItemCandidates);
        count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
        SendMessageA(list, LB_SETTOPINDEX, 5, 0);
        // Read back instead of assumed, since a list box may limit the top index to what fills its
        // page.
        topBefore = static_cast<int>(SendMessageA(list, LB_GETTOPINDEX, 0, 0));
        // Row 6 lies below the top row, so taking it out does not change which row stands at index
        // 5.
        SendMessageA(list, LB_SETSEL, TRUE, 6);
        send(e, W::ItemCandidates, LBN_SELCHANGE);
        send(e, W::ItemAdd);
        topAfter = static_cast<int>(SendMessageA(list, LB_GETTOPINDEX, 0, 0));
        // Near the end: the top row comes down to the count less 20.
        const int rows = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
        SendMessageA(list, LB_SETTOPINDEX, rows - 20, 0);
        SendMessageA(list, LB_SETSEL, FALSE, -1);
        // Five rows from the end go at once, so the old top row would leave fewer than 20 rows
        // below it.
        for (int r = rows - 5; r < rows; ++r) SendMessageA(list, LB_SETSEL, TRUE, r);
        send(e, W::ItemCandidates, LBN_SELCHANGE);
        send(e, W::ItemAdd);
        topAtEnd = static_cast<int>(SendMessageA(list, LB_GETTOPINDEX, 0, 0));
        PostMessageA(e, WM_CLOSE, 0, 0);
    }});
    window.run();
    // With more than 40 rows the first add stays well clear of the end, and the second can be
    // placed near it.
    ASSERT_GT(count, 40);
    EXPECT_EQ(topBefore, 5);
    EXPECT_EQ(topAfter, 5);
    // With 100 rows at first, 99 remain after one add and 94 after five more. The top was 99 - 20
    // = 79 and has to come down to 94 - 20 = 74.
    EXPECT_EQ(topAtEnd, (count - 1 - 5) - 20);
}

TEST_F(ProductTypeTest, TheEditorOpensOnlyWhileNoOtherEditorHoldsItsMutex)
{
    // Held elsewhere: a notice and no window.
    HANDLE other = CreateMutexA(nullptr, FALSE, kProductEditMutex);
    ASSERT_NE(other, nullptr);
    bool opened = false;
    {
        // Should a window open after all, this step closes it, so the test fails on its flag.
        DialogScript script(kListEdit, {[&](HWND d) {
            opened = true;
            PostMessageA(d, WM_CLOSE, 0, 0);
        }});
        EXPECT_FALSE(runProductionTypeEditor(&*host, 0));
    }
    // The mutex goes with its last handle, so it has to be closed before the second run can
    // succeed.
    CloseHandle(other);
    EXPECT_FALSE(opened);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "注意");
    // Free: the window runs while the mutex is held, and lets it go after.
    bool heldWhileOpen = false;
    {
        DialogScript script(kListImport, {[&](HWND d) {
            HANDLE probe = OpenMutexA(SYNCHRONIZE, FALSE, kProductEditMutex);
            heldWhileOpen = probe != nullptr;
            // A probe left open would keep the mutex alive and make the check after the run fail.
            if (probe) CloseHandle(probe);
            clickDialogItem(d, L::ItemClose);
        }});
        EXPECT_TRUE(runProductionTypeEditor(&*host, 1));
    }
    EXPECT_TRUE(heldWhileOpen);
    // Opening by name fails once no handle is left, which shows that the editor closed its own.
    HANDLE after = OpenMutexA(SYNCHRONIZE, FALSE, kProductEditMutex);
    EXPECT_EQ(after, nullptr);
    if (after) CloseHandle(after);
}

TEST_F(ProductTypeTest, WithoutTheirPicturesBothWindowsWorkAndSayNothing)
{
    // The script opens the editor without choosing a row, so it works on slot 0.
    putUserType(0, typeOf("無画像", {4900}));
    for (const char* picture : {"slot_type.bmp", "edit_bg.bmp"})
        ASSERT_TRUE(DeleteFileA(folder.file(std::string("zqbmp\\") + picture).c_str())) << picture;
    // A damaged picture reads as none.
    folder.write("zqbmp\\category.bmp", {'B', 'M', 1, 2, 3});
    bool editorSaved = false;
    NestedDialogAction edit(kEditor, [&](HWND e) {
        writeEditorShot(e, "product_edit_no_pictures");
        selectIds(e, W::ItemCandidates, {4903});
        send(e, W::ItemAdd);
        send(e, W::ItemSave);
        editorSaved = true;
        clickDialogItem(e, W::ItemClose);
    });
    L window(&*host, L::ModeEdit);
    // The background is settled when the window is constructed, so this can be asked before run().
    EXPECT_FALSE(window.hasBackground());
    DialogScript script(kListEdit, {[&](HWND d) {
                                        writeEditorShot(d, "product_list_no_pictures");
                                        clickDialogItem(d, L::ItemMain);
                                    },
                                    [&](HWND d) { clickDialogItem(d, L::ItemClose); }});
    EXPECT_EQ(window.run(), 1);
    EXPECT_TRUE(editorSaved);
    // Neither the missing pictures nor the close after the save may raise a box.
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_TRUE(banks().slot(150)->has(4903));
    // 4900 from the start and the added 4903; the row's summary must follow the save without
    // pictures too.
    EXPECT_EQ(window.summary(0).total, 2);
}
