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
#include "framework/menu.h"
#include "framework/window.h"
#include "game/data/hexgrid.h"
#include "game/data/hexoccupancy.h"
#include "game/data/troopref.h"
#include "game/mapview/mapcommandhost.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ktCDirectDraw;
class ktCEvent;
class ktCError;
class ktCSurface;
class VNQCAreaLayers;
struct TroopRecord;
struct UnitTypeRecord;
class VNQCGame;
class VNQCMapView;

inline constexpr const char* kMapWindowClassName = "VNQC_MAPWINDOW_CNAME";

// Messages of the map window (posted, never sent).
enum MapWindowMessage : UINT {
    WMUS_NOTIFY_STARTGAME = WM_USER + 105,      // draw the new game, then signal the map start
    WMUS_NOTIFY_REDRAW = WM_USER + 106,         // wParam: event to set once drawn, or 0
    WMUS_NOTIFY_UNITCOMMAND = WM_USER + 107,    // wParam: troop command id 1-27
    WMUS_NOTIFY_BLINK = WM_USER + 108,          // wParam: column low, row high word
    WMUS_NOTIFY_NEWPOS_FROM_HQ = WM_USER + 109, // wParam: column low, row high word
    WMUS_NOTIFY_BLINK_TROOP = WM_USER + 110,    // wParam: troop list code, lParam: troop index
    WMUS_NOTIFY_DESTROY_TROOP_ANIM = WM_USER + 111,  // wParam: column/row, lParam: list low, index high
    WMUS_NOTIFY_BOMB_ANIM = WM_USER + 112,      // wParam: column/row, lParam: sound low, large high
    WMUS_NOTIFY_ATTACK_ANIM = WM_USER + 113,    // wParam: first column/row, lParam: second
    WMUS_NOTIFY_MEGA_ATTACK_ANIM = WM_USER + 114,  // wParam: column/row
    WMUS_NOTIFY_LEVEL_EFFECT = WM_USER + 115,   // wParam: level-effect record, lParam: event or 0
    WMUS_NOTIFY_UPDATE_POS = WM_USER + 116,     // wParam: column, lParam: row
    WMUS_NOTIFY_RESETVIEW = WM_USER + 117,
    WMUS_NOTIFY_PLAIN_MOVE = WM_USER + 118,
    WMUS_NOTIFY_CENTERING_MAP = WM_USER + 119,  // wParam: column, lParam: row
    WMUS_NOTIFY_LOADBITMAP_DAYNIGHT = WM_USER + 120,  // reload the terrain sheets for day or night
    WMUS_NOTIFY_ROUTE_BEGIN = WM_USER + 121,
    WMUS_NOTIFY_ROUTE_STORED = WM_USER + 122,
    WMUS_NOTIFY_ROUTE_CANCELLED = WM_USER + 123,
    WMUS_NOTIFY_BEGIN_DEPLOY = WM_USER + 124,
    WMUS_NOTIFY_RELOAD_BITMAP_INTECM = WM_USER + 125,
    WMUS_NOTIFY_RELOAD_BITMAP_UNIT = WM_USER + 126,
    WMUS_NOTIFY_RELOAD_BITMAP = WM_USER + 127,
    WMUS_NOTIFY_RELAYOUT = WM_USER + 128,
    WMUS_NOTIFY_SCROLLKEY = WM_USER + 129,      // wParam: an arrow key, or Escape (cancels a command)
    WMUS_NOTIFY_PRESENT = WM_USER + 130,
    WMUS_NOTIFY_SHOWSCROLLBAR = WM_USER + 131,
    WMUS_NOTIFY_LINE_TO_HEX = WM_USER + 132,    // wParam: client x low, y high; lParam: column/row
};

// Menu command ids of the map's pop-ups: the weapon menus' picks are
// 40200 + n, n an index into the game's popup choice list.
inline constexpr UINT kPopupChoiceFirst = 40200;
inline constexpr UINT kPopupChoiceLast = 40298;

// What a level-change notice carries (passed by pointer).
struct LevelEffect {
    uint8_t rose;   // 1: the level rose
    int32_t list;
    int32_t index;
    int32_t col;
    int32_t row;
};

// Pauses between the frames of the map animations, in milliseconds.
inline constexpr DWORD kAnimationFrameMs = 100;
inline constexpr DWORD kSmallBlastFrameMs = 60;
inline constexpr DWORD kLevelArrowFrameMs = 80;

// One owner-drawn weapon-choice menu: kind 0 fire, 1 destroy, 2 self-
// destruct. Its items are a disabled title and one item per weapon slot,
// whose ids come from the game's popup choice list.
class VNQCWeaponChoiceMenu : public ktCMenu {
public:
    static constexpr ULONG_PTR kTitleBit = 0x80000000u;
    static constexpr int kItemWidth = 238;
    static constexpr int kItemHeight = 18;

