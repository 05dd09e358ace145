// The display of the map window and every sheet it loads, by hex size and
// by day or night, with the per-country colour bands composed once here.
#include "game/mapview/mapwindow.h"

#include "framework/directdraw.h"
#include "framework/error.h"
#include "framework/file.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/mapview/mapsurfaces.h"
#include "game/mapview/mapview.h"
#include "game/mapview/scopeexit.h"
#include "game/mapview/sidebands.h"
#include "game/mapview/tintbitmap.h"

#include <algorithm>
#include <cstdio>

namespace {

// Creates the window's display and fills its numbered surfaces with pictures that depend on hex
// size, night and country colours. A sheet goes either straight from file to surface, or is first
// put together in a GDI bitmap, one tinted band under or beside another, and uploaded once. Setup
// destroys the old view and display, makes new ones and then loads the sheets; the effect sheets
// pull the terrain sheets in behind them. A rebuild wraps this in the lock and puts origin and
// night state back. Failed files are collected for one report, and most sheets get a placeholder.
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
// What a missing ground sheet shows: a plain grey, darker when fogged.
constexpr COLORREF kPlaceholderGround = RGB(128, 128, 128);
constexpr COLORREF kPlaceholderGroundDim = RGB(80, 80, 80);
// A surface whose every pixel is copied over at once needs no fill.
constexpr COLORREF kNoFill = CLR_INVALID;
constexpr int kTerrainColumns = 40;
constexpr int kFacilityColumns = 28;
constexpr int kBridgeColumns = 9;
// Band 0 is the unowned one, shown untinted; bands 1 to 8 belong to the countries.
constexpr int kOwnerBands = 9;
// No source colour key is asked for, so magenta pixels are copied too and act as the key in the
// target surface.
constexpr DWORD kPlainCopy = DDBLTFAST_WAIT;

// Passed to loadSurface as a function pointer. The object is made with new and belongs to whoever
// calls this.
ktCBitmap* makeTintBitmap(int hue, int mode)
{
    return new VNQCTintBitmap(hue, 0, 0, mode);
}

// "Q3-land16_base.bmp" at hex size d, by night "Q3-land48_basen.bmp".
std::string sizedName(const char* name16, int d, bool night = false)
{
    // Only the first 16 in the name is replaced, and a name without one keeps its size part. The n
    // goes in four characters before the end, so the name must finish in an extension like .bmp.
    std::string name = name16;
    const size_t at = name.find("16");
    if (at != std::string::npos) name.replace(at, 2, std::to_string(d));
    if (night) name.insert(name.size() - 4, "n");
    return name;
}

// Sheets come with the program's data, which a game object that was never
// started has not found: then the display is made without them.
bool hasProgramData()
{
    VNQCGame* game = theGame();
    return game && game->isInitialised();
}

int entryHue(int entry)
{
    // A game object that was never started has no colour table yet.
    VNQCGame* game = theGame();
    // 0 is still a hue to tint with; it is a negative value that means no tint in loadSheet and
    // loadPicture.
    if (!game || !game->isInitialised()) return 0;
    return game->colourTable().entry(entry)->hue;
}

}  // namespace

// Takes ownership of the error: the first failure of a file is kept for the report, a repeated one
// is deleted at once. Callers must not touch the pointer afterwards.
void VNQCMapWindow::sheetFailed(const std::string& file, ktCError* error)
{
    OutputDebugStringA(("map sheet not loaded: " + file + "\n").c_str());
    if (failedSheets_.insert(file).second) {
        pendingFailures_.push_back(error);
    } else {
        delete error;
    }
}

void VNQCMapWindow::reportSheetFailures()
{
    // One box for a batch of loads, and each file only in the first batch
    // that missed it: the map goes on with placeholders. Without a started
    // game object there is no program data to miss, and no box.
    if (pendingFailures_.empty()) return;
    std::vector<ktCError*> failures;
    // The list is emptied before the box opens. A message box runs its own message loop, and a
    // load that fails meanwhile then starts a new batch instead of changing this one.
    failures.swap(pendingFailures_);
    // Only the first error is shown, so the others are deleted here.
    for (size_t i = 1; i < failures.size(); ++i) delete failures[i];
    VNQCGame* game = theGame();
    if (!game || !game->isInitialised()) {
        delete failures.front();
        return;
    }
    showAndDelete(failures.front(), parent ? parent->hwnd : nullptr);
}

