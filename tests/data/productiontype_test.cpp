/*
 * Checks how production types, named sets of unit ids, are kept in bank files and passed between
 * players as single export files. Small helpers build both file forms byte by byte, so that
 * damaged and older files can be made as easily as good ones. The fixture points the data paths at
 * a temporary folder and fills a master data set, against which imports check their ids. Slot
 * numbers below 150 address the standard bank and 150 to 249 the user bank. An import gives 1 when
 * stored, 0 when the file cannot be read as a production type, and -1 when its content is refused
 * with a message.
 */
#include "game/data/productiontype.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/data/datapath.h"
#include "game/data/masterdata.h"
#include "game/data/weaponblock.h"
#include "tests/support/errors.h"
#include "tests/support/host.h"
#include "tests/support/msgbox.h"
#include "tests/support/tempdir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the value in the machine's own byte order, low byte first on Windows, which is the order
// the files use.
void appendU32(Bytes& bytes, std::uint32_t value)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + 4);
}

// A smaller size keeps the leading bytes of the record: 40 bytes hold the 34 before the id bits
// and the first six bytes of the bits, so ids 0 to 47.
void appendRecord(Bytes& bytes, const ProductionType& record, std::size_t size = sizeof(ProductionType))
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(&record);
    bytes.insert(bytes.end(), p, p + size);
}

// The record starts zeroed and the copy stops one byte short of the field, so even a name that is
// too long stays terminated.
ProductionType makeType(const char* name, std::initializer_list<int> ids)
{
    ProductionType record{};
    std::strncpy(record.name, name, sizeof record.name - 1);
    for (int id : ids)
        record.set(id);
    return record;
}

// The record size stands once at the front and is also the length of each record that follows.
// There is no record count, so a loader has to work it out from the file length.
Bytes bankFile(std::uint32_t recordSize, const std::vector<ProductionType>& records)
{
    Bytes bytes;
    appendU32(bytes, recordSize);
    for (const auto& record : records)
        appendRecord(bytes, record, recordSize);
    return bytes;
}

// The stored size may be larger than a real record, but the bytes copied are capped at the record
// itself. A caller who wants the file to be as long as it claims must add the padding. The magic
// is 16 bytes with no terminator, so the string passed must have at least that many characters.
Bytes updFile(const char* magic, const ProductionType& record, std::uint32_t size = sizeof(ProductionType))
{
    Bytes bytes(magic, magic + 16);
    appendU32(bytes, size);
    appendRecord(bytes, record, std::min<std::size_t>(size, sizeof record));
    return bytes;
}

// Scans the ids upwards, so the result is sorted and free of duplicates whatever order they were
// set in.
std::vector<int> idsOf(const ProductionType& record)
{
    std::vector<int> ids;
    for (int id = 0; id < productionUnitIdCount; ++id)
        if (record.has(id))
            ids.push_back(id);
    return ids;
}

