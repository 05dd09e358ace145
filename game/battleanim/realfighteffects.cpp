// What leaves a weapon in the firing side's panel, how the opponent's
// projectile arrives in the target's panel, and the explosions, bursts and
// flashes after an impact. Positions are as the defender sees them: a
// projectile leaves towards smaller x and arrives from the left edge.
#include "game/battleanim/realfightdraw.h"
#include "game/battleanim/realfightscene.h"
#include "game/battleanim/realfightsceneparts.h"

#include <algorithm>
#include <cstdint>

using namespace fightscene;

namespace {

struct Muzzle {
    int x, y;
};

// What one shot's painter needs for one frame. s lies in 0 to 3, because drawWeaponFire clamps it,
// so it can index the four-row offset tables. Painters whose sheets hold two sizes work on a copy
// with s limited to 1.
struct FireContext {
    RealFightScene& scene;
    int t, side, x, y, s;
    int px, py;  // the weapon's muzzle offset at size 0
    int W, E[4];
    bool wide;
    int unitKind;
};

// The scaled muzzle with a per-size offset.
Muzzle muzzle(const FireContext& f, int ox = 0, int oy = 0)
{
    // ox and oy are added after scaling, so they are plain panel pixels whatever the size.
    return {f.x + scaled(f.px, f.s) + ox, f.y + scaled(f.py, f.s) + oy};
}

void cell(const FireContext& f, int sheetSlot, int x, int y, int w, int h, int sx, int sy)
{
    drawSpriteCell(f.scene, sheetSlot, x, y, w, h, sx, sy, f.side);
}

void trail(const FireContext& f, int sheetSlot, int x, int y, int w, int h, int sx, int sy, int level)
{
    // Callers pass computed levels and lengths; one that has faded to 0 or is still empty ends
    // here.
    if (level > 0 && w > 0 && h > 0) drawSpriteCellBlended(f.scene, sheetSlot, x, y, w, h, sx, sy, level, f.side);
}

// Accelerating shells: the distance after u frames.
int shellDistance(double k, int u)
{
    // The root is cut to a whole number before squaring, so the shell moves in square steps: with
    // k = 1.3, frame 4 gives 6 and 36 pixels, frame 5 gives 8 and 64.
    const int v = static_cast<int>(k * 1.3 * u);
    return v * v;
}

// Kinds 1, 2 and 7 accelerate from frame 0. Kind 3 first sinks at the weapon for 8 frames and
// kinds 6 and 8 for 16; their flight clock then starts again from 0, so shellDistance begins at
// the muzzle.
void fireShellFamilyA(const FireContext& f, int kind)
{
    const double k = kind <= 3 ? (f.wide ? 1.95 : 1.3) : (f.wide ? 1.5 : 1.0);
    const int t = f.t;
    // The gap between the shell's left edge and its trail, rounded to the nearest pixel: at a
    // scale of 75 percent 42 becomes 32.
    const int tail = (42 * scalePercent(f.s) + 50) / 100;
    if (kind == 1 || kind == 2 || kind == 7) {
        const Muzzle m = muzzle(f);
        const int d = shellDistance(k, t);
        const int base = kind == 7 ? 32 : 64;
        cell(f, f.W, m.x - d, m.y, 60, 16, 60 * f.s, base + 16 * (t % 2));
        // The trail takes the last L columns of an 800-pixel strip, so the strip's right end stays
        // at the trail's far end while it grows. At twice the distance it runs on behind the
        // muzzle; unit kind 5 stops at 1 x d.
        const int L = std::min(800, f.unitKind == 5 ? d : 2 * d);
        if (L > 0)
            trail(f, f.E[0], m.x - d + (kind == 7 ? 42 : tail), kind == 7 ? m.y - 1 : m.y, L, 13, 800 - L, 0, fadeA(t));
        return;
    }
    static constexpr int kOffset[4][2] = {{0, 0}, {-2, -2}, {-4, -4}, {-8, -7}};
    if (kind == 3) {
        const Muzzle m = muzzle(f, kOffset[f.s][0], kOffset[f.s][1]);
        if (t <= 7) {
            // Over t = 0 to 7 the sink grows from 0 to 4 pixels and the row from 1 to 4, which
            // leads into the flight's fixed 5 pixels and rows 4 and 5 without a jump.
            cell(f, f.W, m.x, m.y + 5 * t / 8, 60, 16, 60 * f.s, 16 * ((3 * t + 12) / 8));
            return;
        }
        const int d = shellDistance(k, t - 8);
        cell(f, f.W, m.x - d, m.y + 5, 60, 16, 60 * f.s, 16 * (4 + t % 2));
        const int L = std::min(800, 2 * d);
        // Full strength up to frame 17, then about two levels every three frames: 15 at frame 18,
        // 12 at frame 23 and nothing from frame 41.
        const int level = t > 17 ? std::max(0, (23 - t) * 2 / 3 + 12) : 16;
        if (L > 0) trail(f, f.E[0], m.x - d + tail, m.y + 5, L, 13, 800 - L, 0, level);
        return;
    }
    // 6 and 8: the heavy shell.
    const Muzzle m = muzzle(f);
    if (t <= 15) {
        // The same lead-in as kind 3 over 16 frames: row 1 to 4 and a sink of 0 to 7 pixels,
        // before the flight's 8.
        cell(f, f.W, m.x, m.y + t / 2, 60, 56, 60 * f.s, 56 * ((3 * t + 24) / 16));
        return;
    }
    const int d = shellDistance(k, t - 16);
    cell(f, f.W, m.x - d, m.y + 8, 60, 56, 60 * f.s, 56 * (4 + t % 2));
    const int L = std::min(800, 2 * d);
    // Drops from 16 straight to 12 at frame 32 and reaches 0 at frame 49.
    const int level = t <= 31 ? 16 : std::max(0, (31 - t) * 2 / 3 + 12);
    if (L > 0) trail(f, f.E[0], m.x - d + tail, m.y + 8, L, 13, 800 - L, 0, level);
}

void fireStraightShell(const FireContext& f)
{
    const int v = f.wide ? 38 : 32;
    const int t = f.t;
    const Muzzle m = muzzle(f);
    const int tail = (42 * scalePercent(f.s) + 50) / 100;
    // The width grows with the distance, so the shell slides out of the muzzle instead of
    // appearing whole: in a narrow scene 41 pixels at frame 1 and the full 60 from frame 2.
    cell(f, f.W, m.x - v * t, m.y, std::min(v * t * 130 / 100, 60), 16, 60 * f.s, 16 + 16 * (t % 2));
    // At frame 5 in a narrow scene with a tail of 42 this is 208 - 42 = 166, doubled to 332 except
    // for unit kind 5. It is negative in the first frame, hence the test before drawing.
    int L = v * t * 130 / 100 - tail;
    if (f.unitKind != 5) L *= 2;
    L = std::min(L, 800);
    if (L > 0) trail(f, f.E[0], m.x - v * t + tail, m.y - 2, L, 13, 800 - L, 0, fadeB(t));
    if (t / 3 < 8) cell(f, f.E[1], m.x - 42, m.y - 10, 34, 29, 0, 29 * (t / 3));
}

void fireDroppedShell(const FireContext& f)
{
    const Muzzle m = muzzle(f);
    if (f.t <= 20) {
        cell(f, f.W, m.x, m.y, 60, 44, 60 * f.s, 0);
        return;
    }
    // After 20 frames on the weapon the shell falls by 0.3 u squared, 30 pixels at u = 10, and
    // drifts one pixel a frame against the firing direction. The picture changes at u = 10 and 20
    // and then holds.
    const int u = f.t - 20;
    cell(f, f.W, m.x + u, m.y + static_cast<int>(0.3 * u * u), 60, 44, 60 * f.s, 44 * std::min(u / 10, 2));
}

// Two 16-bit offsets in one parameter: the low half against the sky.
int halfOf(std::int32_t p, bool low) { return low ? (p & 0xFFFF) : (static_cast<std::uint32_t>(p) >> 16 & 0xFFFF); }

void fireSmallFlash(const FireContext& f, int kind)
{
    static constexpr int kSized[4][2] = {{0, 0}, {-2, -2}, {-4, -4}, {-8, -7}};
    static constexpr int kAir[4][2] = {{0, 0}, {-2, 0}, {-4, -4}, {-8, -7}};
    int ox = 0, oy = 0, column = 0;
    int mx = f.x + f.px * scalePercent(f.s) / 100, my = f.y + f.py * scalePercent(f.s) / 100;
    if (kind == 17 || kind == 25 || kind == 26) {
        ox = kSized[f.s][0];
        oy = kSized[f.s][1];
    }
    // Kind 23 packs two muzzles into its parameters and picks one by the opponent's background, so
    // the position computed above is replaced. Against the sky it also uses the second column of
    // cells.
    if (kind == 23) {
        const bool sky = other(f.scene, f.side).background == kSkyBackground;
        std::int32_t a = 0, b = 0;
        own(f.scene, f.side).weaponParams(a, b);
        mx = f.x + (halfOf(a, sky) * scalePercent(f.s) + 50) / 100;
        my = f.y + (halfOf(b, sky) * scalePercent(f.s) + 50) / 100;
        ox = kAir[f.s][0];
        oy = kAir[f.s][1];
        column = sky ? 12 : 0;
    }
    if (kind == 26) {
        // Two cells of three frames each. Division rounds towards zero, so the first one already
        // shows at t = -2.
        if (f.t / 3 >= 0 && f.t / 3 <= 1) cell(f, f.W, mx + ox, my + oy, 12, 12, 12, 12 * ((f.t / 3) % 2));
        return;
    }
    const int step = f.t / 2;  // towards zero: t = -1 still shows the first cell
    if (step >= 0 && step <= 7) cell(f, f.W, mx + ox, my + oy, 12, 12, column, 12 * (step % 2));
}

// Eight cells of two frames each, gone after frame 15. Sizes 1 to 3 share one set, and the copied
// context carries the limited size into the muzzle scaling too.
void fireGunFlash(const FireContext& f, int kind)
{
    const int s = std::min(f.s, 1);
    const int step = f.t / 2;
    if (step < 0 || step > 7) return;
    FireContext g = f;
    g.s = s;
    if (kind == 19 || kind == 21) {
        const Muzzle m = s ? muzzle(g, -1, 1) : muzzle(g);
        cell(g, g.W, m.x, m.y, 60, 50, 0, 50 * step);
        if (kind == 21) {
            const int qx = s ? 25 : 30, qy = s ? 18 : 23;
            // The small shot of kind 21 leaves at 36.4 pixels a frame and is drawn only as long as
            // the flash lasts, since the step test above ends both.
            cell(g, g.E[0], g.x + scaled(g.px, s) + qx - 3640 * g.t / 100, g.y + scaled(g.py, s) + qy, 4, 4, 0, 0);
        }
        return;
    }
    Muzzle m = s ? muzzle(g, -1, 3) : muzzle(g);
    if (kind == 27) {
        const bool sky = other(f.scene, f.side).background == kSkyBackground;
        std::int32_t a = 0, b = 0;
        own(f.scene, f.side).weaponParams(a, b);
        m = {g.x + scaled(halfOf(a, sky), s) + (s ? -1 : 0), g.y + scaled(halfOf(b, sky), s) + (s ? 3 : 0)};
    }
    // Kinds 61 and 63 use the 54 x 42 cells in column 64 at every size; only their position still
    // follows s.
    const int set = kind == 61 || kind == 63 ? 1 : s;
    if (set == 0) cell(g, g.W, m.x, m.y, 64, 50, 0, 50 * step);
    else cell(g, g.W, m.x, m.y, 54, 42, 64, 42 * step);
}

void fireFastShot(const FireContext& f)
{
    FireContext g = f;
    g.s = std::min(f.s, 1);
    const int t = g.t;
    const Muzzle m = muzzle(g);
    const int F = 2080 * t / 100;
    // Rows 0 to 3 play once over the first 12 frames, then rows 2 and 3 alternate every three
    // frames.
    const int r = t / 3 < 4 ? t / 3 : 2 + (t / 3) % 2;
    cell(g, g.W, m.x - F, m.y, std::min(F, 60), 16, 60 * g.s, 16 * r);
    const int L = 16 * t > 784 ? 800 : 16 * t;
    if (L > 0) trail(g, g.E[0], m.x - F + 42, m.y - 1, L, 13, 800 - L, 0, fadeA(t));
}

// A trail of segments climbing c pixels every w pixels; a short last
// segment keeps its right edge where a full one would have it.
void staircase(const FireContext& f, int length, int w, int h, int climb, int sourceStart, int x0, int y0, int level)
{
    for (int i = 0; length - w * i > 0; ++i) {
        const int piece = std::min(w, length - w * i);
        // With length 50 and w 20 the pieces are 20, 20 and 10; the last one shifts 10 pixels
        // right both in the panel and in the sheet, so it joins its neighbour. A length of 0 or
        // less draws nothing.
        const int missing = w - piece;
        trail(f, f.E[0], x0 - w * i + missing, y0 - climb * i, piece, h, sourceStart - w * i + missing, 0, level);
    }
}

// The missile moves f left and g up a frame, each times 1.3, and staircase lays the trail from the
// launcher towards it. The climb l per width h must stay close to g / f, or the trail would leave
// the missile's path: kind 40 has 10 / 20 against 8 / 16.
void fireRisingMissile(const FireContext& f, int kind)
{
    struct Params {
        int f, g, h, l, m, o, r, q;
    };
    static constexpr Params k36{15, 10, 20, 14, 640, 26, 42, -5}, k40{16, 8, 20, 10, 700, 24, 46, -10},
        k38{18, 6, 24, 8, 744, 20, 52, 0}, k44{18, 18, 14, 14, 560, 26, 72, -13};
    // Kinds 38 and 42 share the last set.
    const Params& p = kind == 36 ? k36 : kind == 40 ? k40 : kind == 44 ? k44 : k38;
    FireContext g = f;
    g.s = std::min(f.s, 1);
    const int t = g.t;
    const Muzzle m = muzzle(g);
    const int F = t * p.f * 130 / 100, G = t * p.g * 130 / 100;
    // Width and height are cut to the distance covered, which shows the cell's upper left corner
    // first and keeps its lower right edge on the muzzle until the whole missile is out.
    cell(g, g.W, m.x - F, m.y - G, std::min(F, 80), std::min(G, 80), 80 * g.s, 80 * (2 + t % 2));
    // The stretch between launcher and missile, less r for the missile itself. For kind 36 at
    // frame 10 with an unscaled muzzle it is 195 - 42 = 153: seven full segments of 20 and one of
    // 13.
    const int C = g.x + g.px - p.r - (m.x - F);
    // Segment i spans [x + P.x - h (i + 1), + h) taken from m - h (i + 1).
    staircase(g, C, p.h, p.o, p.l, p.m - p.h, g.x + g.px - p.h, g.y + g.py + p.q - p.l, fadeB(t));
}

// Climbs 26 pixels a frame, the height cut to the distance so that it rises out of the launcher.
// Kind 54 has a single size, with its two cells side by side in the top row; the others keep one
// column per size.
void fireVerticalLaunch(const FireContext& f, int kind)
{
    FireContext g = f;
    g.s = std::min(f.s, 1);
    const int t = g.t;
    const Muzzle m = muzzle(g);
    const int L = 26 * t;
    if (kind == 54) cell(g, g.W, m.x, m.y - L, 80, std::min(L, 80), 80 * (4 + t % 2), 0);
    else cell(g, g.W, m.x, m.y - L, 80, std::min(L, 80), 80 * g.s, 80 * (t % 2));
    const int len = std::min(L, 800);
    // The upright strip is read from its lower end, so its bottom stays with the trail's foot, 42
    // pixels below the muzzle, until the length reaches 800.
    if (len > 0) trail(g, g.E[0], m.x, m.y - L + 42, 13, len, 0, 800 - L, fadeB(t));
}

void fireStaircaseMissile(const FireContext& f)
{
    FireContext g = f;
    g.s = std::min(f.s, 1);
    const int t = g.t;
    const Muzzle m = g.s ? muzzle(g, -3, -2) : muzzle(g);
    const int F = 2210 * t / 100, G = 1300 * t / 100;
    cell(g, g.W, m.x - F, m.y - G, std::min(F, 80), std::min(G, 40), 80 * g.s, 0);
    const int n = g.x + g.px - (m.x - F) - 46;
    // Full up to frame 12, then 11 at frame 13, falling by one a frame to 0 at frame 24.
    const int level = t < 13 ? 16 : t < 25 ? 24 - t : 0;
    // A climb of 10 per 17 pixels is the slope of the flight, 13 up for 22.1 left. The last,
    // shorter piece keeps the left edge of its slot, unlike in staircase.
    for (int i = 0; n - 17 * i > 0; ++i)
        trail(g, g.E[0], g.x + g.px - 17 - 17 * i, g.y + g.py - 20 - 10 * i, std::min(n - 17 * i, 17), 25, 663 - 17 * i, 0,
              level);
}

// Segments of a climbing trail, each w further left and climb higher; the
// last one as long as what is left.
void climbingTrail(const FireContext& f, int length, int w, int h, int climb, int sourceStart, int x0, int y0, int level)
{
    // Ends at the first slot with nothing left, so a negative length, as in the first frames of a
    // launch, draws nothing. The short piece keeps its slot's left edge.
    for (int i = 0; length - w * i > 0; ++i)
        trail(f, f.E[0], x0 - w * i, y0 - climb * i, std::min(w, length - w * i), h, sourceStart - w * i, 0, level);
}

// The launch smoke of the sea launchers: E2's 58 x 60 cell c.
void launchSmoke(const FireContext& f, int c, int ox, int oy)
{
    const bool small = f.s >= 1;
    cell(f, f.E[2], f.x + f.px + (small ? -43 : -36) + ox, f.y + f.py + (small ? -50 : -43) + oy, 58, 60, 0, 60 * c);
}

void fireSmokedMissile(const FireContext& f)
{
    FireContext g = f;
    g.s = std::min(f.s, 1);
    const int t = g.t;
    const int F = 2210 * t / 100, H = 1170 * t / 100;
    cell(g, g.W, g.x + g.px - F, g.y + g.py - H, std::min(F, 80), std::min(H, 40), 80 * g.s, 40 * (t % 2));
    const int n = F - 46;
    for (int i = 0; n - 20 * i > 0; ++i) {
        const int piece = std::min(20, n - 20 * i);
        // A short last piece reads from its own place in the strip: with 10 pixels left at i = 2
        // it starts at 644, where a full one would start at 640.
        const int source = piece == 20 ? 680 - 20 * i : 680 - 20 * i - piece + 14;
        trail(g, g.E[0], g.x + g.px - 20 - 20 * i, g.y + g.py - 20 - 10 * i, piece, 24, source, 0, fadeB(t));
    }
    if (t / 3 <= 7) launchSmoke(g, t / 3, 0, 0);
}

// Three missiles with their own launch frames and small offsets share one painter. Each runs on
// its own clock u, so flight, trail and fading repeat unchanged 0, 9 and 15 frames late.
void fireSalvo(const FireContext& f)
{
    static constexpr int kStart[3] = {0, 9, 15};
    static constexpr int kOffset[3][2] = {{0, 0}, {-2, -2}, {2, 2}};
    static constexpr int kSmoke[14] = {0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 4, 5, 6, 7};
    FireContext g = f;
    g.s = std::min(f.s, 1);
    const int t = g.t;
    for (int j = 0; j < 3; ++j) {
        const int u = t - kStart[j];
        if (u < 0) continue;
        const int ox = kOffset[j][0], oy = kOffset[j][1];
        const int F = 2210 * u / 100, G = 1300 * u / 100;
        const int mx = g.x + g.px + ox - F;
        // Adding j to the frame makes neighbouring missiles show opposite cells.
        cell(g, g.W, mx, g.y + g.py + oy - G, std::min(F, 80), std::min(G, 40), 80 * g.s, 40 * ((t + j) % 2));
        const int n = g.x + g.px - mx - 46;
        // Equals 24 - u after the first 13 frames, so each trail is gone 24 frames after its own
        // launch.
        const int level = u < 13 ? 16 : std::max(0, kStart[j] - t + 24);
        for (int i = 0; n - 17 * i > 0; ++i)
            trail(g, g.E[0], g.x + g.px + ox - 17 - 17 * i, g.y + g.py + oy - 20 - 10 * i, std::min(n - 17 * i, 17), 25,
                  663 - 17 * i, 0, level);
    }
    // Fourteen steps of three frames, up to frame 41. Cells 1 to 3 come round three times before
    // the smoke runs out through 4 to 7.
    if (t / 3 <= 13) launchSmoke(g, kSmoke[t / 3], 0, 0);
}

// Set 1 climbs at half its forward speed, set 0 at the same speed, and each trail's climb per
// segment matches: 10 per 20 and 14 per 14.
void fireMissileB2(const FireContext& f, int set)
{
    const int sx = 16, sy = set ? 8 : 16, w = set ? 20 : 14, climb = set ? 10 : 14;
    const int S = set ? 700 : 560, h = set ? 24 : 32, ox = set ? 80 : 50, oy = set ? -1 : -4;
    const int t = f.t;
    const Muzzle m = muzzle(f);
    const int F = t * sx * 130 / 100, G = t * sy * 130 / 100;
    cell(f, f.W, m.x - F, m.y - G, std::min(F, 80), std::min(G, 80), 80 * (t % 2), 0);
    const int n = f.x + f.px - ox - (m.x - F);
    staircase(f, n, w, h, climb, S - w, f.x + f.px - w, f.y + f.py + oy - climb, fadeB(t));
}

void fireFlatMissile(const FireContext& f, int kind)
{
    const int t = f.t;
    const Muzzle m = muzzle(f);
    // Nearly level flight: 20.8 pixels left and 1.3 up a frame, so 208 and 13 at frame 10.
    const int H = 2080 * t / 100;
    const int mx = m.x - H, my = m.y - 130 * t / 100;
    cell(f, f.W, mx, my, std::min(H, 80), 80, 320 + 80 * (t % 2), 0);
    const int L = std::min(H, 800);
    if (L > 0) trail(f, f.E[0], mx + 80, my + (kind == 57 ? 8 : 26), L, 13, 800 - L, 0, fadeA(t));
}

void fireDiagonalMissile(const FireContext& f)
{
    const int t = f.t;
    const int G = 1430 * t / 100;
    cell(f, f.W, f.x + f.px - G, f.y + f.py - G, std::min(G, 60), std::min(G, 44), 120 + 60 * (t % 2), 0);
    // Left and up speeds are equal, as are segment width and climb. The 22 pixels held back for
    // the missile leave no trail before frame 2.
    climbingTrail(f, G - 22, 14, 32, 14, 546, f.x + f.px - 14, f.y + f.py - 24, fadeB(t));
    if (t / 3 <= 7) cell(f, f.E[1], f.x + f.px - 36, f.y + f.py - 43, 72, 75, 0, 75 * (t / 3));
}

void fireVerticalMissile(const FireContext& f)
{
    const int t = f.t;
    const int G = 2080 * t / 100;
    cell(f, f.W, f.x + f.px, f.y + f.py - G, 60, std::min(G, 44), 60 * (t % 2), 0);
    const int L = std::min(G, 800);
    if (L > 0) trail(f, f.E[0], f.x + f.px, f.y + f.py - G + 42, 13, L, 0, 800 - L, fadeB(t));
    if (t / 3 <= 7) cell(f, f.E[1], f.x + f.px - 28, f.y + f.py - 40, 70, 48, 0, 48 * (t / 3));
}

// A missile leaving the water at a fixed place of the panel, with its
// splash; the launch cue sounds once per member.
void surface(const FireContext& f, int kind, int u, int member)
{
    const int G = kind == 75 ? 14 * u : 1430 * u / 100;
    // The missile comes from the weapon sheet for kinds 75 and 80 and from the first effect sheet
    // otherwise; kind 80 then has its splash in that first effect sheet.
    const int sheetSlot = kind == 75 || kind == 80 ? f.W : f.E[0];
    const int w = std::min(G, 60), h = kind == 75 ? std::min(G, 60) : std::min(G, 44);
    cell(f, sheetSlot, 230 - G, 240 - G, w, h, 120 + 60 * (f.t % 2), 0);
    if (u / 3 < 8) cell(f, kind == 80 ? f.E[0] : f.E[1], 180, 195, 100, 47, 0, 47 * (u / 3));
    RealFightSide& s = own(f.scene, f.side);
    if (member >= 0 && member < kFightMembers && !(s.cueFlags[member] & CueFlagLaunch)) {
        s.cueFlags[member] |= CueFlagLaunch;
        cue(f.scene, f.side, CueLaunch);
    }
}

// Two stages on one clock: a run from the weapon, then a missile surfacing at a fixed point.
// Except for kind 80 the first stage shows only when the firing side is under water, while the
// second does not depend on the background. Kinds 76 and 77 have no second stage.
void fireUnderwater(const FireContext& f, int kind, int member)
{
    const int t = f.t;
    const bool below = own(f.scene, f.side).background == kUnderwaterBackground;
    const int px = f.x + f.px, py = f.y + f.py;
    if (kind == 76 || kind == 77 || ((kind == 78 || kind == 79) && t <= 39)) {
        if (below) {
            const int a = 8 * t * 130 / 100;
            cell(f, f.W, px - a - 40, py, std::min(a, 40), 16, 0, 0);
        }
    } else if (kind == 75 && t <= 21) {
        if (below) {
            const int a = 12 * t * 130 / 100;
            cell(f, f.W, px - a - 40, py, std::min(a, 40), 16, 0, 60);
        }
    } else if (kind == 74 && t <= 39) {
        if (below) {
            const int a = 1040 * t / 100;
            cell(f, f.W, px - a - 60, py - a, std::min(a, 60), std::min(a, 44), 480, 0);
        }
    } else if (kind == 80 && t <= 39) {
        const int a = 910 * t / 100;
        cell(f, f.W, px - a, py - a, std::min(a, 60), std::min(a, 44), 0, 0);
    }
    if ((kind == 74 || kind == 78 || kind == 79 || kind == 80) && t >= 40) surface(f, kind, t - 40, member);
    // Kind 75 surfaces right after its 21 frames of run and disappears after frame 44; the other
    // kinds surface at frame 40 with no end here.
    if (kind == 75 && t >= 22 && t <= 44) surface(f, kind, t - 22, member);
}

void firePulsingBeam(const FireContext& f)
{
    static constexpr int kOffset[4][2] = {{0, 0}, {-1, -2}, {-1, -5}, {0, -6}};
    if (f.t < 0 || f.t >= 32) return;
    // Rises and falls once in 32 frames: level 4 at frame 4, opaque at 16, 12 at frame 20. The
    // beam reaches from the panel's left edge to the muzzle.
    int e = f.t % 32;
    if (e > 16) e = 32 - e;
    const int mx = f.x + f.px * scalePercent(f.s) / 100 + kOffset[f.s][0];
    const int my = f.y + f.py * scalePercent(f.s) / 100 + kOffset[f.s][1];
    trail(f, f.W, 0, my, mx, 3, 0, 0, e);
}

}  // namespace

