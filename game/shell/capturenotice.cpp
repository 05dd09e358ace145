/*
 * Paints a notice about a captured, destroyed, restored or reinforced place into a shared bitmap,
 * moves one gauge from the old value to the new, and closes by itself. onInitDialog has the
 * derived class draw everything in its old state and then call startTimers, which starts the
 * animation or, with nothing to move, the closing delay. Each tick takes the next value from
 * valueAfterSteps and repaints the gauge until shown_ equals final_, when the closing timer takes
 * over. A click jumps to the end of the animation, or ends the dialog during the delay. Every
 * painting loads a fresh source, because the canvas has been drawn over.
 */
#include "game/shell/capturenotice.h"

#include "framework/bitmap.h"
#include "framework/dc.h"
#include "framework/error.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/data/terrain.h"
#include "game/shell/mainwindow.h"
#include "game/shell/resource.h"
#include "game/shell/sharedbitmaps.h"
#include "game/shell/windowhelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr UINT_PTR kClosingTimer = 1;
constexpr UINT_PTR kAnimationTimer = 2;
constexpr UINT kClosingMs = 3000;
// One step a tick, about 25 a second, so a gauge moving by 50 takes some two seconds.
constexpr UINT kAnimationMs = 40;
// Rule 5: facilities have an occupation value; rule 47: the second
// durability ceiling counts.
constexpr int kOverlayObjectKind = 10;
// Map objects come without a facility record, so their name and durability ceiling are taken from
// this terrain row or the next one.
constexpr int kPillboxTerrainRow = 50;
constexpr int kOverlayTerrainRow = 53;
constexpr int kNoOwnerFlag = 9;
// The colour left out when a gauge bar is copied, so the background shows through there.
constexpr COLORREF kMagenta = RGB(255, 0, 255);
// Gauge positions hold for the canvas and the source alike, which lets drawGauge restore the
// background from the same coordinates.
constexpr int kGaugeX = 304;
constexpr int kUpperGaugeY = 78;
constexpr int kLowerGaugeY = 118;
constexpr int kBarSourceX = 480;

// A fresh copy of "occu_bg.bmp": the clean source of the sprites.
std::unique_ptr<ktCBitmap> loadSource()
{
    auto source = std::make_unique<ktCBitmap>();
    try {
        source->loadFile(dataPath("occu_bg.bmp", DataFolderBitmap).c_str());
        return source;
    } catch (ktCError* e) {
        // Dropped without a message; callers take null to mean that nothing is to be painted.
        delete e;
        return nullptr;
    }
}

// Answers null without a game or for a type outside the table, so callers must test the result.
const TerrainRecord* terrainOf(int type)
{
    VNQCGame* game = theGame();
    if (!game || type < 0 || type >= static_cast<int>(game->masterData().terrain().size())) return nullptr;
    return &game->masterData().terrain()[type];
}

int rule(int n)
{
    VNQCGame* game = theGame();
    // Without a game a rule reads as 0, the same as switched off.
    return game ? game->rule(n) : 0;
}

int durabilityCapacity(const TerrainRecord* terrain)
{
    if (!terrain) return 0;
    // The reinforcement rule decides which of the two ceilings counts as a full gauge, so the same
    // durability can give a different percentage with the rule on.
    return rule(RuleReinforcement) ? terrain->durabilityCeiling : terrain->destructionDurability;
}

int percentOfCapacity(int value, int capacity)
{
    // The division rounds down and the result is held to 0 to 100: 45 of 60 gives 75, 250 of 200
    // gives 100. A capacity of 0 gives 0 instead of a division by zero.
    return capacity > 0 ? std::clamp(value * 100 / capacity, 0, 100) : 0;
}

int plateRowFor(bool restore, bool reinforce)
{
    // Reinforcement wins if both flags are set; with neither the plate is the one for destruction.
    return reinforce ? VNQCCaptureNotice::kPlateReinforcement
                     : restore ? VNQCCaptureNotice::kPlateRestoration : VNQCCaptureNotice::kPlateDestruction;
}

// Paints into the canvas for as long as it lives.
class CanvasDC {
public:
    explicit CanvasDC(ktCBitmap* canvas) : dc_(nullptr)
    {
        // A bitmap can be selected into only one device context at a time, so this object should
        // live no longer than the painting.
        if (canvas && canvas->handle()) dc_.select(canvas->handle());
        SetBkMode(dc_.hdc, TRANSPARENT);
        SetTextColor(dc_.hdc, PALETTERGB(255, 255, 255));
        font_ = SelectObject(dc_.hdc, gameFont(4));
    }
    ~CanvasDC()
    {
        // The old font goes back in before the bitmap is let go, so the game's font is not left
        // selected in a context about to be destroyed.
        SelectObject(dc_.hdc, font_);
        dc_.deselect();
    }
    HDC hdc() const { return dc_.hdc; }

private:
    ktCMemoryDC dc_;
    HGDIOBJ font_;
};

}  // namespace

