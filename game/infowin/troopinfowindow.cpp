/*
 * Shows one troop's data sheet in a modal dialog, drawn into an off-screen picture that the window
 * then displays. The country, the index and the carried flag choose the record, which mapTroop or
 * storedTroop looks up again at each use, so the sheet can notice that the troop is gone. Commands
 * change the index, unit type, pack or page first, then call paintSheet, then refreshLowerArea
 * where the description may cover the sheet, and finally invalidate the window. Keeping to that
 * order matters, since paintSheet redraws everything from this state and wipes the description.
 */
#include "game/infowin/troopinfowindow.h"

#include "framework/dc.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/data/troop.h"
#include "game/data/trooproster.h"
#include "game/infowin/captionbutton.h"
#include "game/infowin/datasheet.h"
#include "game/infowin/infoscrollbar.h"
#include "game/infowin/infowindowplace.h"
#include "game/shell/messagebox.h"
#include "game/shell/windowhelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The high byte 2 is the palette-relative form of a colour, which GDI matches to the nearest
// palette entry. Magenta is a plain colour, as it serves as the transparent colour of the
// pictures.
constexpr COLORREF kWhite = 0x02000000 | RGB(255, 255, 255);
constexpr COLORREF kCyan = 0x02000000 | RGB(0, 255, 255);
constexpr COLORREF kRed = 0x02000000 | RGB(255, 0, 0);
constexpr COLORREF kOrange = 0x02000000 | RGB(255, 160, 64);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr int kFont16 = 4, kFont14 = 6, kFont12 = 8;
constexpr const char* kPackCaptions[4] = {"兵装１", "兵装２", "兵装３", "兵装４"};

std::string format(const char* f, int a)
{
    char b[48];
    std::snprintf(b, sizeof b, f, a);
    return b;
}
std::string format2(const char* f, int a, int b)
{
    char t[48];
    std::snprintf(t, sizeof t, f, a, b);
    return t;
}
// A name may fill its whole field without a terminating zero, so the length is bounded by the
// field size.
std::string recordText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// The limits are whole-number divisions. For a full count of 10, values up to 2 are red, 3 to 5
// orange and 6 upwards white; a full count of 0 makes the value 0 red.
COLORREF byShare(int value, int full)
{
    if (value <= full / 4) return kRed;
    if (value <= full / 2) return kOrange;
    return kWhite;
}

bool hasHangar(const UnitTypeRecord& type)
{
    return std::any_of(std::begin(type.hangarMask), std::end(type.hangarMask), [](uint8_t m) { return m != 0; });
}

// Stricter than the test in troopGone: a record with used 0 but carryOverHigh set is not gone and
// can be shown, yet it has no map position and stepping passes over it.
bool isOnMapRecord(const TroopRecord& t) { return t.used == 1 && t.carryOverHigh == 0; }

}  // namespace

// When set, it is called at the end of onInitDialog, with the window complete and placed.
void (*VNQCTroopInfoWindow::openHook_)(VNQCTroopInfoWindow&) = nullptr;

// The lookups used here depend on stored_, index_ and fromCarried_, which the initializer list has
// already set. If no record is found, the type keeps its initial value and paintSheet later
// refuses to draw.
VNQCTroopInfoWindow::VNQCTroopInfoWindow(ktCWindow* parentWindow, int country, int troopIndex, bool fromCarried)
    : ktCDialog(MAKEINTRESOURCEA(112), parentWindow, nullptr),
      owner_(parentWindow),
      country_(country),
      index_(troopIndex),
      stored_(country == kStoredCountry),
      fromCarried_(fromCarried)
{
    habits.close = [this] { finish(); };
    habits.closeOnRightClick = true;
    habits.keepInWorkArea = true;
    habits.placementName = kPlacementName;
    if (const StoredTroop* s = storedTroop()) unitTypeId_ = s->unitTypeId;
    else if (const TroopRecord* t = mapTroop()) unitTypeId_ = t->unitTypeId;
    // The same picture is loaded twice: background_ is drawn on, while clean_ stays untouched and
    // is copied over it before each new painting.
    background_ = loadDetailPicture("info_butai.bmp");
    clean_ = loadDetailPicture("info_butai.bmp");
    // The scroll part measures 20 by 144, the size of the scroll bar it lies behind.
    const RECT textPart{0, 480, 704, 668}, scrollPart{676, 516, 696, 660};
    textPanel_ = loadDetailPicture("info_btn.bmp", &textPart);
    scrollPanel_ = loadDetailPicture("info_btn.bmp", &scrollPart);
    cargoPanel_ = loadDetailPicture("info_carry.bmp");
}

