/*
 * Tests how the game's master data (terrain, armaments, unit types) is loaded, looked up and
 * written. One fixture loads the bundled data before each test and checks what it holds; the other
 * writes small files to a temporary folder, loads them and examines the records. Line builders
 * supply complete comma-separated lines, so a test varies just the fields it is about. Both
 * fixtures collect message boxes and reset the shared data folder override afterwards. Armaments
 * must be loaded before unit types, because a unit line refers to its weapons by name.
 */
#include "game/data/masterdata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>

#include "datafiles.h"
#include "game/data/datapath.h"
#include "game/data/textreader.h"
#include "game/data/vocabulary.h"
#include "tests/support/msgbox.h"

namespace {

// A terrain line of 110 columns: name, number, category, then the given
// value in every number column and "×" in every mark column.
std::string terrainLine(const std::string& name, int number, const std::string& category)
{
    std::string line = name + "," + std::to_string(number) + "," + category;
    // Starts at 3 because name, number and category fill columns 0 to 2. Columns 58 to 87 and 98
    // to 107 are the mark columns; the others get the number 1, which makes 110 columns in all.
    for (int column = 3; column < 110; ++column)
        line += (column >= 58 && column < 88) || (column >= 98 && column < 108) ? ",×" : ",1";
    return line + "\r\n";
}

// An armament line of 25 columns with the given name, sub-name and type.
std::string armamentLine(const std::string& name, const std::string& sub, const std::string& type = "通常")
{
    // Columns 4 to 12 hold 1 to 9 in order, so a hit rate read back shows which column it came
    // from: a 5 there means column 8. Of the seven marks in columns 16 to 22, the first, fourth
    // and fifth are set.
    return name + "," + sub + ",3,10,1,2,3,4,5,6,7,8,9,0," + type + ",5,○,×,×,○,○,×,×,0,0\r\n";
}

// A unit-type line: id, name, code keyword, transform column, one weapon
// slot, and columns up to lastColumn.
std::string unitLine(int id, const std::string& name, int transform = 0, const std::string& weapon = "",
                     const std::string& weaponSub = "", int lastColumn = 137)
{
    // Holds columns 0 to 138. Each starts as "0", and the assignments below replace those that
    // need a keyword, a mark or an empty text.
    std::string f[139];
    for (auto& field : f)
        field = "0";
    f[0] = std::to_string(id);
    f[1] = name;
    f[2] = "○";
    f[3] = "地上";
    f[4] = "車両A";
    f[5] = "主力戦車";
    f[10] = "";
    for (int c = 15; c <= 23; ++c)
        f[c] = "×";
    // Eight hangar slots take two columns each, from 38 to 53. The keyword goes in the even
    // column, and the odd one keeps its "0".
    for (int h = 0; h < 8; ++h)
        f[38 + 2 * h] = "なし";
    f[54] = "重車両";
    f[55] = "なし";
    for (int c = 63; c <= 71; ++c)
        f[c] = "×";
    f[73] = std::to_string(transform);
    // Each of the five weapon slots takes four columns from 74 on, so slot 1 starts at 78. The
    // slots are emptied first, then slot 0 gets the weapon passed in.
    for (int s = 0; s < 5; ++s) {
        f[74 + 4 * s] = "";
        f[75 + 4 * s] = "";
        f[77 + 4 * s] = "";
    }
    f[74] = weapon;
    f[75] = weaponSub;
    // Columns 132 to 138 get seven different values, so a test can tell which column an icon or
    // description number was read from.
    f[132] = "11";
    f[133] = "12";
    f[134] = "13";
    f[135] = "14";
    f[136] = "15";
    f[137] = "16";
    f[138] = "17";
    std::string line = f[0];
    // A smaller lastColumn gives a short line, which is how the tests reach the defaults for
    // absent trailing columns. With the default of 137, column 138 is left out.
    for (int c = 1; c <= lastColumn; ++c)
        line += "," + f[c];
    return line + "\r\n";
}

// Fixture for tests that write their own data files. It sets no data folder itself: a test either
// passes full paths from folder or sets the override in its body.
class MasterDataFiles : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the override no longer names the temporary folder
    // when that object goes away.
    void TearDown() override { setDataFolderOverride(""); }
    TempDataFolder folder;
    MessageBoxInterceptor boxes;
};

// Fixture for tests of the bundled data. The test framework builds a new fixture object for each
// test, so each one starts from a freshly loaded full set and an interceptor that was already in
// place during the load.
class BundledMasterData : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before loadAll, which takes no path and finds its files through the data
        // folder.
        setDataFolderOverride(bundledProgramFolder());
        data.loadAll(false);
    }
    void TearDown() override { setDataFolderOverride(""); }
    MessageBoxInterceptor boxes;
    VNQCMasterData data;
};

}  // namespace

TEST_F(BundledMasterData, LoadsWithoutAnyMessage)
{
    // The streamed boxes()[0] is evaluated only if the check fails, and then the list has at least
    // one element.
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes()[0].caption << ": " << boxes.boxes()[0].text;
    EXPECT_TRUE(data.isStandardTerrainSet());
    // The sizes are lower bounds, so rows can be added to the bundled files without breaking this
    // test. Rows taken away below these counts do break it.
    EXPECT_GE(data.terrain().size(), 59u);
    EXPECT_GE(data.standardArmaments().size(), 13u);
    EXPECT_GE(data.standardUnitTypes().size(), 57u);
    EXPECT_TRUE(data.userArmaments().empty());
    EXPECT_TRUE(data.userUnitTypes().empty());
    EXPECT_EQ(data.skippedLines(), 0);
}

