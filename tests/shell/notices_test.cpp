// The notices the rules show during play, run by a scripted game on the
// real phase thread with the real main window as their owner: a capture
// notice and the game-end notice close by themselves after their times.
// With VNQ_NOTICE_SHOTS naming a folder, screenshots of them are written
// there for a person to look at.
#include "framework/app.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/data/terrain.h"
#include "game/shell/capturenotice.h"
#include "game/shell/countryentry.h"
#include "game/shell/eventnotice.h"
#include "game/shell/gameendnotice.h"
#include "game/shell/mainwindow.h"
#include "game/shell/bitmapbutton.h"
#include "game/shell/scenarioeventwindow.h"
#include "game/shell/windowservices.h"
#include "tests/support/gameharness.h"
#include "tests/support/msgbox.h"
#include "tests/support/windowshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <set>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kRuleOccupationValue = 5;

// A facility type of the terrain table that has an occupation value.
int occupiableFacility(const VNQCGame& game)
{
    const std::vector<TerrainRecord>& terrain = game.masterData().terrain();
    for (size_t t = 0; t < terrain.size(); ++t)
        if (terrain[t].category > 12 && terrain[t].occupationDurability >= 10 && terrain[t].destructionDurability > 0)
            return static_cast<int>(t);
    return -1;
}

// Shows the two notices from the phase thread once, in country 0's first
// start phase, as the capture and the victory rules would.
class NoticeScript : public VNQCTurnRules {
public:
    NoticeScript(VNQCGame& game, std::atomic<int>& stage) : VNQCTurnRules(game), game_(game), stage_(stage) {}

    void prepareCountryTurn(int country) override
    {
        VNQCTurnRules::prepareCountryTurn(country);
        if (stage_ != 0 || country != 0) return;
        const int type = occupiableFacility(game_);
        if (type < 0) {
            stage_ = -1;
            return;
        }
        const TerrainRecord& terrain = game_.masterData().terrain()[type];
        FacilityRecord before{};
        before.terrainType = static_cast<uint8_t>(type);
        before.owner = 2;
        before.col = 12;
        before.row = 7;
        before.durability = terrain.destructionDurability;
        before.captureDurability = terrain.occupationDurability;
        FacilityRecord after = before;
        after.owner = 1;
        after.captureDurability = static_cast<uint8_t>(terrain.occupationDurability / 2);
        stage_ = 1;
        shellWindowServices().showOccupationNotice(after, before);
        stage_ = 2;
        shellWindowServices().showGameEndNotice(0, 2);
        stage_ = 3;
    }

private:
    VNQCGame& game_;
    std::atomic<int>& stage_;
};

