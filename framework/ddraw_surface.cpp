// The display screen and the off-screen surfaces of the DirectDraw manager,
// with the result loop they share.
#include <algorithm>
#include <cstring>

#include "framework/bitmap.h"
#include "framework/dc.h"
#include "framework/directdraw.h"
#include "framework/error.h"
#include "framework/window.h"

namespace {

// A GDI blit leaves out the source's key with either of these flags.
constexpr DWORD kGdiKeyedFlags = DDBLTFAST_SRCCOLORKEY | 0x8000;

// A null surface counts as not lost, which lets callers pass one when they have no second surface
// to check.
bool isLost(IDirectDrawSurface7* surface)
{
    return surface && surface->IsLost() == DDERR_SURFACELOST;
}

// Restore() while the surface answers still-drawing, within the time bound.
HRESULT restoreSurface(IDirectDrawSurface7* surface)
{
    // The unsigned difference of two tick counts stays right when the counter wraps to 0 between
    // them.
    DWORD start = GetTickCount();
    HRESULT result;
    while ((result = surface->Restore()) == DDERR_WASSTILLDRAWING) {
        if (GetTickCount() - start >= kDirectDrawStillDrawingMs) break;
        Sleep(0);
    }
    return result;
}

void pasteGdi(ktCBitmap& dest, POINT point, HBITMAP source, const RECT& sourceRect, DWORD flags, COLORREF key)
{
    if (flags & kGdiKeyedFlags) {
        dest.pasteTransparent(point.x, point.y, source, sourceRect, key);
    } else {
        dest.paste(point.x, point.y, source, sourceRect);
    }
}

// Answers null on failure instead of throwing, so that callers can try again or with other memory.
// The caller owns the one reference returned.
IDirectDrawSurface7* createOffscreen(IDirectDraw7* directDraw, int width, int height, DWORD extraCaps)
{
    DDSURFACEDESC2 description{};
    description.dwSize = sizeof description;
    description.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    description.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | extraCaps;
    description.dwWidth = static_cast<DWORD>(width);
    description.dwHeight = static_cast<DWORD>(height);
    IDirectDrawSurface7* surface = nullptr;
    if (FAILED(directDraw->CreateSurface(&description, &surface, nullptr))) return nullptr;
    return surface;
}

// A bitmap compatible with the window's DC (null: the screen's).
std::unique_ptr<ktCBitmap> compatibleBitmap(HWND window, int width, int height)
{
    ktCClientDC dc(window);
    auto bitmap = std::make_unique<ktCBitmap>();
    bitmap->createCompatible(dc.hdc, width, height);
    return bitmap;
}

// Takes the pointer by reference and nulls it, which makes the release methods repeatable and
// usable on half-built objects.
template <typename T>
void releaseInterface(T*& object)
{
    if (object) object->Release();
    object = nullptr;
}

}  // namespace

// Repeats attempt until it gives a result the caller can use, or throws. A lost surface calls
// restore and tries again, up to kDirectDrawMaxRestores times; still-drawing yields the processor
// and tries again within the time bound. Since attempt may run several times, it must be
// repeatable, and an exception from restore passes straight through.
HRESULT runDirectDrawOperation(const std::function<HRESULT()>& attempt, const std::function<void()>& restore,
                               int errorCode, bool dcRequest)
{
    int restores = 0;
    const DWORD start = GetTickCount();
    for (;;) {
        const HRESULT result = attempt();
        // A busy surface is no error here: the caller gets the code and the operation has not been
        // done.
        if (result == DD_OK || result == DDERR_SURFACEBUSY) return result;
        // For a DC request this result is handed back too, and ktCScreen::getDC turns it into a
        // null DC.
        if (dcRequest && result == DDERR_CANTCREATEDC) return result;
        if (result == DDERR_SURFACELOST && restores < kDirectDrawMaxRestores) {
            ++restores;
            restore();
            continue;
        }
        // The time runs from the first attempt, so time spent restoring surfaces counts against it
        // as well.
        if (result == DDERR_WASSTILLDRAWING && GetTickCount() - start < kDirectDrawStillDrawingMs) {
            Sleep(0);
            continue;
        }
        // Thrown as a pointer, so a handler has to catch a pointer type.
        throw new ktCDirectDrawError(errorCode);
    }
}

