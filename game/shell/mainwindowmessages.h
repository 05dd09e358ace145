// Every message the main window takes, in a header of its own: the map,
// the phase thread and the palettes post them without depending on the
// main window's class.
#pragma once

#include <windows.h>

// Messages the main window takes from the phase thread, the panels and the
// tool windows (posted, never sent).
enum MainWindowMessage : UINT {
    WMUS_BATTLE_ANIMATION_DONE = WM_USER + 3,  // from the battle-animation thread
    WMUS_QUIT = WM_USER + 105,
    WMUS_PLAY_BGM = WM_USER + 106,  // wParam track, lParam loop (non-zero)
    WMUS_OPEN_LANDLIST = WM_USER + 107,
    WMUS_OPEN_LANDMOVELIST = WM_USER + 109,
    WMUS_OPEN_WEAPONLIST = WM_USER + 111,
    WMUS_OPEN_WEAPONINFO = WM_USER + 151,   // wParam: the unit type
    WMUS_CLOSE_WEAPONINFO = WM_USER + 152,  // wParam: the window's slot key
    WMUS_OPEN_RULEINFO = WM_USER + 114,
    WMUS_OPEN_TOOLWINDOW = WM_USER + 117,
    WMUS_OPEN_THINKPROGRESS = WM_USER + 119,   // wParam: display flag
    WMUS_OPEN_TROOPLIST = WM_USER + 137,
    WMUS_OPEN_COUNTRYINFO = WM_USER + 139,
    WMUS_GAME_TURNS_BEGIN = WM_USER + 143,     // nothing to do
    WMUS_OPEN_CONDITIONINFO = WM_USER + 144,
    WMUS_OPEN_SENKAINFO = WM_USER + 146,
    WMUS_CONTINUE_AFTER_GAME = WM_USER + 149,
    WMUS_OPEN_LANDTRANSPORTLIST = WM_USER + 161,
    WMUS_OPEN_LANDAVOIDLIST = WM_USER + 164,
    WMUS_BATTLE_ANIMATION = WM_USER + 166,     // wParam: battle scene, lParam: with sound effects
    WMUS_OPEN_DESTROYTROOPLIST = WM_USER + 168,
    WMUS_ARM_TIMER3 = WM_USER + 173,
    WMUS_KILL_TIMER3 = WM_USER + 174,
    WMUS_OPEN_HISTORY = WM_USER + 184,
    WMUS_OPEN_WININFO = WM_USER + 196,
    WMUS_OPEN_SCENARIO_BY_ID = WM_USER + 203,  // wParam: root id, lParam: node id
    WMUS_OPEN_SAVE_BY_ID = WM_USER + 204,      // wParam: root id, lParam: node id
    WMUS_NOTHING = WM_USER + 205,
    WMUS_DISABLE_TROOPLIST = WM_USER + 206,
    WMUS_RESTORE_TROOPLIST = WM_USER + 207,
    WMUS_CLOSE_LANDLIST = WM_USER + 108,
    WMUS_CLOSE_LANDMOVELIST = WM_USER + 110,
    WMUS_CLOSE_WEAPONLIST = WM_USER + 112,
    WMUS_CLOSE_RULEINFO = WM_USER + 115,
    WMUS_CLOSE_TOOLWINDOW = WM_USER + 118,
    WMUS_CLOSE_THINKPROGRESS = WM_USER + 120,
    WMUS_END_ACTION_PHASE = WM_USER + 133,
    WMUS_END_TURN = WM_USER + 134,
    WMUS_CLOSE_TROOPLIST = WM_USER + 138,
    WMUS_CLOSE_COUNTRYINFO = WM_USER + 140,
    WMUS_CLOSE_CONDITIONINFO = WM_USER + 145,
    WMUS_CLOSE_SENKAINFO = WM_USER + 147,
    WMUS_CREATE_CHILDREN = WM_USER + 150,
    WMUS_REAPPLY_BGM_VOLUME = WM_USER + 160,
    WMUS_CLOSE_LANDTRANSPORTLIST = WM_USER + 162,
    WMUS_CLOSE_LANDAVOIDLIST = WM_USER + 165,
    WMUS_CLOSE_DESTROYTROOPLIST = WM_USER + 169,
    WMUS_OPEN_CAMPAIGNDEPLOY = WM_USER + 182,   // from the phase thread
    WMUS_CLOSE_CAMPAIGNDEPLOY = WM_USER + 183,  // wParam: the answer
    WMUS_CLOSE_HISTORY = WM_USER + 185,
    WMUS_TOGGLE_HISTORYOPTION = WM_USER + 186,
    WMUS_TOGGLE_TROOPLISTOPTION = WM_USER + 187,
    WMUS_TOGGLE_LANDLISTOPTION = WM_USER + 188,
    WMUS_FANFARE_ON = WM_USER + 189,
    WMUS_FANFARE_OFF = WM_USER + 190,
    WMUS_CLOSE_WININFO = WM_USER + 197,
    WMUS_TOGGLE_STRATEGIC_SCREEN = WM_USER + 209,
    // From the phase thread.
    WMUS_INCOME_REPORT = WM_USER + 113,        // then signalPhaseWait
    WMUS_GAME_START = WM_USER + 116,           // reopen the information windows
    WMUS_THINK_PROGRESS = WM_USER + 121,       // wParam: percent, lParam: 1 = signalThinkProgress once shown
    WMUS_GAME_END = WM_USER + 148,             // then signalPhaseWait
    WMUS_PRODUCTION_QUESTION = WM_USER + 192,  // wParam: request, answered with the box's result
    WMUS_REFILL_QUESTION = WM_USER + 141,      // wParam: VNQCFillRequest, lParam: event answered once chosen
    WMUS_SUPPLY_QUESTION = WM_USER + 142,      // wParam: VNQCSupplyRequest, lParam: event answered once chosen
    WMUS_NEXT_MAP_FAILED = WM_USER + 194,      // as WMUS_CONTINUE_AFTER_GAME
    // The terrain views are refreshed (+200) and redrawn (+201); the phase
    // thread posts them when a map has started and when it ends.
    WMUS_GAME_MAP_STARTED = WM_USER + 200,
    WMUS_PHASE_THREAD_ENDED = WM_USER + 201,
    WMUS_PHASE_GUIDANCE = WM_USER + 202,       // wParam: request, answered once the guidance closes
    WMUS_COUNTRY_TURN_END = WM_USER + 208,     // a country's turn ended: the music stops
    WMUS_START_PHASE_END = WM_USER + 210,
    WMUS_OPEN_START_FLOW = WM_USER + 211,      // the new-game choice the program opens on
};

