/*
 * Holds the screen side of a battle animation: two off-screen pictures, the windows that show
 * them, and the region masks that cut the windows' outlines. Drawing goes into a RealFightLayer,
 * and a panel's WM_PAINT finds that layer through realFightScreen() and copies it to the window
 * while holding realFightLock(). For a new fight placeRealFightPanels asks layoutRealFightPanels
 * for positions, moves the windows and calls setMask, which turns a mask's rectangles into a
 * window region. The mask table and the bold font are shared by both panels.
 */
#include "game/battleanim/realfightpanels.h"

#include "framework/file.h"
#include "game/data/datapath.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

constexpr int kRegionBlock = 200;
constexpr int kMasks = 2;

PanelMask masks[kMasks];
bool masksLoaded = false;
// The bold font every layer keeps selected, made by the first layer and
// deleted when the last one lets it go: a font deleted while another
// layer still has it selected is never freed.
HFONT sharedFont = nullptr;
int sharedFontUsers = 0;

// Joins four little-endian bytes as unsigned values, so that a top byte of 0x80 or more does not
// overflow a signed shift. FF FF FF FF becomes -1, which readPanelMask then rejects as out of
// range.
std::int32_t readI32(const unsigned char* p)
{
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                     std::uint32_t(p[3]) << 24);
}

// A region-data block: a 32-byte header and up to 200 rectangles.
struct RegionBlock {
    // The rectangles must follow the header directly, because uniteBlock passes the whole struct
    // to GDI as RGNDATA.
    RGNDATAHEADER header;
    RECT rects[kRegionBlock];
};

void startBlock(RegionBlock& b)
{
    b.header.dwSize = sizeof(RGNDATAHEADER);
    b.header.iType = RDH_RECTANGLES;
    b.header.nCount = 0;
    b.header.nRgnSize = 0;
    // The bounds start inside out, so the first rectangle replaces all four: {10, 20, 30, 40}
    // gives exactly those bounds. Right and bottom start at 0, which suits the positive values
    // readPanelMask lets through.
    b.header.rcBound = {2147483647, 2147483647, 0, 0};
}

// Unites the block's rectangles into total (or makes them the first part);
// false when the part could not be made.
bool uniteBlock(RegionBlock& b, HRGN& total, int& parts)
{
    // The size covers the filled rectangles and not the whole array: three rectangles give 32 + 3
    // * 16 = 80 bytes.
    HRGN part = ExtCreateRegion(nullptr, sizeof(RGNDATAHEADER) + b.header.nCount * sizeof(RECT),
                                reinterpret_cast<const RGNDATA*>(&b));
    if (!part) return false;
    ++parts;
    if (!total) {
        // The first part becomes the total itself and must not be deleted here; later parts are
        // merged into it and freed.
        total = part;
    } else {
        CombineRgn(total, total, part, RGN_OR);
        DeleteObject(part);
    }
    startBlock(b);
    return true;
}

}  // namespace

RealFightLock& realFightLock()
{
    static RealFightLock lock;
    return lock;
}

RealFightScreen& realFightScreen()
{
    static RealFightScreen screen;
    return screen;
}

HDC panelDC(int panel)
{
    RealFightLayer* layer = panel == 0 || panel == 1 ? realFightScreen().layers[panel] : nullptr;
    return layer ? layer->dc() : nullptr;
}

// ---- Layers ----

RealFightLayer::RealFightLayer(int panel) : panel_(panel)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kLayerWidth;
    // A positive height puts the panel's bottom row first in memory, so row(0) points 299 * 960
    // pixels into the bits.
    info.bmiHeader.biHeight = kLayerHeight;  // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 16;  // BI_RGB at 16 bits: 5 bits each
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    void* bits = nullptr;
    picture_ = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    memory_ = std::make_unique<ktCMemoryDC>(screen);
    ReleaseDC(nullptr, screen);
    // An early return leaves bits_ null, which ok() reports. The destructor still frees whatever
    // was made, and holdsFont_ is still false, so it leaves the font count alone.
    if (!picture_ || !memory_->hdc || !bits) return;
    bits_ = static_cast<std::uint16_t*>(bits);
    std::memset(bits_, 0, kLayerWidth * kLayerHeight * sizeof(std::uint16_t));
    if (!sharedFont)
        sharedFont = CreateFontA(18, 0, 0, 0, FW_BOLD, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ ゴシック");
    memory_->select(picture_);
    if (sharedFont) {
        // Without the font the layer writes in the system font.
        previousFont_ = SelectObject(memory_->hdc, sharedFont);
        holdsFont_ = true;
        // Counted only when this layer really selected the font, so that the destructor's
        // decrement matches. With two layers the count goes 2, 1, 0, and the second destructor
        // deletes the font.
        ++sharedFontUsers;
    }
    SetBkMode(memory_->hdc, TRANSPARENT);
    SetTextColor(memory_->hdc, RGB(255, 255, 255));
}

