// The stored-troop roster in its confirmation form, run modally between
// games over a data folder of its own (the roster files in it, the
// dialog's pictures copied in) and driven by the messages of the user's
// clicks: the filters and sorts, the summary, the rename and the close with
// its questions, which save or drop the renames, and a failed save.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/trooproster.h"
#include "game/editors/mytroopdialog.h"
#include "game/infowin/renamedialog.h"
#include "tests/editors/editortestkit.h"
#include "tests/editors/troopdetailhook.h"
#include "tests/support/dialogscript.h"
#include "tests/support/gameharness.h"
#include "tests/support/host.h"
#include "tests/support/msgbox.h"
#include "tests/support/tempdir.h"
#include "tests/editors/unitdialogsupport.h"

namespace {

using D = VNQCMyTroopDialog;

// Sends the command straight to the dialog's procedure, so the handler has finished when this
// returns and the next line can read its result. The command also arrives while the button is
// disabled. A click that opens a modal dialog must be posted instead, or the calling step would be
// held until that dialog ends.
void sendClick(HWND dialog, int id, int code = BN_CLICKED)
{
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Picks a single row the way a click would. LB_SETSEL with -1 clears the whole multiple selection
// first, and because list box messages do not notify the parent, LBN_SELCHANGE is sent by hand at
// the end; without it the dialog would not learn of the new selection.
void selectRosterRow(HWND dialog, int row)
{
    HWND list = GetDlgItem(dialog, D::ItemRoster);
    SendMessageA(list, LB_SETSEL, FALSE, -1);
    SendMessageA(list, LB_SETSEL, TRUE, row);
    // LB_SETSEL states the selection only; the caret is placed on the same row because a real
    // click leaves it there too. FALSE lets the list scroll until the row is fully visible.
    SendMessageA(list, LB_SETCARETINDEX, row, FALSE);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(D::ItemRoster, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

// Stops at the end of the field, so a name that fills it with no terminator is read whole and not
// past it.
std::string storedName(const StoredTroop& t) { return std::string(t.name, strnlen(t.name, sizeof t.name)); }

// Runs the confirmation form with a map loaded but no game running. Rosters are written to a
// temporary data folder, so the real ones are not touched; each test fills the store itself
// through fillStore and opens its own dialog on the host window.
class MyTroopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness.emplace(PlayNormal);
        ASSERT_TRUE(harness->loadBundledMap("strait.dm3"));
        // Kept before the override is set: it is the source of the pictures and the folder that
        // TearDown puts back.
        bundled_ = programFolder();
        CreateDirectoryA(folder.file("zqbmp").c_str(), nullptr);
        // With the data folder redirected, the dialog looks for its pictures in the temporary
        // folder, so they have to be there before it opens. A failed copy names the picture and
        // keeps gtest from running the test body.
        for (const char* picture : {"regist_bg2.bmp", "Q3-edit_btn.bmp"})
            ASSERT_TRUE(CopyFileA((bundled_ + "zqbmp\\" + picture).c_str(),
                                  folder.file(std::string("zqbmp\\") + picture).c_str(), FALSE))
                << picture;
        ASSERT_TRUE(copyTroopDetailPictures(bundled_, folder.path()));
        setDataFolderOverride(folder.path());
        pickUnitTypes();
        host.emplace(900, 700);
    }
    void TearDown() override
    {
        // The choice of store belongs to the game, not to the dialog, so it goes back to the
        // ordinary one whatever the test did.
        game().setHdTroopGame(false);
        setDataFolderOverride(bundled_);
    }
    VNQCGame& game() { return harness->game(); }

    // Two unit types of the map's troops on different layers and of
    // different kinds.
    void pickUnitTypes()
    {
        // Both loops stop as soon as the second type is found. The layers must differ so that
        // switching one off leaves the other's troops, and the codes must differ so that the kind
        // sort and the kind filter can tell the troops apart.
        for (int c = 0; c < 8 && !second; ++c)
            for (int i = 0; i < game().troopCount(c) && !second; ++i) {
                const UnitTypeRecord* type = game().masterData().unitType(game().troop(c, i).unitTypeId);
                // A price of zero would make the cost checks of the summary compare zero with
                // zero.
                if (!type || type->price <= 0) continue;
                // The first priced type met is kept; later ones are only tried as its partner.
                // Both pointers lead into the game's master data and hold no copy.
                if (!first) first = type;
                else if (type->layer() != first->layer() && type->code != first->code) second = type;
            }
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
    }

    // Builds a stored troop whose members all have strength 10. The record starts zeroed and
    // strncpy leaves the last byte of the name alone, so the name stays terminated even when cut.
    // The member count is not checked against the strengths array; callers pass 1 to 3.
    StoredTroop make(const char* name, const UnitTypeRecord& type, int members, int experience = 0)
    {
        StoredTroop t{};
        t.used = 1;
        std::strncpy(t.name, name, sizeof t.name - 1);
        t.unitTypeId = type.id;
        t.fullMemberCount = static_cast<uint8_t>(members);
        for (int k = 0; k < members; ++k) t.strengths[k] = 10;
        t.fuel = 50;
        t.experience = static_cast<uint16_t>(experience);
        return t;
    }

    // Slots 0, 2 and 5 of the my-troops store, written to its file.
    void fillStore(bool hard = false)
    {
        // The flag is set while the chosen store is filled and written, then cleared below, so a
        // test goes on with the ordinary store current whichever one was filled.
        game().setHdTroopGame(hard);
        // A pointer to the accessor picks the store once, so both stores get the same three troops
        // from the same lines.
        StoredTroop& (VNQCGame::*entry)(int) = hard ? &VNQCGame::hdTroop : &VNQCGame::myTroop;
        (game().*entry)(0) = make("戦車隊B", *first, 3);
        (game().*entry)(2) = make("航空隊", *second, 2);
        (game().*entry)(5) = make("戦車隊A", *first, 1);
        // The file matters as much as the memory: a close without saving brings back what the file
        // holds, and several tests compare the two.
        if (hard) game().writeHdTroopFile();
        else game().writeMyTroopFile();
        game().setHdTroopGame(false);
    }

    // Turns the dialog's rows into names in screen order. The rows hold store slots, which are
    // looked up in the ordinary store, so this does not fit a dialog that shows the hard-rule
    // store.
    std::vector<std::string> shownNames(const VNQCMyTroopDialog& d)
    {
        std::vector<std::string> names;
        for (int slot : d.shownRows()) names.push_back(storedName(game().myTroop(slot)));
        return names;
    }

    // Members are destroyed in reverse order, so the host window and the harness go before the
    // temporary folder and the message box interceptor, which last to the end.
    MessageBoxInterceptor boxes{IDNO};
    TempDir folder;
    std::optional<GameHarness> harness;
    std::optional<TestHostWindow> host;
    const UnitTypeRecord* first = nullptr;
    const UnitTypeRecord* second = nullptr;

private:
    std::string bundled_;
};

}  // namespace

// One script step drives the whole dialog and copies each result to a local while the rows still
// exist; the checks follow once run has returned. The three troops sit in slots 0, 2 and 5, so
// slot order, kind order and name order can be told apart.
TEST_F(MyTroopTest, FiltersSortsAndSumsTheRoster)
{
    fillStore();
    // The confirmation form is tested as used between games; only a map is loaded here.
    ASSERT_FALSE(game().isRunning());
    VNQCMyTroopDialog dialog(&*host);
    dialog.setConfirmationMode();
    std::vector<std::string> byKind, byName, reversed, afterLayerOff, afterKind;
    D::Summary sum;
    bool renameOffAtStart = false, renameOnAfterPick = false;
    int rows = -1;
    DialogScript script("マイ部隊確認", {[&](HWND d) {
                            byKind = shownNames(dialog);
                            rows = static_cast<int>(SendDlgItemMessageA(d, D::ItemRoster, LB_GETCOUNT, 0, 0));
                            sum = dialog.summary();
                            // Rename and details both act on a selected row, and nothing is
                            // selected when the dialog opens.
                            renameOffAtStart = !IsWindowEnabled(GetDlgItem(d, D::ItemRename)) &&
                                               !IsWindowEnabled(GetDlgItem(d, D::ItemDetails));
                            sendClick(d, D::ItemSortName);
                            byName = shownNames(dialog);
                            selectRosterRow(d, 1);
                            renameOnAfterPick = IsWindowEnabled(GetDlgItem(d, D::ItemRename)) != FALSE;
                            writeEditorShot(d, "mytroop_confirm");
                            // A second click on the same sort button turns the order round, while
                            // the first one sorted upwards.
                            sendClick(d, D::ItemSortName);
                            reversed = shownNames(dialog);
                            // The first unit type's layer off: its troops leave the list.
                            sendClick(d, D::ItemFirstLayer + first->layer());
                            afterLayerOff = shownNames(dialog);
                            sendClick(d, D::ItemFirstLayer + first->layer());
                            // The second unit type's kind chosen in the filter.
                            chooseListData(d, D::ItemKind, second->code + 1);
                            // The filter entry was chosen by its item data, which is the kind's
                            // code plus one and not its position in the list.
                            afterKind = shownNames(dialog);
                            // Posted, so that this step returns before the dialog puts its closing
                            // question.
                            PostMessageA(d, WM_CLOSE, 0, 0);
                        }});
    // The question comes up inside run, so its answer has to be waiting before run is called.
    boxes.queueAnswer(IDYES);  // end the dialog
    dialog.run();
    ASSERT_TRUE(script.finished());
    EXPECT_EQ(rows, 3);
    EXPECT_TRUE(renameOffAtStart);
    EXPECT_TRUE(renameOnAfterPick);
    // Kind: ties broken by store slot (0 before 5).
    std::vector<std::string> wantKind = first->code < second->code
                                            ? std::vector<std::string>{"戦車隊B", "戦車隊A", "航空隊"}
                                            : std::vector<std::string>{"航空隊", "戦車隊B", "戦車隊A"};
    // Kind order depends on the codes of the map's types, so the expected list is chosen at run
    // time. If the first type has the lower code, its troops from slots 0 and 5 come first and the
    // one from slot 2 last.
    EXPECT_EQ(byKind, wantKind);
    // Names in byte order: "航" (0x8D) before "戦" (0x90); "A" before "B".
    EXPECT_EQ(byName, (std::vector<std::string>{"航空隊", "戦車隊A", "戦車隊B"}));
    EXPECT_EQ(reversed, (std::vector<std::string>{"戦車隊B", "戦車隊A", "航空隊"}));
    // Both tank troops are of the first type, so one layer button removes two rows and leaves the
    // troop of the second type.
    EXPECT_EQ(afterLayerOff, (std::vector<std::string>{"航空隊"}));
    EXPECT_EQ(afterKind, (std::vector<std::string>{"航空隊"}));
    // Level 0 costs each member its unit price.
    EXPECT_EQ(sum.count, 3);
    // The first type has 3 members in slot 0 and 1 in slot 5, which makes 4; the second has 2 in
    // slot 2. The LL factors keep the products in 64 bits.
    EXPECT_EQ(sum.cost, 4LL * first->price + 2LL * second->price);
    EXPECT_EQ(sum.layerCount[first->layer()], 2);
    EXPECT_EQ(sum.layerCost[first->layer()], 4LL * first->price);
    EXPECT_EQ(sum.layerCount[second->layer()], 1);
    EXPECT_EQ(sum.layerCost[second->layer()], 2LL * second->price);
    // Nothing was renamed, so closing asks only whether to leave and puts no save question.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "マイ部隊確認を終了します。\nよろしいですか？");
}

// Checks which troop the details open for and which neighbours they are given. In name order the
// rows hold slots 2, 5 and 0, so row 1 opens slot 5 with 2 before it and 0 after it: the
// neighbours follow the shown order, not the slot numbers.
TEST_F(MyTroopTest, DetailsOpenTheStoredTroopAndStepThroughTheShownRows)
{
    fillStore();
    TroopDetailsRecorder details;
    VNQCMyTroopDialog dialog(&*host);
    dialog.setConfirmationMode();
    std::vector<int> shown;
    size_t afterButton = 0, withoutSelection = 0;
    DialogScript script("マイ部隊確認", {[&](HWND d) {
                            sendClick(d, D::ItemSortName);
                            shown = dialog.shownRows();
                            HWND list = GetDlgItem(d, D::ItemRoster);
                            SendMessageA(list, LB_SETSEL, FALSE, -1);
                            // Sent with no row selected, so the handler itself has to ignore the
                            // command; the count taken next must still be 0.
                            sendClick(d, D::ItemDetails);
                            withoutSelection = details.opened().size();
                            selectRosterRow(d, 1);
                            sendClick(d, D::ItemDetails);
                            afterButton = details.opened().size();
                            selectRosterRow(d, 0);
                            // A double click on a row takes the same way as the button. Row 0 is
                            // used so that the case with nothing before it is covered.
                            sendClick(d, D::ItemRoster, LBN_DBLCLK);
                            boxes.queueAnswer(IDYES);  // end the dialog
                            PostMessageA(d, WM_CLOSE, 0, 0);
                        }});
    dialog.run();
    ASSERT_TRUE(script.finished());
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(withoutSelection, 0u);
    EXPECT_EQ(afterButton, 1u);
    ASSERT_EQ(details.opened().size(), 2u);
    const OpenedTroopDetails& byButton = details.opened()[0];
    EXPECT_EQ(byButton.country, VNQCTroopInfoWindow::kStoredCountry);
    EXPECT_EQ(byButton.index, shown[1]);
    EXPECT_EQ(byButton.previous, shown[0]);
    EXPECT_EQ(byButton.next, shown[2]);
    EXPECT_EQ(byButton.nextAfterStep, shown[2]);
    const OpenedTroopDetails& byDoubleClick = details.opened()[1];
    EXPECT_EQ(byDoubleClick.index, shown[0]);
    // -1 stands for no row on that side.
    EXPECT_EQ(byDoubleClick.previous, -1);
    EXPECT_EQ(byDoubleClick.next, shown[1]);
}

// Compares the dialog's background bitmap, into which the summary is drawn, with a fresh copy of
// the picture file. Pixels must differ in the second row of the strip and must not differ below
// it.
TEST_F(MyTroopTest, TheSummaryStaysInsideItsStrip)
{
    fillStore();
    VNQCMyTroopDialog dialog(&*host);
    dialog.setConfirmationMode();
    // -1 fails both checks at the end, being neither above 20 nor equal to 0, so a step that never
    // got as far as counting cannot pass.
    int changedBelow = -1, changedInRow2 = -1;
    DialogScript script("マイ部隊確認", {[&](HWND d) {
                            // The picture as loaded, to compare the dialog's drawn one with.
                            ktCBitmap clean;
                            clean.loadFile(dataPath("regist_bg2.bmp", DataFolderBitmap).c_str());
                            HDC screen = GetDC(d);
                            // GetPixel reads through a device context, and a bitmap can be
                            // selected into only one at a time, so each picture gets its own. The
                            // dialog must not hold its background selected elsewhere at this
                            // moment.
                            HDC a = CreateCompatibleDC(screen), b = CreateCompatibleDC(screen);
                            HGDIOBJ oa = SelectObject(a, dialog.background()->handle());
                            HGDIOBJ ob = SelectObject(b, clean.handle());
                            // Counts the differing pixels in columns 68 to 459, from row top up to
                            // but not including bottom. The call for rows 103 to 121 looks at 19 x
                            // 392 = 7448 pixels.
                            const auto changed = [&](int top, int bottom) {
                                int n = 0;
                                for (int y = top; y < bottom; ++y)
                                    for (int x = 68; x < 460; ++x) n += GetPixel(a, x, y) != GetPixel(b, x, y);
                                return n;
                            };
                            changedBelow = changed(103, 122);
                            changedInRow2 = changed(86, 98);
                            // The old bitmaps go back first: a bitmap cannot be deleted while it
                            // is selected, and both the dialog's background and the local copy
                            // outlive these contexts.
                            SelectObject(a, oa);
                            SelectObject(b, ob);
                            DeleteDC(a);
                            DeleteDC(b);
                            ReleaseDC(d, screen);
                            PostMessageA(d, WM_CLOSE, 0, 0);
                        }});
    boxes.queueAnswer(IDYES);
    dialog.run();
    ASSERT_TRUE(script.finished());
    EXPECT_GT(changedInRow2, 20);  // the costs are written in the second row
    EXPECT_EQ(changedBelow, 0);
}

// Follows one rename through both answers to the save question. The new name is in the store as
// soon as the rename dialog takes it; No then brings the old name back, and Yes writes the new
// one, so memory and file agree after either.
TEST_F(MyTroopTest, ARenameIsKeptOnlyWhenTheCloseSavesIt)
{
    struct Case {
        int saveAnswer;
        const char* typed;
        const char* wantTaken;
        const char* wantInFile;
    } cases[] = {
        {IDNO, "新しい名前", "新しい名前", "戦車隊A"},
        // Trailing blanks (a full-width one too) are cut; inner and leading ones stay.
        {IDYES, " 第一 戦車隊　 ", " 第一 戦車隊", " 第一 戦車隊"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        fillStore();
        // Reads the file back so that memory and file agree before the dialog opens, which the
        // second case needs after the first one changed both.
        ASSERT_TRUE(game().readMyTroopFile());
        boxes.clear();
        VNQCMyTroopDialog dialog(&*host);
        dialog.setConfirmationMode();
    dialog.setConfirmationMode();
        std::string nameWhileOpen;
        // The rename dialog runs modally inside the roster dialog, so its input comes from this
        // separate action, which has to exist before run starts.
        NestedDialogAction rename("部隊名の変更", [&](HWND r) {
            SetDlgItemTextA(r, VNQCTroopRenameDialog::ItemName, c.typed);
            writeEditorShot(r, "mytroop_rename");
            sendClick(r, VNQCTroopRenameDialog::ItemOk);
            // Read between the OK and the close, to show that the store changes before anything
            // has been saved.
            nameWhileOpen = storedName(game().myTroop(5));
            // Goes to the roster dialog, not to the rename dialog, and is posted so that this
            // action can return and the inner dialog end first.
            PostMessageA(dialog.hwnd, WM_CLOSE, 0, 0);
        });
        DialogScript script("マイ部隊確認", {[&](HWND d) {
                                // Name order: row 1 is "戦車隊A", slot 5.
                                sendClick(d, D::ItemSortName);
                                selectRosterRow(d, 1);
                                // Posted, because a sent command would not return until the rename
                                // dialog had closed, and the script step would be stuck inside it.
                                PostMessageA(d, WM_COMMAND, MAKEWPARAM(D::ItemRename, BN_CLICKED),
                                             reinterpret_cast<LPARAM>(GetDlgItem(d, D::ItemRename)));
                            }});
        // Answers are used in order: the first is for the question whether to leave, the second
        // for the question whether to save.
        boxes.queueAnswer(IDYES);
        boxes.queueAnswer(c.saveAnswer);
        dialog.run();
        ASSERT_TRUE(rename.done());
        ASSERT_TRUE(script.finished());
        // The dialog still reports the rename after it has closed, even when the answer was not to
        // save it.
        EXPECT_TRUE(dialog.nameChanged());
        EXPECT_EQ(nameWhileOpen, c.wantTaken);
        ASSERT_EQ(boxes.boxes().size(), 2u);
        EXPECT_EQ(boxes.boxes()[1].text, "部隊名が変更されています。\n保存しますか？");
        // What is in memory after the close is what the file holds.
        EXPECT_EQ(storedName(game().myTroop(5)), c.wantInFile);
        // A separate roster reads the file from disk, so the check does not rest on what the game
        // holds in memory.
        VNQCTroopRoster check(100);
        ASSERT_TRUE(check.readFile(game().myTroopFilePath(), 100));
        EXPECT_EQ(storedName(check.entry(5)), c.wantInFile);
        EXPECT_EQ(storedName(check.entry(0)), "戦車隊B");
    }
}

// Calls the rename dialog directly on a store entry, without the roster around it. A name that is
// empty or made only of blanks brings up a notice and leaves the dialog open; a name of the full
// length is accepted.
TEST_F(MyTroopTest, AnEmptyNameIsRefusedAndTheDialogStaysOpen)
{
    fillStore();
    ASSERT_TRUE(game().readMyTroopFile());
    StoredTroop& troop = game().myTroop(0);
    for (const char* typed : {"", "　 　"}) {
        boxes.clear();
        bool openAfterOk = false;
        DialogScript script("部隊名の変更", {[&](HWND r) {
                                SetDlgItemTextA(r, VNQCTroopRenameDialog::ItemName, typed);
                                sendClick(r, VNQCTroopRenameDialog::ItemOk);
                                // Still visible after OK, so the refused name did not end the
                                // dialog.
                                openAfterOk = IsWindowVisible(r) != FALSE;
                                // A right click leaves the dialog without taking the name, so the
                                // call returns false and the troop keeps its old one.
                                PostMessageA(r, WM_RBUTTONDOWN, 0, 0);
                            }});
        EXPECT_FALSE(renameStoredTroop(&*host, troop));
        EXPECT_TRUE(openAfterOk);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].caption, "注意");
        EXPECT_EQ(boxes.boxes()[0].text, "部隊名が空白です。\n部隊名を入力してください。");
        EXPECT_EQ(storedName(troop), "戦車隊B");
    }
    // 32 bytes are taken whole; a 33rd cannot be typed.
    const std::string full32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef";
    DialogScript script("部隊名の変更", {[&](HWND r) {
                            HWND edit = GetDlgItem(r, VNQCTroopRenameDialog::ItemName);
                            // Selects the old name so that the first typed character replaces it;
                            // otherwise the typing would be added to it.
                            SendMessageA(edit, EM_SETSEL, 0, -1);
                            // Typed one character at a time because an edit control applies its
                            // length limit to typed input and not to text set by SetDlgItemText.
                            // Of the 33 characters the last, g, must be dropped.
                            for (char ch : full32 + "g") SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(ch), 0);
                            sendClick(r, VNQCTroopRenameDialog::ItemOk);
                        }});
    EXPECT_TRUE(renameStoredTroop(&*host, troop));
    EXPECT_EQ(storedName(troop), full32);
}

