// The data-sheet painters and the rule-visibility tests.
#include "game/data/rulenumbers.h"
#include "game/infowin/datasheet.h"

#include "framework/bitmap.h"
#include "framework/dc.h"
#include "framework/error.h"
#include "framework/file.h"
#include "game/data/armament.h"
#include "game/data/datapath.h"
#include "game/data/masterdata.h"
#include "game/data/unittype.h"
#include "game/data/vocabulary.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// The high byte 2 gives these the PALETTERGB form of a COLORREF: on a palette device GDI matches
// them to the logical palette, elsewhere they act as plain RGB.
constexpr COLORREF kWhite = 0x02000000 | RGB(255, 255, 255);
constexpr COLORREF kGrey = 0x02000000 | RGB(160, 160, 160);
constexpr COLORREF kRed = 0x02000000 | RGB(255, 0, 0);
constexpr COLORREF kOrange = 0x02000000 | RGB(255, 160, 64);
constexpr COLORREF kCyan = 0x02000000 | RGB(0, 255, 255);
constexpr COLORREF kMagenta = 0x02000000 | RGB(255, 0, 255);


// A rule can hide something only while a game is running. Outside a game the rule is not even
// asked, so the sheet shows its full contents.
bool shows(const VNQCSheetSource& s, int rule) { return !s.isGameRunning() || s.rule(rule) != 0; }

// Draws with the font and text colour selected at the moment, clipped to the rectangle.
// DT_NOPREFIX keeps an ampersand in a name from turning into an underline.
void text(ktCDC& dc, const char* t, int left, int top, int right, int bottom, UINT flags = 0)
{
    RECT r{left, top, right, bottom};
    DrawTextA(dc.hdc, t, -1, &r, DT_NOPREFIX | flags);
}

template <typename... A>
void textf(ktCDC& dc, int left, int top, int right, int bottom, UINT flags, const char* format, A... args)
{
    // snprintf cuts a longer result to 63 characters plus the terminator, so a large value cannot
    // overrun the buffer.
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), format, args...);
    text(dc, buffer, left, top, right, bottom, flags);
}

// The pack number clamped into the record's four packs.
const ArmamentPack& packOf(const UnitTypeRecord& type, int pack)
{
    return type.packs[std::clamp(pack, 0, armamentPackCount - 1)];
}

// n of the first set bit tested from bit 7 down (0 for 0x80), -1 for none.
int firstBitFromTop(std::uint8_t v)
{
    // With several bits set the highest one wins: 0x30 answers 2, because 0x20 is met before 0x10.
    for (int n = 0; n < 8; ++n)
        if (v & (0x80 >> n)) return n;
    return -1;
}

// Loads a picture for one painting; a missing or damaged file is reported
// and answers false.
bool loadPicture(const VNQCSheetSource& s, ktCBitmap& bitmap, const std::string& path)
{
    if (!fileExists(path)) {
        s.reportPictureFault(path, "画像ファイルがありません");
        return false;
    }
    try {
        bitmap.loadFile(path.c_str());
        return bitmap.handle() != nullptr;
    } catch (ktCError* e) {
        // The framework error is caught as a pointer, so this handler takes ownership. The error
        // must outlive the report that uses its message, and is deleted after it.
        std::unique_ptr<ktCError> owned(e);
        s.reportPictureFault(path, owned->messageText(nullptr));
    } catch (const std::exception& e) {
        s.reportPictureFault(path, e.what());
    }
    return false;
}

// Class 3 has no case of its own: like any number not listed, it takes the default text.
const char* targetClassText(int c)
{
    switch (c) {
    case 0: return "超高空";
    case 1: return "航空機";
    case 2: return "ヘリ";
    case 4: return "艦船";
    case 5: return "潜水艦";
    case 6: return "装甲軟";
    case 7: return "弾道ミサイル";
    case 8: return "巡航ミサイル";
    default: return "装甲硬";
    }
}

// Left edges of the six layer columns. The gap after the fourth (292 to 366) is wider because that
// column also prints a second evasion value.
constexpr int kLayerColumns[6] = {126, 180, 234, 292, 366, 420};

}  // namespace

