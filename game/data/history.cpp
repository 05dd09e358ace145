// The action history: the entry block, its side file and the adders.
#include "game/data/history.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "framework/file.h"
#include "game/data/battlepair.h"
#include "game/data/facility.h"
#include "game/data/masterdata.h"
#include "game/data/troop.h"
#include "game/data/troopref.h"

namespace {

// Written into the side file's header, so a change to HistoryEntry changes the stored record size;
// load copes by copying the part both sizes share.
constexpr std::uint32_t kEntrySize = sizeof(HistoryEntry);

// The first argument takes the low 16 bits and the second the high 16, each cut to fit:
// packHalves(5, 8) is 0x00080005.
std::uint32_t packHalves(int low, int high)
{
    return (static_cast<std::uint32_t>(high & 0xFFFF) << 16) | static_cast<std::uint32_t>(low & 0xFFFF);
}

// Rounds up to a whole number of growth steps; 0 stays 0 and an exact multiple is kept.
std::uint32_t roundUpToGrowth(std::uint64_t n)
{
    const std::uint64_t g = VNQCActionHistory::kGrowth;
    return static_cast<std::uint32_t>((n + g - 1) / g * g);
}

// Type in the low byte, owner code in the high byte: type 5 with owner 2 gives 0x0205.
std::uint16_t placeCode(int facilityType, int owner)
{
    return static_cast<std::uint16_t>((facilityType & 0xFF) | ((owner & 0xFF) << 8));
}

}  // namespace

void VNQCActionHistory::clear()
{
    entries_.reset();
    count_ = capacity_ = 0;
}

// Grows by half again (at least by one step) so that a long game does not
// copy the whole block at every thousandth entry.
void VNQCActionHistory::grow()
{
    // The candidates are computed in 64 bits so that neither can wrap before the larger is picked.
    // From an empty history the result is a single step.
    const std::uint32_t wanted = roundUpToGrowth(std::max<std::uint64_t>(
        std::uint64_t(capacity_) + kGrowth, std::uint64_t(capacity_) * 3 / 2));
    std::unique_ptr<HistoryEntry[]> block(new HistoryEntry[wanted]());
    // With no entries there may be no old block either, so the copy is skipped instead of reading
    // from a null pointer.
    if (count_ > 0) std::memcpy(block.get(), entries_.get(), std::size_t(count_) * kEntrySize);
    entries_ = std::move(block);
    capacity_ = wanted;
}

// The result is the count including the new entry, so the first entry returns 1 and an entry's
// place in the block is the result minus 1.
std::uint32_t VNQCActionHistory::append(const HistoryEntry& entry)
{
    if (count_ >= capacity_) grow();
    entries_[count_] = entry;
    return ++count_;
}

// Eight header bytes, the entry size and the count in the machine's byte order, are followed by
// the entries exactly as they lie in memory. An empty history gives the header alone.
std::string VNQCActionHistory::save() const
{
    std::string bytes(8, '\0');
    const std::uint32_t header[2] = {kEntrySize, count_};
    std::memcpy(bytes.data(), header, sizeof header);
    if (count_ > 0) bytes.append(reinterpret_cast<const char*>(entries_.get()), std::size_t(count_) * kEntrySize);
    return bytes;
}

// Works on local variables until every check has passed, so a rejected block leaves the present
// history as it was.
bool VNQCActionHistory::load(const std::uint8_t* bytes, std::size_t size)
{
    if (size < 8) return false;
    std::uint32_t header[2];
    std::memcpy(header, bytes, sizeof header);
    const std::uint64_t stored = header[0];
    const std::uint64_t n = header[1];
    // With a record size of 0 the length test below would accept any count in a bare 8-byte block.
    if (n > 0 && stored == 0) return false;
    // The product of two 32-bit values plus 8 fits in 64 bits, so a huge count cannot wrap round
    // to a matching size. Three records of 40 bytes need exactly 128 bytes.
    if (8 + stored * n != size) return false;
    const std::uint32_t capacity = roundUpToGrowth(n);
    std::unique_ptr<HistoryEntry[]> block;
    if (n > 0) {
        block.reset(new HistoryEntry[capacity]());
        // A shorter stored record leaves the rest of each entry at zero; a longer one has its
        // extra bytes skipped, since the source advances by the stored size.
        const std::size_t copied = std::min<std::uint64_t>(stored, kEntrySize);
        for (std::uint64_t i = 0; i < n; ++i)
            std::memcpy(&block[i], bytes + 8 + i * stored, copied);
    }
    entries_ = std::move(block);
    capacity_ = capacity;
    count_ = static_cast<std::uint32_t>(n);
    return true;
}

