// The production dialog and its two lists.
#include "game/editors/productiondialog.h"

#include "framework/app.h"
#include "framework/dc.h"
#include "game/data/game.h"
#include "game/data/productiontype.h"
#include "game/data/rulenumbers.h"
#include "game/data/sjistext.h"
#include "game/data/troopsort.h"
#include "game/data/utility.h"
#include "game/data/vocabulary.h"
#include "game/editors/armamentdialog.h"
#include "game/editors/labelledbuttons.h"
#include "game/infowin/infowindowplace.h"
#include "game/shell/bitmapbutton.h"
#include "game/shell/imagebuttons.h"
#include "game/shell/mainwindow.h"
#include "game/shell/windowhelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr COLORREF kBlack = 0x02000000 | RGB(0, 0, 0);
constexpr COLORREF kWhite = 0x02000000 | RGB(255, 255, 255);
constexpr COLORREF kGrey = 0x02000000 | RGB(128, 128, 128);
constexpr COLORREF kRed = 0x02000000 | RGB(255, 0, 0);
// The key colour for drawing symbols: pixels of this colour in the sheet are left out.
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr int kListFont = 8;  // 12 pixels
constexpr UINT_PTR kGameTimer = 1;
constexpr int kAirportCategory = 17, kPortCategory = 18;
constexpr int kLastListedId = 9999;
// The row bitmap may be wider than the visible row; drawing copies only the width of the item. The
// price column is 68 wide and ends at 436, hence starts at 368.
constexpr int kRowWidth = 456, kRowHeight = 17, kPriceRight = 436;

template <typename... A>
std::string format(const char* f, A... args)
{
    // Longer text is cut at 95 characters and still terminated, so keep this helper for short
    // labels and figures.
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, f, args...);
    return buffer;
}

const UnitTypeRecord* typeOf(int id)
{
    VNQCGame* g = theGame();
    return g ? g->masterData().unitType(id) : nullptr;
}

// The price sort's member count, shared with its comparator.
int sortCount = 10;

// The references carry unit type ids here, not troops, so that the troop sort can be reused. Ids
// without a record come last, and equal codes fall back to the sequence number.
bool beforeByCategory(const TroopRef* a, const TroopRef* b)
{
    const UnitTypeRecord* x = typeOf(int(*a));
    const UnitTypeRecord* y = typeOf(int(*b));
    if (!x || !y) return x != nullptr;
    if (x->code != y->code) return x->code < y->code;
    return x->sequence < y->sequence;
}

// lstrcmpA compares by the rules of the user's locale, so the order is linguistic rather than by
// byte value.
bool beforeByName(const TroopRef* a, const TroopRef* b)
{
    const UnitTypeRecord* x = typeOf(int(*a));
    const UnitTypeRecord* y = typeOf(int(*b));
    if (!x || !y) return x != nullptr;
    return lstrcmpA(fieldText(x->name, sizeof x->name).c_str(), fieldText(y->name, sizeof y->name).c_str()) < 0;
}

// Ranks by the price of what would really be made, not by the unit price. At a count of 4, ten
// members at 30 give 4 * 30 = 120, while a formation of two at 50 gives 100 and comes first. The
// country's cost percent is not part of the key.
bool beforeByPrice(const TroopRef* a, const TroopRef* b)
{
    const UnitTypeRecord* x = typeOf(int(*a));
    const UnitTypeRecord* y = typeOf(int(*b));
    if (!x || !y) return x != nullptr;
    // Widened to 64 bits before multiplying, so a large price cannot overflow the comparison.
    const int64_t px = int64_t(std::min<int>(x->formationSize, sortCount)) * x->price;
    const int64_t py = int64_t(std::min<int>(y->formationSize, sortCount)) * y->price;
    if (px != py) return px < py;
    return x->sequence < y->sequence;
}

// A control that does not exist is skipped. refreshTexts counts on this, as the produced figure is
// only created under the production limit rule.
void setText(HWND dialog, int id, const std::string& text)
{
    if (HWND item = GetDlgItem(dialog, id)) SetWindowTextA(item, text.c_str());
}

}  // namespace

// The one source of prices for the list, the purchase and the refund. The count is lowered to the
// formation size: asking for 10 of a formation of 4 prices 4. An unknown type costs 1.
int productionPrice(VNQCGame& game, int country, int unitTypeId, int n)
{
    const UnitTypeRecord* type = game.masterData().unitType(unitTypeId);
    if (!type) return 1;
    const int m = type->formationSize;
    return static_cast<int>(scaledUnitCount(*type, game.countryCostPercent(country), std::min(n, m), m));
}

// ---- The unit-type list ----