// A program folder of the test's own with a small master data set.
class ProductionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        setDataFolderOverride(dir.path());
        // 6 to 4796: the unit types the old-id tables name.
        for (int id : {6, 7, 23, 24, 67, 101, 102, 104, 106, 111, 201, 202, 301, 303, 304, 307, 411, 421, 601, 622, 631,
                       701, 3887, 4795, 4796, 4999})
            addType(id);
        // Known to the data set but not enabled, which an import treats differently from an id
        // that is missing altogether.
        addType(901, false);
        // A user pair that transforms into each other, and a user launcher
        // whose cruise missile is a user type too.
        addType(10001, true, 10002);
        addType(10002, true, 10001);
        ArmamentRecord missile{};
        std::strcpy(missile.name, "user missile");
        missile.weaponType = WeaponCruiseMissile;
        missile.missileUnit = 10005;
        ASSERT_TRUE(data.addUserArmament(missile));
        // The weapon is set through the returned reference, which points at the record inside the
        // data set. It names userFirst because the missile above is the first user armament added,
        // and that missile leads on to unit 10005.
        UnitTypeRecord& launcher = addType(10003);
        launcher.weapons[1].armamentId = ArmamentIds::userFirst;
        addType(10005);
    }
    void TearDown() override { setDataFolderOverride(""); }

    // The target is stored as id + 1 so that 0 can mean none: the default -1 is stored as 0, and
    // 10002 as 10003.
    UnitTypeRecord& addType(int id, bool enabled = true, int transformTo = -1)
    {
        UnitTypeRecord record{};
        record.id = static_cast<std::uint16_t>(id);
        record.enabled = enabled;
        record.transformTarget = static_cast<std::uint16_t>(transformTo + 1);
        EXPECT_TRUE(data.addUnitType(record));
        return *data.unitType(id);
    }

    std::string program(const char* name) const { return dir.file(name); }

    TempDir dir;
    VNQCMasterData data;
    VNQCRealFightData battles;
    // Must stay below data and battles: members are built in declaration order, and this one is
    // given both.
    VNQCWeaponBlocks weapons{data, battles};
};

// A stand-in for the user-weapon importer that records what was asked.
class RecordingImport : public VNQCUserWeaponImport {
public:
    // Takes just the first eight bytes. Finding the block's magic there shows that the import
    // handed over the file positioned right behind the record.
    void read(ktCFile& file) override
    {
        char magic[8];
        readFrom = file.read(magic, 8) == 8 ? std::string(magic, 8) : "";
    }
    std::vector<int> carriedIds() const override { return carried; }
    bool fits() const override { return room; }
    // The new ids answer carriedIds() by position, so carried {10001} with given {10011} means
    // that 10001 becomes 10011. The count lets a test show that a refused import never got this
    // far.
    bool commit(std::vector<int>& newIds) override
    {
        ++commits;
        newIds = given;
        return true;
    }
    std::vector<int> carried;
    std::vector<int> given;
    bool room = true;
    int commits = 0;
    std::string readFrom;
};

}  // namespace

// Id n is bit n % 8 of byte n / 8. So 9 is bit 1 of byte 1, value 0x02, and 19999 is bit 7 of byte
// 2499, value 0x80, the last bit of the set.
TEST(ProductionTypeTest, BitsAndKinds)
{
    ProductionType record{};
    record.set(0);
    record.set(9);
    record.set(19999);
    record.set(20000);  // out of the set: ignored
    EXPECT_EQ(record.units[0], 0x01);
    EXPECT_EQ(record.units[1], 0x02);
    EXPECT_EQ(record.units[2499], 0x80);
    EXPECT_EQ(idsOf(record), (std::vector<int>{0, 9, 19999}));
    // Both ends of the range are included, since 0 and 9 are both gone afterwards.
    record.clearIds(0, 9);
    EXPECT_EQ(idsOf(record), (std::vector<int>{19999}));

    struct Case {
        const char* magic;
        int kind;
    } cases[] = {
        {"VNQUORANTUPD0000", 1}, {"TEMBLORUPD000000", 2}, {"VNQMIDLOCKPD0000", 3}, {"VNQUORAN2UPD0001", 4},
        {"VNQUORAN2UPD0002", 5}, {"KESTRAUPD0000001", 6}, {"VNQUORAN2DXUPD01", 7}, {"VNQUORAN3UPD0001", 11},
        {"VNQUORAN3UPD0002", -1}, {"vnquoran3upd0001", -1}, {"REALFIGHTDATA2  ", -1},
    };
    // The whole magic has to match, with case: the lower-case form of a known one gives -1, and so
    // does a different last digit.
    for (const auto& c : cases)
        EXPECT_EQ(productionFileKind(c.magic), c.kind) << c.magic;
}

