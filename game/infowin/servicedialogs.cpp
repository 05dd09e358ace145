// The refill, supply and income dialogs.
#include "game/infowin/servicedialogs.h"

#include "framework/dc.h"
#include "framework/error.h"
#include "game/data/datapath.h"
#include "game/data/fillrequest.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/data/supplyrequest.h"
#include "game/data/utility.h"
#include "game/mapview/tilesheets.h"
#include "game/shell/bitmapbutton.h"
#include "game/shell/windowhelpers.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr COLORREF kWhite = 0x02000000 | RGB(255, 255, 255);
constexpr COLORREF kHighlight = 0x02000000 | RGB(0, 200, 240);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
// Captions of the picture, paler than the figures they name.
constexpr COLORREF kLabel = 0x02000000 | RGB(200, 212, 232);
constexpr int kDialogFont = 8;  // the game's 12-pixel regular font

enum ServiceCommand {
    CmdOk = 1000, CmdCancel = 1001,
    CmdRestoreOnly = 1002, CmdAddOnly = 1003, CmdBoth = 1004,
    CmdFuelOnly = 1005, CmdAmmunitionOnly = 1006, CmdFuelAndAmmunition = 1007,
};

// Text beyond 63 characters is cut off. The arguments go to snprintf as they are, so their types
// must match the format: a long long needs %lld, an int %d.
template <typename... A>
std::string format(const char* f, A... args)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), f, args...);
    return buffer;
}

// Drawing into a picture with the dialog font, white, transparent.
class PictureDC {
public:
    // The picture stays selected for the object's whole life, and GDI lets a bitmap be selected
    // into only one device context at a time. A PictureDC must therefore be destroyed before
    // another one is made for the same picture or the window is painted from it. Without a game
    // the context keeps its default font.
    PictureDC(const ktCBitmap& picture, VNQCGame* game, VNQCTextLog* log) : dc_(nullptr), log_(log)
    {
        dc_.select(picture.handle());
        SetBkMode(dc_.hdc, TRANSPARENT);
        SetTextColor(dc_.hdc, kWhite);
        oldFont_ = game ? SelectObject(dc_.hdc, game->font(kDialogFont)) : nullptr;
    }
    ~PictureDC()
    {
        if (oldFont_) SelectObject(dc_.hdc, oldFont_);
        dc_.deselect();
    }
    void text(const std::string& t, int left, int top, int right, int bottom, UINT flags = 0,
              COLORREF colour = kWhite)
    {
        RECT r{left, top, right, bottom};
        // Set on each call, so a highlighted or label colour does not carry over to the next text.
        SetTextColor(dc_.hdc, colour);
        DrawTextA(dc_.hdc, t.c_str(), -1, &r, DT_NOPREFIX | flags);
        if (log_) log_->push_back({t, {left, top, right, bottom}, colour, flags});
    }
    void copyFrom(const ktCBitmap& source, int left, int top, int right, int bottom)
    {
        if (!source.handle()) return;
        ktCMemoryDC src(dc_.hdc);
        src.select(source.handle());
        // Source and target use the same coordinates: copying from the clean picture puts back
        // exactly what lay under a rectangle. The right and bottom edges are not included.
        BitBlt(dc_.hdc, left, top, right - left, bottom - top, src.hdc, left, top, SRCCOPY);
    }
    ktCMemoryDC& dc() { return dc_; }

private:
    ktCMemoryDC dc_;
    VNQCTextLog* log_;
    HGDIOBJ oldFont_;
};

// A name that fills its whole field has no terminating zero, so the length is bounded by the field
// size.
std::string recordText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// The 16-pixel map symbol of the unit type in the country's row.
void drawMemberSymbol(ktCDC& dc, VNQCGame& game, const UnitTypeRecord& type, int country, int x, int y)
{
    const HBITMAP symbols = game.picture(VNQCGame::PictureCategory).handle();
    if (!symbols) return;
    // Columns follow the symbol code and rows the country, moved down by one row. Code 5 of
    // country 2 is cut from (80, 48) to (96, 64). The clamp keeps a country number outside 0 to 8
    // within the rows used here.
    const int column = 16 * type.mapSymbolCode(game.masterData(), false);
    const int row = 16 * (std::clamp(country, 0, 8) + 1);
    dc.drawBitmapTransparent(x, y, symbols, RECT{column, row, column + 16, row + 16}, kMagenta);
}

