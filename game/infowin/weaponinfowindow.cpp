/*
 * Shows the data sheet of one unit type, drawn into the bitmap background_ and copied to the
 * screen from there. Paging, packs, pages and transforming change the state and redraw the whole
 * sheet or a part of it on that bitmap, then invalidate the window. The lower area serves both the
 * weapon table and the description, with text_.textMode choosing between them. The functions at
 * the end keep g_entries, the list of open windows, in which a slot number identifies a window; a
 * window asks to be closed by posting its slot to the main window.
 */
#include "game/infowin/weaponinfowindow.h"

#include "framework/dc.h"
#include "framework/error.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/infowin/datasheet.h"
#include "game/infowin/gamesheetsource.h"
#include "game/infowin/infowindowplace.h"
#include "game/shell/mainwindow.h"
#include "game/shell/messagebox.h"
#include "game/shell/windowhelpers.h"

#include <algorithm>

namespace {

constexpr int kFont16 = 4;
constexpr const char* kPackCaptions[4] = {"兵装１", "兵装２", "兵装３", "兵装４"};

// One entry per open window, two at most. The type in an entry follows paging through
// setWeaponInfoWeapon but not transform, so it is the listed type rather than the transformed one.
std::vector<WeaponInfoEntry> g_entries;

bool isScenarioType(int id) { return id >= UnitTypeIds::scenarioFirst && id < UnitTypeIds::userFirst; }

}  // namespace

// Two type ids start equal: unitTypeId_ is the type drawn, listedId_ the one that gives the place
// in the weapon list. transform changes only the first, page sets both.
VNQCWeaponInfoWindow::VNQCWeaponInfoWindow(ktCWindow* owner, int unitTypeId, int slot, int options)
    : VNQCModelessDialog(MAKEINTRESOURCEA(111), owner),
      owner_(owner),
      slot_(slot),
      unitTypeId_(unitTypeId),
      listedId_(unitTypeId),
      options_(options)
{
    habits.close = [this] { post(WMUS_CLOSE_WEAPONINFO, static_cast<WPARAM>(slot_)); };
    habits.closeOnRightClick = true;
    habits.keepInWorkArea = true;
    habits.placementName = kPlacementName;
    background_ = loadDetailPicture("info_heiki.bmp");
    // The same picture a second time: background_ is drawn on, while clean_ stays untouched so
    // that paintSheet and restoreArea can wipe old drawing with it.
    clean_ = loadDetailPicture("info_heiki.bmp");
    noPicture_ = loadDetailPicture("info_no.bmp");
    // The scroll part is 696 - 676 = 20 wide and 660 - 516 = 144 high, the size given to the
    // scroll bar in onInitDialog; the two must change together.
    const RECT textPart{0, 480, 704, 668}, scrollPart{676, 516, 696, 660};
    textPanel_ = loadDetailPicture("info_btn.bmp", &textPart);
    scrollPanel_ = loadDetailPicture("info_btn.bmp", &scrollPart);
}

VNQCWeaponInfoWindow::~VNQCWeaponInfoWindow()
{
    // A window destroyed by another hand (the main window's end) leaves
    // no entry behind.
    g_entries.erase(std::remove_if(g_entries.begin(), g_entries.end(),
                                   [this](const WeaponInfoEntry& e) { return e.window == this; }),
                    g_entries.end());
}

// Posted, so the window's own handler has returned before the owner acts on a close request.
void VNQCWeaponInfoWindow::post(UINT message, WPARAM wParam)
{
    if (owner_ && owner_->hwnd) PostMessageA(owner_->hwnd, message, wParam, 0);
}

bool VNQCWeaponInfoWindow::latched(int id) const
{
    // An id without a control, or with one of another class, gives a null pointer and so false.
    auto* button = dynamic_cast<VNQCBitmapButton*>(ktCWindow::fromHandle(GetDlgItem(hwnd, id)));
    return button && button->latched();
}

