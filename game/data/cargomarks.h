// Whether a carrier holds, anywhere in its cargo, a troop with a victory
// condition (a key troop or a transport troop): the disband question of
// the map and of the troop list warns of it.
#pragma once

class VNQCGame;
struct TroopRecord;

bool carriesMarkedTroop(const VNQCGame& game, const TroopRecord& carrier, int carrierList);
