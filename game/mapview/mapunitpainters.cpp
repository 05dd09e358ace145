// What stands on a hex over its ground: facility marks, the known mine
// field, the ECM and interception edges, the one unit that stands for the
// hex with its digits, state marks and layer dots, and the command and
// route marks. These painters decide what the viewing country may see.
#include "game/mapview/mapwindow.h"

#include "framework/directdraw.h"
#include "framework/error.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/mapview/hexmark.h"
#include "game/mapview/mapsurfaces.h"
#include "game/mapview/mapview.h"
#include "game/mapview/sidebands.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// Pieces per row of the area sheet. Bit i of an edge value draws column i, and 28 bits fit a
// 32-bit value without touching its sign.
constexpr int kAreaPieces = 28;

// Cell at column c, row r of a sheet of square cells. With d = 48, column 2, row 0 gives 96,0 to
// 144,48; right and bottom are exclusive.
RECT cellRect(int d, int c, int r)
{
    return RECT{c * d, r * d, c * d + d, r * d + d};
}

// A piece of exnum.bmp: x0..x1 of the 10-pixel row (hex size 32) or of
// the 12-pixel row (hex size 48).
RECT exnumRect(int d, int x0, int x1)
{
    return d == 48 ? RECT{x0, 10, x1, 22} : RECT{x0, 0, x1, 10};
}

// The top-right corner mark (occupied facility, cargo).
POINT cornerMarkAt(int d, int x, int y)
{
    return d == 48 ? POINT{x + 19, y + 2} : POINT{x + 12, y + 2};
}

// Dots stand in columns of three, filled downwards. Layer 4 is column 1, row 1: x + 42, y + 25 at
// hex size 48 and x + 28, y + 16 at 32.
POINT layerDotAt(int d, int x, int y, int layer)
{
    if (d == 48) return POINT{x + (layer / 3) * 6 + 36, y + (layer % 3) * 6 + 19};
    return POINT{x + (layer / 3) * 4 + 24, y + (layer % 3) * 4 + 12};
}

// The sheet keeps 4-pixel dots in its top row and 5-pixel dots below them, from y = 4. Layer 2 at
// size 48 is 10,4 to 15,9.
RECT layerDotRect(int d, int layer)
{
    if (d == 48) return RECT{5 * layer, 4, 5 * layer + 5, 9};
    return RECT{4 * layer, 0, 4 * layer + 4, 4};
}

int membersWithStrength(const TroopRecord& t)
{
    int n = 0;
    for (uint8_t s : t.strengths) n += s != 0;
    return n;
}

}  // namespace

// Without fog of war every troop is visible. With it, a viewer that is no country side sees none,
// and that test also keeps such a number out of canCountrySeeTroop.
bool VNQCMapWindow::isTroopVisibleToViewer(int list, int index) const
{
    VNQCGame* game = theGame();
    if (!game->rule(RuleFogOfWar)) return true;
    const int viewer = game->progress().viewingCountry;
    return isCountrySide(viewer) && game->canCountrySeeTroop(viewer, list, index);
}

// Only stores the selection and repaints nothing. drawHexTroops takes a negative list as no
// selection and adds 100 itself for a reserve troop, so the plain list belongs here.
void VNQCMapWindow::setSelectedTroop(int list, int index)
{
    selectedList_ = list;
    selectedIndex_ = index;
}