RealFightLayer::~RealFightLayer()
{
    // The picture and the shared font come out of the DC before they are freed.
    if (holdsFont_) SelectObject(memory_->hdc, previousFont_);
    memory_.reset();
    if (picture_) DeleteObject(picture_);
    if (holdsFont_ && --sharedFontUsers == 0) {
        DeleteObject(sharedFont);
        sharedFont = nullptr;
    }
}

// ---- Masks ----

PanelMask readPanelMask(const std::string& path)
{
    PanelMask mask;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return mask;  // no mask: the window keeps its rectangle
    std::vector<unsigned char> bytes;
    unsigned char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    int dropped = 0;
    // Stops before a cut rectangle: a 40-byte file yields rectangles at 0 and 16, and the 8 bytes
    // left over are reported below.
    for (size_t at = 0; at + 16 <= bytes.size(); at += 16) {
        const RECT r{readI32(&bytes[at]), readI32(&bytes[at + 4]), readI32(&bytes[at + 8]), readI32(&bytes[at + 12])};
        if (r.left < 0 || r.top < 0 || r.right > kLayerWidth || r.bottom > kLayerHeight || r.left >= r.right ||
            r.top >= r.bottom) {
            ++dropped;
            continue;
        }
        mask.rects.push_back(r);
    }
    // Both messages share this buffer, the second appended after " / ". A long path is truncated
    // to fit, and the buffer stays empty when nothing was left out.
    char text[160] = {};
    if (bytes.size() % 16)
        std::snprintf(text, sizeof text, "%s: 最後の矩形が %u バイトで切れています", path.c_str(),
                      static_cast<unsigned>(bytes.size() % 16));
    if (dropped)
        std::snprintf(text + std::strlen(text), sizeof text - std::strlen(text), "%s%s: 範囲外の矩形 %d 個を除きました",
                      text[0] ? " / " : "", path.c_str(), dropped);
    mask.error = text;
    return mask;
}

// Fills one block over and over and merges it into the total whenever it is full: 450 rectangles
// make parts of 200, 200 and 50. The caller owns the region returned. On failure the partial total
// is freed and parts stays 0.
HRGN regionFromRects(const std::vector<RECT>& rects, int* parts)
{
    int made = 0;
    if (parts) *parts = 0;
    auto block = std::make_unique<RegionBlock>();
    startBlock(*block);
    HRGN total = nullptr;
    for (const RECT& r : rects) {
        RECT& bound = block->header.rcBound;
        block->rects[block->header.nCount++] = r;
        if (r.left < bound.left) bound.left = r.left;
        if (r.top < bound.top) bound.top = r.top;
        if (r.right > bound.right) bound.right = r.right;
        if (r.bottom > bound.bottom) bound.bottom = r.bottom;
        if (block->header.nCount == kRegionBlock && !uniteBlock(*block, total, made)) {
            if (total) DeleteObject(total);
            return nullptr;
        }
    }
    // Merges the last, partly filled block. After exactly 200 rectangles the count is back to 0
    // and a total exists, so nothing more is made; an empty list still goes through once to ask
    // for an empty region.
    if ((block->header.nCount > 0 || !total) && !uniteBlock(*block, total, made)) {
        if (total) DeleteObject(total);
        return nullptr;
    }
    if (parts) *parts = made;
    return total;
}

// ---- Placement ----

PanelLayout layoutRealFightPanels(int w, int h, const std::uint8_t (&wide)[2], const RealFightSide (&sides)[2])
{
    PanelLayout out{};
    int shift[2] = {0, 0};
    int x[2], y[2];
    if (!wide[0] && !wide[1]) {
        // Panels are shifted only when both countries are seen; equal backgrounds leave them
        // level.
        if (sides[0].country != kUnseenCountry && sides[1].country != kUnseenCountry) {
            const int b0 = sides[0].background, b1 = sides[1].background;
            // The side in the air stands higher, the side under water lower.
            if (b0 == kSkyBackground && b1 != kSkyBackground) {
                shift[0] = -1, shift[1] = 1;
            } else if (b0 != kSkyBackground) {
                if (b0 != kUnderwaterBackground && b1 == kUnderwaterBackground) shift[0] = -1, shift[1] = 1;
                else if (b1 == kSkyBackground) shift[0] = 1, shift[1] = -1;
                else if (b0 == kUnderwaterBackground && b1 != kUnderwaterBackground) shift[0] = 1, shift[1] = -1;
            }
        }
        y[0] = y[1] = h / 2 - 150;
        // Two 500-pixel panels with a 16-pixel gap need 1016. A width of 1920 gives x = 452 and
        // 968; a width of 800 gives 0 and 300, so the panels overlap by 200.
        if (w >= 1016) {
            x[0] = w / 2 - 508;
            x[1] = w / 2 + 8;
        } else {
            x[0] = 0;
            x[1] = w - kNarrowPanelWidth;
        }
    } else {
        x[0] = x[1] = (w - kLayerWidth) / 2;
        // Splits the height left beside two 300-pixel panels into four: 1080 gives q = 120, with
        // tops at 120 and 660, a margin of q above and below and 2q between them.
        const int q = (h - 600) / 4;
        if (wide[0]) {
            // 460 + 500 = 960, so a narrow second panel ends flush with the wide one's right edge.
            x[1] = x[0] + 460;
            y[0] = q;
            y[1] = h / 2 + q;
        } else {
            y[1] = q;
            y[0] = h / 2 + q;
        }
    }
    // One shift step is 300 / 8 = 37 pixels after integer division, so shifted panels stand 74
    // pixels apart in height.
    for (int i = 0; i < 2; ++i)
        out.panel[i] = {x[i], y[i] + shift[i] * kLayerHeight / 8, wide[i] ? kLayerWidth : kNarrowPanelWidth, kLayerHeight,
                        wide[i] ? 1 : 0};
    return out;
}

