// The environment settings and the version information, run modally over a
// host window and driven from inside their loops with the messages that the
// user's clicks and drags send: what the options hold after confirm and
// cancel, which controls a switch enables, the volume previews and the
// window's shape.
#include "framework/settings.h"
#include "game/data/gameoptions.h"
#include "game/shell/aboutdialog.h"
#include "game/shell/environmentdialog.h"
#include "tests/shell/testgame.h"
#include "tests/support/dialogscript.h"
#include "tests/support/gameharness.h"
#include "tests/support/host.h"
#include "tests/support/msgbox.h"
#include "tests/support/tempdir.h"
#include "tests/support/windowshot.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using E = VNQCEnvironmentDialog;

// The scripts are given this title to find the window by, so it has to match the dialog's caption
// exactly.
constexpr const char* kCaption = "環境設定";

void shot(HWND window, const char* name) { writeWindowShotTo(shotsFolderFrom("VNQ_SHELL_SHOTS"), window, name, 100); }

// Asks the control itself, not the options. An id with no control behind it also answers false,
// and position() then gives 0.
bool on(HWND dialog, int id) { return SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
bool enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
int position(HWND dialog, int id) { return static_cast<int>(SendMessageA(GetDlgItem(dialog, id), TBM_GETPOS, 0, 0)); }

// A click as the mouse gives it: the automatic box or radio changes and
// tells its owner.
void click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// Posts instead of sending, so the script step can return before the dialog acts on the command.
// Confirm and cancel end the window, which should not happen while a step is still reading its
// controls.
void post(HWND dialog, int id)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// A trackbar moved to p and reporting code to its owner.
void drag(HWND dialog, int id, int p, int code)
{
    HWND bar = GetDlgItem(dialog, id);
    // Setting the position by message does not notify the owner, so the scroll message is sent
    // separately below.
    SendMessageA(bar, TBM_SETPOS, TRUE, p);
    // The low word carries the code and the high word the position. The bar's handle goes along so
    // that the owner can tell which bar moved.
    SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(code, p), reinterpret_cast<LPARAM>(bar));
}

// Writes down each call as text in the order it arrives, so that one list comparison checks the
// order, the kind and the value of the calls together.
struct Heard : VNQCEnvironmentSounds {
    std::vector<std::string> calls;
    void setMusicVolume(long v) override { calls.push_back("music " + std::to_string(v)); }
    void setEffectVolume(long v) override { calls.push_back("effect " + std::to_string(v)); }
    void stopChime() override { calls.push_back("stop"); }
    void playChime() override { calls.push_back("chime"); }
};

// Members are built in the order they are declared and destroyed in reverse, so the data folder is
// in place before the game and outlives it. SetUp runs after they are built and TearDown before
// they go. The profile file is deleted at both points, so that stored settings do not pass from
// one test to the next.
class EnvironmentTest : public testing::Test {
protected:
    void SetUp() override { DeleteFileA(profilePath().c_str()); }
    void TearDown() override { DeleteFileA(profilePath().c_str()); }
    VNQCGameOptions& options() { return game->options(); }

    ScopedProgramDataFolder data;
    ScopedTestGame game;
    TestHostWindow host{800, 700};
    // Answers message boxes with OK, so that an unexpected one is recorded and does not leave the
    // test waiting for a user.
    MessageBoxInterceptor boxes{IDOK};
};

}  // namespace

