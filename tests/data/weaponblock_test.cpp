// Scenario and user weapon blocks: ids in list order, files written and
// cleaned up, user imports with fresh ids, and damaged blocks refused.
#include "game/data/datapath.h"
#include "game/data/masterdata.h"
#include "game/data/memoryreader.h"
#include "game/data/utility.h"
#include "game/data/weaponblock.h"
#include "tests/data/datafiles.h"
#include "tests/data/weaponblockbytes.h"
#include "tests/support/msgbox.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Runs each test against real master data but in a temporary folder, so the files a block writes
// stay away from the program's own.
class WeaponBlocks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The override decides where dataPath points, so the order matters: the master data is
        // loaded from the bundled folder first, and everything written later goes to the temporary
        // one.
        setDataFolderOverride(bundledProgramFolder());
        master.loadAll(false);
        setDataFolderOverride(folder.path());
        // Both subfolders have to exist before a block is read, since its pictures and battle data
        // are written into them.
        CreateDirectoryA(dataPath("", DataFolderUnit).c_str(), nullptr);
        CreateDirectoryA(dataPath("", DataFolderBattle).c_str(), nullptr);
    }
    void TearDown() override
    {
        // Removes what the test loaded while the override still points to the temporary folder.
        // The override outlives the fixture and has to be set again for the tests that follow.
        blocks.removeScenarioWeapons();
        setDataFolderOverride("");
    }

    // A block of three armaments (their stored ids ignored) and one unit
    // type whose second slot names an armament nobody has; the further unit
    // types (ids given) follow it with pictures of their own.
    std::vector<uint8_t> scenarioBlock(const std::vector<int>& moreTypes = {})
    {
        // The layout is a count and the armaments, a count and the unit types, then six icon sets
        // with a count each. The damaged-block test computes offsets from this layout, so the two
        // must change together.
        std::vector<uint8_t> b;
        appendU32(b, 3);
        for (const char* sub : {"甲", "乙", "丙"}) appendRecord(b, blockArmament("試製砲", sub));
        appendU32(b, static_cast<uint32_t>(1 + moreTypes.size()));
        // The first slot names the second armament in the list, so it must resolve to the second
        // id given out.
        UnitTypeRecord t = blockUnitType(5003, "試製戦車", "試製砲", "乙");
        t.pictureId = 20001;
        std::strcpy(t.weapons[1].name, "存在しない砲");
        t.typeIcon16 = 20500;
        RealFightRecord battle{};
        battle.spriteNumber = 20007;
        appendUnitTypeEntry(b, t, {'B', 'M'}, battle, {1, 2, 3}, {'t', 'x', 't'});
        for (int id : moreTypes)
            appendUnitTypeEntry(b, blockUnitType(id, "試製車", "試製砲", "甲"), {'P'}, RealFightRecord{}, {}, {});
        // Only the first set has an icon. Its number 20500 is the one the unit type carries in
        // typeIcon16.
        for (int set = 0; set < 6; ++set) {
            appendU32(b, set == 0 ? 1 : 0);
            if (set == 0) {
                appendU32(b, 20500);
                appendBytes(b, {'i', 'c'});
            }
        }
        return b;
    }

    // Declaration order matters: blocks works on master and battles and must be built after them,
    // and the folder is destroyed last.
    TempDataFolder folder;
    MessageBoxInterceptor boxes;
    VNQCMasterData master;
    VNQCRealFightData battles;
    VNQCWeaponBlocks blocks{master, battles};
};

}  // namespace

