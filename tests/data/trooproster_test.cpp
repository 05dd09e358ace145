// Stored-troop rosters: the record and what a placed troop takes from it,
// the roster files with their round trip, short records, the damaged files
// that are refused with the roster kept, and the save-file extensions.
#include "framework/error.h"
#include "framework/settings.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/settingkeys.h"
#include "game/data/rulenumbers.h"
#include "game/data/trooproster.h"
#include "tests/data/datafiles.h"
#include "tests/data/worldmap.h"
#include "tests/support/msgbox.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// Builds a record whose fields depend only on the seed. Different seeds make a swapped or shifted
// record visible, and the same seed gives the same bytes again, which the memcmp checks rely on.
// Zeroing first matters for those checks too, since it fixes the bytes behind the name's
// terminator.
StoredTroop storedTroop(int seed)
{
    StoredTroop t{};
    // The LL suffix keeps the product in 64 bits. Seed 3 already gives 3000000021, more than a
    // signed 32-bit number holds, so an id cut short on its way through a file would show.
    t.id = 1000000007LL * seed;
    t.used = 1;
    std::snprintf(t.name, sizeof t.name, "登録%d", seed);
    t.unitTypeId = static_cast<uint16_t>(300 + seed);
    t.pack = static_cast<uint8_t>(seed % 4);
    for (int k = 0; k < 5; ++k) t.ammunition[k] = static_cast<uint8_t>(seed + k);
    t.fuel = static_cast<uint16_t>(40 + seed);
    t.experience = static_cast<uint16_t>(100 * seed);
    // Four members with strengths 10, 9, 8 and 7, then six empty places, which agrees with the
    // full member count of 4.
    for (int k = 0; k < 10; ++k) t.strengths[k] = static_cast<uint8_t>(k < 4 ? 10 - k : 0);
    t.fullMemberCount = 4;
    t.slotPlusOne = static_cast<uint16_t>(seed + 1);
    return t;
}

// Lays all entries end to end, empty ones included, so that one comparison covers the whole roster
// and also catches a stray write into an unused entry.
std::vector<uint8_t> bytesOf(const VNQCTroopRoster& roster)
{
    std::vector<uint8_t> b(sizeof(StoredTroop) * roster.size());
    for (int i = 0; i < roster.size(); ++i) std::memcpy(&b[sizeof(StoredTroop) * i], &roster.entry(i), sizeof(StoredTroop));
    return b;
}

// A roster file: the record size, then count records of that size whose
// bytes are those of storedTroop(k + 1), cut or zero-padded.
std::vector<uint8_t> rosterFile(uint32_t recordSize, int count)
{
    std::vector<uint8_t> f(4);
    // The size is stored in the machine's byte order, low byte first on Windows. The damaged cases
    // rely on this when they change f[0] or f[3].
    std::memcpy(f.data(), &recordSize, 4);
    for (int k = 0; k < count; ++k) {
        const StoredTroop t = storedTroop(k + 1);
        std::vector<uint8_t> record(recordSize, 0);
        // A size of 40 cuts the record, while 120 copies all 94 bytes and leaves 26 zeros. With
        // size 0 nothing is copied and the file is just its header.
        std::memcpy(record.data(), &t, std::min<size_t>(recordSize, sizeof t));
        f.insert(f.end(), record.begin(), record.end());
    }
    return f;
}

}  // namespace

TEST(TroopRoster, ARosterFileComesBackByteForByte)
{
    TempDir dir;
    VNQCTroopRoster roster(100);
    // The first, an inner and the last entry are filled. Entry 99 shows that the write reaches the
    // end of the capacity, and the gaps show that empty entries keep their places.
    for (int n : {0, 5, 99}) roster.entry(n) = storedTroop(n + 1);
    const std::string path = dir.file("mytroop.dat");
    roster.writeFile(path, 100);
    const std::vector<uint8_t> file = TempDir::read(path);
    // The header takes 4 bytes and every entry is written, used or not: 4 + 9400 = 9404. ASSERT
    // stops the test before the next line indexes a file that may be empty.
    ASSERT_EQ(file.size(), 4u + 100 * 94);
    EXPECT_EQ(file[0], 94);
    // The writer works through a temporary file beside the target, which must be gone after a
    // successful write.
    EXPECT_FALSE(fileExists(path + ".tmp"));

    VNQCTroopRoster back(100);
    back.entry(7) = storedTroop(50);  // a read replaces everything
    ASSERT_TRUE(back.readFile(path, 100));
    EXPECT_EQ(bytesOf(back), bytesOf(roster));
}

