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

// Gives each test a master table loaded from the bundled folder, since sources name terrain and
// unit types that are looked up there. The tests send text through VNQCMapSource::parse, which
// already refuses faulty statements, and mostly go on to build().image() for the file bytes. A
// VNQCScenarioContainer then reads those bytes back. Its destinations are registered first,
// because the read fills the caller's own buffers through raw pointers. Sections holding packed
// pictures are fetched separately as byte vectors.
class MapWriter : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The override has to be in force before loadAll, so that the tables load from the bundled
        // folder.
        setDataFolderOverride(bundledProgramFolder());
        master.loadAll(false);
    }
    // TearDown also runs when an ASSERT has ended the test body early, so this call follows a
    // failed test too.
    void TearDown() override { setDataFolderOverride(""); }

    // Declared before master, so it is constructed first and destroyed last, and spans the
    // master's whole life.
    MessageBoxInterceptor boxes;
    VNQCMasterData master;
};

// Sources are UTF-8 like the files in data/maps.
std::string utf8(const char8_t* text)
{
    // A u8 literal has the type const char8_t[] and does not convert to std::string. Reading it
    // through const char* leaves the bytes as they are, and the string ends at the terminating
    // null.
    return reinterpret_cast<const char*>(text);
}

// A map of 4 by 3 hexes with a capital at (1, 0) and a bottom row of sea. Country 1 is left out,
// so that the reader's record for it can be checked as absent. Each grid has one line per map row
// and one character per hex.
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
    // The master is passed in because the legend names and the troop type 301 are resolved against
    // its tables.
    VNQCMapSource source(master);
    source.parse(utf8(kSmallSource));
    const std::vector<uint8_t> image = source.build().image();

    ScenarioHeader header;
    ScenarioCountryRecord countries[kCountryRecords];
    // Sized for the largest map, not for these 12 hexes: setDestination gets no element count
    // here, so the buffer must hold whatever the section may bring.
    std::vector<ScenarioHexRecord> hexes(kMaxHexes);
    std::vector<TroopRecord> troops(kTroopListSize);
    VNQCScenarioContainer c;
    c.setDestination(Header, &header);
    c.setDestination(Countries, countries);
    c.setDestination(Hexes, hexes.data());
    c.setDestination(FirstTroopList, troops.data());
    // ASSERT and not EXPECT, because countries is uninitialised until a read succeeds and the
    // checks below would otherwise look at garbage.
    ASSERT_EQ(c.readMemory(image.data(), image.size(), "small"), 1) << c.failureText();
    EXPECT_STREQ(header.mapName, "試験");
    EXPECT_EQ(header.width, 4);
    EXPECT_EQ(header.turnLimit, 12);
    EXPECT_STREQ(countries[2].name, "緑");
    // The word "comp" in the country line arrives as 2.
    EXPECT_EQ(countries[2].participation, 2);
    // The mask has one bit per allied country: allies=0 sets bit 0, which gives 1.
    EXPECT_EQ(countries[2].allianceMask, 1);
    EXPECT_EQ(countries[0].funds, 900);
    // Country 1 has no line in the source, so its record must say that it takes no part.
    EXPECT_EQ(countries[1].participation, 0);
    // terrainType is an index into the master's terrain table. Hexes lie row by row, so with a
    // width of 4 hexes[1] is (1, 0), the C of the first terrain row.
    const TerrainRecord& capital = master.terrain()[hexes[1].terrainType];
    EXPECT_EQ(capital.category, TerrainCapital);
    EXPECT_EQ(hexes[1].graphic, capital.graphic);
    // The capital takes its owner from the territory grid, which has a 1 at the same place.
    EXPECT_EQ(hexes[1].facilityOwner, 1);
    // Index 4 is row 1, column 0, where the territory grid has its 3.
    EXPECT_EQ(hexes[4].territory, 3);
    EXPECT_EQ(hexes[4].facilityOwner, 0);  // plain land is no facility
    // (0,0) and (1,0) join east-west; (1,0) reaches (1,1) to the south-east.
    EXPECT_EQ(hexes[0].roadMask, 1 << HexEast);
    EXPECT_EQ(hexes[1].roadMask, (1 << HexWest) | (1 << HexSouthEast));
    // Grades are kept per direction, beside the mask: the slot of a joined direction holds 1 for a
    // road drawn with "+".
    EXPECT_EQ(hexes[1].roadGrade[HexSouthEast], 1);
    EXPECT_STREQ(troops[0].name, "先鋒");
    EXPECT_EQ(troops[0].unitTypeId, 301);
    EXPECT_EQ(troops[0].col, 1);
    // The troop line gives no strength, so the members must have been filled in on the way from
    // source to record.
    EXPECT_GT(troops[0].memberCount(), 0);
}

