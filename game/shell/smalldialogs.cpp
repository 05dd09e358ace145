/*
 * Builds two modal boxes whose controls are created in onInitDialog at client pixel positions,
 * after which the window is centred over its owner. Button commands and the close box end a dialog
 * with a number. The phase guide looks its texts up by phase and stores its tick box as a setting
 * at the moment of the click. The timed message polls the game on a timer and ends itself with 0
 * once automatic replay is on.
 */
#include "game/shell/smalldialogs.h"

#include "framework/controls.h"
#include "framework/settings.h"
#include "game/data/game.h"
#include "game/data/settingkeys.h"
#include "game/shell/resource.h"
#include "game/shell/windowhelpers.h"

#include <algorithm>
#include <cstring>

namespace {

// The first row of kGuides belongs to this phase, so phase 2 reads row 0 and phase 6 reads row 4.
// The two bounds and the rows must change together.
constexpr int kFirstGuidedPhase = PhaseIncome;
constexpr int kLastPhase = PhaseProduct;

struct PhaseGuide {
    const char* caption;
    const char* message;
};

// Phases 2 (income) to 6 (production); the others have no guidance.
constexpr PhaseGuide kGuides[] = {
    {"収入フェイズ", "【収入フェイズ】\n自国の建物から収入を得るフェイズです。\n軍資金は、部隊の補給/補充/修理/生産に使用します。"},
    {"補給フェイズ", "【補給フェイズ】\n自国の部隊に補給を行うフェイズです。\n燃料や弾薬の補給量に応じて、軍資金が消費されます。"},
    {"補充フェイズ", "【補充フェイズ】\n自国の部隊を修理/補充するフェイズです。\n修理や補充の度合いに応じて、軍資金が消費されます。"},
    {"行動フェイズ", "【行動フェイズ】\n自国の部隊を行動させるフェイズです。\n部隊の移動、戦闘や占領などを行う事が出来ます。"},
    {"生産フェイズ", "【生産フェイズ】\n自国の部隊を生産するフェイズです。\n「首都」｢空軍/陸軍/海軍」の基地で生産する事が出来ます。\n生産する兵器に応じて、軍資金が消費されます。"},
};

constexpr UINT_PTR kReplayTimer = 1;
constexpr UINT kReplayPollMs = 100;

// The game's font of that index; the system's dialog font before the game
// object has made its fonts.

// Creates a control object on the dialog in client pixels, in a font.
template <typename Control>
void placeControl(ktCWindow* dialog, int id, DWORD style, const char* text, const ControlPlace& place, HFONT font)
{
    // A control whose window could not be created is deleted here, and the dialog goes on without
    // it. On success nothing here keeps the pointer.
    auto* control = new Control(dialog, id, style);
    if (!control->createWithText(text, place)) {
        delete control;
        return;
    }
    SendMessageA(control->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

// Without a game object the answer is false, so a timed message then stays up until the user
// answers it.
bool isReplaying()
{
    VNQCGame* game = theGame();
    return game && game->automaticReplayFlag() == 1;
}

HWND ownerWindow(const ktCWindow* owner)
{
    return owner ? owner->hwnd : nullptr;
}

}  // namespace

VNQCSmallModalDialog::VNQCSmallModalDialog(int templateId, ktCWindow* owner, int closeValue)
    : ktCDialog(MAKEINTRESOURCEA(templateId), owner, nullptr), closeValue_(closeValue)
{
    habits.keepInWorkArea = true;
}

// The close box ends the dialog with the value given to the constructor: 1 for the phase guide, 0
// for the timed message.
int VNQCSmallModalDialog::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_CLOSE:
        end(closeValue_);
        return 1;
    default:
        return 0;
    }
}

VNQCPhaseGuideDialog::VNQCPhaseGuideDialog(ktCWindow* mainWindow, int phase)
    : VNQCSmallModalDialog(IDD_PHASE_GUIDE, mainWindow, 1), phase_(phase)
{
}

const char* VNQCPhaseGuideDialog::captionOf(int phase)
{
    // Without this check phase 1 would index row -1 of the table.
    if (phase < kFirstGuidedPhase || phase > kLastPhase) return "";
    return kGuides[phase - kFirstGuidedPhase].caption;
}

const char* VNQCPhaseGuideDialog::messageOf(int phase)
{
    if (phase < kFirstGuidedPhase || phase > kLastPhase) return "";
    return kGuides[phase - kFirstGuidedPhase].message;
}