TEST(ProductionTypeTest, OldIdTables)
{
    // The lookups answer with the new id plus one, which leaves 0 free for an old id that has no
    // successor. Old 0 in the first table becomes 6 and so returns 7.
    struct Case {
        int (*lookUp)(int);
        int oldId;
        int result;  // new id + 1, 0 for none
    } cases[] = {
        // The known rows: old 0 -> 6, 1 -> 7, 2 -> 23, 3 -> 67 ... 844 -> 4,795, 845 -> 4,796.
        {oldUnitTypeId1, 0, 7}, {oldUnitTypeId1, 1, 8}, {oldUnitTypeId1, 2, 24}, {oldUnitTypeId1, 3, 68},
        {oldUnitTypeId1, 844, 4796}, {oldUnitTypeId1, 845, 4797},
        // Old 0 -> 6, 1 -> 7, 2 -> 23, 3 -> 24, 4 -> 67 ... 1,007 -> 4,796, 1,009 -> 3,887.
        {oldUnitTypeId2, 0, 7}, {oldUnitTypeId2, 2, 24}, {oldUnitTypeId2, 3, 25}, {oldUnitTypeId2, 4, 68},
        {oldUnitTypeId2, 1007, 4797}, {oldUnitTypeId2, 1009, 3888},
        // Old 1 -> 7, 2 -> 23, 3 -> 24, 4 -> 67 ... 1,006 -> 4,795, 1,007 -> 4,796; no old 0.
        {oldUnitTypeId3, 0, 0}, {oldUnitTypeId3, 1, 8}, {oldUnitTypeId3, 4, 68}, {oldUnitTypeId3, 1006, 4796},
        {oldUnitTypeId3, 1007, 4797},
        // Ids without a known row, and ids outside every table.
        {oldUnitTypeId1, 5, 0}, {oldUnitTypeId1, 846, 0}, {oldUnitTypeId1, -1, 0}, {oldUnitTypeId2, 1008, 0},
        {oldUnitTypeId3, 1008, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.lookUp(c.oldId), c.result) << c.oldId;
}

TEST_F(ProductionFixture, UserBankFillsToHundredAndSavesTheFirstHundred)
{
    // Three stored records are padded with empty ones to 100, so each user slot exists after a
    // load.
    std::vector<ProductionType> three = {makeType("一", {101}), makeType("二", {102}), makeType("三", {301})};
    dir.write("productutype.dat", bankFile(sizeof(ProductionType), three));
    VNQCProductionBanks banks;
    banks.loadUser(1);
    ASSERT_EQ(banks.user().size(), 100u);
    EXPECT_STREQ(banks.user()[2].name, "三");
    EXPECT_TRUE(banks.user()[2].has(301));
    EXPECT_EQ(idsOf(banks.user()[3]), std::vector<int>{});

    std::vector<ProductionType> many(120);
    many[110] = makeType("後", {411});
    dir.write("productutype.dat", bankFile(sizeof(ProductionType), many));
    banks.loadUser(2);
    ASSERT_EQ(banks.user().size(), 120u);
    EXPECT_TRUE(banks.user()[110].has(411));
    // The bank keeps all 120 records in memory, but the save writes the first 100. The record at
    // index 110 therefore does not reach the file.
    ASSERT_TRUE(banks.saveUser(nullptr));
    EXPECT_EQ(TempDir::read(program("productutype.dat")).size(), 4 + 100 * sizeof(ProductionType));

    // Simple play reads no user file.
    banks.loadUser(0);
    ASSERT_EQ(banks.user().size(), 100u);
    EXPECT_EQ(banks.user()[110 - 100].name[0], '\0');
}

TEST_F(ProductionFixture, StandardBankByPlayModeAndShortRecords)
{
    dir.write("producttype.dat", bankFile(sizeof(ProductionType), {makeType("通常", {101})}));
    // Shorter stored records load into zero-filled ones; a trailing piece
    // shorter than a record is no record.
    Bytes simple = bankFile(40, {makeType("簡単", {10}), makeType("二番", {11})});
    // With records of 40 bytes, this one extra byte cannot make a third record.
    simple.push_back(0x55);
    dir.write("sproducttype.dat", simple);
    VNQCProductionBanks banks;
    banks.loadStandard(1);
    ASSERT_EQ(banks.standard().size(), 1u);
    EXPECT_STREQ(banks.standard()[0].name, "通常");
    banks.loadStandard(0);
    ASSERT_EQ(banks.standard().size(), 2u);
    EXPECT_STREQ(banks.standard()[1].name, "二番");
    EXPECT_TRUE(banks.standard()[0].has(10));  // byte 35 is within 40 bytes
    // The id bits start at byte 34, so units[6] is byte 40, the first one that the stored record
    // does not have. It must be zero and not a byte of the next record.
    EXPECT_EQ(banks.standard()[0].units[6], 0);
    // No file: an empty bank.
    DeleteFileA(program("producttype.dat").c_str());
    // Mode 2 reads the same file as mode 1. With that file gone, the two records of the previous
    // load must not linger.
    banks.loadStandard(2);
    EXPECT_TRUE(banks.standard().empty());
}

TEST_F(ProductionFixture, MalformedBankFilesAreRefusedAndLoseNothing)
{
    dir.write("producttype.dat", bankFile(sizeof(ProductionType), {makeType("元", {101})}));
    VNQCProductionBanks banks;
    banks.loadStandard(1);
    // A record size below ours is accepted elsewhere, but 0 would give no way to step through the
    // file, and a larger one would not fit the record.
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"record size 0", bankFile(0, {})},
        {"record size above ours", bankFile(sizeof(ProductionType) + 1, {makeType("x", {}), makeType("y", {})})},
        {"truncated header", Bytes{0xC6, 0x09}},
    };
    for (const auto& c : cases) {
        dir.write("producttype.dat", c.bytes);
        CaughtError caught = errorOf<VNQCDataFileError>([&] { banks.loadStandard(1); });
        EXPECT_EQ(caught.code, 0) << c.what;
        // The record loaded before the loop is still there, so a load must parse the whole file
        // before it replaces the bank.
        ASSERT_EQ(banks.standard().size(), 1u) << c.what;
        EXPECT_STREQ(banks.standard()[0].name, "元") << c.what;
    }
}