VNQCTroopInfoWindow::~VNQCTroopInfoWindow() = default;

// Answers null for stored troops and for an index out of range. The pointer leads into the game's
// own record, so callers fetch it anew instead of keeping it. Country 8 is accepted here besides 0
// to 7.
const TroopRecord* VNQCTroopInfoWindow::mapTroop() const
{
    VNQCGame* game = theGame();
    if (!game || stored_ || index_ < 0) return nullptr;
    if (fromCarried_) return index_ < game->carriedTroopCount() ? &game->carriedTroop(index_) : nullptr;
    if (country_ < 0 || country_ > 8 || index_ >= game->troopCount(country_)) return nullptr;
    return &game->troop(country_, index_);
}

const StoredTroop* VNQCTroopInfoWindow::storedTroop() const
{
    VNQCGame* game = theGame();
    if (!game || !stored_ || index_ < 0) return nullptr;
    if (game->isHdTroopGame()) return index_ < VNQCGame::hdTroopCapacity() ? &game->hdTroop(index_) : nullptr;
    return index_ < game->myTroopCapacity() ? &game->myTroop(index_) : nullptr;
}

// A stored troop is gone only when its slot cannot be found; an unused slot still counts as
// present. A map record is gone when both used and carryOverHigh are 0.
bool VNQCTroopInfoWindow::troopGone() const
{
    if (stored_) return storedTroop() == nullptr;
    const TroopRecord* t = mapTroop();
    return !t || (t->used == 0 && t->carryOverHigh == 0);
}

int VNQCTroopInfoWindow::run()
{
    result = 0;
    runModal();
    return 0;
}

void VNQCTroopInfoWindow::finish()
{
    result = 0;
    endModal();
}

