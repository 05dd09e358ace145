/*
 * Shows and edits the victory conditions through one set of controls that every country tab
 * shares: block_ holds the values, and the controls show just the country in currentTab_. A tab
 * change runs through showTab, which stores the old tab, loads the new one and then sets the
 * enabling; ok stores the last tab before it closes. Clicks inside the panel reach the window's
 * onCommand by way of the panel's forwarded message. The free functions convert the game's
 * settings to the block and back, run the window modally or make the modeless one for the main
 * window.
 */
#include "game/infowin/victorywindow.h"

#include "framework/edit.h"
#include "framework/settings.h"
#include "game/data/vocabulary.h"
#include "game/infowin/infowindowplace.h"
#include "game/shell/mainwindow.h"
#include "game/shell/toolwindows.h"
#include "game/shell/windowhelpers.h"

#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Font numbers handed to gameFont, not heights.
constexpr int kFont14 = 6, kFont12 = 8;
constexpr const char* kPlacementName = "WinInfo";


// Takes over a freshly made control. When its window cannot be made the control is deleted here,
// so a caller that keeps the pointer must drop it on a null result, as createControls does with
// panel_.
HWND place(ktCControl* control, const char* text, int x, int y, int cx, int cy, int font)
{
    if (!control->createWithText(text, ControlPlace{x, y, cx, cy})) {
        delete control;
        return nullptr;
    }
    SendMessageA(control->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(gameFont(font)), FALSE);
    return control->hwnd;
}

bool takesPartInPlay(VNQCGame& game, int c)
{
    const CountryRecord& r = game.country(c);
    return r.control != ControlAbsent && r.inPlay == 1;
}

// A missing button counts as unchecked, so storeTab and applyEnabling need no null tests of their
// own.
bool checked(HWND button) { return button && SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }
void setCheck(HWND button, bool on)
{
    if (button) SendMessageA(button, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}
void enable(HWND control, bool on)
{
    if (control) EnableWindow(control, on ? TRUE : FALSE);
}

}  // namespace

VNQCCommandPanel::VNQCCommandPanel(ktCWindow* parentWindow, int controlId)
    : ktCStatic(parentWindow, controlId, WS_CLIPSIBLINGS)
{
    style &= ~WS_VISIBLE;  // the first tab shown shows it
}

int VNQCCommandPanel::onCommand(WindowMessage& m, int controlId, int code)
{
    // Sent, not posted: the dialog has dealt with the click before this returns, and its answer is
    // not used.
    if (parent && parent->hwnd) SendMessageA(parent->hwnd, kForwardedCommand, static_cast<WPARAM>(controlId), code);
    m.result = 0;
    return 1;
}

// Country c takes bytes 5c to 5c+4, the four condition bytes first and the turn limit outcome
// last. Country 2 has its conditions in bytes 10-13 and its outcome in byte 14.
// victorySettingsFromBlock must keep the same layout.
void victoryBlockFromSettings(const VNQCGame::VictorySetting (&settings)[kCountryCount],
                              uint8_t (&block)[VNQCVictoryConditionWindow::kBlockSize])
{
    for (int c = 0; c < kCountryCount; ++c) {
        std::memcpy(block + 5 * c, settings[c].conditions, 4);
        block[5 * c + 4] = settings[c].turnLimitOutcome;
    }
}

void victorySettingsFromBlock(const uint8_t (&block)[VNQCVictoryConditionWindow::kBlockSize],
                              VNQCGame::VictorySetting (&settings)[kCountryCount])
{
    for (int c = 0; c < kCountryCount; ++c) {
        std::memcpy(settings[c].conditions, block + 5 * c, 4);
        settings[c].turnLimitOutcome = block[5 * c + 4];
    }
}

VNQCVictoryConditionWindow::VNQCVictoryConditionWindow(ktCWindow* parentWindow, bool asModeless,
                                                       const uint8_t (&source)[kBlockSize], bool viewOnly)
    : VNQCDualModeDialog(MAKEINTRESOURCEA(asModeless ? 125 : 108), parentWindow, asModeless),
      readOnly_(viewOnly ? 1 : 0),
      owner_(parentWindow)
{
    // Closing by the frame or by a right click counts as cancelling: the value 0 leaves the
    // caller's settings as they were.
    habits.close = [this] { closeWindow(0); };
    habits.closeOnRightClick = true;
    habits.closeOnChildRightClick = true;
    habits.keepInWorkArea = true;
    if (asModeless) habits.placementName = kPlacementName;
    // The bytes are copied, so the caller's array may go out of scope while a modeless window
    // lives on; makeVictoryConditionWindow relies on this.
    std::memcpy(block_, source, kBlockSize);
}

