#include "game/battleanim/realfightdialog.h"

#include "framework/error.h"
#include "game/data/datapath.h"
#include "game/editors/dialogdrag.h"

#include <cstdio>
#include <cstring>

namespace {

enum Timer : UINT_PTR { kCloseTimerId = 1, kStepTimerId = 2, kBlinkTimerId = 3, kWantedTimerId = 4 };
constexpr UINT kStepMs = 200;
constexpr UINT kCloseAfterStepsMs = 1500;
constexpr UINT kCloseUnchangedMs = 2500;
constexpr UINT kBlinkMs = 100;
constexpr UINT kWantedMs = 100;
constexpr int kSteps = 4;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kUsedWeapon = RGB(150, 200, 255);
constexpr COLORREF kStrengthLost = RGB(255, 120, 90);
constexpr COLORREF kCriticalInk = RGB(255, 230, 80);
constexpr COLORREF kCriticalPlate = RGB(150, 30, 20);
constexpr COLORREF kDestroyedMark = RGB(230, 40, 30);

// Where a side's parts stand; a = 0 for the attacker, 300 for the defender.
RECT cell(int a, int left, int top, int right, int bottom) { return {a + left, top, a + right, bottom}; }
RECT troopArea(int a) { return cell(a, 96, 12, 288, 24); }
RECT typeArea(int a) { return cell(a, 96, 30, 288, 42); }
RECT categoryArea(int a) { return cell(a, 66, 52, 162, 64); }
RECT criticalArea(int a) { return cell(a, 212, 52, 288, 68); }
RECT weaponArea(int a) { return cell(a, 36, 152, 228, 164); }
// The strength line: "before" and "after" in one cell.
RECT strengthArea(int a) { return cell(a, 36, 196, 288, 212); }
// Member i's box in the two rows of five.
RECT memberArea(int a, int i) { return cell(a, 66 + 44 * (i % 5), 70 + 24 * (i / 5), 106 + 44 * (i % 5), 90 + 24 * (i / 5)); }

int sideOffset(int side) { return side == 0 ? 0 : 300; }

// A side is worth stepping through when its strength changed.
bool changed(const BattleSceneSide& s) { return s.strengthBefore != s.strengthAfter || s.liveBefore != s.liveAfter; }

int clampMembers(int n) { return n < 0 ? 0 : n > 10 ? 10 : n; }

void putText(HDC dc, const char* s, RECT r, COLORREF ink, UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE)
{
    SetTextColor(dc, ink);
    DrawTextA(dc, s, -1, &r, format | DT_NOPREFIX);
}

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

}  // namespace

VNQCRealFightEasyDialog::VNQCRealFightEasyDialog(ktCWindow* owner, const BattleSceneSide (&scene)[2],
                                                 std::function<bool()> stillWanted, std::string notice)
    : ktCDialog(MAKEINTRESOURCEA(kRealFightTemplate), owner, nullptr), stillWanted_(std::move(stillWanted)),
      notice_(std::move(notice))
{
    scene_[0] = scene[0];
    scene_[1] = scene[1];
    // Texts read up to their NUL only: a record without one ends at its size.
    for (BattleSceneSide& s : scene_) {
        s.unitTypeName[sizeof s.unitTypeName - 1] = 0;
        s.troopName[sizeof s.troopName - 1] = 0;
        s.categoryName[sizeof s.categoryName - 1] = 0;
        s.weaponName[sizeof s.weaponName - 1] = 0;
    }
    const std::string path = dataPath("panel_fig2.bmp", DataFolderBitmap);
    picture_ = static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    clean_ = static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (!picture_ || !clean_) {
        // Without its picture the display stays blank but still closes.
        if (picture_) DeleteObject(picture_);
        if (clean_) DeleteObject(clean_);
        picture_ = clean_ = nullptr;
        return;
    }
    pictureDc_ = CreateCompatibleDC(nullptr);
    cleanDc_ = CreateCompatibleDC(nullptr);
    oldPicture_ = SelectObject(pictureDc_, picture_);
    oldClean_ = SelectObject(cleanDc_, clean_);
    font_ = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, FIXED_PITCH, "ＭＳ ゴシック");
    bigFont_ = CreateFontA(-14, 0, 0, 0, FW_BOLD, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, FIXED_PITCH, "ＭＳ ゴシック");
}

