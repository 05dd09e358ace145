// What reaches the window: the quick-info overlay composed onto the back
// buffer, the present, the background before a game, and the visual-map
// picture surface.
#include "game/mapview/mapwindow.h"

#include "framework/dc.h"
#include "framework/directdraw.h"
#include "framework/error.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/data/sjistext.h"
#include "game/data/vocabulary.h"
#include "game/mapview/mapsurfaces.h"
#include "game/mapview/mapview.h"
#include "game/rules/commandsession.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Builds a hover panel for one hex and lays it over the map at each present. When the hover timer
// fires, the game state is checked, then the panel and label bitmaps are composed in locals and
// swapped into the window under the lock. The present copies them onto the back buffer at the
// position worked out earlier, so hiding them means repainting the map beneath. One option mask
// decides which parts appear and which background file sets the panel's size. The rest tiles a
// background picture and draws the view's picture under the same lock.
constexpr COLORREF kMagenta = RGB(255, 0, 255);
// These are bits of one mask: 3 stands for troop and land together, 7 for all three parts.
constexpr int kQuickTroop = 1;
constexpr int kQuickLand = 2;
constexpr int kQuickLabel = 4;
// The troop-only background keeps its two small icons below the panel.
constexpr int kTroopPanelHeight = 140;

// Only the text colour is set here, and it stays set. Font and background mode must already be
// selected into the DC. DT_NOPREFIX keeps an ampersand in a name from turning into an underline.
void drawText(HDC dc, const char* text, RECT r, COLORREF colour, UINT flags = 0)
{
    SetTextColor(dc, colour);
    DrawTextA(dc, text, static_cast<int>(std::strlen(text)), &r, DT_NOPREFIX | DT_SINGLELINE | flags);
}

int quickMask(VNQCGame& game)
{
    return (game.options().flag(OptShowQuickTroop) ? kQuickTroop : 0) |
           (game.options().flag(OptShowQuickLand) ? kQuickLand : 0) |
           (game.options().flag(OptShowQuickLabelBitmap) ? kQuickLabel : 0);
}

// A viewing country outside 0 to 7 sees no troop, so the troop part is then dropped from the
// panel.
bool viewerSeesTroopAt(VNQCGame& game, int col, int row)
{
    const int viewer = game.progress().viewingCountry;
    return viewer >= 0 && viewer < 8 && game.seesTroopInHex(col, row, viewer, kAnyLayer);
}

// Names up to 18 bytes stay whole; longer ones are cut after 19 bytes (a
// double-byte character whose lead byte is the 19th stays whole) and end in
// the ellipsis.
std::string shortTroopName(const char* name)
{
    const size_t n = std::strlen(name);
    if (n <= 18) return name;
    size_t cut = 0;
    while (cut < 19 && cut < n) {
        // Without the cast a byte above 0x7F could be negative where char is signed.
        const auto b = static_cast<unsigned char>(name[cut]);
        const bool lead = isShiftJisLeadByte(b);
        // The test on n keeps cut inside the string when a name ends in a lone lead byte. With 25
        // single-byte characters cut stops at 19; with a lead byte at index 18 it goes from 18 to
        // 20, so the pair stays together.
        cut += lead && cut + 1 < n ? 2 : 1;
    }
    return std::string(name, cut) + "･･･";
}

}  // namespace