void VNQCMapWindow::fillSurface(int id, COLORREF colour)
{
    HDC dc = display_->getSurfaceDC(id);
    if (!dc) return;
    SIZE size{};
    display_->getSurfaceSize(id, size);
    HBRUSH brush = CreateSolidBrush(colour);
    RECT all{0, 0, size.cx, size.cy};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    display_->releaseSurfaceDC(id, dc);
}

// The id is released first, so the same call serves to make a surface again at another size. Sizes
// are raised to at least 1, as an empty surface cannot be created.
void VNQCMapWindow::makePlainSurface(int id, int width, int height, COLORREF key, COLORREF fill)
{
    display_->releaseSurface(id);
    display_->createKeyedSurface(id, std::max(1, width), std::max(1, height), key);
    if (fill != kNoFill) fillSurface(id, fill);
}

// Returns true when the file was loaded and false when a placeholder took its place. The
// placeholder has the size the caller expects of the sheet, so source rectangles worked out from
// the hex size still lie inside it. A tintHue below 0 loads the file without tinting.
bool VNQCMapWindow::loadSheet(const std::string& file, int id, COLORREF key, int placeholderWidth,
                              int placeholderHeight, COLORREF placeholderColour, int tintHue, int tintMode)
{
    display_->releaseSurface(id);
    const std::string path = bitmapPath(file);
    try {
        if (tintHue >= 0) {
            display_->loadSurface(path.c_str(), id, key, &makeTintBitmap, tintHue, tintMode);
        } else {
            display_->loadSurface(path.c_str(), id, key);
        }
        return true;
    } catch (ktCError* e) {
        sheetFailed(file, e);
    }
    makePlainSurface(id, placeholderWidth, placeholderHeight, key, placeholderColour);
    return false;
}

void VNQCMapWindow::setupDirectDraw(int width, int height, bool useGdi)
{
    // The view was built on a raw pointer to the display, so it has to go before the display does.
    surfaceCache_.clear();
    view_.reset();
    setTheMapView(nullptr);
    display_.reset();

    GetClientRect(hwnd, &viewRect_);
    RECT window{};
    GetWindowRect(hwnd, &window);
    // The client rectangle starts at 0, so its right and bottom are its size. A window of 816 by
    // 639 with a client area of 800 by 600 gives a frame of 16 by 39.
    frameWidth_ = (window.right - window.left) - viewRect_.right;
    frameHeight_ = (window.bottom - window.top) - viewRect_.bottom;

    VNQCGame* game = theGame();
    const bool emulation = game && game->options().flag(OptHEL);
    display_ = std::make_unique<ktCDirectDraw>(this, false, emulation);
    // Without the program's data there is no map to show: the GDI screen
    // stands in and no DirectDraw device is made for nothing.
    if (useGdi || !hasProgramData()) display_->releaseAll();
    display_->createScreen(this, 0, width, height);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    display_->moveScreen(origin.x, origin.y);
    display_->resizeScreen(viewRect_.right, viewRect_.bottom);

    view_ = std::make_unique<VNQCMapView>(display_.get());
    view_->viewRect = viewRect_;
    // A new back buffer shows nothing of the map yet.
    lastOriginCol_ = lastOriginRow_ = lastHexSize_ = -1;
    if (game && game->dirtyHexes()) game->dirtyHexes()->fill();
    setTheMapView(view_.get());
    drawBackground();
    if (!hasProgramData()) {
        // The cache was cleared at the top, so it is refreshed on this early way out as well.
        refreshSurfaceCache();
        return;
    }

    loadSheet("exnum.bmp", SurfDigits, kMagenta, 150, 22);
    loadUnitSheets();
    // This call also loads the terrain sheets, by force, which is why setup has no terrain call of
    // its own.
    loadEffectSheets();
    loadSheet("bomb.bmp", SurfExplosion, kMagenta, 48, 48);
    loadSheet("maplayer.bmp", SurfLayerMarks, kBlack, 48, 48, kBlack);
    loadAreaSheet();
    loadSheet("seisan.bmp", SurfProductionMarks, kMagenta, 48, 48);
    // This sheet is keyed on red, not magenta. The placeholder is filled with the key colour, so a
    // missing file gives a fully transparent sheet.
    loadSheet("bridgemask.bmp", SurfBridgeMask, kRed, 48, 48, kRed);
    loadSheet("hexframe.bmp", SurfHexFrame, kMagenta, 48, 96);
    loadSheet("hexmask.bmp", SurfHexMask, kBlack, 48, 96, kBlack);
    loadSheet("Q3-strgland16_base.bmp", SurfStrategicTerrain, kMagenta, 16 * kTerrainColumns, 32, kPlaceholderGround);
    loadSheet("Q3-stra_mark.bmp", SurfStockMarks, kMagenta, 96, 80);
    loadSheet("Q3-strgbeach16.bmp", SurfStrategicCoast, kMagenta, 96, 32);
    loadSheet("Q3-strgriver_16.bmp", SurfStrategicRivers, kMagenta, 1024, 256);
    display_->releaseSurface(SurfPicture);
    display_->createSurface(SurfPicture, width, height);
    makePlainSurface(SurfBridgeScratch, 48, 48, kMagenta, kMagenta);
    display_->releaseSurface(SurfSavedBomb);
    display_->createSurface(SurfSavedBomb, 48, 48);
    display_->releaseSurface(SurfSavedAttack);
    display_->createSurface(SurfSavedAttack, 96, 56);
    display_->releaseSurface(SurfSavedMegaAttack);
    display_->createSurface(SurfSavedMegaAttack, 336, 48);
    refreshSurfaceCache();
    reportSheetFailures();
}