bool VNQCActionHistory::writeSideFile(const std::string& path) const
{
    return replaceFileContents(path, save());
}

bool VNQCActionHistory::readSideFile(const std::string& path)
{
    if (!fileExists(path)) {
        // No side file means an empty history and counts as success. Block and capacity are kept,
        // so later appends can reuse them.
        count_ = 0;
        return true;
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes = readWholeFile(path);
    } catch (ktCError* e) {
        // The error is thrown as a pointer, so the handler has to delete it.
        delete e;
        return false;
    }
    return load(bytes.data(), bytes.size());
}

// Copies a snapshot of the troop into party 0 or 1. The col and row arguments go only to the
// visibility query; the entry's own hex comes from the troop record. Turn and hex are overwritten
// by each call, so the party filled last decides them, while countryMask gathers bits from both.
// An unknown troop leaves the entry unchanged.
void VNQCActionHistory::fillParty(HistoryEntry& entry, int party, int list, int index, int col, int row) const
{
    const TroopRecord* t = source_.troop ? source_.troop(list, index) : nullptr;
    if (!t) return;
    entry.turn = static_cast<std::uint16_t>(source_.turn ? source_.turn() : 0);
    entry.col = t->col;
    entry.row = t->row;
    const int country = listCountry(list);
    (party == 0 ? entry.side0 : entry.side1) = static_cast<std::uint8_t>(country);
    // A country outside 0-7 gets no bit, as the mask has only eight.
    if (country >= 0 && country < 8) entry.countryMask |= static_cast<std::uint8_t>(1 << country);
    std::memcpy(party == 0 ? entry.name0 : entry.name1, t->name, sizeof entry.name0);
    (party == 0 ? entry.unitType0 : entry.unitType1) = t->unitTypeId;
    std::uint8_t& seen = party == 0 ? entry.seenBy0 : entry.seenBy1;
    for (int i = 0; i < 8; ++i) {
        // Without a plays callback all eight countries are considered; without a sees callback no
        // bit is set.
        if (source_.plays && !source_.plays(i)) continue;
        if (source_.sees && source_.sees(i, list, index, col, row)) seen |= static_cast<std::uint8_t>(1 << i);
    }
}

HistoryEntry VNQCActionHistory::partyEntry(HistoryKind kind, int list, int index) const
{
    HistoryEntry e{};
    fillParty(e, 0, list, index, -1, -1);
    // Set even when the troop was not found: the callers still append such an entry, with its
    // turn, hex and party 0 fields at zero.
    e.kind = kind;
    return e;
}

std::uint32_t VNQCActionHistory::addPlain(HistoryKind kind, int list, int index)
{
    return append(partyEntry(kind, list, index));
}

// Shared by the four facility adders. No second troop takes part, so the fields of party 1 are
// reused: unitType1 holds the facility's type and owner, and side1 the full durability for
// restoration and reinforcing or 0 for destruction and occupation.
std::uint32_t VNQCActionHistory::addFacilityWork(HistoryKind kind, int list, int index, int after, int before,
                                                 int owner, int facilityType, int side1)
{
    HistoryEntry e = partyEntry(kind, list, index);
    e.side1 = static_cast<std::uint8_t>(side1);
    e.unitType1 = placeCode(facilityType, owner);
    e.values = packHalves(after, before);
    // The owner code is one above the country: owner 3 sets bit 2, and 0 sets none.
    if (owner > 0) e.countryMask |= static_cast<std::uint8_t>(1 << ((owner - 1) & 7));
    return append(e);
}

