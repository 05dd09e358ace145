// The unit chooser pop-up: its rows, their drawing, the nested cargo
// chooser and the thread mouse hook that closes it on a right press.
#include "game/mapview/mapunitchooser.h"

#include "framework/app.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/rules/commandsession.h"

#include <cstdio>
#include <cstring>

namespace {

// The focus holder sits at (-100, -100) with no size, outside the client area, so it can own the
// keyboard focus while no row is drawn inverted.
constexpr int kFocusOffset = -100;

// The chooser that currently reacts to a right press. There is one slot for all nesting levels: an
// outer chooser gives it up before it runs a nested one and takes it back afterwards.
VNQCUnitChooserPopup* hookOwner = nullptr;
// Non-null exactly while hookOwner is set, since installHook and removeHook change the two
// together.
HHOOK mouseHook = nullptr;

// Runs for the mouse messages of the thread that installed it, so a right press on another window
// of that thread closes the chooser too.
LRESULT CALLBACK unitChooserMouseHook(int code, WPARAM wParam, LPARAM lParam)
{
    // The close is posted, not done here, so the dialog ends from its own message loop and not
    // from inside the hook. The press itself is still passed on below.
    if (code == HC_ACTION && (wParam == WM_RBUTTONDOWN || wParam == WM_NCRBUTTONDOWN) && hookOwner && hookOwner->hwnd)
        PostMessageA(hookOwner->hwnd, kChooserClose, 0, 0);
    return CallNextHookEx(mouseHook, code, wParam, lParam);
}

// A dialog template without controls: a pop-up with a modal frame.
struct EmptyPopupTemplate {
    // Windows reads the menu, class and title words directly behind the header, so these members
    // must stay in this order. A zero word means no menu, the standard dialog class and an empty
    // title.
    DLGTEMPLATE header;
    WORD menu = 0, windowClass = 0, title = 0;
};

// The name array need not end in a zero when it is full, so the length is bounded by the array
// size.
std::string troopName(const TroopRecord& t) { return std::string(t.name, strnlen(t.name, sizeof t.name)); }

std::string terrainName(const VNQCGame& game, int type)
{
    const TerrainRecord& terrain = game.terrainRecord(type);
    return std::string(terrain.name, strnlen(terrain.name, sizeof terrain.name));
}

// True for the map lists 0 to kCivilList and for the reserve lists. Only for these may the high
// part be used as a troop index.
bool isTroopEntry(ChooserEntry e)
{
    const int low = chooserLow(e);
    return (low >= 0 && low <= kCivilList) || isReserveList(low);
}

// A troop of the current country that moves on its own order or, while a
// route is set, with the group: its name and its state show green.
bool showsGreen(VNQCGame& game, const VNQCCommandSession* session, int list, int index, const TroopRecord& t)
{
    // Troops of other lists stay uncoloured even when autoMove is set, so the player learns
    // nothing of their orders.
    if (list != game.progress().currentCountry) return false;
    if (t.autoMove == 1) return true;
    return session && session->isRouteSetting() && session->isTroopInGroup(list, index);
}

// One owner-drawn button of a row: the unit button or the state button.
class ChooserButton : public ktCWindow {
public:
    // The state flag chooses which half of the row this button draws, and only the state half
    // reacts to pointer moves. The session may be null.
    ChooserButton(ktCWindow* parent, const VNQCCommandSession* session, ChooserEntry entry, bool state)
        : ktCWindow("BUTTON", parent, 0), session_(session), entry_(entry), state_(state)
    {
    }
    void onDrawItem(DRAWITEMSTRUCT* item) override;
    int onMessage(WindowMessage& m) override
    {
        // Moving the pointer over an enabled arrow opens the cargo at once.
        if (state_ && m.message == WM_MOUSEMOVE && IsWindowEnabled(hwnd)) {
            // Windows also sends WM_MOUSEMOVE when the pointer has not moved, for example when a
            // window appears beneath it. So the first message only records the position and equal
            // positions are ignored: (5,5), (5,5), (6,5) opens the cargo once, at the third
            // message.
            if (!hasPosition_ || lastPosition_ != m.lParam) {
                const bool first = !hasPosition_;
                hasPosition_ = true;
                lastPosition_ = m.lParam;
                // Posted because the cargo chooser runs its own modal loop, which should not start
                // inside this button's handler.
                if (!first && parent) PostMessageA(parent->hwnd, kChooserOpenCargo, 0, reinterpret_cast<LPARAM>(hwnd));
            }
        } else if (m.message == WM_KILLFOCUS) {
            // After losing the focus, the next move again only records a position, so a cargo
            // chooser that has just closed is not reopened by a pointer at rest.
            hasPosition_ = false;
        }
        return 0;
    }

private:
    void drawUnit(HDC dc, const RECT& r, VNQCGame& game);
    void drawState(HDC dc, const RECT& r, VNQCGame& game);
    const VNQCCommandSession* session_;
    ChooserEntry entry_;
    bool state_;
    bool hasPosition_ = false;
    LPARAM lastPosition_ = 0;
};

// Paints the background, then the half chosen by state_, and puts the previous font and background
// mode back into the shared device context.
void ChooserButton::onDrawItem(DRAWITEMSTRUCT* item)
{
    VNQCGame* game = theGame();
    if (!game) return;
    HDC dc = item->hDC;
    const RECT r = item->rcItem;
    const bool caption = chooserLow(entry_) == ChooserCaption;
    FillRect(dc, &r, caption ? GetSysColorBrush(COLOR_MENU) : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const int mode = SetBkMode(dc, TRANSPARENT);
    HGDIOBJ font = SelectObject(dc, game->font(6));  // the game's 14-pixel font
    if (state_) drawState(dc, r, *game);
    else drawUnit(dc, r, *game);
    SelectObject(dc, font);
    SetBkMode(dc, mode);
    // Must come last: the inversion marks the focused row by flipping everything drawn before it.
    if ((item->itemState & ODS_FOCUS) && !(item->itemState & ODS_DISABLED)) InvertRect(dc, &r);
}

// Columns within the row: symbol at 0 to 15, name at 18 to 241, number at 244 to 257. The kind of
// entry is in its low part; the high part is an index, a caption number or a packed hex.
void ChooserButton::drawUnit(HDC dc, const RECT& r, VNQCGame& game)
{
    const int low = chooserLow(entry_), high = chooserHigh(entry_);
    auto text = [&](const std::string& s, int left, int right, COLORREF colour) {
        SetTextColor(dc, colour);
        RECT box{r.left + left, r.top + 2, r.left + right, r.top + 16};
        DrawTextA(dc, s.c_str(), -1, &box, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    };
    auto number = [](int v) {
        char t[16];
        std::snprintf(t, sizeof t, "%2d", v);
        return std::string(t);
    };
    if (low == ChooserCaption) {
        SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
        RECT box = r;
        DrawTextA(dc, unitChooserCaption(high), -1, &box, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        return;
    }
    // The range test comes before the record is fetched, so a stale index draws no facility.
    if (low == ChooserFacility && high >= 0 && high < static_cast<int>(game.facilities().size())) {
        const FacilityRecord& f = game.facility(high);
        text(terrainName(game, f.terrainType), 18, 242, RGB(0, 0, 0));
        text(number(f.durability), 244, 258, RGB(0, 0, 0));
        return;
    }
    if (low == ChooserPillbox && high >= 0 && high < static_cast<int>(game.pillboxes().size())) {
        text(terrainName(game, game.masterData().terrainIndexes().pillbox), 18, 242, RGB(0, 0, 0));
        text(number(game.pillbox(high).durability), 244, 258, RGB(0, 0, 0));
        return;
    }
    if (low == ChooserHex) {
        // The hex is packed with the column in the low byte and the row in the next one: 0x0503 is
        // column 3, row 5.
        const int col = high & 0xFF, row = (high >> 8) & 0xFF;
        if (game.isOnMap(col, row)) text(terrainName(game, game.effectiveTerrainType(col, row)), 18, 242, RGB(0, 0, 0));
        return;
    }
    // Anything that is not a valid troop leaves the row blank. The index test must precede
    // game.troop below.
    if (!isTroopEntry(entry_) || high < 0 || high >= game.troopCount(low)) return;
    const TroopRecord& t = game.troop(low, high);
    COLORREF colour = RGB(0, 0, 0);
    // Later tests override earlier ones: production grey beats green, green beats the blue of a
    // stored troop, and black is left for the rest.
    if (t.storedTroopId > 0) colour = RGB(0, 0, 255);  // placed from the stored-troop roster
    if (t.flags & TroopInProduction) colour = RGB(128, 128, 128);
    else if (showsGreen(game, session_, low, high, t)) colour = RGB(0, 128, 0);
    // The unit's symbol in its side's row of the small symbol sheet.
    const HBITMAP symbols = game.picture(VNQCGame::PictureCategory).handle();
    if (const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId); type && symbols) {
        // The sheet has 16-pixel cells with one column per symbol code. Row 0 is the civil list
        // and country c has row c + 1, so country 2 is read from y = 48. listCountry also maps a
        // reserve list to its country's row.
        const int sx = 16 * type->mapSymbolCode(game.masterData(), true);
        const int sy = low == kCivilList ? 0 : 16 * (listCountry(low) + 1);
        ktCDC(dc).drawBitmapTransparent(r.left, r.top + 1, symbols, RECT{sx, sy, sx + 16, sy + 16}, RGB(255, 0, 255));
    }
    text(troopName(t), 18, 242, colour);
    text(number(t.memberCount()), 244, 258, colour);
}

// Shows the production countdown for a troop of any list, but the acted or waiting mark only for
// the current country's own list.
void ChooserButton::drawState(HDC dc, const RECT& r, VNQCGame& game)
{
    const int low = chooserLow(entry_), high = chooserHigh(entry_);
    if (low == ChooserCaption) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_MENU));
        return;
    }
    if (isTroopEntry(entry_) && high >= 0 && high < game.troopCount(low)) {
        const TroopRecord& t = game.troop(low, high);
        char text[32];
        RECT box{r.left + 2, r.top + 2, r.left + 58, r.top + 16};
        if (t.flags & TroopInProduction) {
            std::snprintf(text, sizeof text, "生産%3dt", t.productionTurnsLeft);
            SetTextColor(dc, RGB(128, 128, 128));
            DrawTextA(dc, text, -1, &box, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        } else if (low == game.progress().currentCountry) {
            // Red 済 marks a troop that has acted, and this wins over green. 未 marks one still
            // waiting, green under the same rule as its name.
            const bool acted = (t.flags & TroopActed) != 0;
            const COLORREF waiting = showsGreen(game, session_, low, high, t) ? RGB(0, 128, 0) : RGB(0, 0, 0);
            SetTextColor(dc, acted ? RGB(255, 0, 0) : waiting);
            // The mark gets only 16 pixels, because in the narrow layout the arrow starts right
            // there.
            box.right = r.left + 16;
            DrawTextA(dc, acted ? "済" : "未", -1, &box, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    // The cargo arrow, only where there is cargo to open.
    const HBITMAP arrow = game.picture(VNQCGame::PictureChooserArrow).handle();
    // The enabled state was set in addRow from hasCargoToShow, so it doubles as the sign that
    // there is cargo. The offsets 58 and 16 plus the 9-pixel arrow give the widths 67 and 25 of
    // unitChooserStateWidth.
    if (IsWindowEnabled(hwnd) && arrow)
        ktCDC(dc).drawBitmapTransparent(r.left + (game.rule(RuleProductionCount) ? 58 : 16), r.top, arrow,
                                        RECT{0, 0, 9, 18}, RGB(255, 0, 255));
}

}  // namespace

// Wide enough for the countdown text when RuleProductionCount is on, else only for the
// one-character mark. Without a game the narrow width is used. A change here must be matched by
// the arrow offset in drawState.
int unitChooserStateWidth()
{
    VNQCGame* game = theGame();
    return game && game->rule(RuleProductionCount) ? 67 : 25;
}

const char* unitChooserCaption(int number)
{
    static const char* const captions[] = {"　 搭載先の部隊を選択してください", "　 攻撃目標を選択してください",
                                           "　 攻撃する部隊を選択してください", "　 移動目標を選択してください"};
    // Other numbers, such as the -1 that entryOfButton returns for an unknown id, give an empty
    // caption.
    return number >= 0 && number < 4 ? captions[number] : "";
}

// No template is passed to the base class, as run builds one. x and y are the wanted top left
// corner in screen coordinates, applied in onInitDialog.
VNQCUnitChooserPopup::VNQCUnitChooserPopup(ktCWindow* parent, const VNQCCommandSession* session, int kind, int x,
                                           int y, const std::vector<ChooserEntry>& first,
                                           const std::vector<ChooserEntry>& second)
    : ktCDialog(nullptr, parent, nullptr), session_(session), kind_(kind), x_(x), y_(y), first_(first),
      second_(second)
{
    // Each list has as many rows as its control ids: the rest is left out
    // rather than spilling into the next list's ids.
    if (first_.size() > ChooserId::PerList) first_.resize(ChooserId::PerList);
    if (second_.size() > ChooserId::PerList) second_.resize(ChooserId::PerList);
}

// Has no effect if WM_DESTROY already released the hook or if another chooser owns it by now.
VNQCUnitChooserPopup::~VNQCUnitChooserPopup() { removeHook(); }

// Null when no chooser is open, and also for the moment between an outer chooser's release of the
// hook and the nested one's installHook.
VNQCUnitChooserPopup* VNQCUnitChooserPopup::innermost() { return hookOwner; }

// Blocks until the dialog ends. True means a row was chosen and picked_ is set; a cancel (0) and a
// failure of Windows to create the dialog both give false.
bool VNQCUnitChooserPopup::run()
{
    EmptyPopupTemplate layout{};
    layout.header.style = WS_POPUP | WS_BORDER | DS_MODALFRAME | DS_SETFOREGROUND;
    // The 10 by 10 size is provisional, since onInitDialog computes the real one from the rows.
    layout.header.cx = 10;
    layout.header.cy = 10;
    const INT_PTR answer = DialogBoxIndirectParamA(theApp.instance, &layout.header, parent ? parent->hwnd : nullptr,
                                                   &ktCDialog::dialogProc, reinterpret_cast<LPARAM>(this));
    result = static_cast<int>(answer);
    return answer == 1;
}

void VNQCUnitChooserPopup::installHook()
{
    // A hook left over is released first, or its handle would be lost when the new one is stored.
    if (mouseHook) UnhookWindowsHookEx(mouseHook);
    mouseHook = SetWindowsHookExA(WH_MOUSE, unitChooserMouseHook, nullptr, GetCurrentThreadId());
    hookOwner = this;
}

void VNQCUnitChooserPopup::removeHook()
{
    // Only the owner may release the hook, so a chooser being destroyed can't take it from another
    // that holds it now.
    if (hookOwner != this) return;
    if (mouseHook) UnhookWindowsHookEx(mouseHook);
    mouseHook = nullptr;
    hookOwner = nullptr;
}

// Without a session nothing counts as selected.
bool VNQCUnitChooserPopup::isSelectedTroop(int list, int index) const
{
    return session_ && list == session_->selectedList() && index == session_->selectedIndex();
}

bool VNQCUnitChooserPopup::isGroupedOrSelected(int list, int index) const
{
    return session_ && session_->isSelectedOrGrouped(list, index);
}

// Decides whether addRow enables the unit button, and is asked again in onCommand before a pick is
// accepted. Captions are refused for every kind.
bool VNQCUnitChooserPopup::isRowSelectable(ChooserEntry entry) const
{
    VNQCGame* game = theGame();
    const int low = chooserLow(entry), high = chooserHigh(entry);
    if (!game || low == ChooserCaption) return false;
    const bool mapTroop = low >= 0 && low <= kCivilList;
    switch (kind_) {
    case ChooserCommandUnit:
        if (mapTroop) return true;
        // A facility takes a command only in the action phase, and only if it belongs to the
        // current country, has state 0, and has both a missile type and missiles left.
        if (low == ChooserFacility && game->progress().phase == PhaseAction && high >= 0 &&
            high < static_cast<int>(game->facilities().size())) {
            const FacilityRecord& f = game->facility(high);
            return f.ownerCountry() == game->progress().currentCountry && f.state == 0 && f.missileTypeRef() > 0 &&
                   f.missilesLeft > 0;
        }
        return false;
    case ChooserGroupMember: return mapTroop && !isGroupedOrSelected(low, high);
    case ChooserCarrier: {
        // A carrier that can take the selected troop; never the troop itself.
        if (!mapTroop || !session_ || isSelectedTroop(low, high)) return false;
        const int list = session_->selectedList(), index = session_->selectedIndex();
        // The session may have no valid selection, so its index is checked before the load rule is
        // asked.
        if (index < 0 || index >= game->troopCount(list)) return false;
        return game->canLoadOrRelay(list, index, low, high);
    }
    case ChooserAutoMoveTarget:
        // Either the bare hex or a troop in a list below kCountryCount. Members of the moving
        // group are left out, as they can't be their own target.
        return low == ChooserHex || (low >= 0 && low < kCountryCount && !isGroupedOrSelected(low, high));
    case ChooserTarget:
    case ChooserSupplier: return true;
    default: return false;
    }
}

// Governs the arrow and the opening of the nested chooser. Only the current country's own map list
// qualifies, so the cargo of other countries is not revealed.
bool VNQCUnitChooserPopup::hasCargoToShow(ChooserEntry entry) const
{
    VNQCGame* game = theGame();
    const int low = chooserLow(entry), high = chooserHigh(entry);
    if (!game || kind_ == ChooserGroupMember || kind_ == ChooserTarget) return false;
    if (low < 0 || low >= kCountryCount || low != game->progress().currentCountry) return false;
    if (high < 0 || high >= game->troopCount(low)) return false;
    if (kind_ == ChooserCarrier && isSelectedTroop(low, high)) return false;
    if (!(game->troop(low, high).flags & TroopCarriesCargo)) return false;
    // The flag alone is not enough: cargoOf drops the selected troop in the carrier kind, so a
    // carrier holding just that troop has nothing to show.
    return !cargoOf(low, high).empty();
}

// The caller must have checked the game, list and index, as hasCargoToShow does; nothing is
// checked here.
std::vector<ChooserEntry> VNQCUnitChooserPopup::cargoOf(int list, int index) const
{
    std::vector<ChooserEntry> cargo;
    const TroopRecord& carrier = theGame()->troop(list, index);
    for (int slot = 0; slot < 8; ++slot) {
        int cargoList = list;
        // The slot holds the troop index plus one, so 5 means index 4 and zero or less means an
        // empty slot. The call may also change cargoList, which is why it is reset to the
        // carrier's list for each slot.
        const int plusOne = carrier.cargo(slot, cargoList);
        if (plusOne <= 0) continue;
        // The troop being loaded is never offered as its own carrier.
        if (kind_ == ChooserCarrier && isSelectedTroop(cargoList, plusOne - 1)) continue;
        cargo.push_back(makeChooserEntry(cargoList, plusOne - 1));
    }
    return cargo;
}

// Makes the two buttons of a row side by side, both bound to the same entry. The disabled style
// does the filtering: Windows sends no clicks to a disabled button.
void VNQCUnitChooserPopup::addRow(int unitId, int stateId, int y, ChooserEntry entry)
{
    const int stateWidth = unitChooserStateWidth();
    auto make = [&](int id, int x, int width, bool state, bool enabled) {
        HWND button = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW | (enabled ? 0 : WS_DISABLED),
                                      x, y, width, kChooserRowHeight, hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                      theApp.instance, nullptr);
        auto* object = new ChooserButton(this, session_, entry, state);
        object->attach(button, false);
    };
    make(unitId, 0, kChooserRowWidth, false, isRowSelectable(entry));
    make(stateId, kChooserRowWidth, stateWidth, true, hasCargoToShow(entry));
}

int VNQCUnitChooserPopup::onInitDialog()
{
    RECT window{}, client{};
    GetWindowRect(hwnd, &window);
    GetClientRect(hwnd, &client);
    // The frame is measured as window size minus client size, so the rows fit the client area
    // exactly whatever the border widths are.
    const int frameW = (window.right - window.left) - client.right;
    const int frameH = (window.bottom - window.top) - client.bottom;
    const int rows = static_cast<int>(first_.size() + second_.size());
    // The 4-pixel gap exists only when both lists have rows.
    const int separator = !first_.empty() && !second_.empty() ? 4 : 0;
    const int width = kChooserRowWidth + unitChooserStateWidth() + frameW;
    const int height = kChooserRowHeight * rows + separator + frameH;
    moveIntoWorkArea(x_, y_, width, height, true, 1);
    int y = 0;
    for (size_t i = 0; i < first_.size(); ++i, y += kChooserRowHeight)
        addRow(ChooserId::FirstUnit + static_cast<int>(i), ChooserId::FirstState + static_cast<int>(i), y, first_[i]);
    if (separator) {
        // The 2-pixel line at y + 1 leaves one pixel free above and below it within the gap.
        CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ, 0, y + 1,
                        kChooserRowWidth + unitChooserStateWidth(), 2, hwnd,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(ChooserId::Separator)), theApp.instance, nullptr);
        y += separator;
    }
    for (size_t i = 0; i < second_.size(); ++i, y += kChooserRowHeight)
        addRow(ChooserId::SecondUnit + static_cast<int>(i), ChooserId::SecondState + static_cast<int>(i), y, second_[i]);
    HWND focus = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, kFocusOffset, kFocusOffset, 0,
                                 0, hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ChooserId::Focus)),
                                 theApp.instance, nullptr);
    // Together with the FALSE returned below, which tells Windows that the focus has been set
    // here, this keeps the first row from getting the focus and being inverted.
    SetFocus(focus);
    installHook();
    return FALSE;
}

