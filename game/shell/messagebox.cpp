/*
 * Turns yes/no message boxes into bool answers. Each question passes through askYesNo to
 * showMessageBox, which blocks until the box closes. No state is kept here, so the caller acts on
 * the result.
 */
#include "game/shell/messagebox.h"

#include "game/data/game.h"

#include <cstdio>

namespace {

constexpr const char* kConfirmCaption = "確認";
constexpr const char* kTurnEndQuestion = "ターンを終了します。よろしいですか？";

// A box that fails to open returns 0, which counts as No.
bool askYesNo(ktCWindow* owner, const char* text)
{
    return showMessageBox(owner, text, kConfirmCaption, MB_YESNO) == IDYES;
}

}  // namespace

int showMessageBox(ktCWindow* owner, const char* text, const char* caption, UINT style)
{
    VNQCInputPause pause;
    return MessageBoxA(owner ? owner->hwnd : nullptr, text, caption, style);
}

// Both questions can appear in turn; a No to the first returns before the pending move is
// mentioned.
bool askEndActionPhase(ktCWindow* owner, const EndActionPhaseFacts& facts)
{
    // Without production the action phase is the last one of the turn.
    if (!facts.productionAllowed && facts.showTurnEnd && !askYesNo(owner, kTurnEndQuestion)) return false;
    if (!facts.autoMovePending) return true;
    char question[128];
    std::snprintf(question, sizeof question, "オート移動が実行されていません。\n%sを終了してもよろしいですか？",
                  facts.productionAllowed ? "フェイズ" : "ターン");
    return askYesNo(owner, question);
}

bool askEndTurn(ktCWindow* owner, bool showTurnEnd)
{
    return !showTurnEnd || askYesNo(owner, kTurnEndQuestion);
}

bool askSurrender(ktCWindow* owner)
{
    return askYesNo(owner, "降伏します。よろしいですか？");
}
