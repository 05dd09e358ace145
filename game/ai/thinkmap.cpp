/*
 * Condenses the map into numbers per sector and bits per hex, as one country sees it. update fixes
 * the grid first, then fills the layers one after another from the facility list, the troop lists
 * and the hexes, and finally rebuilds the region map, the bit maps and the territory flag. The
 * layers share one grid, whose column count is the row stride of the arrays, so they are only
 * meaningful for the map size of the last update. Between two updates applyTroopChange patches
 * just the strength layers, using the same rounding as the full count. The corridor is refreshed
 * by a call of its own.
 */
#include "game/ai/thinkmap.h"

#include "game/ai/areamarkers.h"
#include "game/ai/sectorscans.h"
#include "game/ai/thinkregions.h"
#include "game/data/game.h"

#include <algorithm>

namespace {

// One bit for each hex of a 256 by 256 field, which makes 8192 bytes whatever the real map size.
constexpr int kBitMapBytes = VNQCThinkMap::kStride * 256 / 8;
enum Policy { PolicyOffence = 0, PolicyDefence = 1, PolicyBalanced = 2 };
// Hexes around an open border hex that a balanced country keeps an eye on.
constexpr int kWatchRadius = 5;
// Facilities of this type are left out of the shares.
constexpr int kUncountedFacilityType = 57;
// The rearm mask's bit of the ground class.
constexpr int kGroundRearmBit = 0x08;
// Two sectors share a byte in the nibble layers, so a value has four bits and ends at 15.
constexpr int kNibbleCap = 15;
constexpr int kByteCap = 255;

// What a unit of the analysis counts: (strength on the 0-10 scale + 1) / 2.
int halfStrength(const VNQCGame& game, const TroopRecord& t)
{
    const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
    // Rounding up keeps a nearly destroyed unit visible: strength 1 counts 1, 7 counts 4 and 10
    // counts 5. A troop without a type record counts 0.
    return type ? (t.strengthTenths(*type) + 1) / 2 : 0;
}

bool isCountedOnMap(const TroopRecord& t)
{
    return VNQCGame::isTroopPresent(t) && !(t.flags & TroopInProduction);
}

}  // namespace

// With the bits set at the start, each hex reads as open and watched until the first rebuild of
// the bit maps.
VNQCThinkMap::VNQCThinkMap()
    : openHexBits_(kBitMapBytes, 0xFF), watchedHexBits_(kBitMapBytes, 0xFF),
      regionMap_(std::make_unique<VNQCThinkRegionMap>()), corridor_(std::make_unique<VNQCThinkCorridor>())
{
}

VNQCThinkMap::~VNQCThinkMap()
{
    // The header only forward-declares both classes, so they have to be destroyed here, where
    // thinkregions.h makes them complete. The corridor goes before the region map, the reverse of
    // their construction.
    corridor_.reset();
    regionMap_.reset();
}

void VNQCThinkMap::setGrid(VNQCGame& game)
{
    width_ = game.mapWidth();
    height_ = game.mapHeight();
    // Rounds up so that a partial sector at the edge still counts: a width of 100 gives 107 / 8 =
    // 13 columns, the last of them only four hexes wide.
    columns_ = std::min((width_ + kSectorSize - 1) / kSectorSize, kMaxSectors);
    rows_ = std::min((height_ + kSectorSize - 1) / kSectorSize, kMaxSectors);
}

void VNQCThinkMap::sectorHexBounds(int sx, int sy, int& c0, int& r0, int& c1, int& r1) const
{
    c0 = sx * kSectorSize;
    r0 = sy * kSectorSize;
    // Both ends are inclusive. On a map 100 hexes wide, sector column 12 runs from 96 to 99
    // instead of 103, so loops over these bounds stay on the map.
    c1 = std::min(c0 + kSectorSize - 1, width_ - 1);
    r1 = std::min(r0 + kSectorSize - 1, height_ - 1);
}

void VNQCThinkMap::setNibble(NibbleLayer& layer, int sx, int sy, int value)
{
    std::uint8_t& b = layer[nibbleIndex(sx, sy)];
    // Without the clamp a value above 15 would spill into the neighbouring sector's half of the
    // byte.
    const int v = std::clamp(value, 0, kNibbleCap);
    // An odd column owns the high half and an even one the low half; the other half is kept as it
    // is.
    b = static_cast<std::uint8_t>((sx & 1) ? (b & 0x0F) | (v << 4) : (b & 0xF0) | v);
}

