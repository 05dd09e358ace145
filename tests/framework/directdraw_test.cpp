// The DirectDraw manager: one keyed-blit scene composed with DirectDraw and
// with GDI gives the same back buffer; lost surfaces come back from their
// files; every retry is bounded.
#include "framework/directdraw.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/error.h"
#include "framework/window.h"
#include "tests/framework/media_fixtures.h"
#include "tests/support/bmpwriter.h"
#include "tests/support/errors.h"
#include "tests/support/msgbox.h"
#include "tests/support/pump.h"
#include "tests/support/tempdir.h"

namespace {

// Background red stays at 190 or below, the ball's red is 200 and the grid's is 10, so none of the
// pictures gives this colour by accident. A key pixel is there only where a picture asks for it.
constexpr COLORREF kKey = RGB(255, 0, 255);
// Both modes get these same DirectDraw flags, so a manager in GDI mode has to honour the source
// key flag too.
constexpr DWORD kKeyed = DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT;
constexpr DWORD kPlain = DDBLTFAST_WAIT;
constexpr int kBackWidth = 96;
constexpr int kBackHeight = 64;

// A picture held by the test: the file it writes and the model it checks
// the drawing against.
struct Picture {
    int width;
    int height;
    std::function<COLORREF(int x, int y)> pixel;
};

// The colour changes with x and y, so a blit that is shifted or cut wrongly shows up in the
// comparison.
const Picture kBackground{kBackWidth, kBackHeight,
                          [](int x, int y) { return RGB(x * 2, y * 3, 0x40 + ((x ^ y) & 0x3f)); }};
// A disc of radius 10 around (12,12). The corner (0,0) has 144 + 144 = 288 > 100 and is key; the
// centre is RGB(200, 96, 96).
const Picture kBall{24, 24, [](int x, int y) {
                        int dx = x - 12, dy = y - 12;
                        return dx * dx + dy * dy > 100 ? kKey : RGB(200, x * 8, y * 8);
                    }};
// Key pixels lie on every third diagonal, so holes and colours alternate closely: (0,0) is key,
// (1,0) is RGB(10, 250, 40). Width and height differ, so swapping them would be noticed.
const Picture kGrid{16, 20, [](int x, int y) { return (x + y) % 3 == 0 ? kKey : RGB(10, 250 - y * 5, 30 + x * 10); }};

// Writes the picture as a 24-bit bitmap, which holds each colour exactly and needs no palette. The
// returned string is the file name the tests pass to loadSurface.
std::string writePicture(TempDir& dir, const char* name, const Picture& picture)
{
    BmpSpec layout;
    layout.bits = 24;
    layout.width = picture.width;
    layout.height = picture.height;
    layout.pixel = [&](int x, int y) { return static_cast<uint32_t>(picture.pixel(x, y)); };
    return dir.write(name, makeBmp(layout));
}

// The back buffer as the test expects it, built by the same steps.
struct Canvas {
    // Starts out black. In the scene both canvases are first covered completely by the background,
    // so what a real surface holds before that does not matter.
    Canvas(int w, int h) : width(w), height(h), pixels(w * h, 0) {}
    // Right and bottom of the rect are exclusive, and its top-left pixel lands on (x, y). With the
    // rect {2, 3, 14, 18} at (20, 12), source (2,3) goes to (20,12) and the last one, (13,17), to
    // (31,26). Nothing is clipped, so the caller must keep the target inside the canvas.
    void blit(int x, int y, const std::function<COLORREF(int, int)>& source, RECT rect, bool keyed)
    {
        for (int sy = rect.top; sy < rect.bottom; ++sy) {
            for (int sx = rect.left; sx < rect.right; ++sx) {
                COLORREF c = source(sx, sy);
                if (keyed && c == kKey) continue;
                pixels[(y + sy - rect.top) * width + (x + sx - rect.left)] = c;
            }
        }
    }
    COLORREF at(int x, int y) const { return pixels[y * width + x]; }
    int width;
    int height;
    std::vector<COLORREF> pixels;
};

// Owns a visible 200 x 150 popup at (40,40), large enough for the back buffer shown at double size
// (192 x 128). hwnd_ must stay declared before ref_, because ref_ is built from it.
class TestWindow {
public:
    TestWindow()
        : hwnd_(createPlainWindow("VNQ_DDRAW_TEST", nullptr, WS_POPUP | WS_VISIBLE, {40, 40, 240, 190})),
          ref_(new ktCWindowRef(hwnd_))
    {
        // Gives the new window time to handle its first messages before a test draws into it or
        // reads from it.
        pumpFor(50);
    }
    ~TestWindow()
    {
        // The reference goes first, while the handle it was built from still names a window.
        delete ref_;
        DestroyWindow(hwnd_);
    }
    ktCWindow* window() const { return ref_; }
    HWND hwnd() const { return hwnd_; }

private:
    HWND hwnd_;
    ktCWindow* ref_;
};

// Reads row by row, the order of Canvas::pixels, so both vectors compare directly and pixel (x, y)
// is at y * width + x.
std::vector<COLORREF> readPixels(HDC dc, int width, int height)
{
    std::vector<COLORREF> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) pixels.push_back(GetPixel(dc, x, y));
    }
    return pixels;
}