// Calls with an empty size, as from a minimised window, leave the old display alone. Otherwise
// display and view are replaced, and a running game is then drawn afresh with every hex marked
// dirty.
void VNQCMapWindow::rebuildDisplay(int width, int height)
{
    if (width <= 0 || height <= 0) return;
    // Read before setupDirectDraw, which destroys this view; the new one gets the origin back
    // further down.
    const int col = view_ ? view_->originCol : 0;
    const int row = view_ ? view_->originRow : 0;
    VNQCGame* game = theGame();
    const bool running = game && game->isRunning() && started_;
    {
        lock("rebuildDisplay");
        // Releases the lock at the end of the block, also when setup throws.
        ScopeExit unlocked([this] { unlock("rebuildDisplay"); });
        setupDirectDraw(width, height);
        if (running) {
            // The new view starts with its own night value. This compares it with the game's state
            // and reloads the terrain only if they differ; the 0 leaves the drawing to the end of
            // the rebuild.
            loadDayNightSheets(0);
            loadUnitSheets();
            if (view_) view_->setOrigin(col, row);
        }
    }
    // Setup has already reported its own batch; this catches what failed in the loads after it, or
    // when setup returned early.
    reportSheetFailures();
    if (game && game->dirtyHexes()) game->dirtyHexes()->fill();
    if (running) {
        updateScrollBars();
        drawMap(0);
    }
    updateDirectDraw(0);
}

void VNQCMapWindow::loadDayNightSheets(int redraw)
{
    VNQCGame* game = theGame();
    if (!game) return;
    // Night sheets need both the option and the game's night state; with the option off the map
    // keeps its day look.
    const int night = game->options().flag(OptStageNight) && game->dayNightState() ? 1 : 0;
    loadTerrainSheets(night, 0);
    if (redraw) {
        if (game->dirtyHexes()) game->dirtyHexes()->fill();
        redrawAll();
    }
}

// Returns null when the file cannot be loaded, after handing the error to sheetFailed; callers
// test for it and leave out the part.
std::unique_ptr<ktCBitmap> VNQCMapWindow::loadPicture(const std::string& file, int tintHue, int tintMode)
{
    std::unique_ptr<ktCBitmap> picture;
    if (tintHue >= 0) {
        picture = std::make_unique<VNQCTintBitmap>(tintHue, 0, 0, tintMode);
    } else {
        picture = std::make_unique<ktCBitmap>();
    }
    try {
        picture->loadFile(bitmapPath(file).c_str());
        return picture;
    } catch (ktCError* e) {
        sheetFailed(file, e);
    }
    return nullptr;
}