TEST(TroopRoster, ShorterRecordsLoadWithTheirTailZero)
{
    TempDir dir;
    // 90-byte records end just before the last two fields. The reader must step by the size in the
    // header: stepping by 94 would start the second record 4 bytes too late and shift all its
    // fields.
    const std::string path = dir.write("mytroop.dat", rosterFile(90, 3));
    VNQCTroopRoster roster(100);
    ASSERT_TRUE(roster.readFile(path, 100));
    for (int k = 0; k < 3; ++k) {
        const StoredTroop& t = roster.entry(k);
        StoredTroop want = storedTroop(k + 1);
        want.fullMemberCount = 0;  // bytes 90-93
        want.slotPlusOne = 0;
        EXPECT_EQ(std::memcmp(&t, &want, sizeof t), 0) << k;
    }
    // The file holds three records; the entries behind them must be empty.
    EXPECT_EQ(roster.entry(3).used, 0);
    // Longer records give their first 94 bytes.
    const std::string longer = dir.write("long.dat", rosterFile(120, 2));
    // Reads into the same roster, so the earlier contents must give way. Entry 1 is compared
    // because its record starts at 4 + 120 = 124; a step of 94 would land inside the first
    // record's padding.
    ASSERT_TRUE(roster.readFile(longer, 100));
    const StoredTroop second = storedTroop(2);
    EXPECT_EQ(std::memcmp(&roster.entry(1), &second, sizeof second), 0);
}

TEST(TroopRoster, AMissingFileEmptiesTheRoster)
{
    TempDir dir;
    VNQCTroopRoster roster(50);
    roster.entry(3) = storedTroop(3);
    // A missing file is an ordinary answer, false without an exception, and the roster is emptied.
    // A damaged file instead throws and leaves the roster as it was.
    EXPECT_FALSE(roster.readFile(dir.file("hdtroop.dat"), 50));
    EXPECT_EQ(roster.entry(3).used, 0);
}

TEST(TroopRoster, DamagedFilesAreRefusedAndTheRosterKept)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        const char* why;  // part of the message
    };
    std::vector<uint8_t> truncated = rosterFile(94, 30);
    // 30 x 94 - 10 = 2810 bytes, which is no multiple of 94.
    truncated.resize(truncated.size() - 10);
    // The first case is shorter than the 4-byte header itself. Setting f[3] to 0x80 makes the size
    // 0x8000005E. The limit for "more records" is the 30 passed to readFile, not the 100 entries
    // the roster has, so 31 records are one too many.
    const Case cases[] = {
        {"no record size", {94, 0}, "記録の大きさがない"},
        {"truncated", truncated, "長さ"},
        {"record size 0", rosterFile(0, 0), "0"},
        {"record size 0 with data", [] { auto f = rosterFile(94, 2); f[0] = 0; return f; }(), "0"},
        {"huge record size", [] { auto f = rosterFile(94, 2); f[3] = 0x80; return f; }(), "大きすぎる"},
        {"more records than the roster holds", rosterFile(94, 31), "多すぎる"},
        {"records too short for the members", rosterFile(40, 20), "短すぎる"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VNQCTroopRoster roster(100);
        // Entries 0 and 29 are the ends of the range a read of 30 may fill, so a read that started
        // to store records before refusing would change at least the first.
        roster.entry(0) = storedTroop(9);
        roster.entry(29) = storedTroop(8);
        const std::vector<uint8_t> before = bytesOf(roster);
        const std::string path = dir.write("mytroop_simple.dat", c.file);
        std::string message;
        // The message stays empty if nothing is thrown, and then the search for the path fails. A
        // missing exception is therefore noticed without a flag of its own.
        try {
            roster.readFile(path, 30);
        } catch (ktCError* e) {
            message = e->messageText("");
            delete e;
        }
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_NE(message.find(c.why), std::string::npos) << message;
        EXPECT_EQ(bytesOf(roster), before);
    }
}