TEST_F(WeaponBlocks, ScenarioBlockGivesIdsInListOrderAndWritesItsFiles)
{
    const std::vector<uint8_t> block = scenarioBlock();
    const std::vector<UnmatchedArmament> unmatched = blocks.readScenarioWeaponsFromMemory(block.data(), block.size());
    ASSERT_EQ(master.scenarioArmaments().size(), 3u);
    // Ids start at 20000 and follow the list, so the three armaments become 20000, 20001 and
    // 20002.
    EXPECT_STREQ(master.armament(20000)->subName, "甲");
    EXPECT_STREQ(master.armament(20002)->subName, "丙");
    const UnitTypeRecord* t = master.unitType(5003);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->weapons[0].armamentId, 20001);
    // A slot whose armament is not found gets id 0; the block still loads.
    EXPECT_EQ(t->weapons[1].armamentId, 0);
    // The unmatched name goes to the caller; the block shows nothing itself.
    ASSERT_EQ(unmatched.size(), 1u);
    EXPECT_EQ(unmatched[0].name, "存在しない砲");
    EXPECT_EQ(unmatched[0].subName, "");
    EXPECT_EQ(unmatched[0].unitTypeName, "試製戦車");
    EXPECT_TRUE(boxes.boxes().empty());
    ASSERT_NE(battles.record(5003), nullptr);
    // The picture file is named after the unit type's id 5003, not after the 20001 in pictureId,
    // while the battle data file takes its number from spriteNumber.
    EXPECT_EQ(TempDir::read(dataPath("g05003.bmp", DataFolderUnit)), (std::vector<uint8_t>{'B', 'M'}));
    EXPECT_EQ(TempDir::read(dataPath("g20007.dat", DataFolderBattle)), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(TempDir::read(dataPath("gwt20500_16.bmp", DataFolderUnit)).size(), 2u);
    // Picture, battle data, icon, and the text that also belongs to the unit type.
    EXPECT_EQ(blocks.writtenFiles().size(), 4u);

    // Written back, the block reads again to the same weapons.
    const std::string path = folder.file("block.bin");
    {
        // The inner scope closes the file before it is read back.
        ktCFile out(path.c_str(), ktCFile::Rewrite);
        blocks.writeScenarioWeapons(out);
    }
    const std::vector<uint8_t> again = TempDir::read(path);
    // An empty master is enough, since a scenario block brings its armaments along with its unit
    // types.
    VNQCMasterData other;
    VNQCRealFightData otherBattles;
    VNQCWeaponBlocks second(other, otherBattles);
    second.readScenarioWeaponsFromMemory(again.data(), again.size());
    EXPECT_EQ(other.scenarioArmaments().size(), 3u);
    ASSERT_NE(other.unitType(5003), nullptr);
    EXPECT_STREQ(other.unitType(5003)->name, "試製戦車");
    EXPECT_EQ(otherBattles.record(5003)->spriteNumber, 20007);
}

TEST_F(WeaponBlocks, CleanUpDeletesOnlyTheFilesItWrote)
{
    // Same folder and same naming pattern as the block's own picture, so a clean-up that went by
    // name pattern would delete it too.
    const std::string foreign = dataPath("g09999.bmp", DataFolderUnit);
    ASSERT_TRUE(replaceFileContents(foreign, "someone else's"));
    const std::vector<uint8_t> block = scenarioBlock();
    blocks.readScenarioWeaponsFromMemory(block.data(), block.size());
    blocks.removeScenarioWeapons();
    EXPECT_TRUE(master.scenarioArmaments().empty());
    EXPECT_EQ(master.unitType(5003), nullptr);
    EXPECT_FALSE(fileExists(dataPath("g05003.bmp", DataFolderUnit)));
    EXPECT_FALSE(fileExists(dataPath("g20007.dat", DataFolderBattle)));
    EXPECT_TRUE(fileExists(foreign));
}

