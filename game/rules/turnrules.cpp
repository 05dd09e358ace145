#include "game/data/terrain.h"
#include "game/rules/turnrules.h"

#include "game/ai/thinkmap.h"
#include "game/ai/thinkproduction.h"
#include "game/ai/thinkturn.h"
#include "game/data/game.h"
#include "game/data/hexgrid.h"
#include "game/data/rulenumbers.h"
#include "game/rules/battle.h"
#include "game/rules/commandsession.h"
#include "game/rules/moverange.h"
#include "game/rules/refill.h"
#include "game/rules/occupation.h"
#include "game/rules/windowrequests.h"
#include "game/rules/windowservices.h"

#include <algorithm>
#include <vector>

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

namespace {

constexpr int kMeltdownPlantType = 45;
constexpr int kFuelPlantType = 46;
constexpr int kMeltdownRings = 5;
constexpr int kMeltdownLoss = 5;
constexpr int kFuelPlantDamage = 10;
// The step from a ring to the first hex of the next one.
constexpr int kRingStartDirection = 4;

// Every troop on the hex loses kMeltdownLoss strength points, from its last
// member towards its first; a troop left without members is destroyed.
// Answers whether a troop was hit.
bool meltdownHitsHex(VNQCGame& game, int col, int row)
{
    if (!game.isOnMap(col, row)) return false;
    std::vector<HexOccupant> units;
    if (game.unitsAt(col, row, units) == 0) return false;
    for (const HexOccupant& u : units) {
        if (u.index < 0 || u.index >= game.troopCount(u.list)) continue;
        TroopRecord& t = game.troop(u.list, u.index);
        std::uint8_t strengths[10];
        std::copy(std::begin(t.strengths), std::end(t.strengths), strengths);
        int loss = kMeltdownLoss;
        for (int k = 9; k >= 0 && loss > 0; --k) {
            const int taken = std::min<int>(loss, strengths[k]);
            strengths[k] = static_cast<std::uint8_t>(strengths[k] - taken);
            loss -= taken;
        }
        game.setMembers(u.list, u.index, strengths, kNoCause);
        if (game.troop(u.list, u.index).totalStrength() > 0) continue;
        const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
        if (type && game.isTroopAt(col, row, type->layer(), u.list, u.index)) game.setUnitAt(col, row, type->layer(), 0, 0);
        destroyTroop(game, u.list, u.index);
    }
    if (VNQCHexBitSet* dirty = game.dirtyHexes()) dirty->set(col, row);
    return true;
}

}  // namespace

void VNQCTurnRules::actFailedFacilities()
{
    for (size_t i = 0; i < game_.facilities().size(); ++i) {
        const FacilityRecord f = game_.facilities()[i];
        if (f.state == 0) continue;
        if (f.terrainType == kMeltdownPlantType) {
            // The plant's hex, then rings 1-5 walked from the west-south-west
            // corner of each ring.
            int col = f.col, row = f.row;
            auto hit = [&](int c, int r) {
                if (meltdownHitsHex(game_, c, r) && windows_) windows_->playMeltdownAnimation(c, r, true, false);
            };
            hit(col, row);
            for (int ring = 1; ring <= kMeltdownRings; ++ring) {
                VNQCGame::stepInDirection(col, row, kRingStartDirection);
                for (int k = 0; k < 6 * ring; ++k) {
                    VNQCGame::stepInDirection(col, row, k / ring);
                    hit(col, row);
                }
            }
        } else if (f.terrainType == kFuelPlantType) {
            for (int d = 0; d < 6; ++d) {
                HexPoint n;
                if (hexNeighbour(n, f.col, f.row, d, game_.mapWidth(), game_.mapHeight()).col < 0) continue;
                FacilityRecord* target = game_.facilityAt(n.col, n.row);
                if (!target || target->durability == 0) continue;
                if (target->terrainType == kCapitalTerrainType && !game_.rule(RuleCapitalDestruction)) continue;
                if (windows_) windows_->playMeltdownAnimation(n.col, n.row, true, true);
                damageFacility(game_, n.col, n.row, kFuelPlantDamage);
            }
        }
    }
}

void VNQCTurnRules::checkVictoryConditions()
{
    game_.checkVictoryConditions(false);
}

