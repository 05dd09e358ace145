// Whether a carrier holds, anywhere in its cargo, a troop with a victory
// condition (a key troop or a transport troop), and the disband question
// of the map and of the troop list that warns of it.
#pragma once

class VNQCGame;
struct TroopRecord;

bool carriesMarkedTroop(const VNQCGame& game, const TroopRecord& carrier, int carrierList);
// The question before a troop of the list is disbanded: it warns of the
// list's last troop, of a victory condition on the troop or in its cargo.
const char* disbandQuestion(const VNQCGame& game, const TroopRecord& troop, int list);
