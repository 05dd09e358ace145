// The BMP reader and the DIB conversion, on files and images the tests
// build, read back pixel by pixel from the screen-compatible bitmaps.
#include "framework/bitmap.h"
#include "framework/error.h"
#include "framework/file.h"
#include "tests/support/bmpwriter.h"
#include "tests/support/errors.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Selects the bitmap into a short-lived memory DC for each pixel, because Windows allows a bitmap
// in only one DC at a time.
COLORREF pixelOf(HBITMAP bitmap, int x, int y)
{
    ktCMemoryDC dc(nullptr);
    dc.select(bitmap);
    return GetPixel(dc.hdc, x, y);
}

// Distinct, exactly representable colours (16-bit pixels keep 5 bits).
COLORREF paletteColour(int i)
{
    // Masking clears the low three bits of each channel, and sums above 255 wrap. For i = 3 the
    // green sum 280 becomes 24, giving RGB(128, 24, 176).
    return RGB((i * 40 + 8) & 0xF8, (i * 88 + 16) & 0xF8, (255 - i * 24) & 0xF8);
}

std::vector<COLORREF> paletteOf(int entries)
{
    std::vector<COLORREF> colours;
    for (int i = 0; i < entries; ++i) colours.push_back(paletteColour(i));
    return colours;
}

// A picture in which every pixel differs from its neighbours.
BmpSpec pattern(int bits, int width, int height)
{
    // Up to 8 bits the pixel function returns a palette index, above that a COLORREF. Stepping 1
    // per column and 3 per row changes the index both sideways and downwards, even with just two
    // entries.
    BmpSpec s;
    s.bits = bits;
    s.width = width;
    s.height = height;
    int entries = bits <= 8 ? (1 << bits) : 0;
    // The indices use at most the first 16 colours, while the palette itself keeps its full length
    // of 1 << bits.
    if (entries > 16) entries = 16;
    s.palette = paletteOf(bits <= 8 ? 1 << bits : 0);
    if (bits <= 8) {
        // Captures entries by value, since the function is called after pattern has returned.
        s.pixel = [entries](int x, int y) { return static_cast<uint32_t>((x + 3 * y) % entries); };
    } else {
        s.pixel = [](int x, int y) { return static_cast<uint32_t>(paletteColour(x + 3 * y)); };
    }
    return s;
}

// 16-bit pixels keep 5 bits per channel, widened again on the way out.
BYTE widenFive(BYTE v)
{
    // Fills the low three bits with the top three, so full intensity 0xF8 becomes 0xFF and 128
    // becomes 132.
    return static_cast<BYTE>((v & 0xF8) | (v >> 5));
}

// Turns the specification into the colour GetPixel should report: a palette lookup, a widened
// 16-bit colour or the value itself.
COLORREF expectedColour(const BmpSpec& s, int x, int y)
{
    uint32_t v = s.pixel(x, y);
    if (s.bits <= 8) return s.palette[v];
    if (s.bits == 16) return RGB(widenFive(GetRValue(v)), widenFive(GetGValue(v)), widenFive(GetBValue(v)));
    return static_cast<COLORREF>(v);
}

template <typename Body>
int bitmapErrorOf(Body&& body)
{
    return errorOf<ktCBitmapError>(body).code;
}

// Walks the finished bitmap and maps each position back to the source. With 7 columns and Mirror,
// x = 0 must show source column 6. The assertion returns from this helper at the first wrong
// pixel, but the calling test goes on.
void expectPicture(HBITMAP bitmap, const BmpSpec& s, int flags)
{
    // A negative height marks a top-down file; the number of rows is its absolute value.
    const int rows = s.height < 0 ? -s.height : s.height;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < s.width; ++x) {
            int sx = (flags & ktCBitmap::Mirror) ? s.width - 1 - x : x;
            int sy = (flags & ktCBitmap::Flip) ? rows - 1 - y : y;
            ASSERT_EQ(pixelOf(bitmap, x, y), expectedColour(s, sx, sy)) << "pixel " << x << "," << y;
        }
    }
}

