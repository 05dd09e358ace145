#include "tests/support/gameharness.h"

#include "game/ai/thinkpacing.h"
#include "game/rules/battledisplay.h"
#include "game/rules/commandrules.h"
#include "game/rules/commandsession.h"

#include "framework/app.h"
#include "framework/settings.h"
#include "game/data/datapath.h"
#include "game/data/settingkeys.h"
#include "game/shell/childwindows.h"
#include "game/mapview/mapwindow.h"
#include "game/shell/mainwindow.h"
#include "tests/support/pump.h"

#include "framework/event.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

constexpr unsigned kRandomSeed = 4242;

// The build's program folder, beside the tests folder, holds the bundled data.
std::string bundledProgramFolder()
{
    setDataFolderOverride("");
    return programFolder() + "..\\program\\";
}

void writeEnvironment(const char* key, int value)
{
    ktCProfile(kEnvironmentSection, key).writeInt(value);
}

// A custom message of the windows (the registered messages above 0xC000
// are the system's).
bool isCustomMessage(UINT message)
{
    return message >= WM_USER && message < 0xC000;
}

}  // namespace

// A hidden top-level window of the test's thread that hands its custom
// messages to the harness. As the real map window's parent it has the
// main window's frame and a client area of the given size.
class GameHarness::StandIn : public ktCWindow {
public:
    StandIn(const char* className, std::function<void(UINT, WPARAM, LPARAM)> handler, int clientWidth = 0,
            int clientHeight = 0)
        : ktCWindow(className, nullptr, 0), handler_(std::move(handler))
    {
        style = clientWidth > 0 ? WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN : WS_OVERLAPPED;
        cx = cy = 100;
        if (clientWidth > 0) {
            RECT frame{0, 0, clientWidth, clientHeight};
            AdjustWindowRect(&frame, style, FALSE);
            cx = frame.right - frame.left;
            cy = frame.bottom - frame.top;
        }
        create();
    }
    ~StandIn() override
    {
        if (hwnd) DestroyWindow(hwnd);
    }
    int onMessage(WindowMessage& m) override
    {
        if (!isCustomMessage(m.message)) return 0;
        handler_(m.message, m.wParam, m.lParam);
        return 1;
    }

private:
    std::function<void(UINT, WPARAM, LPARAM)> handler_;
};

// The game's map window, which notes the custom messages it is sent and
// holds the start notice when the test asks; everything else is its own.
class GameHarness::RealMap : public VNQCMapWindow {
public:
    RealMap(ktCWindow* main, GameHarness& harness)
        : VNQCMapWindow(main, std::make_shared<RecordingMapHost>()), harness_(harness)
    {
    }
    int onMessage(WindowMessage& m) override
    {
        if (isCustomMessage(m.message)) {
            harness_.posted_.push_back(m.message);
            if (m.message == WMUS_NOTIFY_STARTGAME && harness_.holding_[AnswerMapStart]) {
                harness_.held_[AnswerMapStart] = true;
                return 1;
            }
        }
        return VNQCMapWindow::onMessage(m);
    }
    // What the start notice does, once the test lets it go.
    void startGame()
    {
        WindowMessage m{WMUS_NOTIFY_STARTGAME, 0, 0, 0};
        VNQCMapWindow::onMessage(m);
    }

private:
    GameHarness& harness_;
};

namespace {

// A test program may run as several processes at once (the parts of a
// program, the other game of a pair): each keeps its settings in a file of
// its own, or one process's fresh start deletes what another's game reads.
// The name is made by creating the file, which stays until the harness
// goes: process ids repeat between the Wine servers of the lanes that run
// side by side. "" when no file could be made.
std::string newProcessProfile()
{
    std::string program;
    theApp.getModuleFileName(program);
    const std::string folder = program.substr(0, program.find_last_of("\\/") + 1);
    char file[MAX_PATH] = {};
    if (!GetTempFileNameA(folder.c_str(), "ini", 0, file)) return {};
    return file;
}

}  // namespace

