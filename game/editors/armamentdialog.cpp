// The armament change dialog.
#include "game/editors/armamentdialog.h"

#include "framework/dc.h"
#include "framework/error.h"
#include "game/data/armament.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/sjistext.h"
#include "game/editors/labelledbuttons.h"
#include "game/infowin/gamesheetsource.h"
#include "game/infowin/infowindowplace.h"
#include "game/shell/imagebuttons.h"
#include "game/shell/sharedbitmaps.h"
#include "game/shell/windowhelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr COLORREF kWhite = 0x02000000 | RGB(255, 255, 255);
constexpr COLORREF kGrey = 0x02000000 | RGB(160, 160, 160);
constexpr COLORREF kHeading = 0x02000000 | RGB(255, 230, 150);
constexpr const char* kPlacementName = "ArmChange";
constexpr int kFont14 = 6;
constexpr int kFont12 = 8;
// Values of ArmamentRecord::weaponType that drawWeaponTable() treats apart: the two missile kinds
// take their range from another unit type's fuel, the other two show dashes for it.
constexpr int kCruiseMissile = 2, kBallisticMissile = 3, kSupplyWeapon = 6, kEngineeringWeapon = 11;
constexpr UINT_PTR kGameTimer = 1;
// The weapon table's hit-rate columns, by target class.
constexpr int kHitRateOrder[9] = {0, 1, 2, 3, 6, 4, 5, 7, 8};

// Formats into 64 bytes including the terminator; snprintf cuts off what is longer. The arguments
// go through C varargs, so pass numbers or char pointers, not std::string.
template <typename... A>
std::string format(const char* f, A... args)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, f, args...);
    return buffer;
}

int clampPack(int p) { return std::clamp(p, 0, armamentPackCount - 1); }

}  // namespace

VNQCArmChangeDialog::VNQCArmChangeDialog(ktCWindow* owner, int list, int indexOrId, int pack)
    : ktCDialog(MAKEINTRESOURCEA(kArmChangeTemplate), owner, nullptr),
      game_(theGame()),
      list_(list),
      indexOrId_(indexOrId),
      initialPack_(pack)
{
    declareGameDialogHabits(*this, [this] { end(0); }, game_, kGameTimer, kPlacementName);
    inputPause_ = std::make_unique<VNQCInputPause>();
    // picture_ is set after the load has succeeded, so a failed load leaves it null; drawPicture()
    // and the paint handlers test for that.
    try {
        auto background = std::make_unique<ktCBitmap>();
        background->loadFile(dataPath("change_bg.bmp", DataFolderBitmap).c_str());
        picture_ = std::move(background);
    } catch (ktCError* e) {
        delete e;  // the dialog works with its buttons alone
    }
    // The sheet is shared, not owned: this acquire is matched by the release in the destructor,
    // and drawPicture() uses the pointer in between.
    buttonSheet_ = acquireSharedBitmap(SharedChangeBtn);
}

VNQCArmChangeDialog::~VNQCArmChangeDialog()
{
    inputPause_.reset();
    picture_.reset();
    releaseSharedBitmap(SharedChangeBtn);
}

// Resolves the two constructor numbers anew at each call: with a negative list, indexOrId_ is the
// unit-type id itself, otherwise a troop's index in that list. Without a game or a valid troop the
// result is null, so callers must test it.
const UnitTypeRecord* VNQCArmChangeDialog::unitType() const
{
    if (!game_) return nullptr;
    if (list_ < 0) return game_->masterData().unitType(indexOrId_);
    // A troop index outside its list names no troop.
    if (indexOrId_ < 0 || indexOrId_ >= game_->troopCount(list_)) return nullptr;
    return game_->masterData().unitType(game_->troop(list_, indexOrId_).unitTypeId);
}

// ---- Window ----

