// The computer's production in a country's Product phase: a survey of the
// production sites and of what both sides field, four priority lists
// filled by a share-by-layer plan and by the category rules, and four
// buying passes that produce and place the planned unit types within the
// troop limit, the slot targets of the layer groups and the money.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class VNQCGame;
struct UnitTypeRecord;

struct ProductionSite {
    std::int32_t col;
    std::int32_t row;
    std::int32_t homeDistance;
    std::int32_t targetDistance;
    std::int32_t capacity;  // units that may still appear here in this phase
    std::uint16_t layers;   // bit n: altitude layer n may be produced here
};

// One unit the buying passes produced, in the order they produced them.
struct ProducedUnit {
    int unitTypeId;
    int col;
    int row;
    int pack;
    int troop;
};

class VNQCThinkProduct {
public:
    static constexpr int kKinds = 57;
    static constexpr int kLayers = 6;
    static constexpr int kLists = 4;

    VNQCThinkProduct(VNQCGame& game, int country);

    // Survey, plan, buy. Returns 0.
    int run();

    // The stages one by one, for run and for the tests: the survey and the
    // plan (false when nothing can be produced at all), then the buying.
    bool survey();
    void plan();
    void buy();

    // Planning steps of the category rules: a unit type of the layer and
    // the kind (-1 either: any), -1 when none.
    int pickUnitType(int layer, int kind);
    void addPlan(int priority, int typeId);

    // ---- What the survey and the plan found (read by the tests) ----
    int country;
    std::uint8_t enemyNearHome = 0;
    std::vector<ProductionSite> sites;
    std::array<int, kLayers> targetByLayer{};
    std::array<int, kLayers> ownByLayer{};
    std::array<int, kKinds> ownByKind{};
    std::array<int, kKinds> boughtByKind{};
    std::array<int, kKinds> plannedByKind{};
    int airliftNeeders = 0;
    int usedTroops = 0;
    std::int64_t budget = 0;
    std::int64_t spent = 0;
    std::uint8_t outOfMoney = 0;
    std::array<std::vector<int>, kLists> priorityLists;
    std::int64_t plannedCost = 0;
    int capacity = 0;
    int slotBudget = 0;
    int ownAirfields = 0;
    int otherAirfields = 0;
    int ownProductionPorts = 0;
    int friendlyFacilities = 0;
    int otherFacilities = 0;
    int aircraftBases = 0;
    int shipBases = 0;
    std::array<int, kLayers> producibleByLayer{};
    int tankerUsers = 0;
    int truckUsers = 0;
    int supplyShipUsers = 0;
    int airTarget = 0;
    int groundTarget = 0;
    int seaTarget = 0;
    std::uint8_t seaMinesPresent = 0;
    // Slots of the reserve that went to the category rules, and those the
    // share plan got (both fixed by plan).
    int reserve = 0;
    int shareSlots = 0;
    // The share plan's slots per layer, as the weighted rotation gave them.
    std::array<int, kLayers> layerSlots{};
    std::vector<ProducedUnit> produced;

    // The country's funds as a signed amount: a debt is no money.
    std::int64_t funds() const;
    // Price of a full formation, the one the plan and the buying compare.
    std::int64_t priceOf(const UnitTypeRecord& type) const;
    bool isProducible(int typeId) const;
    bool isUnitTypeWanted(int typeId) const;

    // The weighted rotation of the share plan: slots over the six layers.
    static std::array<int, kLayers> rotateShares(const std::array<int, kLayers>& shares, int slots);

private:
    // Category rules (thinkproductionrules.cpp).
    void planByCategory();
    void planAircraft();
    void planHelicopters();
    void planConstructionUnits();
    void planTanks();
    void planInfantry();
    void planArtillery();
    void planAntiAir();
    void planReconVehicles();
    void planRadarVehicles();
    void planSupplyTrucks();
    void planInfantryCarriers();
    void planMissileVehicles();
    void planCarriers();
    void planLandingShips();
    void planWarships();

    void collectSites();
    void countOwnUnits();
    void countTargetUnits();
    void surveyFacilities();
    void computeSlotTargets();
    void planByLayerShare();
    void runPass(int priority, int percent);
    bool buyAndPlace(int typeId, bool nearTarget);
    bool canBuyMore(int typeId) const;
    void choosePack(int troopIndex, const UnitTypeRecord& type);

    int have(int k) const { return ownByKind[k] + plannedByKind[k]; }
    int rand(int n);
    // The list of the i-th unit a category rule plans: the first goes to
    // list 1, the rest to list 2; near an enemy at home each after the
    // first goes to list 1 or 2 by the pool.
    int nthPlanPriority(int i);
    int troopLimit() const;
    int percentOfLimit(int percent) const;
    int targetCountry() const;
    // pick(kind) then addPlan(priority) when a type was found; the type or -1.
    int planKind(int priority, int kind);
    // Countries that take part and are in the game, this one included or not.
    int countPlayers(bool includeSelf) const;

    VNQCGame& game_;
    std::vector<int> producible_;  // producible, ids ascending
};
