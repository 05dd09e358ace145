// Maps into the game object: the bundled maps field by field, damaged
// files refused with the game left reset, a session's reset, start and
// close, and the load time of the largest map.
#include "framework/settings.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/hexgrid.h"
#include "game/data/scenariocatalogue.h"
#include "game/data/settingkeys.h"
#include "tests/data/datafiles.h"
#include "tests/data/imagebytes.h"
#include "tests/data/weaponblockbytes.h"
#include "tests/support/bmpwriter.h"
#include "tests/support/msgbox.h"
#include "tests/support/pump.h"
#include "tests/support/tempdir.h"
#include "tools/mapwriter/campaignsource.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <iterator>

using namespace Scenario;

namespace {

// The file starts with the magic and four more bytes, then has one entry per section. Field 0 of
// an entry is the section's offset, 1 its record size and 2 its record count; the damage cases
// further down write to these fields.
size_t entryAt(int section, int field)
{
    return kMagicSize + 4 + kEntrySize * section + 4 * field;
}
// The offset counts from the start of the image, so a byte of a record is found at this offset
// plus record size times index plus its place in the record.
size_t sectionOffset(const std::vector<uint8_t>& image, int section)
{
    return u32At(image, entryAt(section, 0));
}

// The map with another weapon block in place of its own.
std::vector<uint8_t> withWeaponBlock(std::vector<uint8_t> map, const std::vector<uint8_t>& block)
{
    // The last four bytes of a map give the offset of its weapon block. The map is cut there,
    // which drops the old block and the trailer, then gets the new block and the same offset
    // again, since the new block starts where the old one did. map is a copy, so the caller's
    // bytes stay as they are.
    const uint32_t offset = u32At(map, map.size() - 4);
    map.resize(offset);
    map.insert(map.end(), block.begin(), block.end());
    appendU32(map, offset);
    return map;
}

// A weapon block of one armament and unit types of the ids, each armed with
// the named armament; no files.
std::vector<uint8_t> weaponBlockOf(const std::vector<int>& ids, const char* armament = "試製砲")
{
    // The order is fixed: armament count, armament, unit type count, unit types, then six counts
    // that are all 0 here. An armament argument other than the default names one the block does
    // not hold, which is what the test of unmatched armaments uses.
    std::vector<uint8_t> b;
    appendU32(b, 1);
    appendRecord(b, blockArmament("試製砲", "甲"));
    appendU32(b, static_cast<uint32_t>(ids.size()));
    for (int id : ids) {
        // The name contains the id, so type 5003 can be recognised by its name in a message box
        // caption.
        UnitTypeRecord t = blockUnitType(id, ("試製車" + std::to_string(id)).c_str(), armament, "甲");
        t.enabled = 1;
        appendUnitTypeEntry(b, t, {}, RealFightRecord{}, {}, {});
    }
    for (int set = 0; set < 6; ++set) appendU32(b, 0);
    return b;
}

// Tests run on the bundled data in strategic mode, and a test that points the data folder
// elsewhere puts the bundled one back itself. boxes catches the message boxes, so a refused file
// does not stop the run and its text can be checked.
class GameMaps : public testing::Test {
protected:
    void SetUp() override
    {
        DeleteFileA(profilePath().c_str());
        setDataFolderOverride(bundledProgramFolder());
        // The mode is in the profile before the game is made; the test that changes the mode
        // further down keeps to the same order.
        ktCProfile(kEnvironmentSection, "SimpleMode").writeInt(PlayStrategic);
        game = std::make_unique<VNQCGame>();
        game->init([] {});
        setTheGame(game.get());  // the troop windows' sorts reach the game through it
    }
    void TearDown() override
    {
        // The global pointer is cleared first, so nothing can reach the game through it while it
        // is being destroyed.
        setTheGame(nullptr);
        game.reset();
        DeleteFileA(profilePath().c_str());
        setDataFolderOverride("");
    }
    static std::string mapPath(const char* name) { return dataPath(name, DataFolderMap); }
    // Rows follow each other at the width of the loaded map, so the same hex has another index on
    // another map: (11, 8) on the strait, 24 wide, is 11 + 8 * 24 = 203.
    HexCell& hex(int col, int row) { return game->hexLayerA()[col + row * game->mapWidth()]; }
    const TerrainRecord& terrainAt(int col, int row)
    {
        // The row comes from the table in force, which can be a map's own and not the master
        // file's.
        return game->masterData().terrain()[hex(col, row).terrainType];
    }
    // Everything a load fills, as bytes.
    std::vector<uint8_t> snapshot()
    {
        // Raw bytes are gathered, padding included, so two snapshots match only if both loads fill
        // the records alike to the last byte. Something new that a load fills outside these
        // records has to be added here to be compared.
        std::vector<uint8_t> s;
        auto add = [&](const void* p, size_t n) {
            const auto* b = static_cast<const uint8_t*>(p);
            s.insert(s.end(), b, b + n);
        };
        add(&game->scenarioTexts(), sizeof(ScenarioTexts));
        add(&game->scenarioHeader(), sizeof(ScenarioHeader));
        for (int c = 0; c < kCountryCount; ++c) add(&game->country(c), sizeof(CountryRecord));
        // All kMapHexes cells are taken, not only those of the map, so cells left over from a
        // larger map would show.
        add(game->hexLayerA(), sizeof(HexCell) * VNQCGame::kMapHexes);
        for (int list = 0; list < VNQCGame::kMapLists; ++list) {
            add(game->troopList(list), sizeof(TroopRecord) * VNQCGame::kTroopListSize);
            const int count = game->troopCount(list);
            add(&count, sizeof count);
        }
        add(&game->currentRules(), sizeof(RuleSet));
        for (int row = 0; row < game->mapHeight(); ++row)
            for (int col = 0; col < game->mapWidth(); ++col) add(&game->hexOccupancy(col, row), sizeof(HexOccupancy));
        add(game->facilities().data(), sizeof(FacilityRecord) * game->facilities().size());
        add(game->countryProductionType(0), kProductionTypeSize * kCountryCount);
        return s;
    }
    bool isReset()
    {
        // This is a sample and not a full comparison: control and name of each country, count and
        // first record of each list, and a few fields that a loaded map fills. snapshot() is the
        // full one.
        for (int c = 0; c < kCountryCount; ++c)
            if (game->country(c).control || game->country(c).name[0]) return false;
        for (int list = 0; list < VNQCGame::kMapLists; ++list)
            if (game->troopCount(list) || game->troopList(list)[0].used) return false;
        return game->scenarioHeader().width == 0 && game->facilities().empty() && game->hexLayerA()[0].terrainType == 0 &&
               game->scenarioTexts().briefing[0] == 0 && game->masterData().scenarioUnitTypes().empty();
    }

    MessageBoxInterceptor boxes;
    std::unique_ptr<VNQCGame> game;
};

}  // namespace