// These tests tie one part of the sheet to one rule. The painters call them to choose between a
// real value and a dash or a blank, so a new rule-dependent item should go through shows() as
// well.
bool showsScouting(const VNQCSheetSource& s) { return shows(s, RuleFogOfWar); }
bool showsScoutLayers(const VNQCSheetSource& s) { return shows(s, RuleLayeredSight); }
bool showsSupplyCost(const VNQCSheetSource& s) { return shows(s, RuleSupplyCosts); }
bool showsBuildingDestruction(const VNQCSheetSource& s) { return shows(s, RuleBombing); }
bool showsHighSpeedMove(const VNQCSheetSource& s) { return shows(s, RuleFastMove); }
bool showsInterception(const VNQCSheetSource& s) { return shows(s, RuleInterception); }
bool showsProduction(const VNQCSheetSource& s) { return shows(s, RuleProduction); }
bool showsProductionTurns(const VNQCSheetSource& s) { return shows(s, RuleProductionCount); }

void drawSheetHeader(ktCDC& dc, const VNQCSheetSource& s, const UnitTypeRecord& type, int country,
                     bool highlightName)
{
    // These three country values use the top row of the symbol picture. Other countries sit one
    // row lower than their number: country 0 starts at 16, country 7 at 128.
    const bool noColour = country == -1 || country == 8 || country == 11;
    const int symbol = s.categoryColumn(type);
    if (HBITMAP category = s.categorySymbols()) {
        const int row = noColour ? 0 : (country + 1) * 16;
        dc.drawBitmap(16, 10, category, RECT{symbol * 16, row, symbol * 16 + 16, row + 16});
    }

    // The record's name may fill its field with no terminator. The extra zeroed byte ends the
    // string in that case.
    char name[unitTypeNameSize + 1] = {};
    std::copy(type.name, type.name + unitTypeNameSize, name);
    SetTextColor(dc.hdc, highlightName ? kCyan : kWhite);
    text(dc, name, 36, 12, 260, 26);
    SetTextColor(dc.hdc, kWhite);
    text(dc, unitTypeName(type.code), 72, 34, 184, 48);
    text(dc, targetClassText(type.targetClass()), 308, 12, 420, 26);

    // The order of the tests matters: a rule that is off hides even the "cannot be produced" text,
    // and the turn count appears only for a producible type.
    if (!showsProduction(s))
        text(dc, "-", 374, 188, 438, 202, DT_CENTER);
    else if (!(type.abilities & AbilityProducible))
        text(dc, "不可", 374, 188, 438, 202, DT_CENTER);
    else if (showsProductionTurns(s))
        textf(dc, 374, 188, 438, 202, DT_CENTER, "%2dターン", type.productionTurns());
    else
        text(dc, "○", 374, 188, 438, 202, DT_CENTER);

    // Price and size multiply in 64 bits: a user record may hold any price.
    textf(dc, 384, 156, 440, 170, DT_CENTER, "%lld",
          static_cast<long long>(type.price) * static_cast<long long>(type.formationSize));

    drawUnitPicture(dc, s, type);
    s.drawUnitIcon32(dc, 391, 79, country, type.id);
    textf(dc, 398, 124, 412, 138, DT_CENTER, "%d", type.formationSize);

    HBITMAP buttons = s.infoButtons();
    // Only the highest boarding bit gets a button. Buttons are 56 wide and start at 240, so 0x20
    // (n = 2) is cut from 352 to 408.
    const int boarding = firstBitFromTop(type.boardingMask);
    if (buttons && boarding >= 0)
        dc.drawBitmap(252, 30, buttons, RECT{240 + 56 * boarding, 0, 296 + 56 * boarding, 18});
    text(dc, movementTypeShortName(type.movementType), 378, 34, 434, 48);

    // Slots stand four to a row at fixed places: slot 5 goes to x 194, y 230. A slot with an empty
    // mask leaves a gap, and later slots do not move up.
    for (int i = 0; i < unitHangarSlots; ++i) {
        const int n = firstBitFromTop(type.hangarMask[i]);
        if (n < 0) continue;
        const int x = 110 + 84 * (i % 4);
        const int y = 208 + 22 * (i / 4);
        if (buttons) dc.drawBitmap(x, y, buttons, RECT{240 + 56 * n, 18, 296 + 56 * n, 36});
        textf(dc, x + 58, y + 4, x + 72, y + 18, 0, "%2d", type.hangarCapacity[i]);
    }

    const bool scouting = showsScouting(s);
    const bool layers = showsScoutLayers(s);
    const bool interception = showsInterception(s);
    for (int l = 0; l < 6; ++l) {
        const int x = kLayerColumns[l];
        // With scouting on but layered sight off, the six columns repeat the type's best sight,
        // since the layers then make no difference.
        if (!scouting)
            text(dc, "-", x, 256, x + 14, 270, DT_CENTER);
        else
            textf(dc, x, 256, x + 14, 270, DT_CENTER, "%2d", layers ? type.sight[l] : type.maxSight());
        textf(dc, x, 278, x + 14, 292, 0, "%2d", type.evasion[l]);
        // There are seven evasion values for six columns, so the seventh follows the fourth after
        // a colon.
        if (l == 3) textf(dc, x + 14, 278, x + 35, 294, 0, ":%2d", type.evasion[6]);
        if (interception)
            textf(dc, x, 300, x + 14, 314, DT_CENTER, "%2d", type.intercept[l]);
        else
            text(dc, "-", x, 300, x + 14, 314, DT_CENTER);
    }
}