// Fog hides what tells of the contents, the occupied mark and the missile count. The state and
// disabled marks are drawn through it.
void VNQCMapWindow::drawHexFacilityMarks(int x, int y, int col, int row)
{
    VNQCGame* game = theGame();
    const FacilityRecord* f = game->facilityAt(col, row);
    if (!f) return;
    const int d = hexSize();
    const bool fog = view_->isFogged(col, row);
    if (d > 16 && !fog) {
        // Slots store the list plus one, so 0 is free for an empty slot and list 0 is stored as 1.
        const bool occupied = std::any_of(std::begin(f->slots), std::end(f->slots),
                                          [](const FacilitySlot& s) { return s.listPlusOne != 0; });
        const POINT at = cornerMarkAt(d, x, y);
        if (occupied) blitToBack(at.x, at.y, SurfDigits, exnumRect(d, 100, 110));
    }
    if (f->state == 1) {
        // The same state has two looks: one from the pillbox sheet when the visual map has a
        // picture, one from the effects sheet otherwise.
        if (game->visualMapFlag() && view_->hasPicture()) {
            blitToBack(x, y, SurfSymbolsPillbox, cellRect(d, 2, 0));
        } else {
            blitToBack(x, y, SurfEffects, cellRect(d, 5, 0));
        }
    }
    if (f->disabled) blitToBack(x, y, SurfEffects, cellRect(d, 2, 3));
    if (!fog && d > 16 && f->missilesLeft > 0) {
        // Missile digits occupy x 0 to 100 of the sheet, ten pixels each: 3 missiles use 20 to 30,
        // and 25 are capped to 10 and use 90 to 100. They share the corner of the occupied mark
        // and are drawn later, so the count lies on top.
        const int n = std::min<int>(f->missilesLeft, 10);
        const POINT at = cornerMarkAt(d, x, y);
        blitToBack(at.x, at.y, SurfDigits, exnumRect(d, 10 * n - 10, 10 * n));
    }
}

void VNQCMapWindow::drawHexMines(int x, int y, int col, int row)
{
    VNQCGame* game = theGame();
    // The mine display is on from the start of a game.
    if (!started_) return;
    const int viewer = game->progress().viewingCountry;
    // The viewer's number becomes a shift count below, so it must be a real country.
    if (!isCountrySide(viewer)) return;
    const HexCell& hex = std::as_const(*game).hexCell(col, row);
    // One bit per country: viewer 2 sees the field only if bit value 4 is set.
    if (hex.mineKind == MinesNone || !(hex.minesKnownBy & (1 << viewer))) return;
    blitToBack(x, y, SurfMines, cellRect(hexSize(), hex.mineKind == MinesSea ? 1 : 0, 0));
}

// Draws the borders of one kind of area on a hex. The flag bits name the countries whose area
// covers it; layer values 0, 1 and 2 hold the edge pieces for own, allied and enemy areas, and
// mask says which of them to show.
void VNQCMapWindow::drawAreaEdges(int x, int y, int col, int row, const VNQCAreaLayers& layers, int mask,
                                  int enemyRow, int friendRow)
{
    VNQCGame* game = theGame();
    const int viewer = game->progress().viewingCountry;
    if (mask == 0 || !isCountrySide(viewer)) return;
    const int c = layers.flagBitsAt(col, row);
    if (c == 0) return;
    const int d = hexSize();
    const int own = 1 << viewer;
    // The own bit is taken out, so showing allied areas alone does not bring in the viewer's own.
    const int allies = game->country(viewer).allianceMask & ~own;
    auto pieces = [&](int32_t bits, int sheetRow) {
        for (int i = 0; i < kAreaPieces; ++i)
            if (bits & (1 << i)) blitToBack(x, y, SurfAreas, cellRect(d, i, sheetRow));
    };
    // Whoever is neither the viewer nor an ally counts as enemy. With own = 1 and allies = 2, flag
    // bits 6 contain the foreign bit 4 and the enemy pieces are drawn.
    if ((mask & VNQCGame::AreaEnemy) && (c & ~(allies | own))) pieces(layers.valueAt(col, row, 2), enemyRow);
    if (mask & (VNQCGame::AreaOwn | VNQCGame::AreaAllied)) {
        // Own and allied pieces are joined in f and drawn in one go, so a piece they share is
        // drawn once. e collects the countries that count as friends under the mask.
        int e = 0;
        int32_t f = 0;
        if (mask & VNQCGame::AreaAllied) {
            e = allies;
            if (c & e) f = layers.valueAt(col, row, 1);
        }
        if ((mask & VNQCGame::AreaOwn) && (c & own)) {
            f |= layers.valueAt(col, row, 0);
            e |= own;
        }
        if (c & e) pieces(f, friendRow);
    }
}

