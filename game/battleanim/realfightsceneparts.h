// Small helpers shared by the scene painters and the fire and hit effects.
#pragma once

#include "game/battleanim/realfightscene.h"

#include <algorithm>

namespace fightscene {

inline RealFightSide& own(RealFightScene& scene, int side) { return scene.sides[side]; }
inline RealFightSide& other(RealFightScene& scene, int side) { return scene.sides[1 - side]; }

inline int action(const RealFightScene& scene, int side, int slot)
{
    return slot >= 0 && slot < kProgrammeSlots ? scene.state->programme[side][slot] : SlotNone;
}

inline const RealFightSprite* sheet(const RealFightScene& scene, int slot)
{
    return scene.sprites ? scene.sprites->loadedAt(slot) : nullptr;
}

inline void cue(RealFightScene& scene, int side, int slot)
{
    if (scene.sound) scene.sound->play(scene.sides[side], side, slot);
}

// A value of the size-0 cell at the member's size class, rounded.
inline int scaled(int v, int sizeClass) { return (v * scalePercent(sizeClass) + 50) / 100; }

// The two fades of smoke trails: A from 16 at t 15 to nothing at t 33, B
// from 16 at t 15 to nothing at t 27.
inline int fadeA(int t) { return t <= 15 ? 16 : std::max(0, (15 - t) * 2 / 3 + 12); }
inline int fadeB(int t) { return t < 16 ? 16 : t < 28 ? 27 - t : 0; }

}  // namespace fightscene
