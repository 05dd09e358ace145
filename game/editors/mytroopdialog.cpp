/*
 * Runs the stored-troop dialog in two modes: registration takes surviving troops out of a running
 * game, confirmation lists the store for viewing and renaming. Troops flow from candidates_ to
 * shownReturning_ on one side and from store slots through storedList_ to shown_ on the other. The
 * list boxes hold bare rows, so drawRow looks each one up by its number and the vectors must stay
 * in step with them. Changes go straight into the game's store in memory, writeStore puts them on
 * disk, and closing reads the file back. The game's hard-rule flag selects which of two stores the
 * whole dialog works on.
 */
#include "game/editors/mytroopdialog.h"

#include "framework/dc.h"
#include "framework/error.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/sjistext.h"
#include "game/data/troopsort.h"
#include "game/data/trooproster.h"
#include "game/data/utility.h"
#include "game/data/vocabulary.h"
#include "game/editors/dialogcontrols.h"
#include "game/editors/labelledbuttons.h"
#include "game/editors/storedtroopsort.h"
#include "game/infowin/renamedialog.h"
#include "game/infowin/troopinfowindow.h"
#include "game/mapview/tilesheets.h"
#include "game/shell/bitmapbutton.h"
#include "game/shell/messagebox.h"
#include "game/shell/windowhelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kFont12 = 8;
// The high byte 2 is the one PALETTERGB sets, asking for the nearest palette entry on a palette
// display. kMagenta goes without it because it serves as the key colour for transparent drawing.
constexpr COLORREF kWhite = 0x02000000 | RGB(255, 255, 255);
constexpr COLORREF kHeading = 0x02000000 | RGB(255, 230, 150);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr int kListHeight = 360;
// The position is the layer number: the same index gives the filter bit in layerMask_, the
// button's offset from ItemFirstLayer and the summary column after the total.
constexpr const char* kLayerLabels[VNQCMyTroopDialog::kLayers] = {"超高空", "高空", "低空", "地上", "海上", "海中"};
constexpr const char* kSortLabels[4] = {"種", "経", "部隊名", "コスト"};

// ---- Sorting the roster ----

// The returning troops' comparators read the game that sorts (one sort at
// a time, on the dialog's thread).
struct SortStore {
    // Null outside a sort. returningTroop then finds no record, so the comparators cannot read an
    // old game.
    const VNQCGame* game = nullptr;
};
SortStore g_sort;

// The roster's sort buttons: kind, experience, name, cost.
constexpr int kRosterSortKeys[4] = {StoredSortKind, StoredSortLevel, StoredSortName, StoredSortCost};

// ---- Sorting the returning troops ----

// A returning troop is valid while it stands in its country's list, in
// use, present and not in production.
const TroopRecord* returningTroop(TroopRef ref)
{
    // The reference packs a country and a troop index. The record is looked up afresh on each
    // comparison, so a reference whose troop is gone becomes null instead of reading a stale
    // entry.
    const int country = troopRefList(ref), index = troopRefIndex(ref);
    if (!g_sort.game || country < 0 || country >= kCountryCount || index >= g_sort.game->troopCount(country)) return nullptr;
    const TroopRecord& t = g_sort.game->troop(country, index);
    if (!VNQCGame::isTroopPresent(t) || (t.flags & TroopInProduction)) return nullptr;
    return &t;
}

const UnitTypeRecord* typeOf(const TroopRecord& t) { return g_sort.game->masterData().unitType(t.unitTypeId); }

// The cost of one member: the unit price by the level's factor.
uint32_t memberCost(const TroopRecord& t)
{
    // An unknown unit type costs 0. The product is formed in 64 bits before the division, which
    // truncates: a price of 255 with a factor of 110 gives 28050 / 100 = 280.
    const UnitTypeRecord* type = typeOf(t);
    if (!type) return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(type->price) * experienceFactor(experienceLevelOf(t)) / 100);
}

// Compares two references by whatever key(record) returns. Passing the key as a callable lets
// kind, experience and cost share the handling of invalid troops and ties.
template <typename Key>
bool returningAscending(const TroopRef* a, const TroopRef* b, Key key, bool tieBySerial)
{
    const TroopRecord* x = returningTroop(*a);
    const TroopRecord* y = returningTroop(*b);
    // A valid troop goes before an invalid one. Two invalid ones give true in both directions,
    // which is not the strict ordering std::sort requires, so keep these comparators with
    // selectionSortTroopRefs.
    if (!x || !y) return x || !y;
    const auto kx = key(*x), ky = key(*y);
    // Equal keys fall through to the serial number, lower first, which gives troops of the same
    // kind or level a definite order.
    if (kx != ky || !tieBySerial) return kx < ky;
    return x->serial < y->serial;
}

bool returningBeforeByKind(const TroopRef* a, const TroopRef* b)
{
    // A troop whose unit type is unknown sorts as code 0.
    return returningAscending(a, b, [](const TroopRecord& t) { const UnitTypeRecord* type = typeOf(t); return type ? type->code : 0; }, true);
}
bool returningBeforeByExperience(const TroopRef* a, const TroopRef* b)
{
    return returningAscending(a, b, [](const TroopRecord& t) { return experienceLevelOf(t); }, true);
}
// Names have no tie-break, as in the roster.
bool returningBeforeByName(const TroopRef* a, const TroopRef* b)
{
    const TroopRecord* x = returningTroop(*a);
    const TroopRecord* y = returningTroop(*b);
    if (!x || !y) return x || !y;
    // lstrcmpA compares by the user's locale rules, not by byte value. Equal names give false both
    // ways.
    return lstrcmpA(x->name, y->name) < 0;
}
bool returningBeforeByCost(const TroopRef* a, const TroopRef* b)
{
    return returningAscending(a, b, [](const TroopRecord& t) { return memberCost(t); }, true);
}

// Indexed by the sort key 0 to 3, which is also the button's offset from ItemReturnSortKind. The
// order has to match kSortLabels and kRosterSortKeys.
constexpr TroopRefComparator kReturningComparators[4] = {returningBeforeByKind, returningBeforeByExperience,
                                                         returningBeforeByName, returningBeforeByCost};

}  // namespace


// ---- The list ----

VNQCMyTroopListBox::VNQCMyTroopListBox(VNQCMyTroopDialog* dialog, int id)
    : ktCControl("ListBox", dialog, id,
                 WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT |
                     LBS_DISABLENOSCROLL),
      dialog_(dialog),
      wheelMessage_(RegisterWindowMessageA("MSWHEEL_ROLLMSG"))
{
}

int VNQCMyTroopListBox::onMessage(WindowMessage& m)
{
    // Rows are painted over the piece of background that lies beneath them on the dialog.
    // Scrolling moves the old pixels along with that piece, so the whole list is repainted to put
    // the backdrop right.
    if (scrollsList(m, wheelMessage_)) InvalidateRect(hwnd, nullptr, FALSE);
    return ktCControl::onMessage(m);
}

// The dialog owns the vectors that say which troop a row stands for, so the drawing is done there.
void VNQCMyTroopListBox::onDrawItem(DRAWITEMSTRUCT* item) { dialog_->drawRow(item); }

// ---- The dialog ----

VNQCMyTroopDialog::VNQCMyTroopDialog(ktCWindow* owner)
    : ktCDialog(MAKEINTRESOURCEA(kTemplate), owner, nullptr),
      owner_(owner),
      strip_(loadEditorPicture("Q3-edit_btn.bmp"))
{
    habits.keepInWorkArea = true;
}

VNQCMyTroopDialog::~VNQCMyTroopDialog() = default;

// Read from the game each time and not kept. The flag must therefore hold still while the dialog
// is open, or slot numbers already collected would refer to the other store.
bool VNQCMyTroopDialog::hardRule() const
{
    VNQCGame* game = theGame();
    return game && game->isHdTroopGame();
}

// Without a game the capacity is 0, so stored() refuses every slot and the per-slot vectors come
// out empty.
int VNQCMyTroopDialog::capacity() const
{
    VNQCGame* game = theGame();
    if (!game) return 0;
    return hardRule() ? VNQCGame::hdTroopCapacity() : game->myTroopCapacity();
}

// Gives a pointer into the game's own store, not a copy: renaming and overwriting write through
// it. Null means no game or a slot outside 0 to capacity() - 1; the slot may still be unused, so
// callers test used as well.
StoredTroop* VNQCMyTroopDialog::stored(int slot) const
{
    VNQCGame* game = theGame();
    if (!game || slot < 0 || slot >= capacity()) return nullptr;
    return hardRule() ? &game->hdTroop(slot) : &game->myTroop(slot);
}

