// The battle confirmation dialog.
#include "game/data/rulenumbers.h"
#include "game/data/sjistext.h"
#include "game/infowin/battleconfirm.h"

#include "framework/dc.h"
#include "framework/error.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/hexgrid.h"
#include "game/data/vocabulary.h"
#include "game/mapview/tilesheets.h"
#include "game/shell/imagebuttons.h"
#include "game/rules/moverange.h"
#include "game/shell/bitmapbutton.h"
#include "game/shell/mainwindowmessages.h"
#include "game/shell/windowhelpers.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr COLORREF kWhite = 0x02000000 | RGB(255, 255, 255);
constexpr COLORREF kRed = 0x02000000 | RGB(255, 0, 0);
constexpr COLORREF kLightBlue = 0x02000000 | RGB(150, 200, 255);
constexpr COLORREF kLightGreen = 0x02000000 | RGB(64, 255, 64);
constexpr COLORREF kDarkGreen = 0x02000000 | RGB(32, 128, 32);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kHighlightStrip = 0x02000000 | RGB(24, 64, 24);
constexpr COLORREF kCaption = 0x02000000 | RGB(200, 212, 232);
constexpr const char* kPlacementName = "SelAttackArms";
constexpr int kDialogFont = 8;
// The weapon kind whose reach is measured along a path, using the fields in torpedo_, in addition
// to the straight distance.
constexpr int kTorpedo = 5;

// The weapon buttons take the ids from CmdFirstWeapon upwards by slot. CmdQuestion at 1007 leaves
// room for five of them, 1002 to 1006.
enum BattleCommand { CmdGo = 1000, CmdStop = 1001, CmdFirstWeapon = 1002, CmdQuestion = 1007, CmdAnimate = 1008 };

// Longer results are cut to 95 characters; the buffer is always terminated.
template <typename... A>
std::string format(const char* f, A... args)
{
    char buffer[96];
    std::snprintf(buffer, sizeof(buffer), f, args...);
    return buffer;
}

// The label of the button that carries out what the mode asks.
const char* goLabelOf(int mode)
{
    switch (mode) {
    case 1: return "迎撃";
    case 3: return "反撃";
    default: return "攻撃";
    }
}

// The wide button does the same and shows the battle as it is fought.
const char* animateLabelOf(int mode)
{
    switch (mode) {
    case 1: return "アニメーションで迎撃";
    case 3: return "アニメーションで反撃";
    default: return "アニメーションで攻撃";
    }
}

// Modes without a question of their own give an empty label.
const char* questionOf(int mode)
{
    switch (mode) {
    case 1: return "迎撃を行いますか？";
    case 2: return "攻撃を行いますか？";
    case 3: return "反撃を行いますか？";
    default: return "";
    }
}

// What a troop side's figures are, each clear of the figure it names (x
// within the side's half): row captions left of their figures, column
// headings above them. Over the weapon rows' narrow figures one sign each.
struct PanelCaption {
    const char* text;
    RECT rect;
    UINT format;
};
// Coordinates are those of side 0; drawCaptions shifts them by 300 pixels for side 1. A format of
// 0 means left-aligned.
constexpr PanelCaption kSideCaptions[] = {
    {"兵種", {14, 52, 62, 64}, 0},
    {"練度", {164, 52, 188, 64}, 0},
    {"損害予想", {14, 76, 66, 88}, 0},
    {"武装", {36, 134, 96, 146}, 0},
    {"命", {236, 134, 248, 146}, DT_CENTER},
    {"威", {256, 134, 268, 146}, DT_CENTER},
    {"弾", {276, 134, 288, 146}, DT_CENTER},
    {"打撃力", {14, 276, 50, 288}, 0},
    {"発射数", {104, 276, 142, 288}, 0},
    {"夜間", {184, 276, 210, 288}, 0},
    {"基本", {100, 294, 124, 306}, DT_CENTER},
    {"ECM", {144, 294, 168, 306}, DT_CENTER},
    {"妨害", {192, 294, 216, 306}, DT_CENTER},
    {"補正", {240, 294, 264, 306}, DT_CENTER},
    {"命中", {14, 310, 50, 322}, 0},
    {"基本", {100, 328, 124, 340}, DT_CENTER},
    {"地形", {144, 328, 168, 340}, DT_CENTER},
    {"包囲", {192, 328, 216, 340}, DT_CENTER},
    {"補正", {240, 328, 264, 340}, DT_CENTER},
    {"回避", {14, 344, 50, 356}, 0},
};

