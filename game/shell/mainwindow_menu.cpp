// The main window's menu state: every time a pop-up opens, its items are
// enabled, greyed, checked or rebuilt from the game as it stands.
#include "framework/settings.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/data/settingkeys.h"
#include "game/editors/campaigndialogs.h"
#include "game/editors/mytroopdialog.h"
#include "game/editors/productlistwindow.h"
#include "game/editors/ruledialog.h"
#include "game/editors/slotlistwindows.h"
#include "game/infowin/destroyedlistwindow.h"
#include "game/infowin/infopanel.h"
#include "game/infowin/infowindowmessages.h"
#include "game/infowin/thinkprogresswindow.h"
#include "game/infowin/toolwindow.h"
#include "game/infowin/trooplistwindow.h"
#include "game/mapview/mapwindow.h"
#include "game/shell/changeplayerdialog.h"
#include "game/shell/aboutdialog.h"
#include "game/shell/childwindows.h"
#include "game/shell/environmentdialog.h"
#include "game/shell/mainwindow.h"
#include "game/shell/menucommands.h"
#include "game/shell/messagebox.h"
#include "game/shell/resource.h"
#include "game/shell/startmode.h"

#include <shellapi.h>
#include <wininet.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

// Greys or enables one item by its command id. Win32 looks the id up in sub-menus as well and
// changes nothing when it is not found, so callers may name items that a shorter form of the menu
// lacks.
void enableItem(HMENU menu, UINT id, bool enabled)
{
    EnableMenuItem(menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void greyItems(HMENU menu, std::initializer_list<UINT> ids)
{
    for (UINT id : ids) enableItem(menu, id, false);
}

// The state is read first because MIIM_STATE writes the check mark and the greying together:
// setting only MFS_CHECKED would enable an item that had just been greyed. An item the pop-up
// lacks is skipped, which initViewMenu relies on for the supply line item in simple mode.
void setItemChecked(HMENU menu, UINT id, bool checked)
{
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE;
    if (!GetMenuItemInfoA(menu, id, FALSE, &info)) return;
    info.fState = checked ? (info.fState | MFS_CHECKED) : (info.fState & ~MFS_CHECKED);
    SetMenuItemInfoA(menu, id, FALSE, &info);
}

// With only MIIM_STRING in the mask, the item's id and its greyed or checked state stay as they
// are. The const_cast is there for the structure's type; setting an item only reads the text.
void setItemText(HMENU menu, UINT id, const char* text)
{
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = const_cast<char*>(text);
    SetMenuItemInfoA(menu, id, FALSE, &info);
}

void appendItem(HMENU menu, UINT id, const char* text, bool enabled)
{
    AppendMenuA(menu, MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), id, text);
}

void appendSeparator(HMENU menu)
{
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
}

// Takes the items from position first on out of the pop-up; sub-menus are
// only detached, their holders free them.
void removeItemsFrom(HMENU menu, int first)
{
    // Goes from the last item to the first, so a removal never shifts the positions still to be
    // visited. With 9 items and first = 3, positions 8 down to 3 go and 0 to 2 remain. A failed
    // count of -1 ends the loop at once.
    for (int n = GetMenuItemCount(menu); n > first; --n) RemoveMenu(menu, n - 1, MF_BYPOSITION);
}

// The six altitude layers, very high altitude first.
constexpr const char* kLayerNames[6] = {"超高空(&V)", "高空(&H)", "低空(&L)", "地上(&A)", "海上(&S)", "海中(&U)"};
// The order must match kLayerNames, since buildLayerMenu pairs the two by index and checkLayers
// takes the index as the bit number in the layer mask.
constexpr UINT kScoutLayerIds[6] = {ID_SCOUT_VERY_HIGH, ID_SCOUT_HIGH, ID_SCOUT_LOW,
                                    ID_SCOUT_GROUND, ID_SCOUT_SEA, ID_SCOUT_UNDERSEA};
constexpr UINT kUnitLayerIds[6] = {ID_UNIT_VERY_HIGH, ID_UNIT_HIGH, ID_UNIT_LOW,
                                   ID_UNIT_GROUND, ID_UNIT_SEA, ID_UNIT_UNDERSEA};

// Returns the pop-up in an owning holder. The caller must keep that holder for as long as the menu
// is attached to a parent, which is why the window stores it in scoutMenu_ or unitMenu_.
std::unique_ptr<ktCMenu> buildLayerMenu(const UINT (&ids)[6])
{
    auto menu = std::make_unique<ktCMenu>(CreatePopupMenu());
    for (int i = 0; i < 6; ++i) appendItem(menu->menu, ids[i], kLayerNames[i], true);
    return menu;
}

// Bit i of the mask stands for the layer at index i. A mask of 5, binary 000101, checks the items
// at index 0 and 2, very high and low altitude, and clears the other four.
void checkLayers(HMENU menu, const UINT (&ids)[6], uint8_t mask)
{
    for (int i = 0; i < 6; ++i) setItemChecked(menu, ids[i], (mask >> i) & 1);
}

// Appends a layer pop-up, or a greyed plain item where it may not open.
void appendLayerEntry(HMENU view, std::unique_ptr<ktCMenu>& holder, const UINT (&ids)[6], const char* text,
                      bool asPopup)
{
    // Frees the pop-up of the last opening. The view menu must have let go of it by then, so
    // initViewMenu calls removeItemsFrom before it comes here; otherwise the menu would still
    // refer to a freed sub-menu.
    holder.reset();
    if (!asPopup) {
        appendItem(view, ID_MENU_PLACEHOLDER, text, false);
        return;
    }
    // The new pop-up goes into the holder before it is attached, so its handle stays valid after
    // this function returns. Its check marks are set later, when onInitMenuPopup sees this pop-up
    // open.
    holder = buildLayerMenu(ids);
    AppendMenuA(view, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(holder->menu), text);
}

// The developer's analysis maps: mode n is command 41000 + n. The item of
// the mode shown is checked; the continent map (26) is a picture, not a mode
// to stay in, and is never checked.
constexpr int kContinentMapMode = 26;

// The command id carries the mode, and viewMenuCommand gets it back by subtracting
// ID_ANALYSIS_FIRST. A new mode therefore needs no new case there as long as its id stays within
// ID_ANALYSIS_LAST.
void appendAnalysisItem(HMENU menu, int mode, const char* text, int shownMode)
{
    const bool checked = mode == shownMode && mode != kContinentMapMode;
    AppendMenuA(menu, MF_STRING | (checked ? MF_CHECKED : MF_UNCHECKED), ID_ANALYSIS_FIRST + mode, text);
}

// A sub-menu of the six layers, modes first to first + 5.
HMENU buildAnalysisLayerMenu(int first, int shownMode)
{
    HMENU menu = CreatePopupMenu();
    for (int i = 0; i < 6; ++i) appendAnalysisItem(menu, first + i, kLayerNames[i], shownMode);
    return menu;
}

// Lays out modes 0 to 26 without gaps: 0 for none, 1 to 6 scouting by layer, 7 occupation, 8 to 25
// three strength groups of six layers, 26 the continent map. The layer sub-menus have no holder of
// their own; once attached, Windows destroys them together with the parent menu.
std::unique_ptr<ktCMenu> buildAnalysisMenu(int shownMode)
{
    constexpr int kScoutRate = 1, kOccupationRate = 7, kStrengthOwn = 8;
    auto menu = std::make_unique<ktCMenu>(CreatePopupMenu());
    HMENU m = menu->menu;
    appendAnalysisItem(m, 0, "なし", shownMode);
    AppendMenuA(m, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(buildAnalysisLayerMenu(kScoutRate, shownMode)),
                "索敵率");
    appendAnalysisItem(m, kOccupationRate, "占領率", shownMode);
    const char* const groups[3] = {"自陣営戦力", "同盟陣営戦力", "敵陣営戦力"};
    // Each group starts six modes after the one before: g = 0 gives 8, g = 1 gives 14 and g = 2
    // gives 20. The last group thus ends at 25, just below the continent map.
    for (int g = 0; g < 3; ++g)
        AppendMenuA(m, MF_POPUP | MF_STRING,
                    reinterpret_cast<UINT_PTR>(buildAnalysisLayerMenu(kStrengthOwn + 6 * g, shownMode)), groups[g]);
    appendAnalysisItem(m, kContinentMapMode, "大陸マップ", shownMode);
    return menu;
}

}  // namespace

