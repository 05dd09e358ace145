// The start-up data bundled with the program, read through the game's own
// readers from the build's program folder.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "datafiles.h"
#include "game/battleanim/realfightdata.h"
#include "game/data/anthemlist.h"
#include "game/data/datapath.h"
#include "game/data/keyvaluetext.h"
#include "game/data/masterdata.h"
#include "game/data/productiontype.h"
#include "game/data/ratiopresets.h"
#include "game/data/ruleslots.h"
#include "game/data/vocabulary.h"
#include "tests/support/tempdir.h"

namespace {

// The folder override is global, so it is set before each test and cleared after it; otherwise
// later tests in the same process would read the bundled files too.
class BundledData : public ::testing::Test {
protected:
    void SetUp() override { setDataFolderOverride(bundledProgramFolder()); }
    void TearDown() override { setDataFolderOverride(""); }

    // Returns the file's bytes as a string, so that it can be compared with the text a writer
    // would produce for the same data.
    static std::string fileText(const std::string& path)
    {
        auto bytes = TempDir::read(path);
        return {bytes.begin(), bytes.end()};
    }
};

}  // namespace

TEST_F(BundledData, RuleSlotsAreNamedAndInTheWritersForm)
{
    struct Case {
        int playMode;
        int slots;
        const char* file;
    } cases[] = {{1, 4, "class%d.rul"}, {0, 1, "simple.rul"}};
    // Mode 1 has four numbered files and mode 0 a single one. "simple.rul" has no %d, so the slot
    // number passed to snprintf is simply ignored there.
    for (const auto& c : cases) {
        VNQCRuleSlots slots;
        slots.load(c.playMode);
        for (int i = 0; i < c.slots; ++i) {
            const RuleSlot& slot = slots.slot(i);
            EXPECT_FALSE(slot.name.empty()) << i;
            int on = 0;
            for (int r = 0; r < ruleCount; ++r) {
                EXPECT_LE(slot.rules.rules[r], 1) << i << " rule " << r;
                // Counts the rules that are on, so that a file which sets nothing at all fails the
                // check after the loop.
                on += slot.rules.isOn(r);
            }
            EXPECT_GT(on, 0) << i;
            // Every line is a key line: the file reads back to the same text.
            char name[32];
            std::snprintf(name, sizeof name, c.file, i);
            // Writing the loaded slot out again must give the same text. A misspelt or unknown key
            // would be lost in loading and show up here as a difference.
            EXPECT_EQ(fileText(dataPath(name, DataFolderRule)), VNQCRuleSlots::slotFileText(slot)) << name;
        }
    }
    VNQCRuleSlots slots;
    // The bundled files fill slots 0 to 3 in this mode, so slot 4 is the first that belongs to the
    // user.
    slots.load(1);
    EXPECT_TRUE(slots.slot(0).rules.isOn(1));     // ZOC
    EXPECT_FALSE(slots.slot(0).rules.isOn(2));    // not its longer neighbour
    EXPECT_TRUE(slots.slot(4).name.empty());      // user slots start empty
}

TEST_F(BundledData, DefaultPresetsAddUpToHundredAsStored)
{
    VNQCRatioPresets presets;
    presets.load();
    std::set<std::string> names;
    for (int number = 0; number < 4; ++number) {
        const RatioPreset* preset = presets.find(number);
        ASSERT_NE(preset, nullptr);
        // The sum alone cannot tell whether the file holds balanced numbers or loading made them
        // so; the text comparison below settles that.
        EXPECT_EQ(preset->air + preset->land + preset->sea, 100);
        EXPECT_GT(preset->land, 0);
        names.insert(preset->name);
        // Stored already balanced, in the writer's form.
        EXPECT_EQ(fileText(VNQCRatioPresets::presetPath(number)), VNQCRatioPresets::presetFileText(*preset));
    }
    // A set drops duplicates, so four entries mean four different names.
    EXPECT_EQ(names.size(), 4u);
}

TEST_F(BundledData, AnthemsNameWavesThatExist)
{
    VNQCAnthemList anthems;
    anthems.load();
    ASSERT_EQ(anthems.names().size(), 8u);
    for (std::size_t i = 0; i < anthems.waves().size(); ++i) {
        auto wave = TempDir::read(dataPath(anthems.waves()[i].c_str(), DataFolderProgram));
        // 44 bytes is the length of the plain RIFF header, so this also keeps the fixed offsets
        // read below inside the file.
        ASSERT_GT(wave.size(), 44u) << anthems.waves()[i];
        EXPECT_EQ(std::memcmp(wave.data(), "RIFF", 4), 0);
        EXPECT_EQ(std::memcmp(wave.data() + 8, "WAVEfmt ", 8), 0);
        std::uint16_t format, channels, bits;
        std::uint32_t rate, dataSize;
        // The fields are copied out because the byte buffer promises no alignment. The offsets
        // hold only when a 16-byte format chunk is followed directly by the data chunk.
        std::memcpy(&format, wave.data() + 20, 2);
        std::memcpy(&channels, wave.data() + 22, 2);
        std::memcpy(&rate, wave.data() + 24, 4);
        std::memcpy(&bits, wave.data() + 34, 2);
        std::memcpy(&dataSize, wave.data() + 40, 4);
        EXPECT_EQ(format, 1);
        EXPECT_EQ(channels, 1);
        EXPECT_EQ(bits, 16);
        // The samples must reach exactly to the end of the file, so neither a cut file nor one
        // with further chunks passes.
        EXPECT_EQ(dataSize + 44, wave.size());
        // One channel of 16 bits takes two bytes a sample: 441000 bytes at 22050 Hz last 441000 /
        // 44100 = 10 seconds.
        double seconds = static_cast<double>(dataSize) / (rate * 2);
        EXPECT_GT(seconds, 2.0) << anthems.waves()[i];
        EXPECT_LT(seconds, 15.0) << anthems.waves()[i];
    }
}