// A rule line without a value switches the rule to 1, one with a value stores that value, and
// rules not named stay 0. The source also shows that a size and rules alone are enough to build an
// image.
TEST_F(MapWriter, RulesOfTheSourceArriveInTheRuleSection)
{
    VNQCMapSource source(master);
    source.parse(utf8(u8"size 2 2\nrule 17\nrule 0 3\nrule 50 1\n"));
    const std::vector<uint8_t> image = source.build().image();
    RuleSet rules{};
    VNQCScenarioContainer c;
    // Only this section gets a destination; the read still has to succeed with the others left
    // unclaimed.
    c.setDestination(Rules, &rules);
    ASSERT_EQ(c.readMemory(image.data(), image.size(), "rules"), 1) << c.failureText();
    EXPECT_EQ(rules.ruleClass, 0);
    for (int n = 0; n < ruleCount; ++n) {
        // Rule 17 has no value in the source and so becomes 1; rule 0 keeps its 3 and rule 50 its
        // 1. Checking the whole range also catches a value stored under a neighbouring number.
        const int expected = n == 17 ? 1 : n == 0 ? 3 : n == 50 ? 1 : 0;
        EXPECT_EQ(rules.rules[n], expected) << "rule " << n;
    }
}

// The faults must come out of parse itself, before anything is built. The size line stands first
// in each case, and apart from the two bad sizes it is valid, so the refusal belongs to the line
// after it.
TEST_F(MapWriter, FaultySourcesAreRefusedByLine)
{
    // Several cases sit just past a limit that other tests use: width 257 against the 256 of
    // continent.dm3, and rule 51 against the rule 50 accepted above.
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
        {"rule past the last", u8"size 2 2\nrule 51\n"},
        {"negative rule", u8"size 2 2\nrule -1\n"},
        {"rule value too big", u8"size 2 2\nrule 17 256\n"},
        {"rule not a number", u8"size 2 2\nrule stack\n"},
    };
    for (const auto& k : cases) {
        // A new source for each case, so that nothing a refused text left behind reaches the next
        // one.
        VNQCMapSource source(master);
        EXPECT_THROW(source.parse(utf8(k.text)), VNQCMapSourceError) << k.name;
    }
}

// Reads the map files as they lie in the map folder, without running the writer, and compares them
// with fixed figures and with the master loaded now. A change to the maps or to the master's
// terrain has to be matched in the other.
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
        // Sized by the master, not by a fixed constant, which is why its element count is handed
        // to setDestination below.
        std::vector<TerrainRecord> terrain(master.terrain().size());
        VNQCScenarioContainer c;
        c.setDestination(Header, header.get());
        c.setDestination(Countries, countries);
        c.setDestination(Hexes, hexes.data());
        // The list after the first belongs to country 1, so troopsEach is checked for that country
        // alone.
        c.setDestination(FirstTroopList + 1, troops.data());
        c.setDestination(TerrainTable, terrain.data(), static_cast<uint32_t>(terrain.size()));
        ASSERT_EQ(c.readFile(path), 1) << k.file << " " << c.failureText();
        EXPECT_EQ(header->width, k.width) << k.file;
        EXPECT_EQ(header->height, k.height) << k.file;
        int present = 0;
        for (const auto& country : countries) present += country.participation != 0;
        EXPECT_EQ(present, k.countries) << k.file;
        // An empty result means that the check found nothing to object to in the header and hexes.
        EXPECT_TRUE(checkScenarioMap(*header, hexes.data(), kMaxHexes, master.terrain().size()).empty()) << k.file;
        // Compared byte for byte, so any field that differs between the file's terrain table and
        // the master's shows up here.
        EXPECT_EQ(std::memcmp(terrain.data(), master.terrain().data(), sizeof(TerrainRecord) * terrain.size()), 0);
        int used = 0;
        // This adds the values, not the number of troops. It equals a count only while each used
        // is 0 or 1; a reinforcement waiting for turn 4 would add 4.
        for (const TroopRecord& t : troops) used += t.used;
        EXPECT_EQ(used, k.troopsEach) << k.file;
        int capitals = 0;
        // Only the first width * height entries belong to the map, 432 for the strait; the rest of
        // the buffer is spare. A capital counts only if it has an owner, and there must be as many
        // as countries.
        for (int i = 0; i < k.width * k.height; ++i)
            capitals += master.terrain()[hexes[i].terrainType].category == TerrainCapital && hexes[i].facilityOwner;
        EXPECT_EQ(capitals, k.countries) << k.file;
    }
}

