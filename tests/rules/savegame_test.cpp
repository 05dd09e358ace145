// Saves of real games on the phase thread: a save in the Action phase
// loads back and saves again byte for byte, the game goes on after a load
// exactly as without it, damaged saves built from a good one are refused
// with the game left reset, failed saves keep the old file, and the
// bundled campaign goes from its first map to its second with the
// surviving troops and their scenario weapons.
#include "game/data/campaign.h"
#include "game/data/datapath.h"
#include "game/data/rulenumbers.h"
#include "tests/support/gameharness.h"
#include "tests/support/msgbox.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

uint32_t u32At(const std::vector<uint8_t>& b, size_t at)
{
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
void putU32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
}

// Where each section of a save starts, walked by the layout of the file
// alone (sizes, counts and flags as the file gives them). start[k] for
// k = 1..29, start[30] the end the walk reached.
struct SaveLayout {
    size_t start[31] = {};
    size_t sizeWord[30] = {};  // offset of the section's size word, 0 none
    size_t firstCount[30] = {};  // offset of its first count word, 0 none
    bool campaign = false;
    bool fog = false;
};

SaveLayout walkSave(const std::vector<uint8_t>& f)
{
    SaveLayout l;
    size_t at = 16;
    auto u32 = [&] {
        const uint32_t v = u32At(f, at);
        at += 4;
        return v;
    };
    auto sized = [&](int k) {
        l.sizeWord[k] = at;
        at += u32();
    };
    auto counted = [&](int k) {
        l.sizeWord[k] = at;
        const uint32_t s = u32();
        l.firstCount[k] = at;
        at += static_cast<size_t>(u32()) * s;
    };
    auto pictureTable = [&](int k) {
        counted(k);
        const uint32_t entrySize = u32(), m = u32();
        std::vector<uint32_t> sizes;
        for (uint32_t i = 0; i < m; ++i) sizes.push_back(u32At(f, at + i * entrySize + 4));
        at += static_cast<size_t>(m) * entrySize;
        if (m && u32())
            for (uint32_t s : sizes) at += s;
    };
    l.start[1] = 0;
    l.start[2] = at;
    l.campaign = f[at + 4] == 1;
    sized(2);
    l.start[3] = at, sized(3);
    l.start[4] = at, sized(4);
    l.start[5] = at;
    const size_t header = at + 4;
    const int width = f[header + 580] | f[header + 581] << 8, height = f[header + 582] | f[header + 583] << 8;
    sized(5);
    at += u32();
    l.start[6] = at;
    l.sizeWord[6] = at;
    const uint32_t countrySize = u32();
    bool present[9] = {};
    for (int c = 0; c < 8; ++c) present[c] = f[at + c * countrySize + 43] != 0;
    present[8] = true;
    at += 8 * countrySize;
    l.start[7] = at, sized(7);
    l.start[8] = at;
    const size_t rules = at + 4;
    sized(8);
    l.fog = f[rules + 1 + RuleFogOfWar] != 0;
    const bool layered = f[rules + 1 + RuleLayeredSight] != 0;
    l.start[9] = at;
    l.sizeWord[9] = at;
    at += static_cast<size_t>(u32()) * width * height;
    l.start[10] = at;
    at += f[at] == 1 ? 1 + 16384 + 16 : 1;
    l.start[11] = at, counted(11);
    l.start[12] = at, pictureTable(12);
    l.start[13] = at, counted(13);
    l.start[14] = at, counted(14);
    l.start[15] = at, counted(15);
    for (int k : {16, 17}) {
        l.start[k] = at;
        l.sizeWord[k] = at;
        const uint32_t s = u32();
        l.firstCount[k] = at;
        for (int list = 0; list < (k == 16 ? 9 : 8); ++list) at += static_cast<size_t>(u32()) * s;
    }
    l.start[18] = at;
    l.sizeWord[18] = at;
    const uint32_t destroyedSize = u32();
    l.firstCount[18] = at;
    for (int c = 0; c < 8; ++c) at += static_cast<size_t>(u32()) * destroyedSize;
    l.start[19] = at;
    if (l.fog)
        for (int c = 0; c <= 8; ++c)
            if (present[c]) at += static_cast<size_t>((width + 7) / 8) * height * (layered ? 6 : 1);
    l.start[20] = at, sized(20);
    l.start[21] = at;
    l.sizeWord[21] = at;
    at += 8 * static_cast<size_t>(u32());
    l.start[22] = at;
    if (l.campaign) counted(22);
    l.start[23] = at;
    for (uint32_t a = u32(); a; --a) at += u32();
    for (uint32_t t = u32(); t; --t) {
        at += u32();
        at += u32();
        if (const uint32_t b = u32()) {
            at += b;
            at += u32();
        }
        at += u32();
    }
    for (int set = 0; set < 6; ++set)
        for (uint32_t n = u32(); n; --n) {
            u32();
            at += u32();
        }
    l.start[24] = at, pictureTable(24);
    l.start[25] = at, pictureTable(25);
    l.start[26] = at, counted(26);
    l.start[27] = at, sized(27);
    l.start[28] = at, sized(28);
    l.start[29] = at;
    at += u32();
    l.start[30] = at;
    return l;
}

