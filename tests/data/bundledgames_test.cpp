// The games a player can choose: every bundled map, scenario and campaign
// is listed by the new-game patterns of its play mode, and every one of
// them loads into the game object playable: each country taking part owns
// a capital and has troops, every troop stands where its movement type can
// go, facilities belong to countries taking part or none, and production
// types offer only unit types the play mode knows.
#include "framework/settings.h"
#include "game/data/campaign.h"
#include "game/data/datapath.h"
#include "game/data/facility.h"
#include "game/data/game.h"
#include "game/data/hexgrid.h"
#include "game/data/productiontype.h"
#include "game/data/scenario.h"
#include "game/data/scenariocatalogue.h"
#include "game/data/scenariotables.h"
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
// The strategic rows repeat the patterns of normal play, and both simple rows name the same files.
// The tests below rely on this when they skip rows that would load the same maps again.
const Listing kListings[] = {
    {PlayNormal, 0, {"*.dm3"}},    {PlayNormal, 1, {"*.ds3"}},    {PlayNormal, 2, {"*.dc3"}},
    {PlayNormal, 3, {"Kmap\\*.ds3", "Kmap\\*.dc3", "Kmap\\*.dm3"}},
    {PlayStrategic, 0, {"*.dm3"}}, {PlayStrategic, 1, {"*.ds3"}}, {PlayStrategic, 2, {"*.dc3"}},
    {PlayStrategic, 3, {"Kmap\\*.ds3", "Kmap\\*.dc3", "Kmap\\*.dm3"}},
    {PlaySimple, 0, {"*.sm3"}},    {PlaySimple, 1, {"*.sm3"}},
};

// Ends the folder with a backslash, so that callers can append a name or pattern directly. The
// empty check comes first because back() needs at least one character.
std::string mapFolder()
{
    std::string folder = dataPath("", DataFolderMap);
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

// File names (with the sub-folder of the pattern) a pattern finds.
std::vector<std::string> listed(const std::string& pattern)
{
    // The search returns bare file names, so the pattern's sub-folder is put back in front:
    // "Kmap\*.dm3" finds "highlands.dm3" and yields "Kmap\highlands.dm3".
    const size_t slash = pattern.rfind('\\');
    const std::string prefix = slash == std::string::npos ? "" : pattern.substr(0, slash + 1);
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((mapFolder() + pattern).c_str(), &found);
    // A pattern that matches nothing gives an empty list, not an error; callers check for the
    // files they expect.
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(prefix + found.cFileName);
    } while (FindNextFileA(h, &found));
    FindClose(h);
    // The search order depends on the file system, so sorting keeps results and messages the same
    // on every machine.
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
        // Without this the search would enter the folder itself again and never end.
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            everyFile(relative + name + "\\", out);
        else
            out.push_back(relative + name);
    } while (FindNextFileA(h, &found));
    FindClose(h);
}

// Only reinterprets the bytes and converts nothing, so the result is still UTF-8. It stops at the
// first zero byte, which is fine for the map sources used here.
std::string fromUtf8(const char8_t* text)
{
    return reinterpret_cast<const char*>(text);
}

