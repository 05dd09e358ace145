// The game object's start-up from the bundled data, its settings at start and
// exit, and its small operations.
#include "framework/settings.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/data/settingkeys.h"
#include "tests/data/datafiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>

namespace {

// Each test starts from no settings file and the bundled data.
class GameTest : public testing::Test {
protected:
    // The restart flag belongs to the class and not to one game, so a test that sets it would
    // change how the next test's game writes its settings. The profile is deleted because tests
    // expect defaults for missing keys.
    void SetUp() override
    {
        DeleteFileA(profilePath().c_str());
        setDataFolderOverride(bundledProgramFolder());
        VNQCGame::clearRestartFlag();
    }
    // Games write their options back when they are destroyed. This runs after the test body and
    // its local games are gone, so it removes what they wrote too.
    void TearDown() override
    {
        DeleteFileA(profilePath().c_str());
        setDataFolderOverride("");
    }

    static void store(const char* key, int value) { ktCProfile(kEnvironmentSection, key).writeInt(value); }
    // The fallback is a value no test stores, so a key that was never written fails a comparison
    // instead of matching by chance.
    static int stored(const char* key, int missing = -999)
    {
        return ktCProfile(kEnvironmentSection, key).readInt(missing);
    }

    // Runs init with a start-mode prompt that answers mode (or nothing: -1).
    std::unique_ptr<VNQCGame> start(int answer, int* asked = nullptr)
    {
        // The prompt returns nothing: it answers by writing the settings key, which init has to
        // read again afterwards. The lambda copies the pointer asked, so the count still reaches
        // the caller. Destroying the returned game triggers the write-back, and tests that check
        // stored values therefore keep it in an inner block.
        auto game = std::make_unique<VNQCGame>();
        game->init([=] {
            if (asked) ++*asked;
            if (answer >= 0) store("SimpleMode", answer);
        });
        return game;
    }
};

}  // namespace

TEST_F(GameTest, PlayModeComesFromTheSettingsOrThePrompt)
{
    struct Case {
        int storedMode;  // -1: no key
        int answer;      // -1: the prompt writes nothing
        int asked;
        int playMode;
    };
    // A stored 0 or 1 is used without asking. A missing key, 3 or 7 brings up the prompt once, and
    // if there is still no usable mode afterwards the result is PlayStrategic. So stored 3 with
    // answer 1 gives PlayNormal, while stored 7 with no answer gives PlayStrategic.
    const Case cases[] = {
        {-1, 0, 1, PlaySimple}, {-1, 2, 1, PlayStrategic}, {-1, -1, 1, PlayStrategic},
        {1, -1, 0, PlayNormal}, {0, -1, 0, PlaySimple},     {3, 1, 1, PlayNormal},
        {7, -1, 1, PlayStrategic},  // left unusable: never an invalid play mode
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.storedMode << " answer " << c.answer);
        // The answer written in one round would otherwise be the stored mode of the next. After
        // the first case, for example, the second would find 0 and never ask.
        DeleteFileA(profilePath().c_str());
        if (c.storedMode >= 0) store("SimpleMode", c.storedMode);
        int asked = 0;
        auto game = start(c.answer, &asked);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(game->playMode(), c.playMode);
        // The requested mode starts out equal to the current one, so a restart without a new
        // choice keeps the mode.
        EXPECT_EQ(game->requestedPlayMode(), c.playMode);
    }
}

