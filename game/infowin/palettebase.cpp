/*
 * Helpers for windows drawn from pictures: a window region with a dotted shadow, loading a
 * picture, and painting it whole or in part. Painting uses the same coordinates in the picture and
 * on the device, so the picture has to be laid out like its target. A picture that fails to load
 * is null, and the paint functions then draw nothing.
 */
#include "game/infowin/palettebase.h"

#include "framework/dc.h"
#include "framework/error.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/gameoptions.h"

#include <vector>

namespace {

void addRect(std::vector<RECT>& rects, int left, int top, int right, int bottom)
{
    rects.push_back(RECT{left, top, right, bottom});
}

}  // namespace

HRGN makeShadowedRegion(int bodyWidth, int bodyHeight, int lastBottomX)
{
    // Shadow dots are single-pixel rectangles, shifted by one on odd rows to form a checkerboard.
    // With bodyWidth 100, row 8 has 101, 103, 105 and 107, row 9 has 102 to 108; rcBound therefore
    // ends at bodyWidth + 9, and lastBottomX must stay below that.
    std::vector<RECT> rects;
    addRect(rects, 0, 0, bodyWidth, 8);
    for (int y = 8; y < bodyHeight; ++y) {
        addRect(rects, 0, y, bodyWidth, y + 1);
        const int first = bodyWidth + (y % 2 == 0 ? 1 : 2);
        for (int x = first; x < first + 8; x += 2) addRect(rects, x, y, x + 1, y + 1);
    }
    for (int y = bodyHeight; y < bodyHeight + 8; ++y)
        for (int x = y % 2 == 0 ? 9 : 10; x <= lastBottomX; x += 2) addRect(rects, x, y, x + 1, y + 1);
    const DWORD size = static_cast<DWORD>(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    std::vector<char> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = static_cast<DWORD>(rects.size());
    data->rdh.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
    data->rdh.rcBound = RECT{0, 0, bodyWidth + 9, bodyHeight + 8};
    std::copy(rects.begin(), rects.end(), reinterpret_cast<RECT*>(data->Buffer));
    return ExtCreateRegion(nullptr, size, data);
}

// ktCError is thrown as a pointer, so the handler has to delete it.
std::unique_ptr<ktCBitmap> loadPalettePicture(const char* name)
{
    try {
        auto picture = std::make_unique<ktCBitmap>();
        picture->loadFile(dataPath(name, DataFolderBitmap).c_str());
        return picture;
    } catch (ktCError* e) {
        delete e;
    } catch (const std::exception&) {
    }
    return nullptr;
}

void paintPictureRect(HDC dc, const ktCBitmap* picture, const RECT& rect, bool keyed)
{
    if (!picture || !picture->handle()) return;
    const SIZE size = picture->getSize();
    // The cut rectangle serves as both source and target, so clipping does not shift the image.
    RECT r = rect;
    if (r.right > size.cx) r.right = size.cx;
    if (r.bottom > size.cy) r.bottom = size.cy;
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    ktCMemoryDC source(dc);
    source.select(picture->handle());
    if (keyed) {
        // Pure magenta marks the transparent pixels.
        GdiTransparentBlt(dc, r.left, r.top, w, h, source.hdc, r.left, r.top, w, h, RGB(255, 0, 255));
    } else {
        BitBlt(dc, r.left, r.top, w, h, source.hdc, r.left, r.top, SRCCOPY);
    }
}

void paintWholePicture(HDC dc, const ktCBitmap* picture, bool keyed)
{
    if (!picture || !picture->handle()) return;
    const SIZE size = picture->getSize();
    paintPictureRect(dc, picture, RECT{0, 0, size.cx, size.cy}, keyed);
}

bool soundEffectsOn()
{
    VNQCGame* game = theGame();
    return game && game->options().flag(OptPlaySE);
}