VNQCProductionList::VNQCProductionList(ktCWindow* parent, int id, int x, int y, int width, int height,
                                       const std::vector<int>* unitTypes, int country)
    : ktCControl("ListBox", parent, id,
                 WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT),
      unitTypes_(unitTypes),
      country_(country)
{
    // The list keeps a pointer to the caller's vector, not a copy. The vector must outlive the
    // control, and refill must follow each change to it.
    createAt({x, y, width, height});
    SendMessageA(hwnd, LB_SETITEMHEIGHT, 0, kRowHeight);
    refill();
}

VNQCProductionList::~VNQCProductionList() = default;

// Rows hold positions in the vector, not ids, so drawing and selection look the id up through it.
// The selected row number is kept if it still exists. Redrawing is off during the rebuild, so the
// list does not flicker, and one full repaint follows.
void VNQCProductionList::refill()
{
    const int selected = selectedIndex();
    SendMessageA(hwnd, WM_SETREDRAW, FALSE, 0);
    SendMessageA(hwnd, LB_RESETCONTENT, 0, 0);
    for (size_t i = 0; i < unitTypes_->size(); ++i) SendMessageA(hwnd, LB_ADDSTRING, 0, static_cast<LPARAM>(i));
    if (selected >= 0 && selected < static_cast<int>(unitTypes_->size()))
        SendMessageA(hwnd, LB_SETCURSEL, selected, 0);
    SendMessageA(hwnd, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(hwnd, nullptr, TRUE);
}

int VNQCProductionList::selectedIndex() const
{
    const LRESULT r = SendMessageA(hwnd, LB_GETCURSEL, 0, 0);
    return r == LB_ERR ? -1 : static_cast<int>(r);
}

// The row is checked against the vector as well as for being selected, so a list not yet refilled
// after the vector shrank gives -1 instead of a read past the end.
int VNQCProductionList::selectedUnitType() const
{
    const int i = selectedIndex();
    return i >= 0 && i < static_cast<int>(unitTypes_->size()) ? (*unitTypes_)[i] : -1;
}

// The count is the chosen number to make, and the price covers that many members rather than one.
int VNQCProductionList::priceOf(int unitTypeId) const
{
    VNQCGame* game = theGame();
    if (!game) return 1;
    // A count of 0 (the placement dialog) prices nothing: 1.
    return count <= 0 ? 1 : productionPrice(*game, country_, unitTypeId, count);
}

// The layer is tested before the money, so a type that cannot be made here is grey even when it is
// also too dear. Both tests match those of produceOrOrder: grey and red rows are the ones it does
// not produce.
VNQCProductionList::RowInk VNQCProductionList::inkOf(int unitTypeId) const
{
    const UnitTypeRecord* type = typeOf(unitTypeId);
    if (!type || !((layerMask >> type->layer()) & 1)) return InkGrey;
    if (funds < priceOf(unitTypeId)) return InkRed;
    return InkBlack;
}

void VNQCProductionList::onDrawItem(DRAWITEMSTRUCT* item)
{
    VNQCGame* game = theGame();
    if (!game || item->itemID == static_cast<UINT>(-1)) return;
    const size_t entry = static_cast<size_t>(item->itemData);
    if (entry >= unitTypes_->size()) return;
    const int id = (*unitTypes_)[entry];
    const UnitTypeRecord* type = game->masterData().unitType(id);
    // One bitmap is created on the first draw and reused for every row, which is why its size is
    // fixed and not taken from the item.
    if (!row_) row_ = std::make_unique<ktCBitmap>(item->hDC, kRowWidth, kRowHeight);
    // The price column ends at 436; a list narrower than that (the
    // placement dialog's) moves it in, so that the price is never cut.
    const int rowWidth = item->rcItem.right - item->rcItem.left;
    // A row of 300 pixels puts the price at 230; one of 240 would give 170, and the lower bound of
    // 200 keeps room for the name instead.
    const int priceLeft = rowWidth >= kPriceRight ? kPriceRight - 68 : std::max(200, rowWidth - 70);
    {
        ktCMemoryDC dc(item->hDC);
        dc.select(row_->handle());
        dc.fillRect(0, 0, kRowWidth, kRowHeight, kWhite);
        dc.drawLine(0, 16, kRowWidth, 16, kGrey);
        if (type) {
            const int symbol = type->mapSymbolCode(game->masterData(), false);
            // Each country has its own line in the symbol sheet, below a first line for no
            // country: country 0 reads from y 16, country 7 from y 128, and an index outside 0 to
            // 7 from y 0.
            const int rowY = country_ >= 0 && country_ < 8 ? 16 * (country_ + 1) : 0;
            if (HBITMAP sheet = game->picture(VNQCGame::PictureCategory).handle())
                dc.drawBitmapTransparent(0, 0, sheet, {16 * symbol, rowY, 16 * symbol + 16, rowY + 16}, kMagenta);
            const RowInk ink = inkOf(id);
            SetBkMode(dc.hdc, TRANSPARENT);
            SetTextColor(dc.hdc, ink == InkGrey ? kGrey : ink == InkRed ? kRed : kBlack);
            HGDIOBJ oldFont = SelectObject(dc.hdc, game->font(kListFont));
            // The name box ends where the price begins, so a long name is clipped and does not run
            // into the figures.
            RECT category{16, 1, 100, 15}, name{103, 1, priceLeft, 15}, price{priceLeft, 1, priceLeft + 68, 15};
            DrawTextA(dc.hdc, unitTypeName(type->code), -1, &category, DT_NOPREFIX | DT_SINGLELINE);
            DrawTextA(dc.hdc, fieldText(type->name, sizeof type->name).c_str(), -1, &name,
                      DT_NOPREFIX | DT_SINGLELINE);
            DrawTextA(dc.hdc, format("%6d", priceOf(id)).c_str(), -1, &price, DT_NOPREFIX | DT_SINGLELINE | DT_CENTER);
            SelectObject(dc.hdc, oldFont);
        }
        dc.drawLine(100, 0, 100, 16, kBlack);
        dc.drawLine(priceLeft + 4, 0, priceLeft + 4, 16, kBlack);
        const RECT& r = item->rcItem;
        // A selected row is copied inverted, so the row needs no second set of colours.
        BitBlt(item->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, dc.hdc, 0, 0,
               (item->itemState & ODS_SELECTED) ? NOTSRCCOPY : SRCCOPY);
        // GDI allows a bitmap in only one device context at a time. It is released here so that
        // the next row can select it again.
        dc.deselect();
    }
}

// ---- The storage list ----

VNQCStorageList::VNQCStorageList(ktCWindow* parent, int id, int x, int y, int width, int height, int country)
    : ktCControl("ListBox", parent, id,
                 WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT),
      country_(country)
{
    createAt({x, y, width, height});
    // Leaves room for the 32 pixel unit icon and one more pixel.
    SendMessageA(hwnd, LB_SETITEMHEIGHT, 0, 33);
}

int VNQCStorageList::rowCount() const { return static_cast<int>(SendMessageA(hwnd, LB_GETCOUNT, 0, 0)); }

// A row is a packed 32 bit value that is either a troop already stored or an order not yet carried
// out. Test it with isStored before using the matching accessors, because the two kinds pack
// different data.
uint32_t VNQCStorageList::item(int row) const
{
    return static_cast<uint32_t>(SendMessageA(hwnd, LB_GETITEMDATA, row, 0));
}

int VNQCStorageList::selectedIndex() const
{
    const LRESULT r = SendMessageA(hwnd, LB_GETCURSEL, 0, 0);
    return r == LB_ERR ? -1 : static_cast<int>(r);
}

void VNQCStorageList::onDrawItem(DRAWITEMSTRUCT* di)
{
    VNQCGame* game = theGame();
    if (!game || di->itemID == static_cast<UINT>(-1)) return;
    const RECT& r = di->rcItem;
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Drawn off screen and copied in one step. Unlike in the unit type list, the bitmap is made
    // anew for each row in the item's exact size.
    ktCBitmap rowImage(di->hDC, w, h);
    ktCMemoryDC dc(di->hDC);
    dc.select(rowImage.handle());
    dc.fillRect(0, 0, w, h, kWhite);
    SetBkMode(dc.hdc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc.hdc, game->font(kListFont));
    const uint32_t value = static_cast<uint32_t>(di->itemData);
    auto put = [&](const std::string& t, int left, int top, int right) {
        RECT box{left, top, right, top + 14};
        DrawTextA(dc.hdc, t.c_str(), -1, &box, DT_NOPREFIX | DT_SINGLELINE);
    };
    int unitTypeId = -1;
    if (VNQCStorageList::isStored(value)) {
        const int list = itemCountry(value), index = itemIndex(value);
        // The packed list and index are checked against the game's present troops before the
        // record is read. If the troop is not there, unitTypeId stays -1 and neither text nor icon
        // appears.
        if (list >= 0 && list < VNQCGame::kMapLists && index < game->troopCount(list)) {
            const TroopRecord& t = game->troop(list, index);
            unitTypeId = t.unitTypeId;
            // Stored troops are grey and orders black, which also tells the user which rows can be
            // cancelled.
            SetTextColor(dc.hdc, kGrey);
            put(fieldText(t.name, sizeof t.name), 36, 2, w - 2);
            if (t.flags & TroopInProduction) {
                put("生産中", 36, 17, 90);
                put(format("%3dﾀｰﾝ", t.productionTurnsLeft), 92, 17, 150);
            } else {
                put("収納中", 36, 17, 90);
            }
            put(format("%2d機", t.memberCount()), 160, 17, w - 2);
        }
    } else {
        unitTypeId = itemUnitType(value);
        if (const UnitTypeRecord* type = game->masterData().unitType(unitTypeId)) {
            SetTextColor(dc.hdc, kBlack);
            put(fieldText(type->name, sizeof type->name), 36, 2, w - 2);
            put("生産中", 36, 17, 90);
            if (game->rule(RuleProductionCount)) {
                // Under the quick production rule an order shows 1 turn while the game is in turn
                // 1; otherwise the type's own number is shown.
                const int turns =
                    game->rule(RuleFirstTurnQuickProduction) && game->progress().turn == 1 ? 1 : type->productionTurns();
                put(format("%3dﾀｰﾝ", turns), 92, 17, 150);
            }
            put(format("%2d機", itemMembers(value)), 160, 17, w - 2);
        }
    }
    SelectObject(dc.hdc, oldFont);
    if (unitTypeId >= 0 && game->hasTileSheets()) game->tileSheets().drawUnitIcon32(dc, 0, 0, country_, unitTypeId, 1);
    BitBlt(di->hDC, r.left, r.top, w, h, dc.hdc, 0, 0, (di->itemState & ODS_SELECTED) ? NOTSRCCOPY : SRCCOPY);
    dc.deselect();
}

// ---- The dialog ----

VNQCProductionDialog::VNQCProductionDialog(ktCWindow* owner, int col, int row)
    : ktCDialog(MAKEINTRESOURCEA(kProductionTemplate), owner, nullptr),
      game_(theGame()),
      col_(col),
      row_(row),
      country_(game_ ? game_->progress().currentCountry : 0),
      storage_(game_ && game_->rule(RuleStorage) != 0)
{
    // Storage and country are settled once, while the members are initialised, and the rest of the
    // dialog follows them. Without a game they fall back to no storage and country 0, and
    // onInitDialog creates no controls.
    declareGameDialogHabits(*this, [this] { end(0); }, game_, kGameTimer, nullptr);
    inputPause_ = std::make_unique<VNQCInputPause>();
}

VNQCProductionDialog::~VNQCProductionDialog()
{
    // The pause is held as long as the dialog exists and is released first, before the remaining
    // members are destroyed.
    inputPause_.reset();
}

HWND VNQCProductionDialog::makeStatic(int id, const char* text, int x, int y, int w, int h, DWORD align)
{
    HWND item = CreateWindowExA(0, "STATIC", text, WS_CHILD | WS_VISIBLE | SS_NOPREFIX | align, x, y, w, h, hwnd,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), theApp.instance, nullptr);
    // New controls do not take over the dialog's font by themselves, so it is read from the dialog
    // and passed on.
    SendMessageA(item, WM_SETFONT, SendMessageA(hwnd, WM_GETFONT, 0, 0), 0);
    return item;
}

