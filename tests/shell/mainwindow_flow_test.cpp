// The main window's answers to a running game, in this process: the
// hand-shakes the phase thread waits on, the game's end, the quit that
// waits for the thread on a timer, the battle animation's request and the
// tool windows that the slots' makers build.
#include "framework/app.h"
#include "framework/settings.h"
#include "framework/thread.h"
#include "game/battleanim/realfightplayer.h"
#include "game/shell/gamecommands.h"
#include "game/shell/mainwindow.h"
#include "game/shell/setupsteps.h"
#include "game/shell/windowservices.h"
#include "tests/shell/testgame.h"
#include "tests/support/dialogscript.h"
#include "tests/support/msgbox.h"
#include "tests/support/windowshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

void dropQuit()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

// Pumps this thread's messages until done or the time is up; counts the
// quit messages the main window was posted on the way.
bool pumpWhile(const std::function<bool()>& going, DWORD timeoutMs, int* quitPosts = nullptr)
{
    const DWORD start = GetTickCount();
    while (going()) {
        if (GetTickCount() - start > timeoutMs) return false;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) continue;
            if (quitPosts && msg.message == WMUS_QUIT) ++*quitPosts;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(5);
    }
    return true;
}

int readKey(const char* key)
{
    return ktCProfile(kEnvironmentSection, key).readInt(-1);
}

// A tool window of the framework's own allocation, as a maker builds it.
class MadeWindow : public ktCWindow {
public:
    explicit MadeWindow(const char* name) : ktCWindow("VNQ_TEST_MADE", nullptr, 0)
    {
        style = WS_POPUP | WS_CAPTION;
        text = name;
        x = y = 40;
        cx = 160;
        cy = 80;
        create();
    }
};

// A phase thread that ends a little while after it was asked to.
class SlowToStopThread : public ktCThread {
public:
    void run() override
    {
        while (!isStopRequested()) Sleep(5);
        Sleep(400);
    }
};

// The phase thread's side of a window wait, on a thread of its own.
class WindowWaiter {
public:
    WindowWaiter(VNQCGame& game, VNQCGame::WindowWait kind, HWND main, UINT message, bool passRequest)
    {
        thread_ = std::thread([=, this, &game] {
            answer_ = game.waitForWindow(kind, [&](ktCEvent& request) {
                PostMessageA(main, message, passRequest ? reinterpret_cast<WPARAM>(&request) : 0, 0);
            });
            done_ = true;
        });
    }
    ~WindowWaiter()
    {
        if (thread_.joinable()) thread_.join();
    }
    bool done() const { return done_; }
    std::optional<int> answer() const { return answer_; }

private:
    std::thread thread_;
    std::atomic<bool> done_{false};
    std::optional<int> answer_;
};

class MainWindowFlow : public testing::Test {
protected:
    void SetUp() override { DeleteFileA(profilePath().c_str()); }
    void TearDown() override
    {
        for (int slot = 0; slot < kToolWindowSlotCount; ++slot)
            VNQCToolWindowSlots::setMaker(static_cast<ToolWindowSlot>(slot), nullptr);
        if (window_ && IsWindow(window_)) DestroyWindow(window_);
        theApp.mainWindow = nullptr;
        dropQuit();
        DeleteFileA(profilePath().c_str());
    }
    VNQCMainWindow& open()
    {
        auto* main = new VNQCMainWindow();
        theApp.mainWindow = main;
        EXPECT_TRUE(main->createWindow());
        window_ = main->hwnd;
        return *main;
    }

    ScopedProgramDataFolder data_;
    ScopedTestGame game;
    HWND window_ = nullptr;
};

}  // namespace