// The unit and state buttons of a row lead to the same entry. Ids are tested against the actual
// row counts, so one beyond the last row yields a caption entry, which can't be picked.
ChooserEntry VNQCUnitChooserPopup::entryOfButton(int id) const
{
    if (id >= ChooserId::FirstUnit && id < ChooserId::FirstUnit + static_cast<int>(first_.size()))
        return first_[id - ChooserId::FirstUnit];
    if (id >= ChooserId::SecondUnit && id < ChooserId::SecondUnit + static_cast<int>(second_.size()))
        return second_[id - ChooserId::SecondUnit];
    if (id >= ChooserId::FirstState && id < ChooserId::FirstState + static_cast<int>(first_.size()))
        return first_[id - ChooserId::FirstState];
    if (id >= ChooserId::SecondState && id < ChooserId::SecondState + static_cast<int>(second_.size()))
        return second_[id - ChooserId::SecondState];
    return makeChooserEntry(ChooserCaption, -1);
}

// A close request ends the dialog with 0 and leaves picked_ alone. The hook is released at
// WM_DESTROY, before the window handle it posts to becomes invalid.
int VNQCUnitChooserPopup::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_DESTROY: removeHook(); return 0;
    case WM_CLOSE:
    case kChooserClose:
        result = 0;
        EndDialog(hwnd, 0);
        return 1;
    case kChooserOpenCargo: {
        // The message carries the state button's window, and its control id leads back to the row.
        const int id = GetDlgCtrlID(reinterpret_cast<HWND>(m.lParam));
        openCargoChooser(id, entryOfButton(id));
        return 1;
    }
    default: return 0;
    }
}