TEST(TroopRoster, AFailedWriteKeepsTheOldFile)
{
    TempDir dir;
    const std::vector<uint8_t> old = rosterFile(94, 50);
    const std::string path = dir.write("hdtroop.dat", old);
    // A folder where the writer's temporary file would go: the write fails
    // before it reaches the roster file.
    ASSERT_TRUE(CreateDirectoryA((path + ".tmp").c_str(), nullptr));
    // An empty roster, while the old file holds 50 troops: a write that got through would change
    // the bytes compared at the end.
    VNQCTroopRoster roster(50);
    bool threw = false;
    try {
        roster.writeFile(path, 50);
    } catch (ktCError* e) {
        threw = true;
        delete e;
    }
    RemoveDirectoryA((path + ".tmp").c_str());
    EXPECT_TRUE(threw);
    EXPECT_EQ(TempDir::read(path), old);
}

TEST(TroopRoster, SlotsAreTakenWithinTheCapacityOnly)
{
    VNQCTroopRoster roster(100);
    // The capacity is passed with each call and may be smaller than the roster. add returns the
    // index it used, so filling in order gives 0 to 29, and entry 30 stays untouched when the next
    // add is refused.
    for (int n = 0; n < 30; ++n) EXPECT_EQ(roster.add(storedTroop(n + 1), 30), n);
    EXPECT_EQ(roster.freeSlot(30), -1);
    EXPECT_EQ(roster.add(storedTroop(40), 30), -1);
    EXPECT_EQ(roster.entry(30).used, 0);
    // The same roster asked with the larger limit offers entry 30, the first one behind the filled
    // part.
    EXPECT_EQ(roster.freeSlot(100), 30);
    // Clearing zeroes the whole record, and the search then finds the hole at 12, although more
    // entries are free behind 29.
    roster.clear(12);
    EXPECT_EQ(roster.freeSlot(30), 12);
    const StoredTroop empty{};
    EXPECT_EQ(std::memcmp(&roster.entry(12), &empty, sizeof empty), 0);
}

TEST(TroopRoster, APlacedTroopTakesTheStoredFields)
{
    StoredTroop s = storedTroop(7);
    TroopRecord t{};
    // Fills the record with a pattern, so that a field toTroop leaves alone shows up as 0xAB
    // bytes. Starting from zeros would let the checks for flags, column and serial pass without
    // toTroop having set them.
    std::memset(&t, 0xAB, sizeof t);
    s.toTroop(t);
    EXPECT_EQ(t.used, 1);
    EXPECT_EQ(t.carryOverHigh, 0);
    EXPECT_STREQ(t.name, s.name);
    EXPECT_EQ(t.unitTypeId, s.unitTypeId);
    EXPECT_EQ(t.pack, s.pack);
    EXPECT_EQ(std::memcmp(t.ammunition, s.ammunition, 5), 0);
    EXPECT_EQ(t.fuel, s.fuel);
    EXPECT_EQ(t.experience, 700);
    EXPECT_EQ(std::memcmp(t.strengths, s.strengths, 10), 0);
    EXPECT_EQ(t.fullMemberCount, 4);
    EXPECT_EQ(t.storedTroopId, s.id);
    EXPECT_EQ(t.flags, 0);
    EXPECT_EQ(t.col, 0);
    EXPECT_EQ(t.serial, 0);
    // Counts the strengths above zero: 10, 9, 8 and 7.
    EXPECT_EQ(s.memberCount(), 4);
}

TEST(TroopRoster, ExperienceKeepsItsLevelUnlessForced)
{
    StoredTroop s{};
    s.experience = 600;  // level 2, which begins at 500
    // Unforced, the value drops no lower than the start of the level already reached. A higher
    // value such as 900 is taken as it is, and forcing writes even 100.
    s.setExperience(100, false);
    EXPECT_EQ(s.experience, 500);
    s.setExperience(900, false);
    EXPECT_EQ(s.experience, 900);
    s.setExperience(100, true);
    EXPECT_EQ(s.experience, 100);
}