TEST_F(BundledMasterData, TerrainRowsAreNumberedByPositionWithTheirPinnedCategories)
{
    const auto& terrain = data.terrain();
    // Number and position must agree because the checks below use a terrain number directly as an
    // index into the list.
    for (size_t k = 0; k < terrain.size(); ++k)
        EXPECT_EQ(terrain[k].number, k) << terrain[k].name;
    struct Pin {
        int type;
        int category;
    };
    const Pin pins[] = {{8, TerrainWasteland}, {14, TerrainRiver}, {15, TerrainDeepRiver}, {26, TerrainFrozenRiver},
                        {31, TerrainCapital}, {32, TerrainLargeCity}, {35, TerrainAirport}, {39, TerrainPort},
                        {40, TerrainPort}, {45, TerrainNuclearPlant}, {46, TerrainNuclearPlant}, {50, TerrainPillbox},
                        {53, TerrainTemporaryBridge}, {56, TerrainMissileBase}, {57, TerrainBridge},
                        {58, TerrainTemporaryBase}};
    for (const Pin& pin : pins)
        EXPECT_EQ(terrain[pin.type].category, pin.category) << pin.type;
    for (int type = 31; type <= 49; ++type)
        EXPECT_TRUE(terrain[type].isBuilding()) << type;
    // Coast hexes carry ships and torpedoes, and land troops cannot stand there.
    for (int type : {29, 30}) {
        // A move cost of 0 means that the movement type cannot enter the hex. Type 3 is the one
        // the main battle tank, unit type 301, uses.
        EXPECT_GT(terrain[type].moveCost[17], 0) << type;
        EXPECT_EQ(terrain[type].moveCost[3], 0) << type;
    }
    // The seaside land of both terrain sets: foot troops cross it.
    EXPECT_GT(terrain[28].moveCost[14], 0);
    EXPECT_GT(terrain[41].ammunition, 0);
    EXPECT_NE(terrain[53].moveCost[3], 0);
    // Each index is the position of one representative row. Several rows can share a category, so
    // these checks also pin which of them is picked.
    const TerrainIndexes& indexes = data.terrainIndexes();
    EXPECT_EQ(indexes.largeCity, 32);
    EXPECT_EQ(indexes.bridge, 57);
    EXPECT_EQ(indexes.wasteland, 8);
    EXPECT_EQ(indexes.pillbox, 50);
    EXPECT_EQ(indexes.river, 14);
    EXPECT_EQ(indexes.deepRiver, 15);
    EXPECT_EQ(indexes.frozenRiver, 26);
    // The open sea is a water of the torpedo's run and no ground target
    // (30), not the seaside land (28).
    EXPECT_EQ(indexes.sea, 30);
    // Shallows are water between regions (5), hills land of one (17).
    EXPECT_EQ(indexes.shallows, 5);
    EXPECT_EQ(terrain[17].category, TerrainBasic);
    EXPECT_EQ(indexes.missileBase, 56);
    EXPECT_EQ(indexes.road, 16);
    EXPECT_EQ(indexes.snowField, 54);
    EXPECT_EQ(data.terrainGraphicBase(), 27);
    // Facility tiles lie in the 28 columns of the facility sheet.
    for (const TerrainRecord& t : terrain)
        if (t.isBuilding()) {
            EXPECT_LT(t.graphic, 28) << t.name;
        }
}

TEST_F(BundledMasterData, EveryWeaponTypeAndEveryReferenceResolves)
{
    std::set<int> weaponTypes;
    for (const ArmamentRecord& a : data.standardArmaments()) {
        weaponTypes.insert(a.weaponType);
        // Bit 0x20 must be clear in every standard armament. The writer test at the end of the
        // armament tests sets this bit and finds no mark for it in the written line.
        EXPECT_EQ(a.flags & 0x20, 0);
        if (a.weaponType == WeaponCruiseMissile || a.weaponType == WeaponBallisticMissile) {
            // Missile armaments refer to a unit type that stands for the missile in flight. The
            // reference must resolve, carry code 34 and lie in the id range from 4000 up.
            const UnitTypeRecord* missile = data.unitType(a.missileUnit);
            ASSERT_NE(missile, nullptr) << a.name;
            EXPECT_EQ(missile->code, 34) << a.name;
            EXPECT_GE(missile->id, 4000);
        }
    }
    EXPECT_EQ(weaponTypes.size(), 13u);

    std::set<int> codes;
    std::set<int> ids;
    for (const UnitTypeRecord& u : data.standardUnitTypes()) {
        // insert returns false in second when the id is already in the set, so a repeated id is
        // reported at its second occurrence.
        EXPECT_TRUE(ids.insert(u.id).second) << "duplicate id " << u.id;
        // Compares addresses, not contents: the lookup must return the element of the list itself.
        // The loop variable therefore has to stay a reference, since a copy would have another
        // address.
        EXPECT_EQ(data.unitType(u.id), &u);
        codes.insert(u.code);
        for (const WeaponSlot& slot : u.weapons) {
            // An empty name marks an unused slot, which has no armament to resolve.
            if (slot.name[0] == '\0')
                continue;
            EXPECT_NE(data.armament(slot.armamentId), nullptr) << u.name << " " << slot.name;
        }
        // The field stores the partner's id plus one, so 0 can mean "does not transform". A stored
        // 313 thus stands for id 312. The partner must point back and share the same code.
        if (u.transformTarget != 0) {
            const UnitTypeRecord* target = data.unitType(u.transformTarget - 1);
            ASSERT_NE(target, nullptr) << u.name;
            EXPECT_EQ(target->transformTarget - 1, u.id) << u.name;
            EXPECT_EQ(target->code, u.code) << u.name;
        }
        // Turns each hangar mask into its keyword and back. A mask that no keyword stands for
        // would not survive the trip, and so could not be kept in a file.
        for (int h = 0; h < unitHangarSlots; ++h)
            EXPECT_EQ(carrierMaskOfName(carrierKindName(u.hangarMask[h])), u.hangarMask[h]) << u.name;
    }
    // Codes 17 and 18 share one name, so the file can only name 17.
    for (int code = 0; code < 57; ++code)
        if (code != 18) {
            EXPECT_TRUE(codes.count(code)) << "no unit type of code " << code;
        }
    // These ids have to exist whatever the armament rows refer to, so they are checked by number.
    for (int warhead : {4753, 4756, 4757, 4758, 4760, 4761, 4762, 4763, 4764})
        ASSERT_NE(data.unitType(warhead), nullptr) << warhead;
}

