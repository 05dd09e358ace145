// The troop command session: every order of the user, the computer player,
// a replay, a facility or a missile runs between a begin and an end of it.
// The begin selects the commanding troop or facility, resets the state of
// one command and, for a move, builds the troop's movement range and shows
// it in the map's display flags; the command itself is one of the troop
// commands below, tested by canDoCommand and carried out by moveTroop; the
// end clears the marks, recomputes zones, sighting and supply where the
// command changed them and posts the refreshes to the windows.
//
// The session also holds the user's planning aids (the group of troops for
// a group order, the route and waypoints of an automatic-move order), the
// target collectors of the commands and the automatic moves.
#pragma once

#include "framework/event.h"
#include "game/data/hexgrid.h"
#include "game/data/hexoccupancy.h"
#include "game/data/troopref.h"
#include "game/rules/battlehook.h"
#include "game/rules/commandhooks.h"
#include "game/rules/moverange.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class VNQCGame;
class VNQCWindowServices;
struct TroopRecord;
struct UnitTypeRecord;

// The troop commands; the number is also the command's bit in a command set.
enum TroopCommand : int {
    CommandPlainMove = 0,
    CommandAttack = 1,
    CommandFire = 2,
    CommandOccupy = 3,
    CommandTransform = 4,
    CommandDestroy = 5,
    CommandJam = 6,
    CommandRestore = 7,
    CommandReinforce = 8,
    CommandMerge = 9,
    CommandSplit = 10,
    CommandStore = 11,
    CommandLoad = 12,
    CommandAirborne = 13,
    CommandChangeArms = 14,
    CommandBridge = 15,
    CommandPillbox = 16,
    CommandRoad = 17,
    CommandSupply = 18,
    CommandDisband = 19,
    CommandCivilTransport = 20,
    CommandUnloadAdjacent = 21,
    CommandSelfDestruct = 22,
    CommandClearMines = 23,
    CommandSweepMines = 24,
    CommandTemporaryBase = 25,
    CommandMove = 26,
    CommandCancel = 27,
};
constexpr std::uint32_t commandBit(int command) { return 1u << command; }
// With the airborne drop possible only these stay offered: store, airborne, supply.
constexpr std::uint32_t kAirborneCommandSet = 0x42800;

// Display flags of the command marks (the range marks are MoveDisplayFlag).
enum CommandDisplayFlag : std::uint16_t {
    DisplayTargetMark = 0x0004,
    DisplayCommander = 0x0010,
    DisplayLegStart = 0x0020,
    DisplayMissileMark = 0x0080,
    DisplayPathPreview = 0x0200,
    DisplayGroupMember = 0x2000,
    DisplayStoredLegEnd = 0x4000,
    DisplayStoredRoute = 0x8000,
};
// What the common end clears: every range and route mark.
constexpr std::uint16_t kCommandMarks = 0xDF3F;
constexpr std::uint16_t kMissileCommandMarks = 0xDFBF;

// Victory-check bits of a running command.
enum CommandFlag : std::uint8_t {
    CommandCapitalChanged = 0x01,
    CommandKeyLost = 0x02,
    CommandTroopLost = 0x04,
    CommandTransportDelivered = 0x08,
};

// The selection of a facility command.
constexpr int kFacilitySelection = 200;
// The reserve list's source code of a facility in a change of arms.
constexpr int kFacilitySource = 250;

struct RouteWaypoint {
    int col;
    int row;
    std::int16_t totalCost;
    std::int16_t firstHex;  // the leg's first hex in the route
};

class VNQCCommandSession {
public:
    VNQCCommandSession(VNQCGame& game, VNQCWindowServices& windows);
    ~VNQCCommandSession();
    VNQCCommandSession(const VNQCCommandSession&) = delete;
    VNQCCommandSession& operator=(const VNQCCommandSession&) = delete;

