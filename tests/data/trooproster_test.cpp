// Stored-troop rosters: the record and what a placed troop takes from it,
// the roster files with their round trip, short records, the damaged files
// that are refused with the roster kept, and the save-file extensions.
#include "framework/error.h"
#include "framework/settings.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/settingkeys.h"
#include "game/data/trooproster.h"
#include "tests/data/datafiles.h"
#include "tests/support/msgbox.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

StoredTroop storedTroop(int seed)
{
    StoredTroop t{};
    t.id = 1000000007LL * seed;
    t.used = 1;
    std::snprintf(t.name, sizeof t.name, "登録%d", seed);
    t.unitTypeId = static_cast<uint16_t>(300 + seed);
    t.pack = static_cast<uint8_t>(seed % 4);
    for (int k = 0; k < 5; ++k) t.ammunition[k] = static_cast<uint8_t>(seed + k);
    t.fuel = static_cast<uint16_t>(40 + seed);
    t.experience = static_cast<uint16_t>(100 * seed);
    for (int k = 0; k < 10; ++k) t.strengths[k] = static_cast<uint8_t>(k < 4 ? 10 - k : 0);
    t.fullMemberCount = 4;
    t.slotPlusOne = static_cast<uint16_t>(seed + 1);
    return t;
}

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
    std::memcpy(f.data(), &recordSize, 4);
    for (int k = 0; k < count; ++k) {
        const StoredTroop t = storedTroop(k + 1);
        std::vector<uint8_t> record(recordSize, 0);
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
    for (int n : {0, 5, 99}) roster.entry(n) = storedTroop(n + 1);
    const std::string path = dir.file("mytroop.dat");
    roster.writeFile(path, 100);
    const std::vector<uint8_t> file = TempDir::read(path);
    ASSERT_EQ(file.size(), 4u + 100 * 94);
    EXPECT_EQ(file[0], 94);
    EXPECT_FALSE(fileExists(path + ".tmp"));

    VNQCTroopRoster back(100);
    back.entry(7) = storedTroop(50);  // a read replaces everything
    ASSERT_TRUE(back.readFile(path, 100));
    EXPECT_EQ(bytesOf(back), bytesOf(roster));
}

TEST(TroopRoster, ShorterRecordsLoadWithTheirTailZero)
{
    TempDir dir;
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
    EXPECT_EQ(roster.entry(3).used, 0);
    // Longer records give their first 94 bytes.
    const std::string longer = dir.write("long.dat", rosterFile(120, 2));
    ASSERT_TRUE(roster.readFile(longer, 100));
    const StoredTroop second = storedTroop(2);
    EXPECT_EQ(std::memcmp(&roster.entry(1), &second, sizeof second), 0);
}

TEST(TroopRoster, AMissingFileEmptiesTheRoster)
{
    TempDir dir;
    VNQCTroopRoster roster(50);
    roster.entry(3) = storedTroop(3);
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
    truncated.resize(truncated.size() - 10);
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
        roster.entry(0) = storedTroop(9);
        roster.entry(29) = storedTroop(8);
        const std::vector<uint8_t> before = bytesOf(roster);
        const std::string path = dir.write("mytroop_simple.dat", c.file);
        std::string message;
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
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    VNQCTroopRoster roster(50);
    bool threw = false;
    try {
        roster.writeFile(path, 50);
    } catch (ktCError* e) {
        threw = true;
        delete e;
    }
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(threw);
    EXPECT_EQ(TempDir::read(path), old);
    EXPECT_FALSE(fileExists(path + ".tmp"));
}

TEST(TroopRoster, SlotsAreTakenWithinTheCapacityOnly)
{
    VNQCTroopRoster roster(100);
    for (int n = 0; n < 30; ++n) EXPECT_EQ(roster.add(storedTroop(n + 1), 30), n);
    EXPECT_EQ(roster.freeSlot(30), -1);
    EXPECT_EQ(roster.add(storedTroop(40), 30), -1);
    EXPECT_EQ(roster.entry(30).used, 0);
    EXPECT_EQ(roster.freeSlot(100), 30);
    roster.clear(12);
    EXPECT_EQ(roster.freeSlot(30), 12);
    const StoredTroop empty{};
    EXPECT_EQ(std::memcmp(&roster.entry(12), &empty, sizeof empty), 0);
}

TEST(TroopRoster, APlacedTroopTakesTheStoredFields)
{
    StoredTroop s = storedTroop(7);
    TroopRecord t{};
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
    EXPECT_EQ(s.memberCount(), 4);
}