// Draws one still picture centred in the 360 by 160 area whose corner is (12, 48). It uses the dc
// only for the picture and changes no font or text colour.
void drawUnitPicture(ktCDC& dc, const VNQCSheetSource& s, const UnitTypeRecord& type)
{
    std::string path;
    int variant = 0;
    s.unitPictureFile(type, path, variant);
    ktCBitmap picture;
    COLORREF key = kMagenta;
    if (path.empty() || !fileExists(path)) {
        path = s.filePath("0000.bmp", DataFolderUnit);
        key = kPaletteBlack;
        variant = 0;
    }
    if (!loadPicture(s, picture, path)) return;
    const SIZE size = picture.getSize();
    int shown = size.cy;
    // The variant tells how many parts are stacked in the picture, and only the top one is shown:
    // a picture 640 high with variant 1 shows its first 160 lines.
    switch (variant) {
    case 1: shown = size.cy / 4; break;
    case 2:
    case 3: shown = size.cy / 2; break;
    case 4: shown = size.cy / 3; break;
    default: break;
    }
    // The division above can reach 0, for example height 3 with variant 1, and then there is
    // nothing to draw.
    if (size.cx <= 0 || shown <= 0) return;
    // A part of 300 by 120 lands at x 42, y 68. One wider than 360 spills over both sides equally,
    // as nothing scales it.
    dc.drawBitmapTransparent((360 - size.cx) / 2 + 12, (160 - shown) / 2 + 48, picture.handle(),
                             RECT{0, 0, size.cx, shown}, key);
}

