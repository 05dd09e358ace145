// The weapon placement dialog.
#include "game/editors/weaponplacedialog.h"

#include "framework/app.h"
#include "game/data/game.h"
#include "game/data/sjistext.h"
#include "game/editors/productiondialog.h"
#include "game/shell/imagebuttons.h"
#include "game/shell/windowhelpers.h"

#include <cstring>
#include <string>

namespace {

// Highest unit type id tried when the list is filled; the scan includes it.
constexpr int kLastListedId = 9999;

}  // namespace

VNQCWeaponPlaceDialog::VNQCWeaponPlaceDialog(ktCWindow* owner, int col, int row, int country)
    : ktCDialog(MAKEINTRESOURCEA(kProductionTemplate), owner, nullptr),
      game_(theGame()),
      col_(col),
      row_(row),
      country_(country)
{
    habits.close = [this] { end(0); };
    habits.closeOnRightClick = true;
    habits.closeOnFrameRightClick = true;  // a right click on the surface, which drags like a caption
    habits.drag = ktCWindowHabits::Drag::ClientArea;
    inputPause_ = std::make_unique<VNQCInputPause>();
}

VNQCWeaponPlaceDialog::~VNQCWeaponPlaceDialog()
{
    inputPause_.reset();
}

int VNQCWeaponPlaceDialog::onInitDialog()
{
    // The size is set first and the rectangle read only after centring, so the work-area
    // correction starts from the window's real position.
    setClientSize(hwnd, 556, 300);
    centreOverOwner(hwnd, parent ? parent->hwnd : nullptr);
    RECT wr{};
    GetWindowRect(hwnd, &wr);
    moveIntoWorkArea(wr.left, wr.top, wr.right - wr.left, wr.bottom - wr.top, false, 1);
    // Ids without a record are skipped, so unitTypes_ holds just the existing types in ascending
    // order. Without a game it stays empty.
    if (game_)
        for (int id = 0; id <= kLastListedId; ++id)
            if (game_->masterData().unitType(id)) unitTypes_.push_back(id);
    // The list receives the address of unitTypes_, which is why the vector is filled beforehand
    // and is a member rather than a local.
    list_ = new VNQCProductionList(this, CtlList, 8, 8, 420, 242, &unitTypes_, country_);
    list_->layerMask = 0;
    list_->funds = 0;
    list_->count = 0;
    new VNQCTileImage32(this, CtlTile, 432, 8, col_, row_);
    const HFONT font = reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
    std::string name;
    // For a hex off the map the name stays empty and the label is created blank.
    if (game_ && game_->isOnMap(col_, row_)) {
        const TerrainRecord& terrain = game_->effectiveTerrain(col_, row_);
        name = fieldText(terrain.name, sizeof terrain.name);
    }
    // For a child window the menu argument carries the control id. Controls made this way start
    // with the system font, so each is given the dialog's own.
    auto make = [&](const char* cls, int id, const char* text, DWORD style, int x, int y, int w, int h) {
        HWND item = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, hwnd,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), theApp.instance, nullptr);
        SendMessageA(item, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    };
    make("STATIC", CtlTerrainName, name.c_str(), SS_NOPREFIX | SS_LEFT, 464, 17, 84, 14);
    make("BUTTON", CmdOk, "OK", WS_TABSTOP | BS_PUSHBUTTON, 340, 268, 96, 24);
    make("BUTTON", CmdCancel, "ｷｬﾝｾﾙ", WS_TABSTOP | BS_PUSHBUTTON, 452, 268, 96, 24);
    return TRUE;
}

void VNQCWeaponPlaceDialog::place()
{
    // A missing list is treated like a list without a selection.
    const int id = list_ ? list_->selectedUnitType() : -1;
    if (id < 0) {
        MessageBoxA(hwnd, "配置する兵器を選択してください。", "警告", MB_OK);
        return;
    }
    // A refused placement falls through to the warning and keeps the dialog open, so another type
    // can be tried.
    if (game_ && game_->placeNewTroop(col_, row_, country_, id)) {
        end(1);
        return;
    }
    MessageBoxA(hwnd, "この地点に兵器を配置することができませんでした。", "警告", MB_OK);
}

int VNQCWeaponPlaceDialog::onCommand(WindowMessage&, int id, int code)
{
    switch (id) {
    case CtlList:
        // A double click places at once, as OK does; other list notifications are consumed without
        // effect.
        if (code == LBN_DBLCLK) place();
        return 1;
    case CmdOk:
        place();
        return 1;
    case CmdCancel:
    // Windows sends IDCANCEL for the Esc key in a dialog, so it ends like the cancel button.
    case IDCANCEL:
        end(0);
        return 1;
    default:
        return 0;
    }
}

