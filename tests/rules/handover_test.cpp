// The turn handed between the user and the computer player in real games
// (delegating the action phase, resuming a stopped computer turn, taking
// up changed controls) and the user's troop edits that the troop list and
// the registration of stored troops ask the game for.
#include "game/data/rulenumbers.h"
#include "game/data/storedplacement.h"
#include "game/rules/commandsession.h"
#include "game/rules/turnrules.h"
#include "tests/support/gameharness.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Rules of a test: the computer turn either stops at a question to the
// user, as the computer player does after the Stop command, or ends at
// once; each computer turn records the acted marks of its country's
// troops as it found them and the answer it was given.
class RecordingThinkRules : public VNQCTurnRules {
public:
    RecordingThinkRules(VNQCGame& game, bool stopAtQuestion, std::atomic<bool>* stop)
        : VNQCTurnRules(game), stopAtQuestion_(stopAtQuestion), stop_(stop)
    {
    }
    int runThinkTurn(int country, const std::atomic<bool>*) override
    {
        {
            std::lock_guard<std::mutex> lock(lock_);
            Visit visit{country, {}};
            for (int i = 0; i < game_.troopCount(country); ++i)
                visit.acted.push_back((game_.troop(country, i).flags & TroopActed) != 0);
            visits_.push_back(visit);
        }
        if (!stopAtQuestion_ || !stop_->load()) return ThinkFinished;
        game_.setUiRequestPending();
        const int answer = game_.waitForUiAnswer();
        std::lock_guard<std::mutex> lock(lock_);
        answers_.push_back(answer);
        return answer;
    }
    struct Visit {
        int country;
        std::vector<bool> acted;
    };
    static std::vector<Visit> visits()
    {
        std::lock_guard<std::mutex> lock(lock_);
        return visits_;
    }
    static std::vector<int> answers()
    {
        std::lock_guard<std::mutex> lock(lock_);
        return answers_;
    }
    static void reset()
    {
        std::lock_guard<std::mutex> lock(lock_);
        visits_.clear();
        answers_.clear();
    }

private:
    bool stopAtQuestion_;
    std::atomic<bool>* stop_;
    static inline std::mutex lock_;
    static inline std::vector<Visit> visits_;
    static inline std::vector<int> answers_;
};

class Handover : public testing::Test {
protected:
    void SetUp() override
    {
        RecordingThinkRules::reset();
        h.reset();
        h = std::make_unique<GameHarness>();
    }
    // The strait (countries 0 and 1 on either side of a river) under the
    // recording rules; stopAtQuestion: the computer turns stop for the
    // user while stop is set.
    void loadStrait(CountryControl first, CountryControl second, bool stopAtQuestion = false)
    {
        ASSERT_TRUE(h->loadBundledMap("strait.dm3"));
        h->setControl(0, first);
        h->setControl(1, second);
        h->game().setRule(RuleProduction, 0);
        h->setTurnRules([this, stopAtQuestion](VNQCGame& g) {
            return std::make_unique<RecordingThinkRules>(g, stopAtQuestion, &stop);
        });
    }
    // The computer's turn of country stopped at its question to the user.
    bool waitForStoppedTurn(int country)
    {
        return h->waitUntil([&] {
            return h->game().isUiRequestPending() && h->game().isWaitingForUser() &&
                   h->progress().currentCountry == country;
        });
    }
    bool computerVisited(int country, size_t visits = 1)
    {
        return h->waitUntil([&] {
            const auto all = RecordingThinkRules::visits();
            return static_cast<size_t>(std::count_if(all.begin(), all.end(),
                                                     [&](const auto& v) { return v.country == country; })) >= visits;
        });
    }
    std::atomic<bool> stop{true};
    std::unique_ptr<GameHarness> h;
};

int presentTroops(VNQCGame& game, int country)
{
    int n = 0;
    for (int i = 0; i < game.troopCount(country); ++i) n += VNQCGame::isTroopPresent(game.troop(country, i));
    return n;
}

}  // namespace

