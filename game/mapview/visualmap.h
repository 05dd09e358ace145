// The visual map: a painted picture of the whole map that the map window
// shows instead of the terrain tiles. It is kept here as a DIB section with
// its own memory DC; drawing it into the view comes with the map window.
#pragma once

#include "framework/dc.h"
#include "game/data/scenariotables.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

class VNQCDibImage {
public:
    VNQCDibImage() = default;
    ~VNQCDibImage() = default;
    VNQCDibImage(const VNQCDibImage&) = delete;
    VNQCDibImage& operator=(const VNQCDibImage&) = delete;

    // Builds the section from a packed DIB (40-byte header; for 8 bits or
    // fewer 256 colour entries; bottom-up rows). A packed DIB too short for
    // what its header says, or one no section can be made of, throws
    // ktCBitmapError code Create.
    void fromPackedDib(const std::vector<uint8_t>& packed);
    std::vector<uint8_t> toPackedDib() const;

    int width() const { return width_; }
    int height() const { return height_; }
    int bitCount() const { return bitCount_; }
    HDC memoryDC() const { return memory_ ? memory_->hdc : nullptr; }
    HBITMAP handle() const { return static_cast<HBITMAP>(bitmap_.handle); }

private:
    ktCGdiObject bitmap_;
    void* bits_ = nullptr;
    // After the bitmap: the section is put back out of the DC before it is freed.
    std::unique_ptr<ktCMemoryDC> memory_;
    int width_ = 0, height_ = 0, bitCount_ = 0;
};

// The picture state of the map view: the picture, whether it is stretched
// over the whole map, and the hex its top-left corner is anchored at.
class VNQCVisualMap : public VNQCPictureReceiver {
public:
    // Frees the picture held and loads packed (the caller keeps packed).
    void setPicture(const std::vector<uint8_t>& packed);
    void freePicture() { picture_.reset(); }
    bool hasPicture() const { return picture_ != nullptr; }
    const VNQCDibImage* picture() const { return picture_.get(); }

    void receivePicture(bool fitWholeMap, int col, int row, const std::vector<uint8_t>& packed) override;
    bool exportPicture(std::vector<uint8_t>& packed) const override;

    bool fitWholeMap = false;
    int pictureCol = 0;
    int pictureRow = 0;

    // Rectangles in map pixels at hex size d (16, 32 or 48): the picture's
    // (the whole map, mapPixels, when it fits the map) and the view's,
    // whose top-left hex is (originCol, originRow).
    RECT pictureRect(int d, SIZE mapPixels) const;
    RECT viewRect(int d, int originCol, int originRow, SIZE viewPixels) const;

    // What the view at hex size d shows of the picture: whether the view
    // first goes black (it is not wholly inside the picture), the part of
    // the view the picture covers (dest, view pixels) and the picture
    // pixels copied there (source), stretched unless d is 48 without
    // fitting the whole map. any is false when nothing of it is in view.
    struct ViewCopy {
        bool fillBlack = false;
        bool any = false;
        bool stretch = false;
        RECT dest{};
        RECT source{};
    };
    ViewCopy copyForView(int d, SIZE mapPixels, int originCol, int originRow, SIZE viewPixels) const;

private:
    std::unique_ptr<VNQCDibImage> picture_;
};
