// The briefing and the news on the bundled maps of our "二つの海"
// campaign, run modally and driven by their buttons; the choice of when
// the news shows. With VNQ_CAMPAIGN_SHOTS naming a folder, screenshots of
// each form are written there.
#include "framework/bitmap.h"
#include "framework/dc.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/editors/briefingdialog.h"
#include "game/editors/campaigndialogs.h"
#include "game/editors/newsdialog.h"
#include "game/shell/setupsteps.h"
#include "tests/editors/shots.h"
#include "tests/support/dialogscript.h"
#include "tests/support/gameharness.h"
#include "tests/support/msgbox.h"
#include "tests/support/tempdir.h"
#include "tools/mapwriter/mapsource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A control the dialog does not have counts as hidden. IsWindowVisible also requires the parents
// to be visible, so the answer means something only while the dialog is on screen, which is why
// the tests ask from inside a script step.
bool shown(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    return item && IsWindowVisible(item);
}

// Reads through a memory DC of its own, so the bitmap needs no window. GetPixel gives CLR_INVALID
// for a point outside the bitmap, so x and y must lie within it.
COLORREF pixelOf(HBITMAP bitmap, int x, int y)
{
    ktCMemoryDC dc(nullptr);
    dc.select(bitmap);
    const COLORREF c = GetPixel(dc.hdc, x, y);
    // GDI lets a bitmap be selected into one DC at a time. Leaving it selected here would keep the
    // dialog from selecting the same bitmap again.
    dc.deselect();
    return c;
}

// The pixel of a picture of the bitmap folder, as the dialogs load it.
COLORREF backgroundPixel(const char* name, int x, int y)
{
    ktCBitmap b;
    b.loadFile(dataPath(name, DataFolderBitmap).c_str());
    const COLORREF c = pixelOf(b.handle(), x, y);
    b.release();
    return c;
}

// Rows of the scrolled view's buffer right of its picture (x 220 to 590)
// where less than a third of the pixels show the paper: a seam or edge of
// the background crossing the text, not letters on the paper.
std::vector<int> rowsWithoutPaper(HBITMAP buffer, COLORREF paper)
{
    std::vector<int> rows;
    ktCMemoryDC dc(nullptr);
    dc.select(buffer);
    for (int y = 0; y < 336; ++y) {
        // Each comparison adds 0 or 1 over the 370 columns. 370 / 3 is 123 in whole numbers, so a
        // row with 122 paper pixels is reported and one with 123 passes.
        int onPaper = 0;
        for (int x = 220; x < 590; ++x) onPaper += GetPixel(dc.hdc, x, y) == paper;
        if (onPaper < 370 / 3) rows.push_back(y);
    }
    dc.deselect();
    return rows;
}

// The sides text's lines as the scenario holds them.
std::string sidesLine(VNQCGame& game, int n)
{
    // Lines can be reached only by walking from the start: nextLine fills the buffer and returns
    // the offset the following call continues from. For n = 1 it runs twice, and the second side's
    // line overwrites the first.
    const char* sides = game.scenarioTexts().objectives;
    char line[256];
    int p = 0;
    for (int i = 0; i <= n; ++i) p = Briefing::nextLine(line, sides, p, 60);
    return line;
}

// A point inside the area where a page's picture is drawn. Compared with the same point of the
// bare background it tells whether a picture covers it, so the pictures of the bundled maps must
// differ from news3.bmp in colour there.
constexpr int kBoxX = 320, kBoxY = 208;

}  // namespace