TEST_F(Handover, DelegatingTheActionPhaseMarksTheTroopsOnTheMapActedAndTheComputerPlaysOn)
{
    loadStrait(ControlUser, ControlComputer);
    VNQCGame& game = h->game();
    ASSERT_GE(presentTroops(game, 0), 2);
    h->start();
    ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
    // One troop has not appeared yet: it keeps its turn for when it does.
    int waiting = -1;
    for (int i = 0; i < game.troopCount(0) && waiting < 0; ++i)
        if (VNQCGame::isTroopPresent(game.troop(0, i))) waiting = i;
    game.troop(0, waiting).carryOverHigh = 1;
    ASSERT_TRUE(game.delegateActionPhase());
    EXPECT_TRUE(game.isDelegated());
    // The phase thread hands the phase to the computer, which finds every
    // troop on the map marked acted.
    ASSERT_TRUE(computerVisited(0));
    const auto visit = RecordingThinkRules::visits().front();
    EXPECT_EQ(visit.country, 0);
    ASSERT_EQ(visit.acted.size(), static_cast<size_t>(game.troopCount(0)));
    for (int i = 0; i < game.troopCount(0); ++i) {
        SCOPED_TRACE(i);
        const TroopRecord& t = game.troop(0, i);
        if (i == waiting) {
            EXPECT_FALSE(visit.acted[i]);
        } else if (VNQCGame::isTroopPresent(t)) {
            EXPECT_TRUE(visit.acted[i]);
        }
    }
    h->close();
}

TEST_F(Handover, TheActionPhaseIsNotDelegatedUnderAMoveLimitOrInTheProductionPhase)
{
    struct Case {
        const char* name;
        bool moveLimit;
        int phase;
    };
    for (const Case c : {Case{"move limit", true, PhaseAction}, Case{"production phase", false, PhaseProduct}}) {
        SCOPED_TRACE(c.name);
        RecordingThinkRules::reset();
        h.reset();
        h = std::make_unique<GameHarness>();
        loadStrait(ControlUser, ControlComputer);
        VNQCGame& game = h->game();
        game.setRule(RuleProduction, c.phase == PhaseProduct ? 1 : 0);
        game.country(0).moveLimitOn = c.moveLimit ? 1 : 0;
        game.country(0).movesLeft = 50;
        h->start();
        ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
        if (c.phase == PhaseProduct) {
            h->endActionPhase();
            ASSERT_TRUE(h->waitForUserPhase(0, PhaseProduct));
        }
        EXPECT_FALSE(game.delegateActionPhase());
        EXPECT_FALSE(game.isDelegated());
        for (int i = 0; i < game.troopCount(0); ++i) EXPECT_FALSE(game.troop(0, i).flags & TroopActed) << i;
        // The phase still waits for the user.
        EXPECT_TRUE(game.isWaitingForUserPhase());
        EXPECT_EQ(h->progress().phase, c.phase);
        EXPECT_TRUE(RecordingThinkRules::visits().empty());
        h->close();
    }
}

TEST_F(Handover, ResumingAStoppedComputerTurnGoesOnOrHandsItToTheUserWhoNowPlaysTheCountry)
{
    for (const bool userNow : {false, true}) {
        SCOPED_TRACE(userNow ? "the user now plays the country" : "the computer still plays it");
        RecordingThinkRules::reset();
        stop = true;
        h.reset();
        h = std::make_unique<GameHarness>();
        loadStrait(ControlComputer, ControlUser, true);
        VNQCGame& game = h->game();
        h->start();
        ASSERT_TRUE(waitForStoppedTurn(0));
        game.progress().viewingCountry = 1;
        if (userNow) game.country(0).control = ControlUser;
        game.setSavedFlag(1);
        stop = false;
        EXPECT_EQ(game.resumeStoppedTurn(), userNow);
        EXPECT_EQ(game.savedFlag(), 0);
        EXPECT_EQ(game.progress().viewingCountry, userNow ? 0 : 1);
        ASSERT_TRUE(h->waitUntil([] { return !RecordingThinkRules::answers().empty(); }));
        EXPECT_EQ(RecordingThinkRules::answers().front(), userNow ? VNQCGame::kUiAnswerTakeOver : 0);
        EXPECT_FALSE(game.isUiRequestPending());
        if (userNow) {
            // The user plays the rest of the country's action phase.
            ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
        } else {
            // The computer's turn went on to the user's country.
            ASSERT_TRUE(h->waitForUserPhase(1, PhaseAction));
        }
        h->close();
    }
}