TEST_F(MainWindowFlow, TheIncomeReportShowsTheIncomeAndThenEndsThePhaseWait)
{
    VNQCMainWindow& main = open();
    game->setReportedIncome(4321);
    // The income dialog, owned by the main window; its OK ends the wait.
    HWND owner = nullptr;
    DialogScript income("収入", {[&](HWND d) {
                                   owner = GetWindow(d, GW_OWNER);
                                   clickDialogItem(d, 1000);
                               }});
    WindowWaiter waiter(*game, VNQCGame::WaitPhaseEnd, main.hwnd, WMUS_INCOME_REPORT, false);
    ASSERT_TRUE(pumpWhile([&] { return !waiter.done(); }, 10000));
    EXPECT_TRUE(income.finished());
    EXPECT_EQ(owner, main.hwnd);
    EXPECT_EQ(waiter.answer(), 0);
}

TEST_F(MainWindowFlow, TheProductionQuestionAnswersWithTheUsersChoice)
{
    VNQCMainWindow& main = open();
    for (int choice : {IDYES, IDNO}) {
        SCOPED_TRACE(choice);
        MessageBoxInterceptor boxes(IDCANCEL);
        boxes.queueAnswer(choice);
        WindowWaiter waiter(*game, VNQCGame::WaitQuestion, main.hwnd, WMUS_PRODUCTION_QUESTION, true);
        ASSERT_TRUE(pumpWhile([&] { return !waiter.done(); }, 10000));
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].caption, "確認");
        EXPECT_EQ(boxes.boxes()[0].text, "部隊の生産指示を行いますか？");
        EXPECT_EQ(boxes.boxes()[0].buttons, static_cast<UINT>(MB_YESNO));
        EXPECT_EQ(waiter.answer(), choice);
    }
}

// A transferred campaign's first production places the troops it brought:
// the question says so, and its answer goes back the same way.
TEST_F(MainWindowFlow, ATransferredCampaignAsksToPlaceItsTroopsInsteadOfProducing)
{
    VNQCMainWindow& main = open();
    struct Case {
        bool transferred;
        const char* question;
    };
    for (const Case c : {Case{true, "転戦部隊の配置を行いますか？"}, Case{false, "部隊の生産指示を行いますか？"}}) {
        SCOPED_TRACE(c.transferred);
        game->setTransferredCampaign(c.transferred);
        MessageBoxInterceptor boxes(IDCANCEL);
        boxes.queueAnswer(IDYES);
        WindowWaiter waiter(*game, VNQCGame::WaitQuestion, main.hwnd, WMUS_PRODUCTION_QUESTION, true);
        ASSERT_TRUE(pumpWhile([&] { return !waiter.done(); }, 10000));
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, c.question);
        EXPECT_EQ(waiter.answer(), IDYES);
    }
    game->setTransferredCampaign(false);
}

TEST_F(MainWindowFlow, AnAnswerToAQuestionThatGaveUpTouchesNothing)
{
    VNQCMainWindow& main = open();
    // The request's address outlives nothing: the answer goes through the
    // game, which finds no such wait.
    ktCEvent gone(0);
    MessageBoxInterceptor boxes(IDYES);
    PostMessageA(main.hwnd, WMUS_PRODUCTION_QUESTION, reinterpret_cast<WPARAM>(&gone), 0);
    pumpWhile([&] { return boxes.boxes().empty(); }, 5000);
    pumpWhile([] { return true; }, 200);
    EXPECT_EQ(gone.answer, 0);
    EXPECT_NE(WaitForSingleObject(gone.event, 0), WAIT_OBJECT_0);
}

TEST_F(MainWindowFlow, TheGameEndClosesTheGamesWindowsReleasesTheThreadAndResetsTheTitle)
{
    VNQCMainWindow& main = open();
    auto* troops = new MadeWindow("troops");
    auto* terrain = new MadeWindow("terrain");
    main.toolWindows().place(SlotTroopList, troops);
    main.toolWindows().place(SlotLandList, terrain);
    ktCProfile(kEnvironmentSection, "ShowTroopList").writeInt(1);
    SetWindowTextA(main.hwnd, "old title");
    WindowWaiter waiter(*game, VNQCGame::WaitPhaseEnd, main.hwnd, WMUS_GAME_END, false);
    ASSERT_TRUE(pumpWhile([&] { return !waiter.done(); }, 10000));
    EXPECT_EQ(waiter.answer(), 0);
    // The game's windows go, their keys stay for the next game; the
    // terrain list stays open.
    EXPECT_FALSE(main.toolWindows().isOpen(SlotTroopList));
    EXPECT_EQ(readKey("ShowTroopList"), 1);
    EXPECT_TRUE(main.toolWindows().isOpen(SlotLandList));
    char title[128] = {};
    GetWindowTextA(main.hwnd, title, sizeof title);
    EXPECT_STREQ(title, "Varnokクォーラント3.0");
}

