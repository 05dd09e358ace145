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
#include "game/mapview/tintbitmap.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
// What a missing ground sheet shows: a plain grey, darker when fogged.
constexpr COLORREF kPlaceholderGround = RGB(128, 128, 128);
constexpr COLORREF kPlaceholderGroundDim = RGB(80, 80, 80);
// A second loading slot beside SurfLoading, for the tinted copy of a sheet.
constexpr int kSurfLoadingTinted = 31;
constexpr int kTerrainColumns = 40;
constexpr int kFacilityColumns = 28;
constexpr int kBridgeColumns = 9;
constexpr int kOwnerBands = 9;
constexpr DWORD kKeyedCopy = DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT;
constexpr DWORD kPlainCopy = DDBLTFAST_WAIT;

ktCBitmap* makeTintBitmap(int hue, int mode)
{
    return new VNQCTintBitmap(hue, 0, 0, mode);
}

// "Q3-land16_base.bmp" at hex size d, by night "Q3-land48_basen.bmp".
std::string sizedName(const char* name16, int d, bool night = false)
{
    std::string name = name16;
    const size_t at = name.find("16");
    if (at != std::string::npos) name.replace(at, 2, std::to_string(d));
    if (night) name.insert(name.size() - 4, "n");
    return name;
}

int entryHue(int entry)
{
    VNQCGame* game = theGame();
    if (!game) return 0;
    return game->colourTable().entry(entry)->hue;
}

}  // namespace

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
    // that missed it: the map goes on with placeholders.
    if (pendingFailures_.empty()) return;
    std::vector<ktCError*> failures;
    failures.swap(pendingFailures_);
    for (size_t i = 1; i < failures.size(); ++i) delete failures[i];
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

void VNQCMapWindow::makePlainSurface(int id, int width, int height, COLORREF key, COLORREF fill)
{
    display_->releaseSurface(id);
    display_->createKeyedSurface(id, std::max(1, width), std::max(1, height), key);
    fillSurface(id, fill);
}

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

void VNQCMapWindow::copyRows(int destId, int destY, int srcId, int srcY, int width, int height, bool keyed)
{
    SIZE source{};
    if (!display_->getSurfaceSize(srcId, source)) return;
    RECT rect{0, srcY, std::min<LONG>(width, source.cx), std::min<LONG>(srcY + height, source.cy)};
    if (rect.right <= 0 || rect.bottom <= rect.top) return;
    try {
        display_->copySurface(destId, POINT{0, destY}, srcId, rect, keyed ? kKeyedCopy : kPlainCopy);
    } catch (ktCError* e) {
        delete e;
    }
}