// A visible notice owned by the main window, of the given size.
HWND findNotice(HWND main, int width, int height)
{
    struct Search {
        HWND owner;
        int width, height;
        HWND found;
    } search{main, width, height, nullptr};
    EnumWindows(
        [](HWND w, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            RECT r{};
            GetWindowRect(w, &r);
            if (GetWindow(w, GW_OWNER) == s->owner && IsWindowVisible(w) && r.right - r.left == s->width &&
                r.bottom - r.top == s->height)
                s->found = w;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The window as it is on the screen, written as a 24-bit BMP.
void writeScreenshot(HWND window, const std::string& path) { writeWindowBmp(window, path); }

std::string shotsFolder() { return windowShotsFolder(); }

class Notices : public testing::Test {
protected:
    void TearDown() override
    {
        if (window_ && IsWindow(window_)) DestroyWindow(window_);
        theApp.mainWindow = nullptr;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
    VNQCMainWindow& open()
    {
        auto* main = new VNQCMainWindow();
        theApp.mainWindow = main;
        EXPECT_TRUE(main->createWindow());
        window_ = main->hwnd;
        return *main;
    }
    HWND window_ = nullptr;
};

}  // namespace

TEST_F(Notices, ACaptureNoticeAndTheGameEndNoticeOfAScriptedGameCloseByThemselves)
{
    GameHarness h;
    ASSERT_TRUE(h.loadBundledMap("strait.dm3"));
    h.setControl(0, ControlComputer);
    h.setControl(1, ControlComputer);
    h.game().setRule(kRuleOccupationValue, 1);
    std::atomic<int> stage{0};
    h.setTurnRules([&](VNQCGame& game) { return std::make_unique<NoticeScript>(game, stage); });
    VNQCMainWindow& main = open();
    MessageBoxInterceptor boxes(IDOK);
    h.start();
    const std::string shots = shotsFolder();
    bool captureSeen = false, gameEndSeen = false;
    DWORD captureFirst = 0, gameEndFirst = 0;
    bool captureShot = false, gameEndShot = false;
    ASSERT_TRUE(h.waitUntil([&] {
        if (HWND notice = findNotice(main.hwnd, VNQCCaptureNotice::kWidth, VNQCCaptureNotice::kHeight)) {
            if (!captureSeen) captureFirst = GetTickCount();
            captureSeen = true;
            if (!captureShot && GetTickCount() - captureFirst > 1500 && !shots.empty()) {
                writeScreenshot(notice, shots + "\\capture_notice.bmp");
                captureShot = true;
            }
        }
        if (HWND notice = findNotice(main.hwnd, VNQCGameEndNotice::kWidth, VNQCGameEndNotice::kHeight)) {
            if (!gameEndSeen) gameEndFirst = GetTickCount();
            gameEndSeen = true;
            if (!gameEndShot && GetTickCount() - gameEndFirst > 1500 && !shots.empty()) {
                writeScreenshot(notice, shots + "\\gameend_notice.bmp");
                gameEndShot = true;
            }
        }
        return stage == 3 || stage == -1;
    }, 40000));
    ASSERT_EQ(stage, 3) << "no facility with an occupation value in the terrain table";
    // Both were up, and went without a click: the rule went on.
    EXPECT_TRUE(captureSeen);
    EXPECT_TRUE(gameEndSeen);
    EXPECT_EQ(findNotice(main.hwnd, VNQCCaptureNotice::kWidth, VNQCCaptureNotice::kHeight), nullptr);
    EXPECT_EQ(findNotice(main.hwnd, VNQCGameEndNotice::kWidth, VNQCGameEndNotice::kHeight), nullptr);
    EXPECT_TRUE(boxes.boxes().empty());
    h.close();
}

namespace {

// Reads a durability notice's gauge after a number of animation steps,
// without running the dialog.
template <class Notice>
class GaugeReader : public Notice {
public:
    using Notice::Notice;
    int after(int steps)
    {
        this->steps_ = steps;
        return this->valueAfterSteps(steps);
    }
};

}  // namespace

namespace {

// The strait, with a durability gauge's capacity at the destruction
// durability: the facility type of the notices (-1 when the terrain table
// has none).
int durabilityFacilityType(GameHarness& h)
{
    if (!h.loadBundledMap("strait.dm3")) return -1;
    h.game().setRule(47, 0);
    return occupiableFacility(h.game());
}

}  // namespace

// The gauge starts at the old percentage and moves one percent a step
// towards the new one, where it stops: down for a destruction, up for a
// restoration or a reinforcement. Worked by hand from full (100 %) and
// empty (0 %) durabilities.
TEST(DurabilityNotices, TheGaugeRunsDownForADestructionAndUpForARestorationOrReinforcement)
{
    GameHarness h;
    const int type = durabilityFacilityType(h);
    ASSERT_GE(type, 0);
    const int full = h.game().masterData().terrain()[type].destructionDurability;
    ASSERT_GT(full, 0);
    struct Case {
        CaptureNoticeAction action;
        int before, after;  // durabilities
        int shown, last, afterFive, afterMany;
    };
    const Case cases[] = {
        {NoticeDestroyed, full, 0, 100, 0, 95, 0},
        {NoticeRestored, 0, full, 0, 100, 5, 100},
        {NoticeReinforced, 0, full, 0, 100, 5, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.action));
        FacilityRecord before{};
        before.terrainType = static_cast<uint8_t>(type);
        before.durability = static_cast<uint8_t>(c.before);
        FacilityRecord after = before;
        after.durability = static_cast<uint8_t>(c.after);
        GaugeReader<VNQCBuildingNotice> facility(nullptr, after, before, c.action);
        EXPECT_EQ(facility.shownValue(), c.shown);
        EXPECT_EQ(facility.finalValue(), c.last);
        EXPECT_EQ(facility.after(5), c.afterFive);
        EXPECT_EQ(facility.after(150), c.afterMany);
        // A pillbox: durabilities far above any capacity count as full.
        GaugeReader<VNQCUnitBuildingNotice> pillbox(nullptr, 7, 3, 4, c.after ? 10000 : 0, c.before ? 10000 : 0,
                                                    c.action);
        EXPECT_EQ(pillbox.shownValue(), c.shown);
        EXPECT_EQ(pillbox.finalValue(), c.last);
        EXPECT_EQ(pillbox.after(5), c.afterFive);
        EXPECT_EQ(pillbox.after(150), c.afterMany);
    }
}

TEST(NoticeTexts, TheGameEndReasonsPickTheirPictureParticleAndText)
{
    struct Case {
        int reason, picture;
        const char* particle;
        const char* text;
    };
    const Case cases[] = {
        {0, 1, "の", "首都が制圧されました。"},     {1, 2, "の", "部隊が全滅しました。"},
        {2, 3, "が", "勝利条件を達成しました。"},   {3, 4, "が", "降伏しました。"},
        {4, 5, "の", "司令部が制圧されました。"},   {5, 5, "は", "勝利条件を達成できません。"},
        {6, 5, "は", "全ての重要拠点を制圧されました。"}, {7, 5, "は", "全ての重要部隊を撃破されました。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(VNQCGameEndNotice::pictureNumber(c.reason), c.picture);
        EXPECT_STREQ(VNQCGameEndNotice::particleOf(c.reason), c.particle);
        EXPECT_STREQ(VNQCGameEndNotice::textOf(c.reason), c.text);
    }
}

TEST(NoticeTexts, GaugeBarsAndPictureCellsFollowTheirTables)
{
    // 1 of 3 is 33 %: a 52-pixel bar; 100 % fills 160 pixels.
    EXPECT_EQ(VNQCCaptureNotice::barWidth(1 * 100 / 3), 52);
    EXPECT_EQ(VNQCCaptureNotice::barWidth(100), 160);
    EXPECT_EQ(VNQCCaptureNotice::barWidth(0), 0);
    EXPECT_EQ(VNQCCaptureNotice::barWidth(130), 160);
    struct Cell {
        int type, cell;
    };
    for (const Cell& c : {Cell{31, 0}, Cell{51, 20}, Cell{52, 18}, Cell{57, 18}, Cell{58, 21}, Cell{30, 3}, Cell{59, 3}})
        EXPECT_EQ(VNQCCaptureNotice::pictureCell(c.type), c.cell) << c.type;
}

TEST(NoticeTexts, TheTextSplitterKeepsDoubleByteCharactersWholeAndEndsLinesAtLineFeeds)
{
    char line[64];
    // 44 single bytes fill a line; 43 and a double-byte character put the
    // character on the next line.
    const std::string full(44, 'a');
    EXPECT_EQ(splitTextLine(line, (full + "b").c_str(), 0, 44), 44);
    EXPECT_EQ(std::string(line), full);
    const std::string wide = std::string(43, 'a') + "漢";
    EXPECT_EQ(splitTextLine(line, wide.c_str(), 0, 44), 43);
    EXPECT_EQ(std::string(line), std::string(43, 'a'));
    EXPECT_EQ(splitTextLine(line, wide.c_str(), 43, 44), 45);
    EXPECT_EQ(std::string(line), "漢");
    EXPECT_EQ(splitTextLine(line, wide.c_str(), 45, 44), -1);
    EXPECT_EQ(std::string(line), "");
    // CR LF and LF end a line alike; the LF stays, the CR goes.
    EXPECT_EQ(splitTextLine(line, "ab\r\ncd", 0, 44), 4);
    EXPECT_EQ(std::string(line), "ab\n");
    EXPECT_EQ(splitTextLine(line, "ab\ncd", 0, 44), 3);
    EXPECT_EQ(std::string(line), "ab\n");
    // An LF right after a full line makes an empty display line.
    const std::string then = full + "\nx";
    EXPECT_EQ(splitTextLine(line, then.c_str(), 0, 44), 44);
    EXPECT_EQ(splitTextLine(line, then.c_str(), 44, 44), 45);
    EXPECT_EQ(std::string(line), "\n");
    // Position -1 and an empty text give nothing.
    EXPECT_EQ(splitTextLine(line, "abc", -1, 44), -1);
    EXPECT_EQ(splitTextLine(line, "", 0, 44), -1);
}

TEST(NoticeTexts, TheCountryEntryTextRunsTheUsersKeywordsTogether)
{
    GameHarness h;
    ASSERT_TRUE(h.loadBundledMap("strait.dm3"));
    h.setControl(0, ControlComputer);
    h.setControl(1, ControlUser);
    const std::string red = VNQCCountryEntryWindow::entryText();
    EXPECT_EQ(red, "REDの陣営として参戦します。");
    EXPECT_EQ(red.size(), 27u);
    char line[32];
    int next = splitTextLine(line, red.c_str(), 0, VNQCCountryEntryWindow::kLineBytes);
    EXPECT_EQ(std::string(line), "REDの陣営として参戦しま");  // the keyword and ten characters
    splitTextLine(line, red.c_str(), next, VNQCCountryEntryWindow::kLineBytes);
    EXPECT_EQ(std::string(line), "す。");
    h.setControl(0, ControlUser);
    EXPECT_EQ(VNQCCountryEntryWindow::entryText(), "BLUEREDの陣営として参戦します。");
}

namespace {

// Runs a notice modally on a thread of its own, as the phase thread does,
// while the test thread pumps and drives it.
class NoticeThread {
public:
    explicit NoticeThread(std::function<int()> body)
        : thread_([this, body] {
              result_ = body();
              done_ = true;
          })
    {
    }
    ~NoticeThread()
    {
        if (thread_.joinable()) thread_.join();
    }
    bool done() const { return done_; }
    int result() const { return result_; }

private:
    std::atomic<bool> done_{false};
    std::atomic<int> result_{-1};
    std::thread thread_;
};

// Points the data folder where no picture is, for as long as it lives.
class DataFolderSwap {
public:
    DataFolderSwap() : saved_(dataPath("", DataFolderProgram)) { setDataFolderOverride("C:\\"); }
    ~DataFolderSwap() { setDataFolderOverride(saved_); }
    DataFolderSwap(const DataFolderSwap&) = delete;
    DataFolderSwap& operator=(const DataFolderSwap&) = delete;

private:
    std::string saved_;
};

bool pumpUntilTrue(const std::function<bool()>& condition, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > timeoutMs) return false;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) continue;
            DispatchMessageA(&msg);
        }
        Sleep(5);
    }
    return true;
}

