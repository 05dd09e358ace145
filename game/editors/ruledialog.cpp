/*
 * Shows a set of numbered on/off rules as pairs of radio buttons and lets the player pick a stored
 * set, change single rules or name a set, depending on the mode. The dialog works on its own copy
 * of the record: applyRuleSet puts the copy into the buttons, and exchange(true) reads them back.
 * Buttons sit on page windows, which pass their commands up to the dialog, where a click can free
 * or reset dependent rules. The simple variant puts fewer rules on one page and reuses the rest of
 * the logic. runRuleDialog picks the variant and writes the caller's record only after OK.
 */
#include "game/editors/ruledialog.h"

#include "framework/control.h"
#include "game/data/game.h"
#include "game/data/sjistext.h"
#include "game/editors/dialogcontrols.h"
#include "game/editors/ruleitems.h"
#include "game/shell/windowhelpers.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

// A page of rule items: a plain static window whose item buttons report to
// the dialog, and whose rule labels let the page show through.
class VNQCRulePage : public ktCControl {
public:
    VNQCRulePage(ktCWindow* dialog, int id) : ktCControl("Static", dialog, id, 0), dialog_(dialog) {}

    // WM_COMMAND goes to a button's direct parent, which is this page, so the dialog would not
    // hear of a click without this relay. The control id travels in wParam and the notification
    // code in lParam; VNQCRuleDialog::onMessage unpacks them in the same order.
    int onCommand(WindowMessage& m, int id, int code) override
    {
        m.result = SendMessageA(dialog_->hwnd, VNQCRuleDialog::kPageCommand, static_cast<WPARAM>(id),
                                static_cast<LPARAM>(code));
        return 1;
    }
    int onMessage(WindowMessage& m) override
    {
        // Only controls with ids below 1202 get the transparent text and hollow brush; higher ids
        // keep the base class's handling.
        if (m.message == WM_CTLCOLORSTATIC && GetDlgCtrlID(reinterpret_cast<HWND>(m.lParam)) < 1202) {
            SetBkMode(reinterpret_cast<HDC>(m.wParam), TRANSPARENT);
            m.result = reinterpret_cast<LRESULT>(GetStockObject(HOLLOW_BRUSH));
            return 1;
        }
        return ktCControl::onMessage(m);
    }

private:
    ktCWindow* dialog_;
};

namespace {

constexpr int kRuleList = 1000;
constexpr int kRuleLabel = 1001;
constexpr int kNameEdit = 1157;
constexpr int kTabs = 1158;
// Page p gets the id 1159 + p; the simple layout uses 1159 for its single page.
constexpr int kFirstPage = 1159;
constexpr int kOk = 1155;
constexpr int kCancel = 1156;
// Limits both the name edit box and the length read back from it in exchange().
constexpr int kNameBytes = 12;

constexpr const char* kCaption = "注意";

// Indexed by page number, the same number that RuleItemDef::page holds, so the order here must
// match the item table.
const char* const kPageNames[kRulePageCount] = {"陣営", "部隊", "攻撃", "同盟"};
// Indexed by mode_, so a new mode needs its title here.
const char* const kTitles[] = {"ルール設定", "ルール編集", "ルール確認", "ルール情報"};

// Rules that strategic play fixes, with their values.
struct ForcedRule {
    int rule, value;
};
// applyRuleSet writes these over the chosen set's values and locks them. None of them is a
// dependent in applyDependency, so no click there unlocks them again.
constexpr ForcedRule kStrategicRules[] = {{7, 1}, {8, 1}, {38, 1}, {39, 0}, {40, 0}, {41, 0}, {42, 0}};

// Rules a click re-applies the dependents of.
constexpr int kDependencyRules[] = {1, 3, 6, 15, 33, 43, 45};

bool isStrategicPlay()
{
    VNQCGame* game = theGame();
    return game && game->playMode() == PlayStrategic;
}
bool troopInsideFacility()
{
    VNQCGame* game = theGame();
    return game && !game->noTroopInsideFacility();
}
bool troopOnMap()
{
    VNQCGame* game = theGame();
    return game && !game->hasNoTroopOnMap();
}
bool worldMode()
{
    VNQCGame* game = theGame();
    return game && game->isTransferredCampaign();
}
// Gives 0 without a game, so a loop up to this count never touches a null game pointer.
int ruleSlotCount()
{
    VNQCGame* game = theGame();
    return game ? std::min(game->ruleSlots().count(), static_cast<int>(VNQCRuleSlots::slotCount)) : 0;
}

}  // namespace