// Country 0 played here, every other present country by the computer.
void playFirstCountry(GameHarness& h)
{
    for (int c = 0; c < kCountryCount; ++c)
        if (h.game().country(c).control != ControlAbsent) h.setControl(c, c == 0 ? ControlUser : ControlComputer);
}

// One turn of the user country 0: its Action and Product phases ended.
bool playUserTurn(GameHarness& h)
{
    if (!h.waitForUserPhase(0, PhaseAction)) return false;
    h.endActionPhase();
    if (h.game().isProductionAllowed()) {
        if (!h.waitForUserPhase(0, PhaseProduct)) return false;
        h.endProductionPhase();
    }
    return true;
}

// What the reset leaves: no map, no troops, no facilities, no turn.
void expectReset(VNQCGame& g, const std::string& what)
{
    EXPECT_EQ(g.mapWidth(), 0) << what;
    EXPECT_EQ(g.mapHeight(), 0) << what;
    EXPECT_TRUE(g.facilities().empty()) << what;
    EXPECT_EQ(g.progress().turn, 0) << what;
    for (int list = 0; list < 9; ++list) EXPECT_EQ(g.troopCount(list), 0) << what;
    EXPECT_EQ(g.country(0).control, ControlAbsent) << what;
    EXPECT_EQ(g.historyCount(), 0u) << what;
    EXPECT_FALSE(g.isRunning()) << what;
}

class SaveGames : public testing::Test {
protected:
    MessageBoxInterceptor boxes;
    TempDir dir;

    // A game of the map in country 0's Action phase of turn 1.
    void startInAction(GameHarness& h, const char* map, bool fogByLayer)
    {
        ASSERT_TRUE(h.loadBundledMap(map));
        playFirstCountry(h);
        if (fogByLayer) {
            h.game().setRule(RuleFogOfWar, 1);
            h.game().setRule(RuleLayeredSight, 1);
            h.game().setRule(RuleStacking, 1);
        }
        h.start();
        ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction));
    }
};

}  // namespace

TEST_F(SaveGames, ASaveInTheActionPhaseLoadsAndSavesAgainByteForByte)
{
    struct Case {
        const char* map;
        bool fogByLayer;
    };
    for (const Case& k : {Case{"strait.dm3", false}, Case{"strait.dm3", true}, Case{"continent.dm3", true}}) {
        SCOPED_TRACE(std::string(k.map) + (k.fogByLayer ? " with layered fog" : ""));
        GameHarness h;
        startInAction(h, k.map, k.fogByLayer);
        VNQCGame& g = h.game();
        // Something seen by sight alone, so that the planes carry it.
        if (k.fogByLayer) g.sightingLayers()->setSeen(0, 3, 2, 4);
        std::vector<std::vector<uint16_t>> sight;
        for (int layer = 0; layer < kAltitudeLayers; ++layer) sight.push_back(g.sightingLayers()->layerCells(layer));
        const std::string first = dir.file("first.gc3"), second = dir.file("second.gc3");
        ASSERT_TRUE(g.saveToFile(first, true));
        EXPECT_EQ(g.lastSavePath(), first);
        const std::vector<uint8_t> saved = TempDir::read(first);
        ASSERT_GT(saved.size(), 16u);
        EXPECT_EQ(std::memcmp(saved.data(), "VNQUORAN3GDE0001", 16), 0);
        // The file has the documented layout to its last byte.
        const SaveLayout layout = walkSave(saved);
        EXPECT_EQ(layout.start[30], saved.size());
        EXPECT_EQ(layout.fog, k.fogByLayer);
        h.close();

        g.resetGameState();
        ASSERT_TRUE(g.loadFromFile(first)) << (boxes.boxes().empty() ? "" : boxes.boxes().back().text);
        EXPECT_EQ(g.progress().phase, PhaseAction);
        // With fog of war the sight of every country on every layer is
        // back as it was; without, everything is seen.
        for (int layer = 0; layer < kAltitudeLayers; ++layer) {
            const std::vector<uint16_t>& cells = g.sightingLayers()->layerCells(layer);
            if (k.fogByLayer) EXPECT_TRUE(cells == sight[static_cast<size_t>(layer)]) << "layer " << layer;
            else EXPECT_TRUE(std::all_of(cells.begin(), cells.end(), [](uint16_t c) { return c == 0xFFFF; })) << layer;
        }
        if (k.fogByLayer) { EXPECT_TRUE(g.sightingLayers()->isSeenBy(0, 3, 2, 4)); }
        h.start();
        ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction));
        ASSERT_TRUE(g.saveToFile(second, false));
        EXPECT_EQ(g.lastSavePath(), first);  // not remembered
        const std::vector<uint8_t> again = TempDir::read(second);
        ASSERT_EQ(again.size(), saved.size());
        EXPECT_TRUE(again == saved);
        EXPECT_TRUE(boxes.boxes().empty());
    }
}