TEST_F(BundledData, ProductionTypesNameProducibleUnitTypesOfTheirMasterData)
{
    for (int playMode : {0, 1}) {
        VNQCMasterData data;
        // The unit types must come from the same play mode as the production types, since the ids
        // are looked up in this data below.
        data.loadAll(isSimplePlay(playMode));
        VNQCProductionBanks banks;
        banks.loadStandard(playMode);
        ASSERT_EQ(banks.standard().size(), 8u) << playMode;
        std::set<std::string> names;
        for (const ProductionType& type : banks.standard()) {
            // The name is a fixed-size field that might lack its terminator. strnlen stops at the
            // field's end, and the check after it then demands that a terminator is there.
            std::string name(type.name, strnlen(type.name, sizeof type.name));
            ASSERT_LT(name.size(), sizeof type.name);
            names.insert(name);
            int count = 0;
            bool land = false, sea = false, air = false;
            for (int id = 0; id < productionUnitIdCount; ++id) {
                if (!type.has(id))
                    continue;
                ++count;
                const UnitTypeRecord* unit = data.unitType(id);
                ASSERT_NE(unit, nullptr) << name << " " << id;
                EXPECT_TRUE(unit->enabled) << name << " " << id;
                // A mobile form comes with its deployed form.
                if (unit->hasTransformTarget()) {
                    EXPECT_TRUE(type.has(unit->transformTargetId())) << name << " " << id;
                }
                // Layer 3 counts as land, 4 and above as sea, 2 and below as air, so every unit
                // falls into exactly one group and each production type must offer all three.
                land = land || unit->layer() == 3;
                sea = sea || unit->layer() >= 4;
                air = air || unit->layer() <= 2;
            }
            EXPECT_GE(count, 12) << name;
            EXPECT_TRUE(land && sea && air) << name;
        }
        EXPECT_EQ(names.size(), 8u);
        VNQCProductionBanks user;
        user.loadUser(playMode);
        // The user bank holds its 100 entries whether or not the player has stored any.
        EXPECT_EQ(user.user().size(), 100u);
    }
}

TEST_F(BundledData, BattleRecordsCoverEveryUnitType)
{
    VNQCMasterData data;
    data.loadAll(false);
    std::vector<uint16_t> ids;
    for (const UnitTypeRecord& type : data.standardUnitTypes())
        ids.push_back(type.id);
    auto bytes = TempDir::read(dataPath("unitdata.dat", DataFolderBattle));
    // The file is a 16-byte head followed by whole records. The remainder is checked first,
    // because the division below would round a partial record away.
    ASSERT_EQ((bytes.size() - 16) % sizeof(RealFightRecord), 0u);
    ASSERT_EQ((bytes.size() - 16) / sizeof(RealFightRecord), ids.size());

    VNQCRealFightData records;
    records.load(dataPath("unitdata.dat", DataFolderBattle), dataPath("uunitdata.dat", DataFolderBattle), ids, true);
    ASSERT_EQ(records.bank(0).size(), ids.size());  // none had to be filled in
    for (const UnitTypeRecord& type : data.standardUnitTypes()) {
        const RealFightRecord* record = records.record(type.id);
        ASSERT_NE(record, nullptr) << type.id;
        // Each record is expected to use the unit type's own id as its sprite number.
        EXPECT_EQ(record->spriteNumber, type.id);
        EXPECT_LE(record->unitKind, 39) << type.id;
        EXPECT_EQ(record->reserved, 0);
        for (int slot = 0; slot < weaponSlotCount; ++slot) {
            int kind = record->weapons[slot].weaponKind;
            EXPECT_LT(kind, 86) << type.id;
            if (!type.hasWeapon(slot)) {
                EXPECT_EQ(kind, 0) << type.id << " slot " << slot;
            }
            int weaponType = type.weaponKind(data, slot);
            // Supply, ECM and engineering weapons may have a zero or a non-zero kind. Any other
            // weapon must have a kind, and a slot without a weapon must have none.
            bool animated = type.hasWeapon(slot) && weaponType != WeaponSupply && weaponType != WeaponEcm &&
                            weaponType != WeaponEngineering;
            if (animated) {
                EXPECT_NE(kind, 0) << type.id << " slot " << slot;
            }
        }
    }
    // Ships, submarines, aircraft and soldiers get different painters.
    EXPECT_NE(records.record(601)->unitKind, records.record(701)->unitKind);
    EXPECT_NE(records.record(101)->unitKind, records.record(411)->unitKind);
}
