// One troop of a troop list; stored whole in save, map and scenario files
// and in the campaign carry-over, so the layout is part of those formats.
#pragma once

#include <cstdint>
#include <functional>

#include "game/data/unittype.h"

#pragma pack(push, 1)
// Part of the stored troop record, so its packed size of 12 bytes must not change.
struct TroopOrder {
    std::uint8_t kind;
    std::uint8_t unused;
    std::uint16_t words[5];
};
static_assert(sizeof(TroopOrder) == 12);

struct TroopRecord;
// Finds a troop by list code and index; null when there is none.
using TroopLookup = std::function<TroopRecord*(int list, int index)>;

// The bits are saved with the record, so existing values must keep their meaning. Several can be
// set together; troopStateRank decides which one counts for sorting.
enum TroopFlag : std::uint16_t {
    TroopActed = 0x0001, TroopCarried = 0x0002, TroopCarriesCargo = 0x0004, TroopInFacility = 0x0008,
    TroopFought = 0x0020, TroopInProduction = 0x0040, TroopProduced = 0x0080, TroopSupplyMark = 0x0100,
    TroopMissileLaunched = 0x4000,
};

// Victory-condition marks (TroopRecord::victoryMarks).
enum TroopVictoryMark : std::uint8_t {
    // Two separate bits mark a key troop; test with VictoryMarksKeyTroop to catch either.
    VictoryMarkKeyTroop = 0x01,
    VictoryMarkTransport = 0x02,  // its goal hex is goalCol, goalRow
    VictoryMarkKeyTroopToo = 0x04,
    VictoryMarksKeyTroop = VictoryMarkKeyTroop | VictoryMarkKeyTroopToo,
    VictoryMarksAny = VictoryMarksKeyTroop | VictoryMarkTransport,
};

// Plain packed data: it is cleared with memset and its fields are copied as bytes, so it must not
// gain virtual functions or members that own memory. The number beside a field is its byte offset.
// Moving a field shifts the ones after it and breaks the stored formats even if the total size
// stays 172.
struct TroopRecord {
    // Read together with carryOverHigh as one 16-bit value when lists are sorted: a map-list troop
    // must give exactly 1, a carried-over troop anything but 0.
    std::uint8_t used;                 // 0
    // Must keep a terminating zero, since the name sorts pass it on as a C string.
    char name[35];                     // 1
    std::uint16_t unitTypeId;          // 36
    std::uint8_t productionTurnsLeft;  // 38
    std::uint8_t col;                  // 39
    std::uint8_t row;                  // 40
    std::uint8_t pack;                 // 41
    // Filled with fuel from the chosen pack by selectPack.
    std::uint8_t ammunition[5];        // 42
    std::uint8_t unused47;
    std::uint16_t fuel;                // 48
    std::uint16_t flags;               // 50, TroopFlag
    std::uint16_t experience;          // 52
    std::uint16_t fatigue;             // 54
    // 0 is an empty slot, so a zeroed record carries nothing.
    std::uint16_t cargoSlots[8];       // 56, index + 1, bit 15 = civil list
    std::uint16_t carrierIndex;        // 72, index + 1
    std::uint8_t thinkBytes[2];        // 74
    std::uint16_t objective;           // 76
    std::uint16_t carrierStrength;     // 78
    std::uint16_t missileWords[2];     // 80
    std::uint16_t lastLeftIndex;       // 84
    std::int16_t lastLeftKind;         // 86
    std::uint8_t misfireCoolDown;      // 88
    std::uint8_t jammed;               // 89
    std::uint8_t victoryMarks;         // 90, TroopVictoryMark
    std::uint8_t goalCol;              // 91
    std::uint8_t goalRow;              // 92
    std::uint8_t carrierList;          // 93, list + 1
    std::uint8_t carryOverHigh;        // 94
    // A nonzero entry is a live member. For a type with a formation of one, the first entry is
    // compared with the type's durability.
    std::uint8_t strengths[10];        // 95
    std::uint8_t unused105;
    TroopOrder order;                  // 106
    std::uint8_t autoMove;             // 118
    std::uint8_t unused119;
    std::uint8_t route[24];            // 120
    std::uint8_t fullMemberCount;      // 144
    std::uint8_t reload[5];            // 145
    std::uint8_t destroying;           // 150
    std::uint8_t unused151;
    // Breaks ties in most of the troop sorts, the smaller number first.
    std::uint16_t serial;              // 152
    // Above 0 it turns on the level floor in setExperience. The packed offset is not a multiple of
    // eight, so read it through the record, not through a plain pointer to it.
    std::int64_t storedTroopId;        // 154
    std::uint8_t unused162[8];
    std::uint8_t userMark;             // 170
    std::uint8_t unused171;

    int totalStrength() const;
    int memberCount() const;
    int formationSize(const UnitTypeRecord& type) const;
    int strengthTenths(const UnitTypeRecord& type) const;
    int cargo(int slot, int& list) const;
    // The index must stay below 0x7FFF: index + 1 would otherwise reach bit 15 and read back as a
    // civil slot.
    void setCargo(int slot, int index) { cargoSlots[slot] = static_cast<std::uint16_t>(index + 1); }
    void setNeutralCargo(int slot, int index) { cargoSlots[slot] = static_cast<std::uint16_t>((index + 1) | 0x8000); }
    void clearCargo(int slot) { cargoSlots[slot] = 0; }
    bool carriesNeutralTroop() const;
    void clearOrders();
    void clearRoute();
    int selectPack(const VNQCMasterData& data, int p);
    // Here list is the list the carrier itself is in, used to find its plain cargo slots.
    bool hasHangarRoom(const VNQCMasterData& data, const TroopLookup& troops, std::uint8_t mask, int members,
                       int list) const;
    int freeHangarCount(const VNQCMasterData& data, const TroopLookup& troops, std::uint8_t mask, int list) const;
    // list and index name the troop to take aboard, carrierList the list of this record. False
    // means nothing was changed.
    bool loadCargo(const VNQCMasterData& data, const TroopLookup& troops, int list, int index, int carrierList);
    void unloadCargo(int list, int index, int carrierList);
    void setExperience(int points, bool force);
};
#pragma pack(pop)
// Fails the build when a change alters the record's size.
static_assert(sizeof(TroopRecord) == 172);

// Experience levels 0-5 by the thresholds 200, 500, 1,000, 1,700, 2,500.
int experienceLevel(int points);
int experienceLevelOf(const TroopRecord& troop);
int experienceLevelFloor(int level);
int experienceProgress(int points);
// done and span are outputs only; their old values do not matter.
void experienceProgressParts(int points, int& done, int& span);
const char* experienceRankName(int level);
int experienceFactor(int level);