    // The parts other rules carry. The notices and questions are the
    // game's windows' (those of the window services) unless a test sets
    // others in their place; null gives them back.
    void setBattleHook(std::shared_ptr<VNQCBattleHook> hook);
    void setCommandWindows(std::shared_ptr<VNQCCommandWindows> windows);
    void setExecution(std::shared_ptr<VNQCCommandExecution> execution);
    VNQCBattleHook& battle() { return *battle_; }
    VNQCCommandWindows& commandWindows();
    VNQCWindowServices& windowServices() { return windows_; }
    // Commands ended so far: what a command may change (troops, marks,
    // minefields, terrain) changes only with this count.
    std::uint64_t finishedCommands() const { return finishedCommands_; }

    VNQCGame& game() { return game_; }

    // ---- State of the running command ----
    int selectedList() const { return selectedList_; }
    int selectedIndex() const { return selectedIndex_; }
    int commandKind() const { return commandKind_; }
    bool isThreadCommand() const { return threadCommand_ != 0; }
    bool hasMoved() const { return moved_ != 0; }
    std::uint8_t commandFlags() const { return commandFlags_; }
    void raiseCommandFlags(std::uint8_t bits) { commandFlags_ |= bits; }
    void setResultsChanged() { resultsChanged_ = 1; }
    VNQCMoveRange* currentRange() { return currentRange_; }
    VNQCMoveRange* ownedRange() { return ownedRange_.get(); }
    int normalPoints() const { return normalPoints_; }
    int fastPoints() const { return fastPoints_; }
    const std::vector<HexPoint>& routeHexes() const { return routeHexes_; }
    const std::vector<HexPoint>& moveHexes() const { return moveHexes_; }
    // The running move's preset path (the automatic moves and replays fill it).
    std::vector<HexPoint>& moveHexList() { return moveHexes_; }
    const std::vector<RouteWaypoint>& waypoints() const { return waypoints_; }
    const std::vector<TroopRef>& interceptors() const { return appliedList_; }
    std::int32_t savedPoolPosition() const { return savedPoolCursor_[0]; }
    std::int32_t savedPoolRow() const { return savedPoolCursor_[1]; }
    // Ambush and interruption of the last move.
    bool isAmbushPending() const { return ambushPending_; }
    bool isSplitAmbushPending() const { return splitAmbush_; }
    TroopRef ambusher() const { return makeTroopRef(ambusherList_, ambusherIndex_); }
    bool wasInterrupted() const { return interrupted_; }
    // The attack confirmation was shown; chosen is the weapon slot the user
    // took, -1 for a refusal (the action log records it so).
    void noteAttackConfirmation(int chosen)
    {
        confirmationShown_ = true;
        chosenWeapon_ = chosen;
    }
    bool wasConfirmationShown() const { return confirmationShown_; }
    // The user asked for the animation of the command's coming battle; the
    // battle takes the request (once).
    void requestBattleDisplay() { battleDisplayRequested_ = true; }
    bool takeBattleDisplayRequest() { return std::exchange(battleDisplayRequested_, false); }
    int chosenWeapon() const { return chosenWeapon_; }
    // The troop a split of the running command made (-1 none).
    void noteSplitTroop(int index) { splitTroop_ = index; }
    int splitTroopIndex() const { return splitTroop_; }
    // Whether the move of the running command used fuel.
    bool hasFuelChanged() const { return fuelChanged_; }
    // The end-of-phase interception of troop (country, index) of the
    // country whose Action phase ends. The pass over its troops runs in
    // index order; an interceptor fights once in a pass. True when the
    // troop stood in an enemy's interception area.
    bool interceptAtPhaseEnd(int country, int index);
    HexPoint interruptedHex() const { return interruptedHex_; }
    // Countries whose pact border the user has agreed to cross in this order (bit per country).
    std::uint16_t pactBorderMask() const { return pactBorderMask_; }
    bool isAutoMoveRunning() const { return autoMoveRunning_; }
    // The computer player's stop rule for computerMoveAndAct.
    void setComputerStopRule(int mode, int col, int row);

