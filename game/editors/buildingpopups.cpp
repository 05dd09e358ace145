/*
 * Implements the two small modal windows of a building click, both of which report through end()
 * and the result of run(). The pop-up also remembers which button ended it, because its two
 * buttons share the result 1, and choice() combines the two facts. The question box instead gives
 * its buttons different results and blocks the other ways of closing.
 */
#include "game/editors/buildingpopups.h"

#include "game/editors/dialogcontrols.h"
#include "game/mapview/mapcommandhost.h"
#include "game/shell/windowhelpers.h"

namespace {

constexpr int kFont16 = 4;  // the game's 16-pixel font

}  // namespace

// ---- The chooser ----

VNQCProduceOrDeployPopup::VNQCProduceOrDeployPopup(ktCWindow* owner, int x, int y, bool deployOnly)
    : ktCDialog(MAKEINTRESOURCEA(kTemplate), owner, nullptr), x_(x), y_(y), deployOnly_(deployOnly)
{
    habits.close = [this] { end(0); };
    habits.closeOnRightClick = true;
    habits.closeOnFrameRightClick = true;
    habits.closeOnChildRightClick = true;
}

int VNQCProduceOrDeployPopup::choice() const
{
    // The result is tested first: deployChosen_ is also false after a dismissal, which would
    // otherwise read as production.
    if (result != 1) return BuildingChoiceNone;
    return deployChosen_ ? BuildingChoiceDeploy : BuildingChoiceProduce;
}

int VNQCProduceOrDeployPopup::onInitDialog()
{
    // Two buttons need 2 * 24 = 48 pixels; 配置 alone needs 24 and moves up to y 0.
    const int height = deployOnly_ ? kButtonHeight : 2 * kButtonHeight;
    moveIntoWorkArea(x_, y_, kWidth, height, false, 1);
    HFONT font = editorFont(kFont16);
    HWND first = nullptr;
    if (!deployOnly_) first = makeButton(this, ItemProduce, "生産", 0, 0, kWidth, kButtonHeight, BS_PUSHBUTTON, font);
    HWND deploy = makeButton(this, ItemDeploy, "配置", 0, deployOnly_ ? 0 : kButtonHeight, kWidth, kButtonHeight,
                             BS_PUSHBUTTON, font);
    if (HWND focus = first ? first : deploy) SetFocus(focus);
    // A right press made before the pop-up opened must not dismiss it.
    GetAsyncKeyState(VK_RBUTTON);
    // The timer polls the right button every 200 ms, so a press that sends no message to this
    // window dismisses it too.
    SetTimer(hwnd, kPollTimer, 200, nullptr);
    return FALSE;
}

int VNQCProduceOrDeployPopup::onCommand(WindowMessage&, int id, int)
{
    switch (id) {
    case ItemProduce:
        // The deploy-only form has no such button, so the id is swallowed without ending the run.
        if (deployOnly_) return 1;
        end(1);
        return 1;
    case ItemDeploy:
        deployChosen_ = true;
        end(1);
        return 1;
    case IDCANCEL: end(0); return 1;
    case IDOK: return 1;
    default: return 0;
    }
}

int VNQCProduceOrDeployPopup::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_TIMER:
        // Bit 0 tells that the button went down since the previous call, so a short click between
        // two ticks still counts.
        if (m.wParam == kPollTimer && (GetAsyncKeyState(VK_RBUTTON) & 1)) end(0);
        return 1;
    case WM_DESTROY: KillTimer(hwnd, kPollTimer); return 0;
    default: return 0;
    }
}

// ---- Deploy or store ----

VNQCDeployOrStoreDialog::VNQCDeployOrStoreDialog(ktCWindow* owner)
    : ktCDialog(MAKEINTRESOURCEA(kTemplate), owner, nullptr), owner_(owner)
{
    habits.keepInWorkArea = true;
}

int VNQCDeployOrStoreDialog::onInitDialog()
{
    centreOverOwner(hwnd, owner_ ? owner_->hwnd : nullptr);
    if (HMENU menu = GetSystemMenu(hwnd, FALSE)) EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    if (HWND deploy = GetDlgItem(hwnd, ItemDeploy)) SetFocus(deploy);
    return FALSE;
}

int VNQCDeployOrStoreDialog::onCommand(WindowMessage&, int id, int)
{
    switch (id) {
    case ItemDeploy: end(1); return 1;
    case ItemStore: end(0); return 1;
    case IDOK:
    case IDCANCEL: return 1;  // only the two buttons answer
    default: return 0;
    }
}

int VNQCDeployOrStoreDialog::onMessage(WindowMessage& m)
{
    switch (m.message) {
    // The greyed menu item does not stop a WM_CLOSE that arrives by another route, so the message
    // is swallowed as well.
    case WM_CLOSE: return 1;
    default: return 0;
    }
}
