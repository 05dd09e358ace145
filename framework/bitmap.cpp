/*
 * Turns BMP images from a file or from memory into bitmaps compatible with the screen. readDibFrom
 * reads through a DibSource, checks the headers and packs header, colour table and pixels into one
 * ktCDib block. createFromDib then tints the table, runs the recolour and prepareBits hooks, and
 * mirrors, flips or scales a copy of the pixels before createScreenBitmap makes the handle. The
 * order matters because the tint and the hooks change the DIB in place and the later steps read
 * it. A refused picture ends in badPicture, which throws.
 */
#include "framework/bitmap.h"

#include "framework/error.h"
#include "framework/file.h"

#include <cstring>
#include <memory>

namespace {

// Largest picture side and pixel block the reader accepts: far beyond any
// picture of the programs, small enough that a lying header cannot make
// us allocate without bound.
constexpr int kMaxSide = 32767;
constexpr int64_t kMaxImageBytes = 256 * 1024 * 1024;

// Throws a pointer to a heap object, so a handler must catch by pointer and dispose of it. Since
// it never returns, a failed check needs no return behind it.
[[noreturn]] void badPicture()
{
    throw new ktCBitmapError(ktCBitmapError::Create);
}

// Where a DIB is read from: a file (or archive) or a block in memory.
class DibSource {
public:
    virtual ~DibSource() = default;
    virtual uint32_t read(void* buffer, uint32_t n) = 0;
    virtual void seekTo(int64_t position) = 0;
    virtual int64_t position() = 0;
    virtual int64_t size() = 0;

