// The painters of the information panel's lower part: country summary,
// troop sheet, hex sheet and the evasion line. Each draws over its saved
// background strip and invalidates only its own rectangle.
#include "game/data/rulenumbers.h"
#include "game/infowin/infopanel.h"

#include "framework/dc.h"
#include "game/data/armament.h"
#include "game/data/game.h"
#include "game/data/vocabulary.h"
#include "game/infowin/datasheet.h"
#include "game/infowin/gamesheetsource.h"
#include "game/mapview/tilesheets.h"
#include "game/shell/imagebuttons.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

namespace {

// The high byte 0x02 is what PALETTERGB sets: on a palette display GDI matches the colour against
// the DC's logical palette, on a true-colour one it makes no difference.
constexpr COLORREF kWhite = 0x02000000 | RGB(255, 255, 255);
constexpr COLORREF kRed = 0x02000000 | RGB(255, 0, 0);
constexpr COLORREF kOrange = 0x02000000 | RGB(255, 160, 64);
constexpr COLORREF kCyan = 0x02000000 | RGB(0, 255, 255);
constexpr COLORREF kGrey = 0x02000000 | RGB(128, 128, 128);
constexpr COLORREF kLightBlue = 0x02000000 | RGB(150, 200, 255);
constexpr COLORREF kMagenta = RGB(255, 0, 255);


constexpr int kPanelFont = 8;  // the game's 12-pixel regular font

// Output longer than 95 characters is cut, and snprintf still terminates it. The arguments go
// through as plain varargs, so each must have exactly the type its conversion expects; callers
// cast wider values to int first.
template <typename... A>
std::string format(const char* f, A... args)
{
    char buffer[96];
    std::snprintf(buffer, sizeof(buffer), f, args...);
    return buffer;
}

// A sheet cell (right and bottom exclusive) copied to (x, y); nothing for
// an empty or inverted cell.
void cell(HDC dest, HBITMAP sheet, int left, int top, int right, int bottom, int x, int y, bool transparent = false)
{
    // The width test lets callers pass a bar part of zero length: drawExperienceAndJamming does so
    // at q = 0, where source left and right are both 444.
    if (!sheet || right <= left || bottom <= top) return;
    ktCDC dc(dest);
    const RECT source{left, top, right, bottom};
    if (transparent)
        dc.drawBitmapTransparent(x, y, sheet, source, kMagenta);
    else
        dc.drawBitmap(x, y, sheet, source);
}

// Part of a saved strip copied into the panel's picture.
void copyBitmapPart(HDC dest, int x, int y, const ktCBitmap& source, int left, int top, int width, int height)
{
    if (!source.handle()) return;
    ktCMemoryDC src(dest);
    src.select(source.handle());
    BitBlt(dest, x, y, width, height, src.hdc, left, top, SRCCOPY);
}

// Red at a quarter or less of the full value, orange at a half or less.
COLORREF lowColour(int value, int full)
{
    // The divisions round down. With a full value of 10 the limits are 2 and 5: 0-2 is red, 3-5
    // orange, 6 and up white. With a full value of 0 a value of 0 comes out red, which is why the
    // fuel and ammunition callers test their maximum first.
    if (value <= full / 4) return kRed;
    if (value <= full / 2) return kOrange;
    return kWhite;
}

// The DC of the back buffer with the panel font, transparent text.
class PanelDC {
public:
    // GDI lets a bitmap be selected into only one DC at a time, so no second PanelDC may be opened
    // on the back buffer while one is alive. A painter that calls another painter must end its own
    // first.
    PanelDC(const ktCBitmap& picture, HFONT font) : dc_(nullptr)
    {
        dc_.select(picture.handle());
        SetBkMode(dc_.hdc, TRANSPARENT);
        oldFont_ = SelectObject(dc_.hdc, font);
    }
    ~PanelDC()
    {
        // The old font goes back before the DC is given up. The panel font belongs to the game,
        // which lends it to each painter, so it is not deleted here.
        SelectObject(dc_.hdc, oldFont_);
        dc_.deselect();
    }
    HDC hdc() const { return dc_.hdc; }
    ktCMemoryDC& dc() { return dc_; }

private:
    ktCMemoryDC dc_;
    HGDIOBJ oldFont_;
};

}  // namespace