// Returns an empty vector when there is no DC. A fatal ASSERT cannot be used in a function that
// returns a value, so callers notice the failure by the size or the comparison.
std::vector<COLORREF> readBackBuffer(ktCDirectDraw& manager)
{
    HDC dc = manager.getBackBufferDC(0);
    EXPECT_NE(dc, nullptr);
    if (!dc) return {};
    std::vector<COLORREF> pixels = readPixels(dc, kBackWidth, kBackHeight);
    // DirectDraw keeps a surface locked while its DC is out, so it has to go back before the next
    // blit.
    manager.releaseBackBufferDC(0, dc);
    return pixels;
}

// Each test gets its own folder, window and picture files. Managers are locals of the test bodies,
// so they are gone before the window they draw for is destroyed.
class DirectDrawScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        backgroundFile = writePicture(dir, "ground.bmp", kBackground);
        ballFile = writePicture(dir, "ball.bmp", kBall);
        gridFile = writePicture(dir, "grid.bmp", kGrid);
    }

    // gdi: DirectDraw is dropped before the screen is made.
    std::unique_ptr<ktCDirectDraw> makeManager(bool gdi)
    {
        auto manager = std::make_unique<ktCDirectDraw>(window.window(), false, false);
        if (gdi) manager->releaseAll();
        manager->createScreen(window.window(), 0, kBackWidth, kBackHeight);
        // createScreen can fall back to GDI without an error, so this check keeps a DirectDraw
        // test from quietly running on GDI.
        EXPECT_EQ(manager->isGdiMode(), gdi);
        return manager;
    }

    // Composes the scene with the manager and, step by step, in the model.
    std::vector<COLORREF> drawScene(ktCDirectDraw& manager, Canvas& expected)
    {
        // Ids 1 to 3 are loaded from files; 4 starts as an empty surface and is filled further
        // down. The expected canvas must be at least kBackWidth x kBackHeight, since the model
        // does not clip.
        manager.loadSurface(backgroundFile.c_str(), 1, kKey);
        manager.loadSurface(ballFile.c_str(), 2, kKey);
        manager.loadSurface(gridFile.c_str(), 3, kKey);
        manager.createSurface(4, 40, 30);

        // Covers the whole back buffer, so nothing left from before can reach the result, and a
        // canvas used for an earlier scene can be used again.
        EXPECT_EQ(manager.drawSurface(0, {0, 0}, 1, {0, 0, kBackWidth, kBackHeight}, kPlain), DD_OK);
        expected.blit(0, 0, kBackground.pixel, {0, 0, kBackWidth, kBackHeight}, false);
        EXPECT_EQ(manager.drawSurface(0, {10, 8}, 2, {0, 0, 24, 24}, kKeyed), DD_OK);
        expected.blit(10, 8, kBall.pixel, {0, 0, 24, 24}, true);
        // Only part of the grid, laid over the ball, so its holes must show the ball and not just
        // the ground. Canvas (21,12) takes source (3,3), which is key, and keeps ball pixel
        // (11,4), RGB(200, 88, 32).
        EXPECT_EQ(manager.drawSurfaceTo(0, 20, 12, 3, {2, 3, 14, 18}, kKeyed), DD_OK);
        expected.blit(20, 12, kGrid.pixel, {2, 3, 14, 18}, true);
        // Unkeyed: the key colour is copied like any other.
        EXPECT_EQ(manager.drawSurface(0, {70, 38}, 2, {0, 0, 24, 24}, kPlain), DD_OK);
        expected.blit(70, 38, kBall.pixel, {0, 0, 24, 24}, false);

        // A surface composed from two others, then drawn plain.
        Canvas panel(40, 30);
        // The rect is 40 x 30, exactly the size of surface 4, so every pixel of the panel is
        // defined before the grid goes on top.
        EXPECT_EQ(manager.copySurface(4, {0, 0}, 1, {50, 30, 90, 60}, kPlain), DD_OK);
        panel.blit(0, 0, kBackground.pixel, {50, 30, 90, 60}, false);
        EXPECT_EQ(manager.copySurfaceTo(4, 5, 5, 3, {0, 0, 16, 20}, kKeyed), DD_OK);
        panel.blit(5, 5, kGrid.pixel, {0, 0, 16, 20}, true);
        // The grid's holes were filled by the ground in the panel, so a plain blit carries no key
        // colour to the back buffer.
        EXPECT_EQ(manager.drawSurface(0, {50, 2}, 4, {0, 0, 40, 30}, kPlain), DD_OK);
        expected.blit(50, 2, [&](int x, int y) { return panel.at(x, y); }, {0, 0, 40, 30}, false);
        return readBackBuffer(manager);
    }

    TempDir dir;
    TestWindow window;
    std::string backgroundFile;
    std::string ballFile;
    std::string gridFile;
};

}  // namespace