void click(HWND window)
{
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
}

// A tool window of the framework's own allocation.
class ListWindow : public ktCWindow {
public:
    ListWindow() : ktCWindow("VNQ_TEST_LIST", nullptr, 0)
    {
        style = WS_POPUP;
        x = y = 0;
        cx = cy = 50;
        create();
    }
};

}  // namespace

TEST_F(Notices, TheEventNoticeKeepsTheTroopListDisabledAndAnEmptyListOrAMissingPictureStillCloses)
{
    GameHarness h;
    ASSERT_TRUE(h.loadBundledMap("strait.dm3"));
    VNQCMainWindow& main = open();
    auto* list = new ListWindow();
    main.toolWindows().place(SlotTroopList, list);
    const std::string shots = shotsFolder();
    int troop = -1;
    for (int i = 0; i < h.game().troopCount(0) && troop < 0; ++i)
        if (VNQCGame::isTroopInUse(h.game().troop(0, i))) troop = i;
    ASSERT_GE(troop, 0);
    {
        NoticeThread notice([&] { return VNQCEventNoticeDialog(&main, 6, 0, troop).run(); });
        HWND shown = nullptr;
        ASSERT_TRUE(pumpUntilTrue([&] {
            shown = findNotice(main.hwnd, VNQCEventNoticeDialog::kWidth, VNQCEventNoticeDialog::kHeight);
            return shown && !IsWindowEnabled(list->hwnd);
        }, 5000));
        pumpUntilTrue([] { return false; }, 300);
        if (!shots.empty()) writeScreenshot(shown, shots + "\\event_notice.bmp");
        click(shown);
        ASSERT_TRUE(pumpUntilTrue([&] { return notice.done(); }, 5000));
        EXPECT_EQ(notice.result(), 1);
        pumpUntilTrue([&] { return IsWindowEnabled(list->hwnd) != FALSE; }, 2000);
        EXPECT_TRUE(IsWindowEnabled(list->hwnd));
    }
    {
        // The list form with no entry ends at its first step.
        std::vector<EventNoticeTroop> none;
        NoticeThread notice([&] { return VNQCEventNoticeDialog(&main, 1, &none).run(); });
        HWND shown = nullptr;
        ASSERT_TRUE(pumpUntilTrue([&] {
            return (shown = findNotice(main.hwnd, VNQCEventNoticeDialog::kWidth, VNQCEventNoticeDialog::kHeight));
        }, 5000));
        click(shown);
        ASSERT_TRUE(pumpUntilTrue([&] { return notice.done(); }, 5000));
        EXPECT_EQ(notice.result(), 1);
    }
    {
        // Without "event_s.bmp" the notice has no picture and still closes.
        DataFolderSwap away;
        bool hadPicture = true;
        NoticeThread notice([&] {
            VNQCEventNoticeDialog dialog(&main, 6, 0, troop);
            hadPicture = dialog.hasBackground();
            return dialog.run();
        });
        HWND shown = nullptr;
        ASSERT_TRUE(pumpUntilTrue([&] {
            return (shown = findNotice(main.hwnd, VNQCEventNoticeDialog::kWidth, VNQCEventNoticeDialog::kHeight));
        }, 5000));
        click(shown);
        ASSERT_TRUE(pumpUntilTrue([&] { return notice.done(); }, 5000));
        EXPECT_FALSE(hadPicture);
        EXPECT_EQ(notice.result(), 1);
    }
}

