// The special actions of troops (destroy, jam, restore, reinforce, bridge,
// and the tests of civil transport and unloading next door), each an
// object built for one question or one execution on behalf of one troop;
// and the executions on the selected troop of the commands that change the
// shape of troops or of the map (merge, split, pillbox, temporary base, mine
// clearing, civil transport, transport delivery), of store, load and the
// changes of arms, transform and supply.
#pragma once

#include "game/data/hexgrid.h"

#include <memory>
#include <vector>

class VNQCCommandSession;
class VNQCGame;
struct TroopRecord;
struct UnitTypeRecord;

class VNQCTroopAction {
public:
    VNQCTroopAction(VNQCGame& game, VNQCCommandSession& session, int list, int index);
    virtual ~VNQCTroopAction() = default;

    virtual bool canDo(int /*col*/, int /*row*/, bool /*afterMove*/) { return false; }
    virtual bool canDoAt(int col, int row, bool afterMove) { return canDo(col, row, afterMove); }
    virtual void execute(int /*arg1*/, int /*arg2*/) {}

    // Building notices are shown while the option asks for them and the
    // main window can be seen.
    bool noticesShown() const;
    // The blast of a hit on the map (with the bombing animation option) and,
    // for what the hit destroyed, the destruction sound and the long blast.
    void showBlast(int col, int row);
    void showFinalBlast(int col, int row);

protected:
    TroopRecord& troop() const;
    const UnitTypeRecord* type() const;
    bool isBlockedAt(int col, int row) const;
    bool hasTypeFlag(unsigned flag) const;
    void gainExperienceForMembers();
    // The hex itself after its six neighbours.
    std::vector<HexPoint> neighboursThenSelf(int col, int row) const;
    // Breaks what standing on a hex with the owner owner (country code) or
    // in a peace partner's unowned land violates.
    void breakTreatiesOver(int owner, int col, int row);

    VNQCGame& game_;
    VNQCCommandSession& session_;
    int list_;
    int index_;
    int country_;
};

class VNQCActionDestroy : public VNQCTroopAction {
public:
    using VNQCTroopAction::VNQCTroopAction;
    bool canDo(int col, int row, bool afterMove) override;
    void execute(int packedHex, int slot) override;
    void collectTargetHexes(std::vector<HexPoint>& out, int col, int row) const;
    bool isTargetHex(int col, int row) const;
    void demolishPillboxAndRoad(int col, int row);

private:
    void destroyFacility(int col, int row, int damage, bool missile, int slot);
    void damageMapObject(int col, int row, int damage, int category);
    void removeRoad(int col, int row);
    void killGroundTroop(int col, int row);
    void useShot(int slot, bool missile);
};

class VNQCActionJam : public VNQCTroopAction {
public:
    using VNQCTroopAction::VNQCTroopAction;
    bool canDo(int col, int row, bool afterMove) override;
    void execute(int arg1, int arg2) override;
};

class VNQCActionRestore : public VNQCTroopAction {
public:
    using VNQCTroopAction::VNQCTroopAction;
    bool canDo(int col, int row, bool afterMove) override;
    void execute(int col, int row) override;
    void collectTargetHexes(std::vector<HexPoint>& out, int col, int row) const;
};

class VNQCActionReinforce : public VNQCTroopAction {
public:
    using VNQCTroopAction::VNQCTroopAction;
    bool canDo(int col, int row, bool afterMove) override;
    void execute(int col, int row) override;
    void collectTargetHexes(std::vector<HexPoint>& out, int col, int row) const;
};

class VNQCActionBridge : public VNQCTroopAction {
public:
    using VNQCTroopAction::VNQCTroopAction;
    bool canDo(int col, int row, bool afterMove) override;
    void execute(int packedBridgeHex, int packedFarBank) override;
    bool canBridgeAt(int col, int row) const;
    void collectBridgeHexes(std::vector<HexPoint>& out, int col, int row) const;
};

class VNQCActionCivilTransport : public VNQCTroopAction {
public:
    using VNQCTroopAction::VNQCTroopAction;
    bool canDo(int col, int row, bool afterMove) override;
    void collectTargetHexes(std::vector<HexPoint>& out, int col, int row) const;
};

class VNQCActionUnloadAdjacent : public VNQCTroopAction {
public:
    using VNQCTroopAction::VNQCTroopAction;
    bool canDo(int col, int row, bool afterMove) override;
    void collectTargetHexes(std::vector<HexPoint>& out, int col, int row) const;
};

// The action object of a special command, none for the other commands.
std::unique_ptr<VNQCTroopAction> makeTroopAction(VNQCGame& game, VNQCCommandSession& session, int command, int list,
                                                 int index);

// The possible far banks of a bridge at (bridgeCol, bridgeRow) built from
// (col, row): the three neighbours across from the builder.
void collectOppositeNeighbours(const VNQCGame& game, std::vector<HexPoint>& out, int bridgeCol, int bridgeRow, int col,
                               int row);
// The direction from a to its neighbour b, -1 when b is no neighbour.
int neighbourDirection(const VNQCGame& game, HexPoint a, HexPoint b);
// The graphic of a temporary bridge entered from direction entry and left
// towards exit.
int temporaryBridgeGraphic(int entry, int exit);

// ---- Executions on a troop of the running command ----

// Experience for the troop's members (small: a little; large: a launch),
// with the level-change effect when its level changed.
enum class ExperienceGain { Members, Small, Large };
void gainExperienceShown(VNQCCommandSession& session, int list, int index, ExperienceGain gain);

void mergeTroops(VNQCCommandSession& session, int partnerList, int partnerIndex, int total, bool fastMove, int cost);
// The new troop's index, -1 when it did not survive.
int splitTroop(VNQCCommandSession& session, int col, int row, int count, bool fastMove, int cost);
void buildPillbox(VNQCCommandSession& session);
// One step of road from (col, row) to its neighbour (toCol, toRow): the road
// bit towards the other hex and its grade (up to 3) on each hex that is
// road-building ground. False when no road can be built there.
bool layRoadStep(VNQCCommandSession& session, int col, int row, int toCol, int toRow);
// The road builder's experience, material and the supply lines after a step.
void finishRoadBuilding(VNQCCommandSession& session);

void buildTemporaryBase(VNQCCommandSession& session);
void clearMinesAt(VNQCCommandSession& session, int col, int row, int kind);
void takeCivilTroopAboard(VNQCCommandSession& session, int col, int row);
void unloadCivilTroop(VNQCCommandSession& session, int col, int row);
void deliverTransportAt(VNQCCommandSession& session, int list, int index, int col, int row);
void storeTroop(VNQCCommandSession& session, int list, int index);
void loadTroopInto(VNQCCommandSession& session, int list, int index, int carrierList, int carrierIndex);
// inPlace: the change without a move (it marks the troop as having acted).
void changeArms(VNQCCommandSession& session, int list, int index, int pack, int source, bool inPlace);
void transformTroop(VNQCCommandSession& session, int list, int index);
// From supplierList/supplierIndex, or (-1) from where the troop stands.
void supplyTroopFrom(VNQCCommandSession& session, int list, int index, int supplierList, int supplierIndex);