    // ---- Begins ----
    void beginMoveCommand(int list, int index, bool useGroup);
    void beginThreadCommand(int list, int index);
    void resetCommandForTroop(int list, int index);
    void selectTroop(int list, int index);
    void beginFacilityCommand(int facility);
    void beginComputerCommand(int list, int index, VNQCMoveRange* range);
    void beginMissileCommand(int country, int index);
    // The Missile-phase step of missile (100 + country, index) runs as a
    // command of the phase thread between beginMissileCommand and
    // endMissileCommand.
    void setThreadCommand(bool on) { threadCommand_ = on ? 1 : 0; }

    // ---- Ends ----
    void endTroopCommand(int kind);
    void endTroopCommandDefault() { endTroopCommand(0); }
    // The troop list's disband, outside any command of the map: the troop
    // is removed as the disband order removes it, the whole map is redrawn
    // and a recorded game logs the action.
    void disbandTroop(int list, int index);
    void endTroopCommandAndWait();
    void endAutoMoveCommand();
    void endCommand();
    void endComputerCommand();
    void endMissileCommand();
    // The refresh notices of a command's end without ending a command.
    void postCommandRefreshes();

    // ---- Group and route planning ----
    void beginRouteSetting();
    void pauseRouteInput();
    void clearTroopGroup();
    void addTroopToGroup(int list, int index);
    bool isSelectedOrGrouped(int list, int index) const;
    bool isTroopInGroup(int list, int index) const;
    int groupSize() const { return static_cast<int>(troopGroup_.size()); }
    bool groupTroop(int i, int& index) const;
    bool isRouteSetting() const { return routeSetting_ != 0; }
    bool isRouteInputOff() const { return routeInputOff_ != 0; }
    void showMoveRange(int spent);
    void showFullMoveRange() { showMoveRange(0); }
    void markStoredRoute();
    void clearRouteMarks();
    int routeCostTo(int col, int row) const;
    void addRouteWaypoint(int col, int row);
    void appendRouteHex(int col, int row);
    void resetRouteToTroop();
    void removeLastRouteWaypoint(int& col, int& row);
    void appendPathTo(std::vector<HexPoint>& list, int col, int row) const;
    void storeRouteForGroup(bool follow, int a, int b);

    // ---- Missiles ----
    // A launch from the selected missile facility at the target; -1 (and
    // nothing changed) when the facility has no missile type or stock, or
    // the owner's reserve list is full. Answers the missile's index.
    int launchMissileFromFacility(int col, int row, bool record);
    // A troop's launch of the projectile of its weapon slot at the target;
    // -1 (nothing changed) when the reserve list is full.
    int launchMissile(int col, int row, int projectileType, int slot);

    // One flight step of the selected missile toward its target hex as far
    // as its move allowance, met by interceptions on the way; true when it
    // stands on the target or next to it (it strikes then). A missile that
    // is shot down is cleared; one that runs dry short of its target falls.
    bool flyMissile(int col, int row);

    // ---- Command tests ----
    std::uint32_t allowedCommands(int list, int index, int col, int row, bool afterMove);
    std::uint32_t commandMask(int list, int index, int col, int row);
    bool canDoCommand(int list, int index, int col, int row, int command, bool afterMove);
    bool canAttack(int list, int index, int col, int row, bool afterMove);
    bool canFire(int list, int index, int col, int row, bool afterMove);
    bool canOccupy(int list, int index, int col, int row, bool afterMove) const;
    bool canTransform(int list, int index, int col, int row, bool afterMove) const;
    bool canMerge(int list, int index, int col, int row) const;
    bool canSplit(int list, int index, int col, int row) const;
    bool canStore(int list, int index, int col, int row) const;
    bool canLoad(int list, int index, int col, int row) const;
    bool canAirborne(int list, int index) const;
    bool canChangeArms(int list, int index, int col, int row) const;
    bool canBuildPillbox(int list, int index, int col, int row) const;
    bool canBuildRoad(int list, int index, int col, int row) const;
    bool canSupplyTroop(int list, int index, int col, int row) const;
    bool canDisband(int list, int index, bool afterMove) const;
    bool canSelfDestruct(int list, int index, int col, int row) const;
    bool canClearMines(int list, int index, int col, int row) const;
    bool canSweepNavalMines(int list, int index, int col, int row) const;
    bool canBuildTemporaryBase(int list, int index, int col, int row) const;
    bool canMove(int list, int index, int col, int row) const;