TEST_F(EnvironmentTest, ConfirmingUntouchedKeepsEveryOptionAndTheVolumesComeBackAsStored)
{
    options().set(OptWaveVolume, -10000);
    options().set(OptSeVolume, -1500);
    options().set(OptShowTimeQuickInfo, 321);
    options().set(OptMoneyAlarm, 4500);
    options().set(OptTroopMoveAnim, 1);
    options().set(OptTroopCommandFix, 1);
    options().set(OptFixedInfoPanel, 0);
    options().set(OptShowIncome, 0);
    options().set(OptAskSupply, 1);
    options().set(OptMapOnWinLabelSize, 1);
    options().set(OptFightOfAll, 0);
    // A copy, not a reference: the dialog writes into the live options, and the comparison at the
    // end needs the values from before.
    const VNQCGameOptions before = options();
    // None of these start values can pass the checks below, so a script that never ran shows up as
    // a failure.
    int wave = -1, se = -1, quick = -1;
    std::string alarm;
    bool moveAnim1 = false, commandFixed = false, panelFree = false, winLarge = false, fightOwn = false;
    DialogScript script(kCaption, {[&](HWND d) {
        wave = position(d, E::ItemWaveVolume);
        se = position(d, E::ItemSeVolume);
        quick = position(d, E::ItemQuickTime);
        char text[32] = {};
        GetDlgItemTextA(d, E::ItemMoneyAlarm, text, sizeof text);
        alarm = text;
        // The other radios of the group are checked as well, because a group with two marks would
        // otherwise go unnoticed.
        moveAnim1 = on(d, E::ItemMoveAnim1) && !on(d, E::ItemMoveAnim0) && !on(d, E::ItemMoveAnim2);
        commandFixed = on(d, E::ItemCommandFixed) && !on(d, E::ItemCommandFree);
        panelFree = on(d, E::ItemPanelFree) && !on(d, E::ItemPanelFixed);
        winLarge = on(d, E::ItemWinLabelLarge) && !on(d, E::ItemWinLabelSmall);
        fightOwn = on(d, E::ItemFightOwn) && !on(d, E::ItemFightAll);
        shot(d, "environment");
        post(d, E::ItemConfirm);
    }});
    VNQCEnvironmentDialog dialog(&host, nullptr);
    EXPECT_TRUE(dialog.hasBackground());
    // run() returns 1 after a confirm and 0 after a cancel.
    EXPECT_EQ(dialog.run(), 1);
    EXPECT_TRUE(script.finished());
    // Silence sits at the left end; -1500 is 1500 hundredths above it.
    EXPECT_EQ(wave, 0);
    EXPECT_EQ(se, 1500);
    EXPECT_EQ(quick, 321);
    EXPECT_EQ(alarm, "4500");
    EXPECT_TRUE(moveAnim1);
    EXPECT_TRUE(commandFixed);
    EXPECT_TRUE(panelFree);
    EXPECT_TRUE(winLarge);
    EXPECT_TRUE(fightOwn);
    // Goes through the whole option range and not just the ones set above, so a confirm that
    // alters an unrelated option is caught too.
    for (int o = 0; o < kGameOptionCount; ++o)
        EXPECT_EQ(options().value(static_cast<GameOption>(o)), before.value(static_cast<GameOption>(o))) << o;
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(EnvironmentTest, ChangesAreStoredOnConfirmAndACancelOrRightClickLeavesEverything)
{
    // 0 confirms, 1 presses cancel, 2 right-clicks inside the client area, and 3 right-clicks
    // where the window answers as a caption.
    for (int way : {0, 1, 2, 3}) {
        SCOPED_TRACE(way);
        // Set again in each round, because the confirming round stores its changes and the next
        // one must not start from them.
        options().set(OptShowIncome, 1);
        options().set(OptPlayBGM, 1);
        options().set(OptTroopMoveAnim, 0);
        options().set(OptSeVolume, 0);
        DialogScript script(kCaption, {[&](HWND d) {
            click(d, E::ItemShowIncome);
            click(d, E::ItemPlayBgm);
            click(d, E::ItemMoveAnim2);
            // No scroll message follows, so the dialog hears nothing of this move. The confirm
            // still has to store it, which means taking the position from the bar.
            SendMessageA(GetDlgItem(d, E::ItemSeVolume), TBM_SETPOS, TRUE, 1200);
            if (way == 0) post(d, E::ItemConfirm);
            if (way == 1) post(d, E::ItemCancel);
            if (way == 2) PostMessageA(d, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(300, 8));
            // The face answers as a caption: a real right click comes so.
            if (way == 3) PostMessageA(d, WM_NCRBUTTONDOWN, HTCAPTION, MAKELPARAM(300, 8));
        }});
        VNQCEnvironmentDialog dialog(&host, nullptr);
        EXPECT_EQ(dialog.run(), way == 0 ? 1 : 0);
        // Each click turns a 1 into a 0, and only the confirming round may carry that into the
        // options.
        EXPECT_EQ(options().value(OptShowIncome), way == 0 ? 0 : 1);
        EXPECT_EQ(options().value(OptPlayBGM), way == 0 ? 0 : 1);
        EXPECT_EQ(options().value(OptTroopMoveAnim), way == 0 ? 2 : 0);
        // Position 1200 on the 3000-step bar is 1200 - 3000 = -1800.
        EXPECT_EQ(options().value(OptSeVolume), way == 0 ? -1800 : 0);
    }
}

TEST_F(EnvironmentTest, ASwitchEnablesItsDependentsWithoutChangingTheirChoice)
{
    // The switches start off, so their dependents should open disabled. The two fight options
    // choose simple and all, which must still be chosen after the switch has gone on and off.
    options().set(OptShowFight, 0);
    options().set(OptFightOnReal, 0);
    options().set(OptFightOfAll, 1);
    options().set(OptAutoSave, 0);
    options().set(OptPlayMoneyAlarm, 0);
    std::vector<bool> atStart, afterOn, afterOff;
    bool simpleKept = false, allKept = false, countryOn = false, alarmOn = false;
    const int fight[] = {E::ItemFightReal, E::ItemFightSimple, E::ItemFightOwn, E::ItemFightAll};
    DialogScript script(kCaption, {[&](HWND d) {
        // The same four controls are sampled at the start, after switching on and after switching
        // off again.
        for (int id : fight) atStart.push_back(enabled(d, id));
        click(d, E::ItemShowFight);
        for (int id : fight) afterOn.push_back(enabled(d, id));
        click(d, E::ItemShowFight);
        for (int id : fight) afterOff.push_back(enabled(d, id));
        // Read while the radios are disabled again, so this shows that disabling does not clear a
        // mark.
        simpleKept = on(d, E::ItemFightSimple);
        allKept = on(d, E::ItemFightAll);
        // The state before the click is kept, so a field that was enabled all along does not pass
        // as switched on.
        const bool countryBefore = enabled(d, E::ItemAutoSaveCountry);
        click(d, E::ItemAutoSave);
        countryOn = !countryBefore && enabled(d, E::ItemAutoSaveCountry);
        const bool alarmBefore = enabled(d, E::ItemMoneyAlarm);
        click(d, E::ItemMoneyAlarmOn);
        alarmOn = !alarmBefore && enabled(d, E::ItemMoneyAlarm);
        post(d, E::ItemCancel);
    }});
    VNQCEnvironmentDialog dialog(&host, nullptr);
    EXPECT_EQ(dialog.run(), 0);
    EXPECT_EQ(atStart, std::vector<bool>(4, false));
    EXPECT_EQ(afterOn, std::vector<bool>(4, true));
    EXPECT_EQ(afterOff, std::vector<bool>(4, false));
    EXPECT_TRUE(simpleKept);
    EXPECT_TRUE(allKept);
    EXPECT_TRUE(countryOn);
    EXPECT_TRUE(alarmOn);
}

TEST_F(EnvironmentTest, DraggingTheEffectVolumePlaysTheChimeAtEachTrackingStepOnly)
{
    // Both start at a volume that no drag below produces, so a preview written into the options
    // would show in the last two checks.
    options().set(OptSeVolume, -500);
    options().set(OptWaveVolume, -500);
    Heard heard;
    DialogScript script(kCaption, {[&](HWND d) {
        drag(d, E::ItemSeVolume, 2000, TB_THUMBTRACK);
        drag(d, E::ItemSeVolume, 2100, TB_LINEDOWN);
        drag(d, E::ItemSeVolume, 0, TB_PAGEUP);
        drag(d, E::ItemSeVolume, 0, TB_ENDTRACK);
        drag(d, E::ItemWaveVolume, 2900, TB_THUMBTRACK);
        drag(d, E::ItemWaveVolume, 2900, TB_THUMBPOSITION);
        post(d, E::ItemCancel);
    }});
    VNQCEnvironmentDialog dialog(&host, &heard);
    EXPECT_EQ(dialog.run(), 0);
    // 2000 is heard as 2000 - 3000 = -1000. The line step to 2100 leaves no -900 in the list.
    // Position 0 is heard once as -10000, although two messages carry it. Each effect preview
    // stops the chime, sets the volume and then plays the chime again. The two messages at 2900
    // give a single music call of -100, without a chime.
    const std::vector<std::string> expected = {"stop", "effect -1000", "chime", "stop", "effect -10000", "chime",
                                               "music -100"};
    EXPECT_EQ(heard.calls, expected);
    EXPECT_EQ(options().value(OptSeVolume), -500);
    EXPECT_EQ(options().value(OptWaveVolume), -500);
}

TEST_F(EnvironmentTest, TheRestartNoticeFollowsAChangedDisplayMethodOnceAndNotARevertedOne)
{
    // One click takes the option from 0 to 1. Two clicks bring it back to 0, so nothing has
    // changed at confirm and no notice is due.
    for (int clicks : {1, 2}) {
        SCOPED_TRACE(clicks);
        boxes.clear();
        options().set(OptHEL, 0);
        options().set(OptShowTurnEnd, 1);
        bool turnEndStoredFirst = false;
        DialogScript script(kCaption, {[&](HWND d) {
            for (int i = 0; i < clicks; ++i) click(d, E::ItemHel);
            click(d, E::ItemShowTurnEnd);
            post(d, E::ItemConfirm);
        }});
        // Made anew in each round, so the count checked below covers this run alone.
        MessageBoxInterceptor answer(IDOK);
        VNQCEnvironmentDialog dialog(&host, nullptr);
        EXPECT_EQ(dialog.run(), 1);
        // Read after run() has returned, so it shows that the value was stored, not whether that
        // happened before or after the notice.
        turnEndStoredFirst = options().value(OptShowTurnEnd) == 0;
        EXPECT_TRUE(turnEndStoredFirst);
        EXPECT_EQ(options().value(OptHEL), clicks == 1 ? 1 : 0);
        ASSERT_EQ(answer.boxes().size(), clicks == 1 ? 1u : 0u);
        if (clicks == 1) {
            EXPECT_EQ(answer.boxes()[0].caption, "注意");
            // Position 0 means that the text begins with this phrase. What follows it is left
            // open.
            EXPECT_EQ(answer.boxes()[0].text.find("「表示方法の変更」の設定を有効にするためには"), 0u);
        }
    }
}

TEST_F(EnvironmentTest, OutOfRangeSettingsShowAtTheNearestChoiceAndStoreSoundValues)
{
    // Values a damaged settings file could carry.
    options().set(OptTroopMoveAnim, 7);
    // Volumes above 0 belong at the right end, 3000, and anything under -3000 at the left end, 0.
    // The alarm of -40 shows as 0, and the time of 5000 as its upper limit, 999.
    options().set(OptWaveVolume, 2500);
    options().set(OptSeVolume, -7000);
    options().set(OptMoneyAlarm, -40);
    options().set(OptShowTimeQuickInfo, 5000);
    bool noMoveAnim = false;
    int wave = -1, se = -1, quick = -1;
    std::string alarm;
    DialogScript script(kCaption, {[&](HWND d) {
        noMoveAnim = !on(d, E::ItemMoveAnim0) && !on(d, E::ItemMoveAnim1) && !on(d, E::ItemMoveAnim2);
        wave = position(d, E::ItemWaveVolume);
        se = position(d, E::ItemSeVolume);
        quick = position(d, E::ItemQuickTime);
        char text[32] = {};
        GetDlgItemTextA(d, E::ItemMoneyAlarm, text, sizeof text);
        alarm = text;
        post(d, E::ItemConfirm);
    }});
    VNQCEnvironmentDialog dialog(&host, nullptr);
    EXPECT_EQ(dialog.run(), 1);
    EXPECT_TRUE(noMoveAnim);
    EXPECT_EQ(wave, 3000);
    EXPECT_EQ(se, 0);
    EXPECT_EQ(quick, 999);
    EXPECT_EQ(alarm, "0");
    // No radio of the three: the last choice is stored.
    EXPECT_EQ(options().value(OptTroopMoveAnim), 2);
    EXPECT_EQ(options().value(OptWaveVolume), 0);
    // The original -7000 cannot be told from the bar, which stands at 0, and position 0 is stored
    // as -10000.
    EXPECT_EQ(options().value(OptSeVolume), -10000);
    EXPECT_EQ(options().value(OptMoneyAlarm), 0);
    EXPECT_EQ(options().value(OptShowTimeQuickInfo), 999);
}

TEST_F(EnvironmentTest, TheAlarmFieldTakesEightDigitsAndNothingElse)
{
    // The switch starts on, so that the alarm field is enabled, as it would be for a user typing
    // into it.
    options().set(OptPlayMoneyAlarm, 1);
    DialogScript script(kCaption, {[&](HWND d) {
        HWND edit = GetDlgItem(d, E::ItemMoneyAlarm);
        // 0 to -1 selects the whole text, so the single backspace that follows empties the field
        // of its loaded amount.
        SendMessageA(edit, EM_SETSEL, 0, -1);
        SendMessageA(edit, WM_CHAR, VK_BACK, 0);
        // The minus sign, a and x are refused, which leaves the digits 1 to 9 in order. The field
        // is full after eight, so the 9 is dropped and 12345678 remains.
        for (const char* c = "12-a3x456789"; *c; ++c) SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(*c), 0);
        post(d, E::ItemConfirm);
    }});
    VNQCEnvironmentDialog dialog(&host, nullptr);
    EXPECT_EQ(dialog.run(), 1);
    EXPECT_EQ(options().value(OptMoneyAlarm), 12345678);
}