// Colour of a value that a raw value raised (light blue) or lowered (red).
COLORREF compared(int value, int base)
{
    return value > base ? kLightBlue : value < base ? kRed : kWhite;
}

}  // namespace

// ---- The troop-list pause ----

VNQCTroopListPause::VNQCTroopListPause(HWND mainWindow, std::function<void(bool)> enableDirectly)
    : main_(mainWindow), direct_(std::move(enableDirectly))
{
    set(false);
}

// Enables the list again however the dialog ends, since the pause is owned by it.
VNQCTroopListPause::~VNQCTroopListPause() { set(true); }

void VNQCTroopListPause::set(bool enabled)
{
    // The main window may already be gone when the destructor gets here.
    if (!main_ || !IsWindow(main_)) return;
    // A window call into another thread waits for that thread: the phase
    // thread must not wait for a user-interface thread that may be waiting
    // for it.
    if (GetWindowThreadProcessId(main_, nullptr) == GetCurrentThreadId() && direct_)
        direct_(enabled);
    else
        PostMessageA(main_, WMUS_ENABLE_TROOPLIST, enabled ? 1 : 0, 0);
}

// ---- Construction ----

VNQCBattleConfirmDialog::VNQCBattleConfirmDialog(ktCWindow* owner, const VNQCBattleOdds& pair,
                                                 VNQCBattleOddsSource odds, int afterMoving, int mode,
                                                 std::function<void(bool)> enableTroopList)
    : ktCDialog(MAKEINTRESOURCEA(kBattleDialogTemplate), owner, nullptr),
      game_(theGame()),
      pair_(pair),
      odds_(std::move(odds)),
      afterMoving_(afterMoving),
      mode_(mode),
      choosing_(mode == ModeCounterAttack ? 1 : 0)
{
    // The habits' way of closing counts as a refusal, like the stop button.
    habits.close = [this] { close(0); };
    habits.closeOnRightClick = true;
    habits.closeOnFrameRightClick = true;
    habits.drag = ktCWindowHabits::Drag::AnyPoint;
    habits.keepInWorkArea = true;
    habits.stopTimer = 1;
    habits.running = [this] { return game_ && game_->isRunning(); };
    habits.placementName = kPlacementName;
    // Both pauses last as long as the dialog; the destructor ends them in the reverse order.
    troopListPause_ = std::make_unique<VNQCTroopListPause>(owner ? owner->hwnd : nullptr, std::move(enableTroopList));
    inputPause_ = std::make_unique<VNQCInputPause>();
    // The path fields for torpedoes are computed once here, because the positions stay the same
    // while the dialog is open. weaponSelectable then only looks up a cost.
    if (game_) {
        for (int s = 0; s < 2; ++s) {
            const VNQCBattleSide& side = pair_.side[s];
            if (!side.hasTroop() || side.index >= game_->troopCount(side.list)) continue;
            const TroopRecord& t = game_->troop(side.list, side.index);
            // Having moved limits the weapons of side 0 alone, as it does in weaponSelectable.
            const int range = game_->longestWeaponRangeOfKind(t, kTorpedo, s == 0 && afterMoving_ == 1);
            // Without such a weapon torpedo_ stays null, and weaponSelectable rejects that kind
            // for the side.
            if (range <= 0) continue;
            torpedo_[s] = std::make_unique<VNQCMoveRange>(
                VNQCMoveRange::fromPosition(*game_, side.country, side.column, side.row, 17, 4));
            torpedo_[s]->setMode(1);
            torpedo_[s]->setMovementPoints(range);
            torpedo_[s]->compute();
        }
    }
    try {
        const std::string path = dataPath("panel_fig1.bmp", DataFolderBitmap);
        // Both copies are loaded before either member is set, so a failed load leaves both null
        // and never just one.
        auto panel = std::make_unique<ktCBitmap>();
        panel->loadFile(path.c_str());
        auto clean = std::make_unique<ktCBitmap>();
        clean->loadFile(path.c_str());
        panel_ = std::move(panel);
        clean_ = std::move(clean);
    } catch (ktCError* e) {
        // The error is thrown as a pointer, so whoever catches it must delete it.
        delete e;  // the dialog works without its pictures
    }
}

