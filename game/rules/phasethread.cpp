/*
 * Plays a game as a phase machine on its own thread. run() repeats runGame() for as long as
 * another map follows, and runGame() repairs the loaded state, waits for the map window and calls
 * step() until a stop is requested. step() picks the method for the turn and phase held in the
 * game's progress record, and that method writes the next phase itself, so one that returns early
 * leaves its phase standing. The rules object does the game work, while the windows are reached
 * through their services and posted messages. Waits for the user can be given up, and their result
 * must be tested before the phase moves on. endGame() closes a map by setting the stop flag, which
 * run() clears again before the next one.
 */
#include "game/rules/phasethread.h"

#include "game/rules/commandrules.h"

#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/rules/windowrequests.h"
#include "game/shell/childwindows.h"
#include "game/shell/mainwindow.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kChimeSound = 16;
constexpr int kCivilSideMusic = 9;
constexpr int kPriceRateFloor = 60;
constexpr int kPriceRateCeiling = 200;
constexpr int kPriceRateStep = 20;
constexpr int kCostPercentFloor = 70;
constexpr int kCostPercentCeiling = 200;
// A troop with one of these flags takes no hex slot of its own, so placeWaitingTroop() neither
// tests nor fills a slot for it.
constexpr uint16_t kNotPlacedFlags = TroopMissileLaunched | TroopInFacility | TroopCarried;
constexpr int kFatigueRecovery = 10;

// Both ends of the range count as abandoned. Callers then leave the phase where it is instead of
// treating the computer's turn as done.
bool isThinkAbandoned(int result)
{
    return result >= ThinkAbandonedFirst && result <= ThinkAbandonedLast;
}

// A turn order that does not name every country once (a damaged save)
// would let a country move twice in a turn, or for ever: it becomes the
// plain order.
void repairTurnOrder(uint8_t (&order)[kCountryCount])
{
    bool seen[kCountryCount] = {};
    for (uint8_t c : order) {
        // The range test must come first, as it guards the index into seen. With kCountryCount
        // entries, none out of range and none repeated, each country is named exactly once, so no
        // separate test for missing ones is needed.
        if (c >= kCountryCount || seen[c]) {
            for (int k = 0; k < kCountryCount; ++k) order[k] = static_cast<uint8_t>(k);
            return;
        }
        seen[c] = true;
    }
}

}  // namespace

// A null rules pointer gets the standard rules for the same game, so rules_ is set by the time the
// windows are attached to it.
VNQCPhaseThread::VNQCPhaseThread(VNQCGame& game, VNQCWindowServices& windows, std::unique_ptr<VNQCTurnRules> rules)
    : game_(game), windows_(windows), rules_(rules ? std::move(rules) : std::make_unique<VNQCTurnRules>(game))
{
    rules_->attachWindows(windows_);
}

std::unique_ptr<VNQCPhaseThread> makePhaseThread(VNQCGame& game, VNQCWindowServices& windows,
                                                 std::unique_ptr<VNQCTurnRules> rules)
{
    return std::make_unique<VNQCPhaseThread>(game, windows, std::move(rules));
}

void installPhaseThread(VNQCGame& game, VNQCWindowServices& windows)
{
    installCommandSession(game, windows);
    // The factory holds both objects by reference and runs later, so the game and the window
    // services must outlive every use of it.
    game.setPhaseThreadFactory([&game, &windows]() -> std::unique_ptr<ktCThread> { return makePhaseThread(game, windows); });
}

// ---- The body ----

void VNQCPhaseThread::run()
{
    // endGame() leaves the stop flag set to get out of the finished map's loop. It is cleared here
    // because the next map would otherwise inherit it and stop after its first step.
    while (runGame()) {
        postToMainWindow(WMUS_GAME_MAP_STARTED);
        stopRequested = false;
        // A close clears the running flag before it stops the thread.
        if (!game_.isRunning()) break;
    }
    postToMainWindow(WMUS_PHASE_THREAD_ENDED);
}

