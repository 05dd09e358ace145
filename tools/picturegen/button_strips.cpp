// Button strips. Each strip is a list of cell groups: count cells of w x h
// side by side from x0 (step dx), with the rows of their normal, pressed,
// disabled and focus looks (-1: none). Every cell shows a small glyph of its
// index, so neighbouring buttons of one strip differ at a glance.
#include "button_strips.h"

#include "canvas.h"

#include "colours.h"
#include "notices.h"
#include "setupdialogs.h"
#include "unitdialogs.h"
#include "draw.h"
#include "text.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

struct CellGroup {
    int x0, dx, count, w, h;
    int normalY, pressedY, disabledY, focusY;
    // The glyph of cell i is firstGlyph + glyphStep * i, so a pair of
    // buttons can point the way they lead.
    int firstGlyph = 0;
    int glyphStep = 1;
    bool plain = false;  // no glyph: the window writes the label
    // Or each cell's own glyph.
    std::vector<int> glyphs = {};
    // Or each cell's own word, the short name of what the button does.
    std::vector<const char*> words = {};
};

enum class Face { Normal, Pressed, Disabled, Focus };

struct StripSpec {
    const char* file;
    int width, height;
    Rgb tone;  // the face colour of the strip's buttons
    std::vector<CellGroup> groups;
    bool keyedFaces = false;  // faces on magenta, for buttons drawn over a background
    bool plainFaces = false;  // no glyph: the window writes the button's label over it
};

constexpr Rgb kSteel{78, 96, 128};
constexpr Rgb kOlive{96, 108, 70};
constexpr Rgb kSand{132, 112, 76};
constexpr Rgb kSlate{70, 80, 96};
constexpr Rgb kFocusFrame{240, 208, 96};

void background(Canvas& c) {
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) c.set(x, y, (x / 4 + y / 4) % 2 ? Rgb{34, 38, 46} : Rgb{38, 42, 50});
}

// One of eight glyphs by index: arrows, plus, minus, square, circle, bars.
void glyph(const Pen& p, int index, double cx, double cy, double r, Rgb col) {
    switch (index % 8) {
    case 0: p.fillPolygon({{cx - r * 0.6, cy - r}, {cx + r * 0.8, cy}, {cx - r * 0.6, cy + r}}, col); break;
    case 1: p.fillPolygon({{cx + r * 0.6, cy - r}, {cx - r * 0.8, cy}, {cx + r * 0.6, cy + r}}, col); break;
    case 2:
        p.fillRect(cx - r, cy - r * 0.25, 2 * r, r * 0.5, col);
        p.fillRect(cx - r * 0.25, cy - r, r * 0.5, 2 * r, col);
        break;
    case 3: p.fillRect(cx - r, cy - r * 0.25, 2 * r, r * 0.5, col); break;
    case 4: p.frameRect(cx - r, cy - r, 2 * r, 2 * r, col); break;
    case 5: p.fillCircle(cx, cy, r * 0.8, col); break;
    case 6: p.fillPolygon({{cx - r, cy + r * 0.6}, {cx, cy - r * 0.8}, {cx + r, cy + r * 0.6}}, col); break;
    default:
        for (int k = 0; k < 3; ++k) p.fillRect(cx - r + k * r * 0.75, cy - r + (2 - k) * r * 0.5, r * 0.5, r * (1 + k * 0.5), col);
        break;
    }
}

void drawFace(Canvas& c, int x, int y, int w, int h, int index, Face face, Rgb tone, bool keyed, bool plain,
              const char* word = nullptr) {
    const Pen p(c, 0, 0, 1);
    const bool pressed = face == Face::Pressed;
    const Rgb fill = face == Face::Disabled ? Rgb{92, 94, 100} : pressed ? shade(tone, 70) : face == Face::Focus ? shade(tone, 125) : tone;
    if (keyed) {
        p.fillRect(x, y, w, h, kKey);
        p.fillRect(x + 2, y + 1, w - 4, h - 2, fill);
        p.fillRect(x + 1, y + 2, w - 2, h - 4, fill);
    } else {
        p.fillRect(x, y, w, h, fill);
        const Rgb light = pressed ? shade(tone, 40) : shade(tone, 170);
        const Rgb dark = pressed ? shade(tone, 170) : shade(tone, 40);
        p.fillRect(x, y, w, 1, light);
        p.fillRect(x, y, 1, h, light);
        p.fillRect(x, y + h - 1, w, 1, dark);
        p.fillRect(x + w - 1, y, 1, h, dark);
    }
    if (face == Face::Focus) p.frameRect(x + 2, y + 2, w - 4, h - 4, kFocusFrame);
    if (plain) return;
    const Rgb ink = face == Face::Disabled ? colour::grey55 : colour::grey85;
    const double shift = pressed ? 1 : 0;
    if (word) {
        // Pressed, the word sinks a pixel; it keeps off the right bevel.
        const int tx = x + w / 2, ty = y + (h - kTextSize) / 2 + int(shift);
        // Not pure white: the count some faces carry is drawn in white over them.
        const Rgb wordInk = face == Face::Disabled ? colour::grey55 : Rgb{240, 244, 232};
        drawText(c, tx, ty, word, wordInk, kTextSize, Align::Centre);
        return;
    }
    const double r = std::min(w, h) * 0.28;
    glyph(p, index, x + w / 2.0 + shift, y + h / 2.0 + shift, r, ink);
}