// Returns 1 after a successful present, and 0 when the window is hidden or minimised or the
// present failed. A nonzero alreadyLocked says the caller holds the lock; it is then neither taken
// nor released here.
int VNQCMapWindow::updateDirectDraw(int alreadyLocked)
{
    if (!display_ || !parent || !IsWindowVisible(parent->hwnd) || IsIconic(parent->hwnd)) return 0;
    if (!alreadyLocked) lock("updateDirectDraw");
    int result = 0;
    try {
        if (quickShown_ && (quickPanel_ || quickLabel_)) {
            const int clientHeight = viewRect_.bottom;
            const SIZE panel = quickPanel_ ? quickPanel_->getSize() : SIZE{0, 0};
            int y = quickY_;
            // The offset is minus the label's height when both parts show, so the label sits on
            // top of the panel. With offset -270 and y 100 the label would start at -170; y
            // becomes 270 and the label starts at 0.
            if (y + quickLabelOffset_ < 0) y = -quickLabelOffset_;
            // This runs after the top correction and so wins: in a window too low for both, the
            // panel stays whole at the bottom edge.
            if (quickPanel_ && y + panel.cy > clientHeight) y = clientHeight - panel.cy;
            HDC dc = display_->getBackBufferDC(0);
            if (dc) {
                ktCDC back(dc);
                if (quickLabel_) {
                    const SIZE label = quickLabel_->getSize();
                    int top = y + quickLabelOffset_;
                    // Without a panel the bottom correction above was skipped, so the label is
                    // held inside the window here.
                    if (!quickPanel_) top = std::min<int>(top, clientHeight - label.cy);
                    back.drawBitmap(quickX_, top, quickLabel_->handle(), RECT{0, 0, label.cx, label.cy});
                }
                if (quickPanel_)
                    back.drawBitmapTransparent(quickX_, y, quickPanel_->handle(), RECT{0, 0, panel.cx, panel.cy},
                                               kMagenta);
                // The DC goes back before updateScreen, because DirectDraw keeps a surface locked
                // while its DC is out.
                display_->releaseBackBufferDC(0, dc);
            }
        }
        result = display_->updateScreen(0, viewRect_) == DD_OK ? 1 : 0;
        // Counts each present that returned without throwing, even if its result was not DD_OK.
        ++counters_.presents;
    } catch (ktCError* e) {
        delete e;  // a lost or busy surface: the next present tries again
        result = 0;
    }
    if (!alreadyLocked) unlock("updateDirectDraw");
    return result;
}

// The panel was drawn into the back buffer itself, so clearing the flag does not remove it; the
// map under it has to be painted again. With noRedraw set the caller takes over that drawing, and
// the hexes are already marked dirty for it.
void VNQCMapWindow::hideQuickInfo(int noRedraw)
{
    if (!quickShown_) return;
    quickShown_ = 0;
    if (VNQCGame* game = theGame(); game && game->dirtyHexes()) game->dirtyHexes()->fill();
    if (!noRedraw) {
        drawMap(0);
        updateDirectDraw(0);
    }
}

// One part with something to show is enough. Terrain type 0 counts as nothing to show, and a hex
// off the map has no quick info.
bool VNQCMapWindow::isQuickInfoAvailable(int col, int row) const
{
    VNQCGame* game = theGame();
    if (!game || !game->isOnMap(col, row)) return false;
    const int mask = quickMask(*game);
    if ((mask & kQuickTroop) && viewerSeesTroopAt(*game, col, row)) return true;
    if ((mask & kQuickLand) && game->effectiveTerrainType(col, row) != 0) return true;
    return (mask & kQuickLabel) && game->hexPictures().hasPicture(col, row);
}

// The label bit plays no part in the choice: a mask of 4 gives null, which means a label without a
// panel.
const char* VNQCMapWindow::quickBackground(int mask) const
{
    const bool troop = mask & kQuickTroop, land = mask & kQuickLand;
    if (troop && land) return "quicktroopland.bmp";
    if (troop) return "Q3-quicktroop.bmp";
    if (land) return "quickland.bmp";
    return nullptr;
}

// Sizes are cached by file name. A file that failed to load is cached as 0 by 0 and is not tried
// again.
SIZE VNQCMapWindow::bitmapFileSize(const std::string& file) const
{
    for (const auto& [name, size] : bitmapSizes_)
        if (name == file) return size;
    SIZE size{0, 0};
    try {
        ktCBitmap bitmap;
        bitmap.loadFile(bitmapPath(file).c_str());
        size = bitmap.getSize();
    } catch (ktCError* e) {
        delete e;
    }
    // Cut before caching, so later calls get the shortened height as well. The rows from 144 on,
    // from which the acted and cargo marks are taken, stay out of the panel.
    if (file == "Q3-quicktroop.bmp") size.cy = std::min<LONG>(size.cy, kTroopPanelHeight);
    bitmapSizes_.emplace_back(file, size);
    return size;
}