// Closes the dialog twice. The first time the save is asked for and fails, and the dialog must
// stay open with the new name still in memory; the second time the save is declined, and the old
// name must return while the file keeps its bytes.
TEST_F(MyTroopTest, AFailedSaveKeepsTheDialogOpenAndTheOldFile)
{
    fillStore();
    ASSERT_TRUE(game().readMyTroopFile());
    const std::string path = game().myTroopFilePath();
    const std::vector<uint8_t> before = TempDir::read(path);
    ASSERT_FALSE(before.empty());
    boxes.clear();
    VNQCMyTroopDialog dialog(&*host);
    dialog.setConfirmationMode();
    HANDLE held = INVALID_HANDLE_VALUE;
    bool openAfterFailedSave = false;
    std::string nameAfterFailedSave;
    NestedDialogAction rename("部隊名の変更", [&](HWND r) {
        SetDlgItemTextA(r, VNQCTroopRenameDialog::ItemName, "改名");
        sendClick(r, VNQCTroopRenameDialog::ItemOk);
    });
    // Polled steps: each acts once the one before it has been done.
    int stage = 0;
    // The same function serves as every script step, and stage says what is due. A step whose
    // condition does not hold yet does nothing, so the script waits for the rename dialog without
    // a fixed delay.
    const auto poll = [&](HWND d) {
        if (stage == 0) {
            sendClick(d, D::ItemSortName);
            // Row 0 in name order is the troop in slot 2, the slot read further down.
            selectRosterRow(d, 0);
            PostMessageA(d, WM_COMMAND, MAKEWPARAM(D::ItemRename, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(d, D::ItemRename)));
            // The rename command was only posted, so the stage has moved on before the rename
            // dialog opens.
            stage = 1;
        } else if (stage == 1 && rename.done() && !FindWindowA("#32770", "部隊名の変更") && dialog.nameChanged()) {
            // Held open by another program, the file cannot be replaced.
            held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            // Sent and not posted, so both questions, the save attempt and its error box are over
            // before the next line looks at the window. The open handle shares reading only, so
            // the file cannot be written, renamed or deleted meanwhile.
            SendMessageA(d, WM_CLOSE, 0, 0);  // yes, yes: the save fails
            openAfterFailedSave = IsWindowVisible(d) != FALSE;
            nameAfterFailedSave = storedName(game().myTroop(2));
            CloseHandle(held);
            PostMessageA(d, WM_CLOSE, 0, 0);  // yes, no: the rename is dropped
            stage = 2;
        }
    };
    // Up to 20 s for a busy machine; the steps after the last stage do nothing.
    DialogScript script("マイ部隊確認", std::vector<std::function<void(HWND)>>(400, poll));
    // Five boxes in order: leave yes, save yes, OK to the error, then leave yes and save no.
    for (int answer : {IDYES, IDYES, IDOK, IDYES, IDNO}) boxes.queueAnswer(answer);
    dialog.run();
    EXPECT_EQ(stage, 2);
    // Without a valid handle nothing would have blocked the save, and the checks below would prove
    // nothing.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(openAfterFailedSave);
    EXPECT_EQ(nameAfterFailedSave, "改名");
    EXPECT_EQ(TempDir::read(path), before);
    // Boxes 0 and 1 are the two questions of the first close, so the error is box 2. The file name
    // is looked for in caption and text together, wherever it is placed.
    ASSERT_GE(boxes.boxes().size(), 3u);
    const CapturedBox& error = boxes.boxes()[2];
    EXPECT_NE((error.caption + error.text).find("mytroop.dat"), std::string::npos) << error.caption << " / " << error.text;
    EXPECT_EQ(storedName(game().myTroop(2)), "航空隊");
}

