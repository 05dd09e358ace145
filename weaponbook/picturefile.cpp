/*
 * Turns the bytes of a BMP, PNG or JPEG file into 32-bit pixels, top row first, or into a reason
 * text for the user. readPictureFile loads the bytes and passes them to decodePicture, which picks
 * a decoder by the leading bytes. Each decoder checks the size through sizeAllowed before it makes
 * room for the pixels and fills its output only once the decoding has worked. decodePicture
 * decodes into a local image, so a failure leaves the caller's picture empty.
 */
#include "weaponbook/picturefile.h"

#include "framework/dc.h"
#include "framework/error.h"
#include "framework/file.h"

#include <windows.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <png.h>
// jpeglib.h wants size_t and FILE declared first.
#include <jpeglib.h>

namespace {

// Sides from 1 to kMaxPictureSide pass, so 2048 is accepted and 2049 refused. That bounds a
// picture to 2048 x 2048 x 4 bytes, 16 MB, and keeps the size products in the decoders from
// overflowing. reason is written on refusal only.
bool sizeAllowed(long w, long h, std::string& reason)
{
    if (w <= 0 || h <= 0) {
        reason = "画像の大きさが正しくありません";
        return false;
    }
    if (w > kMaxPictureSide || h > kMaxPictureSide) {
        reason = "画像が大きすぎます (" + std::to_string(w) + " x " + std::to_string(h) + "、一辺 " +
                 std::to_string(kMaxPictureSide) + " まで)";
        return false;
    }
    return true;
}

bool isPng(const std::vector<std::uint8_t>& b) { return b.size() >= 8 && png_sig_cmp(b.data(), 0, 8) == 0; }
bool isJpeg(const std::vector<std::uint8_t>& b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }
bool isBmp(const std::vector<std::uint8_t>& b) { return b.size() >= 2 && b[0] == 'B' && b[1] == 'M'; }

bool decodePng(const std::vector<std::uint8_t>& bytes, PictureImage& out, std::string& reason)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        reason = std::string("PNG を読めません: ") + image.message;
        return false;
    }
    if (!sizeAllowed(image.width, image.height, reason)) {
        // png_image_finish_read has not run, so libpng's state is released by hand.
        png_image_free(&image);
        return false;
    }
    // Bytes in the order B, G, R, A read as 0xAARRGGBB in a little-endian 32-bit word. The stride
    // of 0 below asks for rows without padding, which is how the vector is laid out.
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        reason = std::string("PNG が壊れています: ") + image.message;
        png_image_free(&image);
        return false;
    }
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.pixels.swap(pixels);
    return true;
}

// libjpeg reports a fatal error by calling error_exit, which must not
// return: it jumps back to the decoder with the library's message.
struct JpegErrors {
    // Must stay the first member: libjpeg only knows the jpeg_error_mgr, and jpegFailed casts that
    // pointer back to the whole JpegErrors.
    jpeg_error_mgr manager;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

void jpegFailed(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->back, 1);
}

// A warning (level -1) means damaged data the library would patch over,
// such as a file cut short: refused like an error.
void jpegMessage(j_common_ptr info, int level)
{
    if (level < 0) jpegFailed(info);
}

