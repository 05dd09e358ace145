// The Fill phase's service of one troop and the questions that the refill
// and the resupply put to the user from the phase thread.
#pragma once

class VNQCGame;
class VNQCWindowServices;

// A troop on the map refilled by the facility where it stands (with rule 6
// only inside one), then its cargo the same way.
void refillWhereItStands(VNQCGame& game, int list, int index);
// A carried troop repaired by its carrier (rule 48).
void serviceByCarrier(VNQCGame& game, int list, int index);

// The refill question (WMUS_REFILL_QUESTION) and, outside the user's own
// Action phase, the supply question (WMUS_SUPPLY_QUESTION) go to the main
// window with the request's address in wParam and the answer event's in
// lParam; the thread waits until the window answers the event with the
// choice (VNQCGame::answerWindowRequest). The window reads the request
// and never writes it: a game closed during the question has already
// dropped it. In the user's own Action phase the supply choice belongs to
// the supply dialog of the user-interface thread.
enum RefillAnswer { RefillReplenish = 0x01, RefillRepair = 0x02 };
enum SupplyAnswer { SupplyFuel = 0x01, SupplyNormal = 0x02, SupplyEngineer = 0x04, SupplyStock = 0x08 };
void installEconomyQuestions(VNQCGame& game, VNQCWindowServices& windows);