// run() is modal and blocks until the dialog closes, so the script has to exist before it. Its
// steps copy what they see into locals, and the expectations follow once the dialog is gone.
TEST(Briefing, ThePagedBriefingTurnsThroughStoryMissionAndOrdersAndAPageWithoutPictureShowsNone)
{
    GameHarness h;
    ASSERT_TRUE(h.loadBundledMap("strait.dm3"));
    VNQCGame& g = h.game();
    const COLORREF storyBox = backgroundPixel("news3.bmp", kBoxX, kBoxY);
    VNQCBriefingDialog d(nullptr, VNQCBriefingDialog::StartMode);
    EXPECT_EQ(d.section(), VNQCBriefingDialog::StorySection);
    // 13 story lines: 10 on page 0, 3 on page 1.
    EXPECT_EQ(d.pageCount(), 2);
    // These flags, and the button flags below, start at the opposite of what is expected, so a
    // step that does not run makes the test fail instead of passing by default.
    bool pictureOnFirst = false, pictureOnSecond = true;
    COLORREF firstBox = 0, secondBox = 0;
    std::vector<std::string> story1, story2, orders1, orders2;
    int blinksSeen = 0;
    bool missionMinimap = false;
    bool okAtOrders1 = true, nextAtOrders1 = false, okAtOrders2 = false, nextAtOrders2 = true;
    auto next = [](HWND w) { clickDialogItem(w, VNQCBriefingDialog::NextButton); };
    DialogScript script("指令書", {
        [&](HWND w) {
            writeCampaignShot(w, "briefing_story_page1");
            // Everything about a page is taken before the click, because the same dialog object
            // describes the next page once it has turned.
            pictureOnFirst = d.pictureShown();
            firstBox = pixelOf(d.pageBitmap()->handle(), kBoxX, kBoxY);
            story1 = d.drawnLines();
            next(w);
        },
        [&](HWND w) {
            writeCampaignShot(w, "briefing_story_page2");
            pictureOnSecond = d.pictureShown();
            secondBox = pixelOf(d.pageBitmap()->handle(), kBoxX, kBoxY);
            story2 = d.drawnLines();
            next(w);
        },
        [&](HWND) { missionMinimap = d.minimap() != nullptr; },
        [](HWND) {},
        [](HWND) {},
        [&](HWND w) {
            // This is the fourth step on the mission section. The three before it turn no page,
            // which leaves the blink counter time to move from zero.
            blinksSeen = d.blinkCounter();
            writeCampaignShot(w, "briefing_mission");
            next(w);
        },
        [&](HWND w) {
            writeCampaignShot(w, "briefing_orders_page1");
            orders1 = d.drawnLines();
            okAtOrders1 = shown(w, VNQCBriefingDialog::OkButton);
            nextAtOrders1 = shown(w, VNQCBriefingDialog::NextButton);
            next(w);
        },
        [&](HWND w) {
            writeCampaignShot(w, "briefing_orders_page2");
            orders2 = d.drawnLines();
            okAtOrders2 = shown(w, VNQCBriefingDialog::OkButton);
            nextAtOrders2 = shown(w, VNQCBriefingDialog::NextButton);
            clickDialogItem(w, VNQCBriefingDialog::OkButton);
        },
    });
    // 1 is the answer of a dialog closed by OK, and 0 that of one abandoned with Back. Only the
    // first means that the game starts.
    EXPECT_EQ(d.run(), 1);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(story1.size(), 10u);
    EXPECT_EQ(story2.size(), 3u);
    // Page 0 has its picture; page 1 has none and shows the background.
    EXPECT_TRUE(pictureOnFirst);
    // The two box comparisons check the pixels themselves, so pictureShown() cannot report one
    // thing while the page bitmap holds another.
    EXPECT_NE(firstBox, storyBox);
    EXPECT_FALSE(pictureOnSecond);
    EXPECT_EQ(secondBox, storyBox);
    EXPECT_TRUE(missionMinimap);
    EXPECT_GT(blinksSeen, 0);
    // The orders: 14 lines, a blank, the heading and the first side on
    // page 0; the second side on page 1, where OK replaces Next.
    ASSERT_EQ(orders1.size(), 17u);
    EXPECT_EQ(orders1[14], "");
    EXPECT_EQ(orders1[15], "参戦陣営");
    // The expected side is read from the scenario's own text by the same line splitting, so the
    // wording of the map can change without touching the test.
    EXPECT_EQ(orders1[16], sidesLine(g, 0));
    ASSERT_EQ(orders2.size(), 1u);
    EXPECT_EQ(orders2[0], sidesLine(g, 1));
    EXPECT_FALSE(okAtOrders1);
    EXPECT_TRUE(nextAtOrders1);
    EXPECT_TRUE(okAtOrders2);
    EXPECT_FALSE(nextAtOrders2);
    // Asked after run() has returned: closing the dialog from the orders must leave no blinking
    // behind from the mission section.
    EXPECT_FALSE(d.blinking());
}