namespace {

// Each test calls start itself, since the play mode differs from test to test and must be in the
// profile before the game is made. The interceptor records message boxes, so a refusal can be
// checked by its text and by how often it was shown.
class RosterGame : public testing::Test {
protected:
    void start(int mode)
    {
        // The order matters: the old profile goes first, then the data folder is set, and the mode
        // is written before the game is constructed and initialised.
        DeleteFileA(profilePath().c_str());
        setDataFolderOverride(bundledProgramFolder());
        ktCProfile(kEnvironmentSection, "SimpleMode").writeInt(mode);
        game = std::make_unique<VNQCGame>();
        game->init([] {});
        // The roster files go to a folder of the test's own: other test
        // programs start games on the bundled folder at the same time.
        setDataFolderOverride(rosterFolder.path());
    }
    void TearDown() override
    {
        // The game is destroyed while the roster folder is still in force. The bundled folder is
        // then set again, so the profile is deleted under the same folder setting with which start
        // wrote it.
        game.reset();
        setDataFolderOverride(bundledProgramFolder());
        DeleteFileA(profilePath().c_str());
        setDataFolderOverride("");
    }
    TempDataFolder rosterFolder;
    MessageBoxInterceptor boxes;
    std::unique_ptr<VNQCGame> game;
};

}  // namespace

TEST_F(RosterGame, StoredTroopCostIsLevelTimesMembersTimesPrice)
{
    start(PlayNormal);
    UnitTypeRecord type{};
    type.id = 10050;
    type.enabled = 1;
    type.price = 333;
    ASSERT_TRUE(game->masterData().addUnitType(type));
    StoredTroop s = storedTroop(1);
    s.unitTypeId = 10050;
    s.experience = 500;  // level 2: factor 120
    std::memset(s.strengths, 0, sizeof s.strengths);
    // Members are counted wherever they stand and whatever their strength: places 0, 3 and 9 make
    // three.
    s.strengths[0] = s.strengths[3] = s.strengths[9] = 5;
    EXPECT_EQ(s.cost(game->masterData()), 120 * 3 * 333 / 100);  // 1198, not 120 * 3 * 3
    // No type has this id, and the price is then 0.
    s.unitTypeId = 10051;
    EXPECT_EQ(s.cost(game->masterData()), 0);
}

TEST_F(RosterGame, SimplePlayOffersAndWritesThirtyEntries)
{
    start(PlaySimple);
    EXPECT_EQ(game->myTroopCapacity(), 30);
    EXPECT_EQ(game->hdTroopCapacity(), 50);
    // ASSERT rather than EXPECT: the file size and the entries checked later depend on all thirty
    // being in place.
    for (int n = 0; n < 30; ++n) ASSERT_EQ(game->addMyTroop(storedTroop(n + 1)), n);
    EXPECT_EQ(game->freeMyTroopSlot(), -1);
    game->myTroop(40) = storedTroop(41);  // held, never offered nor written
    game->writeMyTroopFile();
    EXPECT_NE(game->myTroopFilePath().find("mytroop_simple.dat"), std::string::npos);
    const std::vector<uint8_t> file = TempDir::read(game->myTroopFilePath());
    ASSERT_EQ(file.size(), 4u + 30 * 94);
    // Empties the entries, so that what is found afterwards can only come from the file. Entry 40
    // is left filled on purpose; nothing but the read itself can empty it.
    for (int n = 0; n < 30; ++n) game->clearMyTroop(n);
    ASSERT_TRUE(game->readMyTroopFile());
    EXPECT_EQ(game->myTroop(29).id, storedTroop(30).id);
    EXPECT_EQ(game->myTroop(40).used, 0);  // the read zeroes the whole roster first
}

