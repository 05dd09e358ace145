#include "game/ai/thinkmap.h"

#include "game/ai/areamarkers.h"
#include "game/data/game.h"

#include <algorithm>

namespace {

constexpr int kBitMapBytes = VNQCThinkMap::kStride * 256 / 8;
enum Policy { PolicyOffence = 0, PolicyDefence = 1, PolicyBalanced = 2 };
// Hexes around an open border hex that a balanced country keeps an eye on.
constexpr int kWatchRadius = 5;

}  // namespace

VNQCThinkMap::VNQCThinkMap() : openHexBits_(kBitMapBytes, 0xFF), watchedHexBits_(kBitMapBytes, 0xFF) {}

void VNQCThinkMap::updateHexMaps(VNQCGame& game, int country)
{
    const auto openEverywhere = [this] {
        std::fill(openHexBits_.begin(), openHexBits_.end(), 0xFF);
        std::fill(watchedHexBits_.begin(), watchedHexBits_.end(), 0xFF);
    };
    if (country < 0 || country >= kCountryCount) return openEverywhere();
    const bool user = game.country(country).control == ControlUser;
    const int policy = user ? PolicyDefence : game.country(country).thinkMode;
    if (!user && policy == PolicyOffence) return openEverywhere();

    std::fill(openHexBits_.begin(), openHexBits_.end(), 0);
    std::fill(watchedHexBits_.begin(), watchedHexBits_.end(), 0);
    const bool friendlyOpen = policy == PolicyBalanced || user;
    for (int row = 0; row < game.mapHeight(); ++row) {
        for (int col = 0; col < game.mapWidth(); ++col) {
            const int territory = game.hexCell(col, row).territory;
            const int owner = territory - 1;
            bool open;
            if (territory == 0 || owner == country) open = true;
            else if (territory > kCountryCount || game.isAllied(owner, country)) open = friendlyOpen;
            else if (!game.isAtPeace(owner, country)) open = user;
            else open = false;
            if (!open) continue;
            setBit(openHexBits_, col, row);
            setBit(watchedHexBits_, col, row);
            if (policy == PolicyBalanced && game.hexOccupancy(col, row).borderMask != 0) {
                VNQCThinkBitMarker marker(game, watchedHexBits_.data());
                marker.run(col, row, kWatchRadius);
            }
        }
    }
}