// A sheet put together from parts of other pictures in GDI and handed to
// the display once: one surface upload instead of one per part.
class VNQCMapWindow::ComposedSheet {
public:
    ComposedSheet(int width, int height, COLORREF fill) : width(width), height(height), dc(nullptr)
    {
        bitmap.createSized(std::max(1, width), std::max(1, height));
        dc.select(bitmap.handle());
        dc.fillRect(0, 0, width - 1, height - 1, fill);
    }
    // Rows sy..sy+h of picture (its full width up to the sheet's) at y.
    void copyRows(const ktCBitmap& picture, int sy, int h, int y, bool keyed)
    {
        const SIZE size = picture.getSize();
        // The source is cut to the picture's real size, so a file smaller than expected leaves the
        // sheet's fill colour showing. Rows that start below the picture's end copy nothing.
        const RECT part{0, sy, std::min<LONG>(width, size.cx), std::min<LONG>(sy + h, size.cy)};
        if (part.right <= 0 || part.bottom <= part.top) return;
        // With keyed set, magenta pixels leave what is already on the sheet; otherwise they
        // overwrite it.
        if (keyed) {
            dc.drawBitmapTransparent(0, y, picture.handle(), part, kMagenta);
        } else {
            dc.drawBitmap(0, y, picture.handle(), part);
        }
    }
    // Unlike copyRows this does no clipping, so the part must lie inside the picture.
    void copyPart(const ktCBitmap& picture, const RECT& part, int x, int y)
    {
        dc.drawBitmap(x, y, picture.handle(), part);
    }

    int width;
    int height;
    ktCBitmap bitmap;
    // Declared after the bitmap and therefore destroyed before it: GDI does not delete a bitmap
    // that is still selected into a DC.
    ktCMemoryDC dc;
};

// The surface is made without a fill because the copy covers all of it.
void VNQCMapWindow::uploadSheet(int id, ComposedSheet& sheet, COLORREF key)
{
    display_->releaseSurface(id);
    display_->createKeyedSurface(id, std::max(1, sheet.width), std::max(1, sheet.height), key);
    HDC dc = display_->getSurfaceDC(id);
    if (!dc) return;
    BitBlt(dc, 0, 0, sheet.width, sheet.height, sheet.dc.hdc, 0, 0, SRCCOPY);
    display_->releaseSurfaceDC(id, dc);
}

// The file has four rows: unowned and owned for a first set of pictures, then the same for a
// second set. The sheet has nine bands of the first set above nine of the second. At hex size 48,
// band 3 takes rows 0 and 1 to y 144, and rows 2 and 3 to y (9 + 3) * 48 = 576.
void VNQCMapWindow::buildOwnerBands(int destId, const std::string& file, int columns, int hs, bool)
{
    const int width = columns * hs;
    std::unique_ptr<ktCBitmap> plain = loadPicture(file);
    // Without the file the loop below does not run, and the sheet is uploaded in plain grey as its
    // own placeholder.
    ComposedSheet sheet(width, 2 * kOwnerBands * hs,
                        plain ? kMagenta : destId == SurfFacilitiesDim ? kPlaceholderGroundDim : kPlaceholderGround);
    for (int band = 0; plain && band < kOwnerBands; ++band) {
        const bool owned = band > 0;
        // The tint is applied while loading, so the file is read again for each country. Band 1 is
        // country 0 and uses colour entry 4. If a tinted load fails, the plain picture stands in.
        std::unique_ptr<ktCBitmap> tinted = owned ? loadPicture(file, entryHue(band + 3), VNQCTintBitmap::RotateHue) : nullptr;
        const ktCBitmap& owner = tinted ? *tinted : *plain;
        sheet.copyRows(*plain, 0, hs, band * hs, false);
        sheet.copyRows(*plain, 2 * hs, hs, (kOwnerBands + band) * hs, false);
        // Laid over the plain row with magenta left out, so the untinted picture shows wherever
        // the owner's row is empty.
        sheet.copyRows(owner, (owned ? 1 : 0) * hs, hs, band * hs, true);
        sheet.copyRows(owner, (owned ? 3 : 2) * hs, hs, (kOwnerBands + band) * hs, true);
    }
    uploadSheet(destId, sheet, kMagenta);
}

