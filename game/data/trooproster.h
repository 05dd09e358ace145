// Stored troops: templates a player registers from a game and places again
// in later games, kept in rosters that live for the whole run and in files
// of the program folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class VNQCMasterData;
struct TroopRecord;

#pragma pack(push, 1)
struct StoredTroop {
    std::int64_t id;             // 0, becomes the placed troop's stored-troop id
    std::uint8_t used;           // 8, 1: the entry holds a troop
    char name[35];               // 9, Shift-JIS, zero-terminated
    std::uint16_t unitTypeId;    // 44
    std::uint8_t unused46;
    std::uint8_t pack;           // 47
    std::uint8_t ammunition[5];  // 48
    std::uint8_t unused53;
    std::uint16_t fuel;          // 54
    std::uint16_t unused56;
    std::uint16_t experience;    // 58
    std::uint8_t unused60[20];
    std::uint8_t strengths[10];  // 80
    std::uint8_t fullMemberCount;  // 90
    std::uint8_t unused91;
    std::uint16_t slotPlusOne;   // 92, set when the entry is registered

    int memberCount() const;
    // Level factor x live members x unit price / 100; 0 for a unit type
    // the master data does not hold.
    std::int64_t cost(const VNQCMasterData& data) const;
    // With force the points are stored; otherwise never below the floor
    // of the level the troop has reached.
    void setExperience(int points, bool force);
    // The troop record of a placed stored troop (position and flags left 0).
    void toTroop(TroopRecord& troop) const;
};
#pragma pack(pop)
static_assert(sizeof(StoredTroop) == 94);

// A roster of stored troops. The file holds a u32 record size, then the
// records of the roster's capacity, used or not.
class VNQCTroopRoster {
public:
    static constexpr std::uint32_t kRecordSize = sizeof(StoredTroop);
    // Records shorter than this cannot hold the member strengths; longer
    // ones than kLargestRecord are not a roster's.
    static constexpr std::uint32_t kShortestRecord = 90;
    static constexpr std::uint32_t kLargestRecord = 1024;

    explicit VNQCTroopRoster(int size) : entries_(static_cast<size_t>(size)) {}

    int size() const { return static_cast<int>(entries_.size()); }
    // No bounds test: n below size().
    StoredTroop& entry(int n) { return entries_[static_cast<size_t>(n)]; }
    const StoredTroop& entry(int n) const { return entries_[static_cast<size_t>(n)]; }
    // The first unused entry below capacity; -1 when all are used.
    int freeSlot(int capacity) const;
    // Copies the troop into the first free entry below capacity; -1 (nothing
    // changed) when there is none.
    int add(const StoredTroop& troop, int capacity);
    void clear(int n);
    void clearAll();

    // A missing file empties the roster and answers false. A file whose
    // size, record size or record count does not fit a roster of capacity
    // throws a VNQCDataFileError naming it, with the roster unchanged and
    // the file marked as refused (fileRefused) until a later read succeeds
    // or the file is set aside. Shorter records load with their tail zero.
    bool readFile(const std::string& path, int capacity);
    // The first capacity entries through a temporary file that replaces
    // the old one; a failure throws a ktCFileError, the old file unchanged.
    void writeFile(const std::string& path, int capacity) const;

    // The file last read was refused: the roster holds nothing of it, so
    // writing the roster over that file would lose the user's troops.
    bool fileRefused() const { return fileRefused_; }
    // The refused file has been moved out of the way.
    void forgetRefusedFile() { fileRefused_ = false; }

private:
    std::vector<StoredTroop> entries_;
    bool fileRefused_ = false;
};
