// The rule dialog: the 51 rules of a rule set as two-choice items on four
// pages, a choice of the stored rule slots (or, when editing a slot, its
// name). It keeps dependent rules consistent, forces what strategic play
// fixes and refuses what the troops on the map do not allow. The simple
// variant shows the five rules of simple play on one page.
#pragma once

#include "framework/dialog.h"
#include "game/data/ruleslots.h"

#include <string>

class VNQCRulePage;

// Show: the rule information windows, a modeless view with nothing editable.
enum RuleDialogMode { RuleDialogSet = 0, RuleDialogEdit = 1, RuleDialogConfirm = 2, RuleDialogShow = 3 };

class VNQCRuleDialog : public ktCDialog {
public:
    static constexpr int kTemplate = 108;
    static constexpr int kCustomClass = 200;
    // Sent by a rule page for a command of one of its items (wParam the
    // control id, lParam the notification code).
    static constexpr UINT kPageCommand = WM_USER + 205;

    VNQCRuleDialog(ktCWindow* parent, const RuleSlot& record, int mode);
    ~VNQCRuleDialog() override;

    // Its run() answers 1 after OK, 0 after cancel; then rules() and name()
    // hold the result.
    const RuleSet& rules() const { return rules_; }
    const std::string& name() const { return name_; }
    int mode() const { return mode_; }

    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;
    int onNotify(WindowMessage& m, int id, NMHDR* header) override;
    int onInitDialog() override;
    int exchange(bool save) override;

    // The radio button of rule n's choice (0 or 1); null without an item.
    HWND choiceButton(int n, int choice) const { return buttons_[n][choice]; }
    HWND choiceLabel(int n, int choice) const { return labels_[n][choice]; }
    HWND page(int p) const;
    int shownPage() const { return shownPage_; }
    // Rule n as the items show it (its stored value when it has no item).
    int shownValue(int n) const;

protected:
    // A modeless view of the record on another template (RuleDialogShow).
    VNQCRuleDialog(ktCWindow* parent, const RuleSlot& record, const char* dialogTemplate);
    // The layout of the variant: the controls and the items.
    virtual void createLayout();
    // OK and cancel at height y; a view has only its OK, at cancel's place.
    void createButtons(int y);
    // Shows another record (a view's refresh): its name and its rules.
    void showRecord(const RuleSlot& record);
    void createItem(VNQCRulePage* page, int n, int x, int y);
    void createRuleChoice(int x, int y, int width, bool simple);
    void placeDialog(int width, int height);

    VNQCRulePage* pages_[4] = {};

private:
    void declareHabits();
    void applyRuleSet(bool editable, bool locks);
    void applyDependency(int n, int value);
    void setItem(int n, int value);
    void enableItem(int n, bool enabled);
    void resetItem(int n);
    void updateLabels(int n);
    void onRuleSetChoice();
    int itemOfButton(int id) const;

    ktCWindow* parent_;
    std::string name_, date_, time_;
    RuleSet rules_{};
    int mode_;
    int shownPage_ = 0;
    HWND buttons_[ruleCount][2] = {};
    HWND labels_[ruleCount][2] = {};
};

class VNQCSimpleRuleDialog : public VNQCRuleDialog {
public:
    VNQCSimpleRuleDialog(ktCWindow* parent, const RuleSlot& record, int mode);
    ~VNQCSimpleRuleDialog() override;

protected:
    VNQCSimpleRuleDialog(ktCWindow* parent, const RuleSlot& record, const char* dialogTemplate);
    void createLayout() override;
};

// Runs the variant of the play mode (simple play: the simple dialog) on
// the record; after OK (1) the record holds the name and the rule set.
int runRuleDialog(ktCWindow* parent, RuleSlot& record, int mode);