// One file feeds three sheets. Rows 0 to 3 become owner bands in the order buildOwnerBands uses,
// but with no plain row beneath; rows 4 and 5, and rows 6 and 7, go untinted into two sheets of
// their own. If the file is missing, all three are uploaded in the key colour and draw nothing.
void VNQCMapWindow::buildBridgeSheets(const std::string& file, int bandsId, int temporaryId, int bridge57Id, int hs)
{
    const int width = kBridgeColumns * hs;
    std::unique_ptr<ktCBitmap> plain = loadPicture(file);
    ComposedSheet bands(width, 2 * kOwnerBands * hs, kMagenta);
    ComposedSheet temporary(width, 2 * hs, kMagenta);
    ComposedSheet bridge57(width, 2 * hs, kMagenta);
    if (plain) {
        temporary.copyRows(*plain, 4 * hs, 2 * hs, 0, false);
        bridge57.copyRows(*plain, 6 * hs, 2 * hs, 0, false);
    }
    for (int band = 0; plain && band < kOwnerBands; ++band) {
        const bool owned = band > 0;
        std::unique_ptr<ktCBitmap> tinted = owned ? loadPicture(file, entryHue(band + 3), VNQCTintBitmap::RotateHue) : nullptr;
        const ktCBitmap& source = tinted ? *tinted : *plain;
        bands.copyRows(source, (owned ? 1 : 0) * hs, hs, band * hs, false);
        bands.copyRows(source, (owned ? 3 : 2) * hs, hs, (kOwnerBands + band) * hs, false);
    }
    uploadSheet(bandsId, bands, kMagenta);
    uploadSheet(temporaryId, temporary, kMagenta);
    uploadSheet(bridge57Id, bridge57, kMagenta);
}

// Nine bands of four rows each make the 36 rows. At hex size 32, band 2 starts at y 4 * 32 * 2 =
// 256.
void VNQCMapWindow::buildBorderSheet(int hs)
{
    const std::string file = sizedName("border16.bmp", hs);
    ComposedSheet sheet(6 * hs, 36 * hs, kMagenta);
    for (int band = 0; band < 9; ++band) {
        // Owners 9 and above share a grey band.
        const bool grey = band == 8;
        std::unique_ptr<ktCBitmap> tinted =
            loadPicture(file, grey ? 0 : entryHue(band + 4), grey ? VNQCTintBitmap::Brightness : VNQCTintBitmap::RotateHue);
        // Each band reads the same file, so after one failure the others would fail too; the bands
        // not reached stay transparent.
        if (!tinted) break;
        sheet.copyRows(*tinted, 0, 4 * hs, 4 * hs * band, false);
    }
    uploadSheet(SurfBorders, sheet, kMagenta);
}

