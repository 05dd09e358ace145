// What stands on a hex: its facility and the troops of each altitude layer.
// Rebuilt after every load, stored in no file.
#pragma once

#include <cstdint>
#include <vector>

// The altitude layers a troop stands in: 超高空, 高空, 低空, 地上, 海上, 海中.
constexpr int kVeryHighLayer = 0;
constexpr int kHighLayer = 1;
constexpr int kLowLayer = 2;
constexpr int kGroundLayer = 3;
constexpr int kSeaLayer = 4;
constexpr int kUnderwaterLayer = 5;
// The air layers are those up to this one.
constexpr int kAirLayerLast = kLowLayer;
constexpr int kAltitudeLayers = 6;
constexpr int kAnyLayer = 6;  // layer argument of the tests over every layer
// A layer display mask (bit n: altitude layer n) that shows every layer.
constexpr std::uint8_t kEveryLayerMask = (1 << kAltitudeLayers) - 1;

struct HexOccupancy {
    std::uint16_t facilityIndex;                      // facility index + 1, 0 none
    std::uint16_t slotValues[kAltitudeLayers];        // first set, by layer
    std::uint16_t slotTroops[kAltitudeLayers];
    std::uint16_t secondSlotValues[kAltitudeLayers];  // units waiting for production
    std::uint16_t secondSlotTroops[kAltitudeLayers];
    std::uint16_t hexPicture;                         // hex picture index + 1, 0 none
    std::uint8_t coastMask;                           // water hexes: bit d = land towards d
    std::uint8_t supplyLineMask;
    std::uint16_t facilityMissileType;                // from the map, copied into the facility
    std::uint8_t facilityInterval;
    std::uint8_t facilityMissileCount;
    std::uint8_t facilityLayers;
    std::uint8_t supplyNetworkValue;
    std::uint16_t transportGoals;                     // country bits
    std::uint8_t borderMask;                          // bit d: another territory towards d
};

// Slot values: 0 empty, 1-9 map list value - 1, 100-107 reserve list value.
constexpr std::uint16_t kMapListSlotBase = 1;
constexpr std::uint16_t kReserveSlotFirst = 100;
constexpr std::uint16_t kReserveSlotLast = 107;

// A troop found on a hex.
struct HexOccupant {
    std::int16_t list;     // 0-8 map list, 100-107 reserve list
    std::int16_t index;
    std::int16_t country;  // the list for map lists, list - 100 for reserve lists
};

// Decodes a slot; false for an empty slot or a value that names no list.
bool decodeHexSlot(std::uint16_t value, std::uint16_t troop, HexOccupant& out);
// The slot value of a list code: map lists 0-8, reserve lists 100-107.
std::uint16_t hexSlotValue(int list);

// One bit per hex of a map, least significant bit first.
class VNQCHexBitSet {
public:
    VNQCHexBitSet(int width, int height);
    VNQCHexBitSet(const VNQCHexBitSet&) = delete;
    VNQCHexBitSet& operator=(const VNQCHexBitSet&) = delete;

    // Positions outside the map are ignored.
    void set(int col, int row);
    void clear(int col, int row);
    // A position outside the map counts as set.
    bool test(int col, int row) const;
    void fill();
    void clearAll();

    int width() const { return width_; }
    int height() const { return height_; }

private:
    bool inside(int col, int row) const { return col >= 0 && row >= 0 && col < width_ && row < height_; }
    std::vector<std::uint8_t> bits_;
    int width_;
    int height_;
};