TEST(EnvironmentSimple, SimplePlayDisablesTheUnitIconAndSupplyLineAndStoresThemAsLoaded)
{
    ScopedProgramDataFolder data;
    // Uses its own harness and not the fixture, because the game has to be started in simple play.
    // The data folder is set up first, as in the fixture.
    GameHarness harness(PlaySimple);
    TestHostWindow host(800, 700);
    VNQCGame& game = harness.game();
    ASSERT_TRUE(game.isSimplePlay());
    // As simple play reads them: 0.
    EXPECT_EQ(game.options().value(OptShowUnitIcon), 0);
    EXPECT_EQ(game.options().value(OptSupplyLine), 0);
    bool iconOff = false, symbolOff = false, supplyOff = false, symbolChosen = false;
    DialogScript script(kCaption, {[&](HWND d) {
        iconOff = !enabled(d, E::ItemUnitIcon);
        symbolOff = !enabled(d, E::ItemUnitSymbol);
        supplyOff = !enabled(d, E::ItemSupplyLine);
        // Icon and symbol are a pair of radios, so an icon option of 0 must appear as the symbol
        // being chosen, even while both are disabled.
        symbolChosen = on(d, E::ItemUnitSymbol);
        shot(d, "environment_simple");
        post(d, E::ItemConfirm);
    }});
    VNQCEnvironmentDialog dialog(&host, nullptr);
    EXPECT_EQ(dialog.run(), 1);
    EXPECT_TRUE(iconOff);
    EXPECT_TRUE(symbolOff);
    EXPECT_TRUE(supplyOff);
    EXPECT_TRUE(symbolChosen);
    // The confirm ran with these controls disabled and still has to leave both options at 0.
    EXPECT_EQ(game.options().value(OptShowUnitIcon), 0);
    EXPECT_EQ(game.options().value(OptSupplyLine), 0);
}