    VNQCWeaponChoiceMenu(const std::vector<int>& weaponSlots, int kind);
    int kind() const { return kind_; }

private:
    int kind_;
};

// The developer's map-edit pop-up: troop placement by country, the
// strength and the fuel of the units on a hex, and the wreck of its
// building. Its sub-menus are freed with it.
namespace MapEditId {
enum : int {
    PlaceTroop = 40100,      // + country 0-7
    DestroyBuilding = 40110,
    Strength = 40110,        // + members 1-10
    Fuel = 40121,            // + tenths 0-10
    Last = 40131,
};
}
class VNQCMapEditPopup : public ktCMenu {
public:
    VNQCMapEditPopup();
    static HMENU buildCountryMenu();
    static HMENU buildStrengthMenu();
    static HMENU buildFuelMenu();
};

// Timer of the quick-info delay, and of the troop command window shown
// again after a chooser closed without a pick.
inline constexpr UINT_PTR kQuickInfoTimer = 2;
inline constexpr UINT_PTR kCommandWindowTimer = 1;

class VNQCMapWindow : public ktCWindow {
public:
    // host: the main window's services for the orders given on the map.
    VNQCMapWindow(ktCWindow* mainWindow, std::shared_ptr<VNQCMapCommandHost> host);
    ~VNQCMapWindow() override;

    // Creates the window beside the information panel, its display at the
    // size of the screen, and the arrow-key hook.
    bool createWindow();
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;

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
    // The screen's size changed: the display is made again for it, with a
    // running game's sheets and view, and drawn.
    void rebuildDisplay(int width, int height);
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
    // Lets go of the surfaces the drawing loop holds locked, before an
    // operation of the display's own touches one of them.
    void releaseBackPainter();
    void drawPictureHex(int x, int y, int col, int row);
    void drawOffMapHex(int x, int y);
    void beginTextDC();
    void endTextDC();
    // The back buffer's DC for labels, taken on first use inside begin/end.
    HDC textDC();
    void drawHexLabels(int x, int y, int col, int row, int pass);
    void drawLabelText(int x, int y, int col, int row, const char* text, int type, int h, int colourIndex);

    // ---- Unit and overlay painters ----
    void drawHexFacilityMarks(int x, int y, int col, int row);
    void drawHexMines(int x, int y, int col, int row);
    void drawHexAreas(int x, int y, int col, int row);
    void drawHexTroops(int x, int y, int col, int row);
    void drawHexMarks(int x, int y, int col, int row);
    // One troop's picture and marks; onMap 0 draws it alone (its layer dot
    // included), as the level animation does.
    void drawTroopSymbol(int x, int y, int list, int index, int onMap);
    // The game's selected troop as the painters show it; list -1: none.
    void setSelectedTroop(int list, int index);
    int selectedList() const { return selectedList_; }
    int selectedIndex() const { return selectedIndex_; }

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

    // ---- Scrolling (the handlers of the scroll bars, wheel, drag and keys) ----
    void onScroll(int bar, WPARAM wParam);
    void onWheel(int delta);
    void onRightButtonDown(LPARAM lParam);
    void onMouseMove(WPARAM wParam, LPARAM lParam);
    void endDrag();
    bool isDragging() const { return dragging_ != 0; }
    void OnNotifyScrollKey(int key);
    void OnNotifyNewPosfromHQ(uint32_t packed);
    void OnNotifyCenteringMap(int col, int row);
    void blinkTroop(int list, int index);
    void drawLineToHex(int x, int y, int col, int row);

    // ---- Weapon-choice menus ----
    // Opens the menu of its kind (replacing one open before), shown at the
    // screen point by the command flows; picks arrive through onCommand.
    VNQCWeaponChoiceMenu* openWeaponMenu(const std::vector<int>& weaponSlots, int kind);
    VNQCWeaponChoiceMenu* weaponMenu(int kind) const { return weaponMenus_[kind].get(); }
    bool isWeaponMenuOpen() const;
    void closeWeaponMenus();
    void drawWeaponChoiceItem(const DRAWITEMSTRUCT& item);
    // The continuation of a pick of the game's popup choice list (low
    // word, high word); the map's command code installs it.
    using PopupPickHandler = std::function<void(int low, int high)>;
    void setPopupPickHandler(PopupPickHandler handler) { popupPick_ = std::move(handler); }
    void onPopupPick(int low, int high);

