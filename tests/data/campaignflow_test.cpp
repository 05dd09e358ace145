// The parts of saves and campaigns that need no running game: the history
// side file's name, the carried list and its deployment, the carry-over
// of scenario unit types, and the action log with its replays.
#include "framework/settings.h"
#include "game/data/actionlog.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/settingkeys.h"
#include "tests/data/datafiles.h"
#include "tests/support/msgbox.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstring>

// Exercises campaign code against a game built in memory, without a window. The CampaignFlow
// fixture loads one campaign map and keeps a copy of one of the user's troops. Tests clone that
// copy into the carried list, then deploy, compact or carry over and look at the links between
// records, which are indices and so must follow each move. The ActionLog tests need no game: they
// append records and byte pairs to a log, then inspect its channels or replay it into a recorder
// that turns the callbacks into text. Records and pairs are separate streams, so a replay must
// find the pair stream at the right position.
TEST(HistorySideFile, TheNameComesFromTheKnownSaveExtensions)
{
    struct Case {
        const char* save;
        bool simple;
        const char* side;
    };
    // The side name differs from the save name by one letter of the extension: g becomes h, and
    // the first s of ss3 becomes i. The match ignores case but the new letter is lower case, so
    // SGN3 gives ShN3 while the other letters stay as they were. An empty result means there is no
    // side file.
    const Case cases[] = {
        {"C:\\save\\game.gc3", false, "C:\\save\\game.hc3"},
        {"game.gs3", false, "game.hs3"},
        {"game.ss3", true, "game.is3"},
        {"game.sgc3", false, "game.shc3"},
        {"game.SGN3", false, "game.ShN3"},
        {"game.gc3.bak", false, ""},  // another extension: no side file
        {"game.txt", false, ""},
        {"game", false, ""},
        {"ab", false, ""},
        {"", false, ""},
        {".gc3", false, ""},          // no name before the extension
        {"C:\\saves.gc3\\game", false, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(historySideFilePath(c.save, c.simple), c.side) << c.save;
}

namespace {

class CampaignFlow : public testing::Test {
protected:
    // Declared before game, so it is in place before any game code runs and is destroyed after the
    // game.
    MessageBoxInterceptor boxes;
    std::unique_ptr<VNQCGame> game;

    void SetUp() override
    {
        // Settings left by an earlier test would change how this game starts, so the profile is
        // removed before and after each test.
        DeleteFileA(profilePath().c_str());
        setDataFolderOverride(bundledProgramFolder());
        // The mode has to be in the profile before the game is constructed and initialised below.
        ktCProfile(kEnvironmentSection, "SimpleMode").writeInt(PlayStrategic);
        game = std::make_unique<VNQCGame>();
        game->init([] {});
        setTheGame(game.get());
        // A fatal failure in SetUp makes the framework skip the test body, but TearDown still
        // runs.
        ASSERT_TRUE(game->loadCampaignFile(dataPath("twoseas.dc3", DataFolderMap)));
        user = game->campaignUserCountry();
        // Takes the first troop that is present and not aboard a carrier. The record is copied by
        // value, so later changes to the user's list do not alter it.
        for (int i = 0; i < game->troopCount(user); ++i)
            if (VNQCGame::isTroopPresent(game->troop(user, i)) && !(game->troop(user, i).flags & TroopCarried)) {
                sample = game->troop(user, i);
                break;
            }
        // The sample starts zeroed, so a nonzero field here shows that the loop found a troop.
        ASSERT_NE(sample.used, 0);
    }
    void TearDown() override
    {
        // The global pointer is cleared before the game is destroyed, so that it never points to a
        // dead object.
        setTheGame(nullptr);
        game.reset();
        DeleteFileA(profilePath().c_str());
        setDataFolderOverride("");
    }
    // A carried record waiting to be deployed, made of the sample troop.
    int addCarried(uint16_t unitTypeId)
    {
        // The current count is the index of the new record, and it is also what the caller gets
        // back. The caller must leave room in the list.
        const int n = game->carriedTroopCount();
        game->carriedTroop(n) = sample;
        game->carriedTroop(n).unitTypeId = unitTypeId;
        // The sample's flags and cargo slots refer to records of the user's list. In the carried
        // list the same numbers would name other troops, so both are cleared.
        game->carriedTroop(n).flags = 0;
        std::memset(game->carriedTroop(n).cargoSlots, 0, sizeof game->carriedTroop(n).cargoSlots);
        game->setCarriedTroopCount(n + 1);
        // Marking comes after the copy, which would otherwise overwrite the marker with the
        // sample's own values.
        game->markCarriedWaiting(n);
        return n;
    }
    int user = 0;
    TroopRecord sample{};
};

}  // namespace

TEST_F(CampaignFlow, ADeployedCopyAt256OrAboveIsFoundAgain)
{
    // The user's list filled up to record 299.
    for (int i = 0; i < 300; ++i) {
        // A negative slot means the list is full. The loop then stops and the count check below
        // decides whether enough records exist.
        const int k = game->takeTroopSlot(user);
        if (k < 0) break;
        if (!VNQCGame::isTroopInUse(game->troop(user, k))) {
            game->troop(user, k) = sample;
            game->troop(user, k).flags |= TroopInFacility;  // off the hexes
        }
    }
    ASSERT_GE(game->troopCount(user), 300);
    const int n = addCarried(sample.unitTypeId);
    game->beginCampaignDeploy({});
    // The first free record lies past the 300 in use.
    const int copy = game->freeTroopSlot(user);
    ASSERT_GE(copy, 256);
    // Offers the whole map in row order, so the test does not depend on which hexes the scenario
    // leaves free.
    std::vector<HexPoint> hexes;
    for (int row = 0; row < game->mapHeight(); ++row)
        for (int col = 0; col < game->mapWidth(); ++col) hexes.push_back({col, row});
    ASSERT_TRUE(game->deployToFirstFreeHex(hexes, user, n));
    EXPECT_EQ(VNQCGame::carriedMarker(game->carriedTroop(n)), VNQCGame::kCarriedDeployed);
    EXPECT_EQ(VNQCGame::deployedCopyIndex(game->carriedTroop(n)), copy);
    // Taken by value, because the position and type are still needed after the withdrawal has
    // freed the record.
    const TroopRecord placed = game->troop(user, copy);
    EXPECT_TRUE(VNQCGame::isTroopPresent(placed));
    EXPECT_EQ(placed.order.kind, 0);  // the copy index is not left in the copy's order

    game->withdrawDeployedTroop(n);
    EXPECT_FALSE(VNQCGame::isTroopInUse(game->troop(user, copy)));
    EXPECT_EQ(VNQCGame::carriedMarker(game->carriedTroop(n)), VNQCGame::kCarriedWaiting);
    HexOccupant occupant{};
    const UnitTypeRecord* type = game->masterData().unitType(placed.unitTypeId);
    // Another unit may stand on the hex, so the test accepts any occupant except the withdrawn
    // copy.
    EXPECT_FALSE(game->unitAt(placed.col, placed.row, type->layer(), occupant) && occupant.index == copy);
}

TEST_F(CampaignFlow, CompactionKeepsTheWaitingAndRelinksTheirCargo)
{
    const int carrier = addCarried(sample.unitTypeId);    // waiting, carries 2
    const int deployed = addCarried(sample.unitTypeId);   // deployed: dropped
    const int cargo = addCarried(sample.unitTypeId);      // waiting, carried by 0
    // Sets the marker by hand instead of deploying, so no hex and no record of the user's list
    // takes part.
    game->carriedTroop(deployed).used = 1;
    game->carriedTroop(deployed).carryOverHigh = 0;
    game->carriedTroop(carrier).flags |= TroopCarriesCargo;
    // The setter takes a plain index, while the getter used below returns the index plus one, with
    // 0 for an empty slot.
    game->carriedTroop(carrier).setCargo(0, cargo);
    game->carriedTroop(carrier).setCargo(1, deployed);
    game->carriedTroop(cargo).flags |= TroopCarried;
    // The link back to the carrier is stored plus one as well, so carrier 0 is written as 1.
    game->carriedTroop(cargo).carrierIndex = static_cast<uint16_t>(carrier + 1);
    game->compactCarriedTroops();
    ASSERT_EQ(game->carriedTroopCount(), 2);
    const TroopRecord& c = game->carriedTroop(0);
    int list = user;
    // Index 1 reads back as 2 because of the added one.
    EXPECT_EQ(c.cargo(0, list), 2);  // the cargo moved from 2 to 1
    EXPECT_EQ(c.cargo(1, list), 0);  // the deployed one is gone
    // The carrier stayed at index 0, so its stored value is still 1 although the cargo itself has
    // moved.
    EXPECT_EQ(game->carriedTroop(1).carrierIndex, 1);
    // The record past the new count must be emptied, or the old cargo would exist twice.
    EXPECT_FALSE(VNQCGame::isTroopInUse(game->carriedTroop(2)));
}

TEST_F(CampaignFlow, AFullCarriedListTakesTheCarrierWithoutItsCargo)
{
    // Leaves exactly one free place in a list that holds 1000.
    for (int i = 0; i < 999; ++i) addCarried(sample.unitTypeId);
    // A carrier of the user's list with one troop aboard.
    int carrierIndex = -1, cargoIndex = -1;
    for (int i = 0; i < game->troopCount(user) && cargoIndex < 0; ++i) {
        if (!VNQCGame::isTroopPresent(game->troop(user, i))) continue;
        if (carrierIndex < 0) carrierIndex = i;
        else cargoIndex = i;
    }
    ASSERT_GE(cargoIndex, 0);
    // The two troops found are ordinary ones; the flag and the slot are set by hand to make the
    // first a carrier.
    game->troop(user, carrierIndex).flags |= TroopCarriesCargo;
    game->troop(user, carrierIndex).setCargo(0, cargoIndex);
    game->carryOverTroop(carrierIndex);
    ASSERT_EQ(game->carriedTroopCount(), 1000);
    const TroopRecord& t = game->carriedTroop(999);
    EXPECT_EQ(VNQCGame::carriedMarker(t), VNQCGame::kCarriedWaiting);
    int list = user;
    // With no place for the cargo, its link and the cargo flag must both go from the carried copy.
    // A link left behind would point to an unrelated carried troop.
    EXPECT_EQ(t.cargo(0, list), 0);
    EXPECT_FALSE(t.flags & TroopCarriesCargo);
    game->carryOverTroop(cargoIndex);  // no room: nothing changes
    EXPECT_EQ(game->carriedTroopCount(), 1000);
}

TEST_F(CampaignFlow, CarryOverRenumbersOnlyScenarioTypes)
{
    // A copy rather than a pointer, since types are added to the same master data below.
    const UnitTypeRecord base = *game->masterData().unitType(sample.unitTypeId);
    // Two equal scenario types, one that transforms into a third, one left
    // unused, and a user type.
    auto add = [&](int id, int transformTo, const char* name) {
        UnitTypeRecord t = base;
        t.id = static_cast<uint16_t>(id);
        // The target is stored plus one and 0 means none: 5003 stores 5005 and so transforms into
        // 5004.
        t.transformTarget = static_cast<uint16_t>(transformTo ? transformTo + 1 : 0);
        std::snprintf(t.name, sizeof t.name, "%s", name);
        // A failed assertion leaves the lambda but not the test.
        ASSERT_TRUE(game->masterData().addUnitType(t));
    };
    add(5001, 0, "試製甲");
    add(5002, 0, "試製甲");
    add(5003, 5004, "試製乙");
    add(5004, 0, "試製丙");
    add(5005, 0, "不用");
    add(10001, 0, "利用者型");
    // The order matters, because new ids are handed out downwards from 9999 as the carried types
    // are met. 5001 takes 9999, 5002 equals it and shares that id, 5003 takes 9998 and its target
    // 5004 takes 9997.
    const int a = addCarried(5001), b = addCarried(5002), c = addCarried(5003), d = addCarried(10001),
              e = addCarried(sample.unitTypeId);
    game->carryOverScenarioWeapons();
    const auto& m = game->masterData();
    // 5001 and 5002 are merged into one, 5003 and its target follow.
    EXPECT_EQ(game->carriedTroop(a).unitTypeId, 9999);
    EXPECT_EQ(game->carriedTroop(b).unitTypeId, 9999);
    EXPECT_EQ(game->carriedTroop(c).unitTypeId, 9998);
    ASSERT_NE(m.unitType(9998), nullptr);
    // No carried troop uses the target itself; it survives because 5003 needs it, and the link
    // must name its new id.
    EXPECT_EQ(m.unitType(9998)->transformTargetId(), 9997);
    ASSERT_NE(m.unitType(9997), nullptr);
    EXPECT_STREQ(m.unitType(9997)->name, "試製丙");
    // These are 9999, 9998 and 9997. Type 5005 is dropped because no carried troop or kept type
    // refers to it.
    EXPECT_EQ(m.scenarioUnitTypes().size(), 3u);
    for (int id : {5001, 5002, 5003, 5004, 5005}) EXPECT_EQ(m.unitType(id), nullptr) << id;
    // User and standard types keep their ids.
    EXPECT_EQ(game->carriedTroop(d).unitTypeId, 10001);
    ASSERT_NE(m.unitType(10001), nullptr);
    EXPECT_EQ(game->carriedTroop(e).unitTypeId, sample.unitTypeId);
}

TEST_F(CampaignFlow, WithoutAWindowTheDeploymentAnswersItself)
{
    addCarried(sample.unitTypeId);
    // No announcer and no main window: the troops are placed automatically
    // and the request, made before the announcement, is answered at once.
    EXPECT_TRUE(game->runCampaignDeploy([&] {
        // Sets the low bit along the top row and leaves the other bits of the mark as they are.
        for (int col = 0; col < game->mapWidth(); ++col) game->hexCell(col, 0).marks13 |= 1;
    }));
    EXPECT_FALSE(game->isCampaignDeployActive());
    EXPECT_EQ(game->carriedTroopCount(), 0);  // deployed, so compacted away
    EXPECT_EQ(game->progress().viewingCountry, user);
}

// ---- Action log ----

TEST(ActionLog, ChannelsGrowAndKeepTheirRecords)
{
    VNQCActionLog log;
    for (int i = 0; i < 1101; ++i) log.addActionsEnd({static_cast<uint32_t>(i), 3});
    const auto& records = log.writeRecordChannel();
    EXPECT_EQ(records.count, 1101);
    EXPECT_EQ(records.capacity, 2100);
    // Record 0 has been through all the growth and 1099 and 1100 are the newest, so a reallocation
    // that lost or shifted entries would show in the cursor value, which equals the index.
    for (int i : {0, 1099, 1100}) {
        EXPECT_EQ(records.records[static_cast<size_t>(i)].kind, ActionEnd);
        EXPECT_EQ(records.records[static_cast<size_t>(i)].cursorPos, static_cast<uint32_t>(i));
    }
    // A path longer than one growth step still fits.
    std::vector<ActionPair> path(25000, ActionPair{7, 8});
    log.appendPairs(path);
    EXPECT_EQ(log.writePairChannel().count, 25000);
    // At least one spare pair must remain beyond the 25000 in use.
    EXPECT_GE(log.writePairChannel().capacity, 25001);
    EXPECT_EQ(log.writePairChannel().pairs[24999].row, 8);
}

TEST(ActionLog, ARenameCarriesItsThirtyFourNameBytes)
{
    VNQCActionLog log;
    // The rest of the array is filled with zeros, which makes the comparison of all 34 bytes below
    // well defined.
    char name[VNQCActionLog::kNameBytes] = "第一戦車隊";
    log.addRename(12, name);
    const ActionRecord& r = log.recordChannel().records[0];
    EXPECT_EQ(r.kind, ActionRename);
    EXPECT_EQ(r.subject, 12);
    // A pair holds two bytes, so 34 name bytes take 17 pairs.
    EXPECT_EQ(r.pairCount, 17);
    ASSERT_EQ(log.pairChannel().count, 17);
    EXPECT_EQ(std::memcmp(log.pairChannel().pairs.data(), name, 34), 0);
}

namespace {

// Puts all callbacks into one list of strings, so a test can compare both the arguments and their
// order. Flags appear as 0 or 1.
struct Recorder : VNQCActionReplayTarget {
    std::vector<std::string> calls;
    void setCursor(uint32_t p, uint32_t r) override { calls.push_back("cursor " + std::to_string(p) + "," + std::to_string(r)); }
    void replenish(int kind, int troop, bool flag, int amount) override
    {
        calls.push_back("fill " + std::to_string(kind) + " " + std::to_string(troop) + " " + std::to_string(flag) + " " +
                        std::to_string(amount));
    }
    void produce(int type, int col, int row, int members, bool stationed, int troop, int pack) override
    {
        calls.push_back("make " + std::to_string(type) + " " + std::to_string(col) + "." + std::to_string(row) + " " +
                        std::to_string(members) + " " + std::to_string(stationed) + " " + std::to_string(troop) + " " +
                        std::to_string(pack));
    }
    void surrender() override { calls.push_back("surrender"); }
    void rename(int troop, const char (&name)[VNQCActionLog::kNameBytes]) override
    {
        // The name is appended as a C string, so it must end with a zero inside its 34 bytes.
        calls.push_back("rename " + std::to_string(troop) + " " + name);
    }
};

}  // namespace

TEST(ActionLog, ReplaysApplyTheirRecordsInOrder)
{
    VNQCActionLog log;
    log.addResupply(4, 0x101, 30, {5, 6});  // the flag is the low byte
    log.addTroopAction({{1, 2}}, 9, 1, 3, 4, 0, 0, {});
    log.addActionsEnd({7, 8});
    // The last argument is the member count and the fourth the pack, so this replays as 6 members,
    // not stationed, troop 33, pack 2. The variant below differs in being replayed as stationed.
    log.addProduction(120, 10, 11, 2, 33, 6);
    log.addProductionVariant(121, 12, 13, 1, 34, 5);
    char name[VNQCActionLog::kNameBytes] = "偵察班";
    log.addRename(2, name);
    Recorder supply;
    // The result counts the one resupply and not the two cursor moves, although all three reach
    // the target.
    EXPECT_EQ(replaySupplyRecords(log, supply), 1);
    EXPECT_EQ(supply.calls, (std::vector<std::string>{"fill 30 4 1 30", "cursor 5,6", "cursor 7,8"}));
    Recorder production;
    // The rename's pairs follow the troop action's path in the stream.
    ActionPair skipped{};
    // The supply replay leaves the troop action's single pair unread. Without this step the rename
    // would start with the bytes 1 and 2 and its name would be shifted by two.
    ASSERT_TRUE(log.nextPair(skipped));
    // Two productions and one rename are counted.
    EXPECT_EQ(replayProductionRecords(log, production), 3);
    EXPECT_EQ(production.calls, (std::vector<std::string>{"make 120 10.11 6 0 33 2", "make 121 12.13 5 1 34 1",
                                                          "rename 2 偵察班"}));
}

TEST(ActionLog, TheInboundQueueHandsEachRecordOnce)
{
    VNQCInboundActions queue;
    queue.push({1, 2});
    queue.push({3});
    std::vector<uint8_t> r;
    ASSERT_TRUE(queue.pop(r));
    // Records leave in the order they came in, and a successful pop removes its record.
    EXPECT_EQ(r, (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(queue.size(), 1u);
    ASSERT_TRUE(queue.pop(r));
    EXPECT_FALSE(queue.pop(r));
    queue.clear();
    EXPECT_FALSE(queue.pop(r));
}

TEST_F(CampaignFlow, AGameThatIsNotRecordedLogsNothing)
{
    ASSERT_FALSE(game->isRecordedGame());
    game->logTroopAction({{1, 1}}, 0, 1, 2, 2, 0, 0);
    game->logProduction(100, 1, 1, 0, 0, 5);
    game->logTroopRename(0);
    game->logActionsEnd();
    game->logActionKind30(0, 1, 5);
    EXPECT_EQ(game->actionLog().writeRecordChannel().count, 0);
    // The path and the troop name would be written as pairs, so this channel is checked as well as
    // the records.
    EXPECT_EQ(game->actionLog().writePairChannel().count, 0);
}

TEST_F(CampaignFlow, AnAllianceThatWouldHoldEveryoneLeavesTheOthersOut)
{
    // Three countries in play: 0, 1 and 2; 1 and 2 allied.
    for (int c = 0; c < kCountryCount; ++c) {
        // Countries from 3 up are absent, so they cannot count as the one left outside the
        // alliance.
        game->country(c).control = c < 3 ? ControlComputer : ControlAbsent;
        game->country(c).inPlay = c < 3 ? 1 : 0;
        game->country(c).allianceMask = static_cast<uint8_t>(1u << c);
    }
    // 0x06 is bits 1 and 2. If 0 simply joined them the mask would be 0x07, which is all three
    // countries in play.
    game->country(1).allianceMask = game->country(2).allianceMask = 0x06;
    game->applyAllianceRecord(0, 1, true, true, false);
    // 0 joins 1 alone: 2 leaves 1's alliance so that someone stays outside.
    EXPECT_EQ(game->country(0).allianceMask, 0x03);
    EXPECT_EQ(game->country(1).allianceMask, 0x03);
    // Country 2 must list neither 0 nor 1 any more, or the alliance would be one-sided.
    EXPECT_EQ(game->country(2).allianceMask & 0x03, 0);
    // With the third argument false the same call ends the alliance, and both sides must drop the
    // other's bit.
    game->applyAllianceRecord(0, 1, false, true, false);
    EXPECT_EQ(game->country(0).allianceMask, 0x01);
    EXPECT_EQ(game->country(1).allianceMask & 0x01, 0);
}
