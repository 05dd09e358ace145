/*
 * Decides what a computer country produces in one phase and places the units at once. The survey
 * fills the object's fields with sites, unit counts and slot targets, planning turns these into
 * type ids in four priority lists, and buying works through the lists in order. The stages pass
 * nothing to each other but these fields, so survey must come before plan and plan before buy. The
 * counters add up from their zero start, so an object serves one phase. Planned units count
 * through have() as soon as they are listed, which lets the category rules see what the share plan
 * already asked for.
 */
#include "game/ai/thinkproduction.h"

#include "game/ai/hexareawalker.h"
#include "game/data/game.h"
#include "game/data/hexgrid.h"
#include "game/data/productiontype.h"
#include "game/data/rulenumbers.h"
#include "game/data/utility.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace {
constexpr int kHomeRadius = 8;
// Ids from UnitTypeIds::userFirst on lie past this bound, so the computer does not consider them.
constexpr int kLastCatalogueId = UnitTypeIds::userFirst - 1;
constexpr int kKindBomber = 5;
constexpr int kKindInfantry = 37;
constexpr int kKindMinesweeper = 46;
constexpr int kNoCountry = 8;
// The bundled data name their minesweepers after the class; only a type
// with exactly this name waits for sea mines.
constexpr char kMinesweeperName[] = "掃海艇";

// Kinds the share plan spreads over each layer, and the supply kind a
// layer plans first for the units that need it.
const std::vector<int> kLayerKinds[VNQCThinkProduct::kLayers] = {
    {}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {13, 16}, {19, 22, 24, 26, 28, 30, 37}, {40, 41, 42, 43, 44, 45, 46}, {54, 55},
};
// Indexed by layer like userCount in planByLayerShare; -1 marks a layer without a supply kind.
constexpr int kSupplyKind[VNQCThinkProduct::kLayers] = {-1, 11, -1, 36, 53, -1};

// Makes the constructors usable and stop public, so that the visitor lambda in survey can end the
// walk.
class AreaWalker : public VNQCHexAreaWalker {
public:
    using VNQCHexAreaWalker::VNQCHexAreaWalker;
    using VNQCHexAreaWalker::stop;
};

}  // namespace

VNQCThinkProduct::VNQCThinkProduct(VNQCGame& game, int country_) : country(country_), game_(game) {}

// A false survey skips both later stages; the fields then hold only what was gathered before it
// gave up.
int VNQCThinkProduct::run()
{
    if (survey()) {
        plan();
        buy();
    }
    return 0;
}

std::int64_t VNQCThinkProduct::funds() const
{
    // Funds are stored unsigned; a spending past zero wraps to a huge
    // amount that must read as a debt, not a fortune.
    const std::int32_t signedFunds = static_cast<std::int32_t>(game_.country(country).funds);
    // A stored 4294967196 reads as -100 and so counts as 0 here.
    return std::max<std::int64_t>(signedFunds, 0);
}

std::int64_t VNQCThinkProduct::priceOf(const UnitTypeRecord& type) const
{
    return scaledUnitCount(type, game_.country(country).costPercent, 10, type.formationSize);
}

int VNQCThinkProduct::troopLimit() const
{
    return game_.troopLimit(country);
}

// Rounds up, so a small limit still allows one unit: 3 percent of 20 gives (60 + 99) / 100 = 1,
// and of 50 gives 2.
int VNQCThinkProduct::percentOfLimit(int percent) const
{
    return (percent * troopLimit() + 99) / 100;
}

// The value can lie outside the country range when there is no target, so callers test it before
// using it as an index.
int VNQCThinkProduct::targetCountry() const
{
    return game_.country(country).targetCountry;
}

// Both ends are included: rand(2) gives 0, 1 or 2, so a test for non-zero holds for two of the
// three values. The category rules build their odds on this.
int VNQCThinkProduct::rand(int n)
{
    return game_.randomInt(0, n);
}

// The id range is tested first, because the country's production set and the master data are both
// looked up by id.
bool VNQCThinkProduct::isProducible(int typeId) const
{
    if (typeId < 0 || typeId > kLastCatalogueId) return false;
    const auto* allowed = reinterpret_cast<const ProductionType*>(game_.countryProductionType(country));
    if (!allowed->has(typeId)) return false;
    const UnitTypeRecord* t = game_.masterData().unitType(typeId);
    // A type without members would make an empty troop and price nothing.
    return t && t->enabled == 1 && (t->abilities & AbilityProducible) && t->formationSize > 0;
}

