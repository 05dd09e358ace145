// The merge and split dialogs.
#include "game/data/rulenumbers.h"
#include "game/data/sjistext.h"
#include "game/editors/mergesplitdialogs.h"

#include "framework/app.h"
#include "framework/dc.h"
#include "framework/error.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/vocabulary.h"
#include "game/editors/labelledbuttons.h"
#include "game/infowin/battleconfirm.h"
#include "game/infowin/infowindowplace.h"
#include "game/shell/bitmapbutton.h"
#include "game/shell/windowhelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The high byte 2 is the PALETTERGB form of a COLORREF: on a palette display Windows picks the
// nearest palette entry instead of dithering.
constexpr COLORREF kWhite = 0x02000000 | RGB(255, 255, 255);
constexpr COLORREF kLabel = 0x02000000 | RGB(200, 200, 160);
// The colour left out when symbols and badges are drawn transparently.
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr const char* kPlacementName = "Merge";
constexpr int kFont12 = 8;
constexpr UINT_PTR kGameTimer = 1;
// Length of a troop's strengths array. A zero entry is an empty place, so the member count is the
// number of entries that are not zero.
constexpr int kStrengths = 10;

// For short numbers: snprintf cuts the result at 63 characters.
template <typename... A>
std::string format(const char* f, A... args)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, f, args...);
    return buffer;
}

int membersOf(const unsigned char (&s)[kStrengths])
{
    return static_cast<int>(std::count_if(std::begin(s), std::end(s), [](unsigned char v) { return v != 0; }));
}

}  // namespace

// ---- The common base ----

VNQCMergeDialog::VNQCMergeDialog(ktCWindow* owner, int country, std::function<void(bool)> enableTroopList)
    : ktCDialog(MAKEINTRESOURCEA(kMergeTemplate), owner, nullptr),
      game_(theGame()),
      country_(country),
      troopListPause_(std::make_unique<VNQCTroopListPause>(theApp.mainWindow ? theApp.mainWindow->hwnd : nullptr,
                                                          std::move(enableTroopList)))
{
    // Closing through these habits ends with 0, the same answer as cancel. The timer id given here
    // is the one onInitDialog() starts.
    declareGameDialogHabits(*this, [this] { end(0); }, game_, kGameTimer, kPlacementName);
    // The same file is loaded twice: picture_ is drawn on, while clean_ stays untouched as the
    // source for wiping old members and numbers.
    try {
        const std::string path = dataPath("merge.bmp", DataFolderBitmap);
        auto picture = std::make_unique<ktCBitmap>();
        picture->loadFile(path.c_str());
        auto clean = std::make_unique<ktCBitmap>();
        clean->loadFile(path.c_str());
        // Handed over once both loads have succeeded, so a failure leaves both pointers null and
        // never a picture without its clean copy.
        picture_ = std::move(picture);
        clean_ = std::move(clean);
    } catch (ktCError* e) {
        delete e;  // without its picture the dialog still works
    }
}

VNQCMergeDialog::~VNQCMergeDialog() = default;

int VNQCMergeDialog::formationSize() const
{
    // The limit comes from A's unit type and the merge applies it to both troops. An unknown type
    // gives 1.
    const UnitTypeRecord* type = game_ ? game_->masterData().unitType(a_.unitTypeId) : nullptr;
    // A troop holds ten members at most, whatever its record says.
    return type ? std::clamp<int>(type->formationSize, 1, kStrengths) : 1;
}

// Reads the unit type and pack of a_, so a_ must be filled before the first call. An empty cost
// function counts as cost 0.
int VNQCMergeDialog::moveCost(const VNQCRouteCost& cost, int col, int row) const
{
    int value = cost ? cost(col, row) : 0;
    if (!game_) return value;
    const UnitTypeRecord* type = game_->masterData().unitType(a_.unitTypeId);
    if (game_->rule(RuleFastMove) && type) {
        // The pack index is capped at the last pack to stay inside the array.
        const int normalMove = type->packs[std::min<int>(a_.pack, armamentPackCount - 1)].normalMove;
        // With a normal move of 6, a cost of 6 stays 6 while a cost of 8 becomes 16.
        if (value > normalMove) value *= 2;
    }
    return value;
}

void VNQCMergeDialog::enable(int id, bool on)
{
    // Does nothing before the window exists, so members can be moved without a window.
    if (HWND item = hwnd ? GetDlgItem(hwnd, id) : nullptr) EnableWindow(item, on ? TRUE : FALSE);
}

