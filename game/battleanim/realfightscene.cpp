/*
 * Draws one side of the battle for a given frame number and books the hits while drawing.
 * paintFightSide looks up the side's action in the slot, sends the unit kind to its layout
 * routine, then puts the texts on top. Layouts share one coordinate system; blit turns x for side
 * 0 and clips. Painting changes the shared RealFightScene: bookShot lowers hitsToDestroy and
 * stamps destroyedFrame, and later frames time fades, wreck drift and explosions from those
 * stamps, so the frames of a play have to be painted in rising order.
 */
#include "game/battleanim/realfightscene.h"

#include "framework/dc.h"
#include "game/battleanim/realfightdraw.h"
#include "game/battleanim/realfightsceneparts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace fightscene;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A run starting below 0 starts at 0: shorter, its partner moved along.
void clipStart(int& start, int& partner, int& size)
{
    if (start >= 0) return;
    // A start of -10 with partner 0 and size 50 becomes start 0, partner 10, size 40. The size can
    // end at zero or below, which the callers test before they draw.
    partner -= start;
    size += start;
    start = 0;
}

// A sheet rectangle into the side's layer at a blend level (16: keyed copy).
// The attacker's place is mirrored; the sheets of the attacker are stored
// mirrored, so source and place correspond column for column.
void blit(RealFightScene& scene, int side, const RealFightSprite* sp, int sx, int sy, int w, int h, int x, int y,
          int level, bool sourceAsInFile)
{
    RealFightLayer* layer = scene.layers[side];
    if (!sp || !layer || !layer->ok() || w <= 0 || h <= 0 || level <= 0) return;
    const int width = panelWidth(scene, side);
    // Here sx counts columns in the picture as filed, so in a mirrored sheet the cell is found
    // from the other end: in a bitmap 400 wide, a cell of 50 at column 100 is read from 400 - 50 -
    // 100 = 250.
    if (sourceAsInFile && sp->mirrored()) sx = sp->bitmapWidth() - w - sx;
    // Uses the full w, so it must come before the clipping: in a panel 500 wide, x 306 with w 160
    // gives 34. Clipping first would cut the wrong end of the source for a sprite that hangs over
    // an edge.
    if (side == 0) x = width - x - w;
    // Clipped against the sheet first, then against the panel. Each clipStart moves the start of
    // the other rectangle by the same amount, so source and target pixels stay paired. A rectangle
    // wholly outside ends with w or h at zero or below and is dropped.
    clipStart(sx, x, w);
    clipStart(sy, y, h);
    w = std::min(w, sp->width() - sx);
    h = std::min(h, sp->height() - sy);
    clipStart(x, sx, w);
    clipStart(y, sy, h);
    w = std::min(w, width - x);
    h = std::min(h, kLayerHeight - y);
    if (w <= 0 || h <= 0) return;
    for (int r = 0; r < h; ++r) blendRow(layer->row(y + r) + x, sp->row(sy + r) + sx, w, level);
}

// Source columns [sx, sx + w) of a background, all rows, to panel column x.
void copyOpaque(RealFightScene& scene, int side, const RealFightSprite* sp, int sx, int w, int x)
{
    RealFightLayer* layer = scene.layers[side];
    if (!sp || !layer || !layer->ok()) return;
    // The right limit is the layer's width, not the panel's, and columns go over as stored, with
    // no mirroring and no colour key. A picture lower than the layer leaves the rows beneath it as
    // they were.
    clipStart(sx, x, w);
    clipStart(x, sx, w);
    w = std::min({w, sp->width() - sx, kLayerWidth - x});
    const int h = std::min(sp->height(), kLayerHeight);
    if (w <= 0) return;
    for (int r = 0; r < h; ++r) std::copy(sp->row(r) + sx, sp->row(r) + sx + w, layer->row(r) + x);
}

// From frame 75 on, side 0 with weapon 33 shows no units. The cut falls on the frame at which
// fadeToWhiteForWeapon33 reaches its full 100, so the units vanish behind the white.
bool isSceneCleared(RealFightScene& scene, int side, int frame)
{
    return side == 0 && scene.sides[0].weaponKind() == 33 && frame >= 75;
}

void fadeToWhiteForWeapon33(RealFightScene& scene, int side, int frame)
{
    if (side != 0 || scene.sides[0].weaponKind() != 33 || frame < 19) return;
    // Rises from 1 at frame 19 to 98 at frame 74 and 100 at frame 75, then falls: 2 at frame 131
    // and 0 at frame 132, from where nothing is done.
    const int p = frame < 75 ? (frame - 18) * 100 / 57 : (75 - frame) * 100 / 57 + 100;
    if (p <= 0 || !scene.layers[0]) return;
    brightenPanel(PanelCanvas{scene.layers[0]->bits(), panelWidth(scene, 0), 0}, std::min(p, 100));
}

// The bump of a member: up to 6 pixels up or down, within 113 frames of 270.
int bob(const RealFightSide& s, int m, int frame)
{
    // A living member's phase runs with the frame number, shifted by its own phaseB. Once the
    // member is destroyed the frame drops out, so the wreck, its fade and its explosion keep one
    // fixed height.
    const int g = s.hitsToDestroy[m] > 0 ? frame - 2 * s.phaseB[m] : s.destroyedFrame[m] + s.phaseB[m];
    const int n = g % 270;
    int h = 0;
    // Rises along a sine for n 1 to 37, holds 6 pixels up to 74 and falls back until 112. A
    // negative n, as when 2 * phaseB is still larger than frame, fails this test and gives no
    // bump.
    if (n >= 1 && n <= 149) {
        const double a = n * 2 * kPi / 150;
        switch (4 * n / 150) {
        case 0: h = static_cast<int>(6 * std::sin(a)); break;
        case 1: h = 6; break;
        case 2: h = static_cast<int>(-6 * std::cos(a)); break;
        default: h = 0; break;
        }
    }
    // The parity of phaseC sets the direction: even moves the member up, since y grows downwards.
    return s.phaseC[m] % 2 == 0 ? -h : h;
}

// One opponent shot k aimed at target t: drawn arriving, and booked once it
// lands. The landing frame goes to destroyedFrame[mark].
void bookShot(RealFightScene& scene, int frame, int side, int t, int k, int time, int cx, int cy, int sizeClass,
              int diving, int mark)
{
    RealFightSide& s = own(scene, side);
    RealFightSide& o = other(scene, side);
    // shotLanded makes the booking happen once per shot, though the shot is still handed to
    // drawIncomingShot in later frames.
    if (!drawIncomingShot(scene, time, side, cx, cy, sizeClass, o.shotHits[k], k, diving) || o.shotLanded[k]) return;
    markFlashFrame(scene, side, frame);
    o.shotLanded[k] = 1;
    // Tested before the subtraction, so a later shot at a destroyed target does not restamp the
    // frame and restart its fade. With 3 to go, shots of 2 and 2 leave 1 and then -1; destruction
    // is therefore tested as <= 0. A hit that is survived is stamped too, so destroyedFrame != -1
    // means hit, not destroyed.
    if (s.hitsToDestroy[t] > 0) {
        s.hitsToDestroy[t] -= o.shotHits[k];
        s.destroyedFrame[mark] = frame;
    }
    cue(scene, side, CueImpact);
}