    // The troop's layer slot at the hex holds another troop its country sees.
    bool isBlockedAt(int list, int index, int col, int row) const;

    // ---- Target collectors ----
    int collectMergePartners(std::vector<HexPoint>& out, int list, int index, int col, int row) const;
    int collectSplitHexes(std::vector<HexPoint>& out, int list, int index, int col, int row) const;
    int collectSupplyHexes(std::vector<HexPoint>& out, int list, int index, int col, int row) const;
    int collectSupplySources(std::vector<HexOccupant>& out, int list, int index, int sourceCol, int sourceRow, int col,
                             int row, bool neighbour) const;
    int collectLoadCarriersAt(std::vector<TroopRef>& out, int list, int index, int col, int row,
                              bool ownCarrierOnly) const;
    bool collectLandMineHexes(std::vector<HexPoint>& out, int country, int col, int row, bool knownOnly) const;
    bool collectNavalMineHexes(std::vector<HexPoint>& out, int country, int col, int row, bool knownOnly) const;
    bool collectAttackTargets(std::vector<HexOccupant>& out, int list, int index, int col, int row,
                              bool withNeighbours) const;
    bool buildCommandPath(std::vector<HexPoint>& out, int col, int row) const;

    // ---- Further queries ----
    bool canAttackTroop(int list, int index, int fromCol, int fromRow, int targetList, int targetIndex, bool afterMove,
                        const VNQCMoveRange* torpedoRange);
    bool canGroundAttackHex(int country, int col, int row, bool checkUnits, int index) const;
    bool isGroundTargetTerrain(int col, int row) const;
    bool canTransferToOtherCarrier(int list, int index) const;
    bool isInInterceptArea(int list, int index, int col, int row) const;
    bool isExposedToInterception(int col, int row, int list, int index) const;
    bool isMinedForTroop(int col, int row, int list, int index) const;
    bool canFacilityResupply(int list, int index, int col, int row) const;
    bool hasSupplyUnitAt(int country, int index, int sourceCol, int sourceRow, int col, int row) const;
    bool canBuildRoadBetween(HexPoint a, HexPoint b) const;
    // The destroy action's target test (with the special actions).
    bool isDestroyTarget(int list, int index, int col, int row, int slot) const
    {
        return execution_->isDestroyTarget(game_, list, index, col, row, slot);
    }

    // ---- Hex slots ----
    // The troop takes its layer's slot at its own hex.
    void takeLayerSlot(int list, int index);
    // The slot of the troop's layer at (col, row) is emptied when it holds
    // this troop (a damaged record may sit where another troop is shown);
    // the hex is marked for redrawing.
    void leaveLayerSlot(int list, int index, int col, int row);
    void leaveLayerSlot(int list, int index);