// The mode is clamped because it later indexes kTitles: 5 becomes 2, and -1 becomes 0.
VNQCRuleDialog::VNQCRuleDialog(ktCWindow* parent, const RuleSlot& record, int mode)
    : ktCDialog(MAKEINTRESOURCEA(kTemplate), parent, nullptr), parent_(parent), name_(record.name),
      date_(record.date), time_(record.time), rules_(record.rules), mode_(std::clamp(mode, 0, 2))
{
    declareHabits();
}

VNQCRuleDialog::VNQCRuleDialog(ktCWindow* parent, const RuleSlot& record, const char* dialogTemplate)
    : ktCDialog(dialogTemplate, parent, nullptr, Form::Modeless), parent_(parent), name_(record.name),
      date_(record.date), time_(record.time), rules_(record.rules), mode_(RuleDialogShow)
{
    declareHabits();
}

void VNQCRuleDialog::declareHabits()
{
    // Closing by any of these habits ends with 0, the same result as the cancel button, so the
    // caller's record stays untouched.
    habits.close = [this] { end(0); };
    habits.closeOnRightClick = true;
    habits.closeOnChildRightClick = true;
    habits.drag = ktCWindowHabits::Drag::AnyPoint;
    habits.keepInWorkArea = true;
}

void VNQCRuleDialog::createButtons(int y)
{
    // In show mode there is nothing to cancel, so OK alone takes the right-hand place.
    if (mode_ == RuleDialogShow) {
        makeButton(this, kOk, "OK", 296, y, 96, 24, BS_PUSHBUTTON, editorButtonFont());
        return;
    }
    makeButton(this, kOk, "OK", 192, y, 96, 24, BS_PUSHBUTTON, editorButtonFont());
    makeButton(this, kCancel, "ｷｬﾝｾﾙ", 296, y, 96, 24, BS_PUSHBUTTON, editorButtonFont());
}

// Refills the existing controls from another record, leaving every item locked.
void VNQCRuleDialog::showRecord(const RuleSlot& record)
{
    name_ = record.name;
    rules_ = record.rules;
    SetDlgItemTextA(hwnd, kNameEdit, name_.c_str());
    applyRuleSet(false, false);
}

VNQCRuleDialog::~VNQCRuleDialog() = default;

HWND VNQCRuleDialog::page(int p) const
{
    return p >= 0 && p < kRulePageCount && pages_[p] ? pages_[p]->hwnd : nullptr;
}

// The second button alone decides the value. A rule without buttons in this variant answers from
// rules_, so dependencies can still ask about it; a number out of range gives 0.
int VNQCRuleDialog::shownValue(int n) const
{
    if (n < 0 || n >= ruleCount) return 0;
    if (!buttons_[n][1]) return rules_.rules[n] != 0 ? 1 : 0;
    return isChecked(buttons_[n][1]) ? 1 : 0;
}

void VNQCRuleDialog::placeDialog(int width, int height)
{
    SetWindowTextA(hwnd, kTitles[mode_]);
    // The size is set before centring, so that the final size is what gets centred.
    setClientSize(hwnd, width, height);
    centreOverOwner(hwnd, parent_ ? parent_->hwnd : nullptr);
}

