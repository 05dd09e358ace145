/*
 * Holds one record per unit type in three banks, found through a shared index that maps a type id
 * to a 1-based position, with 0 for no record. load fills bank 0 from the product file in either
 * of two layouts, gives the standard types still missing an empty record, and then reads the user
 * file into bank 2. Lookups take the position from the index and work the bank out again from the
 * id, so adding or removing a record must keep index and bank in step. save writes bank 0 only.
 */
#include "game/battleanim/realfightdata.h"

#include "framework/error.h"
#include "framework/file.h"

#include <cstring>

namespace {

constexpr size_t kMagicSize = 16;

// The whole file, or nothing when it does not exist.
std::vector<uint8_t> readIfPresent(const std::string& path)
{
    if (!fileExists(path)) return {};
    return readWholeFile(path);
}

// The caller must ensure that offset + sizeof(Record) lies within bytes. Copying the bytes into a
// real Record avoids reading the buffer through a pointer of another type.
template <typename Record>
Record recordAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    Record r;
    std::memcpy(&r, bytes.data() + offset, sizeof r);
    return r;
}

}  // namespace

VNQCRealFightData::VNQCRealFightData() : index_(kIndexSize, 0) {}

int VNQCRealFightData::bankOf(uint32_t id)
{
    if (id < 5000) return 0;
    if (id < 10000) return 1;
    return 2;
}

uint16_t VNQCRealFightData::indexOf(uint32_t id) const
{
    // An id beyond the index answers 0, the same as an id without a record, so callers need no
    // range check of their own.
    return id < kIndexSize ? index_[id] : 0;
}

void VNQCRealFightData::setIndex(uint32_t id, uint16_t position)
{
    if (id < kIndexSize) index_[id] = position;
}

RealFightRecord* VNQCRealFightData::record(uint32_t id)
{
    uint16_t position = indexOf(id);
    if (position == 0) return nullptr;
    std::vector<RealFightRecord>& bank = banks_[bankOf(id)];
    // Positions start at 1, so position 1 is element 0. A position past the end, which setIndex
    // can store, gives null. The pointer goes into a vector: a later append or removal in that
    // bank can invalidate it.
    return position <= bank.size() ? &bank[position - 1] : nullptr;
}

const RealFightRecord* VNQCRealFightData::record(uint32_t id) const
{
    // The shared lookup changes nothing itself, so casting const away here only saves a second
    // copy of it.
    return const_cast<VNQCRealFightData*>(this)->record(id);
}

void VNQCRealFightData::append(int bankNumber, const RealFightRecord& r)
{
    // The index covers ids 0-14999 only: other records are neither kept nor found.
    if (r.unitTypeId >= kIndexSize) return;
    std::vector<RealFightRecord>& bank = banks_[bankNumber];
    bank.push_back(r);
    // The position is taken after the push, so the first record gets 1 and 0 stays free for
    // "none". If an id comes twice, both records stay in the bank and the index points to the
    // later one.
    index_[r.unitTypeId] = static_cast<uint16_t>(bank.size());
}

void VNQCRealFightData::setRecord(const RealFightRecord& r)
{
    // Overwriting in place keeps the position, so no index entry has to change. A new id goes to
    // the end of its bank.
    if (RealFightRecord* existing = record(r.unitTypeId)) {
        *existing = r;
        return;
    }
    append(bankOf(r.unitTypeId), r);
}

void VNQCRealFightData::removeRecord(uint32_t id)
{
    uint16_t position = indexOf(id);
    if (position == 0) return;
    int bankNumber = bankOf(id);
    std::vector<RealFightRecord>& bank = banks_[bankNumber];
    bank.erase(bank.begin() + (position - 1));
    index_[id] = 0;
    const uint32_t first = bankNumber == 0 ? 0 : bankNumber == 1 ? 5000 : 10000;
    const uint32_t last = bankNumber == 0 ? 4999 : bankNumber == 1 ? 9999 : kIndexSize - 1;
    // Erasing moves every later record of the bank down by one, so the entries of that bank's id
    // range must follow. With position 3 removed, entries 4 and 5 become 3 and 4, while 1 and 2
    // stay.
    for (uint32_t i = first; i <= last; ++i) {
        if (index_[i] > position) --index_[i];
    }
}

