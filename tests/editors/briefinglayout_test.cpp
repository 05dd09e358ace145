// How the briefing and the news cut their texts into lines and pages,
// where pictures go, and the minimap's sizes and blinking.
#include "game/editors/briefinglayout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Briefing;

// n lines "L1".."Ln", each ending in a newline.
std::string numbered(int n, const char* prefix = "L")
{
    std::string s;
    for (int i = 1; i <= n; ++i) s += prefix + std::to_string(i) + "\n";
    return s;
}

std::string lineAt(const char* text, int position, int width)
{
    char line[256];
    nextLine(line, text, position, width);
    return line;
}

}  // namespace

TEST(BriefingLines, NextLineDropsBlankLinesAndNeverSplitsADoubleByteCharacter)
{
    // "あい" is 4 bytes: a width of 3 takes one character, the pair waits.
    const std::string text = "\n\nab\n\x82\xa0\x82\xa2";
    char line[64];
    int p = nextLine(line, text.c_str(), 0, 3);
    EXPECT_STREQ(line, "ab");
    p = nextLine(line, text.c_str(), p, 3);
    EXPECT_STREQ(line, "\x82\xa0");
    p = nextLine(line, text.c_str(), p, 3);
    EXPECT_STREQ(line, "\x82\xa2");
    p = nextLine(line, text.c_str(), p, 3);
    EXPECT_EQ(p, -1);
    EXPECT_STREQ(line, "");
    EXPECT_EQ(nextLine(line, text.c_str(), -1, 3), -1);
}

TEST(BriefingLines, TheNewsBreakerKeepsReturnsAndCountsThemTowardTheWidth)
{
    // 59 letters, CR, LF: the CR is the 60th byte, the LF starts the next line.
    const std::string text = std::string(59, 'a') + "\r\nb";
    char line[128];
    int p = nextNewsLine(line, text.c_str(), 0, 60);
    EXPECT_EQ(std::string(line), std::string(59, 'a') + "\r");
    p = nextNewsLine(line, text.c_str(), p, 60);
    EXPECT_STREQ(line, "\n");  // blank lines stay lines
    p = nextNewsLine(line, text.c_str(), p, 60);
    EXPECT_STREQ(line, "b");
}