// Serves as the window caption, as the heading in confirmation mode and as the start of the
// closing question, so the text has to read well in front of "を終了します".
const char* VNQCMyTroopDialog::storeTitle() const
{
    if (registering()) return hardRule() ? "ハードルール用マイ部隊登録" : "マイ部隊登録";
    return hardRule() ? "ハードルール用マイ部隊確認" : "マイ部隊確認";
}

namespace {

// Where each layout puts its parts.
struct Layout {
    int width, height;
    int rosterLeft, listTop;
    // The area drawSummary wipes and redraws. Headings and row labels must lie outside it, because
    // they are drawn just once.
    RECT summary;
    // The total stands at summaryColumn0 and each layer 56 pixels further right. The shift is
    // added to the base rows at y 42 and 66.
    int summaryColumn0, summaryRowShift;
    int kindX, kindY, layerX, layerY, sortY;
};
// The last summary column is at 378 + 6 * 56 = 714 and its text ends at 732, inside the right edge
// of 736. The lower row runs from 66 to 78, above the bottom edge of 83.
constexpr Layout kRegisterLayout{744, 544, 372, 136, {344, 37, 736, 83}, 378, 0, 92, 32, 8, 60, 116};
// The confirmation strip stands 20 pixels lower than the registration one:
// its rows move by as much, so that both stay inside it.
constexpr Layout kConfirmLayout{472, 572, 12, 200, {68, 57, 460, 103}, 102, 20, 280, 12, 60, 126, 180};

const Layout& layoutOf(bool registering) { return registering ? kRegisterLayout : kConfirmLayout; }

}  // namespace

// Builds a mask with bit c set for each country whose troops may be registered. A result of 0
// means there is none, and onInitDialog then closes the dialog.
int VNQCMyTroopDialog::userCountryMask() const
{
    VNQCGame* game = theGame();
    if (!game) return 0;
    int mask = 0;
    if (game->isRunning() && game->isTransferredCampaign()) {
        const int player = game->campaignUserCountry();
        if (player < 0 || player >= kCountryCount) return 0;
        // The player's own country is in without further tests; allies must be present, in play
        // and within the victory-state limit. Player 0 with such an ally in country 1 gives 1 | 2
        // = 3.
        mask |= 1 << player;
        const uint8_t allies = game->country(player).allianceMask;
        for (int c = 0; c < kCountryCount; ++c) {
            const CountryRecord& r = game->country(c);
            if (r.control != ControlAbsent && r.inPlay == 1 && r.victoryState <= 100 && (allies & (1 << c))) mask |= 1 << c;
        }
        return mask;
    }
    // Outside a transferred campaign alliances do not count: each country under user control that
    // is still in play adds its own bit.
    for (int c = 0; c < kCountryCount; ++c) {
        const CountryRecord& r = game->country(c);
        if (r.control == ControlUser && r.inPlay == 1 && r.victoryState <= 100) mask |= 1 << c;
    }
    return mask;
}

// Gathers the candidates of each allowed country and clears their marks. It has to run before
// fillReturning, which merely filters candidates_. False means there is nothing to register.
bool VNQCMyTroopDialog::prepareReturning()
{
    VNQCGame* game = theGame();
    if (!game) return false;
    bool any = false;
    // Countries outside the mask keep an empty vector, for which returningMarked answers false.
    returnMarks_.assign(kCountryCount, {});
    for (int c = 0; c < kCountryCount; ++c) {
        candidates_[c].clear();
        if (!(countryMask_ & (1 << c))) continue;
        // One mark per troop index in the country's list, not per visible row, so marks survive
        // filtering and sorting.
        returnMarks_[c].assign(static_cast<size_t>(game->troopCount(c)), false);
        candidates_[c] = game->prepareReturningTroops(c);
        any = any || !candidates_[c].empty();
    }
    return any;
}

// The order matters. The kind list and sort buttons come first because the fill and sort methods
// read and latch them, the candidates and slots are collected before the lists are filled, and the
// summary comes last because it counts the collected slots.
int VNQCMyTroopDialog::onInitDialog()
{
    VNQCGame* game = theGame();
    const Layout& L = layoutOf(registering());
    loadBackgrounds();
    setClientSize(hwnd, L.width, L.height);
    centreOverOwner(hwnd, owner_ ? owner_->hwnd : nullptr);
    RECT frame{};
    GetWindowRect(hwnd, &frame);
    moveIntoWorkArea(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, false, 1);

    if (registering()) {
        // Registration takes the troops of a running game.
        countryMask_ = game && game->isRunning() ? userCountryMask() : 0;
        if (!countryMask_) {
            end(0);
            return TRUE;
        }
        // Takes the lowest country in the mask, as country_ is negative only until the first
        // match.
        for (int c = 0; c < kCountryCount; ++c)
            if (countryMask_ & (1 << c) && country_ < 0) country_ = c;
        // In a transferred campaign the player's own country is preselected, even when an ally has
        // a lower number.
        if (game->isRunning() && game->isTransferredCampaign()) country_ = game->campaignUserCountry();
        for (int c = 0; c < kCountryCount; ++c) {
            // The country number is folded into the control ID, and onCommand takes it out again
            // by subtracting ItemFirstCountry.
            auto* b = new VNQCEditButton20x16(this, c, ItemFirstCountry + c, 112 + 20 * c, 8);
            b->setLatched(c == country_);
            enableControl(b->hwnd, (countryMask_ & (1 << c)) != 0);
        }
    }
    createKindListAndSortButtons();
    // The candidates must be known here, before the troop lists are created, so that an empty
    // result can still close the dialog.
    if (registering() && !prepareReturning()) {
        end(0);
        return TRUE;
    }
    collectStored();
    createTroopListsAndButtons();
    drawHeadings();
    if (registering()) {
        fillReturning();
        // The first call latches the kind button. Before it latchedReturnSort_ is negative, so the
        // fill above leaves the troops in candidate order.
        sortReturningBy(SortKind, true);
    }
    fillRoster();
    // Sorting after the fill is enough: it changes the order of shown_ but not the number of rows,
    // and the rows are looked up when drawn.
    sortBy(SortKind, true);
    updateButtons();
    drawSummary();
    SetWindowTextA(hwnd, storeTitle());
    nameChanged_ = false;
    return TRUE;
}

// Registration in a transferred campaign shows the second part of its picture.
void VNQCMyTroopDialog::loadBackgrounds()
{
    VNQCGame* game = theGame();
    if (registering()) {
        // The two parts lie one above the other in the picture file, each kRegisterHeight tall, so
        // the second starts at that height.
        pictureTop_ = game && game->isRunning() && game->isTransferredCampaign() ? kRegisterHeight : 0;
        const RECT part{0, pictureTop_, kRegisterWidth, pictureTop_ + kRegisterHeight};
        // A failed load is swallowed: the error, thrown by pointer, is deleted and null returned.
        // The dialog then works without a picture, which is why the drawing code tests background_
        // first.
        const auto loadPart = [&] {
            try {
                auto bitmap = std::make_unique<ktCBitmap>();
                bitmap->loadFilePart(dataPath("regist_bg.bmp", DataFolderBitmap).c_str(), part.left, part.top, part.right,
                                     part.bottom);
                return bitmap;
            } catch (ktCError* e) {
                delete e;
                return std::unique_ptr<ktCBitmap>();
            }
        };
        // Two copies are needed. Headings and figures are drawn into background_, while clean_
        // stays untouched to wipe old figures with.
        background_ = loadPart();
        clean_ = loadPart();
    } else {
        background_ = loadEditorPicture("regist_bg2.bmp");
        clean_ = loadEditorPicture("regist_bg2.bmp");
    }
}

