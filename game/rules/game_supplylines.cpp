// The game object's supply lines: which facilities each country's network
// reaches, and the lines the viewing country sees on the map. These methods
// need the network flood of the rules engine, so they are built with it;
// the game's own library reaches them only through the installed hook.
#include "game/data/terrain.h"
#include "game/rules/game_supplylines.h"

#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/rules/supplynetwork.h"

namespace {

// The economy code's isLinked tests this same bit of supplyLinks, so its value can't change here
// alone.
constexpr uint16_t kOwnNetworkLink = 0x0001;
constexpr uint16_t kAlliedNetworkLink = 0x0002;
// A capital facility is always supplied at the highest level.

}  // namespace

void installSupplyRules(VNQCGame& game)
{
    game.setSupplyUpdater([&game](int viewingCountry) { game.updateSupplyConnections(viewingCountry); });
}

void VNQCGame::clearSupplyDisplay()
{
    const int hexes = mapWidth() * mapHeight();
    for (int i = 0; i < hexes; ++i) {
        hexOccupancy_[i].supplyLineMask = 0;
        hexOccupancy_[i].supplyNetworkValue = 0;
    }
}

// Works in a fixed order: wipe the display fields, set the links, then clear the dirty mark. The
// passes below may run in any order, because a country's pass changes the own-network bit of its
// own facilities only, and the viewing country's pass alone writes the allied bit, the intake
// levels and the display.
void VNQCGame::updateSupplyConnections(int viewingCountry)
{
    clearSupplyDisplay();
    const bool linesCount = playMode() == PlayStrategic || (playMode() == PlayNormal && rule(RuleSupplyLines));
    if (linesCount) {
        for (int c = 0; c < kCountryCount; ++c)
            if (isTakingPart(c)) supplyNetworkForCountry(viewingCountry, c);
    } else {
        // Without supply lines each facility counts as linked, whoever owns it. Allied bits and
        // intake levels stay as they were.
        for (FacilityRecord& f : facilities_) f.supplyLinks |= kOwnNetworkLink;
    }
    supplyDirty_ = false;
}

void VNQCGame::supplyNetworkForCountry(int viewingCountry, int country)
{
    VNQCSupplyNetwork network(*this, country);
    std::vector<HexPoint> sources;
    if (playMode() == PlayStrategic) findCapital(country, sources);
    else collectCapitalsAndHeadquarters(country, sources);
    for (const HexPoint& p : sources) network.addSource(p.col, p.row);
    if (playMode() != PlayStrategic) {
        // A large city becomes a source of its own only when the sources added before it don't
        // reach it, so a city cut off from the capital still supplies its surroundings.
        const int largeCity = master_.terrainIndexes().largeCity;
        for (const FacilityRecord& f : facilities_)
            if (f.terrainType == largeCity && f.owner == country + 1 && f.isUsable() && isOnMap(f.col, f.row) &&
                !network.isReached(f.col, f.row, 1))
                network.addSource(f.col, f.row);
    }

    auto reached = [&](const FacilityRecord& f, int level) {
        return isOnMap(f.col, f.row) && network.isReached(f.col, f.row, level);
    };
    // For the other countries only the economy's link matters; the map fields belong to the
    // viewing country and must not be overwritten.
    if (country != viewingCountry) {
        for (FacilityRecord& f : facilities_) {
            if (f.owner != country + 1) continue;
            if (reached(f, 1)) f.supplyLinks |= kOwnNetworkLink;
            else f.supplyLinks &= ~kOwnNetworkLink;
        }
        return;
    }
    for (int row = 0; row < mapHeight(); ++row)
        for (int col = 0; col < mapWidth(); ++col) {
            HexOccupancy& o = hexOccupancy(col, row);
            o.supplyLineMask = network.isReached(col, row, 1) ? network.lineMask(col, row, 1) : 0;
            o.supplyNetworkValue = network.baseMask(col, row, 1);
        }
    for (FacilityRecord& f : facilities_) {
        if (!isOnMap(f.col, f.row)) continue;
        f.intakeLevel = 0;
        if (f.owner == country + 1) {
            if (reached(f, 1)) f.supplyLinks |= kOwnNetworkLink | kAlliedNetworkLink;
            else f.supplyLinks &= ~(kOwnNetworkLink | kAlliedNetworkLink);
            // Tries the highest level first and keeps the first that reaches the facility; 0 means
            // that none does. A capital skips the result, even when unreached.
            int level = 0;
            for (int l = VNQCSupplyNetwork::kLevels; l >= 1 && level == 0; --l)
                if (reached(f, l)) level = l;
            f.intakeLevel = f.terrainType == kCapitalTerrainType ? VNQCSupplyNetwork::kLevels : level;
        } else if (f.hasOwner() && isAllied(country, f.ownerCountry()) && reached(f, 1)) {
            f.supplyLinks |= kAlliedNetworkLink;
        } else {
            // Neutral and enemy facilities lose the bit too, as do allied ones out of reach, so no
            // mark outlives a broken pact.
            f.supplyLinks &= ~kAlliedNetworkLink;
        }
    }
}