int VNQCMergeDialog::onInitDialog()
{
    setClientSize(hwnd, kClientWidth, kClientHeight);
    centreOverOwner(hwnd, parent ? parent->hwnd : nullptr);
    // Draws into the off-screen picture, which WM_PAINT later copies to the window.
    drawContent();
    new VNQCLabelledButton<VNQCMergeButton>(this, 2, CmdOk, 244, 96, "実行");
    new VNQCLabelledButton<VNQCMergeButton>(this, 3, CmdCancel, 342, 96, "取消");
    new VNQCMergeButton(this, 0, CmdLeft, 170, 70);
    new VNQCMergeButton(this, 1, CmdRight, 244, 70);
    RECT r{};
    GetWindowRect(hwnd, &r);
    // The centred position is first brought into the work area; the stored placement is applied
    // after it.
    moveIntoWorkArea(r.left, r.top, r.right - r.left, r.bottom - r.top, false, 1);
    restorePlacement(kPlacementName, false, true);
    SetTimer(hwnd, kGameTimer, 100, nullptr);
    return TRUE;
}

int VNQCMergeDialog::onCommand(WindowMessage&, int id, int)
{
    switch (id) {
    case CmdOk:
        end(1);
        return 1;
    case CmdCancel:
    case IDCANCEL:
        end(0);
        return 1;
    case CmdLeft:
    case CmdRight:
        // A refused move changes nothing and skips the redraw. After a successful one
        // UpdateWindow() paints the invalidated strips at once instead of waiting for the queue.
        if (id == CmdLeft ? moveMemberLeft() : moveMemberRight()) {
            drawMembersAndNumbers();
            UpdateWindow(hwnd);
        }
        return 1;
    default:
        return 0;
    }
}

int VNQCMergeDialog::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_PAINT: {
        // The paint DC is created even without a picture, because BeginPaint and EndPaint clear
        // the update region; otherwise WM_PAINT would keep coming.
        ktCPaintDC dc(hwnd);
        if (picture_) dc.drawBitmap(0, 0, picture_->handle(), {0, 0, kClientWidth, kClientHeight});
        m.result = 0;
        return 1;
    }
    case WM_ERASEBKGND: {
        RECT r{};
        // Without a picture, or with nothing to update, the message is left to the default
        // handling.
        if (!picture_ || !GetUpdateRect(hwnd, &r, FALSE)) return 0;
        ktCDC dc(reinterpret_cast<HDC>(m.wParam));
        // The picture itself serves as background, limited to the update rectangle, so no blank
        // background shows before the paint.
        dc.drawBitmap(r.left, r.top, picture_->handle(), r);
        m.result = 1;
        return 1;
    }
    case WM_ACTIVATEAPP:
        return 1;
    default:
        return 0;
    }
}

// ---- Drawing ----

void VNQCMergeDialog::text(HDC dc, const char* t, int left, int top, int right, int bottom, UINT format)
{
    RECT r{left, top, right, bottom};
    // DT_NOPREFIX keeps an ampersand in a troop or type name as a plain character instead of
    // underlining the next one.
    DrawTextA(dc, t, -1, &r, DT_NOPREFIX | DT_SINGLELINE | format);
    if (textLog_) textLog_->push_back({t, r, GetTextColor(dc), format});
}

// Draws what stays the same while members move, the icons and names, and then has the changing
// parts drawn.
void VNQCMergeDialog::drawContent()
{
    if (!picture_ || !game_) return;
    const UnitTypeRecord* type = game_->masterData().unitType(a_.unitTypeId);
    {
        // The inner block ends this DC before drawMembersAndNumbers() selects the same bitmap: GDI
        // allows a bitmap in one memory DC at a time.
        ktCMemoryDC dc(nullptr);
        dc.select(picture_->handle());
        SetBkMode(dc.hdc, TRANSPARENT);
        SetTextColor(dc.hdc, kWhite);
        HGDIOBJ oldFont = SelectObject(dc.hdc, game_->font(kFont12));
        if (game_->hasTileSheets() && type) {
            game_->tileSheets().drawUnitIcon32(dc, 8, 8, country_, type->id, 0);
            game_->tileSheets().drawUnitIcon32(dc, 398, 8, country_, type->id, 0);
        }
        text(dc.hdc, fieldText(a_.name, sizeof a_.name).c_str(), 8, 42, 200, 54, 0);
        text(dc.hdc, fieldText(b_.name, sizeof b_.name).c_str(), 238, 42, 430, 54, 0);
        if (type) {
            const std::string typeName = fieldText(type->name, sizeof type->name);
            text(dc.hdc, typeName.c_str(), 8, 56, 200, 68, 0);
            text(dc.hdc, typeName.c_str(), 238, 56, 430, 68, 0);
        }
        SelectObject(dc.hdc, oldFont);
    }
    drawMembersAndNumbers();
}

