// The overlay colour dialog over a started game object whose colour table
// is read from, and saved to, a fresh folder: what the page, the swatches,
// the trackbar and the hue field show, what "適用", "初期化", "OK" and a
// cancel leave in the table and its file, and a missing picture.
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/shell/environmentdialog.h"
#include "game/shell/overlaycolourdialog.h"
#include "tests/editors/editortestkit.h"
#include "tests/support/dialogscript.h"
#include "tests/support/gameharness.h"
#include "tests/support/host.h"
#include "tests/support/msgbox.h"
#include "tests/support/tempdir.h"
#include "tests/support/windowshot.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

namespace {

using D = VNQCCustomColorDialog;
constexpr const char* kCaption = "色のカスタマイズ";

// Returns only once the dialog has handled the command, so a step can read the effect on its next
// line.
void send(HWND dialog, int id, int code = BN_CLICKED)
{
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}
// Queues the command instead, so the step finishes before the dialog acts on it. The buttons that
// end a dialog are pressed this way, as is the settings window's colour button, whose handler runs
// a whole dialog of its own.
void post(HWND dialog, int id)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}
int trackbar(HWND d) { return static_cast<int>(SendMessageA(GetDlgItem(d, D::ItemHue), TBM_GETPOS, 0, 0)); }
std::string text(HWND d, int id)
{
    char t[64] = {};
    GetDlgItemTextA(d, id, t, sizeof t);
    return t;
}
// TBM_SETPOS moves the thumb without notifying the parent, so the WM_HSCROLL of a drag is sent by
// hand, with the position in its high word and the bar's handle as lParam.
void slide(HWND d, int p)
{
    HWND bar = GetDlgItem(d, D::ItemHue);
    SendMessageA(bar, TBM_SETPOS, TRUE, p);
    SendMessageA(d, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, p), reinterpret_cast<LPARAM>(bar));
}
// Selects the whole text, so that one backspace clears it, then feeds the characters one by one
// through the edit control's own input handling.
void type(HWND d, const char* typed)
{
    HWND edit = GetDlgItem(d, D::ItemHueText);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    SendMessageA(edit, WM_CHAR, VK_BACK, 0);
    // The cast keeps a byte above 127 from being sign-extended into WPARAM.
    for (const char* c = typed; *c; ++c) SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(*c), 0);
}
// k is a swatch's place on the current page, not a table entry. A control that is not a swatch
// button counts as unmarked.
bool marked(HWND d, int k)
{
    auto* s = dynamic_cast<VNQCColorSwatchButton*>(ktCWindow::fromHandle(GetDlgItem(d, D::ItemFirstSwatch + k)));
    return s && s->marked;
}
// TCM_SETCURSEL sends no TCN_SELCHANGE, so the dialog would not hear of the new page without the
// second message. The header may live on the stack because the send is synchronous.
void chooseTab(HWND d, int t)
{
    HWND tabs = GetDlgItem(d, D::ItemTabs);
    SendMessageA(tabs, TCM_SETCURSEL, t, 0);
    NMHDR header{tabs, static_cast<UINT_PTR>(D::ItemTabs), static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageA(d, WM_NOTIFY, D::ItemTabs, reinterpret_cast<LPARAM>(&header));
}

class OverlayColourTest : public testing::Test {
protected:
    void SetUp() override
    {
        harness.emplace(PlayNormal);
        ASSERT_TRUE(table().load(folder.path() + "\\"));  // no file: the built-in colours
        // Copied, changed in one field and set back, so the entry's other fields keep their
        // built-in values. These hues exist in memory only; the file appears when a dialog saves
        // it.
        CustomColorEntry blue = *table().entry(4);
        blue.hue = 15;
        table().setEntry(4, blue);
        CustomColorEntry red = *table().entry(5);
        red.hue = 10;
        table().setEntry(5, red);
        host.emplace(800, 600);
    }
    VNQCCustomColorTable& table() { return harness->game().colourTable(); }
    // The tests take the presence of this file as the sign that the table was saved.
    std::string file() const { return folder.file(VNQCCustomColorTable::kFileName); }

    // Declared first and so destroyed last: the folder outlives the game whose table uses it.
    TempDir folder;
    std::optional<GameHarness> harness;
    std::optional<TestHostWindow> host;
    MessageBoxInterceptor boxes{IDOK};
};

}  // namespace

