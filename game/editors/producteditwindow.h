// The editor of one user production type: its name and the unit types a
// country using it may build. The candidates (left) and the members
// (right) are filtered by layer and unit-type code and sortable; the edits
// change a working copy until it is saved, and a save writes the user slot
// and the user production-type file at once.
#pragma once

#include "framework/bitmap.h"
#include "game/data/productiontype.h"
#include "framework/dialog.h"

#include <memory>
#include <vector>

class VNQCMasterData;

// Counts and costs (member count x unit price) of every available member:
// index 0 all, 1-6 layers 0-5.
struct ProductEditStats {
    int count[7] = {};
    int cost[7] = {};
};
ProductEditStats productEditStats(const ProductionType& type, const VNQCMasterData& data);

// Whether a unit type is offered among the candidates (the membership and
// the filters aside): available, not of codes 34 and 39, not a civil unit
// of codes 21 and 37, not the deployed form of a transform pair.
bool isProductCandidate(const struct UnitTypeRecord& type, const VNQCMasterData& data);

class VNQCProductEditWindow : public ktCDialog {
public:
    static constexpr int kTemplate = 130;
    static constexpr int kClientWidth = 784, kClientHeight = 544;
    static constexpr int kRowHeight = 18, kMemberWidth = 318, kCandidateWidth = 362;
    static constexpr int kAllCodes = 0xFFFF;
    static constexpr const char* kPlacementName = "ProductEdit";
    // Posted to itself once the controls exist: the whole window is drawn.
    static constexpr UINT kRepaintAll = WM_USER + 105;
    enum Item {
        ItemMembers = 1002, ItemName = 1008, ItemAdd = 1009, ItemRemove = 1010, ItemFirstLayer = 1011,
        ItemCandidates = 1017, ItemSave = 1018, ItemClose = 1019, ItemDetails = 1020, ItemMemberByCode = 1021,
        ItemMemberByName = 1022, ItemCandidateByCode = 1023, ItemCandidateByName = 1024,
        ItemCandidateByCost = 1025, ItemCodeFilter = 1029
    };

    // slot: user slot 0-99 (production type 150 + slot). run(): 1 after
    // the close button, 0 after a close request or a right click.
    VNQCProductEditWindow(ktCWindow* parent, int slot);
    ~VNQCProductEditWindow() override;

    const ProductionType& workingCopy() const { return copy_; }
    bool modified() const { return modified_; }
    int layerMask() const { return layerMask_; }
    int activeList() const { return active_; }
    // The unit-type ids a list shows, top to bottom.
    std::vector<int> rowsOf(int listId) const;
    const ProductEditStats& stats() const { return stats_; }

    int onInitDialog() override;
    int onCommand(WindowMessage& m, int id, int code) override;
    int onMessage(WindowMessage& m) override;
    int exchange(bool save) override;

private:
    bool passesFilters(const struct UnitTypeRecord& type) const;
    void fillMembers();
    void fillCandidates();
    void sortList(int listId);
    void chooseSort(int listId, int key);
    void move(bool toMembers);
    void showDetails();
    void updateEnabling();
    void updateStats();
    void drawRow(DRAWITEMSTRUCT* item, bool member);
    void paintFace(HDC dc, const RECT* only);
    void closeAsked();

    int slot_;
    ProductionType copy_{};
    int layerMask_ = 255;
    std::unique_ptr<ktCBitmap> background_;
    std::unique_ptr<ktCBitmap> strip_;
    std::unique_ptr<ktCBitmap> symbols_;
    int memberKey_ = 0;
    bool memberReverse_ = false;
    int candidateKey_ = 0;
    bool candidateReverse_ = false;
    int active_ = -1;
    bool modified_ = false;
    bool guard_ = false;
    int lastTop_[2] = {};
    ProductEditStats stats_;
};
