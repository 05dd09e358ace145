// The rule-slot and ratio-preset lists run modally over a game object whose
// data folder is a fresh one (its rule and product folders empty, the
// windows' pictures copied in), driven by the messages of the user's clicks
// and key presses from inside their modal loops: what an edit writes to
// the game and to its file, what a cancel or a refused total leaves, and
// what a damaged preset file loads as.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/editors/ruleitems.h"
#include "game/editors/slotlistwindows.h"
#include "tests/editors/editortestkit.h"
#include "tests/support/dialogscript.h"
#include "tests/support/gameharness.h"
#include "tests/support/host.h"
#include "tests/support/msgbox.h"
#include "tests/support/tempdir.h"

namespace {

// Drives the list windows through real window messages and checks the game's data and the files
// afterwards. run() does not return until the list is closed, so handlers for the list and for the
// dialog it opens are set up before it, note what they see in local variables, and the
// expectations follow once run() is back. A handler in the nested dialog ends by posting the close
// command to the list, since the outer loop would otherwise go on waiting. The fixture gives the
// tests a loaded game, a temporary data folder and a parent window.
constexpr int kRuleNameEdit = 1157;
constexpr int kRuleOk = 1155;
constexpr int kRuleCancel = 1156;

// Keeps only the date half of the stamp. The time of a save cannot be foretold to the second, so
// the tests compare the date and check just the form of the time with isStampTime.
std::string today()
{
    std::string date, time;
    localStamp(date, time);
    return date;
}

// Accepts a text shaped like "03:04:05": eight characters, colons at 2 and 5, a digit at each end.
// The length is tested first, so the indexing stays within the string, and the casts keep a
// negative char out of isdigit.
bool isStampTime(const std::string& t)
{
    return t.size() == 8 && t[2] == ':' && t[5] == ':' && std::isdigit(static_cast<unsigned char>(t[0])) &&
           std::isdigit(static_cast<unsigned char>(t[7]));
}

// Gives the whole file as one string, so that two readings can be compared byte for byte. The
// callers assert that the first reading is not empty, as two empty ones would also compare equal.
std::string fileText(const std::string& path)
{
    const auto bytes = TempDir::read(path);
    return std::string(bytes.begin(), bytes.end());
}

// Sent, not posted, so the window has dealt with the click before the next line looks at it. A
// click that opens a modal dialog would hold the caller here until that dialog closes, which is
// why the double clicks below are posted.
void sendClick(HWND dialog, int id, int code = BN_CLICKED)
{
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Typing into an edit as the keyboard does: the old text selected and
// replaced character by character.
void typeInto(HWND dialog, int id, const char* text)
{
    HWND edit = GetDlgItem(dialog, id);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    // Backspace deletes the selection by itself, so an empty text still clears the field. The
    // ratio case with only "100" for air relies on that for the other two fields.
    SendMessageA(edit, WM_CHAR, VK_BACK, 0);
    for (const char* c = text; *c; ++c) SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(*c), 0);
}

// Looks the row's button up by its command id and reads its flag. A missing control or one of
// another class also gives false, so a check that a row is unlit says more when paired with one
// that another row is lit.
bool rowHighlighted(HWND list, int row)
{
    HWND item = GetDlgItem(list, VNQCSlotListWindow::CmdFirstRow + row);
    auto* button = item ? dynamic_cast<VNQCSlotRowButton*>(ktCWindow::fromHandle(item)) : nullptr;
    return button && button->highlighted;
}

// Members are destroyed in reverse order of declaration: the host window first, then the game,
// then the temporary folder, then the message box interceptor. Moving the folder below the harness
// would delete it while the game still exists.
class SlotListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness.emplace(PlayNormal);
        // The map is loaded before the data folder is switched, because the fresh folder receives
        // only three pictures and otherwise empty folders.
        ASSERT_TRUE(harness->loadBundledMap("strait.dm3"));
        bundled_ = programFolder();
        // The subfolders have to exist first: neither CopyFileA below nor a CreateFileA in a test
        // makes a missing folder.
        CreateDirectoryA(folder.file("zqbmp").c_str(), nullptr);
        CreateDirectoryA(folder.file("zqrule").c_str(), nullptr);
        CreateDirectoryA(folder.file("zqproduct").c_str(), nullptr);
        for (const char* picture : {"slot_rule.bmp", "slot_think.bmp", "Q3-edit_btn.bmp"})
            ASSERT_TRUE(CopyFileA((bundled_ + "zqbmp\\" + picture).c_str(),
                                  folder.file(std::string("zqbmp\\") + picture).c_str(), FALSE))
                << picture;
        // The switch comes before the two loads, so the slots and presets are read from the empty
        // folders and start unset, whatever the program's own folder holds.
        setDataFolderOverride(folder.path());
        game().ruleSlots().load(PlayNormal);
        game().ratioPresets().load();
        host.emplace(800, 600);
    }
    // The override is set outside the fixture's members and does not end with them. Without this,
    // later code would go on looking in a folder that is deleted with the fixture.
    void TearDown() override { setDataFolderOverride(bundled_); }
    VNQCGame& game() { return harness->game(); }

    // Answers message boxes with OK and keeps their captions and texts, so a refusal does not
    // leave a modal loop waiting for a person and can be checked afterwards.
    MessageBoxInterceptor boxes{IDOK};
    TempDir folder;
    std::optional<GameHarness> harness;
    std::optional<TestHostWindow> host;