// core selects the older core header in place of the info header, fileHeader says whether the
// image starts with the file header, and a negative height stores the rows top-down.
struct FormatCase {
    const char* label;
    int bits;
    int height;
    bool core;
    bool fileHeader;
};

const FormatCase kFormats[] = {
    {"1-bit", 1, 3, false, true},
    {"4-bit", 4, 3, false, true},
    {"8-bit", 8, 3, false, true},
    {"16-bit", 16, 3, false, true},
    {"24-bit", 24, 3, false, true},
    {"32-bit", 32, 3, false, true},
    {"core 1-bit", 1, 3, true, true},
    {"core 4-bit", 4, 3, true, true},
    {"core 8-bit", 8, 3, true, true},
    {"core 24-bit", 24, 3, true, true},
    {"8-bit without file header", 8, 3, false, false},
    {"24-bit without file header", 24, 3, false, false},
    {"core without file header", 4, 3, true, false},
    {"8-bit top-down", 8, -3, false, true},
    {"24-bit top-down", 24, -3, false, true},
};

}  // namespace

// Each file is loaded with each flags value from 0 to 3, and the same value goes to expectPicture,
// so loader and expectation interpret the same bits.
TEST(Bitmap, ReadsEveryFormatWithEveryFlag)
{
    TempDir dir;
    for (const FormatCase& c : kFormats) {
        // Odd width: rows carry padding at every bit count.
        BmpSpec s = pattern(c.bits, 7, c.height);
        s.core = c.core;
        s.fileHeader = c.fileHeader;
        std::string path = dir.write("p.bmp", makeBmp(s));
        for (int flags = 0; flags < 4; ++flags) {
            SCOPED_TRACE(std::string(c.label) + " flags " + std::to_string(flags));
            ktCBitmap bitmap;
            bitmap.loadFile(path.c_str(), flags);
            SIZE size = bitmap.getSize();
            EXPECT_EQ(size.cx, 7);
            // Also 3 for the top-down files, whose header says -3: the sign must not reach the
            // reported size.
            EXPECT_EQ(size.cy, 3);
            expectPicture(bitmap.handle(), s, flags);
        }
    }
}

// Both images come from one specification and differ in the header alone. A core colour table has
// 3-byte entries and an info table 4-byte ones, so reading with the wrong entry size would shift
// the colours.
TEST(Bitmap, CoreHeaderGivesTheColoursOfItsInfoTwin)
{
    BmpSpec info = pattern(8, 5, 2);
    BmpSpec core = info;
    core.core = true;
    ktCBitmap a, b;
    std::vector<uint8_t> infoImage = makeBmp(info), coreImage = makeBmp(core);
    a.createFromMemory(infoImage.data(), infoImage.size(), kPaletteBlack, kPaletteBlack);
    b.createFromMemory(coreImage.data(), coreImage.size(), kPaletteBlack, kPaletteBlack);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 5; ++x) EXPECT_EQ(pixelOf(a.handle(), x, y), pixelOf(b.handle(), x, y));
    }
}

// The picture is followed by other data, and the file position must be left exactly at the
// boundary for whatever is read next.
TEST(Bitmap, ReaderStopsAtTheEndOfThePicture)
{
    TempDir dir;
    std::vector<uint8_t> image = makeBmp(pattern(24, 3, 2));
    const size_t pictureEnd = image.size();
    image.insert(image.end(), {'n', 'e', 'x', 't'});
    std::string path = dir.write("two.bin", image);
    ktCFile file(path.c_str(), ktCFile::ReadOnly);
    ktCDib dib = ktCBitmap::readDib(file);
    EXPECT_EQ(file.position(), static_cast<int64_t>(pictureEnd));
    // Three pixels of 3 bytes make 9, padded to 12 per row, for two rows.
    EXPECT_EQ(dib.header().biSizeImage, 12u * 2);
    EXPECT_EQ(dib.width(), 3);
}