// The sheet is painted before any button is made, so a vanished troop ends the dialog early. The
// buttons must exist before updateNavigation, which shows and hides them by id, and the scroll bar
// before text_.attach, which takes it. The description is loaded before its button is shown or
// hidden by the line count.
int VNQCTroopInfoWindow::onInitDialog()
{
    VNQCGame* game = theGame();
    SetWindowTextA(hwnd, "部隊詳細情報");
    if (!game || !background_ || !clean_) {
        showMessageBox(owner_, "メモリが不足しています。ウィンドウを開くことができません。", "注意", MB_OK);
        finish();
        return FALSE;
    }
    // The pack is used to choose among four, so a value outside 0 to 3 in the record is brought
    // into range.
    if (const StoredTroop* s = storedTroop()) pack_ = std::clamp<int>(s->pack, 0, 3);
    else if (const TroopRecord* t = mapTroop()) pack_ = std::clamp<int>(t->pack, 0, 3);
    if (!paintSheet()) {
        finish();
        return FALSE;
    }
    new VNQCCaptioned<VNQCInfoButton80x24>(this, 0, PreviousId, 456, 8, "前へ");
    new VNQCCaptioned<VNQCInfoButton80x24>(this, 1, NextId, 544, 8, "次へ");
    new VNQCCaptioned<VNQCInfoButton80x24>(this, 4, CloseId, 632, 8, "閉じる");
    new VNQCCaptioned<VNQCInfoButton56x24B>(this, 0, TransformId, 377, 52, "変形");
    pageButtons_[0] = new VNQCCaptioned<VNQCInfoButton72x24>(this, 0, AbilityPageId, 152, 322, "能力");
    pageButtons_[1] = new VNQCCaptioned<VNQCInfoButton72x24>(this, 1, MovePageId, 224, 322, "移動力");
    lowerButtons_[0] = new VNQCCaptioned<VNQCInfoButton72x24>(this, 2, PackPageId, 508, 214, "兵装");
    lowerButtons_[1] = new VNQCCaptioned<VNQCInfoButton72x24>(this, 3, CargoPageId, 580, 214, "搭載");
    pageButtons_[0]->setLatched(true);
    lowerButtons_[0]->setLatched(true);
    new VNQCCaptioned<VNQCInfoButton56x24>(this, 0, DescriptionId, 16, 472, "解説");
    scrollBar_ = new VNQCInfoScrollBar(this, ScrollId, 684, 500, 20, 144);
    scrollBar_->setBackground(scrollPanel_ ? scrollPanel_->handle() : nullptr, 0, 0, 20, 144);
    for (int i = 0; i < 4; ++i) {
        auto* b = new VNQCCaptioned<VNQCInfoButton48x16>(this, i, FirstPackId + i, 460 + 64 * i, 432, kPackCaptions[i]);
        // The indicators only show the troop's pack: they take no clicks.
        b->setKeepNormalWhenDisabled(true);
        EnableWindow(b->hwnd, FALSE);
        packButtons_.push_back(b);
    }
    text_.attach(hwnd, scrollBar_, background_.get(), textPanel_.get(), game->font(kFont16));
    text_.load(game->masterData().unitType(unitTypeId_));
    ShowWindow(control(DescriptionId), text_.lineCount() > 0 ? SW_SHOW : SW_HIDE);
    updateNavigation();
    placeDetailWindow(*this, owner_ ? owner_->hwnd : nullptr, kPlacementName);
    if (openHook_) openHook_(*this);
    return TRUE;
}

// The colour goes back to white afterwards, so drawing code that sets none relies on white. With a
// log attached, the text is recorded along with its place, colour and flags.
void VNQCTroopInfoWindow::text(ktCDC& dc, const std::string& t, RECT r, COLORREF colour, UINT flags)
{
    SetTextColor(dc.hdc, colour);
    DrawTextA(dc.hdc, t.c_str(), -1, &r, DT_NOPREFIX | DT_SINGLELINE | flags);
    if (log_) log_->push_back({t, r, colour, flags});
    SetTextColor(dc.hdc, kWhite);
}

// An empty source rectangle draws nothing, so callers may pass a bar of width 0 without testing it
// first.
void VNQCTroopInfoWindow::cell(ktCDC& dc, int left, int top, int right, int bottom, int x, int y)
{
    VNQCGame* game = theGame();
    const HBITMAP sheet = game ? game->picture(VNQCGame::PictureInfoButtons).handle() : nullptr;
    if (sheet && right > left && bottom > top) dc.drawBitmapTransparent(x, y, sheet, {left, top, right, bottom}, kMagenta);
}

// Draws into background_ and not on the screen, so the caller has to invalidate the window. False
// means that there is nothing to show, and the callers that test it close the window. Once
// troopGone has passed, exactly one of s and t is set, which is why the code below may read t
// whenever s is null.
bool VNQCTroopInfoWindow::paintSheet()
{
    VNQCGame* game = theGame();
    if (!game || !background_) return false;
    if (troopGone()) {
        showMessageBox(owner_, "すでにこの部隊は全滅しています。部隊詳細情報を閉じます。", "警告", MB_OK);
        return false;
    }
    const UnitTypeRecord* type = game->masterData().unitType(unitTypeId_);
    if (!type) return false;
    const TroopRecord* t = mapTroop();
    const StoredTroop* s = storedTroop();
    VNQCSheetCanvas canvas(*game, *background_);
    // Copying the clean picture first removes the previous troop, the other pages and a
    // description drawn over the lower area.
    canvas.dc.drawBitmap(0, 0, clean_->handle(), {0, 0, kDataSheetWidth, kDataSheetHeight});
    const int64_t marker = s ? 0 : t ? t->storedTroopId : 0;
    const bool highlight = !stored_ && (country_ == 11 || marker > 0);
    drawSheetHeader(canvas.dc, canvas.source, *type, country_, highlight);
    if (page_ == 1) drawSheetMoveCosts(canvas.dc, canvas.source, pack_, *type);
    else drawSheetAbilities(canvas.dc, canvas.source, *type);
    if (lowerPage_ == 3) {
        drawCargo(canvas.dc);
    } else {
        SheetPackState state{};
        for (int i = 0; i < 5; ++i) state.ammunition[i] = static_cast<int8_t>(s ? s->ammunition[i] : t->ammunition[i]);
        state.fuel = s ? s->fuel : t->fuel;
        drawSheetPack(canvas.dc, canvas.source, pack_, *type, &state);
    }
    drawSheetWeapons(canvas.dc, canvas.source, pack_, *type);
    drawStatus(canvas.dc);
    return true;
}