TEST(Briefing, TheScrolledFormsScrollTheirLayersAndFifteenOrdersLinesPushTheSidesToAPageOfTheirOwn)
{
    GameHarness h;
    ASSERT_TRUE(h.loadBundledMap("archipelago.dm3"));
    VNQCBriefingDialog d(nullptr, VNQCBriefingDialog::StartMode);
    EXPECT_EQ(d.section(), VNQCBriefingDialog::StorySection);
    EXPECT_EQ(d.pageCount(), 0);  // one scrolled page
    const int storyScroll = d.storyPages().scrollLines;
    EXPECT_GT(storyScroll, 0);
    // -1 means "not read". The steps also store it when there is no view, so a missing view shows
    // up as a failed expectation and not as a null access.
    int storyRange = -1, storyMoved = -1, missionRange = -1;
    bool storyView = false, missionView = false, minimapHanded = false;
    std::vector<std::string> orders1, orders2;
    int ordersPages = -1;
    // The story's text scrolls over one sheet of the background: no row of
    // the view, at the top or scrolled, is without its paper.
    const COLORREF paper = backgroundPixel("news3.bmp", 320, 400);
    // Both lists start with an impossible row, -1. The expected result is an empty list, so a step
    // that skipped the measurement would still be noticed.
    std::vector<int> bareRows[2] = {{-1}, {-1}};
    auto next = [](HWND w) { clickDialogItem(w, VNQCBriefingDialog::NextButton); };
    DialogScript script("指令書", {
        [&](HWND w) {
            storyView = d.view() && IsWindowVisible(d.view()->hwnd);
            storyRange = d.view() ? d.view()->rangeMaximum() : -1;
            writeCampaignShot(w, "briefing_story_scrolled_top");
            if (d.view()) bareRows[0] = rowsWithoutPaper(d.view()->buffer(), paper);
            // SendMessage returns after the view has handled the scroll, so position() on the next
            // line already gives the new place. A posted message would still be waiting in the
            // queue.
            if (d.view()) SendMessageA(d.view()->hwnd, WM_VSCROLL, SB_PAGEDOWN, 0);
            storyMoved = d.view() ? d.view()->position() : -1;
        },
        [&](HWND w) {
            writeCampaignShot(w, "briefing_story_scrolled_down");
            if (d.view()) bareRows[1] = rowsWithoutPaper(d.view()->buffer(), paper);
            next(w);
        },
        [&](HWND w) {
            // The story has a scrolled view too, so a visible view proves little by itself. The
            // layout shows that it was changed over for the mission section.
            missionView = d.view() && IsWindowVisible(d.view()->hwnd) &&
                          d.view()->layout() == VNQCBriefingBitmapWindow::MissionLayout;
            missionRange = d.view() ? d.view()->rangeMaximum() : -1;
            minimapHanded = d.minimap() != nullptr;
        },
        [](HWND) {},
        [&](HWND w) {
            writeCampaignShot(w, "briefing_mission_scrolled");
            next(w);
        },
        [&](HWND w) {
            orders1 = d.drawnLines();
            ordersPages = d.pageCount();
            writeCampaignShot(w, "briefing_orders15_page1");
            next(w);
        },
        [&](HWND w) {
            orders2 = d.drawnLines();
            writeCampaignShot(w, "briefing_orders15_page2");
            clickDialogItem(w, VNQCBriefingDialog::OkButton);
        },
    });
    EXPECT_EQ(d.run(), 1);
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(storyView);
    // The range is the layer's height: 336 and 24 a scrolled line.
    EXPECT_EQ(storyRange, 336 + 24 * storyScroll - 1);
    // A page down moves three quarters of the 336 rows in view: 252, which leaves 84 rows of the
    // old text in sight.
    EXPECT_EQ(storyMoved, 336 * 3 / 4);
    EXPECT_EQ(bareRows[0], std::vector<int>{}) << "at the top";
    EXPECT_EQ(bareRows[1], std::vector<int>{}) << "scrolled";
    EXPECT_TRUE(missionView);
    // The mission layer is taller than the story's and its lines are 30 high. With 4 scrolled
    // lines the maximum would be 504 + 120 - 1 = 623, the last row counted from zero.
    EXPECT_EQ(missionRange, 504 + 30 * d.missionPages().scrollLines - 1);
    EXPECT_TRUE(minimapHanded);
    EXPECT_EQ(ordersPages, 2);
    ASSERT_EQ(orders1.size(), 16u);  // 15 lines and the blank; no room for the heading
    EXPECT_EQ(orders1[15], "");
    // The heading must bring at least one line of the sides with it. On the strait map, with one
    // orders line fewer, the heading and the first side still stood on the orders' first page.
    ASSERT_GE(orders2.size(), 2u);
    EXPECT_EQ(orders2[0], "参戦陣営");
}

