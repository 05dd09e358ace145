// The short animations on the map: blink, explosions, troop destruction,
// attacks, the mega attack and level changes. Each runs on its caller's
// thread and holds the map lock through all its frames and pauses, so no
// other drawing interleaves; the lock is given back and the present flag
// set again on every path, an error included.
#include "game/mapview/mapwindow.h"

#include "framework/event.h"
#include "game/data/game.h"
#include "game/mapview/hexmark.h"
#include "game/mapview/mapsurfaces.h"
#include "game/mapview/mapview.h"
#include "game/mapview/scopeexit.h"

#include <vector>

namespace {

constexpr int kFrames = 8;
constexpr int kNoHex = 0xFFFF;

enum AnimationSound { SoundBomb = 12, SoundDestroy = 13, SoundMegaAttack = 14, SoundLevelUp = 19, SoundLevelDown = 20 };

// The pauses between frames, kept to the animation's own clock: a frame
// that took long to draw is followed by a shorter pause, so the whole run
// lasts what its frames are meant to, as long as drawing keeps up.
class FramePacer {
public:
    FramePacer()
    {
        QueryPerformanceFrequency(&frequency_);
        QueryPerformanceCounter(&next_);
    }
    void pause(DWORD ms)
    {
        next_.QuadPart += frequency_.QuadPart * ms / 1000;
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        if (now.QuadPart < next_.QuadPart) Sleep(static_cast<DWORD>((next_.QuadPart - now.QuadPart) * 1000 / frequency_.QuadPart));
    }

private:
    LARGE_INTEGER frequency_;
    LARGE_INTEGER next_;
};

// The first frame of a row of the explosion sheet (frames step by hs).
POINT explosionStart(int d, bool large)
{
    switch (d) {
    case 16: return large ? POINT{128, 64} : POINT{0, 64};
    case 48: return large ? POINT{0, 128} : POINT{0, 80};
    default: return large ? POINT{0, 32} : POINT{0, 0};
    }
}

RECT explosionFrame(int d, bool large, int frame)
{
    const POINT start = explosionStart(d, large);
    return RECT{start.x + frame * d, start.y, start.x + (frame + 1) * d, start.y + d};
}

}  // namespace

POINT VNQCMapWindow::animationPixel(int col, int row) const
{
    const int hs = hexSize();
    return POINT{hs * (col - view_->originCol) + ((row & 1) ? hs / 2 : 0), (row - view_->originRow) * (3 * hs / 4)};
}

bool VNQCMapWindow::showHexForAnimation(int col, int row)
{
    if (isHexVisible(col, row)) return true;
    VNQCGame* game = theGame();
    if (!game->options().flag(OptMovingFight)) return false;
    centerOnHex(col, row, 1);
    mayPresent_ = 0;  // the centring lets presents through again
    return true;
}

void VNQCMapWindow::presentFrame()
{
    updateDirectDraw(1);
    ++counters_.animationFrames;
}

void VNQCMapWindow::redrawHexInPlace(int col, int row)
{
    VNQCGame* game = theGame();
    if (game->dirtyHexes()) game->dirtyHexes()->set(col, row);
    const POINT p = animationPixel(col, row);
    drawPictureHex(p.x, p.y, col, row);
    drawHexLayers(p.x, p.y, col, row);
}

void VNQCMapWindow::playAnimationSound(int slot)
{
    VNQCGame* game = theGame();
    if (game && game->options().flag(OptPlaySE) && soundPlayer_) soundPlayer_(slot);
}

void VNQCMapWindow::OnNotifyBlink(int col, int row)
{
    VNQCGame* game = theGame();
    if (!game || !view_ || !display_ || !game->isOnMap(col, row)) return;
    if (!isHexVisible(col, row)) centerOnHex(col, row, 0);
    lock("OnNotifyBlink");
    ScopeExit done([this] {
        mayPresent_ = 1;
        unlock("OnNotifyBlink");
    });
    mayPresent_ = 0;
    FramePacer pacer;
    for (int step = 0; step < 4; ++step) {
        if (step % 2 == 0) {
            game->setHexFlags(col, row, HexMarkBlink);
        } else {
            game->clearHexFlags(col, row, HexMarkBlink);
        }
        drawHex(col, row, 1);
        presentFrame();
        if (step < 3) pacer.pause(kAnimationFrameMs);
    }
}