TEST_F(DirectDrawScene, KeyedSceneIsTheSameWithDirectDrawAndWithGdi)
{
    Canvas expectedDirect(kBackWidth, kBackHeight);
    Canvas expectedGdi(kBackWidth, kBackHeight);
    std::vector<COLORREF> direct;
    std::vector<COLORREF> gdi;
    {
        // Each manager lives in its own scope, so the first is destroyed before the second is made
        // for the same window.
        auto manager = makeManager(false);
        // The check in makeManager does not stop the test; without this one the comparison could
        // end up as GDI against GDI.
        ASSERT_FALSE(manager->isGdiMode());
        direct = drawScene(*manager, expectedDirect);
    }
    {
        auto manager = makeManager(true);
        gdi = drawScene(*manager, expectedGdi);
    }
    // The sizes must match before the loop indexes both vectors; a failed read gives an empty one.
    ASSERT_EQ(direct.size(), expectedDirect.pixels.size());
    ASSERT_EQ(gdi.size(), direct.size());
    int differences = 0;
    for (size_t i = 0; i < direct.size(); ++i) {
        if (direct[i] != gdi[i]) ++differences;
    }
    EXPECT_EQ(differences, 0);
    // Comparing with the model as well catches a mistake that both modes make alike.
    EXPECT_EQ(direct, expectedDirect.pixels);
    EXPECT_EQ(gdi, expectedGdi.pixels);
    // The keyed ball shows the ground through its corners; the unkeyed one
    // keeps its magenta.
    EXPECT_EQ(direct[8 * kBackWidth + 10], kBackground.pixel(10, 8));
    // Canvas (70,38) is the ball's corner (0,0), which is key and was copied without keying.
    EXPECT_EQ(direct[38 * kBackWidth + 70], kKey);
}