// Called for each frame of a shot: it gathers the side's weapon data, lets the painter of the
// weapon kind draw, then sounds the fire cue once per member. Kinds without a painter still sound
// it.
void drawWeaponFire(RealFightScene& scene, int t, int side, int x, int y, int sizeClass, int member)
{
    RealFightSide& s = own(scene, side);
    const int kind = s.weaponKind();
    std::int32_t px = 0, py = 0;
    s.weaponParams(px, py);
    FireContext f{scene, t, side, x, y, std::clamp(sizeClass, 0, 3), px, py, s.weaponSprite, {}, scene.state->wideScene[side] != 0,
                  s.unitKind()};
    for (int i = 0; i < 4; ++i) f.E[i] = s.effectSprite[i];
    // The flash of family D is drawn from t = -1 (t / 2 rounds towards zero).
    const bool flashFamily = kind == 16 || kind == 17 || kind == 18 || kind == 23 || kind == 24 || kind == 25;
    if (t >= 0 || flashFamily || kind == 26) {
        switch (kind) {
        case 1: case 2: case 3: case 6: case 7: case 8: fireShellFamilyA(f, kind); break;
        case 9: fireStraightShell(f); break;
        case 11: case 12: fireDroppedShell(f); break;
        case 13: cell(f, f.W, muzzle(f).x, muzzle(f).y + 10 * t, 40, 16, 0, 360); break;
        case 16: case 17: case 18: case 23: case 24: case 25: case 26: fireSmallFlash(f, kind); break;
        case 19: case 21: case 22: case 27: case 61: case 63: fireGunFlash(f, kind); break;
        case 31: fireFastShot(f); break;
        case 32: fireStaircaseMissile(f); break;
        case 36: case 38: case 40: case 42: case 44: fireRisingMissile(f, kind); break;
        case 37: case 39: case 41: case 43: case 45: case 54: fireVerticalLaunch(f, kind); break;
        case 51: fireSmokedMissile(f); break;
        case 52: fireSalvo(f); break;
        case 53: case 58: fireMissileB2(f, 1); break;
        case 56: fireMissileB2(f, 0); break;
        case 57: case 59: fireFlatMissile(f, kind); break;
        case 62: case 66: case 68: case 70: fireDiagonalMissile(f); break;
        case 72: if (t < 30) fireDiagonalMissile(f); break;
        case 67: case 69: case 71: fireVerticalMissile(f); break;
        case 73: if (t < 30) fireVerticalMissile(f); break;
        case 74: case 75: case 76: case 77: case 78: case 79: case 80: fireUnderwater(f, kind, member); break;
        case 82: firePulsingBeam(f); break;
        default: break;  // only the cue
        }
    }
    // Frames before 0 may draw a flash but stay silent and leave the flag unset, so the cue falls
    // on the first frame from 0 on.
    if (t < 0 || member < 0 || member >= kFightMembers || (s.cueFlags[member] & CueFlagFire)) return;
    // Returning before the flag is set only delays the cue to frame 15.
    if (kind == 33 && t < 15) return;
    s.cueFlags[member] |= CueFlagFire;
    cue(scene, side, CueFire);
}