// Plays one map to its end and answers true when the next campaign map is ready to be played by
// another call.
bool VNQCPhaseThread::runGame()
{
    clearGuidanceFlags();
    // Both orders are repaired, since endTurn() copies the second over the first and would bring
    // the damage back a turn later.
    repairTurnOrder(game_.progress().turnOrder);
    repairTurnOrder(game_.progress().nextTurnOrder);
    bool go = waitForMapStart();
    GameProgress& p = game_.progress();
    // A game resumed past the start phase does not go through phaseStart() for this country again,
    // so the music that method would ask for is requested here.
    if (go && p.turn != 0 && p.phase != PhaseStart) {
        windows_.requestBgm(p.currentCountry + 1, true);
        // A resumed game places its stored troops from the roster its scenario names.
        game_.setHdTroopGame(game_.scenarioHeader().hdRosterOn != 0);
    }
    // A game loaded after its end gets its closing again without a single step. The code below
    // still looks for a next campaign map.
    if (go && p.gameOver) {
        endGame(true);
        go = false;
    }
    gameEnded_ = false;
    if (go && p.turn == 0 && game_.isCampaignGame() && game_.carriedTroopCount() > 0)
        go = rules_->deployCarriedTroops();
    // The stop flag is tested after the step, so a phase that was broken off must return by itself
    // without writing the next phase.
    while (go) {
        step();
        if (isStopRequested()) break;
        Sleep(1);
    }
    // A close during the game's end wins over the next campaign map.
    if (!game_.isRunning()) return false;
    // Three outcomes: no value means there is no next map and ends quietly, false means the next
    // map could not be started and is reported to the main window, true makes run() go round
    // again.
    const std::optional<bool> next = rules_->startNextCampaignMap();
    if (!next) return false;
    if (!*next) postToMainWindow(WMUS_NEXT_MAP_FAILED);
    return *next;
}

// Answers false when the wait was given up, and runGame() then skips the loop of steps.
bool VNQCPhaseThread::waitForMapStart()
{
    auto announce = [this] {
        postToMainWindow(WMUS_GAME_START);
        windows_.notifyGameStart();
        postToMainWindow(WMUS_GAME_MAP_STARTED);
    };
    // Without a map window nothing would ever end the wait.
    if (!windows_.mapWindow()) {
        announce();
        return !isStopRequested();
    }
    return game_.waitForWindow(VNQCGame::WaitMapStart, [&](ktCEvent&) { announce(); }).has_value();
}

void VNQCPhaseThread::step()
{
    // Turn 0 marks a game not yet begun: whatever phase is stored, the observer is told of the
    // start phase and startNewGame() runs. A phase without a case of its own, the turn end among
    // them, closes the country's turn.
    const GameProgress& p = game_.progress();
    if (observer_) observer_(p.turn, p.currentCountry, p.turn == 0 ? static_cast<int>(PhaseStart) : p.phase);
    if (p.turn == 0) {
        startNewGame();
        return;
    }
    switch (p.phase) {
    case PhaseStart: phaseStart(); break;
    case PhaseMissile: phaseMissile(); break;
    case PhaseIncome: phaseIncome(); break;
    case PhaseSupply: phaseSupply(); break;
    case PhaseFill: phaseFill(); break;
    case PhaseAction: phaseAction(); break;
    case PhaseProduct: phaseProduct(); break;
    default: endCountryTurn(); break;
    }
}

// ---- The new game and the turn opening ----

void VNQCPhaseThread::startNewGame()
{
    GameProgress& p = game_.progress();
    const ScenarioHeader& header = game_.scenarioHeader();
    game_.setHdTroopGame(header.hdRosterOn != 0);
    if (header.moveLimitOn)
        for (int c = 0; c < kCountryCount; ++c) game_.country(c).movesLeft = game_.country(c).movesPerTurn;
    // This opening snapshot comes in addition to the one beginRound() takes for each round.
    recordTurnStatistics();
    p.turn = 1;
    p.phase = PhaseStart;
    // With no country on turn, the next phaseStart() goes through beginRound() to find the first
    // one.
    p.currentCountry = kNoCountryTurn;
    // The first turn is played in plain order. shuffleTurnOrder() below writes only the next
    // turn's order, so a random order shows from turn 2 on.
    for (int k = 0; k < kCountryCount; ++k) p.turnOrder[k] = static_cast<uint8_t>(k);
    for (int c = 0; c < kCountryCount; ++c) {
        CountryRecord& country = game_.country(c);
        // The starting funds count as the first income, and later income is added on top in
        // phaseIncome().
        country.incomeTotal = country.funds;
        country.spendingTotal = 0;
        country.membersAtStart = static_cast<uint32_t>(game_.onMapMemberCount(c));
        country.membersLost = 0;
        country.stockGained = rules_->countryStock(c).value_or(0);
        country.secondStock = 0;
    }
    shuffleTurnOrder();
    if (game_.isTransferredCampaign()) windows_.showCountryEntry();
}