TEST_F(OverlayColourTest, ItOpensOnTheCountriesWithBlueMarkedAtItsHue)
{
    // The results start at values the checks reject, so a script step that never ran fails the
    // test.
    int bar = -1, entry = -1, page = -1;
    std::string shown, label0;
    bool blueMarked = false, othersClear = true, previewsShown = false;
    D dialog(&*host);
    // The script has to be in place before run(), which does not return until the dialog has
    // ended.
    DialogScript script(kCaption, {[&](HWND d) {
        bar = trackbar(d);
        shown = text(d, D::ItemHueText);
        label0 = text(d, D::ItemFirstLabel);
        entry = dialog.currentEntry();
        page = dialog.page();
        blueMarked = marked(d, 0);
        for (int k = 1; k < 8; ++k) othersClear = othersClear && !marked(d, k);
        previewsShown = IsWindowVisible(GetDlgItem(d, D::ItemBuilding)) && IsWindowVisible(GetDlgItem(d, D::ItemBorder));
        writeWindowShotTo(shotsFolderFrom("VNQ_SHELL_SHOTS"), d, "overlay_colours", 150);
        post(d, D::ItemCancel);
    }});
    EXPECT_EQ(dialog.run(), 0);
    EXPECT_EQ(page, 0);
    // The countries page begins at table entry 4, so swatch k stands for entry 4 + k: BLUE is 4
    // and RED, swatch 1, is 5.
    EXPECT_EQ(entry, 4);
    EXPECT_EQ(bar, 15);
    EXPECT_EQ(shown, "15");
    EXPECT_EQ(label0, "BLUE");
    EXPECT_TRUE(blueMarked);
    EXPECT_TRUE(othersClear);
    EXPECT_TRUE(previewsShown);
}

TEST_F(OverlayColourTest, ATypedHueAboveTheRangeShowsAsItsTopAndMovesTheTrackbar)
{
    std::string shown;
    int bar = -1, hue = -1;
    D dialog(&*host);
    DialogScript script(kCaption, {[&](HWND d) {
        type(d, "9997");
        shown = text(d, D::ItemHueText);
        bar = trackbar(d);
        hue = dialog.current().hue;
        post(d, D::ItemCancel);
    }});
    dialog.run();
    EXPECT_EQ(shown, "360");
    EXPECT_EQ(bar, 360);
    EXPECT_EQ(hue, 360);
}

TEST_F(OverlayColourTest, OkSavesWhatWasAppliedAndDropsAHueMovedWithoutApplying)
{
    D dialog(&*host);
    DialogScript script(kCaption, {[&](HWND d) {
        slide(d, 200);  // BLUE, applied
        send(d, D::ItemApply);
        // Choosing another swatch leaves BLUE's applied 200 alone. RED's 300 lives only in the
        // controls, so OK stores its earlier 10.
        send(d, D::ItemFirstSwatch + 1);  // RED, moved only
        slide(d, 300);
        post(d, D::ItemOk);
    }});
    EXPECT_EQ(dialog.run(), 1);
    EXPECT_EQ(table().entry(4)->hue, 200);
    EXPECT_EQ(table().entry(5)->hue, 10);
    // The file holds the twenty entries just as the table does.
    const auto bytes = TempDir::read(file());
    // Twenty entries of six bytes and no header. The assertion also ends the test before the
    // memcpy could read past the end of a shorter file.
    ASSERT_EQ(bytes.size(), 120u);
    CustomColorEntry stored[VNQCCustomColorTable::kEntries];
    std::memcpy(stored, bytes.data(), sizeof stored);
    EXPECT_EQ(stored[4].hue, 200);
    EXPECT_EQ(stored[5].hue, 10);
    EXPECT_EQ(stored[0].hue, table().entry(0)->hue);
}