VNQCBattleConfirmDialog::~VNQCBattleConfirmDialog()
{
    panel_.reset();
    clean_.reset();
    torpedo_[0].reset();
    torpedo_[1].reset();
    inputPause_.reset();
    troopListPause_.reset();
}

int VNQCBattleConfirmDialog::run()
{
    // Reset first, so a modal loop that ends without passing through close() answers 0.
    answer_ = 0;
    runModal();
    return answer_;
}

void VNQCBattleConfirmDialog::close(int answer)
{
    // Kept in answer_ for run() and in the base class's result as well.
    answer_ = answer;
    result = answer;
    endModal();
}

// ---- The weapon test ----

bool VNQCBattleConfirmDialog::weaponSelectable(int s, int slot) const
{
    // Tells whether side s could fire the weapon in this slot at the other side from where both
    // stand. Each test below rules the weapon out on its own. The result decides which rows
    // drawSide lights up and which slots get a button in onInitDialog.
    if (!game_ || slot < 0 || slot >= weaponSlotCount) return false;
    const VNQCBattleSide& own = pair_.side[s];
    const VNQCBattleSide& other = pair_.side[1 - s];
    if (!own.hasTroop() || own.index >= game_->troopCount(own.list)) return false;
    const TroopRecord& t = game_->troop(own.list, own.index);
    const VNQCMasterData& data = game_->masterData();
    const UnitTypeRecord* type = data.unitType(t.unitTypeId);
    if (!type || !type->hasWeapon(slot)) return false;
    // Class 3 applies when the target is a bare position or its unit type is unknown. drawSide
    // uses the same default, so the displayed hit rates match this test.
    int targetClass = 3;
    if (!other.isPosition())
        if (const UnitTypeRecord* otherType = data.unitType(other.unitTypeId)) targetClass = otherType->targetClass();
    // The range must cover the distance in hexes: a range of 3 fails at distance 4.
    const int distance = hexDistance({own.column, own.row}, {other.column, other.row});
    if (!game_->canFight(t) || t.ammunition[slot] == 0) return false;
    if (type->weaponHitRate(data, slot, targetClass) <= 0) return false;
    const int range = type->weaponRange(data, slot);
    if (range <= 0 || range < distance) return false;
    if (type->weaponMissileUnit(data, slot) != 0) return false;
    const int flags = type->weaponFlags(data, slot);
    // Bit 0x08 is required of a weapon used by side 0 and bit 0x10 of one used by side 1.
    if (!(flags & (s == 0 ? 0x08 : 0x10))) return false;
    // If side 0 has already moved, its weapon needs bit 0x80 too.
    if (s == 0 && afterMoving_ == 1 && !(flags & 0x80)) return false;
    if (type->weaponKind(data, slot) == kTorpedo) {
        if (!torpedo_[s]) return false;
        // A negative cost means the target cannot be reached. With a range of 4, a target 3 hexes
        // away is still refused if the path around obstacles costs 5.
        const int cost = torpedo_[s]->costAt(other.column, other.row, -1);
        if (cost < 0 || cost > range) return false;
    }
    // Against an adjacent target the weapon needs bit 0x01.
    if (distance == 1 && !(flags & 0x01)) return false;
    // Side 1 can answer only a troop that its country sees. No such test is made here for side 0.
    if (s == 1 && other.hasTroop() &&
        !game_->canCountrySeeTroopAt(own.country, other.list, other.index, other.column, other.row))
        return false;
    return true;
}

// ---- Expected losses ----

