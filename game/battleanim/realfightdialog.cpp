/*
 * Shows a finished battle in a small modal window whose whole content is composed in a memory
 * bitmap and copied to the screen when painting. The constructor decides which sides may be seen
 * and loads the background twice, once to draw on and once to restore changed cells from.
 * onInitDialog places the window, draws the fixed content and starts the timers; their ticks then
 * rewrite numbers, mark losses, blink the critical plate and finally close the window. Strength
 * changes and critical flags come from the copied scene, while troops, members and weapons are
 * read from the game's battle pair.
 */
#include "game/battleanim/realfightdialog.h"

#include "framework/dc.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/vocabulary.h"
#include "game/mapview/tilesheets.h"
#include "game/rules/battleodds.h"
#include "game/shell/bitmapbutton.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

enum Timer : UINT_PTR { kCloseTimerId = 1, kStepTimerId = 2, kBlinkTimerId = 3, kWantedTimerId = 4 };
// Four ticks draw and the fifth starts the closing timer, so a stepped display lasts nominally 5 x
// 200 + 1500 = 2500 ms, as long as one without changes.
constexpr UINT kStepMs = 200;
constexpr UINT kCloseAfterStepsMs = 1500;
constexpr UINT kCloseUnchangedMs = 2500;
constexpr UINT kBlinkMs = 100;
constexpr UINT kWantedMs = 100;
constexpr int kSteps = 4;
constexpr int kListFont = 8;  // the game's 12-pixel regular font
constexpr int kMembers = 10;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kCriticalInk = RGB(255, 230, 80);
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// Where a side's parts stand; a = 0 for the attacker, 300 for the defender.
RECT cell(int a, int left, int top, int right, int bottom) { return {a + left, top, a + right, bottom}; }
// For the defender, a = 300 turns this into {396, 12, 588, 24}.
RECT troopArea(int a) { return cell(a, 96, 12, 288, 24); }
RECT typeArea(int a) { return cell(a, 96, 30, 288, 42); }
RECT categoryArea(int a) { return cell(a, 66, 52, 162, 64); }

int sideOffset(int side) { return side == 0 ? 0 : 300; }

// A side is worth stepping through when its strength changed.
bool changed(const BattleSceneSide& s) { return s.strengthBefore != s.strengthAfter; }

// A name field read up to its NUL, or to its end when it has none.
std::string fieldText(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// The caller must have selected the font and set the background mode. DT_NOPREFIX makes an
// ampersand in a name print as itself instead of underlining the next letter. The rectangle is
// passed by value because DrawTextA takes it by a writable pointer.
void putText(HDC dc, const std::string& s, RECT r, COLORREF ink, UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE)
{
    SetTextColor(dc, ink);
    DrawTextA(dc, s.c_str(), -1, &r, format | DT_NOPREFIX);
}

std::string twoDigits(int value)
{
    char text[16];
    // Padding keeps single digits aligned on the right: 7 becomes " 7". Larger values are not cut,
    // and the buffer holds any 32-bit int.
    std::snprintf(text, sizeof text, "%2d", value);
    return text;
}

// Moves the rectangle without resizing it. The left and top edges are corrected last, so a window
// larger than the work area keeps its upper left corner in view. With a work area 1920 wide, a
// window 606 wide at 1500 moves to 1314. SPI_GETWORKAREA describes the primary monitor only.
void keepInWorkArea(RECT& r)
{
    RECT area{};
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) return;
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (r.left + w > area.right) r.left = area.right - w;
    if (r.top + h > area.bottom) r.top = area.bottom - h;
    if (r.left < area.left) r.left = area.left;
    if (r.top < area.top) r.top = area.top;
    r.right = r.left + w;
    r.bottom = r.top + h;
}

void copyArea(HDC to, HDC from, const RECT& r)
{
    BitBlt(to, r.left, r.top, r.right - r.left, r.bottom - r.top, from, r.left, r.top, SRCCOPY);
}

}  // namespace

POINT VNQCRealFightEasyDialog::memberIconAt(int side, int member)
{
    // Members stand in two rows of five. Member 7 of side 1 is in column 2, row 1: x = 300 + 68 +
    // 88 = 456, y = 72 + 24 = 96.
    return {sideOffset(side) + 68 + 44 * (member % 5), 72 + 24 * (member / 5)};
}