void VNQCMapWindow::OnNotifyDestroyTroopAnim(int col, int row, int list, int index)
{
    VNQCGame* game = theGame();
    if (!game || !game->isOnMap(col, row)) return;
    if (!view_ || !display_) {
        game->markDestroyedTroopHex(col, row, list, index);
        return;
    }
    lock("OnNotifyDestroyTroopAnim");
    ScopeExit done([this] {
        mayPresent_ = 1;
        unlock("OnNotifyDestroyTroopAnim");
    });
    if (!showHexForAnimation(col, row)) {
        // Not shown, but the troop is gone all the same.
        game->markDestroyedTroopHex(col, row, list, index);
        return;
    }
    playAnimationSound(SoundDestroy);
    mayPresent_ = 0;
    FramePacer pacer;
    const int d = hexSize();
    const POINT p = animationPixel(col, row);
    // The square as it was: the frames also cover the corners of the
    // neighbours, which the hex's own redraw does not reach.
    grabFromBack(0, 0, SurfSavedBomb, RECT{p.x, p.y, p.x + d, p.y + d});
    for (int frame = 0; frame < kFrames; ++frame) {
        if (frame == 2) {
            game->markDestroyedTroopHex(col, row, list, index);
            redrawHexInPlace(col, row);
        }
        blitToBack(p.x, p.y, SurfExplosion, explosionFrame(d, true, frame));
        presentFrame();
        pacer.pause(kAnimationFrameMs);
    }
    blitToBack(p.x, p.y, SurfSavedBomb, RECT{0, 0, d, d});
    redrawHexInPlace(col, row);
    presentFrame();
}

void VNQCMapWindow::bombAnimation(int col, int row, int sound, int large, int soundSlot)
{
    VNQCGame* game = theGame();
    if (!game || !view_ || !display_ || !game->isOnMap(col, row)) return;
    lock("OnNotifyBombAnim");
    ScopeExit done([this] {
        mayPresent_ = 1;
        unlock("OnNotifyBombAnim");
    });
    if (!showHexForAnimation(col, row)) return;
    mayPresent_ = 0;
    FramePacer pacer;
    const int d = hexSize();
    const POINT p = animationPixel(col, row);
    grabFromBack(0, 0, SurfSavedBomb, RECT{p.x, p.y, p.x + d, p.y + d});
    if (sound == 1) playAnimationSound(soundSlot);
    for (int frame = 0; frame < kFrames; ++frame) {
        blitToBack(p.x, p.y, SurfSavedBomb, RECT{0, 0, d, d});
        blitToBack(p.x, p.y, SurfExplosion, explosionFrame(d, large != 0, frame));
        presentFrame();
        pacer.pause(large ? kAnimationFrameMs : kSmallBlastFrameMs);
    }
    blitToBack(p.x, p.y, SurfSavedBomb, RECT{0, 0, d, d});
    if (game->dirtyHexes()) game->dirtyHexes()->set(col, row);
    drawHex(col, row, 1);
    presentFrame();
}

void VNQCMapWindow::OnNotifyBombAnim(int col, int row, int sound, int large)
{
    bombAnimation(col, row, sound, large, SoundBomb);
}

void VNQCMapWindow::OnNotifyBombAnimByMeltDown(int col, int row, int sound, int large)
{
    bombAnimation(col, row, sound, large, SoundDestroy);
}