// ---- Incoming shots ----

namespace {

// A shot as the target's panel sees it: side is the target, (cx, cy) the impact point, and Wo, Eo
// and Uo are the shooter's sheets. With hits false the projectile flies on past the target and no
// impact is reported, except for kind 33.
struct Incoming {
    RealFightScene& scene;
    int t, side, cx, cy, s;
    bool hits;
    int Wo, Eo[4], Uo;
    // Nothing is drawn while the impact point lies beyond the narrow panel.
    void cell(int sheetSlot, int x, int y, int w, int h, int sx, int sy) const
    {
        if (cx <= kNarrowPanelWidth) drawSpriteCell(scene, sheetSlot, x, y, w, h, sx, sy, side);
    }
};

// The missile moves right and up, timed so that its left edge reaches cx at height cy; diving
// starts it 80 pixels left of cx instead, rising from cy. For kind 40 with cx = 240 it starts 160
// pixels below, which is 320 x 8 / 16.
bool incomingRisingMissile(const Incoming& in, int kind, bool diving)
{
    int f = 18, g = 6;
    if (kind == 36 || kind == 37) f = 15, g = 10;
    else if (kind == 40 || kind == 41) f = 16, g = 8;
    else if (kind == 44 || kind == 45) f = 18, g = 18;
    const int F = in.t * f * 130 / 100, G = in.t * g * 130 / 100;
    const int x = diving ? in.cx + F - 80 : F - 80;
    const int y = diving ? in.cy - G : in.cy - G + g * (in.cx + 80) / f;
    // The impact is reported once the right edge passes cx, but the missile is drawn until its
    // left edge gets there, so it seems to enter the target. Most shots below keep this order.
    if (!(in.hits && in.cx <= x)) in.cell(in.Wo, x, y, 80, 80, 80 * (in.s / 2), 160 + 80 * (in.t % 2));
    return in.hits && in.cx < x + 80;
}

// Thirty grey dots raining on the target from the upper left; then the
// blast (51, 52) or three small bursts, or under water a sinking charge (62).
bool incomingBomblets(const Incoming& in, bool charge)
{
    static constexpr int kDelay[10] = {0, 1, 2, 3, 4, 5, 4, 3, 2, 1};
    const RealFightSide& target = own(in.scene, in.side);
    const int t = in.t;
    if (charge && target.background == kUnderwaterBackground) {
        if (780 * t / 100 < in.cy) {
            in.cell(in.Wo, in.cx, 780 * t / 100, 60, 44, 0, 0);
            return false;
        }
        // Until this clock reaches 0 nothing is drawn below the surface. With cy = 240 the charge
        // shows to frame 30, the burst runs from frame 39, as -1 / 2 is 0, and a hit counts from
        // frame 56, after all eight cells.
        const int a = (t - (in.cy + 5) / 6) / 2;
        if (a >= 0 && a < 8) in.cell(in.Eo[2], in.cx, in.cy - 55, 136, 110, 0, 110 * a);
        return in.hits && a > 7;
    }
    RealFightLayer* layer = in.scene.layers[in.side];
    if (layer && layer->ok()) {
        const PanelCanvas canvas{layer->bits(), panelWidth(in.scene, in.side), in.side};
        for (int i = 0; i < 30; ++i) {
            // Three dots in a row share a delay factor and a phase, and i % 10 spreads them
            // further: dot 14 waits 4 x 4 = 16 frames. Each lives 21 frames.
            const int e = t - (i % 10) * kDelay[i / 3];
            if (e < 0 || e > 20) continue;
            const int p = target.phaseA[i / 3] % 10;
            // A larger p flies further right and falls more slowly. With p = 5 the dot is at cx -
            // 63, cy - 140 after 10 frames.
            const int x = e * (p + 4) * 130 / 100 + in.cx - 180, y = (25 - p) * e * 130 / 100 + in.cy - 400;
            if (x >= 0 && x <= 497 && y >= 0 && y <= 297) fillPanelRect(canvas, x, y, x + 2, y + 2, 0x6318);
        }
    }
    if (!charge) {
        // Rounding towards zero shows the first cell from frame 18; step 3, the earliest impact,
        // comes at frame 29.
        const int step = (t - 20) / 3;
        if (step >= 0 && step < 8) in.cell(in.Eo[1], in.s == 0 ? in.cx - 80 : in.cx - 55, in.cy - 10, 138, 48, 0, 48 * step);
        return in.hits && step > 2;
    }
    // With two frames a cell the bursts start at frame 19 and a hit counts from frame 26.
    const int step = (t - 20) / 2;
    const int q[3] = {target.phaseA[0], target.phaseB[3], target.phaseC[6]};
    if (step >= 0 && step < 8)
        for (int j = 0; j < 3; ++j) in.cell(in.Eo[2], q[j] + in.cx - 50, 240, 28, 28, 0, 28 * step);
    return in.hits && step > 2;
}

// Draws the projectile for one frame and tells whether it has struck. Kinds differ in path, but
// the height is solved backwards from (cx, cy), so that wherever the shot starts it passes through
// the impact point.
bool incomingShot(Incoming& in, int kind, bool diving)
{
    const int t = in.t;
    const int sMax1 = std::min(in.s, 1);
    // Tested before the frame, so this kind reports an impact even for negative frames and misses.
    if (kind == 33) return true;
    if (t < 0) return false;
    switch (kind) {
    case 1: case 2: case 3: {
        // x is the left edge of a 60-pixel shell. With cx = 240 the hit is reported at frame 8,
        // when the right edge is at 249, and the shell vanishes at frame 10.
        const int x = 3120 * t / 100 - 60;
        if (!(in.hits && x > in.cx)) in.cell(in.Wo, x, in.cy + 8, 60, 16, 60 * in.s, 64 + 16 * (t % 2));
        return in.hits && 3120 * t / 100 > in.cx;
    }
    case 6: case 7: case 8: case 9: {
        const int H = kind == 7 ? 38 : kind == 9 ? 44 : 56;
        const int B = kind == 7 ? 64 : kind == 9 ? 48 : 336;
        const int x = 1820 * t / 100 - 60;
        // Comes down at 45 degrees towards half a cell below cy, and is no longer drawn once its
        // top passes cy, hit or miss.
        const int y = in.cy + H / 2 + x - in.cx;
        if (x <= kNarrowPanelWidth && y <= in.cy && !(in.hits && x > in.cx))
            in.cell(in.Wo, x, y, 60, H, 60 * in.s, B + H * (t % 2));
        return in.hits && 1820 * t / 100 > in.cx;
    }
    case 11: case 12: {
        const int y = 13 * t - 22;
        const int x = in.cx + 4 * (t - (in.cy + 44) / 13) - 30;
        if (y <= in.cy) {
            // A hit cuts the shell off at cy + 22 so it sinks into the target: with cy = 240 it
            // shows 37 rows at frame 19, the frame of impact, and 24 at frame 20.
            const int rows = in.hits ? std::min(44, in.cy + 22 - y) : 44;
            in.cell(in.Wo, x, y, 60, rows, sMax1 ? 180 : 120, 132);
        }
        return in.hits && y + 44 > in.cy + 22;
    }
    case 13: case 72: case 73: case 75: case 76: case 77: {
        // Above water there is nothing to show; the hit simply counts after ten frames.
        if (own(in.scene, in.side).background != kUnderwaterBackground) return in.hits && t >= 10;
        const int x = 1040 * t / 100 - 40;
        const int sheetSlot = kind == 13 || kind == 76 || kind == 77 ? in.Wo : in.Eo[3];
        const int sy = kind == 76 || kind == 77 ? 0 : 360;
        if (!(in.hits && x > in.cx)) in.cell(sheetSlot, x, in.cy + 8, 40, 16, 0, sy);
        return in.hits && 1040 * t / 100 > in.cx;
    }
    case 16: case 17: case 18:
        playImpactSplash(in.scene, t, in.side, in.cx, in.cy);
        return in.hits && t >= 10;
    case 21: {
        const int x = 3640 * t / 100 - 4;
        if (!(in.hits && x > in.cx)) in.cell(in.Eo[0], x, in.cy + 2, std::max(0, std::min(4, in.hits ? in.cx - x : 4)), 4, 0, 0);
        return in.hits && 3640 * t / 100 > in.cx;
    }
    case 31: {
        const int x = 26 * t - 60;
        // The shot is cut at cx as it enters the target: with cx = 240 at frame 10 it starts at
        // 200 and keeps 40 columns.
        const int w = in.hits ? std::min(60, in.cx - x) : 60;
        if (w > 0) in.cell(in.Wo, x, in.cy + 8, w, 16, 60 * sMax1, 32 + 16 * (t % 2));
        return in.hits && 26 * t > in.cx;
    }
    case 32: {
        const int x = 2210 * t / 100 - 80;
        // 10 / 17 is the ratio of 13 down to 22.1 right, so the missile reaches cy as x reaches
        // cx. For cx = 260 it starts 200 pixels above.
        const int y = 13 * t + in.cy - (10 * in.cx + 800) / 17;
        if (!(in.hits && x > in.cx)) in.cell(in.Wo, x, y, 80, 40, 80 * sMax1, 80 + 40 * (t % 2));
        return in.hits && 2210 * t / 100 > in.cx;
    }
    case 36: case 37: case 38: case 39: case 40: case 41: case 42: case 43: case 44: case 45:
        return incomingRisingMissile(in, kind, diving);
    case 51: case 52: return incomingBomblets(in, false);
    case 56: case 57: case 58: case 59: {
        const bool set1 = kind >= 58;
        const int f = set1 ? 16 : 20, g = set1 ? 16 : 10, offset = set1 ? -40 : 0;
        const int x = t * f * 130 / 100 - 80;
        const int y = in.cy + t * g * 130 / 100 + offset - g * (in.cx + 80) / f;
        if (!(in.hits && in.cx <= x)) in.cell(in.Wo, x, y, 80, 80, 160 + 80 * (t % 2), 0);
        return in.hits && in.cx < x + 80;
    }
    case 62: return incomingBomblets(in, true);
    case 53: case 54:
        if (in.cy <= kLayerHeight) in.cell(in.Wo, in.cx - 40, 26 * t, 80, 80, 160 + 80 * (t % 2), 0);
        return in.hits && 26 * t + 80 > in.cy;
    case 64:
        if (own(in.scene, in.side).background != kUnderwaterBackground) return in.hits && t >= 10;
        if (520 * t / 100 < in.cy) in.cell(in.Wo, in.cx, 520 * t / 100, 16, 16, 0, 0);
        // The impact waits until 16 frames after (cy + 3) / 4: with cy = 237 that is frame 76.
        return in.hits && (t - (in.cy + 3) / 4) / 2 > 7;
    case 66: case 67: {
        const int F = 13 * t;
        const int x = diving ? in.cx + F - 60 : F - 60;
        const int y = diving ? in.cy - F : in.cy + in.cx - F + 60;
        if (!(in.hits && in.cx <= x)) in.cell(in.Wo, x, y, 60, 44, 120 + 60 * (t % 2), 0);
        return in.hits && in.cx < x + 60;
    }
    case 68: case 69: case 70: case 71: case 74: case 78: case 79: case 80: {
        const int x = 13 * t - 60, y = 13 * t + in.cy - in.cx - 60;
        if (!(in.hits && x > in.cx)) in.cell(kind == 78 || kind == 79 ? in.Eo[0] : in.Wo, x, y, 60, 44, 240 + 60 * (t % 2), 0);
        return in.hits && 13 * t > in.cx;
    }
    case 81:
        // Drawn with the shooter's unit sprite and not through in.cell, so the narrow panel limit
        // does not apply here.
        if (!(in.hits && 24 * t - 18 > in.cx))
            drawUnitSprite(in.scene, in.Uo, 24 * t - 18, 24 * t + in.cy - in.cx - 18, 0, 0, in.side, 0);
        return in.hits && 24 * t > in.cx;
    case 82:
        if (t <= 31) {
            int e = t % 32;
            if (e > 16) e = 32 - e;
            if (e > 0) drawSpriteCellBlended(in.scene, in.Wo, 0, in.cy, 480, 3, 0, 0, e, in.side);
        }
        // Frame 16 is where the beam's level peaks.
        return in.hits && t > 15;
    case 83: return in.hits && t > 29;
    case 19: case 22: case 23: case 24: case 25: case 26: case 27: case 61: case 63:
        return in.hits && t >= 10;
    default: return false;
    }
}

}  // namespace

