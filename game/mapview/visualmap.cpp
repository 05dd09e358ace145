/*
 * Turns a packed DIB into a GDI section selected into a memory DC, packs it again for export, and
 * works out which part of the picture a view shows. Loading checks the header and sizes first and
 * changes the held bitmap last. Drawing geometry is computed in map pixels: pictureRect and
 * viewRect place picture and view in the same system, and copyForView intersects them and converts
 * the overlap into view pixels and picture pixels.
 */
#include "game/mapview/visualmap.h"

#include <algorithm>

#include "framework/error.h"

#include <cstring>

namespace {
constexpr size_t kInfoSize = sizeof(BITMAPINFOHEADER);
constexpr size_t kPaletteSize = 256 * sizeof(RGBQUAD);

// DIB rows are padded to whole 32-bit units. A row of 5 pixels at 24 bits has 120 bits, (120 + 31)
// / 32 gives 4 units, so 16 bytes.
size_t rowBytes(int width, int bitCount)
{
    return static_cast<size_t>((width * bitCount + 31) / 32) * 4;
}

// Throws a pointer, so a handler has to catch ktCBitmapError by pointer.
[[noreturn]] void refuse()
{
    throw new ktCBitmapError(ktCBitmapError::Create);
}
}  // namespace

void VNQCDibImage::fromPackedDib(const std::vector<uint8_t>& packed)
{
    if (packed.size() < kInfoSize) refuse();
    BITMAPINFOHEADER header;
    std::memcpy(&header, packed.data(), kInfoSize);
    const int bits = header.biBitCount;
    const bool paletted = bits <= 8;
    // The limit of 32768 keeps width times bit count within an int in rowBytes. Requiring a
    // positive height also turns away top-down images.
    if (header.biSize != kInfoSize || header.biWidth <= 0 || header.biHeight <= 0 || header.biWidth > 32768 ||
        header.biHeight > 32768 || header.biCompression != BI_RGB ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
        refuse();
    // A paletted image is taken to carry all 256 entries whatever biClrUsed says, so its pixels
    // start at byte 40 + 1024 = 1064.
    const size_t pixelOffset = kInfoSize + (paletted ? kPaletteSize : 0);
    const size_t imageSize = rowBytes(header.biWidth, bits) * header.biHeight;
    if (packed.size() < pixelOffset + imageSize) refuse();

    // The DC is made on the first load and reused by later ones.
    if (!memory_) {
        auto memory = std::make_unique<ktCMemoryDC>(nullptr);
        if (!memory->hdc) refuse();
        memory_ = std::move(memory);
    }
    std::vector<uint8_t> info(kInfoSize + (paletted ? kPaletteSize : 0));
    header.biSizeImage = static_cast<DWORD>(imageSize);
    header.biClrUsed = paletted ? 256 : 0;
    std::memcpy(info.data(), &header, kInfoSize);
    if (paletted) std::memcpy(info.data() + kInfoSize, packed.data() + kInfoSize, kPaletteSize);
    void* sectionBits = nullptr;
    HBITMAP section = CreateDIBSection(memory_->hdc, reinterpret_cast<BITMAPINFO*>(info.data()),
                                       DIB_RGB_COLORS, &sectionBits, nullptr, 0);
    if (!section || !sectionBits) refuse();
    std::memcpy(sectionBits, packed.data() + pixelOffset, imageSize);
    GdiFlush();
    // Selecting the new section takes the old one out of the DC, which has to happen before reset,
    // because GDI does not delete a bitmap that is still selected. Every refusal lies above this
    // point, so a failed load leaves the earlier bitmap and its sizes as they were.
    memory_->select(section);
    bitmap_.reset(section);
    bits_ = sectionBits;
    width_ = header.biWidth;
    height_ = header.biHeight;
    bitCount_ = bits;
}

std::vector<uint8_t> VNQCDibImage::toPackedDib() const
{
    if (!bits_) return {};
    const bool paletted = bitCount_ <= 8;
    const size_t stride = rowBytes(width_, bitCount_);
    std::vector<uint8_t> packed(kInfoSize + (paletted ? kPaletteSize : 0) + stride * height_, 0);
    BITMAPINFOHEADER header{};
    header.biSize = kInfoSize;
    header.biWidth = width_;
    header.biHeight = height_;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bitCount_);
    std::memcpy(packed.data(), &header, kInfoSize);
    // The colours are read through the DC, which works because the section stays selected there.
    // Entries it does not deliver stay zero.
    if (paletted) GetDIBColorTable(memory_->hdc, 0, 256, reinterpret_cast<RGBQUAD*>(packed.data() + kInfoSize));
    // GDI may still hold batched drawing for the section; it must be carried out before the bits
    // are read directly.
    GdiFlush();
    std::memcpy(packed.data() + kInfoSize + (paletted ? kPaletteSize : 0), bits_, stride * height_);
    return packed;
}