int VNQCCaptureNotice::barWidth(int percent)
{
    // 100 percent is 160 pixels, the width of the gauge; fractions are cut off, so 33 percent
    // gives 52.
    return static_cast<int>(std::clamp(percent, 0, 100) * 1.6);
}

// Terrain 31 to 51 maps straight to cells 0 to 20, so 50 gives 19. Types 52 to 57 share cell 18,
// and types outside the listed ranges get cell 3.
int VNQCCaptureNotice::pictureCell(int terrainType)
{
    if (terrainType >= 31 && terrainType <= 51) return terrainType - 31;
    if (terrainType >= 52 && terrainType <= 57) return 18;
    if (terrainType == 58) return 21;
    return 3;
}

VNQCCaptureNotice::VNQCCaptureNotice(VNQCMainWindow* mainWindow)
    : VNQCNoticeDialog(IDD_NOTICE, mainWindow), mainWindow_(mainWindow),
      canvas_(acquireSharedBitmap(SharedOccupationBg))
{
}

VNQCCaptureNotice::~VNQCCaptureNotice()
{
    // Pairs with the acquire in the constructor; the canvas is shared, so it is released and not
    // deleted.
    releaseSharedBitmap(SharedOccupationBg);
}

int VNQCCaptureNotice::onInitDialog()
{
    if (canvas_) {
        std::unique_ptr<ktCBitmap> source = loadSource();
        // Lives only in this block, so the canvas is deselected again before the dialog is placed
        // and its timers start.
        CanvasDC dc(canvas_);
        if (source) drawContents(dc.hdc(), source->handle());
        if (source) source->release();
    }
    placeOverOwner(kWidth, kHeight);
    startTimers();
    return 1;
}

void VNQCCaptureNotice::startAnimation()
{
    SetTimer(hwnd, kAnimationTimer, kAnimationMs, nullptr);
    // animating_ and closing_ mirror the two timers; clicks and WM_DESTROY go by them.
    animating_ = true;
}

void VNQCCaptureNotice::startClosing()
{
    SetTimer(hwnd, kClosingTimer, kClosingMs, nullptr);
    closing_ = true;
}

void VNQCCaptureNotice::stepAnimation(bool skip)
{
    if (skip) {
        // Going straight to the final value makes the comparison below true, so a skipped
        // animation ends the same way as one that ran out.
        shown_ = final_;
    } else {
        // Counted up before the value is asked for, since VNQCDurabilityNotice reads steps_ itself
        // and not the argument.
        ++steps_;
        shown_ = valueAfterSteps(steps_);
    }
    redrawGauge();
    InvalidateRect(hwnd, nullptr, FALSE);
    // Paints at once; a WM_PAINT left in the queue could let several steps merge into one visible
    // jump.
    UpdateWindow(hwnd);
    // Relies on valueAfterSteps stopping exactly at final_; a value that stepped past it would
    // keep the timer running.
    if (shown_ == final_) {
        KillTimer(hwnd, kAnimationTimer);
        animating_ = false;
        startClosing();
    }
}

void VNQCCaptureNotice::redrawGauge()
{
    if (!canvas_) return;
    std::unique_ptr<ktCBitmap> source = loadSource();
    // Without the source the gauge stays as it was, but shown_ has already advanced, so the notice
    // still runs to its end.
    if (!source) return;
    CanvasDC dc(canvas_);
    drawAnimatedGauge(dc.hdc(), source->handle());
    source->release();
}

int VNQCCaptureNotice::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_TIMER:
        if (m.wParam == kClosingTimer) {
            // A Windows timer repeats until it is killed, so it is stopped before the dialog ends.
            KillTimer(hwnd, kClosingTimer);
            closing_ = false;
            end(1);
        } else if (m.wParam == kAnimationTimer) {
            stepAnimation(false);
        }
        return 1;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        // Clicks are swallowed in either phase. Ending early here leaves the closing timer to
        // WM_DESTROY.
        if (closing_) {
            end(1);
        } else if (animating_) {
            stepAnimation(true);
        }
        return 1;
    case WM_DESTROY:
        if (closing_) KillTimer(hwnd, kClosingTimer);
        if (animating_) KillTimer(hwnd, kAnimationTimer);
        closing_ = animating_ = false;
        return 0;
    default:
        return onNoticeMessage(m, canvas_) ? 1 : 0;
    }
}