int VNQCArmChangeDialog::onInitDialog()
{
    const UnitTypeRecord* type = unitType();
    setClientSize(hwnd, kClientWidth, kClientHeight);
    centreOverOwner(hwnd, parent ? parent->hwnd : nullptr);
    // A negative pack asks for the one in effect: the troop's own, else the unit type's initial
    // pack, or 0 when there is no type.
    if (initialPack_ < 0) {
        if (list_ >= 0 && type)
            initialPack_ = game_->troop(list_, indexOrId_).pack;
        else
            initialPack_ = type ? type->initialPack : 0;
    }
    // A pack number beyond the four packs (a damaged record) reads as the
    // last one rather than past the table.
    initialPack_ = clampPack(initialPack_);
    chosenPack_ = initialPack_;
    drawPicture();

    const bool production = game_ && game_->progress().phase == PhaseProduct;
    std::string title = production ? "初期武装選択" : "武装交換";
    if (list_ >= 0 && type) {
        const TroopRecord& t = game_->troop(list_, indexOrId_);
        title += " - " + fieldText(t.name, sizeof t.name);
    }
    SetWindowTextA(hwnd, title.c_str());
    new VNQCLabelledChangeButton(this, 4, CmdAccept, 552, 252, "決定");
    if (!production) new VNQCLabelledChangeButton(this, 5, CmdCancel, 552, 288, "取消");
    if (type)
        for (int p = 0; p < armamentPackCount; ++p) {
            // A pack the type lacks gets no button but keeps its row free: pack index 2 has id
            // 1006 and top 84 whether or not index 1 exists. onCommand() and choose() find the
            // buttons again by these ids.
            if (!type->hasPack(game_->masterData(), p)) continue;
            auto* b = new VNQCLabelledChangeButton(this, p, CmdFirstPack + p, 552, 12 + 36 * p,
                                                   format("パック %d", p + 1).c_str());
            b->latched = p == chosenPack_;
        }
    RECT r{};
    GetWindowRect(hwnd, &r);
    moveIntoWorkArea(r.left, r.top, r.right - r.left, r.bottom - r.top, false, 1);
    restorePlacement(kPlacementName, false, true);
    SetTimer(hwnd, kGameTimer, 100, nullptr);
    return TRUE;
}

// Latches the button of the picked pack and releases the others, then redraws the picture, because
// both the highlighted panel and the lit rows of the weapon table depend on the pick.
void VNQCArmChangeDialog::choose(int pack)
{
    chosenPack_ = pack;
    for (int p = 0; p < armamentPackCount; ++p)
        if (HWND item = GetDlgItem(hwnd, CmdFirstPack + p))
            if (auto* b = dynamic_cast<VNQCChangeButton*>(ktCWindow::fromHandle(item))) {
                b->latched = p == pack;
                InvalidateRect(item, nullptr, FALSE);
            }
    drawPicture();
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
}

int VNQCArmChangeDialog::onCommand(WindowMessage&, int id, int)
{
    // After the game's end the buttons act no more; the timer closes.
    if (!game_ || !game_->isRunning()) return 1;
    if (id >= CmdFirstPack && id < CmdFirstPack + armamentPackCount) {
        // A pack without a button is ignored, so chosenPack_ stays either the initial pack or one
        // the type has.
        if (GetDlgItem(hwnd, id)) choose(id - CmdFirstPack);
        return 1;
    }
    switch (id) {
    case CmdAccept:
        // Compares with the pack at the start, so picking another pack and then going back to the
        // first answers 0.
        end(chosenPack_ != initialPack_ ? 1 : 0);
        return 1;
    case CmdCancel:
    case IDCANCEL:
        end(0);
        return 1;
    default:
        return 0;
    }
}

int VNQCArmChangeDialog::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_PAINT: {
        ktCPaintDC dc(hwnd);
        if (picture_) dc.drawBitmap(0, 0, picture_->handle(), {0, 0, kClientWidth, kClientHeight});
        m.result = 0;
        return 1;
    }
    case WM_ERASEBKGND: {
        if (!picture_) return 0;
        RECT r{};
        GetClientRect(hwnd, &r);
        ktCDC dc(reinterpret_cast<HDC>(m.wParam));
        dc.drawBitmap(0, 0, picture_->handle(), r);
        m.result = 1;
        return 1;
    }
    default:
        return 0;
    }
}

// ---- The picture ----

void VNQCArmChangeDialog::text(HDC dc, const char* t, int left, int top, int right, int bottom, COLORREF colour)
{
    // Right and bottom do not limit the drawing, as the text is left-aligned on one line and
    // DT_NOCLIP lets it run over; they do go into the log. DT_NOPREFIX keeps an ampersand in a
    // name as a character.
    RECT r{left, top, right, bottom};
    SetTextColor(dc, colour);
    DrawTextA(dc, t, -1, &r, DT_NOPREFIX | DT_NOCLIP | DT_SINGLELINE);
    if (textLog_) textLog_->push_back({t, r, colour, DT_NOPREFIX});
}

