// The three movement ranges the think prepares for one troop at one
// position and budget. Each is built when an action first asks for it. A
// range built before a command ended is dropped when the set is handed to
// the next action: any move, fight, build or mine clearing may change what
// a range reads (the troops and their zones, the marks, the minefields, the
// terrain), and every such change of the computer's turn comes through a
// command. Within one action the ranges stay as the action found them.
#pragma once

#include "game/ai/thinkaction.h"
#include "game/rules/moverange.h"

#include <cstdint>

class VNQCGame;
class VNQCCommandSession;

class VNQCThinkRangeSet : public VNQCThinkRangeProvider {
public:
    // The key is taken from the troop as it stands.
    VNQCThinkRangeSet(VNQCGame& game, const VNQCCommandSession& session, int country, int troop, int pass);

    VNQCMoveRange* rangeA() override;
    VNQCMoveRange* rangeB() override;
    VNQCMoveRange* rangeC() override;

    // The troop still stands where, with the fuel and type, the set was
    // made for, in the same pass.
    bool fits(int troop, int pass) const;
    bool hasMoved() const;
    // Before the set goes to an action: the ranges a command has outdated
    // are built again when next asked for.
    void dropOutdated();
    // Searches run so far, for the tests.
    int computations() const { return computations_; }

    const int troop;
    const int pass;
    std::uint64_t lastUse = 0;

private:
    struct Kept {
        VNQCMoveRange range;
        bool built = false;
        std::uint64_t commandsSeen = 0;
    };
    // Builds the range unless it is built: units marked (in the range's
    // window only) or not; the map analysis' filter and the target marks of
    // the think's range A or not.
    VNQCMoveRange* build(Kept& kept, bool withUnits, bool forThink);

    VNQCGame& game_;
    const VNQCCommandSession& session_;
    int col_, row_, fuel_, unitTypeId_;
    Kept a_, b_, c_;
    int computations_ = 0;
};