// What is wrong with the game loaded now, one line a fault; empty when it
// can be played.
std::vector<std::string> playabilityFaults(VNQCGame& game)
{
    // Faults are gathered rather than stopping at the first, so one failed run names everything to
    // mend in a map.
    std::vector<std::string> faults;
    const VNQCMasterData& master = game.masterData();
    const auto& terrain = master.terrain();
    int taking = 0;
    for (int c = 0; c < kCountryCount; ++c) {
        if (!game.isTakingPart(c)) continue;
        ++taking;
        const std::string who = "country " + std::to_string(c);
        // Owners are stored one higher than the country number, with 0 for nobody: country 0 owns
        // the facilities whose owner is 1.
        const bool capital = std::any_of(game.facilities().begin(), game.facilities().end(), [&](const FacilityRecord& f) {
            return f.owner == c + 1 && terrain.at(f.terrainType).category == TerrainCapital;
        });
        if (!capital) faults.push_back(who + " owns no capital");
        int troops = 0;
        // Any non-zero value counts, so a country whose troops all arrive later also passes. The
        // comparison yields 0 or 1, which makes the sum a count of troops and not of their arrival
        // turns.
        for (int i = 0; i < VNQCGame::kTroopListSize; ++i) troops += game.troopList(c)[i].used != 0;
        if (troops == 0) faults.push_back(who + " has no troops");
        // The game hands out the production type as raw storage; it is read here through the
        // record's own layout.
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
    // There are more lists than countries. Those from kCountryCount on belong to no country that
    // could be absent, so the check of taking part below leaves them out.
    for (int list = 0; list < VNQCGame::kMapLists; ++list)
        for (int i = 0; i < VNQCGame::kTroopListSize; ++i) {
            const TroopRecord& t = game.troopList(list)[i];
            if (!t.used) continue;
            const std::string which = "troop " + std::to_string(i) + " of list " + std::to_string(list);
            const UnitTypeRecord* type = master.unitType(t.unitTypeId);
            if (!type) {
                faults.push_back(which + ": unknown unit type " + std::to_string(t.unitTypeId));
                // The movement type is needed further down, so a troop of unknown type ends here
                // with its one fault.
                continue;
            }
            if (list < kCountryCount && !game.isTakingPart(list)) faults.push_back(which + ": its country is absent");
            // The map limits come first, so the move value is never asked for a hex outside the
            // map. A value of zero or less means that this movement type cannot enter.
            if (t.col >= game.mapWidth() || t.row >= game.mapHeight())
                faults.push_back(which + ": off the map");
            else if (game.terrainMoveValue(t.col, t.row, type->movementType) <= 0)
                faults.push_back(which + ": " + std::to_string(t.unitTypeId) + " cannot enter its hex " +
                                 std::to_string(t.col) + "," + std::to_string(t.row));
        }
    // Owner 0 is nobody and always allowed; any other owner is turned into a country number by
    // taking one off.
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
    // Sized for the largest map, because the real width and height are known only after the header
    // has been read in the same pass.
    std::vector<ScenarioHexRecord> hexes(kMaxHexes);
    VNQCScenarioContainer c;
    // The container fills these buffers while it reads, so all three have to be registered before
    // readMemory() and stay alive until it returns.
    c.setDestination(Header, header.get());
    c.setDestination(Countries, countries);
    c.setDestination(Hexes, hexes.data());
    if (c.readMemory(image.data(), image.size(), "map") != 1) return {"does not read: " + c.failureText()};
    std::vector<std::string> faults;
    // Hexes are stored row by row, so column and row come from the remainder and the quotient: in
    // a map 6 wide, index 8 is column 2 of row 1.
    for (int i = 0; i < header->width * header->height; ++i) {
        const ScenarioHexRecord& h = hexes[static_cast<size_t>(i)];
        // The range check must stay in front, as it guards the table access behind it. Hexes
        // without a building are skipped, since their owner field says nothing about a facility.
        if (h.terrainType >= master.terrain().size() || !master.terrain()[h.terrainType].isBuilding()) continue;
        // An owner number above the last country record is a fault by itself, and testing it first
        // keeps the index into the country table in range.
        if (h.facilityOwner > kCountryRecords || (h.facilityOwner && !countries[h.facilityOwner - 1].participation))
            faults.push_back("facility at " + std::to_string(i % header->width) + "," + std::to_string(i / header->width) +
                             " belongs to an absent country");
    }
    return faults;
}

// Gives each test a fresh profile, the bundled data folder and, through startGame(), a game in a
// chosen play mode. faultsOf() and everyNormalMap() then feed it map files, unpacking campaigns
// into the temporary folder.
class BundledGames : public testing::Test {
protected:
    void SetUp() override
    {
        // Settings left by an earlier run could change how the game starts, so the profile is
        // removed here and again in TearDown().
        DeleteFileA(profilePath().c_str());
        setDataFolderOverride(bundledProgramFolder());
    }
    void TearDown() override
    {
        // The global pointer is cleared before the object goes, so nothing can reach a destroyed
        // game through it. startGame() keeps the same order.
        setTheGame(nullptr);
        game.reset();
        DeleteFileA(profilePath().c_str());
        setDataFolderOverride("");
    }
    void startGame(int playMode)
    {
        setTheGame(nullptr);
        game.reset();
        // The play mode is not an argument of the constructor or of init(); it goes through the
        // profile, so it has to be written before the game is created.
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
        // A campaign is recognised by its leading bytes and not by its extension. The size is
        // tested first so that the comparison stays inside the image.
        if (image.size() >= Campaign::kMagicSize && std::memcmp(image.data(), Campaign::kMagic, Campaign::kMagicSize) == 0) {
            int maps = 0;
            for (int n = 1; n <= Campaign::kMaxMaps; ++n) {
                // The entry table begins four bytes behind the magic. Maps are numbered from 1, so
                // entry 0 is passed over.
                const size_t entry = Campaign::kMagicSize + 4 + Campaign::kEntrySize * n;
                const uint32_t offset = u32At(image, entry), size = u32At(image, entry + 4);
                // A size of zero marks an entry without a map; gaps between the maps are allowed.
                if (size == 0) continue;
                ++maps;
                // The game loads maps by path, so each map is cut out of the campaign and written
                // to a file of its own.
                const std::string map = dir.write("map" + std::to_string(n) + ".dm3",
                                                  std::vector<uint8_t>(image.begin() + offset, image.begin() + offset + size));
                if (!game->loadMapFile(map)) faults.push_back("map " + std::to_string(n) + " does not load");
                std::vector<std::string> found = playabilityFaults(*game);
                const std::vector<std::string> stored = storedOwnerFaults(TempDir::read(map), game->masterData());
                found.insert(found.end(), stored.begin(), stored.end());
                for (const std::string& f : found) faults.push_back("map " + std::to_string(n) + ": " + f);
            }
            if (maps == 0) faults.push_back("a campaign without maps");
            // Each map loading alone does not prove that the campaign does, so the whole file is
            // tried as well.
            if (!game->loadCampaignFile(path)) faults.push_back("the campaign does not load");
            return faults;
        }
        // Returns at once, because without a loaded map the further checks would look at whatever
        // the game held before.
        if (!game->loadMapFile(path)) return {"does not load"};
        faults = playabilityFaults(*game);
        // Both checks are needed: the first sees the game after loading, this one the owners as
        // the file has them.
        const std::vector<std::string> stored = storedOwnerFaults(image, game->masterData());
        faults.insert(faults.end(), stored.begin(), stored.end());
        return faults;
    }

    // Every bundled map of normal play: the map files and, written out
    // alone, each map of each campaign; with the name shown in faults.
    std::vector<std::pair<std::string, std::string>> everyNormalMap()
    {
        std::vector<std::pair<std::string, std::string>> maps;
        for (const char* pattern : {"*.dm3", "*.ds3", "*.dc3", "Kmap\\*.dm3"})
            for (const std::string& name : listed(pattern)) {
                const std::vector<uint8_t> image = TempDir::read(mapFolder() + name);
                if (std::memcmp(image.data(), Campaign::kMagic, Campaign::kMagicSize) != 0) {
                    // A plain map is used where it lies; only the maps inside campaigns are
                    // copied.
                    maps.emplace_back(name, mapFolder() + name);
                    continue;
                }
                for (int n = 1; n <= Campaign::kMaxMaps; ++n) {
                    const size_t entry = Campaign::kMagicSize + 4 + Campaign::kEntrySize * n;
                    const uint32_t offset = u32At(image, entry), size = u32At(image, entry + 4);
                    if (size == 0) continue;
                    const std::string label = name + " map " + std::to_string(n);
                    // The campaign's name is part of the file name, as in "twoseas.dc31.dm3", so
                    // maps with the same number from two campaigns do not overwrite each other.
                    // The copies last as long as the fixture's folder.
                    maps.emplace_back(label, dir.write(name + std::to_string(n) + ".dm3",
                                                       std::vector<uint8_t>(image.begin() + offset,
                                                                            image.begin() + offset + size)));
                }
            }
        return maps;
    }

    // Collects the message boxes raised during a test, so that tests can demand that loading
    // raised none.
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
        // Gathers what any of the lists shows, whatever its mode or kind, for the reverse check
        // further down.
        seen.insert(names.begin(), names.end());
        const std::set<std::string> got(names.begin(), names.end());
        // Simple play expects the same two maps under both of its kinds; for the other modes the
        // kind alone decides.
        const std::set<std::string>& want = l.playMode == PlaySimple ? simple
                                            : l.kind == 0            ? normal
                                            : l.kind == 1            ? scenarios
                                            : l.kind == 2            ? campaigns
                                                                     : extra;
        // std::includes needs sorted ranges, which the two sets provide. It asks only that the
        // wanted names are among those found, so a newly added map does not fail here.
        EXPECT_TRUE(std::includes(got.begin(), got.end(), want.begin(), want.end()))
            << "mode " << l.playMode << " kind " << l.kind << " lists " << testing::PrintToString(names);
    }
    std::vector<std::string> all;
    everyFile("", all);
    // Beside a campaign may stand the text of the user's own army ("<campaign>.txt"),
    // read by the briefing and listed nowhere.
    auto armyText = [&](const std::string& f) {
        // The last four characters are swapped to find the campaign: "twoseas.txt" counts only
        // because "twoseas.dc3" is known. A text beside no campaign is still reported.
        return f.size() > 4 && f.compare(f.size() - 4, 4, ".txt") == 0 && campaigns.count(f.substr(0, f.size() - 4) + ".dc3");
    };
    // The opposite direction: a file on disk that no list shows could never be chosen. Names
    // without a dot are left out of this check.
    for (const std::string& f : all)
        if (f.find('.') != std::string::npos && !armyText(f)) {
            EXPECT_TRUE(seen.count(f)) << f << " is in no list of the new-game dialog";
        }
    // Guards the loop above against passing on an empty folder: 10 + 3 + 2 + 2 + 1 makes at least
    // 18 files.
    EXPECT_GE(all.size(), normal.size() + scenarios.size() + campaigns.size() + simple.size() + extra.size());
}