RECT VNQCRealFightEasyDialog::memberNumberArea(int side, int member)
{
    // The number starts 20 pixels right of its icon's left edge and 4 below its top, clear of the
    // 16-pixel icon. drawNumber restores exactly this cell, so the digits must fit in 12 x 12.
    const int x = sideOffset(side) + 88 + 44 * (member % 5), y = 76 + 24 * (member / 5);
    return {x, y, x + 12, y + 12};
}

RECT VNQCRealFightEasyDialog::criticalArea(int side)
{
    const int x = side == 0 ? 212 : 512;
    return {x, 52, x + 76, 68};
}

VNQCRealFightEasyDialog::VNQCRealFightEasyDialog(ktCWindow* owner, VNQCGame* game, const BattleSceneSide (&scene)[2],
                                                 std::function<bool()> stillWanted, std::string notice)
    : ktCDialog(MAKEINTRESOURCEA(kRealFightTemplate), owner, nullptr), game_(game),
      stillWanted_(std::move(stillWanted)), notice_(std::move(notice))
{
    habits.drag = ktCWindowHabits::Drag::ClientArea;
    habits.close = [this] { close(ResultClosed); };
    habits.closeOnRightClick = true;
    habits.closeOnFrameRightClick = true;
    // The habits check running on this timer. Its id must match the timer started in onInitDialog,
    // or the display would not notice that nobody waits for it any more.
    habits.stopTimer = kWantedTimerId;
    // An empty callback counts as still wanted; calling it would throw.
    habits.running = [this] { return !stillWanted_ || stillWanted_(); };
    habits.placementName = kPlacementName;
    scene_[0] = scene[0];
    scene_[1] = scene[1];
    if (game_) {
        const BattlePair& pair = game_->battlePair();
        const int viewer = game_->progress().viewingCountry;
        for (int s = 0; s < 2; ++s) {
            const BattlePairSide& side = pair.side[s];
            // A side is seen only if both its troop and its unit type exist. The drawing code
            // relies on this and dereferences troopOf and typeOf after testing seen alone, so the
            // battle pair and its troops must stay in place while the display is open.
            if (!troopOf(s) || !typeOf(s)) continue;
            // Without a viewing country (nobody plays here) every side shows.
            seen_[s] = viewer < 0 || viewer >= kCountryCount ||
                       game_->canCountrySeeTroopAt(viewer, side.code, side.index, side.col, side.row);
        }
    }
    const std::string path = dataPath("panel_fig2.bmp", DataFolderBitmap);
    // Two separate loads give two independent bitmaps: picture_ is drawn on, clean_ stays as
    // loaded.
    picture_ = static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    clean_ = static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    // Both pictures are kept or neither, so the drawing methods can test pictureDc_ alone before
    // they use either DC.
    if (!picture_ || !clean_) {
        // Without its picture the display stays blank but still closes.
        if (picture_) DeleteObject(picture_);
        if (clean_) DeleteObject(clean_);
        picture_ = clean_ = nullptr;
        return;
    }
    pictureDc_ = std::make_unique<ktCMemoryDC>(nullptr, picture_);
    cleanDc_ = std::make_unique<ktCMemoryDC>(nullptr, clean_);
}

VNQCRealFightEasyDialog::~VNQCRealFightEasyDialog()
{
    // The pictures come out of their DCs before they are freed.
    pictureDc_.reset();
    cleanDc_.reset();
    if (picture_) DeleteObject(picture_);
    if (clean_) DeleteObject(clean_);
}

int VNQCRealFightEasyDialog::run()
{
    // Preset so that a modal loop ended without a call to close still reports ResultClosed.
    answer_ = ResultClosed;
    runModal();
    return answer_;
}

// The button, the keys, the closing timer and the habits all end here. The answer must be stored
// before endModal, since run returns it once the loop has ended.
void VNQCRealFightEasyDialog::close(int value)
{
    answer_ = value;
    result = value;
    endModal();
}

const TroopRecord* VNQCRealFightEasyDialog::troopOf(int side) const
{
    // The range and presence tests come first because the code and index of a side are used to
    // look up the troop right after.
    if (!game_ || side < 0 || side > 1 || !hasTroop(game_->battlePair(), side)) return nullptr;
    const BattlePairSide& s = game_->battlePair().side[side];
    const TroopRecord& t = game_->troop(s.code, s.index);
    return VNQCGame::isTroopPresent(t) ? &t : nullptr;
}

