#include "game/rules/turnrules.h"

#include "game/data/game.h"

// Each body below is empty until the part named in its comment fills it.

void VNQCTurnRules::prepareCountryTurn(int country)
{
    game_.recomputeSighting();
    game_.recomputeZones();
    updateSupplyConnections(country);
}

void VNQCTurnRules::updateSupplyConnections(int country)
{
    game_.updateSupplyConnections(country);
}

void VNQCTurnRules::actFailedFacilities()
{
    // Filled by the bombing rules (melt-down and collapse of facilities).
}

void VNQCTurnRules::checkVictoryConditions()
{
    // Filled by the victory conditions.
}

void VNQCTurnRules::storeTurnEndStats()
{
    // Filled by the victory conditions (turn-end statistics).
}

void VNQCTurnRules::flyMissile(int, int)
{
    // Filled by the missile rules.
}

std::optional<int64_t> VNQCTurnRules::countryIncome(int)
{
    return std::nullopt;  // filled by the income rules
}

void VNQCTurnRules::creditIncome(int, int64_t)
{
    // Filled by the income rules.
}

bool VNQCTurnRules::placeStrategicStock(int)
{
    return false;  // filled by the strategic stock rules; nothing is bought until then
}

std::optional<int64_t> VNQCTurnRules::countryStock(int)
{
    return std::nullopt;  // filled by the strategic stock rules
}

void VNQCTurnRules::resupplyCurrentCountry()
{
    // Filled by the supply rules.
}

void VNQCTurnRules::recomputeZones()
{
    // Filled by the zone-of-control rules.
}

void VNQCTurnRules::replenishTroop(int, int)
{
    // Filled by the fill and replenishment rules.
}

void VNQCTurnRules::serviceCarriedTroop(int, int)
{
    // Filled by the fill and replenishment rules (carrier service).
}

void VNQCTurnRules::endOfFillReplenishment(int)
{
    // Filled by the fill and replenishment rules.
}

void VNQCTurnRules::updateThinkMap(int)
{
    // Filled by the computer player's map analysis.
}

void VNQCTurnRules::updateThinkHexMaps(int)
{
    // Filled by the computer player's map analysis.
}

int VNQCTurnRules::runThinkTurn(int, const std::atomic<bool>*)
{
    return ThinkFinished;  // filled by the computer player; a turn without moves until then
}

void VNQCTurnRules::endOfPhaseInterceptions(int)
{
    // Filled by the missile and interception rules.
}

void VNQCTurnRules::produceForComputer(int)
{
    // Filled by the computer player's production planner.
}

std::optional<int> VNQCTurnRules::campaignFollowUp(bool)
{
    return std::nullopt;  // filled by the campaign flow
}

bool VNQCTurnRules::isCampaignUserVictorious()
{
    return false;  // filled by the campaign flow
}

bool VNQCTurnRules::deployCarriedTroops()
{
    return true;  // filled by the campaign flow; nothing to deploy until then
}

std::optional<bool> VNQCTurnRules::startNextCampaignMap()
{
    return std::nullopt;  // filled by the campaign flow
}
