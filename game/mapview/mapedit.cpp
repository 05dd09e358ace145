// The developer's edits of a running game on the map: a new troop of any
// country, the strength and the fuel of the units on a hex, the wreck of a
// building. None of them is written into the history or the action log.
#include "game/mapview/mapwindow.h"

#include "game/data/game.h"
#include "game/rules/occupation.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The countries' own words in the order of their ids.
const char* const kCountryItems[] = {"青国部隊", "赤国部隊", "緑国部隊", "黄国部隊",
                                     "紫国部隊", "水国部隊", "橙国部隊", "桃国部隊"};

UINT_PTR itemId(int id) { return static_cast<UINT_PTR>(id); }

}  // namespace

VNQCMapEditPopup::VNQCMapEditPopup() : ktCMenu(CreatePopupMenu())
{
    AppendMenuA(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(buildCountryMenu()), "部隊配置");
    AppendMenuA(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(buildStrengthMenu()), "部隊機数");
    AppendMenuA(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(buildFuelMenu()), "部隊燃料");
    AppendMenuA(menu, MF_STRING, itemId(MapEditId::DestroyBuilding), "建物破壊");
}

HMENU VNQCMapEditPopup::buildCountryMenu()
{
    HMENU sub = CreatePopupMenu();
    for (int c = 0; c < 8; ++c) AppendMenuA(sub, MF_STRING, itemId(MapEditId::PlaceTroop + c), kCountryItems[c]);
    return sub;
}

HMENU VNQCMapEditPopup::buildStrengthMenu()
{
    HMENU sub = CreatePopupMenu();
    for (int n = 1; n <= 10; ++n)
        AppendMenuA(sub, MF_STRING, itemId(MapEditId::Strength + n), (std::to_string(n) + "機").c_str());
    return sub;
}

HMENU VNQCMapEditPopup::buildFuelMenu()
{
    HMENU sub = CreatePopupMenu();
    for (int n = 0; n <= 10; ++n)
        AppendMenuA(sub, MF_STRING, itemId(MapEditId::Fuel + n), (std::to_string(10 * n) + "%").c_str());
    return sub;
}

void VNQCMapWindow::openMapEditPopup(int x, int y)
{
    editPoint_ = POINT{x, y};
    editPopup_ = std::make_unique<VNQCMapEditPopup>();
    POINT cursor{};
    GetCursorPos(&cursor);
    // The pick arrives as a posted WM_COMMAND after the menu loop; the
    // menu itself is gone by then.
    TrackPopupMenu(editPopup_->menu, TPM_LEFTBUTTON, cursor.x, cursor.y, 0, hwnd, nullptr);
    editPopup_.reset();
}

bool VNQCMapWindow::runMapEdit(int id)
{
    if (id >= MapEditId::PlaceTroop && id < MapEditId::PlaceTroop + 8) {
        editPlaceTroop(id - MapEditId::PlaceTroop);
    } else if (id == MapEditId::DestroyBuilding) {
        editDestroyBuilding();
    } else if (id > MapEditId::Strength && id <= MapEditId::Strength + 10) {
        editSetStrength(id - MapEditId::Strength);
    } else if (id >= MapEditId::Fuel && id <= MapEditId::Last) {
        editSetFuel(id - MapEditId::Fuel);
    } else {
        return false;
    }
    return true;
}

void VNQCMapWindow::editPlaceTroop(int country)
{
    VNQCGame* game = theGame();
    if (!game || !view_) return;
    const HexPoint h = hexFromPoint(editPoint_.x, editPoint_.y);
    if (!game->isOnMap(h.col, h.row)) return;
    if (!commandHost_->runWeaponPlaceDialog(this, h.col, h.row, country)) return;
    if (VNQCHexBitSet* dirty = game->dirtyHexes()) dirty->set(h.col, h.row);
    commandHost_->refreshAfterProduction();
    drawMap(0);
    updateDirectDraw(0);
}

void VNQCMapWindow::editSetStrength(int members)
{
    VNQCGame* game = theGame();
    if (!game || !view_) return;
    const HexPoint h = hexFromPoint(editPoint_.x, editPoint_.y);
    if (!game->isOnMap(h.col, h.row)) return;
    game->setStrengthOfTroopsAt(h.col, h.row, members);
    if (VNQCHexBitSet* dirty = game->dirtyHexes()) dirty->set(h.col, h.row);
}

void VNQCMapWindow::editSetFuel(int tenths)
{
    VNQCGame* game = theGame();
    if (!game || !view_) return;
    const HexPoint h = hexFromPoint(editPoint_.x, editPoint_.y);
    game->setFuelOfTroopsAt(h.col, h.row, tenths);
}

void VNQCMapWindow::editDestroyBuilding()
{
    VNQCGame* game = theGame();
    if (!game || !view_) return;
    const HexPoint h = hexFromPoint(editPoint_.x, editPoint_.y);
    if (!destroyBuildingAt(*game, h.col, h.row)) return;
    if (VNQCHexBitSet* dirty = game->dirtyHexes()) dirty->set(h.col, h.row);
}