TEST_F(GameTest, StartUpLoadsTheBundledDataAndMakesTheStorage)
{
    store("SimpleMode", PlayNormal);
    auto game = start(-1);
    EXPECT_GE(game->masterData().terrain().size(), 59u);
    EXPECT_FALSE(game->masterData().standardUnitTypes().empty());
    for (int i = 0; i < VNQCGame::kFontCount; ++i) EXPECT_NE(game->font(i), nullptr) << i;
    EXPECT_EQ(game->colourTable().countryEntry(1)->hue, 130);
    EXPECT_NE(game->thinkMap(), nullptr);
    EXPECT_FALSE(game->isNetworkPlay());
    EXPECT_FALSE(game->randomPool().inUse());
    // The lists exist at their full size from the start.
    game->troopList(8)[VNQCGame::kTroopListSize - 1].used = 1;
    game->reserveList(7)[VNQCGame::kTroopListSize - 1].used = 1;
    game->hexLayerA()[VNQCGame::kMapHexes - 1].terrainType = 3;
    game->flagLayer()[VNQCGame::kMapHexes - 1] = 0x8000;
}

TEST_F(GameTest, OptionsHaveTheirDefaultsAndAreWrittenBackAtExit)
{
    store("SimpleMode", PlayStrategic);
    store("ShowFight", 0);
    store("NetworkCutSecond", 90);
    // 260 does not fit in a byte and wraps to 260 - 256 = 4, the value expected below.
    store("SelArmsKind", 260);  // kept in a byte
    store("PlayBGM", 2);        // only a stored 1 is on
    {
        // The closing brace of this block destroys the game, and only then are the options
        // written. The stored values have to be read after it.
        auto game = start(-1);
        EXPECT_FALSE(game->options().flag(OptShowFight));
        EXPECT_TRUE(game->options().flag(OptShowTurnEnd));
        EXPECT_EQ(game->options().value(OptNetworkCutSecond), 90);
        EXPECT_EQ(game->options().value(OptHistoryOption), -1);
        EXPECT_EQ(game->options().value(OptShowTimeQuickInfo), 50);
        EXPECT_EQ(game->options().value(OptSelArmsKind), 4);
        EXPECT_FALSE(game->options().flag(OptPlayBGM));
        EXPECT_TRUE(game->options().flag(OptShowUnitIcon));
        game->options().set(OptMoneyAlarm, 1234);
    }
    EXPECT_EQ(stored("MoneyAlarm"), 1234);
    EXPECT_EQ(stored("ShowFight"), 0);
    // This key was never stored, so the 1 is the default: the write-back covers options nobody
    // changed as well.
    EXPECT_EQ(stored("ShowTurnEnd"), 1);
    EXPECT_EQ(stored("ShowUnitIcon"), 1);
    EXPECT_EQ(stored("SimpleMode"), PlayStrategic);  // unchanged without a restart
}

TEST_F(GameTest, SimplePlayKeepsUnitIconsAndSupplyLinesOff)
{
    store("SimpleMode", PlaySimple);
    store("ShowUnitIcon", 1);
    store("SupplyLine", 1);
    {
        auto game = start(-1);
        // The stored 1 is overruled in memory only. The user's choice must survive for the next
        // game in another play mode.
        EXPECT_FALSE(game->options().flag(OptShowUnitIcon));
        EXPECT_FALSE(game->options().flag(OptSupplyLine));
        // The option is set to 0 explicitly so that a write-back would show up as a stored 0
        // below.
        game->options().set(OptShowUnitIcon, 0);
    }
    EXPECT_EQ(stored("ShowUnitIcon"), 1);  // not written back in simple play
    EXPECT_EQ(stored("SupplyLine"), 1);
}

TEST_F(GameTest, ARestartWritesTheRequestedPlayMode)
{
    store("SimpleMode", PlayNormal);
    {
        auto game = start(-1);
        // A request alone is not saved. Without the restart flag the first game leaves PlayNormal
        // in the settings, and the second one, with the flag, replaces it.
        game->setRequestedPlayMode(PlaySimple);
    }
    EXPECT_EQ(stored("SimpleMode"), PlayNormal);
    {
        auto game = start(-1);
        game->setRequestedPlayMode(PlaySimple);
        game->setRestartFlag();
        EXPECT_TRUE(VNQCGame::restartRequested());
    }
    EXPECT_EQ(stored("SimpleMode"), PlaySimple);
}