// The four sheet rows are split: 3 and 2 for ECM, 1 and 0 for interception, enemy row first. The
// path preview comes last and lies over the edges.
void VNQCMapWindow::drawHexAreas(int x, int y, int col, int row)
{
    VNQCGame* game = theGame();
    if (const VNQCEcmLayers* ecm = game->paintedEcmLayers()) drawAreaEdges(x, y, col, row, *ecm, game->ecmAreaMask(), 3, 2);
    if (const VNQCInterceptLayers* intercept = game->paintedInterceptLayers(); intercept && game->rule(RuleInterception))
        drawAreaEdges(x, y, col, row, *intercept, game->interceptionAreaMask(), 1, 0);
    if (game->hexFlags(col, row) & HexMarkPathPreview) blitToBack(x, y, SurfEffects, cellRect(hexSize(), 8, 0));
}

// Picks the one troop that stands for the hex, draws it and then adds a dot for each layer found
// occupied. On a path end or reserve hex the selected troop is preferred; if it cannot be shown,
// the first visible troop in layer order is taken.
void VNQCMapWindow::drawHexTroops(int x, int y, int col, int row)
{
    VNQCGame* game = theGame();
    const uint16_t mark = game->hexFlags(col, row);
    const uint8_t layerMask = game->unitLayerMask();
    const bool stacking = game->rule(RuleStacking) != 0;
    const bool destroyedHere = (mark & HexMarkDestroyedTroop) != 0;
    auto isDestroyedTroop = [&](int list, int index) {
        return destroyedHere && list == game->destroyedTroopSide() && index == game->destroyedTroopIndex();
    };
    // The second unit of a layer is asked for only when the first lookup finds none.
    auto slotUnit = [&](int layer, HexOccupant& out) {
        return game->unitAt(col, row, layer, out) || game->secondUnitAt(col, row, layer, out);
    };
    bool dots[kAltitudeLayers] = {};
    int chosenList = -1, chosenIndex = -1;

    if (mark & (HexMarkPathEnd | HexMarkReserveSelected)) {
        if (stacking) {
            for (int j = 0; j < kAltitudeLayers; ++j) {
                HexOccupant o{};
                if (!(layerMask & (1 << j)) || !slotUnit(j, o)) continue;
                // The selected troop's dot is decided further down, from its record.
                if (o.list == selectedList_ && o.index == selectedIndex_) continue;
                if (isTroopVisibleToViewer(o.list, o.index)) dots[j] = true;
            }
        }
        if (selectedList_ >= 0) {
            // Reserve troops live in lists offset by 100: selected list 1 is read as list 101.
            // drawTroopSymbol turns that back into country 1.
            const int list = (mark & HexMarkReserveSelected) ? selectedList_ + 100 : selectedList_;
            const TroopRecord& t = game->troop(list, selectedIndex_);
            const UnitTypeRecord* type = game->masterData().unitType(t.unitTypeId);
            const int layer = type ? type->layer() : 0;
            // An empty record or the troop being shown as destroyed is not drawn. chosenList then
            // stays negative and the loop below looks for another troop.
            if ((t.used == 0 && t.carryOverHigh == 0) || isDestroyedTroop(list, selectedIndex_)) {
                dots[layer] = false;
            } else {
                dots[layer] = true;
                chosenList = list;
                chosenIndex = selectedIndex_;
            }
        }
    }
    if (chosenList < 0) {
        // While the selected troop is moving, it is left out of a hex that carries this mark, so
        // another troop there can show.
        const bool leaveSelected = (mark & HexMarkSelectedMoving) != 0 && selectedList_ >= 0;
        // Without stacking only slot 0 is asked, whatever the layer of the unit in it.
        for (int j = 0; j < (stacking ? kAltitudeLayers : 1); ++j) {
            HexOccupant o{};
            if (!slotUnit(j, o)) continue;
            if (leaveSelected && o.list == selectedList_ && o.index == selectedIndex_) continue;
            if (!isTroopVisibleToViewer(o.list, o.index) || isDestroyedTroop(o.list, o.index)) continue;
            const UnitTypeRecord* type = game->masterData().unitType(game->troop(o.list, o.index).unitTypeId);
            const int layer = type ? type->layer() : 0;
            // The range test comes first because layer is used as a shift count here and as an
            // index into dots below.
            if (layer < 0 || layer >= kAltitudeLayers || !(layerMask & (1 << layer))) continue;
            if (chosenList < 0) {
                chosenList = o.list;
                chosenIndex = o.index;
            }
            // With stacking the slot number is the layer. Without it, a type of layer 3 found in
            // slot 0 must light dot 3.
            dots[stacking ? j : layer] = true;
        }
    }
    if (chosenList < 0) return;
    // The 1 says the troop is on the map, so drawTroopSymbol leaves out its own layer dot; the
    // dots of the whole hex follow below.
    drawTroopSymbol(x, y, chosenList, chosenIndex, 1);

    const int d = hexSize();
    const TroopRecord& shown = game->troop(chosenList, chosenIndex);
    const UnitTypeRecord* type = game->masterData().unitType(shown.unitTypeId);
    const int layer = type ? type->layer() : 0;
    // A ship under a bridge passes below its deck.
    if ((layer == 4 || layer == 5) && game->effectiveTerrain(col, row).category == TerrainBridge)
        drawBridgeDeckOver(x, y, HexPoint{col, row});
    if (d == 16) return;
    for (int j = 0; j < kAltitudeLayers; ++j) {
        if (!dots[j]) continue;
        const POINT at = layerDotAt(d, x, y, j);
        blitToBack(at.x, at.y, SurfLayerMarks, layerDotRect(d, j));
    }
}

