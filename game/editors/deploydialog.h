// The deployment of stored troops: the roster the game places from (the
// my-troops store, or the hard-rule store in a hard-rule game) listed for
// one hex of the current country, each troop placed there for its cost.
// A placed troop leaves the store; the store file is written when the
// dialog closes after a placement.
#pragma once

#include "framework/control.h"
#include "framework/dialog.h"

#include <cstdint>
#include <vector>

class VNQCGame;
class VNQCDeployDialog;

class VNQCDeployListBox : public ktCControl {
public:
    static constexpr int kRowWidth = 664, kRowHeight = 18;
    VNQCDeployListBox(VNQCDeployDialog* dialog, int id);
    void onDrawItem(DRAWITEMSTRUCT* item) override;

private:
    VNQCDeployDialog* dialog_;
};

class VNQCDeployDialog : public ktCDialog {
public:
    static constexpr int kTemplate = 154;
    static constexpr std::uint32_t kUnplaceable = 0x80000000u;
    static constexpr int ItemList = 1000, ItemFirstHead = 1001, ItemDeploy = 1009, ItemClose = 1010,
                         ItemDetails = 1011, ItemCount = 1012, ItemFunds = 1013;
    static constexpr int ColNumber = 0, ColSymbol = 1, ColName = 2, ColUnitType = 3, ColMembers = 4, ColRank = 5,
                         ColFuel = 6, ColCost = 7, kColumns = 8;

    // run(): 1 when at least one troop was placed, else 0.
    VNQCDeployDialog(ktCWindow* owner, int col, int row);

    // The rows in display order: the store slot in the low 16 bits, bit 31
    // when the troop cannot be placed here; 0xFFFF for an empty row.
    const std::vector<std::uint32_t>& rows() const { return rows_; }
    int latchedColumn() const { return latched_; }
    // The price of store slot n for the current country.
    long long priceOf(int n) const;

    int onInitDialog() override;
    int onCommand(WindowMessage& m, int id, int code) override;
    int onMessage(WindowMessage& m) override;
    void drawRow(DRAWITEMSTRUCT* item);

private:
    void computeMasks();
    void fillList();
    void sortBy(int column, bool resort);
    void deploy();
    void showDetails();
    void updateLines();
    void updateButtons();
    void close();
    int selectedSlot() const;
    int storeCapacity() const;

    ktCWindow* owner_;
    VNQCGame* game_;
    int col_, row_;
    std::uint8_t facilityMask_ = 0;
    std::uint8_t capitalMask_ = 0;
    bool placed_ = false;
    std::vector<std::uint32_t> rows_;
    int latched_ = -1;
};
