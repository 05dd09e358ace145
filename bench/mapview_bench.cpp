// The map window drawing the bundled 256 x 256 map "continent" in a view of
// 1024 x 768 pixels: a full redraw at each hex size and a one-column scroll,
// against the floor of one opaque copy of the whole view into the back
// buffer (the least a full redraw must move).
#include "bench/benchgame.h"
#include "bench/benchtiming.h"
#include "framework/directdraw.h"
#include "framework/window.h"
#include "game/mapview/mapsurfaces.h"
#include "game/mapview/mapview.h"
#include "game/mapview/mapwindow.h"

#include <cstdio>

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

}  // namespace

int main()
{
    std::unique_ptr<VNQCGame> game = startBenchGame("continent.dm3");
    if (!game) return 1;
    game->progress().viewingCountry = 0;
    if (!game->dirtyHexes()) game->createDirtyHexSet();
    BenchFrame frame;
    if (!frame.create()) return 1;
    auto* map = new VNQCMapWindow(&frame);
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
    DestroyWindow(frame.hwnd);
    return 0;
}