TEST_F(GameMaps, TheSmallBundledMapArrivesFieldByField)
{
    ASSERT_TRUE(game->loadMapFile(mapPath("strait.dm3")));
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(game->mapWidth(), 24);
    EXPECT_EQ(game->mapHeight(), 18);
    EXPECT_STREQ(game->scenarioHeader().mapName, "海峡の橋");
    EXPECT_EQ(game->scenarioHeader().turnLimit, 40);
    EXPECT_EQ(game->scenarioHeader().dayNightCycle(), 6);
    EXPECT_TRUE(game->scenarioTexts().hasTexts());
    EXPECT_NE(std::strstr(game->scenarioTexts().briefing, "橋を押さえ"), nullptr);
    EXPECT_STREQ(game->progress().mapFilePath, mapPath("strait.dm3").c_str());

    const CountryRecord& azure = game->country(0);
    EXPECT_STREQ(azure.name, "アズール連邦");
    EXPECT_EQ(azure.control, ControlUser);
    EXPECT_EQ(azure.inPlay, 1);
    EXPECT_EQ(azure.allianceMask, 1);  // its own bit
    EXPECT_EQ(azure.funds, 8000u);
    EXPECT_GE(azure.fundsCap, azure.funds);
    EXPECT_EQ(azure.costPercent, 100);
    EXPECT_EQ(azure.priceRate, 100);
    EXPECT_EQ(game->country(1).control, ControlComputer);
    EXPECT_EQ(game->country(1).productionType, 1);
    EXPECT_EQ(game->country(2).control, ControlAbsent);
    EXPECT_EQ(game->country(2).inPlay, 0);
    // 3 is bits 0 and 1, the two countries in play.
    EXPECT_EQ(game->civilAllianceMask(), 3);

    EXPECT_EQ(terrainAt(2, 8).category, TerrainCapital);
    // Territories count from 1, so 1 is country 0 and 2 is country 1. Facility owners below use
    // the same scale, with 0 for nobody.
    EXPECT_EQ(hex(2, 8).territory, 1);
    EXPECT_EQ(terrainAt(20, 8).category, TerrainCapital);
    EXPECT_EQ(hex(20, 8).territory, 2);
    EXPECT_EQ(terrainAt(3, 14).category, TerrainPort);
    EXPECT_EQ(terrainAt(3, 6).category, TerrainAirport);
    EXPECT_EQ(terrainAt(5, 4).category, TerrainFactory);
    EXPECT_EQ(terrainAt(11, 3).category, TerrainRiver);
    EXPECT_EQ(terrainAt(0, 16).category, TerrainSea);
    EXPECT_EQ(terrainAt(11, 8).category, TerrainBridge);
    // The mask has one bit for each hex side and roadGrade one value for each side, so the bridge
    // has a road to the west and east and grade 0 to the north-east.
    EXPECT_EQ(hex(11, 8).roadMask, (1 << HexWest) | (1 << HexEast));
    EXPECT_EQ(hex(11, 8).roadGrade[HexEast], 1);
    EXPECT_EQ(hex(11, 8).roadGrade[HexNorthEast], 0);
    EXPECT_EQ(hex(11, 8).graphic, terrainAt(11, 8).graphic);

    EXPECT_EQ(game->troopCount(0), 12);
    EXPECT_EQ(game->troopCount(1), 12);
    // List 8 is the civil side's and is counted apart from the lists of the countries.
    EXPECT_EQ(game->troopCount(8), 1);
    EXPECT_EQ(game->troopCount(2), 0);
    const TroopRecord& first = game->troop(0, 0);
    EXPECT_STREQ(first.name, "第1戦車中隊");
    EXPECT_EQ(first.unitTypeId, 301);
    EXPECT_EQ(first.col, 3);
    EXPECT_EQ(first.row, 8);
    // Serials run from 1 in list order, so index 11 has serial 12.
    EXPECT_EQ(first.serial, 1);
    EXPECT_EQ(game->troop(0, 11).serial, 12);
    EXPECT_STREQ(game->troop(8, 0).name, "避難民");

    // Facilities in hex order, reached through the occupancy.
    EXPECT_EQ(game->facilities().size(), 15u);
    const FacilityRecord* capital = game->facilityAt(2, 8);
    ASSERT_NE(capital, nullptr);
    EXPECT_EQ(capital->owner, 1);
    EXPECT_EQ(capital->startOwner, 1);
    // The capital starts full: its durability and stock equal the limits in its terrain's row.
    EXPECT_EQ(capital->durability, terrainAt(2, 8).destructionDurability);
    EXPECT_EQ(capital->stock, terrainAt(2, 8).suppliesCapacity);
    ASSERT_NE(game->facilityAt(11, 8), nullptr);
    EXPECT_EQ(game->facilityAt(11, 8)->owner, 0);  // the bridge lies in no territory
    EXPECT_EQ(game->facilityAt(3, 14)->owner, 1);
    EXPECT_EQ(game->facilityAt(5, 5), nullptr);
    EXPECT_TRUE(game->pillboxes().empty());
    EXPECT_TRUE(game->overlayTerrains().empty());
    // Troops stand in their hex slots; the sea next to the land has a coast.
    HexOccupant occupant{};
    ASSERT_TRUE(game->unitAt(3, 8, 3, occupant));
    EXPECT_EQ(occupant.list, 0);
    EXPECT_EQ(occupant.index, 0);
    EXPECT_NE(game->hexOccupancy(2, 15).coastMask, 0);
    EXPECT_EQ(game->hexOccupancy(2, 16).coastMask, 0);
    EXPECT_NE(game->dirtyHexes(), nullptr);

    // Strategic play: the supply rules on, the allied services off.
    for (int n : {7, 8, 38}) EXPECT_TRUE(game->currentRules().isOn(n)) << n;
    for (int n : {39, 40, 41, 42}) EXPECT_FALSE(game->currentRules().isOn(n)) << n;
    EXPECT_EQ(game->rule(RuleSupplyLines), 1);
}

TEST_F(GameMaps, AbsentCapitalsPillboxesAndOverlayMarkers)
{
    // The territory rows put the capital at (0,0) into territory 2, which is country 1. The map
    // has only country 0, so this is an absent country's capital, and it arrives as a large city
    // without an owner.
    VNQCMapSource source(game->masterData());
    source.parse(reinterpret_cast<const char*>(
        u8"size 4 2\ncountry 0 青 user\nlegend . 平地\nlegend C 首都\nlegend p トーチカ\n"
        u8"terrain\nC.p.\n....\nterritory\n2...\n....\n"));
    std::vector<uint8_t> image = source.build().image();
    // Hexes are stored row by row, so the fourth record is hex (3, 0).
    const size_t overlayHex = sectionOffset(image, Hexes) + kHexSize * 3;
    const uint8_t formerTerrain = image[overlayHex];
    // The stored byte is one more than the graphic. At load the hex becomes overlay terrain, and
    // the terrain byte read just above is kept in the overlay record as formerTerrain.
    image[overlayHex + 20] = 5;  // overlay graphic 4
    TempDir dir;
    ASSERT_TRUE(game->loadMapFile(dir.write("small.map", image)));
    const FacilityRecord* former = game->facilityAt(0, 0);
    ASSERT_NE(former, nullptr);
    EXPECT_EQ(former->owner, 0);
    EXPECT_EQ(terrainAt(0, 0).category, TerrainLargeCity);
    EXPECT_EQ(former->terrainType, hex(0, 0).terrainType);
    ASSERT_EQ(game->pillboxes().size(), 1u);
    EXPECT_EQ(game->pillboxes()[0].col, 2);
    // A pillbox has a list of its own and is no facility.
    EXPECT_EQ(game->facilityAt(2, 0), nullptr);
    ASSERT_EQ(game->overlayTerrains().size(), 1u);
    EXPECT_EQ(game->overlayTerrains()[0].col, 3);
    EXPECT_EQ(game->overlayTerrains()[0].formerTerrain, formerTerrain);
    EXPECT_EQ(hex(3, 0).terrainType, 53);
    EXPECT_EQ(hex(3, 0).graphic, 4);
    EXPECT_EQ(hex(3, 0).marks15, 0);
}

// A map's own terrain table is the one its game plays with, and its
// saves; the next map played without one has the master file's again.
TEST_F(GameMaps, AMapsOwnTerrainTablePlaysItsGameAndItsSaves)
{
    VNQCMapSource source(game->masterData());
    source.parse(reinterpret_cast<const char*>(
        u8"size 3 2\ncountry 0 青 user\nlegend . 平地\nterrain\n...\n...\n"));
    VNQCScenarioBuilder built = source.build();
    const std::vector<uint8_t> first = built.image();
    // This first load gives the plain's row number and a copy of the table to compare with later.
    ASSERT_TRUE(game->loadMapFromMemory(first.data(), first.size()));
    const int plain = hex(0, 0).terrainType;
    const std::vector<TerrainRecord> master = game->masterData().terrain();
    ASSERT_LT(plain + 1, static_cast<int>(master.size()));
    // The map's table holds the rows up to the plain's, the plain's with
    // costs of its own; rows after it stay the master file's.
    std::vector<TerrainRecord> own(master.begin(), master.begin() + plain + 1);
    own[static_cast<size_t>(plain)].moveCost[0] = 77;
    own[static_cast<size_t>(plain)].evasion[0] = 33;
    built.setRecords(TerrainTable, own.data(), static_cast<uint32_t>(own.size()));
    TempDir dir;
    ASSERT_TRUE(game->loadMapFile(dir.write("own.map", built.image())));
    EXPECT_EQ(terrainAt(0, 0).moveCost[0], 77);
    EXPECT_EQ(terrainAt(0, 0).evasion[0], 33);
    // The short table replaces rows from the front and does not shorten the table in force; the
    // row after the plain must still be the master file's.
    EXPECT_EQ(game->masterData().terrain().size(), master.size());
    EXPECT_EQ(std::memcmp(&game->masterData().terrain()[static_cast<size_t>(plain) + 1], &master[static_cast<size_t>(plain) + 1],
                          sizeof(TerrainRecord)),
              0);

    // Its save carries the table, and a load takes it again.
    const std::string save = dir.write("own.gc3", game->saveGameBytes());
    // The reset puts the master file's row back first, so the 77 seen after the load can come only
    // from the save.
    game->resetGameState();
    EXPECT_EQ(game->masterData().terrain()[static_cast<size_t>(plain)].moveCost[0], master[static_cast<size_t>(plain)].moveCost[0]);
    ASSERT_TRUE(game->loadFromFile(save)) << (boxes.boxes().empty() ? "" : boxes.boxes()[0].text);
    EXPECT_EQ(terrainAt(0, 0).moveCost[0], 77);

    // A map without a table of its own plays with the master file's.
    VNQCScenarioBuilder bare = source.build();
    // The table is set to no records. What the game still has from the save must give way to the
    // master file's rows, all of them.
    bare.setSection(TerrainTable, {}, 0, 0);
    ASSERT_TRUE(game->loadMapFile(dir.write("bare.map", bare.image())));
    EXPECT_EQ(std::memcmp(game->masterData().terrain().data(), master.data(), sizeof(TerrainRecord) * master.size()), 0);
}