TEST_F(MainWindowFlow, AGameEndWhileMinimisedWaitsForTheWindowToBeRestored)
{
    VNQCMainWindow& main = open();
    ShowWindow(main.hwnd, SW_MINIMIZE);
    pumpWhile([&] { return !IsIconic(main.hwnd); }, 3000);
    WindowWaiter waiter(*game, VNQCGame::WaitPhaseEnd, main.hwnd, WMUS_GAME_END, false);
    pumpWhile([] { return true; }, 1200);
    EXPECT_FALSE(waiter.done());
    ShowWindow(main.hwnd, SW_RESTORE);
    ASSERT_TRUE(pumpWhile([&] { return !waiter.done(); }, 5000));
    EXPECT_EQ(waiter.answer(), 0);
}

TEST_F(MainWindowFlow, TheQuitOfARunningGameWaitsForTheThreadOnATimerAndAsksOnce)
{
    VNQCMainWindow& main = open();
    game->setPhaseThreadFactory([] { return std::make_unique<SlowToStopThread>(); });
    game->startSession();
    ASSERT_TRUE(game->isRunning());
    {
        // Refused: the game goes on, its thread untouched. A wish to save
        // first keeps the game too while there is no save to make.
        for (int answer : {IDCANCEL, IDYES}) {
            MessageBoxInterceptor boxes(answer);
            main.quit();
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].caption, "確認");
            EXPECT_EQ(boxes.boxes()[0].text, "このゲームを保存しますか？");
            EXPECT_TRUE(game->isRunning());
            EXPECT_FALSE(game->isPhaseThreadStopping());
            EXPECT_TRUE(IsWindow(main.hwnd));
        }
    }
    MessageBoxInterceptor boxes(IDNO);
    main.quit();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    // The thread is still ending: the window waits, without a message of
    // its own in the queue.
    EXPECT_TRUE(IsWindow(main.hwnd));
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, main.hwnd, WMUS_QUIT, WMUS_QUIT, PM_NOREMOVE));
    // A second close meanwhile asks nothing.
    PostMessageA(main.hwnd, WM_CLOSE, 0, 0);
    int quitPosts = 0;
    const HWND closing = main.hwnd;
    ASSERT_TRUE(pumpWhile([&] { return IsWindow(closing) != FALSE; }, 5000, &quitPosts));
    EXPECT_EQ(quitPosts, 0);
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_FALSE(game->isRunning());
    window_ = nullptr;
}