// Runs the command and not the dialog class, since the command is what selects the store and puts
// the flag back. Only the hard-rule store is filled, so three rows there and none in the second
// run show that the two are kept apart.
TEST_F(MyTroopTest, TheHardRuleCommandUsesItsOwnStoreAndClearsTheFlagAfter)
{
    fillStore(true);
    game().setHdTroopGame(false);
    int rows = -1;
    std::string caption;
    D::Summary sum;
    DialogScript script("ハードルール用マイ部隊確認", {[&](HWND d) {
                            rows = static_cast<int>(SendDlgItemMessageA(d, D::ItemRoster, LB_GETCOUNT, 0, 0));
                            char text[64] = {};
                            GetWindowTextA(d, text, sizeof text);
                            caption = text;
                            writeEditorShot(d, "mytroop_hard");
                            PostMessageA(d, WM_CLOSE, 0, 0);
                        }});
    boxes.queueAnswer(IDYES);
    runMyTroopConfirmation(&*host, true);
    ASSERT_TRUE(script.finished());
    EXPECT_EQ(caption, "ハードルール用マイ部隊確認");
    EXPECT_EQ(rows, 3);
    // The flag must be off again once the command returns, or later work on the ordinary roster
    // would go to the hard-rule store.
    EXPECT_FALSE(game().isHdTroopGame());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "ハードルール用マイ部隊確認を終了します。\nよろしいですか？");
    // The my-troops store, empty, shows nothing.
    boxes.clear();
    int myRows = -1;
    DialogScript mine("マイ部隊確認", {[&](HWND d) {
                          myRows = static_cast<int>(SendDlgItemMessageA(d, D::ItemRoster, LB_GETCOUNT, 0, 0));
                          writeEditorShot(d, "mytroop_empty");
                          PostMessageA(d, WM_CLOSE, 0, 0);
                      }});
    boxes.queueAnswer(IDYES);
    game().readMyTroopFile();
    runMyTroopConfirmation(&*host, false);
    EXPECT_EQ(myRows, 0);
}

