#include "game/rules/moverange.h"

#include "game/ai/areamarkers.h"
#include "game/ai/thinkmap.h"
#include "game/data/game.h"
#include "game/data/hexoccupancy.h"
#include "game/data/rulenumbers.h"
#include "game/rules/scratchvectors.h"
#include "game/rules/weaponrange.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <mutex>

// ---- The queue ----

template <typename Entry>
VNQCFifo<Entry>::VNQCFifo() : entries_(takeScratchVector<Entry>())
{
    const size_t capacity = std::max<size_t>(kInitialCapacity, std::bit_floor(entries_.capacity()));
    entries_.resize(capacity);
    mask_ = static_cast<int>(capacity) - 1;
}

template <typename Entry>
VNQCFifo<Entry>::~VNQCFifo()
{
    giveBackScratchVector(entries_);
}

template <typename Entry>
void VNQCFifo<Entry>::grow()
{
    write_ = growRing(entries_, read_);
    read_ = 0;
    mask_ = static_cast<int>(entries_.size()) - 1;
}

template class VNQCFifo<HexPoint>;

// ---- Construction ----

namespace {

constexpr int kInfantryGroup = 3;
// Terrain codes a torpedo runs through.
constexpr int kTorpedoTerrains[] = {29, 30, 39, 40, 49, 57};
constexpr std::uint16_t kNotStandingFlags = TroopInProduction | kOffMapFlags;

enum Relation { RelationOwn, RelationAllied, RelationEnemy };

// Sets flag on the hexes around (col, row). Thousands of troops a search:
// inside the map's edge the six are found by their index.
void markNeighbours(std::uint32_t* flags, int col, int row, int width, int height, std::uint32_t flag)
{
    if (col > 0 && row > 0 && col < width - 1 && row < height - 1) {
        // Odd rows sit half a hex to the right of the rows above and below.
        const int i = col + row * width;
        const int odd = row & 1;
        flags[i - 1] |= flag;
        flags[i + 1] |= flag;
        flags[i - width - 1 + odd] |= flag;
        flags[i - width + odd] |= flag;
        flags[i + width - 1 + odd] |= flag;
        flags[i + width + odd] |= flag;
        return;
    }
    for (int d = 0; d < 6; ++d) {
        HexPoint n{};
        if (hexNeighbour(n, col, row, d, width, height).col >= 0) flags[n.col + n.row * width] |= flag;
    }
}

// The search's neighbour order: W, E, NW, SW, NE, SE.
constexpr int kSearchOrder[6] = {0, 3, 5, 1, 4, 2};

// The per-hex arrays of a finished range, laid out for a map of width x
// height, with the hexes that may still hold its values. The computer
// player builds thousands of ranges a turn, most of them over a small part
// of the map: a range that takes these clears what the last one touched,
// not the whole map.
struct KeptArrays {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> costBytes, directionMasks, openSides;
    std::vector<std::uint32_t> flags;
    std::vector<std::int32_t> normal, alternative;
    std::vector<int> ring;
    std::vector<std::uint32_t> packed;
    // By TouchedArray: x0, y0, x1, y1.
    int touched[6][4];
};

struct KeptArraysPool {
    std::mutex lock;
    std::vector<KeptArrays> spare;
};

// Shared by every thread and never destroyed, like the scratch arrays. The
// computer player keeps the ranges of its last troops (48 on the largest
// map) and lets them all go when its turn ends: the next country's ranges
// would lay out and clear new arrays over the whole map unless about as
// many are kept. What the pool holds is bounded by hexes, not by count, so
// a small map keeps more.
constexpr size_t kMaxKeptArrays = 256;
constexpr size_t kMaxKeptHexes = size_t{4} << 20;

KeptArraysPool& keptArraysPool()
{
    static KeptArraysPool* const pool = new KeptArraysPool();
    return *pool;
}

}  // namespace

VNQCMoveRange::VNQCMoveRange(VNQCGame& game, int country, int troop) : game_(game)
{
    reset();
    country_ = country;
    troop_ = troop;
    const TroopRecord& t = game.troop(country, troop);
    addStartHex(t.col, t.row, false);
    if (const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId)) {
        movementType_ = type->movementType;
        layer_ = type->layer();
        targetClass_ = type->targetClass();
        boardingType_ = type->boardingMask;
        stealthCap_ = game.rule(RuleFogOfWar) ? type->stealthRank : 0;
    }
}

VNQCMoveRange VNQCMoveRange::fromPosition(VNQCGame& game, int country, int col, int row, int movementType, int layer)
{
    VNQCMoveRange range(game, country, col, row, movementType, layer);
    return range;
}

VNQCMoveRange::VNQCMoveRange(VNQCGame& game, int country, int col, int row, int movementType, int layer)
    : game_(game)
{
    reset();
    country_ = country;
    addStartHex(col, row, false);
    movementType_ = movementType;
    layer_ = layer;
    targetClass_ = layer;
}

void VNQCMoveRange::reset()
{
    release();
    country_ = 0;
    troop_ = -1;
    points_ = 0;
    movementType_ = 0;
    mode_ = 0;
    boardingType_ = 0;
    stealthCap_ = 0;
    layer_ = 0;
    targetClass_ = 0;
    std::fill(std::begin(starts_), std::end(starts_), HexPoint{0, 0});
    startCount_ = 0;
    markUnits_ = false;
    spareTarget_ = true;
    secondPass_ = false;
    avoidMinefields_ = false;
    thinkMapFilter_ = false;
    marksInWindowOnly_ = false;
    targetCol_ = -1;
    targetRow_ = -1;
}

int VNQCMoveRange::addStartHex(int col, int row, bool append)
{
    if (!append) startCount_ = 0;
    if (startCount_ < kMaxStartHexes) starts_[startCount_++] = {col, row};
    return startCount_;
}

const UnitTypeRecord* VNQCMoveRange::moverType() const
{
    if (troop_ < 0) return nullptr;
    return game_.masterData().unitType(game_.troop(country_, troop_).unitTypeId);
}

// ---- compute ----
void VNQCMoveRange::compute() { compute(nullptr); }

void VNQCMoveRange::compute(KeptSearch* kept)
{
    width_ = game_.mapWidth();
    height_ = game_.mapHeight();
    stacking_ = game_.rule(RuleStacking) != 0;
    takeArrays();
    for (int i = 0; i < startCount_; ++i)
        if (onMap(starts_[i].col, starts_[i].row)) flags_[index(starts_[i].col, starts_[i].row)] |= MoveStartHex;
    std::uint8_t plain[256];
    std::uint8_t roaded[256];
    if (mode_ != 1) game_.terrainMoveTables(movementType_, plain, roaded);
    limit_ = points_;
    chooseWindow(plain, roaded);
    // The cost bytes and flags of the window (the start hexes are in it);
    // the rest is touched where it is written.
    if (window_.x1 >= 0) {
        touched_[TouchedCostBytes] = window_;
        touched_[TouchedFlags] = window_;
    }
    fillCostBytes(plain, roaded);
    if (markUnits_) markUnitsAndZones();
    if (kept) {
        kept->reused_ = keptSearchFits(*kept) && searchInputDigest(kept->region_) == kept->digest_;
        if (kept->reused_) {
            restoreSearch(*kept);
            return;
        }
    }
    const int points = limit_;
    search(0);
    computed_ = true;
    if (secondPass_) {
        // The safe pass refuses the hexes of interception areas and known
        // minefields. With none in the search's box, and the budget not cut
        // to a target's cost, it would search the same words with the same
        // budget: its costs are the normal ones.
        if (!(boxFlagsSeen_ & (MoveInterceptArea | MoveKnownMinefield)) && limit_ == points) {
            const Window& reached = touched_[TouchedNormal];
            for (int row = reached.y0; row <= reached.y1; ++row)
                std::copy(normal_.begin() + index(reached.x0, row), normal_.begin() + index(reached.x1, row) + 1,
                          alternative_.begin() + index(reached.x0, row));
            touched_[TouchedAlternative] = reached;
        } else {
            search(1);
        }
        hasAlternative_ = true;
    }
    if (kept) keepSearch(*kept);
}