HWND VNQCProductionDialog::makeButton(int id, const char* text, int x, int y, int w, int h)
{
    HWND item = CreateWindowExA(0, "BUTTON", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, x, y, w, h,
                                hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), theApp.instance, nullptr);
    SendMessageA(item, WM_SETFONT, SendMessageA(hwnd, WM_GETFONT, 0, 0), 0);
    return item;
}

// Fills the offer with the types that the country's production type allows, that can be produced
// at all and whose layer is open at this place. An invalid country leaves it empty.
void VNQCProductionDialog::buildList()
{
    unitTypes_.clear();
    if (!game_ || country_ < 0 || country_ >= 8) return;
    const auto* allowed = reinterpret_cast<const ProductionType*>(game_->countryProductionType(country_));
    // One bit per layer: a type on layer 3 is listed only if bit 3, value 8, is set.
    const uint16_t layers = game_->canProduceAt(col_, row_, country_, true, false);
    const VNQCMasterData& data = game_->masterData();
    auto producible = [&](const UnitTypeRecord* t) {
        // A unit type without members would make an empty troop and
        // divide its price by nothing.
        return t && t->enabled && (t->abilities & AbilityProducible) && t->formationSize > 0;
    };
    for (int id = 0; id <= kLastListedId; ++id) {
        const UnitTypeRecord* t = data.unitType(id);
        if (!allowed->has(id) || !producible(t) || !((layers >> t->layer()) & 1)) continue;
        unitTypes_.push_back(id);
        // A type that can transform is followed by its target form, so both can be ordered. The
        // target is not looked up in the country's production type; being allowed to build the
        // mobile form is enough.
        if (t->isMobileForm(data)) {
            const UnitTypeRecord* target = t->transformTargetType(data);
            if (target && (target->abilities & AbilityProducible) && target->formationSize > 0)
                unitTypes_.push_back(target->id);
        }
    }
}

