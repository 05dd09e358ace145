// How the campaign briefing and the news cut their texts into lines and
// pages, where their pictures go, how big the minimap is and how its
// objective marks blink. Shift-JIS texts; widths are in bytes and a
// double-byte character is never split.
#pragma once

#include <windows.h>

namespace Briefing {

constexpr int kMaxPages = 600;
constexpr int kNoPage = -1;
// An orders page that begins with the sides heading.
constexpr int kHeadingFirst = 0xFFFF;

constexpr int kStoryWidth = 60, kStoryLines = 10;
constexpr int kStoryScrollWidth = 74;
// The story layer's first 14 lines: 7 of 56 bytes, then 7 of 46 beside the picture.
constexpr int kStoryLayerWideLines = 7, kStoryLayerWideWidth = 56, kStoryLayerNarrowWidth = 46;
constexpr int kMissionNarrowLines = 5, kMissionNarrowWidth = 46, kMissionWidth = 60, kMissionLines = 17;
constexpr int kOrdersWidth = 60, kOrdersLines = 17;
constexpr int kNewsWidth = 60, kNewsLines = 10;

// The forms of a scenario text.
enum BriefingTextForm : int { FormAbsent = 0, FormPaged = 1, FormScrolled = 2 };

// A text's next display line: a newline ends the line and is not copied;
// one met before anything was copied is skipped, so blank lines vanish.
// Returns where the next line starts, -1 when the text is exhausted (an
// empty line then). A position of -1 gives an empty line and -1.
int nextLine(char* destination, const char* text, int position, int width);
// The news breaker: a newline is copied and ends the line, carriage
// returns stay and count toward the width, blank lines remain.
int nextNewsLine(char* destination, const char* text, int position, int width);

struct PageTable {
    int starts[kMaxPages];
    int selector[kMaxPages];  // orders: 0 the orders (or campaign) text, 1 the sides text
    int scrollLines = 0;      // the scrolled form: lines of the text layer beyond its first part

    PageTable() { clear(); }
    void clear();
    // The leading page starts that are not -1.
    int count() const;
};

// The story: paged, 10 lines of 60 bytes a page (blank lines kept); with
// the scrolled form only page 0, and the lines of the text layer beyond
// its first 14 (7 of 56 and 7 of 46 bytes) counted at 74 bytes.
void paginateStory(const char* text, int form, PageTable& table);
// The mission: 17 lines a page, the first 5 of 46 bytes, the rest of 60;
// scrolled: page 0 only, the rest counted at 60 bytes.
void paginateMission(const char* text, int form, PageTable& table);
// The orders and, after them, the sides under their heading ("参戦陣営").
// first: the orders, or the campaign map text when transferred; then the
// sides text is never shown.
void paginateOrders(const char* first, const char* sides, bool transferred, PageTable& table);
// The news: 10 lines of 60 bytes a page; at least one page.
void paginateNews(const char* text, PageTable& table);
int newsPageCount(const PageTable& table);

// One display line of an orders page: the text's line, the heading, or a blank.
struct OrdersLine {
    enum Kind { Text, Heading, Blank } kind;
    int text;       // 0 first, 1 sides
    int position;   // where the line starts in its text
};
// The lines of orders page p (at most 17), in order.
int ordersPageLines(const char* first, const char* sides, bool transferred, const PageTable& table, int page,
                    OrdersLine* lines);

// Where a picture of w by h goes in the 600 by 240 box centred at (320, 208).
RECT fitBriefingPicture(int w, int h);

// The minimap of a map of width by height hexes.
int minimapPixelSize(int mapWidth, int mapHeight);
int minimapStep(int mapWidth, int mapHeight);
// The top-left pixel of a mark's 5 by 5 square, kept inside the minimap.
POINT markPoint(int col, int row, int pixelSize, int step, int minimapWidth, int minimapHeight);
// The grey of the blinking marks at a counter value: 255 down to 75, 90 up to 255.
int blinkGrey(int counter);

}  // namespace Briefing
