// The ground of one hex on the back buffer: terrain or facility tile,
// bridges, the blending of matching neighbours at 48 pixels, coasts,
// rivers, roads, supply lines and seals.
#include "game/mapview/mapwindow.h"

#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/mapview/mapsurfaces.h"
#include "game/mapview/mapview.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kPillboxType = 50;
constexpr int kBridge57 = 57;
// Facility sheets hold one row per owner, then the same rows again for facilities in state 1.
// Owner 3 is row 3 intact and row 12 destroyed, so an owner must stay below 9 or the two blocks
// would mix.
constexpr int kDestroyedRows = 9;

// Blend groups by terrain type: 1 the open lands, 2 the mountains, 0 none.
int terrainBlendGroup(int type)
{
    if ((type >= 1 && type <= 27) || (type >= 50 && type <= 52) || type == 54 || type == 55) return 1;
    if (type >= 28 && type <= 30) return 2;
    return 0;
}

// The cell in column c and row r of a sheet of d-pixel squares, right and bottom edges exclusive:
// cellRect(48, 2, 1) is {96, 48, 144, 96}. The column comes before the row in every call.
RECT cellRect(int d, int c, int r)
{
    return RECT{c * d, r * d, c * d + d, r * d + d};
}

constexpr int kFrozenRiverClass = 2;

// The ground most of the hex's dry neighbours show (the first of them on a
// tie), or fallback when none is dry.
int dryNeighbourGround(VNQCGame& game, int col, int row, int fallback)
{
    // Six neighbours can show at most six different graphics, so the arrays cannot overflow. Only
    // the first kinds slots are in use.
    int graphics[6] = {}, counts[6] = {}, kinds = 0;
    const int width = game.mapWidth(), height = game.mapHeight();
    for (int i = 0; i < 6; ++i) {
        HexPoint n{};
        hexNeighbour(n, col, row, i, width, height);
        if (n.col < 0) continue;
        const HexCell& next = std::as_const(game).hexCell(n.col, n.row);
        if ((next.river & 0x3F) != 0) continue;
        const int category = game.terrainRecord(game.effectiveTerrainType(n.col, n.row)).category;
        // The range test relies on the river categories standing together in the enum, from
        // TerrainRiver to TerrainFrozenRiver.
        const bool wet = (category >= TerrainRiver && category <= TerrainFrozenRiver) || category == TerrainShallows ||
                         category == TerrainSea;
        if (wet || category == TerrainTemporaryBridge || category >= TerrainBuilding) continue;
        int k = 0;
        while (k < kinds && graphics[k] != next.graphic) ++k;
        // A graphic not met before takes the next slot with a count of zero, and the line below
        // then counts it like a known one.
        if (k == kinds) graphics[kinds++] = next.graphic;
        ++counts[k];
    }
    int best = -1;
    // Slots are in order of first meeting and only a strictly larger count wins. Neighbours
    // showing 5, 7, 7, 5 count two each, and 5 is returned.
    for (int k = 0; k < kinds; ++k)
        if (best < 0 || counts[k] > counts[best]) best = k;
    return best < 0 ? fallback : graphics[best];
}

// The ground under a river picture. Every river hex carries the plain
// ground's graphic, which under a frozen river would draw green banks in
// the snow: a frozen river lies on the ground of its dry neighbours.
int riverGroundGraphic(VNQCGame& game, int col, int row, int graphic)
{
    const HexCell& hex = std::as_const(game).hexCell(col, row);
    // The low six bits of river are the shape, one bit per side, and the bits above them the
    // class. 0x89 is shape 9 (sides 0 and 3) with class 2, which is frozen.
    if ((hex.river & 0x3F) == 0 || (hex.river >> 6) != kFrozenRiverClass) return graphic;
    if (game.terrainRecord(hex.terrainType).category > TerrainFrozenRiver) return graphic;
    return dryNeighbourGround(game, col, row, graphic);
}