void VNQCPhaseThread::beginRound()
{
    // Finds who opens the round: the first country in turn order that takes part, and separately
    // the first user country among them.
    GameProgress& p = game_.progress();
    int first = -1, firstUser = -1;
    for (uint8_t c : p.turnOrder) {
        if (c >= kCountryCount || !game_.isTakingPart(c)) continue;
        if (first < 0) first = c;
        if (firstUser < 0 && isUserCountry(c)) firstUser = c;
    }
    if (first < 0) {
        // Nobody takes part: the turn goes straight to its end.
        p.phase = PhaseTurnEnd;
        return;
    }
    p.currentCountry = static_cast<uint16_t>(first);
    // The view goes to the first user country even when a computer country moves before it, and to
    // the first mover only when no user takes part.
    p.viewingCountry = static_cast<int8_t>(firstUser >= 0 ? firstUser : first);
    // The facilities act before the victory conditions are checked, so what they change counts in
    // this check and in the snapshot after it.
    if (game_.rule(RuleBombing)) rules_->actFailedFacilities();
    rules_->checkVictoryConditions();
    recordTurnStatistics();
}

// ---- Start phase ----

void VNQCPhaseThread::phaseStart()
{
    GameProgress& p = game_.progress();
    // A value from the civil side's number upwards means that no country is on turn and a new
    // round opens. When nobody takes part, currentCountry is no valid index, so the method must
    // return before using it.
    if (p.currentCountry >= kCivilSideTurn) {
        beginRound();
        if (p.phase == PhaseTurnEnd) return;
    }
    const int c = p.currentCountry;
    if (game_.options().value(OptPlayChime) && isUserCountry(c)) windows_.playChime();
    clearGuidanceFlags();
    if (game_.rule(RuleProductionCount)) bringInWaitingTroops(c);

    game_.clearSeenBit(c);
    game_.clearHexLayerMarks();
    rules_->prepareCountryTurn(c);
    const int viewing = p.viewingCountry;
    // During a computer country's turn the lists stay with the viewing country. A viewing number
    // too large for a country becomes -1.
    windows_.selectCountryInTroopLists(isUserCountry(c) ? c : (viewing >= kCountryCount ? -1 : viewing));
    game_.clearNextMarkers();
    markWholeMapDirty();
    if (game_.scenarioHeader().moveLimitOn) game_.country(c).movesLeft = game_.country(c).movesPerTurn;
    // The capital's position is refreshed before the map is centred below, which reads it from the
    // country record.
    game_.refreshCapitalPosition(c);

    windows_.checkDayNight();
    windows_.refreshInfoPanel();
    windows_.requestRedraw(nullptr);
    windows_.refreshPanelTroop();
    windows_.notifyTroopListsChanged(0);
    windows_.refreshPanelHex();
    windows_.notifyCountryInfoChanged();
    windows_.notifyConditionTableChanged();
    windows_.notifyResultTableChanged();
    windows_.notifyHistoryChanged();

    const CountryRecord& country = game_.country(c);
    // If the centring is given up, the phase stays at the start and neither the end message nor
    // the country's music is sent.
    if (!centreMapOn(country.capitalColumn, country.capitalRow)) return;
    while (windows_.isSoundPlaying(kChimeSound) && !isStopRequested()) Sleep(10);
    if (isStopRequested()) return;
    postToMainWindow(WMUS_START_PHASE_END);
    windows_.requestBgm(c + 1, true);
    p.phase = PhaseMissile;
}

// Produced troops that wait to appear count down their delay; at 1 they
// come onto the map, blocked ones once their slot is free.
void VNQCPhaseThread::bringInWaitingTroops(int country)
{
    // The country on turn counts down its own troops: a delay of 3 becomes 2, then 1, and the
    // troop is placed at its third start phase. Other countries' delays are left alone, but their
    // troops already due and marked as blocked are tried again at every country's start.
    for (int list = 0; list < kCountryCount; ++list) {
        if (!game_.isTakingPart(list)) continue;
        for (int i = 0; i < game_.troopCount(list); ++i) {
            TroopRecord& t = game_.troop(list, i);
            if (!VNQCGame::isTroopInUse(t) || !(t.flags & TroopInProduction)) continue;
            if (list == country) {
                // A delay of 0 was never counted down: it is due now, as a
                // delay of 1 would be, rather than waiting for ever.
                if (t.productionTurnsLeft > 1) {
                    --t.productionTurnsLeft;
                    continue;
                }
                placeWaitingTroop(list, i);
            } else if (t.productionTurnsLeft <= 1 && (t.flags & TroopProduced)) {
                placeWaitingTroop(list, i);
            }
        }
    }
}