TEST(Briefing, BackOnTheFirstPageAbandonsTheStartAndEnterStartsFromAnyPage)
{
    GameHarness h;
    ASSERT_TRUE(h.loadBundledMap("strait.dm3"));
    {
        VNQCBriefingDialog d(nullptr, VNQCBriefingDialog::StartMode);
        // The script is declared after the dialog and so is destroyed before it. Steps that refer
        // to the dialog rely on this order, and each block takes a fresh dialog because a run ends
        // with its window.
        DialogScript script("指令書", {[](HWND w) { clickDialogItem(w, VNQCBriefingDialog::BackButton); }});
        EXPECT_EQ(d.run(), 0);
    }
    {
        VNQCBriefingDialog d(nullptr, VNQCBriefingDialog::StartMode);
        // Strait's story has two pages, so after one Next the dialog is still inside the story.
        // The IDOK command, which a dialog gets for Enter, must start the game from there without
        // passing the mission and the orders.
        DialogScript script("指令書", {[](HWND w) { clickDialogItem(w, VNQCBriefingDialog::NextButton); },
                                       [](HWND w) { PostMessageA(w, WM_COMMAND, IDOK, 0); }});
        EXPECT_EQ(d.run(), 1);
    }
    {
        // Review mode leaves the story out and Enter does nothing there.
        VNQCBriefingDialog d(nullptr, VNQCBriefingDialog::ReviewMode);
        EXPECT_EQ(d.section(), VNQCBriefingDialog::MissionSection);
        // If Enter closed the dialog, the second step would have no window to act on and
        // finished() would be false. Back then leaves from the mission, which is the first section
        // in this mode.
        DialogScript script("指令書", {[](HWND w) { PostMessageA(w, WM_COMMAND, IDOK, 0); },
                                       [](HWND w) { clickDialogItem(w, VNQCBriefingDialog::BackButton); }});
        EXPECT_EQ(d.run(), 0);
        EXPECT_TRUE(script.finished());
    }
}

TEST(Briefing, MissingPagePicturesAreLeftOutAndTheDialogStillRuns)
{
    GameHarness h;
    ASSERT_TRUE(h.loadBundledMap("strait.dm3"));
    // No bitmap folder at all: every load fails.
    TempDir empty;
    // Set after the map is loaded and before the dialog is constructed, so that the pictures are
    // what goes missing and not the map.
    setDataFolderOverride(empty.path() + "\\");
    // A real message box would wait for a user and stop the test. Any box raised over a failed
    // load is answered with OK instead.
    MessageBoxInterceptor boxes(IDOK);
    VNQCBriefingDialog d(nullptr, VNQCBriefingDialog::StartMode);
    // The page bitmap must exist even when no picture could be loaded into it, since the pages are
    // drawn there.
    ASSERT_NE(d.pageBitmap(), nullptr);
    int sections = 0;
    auto next = [&](HWND w) {
        ++sections;
        clickDialogItem(w, VNQCBriefingDialog::NextButton);
    };
    // Strait has two story pages, one mission page and two orders pages. Four turns lead from the
    // first to the fifth, where OK is shown. The count of four below confirms that no page was
    // dropped with its picture.
    DialogScript script("指令書", {next, next, next, next, [](HWND w) { clickDialogItem(w, VNQCBriefingDialog::OkButton); }});
    const int result = d.run();
    setDataFolderOverride("");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(sections, 4);
    EXPECT_EQ(d.section(), VNQCBriefingDialog::OrdersSection);
}

