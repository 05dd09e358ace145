/*
 * Keeps two banks of fixed-size catalogue records in memory and moves them to and from bank files
 * and exchange files. Slots 0-149 lead to the standard bank and 150-249 to the user bank;
 * slotRecord() turns a slot into a record, or null, for viewing, deleting, copying and exporting.
 * Deleting and copying rewrite the changed bank's file at once, while the setters and the import
 * change memory only. An import translates old ids through the tables here, checks the ids, has
 * the user weapons committed and only then stores the record. The standard bank's file name
 * follows the play mode last given to loadStandard().
 */
#include "game/data/productiontype.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "framework/error.h"
#include "game/data/datapath.h"
#include "game/data/keyvaluetext.h"
#include "game/data/masterdata.h"
#include "game/data/weaponblock.h"
#include "game/data/ruleslots.h"
#include "game/data/sjistext.h"
#include "game/data/unittype.h"

// 16 characters and the terminator; the export writes only the 16. The same text must stand in
// fileKinds as kind 11, or the import would refuse the game's own files.
const char productionFileMagic[17] = "VNQUORAN3UPD0001";

namespace {

struct FileKind {
    const char* magic;
    int kind;
};
const FileKind fileKinds[] = {
    {"VNQUORANTUPD0000", 1}, {"TEMBLORUPD000000", 2}, {"VNQMIDLOCKPD0000", 3}, {"VNQUORAN2UPD0001", 4},
    {"VNQUORAN2UPD0002", 5}, {"KESTRAUPD0000001", 6}, {"VNQUORAN2DXUPD01", 7}, {"VNQUORAN3UPD0001", 11},
};

// Old-id rows {old id + 1, new id}, sorted by old id. These are the rows
// of the three older data sets whose counterparts are known; an old id
// without a row is dropped on import (the README says which).
struct OldIdRow {
    // Kept one higher than the id itself: {4, 67} in the first table turns old id 3 into 67.
    std::int16_t oldIdPlusOne;
    std::int16_t newId;
};

const OldIdRow oldIdTable1[] = {
    {1, 6}, {2, 7}, {3, 23}, {4, 67}, {845, 4795}, {846, 4796},
};
// The tables disagree on the same old id (3 is 67 in the first, 24 here), so the file's kind must
// pick the table.
const OldIdRow oldIdTable2[] = {
    {1, 6}, {2, 7}, {3, 23}, {4, 24}, {5, 67}, {1008, 4796}, {1010, 3887},
};
const OldIdRow oldIdTable3[] = {
    {2, 7}, {3, 23}, {4, 24}, {5, 67}, {1007, 4795}, {1008, 4796},
};

// Answers new id + 1, so that 0 can mean "no counterpart". Old id 844 in the first table meets
// {845, 4795} and gives 4796.
template <std::size_t N>
int lookUpOldId(const OldIdRow (&table)[N], int oldId)
{
    for (const OldIdRow& row : table)
        if (row.oldIdPlusOne - 1 == oldId)
            return row.newId > 0 ? row.newId + 1 : 0;
    return 0;
}

// How far each older kind's ids reach, and how they become ours (0 none).
int convertedId(int kind, int oldId)
{
    // Undoing the + 1 turns "no counterpart" into -1, which the import drops. Kinds 4-7 already
    // use our numbering and keep their ids.
    switch (kind) {
    case 1: return lookUpOldId(oldIdTable1, oldId) - 1;
    case 2: return lookUpOldId(oldIdTable2, oldId) - 1;
    case 3: return lookUpOldId(oldIdTable3, oldId) - 1;
    default: return oldId;
    }
}

int oldIdLimit(int kind)
{
    // Exclusive bound for the import's scan. It has to stay above the largest old id in the kind's
    // table (845 for kind 1, 1009 for kind 2), or those rows would never be reached.
    return kind == 1 ? 1000 : kind <= 3 ? 2000 : UnitTypeIds::scenarioFirst;
}

void writeU32(ktCFile& file, std::uint32_t value)
{
    file.write(&value, sizeof value);
}

void showNotice(HWND owner, const char* text)
{
    MessageBoxA(owner, text, "注意", MB_OK);
}

// Throws a pointer to a new object, so whoever catches it must dispose of it. Only the file name,
// without its folder, goes into the message.
[[noreturn]] void refuseBankFile(const std::string& path, const char* reason)
{
    std::string name;
    fileNameOfPath(name, path.c_str());
    throw new VNQCDataFileError("生産タイプファイル " + name + " " + reason);
}

}  // namespace