// Answers false when the hex slot of the troop's layer is taken. The troop then stays in
// production with the produced mark, which lets bringInWaitingTroops() retry it during other
// countries' turns too.
bool VNQCPhaseThread::placeWaitingTroop(int list, int index)
{
    TroopRecord& t = game_.troop(list, index);
    if (!(t.flags & kNotPlacedFlags)) {
        const UnitTypeRecord* type = game_.masterData().unitType(t.unitTypeId);
        const int layer = type ? type->layer() : 0;
        if (game_.hasUnitAt(t.col, t.row, layer)) {
            t.flags |= TroopProduced;
            return false;
        }
        // The second slot of the layer is emptied before the troop enters the first. The owner is
        // stored as the list number plus one, so list 0 is written as 1.
        game_.setSecondUnitAt(t.col, t.row, layer, 0, 0);
        game_.setUnitAt(t.col, t.row, layer, list + 1, index);
    }
    // The acted flag goes together with the production flags, so the troop does not enter play
    // marked as having acted.
    t.flags &= static_cast<uint16_t>(~(TroopActed | TroopInProduction | TroopProduced));
    t.productionTurnsLeft = 0;
    game_.history().addProductionDone(list, index);
    return true;
}

bool VNQCPhaseThread::centreMapOn(int col, int row)
{
    // No capital position, or one off the map, is not a failure: there is nothing to centre on and
    // the phase goes on.
    if (col == 0xFFFF || !game_.isOnMap(col, row)) return true;
    return requestCentreOn(game_, windows_, col, row);
}

// ---- Missile, income, supply and fill ----

void VNQCPhaseThread::phaseMissile()
{
    GameProgress& p = game_.progress();
    const int c = p.currentCountry;
    windows_.notifyPhaseChanged();
    // A country's missiles are kept in a troop list of their own, 100 above its number, so country
    // 2 uses list 102. flyMissile() is given the country, not this list number.
    const int list = 100 + c;
    // The count and the game-over flag are read again on each pass, because a flight can change
    // both.
    for (int i = 0; i < game_.troopCount(list) && !p.gameOver; ++i) {
        const TroopRecord& missile = game_.troop(list, i);
        if (VNQCGame::isTroopInUse(missile) && !(missile.flags & TroopInProduction)) rules_->flyMissile(c, i);
    }
    if (p.gameOver) {
        finishIfGameOver();
        return;
    }
    p.phase = PhaseIncome;
}

void VNQCPhaseThread::phaseIncome()
{
    GameProgress& p = game_.progress();
    const int c = p.currentCountry;
    // No income is paid in turn 1, and the production spending is not reset then either.
    if (p.turn < 2) {
        p.phase = PhaseSupply;
        return;
    }
    CountryRecord& country = game_.country(c);
    windows_.notifyPhaseChanged();
    const std::optional<int64_t> income = rules_->countryIncome(c);
    if (income) {
        // The total grows by what the funds really gained, so any part that creditIncome() does
        // not pay out is not counted.
        const int64_t before = country.funds;
        rules_->creditIncome(c, *income);
        country.incomeTotal += static_cast<int64_t>(country.funds) - before;
        if (game_.rule(RuleMarketPrices) && p.turn >= 4) {
            // The new cost percentage is a quarter of spending against income and three quarters
            // of the old value, in whole numbers. Spending 1000 on an income of 500 at 100 percent
            // gives x = 1700 / 500 = 3 and (300 + 300) / 4 = 150. With nothing spent, 100 falls to
            // 75 and then to the floor of 70. An income of zero or less skips the division. The
            // ceiling of 200 keeps the result within the 8-bit field.
            int64_t x = static_cast<int64_t>(country.productionSpent) * 17 / 10;
            if (*income > 0) x /= *income;
            const int64_t cost = (100 * x + 3 * static_cast<int64_t>(country.costPercent)) / 4;
            country.costPercent = static_cast<uint8_t>(std::clamp<int64_t>(cost, kCostPercentFloor, kCostPercentCeiling));
        }
    }
    // Reset only after the cost percentage has used it, so that the next income phase sees one
    // turn's spending.
    country.productionSpent = 0;
    windows_.notifyCountryInfoChanged();
    if (income && windows_.mainWindow() && windows_.isMainWindowShown() && game_.options().value(OptShowIncome) &&
        isUserCountry(c)) {
        // The figure is stored before the message is posted, so it is there when the main window
        // handles the report.
        game_.setReportedIncome(*income);
        if (!game_.waitForWindow(VNQCGame::WaitPhaseEnd, [this](ktCEvent&) { postToMainWindow(WMUS_INCOME_REPORT); }))
            return;
    }
    if (game_.playMode() == PlayStrategic) updateStockPriceRate(c, rules_->placeStrategicStock(c));
    p.phase = PhaseSupply;
}

