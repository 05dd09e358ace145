/*
 * Hands out facilities as objectives to the troops that can occupy them. run first releases the
 * old objectives, then takes the corridor's list of facilities, drops those held by a side that is
 * no enemy and shortens the rest to suit the number of occupiers. For each available troop
 * VNQCReachEstimate works out turns and cost to the facilities, on foot or with a carrier ordered
 * to fetch it. Finally the facilities choose in list order, each taking the quickest troop still
 * free.
 */
#include "game/ai/thinkobjective.h"

#include "game/ai/thinkmap.h"
#include "game/ai/thinkregions.h"
#include "game/data/game.h"
#include "game/rules/commandsession.h"
#include "game/rules/moverange.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kOrderCarryPassenger = 5;
// run passes over estimates of this many turns or more. The 999 given for a troop without movement
// still lies below it.
constexpr int kNoTurns = 1000;

// The caller owns the returned range. The settings have to be made before compute, because they
// shape the costs it finds.
std::unique_ptr<VNQCMoveRange> troopRange(VNQCGame& game, int country, int troop, int points, bool alternative)
{
    auto range = std::make_unique<VNQCMoveRange>(game, country, troop);
    range->setMovementPoints(points);
    range->setSecondPass(alternative);
    range->setMarkUnits(true);
    range->setMarksInWindowOnly(true);
    range->setThinkMapFilter(true);
    range->setAvoidMinefields(true);
    range->compute();
    range->markTargets(false);
    return range;
}

}  // namespace

// Answers the carrier's index plus one, and 0 when there is none, so the caller subtracts one.
int findCarrierFor(VNQCThinkContext& context, int country, int troop)
{
    VNQCGame& game = context.game;
    const TroopRecord& t = game.troop(country, troop);
    const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
    if (!type) return 0;
    for (int i : context.work.holders(kOrderCarryPassenger, troop)) {
        if (i >= game.troopCount(country)) continue;
        const TroopRecord& c = game.troop(country, i);
        // The holders are only a lead: each is checked against the live troop record, which must
        // still carry an order naming this passenger.
        if (!isThinkTroopOnMap(c) || c.order.kind != kOrderCarryPassenger || c.order.words[2] != troop) continue;
        // A carrier that already has the troop aboard is accepted before the room test, since the
        // passenger itself may be what fills the hangar.
        if ((c.flags & TroopCarriesCargo) && game.carriesTroop(c, country, troop, country, true)) return i + 1;
        // There must be room for all the troop's members, not just for some of them.
        if (c.hasHangarRoom(game.masterData(), game.constTroopLookup(), type->boardingMask, t.memberCount(), country))
            return i + 1;
    }
    return 0;
}

VNQCReachEstimate::VNQCReachEstimate(VNQCThinkContext& context, int country, int troop)
    : context_(context), country_(country), troop_(troop)
{
    VNQCGame& game = context.game;
    // The whole fuel serves as movement points, so the range covers journeys of many turns. It is
    // computed once here, and estimate then only looks up costs for each facility.
    own_ = troopRange(game, country, troop, game.troop(country, troop).fuel, false);
    carrier_ = findCarrierFor(context, country, troop) - 1;
    // Without a carrier this range stays null, so estimate has to test carrier_ before using it.
    if (carrier_ >= 0) carrierRange_ = troopRange(game, country, carrier_, game.troop(country, carrier_).fuel, true);
}

VNQCReachEstimate::~VNQCReachEstimate() = default;