void placeRealFightPanels(VNQCRealFightWindow* (&windows)[2], const RealFightState& state, const RealFightSide (&sides)[2])
{
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    const PanelLayout layout = layoutRealFightPanels(desktop.right, desktop.bottom, state.wideScene, sides);
    for (int i = 0; i < 2; ++i) {
        if (!windows[i] || !windows[i]->hwnd) continue;
        const PanelPlace& p = layout.panel[i];
        SetWindowPos(windows[i]->hwnd, nullptr, p.x, p.y, p.width, p.height, SWP_NOZORDER | SWP_NOACTIVATE);
        windows[i]->setMask(p.mask);
    }
}

// ---- Windows ----

void VNQCRealFightWindow::loadMasks()
{
    // A missing or damaged file still counts as loaded, so it is not read again until freeMasks
    // clears the flag.
    if (masksLoaded) return;
    for (int i = 0; i < kMasks; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "bg_mask%d.dat", i + 1);
        masks[i] = readPanelMask(dataPath(name, DataFolderBattle));
        if (!masks[i].error.empty()) OutputDebugStringA(masks[i].error.c_str());
    }
    masksLoaded = true;
}

void VNQCRealFightWindow::freeMasks()
{
    for (PanelMask& m : masks) m = PanelMask{};
    masksLoaded = false;
}

const PanelMask& VNQCRealFightWindow::maskTable(int mask)
{
    // An index outside the table gets this empty mask, which setMask turns into a plain rectangle.
    static const PanelMask none;
    return mask >= 0 && mask < kMasks ? masks[mask] : none;
}

VNQCRealFightWindow::VNQCRealFightWindow(ktCWindow* owner, int panel)
    : ktCWindow(kClassName, owner, 0), panel_(panel)
{
    loadMasks();
    style = WS_POPUP;
    x = 0;
    y = 0;
    cx = kNarrowPanelWidth;
    cy = kLayerHeight;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    create();
}

VNQCRealFightWindow::~VNQCRealFightWindow() = default;

void VNQCRealFightWindow::setMask(int mask)
{
    // mask_ starts at -1, so the first call for mask 0 or 1 gets past this test.
    if (mask == mask_ || !hwnd) return;
    // SetWindowRgn frees the region it replaces, so the property holding the old handle goes
    // first.
    RemovePropA(hwnd, kRegionProperty);
    // A panel whose mask file is missing keeps its whole rectangle rather
    // than vanishing behind an empty region.
    std::vector<RECT> rects = maskTable(mask).rects;
    if (rects.empty()) rects.push_back({0, 0, mask == 1 ? kLayerWidth : kNarrowPanelWidth, kLayerHeight});
    HRGN region = regionFromRects(rects);
    if (!region) return;  // the window keeps its present shape
    // The window owns the region from here on.
    SetWindowRgn(hwnd, region, TRUE);
    SetPropA(hwnd, kRegionProperty, region);
    // Recorded only once a region was built, so a failed attempt is tried again on the next call.
    mask_ = mask;
}

int VNQCRealFightWindow::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_PAINT: {
        // The worker paints under the same lock, so the copy cannot catch a half-drawn frame.
        std::lock_guard<RealFightLock> hold(realFightLock());
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // The copy is 960 wide for either panel; a narrow window clips it. Without a layer,
        // BeginPaint and EndPaint still run, or Windows would keep sending WM_PAINT.
        if (HDC layer = panelDC(panel_)) BitBlt(dc, 0, 0, kLayerWidth, kLayerHeight, layer, 0, 0, SRCCOPY);
        EndPaint(hwnd, &ps);
        m.result = 0;
        return 1;
    }
    case WM_ERASEBKGND:
        // Claims the background is erased, since the copy covers the panel and an erase would
        // flicker.
        m.result = 1;
        return 1;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        std::lock_guard<RealFightLock> hold(realFightLock());
        if (RealFightState* state = realFightScreen().state) state->skipToEnd();
        m.result = 0;
        return 1;
    }
    case WM_DESTROY:
        RemovePropA(hwnd, kRegionProperty);
        // The first panel destroyed empties the table for both. Shapes already set remain, because
        // the windows own their regions.
        if (masksLoaded) freeMasks();
        return 0;
    case kDestroyMessage:
        // DestroyWindow must run on the thread that created the window, and a message handler
        // does.
        destroy();
        return 1;
    default:
        return 0;
    }
}
