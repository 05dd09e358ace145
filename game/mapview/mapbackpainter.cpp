/*
 * Copies rectangles of 32-bit pixels from sheet surfaces into the first screen's back buffer
 * through direct memory access. The constructor makes the painter the current one of its thread,
 * and drawing code finds it again through activeFor. Each copy locks the back buffer and its
 * source on first use and keeps both locks for later copies, so release must run before anything
 * else works on those surfaces. A false result leaves the destination untouched, so the caller can
 * blit instead.
 */
#include "game/mapview/mapbackpainter.h"

#include "framework/directdraw.h"

#include <cstring>

namespace {

// One painter at a time for each thread: the drawing loop that made it.
thread_local VNQCBackPainter* activePainter = nullptr;

// The masks are compared as well as the bit count: two 32-bit formats with red and blue exchanged
// have equal size, but a raw copy between them would swap the colours.
bool sameFormat(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b)
{
    return a.dwFlags == b.dwFlags && a.dwRGBBitCount == b.dwRGBBitCount && a.dwRBitMask == b.dwRBitMask &&
           a.dwGBitMask == b.dwGBitMask && a.dwBBitMask == b.dwBBitMask && a.dwRGBAlphaBitMask == b.dwRGBAlphaBitMask;
}

bool isPlain32(const DDPIXELFORMAT& f)
{
    return (f.dwFlags & DDPF_RGB) && !(f.dwFlags & (DDPF_PALETTEINDEXED8 | DDPF_PALETTEINDEXED4)) &&
           f.dwRGBBitCount == 32;
}

// The keyed copy of one row: pixels whose colour bits equal the key stay
// out. No branch in the loop, so that the compiler copies several at once.
void copyRowKeyed(std::uint32_t* out, const std::uint32_t* in, int n, std::uint32_t mask, std::uint32_t key)
{
    for (int i = 0; i < n; ++i) {
        const std::uint32_t v = in[i];
        // A match gives 1, and 0u - 1 is 0xFFFFFFFF, so the old output pixel survives; no match
        // gives 0 and v is written whole, including the bits outside the mask.
        const std::uint32_t keep = 0u - static_cast<std::uint32_t>((v & mask) == key);
        out[i] = (out[i] & keep) | (v & ~keep);
    }
}

// A key range of more than one value.
void copyRowKeyedRange(std::uint32_t* out, const std::uint32_t* in, int n, std::uint32_t mask, std::uint32_t low,
                       std::uint32_t high)
{
    for (int i = 0; i < n; ++i) {
        const std::uint32_t c = in[i] & mask;
        if (c < low || c > high) out[i] = in[i];
    }
}

}  // namespace

VNQCBackPainter::VNQCBackPainter(ktCDirectDraw& display, bool on)
    : display_(display), on_(on), previous_(activePainter)
{
    // Set even when the painter is off, so that activeFor then finds this one, whose copies answer
    // false, and not an outer painter that may hold locks.
    activePainter = this;
    if (!on_ || display.screens().empty()) return;
    backSurface_ = display.screens().front()->backBuffer;
}

VNQCBackPainter::~VNQCBackPainter()
{
    // The locks go before the outer painter becomes current again. Nested painters must end in the
    // reverse order of their making, or activePainter would point to one that is gone.
    release();
    activePainter = previous_;
}

VNQCBackPainter* VNQCBackPainter::activeFor(const ktCDirectDraw& display)
{
    VNQCBackPainter* p = activePainter;
    return p && &p->display_ == &display ? p : nullptr;
}

bool VNQCBackPainter::lockSurface(IDirectDrawSurface7* surface, DWORD flags, Lock& lock)
{
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    if (surface->Lock(nullptr, &desc, flags | DDLOCK_WAIT, nullptr) != DD_OK) return false;
    lock.surface = surface;
    lock.bits = static_cast<std::uint8_t*>(desc.lpSurface);
    lock.pitch = desc.lPitch;
    lock.width = static_cast<int>(desc.dwWidth);
    lock.height = static_cast<int>(desc.dwHeight);
    const DDPIXELFORMAT& f = desc.ddpfPixelFormat;
    lock.colourMask = f.dwRBitMask | f.dwGBitMask | f.dwBBitMask;
    return lock.bits != nullptr;
}