// ---- Registration, while a game runs ----

namespace {

// Runs the registration form inside a game in its Action phase, where troops of the game can be
// entered into the store. As in the other fixture, all roster files lie in a temporary folder.
class MyTroopRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        running.emplace(PhaseAction);
        ASSERT_TRUE(running->ready());
        bundled_ = programFolder();
        CreateDirectoryA(folder.file("zqbmp").c_str(), nullptr);
        for (const char* picture : {"regist_bg.bmp", "Q3-edit_btn.bmp", "merge.bmp", "btn_merge.bmp"})
            ASSERT_TRUE(CopyFileA((bundled_ + "zqbmp\\" + picture).c_str(),
                                  folder.file(std::string("zqbmp\\") + picture).c_str(), FALSE))
                << picture;
        ASSERT_TRUE(copyTroopDetailPictures(bundled_, folder.path()));
        setDataFolderOverride(folder.path());
        game().readMyTroopFile();  // none there: the store starts empty
        host.emplace(900, 700);
        ShowWindow(host->hwnd, SW_SHOW);
    }
    void TearDown() override
    {
        // The window and the game are taken down here, while the override is still in force, and
        // only then does the data folder go back.
        host.reset();
        running.reset();
        setDataFolderOverride(bundled_);
    }
    VNQCGame& game() { return running->game(); }

    // The troops of country 0 the dialog is to offer, worked out from the
    // troop list before it opens.
    std::vector<int> offered()
    {
        // Works out the expected list from the troop records and not from the dialog, so that the
        // two can be compared. The result holds troop indexes of country 0 in rising order.
        std::vector<int> troops;
        for (int i = 0; i < game().troopCount(0); ++i) {
            const TroopRecord& t = game().troop(0, i);
            const UnitTypeRecord* type = game().masterData().unitType(t.unitTypeId);
            if (!VNQCGame::isTroopPresent(t) || (t.flags & TroopInProduction) || !type) continue;
            // Left out besides absent troops and those still in production: types from
            // scenarioFirst upwards and headquarters.
            if (type->id >= UnitTypeIds::scenarioFirst || type->code == UnitCodeHeadquarters) continue;
            troops.push_back(i);
        }
        return troops;
    }

    // Finds the row of a troop of country 0, as the dialog's order need not be that of the troop
    // list. Returns -1 if it is not shown; a caller must not hand that to selectRows, because
    // LB_SETSEL takes -1 as every row.
    int rowOf(const VNQCMyTroopDialog& d, int troop)
    {
        const auto shown = d.shownReturning();
        for (size_t r = 0; r < shown.size(); ++r)
            if (shown[r].country == 0 && shown[r].index == troop) return static_cast<int>(r);
        return -1;
    }

    // Replaces the selection and notifies the dialog once at the end, so that it sees the complete
    // set of rows and no stage in between.
    static void selectRows(HWND dialog, int id, std::initializer_list<int> rows)
    {
        HWND list = GetDlgItem(dialog, id);
        SendMessageA(list, LB_SETSEL, FALSE, -1);
        for (int r : rows) SendMessageA(list, LB_SETSEL, TRUE, r);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    }

    MessageBoxInterceptor boxes{IDNO};
    TempDir folder;
    std::optional<unitdialogs::RunningGame> running;
    std::optional<TestHostWindow> host;

