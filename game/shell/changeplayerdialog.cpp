/*
 * Gives each country slot a combo box, where a country still in the game can be set to USER or
 * COMP, and writes the choices into the game's country records on OK. The constructor loads the
 * picture, onInitDialog draws the headings and names into that bitmap and fills the boxes, and
 * painting then just copies the bitmap to the window. OK goes through exchange before the dialog
 * ends, while the other ways out leave the records untouched. Filling and reading back must agree
 * on the entry order: index 0 is USER, index 1 is COMP.
 */
#include "game/shell/changeplayerdialog.h"

#include "framework/controls.h"
#include "framework/dc.h"
#include "framework/error.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/shell/resource.h"
#include "game/shell/windowhelpers.h"

namespace {

constexpr int kFont6 = 6;
constexpr int kFont8 = 8;
constexpr const char* kPlacement = "ChangePlayer";


// Exactly 1 counts as in play; with any other value the country is shown as fallen and skipped
// when the choices are saved.
bool stillInGame(const CountryRecord& c)
{
    return c.inPlay == 1;
}

}  // namespace

VNQCChangePlayerDialog::VNQCChangePlayerDialog(ktCWindow* owner)
    : ktCDialog(MAKEINTRESOURCEA(IDD_NOTICE), owner, nullptr), owner_(owner)
{
    // The same key is passed to restorePlacement at the end of onInitDialog, so the two must stay
    // equal.
    habits.placementName = kPlacement;
    try {
        auto picture = std::make_unique<ktCBitmap>();
        picture->loadFile(dataPath("changeplayer.bmp", DataFolderBitmap).c_str());
        background_ = std::move(picture);
    } catch (ktCError* e) {
        delete e;  // the dialog works without its picture
    }
}

VNQCChangePlayerDialog::~VNQCChangePlayerDialog() = default;

int VNQCChangePlayerDialog::run()
{
    // Cleared first so that the 1 of an earlier OK can't survive into a run that ends without
    // setting a result.
    result = 0;
    runModal();
    return result == 1 ? 1 : 0;
}

void VNQCChangePlayerDialog::drawHeaders()
{
    VNQCGame* game = theGame();
    if (!background_ || !game) return;
    ktCMemoryDC dc(nullptr);
    // The text becomes part of the bitmap, so this runs once, before the first paint. The bitmap
    // has to leave this DC again at the end, because GDI allows it in one memory DC at a time.
    dc.select(background_->handle());
    HGDIOBJ old = SelectObject(dc.hdc, gameFont(kFont6));
    SetBkMode(dc.hdc, TRANSPARENT);
    SetTextColor(dc.hdc, RGB(0, 0, 0));
    const struct {
        const char* text;
        int y[2];
    } heads[3] = {{"国      色", {6, 75}}, {"陣  営  名", {29, 98}}, {"参  戦  者", {50, 119}}};
    for (const auto& head : heads) {
        for (int y : head.y) {
            RECT box{4, y, 104, y + 14};
            DrawTextA(dc.hdc, head.text, -1, &box, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
        }
    }
    SetTextColor(dc.hdc, RGB(255, 255, 255));
    for (int i = 0; i < 8; ++i) {
        const CountryRecord& c = game->country(i);
        if (c.control == ControlAbsent) continue;
        // One byte longer than the field and zero-filled, so a name that fills the whole field
        // still ends in a null.
        char name[sizeof c.name + 1] = {};
        memcpy(name, c.name, sizeof c.name);
        // Four countries to a row: country 5 is in column 1, row 1, so its name starts at x 231, y
        // 96, 19 pixels above its combo box.
        RECT box{(i % 4) * 124 + 107, (i / 4) * 69 + 27, (i % 4) * 124 + 229, (i / 4) * 69 + 41};
        DrawTextA(dc.hdc, name, -1, &box, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    }
    SelectObject(dc.hdc, old);
    dc.deselect();
}

int VNQCChangePlayerDialog::onInitDialog()
{
    setClientSize(hwnd, kClientWidth, kClientHeight);
    centreOverOwner(hwnd, owner_ ? owner_->hwnd : nullptr);
    drawHeaders();
    VNQCGame* game = theGame();
    for (int i = 0; i < 8; ++i) {
        auto* combo = new ktCComboBox(this, IDC_CP_FIRST_COUNTRY + i, CBS_DROPDOWNLIST | WS_BORDER | WS_VSCROLL | WS_TABSTOP);
        if (!combo->createWithText("", {(i % 4) * 124 + 107, (i / 4) * 69 + 46, 122, 64})) {
            delete combo;
            continue;
        }
        HWND box = combo->hwnd;
        SendMessageA(box, WM_SETFONT, reinterpret_cast<WPARAM>(gameFont(kFont8)), FALSE);
        const CountryRecord* c = game ? &game->country(i) : nullptr;
        if (!c || c->control == ControlAbsent) {
            SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("不参戦"));
            SendMessageA(box, CB_SETCURSEL, 0, 0);
            EnableWindow(box, FALSE);
        } else if (stillInGame(*c)) {
            SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("USER"));
            SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("COMP"));
            // Insertion order gives the indexes, as the box has no sort style; exchange relies on
            // USER being 0.
            SendMessageA(box, CB_SETCURSEL, c->control == ControlUser ? 0 : 1, 0);
        } else {
            SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("滅亡"));
            SendMessageA(box, CB_SETCURSEL, 0, 0);
            EnableWindow(box, FALSE);
        }
    }
    for (const auto& b : {std::pair<int, const char*>{IDC_CP_OK, "OK"}, {IDC_CP_CANCEL, "ｷｬﾝｾﾙ"}}) {
        auto* button = new ktCPushButton(this, b.first, BS_PUSHBUTTON | WS_TABSTOP);
        if (!button->createWithText(b.second, {b.first == IDC_CP_OK ? 398 : 504, 140, 96, 24})) {
            delete button;
            continue;
        }
        SendMessageA(button->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(gameFont(kFont6)), FALSE);
    }
    // Measured after the resizing and centring above, so it holds the outer size and the screen
    // position that result from them.
    RECT frame{};
    GetWindowRect(hwnd, &frame);
    moveIntoWorkArea(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, false, 1);
    restorePlacement(kPlacement, false, true);
    return 1;
}