// Finds the raw pixel value a colour has in this surface's format by letting GDI convert it: the
// colour is written to pixel (0, 0), read back from the locked memory, and the old pixel is put
// back. On a 5-6-5 surface RGB(255, 0, 0) reads back as 0xF800. CLR_INVALID as colour reads the
// pixel as it stands; as an answer it means the lock failed.
DWORD surfaceColourValue(IDirectDrawSurface7* surface, COLORREF colour)
{
    COLORREF saved = CLR_INVALID;
    HDC dc = nullptr;
    if (colour != CLR_INVALID && SUCCEEDED(surface->GetDC(&dc))) {
        saved = GetPixel(dc, 0, 0);
        SetPixel(dc, 0, 0, colour);
        // The DC has to go back before Lock, since a surface with a DC out is itself locked.
        surface->ReleaseDC(dc);
    }

    DDSURFACEDESC2 description{};
    description.dwSize = sizeof description;
    HRESULT result;
    const DWORD start = GetTickCount();
    while ((result = surface->Lock(nullptr, &description, DDLOCK_WAIT, nullptr)) == DDERR_WASSTILLDRAWING) {
        if (GetTickCount() - start >= kDirectDrawStillDrawingMs) break;
        Sleep(0);
    }
    DWORD value = CLR_INVALID;
    if (SUCCEEDED(result)) {
        const DDPIXELFORMAT& format = description.ddpfPixelFormat;
        // Limits the copy to the size of raw. A 16-bit format gives 2 bytes, and the upper half of
        // raw stays 0.
        const DWORD bytes = std::clamp<DWORD>(format.dwRGBBitCount / 8, 1, 4);
        DWORD raw = 0;
        std::memcpy(&raw, description.lpSurface, bytes);
        DWORD mask = format.dwRBitMask | format.dwGBitMask | format.dwBBitMask;
        // Palette formats have no colour masks, so all bits of the pixel count: one byte gives
        // 0xff, two give 0xffff. Four bytes are handled apart because shifting a 32-bit value by
        // 32 is undefined.
        if (mask == 0) mask = bytes == 4 ? 0xffffffffu : (1u << (8 * bytes)) - 1;
        // Drops bits that carry no colour, such as the unused top byte of a 32-bit pixel.
        value = raw & mask;
        surface->Unlock(nullptr);
    }

    if (saved != CLR_INVALID && SUCCEEDED(surface->GetDC(&dc))) {
        SetPixel(dc, 0, 0, saved);
        surface->ReleaseDC(dc);
    }
    return value;
}

// Stretches the given part of the bitmap over the whole surface, so the two sizes need not match.
// A width or height of 0 stands for the bitmap's own.
void copyBitmapToSurface(IDirectDrawSurface7* surface, HBITMAP bitmap, int x, int y, int width, int height)
{
    // The result is not examined: a surface that is still lost fails at GetDC below, which throws.
    restoreSurface(surface);
    if (width == 0 || height == 0) {
        BITMAP info{};
        GetObjectA(bitmap, sizeof info, &info);
        if (width == 0) width = info.bmWidth;
        if (height == 0) height = info.bmHeight;
    }
    DDSURFACEDESC2 description{};
    description.dwSize = sizeof description;
    surface->GetSurfaceDesc(&description);

    HDC dc = nullptr;
    if (FAILED(surface->GetDC(&dc))) throw new ktCDirectDrawError(ktCDirectDrawError::SurfaceDC);
    {
        // The inner block ends the memory DC, and with it the bitmap's selection, before the
        // surface's DC is released.
        const ktCMemoryDC memory(dc, bitmap);
        StretchBlt(dc, 0, 0, static_cast<int>(description.dwWidth), static_cast<int>(description.dwHeight),
                   memory.hdc, x, y, width, height, SRCCOPY);
    }
    surface->ReleaseDC(dc);
}

// ---- ktCSurface ----

ktCSurface::~ktCSurface()
{
    release();
}

// Frees whichever picture is held, the DirectDraw surface or the GDI bitmap. Clearing the file
// name also keeps a later reload from bringing the old picture back.
void ktCSurface::release()
{
    releaseInterface(surface);
    gdiBitmap.reset();
    fileName.clear();
}

// Gives a new bitmap that the caller must own; both callers wrap it in a unique_ptr. With no
// factory, or one that answers null, it is a plain ktCBitmap.
ktCBitmap* ktCSurface::makeBitmap() const
{
    ktCBitmap* bitmap = bitmapFactory ? bitmapFactory(factoryArg1, factoryArg2) : nullptr;
    return bitmap ? bitmap : new ktCBitmap;
}

// Reads width and height from the members, so they must be set before the call.
void ktCSurface::createPlain(IDirectDraw7* directDraw)
{
    // Surfaces live in system memory; a refused request is tried once more.
    surface = createOffscreen(directDraw, width, height, DDSCAPS_SYSTEMMEMORY);
    if (!surface) surface = createOffscreen(directDraw, width, height, DDSCAPS_SYSTEMMEMORY);
    if (!surface) throw new ktCDirectDrawError(ktCDirectDrawError::SurfaceCreate);
}

