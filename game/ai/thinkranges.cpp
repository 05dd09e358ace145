/*
 * Holds one troop's three movement ranges and computes each only when it is asked for. The three
 * getters go through build, which sets the range up, searches it or lays out a kept search, and
 * notes how many commands the session had finished. A set can serve again only while fits holds,
 * and dropOutdated must run before it is handed on, because build returns a range marked as built
 * without testing its age. All sets share one group of counters behind a mutex.
 */
#include "game/ai/thinkranges.h"

#include "game/data/game.h"
#include "game/rules/commandsession.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<bool> keeping{true};
std::atomic<bool> checking{false};
std::mutex reuseLock;
VNQCThinkRangeReuse reuseCounts;

// Each call locks on its own, so reuse() can see a reused search counted before its check is.
void count(std::uint64_t VNQCThinkRangeReuse::*field, std::uint64_t n = 1)
{
    std::lock_guard<std::mutex> hold(reuseLock);
    reuseCounts.*field += n;
}

}  // namespace

void VNQCThinkRangeSet::setKeeping(bool on) { keeping = on; }
void VNQCThinkRangeSet::setCheck(bool on) { checking = on; }

VNQCThinkRangeReuse VNQCThinkRangeSet::reuse()
{
    std::lock_guard<std::mutex> hold(reuseLock);
    return reuseCounts;
}

void VNQCThinkRangeSet::resetReuse()
{
    std::lock_guard<std::mutex> hold(reuseLock);
    reuseCounts = {};
}

// The keeping switch is read once here, so a later setKeeping does not alter this set. Position,
// fuel and type are copied for comparison with the live record.
VNQCThinkRangeSet::VNQCThinkRangeSet(VNQCGame& game, const VNQCCommandSession& session, int country, int troopIndex,
                                     int passIndex, VNQCThinkKeptRanges* kept)
    : troop(troopIndex), pass(passIndex), game_(game), session_(session),
      a_{VNQCMoveRange(game, country, troopIndex)}, b_{VNQCMoveRange(game, country, troopIndex)},
      c_{VNQCMoveRange(game, country, troopIndex)}, store_(keeping ? kept : nullptr)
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
    // Only the flag is cleared. The next build computes into the same object, so a pointer handed
    // out earlier then shows the new result.
    for (Kept* kept : {&a_, &b_, &c_})
        if (kept->commandsSeen != session_.finishedCommands()) kept->built = false;
}

void VNQCThinkRangeSet::configure(VNQCMoveRange& r, bool withUnits, bool forThink) const
{
    r.setMovementPoints(fuel_);
    // Range C looks past the troops: no unit marks.
    r.setMarkUnits(withUnits);
    r.setMarksInWindowOnly(withUnits);
    r.setSecondPass(true);
    r.setAvoidMinefields(true);
    r.setThinkMapFilter(forThink);
}

VNQCMoveRange* VNQCThinkRangeSet::build(Kept& kept, int which, bool withUnits, bool forThink)
{
    if (kept.built) return &kept.range;
    VNQCMoveRange& r = kept.range;
    configure(r, withUnits, forThink);
    const auto search = [&](VNQCMoveRange& range, VNQCMoveRange::KeptSearch* from) {
        range.compute(from);
        if (forThink) range.markTargets(false);
    };
    // Each range has its own slot because the three are configured differently.
    VNQCMoveRange::KeptSearch* keptSearch = store_ ? &store_->searches[which] : nullptr;
    search(r, keptSearch);
    if (keptSearch && keptSearch->reused()) {
        count(&VNQCThinkRangeReuse::reused);
        if (checking) {
            // The fresh range gets the same setup and target marking but no kept search, so a
            // difference can only come from the reuse.
            VNQCMoveRange fresh(game_, r.country(), troop);
            configure(fresh, withUnits, forThink);
            search(fresh, nullptr);
            count(&VNQCThinkRangeReuse::checked);
            if (!fresh.sameResult(r)) count(&VNQCThinkRangeReuse::differed);
        }
    } else {
        ++computations_;
        count(&VNQCThinkRangeReuse::builds);
    }
    kept.built = true;
    kept.commandsSeen = session_.finishedCommands();
    return &r;
}

// A: what the troop reaches through the map analysis' open hexes, with its
// targets marked; B: the same over every hex; C: B without the troops.
VNQCMoveRange* VNQCThinkRangeSet::rangeA() { return build(a_, 0, true, true); }
VNQCMoveRange* VNQCThinkRangeSet::rangeB() { return build(b_, 1, true, false); }
VNQCMoveRange* VNQCThinkRangeSet::rangeC() { return build(c_, 2, false, false); }