// Status values come from the stored record or the map record. Fatigue, position, sighting and
// goal need a troop in the current lists of a running game, so carried and stored troops get 0,
// dashes or the unseen mark.
void VNQCTroopInfoWindow::drawStatus(ktCDC& dc)
{
    VNQCGame* game = theGame();
    const UnitTypeRecord* type = game->masterData().unitType(unitTypeId_);
    const TroopRecord* t = mapTroop();
    const StoredTroop* s = storedTroop();
    const bool mapTroopOfGame = t && !fromCarried_ && game->isRunning();
    const std::string name = s ? recordText(s->name, sizeof s->name) : recordText(t->name, sizeof t->name);
    text(dc, name, {456, 46, 680, 60}, !stored_ && t && t->storedTroopId > 0 ? kCyan : kWhite, DT_LEFT);
    const int points = s ? s->experience : t->experience;
    const int level = experienceLevel(points);
    // The level pictures run from right to left: level 0 starts at 320 and level 2 at 288.
    cell(dc, 320 - 16 * level, 54, 336 - 16 * level, 70, 490, 66);
    const bool experienceOn = game->rule(RuleExperience) != 0;
    if (experienceOn && level < 5) {
        int done = 0, span = 0;
        experienceProgressParts(points, done, span);
        text(dc, format2("%3d/%3d", done, span), {572, 68, 621, 82}, kWhite, DT_CENTER);
    } else {
        text(dc, "---/---", {572, 68, 621, 82}, kWhite, DT_CENTER);
    }
    // The percentage is scaled to a bar of 80. At 50 the width is 40: the filled picture covers
    // 624 to 664 and the empty one, starting at the same offset, 664 to 704. The clamp keeps both
    // source rectangles inside the bar.
    const int w = std::clamp(experienceProgress(points) * 80 / 100, 0, 80);
    if (experienceOn) {
        cell(dc, 344, 86, 344 + w, 96, 624, 70);
        if (w < 80) cell(dc, 344 + w, 96, 424, 106, 624 + w, 70);
    } else {
        cell(dc, 344, 96, 424, 106, 624, 70);
    }
    const int members = s ? s->memberCount() : t->memberCount();
    // A map troop works out its full strength from its type, a stored one uses its own count
    // unless that is 0. The type's formation size is what remains.
    int full = type ? type->formationSize : 0;
    if (t && type) full = t->formationSize(*type);
    else if (s && s->fullMemberCount) full = s->fullMemberCount;
    text(dc, format("%2d", members), {490, 90, 504, 104}, byShare(members, full), DT_CENTER);
    text(dc, format("/%2d", full), {504, 90, 525, 104}, kWhite, DT_CENTER);
    text(dc, format("%2d", mapTroopOfGame ? t->fatigue : 0), {580, 90, 594, 104}, kWhite, DT_CENTER);
    // One country in play that is neither the owner nor an ally and can see the troop is enough;
    // the search then stops.
    bool seen = false;
    if (mapTroopOfGame)
        for (int c = 0; c < 8 && !seen; ++c)
            if (c != country_ && game->isTakingPart(c) && !game->isAllied(c, country_) &&
                game->canCountrySeeTroop(c, country_, index_))
                seen = true;
    if (seen) cell(dc, 296, 36, 352, 54, 648, 86);
    else cell(dc, 240, 36, 296, 54, 648, 86);
    if (mapTroopOfGame && isOnMapRecord(*t)) text(dc, format2("X:%03d,Y:%03d", t->col, t->row), {524, 112, 615, 126}, kWhite, DT_LEFT);
    else text(dc, "X: - ,Y: - ", {524, 112, 615, 126}, kWhite, DT_LEFT);
    if (type) {
        const int layer = type->layer();
        cell(dc, 352 + 56 * layer, 36, 408 + 56 * layer, 54, 648, 108);
    }
    const HBITMAP symbols = game->picture(VNQCGame::PictureCategory).handle();
    const uint8_t* strengths = s ? s->strengths : t->strengths;
    // Ten places are laid out in two rows of five. Member 7 stands at 504 + 42 * 2 = 588 and 132 +
    // 22 = 154. A member with strength 0 leaves its place empty, and the others do not move up.
    const int shownMembers = std::min(type ? static_cast<int>(type->formationSize) : 0, 10);
    for (int i = 0; i < shownMembers; ++i) {
        if (strengths[i] == 0) continue;
        const int x = 504 + 42 * (i % 5), y = 132 + 22 * (i / 5);
        if (symbols && type) {
            const int sx = 16 * type->mapSymbolCode(game->masterData(), true);
            // Country 2 takes the symbol row at 48; row 0 serves a country outside 0 to 7.
            const int sy = country_ >= 0 && country_ < 8 ? (country_ + 1) * 16 : 0;
            dc.drawBitmapTransparent(x, y, symbols, {sx, sy, sx + 16, sy + 16}, kMagenta);
        }
        text(dc, format("%2d", strengths[i]), {x + 18, y + 2, x + 32, y + 16}, kWhite, DT_LEFT);
    }
    if (mapTroopOfGame && (t->victoryMarks & VictoryMarkTransport))
        text(dc, format2("X:%03d,Y:%03d", t->goalCol, t->goalRow), {524, 178, 601, 192}, kWhite, DT_LEFT);
}