// Without a purchase the price falls; after one it moves at random, more
// often up than down.
void VNQCPhaseThread::updateStockPriceRate(int country, bool purchased)
{
    // After a purchase, r from 0 to 19 lowers the rate, 20 to 49 leaves it and 50 to 99 raises it:
    // 20, 30 and 50 percent. A step is cut off at the limit, so 70 falls to 60, not 50. A rate
    // already at or past the limit in the direction of the change is left as it is.
    int32_t& rate = game_.country(country).priceRate;
    int change = -kPriceRateStep;
    if (purchased) {
        const int r = game_.randomInt(0, 99);
        change = r < 20 ? -kPriceRateStep : r >= 50 ? kPriceRateStep : 0;
    }
    if (change < 0 && rate > kPriceRateFloor) rate = std::max(rate + change, kPriceRateFloor);
    if (change > 0 && rate < kPriceRateCeiling) rate = std::min(rate + change, kPriceRateCeiling);
}

void VNQCPhaseThread::phaseSupply()
{
    GameProgress& p = game_.progress();
    const int c = p.currentCountry;
    windows_.notifyPhaseChanged();
    if (!showPhaseGuidance()) return;
    // A troop that fought loses only its mark and recovers from the next supply phase on, unless
    // it fights again. The others lose 10 points of fatigue, and a value of 7 ends at 0 because
    // the subtraction is done in int before it goes back to the unsigned field.
    game_.forEachTroopOnMap(c, [](int, TroopRecord& t) {
        if (t.flags & TroopFought) {
            t.flags &= static_cast<uint16_t>(~TroopFought);
        } else {
            t.fatigue = static_cast<uint16_t>(std::max(0, t.fatigue - kFatigueRecovery));
        }
        // Old supply marks are removed from every troop of the country on the map before the
        // resupply below.
        t.flags &= static_cast<uint16_t>(~TroopSupplyMark);
    });
    if (game_.rule(RuleSupplyPhase)) {
        rules_->resupplyCurrentCountry();
        rules_->recomputeZones();
        markWholeMapDirty();
        windows_.requestRedraw(nullptr);
    }
    p.phase = PhaseFill;
}

void VNQCPhaseThread::phaseFill()
{
    GameProgress& p = game_.progress();
    const int c = p.currentCountry;
    windows_.notifyPhaseChanged();
    if (!showPhaseGuidance()) return;
    game_.forEachTroopOnMap(c, [&](int i, TroopRecord& t) {
        if (t.flags & TroopCarried) {
            rules_->serviceCarriedTroop(c, i);
        } else {
            rules_->replenishTroop(c, i);
        }
        // Each reload counter drops by one per turn of its own country and rests at 0.
        for (uint8_t& count : t.reload)
            if (count > 0) --count;
    });
    // The field serves as a direction or as a countdown. The test for a missile type keeps the
    // directions of other facilities from being counted down.
    for (FacilityRecord& f : game_.facilities())
        if (f.hasOwner() && f.ownerCountry() == c && f.state == 0 && f.missileTypeRef() != 0 && f.directionOrCountdown > 0)
            --f.directionOrCountdown;
    markWholeMapDirty();
    windows_.requestRedraw(nullptr);
    windows_.refreshPanelTroop();
    windows_.notifyTroopListsChanged(0);
    windows_.notifyCountryInfoChanged();
    windows_.notifyResultTableChanged();
    rules_->endOfFillReplenishment(c);
    windows_.notifyHistoryChanged();
    p.phase = PhaseAction;
}

// ---- Action and Product ----