// Answers whether the ability cell whose top left corner is exactly (x, y) has a button for this
// type, and where its 60 by 24 image lies in the button picture. Any other point answers false, so
// this is no hit test for a mouse position.
bool sheetAbilityCell(const VNQCSheetSource& s, const UnitTypeRecord& type, int x, int y, int& sourceLeft,
                      int& sourceTop)
{
    const VNQCMasterData& data = s.records();
    const unsigned a = type.abilities;
    // The source position is written even when the condition fails, so callers may use it only
    // after a true answer.
    auto cell = [&](bool condition, int left, int top) {
        sourceLeft = left;
        sourceTop = top;
        return condition;
    };
    // Corner (134, 378) is column 2, row 1, which makes cell 9. The explicit lower bounds are
    // needed because division rounds toward zero: x = 0 would otherwise count as column 0.
    const int column = (x - 14) / 60;
    const int row = (y - 354) / 24;
    if (x < 14 || y < 354 || (x - 14) % 60 != 0 || (y - 354) % 24 != 0 || column > 6 || row > 3) return false;
    // Construction ability counts as engineering too, so such a type shows cell 16 even without
    // the engineers bit.
    const bool engineer = (a & (AbilityEngineers | AbilityConstruction)) != 0;
    const bool construction = (a & AbilityConstruction) != 0;
    switch (row * 7 + column) {
    case 0: {
        // The tens digit picks the image: 10 uses left 0 and 25 uses left 60. Values 1 to 9 are
        // held at the first image by the max.
        const int v = type.nightAbility;
        return cell(v > 0, 60 * std::max(v / 10 - 1, 0), 144);
    }
    case 1: {
        // Rank images run on through rows 720 wide, so a series can wrap: rank 2 is at left 660 of
        // row 144, rank 3 at left 0 of row 168. The next two cells and the ECM rank wrap the same
        // way at other ranks.
        const int v = type.stealthRank;
        return v <= 2 ? cell(v > 0, 60 * (v + 9), 144) : cell(true, 60 * (v - 3), 168);
    }
    case 2: {
        const int v = type.concealmentRank;
        return v <= 5 ? cell(v > 0, 60 * (v + 6), 168) : cell(true, 60 * (v - 6), 192);
    }
    case 3: {
        const int v = type.underwaterConcealmentRank;
        return v <= 8 ? cell(v > 0, 60 * (v + 3), 192) : cell(true, 60 * (v - 9), 216);
    }
    case 4: return cell(type.layer() == 3, (a & AbilityHardArmour) ? 60 : 120, 216);
    case 5: {
        bool hangar = false;
        // A hangar counts only if one slot has both a mask and a capacity.
        for (int i = 0; i < unitHangarSlots; ++i) hangar |= type.hangarMask[i] != 0 && type.hangarCapacity[i] != 0;
        return cell(hangar, 180, 216);
    }
    case 6: return cell((a & AbilityLanding) != 0, 240, 216);
    case 7: return cell(showsInterception(s) && type.canIntercept(data), 300, 216);
    case 8: {
        // Up to rank 6 the type's own ECM test decides. From rank 7 the button is shown outright,
        // taken from the next row.
        const int v = type.ecmRank;
        return v <= 6 ? cell(type.hasEcmRank(), 60 * (v + 5), 216) : cell(true, 60 * (v - 7), 240);
    }
    case 9: return cell(type.hasEcmWeapon(data), 180, 240);
    case 10: return cell(type.launchesMissiles(data), 240, 240);
    case 11: return cell(type.hasSelfDestructWeapon(data), 300, 240);
    case 12: return cell(type.hasTransformTarget(), 360, 240);
    case 13: return cell((a & AbilityAirborne) != 0, 420, 240);
    case 14: return cell(type.hasSupplyWeapon(data), 480, 240);
    case 15: return cell((a & AbilityOccupation) != 0, 540, 240);
    case 16: return cell(engineer, 600, 240);
    case 17: return cell(showsBuildingDestruction(s) && (type.canBomb(data) || engineer), 660, 240);
    // Four neighbouring cells show four different buttons for the single construction bit.
    case 18: return cell(construction, 540, 72);
    case 19: return cell(construction, 600, 72);
    case 20: return cell(construction, 660, 72);
    case 21: return cell(construction, 540, 96);
    case 22: return cell((a & AbilityMineClearing) != 0, 600, 96);
    case 23: return cell((a & AbilityMineSweeping) != 0, 660, 96);
    case 24: return cell((type.supplier & SupplierTanker) != 0, 540, 120);
    case 25: return cell((type.supplier & SupplierVehicle) != 0, 600, 120);
    case 26: return cell((type.supplier & SupplierShip) != 0, 660, 120);
    // Cell 27, the last of the 4 by 7 grid, ends here and stays empty.
    default: return false;
    }
}

// Offers each grid corner to sheetAbilityCell and draws what it accepts. Abilities keep their
// fixed places, so a missing one leaves a gap.
void drawSheetAbilities(ktCDC& dc, const VNQCSheetSource& s, const UnitTypeRecord& type)
{
    HBITMAP buttons = s.infoButtons();
    if (!buttons) return;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 7; ++column) {
            const int x = 14 + 60 * column;
            const int y = 354 + 24 * row;
            int left = 0;
            int top = 0;
            if (sheetAbilityCell(s, type, x, y, left, top))
                dc.drawBitmap(x, y, buttons, RECT{left, top, left + 60, top + 24});
        }
}