// Runs the opponent's weapon against this side and returns whether the shot has struck in this
// frame. The third cue sounds for the shooter's side, once per shooter from frame 0 on, whether or
// not the shot hits.
bool drawIncomingShot(RealFightScene& scene, int t, int side, int cx, int cy, int sizeClass, int hits, int shooter,
                      int diving)
{
    RealFightSide& o = other(scene, side);
    Incoming in{scene, t, side, cx, cy, std::clamp(sizeClass, 0, 3), hits > 0, o.weaponSprite, {}, o.unitSprite};
    for (int i = 0; i < 4; ++i) in.Eo[i] = o.effectSprite[i];
    const bool impact = incomingShot(in, o.weaponKind(), diving != 0);
    if (t >= 0 && shooter >= 0 && shooter < kFightMembers && !(o.cueFlags[shooter] & CueFlagImpact)) {
        o.cueFlags[shooter] |= CueFlagImpact;
        cue(scene, 1 - side, CueThird);
    }
    return impact;
}

void markFlashFrame(RealFightScene& scene, int side, int frame)
{
    RealFightSide& s = own(scene, side);
    // Stored one higher so that 0 can mean unset, even for frame 0; the first call wins.
    if (s.flashFrame == 0) s.flashFrame = frame + 1;
}

void drawIncomingMissile(RealFightScene& scene, int t, int side, int x, bool big)
{
    if (t < 0) return;
    const int Eo3 = other(scene, side).effectSprite[3];
    int y = -40, v = big ? 23 : 15;
    // The height is summed again from the start on each call, so a frame needs no earlier one. The
    // speed loses 1 every five frames, seven times in all: a big missile falls from -40 to 75 in
    // five frames and ends at 16 a frame.
    for (int i = 0; i < t; ++i) {
        y += v;
        if (i < 35 && i % 5 == 4) --v;
    }
    int row = 0, h = 40;
    if (y <= 240) {
        row = std::max(0, y) / 46;
    } else if (y <= 270) {
        row = y <= 255 ? 5 : 6;
        h = y - 240;
    } else {
        row = y <= 310 ? 7 : 8;
        y = 270;
    }
    drawSpriteCell(scene, Eo3, x, y, 40, h, 0, 40 * row, side);
    if (t >= 30 && (t - 30) / 2 < 8)
        drawSpriteCell(scene, other(scene, side).effectSprite[2], x + 9, 252, 28, 28, 0, 28 * ((t - 30) / 2), side);
}