bool VNQCInfoPanelWindow::memberDigitCell(int live, RECT& digit)
{
    // A troop with no live member shows no digit (its cell would lie left
    // of the sheet).
    if (live < 1 || live > 15) return false;
    // Digits lie side by side in squares of 10 pixels, starting with 1: a count of 3 gives columns
    // 20 to 30. On a false return the rectangle is left as the caller set it.
    digit = {10 * live - 10, 0, 10 * live, 10};
    return true;
}

int VNQCInfoPanelWindow::barLength(int value, int maximum)
{
    // Callers must treat -1 apart from 0: 0 is an empty bar to draw, -1 means no bar at all.
    if (maximum <= 0) return -1;
    // The product is taken in 64 bits so that a large value cannot overflow. 30 of 120 gives 16
    // pixels, 1 of 100 rounds down to 0, and a value above the maximum stays at 64.
    return std::clamp(static_cast<int>(static_cast<long long>(value) * 64 / maximum), 0, 64);
}

// ---- Country summary ----

void VNQCInfoPanelWindow::drawCountrySummary()
{
    VNQCGame* g = game();
    if (!g || !backBuffer_ || !summaryStrip_ || !buttonSheet_) return;
    const int m = mode();
    const bool simple = m == PlaySimple;
    // The simple layout sits higher: pictures move up by 24 pixels, texts by 26.
    const int d = simple ? -24 : 0, dt = simple ? -26 : 0;
    const int stripTop = simple ? 172 : 196;
    const HBITMAP sheet = buttonSheet_->handle();
    bool eraseSheets = false;
    {
        PanelDC pdc(*backBuffer_, g->font(kPanelFont));
        const HDC dc = pdc.hdc();
        // The background is put back before anything is tested, so the summary goes blank when no
        // game is running.
        restoreStrip(dc, summaryStrip_.get(), stripTop);
        const GameProgress& p = g->progress();
        // In network play the summary follows the country played at this machine, even during
        // another's turn; otherwise it follows the country on turn.
        const int k = g->isNetworkPlay() ? g->localCountry() : p.currentCountry;
        // The value 8 is let through although country records are read only for 0 to 7: turn, day
        // or night and phase are still drawn, while funds and price stay at dashes.
        if (g->isRunning() && k <= 8) {
            // Funds and price can be read when the rule opens them or when the viewing country is
            // the one summarised; otherwise question marks take their place.
            const bool fundsVisible = g->rule(RuleOpenSideInformation) != 0 || p.viewingCountry == k;
            text(dc, format("%03d/%03d", p.turn, g->scenarioHeader().turnLimit).c_str(), 52, 206 + dt, 94, 218 + dt,
                 kWhite, DT_RIGHT);
            const bool night = g->dayNightState();
            // With a cycle of 1000 the day picture is left out and only night is marked.
            if (!(g->scenarioHeader().dayNightCycle() == 1000 && !night))
                cell(dc, sheet, night ? 542 : 524, 32, night ? 560 : 542, 50, 98, 200 + d);
            // This uses the country on turn, not k, so a network player sees whose phase is
            // running. Country 2 in phase 3 takes the cell at x 80, y 100; a phase outside 1 to 6
            // draws nothing.
            if (p.phase >= 1 && p.phase <= 6) {
                const int x = p.currentCountry >= 8 ? 500 : 40 * p.currentCountry;
                const int y = 58 + 14 * p.phase;
                cell(dc, sheet, x, y, x + 40, y + 14, 164, 204 + d);
            }
            if (p.viewingCountry >= 0 && p.viewingCountry < 8) {
                std::string funds = "--", price = "--";
                COLORREF fundsColour = kWhite;
                if (k < 8) {
                    const CountryRecord& c = g->country(k);
                    funds = fundsVisible ? format("%d", static_cast<int>(c.funds)) : "?????????";
                    // Red needs all three: the alarm switched on, funds below the chosen limit,
                    // and a country played by a user.
                    if (g->options().value(OptPlayMoneyAlarm) == 1 &&
                        static_cast<int64_t>(c.funds) < g->options().value(OptMoneyAlarm) && g->isUserCountry(k))
                        fundsColour = kRed;
                    if (g->rule(RuleMarketPrices))
                        price = fundsVisible ? format("%d%%", c.priceRate) : format("???%%");
                }
                text(dc, funds.c_str(), 52, 226 + dt, 112, 238 + dt, fundsColour, DT_RIGHT);
                if (!simple) text(dc, price.c_str(), 168, 226, 192, 238, kWhite, DT_RIGHT);
            }
        }
        if (g->isRunning()) {
            const int e = simple ? -22 : 0;
            for (int i = 0; i < 8; ++i) {
                const CountryRecord& c = g->country(i);
                // A country out of play is skipped but keeps its 24-pixel place, so the others do
                // not move along.
                if (c.control == 0 || c.inPlay != 1) continue;
                // The sheet has two rows of country marks; the one at 60 is for the country on
                // turn.
                const int y = i == p.currentCountry ? 60 : 48;
                cell(dc, sheet, 24 * i, y, 24 * i + 24, y + 12, 12 + 24 * i, 244 + e);
            }
        }
        invalidate(0, stripTop, panelWidth_, stripTop + (simple ? 68 : 64));
        // The sheets are to be blanked while a country that no user plays is on turn. This is only
        // noted here, because the back buffer is still selected into this block's DC.
        const int current = p.currentCountry;
        eraseSheets = g->isRunning() && !(current < 8 && g->isUserCountry(current));
    }
    // drawHex and drawTroop each open their own PanelDC, so they run after the block above has
    // released the back buffer. Passing -1 also resets what they record as shown, and the tests
    // keep later summaries from blanking the sheets again.
    if (eraseSheets) {
        if (shownColumn_ != -1) drawHex(-1, -1);
        if (shownCountry_ != -1) drawTroop(-1, -1);
    }
}

