#include "game/rules/turnrules.h"

#include "game/data/game.h"
#include "game/rules/moverange.h"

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

std::optional<int> VNQCTurnRules::campaignFollowUp(bool keepCarriedTroops)
{
    return game_.endCampaignMap(keepCarriedTroops);
}

bool VNQCTurnRules::isCampaignUserVictorious()
{
    return game_.isCampaignUserVictorious();
}

bool VNQCTurnRules::deployCarriedTroops()
{
    // A map that marks no deployment hex gets the hexes within 8 of the
    // user's capitals and headquarters that a ground range of 1,000
    // points reaches from there.
    auto markAreas = [this] {
        constexpr int kRadius = 8, kPoints = 1000, kGroundLayer = 3;
        std::vector<HexPoint> centres;
        game_.collectDeployCentres(centres);
        const int u = game_.campaignUserCountry();
        for (const HexPoint& c : centres) {
            VNQCMoveRange range = VNQCMoveRange::fromPosition(game_, u, c.col, c.row, 0, kGroundLayer);
            range.setMovementPoints(kPoints);
            range.compute();
            for (int row = std::max(0, c.row - kRadius); row <= std::min(game_.mapHeight() - 1, c.row + kRadius); ++row)
                for (int col = std::max(0, c.col - kRadius); col <= std::min(game_.mapWidth() - 1, c.col + kRadius); ++col)
                    if (hexDistance({col, row}, c) <= kRadius && range.normalCostAt(col, row) >= 0)
                        game_.hexCell(col, row).marks13 |= 1;
        }
    };
    return game_.runCampaignDeploy(markAreas);
}

std::optional<bool> VNQCTurnRules::startNextCampaignMap()
{
    if (game_.nextCampaignMap() < 0) return std::nullopt;
    return game_.startNextCampaignMap();
}