TEST_F(GameTest, EveryOptionKeyIsInTheSettingsKeyTable)
{
    // Entry 0 of the table is skipped. Putting the rest in a set and comparing sizes proves that
    // no key occurs twice, which would make two settings share one stored value.
    std::set<std::string> keys(kSettingKeys + 1, kSettingKeys + kSettingKeyCount);
    EXPECT_EQ(keys.size(), static_cast<size_t>(kSettingKeyCount - 1));
    for (int i = 0; i < kGameOptionCount; ++i) {
        EXPECT_TRUE(keys.count(gameOptionSpec(static_cast<GameOption>(i)).key)) << i;
    }
    // This ties a position in the phase guide block to its key, so entries moved within the table
    // are noticed. The spelling is the one used in the settings file and must stay as it is.
    EXPECT_STREQ(settingKey(SettingPhaseGuideFirst + 6), "FaseProduct");
}

TEST_F(GameTest, PhaseGuidanceFlagsAreReadAtEachCall)
{
    // A missing key counts as on. The function needs no game object and keeps no copy, so each
    // store below takes effect at the next call.
    EXPECT_TRUE(readPhaseGuidanceFlag(0));
    store("FaseSupply", 0);
    EXPECT_FALSE(readPhaseGuidanceFlag(3));
    store("FaseSupply", 1);
    EXPECT_TRUE(readPhaseGuidanceFlag(3));
}

TEST(ShuffleList, KeepsAtMostAHundredMapsInARandomOrder)
{
    VNQCGame game;
    std::vector<std::string> names;
    // 150 names are offered and 100 kept. The set of 100 different names shows that the shuffle
    // repeats none, and the search below that it invents none.
    for (int i = 0; i < 150; ++i) names.push_back("map" + std::to_string(i) + ".sc3");
    game.buildShuffleList(names);
    EXPECT_EQ(game.shuffleState().entryCount, 100);
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) seen.insert(game.shuffleMapName(i));
    EXPECT_EQ(seen.size(), 100u);
    for (const std::string& name : seen) EXPECT_NE(std::find(names.begin(), names.end(), name), names.end());
    // An index past the last entry gives an empty name and not an error, so callers must be ready
    // for one.
    EXPECT_EQ(game.shuffleMapName(100), "");

    // Names are cut to 259 characters, one less than MAX_PATH on Windows. Building again replaces
    // the former list, and an empty input leaves no entries.
    game.buildShuffleList({std::string(300, 'x')});
    EXPECT_EQ(game.shuffleMapName(0).size(), 259u);
    game.buildShuffleList({});
    EXPECT_EQ(game.shuffleState().entryCount, 0);
    EXPECT_EQ(game.shuffleMapName(0), "");
}

TEST(ShuffleList, TheCurrentEntryAndThePlayedMarksStayInsideTheList)
{
    VNQCGame game;
    game.buildShuffleList({"a.dm3", "b.dm3", "c.dm3"});
    game.setShuffleEntry(2);
    EXPECT_EQ(game.shuffleState().currentEntry, 2);
    // With three entries the valid indexes are 0 to 2. Anything else is ignored: the current entry
    // stays at 2 and no mark is made, so an index such as 100 is refused although a longer list
    // could have it as a count.
    for (int outside : {-1, 3, 100}) {
        game.setShuffleEntry(outside);
        EXPECT_EQ(game.shuffleState().currentEntry, 2) << outside;
        game.markShuffleEntryPlayed(outside);
        EXPECT_FALSE(game.isShuffleEntryPlayed(outside)) << outside;
    }
    game.markShuffleEntryPlayed(1);
    EXPECT_FALSE(game.isShuffleEntryPlayed(0));
    EXPECT_TRUE(game.isShuffleEntryPlayed(1));
    EXPECT_FALSE(game.isShuffleEntryPlayed(2));
    game.setShuffleActive(true);
    EXPECT_EQ(game.shuffleState().active, 1);
    // Ending the campaign forgets the list and its marks.
    game.clearShuffleList();
    EXPECT_EQ(game.shuffleState().active, 0);
    EXPECT_FALSE(game.isShuffleEntryPlayed(1));
}