// Every opponent shot aimed at member t, with the usual timing.
void bookShotsAt(RealFightScene& scene, int frame, int side, int slot, int t, int cx, int cy, int sizeClass)
{
    const RealFightSide& s = own(scene, side);
    const RealFightSide& o = other(scene, side);
    const int inSlot = frame - kFramesPerSlot * slot;
    // Shot k starts phaseA[k] % 30 frames into the slot, so the ten shots arrive spread over up to
    // 29 frames instead of together. The member hit and the stamped entry are the same t here.
    for (int k = 0; k < kFightMembers; ++k)
        if (o.targetMember[k] == t) bookShot(scene, frame, side, t, k, inSlot - s.phaseA[k] % 30, cx, cy, sizeClass, 0, t);
}

// The largest entry of destroyedFrame (the first of equal ones), -1 none.
int latestHit(const RealFightSide& s)
{
    // Needed where destroyedFrame is stamped by shot and not by member: the newest stamp then
    // gives the start of the body's fade.
    int best = -1;
    for (int f : s.destroyedFrame) best = std::max(best, f);
    return best;
}

// Draws a wreck dissolving over 16 frames, counted from destroyedFrame.
void drawFaded(RealFightScene& scene, int side, int frame, int destroyedFrame, int x, int y, int sizeClass, int cell,
               int sink)
{
    // Destroyed at frame 100: level 16, a full copy, at 100, level 1 at 115, and nothing from 116
    // on.
    const int level = destroyedFrame + 16 - frame;
    if (level >= 1 && level <= 16)
        drawUnitSpriteFaded(scene, own(scene, side).unitSprite, x, y, sizeClass, cell, side, level, sink);
}

// A cell of the unit sheet. Layouts take half of w and h to aim incoming shots at the middle of
// the member.
struct Cell {
    int x, y, w, h;
};

// ---- Formation engine A ----

void drawFormation(RealFightScene& scene, int frame, int side, int slot, const SpritePoint* start,
                   const SpritePoint* end, const Cell (&cells)[4], const int (&size)[10])
{
    RealFightSide& s = own(scene, side);
    const RealFightSide& o = other(scene, side);
    const int v = action(scene, side, slot);
    const int inSlot = frame - kFramesPerSlot * slot;
    static constexpr SpritePoint kBlastOffset[4] = {{28, -32}, {18, -42}, {-2, -50}, {0, -40}};
    drawPanelBackground(scene, frame, side, 1, 0, 0);
    if (!isSceneCleared(scene, side, frame)) {
        // Painted from the last member to the first, so low numbers, which have the larger size
        // classes, cover the ones behind them.
        for (int m = kFightMembers - 1; m >= 0; --m) {
            int x = start[m].x, y = start[m].y;
            if (end) {
                // A moving formation covers the way from start to end in 150 frames and then
                // begins again. A member going from x 1316 to -160 is at 578 when u is 75. Places
                // off the panel are legal, since blit clips them.
                const int u = frame % 150;
                x = start[m].x + (end[m].x - start[m].x) * u / 150;
                y = start[m].y + (end[m].y - start[m].y) * u / 150;
            }
            const int h = bob(s, m, frame);
            if (s.hitsToDestroy[m] > 0) {
                drawUnitSprite(scene, s.unitSprite, x, y + h, size[m], 0, side, 0);
                if (v == SlotFire && s.weaponKind())
                    drawWeaponFire(scene, inSlot - s.phaseA[m] % 30, side, x, y + h, size[m], m);
            }
            // Hits and their explosions belong to the slot in which this side is shot at and the
            // opponent has a weapon; in other slots the member is finished here.
            if (v != SlotTakeHits || !o.weaponKind()) continue;
            const Cell& c = cells[size[m]];
            // Booking comes after the living sprite and before the wreck. hitsToDestroy is read
            // again below, so a member destroyed in this frame starts its fade and explosion at
            // once.
            bookShotsAt(scene, frame, side, slot, m, x + c.w / 2, y + c.h / 2, size[m]);
            if (s.destroyedFrame[m] == -1) continue;
            int dx = 0, dy = 0;
            if (s.hitsToDestroy[m] <= 0) {
                // The wreck stays in place for 8 frames, then slides 8 pixels across and 4 down
                // per frame. Hit at 100, it is 16 across and 8 down at frame 110. The explosion
                // gets the same offset and stays with it; a surviving member's explosion does not
                // move.
                const int d = frame - s.destroyedFrame[m] - 8;
                if (d >= 0) {
                    dx = 8 * d;
                    dy = 4 * d;
                }
                drawFaded(scene, side, frame, s.destroyedFrame[m], x + dx, y + dy + h, size[m], 0, 0);
            }
            const SpritePoint off = kBlastOffset[size[m]];
            playMemberExplosion(scene, frame - s.destroyedFrame[m], side, x + dx + off.x, y + dy + h + off.y, size[m] / 3);
        }
    }
    fadeToWhiteForWeapon33(scene, side, frame);
}

// Position of member m by the formation table for liveBefore members.
int formationA(int live, int m)
{
    // For small groups the places are picked so that the formation looks whole: with 4 live,
    // members 2 and 3 take places 4 and 5. Members past the live count share the last place used,
    // which keeps the result within 0 to 9.
    switch (std::clamp(live, 0, 10)) {
    case 1: return 1;
    case 2: return m == 0 ? 1 : 2;
    case 3: return m < 2 ? m : 4;
    case 4: return m < 2 ? m : m == 2 ? 4 : 5;
    case 8: return m < 7 ? m : 8;
    case 9: return m < 9 ? m : 8;
    default: return m;  // rows 0, 5, 6, 7 and 10
    }
}

// The table for the two-rank layouts: the row is the live count before the fight, the column the
// member. With 3 live, members 0, 1 and 2 stand at places 2, 7 and 8. The count is clamped to 0 to
// 10, but m is not and must be 0 to 9.
int formationB(int live, int m)
{
    static constexpr int kRows[11][10] = {
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, {0, 5, 5, 5, 5, 5, 5, 5, 5, 5},
        {2, 7, 8, 8, 8, 8, 8, 8, 8, 8}, {4, 3, 5, 7, 7, 7, 7, 7, 7, 7}, {2, 4, 5, 7, 8, 8, 8, 8, 8, 8},
        {1, 2, 3, 4, 5, 6, 6, 6, 6, 6}, {1, 2, 3, 4, 5, 6, 7, 7, 7, 7}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
    };
    return kRows[std::clamp(live, 0, 10)][m];
}

