// The two small windows of a building click, run modally on real windows:
// the chooser at the hex (its buttons, its size and where it stands, and
// every way of dismissing it) and the deploy-or-store question that only
// its two buttons answer.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/editors/buildingpopups.h"
#include "game/mapview/mapcommandhost.h"
#include "tests/editors/editortestkit.h"
#include "tests/support/dialogscript.h"
#include "tests/support/host.h"

namespace {

using Popup = VNQCProduceOrDeployPopup;
using Question = VNQCDeployOrStoreDialog;

std::string textOf(HWND window)
{
    char text[128] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

RECT clientOnScreen(HWND window, int id)
{
    RECT r{};
    GetWindowRect(GetDlgItem(window, id), &r);
    return r;
}

class BuildingPopups : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.emplace(600, 400);
        ShowWindow(host->hwnd, SW_SHOW);
    }
    std::optional<TestHostWindow> host;
};

}  // namespace

// In a transferred campaign the chooser holds 配置 alone, one button high;
// otherwise 生産 above 配置. Each button ends it with its choice, and it
// stands at the point it was given.
TEST_F(BuildingPopups, TheChooserOffersItsButtonsAtThePointAndAnswersTheChoice)
{
    struct Case {
        bool deployOnly;
        int click;
        int choice;
    };
    for (const Case& k : {Case{true, Popup::ItemDeploy, BuildingChoiceDeploy},
                          Case{false, Popup::ItemProduce, BuildingChoiceProduce},
                          Case{false, Popup::ItemDeploy, BuildingChoiceDeploy}}) {
        Popup popup(&*host, 120, 90, k.deployOnly);
        RECT frame{};
        bool produceShown = false;
        std::string deployText;
        RECT deploy{};
        DialogScript script("", {[&](HWND d) {
                                frame = placeOnceSettled(d, [](const RECT& r) { return r.left == 120 && r.top == 90; });
                                produceShown = GetDlgItem(d, Popup::ItemProduce) != nullptr;
                                deployText = textOf(GetDlgItem(d, Popup::ItemDeploy));
                                deploy = clientOnScreen(d, Popup::ItemDeploy);
                                writeEditorShot(d, k.deployOnly ? "chooser_deploy_only" : "chooser_both");
                                clickDialogItem(d, k.click);
                            }});
        EXPECT_EQ(popup.run(), 1) << k.deployOnly << " " << k.click;
        ASSERT_TRUE(script.finished());
        EXPECT_EQ(popup.choice(), k.choice);
        EXPECT_EQ(popup.deployChosen(), k.choice == BuildingChoiceDeploy);
        EXPECT_EQ(produceShown, !k.deployOnly);
        EXPECT_EQ(deployText, "配置");
        EXPECT_EQ(frame.left, 120);
        EXPECT_EQ(frame.top, 90);
        EXPECT_EQ(frame.right - frame.left, Popup::kWidth);
        EXPECT_EQ(frame.bottom - frame.top, k.deployOnly ? 24 : 48);
        // 配置 fills the only row, or the second.
        EXPECT_EQ(deploy.top - frame.top, k.deployOnly ? 0 : 24);
        EXPECT_EQ(deploy.bottom - deploy.top, 24);
    }
}

// A right press, a close, Escape, and 生産 where only 配置 is offered end
// nothing with a choice; the first three dismiss the chooser.
TEST_F(BuildingPopups, TheChooserIsDismissedWithoutAChoice)
{
    for (UINT message : {UINT(WM_RBUTTONDOWN), UINT(WM_CLOSE), UINT(WM_COMMAND)}) {
        Popup popup(&*host, 40, 40, false);
        DialogScript script("", {[&](HWND d) {
                                if (message == WM_COMMAND) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
                                else PostMessageA(d, message, 0, 0);
                            }});
        EXPECT_EQ(popup.run(), 0) << message;
        ASSERT_TRUE(script.finished());
        EXPECT_EQ(popup.choice(), BuildingChoiceNone);
    }
    Popup popup(&*host, 40, 40, true);
    DialogScript script("", {[&](HWND d) { SendMessageA(d, WM_COMMAND, Popup::ItemProduce, 0); },
                             [&](HWND d) { PostMessageA(d, WM_CLOSE, 0, 0); }});
    EXPECT_EQ(popup.run(), 0);
    ASSERT_TRUE(script.finished());
    EXPECT_EQ(script.openAtStep, (std::vector<bool>{true, true})) << "a hidden 生産 chooses nothing";
}

// The question shows its text and two buttons; a close, Escape and Enter
// leave it open, and only 配置 (onto the map) or 収納 (into the facility)
// end it.
TEST_F(BuildingPopups, TheDeployOrStoreQuestionAnswersOnlyThroughItsButtons)
{
    struct Case {
        int click;
        int result;
    };
    for (const Case& k : {Case{Question::ItemDeploy, 1}, Case{Question::ItemStore, 0}}) {
        Question question(&*host);
        std::string text, deployText, storeText;
        DialogScript script("確認", {[&](HWND d) {
                                        text = textOf(GetDlgItem(d, Question::ItemText));
                                        deployText = textOf(GetDlgItem(d, Question::ItemDeploy));
                                        storeText = textOf(GetDlgItem(d, Question::ItemStore));
                                        writeEditorShot(d, "deploy_or_store");
                                        PostMessageA(d, WM_CLOSE, 0, 0);
                                        PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
                                        PostMessageA(d, WM_COMMAND, IDOK, 0);
                                    },
                                    [&](HWND d) { clickDialogItem(d, k.click); }});
        EXPECT_EQ(question.run(), k.result) << k.click;
        ASSERT_TRUE(script.finished());
        EXPECT_EQ(script.openAtStep, (std::vector<bool>{true, true})) << "closed before its button";
        EXPECT_EQ(text, "マップ上に配置しますか？それとも収納しますか？");
        EXPECT_EQ(deployText, "配置");
        EXPECT_EQ(storeText, "収納");
    }
}