// Whether directDraw is null decides the mode: the picture goes into surface or into gdiBitmap,
// and the copy and DC methods later tell the mode by which of them is set.
void ktCSurface::create(IDirectDraw7* directDraw, int surfaceId, int surfaceWidth, int surfaceHeight)
{
    id = surfaceId;
    width = surfaceWidth;
    height = surfaceHeight;
    fileName.clear();
    kind = Empty;
    if (directDraw) {
        createPlain(directDraw);
        return;
    }
    // GDI mode: an empty surface still needs a picture to copy into.
    gdiBitmap = compatibleBitmap(nullptr, width, height);
}

// The file is read into a bitmap first in both modes, because its size determines the surface's.
// With DirectDraw the pixels are copied and the bitmap is dropped on return; in GDI mode the
// bitmap itself becomes the picture.
void ktCSurface::loadFile(IDirectDraw7* directDraw, const char* name, int surfaceId)
{
    fileName = name;
    id = surfaceId;
    std::unique_ptr<ktCBitmap> bitmap(makeBitmap());
    bitmap->loadFile(name, 0);
    SIZE size = bitmap->getSize();
    width = size.cx;
    height = size.cy;
    if (directDraw) {
        createPlain(directDraw);
        copyBitmapToSurface(surface, bitmap->handle(), 0, 0, width, height);
    } else {
        gdiBitmap = std::move(bitmap);
    }
    kind = Loaded;
}

void ktCSurface::loadKeyed(IDirectDraw7* directDraw, const char* name, int surfaceId, COLORREF key)
{
    loadFile(directDraw, name, surfaceId);
    // Follows loadFile, which sets the kind to Loaded. The key also has to wait for the load, as
    // its raw value is found by writing to the finished surface.
    kind = LoadedKeyed;
    setColourKey(key);
}

void ktCSurface::setColourKey(COLORREF key)
{
    // The COLORREF is kept for GDI pastes, which compare colours themselves; DirectDraw needs the
    // value in the surface's pixel format.
    colourKey = key;
    if (!surface) return;
    DWORD value = surfaceColourValue(surface, key);
    if (value == CLR_INVALID) throw new ktCDirectDrawError(ktCDirectDrawError::Blit);
    // Low and high end are equal, so the key is a single colour, not a range.
    DDCOLORKEY colorKey{value, value};
    if (FAILED(surface->SetColorKey(DDCKEY_SRCBLT, &colorKey))) throw new ktCDirectDrawError(ktCDirectDrawError::Blit);
}

HRESULT ktCSurface::blitFrom(POINT point, ktCSurface& source, const RECT& sourceRect, DWORD flags)
{
    // Unless both sides have a surface, the copy runs through GDI and needs both bitmaps. A mixed
    // or empty pair copies nothing and still answers DD_OK.
    if (!surface || !source.surface) {
        if (!gdiBitmap || !source.gdiBitmap) return DD_OK;
        pasteGdi(*gdiBitmap, point, source.gdiBitmap->handle(), sourceRect, flags, source.colourKey);
        return DD_OK;
    }
    RECT rect = sourceRect;
    return runDirectDrawOperation(
        [&] {
            HRESULT result = surface->BltFast(point.x, point.y, source.surface, &rect, flags);
            // A copy can report success although a surface was lost, so that case is turned into
            // the error that makes the loop restore both and copy again.
            if (result == DD_OK && (isLost(surface) || isLost(source.surface))) return DDERR_SURFACELOST;
            return result;
        },
        [&] {
            restore();
            source.restore();
        },
        ktCDirectDrawError::Blit);
}

void ktCSurface::restore()
{
    if (!surface) return;
    if (FAILED(restoreSurface(surface))) throw new ktCDirectDrawError(ktCDirectDrawError::SurfaceRestore);
    // Restore gives back the memory but not the pixels, so the picture is read from its file
    // again.
    reload();
}

void ktCSurface::reload()
{
    // A surface without a file keeps whatever the restore left. The colour
    // key stays set on the restored surface.
    if (fileName.empty() || !surface) return;
    std::unique_ptr<ktCBitmap> bitmap(makeBitmap());
    bitmap->loadFile(fileName.c_str(), 0);
    // The zero width and height select the whole bitmap, whatever size the file has now; it is
    // stretched to the existing surface.
    copyBitmapToSurface(surface, bitmap->handle(), 0, 0, 0, 0);
}