// The rules' facility and map-object notices, asked from a thread of their
// own as the command rules ask them, come up as the real durability notices
// over the main window: the facility's notice for a facility, the map
// object's for a pillbox or an overlay object, with the gauge heading for
// the new durability; a click closes each and the call returns.
TEST_F(Notices, TheFacilityAndMapObjectNoticesOfTheRulesShowTheirNoticeWindows)
{
    GameHarness h;
    const int type = durabilityFacilityType(h);
    ASSERT_GE(type, 0);
    const int full = h.game().masterData().terrain()[type].destructionDurability;
    VNQCMainWindow& main = open();
    FacilityRecord whole{};
    whole.terrainType = static_cast<uint8_t>(type);
    whole.owner = 1;
    whole.col = 5;
    whole.row = 6;
    whole.durability = static_cast<uint8_t>(full);
    FacilityRecord ruined = whole;
    ruined.durability = 0;
    struct Case {
        const char* what;
        std::function<void()> call;
        bool facility;
        int target;  // the percentage the gauge settles on
    };
    const Case cases[] = {
        {"facility destroyed", [&] { shellWindowServices().showFacilityNotice(ruined, whole, NoticeDestroyed); },
         true, 0},
        {"facility restored", [&] { shellWindowServices().showFacilityNotice(whole, ruined, NoticeRestored); }, true,
         100},
        {"pillbox reinforced",
         [&] { shellWindowServices().showMapObjectNotice(7, 3, 4, 10000, 0, NoticeReinforced); }, false, 100},
        {"overlay object destroyed",
         [&] { shellWindowServices().showMapObjectNotice(10, 8, 2, 0, 10000, NoticeDestroyed); }, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NoticeThread notice([&] {
            c.call();
            return 1;
        });
        HWND shown = nullptr;
        ASSERT_TRUE(pumpUntilTrue([&] {
            return (shown = findNotice(main.hwnd, VNQCCaptureNotice::kWidth, VNQCCaptureNotice::kHeight));
        }, 10000)) << "the notice came up";
        if (const std::string shots = shotsFolder(); !shots.empty()) {
            pumpUntilTrue([] { return false; }, 600);
            writeScreenshot(shown, shots + "\\" + std::string(c.what) + ".bmp");
        }
        ktCWindow* window = ktCWindow::fromHandle(shown);
        EXPECT_EQ(dynamic_cast<VNQCBuildingNotice*>(window) != nullptr, c.facility);
        EXPECT_EQ(dynamic_cast<VNQCUnitBuildingNotice*>(window) != nullptr, !c.facility);
        if (auto* gauge = dynamic_cast<VNQCCaptureNotice*>(window)) {
            EXPECT_EQ(gauge->finalValue(), c.target);
            // It starts from the old durability and runs towards the new.
            const int first = gauge->shownValue();
            EXPECT_LT(std::abs(first - (100 - c.target)), 50) << first;
            EXPECT_TRUE(pumpUntilTrue([&] { return std::abs(gauge->shownValue() - c.target) < std::abs(first - c.target); },
                                      5000))
                << gauge->shownValue();
        }
        // The first click settles the gauge, the next closes the notice.
        ASSERT_TRUE(pumpUntilTrue([&] {
            if (IsWindow(shown)) click(shown);
            pumpUntilTrue([] { return false; }, 100);
            return notice.done();
        }, 10000)) << "the call returned";
        EXPECT_EQ(findNotice(main.hwnd, VNQCCaptureNotice::kWidth, VNQCCaptureNotice::kHeight), nullptr);
    }
}

TEST_F(Notices, TheScenarioEventPagesItsTextAndCloses)
{
    GameHarness h;
    ASSERT_TRUE(h.loadBundledMap("strait.dm3"));
    VNQCMainWindow& main = open();
    ScenarioEvent& event = h.game().scenarioEvents().record(0);
    std::memset(&event, 0, sizeof event);
    std::strcpy(event.title, "増援到着");
    std::strcpy(event.body, "一行目\r\n二行目\r\n三行目\r\n四行目\r\n五行目\r\n六行目");
    const std::string shots = shotsFolder();
    int pages = -1, pageAfterNext = -1, width = 0;
    NoticeThread notice([&] {
        struct Probe : VNQCScenarioEventDialog {
            using VNQCScenarioEventDialog::VNQCScenarioEventDialog;
        } dialog(&main, 0);
        const int result = dialog.run();
        pages = dialog.pageCount();
        pageAfterNext = dialog.page();
        return result;
    });
    HWND shown = nullptr;
    ASSERT_TRUE(pumpUntilTrue([&] {
        return (shown = findNotice(main.hwnd, VNQCScenarioEventDialog::kPanelWidth, VNQCScenarioEventDialog::kHeight));
    }, 5000));
    RECT r{};
    GetWindowRect(shown, &r);
    width = r.right - r.left;
    // Page one shows no previous button; the next button leads to page two.
    HWND previous = GetDlgItem(shown, VNQCScenarioEventDialog::PreviousButton);
    HWND next = GetDlgItem(shown, VNQCScenarioEventDialog::NextButton);
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(previous && IsWindowVisible(previous));
    EXPECT_TRUE(IsWindowVisible(next));
    pumpUntilTrue([] { return false; }, 300);
    if (!shots.empty()) writeScreenshot(shown, shots + "\\scenario_event.bmp");
    // The close button's face is plain: its name is written over it.
    auto* close = dynamic_cast<VNQCBitmapButton*>(
        ktCWindow::fromHandle(GetDlgItem(shown, VNQCScenarioEventDialog::CloseButton)));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->caption(), "閉じる");
    PostMessageA(shown, WM_COMMAND, MAKEWPARAM(VNQCScenarioEventDialog::NextButton, BN_CLICKED), 0);
    ASSERT_TRUE(pumpUntilTrue([&] { return !IsWindowVisible(next); }, 3000));
    EXPECT_TRUE(IsWindowVisible(previous));
    PostMessageA(shown, WM_COMMAND, MAKEWPARAM(VNQCScenarioEventDialog::CloseButton, BN_CLICKED), 0);
    ASSERT_TRUE(pumpUntilTrue([&] { return notice.done(); }, 5000));
    EXPECT_EQ(notice.result(), 1);
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(pageAfterNext, 1);
    EXPECT_EQ(width, VNQCScenarioEventDialog::kPanelWidth);
}