// Also makes the sort buttons: one set over the roster, and in registration mode a second set over
// the returning troops.
void VNQCMyTroopDialog::createKindListAndSortButtons()
{
    VNQCGame* game = theGame();
    const Layout& L = layoutOf(registering());
    HWND kinds = makeDropList(this, ItemKind, L.kindX, L.kindY, 180, 160, editorFont(kFont12));
    if (kinds) {
        SetWindowLongA(kinds, GWL_EXSTYLE, GetWindowLongA(kinds, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
        // Item data 0 stands for every kind, which passesFilters lets through without looking at
        // the unit code.
        addListEntry(kinds, "全兵器タイプ", 0);
        for (int k = 0; k <= 56; ++k) {
            if (k == UnitCodeWarhead || k == UnitCodeHeadquarters || !isUnitTypeListed(k, game ? game->playMode() : PlayNormal)) continue;
            // The code is stored plus one to keep code 0 apart from the entry for all kinds: code
            // 4 is stored as 5, and passesFilters compares with type->code + 1.
            addListEntry(kinds, unitTypeName(k), k + 1);
        }
        SendMessageA(kinds, CB_SETCURSEL, 0, 0);
    }
    // Offsets that put each button over its column in drawRow, where the symbol starts at 8, the
    // level badge at 40, the name at 66 and the cost at 266.
    static const int sortXs[4] = {0, 32, 64, 264};
    for (int s = 0; s < 4; ++s) {
        if (registering())
            new VNQCLabelledButton<VNQCMyTroopButton>(this, 14 + s, ItemReturnSortKind + s, 12 + sortXs[s], L.sortY,
                                                      kSortLabels[s]);
        new VNQCLabelledButton<VNQCMyTroopButton>(this, 14 + s, ItemSortKind + s, L.rosterLeft + sortXs[s], L.sortY,
                                                  kSortLabels[s]);
    }
}

void VNQCMyTroopDialog::createTroopListsAndButtons()
{
    const Layout& L = layoutOf(registering());
    // The scroll bar's width is added so that a row keeps its full kRowWidth. LBS_DISABLENOSCROLL
    // keeps the bar in place even for a short list, so the width does not change.
    const int listWidth = VNQCMyTroopListBox::kRowWidth + GetSystemMetrics(SM_CXVSCROLL);
    for (int id : {static_cast<int>(ItemReturning), static_cast<int>(ItemRoster)}) {
        if (id == ItemReturning && !registering()) continue;
        auto* list = new VNQCMyTroopListBox(this, id);
        const int left = id == ItemReturning ? 12 : L.rosterLeft;
        // If the window cannot be created the object is deleted here. Later code finds the list
        // through GetDlgItem and copes with null.
        if (list->createAt(ControlPlace{left, L.listTop, listWidth, kListHeight})) {
            SendMessageA(list->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(editorFont(kFont12)), FALSE);
            SendMessageA(list->hwnd, LB_SETITEMHEIGHT, 0, VNQCMyTroopListBox::kRowHeight);
        } else {
            delete list;
        }
    }
    if (registering()) {
        new VNQCLabelledButton<VNQCMyTroopButton>(this, 6, ItemRegister, 120, 504, "登録");
        new VNQCLabelledButton<VNQCMyTroopButton>(this, 12, ItemDetails, 296, 504, "詳細");
        new VNQCLabelledButton<VNQCMyTroopButton>(this, 7, ItemRemove, 408, 504, "削除/戻す");
        new VNQCLabelledButton<VNQCMyTroopButton>(this, 9, ItemSave, 520, 504, "保存");
        new VNQCLabelledButton<VNQCMyTroopButton>(this, 10, ItemClose, 632, 504, "閉じる");
    } else {
        new VNQCLabelledButton<VNQCMyTroopButton>(this, 13, ItemRename, 364, 448, "名前変更");
        new VNQCLabelledButton<VNQCMyTroopButton>(this, 12, ItemDetails, 364, 488, "詳細");
        new VNQCLabelledButton<VNQCMyTroopButton>(this, 11, ItemClose, 364, 528, "閉じる");
    }
    for (int layer = 0; layer < kLayers; ++layer) {
        auto* b = new VNQCLabelledButton<VNQCMyTroopButton>(this, layer, ItemFirstLayer + layer, L.layerX + 44 * layer,
                                                            L.layerY, kLayerLabels[layer]);
        // The layer buttons start pressed. From then on onCommand sets each latch from the
        // matching bit of layerMask_.
        b->setLatched(true);
    }
}

// Builds storedList_ as the numbers of the used slots, in slot order. It also resets the marks, so
// it belongs at the start of a session and not after each change.
void VNQCMyTroopDialog::collectStored()
{
    storedList_.clear();
    // Marks and origins are indexed by slot, not by row. An origin of {-1, -1} means the slot was
    // not filled from a returning troop in this session.
    rosterMarks_.assign(static_cast<size_t>(capacity()), false);
    rosterFrom_.assign(static_cast<size_t>(capacity()), ReturningTroop{-1, -1});
    for (int i = 0; i < capacity(); ++i)
        if (const StoredTroop* t = stored(i); t && t->used == 1) storedList_.push_back(i);
}

namespace {

// Shared by both lists. An unknown unit type counts as layer 0 and passes only when no particular
// kind is chosen. A mask of 9 (bits 0 and 3) lets layers 0 and 3 through.
bool passesFilters(const UnitTypeRecord* type, int layerMask, LPARAM kind)
{
    const int layer = type ? type->layer() : 0;
    if (!(layerMask & (1 << layer))) return false;
    return kind == 0 || (type && kind == type->code + 1);
}

// Gives the list box as many rows as the vector has entries. The reset also drops the selection
// without a notification, so callers have to run updateButtons afterwards.
void refillListBox(HWND list, size_t rows)
{
    if (!list) return;
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    // The list is owner-drawn and has no LBS_HASSTRINGS, so the argument is kept as item data and
    // not read as text. drawRow goes by the row number alone.
    for (size_t i = 0; i < rows; ++i) SendMessageA(list, LB_ADDSTRING, 0, static_cast<LPARAM>(i + 1));
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, FALSE);
}

}  // namespace

// Rebuilds shown_ from storedList_ with the current layer and kind filters. Call it after any
// change to either, since the rows on screen follow shown_.
void VNQCMyTroopDialog::fillRoster()
{
    VNQCGame* game = theGame();
    const LPARAM kind = selectedListData(GetDlgItem(hwnd, ItemKind), 0);
    shown_.clear();
    for (int slot : storedList_) {
        const StoredTroop* t = stored(slot);
        if (!t || !game || !passesFilters(game->masterData().unitType(t->unitTypeId), layerMask_, kind)) continue;
        shown_.push_back(slot);
    }
    // Sorting again with the latched key keeps the user's choice, but a list that had been
    // reversed returns to the plain order.
    if (latchedSort_ >= 0) sortBy(latchedSort_, true);
    refillListBox(GetDlgItem(hwnd, ItemRoster), shown_.size());
}

// Rebuilds the list for the chosen country alone. Troops already registered stay in it, and
// drawRow greys them.
void VNQCMyTroopDialog::fillReturning()
{
    VNQCGame* game = theGame();
    const LPARAM kind = selectedListData(GetDlgItem(hwnd, ItemKind), 0);
    shownReturning_.clear();
    if (game && country_ >= 0 && country_ < kCountryCount)
        for (TroopRef ref : candidates_[country_]) {
            const TroopRecord& t = game->troop(troopRefList(ref), troopRefIndex(ref));
            if (passesFilters(game->masterData().unitType(t.unitTypeId), layerMask_, kind)) shownReturning_.push_back(ref);
        }
    if (latchedReturnSort_ >= 0) sortReturningBy(latchedReturnSort_, true);
    refillListBox(GetDlgItem(hwnd, ItemReturning), shownReturning_.size());
}

namespace {

// Makes the four sort buttons act as a group with just one pressed. A control that does not exist,
// or is no bitmap button, is passed over.
void latchOne(HWND dialog, int firstId, int key)
{
    for (int s = 0; s < 4; ++s)
        if (HWND b = GetDlgItem(dialog, firstId + s))
            if (auto* button = dynamic_cast<VNQCBitmapButton*>(ktCWindow::fromHandle(b))) {
                button->setLatched(s == key);
                InvalidateRect(b, nullptr, FALSE);
            }
}

}  // namespace

// Used in two ways. A click passes resort = false, so a second click on the latched key reverses
// the order and a third turns it back. Refilling passes true, which sorts anew.
void VNQCMyTroopDialog::sortBy(int key, bool resort)
{
    if (key < 0 || key > 3) return;
    if (!resort && key == latchedSort_) {
        std::reverse(shown_.begin(), shown_.end());
    } else {
        latchedSort_ = key;
        latchOne(hwnd, ItemSortKind, key);
        // sortStoredSlots works on a vector of TroopRef, so the slot numbers are carried through
        // that type and copied back in their new order.
        std::vector<TroopRef> refs(shown_.begin(), shown_.end());
        if (VNQCGame* game = theGame()) sortStoredSlots(*game, refs, kRosterSortKeys[key]);
        shown_.assign(refs.begin(), refs.end());
    }
    if (HWND list = GetDlgItem(hwnd, ItemRoster)) {
        InvalidateRect(list, nullptr, FALSE);
        // The focus goes to the roster after every call, including those made by fillRoster.
        SetFocus(list);
    }
}

void VNQCMyTroopDialog::sortReturningBy(int key, bool resort)
{
    if (key < 0 || key > 3) return;
    if (!resort && key == latchedReturnSort_) {
        std::reverse(shownReturning_.begin(), shownReturning_.end());
    } else {
        latchedReturnSort_ = key;
        latchOne(hwnd, ItemReturnSortKind, key);
        // The comparators receive nothing but two references, so the game reaches them through
        // g_sort. It must be set before the sort and is cleared straight after, or they would
        // treat every troop as invalid.
        g_sort = SortStore{theGame()};
        selectionSortTroopRefs(shownReturning_, kReturningComparators[key]);
        g_sort = SortStore{};
    }
    if (HWND list = GetDlgItem(hwnd, ItemReturning)) InvalidateRect(list, nullptr, FALSE);
}

// Unpacks the visible returning troops into country and index pairs, in the order shown.
std::vector<VNQCMyTroopDialog::ReturningTroop> VNQCMyTroopDialog::shownReturning() const
{
    std::vector<ReturningTroop> out;
    for (TroopRef ref : shownReturning_) out.push_back({troopRefList(ref), troopRefIndex(ref)});
    return out;
}

// Says whether a troop was registered in this session. Indices out of range answer false, so
// callers need not check them first.
bool VNQCMyTroopDialog::returningMarked(int country, int index) const
{
    if (country < 0 || country >= static_cast<int>(returnMarks_.size())) return false;
    const auto& marks = returnMarks_[static_cast<size_t>(country)];
    return index >= 0 && index < static_cast<int>(marks.size()) && marks[static_cast<size_t>(index)];
}

bool VNQCMyTroopDialog::rosterMarked(int slot) const
{
    return slot >= 0 && slot < static_cast<int>(rosterMarks_.size()) && rosterMarks_[static_cast<size_t>(slot)];
}

// Ignores the current country and any outside the mask. Only the returning troops depend on the
// country, so the roster is left alone.
void VNQCMyTroopDialog::chooseCountry(int country)
{
    if (country == country_ || country < 0 || country >= kCountryCount || !(countryMask_ & (1 << country))) return;
    country_ = country;
    for (int c = 0; c < kCountryCount; ++c)
        if (auto* b = dynamic_cast<VNQCBitmapButton*>(ktCWindow::fromHandle(GetDlgItem(hwnd, ItemFirstCountry + c)))) {
            b->setLatched(c == country_);
            InvalidateRect(b->hwnd, nullptr, FALSE);
        }
    fillReturning();
    updateButtons();
}

std::vector<int> VNQCMyTroopDialog::selectedRows(int id) const
{
    std::vector<int> rows;
    HWND list = GetDlgItem(hwnd, id);
    if (!list) return rows;
    // The count is LB_ERR, which is negative, if the list refuses the question; that is treated
    // like an empty selection.
    const int count = static_cast<int>(SendMessageA(list, LB_GETSELCOUNT, 0, 0));
    if (count <= 0) return rows;
    rows.resize(static_cast<size_t>(count));
    // The vector is cut to the number of rows actually copied, and an error result leaves it
    // empty.
    const int got = static_cast<int>(SendMessageA(list, LB_GETSELITEMS, count, reinterpret_cast<LPARAM>(rows.data())));
    rows.resize(static_cast<size_t>(std::max(0, got)));
    return rows;
}

// Works out each button's state from the current selection. Neither refilling nor removing rows
// does this, so it has to be called after both.
void VNQCMyTroopDialog::updateButtons()
{
    const std::vector<int> roster = selectedRows(ItemRoster);
    if (registering()) {
        const std::vector<int> returning = selectedRows(ItemReturning);
        // Troops already registered do not count, because registerSelected skips them.
        int unmarked = 0;
        for (int row : returning) {
            if (row >= static_cast<int>(shownReturning_.size())) continue;
            const TroopRef ref = shownReturning_[static_cast<size_t>(row)];
            unmarked += returningMarked(troopRefList(ref), troopRefIndex(ref)) ? 0 : 1;
        }
        // The whole selection must fit. With 98 of 100 slots used, two unmarked troops enable the
        // button and three (101) disable it. A troop that would overwrite its twin counts like a
        // new one.
        enableControl(GetDlgItem(hwnd, ItemRegister),
                      unmarked > 0 && unmarked + static_cast<int>(storedList_.size()) <= capacity());
        enableControl(GetDlgItem(hwnd, ItemRemove), !roster.empty());
        enableControl(GetDlgItem(hwnd, ItemSave), modified_);
    } else {
        enableControl(GetDlgItem(hwnd, ItemRename), !roster.empty());
    }
    enableControl(GetDlgItem(hwnd, ItemDetails), !roster.empty() && roster.front() < static_cast<int>(shown_.size()));
}

// Counts storedList_ and not shown_, so the totals do not move with the filters.
VNQCMyTroopDialog::Summary VNQCMyTroopDialog::summary() const
{
    Summary s;
    VNQCGame* game = theGame();
    if (!game) return s;
    for (int slot : storedList_) {
        const StoredTroop* t = stored(slot);
        if (!t || t->used != 1) continue;
        const long long cost = t->cost(game->masterData());
        const UnitTypeRecord* type = game->masterData().unitType(t->unitTypeId);
        // The clamp keeps the index inside the layer arrays. An unknown type is counted under
        // layer 0.
        const int layer = type ? std::clamp(type->layer(), 0, kLayers - 1) : 0;
        ++s.count;
        s.cost += cost;
        ++s.layerCount[layer];
        s.layerCost[layer] += cost;
    }
    return s;
}

// Draws the fixed texts into background_ itself, once, so that painting is a plain copy. It runs
// before drawSummary, whose wiped area leaves these texts untouched.
void VNQCMyTroopDialog::drawHeadings()
{
    if (!background_) return;
    const Layout& L = layoutOf(registering());
    HDC screen = GetDC(hwnd);
    ktCMemoryDC memory(screen);
    // GDI allows a bitmap in one device context at a time, so background_ must not be selected
    // elsewhere while this runs.
    memory.select(background_->handle());
    HDC dc = memory.hdc;
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc, editorFont(kFont12));
    const auto text = [&](const char* t, int left, int top, int right, UINT align) {
        RECT r{left, top, right, top + 12};
        DrawTextA(dc, t, -1, &r, align | DT_SINGLELINE | DT_NOPREFIX);
    };
    SetTextColor(dc, kHeading);
    if (registering()) {
        text("国", 12, 10, 104, DT_LEFT);
        text("種類", 12, 36, 84, DT_LEFT);
        text("帰還部隊", 12, 100, 200, DT_LEFT);
        text("マイ部隊", L.rosterLeft, 100, L.rosterLeft + 200, DT_LEFT);
    } else {
        SetTextColor(dc, kWhite);
        text(storeTitle(), 12, 14, 260, DT_LEFT);
        SetTextColor(dc, kHeading);
        text("種類", 228, 14, 276, DT_RIGHT);
        text("表示", 12, 132, 56, DT_LEFT);
    }
    // Over the summary's columns, and beside its two rows.
    const int headTop = registering() ? 22 : 42;
    // Column 0 is the total and column i shows layer i - 1. The right edge is x + 18, as in
    // drawSummary, so headings line up with the figures: in registration the total's heading spans
    // 348 to 396.
    for (int i = 0; i < 7; ++i) {
        const int x = L.summaryColumn0 + 56 * i;
        text(i == 0 ? "合計" : kLayerLabels[i - 1], x - 30, headTop, x + 18, DT_RIGHT);
    }
    if (!registering()) {
        text("部隊数", 12, 42 + L.summaryRowShift, 66, DT_LEFT);
        text("コスト", 12, 66 + L.summaryRowShift, 66, DT_LEFT);
    }
    // The font is selected out again before the memory context goes away, so it is not left bound
    // to it.
    SelectObject(dc, oldFont);
    ReleaseDC(hwnd, screen);
}