// True while the computer's progress window is open and its turn has not been stopped by the user.
// A pending stop counts as not thinking, so the information windows can be opened while the turn
// stands still.
bool VNQCMainWindow::isThinking() const
{
    VNQCGame* game = theGame();
    return toolWindows_.isOpen(SlotThinkProgress) && !(game && game->isUiRequestPending());
}

// Brings a pop-up up to date just before Windows shows it. The layer pop-ups are known by their
// first item, since they have no fixed place in the menu bar; the others go by their position in
// the parent. The init methods called below use theGame() without a test, so the check for a
// missing game has to come first.
void VNQCMainWindow::onInitMenuPopup(HMENU popup, int index)
{
    VNQCGame* game = theGame();
    if (!game) return;
    game->setInputFlag(0);
    // The phase thread's map drawing waits while a menu is open.
    holdMapLockForMenu();
    // Looks only at the first item, which is a fixed id in both layer pop-ups. Returning from
    // these cases keeps a layer pop-up from being taken for a menu bar entry that has the same
    // position number.
    switch (GetMenuItemID(popup, 0)) {
    case ID_UNIT_VERY_HIGH:
        checkLayers(popup, kUnitLayerIds, game->unitLayerMask());
        return;
    case ID_SCOUT_VERY_HIGH:
        checkLayers(popup, kScoutLayerIds, game->scoutingLayerMask());
        return;
    default:
        break;
    }
    // The index counts within the direct parent, so sub-menus further down arrive here too. In the
    // analysis menu the allied strength sub-menu sits at position 4 and the enemy one at 5, the
    // numbers of the view and game menus.
    switch (index) {
    case 0: initFileMenu(popup); break;
    case 1: initInformationMenu(popup); break;
    case 2: initSearchMenu(popup); break;
    case 3: initWindowMenu(popup); break;
    case 4:
        // Only the real view menu begins with the large scale item. Without this test initViewMenu
        // would remove items from the analysis sub-menu at the same position and append its own.
        if (GetMenuItemID(popup, 0) == ID_SCALE_LARGE) initViewMenu(popup);
        break;
    case 5:
        // Tests for the one sub-menu to keep out rather than for the game menu itself, because
        // initGameMenu rebuilds that menu from nothing and its first item differs from one opening
        // to the next.
        if (GetMenuItemID(popup, 0) != ID_ANALYSIS_FIRST_STRENGTH_ENEMY) initGameMenu(popup);
        break;
    default:
        break;
    }
}

// Three states decide the items: the strategic screen greys nearly everything and ends here, a
// running game closes the editors and mode switches, and a battle closes new game, load and exit.
// Items with a sub-menu have no command id and are addressed by position.
void VNQCMainWindow::initFileMenu(HMENU popup)
{
    VNQCGame& game = *theGame();
    // The mail-play sub-menu of the full menu bar.
    constexpr UINT kMailPosition = 8;
    if (game.isStrategicScreenShown()) {
        greyItems(popup, {ID_NEW_GAME, ID_LOAD_GAME, ID_CLOSE_GAME, ID_SAVE_GAME_AS, ID_SAVE_GAME, ID_NETWORK_GAME,
                          ID_RULE_CREATE, ID_COMPOSITION, ID_MY_TROOPS, ID_ENVIRONMENT, ID_MODE_SWITCH,
                          ID_MODE_SWITCH2, ID_HARD_TROOPS, ID_EXIT});
        EnableMenuItem(popup, kMailPosition, MF_BYPOSITION | MF_GRAYED);
        EnableMenuItem(popup, kMailPosition + 1, MF_BYPOSITION | MF_GRAYED);
        return;
    }
    bool running = game.isRunning();
    bool battle = game.isBattleInProgress();
    enableItem(popup, ID_NEW_GAME, !battle && !game.isNetworkPlay() && game.isWaitingForUser());
    // A load gives up the running game the way a new game does; a save
    // needs a game that waits for the user, so that nothing changes it
    // while it is written. The editors of stored data wait for no game.
    enableItem(popup, ID_LOAD_GAME, !battle && !game.isNetworkPlay() && game.isWaitingForUser());
    // canInterruptGame alone is enough for closing a game below, but saving also needs a running
    // game, as there is otherwise nothing to write.
    const bool savable = running && game.canInterruptGame();
    enableItem(popup, ID_SAVE_GAME, savable);
    enableItem(popup, ID_SAVE_GAME_AS, savable);
    enableItem(popup, ID_RULE_CREATE, !running);
    enableItem(popup, ID_COMPOSITION, !running);
    constexpr UINT kProductionTypePosition = 12;
    // GetSubMenu confirms that this position really holds a sub-menu. In a menu with fewer or
    // other entries the fixed number could fall on an ordinary command, which would then be greyed
    // by mistake.
    if (GetSubMenu(popup, kProductionTypePosition))
        EnableMenuItem(popup, kProductionTypePosition, MF_BYPOSITION | (running ? MF_GRAYED : MF_ENABLED));
    enableItem(popup, ID_CLOSE_GAME, game.canInterruptGame());
    enableItem(popup, ID_NETWORK_GAME, false);
    if (GetSubMenu(popup, kMailPosition)) EnableMenuItem(popup, kMailPosition, MF_BYPOSITION | MF_GRAYED);
    for (UINT id : {ID_MY_TROOPS, ID_MODE_SWITCH, ID_MODE_SWITCH2, ID_HARD_TROOPS}) enableItem(popup, id, !running);
    // Both switches name the mode they lead to, not the current one, so the texts are set at each
    // opening. They must agree with the choice switchPlayMode makes from the same two tests.
    setItemText(popup, ID_MODE_SWITCH,
                game.isSimplePlay() ? "通常ﾓｰﾄﾞへの切り替え(&K)" : "ｼﾝﾌﾟﾙﾓｰﾄﾞへの切り替え(&K)");
    setItemText(popup, ID_MODE_SWITCH2,
                game.playMode() == PlayStrategic ? "通常ﾓｰﾄﾞへの切り替え(&J)" : "戦略ﾓｰﾄﾞへの切り替え(&J)");
    enableItem(popup, ID_EXIT, !battle);
}

