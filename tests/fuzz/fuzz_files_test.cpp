// The mutation runs of the program's other files: the master files, rule
// slots and ratio presets, production-type banks, stored-troop rosters,
// campaigns, history side files, pictures, sounds and the settings file.
// Each input goes through the program's own reader; the reader's own
// refusal (its error or its false) counts as refused.
#include "framework/bitmap.h"
#include "framework/error.h"
#include "framework/file.h"
#include "framework/settings.h"
#include "framework/wave.h"
#include "game/ai/thinkpacing.h"
#include "game/data/datapath.h"
#include "game/data/campaign.h"
#include "game/data/game.h"
#include "game/data/gameoptions.h"
#include "game/data/gameprogress.h"
#include "game/data/history.h"
#include "game/data/masterdata.h"
#include "game/data/productiontype.h"
#include "game/data/ratiopresets.h"
#include "game/data/ruleslots.h"
#include "game/data/settingkeys.h"
#include "game/data/scenariocatalogue.h"
#include "game/data/trooproster.h"
#include "tests/data/datafiles.h"
#include "tests/fuzz/fuzzdriver.h"
#include "tests/fuzz/fuzzexpect.h"
#include "tests/fuzz/fuzzfiles.h"
#include "tests/support/gameharness.h"
#include "tests/support/msgbox.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs a reader that refuses by throwing the framework's error.
template <typename Read>
FuzzOutcome refusedByError(Read&& read)
{
    // Calls the reader once and turns the way it ends into an outcome. Only a thrown ktCError
    // pointer counts as a refusal; an exception of another type passes through to runFuzzFamily,
    // which counts it as escaped.
    try {
        read();
    } catch (ktCError* e) {
        // The error is thrown as a pointer, so whoever catches it owns it. Without the delete,
        // each refused input would leak one error object.
        delete e;
        return FuzzOutcome::Refused;
    }
    return FuzzOutcome::Loaded;
}

// Fills in the limits the tests here share; a test that needs other ones changes the returned
// object before the run, as the settings test does. The good files are taken by value and moved
// in, so the caller's vectors stay usable.
FuzzFamily family(const std::string& name, std::vector<std::vector<std::uint8_t>> good, FuzzKind kind)
{
    FuzzFamily f;
    f.name = name;
    f.goodFiles = std::move(good);
    f.kind = kind;
    // The count used when VNQ_FUZZ_COUNT is not set. Inputs take the good files in turn, so a
    // family with two of them tries each one 75 times.
    f.boundedCount = 150;
    // The limit holds for one input, not for the whole run: the driver restarts the clock before
    // each attempt.
    f.hangMs = 20000;
    return f;
}