TEST(ShuffleList, MapPathUsesTheNewGameFolder)
{
    // This test does not use the fixture, so it has to delete the settings itself, before and
    // after.
    DeleteFileA(profilePath().c_str());
    VNQCGame game;
    game.buildShuffleList({"a.sc3"});
    EXPECT_EQ(game.shuffleMapPath(0), dataPath("", DataFolderMap) + "a.sc3");
    // The folder is looked up at each call, as the same game gives a new path once the key exists.
    // The key has no closing backslash and the path gets one added.
    ktCProfile(kEnvironmentSection, "NewGamePath").writeString("C:\\maps");
    EXPECT_EQ(game.shuffleMapPath(0), "C:\\maps\\a.sc3");
    DeleteFileA(profilePath().c_str());
}

TEST(CampaignUser, TakesTheFirstFreeSlotAndJoinsItsAlliances)
{
    VNQCGame game;
    // Countries 0 to 4 are taken, which makes 5 the first free slot.
    for (int i = 0; i < 5; ++i) game.country(i).control = ControlUser;
    game.country(2).allianceMask = 0b00010100;  // 2 and 4 allied
    game.country(2).peaceMask = 0b00000010;     // at peace with 1
    game.country(2).turnLimitOutcome = 1;
    game.country(2).victoryConditions[1] = 9;
    game.civilAllianceMask() = 0b00000100;
    ASSERT_TRUE(game.addCampaignUserCountry(2));
    EXPECT_EQ(game.campaignUserSlot(), 5);
    EXPECT_EQ(game.campaignSourceCountry(), 2);
    const CountryRecord& user = game.country(5);
    EXPECT_STREQ(user.name, "転戦ユーザ");
    EXPECT_EQ(user.control, ControlUser);
    // The new country takes over the source's turn limit outcome but not its victory conditions:
    // the 9 set above does not come along.
    EXPECT_EQ(user.victoryConditions[1], 0);
    EXPECT_EQ(user.turnLimitOutcome, 1);
    // Joining adds bit 5 to the source's mask, 0b00010100 | 0b00100000 = 0b00110100, and the same
    // mask must stand in each member. If country 4 were left out, the alliance would hold in one
    // direction only.
    for (int i : {2, 4, 5}) EXPECT_EQ(game.country(i).allianceMask, 0b00110100) << i;
    EXPECT_EQ(game.civilAllianceMask(), 0b00100100);
    // Peace is mutual as well, so country 1 gets the bit of the new country, although only country
    // 2's mask named the peace.
    EXPECT_EQ(game.country(1).peaceMask & 0b00100000, 0b00100000);
    // The former user countries are handed to the computer, leaving the campaign country as the
    // one the user plays.
    for (int i : {0, 1, 2, 3, 4}) EXPECT_EQ(game.country(i).control, ControlComputer) << i;
}

// With every slot taken by a country of the map, the army is led as the
// chosen side: no other country's slot, name or alliances change, and the
// user plays that side.
TEST(CampaignUser, WithEverySlotTakenTheChosenSideLeadsTheArmy)
{
    VNQCGame game;
    for (int i = 0; i < kCountryCount; ++i) {
        game.country(i).control = ControlComputer;
        // Each country starts allied with itself alone, so a changed bit in an uninvolved country
        // shows up in the loop at the end.
        game.country(i).allianceMask = static_cast<uint8_t>(1u << i);
        std::snprintf(game.country(i).name, sizeof game.country(i).name, "国%d", i);
    }
    game.country(3).allianceMask = 0b00001100;  // 2 and 3 allied
    game.country(2).allianceMask = 0b00001100;
    game.country(3).peaceMask = 0b00000001;
    game.country(3).victoryConditions[0] = 1;
    // False means that no country was added, not that the call did nothing: the campaign slot and
    // source are both set to the chosen side, and control is still handed over.
    EXPECT_FALSE(game.addCampaignUserCountry(3));
    EXPECT_EQ(game.campaignUserSlot(), 3);
    EXPECT_EQ(game.campaignSourceCountry(), 3);
    EXPECT_STREQ(game.country(3).name, "国3");
    EXPECT_EQ(game.country(3).victoryConditions[0], 1);
    for (int i = 0; i < kCountryCount; ++i) {
        const uint8_t alliance = i == 2 || i == 3 ? 0b00001100 : static_cast<uint8_t>(1u << i);
        EXPECT_EQ(game.country(i).allianceMask, alliance) << i;
        EXPECT_EQ(game.country(i).control, i == 3 ? ControlUser : ControlComputer) << i;
    }
    // Before the call only country 3's mask named the peace. It is made mutual here too, so
    // country 0 gains bit 3.
    EXPECT_EQ(game.country(0).peaceMask & 0b00001000, 0b00001000);
}