private:
    std::string bundled_;
};

}  // namespace

// Registers two troops beside an older stored one, removes with one answer of each kind, and
// closes without saving. Removal treats the two sorts of entry differently: an older troop would
// be deleted, while one registered in this session goes back to the returning list and loses its
// mark there.
TEST_F(MyTroopRegistrationTest, RegistersReturnsAndDropsWhatIsNotSaved)
{
    const std::vector<int> troops = offered();
    ASSERT_GE(troops.size(), 3u);
    const int a = troops[0], b = troops[1];
    const std::string nameA = game().troop(0, a).name, nameB = game().troop(0, b).name;
    // An older stored troop, saved in the file.
    StoredTroop old{};
    old.used = 1;
    std::strcpy(old.name, "古参部隊");
    old.unitTypeId = game().troop(0, a).unitTypeId;
    old.strengths[0] = 10;
    old.id = 20200101000000LL;
    // Put in slot 7 and written to the file, so it is what must come back when the session is
    // dropped.
    game().myTroop(7) = old;
    game().writeMyTroopFile();

    VNQCMyTroopDialog dialog(&*host);
    size_t shownAtStart = 0;
    int storedAfterRegister = -1, countryAtStart = -1;
    bool marksAfterRegister = false, saveEnabled = false, returnedUnmarked = false, oldKept = false;
    std::vector<CapturedBox> removeQuestions;
    DialogScript script("マイ部隊登録", {[&](HWND d) {
                            shownAtStart = dialog.shownReturning().size();
                            countryAtStart = dialog.selectedCountry();
                            selectRows(d, D::ItemReturning, {rowOf(dialog, a), rowOf(dialog, b)});
                            sendClick(d, D::ItemRegister);
                            storedAfterRegister = static_cast<int>(dialog.shownRows().size());
                            // Registered troops stay in the returning list and are marked there,
                            // so both marks are checked and not the number of rows.
                            marksAfterRegister = dialog.returningMarked(0, a) && dialog.returningMarked(0, b);
                            saveEnabled = IsWindowEnabled(GetDlgItem(d, D::ItemSave)) != FALSE;
                            writeEditorShot(d, "mytroop_register");
                            // The old one and A's new entry: two questions, no to the
                            // first (keep the old one), yes to the second (A goes back).
                            std::vector<int> rows;
                            // A reference to the dialog's own rows, used only to find positions
                            // before the removal changes them.
                            const auto& shown = dialog.shownRows();
                            for (size_t r = 0; r < shown.size(); ++r) {
                                const StoredTroop& t = game().myTroop(shown[r]);
                                if (storedName(t) == "古参部隊" || storedName(t) == nameA) rows.push_back(static_cast<int>(r));
                            }
                            HWND list = GetDlgItem(d, D::ItemRoster);
                            SendMessageA(list, LB_SETSEL, FALSE, -1);
                            for (int r : rows) SendMessageA(list, LB_SETSEL, TRUE, r);
                            // Emptied so that the copy taken after the removal holds only the
                            // questions it asked.
                            boxes.clear();
                            boxes.queueAnswer(IDNO);
                            boxes.queueAnswer(IDYES);
                            sendClick(d, D::ItemRemove);
                            removeQuestions = boxes.boxes();
                            // Only A was sent back, so its mark is gone while B, not selected for
                            // removal, keeps its own.
                            returnedUnmarked = !dialog.returningMarked(0, a) && dialog.returningMarked(0, b);
                            oldKept = game().myTroop(7).used == 1;
                            // Close: yes, then no to the save question.
                            boxes.clear();
                            boxes.queueAnswer(IDYES);
                            boxes.queueAnswer(IDNO);
                            PostMessageA(d, WM_CLOSE, 0, 0);
                        }});
    dialog.run();
    ASSERT_TRUE(script.finished());
    EXPECT_EQ(countryAtStart, 0);
    EXPECT_EQ(shownAtStart, troops.size());
    // The older troop and the two new entries.
    EXPECT_EQ(storedAfterRegister, 3);
    EXPECT_TRUE(marksAfterRegister);
    EXPECT_TRUE(saveEnabled);
    ASSERT_EQ(removeQuestions.size(), 2u);
    EXPECT_EQ(removeQuestions[0].text, "古参部隊\n上記の部隊をマイ部隊から削除します。\nよろしいですか？");
    EXPECT_EQ(removeQuestions[1].text, nameA + "\n上記の部隊を帰還部隊へ戻します。\nよろしいですか？");
    EXPECT_TRUE(returnedUnmarked);
    EXPECT_TRUE(oldKept);
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, "マイ部隊登録を終了します。\nよろしいですか？");
    EXPECT_EQ(boxes.boxes()[1].text, "保存しないで終了しようとしています。\n保存しますか？");
    // Not saved: the store holds the file's one troop again.
    int used = 0;
    // Each comparison adds 0 or 1, so this counts the used slots. B was still registered at the
    // close, and a count of 1 shows that its entry was dropped as well.
    for (int i = 0; i < game().myTroopCapacity(); ++i) used += game().myTroop(i).used == 1;
    EXPECT_EQ(used, 1);
    EXPECT_EQ(storedName(game().myTroop(7)), "古参部隊");
}