TEST(Bitmap, MirroringFourBitPixelsIgnoresPadding)
{
    // 3 pixels of 4 bits: 12 bits of data, 20 of padding per row; a
    // byte-wise mirror would pull padding into the picture.
    BmpSpec s;
    s.bits = 4;
    s.width = 3;
    s.height = 1;
    s.palette = paletteOf(16);
    // Indices 1, 2, 3 leave entry 0 unused, so zero padding drawn into the picture would show as a
    // different colour.
    s.pixel = [](int x, int) { return static_cast<uint32_t>(x + 1); };
    std::vector<uint8_t> image = makeBmp(s);
    ktCDib dib = ktCBitmap::readDib(image.data(), image.size());
    ktCBitmap bitmap;
    // createFromDib returns the new bitmap handle instead of storing it; object takes it over
    // here, and getSize and handle then work on it.
    bitmap.object.reset(bitmap.createFromDib(dib, DIB_RGB_COLORS, ktCBitmap::Mirror, kPaletteBlack, kPaletteBlack, 1.0));
    EXPECT_EQ(pixelOf(bitmap.handle(), 0, 0), paletteColour(3));
    EXPECT_EQ(pixelOf(bitmap.handle(), 1, 0), paletteColour(2));
    EXPECT_EQ(pixelOf(bitmap.handle(), 2, 0), paletteColour(1));
}

TEST(Bitmap, LoadFilePartWithFlipTakesTheMirroredRows)
{
    TempDir dir;
    BmpSpec s;
    s.bits = 8;
    s.width = 20;
    s.height = 100;
    s.palette = paletteOf(256);
    // Encodes the row and the parity of the column in the index, so a wrong row or a shift by one
    // column changes the colour. The highest index is 99 * 2 + 1 = 199, within the 256 entries.
    s.pixel = [](int x, int y) { return static_cast<uint32_t>(y * 2 + (x & 1)); };
    std::string path = dir.write("tall.bmp", makeBmp(s));
    ktCBitmap part;
    // The numbers are left, top, right and bottom, with the last two exclusive: rows 10 to 29 give
    // a height of 20.
    part.loadFilePart(path.c_str(), 0, 10, 20, 30, ktCBitmap::Flip);
    SIZE size = part.getSize();
    ASSERT_EQ(size.cx, 20);
    ASSERT_EQ(size.cy, 20);
    // Row y of the part is row 70 + y of the flipped picture, which is row
    // 29 - y of the file's picture.
    for (int y = 0; y < 20; ++y) {
        EXPECT_EQ(pixelOf(part.handle(), 1, y), paletteColour((29 - y) * 2 + 1)) << y;
    }
    ktCBitmap plain;
    plain.loadFilePart(path.c_str(), 2, 10, 6, 12, 0);
    EXPECT_EQ(plain.getSize().cx, 4);
    // Pixel (0, 0) of the part is (2, 10) in the file, index 20; pixel (1, 1) is (3, 11), index 22
    // + 1 = 23.
    EXPECT_EQ(pixelOf(plain.handle(), 0, 0), paletteColour(20));
    EXPECT_EQ(pixelOf(plain.handle(), 1, 1), paletteColour(23));
}