// ---- Troop sheet ----

void VNQCInfoPanelWindow::drawTroop(int listCode, int index)
{
    // Recorded before any early return, since drawTerrainEvasion takes its troop from these
    // fields. A call with -1, -1 therefore both clears the sheet and forgets the troop.
    shownCountry_ = listCode;
    shownTroop_ = index;
    VNQCGame* g = game();
    if (!g || !backBuffer_ || !troopArea_ || !buttonSheet_) return;
    const bool simple = mode() == PlaySimple;
    const int stripTop = simple ? 249 : 265;
    const int t = simple ? -16 : 0, x0 = simple ? 12 : 18;
    PanelDC pdc(*backBuffer_, g->font(kPanelFont));
    const HDC dc = pdc.hdc();
    // Restoring and invalidating come before the checks on the troop, so that a bad index or an
    // absent troop leaves an empty sheet and not the previous troop's.
    restoreStrip(dc, troopArea_.get(), stripTop);
    invalidate(0, stripTop, panelWidth_, stripTop + (simple ? 287 : 275));

    // Map lists count from 0 and reserve lists from 100. The code is tested before troopCount and
    // troop are asked with it.
    const bool validCode = (listCode >= 0 && listCode < VNQCGame::kMapLists) ||
                           (listCode >= 100 && listCode < 100 + VNQCGame::kReserveLists);
    if (!validCode || index < 0 || index >= g->troopCount(listCode)) return;
    const TroopRecord& tr = g->troop(listCode, index);
    if (!VNQCGame::isTroopPresent(tr)) return;
    const VNQCMasterData& data = g->masterData();
    const UnitTypeRecord* typePtr = data.unitType(tr.unitTypeId);
    if (!typePtr) return;
    const UnitTypeRecord& type = *typePtr;
    // Both kinds of list lead to the same country number: 3 and 103 both give 3.
    const int c = listCode < 100 ? listCode : listCode - 100;
    // The clamp keeps a pack number out of range from indexing past the type's packs.
    // drawWeaponLines repeats it and must stay in step, or the lit pack and the fuel shown would
    // disagree.
    const int p = std::clamp<int>(tr.pack, 0, armamentPackCount - 1);
    const ArmamentPack& pack = type.packs[p];
    const HBITMAP gameSheet = g->picture(VNQCGame::PicturePanelButtons).handle();
    const HBITMAP symbols = g->picture(VNQCGame::PictureCategory).handle();
    const HBITMAP digits = g->picture(VNQCGame::PictureExnum).handle();
    const int layer = type.layer();
    const int symbolColumn = 16 * type.mapSymbolCode(data, type.isDeployedForm(data));
    // Country 8 has the top row of the symbol sheet and the others follow: country 0 starts at y
    // 16, country 7 at 128.
    const int symbolRow = c == 8 ? 0 : (c + 1) * 16;
    auto symbol = [&](int x, int y) { cell(dc, symbols, symbolColumn, symbolRow, symbolColumn + 16, symbolRow + 16, x, y, true); };

    text(dc, tr.name, 12, 272 + t, 204, 284 + t, tr.storedTroopId > 0 ? kCyan : kWhite);
    // The frame for layer 0 lies apart from the row that holds the others, where layer 1 starts at
    // x 540 and each further layer 36 pixels on.
    if (layer == 0)
        cell(dc, gameSheet, 540, 112, 576, 148, x0, 310 + t, true);
    else
        cell(dc, gameSheet, 504 + 36 * layer, 76, 540 + 36 * layer, 112, x0, 310 + t, true);
    // The 32-pixel icon sits 2 pixels inside the 36-pixel frame. It must follow the frame and
    // precede the member digit, which is drawn over it.
    if (g->hasTileSheets()) g->tileSheets().drawUnitIcon32(pdc.dc(), x0 + 2, 312 + t, c, type.id, 0);
    cell(dc, gameSheet, 468 + 20 * c, 0, 488 + 20 * c, 12, 12, 306 + t, true);
    const int live = tr.memberCount();
    RECT digit{};
    if (memberDigitCell(live, digit)) cell(dc, digits, digit.left, digit.top, digit.right, digit.bottom, x0 + 2, 326 + t, true);
    cell(dc, gameSheet, 576 + 24 * layer, 112, 600 + 24 * layer, 125, 44, simple ? 318 : 333, true);
    symbol(12, 288 + t);
    text(dc, unitTypeName(type.code), 32, 292 + t, 128, 304 + t, kWhite);
    const int full = tr.formationSize(type);
    text(dc, format("%2d", live).c_str(), 172, 292 + t, 184, 304 + t, lowColour(live, full));
    text(dc, format("/%2d", full).c_str(), 184, 292 + t, 202, 304 + t, kWhite);
    // A pack without fuel stays white; lowColour would call 0 of 0 red.
    text(dc, format("%3d", tr.fuel).c_str(), 108, 312 + t, 126, 324 + t,
         pack.fuel > 0 ? lowColour(tr.fuel, pack.fuel) : kWhite);
    text(dc, format("/%3d", pack.fuel).c_str(), 126, 312 + t, 150, 324 + t, kWhite);
    if (!simple) {
        if (g->rule(RuleFatigue))
            text(dc, format("%2d", tr.fatigue).c_str(), 190, 312, 202, 324, tr.fatigue == 50 ? kRed : kWhite);
        else
            text(dc, "--", 190, 312, 202, 324, kWhite);
        cell(dc, gameSheet, 372, 16, 400, 31, 108, 329);
    }
    text(dc, format("%2d", pack.normalMove).c_str(), 138, 332 + t, 150, 344 + t, kWhite);
    // The fast move is shown only where it gains something over the normal one.
    if (!simple && g->rule(RuleFastMove) && pack.fastMove > pack.normalMove) {
        cell(dc, gameSheet, 400, 16, 428, 31, 160, 329);
        text(dc, format("%2d", pack.fastMove).c_str(), 190, 332, 202, 344, kWhite);
    }
    symbol(12, 368 + t);
    text(dc, format("%2d", type.durability).c_str(), 29, 372 + t, 41, 384 + t, kWhite);
    // Two rows of five, 31 pixels apart across and 20 down. A strength of 0 leaves its place
    // empty, so member 7 is at x 111 in the second row whatever the earlier ones hold.
    for (int i = 0; i < 10; ++i) {
        if (tr.strengths[i] == 0) continue;
        const int x = 49 + 31 * (i % 5), y = 348 + t + 20 * (i / 5);
        symbol(x, y);
        text(dc, format("%2d", tr.strengths[i]).c_str(), x + 17, y + 4, x + 29, y + 16, kWhite);
    }
    drawExperienceAndJamming(dc, *g, tr, 388 + t);

    drawWeaponLines(dc, data, type, tr, simple);
}