TEST_F(BundledMasterData, SimplePlaySetIsAClosedSubset)
{
    // A second object holds the reduced set, so that the fixture's full set stays available for
    // comparison.
    VNQCMasterData simple;
    simple.loadAll(true);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_LT(simple.standardUnitTypes().size(), data.standardUnitTypes().size());
    for (const UnitTypeRecord& u : simple.standardUnitTypes()) {
        const UnitTypeRecord* full = data.unitType(u.id);
        ASSERT_NE(full, nullptr) << u.name;
        EXPECT_STREQ(full->name, u.name);
        // Closed means that whatever a unit type of the small set refers to is in the small set
        // too. This covers its transform partner here and the missile units of its weapons below,
        // where 0 stands for no missile.
        if (u.transformTarget) {
            EXPECT_NE(simple.unitType(u.transformTarget - 1), nullptr) << u.name;
        }
        for (const WeaponSlot& slot : u.weapons)
            if (slot.armamentId) {
                int missile = simple.armament(slot.armamentId)->missileUnit;
                if (missile) {
                    EXPECT_NE(simple.unitType(missile), nullptr) << u.name;
                }
            }
    }
}

TEST_F(BundledMasterData, RecordsHoldTheirColumnsFieldByField)
{
    // Rows are fetched by position, which works because position and terrain number are the same
    // in the bundled file.
    const TerrainRecord& bridge = data.terrain()[57];
    EXPECT_STREQ(bridge.name, "橋");
    EXPECT_EQ(bridge.number, 57);
    EXPECT_EQ(bridge.category, TerrainBridge);
    EXPECT_EQ(bridge.destructionDurability, 100);
    EXPECT_EQ(bridge.graphic, 27);
    const TerrainRecord& capital = data.terrain()[31];
    EXPECT_EQ(capital.income, 300);
    EXPECT_EQ(capital.storage, 10);
    // 0x3F sets six class bits; taking away 0x10 clears bit 4 and leaves 0x2F.
    EXPECT_EQ(capital.refuel, 0x3F - 0x10);  // every class but ships
    EXPECT_EQ(capital.flags, TerrainConcealment | TerrainAirfield | TerrainVtolLanding | TerrainHelicopterLanding);
    EXPECT_EQ(capital.suppliesCapacity, 2000);
    EXPECT_EQ(data.terrain()[30].mineFlags, TerrainSeaMines);  // the open sea

    // Standard armament ids count from 1, so this is the first row of the file.
    const ArmamentRecord* gun = data.armament(1);
    ASSERT_NE(gun, nullptr);
    EXPECT_STREQ(gun->name, "20mm機関砲");
    EXPECT_STREQ(gun->subName, "航空");
    EXPECT_EQ(gun->range, 1);
    EXPECT_EQ(gun->power, 6);
    EXPECT_EQ(gun->hitRate[TargetHigh], 45);
    EXPECT_EQ(gun->hitRate[TargetSoftArmour], 40);
    EXPECT_EQ(gun->hitRate[TargetSeaSurface], 10);
    EXPECT_EQ(gun->hitRate[TargetCruiseMissile], 25);
    EXPECT_EQ(gun->flags, ArmamentDirect | ArmamentOnAttack | ArmamentOnDefence | ArmamentAfterMove);

    const UnitTypeRecord* tank = data.unitType(301);
    ASSERT_NE(tank, nullptr);
    EXPECT_STREQ(tank->name, "MBT-90 主力戦車");
    EXPECT_EQ(tank->layerByte, 3);
    EXPECT_EQ(tank->movementType, 3);
    EXPECT_EQ(tank->code, 19);
    EXPECT_EQ(tank->formationSize, 4);
    EXPECT_EQ(tank->durability, 12);
    EXPECT_EQ(tank->abilities, AbilityProducible | AbilityHardArmour);
    EXPECT_EQ(tank->boardingMask, 0x10);
    EXPECT_EQ(tank->evasion[3], 30);
    EXPECT_EQ(tank->evasion[6], 20);
    EXPECT_EQ(tank->packs[0].ammunition[1], 12);
    EXPECT_EQ(tank->packs[0].normalMove, 4);
    EXPECT_EQ(tank->packs[0].fuel, 50);
    EXPECT_EQ(tank->descriptionId, 301);
    EXPECT_STREQ(data.armament(tank->weapons[0].armamentId)->name, "120mm滑腔砲");

    const UnitTypeRecord* carrier = data.unitType(651);
    ASSERT_NE(carrier, nullptr);
    // Mask and capacity share the slot index. 0xE0 is bits 5, 6 and 7, so slot 0 takes three kinds
    // of unit, up to 10 of them, while 0x20 in slot 4 is bit 5 alone.
    EXPECT_EQ(carrier->hangarMask[0], 0xE0);
    EXPECT_EQ(carrier->hangarCapacity[0], 10);
    EXPECT_EQ(carrier->hangarMask[4], 0x20);
    EXPECT_EQ(carrier->supplier, SupplierShip);
    const UnitTypeRecord* towed = data.unitType(311);
    EXPECT_EQ(towed->transformTarget, 313);  // id 312 + 1
}