    void readExactly(void* buffer, uint32_t n)
    {
        if (read(buffer, n) != n) badPicture();
    }
};

class FileSource : public DibSource {
public:
    explicit FileSource(ktCFile& file) : file_(file) {}
    uint32_t read(void* buffer, uint32_t n) override { return file_.read(buffer, n); }
    void seekTo(int64_t position) override { file_.seek(position, ktCFile::FromStart); }
    int64_t position() override { return file_.position(); }
    int64_t size() override { return file_.size(); }

private:
    ktCFile& file_;
};

class MemorySource : public DibSource {
public:
    MemorySource(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
    uint32_t read(void* buffer, uint32_t n) override
    {
        // seekTo does not check its target, so at_ may lie past the end; without this test size_ -
        // at_ would wrap to a huge count.
        size_t left = at_ < size_ ? size_ - at_ : 0;
        size_t count = n < left ? n : left;
        if (count) std::memcpy(buffer, data_ + at_, count);
        at_ += count;
        return static_cast<uint32_t>(count);
    }
    void seekTo(int64_t position) override { at_ = static_cast<size_t>(position); }
    int64_t position() override { return static_cast<int64_t>(at_); }
    int64_t size() override { return static_cast<int64_t>(size_); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

uint16_t u16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Little-endian bytes, joined one by one so that p needs no alignment: 36 04 00 00 (hex) gives
// 0x436 = 1078. The top byte is cast before its shift because 128 or more shifted by 24 would
// overflow an int.
uint32_t u32At(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

bool supportedBitCount(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Offsets are counted from the position at entry, so a picture may sit inside a larger file. The
// result has a 40-byte info header, four-byte colour entries and the pixels directly behind them,
// the layout that ktCDib::bits() computes.
ktCDib readDibFrom(DibSource& source)
{
    const int64_t start = source.position();
    const int64_t available = source.size() - start;

    uint8_t fileHeader[14];
    // Reading 14 bytes ahead costs a DIB without a file header nothing: the smallest core header
    // and one padded row already take 12 + 4 = 16 bytes.
    source.readExactly(fileHeader, sizeof fileHeader);
    bool hasFileHeader = fileHeader[0] == 'B' && fileHeader[1] == 'M';
    int64_t bitsOffset = hasFileHeader ? u32At(fileHeader + 10) : 0;
    if (!hasFileHeader) source.seekTo(start);
    const int64_t headerStart = hasFileHeader ? 14 : 0;

    uint8_t sizeField[4];
    source.readExactly(sizeField, 4);
    const uint32_t headerSize = u32At(sizeField);

    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    bool core = headerSize == sizeof(BITMAPCOREHEADER);
    if (core) {
        // Core headers have 16-bit unsigned fields, so biHeight is never negative here and the
        // rows are stored bottom-up.
        uint8_t rest[8];
        source.readExactly(rest, sizeof rest);
        header.biWidth = u16At(rest);
        header.biHeight = u16At(rest + 2);
        header.biPlanes = u16At(rest + 4);
        header.biBitCount = u16At(rest + 6);
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 ||
               headerSize == 124) {
        // Later header versions begin with the info header; their colour
        // masks and colour spaces do not apply to uncompressed pictures.
        if (headerStart + headerSize > available) badPicture();
        uint8_t rest[36];
        source.readExactly(rest, sizeof rest);
        std::memcpy(reinterpret_cast<uint8_t*>(&header) + 4, rest, sizeof rest);
        header.biSize = sizeof(BITMAPINFOHEADER);
        if (headerSize > 40) source.seekTo(start + headerStart + headerSize);
    } else {
        badPicture();
    }

    // Check every value before anything is sized from it.
    int64_t width = header.biWidth;
    // Widened before the negation, since -2147483648 has no positive counterpart in 32 bits.
    int64_t rows = header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight) : header.biHeight;
    if (width < 1 || width > kMaxSide || rows < 1 || rows > kMaxSide) badPicture();
    if (header.biPlanes != 1 || !supportedBitCount(header.biBitCount)) badPicture();
    if (header.biCompression != BI_RGB) badPicture();

    header.biClrImportant = 0;
    if (core) header.biClrUsed = 0;
    if (header.biClrUsed > 256) badPicture();
    if (header.biBitCount <= 8 && header.biClrUsed > (1u << header.biBitCount)) badPicture();
    // Zero stands for a full table, 256 entries at 8 bits and none above. From here on biClrUsed
    // is the real count, which paletteEntries() and bits() rely on.
    if (header.biClrUsed == 0) header.biClrUsed = dibPaletteEntries(header);
    const int entries = static_cast<int>(header.biClrUsed);

    // Rows are padded to four bytes: 24 bits at width 5 give (120 + 31) / 32 * 4 = 16 bytes for 15
    // of pixels.
    const int64_t stride = ((header.biBitCount * width + 31) / 32) * 4;
    const int64_t imageSize = stride * rows;
    if (imageSize > kMaxImageBytes) badPicture();
    header.biSizeImage = static_cast<DWORD>(imageSize);

    const int entrySize = core ? 3 : 4;
    const int64_t tableEnd = headerStart + headerSize + static_cast<int64_t>(entries) * entrySize;
    if (tableEnd > available) badPicture();
    // A zero bits offset is taken as "right after the colour table".
    if (bitsOffset == 0) bitsOffset = tableEnd;
    // A gap between table and pixels is allowed, an overlap is not; both ends are checked before
    // the block is allocated.
    if (bitsOffset < tableEnd || bitsOffset + imageSize > available) badPicture();

    ktCDib dib;
    dib.block.assign(sizeof(BITMAPINFOHEADER) + 4 * static_cast<size_t>(entries) + imageSize, 0);
    dib.header() = header;
    std::vector<uint8_t> table(static_cast<size_t>(entries) * entrySize);
    if (!table.empty()) source.readExactly(table.data(), static_cast<uint32_t>(table.size()));
    for (int i = 0; i < entries; ++i) {
        const uint8_t* e = table.data() + i * entrySize;
        dib.palette()[i] = RGBQUAD{e[0], e[1], e[2], 0};
    }
    source.seekTo(start + bitsOffset);
    source.readExactly(dib.bits(), static_cast<uint32_t>(imageSize));
    return dib;
}

// Pixel access at any supported bit count; below 8 bits the leftmost
// pixel is in the high bits of its byte.
uint32_t indexAt(const uint8_t* row, int x, int bits)
{
    // At 4 bits, x = 3 starts at bit 12: byte 1, shift 8 - 4 - 4 = 0, the low half.
    int bit = x * bits;
    int shift = 8 - bits - (bit & 7);
    return (row[bit >> 3] >> shift) & ((1u << bits) - 1);
}

void setIndex(uint8_t* row, int x, int bits, uint32_t value)
{
    int bit = x * bits;
    int shift = 8 - bits - (bit & 7);
    // The mask covers just this pixel, so its neighbours in the byte survive.
    uint8_t mask = static_cast<uint8_t>(((1u << bits) - 1) << shift);
    row[bit >> 3] = static_cast<uint8_t>((row[bit >> 3] & ~mask) | ((value << shift) & mask));
}

void copyPixel(uint8_t* dest, int dx, const uint8_t* source, int sx, int bits)
{
    if (bits >= 8) {
        int bytes = bits / 8;
        std::memcpy(dest + dx * bytes, source + sx * bytes, bytes);
    } else {
        setIndex(dest, dx, bits, indexAt(source, sx, bits));
    }
}

// Mirrors the row's pixels (never its padding) from source into dest.
void mirrorRow(uint8_t* dest, const uint8_t* source, int width, int bits)
{
    for (int x = 0; x < width; ++x) copyPixel(dest, width - 1 - x, source, x, bits);
}

// Flip reverses the stored row order, so it works alike for bottom-up and top-down pictures and
// the header needs no change. With neither flag the result is a plain copy, which scale uses as
// its source.
std::vector<uint8_t> flippedCopy(ktCDib& dib, int flags)
{
    const int stride = dib.stride();
    const int rows = dib.height();
    const int bits = dib.header().biBitCount;
    std::vector<uint8_t> copy(static_cast<size_t>(stride) * rows, 0);
    for (int y = 0; y < rows; ++y) {
        const uint8_t* from = dib.bits() + static_cast<size_t>((flags & ktCBitmap::Flip) ? rows - 1 - y : y) * stride;
        uint8_t* to = copy.data() + static_cast<size_t>(y) * stride;
        if (flags & ktCBitmap::Mirror) mirrorRow(to, from, dib.width(), bits);
        else std::memcpy(to, from, stride);
    }
    return copy;
}

struct Scaled {
    BITMAPINFOHEADER header;
    std::vector<uint8_t> bits;
};

// Compares stored bytes, not colours: a 24-bit pixel has blue first, so key 0x0000FF matches pure
// blue.
bool isKeyPixel(const uint8_t* p, COLORREF key)
{
    return p[0] == (key & 0xFF) && p[1] == ((key >> 8) & 0xFF) && p[2] == ((key >> 16) & 0xFF);
}

// The smooth pixel (X, Y): the four neighbours blended unless one lies
// outside the picture or is the key pixel value.
void smoothPixel(uint8_t* dest, const std::vector<uint8_t>& source, int width, int rows, int stride, int bits,
                 double fx, double fy, COLORREF key)
{
    int x0 = static_cast<int>(fx);
    int y0 = static_cast<int>(fy);
    double ex = fx - x0;
    double ey = fy - y0;
    const int bytes = bits / 8;
    auto at = [&](int x, int y) { return source.data() + static_cast<size_t>(y) * stride + x * bytes; };
    // Only 24 and 32 bits keep each colour channel in a byte of its own; averaging the bytes of
    // palette indices or 16-bit pixels would give unrelated colours. The x0 + 1 and y0 + 1 limits
    // must hold before the corners are addressed.
    bool blend = (ex != 0 || ey != 0) && (bits == 24 || bits == 32) && x0 + 1 < width && y0 + 1 < rows;
    if (blend) {
        const uint8_t* corners[4] = {at(x0, y0), at(x0, y0 + 1), at(x0 + 1, y0), at(x0 + 1, y0 + 1)};
        for (const uint8_t* c : corners) blend = blend && !isKeyPixel(c, key);
    }
    if (!blend) {
        copyPixel(dest, 0, at(0, y0), x0, bits);
        return;
    }
    const uint8_t* c00 = at(x0, y0);
    const uint8_t* c01 = at(x0, y0 + 1);
    const uint8_t* c10 = at(x0 + 1, y0);
    const uint8_t* c11 = at(x0 + 1, y0 + 1);
    for (int i = 0; i < bytes; ++i) {
        // Weights by distance, first along x, then along y; the 0.5 makes the cast round to
        // nearest. With ex = 0.5 and ey = 0, bytes 100 and 201 give 150.5 + 0.5 = 151.
        double value = ((1 - ex) * c00[i] + ex * c10[i]) * (1 - ey) + ey * ((1 - ex) * c01[i] + ex * c11[i]) + 0.5;
        dest[i] = static_cast<uint8_t>(value > 255 ? 255 : value);
    }
}

Scaled scale(ktCDib& dib, const std::vector<uint8_t>& source, double factor, int flags, COLORREF key)
{
    const int width = dib.width();
    const int rows = dib.height();
    const int bits = dib.header().biBitCount;
    const int stride = dib.stride();
    const double newWidthD = factor * width;
    const double newRowsD = factor * rows;
    // Checked as doubles, because casting a value outside the int range is undefined. Fractions
    // are then cut off: width 5 at factor 0.5 gives 2.
    if (newWidthD < 1 || newRowsD < 1 || newWidthD > kMaxSide || newRowsD > kMaxSide) badPicture();
    const int newWidth = static_cast<int>(newWidthD);
    const int newRows = static_cast<int>(newRowsD);
    const int newStride = ((bits * newWidth + 31) / 32) * 4;
    if (static_cast<int64_t>(newStride) * newRows > kMaxImageBytes) badPicture();

    Scaled out{dib.header(), std::vector<uint8_t>(static_cast<size_t>(newStride) * newRows, 0)};
    out.header.biWidth = newWidth;
    out.header.biHeight = dib.header().biHeight < 0 ? -newRows : newRows;
    out.header.biSizeImage = static_cast<DWORD>(out.bits.size());
    for (int y = 0; y < newRows; ++y) {
        uint8_t* row = out.bits.data() + static_cast<size_t>(y) * newStride;
        for (int x = 0; x < newWidth; ++x) {
            if ((flags & ktCBitmap::Smooth) && bits >= 8) {
                smoothPixel(row + x * (bits / 8), source, width, rows, stride, bits, x / factor, y / factor, key);
                continue;
            }
            // Nearest: the source pixel whose centre is closest; below 8
            // bits smooth scaling takes the pixel it starts on.
            bool start = (flags & ktCBitmap::Smooth) != 0;
            int sx = static_cast<int>(start ? x / factor : (factor * 0.5 + x) / factor);
            int sy = static_cast<int>(start ? y / factor : (factor * 0.5 + y) / factor);
            // At factor 2 and width 4 without Smooth, x = 7 gives (1 + 7) / 2 = 4, one past the
            // last column, and is pulled back to 3.
            if (sx > width - 1) sx = width - 1;
            if (sy > rows - 1) sy = rows - 1;
            copyPixel(row, x, source.data() + static_cast<size_t>(sy) * stride, sx, bits);
        }
    }
    return out;
}

HBITMAP createScreenBitmap(const BITMAPINFOHEADER& header, const void* bits, BITMAPINFO* info, UINT usage)
{
    HDC screen = GetDC(nullptr);
    HBITMAP result = CreateDIBitmap(screen, &header, CBM_INIT, bits, info, usage);
    ReleaseDC(nullptr, screen);
    // The DC is released before this check, so a throw does not leak it.
    if (!result) badPicture();
    return result;
}

}  // namespace

int dibPaletteEntries(const BITMAPINFOHEADER& header)
{
    if (header.biSize != sizeof(BITMAPCOREHEADER) && header.biClrUsed != 0) {
        return static_cast<int>(header.biClrUsed);
    }
    switch (header.biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

void tintPalette(ktCDib& dib, COLORREF keep, COLORREF tint)
{
    for (int i = 0; i < dib.paletteEntries(); ++i) {
        RGBQUAD& e = dib.palette()[i];
        // Masking drops the high byte of keep, which RGB() leaves at 0; otherwise a colour with a
        // flag in that byte would never match.
        if (RGB(e.rgbRed, e.rgbGreen, e.rgbBlue) == (keep & 0xFFFFFF)) continue;
        // The division truncates: 200 tinted with 128 gives 25600 / 255 = 100, and a tint of 255
        // leaves the channel unchanged.
        e.rgbRed = static_cast<BYTE>(e.rgbRed * GetRValue(tint) / 255);
        e.rgbGreen = static_cast<BYTE>(e.rgbGreen * GetGValue(tint) / 255);
        e.rgbBlue = static_cast<BYTE>(e.rgbBlue * GetBValue(tint) / 255);
    }
}

ktCBitmap::ktCBitmap(HDC dc, int width, int height)
{
    createCompatible(dc, width, height);
}

// Overrides get the DIB in one block, so the pixels can be found behind the biClrUsed colour
// entries. They must leave biClrUsed alone, since bits() computes the pixel address from it.
void ktCBitmap::recolour(BITMAPINFO*) {}
void ktCBitmap::prepareBits(BITMAPINFO*) {}

SIZE ktCBitmap::getSize() const
{
    BITMAP info{};
    if (!object.handle || !GetObjectA(object.handle, sizeof info, &info)) return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

void ktCBitmap::createCompatible(HDC dc, int width, int height)
{
    object.reset(CreateCompatibleBitmap(dc, width, height));
}

// Returns the address of the pixels, null on failure. With no section the system frees that memory
// along with the bitmap, so the pointer must not outlive it.
void* ktCBitmap::createDibSection(HDC dc, const BITMAPINFO* info, UINT usage, HANDLE section, DWORD offset)
{
    void* bits = nullptr;
    object.reset(CreateDIBSection(dc, info, usage, &bits, section, offset));
    return bits;
}

void ktCBitmap::createSized(int width, int height)
{
    if (width < 1 || height < 1) badPicture();
    HDC screen = GetDC(nullptr);
    HBITMAP made = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    if (!made) badPicture();
    object.reset(made);
}

ktCDib ktCBitmap::readDib(ktCFile& file)
{
    FileSource source(file);
    return readDibFrom(source);
}

ktCDib ktCBitmap::readDib(const void* image, size_t size)
{
    MemorySource source(image, size);
    return readDibFrom(source);
}

// Changes dib: the tint and the hooks write into it, so a second call with the same DIB would tint
// it again.
HBITMAP ktCBitmap::createFromDib(ktCDib& dib, UINT usage, int flags, COLORREF keep, COLORREF tint, double factor)
{
    if (dib.block.size() < sizeof(BITMAPINFOHEADER)) badPicture();
    flags &= 0xFFFF;
    if (keep != tint) tintPalette(dib, keep, tint);
    recolour(dib.info());
    prepareBits(dib.info());

    // A factor of 0 or below means no scaling, as 1.0 does.
    const bool scaling = factor != 1.0 && factor > 0;
    if (!(flags & (Mirror | Flip)) && !scaling) {
        return createScreenBitmap(dib.header(), dib.bits(), dib.info(), usage);
    }
    std::vector<uint8_t> copy = flippedCopy(dib, flags);
    if (!scaling) return createScreenBitmap(dib.header(), copy.data(), dib.info(), usage);
    Scaled scaled = scale(dib, copy, factor, flags, tint);
    // The colour table travels with the scaled header.
    std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 4 * static_cast<size_t>(dib.paletteEntries()));
    std::memcpy(info.data(), dib.info(), info.size());
    // Overwrites the old header copied with the table, so width, height and image size match the
    // scaled bits.
    std::memcpy(info.data(), &scaled.header, sizeof scaled.header);
    return createScreenBitmap(scaled.header, scaled.bits.data(), reinterpret_cast<BITMAPINFO*>(info.data()), usage);
}

void ktCBitmap::loadFile(const char* fileName, int flags)
{
    ktCFile file(fileName, ktCFile::ReadOnly);
    ktCDib dib = readDib(file);
    file.close();
    object.reset(createFromDib(dib, DIB_RGB_COLORS, flags, kPaletteBlack, kPaletteBlack, 1.0));
}

void ktCBitmap::loadFilePart(const char* fileName, int left, int top, int right, int bottom, int flags)
{
    if (right <= left || bottom <= top) badPicture();
    ktCFile file(fileName, ktCFile::ReadOnly);
    ktCDib dib = readDib(file);
    file.close();
    const int width = dib.width();
    const int rows = dib.height();
    ktCGdiObject whole(createFromDib(dib, DIB_RGB_COLORS, flags, kPaletteBlack, kPaletteBlack, 1.0));

    RECT source{left, top, right, bottom};
    // Mirror and flip were applied to the whole picture, so the rectangle has to move with them.
    // With 100 rows, top 10 and bottom 30 become 70 and 90 after a flip.
    if (flags & Flip) {
        source.top = rows - bottom;
        source.bottom = rows - top;
    }
    if (flags & Mirror) {
        source.left = width - right;
        source.right = width - left;
    }
    // paste draws into this holder's bitmap, so that has to exist at the part's size first.
    createSized(right - left, bottom - top);
    paste(0, 0, static_cast<HBITMAP>(whole.handle), source);
}

void ktCBitmap::createFromMemory(const void* image, size_t size, COLORREF keep, COLORREF tint)
{
    ktCDib dib = readDib(image, size);
    object.reset(createFromDib(dib, DIB_RGB_COLORS, 0, keep, tint, 1.0));
}

// A bitmap can be selected into only one DC at a time, so this holder's must not be selected
// elsewhere during the call.
void ktCBitmap::paste(int x, int y, HBITMAP bitmap, const RECT& source)
{
    ktCMemoryDC target(nullptr);
    target.select(object.handle);
    target.drawBitmap(x, y, bitmap, source);
}

void ktCBitmap::pasteTransparent(int x, int y, HBITMAP bitmap, const RECT& source, COLORREF key)
{
    ktCMemoryDC target(nullptr);
    target.select(object.handle);
    target.drawBitmapTransparent(x, y, bitmap, source, key);
}