// Needs 16 readable bytes and no terminator; the import passes a bare char[16].
int productionFileKind(const char* magic)
{
    for (const FileKind& k : fileKinds)
        if (std::memcmp(magic, k.magic, 16) == 0)
            return k.kind;
    return -1;
}

int oldUnitTypeId1(int oldId) { return lookUpOldId(oldIdTable1, oldId); }
int oldUnitTypeId2(int oldId) { return lookUpOldId(oldIdTable2, oldId); }
int oldUnitTypeId3(int oldId) { return lookUpOldId(oldIdTable3, oldId); }

// ---- Bank files

std::vector<ProductionType> VNQCProductionBanks::readBankFile(const std::string& path)
{
    std::vector<ProductionType> records;
    if (!fileExists(path))
        return records;
    std::vector<std::uint8_t> bytes = readWholeFile(path);
    std::uint32_t size = 0;
    // Four bytes alone are a valid bank with no records; fewer cannot hold the record size.
    if (bytes.size() < sizeof size)
        refuseBankFile(path, "が短すぎます");
    std::memcpy(&size, bytes.data(), sizeof size);
    // A record larger than ours would overrun it; 0 would never advance.
    if (size == 0 || size > productionTypeSize)
        refuseBankFile(path, "のレコードサイズが正しくありません");
    // The division drops an incomplete record at the end: 4 + 2 * 2534 + 10 bytes give 2 records.
    std::size_t count = (bytes.size() - sizeof size) / size;
    // New records start zeroed, so when the file's records are shorter than ours the bytes they
    // lack stay 0: no ids set there.
    records.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        std::memcpy(&records[i], bytes.data() + sizeof size + i * size, size);
    return records;
}

bool VNQCProductionBanks::writeBankFile(const std::string& path, const std::vector<ProductionType>& records,
                                        std::size_t count)
{
    // Asking for more records than there are writes only the existing ones, never past the
    // vector's end.
    count = std::min(count, records.size());
    std::string data(sizeof productionTypeSize + count * productionTypeSize, '\0');
    std::memcpy(data.data(), &productionTypeSize, sizeof productionTypeSize);
    // An empty vector's data() may be null, which memcpy must not receive; the file is then just
    // the record size.
    if (count)
        std::memcpy(data.data() + sizeof productionTypeSize, records.data(), count * productionTypeSize);
    return replaceFileContents(path, data);
}

std::string VNQCProductionBanks::standardPath() const
{
    return dataPath(isSimplePlay(playMode_) ? "sproducttype.dat" : "producttype.dat", DataFolderProgram);
}

std::string VNQCProductionBanks::userPath()
{
    return dataPath("productutype.dat", DataFolderProgram);
}

void VNQCProductionBanks::loadStandard(int playMode)
{
    // Must come before standardPath(), which picks the file by playMode_.
    playMode_ = playMode;
    standard_ = readBankFile(standardPath());
}

void VNQCProductionBanks::loadUser(int playMode)
{
    std::vector<ProductionType> user;
    if (!isSimplePlay(playMode))
        user = readBankFile(userPath());
    // A short, missing or skipped file is padded to 100 empty slots. Extra records of a longer
    // file stay in memory, but saveUser() writes only the first 100.
    if (user.size() < userSlotCount)
        user.resize(userSlotCount);
    // Assigned last, so a refused file, which throws above, leaves the old user bank in place.
    user_ = std::move(user);
}

bool VNQCProductionBanks::saveUser(HWND owner) const
{
    std::string path = userPath();
    if (writeBankFile(path, user_, userSlotCount))
        return true;
    reportWriteFailure(path, owner);
    return false;
}

bool VNQCProductionBanks::writeStandard(HWND owner) const
{
    std::string path = standardPath();
    if (writeBankFile(path, standard_, standard_.size()))
        return true;
    reportWriteFailure(path, owner);
    return false;
}

// ---- Slots

ProductionType* VNQCProductionBanks::slotRecord(int slot)
{
    // A standard slot past the bank's present end is null and never falls through to the user
    // bank. Slot 152 is user record 2; 250 and negative slots give null.
    if (slot >= 0 && slot < standardSlotLimit)
        return slot < static_cast<int>(standard_.size()) ? &standard_[slot] : nullptr;
    int user = slot - userSlotFirst;
    return user >= 0 && user < userSlotCount && user < static_cast<int>(user_.size()) ? &user_[user] : nullptr;
}