TEST(BriefingPages, OrdersOfFourteenLinesFitOnePageWithTheSidesAndFifteenMakeTwo)
{
    const std::string sides = "S1\nS2\n";
    struct Case {
        int lines;
        int pages;
        int headingLine;  // on page 0, -1: on page 1
    } cases[] = {{14, 2, 15}, {15, 2, -1}, {16, 2, -1}, {17, 2, -1}, {1, 1, 2}, {0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        const std::string orders = numbered(c.lines);
        PageTable t;
        paginateOrders(orders.c_str(), sides.c_str(), false, t);
        OrdersLine page0[kOrdersLines], page1[kOrdersLines];
        const int n0 = ordersPageLines(orders.c_str(), sides.c_str(), false, t, 0, page0);
        const int n1 = ordersPageLines(orders.c_str(), sides.c_str(), false, t, 1, page1);
        int heading = -1;
        for (int i = 0; i < n0; ++i)
            if (page0[i].kind == OrdersLine::Heading) heading = i;
        EXPECT_EQ(heading, c.headingLine);
        if (c.lines == 14) {
            // 14 lines, a blank, the heading and the first sides line: 17.
            ASSERT_EQ(n0, 17);
            EXPECT_EQ(page0[14].kind, OrdersLine::Blank);
            EXPECT_EQ(page0[16].kind, OrdersLine::Text);
            EXPECT_EQ(page0[16].text, 1);
            EXPECT_EQ(lineAt(sides.c_str(), page0[16].position, 60), "S1");
            // The second sides line opens page 1.
            EXPECT_EQ(t.selector[1], 1);
            EXPECT_EQ(lineAt(sides.c_str(), t.starts[1], 60), "S2");
        }
        if (c.lines == 15 || c.lines == 16 || c.lines == 17) {
            EXPECT_EQ(t.starts[1], kHeadingFirst);
            ASSERT_GE(n1, 3);
            EXPECT_EQ(page1[0].kind, OrdersLine::Heading);
            EXPECT_EQ(lineAt(sides.c_str(), page1[1].position, 60), "S1");
        }
        EXPECT_EQ(t.count(), c.pages);
        (void)n1;
    }
}

TEST(BriefingPages, TheTransferredArmyGetsItsMapTextAndNeverTheSides)
{
    const std::string own = numbered(16);
    PageTable t;
    paginateOrders(own.c_str(), "S1\n", true, t);
    EXPECT_EQ(t.count(), 1);  // the page that would open with the sides is none
    OrdersLine lines[kOrdersLines];
    const int n = ordersPageLines(own.c_str(), "S1\n", true, t, 0, lines);
    EXPECT_EQ(n, 16);
    for (int i = 0; i < n; ++i) EXPECT_EQ(lines[i].kind, OrdersLine::Text);
}

TEST(BriefingPages, StoryAndMissionPagesAndTheirScrolledForms)
{
    // Story: 10 lines a page, blank lines kept as lines.
    const std::string story = numbered(10) + "\n" + numbered(3, "M");
    PageTable s;
    paginateStory(story.c_str(), FormPaged, s);
    EXPECT_EQ(s.count(), 2);
    EXPECT_EQ(std::string(story.c_str() + s.starts[1]).substr(0, 1), "\n");
    // Mission: 17 lines a page (the first five narrow), blank lines vanish.
    const std::string mission = numbered(17) + "\n\n" + numbered(1, "N");
    PageTable m;
    paginateMission(mission.c_str(), FormPaged, m);
    EXPECT_EQ(m.count(), 2);
    EXPECT_EQ(lineAt(mission.c_str(), m.starts[1], 60), "N1");
    // A narrow line holds 46 bytes: 50 letters take two lines among the first five.
    const std::string wide = std::string(50, 'x') + "\n" + numbered(16);
    paginateMission(wide.c_str(), FormPaged, m);
    EXPECT_EQ(m.count(), 2);
    // Scrolled: page 0 only, the rest counted for the layer.
    PageTable scrolled;
    paginateMission(numbered(20).c_str(), FormScrolled, scrolled);
    EXPECT_EQ(scrolled.count(), 1);
    EXPECT_EQ(scrolled.scrollLines, 3);
}

TEST(BriefingPages, TheScrolledStoryCountsWhatItsLayerDrawsBeyondItsFirstFourteenLines)
{
    // Lines of 50 bytes: one line each at 56 bytes, two lines each at 46
    // (the layer's narrow half), one line each at 74.
    std::string story;
    for (int i = 0; i < 20; ++i) story += std::string(50, static_cast<char>('a' + i)) + "\n";
    PageTable t;
    paginateStory(story.c_str(), FormScrolled, t);
    // The layer takes 7 lines at 56 (7 source lines) and 7 at 46 (3.5
    // source lines: 3 whole and the first 46 bytes of the 11th), leaving
    // the rest of the 11th and 9 more lines at 74 bytes: 10.
    EXPECT_EQ(t.scrollLines, 10);
    EXPECT_EQ(t.count(), 1);
    // Short texts scroll nothing.
    paginateStory(numbered(5).c_str(), FormScrolled, t);
    EXPECT_EQ(t.scrollLines, 0);
}

TEST(BriefingPages, NewsPagesOfTenLinesAndAlwaysOne)
{
    PageTable t;
    paginateNews("", t);
    EXPECT_EQ(newsPageCount(t), 1);
    paginateNews(numbered(10).c_str(), t);
    EXPECT_EQ(newsPageCount(t), 1);
    paginateNews(numbered(20).c_str(), t);
    EXPECT_EQ(newsPageCount(t), 2);
    paginateNews(numbered(21).c_str(), t);
    EXPECT_EQ(newsPageCount(t), 3);
}

TEST(BriefingPictures, PicturesAreFittedIntoTheBoxCentredAt320And208)
{
    struct Case {
        int w, h;
        RECT expected;
    } cases[] = {
        {280, 240, {180, 88, 460, 328}},    // fits: unchanged size
        {600, 240, {20, 88, 620, 328}},
        {300, 480, {245, 88, 395, 328}},    // too high: 150 wide, 240 high
        {1200, 240, {20, 148, 620, 268}},   // too wide: 600 by 120
        {1200, 960, {170, 88, 470, 328}},   // too wide, then too high: 300 by 240
        {101, 51, {270, 183, 371, 234}},    // odd sizes: integer halves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const RECT r = fitBriefingPicture(c.w, c.h);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

TEST(BriefingMinimap, SizesMarksAndTheBlinkingGrey)
{
    EXPECT_EQ(minimapPixelSize(64, 64), 2);
    EXPECT_EQ(minimapPixelSize(65, 10), 1);
    EXPECT_EQ(minimapStep(128, 128), 1);
    EXPECT_EQ(minimapStep(129, 20), 2);
    // 64 by 64 hexes: 128 by 128 pixels; marks at the edges stay inside.
    const POINT corner = markPoint(0, 0, 2, 1, 128, 128);
    EXPECT_EQ(corner.x, 0);
    EXPECT_EQ(corner.y, 0);
    const POINT farMark = markPoint(63, 63, 2, 1, 128, 128);
    EXPECT_EQ(farMark.x, 124);
    EXPECT_EQ(farMark.y, 124);
    // A map 131 wide sampled every second hex is 65 pixels wide: its last
    // column's mark would start at 63 and is moved to width - 3.
    EXPECT_EQ(markPoint(130, 0, 1, 2, 65, 65).x, 62);
    EXPECT_EQ(markPoint(128, 0, 1, 2, 65, 65).x, 62);
    EXPECT_EQ(markPoint(126, 0, 1, 2, 65, 65).x, 61);
    const POINT middle = markPoint(10, 20, 2, 1, 128, 128);
    EXPECT_EQ(middle.x, 18);
    EXPECT_EQ(middle.y, 38);
    const POINT sampled = markPoint(101, 40, 1, 2, 100, 100);
    EXPECT_EQ(sampled.x, 48);
    EXPECT_EQ(sampled.y, 18);
    // 255, 240, ..., 75 for 0 to 12; 90, 105, ..., 255 for 13 to 24; again.
    for (int b = 0; b <= 12; ++b) EXPECT_EQ(blinkGrey(b), 255 - 15 * b);
    for (int b = 13; b <= 24; ++b) EXPECT_EQ(blinkGrey(b), 90 + 15 * (b - 13));
    EXPECT_EQ(blinkGrey(25), 255);
    EXPECT_EQ(blinkGrey(37), 75);
}