TEST_F(ProductionFixture, SetSlotsGrowTheBank)
{
    VNQCProductionBanks banks;
    banks.setProductionType(3, makeType("四", {101}));
    // Setting index 3 of an empty bank also creates empty records at 0 to 2.
    ASSERT_EQ(banks.standard().size(), 4u);
    EXPECT_EQ(idsOf(banks.standard()[1]), std::vector<int>{});
    // 150 is the first user slot number, so the standard setter ignores it and the bank does not
    // grow.
    banks.setProductionType(150, makeType("外", {}));
    EXPECT_EQ(banks.standard().size(), 4u);
    banks.setUserProductionType(99, makeType("末", {102}));
    // User index 99 is slot 150 + 99 = 249, the last one. Slot 4 is a valid standard number, but
    // it lies past the four records present and gives null like the numbers outside the range.
    EXPECT_STREQ(banks.slot(249)->name, "末");
    EXPECT_EQ(banks.slot(250), nullptr);
    EXPECT_EQ(banks.slot(4), nullptr);
    EXPECT_EQ(banks.slot(-1), nullptr);
}

// Play mode 0 works on its own standard file, while modes 1 and 2 share the other. Each pass
// starts both files with the same bytes, so a write to the wrong one shows up.
TEST_F(ProductionFixture, DeleteAndCopyRewriteTheBankOfThePlayMode)
{
    struct Case {
        int playMode;
        const char* written;
        const char* untouched;
    } cases[] = {
        {0, "sproducttype.dat", "producttype.dat"},
        {1, "producttype.dat", "sproducttype.dat"},
        {2, "producttype.dat", "sproducttype.dat"},
    };
    for (const auto& c : cases) {
        Bytes original = bankFile(sizeof(ProductionType), {makeType("甲", {101}), makeType("乙", {102})});
        dir.write("producttype.dat", original);
        dir.write("sproducttype.dat", original);
        VNQCProductionBanks banks;
        banks.loadStandard(c.playMode);
        banks.loadUser(c.playMode);
        ASSERT_TRUE(banks.copyProductionType(0, 1, nullptr)) << c.playMode;
        EXPECT_EQ(TempDir::read(program(c.untouched)), original) << c.playMode;
        // Reads the file back from disk, since the bank in memory would show the copy even if
        // nothing had been saved.
        auto written = VNQCProductionBanks::readBankFile(program(c.written));
        ASSERT_EQ(written.size(), 2u);
        EXPECT_STREQ(written[1].name, "甲");

        ASSERT_TRUE(banks.deleteProductionType(0, nullptr));
        written = VNQCProductionBanks::readBankFile(program(c.written));
        EXPECT_EQ(written[0].name[0], '\0');
        EXPECT_EQ(idsOf(written[0]), std::vector<int>{});
        EXPECT_EQ(TempDir::read(program(c.untouched)), original) << c.playMode;
        // Changes to standard slots save the standard bank alone, even though a user bank is
        // loaded too.
        EXPECT_FALSE(fileExists(program("productutype.dat")));

        // Copying into a user slot writes the user bank; missing slots do nothing.
        ASSERT_TRUE(banks.copyProductionType(1, 160, nullptr));
        // Slot 160 is record 160 - 150 = 10 of the user file.
        EXPECT_STREQ(VNQCProductionBanks::readBankFile(program("productutype.dat"))[10].name, "甲");
        // The bank has two records, so slot 7 has nothing to copy, and slot 1 keeps what it held.
        EXPECT_FALSE(banks.copyProductionType(7, 1, nullptr));
        EXPECT_FALSE(banks.deleteProductionType(140, nullptr));
        EXPECT_STREQ(banks.slot(1)->name, "甲");
        // Without this, the next pass would find the file and fail its check that standard changes
        // leave no user file.
        DeleteFileA(program("productutype.dat").c_str());
    }
}

