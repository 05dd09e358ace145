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

void VNQCThinkRangeSet::built(Kept& kept)
{
    kept.built = true;
    kept.commandsSeen = session_.finishedCommands();
    ++computations_;
}

VNQCMoveRange* VNQCThinkRangeSet::rangeA()
{
    if (!a_.built) {
        VNQCMoveRange& a = a_.range;
        a.setMovementPoints(fuel_);
        a.setMarkUnits(true);
        a.setMarksInWindowOnly(true);
        a.setSecondPass(true);
        a.setAvoidMinefields(true);
        a.setThinkMapFilter(true);
        a.compute();
        a.markTargets(false);
        built(a_);
    }
    return &a_.range;
}

VNQCMoveRange* VNQCThinkRangeSet::rangeB()
{
    if (!b_.built) {
        VNQCMoveRange& b = b_.range;
        b.setMovementPoints(fuel_);
        b.setMarkUnits(true);
        b.setMarksInWindowOnly(true);
        b.setSecondPass(true);
        b.setAvoidMinefields(true);
        b.compute();
        built(b_);
    }
    return &b_.range;
}

VNQCMoveRange* VNQCThinkRangeSet::rangeC()
{
    if (!c_.built) {
        VNQCMoveRange& c = c_.range;
        c.setMovementPoints(fuel_);
        c.setSecondPass(true);
        c.setAvoidMinefields(true);
        c.compute();
        built(c_);
    }
    return &c_.range;
}