// The troop's icon, its name and its unit type's name.
void drawTroopHeading(PictureDC& pdc, VNQCGame& game, int list, int index, int iconY, int nameTop, int typeTop)
{
    const TroopRecord& t = game.troop(list, index);
    const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
    // List numbers from 100 on stand for the same countries with 100 added: list 103 draws the
    // icon of country 3. The troop itself is still looked up by the full list number.
    const int country = list < 100 ? list : list - 100;
    if (game.hasTileSheets()) game.tileSheets().drawUnitIcon32(pdc.dc(), 12, iconY, country, t.unitTypeId, 0);
    pdc.text(recordText(t.name, sizeof(t.name)), 84, nameTop, 276, nameTop + 12);
    if (type) pdc.text(recordText(type->name, sizeof(type->name)), 84, typeTop, 276, typeTop + 12);
}

void setLatch(ktCWindow* dialog, int id, bool on, bool enabled)
{
    HWND item = GetDlgItem(dialog->hwnd, id);
    // The cast gives null for a missing item as well as for a window of another kind, so a button
    // that could not be made is passed over. The button is only marked for painting here, not
    // painted at once.
    auto* b = dynamic_cast<VNQCBitmapButton*>(ktCWindow::fromHandle(item));
    if (!b) return;
    b->setLatched(on);
    EnableWindow(item, enabled ? TRUE : FALSE);
    InvalidateRect(item, nullptr, FALSE);
}

}  // namespace

// ---- The shared picture dialog ----

VNQCPictureDialog::VNQCPictureDialog(ktCWindow* parentWindow, const char* file, int width, int height)
    : ktCDialog(MAKEINTRESOURCEA(kServiceDialogTemplate), parentWindow, nullptr),
      width_(width),
      height_(height),
      game_(theGame())
{
    // Closing the window takes the same way as the cancel button and the right click, so the
    // choices in a request are cleared whichever way the user leaves.
    habits.close = [this] { cancel(); };
    habits.drag = ktCWindowHabits::Drag::AnyPoint;
    habits.keepInWorkArea = true;
    // Held from here to the destructor, so the pause covers the dialog's whole life and not only
    // its run.
    inputPause_ = std::make_unique<VNQCInputPause>();
    // A picture that cannot be read leaves the dialog without pictures.
    try {
        const std::string path = dataPath(file, DataFolderBitmap);
        // Both copies are loaded before either is stored. If the second load throws, both members
        // stay null, so the dialog has either two pictures or none. workImage_ is drawn on and
        // shown; cleanImage_ serves to wipe old figures from it.
        auto work = std::make_unique<ktCBitmap>();
        work->loadFilePart(path.c_str(), 0, 0, width, height);
        auto clean = std::make_unique<ktCBitmap>();
        clean->loadFilePart(path.c_str(), 0, 0, width, height);
        workImage_ = std::move(work);
        cleanImage_ = std::move(clean);
    } catch (ktCError* e) {
        // The error is thrown as a pointer, so whoever catches it has to delete it.
        delete e;
    }
}

VNQCPictureDialog::~VNQCPictureDialog()
{
    // This runs before the members and the base dialog are destroyed, so the pause ends first.
    inputPause_.reset();
}