std::uint32_t VNQCActionHistory::addRestoration(int list, int index, int after, int before, int fullDurability,
                                                int owner, int facilityType)
{
    return addFacilityWork(HistRestoration, list, index, after, before, owner, facilityType, fullDurability);
}

std::uint32_t VNQCActionHistory::addReinforcing(int list, int index, int after, int before, int fullDurability,
                                                int owner, int facilityType)
{
    return addFacilityWork(HistReinforcing, list, index, after, before, owner, facilityType, fullDurability);
}

std::uint32_t VNQCActionHistory::addDestruction(int list, int index, int after, int before, int owner,
                                                int facilityType)
{
    return addFacilityWork(HistDestruction, list, index, after, before, owner, facilityType, 0);
}

std::uint32_t VNQCActionHistory::addOccupation(int list, int index, int after, int before, int owner,
                                               int facilityType)
{
    return addFacilityWork(HistOccupation, list, index, after, before, owner, facilityType, 0);
}

std::uint32_t VNQCActionHistory::addTransform(int list, int index, int typeBefore)
{
    HistoryEntry e = partyEntry(HistTransform, list, index);
    fillParty(e, 1, list, index, -1, -1);
    // Must follow the second fillParty, which writes the troop's current type here. The entry then
    // shows the present type in party 0 and the earlier one in party 1.
    e.unitType1 = static_cast<std::uint16_t>(typeBefore);
    return append(e);
}

std::uint32_t VNQCActionHistory::addSupply(int list, int index, bool supplied)
{
    HistoryEntry e = partyEntry(HistSupply, list, index);
    e.values = supplied ? 1 : 0;
    return append(e);
}

const TroopRecord* VNQCActionHistory::troopOf(int list, int index) const
{
    return source_.troop ? source_.troop(list, index) : nullptr;
}

// An unknown type gives 0, so a comparison with a formation size of 1 fails for it.
int VNQCActionHistory::formationSizeOf(const TroopRecord& t) const
{
    const UnitTypeRecord* type = source_.data ? source_.data->unitType(t.unitTypeId) : nullptr;
    return type ? t.formationSize(*type) : 0;
}

// Call it after the members have been added: the new count is read from the troop, and only the
// old one is passed in.
std::uint32_t VNQCActionHistory::addReplenish(int list, int index, int membersBefore)
{
    HistoryEntry e = partyEntry(HistReplenish, list, index);
    if (const TroopRecord* t = troopOf(list, index)) {
        e.values = packHalves(t->memberCount(), membersBefore);
        // With no second party, unitType1 serves as a flag: 1 when the troop is back at its full
        // formation size.
        e.unitType1 = t->memberCount() == formationSizeOf(*t) ? 1 : 0;
    }
    return append(e);
}

std::uint32_t VNQCActionHistory::addRepair(int list, int index, int totalBefore)
{
    HistoryEntry e = partyEntry(HistRepair, list, index);
    const TroopRecord* t = troopOf(list, index);
    const UnitTypeRecord* type = t && source_.data ? source_.data->unitType(t->unitTypeId) : nullptr;
    if (t) e.values = packHalves(t->totalStrength(), totalBefore);
    // Full strength is formation size times durability: 4 members of durability 10 set the flag at
    // a total of 40.
    if (t && type) e.unitType1 = t->totalStrength() == t->formationSize(*type) * type->durability ? 1 : 0;
    return append(e);
}

std::uint32_t VNQCActionHistory::addPackChange(int list, int index, int newPack, int oldPack)
{
    HistoryEntry e = partyEntry(HistPackChange, list, index);
    e.values = packHalves(newPack, oldPack);
    return append(e);
}