private:
    std::string bundled_;
};

}  // namespace

// Control passes from the list's first step to the posted double click, from there into the rule
// dialog's action, and back to the list through the posted close. Row 5 is clicked only once on
// the way, to show that selecting a row neither edits nor saves it.
TEST_F(SlotListTest, ADoubleClickEditsItsRowAndTheConfirmedSlotIsStampedAndWritten)
{
    VNQCRuleSlotWindow window(&*host);
    bool sawEmptyRow = false, highlightOn5 = false, highlightOn7 = false, oldHighlightGone = false;
    bool editedTheWorkingCopy = false;
    NestedDialogAction edit("ルール編集", [&](HWND rules) {
        // The dialog works on a copy: the slot is still empty.
        editedTheWorkingCopy = game().ruleSlots().slot(11).name.empty();
        SetDlgItemTextA(rules, kRuleNameEdit, "演習ルール");
        // Picks choice 1 of rule 3, which has to come out as rules[3] == 1 in the slot after OK.
        clickControl(findDescendant(rules, ruleChoiceButtonId(3, 1)));  // 索敵 あり
        clickDialogItem(rules, kRuleOk);
        // The list is still inside the command that opened this dialog, so the close is posted for
        // its loop to take up, not sent into the unfinished handler.
        PostMessageA(window.hwnd, WM_COMMAND, MAKEWPARAM(VNQCSlotListWindow::CmdClose, BN_CLICKED), 0);
    });
    DialogScript script("ルール作成", {[&](HWND list) {
                            std::string name, date, time;
                            window.rowTexts(7, name, date, time);
                            sawEmptyRow = name.empty();
                            writeEditorShot(list, "slot_rule_list");
                            sendClick(list, VNQCSlotListWindow::CmdFirstRow + 5);
                            // Row 0 is selected when the list opens, so the click has to light row
                            // 5 and also put row 0 out.
                            highlightOn5 = rowHighlighted(list, 5) && !rowHighlighted(list, 0);
                            writeEditorShot(list, "slot_rule_row5");
                            // Posted so that this step can return. Sent, it would stay here for as
                            // long as the rule dialog is open.
                            PostMessageA(list, WM_COMMAND,
                                         MAKEWPARAM(VNQCSlotListWindow::CmdFirstRow + 7, BN_DOUBLECLICKED),
                                         reinterpret_cast<LPARAM>(GetDlgItem(list, VNQCSlotListWindow::CmdFirstRow + 7)));
                        },
                        [&](HWND list) {
                            // Inside the rule dialog's loop, or after it.
                            highlightOn7 = rowHighlighted(list, 7);
                            oldHighlightGone = !rowHighlighted(list, 5);
                        }});
    // 1 is the result of the close command. WM_CLOSE and a right click give 0, as a later test
    // checks.
    EXPECT_EQ(window.run(), 1);
    EXPECT_TRUE(edit.done());
    EXPECT_TRUE(sawEmptyRow);
    EXPECT_TRUE(highlightOn5);
    EXPECT_TRUE(highlightOn7);
    EXPECT_TRUE(oldHighlightGone);
    EXPECT_TRUE(editedTheWorkingCopy);
    EXPECT_EQ(window.selectedRow(), 7);

    // Row 7 is slot 11; no other slot changed.
    const RuleSlot& slot = game().ruleSlots().slot(11);
    EXPECT_EQ(slot.name, "演習ルール");
    EXPECT_EQ(slot.date, today());
    EXPECT_TRUE(isStampTime(slot.time)) << slot.time;
    // The slot numbers run four ahead of the rows: row 7 is slot 11, and row 5, which was only
    // clicked, is slot 9.
    EXPECT_EQ(slot.rules.ruleClass, 11);
    EXPECT_EQ(slot.rules.rules[3], 1);
    EXPECT_TRUE(game().ruleSlots().slot(9).name.empty());
    // The file holds what the slot holds; only slot 11's file was written.
    const RuleSlot written = VNQCRuleSlots::readSlotFile(folder.file("zqrule\\class11.rul"), 11);
    EXPECT_EQ(written.name, "演習ルール");
    EXPECT_EQ(written.date, slot.date);
    EXPECT_EQ(written.time, slot.time);
    // Compares the whole rule array, so a rule lost or shifted in the file shows up even if rule 3
    // came through.
    EXPECT_EQ(std::memcmp(written.rules.rules, slot.rules.rules, sizeof slot.rules.rules), 0);
    // Slot 9 belongs to the row clicked once and slot 4 to the row selected at the start. Neither
    // was confirmed in the dialog, so neither may have a file.
    EXPECT_EQ(GetFileAttributesA(folder.file("zqrule\\class9.rul").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA(folder.file("zqrule\\class4.rul").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(SlotListTest, ACancelledEditKeepsTheSlotItsStampAndItsFile)
{
    // A reference into the game's own slots, so the checks after run() see any change the window
    // made.
    RuleSlot& slot = game().ruleSlots().slot(4);
    slot.name = "旧ルール";
    slot.date = "2020/01/02";
    slot.time = "03:04:05";
    // Set to 1 so that choice 0, clicked in the dialog below, is a real change for the cancel to
    // throw away.
    slot.rules.rules[12] = 1;
    ASSERT_TRUE(game().ruleSlots().save(4, nullptr));
    const std::string before = fileText(folder.file("zqrule\\class4.rul"));
    ASSERT_FALSE(before.empty());

    VNQCRuleSlotWindow window(&*host);
    NestedDialogAction cancel("ルール編集", [&](HWND rules) {
        SetDlgItemTextA(rules, kRuleNameEdit, "変更");
        clickControl(findDescendant(rules, ruleChoiceButtonId(12, 0)));
        clickDialogItem(rules, kRuleCancel);
        PostMessageA(window.hwnd, WM_COMMAND, MAKEWPARAM(VNQCSlotListWindow::CmdClose, BN_CLICKED), 0);
    });
    DialogScript script("ルール作成", {[&](HWND list) {
                            writeEditorShot(list, "slot_rule_named");
                            // Row 0 is selected at the start; the edit button edits it.
                            clickDialogItem(list, VNQCSlotListWindow::CmdEdit);
                        }});
    // The result tells how the list was closed, not whether anything was edited: it is 1 here too,
    // although the rule dialog was cancelled.
    EXPECT_EQ(window.run(), 1);
    EXPECT_TRUE(cancel.done());
    EXPECT_EQ(slot.name, "旧ルール");
    EXPECT_EQ(slot.date, "2020/01/02");
    EXPECT_EQ(slot.time, "03:04:05");
    EXPECT_EQ(slot.rules.rules[12], 1);
    EXPECT_EQ(fileText(folder.file("zqrule\\class4.rul")), before);
}

// Three ways out are tried, each on a newly built window: a close request, a right click on the
// list itself, and one on a child control. Each must give 0, unlike the close command.
TEST_F(SlotListTest, ARightClickOrACloseRequestEndsTheListWithNothing)
{
    for (UINT message : {static_cast<UINT>(WM_CLOSE), static_cast<UINT>(WM_RBUTTONDOWN)}) {
        VNQCRatioPresetWindow window(&*host);
        DialogScript script("構成比率", {[&](HWND list) { PostMessageA(list, message, 0, 0); }});
        EXPECT_EQ(window.run(), 0) << message;
        EXPECT_TRUE(script.finished());
    }
    VNQCRatioPresetWindow window(&*host);
    // A right click on a row reaches the window as its child's notice.
    DialogScript script("構成比率", {[&](HWND list) {
                            // For this notice the low word of wParam holds the child's mouse
                            // message and lParam the cursor position, here x 20 and y 60 in the
                            // list's client area.
                            PostMessageA(list, WM_PARENTNOTIFY, MAKEWPARAM(WM_RBUTTONDOWN, 0), MAKELPARAM(20, 60));
                        }});
    EXPECT_EQ(window.run(), 0);
}

// Each case takes the next row, and so its own preset and file: the third case works on row 2 and
// prousr02.dat. A refused case can then expect that its file does not exist, whatever the earlier
// cases saved.
TEST_F(SlotListTest, TheRatioDialogTakesOnlySharesThatAddUpToHundred)
{
    struct Case {
        const char* air;
        const char* land;
        const char* sea;
        const char* name;
        bool accepted;
        int wantAir, wantLand, wantSea;
    } cases[] = {
        {"30", "30", "40", "均衡型", true, 30, 30, 40},
        {"30", "30", "30", "不足", false, 0, 0, 0},
        {"100", "", "", "航空", true, 100, 0, 0},  // an empty field counts 0
        {"60", "50", "0", "超過", false, 0, 0, 0},
        {"0", "0", "100", "", true, 0, 0, 100},  // an empty name is taken too
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RatioPreset& preset = *game().ratioPresets().find(VNQCRatioPresetWindow::kFirstNumber + row);
        // The temporary is built before the assignment, so preset.number on the right is still the
        // old one and is kept. The shares 10, 20 and 70 differ from those of every accepted case,
        // so an edit that did not arrive cannot pass as one that did. Nothing is saved here, so
        // the row still has no file.
        preset = RatioPreset{"前の名前", "2019/09/09", "09:09:09", preset.number, 10, 20, 70};
        // One interceptor serves all the cases. Without clearing, the box from the 90 case would
        // still be counted in the 110 case, which expects exactly one.
        boxes.clear();
        VNQCRatioPresetWindow window(&*host);
        std::string totalShown;
        bool openAfterOk = false;
        NestedDialogAction act("構成比率設定", [&](HWND d) {
            typeInto(d, VNQCRatioDialog::ItemAir, c.air);
            typeInto(d, VNQCRatioDialog::ItemLand, c.land);
            typeInto(d, VNQCRatioDialog::ItemSea, c.sea);
            SetDlgItemTextA(d, VNQCRatioDialog::ItemName, c.name);
            // Read before OK is clicked, so it shows that typing alone brings the total up to
            // date.
            totalShown = itemText(d, VNQCRatioDialog::ItemTotal);
            if (row == 0) writeEditorShot(d, "ratio_dialog");
            sendClick(d, VNQCRatioDialog::ItemOk);
            // A refused total has to leave the dialog on the screen, and an accepted one has to
            // close it. The handle is checked first because the window may already be gone.
            openAfterOk = IsWindow(d) && IsWindowVisible(d);
            // A dialog that stayed open has to be cancelled here, or its loop would keep the list,
            // and with it run(), from ending.
            if (openAfterOk) sendClick(d, VNQCRatioDialog::ItemCancel);
            PostMessageA(window.hwnd, WM_COMMAND, MAKEWPARAM(VNQCSlotListWindow::CmdClose, BN_CLICKED), 0);
        });
        const int target = row;
        DialogScript script("構成比率", {[&](HWND list) {
                                // The click only selects the row. The edit button then opens
                                // whichever row is selected.
                                sendClick(list, VNQCSlotListWindow::CmdFirstRow + target);
                                clickDialogItem(list, VNQCSlotListWindow::CmdEdit);
                            }});
        EXPECT_EQ(window.run(), 1);
        ASSERT_TRUE(act.done());
        // atoi gives 0 for an empty text, which matches how the dialog counts an empty field:
        // "100", "" and "" make 100.
        const int total = std::atoi(c.air) + std::atoi(c.land) + std::atoi(c.sea);
        char wantTotal[32];
        // The number is padded to four places, so 90 is expected with two spaces before it and 100
        // with one.
        std::snprintf(wantTotal, sizeof wantTotal, "合計%4d", total);
        EXPECT_EQ(totalShown, wantTotal);
        const std::string file = folder.file("zqproduct\\prousr0" + std::to_string(row) + ".dat");
        if (c.accepted) {
            EXPECT_FALSE(openAfterOk);
            EXPECT_TRUE(boxes.boxes().empty());
            EXPECT_EQ(preset.name, c.name);
            EXPECT_EQ(preset.air, c.wantAir);
            EXPECT_EQ(preset.land, c.wantLand);
            EXPECT_EQ(preset.sea, c.wantSea);
            EXPECT_EQ(preset.date, today());
            EXPECT_TRUE(isStampTime(preset.time));
            // Reads the file afresh with the static reader, so the values come from the disk and
            // not from the preset in memory.
            const RatioPreset written = VNQCRatioPresets::readPresetFile(file, preset.number);
            EXPECT_EQ(written.name, c.name);
            EXPECT_EQ(written.air, c.wantAir);
            EXPECT_EQ(written.land, c.wantLand);
            EXPECT_EQ(written.sea, c.wantSea);
            EXPECT_EQ(written.date, preset.date);
            // A row without a name shows as empty, its shares kept.
            std::string name, date, time;
            window.rowTexts(row, name, date, time);
            EXPECT_EQ(name, c.name);
        } else {
            EXPECT_TRUE(openAfterOk);
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].caption, "注意");
            EXPECT_EQ(boxes.boxes()[0].text, "生産割合の設定で空陸海の合計が100になるよう設定してください。");
            EXPECT_EQ(preset.name, "前の名前");
            EXPECT_EQ(preset.air, 10);
            EXPECT_EQ(preset.sea, 70);
            EXPECT_EQ(preset.date, "2019/09/09");
            // A refusal must stop before the write as well: the preset in memory keeps its old
            // values and no file appears.
            EXPECT_EQ(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES);
        }
        ++row;
    }
}

TEST_F(SlotListTest, TheRatioDialogShowsThePresetAndFitsItsCaption)
{
    // Number 105 is row 5, the row double-clicked below. Only the name and the shares are filled
    // in, so the date stays empty as loaded and can show at the end whether anything was stamped.
    RatioPreset& preset = *game().ratioPresets().find(105);
    preset.name = "海軍重視";
    preset.air = 15;
    preset.land = 25;
    preset.sea = 60;
    VNQCRatioPresetWindow window(&*host);
    std::string name, air, land, sea, total;
    int windowWidth = 0, captionNeeds = 0;
    NestedDialogAction look("構成比率設定", [&](HWND d) {
        name = itemText(d, VNQCRatioDialog::ItemName);
        air = itemText(d, VNQCRatioDialog::ItemAir);
        land = itemText(d, VNQCRatioDialog::ItemLand);
        sea = itemText(d, VNQCRatioDialog::ItemSea);
        total = itemText(d, VNQCRatioDialog::ItemTotal);
        RECT r{};
        GetWindowRect(d, &r);
        windowWidth = r.right - r.left;
        NONCLIENTMETRICSA metrics{};
        // The size has to be set before the call, since Windows uses it to tell which form of the
        // structure it is to fill.
        metrics.cbSize = sizeof metrics;
        SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        HFONT font = CreateFontIndirectA(&metrics.lfCaptionFont);
        HDC dc = GetDC(d);
        // The width is measured in the system's caption font, which a window's device context does
        // not have selected by default. The old object goes back in before the font is deleted,
        // because a font still selected into a context must not be deleted.
        HGDIOBJ old = SelectObject(dc, font);
        SIZE extent{};
        // The length is a count of bytes, as this form of the call expects, so strlen fits
        // although the title is made of multi-byte characters.
        GetTextExtentPoint32A(dc, "構成比率設定", static_cast<int>(std::strlen("構成比率設定")), &extent);
        SelectObject(dc, old);
        ReleaseDC(d, dc);
        DeleteObject(font);
        // The title beside the icon and three frame buttons.
        captionNeeds = extent.cx + GetSystemMetrics(SM_CXSMICON) + 3 * metrics.iCaptionWidth;
        writeEditorShot(d, "ratio_dialog_filled");
        sendClick(d, VNQCRatioDialog::ItemCancel);
        PostMessageA(window.hwnd, WM_COMMAND, MAKEWPARAM(VNQCSlotListWindow::CmdClose, BN_CLICKED), 0);
    });
    DialogScript script("構成比率", {[&](HWND list) {
                            writeEditorShot(list, "slot_ratio_list");
                            PostMessageA(list, WM_COMMAND, MAKEWPARAM(VNQCSlotListWindow::CmdFirstRow + 5, BN_DOUBLECLICKED),
                                         reinterpret_cast<LPARAM>(GetDlgItem(list, VNQCSlotListWindow::CmdFirstRow + 5)));
                        }});
    EXPECT_EQ(window.run(), 1);
    ASSERT_TRUE(look.done());
    EXPECT_EQ(name, "海軍重視");
    EXPECT_EQ(air, "15");
    EXPECT_EQ(land, "25");
    EXPECT_EQ(sea, "60");
    // Filled at the start, the total is shown without any typing.
    EXPECT_EQ(total, "合計 100");
    EXPECT_GE(windowWidth, captionNeeds);
    // Cancel changed nothing.
    EXPECT_EQ(preset.sea, 60);
    // The date is still empty, so the cancelled dialog has not stamped the preset.
    EXPECT_TRUE(preset.date.empty());
}

// Raw files are written first and then loaded through the game, so the expected shares are what
// the loader makes of them. At the end the first one is opened in the dialog as well.
TEST_F(SlotListTest, ADamagedPresetFileLoadsItsSharesWithinZeroToHundred)
{
    struct Case {
        const char* file;
        int air, land, sea;
    } cases[] = {
        // -5 is held to 0 (as a byte it would read 251 and swamp the others).
        {"Name=壊れ\r\n航空部隊=-5\r\n陸上部隊=50\r\n海上部隊=50\r\n", 0, 50, 50},
        // 300 is held to 100; the total is then brought back to 100.
        {"Name=過大\r\n航空部隊=300\r\n陸上部隊=0\r\n海上部隊=0\r\n", 100, 0, 0},
        // Cut short after the name: no shares, all to land.
        {"Name=途中", 0, 100, 0},
    };
    int row = 0;
    for (const Case& c : cases) {
        const std::string path = folder.file("zqproduct\\prousr0" + std::to_string(row) + ".dat");
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD done = 0;
        // Only the text itself is written, without a terminating zero, so the third file really
        // ends in the middle, after its name.
        WriteFile(h, c.file, static_cast<DWORD>(std::strlen(c.file)), &done, nullptr);
        // The file was opened without sharing, so it has to be closed before load() can open it.
        CloseHandle(h);
        ++row;
    }
    // The load in SetUp ran over an empty folder. This second one is what reads the files just
    // written.
    game().ratioPresets().load();
    // By now row holds the number of cases, 3, so presets 100 to 102 are checked against cases 0
    // to 2.
    for (int r = 0; r < row; ++r) {
        const RatioPreset* p = game().ratioPresets().find(100 + r);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->air, cases[r].air) << r;
        EXPECT_EQ(p->land, cases[r].land) << r;
        EXPECT_EQ(p->sea, cases[r].sea) << r;
    }
    // The dialog shows the held shares.
    VNQCRatioPresetWindow window(&*host);
    std::string air, total;
    NestedDialogAction look("構成比率設定", [&](HWND d) {
        air = itemText(d, VNQCRatioDialog::ItemAir);
        total = itemText(d, VNQCRatioDialog::ItemTotal);
        sendClick(d, VNQCRatioDialog::ItemCancel);
        PostMessageA(window.hwnd, WM_COMMAND, MAKEWPARAM(VNQCSlotListWindow::CmdClose, BN_CLICKED), 0);
    });
    // Row 0 is selected at the start, so the edit button opens the first case, whose air share of
    // -5 has to appear as 0 and whose total is 0 + 50 + 50.
    DialogScript script("構成比率", {[&](HWND list) { clickDialogItem(list, VNQCSlotListWindow::CmdEdit); }});
    EXPECT_EQ(window.run(), 1);
    EXPECT_EQ(air, "0");
    EXPECT_EQ(total, "合計 100");
}

TEST_F(SlotListTest, AFailedWriteKeepsTheOldPresetFileAndSaysSo)
{
    RatioPreset& preset = *game().ratioPresets().find(101);
    preset = RatioPreset{"保存済", "2018/08/08", "08:08:08", preset.number, 20, 40, 40};
    // A good file has to be there first, so that the test can tell an untouched file from one cut
    // short or removed.
    ASSERT_TRUE(game().ratioPresets().save(101, nullptr));
    const std::string path = folder.file("zqproduct\\prousr01.dat");
    const std::string before = fileText(path);
    ASSERT_FALSE(before.empty());
    // Held open by another program, the file can be neither replaced nor
    // removed.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // The handle shares reading only, so fileText can still read the file while writing and
    // deleting are refused. Without a valid handle the save would go through and the test would
    // show nothing.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    boxes.clear();
    VNQCRatioPresetWindow window(&*host);
    NestedDialogAction act("構成比率設定", [&](HWND d) {
        // 50, 50 and 0 add up to 100, so the dialog accepts the shares and the one box expected
        // below comes from the failed write, not from the total.
        typeInto(d, VNQCRatioDialog::ItemAir, "50");
        typeInto(d, VNQCRatioDialog::ItemLand, "50");
        typeInto(d, VNQCRatioDialog::ItemSea, "0");
        sendClick(d, VNQCRatioDialog::ItemOk);
        PostMessageA(window.hwnd, WM_COMMAND, MAKEWPARAM(VNQCSlotListWindow::CmdClose, BN_CLICKED), 0);
    });
    DialogScript script("構成比率", {[&](HWND list) {
                            PostMessageA(list, WM_COMMAND, MAKEWPARAM(VNQCSlotListWindow::CmdFirstRow + 1, BN_DOUBLECLICKED),
                                         reinterpret_cast<LPARAM>(GetDlgItem(list, VNQCSlotListWindow::CmdFirstRow + 1)));
                        }});
    EXPECT_EQ(window.run(), 1);
    CloseHandle(held);
    ASSERT_TRUE(act.done());
    EXPECT_EQ(preset.air, 50);  // the game holds the edit
    EXPECT_EQ(fileText(path), before);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    const CapturedBox& box = boxes.boxes()[0];
    // Caption and text are searched together, so the file's name may stand in either.
    EXPECT_NE((box.caption + box.text).find("prousr01.dat"), std::string::npos) << box.caption << " / " << box.text;
}
