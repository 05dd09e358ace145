/*
 * Turns a unit-type code into one of two pictures, a framed map symbol or a coloured silhouette.
 * Both entry points ignore codes outside the table, wrap the cell in a Pen that scales a 32-unit
 * design box to the cell size, and look the code up in kUnits. An icon is just the silhouette of
 * the entry's look. A symbol gets a frame chosen by domain, then a mark chosen by domain and look,
 * with a shrunken silhouette where no abstract mark exists. No state is kept between calls, but
 * later shapes paint over earlier ones, so the order of drawing calls matters.
 */
#include "symbols.h"

#include "colours.h"
#include "draw.h"

#include <cmath>

namespace {

// Chooses the frame of a map symbol and the way its mark is made. Heli and Missile share the dome
// of Air but get marks of their own.
enum class Domain { Air, Heli, Land, Sea, Sub, Missile };

// Several codes may share one look: codes 1 and 2 are both Fighter, and a deployed form has the
// look of its travelling form.
enum class Look {
    Fighter, Interceptor, Attack, Vtol, Bomber, Electronic, EarlyWarning, ReconPlane, PatrolPlane, Transport, Tanker,
    MissileInterceptor,
    AttackHeli, TransportHeli, HeavyHeli, ReconHeli, PatrolHeli,
    Tank, InfantryVehicle, Carrier, ReconCar, TankDestroyer, SpGun, TowedGun, Rocket, GroundMissile, AaGun, TowedAa,
    SpSam, Sam, ShipMissile, Ballistic, Warhead, Radar, SupplyTruck, Infantry, Engineer, Headquarters,
    Battleship, AegisCruiser, Cruiser, AegisDestroyer, Destroyer, Frigate, Corvette, MissileBoat, AircraftCarrier,
    HeliCarrier, LandingShip, Hovercraft, Freighter, SupplyShip, Submarine, MissileSubmarine, MidgetSubmarine,
    CivilPerson, CivilBus
};

// Neither member has a default of its own, so an entry missing from the end of kUnits would
// silently become Air and Fighter, the first enumerators. One entry too many fails to compile.
struct UnitLook {
    Domain domain;
    Look look;
};

// Indexed by unit-type code; 57..63 are the deployed forms of codes 25, 27,
// 29, 31, 32, 33 and 35, 64 and 65 the civil forms of codes 37 (people) and
// 21 (buses).
const UnitLook kUnits[kUnitCodeCount] = {
    {Domain::Air, Look::Interceptor}, {Domain::Air, Look::Fighter}, {Domain::Air, Look::Fighter},
    {Domain::Air, Look::Attack}, {Domain::Air, Look::Vtol}, {Domain::Air, Look::Bomber},
    {Domain::Air, Look::Electronic}, {Domain::Air, Look::EarlyWarning}, {Domain::Air, Look::ReconPlane},
    {Domain::Air, Look::PatrolPlane}, {Domain::Air, Look::Transport}, {Domain::Air, Look::Tanker},
    {Domain::Air, Look::MissileInterceptor},
    {Domain::Heli, Look::AttackHeli}, {Domain::Heli, Look::TransportHeli}, {Domain::Heli, Look::HeavyHeli},
    {Domain::Heli, Look::ReconHeli}, {Domain::Heli, Look::PatrolHeli}, {Domain::Heli, Look::PatrolHeli},
    {Domain::Land, Look::Tank}, {Domain::Land, Look::InfantryVehicle}, {Domain::Land, Look::Carrier},
    {Domain::Land, Look::ReconCar}, {Domain::Land, Look::TankDestroyer}, {Domain::Land, Look::SpGun},
    {Domain::Land, Look::TowedGun}, {Domain::Land, Look::Rocket}, {Domain::Land, Look::GroundMissile},
    {Domain::Land, Look::AaGun}, {Domain::Land, Look::TowedAa}, {Domain::Land, Look::SpSam},
    {Domain::Land, Look::Sam}, {Domain::Land, Look::ShipMissile}, {Domain::Land, Look::Ballistic},
    {Domain::Missile, Look::Warhead}, {Domain::Land, Look::Radar}, {Domain::Land, Look::SupplyTruck},
    {Domain::Land, Look::Infantry}, {Domain::Land, Look::Engineer}, {Domain::Land, Look::Headquarters},
    {Domain::Sea, Look::Battleship}, {Domain::Sea, Look::AegisCruiser}, {Domain::Sea, Look::Cruiser},
    {Domain::Sea, Look::AegisDestroyer}, {Domain::Sea, Look::Destroyer}, {Domain::Sea, Look::Frigate},
    {Domain::Sea, Look::Corvette}, {Domain::Sea, Look::MissileBoat}, {Domain::Sea, Look::AircraftCarrier},
    {Domain::Sea, Look::HeliCarrier}, {Domain::Sea, Look::LandingShip}, {Domain::Sea, Look::Hovercraft},
    {Domain::Sea, Look::Freighter}, {Domain::Sea, Look::SupplyShip},
    {Domain::Sub, Look::Submarine}, {Domain::Sub, Look::MissileSubmarine}, {Domain::Sub, Look::MidgetSubmarine},
    // deployed forms: the same branch, drawn dug in (see `deployed`)
    {Domain::Land, Look::TowedGun}, {Domain::Land, Look::GroundMissile}, {Domain::Land, Look::TowedAa},
    {Domain::Land, Look::Sam}, {Domain::Land, Look::ShipMissile}, {Domain::Land, Look::Ballistic},
    {Domain::Land, Look::Radar},
    {Domain::Land, Look::CivilPerson}, {Domain::Land, Look::CivilBus},
};

// Tests the code because the look can't tell the forms apart: 25 and 57 are both TowedGun. Only
// the map symbols ask this, so the icons of 25 and 57 are identical.
bool deployed(int code) { return code >= 57 && code <= 63; }

// Ink draws outlines and marks, kFill the inside of a frame, kBody the silhouettes, and kBodyDark
// the edges and details that must stand out from a body.
const Rgb kInk = colour::black;
const Rgb kFill = colour::ownerLight;
const Rgb kBody = colour::owner;
const Rgb kBodyDark = colour::ownerDark;

// --- silhouettes, in a 32-unit box -------------------------------------------------

void jet(const Pen& p, double span, double length, double sweep, Rgb body) {
    // The plane points up and is centred on (16, 16). A Fighter with span 20, length 26 and sweep
    // 4 has its nose at y 3, its tail at y 29, and wingtips at x 6 and 26 between y 20 and 22.
    const double cx = 16, nose = 16 - length / 2, tail = 16 + length / 2;
    // The points run from the nose down the right side and back up the left in mirror order, so a
    // change to one side needs its twin on the other. Fuselage and tailplane widths are fixed;
    // only span, length and sweep vary.
    p.fillPolygon({{cx, nose}, {cx + 1.5, nose + 4}, {cx + 1.5, 16 - 1}, {cx + span / 2, 16 + sweep},
                   {cx + span / 2, 16 + sweep + 2}, {cx + 1.5, 16 + 3}, {cx + 1.5, tail - 3}, {cx + 4.5, tail},
                   {cx - 4.5, tail}, {cx - 1.5, tail - 3}, {cx - 1.5, 16 + 3}, {cx - span / 2, 16 + sweep + 2},
                   {cx - span / 2, 16 + sweep}, {cx - 1.5, 16 - 1}, {cx - 1.5, nose + 4}},
                  body);
}

// Side view with the cabin on the left and the tail boom on the right. The second rotor of a twin
// sits at y 11, above the main one at 12.5, so the two lines stay apart. The window comes last
// because the cabin would cover it.
void rotorcraft(const Pen& p, Rgb body, bool twin) {
    p.fillEllipse(14, 18, 7, 4, body);
    p.fillRect(19, 17, 10, 2, body);
    p.fillRect(27, 14, 2, 5, body);
    p.line(3, 12.5, 27, 12.5, kInk, 1.2);
    p.line(14, 13, 14, 14.5, kInk);
    if (twin) {
        p.line(10, 11, 30, 11, kInk, 1.2);
        p.line(26, 11, 26, 15, kInk);
    }
    p.line(9, 23, 19, 23, kInk);
    p.fillEllipse(10, 17, 2, 1.5, colour::grey85);
}

// Here y is the top of a band 4 units high, so callers pass the bottom edge of the hull. Wheels
// start 2 units in and step by 3.5: with x 5 and w 22 they fall at 7, 10.5, 14, 17.5, 21 and 24.5,
// and the next, 28, is past the limit of 26.
void tracks(const Pen& p, double x, double y, double w) {
    p.fillRect(x, y, w, 4, colour::grey20);
    for (double wx = x + 2; wx < x + w - 1; wx += 3.5) p.fillCircle(wx, y + 2, 1.3, colour::grey55);
}

// Unlike tracks, y is the wheel centre. The width is cut into n equal slots with a wheel in the
// middle of each, so n = 1 centres it: x 13 and w 6 give 16.
void wheels(const Pen& p, double x, double y, double w, int n) {
    for (int i = 0; i < n; ++i) p.fillCircle(x + w * (i + 0.5) / n, y, 2.2, colour::grey20);
}

// The dark edge follows the fill, which would otherwise hide it, and keeps the hull distinct from
// turrets and cabs of the same colour.
void hull(const Pen& p, double x, double y, double w, double h, Rgb body) {
    p.fillRect(x, y, w, h, body);
    p.frameRect(x, y, w, h, kBodyDark);
}

// The keel is fixed at y 20 and the deck lies at 20 - height, with the bow reaching 2 units
// further right. Superstructures are placed by hand against that deck, so changing a height means
// moving them too: a Battleship of height 4 has its deck at 16, where its block from 11 to 16
// ends.
void ship(const Pen& p, double len, double height, Rgb body) {
    const double x0 = 16 - len / 2, x1 = 16 + len / 2, y = 20;
    p.fillPolygon({{x0, y - height}, {x1 + 2, y - height}, {x1 - 1, y}, {x0 + 2, y}}, body);
    p.line(x0, y - height, x1 + 2, y - height, kBodyDark);
}

// The hull's top is at y 16 and the sail reaches down to 16.5, an overlap that leaves no gap. The
// hump has a fixed place, x 18 to 25, whatever the length, so it needs a long hull.
void sub(const Pen& p, double len, Rgb body, bool missileHump) {
    p.fillEllipse(16, 19, len / 2, 3, body);
    p.fillRect(13, 13.5, 4, 3, body);
    if (missileHump) p.fillRect(18, 15, 7, 2, body);
    p.line(16 - len / 2, 19, 16 + len / 2, 19, kBodyDark);
}

// y0 is the nose tip and y1 the base of the body. The cone is as tall as the body is wide, so y1 -
// y0 must exceed w. Fins add w / 2 on each side and 1.5 below: the Warhead, 5 wide from 3 to 27,
// covers x 11 to 21 and ends at 28.5.
void missile(const Pen& p, double x, double y0, double y1, double w, Rgb body) {
    p.fillRect(x - w / 2, y0 + w, w, y1 - y0 - w, body);
    p.fillPolygon({{x - w / 2, y0 + w}, {x, y0}, {x + w / 2, y0 + w}}, body);
    p.fillPolygon({{x - w / 2, y1}, {x - w, y1 + 1.5}, {x - w / 2, y1 - 2}}, body);
    p.fillPolygon({{x + w / 2, y1}, {x + w, y1 + 1.5}, {x + w / 2, y1 - 2}}, body);
}

// A standing figure 13 units tall with its head at (x, y).
void person(const Pen& p, double x, double y, Rgb body) {
    // All parts share one colour, so small gaps separate them: 1 unit under the head, 0.2 beside
    // the arms and 0.8 between the legs.
    p.fillCircle(x, y, 2, body);
    p.fillRect(x - 2, y + 3, 4, 5.5, body);
    p.fillRect(x - 3.2, y + 3.4, 1, 4, body);
    p.fillRect(x + 2.2, y + 3.4, 1, 4, body);
    p.fillRect(x - 2, y + 8.5, 1.6, 4.5, body);
    p.fillRect(x + 0.4, y + 8.5, 1.6, 4.5, body);
    p.frameRect(x - 2, y + 3, 4, 5.5, kBodyDark);
}

// The picture of a unit kind, filling the 32-unit box.
void silhouette(const Pen& p, Look look, Rgb body) {
    // There is no default, so a compiler can warn about a look without a case; such a look would
    // draw nothing. Details in fixed colours do not follow the body colour passed in.
    switch (look) {
    case Look::Interceptor: jet(p, 16, 26, 3, body); p.fillRect(15, 2, 2, 3, body); break;
    case Look::Fighter: jet(p, 20, 26, 4, body); break;
    case Look::Attack: jet(p, 26, 22, 0, body); break;
    case Look::Vtol: jet(p, 16, 22, 1, body); p.fillCircle(11, 16, 2, kBodyDark); p.fillCircle(21, 16, 2, kBodyDark); break;
    case Look::Bomber: jet(p, 30, 28, 6, body); break;
    case Look::Electronic: jet(p, 22, 26, 3, body); p.polyline({{10, 26}, {13, 23}, {11, 23}, {14, 20}}, kInk); break;
    case Look::EarlyWarning: jet(p, 28, 26, 1, body); p.fillEllipse(16, 18, 6, 2.4, kBodyDark); break;
    case Look::ReconPlane: jet(p, 18, 28, 3, body); p.fillCircle(16, 6, 1.5, kBodyDark); break;
    case Look::PatrolPlane: jet(p, 28, 26, 0, body); p.fillRect(15, 26, 2, 4, kBodyDark); break;
    case Look::Transport: jet(p, 30, 26, 1, body); p.fillRect(14, 6, 4, 20, body); break;
    case Look::Tanker: jet(p, 28, 26, 2, body); p.line(16, 28, 16, 31, kInk); break;
    case Look::MissileInterceptor: jet(p, 18, 24, 3, body); missile(p, 27, 4, 14, 2, kBodyDark); break;
    case Look::AttackHeli: rotorcraft(p, body, false); p.fillRect(5, 19, 5, 1.2, kInk); break;
    case Look::TransportHeli: rotorcraft(p, body, false); break;
    case Look::HeavyHeli: rotorcraft(p, body, true); break;
    case Look::ReconHeli: rotorcraft(p, body, false); p.fillCircle(8, 16, 1.2, kInk); break;
    case Look::PatrolHeli: rotorcraft(p, body, false); p.line(14, 23, 14, 28, kInk); break;
    // Land vehicles are stacked by shared edges: the turret ends at y 16 where the hull starts,
    // and the hull ends at 21 where the tracks start. The gun begins at the turret's right side, x
    // 19.
    case Look::Tank:
        hull(p, 5, 16, 22, 5, body); p.fillRect(10, 12, 9, 4, body); p.line(19, 13.5, 30, 13.5, body, 1.4);
        tracks(p, 5, 21, 22); break;
    case Look::InfantryVehicle:
        hull(p, 5, 14, 22, 7, body); p.fillRect(12, 11, 6, 3, body); p.line(18, 12, 25, 12, body); tracks(p, 5, 21, 22); break;
    case Look::Carrier: hull(p, 5, 13, 22, 8, body); p.fillRect(8, 15, 3, 2, colour::grey85); wheels(p, 5, 22.5, 22, 4); break;
    case Look::ReconCar: hull(p, 7, 15, 18, 6, body); p.fillRect(12, 12, 6, 3, body); wheels(p, 7, 22.5, 18, 3); break;
    case Look::TankDestroyer:
        hull(p, 5, 15, 22, 6, body); p.fillPolygon({{9, 15}, {12, 11}, {20, 11}, {22, 15}}, body);
        p.line(20, 12.5, 30, 12.5, body, 1.4); tracks(p, 5, 21, 22); break;
    // The barrel starts at x 18, inside the turret that ends at 20, so the slanted line joins it
    // without a notch.
    case Look::SpGun:
        hull(p, 5, 15, 22, 6, body); p.fillRect(8, 10, 12, 5, body); p.line(18, 11, 29, 6, body, 1.6); tracks(p, 5, 21, 22); break;
    case Look::TowedGun: p.line(6, 22, 27, 10, body, 2); p.fillPolygon({{4, 24}, {16, 18}, {18, 20}, {6, 26}}, body); wheels(p, 13, 22, 6, 1); break;
    case Look::Rocket:
        hull(p, 5, 16, 22, 5, body); p.fillPolygon({{9, 16}, {22, 8}, {25, 11}, {13, 16}}, body);
        p.line(11, 14, 23, 9, kBodyDark); wheels(p, 5, 22.5, 22, 4); break;
    // Both launchers share one drawing; the waves below the wheels are what tells the ship missile
    // apart.
    case Look::GroundMissile:
    case Look::ShipMissile:
        hull(p, 5, 17, 22, 4, body); missile(p, 16, 5, 15, 3, body); wheels(p, 5, 22.5, 22, 4);
        if (look == Look::ShipMissile) p.polyline({{4, 28}, {8, 26}, {12, 28}, {16, 26}, {20, 28}}, kBody);
        break;
    case Look::AaGun:
        hull(p, 5, 15, 22, 6, body); p.fillRect(11, 11, 9, 4, body); p.line(16, 11, 23, 4, body); p.line(18, 11, 25, 5, body);
        tracks(p, 5, 21, 22); break;
    case Look::TowedAa: p.fillRect(9, 18, 14, 3, body); p.line(14, 18, 22, 7, body, 1.2); p.line(17, 18, 25, 8, body, 1.2); wheels(p, 9, 22, 14, 2); break;
    case Look::SpSam:
        hull(p, 5, 16, 22, 5, body); missile(p, 11, 6, 14, 2.5, body); missile(p, 17, 6, 14, 2.5, body); tracks(p, 5, 21, 22); break;
    case Look::Sam: hull(p, 5, 17, 22, 4, body); p.line(8, 16, 22, 7, body, 3); wheels(p, 5, 22.5, 22, 4); break;
    case Look::Ballistic: hull(p, 3, 18, 26, 4, body); p.line(6, 16, 28, 10, body, 3.2); wheels(p, 3, 23.5, 26, 5); break;
    case Look::Warhead: missile(p, 16, 3, 27, 5, body); break;
    case Look::Radar:
        hull(p, 6, 17, 20, 5, body); p.line(16, 17, 16, 11, kInk);
        p.polyline({{9, 6}, {12, 10}, {16, 11.5}, {20, 10}, {23, 6}}, body, 1.6); wheels(p, 6, 23.5, 20, 3); break;
    case Look::SupplyTruck:
        hull(p, 5, 11, 14, 10, body); p.fillRect(20, 14, 7, 7, body); p.fillRect(22, 15, 3, 2.5, colour::grey85);
        wheels(p, 5, 22.5, 22, 3); break;
    case Look::Infantry: person(p, 8, 8, body); person(p, 16, 10, body); person(p, 24, 8, body); break;
    case Look::Engineer:
        person(p, 10, 9, body); person(p, 19, 9, body); p.line(22, 13, 28, 7, kInk, 1.2); p.fillRect(26, 5, 4, 2, kInk); break;
    case Look::Headquarters:
        p.fillPolygon({{4, 24}, {14, 10}, {24, 24}}, body); p.line(24, 4, 24, 24, kInk); p.fillRect(24, 4, 6, 4, body); break;
    case Look::Battleship:
        ship(p, 26, 4, body); p.fillRect(12, 11, 8, 5, body); p.fillRect(5, 14, 4, 2, kBodyDark); p.fillRect(23, 14, 4, 2, kBodyDark);
        p.line(16, 6, 16, 11, kInk); break;
    // The light panel lies inside the superstructure and must follow it. It is the only difference
    // between the two cruisers, and the destroyers below work the same way.
    case Look::AegisCruiser:
    case Look::Cruiser:
        ship(p, 24, 4, body); p.fillRect(12, 11, 7, 5, body); p.line(15, 7, 15, 11, kInk);
        if (look == Look::AegisCruiser) p.fillRect(13, 12, 2, 2, colour::grey85);
        break;
    case Look::AegisDestroyer:
    case Look::Destroyer:
        ship(p, 22, 3.5, body); p.fillRect(12, 12, 6, 4, body); p.line(15, 8, 15, 12, kInk);
        if (look == Look::AegisDestroyer) p.fillRect(13, 13, 2, 2, colour::grey85);
        break;
    case Look::Frigate: ship(p, 19, 3.5, body); p.fillRect(13, 12, 5, 4, body); p.line(15, 9, 15, 12, kInk); break;
    case Look::Corvette: ship(p, 15, 3, body); p.fillRect(14, 13, 4, 4, body); break;
    case Look::MissileBoat: ship(p, 12, 3, body); p.fillRect(14, 14, 3, 3, body); p.line(10, 16, 14, 14, kInk); break;
    // The flight deck is a plate above the hull, and the island stands on its top edge at y 14.
    case Look::AircraftCarrier:
        ship(p, 26, 3, body); p.fillRect(2, 14, 29, 2, body); p.fillRect(20, 10, 3, 4, body); break;
    case Look::HeliCarrier:
        ship(p, 24, 3.5, body); p.fillRect(3, 13.5, 26, 2, body); p.fillRect(19, 10, 4, 3.5, body); p.fillCircle(9, 12, 1.3, kInk); break;
    case Look::LandingShip: ship(p, 22, 4.5, body); p.fillRect(20, 10, 5, 5.5, body); break;
    // The grey skirt goes down first so that the body box covers its upper part.
    case Look::Hovercraft: p.fillEllipse(16, 19, 11, 3.5, colour::grey40); p.fillRect(7, 12, 18, 6, body); p.fillCircle(22, 11, 2.5, kBodyDark); break;
    case Look::Freighter:
        ship(p, 22, 4.5, body); p.fillRect(21, 10, 4, 5.5, body); p.fillRect(9, 12.5, 10, 3, kBodyDark); break;
    case Look::SupplyShip: ship(p, 22, 4.5, body); p.fillRect(20, 10, 4, 5.5, body); p.line(10, 8, 10, 15.5, kInk); p.line(15, 8, 15, 15.5, kInk); break;
    case Look::Submarine: sub(p, 24, body, false); break;
    case Look::MissileSubmarine: sub(p, 26, body, true); break;
    case Look::MidgetSubmarine: sub(p, 14, body, false); break;
    case Look::CivilPerson: person(p, 11, 9, body); person(p, 21, 9, body); break;
    case Look::CivilBus:
        hull(p, 4, 11, 24, 10, body);
        // Windows start at 6, 11, 16 and 21; the last ends at 24, well inside the hull's right
        // side at 28.
        for (double x = 6; x < 26; x += 5) p.fillRect(x, 13, 3, 3, colour::grey85);
        wheels(p, 4, 22.5, 24, 2);
        break;
    }
}

// --- military map symbols ----------------------------------------------------------

void frameFor(const Pen& p, Domain d) {
    // The frame is filled, so it has to be drawn before any mark. The marks use its coordinates
    // directly, above all the land rectangle from (3, 9) to (29, 24), and must be moved along with
    // it.
    switch (d) {
    case Domain::Land:
        p.fillRect(3, 9, 26, 15, kFill);
        p.frameRect(3, 9, 26, 15, kInk);
        break;
    case Domain::Air:
    case Domain::Heli:
    case Domain::Missile: {
        std::vector<Pt> dome;
        // Twenty-five points trace half an ellipse from (4, 25) over the top at (16, 8) to (28,
        // 25).
        for (int i = 0; i <= 24; ++i) {
            const double a = M_PI * i / 24;
            dome.push_back({16 - 12 * std::cos(a), 25 - 17 * std::sin(a)});
        }
        p.fillPolygon(dome, kFill);
        p.polyline(dome, kInk);
        // The outline stops at the two feet of the arc, so the base needs a line of its own.
        p.line(4, 25, 28, 25, kInk);
        break;
    }
    case Domain::Sea:
        p.fillCircle(16, 16, 12, kFill);
        p.frameEllipse(16, 16, 12, 12, kInk);
        break;
    case Domain::Sub: {
        std::vector<Pt> bowl;
        // The air dome turned upside down: from (4, 8) through the lowest point (16, 25) to (28,
        // 8), with the flat side on top.
        for (int i = 0; i <= 24; ++i) {
            const double a = M_PI * i / 24;
            bowl.push_back({16 - 12 * std::cos(a), 8 + 17 * std::sin(a)});
        }
        p.fillPolygon(bowl, kFill);
        p.polyline(bowl, kInk);
        p.line(4, 8, 28, 8, kInk);
        break;
    }
    }
}

// The strokes run exactly from corner to corner of the land frame.
void xMark(const Pen& p) {
    p.line(3, 9, 29, 24, kInk);
    p.line(3, 24, 29, 9, kInk);
}

// Centred at y 16.5, the middle of the land frame. It separates self-propelled kinds from towed
// ones: SpGun is dot and oval, TowedGun dot and wheels.
void oval(const Pen& p) { p.frameEllipse(16, 16.5, 8, 4, kInk); }
void dot(const Pen& p) { p.fillCircle(16, 16.5, 2.6, kInk); }
// A low arc that starts and ends in the bottom corners of the land frame and peaks at (16, 17).
void dome(const Pen& p) {
    std::vector<Pt> arc;
    for (int i = 0; i <= 12; ++i) arc.push_back({3 + 26.0 * i / 12, 24 - 7 * std::sin(M_PI * i / 12)});
    p.polyline(arc, kInk);
}
// These hang below the frame, from y 24.7 to 28.3, just clear of the deployed bracket's bar at 29.
void towedWheels(const Pen& p) {
    p.frameEllipse(11, 26.5, 1.8, 1.8, kInk);
    p.frameEllipse(21, 26.5, 1.8, 1.8, kInk);
}
// Kept between y 11 and 22 so that it fits the land frame as well as the dome used for missiles.
void upMissile(const Pen& p) {
    p.line(16, 11, 16, 22, kInk);
    p.polyline({{13.5, 14}, {16, 11}, {18.5, 14}}, kInk);
}
void bowtie(const Pen& p) {
    p.fillPolygon({{7, 13}, {16, 17}, {7, 21}}, kInk);
    p.fillPolygon({{25, 13}, {16, 17}, {25, 21}}, kInk);
}

// Builds the mark from shared strokes, so related branches differ by one element: SpSam is Sam
// plus the oval. It expects the land frame to be drawn already.
void landMark(const Pen& p, Look look) {
    switch (look) {
    case Look::Infantry: xMark(p); break;
    case Look::InfantryVehicle: xMark(p); oval(p); break;
    case Look::Tank: oval(p); break;
    case Look::Carrier: oval(p); p.line(8, 21, 24, 21, kInk); break;
    case Look::ReconCar: p.line(3, 24, 29, 9, kInk); oval(p); break;
    case Look::TankDestroyer: p.polyline({{6, 11}, {16, 22}, {26, 11}}, kInk); oval(p); break;
    case Look::SpGun: dot(p); oval(p); break;
    case Look::TowedGun: dot(p); towedWheels(p); break;
    case Look::Rocket: dot(p); p.polyline({{11, 14}, {16, 11}, {21, 14}}, kInk); oval(p); break;
    case Look::GroundMissile: upMissile(p); oval(p); break;
    case Look::AaGun: dome(p); oval(p); break;
    case Look::TowedAa: dome(p); towedWheels(p); break;
    case Look::SpSam: dome(p); upMissile(p); oval(p); break;
    case Look::Sam: dome(p); upMissile(p); break;
    case Look::ShipMissile: upMissile(p); p.polyline({{6, 21}, {9, 19.5}, {12, 21}, {15, 19.5}}, kInk); break;
    case Look::Ballistic: p.fillRect(14.5, 12, 3, 10, kInk); p.fillPolygon({{13.5, 12}, {16, 9.5}, {18.5, 12}}, kInk); break;
    case Look::Radar: p.polyline({{9, 12}, {12, 17}, {16, 19}, {20, 17}, {23, 12}}, kInk); p.line(16, 19, 16, 23, kInk); break;
    case Look::SupplyTruck: p.line(3, 20, 29, 20, kInk); oval(p); break;
    case Look::Engineer:
        p.polyline({{9, 20}, {9, 13}, {23, 13}, {23, 20}}, kInk);
        p.line(16, 13, 16, 20, kInk);
        break;
    // Extends the left edge of the frame down to y 30 as a staff.
    case Look::Headquarters: p.line(3, 9, 3, 30, kInk, 1.5); break;
    case Look::CivilPerson: p.fillCircle(16, 13.5, 2, kInk); p.fillRect(14.5, 16, 3, 5, kInk); break;
    // Of the land looks in kUnits only CivilBus comes here, and it gets its own silhouette, scaled
    // down to fit the frame.
    default: silhouette(p.at(4, 8, 0.75), look, kBody); break;
    }
}

// Indexes kUnits without a check, so the caller must have tested the range.
void drawSymbolDesign(const Pen& p, int code) {
    const UnitLook u = kUnits[code];
    frameFor(p, u.domain);
    switch (u.domain) {
    case Domain::Land:
        landMark(p, u.look);
        if (deployed(code)) {
            // dug in: a firing-position bracket under the frame
            p.polyline({{3, 27}, {3, 29}, {29, 29}, {29, 27}}, kInk);
        }
        break;
    case Domain::Heli:
        // The bow tie alone stands for TransportHeli; the other helicopter looks add one stroke
        // each.
        bowtie(p);
        if (u.look == Look::AttackHeli) p.line(16, 10, 16, 14, kInk);
        if (u.look == Look::HeavyHeli) p.line(10, 23, 22, 23, kInk);
        if (u.look == Look::ReconHeli) p.line(6, 23, 26, 11, kInk);
        if (u.look == Look::PatrolHeli) p.polyline({{10, 23}, {13, 21.5}, {16, 23}, {19, 21.5}, {22, 23}}, kInk);
        break;
    case Domain::Missile:
        // The look is not consulted, since Warhead is the only look in this domain.
        upMissile(p);
        break;
    default:
        // Planes, ships and submarines have no abstract mark. Their silhouette is shrunk to about
        // 21 of the 32 units and drawn in ink, to stand out from the light fill.
        silhouette(p.at(5.5, 6.5, 0.66), u.look, kInk);
        break;
    }
}

}  // namespace

// A code out of range leaves the cell untouched. Dividing by 32.0 keeps the fraction: a 48-pixel
// cell gets scale 1.5, where whole-number division would give 1.
void drawUnitSymbol(Canvas& c, int x, int y, int size, int code) {
    if (code < 0 || code >= kUnitCodeCount) return;
    drawSymbolDesign(Pen(c, x, y, size / 32.0), code);
}

// Paints no frame or background, so whatever the canvas already holds stays visible around the
// figure.
void drawUnitIcon(Canvas& c, int x, int y, int size, int code) {
    if (code < 0 || code >= kUnitCodeCount) return;
    const Pen p(c, x, y, size / 32.0);
    silhouette(p, kUnits[code].look, kBody);
}