TEST_F(ProductionFixture, ExportImportRoundTripOfTheCurrentForm)
{
    VNQCProductionBanks banks;
    banks.setUserProductionType(4, makeType("輸出用", {101, 301, 601, 4999}));
    std::string path = dir.file("a.upd");
    ASSERT_TRUE(banks.exportProductionType(path, 154, data, weapons, nullptr));
    Bytes bytes = TempDir::read(path);
    // Magic, record size, record, then the user-weapon block with its own magic and count: 16 + 4
    // + 2534 + 8 + 4 = 2566 bytes. The block is written even when it carries nothing.
    ASSERT_EQ(bytes.size(), 16 + 4 + sizeof(ProductionType) + 8 + 4);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 16), "VNQUORAN3UPD0001");
    EXPECT_EQ(std::string(bytes.begin() + 20 + 2534, bytes.begin() + 20 + 2534 + 8), "VNQWPN04");

    MessageBoxInterceptor boxes;
    ASSERT_EQ(banks.importProductionType(path, 2, data, nullptr), 1);
    EXPECT_TRUE(boxes.boxes().empty());
    ASSERT_NE(banks.slot(2), nullptr);
    // Compares whole records, including the bytes behind the name's terminator, so nothing may be
    // normalized on the way out or in.
    EXPECT_EQ(std::memcmp(banks.slot(2), banks.slot(154), sizeof(ProductionType)), 0);
}

