// The stored-troop roster ("マイ部隊"): the troops a player keeps to deploy
// in later games, shown in owner-drawn lists that the user filters by kind
// and altitude layer and sorts by kind, experience, name or cost. Between
// games the roster is looked at and renamed (confirmation); while a game
// runs the user countries' troops are registered into it, stored troops
// are taken out again and the store is saved (registration). It works on the store the game's hard-rule flag selects: the
// my-troops store (100 troops, 30 in simple play) or the hard-rule store
// (50). Changes live in memory until the user saves them on closing; the
// store is then read back from its file, so that nothing unsaved stays.
#pragma once

class VNQCGame;

#include "framework/bitmap.h"
#include "framework/control.h"
#include "framework/dialog.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/data/country.h"
#include "game/data/troopref.h"
#include "game/data/trooproster.h"

struct TroopRecord;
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
    static constexpr int kRegisterWidth = 744, kRegisterHeight = 544;
    enum Mode { ModeRegister = 0, ModeConfirm = 1 };
    enum Item {
        ItemReturning = 1000, ItemRoster = 1001, ItemKind = 1002, ItemFirstCountry = 1003,
        ItemReturnSortKind = 1011, ItemSortKind = 1015, ItemSortExperience = 1016, ItemSortName = 1017,
        ItemSortCost = 1018, ItemRegister = 1019, ItemClose = 1020, ItemSave = 1021, ItemRemove = 1022,
        ItemDetails = 1023, ItemRename = 1024, ItemFirstLayer = 1025,
    };
    enum SortKey { SortKind = 0, SortExperience, SortName, SortCost };
    static constexpr int kLayers = 6;

    // Registration mode until setConfirmationMode. The opener does not
    // use run()'s value.
    explicit VNQCMyTroopDialog(ktCWindow* owner);
    ~VNQCMyTroopDialog() override;
    void setConfirmationMode() { mode_ = ModeConfirm; }
    int mode() const { return mode_; }


    // What the roster shows: the store slots of its rows, in row order.
    const std::vector<int>& shownRows() const { return shown_; }
    // Registration: the returning troops shown (country, troop index).
    struct ReturningTroop {
        int country, index;
    };
    std::vector<ReturningTroop> shownReturning() const;
    int selectedCountry() const { return country_; }
    int countryMask() const { return countryMask_; }
    // A troop registered (or a slot filled) while the dialog is open.
    bool returningMarked(int country, int index) const;
    bool rosterMarked(int slot) const;
    bool modified() const { return modified_; }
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

    // The stored troop a troop makes (its identity kept, or a new one).
    static StoredTroop makeStoredTroop(const TroopRecord& troop, const std::vector<std::int64_t>& identitiesInUse,
                                       int freeSlot);
    // The local time as YYYYMMDDhhmmss, raised past every identity in use.
    static std::int64_t newTroopIdentity(const std::vector<std::int64_t>& identitiesInUse);

    int onInitDialog() override;
    int onCommand(WindowMessage& m, int id, int code) override;
    int onMessage(WindowMessage& m) override;

    // For the rows: the dialog's picture and the button strip.
    const ktCBitmap* background() const { return background_.get(); }
    const ktCBitmap* strip() const { return strip_.get(); }
    void drawRow(DRAWITEMSTRUCT* item);

private:
    // The steps of onInitDialog.
    void loadBackgrounds();
    void createKindListAndSortButtons();
    void createTroopListsAndButtons();
    bool registering() const { return mode_ == ModeRegister; }
    bool hardRule() const;
    int capacity() const;
    StoredTroop* stored(int slot) const;
    void collectStored();
    bool prepareReturning();
    int userCountryMask() const;
    void fillRoster();
    void fillReturning();
    void sortBy(int key, bool resort);
    void sortReturningBy(int key, bool resort);
    void chooseCountry(int country);
    void updateButtons();
    void drawHeadings();
    void drawSummary();
    void showDetails();
    void renameSelected();
    void registerSelected();
    void removeSelected();
    void saveRoster();
    bool writeStore();
    void closeWithConfirm();
    std::vector<int> selectedRows(int list) const;
    std::vector<std::int64_t> identitiesInUse() const;
    const char* storeTitle() const;

    ktCWindow* owner_;
    int mode_ = ModeRegister;
    std::unique_ptr<ktCBitmap> background_;
    std::unique_ptr<ktCBitmap> clean_;
    std::unique_ptr<ktCBitmap> strip_;
    int pictureTop_ = 0;  // 544 in the campaign's picture of the registration layout
    std::vector<int> storedList_;
    std::vector<int> shown_;
    std::vector<TroopRef> candidates_[kCountryCount];
    std::vector<TroopRef> shownReturning_;
    std::vector<std::vector<bool>> returnMarks_;
    std::vector<bool> rosterMarks_;
    std::vector<ReturningTroop> rosterFrom_;
    int country_ = -1;
    int countryMask_ = 0;
    int layerMask_ = 0xFF;
    int latchedSort_ = -1;
    int latchedReturnSort_ = -1;
    bool nameChanged_ = false;
    bool modified_ = false;
    int lastTop_[2] = {-1, -1};
    int focusList_ = -1;  // the list whose selection changed last
};

// Whether a returning troop replaces the stored troop it came from: both
// shown side by side; 1 overwrite, 0 cancel.
class VNQCMyTroopOverwriteDialog : public ktCDialog {
public:
    static constexpr int kTemplate = 118;
    enum Item { ItemCancel = 1020, ItemOverwrite = 1021 };
    // run(): 1 overwrite, 0 cancel.
    VNQCMyTroopOverwriteDialog(ktCWindow* owner, int country, int troop, const StoredTroop& twin);
    int onInitDialog() override;
    int onCommand(WindowMessage& m, int id, int code) override;
    int onMessage(WindowMessage& m) override;

private:
    void drawSide(HDC dc, const char* name, int unitTypeId, int members, int symbolRow, int experience, int fuel,
                  int fatigue, int left, int progressLeft, int sideColour);

    ktCWindow* owner_;
    int country_, troop_;
    StoredTroop twin_;
    std::unique_ptr<ktCBitmap> picture_;
};

// Asks for a new name of one stored troop: its name, cut of its trailing
// blanks (full-width ones too), at most 32 bytes; an empty name is refused.
// True when the new name was stored in the troop.
bool renameStoredTroop(ktCWindow* owner, StoredTroop& troop);

// The main window's commands, between games: the my-troops store, or the
// hard-rule store (the hard-rule flag set while the dialog is open).
void runMyTroopConfirmation(ktCWindow* owner, bool hardRule);
// While a game runs: the user countries' troops on the map go into the
// store the hard-rule flag selects.
void runMyTroopRegistration(ktCWindow* owner);

// At the end of a game won by the user's side, its surviving troops may be
// kept for later games: true when the game still runs, the user's side
// won, no campaign map follows that carries them on by itself, and a user
// country still has a troop on the map.
bool offersTroopRegistration(VNQCGame& game);
// The question, and on Yes the registration; nothing when not offered.
void offerTroopRegistration(ktCWindow* owner);