void drawGroups(Canvas& c, const StripSpec& s) {
    for (const CellGroup& g : s.groups)
        for (int i = 0; i < g.count; ++i) {
            const int x = g.x0 + g.dx * i;
            if (x + g.w > c.width()) throw std::runtime_error(std::string(s.file) + ": a cell lies outside the strip");
            const int rows[4] = {g.normalY, g.pressedY, g.disabledY, g.focusY};
            const Face faces[4] = {Face::Normal, Face::Pressed, Face::Disabled, Face::Focus};
            // Where two looks share a row the more common one wins: normal
            // over pressed over focus over disabled.
            for (int k : {2, 3, 1, 0}) {
                if (rows[k] < 0) continue;
                if (rows[k] + g.h > c.height()) throw std::runtime_error(std::string(s.file) + ": a row lies outside the strip");
                const int glyphIndex = i < static_cast<int>(g.glyphs.size()) ? g.glyphs[static_cast<size_t>(i)]
                                                                             : g.firstGlyph + g.glyphStep * i;
                const char* word = i < static_cast<int>(g.words.size()) ? g.words[static_cast<size_t>(i)] : nullptr;
                drawFace(c, x, rows[k], g.w, g.h, glyphIndex, faces[k], s.tone, s.keyedFaces,
                         s.plainFaces || g.plain, word);
            }
        }
}

// Country marks: one flag per country, bright below (normal), dim above.
void countryMarks(Canvas& c) {
    const Pen p(c, 0, 0, 1);
    for (int country = 0; country < 9; ++country) {
        const Rgb col = country < 8 ? rotateHue(kCountryHue[country], colour::ownerLight) : colour::grey70;
        for (int row = 0; row < 2; ++row) {
            const Rgb face = row == 1 ? col : shade(col, 55);
            p.fillRect(18 * country, 14 * row, 18, 14, colour::grey20);
            p.fillRect(18 * country + 2, 14 * row + 2, 14, 10, face);
            p.fillRect(18 * country + 2, 14 * row + 2, 4, 10, shade(face, 70));
        }
    }
}

// One row of the weapon list at y 48: a light body with the column
// rules at the headings' edges (120, 320, 360, 408).
void weaponListRow(Canvas& c) {
    const Pen p(c, 0, 0, 1);
    p.fillRect(0, 48, 472, 18, {236, 238, 242});
    p.fillRect(0, 65, 472, 1, {150, 156, 168});
    for (int x : {119, 319, 359, 407}) p.fillRect(x, 48, 1, 18, {150, 156, 168});
}