TEST(FuzzFiles, MasterFiles)
{
    MessageBoxInterceptor boxes(IDOK);
    TempDir dir;
    const std::string program = bundledProgramFolder();
    setDataFolderOverride(program);
    VNQCMasterData bundled;
    bundled.loadAll(false);
    // The user files as our writers write them: the bundled records read
    // as user records and written back.
    VNQCMasterData withUser = bundled;
    // The caption is kept rather than only a flag, so that the failed expectation below prints
    // what the reader objected to.
    std::string userFault;
    try {
        withUser.loadArmamentFile(program + "warm.dat", true);
        withUser.loadUnitTypeFile(program + "weapon.dat", true);
    } catch (ktCError* e) {
        userFault = e->caption();
        delete e;
    }
    EXPECT_EQ(userFault, "");
    // This has to succeed before going on, because the file is read back below as the good file of
    // the uwarm kind.
    ASSERT_TRUE(withUser.writeUserArmamentFile(dir.file("uwarm.dat")));
    // The user unit types: the bundled lines with their ids moved into the user range.
    {
        // Rewrites the id at the start of each record and keeps the rest of the line as it is. A
        // line "12,abc" becomes the number userFirst + 12 followed by ",abc".
        const std::vector<std::uint8_t> standard = readWholeFile(program + "weapon.dat");
        std::string text(standard.begin(), standard.end()), user;
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            // The end lies one past the newline, so a line keeps its own line break. For
            // "1,a\n2,b" the first line ends at 4; the second has no newline, so its end is the
            // text's size, 7.
            end = end == std::string::npos ? text.size() : end + 1;
            const std::string line = text.substr(at, end - at);
            at = end;
            char* rest = nullptr;
            const long id = std::strtol(line.c_str(), &rest, 10);
            // If strtol finds no number it leaves rest at the start of the line. Such lines, and
            // those where something other than a comma follows the number, are left out of the
            // user file.
            if (rest == line.c_str() || *rest != ',') continue;
            // Here rest still points into line at the comma, so line has to stay alive and
            // unchanged until the text is appended.
            user += std::to_string(id + UnitTypeIds::userFirst) + rest;
        }
        replaceFileContents(dir.file("uweapon.dat"), user);
    }
    // Ties a good file to the reader call that fits it, since the kinds differ in the loader they
    // use and in its user flag.
    struct Kind {
        std::string name;
        std::vector<std::uint8_t> good;
        std::function<void(VNQCMasterData&, const std::string&)> read;
    };
    // All good bytes are in memory before the first run starts. That matters for uwarm and
    // uweapon, whose mutated inputs are written to the temporary folder under the same names as
    // their good files.
    const std::vector<Kind> kinds = {
        {"land", readWholeFile(program + "land.dat"), [](VNQCMasterData& m, const std::string& p) { m.loadTerrainFile(p); }},
        {"warm", readWholeFile(program + "warm.dat"), [](VNQCMasterData& m, const std::string& p) { m.loadArmamentFile(p, false); }},
        {"weapon", readWholeFile(program + "weapon.dat"), [](VNQCMasterData& m, const std::string& p) { m.loadUnitTypeFile(p, false); }},
        {"sweapon", readWholeFile(program + "sweapon.dat"), [](VNQCMasterData& m, const std::string& p) { m.loadUnitTypeFile(p, false); }},
        {"uwarm", readWholeFile(dir.file("uwarm.dat")), [](VNQCMasterData& m, const std::string& p) { m.loadArmamentFile(p, true); }},
        {"uweapon", readWholeFile(dir.file("uweapon.dat")), [](VNQCMasterData& m, const std::string& p) { m.loadUnitTypeFile(p, true); }},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        // A missing or nearly empty good file would leave the mutations with little to work on,
        // and the run would then prove nothing.
        EXPECT_GT(k.good.size(), 100u);
        // The kind is part of the family name, and the name goes into the seed of each input.
        // Renaming a kind can therefore change which inputs a given run seed and index stand for.
        const FuzzCounts c = runFuzzFamily(family("master-" + k.name, {k.good}, FuzzKind::Text),
                                           [&](const std::vector<uint8_t>& input, std::string&) {
                                               const std::string path = dir.write(k.name + ".dat", input);
                                               // Each input loads into its own copy of the bundled
                                               // records, so records left half read by one input
                                               // can't affect the next one.
                                               VNQCMasterData m = bundled;
                                               return refusedByError([&] { k.read(m, path); });
                                           });
        expectCleanRun(c);
    }
    setDataFolderOverride("");
}

TEST(FuzzFiles, RuleSlotsAndRatioPresets)
{
    TempDir dir;
    std::vector<std::vector<std::uint8_t>> slots, presets;
    for (const char* name : {"zqrule\\class0.rul", "zqrule\\class2.rul", "zqrule\\simple.rul"}) slots.push_back(bundledFile(name));
    for (const char* name : {"zqproduct\\prodef00.dat", "zqproduct\\prodef03.dat"}) presets.push_back(bundledFile(name));
    // Whichever of the three good files an input comes from, it is written as class1.rul and read
    // as slot 1. With 150 inputs each good file is used 50 times.
    expectCleanRun(runFuzzFamily(family("ruleslots", slots, FuzzKind::Text), [&](const std::vector<uint8_t>& input, std::string&) {
        const std::string path = dir.write("class1.rul", input);
        return refusedByError([&] { VNQCRuleSlots::readSlotFile(path, 1); });
    }));
    expectCleanRun(runFuzzFamily(family("ratiopresets", presets, FuzzKind::Text), [&](const std::vector<uint8_t>& input, std::string&) {
        const std::string path = dir.write("prodef01.dat", input);
        return refusedByError([&] { VNQCRatioPresets::readPresetFile(path, 1); });
    }));
}

