#include "game/ai/thinkranges.h"

#include "game/data/game.h"
#include "game/rules/commandsession.h"

VNQCThinkRangeSet::VNQCThinkRangeSet(VNQCGame& game, const VNQCCommandSession& session, int country, int troopIndex,
                                     int passIndex)
    : troop(troopIndex), pass(passIndex), game_(game), session_(session),
      a_{VNQCMoveRange(game, country, troopIndex)}, b_{VNQCMoveRange(game, country, troopIndex)},
      c_{VNQCMoveRange(game, country, troopIndex)}
{
    const TroopRecord& t = game.troop(country, troopIndex);
    col_ = t.col;
    row_ = t.row;
    fuel_ = t.fuel;
    unitTypeId_ = t.unitTypeId;
}

bool VNQCThinkRangeSet::fits(int troopIndex, int passIndex) const
{
    return troop == troopIndex && pass == passIndex && !hasMoved() &&
           game_.troop(a_.range.country(), troop).unitTypeId == unitTypeId_;
}

bool VNQCThinkRangeSet::hasMoved() const
{
    const TroopRecord& t = game_.troop(a_.range.country(), troop);
    return t.col != col_ || t.row != row_ || t.fuel != fuel_;
}

void VNQCThinkRangeSet::dropOutdated()
{
    for (Kept* kept : {&a_, &b_, &c_})
        if (kept->commandsSeen != session_.finishedCommands()) kept->built = false;
}

VNQCMoveRange* VNQCThinkRangeSet::build(Kept& kept, bool withUnits, bool forThink)
{
    if (kept.built) return &kept.range;
    VNQCMoveRange& r = kept.range;
    r.setMovementPoints(fuel_);
    // Range C looks past the troops: no unit marks.
    r.setMarkUnits(withUnits);
    r.setMarksInWindowOnly(withUnits);
    r.setSecondPass(true);
    r.setAvoidMinefields(true);
    r.setThinkMapFilter(forThink);
    r.compute();
    if (forThink) r.markTargets(false);
    kept.built = true;
    kept.commandsSeen = session_.finishedCommands();
    ++computations_;
    return &r;
}

// A: what the troop reaches through the map analysis' open hexes, with its
// targets marked; B: the same over every hex; C: B without the troops.
VNQCMoveRange* VNQCThinkRangeSet::rangeA() { return build(a_, true, true); }
VNQCMoveRange* VNQCThinkRangeSet::rangeB() { return build(b_, true, false); }
VNQCMoveRange* VNQCThinkRangeSet::rangeC() { return build(c_, false, false); }