// The returning list has its own neighbours: details opened for row 1 must be given the troops of
// rows 0 and 2 of that list. At least three troops are needed so that row 1 has one on each side.
TEST_F(MyTroopRegistrationTest, DetailsOfAReturningTroopStepThroughTheReturningList)
{
    const std::vector<int> troops = offered();
    ASSERT_GE(troops.size(), 3u);
    TroopDetailsRecorder details;
    VNQCMyTroopDialog dialog(&*host);
    std::vector<D::ReturningTroop> shown;
    DialogScript script("マイ部隊登録", {[&](HWND d) {
                            shown = dialog.shownReturning();
                            selectRows(d, D::ItemReturning, {1});
                            sendClick(d, D::ItemDetails);
                            boxes.clear();
                            boxes.queueAnswer(IDYES);
                            PostMessageA(d, WM_CLOSE, 0, 0);
                        }});
    dialog.run();
    ASSERT_TRUE(script.finished());
    ASSERT_GE(shown.size(), 3u);
    ASSERT_EQ(details.opened().size(), 1u);
    const OpenedTroopDetails& o = details.opened()[0];
    EXPECT_EQ(o.country, shown[1].country);
    EXPECT_EQ(o.index, shown[1].index);
    EXPECT_FALSE(o.fromCarried);
    EXPECT_EQ(o.previous, shown[0].index);
    EXPECT_EQ(o.next, shown[2].index);
    EXPECT_EQ(o.nextAfterStep, shown[2].index);
}