// A troop of a user unit type that the map brings no scenario type of its
// name for goes at load with its own cargo, and its carrier keeps no slot
// naming it; a cargo slot left naming a record not in use leads nowhere.
TEST_F(GameMaps, AnUnmatchedUserTroopLeavesItsCarrierAndTakesItsCargo)
{
    VNQCMapSource source(game->masterData());
    source.parse(reinterpret_cast<const char*>(
        u8"size 4 2\ncountry 0 青 user\nlegend . 平地\nterrain\n....\n....\n"
        u8"troop 0 302 1 1 母艦\ntroop 0 302 1 1 幻\ntroop 0 302 1 1 同乗\ntroop 0 302 2 1 残留\n"));
    std::vector<uint8_t> image = source.build().image();
    const size_t list = sectionOffset(image, FirstTroopList);
    auto record = [&](int i) {
        // The record is copied out and back with memcpy, since its bytes in the image need not be
        // aligned for a TroopRecord.
        TroopRecord t;
        std::memcpy(&t, image.data() + list + sizeof(TroopRecord) * static_cast<size_t>(i), sizeof t);
        return t;
    };
    auto put = [&](int i, const TroopRecord& t) {
        std::memcpy(image.data() + list + sizeof(TroopRecord) * static_cast<size_t>(i), &t, sizeof t);
    };
    // Troop 0 carries 1, and 1 carries 2; troop 3 has no part in this. Only troop 1 has a type
    // that cannot be found, yet troop 2 has to go with it because it is aboard.
    TroopRecord carrier = record(0), phantom = record(1), rider = record(2);
    // Cargo is entered at both ends: the slot and the cargo flag in the carrier, the carried flag
    // and carrierIndex in the cargo. carrierIndex is the index plus one, so the rider's 2 below
    // means troop 1.
    carrier.setCargo(0, 1);
    carrier.flags |= TroopCarriesCargo;
    phantom.unitTypeId = 10005;  // a user unit type the map has no scenario type of
    phantom.flags |= TroopCarried | TroopCarriesCargo;
    phantom.carrierIndex = 1;  // troop 0; list byte 0: its own list
    phantom.setCargo(0, 2);
    rider.flags |= TroopCarried;
    rider.carrierIndex = 2;
    put(0, carrier);
    put(1, phantom);
    put(2, rider);
    TempDir dir;
    ASSERT_TRUE(game->loadMapFile(dir.write("phantom.map", image)));
    EXPECT_EQ(game->troop(0, 1).used, 0);
    EXPECT_EQ(game->troop(0, 2).used, 0);
    const TroopRecord& kept = game->troop(0, 0);
    EXPECT_EQ(kept.used, 1);
    for (int slot = 0; slot < 8; ++slot) EXPECT_EQ(kept.cargoSlots[slot], 0) << slot;
    // With its only cargo gone the carrier loses the cargo flag as well as the slot.
    EXPECT_EQ(kept.flags & TroopCarriesCargo, 0);
    EXPECT_EQ(game->troop(0, 3).used, 1);
    // The count stays 4 because troop 3 keeps its index. Cleared records leave gaps, so a loop up
    // to troopCount has to check used.
    EXPECT_EQ(game->troopCount(0), 4);

    // A slot naming the cleared record is not followed.
    game->troop(0, 0).setCargo(3, 2);
    EXPECT_EQ(game->cargoCount(game->troop(0, 0), 0), 0);
    EXPECT_FALSE(game->carriesTroop(game->troop(0, 0), 0, 2, 0, false));
}

TEST_F(GameMaps, EventsPicturesAndTheVisualMapArrive)
{
    VNQCMapSource source(game->masterData());
    source.parse(reinterpret_cast<const char*>(
        u8"size 3 2\nturns 9\ncountry 0 青 user\nlegend . 平地\nterrain\n...\n...\n"
        u8"text newstitle 終戦\ntroop 0 301 1 1 先鋒\n"));
    VNQCScenarioBuilder b = source.build();
    ScenarioEvent event{};
    event.kind = ScenarioEvent::TroopDestroyed;
    event.pictureKey = 4;
    std::strcpy(event.title, "先鋒の最期");
    // The entry ties key 4, the event's pictureKey, to three bytes of picture data. Its last
    // number is a leftover that the load has to replace, as the check for dataSlot 0 below shows.
    const PictureBlobEntry index{4, 3, 0x12345678};
    b.setRecords(Events, &event, 1);
    b.setRecords(EventPictureIndex, &index, 1);
    b.setSection(EventPictureData, {7, 8, 9}, 3, 1);
    ScenarioHexPicture picture{};
    std::strcpy(picture.caption, "見張り台");
    picture.col = 2;
    picture.row = 1;
    b.setRecords(HexPictures, &picture, 1);
    // A 2 x 2 24-bit visual map anchored at hex (1, 0).
    BmpSpec bmp;
    bmp.bits = 24;
    bmp.width = bmp.height = 2;
    // Without the file header the bytes begin at the info header, where the bit count is at byte
    // 14; that byte is damaged at the end of this test.
    bmp.fileHeader = false;
    const std::vector<uint8_t> dib = makeBmp(bmp);
    b.setSection(VisualMapPicture, dib, static_cast<uint32_t>(dib.size()), 1);
    std::vector<uint8_t> image = b.image();
    const size_t header = sectionOffset(image, Header);
    image[header + 585] = 1;
    image[header + 588] = 1;
    TempDir dir;
    ASSERT_TRUE(game->loadMapFile(dir.write("events.map", image))) << (boxes.boxes().empty() ? "" : boxes.boxes()[0].text);
    EXPECT_STREQ(game->scenarioTexts().newsTitle, "終戦");
    EXPECT_EQ(game->scenarioHeader().turnLimit, 9);
    EXPECT_EQ(game->scenarioEvents().findByUnit(0, 0), 0);
    ASSERT_NE(game->scenarioEvents().pictureAt(0), nullptr);
    EXPECT_EQ(*game->scenarioEvents().pictureAt(0), (std::vector<uint8_t>{7, 8, 9}));
    EXPECT_EQ(game->scenarioEvents().entry(0).dataSlot, 0u);
    // The first picture is number 1, because 0 means a hex without one.
    EXPECT_EQ(game->hexPictureIndex(2, 1), 1);
    ASSERT_TRUE(game->visualMap().hasPicture());
    EXPECT_EQ(game->visualMap().pictureCol, 1);
    EXPECT_EQ(game->visualMap().picture()->width(), 2);

    // A visual-map picture that cannot be made refuses the map.
    image[sectionOffset(image, VisualMapPicture) + 14] = 13;  // no such bit count
    EXPECT_FALSE(game->loadMapFile(dir.write("events.map", image)));
    // The game loaded just before from the undamaged image must be gone, not merely left in place.
    EXPECT_TRUE(isReset());
    EXPECT_FALSE(game->visualMap().hasPicture());
}