// Leaves out types that are producible but of no use under the present map and rules. It reads
// seaMinesPresent, so it gives its final answer only after the survey has scanned the map.
bool VNQCThinkProduct::isUnitTypeWanted(int typeId) const
{
    const UnitTypeRecord* t = game_.masterData().unitType(typeId);
    if (!t) return false;
    if (t->code == kKindMinesweeper && !seaMinesPresent &&
        std::strncmp(t->name, kMinesweeperName, sizeof t->name) == 0)
        return false;
    // These four kinds are planned only when the fog of war is on.
    if ((t->code == 7 || t->code == 8 || t->code == 16 || t->code == 22) && !game_.rule(RuleFogOfWar)) return false;
    return true;
}

// ---- Survey ----

bool VNQCThinkProduct::survey()
{
    // This check must stay first, since the lines below index the game's records by country.
    if (country < 0 || country >= kCountryCount) return false;
    const CountryRecord& c = game_.country(country);
    usedTroops = game_.usedTroopCount(country);
    if (usedTroops >= troopLimit()) return false;
    if (game_.rule(RuleProductionLimit) && c.productionCount >= c.productionLimit) return false;
    collectSites();
    // From here on capacity is at least 1, which plan relies on when it splits it.
    if (capacity <= 0) return false;

    const HexPoint home = game_.startPosition(country);
    // Only a ground unit that is not allied and that this country can see counts as a threat, so
    // the computer does not react to hidden troops. One is enough, hence the stop. The flag later
    // moves placement to the home side, changes the list choice of the category rules and switches
    // off the ship rules.
    AreaWalker walker(game_);
    walker.walk(home.col, home.row, kHomeRadius, [&](int col, int row) {
        HexOccupant o{};
        if (!game_.unitAt(col, row, kGroundLayer, o)) return;
        if (game_.isAllied(country, o.country)) return;
        if (!game_.canCountrySeeTroop(country, o.list, o.index)) return;
        enemyNearHome = 1;
        walker.stop();
    });

    // The break leaves only the current row; the test of seaMinesPresent in the outer loop ends
    // the whole scan.
    for (int r = 0; r < game_.mapHeight() && !seaMinesPresent; ++r)
        for (int col = 0; col < game_.mapWidth(); ++col)
            if (game_.hexCell(col, r).mineKind == MinesSea) {
                seaMinesPresent = 1;
                break;
            }

    // Ids are added in ascending order. Layers past the last are counted in the last one, as in
    // the unit counts below.
    producible_.clear();
    for (int id = 0; id <= kLastCatalogueId; ++id) {
        if (!isProducible(id)) continue;
        producible_.push_back(id);
        ++producibleByLayer[std::min(game_.masterData().unitType(id)->layer(), kLayers - 1)];
    }
    // The slot targets need the airfield and port counts from surveyFacilities and the producible
    // types per layer counted above, so this order must stay.
    surveyFacilities();
    computeSlotTargets();
    countOwnUnits();
    countTargetUnits();
    return true;
}