void VNQCMergeDialog::drawMembersAndNumbers()
{
    if (!picture_ || !game_) return;
    {
        ktCMemoryDC dc(nullptr);
        dc.select(picture_->handle());
        drawMembers(dc.hdc);
        ktCDC d(dc.hdc);
        // The text is drawn transparently, so the old numbers must be wiped first. The strip from
        // 72 to 390 lies between the two icons and leaves them alone. A's 燃料 label stands left of
        // it and is redrawn unchanged.
        if (clean_) d.drawBitmap(72, 8, clean_->handle(), {72, 8, 390, 39});
        SetBkMode(dc.hdc, TRANSPARENT);
        HGDIOBJ oldFont = SelectObject(dc.hdc, game_->font(kFont12));
        drawNumbers(dc.hdc, a_, 72);
        drawNumbers(dc.hdc, b_, 286);
        SelectObject(dc.hdc, oldFont);
    }
    // The constructor's first distribution happens without a window. Later only the three changed
    // strips are invalidated, and without erasing, to avoid flicker.
    if (hwnd) {
        RECT strips[3] = {{8, 72, 168, 88}, {270, 72, 430, 88}, {72, 8, 390, 39}};
        for (RECT& r : strips) InvalidateRect(hwnd, &r, FALSE);
    }
}

void VNQCMergeDialog::drawMembers(HDC hdc)
{
    ktCDC dc(hdc);
    if (clean_) {
        // Both member strips are wiped before the type and symbol checks, so a smaller count
        // leaves no old symbols and a missing type leaves them blank.
        dc.drawBitmap(8, 72, clean_->handle(), {8, 72, 168, 88});
        dc.drawBitmap(270, 72, clean_->handle(), {270, 72, 430, 88});
    }
    const UnitTypeRecord* type = game_->masterData().unitType(a_.unitTypeId);
    const HBITMAP symbols = game_->picture(VNQCGame::PictureCategory).handle();
    if (!type || !symbols) return;
    const int column = 16 * type->mapSymbolCode(game_->masterData(), false);
    // Symbols are 16 pixels square, and a country's row is its index plus one: country 2 reads
    // from y = 48.
    const int row = 16 * (country_ + 1);
    const RECT cell{column, row, column + 16, row + 16};
    const int a = a_.memberCount(), b = b_.memberCount();
    // A's members fill from the left edge, B's end at the right edge 430: three members of B start
    // at 430 - 48 = 382.
    for (int k = 0; k < a; ++k) dc.drawBitmapTransparent(8 + 16 * k, 72, symbols, cell, kMagenta);
    for (int k = 0; k < b; ++k) dc.drawBitmapTransparent(430 - 16 * b + 16 * k, 72, symbols, cell, kMagenta);
}

void VNQCMergeDialog::drawNumbers(HDC hdc, const TroopRecord& t, int x)
{
    ktCDC dc(hdc);
    const int level = std::clamp(experienceLevelOf(t), 0, 5);
    // The badges run from right to left in the sheet: level 0 is cut at x = 320, level 5 at x =
    // 240.
    if (HBITMAP badges = game_->picture(VNQCGame::PictureInfoButtons).handle())
        dc.drawBitmapTransparent(x, 6, badges, {320 - 16 * level, 54, 336 - 16 * level, 70}, kMagenta);
    const int p = experienceProgress(t.experience);
    const COLORREF side = 0x02000000 | (sideColourValue(country_ + 1) & 0xFFFFFF);
    // Ten bars, one for each ten points, 6 pixels wide at a pitch of 8. Progress 47 at x = 72
    // gives four full bars and a fifth from 129, 7 * 6 / 10 = 4 pixels wide.
    for (int k = 0; k < p / 10; ++k) dc.fillRect(x + 25 + 8 * k, 10, x + 31 + 8 * k, 20, side);
    if (p % 10 > 0) {
        const int left = x + 25 + 8 * (p / 10);
        dc.fillRect(left, 10, left + (p % 10) * 6 / 10, 20, side);
    }
    SetTextColor(hdc, kLabel);
    text(hdc, "燃料", x - 26, 27, x - 2, 39, 0);
    text(hdc, "疲労", x + 29, 27, x + 53, 39, 0);
    SetTextColor(hdc, kWhite);
    text(hdc, format("%3d", t.fuel).c_str(), x, 27, x + 22, 39, DT_CENTER);
    text(hdc, format("%3d", t.fatigue).c_str(), x + 57, 27, x + 79, 39, DT_CENTER);
}