// Picks between a flight across the wide panel and a standing formation on the narrow one, then
// leaves the work to drawFormation. In flight the places go by member number; standing, they go
// through formationA.
void paintFormationScene(RealFightScene& scene, int frame, int side, int slot)
{
    static constexpr Cell kCells[4] = {{0, 0, 160, 80}, {160, 0, 136, 68}, {160, 68, 112, 56}, {0, 80, 88, 44}};
    static constexpr int kSize[10] = {0, 0, 1, 1, 2, 2, 3, 3, 3, 3};
    static constexpr SpritePoint kPlaces[10] = {{306, 166}, {74, 152}, {262, 134}, {34, 119}, {293, 105},
                                                {94, 89},   {356, 52}, {294, 28},  {124, 32}, {64, 17}};
    static constexpr SpritePoint kFrom[10] = {{1316, 162}, {1084, 146}, {1268, 144}, {1238, 129}, {1036, 128},
                                              {1000, 113}, {1352, 62},  {1288, 48},  {1056, 46},  {992, 32}};
    static constexpr SpritePoint kTo[10] = {{-160, 162}, {-400, 146}, {-130, 144}, {-160, 129}, {-360, 128},
                                            {-390, 113}, {-88, 62},   {-160, 48},  {-380, 46},  {-440, 32}};
    if (scene.state->wideScene[side]) {
        drawFormation(scene, frame, side, slot, kFrom, kTo, kCells, kSize);
        return;
    }
    SpritePoint start[10];
    // The size class still goes by member, not by place: with 3 live, member 2 stands at place 4
    // but keeps size class 1.
    for (int m = 0; m < 10; ++m) start[m] = kPlaces[formationA(own(scene, side).liveBefore, m)];
    drawFormation(scene, frame, side, slot, start, nullptr, kCells, kSize);
}

// Like paintFormationScene, but with wider cells and without formationA: places go by member
// number in both cases. On the wide panel the flight ends at the very places used for standing.
void paintLongFormationScene(RealFightScene& scene, int frame, int side, int slot)
{
    static constexpr Cell kCells[4] = {{0, 0, 220, 80}, {220, 0, 188, 68}, {220, 68, 154, 56}, {0, 80, 122, 44}};
    static constexpr int kSize[10] = {0, 0, 1, 1, 2, 2, 3, 3, 3, 3};
    static constexpr SpritePoint kFixed[10] = {{440, 162}, {652, 146}, {436, 144}, {466, 129}, {634, 128},
                                               {654, 113}, {282, 62},  {346, 48},  {514, 46},  {578, 32}};
    static constexpr SpritePoint kFrom[10] = {{776, 162}, {564, 146}, {748, 144}, {718, 129}, {516, 128},
                                              {496, 113}, {836, 62},  {772, 48},  {604, 46},  {540, 32}};
    if (scene.state->wideScene[side])
        drawFormation(scene, frame, side, slot, kFrom, kFixed, kCells, kSize);
    else
        drawFormation(scene, frame, side, slot, kFixed, nullptr, kCells, kSize);
}

// A standing formation whose sprites step through four cells. It has its own loop, since
// drawFormation works with cell 0 and the larger bump of bob.
void paintAnimatedFormationScene(RealFightScene& scene, int frame, int side, int slot)
{
    static constexpr Cell kCells[4] = {{0, 0, 160, 80}, {0, 0, 136, 68}, {0, 0, 112, 56}, {0, 0, 88, 44}};
    static constexpr int kSize[10] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3};
    static constexpr SpritePoint kPlaces[10] = {{306, 154}, {74, 140}, {238, 118}, {20, 104}, {269, 102},
                                                {80, 88},   {340, 67}, {270, 49},  {132, 52}, {64, 43}};
    static constexpr SpritePoint kBlastOffset[4] = {{28, -15}, {18, -24}, {20, -6}, {12, -19}};
    RealFightSide& s = own(scene, side);
    const RealFightSide& o = other(scene, side);
    const int v = action(scene, side, slot);
    const int inSlot = frame - kFramesPerSlot * slot;
    drawPanelBackground(scene, frame, side, 0, 0, 0);
    if (!isSceneCleared(scene, side, frame)) {
        for (int m = kFightMembers - 1; m >= 0; --m) {
            const SpritePoint p = kPlaces[formationA(s.liveBefore, m)];
            const bool alive = s.hitsToDestroy[m] > 0;
            // The phase stops at the frame of the hit, so a wreck keeps its height. Unlike bob,
            // phaseB enters the same way for living and destroyed members, and the height does not
            // jump at the hit.
            const int n = ((alive ? frame : s.destroyedFrame[m]) + s.phaseB[m]) % 120;
            // One full sine wave in frames 60 to 105 of every 120. The cast cuts the peak of 2.998
            // to 2, so the bump stays within 2 pixels.
            int h = n >= 60 && n <= 105 ? static_cast<int>(3 * std::sin(((n - 60) % 45) * 2 * kPi / 45)) : 0;
            if (s.phaseC[m] % 2 == 0) h = -h;
            // phaseA keeps neighbours out of step. The cell goes on changing with the frame after
            // the hit, so a wreck is still animated while it fades.
            const int cell = (frame + s.phaseA[m]) % 4;
            if (alive) {
                drawUnitSprite(scene, s.unitSprite, p.x, p.y + h, kSize[m], cell, side, 0);
                if (v == SlotFire && s.weaponKind())
                    drawWeaponFire(scene, inSlot - s.phaseA[m] % 30, side, p.x, p.y + h, kSize[m], m);
            }
            if (v != SlotTakeHits || !o.weaponKind()) continue;
            const Cell& c = kCells[kSize[m]];
            bookShotsAt(scene, frame, side, slot, m, p.x + c.w / 2, p.y + c.h / 2, kSize[m]);
            if (s.destroyedFrame[m] == -1) continue;
            if (s.hitsToDestroy[m] <= 0) drawFaded(scene, side, frame, s.destroyedFrame[m], p.x, p.y + h, kSize[m], cell, 0);
            const SpritePoint off = kBlastOffset[kSize[m]];
            playSmallMemberExplosion(scene, frame - s.destroyedFrame[m], side, p.x + off.x, p.y + h + off.y, kSize[m] / 2);
        }
    }
    fadeToWhiteForWeapon33(scene, side, frame);
}

// ---- Formation engine B ----

struct TwoRankLayout {
    // Entry 0 of cells and blast serves members 0 to 2, entry 1 the others; places is indexed with
    // the result of formationB. blast is the explosion's offset from the member's corner.
    Cell cells[2];
    SpritePoint blast[2];
    SpritePoint places[10];
};