bool VNQCRealFightData::copyRecord(uint32_t id, RealFightRecord& out) const
{
    const RealFightRecord* r = record(id);
    if (!r) return false;
    out = *r;
    return true;
}

// load calls this only for more than 16 bytes, so the unsigned subtraction below cannot wrap. With
// 162 bytes, (162 - 16) / 58 gives 2 records, and the last 30 bytes are ignored.
void VNQCRealFightData::readCurrent(const std::vector<uint8_t>& bytes)
{
    // Whole records after the header only: a cut last record is left out.
    size_t count = (bytes.size() - kMagicSize) / sizeof(RealFightRecord);
    for (size_t i = 0; i < count; ++i) {
        RealFightRecord r = recordAt<RealFightRecord>(bytes, kMagicSize + i * sizeof r);
        // A stored sprite number of 0 stands for the sheet numbered like the unit type itself.
        if (r.spriteNumber == 0) r.spriteNumber = r.unitTypeId;
        append(0, r);
    }
}

void VNQCRealFightData::readOld(const std::vector<uint8_t>& bytes)
{
    // This layout has no header: records start at byte 0 and are 72 bytes each.
    size_t count = bytes.size() / sizeof(OldRealFightRecord);
    for (size_t i = 0; i < count; ++i) {
        OldRealFightRecord old = recordAt<OldRealFightRecord>(bytes, i * sizeof old);
        RealFightRecord r{};
        // Only the id is cut to 16 bits; the sprite number is kept whole below. A value of 70000
        // gives id 4464 and sprite number 70000.
        r.unitTypeId = static_cast<uint16_t>(old.spriteNumber & 0xFFFF);
        r.unitKind = static_cast<uint8_t>(old.unitKind & 0xFF);
        for (int w = 0; w < 5; ++w) {
            r.weapons[w].weaponKind = static_cast<uint16_t>(old.weapons[w].weaponKind & 0xFFFF);
            r.weapons[w].first = old.weapons[w].first;
            r.weapons[w].second = old.weapons[w].second;
        }
        r.spriteNumber = old.spriteNumber;
        append(0, r);
    }
}

void VNQCRealFightData::readUser(const std::vector<uint8_t>& bytes)
{
    size_t count = bytes.size() / sizeof(RealFightRecord);
    for (size_t i = 0; i < count; ++i) append(2, recordAt<RealFightRecord>(bytes, i * sizeof(RealFightRecord)));
}

void VNQCRealFightData::load(const std::string& productFile, const std::string& userFile,
                             const std::vector<uint16_t>& standardUnitTypeIds, bool simplePlay)
{
    std::vector<uint8_t> product = readIfPresent(productFile);
    // A file that is missing, or no longer than the header, adds no records. Nothing is cleared
    // beforehand, so load expects a freshly constructed object.
    if (product.size() > kMagicSize) {
        if (std::memcmp(product.data(), kMagic, kMagicSize) == 0) {
            readCurrent(product);
        } else {
            readOld(product);
        }
    }
    // This runs after the product file so that only types without a record there get an empty one.
    for (uint16_t id : standardUnitTypeIds) {
        if (indexOf(id) != 0) continue;
        RealFightRecord empty{};
        empty.unitTypeId = id;
        append(0, empty);
    }
    if (!simplePlay) readUser(readIfPresent(userFile));
}

void VNQCRealFightData::save(const std::string& productFile) const
{
    ktCReplaceFile file(productFile.c_str());
    file.write(kMagic, kMagicSize);
    const std::vector<RealFightRecord>& bank = banks_[0];
    // An empty bank leaves a file of just the 16 header bytes, which load reads back as no
    // records.
    if (!bank.empty()) {
        file.write(bank.data(), static_cast<uint32_t>(bank.size() * sizeof(RealFightRecord)));
    }
    file.commit();
}