TEST_F(GameMaps, ReloadAfterASessionEqualsAFirstLoad)
{
    ASSERT_TRUE(game->loadMapFile(mapPath("strait.dm3")));
    const std::vector<uint8_t> first = snapshot();
    // The larger map fills cells and troop lists that the strait leaves empty. Whatever the close,
    // the reset or the next load fails to clear shows up in the second snapshot.
    ASSERT_TRUE(game->loadMapFile(mapPath("archipelago.dm3")));
    EXPECT_EQ(game->mapWidth(), 64);
    EXPECT_EQ(game->troopCount(3), 12);
    game->startSession();
    EXPECT_TRUE(game->isRunning());
    EXPECT_GT(game->progress().gameId, 20000000000000LL);
    game->closeSession();
    EXPECT_FALSE(game->isRunning());
    game->resetGameState();
    EXPECT_TRUE(isReset());
    ASSERT_TRUE(game->loadMapFile(mapPath("strait.dm3")));
    // Comparing inside EXPECT_TRUE keeps a failure from printing both byte vectors, which hold the
    // whole cell array.
    EXPECT_TRUE(snapshot() == first);
}

TEST_F(GameMaps, DamagedMapsAreRefusedAndLeaveTheGameReset)
{
    const std::vector<uint8_t> good = TempDir::read(mapPath("strait.dm3"));
    ASSERT_GT(good.size(), 1000u);
    using Damage = std::function<void(std::vector<uint8_t>&)>;
    struct Case {
        const char* name;
        Damage damage;
        bool message;
    };
    // Each row does one kind of damage to a copy of a good map, and message says whether the user
    // is to see a box. Only the wrong magic is refused without one.
    const Case cases[] = {
        {"wrong magic", [](auto& f) { f[0] = 'W'; }, false},
        {"truncated header", [](auto& f) { f.resize(60); }, true},
        {"truncated sections", [](auto& f) { f.resize(f.size() / 2); }, true},
        {"entry past the end", [](auto& f) { putU32(f, entryAt(Hexes, 0), uint32_t(f.size()) + 8); }, true},
        {"record size 0", [](auto& f) { putU32(f, entryAt(Countries, 1), 0); }, true},
        {"record size huge", [](auto& f) { putU32(f, entryAt(FirstTroopList, 1), 0x40000000); }, true},
        {"count beyond capacity", [](auto& f) {
             // With a record size of 1 nine records easily fit into the file, so it is the count
             // itself that has to be refused.
             putU32(f, entryAt(Countries, 1), 1);
             putU32(f, entryAt(Countries, 2), 9);
         }, true},
        {"width 0", [](auto& f) { f[sectionOffset(f, Header) + 580] = 0; }, true},
        {"width above 256", [](auto& f) { putU32(f, sectionOffset(f, Header) + 580, 257 | 18 << 16); }, true},
        {"fewer hexes than the map", [](auto& f) { putU32(f, entryAt(Hexes, 2), 24 * 18 - 1); }, true},
        {"terrain beyond the table", [](auto& f) { f[sectionOffset(f, Hexes) + 28 * 30] = 250; }, true},
        {"troop off the map", [](auto& f) { f[sectionOffset(f, FirstTroopList) + 39] = 30; }, true},
        {"weapon block offset out of range", [](auto& f) { putU32(f, f.size() - 4, uint32_t(f.size())); }, true},
        {"weapon block offset in the header", [](auto& f) { putU32(f, f.size() - 4, 8); }, true},
        {"weapon block lying", [](auto& f) { putU32(f, u32At(f, f.size() - 4), 0xFFFFFF); }, true},
        {"blob sizes beyond the file", [](auto& f) {
             // An index entry claiming a megabyte of pictures that the file lacks.
             const size_t at = sectionOffset(f, Texts) + 100;
             // The picture index is pointed at bytes inside the texts section, which become key 1
             // and a size of 1 << 20, far more than the file can supply.
             putU32(f, at, 1);
             putU32(f, at + 4, 1 << 20);
             putU32(f, entryAt(HexPictureIndex, 0), uint32_t(at));
             putU32(f, entryAt(HexPictureIndex, 1), kBlobEntrySize);
             putU32(f, entryAt(HexPictureIndex, 2), 1);
         }, true},
        // Whole files whose troop records hold values no map has (found by
        // the mutation run): refused before they are placed on the map.
        {"cargo slot naming a troop not aboard", [](auto& f) {
             // 0x04 is the cargo flag and byte 56 belongs to a cargo slot; the troop that the slot
             // now names does not say it is carried.
             f[sectionOffset(f, FirstTroopList) + 50] |= 0x04;
             f[sectionOffset(f, FirstTroopList) + 56] = 2;
         }, true},
        {"carried troop without its carrier", [](auto& f) { f[sectionOffset(f, FirstTroopList) + 50] |= 0x02; }, true},
        {"two troops on one hex and layer", [](auto& f) {
             const size_t first = sectionOffset(f, FirstTroopList);
             // The five bytes from 36 on hold the unit type and the hex. Copied from the first
             // troop to the second, they make both claim the same hex and layer.
             std::copy(f.begin() + first + 36, f.begin() + first + 41, f.begin() + first + sizeof(TroopRecord) + 36);
         }, true},
        {"order of no kind", [](auto& f) { f[sectionOffset(f, FirstTroopList) + 106] = 200; }, true},
        // The launch mark belongs to missiles in flight alone: a map troop
        // with it was left out of its hex slot and others moved onto its hex.
        {"map troop with the missile launch mark", [](auto& f) { f[sectionOffset(f, FirstTroopList) + 51] |= 0x40; }, true},
        // Maps, seed 1, input 1154: a troop arriving at turn 8 with a cargo
        // slot set but no cargo mark; it would come onto the map with it.
        {"troop still to arrive with a cargo slot but no cargo mark", [](auto& f) {
             // Byte 0 is the turn of arrival. Bytes 56 and 57 fill a cargo slot, while the cargo
             // flag in byte 50 stays unset.
             f[sectionOffset(f, FirstTroopList)] = 8;
             f[sectionOffset(f, FirstTroopList) + 56] = 0x00;
             f[sectionOffset(f, FirstTroopList) + 57] = 0x8F;
         }, true},
        {"unit type missing from the data", [](auto& f) {
             const uint16_t missing = 4999;
             // The unit type is two bytes at byte 36 of the record. 4999 has to remain an id that
             // the data does not hold.
             std::memcpy(f.data() + sectionOffset(f, FirstTroopList) + 36, &missing, 2);
         }, true},
    };
    TempDir dir;
    auto expectRefused = [&](const std::vector<uint8_t>& base, const Case& k) {
        std::vector<uint8_t> bad = base;
        k.damage(bad);
        const std::string path = dir.write("bad.map", bad);
        // A good game is loaded before each bad file, so isReset() shows that the refusal cleared
        // it. An ASSERT in here leaves only the lambda, and the loop goes on with the next case.
        ASSERT_TRUE(game->loadMapFile(mapPath("strait.dm3")));  // a loaded game first
        boxes.clear();
        EXPECT_FALSE(game->loadMapFile(path)) << k.name;
        EXPECT_TRUE(isReset()) << k.name;
        EXPECT_TRUE(game->masterData().scenarioArmaments().empty()) << k.name;
        // 5003 comes from the weapon block added further down, so this line and the one above
        // matter for the second round, where weapons may already be read when the fault is met.
        EXPECT_EQ(game->realFightData().record(5003), nullptr) << k.name;
        EXPECT_EQ(boxes.boxes().size(), k.message ? 1u : 0u) << k.name;
        // The text for a missing unit type is left out of the check for the file's name.
        if (k.message && !boxes.boxes().empty() && std::string(k.name) != "unit type missing from the data") {
            EXPECT_NE(boxes.boxes()[0].text.find("bad.map"), std::string::npos) << k.name;
        }
    };
    for (const Case& k : cases) expectRefused(good, k);

    // A map with weapons of its own: whatever fails, early in the block or
    // after it, takes them all.
    const std::vector<uint8_t> armed = withWeaponBlock(good, weaponBlockOf({5003, 5004}));
    ASSERT_TRUE(game->loadMapFile(dir.write("armed.map", armed)));
    ASSERT_EQ(game->masterData().scenarioUnitTypes().size(), 2u);
    ASSERT_NE(game->realFightData().record(5004), nullptr);
    // An id other than 0 shows that the armament named in the block was found for the unit type.
    EXPECT_NE(game->masterData().unitType(5003)->weapons[0].armamentId, 0);
    // The first row's block has a good type 5003 and then id 12, which is refused after part of
    // the block has been read. The second row takes its damage from the last row of cases, so that
    // row has to stay last.
    const Case armedCases[] = {
        {"weapon block broken after its first unit type",
         [&](auto& f) { f = withWeaponBlock(good, weaponBlockOf({5003, 12})); }, true},
        {"unit type missing from the data", cases[std::size(cases) - 1].damage, true},
    };
    for (const Case& k : armedCases) expectRefused(armed, k);
    EXPECT_FALSE(game->loadMapFile(dir.file("missing.map")));
    EXPECT_TRUE(isReset());
}