HDC ktCSurface::getDC()
{
    if (surface) {
        HDC dc = nullptr;
        return SUCCEEDED(surface->GetDC(&dc)) ? dc : nullptr;
    }
    // In GDI mode savedObject_ also marks that a DC is out: a second request gets null until
    // releaseDC clears it.
    if (!gdiBitmap || savedObject_) return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    savedObject_ = SelectObject(dc, gdiBitmap->handle());
    return dc;
}

void ktCSurface::releaseDC(HDC dc)
{
    if (surface) {
        if (dc) surface->ReleaseDC(dc);
        return;
    }
    if (!dc) return;
    // Takes the bitmap out of the DC before deleting it, so that it can be selected into another
    // one for the next copy.
    SelectObject(dc, savedObject_);
    savedObject_ = nullptr;
    DeleteDC(dc);
}

// ---- ktCScreen ----

ktCScreen::~ktCScreen()
{
    release();
}

// The clipper is detached from the primary surface before either is released. In GDI mode the
// three interfaces are null and just the bitmap goes.
void ktCScreen::release()
{
    releaseInterface(backBuffer);
    if (primary && clipper) primary->SetClipper(nullptr);
    releaseInterface(clipper);
    releaseInterface(primary);
    gdiBitmap.reset();
}

// Builds the screen in one of three forms: a GDI bitmap without DirectDraw, a primary surface with
// a flipping back buffer in full screen, or a primary with a separate off-screen back buffer and a
// clipper in a window. Releasing first allows repeated calls. A back size of -1 takes the
// screen's.
void ktCScreen::create(IDirectDraw7* directDraw, ktCWindow* shownWindow, int number, int screenWidth,
                       int screenHeight, int backWidth, int backHeight)
{
    release();
    if (backWidth == -1) backWidth = screenWidth;
    if (backHeight == -1) backHeight = screenHeight;
    window = shownWindow;
    HWND hwnd = window ? window->hwnd : nullptr;

    if (!directDraw) {
        gdiBitmap = compatibleBitmap(hwnd, backWidth, backHeight);
    } else {
        // Gives up whatever was built so far before throwing, so a failed create leaves no
        // half-made screen behind.
        auto fail = [this] {
            release();
            throw new ktCDirectDrawError(ktCDirectDrawError::ScreenCreate);
        };
        DDSURFACEDESC2 description{};
        description.dwSize = sizeof description;
        description.dwFlags = DDSD_CAPS;
        description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        if (ktCDirectDraw::fullScreen) {
            description.dwFlags |= DDSD_BACKBUFFERCOUNT;
            description.ddsCaps.dwCaps |= DDSCAPS_FLIP | DDSCAPS_COMPLEX;
            description.dwBackBufferCount = 1;
        }
        if (FAILED(directDraw->CreateSurface(&description, &primary, nullptr)) || !primary) fail();
        if (ktCDirectDraw::fullScreen) {
            DDSCAPS2 caps{};
            caps.dwCaps = DDSCAPS_BACKBUFFER;
            if (FAILED(primary->GetAttachedSurface(&caps, &backBuffer)) || !backBuffer) fail();
        } else {
            // The first try leaves the choice of memory to DirectDraw; system memory is the
            // fallback.
            backBuffer = createOffscreen(directDraw, backWidth, backHeight, 0);
            if (!backBuffer) backBuffer = createOffscreen(directDraw, backWidth, backHeight, DDSCAPS_SYSTEMMEMORY);
            if (!backBuffer) fail();
            // The primary surface covers the whole desktop, so in a window the clipper is what
            // keeps blits inside the window's visible area.
            if (FAILED(directDraw->CreateClipper(0, &clipper, nullptr)) || !clipper) fail();
            if (FAILED(clipper->SetHWnd(0, hwnd)) || FAILED(primary->SetClipper(clipper))) fail();
        }
    }

    width = screenWidth;
    height = screenHeight;
    screenNumber = number;
    // Client coordinates suit the GDI mode, which draws through the window's own DC. The primary
    // surface counts from the screen's corner, so for DirectDraw both corners are mapped: a 640 by
    // 480 client area at (100, 50) becomes 100, 50, 740, 530.
    GetClientRect(hwnd, &rect);
    if (directDraw) MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&rect), 2);
}

// Reports a loss that a successful call did not mention, checking the back buffer and, if given,
// the other surface.
HRESULT ktCScreen::unlessLost(HRESULT result, IDirectDrawSurface7* other) const
{
    if (result == DD_OK && (isLost(backBuffer) || isLost(other))) return DDERR_SURFACELOST;
    return result;
}

