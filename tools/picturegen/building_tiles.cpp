/*
 * Draws buildings and bridge decks on small tiles, in a grid 32 units wide that is scaled to the
 * tile's real width. A building goes into two tiles at once: one takes the ground, walls and other
 * neutral parts, the other the parts in the owner's colours. drawBuilding makes a pen for each
 * tile, lets drawKind pick the drawing function, then adds damage and cuts both tiles to the hex.
 * That cut comes last because the ground and the damage are painted without regard to the hex's
 * outline. drawBridge works apart from this: it turns a way number into sides and lays half a deck
 * towards each, in a single cell with no ground or mask of its own.
 */
#include "colours.h"
#include "draw.h"
#include "tiles.h"

#include <cmath>

namespace {

const Rgb kYard{176, 180, 160};
const Rgb kGrassGround{150, 196, 104};
const Rgb kWall{208, 204, 196};
const Rgb kWallShade{150, 146, 140};
const Rgb kWater{56, 120, 200};
const Rgb kTarmac{92, 92, 92};
const Rgb kConcrete{164, 164, 164};
const Rgb kEarth{136, 112, 80};
const Rgb kCanvas{168, 152, 112};

// Both pens have the same origin and scale, so one pair of coordinates means the same spot in
// either tile, and a roof in own lines up with its wall in base.
struct Layers {
    Pen base, own;
};

// (x, y) is the top of the pole, which runs 7 * s down from there. The pole goes to the neutral
// tile and only the cloth to the owner's.
void flag(const Layers& l, double x, double y, double s) {
    l.base.line(x, y, x, y + 7 * s, colour::grey20);
    l.own.fillRect(x + 0.5, y, 5 * s, 3.2 * s, colour::owner);
    l.own.line(x + 0.5, y + 3.2 * s, x + 0.5 + 5 * s, y + 3.2 * s, colour::ownerDark);
}

// (x, y) is the upper left corner. The right 35% is shaded as a side wall, and the windows go on
// after it so that they show on both parts.
void block(const Layers& l, double x, double y, double w, double h) {
    l.base.fillRect(x, y, w, h, kWall);
    l.base.fillRect(x + w * 0.65, y, w * 0.35, h, kWallShade);
    l.base.frameRect(x, y, w, h, colour::grey40);
    // The tests keep each window clear of the lower and right edges. A block 6 wide and 11 high at
    // (5, 12) gets columns at 6.5 and 9 and rows at 14, 17 and 20, so six windows.
    for (double wy = y + 2; wy + 1 < y + h; wy += 3)
        for (double wx = x + 1.5; wx + 1 < x + w; wx += 2.5) l.base.fillRect(wx, wy, 1, 1, colour::grey40);
}

void roofHouse(const Layers& l, double x, double y, double w) {
    l.base.fillRect(x, y, w, w * 0.7, kWall);
    l.base.frameRect(x, y, w, w * 0.7, colour::grey40);
    l.own.fillPolygon({{x - 1, y}, {x + w / 2, y - w * 0.55}, {x + w + 1, y}}, colour::owner);
    l.own.polyline({{x - 1, y}, {x + w / 2, y - w * 0.55}, {x + w + 1, y}}, colour::ownerDark);
}

// The ground of a facility with the faint grain of the terrain tiles, and a
// paved yard a little darker towards the hex's rim so the facility stands
// out from the country round it.
void ground(const Pen& p, Rgb g) {
    // This works on the canvas pixel by pixel, past the pen's scaling, and takes the tile to be as
    // high as it is wide. It overwrites the whole square, so a drawing function has to call it
    // before anything else.
    Canvas& c = p.c;
    const int d = c.width();
    for (int y = 0; y < d; ++y)
        for (int x = 0; x < d; ++x) {
            // The pixel's centre in units from the middle of the tile, -16 to 16, so the rim lies
            // at the same place whatever the tile's size.
            const double u = (x + 0.5) * 32.0 / d - 16, v = (y + 0.5) * 32.0 / d - 16;
            // The limit is an ellipse, about 13.8 units from the middle sideways (the root of 190)
            // and 11.7 up and down (the root of 190 / 1.4).
            const int rim = u * u + v * v * 1.4 > 190 ? 8 : 0;
            c.set(x, y, shade(g, 100 - rim + scatter(x, y, 5, 7) - 3));
        }
}

void capital(const Layers& l) {
    ground(l.base, kYard);
    l.base.fillRect(7, 17, 18, 7, kWall);
    l.base.frameRect(7, 17, 18, 7, colour::grey40);
    for (double x = 9; x < 24; x += 3) l.base.line(x, 18, x, 23, colour::grey55);
    l.own.fillEllipse(16, 16, 6, 5, colour::owner);
    l.own.fillRect(10, 15.5, 12, 1.5, colour::ownerDark);
    l.own.fillEllipse(14.5, 14, 2, 1.5, colour::ownerLight);
    flag(l, 16, 3, 1.0);
    // the star that marks a capital on every map
    std::vector<Pt> star;
    // Even points are tips at radius 3.8 and odd ones notches at 1.6, 36 degrees apart. The start
    // at -90 degrees points up because y grows downwards, so the first tip is at (26, 6.2).
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5, r = i % 2 ? 1.6 : 3.8;
        star.push_back({26 + r * std::cos(a), 10 + r * std::sin(a)});
    }
    l.base.fillPolygon(star, {240, 208, 64});
    l.base.framePolygon(star, {128, 96, 24});
}