// Greys or enables each window's item and checks it while that window is open. Tables of stored
// data need only that the computer is not thinking; windows that show the state of play also need
// a running game.
void VNQCMainWindow::initInformationMenu(HMENU popup)
{
    VNQCGame& game = *theGame();
    bool outsideSimple = !game.isSimplePlay();
    if (game.isStrategicScreenShown()) {
        greyItems(popup, {ID_WEAPON_LIST, ID_TERRAIN_INFO, ID_MOVE_TABLE, ID_EVASION_TABLE, ID_TRANSPORT_TERRAIN,
                          ID_TROOP_LIST, ID_DESTROYED_LIST, ID_COUNTRY_INFO, ID_SITUATION, ID_HISTORY,
                          ID_BATTLE_RESULTS, ID_RULE_INFO, ID_ORDERS});
        if (outsideSimple) enableItem(popup, ID_VICTORY_CONDITIONS, false);
        return;
    }
    bool thinking = isThinking();
    bool gameOpen = game.isRunning() && !thinking;
    struct Item {
        UINT id;
        ToolWindowSlot slot;
        bool needsGame;
    };
    // needsGame divides the windows: false for the weapon and terrain tables, which can be read
    // between games, true for those that show the running game.
    const Item items[] = {
        {ID_WEAPON_LIST, SlotWeaponList, false},
        {ID_TERRAIN_INFO, SlotLandList, false},
        {ID_MOVE_TABLE, SlotLandMoveList, false},
        {ID_EVASION_TABLE, SlotLandAvoidList, false},
        {ID_TRANSPORT_TERRAIN, SlotLandTransportList, false},
        {ID_TROOP_LIST, SlotTroopList, true},
        {ID_DESTROYED_LIST, SlotDestroyTroopList, true},
        {ID_COUNTRY_INFO, SlotCountryInfo, true},
        {ID_SITUATION, SlotConditionInfo, true},
        {ID_HISTORY, SlotHistory, true},
        {ID_BATTLE_RESULTS, SlotSenkaInfo, true},
        {ID_RULE_INFO, SlotRuleInfo, true},
        {ID_VICTORY_CONDITIONS, SlotWinInfo, true},
    };
    for (const Item& item : items) {
        // In simple mode the victory conditions keep what the menu bar gives them.
        if (item.id == ID_VICTORY_CONDITIONS && !outsideSimple) continue;
        bool enabled = item.needsGame ? gameOpen : !thinking;
        // The transport terrain table has one condition more than its neighbours: the master data
        // must use the standard terrain set.
        if (item.id == ID_TRANSPORT_TERRAIN) enabled = enabled && game.masterData().isStandardTerrainSet();
        enableItem(popup, item.id, enabled);
        setItemChecked(popup, item.id, toolWindows_.isOpen(item.slot));
    }
    // The orders item has no window slot and so stands outside the table. Its test is the same as
    // the one in turnMenuCommand: a running game that is not a free map, and no thinking computer.
    enableItem(popup, ID_ORDERS, game.isRunning() && game.gameKind() != GameKind::FreeMap && !thinking);
}

void VNQCMainWindow::initSearchMenu(HMENU popup)
{
    VNQCGame& game = *theGame();
    bool enabled = !game.isStrategicScreenShown() && game.isRunning() && game.isWaitingForUserPhase();
    enableItem(popup, ID_NEXT_TROOP, enabled);
    enableItem(popup, ID_NEXT_FACILITY, enabled);
}

// The tool window is available during the whole game, the auto-move window only while the user's
// phase waits. windowMenuCommand applies that second condition again before it opens or closes the
// window.
void VNQCMainWindow::initWindowMenu(HMENU popup)
{
    VNQCGame& game = *theGame();
    enableItem(popup, ID_CHAT, false);
    if (game.isStrategicScreenShown() || !game.isRunning()) {
        greyItems(popup, {ID_TOOL_WINDOW, ID_AUTO_MOVE_WINDOW});
        return;
    }
    enableItem(popup, ID_TOOL_WINDOW, true);
    setItemChecked(popup, ID_TOOL_WINDOW, toolWindows_.isOpen(SlotToolWindow));
    enableItem(popup, ID_AUTO_MOVE_WINDOW, game.isWaitingForUserPhase());
    setItemChecked(popup, ID_AUTO_MOVE_WINDOW, toolWindows_.isOpen(SlotAutoMove));
}

// Keeps the three scale items and builds all that follows anew, because the entries depend on the
// play mode, the scouting rule and developer mode. Old items are removed first, then the holders
// are reset, then new items are appended; check marks come last, as they can only be set on items
// that exist.
void VNQCMainWindow::initViewMenu(HMENU popup)
{
    VNQCGame& game = *theGame();
    bool running = game.isRunning();
    bool strategicScreen = game.isStrategicScreenShown();
    bool open = running && !strategicScreen;
    const UINT scaleIds[3] = {ID_SCALE_LARGE, ID_SCALE_MEDIUM, ID_SCALE_SMALL};  // hex-size codes 0, 1, 2
    for (int code = 0; code < 3; ++code) {
        enableItem(popup, scaleIds[code], open);
        // The current scale stays checked on the strategic screen although the item is greyed
        // there, since the check depends on a running game and not on open.
        setItemChecked(popup, scaleIds[code], running && game.hexSizeCode() == code);
    }
    // Positions 0 to 2 are the scale items; everything from 3 on was appended at the last opening
    // and would otherwise appear twice.
    removeItemsFrom(popup, 3);
    if (!running) {
        scoutMenu_.reset();
        appendItem(popup, ID_MENU_PLACEHOLDER, "索敵(&V)", false);
    } else if (game.isScoutingByLayer()) {
        appendLayerEntry(popup, scoutMenu_, kScoutLayerIds, "索敵(&V)", !strategicScreen);
    } else {
        scoutMenu_.reset();
    }
    if (!running) {
        unitMenu_.reset();
        appendItem(popup, ID_MENU_PLACEHOLDER, "部隊(&T)", false);
    } else {
        appendLayerEntry(popup, unitMenu_, kUnitLayerIds, "部隊(&T)", !strategicScreen);
    }
    // Strategic mode has supply lines whatever the rules say, normal mode only with the rule
    // switched on, and simple mode never.
    bool supplyLines = game.playMode() == PlayStrategic ||
                       (game.playMode() == PlayNormal && game.rule(RuleSupplyLines));
    appendSeparator(popup);
    appendItem(popup, ID_VISUAL_MAP, "ﾋﾞｼﾞｭｱﾙﾏｯﾌﾟ(&J)", open && game.visualMap().hasPicture());
    appendItem(popup, ID_HEX_FRAME, "ﾍｯｸｽ枠(&F)", open);
    if (!game.isSimplePlay()) appendItem(popup, ID_SUPPLY_LINE, "補給線(&Q)", open && supplyLines);
    appendItem(popup, ID_BORDER, "国境線表示(&B)", open);
    appendSeparator(popup);
    appendItem(popup, ID_TERRAIN_LABEL, "地形ﾗﾍﾞﾙ(&G)", open);
    appendItem(popup, ID_VICTORY_LABEL, "勝敗条件ﾗﾍﾞﾙ(&J)", open);
    // appendItem creates items unchecked, so the marks are set afterwards from the game's flags.
    // Without a running game they all stay clear.
    if (running) {
        setItemChecked(popup, ID_VISUAL_MAP, game.visualMapFlag() != 0);
        setItemChecked(popup, ID_HEX_FRAME, game.hexFrameFlag() != 0);
        setItemChecked(popup, ID_SUPPLY_LINE, supplyLines && game.supplyLineFlag() != 0);
        setItemChecked(popup, ID_TERRAIN_LABEL, game.options().flag(OptMapOnLabel));
        setItemChecked(popup, ID_VICTORY_LABEL, game.options().flag(OptMapOnWinLabel));
        setItemChecked(popup, ID_BORDER, game.borderFlag() != 0);
    }
    if (game.playMode() == PlayStrategic) {
        appendSeparator(popup);
        appendItem(popup, ID_STRATEGIC_SCREEN, strategicScreen ? "戦場画面へ(&K)" : "戦略パネルへ(&K)", running);
    }
    // The old analysis menu was taken out of the pop-up by removeItemsFrom, so it can be freed
    // here. It is built again each time because its check mark follows the map display mode.
    analysisMenu_.reset();
    if (running && isDeveloperMode()) {
        analysisMenu_ = buildAnalysisMenu(game.mapDisplayMode());
        AppendMenuA(popup, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(analysisMenu_->menu), "分析マップ");
    }
}