void VNQCVisualMap::setPicture(const std::vector<uint8_t>& packed)
{
    // The old picture goes first, so when loading throws, no picture is held.
    picture_.reset();
    auto image = std::make_unique<VNQCDibImage>();
    image->fromPackedDib(packed);
    picture_ = std::move(image);
}

void VNQCVisualMap::receivePicture(bool fit, int col, int row, const std::vector<uint8_t>& packed)
{
    fitWholeMap = fit;
    pictureCol = col;
    pictureRow = row;
    setPicture(packed);
}

bool VNQCVisualMap::exportPicture(std::vector<uint8_t>& packed) const
{
    if (!picture_) return false;
    packed = picture_->toPackedDib();
    return true;
}

RECT VNQCVisualMap::pictureRect(int d, SIZE mapPixels) const
{
    if (fitWholeMap) return {0, 0, mapPixels.cx, mapPixels.cy};
    RECT r;
    // Odd rows are shifted right by half a hex and rows lie three quarters of a hex apart. The
    // picture is painted for 48-pixel hexes: at d = 32, anchor (2, 3) gives left 64 + 16 = 80 and
    // top 24 * 3 = 72, and a width of 480 shrinks to 320.
    r.left = d * pictureCol + ((pictureRow & 1) ? d / 2 : 0);
    r.top = (3 * d / 4) * pictureRow;
    const int w = picture_ ? picture_->width() : 0, h = picture_ ? picture_->height() : 0;
    r.right = r.left + w * d / 48;
    r.bottom = r.top + h * d / 48;
    return r;
}

RECT VNQCVisualMap::viewRect(int d, int originCol, int originRow, SIZE viewPixels) const
{
    RECT r;
    r.left = d * originCol + ((pictureRow & 1) ? d / 2 : 0);
    r.top = (3 * d / 4) * originRow;
    r.right = r.left + viewPixels.cx;
    r.bottom = r.top + viewPixels.cy;
    return r;
}

VNQCVisualMap::ViewCopy VNQCVisualMap::copyForView(int d, SIZE mapPixels, int originCol, int originRow,
                                                   SIZE viewPixels) const
{
    ViewCopy copy;
    if (!picture_) return copy;
    const RECT p = pictureRect(d, mapPixels);
    const RECT v = viewRect(d, originCol, originRow, viewPixels);
    copy.fillBlack = fitWholeMap || v.left < p.left || v.top < p.top || v.right > p.right || v.bottom > p.bottom;
    // On each axis at most one of the two offsets is above zero. A view starting at 100 and a
    // picture starting at 160 give dx = 60 and sx = 0.
    const int dx = std::max<int>(p.left - v.left, 0), dy = std::max<int>(p.top - v.top, 0);
    const int sx = std::max<int>(v.left - p.left, 0), sy = std::max<int>(v.top - p.top, 0);
    // Without overlap these come out zero or negative. The rectangles are filled in all the same,
    // so a caller has to test any first.
    const int w = std::min(v.right, p.right) - std::max(v.left, p.left);
    const int h = std::min(v.bottom, p.bottom) - std::max(v.top, p.top);
    copy.any = w > 0 && h > 0;
    copy.dest = RECT{dx, dy, dx + w, dy + h};
    if (fitWholeMap) {
        const int bw = picture_->width(), bh = picture_->height();
        // At least 1, so an empty map does not divide by zero. Adding half the divisor rounds to
        // the nearest pixel.
        const int mw = std::max<int>(1, mapPixels.cx), mh = std::max<int>(1, mapPixels.cy);
        const int x = (bw * sx + mw / 2) / mw, y = (bh * sy + mh / 2) / mh;
        copy.source = RECT{x, y, x + (bw * w + mw / 2) / mw, y + (bh * h + mh / 2) / mh};
        copy.stretch = true;
    } else if (d == 48) {
        copy.source = RECT{sx, sy, sx + w, sy + h};
    } else {
        // Back to the picture's own scale: 100 map pixels at d = 32 are 150 picture pixels.
        const int x = sx * 48 / d, y = sy * 48 / d;
        copy.source = RECT{x, y, x + w * 48 / d, y + h * 48 / d};
        copy.stretch = true;
    }
    return copy;
}