// The order matters: the type list must be built before the list control, whose constructor reads
// it, and the controls must exist before the texts, the sort and the button states are set.
int VNQCProductionDialog::onInitDialog()
{
    const int W = storage_ ? 836 : 588, H = 322;
    setClientSize(hwnd, W, H);
    centreOverOwner(hwnd, theApp.mainWindow ? theApp.mainWindow->hwnd : (parent ? parent->hwnd : nullptr));
    RECT wr{};
    GetWindowRect(hwnd, &wr);
    moveIntoWorkArea(wr.left, wr.top, wr.right - wr.left, wr.bottom - wr.top, false, 1);
    if (!game_) return TRUE;

    CountryRecord& c = game_->country(country_);
    // Working copies for this dialog. With storage, orders change only these, so cancelling leaves
    // the game's own figures as they were.
    troopsInUse_ = game_->usedTroopCount(country_);
    productionCount_ = c.productionCount;
    funds_ = c.funds;
    const TerrainRecord& terrain = game_->effectiveTerrain(col_, row_);
    // Never more than kStorageRows, because packs_ keeps one entry per row and is indexed by it.
    capacity_ = std::clamp<int>(terrain.storage, 0, kStorageRows);
    // Six bits, one for each layer, all open. With stacking and no storage a new troop goes
    // straight onto the map, so only layers without a unit stay open: a unit on layer 3 leaves out
    // bit 8.
    layerMask_ = 0x3F;
    if (!storage_ && game_->rule(RuleStacking)) {
        layerMask_ = 0;
        for (int layer = 0; layer < kAltitudeLayers; ++layer)
            if (!game_->hasUnitAt(col_, row_, layer)) layerMask_ |= static_cast<uint16_t>(1u << layer);
    }

    new VNQCLabelledButton<VNQCButton96x20>(this, 0, CmdSortCategory, 12, 10, "兵器ﾀｲﾌﾟ");
    new VNQCLabelledButton<VNQCButton272x20>(this, 0, CmdSortName, 108, 10, "兵器名");
    new VNQCLabelledButton<VNQCButton68x20>(this, 0, CmdSortPrice, 380, 10, "価格");
    buildList();
    // Wide enough for the whole price column beside the scroll bar.
    list_ = new VNQCProductionList(this, CtlList, 8, 30, 462, 240, &unitTypes_, country_);
    list_->layerMask = layerMask_;
    list_->funds = funds_;
    // Equals the number createCountChoice selects at the start, so the first prices shown fit the
    // box.
    list_->count = 10;

    new VNQCTileImage32(this, CtlTile, 510, 8, col_, row_);
    makeStatic(CtlTerrainName, fieldText(terrain.name, sizeof terrain.name).c_str(), 464, 44, 124, 14, SS_CENTER);
    const FacilityRecord* facility = game_->facilityAt(col_, row_);
    if (facility && (terrain.category == kAirportCategory || terrain.category == kPortCategory))
        createLayerMarks(terrain, *facility);
    makeStatic(CtlRateLabel, "相場", 472, 196, 42, 14);
    // Without market prices there is no rate to show, and dashes take its place.
    makeStatic(CtlRate, game_->rule(RuleMarketPrices) ? format("%d%%", c.costPercent).c_str() : "--", 514, 196, 56, 14,
               SS_RIGHT);
    makeStatic(CtlFundsLabel, "軍資金", 472, 216, 42, 14);
    makeStatic(CtlFunds, "", 514, 216, 56, 14, SS_RIGHT);
    makeStatic(CtlTroopsLabel, "部隊数", 472, 236, 42, 14);
    makeStatic(CtlTroops, "", 514, 236, 56, 14, SS_RIGHT);
    if (game_->rule(RuleProductionLimit)) {
        makeStatic(CtlProducedLabel, "生産数", 472, 256, 42, 14);
        makeStatic(CtlProduced, "", 514, 256, 56, 14, SS_RIGHT);
    }
    if (storage_) createStorageColumn(facility);
    createCountChoice();
    makeButton(CmdDetail, "兵器詳細", W - 328, 290, 96, 24);
    // With storage, producing only queues an order and OK carries the orders out, so the produce
    // button sits in the middle column. Without storage it takes the place of OK and acts at once.
    if (storage_)
        makeButton(CmdOk, "OK", W - 216, 290, 96, 24);
    else
        makeButton(CmdProduce, "生産", W - 216, 290, 96, 24);
    makeButton(CmdCancel, "ｷｬﾝｾﾙ", W - 104, 290, 96, 24);
    refreshTexts();
    // Also latches the first heading and puts the focus on the list, so it needs both to exist.
    sortBy(CmdSortCategory, false);
    updateButtons();
    SetTimer(hwnd, kGameTimer, 100, nullptr);
    return TRUE;
}

