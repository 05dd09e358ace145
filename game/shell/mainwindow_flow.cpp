// The user-interface side of a game's life: the quit, the end of a game and
// what follows it, the income report, the hand-shake answers the phase
// thread waits for, the battle animation's request, the window title and
// the main window's timers.
#include "framework/error.h"
#include "framework/settings.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/scenariocatalogue.h"
#include "game/data/settingkeys.h"
#include "game/data/sjistext.h"
#include "game/infowin/infopanel.h"
#include "game/infowin/servicedialogs.h"
#include "game/infowin/thinkprogresswindow.h"
#include "game/infowin/weaponlistwindow.h"
#include "game/battleanim/realfightdialog.h"
#include "game/battleanim/realfightplayer.h"
#include "game/editors/campaigndialogs.h"
#include "game/editors/mytroopdialog.h"
#include "game/mapview/mapwindow.h"
#include "game/shell/childwindows.h"
#include "game/shell/gamefiledialog.h"
#include "game/shell/gamesound.h"
#include "game/shell/mainwindow.h"
#include "game/shell/messagebox.h"
#include "game/shell/smalldialogs.h"

#include <cstdio>
#include <cstring>

namespace {

// Posts a close to the dialogs `owner` owns, either those of this thread or
// those of the program's other threads.
void closeOwnedDialogs(HWND owner, bool thisThread)
{
    struct Which {
        HWND owner;
        bool thisThread;
    } which{owner, thisThread};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            const auto* which = reinterpret_cast<const Which*>(p);
            DWORD process = 0;
            const DWORD thread = GetWindowThreadProcessId(w, &process);
            if (process != GetCurrentProcessId() || (thread == GetCurrentThreadId()) != which->thisThread) return TRUE;
            char name[16] = {};
            GetClassNameA(w, name, sizeof name);
            if (GetWindow(w, GW_OWNER) == which->owner && std::strcmp(name, "#32770") == 0)
                PostMessageA(w, WM_CLOSE, 0, 0);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&which));
}

constexpr UINT kMenuLockMs = 500;
constexpr UINT kGameEndRetryMs = 500;
constexpr UINT kRulesTimerMs = 25000;
constexpr int kStartMusicTrack = 0;

// The map title up to its first blank (ASCII or full width).
std::string titleWord(const char* mapName, size_t size)
{
    std::string word;
    for (size_t i = 0; i < size && mapName[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(mapName[i]);
        if (c == ' ') break;
        if (isShiftJisLeadByte(c) && i + 1 < size) {
            if (c == 0x81 && static_cast<unsigned char>(mapName[i + 1]) == 0x40) break;  // full-width blank
            word += mapName[i];
            word += mapName[++i];
            continue;
        }
        word += mapName[i];
    }
    return word;
}

}  // namespace

bool VNQCMainWindow::onFlowMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_CLOSE:
    case WMUS_QUIT:
        quit();
        return true;
    case WMUS_INCOME_REPORT:
        showIncomeReport();
        return true;
    case WMUS_GAME_END:
        onGameEnd();
        return true;
    case WMUS_CONTINUE_AFTER_GAME:
    case WMUS_NEXT_MAP_FAILED:
        continueAfterGame();
        return true;
    case WMUS_PRODUCTION_QUESTION: {
        // The request lives on the phase thread's stack: it is answered
        // through the game, which drops an answer to a wait that gave up.
        // A transferred campaign's first production places the troops it brought.
        const VNQCGame* game = theGame();
        const char* question = game && game->isTransferredCampaign() ? "転戦部隊の配置を行いますか？"
                                                                    : "部隊の生産指示を行いますか？";
        const int answer = showMessageBox(this, question, "確認", MB_YESNO);
        if (VNQCGame* running = theGame()) running->answerWindowRequest(reinterpret_cast<ktCEvent*>(m.wParam), answer);
        return true;
    }
    case WMUS_PHASE_GUIDANCE: {
        if (VNQCGame* game = theGame()) {
            VNQCPhaseGuideDialog guide(this, game->progress().phase);
            guide.create();
            game->answerWindowRequest(reinterpret_cast<ktCEvent*>(m.wParam), 0);
        }
        return true;
    }
    case WMUS_START_PHASE_END:
        if (infoPanel_) PostMessageA(infoPanel_->hwnd, WMUS_PANEL_STRATEGIC_BUTTON, 0, 0);
        return true;
    case WMUS_GAME_TURNS_BEGIN:
    case WMUS_NOTHING:
        return true;
    case WMUS_GAME_MAP_STARTED:
        refreshTerrainViews(WMUS_INFO_REFRESH);
        return true;
    case WMUS_PHASE_THREAD_ENDED:
        refreshTerrainViews(WMUS_INFO_REDRAW);
        return true;
    case WMUS_OPEN_SCENARIO_BY_ID:
        openScenarioById(static_cast<int>(m.wParam), static_cast<int>(m.lParam));
        return true;
    case WMUS_BATTLE_ANIMATION:
        startBattleAnimation(m.wParam, m.lParam != 0);
        return true;
    case WMUS_BATTLE_ANIMATION_DONE:
        endBattleAnimation();
        return true;
    case WMUS_ARM_TIMER3:
        if (rulesTimerArmed_) KillTimer(hwnd, kRulesTimer);
        SetTimer(hwnd, kRulesTimer, kRulesTimerMs, nullptr);
        rulesTimerArmed_ = true;
        return true;
    case WMUS_KILL_TIMER3:
        if (rulesTimerArmed_) KillTimer(hwnd, kRulesTimer);
        rulesTimerArmed_ = false;
        return true;
    case WM_TIMER:
        // Handled here: the quit's timer may have destroyed the window, and
        // nothing of the window may be touched after it.
        onTimer(m.wParam);
        return true;
    case WM_SYSCOMMAND:
        return onSysCommand(m.wParam);
    default:
        return false;
    }
}