VNQCRealFightEasyDialog::~VNQCRealFightEasyDialog()
{
    if (pictureDc_) {
        SelectObject(pictureDc_, oldPicture_);
        DeleteDC(pictureDc_);
    }
    if (cleanDc_) {
        SelectObject(cleanDc_, oldClean_);
        DeleteDC(cleanDc_);
    }
    if (picture_) DeleteObject(picture_);
    if (clean_) DeleteObject(clean_);
    if (font_) DeleteObject(font_);
    if (bigFont_) DeleteObject(bigFont_);
}

int VNQCRealFightEasyDialog::run()
{
    answer_ = ResultClosed;
    runModal();
    return answer_;
}

void VNQCRealFightEasyDialog::close(int value)
{
    answer_ = value;
    result = value;
    endModal();
}

std::string VNQCRealFightEasyDialog::sideText(int side, int line) const
{
    if (side < 0 || side > 1) return {};
    const BattleSceneSide& s = scene_[side];
    const bool shown = seen(side);
    switch (line) {
    case 0: return shown ? s.troopName : kUnseenName;
    case 1: return shown ? s.unitTypeName : kUnseenName;
    case 2: return shown ? s.categoryName : kUnseenCategory;
    case 3: return shown && s.weaponSlot >= 0 ? s.weaponName : "";
    case 4: {
        if (!shown) return {};
        char line4[48];
        std::snprintf(line4, sizeof line4, "戦力 %2d → %2d", s.strengthBefore, s.strengthAfter);
        return line4;
    }
    default: return {};
    }
}

int VNQCRealFightEasyDialog::onInitDialog()
{
    ktCDialog::onInitDialog();
    // Client 600 x 300, centred on the owner's client area.
    RECT frame{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&frame, GetWindowLongA(hwnd, GWL_STYLE), FALSE, GetWindowLongA(hwnd, GWL_EXSTYLE));
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    HWND owner = GetWindow(hwnd, GW_OWNER);
    if (owner && IsWindowVisible(owner)) {
        GetClientRect(owner, &area);
        MapWindowPoints(owner, nullptr, reinterpret_cast<POINT*>(&area), 2);
    }
    RECT place{(area.left + area.right - w) / 2, (area.top + area.bottom - h) / 2, 0, 0};
    place.right = place.left + w;
    place.bottom = place.top + h;
    keepInWorkArea(place);
    SetWindowPos(hwnd, HWND_TOPMOST, place.left, place.top, w, h, SWP_NOACTIVATE);
    // Where the user last left it, kept reachable whatever the settings say.
    restorePlacement(kPlacementName, false, true);
    RECT stored{};
    GetWindowRect(hwnd, &stored);
    keepInWorkArea(stored);
    SetWindowPos(hwnd, HWND_TOPMOST, stored.left, stored.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);

    drawSides();
    button_ = CreateWindowExA(0, "BUTTON", "閉じる", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 412, 268, 80, 24, hwnd,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCloseButton)), nullptr, nullptr);
    if (button_ && font_) SendMessageA(button_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);

    if (changed(scene_[0]) || changed(scene_[1])) {
        SetTimer(hwnd, kStepTimerId, kStepMs, nullptr);
        stepTimer_ = true;
    } else {
        SetTimer(hwnd, kCloseTimerId, kCloseUnchangedMs, nullptr);
        closeTimer_ = true;
    }
    SetTimer(hwnd, kBlinkTimerId, kBlinkMs, nullptr);
    SetTimer(hwnd, kWantedTimerId, kWantedMs, nullptr);
    return TRUE;
}

