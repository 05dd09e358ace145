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

// A troop's range searches kept from one pass of the think to the next
// (and from one row to the next), A, B and C: a range whose search reads
// the same hexes alike is laid out again instead of searched. Most troops
// of a large map stand where nothing their search reads has changed since
// their last row.
struct VNQCThinkKeptRanges {
    VNQCMoveRange::KeptSearch searches[3];
    std::size_t bytes() const { return searches[0].bytes() + searches[1].bytes() + searches[2].bytes(); }
};

// What the kept ranges did, over every think of the process, for the
// check and the benchmarks.
struct VNQCThinkRangeReuse {
    std::uint64_t builds = 0;    // searched
    std::uint64_t reused = 0;    // the search laid out again from a kept one
    std::uint64_t checked = 0;   // with the check, built afresh as well
    std::uint64_t differed = 0;  // with the check, the search found otherwise
};

class VNQCThinkRangeSet : public VNQCThinkRangeProvider {
public:
    // The key is taken from the troop as it stands. kept: the troop's
    // kept ranges, or null for none.
    VNQCThinkRangeSet(VNQCGame& game, const VNQCCommandSession& session, int country, int troop, int pass,
                      VNQCThinkKeptRanges* kept = nullptr);

    // Off: every range is searched again (no search is kept). The check:
    // every range whose search was laid out again is built afresh as well
    // and compared, the counts in reuse().
    static void setKeeping(bool on);
    static void setCheck(bool on);
    static VNQCThinkRangeReuse reuse();
    static void resetReuse();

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
    VNQCMoveRange* build(Kept& kept, int which, bool withUnits, bool forThink);
    void configure(VNQCMoveRange& r, bool withUnits, bool forThink) const;

    VNQCGame& game_;
    const VNQCCommandSession& session_;
    int col_, row_, fuel_, unitTypeId_;
    Kept a_, b_, c_;
    VNQCThinkKeptRanges* store_;
    int computations_ = 0;
};