void city(const Layers& l, int size) {
    ground(l.base, kYard);
    if (size >= 2) {
        block(l, 5, 12, 6, 11);
        block(l, 12, 7, 7, 16);
        block(l, 20, 10, 6, 13);
        // Each strip starts one unit above its block and is two high, so it straddles the roof
        // line. Moving a block means moving its strip too.
        l.own.fillRect(12, 6, 7, 2, colour::owner);
        l.own.fillRect(5, 11, 6, 2, colour::ownerLight);
        l.own.fillRect(20, 9, 6, 2, colour::ownerLight);
    } else {
        roofHouse(l, 7, 14, 7);
        roofHouse(l, 18, 12, 7);
        roofHouse(l, 12, 20, 7);
    }
}

// The two kinds share only the grass: the helicopter pad returns early, before the runway, the
// hall and the mast are drawn.
void airport(const Layers& l, bool heli) {
    ground(l.base, kGrassGround);
    if (heli) {
        l.base.fillCircle(16, 16, 9, kTarmac);
        l.own.frameEllipse(16, 16, 8, 8, colour::ownerLight);
        l.base.fillRect(12, 11, 2, 10, colour::white);
        l.base.fillRect(18, 11, 2, 10, colour::white);
        l.base.fillRect(12, 15, 8, 2, colour::white);
        return;
    }
    l.base.fillPolygon({{2, 20}, {26, 8}, {30, 12}, {6, 24}}, kTarmac);
    for (int i = 0; i < 5; ++i) {
        // t runs along the runway's centre line from (4, 22) to (28, 10), the middles of its two
        // short ends. Each dash goes 2 across and 1 up, the slope of that line; the first, at t
        // 0.15, runs from (7.6, 20.2) to (9.6, 19.2).
        const double t = 0.15 + i * 0.17;
        l.base.line(4 + 24 * t, 22 - 12 * t, 6 + 24 * t, 21 - 12 * t, colour::white);
    }
    l.base.fillRect(18, 18, 8, 5, kWall);
    l.base.frameRect(18, 18, 8, 5, colour::grey40);
    l.own.fillRect(18, 16.5, 8, 2, colour::owner);
    l.base.line(10, 9, 10, 14, colour::grey20);
    l.own.fillRect(8.5, 7, 3, 2.5, colour::ownerLight);
}

void factory(const Layers& l, bool arms) {
    ground(l.base, kYard);
    l.base.fillRect(5, 14, 22, 9, kWall);
    l.base.frameRect(5, 14, 22, 9, colour::grey40);
    l.base.fillRect(22, 5, 3, 9, arms ? colour::grey40 : Rgb{168, 80, 64});
    std::vector<Pt> saw;
    for (int i = 0; i < 4; ++i) {
        // Four teeth of 5.5 units make 22, the exact width of the hall. Each rises straight at its
        // left and slopes down to y 14 where the next begins, so the points join into one outline.
        const double x = 5 + i * 5.5;
        saw.insert(saw.end(), {{x, 14}, {x, 10}, {x + 5.5, 14}});
    }
    l.own.fillPolygon(saw, colour::owner);
    l.own.polyline(saw, colour::ownerDark);
    l.base.fillCircle(24, 4, 1.6, colour::grey70);
    if (arms) {
        l.base.fillRect(8, 18, 7, 3, colour::grey20);
        l.base.fillRect(13, 18.8, 6, 1.2, colour::grey20);
    } else {
        l.base.fillRect(8, 17, 3, 4, colour::grey55);
        l.base.fillRect(14, 17, 3, 4, colour::grey55);
    }
}

