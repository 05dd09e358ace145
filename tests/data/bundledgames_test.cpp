// The games a player can choose: every bundled map, scenario and campaign
// is listed by the new-game patterns of its play mode, and every one of
// them loads into the game object playable: each country taking part owns
// a capital and has troops, every troop stands where its movement type can
// go, facilities belong to countries taking part or none, and production
// types offer only unit types the play mode knows.
#include "framework/settings.h"
#include "game/data/campaign.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/productiontype.h"
#include "game/data/scenario.h"
#include "game/data/scenariocatalogue.h"
#include "game/data/settingkeys.h"
#include "tests/data/datafiles.h"
#include "tests/data/imagebytes.h"
#include "tests/support/msgbox.h"
#include "tests/support/tempdir.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace {

// The new-game lists: play mode, kind, the patterns relative to the map folder.
struct Listing {
    int playMode;
    int kind;
    std::vector<const char*> patterns;
};
const Listing kListings[] = {
    {PlayNormal, 0, {"*.dm3"}},    {PlayNormal, 1, {"*.ds3"}},    {PlayNormal, 2, {"*.dc3"}},
    {PlayNormal, 3, {"Kmap\\*.ds3", "Kmap\\*.dc3", "Kmap\\*.dm3"}},
    {PlayStrategic, 0, {"*.dm3"}}, {PlayStrategic, 1, {"*.ds3"}}, {PlayStrategic, 2, {"*.dc3"}},
    {PlayStrategic, 3, {"Kmap\\*.ds3", "Kmap\\*.dc3", "Kmap\\*.dm3"}},
    {PlaySimple, 0, {"*.sm3"}},    {PlaySimple, 1, {"*.sm3"}},
};