// The controls have two parents, and GetDlgItem looks only at direct children. Tabs, panel, OK and
// cancel belong to the dialog, the rest to the panel. A new control must be placed under the
// parent this function expects, or it will not be found. Null before creation, which the small
// helpers above accept.
HWND VNQCVictoryConditionWindow::control(int id) const
{
    if (!hwnd) return nullptr;
    if (id == IdTabs || id == IdPanel || id == IdOk || id == IdCancel) return GetDlgItem(hwnd, id);
    return panel_ && panel_->hwnd ? GetDlgItem(panel_->hwnd, id) : nullptr;
}

bool VNQCVictoryConditionWindow::buildingAvailable(VNQCGame& game, int c)
{
    for (const FacilityRecord& f : game.facilities()) {
        if (!game.isObjectiveHex(f.col, f.row)) continue;
        // The owner field is the country number plus one, with 0 for nobody: owner 3 means country
        // 2. One objective that is unowned or held by a country not allied with c is enough.
        if (f.owner == 0 || !game.isAllied(f.owner - 1, c)) return true;
    }
    return false;
}

// Looks for a single key troop in use among the countries that take part and are not allied with
// c. Without one there is nothing to aim at, and applyEnabling greys the section.
bool VNQCVictoryConditionWindow::troopAvailable(VNQCGame& game, int c)
{
    for (int other = 0; other < kCountryCount; ++other) {
        if (other == c || !takesPartInPlay(game, other) || game.isAllied(other, c)) continue;
        for (int i = 0; i < game.troopCount(other); ++i) {
            const TroopRecord& t = game.troop(other, i);
            if (VNQCGame::isTroopInUse(t) && (t.victoryMarks & VictoryMarksKeyTroop)) return true;
        }
    }
    return false;
}

bool VNQCVictoryConditionWindow::transportAvailable(VNQCGame& game, int c)
{
    return game.hasTransportGoalTroop(c);
}

void VNQCVictoryConditionWindow::placeWindow()
{
    // The constants give the client size; AdjustWindowRectEx adds the frame, so the control
    // coordinates in createControls fit whatever the border widths are.
    RECT frame{0, 0, kClientWidth, kClientHeight};
    const DWORD windowStyle = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    const DWORD windowExStyle = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE));
    AdjustWindowRectEx(&frame, windowStyle, FALSE, windowExStyle);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    int left = 0, top = 0;
    if (isModeless()) {
        const POINT origin = infoWindowOrigin(owner_);
        left = rememberedPlace(kPlacementName, "WindowPosLeft", origin.x);
        top = rememberedPlace(kPlacementName, "WindowPosTop", origin.y);
    } else {
        RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        if (owner_ && owner_->hwnd) {
            GetClientRect(owner_->hwnd, &area);
            // GetClientRect answers from 0,0; the two corners must become screen coordinates
            // before the centring. With the owner's client area from 100 to 900 and a width of
            // 322, left is 100 + (800 - 322) / 2 = 339.
            MapWindowPoints(owner_->hwnd, nullptr, reinterpret_cast<POINT*>(&area), 2);
        }
        left = area.left + (area.right - area.left - width) / 2;
        top = area.top + (area.bottom - area.top - height) / 2;
    }
    moveIntoWorkArea(left, top, width, height, true, 1);
}