std::uint32_t VNQCActionHistory::addMemberMove(HistoryKind kind, int list, int index, int sourceLeft)
{
    HistoryEntry e = partyEntry(kind, list, index);
    const TroopRecord* t = troopOf(list, index);
    // A negative sourceLeft stores all bits set in place of the two counts. Otherwise the troop's
    // present member count is low and what the source has left is high.
    e.values = sourceLeft < 0 ? 0xFFFFFFFFu : packHalves(t ? t->memberCount() : 0, sourceLeft);
    return append(e);
}

std::uint32_t VNQCActionHistory::addMerge(int list, int index, int sourceLeft)
{
    return addMemberMove(HistMerge, list, index, sourceLeft);
}

std::uint32_t VNQCActionHistory::addSplit(int list, int index, int sourceLeft)
{
    return addMemberMove(HistSplit, list, index, sourceLeft);
}

std::uint32_t VNQCActionHistory::addRoadBuilt(int list, int index, int startCol, int startRow)
{
    HistoryEntry e = partyEntry(HistRoadBuilt, list, index);
    // The entry's col and row already hold the troop's own hex, so the road's start goes into
    // values, column low.
    e.values = packHalves(startCol, startRow);
    return append(e);
}

std::uint32_t VNQCActionHistory::addMineWork(HistoryKind kind, int list, int index, int col, int row, bool removed)
{
    HistoryEntry e = partyEntry(kind, list, index);
    // The hex worked on replaces the troop's position, so this has to come after partyEntry.
    e.col = static_cast<std::uint8_t>(col);
    e.row = static_cast<std::uint8_t>(row);
    e.side1 = removed ? 1 : 0;
    return append(e);
}

std::uint32_t VNQCActionHistory::addMineSweeping(int list, int index, int col, int row, bool removed)
{
    return addMineWork(HistMineSweeping, list, index, col, row, removed);
}

std::uint32_t VNQCActionHistory::addMineClearing(int list, int index, int col, int row, bool removed)
{
    return addMineWork(HistMineClearing, list, index, col, row, removed);
}

std::uint32_t VNQCActionHistory::addMineHit(HistoryKind kind, int list, int index, int col, int row,
                                            int membersBefore, int membersAfter, int totalBefore, int totalAfter)
{
    HistoryEntry e = partyEntry(kind, list, index);
    e.col = static_cast<std::uint8_t>(col);
    e.row = static_cast<std::uint8_t>(row);
    // The count before the hit is in the low half and the count after it in the high half, the
    // other way round from addReplenish.
    e.values = packHalves(membersBefore, membersAfter);
    const TroopRecord* t = troopOf(list, index);
    // Strength totals are kept only for formations of one, a byte each with the later value low:
    // 90 falling to 60 gives 0x5A3C.
    if (t && formationSizeOf(*t) == 1)
        e.values2 = static_cast<std::uint32_t>(totalAfter & 0xFF) | (static_cast<std::uint32_t>(totalBefore & 0xFF) << 8);
    return append(e);
}

std::uint32_t VNQCActionHistory::addSeaMineHit(int list, int index, int col, int row, int membersBefore,
                                               int membersAfter, int totalBefore, int totalAfter)
{
    return addMineHit(HistSeaMineHit, list, index, col, row, membersBefore, membersAfter, totalBefore, totalAfter);
}

std::uint32_t VNQCActionHistory::addLandMineHit(int list, int index, int col, int row, int membersBefore,
                                                int membersAfter, int totalBefore, int totalAfter)
{
    return addMineHit(HistLandMineHit, list, index, col, row, membersBefore, membersAfter, totalBefore, totalAfter);
}

std::uint32_t VNQCActionHistory::addTransportDone(int movingList, int movingIndex, int deliveredList,
                                                  int deliveredIndex, int members, int goalCol, int goalRow)
{
    HistoryEntry e = partyEntry(HistTransportDone, movingList, movingIndex);
    fillParty(e, 1, deliveredList, deliveredIndex, -1, -1);
    // Both fills store a troop's own hex, so the goal has to be written after them.
    e.col = static_cast<std::uint8_t>(goalCol);
    e.row = static_cast<std::uint8_t>(goalRow);
    e.values = static_cast<std::uint32_t>(members);
    return append(e);
}