void VNQCPictureDialog::placeCentred()
{
    setClientSize(hwnd, width_, height_);
    HWND owner = parent ? parent->hwnd : nullptr;
    // A hidden or minimised owner gives no useful place to centre on, so it is treated as no
    // owner.
    if (owner && (!IsWindowVisible(owner) || IsIconic(owner))) owner = nullptr;
    centreOverOwner(hwnd, owner);
    RECT r{};
    GetWindowRect(hwnd, &r);
    clampRectToWorkArea(r);
    SetWindowPos(hwnd, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void VNQCPictureDialog::writeLabels(std::initializer_list<Label> labels)
{
    if (!workImage_) return;
    // The labels go into the clean picture too, because drawResult copies parts of it back over
    // the work picture. The refill label at x 148, y 168 lies inside such a part and would vanish
    // with the first result if it were written only once. The text log gets the labels of the work
    // picture alone, so none is listed twice.
    for (ktCBitmap* image : {workImage_.get(), cleanImage_.get()}) {
        if (!image) continue;
        PictureDC pdc(*image, game_, image == workImage_.get() ? textLog_ : nullptr);
        for (const Label& l : labels) pdc.text(l.text, l.left, l.top, l.right, l.bottom, 0, kLabel);
    }
}

namespace {

// The strips' faces are plain: each button's name is written over it.
template <typename Button>
void labelledButton(ktCWindow* dialog, int index, int id, int x, int y, const char* caption)
{
    (new Button(dialog, index, id, x, y))->setCaption(caption);
}

}  // namespace

void VNQCPictureDialog::redraw()
{
    // No erasing is asked for, since the paint covers the whole client area with the picture.
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
}

int VNQCPictureDialog::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_PAINT: {
        // Made even when there is no picture: BeginPaint marks the window as painted, and without
        // that Windows would keep sending WM_PAINT.
        ktCPaintDC dc(hwnd);
        if (workImage_ && workImage_->handle()) dc.drawBitmap(0, 0, workImage_->handle(), {0, 0, width_, height_});
        m.result = 0;
        return 1;
    }
    case WM_ERASEBKGND: {
        RECT r{};
        // Returning 0 leaves the erasing to the default handling when there is no picture or
        // nothing to update.
        if (!workImage_ || !workImage_->handle() || !GetUpdateRect(hwnd, &r, FALSE)) return 0;
        ktCDC dc(reinterpret_cast<HDC>(m.wParam));
        dc.drawBitmap(r.left, r.top, workImage_->handle(), r);
        m.result = 1;
        return 1;
    }
    // The whole dialog answers as its caption, so a right click on it
    // arrives as a non-client click; both forms close it.
    case WM_RBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
        // The press is taken as handled even when only the release closes the dialog, and the
        // other way round.
        if (closesOnRightPress_) cancel();
        return 1;
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP:
        if (!closesOnRightPress_) cancel();
        return 1;
    default:
        return 0;
    }
}

// ---- Refill ----

VNQCFillTroopDialog::VNQCFillTroopDialog(ktCWindow* parentWindow, VNQCFillRequest& request)
    : VNQCPictureDialog(parentWindow, "filltroop.bmp", 288, 264), request_(request), offeredAdd_(request.addCount)
{
    // What is offered starts out chosen. offeredAdd_ keeps the offered number, because OK later
    // overwrites addCount with the number the funds allow.
    request_.addChosen = request_.addCount > 0 ? 1 : 0;
    request_.restoreChosen = request_.restorePoints > 0 ? 1 : 0;
}