// Does nothing if the night state is unchanged, which makes repeated calls cheap. A change of hex
// size does not show in that test, so it needs force.
void VNQCMapWindow::loadTerrainSheets(int night, int force)
{
    if (!display_ || !view_) return;
    if (!hasProgramData()) return;
    if (!force && night == view_->night) return;
    view_->night = static_cast<uint8_t>(night);
    const int hs = hexSize();
    const bool n = night != 0;

    loadSheet(sizedName("Q3-land16_base.bmp", hs, n), SurfTerrain, kMagenta, kTerrainColumns * hs, 2 * hs,
              kPlaceholderGround);
    loadSheet(sizedName("Q3-land16_base_d.bmp", hs, n), SurfTerrainDim, kMagenta, kTerrainColumns * hs, 2 * hs,
              kPlaceholderGroundDim);
    // Blend sheets are loaded for 48-pixel hexes alone. They are released at each size, so that
    // none from 48 pixels is left behind after a change.
    display_->releaseSurface(SurfBlend);
    display_->releaseSurface(SurfBlendDim);
    if (hs == 48) {
        loadSheet(n ? "hex_maskn.bmp" : "hex_mask.bmp", SurfBlend, kMagenta, kTerrainColumns * 48, 12 * 48);
        loadSheet(n ? "hex_mask_dn.bmp" : "hex_mask_d.bmp", SurfBlendDim, kMagenta, kTerrainColumns * 48, 12 * 48);
    }
    buildOwnerBands(SurfFacilities, sizedName("Q3-land16_build.bmp", hs, n), kFacilityColumns, hs, true);
    buildOwnerBands(SurfFacilitiesDim, sizedName("Q3-land16_build_d.bmp", hs, n), kFacilityColumns, hs, true);
    // These four start out blank, wholly in the key colour. Their sizes follow the hex size, so
    // they are made again with each load.
    makePlainSurface(SurfSymbols, 19 * hs, 9 * hs, kMagenta, kMagenta);
    makePlainSurface(SurfSymbolsPillbox, 3 * hs, hs, kMagenta, kMagenta);
    makePlainSurface(SurfSymbolsDirected, 9 * hs, 9 * hs, kMagenta, kMagenta);
    makePlainSurface(SurfSymbolsOverlay, 9 * hs, hs, kMagenta, kMagenta);
    buildBridgeSheets(sizedName("Q3-bridge16.bmp", hs, n), SurfBridges, SurfTemporaryBridges, SurfBridge57, hs);
    buildBridgeSheets(sizedName("Q3-bridge16_d.bmp", hs, n), SurfBridgesDim, SurfTemporaryBridgesDim,
                      SurfBridge57Dim, hs);
    // The river sheet sits under id 17 and the roads under id 18.
    loadSheet(sizedName("road_16.bmp", hs, n), SurfRivers, kMagenta, 64 * hs, 16 * hs);
    loadSheet(sizedName("Q3-road2_16.bmp", hs, n), SurfRoads, kMagenta, 6 * hs, 12 * hs);
    // Loaded without the night flag, so day and night share one file; the same holds for the mark
    // sheet below.
    loadSheet(sizedName("Q3-seal2_16.bmp", hs), SurfSeals, kMagenta, 6 * hs, hs);
    loadSheet(sizedName("beach16.bmp", hs, n), SurfCoast, kMagenta, 6 * hs, 2 * hs);
    loadSheet(sizedName("beach16_d.bmp", hs, n), SurfCoastDim, kMagenta, 6 * hs, 2 * hs);
    buildBorderSheet(hs);

    {
        ComposedSheet mines(2 * hs, hs, kMagenta);
        if (std::unique_ptr<ktCBitmap> all = loadPicture("jirai.bmp")) {
            // The three sizes stand side by side in one file, two tiles each: 48-pixel tiles fill
            // x 0 to 96, 32-pixel tiles 96 to 160, and 16-pixel tiles start at 160.
            const int left = hs == 48 ? 0 : hs == 32 ? 96 : 160;
            mines.copyPart(*all, RECT{left, 0, left + 2 * hs, hs}, 0, 0);
        }
        uploadSheet(SurfMines, mines, kMagenta);
    }
    loadSheet(sizedName("markhex_16.bmp", hs), SurfMarks, kMagenta, 16 * hs, hs);
    refreshSurfaceCache();
}

// Each of the four bands has its own file and takes colour entries 0 to 3, apart from the country
// entries that start at 4. For hex size 32 the first file is ecmint32_1.bmp. A band that fails
// leaves its row transparent while the others still load.
void VNQCMapWindow::loadAreaSheet()
{
    if (!display_) return;
    if (!hasProgramData()) return;
    const int hs = hexSize();
    ComposedSheet areas(28 * hs, 4 * hs, kMagenta);
    for (int band = 0; band < 4; ++band) {
        char name[32];
        std::snprintf(name, sizeof name, "ecmint%d_%d.bmp", hs, band + 1);
        if (std::unique_ptr<ktCBitmap> tinted = loadPicture(name, entryHue(band), VNQCTintBitmap::RotateHue))
            areas.copyRows(*tinted, 0, hs, band * hs, false);
    }
    uploadSheet(SurfAreas, areas, kMagenta);
    refreshSurfaceCache();
}

