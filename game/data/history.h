// The action history: one fixed entry for every notable event of a game,
// kept in order, written beside a save and exported as text lines.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct BattlePair;
struct FacilityRecord;
struct TroopRecord;
class VNQCMasterData;

enum HistoryKind : std::uint8_t {
    HistProductionDone = 0, HistRestoration = 1, HistTransform = 2, HistOccupation = 3, HistSupply = 4,
    HistReplenish = 5, HistPackChange = 6, HistMerge = 7, HistSplit = 8, HistCampSetUp = 9, HistBridgeBuilt = 10,
    HistSelfDestruct = 11, HistDestruction = 12, HistJamming = 13, HistBattle = 14, HistMisfire = 15,
    HistMineSweeping = 16, HistDisband = 17, HistSeaMineHit = 18, HistMissileLaunch = 19, HistLandMineHit = 20,
    HistCrash = 21, HistFuelOut = 22, HistProductionStart = 23, HistReinforcement = 24, HistRepair = 25,
    HistRoadBuilt = 26, HistReinforcing = 27, HistGroundAttack = 28, HistMineClearing = 29,
    HistGroundMisfire = 30, HistTransportDone = 31, HistBaseBuilt = 32,
};
constexpr int kHistoryKindCount = 33;

#pragma pack(push, 1)
struct HistoryEntry {
    std::uint8_t kind;          // 0, HistoryKind
    std::uint8_t reserved1;
    std::uint16_t turn;         // 2
    std::uint16_t oneSided;     // 4
    std::uint8_t col;           // 6
    std::uint8_t row;           // 7
    std::uint8_t side0;         // 8
    std::uint8_t reserved9;
    std::uint16_t unitType0;    // 10
    std::uint8_t side1;         // 12
    std::uint8_t reserved13;
    std::uint16_t unitType1;    // 14
    std::uint32_t values;       // 16, low and high halves per kind
    std::uint8_t countryMask;   // 20
    char name0[34];             // 21
    char name1[34];             // 55
    std::uint8_t seenBy0;       // 89
    std::uint8_t seenBy1;       // 90
    std::uint8_t reserved91;
    std::uint32_t values2;      // 92, member strengths of battles and mine hits

    int valuesLow() const { return values & 0xFFFF; }
    int valuesHigh() const { return values >> 16; }
    int byteAt(int offset) const { return reinterpret_cast<const std::uint8_t*>(this)[offset]; }
};
#pragma pack(pop)
static_assert(sizeof(HistoryEntry) == 96);

// What the adders read of the running game.
struct HistorySource {
    const VNQCMasterData* data = nullptr;
    std::function<const TroopRecord*(int list, int index)> troop;
    std::function<int()> turn;
    // Country 0-7 takes part in the game.
    std::function<bool(int country)> plays;
    // Whether viewer sees troop (list, index), at (col, row) unless col is -1.
    std::function<bool(int viewer, int list, int index, int col, int row)> sees;
    // Facility n of the facility list, and the facility on a hex; null for none.
    std::function<const FacilityRecord*(int n)> facility;
    std::function<const FacilityRecord*(int col, int row)> facilityAt;
    // The terrain type a hex shows (its overlay's when it has one).
    std::function<int(int col, int row)> terrainAt;
};

// The history side file of a save: the save's path with its third
// character from the end replaced by 'h' ('i' in simple play); empty for a
// path too short to have one or without a save extension (ss3, sgc3, sgs3,
// sgf3, sgn3, gc3, gs3, gf3, gn3).
std::string historySideFilePath(const std::string& savePath, bool simplePlay);

class VNQCActionHistory {
public:
    static constexpr std::uint32_t kGrowth = 1000;

    void clear();
    void reset() { count_ = 0; }
    std::uint32_t append(const HistoryEntry& entry);
    void grow();
    std::uint32_t count() const { return count_; }
    std::uint32_t capacity() const { return capacity_; }
    const HistoryEntry& entry(std::uint32_t n) const { return entries_[n]; }

    // The side file: u32 entry size, u32 count, the entries.
    std::string save() const;
    // False, with the history unchanged, when the size or count does not
    // fit the bytes. Shorter stored entries load with zero tails, longer
    // ones with their first 96 bytes.
    bool load(const std::uint8_t* bytes, std::size_t size);
    bool writeSideFile(const std::string& path) const;
    // A missing file gives an empty history; an unreadable or malformed one
    // is refused and the history kept.
    bool readSideFile(const std::string& path);

    void setSource(HistorySource source) { source_ = std::move(source); }
    void fillParty(HistoryEntry& entry, int party, int list, int index, int col, int row) const;