// The river a bridge spans, from the river hexes beside it: the sides
// towards them (the water runs straight through where only one side has
// it), 0 when none is beside it. riverClass is the frozen class when one
// of them is frozen, else the class of the first; riverGraphic the plain
// ground graphic that hex carries.
int riverSidesUnderBridge(VNQCGame& game, int col, int row, int& riverClass, int& riverGraphic)
{
    // riverClass and riverGraphic are written only when a river neighbour is found, so the caller
    // may read them only after a result other than 0.
    int sides = 0;
    for (int i = 0; i < 6; ++i) {
        HexPoint n{};
        hexNeighbour(n, col, row, i, game.mapWidth(), game.mapHeight());
        if (n.col < 0) continue;
        const HexCell& next = std::as_const(game).hexCell(n.col, n.row);
        if ((next.river & 0x3F) == 0) continue;
        const int kind = next.river >> 6;
        // The first river neighbour sets both values, and a later one replaces them only by being
        // the first frozen one. Classes 1, 0, 2 in turn give class 2 and the third hex's graphic.
        if (sides == 0 || (kind == kFrozenRiverClass && riverClass != kFrozenRiverClass)) {
            riverClass = kind;
            riverGraphic = next.graphic;
        }
        sides |= 1 << i;
    }
    // Clearing the lowest set bit leaves zero only when a single side is set. Once the opposite
    // side is added, sides has two bits, so no later i can match and add more.
    if (sides != 0 && (sides & (sides - 1)) == 0) {
        for (int i = 0; i < 6; ++i)
            if (sides == 1 << i) sides |= 1 << oppositeDirection(i);
    }
    return sides;
}

}  // namespace

// Paints back to front: one ground picture chosen by the chain of cases, then the neighbour
// blends, then the coasts. Each layer covers the one before, so the order matters. Bridges are
// tested before the strategic screen, so they keep their deck picture there.
void VNQCMapWindow::drawHexTerrain(int x, int y, int col, int row)
{
    VNQCGame* game = theGame();
    const int d = hexSize();
    const int t = game->effectiveTerrainType(col, row);
    const TerrainRecord& terrain = game->terrainRecord(t);
    const HexCell& hex = std::as_const(*game).hexCell(col, row);
    const int g = hex.graphic;
    const int cat = terrain.category;
    const bool fog = view_->isFogged(col, row);
    const int gridRow = game->hexFrameFlag() ? 1 : 0;  // in cells: the framed tiles lie one row lower
    const FacilityRecord* facility = game->facilityAt(col, row);

    // The overlay record keeps the ground and river that were here before the temporary bridge.
    // They are painted first, so that they show around the bridge picture. Without a record only
    // the bridge is drawn.
    if (cat == TerrainTemporaryBridge) {
        const int overlay = game->findOverlayTerrain(col, row);
        if (overlay >= 0) {
            const OverlayTerrainRecord& record = game->overlayTerrain(overlay);
            blitToBack(x, y, fog ? SurfTerrainDim : SurfTerrain, cellRect(d, record.formerGraphic, gridRow));
            drawHexRiver(x, y, col, row, record.formerRiver & 0x3F, record.formerRiver >> 6);
        }
        blitToBack(x, y, fog ? SurfTemporaryBridgesDim : SurfTemporaryBridges, cellRect(d, g, gridRow));
    } else if (cat == TerrainBridge && facility) {
        const int owner = facility->owner + (facility->state == 1 ? kDestroyedRows : 0);
        // The bridge's own picture has one ground, grass and open water
        // across it: over a river it lies on the river's own picture
        // instead, the water running as the river does, and a frozen
        // river on its dry neighbours' ground.
        int riverClass = 0, riverGraphic = 0;
        if (const int sides = riverSidesUnderBridge(*game, col, row, riverClass, riverGraphic)) {
            const int ground =
                riverClass == kFrozenRiverClass ? dryNeighbourGround(*game, col, row, riverGraphic) : riverGraphic;
            blitToBack(x, y, fog ? SurfTerrainDim : SurfTerrain, cellRect(d, ground, gridRow));
            drawHexRiver(x, y, col, row, sides, riverClass);
        } else {
            // Without a river beside it, the bridge's number is itself looked up as a terrain
            // type, and that record's graphic gives the column of the picture.
            const TerrainRecord& ground = game->terrainRecord(terrain.number);
            blitToBack(x, y, fog ? SurfFacilitiesDim : SurfFacilities, cellRect(d, ground.graphic, owner));
        }
        int sheet = 0;
        RECT deck{};
        if (bridgeDeckCell(col, row, sheet, deck)) blitToBack(x, y, sheet, deck);
    } else if (game->isStrategicScreenShown()) {
        if (facility && cat >= TerrainBuilding && facility->intakeLevel > 0) {
            const int32_t* thresholds = game->stockThresholds();
            // Columns 2, 1 and 0 run from well stocked to low. With thresholds 100 and 40, a stock
            // of 70 gives column 1. Terrain with a supplies value of its own is rated by that
            // value instead, against the second pair of thresholds and in row 1.
            int column = facility->stock >= thresholds[0] ? 2 : facility->stock >= thresholds[1] ? 1 : 0;
            int markRow = 0;
            if (terrain.suppliesValue > 0) {
                column = terrain.suppliesValue >= thresholds[2] ? 2 : terrain.suppliesValue >= thresholds[3] ? 1 : 0;
                markRow = 1;
            }
            blitToBack(x, y, SurfStockMarks, cellRect(d, column, markRow));
        } else if (facility && cat >= TerrainBuilding) {
            const int owner = facility->owner + (facility->state == 1 ? kDestroyedRows : 0);
            blitToBack(x, y, SurfFacilities, cellRect(d, g, owner));
        } else {
            blitToBack(x, y, SurfStrategicTerrain, cellRect(d, riverGroundGraphic(*game, col, row, g), gridRow));
        }
    } else if (facility && cat >= TerrainBuilding) {
        const int owner = facility->owner + (facility->state == 1 ? kDestroyedRows : 0);
        blitToBack(x, y, fog ? SurfFacilitiesDim : SurfFacilities, cellRect(d, g, owner));
    } else {
        blitToBack(x, y, fog ? SurfTerrainDim : SurfTerrain, cellRect(d, riverGroundGraphic(*game, col, row, g), gridRow));
    }

    const int group = terrainBlendGroup(t);
    // Blending is done only at the 48-pixel size. The sheet has a column per neighbour graphic and
    // a row per direction, with the framed set six rows lower: direction 2 with frames is row 8.
    if (d == 48 && group > 0) {
        const int width = game->mapWidth(), height = game->mapHeight();
        for (int i = 0; i < 6; ++i) {
            HexPoint n{};
            hexNeighbour(n, col, row, i, width, height);
            if (n.col < 0 || terrainBlendGroup(game->effectiveTerrainType(n.col, n.row)) != group) continue;
            const int ng = std::as_const(*game).hexCell(n.col, n.row).graphic;
            blitToBack(x, y, fog ? SurfBlendDim : SurfBlend, cellRect(d, ng, i + 6 * gridRow));
        }
    }

    const int coast = game->hexOccupancy(col, row).coastMask;
    if (coast) {
        const int sheet = game->isStrategicScreenShown() ? SurfStrategicCoast : fog ? SurfCoastDim : SurfCoast;
        for (int i = 0; i < 6; ++i)
            if (coast & (1 << i)) blitToBack(x, y, sheet, cellRect(d, i, gridRow));
    }
}