namespace {

// A 2 x 2 bitmap of 24 bits: the packed form the scenario sections hold.
std::vector<uint8_t> tinyBitmap(uint8_t shade)
{
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = 2;
    info.biHeight = 2;
    info.biPlanes = 1;
    info.biBitCount = 24;
    // A row of 2 pixels takes 6 bytes and is padded to 8, so the two rows add 16 to the 40 of the
    // header: 56 bytes. The shade fills everything first, then the header is copied over the
    // front. No file header precedes it.
    std::vector<uint8_t> out(sizeof info + 2 * 8, shade);
    std::memcpy(out.data(), &info, sizeof info);
    return out;
}

// Pictures "a" and "b"; any other name is missing, "bad" is no bitmap.
VNQCPictureReader testPictures()
{
    // Stands in for a picture folder. The 12 bytes of "bad" are fewer than a bitmap header needs,
    // and the throw uses the error type that the tests expect from parse.
    return [](const std::string& name) {
        if (name == "a") return tinyBitmap(10);
        if (name == "b") return tinyBitmap(200);
        if (name == "bad") return std::vector<uint8_t>(12, 0);
        throw VNQCMapSourceError("no picture " + name);
    };
}

// Two countries either side of a river; a bridge at (3, 1) on a west-east
// road; the second row's road also bends up from the bridge's west.
const char8_t* const kSceneSource =
    u8"size 8 4\n"
    u8"turns 20\n"
    u8"country 0 青 user\ncountry 1 赤 comp\n"
    u8"legend . 平地\nlegend C 首都\nlegend r 河川\nlegend = 橋\nlegend t 町\n"
    u8"terrain\n.C.r...t\n...=..C.\n...r....\n...r....\n"
    u8"territory\n11111222\n11111222\n11111222\n11111222\n"
    u8"roads\n........\n+++++++.\n........\n........\n"
    u8"troop 0 301 0 0 先鋒\ntroop 0 401 0 2\ntroop 1 301 7 2\n"
    u8"storyform 2\nmissionform 1\nnews\n";

}  // namespace