// Each channel is multiplied by that of the tint and divided by 255, rounding down: RGB(200, 100,
// 50) becomes RGB(100, 25, 50). An entry equal to the kept colour is left alone.
TEST(Bitmap, TintScalesEveryEntryButTheKeptColour)
{
    const COLORREF keep = RGB(255, 0, 255);
    const COLORREF tint = RGB(128, 64, 255);
    BmpSpec s;
    s.bits = 8;
    s.width = 2;
    s.height = 1;
    s.palette = {keep, RGB(200, 100, 50)};
    s.pixel = [](int x, int) { return static_cast<uint32_t>(x); };
    std::vector<uint8_t> image = makeBmp(s);
    ktCBitmap bitmap;
    bitmap.createFromMemory(image.data(), image.size(), keep, tint);
    EXPECT_EQ(pixelOf(bitmap.handle(), 0, 0), keep);
    EXPECT_EQ(pixelOf(bitmap.handle(), 1, 0), RGB(200 * 128 / 255, 100 * 64 / 255, 50));

    ktCBitmap untinted;
    // Passing the same colour as keep and tint switches tinting off, which other tests use to get
    // the plain colours.
    untinted.createFromMemory(image.data(), image.size(), tint, tint);
    EXPECT_EQ(pixelOf(untinted.handle(), 1, 0), RGB(200, 100, 50));
}

namespace {

// Builds the image in a local buffer that is gone on return, so this relies on the DIB holding its
// own copy of the pixels.
ktCDib dib24(int width, int height, std::function<uint32_t(int, int)> pixel)
{
    BmpSpec s;
    s.bits = 24;
    s.width = width;
    s.height = height;
    s.pixel = std::move(pixel);
    std::vector<uint8_t> image = makeBmp(s);
    return ktCBitmap::readDib(image.data(), image.size());
}

}  // namespace

TEST(Bitmap, NearestScalingPicksTheClosestPixel)
{
    // Each pixel's colour is derived from its number x + 4 * y, so a result tells which source
    // pixel was picked.
    ktCDib dib = dib24(4, 4, [](int x, int y) { return static_cast<uint32_t>(paletteColour(x + 4 * y)); });
    ktCBitmap half;
    half.object.reset(half.createFromDib(dib, DIB_RGB_COLORS, 0, kPaletteBlack, kPaletteBlack, 0.5));
    ASSERT_EQ(half.getSize().cx, 2);
    ASSERT_EQ(half.getSize().cy, 2);
    // Rows are sampled in stored (bottom-up) order: stored rows 0 and 2,
    // picture rows 3 and 1; columns 0 and 2.
    EXPECT_EQ(pixelOf(half.handle(), 0, 0), paletteColour(4));
    EXPECT_EQ(pixelOf(half.handle(), 1, 0), paletteColour(6));
    EXPECT_EQ(pixelOf(half.handle(), 0, 1), paletteColour(12));
    EXPECT_EQ(pixelOf(half.handle(), 1, 1), paletteColour(14));

    ktCDib odd = dib24(5, 3, [](int x, int y) { return static_cast<uint32_t>(paletteColour(x + 5 * y)); });
    ktCBitmap scaled;
    // Scaled sizes are rounded down: 5 * 1.5 = 7.5 gives 7 and 3 * 1.5 = 4.5 gives 4.
    scaled.object.reset(scaled.createFromDib(odd, DIB_RGB_COLORS, 0, kPaletteBlack, kPaletteBlack, 1.5));
    EXPECT_EQ(scaled.getSize().cx, 7);
    EXPECT_EQ(scaled.getSize().cy, 4);
}