GameHarness::GameHarness(int playMode, MapWindowKind mapKind)
{
    // A new settings file is empty; the program's own may hold what an
    // earlier test left.
    const std::string own = newProcessProfile();
    setProfilePathOverride(own);
    if (own.empty()) DeleteFileA(profilePath().c_str());
    setDataFolderOverride(bundledProgramFolder());
    writeEnvironment("SimpleMode", playMode);
    // Fast settings: no animations, sounds, music, battle display, income
    // report or phase guidance, and no pauses of the computer player.
    for (const char* key : {"SleepInterval", "SleepTime"}) writeEnvironment(key, 0);
    VNQCThinkPacing::instance().setZero();
    VNQCCommandSession::setDefaultHopPacing(0);
    for (int phase = 0; phase <= PhaseProduct; ++phase) writeEnvironment(settingKey(SettingPhaseGuideFirst + phase), 0);
    game_ = std::make_unique<VNQCGame>();
    game_->init([] {});
    for (GameOption option : {OptTroopMoveAnim, OptMapOnBombAnim, OptLevelEffect, OptPlaySE, OptPlayBGM, OptPlayChime,
                              OptShowFight, OptFightOnReal, OptShowIncome})
        game_->options().set(option, 0);
    setTheGame(game_.get());
    const bool real = mapKind == MapReal;
    main_ = std::make_unique<std::optional<StandIn>>(
        std::in_place, real ? "VNQ_TEST_MAIN_MAPHOST" : "VNQ_TEST_MAIN_STANDIN",
        [this](UINT m, WPARAM w, LPARAM l) { onMainMessage(m, w, l); }, real ? kMainClientWidth : 0,
        real ? kMainClientHeight : 0);
    HWND mapWindow = nullptr;
    if (real) {
        realMap_ = new RealMap(&**main_, *this);
        if (realMap_->createWindow()) {
            mapWindow = realMap_->hwnd;
        } else {
            ADD_FAILURE() << "the map window was not created";
            delete realMap_;
            realMap_ = nullptr;
        }
    }
    if (!mapWindow) {
        map_ = std::make_unique<std::optional<StandIn>>(std::in_place, "VNQ_TEST_MAP_STANDIN",
                                                        [this](UINT m, WPARAM w, LPARAM) { onMapMessage(m, w); });
        mapWindow = (*map_)->hwnd;
    }
    // The windows as the rules reach them: the stand-ins answer the map's
    // messages, the real map draws and plays its animations.
    windows_ = std::make_unique<RecordingWindows>((*main_)->hwnd, mapWindow, realMap_, true);
    windows_->mainShown = true;
    windows_->log.onCall = [this](const WindowCall& call) { onWindowCall(call); };
    installCommandSession(*game_, *windows_);
    game_->setCampaignDeployAnnouncer([this] { PostMessageA((*main_)->hwnd, kDeployRequestMessage, 0, 0); });
    game_->setPhaseThreadFactory([this]() -> std::unique_ptr<ktCThread> {
        auto thread = makePhaseThread(*game_, *windows_, rulesMaker_ ? rulesMaker_(*game_) : nullptr);
        thread->setStepObserver([this](int turn, int country, int phase) {
            std::lock_guard<std::mutex> hold(stepLock_);
            steps_.push_back({turn, country, phase});
        });
        thread_ = thread.get();
        return thread;
    });
}

GameHarness::~GameHarness()
{
    close();
    if (theGame() == game_.get()) setTheGame(nullptr);
    // The map window goes before the game it draws.
    if (realMap_ && realMap_->hwnd) DestroyWindow(realMap_->hwnd);
    realMap_ = nullptr;
    game_.reset();
    windows_.reset();
    main_.reset();
    map_.reset();
    DeleteFileA(profilePath().c_str());
    setProfilePathOverride("");
    setDataFolderOverride("");
}

bool GameHarness::loadBundledMap(const std::string& name)
{
    if (!game_->loadMapFile(dataPath(name.c_str(), DataFolderMap))) return false;
    afterLoad();
    return true;
}

bool GameHarness::loadMapImage(const std::vector<uint8_t>& image)
{
    if (!game_->loadMapFromMemory(image.data(), image.size())) return false;
    afterLoad();
    return true;
}

// Every run draws the same numbers.
void GameHarness::afterLoad()
{
    std::srand(kRandomSeed);
    game_->randomPool().refill();
}