void VNQCThinkProduct::collectSites()
{
    const HexPoint home = game_.startPosition(country);
    const int target = targetCountry();
    // Without a target country the distances are measured to the middle of the map, which draws
    // units towards the centre.
    const HexPoint targetHome =
        target < kNoCountry ? game_.startPosition(target) : HexPoint{game_.mapWidth() / 2, game_.mapHeight() / 2};
    const bool storage = game_.rule(RuleStorage) != 0;
    for (const FacilityRecord& f : game_.facilities()) {
        if (!game_.isOnMap(f.col, f.row)) continue;
        const std::uint16_t mask = game_.canProduceAt(f.col, f.row, country, false, false);
        if (!mask) continue;
        int cap = 0;
        if (storage) {
            // With storage, an own facility offers all its free slots and one owned by a user's
            // country none. Any other that allows production offers at most half its slots: with
            // 10 slots and 2 occupants min(5, 8) = 5, with 7 occupants min(5, 3) = 3. The floor of
            // 0 covers a facility holding more than its slots.
            const int slots = f.stationingSlots(game_);
            const int free = std::max(slots - f.occupantCount(), 0);
            if (f.ownerCountry() == country) cap = free;
            else if (f.hasOwner() && f.ownerCountry() < kCountryCount && game_.country(f.ownerCountry()).control == ControlUser)
                cap = 0;
            else cap = std::min(slots / 2, free);
        } else {
            // Without storage an own facility takes one unit per phase. Sites with capacity 0
            // still enter the list, and buyAndPlace passes over them.
            cap = f.ownerCountry() == country ? 1 : 0;
        }
        sites.push_back({f.col, f.row, hexDistance({f.col, f.row}, home), hexDistance({f.col, f.row}, targetHome), cap, mask});
        capacity += cap;
    }
    if (!storage && game_.rule(RuleCapitalSideProduction)) {
        std::vector<HexPoint> centres;
        game_.collectCapitalsAndHeadquarters(country, centres);
        // Two centres can share a neighbouring hex; the map of visited hexes keeps it from
        // becoming two sites and counting twice.
        std::vector<std::uint8_t> visited(static_cast<size_t>(game_.mapWidth()) * game_.mapHeight(), 0);
        for (const HexPoint& p : centres)
            for (int d = 0; d < 6; ++d) {
                HexPoint n{};
                // A negative column marks a neighbour off the map; it must be dropped before it is
                // used to index visited.
                if (hexNeighbour(n, p.col, p.row, d, game_.mapWidth(), game_.mapHeight()).col < 0) continue;
                std::uint8_t& seen = visited[static_cast<size_t>(n.row) * game_.mapWidth() + n.col];
                if (seen) continue;
                seen = 1;
                // Hexes with a facility were already judged by the loop above.
                if (game_.facilityAt(n.col, n.row)) continue;
                const std::uint16_t mask = game_.canProduceAt(n.col, n.row, country, true, false);
                if (!mask) continue;
                // The home distance is fixed at 1 whichever centre the hex adjoins, so these sites
                // come early when units are placed near home.
                sites.push_back({n.col, n.row, 1, hexDistance(n, targetHome), 1, mask});
                capacity += 1;
            }
    }
    // Sites may offer more room than the troop limit and the production limit leave. survey has
    // already returned if either was used up, so these cuts alone do not bring a positive capacity
    // to 0.
    capacity = std::min(capacity, troopLimit() - game_.usedTroopCount(country));
    const CountryRecord& c = game_.country(country);
    if (game_.rule(RuleProductionLimit)) capacity = std::min(capacity, c.productionLimit - c.productionCount);
    // plan later narrows capacity to the share of each planner; slotBudget keeps the whole amount
    // for the price limit and for canBuyMore.
    slotBudget = capacity;
}

// Facilities without an owner count as other, together with those of countries that are not
// allied. The bomber rule and the radar rule depend on that reading.
void VNQCThinkProduct::surveyFacilities()
{
    for (const FacilityRecord& f : game_.facilities()) {
        if (!game_.isOnMap(f.col, f.row)) continue;
        const TerrainRecord& t = game_.terrainRecord(f.terrainType);
        const bool own = f.hasOwner() && f.ownerCountry() == country;
        const bool allied = f.hasOwner() && !own && game_.isAllied(country, f.ownerCountry());
        if (t.category == TerrainAirport) {
            if (own) ++ownAirfields;
            else if (!allied) ++otherAirfields;
        }
        if (t.category == TerrainPort && own && t.production) ++ownProductionPorts;
        if (own || allied) ++friendlyFacilities;
        else ++otherFacilities;
        if (game_.canBaseAtByClass(0, f.col, f.row, country)) ++aircraftBases;
        if (game_.canBaseAtByClass(4, f.col, f.row, country)) ++shipBases;
    }
}