TEST_F(MainWindowFlow, TheBattleAnimationRequestIsAnsweredByTheMainWindowsOwnEvent)
{
    VNQCMainWindow& main = open();
    // Without the animation player the request ends at once.
    std::atomic<bool> returned{false};
    std::thread phase([&] {
        shellWindowServices().playBattleAnimation(nullptr, true);
        returned = true;
    });
    ASSERT_TRUE(pumpWhile([&] { return !returned; }, 5000));
    phase.join();
    EXPECT_FALSE(main.isBattleAnimationPending());
    const UINT closeState = GetMenuState(GetSystemMenu(main.hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND);
    EXPECT_EQ(closeState & MF_GRAYED, 0u);

    // While one is pending the close box does nothing and a minimise ends
    // the request.
    main.armBattleAnimation();
    SendMessageA(main.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindow(main.hwnd));
    EXPECT_NE(WaitForSingleObject(main.battleDone().event, 0), WAIT_OBJECT_0);
    SendMessageA(main.hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_EQ(WaitForSingleObject(main.battleDone().event, 0), WAIT_OBJECT_0);
    EXPECT_FALSE(main.isBattleAnimationPending());
}

// Two tank platoons as the rules engine hands them to the display; the
// unit type's battle record names sprite sheet sheet. The window's player
// is started again with these records (the test's game object holds none).
void tankBattle(VNQCMainWindow& main, VNQCRealFightData& records, int sheet, BattleSceneSide (&scene)[2])
{
    RealFightRecord r{};
    r.unitTypeId = 301;
    r.unitKind = 4;
    r.weapons[0].weaponKind = 19;
    r.spriteNumber = sheet;
    records.setRecord(r);
    realFightStop();
    realFightStart(&main, &records);
    for (int s = 0; s < 2; ++s) {
        scene[s] = BattleSceneSide{};
        scene[s].country = s;
        scene[s].unitType = 301;
        scene[s].layer = 3;
        scene[s].terrain = 1;
        scene[s].weaponSlot = 0;
        std::strcpy(scene[s].troopName, s ? "第二戦車隊" : "第一戦車隊");
        scene[s].liveBefore = 4;
        scene[s].liveAfter = 3;
        scene[s].hits = 1;
    }
}

// A running game with the battle scene on, and its tank battle.
void startTankBattle(VNQCGame& game, VNQCMainWindow& main, VNQCRealFightData& records, int sheet,
                     BattleSceneSide (&scene)[2])
{
    game.setPhaseThreadFactory([] { return std::make_unique<SlowToStopThread>(); });
    game.startSession();
    game.options().set(OptFightOnReal, 1);
    tankBattle(main, records, sheet, scene);
}

HWND visibleDialogOf(HWND owner)
{
    struct Find {
        HWND owner, found;
    } find{owner, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), [](HWND w, LPARAM p) {
        auto* f = reinterpret_cast<Find*>(p);
        char cls[16] = {};
        GetClassNameA(w, cls, sizeof cls);
        if (std::strcmp(cls, "#32770") == 0 && IsWindowVisible(w) && GetWindow(w, GW_OWNER) == f->owner) f->found = w;
        return TRUE;
    }, reinterpret_cast<LPARAM>(&find));
    return find.found;
}

TEST_F(MainWindowFlow, AnAnimatedBattlePlaysUntilItsGameIsClosedAndEndsWithinASecond)
{
    VNQCMainWindow& main = open();
    BattleSceneSide scene[2];
    VNQCRealFightData records;
    startTankBattle(*game, main, records, 301, scene);
    std::atomic<bool> returned{false};
    std::thread phase([&] {
        shellWindowServices().playBattleAnimation(scene, false);
        returned = true;
    });
    ASSERT_TRUE(pumpWhile([] { return !realFightPlaying(); }, 5000));
    EXPECT_EQ(visibleDialogOf(main.hwnd), nullptr);  // not the simple display
    pumpWhile([] { return true; }, 300);
    EXPECT_TRUE(realFightPlaying());
    EXPECT_FALSE(returned);
    EXPECT_TRUE(IsWindowVisible(realFightPanel(0)));
    EXPECT_TRUE(main.isBattleAnimationPending());
    const DWORD closed = GetTickCount();
    game->closeSession();
    main.closeGameWindows(false, true);
    ASSERT_TRUE(pumpWhile([&] { return !returned || realFightPlaying(); }, 3000));
    EXPECT_LT(GetTickCount() - closed, 1000u + 400u);  // the test's phase thread itself takes 400 ms to stop
    phase.join();
    pumpWhile([] { return true; }, 100);
    EXPECT_FALSE(IsWindowVisible(realFightPanel(0)));
    EXPECT_FALSE(IsWindowVisible(realFightPanel(1)));
    EXPECT_FALSE(main.isBattleAnimationPending());
}

TEST_F(MainWindowFlow, ABattleWhoseUnitSheetIsMissingStillPlaysInThePanels)
{
    VNQCMainWindow& main = open();
    BattleSceneSide scene[2];
    VNQCRealFightData records;
    startTankBattle(*game, main, records, 9876, scene);  // no sheet 9876 exists
    std::atomic<bool> returned{false};
    std::thread phase([&] {
        shellWindowServices().playBattleAnimation(scene, false);
        returned = true;
    });
    ASSERT_TRUE(pumpWhile([] { return !realFightPlaying(); }, 5000));
    EXPECT_EQ(visibleDialogOf(main.hwnd), nullptr);  // not the simple display
    EXPECT_TRUE(IsWindowVisible(realFightPanel(0)));
    EXPECT_TRUE(IsWindowVisible(realFightPanel(1)));
    const long drawn = realFightFramesDrawn();
    EXPECT_TRUE(pumpWhile([&] { return realFightFramesDrawn() < drawn + 5; }, 5000)) << "the frames go on";
    EXPECT_FALSE(returned);
    SendMessageA(realFightPanel(1), WM_LBUTTONDOWN, 0, 0);
    ASSERT_TRUE(pumpWhile([&] { return !returned; }, 5000));
    phase.join();
    EXPECT_FALSE(realFightPlaying());
    EXPECT_FALSE(main.isBattleAnimationPending());
    game->closeSession();
}

bool modalPlaying = false, modalHosted = false;

void CALLBACK clickThePlayingPanel(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    modalPlaying = realFightPlaying();
    modalHosted = realFightOpenDialog() != nullptr;
    SendMessageA(realFightPanel(1), WM_LBUTTONDOWN, 0, 0);
}

TEST_F(MainWindowFlow, ABattleOnTheWindowsOwnThreadPlaysModallyUntilAClickEndsIt)
{
    VNQCMainWindow& main = open();
    BattleSceneSide scene[2];
    VNQCRealFightData records;
    startTankBattle(*game, main, records, 301, scene);
    modalPlaying = modalHosted = false;
    SetTimer(nullptr, 0, 500, clickThePlayingPanel);
    const DWORD start = GetTickCount();
    shellWindowServices().playBattleAnimation(scene, false);  // returns when the play has ended
    EXPECT_LT(GetTickCount() - start, 3000u);                  // the click cut the 5 s play short
    EXPECT_TRUE(modalPlaying);
    EXPECT_TRUE(modalHosted);
    EXPECT_FALSE(realFightPlaying());
    EXPECT_EQ(realFightOpenDialog(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(main.hwnd));
    EXPECT_FALSE(main.isBattleAnimationPending());
    game->closeSession();
}

TEST_F(MainWindowFlow, ToolWindowsOpenAndCloseWithTheirShowKeysWrittenOnceTheyExist)
{
    VNQCMainWindow& main = open();
    int keyWhenMade = -2;
    VNQCToolWindowSlots::setMaker(SlotTroopList, [&](ktCWindow*, ktCWindow*) -> ktCWindow* {
        keyWhenMade = readKey("ShowTroopList");
        return new MadeWindow("troops");
    });
    ktCWindow* madeFor = nullptr;
    VNQCToolWindowSlots::setMaker(SlotTroopListOption, [&](ktCWindow*, ktCWindow* list) -> ktCWindow* {
        madeFor = list;
        return new MadeWindow("columns");
    });
    PostMessageA(main.hwnd, WMUS_OPEN_TROOPLIST, 0, 0);
    pumpWhile([&] { return !main.toolWindows().isOpen(SlotTroopList); }, 3000);
    ASSERT_TRUE(main.toolWindows().isOpen(SlotTroopList));
    EXPECT_EQ(keyWhenMade, -1);
    EXPECT_EQ(readKey("ShowTroopList"), 1);
    EXPECT_TRUE(IsWindowVisible(main.toolWindows().window(SlotTroopList)->hwnd));
    EXPECT_EQ(madeFor, main.toolWindows().window(SlotTroopList));
    ASSERT_TRUE(main.toolWindows().isOpen(SlotTroopListOption));

    // Opening an open window writes nothing.
    ktCProfile(kEnvironmentSection, "ShowTroopList").writeInt(7);
    PostMessageA(main.hwnd, WMUS_OPEN_TROOPLIST, 0, 0);
    pumpWhile([] { return true; }, 200);
    EXPECT_EQ(readKey("ShowTroopList"), 7);

    PostMessageA(main.hwnd, WMUS_CLOSE_TROOPLIST, 0, 0);
    pumpWhile([&] { return main.toolWindows().isOpen(SlotTroopList); }, 3000);
    EXPECT_FALSE(main.toolWindows().isOpen(SlotTroopList));
    EXPECT_FALSE(main.toolWindows().isOpen(SlotTroopListOption));
    EXPECT_EQ(readKey("ShowTroopList"), 0);

    // A window that cannot be made is not remembered as open.
    VNQCToolWindowSlots::setMaker(SlotCountryInfo, [](ktCWindow*, ktCWindow*) -> ktCWindow* { return nullptr; });
    PostMessageA(main.hwnd, WMUS_OPEN_COUNTRYINFO, 0, 0);
    pumpWhile([] { return true; }, 200);
    EXPECT_FALSE(main.toolWindows().isOpen(SlotCountryInfo));
    EXPECT_EQ(readKey("ShowCountryInfo"), -1);
}

// The program gives every tool-window slot its maker; one it forgot stops
// the start, naming the slot, instead of a window that never opens.
TEST_F(MainWindowFlow, TheProgramsMakersFillEverySlotAndAForgottenOneStopsTheStart)
{
    EXPECT_NO_THROW(installToolWindowMakers());
    for (ToolWindowSlot forgotten : {SlotHistoryOption, SlotRuleInfo, SlotToolWindow}) {
        installToolWindowMakers();
        VNQCToolWindowSlots::setMaker(forgotten, nullptr);
        try {
            VNQCToolWindowSlots::requireEveryMaker();
            ADD_FAILURE() << "slot " << forgotten << " has no maker and the start goes on";
        } catch (const std::logic_error& e) {
            EXPECT_NE(std::string(e.what()).find("slot " + std::to_string(forgotten) + " "), std::string::npos)
                << e.what();
        }
    }
}

// The new game's map settings steps are the program's own dialogs from its
// start; one left out stops the start instead of skipping its question.
TEST_F(MainWindowFlow, TheProgramsSetupStepsAreAllInstalledAndAForgottenOneStopsTheStart)
{
    const SetupSteps before = setupSteps();
    EXPECT_NO_THROW(installSetupSteps());
    const SetupSteps installed = setupSteps();
    setupSteps().mapSettingsList = nullptr;
    EXPECT_THROW(requireSetupSteps(), std::logic_error);
    setupSteps() = installed;
    setupSteps().mapSettings = nullptr;
    EXPECT_THROW(requireSetupSteps(), std::logic_error);
    setupSteps() = before;
}

TEST_F(MainWindowFlow, AGameStartReopensTheRememberedWindowsAndTheToolWindowByDefault)
{
    VNQCMainWindow& main = open();
    for (ToolWindowSlot slot : {SlotToolWindow, SlotSenkaInfo, SlotHistory, SlotWinInfo})
        VNQCToolWindowSlots::setMaker(slot, [](ktCWindow*, ktCWindow*) -> ktCWindow* { return new MadeWindow("w"); });
    ktCProfile(kEnvironmentSection, "ShowSenkaInfo").writeInt(1);
    ktCProfile(kEnvironmentSection, "ShowActionHistory").writeInt(0);
    PostMessageA(main.hwnd, WMUS_GAME_START, 0, 0);
    pumpWhile([&] { return !main.toolWindows().isOpen(SlotToolWindow); }, 3000);
    EXPECT_TRUE(main.toolWindows().isOpen(SlotToolWindow));  // "ShowTool" absent: open
    EXPECT_TRUE(main.toolWindows().isOpen(SlotSenkaInfo));
    EXPECT_FALSE(main.toolWindows().isOpen(SlotHistory));
    EXPECT_FALSE(main.toolWindows().isOpen(SlotWinInfo));
    EXPECT_EQ(readKey("ShowTool"), 1);
}