// Which of the layers an airport or a port lets its troops be made for.
void VNQCProductionDialog::createLayerMarks(const TerrainRecord& terrain, const FacilityRecord& facility)
{
    // A restriction of 0 means no restriction, and every mark is a circle. Otherwise each layer
    // has its bit: a value of 4 at an airport gives a cross for 2 and a circle for 4.
    const int f = facility.layerRestriction;
    auto mark = [&](int bit) { return f == 0 || (f & bit) ? "○" : "×"; };
    if (terrain.category == kAirportCategory) {
        makeStatic(CtlLayerHigh, (std::string("高空:") + mark(2)).c_str(), 464, 62, 100, 14);
        makeStatic(CtlLayerLow, (std::string("低空:") + mark(4)).c_str(), 464, 78, 100, 14);
    } else {
        makeStatic(CtlLayerHigh, (std::string("海上:") + mark(16)).c_str(), 464, 62, 100, 14);
        makeStatic(CtlLayerLow, (std::string("海中:") + mark(32)).c_str(), 464, 78, 100, 14);
    }
}

// The troops stored in the facility, and the buttons that move troops in and out.
void VNQCProductionDialog::createStorageColumn(const FacilityRecord* facility)
{
    // Stored troops fill the first rows and later orders are appended after them, so one row
    // number serves both the list and packs_. Slots hold the list number plus one, 0 meaning
    // empty, hence the subtraction when a row is made.
    makeStatic(CtlStorageLabel, "収納部隊", 588, 8, 100, 14);
    storageList_ = new VNQCStorageList(this, CtlStorage, 588, 24, 244, 206, country_);
    if (facility)
        for (const FacilitySlot& slot : facility->slots)
            if (slot.listPlusOne != 0)
                SendMessageA(storageList_->hwnd, LB_ADDSTRING, 0,
                             static_cast<LPARAM>(VNQCStorageList::storedItem(slot.listPlusOne - 1, slot.troop)));
    // The buttons start disabled; updateButtons enables them once a fitting row is selected.
    EnableWindow(makeButton(CmdProduce, ">>生産>>", 478, 100, 96, 24), FALSE);
    EnableWindow(makeButton(CmdWithdraw, "<<取消<<", 478, 150, 96, 24), FALSE);
    makeStatic(CtlStorageCount, "", 762, 236, 70, 14);
    EnableWindow(makeButton(CmdChoosePack, "Pack選択", 588, 236, 96, 24), FALSE);
}

