// The production dialog of the Product phase: the unit types the current
// country may produce at one hex, with the funds, the market rate and the
// limits. Without the storage rule each "生産" produces one troop at once;
// with it orders gather in the facility's storage list and "OK" produces
// them all into the facility. Troops are made by VNQCGame::produceTroop
// only, which checks the limits again and charges the funds.
#pragma once

#include "framework/bitmap.h"
#include "framework/control.h"
#include "framework/dialog.h"

#include <cstdint>
#include <memory>
#include <vector>

class VNQCInputPause;
class VNQCGame;
struct FacilityRecord;
struct TerrainRecord;
struct UnitTypeRecord;

inline constexpr int kProductionTemplate = 109;

// The price of an order of n members of a unit type for a country: the
// full-troop price max(1, m x market rate x unit price / 100) scaled by
// min(n, m) / m, at least 1 (m the unit type's members per troop).
int productionPrice(VNQCGame& game, int country, int unitTypeId, int n);

// The unit-type list of the production and the weapon placement dialogs:
// owner-drawn rows of category, name and price over the owner's vector of
// unit-type ids (item data i = entry i).
class VNQCProductionList : public ktCControl {
public:
    VNQCProductionList(ktCWindow* parent, int id, int x, int y, int width, int height,
                       const std::vector<int>* unitTypes, int country);
    ~VNQCProductionList() override;

    void onDrawItem(DRAWITEMSTRUCT* item) override;
    // Rows again from the vector, the selection kept at its index.
    void refill();
    int selectedIndex() const;
    // The selected unit-type id, -1 for none.
    int selectedUnitType() const;

    uint16_t layerMask = 0;
    int64_t funds = 0;
    int count = 10;  // members per troop to order; 0: every price reads 1

    // The row's text colour, for the tests as for the drawing.
    enum RowInk { InkBlack, InkRed, InkGrey };
    RowInk inkOf(int unitTypeId) const;
    int priceOf(int unitTypeId) const;

private:
    const std::vector<int>* unitTypes_;
    int country_;
    std::unique_ptr<ktCBitmap> row_;
};

// The storage list: the facility's stored troops and the new orders.
class VNQCStorageList : public ktCControl {
public:
    // Item data: bit 31 a stored troop (bits 16-30 country + 1, 0-15 its
    // index); else a new order (bits 16-30 members, 0-15 unit-type id + 1).
    static uint32_t storedItem(int country, int index) { return 0x80000000u | uint32_t(country + 1) << 16 | uint32_t(index); }
    static uint32_t orderItem(int members, int unitTypeId) { return uint32_t(members) << 16 | uint32_t(unitTypeId + 1); }
    static bool isStored(uint32_t item) { return (item & 0x80000000u) != 0; }
    static int itemCountry(uint32_t item) { return int((item >> 16) & 0x7FFF) - 1; }
    static int itemIndex(uint32_t item) { return int(item & 0xFFFF); }
    static int itemMembers(uint32_t item) { return int((item >> 16) & 0x7FFF); }
    static int itemUnitType(uint32_t item) { return int(item & 0xFFFF) - 1; }

    VNQCStorageList(ktCWindow* parent, int id, int x, int y, int width, int height, int country);
    void onDrawItem(DRAWITEMSTRUCT* item) override;
    int rowCount() const;
    uint32_t item(int row) const;
    int selectedIndex() const;

private:
    int country_;
};

class VNQCProductionDialog : public ktCDialog {
public:
    enum Control {
        CtlList = 1000, CtlTile = 1001, CtlTerrainName = 1002, CtlFundsLabel = 1003, CtlTroopsLabel = 1004,
        CtlFunds = 1005, CtlTroops = 1006, CtlProducedLabel = 1007, CtlProduced = 1008, CmdOk = 1009,
        CmdCancel = 1010, CtlStorageLabel = 1011, CtlStorage = 1012, CmdProduce = 1013, CmdWithdraw = 1014,
        CtlStorageCount = 1015, CmdSortCategory = 1016, CmdSortName = 1017, CmdSortPrice = 1018,
        CmdChoosePack = 1019, CmdDetail = 1020, CtlRateLabel = 1021, CtlRate = 1022, CtlCountLabel = 1023,
        CtlCount = 1024, CtlLayerHigh = 1025, CtlLayerLow = 1026,
    };
    static constexpr int kStorageRows = 6;

    // For the current country at the hex; owner: the map window.
    VNQCProductionDialog(ktCWindow* owner, int col, int row);
    ~VNQCProductionDialog() override;

    // Its run() answers 1 after a troop was produced (direct) or after OK (storage).

    int onInitDialog() override;
    int onCommand(WindowMessage& m, int id, int code) override;

    // What the dialog holds, for its owner's and the tests' eyes.
    bool isStorageMode() const { return storage_; }
    const std::vector<int>& unitTypes() const { return unitTypes_; }
    int64_t funds() const { return funds_; }
    int troopsInUse() const { return troopsInUse_; }
    int productionCount() const { return productionCount_; }
    int storageCapacity() const { return capacity_; }
    uint16_t layerMask() const { return layerMask_; }
    int orderPack(int row) const { return row >= 0 && row < kStorageRows ? packs_[row] : -1; }
    // The troop made by the last direct production, -1 none.
    int producedTroop() const { return produced_; }

private:
    // The controls onInitDialog makes apart.
    void createLayerMarks(const TerrainRecord& terrain, const FacilityRecord& facility);
    void createStorageColumn(const FacilityRecord* facility);
    void createCountChoice();
    void buildList();
    void sortBy(int key, bool reverse);
    void produceOrOrder();
    void withdraw();
    void choosePack();
    void produceOrders();
    void refreshTexts();
    void updateButtons();
    void warn(const char* text);
    int currentCount() const;
    HWND makeStatic(int id, const char* text, int x, int y, int w, int h, DWORD align = SS_LEFT);
    HWND makeButton(int id, const char* text, int x, int y, int w, int h);

    VNQCGame* game_;
    int col_, row_;
    int country_;
    bool storage_;
    int troopsInUse_ = 0;
    int productionCount_ = 0;
    int64_t funds_ = 0;
    int capacity_ = 0;
    uint16_t layerMask_ = 0;
    std::vector<int> unitTypes_;
    int packs_[kStorageRows] = {};
    int sortKey_ = -1;
    int produced_ = -1;
    std::unique_ptr<VNQCInputPause> inputPause_;  // the game waits for no input while it is open
    VNQCProductionList* list_ = nullptr;
    VNQCStorageList* storageList_ = nullptr;
};