// ---- Merge ----

VNQCMergeTroopsDialog::VNQCMergeTroopsDialog(ktCWindow* owner, int country, int mover, int partner, int stopCol,
                                             int stopRow, const VNQCRouteCost& routeCost,
                                             std::function<void(bool)> enableTroopList)
    : VNQCMergeDialog(owner, country, std::move(enableTroopList))
{
    // With no game or a country out of range both troops stay zeroed; a bad troop index leaves
    // just that one zeroed.
    if (!game_ || country < 0 || country >= VNQCGame::kMapLists) return;
    if (mover >= 0 && mover < game_->troopCount(country)) a_ = game_->troop(country, mover);
    if (partner >= 0 && partner < game_->troopCount(country)) b_ = game_->troop(country, partner);
    const int f = moveCost(routeCost, stopCol, stopRow);
    // The extra cost of entering the partner's hex falls on the members who pass over. With fuel
    // 50 and costs 12 and 15, A keeps 38 and the difference is 3, so a passing member counts with
    // 35.
    const int g = moveCost(routeCost, b_.col, b_.row);
    a_.fuel = static_cast<uint16_t>(std::max(0, a_.fuel - f));
    costDifference_ = g - f;
    // These starting values are what distribute() calculates from, so moving members back and
    // forth does not pile up rounding.
    startA_ = a_.memberCount();
    startB_ = b_.memberCount();
    fuelA_ = a_.fuel;
    fuelB_ = b_.fuel;
    experienceA_ = a_.experience;
    experienceB_ = b_.experience;
    fatigueA_ = a_.fatigue;
    fatigueB_ = b_.fatigue;
    std::copy(std::begin(a_.strengths), std::end(a_.strengths), strengthsA_);
    std::copy(std::begin(b_.strengths), std::end(b_.strengths), strengthsB_);
}

int VNQCMergeTroopsDialog::onInitDialog()
{
    SetWindowTextA(hwnd, "合流");
    // The base creates the buttons, so it must run before they are enabled or disabled.
    VNQCMergeDialog::onInitDialog();
    enable(CmdOk, false);
    enable(CmdLeft, false);
    updateButtons();
    return TRUE;
}

void VNQCMergeTroopsDialog::distribute(int partnerCount)
{
    // The partner's members stay in front; the arriving ones come from the
    // front of A's list, and A's remaining members close up.
    const int k = std::clamp(partnerCount - startB_, 0, kStrengths - startB_);
    // Both lists are rebuilt from the saved ones, which must have their members packed at the
    // front. With A {10, 9, 8}, B {7, 6} and a partner count of 3, B becomes {7, 6, 10} and A {9,
    // 8}.
    std::fill(std::begin(a_.strengths), std::end(a_.strengths), 0);
    std::copy(std::begin(strengthsB_), std::end(strengthsB_), b_.strengths);
    for (int i = 0; i < k; ++i) b_.strengths[startB_ + i] = strengthsA_[i];
    for (int i = k; i < kStrengths; ++i) a_.strengths[i - k] = strengthsA_[i];
    const int n = b_.memberCount();
    // The shares are taken by members; a partner without any keeps its own.
    if (n <= 0) return;
    // An average weighted by members, rounded down. One passing member with 35 and two with 20
    // give (35 + 40) / 3 = 25. Experience and fatigue follow the same pattern; A's values stay, as
    // its remaining members keep theirs.
    const int fuel = (std::max(0, (fuelA_ - costDifference_) * k) + fuelB_ * startB_) / n;
    b_.fuel = static_cast<uint16_t>(std::clamp(fuel, 0, 0xFFFF));
    b_.setExperience((experienceB_ * startB_ + experienceA_ * k) / n, false);
    b_.fatigue = static_cast<uint16_t>((fatigueB_ * startB_ + fatigueA_ * k) / n);
}

void VNQCMergeTroopsDialog::updateButtons()
{
    const int nA = a_.memberCount(), nB = b_.memberCount(), N = formationSize();
    enable(CmdRight, nB < N && nA > 0);
    // Members can be given back only down to the partner's starting count, so the partner never
    // loses its own.
    enable(CmdLeft, nB > startB_ && nA < N);
    // Unchanged counts mean there is nothing to merge, so OK stays off.
    enable(CmdOk, nA != startA_);
}