void VNQCVictoryConditionWindow::createControls()
{
    auto* tabs = new ktCTabControl(this, IdTabs, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP);
    if (HWND t = place(tabs, "", 0, 0, 316, 242, kFont14)) {
        for (int c = 0; c < kCountryCount; ++c) {
            TCITEMA item{};
            item.mask = TCIF_TEXT;
            item.pszText = const_cast<char*>(sideColourName(c));
            // Inserted at position c, so a tab's index is its country number. onNotify and showTab
            // use the index as the country without converting it.
            SendMessageA(t, TCM_INSERTITEMA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&item));
        }
    }
    panel_ = new VNQCCommandPanel(this, IdPanel);
    if (!place(panel_, "", 4, 44, 308, 190, kFont12)) panel_ = nullptr;
    // Without a panel its controls are skipped, and control() then answers null for their ids.
    if (panel_) {
        ktCWindow* p = panel_;
        // A plain BS_RADIOBUTTON does not change its own mark. onCommand does it through
        // checkRadio, which keeps the several groups on this one panel apart. The check boxes are
        // automatic and have already flipped when their click arrives.
        const DWORD radio = BS_RADIOBUTTON | WS_TABSTOP;
        const DWORD check = BS_AUTOCHECKBOX | WS_TABSTOP;
        place(new ktCPushButton(p, IdConditionsGroup, BS_GROUPBOX), "勝利条件", 0, 0, 308, 124, kFont12);
        place(new ktCPushButton(p, IdBuilding, check), "建物勝利条件", 16, 16, 96, 14, kFont12);
        place(new ktCPushButton(p, IdBuildingAll, radio), "すべて", 112, 16, 60, 14, kFont12);
        place(new ktCPushButton(p, IdBuildingAny, radio), "どれかひとつ", 172, 16, 96, 14, kFont12);
        place(new ktCPushButton(p, IdTroop, check), "部隊勝利条件", 16, 36, 96, 14, kFont12);
        place(new ktCPushButton(p, IdTroopAll, radio), "すべて", 112, 36, 60, 14, kFont12);
        place(new ktCPushButton(p, IdTroopAny, radio), "どれかひとつ", 172, 36, 96, 14, kFont12);
        place(new ktCPushButton(p, IdTransport, check), "輸送勝利条件", 16, 56, 96, 14, kFont12);
        place(new ktCStatic(p, IdTransportLabel, SS_LEFT | SS_NOPREFIX), "達成機数", 112, 56, 48, 12, kFont12);
        auto* share = new ktCEdit(p, IdTransportShare, WS_BORDER | WS_TABSTOP | ES_RIGHT | ES_AUTOHSCROLL);
        share->exStyle |= WS_EX_CLIENTEDGE;
        share->setAcceptedChars("0123456789");
        // Three digits still allow 0 or 999; storeTab does the range check.
        if (HWND e = place(share, "", 160, 53, 30, 18, kFont12)) SendMessageA(e, EM_LIMITTEXT, 3, 0);
        place(new ktCStatic(p, IdTransportPercent, SS_LEFT | SS_NOPREFIX), "%以上", 190, 56, 30, 12, kFont12);
        place(new ktCPushButton(p, IdAnyCondition, radio), "上記どれかひとつの条件を満たすと勝利となる。", 16, 92, 288,
              12, kFont12);
        place(new ktCPushButton(p, IdAllConditions, radio), "上記すべての条件を満たすと勝利となる。", 16, 106, 276, 12,
              kFont12);
        place(new ktCPushButton(p, IdTurnLimitGroup, BS_GROUPBOX), "ターンオーバー", 0, 132, 308, 54, kFont12);
        place(new ktCStatic(p, IdTurnLimitLabel, SS_LEFT | SS_NOPREFIX), "ターン制限を越えた場合", 16, 148, 132, 12,
              kFont12);
        place(new ktCPushButton(p, IdLimitVictory, radio), "勝利", 32, 166, 48, 14, kFont12);
        place(new ktCPushButton(p, IdLimitDefeat, radio), "敗北", 80, 166, 48, 14, kFont12);
        place(new ktCPushButton(p, IdLimitDraw, radio), "引分", 128, 166, 48, 14, kFont12);
    }
    if (readOnly_) {
        // The single button of the read-only window says OK but carries the cancel id, so it
        // closes with 0 and stores nothing.
        place(new ktCPushButton(this, IdCancel, BS_PUSHBUTTON | WS_TABSTOP), "OK", 212, 248, 96, 24, kFont14);
    } else {
        place(new ktCPushButton(this, IdOk, BS_PUSHBUTTON | WS_TABSTOP), "OK", 108, 248, 96, 24, kFont14);
        place(new ktCPushButton(this, IdCancel, BS_PUSHBUTTON | WS_TABSTOP), "ｷｬﾝｾﾙ", 212, 248, 96, 24, kFont14);
    }
}