// Called in the middle of paintSheet on a shared device context, so the smaller font must be put
// back before the weapons and status are drawn. A type without a hangar gets the empty panel.
void VNQCTroopInfoWindow::drawCargo(ktCDC& dc)
{
    VNQCGame* game = theGame();
    const TroopRecord* t = mapTroop();
    if (stored_ || !t) return;
    HGDIOBJ old = SelectObject(dc.hdc, game->font(kFont12));
    if (cargoPanel_) dc.drawBitmap(444, 204, cargoPanel_->handle(), {0, 0, 272, 256});
    const UnitTypeRecord* type = game->masterData().unitType(unitTypeId_);
    if (type && hasHangar(*type)) {
        const int viewer = game->progress().viewingCountry;
        // Viewer 8 sees the cargo of every country; the others see their own and their allies'.
        const bool visible = viewer == 8 || viewer == country_ || (viewer >= 0 && viewer < 8 && game->isAllied(viewer, country_));
        int iconY = 264, top = 268;
        const HBITMAP symbols = game->picture(VNQCGame::PictureCategory).handle();
        for (int slot = 0; slot < 8; ++slot) {
            // All eight lines are filled with question marks, so the number of lines does not tell
            // how much is loaded.
            if (!visible) {
                text(dc, "？？？？？？？？？？？？？？？？", {476, top, 668, top + 12}, kWhite, DT_LEFT);
                iconY += 20, top += 20;
                continue;
            }
            // A slot holds the troop index plus one, so 5 means index 4 and 0 means empty. Values
            // with the top bit set are passed over. So are the slots of a carried troop, because
            // the lookup below uses the country's current list. Skipped slots do not advance the
            // line, which keeps the list closed up.
            const uint16_t v = t->cargoSlots[slot];
            if (v == 0 || (v & 0x8000) || fromCarried_) continue;
            const int cargoIndex = v - 1;
            if (country_ < 0 || country_ > 8 || cargoIndex >= game->troopCount(country_)) continue;
            const TroopRecord& c = game->troop(country_, cargoIndex);
            const UnitTypeRecord* ct = game->masterData().unitType(c.unitTypeId);
            if (symbols && ct) {
                const int sx = 16 * ct->mapSymbolCode(game->masterData(), true);
                const int sy = country_ < 8 ? (country_ + 1) * 16 : 0;
                dc.drawBitmapTransparent(456, iconY, symbols, {sx, sy, sx + 16, sy + 16}, kMagenta);
            }
            text(dc, recordText(c.name, sizeof c.name), {476, top, 668, top + 12}, c.storedTroopId > 0 ? kCyan : kWhite, DT_LEFT);
            const int full = ct ? c.formationSize(*ct) : 0;
            text(dc, format("%2d", c.memberCount()), {674, top, 686, top + 12}, byShare(c.memberCount(), full), DT_CENTER);
            text(dc, format("/%2d", full), {686, top, 704, top + 12}, kWhite, DT_CENTER);
            iconY += 20, top += 20;
        }
    }
    SelectObject(dc.hdc, old);
}

