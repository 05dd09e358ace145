/*
 * Breaks briefing and news texts into lines of limited byte width, records where their pages
 * begin, and computes the placing of the briefing picture and the minimap marks. A line breaker
 * takes a position and returns the next one, so a page is stored as a start offset and its lines
 * are broken again when needed. Whoever breaks them again must use the paginator's widths, or
 * lines would be lost or repeated between pages. No state is kept between calls; results go into
 * the caller's table or array.
 */
#include "game/editors/briefinglayout.h"

#include "game/data/sjistext.h"
#include "game/shell/scenarioeventwindow.h"

#include <algorithm>

namespace Briefing {

namespace {

// Copies one line; keepNewline: the news and story way (copied, ends the
// line), else the newline ends the line unseen and a leading one is skipped.
int breakLine(char* destination, const char* text, int position, int width, bool keepNewline, bool keepReturn)
{
    // Cleared before the checks because callers take a negative result together with an empty line
    // as the end. The destination needs width + 1 bytes.
    destination[0] = '\0';
    if (position < 0 || !text) return -1;
    int out = 0;
    int p = position;
    while (out < width) {
        const unsigned char c = static_cast<unsigned char>(text[p]);
        if (c == '\0') {
            destination[out] = '\0';
            // Text before the terminator is still returned as a line, with the terminator's
            // position; the following call then finds nothing and answers -1.
            return out == 0 ? -1 : p;
        }
        if (c == '\r' && !keepReturn) {
            ++p;
            continue;
        }
        if (c == '\n') {
            ++p;
            if (keepNewline) {
                destination[out++] = '\n';
                destination[out] = '\0';
                return p;
            }
            if (out == 0) continue;  // a blank line vanishes
            destination[out] = '\0';
            return p;
        }
        if (isShiftJisLeadByte(c) && text[p + 1] != '\0') {
            // With width 4 and three bytes written, a two-byte character no longer fits, so the
            // line ends at three bytes rather than splitting it.
            if (out > width - 2) break;  // the pair starts the next line
            destination[out++] = text[p++];
            destination[out++] = text[p++];
            continue;
        }
        destination[out++] = text[p++];
    }
    // A line cut by the width leaves a newline right after it unread. The next call skips it, or
    // with keepNewline returns it as a line of its own.
    destination[out] = '\0';
    return p;
}

// Walks a text with a breaker, calling each(line number, start) for each
// line until the text ends or each answers false. Returns the line count.
template <typename Breaker, typename Each>
int walkLines(const char* text, int position, Breaker breaker, Each each)
{
    char line[256];
    int n = 0;
    while (position >= 0) {
        const int start = position;
        const int next = breaker(line, text, position, n);
        // The breaker also gets the line number, so that widths can vary down a page. Its lines
        // must fit the 256 bytes with their terminator.
        if (next < 0 && line[0] == '\0') break;
        if (!each(n, start)) break;
        ++n;
        position = next;
    }
    return n;
}

// The story layer's first 14 lines, then where the scrolled rest begins.
int skipStoryLayerHead(const char* text)
{
    char line[256];
    int position = 0;
    for (int i = 0; i < 2 * kStoryLayerWideLines && position >= 0; ++i)
        position = nextLine(line, text, position, i < kStoryLayerWideLines ? kStoryLayerWideWidth : kStoryLayerNarrowWidth);
    // Negative if the text ended within the head; countLines then counts 0 lines.
    return position;
}

int countLines(const char* text, int position, int width)
{
    return walkLines(text, position, [&](char* d, const char* t, int p, int) { return nextLine(d, t, p, width); },
                     [](int, int) { return true; });
}

}  // namespace

int nextLine(char* destination, const char* text, int position, int width)
{
    // "A\n\nB" gives "A" and then "B": the second newline is skipped as a leading one.
    return breakLine(destination, text, position, width, false, false);
}

int nextNewsLine(char* destination, const char* text, int position, int width)
{
    // "A\n\nB" gives "A\n", "\n" and "B", so blank lines keep their row.
    return breakLine(destination, text, position, width, true, true);
}

void PageTable::clear()
{
    std::fill(std::begin(starts), std::end(starts), kNoPage);
    std::fill(std::begin(selector), std::end(selector), 0);
    scrollLines = 0;
}

int PageTable::count() const
{
    // Stops at the first unused entry, so pages must be filled from 0 without gaps.
    int n = 0;
    while (n < kMaxPages && starts[n] != kNoPage) ++n;
    return n;
}

void paginateStory(const char* text, int form, PageTable& table)
{
    table.clear();
    if (form == FormScrolled) {
        table.starts[0] = 0;
        // Counted as the layer draws them: its first 14 lines at their own
        // widths, then the rest at 74 bytes.
        table.scrollLines = countLines(text, skipStoryLayerHead(text), kStoryScrollWidth);
        return;
    }
    walkLines(text, 0, [](char* d, const char* t, int p, int) { return splitTextLine(d, t, p, kStoryWidth); },
              [&](int n, int start) {
                  // Text beyond the last table entry gets no page.
                  if (n / kStoryLines >= kMaxPages) return false;
                  if (n % kStoryLines == 0) table.starts[n / kStoryLines] = start;
                  return true;
              });
}

void paginateMission(const char* text, int form, PageTable& table)
{
    table.clear();
    // The narrow lines come first on each page, so the width depends on the line's place in the
    // page, not in the text.
    auto width = [](int n) { return n % kMissionLines < kMissionNarrowLines ? kMissionNarrowWidth : kMissionWidth; };
    if (form == FormScrolled) {
        table.starts[0] = 0;
        char line[256];
        int position = 0;
        // The first page's worth of lines is passed over with its mixed widths; what follows is
        // counted at full width.
        for (int i = 0; i < kMissionLines && position >= 0; ++i) position = nextLine(line, text, position, width(i));
        table.scrollLines = countLines(text, position, kMissionWidth);
        return;
    }
    walkLines(text, 0, [&](char* d, const char* t, int p, int n) { return nextLine(d, t, p, width(n)); },
              [&](int n, int start) {
                  if (n / kMissionLines >= kMaxPages) return false;
                  if (n % kMissionLines == 0) table.starts[n / kMissionLines] = start;
                  return true;
              });
}

void paginateOrders(const char* first, const char* sides, bool transferred, PageTable& table)
{
    table.clear();
    int page = 0, used = 0;
    bool full = false;
    // Books one line on the current page. A page's start is entered with its first line, so a page
    // filled exactly leaves no empty one behind it.
    auto record = [&](int selector, int start) {
        if (page >= kMaxPages) {
            full = true;
            return false;
        }
        if (used == 0) {
            table.starts[page] = start;
            table.selector[page] = selector;
        }
        if (++used == kOrdersLines) {
            ++page;
            used = 0;
        }
        return true;
    };
    auto breaker = [](char* d, const char* t, int p, int) { return nextLine(d, t, p, kOrdersWidth); };
    walkLines(first, 0, breaker, [&](int, int start) { return record(0, start); });
    if (full || page >= kMaxPages) return;
    // Blank, heading and at least one line of the sides must fit. With kOrdersLines - 3 used, the
    // two added leave exactly one; with one more used, the heading moves to a new page.
    // ordersPageLines must decide alike.
    if (used >= 1 && used <= kOrdersLines - 3) {
        used += 2;  // a blank line and the heading; the sides go on here
    } else {
        if (used > 0) {
            ++page;
            used = 0;
        }
        if (page >= kMaxPages) return;
        // An empty first text also comes here, so the heading opens page 0. For a transferred army
        // the entry stays unused and the sides are left out.
        table.starts[page] = transferred ? kNoPage : kHeadingFirst;
        table.selector[page] = 1;
        used = 1;
    }
    if (transferred) return;
    walkLines(sides, 0, breaker, [&](int, int start) { return record(1, start); });
}

int ordersPageLines(const char* first, const char* sides, bool transferred, const PageTable& table, int page,
                    OrdersLine* lines)
{
    // Answers 0 for a page not in the table; otherwise the caller's array must hold kOrdersLines
    // entries.
    if (page < 0 || page >= kMaxPages || table.starts[page] == kNoPage) return 0;
    int n = 0;
    int text = table.selector[page];
    int position = table.starts[page];
    if (position == kHeadingFirst) {
        lines[n++] = {OrdersLine::Heading, 1, 0};
        text = 1;
        position = 0;
    }
    char line[256];
    while (n < kOrdersLines) {
        const char* body = text == 0 ? first : sides;
        const int next = nextLine(line, body, position, kOrdersWidth);
        if (next < 0 && line[0] == '\0') {
            // The first text ran out here: a blank line, then the heading
            // and the sides from their beginning when room is left.
            if (text != 0 || transferred) break;
            lines[n++] = {OrdersLine::Blank, 0, 0};
            // The heading needs a line after it for the sides; without that room the next page
            // opens with it.
            if (n > kOrdersLines - 2) break;
            lines[n++] = {OrdersLine::Heading, 1, 0};
            text = 1;
            position = 0;
            continue;
        }
        lines[n++] = {OrdersLine::Text, text, position};
        position = next;
    }
    return n;
}

void paginateNews(const char* text, PageTable& table)
{
    table.clear();
    // Set beforehand so that an empty text still has one page.
    table.starts[0] = 0;
    walkLines(text, 0, [](char* d, const char* t, int p, int) { return nextNewsLine(d, t, p, kNewsWidth); },
              [&](int n, int start) {
                  if (n / kNewsLines >= kMaxPages) return false;
                  if (n % kNewsLines == 0) table.starts[n / kNewsLines] = start;
                  return true;
              });
}

int newsPageCount(const PageTable& table)
{
    return std::max(1, table.count());
}

RECT fitBriefingPicture(int w, int h)
{
    constexpr int kBoxW = 600, kBoxH = 240, kCx = 320, kCy = 208;
    if (w <= 0 || h <= 0) return {kCx, kCy, kCx, kCy};
    int fw = w, fh = h;
    // Pictures that fit keep their size. An 800 by 600 one first becomes 600 by 450, still too
    // high, so it is scaled from its original size to 320 by 240 and lands at {160, 88, 480, 328}.
    if (w <= kBoxW && h > kBoxH) {
        fw = w * kBoxH / h;
        fh = kBoxH;
    } else if (w > kBoxW) {
        fh = h * kBoxW / w;
        fw = kBoxW;
        if (fh > kBoxH) {
            fh = kBoxH;
            fw = w * kBoxH / h;
        }
    }
    const int left = kCx - fw / 2, top = kCy - fh / 2;
    return {left, top, left + fw, top + fh};
}

int minimapPixelSize(int mapWidth, int mapHeight)
{
    return mapWidth <= 64 && mapHeight <= 64 ? 2 : 1;
}

int minimapStep(int mapWidth, int mapHeight)
{
    // Beyond 128 hexes either way the minimap positions are halved; the pixel size is 1 there, so
    // doubling and halving never meet.
    return mapWidth > 128 || mapHeight > 128 ? 2 : 1;
}

POINT markPoint(int col, int row, int pixelSize, int step, int minimapWidth, int minimapHeight)
{
    auto clamp = [](int v, int size) {
        if (v < 0) v = 0;
        // Keeps v through v + 2 inside the minimap: at size 128, 126 becomes 125. Sizes below 3
        // give 0.
        if (v + 2 >= size) v = size - 3;
        return v < 0 ? 0 : v;
    };
    return {clamp(pixelSize * col / step - 2, minimapWidth), clamp(pixelSize * row / step - 2, minimapHeight)};
}

int blinkGrey(int counter)
{
    // The second remainder brings negative counters into 0 to 24; -1 becomes 24.
    const int b = (counter % 25 + 25) % 25;
    // Falls by 15 a step from 255 at 0 to 75 at 12, then climbs from 90 at 13 to 255 at 24, so the
    // cycle joins without a jump.
    const int g = b <= 12 ? 5 * (51 - 3 * b) : 5 * (3 * b - 21);
    return g % 256;
}

}  // namespace Briefing