TEST_F(MapWriter, ScenarioTablesArriveAsTheGameReadsThem)
{
    // The second argument supplies the pictures by name; without it a statement that names one is
    // refused.
    VNQCMapSource source(master, testPictures());
    // Order matters in the added lines: "keytroop 1:-1" means the last troop country 1 has so far,
    // which is the placed 431 only because reinforce and place come before it. The doubled
    // backslash leaves a literal \n in the source, which keeps the event on one line and arrives
    // as a line break in the body.
    source.parse(utf8(kSceneSource) +
                 utf8(u8"event destroyed 0:0 a 先鋒全滅 先鋒が倒れた。\\n第二行\n"
                      u8"event delivered 0:t401 - 到着 補給車が着いた。\n"
                      u8"event captured capital:1 b 首都陥落 首都が落ちた。\n"
                      u8"event demolished bridge a 橋の爆破 橋が落ちた。\n"
                      u8"event arrival 1,4 - 増援 赤の増援。\n"
                      u8"hexpicture capital:1 b objective 赤の首都\n"
                      u8"hexpicture 7,0 - plain 小さな町\n"
                      u8"newspicture briefing 1 b\nnewspicture news 0 a\n"
                      u8"reinforce 4 1 301 capital:1 増援戦車\n"
                      u8"place 1 431 capital:1 赤の司令部\n"
                      u8"keytroop 1:-1\ntransport 0:1 capital:1\n"
                      u8"production 1 赤の軍 301-303 431\n"));
    const std::vector<uint8_t> image = source.build().image();
    auto texts = std::make_unique<ScenarioTexts>();
    ScenarioCountryRecord countries[kCountryRecords];
    std::vector<TroopRecord> troops0(kTroopListSize), troops1(kTroopListSize);
    std::vector<ScenarioEvent> events(kPictureTableSize);
    std::vector<ScenarioHexPicture> hexPictures(kPictureTableSize);
    std::vector<NewsPicture> news(kNewsPictureCount);
    std::vector<PictureBlobEntry> eventIndex(kPictureTableSize), newsIndex(kNewsPictureCount);
    std::vector<ProductionType> production(kCountryRecords);
    std::vector<ScenarioHexRecord> hexes(kMaxHexes);
    VNQCScenarioContainer c;
    c.setDestination(Texts, texts.get());
    c.setDestination(Countries, countries);
    c.setDestination(Hexes, hexes.data());
    c.setDestination(FirstTroopList, troops0.data());
    c.setDestination(FirstTroopList + 1, troops1.data());
    c.setDestination(Events, events.data());
    c.setDestination(EventPictureIndex, eventIndex.data());
    c.setDestination(HexPictures, hexPictures.data());
    c.setDestination(NewsPictures, news.data());
    c.setDestination(NewsPictureIndex, newsIndex.data());
    c.setDestination(ProductionTypes, production.data());
    ASSERT_EQ(c.readMemory(image.data(), image.size(), "scene"), 1) << c.failureText();

    // Two settings share this field: the low byte is the news statement, the high byte the story
    // form.
    EXPECT_EQ(texts->newsFlag & 0xFF, 1);
    EXPECT_EQ(texts->newsFlag >> 8, 2);  // the story scrolled
    EXPECT_EQ(texts->carried, 1);        // the mission paged
    // Events: troop, goal, capture and demolition, and the side's arrival.
    ASSERT_EQ(c.entry(Events).count, 5u);
    EXPECT_EQ(events[0].kind, ScenarioEvent::TroopDestroyed);
    EXPECT_EQ(events[0].side, 0);
    EXPECT_EQ(events[0].troopIndex, 0);
    EXPECT_STREQ(events[0].title, "先鋒全滅");
    EXPECT_STREQ(events[0].body, "先鋒が倒れた。\r\n第二行");
    EXPECT_EQ(events[1].kind, ScenarioEvent::GoalReached);
    // "0:t401" picks the troop by type; type 401 is the second troop of country 0, hence index 1.
    EXPECT_EQ(events[1].troopIndex, 1);
    // A "-" in place of a picture name gives key 0, so real keys begin at 1.
    EXPECT_EQ(events[1].pictureKey, 0);
    EXPECT_EQ(events[2].kind, ScenarioEvent::FacilityCaptured);
    // "capital:1" has been resolved to the hex of the second capital, (6, 1).
    EXPECT_EQ(events[2].col, 6);
    EXPECT_EQ(events[2].row, 1);
    EXPECT_EQ(events[2].troopIndex, -1);  // bound to no troop
    EXPECT_EQ(events[3].kind, ScenarioEvent::ObjectDestroyed);
    // The word "bridge" needs no coordinates: it finds the bridge at (3, 1).
    EXPECT_EQ(events[3].col, 3);
    EXPECT_EQ(events[4].side, 1);
    EXPECT_EQ(events[4].arrivalKey, 5);  // arrival turn + 1
    EXPECT_EQ(events[4].col, 0xFF);     // bound to no hex
    // One picture kept once however often it is named: "a" then "b".
    EXPECT_EQ(events[0].pictureKey, 1);
    EXPECT_EQ(events[3].pictureKey, 1);
    EXPECT_EQ(events[2].pictureKey, 2);
    ASSERT_EQ(c.entry(EventPictureIndex).count, 2u);
    // The pictures lie back to back with nothing between them, so the 56 bytes of "a" are followed
    // directly by those of "b", and the index has to tell where one ends.
    const std::vector<uint8_t> blobs = readScenarioSectionFromImage(image.data(), image.size(), EventPictureData);
    std::vector<uint8_t> expected = tinyBitmap(10);
    const std::vector<uint8_t> second = tinyBitmap(200);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(blobs, expected);
    EXPECT_EQ(eventIndex[0].size, tinyBitmap(10).size());
    // Hex pictures and news pictures.
    EXPECT_STREQ(hexPictures[0].caption, "赤の首都");
    EXPECT_EQ(hexPictures[0].objective, 1);
    // Keys are counted separately for each picture section: "b" is 1 here although the events know
    // it as 2.
    EXPECT_EQ(hexPictures[0].pictureKey, 1);
    EXPECT_EQ(hexPictures[1].col, 7);
    EXPECT_EQ(hexPictures[1].objective, 0);
    EXPECT_EQ(hexPictures[1].pictureKey, 0);
    EXPECT_EQ(readScenarioSectionFromImage(image.data(), image.size(), HexPictureData), tinyBitmap(200));
    EXPECT_EQ(news[0].kind, NewsPicture::BriefingPage);
    EXPECT_EQ(news[0].pageKey, 1);
    EXPECT_EQ(news[1].kind, NewsPicture::NewsPage);
    // A news record finds its picture through the key in the index, so both sides have to carry
    // the same value.
    EXPECT_EQ(newsIndex[1].key, news[1].pictureKey);
    // Troops: the reinforcement waits for turn 4, the placed headquarters
    // is a key troop, the supply truck carries its goal.
    EXPECT_EQ(troops1[1].used, 4);
    EXPECT_EQ(troops1[1].unitTypeId, 301);
    // A troop set down by "place" is there from the start and has 1, where the reinforcement above
    // has its turn.
    EXPECT_EQ(troops1[2].used, 1);
    EXPECT_EQ(troops1[2].victoryMarks, VictoryMarkKeyTroop);
    // Column and row are folded into one number, unique as long as rows stay below 100: (7, 2)
    // becomes 702. The reinforcement must not land on the hex where troop 0 already stands.
    EXPECT_NE(troops1[1].col * 100 + troops1[1].row, troops1[0].col * 100 + troops1[0].row);
    EXPECT_EQ(troops0[1].victoryMarks, VictoryMarkTransport);
    EXPECT_EQ(troops0[1].goalCol, 6);
    EXPECT_EQ(troops0[1].goalRow, 1);
    // The own production type: the named ids, kept by a choice past the standard ones.
    EXPECT_STREQ(production[1].name, "赤の軍");
    // The range 301-303 includes both ends, and 304 just past it must stay out.
    EXPECT_TRUE(production[1].has(301) && production[1].has(302) && production[1].has(303) && production[1].has(431));
    EXPECT_FALSE(production[1].has(304));
    // Country 0 has no production line, so its record keeps an empty name and its choice stays 0.
    EXPECT_EQ(production[0].name[0], 0);
    EXPECT_GE(countries[1].productionChoice, 8);
    EXPECT_EQ(countries[0].productionChoice, 0);
}