// A roster file the game could not read (a record cut short) is the
// user's: registering without saving leaves it as it is; saving writes the
// new roster and keeps the refused file under a name of its own.
TEST_F(MyTroopRegistrationTest, ARefusedRosterFileOutlivesTheDialog)
{
    const std::vector<int> troops = offered();
    ASSERT_FALSE(troops.empty());
    const std::string path = game().myTroopFilePath();
    // A header of 4 bytes giving a record size of 94, then 187 bytes where two records need 188,
    // so the second record lacks its last byte.
    std::vector<uint8_t> damaged(4 + 94 * 2 - 1, 0x5A);
    damaged[0] = 94;
    damaged[1] = damaged[2] = damaged[3] = 0;
    folder.write("mytroop.dat", damaged);
    EXPECT_FALSE(game().readMyTroopFile());
    // The first read reports the refused file with one box; the dialog's later read must not
    // repeat it.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    const std::string name = game().troop(0, troops[0]).name;

    // The pass without saving comes first because it needs the damaged file in place; the saving
    // pass replaces it.
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved" : "not saved");
        boxes.clear();
        VNQCMyTroopDialog dialog(&*host);
        DialogScript script("マイ部隊登録", {[&](HWND d) {
                                selectRows(d, D::ItemReturning, {rowOf(dialog, troops[0])});
                                sendClick(d, D::ItemRegister);
                                if (save) {
                                    boxes.queueAnswer(IDYES);
                                    sendClick(d, D::ItemSave);
                                }
                                boxes.queueAnswer(IDYES);  // close
                                boxes.queueAnswer(IDNO);   // unsaved: do not save
                                PostMessageA(d, WM_CLOSE, 0, 0);
                            }});
        dialog.run();
        ASSERT_TRUE(script.finished());
        if (!save) {
            EXPECT_EQ(TempDir::read(path), damaged);
            // This value from GetFileAttributes means that there is no such file: as long as
            // nothing is saved, no copy is set aside.
            EXPECT_EQ(GetFileAttributesA(folder.file("mytroop_damaged.dat").c_str()), INVALID_FILE_ATTRIBUTES);
            // The closing read of the refused file is not reported again.
            for (const CapturedBox& b : boxes.boxes()) EXPECT_EQ(b.text.find("壊れて"), std::string::npos) << b.text;
            // The refused file cannot refill the store, so it is emptied by hand. The saving pass
            // then starts with free slots and its troop lands in slot 0, where the check looks for
            // it.
            for (int i = 0; i < game().myTroopCapacity(); ++i) game().clearMyTroop(i);
            continue;
        }
        // The refused file must be kept byte for byte under its other name, and the user must be
        // told that name in one of the boxes.
        EXPECT_EQ(TempDir::read(folder.file("mytroop_damaged.dat")), damaged);
        VNQCTroopRoster check(100);
        ASSERT_TRUE(check.readFile(path, 100));
        EXPECT_EQ(check.entry(0).used, 1);
        EXPECT_EQ(storedName(check.entry(0)), name);
        bool told = false;
        for (const CapturedBox& b : boxes.boxes()) told |= b.text.find("mytroop_damaged.dat") != std::string::npos;
        EXPECT_TRUE(told);
    }
}

TEST_F(MyTroopRegistrationTest, ASavedRegistrationKeepsTheTroopAndItsNewIdentity)
{
    const std::vector<int> troops = offered();
    ASSERT_FALSE(troops.empty());
    TroopRecord& t = game().troop(0, troops[0]);
    // Clears any identity from an earlier registration, so that the dialog has to make a new one
    // from the clock.
    t.storedTroopId = 0;
    const std::string name = t.name;
    VNQCMyTroopDialog dialog(&*host);
    DialogScript script("マイ部隊登録", {[&](HWND d) {
                            selectRows(d, D::ItemReturning, {rowOf(dialog, troops[0])});
                            sendClick(d, D::ItemRegister);
                            boxes.queueAnswer(IDYES);
                            sendClick(d, D::ItemSave);
                            boxes.queueAnswer(IDYES);
                            PostMessageA(d, WM_CLOSE, 0, 0);
                        }});
    dialog.run();
    ASSERT_TRUE(script.finished());
    VNQCTroopRoster check(100);
    ASSERT_TRUE(check.readFile(game().myTroopFilePath(), 100));
    const StoredTroop& s = check.entry(0);
    ASSERT_EQ(s.used, 1);
    EXPECT_EQ(storedName(s), name);
    EXPECT_EQ(s.unitTypeId, t.unitTypeId);
    // The record holds its slot number plus one, so slot 0 is stored as 1.
    EXPECT_EQ(s.slotPlusOne, 1);
    EXPECT_EQ(s.memberCount(), t.memberCount());
    // Today's date and time as YYYYMMDDhhmmss.
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // Packs the date into eight digits: 7 March 2025 gives 20250000 + 300 + 7 = 20250307.
    const long long today = now.wYear * 10000LL + now.wMonth * 100 + now.wDay;
    // Dividing by 1000000 drops the six digits of the time, so 20250307142530 becomes 20250307 and
    // only the date is compared.
    EXPECT_EQ(s.id / 1000000, today) << s.id;
    // The save question, then the close without a second save question.
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, "マイ部隊を保存します。\nよろしいですか？");
}