// How many to make, from 1 to 10 (10 chosen).
void VNQCProductionDialog::createCountChoice()
{
    makeStatic(CtlCountLabel, "生産機数", 478, 128, 54, 14);
    HWND count = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                                 534, 126, 50, 200, hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(CtlCount)),
                                 theApp.instance, nullptr);
    SendMessageA(count, WM_SETFONT, SendMessageA(hwnd, WM_GETFONT, 0, 0), 0);
    // The number is stored as item data, so currentCount does not rely on the position. Entry 9 is
    // the tenth, which is the number 10.
    for (int k = 1; k <= 10; ++k) {
        const LRESULT i = SendMessageA(count, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(format("%2d", k).c_str()));
        SendMessageA(count, CB_SETITEMDATA, i, k);
    }
    SendMessageA(count, CB_SETCURSEL, 9, 0);
}

// Falls back to 10, the initial choice, if the box is missing or has no selection.
int VNQCProductionDialog::currentCount() const
{
    HWND count = GetDlgItem(hwnd, CtlCount);
    const LRESULT i = count ? SendMessageA(count, CB_GETCURSEL, 0, 0) : CB_ERR;
    if (i == CB_ERR) return 10;
    return static_cast<int>(SendMessageA(count, CB_GETITEMDATA, i, 0));
}

// Shows the working copies, with the limits read from the game. Call it after each change to them:
// it also hands the funds to the list, where they decide which rows turn red.
void VNQCProductionDialog::refreshTexts()
{
    if (!game_) return;
    setText(hwnd, CtlFunds, format("%lld", static_cast<long long>(funds_)));
    setText(hwnd, CtlTroops, format("%d/%-3d", troopsInUse_, game_->troopSlotCount(country_)));
    setText(hwnd, CtlProduced, format("%d/%-3d", productionCount_, game_->country(country_).productionLimit));
    if (storageList_) setText(hwnd, CtlStorageCount, format("収納数 %d/%d", storageList_->rowCount(), capacity_));
    if (list_) {
        list_->funds = funds_;
        InvalidateRect(list_->hwnd, nullptr, FALSE);
    }
}

// Without storage only the produce button matters and the rest is skipped. Stored troops can be
// neither cancelled nor given a pack here, so both buttons need an order, and the pack button also
// a type with several packs.
void VNQCProductionDialog::updateButtons()
{
    if (!list_) return;
    if (HWND produce = GetDlgItem(hwnd, CmdProduce)) EnableWindow(produce, list_->selectedIndex() >= 0);
    if (!storageList_) return;
    const int row = storageList_->selectedIndex();
    const bool order = row >= 0 && !VNQCStorageList::isStored(storageList_->item(row));
    bool packs = false;
    if (order && game_)
        if (const UnitTypeRecord* t = game_->masterData().unitType(VNQCStorageList::itemUnitType(storageList_->item(row))))
            packs = t->hasSeveralPacks(game_->masterData());
    EnableWindow(GetDlgItem(hwnd, CmdWithdraw), order);
    EnableWindow(GetDlgItem(hwnd, CmdChoosePack), packs);
}