TEST_F(BundledGames, EveryListedGameIsPlayableInItsPlayMode)
{
    int files = 0;
    for (const Listing& l : kListings) {
        if (l.playMode == PlayStrategic || (l.playMode == PlaySimple && l.kind == 1)) continue;  // the same files again
        // A new game for each listing, so that nothing loaded under one kind or mode carries over
        // into the next.
        startGame(l.playMode);
        for (const char* p : l.patterns)
            for (const std::string& name : listed(p)) {
                ++files;
                const std::vector<std::string> faults = faultsOf(mapFolder() + name);
                EXPECT_TRUE(faults.empty()) << name << ": " << testing::PrintToString(faults);
            }
    }
    // Ten maps, three scenarios, two campaigns, one extra map and two simple maps make 18. Without
    // this a wrong folder would pass with no file checked.
    EXPECT_GE(files, 18);
    // The first box is read only when the check fails, and then there is at least one, so the
    // index is valid.
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes()[0].text;
}

// A packed bitmap the game can make a picture of: a header that fits the
// bytes behind it.
bool isPackedBitmap(const std::vector<uint8_t>& bytes)
{
    // A shorter block could not hold the header that is copied out next.
    if (bytes.size() < sizeof(BITMAPINFOHEADER)) return false;
    BITMAPINFOHEADER info;
    std::memcpy(&info, bytes.data(), sizeof info);
    if (info.biSize != sizeof info || info.biWidth <= 0 || info.biHeight <= 0 || info.biBitCount != 24) return false;
    // Rows are padded to a multiple of four bytes: a width of 5 takes 15 bytes, and (15 + 3) & ~3
    // gives 16.
    const size_t stride = (static_cast<size_t>(info.biWidth) * 3 + 3) & ~size_t{3};
    // The size must match exactly. At 24 bits there is no palette, so only the header and the rows
    // count.
    return bytes.size() == sizeof info + stride * static_cast<size_t>(info.biHeight);
}