void VNQCMainWindow::onTimer(UINT_PTR id)
{
    switch (id) {
    case kGameEndTimer:
        KillTimer(hwnd, kGameEndTimer);
        onGameEnd();
        break;
    case kMenuLockTimer:
        KillTimer(hwnd, kMenuLockTimer);
        menuTimerArmed_ = false;
        releaseMenuMapLock();
        break;
    case kQuitRetryTimer:
    case kCloseWaitTimer:
        KillTimer(hwnd, id);
        quit();
        break;
    case kContinueRetryTimer:
        KillTimer(hwnd, kContinueRetryTimer);
        continueAfterGame();
        break;
    case kBattleWatchTimer:
        if (!battleStillWanted()) endBattleAnimation();
        break;
    default:
        break;
    }
}

bool VNQCMainWindow::onSysCommand(WPARAM command)
{
    switch (command & 0xFFF0) {
    case SC_CLOSE:
        // The close box is away while a battle animation plays.
        return battlePending_.load();
    case SC_MINIMIZE:
        // The phase thread goes on: the animation's request ends here.
        if (battlePending_.load()) endBattleAnimation();
        return false;
    case SC_RESTORE:
        // The computer's progress window hid with the minimised window.
        if (ktCWindow* progress = toolWindows_.window(SlotThinkProgress);
            progress && progress->hwnd && !IsWindowVisible(progress->hwnd)) {
            ShowWindow(progress->hwnd, SW_SHOWNA);
            UpdateWindow(progress->hwnd);
        }
        return false;
    default:
        return false;
    }
}

// ---- Quit ----

void VNQCMainWindow::quit()
{
    // A close while the closing question is open waits for its answer.
    if (quitQuestionOpen_) return;
    if (closeMustWait()) {
        // Looked at again once the map order's dialog has had time to end;
        // a further close meanwhile only re-arms the timer.
        SetTimer(hwnd, kCloseWaitTimer, kThreadEndPollMs, nullptr);
        return;
    }
    VNQCGame* game = theGame();
    // During a battle the quit waits for its end, which asks it again; with
    // no computer's turn to stop it is dropped (the user quits again).
    if (game && toolWindows_.isOpen(SlotThinkProgress) && game->deferDuringBattle(true)) return;
    if (game && game->isBattleInProgress()) return;
    if (game && game->isRunning()) {
        bool pressedStop = false;
        if (toolWindows_.isOpen(SlotThinkProgress) && !game->isUiRequestPending()) {
            toolWindows_.notify(SlotThinkProgress, WMUS_THINK_FACE_WAITING);
            game->setUiRequestPending();
            pressedStop = true;
        }
        quitQuestionOpen_ = true;
        const bool agreed = confirmCloseGame();
        quitQuestionOpen_ = false;
        if (!agreed) {
            if (pressedStop && game->isUiRequestPending()) {
                game->answerUiRequest(0);
                toolWindows_.notify(SlotThinkProgress, WMUS_THINK_FACE_RUNNING);
            }
            return;
        }
        game->resetThreadHandshake();
    }
    if (game && !game->isPhaseThreadFinished()) {
        // A question the phase thread has open (an interception, a
        // counter-attack) is told to close: the thread then sees its stop.
        closeOwnedDialogs(hwnd, false);
        // Looked at again shortly; a second close meanwhile only re-arms it.
        SetTimer(hwnd, kQuitRetryTimer, kThreadEndPollMs, nullptr);
        return;
    }
    KillTimer(hwnd, kQuitRetryTimer);
    if (game) game->closeSession();
    shutDownMusic();
    destroy();
}

