// The move on the map: the hexes of a walked path that the viewing country
// sees, shown hop by hop with the moving troop's mark. Each hop redraws the
// hex the mark leaves and the hex it reaches, and takes at least the hop
// pacing, so that a move looks the same on a fast and on a slow machine.
#include "game/data/game.h"
#include "game/data/gameoptions.h"
#include "game/rules/commandsession.h"
#include "game/rules/windowservices.h"

#include <mmsystem.h>

#include <atomic>

namespace {

// TroopMoveAnim: 0 every shown hex, 1 every second one, 2 only the first.
constexpr int kEveryHex = 0;
constexpr int kEverySecondHex = 1;

std::atomic<int> defaultHopPacing{VNQCCommandSession::kMoveHopMs};

}  // namespace

void VNQCCommandSession::setDefaultHopPacing(int ms) { defaultHopPacing = ms < 0 ? 0 : ms; }

int VNQCCommandSession::initialHopPacing() { return defaultHopPacing; }

void VNQCCommandSession::showMoveAlongPath(const std::vector<HexPoint>& path, int sound, int command)
{
    if (path.empty()) return;
    const int viewer = game_.progress().viewingCountry;
    const auto visible = [&](HexPoint h) {
        if (!game_.isOnMap(h.col, h.row)) return false;
        return viewer > 7 || viewer < 0 || game_.canCountrySeeTroopAt(viewer, selectedList_, selectedIndex_, h.col, h.row);
    };
    const int mode = command == CommandRoad ? kEveryHex : game_.options().value(OptTroopMoveAnim);
    VNQCHexBitSet* dirty = game_.dirtyHexes();
    std::vector<HexPoint> shown;
    int seen = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        const HexPoint h = path[i];
        if (!visible(h)) continue;
        const bool last = i + 1 == path.size();
        bool take = last;
        if (mode == kEveryHex) take = true;
        else if (mode == kEverySecondHex) take = take || seen % 2 == 0 || (dirty && dirty->test(h.col, h.row));
        else take = take || i == 0;
        ++seen;
        if (take) shown.push_back(h);
    }
    for (HexPoint h : shown)
        if (dirty) dirty->set(h.col, h.row);
    if (!shown.empty()) animateTroopMove(shown, sound, true);
    windows_.requestRedraw(nullptr);
}

void VNQCCommandSession::animateTroopMove(const std::vector<HexPoint>& points, int sound, bool keepMark)
{
    if (points.empty()) return;
    const std::uint16_t mark = game_.progress().phase == PhaseMissile ? DisplayMissileMark : DisplayLegStart;
    VNQCHexBitSet* dirty = game_.dirtyHexes();
    const auto redraw = [&](HexPoint h) {
        if (dirty) dirty->set(h.col, h.row);
        windows_.redrawHex(h.col, h.row);
    };
    if (game_.options().flag(OptPlaySE) && !windows_.isSoundPlaying(sound + 2)) windows_.playSound(sound + 2);
    // Each hop moves the mark onto point k; with every hex shown the first
    // point is the troop's own hex, where the mark already stands.
    const size_t first = game_.options().value(OptTroopMoveAnim) == kEveryHex ? 1 : 0;
    for (size_t k = first; k < points.size(); ++k) {
        const DWORD began = timeGetTime();
        if (k > 0) {
            game_.clearHexFlags(points[k - 1].col, points[k - 1].row, mark);
            redraw(points[k - 1]);
        }
        game_.setHexFlags(points[k].col, points[k].row, mark);
        redraw(points[k]);
        // Without a map window there is nothing to watch and nothing to wait for.
        if (hopPacingMs_ > 0 && windows_.mapWindow()) {
            const DWORD spent = timeGetTime() - began;
            if (spent < static_cast<DWORD>(hopPacingMs_)) Sleep(static_cast<DWORD>(hopPacingMs_) - spent);
        }
    }
    if (!keepMark) {
        const HexPoint last = points.back();
        game_.clearHexFlags(last.col, last.row, mark);
        redraw(last);
    }
}