bool VNQCMergeTroopsDialog::moveMemberRight()
{
    const int nA = a_.memberCount(), nB = b_.memberCount(), N = formationSize();
    if (nB >= N || nA <= 0) return false;
    distribute(nB + 1);
    enable(CmdOk, true);
    enable(CmdLeft, true);
    // nB is the count before the move, so the partner is full at nB + 1.
    if (nB + 1 == N || a_.memberCount() == 0) enable(CmdRight, false);
    return true;
}

bool VNQCMergeTroopsDialog::moveMemberLeft()
{
    const int nA = a_.memberCount(), nB = b_.memberCount(), N = formationSize();
    if (nA >= N || nB <= startB_) return false;
    distribute(nB - 1);
    if (nB - 1 == startB_) {
        // Back to the start: the partner's own values again.
        b_.fuel = static_cast<uint16_t>(fuelB_);
        // Written directly instead of through setExperience(), so the field gets exactly the saved
        // value.
        b_.experience = static_cast<uint16_t>(experienceB_);
        b_.fatigue = static_cast<uint16_t>(fatigueB_);
    }
    enable(CmdOk, a_.memberCount() != startA_);
    enable(CmdLeft, nB - 1 != startB_);
    enable(CmdRight, true);
    return true;
}

// ---- Split ----

VNQCSplitTroopDialog::VNQCSplitTroopDialog(ktCWindow* owner, int country, int troop, int stopCol, int stopRow,
                                           int targetCol, int targetRow, const VNQCRouteCost& routeCost,
                                           std::function<void(bool)> enableTroopList)
    : VNQCMergeDialog(owner, country, std::move(enableTroopList))
{
    if (!game_ || country < 0 || country >= VNQCGame::kMapLists) return;
    if (troop >= 0 && troop < game_->troopCount(country)) a_ = game_->troop(country, troop);
    std::copy(std::begin(a_.strengths), std::end(a_.strengths), strengthsA_);
    startMembers_ = membersOf(strengthsA_);
    const int startFuel = a_.fuel;
    const int f = moveCost(routeCost, stopCol, stopRow);
    // Both costs are taken while a_ still describes the whole troop, and both are charged against
    // the same starting fuel: A stops at one hex, the new troop at the target.
    const int g = moveCost(routeCost, targetCol, targetRow);
    a_.fuel = static_cast<uint16_t>(std::max(0, startFuel - f));
    // The copy gives the new troop A's name, type, experience and fatigue; its fuel is then set by
    // its own route, and distribute() replaces its strengths.
    b_ = a_;
    b_.fuel = static_cast<uint16_t>(std::max(0, startFuel - g));
    // Opens with an even split, the odd member going to the new troop: of five members, three
    // leave and two stay.
    distribute((startMembers_ + 1) / 2);
}

int VNQCSplitTroopDialog::onInitDialog()
{
    SetWindowTextA(hwnd, "分散");
    VNQCMergeDialog::onInitDialog();
    // The opening division is already a valid split, so OK stays enabled, unlike in the merge. The
    // arrows are limited so that neither troop gives up its last member.
    if (a_.memberCount() <= 1) enable(CmdRight, false);
    if (b_.memberCount() <= 1) enable(CmdLeft, false);
    return TRUE;
}

void VNQCSplitTroopDialog::distribute(int newCount)
{
    const int m = std::clamp(newCount, 0, kStrengths);
    std::fill(std::begin(a_.strengths), std::end(a_.strengths), 0);
    std::fill(std::begin(b_.strengths), std::end(b_.strengths), 0);
    // The first m members form the new troop and the rest close up in A: {10, 9, 8, 7, 6} with m =
    // 3 gives B {10, 9, 8} and A {7, 6}. Fuel, experience and fatigue are not touched.
    for (int i = 0; i < m; ++i) b_.strengths[i] = strengthsA_[i];
    for (int i = m; i < kStrengths; ++i) a_.strengths[i - m] = strengthsA_[i];
}

bool VNQCSplitTroopDialog::moveMemberLeft()
{
    const int nB = b_.memberCount();
    // The new troop must keep one member, or there would be no split.
    if (nB < 2) return false;
    distribute(nB - 1);
    if (b_.memberCount() == 1) enable(CmdLeft, false);
    enable(CmdRight, true);
    return true;
}

bool VNQCSplitTroopDialog::moveMemberRight()
{
    const int nA = a_.memberCount(), nB = b_.memberCount();
    // The same limit for the original troop, which may not empty itself into the new one.
    if (nA < 2) return false;
    distribute(nB + 1);
    if (a_.memberCount() == 1) enable(CmdRight, false);
    enable(CmdLeft, true);
    return true;
}