namespace {

// The bundled games of the map folder whose names match pattern
// ("*.dm3", "Kmap\\*.dm3"), as paths. The harness points the data folder
// at the bundled one.
std::vector<std::string> bundledGames(const std::string& pattern)
{
    std::string folder;
    {
        GameHarness h;
        folder = dataPath("", DataFolderMap);
    }
    const size_t slash = pattern.find_last_of('\\');
    const std::string sub = slash == std::string::npos ? "" : pattern.substr(0, slash + 1);
    std::vector<std::string> paths;
    WIN32_FIND_DATAA found{};
    HANDLE h = FindFirstFileA((folder + pattern).c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return paths;
    do paths.push_back(folder + sub + found.cFileName);
    while (FindNextFileA(h, &found));
    FindClose(h);
    std::sort(paths.begin(), paths.end());
    return paths;
}

bool isCampaignFile(const std::string& path)
{
    const std::vector<uint8_t> head = TempDir::read(path);
    return head.size() >= Campaign::kMagicSize && std::memcmp(head.data(), Campaign::kMagic, Campaign::kMagicSize) == 0;
}

}  // namespace

// Every bundled game, with its pictures in the save and with them left out
// (read again from the map on loading): saved in the first Action phase,
// loaded and saved again, the two files are the same bytes.
TEST_F(SaveGames, EveryBundledGameSavesLoadsAndSavesAgainByteForByte)
{
    struct Kind {
        int playMode;
        const char* pattern;
    };
    int games = 0;
    for (const Kind& kind : {Kind{PlayNormal, "*.dm3"}, Kind{PlayNormal, "*.ds3"}, Kind{PlayNormal, "*.dc3"},
                             Kind{PlayNormal, "Kmap\\*.dm3"}, Kind{PlaySimple, "*.sm3"}})
        for (const std::string& path : bundledGames(kind.pattern))
            for (const bool omit : {false, true}) {
                SCOPED_TRACE(path + (omit ? " without pictures" : " with pictures"));
                ++games;
                GameHarness h(kind.playMode);
                VNQCGame& g = h.game();
                if (isCampaignFile(path)) {
                    ASSERT_TRUE(g.loadCampaignFile(path));
                } else {
                    ASSERT_TRUE(g.loadMapFile(path));
                }
                playFirstCountry(h);
                g.setOmitPictures(omit);
                h.start();
                ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction));
                const std::string first = dir.file("first.gc3"), second = dir.file("second.gc3");
                ASSERT_TRUE(g.saveToFile(first, false));
                h.close();
                const std::vector<uint8_t> saved = TempDir::read(first);
                EXPECT_EQ(walkSave(saved).start[30], saved.size());
                g.resetGameState();
                ASSERT_TRUE(g.loadFromFile(first)) << (boxes.boxes().empty() ? "" : boxes.boxes().back().text);
                h.start();
                ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction));
                ASSERT_TRUE(g.saveToFile(second, false));
                h.close();
                EXPECT_TRUE(TempDir::read(second) == saved);
            }
    EXPECT_GE(games, 2 * 18);
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes()[0].text;
}

// A save that left its pictures out takes them from its map again; with the
// map gone it loads with the texts alone, and a save made then, pictures
// in, holds no bytes its index does not account for and loads again.
TEST_F(SaveGames, PicturesLeftOutComeBackFromTheMapOrStayMissing)
{
    // A bundled scenario with pictures in all three tables, copied so that
    // it can go away.
    std::string source;
    for (const std::string& path : bundledGames("*.ds3")) {
        GameHarness probe;
        ASSERT_TRUE(probe.game().loadMapFile(path));
        VNQCGame& g = probe.game();
        if (g.scenarioEvents().blobCount() && g.hexPictures().blobCount() && g.newsPictures().blobCount()) {
            source = path;
            break;
        }
    }
    ASSERT_FALSE(source.empty()) << "no bundled scenario with pictures in every table";
    const std::string map = dir.file("pictures.ds3");
    ASSERT_TRUE(CopyFileA(source.c_str(), map.c_str(), FALSE));

    GameHarness h;
    VNQCGame& g = h.game();
    ASSERT_TRUE(g.loadMapFile(map));
    auto pictures = [&] {
        std::vector<std::vector<uint8_t>> all;
        for (int i = 0; i < g.scenarioEvents().usedCount(); ++i)
            if (const auto* p = g.scenarioEvents().pictureAt(i)) all.push_back(*p);
        for (int i = 0; i < g.newsPictures().usedCount(); ++i)
            if (const auto* p = g.newsPictures().pictureAt(i)) all.push_back(*p);
        for (int i = 0; i < g.hexPictures().usedCount(); ++i) {
            const ScenarioHexPicture& r = g.hexPictures().record(i);
            if (const auto* p = g.hexPictures().pictureAt(r.col, r.row)) all.push_back(*p);
        }
        return all;
    };
    const std::vector<std::vector<uint8_t>> fromMap = pictures();
    ASSERT_GE(fromMap.size(), 3u);
    auto firstTitle = [&] {
        const ScenarioEvent& e = g.scenarioEvents().record(0);
        return std::string(e.title, strnlen(e.title, sizeof e.title));
    };
    const std::string firstEventTitle = firstTitle();
    ASSERT_FALSE(firstEventTitle.empty());
    playFirstCountry(h);
    g.setOmitPictures(true);
    h.start();
    ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction));
    const std::string omitted = dir.file("omitted.gc3");
    ASSERT_TRUE(g.saveToFile(omitted, false));
    h.close();

    g.resetGameState();
    ASSERT_TRUE(g.loadFromFile(omitted));
    EXPECT_TRUE(pictures() == fromMap);

    ASSERT_TRUE(DeleteFileA(map.c_str()));
    g.resetGameState();
    ASSERT_TRUE(g.loadFromFile(omitted));
    EXPECT_TRUE(pictures().empty());
    EXPECT_EQ(firstTitle(), firstEventTitle);
    EXPECT_GT(g.scenarioEvents().blobCount(), 0);
    g.setOmitPictures(false);
    const std::string again = dir.file("again.gc3");
    ASSERT_TRUE(g.saveToFile(again, false));
    const std::vector<uint8_t> bytes = TempDir::read(again);
    EXPECT_EQ(walkSave(bytes).start[30], bytes.size());
    g.resetGameState();
    ASSERT_TRUE(g.loadFromFile(again)) << (boxes.boxes().empty() ? "" : boxes.boxes().back().text);
    EXPECT_EQ(firstTitle(), firstEventTitle);
    EXPECT_TRUE(pictures().empty());
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes()[0].text;
}