// Chooses the sheet and cell of a bridge's deck without drawing it. On false, for a hex that is no
// bridge or has no facility, sheet and cell are left untouched.
bool VNQCMapWindow::bridgeDeckCell(int col, int row, int& sheet, RECT& cell)
{
    VNQCGame* game = theGame();
    const int t = game->effectiveTerrainType(col, row);
    const TerrainRecord& terrain = game->terrainRecord(t);
    const FacilityRecord* facility = game->facilityAt(col, row);
    if (terrain.category != TerrainBridge || !facility) return false;
    const int d = hexSize();
    const bool fog = view_->isFogged(col, row);
    const int owner = facility->owner + (facility->state == 1 ? kDestroyedRows : 0);
    // A stored direction counts from 1, so 3 means column 2. Zero means none is stored, and the
    // column then comes from the hex's graphic, counted from the terrain graphic base.
    const int deck = facility->directionOrCountdown ? facility->directionOrCountdown - 1
                                                     : std::as_const(*game).hexCell(col, row).graphic - game->masterData().terrainGraphicBase();
    // This bridge's sheet has only an intact and a destroyed row, whoever owns it. The other
    // bridges have a row per owner.
    if (terrain.number == kBridge57) {
        sheet = fog ? SurfBridge57Dim : SurfBridge57;
        cell = cellRect(d, deck, facility->state == 1 ? 1 : 0);
    } else {
        sheet = fog ? SurfBridgesDim : SurfBridges;
        cell = cellRect(d, deck, owner);
    }
    return true;
}

// The shape is the six-bit side mask and directly the sheet column, so one blit draws the whole
// river. Nothing is drawn while the visual map is on and the view has a picture.
void VNQCMapWindow::drawHexRiver(int x, int y, int col, int row, int shape, int riverClass)
{
    VNQCGame* game = theGame();
    if (game->visualMapFlag() && view_->hasPicture()) return;
    if (shape == 0) return;
    const int kind = riverClass == 1 ? 1 : riverClass == 2 ? 2 : 0;
    // Class adds 0 to 2, frames 4 and fog 8, starting from row 1. A frozen river with frames in
    // fog is row 1 + 2 + 4 + 8 = 15. A class of 3 is drawn as class 0.
    const int r = 1 + kind + (game->hexFrameFlag() ? 4 : 0) + (view_->isFogged(col, row) ? 8 : 0);
    blitToBack(x, y, game->isStrategicScreenShown() ? SurfStrategicRivers : SurfRivers, cellRect(hexSize(), shape, r));
}