void GameHarness::setControl(int country, CountryControl control)
{
    CountryRecord& c = game_->country(country);
    c.control = control;
    if (control != ControlAbsent && c.inPlay == 0) c.inPlay = 1;
}

void GameHarness::start()
{
    {
        std::lock_guard<std::mutex> hold(stepLock_);
        steps_.clear();
        posted_.clear();
    }
    game_->startSession();
}

void GameHarness::close()
{
    if (!game_) return;
    game_->closeSession();
    thread_ = nullptr;
    for (bool& h : held_) h = false;
    // What the ended thread posted last is not answered any more.
    pumpFor(20);
}

void GameHarness::abandonGame()
{
    thread_ = nullptr;
    game_.reset();
    for (bool& h : held_) h = false;
}

bool GameHarness::waitUntil(const std::function<bool()>& condition, DWORD timeoutMs)
{
    return pumpUntil(condition, timeoutMs);
}

bool GameHarness::waitForUserPhase(int country, int phase, DWORD timeoutMs)
{
    return waitUntil(
        [&] {
            const GameProgress& p = game_->progress();
            return game_->isWaitingForUserPhase() && p.currentCountry == country && p.phase == phase &&
                   !(ended_ == Step{p.turn, country, phase});
        },
        timeoutMs);
}

void GameHarness::endActionPhase()
{
    const GameProgress& p = game_->progress();
    ended_ = {p.turn, p.currentCountry, PhaseAction};
    game_->answerActionPhase(1);
}

void GameHarness::endProductionPhase()
{
    const GameProgress& p = game_->progress();
    ended_ = {p.turn, p.currentCountry, PhaseProduct};
    game_->answerProductionPhase(1);
}

bool GameHarness::runUntilTurn(int turn, DWORD timeoutMs)
{
    return waitUntil([&] { return game_->progress().turn >= turn; }, timeoutMs) && game_->progress().turn >= turn;
}

bool GameHarness::waitForThreadEnd(DWORD timeoutMs)
{
    return waitUntil([&] { return game_->isPhaseThreadFinished(); }, timeoutMs);
}

bool GameHarness::waitForHeld(Answer kind, DWORD timeoutMs)
{
    return waitUntil([&] { return held_[kind]; }, timeoutMs);
}

void GameHarness::hold(Answer kind)
{
    holding_[kind] = true;
}

void GameHarness::release(Answer kind, int value)
{
    holding_[kind] = false;
    if (!held_[kind]) return;
    held_[kind] = false;
    answer(kind, heldRequest_[kind], value);
}

void GameHarness::answer(Answer kind, WPARAM request, int value)
{
    switch (kind) {
    case AnswerMapStart:
        if (realMap_) realMap_->startGame();
        else game_->signalMapStart();
        break;
    case AnswerIncomeReport:
    case AnswerGameEnd: game_->signalPhaseWait(); break;
    case AnswerQuestion:
    case AnswerGuidance: game_->answerWindowRequest(reinterpret_cast<ktCEvent*>(request), value); break;
    case AnswerEndAction: endActionPhase(); break;
    case AnswerThinkClose: game_->answerWindowRequest(reinterpret_cast<ktCEvent*>(request), 0); break;
    default: break;
    }
}

std::vector<GameHarness::Step> GameHarness::steps() const
{
    std::lock_guard<std::mutex> hold(stepLock_);
    return steps_;
}

void GameHarness::setMainWindowShown(bool shown)
{
    windows_->mainShown = shown;
}

int GameHarness::phaseChangedCount() const
{
    return windows_->log.count("notifyPhaseChanged");
}

std::vector<int> GameHarness::phaseChangesWhileWaiting() const
{
    std::lock_guard<std::mutex> hold(noticeLock_);
    return phaseChangesWhileWaiting_;
}

int GameHarness::zeroMovesNotices() const
{
    return windows_->log.count("showZeroMovesNotice");
}

int GameHarness::progressForwarded() const
{
    return windows_->log.count("forwardToThinkWindow");
}

std::vector<int> GameHarness::progressValuesForwarded() const
{
    std::vector<int> values;
    for (const WindowCall& c : windows_->log.callsOf("forwardToThinkWindow")) values.push_back(static_cast<int>(c.args[0]));
    return values;
}