TEST_F(RosterGame, TheGameReadsItsRostersAndRefusesADamagedOne)
{
    start(PlayNormal);
    // start moves the data folder after init, so these paths show that the names are built from
    // the current folder and not from the one in force at start-up.
    EXPECT_EQ(game->myTroopFilePath(), rosterFolder.file("mytroop.dat"));
    EXPECT_EQ(game->hdTroopFilePath(), rosterFolder.file("hdtroop.dat"));
    ASSERT_EQ(game->addHdTroop(storedTroop(3)), 0);
    game->writeHdTroopFile();
    // The HD roster writes all 50 entries, although one is used: 4 + 4700 bytes.
    ASSERT_EQ(TempDir::read(game->hdTroopFilePath()).size(), 4u + 50 * 94);
    game->clearHdTroop(0);
    ASSERT_TRUE(game->readHdTroopFile());
    EXPECT_EQ(game->hdTroop(0).id, storedTroop(3).id);
    EXPECT_TRUE(boxes.boxes().empty());

    // A damaged file: a message, and the roster in memory stays.
    TempDir dir;
    const std::vector<uint8_t> bad = rosterFile(0, 0);
    // FALSE lets the copy replace the good file that was just written.
    ASSERT_TRUE(CopyFileA(dir.write("bad.dat", bad).c_str(), game->hdTroopFilePath().c_str(), FALSE));
    // At the game's level a damaged file gives false and a message box; the exception thrown by
    // the roster does not get out. A good file shows no box, as checked above.
    EXPECT_FALSE(game->readHdTroopFile());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("hdtroop.dat"), std::string::npos);
    EXPECT_EQ(game->hdTroop(0).id, storedTroop(3).id);
}

TEST_F(RosterGame, ARefusedRosterFileIsNeverWrittenOver)
{
    start(PlayNormal);
    // One record too many for the file's length: refused, the user's file.
    std::vector<uint8_t> damaged = rosterFile(94, 5);
    // 5 x 94 - 7 = 463 bytes, no multiple of 94, so the length does not fit the header.
    damaged.resize(damaged.size() - 7);
    const std::string path = game->myTroopFilePath();
    {
        // The folder is needed just as the source of the copy and goes away with the block.
        TempDir dir;
        ASSERT_TRUE(CopyFileA(dir.write("bad.dat", damaged).c_str(), path.c_str(), FALSE));
    }
    EXPECT_FALSE(game->readMyTroopFile());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("そのまま残します"), std::string::npos) << boxes.boxes()[0].text;
    // Read again (the registration dialog does on closing): told once only.
    EXPECT_FALSE(game->readMyTroopFile());
    // The count is still 1: the refusal is remembered, and a repeated read returns false without
    // another box.
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(TempDir::read(path), damaged);

    // A troop the user registers afterwards is written to a new file; the
    // refused one is kept under a name of its own, byte for byte.
    boxes.clear();
    ASSERT_EQ(game->addMyTroop(storedTroop(9)), 0);
    // The write finds a file at its path that was refused. It must be set aside before the new one
    // takes its name, and the box tells the user where it went.
    game->writeMyTroopFile();
    const std::string aside = rosterFolder.file("mytroop_damaged.dat");
    EXPECT_EQ(TempDir::read(aside), damaged);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find(aside), std::string::npos) << boxes.boxes()[0].text;
    // A separate roster reads the new file, so the check depends on the bytes on disk and not on
    // what the game holds in memory.
    VNQCTroopRoster written(100);
    ASSERT_TRUE(written.readFile(path, 100));
    EXPECT_EQ(written.entry(0).id, storedTroop(9).id);
    EXPECT_EQ(written.entry(1).used, 0);
    // The new file was read: later writes replace it without a word.
    boxes.clear();
    game->writeMyTroopFile();
    EXPECT_TRUE(boxes.boxes().empty());
    // The second write must set nothing aside again, or the first damaged file would be lost under
    // the newer one.
    EXPECT_EQ(TempDir::read(aside), damaged);

    // A second damaged file does not replace the first one set aside.
    std::vector<uint8_t> second = rosterFile(0, 0);
    {
        // A good file was written in between, so this one counts as newly damaged and has to be
        // refused and kept in its turn.
        TempDir dir;
        ASSERT_TRUE(CopyFileA(dir.write("bad.dat", second).c_str(), path.c_str(), FALSE));
    }
    EXPECT_FALSE(game->readMyTroopFile());
    EXPECT_EQ(game->myTroop(0).id, storedTroop(9).id);  // the roster in memory stays
    game->writeMyTroopFile();
    EXPECT_EQ(TempDir::read(aside), damaged);
    // The first name is taken, so the next file gets a number. Both damaged files exist side by
    // side afterwards.
    EXPECT_EQ(TempDir::read(rosterFolder.file("mytroop_damaged2.dat")), second);
}