bool VNQCBackPainter::lockBack()
{
    if (backLocked_) return true;
    if (!backSurface_) return false;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    if (backSurface_->GetSurfaceDesc(&desc) != DD_OK || !isPlain32(desc.ddpfPixelFormat)) {
        backSurface_ = nullptr;  // nothing this painter can do for it
        return false;
    }
    backFormat_ = desc.ddpfPixelFormat;
    // A failed lock leaves backSurface_ set, so the next copy tries again, unlike a wrong format,
    // which turns this painter's copies off for good.
    if (!lockSurface(backSurface_, 0, back_)) return false;
    backLocked_ = true;
    return true;
}

const VNQCBackPainter::Lock* VNQCBackPainter::lockSource(IDirectDrawSurface7* surface)
{
    // A sheet already locked in this pass is reused. The returned pointer goes into sources_ and
    // holds only until the next push_back or release.
    for (const Lock& l : sources_)
        if (l.surface == surface) return &l;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    if (surface->GetSurfaceDesc(&desc) != DD_OK || !sameFormat(desc.ddpfPixelFormat, backFormat_)) return nullptr;
    Lock lock;
    DDCOLORKEY key{};
    if (surface->GetColorKey(DDCKEY_SRCBLT, &key) == DD_OK) {
        lock.hasKey = true;
        lock.keyLow = key.dwColorSpaceLowValue;
        lock.keyHigh = key.dwColorSpaceHighValue;
    }
    if (!lockSurface(surface, DDLOCK_READONLY, lock)) return nullptr;
    // The key is reduced to the colour bits because the row loops compare masked pixels. A high
    // value below the low one becomes a single-value key.
    lock.keyLow &= lock.colourMask;
    lock.keyHigh &= lock.colourMask;
    if (lock.keyHigh < lock.keyLow) lock.keyHigh = lock.keyLow;
    sources_.push_back(lock);
    return &sources_.back();
}

bool VNQCBackPainter::copy(ktCSurface& source, int x, int y, const RECT& src, bool keyed)
{
    if (!on_ || !source.surface || source.surface == backSurface_) return false;
    if (!lockBack()) return false;
    const Lock* in = lockSource(source.surface);
    if (!in || (keyed && !in->hasKey)) return false;
    const int w = src.right - src.left;
    const int h = src.bottom - src.top;
    // An empty rectangle counts as done, so the caller does not blit it.
    if (w <= 0 || h <= 0) return true;
    // What a blit would refuse, a copy refuses: nothing outside a surface.
    if (src.left < 0 || src.top < 0 || src.right > in->width || src.bottom > in->height) return false;
    if (x < 0 || y < 0 || x + w > back_.width || y + h > back_.height) return false;
    for (int r = 0; r < h; ++r) {
        const auto* from = reinterpret_cast<const std::uint32_t*>(in->bits + (src.top + r) * in->pitch) + src.left;
        auto* to = reinterpret_cast<std::uint32_t*>(back_.bits + (y + r) * back_.pitch) + x;
        if (!keyed) std::memcpy(to, from, static_cast<size_t>(w) * 4);
        else if (in->keyLow == in->keyHigh) copyRowKeyed(to, from, w, in->colourMask, in->keyLow);
        else copyRowKeyedRange(to, from, w, in->colourMask, in->keyLow, in->keyHigh);
    }
    ++copies_;
    return true;
}

void VNQCBackPainter::release()
{
    for (const Lock& l : sources_) l.surface->Unlock(nullptr);
    sources_.clear();
    if (backLocked_) backSurface_->Unlock(nullptr);
    backLocked_ = false;
}
