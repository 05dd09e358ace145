// The battle confirmation over the rules' own odds: the game's battle pair
// read into the dialog's sides, the odds recomputed by the rules for every
// weapon the user picks, and the chosen weapon written back into the pair.
#pragma once

#include "game/infowin/battleconfirm.h"

struct BattlePair;
class VNQCGame;
class ktCWindow;

// The dialog's view of a pair (the odds and expected hits as the rules
// compute them) and the pair with the sides' chosen slots of odds.
VNQCBattleOdds battleOddsOfPair(const VNQCGame& game, const BattlePair& pair);
void applyChosenSlots(BattlePair& pair, const VNQCBattleOdds& odds);

// Odds from the rules for the weapon slots the dialog holds: computeOdds on
// a copy of base, so the game's own pair is never touched.
VNQCBattleOddsSource rulesBattleOddsSource(const VNQCGame& game, const BattlePair& base);
// The hits the dialog expects with lowered firing strengths.
VNQCExpectedHitsSource rulesExpectedHitsSource(const VNQCGame& game);

// Runs the confirmation modally on the calling thread over pair (the
// user's attack, an interception, a counter-attack); on 1 the pair holds
// the weapons chosen, and animate (when given) whether the user asked to
// watch the battle. Answers 1 to go ahead, 0 not.
int confirmBattle(ktCWindow* owner, VNQCGame& game, BattlePair& pair, int afterMoving, int mode,
                  bool* animate = nullptr);