TEST_F(GameMaps, AMapsUnmatchedArmamentsAskTwoBoxesAtMost)
{
    const std::vector<uint8_t> good = TempDir::read(mapPath("strait.dm3"));
    TempDir dir;
    struct Case {
        std::vector<int> ids;
        size_t boxes;
    };
    // No type finds its armament, and the map still loads. The first box names the first type, and
    // a second one gives the number of the others: six types report 5 more, two report 1, and a
    // single type needs no second box.
    for (const Case& c : {Case{{5003}, 1}, Case{{5003, 5004}, 2}, Case{{5003, 5004, 5005, 5006, 5007, 5008}, 2}}) {
        SCOPED_TRACE(c.ids.size());
        // Boxes of the pass before would be counted again.
        boxes.clear();
        ASSERT_TRUE(game->loadMapFile(dir.write("unarmed.map", withWeaponBlock(good, weaponBlockOf(c.ids, "無い砲")))));
        ASSERT_EQ(boxes.boxes().size(), c.boxes);
        EXPECT_EQ(boxes.boxes()[0].caption, "試製車5003");
        EXPECT_EQ(boxes.boxes()[0].text, "一致する武装がみつかりませんでした。\n無い砲 甲");
        if (c.boxes == 2) {
            const std::string more = " " + std::to_string(c.ids.size() - 1) + " 件";
            EXPECT_NE(boxes.boxes()[1].text.find(more), std::string::npos) << boxes.boxes()[1].text;
        }
        EXPECT_EQ(game->masterData().scenarioUnitTypes().size(), c.ids.size());
    }
}

TEST_F(GameMaps, ACampaignBlockLoadsFromMemoryWithoutAPath)
{
    const std::vector<uint8_t> image = TempDir::read(mapPath("archipelago.dm3"));
    ASSERT_TRUE(game->loadMapFromMemory(image.data(), image.size()));
    EXPECT_EQ(game->mapWidth(), 64);
    EXPECT_EQ(game->country(3).control, ControlComputer);
    EXPECT_EQ(game->progress().mapFilePath[0], 0);  // the campaign sets its own path
    // Only the first 300 bytes are handed over, with their true size. The refusal has to clear the
    // game that the load above brought in.
    std::vector<uint8_t> cut(image.begin(), image.begin() + 300);
    EXPECT_FALSE(game->loadMapFromMemory(cut.data(), cut.size()));
    EXPECT_TRUE(isReset());
}

// Its load time is measured by tools/bench (maps), not here.
TEST_F(GameMaps, TheLargestMapLoadsWithEveryCountrysThousandTroopsAgainAndAgain)
{
    // The second run loads over a full game, so troops left from the first would change the
    // counts.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(game->loadMapFile(mapPath("continent.dm3")));
        for (int c = 0; c < kCountryCount; ++c) EXPECT_EQ(game->troopCount(c), 1000) << c << " run " << run;
    }
}

TEST_F(GameMaps, NewSessionRemovesTheTroopsAndTerritoryOfAbsentCountries)
{
    ASSERT_TRUE(game->loadMapFile(mapPath("strait.dm3")));
    // The country was present at load, so its troops and land exist until startSession takes them
    // away.
    game->country(1).inPlay = 0;  // left out at set-up
    game->startSession();
    EXPECT_EQ(game->troopCount(1), 0);
    EXPECT_EQ(game->troop(1, 0).used, 0);
    EXPECT_EQ(game->troopCount(0), 12);
    // Country 1's capital hex belongs to nobody after the start, while country 0's keeps its
    // territory.
    EXPECT_EQ(hex(20, 8).territory, 0);
    EXPECT_EQ(hex(2, 8).territory, 1);
    EXPECT_EQ(game->progress().hasHeadquartersMask & 1, 1);  // its field headquarters
    game->closeSession();
}

TEST_F(GameMaps, DayAndNightFollowTheHeader)
{
    ASSERT_TRUE(game->loadMapFile(mapPath("strait.dm3")));
    struct Case {
        int cycle, start, turn;
        bool night;
    };
    // With a cycle of 6 that starts by day, turns 1 to 6 are day and turn 7 is night, since (7 -
    // 1) / 6 = 1 change. A nightSetting of 1 starts by night, and 2 starts by day like 0. A cycle
    // of 0 gives the answer of a cycle of 1: turn 2 is already night.
    for (const Case& k : {Case{6, 0, 1, false}, Case{6, 0, 6, false}, Case{6, 0, 7, true}, Case{6, 1, 1, true},
                          Case{1000, 1, 50, true}, Case{1000, 0, 50, false}, Case{0, 0, 2, true},
                          Case{1000, 2, 1, false}}) {
        game->scenarioHeader().setDayNightCycle(k.cycle);
        game->scenarioHeader().nightSetting = static_cast<uint8_t>(k.start);
        game->progress().turn = static_cast<uint16_t>(k.turn);
        EXPECT_EQ(game->dayNightState(), k.night) << k.cycle << " " << k.start << " " << k.turn;
    }
}

TEST_F(GameMaps, GradingWithoutATurnLimitOrFacilitiesDividesByNothing)
{
    ASSERT_TRUE(game->loadMapFile(mapPath("strait.dm3")));
    // The share of turns left is measured against the limit, so a limit of 0 must give 0 and not a
    // division by 0.
    game->scenarioHeader().turnLimit = 0;
    const ResultEvaluation r = game->evaluateGameResult(0, 0, 0);
    EXPECT_EQ(r.fields[3], 0);
    EXPECT_EQ(r.fields[22], 0);
    // Even with nothing to divide by, the rank has to be one of the six from 0 to 5.
    EXPECT_GE(r.rank(), 0);
    EXPECT_LE(r.rank(), 5);
}