void VNQCRealFightEasyDialog::drawSides()
{
    if (!pictureDc_) return;
    SetBkMode(pictureDc_, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(pictureDc_, font_);
    for (int side = 0; side < 2; ++side) {
        const int a = sideOffset(side);
        const BattleSceneSide& s = scene_[side];
        putText(pictureDc_, side == 0 ? "攻撃" : "防御", cell(a, 12, 12, 44, 44), kWhite,
             DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        putText(pictureDc_, sideText(side, 0).c_str(), troopArea(a), kWhite);
        putText(pictureDc_, sideText(side, 1).c_str(), typeArea(a), kWhite);
        putText(pictureDc_, sideText(side, 2).c_str(), categoryArea(a), kWhite);
        if (!seen(side)) continue;
        // The members present before the fight, numbered.
        for (int i = 0; i < clampMembers(s.liveBefore); ++i) {
            char n[8];
            std::snprintf(n, sizeof n, "%2d", i + 1);
            putText(pictureDc_, n, memberArea(a, i), kWhite, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        if (s.weaponSlot >= 0) putText(pictureDc_, sideText(side, 3).c_str(), weaponArea(a), kUsedWeapon);
        char before[8];
        std::snprintf(before, sizeof before, "%2d", s.strengthBefore);
        putText(pictureDc_, "戦力", strengthArea(a), kWhite);
        SelectObject(pictureDc_, bigFont_);
        RECT r = strengthArea(a);
        r.left += 48;
        putText(pictureDc_, before, r, kWhite);
        SelectObject(pictureDc_, font_);
    }
    if (!notice_.empty())
        putText(pictureDc_, notice_.c_str(), kRealFightNoticeArea, RGB(255, 255, 0),
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    SelectObject(pictureDc_, oldFont);
    BitBlt(cleanDc_, 0, 0, kClientWidth, kClientHeight, pictureDc_, 0, 0, SRCCOPY);
}

// Steps 0 to 2 write the strength after, before, after; step 3 marks the
// members lost in the fight.
void VNQCRealFightEasyDialog::drawStep()
{
    if (!pictureDc_) return;
    SetBkMode(pictureDc_, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(pictureDc_, bigFont_);
    for (int side = 0; side < 2; ++side) {
        const BattleSceneSide& s = scene_[side];
        if (!seen(side) || !changed(s)) continue;
        const int a = sideOffset(side);
        if (step_ < 3) {
            RECT r = strengthArea(a);
            r.left += 48;
            BitBlt(pictureDc_, r.left, r.top, r.right - r.left, r.bottom - r.top, cleanDc_, r.left, r.top, SRCCOPY);
            char n[32];
            if (step_ == 1) std::snprintf(n, sizeof n, "%2d", s.strengthBefore);
            else std::snprintf(n, sizeof n, "%2d → %2d", s.strengthBefore, s.strengthAfter);
            putText(pictureDc_, n, r, step_ == 1 ? kWhite : kStrengthLost);
            refresh(r);
        } else {
            HPEN pen = CreatePen(PS_SOLID, 3, kDestroyedMark);
            HGDIOBJ oldPen = SelectObject(pictureDc_, pen);
            for (int i = clampMembers(s.liveAfter); i < clampMembers(s.liveBefore); ++i) {
                const RECT m = memberArea(a, i);
                MoveToEx(pictureDc_, m.left + 4, m.top + 3, nullptr);
                LineTo(pictureDc_, m.right - 4, m.bottom - 3);
                MoveToEx(pictureDc_, m.right - 4, m.top + 3, nullptr);
                LineTo(pictureDc_, m.left + 4, m.bottom - 3);
                refresh(m);
            }
            SelectObject(pictureDc_, oldPen);
            DeleteObject(pen);
        }
    }
    SelectObject(pictureDc_, oldFont);
    if (hwnd) UpdateWindow(hwnd);
}

void VNQCRealFightEasyDialog::drawCritical(bool on)
{
    if (!pictureDc_) return;
    for (int side = 0; side < 2; ++side) {
        if (!scene_[side].critical || !seen(side)) continue;
        RECT r = criticalArea(sideOffset(side));
        if (on) {
            HBRUSH plate = CreateSolidBrush(kCriticalPlate);
            FillRect(pictureDc_, &r, plate);
            DeleteObject(plate);
            HGDIOBJ oldFont = SelectObject(pictureDc_, font_);
            SetBkMode(pictureDc_, TRANSPARENT);
            putText(pictureDc_, "クリティカル", r, kCriticalInk, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            SelectObject(pictureDc_, oldFont);
        } else {
            BitBlt(pictureDc_, r.left, r.top, r.right - r.left, r.bottom - r.top, cleanDc_, r.left, r.top, SRCCOPY);
        }
        refresh(r);
    }
}

void VNQCRealFightEasyDialog::refresh(const RECT& area)
{
    if (hwnd) InvalidateRect(hwnd, &area, FALSE);
}

int VNQCRealFightEasyDialog::onCommand(WindowMessage& m, int id, int code)
{
    switch (id) {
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
    case WM_NCHITTEST:
        return dragByClientArea(hwnd, m) ? 1 : 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (pictureDc_) BitBlt(dc, 0, 0, kClientWidth, kClientHeight, pictureDc_, 0, 0, SRCCOPY);
        EndPaint(hwnd, &ps);
        m.result = 0;
        return 1;
    }
    case WM_ERASEBKGND: {
        RECT r{};
        if (!pictureDc_ || !GetUpdateRect(hwnd, &r, FALSE)) return 0;
        BitBlt(reinterpret_cast<HDC>(m.wParam), r.left, r.top, r.right - r.left, r.bottom - r.top, pictureDc_, r.left,
               r.top, SRCCOPY);
        m.result = 1;
        return 1;
    }
    case WM_TIMER:
        switch (m.wParam) {
        case kCloseTimerId:
            close(ResultFinished);
            return 1;
        case kStepTimerId:
            if (step_ >= kSteps) {
                KillTimer(hwnd, kStepTimerId);
                stepTimer_ = false;
                SetTimer(hwnd, kCloseTimerId, kCloseAfterStepsMs, nullptr);
                closeTimer_ = true;
            } else {
                drawStep();
                ++step_;
            }
            return 1;
        case kBlinkTimerId:
            ++blink_;
            drawCritical(blink_ & 1);
            return 1;
        case kWantedTimerId:
            if (stillWanted_ && !stillWanted_()) close(ResultClosed);
            return 1;
        default:
            return 0;
        }
    case WM_CLOSE:
    case WM_RBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
        close(ResultClosed);
        return 1;
    case WM_MOVING:
        keepInWorkArea(*reinterpret_cast<RECT*>(m.lParam));
        m.result = TRUE;
        return 1;
    case WM_DESTROY:
        savePlacement(kPlacementName);
        KillTimer(hwnd, kBlinkTimerId);
        KillTimer(hwnd, kWantedTimerId);
        if (closeTimer_) KillTimer(hwnd, kCloseTimerId);
        if (stepTimer_) KillTimer(hwnd, kStepTimerId);
        closeTimer_ = stepTimer_ = false;
        return 0;
    default:
        return 0;
    }
}

int runBattleDisplay(ktCWindow* owner, const BattleSceneSide* scene, std::function<bool()> stillWanted,
                     std::string notice)
{
    if (!scene) return VNQCRealFightEasyDialog::ResultClosed;
    const BattleSceneSide(&sides)[2] = *reinterpret_cast<const BattleSceneSide(*)[2]>(scene);
    VNQCRealFightEasyDialog dialog(owner, sides, std::move(stillWanted), std::move(notice));
    return dialog.run();
}
