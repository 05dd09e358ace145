/*
 * Runs a search over the hexes around a centre and keeps its findings in a growing list of hits.
 * run stores the centre and radius, calls begin, hands the visited hexes to visit and calls result
 * last, where a derived search can order the list. The sorts and shuffles work in place on that
 * one list, and their random draws go through randomBelow. VNQCValueOrder yields the order of
 * sortHitsByValue one position at a time, for callers that may stop early.
 */
#include "game/ai/hexareawalker.h"

#include "game/data/game.h"
#include "game/data/hexgrid.h"

#include <algorithm>

#include <cstring>
#include <utility>

VNQCHexAreaWalker::VNQCHexAreaWalker(VNQCGame& game)
    : game_(game), width_(game.mapWidth()), height_(game.mapHeight())
{
    // The list's first block is taken at the first hit: most walkers keep
    // none (area markers, probes), and the computer player builds
    // thousands of them a turn.
}

void VNQCHexAreaWalker::run(int col, int row, int radius)
{
    // Stored before begin, so that begin, visit and result can all read them; walk called alone
    // leaves these fields as they were.
    centreCol_ = col;
    centreRow_ = row;
    radius_ = radius;
    begin();
    walk(col, row, radius, [this](int c, int r) { visit(c, r); });
    result();
}

void VNQCHexAreaWalker::visit(int, int) {}

int VNQCHexAreaWalker::lastRingWithBox(int col, int row, int c0, int r0, int c1, int r1)
{
    int last = 0;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) last = std::max(last, hexDistance({col, row}, {c, r}));
    return last;
}

bool VNQCHexAreaWalker::resultAt(int i, int& col, int& row) const
{
    if (i < 0 || i >= count_ || !items_) return false;
    col = items_[i].col;
    row = items_[i].row;
    return true;
}

void VNQCHexAreaWalker::releaseResults()
{
    items_.reset();
    count_ = 0;
}

void VNQCHexAreaWalker::addHit(int col, int row, std::int32_t value, std::int32_t extra)
{
    // capacity_ starts at kGrowth though no block exists yet, so the null test is needed as well;
    // a full list of 10 moves to a block of 20.
    if (!items_ || count_ >= capacity_) {
        const int grown = items_ ? capacity_ + kGrowth : kGrowth;
        auto bigger = std::make_unique<HexAreaHit[]>(grown);
        if (items_) std::memcpy(bigger.get(), items_.get(), sizeof(HexAreaHit) * count_);
        items_ = std::move(bigger);
        capacity_ = grown;
    }
    items_[count_++] = {static_cast<std::int16_t>(col), static_cast<std::int16_t>(row), value, extra};
}

void VNQCHexAreaWalker::swapHits(int a, int b)
{
    std::swap(items_[a], items_[b]);
}

VNQCValueOrder::VNQCValueOrder(HexAreaHit* items, int count) : items_(items)
{
    while (leaves_ < count) leaves_ *= 2;
    // The leaves are a power of two in list order: 3 hits give 4 leaves at nodes 4 to 7, with node
    // 7 left at -1. A left child therefore lies before its right one, as winner needs for ties.
    tree_.assign(static_cast<size_t>(2 * leaves_), -1);
    for (int i = 0; i < count; ++i) tree_[leaves_ + i] = i;
    for (int node = leaves_ - 1; node >= 1; --node) tree_[node] = winner(tree_[2 * node], tree_[2 * node + 1]);
}

int VNQCValueOrder::winner(int a, int b) const
{
    // a lies before b: the later one wins unless it is worse.
    if (a < 0) return b;
    if (b < 0) return a;
    // Unsigned, so a value of -1 counts as the largest and comes last.
    return static_cast<std::uint32_t>(items_[b].value) <= static_cast<std::uint32_t>(items_[a].value) ? b : a;
}

void VNQCValueOrder::refresh(int position)
{
    for (int node = (leaves_ + position) / 2; node >= 1; node /= 2)
        tree_[node] = winner(tree_[2 * node], tree_[2 * node + 1]);
}

void VNQCValueOrder::place(int i)
{
    const int best = tree_[1];
    if (best != i) {
        std::swap(items_[i], items_[best]);
        // The hit from position i now stands at best, with its own value.
        refresh(best);
    }
    // Position i leaves the tree only after the exchange, so a hit moved from i to best stays in
    // play for later positions.
    tree_[leaves_ + i] = -1;
    refresh(i);
}

void VNQCHexAreaWalker::sortHitsByValue()
{
    selectionSort([](const HexAreaHit& a, const HexAreaHit& b) {
        return static_cast<std::uint32_t>(a.value) < static_cast<std::uint32_t>(b.value);
    });
}

void VNQCHexAreaWalker::sortHitsByValueDescending()
{
    selectionSort([](const HexAreaHit& a, const HexAreaHit& b) {
        return static_cast<std::uint32_t>(a.value) > static_cast<std::uint32_t>(b.value);
    });
}

void VNQCHexAreaWalker::sortHitsByExtra()
{
    selectionSort([](const HexAreaHit& a, const HexAreaHit& b) { return a.extra < b.extra; });
}

int VNQCHexAreaWalker::randomBelow(int n)
{
    return game_.randomInt(0, n - 1);
}

void VNQCHexAreaWalker::sortHitsByValueJittered()
{
    sortHitsByValue();
    if (count_ < 2) return;
    for (int k = 0; k < count_; ++k) {
        if (randomBelow(4) != 0) continue;
        swapHits(k, randomBelow(count_));
    }
}

void VNQCHexAreaWalker::shuffleLeadingTies()
{
    if (count_ < 2) return;
    // k ends as the index of the last hit tied with the first: values 3, 3, 3, 7 give k = 2, and
    // only positions 0 to 2 are mixed.
    int k = 0;
    while (k + 1 < count_ && items_[k + 1].value == items_[0].value) ++k;
    if (k < 1) return;
    for (int j = 0; j <= k; ++j) {
        const int r = randomBelow(k + 1);
        if (r != j) swapHits(j, r);
    }
}

void VNQCHexAreaWalker::sortHitsByValueShuffleTies()
{
    sortHitsByValue();
    shuffleLeadingTies();
}

void VNQCHexAreaWalker::sortHitsByValueDescendingShuffleTies()
{
    sortHitsByValueDescending();
    shuffleLeadingTies();
}

void VNQCHexAreaWalker::shuffleHits()
{
    for (int i = 0; i < count_; ++i) {
        const int j = randomBelow(count_);
        if (j != i) swapHits(i, j);
    }
}

bool VNQCHexAreaWalker::pickRandomHit(int& col, int& row)
{
    if (count_ < 1) return false;
    const HexAreaHit& h = items_[randomBelow(count_)];
    col = h.col;
    row = h.row;
    return true;
}