    // ---- Developer map editing (mapedit.cpp) ----
    // Shift + right click with the developer's switch on: the edit pop-up
    // at the cursor for the hex under the click (client point).
    void openMapEditPopup(int x, int y);
    VNQCMapEditPopup* mapEditPopup() const { return editPopup_.get(); }
    // The edits of the hex last clicked; a point off the map does nothing.
    void editPlaceTroop(int country);
    void editSetStrength(int members);
    void editSetFuel(int tenths);
    void editDestroyBuilding();
    // The edit of a pop-up id; false for another id.
    bool runMapEdit(int id);
    void setEditPoint(int x, int y) { editPoint_ = POINT{x, y}; }

    // ---- Orders on the map (mapclicks.cpp, maporders.cpp, mapunitcommands.cpp, mapproduction.cpp) ----
    // The main window's services for the orders (null keeps the one held).
    void setCommandHost(std::shared_ptr<VNQCMapCommandHost> host);
    VNQCMapCommandHost& commandHost() { return *commandHost_; }
    const MapCommandState& commandState() const { return command_; }
    VNQCTroopCommandPopup* commandWindow() const { return commandPopup_.get(); }
    // Mouse input while a game is shown.
    void onMapLeftClick(int x, int y);
    // keys: the click's key flags (MK_SHIFT opens the developer's edits).
    void onMapRightClick(WPARAM keys, LPARAM lParam);
    void trackQuickInfoHover(int x, int y);
    void cancelCommand();
    void onActionClick(int col, int row);
    bool pickOwnUnitAt(int col, int row, bool groupMode, int& list, int& index);
    void continuePick(int purpose, int list, int index);
    void executeCommand(int command, int a, int b);
    void moveWithoutCommand();
    void getViewArea(POINT& origin, SIZE& size) const;
    // Move orders.
    void beginDropPointChoice();
    void chooseAutoMoveTarget(int col, int row);
    void beginGroupMoveCommand();
    void storeGroupRoute(bool targetTroop, ChooserEntry entry);
    void cancelGroupRoute();
    // Hostile commands.
    bool pickAttackTarget(int col, int row, int& list, int& index);
    bool confirmAttack(int list, int index);
    void beginFireWithWeapon(int slot);
    void confirmFire(int col, int row);
    bool beginFacilityFire(int facility);
    void launchFacilityMissile(int mode, int col, int row);
    void beginDestroyWithWeapon(int slot);
    void confirmDestroy(int col, int row);
    void chooseSelfDestructWeapon(int list, int index);
    // The troop command window's choices.
    void onUnitCommand(int command);
    void changeArmsFrom(int list, int index);
    void beginBridgeSiteChoice();
    // Production and deployment at a building.
    void onProductionClick(int col, int row);
    void onDeployClick(int col, int row);
    void beginDeployMode(int carriedIndex);
    void endDeployMode(bool refresh);
    // The unit chooser at the cursor; true with the pick.
    bool runUnitChooser(int kind, const std::vector<ChooserEntry>& first, const std::vector<ChooserEntry>& second,
                        ChooserEntry& picked);

    // ---- Animations (each holds the map lock through all its frames) ----
    void OnNotifyBlink(int col, int row);
    void OnNotifyDestroyTroopAnim(int col, int row, int list, int index);
    void OnNotifyBombAnim(int col, int row, int sound, int large);
    void OnNotifyBombAnimByMeltDown(int col, int row, int sound, int large);
    void OnNotifyAttackAnim(int col1, int row1, int col2, int row2);
    void OnNotifyMegaAttackAnim(int col, int row);
    void OnNotifyLevelEffectAnim(const LevelEffect* effect, ktCEvent* event);
    // The level effect for a caller on any thread: on the window's own
    // thread at once; from another through WM_USER+115, waited for when
    // asked (until shown, skipped, or the game closes).
    void showLevelEffect(const LevelEffect& effect, bool wait);
    void OnNotifyUpdatePosMap(int col, int row);
    // The sound of an animation: the main window plays it when "PlaySE"
    // is on. Tests count them here.
    using SoundPlayer = std::function<void(int slot)>;
    void setSoundPlayer(SoundPlayer player) { soundPlayer_ = std::move(player); }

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
    // Off: every cell of a redraw is a DirectDraw blit (the tests compare
    // the two ways; the pixels are the same).
    void setDirectPainting(bool on) { directPainting_ = on; }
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
        long cellsCopied = 0;  // by the drawing loop's own copies, not blits
        long presents = 0;
        long lockEntries = 0;
        long animationFrames = 0;
    };
    Counters& counters() { return counters_; }