TEST_F(EnvironmentTest, TheInputFlagPausesWhileTheWindowLivesAndComesBack)
{
    game->setInputFlag(1);
    // Neither 0 nor 1, so a script that never ran cannot pass for a paused flag.
    int during = -1;
    DialogScript script(kCaption, {[&](HWND d) {
        during = game->inputFlag();
        post(d, E::ItemCancel);
    }});
    {
        // The inner block destroys the dialog before the last check, so the flag counts as
        // restored whether that happens at the end of run() or in the destructor.
        VNQCEnvironmentDialog dialog(&host, nullptr);
        EXPECT_EQ(dialog.run(), 0);
    }
    EXPECT_EQ(during, 0);
    EXPECT_EQ(game->inputFlag(), 1);
}

TEST_F(EnvironmentTest, AMissingOrDamagedPictureIsReportedAndTheWindowStillWorks)
{
    // This local folder hides the fixture's member of the same name for the rest of the test.
    TempDir data;
    CreateDirectoryA(data.file("zqbmp").c_str(), nullptr);
    // The buttons keep their faces.
    ASSERT_TRUE(CopyFileA(dataPath("env_btn.bmp", DataFolderBitmap).c_str(), data.file("zqbmp\\env_btn.bmp").c_str(),
                          FALSE));
    // An empty file, a bitmap signature cut off after four bytes, and ten bytes without that
    // signature.
    const std::vector<std::vector<uint8_t>> pictures = {{}, {'B', 'M', 0, 0}, {'X', 'Y', 'Z', 1, 2, 3, 4, 5, 6, 7}};
    // Runs one step past the list: 0 to 2 are the damaged pictures, and 3 leaves the file deleted.
    for (size_t k = 0; k <= pictures.size(); ++k) {
        SCOPED_TRACE(k);
        // k == size: no file at all.
        DeleteFileA(data.file("zqbmp\\env.bmp").c_str());
        if (k < pictures.size()) data.write("zqbmp\\env.bmp", pictures[k]);
        // Has to come before the dialog is constructed, because the picture is already loaded or
        // given up by then, as the check before run() shows.
        setDataFolderOverride(data.path());
        boxes.clear();
        // Each round's confirm stores 0, so the option is put back for the click to change it
        // again.
        options().set(OptShowIncome, 1);
        DialogScript script(kCaption, {[&](HWND d) {
            if (k == 0) shot(d, "environment_no_picture");
            click(d, E::ItemShowIncome);
            post(d, E::ItemConfirm);
        }});
        VNQCEnvironmentDialog dialog(&host, nullptr);
        EXPECT_FALSE(dialog.hasBackground());
        EXPECT_EQ(dialog.run(), 1);
        EXPECT_EQ(options().value(OptShowIncome), 0);
        // The picture's failure is told once, before the window opens.
        EXPECT_EQ(boxes.boxes().size(), 1u);
    }
}