// The bridge's way follows its road, else it crosses to dry ground; a road
// the way cannot carry ends at the bank on both sides.
TEST_F(MapWriter, BridgesTakeTheWayOfTheirRoad)
{
    struct Case {
        const char* name;
        const char8_t* roads;
        int way;       // facility direction value, table index + 1
        int roadMask;  // the bridge's road mask after writing
    };
    // The second case gets the same way as the first because the hexes west and east of the bridge
    // are dry, while the river runs on above and below it.
    const Case cases[] = {
        {"west to east", u8"........\n+++++++.\n........\n........\n", 3, (1 << HexWest) | (1 << HexEast)},
        {"no road: across the river", u8"........\n........\n........\n........\n", 3, 0},
        // (3, 1) to (2, 1) west and (4, 0) north-east: a wide bend.
        {"west and north-east", u8"....+...\n++++....\n........\n........\n", 5, (1 << HexWest) | (1 << HexNorthEast)},
        // West, east and north-west: the straight way wins, north-west ends.
        {"three roads", u8"..+.....\n+++++++.\n........\n........\n", 3, (1 << HexWest) | (1 << HexEast)},
    };
    for (const Case& k : cases) {
        std::string text = utf8(kSceneSource);
        // Skips the 6 characters of "roads" and its line end. The grid behind it is 4 rows of 8
        // characters plus a line end, 36 in all, so each replacement must have exactly that length
        // or the statements after it are damaged.
        const size_t at = text.find("roads\n") + 6;
        text.replace(at, 36, utf8(k.roads));
        VNQCMapSource source(master);
        source.parse(text);
        // Read straight from the source after parse, without building an image, so the ways and
        // roads must be settled by then. The index is row * width + column, 11 for (3, 1).
        const ScenarioHexRecord& bridge = source.hexes()[1 * 8 + 3];
        EXPECT_EQ(bridge.facilityInterval, k.way) << k.name;
        EXPECT_EQ(bridge.roadMask, k.roadMask) << k.name;
        // The neighbours agree: no road runs into the bridge from a side it does not carry.
        for (int d = 0; d < 6; ++d) {
            HexPoint n;
            // A negative column marks a neighbour off the map, which has no hex to compare.
            if (hexNeighbour(n, 3, 1, d, 8, 4).col < 0) continue;
            // The shift binds tighter than the &, so this takes one bit of the neighbour's mask.
            // Seen from the west neighbour the bridge lies to the east, hence the opposite
            // direction.
            const bool in = source.hexes()[n.row * 8 + n.col].roadMask >> oppositeDirection(d) & 1;
            EXPECT_EQ(in, bool(k.roadMask >> d & 1)) << k.name << " direction " << d;
        }
    }
}