void VNQCRuleDialog::createRuleChoice(int x, int y, int width, bool simple)
{
    makeStatic(this, kRuleLabel, "ルール：", 8, 11, 56, 12);
    // These modes deal with one named record, so the name box takes the place of the list of sets,
    // and only edit mode outside the simple layout lets it be typed in.
    if (mode_ == RuleDialogEdit || mode_ == RuleDialogShow) {
        HWND edit = makeEdit(this, kNameEdit, name_.c_str(), x, y, 96, 24, kNameBytes, false);
        enableControl(edit, !simple && mode_ == RuleDialogEdit);
        return;
    }
    HWND list = makeDropList(this, kRuleList, x, y, width, 224);
    addListEntry(list, "カスタム", kCustomClass);
    VNQCGame* game = theGame();
    // The simple layout offers at most slot 0 besides the custom entry.
    const int slots = simple ? std::min(1, ruleSlotCount()) : ruleSlotCount();
    for (int i = 0; i < slots; ++i) addListEntry(list, game->ruleSlots().slot(i).name.c_str(), i);
    // In the simple layout any class other than 0 shows as custom. In the full one classes up to
    // 23 are slot numbers: 12 selects slot 12, while 24 shows as custom.
    const int shownClass = simple ? (rules_.ruleClass == 0 ? 0 : kCustomClass)
                                  : (rules_.ruleClass > 23 ? kCustomClass : rules_.ruleClass);
    // A class whose slot is not in the list, for instance because the game has fewer slots, falls
    // back to the custom entry.
    if (!selectListData(list, shownClass)) selectListData(list, kCustomClass);
    enableControl(list, mode_ != RuleDialogConfirm);
}

void VNQCRuleDialog::createItem(VNQCRulePage* pageWindow, int n, int x, int y)
{
    const RuleItemDef* item = findRuleItem(n);
    // Leaving here keeps buttons_[n] empty, which the other methods take as the sign that the
    // variant lacks the rule.
    if (!item || !pageWindow) return;
    const char* label = worldMode() && item->worldLabel ? item->worldLabel : item->label;
    // Six pixels per byte, so a double-byte character takes twelve: a label of 10 bytes is 60
    // wide.
    const int labelWidth = 6 * static_cast<int>(std::strlen(label));
    makeStatic(pageWindow, ruleLabelId(n), label, x, y, labelWidth, 12);
    // The buttons are no wider than their circles, so that they never paint
    // over the choice texts beside them.
    buttons_[n][0] = makeButton(pageWindow, ruleChoiceButtonId(n, 0), "", x + 16, y + 13, 14, 12,
                                BS_AUTORADIOBUTTON | WS_GROUP);
    labels_[n][0] = makeStatic(pageWindow, ruleChoiceLabelId(n, 0), item->choice0, x + 32, y + 13, 80, 12);
    // Text width plus 18 for the button, at most 96. A choice of 10 bytes gives 78 and a text 62
    // wide; from 13 bytes on the text stays at 80.
    const int w = std::min(6 * static_cast<int>(std::strlen(item->choice1)) + 18, 96);
    // Without WS_GROUP this button joins the group opened by the first one, so a click on either
    // clears the other.
    buttons_[n][1] = makeButton(pageWindow, ruleChoiceButtonId(n, 1), "", x + 112, y + 13, 14, 12, BS_AUTORADIOBUTTON);
    labels_[n][1] = makeStatic(pageWindow, ruleChoiceLabelId(n, 1), item->choice1, x + 128, y + 13, w - 16, 12);
}