    // ---- Move execution ----
    // The user's move to the target: the path through the waypoints (or
    // the target alone) walked by moveTroop.
    void moveSelectedTroop(int col, int row, int command, int arg1, int arg2, bool targetAlone);
    void moveTroop(const std::vector<HexPoint>& path, int col, int row, int command, int arg1, int arg2, bool logFlag);
    void computerMoveAndAct(int col, int row, int command, int arg1, int arg2, bool fastMove);
    // Before the user's move: asks at every pact border of the path whose
    // country was not agreed to yet; false (nothing changed) on a No.
    bool confirmPactBorders(const std::vector<HexPoint>& path);
    bool isOutsideEnemyZone(int col, int row) const;
    void findAmbusher(int col, int row);
    bool collectInterceptors(int index, std::vector<TroopRef>& out);
    void fightInterceptions(int list, int index, int command, const std::vector<TroopRef>& interceptors);
    void resolveInterceptions(int list, int index, int command);
    void markIntercepted(TroopRef ref) { appliedList_.push_back(ref); }
    bool hasIntercepted(int list, int index) const;
    void detonateMinesOnTroop(int col, int row, int list, int index, int maxHits);
    void showMoveAlongPath(const std::vector<HexPoint>& path, int sound, int command);
    // Moves the troop's mark hop by hop over points, each hop redrawn and,
    // while a map window shows it, paced to take at least the hop pacing;
    // keepMark leaves the mark on the last point.
    void animateTroopMove(const std::vector<HexPoint>& points, int sound, bool keepMark);
    // The least time of one animation hop in milliseconds (0: unpaced).
    static constexpr int kMoveHopMs = 20;
    void setHopPacing(int ms) { hopPacingMs_ = ms < 0 ? 0 : ms; }
    int hopPacing() const { return hopPacingMs_; }
    // The pacing sessions made from now on start with (test runs use 0).
    static void setDefaultHopPacing(int ms);
    static int initialHopPacing();
    void previewPathTo(int col, int row, bool targetAlone);
    bool hasRangeMark(int col, int row) const;
    bool hasTargetMark(int col, int row) const;
    bool lacksLandingAt(int list, int index, int col, int row) const;
    // The end of a move: the command at the end hex (its simple parts here,
    // the rest through the execution), fuel, the acted mark, fuel out.
    void executeCommand(int startCol, int startRow, int col, int row, int command, int arg1, int arg2, int cost);

    // ---- Automatic moves ----
    void runAutoMoves();
    void autoMoveStep(bool flag);

private:
    void resetPerCommand(bool missileOnly);
    // The state every command of the user starts from: kind is the
    // command until the user chooses another.
    void beginUserCommand(int kind);
    // The neighbours of (col, row) on the map, with their directions, whose
    // terrain the troop's movement enters for no more than the points of
    // the command's range.
    struct NeighbourStep {
        HexPoint hex;
        int direction;
    };
    std::vector<NeighbourStep> stepsWithinPoints(int list, int index, int col, int row) const;
    void selectCommander(int list, int index);
    void clearLists();
    void saveCursor();
    enum EndKind { EndTroop, EndAndWait, EndAutoMove, EndPlain, EndComputer, EndMissile };
    void finishCommand(EndKind kind, int listKind);
    void postRefreshes(EndKind kind, int listKind, bool decided);
    bool resultsChangedNow() const;
    bool isGameDecided() const;
    void releaseOwnedRange();
    // A fresh range of the missile from its hex with its fuel as the points.
    void buildMissileRange(int list, int index);
    void restartOwnedRangeAt(int col, int row);
    int placeInReserveList(int country, const TroopRecord& record);
    const TroopRecord& selected() const;
    TroopRecord& selectedTroop();
    const UnitTypeRecord* typeOf(int list, int index) const;
    int layerOf(int list, int index) const;
    bool isGone(int list, int index) const;
    // The interception check of a mover at path hex h (placed meanwhile at
    // lastFree): true when the mover was lost there, the move ends then.
    bool interceptOnTheWay(int list, int index, HexPoint h, HexPoint lastFree, std::vector<HexPoint>& traversed,
                           int command);
    // The steps of moveTroop. A command done where the troop stands (a
    // missile's launch, a transformation, a disbanding, supply, arms
    // changed in place) is done by commandWithoutMove, which says so.
    bool commandWithoutMove(TroopRef mover, const std::vector<HexPoint>& path, int command, int arg1, int arg2);
    // What the walk along the path found.
    struct PathWalk {
        std::vector<HexPoint> traversed;  // the hexes to show the move along
        HexPoint lastFree;                // the last hex no other troop holds
        int held = 0;                     // the held hexes since lastFree
        int passed = 0;                   // the path's hexes entered
        bool stopped = false;             // lost, intercepted or held by a zone
        HexPoint discovery{-1, -1};       // the held hex an enemy's zone stopped it on
        std::vector<int> brokenPacts;     // the countries whose pact it broke
    };
    PathWalk walkPath(TroopRef mover, const std::vector<HexPoint>& path, int command, const UnitTypeRecord& type);
    void meetDangersInPlace(TroopRef mover, int command, int arg1, int arg2, int layer);
    // The hex the move ends on; the held hexes at the end are given back.
    HexPoint endOfWalk(PathWalk& walk, const std::vector<HexPoint>& path, int command) const;
    void lookForAmbushers(HexPoint end, int command, int arg1);
    // Marks the sighting along the passed hexes and lays a road command's
    // step; the movement points the hexes cost.
    int passAlongPath(TroopRef mover, HexPoint start, const std::vector<HexPoint>& path, int passed, int command,
                      const UnitTypeRecord& type);
    // The steps of executeCommand.
    void leaveHousingAtEnd(TroopRef mover, HexPoint start, HexPoint target, int command, int arg2, int layer);
    void fightPendingAmbush(TroopRef mover, int layer);
    bool carryOutAtEnd(TroopRef mover, int command, int arg1, int arg2, bool fast, int cost);
    void crashWithoutFuel(TroopRef mover, const UnitTypeRecord& type);
    void deliverOrRemove(TroopRef troop);
    // One of the country's moves is used up where its moves are limited.
    void consumeMove(int list);
    bool hasAnyWaypoint() const { return !waypoints_.empty(); }
    bool followTargetGone(const TroopRecord& t, int country) const;
    void dropFirstWaypoint(TroopRecord& t) const;