int VNQCFillTroopDialog::onInitDialog()
{
    SetWindowTextA(hwnd, "補充");
    placeCentred();
    VNQCGame* g = game();
    if (g && workImage_) {
        // The inner block ends this PictureDC before writeLabels and drawResult select the same
        // picture again.
        PictureDC pdc(*workImage_, g, textLog_);
        drawTroopHeading(pdc, *g, request_.country, request_.troop, 14, 12, 32);
        const TroopRecord& t = g->troop(request_.country, request_.troop);
        const UnitTypeRecord* type = g->masterData().unitType(t.unitTypeId);
        const int count = t.memberCount();
        pdc.text(format("%2d/%2d", count, t.fullMemberCount), 40, 56, 70, 68, DT_RIGHT);
        for (int i = 0; type && i < count && i < 10; ++i) {
            // Ten members stand in two rows of five. Member 7 gets x = 80 and y = 24, so its
            // symbol is drawn at (164, 76).
            const int x = 40 * (i % 5), y = 24 * (i / 5);
            drawMemberSymbol(pdc.dc(), *g, *type, request_.country % 100, 84 + x, 52 + y);
            pdc.text(format("%2d", t.strengths[i]), 104 + x, 56 + y, 116 + x, 68 + y);
        }
    }
    writeLabels({{"現在", 8, 56, 38, 68}, {"予定", 8, 120, 38, 132}, {"費用", 8, 168, 38, 180},
                 {"残金", 148, 168, 182, 180}});
    labelledButton<VNQCFillButton72x24>(this, 0, CmdRestoreOnly, 16, 192, "回復のみ");
    labelledButton<VNQCFillButton72x24>(this, 1, CmdAddOnly, 96, 192, "増員のみ");
    labelledButton<VNQCFillButton96x24>(this, 0, CmdBoth, 176, 192, "回復と増員");
    labelledButton<VNQCFillButton104x28>(this, 0, CmdOk, 24, 230, "OK");
    labelledButton<VNQCFillButton104x28>(this, 1, CmdCancel, 160, 230, "キャンセル");
    // The buttons have to exist by now, since updateButtons finds them by their ids.
    drawResult();
    updateButtons();
    return TRUE;
}

// Works out the chosen refill as a preview: its cost, how many members can really be added and the
// strengths afterwards. These results are stored before the pictures are looked at, because OK
// takes shownAdd_ from here even in a dialog without pictures.
void VNQCFillTroopDialog::drawResult()
{
    VNQCGame* g = game();
    if (!g) return;
    const TroopRecord& t = g->troop(request_.country, request_.troop);
    const UnitTypeRecord* type = g->masterData().unitType(t.unitTypeId);
    if (!type) return;
    const int country = request_.country % 100;
    const int full = type->durability;
    const long long funds = static_cast<int32_t>(g->fundsOf(country));
    // Countries from 8 on have no record to read a price rate from and pay the plain 100 percent.
    const int rate = country < 8 ? g->country(country).priceRate : 100;
    const int count = std::min(t.memberCount(), 10);

    // The price is multiplied by the points before it is divided by the durability: 500 x 7 / 10
    // gives 350, while dividing first would give 0. A durability of 0 costs nothing here and is
    // kept out of the division.
    long long restoreCost = 0;
    if (request_.restoreChosen && full > 0)
        restoreCost = static_cast<long long>(scaledUnitCount(*type, rate, 1, 10)) * request_.restorePoints / full;
    int added = 0;
    long long total = restoreCost;
    if (request_.addChosen) {
        // At least 1, because the funds are divided by it below.
        const long long unit = std::max<long long>(1, scaledUnitCount(*type, rate, 1, type->formationSize));
        long long n = offeredAdd_;
        // Restoring is paid first and adding gets what is left. With funds of 1000, a restore cost
        // of 200, a unit price of 300 and 4 members offered, 800 does not cover 1200, so n becomes
        // 2 and the total 800. Funds below the restore cost give 0 added members. The next step
        // also keeps the troop within ten.
        if (funds - restoreCost < unit * n) n = std::max<long long>(0, (funds - restoreCost) / unit);
        added = static_cast<int>(std::min<long long>(n, 10 - count));
        total = restoreCost + added * unit;
    }
    shownAdd_ = added;
    shownTotal_ = static_cast<int>(total);
    shownStrengths_.clear();
    // The points are one pool, spent from the first member on. With a durability of 10, strengths
    // 6 and 8 and 5 points, the first member takes 4 and reaches 10, and the second gets the last
    // one and reaches 9. Added members arrive at full strength and take nothing from the pool.
    int points = request_.restoreChosen ? request_.restorePoints : 0;
    for (int i = 0; i < count + added && i < 10; ++i) {
        int s = i < count ? t.strengths[i] : full;
        if (i < count && s < full) {
            if (s + points < full) {
                s += points;
                points = 0;
            } else {
                points -= full - s;
                s = full;
            }
        }
        shownStrengths_.push_back(s);
    }
    if (!workImage_ || !cleanImage_) return;
    PictureDC pdc(*workImage_, g, textLog_);
    // Text is drawn with a transparent background, so the old figures must be wiped first or they
    // would show through the new ones.
    pdc.copyFrom(*cleanImage_, 40, 116, 276, 180);
    for (size_t i = 0; i < shownStrengths_.size(); ++i) {
        const int x = 40 * (i % 5), y = 24 * (i / 5);
        drawMemberSymbol(pdc.dc(), *g, *type, country, 84 + x, 116 + y);
        pdc.text(format("%2d", shownStrengths_[i]), 104 + x, 120 + y, 116 + x, 132 + y);
    }
    pdc.text(format("%2d/%2d", count + added, t.fullMemberCount), 40, 120, 70, 132, DT_RIGHT);
    pdc.text(format("%6d", static_cast<int>(total)), 40, 168, 76, 180);
    pdc.text(format("%9d", static_cast<int>(funds - total)), 184, 168, 238, 180);
}