const UnitTypeRecord* VNQCRealFightEasyDialog::typeOf(int side) const
{
    const TroopRecord* t = troopOf(side);
    return t ? game_->masterData().unitType(t->unitTypeId) : nullptr;
}

std::string VNQCRealFightEasyDialog::sideText(int side, int line) const
{
    if (side < 0 || side > 1) return {};
    // This must precede the dereferences below, which are valid only for a seen side. It also
    // keeps the real names out of the text of a hidden one.
    if (!seen(side)) return line == 2 ? kUnseenCategory : line < 2 ? kUnseenName : "";
    const TroopRecord& t = *troopOf(side);
    const UnitTypeRecord& type = *typeOf(side);
    switch (line) {
    case 0: return fieldText(t.name, sizeof t.name);
    case 1: return fieldText(type.name, sizeof type.name);
    case 2: return unitTypeName(type.code);
    default: return {};
    }
}

COLORREF VNQCRealFightEasyDialog::pixel(int x, int y) const
{
    return pictureDc_ ? GetPixel(pictureDc_->hdc, x, y) : CLR_INVALID;
}

int VNQCRealFightEasyDialog::onInitDialog()
{
    ktCDialog::onInitDialog();
    // Client 600 x 300, centred on the owner's client area.
    RECT frame{0, 0, kClientWidth, kClientHeight};
    // Turns the wanted client size into the outer window size for the current styles, so the
    // picture fits exactly.
    AdjustWindowRectEx(&frame, GetWindowLongA(hwnd, GWL_STYLE), FALSE, GetWindowLongA(hwnd, GWL_EXSTYLE));
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    // The whole screen serves as the area to centre in when there is no visible owner.
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    HWND owner = GetWindow(hwnd, GW_OWNER);
    if (owner && IsWindowVisible(owner)) {
        GetClientRect(owner, &area);
        // The count of 2 converts both corners of the rectangle from client to screen coordinates.
        MapWindowPoints(owner, nullptr, reinterpret_cast<POINT*>(&area), 2);
    }
    RECT place{(area.left + area.right - w) / 2, (area.top + area.bottom - h) / 2, 0, 0};
    place.right = place.left + w;
    place.bottom = place.top + h;
    keepInWorkArea(place);
    // This call sets the size; the one after restorePlacement uses SWP_NOSIZE and only moves the
    // window. SWP_NOACTIVATE leaves the activation as it is.
    SetWindowPos(hwnd, HWND_TOPMOST, place.left, place.top, w, h, SWP_NOACTIVATE);
    // Where the user last left it, kept reachable whatever the settings say.
    restorePlacement(kPlacementName, false, true);
    RECT stored{};
    // The restored position is read back and corrected, as the stored place may lie outside the
    // present work area.
    GetWindowRect(hwnd, &stored);
    keepInWorkArea(stored);
    SetWindowPos(hwnd, HWND_TOPMOST, stored.left, stored.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);

    drawSides();
    // The framework deletes the button with its window.
    (new VNQCPanelButton80x24(this, 0, kCloseButton, 412, 268))->setCaption("閉じる");

    // One changed side is enough to start the stepping, which then redraws the members of both
    // seen sides. Only one of the two timers runs at first: the step timer starts the closing
    // timer itself when it is done.
    if (changed(scene_[0]) || changed(scene_[1])) {
        SetTimer(hwnd, kStepTimerId, kStepMs, nullptr);
        stepTimer_ = true;
    } else {
        SetTimer(hwnd, kCloseTimerId, kCloseUnchangedMs, nullptr);
        closeTimer_ = true;
    }
    // These two run whether or not a strength changed.
    SetTimer(hwnd, kBlinkTimerId, kBlinkMs, nullptr);
    SetTimer(hwnd, kWantedTimerId, kWantedMs, nullptr);
    return TRUE;
}