void port(const Layers& l, bool naval) {
    ground(l.base, kYard);
    // The water has to come before the quay and the house, which are painted over it. Its edge
    // lies at about y 16.5 where the quay begins, so the quay starts on land at 14 and reaches out
    // to 26.
    l.base.fillPolygon({{0, 18}, {32, 14}, {32, 32}, {0, 32}}, kWater);
    l.base.fillRect(12, 14, 4, 12, kConcrete);
    l.base.frameRect(12, 14, 4, 12, colour::grey40);
    l.base.fillRect(4, 10, 7, 6, kWall);
    l.base.frameRect(4, 10, 7, 6, colour::grey40);
    l.own.fillRect(4, 8.5, 7, 2, colour::owner);
    if (naval) {
        l.base.fillPolygon({{18, 21}, {29, 21}, {27, 24}, {19, 24}}, colour::grey40);
        l.own.fillRect(22, 18, 3, 3, colour::ownerLight);
    } else {
        l.base.line(22, 9, 22, 19, colour::grey20);
        l.base.line(22, 9, 28, 12, colour::grey20);
        l.own.fillRect(18, 18, 6, 3, colour::ownerLight);
    }
}

void base(const Layers& l, bool supply) {
    ground(l.base, kYard);
    l.base.frameRect(4, 9, 24, 15, colour::grey40);
    if (supply) {
        // Crates 5 wide at steps of 6 leave a gap of one unit, and the three fill x 7 to 24,
        // inside the fence.
        for (int i = 0; i < 3; ++i) {
            l.base.fillRect(7 + i * 6, 17, 5, 5, {176, 136, 80});
            l.base.frameRect(7 + i * 6, 17, 5, 5, kEarth);
        }
        l.own.fillRect(7, 13, 11, 3, colour::owner);
    } else {
        l.base.fillRect(7, 14, 10, 7, kWall);
        l.base.frameRect(7, 14, 10, 7, colour::grey40);
        l.own.fillRect(7, 12.5, 10, 2, colour::owner);
        l.base.fillRect(19, 18, 6, 3, {96, 112, 72});
    }
    flag(l, 24, 6, 0.9);
}

void oilField(const Layers& l) {
    ground(l.base, {184, 168, 120});
    l.base.polyline({{9, 24}, {13, 6}, {17, 24}}, colour::grey20);
    l.base.line(10, 18, 16, 18, colour::grey20);
    l.base.line(11, 12, 15, 12, colour::grey20);
    // The circle gives the tank its domed top and the rectangle, as wide as the circle and
    // starting at its middle, gives the straight sides.
    l.own.fillCircle(23, 19, 4, colour::owner);
    l.own.fillRect(19, 19, 8, 4, colour::owner);
    l.base.fillEllipse(23, 23, 4, 1, colour::grey40);
}

void offices(const Layers& l) {
    ground(l.base, kYard);
    block(l, 6, 6, 6, 18);
    block(l, 14, 10, 6, 14);
    block(l, 21, 13, 6, 11);
    l.own.fillRect(6, 5, 6, 2, colour::owner);
    l.own.fillRect(14, 9, 6, 2, colour::owner);
    l.own.fillRect(21, 12, 6, 2, colour::owner);
}