void VNQCMyTroopDialog::drawSummary()
{
    if (!background_) return;
    const Layout& L = layoutOf(registering());
    HDC screen = GetDC(hwnd);
    ktCMemoryDC memory(screen);
    memory.select(background_->handle());
    HDC dc = memory.hdc;
    ktCDC canvas(dc);
    // Without this wipe the new figures would be drawn on top of the old ones. The headings
    // survive because they end above the area: at y 34 against 37 in registration, and at 54
    // against 57 in confirmation.
    if (clean_) canvas.drawBitmap(L.summary.left, L.summary.top, clean_->handle(), L.summary);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kWhite);
    HGDIOBJ oldFont = SelectObject(dc, editorFont(kFont12));
    const Summary s = summary();
    const auto text = [&](const std::string& t, int left, int top, int right) {
        RECT r{left, top, right, top + 12};
        DrawTextA(dc, t.c_str(), -1, &r, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
    };
    for (int i = 0; i < 7; ++i) {
        const int x = L.summaryColumn0 + 56 * i;
        const int top1 = 42 + L.summaryRowShift, top2 = 66 + L.summaryRowShift;
        // The first column pairs the number of stored troops with the capacity and puts their
        // total cost below it.
        if (i == 0) {
            text(formatText("%3d/%d", s.count, capacity()), x - 24, top1, x + 18);
            text(formatText("%8lld", s.cost), x - 30, top2, x + 18);
        } else {
            text(formatText("%3d", s.layerCount[i - 1]), x, top1, x + 18);
            text(formatText("%8lld", s.layerCost[i - 1]), x - 30, top2, x + 18);
        }
    }
    SelectObject(dc, oldFont);
    ReleaseDC(hwnd, screen);
    // Only the summary is invalidated; WM_PAINT then copies the changed part of background_ to the
    // screen.
    InvalidateRect(hwnd, &L.summary, FALSE);
}