TEST_F(BundledGames, ScenariosCarryTheirTextsPicturesNewsAndVictories)
{
    startGame(PlayNormal);
    // Holds the distinct sets of condition bytes over all scenarios and countries, so scenarios
    // that all share one goal leave it too small.
    std::set<std::vector<uint8_t>> victoryKinds;
    const std::vector<std::string> scenarios = listed("*.ds3");
    ASSERT_GE(scenarios.size(), 3u);
    for (const std::string& name : scenarios) {
        ASSERT_TRUE(game->loadMapFile(mapFolder() + name)) << name;
        const ScenarioTexts& texts = game->scenarioTexts();
        for (const char* field : {texts.identifier, texts.subtitle, texts.briefing, texts.situation, texts.objectives,
                                  texts.newsTitle, texts.newsText})
            EXPECT_NE(field[0], 0) << name;
        // Only the low byte is the news switch. The high byte carries something else, so comparing
        // the whole value with 1 would fail for some files.
        EXPECT_EQ(texts.newsFlag & 0xFF, 1) << name;
        EXPECT_GT(game->scenarioHeader().turnLimit, 0) << name;
        EXPECT_TRUE(isPackedBitmap(game->briefingPicture())) << name;
        for (int c = 0; c < kCountryCount; ++c)
            if (game->isTakingPart(c))
                victoryKinds.insert(std::vector<uint8_t>(std::begin(game->country(c).victoryConditions),
                                                         std::end(game->country(c).victoryConditions)));
        // The news picture is read straight from the file's section, while the briefing picture
        // comes from the loaded game. Comparing them catches a scenario that uses one picture for
        // both.
        const std::vector<uint8_t> news = readScenarioSection(mapFolder() + name, Scenario::NewsPage);
        EXPECT_TRUE(isPackedBitmap(news)) << name;
        EXPECT_NE(news, game->briefingPicture()) << name;
    }
    EXPECT_GE(victoryKinds.size(), 3u);  // the capital alone, key troops, transports with the civil goal
}