void VNQCMapWindow::loadEffectSheets()
{
    if (!display_) return;
    if (!hasProgramData()) return;
    const int hs = hexSize();
    loadSheet(sizedName("Q3-effect_16.bmp", hs), SurfEffects, kMagenta, 9 * hs, 3 * hs);
    loadSheet(sizedName("Lvicon_16.bmp", hs), SurfLevelArrows, kMagenta, 2 * hs, hs);
    loadSheet(sizedName("megabomb_16.bmp", hs), SurfMegaAttack, kMagenta, 7 * hs, hs);
    loadSheet(sizedName("hokyu16.bmp", hs), SurfSupplyLines, kMagenta, 64 * hs, hs);
    loadSheet(sizedName("hokyu_build16.bmp", hs), SurfSupplyBuildings, kMagenta, 6 * hs, hs);
    loadSheet("tochika.bmp", SurfPillbox, kMagenta, 96, 384);
    // Forced, because a new hex size calls for new terrain sheets even when the night state is the
    // same.
    loadTerrainSheets(view_ ? view_->night : 0, 1);
}

namespace {

// The tint of a colour band: a country's hue, or the grey of the ninth.
struct BandTint {
    // Passed as 0 with the Brightness mode of the grey band.
    int hue;
    int mode;
};

BandTint bandTint(int band)
{
    if (band >= kCountryBands) return BandTint{0, VNQCTintBitmap::Brightness};
    // Bands count countries from 0 here, so country 0 has entry 4. That is the entry the owner
    // bands reach with band + 3, since they count the unowned band first.
    return BandTint{entryHue(4 + band), VNQCTintBitmap::RotateHue};
}

}  // namespace

// At 48 pixels icon 7 is looked up as unit07_2.bmp and then as unit07_1.bmp, the 32-pixel art. If
// neither is there the id stays without a surface and no failure is recorded, since callers simply
// try the numbers 1 to 99.
void VNQCMapWindow::loadIconSheet(int id, int icon, int band)
{
    const int hs = hexSize();
    char name[32];
    std::snprintf(name, sizeof name, "unit%02d_%d.bmp", icon, hs == 48 ? 2 : 1);
    std::string path = dataPath(name, DataFolderMapUnit);
    bool enlarge = false;
    if (hs == 48 && !fileExists(path)) {
        std::snprintf(name, sizeof name, "unit%02d_1.bmp", icon);
        path = dataPath(name, DataFolderMapUnit);
        enlarge = true;
    }
    if (!fileExists(path)) return;
    const BandTint tint = bandTint(band);
    try {
        if (!enlarge) {
            display_->loadSurface(path.c_str(), id, kMagenta, &makeTintBitmap, tint.hue, tint.mode);
            return;
        }
        // A 32-pixel sheet at 48 pixels: each frame in the middle of its cell.
        display_->loadSurface(path.c_str(), SurfLoading, kMagenta, &makeTintBitmap, tint.hue, tint.mode);
        SIZE size{};
        display_->getSurfaceSize(SurfLoading, size);
        // A sheet 128 wide has 4 frames and gives a surface 192 wide. Frames are not scaled: each
        // is set 8 pixels in, (48 - 32) / 2, so frame 2 starts at x 104. The floor of 1 covers a
        // sheet narrower than one frame.
        const int frames = std::max<int>(1, size.cx / 32);
        makePlainSurface(id, 48 * frames, 48, kMagenta, kMagenta);
        for (int f = 0; f < frames; ++f)
            display_->copySurface(id, POINT{48 * f + 8, 8}, SurfLoading,
                                  RECT{32 * f, 0, 32 * f + 32, std::min<LONG>(size.cy, 32)}, kPlainCopy);
    } catch (ktCError* e) {
        sheetFailed(name, e);
    }
    // Reached after a failed load too, so the scratch surface is not left filled for the next
    // icon.
    display_->releaseSurface(SurfLoading);
}