// Splits the troop limit among air, ground and sea. These are ceilings on units owned in total,
// not on units bought in this phase, and buyAndPlace enforces them.
void VNQCThinkProduct::computeSlotTargets()
{
    const CountryRecord& c = game_.country(country);
    const int airTypes = producibleByLayer[0] + producibleByLayer[1] + producibleByLayer[2];
    const int seaTypes = producibleByLayer[4] + producibleByLayer[5];
    const int limit = troopLimit();
    airTarget = seaTarget = 0;
    if ((ownAirfields > 0 && airTypes > 0) || (ownProductionPorts > 0 && seaTypes > 0)) {
        airTarget = c.ratioSlots(1);
        seaTarget = c.ratioSlots(4);
        // A group the country cannot produce hands its slots to the other
        // one by the ratios; two zero ratios hand nothing.
        if (ownAirfields == 0 || airTypes == 0) {
            // Only the sea's part is moved here; the rest falls to the ground in the subtraction
            // below. With a limit of 100, air and sea slots of 20 each, and ratios of ground 60
            // and sea 20, the sea gains 20 * 20 / 80 = 5, which leaves 25 for sea and 75 for
            // ground.
            const int d = c.ratioGround + c.ratioSea;
            seaTarget += d > 0 ? airTarget * c.ratioSea / d : 0;
            airTarget = 0;
        } else if (ownProductionPorts == 0 || seaTypes == 0) {
            const int d = c.ratioGround + c.ratioAir;
            airTarget += d > 0 ? seaTarget * c.ratioAir / d : 0;
            seaTarget = 0;
        }
        groundTarget = limit - airTarget - seaTarget;
    } else {
        // Neither group can be produced, so the ground may fill the whole limit.
        groundTarget = limit;
    }
}

// Troops still in production count here, unlike in countTargetUnits, because they already take up
// a slot of their group.
void VNQCThinkProduct::countOwnUnits()
{
    const VNQCMasterData& data = game_.masterData();
    for (int i = 0; i < game_.troopCount(country); ++i) {
        const TroopRecord& t = game_.troop(country, i);
        if (!VNQCGame::isTroopPresent(t)) continue;
        const UnitTypeRecord* type = data.unitType(t.unitTypeId);
        if (!type) continue;
        ++ownByLayer[std::min(type->layer(), kLayers - 1)];
        // Codes from kKinds on have no entry in the array; such units count by layer only.
        if (type->code < kKinds) ++ownByKind[type->code];
        if ((type->abilities & 0x80) && (type->abilities & 0x400)) ++airliftNeeders;
        // A type can name several suppliers and then raises several counts. planByLayerShare only
        // asks whether a count is above zero.
        if (type->supplier & SupplierVehicle) ++truckUsers;
        if (type->supplier & SupplierTanker) ++tankerUsers;
        if (type->supplier & SupplierShip) ++supplyShipUsers;
    }
}

void VNQCThinkProduct::countTargetUnits()
{
    const int target = targetCountry();
    if (target < 0 || target >= kCountryCount) return;
    const VNQCMasterData& data = game_.masterData();
    for (int i = 0; i < game_.troopCount(target); ++i) {
        const TroopRecord& t = game_.troop(target, i);
        if (!VNQCGame::isTroopPresent(t) || (t.flags & TroopInProduction)) continue;
        if (const UnitTypeRecord* type = data.unitType(t.unitTypeId)) ++targetByLayer[std::min(type->layer(), kLayers - 1)];
    }
}

// ---- Planning ----

int VNQCThinkProduct::pickUnitType(int layer, int kind)
{
    const VNQCMasterData& data = game_.masterData();
    std::vector<int> candidates;
    for (int id : producible_) {
        const UnitTypeRecord* t = data.unitType(id);
        if (layer != -1 && t->layer() != layer) continue;
        if (kind != -1 && t->code != kind) continue;
        if (isUnitTypeWanted(id)) candidates.push_back(id);
    }
    if (candidates.empty()) return -1;
    if (kind != kKindInfantry && slotBudget > 0) {
        // A fifth of the money per slot sets the mark. The dearest price within it becomes a
        // floor, not a ceiling: with funds 10000 and 10 slots the mark is 200, so of prices 100,
        // 180 and 300 the floor is 180 and the draw is between 180 and 300. If no type is within
        // the mark, all candidates stay in the draw. Infantry skips this, so its cheap types
        // remain eligible.
        const std::int64_t limit = funds() / (static_cast<std::int64_t>(slotBudget) * 5);
        std::int64_t best = -1;
        for (int id : candidates) {
            const std::int64_t p = priceOf(*data.unitType(id));
            if (p <= limit) best = std::max(best, p);
        }
        if (best >= 0) {
            std::vector<int> dear;
            for (int id : candidates)
                if (priceOf(*data.unitType(id)) >= best) dear.push_back(id);
            return dear[game_.randomInt(0, static_cast<int>(dear.size()) - 1)];
        }
    }
    return candidates[game_.randomInt(0, static_cast<int>(candidates.size()) - 1)];
}