// ---- Battles and launches ----

bool VNQCActionHistory::isSingleMemberType(int unitTypeId) const
{
    const UnitTypeRecord* type = source_.data ? source_.data->unitType(unitTypeId) : nullptr;
    // An unknown type counts as not single, which leaves the strengths out of the entry.
    return type && type->formationSize == 1;
}

// Both parties at their own hexes (the defender's hex is the entry's), the
// live members before and after in bytes 16-19 and, for single-member
// types, the strengths in values2.
void VNQCActionHistory::fillBattleSides(HistoryEntry& e, const BattlePair& pair) const
{
    for (int party = 0; party < 2; ++party) {
        const BattlePairSide& side = pair.side[party];
        fillParty(e, party, side.code, side.index, side.col, side.row);
        // Party 0 takes bits 0-15 and party 1 bits 16-31, each with the count after in its low
        // byte. An attacker going from 10 to 7 and a defender from 8 to 3 give 0x08030A07. The
        // parts are ORed in, so the entry must arrive with values and values2 at zero.
        const int shift = party * 16;
        e.values |= static_cast<std::uint32_t>((side.liveAfter() & 0xFF) | (side.liveBefore() & 0xFF) << 8) << shift;
        if (isSingleMemberType(side.unitType))
            e.values2 |= static_cast<std::uint32_t>((side.membersAfter[0] & 0xFF) | (side.membersBefore[0] & 0xFF) << 8)
                         << shift;
    }
}

namespace {

// A country outside 0-7 gives 0, so callers can OR the result in, or mask with its complement,
// without a check of their own.
std::uint8_t countryBit(int country)
{
    return country >= 0 && country < 8 ? static_cast<std::uint8_t>(1u << country) : 0;
}

int attackerCountry(const BattlePair& pair)
{
    return listCountry(pair.side[0].code);
}

}  // namespace

std::uint32_t VNQCActionHistory::addBattle(const BattlePair& pair, bool spread, bool misfire)
{
    HistoryEntry e{};
    fillBattleSides(e, pair);
    e.kind = misfire ? HistMisfire : HistBattle;
    e.oneSided = spread ? 1 : 0;
    const int attacker = attackerCountry(pair);
    const BattlePairSide& defender = pair.side[1];
    // When a spread attack reaches a defender the attacker does not see, the attacker's bit is
    // taken out of countryMask again, so this must follow fillBattleSides. Without a sees callback
    // the defender counts as unseen.
    if (spread && !(source_.sees && source_.sees(attacker, defender.code, defender.index, defender.col, defender.row)))
        e.countryMask &= static_cast<std::uint8_t>(~countryBit(attacker));
    // An aimed target is marked as seen by the attacker whatever the visibility query answered.
    if (pair.aimedTarget) e.seenBy1 |= countryBit(attacker);
    return append(e);
}

// Laid out like a battle entry, but without the spread rule; oneSided stays 0.
std::uint32_t VNQCActionHistory::addSelfDestruct(const BattlePair& pair)
{
    HistoryEntry e{};
    fillBattleSides(e, pair);
    e.kind = HistSelfDestruct;
    if (pair.aimedTarget) e.seenBy1 |= countryBit(attackerCountry(pair));
    return append(e);
}

// The target hex as party 1: a facility there (side 8 and its type with
// its owner code), else the terrain, and the hex as "%3d,%3d".
void VNQCActionHistory::fillTarget(HistoryEntry& e, int col, int row) const
{
    const FacilityRecord* f = source_.facilityAt ? source_.facilityAt(col, row) : nullptr;
    if (f) {
        e.side1 = 8;
        e.unitType1 = placeCode(f->terrainType, f->owner);
    } else {
        e.side1 = 0;
        e.unitType1 = static_cast<std::uint16_t>(source_.terrainAt ? source_.terrainAt(col, row) : 0);
    }
    // Party 1 is a place with no troop name, so name1 carries the position: column 12, row 5 gives
    // " 12,  5".
    std::snprintf(e.name1, sizeof e.name1, "%3d,%3d", col & 0xFFFF, row & 0xFFFF);
}

