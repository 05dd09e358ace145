// The game object's side of the action log: the recording hooks that the
// commands call in a recorded game, and the alliance records of a replay.
// No game of this program is recorded, so the hooks record nothing.
#include "game/data/game.h"

#include <cstring>

namespace {

// Passes game events to the action log and applies alliance changes to the country masks. The log
// hooks share one gate: they return at once unless the game is recorded and is not network play.
// Troop actions carry the random pool cursor saved earlier by takeCommandStartCursor, while
// resupply and end records read the pool as it stands. An alliance record rewrites the masks first
// and then clears facility slots by the new masks.
std::vector<ActionPair> pairsOf(const std::vector<HexPoint>& path)
{
    std::vector<ActionPair> pairs;
    pairs.reserve(path.size());
    // Each coordinate is cut to one byte, so it has to lie in 0 to 255; 256 would be stored as 0.
    for (const HexPoint& p : path) pairs.push_back({static_cast<uint8_t>(p.col), static_cast<uint8_t>(p.row)});
    return pairs;
}

}  // namespace

void VNQCGame::takeCommandStartCursor()
{
    // logTroopAction hands on this saved cursor, so it must be taken before the command draws from
    // the pool, or the record would show a later position.
    commandCursor_ = {static_cast<uint32_t>(randomPool_.position()), static_cast<uint32_t>(randomPool_.row())};
}

void VNQCGame::logActionsEnd()
{
    if (!isRecordedGame() || isNetworkPlay()) return;
    actionLog_->addActionsEnd({static_cast<uint32_t>(randomPool_.position()), static_cast<uint32_t>(randomPool_.row())});
}

void VNQCGame::logActionKind30(int troop, int flag, int amount)
{
    if (!isRecordedGame() || isNetworkPlay()) return;
    actionLog_->addResupply(troop, flag, amount,
                            {static_cast<uint32_t>(randomPool_.position()), static_cast<uint32_t>(randomPool_.row())});
}

void VNQCGame::logProduction(int unitTypeId, int col, int row, int pack, int troop, int members)
{
    if (!isRecordedGame() || isNetworkPlay()) return;
    actionLog_->addProduction(unitTypeId, col, row, pack, troop, members);
}

void VNQCGame::logProductionVariant(int unitTypeId, int col, int row, int pack, int troop, int members)
{
    if (!isRecordedGame() || isNetworkPlay()) return;
    actionLog_->addProductionVariant(unitTypeId, col, row, pack, troop, members);
}

void VNQCGame::logTroopRename(int troop)
{
    const int country = progress_.currentCountry;
    // The range checks must pass before country and troop index mapLists_ below.
    if (!isRecordedGame() || isNetworkPlay() || country >= kCountryCount || troop < 0 || troop >= kTroopListSize) return;
    char name[VNQCActionLog::kNameBytes] = {};
    std::memcpy(name, mapLists_[country][static_cast<size_t>(troop)].name, sizeof name);
    actionLog_->addRename(troop, name);
}

void VNQCGame::logTroopAction(const std::vector<HexPoint>& path, int troop, int kind, int col, int row, uint32_t arg1,
                              uint32_t arg2)
{
    if (!isRecordedGame() || isNetworkPlay()) return;
    actionLog_->addTroopAction(pairsOf(path), troop, kind, col, row, arg1, arg2, commandCursor_);
}

bool VNQCGame::hasPlayingCountryOutside(int mask) const
{
    for (int c = 0; c < kCountryCount; ++c)
        if (isTakingPart(c) && !(mask >> c & 1)) return true;
    return false;
}

void VNQCGame::applyAllianceRecord(int a, int b, bool formed, bool accepted, bool silent)
{
    // A refused or silent record changes neither masks nor facilities.
    if (a < 0 || b < 0 || a >= kCountryCount || b >= kCountryCount || !accepted || silent) return;
    auto maskOf = [&](int c) { return static_cast<int>(countries_[c].allianceMask) | (1 << c); };
    if (!formed) {
        countries_[a].allianceMask = static_cast<uint8_t>(1u << a);
        for (int c = 0; c < kCountryCount; ++c)
            if (c != a) countries_[c].allianceMask &= static_cast<uint8_t>(~(1u << a));
    } else {
        // Example with countries 0 to 3 playing, alliances {0,1} and {2,3}, a=0, b=2: the union
        // 1111 leaves nobody outside, so d becomes 1101 and country 1 stays out.
        int d = maskOf(a) | maskOf(b);
        // Nobody may be left outside every alliance: one side then joins
        // the other alone.
        if (!hasPlayingCountryOutside(d)) d = maskOf(b) | (1 << a);
        if (!hasPlayingCountryOutside(d)) d = maskOf(a) | (1 << b);
        for (int c = 0; c < kCountryCount; ++c) {
            if (c == a || c == b) continue;
            const int m = maskOf(c);
            if (!(m & ((1 << a) | (1 << b)))) continue;
            // Members of d take the whole new mask; former partners left out drop its members, so
            // country 1 above goes from 0011 to 0010.
            countries_[c].allianceMask = static_cast<uint8_t>((d >> c & 1) ? d : (m & ~d));
        }
        countries_[a].allianceMask = countries_[b].allianceMask = static_cast<uint8_t>(d);
    }
    for (FacilityRecord& f : facilities_) {
        if (!f.owner) continue;
        for (FacilitySlot& slot : f.slots) {
            // The list is stored plus one, so a zeroed slot gives -1 and is skipped.
            const int list = slot.listPlusOne - 1;
            if (list < 0 || list >= kMapLists || slot.troop >= kTroopListSize || isAllied(f.ownerCountry(), list)) continue;
            // The troop goes before the slot is reset, since the reset wipes the index needed
            // here.
            eraseTroop(list, slot.troop);
            slot = FacilitySlot{};
        }
    }
}
