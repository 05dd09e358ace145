// The off-screen surfaces of the map window's display, by id, and the
// sheet files they are loaded from.
#pragma once

enum MapSurface : int {
    SurfTerrain = 0,
    SurfFacilities = 1,      // 9 owner rows, then the 9 destroyed rows
    SurfBridges = 2,         // owner rows as SurfFacilities
    SurfTemporaryBridges = 3,  // row 0 plain, row 1 with the hex frame
    SurfTerrainDim = 4,
    SurfFacilitiesDim = 5,
    SurfBridgesDim = 6,
    SurfTemporaryBridgesDim = 7,
    SurfBlend = 8,           // 48 px only
    SurfBlendDim = 9,
    SurfHexFrame = 10,
    SurfHexMask = 11,
    SurfSymbols = 12,        // visual-map symbols, 12 to 15
    SurfSymbolsPillbox = 13,
    SurfSymbolsDirected = 14,
    SurfSymbolsOverlay = 15,
    SurfMarks = 16,
    SurfRivers = 17,
    SurfRoads = 18,
    SurfSeals = 19,
    SurfBridge57 = 20,       // row 0 intact, row 1 destroyed
    SurfBridge57Dim = 21,
    SurfCoast = 22,
    SurfCoastDim = 23,
    SurfDigits = 24,
    SurfEffects = 25,
    SurfSupplyLines = 26,
    SurfSupplyBuildings = 27,
    SurfUnitSymbols = 28,    // 4 columns per colour band, 9 bands (the ninth grey)
    SurfUnitSymbols2 = 29,   // the acted symbols at 16 pixels, as 28
    SurfExplosion = 32,
    SurfMegaAttack = 33,
    SurfSavedBomb = 34,
    SurfSavedAttack = 35,
    SurfSavedMegaAttack = 36,
    SurfBridgeMask = 37,
    SurfBridgeScratch = 38,
    SurfLayerMarks = 39,
    SurfProductionMarks = 40,
    SurfAreas = 41,
    SurfLoading = 42,        // a sheet while it is composed into another
    SurfScrollCopy = 43,
    SurfUnitIcons = 44,      // 44 + 99 c + (n - 1), up to 835
    SurfUnitIconsEnd = 835,
    SurfBorders = 836,
    SurfMines = 837,
    SurfPicture = 838,
    SurfPillbox = 839,
    SurfLevelArrows = 840,
    SurfStrategicTerrain = 841,
    SurfStockMarks = 842,
    SurfStrategicCoast = 843,
    SurfStrategicRivers = 844,
    SurfUnitPictures = 845,  // 845 + picture number: one row per colour band
    // The grey band of the unit icons: 900 + (n - 1) for icon sheet n. The
    // user pictures start far above (picture numbers are 20000 and more),
    // and these are made after the user pictures' ids were released.
    SurfCivilUnitIcons = 900,
    SurfCivilUnitIconsEnd = 998,
};

// The surface of icon sheet n (1 to 99) in colour band 0-8.
inline int unitIconSurface(int band, int sheet)
{
    return band < 8 ? SurfUnitIcons + 99 * band + (sheet - 1) : SurfCivilUnitIcons + (sheet - 1);
}

// Surfaces copied without their colour key.
inline bool isOpaqueMapSurface(int id)
{
    return id == SurfSavedBomb || id == SurfSavedAttack || id == SurfSavedMegaAttack || id == SurfPicture;
}
