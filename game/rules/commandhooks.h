// The parts of a troop command that other parts of the program carry: the
// windows that show its notices and ask its questions, and the commands
// whose execution comes with the special actions, construction and the
// other command rules. Both are interfaces: the game's windows give the
// notices and questions, the command rules carry out the commands.
#pragma once

class VNQCGame;

// Event notices of the rules (the game shell's timed notice window).
enum CommandNotice : int {
    NoticeCrash = 0,
    NoticeReinforcements = 1,
    NoticeCiviliansCarried = 2,
    NoticeCiviliansDelivered = 3,
    NoticeEvacuated = 4,
    NoticeMisfire = 5,
    NoticeAmbushed = 6,
    NoticeIntercepted = 7,
    NoticeTransportArrived = 8,
    NoticeAutoMoveStuck = 9,
    NoticeAutoMoveArrived = 10,
    NoticeLandMinesCleared = 11,
    NoticeSeaMinesCleared = 12,
    NoticePactBroken = 13,
    NoticeLandMines = 15,
    NoticeSeaMines = 16,
    NoticeTroopsCaptured = 17,
};

struct BattlePair;
struct VNQCSupplyRequest;

// What the battle confirmation asks.
enum BattleConfirmMode : int {
    BattleConfirmIntercept = 1,        // "迎撃を行いますか？"
    BattleConfirmDelegatedAttack = 2,  // "攻撃を行いますか？"
    BattleConfirmCounterAttack = 3,    // "反撃を行いますか？"
};

class VNQCCommandWindows {
public:
    virtual ~VNQCCommandWindows() = default;
    // The information panel shows the commanding troop.
    virtual void showTroopInPanel(int list, int index) = 0;
    virtual void showPanelTerrainEvasion(bool on) = 0;
    // The automatic-move window follows the group.
    virtual void notifyAutoMoveSelection() = 0;
    // A notice of kind for (a, b): a troop (list, index) or two countries.
    virtual void showEventNotice(CommandNotice kind, int a, int b) = 0;
    // The user is asked before a move crosses into country's territory
    // across a pact border: true to go on and break the pact.
    virtual bool confirmPactBorder(int country) = 0;
    // The battle confirmation with the odds of pair: 1 accepted (a weapon
    // chosen in the dialog is in pair, showBattle when the user asked to
    // watch it), 0 refused, -1 when nobody is there to ask (the battle goes
    // on as prepared).
    virtual int confirmBattle(BattlePair& pair, BattleConfirmMode mode, bool& showBattle) = 0;
    virtual void bringMainWindowToFront() = 0;
    // The supply question of the user's own order (option "AskSupply"),
    // asked at once: the dialog edits the request's chosen parts.
    virtual void chooseSupply(VNQCSupplyRequest& request) = 0;
};

// Commands carried out by other rules. Command numbers are TroopCommand.
class VNQCCommandExecution {
public:
    virtual ~VNQCCommandExecution() = default;
    // The tests of the special actions (destroy, jam, restore, reinforce,
    // bridge, civil transport, unloading next door).
    virtual bool canDoSpecialAction(VNQCGame&, int command, int list, int index, int col, int row,
                                    bool afterMove) = 0;
    // Whether the destroy action of troop (list, index) has a target at the
    // hex with the weapon slot (-1: its engineering strength).
    virtual bool isDestroyTarget(VNQCGame&, int list, int index, int col, int row, int slot) = 0;
    // A command other than the move, the launch and the simple ones of the
    // session, carried out by the troop on its end hex; false when nothing
    // was done (the troop has then only moved).
    virtual bool carryOut(VNQCGame&, int command, int list, int index, int arg1, int arg2,
                          bool fastMove, int cost) = 0;
    // Transform, change arms in place, supply and disband: the commands
    // that do not move first.
    virtual void runWithoutMove(VNQCGame&, int command, int list, int index, int arg1, int arg2) = 0;
    // The victory conditions after a command raised victory-check bits;
    // answers whether the game is decided.
    virtual bool checkVictory(VNQCGame&, unsigned commandFlags) = 0;
};