int VNQCChangePlayerDialog::exchange(bool save)
{
    VNQCGame* game = theGame();
    if (!save || !game) return 1;
    for (int i = 0; i < 8; ++i) {
        CountryRecord& c = game->country(i);
        // The disabled box of an absent or fallen country has its single entry selected at index
        // 0, which would otherwise be read as USER.
        if (c.control == ControlAbsent || !stillInGame(c)) continue;
        const LRESULT n = SendDlgItemMessageA(hwnd, IDC_CP_FIRST_COUNTRY + i, CB_GETCURSEL, 0, 0);
        // CB_ERR means that nothing is selected; the country then keeps its present control.
        if (n == CB_ERR) continue;
        c.control = n == 0 ? ControlUser : ControlComputer;
    }
    return 1;
}

int VNQCChangePlayerDialog::onCommand(WindowMessage&, int id, int)
{
    switch (id) {
    case IDC_CP_OK:
        // Must come before end, since it reads the selections from the combo boxes.
        exchange(true);
        end(1);
        return 1;
    case IDC_CP_CANCEL:
    // The dialog manager sends IDCANCEL for Escape, which thus acts like the Cancel button.
    case IDCANCEL:
        end(0);
        return 1;
    default:
        return 0;
    }
}

int VNQCChangePlayerDialog::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_PAINT:
        if (background_) {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(hwnd, &paint);
            ktCDC target(dc);
            SIZE size = background_->getSize();
            target.drawBitmap(0, 0, background_->handle(), RECT{0, 0, size.cx, size.cy});
            EndPaint(hwnd, &paint);
            return 1;
        }
        return 0;
    case WM_ERASEBKGND:
        if (background_) {
            RECT update{};
            GetClipBox(reinterpret_cast<HDC>(m.wParam), &update);
            ktCDC target(reinterpret_cast<HDC>(m.wParam));
            target.drawBitmap(update.left, update.top, background_->handle(), update);
            // The erased area is queued for painting with FALSE, as asking for another erase here
            // would bring this message back again and again.
            InvalidateRect(hwnd, &update, FALSE);
            m.result = 1;
            return 1;
        }
        return 0;
    case WM_CLOSE:
    case WM_RBUTTONUP:
        end(0);
        return 1;
    case WM_ACTIVATEAPP:
        return 1;
    default:
        return 0;
    }
}
