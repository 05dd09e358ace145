// The battle-animation record of every unit type: which scene painter draws
// it, the fire animation of each weapon and its sprite sheet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct RealFightWeapon {
    uint16_t weaponKind;  // 0: none
    int32_t first;
    int32_t second;
};

struct RealFightRecord {
    uint16_t unitTypeId;
    uint8_t unitKind;
    uint8_t reserved;  // always 0
    RealFightWeapon weapons[5];
    int32_t spriteNumber;
};

// The record of the first file version.
struct OldRealFightRecord {
    int32_t unused;
    int32_t unitKind;  // low byte used
    struct {
        int32_t weaponKind;  // low 16 bits used
        int32_t first;
        int32_t second;
    } weapons[5];
    int32_t spriteNumber;  // low 16 bits are also the unit-type id
};
#pragma pack(pop)
static_assert(sizeof(RealFightWeapon) == 10);
static_assert(sizeof(RealFightRecord) == 58);
static_assert(sizeof(OldRealFightRecord) == 72);

class VNQCRealFightData {
public:
    static constexpr int kIndexSize = 15000;
    static constexpr char kMagic[17] = "REALFIGHTDATA2  ";

    VNQCRealFightData();

    // productFile: "unitdata.dat"; userFile: "uunitdata.dat", read unless
    // simple play; every standard unit type without a record gets an empty one.
    void load(const std::string& productFile, const std::string& userFile,
              const std::vector<uint16_t>& standardUnitTypeIds, bool simplePlay);
    // Writes the product records (bank 0) in the current file form.
    void save(const std::string& productFile) const;

    // Null when the id has no record.
    RealFightRecord* record(uint32_t id);
    const RealFightRecord* record(uint32_t id) const;
    uint16_t indexOf(uint32_t id) const;
    void setIndex(uint32_t id, uint16_t position);
    void setRecord(const RealFightRecord& record);
    void removeRecord(uint32_t id);
    // False (out untouched) when the id has no record.
    bool copyRecord(uint32_t id, RealFightRecord& out) const;

    const std::vector<RealFightRecord>& bank(int i) const { return banks_[i]; }

    static int bankOf(uint32_t id);

private:
    void append(int bank, const RealFightRecord& record);
    void readCurrent(const std::vector<uint8_t>& bytes);
    void readOld(const std::vector<uint8_t>& bytes);
    void readUser(const std::vector<uint8_t>& bytes);

    std::vector<RealFightRecord> banks_[3];
    std::vector<uint16_t> index_;
};