TEST(FuzzFiles, ProductionTypeBanks)
{
    TempDir dir;
    // Both banks go through the same reader under one file name, so the driver can alternate
    // between them without the attempt having to know which one it was given.
    expectCleanRun(runFuzzFamily(family("productiontypes", {bundledFile("producttype.dat"), bundledFile("sproducttype.dat")},
                                     FuzzKind::Binary),
                              [&](const std::vector<uint8_t>& input, std::string&) {
                                  const std::string path = dir.write("producttype.dat", input);
                                  return refusedByError([&] { VNQCProductionBanks::readBankFile(path); });
                              }));
}

TEST(FuzzFiles, StoredTroopRosters)
{
    TempDir dir;
    VNQCTroopRoster roster(100);
    // Uses the first and last of the 100 entries and two between them, so the good file has both
    // filled and untouched entries. Entry 40 gets the id 1040.
    for (int n : {0, 3, 40, 99}) {
        StoredTroop& s = roster.entry(n);
        s.id = 1000 + n;
        s.used = 1;
        std::snprintf(s.name, sizeof s.name, "troop %d", n);
        s.unitTypeId = 302;
        s.fuel = 100;
        s.experience = 50;
        s.strengths[0] = s.strengths[1] = 10;
        s.fullMemberCount = 2;
        // The stored slot counts from one: entry 0 holds 1 and entry 99 holds 100.
        s.slotPlusOne = static_cast<std::uint16_t>(n + 1);
    }
    roster.writeFile(dir.file("good.dat"), 100);
    expectCleanRun(runFuzzFamily(family("rosters", {readWholeFile(dir.file("good.dat"))}, FuzzKind::Binary),
                              [&](const std::vector<uint8_t>& input, std::string&) {
                                  const std::string path = dir.write("mytroop.dat", input);
                                  VNQCTroopRoster back(100);
                                  bool read = false;
                                  const FuzzOutcome o = refusedByError([&] { read = back.readFile(path, 100); });
                                  // This reader can refuse in two ways. An error already gives
                                  // Refused, but a plain false returns normally and would pass as
                                  // Loaded, so the flag set inside the lambda decides that case.
                                  return o == FuzzOutcome::Loaded && !read ? FuzzOutcome::Refused : o;
                              }));
}

TEST(FuzzFiles, Campaigns)
{
    TempDir dir;
    expectCleanRun(runFuzzFamily(family("campaigns", {bundledFile("zqmap\\twoseas.dc3"), bundledFile("zqmap\\continental.dc3")},
                                     FuzzKind::Binary),
                              [&](const std::vector<uint8_t>& input, std::string&) {
                                  const std::string path = dir.write("fuzz.dc3", input);
                                  VNQCCampaignFile file;
                                  CampaignRecord record{};
                                  // The first read fills only the campaign record. The loop then
                                  // asks for each map's block by number, so a campaign counts as
                                  // loaded only when all its maps can be read too.
                                  if (!file.read(path, &record)) return FuzzOutcome::Refused;
                                  for (int n = 0; n < file.mapCount(); ++n) {
                                      std::vector<uint8_t> block;
                                      if (!file.read(path, nullptr, n, &block)) return FuzzOutcome::Refused;
                                  }
                                  return FuzzOutcome::Loaded;
                              }));
}

TEST(FuzzFiles, HistorySideFiles)
{
    GameHarness h(PlayNormal);
    MessageBoxInterceptor boxes(IDOK);
    TempDir dir;
    // A history of entries of several kinds on the fixture's troops, as the
    // side file holds it.
    VNQCGame& game = h.game();
    // The entries below name troops by list and index, so the map has to be loaded before any of
    // them is added.
    ASSERT_TRUE(h.loadMapImage(fuzzFixtureMap(game)));
    VNQCActionHistory& history = game.history();
    for (int list = 0; list < 3; ++list)
        for (int i = 0; i < game.troopCount(list); ++i) {
            // Four entries of different kinds go in for each troop, so the mutations meet more
            // than one entry layout.
            history.addProductionDone(list, i);
            history.addPackChange(list, i, 1, 0);
            history.addMerge(list, i, 2);
            history.addRoadBuilt(list, i, 1, 1);
        }
    const std::string good = history.save();
    // Demands more than 968 bytes, so a fixture with hardly any troops stops the test here instead
    // of giving a run over an almost empty history.
    ASSERT_GT(good.size(), 8u + 96u * 10);
    expectCleanRun(runFuzzFamily(family("history", {std::vector<uint8_t>(good.begin(), good.end())}, FuzzKind::Binary),
                              [&](const std::vector<uint8_t>& input, std::string&) {
                                  const std::string path = dir.write("fuzz.his", input);
                                  // The reader fills the history of the game itself, held here by
                                  // reference, and the same game serves every input of the run.
                                  if (!history.readSideFile(path)) return FuzzOutcome::Refused;
                                  // Loaded means shown: every entry as the history list writes it.
                                  std::string line;
                                  // The text is thrown away. What counts is that each entry can be
                                  // formatted for each of the three viewers without a crash, a
                                  // hang or an escaping exception.
                                  for (uint32_t i = 0; i < game.historyCount(); ++i)
                                      for (int viewer = 0; viewer < 3; ++viewer)
                                          game.formatHistoryCsvLine(*game.historyEntry(i), line, viewer);
                                  return FuzzOutcome::Loaded;
                              }));
}