// What the test asks to see at the moment of a call.
void GameHarness::onWindowCall(const WindowCall& call)
{
    if (call.name == "notifyPhaseChanged") {
        // What the tool window sees when it refreshes its phase buttons.
        if (VNQCGame* game = theGame(); game && game->isWaitingForUserPhase()) {
            std::lock_guard<std::mutex> hold(noticeLock_);
            phaseChangesWhileWaiting_.push_back(game->progress().phase);
        }
    } else if (call.name == "showNextMapBriefing") {
        std::function<void()> show;
        {
            std::lock_guard<std::mutex> hold(noticeLock_);
            show = nextMapBriefing_;
        }
        if (show) show();
    }
}

RecordingWindows& GameHarness::windows()
{
    return *windows_;
}

VNQCMapWindow* GameHarness::mapWindow() const
{
    return realMap_;
}

HWND GameHarness::mainWindow() const
{
    return (*main_)->hwnd;
}

int GameHarness::postedCount(UINT message) const
{
    int n = 0;
    for (UINT m : posted_) n += m == message;
    return n;
}

void GameHarness::onMainMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    posted_.push_back(message);
    // The refill and supply questions: the dialogs read the request and
    // answer the event with the choice.
    if (message == WMUS_REFILL_QUESTION || message == WMUS_SUPPLY_QUESTION) {
        const bool refill = message == WMUS_REFILL_QUESTION;
        if (refill) refillQuestions_.push_back(*reinterpret_cast<const VNQCFillRequest*>(wParam));
        else supplyQuestions_.push_back(*reinterpret_cast<const VNQCSupplyRequest*>(wParam));
        game_->answerWindowRequest(reinterpret_cast<ktCEvent*>(lParam), refill ? refillAnswer_ : supplyAnswer_);
        return;
    }
    if (message == WMUS_BATTLE_ANIMATION) {
        if (battleDisplay_) battleDisplay_(wParam, lParam);
        return;
    }
    Answer kind;
    int value = 0;
    switch (message) {
    case WMUS_INCOME_REPORT: kind = AnswerIncomeReport; break;
    case WMUS_GAME_END: kind = AnswerGameEnd; break;
    case WMUS_PRODUCTION_QUESTION:
        kind = AnswerQuestion;
        value = questionAnswer_;
        break;
    case WMUS_PHASE_GUIDANCE: kind = AnswerGuidance; break;
    case WMUS_END_ACTION_PHASE: kind = AnswerEndAction; break;  // the user agrees unless held
    case WMUS_CLOSE_THINKPROGRESS:
        if (wParam == 0) return;  // an abandoned turn awaits no reply
        kind = AnswerThinkClose;
        break;
    case WMUS_THINK_PROGRESS:
        // The progress window has shown it.
        game_->signalThinkProgress();
        return;
    case kDeployRequestMessage: {
        // The deployment window: the test's placements, or the automatic
        // deployment, then closed with yes.
        const int accepted = deployAnswer_ ? deployAnswer_(*game_) : (game_->autoDeployCarriedTroops(), 1);
        game_->answerCampaignDeploy(accepted);
        return;
    }
    default: return;
    }
    if (holding_[kind]) {
        held_[kind] = true;
        heldRequest_[kind] = wParam;
        return;
    }
    answer(kind, wParam, value);
}

void GameHarness::onMapMessage(UINT message, WPARAM wParam)
{
    posted_.push_back(message);
    switch (message) {
    case WMUS_NOTIFY_STARTGAME:
        if (holding_[AnswerMapStart]) {
            held_[AnswerMapStart] = true;
            return;
        }
        game_->signalMapStart();
        break;
    case WMUS_NOTIFY_CENTERING_MAP:
    case WMUS_NOTIFY_BLINK: game_->signalBlinkDone(); break;
    case WMUS_NOTIFY_REDRAW:
        if (wParam) reinterpret_cast<ktCEvent*>(wParam)->set();
        break;
    default: break;
    }
}

void GameHarness::setNextMapBriefing(std::function<void()> show)
{
    std::lock_guard<std::mutex> hold(noticeLock_);
    nextMapBriefing_ = std::move(show);
}

int GameHarness::nextMapBriefings() const
{
    return windows_->log.count("showNextMapBriefing");
}