// The size follows the options alone, not what the hex holds: with troop and land switched on, a
// hex without a visible troop is still placed for the combined background.
SIZE VNQCMapWindow::quickPanelSize() const
{
    VNQCGame* game = theGame();
    const char* background = game ? quickBackground(quickMask(*game)) : nullptr;
    return background ? bitmapFileSize(background) : SIZE{0, 0};
}

// Tries right of the hex, then left of it, then the window's left edge below or above it. With a
// 48-pixel hex at x 700, a panel 300 wide and a limit of 1000, the right side would end at 1052,
// so qx becomes 700 - 4 - 300 = 396. Returns false, with the old position kept, if the last choice
// does not fit either.
bool VNQCMapWindow::placeQuickInfo(int col, int row)
{
    const int d = hexSize();
    const POINT hex = hexToPixel(col, row);
    const int px = std::max<int>(0, hex.x), py = std::max<int>(0, hex.y);
    const SIZE panel = quickPanelSize();
    // What the user sees of the window: the client area cut at the work
    // area's right edge.
    RECT area{};
    // The work area comes in screen coordinates and leaves out the taskbar; it must be converted
    // before it is compared with viewRect_.
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    POINT areaRight{area.right, area.top};
    ScreenToClient(hwnd, &areaRight);
    const int right = std::min<int>(viewRect_.right, areaRight.x);
    const int bottom = viewRect_.bottom;
    int qx = px + d + 4;
    int qy = py;
    bool below = false;
    if (qx + panel.cx > right) {
        qx = px - 4 - panel.cx;
        if (qx < 0) {
            qx = 0;
            qy = py + d;
            below = true;
        }
    }
    if (qy + panel.cy > bottom) {
        // Beside the hex the panel can slide up without covering it. Below the hex the same slide
        // would hide the hex, so the panel jumps above it instead.
        if (below) {
            qy = py - panel.cy;
            if (qy < 0) return false;
        } else {
            qy = bottom - panel.cy;
        }
    }
    setQuickPosition(qx, qy, 0);
    return true;
}