const std::vector<StripSpec>& stripTable() {
    static const std::vector<StripSpec> table = {
        {"btn24x20.bmp", 384, 40, kSteel, {{0, 24, 16, 24, 20, 0, 20, 20, -1}}, false, true},
        {"btn28x20.bmp", 448, 40, kSteel, {{0, 28, 16, 28, 20, 0, 20, 20, -1}}, false, true},
        {"btn32x20.bmp", 512, 40, kSteel, {{0, 32, 16, 32, 20, 0, 20, 20, -1}}, false, true},
        {"Q3-btn64x40.bmp", 512, 40, kSlate, {{0, 32, 16, 32, 20, 0, 20, 20, -1}}},
        {"btn48x16.bmp", 768, 48, kSteel, {{0, 48, 16, 48, 16, 0, 16, 32, -1}}},
        {"btn48x20.bmp", 768, 60, kSteel, {{0, 48, 16, 48, 20, 0, 20, 40, -1}}},
        {"btn68x20.bmp", 544, 40, kSteel, {{0, 68, 8, 68, 20, 0, 20, 20, -1}}, false, true},
        {"btn96x20.bmp", 768, 40, kSteel, {{0, 96, 8, 96, 20, 0, 20, 20, -1}}, false, true},
        {"btn228x20.bmp", 912, 40, kSteel, {{0, 228, 4, 228, 20, 0, 20, 20, -1}}, false, true},
        {"btn272x20.bmp", 1088, 40, kSteel, {{0, 272, 4, 272, 20, 0, 20, 20, -1}}, false, true},
        // The troop commands' faces carry their short names, in the order of
        // the command window's cells; the two wide ones end the action and
        // cancel.
        {"Q3-com_btn.bmp", 1176, 72, kOlive,
         {{0, 24, 25, 24, 24, 0, 24, 48, -1, 0, 1, false, {},
           {"攻撃", "射撃", "破壊", "自爆", "換装", "占領", "修復", "補強", "収納", "変形", "基地", "ﾄｰﾁｶ", "架橋",
            "道路", "補給", "妨害", "除雷", "掃海", "搭載", "空挺", "輸送", "降車", "合流", "分散", "解散"}},
          {600, 72, 8, 72, 24, 0, 24, 48, -1, 0, 1, false, {}, {"行動終了", "キャンセル"}}}},
        // Plain faces: the environment window writes their labels.
        {"env_btn.bmp", 320, 72, kSlate, {{0, 80, 2, 80, 24, 0, 48, 48, 24}, {160, 0, 1, 160, 24, 0, 48, 0, 24}}, false, true},
        // Previous (pointing left) and next; the close and OK button is
        // plain, its windows write "閉じる" or "OK" over it.
        {"event.bmp", 856, 384, kSand,
         {{0, 80, 2, 80, 32, 256, 320, 352, 288, 1, -1}, {160, 120, 1, 120, 32, 256, 320, 352, 288, 4, 0, true},
          // The briefing's back, next, OK and map settings.
          {280, 128, 4, 128, 32, 256, 320, 352, 288, 0, 1, false, {1, 0, 5, 7}}}},
        {"event.bmp#backed", 0, 0, kSand, {{768, 0, 1, 88, 24, 0, 48, 0, 24}}, true},
        {"Q3-stra_w.bmp", 440, 164, kSlate,
         {{280, 20, 8, 20, 20, 0, 40, 60, -1}, {216, 48, 4, 48, 20, 84, 124, 144, -1}, {216, 0, 1, 64, 28, 0, 56, 0, -1}}},
        // Cells 2-11 of the 80-pixel buttons from x 440; the end-of-phase
        // and end-of-turn faces (160-pixel cells 1 and 2) after them. Plain:
        // the tool window writes each button's name over its face.
        {"tool_btn.bmp", 1560, 66, kSteel,
         {{160, 40, 3, 40, 22, 0, 22, 44, -1}, {0, 80, 2, 80, 22, 0, 22, 44, -1},
          {440, 80, 10, 80, 22, 0, 22, 44, -1}, {280, 0, 1, 160, 22, 0, 22, 44, -1},
          {1240, 160, 2, 160, 22, 0, 22, 44, -1}}, false, true},
        // Plain: the battle confirmation writes what the wide button does.
        {"Q3-panel_btn-b.bmp", 240, 72, kOlive, {{0, 0, 1, 240, 24, 0, 24, 48, -1}}, false, true},
        {"Q3-edit_btn.bmp", 800, 520, kSteel,
         // Plain: the production-type editor writes the layer and sort labels.
         {{0, 48, 6, 48, 24, 0, 32, 32, -1, 0, 1, true},
          {0, 96, 5, 96, 32, 180, 244, 480, 212, 0, 1, true},
          {0, 0, 1, 118, 20, 64, 84, 84, -1, 0, 1, true}, {118, 0, 1, 200, 20, 64, 84, 84, -1, 0, 1, true},
          {0, 0, 1, 118, 20, 104, 124, 124, -1, 0, 1, true}, {118, 0, 1, 200, 20, 104, 124, 124, -1, 0, 1, true},
          {318, 0, 1, 44, 20, 104, 124, 124, -1, 0, 1, true}, {362, 0, 1, 30, 20, 104, 124, 124, -1, 0, 1, true},
          // Plain faces: the rule-slot and ratio lists write their labels.
          // Cells 3 and 4: the production-type list's read and write.
          {424, 72, 5, 72, 24, 0, 48, 72, 24, 0, 1, true},
          {496, 72, 2, 72, 24, 96, 144, 168, 120, 0, 1, true}, {640, 0, 1, 96, 24, 96, 144, 168, 120, 0, 1, true},
          {500, 20, 8, 20, 16, 340, 356, 372, -1},
          // The stored-troop roster's buttons: plain, the dialog writes
          // their labels.
          {0, 44, 6, 44, 24, 340, 364, 364, -1, 0, 1, true},
          {404, 0, 1, 96, 32, 340, 404, 436, 372, 0, 1, true}, {308, 0, 1, 96, 32, 340, 404, 436, 372, 0, 1, true},
          {596, 0, 1, 96, 32, 388, 452, 484, 420, 0, 1, true}, {500, 0, 1, 96, 32, 388, 452, 484, 420, 0, 1, true},
          {692, 0, 1, 96, 32, 388, 452, 484, 420, 0, 1, true},
          {0, 32, 2, 32, 20, 388, 408, 408, -1, 0, 1, true}, {64, 0, 1, 200, 20, 388, 408, 408, -1, 0, 1, true},
          {264, 0, 1, 44, 20, 388, 408, 408, -1, 0, 1, true}}},
        // The weapon list's column headings (the window writes their names)
        // and, at y 48, the background of one 18-pixel row.
        {"list_weap.bmp", 472, 66, kSlate,
         {{0, 0, 1, 120, 24, 0, 24, 24, -1}, {120, 0, 1, 200, 24, 0, 24, 24, -1}, {320, 0, 1, 40, 24, 0, 24, 24, -1},
          {360, 0, 1, 48, 24, 0, 24, 24, -1}, {408, 0, 1, 64, 24, 0, 24, 24, -1}}, false, true},
        // The service dialogs' panels left of their plain button faces: the
        // dialogs write the labels.
        {"income.bmp", 376, 168, kSand, {{264, 0, 1, 112, 32, 0, 32, 32, -1}}, false, true},
        {"filltroop.bmp", 600, 264, kOlive,
         {{288, 104, 3, 104, 28, 0, 28, 56, -1}, {288, 72, 4, 72, 24, 84, 108, 132, -1},
          {288, 96, 3, 96, 24, 156, 180, 204, -1}}, false, true},
        {"supplytroop.bmp", 600, 228, kSand,
         {{288, 104, 3, 104, 28, 0, 28, 56, -1}, {288, 72, 4, 72, 24, 84, 108, 132, -1},
          {288, 96, 3, 96, 24, 156, 180, 204, -1}}, false, true},
        // Plain: the auto-move palette writes the steps' names.
        {"automove_sub.bmp", 720, 48, kSteel, {{0, 64, 3, 64, 24, 0, 24, 0, -1}, {192, 88, 6, 88, 24, 0, 24, 0, -1}},
         false, true},
        {"btn_merge.bmp", 392, 48, kSteel, {{0, 20, 2, 20, 20, 0, 20, 0, -1, 1, -1}, {40, 88, 4, 88, 24, 0, 24, 0, -1, 0, 1, true}}},
        // The country entry notice's panel lies right of the button's faces.
        {"country.bmp", 640, 620, kSand, {{216, 0, 1, 104, 36, 480, 552, 480, 516, 0, 0}}},
        // Four pack choices, accept and cancel right of the pack panels and the
        // weapon-row strips.
        {"change_btn.bmp", 1056, 404, kOlive, {{616, 72, 6, 72, 24, 304, 352, 376, 328}}, false, true},
    };
    return table;
}