TEST_F(Notices, TheCountryEntryNoticeClosesWithItsButtonOrEnter)
{
    GameHarness h;
    ASSERT_TRUE(h.loadBundledMap("strait.dm3"));
    h.setControl(0, ControlUser);
    VNQCMainWindow& main = open();
    const std::string shots = shotsFolder();
    for (int id : {VNQCCountryEntryWindow::kButtonId, IDOK}) {
        SCOPED_TRACE(id);
        NoticeThread notice([&] { return VNQCCountryEntryWindow(&main).run(); });
        HWND shown = nullptr;
        ASSERT_TRUE(pumpUntilTrue([&] {
            return (shown = findNotice(main.hwnd, VNQCCountryEntryWindow::kWidth, VNQCCountryEntryWindow::kHeight));
        }, 5000));
        pumpUntilTrue([] { return false; }, 300);
        if (!shots.empty() && id == IDOK) writeScreenshot(shown, shots + "\\country_entry.bmp");
        PostMessageA(shown, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        ASSERT_TRUE(pumpUntilTrue([&] { return notice.done(); }, 5000));
        EXPECT_EQ(notice.result(), 1);
    }
}

TEST_F(Notices, AScenarioEventWithoutTextOrPictureFileStillOpensAndCloses)
{
    GameHarness h;
    ASSERT_TRUE(h.loadBundledMap("strait.dm3"));
    VNQCMainWindow& main = open();
    ScenarioEvent& event = h.game().scenarioEvents().record(1);
    std::memset(&event, 0, sizeof event);
    std::strcpy(event.title, "無言");
    for (bool withPicture : {true, false}) {
        SCOPED_TRACE(withPicture);
        std::optional<DataFolderSwap> away;
        if (!withPicture) away.emplace();
        int pages = -1;
        bool background = !withPicture;
        NoticeThread notice([&] {
            VNQCScenarioEventDialog dialog(&main, 1);
            background = dialog.hasBackground();
            const int result = dialog.run();
            pages = dialog.pageCount();
            return result;
        });
        // Without the picture file its buttons have no faces either: that
        // is told in one box, which is answered here. A box stays visible
        // until its own thread has taken the answer, so it is counted once
        // however often the pump sees it.
        std::set<HWND> reported;
        auto answerReports = [&] {
            EnumWindows(
                [](HWND w, LPARAM data) -> BOOL {
                    DWORD owner = 0;
                    GetWindowThreadProcessId(w, &owner);
                    if (owner == GetCurrentProcessId() && IsWindowVisible(w) && GetDlgItem(w, 0xFFFF) &&
                        GetDlgItem(w, IDOK)) {
                        PostMessageA(w, WM_COMMAND, IDOK, 0);
                        reinterpret_cast<std::set<HWND>*>(data)->insert(w);
                    }
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&reported));
        };
        HWND shown = nullptr;
        ASSERT_TRUE(pumpUntilTrue([&] {
            answerReports();
            shown = findNotice(main.hwnd, VNQCScenarioEventDialog::kPanelWidth, VNQCScenarioEventDialog::kHeight);
            return shown && IsWindowEnabled(shown);
        }, 5000));
        HWND next = GetDlgItem(shown, VNQCScenarioEventDialog::NextButton);
        EXPECT_FALSE(next && IsWindowVisible(next));
        PostMessageA(shown, WM_COMMAND, MAKEWPARAM(VNQCScenarioEventDialog::CloseButton, BN_CLICKED), 0);
        ASSERT_TRUE(pumpUntilTrue([&] {
            answerReports();
            return notice.done();
        }, 5000));
        EXPECT_LE(reported.size(), 1u);
        EXPECT_EQ(notice.result(), 1);
        EXPECT_EQ(pages, 0);
        EXPECT_EQ(background, withPicture);
    }
}
