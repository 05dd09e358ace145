// The computer player's analysis of the map. Created empty with the game
// object; the analysis fills it once a game runs. What the rules read of it
// now: the hexes a country's units may enter (the open hexes, which the
// movement range asks for every country) and the hexes the computer player
// watches for enemy units.
#pragma once

#include <cstdint>
#include <vector>

class VNQCGame;

class VNQCThinkMap {
public:
    // Bit maps are 256 hexes wide whatever the map's width.
    static constexpr int kStride = 256;

    VNQCThinkMap();
    virtual ~VNQCThinkMap() = default;

    // Rebuilds both bit maps for country (8 and above: every hex open).
    void updateHexMaps(VNQCGame& game, int country);
    // No range check: the caller passes a hex of the map.
    bool isOpenHex(int col, int row) const { return testBit(openHexBits_, col, row); }
    bool isWatchedHex(int col, int row) const { return testBit(watchedHexBits_, col, row); }

private:
    static bool testBit(const std::vector<std::uint8_t>& bits, int col, int row)
    {
        const int i = col + row * kStride;
        return (bits[i >> 3] >> (i & 7)) & 1;
    }
    static void setBit(std::vector<std::uint8_t>& bits, int col, int row)
    {
        const int i = col + row * kStride;
        bits[i >> 3] = static_cast<std::uint8_t>(bits[i >> 3] | (1 << (i & 7)));
    }

    std::vector<std::uint8_t> openHexBits_;
    std::vector<std::uint8_t> watchedHexBits_;
};