TEST_F(ProductionFixture, ExportOfMissingAndUserNumberedSlots)
{
    VNQCProductionBanks banks;
    banks.setUserProductionType(10, makeType("十", {102}));
    std::string path = dir.file("b.upd");
    // Slot 7 does not exist, yet the export succeeds. It writes a record size of 0, no record, and
    // the empty 12-byte weapon block.
    ASSERT_TRUE(banks.exportProductionType(path, 7, data, weapons, nullptr));
    Bytes bytes = TempDir::read(path);
    ASSERT_EQ(bytes.size(), 16u + 4 + 12);
    // The four bytes joined by OR are zero only if each of them is.
    EXPECT_EQ(bytes[16] | bytes[17] | bytes[18] | bytes[19], 0);
    // An exported empty slot imports as an empty record.
    ASSERT_EQ(banks.importProductionType(path, 0, data, nullptr), 1);
    EXPECT_EQ(idsOf(*banks.slot(0)), std::vector<int>{});

    ASSERT_TRUE(banks.exportProductionType(path, 160, data, weapons, nullptr));
    bytes = TempDir::read(path);
    ASSERT_GE(bytes.size(), 20 + sizeof(ProductionType));
    // Slot 160 must export user record 10. The comparison covers two bytes, which fits an encoding
    // such as Shift-JIS where this character takes two.
    EXPECT_EQ(std::string(bytes.begin() + 20, bytes.begin() + 22), "十");
}

TEST_F(ProductionFixture, ExportReportsAFailedWrite)
{
    VNQCProductionBanks banks;
    banks.setProductionType(0, makeType("甲", {101}));
    MessageBoxInterceptor boxes;
    // The folder is not there, so the file cannot be created. The failure comes back as false and
    // as exactly one message box.
    EXPECT_FALSE(banks.exportProductionType(dir.file("missing folder\\c.upd"), 0, data, weapons, nullptr));
    EXPECT_EQ(boxes.boxes().size(), 1u);
}

TEST_F(ProductionFixture, ExportCarriesUserTypesTargetsAndMissilesOnce)
{
    ProductionType record = makeType("ユーザ", {101, 10001, 10002, 10003});
    // 101 is not a user type and is left out. 10001 and 10002 name each other as transform
    // targets, so the search has to skip ids already listed or it would not end. 10005 is not in
    // the record and comes in through the launcher's missile.
    EXPECT_EQ(VNQCProductionBanks::userTypesToCarry(record, data), (std::vector<int>{10001, 10002, 10003, 10005}));
    // A single half of the pair brings in the other, listed after it.
    EXPECT_EQ(VNQCProductionBanks::userTypesToCarry(makeType("", {10002}), data), (std::vector<int>{10002, 10001}));

    VNQCProductionBanks banks;
    banks.setUserProductionType(0, record);
    std::string path = dir.file("d.upd");
    ASSERT_TRUE(banks.exportProductionType(path, 150, data, weapons, nullptr));
    Bytes bytes = TempDir::read(path);
    std::size_t block = 20 + sizeof(ProductionType);
    ASSERT_GE(bytes.size(), block + 12 + 328);
    EXPECT_EQ(std::string(bytes.begin() + block, bytes.begin() + block + 8), "VNQWPN04");
    EXPECT_EQ(bytes[block + 8], 4);
    // The entry size takes two bytes to compare, since 328 is 0x0148: 0x48, then 0x01. The entry
    // itself starts 16 bytes into the block and has its id at offset 2, low byte first.
    EXPECT_EQ(bytes[block + 12] | bytes[block + 13] << 8, 328);
    EXPECT_EQ(bytes[block + 16 + 2] | bytes[block + 16 + 3] << 8, 10001);  // the first entry's id
}