// Shared by the ground layouts that differ in their tables only. Members stand without a bump, and
// wrecks fade where they stood instead of sliding away.
void drawTwoRankFormation(RealFightScene& scene, int frame, int side, int slot, const TwoRankLayout& l)
{
    RealFightSide& s = own(scene, side);
    const RealFightSide& o = other(scene, side);
    const int v = action(scene, side, slot);
    const int inSlot = frame - kFramesPerSlot * slot;
    const int kind = s.unitKind(), w = s.weaponKind();
    drawPanelBackground(scene, frame, side, 0, 0, 0);
    const bool highTarget = o.background == kSkyBackground;
    int cell = 0;
    // The second cell needs a matching weapon. Kind 12 also needs the opponent to stand before the
    // sky background, while for kinds 13 and 15 the weapon alone decides.
    if (kind == 12 && (w == 23 || w == 27 || (w >= 36 && w <= 45)) && highTarget) cell = 1;
    if ((kind == 13 || kind == 15) && (w == 22 || w == 31 || w == 32 || w == 51 || w == 52)) cell = 1;
    // On backgrounds 28 and 29 the lower rows of the sprite are left out, for the living and for
    // the wreck, so that the unit looks sunk into the ground.
    const int wade = s.background == 28 || s.background == 29 ? 1 : 0;
    if (!isSceneCleared(scene, side, frame)) {
        for (int m = kFightMembers - 1; m >= 0; --m) {
            const int size = m < 3 ? 0 : 1;
            const SpritePoint p = l.places[formationB(s.liveBefore, m)];
            if (s.hitsToDestroy[m] > 0) {
                int x = p.x;
                // With weapon 33 side 0 shifts while the panel whitens: 1 pixel at frame 19, 98 at
                // frame 74. The shift lowers x, which blit mirrors, so it goes to the right on the
                // screen. Wading units stay at p.x.
                if (side == 0 && w == 33) {
                    if (frame > 75) x = p.x - 100;
                    else if (frame >= 19) x = p.x + (18 - frame) * 100 / 57;
                }
                drawUnitSprite(scene, s.unitSprite, wade ? p.x : x, p.y, size, cell, side, wade);
                if (v == SlotFire && w) drawWeaponFire(scene, inSlot - s.phaseA[m] % 30, side, p.x, p.y, size, m);
            }
            // With weapon 33 of its own, the side has shots booked against it even when the
            // opponent carries no weapon.
            if (v != SlotTakeHits || !(o.weaponKind() || w == 33)) continue;
            const Cell& c = l.cells[size];
            bookShotsAt(scene, frame, side, slot, m, p.x + c.w / 2, p.y + c.h / 2, size);
            if (s.destroyedFrame[m] == -1) continue;
            if (s.hitsToDestroy[m] <= 0) drawFaded(scene, side, frame, s.destroyedFrame[m], p.x, p.y, size, cell, wade);
            playWideMemberExplosion(scene, frame - s.destroyedFrame[m], side, p.x + l.blast[size].x, p.y + l.blast[size].y, size);
        }
    }
    fadeToWhiteForWeapon33(scene, side, frame);
}

// The four layouts below stand for four sprite shapes. Cells of 160 or more rows go with smaller y
// in places, and with positive blast offsets that put the explosion inside the body instead of
// above it.
const TwoRankLayout kTwoRank10 = {
    {{0, 0, 160, 80}, {160, 0, 136, 68}},
    {{0, -40}, {0, -27}},
    {{324, 186}, {20, 186}, {164, 180}, {60, 162}, {316, 168}, {180, 152}, {34, 135}, {340, 138}, {188, 127}, {316, 120}}};
const TwoRankLayout kTwoRank11 = {
    {{0, 0, 160, 160}, {160, 0, 136, 136}},
    {{0, 40}, {0, 30}},
    {{324, 112}, {4, 108}, {164, 104}, {60, 100}, {304, 100}, {180, 100}, {4, 80}, {340, 88}, {188, 72}, {304, 64}}};
const TwoRankLayout kTwoRank14 = {
    {{0, 0, 220, 80}, {220, 0, 188, 68}},
    {{30, -40}, {26, -27}},
    {{290, 186}, {-14, 186}, {130, 180}, {34, 162}, {290, 168}, {154, 152}, {8, 135}, {314, 138}, {162, 127}, {290, 120}}};
const TwoRankLayout kTwoRank16 = {
    {{0, 0, 220, 160}, {220, 0, 188, 136}},
    {{30, 40}, {26, 30}},
    {{280, 112}, {-40, 108}, {120, 104}, {24, 100}, {268, 100}, {144, 100}, {-32, 80}, {304, 88}, {152, 72}, {268, 64}}};

// ---- Single bodies ----

void paintSingleBodyScene(RealFightScene& scene, int frame, int side, int slot)
{
    RealFightSide& s = own(scene, side);
    RealFightSide& o = other(scene, side);
    const int v = action(scene, side, slot);
    const int inSlot = frame - kFramesPerSlot * slot;
    const int w = s.weaponKind();
    int X = 100;
    // On the wide panel the body crosses from 1000 to -311 in 150 frames and starts again. This
    // case comes before weapon 83, which therefore sets its own path on the narrow panel alone.
    if (scene.state->wideScene[side]) X = 1000 - (frame % 150) * 1320 / 150;
    else if (w == 83 && v == SlotFire) X = 500 - 820 * frame / 75;
    // With weapon 83 the body is seen in its firing slot alone; in other slots the panel shows
    // bare background and no hits are booked.
    if (w == 83 && v != SlotFire) {
        drawPanelBackground(scene, frame, side, 0, 0, 0);
        return;
    }
    drawPanelBackground(scene, frame, side, 1, 0, 0);
    if (!isSceneCleared(scene, side, frame)) {
        const int h = bob(s, 0, frame);
        const bool alive = s.hitsToDestroy[0] > 0;
        // Against weapon 82, kind 8 stamps each landing under the shot's own number, so up to ten
        // explosions run side by side. The shots still count against member 0. This branch does
        // not look at the action.
        if (o.weaponKind() == 82 && s.unitKind() == 8) {
            if (alive) drawUnitSprite(scene, s.unitSprite, X, 75 + h, 0, 0, side, 0);
            for (int i = 0; i < kFightMembers; ++i)
                if (o.targetMember[i] == 0)
                    bookShot(scene, frame, side, 0, i, inSlot - s.phaseA[i] % 30, s.phaseB[i] % 20 + X + 150,
                             h + s.phaseC[i] % 30 + 135, 0, 0, i);
            // Read again after the booking. alive above is from before it, so the body is still
            // drawn whole in the frame of the final hit, together with the first step of its fade.
            const bool destroyed = s.hitsToDestroy[0] <= 0;
            for (int i = 0; i < kFightMembers; ++i) {
                if (s.destroyedFrame[i] == -1) continue;
                int d = 0;
                if (destroyed) {
                    d = std::max(0, frame - s.destroyedFrame[i] - 8);
                    if (s.destroyedFrame[i] + 16 - frame > 0)
                        drawFaded(scene, side, frame, s.destroyedFrame[i], X + 6 * d, h + d + 75, 0, 0, 0);
                }
                playMemberExplosion(scene, frame - s.destroyedFrame[i], side, 6 * d + s.phaseB[i] % 50 + X + 80,
                                    d + s.phaseC[i] % 20 + h + 65, 0);
            }
        } else {
            if (alive) drawUnitSprite(scene, s.unitSprite, X, 75 + h, 0, 0, side, 0);
            if (v == SlotFire && alive && w) {
                for (int i = 0; i < kFightMembers; ++i) {
                    // Ten bursts leave one body. For 16, 17 and 82 they start at the body's own
                    // corner; for others the start is scattered from X - 5 to X + 4 and over ten
                    // rows, so the shots do not lie on one line.
                    const bool fromBody = w == 16 || w == 17 || w == 82;
                    drawWeaponFire(scene, inSlot - s.phaseA[i] % 30, side, fromBody ? X : s.phaseB[i] % 10 + X - 5,
                                   fromBody ? 75 + h : h + s.phaseC[i] % 10 + 70, 0, 0);
                }
            }
            if (v == SlotTakeHits && o.weaponKind())
                for (int i = 0; i < kFightMembers; ++i)
                    if (o.targetMember[i] == 0)
                        bookShot(scene, frame, side, 0, i, inSlot - s.phaseA[i] % 30, s.phaseB[i] % 20 + X + 150,
                                 h + s.phaseC[i] % 20 + 125, 0, 0, 0);
            // The shots were stamped under entry 0, so there is one explosion, which starts anew
            // at each hit the body survives. After the final hit it slides with the wreck, 6
            // pixels across and 1 down per frame, beginning after 8 frames.
            if (s.destroyedFrame[0] != -1) {
                int d = 0;
                if (s.hitsToDestroy[0] <= 0) {
                    d = std::max(0, frame - s.destroyedFrame[0] - 8);
                    drawFaded(scene, side, frame, s.destroyedFrame[0], X + 6 * d, h + d + 75, 0, 0, 0);
                }
                playMemberExplosion(scene, frame - s.destroyedFrame[0], side, 6 * d + X + 105, h + d + 75, 0);
            }
        }
    }
    fadeToWhiteForWeapon33(scene, side, frame);
}