// Rebuilds the whole menu for one of five situations, tested in this order: no running game, the
// user's phase, a computer's turn stopped by the user, a computer's turn in progress, and anything
// else, which leaves a greyed end-turn item.
void VNQCMainWindow::initGameMenu(HMENU popup)
{
    VNQCGame& game = *theGame();
    removeItemsFrom(popup, 0);
    constexpr const char* kEndTurn = "ﾀｰﾝ終了(&E)\tF12";
    if (!game.isRunning()) {
        appendItem(popup, ID_END_TURN, kEndTurn, false);
        return;
    }
    bool strategicScreen = game.isStrategicScreenShown();
    bool busy = game.isBusy();
    bool free = !strategicScreen && !busy;
    if (game.isWaitingForUserPhase()) {
        bool actionPhase = game.progress().phase == PhaseAction;
        // Records whether any of the three optional items was appended, so that the menu does not
        // begin with a separator when none of them applies.
        bool added = false;
        if (!game.rule(RuleSupplyPhase)) {
            appendItem(popup, ID_SUPPLY_ALL, "全補給(&A)", free && actionPhase);
            added = true;
        }
        if (game.hasAutoMoveTroopPending()) {
            appendItem(popup, ID_RUN_AUTO_MOVE, "ｵｰﾄ移動実行(&M)", free && actionPhase);
            added = true;
        }
        int country = game.progress().currentCountry;
        // The bound is tested before country() is called, because the current country can lie
        // outside the table. Such a value counts as having no move limit.
        bool moveLimit = country < kCountryCount && game.country(country).moveLimitOn != 0;
        if (actionPhase && !moveLimit) {
            appendItem(popup, ID_DELEGATE_TURN, "ﾀｰﾝ委任(&P)\tF4", free);
            added = true;
        }
        if (added) appendSeparator(popup);
        if (actionPhase) {
            // When production is allowed the text speaks of ending the action phase, otherwise of
            // ending the turn. The command id and the F12 key are the same in both cases.
            appendItem(popup, ID_END_ACTION_PHASE,
                       game.isProductionAllowed() ? "行動ﾌｪｲｽﾞ終了(&E)\tF12" : kEndTurn, free);
        } else {
            appendItem(popup, ID_END_TURN, kEndTurn, free);
        }
        if (isDeveloperMode() || !game.isNetworkPlay()) {
            appendSeparator(popup);
            appendItem(popup, ID_CHANGE_PLAYER, "ﾌﾟﾚｲﾔｰ変更(&C)", free);
        }
        appendSeparator(popup);
        appendItem(popup, ID_SURRENDER, "降伏(&S)", free);
        return;
    }
    if (game.isUiRequestPending()) {
        // The computer's turn stands still on the question: the phase items
        // show greyed, the turn goes on by 再開 or to another player.
        if (!game.rule(RuleSupplyPhase)) appendItem(popup, ID_SUPPLY_ALL, "全補給(&A)", false);
        if (game.hasAutoMoveTroopPending()) appendItem(popup, ID_RUN_AUTO_MOVE, "ｵｰﾄ移動実行(&M)", false);
        if (game.progress().phase == PhaseAction) {
            appendItem(popup, ID_END_ACTION_PHASE, "行動ﾌｪｲｽﾞ終了(&E)\tF12", false);
        } else {
            appendItem(popup, ID_END_TURN, kEndTurn, false);
        }
        appendSeparator(popup);
        appendItem(popup, ID_RESUME, "再開(&R)", !strategicScreen);
        if (isDeveloperMode() || !game.isNetworkPlay())
            appendItem(popup, ID_CHANGE_PLAYER, "ﾌﾟﾚｲﾔｰ変更(&C)", !strategicScreen);
        appendSeparator(popup);
        appendItem(popup, ID_SURRENDER, "降伏(&S)", false);
        return;
    }
    // Reached only when no stop is pending. A turn the user handed to the computer offers to take
    // the delegation back; a computer player's own turn offers the stop instead.
    if (toolWindows_.isOpen(SlotThinkProgress)) {
        if (game.isDelegated()) {
            appendItem(popup, ID_UNDELEGATE, "委任解除(&P)", true);
        } else {
            appendItem(popup, ID_STOP, "停止(&P)", true);
        }
        return;
    }
    appendItem(popup, ID_END_TURN, kEndTurn, false);
}

// ---- Commands ----

