/*
 * Labels connected land areas for the computer player and works out the order in which a country
 * goes for facilities. The region map fills outwards from each unlabelled land hex, then walks the
 * map once more to sum up every region, so the labels must be complete before the summary starts.
 * Its flood also serves a separate reachability query that writes to a scratch layer instead of
 * the labels. The corridor measures movement costs from both countries' start positions, sorts the
 * facilities lying between them into three lists, and draws from those lists in turn until they
 * are empty.
 */
#include "game/data/terrain.h"
#include "game/ai/thinkregions.h"

#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/rules/moverange.h"
#include "game/rules/scratchvectors.h"

#include <algorithm>

namespace {

constexpr int kKeyFacilityType = 32;
// Left out of the corridor's production pass even when its terrain produces. The income pass does
// not test for it.
constexpr int kUncountedFacilityType = 57;
constexpr int kType35 = 35;
constexpr int kType37 = 37;
constexpr int kType39 = 39;
constexpr int kRegionCategoryPort = TerrainPort;
constexpr int kRegionCategoryShallows = TerrainShallows;
// The movement types whose costs the summary's bits 0x20 and 0x40 test
// (terrain record bytes 38 and 39).
constexpr int kMoveType22 = 22;
constexpr int kMoveType23 = 23;
// The corridor's movement ranges: foot soldiers, no zone-of-control pass.
constexpr int kCorridorMovementType = 14;
constexpr int kCorridorLayer = kGroundLayer;
// A target that costs more than this budget counts as unreachable and leaves the corridor empty.
constexpr int kCorridorPoints = 10000;

// The regions are the land of terrain set B: the open sea and the coastal
// waters lie outside it and part the islands.
bool isRegionTerrain(const VNQCGame& game, int col, int row)
{
    return game.terrainSetB(col, row);
}

// Stops at 255, since one more step would wrap the byte to 0 and make a crowded region look empty.
void bump(std::uint8_t& count)
{
    if (count < 255) ++count;
}

// The neighbour order of the fills: W, E, NW, SW, NE, SE.
template <typename Visit>
void forFillNeighbours(int c, int r, int width, int height, Visit&& visit)
{
    // Odd rows sit half a hex to the right, so their diagonal neighbours are one column further
    // on. From (4,2) NW and NE are (3,1) and (4,1); from (4,3) they are (4,2) and (5,2).
    const int shifted = c + (r & 1);
    const int cols[6] = {c - 1, c + 1, shifted - 1, shifted - 1, shifted, shifted};
    const int rows[6] = {r, r, r - 1, r + 1, r - 1, r + 1};
    for (int k = 0; k < 6; ++k)
        if (cols[k] >= 0 && rows[k] >= 0 && cols[k] < width && rows[k] < height) visit(cols[k], rows[k]);
}

}  // namespace

// ---- Region map ----

VNQCThinkRegionMap::VNQCThinkRegionMap() : regionIds_(VNQCGame::kMapHexes, 0) {}

VNQCThinkRegionMap::~VNQCThinkRegionMap()
{
    releaseScratch();
}

// The caller marks the start hex itself, and accept must mark each hex it returns true for.
// Otherwise a hex could be queued twice and the writes would run past the queue's end.
template <typename Accept>
void VNQCThinkRegionMap::flood(const VNQCGame& game, int col, int row, Accept&& accept)
{
    // Every hex is marked before it is pushed, so the queue never holds
    // more than the map's hexes.
    queue_.resize(static_cast<size_t>(width_) * height_);
    size_t read = 0, write = 0;
    queue_[write++] = {col, row};
    while (read < write) {
        const HexPoint h = queue_[read++];
        forFillNeighbours(h.col, h.row, width_, height_, [&](int c, int r) {
            if (isRegionTerrain(game, c, r) && accept(c, r)) queue_[write++] = {c, r};
        });
    }
}

void VNQCThinkRegionMap::rebuild(VNQCGame& game, int country)
{
    country_ = country;
    width_ = game.mapWidth();
    height_ = game.mapHeight();
    std::fill(regionIds_.begin(), regionIds_.end(), 0);
    int n = 0;
    for (int row = 0; row < height_; ++row)
        for (int col = 0; col < width_; ++col) {
            // Scanning row by row numbers the regions by their first hex. A hex that is already
            // labelled belongs to an earlier fill and must not start a new one.
            if (regionAt(col, row) != 0 || !isRegionTerrain(game, col, row)) continue;
            ++n;
            setRegionAt(col, row, n);
            flood(game, col, row, [this, n](int c, int r) {
                if (regionAt(c, r) != 0) return false;
                setRegionAt(c, r, n);
                return true;
            });
        }
    regionCount_ = n;
    // Starts every summary from zero. Region n sits at index n - 1, as 0 means no region.
    regions_.assign(static_cast<size_t>(n), ThinkRegionInfo{});
    summarise(game);
}