// The slow drift of a body, made for 300 frames and 140 pixels.
int driftX(const RealFightScene& scene, int frame)
{
    // A play of up to 150 frames shows the middle of the drift, from 105 at frame 0 to about 35 at
    // the end; a longer one begins at 140.
    const int f = scene.state->frameCount > 150 ? frame : frame + 75;
    return 140 - f * 140 / 300;
}

// Selects the tall burst in paintDriftingBodyScene instead of the wide one.
bool heavyStrikeKind(int w) { return w == 72 || w == 73 || w == 76 || w == 77 || w == 13; }

// One large body on moving water. It is a single target, member 0, but every landing is stamped
// under the shot's number so that bursts can burn at several points of the hull. Kind 22 does not
// drift.
void paintDriftingBodyScene(RealFightScene& scene, int frame, int side, int slot)
{
    RealFightSide& s = own(scene, side);
    const RealFightSide& o = other(scene, side);
    const int v = action(scene, side, slot);
    const int inSlot = frame - kFramesPerSlot * slot;
    const int X = s.unitKind() == 22 ? 80 : driftX(scene, frame);
    drawPanelBackground(scene, frame, side, 0, 1, 0);
    if (!isSceneCleared(scene, side, frame)) {
        if (v == SlotFire) {
            drawUnitSprite(scene, s.unitSprite, X, 100, 0, 0, side, 0);
            if (s.weaponKind()) drawWeaponFire(scene, inSlot, side, X, 100, 0, 0);
        } else if (v == SlotTakeHits && o.weaponKind()) {
            // Stamps go by shot here, so the fade has to start from the latest of them; entry 0
            // may still be -1 when the body is gone.
            if (s.hitsToDestroy[0] > 0) drawUnitSprite(scene, s.unitSprite, X, 100, 0, 0, side, 0);
            else drawFaded(scene, side, frame, latestHit(s), X, 100, 0, 0, 0);
            for (int i = 0; i < kFightMembers; ++i) {
                if (o.targetMember[i] != 0) continue;
                const int time = inSlot - s.phaseA[i] % 30;
                const int cx = X + 2 * s.phaseB[i] + 12;
                // A shot without hits is drawn but not booked: no flash, no impact sound and no
                // burst for it.
                if (o.shotHits[i] <= 0) drawIncomingShot(scene, time, side, cx, 206, 0, 0, i, 0);
                else bookShot(scene, frame, side, 0, i, time, cx, 206, 0, 0, i);
            }
            for (int i = 0; i < kFightMembers; ++i) {
                if (s.destroyedFrame[i] == -1) continue;
                // Both bursts stand over the shot's column, which is X + 2 * phaseB[i] + 12; the
                // differing offsets belong to the differing pictures. X is the current one, so
                // burning bursts drift with the hull.
                if (heavyStrikeKind(o.weaponKind()) && s.unitKind() != 22)
                    playTallBurst(scene, frame - s.destroyedFrame[i], side, X + 2 * s.phaseB[i] + 68, 154);
                else
                    playWideBurst(scene, frame - s.destroyedFrame[i], side, X + 2 * s.phaseB[i] - 60, 160);
            }
        } else if (s.hitsToDestroy[0] > 0) {
            drawUnitSprite(scene, s.unitSprite, X, 100, 0, 0, side, 0);
        }
    }
    fadeToWhiteForWeapon33(scene, side, frame);
}