TEST_F(GameTest, AMissingPictureEndsTheStartUpWithTheFileError)
{
    TempDataFolder folder;
    // The four data files are copied so that start-up gets past them and fails at the first
    // picture, which the folder lacks.
    for (const char* name : {"land.dat", "warm.dat", "weapon.dat", "sweapon.dat"}) {
        ASSERT_TRUE(CopyFileA((bundledProgramFolder() + name).c_str(), folder.file(name).c_str(), FALSE)) << name;
    }
    setDataFolderOverride(folder.path());
    store("SimpleMode", PlayNormal);
    // The game is declared after the folder and so is destroyed before it. Its destructor has to
    // cope with a start-up that was broken off halfway.
    VNQCGame game;
    try {
        // No prompt is passed. The stored play mode is usable, so init has no reason to ask.
        game.init(nullptr);
        FAIL() << "start-up went on without its pictures";
    } catch (ktCError* e) {
        EXPECT_EQ(e->code(), ktCFileError::Open);
        EXPECT_NE(e->caption().find("Q3-land32_base.bmp"), std::string::npos);
        delete e;
    }
}

TEST_F(GameTest, StartUpReadsTheRuleSlotsPresetsAnthemsAndProductionTypes)
{
    store("SimpleMode", PlayNormal);
    auto game = start(-1);
    EXPECT_EQ(game->ruleSlots().count(), 24);
    EXPECT_FALSE(game->anthems().names().empty());
    ASSERT_NE(game->ratioPresets().find(0), nullptr);
    const RatioPreset* preset = game->ratioPresets().find(0);
    // The three shares are percentages of one whole, so a preset is only valid if they add up to
    // 100.
    EXPECT_EQ(preset->air + preset->land + preset->sea, 100);
    EXPECT_GE(game->productionBanks().user().size(), 100u);
    EXPECT_FALSE(game->productionBanks().standard().empty());
}

TEST(GameRandom, RulesDrawFromThePoolIncludingNegativeRanges)
{
    VNQCGame game;
    game.randomPool().refill();
    // The cursor fixes where drawing starts. Setting it back to the same place must give the same
    // 20 numbers, and comparing with draw itself shows that randomInt takes one number from the
    // pool per call and no more.
    game.randomPool().setCursor(10, 2);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) first.push_back(game.randomInt(1, 6));
    game.randomPool().setCursor(10, 2);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(static_cast<uint32_t>(first[i]), game.randomPool().draw(1, 6));
    std::set<int> seen;
    // The pool's draw is compared as unsigned above, so a range starting below zero needs care.
    // From -3 to 3 there are seven values, and 500 draws are plenty to meet each one.
    for (int i = 0; i < 500; ++i) {
        int r = game.randomInt(-3, 3);
        ASSERT_GE(r, -3);
        ASSERT_LE(r, 3);
        seen.insert(r);
    }
    EXPECT_EQ(seen.size(), 7u);
}