// One list row's background below the list heads (y 48 to 66): a pale band
// for dark text, lit above and shaded below.
const StripSpec& specFor(const char* file) {
    for (const StripSpec& s : stripTable())
        if (std::strcmp(s.file, file) == 0) return s;
    throw std::runtime_error(std::string("no button strip ") + file);
}

}  // namespace

void writeButtonStrips(const std::string& bitmapFolder) {
    for (const StripSpec& s : stripTable()) {
        if (s.width == 0) continue;  // a part of another strip
        Canvas sheet(s.width, s.height);
        background(sheet);
        if (std::strcmp(s.file, "event.bmp") == 0) drawEventPanel(sheet);
        if (std::strcmp(s.file, "country.bmp") == 0) drawCountryEntryPanel(sheet);
        if (std::strcmp(s.file, "change_btn.bmp") == 0) drawChangePanels(sheet);
        if (std::strcmp(s.file, "list_weap.bmp") == 0) weaponListRow(sheet);
        if (std::strcmp(s.file, "filltroop.bmp") == 0) drawFillPanel(sheet);
        if (std::strcmp(s.file, "supplytroop.bmp") == 0) drawSupplyPanel(sheet);
        if (std::strcmp(s.file, "income.bmp") == 0) drawIncomePanel(sheet);
        drawGroups(sheet, s);
        if (std::strcmp(s.file, "Q3-edit_btn.bmp") == 0) drawSlotRowHighlight(sheet);
        if (std::strcmp(s.file, "event.bmp") == 0) drawGroups(sheet, specFor("event.bmp#backed"));
        writeBmp(bitmapFolder + "/" + s.file, sheet, BmpDepth::True24);
    }
    // Country marks 0-7 and the civil side: row 1 (y 14) normal, row 0 dimmed.
    Canvas marks(18 * 9, 28);
    countryMarks(marks);
    writeBmp(bitmapFolder + "/cmark18_14.bmp", marks, BmpDepth::True24);
}