// The troop's rank, its bar to the next rank, and whether it is jammed.
void VNQCInfoPanelWindow::drawExperienceAndJamming(HDC dc, const VNQCGame& g, const TroopRecord& tr, int top)
{
    const HBITMAP sheet = buttonSheet_->handle();
    const int level = std::clamp(experienceLevelOf(tr), 0, 5);
    // The rank cells run from right to left: rank 0 starts at x 544, rank 5 at 464. The clamp
    // above keeps the cell within these six.
    cell(dc, sheet, 16 * (34 - level), 16, 16 * (35 - level), 32, 32, top);
    if (g.rule(RuleExperience)) {
        // The progress is taken as a percentage: 50 gives 32 of the 64 pixels. The filled part is
        // cut from the row at 42, and the rest from the row at 52 is set right behind it.
        const int q = std::clamp(experienceProgress(tr.experience) * 64 / 100, 0, 64);
        cell(dc, sheet, 444, 42, 444 + q, 52, 50, top + 2);
        if (q < 64) cell(dc, sheet, 444, 52, 508 - q, 62, 50 + q, top + 2);
    } else {
        // Without the experience rule the bar is drawn wholly empty.
        cell(dc, sheet, 444, 52, 508, 62, 50, top + 2);
    }
    const int blindX = tr.jammed ? 420 : 372;
    cell(dc, sheet, blindX, 0, blindX + 48, 16, 154, top);
}