void VNQCBattleConfirmDialog::computeLosses(int a)
{
    // Works out how many members side a loses to the other side's chosen weapon and what strength
    // each keeps. For side 0 under the first-strike rule it reads losses_[1], so side 1 must be
    // computed first.
    losses_[a] = 0;
    std::fill(std::begin(remaining_[a]), std::end(remaining_[a]), 0);
    const VNQCBattleSide& side = pair_.side[a];
    const VNQCBattleSide& o = pair_.side[1 - a];
    if (!game_ || !side.hasTroop() || side.index >= game_->troopCount(side.list)) return;
    const TroopRecord& t = game_->troop(side.list, side.index);
    for (int i = 0; i < 10; ++i) remaining_[a][i] = t.strengths[i];
    // The opponent has no weapon chosen, so the strengths stay as they are and the losses at 0.
    if (o.slot < 0) return;
    // This figure stands unless hits_ is set and the opponent has a valid troop; then it is asked
    // for a new count.
    int hits = side.expectedHits;
    if (o.hasTroop() && o.index < game_->troopCount(o.list)) {
        const TroopRecord& firer = game_->troop(o.list, o.index);
        // The firing side's members: a copy, lowered below by the first
        // strike; the troop itself is never changed.
        unsigned char strengths[10];
        std::copy(std::begin(firer.strengths), std::end(firer.strengths), strengths);
        const int distance = hexDistance({side.column, side.row}, {o.column, o.row});
        const UnitTypeRecord* firerType = game_->masterData().unitType(firer.unitTypeId);
        // First strike: from two hexes away, what side 0 destroys can no longer fire back at it.
        // At distance 1 the fire is not reduced.
        if (game_->rule(RuleFirstStrike) && a == 0 && distance >= 2 && losses_[1] >= 1 && firerType) {
            const int tenths = firer.strengthTenths(*firerType);
            const int formation = firer.formationSize(*firerType);
            if (losses_[1] >= tenths) {
                std::fill(std::begin(strengths), std::end(strengths), 0);
            } else if (formation == 1) {
                // A single unit loses strength instead of members: tenths 10, one loss and
                // durability 20 leave 9 * 20 / 10 = 18.
                strengths[0] = static_cast<unsigned char>((tenths - losses_[1]) * firerType->durability / 10);
            } else {
                // k members can still fire. With tenths 10, four losses and a formation of 5, k is
                // 6 * 5 / 10 = 3, so entries 3 to 9 are cleared. The clamp keeps k inside the
                // array.
                const int k = std::clamp((tenths - losses_[1]) * formation / 10, 0, 10);
                for (int i = k; i < 10; ++i) strengths[i] = 0;
            }
        }
        if (hits_) hits = hits_(pair_, a, strengths);
    }
    // Each hit strikes the first member still standing, and damage beyond its strength is not
    // carried over. Strengths 3 and 3 under three hits of 2 go to 1, then 0 with one loss, then 1
    // for the second member. A negative damage is treated as 0.
    const int damage = o.damagePerHit;
    for (int n = 0; n < hits; ++n) {
        int* target = std::find_if(std::begin(remaining_[a]), std::end(remaining_[a]), [](int v) { return v > 0; });
        if (target == std::end(remaining_[a])) break;
        if (damage >= *target) {
            *target = 0;
            ++losses_[a];
        } else {
            *target -= std::max(damage, 0);
        }
    }
}

// ---- Painting ----

namespace {

// DT_NOPREFIX draws an ampersand in a name as it is instead of underlining the next letter.
void drawPlainText(HDC dc, const char* t, RECT r, COLORREF colour, UINT format)
{
    SetTextColor(dc, colour);
    DrawTextA(dc, t, -1, &r, DT_NOPREFIX | format);
}

}  // namespace

void VNQCBattleConfirmDialog::text(HDC dc, const char* t, int left, int top, int right, int bottom, COLORREF colour,
                                   UINT format)
{
    const RECT r{left, top, right, bottom};
    drawPlainText(dc, t, r, colour, format);
    // When a log is attached, it receives the text with its rectangle, colour and format exactly
    // as drawn.
    if (textLog_) textLog_->push_back({t, r, colour, format});
}

void VNQCBattleConfirmDialog::drawCaptions(int a)
{
    // Into the clean picture as well: the figures are redrawn over its
    // pieces, and their captions must stay.
    for (ktCBitmap* picture : {panel_.get(), clean_.get()}) {
        if (!picture) continue;
        ktCMemoryDC dc(nullptr);
        dc.select(picture->handle());
        SetBkMode(dc.hdc, TRANSPARENT);
        HGDIOBJ oldFont = SelectObject(dc.hdc, game_->font(kDialogFont));
        for (const PanelCaption& c : kSideCaptions) {
            const RECT& r = c.rect;
            const int x = 300 * a;
            // Only the copy in the visible panel goes through text(), so a log holds each caption
            // once and not twice.
            if (picture == panel_.get())
                text(dc.hdc, c.text, x + r.left, r.top, x + r.right, r.bottom, kCaption, c.format);
            else
                drawPlainText(dc.hdc, c.text, {x + r.left, r.top, x + r.right, r.bottom}, kCaption, c.format);
        }
        SelectObject(dc.hdc, oldFont);
        // A bitmap can be selected into only one DC at a time, so it is released before later
        // drawing selects the picture again.
        dc.deselect();
    }
}

