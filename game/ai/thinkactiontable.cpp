// The factory of the script's action codes. Codes whose classes belong to
// the action families not built yet create nothing, the way code 36 does:
// the think then goes on with the row's next code.
#include "game/ai/thinkattackactions.h"
#include "game/ai/thinkoccupation.h"
#include "game/ai/thinkscript.h"
#include "game/ai/thinkwatchactions.h"

namespace {

template <typename Action>
std::unique_ptr<VNQCThinkProcAction> make(VNQCThinkContext& context, int country, int troop, int policy)
{
    return std::make_unique<Action>(context, country, troop, policy);
}

// ---- Occupation and attacks ----

bool isFightActionCode(int code)
{
    switch (code) {
    case 2: case 3: case 11: case 12: case 24: case 25: case 31: case 39: case 42: case 45: case 47: return true;
    default: return false;
    }
}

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

}  // namespace

std::unique_ptr<VNQCThinkProcAction> createThinkAction(VNQCThinkContext& context, int code, int country, int troop,
                                                      int policy)
{
    switch (code) {
    case 1: return make<VNQCThinkProcActionPatrol>(context, country, troop, policy);
    case 23: return make<VNQCThinkProcActionRadarPicket>(context, country, troop, policy);
    case 43: return make<VNQCThinkProcActionCivilGoal>(context, country, troop, policy);
    case 44: return make<VNQCThinkProcActionCivilWander>(context, country, troop, policy);
    default: return createFightAction(context, code, country, troop, policy);
    }
}

bool hasThinkActionClass(int code)
{
    return code == 1 || code == 23 || code == 43 || code == 44 || isFightActionCode(code);
}