TEST(EnvironmentShape, TheFaceIsWholeAndTheShadowLetsEveryOtherPixelThrough)
{
    // The caller owns the region and must delete it, as is done after the checks.
    HRGN shape = VNQCEnvironmentDialog::makeShape();
    ASSERT_NE(shape, nullptr);
    // The face covers x 0 to 447 and y 0 to 623. The shadow adds 8 pixels on the right from y 16
    // and 8 below from x 8, and keeps the pixels whose x + y is even. So 448,16 (464) is inside
    // and 449,16 (465) is not. 7,625 also has an even sum but lies left of the shadow, and 455,15
    // lies above it.
    const struct {
        int x, y;
        bool inside;
    } cases[] = {
        {0, 0, true},      {447, 623, true},  {447, 0, true},    {448, 0, false},  {455, 15, false},
        {448, 16, true},   {449, 16, false},  {455, 17, true},   {455, 631, true}, {8, 624, true},
        {9, 624, false},   {7, 625, false},   {0, 631, false},   {456, 100, false}, {200, 632, false},
    };
    for (const auto& c : cases) EXPECT_EQ(PtInRegion(shape, c.x, c.y) != FALSE, c.inside) << c.x << "," << c.y;
    DeleteObject(shape);
    // Worked out by hand: volumes are attenuations over a 3000-step bar.
    EXPECT_EQ(VNQCEnvironmentDialog::volumeToPosition(-10000), 0);
    EXPECT_EQ(VNQCEnvironmentDialog::volumeToPosition(-3000), 0);
    EXPECT_EQ(VNQCEnvironmentDialog::volumeToPosition(0), 3000);
    // The two conversions do not mirror each other at the left end: -3000 goes to position 0, but
    // position 0 comes back as full silence, while position 1 is -2999.
    EXPECT_EQ(VNQCEnvironmentDialog::positionToVolume(0), -10000);
    EXPECT_EQ(VNQCEnvironmentDialog::positionToVolume(1), -2999);
    EXPECT_EQ(VNQCEnvironmentDialog::positionToVolume(3000), 0);
}

