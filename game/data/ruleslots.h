// The rules of a game and the user's named rule slots ("class%d.rul", one
// "simple.rul" in simple play) in the rule folder.
#pragma once

#include "game/data/rulenumbers.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>


#pragma pack(push, 1)
// Stored whole in save and scenario files.
struct RuleSet {
    std::uint8_t ruleClass;         // 0: a slot's number, naming "class%d.rul"
    std::uint8_t rules[ruleCount];  // 1 + n: rule n, 0 off, any other value on

    bool isOn(int n) const { return n >= 0 && n < ruleCount && rules[n] != 0; }
};
#pragma pack(pop)
static_assert(sizeof(RuleSet) == 52);

struct RuleSlot {
    std::string name;
    std::string date;
    std::string time;
    RuleSet rules{};
};

// Play modes of the game: 0 simple, 1 normal, 2 strategic.
inline bool isSimplePlay(int playMode) { return playMode == 0; }

// The game object's 24 rule slots (1 in simple play).
class VNQCRuleSlots {
public:
    static constexpr int slotCount = 24;

    // VNQCGame::loadRuleSlots.
    void load(int playMode);
    // VNQCGame::saveRuleSlot: n of 24 and above, or beyond the loaded slots,
    // does nothing. A failed write keeps the old file and is shown (owned
    // by owner); answers whether the slot was written.
    bool save(int n, HWND owner) const;

    int count() const { return static_cast<int>(slots_.size()); }
    RuleSlot& slot(int n) { return slots_.at(n); }
    const RuleSlot& slot(int n) const { return slots_.at(n); }

    // The file of slot n: "class%d.rul" of the slot's class, or "simple.rul"
    // in simple play (the one file simple play reads).
    std::string slotPath(int ruleClass) const;

    // One slot file; a missing file gives the empty slot of that class.
    static RuleSlot readSlotFile(const std::string& path, int ruleClass);
    static std::string slotFileText(const RuleSlot& slot);

private:
    std::vector<RuleSlot> slots_;
    int playMode_ = 1;
};