// A troop that carries the identity of a stored entry must replace that entry after a question,
// not be added beside it. Slot and identity stay as they were, and the name comes from the troop
// in the game.
TEST_F(MyTroopRegistrationTest, AReturningTwinAsksToOverwriteAndKeepsItsSlot)
{
    const std::vector<int> troops = offered();
    ASSERT_FALSE(troops.empty());
    TroopRecord& t = game().troop(0, troops[0]);
    t.storedTroopId = 20250505050505LL;
    StoredTroop twin{};
    twin.used = 1;
    std::strcpy(twin.name, "出撃前");
    twin.unitTypeId = t.unitTypeId;
    for (int k = 0; k < 4; ++k) twin.strengths[k] = 10;
    // The shared identity is what makes this entry the troop's twin; name and members differ on
    // purpose, so a replaced entry can be recognised.
    twin.id = t.storedTroopId;
    twin.slotPlusOne = 4;
    game().myTroop(3) = twin;
    VNQCMyTroopDialog dialog(&*host);
    // The question is a modal dialog of its own, so it is answered by a nested action, which then
    // posts the close to the registration dialog behind it.
    NestedDialogAction overwrite("上書き確認", [&](HWND o) {
        writeEditorShot(o, "mytroop_overwrite");
        clickDialogItem(o, VNQCMyTroopOverwriteDialog::ItemOverwrite);
        PostMessageA(dialog.hwnd, WM_CLOSE, 0, 0);
    });
    DialogScript script("マイ部隊登録", {[&](HWND d) {
                            selectRows(d, D::ItemReturning, {rowOf(dialog, troops[0])});
                            // Posted for the same reason as the rename: a sent command would hold
                            // this step until the overwrite dialog had closed.
                            PostMessageA(d, WM_COMMAND, MAKEWPARAM(D::ItemRegister, BN_CLICKED),
                                         reinterpret_cast<LPARAM>(GetDlgItem(d, D::ItemRegister)));
                        }});
    boxes.queueAnswer(IDYES);
    boxes.queueAnswer(IDYES);  // save on closing
    dialog.run();
    ASSERT_TRUE(overwrite.done());
    // No second entry: the twin's slot took the troop.
    EXPECT_EQ(dialog.shownRows().size(), 1u);
    const StoredTroop& s = game().myTroop(3);
    EXPECT_EQ(storedName(s), std::string(t.name));
    EXPECT_EQ(s.slotPlusOne, 4);
    EXPECT_EQ(s.id, 20250505050505LL);
}

// The register button depends on the number of selected troops against the free slots: 99 + 1 =
// 100 fits the store, 99 + 2 = 101 does not.
TEST_F(MyTroopRegistrationTest, TheRegisterButtonWaitsForRoomInTheStore)
{
    const std::vector<int> troops = offered();
    ASSERT_GE(troops.size(), 2u);
    // 99 of 100 slots used: one more fits, two do not.
    for (int i = 0; i < 99; ++i) {
        StoredTroop s{};
        s.used = 1;
        std::snprintf(s.name, sizeof s.name, "予備%02d", i);
        s.unitTypeId = game().troop(0, troops[0]).unitTypeId;
        s.strengths[0] = 10;
        // Each filler gets a number of its own, 1000 to 1098, so that no two of them share an
        // identity.
        s.id = 1000 + i;
        game().myTroop(i) = s;
    }
    VNQCMyTroopDialog dialog(&*host);
    bool twoOff = false, oneOn = false;
    DialogScript script("マイ部隊登録", {[&](HWND d) {
                            selectRows(d, D::ItemReturning, {0, 1});
                            twoOff = !IsWindowEnabled(GetDlgItem(d, D::ItemRegister));
                            selectRows(d, D::ItemReturning, {1});
                            oneOn = IsWindowEnabled(GetDlgItem(d, D::ItemRegister)) != FALSE;
                            boxes.queueAnswer(IDYES);
                            boxes.queueAnswer(IDNO);
                            PostMessageA(d, WM_CLOSE, 0, 0);
                        }});
    dialog.run();
    ASSERT_TRUE(script.finished());
    EXPECT_TRUE(twoOff);
    EXPECT_TRUE(oneOn);
}

// An identity is the local time written as fourteen digits, raised by one until it is not among
// those in use. The check allows for the clock moving on between the two calls.
TEST(MyTroopIdentity, ANewIdentityIsTheLocalTimeRaisedPastThoseInUse)
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const long long first = VNQCMyTroopDialog::newTroopIdentity({});
    const long long date = now.wYear * 10000LL + now.wMonth * 100 + now.wDay;
    EXPECT_EQ(first / 1000000, date);
    // With no identity in use the time is taken as it is, so the last six digits are a time of
    // day, at most 235959.
    EXPECT_LT(first % 1000000, 240000);
    // In the same second first and first + 1 are taken, so the result is first + 2. If the clock
    // has reached first + 3, that is taken too and the result is first + 4; a later time is free
    // as it stands.
    const long long next = VNQCMyTroopDialog::newTroopIdentity({first, first + 1, first + 3});
    // Within the same second (or the next), the next free number.
    EXPECT_TRUE(next == first + 2 || next >= first + 4) << first << " " << next;
}

// The end of a game won by the user's side offers its survivors to the
// store: a question, and on Yes the registration with them; nothing is
// offered while the game is undecided or when no user troop is left.
TEST_F(MyTroopRegistrationTest, AWonGameOffersItsSurvivorsAndYesOpensTheRegistration)
{
    // Without a troop to offer, the refusals below would be due to the empty list and not to the
    // undecided game.
    ASSERT_FALSE(offered().empty());
    EXPECT_FALSE(offersTroopRegistration(game()));
    offerTroopRegistration(&*host);
    EXPECT_TRUE(boxes.boxes().empty());

    // Sets the victory directly instead of playing to it; the next line makes sure the game reads
    // this state as a win for the user.
    game().country(0).victoryState = 3;
    ASSERT_TRUE(game().isUserVictorious());
    EXPECT_TRUE(offersTroopRegistration(game()));
    boxes.queueAnswer(IDNO);
    offerTroopRegistration(&*host);
    // A No ends the matter with this one question, and the registration does not open.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "生き残った部隊をマイ部隊に登録しますか？");
    EXPECT_EQ(boxes.boxes()[0].caption, "確認");

    boxes.clear();
    boxes.queueAnswer(IDYES);
    size_t shown = 0;
    DialogScript script("マイ部隊登録", {[&](HWND d) {
                            // Counts the rows of the list box itself, so the troops must have
                            // reached the screen and not only the dialog's data.
                            shown = SendMessageA(GetDlgItem(d, D::ItemReturning), LB_GETCOUNT, 0, 0);
                            boxes.queueAnswer(IDYES);  // the closing question
                            PostMessageA(d, WM_CLOSE, 0, 0);
                        }});
    offerTroopRegistration(&*host);
    EXPECT_TRUE(script.finished());
    // At least, not exactly: offered counts country 0 alone, and the list can hold troops of other
    // countries as well.
    EXPECT_GE(shown, offered().size());

    // Removes the troops of country 0 and of each other country the user controls. The victory
    // stands, so the missing survivors are the only reason left for making no offer.
    for (int i = 0; i < game().troopCount(0); ++i) game().troop(0, i).used = 0;
    for (int c = 1; c < kCountryCount; ++c)
        if (game().country(c).control == ControlUser)
            for (int i = 0; i < game().troopCount(c); ++i) game().troop(c, i).used = 0;
    EXPECT_FALSE(offersTroopRegistration(game()));
}