// The controls must exist before showTab fills them. The -1 matters: naming a previous tab would
// store the still empty controls over that country's bytes.
int VNQCVictoryConditionWindow::onInitDialog()
{
    placeWindow();
    createControls();
    showTab(currentTab_, -1);
    SetWindowTextA(hwnd, readOnly_ ? "勝利条件確認" : "勝利条件設定");
    return TRUE;
}

// Marks id and clears the others from first to last, so the ids of a group must be consecutive in
// ControlId. An id outside the range clears the whole group.
void VNQCVictoryConditionWindow::checkRadio(int id, int first, int last)
{
    for (int r = first; r <= last; ++r) setCheck(control(r), r == id);
}

// The building and troop bytes are 0 for off, 1 for all and 2 for any one; the transport byte is 0
// for off or else the percentage. A section that is off still gets its "all" button marked, ready
// for when the user switches it on. applyEnabling has to follow, since it clears the combination
// buttons when no condition is chosen.
void VNQCVictoryConditionWindow::loadTab(int t)
{
    const uint8_t* b = block_ + 5 * t;
    setCheck(control(IdBuilding), b[0] != 0);
    checkRadio(b[0] == 2 ? IdBuildingAny : IdBuildingAll, IdBuildingAll, IdBuildingAny);
    setCheck(control(IdTroop), b[1] != 0);
    checkRadio(b[1] == 2 ? IdTroopAny : IdTroopAll, IdTroopAll, IdTroopAny);
    setCheck(control(IdTransport), b[2] != 0);
    // A share of 60 shows "60"; 0 shows "100" beside an unchecked box, so checking the box without
    // typing stores 100.
    SetWindowTextA(control(IdTransportShare), std::to_string(b[2] != 0 ? b[2] : 100).c_str());
    checkRadio((b[3] & 0x02) ? IdAllConditions : IdAnyCondition, IdAnyCondition, IdAllConditions);
    setCheck(control(IdLimitVictory), b[4] == 1);
    setCheck(control(IdLimitDefeat), b[4] == 2);
    setCheck(control(IdLimitDraw), b[4] == 0);
}

// Greys controls by what the game offers country c and by the check boxes. It does not uncheck a
// section that is unavailable: the mark stays, counts in anyChosen and is stored again by
// storeTab.
void VNQCVictoryConditionWindow::applyEnabling()
{
    VNQCGame* game = theGame();
    const int c = currentTab_;
    // A read-only window or a country out of play greys everything but the two group boxes. The
    // early return also leaves the combination buttons as loadTab marked them, even when no
    // condition is set. The first loop relies on the ids from IdBuilding to IdTurnLimitLabel being
    // consecutive.
    if (readOnly_ || !game || !takesPartInPlay(*game, c)) {
        for (int id = IdBuilding; id <= IdTurnLimitLabel; ++id) enable(control(id), false);
        for (int id = IdLimitVictory; id <= IdLimitDraw; ++id) enable(control(id), false);
        return;
    }
    const bool building = buildingAvailable(*game, c);
    enable(control(IdBuilding), building);
    enable(control(IdBuildingAll), building && checked(control(IdBuilding)));
    enable(control(IdBuildingAny), building && checked(control(IdBuilding)));
    const bool troop = troopAvailable(*game, c);
    enable(control(IdTroop), troop);
    enable(control(IdTroopAll), troop && checked(control(IdTroop)));
    enable(control(IdTroopAny), troop && checked(control(IdTroop)));
    const bool transport = transportAvailable(*game, c);
    enable(control(IdTransport), transport);
    for (int id : {IdTransportShare, IdTransportLabel, IdTransportPercent})
        enable(control(id), transport && checked(control(IdTransport)));
    enable(control(IdTurnLimitLabel), true);
    for (int id = IdLimitVictory; id <= IdLimitDraw; ++id) enable(control(id), true);

    const bool anyChosen =
        checked(control(IdBuilding)) || checked(control(IdTroop)) || checked(control(IdTransport));
    HWND any = control(IdAnyCondition), all = control(IdAllConditions);
    if (anyChosen) {
        enable(any, true);
        enable(all, true);
        // Both buttons are clear after a time without conditions, so the first condition checked
        // brings back the choice last stored in the block. A mark that is already there is left
        // alone.
        if (!checked(any) && !checked(all))
            checkRadio((block_[5 * c + 3] & 0x02) ? IdAllConditions : IdAnyCondition, IdAnyCondition, IdAllConditions);
    } else {
        enable(any, false);
        enable(all, false);
        // With both marks gone storeTab finds "all" unchecked, so a country left without
        // conditions is stored with bit 0x02 cleared.
        setCheck(any, false);
        setCheck(all, false);
    }
}

