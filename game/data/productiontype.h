// Production types: named catalogues of the unit types a country may build.
// The standard bank ("producttype.dat", "sproducttype.dat" in simple play),
// the user bank of 100 slots ("productutype.dat") and the production-type
// files (".upd") that users exchange.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/file.h"

class VNQCMasterData;

constexpr int productionTypeNameSize = 34;
constexpr int productionUnitIdCount = 20000;

#pragma pack(push, 1)
// Stored whole in the bank files, the ".upd" files and the save file.
struct ProductionType {
    char name[productionTypeNameSize];                // 0, Shift-JIS, terminated
    std::uint8_t units[productionUnitIdCount / 8];    // 34, id i is bit i % 8 of byte i / 8

    bool has(int id) const
    {
        return id >= 0 && id < productionUnitIdCount && (units[id / 8] >> (id % 8)) & 1;
    }
    void set(int id, bool on = true)
    {
        if (id < 0 || id >= productionUnitIdCount)
            return;
        std::uint8_t bit = static_cast<std::uint8_t>(1u << (id % 8));
        units[id / 8] = on ? units[id / 8] | bit : units[id / 8] & ~bit;
    }
    // Clears the ids first to last (inclusive).
    void clearIds(int first, int last)
    {
        for (int id = first; id <= last; ++id)
            set(id, false);
    }
};
#pragma pack(pop)
static_assert(sizeof(ProductionType) == 2534);

constexpr std::uint32_t productionTypeSize = sizeof(ProductionType);

// The magic the game writes, and the kind of a file's 16-byte magic: 1-7 the
// older formats, 11 the current one, -1 anything else.
extern const char productionFileMagic[17];
int productionFileKind(const char* magic);

// Unit-type ids of three older data sets to the ids of our master data:
// new id + 1, 0 when the old id has no new one.
int oldUnitTypeId1(int oldId);
int oldUnitTypeId2(int oldId);
int oldUnitTypeId3(int oldId);

// The user weapons that follow the record in a current ".upd" file. Their
// block belongs to the user-weapon code; the import only needs it in three
// steps, so that nothing is written before the whole record is known good.
class VNQCUserWeaponImport {
public:
    virtual ~VNQCUserWeaponImport() = default;
    // Reads the block at the file's position; file errors throw.
    virtual void read(ktCFile& file) = 0;
    // The unit-type ids the block carries, as the exporting side numbered them.
    virtual std::vector<int> carriedIds() const = 0;
    // Whether the user master data have room for all of them.
    virtual bool fits() const = 0;
    // Adds them to the user master data under fresh ids and rewrites
    // "uweapon.dat", "uwarm.dat" and "unitdata.dat"; newIds gets the new id
    // of each carried id, in the same order. False when that failed (the
    // importer has told the user).
    virtual bool commit(std::vector<int>& newIds) = 0;
};

class VNQCWeaponBlocks;

class VNQCProductionBanks {
public:
    static constexpr int standardSlotLimit = 150;  // slots 0-149: the standard bank
    static constexpr int userSlotFirst = 150;      // slots 150-249: user slots 0-99
    static constexpr int userSlotCount = 100;

    // VNQCGame::loadProductionTypes. A file with a record size of 0 or above
    // 2,534 or a truncated header is refused (VNQCDataFileError) and the bank
    // stays as it was; a missing file gives an empty bank.
    void loadStandard(int playMode);
    // VNQCGame::loadUserProductionTypes: 100 slots at least; simple play
    // reads no file.
    void loadUser(int playMode);
    // VNQCGame::saveUserProductionTypes: the first 100 user records.
    bool saveUser(HWND owner) const;
    // VNQCGame::writeProductTypeFile: every standard record, to the standard
    // bank file of the play mode.
    bool writeStandard(HWND owner) const;

    // VNQCGame::setProductionType: standard slot n (0-149), growing the
    // bank with empty records up to it.
    void setProductionType(int n, const ProductionType& record);
    // VNQCGame::setUserProductionType: user slot n (0-99).
    void setUserProductionType(int n, const ProductionType& record);

    // VNQCGame::deleteProductionType and VNQCGame::copyProductionType: the
    // changed bank's file is rewritten (in simple play the simple standard
    // file). A slot that does not exist changes nothing; false then, or when
    // the write failed (shown, owned by owner).
    bool deleteProductionType(int slot, HWND owner);
    bool copyProductionType(int from, int to, HWND owner);

    // VNQCGame::exportProductionType: false when the file could not be
    // written (the error is shown, owned by owner; an old file stays).
    // The user weapons it carries are written by the weapon blocks' own
    // writer, with their pictures, icons and descriptions.
    bool exportProductionType(const std::string& path, int slot, const VNQCMasterData& data,
                              const VNQCWeaponBlocks& weapons, HWND owner) const;
    // VNQCGame::importProductionType: 1 stored; 0 missing, not a
    // production-type file, or its record does not fit the file; -1 refused
    // after a message (owned by owner). userWeapons carries the user weapons
    // of a current file; without it they are left out.
    int importProductionType(const std::string& path, int slot, const VNQCMasterData& data, HWND owner,
                             VNQCUserWeaponImport* userWeapons = nullptr);

    // The record of slot 0-249; null when it does not exist.
    const ProductionType* slot(int slot) const;
    const std::vector<ProductionType>& standard() const { return standard_; }
    const std::vector<ProductionType>& user() const { return user_; }

    // The user unit types a user production type must carry: its ids of the
    // user range in increasing order, each followed by its transform target,
    // then the missile unit types of their guided-missile slots; each once.
    static std::vector<int> userTypesToCarry(const ProductionType& record, const VNQCMasterData& data);

    // Bank files: u32 record size, then the records.
    static std::vector<ProductionType> readBankFile(const std::string& path);
    static bool writeBankFile(const std::string& path, const std::vector<ProductionType>& records, std::size_t count);
    std::string standardPath() const;
    static std::string userPath();

private:
    ProductionType* slotRecord(int slot);
    bool rewriteBankOf(int slot, HWND owner) const;

    std::vector<ProductionType> standard_;
    std::vector<ProductionType> user_ = std::vector<ProductionType>(userSlotCount);
    int playMode_ = 1;
};