TEST_F(ProductionFixture, OlderFormsConvertTheirIds)
{
    // Ids without a successor are dropped while the rest are kept. In the second row old 0 becomes
    // 6 and 845 becomes 4796, while 42 and 1500 disappear. The last two forms keep their numbers,
    // but 5000, 10001 and 12000 do not survive.
    struct Case {
        const char* magic;
        std::vector<int> stored;
        std::vector<int> loaded;
    } cases[] = {
        {"VNQUORANTUPD0000", {2}, {23}},
        {"VNQUORANTUPD0000", {0, 42, 845, 1500}, {6, 4796}},
        {"TEMBLORUPD000000", {3, 16, 1009, 1999}, {24, 3887}},
        {"VNQMIDLOCKPD0000", {0, 1, 4, 7}, {7, 67}},
        {"VNQUORAN2UPD0001", {101, 4999, 5000, 10001}, {101, 4999}},
        {"VNQUORAN2DXUPD01", {622, 12000}, {622}},
    };
    MessageBoxInterceptor boxes;
    for (const auto& c : cases) {
        ProductionType record{};
        std::strcpy(record.name, "旧");
        for (int id : c.stored)
            record.set(id);
        dir.write("old.upd", updFile(c.magic, record));
        VNQCProductionBanks banks;
        ASSERT_EQ(banks.importProductionType(dir.file("old.upd"), 151, data, nullptr), 1) << c.magic;
        EXPECT_EQ(idsOf(*banks.slot(151)), c.loaded) << c.magic;
        EXPECT_STREQ(banks.slot(151)->name, "旧");
    }
    // Ids dropped during conversion raise no message, unlike unknown ids in a file of the current
    // form.
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ProductionFixture, MalformedImportsStoreNothing)
{
    ProductionType record = makeType("壊", {101});
    // One byte short, so the stored size promises more than the file holds.
    Bytes truncated = updFile(productionFileMagic, record);
    truncated.resize(truncated.size() - 1);
    // The file is padded well past the claimed size. The refusal must then come from the size
    // being larger than a record, not from the file ending early.
    Bytes oversized = updFile(productionFileMagic, record, sizeof(ProductionType) + 2);
    oversized.resize(oversized.size() + 100);
    Bytes noSize(productionFileMagic, productionFileMagic + 16);
    Bytes wrongMagic = updFile("VNQUORAN3UPD0009", record);
    Bytes shortMagic(productionFileMagic, productionFileMagic + 10);
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"record longer than the file", truncated}, {"record larger than ours", oversized},
        {"no record size", noSize}, {"unknown magic", wrongMagic}, {"short magic", shortMagic},
    };
    MessageBoxInterceptor boxes;
    for (const auto& c : cases) {
        dir.write("bad.upd", c.bytes);
        VNQCProductionBanks banks;
        EXPECT_EQ(banks.importProductionType(dir.file("bad.upd"), 0, data, nullptr), 0) << c.what;
        // A fresh standard bank has no slot 0, and a refused import must not create it.
        EXPECT_EQ(banks.slot(0), nullptr) << c.what;
    }
    VNQCProductionBanks banks;
    EXPECT_EQ(banks.importProductionType(dir.file("none.upd"), 0, data, nullptr), 0);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ProductionFixture, UnknownIdsAreRefusedAndDisabledOnesNoted)
{
    VNQCProductionBanks banks;
    banks.setProductionType(0, makeType("前", {101}));
    TestHostWindow host;
    HWND owner = host.hwnd;
    {
        dir.write("x.upd", updFile(productionFileMagic, makeType("未知", {101, 150})));
        MessageBoxInterceptor boxes;
        // Here 150 is a unit id that the data set does not have. One such id refuses the whole
        // file, and slot 0 keeps its earlier record.
        EXPECT_EQ(banks.importProductionType(dir.file("x.upd"), 0, data, owner), -1);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].caption, "注意");
        EXPECT_EQ(boxes.boxes()[0].text, "本製品に含まれていない兵器データが使用されています。");
        EXPECT_EQ(boxes.boxes()[0].owner, owner);
        EXPECT_STREQ(banks.slot(0)->name, "前");
    }
    {
        dir.write("y.upd", updFile(productionFileMagic, makeType("民間", {101, 901})));
        MessageBoxInterceptor boxes;
        // A disabled type does not stop the import: it gives one notice and the result 1, and 901
        // stays set in the stored record.
        EXPECT_EQ(banks.importProductionType(dir.file("y.upd"), 0, data, owner), 1);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "本製品に登場しない兵器は自動的に除外されます。");
        EXPECT_EQ(idsOf(*banks.slot(0)), (std::vector<int>{101, 901}));
    }
}