    VNQCGame& game_;
    VNQCWindowServices& windows_;
    // Set by the map once a waited redraw is on the screen (an automatic
    // reset); one for the session, since an event is a call to the system
    // to make and the computer ends a thousand commands a turn.
    ktCEvent redrawn_;
    std::uint64_t finishedCommands_ = 0;
    std::shared_ptr<VNQCBattleHook> battle_;
    std::shared_ptr<VNQCCommandWindows> commandWindowsInstead_;
    std::shared_ptr<VNQCCommandExecution> execution_;

    std::uint8_t commandFlags_ = 0;
    std::uint8_t attackedCountry_ = 255;
    std::uint16_t commandKind_ = CommandCancel;
    std::uint16_t attackedCountries_ = 0;
    std::int32_t savedPoolCursor_[2] = {0, 0};
    std::uint8_t routeSetting_ = 0;
    std::uint8_t routeInputOff_ = 0;
    VNQCMoveRange* currentRange_ = nullptr;
    std::unique_ptr<VNQCMoveRange> ownedRange_;
    int selectedList_ = 0;
    int selectedIndex_ = -1;
    std::vector<int> troopGroup_;
    std::vector<HexPoint> routeHexes_;
    std::vector<HexPoint> moveHexes_;
    std::vector<RouteWaypoint> waypoints_;
    int normalPoints_ = 0;
    int fastPoints_ = 0;
    std::uint8_t threadCommand_ = 0;
    std::uint8_t resultsChanged_ = 0;
    std::vector<TroopRef> appliedList_;
    std::uint8_t moved_ = 0;

    // Move execution's state of one command.
    bool confirmationShown_ = false;
    int chosenWeapon_ = -1;
    bool battleDisplayRequested_ = false;
    bool roadLaid_ = false;
    bool ambushPending_ = false;
    bool splitAmbush_ = false;
    int ambusherList_ = 0;
    int ambusherIndex_ = -1;
    bool interrupted_ = false;
    HexPoint interruptedHex_{-1, -1};
    bool autoMoveRunning_ = false;
    std::uint16_t pactBorderMask_ = 0;
    int stopMode_ = 0;
    HexPoint stopHex_{-1, -1};
    int splitTroop_ = -1;
    int phaseEndCountry_ = -1;
    int phaseEndIndex_ = -1;
    bool fuelChanged_ = false;
    int hopPacingMs_;
};