TEST_F(WeaponBlocks, DamagedScenarioBlocksAreRefusedAndAddNothing)
{
    const std::vector<uint8_t> good = scenarioBlock();
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> hugeCount = good;
    // The count is little endian and its top byte stays 0, so it promises 0x00FFFFFF = 16777215
    // armaments.
    hugeCount[0] = 0xFF, hugeCount[1] = 0xFF, hugeCount[2] = 0xFF;
    std::vector<uint8_t> hugeRecord = good;
    // Offset 4 is where the size of the first armament starts, and 3 more is its highest byte.
    hugeRecord[4 + 3] = 0x7F;  // first armament's record size
    std::vector<uint8_t> standardId = good;
    // Skips the armament count, three armaments of 54 bytes with their size fields, the unit type
    // count and the size of the first type. The id lies 2 bytes into the record, and both of its
    // bytes are replaced to make it 12.
    const size_t typeAt = 4 + 3 * 54 + 4 + 4;
    standardId[typeAt + 2] = 12, standardId[typeAt + 3] = 0;
    // Broken after the first unit type, which alone would load.
    const std::vector<uint8_t> twoTypes = scenarioBlock({5004});
    // Five empty sets take 20 bytes, and the filled one takes count, number, length and 2 bytes of
    // data: 34 in all. Cutting 5 more ends the block inside the second unit type's entry.
    const size_t iconBytes = 5 * 4 + 4 + 4 + 4 + 2;
    const std::vector<uint8_t> cutInSecond(twoTypes.begin(), twoTypes.end() - iconBytes - 5);
    const Case cases[] = {
        {"cut", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
        {"huge count", hugeCount},
        {"huge record", hugeRecord},
        {"unit type outside the scenario range", standardId},
        {"second unit type outside the scenario range", scenarioBlock({12})},
        {"the same unit type twice", scenarioBlock({5003})},
        {"cut inside the second unit type", cutInSecond},
    };
    for (const Case& k : cases) {
        // Fresh objects for each case, so anything found in them afterwards came from the refused
        // block.
        VNQCMasterData data;
        VNQCRealFightData fights;
        VNQCWeaponBlocks b(data, fights);
        try {
            b.readScenarioWeaponsFromMemory(k.bytes.data(), k.bytes.size());
            ADD_FAILURE() << k.name;
        } catch (ktCError* e) {
            // Errors are thrown as pointers, and whoever catches one has to delete it.
            delete e;
        }
        EXPECT_TRUE(data.standardUnitTypes().empty()) << k.name;  // never a standard type from a map
        EXPECT_TRUE(data.scenarioUnitTypes().empty()) << k.name;
        EXPECT_TRUE(data.scenarioArmaments().empty()) << k.name;
        EXPECT_EQ(fights.record(5003), nullptr) << k.name;
        // A refused block must also take back files it had already written, as could happen for
        // the first unit type when only the second is broken.
        EXPECT_TRUE(b.writtenFiles().empty()) << k.name;
        EXPECT_FALSE(fileExists(dataPath("g05003.bmp", DataFolderUnit))) << k.name;
        EXPECT_FALSE(fileExists(dataPath("g20007.dat", DataFolderBattle))) << k.name;
    }
    // The reader reports by throwing and leaves it to the caller to show a message.
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(WeaponBlocks, AFileThatCannotBeWrittenTakesTheBlocksOtherFilesWithIt)
{
    // A folder where the second unit type's picture goes.
    std::string blocked;
    int variant = 0;
    // Asks for the path by the same function that names the pictures, so the obstacle stays in the
    // right place if the naming changes. A file cannot be created where a folder of that name
    // exists.
    unitPictureFile(blocked, variant, blockUnitType(5004, "試製車", "試製砲", "甲"));
    ASSERT_TRUE(CreateDirectoryA(blocked.c_str(), nullptr)) << blocked;
    const std::vector<uint8_t> block = scenarioBlock({5004});
    try {
        blocks.readScenarioWeaponsFromMemory(block.data(), block.size());
        ADD_FAILURE() << "the block loaded without its picture";
    } catch (ktCError* e) {
        delete e;
    }
    RemoveDirectoryA(blocked.c_str());
    EXPECT_TRUE(master.scenarioArmaments().empty());
    EXPECT_TRUE(master.scenarioUnitTypes().empty());
    // The first unit type is sound by itself, but it goes with the rest: a block is loaded whole
    // or not at all.
    EXPECT_EQ(battles.record(5003), nullptr);
    EXPECT_TRUE(blocks.writtenFiles().empty());
    for (const char* name : {"g05003.bmp", "gwt20500_16.bmp"})
        EXPECT_FALSE(fileExists(dataPath(name, DataFolderUnit))) << name;
    EXPECT_FALSE(fileExists(dataPath("g20007.dat", DataFolderBattle)));
}

TEST_F(WeaponBlocks, TheCleanUpTakesTheBattleRecordsOfTheScenarioTypes)
{
    const std::vector<uint8_t> block = scenarioBlock({5004});
    blocks.readScenarioWeaponsFromMemory(block.data(), block.size());
    ASSERT_NE(battles.record(5003), nullptr);
    ASSERT_NE(battles.record(5004), nullptr);
    blocks.removeScenarioWeapons();
    EXPECT_EQ(battles.record(5003), nullptr);
    // Unit type 5004 had an empty battle record in the block; it must be removed like the filled
    // one.
    EXPECT_EQ(battles.record(5004), nullptr);
    // Read again, the block is whole once more.
    blocks.readScenarioWeaponsFromMemory(block.data(), block.size());
    // The counts equal those of a single load. Anything left from the first would show as a larger
    // count or make the second read refuse ids 5003 and 5004 as duplicates.
    EXPECT_EQ(master.scenarioUnitTypes().size(), 2u);
    EXPECT_EQ(master.scenarioArmaments().size(), 3u);
}

TEST_F(WeaponBlocks, SubNamesAreMadeUnique)
{
    const int first = blocks.addArmament(blockArmament("試製砲", "甲"), 1);
    const int second = blocks.addArmament(blockArmament("試製砲", "甲"), 1);
    const int longSub = blocks.addArmament(blockArmament("試製砲", "ABCDEFGH"), 1);
    const int longAgain = blocks.addArmament(blockArmament("試製砲", "ABCDEFGH"), 1);
    EXPECT_EQ(first, 20000);
    EXPECT_EQ(second, 20001);
    // The second equal sub name gets a digit appended. The eight letters below would grow to nine
    // that way, and there the whole sub name is replaced by TYPE0.
    EXPECT_STREQ(master.armament(second)->subName, "甲0");
    EXPECT_STREQ(master.armament(longSub)->subName, "ABCDEFGH");
    EXPECT_STREQ(master.armament(longAgain)->subName, "TYPE0");
}

TEST_F(WeaponBlocks, UserBlockKindsAndImportWithFreshIds)
{
    // The last two characters of the magic are the kind; beyond 4 it is unknown and gives -1.
    EXPECT_EQ(VNQCWeaponBlocks::userWeaponKind("VNQWPN00"), 0);
    EXPECT_EQ(VNQCWeaponBlocks::userWeaponKind("VNQWPN04"), 4);
    EXPECT_EQ(VNQCWeaponBlocks::userWeaponKind("VNQWPN05"), -1);

    // A kind-4 block of two types that transform into each other; the
    // first one's slot holds a missile launcher whose missile is the second.
    std::vector<uint8_t> b(std::begin("VNQWPN04"), std::begin("VNQWPN04") + 8);
    appendU32(b, 2);
    for (int k = 0; k < 2; ++k) {
        UnitTypeRecord t{};
        t.id = static_cast<uint16_t>(12000 + k);
        std::strcpy(t.name, k ? "試作誘導弾" : "試作発射機");
        // A transform target is stored as the id plus one: the first type holds 12002 and means
        // 12001, the second holds 12001 and means 12000.
        t.transformTarget = static_cast<uint16_t>(12000 + (1 - k) + 1);
        std::strcpy(t.weapons[0].name, "試作発射筒");
        // An id from the exporting machine. The import has to replace it with the id of the
        // armament that follows in the entry.
        t.weapons[0].armamentId = 40123;
        appendRecord(b, t);
        appendU32(b, sizeof(ArmamentRecord));
        // Five slots, each a flag and, if that is 1, the bare record. The record size was written
        // once in front of them, so it is not repeated here.
        for (int s = 0; s < 5; ++s) {
            appendU32(b, s == 0 ? 1 : 0);
            if (s == 0) {
                ArmamentRecord a = blockArmament("試作発射筒", "");
                // Unlike the transform target, this is the plain id without the added one.
                a.missileUnit = 12001;
                const auto* p = reinterpret_cast<const uint8_t*>(&a);
                b.insert(b.end(), p, p + sizeof a);
            }
        }
        appendU32(b, k == 0 ? 1 : 0);  // one picture file for the first
        if (k == 0) {
            appendU32(b, 0);
            appendBytes(b, {'B', 'M', 'x'});
        }
        appendU32(b, 0);  // no battle record
        appendU32(b, 0);  // no battle data
        appendU32(b, 1);
        // Six icon blobs in a fixed order, empty ones included. Index 1 is the 32-pixel type icon.
        for (int icon = 0; icon < 6; ++icon) appendBytes(b, icon == 1 ? std::vector<uint8_t>{'i'} : std::vector<uint8_t>{});
        appendBytes(b, {'d'});
    }
    VNQCMemoryReader in(b.data(), b.size());
    std::vector<uint32_t> pairs;
    ASSERT_TRUE(blocks.importUserWeapons(in, pairs));
    ASSERT_EQ(pairs.size(), 2u);
    // Each pair holds the new id in its high 16 bits and the id from the block in its low 16, in
    // the order of the block's entries.
    const int a = pairs[0] >> 16, c = pairs[1] >> 16;
    EXPECT_EQ(pairs[0] & 0xFFFF, 12000u);
    const UnitTypeRecord* launcher = master.unitType(a);
    const UnitTypeRecord* missile = master.unitType(c);
    ASSERT_NE(launcher, nullptr);
    ASSERT_NE(missile, nullptr);
    // The links must follow the new ids. The first type refers to one that comes later in the
    // block, so its target can only be settled once the second has an id.
    EXPECT_EQ(launcher->transformTarget, c + 1);
    EXPECT_EQ(missile->transformTarget, a + 1);
    const ArmamentRecord* launcherArm = master.armament(launcher->weapons[0].armamentId);
    ASSERT_NE(launcherArm, nullptr);
    EXPECT_EQ(launcherArm->missileUnit, c);
    // Numbers for user files start at 20000, and the import assigns them anew rather than keeping
    // those in the block.
    EXPECT_GE(launcher->pictureId, 20000);
    EXPECT_GE(launcher->typeIcon32, 20000);
    EXPECT_TRUE(fileExists(userIconFile(1, launcher->typeIcon32)));
    EXPECT_NE(launcher->typeIcon32, missile->typeIcon32);  // each got its own file number
    EXPECT_NE(launcher->descriptionId, missile->descriptionId);
    EXPECT_TRUE(blocks.writtenFiles().empty());  // user files are never cleaned up

    // Exported again and imported, the pair stays linked under newer ids.
    const std::string path = folder.file("export.bin");
    {
        ktCFile out(path.c_str(), ktCFile::Rewrite);
        blocks.writeUserWeaponBlock(out, {a, c});
    }
    const std::vector<uint8_t> exported = TempDir::read(path);
    VNQCMemoryReader again(exported.data(), exported.size());
    ASSERT_TRUE(blocks.importUserWeapons(again, pairs));
    // Still two: the import replaces the contents of pairs instead of adding to them.
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(master.unitType(pairs[0] >> 16)->transformTarget, (pairs[1] >> 16) + 1);

    // A cut block adds nothing; an unknown magic imports nothing and succeeds.
    const size_t before = master.userUnitTypes().size();
    // Only the end is missing, so the first entry is complete, and still it must not be added.
    // User imports report this by returning false, where the scenario reader throws.
    VNQCMemoryReader cut(exported.data(), exported.size() - 10);
    EXPECT_FALSE(blocks.importUserWeapons(cut, pairs));
    EXPECT_EQ(master.userUnitTypes().size(), before);
    const char unknown[] = "VNQWPN99";
    VNQCMemoryReader none(unknown, 8);
    EXPECT_TRUE(blocks.importUserWeapons(none, pairs));
    EXPECT_TRUE(pairs.empty());
}

TEST_F(WeaponBlocks, ProductionTypeImportCarriesItsUserWeaponsUnderFreshIds)
{
    // A user unit type of this machine, exported with a production type.
    UnitTypeRecord own{};
    own.id = 10000;
    own.enabled = 1;
    std::strcpy(own.name, "輸出用戦車");
    ASSERT_TRUE(master.addUnitType(own));
    const int standard = master.standardUnitTypes().front().id;
    ProductionType record{};
    std::strcpy(record.name, "輸出");
    record.set(standard);
    record.set(10000);
    const std::string path = folder.file("export.upd");
    {
        ktCFile out(path.c_str(), ktCFile::Rewrite);
        // The production file is a 16-byte magic, the record size, the record, and then the user
        // weapon block directly behind it.
        out.write(productionFileMagic, 16);
        const uint32_t size = sizeof record;
        out.write(&size, 4);
        out.write(&record, sizeof record);
        blocks.writeUserWeaponBlock(out, {10000});
    }

    VNQCProductionBanks banks;
    banks.loadUser(1);  // normal play
    VNQCWeaponBlockImport importer(blocks, master, battles, folder.path(), folder.file("unitdata.dat"));
    ASSERT_EQ(banks.importProductionType(path, VNQCProductionBanks::userSlotFirst, master, nullptr, &importer), 1);
    // Lists the ids as the exporter knew them, which is what has to be translated in the
    // production type.
    ASSERT_EQ(importer.carriedIds(), std::vector<int>{10000});

    const ProductionType* stored = banks.slot(VNQCProductionBanks::userSlotFirst);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->has(standard));
    EXPECT_FALSE(stored->has(10000));  // the exporter's id is not ours
    int fresh = -1;
    // The new id is not known in advance, so it is searched among those above the exporter's
    // 10000, which is already taken on this machine.
    for (int id = 10001; id < 15000; ++id) {
        if (stored->has(id)) fresh = id;
    }
    ASSERT_GT(fresh, 10000);
    ASSERT_NE(master.unitType(fresh), nullptr);
    EXPECT_STREQ(master.unitType(fresh)->name, "輸出用戦車");
    // The user master files and the battle-animation file are written again.
    EXPECT_TRUE(fileExists(folder.file("uweapon.dat")));
    EXPECT_TRUE(fileExists(folder.file("uwarm.dat")));
    EXPECT_TRUE(fileExists(folder.file("unitdata.dat")));
}

TEST_F(WeaponBlocks, ADamagedUserBlockCarriesNothing)
{
    std::vector<uint8_t> b(std::begin("VNQWPN04"), std::begin("VNQWPN04") + 8);
    appendU32(b, 3);  // three entries promised, none there
    const std::string path = folder.file("cut.bin");
    {
        ktCFile out(path.c_str(), ktCFile::Rewrite);
        out.write(b.data(), static_cast<uint32_t>(b.size()));
    }
    ktCFile in(path.c_str(), ktCFile::ReadOnly);
    VNQCWeaponBlockImport importer(blocks, master, battles, folder.path(), folder.file("unitdata.dat"));
    // The importer works in two steps, read and then commit. A damaged block ends the first one
    // quietly with nothing collected.
    importer.read(in);
    EXPECT_TRUE(importer.carriedIds().empty());
    std::vector<int> ids;
    const size_t before = master.userUnitTypes().size();
    // Having nothing to add counts as success, so the production type itself can still be
    // imported. The master files are then not rewritten either.
    EXPECT_TRUE(importer.commit(ids));
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(master.userUnitTypes().size(), before);
    EXPECT_FALSE(fileExists(folder.file("uweapon.dat")));
}

TEST_F(WeaponBlocks, AnExportedProductionTypeCarriesTheFilesOfItsUserWeapons)
{
    UnitTypeRecord own{};
    own.id = 10000;
    own.enabled = 1;
    own.typeIcon32 = 20000;
    std::strcpy(own.name, "輸出用偵察車");
    ASSERT_TRUE(master.addUnitType(own));
    const std::vector<uint8_t> icon{'i', 'c', 'o', 'n'};
    // The record holds only the icon's number. The file must exist for the export to have its
    // bytes to pack.
    ASSERT_TRUE(replaceFileContents(userIconFile(1, 20000), std::string(icon.begin(), icon.end())));
    ProductionType record{};
    std::strcpy(record.name, "輸出");
    record.set(10000);
    VNQCProductionBanks banks;
    // User index 0 is the same entry as slot userSlotFirst, which is exported below.
    banks.setUserProductionType(0, record);
    const std::string path = folder.file("export.upd");
    ASSERT_TRUE(banks.exportProductionType(path, VNQCProductionBanks::userSlotFirst, master, blocks, nullptr));

    ktCFile in(path.c_str(), ktCFile::ReadOnly);
    // Skips the magic, the size field and the record, and so lands on the weapon block.
    in.seek(16 + 4 + sizeof(ProductionType), ktCFile::FromStart);
    int kind = -1;
    // Returns the number of entries and sets the kind; exports are written as kind 4.
    ASSERT_EQ(blocks.readUserWeaponHeader(in, kind), 1);
    EXPECT_EQ(kind, 4);
    UserWeaponEntry entry;
    ASSERT_TRUE(blocks.readUserWeaponEntry(in, entry, kind));
    EXPECT_STREQ(entry.type.name, "輸出用偵察車");
    EXPECT_EQ(entry.icons[1], icon);  // the 32-pixel type icon travels with it
    EXPECT_TRUE(entry.icons[0].empty());
    // The single entry must end exactly at the end of the file; a difference would mean that
    // writer and reader disagree about the layout.
    EXPECT_EQ(in.position(), in.size());
}