// Planning does not check the money. The sum in plannedCost lets canBuyMore see later whether the
// whole plan is affordable.
void VNQCThinkProduct::addPlan(int priority, int typeId)
{
    const UnitTypeRecord* t = game_.masterData().unitType(typeId);
    if (!t || priority < 0 || priority >= kLists) return;
    priorityLists[priority].push_back(typeId);
    if (t->code < kKinds) ++plannedByKind[t->code];
    plannedCost += scaledUnitCount(*t, game_.country(country).costPercent, t->formationSize, t->formationSize);
}

// When no type fits, nothing is planned and the lists stay as they were.
int VNQCThinkProduct::planKind(int priority, int kind)
{
    const int id = pickUnitType(-1, kind);
    if (id >= 0) addPlan(priority, id);
    return id;
}

// In the first turn the share plan gets every slot. Later 60 percent, at least one, go to the
// category rules: a capacity of 10 splits into 6 for them and 4 for the share plan, while a
// capacity of 1 goes wholly to them. The share plan runs first so that the rules count its units.
// Afterwards capacity holds only the last part.
void VNQCThinkProduct::plan()
{
    reserve = 0;
    if (game_.progress().turn > 1) reserve = std::max(capacity * 6 / 10, 1);
    const int all = capacity;
    shareSlots = std::max(all - reserve, 0);
    if (all - reserve > 0) {
        capacity = all - reserve;
        planByLayerShare();
    }
    if (reserve > 0) {
        capacity = reserve;
        planByCategory();
    }
}

// In each round a layer gains its share, and it takes a slot once it has gathered the sum of all
// shares. With shares 1 for layer 1 and 3 for layer 3 and 3 slots, layer 3 takes one in rounds 2
// and 3 and layer 1 takes the last in round 4. If all shares are 0 the sum is 0 too, and the slots
// go round one by one from layer 0.
std::array<int, VNQCThinkProduct::kLayers> VNQCThinkProduct::rotateShares(const std::array<int, kLayers>& shares, int slots)
{
    std::array<int, kLayers> out{};
    int sum = 0;
    for (int s : shares) sum += s;
    std::array<int, kLayers> acc{};
    while (slots > 0) {
        for (int l = 0; l < kLayers && slots > 0; ++l) {
            acc[l] += shares[l];
            if (acc[l] >= sum) {
                ++out[l];
                --slots;
                acc[l] -= sum;
            }
        }
    }
    return out;
}

void VNQCThinkProduct::planByLayerShare()
{
    // The odd slot of a group goes to its first layer: an air target of 5 gives 3 to layer 1 and 2
    // to layer 2.
    std::array<int, kLayers> shares{0, (airTarget + 1) / 2, airTarget / 2, groundTarget, (seaTarget + 1) / 2, seaTarget / 2};
    if (ownAirfields == 0) shares[1] = shares[2] = 0;
    if (ownProductionPorts == 0) shares[4] = shares[5] = 0;
    layerSlots = rotateShares(shares, capacity);
    const int userCount[kLayers] = {0, tankerUsers, 0, truckUsers, supplyShipUsers, 0};
    const VNQCMasterData& data = game_.masterData();
    // With a single slot in the first turn a supply unit would be the whole production, so
    // infantry takes its place if the country has none.
    const bool firstLonely = game_.progress().turn == 1 && capacity == 1;
    for (int layer = 0; layer < kLayers; ++layer) {
        int n = layerSlots[layer];
        if (n <= 0) continue;
        if (!firstLonely) {
            const int k = kSupplyKind[layer];
            // Only the first supply unit of a kind is planned here, and it uses one of the layer's
            // slots. List 0 is bought before the others.
            if (k >= 0 && userCount[layer] > 0 && have(k) == 0) {
                const int id = pickUnitType(-1, k);
                if (id >= 0) {
                    addPlan(0, id);
                    --n;
                }
            }
        } else if (layer == kGroundLayer && have(kKindInfantry) == 0) {
            const int id = pickUnitType(-1, kKindInfantry);
            if (id >= 0) {
                addPlan(0, id);
                --n;
            }
        }
        // Each kind enters once, so the draw is even over kinds: a kind with five types is as
        // likely as one with a single type. pickUnitType then chooses the type.
        std::vector<int> kinds;
        for (int id : producible_) {
            const UnitTypeRecord* t = data.unitType(id);
            if (t->layer() != layer || !isUnitTypeWanted(id)) continue;
            if (std::find(kLayerKinds[layer].begin(), kLayerKinds[layer].end(), t->code) == kLayerKinds[layer].end()) continue;
            if (std::find(kinds.begin(), kinds.end(), t->code) == kinds.end()) kinds.push_back(t->code);
        }
        if (!kinds.empty()) {
            for (int i = 0; i < n; ++i) {
                const int kind = kinds[game_.randomInt(0, static_cast<int>(kinds.size()) - 1)];
                const int id = pickUnitType(-1, kind);
                if (id >= 0) addPlan(1, id);
            }
        } else if (layer != 0 && layer != 5 && ownByLayer[layer] == 0) {
            std::vector<int> any;
            for (int id : producible_)
                if (data.unitType(id)->layer() == layer && isUnitTypeWanted(id)) any.push_back(id);
            if (!any.empty() && n > 0) addPlan(1, any[game_.randomInt(0, static_cast<int>(any.size()) - 1)]);
        }
    }
}