// Reorders unitTypes_ and then the list that draws from it. With reverse set nothing is compared;
// the present order is just turned round, so repeated presses of one heading switch between the
// two directions.
void VNQCProductionDialog::sortBy(int key, bool reverse)
{
    std::vector<TroopRef> refs(unitTypes_.begin(), unitTypes_.end());
    if (reverse) {
        std::reverse(refs.begin(), refs.end());
    } else {
        // The price comparator has no parameter for the count and reads this variable, so it must
        // be set before the sort starts.
        sortCount = list_ ? list_->count : 10;
        selectionSortTroopRefs(refs, key == CmdSortName ? beforeByName : key == CmdSortPrice ? beforeByPrice
                                                                                              : beforeByCategory);
    }
    unitTypes_.assign(refs.begin(), refs.end());
    sortKey_ = key;
    for (int head : {CmdSortCategory, CmdSortName, CmdSortPrice})
        if (HWND item = GetDlgItem(hwnd, head))
            if (auto* b = dynamic_cast<VNQCBitmapButton*>(ktCWindow::fromHandle(item))) {
                b->setLatched(head == key);
                InvalidateRect(item, nullptr, FALSE);
            }
    if (list_) {
        // Needed after the assignment above, so that the list is rebuilt and repainted from the
        // new order.
        list_->refill();
        SetFocus(list_->hwnd);
    }
}

void VNQCProductionDialog::warn(const char* text) { MessageBoxA(hwnd, text, "警告", MB_OK); }

// Checks selection, limits, layer and money in that order, then queues an order with storage or
// creates the troop without it. A type whose layer is closed gets no message; its row is already
// grey.
void VNQCProductionDialog::produceOrOrder()
{
    if (!game_ || !game_->isRunning() || !list_) return;
    const int t = list_->selectedUnitType();
    if (t < 0) {
        warn("生産する兵器を選択してください。");
    } else if (troopsInUse_ >= game_->troopSlotCount(country_) ||
               (game_->rule(RuleProductionLimit) && productionCount_ >= game_->country(country_).productionLimit)) {
        warn("これ以上部隊を生産できません。");
    } else if (const UnitTypeRecord* type = game_->masterData().unitType(t);
               type && ((layerMask_ >> type->layer()) & 1)) {
        // The count is cut to the formation size before pricing, so a choice of 10 for a formation
        // of 4 buys and charges 4.
        const int n = std::min<int>(currentCount(), type->formationSize);
        const int price = productionPrice(*game_, country_, t, n);
        if (price > funds_) {
            warn("兵器を購入するための軍資金が足りません。");
        } else if (storage_) {
            if (storageList_->rowCount() < capacity_) {
                // Read before the row is added: the list is not sorted, so the old row count is
                // the index of the new last row, and with it the place of its pack.
                const int row = storageList_->rowCount();
                SendMessageA(storageList_->hwnd, LB_ADDSTRING, 0,
                             static_cast<LPARAM>(VNQCStorageList::orderItem(n, t)));
                // Only the working copies move here, so the next order is checked against what the
                // earlier ones have already used up.
                ++troopsInUse_;
                ++productionCount_;
                funds_ -= price;
                // The pack an order starts with, limited to the last valid index. choosePack can
                // change it until the orders are carried out.
                packs_[row] = std::min<int>(type->initialPack, armamentPackCount - 1);
                refreshTexts();
            } else {
                warn("建物の最大収納数を超えるため生産できません。");
            }
        } else {
            // Returns the troop's index in the country's list, or a negative number if it could
            // not be created.
            const int index = game_->produceTroop(col_, row_, country_, t, n, false, -1);
            if (index < 0) {
                warn("この地点に兵器を生産することができませんでした。");
            } else {
                produced_ = index;
                const UnitTypeRecord* made = game_->masterData().unitType(game_->troop(country_, index).unitTypeId);
                if (made && made->hasSeveralPacks(game_->masterData())) {
                    VNQCArmChangeDialog choice(this, country_, index, -1);
                    // The choice is a modal dialog that handles messages while it is open, so the
                    // game is asked again whether it is still running before the troop is touched.
                    if (choice.run() == 1 && game_->isRunning())
                        game_->troop(country_, index).selectPack(game_->masterData(), choice.chosenPack());
                }
                end(1);
                // Returns at once, because the dialog has ended and its buttons need no more
                // updates.
                return;
            }
        }
    }
    updateButtons();
}