// Picks between symbol sheets, with all bands side by side on one surface, and icon sheets, with
// one surface per icon and band. The order matters: old surfaces go first, then the country bands,
// the unit types' own pictures and last the grey icons.
void VNQCMapWindow::loadUnitSheets()
{
    VNQCGame* game = theGame();
    if (!display_ || !hasProgramData()) return;
    display_->releaseSurface(SurfUnitSymbols);
    display_->releaseSurface(SurfUnitSymbols2);
    for (int id = SurfUnitIcons; id <= SurfUnitIconsEnd; ++id) display_->releaseSurface(id);
    const int hs = hexSize();
    // At hex size 16 the symbols are used whatever the option says.
    const bool icons = hs > 16 && game->options().flag(OptShowUnitIcon);
    // Sheets of one band per country and the grey ninth band; at 32 and 48
    // pixels only the countries that take part are loaded.
    auto bandLoaded = [&](int band) { return hs == 16 || band == kGreyBand || game->isTakingPart(band); };

    if (!icons) {
        const char* files[2] = {"unit16.bmp", "unit16_e.bmp"};
        const int ids[2] = {SurfUnitSymbols, SurfUnitSymbols2};
        // The second set exists at hex size 16 only, and its file name is used as it stands.
        for (int set = 0; set < (hs == 16 ? 2 : 1); ++set) {
            const std::string file = set == 0 ? sizedName(files[0], hs) : files[1];
            ComposedSheet symbols(4 * hs * kColourBands, 16 * hs, kMagenta);
            for (int band = 0; band < kColourBands; ++band) {
                // A country left out keeps its empty column, so the others stay at 4 * hs * band.
                // At hex size 32, band 3 always starts at x 384.
                if (!bandLoaded(band)) continue;
                const BandTint tint = bandTint(band);
                std::unique_ptr<ktCBitmap> tinted = loadPicture(file, tint.hue, tint.mode);
                // The same file serves each band, so a failure ends the loop; the sheet is still
                // uploaded with what it has.
                if (!tinted) break;
                symbols.copyPart(*tinted, RECT{0, 0, 4 * hs, 16 * hs}, 4 * hs * band, 0);
            }
            uploadSheet(ids[set], symbols, kMagenta);
        }
    } else {
        for (int band = 0; band < kCountryBands; ++band) {
            if (!bandLoaded(band)) continue;
            for (int icon = 1; icon <= 99; ++icon) loadIconSheet(unitIconSurface(band, icon), icon, band);
        }
    }
    display_->releaseSurface(SurfLoading);
    // Releases from this id upward, so pictures of unit types no longer in the scenario do not
    // linger.
    display_->releaseSurfacesFrom(SurfUnitPictures);
    for (const UnitTypeRecord& type : game->masterData().scenarioUnitTypes()) loadUnitTypePicture(type.sequence);
    // The grey icons lie above the user pictures' first id: made after
    // those were released.
    if (icons)
        for (int icon = 1; icon <= 99; ++icon) loadIconSheet(unitIconSurface(kGreyBand, icon), icon, kGreyBand);
    refreshSurfaceCache();
}

// Gives a unit type with its own picture file a surface holding one tinted copy per colour band,
// stacked downward: at hex size 32, band 2 lies at y 64. An unknown type is ignored.
void VNQCMapWindow::loadUnitTypePicture(int unitTypeId)
{
    VNQCGame* game = theGame();
    if (!display_ || !hasProgramData()) return;
    const UnitTypeRecord* type = game->masterData().unitType(unitTypeId);
    if (!type) return;
    const int hs = hexSize();
    const bool icons = game->options().flag(OptShowUnitIcon);
    int picture = 0;
    std::string path;
    if (icons) {
        picture = hs == 16 ? type->markIcon16 : hs == 32 ? type->markIcon32 : type->markIcon48;
        type->markIconFile(path, hs, true);
    } else {
        picture = hs == 16 ? type->typeIcon16 : hs == 32 ? type->typeIcon32 : type->typeIcon48;
        type->typeIconFile(path, hs, true);
    }
    // Smaller numbers stop here, before any surface is released or made.
    if (picture < 20000) return;
    const int id = SurfUnitPictures + picture;
    // Released before the file is looked for, so an old picture does not stay in use when the file
    // is gone.
    display_->releaseSurface(id);
    if (path.empty() || !fileExists(path)) return;
    makePlainSurface(id, hs, kColourBands * hs, kMagenta, kMagenta);
    for (int c = 0; c < kColourBands; ++c) {
        const BandTint tint = bandTint(c);
        // The try stands inside the loop, so a band that fails leaves its row transparent and the
        // next is still attempted. sheetFailed keeps only the first error for the path.
        try {
            display_->loadSurface(path.c_str(), SurfLoading, kMagenta, &makeTintBitmap, tint.hue, tint.mode);
            display_->copySurface(id, POINT{0, c * hs}, SurfLoading, RECT{0, 0, hs, hs}, kPlainCopy);
        } catch (ktCError* e) {
            sheetFailed(path, e);
        }
        display_->releaseSurface(SurfLoading);
    }
}
