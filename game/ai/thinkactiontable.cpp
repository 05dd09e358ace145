// The factory of the script's action codes. Codes whose classes belong to
// the action families not built yet create nothing, the way code 36 does:
// the think then goes on with the row's next code.
#include "game/ai/thinkareacontrol.h"
#include "game/ai/thinkattackactions.h"
#include "game/ai/thinkcarrieractions.h"
#include "game/ai/thinkengineering.h"
#include "game/ai/thinkoccupation.h"
#include "game/ai/thinkscript.h"
#include "game/ai/thinksupplyactions.h"
#include "game/ai/thinktransport.h"
#include "game/ai/thinkwatchactions.h"

namespace {

// Builds an action whose constructor takes just the four common arguments and hands it back as the
// base type. The conversion from the derived unique_ptr is sound because the base destructor is
// virtual. The base keeps the context by reference, so the context has to outlive the action. A
// class that needs a further argument can't come through here and calls make_unique itself, as
// codes 18 to 20, 37, 38 and 51 to 53 do.
template <typename Action>
std::unique_ptr<VNQCThinkProcAction> make(VNQCThinkContext& context, int country, int troop, int policy)
{
    return std::make_unique<Action>(context, country, troop, policy);
}

// ---- Occupation and attacks ----

bool isFightActionCode(int code)
{
    // This list has to hold the same codes as the switch in createFightAction. A code listed only
    // here would make hasThinkActionClass answer true while the factory gives null; a code only in
    // the factory would be built though the query denies it.
    switch (code) {
    case 2: case 3: case 11: case 12: case 24: case 25: case 31: case 39: case 42: case 45: case 47: return true;
    default: return false;
    }
}

// Null means only that the code is not in this group. createThinkAction relies on that to try
// createWarAction next, so a null here is not yet a failure.
std::unique_ptr<VNQCThinkProcAction> createFightAction(VNQCThinkContext& context, int code, int country, int troop,
                                                      int policy)
{
    switch (code) {
    case 2: return make<VNQCThinkProcActionOccupyTarget>(context, country, troop, policy);
    case 3: return make<VNQCThinkProcActionObjectiveMarch>(context, country, troop, policy);
    case 11: return make<VNQCThinkProcActionOpportunityAttack>(context, country, troop, policy);
    case 12: return make<VNQCThinkProcActionStrikeFacility>(context, country, troop, policy);
    case 24: return make<VNQCThinkProcActionEmplacement>(context, country, troop, policy);
    case 25: return make<VNQCThinkProcActionOccupyNearest>(context, country, troop, policy);
    case 31: return make<VNQCThinkProcActionJam>(context, country, troop, policy);
    case 39: return make<VNQCThinkProcActionLaunchMissile>(context, country, troop, policy);
    case 42: return make<VNQCThinkProcActionBombardMinefield>(context, country, troop, policy);
    case 45: return make<VNQCThinkProcActionMegaStrike>(context, country, troop, policy);
    case 47: return make<VNQCThinkProcActionBombTarget>(context, country, troop, policy);
    default: return nullptr;
    }
}

// ---- Carriers, supply, transports, engineering, area control ----

bool isWarActionCode(int code)
{
    // Kept equal to the cases of createWarAction, for the same reason as the fight list. False
    // does not mean that the code has no class: code 11, for example, is false here and true in
    // isFightActionCode.
    switch (code) {
    case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 13: case 14: case 15: case 16: case 17: case 18:
    case 19: case 20: case 21: case 22: case 26: case 27: case 28: case 29: case 30: case 32: case 33: case 34:
    case 35: case 37: case 38: case 40: case 41: case 46: case 48: case 49: case 50: case 51: case 52: case 53:
    case 54: case 55:
        return true;
    default:
        return false;
    }
}

// The last group to be asked, so its null is the factory's final answer. Of the codes 1 to 55 only
// 36 gets there without finding a class; 0, negative codes and those above 55 end the same way.
std::unique_ptr<VNQCThinkProcAction> createWarAction(VNQCThinkContext& context, int code, int country, int troop,
                                                    int policy)
{
    switch (code) {
    case 4: return make<VNQCThinkProcActionCarryInfantry>(context, country, troop, policy);
    case 5: return make<VNQCThinkProcActionAssignInfantry>(context, country, troop, policy);
    case 6: return make<VNQCThinkProcActionEscortInfantry>(context, country, troop, policy);
    case 7: return make<VNQCThinkProcActionFrontSector>(context, country, troop, policy);
    case 8: return make<VNQCThinkProcActionResupply>(context, country, troop, policy);
    case 9: return make<VNQCThinkProcActionAutoMove>(context, country, troop, policy);
    case 10: return make<VNQCThinkProcActionGuardFacility>(context, country, troop, policy);
    case 13: return make<VNQCThinkProcActionRaidFacility>(context, country, troop, policy);
    case 14: return make<VNQCThinkProcActionAdvance>(context, country, troop, policy);
    case 15: return make<VNQCThinkProcActionNavalPatrol>(context, country, troop, policy);
    case 16: return make<VNQCThinkProcActionEscortShip>(context, country, troop, policy);
    case 17: return make<VNQCThinkProcActionEscortAirTransport>(context, country, troop, policy);
    // Three codes share one class, and the code itself goes along as a fifth argument so that the
    // object can tell which of them it was built for.
    case 18: case 19: case 20: return std::make_unique<VNQCThinkProcActionAccompany>(context, country, troop, policy, code);
    case 21: return make<VNQCThinkProcActionRebase>(context, country, troop, policy);
    case 22: return make<VNQCThinkProcActionReplenish>(context, country, troop, policy);
    case 26: return make<VNQCThinkProcActionBridge>(context, country, troop, policy);
    case 27: return make<VNQCThinkProcActionTransportPlan>(context, country, troop, policy);
    case 28: return make<VNQCThinkProcActionBoardTransport>(context, country, troop, policy);
    case 29: return make<VNQCThinkProcActionTransportRun>(context, country, troop, policy);
    case 30: return make<VNQCThinkProcActionTransportReturn>(context, country, troop, policy);
    case 32: return make<VNQCThinkProcActionSupply>(context, country, troop, policy);
    case 33: return make<VNQCThinkProcActionSabotage>(context, country, troop, policy);
    case 34: return make<VNQCThinkProcActionRestore>(context, country, troop, policy);
    case 35: return make<VNQCThinkProcActionSupplyLine>(context, country, troop, policy);
    // The last argument is all that tells the two merge codes apart, and it runs against their
    // order: 37 passes 2 and 38 passes 1.
    case 37: return std::make_unique<VNQCThinkProcActionMerge>(context, country, troop, policy, 2);
    case 38: return std::make_unique<VNQCThinkProcActionMerge>(context, country, troop, policy, 1);
    case 40: return make<VNQCThinkProcActionClearMinesHere>(context, country, troop, policy);
    case 41: return make<VNQCThinkProcActionClearMinefield>(context, country, troop, policy);
    case 46: return make<VNQCThinkProcActionDemolish>(context, country, troop, policy);
    case 48: return make<VNQCThinkProcActionStrikePosition>(context, country, troop, policy);
    case 49: return make<VNQCThinkProcActionHomeGuard>(context, country, troop, policy);
    case 50: return make<VNQCThinkProcActionLeaveFacility>(context, country, troop, policy);
    case 51: return std::make_unique<VNQCThinkProcActionCollectPassengers>(context, country, troop, policy, TransportLandingShip);
    // Codes 51 to 53 build the same class and differ only in the transport kind handed to it.
    case 52: return std::make_unique<VNQCThinkProcActionCollectPassengers>(context, country, troop, policy, TransportShip);
    case 53: return std::make_unique<VNQCThinkProcActionCollectPassengers>(context, country, troop, policy, TransportAircraft);
    case 54: return make<VNQCThinkProcActionGoalHex>(context, country, troop, policy);
    case 55: return make<VNQCThinkProcActionTemporaryBase>(context, country, troop, policy);
    default: return nullptr;
    }
}

}  // namespace