// Fills the move cost table with the 12 font and leaves the 14 font selected, whatever font the
// caller had before. The unnamed parameter has no effect.
void drawSheetMoveCosts(ktCDC& dc, const VNQCSheetSource& s, int, const UnitTypeRecord& type)
{
    SelectObject(dc.hdc, s.sheetFont(12));
    ktCBitmap background;
    // If the background fails to load, the numbers are still drawn.
    if (loadPicture(s, background, s.filePath("info_move.bmp", DataFolderBitmap)))
        dc.drawBitmap(8, 348, background.handle(), RECT{0, 0, 432, 104});
    const std::vector<TerrainRecord>& terrain = s.records().terrain();
    const int movement = type.movementType;
    for (int i = 0; i <= 56; ++i) {
        // The 57 cells skip terrain records 0 and 56: cell 54 shows record 55 and cell 55 shows
        // record 57.
        const size_t position = i < 55 ? static_cast<size_t>(i + 1) : static_cast<size_t>(i + 2);
        const int x = (i % 19) * 22 + 20;
        const int y = (i / 19) * 34 + 370;
        // A short terrain table or a movement type beyond the table shows a
        // dash rather than reading past the record.
        int value = 0;
        // The first pack speaks for the whole type: without normal movement there, the table is
        // all dashes. A cost of 0 also reads as a dash.
        if (type.packs[0].normalMove != 0 && position < terrain.size() && movement >= 0 && movement < 26)
            value = terrain[position].moveCost[movement];
        if (value != 0)
            textf(dc, x, y, x + 12, y + 12, 0, "%2d", value);
        else
            text(dc, " -", x, y, x + 12, y + 12);
    }
    SelectObject(dc.hdc, s.sheetFont(14));
}

namespace {

// Limits use whole-number division: of 10, a value of 2 is red and 3 to 5 are orange. A capacity
// of 0 keeps the normal colour, so an empty weapon row stays grey.
COLORREF lowValueColour(int current, int capacity, COLORREF normal)
{
    if (capacity > 0 && current <= capacity / 4) return kRed;
    if (capacity > 0 && current <= capacity / 2) return kOrange;
    return normal;
}

}  // namespace

// Without a state only the pack's capacities are printed; with one, the current ammunition and
// fuel stand before them. A slot without a weapon leaves its line blank.
void drawSheetPack(ktCDC& dc, const VNQCSheetSource& s, int pack, const UnitTypeRecord& type,
                   const SheetPackState* state)
{
    const ArmamentPack& p = packOf(type, pack);
    for (int i = 0; i < weaponSlotCount; ++i) {
        if (!type.hasWeapon(i)) continue;
        const int y = 264 + 20 * i;
        const int capacity = p.ammunition[i];
        // A weapon this pack carries no ammunition for is greyed, name and attacks included.
        const COLORREF row = capacity == 0 ? kGrey : kWhite;
        SetTextColor(dc.hdc, row);
        char name[sizeof(WeaponSlot::name) + 1] = {};
        std::copy(type.weapons[i].name, type.weapons[i].name + sizeof(WeaponSlot::name), name);
        text(dc, name, 456, y, 680, y + 14);
        textf(dc, 596, y, 610, y + 14, 0, "%2d", type.weaponAttacks(i));
        if (state) {
            // Only the current amount takes the warning colour. The row colour must come back
            // before the capacity is printed.
            SetTextColor(dc.hdc, lowValueColour(state->ammunition[i], capacity, row));
            textf(dc, 640, y, 654, y + 14, 0, "%2d", state->ammunition[i]);
            SetTextColor(dc.hdc, row);
            textf(dc, 654, y, 675, y + 14, 0, "/%2d", capacity);
        } else {
            textf(dc, 654, y, 668, y + 14, 0, "%2d", capacity);
        }
    }
    SetTextColor(dc.hdc, kWhite);
    textf(dc, 540, 366, 589, 380, 0, "%2d", type.durability);
    const int fuel = p.fuel;
    if (state) {
        SetTextColor(dc.hdc, lowValueColour(state->fuel, fuel, kWhite));
        textf(dc, 640, 366, 661, 380, 0, "%3d", state->fuel);
        SetTextColor(dc.hdc, kWhite);
        textf(dc, 661, 366, 689, 380, 0, "/%3d", fuel);
    } else {
        textf(dc, 668, 366, 689, 380, 0, "%3d", fuel);
    }
    textf(dc, 540, 388, 554, 402, 0, "%2d", p.normalMove);
    // Fast movement needs both a value and its rule; otherwise its place stays blank instead of
    // showing 0.
    if (p.fastMove > 0 && showsHighSpeedMove(s)) textf(dc, 672, 388, 686, 402, 0, "%2d", p.fastMove);
    if (p.ecmEvasion > 0) textf(dc, 540, 410, 554, 424, 0, "%2d", p.ecmEvasion);
    SetTextColor(dc.hdc, kWhite);
}