TEST_F(ProductionFixture, CurrentFormValidatesIdsBeforeAddingUserWeapons)
{
    // Carried user type 10001 comes back as 10011 (not yet in the data).
    Bytes bytes = updFile(productionFileMagic, makeType("ユ", {101, 10001, 10003}));
    // A weapon block that claims one entry but has none behind it, which is enough because the
    // importer used here reads just the magic.
    bytes.insert(bytes.end(), {'V', 'N', 'Q', 'W', 'P', 'N', '0', '4', 1, 0, 0, 0});
    dir.write("u.upd", bytes);
    {
        RecordingImport import;
        import.carried = {10001};
        import.given = {10011};
        // The importer used here adds nothing to the data set itself, so the type behind the new
        // id has to be put there by hand.
        addType(10011);
        VNQCProductionBanks banks;
        MessageBoxInterceptor boxes;
        ASSERT_EQ(banks.importProductionType(dir.file("u.upd"), 150, data, nullptr, &import), 1);
        EXPECT_EQ(import.readFrom, "VNQWPN04");
        EXPECT_EQ(import.commits, 1);
        // 10003 was not carried and is left out; 10001 takes its new id.
        EXPECT_EQ(idsOf(*banks.slot(150)), (std::vector<int>{101, 10011}));
        EXPECT_TRUE(boxes.boxes().empty());
    }
    {
        RecordingImport import;
        import.carried = {10001};
        import.room = false;
        VNQCProductionBanks banks;
        MessageBoxInterceptor boxes;
        // Room is checked before the commit, so a full user list refuses the import with nothing
        // added.
        EXPECT_EQ(banks.importProductionType(dir.file("u.upd"), 150, data, nullptr, &import), -1);
        EXPECT_EQ(import.commits, 0);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "生産タイプに含まれているユーザ定義兵器を追加した場合、\n"
                                         "ユーザ兵器最大数を超えるために、読み込みできません。");
        // User slots exist without a load, so this one can be read, and it is still empty.
        EXPECT_EQ(idsOf(*banks.slot(150)), std::vector<int>{});
    }
    {
        dir.write("v.upd", updFile(productionFileMagic, makeType("ユ", {150, 10001})));
        RecordingImport import;
        import.carried = {10001};
        import.given = {10011};
        VNQCProductionBanks banks;
        MessageBoxInterceptor boxes;
        EXPECT_EQ(banks.importProductionType(dir.file("v.upd"), 150, data, nullptr, &import), -1);
        // A commit changes the user's data, so the unknown id 150 has to be found first. Checked
        // afterwards, a refused file would leave its weapons behind.
        EXPECT_EQ(import.commits, 0);  // nothing added, nothing rewritten
        EXPECT_EQ(boxes.boxes().size(), 1u);
    }
}

TEST_F(ProductionFixture, FailedBankWriteKeepsTheFileAndIsReported)
{
    Bytes original = bankFile(sizeof(ProductionType), {makeType("甲", {101})});
    dir.write("producttype.dat", original);
    VNQCProductionBanks banks;
    banks.loadStandard(1);
    // A bank file held open without sharing cannot be replaced.
    HANDLE lock = CreateFileA(program("producttype.dat").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    MessageBoxInterceptor boxes;
    EXPECT_FALSE(banks.deleteProductionType(0, nullptr));
    // The lock must go before the file is read back below, because it shares reading with no one
    // either.
    CloseHandle(lock);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    // The caption names the file that could not be written.
    EXPECT_EQ(boxes.boxes()[0].caption, "producttype.dat");
    EXPECT_EQ(TempDir::read(program("producttype.dat")), original);
}