void VNQCPhaseThread::phaseAction()
{
    GameProgress& p = game_.progress();
    const int c = p.currentCountry;
    rules_->updateThinkMap(c);
    // A country that has dropped out passes on to the production phase, which hands it to the turn
    // end, unless the game is over as well.
    if (!game_.isTakingPart(c)) {
        if (p.gameOver) {
            finishIfGameOver();
            return;
        }
        p.phase = PhaseProduct;
        return;
    }
    bool ended;
    // A user country that has been delegated takes the computer's path, as does one the computer
    // controls.
    if (isUserCountry(c) && !game_.isDelegated()) {
        // The notice that the moves are used up comes once per phase; the
        // end it asks for is the user's own end of the phase.
        bool noticeShown = false;
        // The phase buttons are refreshed once the phase waits, or they
        // could find it not waiting yet and stay off.
        ended = game_.waitActionPhase(
            [this, c, &noticeShown] {
                if (noticeShown || !game_.scenarioHeader().moveLimitOn || game_.country(c).movesLeft > 0) return;
                noticeShown = true;
                windows_.showZeroMovesNotice();
                postToMainWindow(WMUS_END_ACTION_PHASE);
            },
            [this] { windows_.notifyPhaseChanged(); });
    } else {
        windows_.notifyPhaseChanged();
        // The computer's turn is given the address of the stop flag, so it can notice a stop while
        // it is still thinking.
        ended = !isThinkAbandoned(rules_->runThinkTurn(c, &stopRequested));
    }
    // Interceptions follow only a phase that ran to its end. They can decide the game themselves,
    // which is why the game-over flag is tested again afterwards.
    if (ended && !p.gameOver) rules_->endOfPhaseInterceptions(c);
    if (p.gameOver) {
        finishIfGameOver();
        return;
    }
    if (ended) p.phase = PhaseProduct;
}

void VNQCPhaseThread::phaseProduct()
{
    // Production is skipped when the game does not allow it, when the country is out or when its
    // production count has reached the limit. Otherwise the user or the computer produces, and
    // both ways lead to the turn end.
    GameProgress& p = game_.progress();
    const int c = p.currentCountry;
    if (!game_.isProductionAllowed()) {
        p.phase = PhaseTurnEnd;
        return;
    }
    rules_->updateThinkMap(c);
    if (!game_.isTakingPart(c)) {
        p.phase = PhaseTurnEnd;
        return;
    }
    const CountryRecord& country = game_.country(c);
    if (game_.rule(RuleProductionLimit) && country.productionCount >= country.productionLimit) {
        windows_.notifyProductionPhase();
        p.phase = PhaseTurnEnd;
        return;
    }
    bool userPath = isUserCountry(c);
    // A user who delegated the action phase is asked first. Yes gives back control and opens the
    // normal user phase. Any other answer ends the phase without production in a transferred
    // campaign, and elsewhere lets the computer produce.
    if (userPath && game_.isDelegated()) {
        const std::optional<int> answer = game_.waitForWindow(VNQCGame::WaitQuestion, [this](ktCEvent& request) {
            // The address of the waiting request travels in the message, so it may be used only
            // while this wait lasts.
            postToMainWindow(WMUS_PRODUCTION_QUESTION, reinterpret_cast<WPARAM>(&request));
        });
        if (!answer) return;
        if (*answer == IDYES) {
            game_.setDelegated(false);
        } else if (game_.isTransferredCampaign()) {
            windows_.notifyPhaseChanged();
            p.phase = PhaseTurnEnd;
            return;
        } else {
            userPath = false;
        }
    }
    if (userPath) {
        if (!showPhaseGuidance()) return;
        // The user's production phase waits with its end-turn button on.
        if (!game_.waitProductionPhase([this] { windows_.notifyPhaseChanged(); })) return;
        windows_.notifyProductionPhase();
        p.phase = PhaseTurnEnd;
        return;
    }
    windows_.notifyPhaseChanged();
    rules_->produceForComputer(c);
    p.phase = PhaseTurnEnd;
}

// ---- The ends of a country's turn, of the civil side's and of the turn ----

void VNQCPhaseThread::endCountryTurn()
{
    // Hands the turn to the next country in order, then to the civil side if it has troops, and at
    // last to endTurn().
    GameProgress& p = game_.progress();
    const int c = p.currentCountry;
    // Delegation lasts for one country's turn and has to be given anew.
    game_.setDelegated(false);
    // After a round in which nobody takes part, currentCountry is no country and must not be used
    // as an index.
    if (c < kCountryCount) game_.consumeAirborneFuel(c);
    postToMainWindow(WMUS_COUNTRY_TURN_END);
    if (p.gameOver) {
        finishIfGameOver();
        return;
    }
    const uint8_t* order = p.turnOrder;
    // The search goes on from the current country's place and skips those no longer in play: with
    // 2, 0, 1 in the order and country 0 out, 1 follows 2. A number not in the order leaves next
    // at -1, which closes the round.
    const uint8_t* position = std::find(order, order + kCountryCount, c);
    int next = -1;
    if (position != order + kCountryCount)
        for (const uint8_t* q = position + 1; q != order + kCountryCount; ++q)
            if (*q < kCountryCount && game_.isTakingPart(*q)) {
                next = *q;
                break;
            }
    if (next >= 0) {
        p.currentCountry = static_cast<uint16_t>(next);
        p.phase = PhaseStart;
        // The view moves along only to a user country, or to any country when no user is left, so
        // a user keeps their own view while the computer moves.
        bool anyUser = false;
        for (int k = 0; k < kCountryCount; ++k) anyUser |= game_.isTakingPart(k) && isUserCountry(k);
        if (isUserCountry(next) || !anyUser) p.viewingCountry = static_cast<int8_t>(next);
        return;
    }
    if (game_.usedTroopCount(kCivilSide) > 0) {
        // When the civil side's turn is broken off, the stop flag is set, so runGame() leaves its
        // loop and the turn is not closed.
        if (!civilCountryTurn()) {
            if (p.gameOver) finishIfGameOver();
            stopRequested = true;
            return;
        }
        game_.consumeAirborneFuel(kCivilSide);
        if (p.gameOver) {
            finishIfGameOver();
            return;
        }
    }
    endTurn();
}

