// The main window's menu state: every time a pop-up opens, its items are
// enabled, greyed, checked or rebuilt from the game as it stands.
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/shell/mainwindow.h"
#include "game/shell/resource.h"
#include "game/shell/startmode.h"

#include <initializer_list>

namespace {

void enableItem(HMENU menu, UINT id, bool enabled)
{
    EnableMenuItem(menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void greyItems(HMENU menu, std::initializer_list<UINT> ids)
{
    for (UINT id : ids) enableItem(menu, id, false);
}

void setItemChecked(HMENU menu, UINT id, bool checked)
{
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE;
    if (!GetMenuItemInfoA(menu, id, FALSE, &info)) return;
    info.fState = checked ? (info.fState | MFS_CHECKED) : (info.fState & ~MFS_CHECKED);
    SetMenuItemInfoA(menu, id, FALSE, &info);
}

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
    for (int n = GetMenuItemCount(menu); n > first; --n) RemoveMenu(menu, n - 1, MF_BYPOSITION);
}

// The six altitude layers, very high altitude first.
constexpr const char* kLayerNames[6] = {"超高空(&V)", "高空(&H)", "低空(&L)", "地上(&A)", "海上(&S)", "海中(&U)"};
constexpr UINT kScoutLayerIds[6] = {ID_SCOUT_VERY_HIGH, ID_SCOUT_HIGH, ID_SCOUT_LOW,
                                    ID_SCOUT_GROUND, ID_SCOUT_SEA, ID_SCOUT_UNDERSEA};
constexpr UINT kUnitLayerIds[6] = {ID_UNIT_VERY_HIGH, ID_UNIT_HIGH, ID_UNIT_LOW,
                                   ID_UNIT_GROUND, ID_UNIT_SEA, ID_UNIT_UNDERSEA};

std::unique_ptr<ktCMenu> buildLayerMenu(const UINT (&ids)[6])
{
    auto menu = std::make_unique<ktCMenu>(CreatePopupMenu());
    for (int i = 0; i < 6; ++i) appendItem(menu->menu, ids[i], kLayerNames[i], true);
    return menu;
}

void checkLayers(HMENU menu, const UINT (&ids)[6], uint8_t mask)
{
    for (int i = 0; i < 6; ++i) setItemChecked(menu, ids[i], (mask >> i) & 1);
}

// Appends a layer pop-up, or a greyed plain item where it may not open.
void appendLayerEntry(HMENU view, std::unique_ptr<ktCMenu>& holder, const UINT (&ids)[6], const char* text,
                      bool asPopup)
{
    holder.reset();
    if (!asPopup) {
        appendItem(view, ID_MENU_PLACEHOLDER, text, false);
        return;
    }
    holder = buildLayerMenu(ids);
    AppendMenuA(view, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(holder->menu), text);
}

}  // namespace

bool VNQCMainWindow::isThinking() const
{
    VNQCGame* game = theGame();
    return toolWindows_.isOpen(SlotThinkProgress) && !(game && game->isUiRequestPending());
}

void VNQCMainWindow::onInitMenuPopup(HMENU popup, int index)
{
    VNQCGame* game = theGame();
    if (!game) return;
    game->setInputFlag(0);
    // The phase thread's map drawing waits while a menu is open.
    holdMapLockForMenu();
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
    switch (index) {
    case 0: initFileMenu(popup); break;
    case 1: initInformationMenu(popup); break;
    case 2: initSearchMenu(popup); break;
    case 3: initWindowMenu(popup); break;
    case 4:
        if (GetMenuItemID(popup, 0) == ID_SCALE_LARGE) initViewMenu(popup);
        break;
    case 5:
        if (GetMenuItemID(popup, 0) != ID_ANALYSIS_FIRST_STRENGTH_ENEMY) initGameMenu(popup);
        break;
    default:
        break;
    }
}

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
    enableItem(popup, ID_CLOSE_GAME, game.canInterruptGame());
    enableItem(popup, ID_NETWORK_GAME, false);
    if (GetSubMenu(popup, kMailPosition)) EnableMenuItem(popup, kMailPosition, MF_BYPOSITION | MF_GRAYED);
    for (UINT id : {ID_MY_TROOPS, ID_MODE_SWITCH, ID_MODE_SWITCH2, ID_HARD_TROOPS}) enableItem(popup, id, !running);
    setItemText(popup, ID_MODE_SWITCH,
                game.isSimplePlay() ? "通常ﾓｰﾄﾞへの切り替え(&K)" : "ｼﾝﾌﾟﾙﾓｰﾄﾞへの切り替え(&K)");
    setItemText(popup, ID_MODE_SWITCH2,
                game.playMode() == PlayStrategic ? "通常ﾓｰﾄﾞへの切り替え(&J)" : "戦略ﾓｰﾄﾞへの切り替え(&J)");
    enableItem(popup, ID_EXIT, !battle);
}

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
        if (item.id == ID_TRANSPORT_TERRAIN) enabled = enabled && game.masterData().isStandardTerrainSet();
        enableItem(popup, item.id, enabled);
        setItemChecked(popup, item.id, toolWindows_.isOpen(item.slot));
    }
    enableItem(popup, ID_ORDERS, game.isRunning() && game.gameKind() != GameKind::FreeMap && !thinking);
}

void VNQCMainWindow::initSearchMenu(HMENU popup)
{
    VNQCGame& game = *theGame();
    bool enabled = !game.isStrategicScreenShown() && game.isRunning() && game.isWaitingForUserPhase();
    enableItem(popup, ID_NEXT_TROOP, enabled);
    enableItem(popup, ID_NEXT_FACILITY, enabled);
}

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

void VNQCMainWindow::initViewMenu(HMENU popup)
{
    VNQCGame& game = *theGame();
    bool running = game.isRunning();
    bool strategicScreen = game.isStrategicScreenShown();
    bool open = running && !strategicScreen;
    const UINT scaleIds[3] = {ID_SCALE_LARGE, ID_SCALE_MEDIUM, ID_SCALE_SMALL};  // hex-size codes 0, 1, 2
    for (int code = 0; code < 3; ++code) {
        enableItem(popup, scaleIds[code], open);
        setItemChecked(popup, scaleIds[code], running && game.hexSizeCode() == code);
    }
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
    bool supplyLines = game.playMode() == PlayStrategic ||
                       (game.playMode() == PlayNormal && game.rule(RuleSupplyLines));
    appendSeparator(popup);
    appendItem(popup, ID_HEX_FRAME, "ﾍｯｸｽ枠(&F)", open);
    if (!game.isSimplePlay()) appendItem(popup, ID_SUPPLY_LINE, "補給線(&Q)", open && supplyLines);
    appendItem(popup, ID_BORDER, "国境線表示(&B)", open);
    appendSeparator(popup);
    appendItem(popup, ID_TERRAIN_LABEL, "地形ﾗﾍﾞﾙ(&G)", open);
    appendItem(popup, ID_VICTORY_LABEL, "勝敗条件ﾗﾍﾞﾙ(&J)", open);
    if (running) {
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
}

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
        bool moveLimit = country < kCountryCount && game.country(country).moveLimitOn != 0;
        if (actionPhase && !moveLimit) {
            appendItem(popup, ID_DELEGATE_TURN, "ﾀｰﾝ委任(&P)\tF4", free);
            added = true;
        }
        if (added) appendSeparator(popup);
        if (actionPhase) {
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
