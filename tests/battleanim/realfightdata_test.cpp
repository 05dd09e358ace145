// The battle-animation record store: both product file forms, the user file,
// the banks and their index.
#include "framework/error.h"
#include "framework/file.h"
#include "game/battleanim/realfightdata.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Zeroing the record first makes the unset fields equal, so two calls with the same arguments
// match byte for byte in sameRecord. The first weapon's second value follows the id, 112 for id
// 12, so mixed-up records show.
RealFightRecord makeRecord(uint16_t id, uint8_t kind, int32_t sprite)
{
    RealFightRecord r{};
    r.unitTypeId = id;
    r.unitKind = kind;
    r.weapons[0] = {7, 100 + id, -3};
    r.weapons[4] = {2, 5, 6};
    r.spriteNumber = sprite;
    return r;
}

// Copies the value's memory as it lies, so T has to be a plain struct laid out as the file stores
// it.
template <typename T>
void append(std::vector<uint8_t>& bytes, const T& value)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof value);
}

// Sixteen magic bytes, then records of 58 bytes: two records make 132.
std::vector<uint8_t> currentFile(std::initializer_list<RealFightRecord> records)
{
    std::vector<uint8_t> bytes(VNQCRealFightData::kMagic, VNQCRealFightData::kMagic + 16);
    for (const RealFightRecord& r : records) append(bytes, r);
    return bytes;
}

bool sameRecord(const RealFightRecord& a, const RealFightRecord& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

// indexOf counts from 1 within a bank, and 0 means no record. Types 12 and 30 have records
// already, so the standard list adds just one for 55, third in the bank. Record 30's zero sprite
// is replaced by its type number.
TEST(RealFightData, CurrentFileLoadsWithSpriteDefaultAndEmptyStandardRecords)
{
    TempDir dir;
    std::string product = dir.write("unitdata.dat", currentFile({makeRecord(12, 3, 40), makeRecord(30, 4, 0)}));
    VNQCRealFightData data;
    data.load(product, dir.file("uunitdata.dat"), {12, 30, 55}, false);

    ASSERT_EQ(data.bank(0).size(), 3u);
    EXPECT_TRUE(sameRecord(*data.record(12), makeRecord(12, 3, 40)));
    EXPECT_EQ(data.record(30)->spriteNumber, 30);  // 0 in the file
    EXPECT_EQ(data.indexOf(55), 3);                 // a standard type without a record
    EXPECT_EQ(data.record(55)->unitKind, 0);
    EXPECT_EQ(data.record(55)->unitTypeId, 55);
    EXPECT_EQ(data.record(99), nullptr);
}

// Two records of 72 bytes without the magic make 144. The id is the low 16 bits of the sprite
// number: 0x00010021 is found under 0x21, while spriteNumber keeps its high bits. The kinds are
// cut to their narrower fields, 0x1205 to 0x05 and 0x30009 to 0x0009.
TEST(RealFightData, OldFileIsConvertedAndKeyedBySpriteNumber)
{
    TempDir dir;
    std::vector<uint8_t> bytes;
    for (int32_t sprite : {0x00010021, 0x00000042}) {
        OldRealFightRecord old{};
        old.unitKind = 0x1205;
        old.weapons[1].weaponKind = 0x30009;
        old.weapons[1].first = 11;
        old.weapons[1].second = -12;
        old.spriteNumber = sprite;
        append(bytes, old);
    }
    ASSERT_EQ(bytes.size(), 144u);
    VNQCRealFightData data;
    data.load(dir.write("unitdata.dat", bytes), dir.file("none.dat"), {}, true);
    ASSERT_EQ(data.bank(0).size(), 2u);
    const RealFightRecord* first = data.record(0x21);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->unitKind, 0x05);
    EXPECT_EQ(first->weapons[1].weaponKind, 0x0009);
    EXPECT_EQ(first->weapons[1].first, 11);
    EXPECT_EQ(first->weapons[1].second, -12);
    EXPECT_EQ(first->spriteNumber, 0x00010021);
    EXPECT_NE(data.record(0x42), nullptr);
}