bool VNQCReachEstimate::estimate(int facility, int& turns, int& cost)
{
    VNQCGame& game = context_.game;
    const FacilityRecord& f = game.facility(facility);
    const TroopRecord& t = game.troop(country_, troop_);
    const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
    if (!type || !game.isOnMap(f.col, f.row)) return false;
    const int walk = own_->normalCostAt(f.col, f.row);
    // A negative cost means that the troop cannot get there by itself. It is then considered
    // further only if it is already being carried.
    if (walk < 0 && !(t.flags & TroopCarried)) return false;
    // A pack number past the end is brought back to the last pack, which keeps the index inside
    // the array.
    const int move = type->packs[std::min<int>(t.pack, armamentPackCount - 1)].normalMove;
    int walkTurns = -1;
    if (walk >= 0 && move != 0) {
        // Rounds up to whole turns: cost 7 at 3 points a turn takes 3 turns, and cost 0 takes
        // none.
        walkTurns = (walk + move - 1) / move;
        turns = walkTurns;
        cost = walk;
    } else if (walk >= 0) {
        // A troop that cannot move at all reaches nothing in any number of turns.
        turns = 999;
        cost = walk;
        walkTurns = 999;
    }
    if (carrier_ < 0) return walk >= 0;
    // A facility within one turn's walk leaves nothing for a carrier to gain, so the walking
    // figures stand.
    if (walk >= 0 && walkTurns <= 1) return true;
    // The carrier's leg: its cost to the facility at its own speed.
    const int ride = carrierRange_->normalCostAt(f.col, f.row);
    const TroopRecord& c = game.troop(country_, carrier_);
    const UnitTypeRecord* ct = game.masterData().unitType(c.unitTypeId);
    const int carrierMove = ct ? ct->packs[std::min<int>(c.pack, armamentPackCount - 1)].normalMove : 0;
    if (ride >= 0 && carrierMove > 0) {
        const int rideTurns = (ride + carrierMove - 1) / carrierMove;
        // The ride replaces the walk only when it saves whole turns; a tie keeps the walk. With 5
        // turns on foot and a ride of cost 12 at 6 points, the answer is 2 turns and cost 12.
        if (walkTurns < 0 || rideTurns < walkTurns) {
            turns = rideTurns;
            cost = ride;
        }
    }
    return walk >= 0 || ride >= 0;
}

bool isHeldByNonEnemy(const VNQCGame& game, int country, int facility)
{
    // An index outside the list, like a facility off the map or an empty hex, counts as not held.
    if (facility < 0 || facility >= static_cast<int>(game.facilities().size())) return false;
    const FacilityRecord& f = game.facility(facility);
    if (!game.isOnMap(f.col, f.row)) return false;
    std::vector<HexOccupant> there;
    game.unitsAt(f.col, f.row, there);
    for (const HexOccupant& o : there) {
        if (o.country == country) continue;
        // Occupants beyond the country numbers count as non-enemies, and testing this first keeps
        // isEnemy from being asked about them.
        if (o.country >= kCountryCount || !game.isEnemy(country, o.country)) return true;
    }
    return false;
}

VNQCThinkObjective::VNQCThinkObjective(VNQCThinkContext& context, int country, int policy)
    : context_(context), game_(context.game), country_(country), policy_(policy)
{
    targetCountry_ = game_.country(country).targetCountry;
}

bool VNQCThinkObjective::isOccupier(const TroopRecord& t) const
{
    if (!VNQCGame::isTroopInUse(t)) return false;
    const UnitTypeRecord* type = game_.masterData().unitType(t.unitTypeId);
    return type && (type->abilities & AbilityOccupation);
}

void VNQCThinkObjective::addEntry(Candidate& c, int facility, int turns, int cost)
{
    // The first slot with 0 is free, which is why facilities are stored plus one. With no free
    // slot the entry is dropped; run avoids this by limiting its list to kEntries.
    for (Entry& e : c.entries)
        if (e.facilityPlusOne == 0) {
            // Turns and cost are held in 16 bits, so larger values stop at 65535 and do not wrap
            // to small, attractive ones.
            e = {static_cast<std::uint16_t>(facility + 1), static_cast<std::uint16_t>(std::clamp(turns, 0, 65535)),
                 static_cast<std::uint16_t>(std::clamp(cost, 0, 65535))};
            return;
        }
}

// False means that the troop found no way to the facility; turns and cost are then left untouched.
bool VNQCThinkObjective::findEntry(const Candidate& c, int facility, int& turns, int& cost)
{
    for (const Entry& e : c.entries)
        if (e.facilityPlusOne == facility + 1) {
            turns = e.turns;
            cost = e.cost;
            return true;
        }
    return false;
}

