// The information panel beside the map: the HQ map (the whole map in
// miniature with the view frame), the layer buttons, and the painters of
// the country summary, the selected troop, the hex under the cursor and
// the troop's evasion on that hex. Everything is drawn into one back
// buffer that painting only copies.
#pragma once

#include "framework/bitmap.h"
#include "framework/window.h"
#include "game/infowin/drawntext.h"
#include "game/data/hexgrid.h"
#include "game/infowin/hqmap.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class VNQCGame;
class VNQCBitmapButton;
class VNQCMasterData;
struct FacilityRecord;
struct TerrainRecord;
struct TroopRecord;
struct UnitTypeRecord;

inline constexpr const char* kInfoPanelClassName = "VNQC_INFOPANELWINDOW_CNAME";

// Messages to the panel.
enum InfoPanelMessage : UINT {
    WMUS_PANEL_DRAW_HQ = WM_USER + 105,       // the map changed: draw and compose the HQ map
    WMUS_PANEL_COMPOSE_HQ = WM_USER + 106,    // the view moved: compose it again
    WMUS_PANEL_GAME_START = WM_USER + 107,
    WMUS_PANEL_TROOP = WM_USER + 108,         // wParam list code, lParam index
    WMUS_PANEL_TROOP_AGAIN = WM_USER + 109,
    WMUS_PANEL_HEX = WM_USER + 110,           // wParam column, lParam row
    WMUS_PANEL_HEX_AGAIN = WM_USER + 111,
    WMUS_PANEL_NO_GAME = WM_USER + 112,
    WMUS_PANEL_SCOUT_LATCHES = WM_USER + 113,
    WMUS_PANEL_UNIT_LATCHES = WM_USER + 114,
    WMUS_PANEL_SUMMARY = WM_USER + 115,
    WMUS_PANEL_ECM_LATCHES = WM_USER + 116,
    WMUS_PANEL_INTERCEPT_LATCHES = WM_USER + 117,
    WMUS_PANEL_EVASION = WM_USER + 118,       // wParam non-zero: only for the troop's own hex
    WMUS_PANEL_RELAYOUT = WM_USER + 119,
    WMUS_PANEL_STRATEGIC_BUTTON = WM_USER + 120,
};

class VNQCInfoPanelWindow : public ktCWindow {
public:
    // The map window's view: origin and numbers of visible columns and rows.
    using ViewArea = VNQCHqMap::ViewArea;
    using ViewAreaSource = std::function<bool(ViewArea&)>;

    explicit VNQCInfoPanelWindow(ktCWindow* parent);
    ~VNQCInfoPanelWindow() override;

    // Creates the window hidden, its background and its buttons.
    bool create() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;

    void relayout(bool show);
    void setHeight(int width, int height, bool show);

    // The painters (each stores what it shows before drawing).
    void drawCountrySummary();
    void drawTroop(int listCode, int index);
    void drawHex(int column, int row);
    void drawTerrainEvasion(bool onlyOwnHex);

    void resetForGame();
    void clearForNoGame();

    // The map window's view; without a source the sibling map window is asked.
    void setViewAreaSource(ViewAreaSource source) { viewSource_ = std::move(source); }
    // While set, every text drawn is appended here.
    void setTextLog(VNQCTextLog* log) { textLog_ = log; }

    const ktCBitmap* backBufferBitmap() const { return backBuffer_.get(); }
    int hqDrawType() const { return hqDrawType_; }
    int shownList() const { return shownCountry_; }
    int shownTroop() const { return shownTroop_; }
    int shownColumn() const { return shownColumn_; }
    int shownRow() const { return shownRow_; }
    RECT hqRect() const { return hq_.rect(); }
    bool isDragging() const { return hq_.isDragging(); }
    POINT dragOrigin() const { return hq_.dragOrigin(); }
    VNQCBitmapButton* button(int id) const;
    // The label a panel button shows; null for no such button.
    const char* buttonCaption(int id) const;
    void drawLayerRowLabels(HDC dc, int mode);

    // The HQ map of a map of the size: cell size, sampling step, and the
    // picture's size and place in the panel.
    using HqGeometry = VNQCHqMap::Geometry;
    static HqGeometry hqGeometry(int mapWidth, int mapHeight);
    // The view origin for a point of the panel while dragging.
    POINT originForPoint(int x, int y) const;
    // The "exnum.bmp" cell of a live-member count; false when the count
    // has no digit (none below 1 or above 15).
    static bool memberDigitCell(int live, RECT& cell);
    // The filled part (0-64 pixels) of a 64-pixel bar; -1 when there is
    // no maximum to measure against.
    static int barLength(int value, int maximum);

private:
    void buildBackground(bool keep);
    void buildHqMap();
    void drawHqMap();
    void composeHqMap();
    void createButtons();
    void setLatches(int firstId, int count, unsigned mask);
    void onMouse(UINT message, int x, int y);
    // The troop picture's square: a press there opens the shown troop's
    // detail window (when the troop is on the map).
    bool inTroopHotSpot(int x, int y) const;
    bool openShownTroopDetails();
    bool viewArea(ViewArea& v) const;
    VNQCGame* game() const;
    int mode() const;

    // The parts of the troop and hex sheets.
    void drawExperienceAndJamming(HDC dc, const VNQCGame& g, const TroopRecord& tr, int top);
    void drawWeaponLines(HDC dc, const VNQCMasterData& data, const UnitTypeRecord& type, const TroopRecord& tr,
                         bool simple);
    void drawHexTitle(HDC dc, VNQCGame& g, const TerrainRecord& terrain, const FacilityRecord* f, HexPoint hex);
    void drawHexSight(HDC dc, VNQCGame& g, const TerrainRecord& terrain, const FacilityRecord* f);
    void drawHexDurability(HDC dc, VNQCGame& g, const TerrainRecord& terrain, const FacilityRecord* f,
                           HexPoint hex);
    void drawHexOccupation(HDC dc, const VNQCGame& g, const TerrainRecord& terrain, const FacilityRecord& facility);
    void drawHexPlace(HDC dc, const TerrainRecord& terrain, const FacilityRecord* f, HexPoint hex, int playMode);
    void text(HDC dc, const char* t, int left, int top, int right, int bottom, COLORREF colour, UINT format = 0);
    void invalidate(int left, int top, int right, int bottom);
    void restoreStrip(HDC dc, const ktCBitmap* strip, int top);

    std::unique_ptr<ktCBitmap> backBuffer_;
    std::unique_ptr<ktCBitmap> buttonSheet_;
    int panelWidth_;
    int hqDrawType_ = 0;
    VNQCHqMap hq_;
    std::unique_ptr<ktCBitmap> summaryStrip_;
    std::unique_ptr<ktCBitmap> troopArea_;
    int shownCountry_ = -1, shownTroop_ = -1;
    std::unique_ptr<ktCBitmap> hexArea_;
    int shownColumn_ = -1, shownRow_ = -1;
    int stripMode_ = -1;  // the play mode the saved strips were cut for

    std::vector<VNQCBitmapButton*> buttons_;
    ViewAreaSource viewSource_;
    VNQCTextLog* textLog_ = nullptr;
};