void VNQCFillTroopDialog::updateButtons()
{
    const bool add = request_.addChosen, restore = request_.restoreChosen;
    // The three latch conditions exclude each other, so at most one button looks pressed, and none
    // when nothing is chosen. Whether a button is enabled depends on what was offered, not on the
    // funds; members that cannot be paid for simply do not appear in the preview.
    setLatch(this, CmdRestoreOnly, restore && !add, request_.restorePoints != 0);
    setLatch(this, CmdAddOnly, add && !restore, offeredAdd_ != 0);
    setLatch(this, CmdBoth, add && restore, request_.restorePoints != 0 && offeredAdd_ != 0);
}

void VNQCFillTroopDialog::cancel()
{
    // The choices are cleared as well, so a caller that reads the request after a cancel finds
    // nothing chosen.
    request_.addChosen = request_.restoreChosen = 0;
    end(0);
}

int VNQCFillTroopDialog::onCommand(WindowMessage&, int commandId, int)
{
    switch (commandId) {
    case CmdOk:
    case IDOK:
        // The members the funds pay for are what is added, not what was offered.
        if (request_.addChosen) {
            request_.addCount = shownAdd_;
            // Adding that pays for no member is withdrawn, while a chosen restore stays. The
            // dialog still ends with 1.
            if (shownAdd_ == 0) request_.addChosen = 0;
        }
        end(1);
        return 1;
    case CmdCancel:
    case IDCANCEL:
        cancel();
        return 1;
    case CmdRestoreOnly:
        request_.restoreChosen = 1;
        request_.addChosen = 0;
        break;
    case CmdAddOnly:
        request_.addChosen = 1;
        request_.restoreChosen = 0;
        break;
    case CmdBoth:
        request_.addChosen = request_.restoreChosen = 1;
        break;
    default:
        return 0;
    }
    // Must follow every change of the choice: OK relies on the shownAdd_ set here, and redraw
    // shows the picture that drawResult has just updated.
    drawResult();
    updateButtons();
    redraw();
    return 1;
}

// ---- Supply ----

VNQCSupplyTroopDialog::VNQCSupplyTroopDialog(ktCWindow* parentWindow, VNQCSupplyRequest& request)
    : VNQCPictureDialog(parentWindow, "supplytroop.bmp", 288, 160), request_(request)
{
    // Only an affordable value of exactly 1 makes a part chosen from the start; with other values
    // it keeps what the caller put in. The checks below then take back what the funds cannot pay.
    for (SupplyPart* part : {&request_.fuel, &request_.normal, &request_.engineer, &request_.supply})
        if (part->affordable == 1) part->chosen = part->needed;
    const long long f = funds();
    if (request_.fuel.affordable && f < request_.fuelCost()) request_.fuel.chosen = 0;
    // Fuel goes before ammunition. With funds of 100, fuel at 60 and ammunition at 70, each could
    // be paid alone but not both, so the ammunition is dropped and the fuel stays chosen.
    if ((anyAmmunitionAllowed() && f < request_.ammunitionCost()) ||
        f < static_cast<long long>(request_.fuelCost()) + request_.ammunitionCost())
        chooseAmmunition(false);
}