// Composes a row off screen and presents it in one go, which avoids flicker. The row number leads
// through shownReturning_ or shown_ to the record; a row with no valid record shows just its
// backdrop.
void VNQCMyTroopDialog::drawRow(DRAWITEMSTRUCT* item)
{
    // Windows sends item -1 for an empty list that has the focus, and there is no troop to look up
    // then.
    if (item->itemID == static_cast<UINT>(-1)) return;
    const Layout& L = layoutOf(registering());
    const bool returning = static_cast<int>(item->CtlID) == ItemReturning;
    const int w = VNQCMyTroopListBox::kRowWidth, h = VNQCMyTroopListBox::kRowHeight;
    HDC target = item->hDC;
    VNQCRowCanvas canvas(target, w, h);
    HDC dc = canvas.dc();
    ktCDC compose(dc);
    compose.fillRect(0, 0, w, h, RGB(0, 0, 0));
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    const int rowTop = item->rcItem.top;
    const int left = returning ? 12 : L.rosterLeft;
    if (selected && strip_) {
        compose.drawBitmap(0, 0, strip_->handle(), {0, 428, w, 428 + h});
    } else if (background_) {
        // Copies the part of the background that lies under the row, so the list looks
        // transparent. In registration a row whose top is at 36 takes the picture from y 136 + 36
        // = 172.
        compose.drawBitmap(0, 0, background_->handle(), {left, rowTop + L.listTop, left + w, rowTop + L.listTop + h});
    }
    VNQCGame* game = theGame();
    const int row = static_cast<int>(item->itemID);
    std::string name;
    long long cost = 0;
    int unitTypeId = -1, level = 0, symbolRow = 0;
    bool marked = false, valid = false;
    if (game && returning && row < static_cast<int>(shownReturning_.size())) {
        const TroopRef ref = shownReturning_[static_cast<size_t>(row)];
        const int c = troopRefList(ref), i = troopRefIndex(ref);
        if (i < game->troopCount(c) && VNQCGame::isTroopPresent(game->troop(c, i))) {
            const TroopRecord& t = game->troop(c, i);
            const UnitTypeRecord* type = game->masterData().unitType(t.unitTypeId);
            valid = true;
            name = fieldText(t.name, sizeof t.name);
            unitTypeId = t.unitTypeId;
            level = experienceLevelOf(t);
            // Row 0 of the symbol sheet belongs to troops without a country, as in the roster, so
            // country c uses row c + 1.
            symbolRow = c + 1;
            // The cost of the whole troop, divided last to keep precision: factor 110, 5 members
            // and price 200 give 110000 / 100 = 1100. The sort by cost compares memberCost, which
            // is for a single member.
            cost = type ? static_cast<long long>(experienceFactor(level)) * t.memberCount() * type->price / 100 : 0;
            marked = returningMarked(c, i);
        }
    } else if (game && !returning && row < static_cast<int>(shown_.size())) {
        const int slot = shown_[static_cast<size_t>(row)];
        if (const StoredTroop* t = stored(slot); t && t->used == 1) {
            valid = true;
            name = fieldText(t->name, sizeof t->name);
            unitTypeId = t->unitTypeId;
            level = experienceLevel(t->experience);
            cost = t->cost(game->masterData());
            marked = rosterMarked(slot);
        }
    }
    if (valid) {
        const UnitTypeRecord* type = game->masterData().unitType(static_cast<uint16_t>(unitTypeId));
        if (HBITMAP symbols = game->picture(VNQCGame::PictureCategory).handle(); symbols && type) {
            const int column = 16 * type->mapSymbolCode(game->masterData(), false);
            compose.drawBitmapTransparent(8, 1, symbols, {column, 16 * symbolRow, column + 16, 16 * symbolRow + 16},
                                          kMagenta);
        }
        // The badges lie side by side with the highest level leftmost: level 0 is cut from x 320
        // and level 5 from x 240. The clamp keeps the source inside these six.
        level = std::clamp(level, 0, 5);
        if (HBITMAP badges = game->picture(VNQCGame::PictureInfoButtons).handle())
            compose.drawBitmapTransparent(40, 1, badges, {320 - 16 * level, 54, 336 - 16 * level, 70}, kMagenta);
        SetBkMode(dc, TRANSPARENT);
        COLORREF ink = kWhite;
        // Grey means a returning troop that is already registered; cyan means a roster entry that
        // came from one in this session.
        if (marked) ink = returning ? (0x02000000 | RGB(128, 128, 128)) : (0x02000000 | RGB(0, 255, 255));
        SetTextColor(dc, ink);
        HGDIOBJ oldFont = SelectObject(dc, editorFont(kFont12));
        RECT r{66, 3, 266, 15};
        DrawTextA(dc, name.c_str(), -1, &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        r = {266, 3, 310, 15};
        DrawTextA(dc, formatText("%6lld", cost).c_str(), -1, &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, oldFont);
    }
    canvas.present(item->rcItem.left, rowTop);
}

// Opens the information window on the first selected troop and lets it step through the others in
// the order of the list.
void VNQCMyTroopDialog::showDetails()
{
    // Only the roster exists in confirmation mode, so it is the focus list
    // before any selection changed.
    const int list = focusList_ >= 0 ? focusList_ : (registering() ? -1 : ItemRoster);
    if (list < 0) return;
    const std::vector<int> rows = selectedRows(list);
    if (rows.empty()) return;
    const size_t first = static_cast<size_t>(rows.front());
    std::vector<int> order;
    // With kStoredCountry the index is a store slot; with a real country it is a position in that
    // country's troop list.
    int country = VNQCTroopInfoWindow::kStoredCountry, index = -1;
    if (list == ItemRoster) {
        if (first >= shown_.size()) return;
        index = shown_[first];
        order = shown_;
    } else {
        if (first >= shownReturning_.size()) return;
        country = country_;
        index = troopRefIndex(shownReturning_[first]);
        // The indices alone are enough, because every visible returning troop belongs to country_.
        for (TroopRef ref : shownReturning_) order.push_back(troopRefIndex(ref));
    }
    VNQCTroopInfoWindow window(this, country, index, false);
    window.setSteppingOrder(std::move(order));
    window.run();
}

// Renames the row with the caret, not the whole selection. The new name goes straight into the
// store in memory, and nameChanged_ makes closing offer to save it.
void VNQCMyTroopDialog::renameSelected()
{
    HWND list = GetDlgItem(hwnd, ItemRoster);
    const int caret = list ? static_cast<int>(SendMessageA(list, LB_GETCARETINDEX, 0, 0)) : -1;
    if (caret < 0 || caret >= static_cast<int>(shown_.size())) return;
    StoredTroop* t = stored(shown_[static_cast<size_t>(caret)]);
    if (!t || t->used != 1) return;
    HWND main = owner_ ? owner_->hwnd : nullptr;
    // The main window is held disabled while the rename dialog runs and enabled again only if it
    // was enabled before, so a window that was already blocked stays blocked.
    const bool mainWasEnabled = main && IsWindowEnabled(main);
    if (main) EnableWindow(main, FALSE);
    const bool renamed = renameStoredTroop(this, *t);
    if (main && mainWasEnabled) EnableWindow(main, TRUE);
    if (!renamed) return;
    InvalidateRect(list, nullptr, FALSE);
    SetFocus(list);
    nameChanged_ = true;
}

// ---- Registration ----

std::vector<std::int64_t> VNQCMyTroopDialog::identitiesInUse() const
{
    // Collected anew for each registration, so identities given to troops earlier in the same
    // batch are included.
    std::vector<std::int64_t> ids;
    for (int slot : storedList_)
        if (const StoredTroop* t = stored(slot); t && t->used == 1) ids.push_back(t->id);
    return ids;
}

// Makes an identity from the local time written as decimal digits: hour 14, minute 7 and second 9
// end it in 140709. The LL factors are needed because the value far exceeds 32 bits.
std::int64_t VNQCMyTroopDialog::newTroopIdentity(const std::vector<std::int64_t>& inUse)
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    std::int64_t id = now.wYear * 10000000000LL + now.wMonth * 100000000LL + now.wDay * 1000000LL +
                      now.wHour * 10000LL + now.wMinute * 100LL + now.wSecond;
    while (std::find(inUse.begin(), inUse.end(), id) != inUse.end()) ++id;
    return id;
}