TEST_F(BundledGames, TheCheckFindsEachKindOfFault)
{
    startGame(PlayNormal);
    // The part all cases share: a map of 6 by 2 hexes, the terrain letters and two countries. Each
    // body adds terrain, territory and troops.
    const char8_t* base = u8"size 6 2\n"
                       u8"legend . 平地\nlegend ~ 海\nlegend C 首都\nlegend A 空港\n"
                       u8"country 0 青 user\ncountry 1 赤 comp\n";
    struct Case {
        const char* name;
        const char8_t* body;
        const char* fault;
    };
    // Each body spoils the good map in one way. In "tank at sea", for example, the first row is
    // C.~... and troop 301 stands at column 2, on the sea; in "absent owner" territory 3 gives the
    // airport to a third country that was never declared.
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
        // Each case gets its own source, so nothing parsed for one case is still there for the
        // next.
        VNQCMapSource source(game->masterData());
        source.parse(fromUtf8(base) + fromUtf8(k.body));
        ASSERT_TRUE(game->loadMapFile(dir.write("case.dm3", source.build().image()))) << k.name;
        // The results of both checks are joined, since a wrong owner may show only in the stored
        // data once loading has cleared it.
        std::vector<std::string> faults = playabilityFaults(*game);
        const std::vector<std::string> stored = storedOwnerFaults(source.build().image(), game->masterData());
        faults.insert(faults.end(), stored.begin(), stored.end());
        // Looks for the expected fault among all those found; others may appear beside it, as the
        // spoiled maps are not required to have only one.
        EXPECT_TRUE(std::any_of(faults.begin(), faults.end(),
                                [&](const std::string& f) { return f.find(k.fault) != std::string::npos; }))
            << k.name << ": " << testing::PrintToString(faults);
    }
    // And the good form of the same map has none.
    VNQCMapSource good(game->masterData());
    // Here the ship 622 stands at column 2 of row 1, where ..~..C has sea, and each country owns a
    // capital, so neither check may report anything.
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
    // The first value of a scenario entry is the id that maps refer to as their root.
    for (const ScenarioEntry& g : catalogue.scenarios()) roots.insert(g.values[0]);
    std::set<std::pair<int, int>> ids;
    for (const ScenarioMapEntry& m : catalogue.maps()) {
        EXPECT_TRUE(roots.count(m.rootId)) << m.name << " is in no group";
        // insert() reports false in second when the pair is already there, so two maps with the
        // same root and node are found.
        EXPECT_TRUE(ids.insert({m.rootId, m.nodeId}).second) << m.name << " shares its ids";
        // Compares addresses, not contents: the lookup must return this very entry, which is why
        // the loop runs by reference.
        EXPECT_EQ(catalogue.findMap(m.rootId, m.nodeId), &m);
        EXPECT_FALSE(m.text.empty()) << m.name;
        ASSERT_TRUE(game->loadMapFile(mapFolder() + m.mapFile)) << m.mapFile;
        EXPECT_STREQ(game->scenarioHeader().mapName, m.name.c_str()) << m.mapFile;
        EXPECT_TRUE(playabilityFaults(*game).empty()) << m.mapFile;
        EXPECT_TRUE(storedOwnerFaults(TempDir::read(mapFolder() + m.mapFile), game->masterData()).empty()) << m.mapFile;
    }
}

// A packed bitmap of any depth the game can make a picture of.
bool isShownBitmap(const std::vector<uint8_t>* bytes)
{
    // Takes a pointer because the picture tables may have none to give; a null pointer counts as
    // not shown.
    if (!bytes || bytes->size() < sizeof(BITMAPINFOHEADER)) return false;
    BITMAPINFOHEADER info;
    std::memcpy(&info, bytes->data(), sizeof info);
    if (info.biSize != sizeof info || info.biWidth <= 0 || info.biHeight <= 0 || info.biCompression != BI_RGB) return false;
    // Works in bits so that every depth fits: 10 pixels of 8 bits are 80 bits, (80 + 31) / 32 is 3
    // words, so 12 bytes a row.
    const size_t stride = (static_cast<size_t>(info.biWidth) * info.biBitCount + 31) / 32 * 4;
    // Up to 8 bits a palette of four-byte entries follows the header. A used count of zero means
    // the full table: 256 entries, or 1024 bytes, at 8 bits.
    const size_t palette = info.biBitCount <= 8 ? (info.biClrUsed ? info.biClrUsed : 1u << info.biBitCount) * 4 : 0;
    // Extra bytes at the end are accepted here, unlike in isPackedBitmap(); only a picture that is
    // too short fails.
    return bytes->size() >= sizeof info + palette + stride * static_cast<size_t>(info.biHeight);
}