void VNQCMapWindow::OnNotifyAttackAnim(int col1, int row1, int col2, int row2)
{
    VNQCGame* game = theGame();
    if (!game || !view_ || !display_) return;
    const bool first = col1 != kNoHex && game->isOnMap(col1, row1);
    const bool second = col2 != kNoHex && game->isOnMap(col2, row2);
    lock("OnNotifyAttackAnim");
    ScopeExit done([this] {
        mayPresent_ = 1;
        unlock("OnNotifyAttackAnim");
    });
    if (first && !isHexVisible(col1, row1)) {
        showHexForAnimation(col1, row1);
    } else if (second && !isHexVisible(col2, row2)) {
        showHexForAnimation(col2, row2);
    }
    if (!game->options().flag(OptMapOnBombAnim) || (!first && !second)) return;
    mayPresent_ = 0;
    FramePacer pacer;
    const int d = hexSize();
    const struct {
        bool present;
        int col, row, saveX;
    } hexes[2] = {{first, col1, row1, 0}, {second, col2, row2, d}};
    for (const auto& h : hexes)
        if (h.present) redrawHexInPlace(h.col, h.row);
    for (const auto& h : hexes) {
        if (!h.present) continue;
        const POINT p = animationPixel(h.col, h.row);
        grabFromBack(h.saveX, 0, SurfSavedAttack, RECT{p.x, p.y, p.x + d, p.y + d});
    }
    for (int frame = 0; frame < kFrames; ++frame) {
        for (const auto& h : hexes) {
            if (!h.present) continue;
            const POINT p = animationPixel(h.col, h.row);
            blitToBack(p.x, p.y, SurfSavedAttack, RECT{h.saveX, 0, h.saveX + d, d});
            blitToBack(p.x, p.y, SurfExplosion, explosionFrame(d, false, frame));
        }
        presentFrame();
        pacer.pause(kSmallBlastFrameMs);
    }
    for (const auto& h : hexes) {
        if (!h.present) continue;
        const POINT p = animationPixel(h.col, h.row);
        blitToBack(p.x, p.y, SurfSavedAttack, RECT{h.saveX, 0, h.saveX + d, d});
    }
    for (const auto& h : hexes)
        if (h.present) redrawHexInPlace(h.col, h.row);
    presentFrame();
}

void VNQCMapWindow::OnNotifyMegaAttackAnim(int col, int row)
{
    VNQCGame* game = theGame();
    if (!game || !view_ || !display_ || !game->isOnMap(col, row)) return;
    lock("OnNotifyMegaAttackAnim");
    ScopeExit done([this] {
        mayPresent_ = 1;
        unlock("OnNotifyMegaAttackAnim");
    });
    if (!showHexForAnimation(col, row)) return;
    mayPresent_ = 0;
    FramePacer pacer;
    const int d = hexSize();
    // The centre and its neighbours on the map, each with its saved square.
    struct Hex {
        int col, row, saveX;
    };
    std::vector<Hex> hexes{{col, row, 0}};
    for (int i = 0; i < 6; ++i) {
        HexPoint n{};
        hexNeighbour(n, col, row, i, game->mapWidth(), game->mapHeight());
        if (n.col >= 0) hexes.push_back({n.col, n.row, (i + 1) * d});
    }
    for (const Hex& h : hexes) {
        const POINT p = animationPixel(h.col, h.row);
        grabFromBack(h.saveX, 0, SurfSavedMegaAttack, RECT{p.x, p.y, p.x + d, p.y + d});
    }
    playAnimationSound(SoundMegaAttack);
    for (int frame = 0; frame < kFrames; ++frame) {
        for (const Hex& h : hexes) {
            const POINT p = animationPixel(h.col, h.row);
            blitToBack(p.x, p.y, SurfSavedMegaAttack, RECT{h.saveX, 0, h.saveX + d, d});
        }
        for (const Hex& h : hexes) {
            const POINT p = animationPixel(h.col, h.row);
            blitToBack(p.x, p.y, SurfMegaAttack, RECT{frame * d, 0, (frame + 1) * d, d});
        }
        presentFrame();
        pacer.pause(kAnimationFrameMs);
    }
    // The seven squares as they were. Redrawn one by one, the hexes would
    // paint over what the hexes below them draw past their top edges (a
    // border line); what the blast changed of the game the rules redraw
    // next, and the next redraw of the map takes the seven hexes anew.
    for (const Hex& h : hexes) {
        const POINT p = animationPixel(h.col, h.row);
        blitToBack(p.x, p.y, SurfSavedMegaAttack, RECT{h.saveX, 0, h.saveX + d, d});
        if (game->dirtyHexes()) game->dirtyHexes()->set(h.col, h.row);
    }
    presentFrame();
}

