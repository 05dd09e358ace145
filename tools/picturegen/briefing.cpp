#include "briefing.h"

#include "canvas.h"
#include "draw.h"

namespace {

constexpr int kWidth = 640, kHeight = 680;
constexpr Rgb kBoard{52, 60, 46};
constexpr Rgb kBoardDark{30, 36, 28};
constexpr Rgb kPaper{236, 228, 204};
constexpr Rgb kPaperEdge{196, 184, 150};
constexpr Rgb kInk{120, 104, 76};

void bevel(const Pen& p, int x, int y, int w, int h, Rgb light, Rgb dark) {
    p.fillRect(x, y, w, 1, light);
    p.fillRect(x, y, 1, h, light);
    p.fillRect(x, y + h - 1, w, 1, dark);
    p.fillRect(x + w - 1, y, 1, h, dark);
}

// The board behind everything: a dark green desk with a faint weave.
void board(Canvas& c) {
    const Pen p(c, 0, 0, 1);
    p.fillRect(0, 0, kWidth, kHeight, kBoard);
    for (int y = 0; y < kHeight; y += 4)
        for (int x = (y / 4) % 2 * 4; x < kWidth; x += 8) c.set(x, y, kBoardDark);
    bevel(p, 0, 0, kWidth, kHeight, shade(kBoard, 150), kBoardDark);
}

// A sheet of paper with a ruled edge.
void paper(Canvas& c, int x, int y, int w, int h) {
    const Pen p(c, 0, 0, 1);
    p.fillRect(x + 3, y + 3, w, h, kBoardDark);  // its shadow
    p.fillRect(x, y, w, h, kPaper);
    bevel(p, x, y, w, h, kPaperEdge, kInk);
}

// The title band (57, 20)-(585, 68): a pale plate the outlined title sits on.
void titleBand(Canvas& c) {
    const Pen p(c, 0, 0, 1);
    p.fillRect(40, 14, 560, 60, kPaperEdge);
    bevel(p, 40, 14, 560, 60, kPaper, kInk);
}

// A headed sheet: the heading band (80, 72)-(560, 96) and a paper body.
void headedSheet(Canvas& c, int bodyTop) {
    const Pen p(c, 0, 0, 1);
    paper(c, 12, 64, 616, 40);
    p.fillRect(80, 72, 480, 24, kPaper);
    p.fillRect(80, 97, 480, 1, kInk);
    paper(c, 12, bodyTop, 616, 636 - bodyTop + 4);
    // A stamp mark at the corner.
    p.frameRect(568, 72, 40, 24, Rgb{168, 52, 44});
    p.fillRect(572, 80, 32, 8, Rgb{168, 52, 44});
}

void story(Canvas& c) {
    board(c);
    titleBand(c);
    // One sheet of paper from (12, 84) down to 638 holds the picture box
    // (20, 88)-(620, 328) and the text below it: the scrolled story moves
    // its text over the whole sheet and repeats the sheet's rows below,
    // so no edge may cross it.
    paper(c, 12, 84, 616, 554);
}

void mission(Canvas& c) {
    board(c);
    headedSheet(c, 118);
    // The minimap box (20, 134)-(148, 262), framed.
    const Pen p(c, 0, 0, 1);
    p.fillRect(18, 132, 132, 132, kInk);
    p.fillRect(20, 134, 128, 128, Rgb{24, 30, 40});
}

void orders(Canvas& c) {
    board(c);
    headedSheet(c, 118);
    // The difficulty strip (20, 650)-(200, 670) on the desk.
    const Pen p(c, 0, 0, 1);
    p.fillRect(16, 646, 188, 28, kPaperEdge);
    p.fillRect(20, 650, 180, 20, kPaper);
}

void sides(Canvas& c) {
    board(c);
    headedSheet(c, 118);
    const Pen p(c, 0, 0, 1);
    // The side buttons' column (360, 152)-(448, 392).
    p.fillRect(356, 148, 96, 248, kPaperEdge);
    p.fillRect(360, 152, 88, 240, kPaper);
}

}  // namespace

void writeBriefingPictures(const std::string& bitmapFolder) {
    struct Page {
        const char* file;
        void (*draw)(Canvas&);
    };
    static const Page kPages[] = {
        {"news3.bmp", story}, {"mission03.bmp", mission}, {"mission04.bmp", orders}, {"mission05.bmp", sides}};
    for (const Page& page : kPages) {
        Canvas c(kWidth, kHeight, kBoard);
        page.draw(c);
        writeBmp(bitmapFolder + "/" + page.file, c, BmpDepth::Palette8);
    }
}