void VNQCBattleConfirmDialog::drawPanel()
{
    // Side 1 comes first because the losses of side 0 may depend on it.
    computeLosses(1);
    computeLosses(0);
    // The losses are computed even without a picture. drawSide uses both pointers unchecked and
    // relies on this test.
    if (!panel_ || !game_) return;
    // Captions come before figures, because drawOdds and drawLosses copy pieces of the clean
    // picture back, captions included.
    for (int a = 0; a < 2; ++a)
        if (pair_.side[a].hasTroop()) drawCaptions(a);
    drawSide(0);
    drawSide(1);
    // Comes after drawSide, which writes the present strengths; this replaces them with the
    // expected remaining ones.
    drawLosses(1);
    drawLosses(0);
}

void VNQCBattleConfirmDialog::drawSide(int a)
{
    const VNQCBattleSide& side = pair_.side[a];
    const VNQCBattleSide& o = pair_.side[1 - a];
    const int x = 300 * a;
    ktCMemoryDC dc(nullptr);
    dc.select(panel_->handle());
    SetBkMode(dc.hdc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc.hdc, game_->font(kDialogFont));
    // A side without a troop shows its hex and the terrain's name in place of the unit's data.
    if (side.isPosition()) {
        if (game_->isOnMap(side.column, side.row)) {
            if (game_->hasTileSheets())
                game_->tileSheets().drawHexPicture32(dc, x + 12, 12, hexPictureAt(*game_, side.column, side.row));
            const TerrainRecord& terrain = game_->effectiveTerrain(side.column, side.row);
            text(dc.hdc, fieldText(terrain.name, sizeof(terrain.name)).c_str(), x + 96, 12, x + 288, 24, kWhite, 0);
        }
    } else if (side.hasTroop() && side.index < game_->troopCount(side.list)) {
        const TroopRecord& t = game_->troop(side.list, side.index);
        const VNQCMasterData& data = game_->masterData();
        const UnitTypeRecord* type = data.unitType(t.unitTypeId);
        if (type) {
            if (game_->hasTileSheets()) game_->tileSheets().drawUnitIcon32(dc, x + 12, 12, side.country, type->id, 0);
            text(dc.hdc, fieldText(t.name, sizeof(t.name)).c_str(), x + 96, 12, x + 288, 24, kWhite, 0);
            text(dc.hdc, fieldText(type->name, sizeof(type->name)).c_str(), x + 96, 30, x + 288, 42, kWhite, 0);
            text(dc.hdc, unitTypeName(type->code), x + 66, 52, x + 162, 64, kWhite, 0);
            const HBITMAP sheet = game_->picture(VNQCGame::PicturePanelButtons).handle();
            const int level = std::clamp(experienceLevelOf(t), 0, 5);
            // The level pictures run from right to left in the sheet: level 2 is cut from x 512 to
            // 528, level 0 from 544 to 560.
            if (sheet) dc.drawBitmap(x + 190, 48, sheet, {16 * (34 - level), 16, 16 * (35 - level), 32});
            for (int i = 0; i < 10; ++i) {
                if (!t.strengths[i]) continue;
                // Two rows of five: member 7 stands in column 2 of the second row, at x + 176 and
                // y 100.
                const int bx = x + 88 + (i % 5) * 44, by = 76 + (i / 5) * 24;
                text(dc.hdc, format("%2d", t.strengths[i]).c_str(), bx, by, bx + 12, by + 12, kWhite, 0);
            }
            int targetClass = 3;
            if (!o.isPosition())
                if (const UnitTypeRecord* otherType = data.unitType(o.unitTypeId)) targetClass = otherType->targetClass();
            const bool night = game_->dayNightState();
            // Clamped so that an out-of-range pack number in the troop cannot index past the
            // packs.
            const ArmamentPack& pack = type->packs[std::clamp<int>(t.pack, 0, armamentPackCount - 1)];
            for (int i = 0; i < weaponSlotCount; ++i) {
                if (!type->hasWeapon(i)) continue;
                const int y = 152 + 22 * i;
                // A row is lit only if the troop's pack carries ammunition for the slot and the
                // weapon passes the test.
                const bool usable = pack.ammunition[i] > 0 && weaponSelectable(a, i);
                if (usable) dc.fillRect(x + 32, y - 2, x + 291, y + 13, kHighlightStrip);
                if (usable && sheet) {
                    // The choosing side has real buttons at this spot. The other side gets a
                    // painted mark instead, with a different picture for its chosen slot.
                    if (a != choosing_)
                        dc.drawBitmapTransparent(x + 12, y - 4, sheet,
                                                 i == side.slot ? RECT{412, 56, 428, 72} : RECT{396, 56, 412, 72},
                                                 kMagenta);
                }
                const COLORREF colour = usable ? kLightGreen : kDarkGreen;
                const WeaponSlot& w = type->weaponSlot(i);
                text(dc.hdc, fieldText(w.name, sizeof(w.name)).c_str(), x + 36, y, x + 228, y + 12, colour, 0);
                text(dc.hdc, format("%2d", game_->hitRateAt(t, i, targetClass, night)).c_str(), x + 236, y, x + 248,
                     y + 12, colour, 0);
                text(dc.hdc, format("%2d", type->weaponPower(data, i)).c_str(), x + 256, y, x + 268, y + 12, colour, 0);
                text(dc.hdc, format("%2d", t.ammunition[i]).c_str(), x + 276, y, x + 288, y + 12, colour, 0);
            }
        }
    }
    SelectObject(dc.hdc, oldFont);
    // Needed before drawOdds, which selects the same panel bitmap into a DC of its own.
    dc.deselect();
    if (!side.isPosition()) drawOdds(a);
}