// Decides whether stepping through stepping_ may stop at an index. Unlike storedTroop, it requires
// a stored slot to be in use.
bool VNQCTroopInfoWindow::steppable(int i) const
{
    VNQCGame* game = theGame();
    if (!game || i < 0) return false;
    if (stored_) {
        if (game->isHdTroopGame()) return i < VNQCGame::hdTroopCapacity() && game->hdTroop(i).used == 1;
        return i < game->myTroopCapacity() && game->myTroop(i).used == 1;
    }
    if (fromCarried_) return i < game->carriedTroopCount() && VNQCGame::carriedMarker(game->carriedTroop(i)) != 0;
    return country_ >= 0 && country_ <= 8 && i < game->troopCount(country_) && isOnMapRecord(game->troop(country_, i));
}

// Finds the nearest usable neighbour on either side, -1 standing for none. If stepping_ contains
// the present troop, its order counts. Otherwise the country's list order is used, and record
// order if the troop is not in that list. This second way is closed to stored and carried troops
// and to a viewer who is neither the owner nor an ally.
void VNQCTroopInfoWindow::updateNavigation()
{
    VNQCGame* game = theGame();
    previousIndex_ = nextIndex_ = -1;
    const int viewer = game ? game->progress().viewingCountry : 8;
    const bool hidden = viewer >= 0 && viewer < 8 && viewer != country_ && !game->isAllied(viewer, country_);
    const auto here = std::find(stepping_.begin(), stepping_.end(), index_);
    if (game && here != stepping_.end()) {
        // The iterator is stepped back before it is read, so the present troop is not tested and
        // the loop ends after the first entry.
        for (auto k = here; k != stepping_.begin() && previousIndex_ < 0;)
            if (steppable(*--k)) previousIndex_ = *k;
        for (auto k = here + 1; k != stepping_.end() && nextIndex_ < 0; ++k)
            if (steppable(*k)) nextIndex_ = *k;
    } else if (game && !stored_ && !fromCarried_ && !hidden && country_ >= 0 && country_ <= 8) {
        const int count = game->troopCount(country_);
        auto onMap = [&](int i) { return i >= 0 && i < count && isOnMapRecord(game->troop(country_, i)); };
        // A reference holds the index in its upper 16 bits and the country in its lower 16:
        // 0x00050002 is troop 5 of country 2. The country must match too, or an equal index of
        // another country would be taken for this troop.
        const std::vector<uint32_t>& refs = game->troopListRefs(country_);
        int at = -1;
        for (size_t k = 0; k < refs.size(); ++k)
            if (static_cast<int>(refs[k] >> 16) == index_ && static_cast<int>(refs[k] & 0xFFFF) == country_) {
                at = static_cast<int>(k);
                break;
            }
        if (at >= 0) {
            for (int k = at - 1; k >= 0 && previousIndex_ < 0; --k)
                if (onMap(static_cast<int>(refs[static_cast<size_t>(k)] >> 16))) previousIndex_ = static_cast<int>(refs[static_cast<size_t>(k)] >> 16);
            for (size_t k = static_cast<size_t>(at) + 1; k < refs.size() && nextIndex_ < 0; ++k)
                if (onMap(static_cast<int>(refs[k] >> 16))) nextIndex_ = static_cast<int>(refs[k] >> 16);
        } else {
            for (int i = index_ - 1; i >= 0 && previousIndex_ < 0; --i)
                if (onMap(i)) previousIndex_ = i;
            for (int i = index_ + 1; i < count && nextIndex_ < 0; ++i)
                if (onMap(i)) nextIndex_ = i;
        }
    }
    ShowWindow(control(PreviousId), previousIndex_ != -1 ? SW_SHOW : SW_HIDE);
    ShowWindow(control(NextId), nextIndex_ != -1 ? SW_SHOW : SW_HIDE);
    const UnitTypeRecord* type = game ? game->masterData().unitType(unitTypeId_) : nullptr;
    ShowWindow(control(TransformId), type && type->hasTransformTarget() ? SW_SHOW : SW_HIDE);
    ShowWindow(control(CargoPageId), type && hasHangar(*type) ? SW_SHOW : SW_HIDE);
    updatePackIndicators();
}