void VNQCTurnRules::storeTurnEndStats()
{
    game_.storeTurnEndStats();
}

void VNQCTurnRules::flyMissile(int country, int index)
{
    game_.missileFlightStep(country, index);
}

std::optional<int64_t> VNQCTurnRules::countryIncome(int country)
{
    return game_.countryIncome(country);
}

void VNQCTurnRules::creditIncome(int country, int64_t income)
{
    game_.addFunds(country, income);
}

bool VNQCTurnRules::placeStrategicStock(int country)
{
    return game_.placeStrategicStock(country);
}

std::optional<int64_t> VNQCTurnRules::countryStock(int country)
{
    return game_.countryStock(country);
}

void VNQCTurnRules::resupplyCurrentCountry()
{
    game_.resupplyCurrentCountry();
}

void VNQCTurnRules::recomputeZones()
{
    game_.recomputeZones();
}

void VNQCTurnRules::replenishTroop(int list, int index)
{
    refillWhereItStands(game_, list, index);
}

void VNQCTurnRules::serviceCarriedTroop(int list, int index)
{
    serviceByCarrier(game_, list, index);
}

void VNQCTurnRules::endOfFillReplenishment(int country)
{
    // Arrivals the viewing side may see blink on the map and are announced;
    // the first of them brings the scenario's arrival event of the country.
    const int arrived = game_.arriveReinforcements(country, [this, country](const std::vector<TroopRef>& arrivals,
                                                                            bool first, int arrivalTurn) {
        if (!windows_ || arrivals.empty()) return;
        const TroopRecord& t = game_.troop(troopRefList(arrivals.front()), troopRefIndex(arrivals.front()));
        requestBlink(game_, *windows_, t.col, t.row);
        // Without a map nothing is drawn to wait for.
        ktCEvent drawn;
        const bool map = windows_->mapWindow() != nullptr;
        windows_->requestRedraw(map ? &drawn : nullptr);
        if (map) drawn.wait(INFINITE);
        if (first) {
            const int event = game_.scenarioEvents().findBySideKey(country, arrivalTurn + 1);
            if (event >= 0) windows_->showScenarioEvent(event);
        }
        windows_->showArrivalNotice(arrivals);
    });
    if (arrived > 0 && windows_) {
        windows_->notifyTroopListsChanged(0);
        windows_->notifyCountryInfoChanged();
        windows_->requestRedraw(nullptr);
    }
}

void VNQCTurnRules::updateThinkMap(int country)
{
    if (VNQCThinkMap* map = game_.thinkMap()) map->update(game_, country);
}

void VNQCTurnRules::updateThinkHexMaps(int country)
{
    if (VNQCThinkMap* map = game_.thinkMap()) map->updateHexMaps(game_, country);
}

int VNQCTurnRules::runThinkTurn(int country, const std::atomic<bool>* stop)
{
    // The computer commands through the game's one session (the user's is
    // idle meanwhile), with the windows of the phase thread, which attaches
    // them before the first turn; a game without a session gets one for
    // this turn.
    VNQCCommandSession* shared = game_.commandSession();
    VNQCWindowServices* windows = windows_ ? windows_ : shared ? &shared->windowServices() : nullptr;
    if (!windows) return ThinkAbandonedFirst;
    if (shared) return ::runThinkTurn(game_, *shared, *windows, country, stop);
    VNQCCommandSession session(game_, *windows);
    return ::runThinkTurn(game_, session, *windows, country, stop);
}

void VNQCTurnRules::endOfPhaseInterceptions(int country)
{
    game_.endOfPhaseInterceptions(country);
}

void VNQCTurnRules::produceForComputer(int country)
{
    VNQCThinkProduct planner(game_, country);
    planner.run();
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
        constexpr int kRadius = 8, kPoints = 1000;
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
    if (!game_.startNextCampaignMap()) return false;
    // The next map's briefing, or its settings list when it has no texts,
    // comes before its play, which starts with what the user settled
    // there; the answer is not asked. A game closed meanwhile stays closed.
    if (windows_) windows_->showNextMapBriefing();
    if (!game_.isRunning()) return std::nullopt;
    game_.startSession();
    return true;
}