long long VNQCSupplyTroopDialog::funds() const
{
    VNQCGame* g = game();
    const int country = request_.list % 100;
    // Without a game, or for a country from 8 on, the funds count as 0, so a button whose choice
    // costs anything is disabled.
    return g && country < 8 ? static_cast<long long>(g->country(country).funds) : 0;
}

bool VNQCSupplyTroopDialog::anyAmmunitionAllowed() const
{
    return request_.normal.affordable || request_.engineer.affordable || request_.supply.affordable;
}

bool VNQCSupplyTroopDialog::anyAmmunitionChosen() const
{
    return request_.normal.chosen || request_.engineer.chosen || request_.supply.chosen;
}

void VNQCSupplyTroopDialog::chooseAmmunition(bool on)
{
    for (SupplyPart* part : {&request_.normal, &request_.engineer, &request_.supply})
        part->chosen = on ? part->affordable : 0;
}

int VNQCSupplyTroopDialog::onInitDialog()
{
    SetWindowTextA(hwnd, "補給");
    placeCentred();
    VNQCGame* g = game();
    if (g && workImage_) {
        PictureDC pdc(*workImage_, g, textLog_);
        drawTroopHeading(pdc, *g, request_.list, request_.index, 20, 16, 40);
    }
    writeLabels({{"費用", 8, 64, 38, 76}, {"残金", 148, 64, 182, 76}});
    labelledButton<VNQCSupplyButton72x24>(this, 0, CmdFuelOnly, 16, 88, "燃料のみ");
    labelledButton<VNQCSupplyButton72x24>(this, 1, CmdAmmunitionOnly, 96, 88, "弾薬のみ");
    labelledButton<VNQCSupplyButton96x24>(this, 0, CmdFuelAndAmmunition, 176, 88, "燃料と弾薬");
    labelledButton<VNQCSupplyButton104x28>(this, 0, CmdOk, 24, 126, "OK");
    labelledButton<VNQCSupplyButton104x28>(this, 1, CmdCancel, 160, 126, "キャンセル");
    drawResult();
    updateButtons();
    return TRUE;
}

void VNQCSupplyTroopDialog::drawResult()
{
    long long cost = request_.fuel.chosen ? request_.fuelCost() : 0;
    // The ammunition cost is one sum for all three kinds and is added whole as soon as one of them
    // is chosen.
    if (anyAmmunitionChosen()) cost += request_.ammunitionCost();
    shownCost_ = static_cast<int>(cost);
    if (!workImage_ || !cleanImage_) return;
    PictureDC pdc(*workImage_, game(), textLog_);
    pdc.copyFrom(*cleanImage_, 40, 64, 276, 76);
    pdc.text(format("%6d", shownCost_), 40, 64, 76, 76);
    pdc.text(format("%9d", static_cast<int>(funds() - cost)), 184, 64, 238, 76);
}

void VNQCSupplyTroopDialog::updateButtons()
{
    const long long f = funds();
    const bool fuelAllowed = request_.fuel.affordable != 0, ammunitionAllowed = anyAmmunitionAllowed();
    const long long fuelCost = request_.fuelCost(), ammunitionCost = request_.ammunitionCost();
    const bool fuel = request_.fuel.chosen != 0, ammunition = anyAmmunitionChosen();
    // Unlike in the refill dialog, the funds decide too. The button for both needs the sum of the
    // two costs, so it can be disabled while each single choice is enabled.
    setLatch(this, CmdFuelOnly, fuel && !ammunition, fuelAllowed && f >= fuelCost);
    setLatch(this, CmdAmmunitionOnly, ammunition && !fuel, ammunitionAllowed && f >= ammunitionCost);
    setLatch(this, CmdFuelAndAmmunition, fuel && ammunition,
             fuelAllowed && ammunitionAllowed && f >= fuelCost + ammunitionCost);
}

