// The map window drawing the bundled 256 x 256 map "continent" in a view of
// 1024 x 768 pixels: a full redraw at each hex size and a one-column scroll,
// against the floor of one opaque copy of the whole view into the back
// buffer (the least a full redraw must move); then a full redraw at 48
// pixels of the view with the most troops, with their icons, digits and
// marks, the place and victory labels and a range mark on every hex.
#include "bench/benchgame.h"
#include "bench/benchwindows.h"
#include "bench/benchtiming.h"
#include "framework/directdraw.h"
#include "framework/window.h"
#include "game/mapview/hexmark.h"
#include "game/mapview/mapsurfaces.h"
#include "game/mapview/mapview.h"
#include "game/mapview/mapwindow.h"

#include <cstdio>
#include <vector>

namespace {

constexpr int kRepetitions = 21;
constexpr int kViewWidth = 1024;
constexpr int kViewHeight = 768;

// The main window's stand-in: a frame big enough for the view.
class BenchFrame : public ktCWindow {
public:
    BenchFrame() : ktCWindow("VNQ_BENCH_FRAME", nullptr, 0)
    {
        style = WS_POPUP | WS_VISIBLE;
        x = y = 0;
        cx = kViewWidth + 64;
        cy = kViewHeight + 64;
    }
};

// The origin of the view of cols x rows hexes that holds the most troops.
POINT busiestOrigin(VNQCGame& game, int cols, int rows, int& troops)
{
    const int w = game.mapWidth(), h = game.mapHeight();
    std::vector<int> count(static_cast<size_t>(w) * h, 0);
    for (int list = 0; list < VNQCGame::kMapLists; ++list)
        for (int i = 0; i < game.troopCount(list); ++i) {
            const TroopRecord& t = game.troop(list, i);
            if (VNQCGame::isTroopPresent(t) && game.isOnMap(t.col, t.row)) ++count[t.col + t.row * w];
        }
    // Sums over rectangles from the running sums of the columns.
    std::vector<int> sum(static_cast<size_t>(w + 1) * (h + 1), 0);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            sum[(c + 1) + (r + 1) * (w + 1)] = count[c + r * w] + sum[c + (r + 1) * (w + 1)] +
                                               sum[(c + 1) + r * (w + 1)] - sum[c + r * (w + 1)];
    POINT best{0, 0};
    troops = -1;
    for (int r = 0; r + rows <= h; ++r)
        for (int c = 0; c + cols <= w; ++c) {
            const int n = sum[(c + cols) + (r + rows) * (w + 1)] - sum[c + (r + rows) * (w + 1)] -
                          sum[(c + cols) + r * (w + 1)] + sum[c + r * (w + 1)];
            if (n > troops) {
                troops = n;
                best = POINT{c, r};
            }
        }
    return best;
}

}  // namespace

int main()
{
    std::unique_ptr<VNQCGame> game = startBenchGame("continent.dm3");
    if (!game) return 1;
    game->progress().viewingCountry = 0;
    if (!game->dirtyHexes()) game->createDirtyHexSet();
    BenchFrame frame;
    if (!frame.create()) return 1;
    auto* map = new VNQCMapWindow(&frame, std::make_shared<VNQCBenchNoOrders>());
    if (!map->createWindow()) return 1;

    for (int sizeCode : {0, 1, 2}) {
        game->setHexSizeCode(sizeCode);
        map->setupDirectDraw(kViewWidth, kViewHeight);
        RECT window{}, client{};
        GetWindowRect(map->hwnd, &window);
        GetClientRect(map->hwnd, &client);
        map->resize(kViewWidth + (window.right - window.left) - client.right,
                    kViewHeight + (window.bottom - window.top) - client.bottom);
        map->view()->setOrigin(100, 100);
        const int d = map->hexSize();
        char name[96];

        std::snprintf(name, sizeof name, "floor: one opaque copy of the view, %d px", d);
        const BenchFigures floor = benchCase(name, kRepetitions, [&] {
            map->blitToBack(0, 0, SurfPicture, RECT{0, 0, kViewWidth, kViewHeight});
        });
        std::snprintf(name, sizeof name, "full redraw 1024 x 768, %d px", d);
        const BenchFigures full = benchCase(name, kRepetitions, [&] {
            game->dirtyHexes()->fill();
            map->drawMap(0);
        });
        benchRatio(name, full, floor);
        std::snprintf(name, sizeof name, "full redraw and present 1024 x 768, %d px", d);
        benchCase(name, kRepetitions, [&] {
            game->dirtyHexes()->fill();
            map->drawMap(0);
            map->updateDirectDraw(0);
        });
        std::snprintf(name, sizeof name, "one-column scroll, %d px", d);
        int step = 1;
        const BenchFigures scroll = benchCase(name, kRepetitions, [&] {
            map->view()->setOrigin(map->view()->originCol + step, 100);
            step = -step;
            map->drawMap(0);
        });
        benchRatio(name, scroll, floor);
    }

    // The busiest view at 48 pixels with everything that stands on the map.
    game->options().set(OptShowUnitIcon, 1);
    game->options().set(OptMapOnTroopNum, 1);
    game->options().set(OptMapOnLabel, 1);
    game->options().set(OptMapOnWinLabel, 1);
    game->unitLayerMask() = kEveryLayerMask;
    game->setHexSizeCode(2);
    map->setupDirectDraw(kViewWidth, kViewHeight);
    {
        RECT window{}, client{};
        GetWindowRect(map->hwnd, &window);
        GetClientRect(map->hwnd, &client);
        map->resize(kViewWidth + (window.right - window.left) - client.right,
                    kViewHeight + (window.bottom - window.top) - client.bottom);
    }
    map->loadUnitSheets();
    const SIZE visible = map->getVisibleCounts();
    int troops = 0;
    const POINT busiest = busiestOrigin(*game, visible.cx, visible.cy, troops);
    map->view()->setOrigin(busiest.x, busiest.y);
    for (int r = busiest.y; r < busiest.y + visible.cy; ++r)
        for (int c = busiest.x; c < busiest.x + visible.cx; ++c) game->setHexFlags(c, r, HexMarkRange);
    std::printf("busiest 48 px view at (%ld, %ld): %d troops\n", busiest.x, busiest.y, troops);
    const BenchFigures floor48 = benchCase("floor: one opaque copy of the view, 48 px", kRepetitions, [&] {
        map->blitToBack(0, 0, SurfPicture, RECT{0, 0, kViewWidth, kViewHeight});
    });
    const char* busyName = "full redraw of the busiest view with troops, labels and marks, 48 px";
    const BenchFigures busy = benchCase(busyName, kRepetitions, [&] {
        game->dirtyHexes()->fill();
        map->drawMap(0);
    });
    benchRatio(busyName, busy, floor48);
    DestroyWindow(frame.hwnd);
    return 0;
}