// Copies from surface to the back picture, not to the visible window; present does that. A surface
// without a picture for the current mode is skipped with DD_OK.
HRESULT ktCScreen::drawSurface(POINT point, ktCSurface& surface, const RECT& sourceRect, DWORD flags)
{
    if (isGdiMode()) {
        if (surface.gdiBitmap) pasteGdi(*gdiBitmap, point, surface.gdiBitmap->handle(), sourceRect, flags, surface.colourKey);
        return DD_OK;
    }
    if (!surface.surface) return DD_OK;
    RECT rectCopy = sourceRect;
    return runDirectDrawOperation(
        [&] { return unlessLost(backBuffer->BltFast(point.x, point.y, surface.surface, &rectCopy, flags), surface.surface); },
        [&] {
            restore();
            surface.restore();
        },
        ktCDirectDrawError::Blit);
}

// The reverse of drawSurface: copies part of the back picture into surface. The flags matter to
// DirectDraw alone; the GDI paste is a plain one.
HRESULT ktCScreen::grab(POINT point, ktCSurface& surface, const RECT& sourceRect, DWORD flags)
{
    if (isGdiMode()) {
        if (surface.gdiBitmap) surface.gdiBitmap->paste(point.x, point.y, gdiBitmap->handle(), sourceRect);
        return DD_OK;
    }
    if (!surface.surface) return DD_OK;
    RECT rectCopy = sourceRect;
    return runDirectDrawOperation(
        [&] { return unlessLost(surface.surface->BltFast(point.x, point.y, backBuffer, &rectCopy, flags), surface.surface); },
        [&] {
            restore();
            surface.restore();
        },
        ktCDirectDrawError::Blit);
}

// Copies the back picture to the window or primary surface, stretching if the rectangles differ in
// size. Full screen uses the same Blt instead of a flip, so the back buffer keeps its content for
// the next frame.
HRESULT ktCScreen::present(const RECT& destRect, const RECT& sourceRect)
{
    if (isGdiMode()) {
        ktCClientDC dc(window ? window->hwnd : nullptr);
        dc.stretchBitmap(destRect, gdiBitmap->handle(), sourceRect);
        return DD_OK;
    }
    RECT dest = destRect;
    RECT source = sourceRect;
    return runDirectDrawOperation(
        [&] { return unlessLost(primary->Blt(&dest, backBuffer, &source, 0, nullptr), primary); },
        [&] { restore(); }, ktCDirectDrawError::Blit);
}

HDC ktCScreen::getDC()
{
    if (isGdiMode()) {
        HWND hwnd = window ? window->hwnd : nullptr;
        // Needed just as a model for the memory DC, so it is released at once.
        HDC windowDC = GetDC(hwnd);
        HDC dc = CreateCompatibleDC(windowDC);
        ReleaseDC(hwnd, windowDC);
        // There is one savedObject, so a DC must go back through releaseDC before the next is
        // requested.
        savedObject = SelectObject(dc, gdiBitmap->handle());
        return dc;
    }
    HDC dc = nullptr;
    HRESULT result = runDirectDrawOperation([&] { return unlessLost(backBuffer->GetDC(&dc), nullptr); },
                                            [&] {
                                                // GetDC may have succeeded on a surface found lost
                                                // right after; that DC must be returned before the
                                                // surface is restored.
                                                if (dc) backBuffer->ReleaseDC(dc);
                                                dc = nullptr;
                                                restore();
                                            },
                                            ktCDirectDrawError::Blit, true);
    // A busy surface or a DC that cannot be created ends here as null, which callers must expect;
    // releaseDC accepts it.
    return result == DD_OK ? dc : nullptr;
}

void ktCScreen::releaseDC(HDC dc)
{
    if (!dc) return;
    if (isGdiMode()) {
        SelectObject(dc, savedObject);
        savedObject = nullptr;
        DeleteDC(dc);
        return;
    }
    backBuffer->ReleaseDC(dc);
}

// Brings back the surfaces' memory, not their picture: unlike ktCSurface, the screen has no file
// to reload, so its content has to be drawn again.
void ktCScreen::restore()
{
    if (isGdiMode()) return;
    if (FAILED(restoreSurface(primary))) throw new ktCDirectDrawError(ktCDirectDrawError::ScreenRestore);
    // A flipping back buffer comes back with its primary surface.
    if (!ktCDirectDraw::fullScreen && FAILED(restoreSurface(backBuffer)))
        throw new ktCDirectDrawError(ktCDirectDrawError::ScreenRestore);
}