void power(const Layers& l, bool fuel) {
    ground(l.base, kYard);
    if (!fuel) {
        l.base.fillPolygon({{6, 24}, {8, 16}, {7, 9}, {15, 9}, {14, 16}, {16, 24}}, kConcrete);
        l.base.framePolygon({{6, 24}, {8, 16}, {7, 9}, {15, 9}, {14, 16}, {16, 24}}, colour::grey40);
        l.base.fillEllipse(11, 7, 4, 2, colour::grey85);
    }
    // Without the cooling tower the dome moves to the middle of the tile. The owner's cap and the
    // mark below use the same choice of 16 or 23 and must move with it.
    l.base.fillEllipse(fuel ? 16 : 23, 19, 6, 5, kWall);
    l.base.frameEllipse(fuel ? 16 : 23, 19, 6, 5, colour::grey40);
    l.own.fillEllipse(fuel ? 16 : 23, 16, 5, 2.5, colour::owner);
    // the three-bladed radiation mark
    const double cx = fuel ? 16 : 23, cy = 20;
    for (int i = 0; i < 3; ++i) {
        // The blades are 120 degrees apart, the first pointing up. Each spreads 0.45 radians to
        // either side, about 52 degrees in all, which leaves wider gaps between them.
        const double a = -M_PI / 2 + i * 2 * M_PI / 3;
        l.base.fillPolygon({{cx, cy},
                            {cx + 3 * std::cos(a - 0.45), cy + 3 * std::sin(a - 0.45)},
                            {cx + 3 * std::cos(a + 0.45), cy + 3 * std::sin(a + 0.45)}},
                           {224, 184, 32});
    }
}

void shelter(const Layers& l) {
    ground(l.base, kGrassGround);
    l.base.fillEllipse(16, 20, 11, 7, kConcrete);
    l.base.fillRect(5, 20, 22, 4, kGrassGround);
    l.base.fillRect(12, 16, 8, 4, colour::grey20);
    l.own.fillEllipse(16, 14, 7, 1.5, colour::owner);
}

void fortress(const Layers& l) {
    ground(l.base, kGrassGround);
    l.base.fillRect(6, 12, 20, 12, {160, 150, 130});
    l.base.frameRect(6, 12, 20, 12, colour::grey40);
    for (double x = 6; x < 26; x += 4) l.base.fillRect(x, 10, 2, 2, {160, 150, 130});
    l.base.fillRect(14, 18, 4, 6, colour::grey20);
    l.own.fillRect(6, 12, 20, 1.5, colour::owner);
    flag(l, 16, 2, 1.0);
}

void dam(const Layers& l) {
    ground(l.base, kGrassGround);
    // The three bands meet at y 13 and 19, with the wall between the upper and the lower water; a
    // change to one edge needs the same change in its neighbour.
    l.base.fillRect(0, 4, 32, 9, kWater);
    l.base.fillRect(0, 19, 32, 13, {96, 156, 216});
    l.base.fillRect(0, 13, 32, 6, kConcrete);
    for (double x = 4; x < 30; x += 6) l.base.fillRect(x, 14, 3, 4, colour::grey40);
    l.own.fillRect(0, 12, 32, 1.5, colour::owner);
}

void missileBase(const Layers& l) {
    ground(l.base, kYard);
    l.base.fillCircle(11, 19, 5, kConcrete);
    l.base.fillCircle(11, 19, 3, colour::grey20);
    l.base.fillPolygon({{20, 24}, {20, 10}, {22, 6}, {24, 10}, {24, 24}}, colour::grey85);
    l.base.framePolygon({{20, 24}, {20, 10}, {22, 6}, {24, 10}, {24, 24}}, colour::grey40);
    l.own.fillRect(20, 13, 4, 3, colour::owner);
    l.own.fillPolygon({{19, 24}, {20, 20}, {20, 24}}, colour::owner);
    l.own.fillPolygon({{25, 24}, {24, 20}, {24, 24}}, colour::owner);
}

void temporaryBase(const Layers& l) {
    ground(l.base, kGrassGround);
    l.base.fillPolygon({{5, 23}, {12, 13}, {19, 23}}, kCanvas);
    l.base.framePolygon({{5, 23}, {12, 13}, {19, 23}}, kEarth);
    l.base.fillPolygon({{10, 23}, {12, 19}, {14, 23}}, colour::grey20);
    l.base.fillRect(20, 19, 7, 4, {176, 136, 80});
    // The cloth of this flag is all that the owner's tile gets for this kind.
    flag(l, 23, 9, 0.9);
}

