// What the war actions of the think share: the standing-order kinds they
// write, the rules they read, the tests of a troop that several families
// ask (alive, its fuel capacity, its transport kind), the order-holder
// counts over the turn's order index, and the small searches a plan needs
// (the nearest service facility, a step toward a far goal).
#pragma once

#include "game/ai/thinkaction.h"
#include "game/data/hexgrid.h"
#include "game/data/rulenumbers.h"

#include <cstdint>
#include <vector>

class VNQCThinkRegionMap;
struct ThinkRegionInfo;

// Order kinds of the carrier, escort, supply, transport, engineering and
// area-control actions.
enum ThinkWarOrderKind : std::uint8_t {
    OrderRideToFacility = 4,
    OrderCarryPassenger = 5,
    OrderEscortInfantry = 6,
    OrderFrontSector = 7,
    OrderRefuelAtFacility = 8,
    OrderGuardFacility = 10,
    OrderPresenceAtFacility = 12,
    OrderNavalPatrol = 13,
    OrderEscortShip = 14,
    OrderEscortAirTransport = 15,
    OrderAccompanyLeader = 16,
    OrderRebase = 17,
    OrderReplenish = 18,
    OrderBridge = 21,
    OrderTransportLeg = 22,
    OrderPassenger = 23,
    OrderSupplyTroop = 25,
    OrderAirDrop = 26,
    OrderSabotage = 27,
    OrderRestoreFacility = 28,
    OrderSupplyLine = 29,
    OrderRefuelFromTroop = 30,
    OrderMineClearing = 31,
    OrderTransportUnloaded = 32,
    OrderStrikePosition = 33,
    OrderCollectPassengers = 35,
    OrderTemporaryBase = 36,
};

// Rule numbers these actions read that the rules' own table does not name.

// Unit-type codes the war actions tell apart.
enum ThinkWarUnitCode : int {
    CodeInterceptor = 0, CodeFighter = 1, CodeFighterAttacker = 2, CodeVtol = 4, CodeTransportPlane = 10,
    CodeAttackHelicopter = 13, CodeMainTank = 19, CodeTankDestroyer = 23, CodeInfantry = 37, CodeEngineer = 38,
    CodeWarshipFirst = 40, CodeWarshipLast = 46, CodeCarrier = 48, CodeHelicopterCarrier = 49, CodeLandingShip = 50,
    CodeHovercraft = 51, CodeTransportShip = 52,
};

// Transport kinds, the same bits as a region's features.
enum ThinkTransportKind : int {
    TransportLandingShip = 0x04, TransportShip = 0x08, TransportAircraft = 0x10, TransportHovercraft22 = 0x20,
    TransportHovercraft = 0x40,
};

// The order word that packs a hex as bytes (column low, row high).
inline std::uint16_t packHexBytes(int col, int row)
{
    return static_cast<std::uint16_t>((col & 0xFF) | ((row & 0xFF) << 8));
}
inline HexPoint unpackHexBytes(int word)
{
    return {word & 0xFF, (word >> 8) & 0xFF};
}
// The command argument that packs a hex as words (column low half, row high).
inline int packHexWords(int col, int row)
{
    return static_cast<int>((static_cast<std::uint32_t>(row & 0xFFFF) << 16) | static_cast<std::uint32_t>(col & 0xFFFF));
}

// A troop of the list that the actions may plan with: its index is in the
// list and the record is alive on the map.
bool isThinkTroopAlive(const VNQCGame& game, int list, int troop);
const UnitTypeRecord* thinkUnitType(const VNQCGame& game, const TroopRecord& t);
// The fuel of the troop's current pack in its unit type; never 0, so that
// shares of it can be divided by.
int thinkFuelCapacity(const VNQCGame& game, const TroopRecord& t);
// The normal move of the unit type's pack (0 when the pack is out of range).
int packNormalMove(const UnitTypeRecord& type, int pack);
// The transport-kind bit of the troop's unit type (0 for none).
int thinkTransportKind(const UnitTypeRecord& type);
// A region whose facilities or hostile units give work (region id from 1).
bool isThinkRegionActive(const VNQCThinkRegionMap& map, int region);
// The region id of the hex, 0 none or off the map.
int thinkRegionAt(const VNQCGame& game, int col, int row);
// The normal move of the troop's current armament pack; 0 without a unit type.
int thinkNormalMove(const VNQCGame& game, const TroopRecord& t);

