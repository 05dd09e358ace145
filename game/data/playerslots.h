// The players taking part in a game played over a network. Nothing in this
// program fills the slots, so the table stays reset and answers as for a
// game at one machine; the windows still read names and prefixes from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PlayerSlot {
    int32_t id = -1;  // -1: not in use
    uint8_t playerNumber = 0;
    std::string name;
    int32_t value = 0;
    uint8_t shownByWindows = 0;
    uint8_t state = 0;  // 2: active
    uint8_t side = 8;   // country 0-7; 8 none
    int32_t secondNameId = -1;
    std::string secondName;
    uint8_t extra[2] = {0, 0};

    static constexpr uint8_t kActive = 2;
    static constexpr uint8_t kNoSide = 8;

    // Names are kept.
    void reset();
};

class VNQCPlayerSlotTable {
public:
    static constexpr int kSlots = 8;

    VNQCPlayerSlotTable();
    ~VNQCPlayerSlotTable();

    void reset();
    PlayerSlot& slot(int i) { return slots_[i]; }
    const PlayerSlot& slot(int i) const { return slots_[i]; }
    // The first slot with the number, or null when none carries it.
    const PlayerSlot* findByNumber(uint8_t number) const;
    const PlayerSlot* localSlot() const;
    const PlayerSlot* activeSlotOfSide(uint8_t side) const;

    std::string displayName(const PlayerSlot& slot) const;
    std::string displayNameByNumber(uint8_t number) const;

    bool isNetworkGame() const { return flags_[0] == 1; }

    // The local player's number as the (absent) network layer reports it.
    static constexpr uint8_t kLocalPlayerNumber = 0;

private:
    PlayerSlot slots_[kSlots];
    uint8_t flags_[5] = {};  // [0] the network-game flag
    int32_t counter_ = 0;
    int32_t limits_[2] = {0, 0};
    std::vector<int32_t> pending_;
};

VNQCPlayerSlotTable& playerSlotTable();