// ---- Keeping a search ----

namespace {

// A 64-bit digest of words, mixed well enough that two different inputs
// share one only by chance (about one in 2^64).
class InputDigest {
public:
    void word(std::uint64_t v)
    {
        v *= 0x87C37B91114253D5ull;
        v = std::rotl(v, 31);
        v *= 0x4CF5AD432745937Full;
        h_ ^= v;
        h_ = std::rotl(h_, 27) * 5 + 0x52DCE729;
        ++words_;
    }
    std::uint64_t value() const
    {
        std::uint64_t h = h_ ^ words_;
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        return h;
    }

private:
    std::uint64_t h_ = 0x9E3779B97F4A7C15ull;
    std::uint64_t words_ = 0;
};

bool sameWindow(int ax0, int ay0, int ax1, int ay1, int bx0, int by0, int bx1, int by1)
{
    return ax0 == bx0 && ay0 == by0 && ax1 == bx1 && ay1 == by1;
}

}  // namespace

std::uint64_t VNQCMoveRange::searchInputDigest(const Window& region) const
{
    // The flag bits the search reads: the refused hexes of the safe pass,
    // an enemy in the mover's layer, an effective zone of control.
    const std::uint32_t read = MoveInterceptArea | MoveKnownMinefield | MoveEnemyAnyLayer | MoveZoneEffective |
                               (stacking_ ? MoveEnemyUnit << layer_ : 0u);
    InputDigest d;
    for (int row = region.y0; row <= region.y1; ++row) {
        const int from = index(region.x0, row);
        const int n = region.x1 - region.x0 + 1;
        const std::uint8_t* bytes = costBytes_.data() + from;
        const std::uint8_t* masks = directionMasks_.data() + from;
        const std::uint8_t* open = openSides_.data() + from;
        const std::uint32_t* flags = flags_.data() + from;
        for (int c = 0; c < n; ++c)
            d.word(std::uint64_t{bytes[c]} | std::uint64_t{masks[c]} << 8 | std::uint64_t{open[c]} << 16 |
                   std::uint64_t{flags[c] & read} << 32);
    }
    return d.value();
}

bool VNQCMoveRange::keptSearchFits(const KeptSearch& kept) const
{
    if (kept.empty() || kept.width_ != width_ || kept.height_ != height_ || kept.points_ != points_ ||
        kept.reachHexes_ != reachHexes_ || kept.layer_ != layer_ || kept.targetCol_ != targetCol_ ||
        kept.targetRow_ != targetRow_ || kept.mode_ != mode_ || kept.stacking_ != stacking_ ||
        kept.secondPass_ != secondPass_ || static_cast<int>(kept.starts_.size()) != startCount_)
        return false;
    for (int i = 0; i < startCount_; ++i)
        if (kept.starts_[i].col != starts_[i].col || kept.starts_[i].row != starts_[i].row) return false;
    return true;
}

