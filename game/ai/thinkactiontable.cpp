// The factory of the script's action codes. Codes whose classes belong to
// the action families not built yet create nothing, the way code 36 does:
// the think then goes on with the row's next code.
#include "game/ai/thinkscript.h"
#include "game/ai/thinkwatchactions.h"

namespace {

template <typename Action>
std::unique_ptr<VNQCThinkProcAction> make(VNQCThinkContext& context, int country, int troop, int policy)
{
    return std::make_unique<Action>(context, country, troop, policy);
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
    default: return nullptr;
    }
}

bool hasThinkActionClass(int code)
{
    return code == 1 || code == 23 || code == 43 || code == 44;
}