void VNQCThinkRegionMap::summarise(VNQCGame& game)
{
    const int country = country_;
    // With this set, an airfield or port counts as usable whoever owns it, even when nobody does.
    const bool anyBuildingBase = !game.rule(RuleStorage) && game.rule(RuleBasingAtAnyBuilding);
    std::vector<HexOccupant> units;
    for (int row = 0; row < height_; ++row)
        for (int col = 0; col < width_; ++col) {
            const TerrainRecord& t = game.effectiveTerrain(col, row);
            const int n = regionAt(col, row);
            if (n > 0) {
                ThinkRegionInfo& info = regions_[n - 1];
                // Facility indices in the occupancy are 1-based, with 0 for none, hence the fi - 1
                // below.
                const int fi = game.hexOccupancy(col, row).facilityIndex;
                if (fi > 0 && fi <= static_cast<int>(game.facilities().size())) {
                    const FacilityRecord& f = game.facility(fi - 1);
                    const bool friendly = f.hasOwner() && game.isAllied(f.ownerCountry(), country);
                    if (!f.hasOwner()) {
                        bump(info.unownedFacilities);
                    } else if (f.ownerCountry() == country) {
                        bump(info.ownFacilities);
                        // A capital sets both bits, so a test for a key facility finds it too.
                        if (f.terrainType == kCapitalTerrainType) info.ownKeyFacilities |= RegionOwnCapital | RegionOwnKeyFacility;
                        if (f.terrainType == kKeyFacilityType) info.ownKeyFacilities |= RegionOwnKeyFacility;
                    } else if (friendly) {
                        bump(info.alliedFacilities);
                    } else {
                        bump(info.otherFacilities);
                    }
                    const bool airfield = t.flags & TerrainAirfield;
                    const bool port = t.category == kRegionCategoryPort;
                    if ((airfield || port) && (anyBuildingBase || friendly)) {
                        if (airfield) info.features |= RegionUsableAirfield;
                        if (port) info.features |= RegionUsablePort | RegionShallowsOrPort;
                    }
                    // These two bits depend on terrain alone. Unlike the airfield and port bits,
                    // they are set for facilities of any owner.
                    if (t.moveCost[kMoveType22] != 0) info.features |= RegionMove22;
                    if (t.moveCost[kMoveType23] != 0) info.features |= RegionMove23;
                }
                units.clear();
                game.unitsAt(col, row, units);
                for (const HexOccupant& o : units) {
                    // Reserve lists are not countries, so their entries are skipped before the
                    // list number is compared as one.
                    if (o.list >= kReserveListBase) continue;
                    if (o.list == country) bump(info.ownUnits);
                    else if (!game.isAllied(o.list, country)) bump(info.hostileUnits);
                }
                if (t.flags & TerrainAirborneLanding) info.features |= RegionAirborneLanding;
                if (game.isHelicopterBaseAt(col, row, -1)) info.features |= RegionHelicopterLanding;
                if (t.category == kRegionCategoryShallows) info.features |= RegionShallowsOrPort;
            }
            // This stands outside the region test, so a bridging hex that is in no region still
            // counts for its neighbours. If four of its neighbours lie in region 3, regions_[2]
            // gains four contacts.
            if (t.flags & TerrainBridging) {
                // The region of each neighbour gets the contact (the
                // summary of region m sits at m - 1).
                forFillNeighbours(col, row, width_, height_, [&](int c, int r) {
                    const int m = regionAt(c, r);
                    if (m > 0) ++regions_[m - 1].flag20Contacts;
                });
            }
        }
}

// Sets the width that regionAt also uses as its stride, so the labels stay readable only while the
// map has the size of the last rebuild. The start is marked without testing its terrain or
// comparing it with the avoided hex. A start off the map leaves every hex unmarked.
void VNQCThinkRegionMap::markReachableAvoiding(const VNQCGame& game, int startCol, int startRow, int avoidCol,
                                               int avoidRow)
{
    width_ = game.mapWidth();
    height_ = game.mapHeight();
    const size_t hexes = static_cast<size_t>(width_) * height_;
    // Borrows a vector only when none is held, so repeated queries without a release in between
    // reuse the same one.
    if (scratch_.capacity() == 0) scratch_ = takeScratchVector<std::uint8_t>();
    scratch_.assign(hexes, 0);
    if (!game.isOnMap(startCol, startRow)) return;
    scratch_[startCol + startRow * width_] = 1;
    flood(game, startCol, startRow, [&](int c, int r) {
        if ((c == avoidCol && r == avoidRow) || scratch_[c + r * width_]) return false;
        if (!isRegionTerrain(game, c, r)) return false;
        scratch_[c + r * width_] = 1;
        return true;
    });
}