// Each case adds one faulty line to a scene that parses without it, so the throw can only come
// from that line. Among them, country 0 has no troop 9, and turn 1 is too early for an arrival or
// a reinforcement.
TEST_F(MapWriter, ScenarioStatementsRefuseWhatTheGameCannotRead)
{
    const struct {
        const char* name;
        const char8_t* text;
    } cases[] = {
        {"event of no kind", u8"event exploded 0:0 a 題 本文\n"},
        {"event of no troop", u8"event destroyed 0:9 a 題 本文\n"},
        {"event of no troop type", u8"event destroyed 0:t999 a 題 本文\n"},
        {"event off the map", u8"event captured 9,9 a 題 本文\n"},
        {"event at a missing place", u8"event captured port:0 a 題 本文\n"},
        {"arrival at turn 1", u8"event arrival 0,1 a 題 本文\n"},
        {"missing picture", u8"event destroyed 0:0 nothere 題 本文\n"},
        {"not a bitmap", u8"event destroyed 0:0 bad 題 本文\n"},
        {"title too long", u8"event destroyed 0:0 a 題題題題題題題題題題題題題題題題題題題題 本文\n"},
        {"hex picture without kind", u8"hexpicture 1,0 a marked 首都\n"},
        {"news picture without picture", u8"newspicture news 0 -\n"},
        {"news picture of no page", u8"newspicture story 0 a\n"},
        {"reinforcement at turn 1", u8"reinforce 1 0 301 capital:0\n"},
        {"reinforcement of no type", u8"reinforce 3 0 9 capital:0\n"},
        {"transport to nowhere", u8"transport 0:0 9,9\n"},
        {"production of nothing", u8"production 0 空 7-9\n"},
        {"story form 3", u8"storyform 3\n"},
    };
    for (const auto& k : cases) {
        VNQCMapSource source(master, testPictures());
        // Pictures are fetched and examined during parse, so a missing one and one that is no
        // bitmap are refused here, not at build.
        EXPECT_THROW(source.parse(utf8(kSceneSource) + utf8(k.text)), VNQCMapSourceError) << k.name;
    }
    // A source naming a picture without a picture folder is refused too.
    VNQCMapSource bare(master);
    EXPECT_THROW(bare.parse(utf8(kSceneSource) + "event destroyed 0:0 a t b\n"), VNQCMapSourceError);
}