TEST_F(DirectDrawScene, PresentShowsTheBackBufferInTheWindow)
{
    auto manager = makeManager(true);
    Canvas expected(kBackWidth, kBackHeight);
    std::vector<COLORREF> back = drawScene(*manager, expected);
    // With the screen as large as the back buffer, present copies one to one and the window must
    // match it pixel for pixel.
    manager->resizeScreen(kBackWidth, kBackHeight);
    ASSERT_EQ(manager->updateScreen(0, {0, 0, kBackWidth, kBackHeight}), DD_OK);
    HDC dc = GetDC(window.hwnd());
    EXPECT_EQ(readPixels(dc, kBackWidth, kBackHeight), back);
    // A larger rect shows the back buffer stretched.
    manager->resizeScreen(2 * kBackWidth, 2 * kBackHeight);
    ASSERT_EQ(manager->updateScreen(0, {0, 0, kBackWidth, kBackHeight}), DD_OK);
    std::vector<COLORREF> shown = readPixels(dc, 2 * kBackWidth, 2 * kBackHeight);
    ReleaseDC(window.hwnd(), dc);
    int wrong = 0;
    for (int y = 0; y < kBackHeight; ++y) {
        for (int x = 0; x < kBackWidth; ++x) {
            // Each back buffer pixel becomes a 2 x 2 block, and its lower right pixel is sampled:
            // back (0,0) is looked up at (1,1), index 1 * 192 + 1 = 193.
            if (shown[(2 * y + 1) * 2 * kBackWidth + 2 * x + 1] != back[y * kBackWidth + x]) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);

    // For DirectDraw only the result of the present is checked, not the pixels in the window.
    auto direct = makeManager(false);
    drawScene(*direct, expected);
    EXPECT_EQ(direct->updateScreen(0, {0, 0, kBackWidth, kBackHeight}), DD_OK);
}

TEST_F(DirectDrawScene, LostBackBufferIsRestoredAndTheSourceReloadedFromItsFile)
{
    auto manager = makeManager(false);
    manager->loadSurface(ballFile.c_str(), 2, kKey);
    // Spoil the surface's picture, as a lost surface's memory would be.
    HDC dc = manager->getSurfaceDC(2);
    ASSERT_NE(dc, nullptr);
    RECT all{0, 0, 24, 24};
    // With the picture painted black, the ball can only reappear if its file is read again.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    manager->releaseSurfaceDC(2, dc);

    // Taking the display exclusively and giving it back loses the primary
    // surface and the video-memory back buffer.
    ktCScreen& screen = *manager->screens().front();
    ASSERT_EQ(manager->directDraw->SetCooperativeLevel(window.hwnd(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(manager->directDraw->SetCooperativeLevel(window.hwnd(), DDSCL_NORMAL), DD_OK);
    // Makes sure the loss really happened; otherwise the draw below would succeed without having
    // restored anything.
    ASSERT_EQ(screen.backBuffer->IsLost(), DDERR_SURFACELOST);
    ASSERT_EQ(screen.primary->IsLost(), DDERR_SURFACELOST);

    // This single draw has to bring back the primary and the back buffer and reload the ball, then
    // still report success.
    EXPECT_EQ(manager->drawSurface(0, {0, 0}, 2, {0, 0, 24, 24}, kPlain), DD_OK);
    EXPECT_EQ(screen.backBuffer->IsLost(), DD_OK);
    EXPECT_EQ(screen.primary->IsLost(), DD_OK);
    std::vector<COLORREF> back = readBackBuffer(*manager);
    ASSERT_EQ(back.size(), static_cast<size_t>(kBackWidth * kBackHeight));
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            // The blit was plain, so the key pixels in the ball's corners are compared too.
            ASSERT_EQ(back[y * kBackWidth + x], kBall.pixel(x, y)) << x << "," << y;
        }
    }
    // The colour key stays set on the reloaded surface.
    manager->loadSurface(backgroundFile.c_str(), 1, kKey);
    EXPECT_EQ(manager->drawSurface(0, {0, 0}, 1, {0, 0, kBackWidth, kBackHeight}, kPlain), DD_OK);
    EXPECT_EQ(manager->drawSurface(0, {40, 20}, 2, {0, 0, 24, 24}, kKeyed), DD_OK);
    back = readBackBuffer(*manager);
    // Canvas (40,20) is the ball's corner, so the ground must show through. The next check,
    // (52,32), is its centre (12,12).
    EXPECT_EQ(back[20 * kBackWidth + 40], kBackground.pixel(40, 20));
    EXPECT_EQ(back[32 * kBackWidth + 52], kBall.pixel(12, 12));
}

TEST_F(DirectDrawScene, LostPrimaryIsRestoredByPresent)
{
    auto manager = makeManager(false);
    ktCScreen& screen = *manager->screens().front();
    manager->directDraw->SetCooperativeLevel(window.hwnd(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
    manager->directDraw->SetCooperativeLevel(window.hwnd(), DDSCL_NORMAL);
    // The results of the two level changes are not looked at; this check stops the test if they
    // did not lose the primary.
    ASSERT_EQ(screen.primary->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(manager->updateScreen(0, {0, 0, kBackWidth, kBackHeight}), DD_OK);
    EXPECT_EQ(screen.primary->IsLost(), DD_OK);
}

TEST_F(DirectDrawScene, BusySourceSkipsTheBlitWithoutError)
{
    auto manager = makeManager(false);
    manager->loadSurface(ballFile.c_str(), 2, kKey);
    manager->createSurface(5, kBackWidth, kBackHeight);
    std::vector<COLORREF> before = readBackBuffer(*manager);
    ktCSurface* ball = manager->surface(2);
    DDSURFACEDESC2 description{};
    // DirectDraw rejects the description unless its size is filled in before the call.
    description.dwSize = sizeof description;
    // While this lock is held, DirectDraw cannot read the ball, so the blit reports a busy
    // surface.
    ASSERT_EQ(ball->surface->Lock(nullptr, &description, DDLOCK_WAIT, nullptr), DD_OK);
    // The busy result comes back as a value and is not thrown. A failed EXPECT goes on, so the
    // Unlock below still runs.
    EXPECT_EQ(manager->drawSurface(0, {0, 0}, 2, {0, 0, 24, 24}, kPlain), DDERR_SURFACEBUSY);
    ball->surface->Unlock(nullptr);
    EXPECT_EQ(readBackBuffer(*manager), before);
}

TEST_F(DirectDrawScene, SurfacesAreFoundByIdFirstComeFirst)
{
    for (bool gdi : {false, true}) {
        auto manager = makeManager(gdi);
        // Two surfaces share id 7, so the list is ball 7, grid 7, 12, 15. findSurface gives
        // positions, not ids: 0 for 7 and 2 for 12.
        manager->loadSurface(ballFile.c_str(), 7, kKey);
        manager->loadSurface(gridFile.c_str(), 7, kKey);
        manager->createKeyedSurface(12, 10, 10, kKey);
        manager->createSurface(15, 8, 8);
        EXPECT_EQ(manager->findSurface(7), 0);
        EXPECT_EQ(manager->findSurface(12), 2);
        EXPECT_EQ(manager->findSurface(99), -1);
        SIZE size{-1, -1};
        EXPECT_TRUE(manager->getSurfaceSize(7, size));
        EXPECT_EQ(size.cx, 24);
        // A failed lookup leaves the caller's size as it was, so 24 is still there from the ball.
        EXPECT_FALSE(manager->getSurfaceSize(99, size));
        EXPECT_EQ(size.cx, 24);
        // An unknown id gives -1 and no exception, in both modes.
        EXPECT_EQ(manager->drawSurface(0, {0, 0}, 99, {0, 0, 1, 1}, kPlain), -1);
        EXPECT_EQ(manager->grabBackBuffer(0, {0, 0}, 99, {0, 0, 1, 1}, kPlain), -1);

        // Takes away only the first surface with the id. The grid moves to position 0 and answers
        // for 7 with its width of 16.
        manager->releaseSurface(7);
        EXPECT_TRUE(manager->getSurfaceSize(7, size));
        EXPECT_EQ(size.cx, 16);
        // Both 12 and 15 go; the remaining 7 keeps position 0.
        manager->releaseSurfacesFrom(12);
        EXPECT_EQ(manager->findSurface(12), -1);
        EXPECT_EQ(manager->findSurface(15), -1);
        EXPECT_EQ(manager->findSurface(7), 0);
        SIZE screen = manager->getScreenSize(0);
        EXPECT_EQ(screen.cx, kBackWidth);
        EXPECT_EQ(screen.cy, kBackHeight);
    }
}

TEST_F(DirectDrawScene, GrabCopiesTheBackBufferIntoASurface)
{
    for (bool gdi : {false, true}) {
        auto manager = makeManager(gdi);
        manager->loadSurface(backgroundFile.c_str(), 1, kKey);
        manager->createSurface(6, 20, 20);
        manager->drawSurface(0, {0, 0}, 1, {0, 0, kBackWidth, kBackHeight}, kPlain);
        // The point lies in the target surface, the rect in the back buffer. Surface pixel (0,0)
        // must become ground pixel (30,10), RGB(60, 30, 84).
        EXPECT_EQ(manager->grabBackBuffer(0, {0, 0}, 6, {30, 10, 50, 30}, kPlain), DD_OK);
        HDC dc = manager->getSurfaceDC(6);
        ASSERT_NE(dc, nullptr) << gdi;
        std::vector<COLORREF> grabbed = readPixels(dc, 20, 20);
        manager->releaseSurfaceDC(6, dc);
        Canvas expected(20, 20);
        expected.blit(0, 0, kBackground.pixel, {30, 10, 50, 30}, false);
        EXPECT_EQ(grabbed, expected.pixels) << gdi;
    }
}

TEST_F(DirectDrawScene, ColourProbeFindsTheKeyAndLeavesThePixel)
{
    auto manager = makeManager(false);
    manager->loadSurface(ballFile.c_str(), 2, kKey);
    manager->loadSurface(backgroundFile.c_str(), 1, kKey);
    IDirectDrawSurface7* ball = manager->surface(2)->surface;
    IDirectDrawSurface7* ground = manager->surface(1)->surface;
    // The ball's top-left pixel is the key.
    DWORD key = surfaceColourValue(ground, kKey);
    EXPECT_NE(key, CLR_INVALID);
    // With CLR_INVALID the value of the top-left pixel as it stands is returned, and for the ball
    // that is the key.
    EXPECT_EQ(surfaceColourValue(ball, CLR_INVALID), key);
    // Had the first probe left its colour in the ground's corner, both values would be equal.
    EXPECT_NE(surfaceColourValue(ground, CLR_INVALID), key);
    HDC dc = manager->getSurfaceDC(1);
    EXPECT_EQ(GetPixel(dc, 0, 0), kBackground.pixel(0, 0));
    manager->releaseSurfaceDC(1, dc);
}

TEST_F(DirectDrawScene, ScreenRectFollowsMoveAndResize)
{
    auto manager = makeManager(true);
    // A reference, so the checks below see each move and resize without fetching the rect again.
    RECT& rect = manager->screens().front()->rect;
    // In GDI mode the rect is relative to the window and starts at 0; its width of 200 is the
    // window's, 240 - 40.
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.right, 200);
    manager->moveScreen(10, 20);
    manager->resizeScreen(400, 300);
    // Resizing keeps the moved corner, so the right edge is 10 + 400 and the bottom 20 + 300.
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);
    EXPECT_EQ(rect.right, 410);
    EXPECT_EQ(rect.bottom, 320);

    auto direct = makeManager(false);
    RECT& screenRect = direct->screens().front()->rect;
    // With DirectDraw the rect is on the screen, where the window is.
    EXPECT_EQ(screenRect.left, 40);
    EXPECT_EQ(screenRect.top, 40);
}

TEST_F(DirectDrawScene, BadFilesAreNotAdded)
{
    for (bool gdi : {false, true}) {
        auto manager = makeManager(gdi);
        std::string missing = dir.file("none.bmp");
        CaughtError error = errorOf<ktCFileError>([&] { manager->loadSurface(missing.c_str(), 3, kKey); });
        EXPECT_EQ(error.code, ktCFileError::Open);
        EXPECT_EQ(error.caption, missing);
        // Five bytes beginning with BM: the file opens, but it is shorter than a bitmap file
        // header, so the failure comes from creating the bitmap and not from opening the file.
        std::string cut = dir.write("cut.bmp", {'B', 'M', 1, 2, 3});
        error = errorOf<ktCBitmapError>([&] { manager->loadSurface(cut.c_str(), 3, kKey); });
        EXPECT_EQ(error.code, ktCBitmapError::Create);
        EXPECT_EQ(manager->findSurface(3), -1);
    }
}

// ---- the result loop ----

TEST(DirectDrawRetry, LostSurfaceIsRestoredAndTriedAgain)
{
    // A lost surface is restored and tried again, one still drawing is tried again without a
    // restore, and DD_OK ends the loop: three attempts, one restore.
    std::vector<HRESULT> results = {DDERR_SURFACELOST, DDERR_WASSTILLDRAWING, DD_OK};
    size_t next = 0;
    int restores = 0;
    HRESULT result = runDirectDrawOperation([&] { return results[next++]; }, [&] { ++restores; },
                                            ktCDirectDrawError::Blit);
    EXPECT_EQ(result, DD_OK);
    EXPECT_EQ(next, 3u);
    EXPECT_EQ(restores, 1);
}

TEST(DirectDrawRetry, BusySurfaceSkipsAndNoDcIsNoError)
{
    int restores = 0;
    EXPECT_EQ(runDirectDrawOperation([] { return DDERR_SURFACEBUSY; }, [&] { ++restores; }, 7), DDERR_SURFACEBUSY);
    // The last argument marks a request for a DC. Only with it is a DC that cannot be created an
    // ordinary result; the endless cases below run the same code without it and expect an error.
    EXPECT_EQ(runDirectDrawOperation([] { return DDERR_CANTCREATEDC; }, [&] { ++restores; }, 7, true),
              DDERR_CANTCREATEDC);
    EXPECT_EQ(restores, 0);
}

// One result that the operation returns on every attempt. The name becomes part of the test's
// name, so it may hold only letters, digits and underscores.
struct EndlessCase {
    const char* name;
    HRESULT result;
    bool dcRequest;
};

class DirectDrawEndless : public ::testing::TestWithParam<EndlessCase> {};

TEST_P(DirectDrawEndless, GivesUpWithTheErrorOfTheOperation)
{
    int attempts = 0;
    int restores = 0;
    DWORD start = GetTickCount();
    CaughtError error = errorOf<ktCDirectDrawError>([&] {
        // The operation never succeeds, so the test ends only if the loop gives up by itself.
        runDirectDrawOperation([&] { ++attempts; return GetParam().result; }, [&] { ++restores; },
                               ktCDirectDrawError::Blit, GetParam().dcRequest);
    });
    EXPECT_EQ(error.code, ktCDirectDrawError::Blit);
    EXPECT_LE(restores, kDirectDrawMaxRestores);
    // The still-drawing case is limited by time, with a second to spare for a slow machine. The
    // unsigned difference stays right when the tick count wraps.
    EXPECT_LT(GetTickCount() - start, kDirectDrawStillDrawingMs + 1000);
    // A surface that stays lost must use up every restore allowed before the error is thrown.
    if (GetParam().result == DDERR_SURFACELOST) {
        EXPECT_EQ(restores, kDirectDrawMaxRestores);
    }
}

// The generic case sets the DC flag to show that it excuses only DDERR_CANTCREATEDC and no other
// failure.
INSTANTIATE_TEST_SUITE_P(Results, DirectDrawEndless,
                         ::testing::Values(EndlessCase{"lost", DDERR_SURFACELOST, false},
                                           EndlessCase{"still_drawing", DDERR_WASSTILLDRAWING, false},
                                           EndlessCase{"invalid_rect", DDERR_INVALIDRECT, false},
                                           EndlessCase{"no_dc_in_a_blit", DDERR_CANTCREATEDC, false},
                                           EndlessCase{"generic", DDERR_GENERIC, true}),
                         [](const ::testing::TestParamInfo<EndlessCase>& info) { return std::string(info.param.name); });

TEST(DirectDrawRetry, RestoreFailureEndsTheLoopWithItsOwnError)
{
    // The restore callback throws on its first call. Its error must reach the caller unchanged and
    // not be replaced by the Blit code passed to the loop.
    CaughtError error = errorOf<ktCDirectDrawError>([] {
        runDirectDrawOperation([] { return DDERR_SURFACELOST; },
                               [] { throw new ktCDirectDrawError(ktCDirectDrawError::ScreenRestore); },
                               ktCDirectDrawError::Blit);
    });
    EXPECT_EQ(error.code, ktCDirectDrawError::ScreenRestore);
}

TEST(DirectDrawError, EveryCodeShowsAText)
{
    struct Expected {
        int code;
        const char* text;
    };
    // 42 stands for a code without a text of its own, which gets the general message.
    const Expected texts[] = {
        {0, "DirectDrawの協調レベルを設定できませんでした"},
        {2, "DirectDrawの画面を作成できませんでした"},
        {3, "DirectDrawのサーフェスを作成できませんでした"},
        {4, "サーフェスのデバイスコンテキストを取得できませんでした"},
        {7, "DirectDrawの描画に失敗しました"},
        {8, "DirectDrawの画面を復元できませんでした"},
        {9, "DirectDrawのサーフェスを復元できませんでした"},
        {42, "DirectDrawでエラーが発生しました"},
    };
    // Must exist before the first error is shown, so that the boxes are recorded here.
    MessageBoxInterceptor boxes;
    for (const Expected& expected : texts) showAndDelete(new ktCDirectDrawError(expected.code), nullptr);
    // Stops before the loop would index a box that was not recorded.
    ASSERT_EQ(boxes.boxes().size(), std::size(texts));
    for (size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(boxes.boxes()[i].text, texts[i].text);
    // A text given by the thrower's catcher still wins.
    ktCDirectDrawError error(7);
    error.show(nullptr, "画面を描けません");
    EXPECT_EQ(boxes.boxes().back().text, "画面を描けません");
}

TEST_F(DirectDrawScene, ScreenDirectDrawCannotMakeFallsBackToGdi)
{
    auto manager = std::make_unique<ktCDirectDraw>(window.window(), false, false);
    ASSERT_FALSE(manager->isGdiMode());
    // Loaded before the screen is made, so there is a DirectDraw surface that the fallback has to
    // drop.
    manager->loadSurface(ballFile.c_str(), 2, kKey);
    MessageBoxInterceptor boxes;
    // DirectDraw refuses a back buffer without width.
    manager->createScreen(window.window(), 0, kBackWidth, kBackHeight, 0, kBackHeight);
    EXPECT_TRUE(manager->isGdiMode());
    // The switch to GDI happens without telling the user.
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(manager->directDraw, nullptr);
    // Everything DirectDraw held went with it.
    EXPECT_EQ(manager->findSurface(2), -1);
    ASSERT_EQ(manager->screens().size(), 1u);
    // The screen asked for exists all the same, now backed by a GDI bitmap.
    EXPECT_NE(manager->screens().front()->gdiBitmap, nullptr);
}

namespace {

// Paints every pixel but the key one colour while the picture loads.
class PaintedBitmap : public ktCBitmap {
public:
    explicit PaintedBitmap(COLORREF colour) : colour_(colour) {}
    void prepareBits(BITMAPINFO* dib) override
    {
        BITMAPINFOHEADER& header = dib->bmiHeader;
        // The loop below assumes three bytes per pixel, so any other depth is left untouched.
        if (header.biBitCount != 24) return;
        // The pixels follow the header and its colour table, which has four bytes per entry; with
        // biClrUsed at 0 they start right after the header.
        uint8_t* bits = reinterpret_cast<uint8_t*>(dib) + header.biSize + 4 * header.biClrUsed;
        // Bitmap rows are padded to a multiple of four bytes: a width of 5 gives 15, rounded up to
        // 16, while the ball's 24 gives 72 with no padding.
        const int stride = (header.biWidth * 3 + 3) & ~3;
        // The height is negative in a top-down bitmap. Row order does not matter here, because
        // every row is treated alike.
        for (int y = 0; y < std::abs(header.biHeight); ++y) {
            for (int x = 0; x < header.biWidth; ++x) {
                uint8_t* p = bits + y * stride + 3 * x;
                // The bytes are stored blue, green, red. Key pixels stay, so the surface can still
                // be drawn keyed.
                if (RGB(p[2], p[1], p[0]) == kKey) continue;
                p[0] = GetBValue(colour_);
                p[1] = GetGValue(colour_);
                p[2] = GetRValue(colour_);
            }
        }
    }

private:
    COLORREF colour_;
};

// Counts the calls of the factory, which shows whether a load or a restore went through it.
int paintedMade = 0;

// Has the form loadSurface expects of a factory; the two numbers are the ones given to loadSurface
// after it.
ktCBitmap* makePainted(int red, int green)
{
    ++paintedMade;
    return new PaintedBitmap(RGB(red, green, 0));
}

}  // namespace

TEST_F(DirectDrawScene, SurfacesLoadAndReloadThroughTheirBitmapFactory)
{
    for (bool gdi : {false, true}) {
        auto manager = makeManager(gdi);
        paintedMade = 0;
        manager->loadSurface(ballFile.c_str(), 2, kKey, makePainted, 90, 30);
        EXPECT_EQ(paintedMade, 1);
        manager->drawSurface(0, {0, 0}, 2, {0, 0, 24, 24}, kPlain);
        std::vector<COLORREF> back = readBackBuffer(*manager);
        // The ball's centre carries the painted colour and not the RGB(200, 96, 96) of the file,
        // so the factory's bitmap was really used.
        EXPECT_EQ(back[12 * kBackWidth + 12], RGB(90, 30, 0)) << gdi;
        EXPECT_EQ(back[0], kKey) << gdi;
        if (gdi) continue;
        // Restoring has to call the remembered factory again, which raises the count from 1 to 2;
        // a plain reload from the file would leave it at 1.
        manager->surface(2)->restore();
        EXPECT_EQ(paintedMade, 2);
    }
}

TEST_F(DirectDrawScene, ARefusedCooperativeLevelDrawsWithGdiWithoutABox)
{
    MessageBoxInterceptor boxes;
    std::unique_ptr<ktCDirectDraw> manager;
    // The whole display without a window to own it: DirectDraw refuses the
    // level.
    EXPECT_NO_THROW(manager = std::make_unique<ktCDirectDraw>(nullptr, true, false));
    // The calls below go through the pointer, which stays null if the constructor threw.
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->isGdiMode());
    EXPECT_EQ(manager->directDraw, nullptr);
    EXPECT_TRUE(boxes.boxes().empty());
    // The whole scene still draws, as the GDI manager draws it.
    manager->createScreen(window.window(), 0, kBackWidth, kBackHeight);
    ASSERT_TRUE(manager->isGdiMode());
    Canvas expected(kBackWidth, kBackHeight);
    // The macro takes expected.pixels by reference and compares after drawScene has returned, so
    // the model is complete by then.
    EXPECT_EQ(drawScene(*manager, expected), expected.pixels);
    manager.reset();
    // The flag is static and outlives the manager, so it is cleared to keep this test's
    // full-screen request from reaching later tests.
    ktCDirectDraw::fullScreen = false;
}