TEST_F(Handover, AControlChangeTakesUpTheStoppedTurnOrEndsTheUsersPhaseForTheComputer)
{
    struct Case {
        const char* name;
        CountryControl first, second;  // the controls the game starts with
        CountryControl firstNow;       // country 0's control after the change
        int viewingBefore, viewingAfter;
        bool changed;
    };
    const Case cases[] = {
        // The computer's stopped turn of country 0, which the user now plays.
        {"stopped turn, user now", ControlComputer, ControlUser, ControlUser, 1, 0, true},
        // Still the computer's: the view moves to the user's country.
        {"stopped turn, computer still", ControlComputer, ControlUser, ControlComputer, 0, 1, true},
        // The user's waiting phase of country 0, which the computer now plays.
        {"user phase, computer now", ControlUser, ControlUser, ControlComputer, 0, 1, true},
        // Nothing changed for the current country.
        {"user phase, user still", ControlUser, ControlUser, ControlUser, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingThinkRules::reset();
        stop = true;
        h.reset();
        h = std::make_unique<GameHarness>();
        loadStrait(c.first, c.second, true);
        VNQCGame& game = h->game();
        h->start();
        const bool stoppedTurn = c.first == ControlComputer;
        if (stoppedTurn) {
            ASSERT_TRUE(waitForStoppedTurn(0));
        } else {
            ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
        }
        game.progress().viewingCountry = static_cast<int8_t>(c.viewingBefore);
        game.country(0).control = c.firstNow;
        stop = false;
        EXPECT_EQ(game.takeUpControlChange(), c.changed);
        EXPECT_EQ(game.progress().viewingCountry, c.viewingAfter);
        if (stoppedTurn && c.firstNow == ControlUser) {
            ASSERT_TRUE(h->waitUntil([] { return !RecordingThinkRules::answers().empty(); }));
            EXPECT_EQ(RecordingThinkRules::answers().front(), VNQCGame::kUiAnswerTakeOver);
            ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
        } else if (stoppedTurn) {
            // The stop stays for the Resume command to answer.
            EXPECT_TRUE(game.isUiRequestPending());
            EXPECT_TRUE(RecordingThinkRules::answers().empty());
        } else if (c.firstNow == ControlComputer) {
            // The computer plays the phase the user waited in.
            ASSERT_TRUE(computerVisited(0));
            EXPECT_EQ(RecordingThinkRules::visits().front().country, 0);
        } else {
            EXPECT_TRUE(game.isWaitingForUserPhase());
            EXPECT_TRUE(RecordingThinkRules::visits().empty());
        }
        h->close();
    }
}

TEST_F(Handover, ATroopTakesItsOwnOrAFreeSerialNumberAndNoOther)
{
    loadStrait(ControlUser, ControlComputer);
    VNQCGame& game = h->game();
    std::vector<int> present;
    for (int i = 0; i < game.troopCount(0); ++i)
        if (VNQCGame::isTroopPresent(game.troop(0, i))) present.push_back(i);
    ASSERT_GE(present.size(), 2u);
    const int a = present[0], b = present[1];
    const int own = game.troop(0, a).serial, other = game.troop(0, b).serial;
    ASSERT_NE(own, other);
    std::vector<int> free;
    game.collectFreeTroopNumbers(0, free);
    ASSERT_FALSE(free.empty());
    struct Case {
        const char* name;
        int index, number;
        bool taken;
    };
    const Case cases[] = {
        {"its own", a, own, true},
        {"a free one", a, free.front(), true},
        {"another troop's", a, other, false},
        {"none", a, 0, false},
        {"past the troop limit", a, game.troopLimit(0) + 1, false},
        {"no such troop", game.troopCount(0), free.front(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.troop(0, a).serial = static_cast<uint16_t>(own);
        game.setSavedFlag(1);
        EXPECT_EQ(game.setTroopSerial(0, c.index, c.number), c.taken);
        EXPECT_EQ(game.troop(0, a).serial, c.taken ? c.number : own);
        EXPECT_EQ(game.troop(0, b).serial, other);
        EXPECT_EQ(game.savedFlag(), c.taken ? 0 : 1);
    }
    // The user's mark goes on and off again.
    const uint8_t mark = game.troop(0, b).userMark;
    game.flipTroopUserMark(0, b);
    EXPECT_NE(game.troop(0, b).userMark, mark);
    game.flipTroopUserMark(0, b);
    EXPECT_EQ(game.troop(0, b).userMark, mark);
}

TEST_F(Handover, ReturningTroopsComeBackWholeInTheirTravellingFormAndTheHeadquartersStays)
{
    // Unit types of the bundled master data: a plain ground troop, a
    // headquarters and a deployed form with its travelling form.
    const VNQCMasterData& data = h->game().masterData();
    int plain = -1, headquarters = -1, deployed = -1, travelling = -1;
    for (int id = 1; id < UnitTypeIds::scenarioFirst; ++id) {
        const UnitTypeRecord* type = data.unitType(id);
        if (!type || type->layer() != 3) continue;
        if (headquarters < 0 && type->code == UnitCodeHeadquarters) headquarters = id;
        if (plain < 0 && type->code == UnitCodeInfantry && !type->isDeployedForm(data)) plain = id;
        if (deployed < 0 && type->isDeployedForm(data))
            if (const UnitTypeRecord* target = type->transformTargetType(data)) {
                deployed = id;
                travelling = target->id;
            }
    }
    ASSERT_GT(plain, 0);
    ASSERT_GT(headquarters, 0);
    ASSERT_GT(deployed, 0);
    ASSERT_NE(travelling, deployed);
    VNQCMapSource source(data);
    // The source is UTF-8 whatever the program's narrow strings are.
    const std::string text = std::string(reinterpret_cast<const char*>(
                                 u8"size 8 4\nturns 20\ncountry 0 青の国 user funds=1000\ncountry 1 赤の国 comp funds=1000\n"
                                 u8"legend . 平地\nterrain\n........\n........\n........\n........\n")) +
                             "troop 0 " + std::to_string(plain) + " 1 1\n"
                             "troop 0 " + std::to_string(headquarters) + " 2 1\n"
                             "troop 0 " + std::to_string(deployed) + " 3 1\n"
                             "troop 0 " + std::to_string(plain) + " 4 1\n"
                             "troop 1 " + std::to_string(plain) + " 6 2\n";
    source.parse(text.c_str());
    ASSERT_TRUE(h->loadMapImage(source.build().image()));
    VNQCGame& game = h->game();
    ASSERT_EQ(game.troopCount(0), 4);
    // Worn troops: a missing member, fatigue; the last one is in production.
    for (int i = 0; i < 4; ++i) {
        TroopRecord& t = game.troop(0, i);
        t.strengths[0] = 0;
        t.fatigue = 30;
    }
    game.troop(0, 3).flags |= TroopInProduction;
    game.troop(1, 0).fatigue = 30;
    const int durability = data.unitType(plain)->durability;
    const std::vector<TroopRef> offered = game.prepareReturningTroops(0);
    EXPECT_EQ(offered, (std::vector<TroopRef>{makeTroopRef(0, 0), makeTroopRef(0, 2)}));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(game.troop(0, i).fatigue, 0);
    }
    EXPECT_EQ(game.troop(0, 0).strengths[0], durability);
    EXPECT_EQ(game.troop(0, 2).unitTypeId, travelling);
    EXPECT_EQ(game.troop(0, 1).unitTypeId, headquarters);
    // The troop in production is left as it is.
    EXPECT_EQ(game.troop(0, 3).strengths[0], 0);
    EXPECT_EQ(game.troop(0, 3).fatigue, 30);
    // No other country's troops are touched, and no list past the countries.
    EXPECT_EQ(game.troop(1, 0).fatigue, 30);
    EXPECT_TRUE(game.prepareReturningTroops(kCountryCount).empty());
}

TEST_F(Handover, AStoredTroopIsPlacedOnTheGroundOrInTheFacilityAndLeavesTheStore)
{
    loadStrait(ControlUser, ControlComputer);
    VNQCGame& game = h->game();
    game.progress().currentCountry = 0;
    // A plain hex and a facility of country 0 with a free slot.
    const TroopRecord& sample = game.troop(0, 0);
    const UnitTypeRecord* type = game.masterData().unitType(sample.unitTypeId);
    ASSERT_NE(type, nullptr);
    const int layer = type->layer();
    HexPoint plain{-1, -1};
    for (int r = 0; r < game.mapHeight() && plain.col < 0; ++r)
        for (int c = 0; c < game.mapWidth() && plain.col < 0; ++c)
            if (!game.facilityAt(c, r) && !game.hasUnitAt(c, r, layer) &&
                game.terrainMoveValue(c, r, type->movementType) > 0)
                plain = {c, r};
    ASSERT_GE(plain.col, 0);
    FacilityRecord* facility = nullptr;
    for (FacilityRecord& f : game.facilities())
        if (f.owner == 1 && std::any_of(std::begin(f.slots), std::end(f.slots), [](const FacilitySlot& s) {
                return s.listPlusOne == 0;
            }))
            facility = &f;
    ASSERT_NE(facility, nullptr);

    auto store = [&](int n) {
        StoredTroop s{};
        s.used = 1;
        std::snprintf(s.name, sizeof s.name, "stored %d", n);
        s.unitTypeId = sample.unitTypeId;
        s.strengths[0] = 5;
        game.myTroop(n) = s;
    };
    const uint32_t atStart = game.country(0).membersAtStart;
    const int serial = game.nextTroopSerial(0);
    store(3);
    const int onGround = placeStoredTroop(game, 3, plain.col, plain.row, false);
    ASSERT_GE(onGround, 0);
    const TroopRecord& t = game.troop(0, onGround);
    EXPECT_STREQ(t.name, "stored 3");
    EXPECT_EQ(t.col, plain.col);
    EXPECT_EQ(t.row, plain.row);
    EXPECT_EQ(t.serial, serial);
    EXPECT_TRUE(t.flags & TroopActed);
    HexOccupant o{};
    ASSERT_TRUE(game.unitAt(plain.col, plain.row, layer, o));
    EXPECT_EQ(o.list, 0);
    EXPECT_EQ(o.index, onGround);
    EXPECT_EQ(game.myTroop(3).used, 0);
    EXPECT_EQ(game.country(0).membersAtStart, atStart + static_cast<uint32_t>(t.memberCount()));

    store(4);
    const int inside = placeStoredTroop(game, 4, facility->col, facility->row, true);
    ASSERT_GE(inside, 0);
    EXPECT_TRUE(game.troop(0, inside).flags & TroopInFacility);
    EXPECT_TRUE(std::any_of(std::begin(facility->slots), std::end(facility->slots), [&](const FacilitySlot& s) {
        return s.listPlusOne == 1 && s.troop == inside;
    }));
    EXPECT_EQ(game.myTroop(4).used, 0);

    // An empty entry, one past the store and a hex without a facility
    // place nothing and leave the store as it is.
    store(5);
    const int count = game.troopCount(0);
    EXPECT_EQ(placeStoredTroop(game, 6, plain.col, plain.row, false), -1);
    EXPECT_EQ(placeStoredTroop(game, game.myTroopCapacity(), plain.col, plain.row, false), -1);
    EXPECT_EQ(placeStoredTroop(game, 5, plain.col, plain.row, true), -1);
    EXPECT_EQ(game.troopCount(0), count);
    EXPECT_EQ(game.myTroop(5).used, 1);
}

TEST_F(Handover, TheTroopListsDisbandRemovesTheTroopFromItsHex)
{
    loadStrait(ControlUser, ControlComputer);
    VNQCGame& game = h->game();
    h->start();
    ASSERT_TRUE(h->waitForUserPhase(0, PhaseAction));
    VNQCCommandSession* session = game.commandSession();
    ASSERT_NE(session, nullptr);
    int troop = -1;
    for (int i = 0; i < game.troopCount(0) && troop < 0; ++i)
        if (VNQCGame::isTroopPresent(game.troop(0, i)) && session->canDisband(0, i, false)) troop = i;
    ASSERT_GE(troop, 0);
    const TroopRecord& t = game.troop(0, troop);
    const int col = t.col, row = t.row;
    const int layer = game.masterData().unitType(t.unitTypeId)->layer();
    const int present = presentTroops(game, 0);
    game.setSavedFlag(1);
    session->disbandTroop(0, troop);
    EXPECT_FALSE(VNQCGame::isTroopInUse(game.troop(0, troop)));
    EXPECT_FALSE(game.hasUnitAt(col, row, layer));
    EXPECT_EQ(presentTroops(game, 0), present - 1);
    EXPECT_EQ(game.savedFlag(), 0);
    EXPECT_FALSE(game.isCommandRunning());
    // The phase still waits for the user.
    EXPECT_TRUE(game.isWaitingForUserPhase());
    h->close();
}