int VNQCWeaponInfoWindow::onInitDialog()
{
    VNQCGame* game = theGame();
    SetWindowTextA(hwnd, "兵器詳細情報");
    if (game) {
        // The pack indexes four buttons, so a value outside 0-3 is pulled to the nearest end: -1
        // becomes 0 and 7 becomes 3.
        if (const UnitTypeRecord* type = game->masterData().unitType(unitTypeId_)) pack_ = std::clamp<int>(type->initialPack, 0, 3);
    }
    paintSheet();
    new VNQCCaptioned<VNQCInfoButton80x24>(this, 2, PreviousId, 456, 8, "前へ");
    new VNQCCaptioned<VNQCInfoButton80x24>(this, 3, NextId, 544, 8, "次へ");
    new VNQCCaptioned<VNQCInfoButton80x24>(this, 4, CloseId, 632, 8, "閉じる");
    new VNQCCaptioned<VNQCInfoButton56x24B>(this, 0, TransformId, 377, 52, "変形");
    pageButtons_[0] = new VNQCCaptioned<VNQCInfoButton72x24>(this, 0, AbilityPageId, 152, 322, "能力");
    pageButtons_[1] = new VNQCCaptioned<VNQCInfoButton72x24>(this, 1, MovePageId, 224, 322, "移動力");
    pageButtons_[0]->setLatched(true);
    // The ids run on from FirstPackId, which onCommand needs to turn an id back into a pack, and
    // the x positions are 460, 524, 588 and 652. All four must exist before updateNavigation,
    // which indexes them without a test.
    for (int i = 0; i < 4; ++i)
        packButtons_.push_back(new VNQCCaptioned<VNQCInfoButton48x16>(this, i, FirstPackId + i, 460 + 64 * i, 432,
                                                                       kPackCaptions[i]));
    new VNQCCaptioned<VNQCInfoButton56x24>(this, 0, DescriptionId, 16, 472, "解説");
    scrollBar_ = new VNQCInfoScrollBar(this, ScrollId, 684, 500, 20, 144);
    scrollBar_->setBackground(scrollPanel_ ? scrollPanel_->handle() : nullptr, 0, 0, 20, 144);
    text_.attach(hwnd, scrollBar_, background_.get(), textPanel_.get(), game ? game->font(kFont16) : nullptr);
    updateNavigation();
    text_.load(game ? game->masterData().unitType(unitTypeId_) : nullptr);
    // A type without description lines gets no button for it.
    ShowWindow(control(DescriptionId), text_.lineCount() > 0 ? SW_SHOW : SW_HIDE);
    placeDetailWindow(*this, owner_ ? owner_->hwnd : nullptr, kPlacementName);
    return TRUE;
}

// Redraws the entire sheet on the bitmap from the clean picture up. It neither invalidates the
// window nor paints the description, which it merely leaves room for by skipping the weapon table;
// both are up to the caller.
void VNQCWeaponInfoWindow::paintSheet()
{
    VNQCGame* game = theGame();
    if (!game || !background_ || !background_->handle()) return;
    const UnitTypeRecord* type = game->masterData().unitType(unitTypeId_);
    VNQCSheetCanvas canvas(*game, *background_);
    if (clean_) canvas.dc.drawBitmap(0, 0, clean_->handle(), {0, 0, kDataSheetWidth, kDataSheetHeight});
    if (type) {
        drawSheetHeader(canvas.dc, canvas.source, *type, -1, false);
        if (page_ == 1) drawSheetMoveCosts(canvas.dc, canvas.source, pack_, *type);
        else drawSheetAbilities(canvas.dc, canvas.source, *type);
        drawSheetPack(canvas.dc, canvas.source, pack_, *type, nullptr);
        if (!(text_.textMode && text_.lineCount() > 0)) drawSheetWeapons(canvas.dc, canvas.source, pack_, *type);
    }
}

// Puts the same rectangle of the clean picture back. Without it new figures would be drawn over
// the old ones.
void VNQCWeaponInfoWindow::restoreArea(const RECT& r)
{
    if (!background_ || !clean_) return;
    background_->paste(r.left, r.top, clean_->handle(), r);
}