// Marks the pack shown and hides the indicators of packs that the unit type does not have.
void VNQCTroopInfoWindow::updatePackIndicators()
{
    VNQCGame* game = theGame();
    const UnitTypeRecord* type = game ? game->masterData().unitType(unitTypeId_) : nullptr;
    for (int i = 0; i < static_cast<int>(packButtons_.size()); ++i) {
        packButtons_[static_cast<size_t>(i)]->setLatched(i == pack_);
        ShowWindow(packButtons_[static_cast<size_t>(i)]->hwnd, type && type->hasPack(game->masterData(), i) ? SW_SHOW : SW_HIDE);
        InvalidateRect(packButtons_[static_cast<size_t>(i)]->hwnd, nullptr, FALSE);
    }
}

// The description is drawn into the same picture as the sheet, so it must be drawn again after
// each paintSheet. Leaving text mode paints the sheet anew if text was shown, as that is what
// removes it. A type without a description shows the sheet even in text mode.
void VNQCTroopInfoWindow::refreshLowerArea()
{
    if (text_.textMode && text_.lineCount() > 0) {
        text_.paint();
        ShowWindow(scrollBar_->hwnd, SW_SHOW);
        text_.textShown = true;
    } else {
        if (text_.textShown) paintSheet();
        ShowWindow(scrollBar_->hwnd, SW_HIDE);
        text_.textShown = false;
    }
    RECT lower = VNQCDetailDescription::kLowerArea;
    InvalidateRect(hwnd, &lower, FALSE);
}