bool VNQCThinkObjective::carriedFarFromGoal(int troop) const
{
    const TroopRecord& t = game_.troop(country_, troop);
    // Only a troop riding with the transport mark can be held back from a new objective. Any other
    // answers true and stays available to run.
    if (!(t.flags & TroopCarried) || !(t.victoryMarks & VictoryMarkTransport)) return true;
    const int carrier = t.carrierIndex - 1;
    // Both carrier fields count from one. A list of 0 stands for the troop's own country.
    const int carrierList = t.carrierList ? t.carrierList - 1 : country_;
    if (carrier < 0 || carrierList != country_ || carrier >= game_.troopCount(country_)) return true;
    const int fuel = game_.troop(country_, carrier).fuel;
    auto range = troopRange(game_, country_, carrier, fuel / 2, true);
    return range->normalCostAt(t.goalCol, t.goalRow) > fuel / 2;
}

void VNQCThinkObjective::run()
{
    const int n = std::min(game_.troopCount(country_), VNQCThinkWork::kTroopSlots);
    int occupiers = 0;
    for (int i = 0; i < n; ++i) {
        TroopRecord& t = game_.troop(country_, i);
        if (!isOccupier(t)) continue;
        ++occupiers;
        // The old order is copied before the release because orderChanged needs both states to
        // keep the work's record of orders in step.
        const TroopOrder before = t.order;
        VNQCGame::releaseObjective(t);
        context_.work.orderChanged(i, before, t.order);
    }
    std::vector<int> objectives;
    // The order of this list decides who chooses first and what is cut off below. Without a think
    // map it stays empty, and run ends with the old objectives released.
    if (VNQCThinkMap* map = game_.thinkMap()) map->corridor().collectFacilities(game_, objectives, policy_);
    // A facility on which a troop of a side that is no enemy stands can be
    // neither entered nor freed by a fight: a troop sent there would wait
    // beside it for the rest of the game.
    objectives.erase(std::remove_if(objectives.begin(), objectives.end(),
                                    [this](int f) { return isHeldByNonEnemy(game_, country_, f); }),
                     objectives.end());
    // About half the occupiers get an objective: 7 give 4, so of 10 facilities the first 4 remain,
    // and of 3 all remain, as far as kEntries allows.
    const int half = (occupiers + 1) / 2;
    const int count = objectives.empty() ? 0
                      : half < static_cast<int>(objectives.size()) ? std::min(half, kEntries)
                                                                  : std::min<int>(objectives.size(), kEntries);
    objectives.resize(count);
    if (count == 0) return;
    assigned_.assign(game_.facilities().size(), 0);
    candidates_.clear();
    VNQCCommandSession& session = context_.session;
    for (int i = 0; i < n; ++i) {
        const TroopRecord& t = game_.troop(country_, i);
        if (!isOccupier(t) || !isThinkTroopOnMap(t)) continue;
        // A troop that can already occupy where it stands is left to do so and is not sent
        // elsewhere.
        if (session.canOccupy(country_, i, t.col, t.row, true)) continue;
        if (!carriedFarFromGoal(i)) continue;
        Candidate c{};
        c.troop = static_cast<std::uint16_t>(i);
        VNQCReachEstimate reach(context_, country_, i);
        for (int f : objectives) {
            int turns = 0, cost = 0;
            if (reach.estimate(f, turns, cost)) addEntry(c, f, turns, cost);
        }
        candidates_.push_back(c);
    }
    for (int f : objectives) {
        int bestTurns = kNoTurns, bestCost = 0;
        int chosen = -1;
        for (const Candidate& c : candidates_) {
            int turns = 0, cost = 0;
            // A troop with an objective is taken, so no troop is given two facilities in one run.
            if (!findEntry(c, f, turns, cost) || game_.troop(country_, c.troop).objective != 0) continue;
            if (turns >= kNoTurns) continue;
            // Fewer turns win, then lower cost: at 2 turns each, cost 7 beats cost 9. On a full
            // tie the lower troop index stays, since the candidates were collected in that order.
            if (chosen < 0 || turns < bestTurns || (turns == bestTurns && cost < bestCost)) {
                chosen = c.troop;
                bestTurns = turns;
                bestCost = cost;
            }
        }
        // If no free troop reaches the facility it goes without one, and the next facility still
        // has its chance.
        if (chosen < 0) continue;
        // Stored plus one, because 0 means that the troop has no objective.
        game_.troop(country_, chosen).objective = static_cast<std::uint16_t>(f + 1);
        assigned_[f] = 1;
    }
    candidates_.clear();
}