void VNQCWeaponInfoWindow::updateNavigation()
{
    VNQCGame* game = theGame();
    previousId_ = nextId_ = -1;
    const UnitTypeRecord* listed = game ? game->masterData().unitType(listedId_) : nullptr;
    // The list may hold the listed type or the type it transforms into, so either one marks the
    // place. -2 means no target and is kept apart from the -1 used for no neighbour.
    const int target = listed && listed->hasTransformTarget() ? listed->transformTargetId() : -2;
    if (game) {
        const std::vector<uint32_t>& list = game->weaponList();
        for (size_t i = 0; i < list.size(); ++i) {
            const int id = static_cast<int>(list[i]);
            if (id != listedId_ && id != target) continue;
            // In a list of 10, 14, 20 the listed type 14 gets 10 and 20; so does a type 15 that
            // transforms into 14. Type 10 gets -1 for previous, which hides that button. The first
            // match ends the search, and no match hides both buttons.
            previousId_ = i > 0 ? static_cast<int>(list[i - 1]) : -1;
            nextId_ = i + 1 < list.size() ? static_cast<int>(list[i + 1]) : -1;
            break;
        }
    }
    ShowWindow(control(PreviousId), previousId_ != -1 ? SW_SHOW : SW_HIDE);
    ShowWindow(control(NextId), nextId_ != -1 ? SW_SHOW : SW_HIDE);
    const UnitTypeRecord* shown = game ? game->masterData().unitType(unitTypeId_) : nullptr;
    ShowWindow(control(TransformId), shown && shown->hasTransformTarget() ? SW_SHOW : SW_HIDE);
    for (int i = 0; i < 4; ++i) {
        packButtons_[static_cast<size_t>(i)]->setLatched(i == pack_);
        const bool exists = shown && game && shown->hasPack(game->masterData(), i);
        ShowWindow(packButtons_[static_cast<size_t>(i)]->hwnd, exists ? SW_SHOW : SW_HIDE);
        InvalidateRect(packButtons_[static_cast<size_t>(i)]->hwnd, nullptr, FALSE);
    }
}

// Brings the lower area in line with textMode without touching the rest of the sheet. Text mode
// for a type without lines falls back to the weapon table, so the area is not left blank.
// UpdateWindow paints at once instead of waiting for the queue.
void VNQCWeaponInfoWindow::refreshLowerArea()
{
    VNQCGame* game = theGame();
    const UnitTypeRecord* type = game ? game->masterData().unitType(unitTypeId_) : nullptr;
    if (text_.textMode && text_.lineCount() > 0) {
        text_.paint();
        ShowWindow(scrollBar_->hwnd, SW_SHOW);
        text_.textShown = true;
    } else {
        restoreArea(VNQCDetailDescription::kLowerArea);
        if (type && background_) {
            VNQCSheetCanvas canvas(*game, *background_);
            drawSheetWeapons(canvas.dc, canvas.source, pack_, *type);
        }
        ShowWindow(scrollBar_->hwnd, SW_HIDE);
        text_.textShown = false;
    }
    RECT lower = VNQCDetailDescription::kLowerArea;
    InvalidateRect(hwnd, &lower, FALSE);
    UpdateWindow(hwnd);
}

void VNQCWeaponInfoWindow::choosePack(int p)
{
    VNQCGame* game = theGame();
    if (!game || p < 0 || p > 3) return;
    for (int i = 0; i < 4; ++i) {
        packButtons_[static_cast<size_t>(i)]->setLatched(i == p);
        InvalidateRect(packButtons_[static_cast<size_t>(i)]->hwnd, nullptr, FALSE);
    }
    // Choosing a pack also leaves the description. This comes before the test for an unchanged
    // pack, so a click on the current pack still brings the weapon table back.
    if (text_.textMode) {
        text_.textMode = false;
        refreshLowerArea();
    }
    if (p == pack_) return;
    pack_ = p;
    const UnitTypeRecord* type = game->masterData().unitType(unitTypeId_);
    const RECT packArea{456, 264, 698, 430}, weaponArea{8, 497, 712, 660}, movesArea{12, 348, 436, 452};
    restoreArea(packArea);
    restoreArea(weaponArea);
    if (type && background_) {
        VNQCSheetCanvas canvas(*game, *background_);
        if (page_ == 1) drawSheetMoveCosts(canvas.dc, canvas.source, pack_, *type);
        drawSheetPack(canvas.dc, canvas.source, pack_, *type, nullptr);
        if (!text_.textMode) drawSheetWeapons(canvas.dc, canvas.source, pack_, *type);
    }
    for (const RECT& r : {movesArea, packArea, weaponArea}) InvalidateRect(hwnd, &r, FALSE);
    UpdateWindow(hwnd);
}