StoredTroop VNQCMyTroopDialog::makeStoredTroop(const TroopRecord& troop, const std::vector<std::int64_t>& inUse,
                                               int freeSlot)
{
    // Starts from zero, so any field not set below stays 0.
    StoredTroop s{};
    // A troop that came out of the store keeps its identity, which is how registerSelected finds
    // its earlier record. An identity of 0 means it has none and gets a new one.
    s.id = troop.storedTroopId != 0 ? troop.storedTroopId : newTroopIdentity(inUse);
    s.used = 1;
    copyTextField(s.name, sizeof s.name, fieldText(troop.name, sizeof troop.name).c_str());
    s.unitTypeId = troop.unitTypeId;
    s.pack = troop.pack;
    std::memcpy(s.ammunition, troop.ammunition, sizeof s.ammunition);
    s.fuel = troop.fuel;
    s.setExperience(troop.experience, true);
    std::memcpy(s.strengths, troop.strengths, sizeof s.strengths);
    s.fullMemberCount = troop.fullMemberCount;
    // Slots are stored counting from one: free slot 4 is written as 5. For an overwrite the caller
    // replaces this value.
    s.slotPlusOne = static_cast<uint16_t>(freeSlot + 1);
    return s;
}

// Goes through the selected rows one at a time, either overwriting a troop's earlier record or
// adding a new one. One that is skipped or declined does not stop the rest. Only memory changes
// here; saving is a separate step.
void VNQCMyTroopDialog::registerSelected()
{
    VNQCGame* game = theGame();
    if (!game) return;
    bool changed = false;
    for (int row : selectedRows(ItemReturning)) {
        if (row >= static_cast<int>(shownReturning_.size())) continue;
        const TroopRef ref = shownReturning_[static_cast<size_t>(row)];
        const int c = troopRefList(ref), i = troopRefIndex(ref);
        // Checked for each troop, since storedList_ grows inside the loop and the store may fill
        // up halfway through a selection.
        if (returningMarked(c, i) || static_cast<int>(storedList_.size()) >= capacity()) continue;
        if (i >= game->troopCount(c)) continue;
        const TroopRecord& troop = game->troop(c, i);
        const UnitTypeRecord* type = game->masterData().unitType(troop.unitTypeId);
        // A troop that can transform may have been stored in its other form, so the type it
        // transforms into also counts as a match.
        const UnitTypeRecord* target = type ? type->transformTargetType(game->masterData()) : nullptr;
        // Only the shown roster is searched: a twin hidden by the filters
        // is not found.
        int twin = -1;
        if (troop.storedTroopId != 0)
            for (int slot : shown_) {
                const StoredTroop* t = stored(slot);
                if (t && t->used == 1 && t->id == troop.storedTroopId &&
                    (t->unitTypeId == troop.unitTypeId || (target && t->unitTypeId == target->id))) {
                    twin = slot;
                    break;
                }
            }
        const int freeSlot = hardRule() ? game->freeHdTroopSlot() : game->freeMyTroopSlot();
        if (twin >= 0) {
            VNQCMyTroopOverwriteDialog ask(this, c, i, *stored(twin));
            // Any answer but 1 leaves the old record and the troop as they were and goes on with
            // the next row.
            if (ask.run() != 1) continue;
            StoredTroop made = makeStoredTroop(troop, identitiesInUse(), freeSlot);
            // The record stays in its slot, so the old slot number has to replace the one made
            // from freeSlot, which belongs to a different slot or to none.
            made.slotPlusOne = stored(twin)->slotPlusOne;
            *stored(twin) = made;
            rosterMarks_[static_cast<size_t>(twin)] = true;
            rosterFrom_[static_cast<size_t>(twin)] = {c, i};
        } else {
            if (freeSlot < 0) continue;
            const StoredTroop made = makeStoredTroop(troop, identitiesInUse(), freeSlot);
            const int slot = hardRule() ? game->addHdTroop(made) : game->addMyTroop(made);
            if (slot < 0) continue;
            storedList_.push_back(slot);
            // The origin is noted with the mark so that removeSelected can release the returning
            // troop again.
            rosterMarks_[static_cast<size_t>(slot)] = true;
            rosterFrom_[static_cast<size_t>(slot)] = {c, i};
        }
        // From here on the troop is greyed and cannot be registered a second time.
        returnMarks_[static_cast<size_t>(c)][static_cast<size_t>(i)] = true;
        modified_ = true;
        changed = true;
    }
    if (!changed) return;
    InvalidateRect(GetDlgItem(hwnd, ItemReturning), nullptr, FALSE);
    // storedList_ has changed but shown_ has not, so the roster is rebuilt. The returning list
    // keeps its rows and merely needs the repaint above.
    fillRoster();
}

// Splits the selection into two groups: 0 holds entries that are deleted for good, 1 those
// registered in this session, whose troops become available again.
void VNQCMyTroopDialog::removeSelected()
{
    std::vector<int> groups[2];
    for (int row : selectedRows(ItemRoster))
        if (row < static_cast<int>(shown_.size())) {
            // Slots are noted now because row numbers lose their meaning once the roster is
            // refilled.
            const int slot = shown_[static_cast<size_t>(row)];
            if (stored(slot) && stored(slot)->used == 1) groups[rosterMarked(slot) ? 1 : 0].push_back(slot);
        }
    bool confirmed[2] = {false, false};
    for (int g = 0; g < 2; ++g) {
        if (groups[g].empty()) continue;
        std::string question;
        // At most ten names are listed to keep the message short. With 13 troops the text shows
        // ten and then "他3".
        const size_t listed = std::min<size_t>(groups[g].size(), 10);
        for (size_t k = 0; k < listed; ++k) {
            const StoredTroop* t = stored(groups[g][k]);
            question += fieldText(t->name, sizeof t->name) + "\n";
        }
        question += groups[g].size() > 10 ? formatText("他%d", static_cast<int>(groups[g].size() - 10)) : "上記の";
        question += g == 0 ? "部隊をマイ部隊から削除します。\nよろしいですか？" : "部隊を帰還部隊へ戻します。\nよろしいですか？";
        // Each group has its own question, and both are asked before anything is removed. Refusing
        // one does not affect the other.
        confirmed[g] = showMessageBox(this, question.c_str(), "確認", MB_YESNO) == IDYES;
    }
    VNQCGame* game = theGame();
    bool changed = false;
    for (int g = 0; g < 2; ++g) {
        if (!confirmed[g] || !game) continue;
        for (int slot : groups[g]) {
            if (g == 1) {
                const ReturningTroop from = rosterFrom_[static_cast<size_t>(slot)];
                // Clears the troop's mark so that it can be registered again. The origin is
                // checked first, since {-1, -1} would index outside the vectors.
                if (from.country >= 0 && from.country < static_cast<int>(returnMarks_.size()) && from.index >= 0 &&
                    from.index < static_cast<int>(returnMarks_[static_cast<size_t>(from.country)].size()))
                    returnMarks_[static_cast<size_t>(from.country)][static_cast<size_t>(from.index)] = false;
            }
            if (hardRule())
                game->clearHdTroop(slot);
            else
                game->clearMyTroop(slot);
            rosterMarks_[static_cast<size_t>(slot)] = false;
            rosterFrom_[static_cast<size_t>(slot)] = {-1, -1};
            // The slot has to leave storedList_ too, or the totals and the capacity check would go
            // on counting it.
            storedList_.erase(std::remove(storedList_.begin(), storedList_.end(), slot), storedList_.end());
            changed = true;
        }
    }
    if (!changed) return;
    modified_ = true;
    InvalidateRect(GetDlgItem(hwnd, ItemReturning), nullptr, FALSE);
    fillRoster();
}

// Writes whichever store is in use. False means nothing may be marked as saved.
bool VNQCMyTroopDialog::writeStore()
{
    VNQCGame* game = theGame();
    if (!game) return false;
    try {
        if (hardRule())
            game->writeHdTroopFile();
        else
            game->writeMyTroopFile();
        return true;
    } catch (ktCError* e) {
        // The old file stays; so do the changes, and the dialog, so that
        // nothing done is lost to a failed write.
        showAndDelete(e, hwnd);
        return false;
    }
}

void VNQCMyTroopDialog::saveRoster()
{
    const std::string question = std::string(hardRule() ? "ハードルール用" : "") + "マイ部隊を保存します。\nよろしいですか？";
    if (showMessageBox(this, question.c_str(), "確認", MB_YESNO) != IDYES) return;
    // The unsaved flag is cleared only after a successful write. The marks stay, so troops
    // registered earlier remain grey.
    if (writeStore()) modified_ = false;
}