// Takes back an order not yet carried out, undoing row, pack, funds and counts together. Stored
// troops are left alone.
void VNQCProductionDialog::withdraw()
{
    if (!storageList_ || !game_) return;
    const int row = storageList_->selectedIndex();
    if (row < 0) {
        warn("生産を取り消す収納部隊を選択してください。");
        updateButtons();
        return;
    }
    const uint32_t value = storageList_->item(row);
    if (VNQCStorageList::isStored(value)) return;
    const int n = VNQCStorageList::itemMembers(value), t = VNQCStorageList::itemUnitType(value);
    SendMessageA(storageList_->hwnd, LB_DELETESTRING, row, 0);
    // The packs must move up with the rows. Removing row 2 puts the pack of row 3 in its place and
    // so on; the last entry is cleared.
    for (int k = row; k + 1 < kStorageRows; ++k) packs_[k] = packs_[k + 1];
    packs_[kStorageRows - 1] = 0;
    // The order holds the count already cut to the formation size, so the same function yields the
    // price that was charged, given an unchanged cost percent.
    funds_ += productionPrice(*game_, country_, t, n);
    --troopsInUse_;
    --productionCount_;
    refreshTexts();
    const int rows = storageList_->rowCount();
    // Keeps a row selected for further cancelling. After the last of five rows is removed, row 3
    // is chosen. LB_SETCURSEL sends no notification, so the buttons are updated by hand.
    if (rows > 0) SendMessageA(storageList_->hwnd, LB_SETCURSEL, std::min(row, rows - 1), 0);
    updateButtons();
}

void VNQCProductionDialog::choosePack()
{
    if (!storageList_ || !game_) return;
    const int row = storageList_->selectedIndex();
    if (row < 0 || row >= kStorageRows) return;
    const uint32_t value = storageList_->item(row);
    if (VNQCStorageList::isStored(value)) return;
    const int t = VNQCStorageList::itemUnitType(value);
    const UnitTypeRecord* type = game_->masterData().unitType(t);
    if (!type || !type->hasSeveralPacks(game_->masterData())) return;
    // An order has no troop yet, so the choice gets -1 for the country and the unit type in place
    // of a troop index, together with the pack chosen so far.
    VNQCArmChangeDialog choice(this, -1, t, packs_[row]);
    if (choice.run() == 1) packs_[row] = choice.chosenPack();
    // The game may have stopped while the choice was open; this dialog then closes as cancelled.
    if (!game_->isRunning()) end(0);
}

// Turns the queued orders into troops in the order of their rows. The list is not changed during
// the loop, so each row number still matches its entry in packs_.
void VNQCProductionDialog::produceOrders()
{
    if (!game_ || !game_->isRunning() || !storageList_) return;
    const int rows = storageList_->rowCount();
    for (int row = 0; row < rows; ++row) {
        const uint32_t value = storageList_->item(row);
        if (VNQCStorageList::isStored(value)) continue;
        const int index = game_->produceTroop(col_, row_, country_, VNQCStorageList::itemUnitType(value),
                                              VNQCStorageList::itemMembers(value), true, -1);
        // A refused order (a limit changed meanwhile) is left out.
        if (index >= 0 && row < kStorageRows) game_->troop(country_, index).selectPack(game_->masterData(), packs_[row]);
    }
    end(1);
}

int VNQCProductionDialog::onCommand(WindowMessage&, int id, int code)
{
    switch (id) {
    case CtlList:
        if (code == LBN_DBLCLK) produceOrOrder();
        else if (code == LBN_SELCHANGE) updateButtons();
        return 1;
    case CtlStorage:
        if (code == LBN_DBLCLK) withdraw();
        else if (code == LBN_SELCHANGE) updateButtons();
        return 1;
    case CtlCount:
        if (code == CBN_SELCHANGE && list_) {
            // A new count changes every price and with it the red rows, so the list is repainted
            // whatever the sort key is.
            list_->count = currentCount();
            sortCount = list_->count;
            // Only the price order depends on the count. With 10 chosen a large formation may be
            // dearer than a small one, and with 1 cheaper, so the rows are sorted again,
            // ascending.
            if (sortKey_ == CmdSortPrice) sortBy(CmdSortPrice, false);
            InvalidateRect(list_->hwnd, nullptr, FALSE);
        }
        return 1;
    case CmdSortCategory:
    case CmdSortName:
    case CmdSortPrice:
        // Pressing the heading already in use reverses the list; another heading sorts anew.
        sortBy(id, id == sortKey_);
        return 1;
    case CmdProduce:
        produceOrOrder();
        return 1;
    case CmdWithdraw:
        withdraw();
        return 1;
    case CmdChoosePack:
        choosePack();
        return 1;
    case CmdOk:
        produceOrders();
        return 1;
    case CmdDetail:
        if (list_ && list_->selectedUnitType() >= 0) {
            // Posted, so the main window deals with the request later and this handler returns
            // without waiting for it.
            if (theApp.mainWindow)
                PostMessageA(theApp.mainWindow->hwnd, WMUS_OPEN_WEAPONINFO, static_cast<WPARAM>(list_->selectedUnitType()), 0);
        } else {
            MessageBoxA(hwnd, "詳細を表示する兵器を選択してください。", "警告", MB_OK);
        }
        return 1;
    case CmdCancel:
    case IDCANCEL:
        end(0);
        return 1;
    default:
        return 0;
    }
}

