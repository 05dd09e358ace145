// A horizontal slider of the in-house class library: a track that shows a
// piece of its owner's picture and a thumb that is dragged or stepped. It
// tells its parent of every change the user makes (kBookPositionChanged).
#pragma once

#include "framework/window.h"

#include <memory>

class ktCBitmap;
class ktCTrackBar;

class ktCTrackBarThumb : public ktCWindow {
public:
    explicit ktCTrackBarThumb(ktCTrackBar* track);
    ~ktCTrackBarThumb() override;
    int onMessage(WindowMessage& m) override;

    std::unique_ptr<ktCBitmap> face;
    ktCTrackBar* track;
};

class ktCTrackBar : public ktCWindow {
public:
    static constexpr int kThumbWidth = 10;
    static constexpr int kThumbHeight = 24;

    ktCTrackBar(ktCWindow* parent, int notificationId, int x, int y, int cx, int cy, ktCBitmap* image);

    void setRange(int minimum, int maximum);
    void setPosition(int value, bool notify);
    // The mouse at screen x while the thumb is dragged.
    void dragTo(int screenX);
    // The thumb to its exact place for the position.
    void snapThumb();
    int onMessage(WindowMessage& m) override;

    // The thumb's left edge for a position (travel and range as set).
    int thumbLeftFor(int position) const;
    int valueAt(int clientX) const;

    ktCBitmap* image = nullptr;
    int imageX = 0, imageY = 0, imageWidth = 0, imageHeight = 0;
    ktCTrackBarThumb* thumb = nullptr;
    RECT travel{};
    int minimum = 0;
    int maximum = 0;
    int position = -1;
    int notificationId = 0;
    BYTE orientation = 1;
    int timer = 0;

private:
    int thumbWidth() const;
    int stepOfTimer(int id) const { return id == 1 || id == 3 ? -1 : 1; }
    void pressTrack(int clientX);
    void stopTimer();
};