// ---- Buying ----

void VNQCThinkProduct::buy()
{
    budget = funds();
    static const char* const kTrace[kLists] = {"優先順位０\n", "優先順位１\n", "優先順位２\n", "優先順位３\n"};
    for (int p = 0; p < kLists; ++p) {
        // If lists 0 and 1 ran out of money, lists 2 and 3 may go on only while the spending of
        // the whole phase stays within half the income. With an income of 1000 and 300 spent, 200
        // remain. The test is made once, so running short in pass 2 does not lower the budget for
        // pass 3.
        if (p == 2 && outOfMoney) budget = std::max(game_.countryIncome(country), 0) / 2;
        OutputDebugStringA(kTrace[p]);
        runPass(p, 100);
    }
}

void VNQCThinkProduct::runPass(int priority, int percent)
{
    std::vector<int>& list = priorityLists[priority];
    const int n = static_cast<int>(list.size());
    if (n == 0) return;
    // Mixes the list so that the order of planning does not decide which units are bought when
    // money or slots run short.
    for (int i = 0; i < n; ++i) {
        const int k = game_.randomInt(0, n - 1);
        if (k != i) std::swap(list[i], list[k]);
    }
    const CountryRecord& c = game_.country(country);
    for (int id : list) {
        const int limit = enemyNearHome == 1 ? troopLimit() : troopLimit() * percent / 100;
        if (usedTroops >= limit) continue;
        if (game_.rule(RuleProductionLimit) && c.productionCount >= c.productionLimit) continue;
        // With an enemy near home the sites closest to home come first, otherwise those closest to
        // the target.
        if (buyAndPlace(id, enemyNearHome != 1)) ++usedTroops;
    }
}

bool VNQCThinkProduct::canBuyMore(int typeId) const
{
    const UnitTypeRecord* t = game_.masterData().unitType(typeId);
    if (!t) return false;
    const int k = t->code;
    // ownByKind also counts the units bought in this phase, so the cap holds within one buying
    // pass. At a limit of 100 it is 3 units.
    if ((k == 6 || k == 7 || k == 8 || k == 16 || k == 22) && ownByKind[k] >= percentOfLimit(3)) return false;
    if (plannedCost <= funds()) return true;
    // The plan costs more than there is, so each kind is held to a few units to spread the money:
    // 90 slots allow 3 of a kind, fewer than 60 allow one.
    return k < kKinds && boughtByKind[k] < std::max(1, slotBudget / 30);
}