TEST(News, TheNewsPagesTurnAndAPageWithoutItsOwnPictureKeepsTheLastOne)
{
    GameHarness h;
    ASSERT_TRUE(h.loadBundledMap("strait.dm3"));
    const COLORREF box = backgroundPixel("news3.bmp", kBoxX, kBoxY);
    VNQCNewsDialog d(nullptr);
    // A page holds ten lines, so 12 lines give a page of 10 and one of 2, as the line counts below
    // confirm.
    EXPECT_EQ(d.pageCount(), 2);  // 12 lines
    bool back0 = true, next0 = false, ok0 = true, back1 = false, next1 = true, ok1 = false;
    // -2 is no page number, so it cannot be mistaken for the expected 0, the page whose picture is
    // still on show.
    int pictureOn1 = -2;
    COLORREF box1 = 0;
    std::vector<std::string> lines0, lines1;
    DialogScript script("ニュース", {
        [&](HWND w) {
            writeCampaignShot(w, "news_page1");
            back0 = shown(w, VNQCNewsDialog::BackButton);
            next0 = shown(w, VNQCNewsDialog::NextButton);
            ok0 = shown(w, VNQCNewsDialog::OkButton);
            lines0 = d.drawnLines();
            clickDialogItem(w, VNQCNewsDialog::NextButton);
        },
        [&](HWND w) {
            writeCampaignShot(w, "news_page2");
            back1 = shown(w, VNQCNewsDialog::BackButton);
            next1 = shown(w, VNQCNewsDialog::NextButton);
            ok1 = shown(w, VNQCNewsDialog::OkButton);
            pictureOn1 = d.pictureFromPage();
            box1 = pixelOf(d.pageBitmap()->handle(), kBoxX, kBoxY);
            lines1 = d.drawnLines();
            // Enter and Escape do not close the news.
            PostMessageA(w, WM_COMMAND, IDOK, 0);
            // The last step needs the dialog to be still open after both commands, so finished()
            // below is what proves that neither closed it.
            PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
        },
        [&](HWND w) { clickDialogItem(w, VNQCNewsDialog::OkButton); },
    });
    EXPECT_EQ(d.run(), 1);
    EXPECT_TRUE(script.finished());
    EXPECT_FALSE(back0);
    EXPECT_TRUE(next0);
    EXPECT_FALSE(ok0);
    EXPECT_TRUE(back1);
    EXPECT_FALSE(next1);
    EXPECT_TRUE(ok1);
    EXPECT_EQ(lines0.size(), 10u);
    EXPECT_EQ(lines1.size(), 2u);
    EXPECT_EQ(pictureOn1, 0);
    // The news differs from the briefing here: a briefing page without a picture shows the
    // background, while a news page keeps the earlier picture, so the point must not have the
    // background's colour.
    EXPECT_NE(box1, box);
    EXPECT_EQ(d.titleHeight(), 48);
}

TEST(News, ALongTitleTakesTheSmallFontAndOnePageShowsOnlyOk)
{
    GameHarness h;
    ASSERT_TRUE(h.loadBundledMap("archipelago.dm3"));
    VNQCNewsDialog d(nullptr);
    EXPECT_EQ(d.pageCount(), 1);
    bool back = true, next = true, ok = false;
    DialogScript script("ニュース", {[&](HWND w) {
        writeCampaignShot(w, "news_long_title");
        back = shown(w, VNQCNewsDialog::BackButton);
        next = shown(w, VNQCNewsDialog::NextButton);
        ok = shown(w, VNQCNewsDialog::OkButton);
        // Posted and not sent, so the step has returned before the dialog handles the click and
        // closes.
        PostMessageA(w, WM_RBUTTONDOWN, 0, 0);
    }});
    EXPECT_EQ(d.run(), 0);  // a right click closes with 0
    EXPECT_FALSE(back);
    EXPECT_FALSE(next);
    EXPECT_TRUE(ok);
    // At the usual height of 48, 17 full-width characters would need 816 pixels, more than the 528
    // available. At 28 they take 476 and leave 52.
    EXPECT_EQ(d.titleHeight(), 28);
    EXPECT_EQ(d.titleLeft(), 57);  // 17 characters of 28 pixels fit the 528
}

