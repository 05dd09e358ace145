// The map window: the child of the main window that shows the hex map of a
// running game through DirectDraw (or its GDI stand-in). It owns the
// display with every sheet of the map, the view state, the map lock and the
// quick-info overlay. The user-interface thread and the phase thread both
// draw through it; every drawing into the back buffer and every present
// holds the map lock.
#pragma once

#include "framework/bitmap.h"
#include "framework/dc.h"
#include "framework/font.h"
#include "framework/window.h"
#include "game/data/hexgrid.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ktCDirectDraw;
class ktCEvent;
class ktCError;
class ktCSurface;
class VNQCGame;
class VNQCMapView;

inline constexpr const char* kMapWindowClassName = "VNQC_MAPWINDOW_CNAME";

// Messages of the map window (posted, never sent).
enum MapWindowMessage : UINT {
    WMUS_NOTIFY_STARTGAME = WM_USER + 105,      // draw the new game, then signal the map start
    WMUS_NOTIFY_REDRAW = WM_USER + 106,         // wParam: event to set once drawn, or 0
    WMUS_NOTIFY_BLINK = WM_USER + 108,          // wParam: column low, row high word
    WMUS_NOTIFY_LEVEL_EFFECT = WM_USER + 115,   // wParam: level-effect record, lParam: request
    WMUS_NOTIFY_RESETVIEW = WM_USER + 117,
    WMUS_NOTIFY_CENTERING_MAP = WM_USER + 119,  // wParam: column, lParam: row
    WMUS_NOTIFY_LOADBITMAP_DAYNIGHT = WM_USER + 120,  // reload the terrain sheets for day or night
    WMUS_NOTIFY_RELOAD_BITMAP_INTECM = WM_USER + 125,
    WMUS_NOTIFY_RELOAD_BITMAP_UNIT = WM_USER + 126,
    WMUS_NOTIFY_RELOAD_BITMAP = WM_USER + 127,
    WMUS_NOTIFY_RELAYOUT = WM_USER + 128,
    WMUS_NOTIFY_SCROLLKEY = WM_USER + 129,
    WMUS_NOTIFY_PRESENT = WM_USER + 130,
    WMUS_NOTIFY_SHOWSCROLLBAR = WM_USER + 131,
};

// Timer of the quick-info delay.
inline constexpr UINT_PTR kQuickInfoTimer = 2;

class VNQCMapWindow : public ktCWindow {
public:
    explicit VNQCMapWindow(ktCWindow* mainWindow);
    ~VNQCMapWindow() override;

    // Creates the window beside the information panel, its display at the
    // size of the screen, and the arrow-key hook.
    bool createWindow();
    int onMessage(WindowMessage& m) override;

    // The map lock (re-entrant on its owning thread). The label names the
    // caller for debugging only.
    void lock(const char* label);
    void unlock(const char* label);
    void lockMap() { lock("lockMap"); }
    void unlockMap() { unlock("unlockMap"); }

    // ---- Display and sheets ----
    // (Re)creates the display for a screen of width x height; without
    // DirectDraw (or with useGdi) a GDI screen does the same work.
    void setupDirectDraw(int width, int height, bool useGdi = false);
    void loadTerrainSheets(int night, int force);
    void loadDayNightSheets(int redraw);
    void loadAreaSheet();
    void loadEffectSheets();
    void loadUnitSheets();
    void loadUnitTypePicture(int unitTypeId);
    // Sheet files that failed to load since the window was made (each is
    // reported once, then drawn as a plain placeholder).
    const std::set<std::string>& failedSheets() const { return failedSheets_; }

    // ---- Geometry ----
    int hexSize() const;
    POINT hexToPixel(int col, int row) const;
    HexPoint hexFromPoint(int x, int y) const;
    SIZE getVisibleCounts() const;
    bool isHexVisible(int col, int row) const;
    void updateScrollBars();
    void centerOnHex(int col, int row, int alreadyLocked);
    POINT popupPositionForHex(int col, int row) const;
    POINT popupScreenPositionForHex(int col, int row) const;
    void blitToBack(int x, int y, int surfaceId, RECT src);
    void grabFromBack(int x, int y, int surfaceId, RECT backRect);

    // ---- Drawing ----
    void drawMap(int alreadyLocked);
    void drawHex(int col, int row, int alreadyLocked);
    void drawHexLayers(int x, int y, int col, int row);
    void drawPictureHex(int x, int y, int col, int row);
    void drawOffMapHex(int x, int y);
    void beginTextDC();
    void endTextDC();
    // The back buffer's DC for labels, taken on first use inside begin/end.
    HDC textDC();
    void drawHexLabels(int x, int y, int col, int row, int pass);
    void drawLabelText(int x, int y, int col, int row, const char* text, int type, int h, int colourIndex);

    // ---- Terrain painters ----
    void drawHexTerrain(int x, int y, int col, int row);
    void drawHexRiver(int x, int y, int col, int row, int shape, int riverClass);
    void drawHexRoadsAndSupply(int x, int y, int col, int row);