// Produces one unit at the first suitable site and returns true, or returns false with the counts
// unchanged. The checks run from the group's slots over the kind to the money, so outOfMoney is
// set only for a unit that was otherwise allowed.
bool VNQCThinkProduct::buyAndPlace(int typeId, bool nearTarget)
{
    const UnitTypeRecord* type = game_.masterData().unitType(typeId);
    if (!type) return false;
    const int L = std::min(type->layer(), kLayers - 1);
    if (L <= 2) {
        if (ownByLayer[0] + ownByLayer[1] + ownByLayer[2] >= airTarget) return false;
    } else if (L == 3) {
        if (ownByLayer[3] >= groundTarget) return false;
    } else if (ownByLayer[4] + ownByLayer[5] >= seaTarget) {
        return false;
    }
    if (!canBuyMore(typeId)) return false;
    // Sorting anew for each unit is harmless to the sites' remaining capacity, which moves with
    // them; equal distances keep their order.
    std::stable_sort(sites.begin(), sites.end(), [nearTarget](const ProductionSite& a, const ProductionSite& b) {
        return nearTarget ? a.targetDistance < b.targetDistance : a.homeDistance < b.homeDistance;
    });
    const std::int64_t price = priceOf(*type);
    // The budget is compared with the spending of the whole phase, so both limits must hold.
    if (funds() < price || budget < spent + price) {
        outOfMoney = 1;
        return false;
    }
    const bool storage = game_.rule(RuleStorage) != 0;
    for (ProductionSite& s : sites) {
        // Bit L of the mask says whether the unit's layer may be produced at this site.
        if (!((s.layers >> L) & 1) || s.capacity <= 0) continue;
        if (!storage && game_.hasUnitAt(s.col, s.row, L)) continue;
        const bool stationed = storage && game_.facilityAt(s.col, s.row) != nullptr;
        const int index = game_.produceTroop(s.col, s.row, country, typeId, type->formationSize, stationed);
        // A refusal costs nothing; the next site is tried.
        if (index < 0) continue;
        // These counts must change at once, because the slot check and canBuyMore read them for
        // the next unit.
        if (type->code < kKinds) {
            ++ownByKind[type->code];
            ++boughtByKind[type->code];
        }
        ++ownByLayer[L];
        // The pack must be settled before the log entry and the produced record read it.
        choosePack(index, *type);
        const TroopRecord& t = game_.troop(country, index);
        if (stationed) game_.logProductionVariant(typeId, s.col, s.row, t.pack, index, t.memberCount());
        else game_.logProduction(typeId, s.col, s.row, t.pack, index, t.memberCount());
        if (game_.isNetworkPlay()) Sleep(50);
        produced.push_back({typeId, s.col, s.row, t.pack, index});
        --s.capacity;
        spent += price;
        return true;
    }
    return false;
}

// Chooses the armament for a fresh troop by the layer its type is meant to fight. Categories from
// 6 on match no layer, and the troop keeps the pack it was produced with.
void VNQCThinkProduct::choosePack(int troopIndex, const UnitTypeRecord& type)
{
    const int c = type.thinkCategory();
    if (c >= 6) return;
    const VNQCMasterData& data = game_.masterData();
    std::vector<int> candidates;
    // Nine bombers in ten take the pack with the longest bombing range, and the lowest pack number
    // wins a tie. The tenth goes through the general choice below.
    if (type.code == kKindBomber && game_.randomInt(0, 9) < 9) {
        int best = 0, bestPack = -1;
        for (int p = 0; p < armamentPackCount; ++p) {
            if (!type.hasPack(data, p)) continue;
            const int range = type.maxBombingRange(data, p);
            if (range > best) {
                best = range;
                bestPack = p;
            }
        }
        if (bestPack >= 0) candidates.push_back(bestPack);
    } else {
        for (int p = 0; p < armamentPackCount; ++p)
            if (type.hasPack(data, p) && type.strongestLayer(data, p) == c) candidates.push_back(p);
        // No pack is strongest against the layer, so any that can attack it at all will do.
        if (candidates.empty())
            for (int p = 0; p < armamentPackCount; ++p)
                if (type.hasPack(data, p) && type.canAttackLayer(data, p, c)) candidates.push_back(p);
    }
    if (candidates.empty()) return;
    const int pack = candidates[game_.randomInt(0, static_cast<int>(candidates.size()) - 1)];
    TroopRecord& t = game_.troop(country, troopIndex);
    if (pack != t.pack) t.selectPack(data, pack);
}

// Used by the scouting and radar rules, which size their wants by the number of countries.
int VNQCThinkProduct::countPlayers(bool includeSelf) const
{
    int n = 0;
    for (int i = 0; i < kCountryCount; ++i)
        if ((includeSelf || i != country) && game_.isTakingPart(i)) ++n;
    return n;
}