std::uint32_t VNQCActionHistory::addGroundAttack(const BattlePair& pair, bool misfire)
{
    const BattlePairSide& attacker = pair.side[0];
    const BattlePairSide& target = pair.side[1];
    HistoryEntry e{};
    fillParty(e, 0, attacker.code, attacker.index, attacker.col, attacker.row);
    e.kind = misfire ? HistGroundMisfire : HistGroundAttack;
    // Here the flag repeats the misfire, whereas in addBattle it marks a spread attack.
    e.oneSided = misfire ? 1 : 0;
    // Leaves col and row alone, so the entry keeps the attacker's hex and the target's position is
    // found only in name1; a battle entry carries the defender's hex instead.
    fillTarget(e, target.col, target.row);
    e.values = static_cast<std::uint32_t>((attacker.liveAfter() & 0xFF) | (attacker.liveBefore() & 0xFF) << 8);
    return append(e);
}

std::uint32_t VNQCActionHistory::addMissileLaunch(int list, int index, int targetCol, int targetRow, int slot)
{
    HistoryEntry e{};
    e.kind = HistMissileLaunch;
    // A facility has no troop record for fillParty to read, so party 0 is filled by hand, with the
    // place code as its unit type and no name.
    if (list == kFacilityLauncher) {
        const FacilityRecord* f = source_.facility ? source_.facility(index) : nullptr;
        // Nothing is appended for an unknown facility, and the unchanged count is returned.
        if (!f) return count_;
        e.turn = static_cast<std::uint16_t>(source_.turn ? source_.turn() : 0);
        e.col = static_cast<std::uint8_t>(f->col);
        e.row = static_cast<std::uint8_t>(f->row);
        e.unitType0 = placeCode(f->terrainType, f->owner);
        // An unowned launcher keeps side0 at 0 and adds no country bit.
        if (f->hasOwner()) {
            e.side0 = 8;
            e.countryMask |= countryBit(f->ownerCountry());
        }
        e.values = f->missilesLeft;
    } else {
        fillParty(e, 0, list, index, -1, -1);
        const TroopRecord* t = troopOf(list, index);
        // The ammunition is read as it stands at the time of the call. An unknown troop or a slot
        // outside the weapon slots leaves values at 0.
        if (t && slot >= 0 && slot < weaponSlotCount) e.values = t->ammunition[slot];
    }
    fillTarget(e, targetCol, targetRow);
    return append(e);
}

std::string historySideFilePath(const std::string& savePath, bool simplePlay)
{
    // Only a save's own extension takes the letter: any other name would be
    // mangled, or the side file would land on an unrelated file.
    static const char* const known[] = {"ss3", "sgc3", "sgs3", "sgf3", "sgn3", "gc3", "gs3", "gf3", "gn3"};
    const size_t dot = savePath.find_last_of('.');
    const size_t folder = savePath.find_last_of("\\/");
    // A dot in a folder name, or one that begins the file name, starts no extension:
    // "saves.gc3/game" and ".gc3" both give an empty path.
    if (dot == std::string::npos || dot == 0 || (folder != std::string::npos && dot <= folder + 1)) return {};
    std::string extension = savePath.substr(dot + 1);
    // Only this copy is lowercased, so the returned path keeps its case. The cast matters because
    // tolower is undefined for negative char values.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (std::find(std::begin(known), std::end(known), extension) == std::end(known)) return {};
    std::string path = savePath;
    // Each known extension has at least three characters, so the third from the end lies within
    // it: "game.ss3" becomes "game.hs3" and "game.sgc3" becomes "game.shc3", with an i in place of
    // the h for simple play.
    path[path.size() - 3] = simplePlay ? 'i' : 'h';
    return path;
}
