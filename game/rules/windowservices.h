// What the rules engine asks of the windows of a running game: the
// handles it posts its messages to, and the services of the main window
// and the map window that it calls directly. None of the calls waits;
// each only posts (the two notices are modal on the calling thread).
// The base has no windows: its handles are null and its calls do
// nothing, so a game runs without any window; the game shell gives the
// real ones.
#pragma once

#include "framework/event.h"

#include <windows.h>

struct FacilityRecord;

// What a facility or map-object notice tells of.
enum CaptureNoticeAction : int { NoticeDestroyed = 0, NoticeRestored = 1, NoticeReinforced = 2 };

class VNQCWindowServices {
public:
    virtual ~VNQCWindowServices() = default;

    // Null when the window does not exist; nothing is posted to it then,
    // and nothing waits for it.
    virtual HWND mainWindow() const { return nullptr; }
    virtual HWND mapWindow() const { return nullptr; }
    // The main window is visible and not minimised.
    virtual bool isMainWindowShown() const { return false; }

    // Main window: the notices that refresh the information windows.
    virtual void notifyGameStart() {}
    virtual void notifyPhaseChanged() {}
    virtual void notifyProductionPhase() {}
    virtual void notifyCountryInfoChanged() {}
    virtual void notifyConditionTableChanged() {}
    virtual void notifyResultTableChanged() {}
    virtual void notifyHistoryChanged() {}
    virtual void notifyTroopListsChanged(int) {}
    // -1: no country.
    virtual void selectCountryInTroopLists(int) {}
    virtual void refreshInfoPanel() {}
    virtual void refreshPanelTroop() {}
    virtual void refreshPanelHex() {}
    virtual void updateToolWindowButtons() {}
    // A progress value for the computer player's progress window (shown =
    // the window calls signalThinkProgress once it shows it).
    virtual void forwardToThinkWindow(int /*value*/, bool /*signalWhenShown*/) {}
    // Music and sounds.
    virtual void requestBgm(int /*track*/, bool /*loop*/) {}
    virtual void playChime() {}
    virtual bool isSoundPlaying(int /*slot*/) const { return false; }
    // Modal notices on the calling thread: the user's moves are used up
    // (the action phase then ends), a country joins the war.
    virtual void showZeroMovesNotice() {}
    virtual void showCountryEntry() {}
    // A facility taken (before: a copy made before the action).
    virtual void showOccupationNotice(const FacilityRecord& /*after*/, const FacilityRecord& /*before*/) {}
    virtual void showFacilityNotice(const FacilityRecord& /*after*/, const FacilityRecord& /*before*/,
                                    CaptureNoticeAction /*action*/) {}
    // A pillbox (kind 7) or an overlay-terrain object (kind 10) at a hex.
    virtual void showMapObjectNotice(int /*kind*/, int /*col*/, int /*row*/, int /*durabilityAfter*/,
                                     int /*durabilityBefore*/, CaptureNoticeAction /*action*/) {}
    // Why a country's game has ended (reasons 0-7).
    virtual void showGameEndNotice(int /*country*/, int /*reason*/) {}
    // A timed notice of a kind (0-17) about a troop or two countries.
    virtual void showEventNotice(int /*kind*/, int /*value1*/, int /*value2*/) {}
    // One of the scenario's authored events.
    virtual void showScenarioEvent(int /*eventIndex*/) {}
    // The briefing of a campaign's next map, before its play (modal).
    virtual void showNextMapBriefing() {}
    // The battle animation of a scene (the caller's): returns once it is
    // over, could not start, or the game is being closed.
    virtual void playBattleAnimation(const void* /*scene*/, bool /*soundEffects*/) {}

    // Map window: the day or night sheets follow the game's turn; a full
    // redraw that sets done (when given) once drawn. Without a map window
    // done is set at once.
    virtual void checkDayNight() {}
    // The level mark over troop (list, index) at the hex moves up (rose) or
    // down; with wait the call returns once the map has shown it (or
    // skipped it), otherwise the map shows it at once on this thread.
    virtual void playLevelEffect(int /*list*/, int /*index*/, int /*col*/, int /*row*/, bool /*rose*/, bool /*wait*/) {}
    virtual void requestRedraw(ktCEvent* done)
    {
        if (done) done->set();
    }
    // One hex and what stands on it redrawn and shown at once, on the
    // calling thread.
    virtual void redrawHex(int /*col*/, int /*row*/) {}
    // A sound effect by its slot (the caller tests the sound option).
    virtual void playSound(int /*slot*/) {}
    // The map's animations, each played on the calling thread and over when
    // the call returns; the map skips a hex the view does not show unless
    // the moving-fight option scrolls to it. 0xFFFF as a from-hex hides it.
    virtual void playAttackAnimation(int /*fromCol*/, int /*fromRow*/, int /*toCol*/, int /*toRow*/) {}
    virtual void playAreaAttackAnimation(int /*col*/, int /*row*/) {}
    virtual void playBombAnimation(int /*col*/, int /*row*/, bool /*withSound*/, bool /*longForm*/) {}
    virtual void playMeltdownAnimation(int /*col*/, int /*row*/, bool /*withSound*/, bool /*longForm*/) {}
    virtual void playDestroyAnimation(int /*col*/, int /*row*/, int /*list*/, int /*index*/) {}
};