bool VNQCMainWindow::confirmCloseGame()
{
    VNQCGame* game = theGame();
    if (!game || !game->isRunning()) return true;
    switch (showMessageBox(this, "このゲームを保存しますか？", "確認", MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return saveGame();
    case IDNO: return true;
    default: return false;
    }
}

// ---- Game end and what follows ----

void VNQCMainWindow::onGameEnd()
{
    // Nothing shows while the window is minimised; the phase thread waits.
    if (IsIconic(hwnd)) {
        SetTimer(hwnd, kGameEndTimer, kGameEndRetryMs, nullptr);
        return;
    }
    VNQCGame* game = theGame();
    showGameEndNews(this);
    // Before the windows close and the thread is released: the survivors
    // are still on the map.
    offerTroopRegistration(this);
    closeGameWindows(true, true);
    if (game && !game->isCampaignGame()) PostMessageA(hwnd, WMUS_CONTINUE_AFTER_GAME, 0, 0);
}

void VNQCMainWindow::closeGameWindows(bool playStartMusic, bool keepWeaponList)
{
    if (mapWindow_) PostMessageA(mapWindow_->hwnd, WMUS_NOTIFY_RESETVIEW, 0, 0);
    if (infoPanel_) PostMessageA(infoPanel_->hwnd, WMUS_PANEL_NO_GAME, 0, 0);
    if (!keepWeaponList) refreshWeaponList(VNQCWeaponListWindow::kGameClosed);
    toolWindows_.closeGameWindows();
    // A battle still shown goes with its game.
    if (battlePending_.load()) endBattleAnimation();
    // Releases the phase thread waiting in the game's end.
    if (VNQCGame* game = theGame()) game->signalPhaseWait();
    if (playStartMusic) {
        stopMusic();
        playBgmTrack(kStartMusicTrack, true);
    }
    updateTitle();
}

void VNQCMainWindow::continueAfterGame()
{
    VNQCGame* game = theGame();
    if (!game) return;
    if (!game->resetThreadHandshake()) {
        SetTimer(hwnd, kContinueRetryTimer, kThreadEndPollMs, nullptr);
        return;
    }
    KillTimer(hwnd, kContinueRetryTimer);
    game->closeSession();
    refreshWeaponList(VNQCWeaponListWindow::kGameClosed);
    // A started shuffle map has set the title and its music.
    if (game->shuffleState().active && continueShuffleCampaign()) return;
    if (sound_ && sound_->currentTrack() != kStartMusicTrack) requestBgm(kStartMusicTrack, true);
    updateTitle();
}

bool VNQCMainWindow::continueShuffleCampaign()
{
    VNQCGame* game = theGame();
    if (!game) return false;
    const int count = game->shuffleState().entryCount;
    game->markShuffleEntryPlayed(game->shuffleState().currentEntry);
    // The next maps of the list in turn, up to the first that starts.
    while (game->shuffleState().currentEntry < count - 1) {
        const int next = game->shuffleState().currentEntry + 1;
        game->setShuffleEntry(next);
        if (startGameFromFile(game->shuffleMapPath(next), GameFileShuffle)) return true;
    }
    // Every map used: a new round over the maps there are now.
    if (count > 0 && game->isShuffleEntryPlayed(count - 1)) {
        std::vector<std::string> names;
        VNQCGameFileDialog(this, false, false, 0, GameFileNormal).listGameFiles(names);
        if (!names.empty()) {
            game->buildShuffleList(names);
            game->setShuffleActive(true);
            game->setShuffleEntry(0);
            if (startGameFromFile(game->shuffleMapPath(0), GameFileShuffle)) return true;
        }
    }
    // No map left that starts, the last of the list included: the shuffle
    // ends with its box rather than staying on with no game to go on with.
    showMessageBox(this,
                   "シャッフルキャンペーンに使用できるマップが見つかりませんので、\nこれ以上継続する事ができません。\n"
                   "シャッフルキャンペーンを終了します。",
                   "エラー", MB_OK);
    game->clearShuffleList();
    return false;
}

// ---- Income report ----

void VNQCMainWindow::showIncomeReport()
{
    VNQCGame* game = theGame();
    if (!game) return;
    VNQCIncomeDialog(this).run();
    game->signalPhaseWait();
}

// ---- Title ----

void VNQCMainWindow::updateTitle()
{
    std::string title = kProductTitle;
    VNQCGame* game = theGame();
    if (game && game->isRunning()) {
        const ScenarioHeader& header = game->scenarioHeader();
        title += " [";
        title += titleWord(header.mapName, sizeof header.mapName);
        title += "]-";
        title += game->lastSavePath().empty() ? "新規ゲーム" : game->lastSavePath();
    }
    SetWindowTextA(hwnd, title.c_str());
}

// ---- Battle animation ----

void VNQCMainWindow::armBattleAnimation()
{
    battleDone_.reset();
    battlePending_ = true;
}

namespace {

constexpr UINT kBattleWatchMs = 100;

bool animatedBattles()
{
    VNQCGame* game = theGame();
    return game && game->options().flag(OptFightOnReal);
}

const BattleSceneSide (&scenePair(const void* scene))[2]
{
    return *static_cast<const BattleSceneSide(*)[2]>(const_cast<void*>(scene));
}

}  // namespace

bool VNQCMainWindow::battleStillWanted() const
{
    VNQCGame* game = theGame();
    return battlePending_.load() && game && game->isRunning() && !game->isPhaseThreadStopping();
}

void VNQCMainWindow::startBattleAnimation(WPARAM scene, bool sounds)
{
    EnableMenuItem(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    battlePending_ = true;
    const void* sides = reinterpret_cast<const void*>(scene);
    std::string why;
    // The animation ends by itself (WMUS_BATTLE_ANIMATION_DONE), by a click, or when the
    // battle no longer waits (watched every 100 ms).
    if (sides && animatedBattles() && realFightPlay(scenePair(sides), sounds, &why)) {
        SetTimer(hwnd, kBattleWatchTimer, kBattleWatchMs, nullptr);
        return;
    }
    // Otherwise the simple display; it ends by itself, by the user, or as
    // soon as the battle no longer waits (minimised window, game being
    // closed).
    runBattleDisplay(this, theGame(), static_cast<const BattleSceneSide*>(sides), [this] { return battleStillWanted(); }, why);
    endBattleAnimation();
}

void VNQCMainWindow::showBattleModal(const void* scene, bool sounds)
{
    if (!scene) return;
    const BOOL enabled = IsWindowEnabled(hwnd);
    battlePending_ = true;
    std::string why;
    if (animatedBattles()) {
        SetTimer(hwnd, kBattleWatchTimer, kBattleWatchMs, nullptr);
        VNQCRealFightDialog host(this, scenePair(scene), sounds);
        host.run();
        why = host.whyNot();
        KillTimer(hwnd, kBattleWatchTimer);
    }
    if (!animatedBattles() || !why.empty())
        runBattleDisplay(this, theGame(), static_cast<const BattleSceneSide*>(scene), [this] { return battleStillWanted(); },
                         why);
    battlePending_ = false;
    EnableWindow(hwnd, enabled);
}

void VNQCMainWindow::endBattleAnimation()
{
    KillTimer(hwnd, kBattleWatchTimer);
    if (realFightPlaying()) realFightAbort();
    realFightAnimationEnded();
    battlePending_ = false;
    battleDone_.set();
    finishBattleDisplay();
    EnableMenuItem(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
}

// ---- The map lock of a menu ----

void VNQCMainWindow::holdMapLockForMenu()
{
    if (menuLockHeld_ || !mapWindow_) return;
    mapWindow_->lockMap();
    menuLockHeld_ = true;
}

void VNQCMainWindow::releaseMenuMapLock()
{
    if (!menuLockHeld_) return;
    menuLockHeld_ = false;
    if (mapWindow_) mapWindow_->unlockMap();
}