void VNQCThinkMap::update(VNQCGame& game, int country)
{
    // An invalid country leaves the previous analysis and its country number in place.
    if (country < 0 || country >= kCountryCount) return;
    country_ = country;
    // Has to precede the layer steps, since cell and nibbleIndex compute their positions from
    // columns_.
    setGrid(game);
    updateSightDensity(game, country);
    updateFacilityShare(game, country);
    updateRearmSiteCount(game);
    updateStrength(game, country);
    updateDistanceFromHome(game, country);
    updateTerrainShares(game);
    regionMap_->rebuild(game, country);
    updateHexMaps(game, country);
    updateTerritoryFlag(game, country);
}

void VNQCThinkMap::updateCorridor(VNQCGame& game, int country)
{
    if (corridor_) corridor_->update(game, country);
}

void VNQCThinkMap::updateSightDensity(VNQCGame& game, int country)
{
    // Without sighting layers nothing counts as seen and each sector gets 0.
    const VNQCSightingLayers* sight = game.sightingLayers();
    for (int layer = 0; layer < kLayers; ++layer) {
        sight_[layer].fill(0);
        for (int sy = 0; sy < rows_; ++sy) {
            for (int sx = 0; sx < columns_; ++sx) {
                int c0, r0, c1, r1;
                sectorHexBounds(sx, sy, c0, r0, c1, r1);
                int seen = 0;
                for (int row = r0; row <= r1; ++row)
                    for (int col = c0; col <= c1; ++col) seen += sight && sight->isSeen(country, col, row, layer);
                // The divisor is the number of hexes really on the map, so a clipped edge sector
                // can still reach the full value.
                const int hexes = (c1 - c0 + 1) * (r1 - r0 + 1);
                // Rounds down: 32 of 64 hexes seen give 7, 4 of 64 give 0, and 15 appears only
                // when the whole sector is seen.
                setNibble(sight_[layer], sx, sy, seen * kNibbleCap / hexes);
            }
        }
    }
}

void VNQCThinkMap::updateFacilityShare(VNQCGame& game, int country)
{
    ByteLayer total{}, owned{};
    for (const FacilityRecord& f : game.facilities()) {
        if (f.terrainType == kUncountedFacilityType || !game.isOnMap(f.col, f.row)) continue;
        const int i = cell(f.col / kSectorSize, f.row / kSectorSize);
        total[i] = static_cast<std::uint8_t>(std::min(total[i] + 1, kByteCap));
        if (f.hasOwner() && game.isAllied(f.ownerCountry(), country))
            owned[i] = static_cast<std::uint8_t>(std::min(owned[i] + 1, kByteCap));
    }
    facilityShare_.fill(0);
    for (int sy = 0; sy < rows_; ++sy)
        for (int sx = 0; sx < columns_; ++sx) {
            const int i = cell(sx, sy);
            // 0 is reserved for a sector without counted facilities. Otherwise the scale runs from
            // 1, none friendly, to 15, all friendly; 2 of 4 give 28 / 4 + 1 = 8.
            setNibble(facilityShare_, sx, sy, total[i] == 0 ? 0 : owned[i] * 14 / total[i] + 1);
        }
}

void VNQCThinkMap::updateRearmSiteCount(VNQCGame& game)
{
    ByteLayer count{};
    for (const FacilityRecord& f : game.facilities()) {
        if (!game.isOnMap(f.col, f.row)) continue;
        // The test asks only what the facility's terrain type can supply; its owner plays no part
        // in the count.
        if (!(game.terrainRecord(f.terrainType).ammunition & kGroundRearmBit)) continue;
        std::uint8_t& n = count[cell(f.col / kSectorSize, f.row / kSectorSize)];
        if (n < kNibbleCap) ++n;
    }
    rearmSites_.fill(0);
    for (int sy = 0; sy < rows_; ++sy)
        for (int sx = 0; sx < columns_; ++sx) setNibble(rearmSites_, sx, sy, count[cell(sx, sy)]);
}