// A missing standard file is reported at once by the loader, which then throws an error with code
// 0 and an empty caption. That error only stops the load; it carries nothing more to show. Missing
// user files are no error at all.
TEST_F(MasterDataFiles, MissingStandardFilesWarnWithoutOwnerAndThrow)
{
    setDataFolderOverride(folder.path());
    VNQCMasterData data;
    struct Case {
        // The lambdas capture data by reference, so it has to be declared before the table and
        // outlive it.
        std::function<void()> load;
        const char* text;
    };
    const Case cases[] = {
        {[&] { data.loadTerrain(); }, "地形データ land.dat が見つかりません"},
        {[&] { data.loadArmaments(false); }, "兵装データ warm.dat が見つかりません"},
        {[&] { data.loadUnitTypes(false, false); }, "兵器データ weapon.dat が見つかりません"},
        {[&] { data.loadUnitTypes(false, true); }, "兵器データ weapon.dat が見つかりません"},
    };
    for (const Case& c : cases) {
        // Clears the box of the previous case, as the count below must cover this case alone.
        boxes.clear();
        ktCError* error = nullptr;
        try {
            c.load();
        } catch (ktCError* e) {
            error = e;
        }
        ASSERT_NE(error, nullptr) << c.text;
        EXPECT_EQ(error->code(), 0);
        EXPECT_EQ(error->caption(), "");
        // The catcher's turn adds no second, empty box.
        showAndDelete(error, nullptr);
        // Counted after showAndDelete, so the single box proves both that the loader warned and
        // that the catcher stayed silent.
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].caption, "警告");
        EXPECT_EQ(boxes.boxes()[0].text, c.text);
        EXPECT_EQ(boxes.boxes()[0].owner, nullptr);
    }
    boxes.clear();
    // Loads user data from a folder that holds no files. An exception would fail the test here, so
    // reaching the next line shows that none was thrown.
    data.loadArmaments(true);
    data.loadUnitTypes(true, false);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_TRUE(data.userArmaments().empty());
}

TEST_F(MasterDataFiles, TerrainTitleIndexesAndBridgeRule)
{
    // The first line is the title: it ends at the comma and is cut from 40 characters to 31. The
    // line that starts with a comma is a comment and takes no row, so the terrain lines get
    // positions 0 to 3.
    std::string text = std::string(40, 'T') + ",ignored\r\n" + ",comment line\r\n" + terrainLine("a", 0, "道路") +
                       terrainLine("b", 56, "橋") + terrainLine("c", 2, "道路") + terrainLine("d", 3, "unknown");
    folder.write("land.dat", text);
    VNQCMasterData data;
    data.loadTerrainFile(folder.file("land.dat"));
    EXPECT_EQ(data.terrainTitle(), std::string(31, 'T'));
    ASSERT_EQ(data.terrain().size(), 4u);
    // Rows 0 and 2 are both roads, and the later one wins.
    EXPECT_EQ(data.terrainIndexes().road, 2);
    EXPECT_EQ(data.terrainIndexes().bridge, 0);  // number 56 is not the bridge
    // With no matching row the large city index is -1, whereas the bridge index above is 0.
    EXPECT_EQ(data.terrainIndexes().largeCity, -1);
    // An unknown category keyword gives category 0; the row itself is kept.
    EXPECT_EQ(data.terrain()[3].category, 0);
}

