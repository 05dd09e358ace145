// The scene painters of the battle animation: for every frame and side they
// draw the side's panel into its layer: the background, the unit (ten
// members of a formation or one large body), the fire of its weapon, the
// opponent's shots arriving, the hit bookkeeping that decides who goes down
// when, the fading wreck with its explosion and the names. Everything is
// placed as the defender (side 1) sees it; the primitives mirror the
// attacker's pictures. They run on the player's worker inside its lock.
#pragma once

#include "game/battleanim/realfightpanels.h"
#include "game/battleanim/realfightsound.h"
#include "game/battleanim/realfightsprite.h"
#include "game/battleanim/realfightstate.h"

#include <cstdint>

// What the painters work on: the fight, both sides, the sprites, both
// layers, the cue player (null: silent) and the category icon sheet (null:
// no icon).
struct RealFightScene {
    RealFightState* state = nullptr;
    RealFightSide* sides = nullptr;  // two
    const RealFightSpriteStore* sprites = nullptr;
    RealFightLayer* layers[2] = {};
    RealFightSoundPlayer* sound = nullptr;
    int frameSprite = -1;
    HBITMAP iconSheet = nullptr;
};

// One worker pass for a side: the programme's action of the slot decides
// between nothing, the empty panel and the painter of the unit kind with
// the names (and the strike from above against weapon kind 83).
void paintFightSide(RealFightScene& scene, int frame, int side, int slot);

// The painter of a unit kind; false for kinds that draw only the names.
bool paintUnitScene(RealFightScene& scene, int frame, int side, int slot);
void paintEmptyPanel(RealFightScene& scene, int side);
void paintSideTexts(RealFightScene& scene, int side, int frame);

// ---- Primitives: cells of the store's sheets into a side's layer ----
int panelWidth(const RealFightScene& scene, int side);
void drawPanelBackground(RealFightScene& scene, int frame, int side, int scroll, int water, int which);
void drawUnitSprite(RealFightScene& scene, int slot, int x, int y, int sizeClass, int cell, int side, int sink);
void drawUnitSpriteFaded(RealFightScene& scene, int slot, int x, int y, int sizeClass, int cell, int side, int level,
                         int sink);
void drawSpriteCell(RealFightScene& scene, int slot, int x, int y, int w, int h, int srcX, int srcY, int side);
void drawSpriteCellBlended(RealFightScene& scene, int slot, int x, int y, int w, int h, int srcX, int srcY, int level,
                           int side);

// ---- Weapon fire, incoming shots and effects ----
void drawWeaponFire(RealFightScene& scene, int t, int side, int x, int y, int sizeClass, int member);
bool drawIncomingShot(RealFightScene& scene, int t, int side, int cx, int cy, int sizeClass, int hits, int shooter,
                      int diving);
void markFlashFrame(RealFightScene& scene, int side, int frame);
void drawIncomingMissile(RealFightScene& scene, int t, int side, int x, bool big);
void drawStrikeFromAbove(RealFightScene& scene, int a, int side);
void playBodyExplosion(RealFightScene& scene, int t, int side, int x, int y, bool tenCopies);
void playTallBurst(RealFightScene& scene, int t, int side, int x, int y);
void playWideBurst(RealFightScene& scene, int t, int side, int x, int y);
void playMemberExplosion(RealFightScene& scene, int t, int side, int x, int y, int small);
void playSmallMemberExplosion(RealFightScene& scene, int t, int side, int x, int y, int small);
void playWideMemberExplosion(RealFightScene& scene, int t, int side, int x, int y, int small);
void playImpactSplash(RealFightScene& scene, int t, int side, int x, int y);

// Cue bits of a member's cueFlags.
enum FightCueFlag { CueFlagFire = 1, CueFlagLaunch = 2, CueFlagImpact = 4 };