void VNQCWeaponInfoWindow::page(bool forward)
{
    VNQCGame* game = theGame();
    const int id = forward ? nextId_ : previousId_;
    if (!game || id == -1) return;
    // Setting both ids ends a transformed view: the new type is shown as it is listed and with its
    // own initial pack.
    unitTypeId_ = listedId_ = id;
    if (const UnitTypeRecord* type = game->masterData().unitType(id)) pack_ = std::clamp<int>(type->initialPack, 0, 3);
    paintSheet();
    updateNavigation();
    text_.load(game->masterData().unitType(unitTypeId_));
    ShowWindow(control(DescriptionId), text_.lineCount() > 0 ? SW_SHOW : SW_HIDE);
    // Needed after the load: paintSheet above still judged the lower area by the previous type's
    // text. If the new type has no lines, the weapon table is drawn here even in text mode.
    refreshLowerArea();
    InvalidateRect(hwnd, nullptr, FALSE);
    // Keeps the entry in step, so that openWeaponInfoWindow recognises the type this window has
    // paged to.
    setWeaponInfoWeapon(slot_, unitTypeId_);
}

// Switches to the other form while listedId_ and the pack stay, so previous and next go on from
// the same place in the list. A target missing from the master data is refused before anything
// changes.
void VNQCWeaponInfoWindow::transform()
{
    VNQCGame* game = theGame();
    const UnitTypeRecord* type = game ? game->masterData().unitType(unitTypeId_) : nullptr;
    if (!type || !type->hasTransformTarget() || !game->masterData().unitType(type->transformTargetId())) return;
    unitTypeId_ = type->transformTargetId();
    paintSheet();
    text_.load(game->masterData().unitType(unitTypeId_));
    ShowWindow(control(DescriptionId), text_.lineCount() > 0 ? SW_SHOW : SW_HIDE);
    if (text_.textMode) text_.paint();
    InvalidateRect(hwnd, nullptr, FALSE);
}

void VNQCWeaponInfoWindow::choosePage(int p)
{
    pageButtons_[0]->setLatched(p == 0);
    pageButtons_[1]->setLatched(p == 1);
    InvalidateRect(pageButtons_[0]->hwnd, nullptr, FALSE);
    InvalidateRect(pageButtons_[1]->hwnd, nullptr, FALSE);
    page_ = p;
    paintSheet();
    // paintSheet has wiped the lower area along with the rest, so the description must be painted
    // again.
    if (text_.textMode) text_.paint();
    InvalidateRect(hwnd, nullptr, FALSE);
}

void VNQCWeaponInfoWindow::toggleDescription()
{
    text_.textMode = !text_.textMode;
    refreshLowerArea();
}

int VNQCWeaponInfoWindow::onCommand(WindowMessage& m, int controlId, int code)
{
    switch (controlId) {
    case CloseId:
    case IDCANCEL: post(WMUS_CLOSE_WEAPONINFO, static_cast<WPARAM>(slot_)); return 1;
    // Enter is swallowed, so it does not close the window.
    case IDOK: return 1;
    case NextId: page(true); return 1;
    case PreviousId: page(false); return 1;
    case TransformId: transform(); return 1;
    case AbilityPageId: choosePage(0); return 1;
    case MovePageId: choosePage(1); return 1;
    case DescriptionId: toggleDescription(); return 1;
    default: break;
    }
    if (controlId >= FirstPackId && controlId < FirstPackId + 4) {
        choosePack(controlId - FirstPackId);
        return 1;
    }
    return VNQCModelessDialog::onCommand(m, controlId, code);
}