void VNQCRealFightEasyDialog::drawSides()
{
    if (!pictureDc_) return;
    // Transparent text leaves the background picture visible between the letters.
    SetBkMode(pictureDc_->hdc, TRANSPARENT);
    HGDIOBJ oldFont = game_ ? SelectObject(pictureDc_->hdc, game_->font(kListFont)) : nullptr;
    for (int side = 0; side < 2; ++side) drawSide(side);
    if (!notice_.empty())
        putText(pictureDc_->hdc, notice_, kRealFightNoticeArea, RGB(255, 255, 0),
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    // The DC outlives this call, so the game's font is taken out of it again.
    if (oldFont) SelectObject(pictureDc_->hdc, oldFont);
}

void VNQCRealFightEasyDialog::drawSide(int side)
{
    const int a = sideOffset(side);
    putText(pictureDc_->hdc, sideText(side, 0), troopArea(a), kWhite);
    putText(pictureDc_->hdc, sideText(side, 1), typeArea(a), kWhite);
    putText(pictureDc_->hdc, sideText(side, 2), categoryArea(a), kWhite);
    // A hidden side has its question marks by now and gets nothing more; everything below needs a
    // troop and a type.
    if (!seen(side)) return;
    const BattlePairSide& s = game_->battlePair().side[side];
    const TroopRecord& t = *troopOf(side);
    const UnitTypeRecord& type = *typeOf(side);
    ktCDC dc(pictureDc_->hdc);
    game_->tileSheets().drawUnitIcon32(dc, a + 12, 12, s.country, t.unitTypeId, 1);
    const HBITMAP buttons = game_->picture(VNQCGame::PicturePanelButtons).handle();
    // The clamp keeps the source rectangle within the six marks, which run from right to left:
    // level 2 gives {512, 16, 528, 32}.
    if (buttons) dc.drawBitmap(a + 190, 48, buttons, RealFightEasySheet::experienceMark(std::clamp(experienceLevelOf(t), 0, 5)));
    const HBITMAP symbols = game_->picture(VNQCGame::PictureCategory).handle();
    const int column = type.mapSymbolCode(game_->masterData(), false);
    // Row 0 is for a country out of range, so country 0 uses row 1. Column 3 with row 2 cuts {48,
    // 32, 64, 48} from the symbol sheet.
    const int row = s.country >= 0 && s.country < kCountryCount ? s.country + 1 : 0;
    for (int i = 0; i < kMembers; ++i) {
        // Members with no strength before the fight get neither icon nor number. drawStep skips
        // the same ones, so it never writes into an empty place.
        if (s.membersBefore[i] <= 0) continue;
        const POINT icon = memberIconAt(side, i);
        if (symbols) dc.drawBitmapTransparent(icon.x, icon.y, symbols, {16 * column, 16 * row, 16 * column + 16, 16 * row + 16}, kMagenta);
        putText(pictureDc_->hdc, twoDigits(s.membersBefore[i]), memberNumberArea(side, i), kWhite);
    }
    drawWeapons(side);
}

void VNQCRealFightEasyDialog::drawWeapons(int side)
{
    const int a = sideOffset(side);
    const BattlePair& pair = game_->battlePair();
    const BattlePairSide& s = pair.side[side];
    const TroopRecord& t = *troopOf(side);
    const UnitTypeRecord& type = *typeOf(side);
    const VNQCMasterData& data = game_->masterData();
    // A hex target is struck as ground.
    const UnitTypeRecord* opponent = typeOf(1 - side);
    const int targetClass = opponent ? opponent->targetClass() : 3;
    ktCDC dc(pictureDc_->hdc);
    const HBITMAP buttons = game_->picture(VNQCGame::PicturePanelButtons).handle();
    for (int k = 0; k < weaponSlotCount; ++k) {
        if (!type.hasWeapon(k)) continue;
        // Rows are 22 pixels apart and keep their slot's place even when an earlier slot is empty:
        // slot 2 is at 152 + 44 = 196.
        const int y = weaponRowY(k);
        const bool used = k == s.weaponSlot;
        if (used && buttons) {
            const RECT bar = RealFightEasySheet::kWeaponBar;
            // The bar is 568 wide, so each side gets 284 pixels of it; side 1 takes {284, 168,
            // 568, 190}. Bar and marker are drawn before the texts, which would otherwise be
            // covered.
            const int half = (bar.right - bar.left) / 2;
            const int left = bar.left + (side == 0 ? 0 : half);
            dc.drawBitmap(a + 8, y - 5, buttons, {left, bar.top, left + half, bar.bottom});
            dc.drawBitmapTransparent(a + 12, y - 4, buttons, RealFightEasySheet::kWeaponMarker, kMagenta);
        }
        const COLORREF ink = used ? kUsedWeaponInk : kWeaponInk;
        const WeaponSlot& w = type.weaponSlot(k);
        putText(pictureDc_->hdc, fieldText(w.name, sizeof w.name), {a + 36, y, a + 228, y + 12}, ink);
        // A weapon that cannot hit the opponent's class shows range 0, whatever its range against
        // other targets.
        const int range = type.weaponHitRate(data, k, targetClass) > 0 ? type.weaponRange(data, k) : 0;
        putText(pictureDc_->hdc, twoDigits(range), {a + 236, y, a + 248, y + 12}, ink);
        putText(pictureDc_->hdc, twoDigits(type.weaponPower(data, k)), {a + 256, y, a + 268, y + 12}, ink);
        putText(pictureDc_->hdc, twoDigits(t.ammunition[k]), {a + 276, y, a + 288, y + 12}, ink);
    }
}

void VNQCRealFightEasyDialog::drawNumber(int side, int member, int value)
{
    const RECT r = memberNumberArea(side, member);
    // The text is drawn transparently, so without restoring the bare cell first the new digits
    // would lie over the old ones.
    copyArea(pictureDc_->hdc, cleanDc_->hdc, r);
    putText(pictureDc_->hdc, twoDigits(value), r, kWhite);
    refresh(r);
}

// Steps 0 to 2 write the members' strengths after, before, after; step 3
// marks the members lost in the fight.
void VNQCRealFightEasyDialog::drawStep()
{
    // Without a picture or a game nothing is drawn, but onMessage still counts the step, so the
    // closing timer is reached all the same.
    if (!pictureDc_ || !game_) return;
    SetBkMode(pictureDc_->hdc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(pictureDc_->hdc, game_->font(kListFont));
    const HBITMAP buttons = game_->picture(VNQCGame::PicturePanelButtons).handle();
    ktCDC dc(pictureDc_->hdc);
    for (int side = 0; side < 2; ++side) {
        if (!seen(side)) continue;
        const BattlePairSide& s = game_->battlePair().side[side];
        for (int i = 0; i < kMembers; ++i) {
            if (s.membersBefore[i] <= 0) continue;
            if (step_ < 3) {
                drawNumber(side, i, step_ == 1 ? s.membersBefore[i] : s.membersAfter[i]);
            } else if (s.membersAfter[i] <= 0 && buttons) {
                // Reached for members that had strength before the fight and have none after. The
                // mark is laid over the icon already drawn, with magenta left out.
                const POINT icon = memberIconAt(side, i);
                dc.drawBitmapTransparent(icon.x, icon.y, buttons, RealFightEasySheet::kDestroyedMark, kMagenta);
                refresh({icon.x, icon.y, icon.x + 16, icon.y + 16});
            }
        }
    }
    SelectObject(pictureDc_->hdc, oldFont);
    // The cells were only marked as invalid so far; this paints them all at once instead of
    // waiting for the next idle moment.
    if (hwnd) UpdateWindow(hwnd);
}

// Called on each blink tick with on alternating. The off phase copies the bare picture back, which
// also happens when the sheet with the plate is unavailable. Sides without a critical flag, or not
// seen, are left untouched.
void VNQCRealFightEasyDialog::drawCritical(bool on)
{
    if (!pictureDc_ || !game_) return;
    const HBITMAP buttons = game_->picture(VNQCGame::PicturePanelButtons).handle();
    for (int side = 0; side < 2; ++side) {
        if (!scene_[side].critical || !seen(side)) continue;
        const RECT r = criticalArea(side);
        if (on && buttons) {
            ktCDC(pictureDc_->hdc).drawBitmap(r.left, r.top, buttons, RealFightEasySheet::kCriticalPlate);
            HGDIOBJ oldFont = SelectObject(pictureDc_->hdc, game_->font(kListFont));
            SetBkMode(pictureDc_->hdc, TRANSPARENT);
            putText(pictureDc_->hdc, "クリティカル", r, kCriticalInk, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            SelectObject(pictureDc_->hdc, oldFont);
        } else {
            copyArea(pictureDc_->hdc, cleanDc_->hdc, r);
        }
        refresh(r);
    }
}

void VNQCRealFightEasyDialog::refresh(const RECT& area)
{
    // FALSE asks for no background erase, as the painting covers the area from the finished
    // picture and erasing could flicker.
    if (hwnd) InvalidateRect(hwnd, &area, FALSE);
}

int VNQCRealFightEasyDialog::onCommand(WindowMessage& m, int id, int code)
{
    switch (id) {
    // Enter reaches a dialog as IDOK and counts as finished, like the button; Escape comes as
    // IDCANCEL and counts as closed.
    case kCloseButton:
    case IDOK:
        close(ResultFinished);
        return 1;
    case IDCANCEL:
        close(ResultClosed);
        return 1;
    default:
        return ktCDialog::onCommand(m, id, code);
    }
}

int VNQCRealFightEasyDialog::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (pictureDc_->hdc) BitBlt(dc, 0, 0, kClientWidth, kClientHeight, pictureDc_->hdc, 0, 0, SRCCOPY);
        EndPaint(hwnd, &ps);
        m.result = 0;
        return 1;
    }
    case WM_ERASEBKGND: {
        RECT r{};
        // Only the area due for painting is filled, from the same picture that WM_PAINT uses, so
        // no foreign colour shows in between.
        if (!pictureDc_ || !GetUpdateRect(hwnd, &r, FALSE)) return 0;
        BitBlt(reinterpret_cast<HDC>(m.wParam), r.left, r.top, r.right - r.left, r.bottom - r.top, pictureDc_->hdc, r.left,
               r.top, SRCCOPY);
        // A nonzero result tells Windows that the background is done.
        m.result = 1;
        return 1;
    }
    case WM_TIMER:
        switch (m.wParam) {
        case kCloseTimerId:
            close(ResultFinished);
            return 1;
        case kStepTimerId:
            // Steps 0 to 3 are drawn on the first four ticks. The next one finds step_ at 4 and
            // swaps the step timer for the closing timer, leaving the final state on view for a
            // while.
            if (step_ >= kSteps) {
                KillTimer(hwnd, kStepTimerId);
                stepTimer_ = false;
                SetTimer(hwnd, kCloseTimerId, kCloseAfterStepsMs, nullptr);
                closeTimer_ = true;
            } else {
                drawStep();
                // Counted after drawing, because drawStep chooses its phase from the current
                // value.
                ++step_;
            }
            return 1;
        case kBlinkTimerId:
            ++blink_;
            // The first tick makes blink_ 1 and shows the plate. The counter wraps from 255 to 0,
            // which keeps odd and even alternating.
            drawCritical(blink_ & 1);
            return 1;
        case kWantedTimerId:  // still wanted: the habits close it otherwise
            return 1;
        default:
            return 0;
        }
    case WM_MOVING:
        // lParam points to the proposed window rectangle in screen coordinates; changing it holds
        // the dragged window inside the work area.
        keepInWorkArea(*reinterpret_cast<RECT*>(m.lParam));
        m.result = TRUE;
        return 1;
    case WM_DESTROY:
        KillTimer(hwnd, kBlinkTimerId);
        // The flags tell which of these two timers has been started; the blink timer needs none,
        // since onInitDialog starts it in every case.
        if (closeTimer_) KillTimer(hwnd, kCloseTimerId);
        if (stepTimer_) KillTimer(hwnd, kStepTimerId);
        closeTimer_ = stepTimer_ = false;
        return 0;
    default:
        return 0;
    }
}

int runBattleDisplay(ktCWindow* owner, VNQCGame* game, const BattleSceneSide* scene, std::function<bool()> stillWanted,
                     std::string notice)
{
    // Without scene records no window is opened.
    if (!scene) return VNQCRealFightEasyDialog::ResultClosed;
    // scene must point to two records in a row, attacker first. The cast only gives them the array
    // type the constructor asks for; the constructor then copies both, so they need not outlive
    // it.
    const BattleSceneSide(&sides)[2] = *reinterpret_cast<const BattleSceneSide(*)[2]>(scene);
    VNQCRealFightEasyDialog dialog(owner, game, sides, std::move(stillWanted), std::move(notice));
    return dialog.run();
}
