// The cells of the map's sheets copied into the back buffer by the program
// itself, with the surfaces locked once for a whole drawing pass. Every
// DirectDraw blit costs a couple of microseconds on this platform before it
// moves a pixel, and a redraw at 48 pixels makes thousands of them; a cell
// copied here costs a fraction of that. The copies give the pixels the
// blits give: a plain copy, or with the source's colour key every pixel
// whose colour bits fall in the key's range left out. What the painter does
// not know (a format other than 32 bits, a surface that does not lock, GDI
// mode) it answers false for, and the caller blits as before.
#pragma once

#include <windows.h>

#include <ddraw.h>

#include <cstdint>
#include <vector>

class ktCDirectDraw;
class ktCSurface;

class VNQCBackPainter {
public:
    // Becomes the painter of this thread for the display's back buffer
    // until it ends; on is false to keep every copy a blit.
    VNQCBackPainter(ktCDirectDraw& display, bool on = true);
    ~VNQCBackPainter();
    VNQCBackPainter(const VNQCBackPainter&) = delete;
    VNQCBackPainter& operator=(const VNQCBackPainter&) = delete;

    // The painter of this thread for the display, or null.
    static VNQCBackPainter* activeFor(const ktCDirectDraw& display);

    // Copies src of source to (x, y) of the back buffer; both already lie
    // inside their surfaces. False: nothing was copied, blit it.
    bool copy(ktCSurface& source, int x, int y, const RECT& src, bool keyed);
    // Unlocks every surface, before a blit, a copy between sheets or a DC
    // touches one of them; the next copy locks again.
    void release();

    int copies() const { return copies_; }

private:
    struct Lock {
        IDirectDrawSurface7* surface = nullptr;
        std::uint8_t* bits = nullptr;
        long pitch = 0;
        int width = 0;
        int height = 0;
        bool hasKey = false;
        std::uint32_t keyLow = 0;
        std::uint32_t keyHigh = 0;
        std::uint32_t colourMask = 0;
    };
    bool lockBack();
    const Lock* lockSource(IDirectDrawSurface7* surface);
    static bool lockSurface(IDirectDrawSurface7* surface, DWORD flags, Lock& lock);

    ktCDirectDraw& display_;
    bool on_;
    VNQCBackPainter* previous_;
    IDirectDrawSurface7* backSurface_ = nullptr;
    Lock back_;
    bool backLocked_ = false;
    // The back buffer's pixel format: the sources must share it.
    DDPIXELFORMAT backFormat_{};
    std::vector<Lock> sources_;
    int copies_ = 0;
};