TEST(News, TheNewsShowsByTheCampaignsFlagOfTheMapForItsOutcome)
{
    GameHarness h;
    MessageBoxInterceptor boxes(IDOK);
    VNQCGame& g = h.game();
    ASSERT_TRUE(g.loadCampaignFile(dataPath("twoseas.dc3", DataFolderMap)));
    const CampaignRecord& record = g.campaignState().record;
    EXPECT_EQ(record.mapCount, 2);
    // The first argument is the map, counted from 1, and the second the outcome: 0 won, 1 neither,
    // 2 out. Map 51 is beyond the campaign's two maps and must read as having no news.
    EXPECT_EQ(record.newsFlag(1, 0), 1);
    EXPECT_EQ(record.newsFlag(1, 1), 0);
    EXPECT_EQ(record.newsFlag(2, 2), 1);
    EXPECT_EQ(record.newsFlag(51, 0), 0);
    const int u = g.campaignUserCountry();
    // The victory state and the in-play mark together give the outcome: 3 is won, 101 is out, and
    // 0 is undecided unless the country is out of play. The news then depends on the flag the
    // current map holds for that outcome.
    struct Case {
        int map, victory, inPlay;
        int outcome;
        bool news;
    } cases[] = {
        {1, 3, 1, 0, true},     // won map 1
        {1, 0, 1, 1, false},    // neither
        {1, 101, 1, 2, false},  // out: map 1 has no news for it
        {2, 101, 1, 2, true},   // out on map 2: the news of the defeat
        {2, 0, 0, 2, true},     // out of play counts as out
        {2, 0, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.map) + "/" + std::to_string(c.victory));
        // The cases share one game, so each sets all three inputs anew and nothing carries over
        // from the case before it.
        g.campaignState().mapNumber = static_cast<uint8_t>(c.map);
        g.country(u).victoryState = static_cast<uint8_t>(c.victory);
        g.country(u).inPlay = static_cast<uint16_t>(c.inPlay);
        // Both steps are checked, so a failure shows whether the outcome or the flag lookup is
        // wrong. Map 2 with victory 101 gives outcome 2, and newsFlag(2, 2) is 1, so the news
        // shows.
        EXPECT_EQ(campaignOutcome(g), c.outcome);
        EXPECT_EQ(shouldShowGameEndNews(g), c.news);
    }
    // Without news in the scenario nothing shows.
    g.campaignState().mapNumber = 1;
    // The same state as the first case, which did show the news. Just the scenario's own flag
    // changes after it, so that flag must be what stops the news: both flags have to be set.
    g.country(u).victoryState = 3;
    g.country(u).inPlay = 1;
    g.scenarioTexts().newsFlag = 0;
    EXPECT_FALSE(shouldShowGameEndNews(g));
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST(CampaignSteps, ANewGameWithTextsOpensItsBriefingAndItsAnswerDecidesTheStart)
{
    GameHarness h;
    ASSERT_TRUE(h.loadBundledMap("strait.dm3"));
    // The shell calls the briefing through steps that have to be installed first.
    // hasBriefingStep() is asserted because without the step there would be no dialog for the
    // scripts to drive.
    installCampaignSteps();
    ASSERT_TRUE(hasBriefingStep());
    {
        DialogScript script("指令書", {[](HWND w) { clickDialogItem(w, VNQCBriefingDialog::BackButton); }});
        // Back must reach the caller as false, so that the new game is not started. Enter in the
        // next block gives true for the same loaded map.
        EXPECT_FALSE(runBriefing(nullptr));
        EXPECT_TRUE(script.finished());
    }
    {
        DialogScript script("指令書", {[](HWND w) { PostMessageA(w, WM_COMMAND, IDOK, 0); }});
        EXPECT_TRUE(runBriefing(nullptr));
        EXPECT_TRUE(script.finished());
    }
    // The steps and the settings runner are kept outside this test's objects, so they are cleared
    // here, or later tests in the same process would find them installed.
    setupSteps() = SetupSteps{};
    setBriefingMapSettingsRunner(nullptr);
}