// Asks first whether to close and then, if there are unsaved changes, whether to save. Answering
// No to the second question still closes and drops them.
void VNQCMyTroopDialog::closeWithConfirm()
{
    VNQCGame* game = theGame();
    const std::string question = std::string(storeTitle()) + "を終了します。\nよろしいですか？";
    if (showMessageBox(this, question.c_str(), "確認", MB_YESNO) != IDYES) return;
    // Confirmation mode can change nothing but names, so it has a flag of its own.
    const bool unsaved = registering() ? modified_ : nameChanged_;
    if (game && unsaved) {
        const char* ask = !registering() ? "部隊名が変更されています。\n保存しますか？"
                                         : "保存しないで終了しようとしています。\n保存しますか？";
        if (showMessageBox(this, ask, "確認", MB_YESNO) == IDYES) {
            // A failed write keeps the dialog open with its changes intact.
            if (!writeStore()) return;
            modified_ = false;
        }
    }
    // Reading the file back replaces the store in memory, so changes the user chose not to save do
    // not stay behind in the game.
    if (game) {
        if (hardRule())
            game->readHdTroopFile();
        else
            game->readMyTroopFile();
    }
    end(1);
}

// The layer, country and sort buttons have consecutive IDs, so ranges are handled first and the
// offset gives the number. The rest go through the switch. A result of 1 means the command was
// handled.
int VNQCMyTroopDialog::onCommand(WindowMessage&, int id, int code)
{
    if (id >= ItemFirstLayer && id < ItemFirstLayer + kLayers) {
        const int layer = id - ItemFirstLayer;
        // Toggles a single bit: with a mask of 63, layer 2 gives 63 ^ 4 = 59. Both lists depend on
        // the mask, so both are refilled.
        layerMask_ ^= 1 << layer;
        if (auto* b = dynamic_cast<VNQCBitmapButton*>(ktCWindow::fromHandle(GetDlgItem(hwnd, id)))) {
            b->setLatched((layerMask_ & (1 << layer)) != 0);
            InvalidateRect(b->hwnd, nullptr, FALSE);
        }
        if (registering()) fillReturning();
        fillRoster();
        updateButtons();
        return 1;
    }
    if (id >= ItemFirstCountry && id < ItemFirstCountry + kCountryCount) {
        if (registering()) chooseCountry(id - ItemFirstCountry);
        return 1;
    }
    if (id >= ItemReturnSortKind && id < ItemReturnSortKind + 4) {
        // False marks this as a user's click, so pressing the latched button again reverses the
        // list.
        if (registering()) sortReturningBy(id - ItemReturnSortKind, false);
        return 1;
    }
    if (id >= ItemSortKind && id <= ItemSortCost) {
        sortBy(id - ItemSortKind, false);
        return 1;
    }
    // Registering, removing and saving change the selection, the totals or the unsaved flag, so
    // buttons and figures are brought up to date together.
    const auto afterChange = [&] {
        updateButtons();
        drawSummary();
    };
    switch (id) {
    case ItemReturning:
        if (code == LBN_SELCHANGE) {
            // Remembers which list was used last; showDetails opens a troop from that one.
            focusList_ = ItemReturning;
            updateButtons();
        }
        if (code == LBN_DBLCLK) {
            registerSelected();
            afterChange();
        }
        return 1;
    case ItemRoster:
        if (code == LBN_SELCHANGE) {
            focusList_ = ItemRoster;
            updateButtons();
        }
        // A double click does the main action of the mode: it removes the troop while registering
        // and opens its details while confirming.
        if (code == LBN_DBLCLK) {
            if (registering()) {
                removeSelected();
                afterChange();
            } else {
                showDetails();
            }
        }
        return 1;
    case ItemKind:
        if (code == CBN_SELCHANGE) {
            if (registering()) fillReturning();
            fillRoster();
            updateButtons();
        }
        return 1;
    case ItemRegister:
        if (!registering()) return 1;
        registerSelected();
        afterChange();
        return 1;
    case ItemRemove:
        if (!registering()) return 1;
        removeSelected();
        afterChange();
        return 1;
    case ItemSave:
        if (!registering()) return 1;
        saveRoster();
        afterChange();
        return 1;
    case ItemDetails: showDetails(); return 1;
    case ItemRename:
        if (!registering()) renameSelected();
        return 1;
    case ItemClose:
    // Escape arrives as IDCANCEL and so gets the same questions as the close button.
    case IDCANCEL: closeWithConfirm(); return 1;
    default: return 0;
    }
}

int VNQCMyTroopDialog::onMessage(WindowMessage& m)
{
    const Layout& L = layoutOf(registering());
    switch (m.message) {
    case WM_PAINT: {
        ktCPaintDC dc(hwnd);
        // Headings and figures are already part of background_, so one copy paints everything that
        // is not a control.
        if (background_) dc.drawBitmap(0, 0, background_->handle(), {0, 0, L.width, L.height});
        m.result = 0;
        return 1;
    }
    case WM_ERASEBKGND: {
        if (!background_) return 0;
        RECT r{};
        // Only the clipped part is erased, using the same picture as WM_PAINT, so no plain colour
        // flashes up in between. Without a picture the default erasing applies.
        GetClipBox(reinterpret_cast<HDC>(m.wParam), &r);
        ktCDC dc(reinterpret_cast<HDC>(m.wParam));
        dc.drawBitmap(r.left, r.top, background_->handle(), r);
        m.result = 1;
        return 1;
    }
    case WM_CLOSE:
        closeWithConfirm();
        return 1;
    case WM_NCHITTEST: {
        const LRESULT hit = DefWindowProcA(hwnd, m.message, m.wParam, m.lParam);
        // The cast to short keeps the sign, because screen coordinates are negative on a monitor
        // to the left of or above the main one.
        POINT p{static_cast<short>(LOWORD(m.lParam)), static_cast<short>(HIWORD(m.lParam))};
        ScreenToClient(hwnd, &p);
        if (hit == HTCLOSE || hit == HTSYSMENU || p.y < 0) return 0;
        // Calling the client area a caption lets the user drag the window by its picture. The
        // title bar, its close button and the system menu keep their default behaviour.
        m.result = HTCAPTION;
        return 1;
    }
    case WM_CTLCOLORLISTBOX: {
        HWND list = reinterpret_cast<HWND>(m.lParam);
        HDC dc = reinterpret_cast<HDC>(m.wParam);
        const int which = GetDlgCtrlID(list) == ItemReturning ? 0 : 1;
        const int left = which == 0 ? 12 : L.rosterLeft;
        const int rows = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
        const int top = static_cast<int>(SendMessageA(list, LB_GETTOPINDEX, 0, 0));
        // Rows paint their own backdrop, but the space below the last one does not. With 25 rows
        // scrolled to row 10, 15 are left, so the picture is filled in from 15 row heights down.
        if (background_ && rows - top < 20) {
            const int y = std::max(0, rows - top) * VNQCMyTroopListBox::kRowHeight;
            ktCDC canvas(dc);
            canvas.drawBitmap(0, y, background_->handle(),
                              {left, L.listTop + y, left + VNQCMyTroopListBox::kRowWidth, L.listTop + kListHeight});
        }
        // Dragging the scroll thumb moves painted rows together with their backdrop. A changed top
        // row while the left button is down therefore repaints the list; lastTop_ keeps one value
        // for each list.
        if ((GetKeyState(VK_LBUTTON) & 0x8000) && top != lastTop_[which]) InvalidateRect(list, nullptr, FALSE);
        lastTop_[which] = top;
        // The null brush stops the list box from painting over the picture just drawn.
        m.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
        return 1;
    }
    default:
        return 0;
    }
}

// ---- Overwrite ----

VNQCMyTroopOverwriteDialog::VNQCMyTroopOverwriteDialog(ktCWindow* owner, int country, int troop, const StoredTroop& twin)
    : ktCDialog(MAKEINTRESOURCEA(kTemplate), owner, nullptr),
      owner_(owner),
      country_(country),
      troop_(troop),
      twin_(twin),
      picture_(loadEditorPicture("merge.bmp"))
{
}