// A strategic game's evaluation, every figure worked out by hand. All six
// criteria grade on the thresholds 9, 7, 5, 3, 1: a tenth x of 9 gives
// grade 5, 7-8 grade 4, 5-6 grade 3, 3-4 grade 2, 1-2 grade 1, 0 grade 0.
TEST_F(GameMaps, AStrategicGameGradesTheStockTheCountryHoldsNow)
{
    ASSERT_TRUE(game->loadMapFile(mapPath("strait.dm3")));
    ASSERT_EQ(game->playMode(), PlayStrategic);
    ScenarioHeader& h = game->scenarioHeader();
    // All criteria get the same bounds, so their grades can be worked out with the one scale
    // above.
    for (auto& t : h.gradeThresholds) {
        const int32_t bounds[5] = {9, 7, 5, 3, 1};
        std::copy(bounds, bounds + 5, t);
    }
    h.turnLimit = 20;
    game->progress().turn = 10;  // 10 of 20 left: 50 %, grade 3
    // Only countries 0 and 1 take part, so the enemy's losses are those of country 1 alone.
    for (int c = 0; c < kCountryCount; ++c) game->country(c).control = c < 2 ? ControlUser : ControlAbsent;
    CountryRecord& u = game->country(0);
    u.incomeTotal = 1000;
    u.spendingTotal = 400;  // 600 of 1000 kept: 60 %, grade 3
    // No troop of its own on the map: 40 delivered of 50 at the start, 80 %, grade 4.
    for (int i = 0; i < game->troopCount(0); ++i) std::memset(&game->troop(0, i), 0, sizeof(TroopRecord));
    u.membersAtStart = 50;
    u.membersLost = 10;
    u.deliveredMembers = 40;
    // The enemy lost 50 of 200: 25 %, grade 1.
    game->country(1).membersAtStart = 200;
    game->country(1).membersLost = 50;
    // Every facility the country's: 100 %, grade 5; two of them hold 150
    // and 90 units, 240 of the 400 gained: 60 %, grade 3.
    ASSERT_GE(game->facilities().size(), 2u);
    // Owner 1 is country 0. Every stock goes to 0 first, so the two amounts set below are the
    // whole sum.
    for (FacilityRecord& f : game->facilities()) {
        f.owner = 1;
        f.stock = 0;
    }
    game->facility(0).stock = 150;
    game->facility(1).stock = 90;
    u.stockGained = 400;
    u.secondStock = 50;

    const ResultEvaluation r = game->evaluateGameResult(0);
    EXPECT_EQ(r.fields[3], 50);
    EXPECT_EQ(r.fields[4], 3);
    EXPECT_EQ(r.fields[11], 60);
    EXPECT_EQ(r.fields[13], 3);
    EXPECT_EQ(r.fields[16], 40);
    EXPECT_EQ(r.fields[17], 80);
    EXPECT_EQ(r.fields[18], 4);
    EXPECT_EQ(r.fields[22], 100);
    EXPECT_EQ(r.fields[23], 5);
    EXPECT_EQ(r.fields[26], 400);
    EXPECT_EQ(r.fields[28], 50);
    EXPECT_EQ(r.fields[30], 240);  // the stock held now
    EXPECT_EQ(r.fields[31], 0);
    EXPECT_EQ(r.fields[32], 60);
    EXPECT_EQ(r.fields[33], 3);
    EXPECT_EQ(r.fields[40], 25);
    EXPECT_EQ(r.fields[41], 1);
    // (3 + 3 + 4 + 5 + 3 + 1) x 20 / 6 = 63; a tenth of 6 ranks 3.
    EXPECT_EQ(r.fields[24], 63);
    EXPECT_EQ(r.rank(), 3);

    // The clear record of a catalogue game takes that rank.
    TempDataFolder records;
    // Recording writes to the data folder, so a temporary one takes its place; the bundled folder
    // is set again at the end, before the temporary one goes away.
    setDataFolderOverride(records.path());
    game->progress().setScenarioNode(4, 2);
    ASSERT_TRUE(game->recordScenarioClear());
    // The stored level is the rank plus one, here 3 + 1 = 4.
    EXPECT_EQ(VNQCClearRecords(false).level(4, 2), 4);
    setDataFolderOverride(bundledProgramFolder());
}

TEST_F(GameMaps, ClosingASessionEmptiesTheWarStatistics)
{
    ASSERT_TRUE(game->loadMapFile(mapPath("strait.dm3")));
    WarStatsSnapshot s{};
    s.country[0].facilities = 3;
    // Two entries go in and are counted before the close, so the empty list afterwards is the work
    // of closeSession.
    game->appendWarStats(s);
    game->appendWarStats(s);
    ASSERT_EQ(game->warStats().size(), 2u);
    game->closeSession();
    EXPECT_TRUE(game->warStats().empty());
}

TEST_F(GameMaps, ACampaignStartsWithItsFirstMap)
{
    const std::string path = mapPath("twoseas.dc3");
    ASSERT_TRUE(game->loadMapFile(mapPath("strait.dm3")));
    // The strait loaded on its own is the measure: the campaign's first map must fill the game
    // with the same bytes.
    const std::vector<uint8_t> alone = snapshot();
    // These names stand for an earlier game's music, so that the campaign load has something to
    // clear.
    game->bgmNames().push_back("old.mid");
    game->customBgmNames().push_back("mine.mid");

    ASSERT_TRUE(game->loadCampaignFile(path)) << (boxes.boxes().empty() ? "" : boxes.boxes()[0].text);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_TRUE(snapshot() == alone);  // the first map, as the map file gives it
    EXPECT_TRUE(game->bgmNames().empty());
    EXPECT_TRUE(game->customBgmNames().empty());
    const CampaignState& state = game->campaignState();
    EXPECT_TRUE(game->isCampaignGame());
    // Maps are numbered from 1, while campaignBlock, checked below, counts from 0.
    EXPECT_EQ(state.mapNumber, 1);
    EXPECT_STREQ(state.filePath, path.c_str());
    EXPECT_STREQ(state.record.name, "二つの海");
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data));
    // The file's last write time is kept in two 32-bit halves, as Windows gives it.
    EXPECT_EQ(state.lastWriteLow, data.ftLastWriteTime.dwLowDateTime);
    EXPECT_EQ(state.lastWriteHigh, data.ftLastWriteTime.dwHighDateTime);
    EXPECT_STREQ(game->progress().mapFilePath, path.c_str());
    EXPECT_EQ(game->progress().campaignBlock, 0);
    EXPECT_EQ(game->campaignUserCountry(), 0);  // the user's country of the strait
    EXPECT_EQ(state.userTroopLimit, game->country(0).troopLimit);
    EXPECT_EQ(game->campaignScaledAmount(10), 5);  // scaled by the campaign's divisor 2
    // 10 is halved to 5, but 1 does not fall to 0.
    EXPECT_EQ(game->campaignScaledAmount(1), 1);
    EXPECT_EQ(game->resultCountry(), 0);
}

TEST_F(GameMaps, TheCampaignUserIsTheFirstCountryPlayedHere)
{
    VNQCMapSource source(game->masterData());
    source.parse(reinterpret_cast<const char*>(
        u8"size 3 2\ncountry 0 赤 comp\ncountry 2 青 user\nlegend . 平地\nterrain\n...\n...\n"));
    // Country 0 comes first but is played by the computer, so the user's country is 2. No divisor
    // is set in the campaign record here, and amounts pass unchanged.
    VNQCCampaignBuilder campaign;
    std::strcpy(campaign.record().name, "試し");
    campaign.addMap(source.build().image());
    TempDir dir;
    ASSERT_TRUE(game->loadCampaignFile(dir.write("c.dc3", campaign.image())));
    EXPECT_EQ(game->campaignUserCountry(), 2);
    EXPECT_EQ(game->campaignScaledAmount(10), 10);  // not scaled
}

TEST_F(GameMaps, DamagedCampaignsAreRefusedAndLeaveTheGameReset)
{
    const std::vector<uint8_t> good = TempDir::read(mapPath("twoseas.dc3"));
    // After 16 bytes and a four-byte header size come entries of 12 bytes, each starting with an
    // offset and a size. Entry 0 is the campaign record and entry 1 the first map, so this is the
    // offset of the first map.
    const size_t block = u32At(good, 16 + 4 + 12 * 1);
    using Damage = std::function<void(std::vector<uint8_t>&)>;
    struct Case {
        const char* name;
        Damage damage;
    };
    const Case cases[] = {
        {"wrong magic", [](auto& f) { f[0] = 'X'; }},
        {"truncated", [](auto& f) { f.resize(100); }},
        {"header size past the end", [](auto& f) { putU32(f, 16, 0x7FFFFFFF); }},
        {"record past the end", [](auto& f) { putU32(f, 16 + 4, uint32_t(f.size())); }},
        {"map past the end", [](auto& f) { putU32(f, 16 + 4 + 12 + 4, uint32_t(f.size())); }},
        {"no first map", [](auto& f) { putU32(f, 16 + 4 + 12 + 4, 0); }},
        {"the map is no scenario", [block](auto& f) { f[block] = 'X'; }},
        {"the map's width is 0", [block](auto& f) {
             // Offsets inside the map count from the map's own start, so block is added both to
             // find the entry and to use what it says.
             const size_t header = block + u32At(f, block + entryAt(Header, 0));
             f[header + 580] = 0;
             f[header + 581] = 0;
         }},
        {"the map's weapon block lies", [block, &good](auto& f) {
             // The map ends at its offset plus its size, and its last four bytes are the offset of
             // its weapon block. The value 3 would put that block at the very start of the map.
             const size_t end = block + u32At(good, 16 + 4 + 12 + 4);
             putU32(f, end - 4, 3);
         }},
    };
    TempDir dir;
    for (const Case& k : cases) {
        std::vector<uint8_t> bad = good;
        k.damage(bad);
        const std::string path = dir.write("bad.dc3", bad);
        // A running campaign is loaded before each bad file, so the checks show that its state is
        // cleared and not just never filled.
        ASSERT_TRUE(game->loadCampaignFile(mapPath("twoseas.dc3")));  // a running campaign first
        boxes.clear();
        EXPECT_FALSE(game->loadCampaignFile(path)) << k.name;
        EXPECT_TRUE(isReset()) << k.name;
        EXPECT_FALSE(game->isCampaignGame()) << k.name;
        EXPECT_EQ(game->campaignState().filePath[0], 0) << k.name;
        // Each refusal shows exactly one box with the file's name. This includes the wrong magic,
        // which a single map file is refused for without a box.
        ASSERT_EQ(boxes.boxes().size(), 1u) << k.name;
        EXPECT_NE(boxes.boxes()[0].text.find("bad.dc3"), std::string::npos) << k.name << ": " << boxes.boxes()[0].text;
    }
    boxes.clear();
    EXPECT_FALSE(game->loadCampaignFile(dir.file("missing.dc3")));
    EXPECT_TRUE(isReset());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("missing.dc3"), std::string::npos);
}

