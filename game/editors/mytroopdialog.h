// The stored-troop roster ("マイ部隊"): the troops a player keeps to deploy
// in later games, shown in one owner-drawn list that the user filters by
// kind and altitude layer, sorts by kind, experience, name or cost, and
// renames. It works on the store the game's hard-rule flag selects: the
// my-troops store (100 troops, 30 in simple play) or the hard-rule store
// (50). Changes live in memory until the user saves them on closing; the
// store is then read back from its file, so that nothing unsaved stays.
#pragma once

#include "framework/bitmap.h"
#include "framework/control.h"
#include "framework/dialog.h"

#include <memory>
#include <string>
#include <vector>

struct StoredTroop;
class VNQCMyTroopDialog;

// One owner-drawn roster list; it repaints whole when it scrolls, since
// its rows take their background from the dialog's picture.
class VNQCMyTroopListBox : public ktCControl {
public:
    static constexpr int kRowWidth = 308, kRowHeight = 18;
    VNQCMyTroopListBox(VNQCMyTroopDialog* dialog, int id);
    int onMessage(WindowMessage& m) override;
    void onDrawItem(DRAWITEMSTRUCT* item) override;

private:
    VNQCMyTroopDialog* dialog_;
    UINT wheelMessage_;
};

class VNQCMyTroopDialog : public ktCDialog {
public:
    static constexpr int kTemplate = 154;
    static constexpr int kConfirmWidth = 472, kConfirmHeight = 572;
    enum Item {
        ItemRoster = 1001, ItemKind = 1002, ItemSortKind = 1015, ItemSortExperience = 1016, ItemSortName = 1017,
        ItemSortCost = 1018, ItemClose = 1020, ItemDetails = 1023, ItemRename = 1024, ItemFirstLayer = 1025,
    };
    enum SortKey { SortKind = 0, SortExperience, SortName, SortCost };
    static constexpr int kLayers = 6;

    explicit VNQCMyTroopDialog(ktCWindow* owner);
    ~VNQCMyTroopDialog() override;

    // Modal; the result is not used by the opener.
    int run();

    // What the roster shows: the store slots of its rows, in row order.
    const std::vector<int>& shownRows() const { return shown_; }
    int layerMask() const { return layerMask_; }
    int latchedSort() const { return latchedSort_; }
    bool nameChanged() const { return nameChanged_; }
    // The summary strip's figures: troops and cost, in all and per layer.
    struct Summary {
        int count = 0;
        long long cost = 0;
        int layerCount[kLayers] = {};
        long long layerCost[kLayers] = {};
    };
    Summary summary() const;

    int onInitDialog() override;
    int onCommand(WindowMessage& m, int id, int code) override;
    int onMessage(WindowMessage& m) override;

    // For the rows: the dialog's picture and the button strip.
    const ktCBitmap* background() const { return background_.get(); }
    const ktCBitmap* strip() const { return strip_.get(); }
    void drawRow(DRAWITEMSTRUCT* item);

private:
    bool hardRule() const;
    int capacity() const;
    StoredTroop* stored(int slot) const;
    void collectStored();
    void fillRoster();
    void sortBy(int key, bool resort);
    void updateButtons();
    void drawHeadings();
    void drawSummary();
    void showDetails();
    void renameSelected();
    void closeWithConfirm();
    std::vector<int> selectedRows() const;
    const char* storeTitle() const;
    void end(int value);

    ktCWindow* owner_;
    std::unique_ptr<ktCBitmap> background_;
    std::unique_ptr<ktCBitmap> clean_;
    std::unique_ptr<ktCBitmap> strip_;
    std::vector<int> storedList_;
    std::vector<int> shown_;
    int layerMask_ = 0xFF;
    int latchedSort_ = -1;
    bool nameChanged_ = false;
    int lastTop_ = -1;
};

// The rename of one stored troop: its name, cut of its trailing blanks
// (full-width ones too), at most 32 bytes; an empty name is refused.
class VNQCMyTroopRenameDialog : public ktCDialog {
public:
    static constexpr int kTemplate = 110;
    enum Item { ItemOk = 1000, ItemCancel = 1001, ItemName = 1002, ItemCaption = 1003 };
    static constexpr int kNameBytes = 32;

    VNQCMyTroopRenameDialog(ktCWindow* owner, StoredTroop& troop);
    // 1 when the new name was stored, else 0.
    int run();

    int onInitDialog() override;
    int onCommand(WindowMessage& m, int id, int code) override;
    int onMessage(WindowMessage& m) override;

private:
    void apply();
    void end(int value);

    ktCWindow* owner_;
    StoredTroop& troop_;
};

// The main window's commands, between games: the my-troops store, or the
// hard-rule store (the hard-rule flag set while the dialog is open).
void runMyTroopConfirmation(ktCWindow* owner, bool hardRule);