const ProductionType* VNQCProductionBanks::slot(int slot) const
{
    // The cast lets both forms share one lookup; slotRecord() changes nothing, and the result is
    // const again.
    return const_cast<VNQCProductionBanks*>(this)->slotRecord(slot);
}

void VNQCProductionBanks::setProductionType(int n, const ProductionType& record)
{
    if (n < 0 || n >= standardSlotLimit)
        return;
    // Setting slot 10 in a bank of 4 adds empty records 4-9 as well. Growing can move the records,
    // so pointers obtained from slot() must not be kept across this call.
    if (n >= static_cast<int>(standard_.size()))
        standard_.resize(n + 1);
    standard_[n] = record;
}

void VNQCProductionBanks::setUserProductionType(int n, const ProductionType& record)
{
    if (n < 0 || n >= userSlotCount)
        return;
    if (n >= static_cast<int>(user_.size()))
        user_.resize(n + 1);
    user_[n] = record;
}

// Does not check the slot; both callers have already found its record through slotRecord().
bool VNQCProductionBanks::rewriteBankOf(int slot, HWND owner) const
{
    return slot < standardSlotLimit ? writeStandard(owner) : saveUser(owner);
}

bool VNQCProductionBanks::deleteProductionType(int slot, HWND owner)
{
    // The record is emptied where it stands, because removing it would shift the number of every
    // later slot. If the write fails, the slot is still empty in memory.
    ProductionType* record = slotRecord(slot);
    if (!record)
        return false;
    *record = ProductionType{};
    return rewriteBankOf(slot, owner);
}

bool VNQCProductionBanks::copyProductionType(int from, int to, HWND owner)
{
    // Works across banks, but only onto a slot that exists: unlike the setters, copying never
    // grows a bank. Only the destination's file is rewritten.
    const ProductionType* source = slotRecord(from);
    ProductionType* destination = slotRecord(to);
    if (!source || !destination)
        return false;
    *destination = *source;
    return rewriteBankOf(to, owner);
}

// ---- Export

std::vector<int> VNQCProductionBanks::userTypesToCarry(const ProductionType& record, const VNQCMasterData& data)
{
    std::vector<int> carried;
    auto listed = [&](int id) { return std::find(carried.begin(), carried.end(), id) != carried.end(); };
    for (int id = UnitTypeIds::userFirst; id < UnitTypeIds::indexSize; ++id) {
        if (!record.has(id) || listed(id))
            continue;
        carried.push_back(id);
        const UnitTypeRecord* type = data.unitType(id);
        if (type && type->hasTransformTarget() && !listed(type->transformTargetId()))
            carried.push_back(type->transformTargetId());
    }
    // The count is fixed before missiles are appended, so missiles are not searched for missiles
    // of their own. The loop goes by index because push_back may move the vector's contents.
    std::size_t typesAndTargets = carried.size();
    for (std::size_t i = 0; i < typesAndTargets; ++i) {
        const UnitTypeRecord* type = data.unitType(carried[i]);
        if (!type)
            continue;
        for (int slot = 0; slot < weaponSlotCount; ++slot) {
            // Only cruise and ballistic missiles are unit types that must travel along, and those
            // with ids below scenarioFirst are left out.
            int kind = type->weaponKind(data, slot);
            int missile = type->weaponMissileUnit(data, slot);
            if ((kind == WeaponCruiseMissile || kind == WeaponBallisticMissile) &&
                missile >= UnitTypeIds::scenarioFirst && !listed(missile))
                carried.push_back(missile);
        }
    }
    return carried;
}

bool VNQCProductionBanks::exportProductionType(const std::string& path, int slot, const VNQCMasterData& data,
                                               const VNQCWeaponBlocks& weapons, HWND owner) const
{
    try {
        ktCReplaceFile file(path.c_str());
        file.write(productionFileMagic, 16);
        const ProductionType* record = this->slot(slot);
        std::vector<int> carried;
        // A missing slot is written as record size 0 with no record bytes; the import accepts that
        // and reads it as an empty production type.
        if (record) {
            writeU32(file, productionTypeSize);
            file.write(record, productionTypeSize);
            if (slot >= userSlotFirst)
                carried = userTypesToCarry(*record, data);
        } else {
            writeU32(file, 0);
        }
        // Written even when nothing is carried, as for standard slots, because the import expects
        // the block directly behind the record.
        weapons.writeUserWeaponBlock(file, carried);
        file.commit();
        return true;
    } catch (ktCError* e) {
        showAndDelete(e, owner);
        return false;
    }
}