void bridgeGround(const Layers& l) {
    // The deck comes from the bridge sheets; this is the river it spans.
    ground(l.base, kGrassGround);
    // The river always runs from west to east, since no direction of the bridge reaches this
    // function.
    l.base.fillRect(0, 9, 32, 14, kWater);
    l.base.line(0, 9, 32, 9, {96, 136, 72});
    l.base.line(0, 22, 32, 22, {96, 136, 72});
    l.own.fillRect(1, 5, 3, 2, colour::owner);
    l.own.fillRect(28, 25, 3, 2, colour::owner);
}

void generic(const Layers& l) {
    ground(l.base, kYard);
    block(l, 9, 11, 14, 12);
    l.own.fillRect(9, 9.5, 14, 2, colour::owner);
}

// Related kinds share a function and differ by its second argument. There is no default, so a
// value without a case would leave both tiles as they were.
void drawKind(const Layers& l, BuildingKind kind) {
    switch (kind) {
    case BuildingKind::Capital: capital(l); break;
    // Drawn as an intact city here; the ruin comes from drawBuilding, which wrecks this kind even
    // when it isn't marked as destroyed.
    case BuildingKind::RuinedCapital:
        city(l, 2);
        break;
    case BuildingKind::City: city(l, 2); break;
    case BuildingKind::Town: city(l, 1); break;
    case BuildingKind::Airport: airport(l, false); break;
    case BuildingKind::Heliport: airport(l, true); break;
    case BuildingKind::Factory: factory(l, false); break;
    case BuildingKind::ArmsFactory: factory(l, true); break;
    case BuildingKind::Port: port(l, false); break;
    case BuildingKind::NavalPort: port(l, true); break;
    case BuildingKind::SupplyBase: base(l, true); break;
    case BuildingKind::ArmyBase: base(l, false); break;
    case BuildingKind::OilField: oilField(l); break;
    case BuildingKind::Offices: offices(l); break;
    case BuildingKind::PowerPlant: power(l, false); break;
    case BuildingKind::FuelPlant: power(l, true); break;
    case BuildingKind::Shelter: shelter(l); break;
    case BuildingKind::Fortress: fortress(l); break;
    case BuildingKind::Dam: dam(l); break;
    case BuildingKind::MissileBase: missileBase(l); break;
    case BuildingKind::TemporaryBase: temporaryBase(l); break;
    case BuildingKind::Bridge: bridgeGround(l); break;
    case BuildingKind::Generic: generic(l); break;
    }
}

// Darkens a drawn tile and scatters debris and scorch over it.
void wreck(Canvas& c, int seed) {
    // The darkening comes before the scorch and debris so that those keep their own colours.
    // Pixels of the key colour are passed over, as shading them would turn them into ordinary
    // ones.
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (c.at(x, y) != kKey) c.set(x, y, shade(mix(c.at(x, y), colour::grey40, 35), 70));
    const Pen p(c, 0, 0, c.width() / 32.0);
    p.fillEllipse(11, 19, 4, 2, colour::grey20);
    p.fillEllipse(20, 16, 3.5, 2, colour::grey20);
    for (int i = 0; i < 10; ++i) {
        // The seed is the number of the building's kind, passed on so that the pieces can lie
        // differently from kind to kind. They spread from (6, 11), wider across than down.
        const double x = 6 + scatter(i, 1, seed, 20), y = 11 + scatter(i, 2, seed, 12);
        p.fillRect(x, y, 2, 1.5, i % 2 ? colour::grey55 : Rgb{120, 80, 56});
    }
}

}  // namespace

// Both tiles must have the same size, because the scale is taken from the base tile alone. The
// owner's tile isn't cleared first, so what it already holds stays unless the building is
// destroyed.
void drawBuilding(Canvas& baseTile, Canvas& ownerTile, BuildingKind kind, bool destroyed) {
    const double s = baseTile.width() / 32.0;
    Layers l{Pen(baseTile, 0, 0, s), Pen(ownerTile, 0, 0, s)};
    drawKind(l, kind);
    // Only the base tile is wrecked. A ruined capital that isn't destroyed therefore keeps the
    // owner's roof strips from city.
    if (kind == BuildingKind::RuinedCapital || destroyed) wreck(baseTile, int(kind));
    if (destroyed) {
        // Only a torn flag is left of the owner's colours.
        Canvas torn(ownerTile.width(), ownerTile.height());
        const Pen t(torn, 0, 0, s);
        t.fillPolygon({{24, 6}, {29, 7}, {27, 8.5}, {29, 10}, {24, 9.5}}, colour::owner);
        t.line(24, 6, 24, 14, colour::grey20);
        t.fillEllipse(10, 12, 4, 2.5, colour::grey20);
        t.fillEllipse(13, 9, 3, 2, colour::grey40);
        // Replaces the whole owner's tile, dropping every roof and strip that drawKind put there.
        // The torn flag's pole is in this tile too, unlike the one flag draws.
        ownerTile = torn;
    }
    maskToHex(baseTile);
    maskToHex(ownerTile);
}