TEST_F(RosterGame, SaveFileExtensionsFollowThePlayMode)
{
    struct Case {
        int mode;
        const char* kinds[5];  // kinds 0-4
    };
    // Simple play uses one extension for all kinds. In the other modes kinds 0 and 4 share one,
    // and strategic play puts an "s" before the normal extension.
    const Case cases[] = {
        {PlaySimple, {"ss3", "ss3", "ss3", "ss3", "ss3"}},
        {PlayNormal, {"gn3", "gc3", "gs3", "gf3", "gn3"}},
        {PlayStrategic, {"sgn3", "sgc3", "sgs3", "sgf3", "sgn3"}},
    };
    for (const Case& c : cases) {
        // start runs three times in this test. The new game is constructed before the pointer lets
        // go of the previous one, so two games exist for a moment.
        start(c.mode);
        for (int kind = 0; kind < 5; ++kind)
            EXPECT_STREQ(game->saveFileExtension(kind), c.kinds[kind]) << c.mode << " kind " << kind;
    }
}

namespace {

// Placing stored troops on a small map of the world-map fixture: a ground
// type of the test's own, country 0 the current country.
class StoredTroopPlacement : public testing::Test {
protected:
    static constexpr int kGroundType = 10060;
    void SetUp() override
    {
        UnitTypeRecord type{};
        type.id = kGroundType;
        type.enabled = 1;
        type.layerByte = 3;
        type.movementType = 3;
        type.formationSize = 4;
        type.price = 333;
        ASSERT_TRUE(game().masterData().addUnitType(type));
        // The tests below pass the layer value 8, bit 3, as the one that suits this troop, so a
        // type of another class would fail them for the wrong reason.
        ASSERT_EQ(type.mobilityClass(), 3);
        game().progress().currentCountry = 0;
        // Three members at experience 0 cost 100 x 3 x 333 / 100 = 999, the basis of the funds
        // test.
        StoredTroop s = storedTroop(1);
        s.unitTypeId = kGroundType;
        s.experience = 0;
        std::memset(s.strengths, 0, sizeof s.strengths);
        s.strengths[0] = s.strengths[1] = s.strengths[2] = 10;
        game().myTroop(0) = s;
    }
    VNQCGame& game() { return map.game(); }
    WorldMap map{8, 6};
};

}  // namespace

TEST_F(StoredTroopPlacement, ATroopMayBeAddedBelowTheLimitAndForTheCurrentCountryOnlyWithTheFlag)
{
    // Both countries have room for two troops and get one each. What differs between them is that
    // country 0 is the current one, which needs the flag. Once the limit is reached, the flag no
    // longer helps.
    game().country(0).troopLimit = 2;
    game().country(3).troopLimit = 2;
    map.addTroop(0, 0, kGroundType, 1, 1);
    map.addTroop(3, 0, kGroundType, 1, 2);
    EXPECT_EQ(game().freeTroopCapacity(0), 1);
    EXPECT_FALSE(game().canAddTroopTo(0, 0));  // the current country
    EXPECT_TRUE(game().canAddTroopTo(0, 1));
    EXPECT_TRUE(game().canAddTroopTo(3, 0));
    map.addTroop(0, 1, kGroundType, 1, 3);
    EXPECT_EQ(game().freeTroopCapacity(0), 0);
    EXPECT_FALSE(game().canAddTroopTo(0, 1));
}

TEST_F(StoredTroopPlacement, CostAtTheCostPercentMustBeCoveredByTheFunds)
{
    // Level 0 (factor 100) x 3 members x 333 / 100 = 999; at 150 % 1,498.
    game().country(0).costPercent = 150;
    // 999 x 150 / 100 is 1498.5, cut to 1498. Funds equal to the cost are enough, and one less is
    // not.
    game().country(0).funds = 1498;
    EXPECT_TRUE(game().canAffordStoredTroop(0, 0));
    game().country(0).funds = 1497;
    EXPECT_FALSE(game().canAffordStoredTroop(0, 0));
    // An HD-troop game prices the HD roster's entry.
    game().hdTroop(0) = game().myTroop(0);
    game().hdTroop(0).strengths[2] = 0;  // two members: 666 x 150 / 100 = 999
    game().setHdTroopGame(true);
    // Funds are still 1497. The entry of the other roster, at 1498, would be refused, so a yes
    // shows that the HD entry was priced.
    EXPECT_TRUE(game().canAffordStoredTroop(0, 0));
}