namespace {

// The hex's own picture, fitted into the label with its caption (the
// terrain's name without one) under it.
std::unique_ptr<ktCBitmap> composeQuickLabel(VNQCGame& game, int col, int row)
{
    // The loaded background is itself the drawing target, so the label's size is that of
    // quicklabel.bmp.
    auto label = std::make_unique<ktCBitmap>();
    label->loadFile(dataPath("quicklabel.bmp", DataFolderBitmap).c_str());
    ktCMemoryDC dc(nullptr, label->handle());
    if (const std::vector<uint8_t>* packed = game.hexPictures().pictureAt(col, row); packed && !packed->empty()) {
        ktCBitmap picture;
        picture.createFromMemory(packed->data(), packed->size(), 0, 0);
        const SIZE ps = picture.getSize();
        ktCMemoryDC source(nullptr, picture.handle());
        // The smaller factor fits both sides into 280 by 240 and keeps the proportions. A 560 by
        // 240 picture gets min(0.5, 1) = 0.5, becomes 280 by 120 and starts at y 8 + 60 = 68.
        // Smaller pictures are enlarged. The floor of 1 avoids dividing by zero.
        const double scale = std::min(280.0 / std::max<LONG>(1, ps.cx), 240.0 / std::max<LONG>(1, ps.cy));
        const int w = static_cast<int>(ps.cx * scale), h = static_cast<int>(ps.cy * scale);
        // The default stretch mode combines dropped pixels with their neighbours, which spoils a
        // colour picture.
        SetStretchBltMode(dc.hdc, COLORONCOLOR);
        StretchBlt(dc.hdc, 8 + (280 - w) / 2, 8 + (240 - h) / 2, w, h, source.hdc, 0, 0, ps.cx, ps.cy, SRCCOPY);
    }
    // An index of 0 becomes -1 here and leads to the terrain's name.
    const int index = game.hexPictureIndex(col, row) - 1;
    std::string name;
    if (index >= 0 && game.hexPictures().record(index).caption[0]) name = game.hexPictures().record(index).caption;
    else name = game.effectiveTerrain(col, row).name;
    const int n = static_cast<int>(name.size());
    // 22 bytes at 12 pixels make 264, the full width in which the caption is centred. Longer names
    // change to 8 pixels a byte, so 23 bytes take 184.
    const bool large = n <= 22;
    const int width = large ? 12 * n : 8 * n;
    const int lineHeight = large ? 24 : 16;
    const int x0 = (264 - width) / 2;
    HGDIOBJ oldFont = SelectObject(dc.hdc, game.font(large ? 0 : 4));
    SetBkMode(dc.hdc, TRANSPARENT);
    // The black copy lies one pixel right and down and is drawn first, as a shadow under the white
    // text.
    drawText(dc.hdc, name.c_str(), RECT{x0 + 17, 213, x0 + 17 + width, 213 + lineHeight}, RGB(0, 0, 0));
    drawText(dc.hdc, name.c_str(), RECT{x0 + 16, 212, x0 + 16 + width, 212 + lineHeight}, RGB(255, 255, 255));
    SelectObject(dc.hdc, oldFont);
    return label;
}

// One row per troop of the hex the viewer sees: symbol, name, acted mark,
// members and cargo mark.
void drawQuickTroops(VNQCGame& game, ktCDC& out, const ktCBitmap& icons, const VNQCCommandSession* s, int col, int row)
{
    // Without stacking one pass is enough, and the row is then chosen by the unit type's own
    // layer.
    const int layers = game.rule(RuleStacking) ? 6 : 1;
    const int viewer = game.progress().viewingCountry;
    const HBITMAP symbols = game.picture(VNQCGame::PictureCategory).handle();
    for (int i = 0; i < layers; ++i) {
        HexOccupant unit{};
        if (!game.unitAt(col, row, i, unit) && !game.secondUnitAt(col, row, i, unit)) continue;
        // Asked again for the single troop, because viewerSeesTroopAt only answers for the hex as
        // a whole.
        if (viewer < 0 || viewer >= 8 || !game.canCountrySeeTroop(viewer, unit.list, unit.index)) continue;
        const TroopRecord& t = game.troop(unit.list, unit.index);
        const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
        const int slot = layers == 1 && type ? type->layer() : i;
        // Slot 0 lies at y 10 and slot 5 at 115, ending at 131, inside the 140 rows of the
        // troop-only panel.
        const int y = 21 * slot + 10;
        if (type && symbols) {
            const int sx = 16 * type->mapSymbolCode(game.masterData(), true);
            // Country 0 uses the second row of the symbol sheet; a country outside 0 to 7 gets row
            // 0.
            const int sy = unit.country >= 0 && unit.country < 8 ? 16 * (unit.country + 1) : 0;
            out.drawBitmapTransparent(11, y, symbols, RECT{sx, sy, sx + 16, sy + 16}, kMagenta);
        }
        COLORREF colour = RGB(255, 255, 255);
        // Special colours are for the country whose turn it is. Green is tested last and so
        // replaces cyan.
        if (unit.country == game.progress().currentCountry) {
            if (t.storedTroopId > 0) colour = RGB(0, 255, 255);
            // A troop on its own automatic move, or one of the group a route is set for.
            const bool routeMember = game.isRouteSettingRunning() && s && s->isTroopInGroup(unit.list, unit.index);
            if (t.autoMove == 1 || routeMember) colour = RGB(0, 255, 0);
        }
        drawText(out.hdc, shortTroopName(t.name).c_str(), RECT{28, y, 284, y + 16}, colour, DT_END_ELLIPSIS);
        if (t.flags & TroopActed) out.drawBitmapTransparent(200, y, icons.handle(), RECT{0, 144, 16, 160}, kMagenta);
        char members[16];
        std::snprintf(members, sizeof members, "%2d/%2d", t.memberCount(), t.fullMemberCount);
        drawText(out.hdc, members, RECT{220, y, 260, y + 16}, RGB(255, 255, 255));
        if (t.flags & TroopCarriesCargo)
            out.drawBitmapTransparent(268, y, icons.handle(), RECT{16, 144, 32, 160}, kMagenta);
    }
}

// The hex's terrain at top: its tile, name (owner or road) and whether
// occupation and the helicopter and VTOL landings are possible.
void drawQuickLand(VNQCGame& game, ktCDC& out, int top, int col, int row)
{
    const int t = game.effectiveTerrainType(col, row);
    const FacilityRecord* facility = game.facilityAt(col, row);
    const int owner = facility ? facility->owner : 0;
    game.tileSheets().drawSmallTerrainTile(out, 88, top, t, owner, game.hexFrameFlag() ? 1 : 0, 16);
    std::string name = game.terrainRecord(t).name;
    // A facility with owner 0 gets no suffix, not even the road one. Owner numbers start at 1,
    // hence the minus 1 for the colour name.
    if (facility && owner) {
        name += "(" + std::string(1, sideColourName(owner - 1)[0]) + ")";
    } else if (!facility && std::as_const(game).hexCell(col, row).roadMask) {
        name += "（道路）";
    }
    drawText(out.hdc, name.c_str(), RECT{108, top, 268, top + 16}, RGB(255, 255, 255));
    const bool building = game.terrainRecord(t).category > TerrainBuilding;
    // A forbidden landing gives a cross and open terrain a circle. On a building the mark depends
    // on the rule for basing at any building.
    auto landingMark = [&](bool may) { return !may ? "×" : building ? (game.rule(RuleBasingAtAnyBuilding) ? "全" : "味") : "○"; };
    drawText(out.hdc, game.isFlag16TerrainAt(col, row) ? "○" : "×", RECT{88, top + 22, 104, top + 38},
             RGB(255, 255, 255));
    drawText(out.hdc, landingMark(game.isHelicopterBaseAt(col, row, -1)), RECT{156, top + 22, 172, top + 38},
             RGB(255, 255, 255));
    drawText(out.hdc, landingMark(game.isVtolBaseAt(col, row, -1)), RECT{248, top + 22, 264, top + 38},
             RGB(255, 255, 255));
}

}  // namespace