namespace {

// Each window command, its slot, the tool notice that lets the tool
// window's buttons follow and the tool window's request for the same
// window (0: none).
struct WindowCommand {
    UINT id;
    ToolWindowSlot slot;
    UINT toolNotice;
    UINT toolRequest = 0;
};
// Serves both ways of opening a window: windowMenuCommand searches it by id,
// toggleWindowOfToolRequest by toolRequest. Rows without a tool window button leave toolRequest at
// 0, and the second search passes over them.
constexpr WindowCommand kWindowCommands[] = {
    {ID_TROOP_LIST, SlotTroopList, WMUS_TOOL_TROOP_LIST_OPEN, WMUS_TOOLREQ_TROOP_LIST},
    {ID_WEAPON_LIST, SlotWeaponList, WMUS_TOOL_WEAPON_LIST_OPEN, WMUS_TOOLREQ_WEAPON_LIST},
    {ID_TERRAIN_INFO, SlotLandList, WMUS_TOOL_LAND_LIST_OPEN, WMUS_TOOLREQ_LAND_LIST},
    {ID_COUNTRY_INFO, SlotCountryInfo, WMUS_TOOL_COUNTRY_INFO_OPEN, WMUS_TOOLREQ_COUNTRY_INFO},
    {ID_SITUATION, SlotConditionInfo, WMUS_TOOL_CONDITION_INFO_OPEN, WMUS_TOOLREQ_CONDITION_INFO},
    {ID_RULE_INFO, SlotRuleInfo, WMUS_TOOL_RULE_INFO_OPEN, WMUS_TOOLREQ_RULE_INFO},
    {ID_MOVE_TABLE, SlotLandMoveList, 0},
    {ID_TRANSPORT_TERRAIN, SlotLandTransportList, 0},
    {ID_EVASION_TABLE, SlotLandAvoidList, 0},
    {ID_DESTROYED_LIST, SlotDestroyTroopList, 0},
    {ID_BATTLE_RESULTS, SlotSenkaInfo, 0},
    {ID_HISTORY, SlotHistory, 0},
    {ID_VICTORY_CONDITIONS, SlotWinInfo, 0},
    {ID_TOOL_WINDOW, SlotToolWindow, 0},
    {ID_AUTO_MOVE_WINDOW, SlotAutoMove, 0},
};


// The next area display: 0 -> 4 -> 3 -> 7 -> 0.
uint8_t nextAreaMask(uint8_t mask)
{
    // The order of the tests matters. The full mask also contains AreaEnemy, so it must be caught
    // before the bit test, or 7 would go back to 3 and the cycle would never reach 0. A mask of
    // only own or only allied areas falls through to the full mask.
    if (mask == 0) return VNQCGame::AreaEnemy;
    if (mask == VNQCGame::kEveryAreaMask) return 0;
    if (mask & VNQCGame::AreaEnemy) return VNQCGame::AreaOwn | VNQCGame::AreaAllied;
    return VNQCGame::kEveryAreaMask;
}

// Whether an address is one the shell may hand to the browser.
bool isWebAddress(const std::string& address)
{
    auto starts = [&](const char* prefix) {
        const size_t n = std::strlen(prefix);
        return address.size() > n && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, address.c_str(),
                                                    static_cast<int>(n), prefix, static_cast<int>(n)) == CSTR_EQUAL;
    };
    if (!starts("http://") && !starts("https://")) return false;
    // One plain line: no blanks, quotes or control characters.
    for (unsigned char c : address)
        if (c <= ' ' || c == '"' || c == 0x7F) return false;
    return true;
}

}  // namespace

uint8_t nextAreaDisplayMask(uint8_t mask)
{
    return nextAreaMask(mask);
}

bool isAllowedWebAddress(const std::string& address)
{
    return isWebAddress(address);
}

std::string helpPagePath()
{
    return dataPath("zqhelp\\index.html", DataFolderProgram);
}

// Opens the probe address and reports whether a handle came back. An HTTP error page still yields
// a handle and so counts as reachable, since only the connection matters. The call blocks its
// thread, which is why the timeouts are shortened before the address is opened.
bool isInternetReachable(const std::string& probe)
{
    if (!isWebAddress(probe)) return false;
    // INTERNET_OPEN_TYPE_DIRECT connects without a proxy. The options below are set on this
    // session handle, and the address opened from it inherits them.
    HINTERNET session = InternetOpenA("VNQ_TEST", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (!session) return false;
    DWORD timeout = 1000;
    for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT,
                         INTERNET_OPTION_CONTROL_SEND_TIMEOUT, INTERNET_OPTION_DATA_SEND_TIMEOUT,
                         INTERNET_OPTION_DATA_RECEIVE_TIMEOUT})
        InternetSetOptionA(session, option, &timeout, sizeof timeout);
    // INTERNET_FLAG_RELOAD fetches from the server; a copy in the local cache would otherwise make
    // the probe succeed without a connection.
    HINTERNET url = InternetOpenUrlA(session, probe.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0);
    const bool reachable = url != nullptr;
    if (url) InternetCloseHandle(url);
    InternetCloseHandle(session);
    return reachable;
}

void VNQCMainWindow::repaintMap()
{
    VNQCGame* game = theGame();
    if (game && game->dirtyHexes()) game->dirtyHexes()->fill();
    // A paint of the map window only shows what was drawn: the map draws
    // the marked hexes again, then shows them.
    if (mapWindow_ && mapWindow_->hwnd) mapWindow_->requestRedraw(nullptr);
}

// Opens the window of a slot if it is closed and closes it if it is open. The notice follows the
// change so that the tool window learns of it afterwards; a toolNotice of 0 means no button has to
// follow.
void VNQCMainWindow::toggleToolWindow(ToolWindowSlot slot, UINT toolNotice)
{
    if (toolWindows_.isOpen(slot)) {
        toolWindows_.close(slot);
    } else {
        openToolWindow(slot);
    }
    if (toolNotice) toolWindows_.notify(SlotToolWindow, toolNotice);
}

void VNQCMainWindow::setHexWidth(int width)
{
    VNQCGame* game = theGame();
    if (!game) return;
    // Width 48 gives code 2, 32 gives code 1 and anything else, such as 16, gives code 0. The
    // codes are the ones initViewMenu compares with hexSizeCode to place its check mark.
    const int code = width == 48 ? 2 : width == 32 ? 1 : 0;
    // An unchanged size ends here, which spares the map a reload of its bitmaps and a full redraw.
    if (code == game->hexSizeCode()) return;
    game->setHexSizeCode(code);
    if (game->dirtyHexes()) game->dirtyHexes()->fill();
    if (mapWindow_) {
        PostMessageA(mapWindow_->hwnd, WMUS_NOTIFY_RELOAD_BITMAP, 0, 0);
        InvalidateRect(mapWindow_->hwnd, nullptr, FALSE);
    }
    toolWindows_.notify(SlotToolWindow, WMUS_TOOL_HEX_SIZE);
}