void VNQCMapWindow::drawHexRoadsAndSupply(int x, int y, int col, int row)
{
    VNQCGame* game = theGame();
    const int d = hexSize();
    const HexCell& hex = std::as_const(*game).hexCell(col, row);
    const HexOccupancy& occupancy = game->hexOccupancy(col, row);
    const int t = game->effectiveTerrainType(col, row);
    const bool hasFacility = occupancy.facilityIndex != 0;
    const bool frame = game->hexFrameFlag() != 0;
    const bool fog = view_->isFogged(col, row);
    const bool strategic = game->isStrategicScreenShown();

    if (hex.roadMask && !hasFacility && t != kPillboxType) {
        // Grades are the outer loop so that all sides of a lower grade are painted before those of
        // a higher one, which then lie on top where they meet. Grade 2 with frames and fog is row
        // 1 + 3 + 6 = 10.
        for (int c = 1; c <= 3; ++c) {
            const int r = (c - 1) + (frame ? 3 : 0) + (fog ? 6 : 0);
            for (int i = 0; i < 6; ++i)
                if ((hex.roadMask & (1 << i)) && hex.roadGrade[i] == c) blitToBack(x, y, SurfRoads, cellRect(d, i, r));
        }
    }

    const bool supplyLinesExist =
        game->playMode() == PlayStrategic || (game->playMode() == PlayNormal && game->rule(RuleSupplyLines));
    // Leaving here also skips the supply building marks and the seals below, not only the lines.
    if (!supplyLinesExist || !game->supplyLineFlag()) return;

    const int s = occupancy.supplyLineMask & 0x3F;
    if (s && !hasFacility) {
        if (strategic) {
            for (int c = 1; c <= 3; ++c)
                for (int i = 0; i < 6; ++i) {
                    // A supply line on a side without a road counts as grade 3, or it would match
                    // no pass and stay undrawn. The rows start at 2 because rows 0 and 1 of this
                    // sheet are the stock marks.
                    const int grade = hex.roadGrade[i] ? hex.roadGrade[i] : 3;
                    if ((s & (1 << i)) && grade == c) blitToBack(x, y, SurfStockMarks, cellRect(d, i, c + 1));
                }
        } else {
            blitToBack(x, y, SurfSupplyLines, cellRect(d, s, 0));
        }
        // The supply line has just been painted over the pillbox, so its picture is put back on
        // top.
        if (t == kPillboxType) {
            // The sheet holds the three sizes side by side, starting at 0, 48 and 80. Rows count
            // in cells: night 4, fog 2, frames 1. At size 32, by night and in fog without frames,
            // the cell starts at 48, 192.
            const int left = d == 48 ? 0 : d == 32 ? 48 : 80;
            const int top = (view_->night ? 4 * d : 0) + (fog ? 2 * d : 0) + (frame ? d : 0);
            blitToBack(x, y, SurfPillbox, RECT{left, top, left + d, top + d});
        }
    }

    const FacilityRecord* own = game->facilityAt(col, row);
    // A hex whose own facility has link bit 2 gets no marks towards its neighbours. Any other hex
    // is marked on each side where the neighbour's facility has that bit.
    if (!(own && (own->supplyLinks & 2))) {
        if (strategic) return;
        for (int i = 0; i < 6; ++i) {
            HexPoint n{};
            hexNeighbour(n, col, row, i, game->mapWidth(), game->mapHeight());
            if (n.col < 0) continue;
            const FacilityRecord* f = game->facilityAt(n.col, n.row);
            if (f && (f->supplyLinks & 2)) blitToBack(x, y, SurfSupplyBuildings, cellRect(d, i, 0));
        }
    }

    if (strategic) return;
    // A seal needs its side set in both masks: secondMask 6 with supply mask 3 draws side 1 only.
    if (hex.secondMask && game->terrainRecord(t).category < TerrainBuilding) {
        for (int i = 0; i < 6; ++i)
            if ((hex.secondMask & (1 << i)) && (s & (1 << i))) blitToBack(x, y, SurfSeals, cellRect(d, i, 0));
    }
}