// ---- The version information ----

TEST(AboutDialog, ShowsItsLinesAtTheirPlacesAndEndsWithZeroByOkOrTheCloseBox)
{
    ScopedTestGame game;
    TestHostWindow host(700, 500);
    // The first round ends the dialog with OK and the second with the close message. Both must
    // give 0.
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox);
        std::string title, version, ok;
        RECT client{}, placed{}, okPlace{};
        DialogScript script("バージョン情報", {[&](HWND d) {
            char text[128] = {};
            GetDlgItemTextA(d, VNQCAboutDialog::ItemTitle, text, sizeof text);
            title = text;
            GetDlgItemTextA(d, VNQCAboutDialog::ItemVersion, text, sizeof text);
            version = text;
            GetDlgItemTextA(d, VNQCAboutDialog::ItemOk, text, sizeof text);
            ok = text;
            GetClientRect(d, &client);
            // The client area's corner is turned into screen coordinates so that it can be
            // compared with the host's. Only left and top of placed are used.
            POINT origin{0, 0};
            ClientToScreen(d, &origin);
            placed = {origin.x, origin.y, 0, 0};
            GetWindowRect(GetDlgItem(d, VNQCAboutDialog::ItemOk), &okPlace);
            // GetWindowRect answers in screen coordinates. A null source window stands for the
            // screen, and the rectangle is converted as its two corner points.
            MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&okPlace), 2);
            if (!closeBox) shot(d, "about");
            if (closeBox)
                PostMessageA(d, WM_CLOSE, 0, 0);
            else
                post(d, VNQCAboutDialog::ItemOk);
        }});
        VNQCAboutDialog about(&host);
        EXPECT_EQ(about.run(), 0);
        EXPECT_TRUE(script.finished());
        EXPECT_EQ(title, "Varnokクォーラント3.0");
        EXPECT_EQ(version, "Version 1.00");
        EXPECT_EQ(ok, "OK");
        // A client rectangle starts at 0,0, so right and bottom are its width and height.
        EXPECT_EQ(client.right, 308);
        EXPECT_EQ(client.bottom, 98);
        EXPECT_EQ(okPlace.left, 204);
        EXPECT_EQ(okPlace.top, 66);
        EXPECT_EQ(okPlace.right - okPlace.left, 96);
        // The template opens at the owner's client origin; the dialog stands
        // 220 right of and 40 below that, its client area inside the frame.
        POINT hostOrigin{0, 0};
        ClientToScreen(host.hwnd, &hostOrigin);
        // The frame's thickness depends on the system's settings, so the place is checked as a
        // range: up to 12 pixels for the side border, and up to 40 for the caption and top border.
        EXPECT_GE(placed.left, hostOrigin.x + 220);
        EXPECT_LE(placed.left, hostOrigin.x + 220 + 12);
        EXPECT_GE(placed.top, hostOrigin.y + 40);
        EXPECT_LE(placed.top, hostOrigin.y + 40 + 40);
    }
}