void drawSheetWeapons(ktCDC& dc, const VNQCSheetSource& s, int pack, const UnitTypeRecord& type)
{
    const VNQCMasterData& data = s.records();
    const ArmamentPack& p = packOf(type, pack);
    HBITMAP buttons = s.infoButtons();
    // Maps a printed column to its hit rate entry. Entry 6 is moved in after entry 3, so column 4
    // at x 308 shows hitRate[6], and entries 4 and 5 follow it.
    constexpr int kHitOrder[9] = {0, 1, 2, 3, 6, 4, 5, 7, 8};
    for (int i = 0; i < weaponSlotCount; ++i) {
        if (!type.hasWeapon(i)) continue;
        const ArmamentRecord* arm = data.armament(type.weapons[i].armamentId);
        // An armament id the master data does not know leaves the line blank, though drawSheetPack
        // still lists that weapon's name.
        if (!arm) continue;
        const int b = 542 + 20 * i;
        const int t = b - 14;
        // A weapon loaded in this pack gets its slot's own strip as background and white text. The
        // strip is painted first because it would cover the text.
        if (p.ammunition[i] != 0) {
            if (buttons) dc.drawBitmap(8, b - 19, buttons, RECT{0, 360 + 24 * i, 703, 380 + 24 * i});
            SetTextColor(dc.hdc, kWhite);
        } else {
            SetTextColor(dc.hdc, kGrey);
        }
        char name[armamentNameSize + 1] = {};
        std::copy(arm->name, arm->name + armamentNameSize, name);
        text(dc, name, 20, t, 244, b);
        textf(dc, 148, t, 162, b, 0, "%2d", arm->power);
        const int kind = arm->weaponType;
        const bool missile = kind == WeaponCruiseMissile || kind == WeaponBallisticMissile;
        if (kind == WeaponSupply || kind == WeaponEngineering) {
            text(dc, "--", 180, t, 194, b);
        } else if (missile) {
            // A missile is a unit of its own, so its reach is the fuel in that unit's first pack,
            // not the armament's range.
            const UnitTypeRecord* m = data.unitType(arm->missileUnit);
            if (m)
                textf(dc, 180, t, 194, b, 0, "%2d", m->packs[0].fuel);
            else
                text(dc, "--", 180, t, 194, b);
        } else {
            textf(dc, 180, t, 194, b, 0, "%2d", arm->range);
        }
        for (int k = 0; k < 9; ++k)
            textf(dc, 212 + 24 * k, t, 226 + 24 * k, b, 0, "%2d", arm->hitRate[kHitOrder[k]]);
        const bool onAttack = arm->flags & ArmamentOnAttack;
        const bool onDefence = arm->flags & ArmamentOnDefence;
        // Usable in attack and defence, attack only, or defence only; with neither flag the place
        // stays blank.
        if (onAttack || onDefence) text(dc, onAttack && onDefence ? "全" : onAttack ? "攻" : "防", 436, t, 450, b);
        if (arm->flags & ArmamentEcmAffected) text(dc, "Ｅ", 450, t, 464, b);
        if (arm->flags & ArmamentDirect) text(dc, "直", 476, t, 490, b);
        if (arm->flags & ArmamentIndirect) text(dc, "間", 490, t, 504, b);
        if (arm->flags & ArmamentAfterMove) text(dc, "○", 524, t, 538, b);
        if (arm->flags & ArmamentMega) text(dc, "○", 564, t, 578, b);
        // The same bombing field feeds two columns: here for ordinary weapons and only under the
        // bombing rule, in the next column for missiles whatever the rule says. The column that
        // does not apply gets dashes.
        if (showsBuildingDestruction(s) && !missile && arm->bombing > 0)
            textf(dc, 600, t, 614, b, 0, "%2d", arm->bombing);
        else
            text(dc, "--", 600, t, 614, b);
        if (missile)
            textf(dc, 636, t, 650, b, 0, "%2d", arm->bombing);
        else
            text(dc, "--", 636, t, 650, b);
        if (showsSupplyCost(s))
            textf(dc, 668, t, 696, b, 0, "%4d", arm->supplyPrice);
        else
            text(dc, " --", 668, t, 696, b);
        // Back to white, so the grey of an unloaded weapon does not carry over to what the caller
        // draws next.
        SetTextColor(dc.hdc, kWhite);
    }
}