bool VNQCVictoryConditionWindow::showTab(int t, int previous)
{
    if (t < 0 || t >= kCountryCount) return false;
    if (panel_ && panel_->hwnd) {
        // The panel and the tab control are siblings in the same place; the panel has to be on top
        // to be seen. It is created hidden, and this is where it appears.
        SetWindowPos(panel_->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ShowWindow(panel_->hwnd, SW_SHOW);
    }
    // The tab control has already moved its selection when it reports the change, so a refused tab
    // must be selected again by hand. TCM_SETCURSEL sends no TCN_SELCHANGE, so this does not call
    // back into showTab.
    if (previous != -1 && !storeTab(previous)) {
        SendMessageA(control(IdTabs), TCM_SETCURSEL, static_cast<WPARAM>(previous), 0);
        currentTab_ = previous;
        return false;
    }
    currentTab_ = t;
    if (SendMessageA(control(IdTabs), TCM_GETCURSEL, 0, 0) != t)
        SendMessageA(control(IdTabs), TCM_SETCURSEL, static_cast<WPARAM>(t), 0);
    loadTab(t);
    applyEnabling();
    return true;
}

bool VNQCVictoryConditionWindow::storeTab(int t)
{
    if (t < 0 || t >= kCountryCount) return false;
    uint8_t* b = block_ + 5 * t;
    // The share is tested before any byte is written, so a refusal leaves the country's stored
    // values whole. An empty field reads as 0 and is refused like 101.
    if (checked(control(IdTransport))) {
        char text[16] = {};
        GetWindowTextA(control(IdTransportShare), text, sizeof text);
        const long v = std::strtol(text, nullptr, 10);
        if (v < 1 || v > 100) {
            MessageBoxA(hwnd, "達成機数には1～100までを指定してください。", "注意", MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        b[2] = static_cast<uint8_t>(v);
    } else {
        b[2] = 0;
    }
    // The reverse of loadTab: a checked box with "all" gives 1, with "any one" 2, and an unchecked
    // box gives 0 whatever its buttons say.
    b[0] = !checked(control(IdBuilding)) ? 0 : checked(control(IdBuildingAll)) ? 1 : 2;
    b[1] = !checked(control(IdTroop)) ? 0 : checked(control(IdTroopAll)) ? 1 : 2;
    // Changes bit 0x02 and keeps the other bits of the byte: 0x05 becomes 0x07 when all conditions
    // are required.
    if (checked(control(IdAllConditions)))
        b[3] = static_cast<uint8_t>(b[3] | 0x02);
    else
        b[3] = static_cast<uint8_t>(b[3] & ~0x02);
    b[4] = checked(control(IdLimitVictory)) ? 1 : checked(control(IdLimitDefeat)) ? 2 : 0;
    return true;
}

// The modeless window does not destroy itself. It posts a request to the owner, so the current
// handler finishes first, and endValue is dropped. The modal one must set result before endModal,
// because runVictoryConditionWindow reads it afterwards.
void VNQCVictoryConditionWindow::closeWindow(int endValue)
{
    if (isModeless()) {
        if (owner_ && owner_->hwnd) PostMessageA(owner_->hwnd, WMUS_CLOSE_WININFO, 0, 0);
        return;
    }
    result = endValue;
    endModal();
}

void VNQCVictoryConditionWindow::ok()
{
    // A refused transport share keeps the window open on the same tab.
    if (storeTab(currentTab_)) closeWindow(1);
}

int VNQCVictoryConditionWindow::onCommand(WindowMessage& m, int id, int code)
{
    switch (id) {
    case IDOK:
        // Enter: the default action of the buttons there are.
        if (readOnly_) closeWindow(0);
        else ok();
        return 1;
    case IDCANCEL:
    case IdCancel: closeWindow(0); return 1;
    case IdOk: ok(); return 1;
    case IdBuildingAll:
    case IdBuildingAny: checkRadio(id, IdBuildingAll, IdBuildingAny); return 1;
    case IdTroopAll:
    case IdTroopAny: checkRadio(id, IdTroopAll, IdTroopAny); return 1;
    case IdAnyCondition:
    case IdAllConditions: checkRadio(id, IdAnyCondition, IdAllConditions); return 1;
    case IdLimitVictory:
    case IdLimitDefeat:
    case IdLimitDraw: checkRadio(id, IdLimitVictory, IdLimitDraw); return 1;
    case IdBuilding:
    case IdTroop:
    case IdTransport:
        // The box has flipped by now, so applyEnabling sees the new state.
        if (code == BN_CLICKED) applyEnabling();
        return 1;
    default: break;
    }
    return VNQCDualModeDialog::onCommand(m, id, code);
}

int VNQCVictoryConditionWindow::onNotify(WindowMessage& m, int id, NMHDR* header)
{
    if (id == IdTabs && header && header->code == TCN_SELCHANGE) {
        // The control already names the new tab while currentTab_ still holds the old one, which
        // is the one to store.
        const int chosen = static_cast<int>(SendMessageA(control(IdTabs), TCM_GETCURSEL, 0, 0));
        showTab(chosen, currentTab_);
        m.result = 0;
        return 1;
    }
    return VNQCDualModeDialog::onNotify(m, id, header);
}

int VNQCVictoryConditionWindow::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case VNQCCommandPanel::kForwardedCommand:
        // Clicks from the panel join the dialog's own in one switch; this works because ControlId
        // gives both parents' controls distinct numbers.
        return onCommand(m, static_cast<int>(m.wParam), static_cast<int>(m.lParam));
    case WMUS_INFO_REFRESH:
        refresh();
        m.result = 0;
        return 1;
    default: break;
    }
    return VNQCDualModeDialog::onMessage(m);
}

void VNQCVictoryConditionWindow::refresh()
{
    VNQCGame* game = theGame();
    // Only the read-only window may reload; in an editing one this would overwrite entries the
    // user has not confirmed.
    if (!readOnly_ || !hwnd || !game) return;
    VNQCGame::VictorySetting settings[kCountryCount];
    game->getVictorySettings(settings);
    victoryBlockFromSettings(settings, block_);
    loadTab(currentTab_);
    applyEnabling();
}

// The settings are written only after OK, so on false they are unchanged. A read-only run closes
// with 0 and therefore answers false.
bool runVictoryConditionWindow(ktCWindow* owner, VNQCGame::VictorySetting (&settings)[kCountryCount], bool readOnly)
{
    uint8_t block[VNQCVictoryConditionWindow::kBlockSize];
    victoryBlockFromSettings(settings, block);
    VNQCVictoryConditionWindow window(owner, false, block, readOnly);
    if (!window.show() || window.result != 1) return false;
    std::memcpy(block, window.block(), sizeof block);
    victorySettingsFromBlock(block, settings);
    return true;
}

ktCWindow* makeVictoryConditionWindow(ktCWindow* owner, ktCWindow*)
{
    VNQCGame* game = theGame();
    if (!game) return nullptr;
    VNQCGame::VictorySetting settings[kCountryCount];
    game->getVictorySettings(settings);
    uint8_t block[VNQCVictoryConditionWindow::kBlockSize];
    victoryBlockFromSettings(settings, block);
    auto* window = new VNQCVictoryConditionWindow(owner, true, block, true);
    if (window->show() && window->hwnd) return window;
    // A window that got a handle is taken down through DestroyWindow; the object is deleted
    // directly only when there is no handle.
    if (window->hwnd) DestroyWindow(window->hwnd);
    else delete window;
    return nullptr;
}

void installVictoryConditionWindow()
{
    VNQCToolWindowSlots::setMaker(SlotWinInfo, makeVictoryConditionWindow);
}