void VNQCBattleConfirmDialog::drawOdds(int a)
{
    // Redraws the block of figures below the weapon rows. It is used for the first drawing and
    // again by chooseSlot whenever the odds change.
    if (!panel_ || !game_) return;
    const VNQCBattleSide& s = pair_.side[a];
    const VNQCBattleSide& o = pair_.side[1 - a];
    const int x = 300 * a;
    ktCMemoryDC dc(nullptr);
    dc.select(panel_->handle());
    // The figures are written transparently, so the old ones are first covered with the clean
    // strip from y 276 to 357.
    if (clean_) dc.drawBitmap(x, 276, clean_->handle(), {x, 276, x + 300, 357});
    SetBkMode(dc.hdc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc.hdc, game_->font(kDialogFont));
    auto put = [&](const std::string& t, int left, int top, int right, COLORREF colour, UINT flags = 0) {
        text(dc.hdc, t.c_str(), x + left, top, x + right, top + 12, colour, flags);
    };
    // Something the opponent takes away: 15 appears as -15% in red, anything below 1 as a white 0.
    auto reduction = [&](int value, int left, int top, int right) {
        if (value < 1)
            put("  0", left, top, right, kWhite);
        else
            put(format("-%2d%%", value), left, top, right, kRed);
    };
    auto bonus = [&](int value, int left, int top, int right) {
        if (value < 1)
            put("  0", left, top, right, kWhite);
        else
            put(format("+%2d", value), left, top, right, kLightBlue);
    };
    put(format("%2d", s.damagePerHit), 52, 276, 70, kWhite, DT_RIGHT);
    put(format("%2d", s.shots), 144, 276, 162, kWhite, DT_RIGHT);
    if (s.hasTroop()) {
        const UnitTypeRecord* type = game_->masterData().unitType(s.unitTypeId);
        // The night figure counts only at night; by day a dash takes its place.
        if (game_->dayNightState() && type)
            put(format("%3d%%", type->nightAbility), 212, 276, 236, kWhite, DT_RIGHT);
        else
            put(" -", 212, 276, 236, kWhite, DT_RIGHT);
    }
    // The displayed chance stops at 99, but its colour compares the raw chance plus bonus with the
    // base. Raw 50 with bonus 5 against base 60 gives 55, so the number is red.
    put(format("%3d", std::min(s.finalHitChance, 99)), 52, 310, 70, compared(s.rawHitChance + s.hitBonus, s.baseHit));
    put(format("%4d", s.baseHit), 100, 310, 124, kWhite);
    // ECM and jamming are read from the opponent, because they lower this side's chance to hit.
    reduction(o.ecmReduction, 144, 310, 168);
    reduction(o.jammingReduction, 192, 310, 216);
    bonus(s.hitBonus, 240, 310, 264);
    put(format("%3d", s.evasion), 52, 344, 70, compared(s.rawEvasion, s.baseEvasion));
    put(format("%4d", s.baseEvasion), 100, 344, 124, kWhite);
    // Terrain can also lower evasion; a negative value brings its own minus sign, so its format
    // adds none.
    if (s.terrainEvasion >= 1)
        put(format("+%2d%%", s.terrainEvasion), 144, 344, 168, kLightBlue);
    else if (s.terrainEvasion < 0)
        put(format("%3d%%", s.terrainEvasion), 144, 344, 168, kRed);
    else
        put("  0", 144, 344, 168, kWhite);
    // Dashes show that the encirclement rule is off, as distinct from a reduction of 0.
    if (game_->rule(RuleEncirclement))
        reduction(o.encirclementReduction, 192, 344, 216);
    else
        put(" --", 192, 344, 216, kWhite);
    bonus(s.evasionBonus, 240, 344, 264);
    SelectObject(dc.hdc, oldFont);
}