TEST(FuzzFiles, Pictures)
{
    TempDir dir;
    std::vector<std::vector<std::uint8_t>> good;
    for (const char* name : {"zqbmp\\Q3-btn64x40.bmp", "zqbmp\\Lvicon_16.bmp", "zqrf\\bg00.bmp", "zqunit\\0101.bmp"})
        good.push_back(bundledFile(name));
    expectCleanRun(runFuzzFamily(family("pictures", good, FuzzKind::Binary), [&](const std::vector<uint8_t>& input, std::string&) {
        const std::string path = dir.write("fuzz.bmp", input);
        // The bytes are first decoded from memory. Only input that passes goes on to the file
        // loader, so a picture counts as loaded when both ways accept it.
        const FuzzOutcome o = refusedByError([&] { ktCBitmap::readDib(input.data(), input.size()); });
        if (o == FuzzOutcome::Refused) return o;
        return refusedByError([&] {
            ktCBitmap b;
            b.loadFile(path.c_str());
        });
    }));
}

TEST(FuzzFiles, Sounds)
{
    TempDir dir;
    std::vector<std::vector<std::uint8_t>> good;
    for (const char* name : {"zqwave\\FANFARE.wav", "red.wav"}) good.push_back(bundledFile(name));
    expectCleanRun(runFuzzFamily(family("sounds", good, FuzzKind::Binary), [&](const std::vector<uint8_t>& input, std::string&) {
        const std::string path = dir.write("fuzz.wav", input);
        // The constructor does the reading, and the object is destroyed before the lambda ends, so
        // its cleanup is part of the attempt as well.
        return refusedByError([&] { ktCWave wave(path.c_str()); });
    }));
}

TEST(FuzzFiles, ScenarioCatalogue)
{
    MessageBoxInterceptor boxes(IDOK);
    TempDir dir;
    const std::string program = bundledProgramFolder();
    const std::vector<std::uint8_t> groups = readWholeFile(program + "scenario.dat");
    const std::vector<std::uint8_t> maps = readWholeFile(program + "scenariomap.dat");
    // The folder is joined to file names by plain concatenation, as with program above, so it
    // needs the trailing backslash.
    setDataFolderOverride(dir.path() + "\\");
    // Inputs alternate between the two files; the other stays good.
    FuzzFamily f = family("catalogue", {groups, maps}, FuzzKind::Text);
    expectCleanRun(runFuzzFamily(f, [&](const std::vector<uint8_t>& bytes, std::string&) {
        // The driver sets this index before it calls the attempt. With two good files, even input
        // numbers mutate the groups and odd ones the maps.
        const bool first = fuzzGoodFileIndex() == 0;
        // Both files are written anew each time, otherwise the mutated one from the previous input
        // would still be there when the turn passes to the other.
        dir.write("scenario.dat", first ? bytes : groups);
        dir.write("scenariomap.dat", first ? maps : bytes);
        return refusedByError([&] {
            VNQCScenarioCatalogue catalogue(false);
            // Looks up each map by its own ids. The result is dropped; the lookup only has to come
            // to an end on whatever ids the mutated file gave.
            for (const ScenarioMapEntry& m : catalogue.maps()) catalogue.findMap(m.rootId, m.nodeId);
        });
    }));
    setDataFolderOverride("");
}