// A carried troop riding to its goal (a ride not yet delivered, or a
// passenger of a transport): it leaves its carrier only when set down, so
// the other actions plan nothing for it.
bool ridesToGoal(const VNQCGame& game, int country, int troop);

// Own troops holding an order of the kind on the target; with code >= 0
// only those of that unit-type code.
int countOrderHolders(VNQCThinkContext& context, int country, int kind, int target, int code = -1, int except = -1);
// Clears every order of the kinds that names the troop as its target.
void releaseOrdersNaming(VNQCThinkContext& context, int country, int troop, std::initializer_list<int> kinds);
// The enemies of the country, else its peace partners, in random order.
std::vector<int> hostileCountriesShuffled(VNQCGame& game, int country);

// The reachable facility (cheapest on the range, within points) where the
// troop can refuel (and rearm when asked); -1 none. cost gets its cost.
int findServiceFacility(VNQCGame& game, int country, int troop, const VNQCMoveRange& range, int points, bool rearm,
                        int* cost = nullptr);
// The least one step of the movement type costs on any terrain, with a
// road or without: no path of k steps costs less than k times it (0: the
// type steps nowhere).
int cheapestMoveStep(const VNQCGame& game, int movementType);
// The most hexes a path within the points can cross at that step's cost
// (0 when the type steps nowhere or the points are spent): a hex further
// away is out of reach whatever the terrain between.
inline int hexesWithin(int cheapestStep, int points)
{
    return cheapestStep > 0 ? (points > 0 ? points : 0) / cheapestStep : 0;
}
// What can be told of findServiceFacility's answer before the troop's range
// is built: whether any facility of the kind can lie within the points (hex
// distance times the cheapest step, a cost no path undercuts), and the
// first such facility on the troop's own hex, the cheapest of all at cost 0
// (-1: none there).
struct ServiceFacilityEstimate {
    bool anyWithin = false;
    int here = -1;
};
ServiceFacilityEstimate estimateServiceFacility(VNQCGame& game, int country, int troop, int points, bool rearm);
// Whether a carried aircraft may leave its carrier to act: only when the
// carrier runs short of fuel or is not an aircraft carrier at all.
bool carriedAirMayAct(VNQCGame& game, int country, int troop);
// This turn's step on the way the range traces to the goal: a random free
// hex of the nearest ring around the farthest hex of the way the move
// allowance covers (within as many rings as that hex is steps away), each
// reachable within the allowance. (-1, -1) when the troop cannot move, the
// range has no way to the goal or no such hex is free. With a reference
// country, a step that does not bring the troop nearer that country's
// start is its own hex.
HexPoint stepToward(VNQCGame& game, int country, int troop, const VNQCMoveRange& range, int goalCol, int goalRow,
                    int referenceCountry = -1);

// A range as the think builds range A for a troop: the troop's fuel as
// points, units marked, the zone-of-control pass, minefields avoided and,
// with openHexFilter, the map analysis' open-hex restriction.
void prepareThinkRange(VNQCMoveRange& range, int points, bool openHexFilter);
// Moves another troop of the country (a passenger getting on or off) with
// ranges of its own: the common move-and-act search toward the hex with
// the goal type. False when the troop cannot act.
bool moveThinkTroop(VNQCThinkContext& context, int country, int troop, int policy, int col, int row, int goalType,
                    int argA = 0, int argB = 0);
