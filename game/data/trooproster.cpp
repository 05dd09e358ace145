/*
 * Keeps stored troops in a fixed number of entries, turns them into troop records and reads and
 * writes them as one file. An entry is free while its used byte is 0, and the number of entries
 * stays as constructed. Reading tests the whole file before it replaces any entry, and a refusal
 * leaves a mark that callers can ask about before they write. Writing sends the entries as raw
 * bytes, so the packed record layout is the file format.
 */
#include "game/data/trooproster.h"

#include "framework/file.h"
#include "game/data/masterdata.h"
#include "game/data/troop.h"

#include <algorithm>
#include <cstring>

namespace {

// Throws a pointer, so handlers must catch the error class by pointer. It does not return, which
// lets the tests in readFile run on without else branches.
[[noreturn]] void refuseRoster(const std::string& path, const std::string& why)
{
    throw new VNQCDataFileError("登録部隊のファイルが壊れているため読み込めません。\n" + path + "\n(" + why +
                                ")\nこのファイルはそのまま残します。");
}

}  // namespace

int StoredTroop::memberCount() const
{
    return static_cast<int>(std::count_if(strengths, strengths + 10, [](std::uint8_t s) { return s != 0; }));
}

std::int64_t StoredTroop::cost(const VNQCMasterData& data) const
{
    const UnitTypeRecord* type = data.unitType(unitTypeId);
    if (!type) return 0;
    // The 64-bit cast comes first so that the whole product is computed wide. Level 2, 8 members
    // and price 50 give 120 * 8 * 50 / 100 = 480.
    return static_cast<std::int64_t>(experienceFactor(experienceLevel(experience))) * memberCount() * type->price / 100;
}

void StoredTroop::setExperience(int points, bool force)
{
    // Unlike TroopRecord::setExperience, this holds the floor whatever the id is.
    if (!force) points = std::max(points, experienceLevelFloor(experienceLevel(experience)));
    experience = static_cast<std::uint16_t>(std::clamp(points, 0, 0xFFFF));
}

void StoredTroop::toTroop(TroopRecord& troop) const
{
    std::memset(&troop, 0, sizeof troop);
    troop.used = 1;
    std::memcpy(troop.name, name, sizeof troop.name);
    // Ends the name even if the stored one fills all 35 bytes.
    troop.name[sizeof troop.name - 1] = 0;
    troop.unitTypeId = unitTypeId;
    std::memcpy(troop.strengths, strengths, sizeof troop.strengths);
    troop.fullMemberCount = fullMemberCount;
    troop.pack = pack;
    std::memcpy(troop.ammunition, ammunition, sizeof troop.ammunition);
    troop.fuel = fuel;
    // Forced, so the points are taken over exactly.
    troop.setExperience(experience, true);
    troop.storedTroopId = id;
}

int VNQCTroopRoster::freeSlot(int capacity) const
{
    // A capacity above the roster's size is cut down to it, which keeps the index in range.
    const int n = std::min(capacity, size());
    for (int i = 0; i < n; ++i)
        if (entries_[static_cast<size_t>(i)].used == 0) return i;
    return -1;
}

int VNQCTroopRoster::add(const StoredTroop& troop, int capacity)
{
    const int slot = freeSlot(capacity);
    if (slot >= 0) entries_[static_cast<size_t>(slot)] = troop;
    return slot;
}

void VNQCTroopRoster::clear(int n)
{
    entries_[static_cast<size_t>(n)] = StoredTroop{};
}

void VNQCTroopRoster::clearAll()
{
    std::fill(entries_.begin(), entries_.end(), StoredTroop{});
}

bool VNQCTroopRoster::readFile(const std::string& path, int capacity)
{
    fileRefused_ = false;
    if (!fileExists(path)) {
        clearAll();
        return false;
    }
    // Set now, cleared below once every test has passed.
    fileRefused_ = true;
    // An exception from the read itself also leaves the refused mark set.
    const std::vector<std::uint8_t> bytes = readWholeFile(path);
    if (bytes.size() < 4) refuseRoster(path, "記録の大きさがない");
    std::uint32_t recordSize = 0;
    std::memcpy(&recordSize, bytes.data(), 4);
    // Must come before the remainder and division below, which a zero record size would break.
    if (recordSize == 0) refuseRoster(path, "記録の大きさが 0");
    if (recordSize < kShortestRecord) refuseRoster(path, "記録が短すぎる: " + std::to_string(recordSize));
    if (recordSize > kLargestRecord) refuseRoster(path, "記録が大きすぎる: " + std::to_string(recordSize));
    const size_t body = bytes.size() - 4;
    // With 94-byte records, 10 records need 4 + 940 bytes; a partial last record is refused.
    if (body % recordSize != 0) refuseRoster(path, "ファイルの長さが記録の大きさに合わない");
    const size_t count = body / recordSize;
    if (count > static_cast<size_t>(std::min(capacity, size())))
        refuseRoster(path, "記録が多すぎる: " + std::to_string(count));

    // Loading into a second, zeroed vector leaves the roster untouched until the tests are over.
    // It has the full entry count, so entries beyond the file's records become free.
    std::vector<StoredTroop> loaded(entries_.size());
    // Copies the part both sizes share: a 90-byte record leaves the last 4 bytes zero, and a
    // longer one loses its extra bytes.
    const size_t copied = std::min<size_t>(recordSize, kRecordSize);
    for (size_t k = 0; k < count; ++k) std::memcpy(&loaded[k], bytes.data() + 4 + k * recordSize, copied);
    entries_ = std::move(loaded);
    fileRefused_ = false;
    return true;
}

void VNQCTroopRoster::writeFile(const std::string& path, int capacity) const
{
    const int n = std::clamp(capacity, 0, size());
    ktCReplaceFile file(path.c_str());
    const std::uint32_t recordSize = kRecordSize;
    file.write(&recordSize, sizeof recordSize);
    // The entries lie next to each other at exactly the record size, so one write covers them.
    // With n at 0 the file is just the size word, which readFile accepts as no records.
    if (n > 0) file.write(entries_.data(), static_cast<std::uint32_t>(kRecordSize * static_cast<size_t>(n)));
    // Must come last, after all the data is written, since it puts the new file in place of the
    // old.
    file.commit();
}