void VNQCBattleConfirmDialog::drawLosses(int a)
{
    const VNQCBattleSide& side = pair_.side[a];
    if (!panel_ || !game_ || !side.hasTroop() || side.index >= game_->troopCount(side.list)) return;
    const TroopRecord& t = game_->troop(side.list, side.index);
    const UnitTypeRecord* type = game_->masterData().unitType(t.unitTypeId);
    if (!type) return;
    const int x = 300 * a;
    const HBITMAP symbols = game_->picture(VNQCGame::PictureCategory).handle();
    const HBITMAP sheet = game_->picture(VNQCGame::PicturePanelButtons).handle();
    const int column = 16 * type->mapSymbolCode(game_->masterData(), false);
    // Symbol rows are 16 pixels high and shifted by one: country 2 uses y 48. Countries from 8
    // upwards share the top row.
    const int row = side.country >= 8 ? 0 : 16 * (side.country + 1);
    ktCMemoryDC dc(nullptr);
    dc.select(panel_->handle());
    SetBkMode(dc.hdc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc.hdc, game_->font(kDialogFont));
    // The strength arrays have ten entries, so a larger formation must not be followed past them.
    const int formation = std::min(t.formationSize(*type), 10);
    for (int i = 0; i < formation; ++i) {
        if (t.strengths[i] == 0) continue;
        const int sx = x + 68 + (i % 5) * 44, sy = 72 + (i / 5) * 24;
        // Clears the whole cell, including the number written at the same place before, so the
        // remaining strength does not overlap it.
        if (clean_) dc.drawBitmap(sx, sy, clean_->handle(), {sx, sy, sx + 44, sy + 20});
        if (symbols) dc.drawBitmapTransparent(sx, sy, symbols, {column, row, column + 16, row + 16}, kMagenta);
        // The loss mark lies over the symbol and under the number, on as many leading positions as
        // there are losses.
        if (i < losses_[a] && sheet) dc.drawBitmapTransparent(sx, sy, sheet, {428, 56, 444, 72}, kMagenta);
        text(dc.hdc, format("%2d", remaining_[a][i]).c_str(), sx + 20, sy + 4, sx + 32, sy + 16, kWhite, 0);
    }
    SelectObject(dc.hdc, oldFont);
}

// ---- Window ----

int VNQCBattleConfirmDialog::onInitDialog()
{
    SetWindowTextA(hwnd, "戦闘確認");
    setClientSize(hwnd, 600, 400);
    centreOverOwner(hwnd, parent ? parent->hwnd : nullptr);
    // The panel is finished before the controls are made, so the first paint already has it.
    drawPanel();
    for (int slot = 0; slot < weaponSlotCount; ++slot) {
        // Only the side that chooses gets buttons, and only for slots that pass the test. The
        // button's id carries the slot, which onCommand subtracts out again.
        if (!weaponSelectable(choosing_, slot)) continue;
        auto* b = new VNQCPanelButton20x20(this, 0, CmdFirstWeapon + slot, choosing_ * 300 + 12, 148 + 22 * slot);
        // The chosen weapon's button is the disabled one; chooseSlot moves that state along with
        // the choice.
        if (slot == pair_.side[choosing_].slot) EnableWindow(b->hwnd, FALSE);
    }
    // The question stands right of the animation button, not under it.
    HWND question = CreateWindowExA(0, "STATIC", questionOf(mode_), WS_CHILD | WS_VISIBLE | SS_LEFT, 256, 375, 150, 14,
                                    hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(CmdQuestion)), nullptr, nullptr);
    if (question && game_) SendMessageA(question, WM_SETFONT, reinterpret_cast<WPARAM>(game_->font(kDialogFont)), 0);
    // The strip's faces are plain: the labels are written over them.
    (new VNQCPanelButton80x24(this, 0, CmdGo, 412, 370))->setCaption(goLabelOf(mode_));
    (new VNQCPanelButton80x24(this, 1, CmdStop, 504, 370))->setCaption("中止");
    (new VNQCPanelButton240x24(this, 0, CmdAnimate, 10, 370))->setCaption(animateLabelOf(mode_));
    RECT r{};
    GetWindowRect(hwnd, &r);
    moveIntoWorkArea(r.left, r.top, r.right - r.left, r.bottom - r.top, false, 1);
    // Called after the default placing, so a saved position is applied over the centred one.
    restorePlacement(kPlacementName, false, true);
    return TRUE;
}