// The picture slides in from the upper left over 35 frames, rests until frame 49 and is gone at
// 50, when the whitening peaks. The light is added last, so it covers everything already on the
// layer.
void drawStrikeFromAbove(RealFightScene& scene, int a, int side)
{
    const int Wo = other(scene, side).weaponSprite;
    RealFightLayer* layer = scene.layers[side];
    int v = 0;
    if (a <= 34) {
        // At a = 35 this would give (0, 121), the resting place used below, so the slide ends
        // without a jump.
        drawSpriteCell(scene, Wo, 404 * a / 35 - 404, 270 * a / 35 - 149, 404, 149, 0, 0, side);
    } else if (a <= 49) {
        drawSpriteCell(scene, Wo, 0, 121, 404, 149, 0, 0, side);
        // Rises from 2 at frame 39 to 28 at 49; the branch below starts at 31 and is back to 0 at
        // frame 74.
        if (a >= 39) v = std::min(31, (a - 38) * 31 / 12);
    } else {
        v = 31 - std::min(31, (a - 50) * 31 / 24);
    }
    if (v <= 0 || !layer || !layer->ok()) return;
    const int width = panelWidth(scene, side);
    for (int y = 0; y < kLayerHeight; ++y) {
        std::uint16_t* row = layer->row(y);
        addColourToPixels(row, row, rgb555(v, v, v), width);
    }
}