// Draws one half of the comparison: icon, names, a symbol for each member, level, progress, fuel
// and fatigue. symbolRow also selects the half: 0 is the stored troop on the right, anything else
// the returning troop on the left.
void VNQCMyTroopOverwriteDialog::drawSide(HDC dc, const char* name, int unitTypeId, int members, int symbolRow,
                                          int experience, int fuel, int fatigue, int left, int progressLeft,
                                          int sideColour)
{
    VNQCGame* game = theGame();
    if (!game) return;
    ktCDC canvas(dc);
    const UnitTypeRecord* type = game->masterData().unitType(static_cast<uint16_t>(unitTypeId));
    if (game->hasTileSheets() && type) {
        // The troop's icon on the left, the stored one's (no country) on the right.
        const int iconX = symbolRow == 0 ? 398 : 8;
        canvas.fillRect(iconX, 8, iconX + 32, 40, RGB(0, 0, 0));
        game->tileSheets().drawUnitIcon32(canvas, iconX, 8, symbolRow - 1, type->id, 0);
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kWhite);
    HGDIOBJ oldFont = SelectObject(dc, editorFont(kFont12));
    RECT r{left, 42, left + 192, 54};
    DrawTextA(dc, name, -1, &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    r = {left, 56, left + 192, 68};
    DrawTextA(dc, type ? type->name : "", -1, &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    if (HBITMAP symbols = game->picture(VNQCGame::PictureCategory).handle(); symbols && type) {
        const int column = 16 * type->mapSymbolCode(game->masterData(), false);
        const int symbolLeft = symbolRow == 0 ? 270 : 8;
        // One symbol per member, 16 pixels apart, starting at x 8 or 270.
        for (int k = 0; k < members; ++k)
            canvas.drawBitmapTransparent(symbolLeft + 16 * k, 72, symbols,
                                         {column, 16 * symbolRow, column + 16, 16 * symbolRow + 16}, kMagenta);
    }
    const int level = std::clamp(experienceLevel(experience), 0, 5);
    if (HBITMAP badges = game->picture(VNQCGame::PictureInfoButtons).handle())
        canvas.drawBitmapTransparent(progressLeft - 25, 6, badges, {320 - 16 * level, 54, 336 - 16 * level, 70}, kMagenta);
    const int p = experienceProgress(experience);
    const COLORREF side = 0x02000000 | (sideColourValue(sideColour) & 0xFFFFFF);
    // Each full ten points is a block 6 pixels wide with a gap of 2. A progress of 47 draws four
    // blocks and then a partial one of 7 * 6 / 10 = 4 pixels at offset 32.
    for (int k = 0; k < p / 10; ++k) canvas.fillRect(progressLeft + 8 * k, 10, progressLeft + 6 + 8 * k, 20, side);
    if (p % 10 > 0) {
        const int x = progressLeft + 8 * (p / 10);
        canvas.fillRect(x, 10, x + (p % 10) * 6 / 10, 20, side);
    }
    // Fuel and fatigue are placed relative to the progress bar: a bar at 97 puts them around x 72,
    // and one at 311 around x 286.
    const int numbers = progressLeft - 25;
    SetTextColor(dc, kHeading);
    r = {numbers - 26, 27, numbers - 2, 39};
    DrawTextA(dc, "燃料", -1, &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    r = {numbers + 29, 27, numbers + 53, 39};
    DrawTextA(dc, "疲労", -1, &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    SetTextColor(dc, kWhite);
    r = {numbers, 27, numbers + 22, 39};
    DrawTextA(dc, formatText("%3d", fuel).c_str(), -1, &r, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    r = {numbers + 57, 27, numbers + 79, 39};
    DrawTextA(dc, formatText("%3d", fatigue).c_str(), -1, &r, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
}

int VNQCMyTroopOverwriteDialog::onInitDialog()
{
    // The window takes its size from the picture, and the fixed coordinates in drawSide refer to
    // that picture.
    const SIZE size = picture_ ? picture_->getSize() : SIZE{0, 0};
    setClientSize(hwnd, size.cx, size.cy);
    centreOverOwner(hwnd, owner_ ? owner_->hwnd : nullptr);
    RECT frame{};
    GetWindowRect(hwnd, &frame);
    moveIntoWorkArea(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, false, 1);
    new VNQCLabelledButton<VNQCMergeButton>(this, 2, ItemOverwrite, 244, 96, "上書き");
    new VNQCLabelledButton<VNQCMergeButton>(this, 3, ItemCancel, 342, 96, "取消");
    VNQCGame* game = theGame();
    // The troop is checked against the current list before it is read. The comparison is drawn
    // into the picture once, and WM_PAINT just copies it.
    if (picture_ && game && country_ >= 0 && country_ < kCountryCount && troop_ >= 0 && troop_ < game->troopCount(country_)) {
        HDC screen = GetDC(hwnd);
        ktCMemoryDC memory(screen);
        memory.select(picture_->handle());
        HDC dc = memory.hdc;
        const TroopRecord& t = game->troop(country_, troop_);
        // The temporary strings live until the call has returned, so passing c_str() is fine here;
        // drawSide must not keep the pointer.
        drawSide(dc, fieldText(t.name, sizeof t.name).c_str(), t.unitTypeId, t.memberCount(),
                 country_ + 1, t.experience, t.fuel, t.fatigue, 8, 97, country_ + 1);
        // The stored side passes 0 for fatigue, for the symbol row and for the colour, as this
        // record has no country.
        drawSide(dc, fieldText(twin_.name, sizeof twin_.name).c_str(), twin_.unitTypeId,
                 twin_.memberCount(), 0, twin_.experience, twin_.fuel, 0, 238, 311, 0);
        ReleaseDC(hwnd, screen);
    }
    SetWindowTextA(hwnd, "上書き確認");
    return TRUE;
}

int VNQCMyTroopOverwriteDialog::onCommand(WindowMessage&, int id, int)
{
    switch (id) {
    // registerSelected overwrites on 1 alone. Cancel, Escape and closing the window all end with
    // 0.
    case ItemOverwrite: end(1); return 1;
    case ItemCancel:
    case IDCANCEL: end(0); return 1;
    default: return 0;
    }
}

int VNQCMyTroopOverwriteDialog::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_PAINT: {
        ktCPaintDC dc(hwnd);
        if (picture_) {
            const SIZE size = picture_->getSize();
            dc.drawBitmap(0, 0, picture_->handle(), {0, 0, size.cx, size.cy});
        }
        m.result = 0;
        return 1;
    }
    case WM_CLOSE:
        end(0);
        return 1;
    default:
        return 0;
    }
}

// ---- Rename ----

bool renameStoredTroop(ktCWindow* owner, StoredTroop& troop)
{
    // The dialog gets a copy of the name and hands the accepted text to the callback, which writes
    // it into the caller's record, cut to the size of the field. The record must outlive the call.
    VNQCTroopRenameDialog dialog(owner, fieldText(troop.name, sizeof troop.name),
                                 VNQCTroopRenameDialog::Trim::TrailingBlanks, [&troop](const std::string& name) {
                                     copyTextField(troop.name, sizeof troop.name, name.c_str());
                                 });
    return dialog.run() == 1;
}

// ---- Entries ----

void runMyTroopConfirmation(ktCWindow* owner, bool hardRule)
{
    // Runs only while no game is in progress, whereas registration needs a running one.
    VNQCGame* game = theGame();
    if (!game || game->isRunning()) return;
    const bool wasHard = game->isHdTroopGame();
    // Set before the dialog exists, since hardRule() reads the flag to choose the store. The inner
    // block makes sure the dialog is destroyed before the flag changes again.
    game->setHdTroopGame(hardRule);
    {
        VNQCMyTroopDialog dialog(owner);
        dialog.setConfirmationMode();
        dialog.run();
    }
    // The hard-rule store's command clears the flag again; the other one
    // leaves it as it found it.
    game->setHdTroopGame(hardRule ? false : wasHard);
}

void runMyTroopRegistration(ktCWindow* owner)
{
    VNQCGame* game = theGame();
    // The running game's own flag decides which store receives the troops, so it is not touched
    // here.
    if (!game || !game->isRunning()) return;
    VNQCMyTroopDialog dialog(owner);
    dialog.run();
}

// Registration is offered after a victory by the user, provided no further map takes the troops
// over and at least one user-controlled country still has a troop present.
bool offersTroopRegistration(VNQCGame& game)
{
    if (!game.isRunning() || !game.isUserVictorious()) return false;
    // A campaign map that is followed by another hands its troops on there.
    if (game.isCampaignGame() && game.campaignFollowUpFor(0).code == 3) return false;
    for (int c = 0; c < kCountryCount; ++c) {
        if (game.country(c).control != ControlUser) continue;
        for (int i = 0; i < game.troopCount(c); ++i)
            if (VNQCGame::isTroopPresent(game.troop(c, i))) return true;
    }
    return false;
}

// Asks before opening the dialog. Declining, or having nothing to offer, leaves the store
// unchanged.
void offerTroopRegistration(ktCWindow* owner)
{
    VNQCGame* game = theGame();
    if (!game || !offersTroopRegistration(*game)) return;
    if (showMessageBox(owner, "生き残った部隊をマイ部隊に登録しますか？", "確認", MB_YESNO) != IDYES) return;
    runMyTroopRegistration(owner);
}