// Searches the current country's troops for the next one that can still act, starting behind the
// last one found and wrapping round. On success the marker moves, the troop is selected on the map
// and the panel is told; when nothing fits, the marker keeps its place and the result is false.
bool VNQCMainWindow::selectNextTroop()
{
    VNQCGame* game = theGame();
    if (!game || !game->isRunning()) return false;
    const int country = game->progress().currentCountry;
    if (country >= kCountryCount) return false;
    const int n = game->troopCount(country);
    for (int step = 1; step <= n; ++step) {
        // Any negative marker counts as -1, so the first search starts at index 0. With 5 troops
        // and the marker at 3, the steps visit 4, 0, 1, 2 and finally 3 again, so the last one
        // found is also offered again if no other fits. With no troops the loop does not run and
        // nothing is divided by zero.
        const int i = ((game->nextTroopMarker() < 0 ? -1 : game->nextTroopMarker()) + step) % n;
        const TroopRecord& t = game->troop(country, i);
        if (!VNQCGame::isTroopInUse(t) || (t.flags & TroopInProduction) || !game->isOnMap(t.col, t.row)) continue;
        if (!game->canTroopAct(country, i, false)) continue;
        game->nextTroopMarker() = i;
        if (mapWindow_) {
            mapWindow_->setSelectedTroop(country, i);
            mapWindow_->OnNotifyBlink(t.col, t.row);
        }
        // The panel shows the troop, its hex and the evasion it has there.
        if (infoPanel_) {
            // Posted messages to one window arrive in the order they were posted, so the panel
            // gets the troop first, then its hex, then the evasion.
            PostMessageA(infoPanel_->hwnd, WMUS_PANEL_TROOP, static_cast<WPARAM>(country), i);
            PostMessageA(infoPanel_->hwnd, WMUS_PANEL_HEX, t.col, t.row);
            PostMessageA(infoPanel_->hwnd, WMUS_PANEL_EVASION, 1, 0);
        }
        return true;
    }
    return false;
}

// Works like selectNextTroop but over the facilities of every country, so the owner is tested
// inside the loop. Only the hex is shown and no troop is selected.
bool VNQCMainWindow::selectNextFacility()
{
    VNQCGame* game = theGame();
    if (!game || !game->isRunning()) return false;
    const int country = game->progress().currentCountry;
    const int n = static_cast<int>(game->facilities().size());
    for (int step = 1; step <= n; ++step) {
        const int i = ((game->nextFacilityMarker() < 0 ? -1 : game->nextFacilityMarker()) + step) % n;
        const FacilityRecord& f = game->facility(i);
        // Owners are stored one higher than country numbers: country 0 owns facilities whose owner
        // is 1.
        if (f.owner != country + 1) continue;
        // In the production phase a facility where the country cannot produce now is passed over;
        // in other phases ownership is enough.
        if (game->progress().phase == PhaseProduct && !game->canProduceAt(f.col, f.row, country, false, false)) continue;
        game->nextFacilityMarker() = i;
        if (mapWindow_) mapWindow_->OnNotifyBlink(f.col, f.row);
        if (infoPanel_) PostMessageA(infoPanel_->hwnd, WMUS_PANEL_HEX, f.col, f.row);
        return true;
    }
    return false;
}

void VNQCMainWindow::changePlayer()
{
    VNQCGame* game = theGame();
    if (!game || !game->isRunning()) return;
    game->setSavedFlag(0);
    {
        // The input flag is set to 0 while the dialog runs and its earlier value is put back
        // afterwards, so the game goes on with the input state it had before.
        const uint8_t input = game->exchangeInputFlag(0);
        VNQCChangePlayerDialog dialog(this);
        dialog.run();
        game->setInputFlag(input);
    }
    // False means that no change of control has to be shown, and the views stay as they are.
    // Otherwise the viewing country is read only after this call, because it is the new one that
    // the lists must show.
    if (!game->takeUpControlChange()) return;
    const int viewing = game->progress().viewingCountry;
    repaintMap();
    toolWindows_.notify(SlotTroopList, WMUS_TROOPLIST_SHOW_COUNTRY, viewing);
    toolWindows_.notify(SlotDestroyTroopList, VNQCDestroyTroopListWindow::kShowCountry, viewing);
    for (ToolWindowSlot slot : {SlotSenkaInfo, SlotCountryInfo, SlotConditionInfo, SlotHistory})
        toolWindows_.notify(slot, WMUS_INFO_REFRESH);
}

void VNQCMainWindow::cycleMapLabels()
{
    VNQCGame* game = theGame();
    if (!game) return;
    VNQCGameOptions& options = game->options();
    const bool terrain = options.flag(OptMapOnLabel), victory = options.flag(OptMapOnWinLabel);
    // both -> terrain only -> victory only -> none -> both
    bool nextTerrain = true, nextVictory = true;
    if (terrain && victory) {
        nextVictory = false;
    } else if (terrain) {
        nextTerrain = false;
    } else if (victory) {
        nextTerrain = nextVictory = false;
    }
    options.set(OptMapOnLabel, nextTerrain ? 1 : 0);
    options.set(OptMapOnWinLabel, nextVictory ? 1 : 0);
    repaintMap();
    toolWindows_.notify(SlotToolWindow, WMUS_TOOL_LABELS);
}

void VNQCMainWindow::ruleInfoCommand()
{
    VNQCGame* game = theGame();
    // A negative result means the key is down. GetKeyState follows the messages handled so far and
    // GetAsyncKeyState the keyboard at this moment; either one is enough.
    const bool shift = GetKeyState(VK_SHIFT) < 0 || GetAsyncKeyState(VK_SHIFT) < 0;
    if (game && game->isRunning() && isDeveloperMode() && shift) {
        // The developer changes the running game's rules on a copy: a
        // cancelled dialog leaves them as they were.
        RuleSlot copy;
        copy.rules = game->currentRules();
        if (runRuleDialog(this, copy, RuleDialogSet) == 1) {
            game->currentRules() = copy.rules;
            game->setSavedFlag(0);
            repaintMap();
        }
        return;
    }
    toggleToolWindow(SlotRuleInfo, WMUS_TOOL_RULE_INFO_OPEN);
}

// Commands from the menu and requests from the tool window both come through here, so the
// developer's Shift function of the rule window works from either.
void VNQCMainWindow::toggleWindowOfSlot(ToolWindowSlot slot, UINT toolNotice)
{
    if (slot == SlotRuleInfo) ruleInfoCommand();
    else toggleToolWindow(slot, toolNotice);
}

bool VNQCMainWindow::toggleWindowOfToolRequest(UINT request)
{
    for (const WindowCommand& command : kWindowCommands) {
        if (!command.toolRequest || command.toolRequest != request) continue;
        toggleWindowOfSlot(command.slot, command.toolNotice);
        return true;
    }
    return false;
}

void VNQCMainWindow::flipMapOverlay(MapOverlay overlay, bool tellToolWindow)
{
    VNQCGame* game = theGame();
    if (!game) return;
    // A reference to the game's own flag, so the flip below changes the game directly. The flags
    // are read as 0 or not 0 by the view menu, and flipping the lowest bit changes 0 to 1 and
    // back.
    uint8_t& flag = overlay == MapOverlay::HexFrame ? game->hexFrameFlag()
                    : overlay == MapOverlay::Border ? game->borderFlag()
                                                    : game->supplyLineFlag();
    flag ^= 1;
    repaintMap();
    if (!tellToolWindow) return;
    const UINT notice = overlay == MapOverlay::HexFrame ? WMUS_TOOL_FLIP_HEX_FRAME
                        : overlay == MapOverlay::Border ? WMUS_TOOL_FLIP_BORDER
                                                        : WMUS_TOOL_FLIP_SUPPLY_LINE;
    toolWindows_.notify(SlotToolWindow, notice);
}