// Passed before the battle and occupation rules were merged; since then a
// wait of the five turns never ends (under investigation), so it is held
// back to keep the rules tests within their time.
// The stacking rule chosen after the map is loaded (as the new-game
// settings choose it) decides the hex slots of the new game, as a load
// of its save decides them: every troop on a hex is found in its layer.
TEST_F(SaveGames, TheStackingRuleChosenAfterTheMapLoadSlotsEveryUnitByItsLayer)
{
    const std::string path = dir.file("stacked.gc3");
    const auto unitsInTheirSlots = [](VNQCGame& g, const char* what) {
        int checked = 0;
        for (int list = 0; list < 2; ++list)
            for (int i = 0; i < g.troopCount(list); ++i) {
                const TroopRecord& t = g.troop(list, i);
                if (t.used != 1 || (t.flags & (TroopInFacility | TroopCarried | TroopMissileLaunched | TroopInProduction)))
                    continue;
                const UnitTypeRecord* type = g.masterData().unitType(t.unitTypeId);
                ASSERT_NE(type, nullptr);
                EXPECT_TRUE(g.isTroopAt(t.col, t.row, type->layer(), list, i)) << what << " list " << list << " troop " << i;
                ++checked;
            }
        EXPECT_GT(checked, 0) << what;
    };
    int offSlotZero = 0;
    {
        GameHarness h;
        startInAction(h, "strait.dm3", true);
        VNQCGame& g = h.game();
        ASSERT_EQ(g.rule(RuleStacking), 1);
        for (int i = 0; i < g.troopCount(0); ++i)
            if (const UnitTypeRecord* type = g.masterData().unitType(g.troop(0, i).unitTypeId); type && type->layer() != 0)
                ++offSlotZero;
        unitsInTheirSlots(g, "new game");
        ASSERT_TRUE(g.saveToFile(path, false));
    }
    // Slot 0 alone would hold only the high-altitude units: the check
    // above means something only with units of the other layers.
    EXPECT_GT(offSlotZero, 0);
    GameHarness h;
    ASSERT_TRUE(h.game().loadFromFile(path));
    unitsInTheirSlots(h.game(), "loaded game");
}

TEST_F(SaveGames, TheGameGoesOnAfterALoadAsWithoutIt)
{
    const std::string path = dir.file("turn1.gc3");
    std::vector<GameHarness::Step> straight;
    std::vector<uint8_t> straightEnd;
    {
        GameHarness h;
        startInAction(h, "strait.dm3", true);
        ASSERT_TRUE(h.game().saveToFile(path, false));
        const size_t resumedAt = h.steps().size() - 1;  // the Action phase the save was made in
        for (int turn = 0; turn < 5; ++turn) ASSERT_TRUE(playUserTurn(h));
        ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction));
        ASSERT_EQ(h.progress().turn, 6);
        const std::vector<GameHarness::Step> all = h.steps();
        straight.assign(all.begin() + static_cast<std::ptrdiff_t>(resumedAt), all.end());
        straightEnd = h.game().saveGameBytes();
    }
    GameHarness h;
    ASSERT_TRUE(h.game().loadFromFile(path));
    h.start();
    for (int turn = 0; turn < 5; ++turn) ASSERT_TRUE(playUserTurn(h));
    ASSERT_TRUE(h.waitForUserPhase(0, PhaseAction));
    EXPECT_TRUE(h.steps() == straight);
    const std::vector<uint8_t> loadedEnd = h.game().saveGameBytes();
    EXPECT_TRUE(loadedEnd == straightEnd);
}