TEST(GameRecords, RemovingPillboxesAndOverlayTerrainsByHex)
{
    VNQCGame game;
    // Two pillboxes share the hex 1,2. Removal takes the first match only and keeps the order of
    // the rest: durability 5 goes, 6 and 7 stay.
    game.pillboxes() = {{1, 2, 5, 0}, {3, 4, 6, 0}, {1, 2, 7, 0}};
    game.removePillboxAt(1, 2);
    ASSERT_EQ(game.pillboxes().size(), 2u);
    EXPECT_EQ(game.pillboxes()[0].durability, 6);
    EXPECT_EQ(game.pillboxes()[1].durability, 7);
    game.removePillboxAt(8, 8);  // no pillbox there: nothing changes
    EXPECT_EQ(game.pillboxes().size(), 2u);
    OverlayTerrainRecord overlay{};
    overlay.col = 5;
    overlay.row = 6;
    game.overlayTerrains() = {overlay};
    game.removeOverlayTerrainAt(5, 6);
    EXPECT_TRUE(game.overlayTerrains().empty());
}

TEST(GameRules, ProductionNeedsItsRuleOrTheTransferredCampaignCountry)
{
    VNQCGame game;
    EXPECT_FALSE(game.isProductionAllowed());
    game.setRule(RuleProduction, 1);
    EXPECT_TRUE(game.isProductionAllowed());
    game.setRule(RuleProduction, 0);
    // With the rule off, being the campaign user's turn is not enough. Production also needs the
    // transferred campaign flag, and moving the turn from 3 to 2 takes the permission away again.
    game.progress().campaignUserSlot = 3;
    game.progress().currentCountry = 3;
    EXPECT_FALSE(game.isProductionAllowed());
    game.setTransferredCampaign(true);
    EXPECT_TRUE(game.isProductionAllowed());
    game.progress().currentCountry = 2;
    EXPECT_FALSE(game.isProductionAllowed());
}

TEST(GameSides, PlayerSidesAreTheUserCountries)
{
    VNQCGame game;
    game.country(1).control = ControlUser;
    game.country(2).control = ControlComputer;
    // The local country number is 0, yet 0 is no player side and 1 is. What counts is the control
    // field, and numbers outside the countries, such as 8 and -1, must be refused without reading
    // a record.
    EXPECT_EQ(game.localCountry(), 0);
    EXPECT_TRUE(game.isPlayerSide(1));
    EXPECT_FALSE(game.isPlayerSide(2));
    EXPECT_FALSE(game.isPlayerSide(0));  // absent
    EXPECT_FALSE(game.isPlayerSide(8));  // the civil side never
    EXPECT_FALSE(game.isPlayerSide(-1));
    game.progress().currentCountry = 1;
    // Country 1 counts as local because a user controls it, although localCountry returns 0.
    EXPECT_FALSE(game.isCurrentCountryNotLocal());
    game.progress().currentCountry = 2;
    EXPECT_TRUE(game.isCurrentCountryNotLocal());
    game.progress().currentCountry = 9;  // none
    EXPECT_TRUE(game.isCurrentCountryNotLocal());
}

TEST_F(GameTest, ImportingAProductionTypeThatIsNoSuchFileStoresNothing)
{
    store("SimpleMode", PlayNormal);
    auto game = start(-1);
    TempDataFolder folder;
    folder.write("plain.upd", "not a production type");
    // A copy of the first user entry is taken because that is the slot the imports aim at. Both a
    // file with the wrong content and an absent one return 0, and the bytes must be the same
    // afterwards.
    const ProductionType before = game->productionBanks().user().front();
    EXPECT_EQ(game->importProductionType(folder.file("plain.upd"), VNQCProductionBanks::userSlotFirst, nullptr), 0);
    EXPECT_EQ(game->importProductionType(folder.file("absent.upd"), VNQCProductionBanks::userSlotFirst, nullptr), 0);
    EXPECT_EQ(std::memcmp(&before, &game->productionBanks().user().front(), sizeof before), 0);
}