int VNQCWeaponInfoWindow::onMessage(WindowMessage& m)
{
    // The sheet's shared handling gets the message first; what it answers goes no further.
    if (answerSheetMessage(hwnd, background_.get(), text_, ScrollId, m)) return 1;
    switch (m.message) {
    case WMUS_INFO_REFRESH:
    case WMUS_INFO_REDRAW:
        // A type in the scenario range closes its window instead of repainting; other types stay
        // open and are drawn again.
        if (isScenarioType(unitTypeId_)) {
            post(WMUS_CLOSE_WEAPONINFO, static_cast<WPARAM>(slot_));
            return 1;
        }
        paintSheet();
        if (text_.textMode) text_.paint();
        InvalidateRect(hwnd, nullptr, FALSE);
        return 1;
    default: break;
    }
    return VNQCModelessDialog::onMessage(m);
}

// ---- The main window's entries ----

const std::vector<WeaponInfoEntry>& weaponInfoEntries() { return g_entries; }

// Brings a window already listed under this type to the front instead of opening a second one, and
// refuses a third window with a message. False means that no window shows the type.
bool openWeaponInfoWindow(ktCWindow* mainWindow, int unitTypeId)
{
    VNQCGame* game = theGame();
    if (!game || !game->masterData().unitType(unitTypeId)) return false;  // an id that names no unit type opens nothing
    for (const WeaponInfoEntry& e : g_entries)
        if (e.unitTypeId == unitTypeId) {
            SetForegroundWindow(e.window->hwnd);
            return true;
        }
    if (g_entries.size() >= 2) {
        showMessageBox(g_entries.front().window, "これ以上兵器詳細ウィンドウを開くことはできません。", "注意", MB_OK);
        return false;
    }
    // Takes the lowest free number: with slots 0 and 1 given out and 0 closed, the next window
    // gets 0 again. A slot is therefore not a position in g_entries.
    int slot = 0;
    while (std::any_of(g_entries.begin(), g_entries.end(), [&](const WeaponInfoEntry& e) { return e.slot == slot; })) ++slot;
    auto* window = new VNQCWeaponInfoWindow(mainWindow, unitTypeId, slot, 0);
    g_entries.push_back({window, slot, unitTypeId});
    if (!window->create() || !window->hwnd) {
        // The entry must go before the window. The destructor removes its own entry, so a pop_back
        // after the delete would take away another window's.
        g_entries.pop_back();
        delete window;
        return false;
    }
    return true;
}

void closeWeaponInfoWindow(int slot)
{
    auto it = std::find_if(g_entries.begin(), g_entries.end(), [&](const WeaponInfoEntry& e) { return e.slot == slot; });
    if (it == g_entries.end()) return;
    VNQCWeaponInfoWindow* window = it->window;
    // The pointer is copied and the entry erased before the window is destroyed, because the
    // destructor changes g_entries too and would leave the iterator invalid. An unknown slot is
    // ignored, so a second close request for the same window does no harm.
    g_entries.erase(it);
    if (window->hwnd) DestroyWindow(window->hwnd);
}

// Returns the entry's index, or the number of entries when no window has the slot: 2 with two
// windows open.
int setWeaponInfoWeapon(int slot, int unitTypeId)
{
    for (size_t i = 0; i < g_entries.size(); ++i)
        if (g_entries[i].slot == slot) {
            g_entries[i].unitTypeId = unitTypeId;
            return static_cast<int>(i);
        }
    return static_cast<int>(g_entries.size());
}

void notifyWeaponInfoWindows(UINT message)
{
    // Posting keeps the loop sound: a handler that leads to a window closing runs later, not while
    // g_entries is being walked.
    for (const WeaponInfoEntry& e : g_entries)
        if (e.window->hwnd) PostMessageA(e.window->hwnd, message, 0, 0);
}

// Ends because closeWeaponInfoWindow erases the entry on each call, even for a window without a
// handle.
void closeAllWeaponInfoWindows()
{
    while (!g_entries.empty()) closeWeaponInfoWindow(g_entries.front().slot);
}