// Bridges and gates are crossed along their roads: wherever a road runs
// from such a hex into a neighbour's road, the game connects the two.
TEST_F(BundledGames, BridgesAndGatesAreCrossedAlongTheirRoads)
{
    startGame(PlayNormal);
    int crossings = 0;
    for (const auto& [name, path] : everyNormalMap()) {
        ASSERT_TRUE(game->loadMapFile(path)) << name;
        for (const FacilityRecord& f : game->facilities()) {
            if (f.terrainType != TerrainTypeConnector && f.terrainType != TerrainTypeGate) continue;
            // Bit d of the mask stands for a road leaving in direction d.
            const int roads = game->hexCell(f.col, f.row).roadMask;
            for (int d = 0; d < 6; ++d) {
                HexPoint n;
                // A negative column means that the neighbour lies off the map. When the road bit
                // is clear, hexNeighbour() is not called and n stays unset, so the loop must go on
                // without using it.
                if (!(roads >> d & 1) || hexNeighbour(n, f.col, f.row, d, game->mapWidth(), game->mapHeight()).col < 0)
                    continue;
                // The road has to continue on the other side: the neighbour needs a road in the
                // opposite direction. Otherwise it ends at the bridge and no connection is
                // demanded.
                if (!(game->hexCell(n.col, n.row).roadMask >> oppositeDirection(d) & 1)) continue;
                ++crossings;
                EXPECT_TRUE(game->areHexesConnected(f.col, f.row, d, kCivilSide))
                    << name << ": the road leaves " << f.col << "," << f.row << " towards " << d << " but the bridge does not";
            }
        }
    }
    // The loop above would pass on maps without any bridge or gate, so a minimum is required.
    EXPECT_GE(crossings, 2);
    // The strait's bridge at (11, 8) carries the road west to east, and
    // nothing crosses it along the river.
    ASSERT_TRUE(game->loadMapFile(mapFolder() + "strait.dm3"));
    EXPECT_EQ(game->hexCell(11, 8).terrainType, TerrainTypeConnector);
    EXPECT_TRUE(game->areHexesConnected(11, 8, HexWest, 0));
    EXPECT_TRUE(game->areHexesConnected(11, 8, HexEast, 0));
    // The same edge as the westward check from (11, 8), now asked from its neighbour, so a
    // connection that works one way only is caught.
    EXPECT_TRUE(game->areHexesConnected(10, 8, HexEast, 0));
    for (int d : {HexNorthWest, HexNorthEast, HexSouthWest, HexSouthEast})
        EXPECT_FALSE(game->areHexesConnected(11, 8, d, 0)) << d;
}

