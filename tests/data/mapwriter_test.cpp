// Our map writer: sources become scenario files that the game's reader
// takes back field by field; faulty sources are refused by line.
#include "game/data/datapath.h"
#include "game/data/hexgrid.h"
#include "game/data/masterdata.h"
#include "game/data/scenario.h"
#include "tests/data/datafiles.h"
#include "tests/support/msgbox.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace Scenario;

namespace {

class MapWriter : public ::testing::Test {
protected:
    void SetUp() override
    {
        setDataFolderOverride(bundledProgramFolder());
        master.loadAll(false);
    }
    void TearDown() override { setDataFolderOverride(""); }

    MessageBoxInterceptor boxes;
    VNQCMasterData master;
};

// Sources are UTF-8 like the files in data/maps.
std::string utf8(const char8_t* text)
{
    return reinterpret_cast<const char*>(text);
}

const char8_t* const kSmallSource =
    u8"name 試験\n"
    u8"size 4 3\n"
    u8"turns 12\n"
    u8"country 0 青 user funds=900\n"
    u8"country 2 緑 comp allies=0\n"
    u8"legend . 平地\nlegend C 首都\nlegend ~ 海\n"
    u8"terrain\n.C..\n....\n~~~~\n"
    u8"territory\n.1..\n3...\n....\n"
    u8"roads\n++..\n.+..\n....\n"
    u8"troop 0 301 1 1 先鋒\n";

}  // namespace

TEST_F(MapWriter, SourceFieldsArriveInTheRecords)
{
    VNQCMapSource source(master);
    source.parse(utf8(kSmallSource));
    const std::vector<uint8_t> image = source.build().image();

    ScenarioHeader header;
    ScenarioCountryRecord countries[kCountryRecords];
    std::vector<ScenarioHexRecord> hexes(kMaxHexes);
    std::vector<TroopRecord> troops(kTroopListSize);
    VNQCScenarioContainer c;
    c.setDestination(Header, &header);
    c.setDestination(Countries, countries);
    c.setDestination(Hexes, hexes.data());
    c.setDestination(FirstTroopList, troops.data());
    ASSERT_EQ(c.readMemory(image.data(), image.size(), "small"), 1) << c.failureText();
    EXPECT_STREQ(header.mapName, "試験");
    EXPECT_EQ(header.width, 4);
    EXPECT_EQ(header.turnLimit, 12);
    EXPECT_STREQ(countries[2].name, "緑");
    EXPECT_EQ(countries[2].participation, 2);
    EXPECT_EQ(countries[2].allianceMask, 1);
    EXPECT_EQ(countries[0].funds, 900);
    EXPECT_EQ(countries[1].participation, 0);
    const TerrainRecord& capital = master.terrain()[hexes[1].terrainType];
    EXPECT_EQ(capital.category, TerrainCapital);
    EXPECT_EQ(hexes[1].graphic, capital.graphic);
    EXPECT_EQ(hexes[1].facilityOwner, 1);
    EXPECT_EQ(hexes[4].territory, 3);
    EXPECT_EQ(hexes[4].facilityOwner, 0);  // plain land is no facility
    // (0,0) and (1,0) join east-west; (1,0) reaches (1,1) to the south-east.
    EXPECT_EQ(hexes[0].roadMask, 1 << HexEast);
    EXPECT_EQ(hexes[1].roadMask, (1 << HexWest) | (1 << HexSouthEast));
    EXPECT_EQ(hexes[1].roadGrade[HexSouthEast], 1);
    EXPECT_STREQ(troops[0].name, "先鋒");
    EXPECT_EQ(troops[0].unitTypeId, 301);
    EXPECT_EQ(troops[0].col, 1);
    EXPECT_GT(troops[0].memberCount(), 0);
}

TEST_F(MapWriter, FaultySourcesAreRefusedByLine)
{
    const struct {
        const char* name;
        const char8_t* text;
    } cases[] = {
        {"unknown terrain", u8"size 2 1\nlegend x 空中庭園\n"},
        {"short row", u8"size 3 1\nlegend . 平地\nterrain\n..\n"},
        {"no legend", u8"size 2 1\nlegend . 平地\nterrain\n.?\n"},
        {"size 0", u8"size 0 4\n"},
        {"size 257", u8"size 257 4\n"},
        {"troop off the map", u8"size 2 2\ntroop 0 301 5 5\n"},
        {"unknown unit type", u8"size 2 2\ntroop 0 9 0 0\n"},
        {"unknown statement", u8"size 2 2\nfly away\n"},
        {"grid cut", u8"size 2 2\nlegend . 平地\nterrain\n..\n"},
    };
    for (const auto& k : cases) {
        VNQCMapSource source(master);
        EXPECT_THROW(source.parse(utf8(k.text)), VNQCMapSourceError) << k.name;
    }
}

TEST_F(MapWriter, BundledMapsReadBackWithTheMasterTerrain)
{
    struct Case {
        const char* file;
        int width, height, countries, troopsEach;
    };
    for (const Case& k : {Case{"strait.dm3", 24, 18, 2, 12}, Case{"archipelago.dm3", 64, 48, 4, 12},
                          Case{"continent.dm3", 256, 256, 8, 1000}}) {
        const std::string path = dataPath(k.file, DataFolderMap);
        auto header = std::make_unique<ScenarioHeader>();
        ScenarioCountryRecord countries[kCountryRecords];
        std::vector<ScenarioHexRecord> hexes(kMaxHexes);
        std::vector<TroopRecord> troops(kTroopListSize);
        std::vector<TerrainRecord> terrain(master.terrain().size());
        VNQCScenarioContainer c;
        c.setDestination(Header, header.get());
        c.setDestination(Countries, countries);
        c.setDestination(Hexes, hexes.data());
        c.setDestination(FirstTroopList + 1, troops.data());
        c.setDestination(TerrainTable, terrain.data(), static_cast<uint32_t>(terrain.size()));
        ASSERT_EQ(c.readFile(path), 1) << k.file << " " << c.failureText();
        EXPECT_EQ(header->width, k.width) << k.file;
        EXPECT_EQ(header->height, k.height) << k.file;
        int present = 0;
        for (const auto& country : countries) present += country.participation != 0;
        EXPECT_EQ(present, k.countries) << k.file;
        EXPECT_TRUE(checkScenarioMap(*header, hexes.data(), kMaxHexes, master.terrain().size()).empty()) << k.file;
        EXPECT_EQ(std::memcmp(terrain.data(), master.terrain().data(), sizeof(TerrainRecord) * terrain.size()), 0);
        int used = 0;
        for (const TroopRecord& t : troops) used += t.used;
        EXPECT_EQ(used, k.troopsEach) << k.file;
        int capitals = 0;
        for (int i = 0; i < k.width * k.height; ++i)
            capitals += master.terrain()[hexes[i].terrainType].category == TerrainCapital && hexes[i].facilityOwner;
        EXPECT_EQ(capitals, k.countries) << k.file;
    }
}