TEST(RealFightData, ShortAndCutFilesLoadOnlyWholeRecords)
{
    TempDir dir;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t records;
    };
    std::vector<uint8_t> cut = currentFile({makeRecord(1, 1, 1), makeRecord(2, 2, 2), makeRecord(3, 3, 3)});
    // 190 bytes become 180. Divided as a whole that gives three records, but after the 16 magic
    // bytes 164 remain, which is two records and 48 bytes over.
    cut.resize(cut.size() - 10);  // the size still divides to three records of 58
    std::vector<uint8_t> magicOnly = currentFile({});
    const Case cases[] = {
        {"empty", {}, 0},
        {"magic only", magicOnly, 0},
        {"last record cut", cut, 2},
        {"short old form", std::vector<uint8_t>(71, 1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VNQCRealFightData data;
        data.load(dir.write("unitdata.dat", c.bytes), dir.file("none.dat"), {}, true);
        EXPECT_EQ(data.bank(0).size(), c.records);
    }
    VNQCRealFightData missing;
    // Absent files are no error here: the load still gives the standard type 4 its empty record.
    missing.load(dir.file("absent.dat"), dir.file("absent2.dat"), {4}, false);
    EXPECT_EQ(missing.bank(0).size(), 1u);
}

TEST(RealFightData, UserFileFillsBankTwoOutsideSimplePlay)
{
    TempDir dir;
    std::vector<uint8_t> user;
    // The user file is bare records, with no magic before them.
    append(user, makeRecord(10005, 9, 0));
    append(user, makeRecord(15000, 9, 1));  // beyond the index: not kept
    std::string userPath = dir.write("uunitdata.dat", user);
    std::string product = dir.write("unitdata.dat", currentFile({makeRecord(1, 1, 1)}));

    VNQCRealFightData normal;
    normal.load(product, userPath, {}, false);
    ASSERT_EQ(normal.bank(2).size(), 1u);
    EXPECT_EQ(normal.record(10005)->spriteNumber, 0);  // taken as stored
    VNQCRealFightData simple;
    // The last argument set to true leaves the user records out, although the path is the one that
    // just filled bank 2.
    simple.load(product, userPath, {}, true);
    EXPECT_TRUE(simple.bank(2).empty());
    EXPECT_EQ(simple.record(10005), nullptr);
}

TEST(RealFightData, SetRemoveAndCopyKeepTheIndexWithoutGaps)
{
    VNQCRealFightData data;
    for (uint16_t id : {5001, 5002, 5003}) data.setRecord(makeRecord(id, 1, id));
    data.setRecord(makeRecord(7, 1, 7));
    // Removing the first of three moves the later ones up, 5002 from 2 to 1 and 5003 from 3 to 2,
    // so the index has to change for the records behind the gap as well.
    data.removeRecord(5001);
    EXPECT_EQ(data.indexOf(5001), 0);
    EXPECT_EQ(data.indexOf(5002), 1);
    EXPECT_EQ(data.indexOf(5003), 2);
    EXPECT_EQ(data.record(5003)->unitTypeId, 5003);
    EXPECT_EQ(data.indexOf(7), 1);  // other banks untouched
    data.removeRecord(4242);        // no record: nothing happens
    EXPECT_EQ(data.bank(1).size(), 2u);

    data.setRecord(makeRecord(5003, 8, 99));  // replace in place
    EXPECT_EQ(data.indexOf(5003), 2);
    EXPECT_EQ(data.record(5003)->unitKind, 8);
    data.setRecord(makeRecord(12000, 2, 1));  // a new user id goes to bank 2
    EXPECT_EQ(data.bank(2).size(), 1u);

    RealFightRecord out{};
    // The copy holds the replaced values, not those first stored, and an id without a record
    // answers false.
    EXPECT_TRUE(data.copyRecord(5003, out));
    EXPECT_TRUE(sameRecord(out, makeRecord(5003, 8, 99)));
    EXPECT_FALSE(data.copyRecord(6000, out));
}

TEST(RealFightData, SaveWritesTheProductBankOnly)
{
    TempDir dir;
    VNQCRealFightData data;
    data.setRecord(makeRecord(3, 1, 3));
    data.setRecord(makeRecord(4, 2, 4));
    data.setRecord(makeRecord(11000, 5, 6));
    std::string path = dir.file("unitdata.dat");
    data.save(path);

    VNQCRealFightData loaded;
    // none.dat does not exist, so a record 11000 found after this load could come from the saved
    // file alone.
    loaded.load(path, dir.file("none.dat"), {}, false);
    EXPECT_EQ(loaded.bank(0).size(), 2u);
    EXPECT_TRUE(sameRecord(*loaded.record(4), makeRecord(4, 2, 4)));
    EXPECT_EQ(loaded.record(11000), nullptr);
    // 132 bytes are the magic and the records 3 and 4; with 11000 written too it would be 190.
    ktCFile file(path.c_str(), ktCFile::ReadOnly);
    EXPECT_EQ(file.size(), 16 + 2 * 58);
}