void VNQCThinkMap::updateStrength(VNQCGame& game, int country)
{
    for (auto& side : layerStrength_)
        for (ByteLayer& l : side) l.fill(0);
    for (auto& side : categoryStrength_)
        for (ByteLayer& l : side) l.fill(0);
    const auto add = [](std::uint8_t& v, int n) { v = static_cast<std::uint8_t>(std::min(v + n, kByteCap)); };
    for (int i = 0; i < kCountryCount; ++i) {
        if (!game.isTakingPart(i)) continue;
        // Allied troops go into side 1 without the country's own, which are added to it at the
        // end.
        const int side = i == country ? SideOwn : game.isAllied(i, country) ? SideOwnAndAllied : SideOther;
        const int count = game.troopCount(i);
        for (int index = 0; index < count; ++index) {
            const TroopRecord& t = game.troop(i, index);
            if (!isCountedOnMap(t) || !game.isOnMap(t.col, t.row)) continue;
            // Other countries' troops count only as far as this country sees them, so side 2 is a
            // picture of known strength. Allied troops need no such test.
            if (side == SideOther && !game.canCountrySeeTroop(country, i, index)) continue;
            const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
            // A layer beyond the stored ones would index past the array, so such a unit is left
            // out of the category strength as well.
            if (!type || type->layer() >= kLayers) continue;
            const int half = (t.strengthTenths(*type) + 1) / 2;
            const int c = cell(t.col / kSectorSize, t.row / kSectorSize);
            add(layerStrength_[side][type->layer()][c], half);
            const int category = type->thinkCategory();
            if (category < kStoredCategories) add(categoryStrength_[side][category][c], half);
        }
    }
    // Side 1 holds own and allied strength together.
    const int cells = columns_ * rows_;
    // One index serves both arrays because kLayers and kStoredCategories are both 6. If either
    // changes, this loop has to be split.
    for (int k = 0; k < kLayers; ++k)
        for (int c = 0; c < cells; ++c) {
            add(layerStrength_[SideOwnAndAllied][k][c], layerStrength_[SideOwn][k][c]);
            add(categoryStrength_[SideOwnAndAllied][k][c], categoryStrength_[SideOwn][k][c]);
        }
}

void VNQCThinkMap::addOwnStrength(int sx, int sy, int layer, int category, int delta)
{
    // The sum is clamped before it goes back into a byte; otherwise 2 less 3 would wrap round to
    // 255.
    const auto move = [delta](std::uint8_t& v) { v = static_cast<std::uint8_t>(std::clamp(v + delta, 0, kByteCap)); };
    const int c = cell(sx, sy);
    // Own strength is contained in both sides, so a change to one alone would break their
    // agreement.
    for (int side : {SideOwn, SideOwnAndAllied}) {
        if (layer >= 0 && layer < kLayers) move(layerStrength_[side][layer][c]);
        if (category >= 0 && category < kStoredCategories) move(categoryStrength_[side][category][c]);
    }
}

void VNQCThinkMap::applyTroopChange(VNQCGame& game, int list, int index, int oldCol, int oldRow, int oldStrengthTenths,
                                    int layer, int category)
{
    // Zero columns mean that no grid has been set yet and there is nothing to patch. An old
    // position off the grid has no contribution to take back.
    if (columns_ == 0 || oldCol < 0 || oldRow < 0 || oldCol >= width_ || oldRow >= height_) return;
    const int oldX = oldCol / kSectorSize, oldY = oldRow / kSectorSize;
    // Must round just as updateStrength does, so that the amount taken away is the amount once
    // added.
    const int oldHalf = (oldStrengthTenths + 1) / 2;
    const TroopRecord& t = game.troop(list, index);
    const bool onMap = isCountedOnMap(t) && t.col < width_ && t.row < height_;
    // A troop gone from the map gets sector -1, which cannot equal the old one, so the code below
    // only removes its old strength.
    const int newX = onMap ? t.col / kSectorSize : -1, newY = onMap ? t.row / kSectorSize : -1;
    const int newHalf = onMap ? halfStrength(game, t) : 0;
    if (newX == oldX && newY == oldY) {
        // Within one sector only the difference is applied: a fall from strength 10 to 7 is 5 to
        // 4, a delta of -1.
        if (newHalf != oldHalf) addOwnStrength(oldX, oldY, layer, category, newHalf - oldHalf);
        return;
    }
    addOwnStrength(oldX, oldY, layer, category, -oldHalf);
    if (onMap && newHalf != 0) addOwnStrength(newX, newY, layer, category, newHalf);
}

void VNQCThinkMap::updateDistanceFromHome(VNQCGame& game, int country)
{
    distanceFromHome_.fill(0);
    // The start values lie outside the map's range, so the first facility replaces them. maxCol
    // still at -1 afterwards tells that there was no facility.
    int minCol = 256, maxCol = -1, minRow = 256, maxRow = -1;
    for (const FacilityRecord& f : game.facilities()) {
        minCol = std::min(minCol, f.col);
        maxCol = std::max(maxCol, f.col);
        minRow = std::min(minRow, f.row);
        maxRow = std::max(maxRow, f.row);
    }
    const HexPoint home = game.startPosition(country);
    // The inner max keeps the clamp's upper bound from falling below its lower one when the width
    // is 0.
    const int homeX = std::clamp(home.col, 0, std::max(width_ - 1, 0)) / kSectorSize;
    const int homeY = std::clamp(home.row, 0, std::max(height_ - 1, 0)) / kSectorSize;
    VNQCDistanceFillScan fill(game, *this, distanceFromHome_.data(), columns_, rows_);
    fill.run(homeX, homeY, 0, 100);
    const bool none = maxCol < 0;
    for (int sy = 0; sy < rows_; ++sy)
        for (int sx = 0; sx < columns_; ++sx) {
            // The box is compared in whole sectors, so a sector that holds a facility at the box's
            // edge counts as inside. Without facilities every sector is outside.
            const bool outside = none || sx < minCol / kSectorSize || sx > maxCol / kSectorSize ||
                                 sy < minRow / kSectorSize || sy > maxRow / kSectorSize;
            // The addition stops at 255: a distance of 180 becomes 255, not 280 cut down to a
            // byte.
            if (outside) distanceFromHome_[cell(sx, sy)] = static_cast<std::uint8_t>(
                             std::min(distanceFromHome_[cell(sx, sy)] + kOutsideFacilityBox, kByteCap));
        }
}

