/*
 * Keeps the table of player slots, finds slots by player number or side, and builds the names to
 * display from them. Searches run in slot order and return the first match, or null.
 */
#include "game/data/playerslots.h"

#include <cstring>

namespace {

// Index 0 marks the local player, 1-7 the others by slot id.
const char* const kDisplayPrefix[8] = {"★", "①", "②", "③", "④", "⑤", "⑥", "⑦"};

// With this many or more players the numbered prefixes are left out.
constexpr int32_t kPrefixCounterLimit = 5;

}  // namespace

void PlayerSlot::reset()
{
    // The name strings keep their old text; with both ids at -1 displayName ignores them.
    id = -1;
    secondNameId = -1;
    side = kNoSide;
    playerNumber = 0;
    value = 0;
    shownByWindows = 0;
    state = 0;
    extra[0] = extra[1] = 0;
}

VNQCPlayerSlotTable::VNQCPlayerSlotTable()
{
    reset();
}

VNQCPlayerSlotTable::~VNQCPlayerSlotTable()
{
    pending_.clear();
}

void VNQCPlayerSlotTable::reset()
{
    std::memset(flags_, 0, sizeof flags_);
    counter_ = 0;
    for (PlayerSlot& s : slots_) s.reset();
    // The first limit survives a reset and overwrites the second.
    limits_[1] = limits_[0];
}

const PlayerSlot* VNQCPlayerSlotTable::findByNumber(uint8_t number) const
{
    for (const PlayerSlot& s : slots_) {
        if (s.playerNumber == number) return &s;
    }
    return nullptr;
}

const PlayerSlot* VNQCPlayerSlotTable::localSlot() const
{
    return findByNumber(kLocalPlayerNumber);
}

const PlayerSlot* VNQCPlayerSlotTable::activeSlotOfSide(uint8_t side) const
{
    for (const PlayerSlot& s : slots_) {
        // Number 0 is what reset leaves, so such slots are passed over.
        if (s.playerNumber != 0 && s.side == side && s.state == PlayerSlot::kActive) return &s;
    }
    return nullptr;
}

std::string VNQCPlayerSlotTable::displayName(const PlayerSlot& s) const
{
    if (s.id == -1) return s.secondNameId != -1 ? s.secondName : std::string();
    if (s.playerNumber == kLocalPlayerNumber) return kDisplayPrefix[0] + s.name;
    std::string prefix;
    // With a counter of 4, id 3 gets "③"; at 5 it gets no prefix. The id check also keeps the
    // index inside the table.
    if (counter_ < kPrefixCounterLimit && s.id >= 1 && s.id <= 7) prefix = kDisplayPrefix[s.id];
    return prefix + s.name;
}

std::string VNQCPlayerSlotTable::displayNameByNumber(uint8_t number) const
{
    const PlayerSlot* s = findByNumber(number);
    return s ? displayName(*s) : std::string();
}

VNQCPlayerSlotTable& playerSlotTable()
{
    static VNQCPlayerSlotTable table;
    return table;
}