// "visualmap" paints the map for hexes of 48 pixels into section 21 and
// marks the header; "fit" stretches it over the map; a bundled map has one.
TEST_F(MapWriter, TheVisualMapIsPaintedIntoItsSectionAndTheHeader)
{
    struct Case {
        const char* statement;
        int fit;
    };
    for (const Case& k : {Case{"visualmap\n", 0}, Case{"visualmap fit\n", 1}}) {
        // Names the statement in any failure below, since both rounds run the same checks.
        SCOPED_TRACE(k.statement);
        VNQCMapSource source(master);
        source.parse(utf8(kSmallSource) + k.statement);
        const std::vector<uint8_t> image = source.build().image();
        ScenarioHeader header{};
        VNQCScenarioContainer c;
        c.setDestination(Header, &header);
        ASSERT_EQ(c.readMemory(image.data(), image.size(), "visual"), 1) << c.failureText();
        EXPECT_EQ(header.hasPicture, 1);
        EXPECT_EQ(header.pictureFitsMap, k.fit);
        // Column and row 0 anchor the picture at the map's first hex, with or without "fit".
        EXPECT_EQ(header.pictureColumn, 0);
        EXPECT_EQ(header.pictureRow, 0);
        const std::vector<uint8_t> packed = readScenarioSectionFromImage(image.data(), image.size(), VisualMapPicture, "visual");
        // The 1024 bytes are a palette of 256 entries of 4 bytes. The length is asserted first
        // because the header is copied out of this buffer next.
        ASSERT_GE(packed.size(), sizeof(BITMAPINFOHEADER) + 1024);
        BITMAPINFOHEADER info{};
        std::memcpy(&info, packed.data(), sizeof info);
        // Four hexes of 48 and a half hex wide; three rows 36 apart and the
        // last hex's lower quarter high.
        EXPECT_EQ(info.biWidth, 4 * 48 + 24);
        EXPECT_EQ(info.biHeight, 3 * 36 + 12);
        EXPECT_EQ(info.biBitCount, 8);
        // Rows of a bitmap are padded to a multiple of 4 bytes. Here the width of 216 already is
        // one, so the section holds 40 + 1024 + 216 * 120 = 26984 bytes.
        const int stride = (info.biWidth + 3) & ~3;
        ASSERT_EQ(packed.size(), sizeof info + 1024 + static_cast<size_t>(stride) * info.biHeight);
        // The colour of a pixel (top row first).
        auto colourAt = [&](int x, int y) {
            // Rows are stored from the bottom up, so y = 0 is the last stored row, number 119 of
            // 120.
            const uint8_t index = packed[sizeof info + 1024 + static_cast<size_t>(info.biHeight - 1 - y) * stride + x];
            // Palette entries are in the order blue, green, red, so the bytes are turned round for
            // RGB.
            const uint8_t* e = &packed[sizeof info + 4 * index];
            return RGB(e[2], e[1], e[0]);
        };
        // Row 2 is sea: blue above all; row 1's plain land is green.
        const COLORREF sea = colourAt(2 * 48 + 24, 2 * 36 + 24);
        // The colour bytes are promoted to int before the addition, so the margin of 60 cannot
        // wrap round.
        EXPECT_GT(GetBValue(sea), GetRValue(sea) + 60);
        EXPECT_GT(GetBValue(sea), GetGValue(sea));
        // Odd rows are shifted right by half a hex, hence the second 24 for hex (3, 1). That hex
        // has neither road nor troop in the source.
        const COLORREF land = colourAt(3 * 48 + 24 + 24, 36 + 24);
        EXPECT_GT(GetGValue(land), GetBValue(land) + 40);
    }

    // Without the statement there is no picture.
    VNQCMapSource plain(master);
    plain.parse(utf8(kSmallSource));
    const std::vector<uint8_t> image = plain.build().image();
    ScenarioHeader header{};
    VNQCScenarioContainer c;
    c.setDestination(Header, &header);
    ASSERT_EQ(c.readMemory(image.data(), image.size(), "plain"), 1);
    EXPECT_EQ(header.hasPicture, 0);
    // A section that was not written reads back as an empty vector, not as a failure.
    EXPECT_TRUE(readScenarioSectionFromImage(image.data(), image.size(), VisualMapPicture, "plain").empty());

    // The bundled strait carries its painted map.
    const std::vector<uint8_t> strait = readScenarioSection(dataPath("strait.dm3", DataFolderMap), VisualMapPicture);
    ASSERT_GE(strait.size(), sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER info{};
    std::memcpy(&info, strait.data(), sizeof info);
    // The same arithmetic as for the small map: 24 columns give 1176 pixels, 18 rows give 660.
    EXPECT_EQ(info.biWidth, 24 * 48 + 24);
    EXPECT_EQ(info.biHeight, 18 * 36 + 12);
}