void VNQCSupplyTroopDialog::cancel()
{
    request_.fuel.chosen = 0;
    chooseAmmunition(false);
    end(0);
}

int VNQCSupplyTroopDialog::onCommand(WindowMessage&, int commandId, int)
{
    switch (commandId) {
    case CmdOk:
    case IDOK:
        // Nothing has to be written back here, since each button puts its choice straight into the
        // request.
        end(1);
        return 1;
    case CmdCancel:
    case IDCANCEL:
        cancel();
        return 1;
    case CmdFuelOnly:
        request_.fuel.chosen = request_.fuel.affordable;
        chooseAmmunition(false);
        break;
    case CmdAmmunitionOnly:
        request_.fuel.chosen = 0;
        chooseAmmunition(true);
        break;
    case CmdFuelAndAmmunition:
        request_.fuel.chosen = request_.fuel.affordable;
        chooseAmmunition(true);
        break;
    default:
        return 0;
    }
    drawResult();
    updateButtons();
    redraw();
    return 1;
}

// ---- Income ----

VNQCIncomeDialog::VNQCIncomeDialog(ktCWindow* parentWindow) : VNQCPictureDialog(parentWindow, "income.bmp", 264, 168)
{
    // Makes this dialog close when the right button goes down instead of when it is released.
    closesOnRightPress_ = true;
}

int VNQCIncomeDialog::onInitDialog()
{
    SetWindowTextA(hwnd, "収入");
    placeCentred();
    VNQCGame* g = game();
    if (g && workImage_) {
        PictureDC pdc(*workImage_, g, textLog_);
        const int country = g->progress().currentCountry;
        const long long income = g->reportedIncome();
        // An income of 100000000 is shown as 99999999, and the highlight marks that the figure has
        // reached its upper limit.
        if (income >= 99999999)
            pdc.text(format("%d", 99999999), 192, 12, 252, 24, DT_RIGHT, kHighlight);
        else
            pdc.text(format("%lld", income), 192, 12, 252, 24, DT_RIGHT);
        // Countries from 8 on have no record, so their funds and price lines stay empty beside the
        // labels.
        if (country < 8) {
            const CountryRecord& c = g->country(country);
            // Highlighted when the funds stand exactly at the country's cap.
            pdc.text(format("%u", c.funds), 192, 36, 252, 48, DT_RIGHT, c.funds == c.fundsCap ? kHighlight : kWhite);
            pdc.text(g->rule(RuleMarketPrices) ? format("%d%%", c.priceRate) : std::string("--"), 228, 60, 252, 72,
                     DT_RIGHT);
        }
    }
    writeLabels({{"今回の収入", 16, 12, 180, 24}, {"資金", 16, 36, 180, 48}, {"物価", 16, 60, 180, 72}});
    labelledButton<VNQCIncomeButton>(this, 0, CmdOk, 144, 128, "OK");
    return TRUE;
}

int VNQCIncomeDialog::onCommand(WindowMessage&, int commandId, int)
{
    if (commandId == CmdOk || commandId == IDOK) {
        end(1);
        return 1;
    }
    if (commandId == IDCANCEL) {
        end(0);
        return 1;
    }
    return 0;
}

// Runs the dialog to its end and answers 1 for OK and 0 for a cancel. The dialog works on the
// caller's request by reference, so the choices are found there afterwards.
int askFillTroop(ktCWindow* parentWindow, VNQCFillRequest& request)
{
    VNQCFillTroopDialog dialog(parentWindow, request);
    return dialog.run();
}

int askSupplyTroop(ktCWindow* parentWindow, VNQCSupplyRequest& request)
{
    VNQCSupplyTroopDialog dialog(parentWindow, request);
    return dialog.run();
}