// ---- Drawing pieces ----

void VNQCCaptureNotice::drawFlag(HDC dc, HBITMAP source, int owner)
{
    // Owners outside 1 to 9 get the flag for no owner. The flags are 12 wide: owner 1 is cut from
    // x 480 to 492, owner 9 from 576 to 588.
    if (owner < 1 || owner > kNoOwnerFlag) owner = kNoOwnerFlag;
    ktCDC(dc).drawBitmap(304, 20, source, {468 + 12 * owner, 0, 480 + 12 * owner, 16});
}

void VNQCCaptureNotice::drawName(HDC dc, const char* name)
{
    HGDIOBJ old = SelectObject(dc, gameFont(0));
    RECT box{320, 16, 464, 40};
    // The name is copied at its fixed size with a zero added, so a name that fills its field still
    // ends.
    char text[terrainNameSize + 1] = {};
    std::memcpy(text, name, terrainNameSize);
    DrawTextA(dc, text, -1, &box, DT_CENTER | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    SelectObject(dc, old);
}

void VNQCCaptureNotice::drawCoordinates(HDC dc, int col, int row)
{
    // Padded with zeros to three digits: column 7, row 42 gives "X=007,Y=042".
    char text[32];
    std::snprintf(text, sizeof text, "X=%03d,Y=%03d", col, row);
    RECT box{376, 48, 464, 64};
    DrawTextA(dc, text, -1, &box, DT_CENTER | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
}

void VNQCCaptureNotice::drawGauge(HDC dc, HBITMAP source, bool upper, int percent, bool clearFirst)
{
    const int y = upper ? kUpperGaugeY : kLowerGaugeY;
    const int sourceY = upper ? 16 : 40;
    ktCDC canvas(dc);
    // Puts the empty gauge back first. Without it a shrinking bar would leave its old end
    // standing.
    if (clearFirst) canvas.drawBitmap(kGaugeX, y, source, {kGaugeX, y, kGaugeX + 160, y + 24});
    const int width = barWidth(percent);
    // Only the filled part is copied: 50 percent of the upper gauge takes 80 pixels, from x 480 to
    // 560. At 0 percent nothing is drawn.
    if (width > 0)
        canvas.drawBitmapTransparent(kGaugeX, y, source, {kBarSourceX, sourceY, kBarSourceX + width, sourceY + 24},
                                     kMagenta);
}

void VNQCCaptureNotice::drawIndicator(HDC dc, HBITMAP source, bool occupied)
{
    const int y = occupied ? 64 : 84;
    ktCDC(dc).drawBitmap(392, 152, source, {480, y, 552, y + 20});
}

void VNQCCaptureNotice::drawPlate(HDC dc, HBITMAP source, int plateRow)
{
    ktCDC(dc).drawBitmap(304, 184, source, {480, plateRow, 640, plateRow + 60});
}

void VNQCCaptureNotice::drawFacilityPicture(HDC dc, int col, int row, int cell)
{
    const RECT box{8, 8, 288, 248};
    VNQCGame* game = theGame();
    // A picture the scenario holds for this hex comes first; if there is none, or it cannot be
    // drawn, the shared sheet serves. Negative coordinates skip the lookup.
    if (game && col >= 0 && row >= 0 && game->hexPictures().hasPicture(col, row)) {
        const std::vector<uint8_t>* data = game->hexPictures().pictureAt(col, row);
        if (data && !data->empty() && drawPictureFitted(dc, data->data(), data->size(), box)) return;
    }
    ktCBitmap* sheet = acquireSharedBitmap(SharedOccupation);
    if (sheet && sheet->handle()) {
        // The sheet has seven pictures in a row: cell 19 is column 5 of row 2, so x = 1400 and y =
        // 480.
        const int x = 280 * (cell % 7), y = 240 * (cell / 7);
        ktCDC(dc).drawBitmap(box.left, box.top, sheet->handle(), {x, y, x + 280, y + 240});
    }
    releaseSharedBitmap(SharedOccupation);
}

void VNQCCaptureNotice::drawCaption(HDC dc, int col, int row)
{
    VNQCGame* game = theGame();
    if (!game) return;
    const int found = game->hexPictures().findByHex(col, row);
    if (found < 0) return;
    // One byte longer than the record's field and zeroed, so a caption that fills the field still
    // ends.
    char name[sizeof(ScenarioHexPicture::caption) + 1] = {};
    std::memcpy(name, game->hexPictures().record(found).caption, sizeof(ScenarioHexPicture::caption));
    if (!name[0]) return;
    // The length is in bytes, so a double-byte character counts as two. A longer caption gets font
    // 4 and sits 8 pixels lower.
    const bool long_ = std::strlen(name) > 22;
    const int d = long_ ? 8 : 0;
    HGDIOBJ old = SelectObject(dc, gameFont(long_ ? 4 : 0));
    // The black copy lies two pixels right and down and is drawn first, giving the white text a
    // shadow. White is also the colour CanvasDC set, so later text is not affected.
    RECT black{18, 214 + d, 282, 238 + d};
    RECT white{16, 212 + d, 280, 236 + d};
    SetTextColor(dc, PALETTERGB(0, 0, 0));
    DrawTextA(dc, name, -1, &black, DT_CENTER | DT_NOPREFIX | DT_SINGLELINE);
    SetTextColor(dc, PALETTERGB(255, 255, 255));
    DrawTextA(dc, name, -1, &white, DT_CENTER | DT_NOPREFIX | DT_SINGLELINE);
    SelectObject(dc, old);
}

// ---- Occupation ----

VNQCOccupationNotice::VNQCOccupationNotice(VNQCMainWindow* mainWindow, const FacilityRecord& after,
                                           const FacilityRecord& before)
    : VNQCCaptureNotice(mainWindow), after_(after), before_(before)
{
    animatedUpper_ = true;
    // Raw occupation values, not percentages: the animation moves by one point a step, and
    // percentOf converts only for drawing.
    shown_ = before_.captureDurability;
    final_ = after_.captureDurability;
}

int VNQCOccupationNotice::fullValue() const
{
    const TerrainRecord* terrain = terrainOf(before_.terrainType);
    return terrain ? terrain->occupationDurability : 0;
}

int VNQCOccupationNotice::percentOf(int value) const
{
    // With the rule off, or for terrain without an occupation value, the bar is simply full.
    if (!rule(RuleOccupationDurability) || fullValue() <= 0) return 100;
    return percentOfCapacity(value, fullValue());
}

void VNQCOccupationNotice::drawContents(HDC dc, HBITMAP source)
{
    const TerrainRecord* terrain = terrainOf(before_.terrainType);
    drawFacilityPicture(dc, after_.col, after_.row, pictureCell(before_.terrainType));
    // Flag, gauges and indicator show the state before the capture; only the upper gauge then
    // moves to the new value.
    drawFlag(dc, source, before_.owner == 0 ? kNoOwnerFlag : before_.owner);
    if (terrain) drawName(dc, terrain->name);
    drawCoordinates(dc, before_.col, before_.row);
    drawGauge(dc, source, true, percentOf(before_.captureDurability), false);
    drawGauge(dc, source, false, percentOfCapacity(before_.durability, durabilityCapacity(terrain)), false);
    drawIndicator(dc, source, rule(RuleStorage) && before_.occupantCount() > 0);
    drawPlate(dc, source, kPlateOccupation);
    drawCaption(dc, after_.col, after_.row);
}

void VNQCOccupationNotice::startTimers()
{
    if (rule(RuleOccupationDurability) && before_.captureDurability != after_.captureDurability) {
        startAnimation();
    } else {
        // Nothing to animate, so the value is set to its end before the closing delay starts.
        shown_ = final_;
        startClosing();
    }
}

int VNQCOccupationNotice::valueAfterSteps(int steps) const
{
    const int before = before_.captureDurability;
    // Reckoned from the starting value each time and stopped at the end: from 40 down to 0, three
    // steps give 37 and fifty give 0.
    return final_ < before ? std::max(before - steps, final_) : std::min(before + steps, final_);
}

void VNQCOccupationNotice::drawAnimatedGauge(HDC dc, HBITMAP source)
{
    if (fullValue() > 0) drawGauge(dc, source, true, percentOf(shown_), true);
}

// ---- Facilities ----

VNQCDurabilityNotice::VNQCDurabilityNotice(VNQCMainWindow* mainWindow, CaptureNoticeAction action)
    : VNQCCaptureNotice(mainWindow),
      plateRow_(plateRowFor(action == NoticeRestored, action == NoticeReinforced)),
      countsUp_(action == NoticeRestored || action == NoticeReinforced)
{
}

void VNQCDurabilityNotice::setDurabilities(int before, int after, int capacity)
{
    // Both ends are turned into percentages here, so shown_ and final_ are percentages in this
    // class. 30 and 45 of 60 become 50 and 75, which takes 25 steps. Derived constructors call
    // this, before startTimers compares the two.
    start_ = percentOfCapacity(before, capacity);
    target_ = percentOfCapacity(after, capacity);
    shown_ = start_;
    final_ = target_;
}

void VNQCDurabilityNotice::startTimers()
{
    if (start_ != target_) {
        startAnimation();
    } else {
        startClosing();
    }
}

int VNQCDurabilityNotice::valueAfterSteps(int) const
{
    // The count of steps taken so far moves the gauge, one percent a step.
    const int value = countsUp_ ? start_ + steps_ : start_ - steps_;
    // Stops the gauge at its target: from 75 down to 50, thirty steps would give 45 and are held
    // at 50.
    return start_ > target_ ? std::max(value, target_) : std::min(value, target_);
}

void VNQCDurabilityNotice::drawAnimatedGauge(HDC dc, HBITMAP source)
{
    drawGauge(dc, source, false, shown_, true);
}

// ---- Facilities ----

VNQCBuildingNotice::VNQCBuildingNotice(VNQCMainWindow* mainWindow, const FacilityRecord& after,
                                       const FacilityRecord& before, CaptureNoticeAction action)
    : VNQCDurabilityNotice(mainWindow, action), after_(after), before_(before)
{
    // The ceiling comes from the terrain type before the change, and the drawing below uses the
    // same one.
    setDurabilities(before_.durability, after_.durability, durabilityCapacity(terrainOf(before_.terrainType)));
}

void VNQCBuildingNotice::drawContents(HDC dc, HBITMAP source)
{
    const TerrainRecord* terrain = terrainOf(before_.terrainType);
    // Terrain of category 12 or lower gets the general picture, cell 3, whatever its type.
    const bool ownCell = terrain && terrain->category > 12;
    drawFacilityPicture(dc, after_.col, after_.row, ownCell ? pictureCell(before_.terrainType) : 3);
    drawFlag(dc, source, before_.owner == 0 ? kNoOwnerFlag : before_.owner);
    if (terrain) drawName(dc, terrain->name);
    drawCoordinates(dc, before_.col, before_.row);
    const int full = terrain ? terrain->occupationDurability : 0;
    drawGauge(dc, source, true,
              rule(RuleOccupationDurability) && full > 0 ? percentOfCapacity(before_.captureDurability, full) : 100, false);
    // Without a ceiling there is no meaningful percentage, so the lower gauge is not drawn at all.
    if (durabilityCapacity(terrain) > 0) drawGauge(dc, source, false, start_, false);
    drawIndicator(dc, source, rule(RuleStorage) && before_.occupantCount() > 0);
    drawPlate(dc, source, plateRow_);
    drawCaption(dc, after_.col, after_.row);
}

// ---- Map objects ----

VNQCUnitBuildingNotice::VNQCUnitBuildingNotice(VNQCMainWindow* mainWindow, int kind, int col, int row, int after,
                                               int before, CaptureNoticeAction action)
    : VNQCDurabilityNotice(mainWindow, action), kind_(kind), col_(col), row_(row)
{
    // The kind picks the terrain row whose ceiling stands for 100 percent; drawContents must pick
    // the same row.
    setDurabilities(before, after,
                    durabilityCapacity(terrainOf(kind_ == kOverlayObjectKind ? kOverlayTerrainRow : kPillboxTerrainRow)));
}

void VNQCUnitBuildingNotice::drawContents(HDC dc, HBITMAP source)
{
    const TerrainRecord* terrain = terrainOf(kind_ == kOverlayObjectKind ? kOverlayTerrainRow : kPillboxTerrainRow);
    // Coordinates of -1 pass over the scenario's hex picture, so the object's own cell is shown
    // and not the picture of the place it stands on.
    drawFacilityPicture(dc, -1, -1, kind_ == kOverlayObjectKind ? 18 : 19);
    drawFlag(dc, source, kNoOwnerFlag);
    if (terrain) drawName(dc, terrain->name);
    drawCoordinates(dc, col_, row_);
    if (durabilityCapacity(terrain) > 0) drawGauge(dc, source, false, start_, false);
    drawIndicator(dc, source, false);
    drawPlate(dc, source, plateRow_);
    // The caption still goes by the real hex, so a text the scenario gives the place appears here
    // too.
    drawCaption(dc, col_, row_);
}
