// A battle's scene records turned into a fight and painted frame by frame
// on real layers, as the player's worker would, without its clock.
#pragma once

#include "game/battleanim/realfightscene.h"

#include <memory>
#include <string>

struct PaintedFight {
    RealFightState state;
    RealFightSide sides[2];
    RealFightSpriteStore sprites;
    std::unique_ptr<RealFightLayer> layers[2];
    RealFightScene scene;

    // Sets the fight up and loads its pictures; the first failure, if any.
    std::string setUp(const VNQCRealFightData& records, const BattleSceneSide (&shown)[2])
    {
        state.setUpFight(records, shown, sides);
        int frameSlot = -1;
        loadFightSprites(sprites, state, sides, shown[0].night != 0, frameSlot);
        for (int s = 0; s < 2; ++s) layers[s] = std::make_unique<RealFightLayer>(s);
        scene.state = &state;
        scene.sides = sides;
        scene.sprites = &sprites;
        scene.frameSprite = frameSlot;
        scene.layers[0] = layers[0].get();
        scene.layers[1] = layers[1].get();
        return sprites.failures().empty() ? std::string() : sprites.failures().front();
    }
    void paint(int frame)
    {
        for (int s = 0; s < 2; ++s) paintFightSide(scene, frame, s, frame / kFramesPerSlot);
    }
    // Members present at the start that have gone down.
    int down(int side) const
    {
        int n = 0;
        for (int m = 0; m < kFightMembers; ++m) n += sides[side].aliveAtStart[m] && sides[side].hitsToDestroy[m] <= 0;
        return n;
    }
};