// ---- Import

int VNQCProductionBanks::importProductionType(const std::string& path, int slot, const VNQCMasterData& data,
                                              HWND owner, VNQCUserWeaponImport* userWeapons)
{
    if (!fileExists(path))
        return 0;
    ktCFile file(path.c_str(), ktCFile::ReadOnly);
    char magic[16];
    if (file.read(magic, sizeof magic) != sizeof magic)
        return 0;
    int kind = productionFileKind(magic);
    if (kind < 1)
        return 0;
    std::uint32_t size = 0;
    if (file.read(&size, sizeof size) != sizeof size)
        return 0;
    // The record must fit both ours and what the file still holds.
    if (size > productionTypeSize || static_cast<std::int64_t>(size) > file.size() - file.position())
        return 0;
    // Zeroed first, so a record shorter than ours, or of size 0, leaves the rest empty.
    ProductionType read{};
    if (size && file.read(&read, size) != size)
        return 0;

    ProductionType record = read;
    std::vector<int> carried;  // user ids that travel in the weapon block
    // The ids are rebuilt from the untouched copy in read. Converting in place could take a
    // freshly set new id for an old one: in kind 1, old id 3 sets 67, which the scan reaches
    // later.
    if (kind <= 7) {
        std::memset(record.units, 0, sizeof record.units);
        for (int oldId = 0; oldId < oldIdLimit(kind); ++oldId) {
            int id = read.has(oldId) ? convertedId(kind, oldId) : -1;
            if (id >= 0)
                record.set(id);
        }
    } else {
        // User ids in the file follow the exporter's numbering and mean nothing here. They are
        // noted in carried, cleared from the record, and set again under their new ids after the
        // commit; without userWeapons they simply drop out.
        if (userWeapons) {
            userWeapons->read(file);
            if (!userWeapons->fits()) {
                showNotice(owner, "生産タイプに含まれているユーザ定義兵器を追加した場合、\n"
                                  "ユーザ兵器最大数を超えるために、読み込みできません。");
                return -1;
            }
            // The block may also hold transform targets and missiles that the record does not
            // list. Those are added to the user data but not to this production type.
            for (int id : userWeapons->carriedIds())
                if (read.has(id))
                    carried.push_back(id);
        }
        record.clearIds(UnitTypeIds::userFirst, UnitTypeIds::indexSize - 1);
    }

    // Every id is checked before anything is added or written.
    bool notEnabled = false;
    for (int id = 0; id < productionUnitIdCount; ++id) {
        if (!record.has(id))
            continue;
        const UnitTypeRecord* type = data.unitType(id);
        // One unknown id refuses the whole file. A known type that is not enabled is only
        // remembered, so a single notice covers them all.
        if (!type) {
            showNotice(owner, "本製品に含まれていない兵器データが使用されています。");
            return -1;
        }
        notEnabled = notEnabled || !type->enabled;
    }

    // The first step that changes stored data, hence after all the checks. If it fails, the slot
    // keeps its old record.
    if (userWeapons && kind == 11) {
        std::vector<int> newIds;
        if (!userWeapons->commit(newIds))
            return -1;
        // New ids pair with carriedIds() by position, so the loop runs over the full list and
        // skips what the record lacks. Looping over carried instead would shift the pairs.
        std::vector<int> all = userWeapons->carriedIds();
        for (std::size_t i = 0; i < all.size() && i < newIds.size(); ++i) {
            if (std::find(carried.begin(), carried.end(), all[i]) == carried.end())
                continue;
            record.set(newIds[i]);
            const UnitTypeRecord* type = data.unitType(newIds[i]);
            notEnabled = notEnabled || (type && !type->enabled);
        }
    }
    if (notEnabled)
        showNotice(owner, "本製品に登場しない兵器は自動的に除外されます。");

    // Slot 150 becomes user record 0. No bank file is written here; saving is left to the caller.
    if (slot < standardSlotLimit)
        setProductionType(slot, record);
    else
        setUserProductionType(slot - userSlotFirst, record);
    return 1;
}