TEST(CampaignSteps, TheNextMapKeepsTheMusicListsItsChoicesAreReadAgainst)
{
    GameHarness h;
    MessageBoxInterceptor boxes(IDOK);
    VNQCGame& g = h.game();
    ASSERT_TRUE(g.loadCampaignFile(dataPath("twoseas.dc3", DataFolderMap)));
    // Two entries in each list, so that a choice of the second one, checked below, depends on the
    // whole list surviving the change of map.
    g.customBgmNames() = {"march.mid", "theme.mid"};
    g.bgmNames() = {"行進曲", "主題"};
    // The 1 given here comes out as mapNumber 2 after the start, as checked below.
    g.setNextCampaignMap(1, false, 0, 0);
    ASSERT_TRUE(g.startNextCampaignMap());
    EXPECT_EQ(g.campaignState().mapNumber, 2);
    // Asserted and not just expected, because the next line indexes the second entry and would
    // read past the end of a shorter list.
    ASSERT_EQ(g.customBgmNames().size(), 2u);
    EXPECT_EQ(g.customBgmNames()[1], "theme.mid");
    // Closed before the boxes are checked, so a message raised while closing the session would be
    // caught too.
    g.closeSession();
    EXPECT_TRUE(boxes.boxes().empty());
}

// A transferred campaign whose map fills every country slot: the army is
// led as the side the user chose, who is told so on confirming.
TEST(Briefing, WithEveryCountrySlotTakenTheArmyIsLedAsTheChosenSide)
{
    GameHarness h;
    MessageBoxInterceptor boxes(IDOK);
    VNQCGame& g = h.game();
    ASSERT_TRUE(g.loadCampaignFile(dataPath("twoseas.dc3", DataFolderMap)));
    g.setTransferredCampaign(true);
    // Slots already in use keep their control. Just the absent ones are turned over to the
    // computer, which leaves no free slot for the transferred army to enter as a country of its
    // own.
    for (int c = 0; c < kCountryCount; ++c)
        if (g.country(c).control == ControlAbsent) {
            g.country(c).control = ControlComputer;
            std::snprintf(g.country(c).name, sizeof g.country(c).name, "第%d国", c);
        }
    {
        VNQCBriefingDialog d(nullptr, VNQCBriefingDialog::StartMode);
        ASSERT_TRUE(d.offersSideChoice());
        const int side = d.chosenSide();
        ASSERT_GE(side, 0);
        // The name field may be filled to its last byte without a terminator, so its length is
        // bounded by the size of the field.
        const std::string name(g.country(side).name, strnlen(g.country(side).name, sizeof g.country(side).name));
        // OK is pressed at once, without picking a side, so the side confirmed is the one the
        // dialog had chosen beforehand and chosenSide() gave above.
        DialogScript script("指令書", {[](HWND w) { clickDialogItem(w, VNQCBriefingDialog::OkButton); }});
        EXPECT_EQ(d.run(), 1);
        EXPECT_TRUE(script.finished());
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_NE(boxes.boxes()[0].text.find("転戦部隊"), std::string::npos) << boxes.boxes()[0].text;
        EXPECT_NE(boxes.boxes()[0].text.find(name), std::string::npos) << boxes.boxes()[0].text;
        // The choice has to reach the game as well as the message: the campaign's user slot moves
        // to the side.
        EXPECT_EQ(g.campaignUserSlot(), side);
        // Exactly one country may be led by the user. If the user held another one before, it must
        // have passed to the computer.
        for (int c = 0; c < kCountryCount; ++c)
            EXPECT_EQ(g.country(c).control, c == side ? ControlUser : ControlComputer) << c;
    }
    g.setTransferredCampaign(false);
}