// The settings file beside the program, as the game's writers leave it,
// read by every reader of it a game runs: the game object's start (its
// play mode and options), the phase guidance flags, the computer turn's
// pacing and the new-game folder. A file has nothing to refuse; what the
// readers answer must be a value the game can go on with.
TEST(FuzzFiles, Settings)
{
    MessageBoxInterceptor boxes(IDOK);
    const std::string ini = profilePath();
    // The test works on the real settings file, so its content is kept for the end. The flag tells
    // a missing file from an empty one, which the bytes alone could not.
    const bool hadFile = GetFileAttributesA(ini.c_str()) != INVALID_FILE_ATTRIBUTES;
    const std::vector<std::uint8_t> before = hadFile ? readWholeFile(ini) : std::vector<std::uint8_t>{};
    VNQCThinkPacing& pacing = VNQCThinkPacing::instance();
    // The pacing object is shared by the whole process, so the pauses replaced for this run have
    // to be put back afterwards.
    const VNQCThinkPauses pauses = pacing.pauses();
    setDataFolderOverride(bundledProgramFolder());
    // Written by the game's own writers: every option, the play mode, the
    // pacing, the guidance flags and a folder.
    DeleteFileA(ini.c_str());
    VNQCGameOptions().write(false);
    ktCProfile(kEnvironmentSection, "SimpleMode").writeInt(PlayNormal);
    ktCProfile(kEnvironmentSection, "SleepInterval").writeInt(50);
    ktCProfile(kEnvironmentSection, "SleepTime").writeInt(100);
    // The folder has characters outside ASCII, so mutations can also cut through a multibyte
    // character.
    ktCProfile(kEnvironmentSection, "NewGamePath").writeString("C:\\ゲーム\\マップ");
    // The guidance keys follow one another from SettingPhaseGuideFirst in phase order, and
    // PhaseProduct itself is included.
    for (int phase = 0; phase <= PhaseProduct; ++phase) {
        ktCProfile(kEnvironmentSection, settingKey(SettingPhaseGuideFirst + phase)).writeBool(true);
    }
    const std::vector<std::uint8_t> good = readWholeFile(ini);
    ASSERT_GT(good.size(), 500u);
    pacing.setPauses({0, 0, 0, -1, -1});
    FuzzFamily f = family("settings", {good}, FuzzKind::Text);
    // Each input starts a game object (its master files and pictures).
    f.boundedCount = 60;
    expectCleanRun(runFuzzFamily(f, [&](const std::vector<std::uint8_t>& input, std::string& fault) {
        {
            // The inner block ends the file object before the game starts, so that the readers
            // find the complete input on disk.
            ktCFile out;
            out.open(ini.c_str(), ktCFile::Rewrite);
            out.write(input.data(), static_cast<std::uint32_t>(input.size()));
        }
        VNQCGame game;
        game.init([] {});
        // Both ends of the range are allowed. Fault texts are appended, so one input can report a
        // bad play mode and a bad pause together.
        if (game.playMode() < PlaySimple || game.playMode() > PlayStrategic)
            fault += "play mode " + std::to_string(game.playMode()) + "; ";
        VNQCGameOptions simple;
        simple.read(true);
        for (int phase = 0; phase <= PhaseProduct; ++phase) readPhaseGuidanceFlag(phase);
        int interval = 0, time = 0;
        pacing.readCounterSettings(interval, time);
        if (time < 0 || time > VNQCThinkPacing::kLongestCounterPauseMs)
            fault += "a pacing pause of " + std::to_string(time) + " ms; ";
        game.shuffleMapPath(0);
        // Nothing here is wrapped in refusedByError, so an error thrown by any of these readers
        // reaches the driver and counts as escaped.
        return fault.empty() ? FuzzOutcome::Loaded : FuzzOutcome::Fault;
    }));
    pacing.setPauses(pauses);
    setDataFolderOverride("");
    // The mutated file goes in either case; it is written back only if there was one before, so a
    // folder without a settings file ends without one.
    DeleteFileA(ini.c_str());
    if (hadFile) {
        ktCFile out;
        out.open(ini.c_str(), ktCFile::Rewrite);
        out.write(before.data(), static_cast<std::uint32_t>(before.size()));
    }
}

}  // namespace