TEST(Bitmap, SmoothScalingBlendsButNeverWithTheKeyColour)
{
    // Key pixel value 0x00FF00FF: bytes in memory order FF 00 FF (magenta).
    const COLORREF key = 0x00FF00FF;
    // Red depends on the column alone and green on the row alone, so the blend along each axis can
    // be read separately.
    auto plain = [](int x, int y) { return static_cast<uint32_t>(RGB(x * 100, y * 200, 40)); };
    ktCDib dib = dib24(2, 2, plain);
    ktCBitmap doubled;
    doubled.object.reset(doubled.createFromDib(dib, DIB_RGB_COLORS, ktCBitmap::Smooth, kPaletteBlack, key, 2.0));
    ASSERT_EQ(doubled.getSize().cx, 4);
    // Rows are sampled in stored (bottom-up) order: picture row 3 is stored
    // row 0, picture row 2 lies half way between the stored rows.
    EXPECT_EQ(pixelOf(doubled.handle(), 0, 3), RGB(0, 200, 40));
    // Target column 1 lies at source column 0.5, so red is halfway between 0 and 100.
    EXPECT_EQ(pixelOf(doubled.handle(), 1, 3), RGB(50, 200, 40));
    EXPECT_EQ(pixelOf(doubled.handle(), 1, 2), RGB(50, 100, 40));
    // Past the last stored row or column there is nothing to blend with.
    EXPECT_EQ(pixelOf(doubled.handle(), 1, 1), RGB(0, 0, 40));
    // Target column 3 lies at 1.5, beyond the last column, and keeps red 100. In the check above,
    // target row 1 falls on the last stored row, where even the sideways blend is dropped: red
    // stays 0 instead of becoming 50.
    EXPECT_EQ(pixelOf(doubled.handle(), 3, 3), RGB(100, 200, 40));

    // The key pixel is at the bottom right, which is column 1 of stored row 0, so it takes part in
    // the blends of the lower target rows.
    auto keyed = [](int x, int y) { return x == 1 && y == 1 ? RGB(255, 0, 255) : RGB(x * 100, y * 200, 40); };
    ktCDib withKey = dib24(2, 2, keyed);
    ktCBitmap kept;
    kept.object.reset(kept.createFromDib(withKey, DIB_RGB_COLORS, ktCBitmap::Smooth, kPaletteBlack, key, 2.0));
    // Every blend that would touch the key pixel takes the first neighbour.
    EXPECT_EQ(pixelOf(kept.handle(), 1, 2), RGB(0, 200, 40));
    // Without the key rule, red would be halfway between 0 and 255 and the key colour would bleed
    // into a fringe.
    EXPECT_EQ(pixelOf(kept.handle(), 1, 3), RGB(0, 200, 40));
    EXPECT_EQ(pixelOf(kept.handle(), 3, 3), RGB(255, 0, 255));
    EXPECT_EQ(pixelOf(kept.handle(), 1, 1), RGB(0, 0, 40));
}

namespace {

// Overrides both hooks to log their order and to change the DIB in a way that is visible in the
// finished bitmap.
class RecordingBitmap : public ktCBitmap {
public:
    void recolour(BITMAPINFO* dib) override
    {
        order += "r";
        dib->bmiColors[0] = RGBQUAD{0, 0, 255, 0};  // red
    }
    void prepareBits(BITMAPINFO* dib) override
    {
        order += "p";
        // The bits follow the colour table: paint pixel 1 with entry 0.
        uint8_t* bits = reinterpret_cast<uint8_t*>(dib->bmiColors + dib->bmiHeader.biClrUsed);
        // The picture has 8 bits per pixel and one row, so byte 1 is pixel 1. Finding the bits
        // this way needs biClrUsed to hold the real number of table entries.
        bits[1] = 0;
    }
    std::string order;
};

}  // namespace