void VNQCMapWindow::setupDirectDraw(int width, int height, bool useGdi)
{
    surfaceCache_.clear();
    view_.reset();
    setTheMapView(nullptr);
    display_.reset();

    GetClientRect(hwnd, &viewRect_);
    RECT window{};
    GetWindowRect(hwnd, &window);
    frameWidth_ = (window.right - window.left) - viewRect_.right;
    frameHeight_ = (window.bottom - window.top) - viewRect_.bottom;

    VNQCGame* game = theGame();
    const bool emulation = game && game->options().flag(OptHEL);
    display_ = std::make_unique<ktCDirectDraw>(this, false, emulation);
    if (useGdi) display_->releaseAll();
    display_->createScreen(this, 0, width, height);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    display_->moveScreen(origin.x, origin.y);
    display_->resizeScreen(viewRect_.right, viewRect_.bottom);

    view_ = std::make_unique<VNQCMapView>(display_.get());
    view_->viewRect = viewRect_;
    setTheMapView(view_.get());
    drawBackground();

    loadSheet("exnum.bmp", SurfDigits, kMagenta, 150, 22);
    loadUnitSheets();
    loadEffectSheets();
    loadSheet("bomb.bmp", SurfExplosion, kMagenta, 48, 48);
    loadSheet("maplayer.bmp", SurfLayerMarks, kBlack, 48, 48, kBlack);
    loadAreaSheet();
    loadSheet("seisan.bmp", SurfProductionMarks, kMagenta, 48, 48);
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

void VNQCMapWindow::loadDayNightSheets(int redraw)
{
    VNQCGame* game = theGame();
    if (!game) return;
    const int night = game->options().flag(OptStageNight) && game->dayNightState() ? 1 : 0;
    loadTerrainSheets(night, 0);
    if (redraw) {
        if (game->dirtyHexes()) game->dirtyHexes()->fill();
        redrawAll();
    }
}

void VNQCMapWindow::buildOwnerBands(int destId, const std::string& file, int columns, int hs, bool)
{
    const int width = columns * hs;
    makePlainSurface(destId, width, 2 * kOwnerBands * hs, kMagenta, kMagenta);
    if (!loadSheet(file, SurfLoading, kMagenta, width, 4 * hs)) {
        display_->releaseSurface(SurfLoading);
        fillSurface(destId, destId == SurfFacilitiesDim ? kPlaceholderGroundDim : kPlaceholderGround);
        return;
    }
    for (int band = 0; band < kOwnerBands; ++band) {
        const bool owned = band > 0;
        loadSheet(file, kSurfLoadingTinted, kMagenta, width, 4 * hs, kMagenta, owned ? entryHue(band + 3) : 0,
                  VNQCTintBitmap::RotateHue);
        copyRows(destId, band * hs, SurfLoading, 0, width, hs, false);
        copyRows(destId, (kOwnerBands + band) * hs, SurfLoading, 2 * hs, width, hs, false);
        copyRows(destId, band * hs, kSurfLoadingTinted, (owned ? 1 : 0) * hs, width, hs, true);
        copyRows(destId, (kOwnerBands + band) * hs, kSurfLoadingTinted, (owned ? 3 : 2) * hs, width, hs, true);
    }
    display_->releaseSurface(SurfLoading);
    display_->releaseSurface(kSurfLoadingTinted);
}

void VNQCMapWindow::buildBridgeSheets(const std::string& file, int bandsId, int temporaryId, int bridge57Id, int hs)
{
    const int width = kBridgeColumns * hs;
    makePlainSurface(bandsId, width, 2 * kOwnerBands * hs, kMagenta, kMagenta);
    makePlainSurface(temporaryId, width, 2 * hs, kMagenta, kMagenta);
    makePlainSurface(bridge57Id, width, 2 * hs, kMagenta, kMagenta);
    if (!loadSheet(file, SurfLoading, kMagenta, width, 8 * hs)) {
        display_->releaseSurface(SurfLoading);
        return;
    }
    copyRows(temporaryId, 0, SurfLoading, 4 * hs, width, 2 * hs, false);
    copyRows(bridge57Id, 0, SurfLoading, 6 * hs, width, 2 * hs, false);
    for (int band = 0; band < kOwnerBands; ++band) {
        const bool owned = band > 0;
        const int source = owned ? kSurfLoadingTinted : SurfLoading;
        if (owned)
            loadSheet(file, kSurfLoadingTinted, kMagenta, width, 8 * hs, kMagenta, entryHue(band + 3),
                      VNQCTintBitmap::RotateHue);
        copyRows(bandsId, band * hs, source, (owned ? 1 : 0) * hs, width, hs, false);
        copyRows(bandsId, (kOwnerBands + band) * hs, source, (owned ? 3 : 2) * hs, width, hs, false);
    }
    display_->releaseSurface(SurfLoading);
    display_->releaseSurface(kSurfLoadingTinted);
}

void VNQCMapWindow::buildBorderSheet(int hs)
{
    const std::string file = sizedName("border16.bmp", hs);
    makePlainSurface(SurfBorders, 6 * hs, 36 * hs, kMagenta, kMagenta);
    for (int band = 0; band < 9; ++band) {
        // Owners 9 and above share a grey band.
        const bool grey = band == 8;
        if (!loadSheet(file, SurfLoading, kMagenta, 6 * hs, 4 * hs, kMagenta, grey ? 0 : entryHue(band + 4),
                       grey ? VNQCTintBitmap::Brightness : VNQCTintBitmap::RotateHue))
            break;
        copyRows(SurfBorders, 4 * hs * band, SurfLoading, 0, 6 * hs, 4 * hs, false);
    }
    display_->releaseSurface(SurfLoading);
}

void VNQCMapWindow::loadTerrainSheets(int night, int force)
{
    if (!display_ || !view_) return;
    if (!force && night == view_->night) return;
    view_->night = static_cast<uint8_t>(night);
    const int hs = hexSize();
    const bool n = night != 0;

    loadSheet(sizedName("Q3-land16_base.bmp", hs, n), SurfTerrain, kMagenta, kTerrainColumns * hs, 2 * hs,
              kPlaceholderGround);
    loadSheet(sizedName("Q3-land16_base_d.bmp", hs, n), SurfTerrainDim, kMagenta, kTerrainColumns * hs, 2 * hs,
              kPlaceholderGroundDim);
    display_->releaseSurface(SurfBlend);
    display_->releaseSurface(SurfBlendDim);
    if (hs == 48) {
        loadSheet(n ? "hex_maskn.bmp" : "hex_mask.bmp", SurfBlend, kMagenta, kTerrainColumns * 48, 12 * 48);
        loadSheet(n ? "hex_mask_dn.bmp" : "hex_mask_d.bmp", SurfBlendDim, kMagenta, kTerrainColumns * 48, 12 * 48);
    }
    buildOwnerBands(SurfFacilities, sizedName("Q3-land16_build.bmp", hs, n), kFacilityColumns, hs, true);
    buildOwnerBands(SurfFacilitiesDim, sizedName("Q3-land16_build_d.bmp", hs, n), kFacilityColumns, hs, true);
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
    loadSheet(sizedName("Q3-seal2_16.bmp", hs), SurfSeals, kMagenta, 6 * hs, hs);
    loadSheet(sizedName("beach16.bmp", hs, n), SurfCoast, kMagenta, 6 * hs, 2 * hs);
    loadSheet(sizedName("beach16_d.bmp", hs, n), SurfCoastDim, kMagenta, 6 * hs, 2 * hs);
    buildBorderSheet(hs);

    makePlainSurface(SurfMines, 2 * hs, hs, kMagenta, kMagenta);
    if (loadSheet("jirai.bmp", SurfLoading, kMagenta, 192, 48)) {
        const int left = hs == 48 ? 0 : hs == 32 ? 96 : 160;
        try {
            display_->copySurface(SurfMines, POINT{0, 0}, SurfLoading, RECT{left, 0, left + 2 * hs, hs}, kPlainCopy);
        } catch (ktCError* e) {
            delete e;
        }
    }
    display_->releaseSurface(SurfLoading);
    loadSheet(sizedName("markhex_16.bmp", hs), SurfMarks, kMagenta, 16 * hs, hs);
    refreshSurfaceCache();
}

void VNQCMapWindow::loadAreaSheet()
{
    if (!display_) return;
    const int hs = hexSize();
    makePlainSurface(SurfAreas, 28 * hs, 4 * hs, kMagenta, kMagenta);
    for (int band = 0; band < 4; ++band) {
        char name[32];
        std::snprintf(name, sizeof name, "ecmint%d_%d.bmp", hs, band + 1);
        if (loadSheet(name, SurfLoading, kMagenta, 28 * hs, hs, kMagenta, entryHue(band), VNQCTintBitmap::RotateHue))
            copyRows(SurfAreas, band * hs, SurfLoading, 0, 28 * hs, hs, false);
    }
    display_->releaseSurface(SurfLoading);
    refreshSurfaceCache();
}

void VNQCMapWindow::loadEffectSheets()
{
    if (!display_) return;
    const int hs = hexSize();
    loadSheet(sizedName("Q3-effect_16.bmp", hs), SurfEffects, kMagenta, 9 * hs, 3 * hs);
    loadSheet(sizedName("Lvicon_16.bmp", hs), SurfLevelArrows, kMagenta, 2 * hs, hs);
    loadSheet(sizedName("megabomb_16.bmp", hs), SurfMegaAttack, kMagenta, 7 * hs, hs);
    loadSheet(sizedName("hokyu16.bmp", hs), SurfSupplyLines, kMagenta, 64 * hs, hs);
    loadSheet(sizedName("hokyu_build16.bmp", hs), SurfSupplyBuildings, kMagenta, 6 * hs, hs);
    loadSheet("tochika.bmp", SurfPillbox, kMagenta, 96, 384);
    loadTerrainSheets(view_ ? view_->night : 0, 1);
}

void VNQCMapWindow::loadUnitSheets()
{
    VNQCGame* game = theGame();
    if (!display_ || !game) return;
    display_->releaseSurface(SurfUnitSymbols);
    display_->releaseSurface(SurfUnitSymbols2);
    for (int id = SurfUnitIcons; id <= SurfUnitIconsEnd; ++id) display_->releaseSurface(id);
    const int hs = hexSize();
    auto countryHue = [](int c) { return entryHue(4 + c); };

    if (hs == 16) {
        const char* files[2] = {"unit16.bmp", "unit16_e.bmp"};
        const int ids[2] = {SurfUnitSymbols, SurfUnitSymbols2};
        for (int set = 0; set < 2; ++set) {
            makePlainSurface(ids[set], 512, 256, kMagenta, kMagenta);
            for (int c = 0; c < 8; ++c) {
                if (!loadSheet(files[set], SurfLoading, kMagenta, 64, 256, kMagenta, countryHue(c),
                               VNQCTintBitmap::RotateHue))
                    break;
                try {
                    display_->copySurface(ids[set], POINT{64 * c, 0}, SurfLoading, RECT{0, 0, 64, 256}, kPlainCopy);
                } catch (ktCError* e) {
                    delete e;
                }
            }
        }
    } else if (game->options().flag(OptShowUnitIcon)) {
        for (int c = 0; c < 8; ++c) {
            if (!game->isTakingPart(c)) continue;
            for (int icon = 1; icon <= 99; ++icon) {
                const int id = SurfUnitIcons + 99 * c + (icon - 1);
                char name[32];
                std::snprintf(name, sizeof name, "unit%02d_%d.bmp", icon, hs == 48 ? 2 : 1);
                std::string path = dataPath(name, DataFolderMapUnit);
                bool enlarge = false;
                if (hs == 48 && !fileExists(path)) {
                    std::snprintf(name, sizeof name, "unit%02d_1.bmp", icon);
                    path = dataPath(name, DataFolderMapUnit);
                    enlarge = true;
                }
                if (!fileExists(path)) continue;
                try {
                    if (!enlarge) {
                        display_->loadSurface(path.c_str(), id, kMagenta, &makeTintBitmap, countryHue(c),
                                              VNQCTintBitmap::RotateHue);
                        continue;
                    }
                    display_->loadSurface(path.c_str(), SurfLoading, kMagenta, &makeTintBitmap, countryHue(c),
                                          VNQCTintBitmap::RotateHue);
                    SIZE size{};
                    display_->getSurfaceSize(SurfLoading, size);
                    const int frames = std::max<int>(1, size.cx / 32);
                    makePlainSurface(id, 48 * frames, 48, kMagenta, kMagenta);
                    for (int f = 0; f < frames; ++f)
                        display_->copySurface(id, POINT{48 * f + 8, 8}, SurfLoading,
                                              RECT{32 * f, 0, 32 * f + 32, std::min<LONG>(size.cy, 32)}, kPlainCopy);
                } catch (ktCError* e) {
                    sheetFailed(name, e);
                }
                display_->releaseSurface(SurfLoading);
            }
        }
    } else {
        makePlainSurface(SurfUnitSymbols, 32 * hs, 16 * hs, kMagenta, kMagenta);
        const std::string file = sizedName("unit16.bmp", hs);
        for (int c = 0; c < 8; ++c) {
            if (!game->isTakingPart(c)) continue;
            if (!loadSheet(file, SurfLoading, kMagenta, 4 * hs, 16 * hs, kMagenta, countryHue(c),
                           VNQCTintBitmap::RotateHue))
                break;
            try {
                display_->copySurface(SurfUnitSymbols, POINT{4 * hs * c, 0}, SurfLoading, RECT{0, 0, 4 * hs, 16 * hs},
                                      kPlainCopy);
            } catch (ktCError* e) {
                delete e;
            }
        }
    }
    display_->releaseSurface(SurfLoading);
    display_->releaseSurfacesFrom(SurfUnitPictures);
    for (const UnitTypeRecord& type : game->masterData().scenarioUnitTypes()) loadUnitTypePicture(type.sequence);
    refreshSurfaceCache();
}

void VNQCMapWindow::loadUnitTypePicture(int unitTypeId)
{
    VNQCGame* game = theGame();
    if (!display_ || !game) return;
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
    if (picture < 20000) return;
    const int id = SurfUnitPictures + picture;
    display_->releaseSurface(id);
    if (path.empty() || !fileExists(path)) return;
    makePlainSurface(id, hs, 8 * hs, kMagenta, kMagenta);
    for (int c = 0; c < 8; ++c) {
        try {
            display_->loadSurface(path.c_str(), SurfLoading, kMagenta, &makeTintBitmap, entryHue(4 + c),
                                  VNQCTintBitmap::RotateHue);
            display_->copySurface(id, POINT{0, c * hs}, SurfLoading, RECT{0, 0, hs, hs}, kPlainCopy);
        } catch (ktCError* e) {
            sheetFailed(path, e);
        }
        display_->releaseSurface(SurfLoading);
    }
}