void VNQCRuleDialog::createLayout()
{
    placeDialog(400, 436);
    createRuleChoice(68, 8, 112, false);
    HWND tabs = makeTabs(this, kTabs, 0, 36, 400, 360);
    for (int p = 0; p < kRulePageCount; ++p) {
        TCITEMA tab{};
        tab.mask = TCIF_TEXT;
        tab.pszText = const_cast<char*>(kPageNames[p]);
        SendMessageA(tabs, TCM_INSERTITEMA, static_cast<WPARAM>(p), reinterpret_cast<LPARAM>(&tab));
    }
    for (int p = 0; p < kRulePageCount; ++p) {
        auto* pageWindow = new VNQCRulePage(this, kFirstPage + p);
        // If a page cannot be created its entry stays null; createItem then skips its rules and
        // onNotify refuses to switch to it.
        if (!pageWindow->createAt(ControlPlace{8, 60, 384, 330})) {
            delete pageWindow;
            continue;
        }
        pages_[p] = pageWindow;
        SetWindowPos(pageWindow->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        showControl(pageWindow->hwnd, p == 0);
    }
    // Runs after the page loop because each item is a child of its page, which must exist by then.
    for (int n = 0; n < ruleCount; ++n)
        if (const RuleItemDef* item = findRuleItem(n)) createItem(pages_[item->page], n, item->x, item->y);
    // The tab control covers the same area as the pages, so it goes to the bottom of the z-order
    // to keep from hiding them.
    SetWindowPos(tabs, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    createButtons(404);
}

int VNQCRuleDialog::onInitDialog()
{
    createLayout();
    return TRUE;
}

// Greys the text of the choice that is not selected.
void VNQCRuleDialog::updateLabels(int n)
{
    if (!buttons_[n][0]) return;
    const bool second = isChecked(buttons_[n][1]);
    enableControl(labels_[n][0], !second);
    enableControl(labels_[n][1], second);
}

// Changes the display only; no dependency runs, so callers must apply those themselves.
void VNQCRuleDialog::setItem(int n, int value)
{
    if (!buttons_[n][0]) return;
    setChecked(buttons_[n][0], value == 0);
    setChecked(buttons_[n][1], value != 0);
    updateLabels(n);
}

// Leaves the choice texts alone, since their greying follows the selected choice and not the lock.
void VNQCRuleDialog::enableItem(int n, bool enabled)
{
    enableControl(buttons_[n][0], enabled);
    enableControl(buttons_[n][1], enabled);
}

// Items the variant lacks are skipped: their rules keep their values.
void VNQCRuleDialog::resetItem(int n)
{
    enableItem(n, false);
    setItem(n, 0);
}

// Brings the dependents of rule n in line with its new value. Freeing a dependent keeps its
// choice, while locking it also sets it to 0. The value of n comes from the caller; other rules
// are read from the display.
void VNQCRuleDialog::applyDependency(int n, int value)
{
    // Rule 37 needs 45, which itself depends on 33, so a change of 33 has to be carried on to 37.
    const auto follow45 = [&] {
        if (shownValue(45)) enableItem(37, true);
        else resetItem(37);
    };
    const auto dependents = [&](std::initializer_list<int> rules, bool on) {
        for (int r : rules) {
            if (on) enableItem(r, true);
            else resetItem(r);
        }
    };
    switch (n) {
    case 1: dependents({2}, value != 0); break;
    case 3: dependents({4, 10}, value != 0); break;
    case 15: dependents({24, 34, 47}, value != 0); break;
    case 43: dependents({49}, value != 0); break;
    case 45: dependents({37}, value != 0); break;
    // Rule 6 works the other way round: on, it locks 14 and 26. Rule 14 has two masters and is
    // free only while 33 is on and 6 is off, so switching 6 off with 33 off frees 26 but not 14.
    case 6:
        if (value) {
            dependents({14, 26}, false);
        } else {
            enableItem(26, true);
            dependents({14}, shownValue(33) != 0);
        }
        break;
    case 33:
        if (value) {
            dependents({9, 13, 45, 50}, true);
            dependents({14}, shownValue(6) == 0);
        } else {
            dependents({9, 13, 45, 50, 14}, false);
        }
        // Must follow the lines above: with 33 off, 45 has just been reset to 0, so 37 is reset
        // too; with 33 on, the present choice of 45 decides.
        follow45();
        break;
    default: break;
    }
}

// The order matters: first the set's values, then the strategic overrides, then the dependencies,
// and last the locks from the troops in play. Each step may overrule the one before.
void VNQCRuleDialog::applyRuleSet(bool editable, bool locks)
{
    for (int n = 0; n < ruleCount; ++n) {
        // Rule 36 is left out here and wherever the buttons are read back, so its stored value
        // passes through unchanged.
        if (n == 36 || !buttons_[n][0]) continue;
        setItem(n, rules_.rules[n] != 0 ? 1 : 0);
        enableItem(n, editable);
    }
    if (isStrategicPlay()) {
        for (const ForcedRule& f : kStrategicRules) {
            setItem(f.rule, f.value);
            enableItem(f.rule, false);
        }
    }
    // Every item was just enabled, so only the masters in their locking state need work. With
    // editing off everything is locked already, and the stored values are shown without resets.
    if (editable) {
        // Each runs its dependency in the state that locks its dependents.
        if (!shownValue(3)) applyDependency(3, 0);
        if (!shownValue(1)) applyDependency(1, 0);
        if (shownValue(6)) applyDependency(6, 1);
        if (!shownValue(15)) applyDependency(15, 0);
        if (!shownValue(33)) applyDependency(33, 0);
        if (!shownValue(45)) applyDependency(45, 0);
        if (!shownValue(43)) applyDependency(43, 0);
    }
    // Comes last because enabling an item in the steps above would undo these locks. Unlike
    // resetItem, they keep the value shown.
    if (locks) {
        if (troopInsideFacility())
            for (int n : {6, 14, 26}) enableItem(n, false);
        if (troopOnMap()) enableItem(17, false);
    }
}

// Ids run in threes from 1003, the first two of each three being buttons. Id 1022 has offset 19,
// remainder 1, and so belongs to rule 6; id 1005 has remainder 2 and gives -1, as does a rule
// without buttons.
int VNQCRuleDialog::itemOfButton(int id) const
{
    if (id < ruleChoiceButtonId(0, 0) || id > ruleChoiceButtonId(ruleCount - 1, 1)) return -1;
    const int offset = id - 1003;
    if (offset % 3 == 2) return -1;
    const int n = offset / 3;
    return buttons_[n][0] ? n : -1;
}

void VNQCRuleDialog::onRuleSetChoice()
{
    HWND list = GetDlgItem(hwnd, kRuleList);
    const int a = static_cast<int>(selectedListData(list, kCustomClass));
    VNQCGame* game = theGame();
    const char* refusal = nullptr;
    if (a < VNQCRuleSlots::slotCount && game && a < game->ruleSlots().count()) {
        const RuleSet& slot = game->ruleSlots().slot(a).rules;
        // Only switching rule 6 from on to off is refused here; for rule 17 below, a change in
        // either direction is.
        if (shownValue(6) && !slot.isOn(6) && troopInsideFacility())
            refusal = "収納部隊が配置されているために、収納なしに設定できません。";
        else if ((slot.isOn(17) ? 1 : 0) != shownValue(17) && troopOnMap())
            refusal = "部隊が配置されているために、スタックありなしの変更はできません。";
    }
    if (refusal) {
        MessageBoxA(hwnd, refusal, kCaption, MB_OK);
        // rules_ has not been touched yet, so its class still names the previous entry, and the
        // list is set back to it.
        const int current = rules_.ruleClass > 23 ? kCustomClass : rules_.ruleClass;
        if (!selectListData(list, current)) selectListData(list, kCustomClass);
        return;
    }
    if (a < VNQCRuleSlots::slotCount && game && a < game->ruleSlots().count()) {
        rules_ = game->ruleSlots().slot(a).rules;
    } else {
        // A custom set starts from what the items show now.
        for (int n = 0; n < ruleCount; ++n)
            if (n != 36 && buttons_[n][0]) rules_.rules[n] = static_cast<uint8_t>(shownValue(n));
    }
    // Set after the copy, because taking over a slot's rules also overwrites the class.
    rules_.ruleClass = static_cast<uint8_t>(a);
    // Classes 0 to 3 can be chosen but not changed; from 4 on the items are open, except in
    // confirm mode.
    applyRuleSet(mode_ != RuleDialogConfirm && a > 3, true);
}

// With save false it fills the controls, with true it reads them into name_ and rules_. A result
// of 0 means the input was refused, and the OK handler then keeps the dialog open.
int VNQCRuleDialog::exchange(bool save)
{
    if (!save) {
        if (mode_ == RuleDialogShow) {
            applyRuleSet(false, false);
            SetDlgItemTextA(hwnd, kNameEdit, name_.c_str());
        } else if (mode_ == RuleDialogEdit) {
            applyRuleSet(true, false);
            SetDlgItemTextA(hwnd, kNameEdit, name_.c_str());
        } else {
            applyRuleSet(mode_ != RuleDialogConfirm && rules_.ruleClass > 3, true);
        }
        return 1;
    }
    if (mode_ == RuleDialogEdit) {
        std::string trimmed;
        const std::string typed = controlText(GetDlgItem(hwnd, kNameEdit), kNameBytes);
        trimTrailingBlanks(trimmed, typed.c_str());
        // A name of blanks alone counts as empty. Leaving before the loop below means that a
        // refused OK changes neither name_ nor rules_.
        if (trimmed.empty()) {
            MessageBoxA(hwnd, "ルール名を設定してください。", kCaption, MB_OK);
            return 0;
        }
        name_ = trimmed;
    }
    // Rules without buttons keep the value they came with, so the simple variant does not clear
    // the rules it never shows.
    for (int n = 0; n < ruleCount; ++n)
        if (n != 36 && buttons_[n][0]) rules_.rules[n] = static_cast<uint8_t>(shownValue(n));
    return 1;
}

int VNQCRuleDialog::onCommand(WindowMessage&, int id, int code)
{
    const int item = itemOfButton(id);
    if (item >= 0) {
        // The auto radio buttons have already switched when the click arrives, so the texts can
        // follow the new state.
        updateLabels(item);
        if (code == BN_CLICKED && std::find(std::begin(kDependencyRules), std::end(kDependencyRules), item) !=
                                      std::end(kDependencyRules))
            applyDependency(item, id == ruleChoiceButtonId(item, 1) ? 1 : 0);
        return 1;
    }
    switch (id) {
    case kRuleList:
        if (code == CBN_SELCHANGE) onRuleSetChoice();
        return 1;
    case kOk:
        if (exchange(true)) end(1);
        return 1;
    case kCancel:
        end(0);
        return 1;
    default:
        return 0;
    }
}

int VNQCRuleDialog::onNotify(WindowMessage&, int id, NMHDR* header)
{
    if (id != kTabs || !header || header->code != TCN_SELCHANGE) return 0;
    const int chosen = static_cast<int>(SendMessageA(header->hwndFrom, TCM_GETCURSEL, 0, 0));
    // Choosing the page already shown, or one that could not be created, changes nothing, so the
    // old page stays visible.
    if (chosen < 0 || chosen >= kRulePageCount || chosen == shownPage_ || !pages_[chosen]) return 1;
    showControl(page(shownPage_), false);
    SetWindowPos(page(chosen), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    showControl(page(chosen), true);
    shownPage_ = chosen;
    return 1;
}

int VNQCRuleDialog::onMessage(WindowMessage& m)
{
    switch (m.message) {
    // Clicks relayed by a page join the same path as commands from the dialog's own controls.
    case kPageCommand:
        return onCommand(m, static_cast<int>(m.wParam), static_cast<int>(m.lParam));
    default:
        return 0;
    }
}

VNQCSimpleRuleDialog::VNQCSimpleRuleDialog(ktCWindow* parent, const RuleSlot& record, int mode)
    : VNQCRuleDialog(parent, record, mode)
{
}

VNQCSimpleRuleDialog::VNQCSimpleRuleDialog(ktCWindow* parent, const RuleSlot& record, const char* dialogTemplate)
    : VNQCRuleDialog(parent, record, dialogTemplate)
{
}

VNQCSimpleRuleDialog::~VNQCSimpleRuleDialog() = default;

void VNQCSimpleRuleDialog::createLayout()
{
    placeDialog(400, 170);
    createRuleChoice(68, 8, 112, true);
    auto* pageWindow = new VNQCRulePage(this, 1159);
    if (pageWindow->createAt(ControlPlace{0, 40, 400, 90})) {
        // Every entry points to the one window, so the inherited code finds a page under any
        // number. Deleting entry by entry would free the same object more than once.
        for (auto& p : pages_) p = pageWindow;
    } else {
        delete pageWindow;
    }
    // Positions come from this table and not from the item definitions, which are laid out for the
    // tabbed pages. If the page failed, pages_[0] is null and createItem does nothing.
    for (const SimpleRulePlace& place : kSimpleRulePlaces) createItem(pages_[0], place.rule, place.x, place.y);
    createButtons(138);
}

namespace {

template <typename Dialog>
int runVariant(ktCWindow* parent, RuleSlot& record, int mode)
{
    Dialog dialog(parent, record, mode);
    const int result = dialog.run();
    // Any other result leaves the record as it was; after OK only the rules and the name are
    // copied, not the date or time.
    if (result == 1) {
        record.rules = dialog.rules();
        record.name = dialog.name();
    }
    return result;
}

}  // namespace

int runRuleDialog(ktCWindow* parent, RuleSlot& record, int mode)
{
    VNQCGame* game = theGame();
    // Without a game the full dialog is used.
    if (game && game->isSimplePlay()) return runVariant<VNQCSimpleRuleDialog>(parent, record, mode);
    return runVariant<VNQCRuleDialog>(parent, record, mode);
}