// Both bitmaps are built as locals and stored together at the end, so a load failure leaves the
// previous pair and its offset in place.
void VNQCMapWindow::composeQuickInfo(int col, int row)
{
    VNQCGame* game = theGame();
    if (!game) return;
    int mask = quickMask(*game);
    std::unique_ptr<ktCBitmap> panel;
    std::unique_ptr<ktCBitmap> label;
    int labelOffset = 0;
    // Clearing the bit also changes the layout: a mask of 3 becomes 2, which picks quickland.bmp
    // and moves the terrain rows from 145 up to 9.
    if (mask && !viewerSeesTroopAt(*game, col, row)) mask &= ~kQuickTroop;

    try {
        if ((mask & kQuickLabel) && game->hexPictures().hasPicture(col, row)) {
            label = composeQuickLabel(*game, col, row);
            if (mask & (kQuickTroop | kQuickLand)) labelOffset = -label->getSize().cy;
        }

        if (const char* backgroundFile = quickBackground(mask)) {
            ktCBitmap background;
            background.loadFile(bitmapPath(backgroundFile).c_str());
            ktCBitmap icons;
            // The acted and cargo marks are cut from this file even when the panel's background is
            // another one.
            icons.loadFile(bitmapPath("Q3-quicktroop.bmp").c_str());
            const SIZE size = bitmapFileSize(backgroundFile);
            ktCClientDC screen(hwnd);
            panel = std::make_unique<ktCBitmap>(screen.hdc, size.cx, size.cy);
            ktCMemoryDC dc(nullptr, panel->handle());
            ktCDC out(dc.hdc);
            out.drawBitmap(0, 0, background.handle(), RECT{0, 0, size.cx, size.cy});
            HGDIOBJ oldFont = SelectObject(dc.hdc, game->font(4));
            SetBkMode(dc.hdc, TRANSPARENT);
            if (mask & kQuickTroop) drawQuickTroops(*game, out, icons, commandHost_ ? session() : nullptr, col, row);
            if (mask & kQuickLand) drawQuickLand(*game, out, (mask & kQuickTroop) ? 145 : 9, col, row);
            SelectObject(dc.hdc, oldFont);
        }
    } catch (ktCError* e) {
        sheetFailed("quick info", e);
        reportSheetFailures();
        return;
    }

    // The drawing thread may be presenting the panels right now.
    lock("composeQuickInfo");
    // The old bitmaps are destroyed by these assignments, so they must happen inside the lock, as
    // must the change of the matching offset.
    quickPanel_ = std::move(panel);
    quickLabel_ = std::move(label);
    quickLabelOffset_ = labelOffset;
    unlock("composeQuickInfo");
}