// A drifting body whose weapon can replace the scene. The order matters: background and body
// first, then weapon fire, then the approach of an opponent's missile, which paints over the body,
// and last the explosions.
void paintLaunchBodyScene(RealFightScene& scene, int frame, int side, int slot)
{
    RealFightSide& s = own(scene, side);
    RealFightSide& o = other(scene, side);
    const int v = action(scene, side, slot);
    const int inSlot = frame - kFramesPerSlot * slot;
    const int X = driftX(scene, frame);
    const int w = s.weaponKind(), ow = o.weaponKind();
    const int cell = w == 63 ? 2 : 1;
    const bool alive = s.hitsToDestroy[0] > 0;
    const bool cleared = isSceneCleared(scene, side, frame);
    // In the late part of a launch another background takes the place of the own one and the body
    // is not drawn; the weapon fire below goes on over it. Weapon 75 changes twice, at frames 22
    // and 45 of the slot.
    if (v == SlotFire && ((w == 74 || w == 78 || w == 79 || w == 80) && inSlot >= 40)) {
        drawPanelBackground(scene, frame, side, 0, 0, 1);
    } else if (v == SlotFire && w == 75 && inSlot >= 22 && inSlot <= 44) {
        drawPanelBackground(scene, frame, side, 0, 0, 1);
    } else if (v == SlotFire && w == 75 && inSlot >= 45) {
        drawPanelBackground(scene, frame, side, 0, 0, 2);
    } else {
        drawPanelBackground(scene, frame, side, 0, 0, 0);
        if (!cleared) {
            if (alive) drawUnitSprite(scene, s.unitSprite, X, 80, 0, cell, side, 0);
            else drawFaded(scene, side, frame, latestHit(s), X, 80, 0, cell, 0);
        }
    }
    if (v == SlotFire && alive && w) drawWeaponFire(scene, inSlot, side, X, 80, 0, 0);
    // SlotExtraHits books nothing new; it lets the explosions stamped earlier burn on.
    if ((v == SlotTakeHits || v == SlotExtraHits) && ow) {
        int delay = 0;
        if (ow == 72 || ow == 73 || ow == 75) {
            // The first 30 frames belong to the missile's approach, so the shots' clocks are held
            // back by the same 30. One with phaseA % 30 of 5 starts at frame 35 of the slot.
            delay = 30;
            if (inSlot < 30) {
                // -1 takes the opponent's first extra background, which covers the body painted
                // above.
                drawPanelBackground(scene, frame, side, 0, 0, -1);
                drawIncomingMissile(scene, inSlot, side, 220, ow == 75);
                // This code runs in each of the 30 frames; the flag keeps the launch sound to one.
                if (!(s.cueFlags[0] & CueFlagLaunch)) {
                    s.cueFlags[0] |= CueFlagLaunch;
                    cue(scene, side, CueLaunch);
                }
            }
        }
        if (v == SlotTakeHits)
            for (int i = 0; i < kFightMembers; ++i)
                if (o.targetMember[i] == 0)
                    bookShot(scene, frame, side, 0, i, inSlot - s.phaseA[i] % 30 - delay,
                             X + 4 * (o.phaseB[i] % 40) - 8, 3 * (o.phaseC[i] % 10) + 171, 0, 0, i);
        if (!cleared) {
            // A destroyed body gets one large explosion timed from the last stamp, in place of the
            // small ones at the points hit.
            if (s.hitsToDestroy[0] <= 0 && latestHit(s) != -1) {
                playBodyExplosion(scene, frame - latestHit(s), side, X + 112, 180, true);
            } else {
                for (int i = 0; i < kFightMembers; ++i) {
                    if (s.destroyedFrame[i] == -1) continue;
                    // The same opponent phase that aimed the shot, so the explosion stands in the
                    // column where the shot came down: X + 4 * a - 8.
                    const int a = o.phaseB[i] % 40;
                    playBodyExplosion(scene, frame - s.destroyedFrame[i], side, X + 4 * a - 8, a + 136, false);
                }
            }
        }
    }
    fadeToWhiteForWeapon33(scene, side, frame);
}

// The standing counterpart of paintDriftingBodyScene: body at 80, 62, with the same offsets of 12
// for shots and -60 for bursts already added in. Shots without hits are booked here as well.
void paintFixedBodyScene(RealFightScene& scene, int frame, int side, int slot)
{
    RealFightSide& s = own(scene, side);
    const RealFightSide& o = other(scene, side);
    const int v = action(scene, side, slot);
    const int inSlot = frame - kFramesPerSlot * slot;
    drawPanelBackground(scene, frame, side, 0, 0, 0);
    if (!isSceneCleared(scene, side, frame)) {
        if (v == SlotFire) {
            drawUnitSprite(scene, s.unitSprite, 80, 62, 0, 0, side, 0);
            if (s.weaponKind()) drawWeaponFire(scene, inSlot, side, 80, 62, 0, 0);
        } else if (v == SlotTakeHits && o.weaponKind()) {
            if (s.hitsToDestroy[0] > 0) drawUnitSprite(scene, s.unitSprite, 80, 62, 0, 0, side, 0);
            else drawFaded(scene, side, frame, latestHit(s), 80, 62, 0, 0, 0);
            for (int i = 0; i < kFightMembers; ++i)
                if (o.targetMember[i] == 0)
                    bookShot(scene, frame, side, 0, i, inSlot - s.phaseA[i] % 30, 2 * s.phaseB[i] + 92, 168, 0, 0, i);
            for (int i = 0; i < kFightMembers; ++i)
                if (s.destroyedFrame[i] != -1)
                    playWideBurst(scene, frame - s.destroyedFrame[i], side, 2 * s.phaseB[i] + 20, 134);
        } else if (s.hitsToDestroy[0] > 0) {
            drawUnitSprite(scene, s.unitSprite, 80, 62, 0, 0, side, 0);
        }
    }
    fadeToWhiteForWeapon33(scene, side, frame);
}

// A wreck thrown back and up from its dive position.
SpritePoint thrown(const RealFightSide& s, int m, int d)
{
    // With phaseB % 6 of 1 and phaseC % 4 of 0, two frames after the hit give 3 * 2 * 3 + 12 = 30
    // across and 3 * 2 * 4 + 12 = 36. The callers subtract y, which makes it upwards.
    return {3 * d * (s.phaseB[m] % 6 + 2) + 12, 3 * d * (s.phaseC[m] % 4 + 4) + 12};
}

// Members dive along a diagonal, 24 pixels left and 24 down per frame. If the opponent has a
// weapon, the dive is shown in the slot of taking hits, where shots can meet it; without one, it
// is shown in the firing slot.
void paintDivingFormationScene(RealFightScene& scene, int frame, int side, int slot)
{
    static constexpr SpritePoint kStart[10] = {{360, 0}, {280, 0}, {320, 0}, {240, 0}, {420, 0},
                                               {200, 0}, {480, 0}, {120, 0}, {160, 0}, {480, 60}};
    static constexpr int kDelay[10] = {3, 5, 4, 4, 4, 4, 3, 2, 3, 2};
    RealFightSide& s = own(scene, side);
    const RealFightSide& o = other(scene, side);
    const int v = action(scene, side, slot);
    const int inSlot = frame - kFramesPerSlot * slot;
    drawPanelBackground(scene, frame, side, 1, 0, 0);
    if (isSceneCleared(scene, side, frame)) {
        fadeToWhiteForWeapon33(scene, side, frame);
        return;
    }
    if (o.weaponKind()) {
        if (v == SlotTakeHits) {
            for (int m = kFightMembers - 1; m >= 0; --m) {
                // Steps along the dive. Members start 10 to 29 frames into the slot; before that y
                // is not positive and the sprite is held back, so nothing hangs at the upper edge.
                const int l = inSlot - s.phaseA[m] % 20 - 10;
                const int x = kStart[m].x - 24 * l, y = kStart[m].y + 24 * l;
                if (s.hitsToDestroy[m] > 0 && y > 0) drawUnitSprite(scene, s.unitSprite, x, y, 0, 0, side, 0);
                // Where shot and member meet, kDelay[m] steps into the dive: for member 0, 360 -
                // 72 = 288 and 72. The shot's clock stands at 1 in just that step, so changing a
                // delay moves both together.
                const SpritePoint impact{kStart[m].x - 24 * kDelay[m], kStart[m].y + 24 * kDelay[m]};
                for (int k = 0; k < kFightMembers; ++k)
                    if (o.targetMember[k] == m)
                        bookShot(scene, frame, side, m, k, l - kDelay[m] + 1, impact.x, impact.y, 0, 1, m);
                if (s.destroyedFrame[m] != -1 && frame >= s.destroyedFrame[m]) {
                    const int d = frame - s.destroyedFrame[m];
                    // Added to the dive position, which keeps running after the hit, so the wreck
                    // is thrown relative to a moving point.
                    const SpritePoint t = thrown(s, m, d);
                    if (s.hitsToDestroy[m] <= 0) drawFaded(scene, side, frame, s.destroyedFrame[m], x + t.x, y - t.y, 0, 0, 0);
                    playMemberExplosion(scene, d, side, x + t.x - 44, y - t.y - 83, 0);
                }
            }
        }
    } else if (v == SlotFire) {
        for (int m = kFightMembers - 1; m >= 0; --m) {
            // This dive runs on the frame number itself, not on the time in the slot, with starts
            // spread over 30 frames.
            const int start = s.phaseA[m] % 30;
            const int x = kStart[m].x + 24 * (start - frame), y = kStart[m].y + 24 * (frame - start);
            if (s.hitsToDestroy[m] > 0 && y > 0) drawUnitSprite(scene, s.unitSprite, x, y, 0, 0, side, 0);
        }
    }
    fadeToWhiteForWeapon33(scene, side, frame);
}