// The bridge's deck drawn again over what passes under it, and the hex's areas over the deck.
void VNQCMapWindow::drawBridgeDeckOver(int x, int y, HexPoint hex)
{
    const int col = hex.col, row = hex.row;
    const int d = hexSize();
    int sheet = 0;
    RECT deck{};
    if (!bridgeDeckCell(col, row, sheet, deck)) return;
    releaseBackPainter();
    try {
        // The deck is copied first and the mask over it. Pixels in the mask's key colour are
        // skipped, so the deck stays visible there.
        display_->copySurface(SurfBridgeScratch, POINT{0, 0}, sheet, deck, DDBLTFAST_WAIT);
        display_->copySurface(SurfBridgeScratch, POINT{0, 0}, SurfBridgeMask, RECT{0, 0, d, d},
                              DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
    } catch (ktCError* e) {
        // ktCError is thrown as a pointer, so the handler has to delete it.
        delete e;
    }
    blitToBack(x, y, SurfBridgeScratch, RECT{0, 0, d, d});
    drawHexAreas(x, y, col, row);
}

// Finds the sheet and cell of a troop's picture. False means there is no picture, and sheet and
// cell must not be used then.
bool VNQCMapWindow::troopPictureCell(const TroopRecord& t, const UnitTypeRecord& type, int band, bool onMap,
                                     int& sheet, RECT& cell) const
{
    VNQCGame* game = theGame();
    const int d = hexSize();
    const bool icons = game->options().value(OptShowUnitIcon) == 1;
    auto userPicture = [&](int id) {
        sheet = SurfUnitPictures + id;
        // A user picture is a surface of its own with the colour bands stacked downwards: band 2
        // at size 32 starts at y = 64.
        cell = RECT{0, band * d, d, band * d + d};
        return true;
    };
    if (icons && d > 16 && type.typeIcon32 < 100) {
        const int id = d == 32 ? type.markIcon32 : type.markIcon48;
        if (id >= VNQCTileSheets::kUserPicture) return userPicture(id);
        // The id holds sheet and place: 305 is the fifth icon of sheet 3, so column 4. Places
        // count from 1, and 200 is refused because its column would be -1.
        const int file = id / 100, number = id % 100;
        if (file < 1 || number < 1) return false;
        sheet = unitIconSurface(band, file);
        cell = cellRect(d, number - 1, 0);
        return true;
    }
    int id = d == 16 ? (icons ? type.markIcon16 : type.typeIcon16) : d == 32 ? type.typeIcon32 : type.typeIcon48;
    if (id >= VNQCTileSheets::kUserPicture) return userPicture(id);
    // No special-symbol sheet is made: a 16-pixel icon of a numbered icon
    // sheet shows the unit's 16-pixel symbol, which reads at that size.
    if (id >= 100 && d == 16) id = type.typeIcon16;
    if (id >= 100) return false;
    // Only the 16-pixel size needs a second sheet for troops that have acted; larger sizes show a
    // state mark instead.
    const bool acted = d == 16 && onMap && (t.flags & TroopActed);
    sheet = acted ? SurfUnitSymbols2 : SurfUnitSymbols;
    // Sixteen symbols per column, and each band starts four columns further right. Id 37 in band 1
    // is column 2 + 4 = 6, row 5.
    cell = cellRect(d, id / 16 + 4 * band, id % 16);
    return true;
}

// Draws the picture, then the marks over it. At hex size 16 only the picture is drawn.
void VNQCMapWindow::drawTroopSymbol(int x, int y, int list, int index, int onMap)
{
    VNQCGame* game = theGame();
    const TroopRecord& t = game->troop(list, index);
    const UnitTypeRecord* type = game->masterData().unitType(t.unitTypeId);
    if (!type) return;
    const int country = list >= 100 ? list - 100 : list;
    const int band = colourBand(country);
    const int d = hexSize();
    const bool inProduction = (t.flags & TroopInProduction) != 0;

    int sheet = 0;
    RECT cell{};
    if (troopPictureCell(t, *type, band, onMap != 0, sheet, cell)) {
        if (inProduction) {
            // Under construction: the picture shows through the mask's holes.
            releaseBackPainter();
            try {
                display_->copySurface(SurfBridgeScratch, POINT{0, 0}, sheet, cell, DDBLTFAST_WAIT);
                display_->copySurface(SurfBridgeScratch, POINT{0, 0}, SurfBridgeMask, RECT{0, 0, d, d},
                                      DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
                // Inside the try, so a failed copy skips the picture while the marks below are
                // still drawn.
                blitToBack(x, y, SurfBridgeScratch, RECT{0, 0, d, d});
            } catch (ktCError* e) {
                delete e;
            }
        } else {
            blitToBack(x, y, sheet, cell);
        }
    }
    if (d == 16) return;

    if (inProduction) {
        // A troop in production shows this mark and its remaining turns in place of the member
        // count.
        blitToBack(x, y + (d - 10) / 2, SurfProductionMarks, RECT{0, 0, 12, 12});
        drawProductionCountdown(x, y, t.productionTurnsLeft);
    } else if (game->options().value(OptMapOnTroopNum) == 1) {
        const int n = std::min(membersWithStrength(t), 10);
        // No digit for zero members: the piece would start at x = -10.
        if (n >= 1) blitToBack(x, y + (d == 48 ? 24 : 14), SurfDigits, exnumRect(d, 10 * n - 10, 10 * n));
    }

    const POINT state = d == 48 ? POINT{x + 19, y + 34} : POINT{x + 12, y + 20};
    // One spot serves three marks and the first that applies wins: acted, automatic movement,
    // stored troop. An acted troop in production draws none, yet still keeps the other two away.
    if (onMap && (t.flags & TroopActed)) {
        if (!inProduction) blitToBack(state.x, state.y, SurfDigits, exnumRect(d, 110, 120));
    } else if (t.autoMove == 1 && isCountrySide(list) && game->isTakingPart(list)) {
        blitToBack(state.x, d == 32 ? y + 19 : state.y, SurfDigits, exnumRect(d, 120, 130));
    } else if (t.storedTroopId > 0) {
        blitToBack(state.x, state.y, SurfDigits, exnumRect(d, 130, 140));
    }
    if (t.flags & TroopCarriesCargo) {
        const POINT at = cornerMarkAt(d, x, y);
        blitToBack(at.x, at.y, SurfDigits, exnumRect(d, 100, 110));
    }
    // Off the map no hex painter adds dots, so the troop shows its own layer here.
    if (!onMap && type->layer() >= 0 && type->layer() < kAltitudeLayers) {
        const POINT at = layerDotAt(d, x, y, type->layer());
        blitToBack(at.x, at.y, SurfLayerMarks, layerDotRect(d, type->layer()));
    }
}

void VNQCMapWindow::drawProductionCountdown(int x, int y, int turns)
{
    const int d = hexSize();
    beginTextDC();
    if (HDC dc = textDC()) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", turns);
        HGDIOBJ previousFont = SelectObject(dc, labelFont(12));
        const COLORREF previousColour = GetTextColor(dc);
        // Centres a 12-pixel line: y + 10 at hex size 32, y + 18 at 48.
        const int ty = y + (d - 12) / 2;
        // Draws the number at an offset. Black copies one pixel up-left and down-right form the
        // outline, and white must come last to lie on top. DT_NOCLIP matters because the shifted
        // rectangle reaches past the hex.
        auto draw = [&](int dx, int dy, COLORREF colour) {
            RECT r{x + dx, ty + dy, x + d + dx, ty + d + dy};
            SetTextColor(dc, colour);
            DrawTextA(dc, text, -1, &r, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
        };
        draw(-1, -1, RGB(0, 0, 0));
        draw(1, 1, RGB(0, 0, 0));
        draw(0, 0, RGB(255, 255, 255));
        // Colour and font are put back before endTextDC, so later text does not inherit them.
        SetTextColor(dc, previousColour);
        SelectObject(dc, previousFont);
    }
    // Called even when textDC gave nothing, to match beginTextDC.
    endTextDC();
}

void VNQCMapWindow::drawHexMarks(int x, int y, int col, int row)
{
    VNQCGame* game = theGame();
    const uint16_t mark = game->hexFlags(col, row);
    const int d = hexSize();
    auto effect = [&](int c, int r) { blitToBack(x, y, SurfEffects, cellRect(d, c, r)); };
    // The three range marks exclude each other, and the plain range wins if several bits are set.
    if (mark & HexMarkRange) {
        effect(0, 0);
    } else if (mark & HexMarkRangeFast) {
        effect(1, 0);
    } else if (mark & HexMarkRangeIntercepted) {
        effect(6, 0);
    }
    // These marks are independent: every set bit is drawn in table order, so later rows cover
    // earlier ones. The group member mark uses the same cell as the path preview in drawHexAreas.
    const struct {
        uint16_t bit;
        int c, r;
    } marks[] = {
        {HexMarkHostileTarget, 2, 0}, {HexMarkFriendlyTarget, 3, 0}, {HexMarkOwnTarget, 1, 3},
        {HexMarkCommandHex, 0, 3},    {HexMarkBlink, 4, 0},          {HexMarkRoutePath, 9, 0},
        {HexMarkRouteLegEnd, 9, 1},   {HexMarkGroupMember, 8, 0},
    };
    for (const auto& m : marks)
        if (mark & m.bit) effect(m.c, m.r);
    if (d == 16 || game->options().value(OptShowQuickLabelBitmap) != 1) return;
    // Picture numbers start at 1 and 0 means none, which becomes -1 and is refused before the
    // record is read.
    const int index = game->hexPictureIndex(col, row) - 1;
    if (index < 0 || game->hexPictures().record(index).pictureKey == 0) return;
    if (d == 48) {
        blitToBack(x + 1, y + 11, SurfDigits, RECT{140, 10, 150, 22});
    } else {
        blitToBack(x, y + 7, SurfDigits, RECT{140, 0, 150, 10});
    }
}