int VNQCPhaseGuideDialog::onInitDialog()
{
    SetWindowTextA(hwnd, captionOf(phase_));
    HFONT font = gameFont(6);
    placeControl<ktCPushButton>(this, IDC_GUIDE_OK, BS_PUSHBUTTON | WS_TABSTOP, "OK", {304, 72, 96, 24}, font);
    placeControl<ktCStatic>(this, IDC_MESSAGE_TEXT, SS_LEFT, messageOf(phase_), {8, 8, 392, 56}, font);
    placeControl<ktCCheckBox>(this, IDC_GUIDE_HIDE, BS_AUTOCHECKBOX | WS_TABSTOP, "以後このメッセージを表示しない",
                              {8, 72, 238, 14}, font);
    setClientSize(hwnd, 408, 104);
    // Centring measures the outer size of the window, so it has to follow the resize.
    centreOverOwner(hwnd, ownerWindow(parent));
    return 0;
}

int VNQCPhaseGuideDialog::onCommand(WindowMessage&, int commandId, int)
{
    switch (commandId) {
    case IDOK:
    case IDCANCEL:
    case IDC_GUIDE_OK:
        end(1);
        return 1;
    // An automatic check box changes its own state before it sends the command, so the state read
    // here is the new one.
    case IDC_GUIDE_HIDE: {
        if (phase_ < 0 || phase_ > kLastPhase) return 1;
        // A ticked box stops the guidance of this phase.
        bool show = IsDlgButtonChecked(hwnd, IDC_GUIDE_HIDE) != BST_CHECKED;
        // The setting keys count phases from 0, unlike the text table, which starts at phase 2:
        // phase 3 writes SettingPhaseGuideFirst + 3. The stored value means "show", the reverse of
        // the tick.
        ktCProfile(kEnvironmentSection, settingKey(SettingPhaseGuideFirst + phase_)).writeBool(show);
        return 1;
    }
    default:
        return 0;
    }
}

// Both texts are copied, so the caller's buffers need not outlive the constructor; null becomes an
// empty text.
VNQCTimedMessageDialog::VNQCTimedMessageDialog(ktCWindow* owner, const char* caption, const char* message,
                                               bool twoButtons)
    : VNQCSmallModalDialog(IDD_TIMED_MESSAGE, owner, 0),
      caption_(caption ? caption : ""),
      message_(message ? message : ""),
      twoButtons_(twoButtons)
{
}

// The pause object lives until the return, so it covers the dialog's whole run. A dialog that
// could not be created answers 0, the same as No.
int VNQCTimedMessageDialog::run()
{
    VNQCInputPause pause;
    if (!create()) return 0;
    return result == 1 ? 1 : 0;
}

// Counts bytes, so a double-byte character takes 12 pixels. Forty bytes give 240; ten bytes give
// 60, which is raised to 128 with one button or 184 with two.
int VNQCTimedMessageDialog::textWidthFor(const char* message, bool twoButtons)
{
    int width = static_cast<int>(std::strlen(message ? message : "")) * 6;
    return std::max(width, twoButtons ? 184 : 128);
}

int VNQCTimedMessageDialog::onInitDialog()
{
    SetWindowTextA(hwnd, caption_.c_str());
    int textWidth = textWidthFor(message_.c_str(), twoButtons_);
    // The 16 extra pixels are the margins of 8 on either side of the text, which starts at x = 8.
    setClientSize(hwnd, textWidth + 16, 76);
    RECT frame{};
    GetWindowRect(hwnd, &frame);
    int width = frame.right - frame.left;
    HFONT font = gameFont(8);
    // Two buttons of 80 pixels with a gap of 16 take 176, which the two-button minimum of 184
    // leaves room for.
    if (twoButtons_) {
        placeControl<ktCPushButton>(this, IDOK, BS_PUSHBUTTON | WS_TABSTOP, "はい", {width / 2 - 88, 40, 80, 24}, font);
        placeControl<ktCPushButton>(this, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, "いいえ", {width / 2 + 8, 40, 80, 24}, font);
    } else {
        placeControl<ktCPushButton>(this, IDOK, BS_PUSHBUTTON | WS_TABSTOP, "OK", {(width - 80) / 2, 40, 80, 24}, font);
    }
    placeControl<ktCStatic>(this, IDC_MESSAGE_TEXT, SS_LEFT, message_.c_str(), {8, 12, textWidth, 12}, font);
    centreOverOwner(hwnd, ownerWindow(parent));
    SetTimer(hwnd, kReplayTimer, kReplayPollMs, nullptr);
    return 0;
}

int VNQCTimedMessageDialog::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_TIMER:
        if (m.wParam == kReplayTimer && isReplaying()) end(0);
        return 1;
    case WM_DESTROY:
        KillTimer(hwnd, kReplayTimer);
        return 0;
    case WM_ACTIVATEAPP:
        return 1;
    default:
        return VNQCSmallModalDialog::onMessage(m);
    }
}

int VNQCTimedMessageDialog::onCommand(WindowMessage&, int commandId, int)
{
    // The buttons' ids: 1 (OK, Yes) and 2 (No).
    switch (commandId) {
    case IDOK:
        end(1);
        return 1;
    case IDCANCEL:
        end(0);
        return 1;
    default:
        return 0;
    }
}
