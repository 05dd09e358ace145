// The phase guidance and the timed message dialogs.
#include "framework/settings.h"
#include "game/shell/resource.h"
#include "game/shell/smalldialogs.h"
#include "tests/shell/testgame.h"
#include "tests/support/dialogscript.h"
#include "tests/support/host.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads a control's text while the dialog is still open; the scripts copy it out because the
// controls are gone once the dialog closes.
std::string itemText(HWND dialog, int id)
{
    char text[512] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// An item's place in the dialog's client pixels.
RECT itemPlace(HWND dialog, int id)
{
    RECT rect{};
    HWND item = GetDlgItem(dialog, id);
    GetWindowRect(item, &rect);
    // A null source window means screen coordinates. The count of 2 converts the rectangle as its
    // two corner points.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// A client rectangle starts at 0,0, so its right and bottom are the width and height; the tests
// read them as sizes.
RECT clientOf(HWND window)
{
    RECT rect{};
    GetClientRect(window, &rect);
    return rect;
}

// The guidance choices live in the settings file. Deleting it before and after keeps a box ticked
// in one test from reaching the next.
class PhaseGuideTest : public testing::Test {
protected:
    void SetUp() override { DeleteFileA(profilePath().c_str()); }
    void TearDown() override { DeleteFileA(profilePath().c_str()); }
};

}  // namespace

TEST_F(PhaseGuideTest, EachGuidedPhaseHasItsCaptionAndMessage)
{
    EXPECT_STREQ(VNQCPhaseGuideDialog::captionOf(2), "収入フェイズ");
    EXPECT_STREQ(VNQCPhaseGuideDialog::captionOf(3), "補給フェイズ");
    EXPECT_STREQ(VNQCPhaseGuideDialog::captionOf(4), "補充フェイズ");
    EXPECT_STREQ(VNQCPhaseGuideDialog::captionOf(5), "行動フェイズ");
    EXPECT_STREQ(VNQCPhaseGuideDialog::captionOf(6), "生産フェイズ");
    EXPECT_STREQ(VNQCPhaseGuideDialog::messageOf(3),
                 "【補給フェイズ】\n自国の部隊に補給を行うフェイズです。\n燃料や弾薬の補給量に応じて、軍資金が消費されます。");
    EXPECT_STREQ(VNQCPhaseGuideDialog::messageOf(6),
                 "【生産フェイズ】\n自国の部隊を生産するフェイズです。\n「首都」｢空軍/陸軍/海軍」の基地で生産する事が出来ます。\n"
                 "生産する兵器に応じて、軍資金が消費されます。");
    // Values on both sides of the guided range 2 to 6 give empty strings, not null pointers.
    for (int phase : {0, 1, 7, -1}) {
        EXPECT_STREQ(VNQCPhaseGuideDialog::captionOf(phase), "") << phase;
        EXPECT_STREQ(VNQCPhaseGuideDialog::messageOf(phase), "") << phase;
    }
}

// The script acts on the open dialog and create() returns once it has closed, so everything to be
// compared is copied out before the click on OK.
TEST_F(PhaseGuideTest, ShowsTheMessageWithItsControlsCentredOnTheOwner)
{
    TestHostWindow owner(700, 500);
    std::string message;
    std::string check;
    RECT client{}, ok{}, text{}, box{}, placed{};
    DialogScript script("行動フェイズ", {[&](HWND d) {
        // The window manager can report an interim place and size first.
        placeOnceSettled(d, [&](const RECT& r) {
            RECT o = clientOf(owner.hwnd);
            // The owner's client area is moved to screen coordinates because the dialog's window
            // rectangle is in them. An owner area 700 wide and a dialog 420 wide, for example,
            // would put the dialog 140 to the right of the area's left edge.
            MapWindowPoints(owner.hwnd, nullptr, reinterpret_cast<POINT*>(&o), 2);
            return clientOf(d).bottom == 104 &&
                   r.left == o.left + ((o.right - o.left) - (r.right - r.left)) / 2 &&
                   r.top == o.top + ((o.bottom - o.top) - (r.bottom - r.top)) / 2;
        });
        message = itemText(d, IDC_MESSAGE_TEXT);
        check = itemText(d, IDC_GUIDE_HIDE);
        client = clientOf(d);
        ok = itemPlace(d, IDC_GUIDE_OK);
        text = itemPlace(d, IDC_MESSAGE_TEXT);
        box = itemPlace(d, IDC_GUIDE_HIDE);
        GetWindowRect(d, &placed);
        clickDialogItem(d, IDC_GUIDE_OK);
    }});
    VNQCPhaseGuideDialog dialog(&owner, 5);
    ASSERT_TRUE(dialog.create());
    ASSERT_TRUE(script.finished());
    EXPECT_EQ(dialog.result, 1);
    EXPECT_EQ(message, VNQCPhaseGuideDialog::messageOf(5));
    EXPECT_EQ(check, "以後このメッセージを表示しない");
    // The layout adds up to these sizes: 8 of margin, 392 of text and 8 of margin make 408; the
    // button row starts at 72 and is 24 high, and 8 below it make 104. The OK button ends at 400,
    // flush with the text.
    EXPECT_EQ(client.right, 408);
    EXPECT_EQ(client.bottom, 104);
    RECT expectedOk{304, 72, 400, 96};
    EXPECT_TRUE(EqualRect(&ok, &expectedOk));
    RECT expectedText{8, 8, 400, 64};
    RECT expectedBox{8, 72, 246, 86};
    EXPECT_TRUE(EqualRect(&text, &expectedText));
    EXPECT_TRUE(EqualRect(&box, &expectedBox));
    RECT ownerClient = clientOf(owner.hwnd);
    MapWindowPoints(owner.hwnd, nullptr, reinterpret_cast<POINT*>(&ownerClient), 2);
    EXPECT_EQ(placed.left, ownerClient.left + ((ownerClient.right - ownerClient.left) - (placed.right - placed.left)) / 2);
    EXPECT_EQ(placed.top, ownerClient.top + ((ownerClient.bottom - ownerClient.top) - (placed.bottom - placed.top)) / 2);
}

// Steps run in order: tick, read, untick, read, close. Each read must follow its click, because
// the choice is expected in the settings file at once and not only when the dialog ends.
TEST_F(PhaseGuideTest, TheBoxSwitchesTheGuidanceOfItsPhaseAndClosingEndsWithOne)
{
    TestHostWindow owner;
    ktCProfile supply(kEnvironmentSection, "FaseSupply");
    std::vector<int> stored;
    auto tick = [](HWND d) { SendMessageA(GetDlgItem(d, IDC_GUIDE_HIDE), BM_CLICK, 0, 0); };
    // The default of -1 tells a key that was never written from a stored 0 or 1.
    auto read = [&](HWND) { stored.push_back(GetPrivateProfileIntA("Environment", "FaseSupply", -1, profilePath().c_str())); };
    DialogScript script("補給フェイズ", {tick, read, tick, read, [](HWND d) { PostMessageA(d, WM_CLOSE, 0, 0); }});
    VNQCPhaseGuideDialog dialog(&owner, 3);
    ASSERT_TRUE(dialog.create());
    ASSERT_TRUE(script.finished());
    EXPECT_EQ(dialog.result, 1);
    // Ticked: no more guidance in the supply phase; unticked: again.
    EXPECT_EQ(stored, (std::vector<int>{0, 1}));
    // With false as the default, true can only come from the 1 stored by the second click.
    EXPECT_TRUE(supply.readBool(false));
    // The action phase's key is still missing: the box touches only the phase the dialog was made
    // for.
    EXPECT_EQ(GetPrivateProfileIntA("Environment", "FaseAction", -1, profilePath().c_str()), -1);
}

TEST(TimedMessage, TheTextWidthHasAMinimumByTheButtons)
{
    // Each byte counts 6 pixels, with a floor of 128 for one button and 184 for two. Twenty bytes
    // make 120 and are raised to either floor; 33 bytes make 198 and pass it.
    EXPECT_EQ(VNQCTimedMessageDialog::textWidthFor("12345678901234567890", false), 128);
    EXPECT_EQ(VNQCTimedMessageDialog::textWidthFor("12345678901234567890", true), 184);
    EXPECT_EQ(VNQCTimedMessageDialog::textWidthFor("123456789012345678901234567890123", true), 198);
    // Bytes count, not characters: 12 double-byte characters are 144 pixels.
    EXPECT_EQ(VNQCTimedMessageDialog::textWidthFor("あいうえおかきくけこさし", false), 144);
}

TEST(TimedMessage, TwoButtonsAnswerYesWithOneAndNoWithZero)
{
    TestHostWindow owner(600, 400);
    // Both answers run through the same checks, since the layout must not depend on which button
    // is pressed later.
    for (int button : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(button);
        std::string yes, no, text, caption;
        RECT client{}, yesPlace{}, noPlace{}, textPlace{};
        DialogScript script("確認", {[&](HWND d) {
            // The window manager's first placement of a new window can hand
            // it back the template's size for a moment: the window's own
            // size is read once it reports the size it gave itself.
            placeOnceSettled(d, [&](const RECT&) {
                const RECT c = clientOf(d);
                // The text is 9 double-byte characters, so 18 bytes or 108 pixels, which is raised
                // to the two-button minimum of 184. A margin of 8 on each side gives 200.
                return c.right == 184 + 16 && c.bottom == 76;
            });
            yes = itemText(d, IDOK);
            no = itemText(d, IDCANCEL);
            text = itemText(d, IDC_MESSAGE_TEXT);
            client = clientOf(d);
            yesPlace = itemPlace(d, IDOK);
            noPlace = itemPlace(d, IDCANCEL);
            textPlace = itemPlace(d, IDC_MESSAGE_TEXT);
            clickDialogItem(d, button);
        }});
        VNQCTimedMessageDialog dialog(&owner, "確認", "同盟を結びますか？", true);
        EXPECT_EQ(dialog.run(), button == IDOK ? 1 : 0);
        ASSERT_TRUE(script.finished());
        EXPECT_EQ(yes, "はい");
        EXPECT_EQ(no, "いいえ");
        EXPECT_EQ(text, "同盟を結びますか？");
        EXPECT_EQ(client.right, 184 + 16);
        EXPECT_EQ(client.bottom, 76);
        EXPECT_EQ(yesPlace.right - yesPlace.left, 80);
        // The buttons are 80 wide with a gap of 16 between them.
        EXPECT_EQ(noPlace.left - yesPlace.left, 96);
        EXPECT_EQ(yesPlace.top, 40);
        EXPECT_EQ(textPlace.left, 8);
        EXPECT_EQ(textPlace.top, 12);
        EXPECT_EQ(textPlace.right - textPlace.left, 184);
    }
}

TEST(TimedMessage, OneButtonIsCentredAndTheCloseBoxAnswersZero)
{
    TestHostWindow owner;
    RECT okPlace{}, client{}, frame{};
    std::string ok;
    // Starts as true so that the check below fails unless the script really looked for the second
    // button.
    bool hasNo = true;
    DialogScript script("報告", {[&](HWND d) {
        placeOnceSettled(d, [&](const RECT&) { return clientOf(d).right == 128 + 16; });
        ok = itemText(d, IDOK);
        hasNo = GetDlgItem(d, IDCANCEL) != nullptr;
        GetWindowRect(d, &frame);
        okPlace = itemPlace(d, IDOK);
        client = clientOf(d);
        PostMessageA(d, WM_CLOSE, 0, 0);
    }});
    VNQCTimedMessageDialog dialog(&owner, "報告", "12345678901234567890", false);
    EXPECT_EQ(dialog.run(), 0);
    ASSERT_TRUE(script.finished());
    EXPECT_EQ(ok, "OK");
    EXPECT_EQ(client.right, 128 + 16);
    EXPECT_FALSE(hasNo);
    // Centred by the window's width, frame included.
    EXPECT_EQ(okPlace.left, ((frame.right - frame.left) - 80) / 2);
    EXPECT_EQ(okPlace.right - okPlace.left, 80);
}

TEST(TimedMessage, ClosesItselfWithZeroWhileActionsAreReplayed)
{
    ScopedTestGame game;
    TestHostWindow owner;
    bool wasOpen = false;
    DialogScript script("通知", {[&](HWND d) {
        wasOpen = IsWindowVisible(d) != FALSE;
        // Nothing is clicked or closed by the script: raising this flag is what has to end the
        // dialog, with the same 0 as a no.
        game->setAutomaticReplayFlag(1);
    }});
    VNQCTimedMessageDialog dialog(&owner, "通知", "自動再生中", true);
    DWORD start = GetTickCount();
    EXPECT_EQ(dialog.run(), 0);
    EXPECT_TRUE(wasOpen);
    // The unsigned difference stays right even if the tick counter wraps during the wait.
    EXPECT_LT(GetTickCount() - start, 2000u);
}

TEST(TimedMessage, TheInputFlagIsClearedWhileItIsOpen)
{
    ScopedTestGame game;
    TestHostWindow owner;
    // Set to 1 beforehand so that both the clearing and the return to the earlier value can be
    // seen; -1 below marks a script that never read it.
    game->setInputFlag(1);
    int whileOpen = -1;
    DialogScript script("入力", {[&](HWND d) {
        whileOpen = game->inputFlag();
        clickDialogItem(d, IDOK);
    }});
    VNQCTimedMessageDialog dialog(&owner, "入力", "テスト", false);
    EXPECT_EQ(dialog.run(), 1);
    EXPECT_EQ(whileOpen, 0);
    EXPECT_EQ(game->inputFlag(), 1);
}

TEST(SmallDialogs, ADragOutOfTheWorkAreaIsPutBackAndTheCloseBoxGivesEachItsValue)
{
    TestHostWindow owner;
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    RECT dragged{};
    LRESULT answered = 0;
    auto drag = [&](HWND d) {
        // A window 100 high whose top lies 40 below the work area, so wholly out of reach.
        dragged = {10, area.bottom + 40, 210, area.bottom + 140};
        // WM_MOVING passes the proposed rectangle by pointer and the handler corrects it in place,
        // so dragged holds the result after the call. TRUE is the answer for a message that was
        // processed.
        answered = SendMessageA(d, WM_MOVING, WMSZ_TOP, reinterpret_cast<LPARAM>(&dragged));
        PostMessageA(d, WM_CLOSE, 0, 0);
    };
    {
        DialogScript script("生産フェイズ", {drag});
        VNQCPhaseGuideDialog dialog(&owner, 6);
        ASSERT_TRUE(dialog.create());
        EXPECT_EQ(dialog.result, 1);
        // The top is pulled up until 20 pixels remain in the work area: with a bottom edge at
        // 1040, a top of 1080 becomes 1020. The unchanged height of 100 shows that the window is
        // shifted, not squeezed.
        EXPECT_EQ(dragged.top, area.bottom - 20);
        EXPECT_EQ(dragged.bottom - dragged.top, 100);
        EXPECT_EQ(answered, TRUE);
    }
    {
        DialogScript script("移動", {drag});
        VNQCTimedMessageDialog dialog(&owner, "移動", "テスト", true);
        // The same close box gives 0 here but 1 in the guidance, which has nothing to refuse.
        EXPECT_EQ(dialog.run(), 0);
        EXPECT_EQ(dragged.top, area.bottom - 20);
    }
}