// ---- Explosions ----

namespace {

void sequence(RealFightScene& scene, int sheetSlot, int t, int side, int x, int y, int w, int h, int frames, int cells)
{
    // Negative frames must be turned away first, since -1 / 3 is 0 and would show the first cell.
    // Eight cells of three frames last from t = 0 to 23.
    if (t < 0 || t / frames >= cells) return;
    drawSpriteCell(scene, sheetSlot, x, y, w, h, 0, h * (t / frames), side);
}

int explosionSheet(RealFightScene& scene, int side, int small) { return own(scene, side).unitEffectSprite[small ? 1 : 0]; }

}  // namespace

// The cell height is also the step between cells in the sheet, so these sizes have to match the
// sheet that explosionSheet picks.
void playMemberExplosion(RealFightScene& scene, int t, int side, int x, int y, int small)
{
    sequence(scene, explosionSheet(scene, side, small), t, side, x, y, small ? 110 : 140, small ? 120 : 160, 3, 8);
}

void playSmallMemberExplosion(RealFightScene& scene, int t, int side, int x, int y, int small)
{
    sequence(scene, explosionSheet(scene, side, small), t, side, x, y, small ? 70 : 110, small ? 70 : 120, 3, 8);
}

void playWideMemberExplosion(RealFightScene& scene, int t, int side, int x, int y, int small)
{
    sequence(scene, explosionSheet(scene, side, small), t, side, x, y, small ? 152 : 200, small ? 95 : 120, 3, 8);
}