TEST_F(GameMaps, TheTransferredCampaignCountryGetsAlliedServicesOutsideStrategicPlay)
{
    struct Case {
        int mode;
        bool transferred;
        int alliedServices;
    } cases[] = {{PlayNormal, false, 0}, {PlayNormal, true, 1}, {PlayStrategic, true, 0}};
    for (const Case& k : cases) {
        // The old game goes before the mode is rewritten, and the new one is made afterwards, so
        // each case starts in its own mode.
        game.reset();
        ktCProfile(kEnvironmentSection, "SimpleMode").writeInt(k.mode);
        game = std::make_unique<VNQCGame>();
        game->init([] {});
        setTheGame(game.get());
        // The transfer is set before the load, since the load is what settles the rules checked
        // below.
        game->setTransferredCampaign(k.transferred);
        ASSERT_TRUE(game->loadMapFile(mapPath("strait.dm3")));
        EXPECT_EQ(game->rule(RuleAlliedReplenish), k.alliedServices) << k.mode << k.transferred;
        EXPECT_EQ(game->rule(RuleAlliedRepair), k.alliedServices) << k.mode << k.transferred;
        // Rearming by allies stays off in all three cases, also where the other two services are
        // on.
        EXPECT_EQ(game->rule(RuleAlliedRearm), 0) << k.mode << k.transferred;
    }
}

namespace {

// A phase thread of the test's own: it waits where the rules engine's
// thread will wait and writes down what each wait answered.
class WaitingThread : public ktCThread {
public:
    explicit WaitingThread(VNQCGame& game) : game_(game) {}
    // The waits come in the order production, question, action, and each result is stored when its
    // wait ends. The thread then stays alive until it is asked to stop, so it is the game that
    // decides when it finishes.
    void run() override
    {
        production = game_.waitProductionPhase() ? 1 : 0;
        question = game_.waitForUiAnswer();
        // waitActionPhase calls the function again and again while it waits, and slices counts the
        // calls; a test can tell from it that this wait has been reached.
        action = game_.waitActionPhase([this] { ++slices; }) ? 1 : 0;
        while (!isStopRequested()) Sleep(5);
    }
    // -1 means that the wait has not ended yet. The fields are atomic because the test reads them
    // while this thread writes.
    std::atomic<int> production{-1}, question{-1}, action{-1}, slices{0};

private:
    VNQCGame& game_;
};

// The thread object belongs to the game, and the returned pointer is for reading the results. The
// tests use it only before closeSession, which ends the thread.
class GameHandshakes : public GameMaps {
protected:
    // The strait, started with a waiting phase thread; the game owns it.
    WaitingThread* startWithWaitingThread()
    {
        WaitingThread* thread = nullptr;
        // The factory is called during startSession and fills in thread, which is checked right
        // after the start.
        game->setPhaseThreadFactory([&]() -> std::unique_ptr<ktCThread> {
            auto t = std::make_unique<WaitingThread>(*game);
            thread = t.get();
            return t;
        });
        EXPECT_TRUE(game->loadMapFile(mapPath("strait.dm3")));
        game->startSession();
        EXPECT_NE(thread, nullptr);
        return thread;
    }
};

}  // namespace

TEST_F(GameMaps, WithoutAPhaseThreadTheHandshakesAnswerAtOnce)
{
    ASSERT_TRUE(game->loadMapFile(mapPath("strait.dm3")));
    // No factory was set, so there is no phase thread, and that counts as finished both before and
    // during a session.
    EXPECT_TRUE(game->isPhaseThreadFinished());
    EXPECT_TRUE(game->resetThreadHandshake());
    game->answerActionPhase(1);  // nobody asked: ignored
    game->answerUiRequest(4);
    // The game holds on to the events passed to the hold calls, so they have to live until their
    // waits are released; for progress that is closeSession.
    ktCEvent progress, blink;
    game->holdProgressWait(&progress);  // no game runs: set at once
    game->holdMapWait(&blink);
    EXPECT_TRUE(progress.wait(0));
    EXPECT_TRUE(blink.wait(0));

    game->startSession();
    EXPECT_TRUE(game->isRunning());
    EXPECT_TRUE(game->isPhaseThreadFinished());
    // With a game running the events are no longer set at once. The map's is released by
    // signalBlinkDone and the progress one by closeSession.
    game->holdProgressWait(&progress);
    game->holdMapWait(&blink);
    EXPECT_FALSE(progress.wait(0));
    game->signalBlinkDone();
    EXPECT_TRUE(blink.wait(0));
    game->setUiRequestPending();
    EXPECT_TRUE(game->isUiRequestPending());
    game->closeSession();  // releases the stored progress wait
    EXPECT_TRUE(progress.wait(0));
    EXPECT_FALSE(game->isRunning());
    EXPECT_FALSE(game->isUiRequestPending());
}

TEST_F(GameHandshakes, ClosingASessionReleasesEveryWaitOfThePhaseThread)
{
    WaitingThread* thread = startWithWaitingThread();
    // The thread reaches its waits at a time the test cannot know, so each step pumps until it
    // sees the state it needs.
    ASSERT_TRUE(pumpUntil([&] { return game->isWaitingForUserPhase(); }));
    EXPECT_FALSE(game->isPhaseThreadFinished());
    game->answerProductionPhase(1);
    ASSERT_TRUE(pumpUntil([&] { return thread->production == 1; }));
    // The question is answered with the user's code.
    ASSERT_TRUE(pumpUntil([&] {
        // An answer given before the thread has asked is dropped, so it is given again until one
        // arrives while the question is open.
        game->answerUiRequest(4);
        return thread->question != -1;
    }));
    EXPECT_EQ(thread->question, 4);
    ASSERT_TRUE(pumpUntil([&] { return thread->slices > 0; }));  // the action phase waits in slices
    EXPECT_TRUE(game->isWaitingForUserPhase());
    game->closeSession();  // answers the action phase as not ended and waits for the thread
    EXPECT_TRUE(game->isPhaseThreadFinished());
    EXPECT_FALSE(game->isWaitingForUserPhase());
    EXPECT_FALSE(game->isRunning());
}

TEST_F(GameHandshakes, AResetHandshakeReleasesTheThreadWithoutWaiting)
{
    WaitingThread* thread = startWithWaitingThread();
    ASSERT_TRUE(pumpUntil([&] { return game->isWaitingForUserPhase(); }));
    // The thread is still in its first wait, for the production phase. This call lets its waits
    // end but does not wait for the thread, so the test pumps until it has finished.
    game->resetThreadHandshake();
    EXPECT_FALSE(game->isRunning());
    ASSERT_TRUE(pumpUntil([&] { return game->isPhaseThreadFinished(); }));
    // Every later wait ended with the closing answers, without a user.
    EXPECT_EQ(thread->production, 0);
    EXPECT_EQ(thread->question, 1);
    EXPECT_EQ(thread->action, 0);
    // With the thread finished the call has nothing to release and answers true.
    EXPECT_TRUE(game->resetThreadHandshake());
    game->closeSession();
}