void VNQCMapWindow::onQuickInfoTimer()
{
    // A window timer repeats until it is killed; this makes it fire once per hover.
    KillTimer(hwnd, kQuickInfoTimer);
    hoverTimerArmed_ = 0;
    VNQCGame* game = theGame();
    if (!game || !game->isRunning() || !game->isWaitingForUserPhase() || game->inputFlag() != 1) return;
    if (isWeaponMenuOpen()) return;  // the panel would cover the menu's choices
    if (!isQuickInfoAvailable(hoverCol_, hoverRow_)) return;
    POINT cursor{};
    GetCursorPos(&cursor);
    // The pointer may have moved to another window since the hover hex was noted.
    if (WindowFromPoint(cursor) != hwnd) return;
    composeQuickInfo(hoverCol_, hoverRow_);
    quickShown_ = 1;
    updateDirectDraw(0);
}

void VNQCMapWindow::drawBackground()
{
    if (!display_) return;
    VNQCGame* game = theGame();
    const char* file = game && game->playMode() == PlayStrategic ? "Q3-stra_bg.bmp" : "bg.bmp";
    try {
        ktCBitmap tile;
        tile.loadFile(bitmapPath(file).c_str());
        const SIZE size = tile.getSize();
        const SIZE screen = display_->getScreenSize(0);
        HDC dc = display_->getBackBufferDC(0);
        if (!dc) return;
        ktCDC back(dc);
        // The size tests stop a picture of height or width 0 from looping without end. On a screen
        // 1000 wide, tiles of 300 start at 0, 300, 600 and 900, and the last is cut to 100.
        for (int y = 0; y < screen.cy && size.cy > 0; y += size.cy)
            for (int x = 0; x < screen.cx && size.cx > 0; x += size.cx)
                back.drawBitmap(x, y, tile.handle(),
                                RECT{0, 0, std::min<LONG>(size.cx, screen.cx - x), std::min<LONG>(size.cy, screen.cy - y)});
        display_->releaseBackBufferDC(0, dc);
    } catch (ktCError* e) {
        // Only recorded here; the box appears with the next call of reportSheetFailures.
        sheetFailed(file, e);
    }
}

void VNQCMapWindow::drawEbaucheSurface()
{
    VNQCGame* game = theGame();
    if (!game || !game->visualMapFlag() || !view_) return;
    lock("drawEbaucheSurface");
    view_->drawPicture();
    unlock("drawEbaucheSurface");
}