void VNQCThinkRegionMap::releaseScratch()
{
    giveBackScratchVector(scratch_);
}

// ---- Corridor ----

void VNQCThinkCorridor::update(VNQCGame& game, int country)
{
    country_ = country;
    const size_t facilities = game.facilities().size();
    // Everything is cleared before the checks below, so each early return leaves an empty order
    // instead of the previous country's.
    rankOf_.assign(facilities, 0);
    order_.clear();
    balanceList_.clear();
    nearList_.clear();
    enemyList_.clear();
    chosenCount_ = chosenType35_ = chosenType37_ = 0;
    if (country < 0 || country >= kCountryCount) return;
    const int target = game.country(country).targetCountry;
    if (target >= kCountryCount) return;
    const HexPoint home = game.startPosition(country);
    const HexPoint goal = game.startPosition(target);
    if (!game.isOnMap(home.col, home.row) || !game.isOnMap(goal.col, goal.row)) return;

    const auto costs = [&](HexPoint from, std::vector<std::int32_t>& out) {
        VNQCMoveRange range =
            VNQCMoveRange::fromPosition(game, country, from.col, from.row, kCorridorMovementType, kCorridorLayer);
        range.setMovementPoints(kCorridorPoints);
        range.compute();
        // Hexes start at -1, and the later tests read a negative cost as unreachable.
        out.assign(static_cast<size_t>(game.mapWidth()) * game.mapHeight(), -1);
        range.copyCostMap(out.data());
    };
    std::vector<std::int32_t> fromHome = takeScratchVector<std::int32_t>();
    std::vector<std::int32_t> fromTarget = takeScratchVector<std::int32_t>();
    costs(home, fromHome);
    const int width = game.mapWidth();
    const int homeToTarget = fromHome[goal.col + goal.row * width];
    // The second search is skipped when home cannot reach the goal. Both scratch vectors are given
    // back on either path.
    if (homeToTarget >= 0) {
        costs(goal, fromTarget);
        collect(game, fromHome, fromTarget, width, target, homeToTarget);
        buildOrder(game);
    }
    giveBackScratchVector(fromHome);
    giveBackScratchVector(fromTarget);
}

void VNQCThinkCorridor::collect(VNQCGame& game, const std::vector<std::int32_t>& fromHome,
                                const std::vector<std::int32_t>& fromTarget, int width, int target, int homeToTarget)
{
    const auto& list = game.facilities();
    // The first pass takes producing facilities that are unowned or belong to the target. The
    // second takes unowned ones with income.
    const auto pass = [&](bool second) {
        for (size_t i = 0; i < list.size(); ++i) {
            const FacilityRecord& f = list[i];
            if (!game.isOnMap(f.col, f.row)) continue;
            const TerrainRecord& t = game.terrainRecord(f.terrainType);
            if (second) {
                if (f.hasOwner() || t.income == 0) continue;
            } else {
                if (f.terrainType == kUncountedFacilityType || t.production == 0) continue;
                if (f.hasOwner() && f.ownerCountry() != target) continue;
            }
            const int fc = fromHome[f.col + f.row * width];
            const int gc = fromTarget[f.col + f.row * width];
            // Keeps facilities that are no further from either end than the ends are apart. The
            // limits differ: a facility on the goal hex has fc equal to homeToTarget and passes
            // that test, while gc must stay below it.
            if (fc < 0 || gc < 0 || fc > homeToTarget || gc >= homeToTarget) continue;
            const auto item = static_cast<std::uint16_t>(i);
            if (f.hasOwner()) {
                enemyList_.push_back({item, static_cast<std::uint32_t>(fc)});
                continue;
            }
            const int high = std::max(fc, gc);
            // The nearer cost as a percentage of the farther one, so 100 is midway. Costs of 30
            // and 40 give 3000 / 40 = 75, and 10 and 40 give 25. Multiplying first keeps integer
            // division from yielding 0, and two zero costs skip the division.
            const int balance = high == 0 ? 100 : std::min(fc, gc) * 100 / high;
            balanceList_.push_back({item, static_cast<std::uint32_t>(balance)});
            nearList_.push_back({item, static_cast<std::uint32_t>(fc)});
        }
    };
    pass(false);
    // Income facilities stand in only when no unowned producing one was found. This pass skips
    // owned facilities, so enemyList_ gets no duplicates.
    if (balanceList_.empty()) pass(true);
    selectionSortEntries(balanceList_, sortKeyGreater);
    selectionSortEntries(nearList_, sortKeyLess);
    selectionSortEntries(enemyList_, sortKeyLess);
}