// The dive against weapon 82 goes to the right, and its timing comes from the opponent's shots.
// Shots are booked whatever the action is, and the living sprites appear in the firing slot.
void paintDivingFormationSceneVs82(RealFightScene& scene, int frame, int side, int slot)
{
    static constexpr SpritePoint kStart[10] = {{122, 0}, {202, 0}, {162, 0}, {242, 0}, {62, 0},
                                               {282, 0}, {2, 0},   {362, 0}, {322, 0}, {2, 60}};
    static constexpr int kDelay[10] = {6, 3, 4, 4, 4, 4, 3, 2, 3, 2};
    RealFightSide& s = own(scene, side);
    const RealFightSide& o = other(scene, side);
    const int v = action(scene, side, slot);
    drawPanelBackground(scene, frame, side, 1, 0, 0);
    if (!isSceneCleared(scene, side, frame)) {
        for (int m = kFightMembers - 1; m >= 0; --m) {
            // The first shot aimed at m sets the member's clock. A member at which none is aimed
            // uses its own number, so it still dives at a staggered time.
            int j = m;
            for (int k = 0; k < kFightMembers; ++k)
                if (o.targetMember[k] == m) {
                    j = k;
                    break;
                }
            // Set so that the member reaches its impact height, kDelay[m] steps down, when the
            // shot's clock is 16. In the call below kDelay and the 16 cancel, leaving frame -
            // o.phaseA[j] % 30.
            const int l = kDelay[m] + frame - o.phaseA[j] % 30 - 16;
            const int x = kStart[m].x + 24 * l, y = kStart[m].y + 24 * l;
            if (v == SlotFire && s.hitsToDestroy[m] > 0 && y > 0) drawUnitSprite(scene, s.unitSprite, x, y, 0, 0, side, 0);
            for (int k = 0; k < kFightMembers; ++k)
                if (o.targetMember[k] == m)
                    bookShot(scene, frame, side, m, k, l - kDelay[m] + 16, 0, kStart[m].y + 24 * kDelay[m], 0, 0, m);
            if (s.destroyedFrame[m] == -1) continue;
            if (s.hitsToDestroy[m] <= 0) {
                const SpritePoint t = thrown(s, m, std::max(0, frame - s.destroyedFrame[m]));
                drawFaded(scene, side, frame, s.destroyedFrame[m], x + t.x, y - t.y, 0, 0, 0);
                playMemberExplosion(scene, frame - s.destroyedFrame[m], side, x + t.x - 44, y - t.y - 83, 0);
            } else {
                playMemberExplosion(scene, frame - s.destroyedFrame[m], side, x - 44, y - 83, 0);
            }
        }
    }
    fadeToWhiteForWeapon33(scene, side, frame);
}

}  // namespace

// ---- Primitives ----

int panelWidth(const RealFightScene& scene, int side)
{
    // Without a state the panel counts as narrow, so drawing stays within the smaller width.
    return scene.state && scene.state->wideScene[side] ? kLayerWidth : kNarrowPanelWidth;
}

// Fills the panel with a picture, and comes first in a layout because it overwrites what is there.
// which selects it: 0 the side's own, 1 and 2 its extra ones, -1 and -2 the opponent's extra ones.
// A missing sheet leaves the panel as it was.
void drawPanelBackground(RealFightScene& scene, int frame, int side, int scroll, int water, int which)
{
    const RealFightSide& s = own(scene, side);
    int slot = s.backgroundSprite;
    if (which == 1 || which == 2) slot = s.extraBackground[which - 1];
    if (which == -1 || which == -2) slot = other(scene, side).extraBackground[-which - 1];
    const RealFightSprite* sp = sheet(scene, slot);
    if (!sp) return;
    const int b = s.background;
    const int width = panelWidth(scene, side);
    if (water && ((b >= 53 && b <= 57) || b == 63)) {
        // The water sheet holds its frames side by side, each one narrow panel wide, so the frame
        // number times that width is the first column.
        copyOpaque(scene, side, sp, kNarrowPanelWidth * waterFrame(frame, side, s.phaseA[0]), kNarrowPanelWidth, 0);
    } else if (scroll && (b == 59 || b == 60)) {
        const BackgroundCopy c = scrolledSky(frame, side, width, scene.state->wideScene[side] != 0);
        for (int i = 0; i < c.pieces; ++i) copyOpaque(scene, side, sp, c.piece[i].srcX, c.piece[i].width, c.piece[i].x);
        // The pieces were laid out for the panel's whole width, so the mirrored continuation below
        // must not run over them.
        return;
    } else {
        copyOpaque(scene, side, sp, 0, kNarrowPanelWidth, 0);
    }
    // A wide panel over a 500-pixel picture goes on with the picture
    // mirrored, so the join shows no seam.
    RealFightLayer* layer = scene.layers[side];
    if (width <= kNarrowPanelWidth || !layer || !layer->ok()) return;
    const int shown = std::min(sp->width(), kNarrowPanelWidth);
    for (int r = 0; r < std::min(sp->height(), kLayerHeight); ++r) {
        std::uint16_t* row = layer->row(r);
        // With a full 500 columns shown, column 500 repeats 499, 501 repeats 498 and so on. The
        // source lies left of the join, so no pixel is read after it was overwritten.
        for (int i = 0; i < width - kNarrowPanelWidth && i < shown; ++i) row[kNarrowPanelWidth + i] = row[shown - 1 - i];
    }
}

