// The rules a turn's phases run that come from the other parts of the
// rules engine and from the computer player. The phase thread calls them
// at their places in the turn; each operation carries out that part's rule
// on the game (a test may script one in a class of its own).
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

class VNQCGame;
class VNQCWindowServices;

// How the computer player's think of a turn ended.
enum ThinkResult { ThinkFinished = 0, ThinkAbandonedFirst = 1, ThinkAbandonedLast = 4 };

class VNQCTurnRules {
public:
    explicit VNQCTurnRules(VNQCGame& game) : game_(game) {}
    virtual ~VNQCTurnRules() = default;
    VNQCTurnRules(const VNQCTurnRules&) = delete;
    VNQCTurnRules& operator=(const VNQCTurnRules&) = delete;

    // Start phase: what the country sees and where its zones and supply
    // lines run, recomputed for its turn.
    virtual void prepareCountryTurn(int country);
    // The supply connections of a country alone (the civil side's turn
    // recomputes its viewer's).
    virtual void updateSupplyConnections(int country);
    // Turn opening: facilities in a failure state act on their surroundings
    // (rule 15); then the victory conditions are checked.
    virtual void actFailedFacilities();
    virtual void checkVictoryConditions();
    // The statistics of the turn's end, kept for the game's evaluation.
    virtual void storeTurnEndStats();

    // Missile phase: one flight step of missile (list 100 + country, index).
    virtual void flyMissile(int country, int index);

    // Income phase: the country's income this turn (none while unknown);
    // its crediting to the funds; strategic mode's stock step, answering
    // whether stock was bought.
    virtual std::optional<int64_t> countryIncome(int country);
    virtual void creditIncome(int country, int64_t income);
    virtual bool placeStrategicStock(int country);
    // The stock the country holds (strategic mode).
    virtual std::optional<int64_t> countryStock(int country);

    // Supply phase (rule 7): every troop of the current country resupplied.
    virtual void resupplyCurrentCountry();
    // Zones of control recomputed after troops changed.
    virtual void recomputeZones();

    // Fill phase: a troop on the map refilled where it stands; a carried
    // troop served by its carrier; the end-of-fill replenishment.
    virtual void replenishTroop(int list, int index);
    virtual void serviceCarriedTroop(int list, int index);
    virtual void endOfFillReplenishment(int country);

    // Action phase: the computer player's analysis and its turn (stop is
    // the phase thread's stop flag); the end-of-phase interceptions.
    virtual void updateThinkMap(int country);
    virtual void updateThinkHexMaps(int country);
    virtual int runThinkTurn(int country, const std::atomic<bool>* stop);
    virtual void endOfPhaseInterceptions(int country);

    // Product phase: the computer player's production.
    virtual void produceForComputer(int country);

    // Game end of a campaign game: the follow-up of the map's campaign
    // entry (next map; the player's troops carried over unless kept).
    // Answers the entry's follow-up code, none while unknown.
    virtual std::optional<int> campaignFollowUp(bool keepCarriedTroops);
    virtual bool isCampaignUserVictorious();
    // Turn 0 of a campaign game with carried troops: their deployment;
    // false when the user refused it.
    virtual bool deployCarriedTroops();
    // After a game end: none when it named no next campaign map, else
    // whether that map started.
    virtual std::optional<bool> startNextCampaignMap();

    // The windows the running thread talks to; the thread attaches them
    // before its first step. The refill and supply questions go to them.
    void attachWindows(VNQCWindowServices& windows);

protected:
    VNQCGame& game_;
    VNQCWindowServices* windows_ = nullptr;
};