int VNQCUnitChooserPopup::onCommand(WindowMessage&, int id, int)
{
    // These ranges depend on the order of the ids: unit ids lie below Separator, state ids from
    // FirstState up to Focus. The focus holder itself falls in neither.
    const bool unit = (id >= ChooserId::FirstUnit && id < ChooserId::Separator);
    const bool state = (id >= ChooserId::FirstState && id < ChooserId::Focus);
    if (unit) {
        const ChooserEntry entry = entryOfButton(id);
        if (chooserLow(entry) == ChooserCaption || !isRowSelectable(entry)) return 1;
        picked_ = entry;
        result = 1;
        EndDialog(hwnd, 1);
        return 1;
    }
    // A click on the arrow does the same as moving the pointer over it.
    if (state) {
        openCargoChooser(id, entryOfButton(id));
        return 1;
    }
    return 0;
}

// Runs a second chooser of the same kind over the carrier's cargo. As that one can open cargo in
// turn, nesting goes as deep as the loading does.
void VNQCUnitChooserPopup::openCargoChooser(int stateButtonId, ChooserEntry entry)
{
    VNQCGame* game = theGame();
    if (!game || !hasCargoToShow(entry)) return;
    const std::vector<ChooserEntry> cargo = cargoOf(chooserLow(entry), chooserHigh(entry));
    if (cargo.empty()) return;
    RECT button{};
    GetWindowRect(GetDlgItem(hwnd, stateButtonId), &button);
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    const int stateWidth = unitChooserStateWidth();
    // Opens to the right of the arrow, or left of this chooser if it would cross the work area's
    // edge. With row width 260, state width 25, frame 3 and the button at 1000 to 1025, an edge at
    // 1280 is passed (1310), so x = 1000 - 6 - 25 - 520 = 449.
    int x = button.right;
    if (x + stateWidth + kChooserRowWidth > area.right)
        x = button.left - 2 * GetSystemMetrics(SM_CXDLGFRAME) - stateWidth - 2 * kChooserRowWidth;
    // The nested chooser installs its own hook, so a right press there closes only that level.
    removeHook();
    // Takes the focus off the arrow button, which ends its inversion and makes it forget the
    // pointer position.
    SetFocus(GetDlgItem(hwnd, ChooserId::Focus));
    VNQCUnitChooserPopup nested(this, session_, kind_, x, button.top, {}, cargo);
    if (nested.run()) {
        // A pick is handed outwards: each level copies it and ends with 1, so the outermost run
        // returns it.
        picked_ = nested.picked();
        result = 1;
        EndDialog(hwnd, 1);
        return;
    }
    // The nested chooser was cancelled and has released the hook. Without this call a right press
    // would no longer close this one.
    installHook();
}
