// The two panel windows a battle plays in, one per side, and the drawing
// layer each of them shows: borderless pop-ups over the desktop whose
// outline is cut by a mask of rectangles, one mask for the 500 x 300 panel
// and one for the 960 x 300 panel. A click on either ends the running play.
#pragma once

#include "framework/dc.h"
#include "framework/window.h"
#include "game/battleanim/realfightstate.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int kLayerWidth = 960;
constexpr int kLayerHeight = 300;
constexpr int kNarrowPanelWidth = 500;

// The player's lock: the worker holds it for a whole drawing pass, the
// panels while they copy a layer to the screen.
class RealFightLock {
public:
    RealFightLock() { InitializeCriticalSection(&section_); }
    ~RealFightLock() { DeleteCriticalSection(&section_); }
    RealFightLock(const RealFightLock&) = delete;
    RealFightLock& operator=(const RealFightLock&) = delete;
    void lock() { EnterCriticalSection(&section_); }
    void unlock() { LeaveCriticalSection(&section_); }

private:
    CRITICAL_SECTION section_;
};
RealFightLock& realFightLock();

// The off-screen picture of one panel: 960 x 300, 16 bits a pixel (RGB555),
// bottom-up, black at creation, with the shared bold font selected, white
// text and a transparent background.
class RealFightLayer {
public:
    explicit RealFightLayer(int panel);
    ~RealFightLayer();
    RealFightLayer(const RealFightLayer&) = delete;
    RealFightLayer& operator=(const RealFightLayer&) = delete;

    bool ok() const { return bits_ != nullptr; }
    HDC dc() const { return memory_ ? memory_->hdc : nullptr; }
    std::uint16_t* bits() const { return bits_; }
    // Panel row y (0 = top); rows are 960 pixels apart whatever the width.
    std::uint16_t* row(int y) const { return bits_ + (kLayerHeight - 1 - y) * kLayerWidth; }
    int panel() const { return panel_; }
    // The bold font all layers share while any of them exists.
    HFONT font() const { return holdsFont_ ? static_cast<HFONT>(GetCurrentObject(dc(), OBJ_FONT)) : nullptr; }

private:
    HBITMAP picture_ = nullptr;
    std::unique_ptr<ktCMemoryDC> memory_;
    std::uint16_t* bits_ = nullptr;
    HGDIOBJ previousFont_ = nullptr;
    bool holdsFont_ = false;
    int panel_;
};

// The layers of both panels while a player exists (null otherwise), and
// the fight state the panels' clicks skip.
struct RealFightScreen {
    RealFightLayer* layers[2] = {};
    RealFightState* state = nullptr;
};
RealFightScreen& realFightScreen();
HDC panelDC(int panel);

// One mask file: rectangles (left, top, right, bottom; right and bottom
// exclusive), 16 bytes each, little-endian, no header.
struct PanelMask {
    std::vector<RECT> rects;
    std::string error;  // empty when the whole file was read
};
// A missing file gives an empty mask; a cut last rectangle and rectangles
// that are empty or outside the 960 x 300 panel are left out and named in
// error.
PanelMask readPanelMask(const std::string& path);
// The union of the rectangles, built in parts of at most 200 rectangles;
// parts (when given) receives their number. Null when no region could be
// made.
HRGN regionFromRects(const std::vector<RECT>& rects, int* parts = nullptr);

// Where the panels stand for a battle (before the window calls).
struct PanelPlace {
    int x, y, width, height, mask;
};
struct PanelLayout {
    PanelPlace panel[2];
};
PanelLayout layoutRealFightPanels(int desktopWidth, int desktopHeight, const std::uint8_t (&wide)[2],
                                  const RealFightSide (&sides)[2]);

class VNQCRealFightWindow : public ktCWindow {
public:
    static constexpr const char* kClassName = "VNQCREAL2_RF_CNAME";
    static constexpr const char* kRegionProperty = "VNRF Window Region";
    static constexpr UINT kDestroyMessage = WM_USER + 2;

    // Creates the hidden native window; the masks are read on first use
    // from "bg_mask1.dat" and "bg_mask2.dat" of the battle folder.
    VNQCRealFightWindow(ktCWindow* owner, int panel);
    ~VNQCRealFightWindow() override;

    // Shapes the window with mask 0 (narrow) or 1 (wide); the mask already
    // set does nothing.
    void setMask(int mask);
    int mask() const { return mask_; }
    int panel() const { return panel_; }

    int onMessage(WindowMessage& m) override;

    // The mask table, for the tests.
    static const PanelMask& maskTable(int mask);
    static void loadMasks();
    static void freeMasks();

private:
    int panel_;
    int mask_ = -1;
};

// Sizes, places and shapes both panels for the battle being set up.
void placeRealFightPanels(VNQCRealFightWindow* (&windows)[2], const RealFightState& state, const RealFightSide (&sides)[2]);