// Every scenario feature the game reads appears in a bundled file, and each
// reads back through the game's own loader as something a game can use.
TEST_F(BundledGames, EveryScenarioFeatureIsReadByTheGame)
{
    startGame(PlayNormal);
    // These sets and the counters below are filled while all maps are read. The checks at the end
    // then ask that every kind was met somewhere, not in each map.
    std::set<int> eventKinds, newsKinds, storyForms, missionForms, limitOutcomes;
    std::set<std::pair<int, int>> victories;  // (condition byte, value or flag bit)
    int arrivals = 0, eventPictures = 0, hexPictures = 0, objectives = 0, reinforcements = 0, ownProduction = 0,
        briefingPages = 0, newsPages = 0;
    for (const auto& [name, path] : everyNormalMap()) {
        ASSERT_TRUE(game->loadMapFile(path)) << name;
        const ScenarioTexts& texts = game->scenarioTexts();
        // The two bytes behind the news flag: the story and mission forms.
        const int storyForm = texts.newsFlag >> 8, missionForm = texts.carried;
        storyForms.insert(storyForm);
        missionForms.insert(missionForm);
        // Three forms are known, 0 to 2, and 0 asks for no text; the two checks below need a text
        // only for the others.
        EXPECT_LE(storyForm, 2) << name;
        EXPECT_LE(missionForm, 2) << name;
        if (storyForm) { EXPECT_NE(texts.briefing[0], 0) << name << ": a story form without a story"; }
        if (missionForm) { EXPECT_NE(texts.pagedText[0], 0) << name << ": a mission form without a mission"; }
        if (texts.newsFlag & 0xFF) { EXPECT_NE(texts.newsText[0], 0) << name << ": news without a text"; }

        // Events: each bound to a troop of its list, a facility or a side's arrival.
        VNQCScenarioEventTable& events = game->scenarioEvents();
        for (int i = 0; i < events.usedCount(); ++i) {
            const ScenarioEvent& e = events.record(i);
            // Records below usedCount() may still be free, so each is tested before it is used.
            if (!e.inUse()) continue;
            EXPECT_NE(e.title[0], 0) << name << " event " << i;
            EXPECT_NE(e.body[0], 0) << name << " event " << i;
            if (e.pictureKey) {
                ++eventPictures;
                EXPECT_TRUE(isShownBitmap(events.pictureAt(i))) << name << " event " << i << " lacks its picture";
            }
            // The key is one more than the troop's arrival word: a troop with high byte 0 and low
            // byte 3 matches key 4. That leaves 0 free to mean that the event waits for no
            // arrival.
            if (e.arrivalKey) {
                ++arrivals;
                bool arrives = false;
                for (int t = 0; t < VNQCGame::kTroopListSize; ++t) {
                    const TroopRecord& troop = game->troopList(e.side)[t];
                    arrives |= troop.carryOverHigh * 256 + troop.used + 1 == e.arrivalKey;
                }
                EXPECT_TRUE(arrives) << name << " event " << i << ": no troop of side " << e.side << " arrives then";
                // An arrival event names no single troop or facility, so its kind is not counted
                // and the checks below do not apply.
                continue;
            }
            eventKinds.insert(e.kind);
            // Kinds up to GoalReached point at a troop through side and index; the ones after it
            // point at a facility through a hex. The side is asserted first because it selects the
            // troop list.
            if (e.kind <= ScenarioEvent::GoalReached) {
                ASSERT_GE(e.side, 0);
                ASSERT_LE(e.side, kCivilSide);
                const TroopRecord& troop = game->troopList(e.side)[e.troopIndex];
                EXPECT_TRUE(troop.used) << name << " event " << i << " names no troop";
                if (e.kind == ScenarioEvent::GoalReached) {
                    EXPECT_TRUE(troop.victoryMarks & VictoryMarkTransport) << name << " event " << i << ": not a transport";
                }
            } else {
                EXPECT_TRUE(game->facilityAt(e.col, e.row)) << name << " event " << i << " names no facility";
            }
        }
        // Hex pictures: captions and pictures on the map, objectives on facilities.
        VNQCHexPictureTable& pictures = game->hexPictures();
        for (int i = 0; i < pictures.usedCount(); ++i) {
            const ScenarioHexPicture& h = pictures.record(i);
            if (!h.inUse()) continue;
            // Asserted rather than expected, since the position is used for lookups on the map
            // below.
            ASSERT_LT(h.col, game->mapWidth());
            ASSERT_LT(h.row, game->mapHeight());
            EXPECT_NE(h.caption[0], 0) << name;
            if (h.pictureKey) {
                ++hexPictures;
                EXPECT_TRUE(isShownBitmap(pictures.pictureAt(h.col, h.row))) << name << " hex picture " << i;
            }
            if (h.objective) {
                ++objectives;
                EXPECT_TRUE(game->facilityAt(h.col, h.row)) << name << ": an objective without a facility";
            }
        }
        // News pictures: asked for by page and kind as the dialogs ask.
        VNQCNewsPictureTable& news = game->newsPictures();
        for (int i = 0; i < news.usedCount(); ++i) {
            const NewsPicture& r = news.record(i);
            if (!r.inUse()) continue;
            newsKinds.insert(r.kind);
            // Asking by page and kind must lead back to this record. Two pictures with the same
            // pair would fail, as one of them could never be shown.
            EXPECT_EQ(news.find(r.pageKey, r.kind), i) << name;
            EXPECT_TRUE(isShownBitmap(news.pictureAt(i))) << name << " news picture " << i;
            (r.kind == NewsPicture::BriefingPage ? briefingPages : newsPages) += r.pageKey > 0;
        }
        // Reinforcements: arriving within the game, on ground their type enters.
        const int turnLimit = game->scenarioHeader().turnLimit;
        for (int list = 0; list < kCountryCount; ++list)
            for (int t = 0; t < VNQCGame::kTroopListSize; ++t) {
                const TroopRecord& troop = game->troopList(list)[t];
                // High and low byte form one word: 0 is an empty slot, 1 a troop present from the
                // start, and from 2 on the turn of arrival. High 1 and low 4 would be turn 260.
                const int word = troop.carryOverHigh * 256 + troop.used;
                if (word < 2) continue;
                ++reinforcements;
                // A turn limit of 0 means none, so any arrival turn is then accepted.
                EXPECT_TRUE(turnLimit == 0 || word <= turnLimit) << name << ": a reinforcement after the last turn";
                const UnitTypeRecord* type = game->masterData().unitType(troop.unitTypeId);
                ASSERT_TRUE(type);
                EXPECT_GT(game->terrainMoveValue(troop.col, troop.row, type->movementType), 0) << name;
            }
        // Victory conditions, each one something the game can decide.
        for (int c = 0; c < kCountryCount; ++c) {
            if (!game->isTakingPart(c)) continue;
            const CountryRecord& country = game->country(c);
            const uint8_t* v = country.victoryConditions;
            limitOutcomes.insert(country.turnLimitOutcome);
            // Bytes 0 and 1 are kept with their value, as each has two kinds. Byte 2 holds a share
            // that may be any number, so it is recorded as 1 to keep the set comparable.
            for (int slot = 0; slot < 3; ++slot)
                if (v[slot]) victories.insert({slot, slot == 2 ? 1 : v[slot]});
            // Byte 3 holds flags, so each of its two low bits is recorded on its own.
            for (int bit = 0; bit < 2; ++bit)
                if (v[3] >> bit & 1) victories.insert({3, bit});
            if (v[0]) {
                // Somewhere marked that the country does not hold at the start.
                bool open = false;
                for (int i = 0; i < pictures.usedCount(); ++i) {
                    const ScenarioHexPicture& h = pictures.record(i);
                    const FacilityRecord* f = h.objective ? game->facilityAt(h.col, h.row) : nullptr;
                    // An objective is still open when its facility has no owner or belongs to
                    // someone not allied to the country. If none is open, the country would have
                    // won before the first turn.
                    open |= f && (!f->hasOwner() || !game->isAllied(f->ownerCountry(), c));
                }
                EXPECT_TRUE(open) << name << ": country " << c << " meets its objective at the start";
            }
            if (v[1]) {
                int enemyKeys = 0;
                // Key troops of the country itself and of its allies do not count, because the
                // condition is about those of its opponents.
                for (int m = 0; m < kCountryCount; ++m)
                    if (game->isTakingPart(m) && !game->isAllied(m, c)) enemyKeys += game->keyTroopCount(m);
                EXPECT_GT(enemyKeys, 0) << name << ": country " << c << " wants key troops nobody has";
            }
            if (v[2]) {
                int transports = 0;
                // Bit 0 of the flags adds the civil side's transports. Without it the country's
                // own list is walked twice, which doubles the count but cannot turn zero into
                // something.
                for (int list : {c, (v[3] & 1) ? int(kCivilSide) : c})
                    for (int t = 0; t < VNQCGame::kTroopListSize; ++t) {
                        const TroopRecord& troop = game->troopList(list)[t];
                        if (troop.used && (troop.victoryMarks & VictoryMarkTransport)) {
                            ++transports;
                            // A transport without a goal on the map could never fulfil the
                            // condition.
                            EXPECT_TRUE(game->isOnMap(troop.goalCol, troop.goalRow)) << name;
                        }
                    }
                EXPECT_GT(transports, 0) << name << ": country " << c << " has nothing to transport";
            }
            // The country's own production type, where the file gives one.
            const auto* own = reinterpret_cast<const ProductionType*>(game->countryProductionType(c));
            // A production type counts as the country's own when it has a name and differs in at
            // least one byte from every standard one; a plain copy of a standard type does not.
            const auto& standard = game->productionBanks().standard();
            ownProduction += own->name[0] && std::none_of(standard.begin(), standard.end(), [&](const ProductionType& p) {
                                 return std::memcmp(&p, own, sizeof p) == 0;
                             });
        }
    }
    // Compared as exact sets, so both a kind that no bundled file uses and a kind unknown to this
    // test fail.
    EXPECT_EQ(eventKinds, (std::set<int>{0, 1, 2, 3}));
    EXPECT_GE(arrivals, 2);
    EXPECT_GE(eventPictures, 5);
    EXPECT_GE(hexPictures, 4);
    EXPECT_GE(objectives, 3);
    EXPECT_EQ(newsKinds, (std::set<int>{NewsPicture::BriefingPage, NewsPicture::NewsPage}));
    EXPECT_GE(briefingPages, 1);  // a picture of a later briefing page
    EXPECT_GE(newsPages, 1);
    EXPECT_GE(reinforcements, 4);
    EXPECT_GE(ownProduction, 2);
    EXPECT_EQ(storyForms, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(missionForms, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(limitOutcomes, (std::set<int>{1, 2}));
    // Objectives of both kinds, key troops of both kinds, a transport share,
    // the civil side's transports and "every condition".
    const std::set<std::pair<int, int>> kinds = {{0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 1}, {3, 0}, {3, 1}};
    // The pairs are (byte, value) for bytes 0 to 2 and (3, bit) for the flags, so {3, 1} is bit 1
    // and not the value 1 of byte 3.
    EXPECT_EQ(victories, kinds);
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes()[0].text;
}