TEST_F(GameMaps, ANewGameClearsTheFacilitiesOfAbsentCountries)
{
    ASSERT_TRUE(game->loadMapFile(mapPath("strait.dm3")));
    FacilityRecord* lost = game->facilityAt(20, 8);  // the capital of country 1
    FacilityRecord* own = game->facilityAt(2, 8);
    ASSERT_NE(lost, nullptr);
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(lost->owner, 2);
    // Stationed troops: one of country 0 in country 1's capital, one of
    // country 1 in country 0's capital, one of country 0 at home.
    const int guest = game->takeTroopSlot(0);
    ASSERT_GE(guest, 0);
    // The guest is a full copy of a real troop, so it is a record in use with a known unit type.
    game->troop(0, guest) = game->troop(0, 0);
    const int home = game->takeTroopSlot(0);
    ASSERT_GT(home, guest);
    game->troop(0, home) = game->troop(0, 0);
    // A facility slot holds the list plus one and the index: {1, guest} is a troop of list 0 and
    // {2, 0} the first troop of list 1. A listPlusOne of 0 is an empty slot.
    lost->slots[0] = {1, static_cast<uint16_t>(guest)};
    own->slots[0] = {2, 0};
    own->slots[1] = {1, static_cast<uint16_t>(home)};
    // This is a copy, because startSession clears the record and its hex and layer are needed
    // afterwards.
    const TroopRecord enemy = game->troop(1, 0);
    const int layer = game->masterData().unitType(enemy.unitTypeId)->layer();
    ASSERT_TRUE(game->hasUnitAt(enemy.col, enemy.row, layer));

    game->country(1).inPlay = 0;
    // The map has one value for each hex of the 24 by 18 strait and is stored so that the start
    // has something to free.
    game->storeDistanceMap(0, 3, std::vector<int32_t>(24 * 18, 7));
    game->startSession();

    const int largeCity = game->masterData().terrainIndexes().largeCity;
    ASSERT_GE(largeCity, 0);
    const TerrainRecord& city = game->masterData().terrain()[largeCity];
    // lost and own were taken before the start and are read again here, so this relies on
    // startSession keeping the facility records in place.
    EXPECT_EQ(lost->owner, 0);
    EXPECT_EQ(lost->terrainType, largeCity);
    EXPECT_EQ(hex(20, 8).terrainType, largeCity);
    EXPECT_EQ(hex(20, 8).graphic, city.graphic);
    EXPECT_EQ(lost->durability, city.destructionDurability);
    // Graphic and durability come from the large city's row, but the stock does not: it goes to 0.
    EXPECT_EQ(lost->stock, 0);
    EXPECT_EQ(lost->slots[0].listPlusOne, 0);
    EXPECT_EQ(game->troop(0, guest).used, 0);  // erased with the facility's loss
    EXPECT_EQ(own->slots[0].listPlusOne, 0);  // the absent country's troop is gone
    EXPECT_EQ(own->slots[1].listPlusOne, 1);  // its own stays
    EXPECT_EQ(game->troop(0, home).used, 1);
    EXPECT_EQ(own->owner, 1);
    EXPECT_FALSE(game->hasUnitAt(enemy.col, enemy.row, layer));
    // 1 is bit 0 alone: only country 0 still has a capital.
    EXPECT_EQ(game->progress().hasCapitalMask, 1);
    EXPECT_EQ(game->country(0).capitalColumn, 2);
    EXPECT_EQ(game->country(0).capitalRow, 8);
    // The start frees every distance map and orders the destroyed lists.
    EXPECT_EQ(game->distanceMap(0, 3), nullptr);
    ASSERT_EQ(game->destroyedListOrder(3).size(), 100u);
    // The index is in the upper 16 bits and the list in the lower ones, so entry 7 of list 3 is 7
    // * 65536 + 3 = 458755.
    EXPECT_EQ(game->destroyedListOrder(3)[7], (7u << 16) | 3u);
    game->closeSession();
    EXPECT_EQ(game->dirtyHexes(), nullptr);
}

TEST_F(GameMaps, DistanceMapsStayUntilTheCapitalMovesAndTheNextReset)
{
    ASSERT_TRUE(game->loadMapFile(mapPath("strait.dm3")));
    // The capital's position is recorded first, so the later calls have a place to compare with.
    game->refreshCapitalPosition(0);
    game->storeDistanceMap(0, 5, std::vector<int32_t>(24 * 18, 3));
    game->storeDistanceMap(1, 5, std::vector<int32_t>(24 * 18, 4));
    EXPECT_TRUE(game->distanceMapsValid(0));
    game->refreshCapitalPosition(0);  // the same place: still valid
    EXPECT_TRUE(game->distanceMapsValid(0));
    // A reset frees the maps of a country marked as out of date, and country 0's are still valid,
    // so its map stays.
    game->resetDistanceMaps();
    ASSERT_NE(game->distanceMap(0, 5), nullptr);
    EXPECT_EQ((*game->distanceMap(0, 5))[10], 3);

    // Only the recorded column is changed, not the map. The refresh finds the capital at column 2
    // again, sees that this differs from 9 and marks country 0's maps as no longer valid.
    game->country(0).capitalColumn = 9;  // the capital moved since the map was measured
    game->refreshCapitalPosition(0);
    EXPECT_FALSE(game->distanceMapsValid(0));
    EXPECT_NE(game->distanceMap(0, 5), nullptr);  // kept until the next reset
    game->resetDistanceMaps();
    EXPECT_EQ(game->distanceMap(0, 5), nullptr);
    EXPECT_NE(game->distanceMap(1, 5), nullptr);
    // Map number 26 and country 8 give null, so a caller has to check the pointer.
    EXPECT_EQ(game->distanceMap(1, 26), nullptr);
    EXPECT_EQ(game->distanceMap(8, 0), nullptr);
}

TEST_F(GameMaps, TheResultCountryFollowsCampaignCurrentCountryAndVictoryStates)
{
    ASSERT_TRUE(game->loadMapFile(mapPath("strait.dm3")));
    game->country(0).control = ControlComputer;
    game->country(1).control = ControlUser;
    game->country(3).control = ControlUser;
    game->country(1).victoryState = 101;
    game->country(3).victoryState = 0;
    // No country has number 9, so the victory states decide. Country 1 is played by a user but has
    // state 101 and is passed over for country 3; with state 4 it is taken, being the first in
    // order.
    game->progress().currentCountry = 9;
    EXPECT_EQ(game->resultCountry(), 3);
    game->country(1).victoryState = 4;
    EXPECT_EQ(game->resultCountry(), 1);
    // A current country that a user plays goes before the order of the countries: 3 is taken
    // although 1 would come first.
    game->progress().currentCountry = 3;
    EXPECT_EQ(game->resultCountry(), 3);
    game->country(1).control = game->country(3).control = ControlComputer;
    game->progress().currentCountry = 9;
    EXPECT_EQ(game->resultCountry(), 0);  // the first country present
    for (int c = 0; c < kCountryCount; ++c) game->country(c).control = ControlAbsent;
    // With every country absent there is none to choose, so callers have to expect -1.
    EXPECT_EQ(game->resultCountry(), -1);
}

TEST_F(GameMaps, ACatalogueGameRecordsItsClearLevel)
{
    ASSERT_TRUE(game->loadMapFile(mapPath("strait.dm3")));
    // The records go to a temporary folder, which has to be in place before the first recording is
    // tried.
    TempDataFolder records;
    setDataFolderOverride(records.path());
    EXPECT_FALSE(game->recordScenarioClear());  // not a catalogue game
    EXPECT_FALSE(fileExists(records.file("scnclear.dat")));

    game->progress().setScenarioNode(3, 7);
    game->progress().turn = 12;
    // The turn is set before this line, because the turns left count in the rank. The recording
    // below must reach the same rank by itself, and the stored level is one higher.
    const int rank = game->evaluateGameResult(game->resultCountry()).rank();
    ASSERT_TRUE(game->recordScenarioClear());
    EXPECT_EQ(VNQCClearRecords(false).level(3, 7), rank + 1);
    EXPECT_FALSE(fileExists(records.file("wrldscnclear.dat")));

    // A damaged record file is shown and left as it was.
    const std::vector<uint8_t> damaged{6, 0, 0, 0, 9, 0, 0, 0, 1, 2};
    records.write("scnclear.dat", std::string(damaged.begin(), damaged.end()));
    boxes.clear();
    EXPECT_FALSE(game->recordScenarioClear());
    EXPECT_EQ(boxes.boxes().size(), 1u);
    // The file is compared byte for byte, since a failed recording must not write over records it
    // could not read.
    EXPECT_EQ(TempDir::read(records.file("scnclear.dat")), damaged);
    setDataFolderOverride(bundledProgramFolder());
}