// Type 39 has to wait until something has been chosen. Types 35 and 37 are kept level: with two of
// 35 and one of 37 chosen, 35 is refused and 37 taken, while at equal counts either will do.
bool VNQCThinkCorridor::takesType(int type) const
{
    switch (type) {
    case kType39: return chosenCount_ != 0;
    case kType37: return chosenType35_ >= chosenType37_;
    case kType35: return chosenType37_ >= chosenType35_;
    default: return true;
    }
}

// Call this once per facility: a second call would list it twice and overwrite its rank. Ranks
// start at 1 because 0 means not chosen.
void VNQCThinkCorridor::choose(int facility)
{
    order_.push_back(static_cast<std::uint16_t>(facility + 1));
    ++chosenCount_;
    rankOf_[facility] = static_cast<std::uint16_t>(chosenCount_);
}

void VNQCThinkCorridor::countChosenType(const VNQCGame& game, int facility)
{
    const int type = game.facility(facility).terrainType;
    if (type == kType35) ++chosenType35_;
    if (type == kType37) ++chosenType37_;
}

// Chooses the first entry whose type is wanted, dropping entries already chosen on the way. The
// chosen entry stays in the list, and a later call that reaches it removes it.
void VNQCThinkCorridor::pickFrom(const VNQCGame& game, std::vector<CorridorEntry>& list)
{
    for (size_t i = 0; i < list.size();) {
        const int f = list[i].item;
        if (isChosen(f)) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (takesType(game.facility(f).terrainType)) {
            choose(f);
            countChosenType(game, f);
            return;
        }
        ++i;
    }
    // Every entry left is unchosen but of an unwanted type. The front one is taken anyway, so the
    // type rule only delays a facility and the lists still run empty.
    if (list.empty()) return;
    const int f = list.front().item;
    choose(f);
    countChosenType(game, f);
    list.erase(list.begin());
}

// Each round makes up to four picks from the unowned lists and then one from the target's. With
// balance A, B, near B, A and enemy E, all of ordinary types, the first round chooses A, B and E,
// and the second only removes E. The loop ends because each round chooses a new facility or erases
// a chosen one.
void VNQCThinkCorridor::buildOrder(const VNQCGame& game)
{
    chosenCount_ = chosenType35_ = chosenType37_ = 0;
    while (!balanceList_.empty() || !nearList_.empty() || !enemyList_.empty()) {
        pickFrom(game, balanceList_);
        pickFrom(game, nearList_);
        pickFrom(game, balanceList_);
        pickFrom(game, nearList_);
        while (!enemyList_.empty()) {
            const int f = enemyList_.front().item;
            if (!isChosen(f)) {
                // The target's facilities raise chosenCount_, which can admit type 39, but they
                // are not counted by type and so do not shift the balance between 35 and 37.
                choose(f);
                break;
            }
            enemyList_.erase(enemyList_.begin());
        }
    }
}

void VNQCThinkCorridor::collectFacilities(const VNQCGame& game, std::vector<int>& out, int mode) const
{
    if (game.facilities().empty()) return;
    // The order is bounded by its count: a facility index of 0 is stored
    // as 1, so no entry ends the list early.
    for (int k = 0; k < chosenCount_ && k < static_cast<int>(order_.size()); ++k) {
        const int f = order_[k] - 1;
        // The order dates from the last update, so its indices are checked against the present
        // facility list.
        if (f < 0 || f >= static_cast<int>(game.facilities().size())) continue;
        const FacilityRecord& r = game.facility(f);
        bool take;
        if (mode == 0) {
            take = true;
        } else if (mode == 2) {
            take = !game.isOnMap(r.col, r.row) || !game.isHexOfEnemy(country_, r.col, r.row);
        } else {
            const int territory = game.isOnMap(r.col, r.row) ? game.hexCell(r.col, r.row).territory : 0;
            // Ownership and territory are read now, so a facility taken since the update drops
            // out. Territory is stored as country + 1: for country 2, values 0, 3 and anything
            // above kCountryCount pass. A facility off the map counts as unclaimed.
            take = !r.hasOwner() && (territory == 0 || territory == country_ + 1 || territory > kCountryCount);
        }
        if (take) out.push_back(f);
    }
}