void VNQCMapWindow::OnNotifyLevelEffectAnim(const LevelEffect* effect, ktCEvent* event)
{
    // The poster waits on the event without a time-out: it is set on
    // every path.
    ScopeExit release([event] {
        if (event) event->set();
    });
    VNQCGame* game = theGame();
    if (!effect || !game || !view_ || !display_ || !game->isOnMap(effect->col, effect->row)) return;
    const bool mapList = effect->list >= 0 && effect->list < VNQCGame::kMapLists;
    const bool reserveList = effect->list >= 100 && effect->list < 100 + VNQCGame::kReserveLists;
    if ((!mapList && !reserveList) || effect->index < 0 || effect->index >= game->troopCount(effect->list)) return;
    lock("OnNotifyLevelEffectAnim");
    ScopeExit done([this] {
        mayPresent_ = 1;
        unlock("OnNotifyLevelEffectAnim");
    });
    if (!showHexForAnimation(effect->col, effect->row)) return;
    mayPresent_ = 0;
    FramePacer pacer;
    const bool rose = effect->rose == 1;
    playAnimationSound(rose ? SoundLevelUp : SoundLevelDown);
    const int d = hexSize();
    const POINT p = animationPixel(effect->col, effect->row);
    const int top = rose ? p.y - 8 : p.y;
    const int arrowX = rose ? 0 : d;
    // The map as it was beside the frames' copy: the troop drawn alone
    // for the frames is not what the map shows afterwards.
    grabFromBack(d, 0, SurfSavedAttack, RECT{p.x, top, p.x + d, top + d + 8});
    drawTroopSymbol(p.x, p.y, effect->list, effect->index, 0);
    grabFromBack(0, 0, SurfSavedAttack, RECT{p.x, top, p.x + d, top + d + 8});
    for (int i = 0; i < kFrames; ++i) {
        const int offset = rose ? 7 - i : i;
        blitToBack(p.x, top, SurfSavedAttack, RECT{0, 0, d, d + 8});
        blitToBack(p.x, top + offset, SurfLevelArrows, RECT{arrowX, 0, arrowX + d, d});
        presentFrame();
        pacer.pause(kLevelArrowFrameMs);
    }
    blitToBack(p.x, top, SurfSavedAttack, RECT{d, 0, 2 * d, d + 8});
    redrawHexInPlace(effect->col, effect->row);
    presentFrame();
}

// From another thread the record and its event go in one block that the
// window may still read after a waiter gave up (the game closing): the
// block is then left to the process rather than freed under its feet.
void VNQCMapWindow::showLevelEffect(const LevelEffect& effect, bool wait)
{
    if (!hwnd) return;
    if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId()) {
        OnNotifyLevelEffectAnim(&effect, nullptr);
        return;
    }
    if (!wait) return;
    struct Request {
        LevelEffect effect;
        ktCEvent done{0, true};
    };
    auto* request = new Request{effect};
    if (!PostMessageA(hwnd, WMUS_NOTIFY_LEVEL_EFFECT, reinterpret_cast<WPARAM>(&request->effect),
                      reinterpret_cast<LPARAM>(&request->done))) {
        delete request;
        return;
    }
    constexpr DWORD kWaitSlice = 500;
    VNQCGame* game = theGame();
    while (WaitForSingleObject(request->done.event, kWaitSlice) == WAIT_TIMEOUT)
        if (!game || game->isPhaseThreadStopping() || !IsWindow(hwnd)) return;
    delete request;
}

void VNQCMapWindow::OnNotifyUpdatePosMap(int col, int row)
{
    VNQCGame* game = theGame();
    if (!game || !display_ || !game->isOnMap(col, row)) return;
    mayPresent_ = 0;
    lock("OnNotifyUpdatePosMap");
    ScopeExit done([this] {
        unlock("OnNotifyUpdatePosMap");
        mayPresent_ = 1;
    });
    if (game->dirtyHexes()) game->dirtyHexes()->set(col, row);
    drawHex(col, row, 1);
    updateDirectDraw(1);
}