void drawBridge(Canvas& cell, int way, BridgeStyle style, bool ownerColoured, bool destroyed) {
    const Pen p(cell, 0, 0, cell.width() / 32.0);
    // The sides each way leaves by, as the game's connection table has them
    // (three straight ways, then six bends), and the middle of each side of
    // the 32-unit cell: west, south-west, south-east, east, north-east,
    // north-west.
    static const int kWaySides[kBridgeWays] = {0x12, 0x24, 0x09, 0x22, 0x11, 0x28, 0x14, 0x0A, 0x05};
    // Entry n belongs to bit n of the masks above: 0x12 has bits 1 and 4, south-west and
    // north-east, a straight way, while 0x22 has bits 1 and 5, a bend from south-west to
    // north-west. The order of the two tables must stay in step.
    static const Pt kSideMiddles[6] = {{0, 16}, {8, 28}, {24, 28}, {32, 16}, {24, 4}, {8, 4}};
    const Rgb rail = ownerColoured ? colour::owner : colour::grey20;
    const Rgb deck = style == BridgeStyle::Pontoon ? Rgb{140, 120, 88} : colour::grey55;
    // A way outside the table is drawn as way 0, so the lookup can't run past the end.
    const int sides = kWaySides[way >= 0 && way < kBridgeWays ? way : 0];
    // Each side's half of the deck runs from the middle of the cell (u 0)
    // out to the middle of that side; a broken bridge lacks the part near
    // the middle.
    for (int side = 0; side < 6; ++side) {
        if (!(sides >> side & 1)) continue;
        const double dx = kSideMiddles[side].x - 16, dy = kSideMiddles[side].y - 16;
        const double length = std::sqrt(dx * dx + dy * dy);
        const double ca = dx / length, sa = dy / length;
        // u counts outwards along the half deck and v across it, both in units. For the east side
        // the direction is (1, 0), so at(16, 3) is (32, 19), on the cell's right edge.
        auto at = [&](double u, double v) { return Pt{16 + u * ca - v * sa, 16 + u * sa + v * ca}; };
        auto quad = [&](double u0, double u1, double v0, double v1) {
            return std::vector<Pt>{at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v1)};
        };
        // An intact half starts 3 units behind the middle, so that two halves also join without a
        // hole in a bend. A destroyed one starts 5 units out, clear of the rubble's radius of 2.5.
        const double u0 = destroyed ? 5 : -3, u1 = length;
        p.fillPolygon(quad(u0, u1, -3, 3), deck);
        // The rails overlap the deck by 0.2 units and are painted after it, so no gap shows
        // between them.
        p.fillPolygon(quad(u0, u1, -4, -2.8), rail);
        p.fillPolygon(quad(u0, u1, 2.8, 4), rail);
        // The floats are wider than the deck and go over it and the rails. On an intact east side
        // they start at u -1, 5 and 11.
        if (style == BridgeStyle::Pontoon)
            for (double u = u0 + 2; u < u1; u += 6) p.fillPolygon(quad(u, u + 3, -5, 5), colour::grey40);
        // Starting at 0 or later keeps the braces out of the overlap in the middle, and only whole
        // ones are drawn. An intact east side, 16 long, gets four; a slanting one, about 14.4
        // long, gets three.
        if (style == BridgeStyle::Truss)
            for (double u = std::max(u0, 0.0); u + 4 <= u1; u += 4) {
                const Pt a = at(u, -3.4), b = at(u + 4, 3.4);
                p.line(a.x, a.y, b.x, b.y, colour::grey20);
            }
    }
    // The halves overlap in the middle; a broken bridge leaves rubble there.
    if (destroyed) p.fillCircle(16, 16, 2.5, colour::grey40);
}