TEST_F(StoredTroopPlacement, BesideTheCapital)
{
    map.addFacility(3, 2, WtCapital, 0);
    EXPECT_TRUE(game().isNextToOwnCapital(0, 4, 2));
    EXPECT_TRUE(game().isNextToOwnCapital(0, 3, 3));   // row 3 is shifted: (3,3) touches (3,2)
    EXPECT_FALSE(game().isNextToOwnCapital(1, 4, 2));
    // Two columns away is too far, and in the line above the place is right but the country does
    // not own the capital.
    EXPECT_FALSE(game().isNextToOwnCapital(0, 5, 2));
    EXPECT_FALSE(game().isNextToOwnCapital(0, 3, 2));  // the capital itself

    EXPECT_EQ(game().capitalSideProductionMask(4, 2), 0);  // rule 14 off
    game().setRule(RuleCapitalSideProduction, 1);
    EXPECT_EQ(game().capitalSideProductionMask(4, 2), 8);
    // The index is kept because the gate's state is changed below to destroy it. The capital was
    // added first and is facility 0.
    const int gate = map.addFacility(5, 2, WtGate, 0);
    EXPECT_EQ(game().capitalSideProductionMask(5, 2), 8);  // a standing gate
    game().facility(gate).state = 1;
    EXPECT_EQ(game().capitalSideProductionMask(5, 2), 0);  // a destroyed one
    game().facility(0).state = 1;
    EXPECT_EQ(game().capitalSideProductionMask(3, 2), 8);  // a destroyed capital is no gate or bridge
    // Puts a unit on the cell that answered 8 before, which turns the answer to 0.
    game().setUnitAt(4, 2, 3, 1, 0);
    EXPECT_EQ(game().capitalSideProductionMask(4, 2), 0);  // the ground is taken
}

TEST_F(StoredTroopPlacement, WhereAStoredTroopMayBePlaced)
{
    map.addFacility(2, 2, WtCapital, 0);
    map.cell(5, 1).terrainType = WtMountain;
    struct Case {
        const char* name;
        int col, row;
        uint8_t a, b;
        bool storage;
        bool answer, into;
    };
    // With the storage rule on, layer A accepts the capital but not plain ground; with it off,
    // ground the troop can enter is enough. Layer B needs enterable ground and leaves "into" false
    // even when the answer is yes. In the last case neither mask has bit 3, so the good ground
    // does not matter.
    const Case cases[] = {
        {"into the capital with storage", 2, 2, 8, 0, true, true, true},
        {"into plain ground with storage", 4, 4, 8, 0, true, false, false},
        {"layer A without storage: enterable ground", 4, 4, 8, 0, false, true, true},
        {"layer A without storage: a mountain", 5, 1, 8, 0, false, false, false},
        {"layer B on plain ground", 4, 4, 0, 8, true, true, false},
        {"layer B on a mountain", 5, 1, 0, 8, false, false, false},
        {"neither layer is the troop's", 4, 4, 2, 2, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game().setRule(RuleStorage, c.storage ? 1 : 0);
        // Starts as the opposite of the expected value, so a call that leaves it unset fails.
        bool into = !c.into;
        EXPECT_EQ(game().canPlaceStoredTroop(0, c.col, c.row, c.a, c.b, into), c.answer);
        EXPECT_EQ(into, c.into);
    }
    bool into = false;
    // The storage rule is off after the last case, and this ground was accepted for layer A above.
    // What has changed is the entry, which is now empty.
    game().clearMyTroop(0);
    EXPECT_FALSE(game().canPlaceStoredTroop(0, 4, 4, 8, 8, into));  // an empty entry
    // The entry is in use again and has its type before the limit is set to 0.
    game().myTroop(0).used = 1;
    game().myTroop(0).unitTypeId = kGroundType;
    game().country(0).troopLimit = 0;
    EXPECT_FALSE(game().canPlaceStoredTroop(0, 4, 4, 8, 8, into));  // no room in the list
}
