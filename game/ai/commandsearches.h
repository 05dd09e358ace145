// Area searches of the troop commands: the troops a troop can attack, the
// hexes where it can destroy something, where its projectile can be fired
// and the points of an indirect ground attack. The command tests of the
// command session decide each hex; these walk the area around a hex.
#pragma once

#include "game/ai/hexareawalker.h"
#include "game/data/troopref.h"

#include <memory>
#include <vector>

class VNQCCommandSession;
class VNQCMoveRange;

// Command 1: every unit within the troop's longest loaded weapon range of
// the hex that the troop could attack from it. Torpedoes reach along water
// only: their own range follows the sea from the troop's hex.
class VNQCAttackTargetSearch : public VNQCHexAreaWalker {
public:
    VNQCAttackTargetSearch(VNQCCommandSession& session, int country, int troop, int col, int row, bool afterMoving);
    ~VNQCAttackTargetSearch() override;
    // Centred on the hex given to the constructor.
    void run();
    const std::vector<TroopRef>& targets() const { return targets_; }

protected:
    void visit(int col, int row) override;

private:
    VNQCCommandSession& session_;
    std::vector<TroopRef> targets_;
    int country_;
    int troop_;
    int col_;
    int row_;
    bool afterMoving_;
    std::unique_ptr<VNQCMoveRange> torpedoRange_;
};

// Command 5: the hexes the destroy action has a target on, within the
// troop's longest bombing range (a weapon slot's range for the weapon form;
// a weapon that does not fire directly never reaches the next hex). The
// probe ends at the first.
class VNQCDestroyTargetSearch : public VNQCHexAreaWalker {
public:
    VNQCDestroyTargetSearch(VNQCCommandSession& session, int country, int troop, int col, int row, bool afterMoveOnly,
                            int slot = -1, bool probe = false);
    void run();

protected:
    void visit(int col, int row) override;

private:
    VNQCCommandSession& session_;
    int country_;
    int troop_;
    int col_;
    int row_;
    bool afterMoveOnly_;
    int slot_;
    bool probe_;
};

// The flight of a projectile of the unit type fired from the hex: its range
// over its initial pack's normal move, which points answers; none (points
// 0) without the unit type.
std::unique_ptr<VNQCMoveRange> projectileRange(VNQCGame& game, int country, int typeId, int col, int row, int& points);

// Command 2: the hexes a projectile of the unit type fired from the hex can
// strike. Mode 0 any hex to fire at (the first ends the walk), 1 the
// facilities and pillboxes of countries at war with the firer, 2 also
// neutral ones and, with rule 23, allied ones.
class VNQCFireTargetSearch : public VNQCHexAreaWalker {
public:
    VNQCFireTargetSearch(VNQCCommandSession& session, int country, int projectileType, int col, int row, int mode);
    ~VNQCFireTargetSearch() override;
    void run();
    void setMarkOnly(bool on) { markOnly_ = on; }
    int acceptedCount() const { return accepted_; }

protected:
    void visit(int col, int row) override;
    void result() override
    {
        if (mode_ == 1) sortHitsByValue();
    }

private:
    bool accepts(int col, int row) const;

    VNQCCommandSession& session_;
    int country_;
    int projectileType_;
    int col_;
    int row_;
    int mode_;
    int points_ = 0;
    std::unique_ptr<VNQCMoveRange> range_;
    bool markOnly_ = false;
    int accepted_ = 0;
};

// Rule 46: a point the troop could attack indirectly (its builder sets the
// rings from 2 to the troop's longest usable range).
class VNQCGroundAttackHexSearch : public VNQCHexAreaWalker {
public:
    VNQCGroundAttackHexSearch(VNQCCommandSession& session, int country, int troop);
    void setMarkOnly(bool on) { markOnly_ = on; }
    bool found() const { return found_; }

protected:
    void visit(int col, int row) override;

private:
    VNQCCommandSession& session_;
    bool found_ = false;
    int country_;
    int troop_;
    bool markOnly_ = false;
};