    std::uint32_t addProductionDone(int list, int index) { return addPlain(HistProductionDone, list, index); }
    std::uint32_t addCampSetUp(int list, int index) { return addPlain(HistCampSetUp, list, index); }
    std::uint32_t addBridgeBuilt(int list, int index) { return addPlain(HistBridgeBuilt, list, index); }
    std::uint32_t addJamming(int list, int index) { return addPlain(HistJamming, list, index); }
    std::uint32_t addDisband(int list, int index) { return addPlain(HistDisband, list, index); }
    std::uint32_t addCrash(int list, int index) { return addPlain(HistCrash, list, index); }
    std::uint32_t addFuelOut(int list, int index) { return addPlain(HistFuelOut, list, index); }
    std::uint32_t addReinforcement(int list, int index) { return addPlain(HistReinforcement, list, index); }
    std::uint32_t addBaseBuilt(int list, int index) { return addPlain(HistBaseBuilt, list, index); }
    std::uint32_t addRestoration(int list, int index, int after, int before, int fullDurability, int owner,
                                 int facilityType);
    std::uint32_t addReinforcing(int list, int index, int after, int before, int fullDurability, int owner,
                                 int facilityType);
    std::uint32_t addDestruction(int list, int index, int after, int before, int owner, int facilityType);
    std::uint32_t addOccupation(int list, int index, int after, int before, int owner, int facilityType);
    std::uint32_t addTransform(int list, int index, int typeBefore);
    std::uint32_t addSupply(int list, int index, bool supplied);
    std::uint32_t addReplenish(int list, int index, int membersBefore);
    std::uint32_t addRepair(int list, int index, int totalBefore);
    std::uint32_t addPackChange(int list, int index, int newPack, int oldPack);
    std::uint32_t addMerge(int list, int index, int sourceLeft);
    std::uint32_t addSplit(int list, int index, int sourceLeft);
    std::uint32_t addRoadBuilt(int list, int index, int startCol, int startRow);
    std::uint32_t addMineSweeping(int list, int index, int col, int row, bool removed);
    std::uint32_t addMineClearing(int list, int index, int col, int row, bool removed);
    std::uint32_t addSeaMineHit(int list, int index, int col, int row, int membersBefore, int membersAfter,
                                int totalBefore, int totalAfter);
    std::uint32_t addLandMineHit(int list, int index, int col, int row, int membersBefore, int membersAfter,
                                 int totalBefore, int totalAfter);
    std::uint32_t addTransportDone(int movingList, int movingIndex, int deliveredList, int deliveredIndex,
                                   int members, int goalCol, int goalRow);
    // A fight of the pair's attacker with its defender: the spread form hit
    // the defender by the spread of an area attack, the misfire form hit
    // one the attacker did not aim at.
    std::uint32_t addBattle(const BattlePair& pair, bool spread, bool misfire);
    // The attacker's attack on the defender's hex.
    std::uint32_t addGroundAttack(const BattlePair& pair, bool misfire);
    std::uint32_t addSelfDestruct(const BattlePair& pair);
    // A launch by troop (list, index), or with list kFacilityLauncher by
    // facility index, at the target hex; slot is the troop's weapon slot.
    static constexpr int kFacilityLauncher = 8;
    std::uint32_t addMissileLaunch(int list, int index, int targetCol, int targetRow, int slot);

private:
    HistoryEntry partyEntry(HistoryKind kind, int list, int index) const;
    std::uint32_t addPlain(HistoryKind kind, int list, int index);
    std::uint32_t addFacilityWork(HistoryKind kind, int list, int index, int after, int before, int owner,
                                  int facilityType, int side1);
    std::uint32_t addMemberMove(HistoryKind kind, int list, int index, int sourceLeft);
    const TroopRecord* troopOf(int list, int index) const;
    std::uint32_t addMineWork(HistoryKind kind, int list, int index, int col, int row, bool removed);
    std::uint32_t addMineHit(HistoryKind kind, int list, int index, int col, int row, int membersBefore,
                             int membersAfter, int totalBefore, int totalAfter);
    int formationSizeOf(const TroopRecord& t) const;
    bool isSingleMemberType(int unitTypeId) const;
    void fillBattleSides(HistoryEntry& e, const BattlePair& pair) const;
    void fillTarget(HistoryEntry& e, int col, int row) const;

    std::unique_ptr<HistoryEntry[]> entries_;
    std::uint32_t count_ = 0;
    std::uint32_t capacity_ = 0;
    HistorySource source_;
};

// The texts of the export, seen by viewingCountry.
struct HistoryTextContext {
    const VNQCMasterData* data = nullptr;
    int viewingCountry = 0;
};
void formatHistoryCsvLine(const HistoryEntry& entry, std::string& line, const HistoryTextContext& context);
void formatHistoryPartyLabel(const HistoryEntry& entry, int party, std::string& label,
                             const HistoryTextContext& context);
void formatHistoryPlaceLabel(const HistoryEntry& entry, int terrainType, int ownerCode, std::string& label,
                             const HistoryTextContext& context);