// The troop's weapons, a line each (name, use, range, ammunition), and
// its armament packs with the one it carries lit.
void VNQCInfoPanelWindow::drawWeaponLines(HDC dc, const VNQCMasterData& data, const UnitTypeRecord& type,
                                         const TroopRecord& tr, bool simple)
{
    const int p = std::clamp<int>(tr.pack, 0, armamentPackCount - 1);
    const ArmamentPack& pack = type.packs[p];
    const HBITMAP sheet = buttonSheet_->handle();
    for (int i = 0; i < weaponSlotCount; ++i) {
        // Each weapon's line hangs on its slot number, so an unused slot leaves a gap.
        if (!type.hasWeapon(i)) continue;
        const ArmamentRecord* arm = data.armament(type.weaponSlot(i).armamentId);
        const int y = (simple ? 432 : 440) + 16 * i;
        const int maximum = pack.ammunition[i];
        // Grey marks a weapon for which the carried pack holds no ammunition.
        const COLORREF base = maximum == 0 ? kGrey : kWhite;
        // The record's name may fill its field with no terminator; the extra zero byte ends the
        // string.
        char name[sizeof(type.weaponSlot(i).name) + 1] = {};
        std::copy(std::begin(type.weaponSlot(i).name), std::end(type.weaponSlot(i).name), name);
        text(dc, name, 12, y, 108, y + 12, base);
        const int flags = arm ? arm->flags : 0;
        // Bits 8 and 16 together give the first sign, either alone its own; with neither set the
        // column stays blank.
        const char* use = (flags & 8) && (flags & 16) ? "全" : (flags & 8) ? "攻" : (flags & 16) ? "防" : nullptr;
        if (use) text(dc, use, 116, y, 128, y + 12, base);
        if (flags & 64) text(dc, "Ｅ", 128, y, 140, y + 12, base);
        // An armament that is not found gets kind -1 and so falls to the last branch with range 0.
        // The missile branch can therefore read arm without testing it.
        const int kind = arm ? arm->weaponType : -1;
        std::string range;
        if (kind == 6 || kind == 11) {
            range = "--";
        } else if (kind == 2 || kind == 3) {
            // These kinds have no range of their own here: it is the fuel in the first pack of the
            // unit type they launch, or 0 when that type is unknown.
            const UnitTypeRecord* missile = data.unitType(arm->missileUnit);
            range = format("%2d", missile ? static_cast<int>(missile->packs[0].fuel) : 0);
        } else {
            range = format("%2d", arm ? arm->range : 0);
        }
        text(dc, range.c_str(), 156, y, 168, y + 12, base);
        text(dc, format("%2d", tr.ammunition[i]).c_str(), 188, y, 200, y + 12,
             maximum > 0 ? lowColour(tr.ammunition[i], maximum) : base);
    }
    for (int j = 0; j < armamentPackCount; ++j) {
        // Packs the type lacks leave their 48-pixel place empty.
        if (!type.hasPack(data, j)) continue;
        const int y = j == p ? 56 : 40;
        cell(dc, sheet, 192 + 40 * j, y, 232 + 40 * j, y + 16, 16 + 48 * j, simple ? 516 : 520);
    }
}