void playWideBurst(RealFightScene& scene, int t, int side, int x, int y)
{
    sequence(scene, own(scene, side).unitEffectSprite[0], t, side, x, y, 156, 88, 3, 8);
}

void playTallBurst(RealFightScene& scene, int t, int side, int x, int y)
{
    // The first four cells last four frames each and the last four five: t = 17 shows the fifth,
    // and nothing is drawn from 36 on.
    static constexpr int kEnds[8] = {4, 8, 12, 16, 21, 26, 31, 36};
    if (t < 0) return;
    for (int i = 0; i < 8; ++i)
        if (t < kEnds[i]) {
            drawSpriteCell(scene, own(scene, side).unitEffectSprite[0], x, y, 76, 105, 0, 105 * i, side);
            return;
        }
}

void playBodyExplosion(RealFightScene& scene, int t, int side, int x, int y, bool tenCopies)
{
    const RealFightSide& s = own(scene, side);
    if (!tenCopies) {
        sequence(scene, s.unitEffectSprite[0], t, side, x, y, 136, 110, 4, 8);
        return;
    }
    // The phase is added to the time, so the copies start part way through and end at different
    // moments: i = 9 with a phase of 14 begins in its sixth cell and is over after nine frames.
    for (int i = 0; i < kFightMembers; ++i)
        sequence(scene, s.unitEffectSprite[0], t + i + s.phaseA[i] % 15, side, x + 2 * s.phaseB[i] - 100,
                 y + s.phaseC[i] - 50, 136, 110, 4, 8);
}

void playImpactSplash(RealFightScene& scene, int t, int side, int x, int y)
{
    const RealFightSide& s = own(scene, side);
    if (t < 0 || !(s.isGroundAltitude() || s.isSeaAltitude()) || s.background == kUnderwaterBackground) return;
    // Selects the shooter's second effect sheet over water, which has one more cell and sits 10
    // pixels lower.
    const int w = isWaterBackground(s.background) ? 1 : 0;
    if (t / 2 >= 15 + w) return;
    // The cells lie three to a row, so t / 2 = 7 is column 1 of row 2, the same as t / 6 for t =
    // 14.
    drawSpriteCell(scene, other(scene, side).effectSprite[w], x - 70, w ? y - 20 : y - 30, 140, 80, 140 * ((t / 2) % 3),
                   80 * (t / 6), side);
}