TEST(TroopRoster, ExperienceKeepsItsLevelUnlessForced)
{
    StoredTroop s{};
    s.experience = 600;  // level 2, which begins at 500
    s.setExperience(100, false);
    EXPECT_EQ(s.experience, 500);
    s.setExperience(900, false);
    EXPECT_EQ(s.experience, 900);
    s.setExperience(100, true);
    EXPECT_EQ(s.experience, 100);
}

namespace {

class RosterGame : public testing::Test {
protected:
    void start(int mode)
    {
        DeleteFileA(profilePath().c_str());
        setDataFolderOverride(bundledProgramFolder());
        ktCProfile(kEnvironmentSection, "SimpleMode").writeInt(mode);
        game = std::make_unique<VNQCGame>();
        game->init([] {});
    }
    void TearDown() override
    {
        if (game) {
            DeleteFileA(game->myTroopFilePath().c_str());
            DeleteFileA(game->hdTroopFilePath().c_str());
        }
        game.reset();
        DeleteFileA(profilePath().c_str());
        setDataFolderOverride("");
    }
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
    s.strengths[0] = s.strengths[3] = s.strengths[9] = 5;
    EXPECT_EQ(s.cost(game->masterData()), 120 * 3 * 333 / 100);  // 1198, not 120 * 3 * 3
    s.unitTypeId = 10051;
    EXPECT_EQ(s.cost(game->masterData()), 0);
}

TEST_F(RosterGame, SimplePlayOffersAndWritesThirtyEntries)
{
    start(PlaySimple);
    EXPECT_EQ(game->myTroopCapacity(), 30);
    EXPECT_EQ(game->hdTroopCapacity(), 50);
    for (int n = 0; n < 30; ++n) ASSERT_EQ(game->addMyTroop(storedTroop(n + 1)), n);
    EXPECT_EQ(game->freeMyTroopSlot(), -1);
    game->myTroop(40) = storedTroop(41);  // held, never offered nor written
    game->writeMyTroopFile();
    EXPECT_NE(game->myTroopFilePath().find("mytroop_simple.dat"), std::string::npos);
    const std::vector<uint8_t> file = TempDir::read(game->myTroopFilePath());
    ASSERT_EQ(file.size(), 4u + 30 * 94);
    for (int n = 0; n < 30; ++n) game->clearMyTroop(n);
    ASSERT_TRUE(game->readMyTroopFile());
    EXPECT_EQ(game->myTroop(29).id, storedTroop(30).id);
    EXPECT_EQ(game->myTroop(40).used, 0);  // the read zeroes the whole roster first
}

TEST_F(RosterGame, TheGameReadsItsRostersAtStartAndRefusesADamagedOne)
{
    start(PlayNormal);
    EXPECT_NE(game->myTroopFilePath().find("mytroop.dat"), std::string::npos);
    EXPECT_NE(game->hdTroopFilePath().find("hdtroop.dat"), std::string::npos);
    ASSERT_EQ(game->addHdTroop(storedTroop(3)), 0);
    game->writeHdTroopFile();
    ASSERT_EQ(TempDir::read(game->hdTroopFilePath()).size(), 4u + 50 * 94);

    // A new game object finds it.
    game = std::make_unique<VNQCGame>();
    game->init([] {});
    EXPECT_EQ(game->hdTroop(0).id, storedTroop(3).id);
    EXPECT_TRUE(boxes.boxes().empty());

    // A damaged file: a message, and the roster in memory stays.
    TempDir dir;
    const std::vector<uint8_t> bad = rosterFile(0, 0);
    ASSERT_TRUE(CopyFileA(dir.write("bad.dat", bad).c_str(), game->hdTroopFilePath().c_str(), FALSE));
    EXPECT_FALSE(game->readHdTroopFile());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("hdtroop.dat"), std::string::npos);
    EXPECT_EQ(game->hdTroop(0).id, storedTroop(3).id);
}

TEST_F(RosterGame, SaveFileExtensionsFollowThePlayMode)
{
    struct Case {
        int mode;
        const char* kinds[5];  // kinds 0-4
    };
    const Case cases[] = {
        {PlaySimple, {"ss3", "ss3", "ss3", "ss3", "ss3"}},
        {PlayNormal, {"gn3", "gc3", "gs3", "gf3", "gn3"}},
        {PlayStrategic, {"sgn3", "sgc3", "sgs3", "sgf3", "sgn3"}},
    };
    for (const Case& c : cases) {
        start(c.mode);
        for (int kind = 0; kind < 5; ++kind)
            EXPECT_STREQ(game->saveFileExtension(kind), c.kinds[kind]) << c.mode << " kind " << kind;
    }
}