void VNQCThinkMap::updateTerrainShares(VNQCGame& game)
{
    terrainShareA_.fill(0);
    terrainShareB_.fill(0);
    for (int sy = 0; sy < rows_; ++sy)
        for (int sx = 0; sx < columns_; ++sx) {
            int c0, r0, c1, r1;
            sectorHexBounds(sx, sy, c0, r0, c1, r1);
            int a = 0, b = 0;
            for (int row = r0; row <= r1; ++row)
                for (int col = c0; col <= c1; ++col) {
                    a += game.terrainSetA(col, row);
                    b += game.terrainSetB(col, row);
                }
            const int hexes = (c1 - c0 + 1) * (r1 - r0 + 1);
            // A percentage of the sector's hexes on the map, rounded down: 16 of 64 give 25. The
            // two sets are counted independently, so their shares need not add up to 100.
            terrainShareA_[cell(sx, sy)] = static_cast<std::uint8_t>(a * 100 / hexes);
            terrainShareB_[cell(sx, sy)] = static_cast<std::uint8_t>(b * 100 / hexes);
        }
}

void VNQCThinkMap::updateTerritoryFlag(VNQCGame& game, int country)
{
    // Once one analysed country holds territory the map has borders, and
    // the flag stays for the rest of the game.
    if (hasOwnTerritory_) return;
    // The flag is tested here too because the break below leaves only the column loop.
    for (int row = 0; row < game.mapHeight() && !hasOwnTerritory_; ++row)
        for (int col = 0; col < game.mapWidth(); ++col)
            if (game.isHexOfCountry(country, col, row)) {
                hasOwnTerritory_ = 1;
                break;
            }
}

void VNQCThinkMap::updateHexMaps(VNQCGame& game, int country)
{
    const auto openEverywhere = [this] {
        std::fill(openHexBits_.begin(), openHexBits_.end(), 0xFF);
        std::fill(watchedHexBits_.begin(), watchedHexBits_.end(), 0xFF);
    };
    if (country < 0 || country >= kCountryCount) return openEverywhere();
    const bool user = game.country(country).control == ControlUser;
    // A user's country is handled as a defensive one, whatever think mode it holds.
    const int policy = user ? static_cast<int>(PolicyDefence) : game.country(country).thinkMode;
    // An offensive computer country has no closed hexes, so the scan of territories can be
    // skipped.
    if (!user && policy == PolicyOffence) return openEverywhere();

    std::fill(openHexBits_.begin(), openHexBits_.end(), 0);
    std::fill(watchedHexBits_.begin(), watchedHexBits_.end(), 0);
    const bool friendlyOpen = policy == PolicyBalanced || user;
    for (int row = 0; row < game.mapHeight(); ++row) {
        for (int col = 0; col < game.mapWidth(); ++col) {
            // Territory 0 belongs to nobody and n to country n - 1.
            const int territory = game.hexCell(col, row).territory;
            const int owner = territory - 1;
            bool open;
            // The order of the cases matters: a number above kCountryCount is caught before
            // isAllied could be asked about it. Allied land is open to a balanced country and to
            // the user, land of a country not at peace with this one only to the user, and the
            // rest is closed.
            if (territory == 0 || owner == country) open = true;
            else if (territory > kCountryCount || game.isAllied(owner, country)) open = friendlyOpen;
            else if (!game.isAtPeace(owner, country)) open = user;
            else open = false;
            if (!open) continue;
            setBit(openHexBits_, col, row);
            setBit(watchedHexBits_, col, row);
            // The only place where the two maps differ: around a border hex the watched bits may
            // reach into closed land, while the open bits stay as they are.
            if (policy == PolicyBalanced && game.hexOccupancy(col, row).borderMask != 0) {
                VNQCThinkBitMarker marker(game, watchedHexBits_.data());
                marker.run(col, row, kWatchRadius);
            }
        }
    }
}