// What the tool window's buttons post.
enum ToolWindowRequest : UINT {
    WMUS_TOOLREQ_TROOP_LIST = WM_USER + 122,
    WMUS_TOOLREQ_COUNTRY_INFO = WM_USER + 123,
    WMUS_TOOLREQ_CONDITION_INFO = WM_USER + 124,
    WMUS_TOOLREQ_RULE_INFO = WM_USER + 125,
    WMUS_TOOLREQ_HEX_WIDTH = WM_USER + 126,  // wParam 16, 32 or 48
    WMUS_TOOLREQ_HEX_FRAME = WM_USER + 127,
    WMUS_TOOLREQ_VISUAL_MAP = WM_USER + 128,
    WMUS_TOOLREQ_LABELS = WM_USER + 129,
    WMUS_TOOLREQ_WEAPON_LIST = WM_USER + 131,
    WMUS_TOOLREQ_LAND_LIST = WM_USER + 132,
    WMUS_TOOLREQ_NEXT_TROOP = WM_USER + 135,
    WMUS_TOOLREQ_NEXT_FACILITY = WM_USER + 136,
    WMUS_TOOLREQ_BORDER = WM_USER + 198,
    WMUS_TOOLREQ_SUPPLY_LINE = WM_USER + 199,
};

// What the information panel's layer and area buttons post.
enum InfoPanelRequest : UINT {
    WMUS_REQ_SCOUT_LAYER = WM_USER + 153,       // wParam layer 0-5
    WMUS_REQ_UNIT_LAYER = WM_USER + 154,        // wParam layer 0-5
    WMUS_REQ_ECM_AREA = WM_USER + 158,          // wParam bit 0-2
    WMUS_REQ_INTERCEPT_AREA = WM_USER + 159,    // wParam bit 0-2
};

// What the auto-move palette's buttons and the map's route input post.
enum AutoMoveRequest : UINT {
    WMUS_AUTOMOVE_BEGIN_ROUTE = WM_USER + 178,
    WMUS_AUTOMOVE_PAUSE_ROUTE = WM_USER + 179,
    WMUS_AUTOMOVE_FINISH_ROUTE = WM_USER + 180,  // wParam flag, lParam column low, row high
    WMUS_AUTOMOVE_END_ROUTE = WM_USER + 181,
    WMUS_AUTOMOVE_TOGGLE = WM_USER + 191,
    WMUS_AUTOMOVE_RUN = WM_USER + 193,
};

// What the progress window's button posts.
enum ThinkProgressRequest : UINT {
    WMUS_THINK_ANSWER_PAUSE = WM_USER + 156,   // answer the pending request: the computer goes on
    WMUS_THINK_TAKE_TURN_BACK = WM_USER + 163, // a delegated turn goes back to the user
};

// From the battle dialog: wParam 1 enables the troop list window, 0
// disables it. Posted, so that a dialog on the phase thread never waits
// for the user-interface thread.
inline constexpr UINT WMUS_ENABLE_TROOPLIST = WM_USER + 230;