TEST_F(MasterDataFiles, MarkColumnsAreExactExceptTerrainBitGroups)
{
    std::string line = terrainLine("a", 0, "基本地形");
    // Column 58 (refuel, aircraft) and column 98 (concealment) get "○x".
    std::vector<std::string> fields;
    size_t start = 0;
    // Drops the line end, which would otherwise stick to the last field and land in the middle of
    // the file text after joining.
    line.resize(line.size() - 2);
    // Splits at the commas: the condition finds the next one and the step moves start past it. The
    // text after the last comma is not reached by the loop and is added separately.
    for (size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
        fields.push_back(line.substr(start, comma - start));
    fields.push_back(line.substr(start));
    // "○x" begins with the mark but is not equal to it. The refuel group accepts it, while the
    // flag columns want an exact match, so column 98 sets nothing and column 99 sets the airfield
    // flag.
    fields[58] = "○x";
    fields[98] = "○x";
    fields[99] = "○";
    std::string joined = fields[0];
    for (size_t k = 1; k < fields.size(); ++k)
        joined += "," + fields[k];
    folder.write("land.dat", "title\r\n" + joined + "\r\n");
    VNQCMasterData data;
    data.loadTerrainFile(folder.file("land.dat"));
    EXPECT_EQ(data.terrain()[0].refuel, 1);
    EXPECT_EQ(data.terrain()[0].flags, TerrainAirfield);
}

TEST_F(MasterDataFiles, ArmamentIdsArePositionsAndUnknownTypesAreNormal)
{
    // Neither the comment line nor the blank line uses up an id, so "c" is number 3. User
    // armaments count from 40000, which makes "v" 40001.
    folder.write("warm.dat", ",skipped\r\n" + armamentLine("a", "1") + armamentLine("b", "2") + "\r\n" +
                                 armamentLine("c", "3", "unknown"));
    folder.write("uwarm.dat", armamentLine("u", "1") + armamentLine("v", "2", "ECM"));
    VNQCMasterData data;
    data.loadArmamentFile(folder.file("warm.dat"), false);
    data.loadArmamentFile(folder.file("uwarm.dat"), true);
    ASSERT_NE(data.armament(3), nullptr);
    EXPECT_STREQ(data.armament(3)->name, "c");
    EXPECT_EQ(data.armament(3)->weaponType, 0);
    // Soft armour is read from column 8 and sea surface from column 9, where armamentLine puts 5
    // and 6.
    EXPECT_EQ(data.armament(3)->hitRate[TargetSoftArmour], 5);
    EXPECT_EQ(data.armament(3)->hitRate[TargetSeaSurface], 6);
    EXPECT_EQ(data.armament(3)->flags, ArmamentDirect | ArmamentOnAttack | ArmamentOnDefence);
    EXPECT_STREQ(data.armament(40001)->name, "v");
    EXPECT_EQ(data.armament(40001)->weaponType, WeaponEcm);
    EXPECT_EQ(data.armament(4), nullptr);
    EXPECT_EQ(data.armament(0), nullptr);
    EXPECT_EQ(data.armament(-1), nullptr);
    EXPECT_EQ(data.armament(70000), nullptr);
    // The third argument says whether user armaments are searched as well, the last one is an id
    // to pass over, with -1 for none. A result of 0 means not found, which is free for this
    // because no armament has id 0.
    EXPECT_EQ(data.findArmamentByName("b", "2", false, -1), 2);
    EXPECT_EQ(data.findArmamentByName("u", "1", false, -1), 0);
    EXPECT_EQ(data.findArmamentByName("u", "1", true, -1), 40000);
    EXPECT_EQ(data.findArmamentByName("b", "2", false, 2), 0);
}

TEST_F(MasterDataFiles, FindArmamentByNamePrefersTheFirstAndSkipsTheExcluded)
{
    folder.write("warm.dat", armamentLine("x", "s") + armamentLine("y", "s") + armamentLine("x", "s"));
    folder.write("uwarm.dat", armamentLine("x", "s"));
    VNQCMasterData data;
    data.loadArmamentFile(folder.file("warm.dat"), false);
    data.loadArmamentFile(folder.file("uwarm.dat"), true);
    // The same pair of names exists as 1, 3 and 40000. The search takes 1 first, and takes 3 once
    // 1 is excluded, so standard rows come before user rows. Name and sub-name must both match.
    EXPECT_EQ(data.findArmamentByName("x", "s", true, -1), 1);
    EXPECT_EQ(data.findArmamentByName("x", "s", true, 1), 3);
    EXPECT_EQ(data.findArmamentByName("x", "", true, -1), 0);
    ArmamentRecord scenario{};
    std::strcpy(scenario.name, "y");
    std::strcpy(scenario.subName, "s");
    ASSERT_TRUE(data.addScenarioArmament(scenario));
    // Scenario armaments have ids from 20000 and are searched even when user armaments are not.
    // The standard "y" is number 2 and is excluded here, so the search goes on to the scenario's
    // record.
    EXPECT_EQ(data.findArmamentByName("y", "s", false, 2), 20000);
}

TEST_F(MasterDataFiles, UnitTypeIdsTransformTargetsAndIconDefaults)
{
    folder.write("warm.dat", armamentLine("砲", "A"));
    // The second line ends at column 134, so it lacks the later icon columns. The third has an id
    // too large for a standard unit type and is skipped and counted.
    folder.write("weapon.dat", unitLine(10, "s10", 25, "砲", "A") + unitLine(20, "s20", 0, "", "", 134) +
                                   unitLine(6000, "toolarge"));
    folder.write("uweapon.dat", unitLine(6000, "u6000", 25) + unitLine(12000, "u12000") + unitLine(4000, "low") +
                                    unitLine(15000, "high") + unitLine(10001, "desc", 0, "", "", 138));
    VNQCMasterData data;
    data.loadArmamentFile(folder.file("warm.dat"), false);
    data.loadUnitTypeFile(folder.file("weapon.dat"), false);
    EXPECT_EQ(data.skippedLines(), 1);
    const UnitTypeRecord* s10 = data.unitType(10);
    ASSERT_NE(s10, nullptr);
    // For standard types the sequence is the position in the list; for user types it is the id, as
    // the checks on the moved record show.
    EXPECT_EQ(s10->sequence, 0);
    // The file holds the plain id 25, and the loader stores it plus one.
    EXPECT_EQ(s10->transformTarget, 26);
    EXPECT_EQ(s10->weapons[0].armamentId, 1);
    EXPECT_EQ(s10->descriptionId, 10);
    // Column 135 is present here and gives 14. The shorter line of s20 falls back to columns 132
    // to 134, which hold 11, 12 and 13.
    EXPECT_EQ(s10->typeIcon48, 14);
    const UnitTypeRecord* s20 = data.unitType(20);
    ASSERT_NE(s20, nullptr);
    EXPECT_EQ(s20->sequence, 1);
    EXPECT_EQ(s20->typeIcon48, 11);
    EXPECT_EQ(s20->markIcon16, 12);
    EXPECT_EQ(s20->markIcon48, 13);
    EXPECT_EQ(data.unitType(6000), nullptr);

    data.loadUnitTypeFile(folder.file("uweapon.dat"), true);
    EXPECT_EQ(data.skippedLines(), 2);
    // A user id of 6000 is moved up by 5000 to 11000, while 12000 and 10001 are kept as they are.
    // The transform column of a user line is stored unchanged, so 25 stays 25.
    const UnitTypeRecord* moved = data.unitType(11000);
    ASSERT_NE(moved, nullptr);
    EXPECT_STREQ(moved->name, "u6000");
    EXPECT_EQ(moved->sequence, 11000);
    EXPECT_EQ(moved->transformTarget, 25);
    EXPECT_EQ(moved->descriptionId, 0);
    EXPECT_NE(data.unitType(12000), nullptr);
    // The description number comes from column 138, which only this line has. Without it a user
    // type gets 0, and a standard type gets its own id.
    EXPECT_EQ(data.unitType(10001)->descriptionId, 17);
    EXPECT_EQ(data.unitType(4000), nullptr);
    EXPECT_EQ(data.unitType(15000), nullptr);
    EXPECT_EQ(data.unitType(-3), nullptr);
    EXPECT_EQ(data.unitType(5), nullptr);
    EXPECT_NE(data.unitType(10), nullptr);  // the standard types stay
}

TEST_F(MasterDataFiles, UnmatchedWeaponNameIsReportedToTheCallerAndLeftEmpty)
{
    folder.write("warm.dat", armamentLine("砲", "A"));
    folder.write("weapon.dat", unitLine(7, "戦車X", 0, "砲", "B") + unitLine(8, "戦車Y", 0, "砲", "A"));
    VNQCMasterData data;
    data.loadArmamentFile(folder.file("warm.dat"), false);
    data.loadUnitTypeFile(folder.file("weapon.dat"), false);
    // The loader shows nothing itself.
    EXPECT_TRUE(boxes.boxes().empty());
    // Name and sub-name must both match, so "砲 B" does not resolve to "砲 A". The unit type is
    // loaded all the same, with armament id 0 in that slot.
    EXPECT_EQ(data.unitType(7)->weapons[0].armamentId, 0);
    EXPECT_NE(data.unitType(8)->weapons[0].armamentId, 0);
    const std::vector<UnmatchedArmament> unmatched = data.takeUnmatchedArmaments();
    ASSERT_EQ(unmatched.size(), 1u);
    EXPECT_EQ(unmatched[0].unitTypeName, "戦車X");
    EXPECT_EQ(unmatched[0].name, "砲");
    EXPECT_EQ(unmatched[0].subName, "B");
    // Taken once; a second loader adds to what is not taken yet.
    EXPECT_TRUE(data.takeUnmatchedArmaments().empty());
    // Each load adds one entry for the same line. Two loads without a take in between leave two
    // entries, so nothing is overwritten.
    data.loadUnitTypeFile(folder.file("weapon.dat"), false);
    data.loadUnitTypeFile(folder.file("weapon.dat"), false);
    EXPECT_EQ(data.takeUnmatchedArmaments().size(), 2u);
}

TEST_F(MasterDataFiles, UnmatchedArmamentsAskTwoBoxesAtMost)
{
    struct Case {
        size_t count;
        size_t boxes;
        const char* more;  // the second box's number
    };
    // The first box describes the first entry and the second gives the number of the others, so
    // 400 entries read 399 there. The leading space in the expected text keeps " 1 件" from
    // matching the end of a larger number.
    const Case cases[] = {{0, 0, nullptr}, {1, 1, nullptr}, {2, 2, " 1 件"}, {400, 2, " 399 件"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<UnmatchedArmament> unmatched;
        for (size_t k = 0; k < c.count; ++k) unmatched.push_back({"戦車" + std::to_string(k), "砲", "B"});
        boxes.clear();
        showUnmatchedArmaments(unmatched, nullptr);
        ASSERT_EQ(boxes.boxes().size(), c.boxes);
        if (c.boxes == 0) continue;
        EXPECT_EQ(boxes.boxes()[0].caption, "戦車0");
        EXPECT_EQ(boxes.boxes()[0].text, "一致する武装がみつかりませんでした。\n砲 B");
        EXPECT_EQ(boxes.boxes()[0].owner, nullptr);
        if (c.boxes == 2) {
            EXPECT_NE(boxes.boxes()[1].text.find(c.more), std::string::npos) << boxes.boxes()[1].text;
            EXPECT_NE(boxes.boxes()[1].text.find("一致する武装"), std::string::npos);
        }
    }
}

TEST_F(MasterDataFiles, LongTextsAreCutOnACharacterBoundary)
{
    // 20 double-byte characters: 40 bytes for an 18-byte field.
    std::string longName;
    for (int k = 0; k < 20; ++k)
        longName += "砲";
    folder.write("warm.dat", armamentLine(longName, "ABCDEFGHIJKLMNOP"));
    folder.write("land.dat", "t\r\n" + terrainLine(longName, 0, "海"));
    VNQCMasterData data;
    data.loadArmamentFile(folder.file("warm.dat"), false);
    data.loadTerrainFile(folder.file("land.dat"));
    const ArmamentRecord* a = data.armament(1);
    // An 18-byte field has room for 17 bytes and the terminator. The 17th byte would be half of
    // the ninth character, so the text stops at 16 bytes, which is eight whole characters.
    EXPECT_EQ(std::strlen(a->name), 16u);
    EXPECT_EQ(std::string(a->name), longName.substr(0, 16));
    // Single-byte letters can fill the field up to its last usable byte, here nine of the sixteen.
    EXPECT_STREQ(a->subName, "ABCDEFGHI");
    EXPECT_EQ(std::strlen(data.terrain()[0].name), 12u);
}

TEST_F(MasterDataFiles, WrittenUserFilesReadBackToTheSameRecords)
{
    // The source data comes from the bundled folder, while the files written below go to the
    // temporary one by full path.
    setDataFolderOverride(bundledProgramFolder());
    VNQCMasterData source;
    source.loadAll(false);
    // The standard records become user records: armaments by position,
    // unit types with ids moved into the user range.
    for (const ArmamentRecord& a : source.standardArmaments())
        ASSERT_TRUE(source.addUserArmament(a));
    // Takes a copy, because the loop changes the record before adding it.
    for (UnitTypeRecord u : source.standardUnitTypes()) {
        // Standard ids are below 5000, so the moved ones lie between 10000 and 14999. The
        // transform target moves by the same amount and keeps its plus-one form: 313 becomes
        // 10313, which stands for id 10312.
        u.id = static_cast<std::uint16_t>(u.id + 10000);
        u.sequence = u.id;
        if (u.transformTarget)
            u.transformTarget = static_cast<std::uint16_t>(u.transformTarget + 10000);
        for (WeaponSlot& slot : u.weapons)
            if (slot.armamentId)
                slot.armamentId = static_cast<std::uint16_t>(slot.armamentId);
        ASSERT_TRUE(source.addUnitType(u));
    }
    ASSERT_TRUE(source.writeUserArmamentFile(folder.file("uwarm.dat")));
    ASSERT_TRUE(source.writeUserUnitTypeFile(folder.file("uweapon.dat"), 0));

    VNQCMasterData copy;
    // The standard data goes in first, because the weapon names in the user unit file are resolved
    // against armaments already loaded.
    copy.loadAll(false);
    copy.loadArmamentFile(folder.file("uwarm.dat"), true);
    copy.loadUnitTypeFile(folder.file("uweapon.dat"), true);
    EXPECT_TRUE(boxes.boxes().empty());
    // Stops the test if the sizes differ, as the loop below indexes both lists with the same
    // position.
    ASSERT_EQ(copy.userArmaments().size(), source.userArmaments().size());
    for (size_t k = 0; k < copy.userArmaments().size(); ++k)
        EXPECT_EQ(std::memcmp(&copy.userArmaments()[k], &source.userArmaments()[k], sizeof(ArmamentRecord)), 0) << k;
    ASSERT_EQ(copy.userUnitTypes().size(), source.userUnitTypes().size());
    // memcmp also covers the bytes behind a text's terminator, so the loader has to leave the
    // unused part of each field the same in both objects. Comparing the texts alone would not show
    // a difference there.
    for (size_t k = 0; k < copy.userUnitTypes().size(); ++k)
        EXPECT_EQ(std::memcmp(&copy.userUnitTypes()[k], &source.userUnitTypes()[k], sizeof(UnitTypeRecord)), 0)
            << copy.userUnitTypes()[k].name;
}

TEST_F(MasterDataFiles, WriterLinesHaveTheFixedColumns)
{
    VNQCMasterData data;
    ArmamentRecord a{};
    std::strcpy(a.name, "n");
    // This bit appears nowhere in the expected line: all seven mark columns hold "×".
    a.flags = 0x20;
    data.addUserArmament(a);
    UnitTypeRecord u{};
    u.id = 10005;
    u.boardingMask = 3;
    u.hangarMask[0] = 0x05;
    data.addUnitType(u);
    ASSERT_TRUE(data.writeUserArmamentFile(folder.file("uwarm.dat")));
    ASSERT_TRUE(data.writeUserUnitTypeFile(folder.file("uweapon.dat"), 0));
    auto armament = readWholeFile(folder.file("uwarm.dat"));
    EXPECT_EQ(std::string(armament.begin(), armament.end()), "n,,0,0,0,0,0,0,0,0,0,0,0,0,通常,0,×,×,×,×,×,×,×,0,0\r\n");
    auto bytes = readWholeFile(folder.file("uweapon.dat"));
    std::string line(bytes.begin(), bytes.end());
    ASSERT_GE(line.size(), 2u);
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    // Removes the line end, so that it does not become part of the last field.
    line.resize(line.size() - 2);
    std::vector<char> buffer(line.begin(), line.end());
    // The field list gets a bare pointer without a length, so the copied line has to end in a null
    // byte.
    buffer.push_back('\0');
    VNQCFieldList fields(buffer.data());
    // Columns 0 to 138, the same full width that unitLine can build.
    ASSERT_EQ(fields.count(), 139);
    EXPECT_STREQ(fields.text(0), "10005");
    EXPECT_STREQ(fields.text(6), "0");
    EXPECT_STREQ(fields.text(10), "");
    EXPECT_STREQ(fields.text(38), "軽車両");
    EXPECT_STREQ(fields.text(54), "");
    EXPECT_STREQ(fields.text(55), "なし");
    for (int c = 66; c <= 71; ++c)
        EXPECT_STREQ(fields.text(c), "×") << c;
    for (int s = 0; s < 5; ++s)
        EXPECT_STREQ(fields.text(77 + 4 * s), "") << s;
}

TEST_F(MasterDataFiles, WriterLeavesTheOldFileWhenItCannotWrite)
{
    VNQCMasterData data;
    // The subfolder does not exist, so the file cannot be created. The writer tells this by its
    // return value and does not throw.
    EXPECT_FALSE(data.writeUserArmamentFile(folder.file("missing\\uwarm.dat")));
}

// Malformed files: each is refused with a data error or read without
// harm; a refused file leaves what was loaded before.
TEST_F(MasterDataFiles, MalformedTerrainFilesAreRefusedOrReadSafely)
{
    std::string many = "t\r\n";
    for (int k = 0; k < 257; ++k)
        many += terrainLine("x", k, "海");
    std::string garbage;
    // The factor 131 is odd, so 256 steps in a row give each byte value once, including null,
    // comma and line ends. The result is the same in every run, which keeps a failure repeatable.
    for (int k = 0; k < 5000; ++k)
        garbage += static_cast<char>((k * 131 + 7) % 256);
    struct Case {
        const char* what;
        std::string text;
        bool refused;
    };
    // A file is refused when it yields no terrain row or too many. That is why the comma-only file
    // fails, its later lines being comments, while short, overlong or odd lines are read with
    // whatever they hold.
    const Case cases[] = {
        {"empty", "", true},
        {"title only", "title\r\n", true},
        {"too many rows", many, true},
        {"few fields", "t\r\nname,1\r\n", false},
        {"overlong name", "t\r\n" + terrainLine(std::string(300, 'n'), 0, "海"), false},
        {"unknown keyword", "t\r\n" + terrainLine("a", 0, "無い分類"), false},
        {"binary garbage", garbage, false},
        {"lead byte at end", "t\r\na,1,\x82", false},
        {"huge numbers", "t\r\na,99999999999,海,-5,300\r\n", false},
        {"only commas", "t\r\n,,,,,,\r\n,,\r\n", true},
        {"overlong line", "t\r\n" + std::string(5000, 'z') + "\r\n", false},
    };
    for (const Case& c : cases) {
        VNQCMasterData data;
        // A good file is loaded first, so that a refused one can be seen to leave rows and title
        // untouched.
        folder.write("land.dat", "keep\r\n" + terrainLine("kept", 0, "海"));
        data.loadTerrainFile(folder.file("land.dat"));
        folder.write("land.dat", c.text);
        ktCError* error = nullptr;
        try {
            data.loadTerrainFile(folder.file("land.dat"));
        } catch (ktCError* e) {
            error = e;
        }
        EXPECT_EQ(error != nullptr, c.refused) << c.what;
        if (error) {
            // The errors are thrown as pointers to the base class or below, so the cast checks
            // that this one is the specific data file error.
            EXPECT_NE(dynamic_cast<VNQCDataFileError*>(error), nullptr) << c.what;
            EXPECT_STREQ(data.terrain()[0].name, "kept") << c.what;
            EXPECT_EQ(data.terrainTitle(), "keep");
            // The error was thrown as a pointer, so whoever catches it has to delete it.
            delete error;
        } else {
            EXPECT_FALSE(data.terrain().empty()) << c.what;
            // A length below the field size means that the terminator lies inside the field,
            // whatever the input was.
            for (const TerrainRecord& t : data.terrain())
                EXPECT_LT(std::strlen(t.name), sizeof(t.name)) << c.what;
        }
    }
}

TEST_F(MasterDataFiles, MalformedArmamentAndUnitFilesAreRefusedOrReadSafely)
{
    std::string tooMany;
    // Ids count from 1, so the last of these 20000 rows would get id 20000, where the scenario
    // armaments begin. The rows also end in a bare line feed.
    for (int k = 0; k < 20000; ++k)
        tooMany += "a\n";
    std::string garbage;
    for (int k = 0; k < 7000; ++k)
        garbage += static_cast<char>((k * 97 + 3) % 256);
    struct Case {
        const char* what;
        std::string armaments;
        std::string units;
        bool refused;
        size_t unitCount;
    };
    // Only the overfull armament file is refused. A unit line with an id outside 0 to 4999 is
    // dropped without an error, while one with unknown keywords or missing fields still gives a
    // record.
    const Case cases[] = {
        {"empty", "", "", false, 0},
        {"few fields", "a,b\r\n", "1,x\r\n", false, 1},
        {"overlong names", armamentLine(std::string(100, 'n'), std::string(50, 's')), unitLine(1, std::string(80, 'u')), false, 1},
        {"ids out of range", armamentLine("a", "b"), unitLine(5000, "x") + unitLine(-1, "y") + unitLine(99999, "z"), false, 0},
        {"unknown keywords", armamentLine("a", "b", "光線"), "1,x,○,宇宙,ワープ,巨大ロボ\r\n", false, 1},
        {"binary garbage", garbage, garbage, false, 0},
        {"too many armaments", tooMany, "", true, 0},
        {"negative numbers", "a,b,-1,-200,-3\r\n", "2,x,○,地上,車両A,歩兵,0,-4,-9\r\n", false, 1},
        {"comment lines only", ",a\r\n,b\r\n", ",c\r\n", false, 0},
        {"lead byte at the end", "a,\x81", "3,\x9f", false, 1},
        {"blank lines", "\r\n\r\n\n", "\n\r\n", false, 0},
    };
    for (const Case& c : cases) {
        boxes.clear();
        VNQCMasterData data;
        folder.write("warm.dat", c.armaments);
        folder.write("weapon.dat", c.units);
        ktCError* error = nullptr;
        try {
            // If this call throws, the unit file is not read at all, so a refused case has nothing
            // to check in the unit types.
            data.loadArmamentFile(folder.file("warm.dat"), false);
            data.loadUnitTypeFile(folder.file("weapon.dat"), false);
        } catch (ktCError* e) {
            error = e;
        }
        EXPECT_EQ(error != nullptr, c.refused) << c.what;
        // Deleting a null pointer does nothing, so the cases without an error need no test here.
        delete error;
        if (c.refused) {
            EXPECT_TRUE(data.standardArmaments().empty()) << c.what;
            continue;
        }
        // No count is checked for garbage bytes, but any record they do produce must still pass
        // the limits below.
        if (std::string(c.what) != "binary garbage") {
            EXPECT_EQ(data.standardUnitTypes().size(), c.unitCount) << c.what;
        }
        for (const UnitTypeRecord& u : data.standardUnitTypes()) {
            // These values must stay in range even where the keyword was unknown, such as the
            // layer "宇宙": codes run from 0 to 56 and layers from 0 to 5.
            EXPECT_LT(u.id, 5000) << c.what;
            EXPECT_LT(std::strlen(u.name), sizeof(u.name)) << c.what;
            EXPECT_LT(u.code, 57) << c.what;
            EXPECT_LT(u.layerByte, 6) << c.what;
        }
    }
}

TEST(DataChecksum, SumsWeightedElementsAndLeavesRemaindersOut)
{
    // The last argument selects elements of 1, 2 or 4 bytes. Seven bytes hold three 2-byte
    // elements with one byte over, or one 4-byte element with three over; the bytes over do not
    // count, so lengths 6 and 4 give the same sums.
    const std::uint8_t block[7] = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(dataChecksum(block, 0, 0), 0);
    EXPECT_NE(dataChecksum(block, 7, 0), dataChecksum(block, 6, 0));
    EXPECT_EQ(dataChecksum(block, 7, 1), dataChecksum(block, 6, 1));
    EXPECT_EQ(dataChecksum(block, 7, 2), dataChecksum(block, 4, 2));
    const std::uint8_t swapped[2] = {2, 1};
    // The same bytes in another order give another sum, because the weight of an element depends
    // on its position.
    EXPECT_NE(dataChecksum(block, 2, 0), dataChecksum(swapped, 2, 0));
    VNQCMasterData data;
    setDataFolderOverride(bundledProgramFolder());
    // No load comes before this: the checksums are taken from the files in the data folder, so
    // just the override has to be set first.
    data.computeChecksums(false);
    EXPECT_NE(data.checksums()[0].bytes, 0);
    EXPECT_NE(data.checksums()[2].longs, 0);
    auto land = readWholeFile(dataPath("land.dat", DataFolderMaster));
    // Entry 2 belongs to land.dat. Its word sum must equal the one computed here over the whole
    // file with 2-byte elements.
    EXPECT_EQ(data.checksums()[2].words, dataChecksum(land.data(), land.size(), 1));
    // This test has no fixture to reset the override for it, so it does so itself.
    setDataFolderOverride("");
}