// The type and pack are read again from the new record, which also ends a view of the transformed
// type. The neighbours are worked out afterwards, since they depend on the new index.
void VNQCTroopInfoWindow::page(bool forward)
{
    VNQCGame* game = theGame();
    const int next = forward ? nextIndex_ : previousIndex_;
    if (!game || next < 0) return;
    index_ = next;
    if (const StoredTroop* s = storedTroop()) {
        pack_ = std::clamp<int>(s->pack, 0, 3);
        unitTypeId_ = s->unitTypeId;
    } else if (const TroopRecord* t = mapTroop()) {
        pack_ = std::clamp<int>(t->pack, 0, 3);
        unitTypeId_ = t->unitTypeId;
    } else {
        finish();
        return;
    }
    const UnitTypeRecord* type = game->masterData().unitType(unitTypeId_);
    // The cargo tab is hidden for a type without a hangar, so its page must be left before the
    // sheet is painted.
    if (lowerPage_ == 3 && !(type && hasHangar(*type))) chooseLowerPage(2);
    if (!paintSheet()) {
        finish();
        return;
    }
    updateNavigation();
    text_.load(type);
    ShowWindow(control(DescriptionId), text_.lineCount() > 0 ? SW_SHOW : SW_HIDE);
    refreshLowerArea();
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Changes the page number and the tabs; the caller still has to paint the sheet. The tabs are made
// together, so testing the first one covers both.
void VNQCTroopInfoWindow::chooseLowerPage(int p)
{
    lowerPage_ = p == 3 ? 3 : 2;
    if (lowerButtons_[0]) {
        lowerButtons_[0]->setLatched(lowerPage_ == 2);
        lowerButtons_[1]->setLatched(lowerPage_ == 3);
        InvalidateRect(lowerButtons_[0]->hwnd, nullptr, FALSE);
        InvalidateRect(lowerButtons_[1]->hwnd, nullptr, FALSE);
    }
}

int VNQCTroopInfoWindow::onCommand(WindowMessage& m, int controlId, int code)
{
    VNQCGame* game = theGame();
    switch (controlId) {
    case CloseId:
    case IDCANCEL: finish(); return 1;
    // The Enter key arrives as IDOK in a dialog. It is swallowed here, so it does not reach the
    // base class.
    case IDOK: return 1;
    case NextId: page(true); return 1;
    case PreviousId: page(false); return 1;
    case TransformId: {
        const UnitTypeRecord* type = game ? game->masterData().unitType(unitTypeId_) : nullptr;
        if (!type || !type->hasTransformTarget()) return 1;
        // Only the view changes; the troop's record keeps its type. Pressing again goes on from
        // the type now shown, so a pair of types that name each other alternates.
        unitTypeId_ = type->transformTargetId();
        if (!paintSheet()) finish();
        else InvalidateRect(hwnd, nullptr, FALSE);
        return 1;
    }
    case AbilityPageId:
    case MovePageId:
        page_ = controlId == MovePageId ? 1 : 0;
        pageButtons_[0]->setLatched(page_ == 0);
        pageButtons_[1]->setLatched(page_ == 1);
        if (!paintSheet()) {
            finish();
            return 1;
        }
        refreshLowerArea();
        InvalidateRect(hwnd, nullptr, FALSE);
        return 1;
    case PackPageId:
    case CargoPageId:
        chooseLowerPage(controlId == CargoPageId ? 3 : 2);
        if (!paintSheet()) {
            finish();
            return 1;
        }
        refreshLowerArea();
        InvalidateRect(hwnd, nullptr, FALSE);
        updatePackIndicators();
        return 1;
    case DescriptionId:
        // The mode stays set while stepping to other troops, so the next one with a description
        // shows it at once.
        text_.textMode = !text_.textMode;
        refreshLowerArea();
        return 1;
    default: break;
    }
    return ktCDialog::onCommand(m, controlId, code);
}

int VNQCTroopInfoWindow::onMessage(WindowMessage& m)
{
    // Sheet messages are tried first, and whatever they leave unanswered goes to the dialog's own
    // handling.
    if (answerSheetMessage(hwnd, background_.get(), text_, ScrollId, m)) return 1;
    return ktCDialog::onMessage(m);
}

// Opens the sheet only while the game runs, is idle and waits for the user, and only for a troop
// on the map. List 8 is refused here, though the window itself accepts it. The call returns after
// the user has closed the window; false means that it was not opened.
bool showPanelTroopDetails(ktCWindow* mainWindow, int list, int troop)
{
    VNQCGame* game = theGame();
    if (!game || !game->isRunning() || game->isStrategicScreenShown()) return false;
    if (!game->isWaitingForUserPhase() || game->isBusy()) return false;
    if (list < 0 || list > 7 || troop < 0 || troop >= game->troopCount(list)) return false;
    const TroopRecord& t = game->troop(list, troop);
    if (t.used != 1 || t.carryOverHigh != 0) return false;
    VNQCTroopInfoWindow window(mainWindow, list, troop, false);
    window.run();
    return true;
}