void VNQCArmChangeDialog::drawPicture()
{
    if (!picture_ || !game_) return;
    const UnitTypeRecord* type = unitType();
    ktCBitmap* clean = acquireSharedBitmap(SharedChangeBg);
    {
        // The inner scope ends the memory DC before UpdateWindow() lets WM_PAINT draw from the
        // same bitmap; GDI allows a bitmap to be selected into one DC at a time.
        ktCMemoryDC dc(nullptr);
        dc.select(picture_->handle());
        SetBkMode(dc.hdc, TRANSPARENT);
        HGDIOBJ oldFont = SelectObject(dc.hdc, game_->font(kFont14));
        if (type)
            for (int p = 0; p < armamentPackCount; ++p)
                if (type->hasPack(game_->masterData(), p)) drawPackPanel(dc.hdc, buttonSheet_, p);
        drawWeaponTable(dc.hdc, buttonSheet_, clean);
        SelectObject(dc.hdc, oldFont);
    }
    releaseSharedBitmap(SharedChangeBg);
    if (hwnd) UpdateWindow(hwnd);
}

void VNQCArmChangeDialog::drawPackPanel(HDC hdc, const ktCBitmap* sheet, int p)
{
    const UnitTypeRecord* type = unitType();
    // The panels stand two by two: pack 3 gets c = 272 and d = 160, the lower right.
    const int c = 272 * (p % 2), d = 160 * (p / 2);
    ktCDC dc(hdc);
    if (sheet) {
        // The sheet holds the panels side by side, with the highlighted ones 152 pixels below the
        // plain ones. Chosen pack 1 is cut from (264, 152) to (528, 304). Drawing the panel also
        // covers the text of the last pass.
        const int sy = p == chosenPack_ ? 152 : 0;
        dc.drawBitmap(c + 8, d + 8, sheet->handle(), {264 * p, sy, 264 * p + 264, sy + 152});
    }
    const ArmamentPack& pack = type->packs[p];
    // The panel's own labels (the pictures carry no text).
    HGDIOBJ font = SelectObject(hdc, game_->font(kFont12));
    text(hdc, format("武装パック %d", p + 1).c_str(), c + 16, d + 14, c + 160, d + 26, kHeading);
    const char* labels[5] = {"耐久力", "燃料", "移動力", "高速移動", "ECM回避"};
    for (int k = 0; k < 5; ++k) text(hdc, labels[k], c + 178, d + 31 + 24 * k, c + 234, d + 43 + 24 * k, kHeading);
    SelectObject(hdc, font);
    for (int w = 0; w < weaponSlotCount; ++w) {
        if (!type->hasWeapon(w)) continue;
        // The row follows the slot number, so an absent weapon leaves a gap and the same slot
        // stands at the same height in the panels of all packs.
        const int y = d + 54 + 20 * w;
        const int ammunition = pack.ammunition[w];
        const COLORREF colour = ammunition == 0 ? kGrey : kWhite;
        const WeaponSlot& slot = type->weaponSlot(w);
        text(hdc, fieldText(slot.name, sizeof slot.name).c_str(), c + 16, y, c + 128, y + 14, colour);
        text(hdc, format("%2d", ammunition).c_str(), c + 140, y, c + 154, y + 14, colour);
    }
    // Shown for the whole formation: a durability of 2 in a formation of 8 reads 16.
    text(hdc, format("%2d", type->durability * type->formationSize).c_str(), c + 242, d + 30, c + 258, d + 44, kWhite);
    text(hdc, format("%3d", pack.fuel).c_str(), c + 235, d + 54, c + 258, d + 68, kWhite);
    text(hdc, format("%2d", pack.normalMove).c_str(), c + 242, d + 78, c + 258, d + 92, kWhite);
    VNQCGameSheetSource source(*game_);
    if (pack.fastMove != 0 && showsHighSpeedMove(source))
        text(hdc, format("%2d", pack.fastMove).c_str(), c + 242, d + 102, c + 258, d + 116, kWhite);
    if (pack.ecmEvasion != 0)
        text(hdc, format("%2d", pack.ecmEvasion).c_str(), c + 242, d + 126, c + 258, d + 140, kWhite);
}

