// What the rules engine asks of the windows of a running game: the
// handles it posts its messages to, and the services of the main window
// and the map window that it calls directly. None of the calls waits;
// each only posts (the notices are modal on the calling thread). Every
// call is the implementation's to answer: the game shell gives the real
// windows, and a program that honestly has none says so in its own
// implementation.
#pragma once

#include "framework/event.h"

#include "game/data/troopref.h"

#include <windows.h>

#include <string>
#include <vector>

struct FacilityRecord;
class VNQCCommandWindows;

// What a facility or map-object notice tells of.
enum CaptureNoticeAction : int { NoticeDestroyed = 0, NoticeRestored = 1, NoticeReinforced = 2 };

class VNQCWindowServices {
public:
    virtual ~VNQCWindowServices() = default;

    // The notices and questions of the troop commands given in this game,
    // from its first turn on (the computer's commands included).
    virtual VNQCCommandWindows& commandWindows() = 0;

    // Null when the window does not exist; nothing is posted to it then,
    // and nothing waits for it.
    virtual HWND mainWindow() const = 0;
    virtual HWND mapWindow() const = 0;
    // The main window is visible and not minimised.
    virtual bool isMainWindowShown() const = 0;

    // Main window: the notices that refresh the information windows.
    virtual void notifyGameStart() = 0;
    virtual void notifyPhaseChanged() = 0;
    virtual void notifyProductionPhase() = 0;
    virtual void notifyCountryInfoChanged() = 0;
    virtual void notifyConditionTableChanged() = 0;
    virtual void notifyResultTableChanged() = 0;
    virtual void notifyHistoryChanged() = 0;
    virtual void notifyTroopListsChanged(int) = 0;
    // -1: no country.
    virtual void selectCountryInTroopLists(int) = 0;
    virtual void refreshInfoPanel() = 0;
    virtual void refreshPanelTroop() = 0;
    virtual void refreshPanelHex() = 0;
    virtual void updateToolWindowButtons() = 0;
    // A progress value for the computer player's progress window (shown =
    // the window calls signalThinkProgress once it shows it).
    virtual void forwardToThinkWindow(int value, bool signalWhenShown) = 0;
    // The computer-progress window closes (without a reply), or shows its
    // stop button pressed for a stop the game now waits on.
    virtual void closeThinkWindow() = 0;
    virtual void showThinkStopPressed() = 0;
    // The program's quit, asked again once what held it back is over.
    virtual void requestQuit() = 0;
    // Music and sounds.
    virtual void requestBgm(int track, bool loop) = 0;
    virtual void playChime() = 0;
    virtual bool isSoundPlaying(int slot) const = 0;
    // Modal notices on the calling thread: the user's moves are used up
    // (the action phase then ends), a country joins the war.
    virtual void showZeroMovesNotice() = 0;
    virtual void showCountryEntry() = 0;
    // The developer's switch, and the modal integrity report that a
    // computer turn shows with it (Shift-JIS lines).
    virtual bool isDeveloperMode() const = 0;
    virtual void showGhostTroopReport(const std::string& text) = 0;
    // A facility taken (before: a copy made before the action).
    virtual void showOccupationNotice(const FacilityRecord& after, const FacilityRecord& before) = 0;
    virtual void showFacilityNotice(const FacilityRecord& after, const FacilityRecord& before,
                                    CaptureNoticeAction action) = 0;
    // A pillbox (kind 7) or an overlay-terrain object (kind 10) at a hex.
    virtual void showMapObjectNotice(int kind, int col, int row, int durabilityAfter,
                                     int durabilityBefore, CaptureNoticeAction action) = 0;
    // Why a country's game has ended (reasons 0-7).
    virtual void showGameEndNotice(int country, int reason) = 0;
    // A timed notice of a kind (0-17) about a troop or two countries.
    virtual void showEventNotice(int kind, int value1, int value2) = 0;
    // The timed notice of troops that arrived together (a reinforcement
    // first, then its cargo), listed by name.
    virtual void showArrivalNotice(const std::vector<TroopRef>& arrivals) = 0;
    // One of the scenario's authored events.
    virtual void showScenarioEvent(int eventIndex) = 0;
    // The briefing of a campaign's next map, before its play (modal).
    virtual void showNextMapBriefing() = 0;
    // The battle animation of a scene (the caller's): returns once it is
    // over, could not start, or the game is being closed.
    virtual void playBattleAnimation(const void* scene, bool soundEffects) = 0;

    // Map window: the day or night sheets follow the game's turn; a full
    // redraw that sets done (when given) once drawn; without a map window
    // done is set at once.
    virtual void checkDayNight() = 0;
    // The level mark over troop (list, index) at the hex moves up (rose) or
    // down; with wait the call returns once the map has shown it (or
    // skipped it), otherwise the map shows it at once on this thread.
    virtual void playLevelEffect(int list, int index, int col, int row, bool rose, bool wait) = 0;
    virtual void requestRedraw(ktCEvent* done) = 0;
    // One hex and what stands on it redrawn and shown at once, on the
    // calling thread.
    virtual void redrawHex(int col, int row) = 0;
    // A sound effect by its slot (the caller tests the sound option).
    virtual void playSound(int slot) = 0;
    // The map's animations, each played on the calling thread and over when
    // the call returns; the map skips a hex the view does not show unless
    // the moving-fight option scrolls to it. 0xFFFF as a from-hex hides it.
    virtual void playAttackAnimation(int fromCol, int fromRow, int toCol, int toRow) = 0;
    virtual void playAreaAttackAnimation(int col, int row) = 0;
    virtual void playBombAnimation(int col, int row, bool withSound, bool longForm) = 0;
    virtual void playMeltdownAnimation(int col, int row, bool withSound, bool longForm) = 0;
    virtual void playDestroyAnimation(int col, int row, int list, int index) = 0;
};
