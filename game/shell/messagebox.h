// The game's message box and the questions that end a phase, a turn or the
// game of the current country.
#pragma once

#include "framework/window.h"

// MessageBoxA on the owner's window (none when owner is null) with the input
// flag cleared while the box is open; answers the box's result.
int showMessageBox(ktCWindow* owner, const char* text, const char* caption, UINT style);

// What the end-of-action-phase question depends on.
struct EndActionPhaseFacts {
    bool productionAllowed;  // the turn goes on to the production phase
    bool showTurnEnd;        // the option asks before a turn ends
    bool autoMovePending;    // a troop's automatic move has not run yet
};

// True when the user lets the action phase end (no question may be needed).
bool askEndActionPhase(ktCWindow* owner, const EndActionPhaseFacts& facts);
// True when the user lets the turn end after the production phase.
bool askEndTurn(ktCWindow* owner, bool showTurnEnd);
bool askSurrender(ktCWindow* owner);