// ---- Hex sheet ----

void VNQCInfoPanelWindow::drawHex(int column, int row)
{
    // Recorded before any return, because drawTerrainEvasion reads the hex from these fields.
    shownColumn_ = column;
    shownRow_ = row;
    VNQCGame* g = game();
    if (!g || !backBuffer_ || !hexArea_ || !buttonSheet_) return;
    const int m = mode();
    const bool simple = m == PlaySimple;
    PanelDC pdc(*backBuffer_, g->font(kPanelFont));
    const HDC dc = pdc.hdc();
    // This also wipes the evasion line, which lies inside the strip and is not redrawn here.
    // drawTerrainEvasion has to follow if the line is to be seen.
    restoreStrip(dc, hexArea_.get(), 546);
    invalidate(0, 546, panelWidth_, simple ? 636 : 672);
    if (column == -1 || !g->isOnMap(column, row)) return;

    const TerrainRecord& terrain = g->effectiveTerrain(column, row);
    const FacilityRecord* f = g->facilityAt(column, row);
    drawHexTitle(dc, *g, terrain, f, HexPoint{column, row});
    if (g->hasTileSheets()) g->tileSheets().drawHexPicture32(pdc.dc(), 12, 574, hexPictureAt(*g, column, row));
    drawHexSight(dc, *g, terrain, f);
    if (!simple) {
        const int category = terrain.category;
        // Terrain without a facility has a durability line only if it is a pillbox or a temporary
        // bridge; drawHexDurability relies on this to tell which record to look up.
        if (f || category == TerrainPillbox || category == TerrainTemporaryBridge)
            drawHexDurability(dc, *g, terrain, f, HexPoint{column, row});
        // The test for more than 0 also guarantees drawHexOccupation a maximum to divide by.
        if (f && terrain.occupationDurability > 0) drawHexOccupation(dc, *g, terrain, *f);
    }
    drawHexPlace(dc, terrain, f, HexPoint{column, row}, m);
}

// The terrain's name (the owner's colour after a facility's, a road after
// other terrain's) and the income it brings.
void VNQCInfoPanelWindow::drawHexTitle(HDC dc, VNQCGame& g, const TerrainRecord& terrain, const FacilityRecord* f,
                                      HexPoint hex)
{
    const int column = hex.col, row = hex.row;
    char name[terrainNameSize + 1] = {};
    std::copy(std::begin(terrain.name), std::end(terrain.name), name);

    std::string title;
    if (f && f->hasOwner()) {
        const char* colourName = sideColourName(f->ownerCountry());
        // Only the first character of the colour's name goes in the brackets; a missing or empty
        // name gives a blank.
        title = format("%s(%c)", name, colourName && *colourName ? colourName[0] : ' ');
    } else if (f) {
        title = name;
    } else {
        title = std::string(name) + (std::as_const(g).hexCell(column, row).roadMask ? "（道路）" : "");
    }
    text(dc, title.c_str(), 40, 552, 136, 564, kWhite, DT_CENTER);
    // Outside a running game the income is shown regardless of the scenario's setting. A facility
    // that is not usable shows 0, a hex without one shows dashes.
    const bool incomeShown = !g.isRunning() || g.scenarioHeader().incomeOn;
    if (incomeShown && f)
        text(dc, format("%4d", f->isUsable() ? terrain.income : 0).c_str(), 176, 552, 200, 564, kWhite);
    else
        text(dc, " --", 176, 552, 200, 564, kWhite);
}

