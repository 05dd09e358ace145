// The game's message box and the questions that end a phase, a turn or a
// country's game.
#include "game/shell/messagebox.h"
#include "tests/shell/testgame.h"
#include "tests/support/host.h"
#include "tests/support/msgbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the input flag as each box of this thread opens; installed after
// the interceptor, so it sees the box before the interceptor answers it.
class InputFlagWatcher {
public:
    // The hook callback is a plain function with no user argument, so the live watcher is reached
    // through a static pointer. Only one watcher may exist at a time: a second would take over the
    // pointer, and the first to end would clear it.
    InputFlagWatcher()
    {
        active_ = this;
        // The hook covers just the calling thread, so a box opened on another thread leaves no
        // entry here.
        hook_ = SetWindowsHookExA(WH_CBT, &InputFlagWatcher::hookProc, nullptr, GetCurrentThreadId());
    }
    ~InputFlagWatcher()
    {
        UnhookWindowsHookEx(hook_);
        active_ = nullptr;
    }
    // One entry per activation, not per box, so the test asks for at least one entry and not for
    // an exact count.
    std::vector<int> flagWhileOpen;

private:
    static LRESULT CALLBACK hookProc(int code, WPARAM wParam, LPARAM lParam)
    {
        // Other hook codes are passed over, and an activation without a game object has no flag to
        // read.
        if (code == HCBT_ACTIVATE && active_ && theGame()) active_->flagWhileOpen.push_back(theGame()->inputFlag());
        // The newest hook runs first, so the call has to be handed on for the interceptor's
        // earlier hook to see the box and answer it.
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline InputFlagWatcher* active_ = nullptr;
    HHOOK hook_ = nullptr;
};

const char kTurnEnd[] = "ターンを終了します。よろしいですか？";
// The two auto-move texts differ only in the word for what ends, the phase here and the turn in
// the next one.
const char kAutoMovePhase[] = "オート移動が実行されていません。\nフェイズを終了してもよろしいですか？";
const char kAutoMoveTurn[] = "オート移動が実行されていません。\nターンを終了してもよろしいですか？";

}  // namespace

TEST(MessageBox, ShowsOnTheOwnerWithTheInputFlagClearedAndRestoresIt)
{
    ScopedTestGame game;
    TestHostWindow owner;
    // Both start values are needed: with 1 alone, a function that simply sets the flag to 1
    // afterwards would pass too.
    for (uint8_t before : {uint8_t(1), uint8_t(0)}) {
        SCOPED_TRACE(int(before));
        game->setInputFlag(before);
        MessageBoxInterceptor boxes(IDOK);
        InputFlagWatcher watcher;
        // The queued No differs from the interceptor's own IDOK, so getting IDNO back shows that
        // the box's answer is what the function returns.
        boxes.queueAnswer(IDNO);
        EXPECT_EQ(showMessageBox(&owner, "本文", "注意", MB_YESNO), IDNO);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].caption, "注意");
        EXPECT_EQ(boxes.boxes()[0].text, "本文");
        EXPECT_EQ(boxes.boxes()[0].buttons, static_cast<UINT>(MB_YESNO));
        EXPECT_EQ(boxes.boxes()[0].owner, owner.hwnd);
        // With no entries the loop below would check nothing and pass.
        ASSERT_FALSE(watcher.flagWhileOpen.empty());
        for (int flag : watcher.flagWhileOpen) EXPECT_EQ(flag, 0);
        EXPECT_EQ(game->inputFlag(), before);
    }
}

TEST(MessageBox, ShowsWithoutAGameObject)
{
    ASSERT_EQ(theGame(), nullptr);
    MessageBoxInterceptor boxes(IDOK);
    EXPECT_EQ(showMessageBox(nullptr, "起動できません", "中止", MB_OK), IDOK);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "起動できません");
    EXPECT_EQ(boxes.boxes()[0].owner, nullptr);
}

TEST(MessageBox, EndOfActionPhaseAsksWhatTheSituationNeeds)
{
    struct Case {
        // As the rows show, the first flag is on when production follows. The second brings the
        // turn question, but only while the first is off. The third brings the auto-move question,
        // worded for the phase or for the turn by the first flag.
        EndActionPhaseFacts facts;
        std::vector<int> answers;
        std::vector<std::string> texts;  // the boxes in order
        bool ends;
    };
    // A No ends the questions at once. With {false, true, true}, Yes then No shows both boxes and
    // the phase goes on, while No alone shows just the turn question.
    const Case cases[] = {
        // Nothing to ask: the phase ends at once.
        {{false, false, false}, {}, {}, true},
        {{true, true, false}, {}, {}, true},
        // The action phase ends the turn when there is no production.
        {{false, true, false}, {IDYES}, {kTurnEnd}, true},
        {{false, true, false}, {IDNO}, {kTurnEnd}, false},
        // Production follows: never the turn question, but the pending moves.
        {{true, true, true}, {IDYES}, {kAutoMovePhase}, true},
        {{true, false, true}, {IDNO}, {kAutoMovePhase}, false},
        {{false, false, true}, {IDYES}, {kAutoMoveTurn}, true},
        {{false, true, true}, {IDYES, IDYES}, {kTurnEnd, kAutoMoveTurn}, true},
        {{false, true, true}, {IDYES, IDNO}, {kTurnEnd, kAutoMoveTurn}, false},
        {{false, true, true}, {IDNO}, {kTurnEnd}, false},
    };
    TestHostWindow owner;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        // IDCANCEL is neither of the offered answers, so a box beyond the queued ones is not taken
        // for a Yes.
        MessageBoxInterceptor boxes(IDCANCEL);
        for (int answer : c.answers) boxes.queueAnswer(answer);
        EXPECT_EQ(askEndActionPhase(&owner, c.facts), c.ends);
        // This must stop the test on a mismatch, since the loop below indexes the recorded boxes
        // by the expected count.
        ASSERT_EQ(boxes.boxes().size(), c.texts.size());
        for (size_t b = 0; b < c.texts.size(); ++b) {
            EXPECT_EQ(boxes.boxes()[b].text, c.texts[b]);
            EXPECT_EQ(boxes.boxes()[b].caption, "確認");
            EXPECT_EQ(boxes.boxes()[b].buttons, static_cast<UINT>(MB_YESNO));
            EXPECT_EQ(boxes.boxes()[b].owner, owner.hwnd);
        }
    }
}

TEST(MessageBox, EndOfTurnAsksOnlyWhenTheOptionSaysSo)
{
    TestHostWindow owner;
    {
        // The interceptor would say No, so a box shown by mistake would turn the result false as
        // well as being counted.
        MessageBoxInterceptor boxes(IDNO);
        EXPECT_TRUE(askEndTurn(&owner, false));
        EXPECT_TRUE(boxes.boxes().empty());
    }
    for (int answer : {IDYES, IDNO}) {
        MessageBoxInterceptor boxes(answer);
        EXPECT_EQ(askEndTurn(&owner, true), answer == IDYES);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, kTurnEnd);
        EXPECT_EQ(boxes.boxes()[0].caption, "確認");
    }
}

TEST(MessageBox, SurrenderNeedsAYes)
{
    TestHostWindow owner;
    for (int answer : {IDYES, IDNO}) {
        MessageBoxInterceptor boxes(answer);
        EXPECT_EQ(askSurrender(&owner), answer == IDYES);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "降伏します。よろしいですか？");
        EXPECT_EQ(boxes.boxes()[0].caption, "確認");
        EXPECT_EQ(boxes.boxes()[0].buttons, static_cast<UINT>(MB_YESNO));
    }
}