bool VNQCPhaseThread::civilCountryTurn()
{
    // Runs the civil side's single action phase, with no other phases. False means that the
    // computer's thinking was abandoned.
    GameProgress& p = game_.progress();
    if (observer_) observer_(p.turn, kCivilSideTurn, PhaseAction);
    windows_.requestBgm(kCivilSideMusic, true);
    // The first user country allied with the civil side becomes the viewer, and its supply
    // connections are brought up to date for that. Without such a country the view stays as it
    // was.
    for (int c = 0; c < kCountryCount; ++c)
        if (game_.isTakingPart(c) && game_.isAllied(c, kCivilSide) && isUserCountry(c)) {
            p.viewingCountry = static_cast<int8_t>(c);
            rules_->updateSupplyConnections(c);
            break;
        }
    p.phase = PhaseAction;
    p.currentCountry = kCivilSideTurn;
    markWholeMapDirty();
    windows_.requestRedraw(nullptr);
    windows_.notifyPhaseChanged();
    rules_->updateThinkHexMaps(kCivilSide);
    const int result = rules_->runThinkTurn(kCivilSide, &stopRequested);
    if (isThinkAbandoned(result)) return false;
    if (result == ThinkFinished) p.phase = PhaseTurnEnd;
    postToMainWindow(WMUS_COUNTRY_TURN_END);
    return true;
}

bool VNQCPhaseThread::endTurn()
{
    GameProgress& p = game_.progress();
    rules_->storeTurnEndStats();
    // The turn numbered as the limit is still played in full: with a limit of 20 the game ends
    // after turn 20.
    if (p.turn >= game_.scenarioHeader().turnLimit) {
        for (int c = 0; c < kCountryCount; ++c) {
            if (!game_.isTakingPart(c)) continue;
            CountryRecord& country = game_.country(c);
            // Each country's own setting decides its result at the limit. State 4 lies in the
            // range 1 to 99 that endGame() counts as a victory, while 104 lies outside it.
            if (country.turnLimitOutcome == 1) country.victoryState = 4;
            if (country.turnLimitOutcome == 2) country.victoryState = 104;
        }
        ++p.turn;
        endGame(false);
        return true;
    }
    ++p.turn;
    p.currentCountry = kNoCountryTurn;
    p.phase = PhaseStart;
    // The prepared order must be copied before shuffleTurnOrder() overwrites it with the one for
    // the turn after.
    std::copy(p.nextTurnOrder, p.nextTurnOrder + kCountryCount, p.turnOrder);
    shuffleTurnOrder();
    return false;
}

// Prepares the next turn's order; with rule 43 at random, and without
// rule 49 the country that moved last does not move first again.
void VNQCPhaseThread::shuffleTurnOrder()
{
    GameProgress& p = game_.progress();
    uint8_t* next = p.nextTurnOrder;
    for (int k = 0; k < kCountryCount; ++k) next[k] = static_cast<uint8_t>(k);
    if (!game_.rule(RuleRandomOrder)) return;
    for (int k = 0; k < kCountryCount; ++k) std::swap(next[k], next[game_.randomInt(0, kCountryCount - 1)]);
    if (game_.rule(RuleConsecutivePhases)) return;
    auto takesPart = [this](uint8_t c) { return c < kCountryCount && game_.isTakingPart(c); };
    // Finds the last country in turnOrder that still takes part. endTurn() has already put the
    // coming turn's order there, so the comparison is between two turns that follow each other.
    int last = 0;
    for (uint8_t c : p.turnOrder)
        if (takesPart(c)) last = c;
    uint8_t* end = next + kCountryCount;
    uint8_t* first = std::find_if(next, end, takesPart);
    // If the same country would open the next turn, it changes places with the next one taking
    // part: after a turn that ends with 0, the order 0, 2, 1 becomes 2, 0, 1. A country alone in
    // play keeps its place.
    if (first == end || *first != last) return;
    uint8_t* other = std::find_if(first + 1, end, takesPart);
    if (other != end) std::swap(*first, *other);
}