void VNQCMoveRange::keepSearch(KeptSearch& kept) const
{
    kept.filled_ = false;
    kept.costs_.clear();
    // The reached hexes of both passes, and one more all round.
    const Window& a = touched_[TouchedNormal];
    const Window& b = touched_[TouchedAlternative];
    if (a.x1 < 0) return;
    Window reached = a;
    if (hasAlternative_ && b.x1 >= 0)
        reached = {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
    kept.region_ = {std::max(0, reached.x0 - 1), std::max(0, reached.y0 - 1), std::min(width_ - 1, reached.x1 + 1),
                    std::min(height_ - 1, reached.y1 + 1)};
    kept.digest_ = searchInputDigest(kept.region_);
    kept.width_ = width_;
    kept.height_ = height_;
    kept.points_ = points_;
    kept.reachHexes_ = reachHexes_;
    kept.layer_ = layer_;
    kept.targetCol_ = targetCol_;
    kept.targetRow_ = targetRow_;
    kept.mode_ = mode_;
    kept.stacking_ = stacking_;
    kept.secondPass_ = secondPass_;
    kept.starts_.assign(starts_, starts_ + startCount_);
    kept.limit_ = limit_;
    kept.boxFlagsSeen_ = boxFlagsSeen_;
    kept.hasAlternative_ = hasAlternative_;
    kept.normal_ = a;
    kept.alternative_ = hasAlternative_ ? b : Window{0, 0, -1, -1};
    for (const auto& [w, costs] : {std::pair{kept.normal_, &normal_}, std::pair{kept.alternative_, &alternative_}})
        for (int row = w.y0; row <= w.y1; ++row)
            kept.costs_.insert(kept.costs_.end(), costs->begin() + index(w.x0, row), costs->begin() + index(w.x1, row) + 1);
    kept.filled_ = true;
}

void VNQCMoveRange::restoreSearch(const KeptSearch& kept)
{
    // The arrays come cleared (takeArrays): only the reached hexes are written.
    const std::int32_t* from = kept.costs_.data();
    for (const auto& [w, costs] : {std::pair{kept.normal_, &normal_}, std::pair{kept.alternative_, &alternative_}}) {
        for (int row = w.y0; row <= w.y1; ++row) {
            const int n = w.x1 - w.x0 + 1;
            std::memcpy(costs->data() + index(w.x0, row), from, sizeof(std::int32_t) * n);
            from += n;
        }
    }
    touched_[TouchedNormal] = kept.normal_;
    touched_[TouchedAlternative] = kept.alternative_;
    limit_ = kept.limit_;
    boxFlagsSeen_ = kept.boxFlagsSeen_;
    computed_ = true;
    hasAlternative_ = kept.hasAlternative_;
}

bool VNQCMoveRange::sameResult(const VNQCMoveRange& other) const
{
    return width_ == other.width_ && height_ == other.height_ && computed_ == other.computed_ &&
           hasAlternative_ == other.hasAlternative_ && limit_ == other.limit_ && reachHexes_ == other.reachHexes_ &&
           sameWindow(window_.x0, window_.y0, window_.x1, window_.y1, other.window_.x0, other.window_.y0,
                      other.window_.x1, other.window_.y1) &&
           costBytes_ == other.costBytes_ && flags_ == other.flags_ && directionMasks_ == other.directionMasks_ &&
           openSides_ == other.openSides_ && normal_ == other.normal_ && alternative_ == other.alternative_;
}

void VNQCMoveRange::takeArrays()
{
    const size_t hexes = static_cast<size_t>(width_) * height_;
    const bool laidOut = costBytes_.size() == hexes && flags_.size() == hexes && normal_.size() == hexes &&
                         alternative_.size() == hexes && directionMasks_.size() == hexes && openSides_.size() == hexes;
    if (!laidOut) {
        release();
        KeptArraysPool& pool = keptArraysPool();
        KeptArrays kept;
        {
            std::lock_guard<std::mutex> hold(pool.lock);
            // One laid out for this map's size, else any (its blocks are reused).
            for (size_t k = pool.spare.size(); k-- > 0;)
                if (pool.spare[k].width == width_ && pool.spare[k].height == height_) {
                    std::swap(pool.spare[k], pool.spare.back());
                    break;
                }
            if (!pool.spare.empty()) {
                kept = std::move(pool.spare.back());
                pool.spare.pop_back();
            }
        }
        costBytes_ = std::move(kept.costBytes);
        directionMasks_ = std::move(kept.directionMasks);
        openSides_ = std::move(kept.openSides);
        flags_ = std::move(kept.flags);
        normal_ = std::move(kept.normal);
        alternative_ = std::move(kept.alternative);
        ring_ = std::move(kept.ring);
        packed_ = std::move(kept.packed);
        if (kept.width == width_ && kept.height == height_ && costBytes_.size() == hexes) {
            for (int k = 0; k < kTouchedArrays; ++k)
                touched_[k] = {kept.touched[k][0], kept.touched[k][1], kept.touched[k][2], kept.touched[k][3]};
        } else {
            costBytes_.assign(hexes, 0);
            flags_.assign(hexes, 0);
            directionMasks_.assign(hexes, 0xFF);
            openSides_.assign(hexes, 0x3F);
            normal_.assign(hexes, -1);
            alternative_.assign(hexes, -1);
            for (Window& w : touched_) w = {0, 0, -1, -1};
        }
    }
    // Back to the clear values where an earlier build wrote.
    const auto clear = [&](auto& array, TouchedArray which, auto value) {
        const Window& w = touched_[which];
        for (int row = w.y0; row <= w.y1; ++row)
            std::fill(array.begin() + (w.x0 + row * width_), array.begin() + (w.x1 + 1 + row * width_), value);
        touched_[which] = {0, 0, -1, -1};
    };
    clear(costBytes_, TouchedCostBytes, std::uint8_t{0});
    clear(flags_, TouchedFlags, std::uint32_t{0});
    clear(directionMasks_, TouchedMasks, std::uint8_t{0xFF});
    clear(openSides_, TouchedSides, std::uint8_t{0x3F});
    clear(normal_, TouchedNormal, std::int32_t{-1});
    clear(alternative_, TouchedAlternative, std::int32_t{-1});
    computed_ = false;
    hasAlternative_ = false;
}

void VNQCMoveRange::touch(TouchedArray array, int col, int row, int radius)
{
    widen(touched_[array], around(col, row, radius));
}

VNQCMoveRange::Window VNQCMoveRange::around(int col, int row, int radius) const
{
    // A hex within radius steps lies within radius columns and rows.
    return {std::max(0, col - radius), std::max(0, row - radius), std::min(width_ - 1, col + radius),
            std::min(height_ - 1, row + radius)};
}

void VNQCMoveRange::widen(Window& box, const Window& by)
{
    if (box.x1 < 0) {
        box = by;
        return;
    }
    box = {std::min(box.x0, by.x0), std::min(box.y0, by.y0), std::max(box.x1, by.x1), std::max(box.y1, by.y1)};
}

void VNQCMoveRange::chooseWindow(const std::uint8_t (&plain)[256], const std::uint8_t (&roaded)[256])
{
    // No path of k steps costs less than k times the cheapest step, so the
    // budget reaches no further than that many columns or rows from a start.
    int cheapest = 1;
    if (mode_ != 1) {
        cheapest = 0;
        for (int t = 0; t < 256; ++t)
            for (int step : {plain[t], roaded[t]})
                if (step > 0 && (cheapest == 0 || step < cheapest)) cheapest = step;
    }
    reachHexes_ = cheapest == 0 ? 0 : std::max(limit_, 0) / cheapest;
    const Window starts = startBounds();
    int x0 = starts.x0, y0 = starts.y0, x1 = starts.x1, y1 = starts.y1;
    if (x1 < 0) {
        window_ = {0, 0, -1, -1};
        return;
    }
    // One hex more all round: the hexes next to every reachable one (where
    // a move's zone of control or closed side is asked about) are worked out too.
    const int margin = std::min(reachHexes_, std::max(width_, height_)) + 1;
    window_ = {std::max(0, x0 - margin), std::max(0, y0 - margin), std::min(width_ - 1, x1 + margin),
               std::min(height_ - 1, y1 + margin)};
}

VNQCMoveRange::Window VNQCMoveRange::startBounds() const
{
    Window box{width_, height_, -1, -1};
    for (int i = 0; i < startCount_; ++i) {
        if (!onMap(starts_[i].col, starts_[i].row)) continue;
        box.x0 = std::min(box.x0, starts_[i].col);
        box.x1 = std::max(box.x1, starts_[i].col);
        box.y0 = std::min(box.y0, starts_[i].row);
        box.y1 = std::max(box.y1, starts_[i].row);
    }
    return box;
}

bool VNQCMoveRange::nearWindow(int col, int row, int distance) const
{
    return col >= window_.x0 - distance && col <= window_.x1 + distance && row >= window_.y0 - distance &&
           row <= window_.y1 + distance;
}

namespace {

// What a range reads of the cells alone, worked out once for a revision of
// the map's cells (see VNQCGame::hexRevision): the step into each hex for
// one movement class, and the hexes where more than the step is read
// (closed borders, known minefields, battle marks). The computer player
// builds thousands of ranges a turn over the same cells; a write hands the
// cells out for writing first, and the next range works its table out again.
// The game, the revision of its cells and the map's size a table holds for.
struct HexTableKey {
    const VNQCGame* game = nullptr;
    std::uint64_t revision = 0;
    int width = 0, height = 0;

    static HexTableKey of(const VNQCGame& game)
    {
        return {&game, game.hexRevision(), game.mapWidth(), game.mapHeight()};
    }
    bool operator==(const HexTableKey&) const = default;
};

struct HexStepTable {
    HexTableKey key;
    std::uint8_t steps[2][256]{};
    // By hex, col + row x width.
    std::vector<std::uint8_t> step;
};

struct HexSpecials {
    HexTableKey key;
    // The columns of row r's special hexes: cols[rowStart[r] .. rowStart[r + 1]).
    std::vector<int> rowStart;
    std::vector<std::uint16_t> cols;
};

bool isSpecialHex(const HexCell& cell)
{
    return (cell.borders[0] | cell.borders[1] | cell.borders[2] | cell.marks13 | cell.marks15 | cell.minesKnownBy) != 0;
}

struct HexTableCache {
    std::mutex lock;
    std::vector<std::shared_ptr<const HexStepTable>> steps;
    std::shared_ptr<const HexSpecials> specials;
};

// Shared by every thread and never destroyed, like the kept arrays.
HexTableCache& hexTableCache()
{
    static HexTableCache* const cache = new HexTableCache();
    return *cache;
}

// The tables of as many movement classes as a turn uses, and one more map's.
constexpr size_t kMaxStepTables = 64;

std::shared_ptr<const HexStepTable> stepTableFor(const VNQCGame& game, const std::uint8_t (&steps)[2][256])
{
    const HexTableKey key = HexTableKey::of(game);
    const int width = key.width, height = key.height;
    HexTableCache& cache = hexTableCache();
    std::lock_guard<std::mutex> hold(cache.lock);
    for (const auto& table : cache.steps)
        if (table->key == key && std::memcmp(table->steps, steps, sizeof table->steps) == 0) return table;
    auto table = std::make_shared<HexStepTable>();
    table->key = key;
    std::memcpy(table->steps, steps, sizeof table->steps);
    table->step.resize(static_cast<size_t>(width) * height);
    const HexCell* const cells = game.hexLayerA();
    for (int i = 0; i < width * height; ++i) {
        const HexCell& cell = cells[i];
        const int code = (cell.river & 0x3F) == 0 ? cell.terrainType : game.effectiveTerrainType(i % width, i / width);
        table->step[i] = steps[cell.roadMask != 0][code];
    }
    // The tables of older revisions answer no build again.
    std::erase_if(cache.steps, [&](const auto& t) { return t->key.game == &game && t->key.revision != key.revision; });
    if (cache.steps.size() >= kMaxStepTables) cache.steps.erase(cache.steps.begin());
    cache.steps.push_back(table);
    return table;
}

std::shared_ptr<const HexSpecials> specialHexesOf(const VNQCGame& game)
{
    const HexTableKey key = HexTableKey::of(game);
    const int width = key.width, height = key.height;
    HexTableCache& cache = hexTableCache();
    std::lock_guard<std::mutex> hold(cache.lock);
    if (cache.specials && cache.specials->key == key) return cache.specials;
    auto specials = std::make_shared<HexSpecials>();
    specials->key = key;
    specials->rowStart.assign(static_cast<size_t>(height) + 1, 0);
    const HexCell* const cells = game.hexLayerA();
    for (int row = 0; row < height; ++row) {
        specials->rowStart[row] = static_cast<int>(specials->cols.size());
        for (int col = 0; col < width; ++col)
            if (isSpecialHex(cells[col + row * width])) specials->cols.push_back(static_cast<std::uint16_t>(col));
    }
    specials->rowStart[height] = static_cast<int>(specials->cols.size());
    cache.specials = specials;
    return specials;
}

}  // namespace

void VNQCMoveRange::fillCostBytes(const std::uint8_t (&plain)[256], const std::uint8_t (&roaded)[256])
{
    const VNQCGame& game = game_;
    const HexCell* const cells = game.hexLayerA();
    // With the troops marked: hexes of this phase's interception battles
    // and wiped-out commands.
    const unsigned battleMark = markUnits_ && layer_ >= 0 && layer_ < 8 ? 1u << layer_ : 0u;
    const VNQCThinkMap* think = thinkMapFilter_ && mode_ != 1 ? game_.thinkMap() : nullptr;
    // The step by road (row 1) or not, and terrain code: for a torpedo run 1
    // on the water it runs through, road or not.
    std::uint8_t steps[2][256];
    if (mode_ == 1) {
        std::fill(std::begin(steps[0]), std::end(steps[0]), 0);
        for (int code : kTorpedoTerrains) steps[0][code] = 1;
        std::copy(std::begin(steps[0]), std::end(steps[0]), steps[1]);
    } else {
        std::copy(std::begin(plain), std::end(plain), steps[0]);
        std::copy(std::begin(roaded), std::end(roaded), steps[1]);
    }
    // Known minefields of the mover's kind, with the safe map or when the
    // mover keeps off them: marked here, closed after the facility rules
    // (which open a bridge's sides only where its hex can be entered).
    int mineKind = 0;
    if ((secondPass_ || avoidMinefields_) && country_ >= 0 && country_ < kCountryCount) {
        if (layer_ == kGroundLayer) mineKind = MinesLand;
        else if (layer_ == kSeaLayer) mineKind = MinesSea;
    }
    const unsigned knownBit = mineKind != 0 ? 1u << country_ : 0u;
    std::vector<int> mined;
    // Closed borders: a side closed from either hex is closed for both, so
    // the hexes just outside the window close their sides towards it.
    const auto closeSides = [&](int col, int row, int i) {
        if (!(cells[i].borders[0] | cells[i].borders[1] | cells[i].borders[2])) return;
        for (int d = 0; d < 6; ++d) {
            if (game_.isHexSideOpen(col, row, d)) continue;
            openSides_[i] = static_cast<std::uint8_t>(openSides_[i] & ~(1 << d));
            touch(TouchedSides, col, row, 1);
            HexPoint n{};
            if (hexNeighbour(n, col, row, d, width_, height_).col >= 0)
                openSides_[index(n.col, n.row)] &= static_cast<std::uint8_t>(~(1 << ((d + 3) % 6)));
        }
    };
    std::uint8_t* const bytes = costBytes_.data();
    std::uint32_t* const flags = flags_.data();
    const int width = width_;
    if (window_.x1 >= 0) {
        const std::shared_ptr<const HexStepTable> table = stepTableFor(game, steps);
        const std::shared_ptr<const HexSpecials> specials = specialHexesOf(game);
        const int n = window_.x1 - window_.x0 + 1;
        for (int row = window_.y0; row <= window_.y1; ++row) {
            const int from = window_.x0 + row * width;
            std::memcpy(bytes + from, table->step.data() + from, static_cast<size_t>(n));
            if (think) {
                // Most of a map is open: eight open hexes at a time are passed over.
                const std::uint8_t* open = think->openHexRow(row);
                for (int col = window_.x0; col <= window_.x1; ++col) {
                    const unsigned eight = open[col >> 3];
                    if (eight == 0xFF) col |= 7;
                    else if (!((eight >> (col & 7)) & 1)) bytes[col + row * width] = 0;
                }
            }
            // The special hexes of the row inside the window.
            const std::uint16_t* first = specials->cols.data() + specials->rowStart[row];
            const std::uint16_t* last = specials->cols.data() + specials->rowStart[row + 1];
            for (const std::uint16_t* c = std::lower_bound(first, last, window_.x0); c != last && *c <= window_.x1; ++c) {
                const int col = *c, i = col + row * width;
                const HexCell& cell = cells[i];
                std::uint32_t mark = (cell.marks13 | cell.marks15) & battleMark ? MoveInterceptArea : 0u;
                if (cell.mineKind == mineKind && (cell.minesKnownBy & knownBit)) {
                    mark |= MoveKnownMinefield;
                    if (avoidMinefields_) mined.push_back(i);
                }
                if (mark) flags[i] |= mark;
                closeSides(col, row, i);
            }
        }
    }
    // The ring just outside the window (with no window, the corner hex).
    const int bx0 = std::max(0, window_.x0 - 1), by0 = std::max(0, window_.y0 - 1);
    const int bx1 = std::min(width_ - 1, window_.x1 + 1), by1 = std::min(height_ - 1, window_.y1 + 1);
    for (int row = by0; row <= by1; ++row) {
        if (row < window_.y0 || row > window_.y1) {
            for (int col = bx0; col <= bx1; ++col) closeSides(col, row, index(col, row));
        } else {
            if (bx0 < window_.x0) closeSides(bx0, row, index(bx0, row));
            if (bx1 > window_.x1) closeSides(bx1, row, index(bx1, row));
        }
    }
    applyFacilityRules();
    for (int i : mined) bytes[i] = 0;
}

void VNQCMoveRange::applyFacilityRules()
{
    if (const UnitTypeRecord* type = moverType()) {
        const bool closedGround = layer_ == kGroundLayer && type->movementGroup() != kInfantryGroup;
        const bool closedWater = layer_ == kSeaLayer || layer_ == kUnderwaterLayer;
        if (closedGround || closedWater) {
            for (const FacilityRecord& f : game_.facilities()) {
                if (!onMap(f.col, f.row) || !nearWindow(f.col, f.row, 0)) continue;
                const int category = game_.terrainRecord(f.terrainType).category;
                const bool foreign = f.hasOwner() && f.ownerCountry() != country_ && !game_.isAllied(f.ownerCountry(), country_);
                bool closed = false;
                if (category == TerrainBridge) closed = closedGround ? (f.state == 1 || foreign) : foreign;
                else if (category == TerrainDam || category == TerrainShelter) closed = closedGround && f.state == 1;
                if (closed) costBytes_[index(f.col, f.row)] = 0;
            }
        }
    }
    if (layer_ != kGroundLayer) return;
    // Bridges and overlay terrains are crossed along their roads only.
    const std::vector<FacilityRecord>& facilities = game_.facilities();
    for (int n = 0; n < static_cast<int>(facilities.size()); ++n) {
        const FacilityRecord& f = facilities[n];
        if (!onMap(f.col, f.row) || !nearWindow(f.col, f.row, 0)) continue;
        if (game_.terrainRecord(f.terrainType).category != TerrainBridge) continue;
        if (costBytes_[index(f.col, f.row)] > 0) setDirectionMask(f.col, f.row, game_.facilityConnectionMask(n));
    }
    for (const OverlayTerrainRecord& o : game_.overlayTerrains()) {
        if (!onMap(o.col, o.row) || !nearWindow(o.col, o.row, 0)) continue;
        if (costBytes_[index(o.col, o.row)] > 0) setDirectionMask(o.col, o.row, game_.hexConnectionMask(o.col, o.row));
    }
}

// What a build's marks read of each troop's type and of the rules, looked
// up once a build: thousands of troops of a few dozen types are marked.
struct VNQCMoveRange::MarkPass {
    struct TypeMarks {
        int id = -1;
        const UnitTypeRecord* type = nullptr;
        int layer = 0;
        // The type's interception area against the mover's layer; 0 none.
        int intercept = 0;
    };
    static constexpr int kTypeSlots = 256;
    TypeMarks types[kTypeSlots];
    bool zoneOfControl = false;
    bool zoneNeedsWeapon = false;
    bool interception = false;
    bool fogOfWar = false;
    // The hexes whose flags the marks wrote, touched once when all are laid.
    Window marked{0, 0, -1, -1};
};

void VNQCMoveRange::markUnitsAndZones()
{
    // With the marks in the window only, a troop further from it than any
    // type's interception area marks nothing there: most troops of a large
    // map are passed over on their position alone (the test markUnit makes
    // with the troop's own type is the narrower one).
    int farthest = -1;
    if (marksInWindowOnly_) {
        farthest = 1;
        if (layer_ >= 0 && layer_ < kAltitudeLayers) {
            const int* held = game_.heldInterceptionReach();
            farthest = std::max(farthest, held ? held[layer_] : game_.masterData().farthestInterception(layer_));
        }
    }
    MarkPass pass;
    pass.zoneOfControl = game_.rule(RuleZoneOfControl) != 0;
    pass.zoneNeedsWeapon = game_.rule(RuleZoneNeedsWeapon) != 0;
    pass.interception = game_.rule(RuleInterception) != 0 && layer_ >= 0 && layer_ < kAltitudeLayers;
    pass.fogOfWar = game_.rule(RuleFogOfWar) != 0;
    for (int c = 0; c <= kCivilSide; ++c) {
        if (c < kCivilSide && !game_.isTakingPart(c)) continue;
        const int relation = c == country_ ? RelationOwn : game_.isAllied(c, country_) ? RelationAllied : RelationEnemy;
        const int lists[2] = {c, kReserveListBase + c};
        for (int k = 0; k < (c < kCivilSide ? 2 : 1); ++k) {
            const int count = game_.troopCount(lists[k]);
            if (count <= 0) continue;
            // Only an enemy on the map marks an interception area: every
            // other troop marks its hex and the hexes around it alone, and
            // one further than that from the window is passed over here.
            const bool marksArea = relation == RelationEnemy && !isReserveList(lists[k]);
            const int reach = farthest < 0 || marksArea ? farthest : 1;
            const int x0 = window_.x0 - reach, y0 = window_.y0 - reach;
            const int x1 = window_.x1 + reach, y1 = window_.y1 + reach;
            const TroopRecord* records = &game_.troop(lists[k], 0);
            for (int i = 0; i < count; ++i) {
                const TroopRecord& t = records[i];
                if (reach >= 0 && (t.col < x0 || t.col > x1 || t.row < y0 || t.row > y1)) continue;
                markUnit(pass, lists[k], i, t, relation);
            }
        }
    }
    if (pass.marked.x1 >= 0) widen(touched_[TouchedFlags], pass.marked);
}

void VNQCMoveRange::markUnit(MarkPass& pass, int list, int i, const TroopRecord& t, int relation)
{
    // The position and the type lie next to each other in the record: a
    // troop too far to mark anything is passed over on them alone.
    if (!onMap(t.col, t.row)) return;
    MarkPass::TypeMarks& marks = pass.types[t.unitTypeId % MarkPass::kTypeSlots];
    if (marks.id != t.unitTypeId) {
        marks = {t.unitTypeId, game_.masterData().unitType(t.unitTypeId), 0, 0};
        if (marks.type) {
            marks.layer = marks.type->layer();
            if (layer_ >= 0 && layer_ < kAltitudeLayers) marks.intercept = marks.type->intercept[layer_];
        }
    }
    const bool marksArea = relation == RelationEnemy && !isReserveList(list);
    if (marksInWindowOnly_) {
        // What a troop marks lies on its hex, the hexes around it and, for
        // an enemy, its interception area: one far from the window marks
        // nothing in it.
        const int reachOut = marksArea ? std::max(1, marks.intercept) : 1;
        if (!nearWindow(t.col, t.row, reachOut)) return;
    }
    if (!VNQCGame::isTroopPresent(t) || (t.flags & kNotStandingFlags)) return;
    if (list == country_ && i == troop_) return;
    // A standing troop is on its hex: what the country sees there.
    if (relation == RelationEnemy && pass.fogOfWar &&
        !game_.canCountrySeeTroopOf(country_, listCountry(list), marks.type, t.col, t.row))
        return;
    if (spareTarget_ && t.col == targetCol_ && t.row == targetRow_) return;
    static constexpr std::uint32_t kAnyLayerBits[3] = {MoveOwnAnyLayer, MoveAlliedAnyLayer, MoveEnemyAnyLayer};
    static constexpr std::uint32_t kLayerBase[3] = {MoveOwnUnit, MoveAlliedUnit, MoveEnemyUnit};
    const int here = index(t.col, t.row);
    widen(pass.marked, around(t.col, t.row, 1));
    flags_[here] |= kAnyLayerBits[relation] | (stacking_ ? kLayerBase[relation] << marks.layer : kLayerBase[relation]);
    if (!marksArea) return;

    const bool effective =
        pass.zoneOfControl && !(pass.zoneNeedsWeapon && !game_.canAttackLayer(t, targetClass_));
    const std::uint32_t zone = effective ? MoveZoneEffective : MoveZoneNoEffect;
    markNeighbours(flags_.data(), t.col, t.row, width_, height_, zone);
    if (effective && stacking_) flags_[here] |= MoveZoneEffective;
    if (marks.type) markInterception(pass, t, marks.intercept);
}

void VNQCMoveRange::markInterception(MarkPass& pass, const TroopRecord& enemy, int reach)
{
    if (!pass.interception || reach <= 0) return;
    bool direct = false;
    int t = std::min(maxWeaponRangeAgainst(game_, enemy, layer_, &direct), reach);
    if (stealthCap_ > 0) t = std::min(t, stealthCap_);
    if (t <= 0) return;
    widen(pass.marked, around(enemy.col, enemy.row, t + 1));
    VNQCMoveFlagMarker marker(game_, flags_.data(), MoveInterceptArea);
    marker.setMinRadius(direct ? 0 : 2);
    marker.run(enemy.col, enemy.row, t);
}

// ---- The search ----

namespace {

// What the search reads of one hex, in one word: its cost so far, the step
// into it (0 when this pass cannot enter it) and its open sides. Apart in
// five arrays, the hexes on the search's front took a cache line of each
// array, more than the first-level cache holds on a large map. Word is 32
// bits (16 of cost) or, for budgets beyond that, 64 (32 of cost).
template <typename Word>
struct SearchWord {
    static constexpr int kCostBits = static_cast<int>(sizeof(Word)) * 4;
    static constexpr Word kCostMask = (Word{1} << kCostBits) - 1;
    static constexpr Word kUnreached = kCostMask;
    static constexpr unsigned cost(Word w) { return static_cast<unsigned>(w & kCostMask); }
    static unsigned step(Word w) { return static_cast<unsigned>(w >> kCostBits) & 0xFF; }
    static unsigned bits(Word w) { return static_cast<unsigned>(w >> (kCostBits + 8)); }
    static Word unreached(unsigned step, unsigned bits)
    {
        return kUnreached | (static_cast<Word>(step) << kCostBits) | (static_cast<Word>(bits) << (kCostBits + 8));
    }
};
// bits: sides 0-5 open towards a hex of the search's box, then these two.
constexpr unsigned kSearchStops = 0x40;  // entering ends the move
constexpr unsigned kSearchOddRow = 0x80;
static_assert(MoveZoneEffective >> 22 == kSearchStops);
constexpr int kEnemyAnyLayerBit = 25;
static_assert(MoveEnemyAnyLayer == 1u << kEnemyAnyLayerBit);

// The sides of a hex that lead out of the columns x0..x1 and rows y0..y1.
// Directions 0 W, 1 SW, 2 SE, 3 E, 4 NE, 5 NW; odd rows sit half a hex to
// the right of the rows above and below.
unsigned sidesLeaving(int col, int row, int x0, int y0, int x1, int y1)
{
    const int odd = row & 1;
    const bool westOut = col - 1 < x0, eastOut = col + 1 > x1;
    const bool lowerWestOut = col - 1 + odd < x0, upperEastOut = col + odd > x1;
    const bool above = row - 1 < y0, below = row + 1 > y1;
    unsigned sides = 0;
    if (westOut) sides |= 1u << 0;
    if (below || lowerWestOut) sides |= 1u << 1;
    if (below || upperEastOut) sides |= 1u << 2;
    if (eastOut) sides |= 1u << 3;
    if (above || upperEastOut) sides |= 1u << 4;
    if (above || lowerWestOut) sides |= 1u << 5;
    return sides;
}

}  // namespace

void VNQCMoveRange::search(int pass)
{
    const std::uint32_t refused = pass == 1 ? (MoveInterceptArea | MoveKnownMinefield) : 0;
    const std::uint32_t enemyHere = stacking_ ? (MoveEnemyUnit << layer_) : ~0u;
    std::vector<std::int32_t>& cost = pass == 0 ? normal_ : alternative_;
    // Half the memory while every cost fits in 16 bits.
    if (limit_ < 0xFFFF) {
        searchPacked(refused, enemyHere, cost, packed_);
    } else {
        std::vector<std::uint64_t> wide = takeScratchVector<std::uint64_t>();
        searchPacked(refused, enemyHere, cost, wide);
        giveBackScratchVector(wide);
    }
}

template <typename Word>
void VNQCMoveRange::searchPacked(std::uint32_t refused, std::uint32_t enemyHere, std::vector<std::int32_t>& cost,
                                 std::vector<Word>& packed)
{
    using W = SearchWord<Word>;

    // Nothing further than the cheapest steps the limit pays for, in columns
    // or rows from a start, is reached: the search works in that box.
    const Window starts = startBounds();
    int x0 = starts.x0, y0 = starts.y0, x1 = starts.x1, y1 = starts.y1;
    // Every cost is -1 (the arrays come cleared) but those of the box.
    boxFlagsSeen_ = 0;
    if (x1 < 0) return;
    const int reach = std::min(std::max(limit_, 0), reachHexes_);
    x0 = std::max(0, x0 - std::min(reach, width_));
    y0 = std::max(0, y0 - std::min(reach, height_));
    x1 = std::min(width_ - 1, x1 + std::min(reach, width_));
    y1 = std::min(height_ - 1, y1 + std::min(reach, height_));
    const int boxWidth = x1 - x0 + 1;
    const int boxHeight = y1 - y0 + 1;
    const auto local = [&](int col, int row) { return (col - x0) + (row - y0) * boxWidth; };

    std::uint32_t seen = 0;
    unsigned stepsSeen = 0;
    // Kept at its size between searches: no clearing, every word is written here.
    if (packed.size() < static_cast<size_t>(boxWidth) * boxHeight) packed.resize(static_cast<size_t>(boxWidth) * boxHeight);
    Word* const box = packed.data();
    for (int row = y0; row <= y1; ++row) {
        const int from = index(x0, row);
        const std::uint32_t* flags = flags_.data() + from;
        const std::uint8_t* bytes = costBytes_.data() + from;
        const std::uint8_t* masks = directionMasks_.data() + from;
        const std::uint8_t* open = openSides_.data() + from;
        Word* out = box + local(x0, row);
        const unsigned parity = (row & 1) ? kSearchOddRow : 0;
        for (int c = 0; c < boxWidth; ++c) {
            // Arithmetic only, no branch, so that the compiler can do
            // several hexes at once.
            const std::uint32_t e = flags[c];
            seen |= e;
            // Refused by the pass, or an enemy in the mover's layer.
            const std::uint32_t enemy = 0u - ((e >> kEnemyAnyLayerBit) & 1u);
            const std::uint32_t blocked = ((e & refused) | (e & enemyHere & enemy)) != 0;
            const unsigned step = bytes[c] & (blocked - 1u);
            stepsSeen |= step;
            const unsigned bits = (masks[c] & open[c] & 0x3Fu) | ((e >> 22) & kSearchStops) | parity;
            out[c] = W::unreached(step, bits);
        }
    }
    boxFlagsSeen_ = seen;
    // No side leads out of the box, so the loop needs no bounds test.
    const auto closeEdge = [&](int col, int row) {
        const Word leaving = static_cast<Word>(sidesLeaving(col, row, x0, y0, x1, y1));
        box[local(col, row)] &= ~(leaving << (W::kCostBits + 8));
    };
    for (int col = x0; col <= x1; ++col) {
        closeEdge(col, y0);
        closeEdge(col, y1);
    }
    for (int row = y0; row <= y1; ++row) {
        closeEdge(x0, row);
        closeEdge(x1, row);
    }

    const int target =
        targetCol_ >= x0 && targetCol_ <= x1 && targetRow_ >= y0 && targetRow_ <= y1 ? local(targetCol_, targetRow_) : -1;
    int limit = limit_;

    // One call for each neighbour, with its direction and the direction
    // back as constants: the six are written out so that nothing of the
    // loop's state leaves the registers. enqueue(i, cost) takes a hex whose
    // cost came down.
    int base = 0;
    const auto relax = [&](int i, unsigned back, auto& enqueue) __attribute__((always_inline)) {
        const Word n = box[i];
        // A hex already reached for base + 1 or less cannot improve
        // (unreached is above every cost).
        const unsigned known = W::cost(n);
        if (known <= static_cast<unsigned>(base + 1)) return;
        const unsigned bits = W::bits(n);
        if (!((bits >> back) & 1)) return;
        const int into = static_cast<int>(W::step(n));
        if (into == 0) return;
        const int reached = base + into;
        if (reached > limit || static_cast<unsigned>(reached) >= known) return;
        box[i] = (n & ~W::kCostMask) | static_cast<Word>(reached);
        if (reached >= limit) return;
        if (i == target) limit = reached;
        // Inside an effective zone of control the move ends.
        if (bits & kSearchStops) return;
        enqueue(i, reached);
    };
    const int w = boxWidth;
    const auto expand = [&](int hi, auto& enqueue) __attribute__((always_inline)) {
        const unsigned exits = W::bits(box[hi]);
        // Odd rows sit half a hex to the right of the rows above and below.
        const int odd = static_cast<int>(exits >> 7);
        // W, E, NW, SW, NE, SE; directions 0 W, 1 SW, 2 SE, 3 E, 4 NE, 5 NW.
        if (exits & 0x01) relax(hi - 1, 3, enqueue);
        if (exits & 0x08) relax(hi + 1, 0, enqueue);
        if (exits & 0x20) relax(hi - w - 1 + odd, 2, enqueue);
        if (exits & 0x02) relax(hi + w - 1 + odd, 4, enqueue);
        if (exits & 0x10) relax(hi - w + odd, 1, enqueue);
        if (exits & 0x04) relax(hi + w + odd, 5, enqueue);
    };
    // Each start at cost 0 first in the queue, whichever order takes them.
    const auto seedStarts = [&](auto& enqueue) {
        for (int i = 0; i < startCount_; ++i) {
            if (!onMap(starts_[i].col, starts_[i].row)) continue;
            const int s = local(starts_[i].col, starts_[i].row);
            enqueue(s, 0);
            box[s] &= ~W::kCostMask;
        }
    };
    if (ring_.size() < static_cast<size_t>(VNQCFifo<int>::kInitialCapacity))
        ring_.resize(std::max<size_t>(VNQCFifo<int>::kInitialCapacity, std::bit_floor(ring_.capacity())));
    int* ring = ring_.data();

    if (target < 0) {
        // The hexes in the order of their costs, a bucket for each cost, so
        // that each is taken once, at its final cost: in the order they
        // were queued, a hex was taken again for every cheaper cost that
        // reached it later, nearly twice a hex on a large map. The costs
        // are the cheapest paths whatever the order; only a target, which
        // cuts the budget to the first cost that reaches it, makes them
        // depend on the order (below). A step is below the bucket count,
        // so the pending costs, from the one taken to a step above it, each
        // have a bucket of their own in a ring of them.
        const int buckets = 1 << std::bit_width(stepsSeen);
        const int last = buckets - 1;
        int heads[256];
        std::fill(heads, heads + buckets, -1);
        // Each bucket is a list through ring: an entry is its hex and the
        // entry after it.
        int entries = 0;
        const auto enqueue = [&](int i, int cost) {
            if (static_cast<size_t>(2 * entries + 2) > ring_.size()) {
                ring_.resize(ring_.size() * 2);
                ring = ring_.data();
            }
            ring[2 * entries] = i;
            ring[2 * entries + 1] = heads[cost & last];
            heads[cost & last] = entries++;
        };
        seedStarts(enqueue);
        // A ring of empty buckets holds nothing more.
        for (int c = 0, empty = 0; empty < buckets; ++c) {
            int entry = heads[c & last];
            if (entry < 0) {
                ++empty;
                continue;
            }
            empty = 0;
            heads[c & last] = -1;
            base = c;
            while (entry >= 0) {
                const int hi = ring[2 * entry];
                entry = ring[2 * entry + 1];
                // Queued before a cheaper cost reached it.
                if (W::cost(box[hi]) == static_cast<unsigned>(c)) expand(hi, enqueue);
            }
        }
    } else {
        // First in, first out: the answer with a target is the one this
        // order gives.
        int mask = static_cast<int>(ring_.size()) - 1;
        int read = 0, write = 0;
        const auto push = [&](int i, int) {
            ring[write] = i;
            write = (write + 1) & mask;
            if (write != read) return;
            write = growRing(ring_, read);
            read = 0;
            ring = ring_.data();
            mask = static_cast<int>(ring_.size()) - 1;
        };
        seedStarts(push);
        while (read != write) {
            const int hi = ring[read];
            read = (read + 1) & mask;
            base = static_cast<int>(W::cost(box[hi]));
            expand(hi, push);
        }
    }
    limit_ = limit;

    // Each row from its first reached hex to its last; the others are -1
    // already, and so is an unreached hex between them when written again,
    // so that one loop without a branch does the whole stretch. The next
    // build clears what they span.
    const TouchedArray which = &cost == &normal_ ? TouchedNormal : TouchedAlternative;
    constexpr unsigned kUnreachedCost = W::cost(W::kUnreached);
    for (int row = y0; row <= y1; ++row) {
        const Word* in = box + local(x0, row);
        int first = 0;
        while (first < boxWidth && W::cost(in[first]) == kUnreachedCost) ++first;
        if (first == boxWidth) continue;
        int last = boxWidth - 1;
        while (W::cost(in[last]) == kUnreachedCost) --last;
        std::int32_t* out = cost.data() + index(x0, row);
        for (int c = first; c <= last; ++c) {
            const unsigned known = W::cost(in[c]);
            out[c] = known == kUnreachedCost ? -1 : static_cast<std::int32_t>(known);
        }
        touch(which, x0 + first, row);
        touch(which, x0 + last, row);
    }
}

// ---- Queries ----

int VNQCMoveRange::normalCostAt(int col, int row) const
{
    if (!onMap(col, row) || !computed_) return -1;
    return normal_[index(col, row)];
}

int VNQCMoveRange::alternativeCostAt(int col, int row) const
{
    if (!onMap(col, row) || !hasAlternative_) return -1;
    return alternative_[index(col, row)];
}

int VNQCMoveRange::costAt(int col, int row, int budget) const
{
    const int safe = alternativeCostAt(col, row);
    if (safe >= 0 && (budget == -1 || safe <= budget)) return safe;
    return normalCostAt(col, row);
}

void VNQCMoveRange::copyCostMap(std::int32_t* buffer) const
{
    if (computed_) std::copy(normal_.begin(), normal_.end(), buffer);
}

bool VNQCMoveRange::isOccupiedInLayer(int col, int row, int layer) const
{
    const std::uint32_t bits = MoveEnemyUnit | MoveOwnUnit | MoveAlliedUnit;
    return flagsAt(col, row) & (stacking_ ? bits << layer : bits);
}

bool VNQCMoveRange::isSideOpen(int col, int row, int direction) const
{
    return game_.isHexSideOpen(col, row, direction);
}

bool VNQCMoveRange::tracePath(int col, int row, std::vector<HexPoint>& path, int budget) const
{
    path.clear();
    if (!onMap(col, row) || !computed_) return false;
    const int safe = alternativeCostAt(col, row);
    const bool useSafe = safe >= 0 && (budget == -1 || safe <= budget);
    const std::vector<std::int32_t>& cost = useSafe ? alternative_ : normal_;
    if (cost[index(col, row)] < 0) return false;
    HexPoint h{col, row};
    for (int s = 0;; ++s) {
        const int hi = index(h.col, h.row);
        if (cost[hi] == 0) {
            std::reverse(path.begin(), path.end());
            return true;
        }
        path.push_back(h);
        int best = cost[hi];
        HexPoint next{-1, -1};
        for (int k = 0; k < 6; ++k) {
            const int d = s % 2 == 0 ? k : 5 - k;
            if (!(directionMasks_[hi] & (1 << d)) || !(openSides_[hi] & (1 << d))) continue;
            HexPoint n{};
            if (hexNeighbour(n, h.col, h.row, d, width_, height_).col < 0) continue;
            const int ni = index(n.col, n.row);
            const int nc = cost[ni];
            if (nc < 0 || !(directionMasks_[ni] & (1 << ((d + 3) % 6)))) continue;
            if (nc != 0 && (flags_[ni] & MoveZoneEffective)) continue;
            if (nc < best) {
                best = nc;
                next = n;
            }
        }
        if (next.col < 0) {
            path.clear();
            return false;
        }
        h = next;
    }
}

// ---- Targets and the display ----

bool VNQCMoveRange::canBoardOrStoreAt(int col, int row) const
{
    if (troop_ < 0) return false;
    const UnitTypeRecord* type = moverType();
    if (!type) return false;
    return canBoardOrStoreAt(col, row, *type, game_.troop(country_, troop_).memberCount());
}

bool VNQCMoveRange::canBoardOrStoreAt(int col, int row, const UnitTypeRecord& type, int members) const
{
    HoldAnswers answers;
    return canBoardOrStoreAt(col, row, type, members, answers);
}

bool VNQCMoveRange::canBoardOrStoreAt(int col, int row, const UnitTypeRecord& type, int members,
                                      HoldAnswers& answers) const
{
    // Every hex of an own troop in the range is asked: a troop whose type has
    // no hangar for the mover at all, full or empty, is passed over before
    // its cargo is counted. A mover that boards nothing is not looked for
    // in any hangar. Whether a type has such a hangar depends on the two
    // types alone: it is worked out once for each carrier type a caller
    // meets (answers, kept by the caller for one mover).
    const auto couldHold = [&](const HexOccupant& u) {
        const int id = game_.troop(u.list, u.index).unitTypeId;
        HoldAnswers::Slot& slot = answers.slots[static_cast<unsigned>(id) % HoldAnswers::kSlots];
        if (slot.id == id) return slot.holds;
        bool holds = false;
        if (const UnitTypeRecord* carrier = game_.masterData().unitType(id))
            for (int h = 0; h < unitHangarSlots && !holds; ++h)
                holds = (carrier->hangarMask[h] & type.boardingMask) && carrier->hangarCapacity[h] >= members;
        slot = {id, holds};
        return holds;
    };
    const int layers = type.boardingMask == 0 ? 0 : stacking_ ? kAltitudeLayers : 1;
    // The hex's troops by layer, as the game's unitAt reads them.
    const HexOccupancy& here = game_.hexOccupancy(col, row);
    const bool slotPerLayer = layers > 0 && game_.rule(RuleStacking) != 0;
    for (int layer = 0; layer < layers; ++layer) {
        HexOccupant u{};
        const int slot = slotPerLayer ? layer : 0;
        if (!decodeHexSlot(here.slotValues[slot], here.slotTroops[slot], u)) continue;
        if (u.list < kCivilSide && couldHold(u) && game_.canLoadTroop(country_, troop_, u.list, u.index, col, row, false))
            return true;
    }
    const FacilityRecord* f = game_.facilityAt(col, row);
    return f && f->acceptsUnit(game_, country_, type.mobilityClass()) && f->hasFreeSlot(game_);
}

void VNQCMoveRange::markTargets(bool ownAlways)
{
    const int shift = stacking_ ? layer_ : 0;
    // The mover, looked up once for every hex of a friendly troop.
    const UnitTypeRecord* type = moverType();
    const int members = type ? game_.troop(country_, troop_).memberCount() : 0;
    HoldAnswers answers;
    const auto canBoard = [&](int col, int row) {
        return type && canBoardOrStoreAt(col, row, *type, members, answers);
    };
    // Nothing outside the hexes the search reached is marked: every other
    // cost is -1.
    if (!computed_) return;
    const Window& reached = touched_[TouchedNormal];
    const int x0 = std::max(reached.x0, window_.x0), x1 = std::min(reached.x1, window_.x1);
    const int y0 = std::max(reached.y0, window_.y0), y1 = std::min(reached.y1, window_.y1);
    std::uint32_t* const flags = flags_.data();
    const std::int32_t* const costs = normal_.data();
    for (int row = y0; row <= y1; ++row) {
        for (int col = x0, i = index(x0, row); col <= x1; ++col, ++i) {
            if (costs[i] < 0) continue;
            const std::uint32_t e = flags[i];
            bool target;
            if (e & MoveStartHex) target = true;
            else if (e & (MoveOwnUnit << shift)) target = ownAlways || canBoard(col, row);
            else if (e & (MoveAlliedUnit << shift)) target = !ownAlways && canBoard(col, row);
            else target = !(e & (MoveEnemyUnit << shift));
            if (target) flags[i] |= MoveValidTarget;
        }
    }
}

void VNQCMoveRange::showCostBand(int low, int high, std::uint16_t flag)
{
    game_.clearHexFlagsEverywhere(flag);
    for (int row = 0; row < height_; ++row)
        for (int col = 0; col < width_; ++col) {
            const int c = normal_[index(col, row)];
            if (c >= low && c <= high) game_.setHexFlags(col, row, flag);
        }
}

void VNQCMoveRange::showInterceptHexes()
{
    for (int row = 0; row < height_; ++row)
        for (int col = 0; col < width_; ++col) {
            if (!(flags_[index(col, row)] & MoveInterceptArea)) continue;
            if (!(game_.hexFlags(col, row) & (DisplayReachable | DisplayReachableFast))) continue;
            game_.clearHexFlags(col, row, DisplayReachable | DisplayReachableFast);
            game_.setHexFlags(col, row, DisplayReachableIntercepted);
        }
}

void VNQCMoveRange::clearBlockedDisplay()
{
    const int shift = stacking_ ? layer_ : 0;
    for (int row = 0; row < height_; ++row)
        for (int col = 0; col < width_; ++col) {
            const std::uint32_t e = flags_[index(col, row)];
            if (e & MoveStartHex) continue;
            const bool enemy = e & (MoveEnemyUnit << shift);
            const bool friendly = e & ((MoveOwnUnit | MoveAlliedUnit) << shift);
            if (enemy || (friendly && !canBoardOrStoreAt(col, row)))
                game_.clearHexFlags(col, row, DisplayReachable | DisplayReachableIntercepted | DisplayReachableFast);
        }
}

void VNQCMoveRange::release()
{
    computed_ = false;
    hasAlternative_ = false;
    const size_t hexes = static_cast<size_t>(width_) * height_;
    const bool laidOut = hexes > 0 && costBytes_.size() == hexes && flags_.size() == hexes && normal_.size() == hexes &&
                         alternative_.size() == hexes && directionMasks_.size() == hexes && openSides_.size() == hexes;
    if (laidOut) {
        KeptArrays kept;
        kept.width = width_;
        kept.height = height_;
        kept.costBytes = std::move(costBytes_);
        kept.directionMasks = std::move(directionMasks_);
        kept.openSides = std::move(openSides_);
        kept.flags = std::move(flags_);
        kept.normal = std::move(normal_);
        kept.alternative = std::move(alternative_);
        kept.ring = std::move(ring_);
        kept.packed = std::move(packed_);
        for (int k = 0; k < kTouchedArrays; ++k) {
            const Window& w = touched_[k];
            kept.touched[k][0] = w.x0;
            kept.touched[k][1] = w.y0;
            kept.touched[k][2] = w.x1;
            kept.touched[k][3] = w.y1;
        }
        KeptArraysPool& pool = keptArraysPool();
        std::lock_guard<std::mutex> hold(pool.lock);
        if (pool.spare.size() < kMaxKeptArrays && (pool.spare.size() + 1) * hexes <= kMaxKeptHexes)
            pool.spare.push_back(std::move(kept));
    }
    // Whatever was not laid out for the map (or was given back just now).
    for (std::vector<std::uint8_t>* v : {&costBytes_, &directionMasks_, &openSides_}) *v = {};
    flags_ = {};
    normal_ = {};
    alternative_ = {};
    ring_ = {};
    packed_ = {};
    for (Window& w : touched_) w = {0, 0, -1, -1};
}