void VNQCBattleConfirmDialog::chooseSlot(int slot)
{
    // Takes the new weapon for the choosing side, has the odds worked out again and redraws only
    // what depends on them.
    VNQCBattleSide& side = pair_.side[choosing_];
    if (slot == side.slot) return;
    if (HWND old = GetDlgItem(hwnd, CmdFirstWeapon + side.slot)) EnableWindow(old, TRUE);
    if (HWND chosen = GetDlgItem(hwnd, CmdFirstWeapon + slot)) EnableWindow(chosen, FALSE);
    side.slot = slot;
    if (odds_) {
        // The source returns a whole new pair, so both sides' slots are put back in case it chose
        // others.
        const int kept[2] = {pair_.side[0].slot, pair_.side[1].slot};
        pair_ = odds_(pair_);
        pair_.side[0].slot = kept[0];
        pair_.side[1].slot = kept[1];
    }
    // The same order as in drawPanel, for the same dependence on side 1's losses.
    computeLosses(1);
    computeLosses(0);
    // drawOdds and drawLosses each clear their own area, so the names, icons and weapon rows can
    // stay as drawn.
    for (int a = 0; a < 2; ++a)
        if (pair_.side[a].hasTroop()) drawOdds(a);
    drawLosses(1);
    drawLosses(0);
    // No erasing is asked for, since WM_PAINT covers the client area with the panel anyway.
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
}

int VNQCBattleConfirmDialog::onCommand(WindowMessage&, int commandId, int)
{
    // In network play a country may drop out while the dialog is open. Then whichever command
    // comes next ends the dialog with 0, even one that would have started the battle. Countries
    // from 8 upwards are not tested.
    if (game_ && game_->isNetworkPlay())
        for (const VNQCBattleSide& s : pair_.side)
            if (s.country < 8 && !game_->isTakingPart(s.country)) {
                close(0);
                return 1;
            }
    if (commandId >= CmdFirstWeapon && commandId < CmdFirstWeapon + weaponSlotCount) {
        chooseSlot(commandId - CmdFirstWeapon);
        return 1;
    }
    switch (commandId) {
    case CmdGo:
        close(1);
        return 1;
    case CmdAnimate:
        // Set before closing; the answer is 1 as for the plain button, so this flag alone tells
        // the two apart.
        animate_ = true;
        close(1);
        return 1;
    case CmdStop:
    case IDCANCEL:
        close(0);
        return 1;
    default:
        return 0;
    }
}

int VNQCBattleConfirmDialog::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_PAINT: {
        ktCPaintDC dc(hwnd);
        if (panel_) dc.drawBitmap(0, 0, panel_->handle(), {0, 0, 600, 400});
        m.result = 0;
        return 1;
    }
    case WM_ERASEBKGND: {
        RECT r{};
        // Without a clean picture or an update area the message is left to the default handling.
        if (!clean_ || !GetUpdateRect(hwnd, &r, FALSE)) return 0;
        ktCDC dc(reinterpret_cast<HDC>(m.wParam));
        // Only the part due for repainting is copied, at matching coordinates in window and
        // picture.
        dc.drawBitmap(r.left, r.top, clean_->handle(), r);
        m.result = 1;
        return 1;
    }
    case WM_CTLCOLORSTATIC:
        // Other static controls keep their usual colours.
        if (GetDlgCtrlID(reinterpret_cast<HWND>(m.lParam)) != CmdQuestion) return 0;
        SetBkMode(reinterpret_cast<HDC>(m.wParam), TRANSPARENT);
        SetTextColor(reinterpret_cast<HDC>(m.wParam), kWhite);
        // The empty brush lets the panel show through behind the question.
        m.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
        return 1;
    default:
        return 0;
    }
}