// Nothing with a destructor lives between the jump's two ends.
bool decodeJpegRows(const std::vector<std::uint8_t>& bytes, jpeg_decompress_struct& info, JpegErrors& errors,
                    std::uint32_t* pixels, int maxSide, int& width, int& height, char* sizeProblem)
{
    // setjmp answers 0 when called and 1 when jpegFailed jumps back, so a fatal error in a call
    // below ends here as false, with its text in errors.message.
    if (setjmp(errors.back)) return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Set between the two calls because jpeg_read_header fills in the default colour space and
    // jpeg_start_decompress fixes the output form.
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    if (!pixels) {
        if (width > maxSide || height > maxSide) std::strcpy(sizeProblem, "large");
        return true;  // the size only
    }
    while (info.output_scanline < info.output_height) {
        // output_scanline advances as rows are read, so each row lands behind the last: in a
        // picture 100 wide, row 2 starts at pixel 200.
        JSAMPROW row = reinterpret_cast<JSAMPROW>(pixels + static_cast<std::size_t>(info.output_scanline) * width);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

bool decodeJpeg(const std::vector<std::uint8_t>& bytes, PictureImage& out, std::string& reason)
{
    // Two passes: the header gives the size, checked before the pixels'
    // room is made.
    int width = 0, height = 0;
    for (int pass = 0; pass < 2; ++pass) {
        jpeg_decompress_struct info{};
        JpegErrors errors{};
        info.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = jpegFailed;
        errors.manager.emit_message = jpegMessage;
        // The pixels belong to this function, not to decodeJpegRows, since a longjmp there would
        // skip the vector's destructor. In pass 0 it stays empty and a null pointer asks for the
        // size alone.
        std::vector<std::uint32_t> pixels;
        if (pass == 1) pixels.assign(static_cast<std::size_t>(width) * height, 0);
        char sizeProblem[8] = {};
        int w = 0, h = 0;
        const bool done = decodeJpegRows(bytes, info, errors, pass == 1 ? pixels.data() : nullptr, kMaxPictureSide, w, h,
                                         sizeProblem);
        jpeg_destroy_decompress(&info);
        if (!done) {
            reason = std::string("JPEG が壊れています: ") + errors.message;
            return false;
        }
        if (pass == 0) {
            if (!sizeAllowed(w, h, reason)) return false;
            width = w;
            height = h;
            continue;
        }
        if (w != width || h != height) {
            reason = "JPEG の大きさが読むたびに変わります";
            return false;
        }
        // No alpha in a JPEG: opaque.
        for (std::uint32_t& p : pixels) p |= 0xFF000000u;
        out.width = width;
        out.height = height;
        out.pixels.swap(pixels);
    }
    return true;
}

bool decodeBmp(const std::vector<std::uint8_t>& bytes, PictureImage& out, std::string& reason)
{
    // The platform's reader, from memory: a DIB handed to GDI as it stands
    // in the file, after its sizes were checked against the bytes.
    if (bytes.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)) {
        reason = "BMP が短すぎます";
        return false;
    }
    BITMAPFILEHEADER file;
    BITMAPINFOHEADER header;
    std::memcpy(&file, bytes.data(), sizeof file);
    std::memcpy(&header, bytes.data() + sizeof file, sizeof header);
    // The info header must be at least 40 bytes and lie inside the file, and the pixels must start
    // behind both headers: with a 40-byte info header, at offset 54 or later. The length test
    // above keeps the subtraction from wrapping.
    if (header.biSize < sizeof header || header.biSize > bytes.size() - sizeof file || file.bfOffBits >= bytes.size() ||
        file.bfOffBits < sizeof file + header.biSize) {
        reason = "BMP の見出しが壊れています";
        return false;
    }
    const long w = header.biWidth, h = header.biHeight < 0 ? -static_cast<long>(header.biHeight) : header.biHeight;
    if (!sizeAllowed(w, h, reason)) return false;
    if (header.biPlanes != 1 || (header.biBitCount != 1 && header.biBitCount != 4 && header.biBitCount != 8 &&
                                 header.biBitCount != 16 && header.biBitCount != 24 && header.biBitCount != 32)) {
        reason = "BMP の色の数が読めません";
        return false;
    }
    if (header.biCompression == BI_RGB) {
        // BMP rows are padded to 4 bytes: 3 pixels of 24 bits give (72 + 31) / 32 = 3 words, so 12
        // bytes instead of 9.
        const std::size_t stride = ((static_cast<std::size_t>(w) * header.biBitCount + 31) / 32) * 4;
        if (stride * static_cast<std::size_t>(h) > bytes.size() - file.bfOffBits) {
            reason = "BMP の画素が途中で終わっています";
            return false;
        }
    } else if (header.biCompression != BI_RLE8 && header.biCompression != BI_RLE4 && header.biCompression != BI_BITFIELDS) {
        reason = "BMP の圧縮の形式が読めません";
        return false;
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    BITMAPINFO wanted{};
    wanted.bmiHeader.biSize = sizeof wanted.bmiHeader;
    wanted.bmiHeader.biWidth = w;
    // A negative height makes the section top-down, so its rows match PictureImage whichever way
    // the file stores them.
    wanted.bmiHeader.biHeight = -h;
    wanted.bmiHeader.biPlanes = 1;
    wanted.bmiHeader.biBitCount = 32;
    wanted.bmiHeader.biCompression = BI_RGB;
    const ktCMemoryDC memory(nullptr);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(memory.hdc, &wanted, DIB_RGB_COLORS, &bits, nullptr, 0);
    int rows = 0;
    if (section && bits) {
        // GDI converts the file's depth and row order to 32 bits and answers the number of rows
        // set. Without a section rows stays 0, which fails the comparison below because h is at
        // least 1.
        rows = SetDIBits(memory.hdc, section, 0, static_cast<UINT>(h), bytes.data() + file.bfOffBits,
                         reinterpret_cast<const BITMAPINFO*>(bytes.data() + sizeof file), DIB_RGB_COLORS);
        // GDI may batch its drawing; the flush completes it before bits is read directly. The copy
        // has to precede DeleteObject, which frees that memory.
        GdiFlush();
        if (rows == h) std::memcpy(pixels.data(), bits, pixels.size() * 4);
    }
    if (section) DeleteObject(section);
    if (rows != h) {
        reason = "BMP の画素を読めません";
        return false;
    }
    // Alpha is forced to opaque, so a fourth byte in a 32-bit BMP has no effect.
    for (std::uint32_t& p : pixels) p |= 0xFF000000u;
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.pixels.swap(pixels);
    return true;
}

}  // namespace

bool decodePicture(const std::vector<std::uint8_t>& bytes, PictureImage& picture, std::string& reason)
{
    picture = PictureImage{};
    PictureImage read;
    bool done = false;
    if (isPng(bytes))
        done = decodePng(bytes, read, reason);
    else if (isJpeg(bytes))
        done = decodeJpeg(bytes, read, reason);
    else if (isBmp(bytes))
        done = decodeBmp(bytes, read, reason);
    else
        reason = "BMP、PNG、JPEG のどれでもありません";
    if (done) picture = std::move(read);
    return done;
}

bool readPictureFile(const std::string& path, PictureImage& picture, std::string& reason)
{
    picture = PictureImage{};
    if (!fileExists(path)) {
        reason = "ファイルがありません";
        return false;
    }
    std::vector<std::uint8_t> bytes;
    try {
        // readWholeFile throws its error as a pointer, which the handler must delete.
        bytes = readWholeFile(path);
    } catch (ktCError* e) {
        delete e;
        reason = "ファイルを読めません";
        return false;
    }
    return decodePicture(bytes, picture, reason);
}