// Pixel 0 turns red through the changed palette entry, pixel 1 through its changed index, and
// pixel 2 keeps its colour. The load goes through a base class pointer, so the hooks are reached
// by virtual dispatch.
TEST(Bitmap, HooksRecolourBeforeTheBitmapIsMade)
{
    TempDir dir;
    BmpSpec s = pattern(8, 3, 1);
    std::string path = dir.write("hook.bmp", makeBmp(s));
    std::unique_ptr<ktCBitmap> bitmap(new RecordingBitmap);
    bitmap->loadFile(path.c_str());
    EXPECT_EQ(static_cast<RecordingBitmap*>(bitmap.get())->order, "rp");
    EXPECT_EQ(pixelOf(bitmap->handle(), 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(pixelOf(bitmap->handle(), 1, 0), RGB(255, 0, 0));
    EXPECT_EQ(pixelOf(bitmap->handle(), 2, 0), paletteColour(2));
}

// A file that cannot be opened must surface as a file error, not as the bitmap error used for
// malformed contents, and the bitmap must stay empty.
TEST(Bitmap, MissingFileThrowsTheFileErrorWithItsName)
{
    TempDir dir;
    std::string path = dir.file("absent.bmp");
    ktCBitmap bitmap;
    try {
        bitmap.loadFile(path.c_str());
        FAIL() << "no error";
    } catch (ktCError* e) {
        // Errors are thrown as pointers, so the handler has to take ownership; the unique_ptr also
        // frees the error when an assertion returns early.
        std::unique_ptr<ktCError> owned(e);
        ASSERT_NE(dynamic_cast<ktCFileError*>(e), nullptr);
        EXPECT_EQ(e->code(), ktCFileError::Open);
        EXPECT_EQ(e->caption(), path);
    }
    EXPECT_EQ(bitmap.handle(), nullptr);
}

namespace {

// Offsets in an image with file and info header.
constexpr size_t kOffBits = 10, kWidth = 18, kHeight = 22, kPlanes = 26, kBitCount = 28, kCompression = 30,
                 kClrUsed = 46, kInfoSize = 14;

// Patches a header field in place. BMP fields are little-endian, which matches the machine's order
// on Windows; at + 4 must lie within the image.
void put32(std::vector<uint8_t>& image, size_t at, uint32_t v)
{
    std::memcpy(image.data() + at, &v, 4);
}

void put16(std::vector<uint8_t>& image, size_t at, uint16_t v)
{
    std::memcpy(image.data() + at, &v, 2);
}

// spoil changes a copy of a sound image in place and may also shorten it.
struct Malformed {
    const char* label;
    std::function<void(std::vector<uint8_t>&)> spoil;
};

// Several values probe size arithmetic. 32000 x 32000 pixels of 4 bytes are 4,096,000,000 bytes,
// more than a signed 32-bit number holds, and a height of 0x80000000 has no positive counterpart
// as an int. Others sit just past a limit: 257 colours where 8 bits can address 256, or 17 where 4
// bits can address 16. A header size of 124 would need 14 + 124 = 138 bytes, but the image is cut
// to 100.
const Malformed kMalformed[] = {
    {"empty file", [](auto& b) { b.clear(); }},
    {"shorter than a file header", [](auto& b) { b.resize(10); }},
    {"file header only", [](auto& b) { b.resize(14); }},
    {"truncated info header", [](auto& b) { b.resize(30); }},
    {"zero width", [](auto& b) { put32(b, kWidth, 0); }},
    {"negative width", [](auto& b) { put32(b, kWidth, static_cast<uint32_t>(-8)); }},
    {"huge width", [](auto& b) { put32(b, kWidth, 0x7FFFFFFF); }},
    {"zero height", [](auto& b) { put32(b, kHeight, 0); }},
    {"huge height", [](auto& b) { put32(b, kHeight, 1000000); }},
    {"most negative height", [](auto& b) { put32(b, kHeight, 0x80000000u); }},
    {"more pixels than any picture", [](auto& b) { put32(b, kWidth, 32000); put32(b, kHeight, 32000); put16(b, kBitCount, 32); }},
    {"bits offset beyond the file", [](auto& b) { put32(b, kOffBits, 0x10000); }},
    {"bits offset inside the header", [](auto& b) { put32(b, kOffBits, 20); }},
    {"palette count 70000", [](auto& b) { put32(b, kClrUsed, 70000); }},
    {"palette count 257", [](auto& b) { put32(b, kClrUsed, 257); }},
    {"palette larger than the bit count allows", [](auto& b) { put16(b, kBitCount, 4); put32(b, kClrUsed, 17); }},
    {"truncated pixel data", [](auto& b) { b.resize(b.size() - 5); }},
    {"run-length compression", [](auto& b) { put32(b, kCompression, BI_RLE8); }},
    {"bit-field compression", [](auto& b) { put32(b, kCompression, BI_BITFIELDS); }},
    {"unknown compression", [](auto& b) { put32(b, kCompression, 99); }},
    {"3 bits per pixel", [](auto& b) { put16(b, kBitCount, 3); }},
    {"0 bits per pixel", [](auto& b) { put16(b, kBitCount, 0); }},
    {"zero planes", [](auto& b) { put16(b, kPlanes, 0); }},
    {"unknown header size", [](auto& b) { put32(b, kInfoSize, 20); }},
    {"header size beyond the file", [](auto& b) { put32(b, kInfoSize, 124); b.resize(100); }},
};

}  // namespace

// Runs each fault through both entry points, file and memory, which must fail with the same code
// and leave no bitmap handle behind.
TEST(Bitmap, MalformedFilesAreRefusedWithTheBitmapError)
{
    TempDir dir;
    BmpSpec s;
    s.bits = 8;
    s.width = 6;
    s.height = 4;
    s.palette = paletteOf(4);
    s.pixel = [](int x, int y) { return static_cast<uint32_t>((x + y) % 4); };
    const std::vector<uint8_t> good = makeBmp(s);
    for (const Malformed& m : kMalformed) {
        SCOPED_TRACE(m.label);
        // A fresh copy for each case, so that faults do not add up.
        std::vector<uint8_t> image = good;
        m.spoil(image);
        std::string path = dir.write("bad.bmp", image);
        ktCBitmap fromFile;
        EXPECT_EQ(bitmapErrorOf([&] { fromFile.loadFile(path.c_str()); }), ktCBitmapError::Create);
        EXPECT_EQ(fromFile.handle(), nullptr);
        ktCBitmap fromMemory;
        // For the empty file the size passed here is zero, which must be refused like the other
        // faults.
        EXPECT_EQ(bitmapErrorOf([&] { fromMemory.createFromMemory(image.data(), image.size(), 0, 0); }),
                  ktCBitmapError::Create);
        EXPECT_EQ(fromMemory.handle(), nullptr);
    }
    // The unspoilt picture loads: the corpus fails for its faults only.
    ktCBitmap bitmap;
    bitmap.loadFile(dir.write("good.bmp", good).c_str());
    EXPECT_EQ(bitmap.getSize().cx, 6);
}

TEST(Bitmap, LaterHeaderVersionsReadAsInfoHeaders)
{
    BmpSpec s = pattern(24, 3, 2);
    std::vector<uint8_t> image = makeBmp(s);
    // Grow the 40-byte header to a 124-byte one (extra fields zero).
    image.insert(image.begin() + 54, 84, 0);
    // The 84 new bytes sit at 54, right behind the 14-byte file header and the 40-byte info
    // header. Both the header size and the offset of the bits, now 138, must follow, or the image
    // would contradict itself.
    put32(image, kInfoSize, 124);
    put32(image, kOffBits, 54 + 84);
    ktCBitmap bitmap;
    // Keep and tint are both 0, so no tint is applied and the colours can be compared directly.
    bitmap.createFromMemory(image.data(), image.size(), 0, 0);
    expectPicture(bitmap.handle(), s, 0);
}

// The reader has to work out where the bits start: with 256 entries of 4 bytes that is 14 + 40 +
// 1024 = 1078. Taking the zero literally would read the headers as pixels.
TEST(Bitmap, ZeroBitsOffsetMeansRightAfterTheColourTable)
{
    BmpSpec s = pattern(8, 3, 2);
    std::vector<uint8_t> image = makeBmp(s);
    put32(image, kOffBits, 0);
    ktCBitmap bitmap;
    bitmap.createFromMemory(image.data(), image.size(), 0, 0);
    expectPicture(bitmap.handle(), s, 0);
}
