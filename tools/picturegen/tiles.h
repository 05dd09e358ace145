// Hex tiles: terrain, facilities and bridges, each drawn into a d x d cell in
// a 32-unit design.
#pragma once

#include "canvas.h"
#include "terrain.h"

void drawTerrainTile(Canvas& tile, const TerrainLook& look, int seed);

// The bridge deck laid over a bridge facility's tile in the 16-pixel
// terrain sheet: a west-east deck, key colour elsewhere.
void drawBridgeDeck(Canvas& tile);

// A facility in two layers: `base` the ground and the building in fixed
// colours, `ownerPart` (key colour elsewhere) the roofs and flags drawn in the
// neutral owner blue that the game rotates to the owner's colour.
// `destroyed` draws the wrecked form instead.
void drawBuilding(Canvas& base, Canvas& ownerPart, BuildingKind kind, bool destroyed);

enum class BridgeStyle { Girder, Pontoon, Truss };
// A bridge deck along hex axis `axis` (0 west-east, 1 southwest-northeast,
// 2 southeast-northwest). `ownerColoured` draws the railings in the owner
// blue, otherwise grey.
// A bridge deck along way 0-8 (the facility's direction byte - 1).
constexpr int kBridgeWays = 9;
void drawBridge(Canvas& cell, int way, BridgeStyle style, bool ownerColoured, bool destroyed);