TEST_F(OverlayColourTest, TheDefaultShowsTheBuiltInHueButChangesTheEntryOnlyWhenApplied)
{
    int bar = -1, entryAfterDefault = -1, hueShown = -1;
    D dialog(&*host);
    DialogScript script(kCaption, {[&](HWND d) {
        send(d, D::ItemFirstSwatch + 1);
        send(d, D::ItemDefault);
        bar = trackbar(d);
        // current() follows what the controls show, while entry(5) is the value last applied: 130
        // against 10 here.
        hueShown = dialog.current().hue;
        entryAfterDefault = dialog.entry(5).hue;
        post(d, D::ItemCancel);
    }});
    EXPECT_EQ(dialog.run(), 0);
    // RED's built-in hue is 130.
    EXPECT_EQ(bar, 130);
    EXPECT_EQ(hueShown, 130);
    EXPECT_EQ(entryAfterDefault, 10);
    // A cancel leaves the table and writes no file.
    EXPECT_EQ(table().entry(5)->hue, 10);
    EXPECT_EQ(GetFileAttributesA(file().c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(OverlayColourTest, ChangingThePageSelectsItsFirstEntryAndHidesTheCountryPreviews)
{
    int onAreas = -1, backOnCountries = -1, barOnAreas = -1;
    bool previewsHidden = false, areaLabel = false, fifthHidden = false;
    D dialog(&*host);
    DialogScript script(kCaption, {[&](HWND d) {
        // YELLOW is entry 7 and the area swatch chosen later is entry 2. Each change of page drops
        // that choice: the areas start at entry 0, and the return lands on 4, not 7.
        send(d, D::ItemFirstSwatch + 3);  // YELLOW
        chooseTab(d, 1);
        onAreas = dialog.currentEntry();
        barOnAreas = trackbar(d);
        previewsHidden = !IsWindowVisible(GetDlgItem(d, D::ItemBuilding)) && !IsWindowVisible(GetDlgItem(d, D::ItemBorder));
        areaLabel = text(d, D::ItemFirstLabel + 2) == "ECM：味方";
        // The areas page has four swatches, so the fifth control must be hidden.
        fifthHidden = !IsWindowVisible(GetDlgItem(d, D::ItemFirstSwatch + 4));
        writeWindowShotTo(shotsFolderFrom("VNQ_SHELL_SHOTS"), d, "overlay_colours_areas", 150);
        send(d, D::ItemFirstSwatch + 2);
        chooseTab(d, 0);
        backOnCountries = dialog.currentEntry();
        // Closing the window counts as a cancel, hence the 0 from run().
        PostMessageA(d, WM_CLOSE, 0, 0);
    }});
    EXPECT_EQ(dialog.run(), 0);
    EXPECT_EQ(onAreas, 0);
    EXPECT_EQ(barOnAreas, table().entry(0)->hue);
    EXPECT_TRUE(previewsHidden);
    EXPECT_TRUE(areaLabel);
    EXPECT_TRUE(fifthHidden);
    EXPECT_EQ(backOnCountries, 4);
}

TEST_F(OverlayColourTest, AMissingPictureIsToldAndTheDialogDoesNotOpen)
{
    TempDir pictures;
    CreateDirectoryA(pictures.file("zqbmp").c_str(), nullptr);
    const std::string bundled = programFolder();
    // The other pictures are copied so that only one is missing. A failed copy ends the test
    // before the override is set, leaving the data folder as it was.
    for (const char* p : {"Q3-land48_base.bmp", "Q3-land48_build.bmp", "ecmcc.bmp", "unit48.bmp"})
        ASSERT_TRUE(CopyFileA((bundled + "zqbmp\\" + p).c_str(), pictures.file(std::string("zqbmp\\") + p).c_str(), FALSE));
    // "border48.bmp" is missing.
    setDataFolderOverride(pictures.path());
    bool opened = false;
    {
        DialogScript script(kCaption, {[&](HWND d) {
            opened = true;
            // Reached only if the dialog opens after all; it then closes, and the test fails
            // instead of hanging.
            post(d, D::ItemOk);
        }});
        D dialog(&*host);
        EXPECT_EQ(dialog.run(), 0);
    }
    // The override is global and its folder goes away with this test, so later tests need the
    // bundled one back.
    setDataFolderOverride(bundled);
    EXPECT_FALSE(opened);
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(table().entry(4)->hue, 15);
    EXPECT_EQ(GetFileAttributesA(file().c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(OverlayColourTest, TheSettingsWindowsColourButtonOpensItAndKnowsWhenItWasConfirmed)
{
    // The cancelled round must come first: both rounds share one folder, and a file written by the
    // confirmed round would break the check that a cancel writes none.
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        // Filled by the outer script before it presses the colour button, so the nested action,
        // which captures it by reference, finds it set.
        HWND settingsWindow = nullptr;
        // The colour dialog runs inside the settings window's loop; after it
        // the settings window is cancelled.
        NestedDialogAction colours(kCaption, [&](HWND c) {
            // Posted messages are taken in order: the colour dialog ends first, and the cancel
            // then reaches the settings window.
            post(c, confirm ? D::ItemOk : D::ItemCancel);
            PostMessageA(settingsWindow, WM_COMMAND, MAKEWPARAM(VNQCEnvironmentDialog::ItemCancel, BN_CLICKED), 0);
        });
        DialogScript outer("環境設定", {[&](HWND e) {
            settingsWindow = e;
            post(e, VNQCEnvironmentDialog::ItemColours);
        }});
        VNQCEnvironmentDialog settings(&*host, nullptr);
        EXPECT_EQ(settings.run(), 0);
        EXPECT_TRUE(colours.done());
        EXPECT_EQ(settings.coloursApplied(), confirm);
        // Confirmed, the table's file was written although the settings were cancelled.
        EXPECT_EQ(GetFileAttributesA(file().c_str()) != INVALID_FILE_ATTRIBUTES, confirm);
    }
}