// What the hex lets its troops see: each layer's sight, the best, or none.
void VNQCInfoPanelWindow::drawHexSight(HDC dc, VNQCGame& g, const TerrainRecord& terrain, const FacilityRecord* f)
{
    VNQCGameSheetSource source(g);
    std::string sight = "-";
    // Without scouting a single dash remains. With it a facility shows six values by layer, or
    // just the largest when layers are not told apart; a hex without a facility gets dashes in the
    // same pattern.
    if (showsScouting(source)) {
        const bool layers = showsScoutLayers(source);
        if (f && layers)
            sight = format("%d/%d/%d/%d/%d/%d", terrain.sight[0], terrain.sight[1], terrain.sight[2], terrain.sight[3],
                           terrain.sight[4], terrain.sight[5]);
        else if (f)
            sight = format("%d", *std::max_element(std::begin(terrain.sight), std::end(terrain.sight)));
        else if (layers)
            sight = "-/-/-/-/-/-";
    }
    text(dc, sight.c_str(), 104, 572, 170, 584, kWhite, DT_CENTER);
}

// A facility's, a pillbox's or a temporary bridge's durability against its
// maximum, and its bar; dashes when bombing is off.
void VNQCInfoPanelWindow::drawHexDurability(HDC dc, VNQCGame& g, const TerrainRecord& terrain,
                                           const FacilityRecord* f, HexPoint hex)
{
    const int column = hex.col, row = hex.row;
    const int category = terrain.category;
    const HBITMAP sheet = buttonSheet_->handle();
    if (g.rule(RuleBombing)) {
        int a = 0;
        bool found = true;
        if (f) {
            a = f->durability;
        } else if (category == TerrainPillbox) {
            const int n = g.findPillbox(column, row);
            found = n >= 0;
            if (found) a = g.pillbox(n).durability;
        } else {
            // What is neither a facility nor a pillbox is a temporary bridge, kept among the
            // overlay terrain.
            const int n = g.findOverlayTerrain(column, row);
            found = n >= 0;
            if (found) a = g.overlayTerrain(n).durability;
        }
        // A missing record counts as 0 and is shown in red.
        if (!found) a = 0;
        const bool reinforced = g.rule(RuleReinforcement) != 0;
        const int fullDurability = terrain.destructionDurability;
        // With reinforcement the durability may rise above the ordinary full value, so the ceiling
        // becomes the maximum, while the colours still compare with the full value. With full 100
        // and ceiling 200, 60 is orange, 100 white and 150 light blue, shown as 150/200 with 48
        // pixels filled.
        const int maximum = reinforced ? terrain.durabilityCeiling : fullDurability;
        COLORREF colour = kWhite;
        if (a == 0)
            colour = kRed;
        else if (a < fullDurability)
            colour = kOrange;
        else if (reinforced && a > fullDurability)
            colour = kLightBlue;
        text(dc, format("%3d", a).c_str(), 76, 632, 94, 644, colour, DT_CENTER);
        text(dc, format("/%3d", maximum).c_str(), 94, 632, 118, 644, kWhite, DT_CENTER);
        // Terrain data without a maximum durability draws no bar.
        const int q = barLength(a, maximum);
        if (q >= 0) {
            if (q > 0) cell(dc, sheet, 444, 42, 444 + q, 52, 124, 633);
            if (q < 64) cell(dc, sheet, 444 + q, 52, 508, 62, 124 + q, 633);
        }
    } else {
        text(dc, "---/---", 76, 632, 118, 644, kWhite, DT_CENTER);
        // With no figures to show, the bar is either full or, for a facility that is not usable,
        // empty.
        if (f && !f->isUsable())
            cell(dc, sheet, 444, 52, 508, 62, 124, 633);
        else
            cell(dc, sheet, 444, 42, 508, 52, 124, 633);
    }
}

// How much of a facility's occupation durability is left, and its bar.
void VNQCInfoPanelWindow::drawHexOccupation(HDC dc, const VNQCGame& g, const TerrainRecord& terrain,
                                           const FacilityRecord& facility)
{
    const HBITMAP sheet = buttonSheet_->handle();
    const int o = terrain.occupationDurability;
    if (!g.rule(RuleOccupationDurability)) {
        text(dc, "---/---", 76, 612, 118, 624, kWhite, DT_CENTER);
        // With the rule off a full bar stands beside the dashes.
        cell(dc, sheet, 444, 32, 508, 42, 124, 613);
        return;
    }
    const int current = facility.captureDurability;
    text(dc, format("%3d/%3d", current, o).c_str(), 76, 612, 118, 624, kWhite, DT_CENTER);
    // Never -1 here, as drawHex calls only with a maximum above 0. 30 of 120 fills 16 pixels and
    // leaves 48 for the empty part.
    const int q = barLength(current, o);
    if (q > 0) cell(dc, sheet, 444, 32, 444 + q, 42, 124, 613);
    if (q < 64) cell(dc, sheet, 444 + q, 52, 508, 62, 124 + q, 613);
}