void VNQCMainWindow::toggleVisualMap()
{
    VNQCGame* game = theGame();
    if (!game) return;
    game->visualMapFlag() ^= 1;
    // The picture surface is rendered only while the picture is shown: it
    // is filled now for the view as it stands.
    if (mapWindow_) mapWindow_->drawEbaucheSurface();
    redrawWholeMap();
}

// Returns 1 for a command that was taken, even when the present state made it do nothing, and 0
// for an unknown one. Window commands come first because some of those windows need no game; the
// other groups are asked in turn until one accepts the id.
int VNQCMainWindow::onMenuCommand(int id)
{
    if (windowMenuCommand(id)) return 1;
    VNQCGame* game = theGame();
    if (!game) return 0;
    const bool handled = fileMenuCommand(id) || viewMenuCommand(*game, id) || layerMenuCommand(*game, id) ||
                         turnMenuCommand(*game, id) || setupMenuCommand(*game, id) || helpMenuCommand(id);
    return handled ? 1 : 0;
}

bool VNQCMainWindow::windowMenuCommand(int id)
{
    VNQCGame* game = theGame();
    for (const WindowCommand& command : kWindowCommands) {
        if (static_cast<int>(command.id) != id) continue;
        // Outside the user's waiting phase the auto-move command is accepted but ignored, which
        // also keeps an open window from being closed by it.
        if (command.slot == SlotAutoMove && !(game && game->isRunning() && game->isWaitingForUserPhase())) return true;
        toggleWindowOfSlot(command.slot, command.toolNotice);
        return true;
    }
    return false;
}

bool VNQCMainWindow::fileMenuCommand(int id)
{
    switch (id) {
    case ID_NEW_GAME:
        if (newGame(false)) showPanels();
        return true;
    case ID_LOAD_GAME:
        if (loadGame(false, -1, -1, false)) showPanels();
        return true;
    case ID_SAVE_GAME: saveGame(); return true;
    case ID_SAVE_GAME_AS: saveGameAs(); return true;
    case ID_CLOSE_GAME: closeGame(); return true;
    case ID_EXIT: quit(); return true;
    default: return false;
    }
}

bool VNQCMainWindow::viewMenuCommand(VNQCGame& game, int id)
{
    // The whole range of analysis ids is handled before the switch. With the first id at 41000,
    // command 41007 selects mode 7.
    if (id >= ID_ANALYSIS_FIRST && id <= ID_ANALYSIS_LAST) {
        game.setMapDisplayMode(id - ID_ANALYSIS_FIRST);
        repaintMap();
        return true;
    }
    const bool running = game.isRunning();
    const bool battlefield = !game.isStrategicScreenShown();
    switch (id) {
    case ID_SCALE_LARGE: setHexWidth(16); return true;
    case ID_SCALE_MEDIUM: setHexWidth(32); return true;
    case ID_SCALE_SMALL: setHexWidth(48); return true;
    case ID_NEXT_SCALE:
        // Steps through the widths 16, 32, 48 and back to 16. The code is read from the game, so a
        // scale chosen by another command is continued from there.
        if (running && battlefield) setHexWidth(game.hexSizeCode() == 0 ? 32 : game.hexSizeCode() == 1 ? 48 : 16);
        return true;
    case ID_VISUAL_MAP:
        if (running && battlefield) toggleVisualMap();
        return true;
    case ID_HEX_FRAME: flipMapOverlay(MapOverlay::HexFrame, true); return true;
    case ID_SUPPLY_LINE: flipMapOverlay(MapOverlay::SupplyLine, true); return true;
    case ID_BORDER: flipMapOverlay(MapOverlay::Border, true); return true;
    case ID_CYCLE_LABELS:
        if (running) cycleMapLabels();
        return true;
    case ID_TERRAIN_LABEL:
    case ID_VICTORY_LABEL: {
        const GameOption option = id == ID_TERRAIN_LABEL ? OptMapOnLabel : OptMapOnWinLabel;
        game.options().set(option, game.options().flag(option) ? 0 : 1);
        repaintMap();
        if (id == ID_TERRAIN_LABEL) toolWindows_.notify(SlotToolWindow, WMUS_TOOL_LABELS);
        return true;
    }
    default: return false;
    }
}

// The layer choices of the view menu: the layers scouted, the layers whose
// troops are shown, and the next ECM or interception areas.
bool VNQCMainWindow::layerMenuCommand(VNQCGame& game, int id)
{
    switch (id) {
    case ID_SCOUT_VERY_HIGH:
    case ID_SCOUT_HIGH:
    case ID_SCOUT_LOW:
    case ID_SCOUT_GROUND:
    case ID_SCOUT_SEA:
    case ID_SCOUT_UNDERSEA: {
        // The very high layer's id is treated apart, and the others are counted from
        // ID_SCOUT_HIGH, which gives 1. This needs the ids from high to undersea to stay
        // consecutive and in layer order: ID_SCOUT_GROUND then gives 3, the bit that checkLayers
        // reads.
        const int layer = id == ID_SCOUT_VERY_HIGH ? 0 : id - ID_SCOUT_HIGH + 1;
        game.scoutingLayerMask() ^= static_cast<uint8_t>(1u << layer);
        if (infoPanel_) PostMessageA(infoPanel_->hwnd, WMUS_PANEL_SCOUT_LATCHES, 0, 0);
        // The scouting choice is written to the settings at every change; the choice of shown
        // troops below is kept in the game only.
        ktCProfile(kEnvironmentSection, settingKey(SettingScoutLayerButtonInfo)).writeInt(game.scoutingLayerMask());
        repaintMap();
        return true;
    }
    case ID_UNIT_VERY_HIGH:
    case ID_UNIT_HIGH:
    case ID_UNIT_LOW:
    case ID_UNIT_GROUND:
    case ID_UNIT_SEA:
    case ID_UNIT_UNDERSEA: {
        const int layer = id == ID_UNIT_VERY_HIGH ? 0 : id - ID_UNIT_HIGH + 1;
        game.unitLayerMask() ^= static_cast<uint8_t>(1u << layer);
        if (infoPanel_) PostMessageA(infoPanel_->hwnd, WMUS_PANEL_UNIT_LATCHES, 0, 0);
        repaintMap();
        return true;
    }
    case ID_NEXT_ECM_DISPLAY:
    case ID_NEXT_INTERCEPT_DISPLAY: {
        if (!game.isRunning() || game.isStrategicScreenShown()) return true;
        const bool ecm = id == ID_NEXT_ECM_DISPLAY;
        // Interception areas exist only with the interception rule. Without it the command is
        // taken and the mask stays as it was, while the ECM areas do not depend on it.
        if (!ecm && !game.rule(RuleInterception)) return true;
        uint8_t& mask = ecm ? game.ecmAreaMask() : game.interceptionAreaMask();
        mask = nextAreaMask(mask);
        repaintMap();
        if (infoPanel_) PostMessageA(infoPanel_->hwnd, ecm ? WMUS_PANEL_ECM_LATCHES : WMUS_PANEL_INTERCEPT_LATCHES, 0, 0);
        return true;
    }
    default: return false;
    }
}

