// The picture notices of a capture: a facility occupied, a facility or a
// map object (a pillbox, an overlay-terrain object such as a bridge)
// destroyed, restored or reinforced. Each shows the facility's picture,
// name, owner flag and coordinates, a plate naming the action and two
// gauges, one of which runs from the old value to the new; it closes three
// seconds after the gauge has settled, or at a click.
#pragma once

#include "game/data/facility.h"
#include "game/rules/windowservices.h"
#include "game/shell/noticewindow.h"

class VNQCMainWindow;

class VNQCCaptureNotice : public VNQCNoticeDialog {
public:
    explicit VNQCCaptureNotice(VNQCMainWindow* mainWindow);
    ~VNQCCaptureNotice() override;

    int onInitDialog() override;
    int onMessage(WindowMessage& m) override;

    static constexpr int kWidth = 480;
    static constexpr int kHeight = 256;
    // Plate rows of "occu_bg.bmp".
    static constexpr int kPlateOccupation = 124;
    static constexpr int kPlateDestruction = 184;
    static constexpr int kPlateRestoration = 244;
    static constexpr int kPlateReinforcement = 304;
    // The gauge's bar width of a percentage (0-100): 160 pixels for 100 %.
    static int barWidth(int percent);
    // The cell of "occupation.bmp" for a facility type.
    static int pictureCell(int terrainType);

    // What the notice shows now, for its tests.
    int shownValue() const { return shown_; }
    int finalValue() const { return final_; }
    bool isAnimating() const { return animating_; }
    bool isSettled() const { return closing_; }

protected:
    virtual void drawContents(HDC dc, HBITMAP source) = 0;
    virtual void startTimers() = 0;
    // The value after step more steps of the animation.
    virtual int valueAfterSteps(int steps) const = 0;
    // Redraws the animated gauge at the shown value.
    virtual void drawAnimatedGauge(HDC dc, HBITMAP source) = 0;

    void startAnimation();
    void startClosing();
    void stepAnimation(bool skip);
    // Shared drawing pieces, all in canvas coordinates.
    void drawFlag(HDC dc, HBITMAP source, int owner);
    void drawName(HDC dc, const char* name);
    void drawCoordinates(HDC dc, int col, int row);
    void drawGauge(HDC dc, HBITMAP source, bool upper, int percent, bool clearFirst);
    void drawIndicator(HDC dc, HBITMAP source, bool occupied);
    void drawPlate(HDC dc, HBITMAP source, int plateRow);
    // The hex's own picture when it has one (col -1: never), else the cell.
    void drawFacilityPicture(HDC dc, int col, int row, int cell);
    void drawCaption(HDC dc, int col, int row);

    VNQCMainWindow* mainWindow_;
    ktCBitmap* canvas_ = nullptr;
    int steps_ = 0;
    int shown_ = 0;
    int final_ = 0;
    bool closing_ = false;
    bool animating_ = false;
    bool animatedUpper_ = false;

private:
    void redrawGauge();
};

class VNQCOccupationNotice : public VNQCCaptureNotice {
public:
    VNQCOccupationNotice(VNQCMainWindow* mainWindow, const FacilityRecord& after, const FacilityRecord& before);

protected:
    void drawContents(HDC dc, HBITMAP source) override;
    void startTimers() override;
    int valueAfterSteps(int steps) const override;
    void drawAnimatedGauge(HDC dc, HBITMAP source) override;

private:
    int fullValue() const;
    int percentOf(int value) const;
    FacilityRecord after_;
    FacilityRecord before_;
};

// A durability gauge that runs from the old value (start_) to the new
// (target_): down for a destruction, up for a restoration or reinforcement,
// with the action's plate.
class VNQCDurabilityNotice : public VNQCCaptureNotice {
protected:
    VNQCDurabilityNotice(VNQCMainWindow* mainWindow, CaptureNoticeAction action);
    // The gauge's percentages of the two durabilities.
    void setDurabilities(int before, int after, int capacity);

    void startTimers() override;
    int valueAfterSteps(int steps) const override;
    void drawAnimatedGauge(HDC dc, HBITMAP source) override;

    int start_ = 0;
    int target_ = 0;
    int plateRow_;
    bool countsUp_;
};

// A facility destroyed, restored or reinforced.
class VNQCBuildingNotice : public VNQCDurabilityNotice {
public:
    VNQCBuildingNotice(VNQCMainWindow* mainWindow, const FacilityRecord& after, const FacilityRecord& before,
                       CaptureNoticeAction action);

protected:
    void drawContents(HDC dc, HBITMAP source) override;

    FacilityRecord after_;
    FacilityRecord before_;
};

// A pillbox (kind 7) or an overlay-terrain object (kind 10) destroyed,
// restored or reinforced.
class VNQCUnitBuildingNotice : public VNQCDurabilityNotice {
public:
    VNQCUnitBuildingNotice(VNQCMainWindow* mainWindow, int kind, int col, int row, int after, int before,
                           CaptureNoticeAction action);

protected:
    void drawContents(HDC dc, HBITMAP source) override;

    int kind_;
    int col_;
    int row_;
};