// Builds a new action for the code, owned by the caller, or gives null, which the caller has to
// check for. Country, troop and policy are passed on unchecked. No ranges are set here: they are
// given through setRanges, and run comes after that.
std::unique_ptr<VNQCThinkProcAction> createThinkAction(VNQCThinkContext& context, int code, int country, int troop,
                                                      int policy)
{
    switch (code) {
    case 1: return make<VNQCThinkProcActionPatrol>(context, country, troop, policy);
    case 23: return make<VNQCThinkProcActionRadarPicket>(context, country, troop, policy);
    case 43: return make<VNQCThinkProcActionCivilGoal>(context, country, troop, policy);
    case 44: return make<VNQCThinkProcActionCivilWander>(context, country, troop, policy);
    default:
        // The two groups share no code, so the order of asking does not change the result. Were a
        // code put into both, the fight class would win and the other case would never be reached.
        if (auto action = createFightAction(context, code, country, troop, policy)) return action;
        return createWarAction(context, code, country, troop, policy);
    }
}

// Answers from the code alone, without a context, a troop or an object being built. The four codes
// compared here repeat the cases that createThinkAction handles itself, so a case added there
// needs adding here too. Code 38 passes the first six tests as false and is found by
// isWarActionCode; code 36 fails them all.
bool hasThinkActionClass(int code)
{
    return code == 1 || code == 23 || code == 43 || code == 44 || isFightActionCode(code) || isWarActionCode(code);
}