void drawUnitSprite(RealFightScene& scene, int slot, int x, int y, int sizeClass, int cell, int side, int sink)
{
    drawUnitSpriteFaded(scene, slot, x, y, sizeClass, cell, side, 16, sink);
}

// Takes size and place of the cell from the sheet. The origin goes to blit unturned, unlike the
// columns given to drawSpriteCell, which count in the picture as filed.
void drawUnitSpriteFaded(RealFightScene& scene, int slot, int x, int y, int sizeClass, int cell, int side, int level,
                         int sink)
{
    const RealFightSprite* sp = sheet(scene, slot);
    if (!sp) return;
    const SpritePoint size = sp->cellSize(sizeClass);
    const SpritePoint at = sp->cellOrigin(sizeClass, cell);
    // A sunk sprite loses its lowest rows, 20 at a scale of 100 percent and fewer in proportion
    // for smaller sizes. y stays the same, so the upper part does not move.
    const int h = size.y - (sink ? 20 * scalePercent(sizeClass) / 100 : 0);
    blit(scene, side, sp, at.x, at.y, size.x, h, x, y, level, false);
}

void drawSpriteCell(RealFightScene& scene, int slot, int x, int y, int w, int h, int srcX, int srcY, int side)
{
    blit(scene, side, sheet(scene, slot), srcX, srcY, w, h, x, y, 16, true);
}

void drawSpriteCellBlended(RealFightScene& scene, int slot, int x, int y, int w, int h, int srcX, int srcY, int level,
                           int side)
{
    blit(scene, side, sheet(scene, slot), srcX, srcY, w, h, x, y, level, true);
}

// ---- The worker's step ----

bool paintUnitScene(RealFightScene& scene, int frame, int side, int slot)
{
    // Unit kinds that share a layout share a case. An unlisted kind draws nothing, not even a
    // background, and gives false.
    const int kind = own(scene, side).unitKind();
    switch (kind) {
    case 0: case 4: case 6: paintFormationScene(scene, frame, side, slot); return true;
    case 1: case 2: case 7: case 8: case 9: case 36: case 37: paintSingleBodyScene(scene, frame, side, slot); return true;
    case 3: paintLongFormationScene(scene, frame, side, slot); return true;
    case 5: paintAnimatedFormationScene(scene, frame, side, slot); return true;
    case 10: case 12: case 13: drawTwoRankFormation(scene, frame, side, slot, kTwoRank10); return true;
    case 11: drawTwoRankFormation(scene, frame, side, slot, kTwoRank11); return true;
    case 14: case 15: drawTwoRankFormation(scene, frame, side, slot, kTwoRank14); return true;
    case 16: drawTwoRankFormation(scene, frame, side, slot, kTwoRank16); return true;
    case 20: case 22: case 23: case 24: case 25: case 26: paintDriftingBodyScene(scene, frame, side, slot); return true;
    case 21: case 27: case 28: case 29: paintLaunchBodyScene(scene, frame, side, slot); return true;
    case 30: case 32: paintFixedBodyScene(scene, frame, side, slot); return true;
    case 31:
        // Weapon 82 reverses the direction of the dive and ties it to the opponent's shots, hence
        // a layout of its own.
        if (other(scene, side).weaponKind() == 82) paintDivingFormationSceneVs82(scene, frame, side, slot);
        else paintDivingFormationScene(scene, frame, side, slot);
        return true;
    default: return false;
    }
}

void paintEmptyPanel(RealFightScene& scene, int side)
{
    const RealFightSprite* sp = sheet(scene, scene.frameSprite);
    if (!sp) return;
    copyOpaque(scene, side, sp, 0, kNarrowPanelWidth, 0);
}

// Writes the unit and troop names and the icon over the finished scene. On the wide panel the
// whole block moves 190 pixels to the right.
void paintSideTexts(RealFightScene& scene, int side, int frame)
{
    RealFightLayer* layer = scene.layers[side];
    if (!layer || !layer->ok()) return;
    const RealFightSide& s = own(scene, side);
    const RealFightSide& o = other(scene, side);
    const int x0 = scene.state->wideScene[side] ? 190 : 0;
    COLORREF colour = RGB(255, 255, 255);
    if (o.flashFrame > 0) {
        // After a flash frame the names blink for 32 frames: two red, two white, beginning with
        // red, the last red pair at 28 and 29. A flashFrame of 0 counts as no flash.
        const int q = (frame - o.flashFrame) / 2;
        if (q >= 0 && q < 16 && q % 2 == 0) colour = RGB(255, 0, 0);
    }
    HDC dc = layer->dc();
    GdiFlush();
    // strnlen stops at 32 characters, so a name that fills its field without a closing zero is not
    // read beyond that.
    auto write = [dc](int x, int y, const char* text) { TextOutA(dc, x, y, text, static_cast<int>(strnlen(text, 32))); };
    // Two dark copies, shifted by 2 and by 1 pixel, make a shadow. They go first, so that the
    // coloured text lies on top.
    SetTextColor(dc, RGB(16, 16, 16));
    write(x0 + 151, 257, s.typeName);
    write(x0 + 151, 26, s.troopName);
    write(x0 + 152, 258, s.typeName);
    write(x0 + 152, 27, s.troopName);
    SetTextColor(dc, colour);
    write(x0 + 150, 256, s.typeName);
    write(x0 + 150, 25, s.troopName);
    if (scene.iconSheet) {
        ktCMemoryDC icons(dc, scene.iconSheet);
        // Icons are 16 by 16, the column by iconIndex and the row by country + 1, so a country of
        // -1 takes row 0. Magenta is left transparent.
        GdiTransparentBlt(dc, x0 + 130, 26, 16, 16, icons.hdc, 16 * s.iconIndex, 16 * (s.country + 1), 16, 16,
                          RGB(255, 0, 255));
    }
    SetTextColor(dc, RGB(255, 255, 255));
    // GDI may hold drawing calls back in a batch. The flush brings the text into the bitmap before
    // other code touches the layer's rows directly.
    GdiFlush();
}

// The entry for one side and one frame. Texts come after the scene, and so after its whitening,
// which would otherwise wash them out.
void paintFightSide(RealFightScene& scene, int frame, int side, int slot)
{
    const int v = action(scene, side, slot);
    // Leaves the layer untouched, with the picture of the frame before. The empty panel, in
    // contrast, is repainted but gets no texts.
    if (v == SlotNone) return;
    if (v == SlotEmptyPanel) {
        paintEmptyPanel(scene, side);
        return;
    }
    paintUnitScene(scene, frame, side, slot);
    paintSideTexts(scene, side, frame);
    // Weapon 83 strikes over everything, the names included, so it is drawn last. Its clock starts
    // with the slot.
    if (other(scene, side).weaponKind() == 83 && v == SlotTakeHits)
        drawStrikeFromAbove(scene, frame - kFramesPerSlot * slot, side);
}