void VNQCPhaseThread::recordTurnStatistics()
{
    // Countries out of play keep an all-zero entry in the snapshot, and an income that cannot be
    // given also stays 0.
    WarStatsSnapshot snapshot{};
    for (int c = 0; c < kCountryCount; ++c) {
        if (!game_.isTakingPart(c)) continue;
        WarStatsCountry& entry = snapshot.country[c];
        for (const FacilityRecord& f : game_.facilities()) entry.facilities += f.hasOwner() && f.ownerCountry() == c;
        if (const std::optional<int64_t> income = rules_->countryIncome(c))
            entry.facilityIncome = static_cast<int32_t>(*income);
        entry.troopsInUse = game_.usedTroopCount(c);
        entry.forceValue = static_cast<int32_t>(game_.forceValue(c));
    }
    game_.appendWarStats(snapshot);
}

// ---- Guidance and the game's end ----

bool VNQCPhaseThread::showPhaseGuidance()
{
    // True means that the phase may go on, whether or not guidance was shown; false means that the
    // wait was given up. The test against PhaseProduct also keeps the index into guidanceShown_
    // within the phases that have guidance.
    const GameProgress& p = game_.progress();
    const int phase = p.phase;
    if (game_.playMode() != PlaySimple || !isUserCountry(p.currentCountry) || phase > PhaseProduct) return true;
    if (guidanceShown_[phase] || !readPhaseGuidanceFlag(phase) || !windows_.mainWindow()) return true;
    // Marked before the wait, so the guidance of a phase comes up at most once until phaseStart()
    // clears the marks.
    guidanceShown_[phase] = true;
    return game_
        .waitForWindow(VNQCGame::WaitGuidance,
                       [this](ktCEvent& request) {
                           postToMainWindow(WMUS_PHASE_GUIDANCE, reinterpret_cast<WPARAM>(&request));
                       })
        .has_value();
}

void VNQCPhaseThread::clearGuidanceFlags()
{
    std::fill(std::begin(guidanceShown_), std::end(guidanceShown_), false);
}

// Stores the turn's statistics, which endTurn() would otherwise do, because a game decided in
// mid-turn does not get there.
void VNQCPhaseThread::finishIfGameOver()
{
    rules_->storeTurnEndStats();
    endGame(false);
}

void VNQCPhaseThread::endGame(bool keepCarriedTroops)
{
    bool userWon;
    std::optional<int> followUp;
    if (game_.isCampaignGame()) {
        followUp = rules_->campaignFollowUp(keepCarriedTroops);
        userWon = rules_->isCampaignUserVictorious();
    } else {
        // Without a result country the state counts as 0, which is no victory.
        const int u = game_.resultCountry();
        const int state = u >= 0 ? game_.country(u).victoryState : 0;
        userWon = state >= 1 && state <= 99;
    }
    // A won campaign map is recorded as cleared only when its follow-up is 1, any other game
    // whenever the user won.
    if (userWon && (!game_.isCampaignGame() || followUp == 1)) game_.recordScenarioClear();
    gameEnded_ = true;
    // The thread waits here until the main window has dealt with the end, so the next map is not
    // begun behind it. Without a window there is nothing to wait for.
    if (windows_.mainWindow())
        game_.waitForWindow(VNQCGame::WaitPhaseEnd, [this](ktCEvent&) { postToMainWindow(WMUS_GAME_END); });
    stopRequested = true;
}

// ---- Small helpers ----

bool VNQCPhaseThread::isUserCountry(int country) const
{
    // The range test lets callers pass the civil side's number or no country at all and get false.
    return country >= 0 && country < kCountryCount && game_.country(country).control == ControlUser;
}

void VNQCPhaseThread::markWholeMapDirty()
{
    if (VNQCHexBitSet* dirty = game_.dirtyHexes()) dirty->fill();
}

void VNQCPhaseThread::postToMainWindow(UINT message, WPARAM wParam, LPARAM lParam) const
{
    // Posting does not wait for the window to act, so steps that need an answer go through
    // waitForWindow(). Without a main window the message is dropped.
    if (const HWND main = windows_.mainWindow()) PostMessageA(main, message, wParam, lParam);
}