void VNQCArmChangeDialog::drawWeaponTable(HDC hdc, const ktCBitmap* sheet, const ktCBitmap* clean)
{
    ktCDC dc(hdc);
    // Copies the table's area from the clean background to remove the rows drawn for the previous
    // pick. It must come ahead of the headings, which lie inside that area.
    if (clean) dc.drawBitmap(8, 335, clean->handle(), {8, 335, 624, 457});
    // The column headings.
    HGDIOBJ font = SelectObject(hdc, game_->font(kFont12));
    const struct {
        const char* t;
        int left, right;
    } headings[] = {{"兵装", 16, 128},   {"威力", 132, 160}, {"射程", 164, 192}, {"超", 204, 218}, {"航", 224, 238},
                    {"ヘ", 244, 258},    {"硬", 264, 278},   {"軟", 284, 298},   {"艦", 304, 318}, {"潜", 324, 338},
                    {"弾", 344, 358},    {"巡", 364, 378},   {"攻防", 390, 426}, {"直間", 430, 462},
                    {"移", 468, 482},    {"対", 508, 522},   {"破壊", 532, 560}, {"爆発", 560, 588},
                    {"補給", 590, 618}};
    for (const auto& h : headings) text(hdc, h.t, h.left, 339, h.right, 351, kHeading);
    SelectObject(hdc, font);
    const UnitTypeRecord* type = unitType();
    if (!type) return;
    const VNQCMasterData& data = game_->masterData();
    VNQCGameSheetSource source(*game_);
    const ArmamentPack& chosen = type->packs[chosenPack_];
    for (int w = 0; w < weaponSlotCount; ++w) {
        if (!type->hasWeapon(w)) continue;
        const ArmamentRecord* a = type->slotArmament(data, w);
        if (!a) continue;
        const int y = 357 + 20 * w, ty = y + 3, by = y + 17;
        COLORREF colour = kGrey;
        // A row is lit when the chosen pack carries ammunition for the slot. Its strip comes from
        // the sheet below the two 152-pixel rows of panels, hence 304; slot 1 uses 324 to 344.
        if (chosen.ammunition[w] > 0) {
            if (sheet) dc.drawBitmap(8, y, sheet->handle(), {0, 304 + 20 * w, 616, 324 + 20 * w});
            colour = kWhite;
        }
        auto put = [&](const std::string& t, int left, int right) { text(hdc, t.c_str(), left, ty, right, by, colour); };
        put(fieldText(a->name, sizeof a->name), 16, 128);
        put(format("%2d", a->power), 140, 154);
        const int kind = a->weaponType;
        if (kind == kCruiseMissile || kind == kBallisticMissile) {
            // The range of a missile is the fuel in the first pack of the unit type it refers to,
            // or 0 when that type is not found.
            const UnitTypeRecord* missile = data.unitType(a->missileUnit);
            put(format("%2d", missile ? missile->packs[0].fuel : 0), 172, 186);
        } else if (kind == kSupplyWeapon || kind == kEngineeringWeapon) {
            put("--", 172, 186);
        } else {
            put(format("%2d", a->range), 172, 186);
        }
        // The record's order differs from the headings': column 4, at x 284 under 軟, reads
        // hitRate[6].
        for (int k = 0; k < 9; ++k) put(format("%2d", a->hitRate[kHitRateOrder[k]]), 204 + 20 * k, 218 + 20 * k);
        const int flags = a->flags;
        // Both bits together are tested first; a test of 0x08 ahead of it would show 攻 for a
        // weapon that has both.
        if ((flags & 0x18) == 0x18)
            put("全", 396, 410);
        else if (flags & 0x08)
            put("攻", 396, 410);
        else if (flags & 0x10)
            put("防", 396, 410);
        if (flags & 0x40) put("Ｅ", 410, 424);
        if (flags & 0x01) put("直", 432, 446);
        if (flags & 0x02) put("間", 446, 460);
        if (flags & 0x80) put("○", 468, 482);
        if (flags & 0x04) put("○", 508, 522);
        // For a missile the bombing value goes to the 爆発 column and 破壊 gets dashes; for other
        // weapons it is the reverse, provided the value is not 0 and the game shows building
        // destruction.
        const bool missile = kind == kCruiseMissile || kind == kBallisticMissile;
        if (showsBuildingDestruction(source) && !missile && a->bombing != 0)
            put(format("%2d", a->bombing), 536, 550);
        else
            put("--", 536, 550);
        put(missile ? format("%2d", a->bombing) : std::string("--"), 564, 578);
        put(showsSupplyCost(source) ? format("%4d", a->supplyPrice) : std::string(" --"), 588, 616);
    }
}
