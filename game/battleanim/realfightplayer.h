// The battle-animation player: one set of objects from the creation of the
// main window to its destruction. A play sets the fight up, lays out and
// shows the two panels, and a worker thread draws both layers whenever the
// frame number (30 a second, from the multimedia clock) changes. When the
// last frame has passed the worker hides the panels, returns the player to
// idle, posts WMUS_BATTLE_ANIMATION_DONE to the owner and enables it.
#pragma once

#include "framework/dialog.h"
#include "framework/window.h"
#include "game/battleanim/realfightdata.h"
#include "game/rules/battledisplay.h"

#include <string>

// owner: the window told of each play's end; store: the records the
// fight set-up reads (the game object's).
bool realFightStart(ktCWindow* owner, const VNQCRealFightData* store);
void realFightStop();
// Returns once the first frame is drawn or 1000 ms have passed, the panels
// shown. A picture of the battle that is missing or damaged is left out of
// the scene. False, with the reason in whyNot, when the player is not
// started: nothing is shown then.
bool realFightPlay(const BattleSceneSide (&scene)[2], bool soundOn, std::string* whyNot = nullptr);
// Ends any play at once without telling the owner.
void realFightReset();
// Ends a running play at once and hides its panels, without telling the
// owner (whoever waits is answered by the caller); for a game being closed.
void realFightAbort();
// A play runs (frame 0 or more).
bool realFightPlaying();
// The panel window of a side while the player exists.
HWND realFightPanel(int side);
// Frames the worker has drawn since the player started.
long realFightFramesDrawn();

// The host of a play started on the user-interface thread: a modal,
// topmost dialog that shows nothing of its own, registered as the open
// battle dialog while the play runs. It ends with 1 when the owner, told
// of the play's end, closes it (realFightAnimationEnded); Enter and Escape
// do not close it.
class VNQCRealFightDialog : public ktCDialog {
public:
    VNQCRealFightDialog(ktCWindow* owner, const BattleSceneSide (&scene)[2], bool soundOn);
    int run();
    int onInitDialog() override;
    int onCommand(WindowMessage& m, int id, int code) override;
    int onMessage(WindowMessage& m) override;
    // Why the play could not start (the dialog then closed at once).
    const std::string& whyNot() const { return whyNot_; }

private:
    const BattleSceneSide (&scene_)[2];
    bool soundOn_;
    std::string whyNot_;
};
// The owner's answer to WMUS_BATTLE_ANIMATION_DONE: closes the registered battle dialog.
void realFightAnimationEnded();
HWND realFightOpenDialog();
