// The map window inside the main window with a bundled map, shared by the
// map window's test files: the fixture, back-buffer read-back and the
// 24-bit BMP files of the golden images and screenshots.
#pragma once

#include "framework/app.h"
#include "framework/directdraw.h"
#include "framework/settings.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/settingkeys.h"
#include "game/mapview/mapsurfaces.h"
#include "game/mapview/mapview.h"
#include "game/mapview/mapwindow.h"
#include "game/shell/mainwindow.h"
#include "tests/support/msgbox.h"
#include "tests/support/pump.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace mapwindowtest {

inline std::string testsFolder()
{
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string path = exe;
    path.resize(path.find_last_of('\\') + 1);
    return path;
}

inline std::string bundledFolder()
{
    return testsFolder() + "..\\program\\";
}

// The golden images live beside this file in the source tree; the build
// passes its place.
inline std::string goldenFolder()
{
    return VNQ_MAPVIEW_GOLDEN_DIR;
}

struct Image {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;
    bool operator==(const Image&) const = default;
};

// 24-bit bottom-up BMP, the form the golden files are kept in.
inline void writeBmp(const std::string& path, const Image& image)
{
    const int stride = (image.width * 3 + 3) & ~3;
    const int size = 54 + stride * image.height;
    std::vector<uint8_t> out(size, 0);
    auto put32 = [&](int at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, image.width);
    put32(22, image.height);
    out[26] = 1;
    out[28] = 24;
    for (int y = 0; y < image.height; ++y) {
        uint8_t* row = &out[54 + stride * (image.height - 1 - y)];
        for (int x = 0; x < image.width; ++x) {
            const COLORREF c = image.pixels[y * image.width + x];
            row[3 * x] = GetBValue(c);
            row[3 * x + 1] = GetGValue(c);
            row[3 * x + 2] = GetRValue(c);
        }
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), size);
}

inline bool readBmp(const std::string& path, Image& image)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < 54 || data[0] != 'B' || data[1] != 'M' || data[28] != 24) return false;
    int32_t w, h;
    std::memcpy(&w, &data[18], 4);
    std::memcpy(&h, &data[22], 4);
    const int stride = (w * 3 + 3) & ~3;
    if (w <= 0 || h <= 0 || data.size() < 54 + static_cast<size_t>(stride) * h) return false;
    image.width = w;
    image.height = h;
    image.pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = &data[54 + stride * (h - 1 - y)];
        for (int x = 0; x < w; ++x) image.pixels[y * w + x] = RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    }
    return true;
}

// The back buffer, read through its device context: the front buffer of
// DirectDraw reads black under Wine.
inline Image readBack(VNQCMapWindow& map, int width, int height)
{
    Image image{width, height, {}};
    HDC dc = map.display()->getBackBufferDC(0);
    EXPECT_NE(dc, nullptr);
    if (!dc) return image;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.pixels.push_back(GetPixel(dc, x, y) & 0xFFFFFF);
    map.display()->releaseBackBufferDC(0, dc);
    return image;
}

inline void dropQuit()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

class MapWindow : public testing::Test {
protected:
    void SetUp() override
    {
        DeleteFileA(profilePath().c_str());
        setDataFolderOverride(bundledFolder());
        ktCProfile(kEnvironmentSection, "SimpleMode").writeInt(PlayNormal);
        game = std::make_unique<VNQCGame>();
        game->init([] {});
        setTheGame(game.get());
    }
    void TearDown() override
    {
        if (window_ && IsWindow(window_)) DestroyWindow(window_);
        dropQuit();
        theApp.mainWindow = nullptr;
        setTheGame(nullptr);
        game.reset();
        DeleteFileA(profilePath().c_str());
        setDataFolderOverride("");
    }

    // The main window with its map window and a bundled map in the game.
    VNQCMapWindow& open(const char* mapFile = "strait.dm3")
    {
        EXPECT_TRUE(game->loadMapFile(dataPath(mapFile, DataFolderMap))) << mapFile;
        game->progress().viewingCountry = 0;
        if (!game->dirtyHexes()) game->createDirtyHexSet();
        main_ = new VNQCMainWindow();
        theApp.mainWindow = main_;
        EXPECT_TRUE(main_->createWindow());
        window_ = main_->hwnd;
        EXPECT_NE(main_->mapWindow(), nullptr);
        pumpFor(50);
        return *main_->mapWindow();
    }

    // A small view, so the golden images stay small.
    void useSmallView(VNQCMapWindow& map)
    {
        RECT client{};
        GetClientRect(window_, &client);
        RECT window{}, mapClient{};
        GetWindowRect(map.hwnd, &window);
        GetClientRect(map.hwnd, &mapClient);
        const int frameW = (window.right - window.left) - mapClient.right;
        const int frameH = (window.bottom - window.top) - mapClient.bottom;
        // The fixed information panel takes its width of the main window's.
        const int panel = game->options().flag(OptFixedInfoPanel) ? VNQCGame::infoPanelWidth() : 0;
        map.resize(kViewWidth + frameW + panel, kViewHeight + frameH);
        ASSERT_EQ(map.viewRect().right, kViewWidth);
        ASSERT_EQ(map.viewRect().bottom, kViewHeight);
    }

    // The whole scene from scratch at a size and by day or night.
    Image drawScene(VNQCMapWindow& map, int sizeCode, int night, bool gdi)
    {
        game->setHexSizeCode(sizeCode);
        map.setupDirectDraw(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), gdi);
        EXPECT_EQ(map.display()->isGdiMode(), gdi);
        useSmallView(map);
        map.loadTerrainSheets(night, 0);  // the display's set-up loaded the day sheets
        EXPECT_EQ(map.view()->night, night);
        map.view()->setOrigin(1, 1);
        game->dirtyHexes()->fill();
        map.drawMap(0);
        return readBack(map, kViewWidth, kViewHeight);
    }

    static constexpr int kViewWidth = 160;
    static constexpr int kViewHeight = 120;
    MessageBoxInterceptor boxes;
    std::unique_ptr<VNQCGame> game;
    VNQCMainWindow* main_ = nullptr;
    HWND window_ = nullptr;
};

}  // namespace mapwindowtest