// World mode on a map without texts: the side choice names each side
// beside its button, as the map gives no text of its sides.
TEST(Briefing, WithoutASidesTextTheSideChoiceNamesTheSides)
{
    GameHarness h;
    MessageBoxInterceptor boxes(IDOK);
    VNQCGame& g = h.game();
    VNQCMapSource source(g.masterData());
    // The cast is needed where u8 literals are char8_t, as in C++20. The source describes a map 6
    // wide and 4 high, hence four rows of six dots. Countries 0 and 2 exist and 1 is left out, so
    // the list must cope with a gap.
    source.parse(reinterpret_cast<const char*>(
        u8"size 6 4\ncountry 0 青の国 user\ncountry 2 緑の国 comp\nlegend . 平地\nterrain\n"
        u8"......\n......\n......\n......\n"));
    ASSERT_TRUE(h.loadMapImage(source.build().image()));
    // A precondition of the test: with scenario texts the sides would be described by the map's
    // own text.
    ASSERT_FALSE(g.hasScenarioTexts());
    g.setTransferredCampaign(true);
    {
        VNQCBriefingDialog d(nullptr, VNQCBriefingDialog::StartMode);
        ASSERT_TRUE(d.offersSideChoice());
        std::vector<std::string> sideLines;
        int section = -1;
        DialogScript script("指令書", {[&](HWND w) {
            // SendMessage turns the page before it returns, so section() is up to date at each
            // check. The limit of 12 ends the loop if the side choice does not come up, and the
            // section stored below then fails the test.
            for (int page = 0; page < 12 && d.section() != VNQCBriefingDialog::SideSection; ++page)
                SendMessageA(w, WM_COMMAND, MAKEWPARAM(VNQCBriefingDialog::NextButton, BN_CLICKED), 0);
            section = d.section();
            sideLines = d.drawnLines();
            writeCampaignShot(w, "briefing_sides_without_text");
            clickDialogItem(w, VNQCBriefingDialog::OkButton);
        }});
        EXPECT_EQ(d.run(), 1);
        EXPECT_TRUE(script.finished());
        EXPECT_EQ(section, VNQCBriefingDialog::SideSection);
        // One line for each country on the map, in slot order. The absent country 1 leaves no
        // empty line between them.
        EXPECT_EQ(sideLines, (std::vector<std::string>{"青の国", "緑の国"}));
    }
    g.setTransferredCampaign(false);
}

TEST(Briefing, TheUsersOwnArmyReadsItsOrdersFromTheTextBesideTheCampaignAndNeverTheSides)
{
    GameHarness h;
    MessageBoxInterceptor boxes(IDOK);
    VNQCGame& g = h.game();
    ASSERT_TRUE(g.loadCampaignFile(dataPath("twoseas.dc3", DataFolderMap)));
    g.setTransferredCampaign(true);
    {
        // The dialog is not run in this test. The text, the choice of side and the division into
        // pages must already be settled when the constructor returns.
        VNQCBriefingDialog d(nullptr, VNQCBriefingDialog::StartMode);
        EXPECT_TRUE(d.transferred());
        EXPECT_TRUE(d.offersSideChoice());
        EXPECT_EQ(d.chosenSide(), 0);
        char first[256];
        Briefing::nextLine(first, d.campaignMapText().c_str(), 0, 60);
        EXPECT_EQ(std::string(first), "一、貴軍は連邦の援軍として、この戦場に加わる。");
        EXPECT_EQ(d.ordersPages().count(), 1);  // five lines; no sides page
    }
    // Without the file the orders stay empty.
    std::snprintf(g.progress().mapFilePath, sizeof g.progress().mapFilePath, "%s",
                  dataPath("nosuch.dc3", DataFolderMap).c_str());
    {
        VNQCBriefingDialog d(nullptr, VNQCBriefingDialog::ReviewMode);
        // The campaign's path now names a file that does not exist, and a new dialog is made
        // because the text was taken in by the earlier one. A missing file gives an empty text,
        // and the interceptor keeps any message from blocking.
        EXPECT_TRUE(d.campaignMapText().empty());
        EXPECT_FALSE(d.offersSideChoice());
    }
    g.setTransferredCampaign(false);
}