TEST_F(SaveGames, DamagedSavesAreRefusedAndLeaveTheGameReset)
{
    GameHarness h;
    startInAction(h, "strait.dm3", true);
    VNQCGame& g = h.game();
    // A shuffle list, so that section 29 has entries to lie about.
    g.buildShuffleList({"strait.dm3", "delta.dm3"});
    const std::vector<uint8_t> good = g.saveGameBytes();
    h.close();
    const SaveLayout l = walkSave(good);
    ASSERT_EQ(l.start[30], good.size());
    // Troop records of country 0's list; its first two troops stand on the map.
    auto troop = [&](int i) { return l.firstCount[16] + 4 + static_cast<size_t>(i) * sizeof(TroopRecord); };
    ASSERT_GE(u32At(good, l.firstCount[16]), 2u);
    ASSERT_EQ(good[troop(0)], 1);
    ASSERT_EQ(good[troop(1)], 1);
    ASSERT_GE(u32At(good, l.firstCount[11]), 1u);

    using Damage = std::function<void(std::vector<uint8_t>&)>;
    struct Case {
        std::string name;
        Damage damage;
    };
    std::vector<Case> cases = {
        {"wrong magic", [](auto& f) { f[9] = 'X'; }},
        {"the other kind's magic cut short", [](auto& f) { f.resize(10); }},
        {"trailing garbage", [](auto& f) { f.push_back(0); }},
        {"troop count beyond the list", [&](auto& f) { putU32(f, l.firstCount[16], 1001); }},
        {"reserve count beyond the list", [&](auto& f) { putU32(f, l.firstCount[17], 1001); }},
        {"destroyed count beyond the list", [&](auto& f) { putU32(f, l.firstCount[18], 101); }},
        {"facilities beyond the map", [&](auto& f) { putU32(f, l.firstCount[11], 0x10000); }},
        {"statistics beyond the file", [&](auto& f) { putU32(f, l.firstCount[15], 60000); }},
        {"terrain beyond the table", [&](auto& f) { putU32(f, l.firstCount[26], 300); }},
        {"shuffle list beyond its entries", [&](auto& f) { putU32(f, l.start[29], 3 * 261); }},
        {"shuffle entries beyond 100", [&](auto& f) { putU32(f, l.start[28] + 4 + 2, 101); }},
        {"a facility off the map", [&](auto& f) { putU32(f, l.firstCount[11] + 4 + 2, 300); }},
        // Whole files whose records hold values no game has (found by the
        // mutation run): refused before anything is played on them.
        {"a troop off the map", [&](auto& f) { f[troop(0) + 39] = 250; }},
        {"a troop of no unit type", [&](auto& f) { f[troop(0) + 36] = f[troop(0) + 37] = 0xFF; }},
        {"a cargo slot naming a troop not aboard", [&](auto& f) {
             f[troop(0) + 50] |= 0x04;
             f[troop(0) + 56] = 2;
         }},
        {"a carried troop without its carrier", [&](auto& f) { f[troop(0) + 50] |= 0x02; }},
        {"a cargo slot set without the cargo mark", [&](auto& f) { f[troop(0) + 68] = 2; }},
        {"two troops on one hex and layer", [&](auto& f) {
             std::copy(f.begin() + troop(0) + 36, f.begin() + troop(0) + 41, f.begin() + troop(1) + 36);
         }},
        {"an order of no kind", [&](auto& f) { f[troop(0) + 106] = 200; }},
        {"an order naming a troop beyond the list", [&](auto& f) {
             f[troop(0) + 106] = 4;
             f[troop(0) + 112] = f[troop(0) + 113] = 0xFF;
         }},
        {"a facility owned by no country", [&](auto& f) { f[l.firstCount[11] + 4 + 1] = 50; }},
        {"a facility's stationed troop beyond the list", [&](auto& f) {
             putU32(f, l.firstCount[11] + 4 + 12, 1 | (999u << 16));
         }},
        {"a facility's stationed troop standing outside it", [&](auto& f) {
             putU32(f, l.firstCount[11] + 4 + 12, 1 | (0u << 16));
         }},
        {"a troop marked in a facility that does not hold it", [&](auto& f) { f[troop(0) + 50] |= 0x08; }},
        // The high byte of a map troop's flag word as the mutation run set it
        // (saves, seed 1, inputs 2250, 4102 and 8828): the missile launch
        // mark took the troop out of its hex slot, and another troop moved
        // onto its hex in play.
        {"a map troop with the launch mark and more (0x43)", [&](auto& f) { f[troop(1) + 51] = 0x43; }},
        {"a map troop with the launch mark and more (0x4c)", [&](auto& f) { f[troop(0) + 51] = 0x4c; }},
        {"a map troop with the launch mark and more (0x7b)", [&](auto& f) { f[troop(0) + 51] = 0x7b; }},
    };
    for (int k = 2; k <= 29; ++k) {
        if (l.sizeWord[k])
            cases.push_back({"section " + std::to_string(k) + " size word above its record", [&l, k](auto& f) {
                                 putU32(f, l.sizeWord[k], u32At(f, l.sizeWord[k]) + 1);
                             }});
        if (l.start[k + 1] > l.start[k])
            cases.push_back({"cut inside section " + std::to_string(k), [&l, k](auto& f) {
                                 f.resize(l.start[k] + (l.start[k + 1] - l.start[k]) / 2);
                             }});
    }
    cases.push_back({"section 29 cut", [&](auto& f) { f.resize(f.size() - 1); }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        const std::string path = dir.write("bad.gc3", bytes);
        boxes.clear();
        EXPECT_FALSE(g.loadSavedGame(path));
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_NE(boxes.boxes()[0].text.find(path), std::string::npos) << boxes.boxes()[0].text;
        // A file of another kind is named as such, not read on as a save.
        if (c.name == "wrong magic") {
            EXPECT_NE(boxes.boxes()[0].text.find("セーブファイルではない"), std::string::npos) << boxes.boxes()[0].text;
        }
        EXPECT_TRUE(TempDir::read(path) == bytes);  // the refused file is left as it was
        expectReset(g, c.name);
        EXPECT_TRUE(g.isPhaseThreadFinished());  // no session was started
    }
    // The good one loads and starts.
    boxes.clear();
    ASSERT_TRUE(g.loadSavedGame(dir.write("good.gc3", good)));
    EXPECT_TRUE(g.isRunning());
    EXPECT_TRUE(boxes.boxes().empty());
    h.close();
    // A missing file: false without a message.
    EXPECT_FALSE(g.loadFromFile(dir.file("none.gc3")));
    EXPECT_TRUE(boxes.boxes().empty());

    // A campaign save carries its carried list, which has a capacity too.
    ASSERT_TRUE(g.loadCampaignFile(dataPath("twoseas.dc3", DataFolderMap)));
    std::vector<uint8_t> campaign = g.saveGameBytes();
    const SaveLayout cl = walkSave(campaign);
    ASSERT_TRUE(cl.campaign);
    ASSERT_EQ(cl.start[30], campaign.size());
    ASSERT_TRUE(g.loadFromFile(dir.write("campaign.gc3", campaign)));
    EXPECT_TRUE(g.isCampaignGame());
    putU32(campaign, cl.firstCount[22], 1001);
    EXPECT_FALSE(g.loadFromFile(dir.write("campaign.gc3", campaign)));
    expectReset(g, "carried troops beyond the list");
    EXPECT_FALSE(g.isCampaignGame());
    EXPECT_EQ(g.carriedTroopCount(), 0);
}

TEST_F(SaveGames, ShorterStoredRecordsLoadWithZeroTails)
{
    GameHarness h;
    startInAction(h, "strait.dm3", false);
    VNQCGame& g = h.game();
    g.country(0).capitalRow = 77;  // inside the first 200 bytes
    std::memset(reinterpret_cast<uint8_t*>(&g.country(0)) + 200, 0xAB, 4);
    const std::vector<uint8_t> good = g.saveGameBytes();
    h.close();
    const SaveLayout l = walkSave(good);
    // The countries as an older writer with 200-byte records gave them.
    std::vector<uint8_t> older(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(l.start[6]));
    const uint32_t shorter = 200;
    older.insert(older.end(), reinterpret_cast<const uint8_t*>(&shorter), reinterpret_cast<const uint8_t*>(&shorter) + 4);
    for (int c = 0; c < 8; ++c) {
        const auto* record = good.data() + l.start[6] + 4 + 204 * c;
        older.insert(older.end(), record, record + 200);
    }
    older.insert(older.end(), good.begin() + static_cast<std::ptrdiff_t>(l.start[7]), good.end());
    ASSERT_TRUE(g.loadFromFile(dir.write("older.gc3", older)));
    EXPECT_EQ(g.country(0).capitalRow, 77);
    const uint8_t* tail = reinterpret_cast<const uint8_t*>(&g.country(0)) + 200;
    EXPECT_EQ(tail[0] | tail[1] | tail[2] | tail[3], 0);
}

namespace {

// A replacement file whose disk fills up halfway through the write.
class HalfWrittenFile : public ktCReplaceFile {
public:
    using ktCReplaceFile::ktCReplaceFile;
    uint32_t write(const void* buffer, uint32_t n) override { return ktCReplaceFile::write(buffer, n / 2); }
};

}  // namespace

TEST_F(SaveGames, AFailedSaveKeepsTheOldFile)
{
    GameHarness h;
    startInAction(h, "strait.dm3", false);
    VNQCGame& g = h.game();
    const std::string path = dir.file("kept.gc3");
    ASSERT_TRUE(g.saveToFile(path, true));
    const std::vector<uint8_t> old = TempDir::read(path);
    g.country(0).funds += 1000;  // the next save would differ

    // The disk fills up: the caller is told, the old save stays.
    {
        HalfWrittenFile file(path.c_str());
        EXPECT_FALSE(g.saveToReplaceFile(file, true));
    }
    EXPECT_TRUE(TempDir::read(path) == old);
    EXPECT_FALSE(fileExists(path + ".tmp"));
    ASSERT_EQ(boxes.boxes().size(), 1u);

    // Nothing can be written beside the target (the folder takes no new
    // file: its temporary's name is taken by a folder).
    ASSERT_TRUE(CreateDirectoryA((path + ".tmp").c_str(), nullptr));
    boxes.clear();
    EXPECT_FALSE(g.saveToFile(path, false));
    EXPECT_TRUE(TempDir::read(path) == old);
    EXPECT_EQ(boxes.boxes().size(), 1u);
    RemoveDirectoryA((path + ".tmp").c_str());

    // A save into a folder that does not exist fails the same way.
    boxes.clear();
    EXPECT_FALSE(g.saveToFile(dir.file("no\\such\\folder.gc3"), false));
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(g.lastSavePath(), path);
}

TEST_F(SaveGames, TheHistorySideFileTravelsWithTheSave)
{
    GameHarness h;
    startInAction(h, "strait.dm3", false);
    VNQCGame& g = h.game();
    g.options().set(OptWriteHistory, 1);
    HistoryEntry e{};
    e.kind = HistBattle;
    e.turn = 1;
    g.history().append(e);
    const std::string path = dir.file("war.gc3");
    ASSERT_TRUE(g.saveToFile(path, false));
    EXPECT_TRUE(fileExists(dir.file("war.hc3")));
    // Another extension gets no side file (and nothing beside it is touched).
    const std::string odd = dir.file("war.bak");
    ASSERT_TRUE(g.saveToFile(odd, false));
    EXPECT_FALSE(fileExists(dir.file("war.hak")));
    h.close();
    g.resetGameState();
    ASSERT_TRUE(g.loadFromFile(path));
    EXPECT_EQ(g.historyCount(), 1u);
    EXPECT_EQ(g.historyEntry(0)->kind, HistBattle);
    // Without its side file the history is empty and the save still loads.
    DeleteFileA(dir.file("war.hc3").c_str());
    ASSERT_TRUE(g.loadFromFile(path));
    EXPECT_EQ(g.historyCount(), 0u);
}

// A damaged side file: the save loads with an empty history, the user is
// told, and the damaged file is kept under a name of its own, byte for
// byte, so that the next save's side file does not replace it.
TEST_F(SaveGames, ADamagedHistorySideFileIsSetAsideAndTheSaveStillLoads)
{
    GameHarness h;
    startInAction(h, "strait.dm3", false);
    VNQCGame& g = h.game();
    g.options().set(OptWriteHistory, 1);
    HistoryEntry e{};
    e.kind = HistBattle;
    e.turn = 1;
    g.history().append(e);
    g.history().append(e);
    const std::string path = dir.file("war.gc3");
    ASSERT_TRUE(g.saveToFile(path, false));
    h.close();
    const std::string side = dir.file("war.hc3");
    const std::vector<uint8_t> good = TempDir::read(side);
    ASSERT_EQ(good.size(), 8u + 2 * 96);
    auto word = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"cut in its header", std::vector<uint8_t>(good.begin(), good.begin() + 5)},
        {"cut in an entry", std::vector<uint8_t>(good.begin(), good.end() - 10)},
        {"a count beyond its entries", word(good, 4, 3)},
        {"entries of no size", word(good, 0, 0)},
        {"entries larger than the file", word(good, 0, 0xFFFFFFFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("war.hc3", c.bytes);
        boxes.clear();
        ASSERT_TRUE(g.loadFromFile(path));
        EXPECT_EQ(g.historyCount(), 0u);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        const std::string aside = dir.file("war_damaged.hc3");
        const std::string& text = boxes.boxes()[0].text;
        EXPECT_NE(text.find("履歴ファイルが壊れている"), std::string::npos) << text;
        EXPECT_NE(text.find(side), std::string::npos) << text;
        EXPECT_NE(text.find(aside), std::string::npos) << text;
        EXPECT_FALSE(fileExists(side));
        EXPECT_TRUE(TempDir::read(aside) == c.bytes);
        // The next save writes the history anew and leaves the damaged file be.
        ASSERT_TRUE(g.saveToFile(path, false));
        EXPECT_TRUE(TempDir::read(aside) == c.bytes);
        EXPECT_EQ(TempDir::read(side).size(), 8u);
        DeleteFileA(aside.c_str());
    }
    // A good side file still loads without a word.
    dir.write("war.hc3", good);
    boxes.clear();
    ASSERT_TRUE(g.loadFromFile(path));
    EXPECT_EQ(g.historyCount(), 2u);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(SaveGames, ThePreviewShowsTheCountriesAndTheMap)
{
    GameHarness h;
    startInAction(h, "strait.dm3", false);
    VNQCGame& g = h.game();
    const std::string path = dir.file("preview.gc3");
    ASSERT_TRUE(g.saveToFile(path, false));
    int present = 0, inPlay = 0;
    for (int c = 0; c < 8; ++c) {
        present += g.country(c).control != ControlAbsent;
        inPlay += g.country(c).control != ControlAbsent && g.country(c).inPlay == 1;
    }
    const FacilityRecord owned = *std::find_if(g.facilities().begin(), g.facilities().end(),
                                               [](const FacilityRecord& f) { return f.owner != 0; });
    const int width = g.mapWidth();
    const HexCell cell = g.hexCell(owned.col, owned.row);

    SavePreview countriesOnly;
    ASSERT_TRUE(g.readSavePreview(path, countriesOnly));
    EXPECT_EQ(countriesOnly.presentCountries, present);
    EXPECT_EQ(countriesOnly.inPlayCountries, inPlay);

    ScenarioHeader header{};
    GameProgress progress{};
    std::vector<PreviewHex> hexes;
    SavePreview full;
    full.header = &header;
    full.progress = &progress;
    full.hexes = &hexes;
    ASSERT_TRUE(g.readSavePreview(path, full));
    EXPECT_EQ(header.width, width);
    EXPECT_EQ(progress.phase, PhaseAction);
    ASSERT_EQ(hexes.size(), static_cast<size_t>(width) * g.mapHeight());
    const PreviewHex& p = hexes[static_cast<size_t>(owned.col + owned.row * width)];
    EXPECT_EQ(p.owner, owned.owner);
    EXPECT_EQ(p.terrainType, cell.terrainType);
    EXPECT_EQ(p.hexValue, cell.graphic);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(SaveGames, TheCampaignGoesOnWithTheSurvivingTroops)
{
    GameHarness h;
    VNQCGame& g = h.game();
    ASSERT_TRUE(g.loadCampaignFile(dataPath("twoseas.dc3", DataFolderMap)))
        << (boxes.boxes().empty() ? "" : boxes.boxes()[0].text);
    const int u = g.campaignUserCountry();
    // A troop of a scenario unit type, and one whose type is a user type
    // (its id must not be renumbered).
    int scenarioTroop = -1;
    for (int i = 0; i < g.troopCount(u) && scenarioTroop < 0; ++i) {
        const TroopRecord& t = g.troop(u, i);
        const UnitTypeRecord* type = g.masterData().unitType(t.unitTypeId);
        if (VNQCGame::isTroopPresent(t) && type && type->code != UnitCodeHeadquarters && !(t.flags & TroopCarried))
            scenarioTroop = i;
    }
    ASSERT_GE(scenarioTroop, 0);
    UnitTypeRecord copy = *g.masterData().unitType(g.troop(u, scenarioTroop).unitTypeId);
    copy.id = 5123;
    ASSERT_TRUE(g.masterData().addUnitType(copy));
    g.troop(u, scenarioTroop).unitTypeId = 5123;
    char name[35];
    std::memcpy(name, g.troop(u, scenarioTroop).name, sizeof name);
    int survivors = 0;
    for (int i = 0; i < g.troopCount(u); ++i) {
        const TroopRecord& t = g.troop(u, i);
        const UnitTypeRecord* type = g.masterData().unitType(t.unitTypeId);
        survivors += VNQCGame::isTroopInUse(t) && !(t.flags & TroopCarried) && type && type->code != UnitCodeHeadquarters;
    }
    // The deployment window as the harness answers it, counted.
    int waitingAtDeploy = -1, ownOnSecondMap = -1, deployedCopies = -1;
    h.setDeployAnswer([&](VNQCGame& game) {
        auto present = [&] {
            int n = 0;
            for (int i = 0; i < game.troopCount(u); ++i) n += VNQCGame::isTroopPresent(game.troop(u, i));
            return n;
        };
        waitingAtDeploy = 0;
        for (int i = 0; i < game.carriedTroopCount(); ++i)
            waitingAtDeploy += VNQCGame::carriedMarker(game.carriedTroop(i)) == VNQCGame::kCarriedWaiting;
        ownOnSecondMap = present();
        game.autoDeployCarriedTroops();
        deployedCopies = present() - ownOnSecondMap;
        return 1;
    });
    h.start();
    ASSERT_TRUE(h.waitForUserPhase(u, PhaseAction));
    // The map is won: the battle and victory rules would decide it.
    g.country(u).victoryState = 3;
    g.progress().gameOver = 1;
    h.endActionPhase();
    ASSERT_TRUE(h.waitUntil([&] { return g.campaignState().mapNumber == 2 && g.progress().turn >= 1; }, 20000));
    EXPECT_EQ(h.postedCount(GameHarness::kDeployRequestMessage), 1);
    EXPECT_EQ(g.progress().campaignBlock, 1);
    EXPECT_TRUE(g.isCampaignGame());
    // Every survivor but the headquarters was carried over, and deployed
    // as far as the second map had room.
    EXPECT_EQ(waitingAtDeploy, survivors);
    EXPECT_GT(deployedCopies, 0);
    EXPECT_EQ(g.carriedTroopCount(), survivors - deployedCopies);
    bool foundScenarioTroop = false;
    for (int i = 0; i < g.troopCount(u); ++i) {
        const TroopRecord& t = g.troop(u, i);
        if (VNQCGame::isTroopPresent(t) && std::strncmp(t.name, name, sizeof name) == 0 && t.unitTypeId == 9999)
            foundScenarioTroop = true;
    }
    EXPECT_TRUE(foundScenarioTroop);
    // The scenario type went with it, renumbered to the top of the range.
    const UnitTypeRecord* carriedType = g.masterData().unitType(9999);
    ASSERT_NE(carriedType, nullptr);
    EXPECT_STREQ(carriedType->name, copy.name);
    EXPECT_EQ(g.masterData().unitType(5123), nullptr);
    h.close();
}
