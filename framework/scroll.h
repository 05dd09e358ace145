// The framework's own scroll bar: a track window with a separate thumb
// window, both drawn by the program, reporting its position to the parent.
#pragma once

#include "framework/window.h"

class ktCBitmap;
class ktCDC;

// Message the track posts to its parent.
enum ScrollMessage : UINT {
    // The position changed (wParam the track's notify id, lParam the position).
    kScrollPositionChanged = WM_USER + 104,
};

class ktCScrollControl;

class ktCScrollThumb : public ktCWindow {
public:
    // Created at once as a child of the track.
    ktCScrollThumb(ktCScrollControl* track, int x, int y, int cx, int cy, bool horizontal);

    int onMessage(WindowMessage& m) override;
    // Draws the thumb; the base fills it black, subclasses draw an image.
    virtual void paint(ktCDC& dc);

    int lastCoord = 0;
    int horizontal = 0;

private:
    // The cursor's screen co-ordinate along the bar for a mouse message.
    int screenCoord(LPARAM lParam) const;

    ktCScrollControl* track;
};

class ktCScrollControl : public ktCWindow {
public:
    // Created at once, hidden: the subclass shows it once it is set up.
    ktCScrollControl(ktCWindow* parent, int notifyId, int x, int y, int cx, int cy, bool horizontal);

    void setThumb(ktCScrollThumb* newThumb);
    void setRange(int newMinimum, int newMaximum, int newPage);
    // Answers the thumb's new co-ordinate along the bar, or 0 without a thumb.
    int setPosition(int newPosition, bool notify);
    // The thumb was dragged by delta pixels.
    void dragBy(int delta);

    int onMessage(WindowMessage& m) override;

    // Thumb co-ordinate and length along the bar, in the track's client area.
    int thumbCoord() const;
    int thumbLength() const;

    // The track's background picture (kept by the subclass), or null: black.
    ktCBitmap* trackImage = nullptr;
    ktCScrollThumb* thumb = nullptr;
    RECT thumbArea{};  // every side inclusive
    int minimum = 0;
    int maximum = 0;
    int page = 0;
    int position = -1;
    int notifyId = 0;
    int activeTimer = 0;
    BYTE horizontal = 0;

private:
    int areaStart() const;
    int areaEnd() const;
    int areaLength() const { return areaEnd() - areaStart() + 1; }
    int rangeCount() const { return maximum - minimum + 1; }
    int clampPosition(int p) const;
    void moveThumbTo(int coord);
    void notifyPosition();

    void pressAt(int coord);
    void repeatStep(UINT_PTR timerId);
    int stepOf(int timerId) const;
    void startTimer(int timerId, UINT interval);
    void stopTimer();
    void paintTrack();
    bool eraseUnderImage(HDC dc);
};

// The system's keyboard delay (index 0-3) and repeat speed (index 0-31)
// as the milliseconds of the bar's auto-repeat: 250-1000 ms before the
// first repeat, 400 ms down to 33 ms between repeats.
UINT repeatDelayMs(int delayIndex);
UINT repeatIntervalMs(int speedIndex);
