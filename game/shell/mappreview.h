// The owner-drawn controls that show a map before it is played: the map
// thumbnail, the table of building counts by owner, and one entry of the
// new-game file list. Each paints into a bitmap of its own and copies it
// when Windows asks the control to draw itself.
#pragma once

#include "framework/bitmap.h"
#include "framework/control.h"
#include "game/data/scenario.h"
#include "game/data/terrain.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A map as a file gave it: its header and width x height hex records of 28
// bytes (byte 0 terrain type, byte 1 owner: 0 none, n country n - 1,
// byte 5 the river byte). Scenario hexes and save previews share the layout.
struct MapPreviewSource {
    const ScenarioHeader* header = nullptr;
    const uint8_t* hexes = nullptr;  // records of kHexRecordSize bytes
    size_t hexCount = 0;             // records the buffer holds
    static constexpr size_t kHexRecordSize = 28;
};

// Where the thumbnail's cells go for a map of that size: cells of cell
// pixels, every step-th hex of every step-th row, columns x rows of them,
// the first at (x0, y0). A size read from a file is clamped to 1-256.
struct PreviewGeometry {
    int cell = 1;
    int step = 1;
    int columns = 0;
    int rows = 0;
    int x0 = 0;
    int y0 = 0;
};
PreviewGeometry previewGeometry(int width, int height, bool liveSource);

// The six rows of the building table (capitals, cities, airports,
// factories, ports, other facilities) for owners 0-8, counted from the
// categories of the hexes' terrain. Terrain types outside the table and
// owners above 8 are not counted.
struct BuildingCounts {
    int value[9][6] = {};
};
BuildingCounts countPreviewBuildings(const MapPreviewSource& source, const std::vector<TerrainRecord>& terrain);
BuildingCounts countLiveBuildings();
// The table's text of a count: "%3d", "999" (red) above 999.
void formatBuildingCount(int value, char (&text)[8], bool& red);

// The number of capitals each country 0-7 owns on the previewed map.
void countPreviewCapitals(const MapPreviewSource& source, const std::vector<TerrainRecord>& terrain, int (&capitals)[8]);

// The colour sheets the thumbnail draws from, at 1 and 2 pixels a hex:
// the terrain sheet holds one cell per terrain type (the picture band on
// top, the dimmer band of the building view below; types of one colour
// column share its colour), the building sheet one cell per owner
// (countries 0-7, then the neutral side). They are made once from the
// game's 16-pixel terrain sheet and side colours.
class VNQCPreviewSheets {
public:
    static VNQCPreviewSheets& instance();
    HBITMAP terrainSheet(int cell);
    HBITMAP buildingSheet(int cell);
    // The colour of a terrain type (picture band).
    COLORREF typeColour(int type);
    static constexpr int kColumns = 256;

private:
    void build();
    bool built_ = false;
    COLORREF colours_[kColumns] = {};
    ktCBitmap terrain_[2];
    ktCBitmap building_[2];
};

class VNQCMapPreviewButton : public ktCControl {
public:
    VNQCMapPreviewButton(ktCWindow* parent, int id, int x, int y, DWORD style = WS_VISIBLE | BS_OWNERDRAW);
    ~VNQCMapPreviewButton() override;

    void drawPreview();
    void clear();
    void onDrawItem(DRAWITEMSTRUCT* item) override;
    HBITMAP bitmap() const { return bitmap_.handle(); }

    uint8_t validPreview = 0;
    int viewMode = 0;  // 0 picture, 1 buildings
    uint8_t liveSource = 0;
    MapPreviewSource source;

    static constexpr int kSize = 144;

private:
    void drawRecord();
    void drawLive();
    ktCBitmap bitmap_;
};

class VNQCBuildingCountTable : public ktCControl {
public:
    VNQCBuildingCountTable(ktCWindow* parent, int id, int x, int y, DWORD style = WS_VISIBLE | BS_OWNERDRAW);
    ~VNQCBuildingCountTable() override;

    void drawCounts();
    void clearCounts();
    void onDrawItem(DRAWITEMSTRUCT* item) override;
    HBITMAP bitmap() const { return bitmap_.handle(); }

    uint8_t liveSource = 0;
    MapPreviewSource source;

    static constexpr int kWidth = 209;
    static constexpr int kHeight = 121;
    static constexpr int kPictureHeight = 106;

private:
    void drawEmptyTable();
    void writeCounts(const BuildingCounts& counts);
    ktCBitmap bitmap_;
};

class VNQCFileListButton : public ktCControl {
public:
    VNQCFileListButton(ktCWindow* parent, int id, int x, int y, DWORD style = WS_VISIBLE | BS_OWNERDRAW | WS_TABSTOP);
    ~VNQCFileListButton() override;

    // Looks above 4 read from a file are taken as 4 (the plainest).
    void setStyle(int textStyle, int shade);
    // Copies at most 41 bytes, never splitting a double-byte character,
    // and always terminates.
    void setCaption(const char* text);
    void render();
    void onDrawItem(DRAWITEMSTRUCT* item) override;
    HBITMAP bitmap() const { return bitmap_.handle(); }

    uint8_t textStyle = 0;
    uint8_t shade = 0;
    char caption[42] = {};

    static constexpr int kWidth = 298;
    static constexpr int kHeight = 26;

private:
    ktCBitmap bitmap_;
};

// The grey level of a file-list shade 0-4.
int fileListShadeGrey(int shade);