std::string mapFolder()
{
    std::string folder = dataPath("", DataFolderMap);
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

// File names (with the sub-folder of the pattern) a pattern finds.
std::vector<std::string> listed(const std::string& pattern)
{
    const size_t slash = pattern.rfind('\\');
    const std::string prefix = slash == std::string::npos ? "" : pattern.substr(0, slash + 1);
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((mapFolder() + pattern).c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(prefix + found.cFileName);
    } while (FindNextFileA(h, &found));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

// Every file of the map folder and its sub-folders, relative to it.
void everyFile(const std::string& relative, std::vector<std::string>& out)
{
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((mapFolder() + relative + "*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            everyFile(relative + name + "\\", out);
        else
            out.push_back(relative + name);
    } while (FindNextFileA(h, &found));
    FindClose(h);
}

std::string fromUtf8(const char8_t* text)
{
    return reinterpret_cast<const char*>(text);
}

// What is wrong with the game loaded now, one line a fault; empty when it
// can be played.
std::vector<std::string> playabilityFaults(VNQCGame& game)
{
    std::vector<std::string> faults;
    const VNQCMasterData& master = game.masterData();
    const auto& terrain = master.terrain();
    int taking = 0;
    for (int c = 0; c < kCountryCount; ++c) {
        if (!game.isTakingPart(c)) continue;
        ++taking;
        const std::string who = "country " + std::to_string(c);
        const bool capital = std::any_of(game.facilities().begin(), game.facilities().end(), [&](const FacilityRecord& f) {
            return f.owner == c + 1 && terrain.at(f.terrainType).category == TerrainCapital;
        });
        if (!capital) faults.push_back(who + " owns no capital");
        int troops = 0;
        for (int i = 0; i < VNQCGame::kTroopListSize; ++i) troops += game.troopList(c)[i].used != 0;
        if (troops == 0) faults.push_back(who + " has no troops");
        const auto* production = reinterpret_cast<const ProductionType*>(game.countryProductionType(c));
        int offered = 0;
        for (int id = 0; id < productionUnitIdCount; ++id) {
            if (!production->has(id)) continue;
            ++offered;
            if (!master.unitType(id)) faults.push_back(who + " may build unknown unit type " + std::to_string(id));
        }
        if (offered == 0) faults.push_back(who + " may build nothing");
    }
    if (taking < 2) faults.push_back("fewer than two countries take part");
    for (int list = 0; list < VNQCGame::kMapLists; ++list)
        for (int i = 0; i < VNQCGame::kTroopListSize; ++i) {
            const TroopRecord& t = game.troopList(list)[i];
            if (!t.used) continue;
            const std::string which = "troop " + std::to_string(i) + " of list " + std::to_string(list);
            const UnitTypeRecord* type = master.unitType(t.unitTypeId);
            if (!type) {
                faults.push_back(which + ": unknown unit type " + std::to_string(t.unitTypeId));
                continue;
            }
            if (list < kCountryCount && !game.isTakingPart(list)) faults.push_back(which + ": its country is absent");
            if (t.col >= game.mapWidth() || t.row >= game.mapHeight())
                faults.push_back(which + ": off the map");
            else if (game.terrainMoveValue(t.col, t.row, type->movementType) <= 0)
                faults.push_back(which + ": " + std::to_string(t.unitTypeId) + " cannot enter its hex " +
                                 std::to_string(t.col) + "," + std::to_string(t.row));
        }
    for (const FacilityRecord& f : game.facilities())
        if (f.owner != 0 && !game.isTakingPart(f.owner - 1))
            faults.push_back("facility at " + std::to_string(f.col) + "," + std::to_string(f.row) +
                             " belongs to an absent country");
    return faults;
}

// The facility owners as the file stores them: the loader gives an absent
// country's facilities to nobody, which would hide a wrong source.
std::vector<std::string> storedOwnerFaults(const std::vector<uint8_t>& image, const VNQCMasterData& master)
{
    using namespace Scenario;
    auto header = std::make_unique<ScenarioHeader>();
    ScenarioCountryRecord countries[kCountryRecords]{};
    std::vector<ScenarioHexRecord> hexes(kMaxHexes);
    VNQCScenarioContainer c;
    c.setDestination(Header, header.get());
    c.setDestination(Countries, countries);
    c.setDestination(Hexes, hexes.data());
    if (c.readMemory(image.data(), image.size(), "map") != 1) return {"does not read: " + c.failureText()};
    std::vector<std::string> faults;
    for (int i = 0; i < header->width * header->height; ++i) {
        const ScenarioHexRecord& h = hexes[static_cast<size_t>(i)];
        if (h.terrainType >= master.terrain().size() || !master.terrain()[h.terrainType].isBuilding()) continue;
        if (h.facilityOwner > kCountryRecords || (h.facilityOwner && !countries[h.facilityOwner - 1].participation))
            faults.push_back("facility at " + std::to_string(i % header->width) + "," + std::to_string(i / header->width) +
                             " belongs to an absent country");
    }
    return faults;
}

class BundledGames : public testing::Test {
protected:
    void SetUp() override
    {
        DeleteFileA(profilePath().c_str());
        setDataFolderOverride(bundledProgramFolder());
    }
    void TearDown() override
    {
        setTheGame(nullptr);
        game.reset();
        DeleteFileA(profilePath().c_str());
        setDataFolderOverride("");
    }
    void startGame(int playMode)
    {
        setTheGame(nullptr);
        game.reset();
        ktCProfile(kEnvironmentSection, "SimpleMode").writeInt(playMode);
        game = std::make_unique<VNQCGame>();
        game->init([] {});
        setTheGame(game.get());
    }
    // The faults of a map file, or of each map of a campaign file.
    std::vector<std::string> faultsOf(const std::string& path)
    {
        const std::vector<uint8_t> image = TempDir::read(path);
        std::vector<std::string> faults;
        if (image.size() >= Campaign::kMagicSize && std::memcmp(image.data(), Campaign::kMagic, Campaign::kMagicSize) == 0) {
            int maps = 0;
            for (int n = 1; n <= Campaign::kMaxMaps; ++n) {
                const size_t entry = Campaign::kMagicSize + 4 + Campaign::kEntrySize * n;
                const uint32_t offset = u32At(image, entry), size = u32At(image, entry + 4);
                if (size == 0) continue;
                ++maps;
                const std::string map = dir.write("map" + std::to_string(n) + ".dm3",
                                                  std::vector<uint8_t>(image.begin() + offset, image.begin() + offset + size));
                if (!game->loadMapFile(map)) faults.push_back("map " + std::to_string(n) + " does not load");
                std::vector<std::string> found = playabilityFaults(*game);
                const std::vector<std::string> stored = storedOwnerFaults(TempDir::read(map), game->masterData());
                found.insert(found.end(), stored.begin(), stored.end());
                for (const std::string& f : found) faults.push_back("map " + std::to_string(n) + ": " + f);
            }
            if (maps == 0) faults.push_back("a campaign without maps");
            if (!game->loadCampaignFile(path)) faults.push_back("the campaign does not load");
            return faults;
        }
        if (!game->loadMapFile(path)) return {"does not load"};
        faults = playabilityFaults(*game);
        const std::vector<std::string> stored = storedOwnerFaults(image, game->masterData());
        faults.insert(faults.end(), stored.begin(), stored.end());
        return faults;
    }

    MessageBoxInterceptor boxes;
    std::unique_ptr<VNQCGame> game;
    TempDir dir;
};

}  // namespace

TEST_F(BundledGames, EveryBundledFileIsListedUnderItsKind)
{
    // What a player should find: at least these, and nothing the lists miss.
    const std::set<std::string> normal = {"archipelago.dm3", "channel.dm3", "continent.dm3", "delta.dm3", "dunes.dm3",
                                          "front.dm3",       "oceania.dm3", "ridge.dm3",     "strait.dm3", "tundra.dm3"};
    const std::set<std::string> scenarios = {"desertstorm.ds3", "evacuation.ds3", "landing.ds3"};
    const std::set<std::string> campaigns = {"continental.dc3", "twoseas.dc3"};
    const std::set<std::string> simple = {"meadow.sm3", "twinisles.sm3"};
    const std::set<std::string> extra = {"Kmap\\highlands.dm3"};
    std::set<std::string> seen;
    for (const Listing& l : kListings) {
        std::vector<std::string> names;
        for (const char* p : l.patterns)
            for (const std::string& n : listed(p)) names.push_back(n);
        seen.insert(names.begin(), names.end());
        const std::set<std::string> got(names.begin(), names.end());
        const std::set<std::string>& want = l.playMode == PlaySimple ? simple
                                            : l.kind == 0            ? normal
                                            : l.kind == 1            ? scenarios
                                            : l.kind == 2            ? campaigns
                                                                     : extra;
        EXPECT_TRUE(std::includes(got.begin(), got.end(), want.begin(), want.end()))
            << "mode " << l.playMode << " kind " << l.kind << " lists " << testing::PrintToString(names);
    }
    std::vector<std::string> all;
    everyFile("", all);
    for (const std::string& f : all)
        if (f.find('.') != std::string::npos) EXPECT_TRUE(seen.count(f)) << f << " is in no list of the new-game dialog";
    EXPECT_GE(all.size(), normal.size() + scenarios.size() + campaigns.size() + simple.size() + extra.size());
}

TEST_F(BundledGames, EveryListedGameIsPlayableInItsPlayMode)
{
    int files = 0;
    for (const Listing& l : kListings) {
        if (l.playMode == PlayStrategic || (l.playMode == PlaySimple && l.kind == 1)) continue;  // the same files again
        startGame(l.playMode);
        for (const char* p : l.patterns)
            for (const std::string& name : listed(p)) {
                ++files;
                const std::vector<std::string> faults = faultsOf(mapFolder() + name);
                EXPECT_TRUE(faults.empty()) << name << ": " << testing::PrintToString(faults);
            }
    }
    EXPECT_GE(files, 18);
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes()[0].text;
}

// A packed bitmap the game can make a picture of: a header that fits the
// bytes behind it.
bool isPackedBitmap(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < sizeof(BITMAPINFOHEADER)) return false;
    BITMAPINFOHEADER info;
    std::memcpy(&info, bytes.data(), sizeof info);
    if (info.biSize != sizeof info || info.biWidth <= 0 || info.biHeight <= 0 || info.biBitCount != 24) return false;
    const size_t stride = (static_cast<size_t>(info.biWidth) * 3 + 3) & ~size_t{3};
    return bytes.size() == sizeof info + stride * static_cast<size_t>(info.biHeight);
}

TEST_F(BundledGames, ScenariosCarryTheirTextsPicturesNewsAndVictories)
{
    startGame(PlayNormal);
    std::set<std::vector<uint8_t>> victoryKinds;
    const std::vector<std::string> scenarios = listed("*.ds3");
    ASSERT_GE(scenarios.size(), 3u);
    for (const std::string& name : scenarios) {
        ASSERT_TRUE(game->loadMapFile(mapFolder() + name)) << name;
        const ScenarioTexts& texts = game->scenarioTexts();
        for (const char* field : {texts.identifier, texts.subtitle, texts.briefing, texts.situation, texts.objectives,
                                  texts.newsTitle, texts.newsText})
            EXPECT_NE(field[0], 0) << name;
        EXPECT_EQ(texts.newsFlag & 0xFF, 1) << name;
        EXPECT_GT(game->scenarioHeader().turnLimit, 0) << name;
        EXPECT_TRUE(isPackedBitmap(game->briefingPicture())) << name;
        for (int c = 0; c < kCountryCount; ++c)
            if (game->isTakingPart(c))
                victoryKinds.insert(std::vector<uint8_t>(std::begin(game->country(c).victoryConditions),
                                                         std::end(game->country(c).victoryConditions)));
        const std::vector<uint8_t> news = readScenarioSection(mapFolder() + name, Scenario::NewsPage);
        EXPECT_TRUE(isPackedBitmap(news)) << name;
        EXPECT_NE(news, game->briefingPicture()) << name;
    }
    EXPECT_GE(victoryKinds.size(), 3u);  // the capital alone, key troops, transports with the civil goal
}

TEST_F(BundledGames, TheCheckFindsEachKindOfFault)
{
    startGame(PlayNormal);
    const char8_t* base = u8"size 6 2\n"
                       u8"legend . 平地\nlegend ~ 海\nlegend C 首都\nlegend A 空港\n"
                       u8"country 0 青 user\ncountry 1 赤 comp\n";
    struct Case {
        const char* name;
        const char8_t* body;
        const char* fault;
    };
    const Case cases[] = {
        {"no capital", u8"terrain\n..~...\n..~..C\nterritory\n111222\n111222\ntroop 0 301 0 0\ntroop 1 301 5 0\n",
         "country 0 owns no capital"},
        {"no troops", u8"terrain\nC.~...\n..~..C\nterritory\n111222\n111222\ntroop 0 301 0 0\n", "country 1 has no troops"},
        {"tank at sea", u8"terrain\nC.~...\n..~..C\nterritory\n111222\n111222\ntroop 0 301 2 0\ntroop 1 301 5 0\n",
         "cannot enter its hex 2,0"},
        {"ship ashore", u8"terrain\nC.~...\n..~..C\nterritory\n111222\n111222\ntroop 0 622 1 0\ntroop 1 301 5 0\n",
         "cannot enter its hex 1,0"},
        {"absent owner", u8"terrain\nC.~..A\n..~..C\nterritory\n111223\n111222\ntroop 0 301 0 0\ntroop 1 301 4 0\n",
         "belongs to an absent country"},
    };
    for (const Case& k : cases) {
        VNQCMapSource source(game->masterData());
        source.parse(fromUtf8(base) + fromUtf8(k.body));
        ASSERT_TRUE(game->loadMapFile(dir.write("case.dm3", source.build().image()))) << k.name;
        std::vector<std::string> faults = playabilityFaults(*game);
        const std::vector<std::string> stored = storedOwnerFaults(source.build().image(), game->masterData());
        faults.insert(faults.end(), stored.begin(), stored.end());
        EXPECT_TRUE(std::any_of(faults.begin(), faults.end(),
                                [&](const std::string& f) { return f.find(k.fault) != std::string::npos; }))
            << k.name << ": " << testing::PrintToString(faults);
    }
    // And the good form of the same map has none.
    VNQCMapSource good(game->masterData());
    good.parse(fromUtf8(base) +
               fromUtf8(u8"terrain\nC.~...\n..~..C\nterritory\n111222\n111222\ntroop 0 301 0 0\ntroop 1 622 2 1\n"));
    ASSERT_TRUE(game->loadMapFile(dir.write("good.dm3", good.build().image())));
    EXPECT_TRUE(playabilityFaults(*game).empty()) << testing::PrintToString(playabilityFaults(*game));
    EXPECT_TRUE(storedOwnerFaults(good.build().image(), game->masterData()).empty());
}

TEST_F(BundledGames, TheCatalogueListsTheBundledScenariosInGroups)
{
    startGame(PlayNormal);
    VNQCScenarioCatalogue catalogue(false);
    ASSERT_GE(catalogue.scenarios().size(), 2u);
    ASSERT_GE(catalogue.maps().size(), 3u);
    std::set<int> roots;
    for (const ScenarioEntry& g : catalogue.scenarios()) roots.insert(g.values[0]);
    std::set<std::pair<int, int>> ids;
    for (const ScenarioMapEntry& m : catalogue.maps()) {
        EXPECT_TRUE(roots.count(m.rootId)) << m.name << " is in no group";
        EXPECT_TRUE(ids.insert({m.rootId, m.nodeId}).second) << m.name << " shares its ids";
        EXPECT_EQ(catalogue.findMap(m.rootId, m.nodeId), &m);
        EXPECT_FALSE(m.text.empty()) << m.name;
        ASSERT_TRUE(game->loadMapFile(mapFolder() + m.mapFile)) << m.mapFile;
        EXPECT_STREQ(game->scenarioHeader().mapName, m.name.c_str()) << m.mapFile;
        EXPECT_TRUE(playabilityFaults(*game).empty()) << m.mapFile;
        EXPECT_TRUE(storedOwnerFaults(TempDir::read(mapFolder() + m.mapFile), game->masterData()).empty()) << m.mapFile;
    }
}