private:
    struct SheetLoad;
    bool isTroopVisibleToViewer(int list, int index) const;
    void drawAreaEdges(int x, int y, int col, int row, const VNQCAreaLayers& layers, int mask, int enemyRow,
                       int friendRow);
    bool troopPictureCell(const TroopRecord& t, const UnitTypeRecord& type, int band, bool onMap, int& sheet,
                          RECT& cell) const;
    void drawProductionCountdown(int x, int y, int turns);
    // Labels: the left edge of a label w pixels wide, kept on the map.
    int labelLeft(int x, int col, int w) const;
    // below: pixels the name is moved down from the hex's middle.
    void drawCapitalName(int x, int y, int col, int country, int h, int below);
    bool bridgeDeckCell(int col, int row, int& sheet, RECT& cell);
    // Icon sheet n of a colour band into surface id (48-pixel cells made
    // from the 32-pixel file when the 48-pixel one is missing).
    void loadIconSheet(int id, int icon, int band);
    // Order flows' shared steps.
    VNQCCommandSession* session() const;
    int askUser(const std::string& text, const char* caption, UINT type);
    void redrawMarks();
    bool commandMoved() const;
    void openCommandWindowAt(int col, int row, bool moved, bool drop);
    void showCommandWindowAgain();
    void destroyCommandWindow();
    // The command state of a move's target choice, the command running.
    void openMoveTargetCommand(VNQCGame& game);
    void startMoveOrder(int list, int index);
    void endCommandState();
    void cycleInfoPanel(int col, int row);
    void onMoveTargetClick(int col, int row);
    void onTargetModeClick(int col, int row);
    // The target clicks that take more than a command: a choice, a dialog or a further click.
    void pickSelfDestructTarget(TroopRef troop, HexPoint hex);
    void pickMergePartner(TroopRef troop, HexPoint hex);
    void splitTowards(TroopRef troop, HexPoint hex);
    void chooseBridgeSite(TroopRef troop, HexPoint hex);
    void chooseDropPoint(TroopRef troop, HexPoint hex);
    void pickArmamentSupplier(TroopRef troop, HexPoint hex);
    void shiftBackBuffer(int dx, int dy, int viewWidth, int viewHeight);
    void drawBridgeDeckOver(int x, int y, HexPoint hex);
    // The steps back of cancelCommand.
    void stepBackFromMoveTarget(bool autoMove);
    void stepBackFromCommandTarget();
    void applyConsents();
    void markTargetsOf(const std::vector<HexPoint>& hexes, uint16_t mark);
    void beginAttackMode();
    void beginFireCommand();
    void beginDestroyCommand();
    void confirmOccupy();
    void confirmJamming();
    void beginSelfDestruct();
    bool confirmSelfDestructTreaty(int targetList);
    void beginRestoreOrReinforce(int command);
    void beginLoadCommand();
    void beginSupplyCommand();
    void beginArmamentChange();
    void confirmDisband();
    void beginMineCommand(int command);

    // Scrolling: the position a bar request asks for, clamped, and the
    // change of one axis of the view to it.
    int scrollTarget(int bar, int request, int thumb, int delta) const;
    void scrollTo(int bar, int position, bool alreadyLocked);
    // Animations' shared steps.
    POINT animationPixel(int col, int row) const;
    // The visibility rule: false when the animation is skipped.
    bool showHexForAnimation(int col, int row);
    void presentFrame();
    void redrawHexInPlace(int col, int row);
    void playAnimationSound(int slot);
    void bombAnimation(int col, int row, int sound, int large, int soundSlot);
    void onDestroy();
    void onPaint();
    // The message groups of onMessage, each true when m is one of its own.
    int onWindowsMessage(WindowMessage& m);
    bool onAnimationNotice(const WindowMessage& m);
    bool onCommandNotice(const WindowMessage& m);
    bool onViewNotice(const WindowMessage& m);
    bool onSheetNotice(const WindowMessage& m);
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
    bool directPainting_ = true;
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
    uint8_t dragging_ = 0;
    int dragStartX_ = 0;
    int dragStartY_ = 0;
    int dragStartCol_ = 0;
    int dragStartRow_ = 0;
    HCURSOR savedCursor_ = nullptr;
    int selectedList_ = -1;
    int selectedIndex_ = 0;
    std::unique_ptr<VNQCWeaponChoiceMenu> weaponMenus_[3];
    std::unique_ptr<VNQCMapEditPopup> editPopup_;
    POINT editPoint_{-1, -1};
    PopupPickHandler popupPick_;
    MapCommandState command_;
    std::shared_ptr<VNQCMapCommandHost> commandHost_;
    std::unique_ptr<VNQCTroopCommandPopup> commandPopup_;
    SoundPlayer soundPlayer_;
    std::vector<HexOccupant> labelUnits_;  // kept from hex to hex by the label pass

    std::vector<ktCSurface*> surfaceCache_;
    std::set<std::string> failedSheets_;
    mutable std::vector<std::pair<std::string, SIZE>> bitmapSizes_;
    std::vector<ktCError*> pendingFailures_;
    ktCFont labelFonts_[4];  // 12, 14, 18, 22 pixels
    Counters counters_;
};

// The map window the arrow-key hook posts to; null while there is none.
VNQCMapWindow* theMapWindow();