// The commands of the user's turn and of the computer's turns.
bool VNQCMainWindow::turnMenuCommand(VNQCGame& game, int id)
{
    const bool running = game.isRunning();
    // The conditions are tested again although the menu greys its items, because those are brought
    // up to date only when a pop-up opens and the game can have moved on since.
    const bool userWaits = running && game.isWaitingForUserPhase() && !game.isBusy();
    const bool battlefield = !game.isStrategicScreenShown();
    switch (id) {
    case ID_SUPPLY_ALL:
        if (!userWaits || game.progress().phase != PhaseAction) return true;
        game.setSavedFlag(0);
        game.resupplyCurrentCountry();
        for (ToolWindowSlot slot : {SlotTroopList, SlotCountryInfo, SlotSenkaInfo}) toolWindows_.notify(slot, WMUS_INFO_REFRESH);
        return true;
    case ID_NEXT_TROOP:
        if (userWaits && battlefield) selectNextTroop();
        return true;
    case ID_NEXT_FACILITY:
        if (userWaits && battlefield) selectNextFacility();
        return true;
    case ID_DELEGATE_TURN:
        if (userWaits) game.delegateActionPhase();
        return true;
    case ID_UNDELEGATE:
        // During a battle the delegation ends with the battle.
        if (game.deferDuringBattle(false)) return true;
        game.setDelegated(false);
        closeThinkWindow(nullptr);
        return true;
    case ID_STOP:
        if (game.deferDuringBattle(false)) return true;  // carried out at the battle's end
        // A second stop while one is pending does nothing. The progress window changes its face
        // first, then the request is set, in the same order as quit() uses.
        if (toolWindows_.isOpen(SlotThinkProgress) && !game.isUiRequestPending()) {
            toolWindows_.notify(SlotThinkProgress, WMUS_THINK_FACE_WAITING);
            game.setUiRequestPending();
        }
        return true;
    case ID_RESUME:
        // The map is repainted only when a stopped turn was really resumed.
        if (game.resumeStoppedTurn()) repaintMap();
        toolWindows_.notify(SlotThinkProgress, WMUS_THINK_FACE_RUNNING);
        return true;
    case ID_CHANGE_PLAYER:
        if (running && battlefield && !game.isBusy()) changePlayer();
        return true;
    case ID_ORDERS:
        // The briefing to look at: a campaign's, a scenario's or a shuffle map's.
        if (running && game.gameKind() != GameKind::FreeMap && !isThinking()) showBriefing(this, 1);
        return true;
    default: return false;
    }
}

// The settings and editors; most of them are open between games only.
bool VNQCMainWindow::setupMenuCommand(VNQCGame& game, int id)
{
    const bool running = game.isRunning();
    switch (id) {
    case ID_MODE_SWITCH:
    case ID_MODE_SWITCH2:
        if (!running) switchPlayMode(game, id == ID_MODE_SWITCH);
        return true;
    case ID_RULE_CREATE:
        // The user's rule slots: edited between games only.
        if (!running) runRuleSlotWindow(this);
        return true;
    case ID_COMPOSITION:
        if (!running) runRatioPresetWindow(this);
        return true;
    case ID_MY_TROOPS:
    case ID_HARD_TROOPS:
        // The stored troops are looked at and renamed between games.
        if (!running) runMyTroopConfirmation(this, id == ID_HARD_TROOPS);
        return true;
    case ID_NETWORK_GAME: return true;
    case ID_PRODUCT_EDIT:
    case ID_PRODUCT_READ:
    case ID_PRODUCT_WRITE: {
        // The production types are edited between games only.
        const int mode = id == ID_PRODUCT_EDIT ? 0 : id == ID_PRODUCT_READ ? 1 : 2;
        if (!running && runProductionTypeEditor(this, mode)) toolWindows_.notify(SlotWeaponList, WMUS_INFO_REFRESH);
        return true;
    }
    case ID_ENVIRONMENT:
        if (!game.isStrategicScreenShown()) runEnvironmentSettings(this);
        return true;
    default: return false;
    }
}

// The simple mode's switch flips between the simple and the normal mode,
// the other between the strategic and the normal mode; the program starts
// again in the mode chosen.
void VNQCMainWindow::switchPlayMode(VNQCGame& game, bool simpleSwitch)
{
    int mode = PlayNormal;
    if (simpleSwitch) {
        mode = game.isSimplePlay() ? PlayNormal : PlaySimple;
    } else {
        mode = game.playMode() == PlayStrategic ? PlayNormal : PlayStrategic;
    }
    const char* question = nullptr;
    switch (mode) {
    case PlaySimple: question = "ｼﾝﾌﾟﾙﾓｰﾄﾞへ切り替えを行います。\n切り替えには本ゲームの再起動が必要になります\nよろしいですか？"; break;
    case PlayStrategic: question = "戦略ﾓｰﾄﾞへ切り替えを行います。\n切り替えには本ゲームの再起動が必要になります\nよろしいですか？"; break;
    default: question = "通常ﾓｰﾄﾞへ切り替えを行います。\n切り替えには本ゲームの再起動が必要になります\nよろしいですか？"; break;
    }
    // Any answer but yes leaves the mode and the program as they are.
    if (showMessageBox(this, question, "確認", MB_YESNO) != IDYES) return;
    // The restart flag and the wanted mode are stored in the game before quit(), which may destroy
    // this window; nothing of the window is used after that call.
    game.setRestartFlag();
    game.setRequestedPlayMode(mode);
    quit();
}

bool VNQCMainWindow::helpMenuCommand(int id)
{
    switch (id) {
    case ID_HELP:
        // Only the help page of the program's own folder is opened.
        ShellExecuteA(hwnd, "open", helpPagePath().c_str(), nullptr, nullptr, SW_SHOW);
        return true;
    case ID_WEB_PAGE: openHomePage(); return true;
    case ID_VERSION: {
        VNQCAboutDialog about(this);
        about.run();
        return true;
    }
    default: return false;
    }
}

// The home page of the settings, opened only when it is a web address and
// the connection probe reaches the internet.
void VNQCMainWindow::openHomePage()
{
    std::string home, probe;
    ktCProfile(kEnvironmentSection, "HomePageUrl").readString(home);
    ktCProfile(kEnvironmentSection, "ConnectionProbeUrl").readString(probe);
    // Without a probe address of its own the home page itself is probed. Each address is checked
    // for its form before it is used: the home page in the next line, the probe inside
    // isInternetReachable.
    if (probe.empty()) probe = home;
    if (!isWebAddress(home)) return;
    if (isInternetReachable(probe)) {
        ShellExecuteA(hwnd, "open", home.c_str(), nullptr, nullptr, SW_SHOW);
    } else {
        showMessageBox(this, "インターネットに接続されていません。", "注意", MB_OK | MB_SYSTEMMODAL);
    }
}