    // ---- Presentation and quick info ----
    int updateDirectDraw(int alreadyLocked);
    void hideQuickInfo(int noRedraw);
    bool isQuickInfoAvailable(int col, int row) const;
    void composeQuickInfo(int col, int row);
    // Places the quick info beside the hex (below it when there is no room
    // on either side) from the size of the panel that would be composed and
    // the visible part of the window (client and work area); false when it
    // fits nowhere.
    bool placeQuickInfo(int col, int row);
    SIZE quickPanelSize() const;
    void drawBackground();
    void drawEbaucheSurface();

    // ---- Game on the map ----
    void onStartGame();
    void resetView();
    void redrawAll();
    void refresh() { redrawAll(); }
    void requestRedraw(ktCEvent* event);
    void resize(int width, int height);
    void relayout();
    void syncScreenOrigin();
    void checkDayNight(int redraw);

    ktCDirectDraw* display() const { return display_.get(); }
    VNQCMapView* view() const { return view_.get(); }
    const RECT& viewRect() const { return viewRect_; }
    bool isStarted() const { return started_ != 0; }
    bool mayPresent() const { return mayPresent_ != 0; }
    ktCBitmap* quickPanel() const { return quickPanel_.get(); }
    ktCBitmap* quickLabel() const { return quickLabel_.get(); }
    bool isQuickShown() const { return quickShown_ != 0; }
    POINT quickPosition() const { return POINT{quickX_, quickY_}; }
    int quickLabelOffset() const { return quickLabelOffset_; }
    void setQuickPosition(int x, int y, int labelOffset);
    void setHoverHex(int col, int row);
    bool isLockHeldElsewhere();

    // Counters for the tests and the benchmark: hexes painted by
    // drawHexLayers, presents made, and map-lock entries.
    struct Counters {
        long hexesPainted = 0;
        long presents = 0;
        long lockEntries = 0;
    };
    Counters& counters() { return counters_; }

private:
    struct SheetLoad;
    void onDestroy();
    void onPaint();
    void applyScrollBars();
    void onQuickInfoTimer();
    int panelWidth() const;
    // Loading with the report-once placeholder: a sheet that cannot be read
    // becomes a keyed surface of its expected size in a plain colour.
    bool loadSheet(const std::string& file, int id, COLORREF key, int placeholderWidth, int placeholderHeight,
                   COLORREF placeholderColour = RGB(255, 0, 255), int tintHue = -1, int tintMode = 0);
    void sheetFailed(const std::string& file, ktCError* error);
    void reportSheetFailures();
    void makePlainSurface(int id, int width, int height, COLORREF key, COLORREF fill);
    void fillSurface(int id, COLORREF colour);
    class ComposedSheet;
    // A picture of the bitmap folder (tinted when tintHue is 0 or more);
    // null after the failure has been noted.
    std::unique_ptr<ktCBitmap> loadPicture(const std::string& file, int tintHue = -1, int tintMode = 0);
    void uploadSheet(int id, ComposedSheet& sheet, COLORREF key);
    void buildOwnerBands(int destId, const std::string& file, int columns, int hs, bool facility);
    void buildBridgeSheets(const std::string& file, int bandsId, int temporaryId, int bridge57Id, int hs);
    void buildBorderSheet(int hs);
    void refreshSurfaceCache();
    ktCSurface* cachedSurface(int id) const;
    std::string bitmapPath(const std::string& name) const;
    HFONT labelFont(int height) const;
    // The panel background of a quick-info mask, and the bitmap size of a file.
    const char* quickBackground(int mask) const;
    SIZE bitmapFileSize(const std::string& file) const;

    std::unique_ptr<ktCDirectDraw> display_;
    std::unique_ptr<VNQCMapView> view_;
    RECT viewRect_{};
    uint8_t started_ = 0;
    int lastOriginCol_ = -1;
    int lastOriginRow_ = -1;
    int lastHexSize_ = -1;
    ktCDC labelDC_;
    HGDIOBJ savedLabelFont_ = nullptr;
    int savedLabelMode_ = 0;
    int labelDCDepth_ = 0;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    UINT wheelMessage_ = 0;
    uint8_t mayPresent_ = 1;
    int hoverCol_ = 0;
    int hoverRow_ = 0;
    uint8_t hoverTimerArmed_ = 0;
    std::unique_ptr<ktCBitmap> quickPanel_;
    std::unique_ptr<ktCBitmap> quickLabel_;
    uint8_t quickShown_ = 0;
    int quickX_ = 0;
    int quickY_ = 0;
    int quickLabelOffset_ = 0;
    CRITICAL_SECTION mapLock_;
    uint8_t updatingScrollBars_ = 0;
    uint8_t skipNextPaint_ = 0;

    std::vector<ktCSurface*> surfaceCache_;
    std::set<std::string> failedSheets_;
    mutable std::vector<std::pair<std::string, SIZE>> bitmapSizes_;
    std::vector<ktCError*> pendingFailures_;
    ktCFont labelFonts_[4];  // 12, 14, 18, 22 pixels
    Counters counters_;
};

// The map window the arrow-key hook posts to; null while there is none.
VNQCMapWindow* theMapWindow();