// The hex's place, and in the strategic mode a facility's supplies.
void VNQCInfoPanelWindow::drawHexPlace(HDC dc, const TerrainRecord& terrain, const FacilityRecord* f, HexPoint hex,
                                      int playMode)
{
    const int column = hex.col, row = hex.row;
    const bool simple = playMode == PlaySimple;
    const std::string place = format("X:%03d，Y:%03d", column, row);
    if (playMode == PlayStrategic) {
        // The place starts further left than in the other modes, to leave room for the supplies.
        text(dc, place.c_str(), 40, 652, 112, 664, kWhite);
        if (f) {
            // A facility with a fixed supplies value shows that alone; the others show stock
            // against capacity.
            if (terrain.suppliesValue > 0) {
                text(dc, format("%3d", terrain.suppliesValue).c_str(), 160, 652, 202, 664, kWhite);
            } else {
                const int capacity = terrain.suppliesCapacity;
                COLORREF colour = kWhite;
                if (capacity > 0 && f->hasOwner()) {
                    if (f->stock <= 0)
                        colour = kRed;
                    else if (static_cast<int64_t>(f->stock) * 10 <= static_cast<int64_t>(capacity) * 3)
                        colour = kOrange;
                }
                text(dc, format("%3d/%3d", f->stock, capacity).c_str(), 160, 652, 202, 664, colour);
            }
        }
    } else if (simple) {
        // The simple sheet has no durability lines, so the place moves up into their room.
        text(dc, place.c_str(), 56, 612, 128, 624, kWhite);
    } else {
        text(dc, place.c_str(), 56, 652, 128, 664, kWhite);
    }
}

// ---- Evasion line ----

void VNQCInfoPanelWindow::drawTerrainEvasion(bool onlyOwnHex)
{
    VNQCGame* g = game();
    if (!g || !backBuffer_ || !hexArea_ || !buttonSheet_) return;
    PanelDC pdc(*backBuffer_, g->font(kPanelFont));
    const HDC dc = pdc.hdc();
    // Only the line's own rectangle is restored, leaving the rest of the hex sheet alone. The
    // saved strip begins at panel row 546, hence row 46 for 592.
    copyBitmapPart(dc, 104, 592, *hexArea_, 104, 46, 96, 12);
    invalidate(104, 592, 200, 604);
    // Troop and hex are those last recorded by drawTroop and drawHex, so both must have run for
    // the new selection before this is called.
    const int list = shownCountry_, index = shownTroop_;
    const bool validCode = (list >= 0 && list < VNQCGame::kMapLists) || (list >= 100 && list < 100 + VNQCGame::kReserveLists);
    if (shownColumn_ < 0 || !g->isOnMap(shownColumn_, shownRow_) || !validCode || index < 0 ||
        index >= g->troopCount(list))
        return;
    const TroopRecord& tr = g->troop(list, index);
    if (!VNQCGame::isTroopInUse(tr)) return;
    // In this mode the line stays blank unless the troop stands on the shown hex.
    if (onlyOwnHex && (tr.col != shownColumn_ || tr.row != shownRow_)) return;
    const UnitTypeRecord* type = g->masterData().unitType(tr.unitTypeId);
    // The movement type indexes the terrain's evasion values below, so 26 and above must not get
    // past this point.
    if (!type || type->movementType >= 26) return;
    const TerrainRecord& terrain = g->effectiveTerrain(shownColumn_, shownRow_);
    text(dc, movementTypeName(type->movementType), 104, 592, 176, 604, kWhite);
    // The evasion byte is read as signed, so a stored 251 prints as -5%.
    text(dc, format("%3d%%", static_cast<int>(static_cast<int8_t>(terrain.evasion[type->movementType]))).c_str(), 176,
         592, 200, 604, kWhite);
}
