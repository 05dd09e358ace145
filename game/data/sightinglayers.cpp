/*
 * Keeps bit grids over the map, one cell per hex, in which a set bit n stands for country n. The
 * sighting grids are written by setSeen and fill, thinned by keepOnly and keepAllied, and queried
 * through a mask of the viewer and its allies. The area grids are painted by markArea, normally
 * through update, which compares the new sources with the last ones and repaints only what
 * changed. That shortcut relies on a revision counter that each write to the area grids raises.
 * Positions off the map are ignored on writing and read as empty.
 */
#include "game/data/sightinglayers.h"

#include <algorithm>

#include "game/data/game.h"
#include "game/data/rulenumbers.h"

namespace {

// Bit number of the civil side and also the first number past the countries 0-7. It fits the
// 16-bit sighting cells but not the 8-bit area cells, which is why markArea refuses it.
constexpr int kCivil = 8;

int clampedSize(int n)
{
    // A negative size becomes 0, which leaves empty grids for which cell returns -1 at every
    // position.
    return std::clamp(n, 0, 256);
}

}  // namespace

// ---- Sighting ----

VNQCSightingLayers::VNQCSightingLayers(const VNQCGame& game, int width, int height)
    : game_(game), width_(clampedSize(width)), height_(clampedSize(height))
{
    for (auto& layer : layers_) layer.assign(static_cast<size_t>(width_) * height_, 0);
}

int VNQCSightingLayers::cell(int col, int row) const
{
    if (col < 0 || row < 0 || col >= width_ || row >= height_) return -1;
    // Cells run row by row: on a map 40 wide, column 3 of row 2 is cell 3 + 2 x 40 = 83.
    return col + row * width_;
}

int VNQCSightingLayers::foldedLayer(int layer) const
{
    if (layer < 0 || layer >= kLayers) return -1;
    // The range test comes first, so layer 6 is refused under either rule, while layer 4 becomes 0
    // without layered sight.
    return game_.rule(RuleLayeredSight) ? layer : 0;
}

// A country sees through its own eyes and its allies'; the civil side
// through those of the countries allied with it.
std::uint16_t VNQCSightingLayers::viewMask(int country) const
{
    std::uint16_t mask = game_.allianceMask(country);
    // For country 2 with an alliance mask of 0x20 this gives 0x24. The civil side gets no bit of
    // its own here.
    if (country >= 0 && country < kCivil) mask = static_cast<std::uint16_t>(mask | (1u << country));
    return mask;
}

void VNQCSightingLayers::setSeen(int country, int col, int row, int layer)
{
    const int c = cell(col, row);
    const int l = foldedLayer(layer);
    if (c < 0 || l < 0 || country < 0 || country > kCivil) return;
    layers_[l][c] = static_cast<std::uint16_t>(layers_[l][c] | (1u << country));
}

void VNQCSightingLayers::fill(int layer)
{
    // The layer number is not folded: without layered sight, isSeen reads layer 0 only, so filling
    // another layer does not change its answer.
    if (layer >= 0 && layer < kLayers) std::fill(layers_[layer].begin(), layers_[layer].end(), 0xFFFF);
}

void VNQCSightingLayers::clear(int layer)
{
    if (layer >= 0 && layer < kLayers) std::fill(layers_[layer].begin(), layers_[layer].end(), 0);
}

// The civil side keeps its own bit too: its sight is rebuilt on top of it
// like any country's.
void VNQCSightingLayers::keepOnly(int country)
{
    // A country out of range gives mask 0, which empties every cell of every layer.
    const std::uint16_t mask = country >= 0 && country <= kCivil ? static_cast<std::uint16_t>(1u << country) : 0;
    for (auto& layer : layers_)
        for (std::uint16_t& bits : layer) bits &= mask;
}

void VNQCSightingLayers::keepAllied(int country)
{
    std::uint16_t mask = 0;
    for (int other = 0; other <= kCivil; ++other)
        if (other == country || game_.isAllied(country, other)) mask = static_cast<std::uint16_t>(mask | (1u << other));
    for (auto& layer : layers_)
        for (std::uint16_t& bits : layer) bits &= mask;
}

bool VNQCSightingLayers::isSeen(int country, int col, int row, int layer) const
{
    const int c = cell(col, row);
    const int l = foldedLayer(layer);
    return c >= 0 && l >= 0 && (layers_[l][c] & viewMask(country)) != 0;
}

bool VNQCSightingLayers::isSeenOnAny(int country, int col, int row, int layerMask) const
{
    // The mask plays no part here: without layered sight even a mask of 0 can give true.
    if (!game_.rule(RuleLayeredSight)) return isSeen(country, col, row, 0);
    for (int l = 0; l < kLayers; ++l)
        if ((layerMask >> l & 1) && isSeen(country, col, row, l)) return true;
    return false;
}

bool VNQCSightingLayers::isSeenBy(int country, int col, int row, int layer) const
{
    const int c = cell(col, row);
    // Without layered sight setSeen writes to layer 0 only, so a bit it set is not found here
    // under a higher layer.
    if (c < 0 || layer < 0 || layer >= kLayers || country < 0 || country > kCivil) return false;
    return (layers_[layer][c] >> country & 1) != 0;
}

// ---- Interception and jamming areas ----

VNQCAreaLayers::VNQCAreaLayers(const VNQCGame& game, int width, int height, int classes)
    : game_(game), classes_(classes), width_(clampedSize(width)), height_(clampedSize(height))
{
    const size_t cells = static_cast<size_t>(width_) * height_;
    areas_.assign(classes_, std::vector<std::uint8_t>(cells, 0));
    flags_.assign(classes_, std::vector<std::uint8_t>(cells, 0));
    for (auto& values : values_) values.assign(cells, 0);
}

int VNQCAreaLayers::cell(int col, int row) const
{
    if (col < 0 || row < 0 || col >= width_ || row >= height_) return -1;
    return col + row * width_;
}

void VNQCAreaLayers::markArea(int country, int col, int row, int k, bool outline, int edgeBits, int relation)
{
    // Counted before the range checks, so even an ignored mark makes the next update start afresh;
    // that costs time but cannot leave stale cells.
    ++revision_;
    const int c = cell(col, row);
    if (c < 0 || k < 0 || k >= classes_ || country < 0 || country >= kCivil) return;
    const auto bit = static_cast<std::uint8_t>(1u << country);
    areas_[k][c] |= bit;
    if (!outline) return;
    flags_[k][c] |= bit;
    // Edge bits are merged, so areas of the same relation share one value per hex. A relation out
    // of range skips only this value; the area and flag bits are already set.
    if (relation >= 0 && relation < kRelations) values_[relation][c] |= edgeBits;
}

void VNQCAreaLayers::clear()
{
    ++revision_;
    for (auto& layer : areas_) std::fill(layer.begin(), layer.end(), 0);
    for (auto& layer : flags_) std::fill(layer.begin(), layer.end(), 0);
    for (auto& values : values_) std::fill(values.begin(), values.end(), 0);
}

void VNQCAreaLayers::clearRect(int col0, int row0, int col1, int row1)
{
    ++revision_;
    col0 = std::max(col0, 0);
    row0 = std::max(row0, 0);
    col1 = std::min(col1, width_ - 1);
    row1 = std::min(row1, height_ - 1);
    if (col0 > col1 || row0 > row1) return;
    // Both ends are inclusive: columns -2 to 3 are clipped to 0 to 3, which makes 4 cells per row.
    // The bits of all countries go, so areas overlapping the rectangle must be marked again, as
    // update does.
    const size_t n = static_cast<size_t>(col1 - col0 + 1);
    for (int row = row0; row <= row1; ++row) {
        const size_t first = static_cast<size_t>(col0 + row * width_);
        for (auto& layer : areas_) std::fill_n(layer.begin() + first, n, 0);
        for (auto& layer : flags_) std::fill_n(layer.begin() + first, n, 0);
        for (auto& values : values_) std::fill_n(values.begin() + first, n, 0);
    }
}

namespace {

// The order in which update expects its sources.
bool comesBefore(const VNQCAreaLayers::Source& a, const VNQCAreaLayers::Source& b)
{
    if (a.list != b.list) return a.list < b.list;
    if (a.index != b.index) return a.index < b.index;
    return a.k < b.k;
}

}  // namespace

void VNQCAreaLayers::update(std::vector<Source>& sources, const std::function<void(const Source&)>& mark)
{
    // Every hex of an area lies within its reach of the centre in both
    // columns and rows: the rectangle holds the area.
    const auto rectOf = [](const Source& s) {
        return Rect{s.col - s.reach, s.row - s.reach, s.col + s.reach, s.row + s.reach};
    };
    const bool inOrder = std::is_sorted(sources.begin(), sources.end(), comesBefore);
    // The comparison below needs two sorted lists and cells untouched since the last update; the
    // first call has neither a previous list nor valid cells.
    if (!marked_ || !inOrder || revision_ != markedRevision_) {
        clear();
        for (const Source& s : sources) mark(s);
    } else {
        cleared_.clear();
        remark_.assign(sources.size(), 0);
        size_t o = 0;
        size_t n = 0;
        while (o < sources_.size() || n < sources.size()) {
            // Merges the old and new lists by key. With old keys (1,0), (1,2) and new keys (1,0),
            // (1,1), (1,2), the first pair matches, (1,1) comes out as new, and (1,2) matches
            // again. The size tests come first so that neither list is read past its end.
            if (n == sources.size() || (o < sources_.size() && comesBefore(sources_[o], sources[n]))) {
                cleared_.push_back(rectOf(sources_[o++]));  // gone
            } else if (o == sources_.size() || comesBefore(sources[n], sources_[o])) {
                remark_[n++] = 1;  // new
            } else {
                // Same key but some other field differs, be it position, reach, relation or
                // outline. Only the old rectangle is cleared: reach 2 grown to 3 at column 10
                // clears columns 8 to 12, and the new mark then covers 7 to 13.
                if (!(sources_[o] == sources[n])) {
                    cleared_.push_back(rectOf(sources_[o]));
                    remark_[n] = 1;
                }
                ++o;
                ++n;
            }
        }
        // All clearing has to be done before the first mark, or a later rectangle would wipe bits
        // just painted.
        for (const Rect& r : cleared_) clearRect(r.col0, r.row0, r.col1, r.row1);
        for (size_t i = 0; i < sources.size(); ++i) {
            bool again = remark_[i] != 0;
            if (!again) {
                // An unchanged area may have lost cells to a neighbour's clearing. Touching edges
                // count: columns 8 to 12 and 12 to 16 share column 12. Painting it again over
                // surviving cells does no harm, since marks only add bits.
                const Rect a = rectOf(sources[i]);
                for (const Rect& r : cleared_)
                    if (a.col0 <= r.col1 && r.col0 <= a.col1 && a.row0 <= r.row1 && r.row0 <= a.row1) {
                        again = true;
                        break;
                    }
            }
            if (again) mark(sources[i]);
        }
    }
    sources_.swap(sources);
    // Taken after the marks, which raise the revision themselves; taken earlier, it would force a
    // full repaint every time.
    markedRevision_ = revision_;
    // An unsorted list cannot be merged against, so the next update repaints everything.
    marked_ = inOrder;
}

std::uint8_t VNQCAreaLayers::areaBits(int col, int row, int k) const
{
    const int c = cell(col, row);
    return c >= 0 && k >= 0 && k < classes_ ? areas_[k][c] : 0;
}

std::uint8_t VNQCAreaLayers::flagBitsAt(int col, int row) const
{
    const int c = cell(col, row);
    if (c < 0) return 0;
    std::uint8_t bits = 0;
    for (const auto& layer : flags_) bits |= layer[c];
    return bits;
}

std::int32_t VNQCAreaLayers::valueAt(int col, int row, int relation) const
{
    const int c = cell(col, row);
    return c >= 0 && relation >= 0 && relation < kRelations ? values_[relation][c] : 0;
}

std::uint8_t VNQCAreaLayers::friendlyBits(int country) const
{
    // The cut to 8 bits drops the civil side, which owns no areas.
    std::uint8_t bits = static_cast<std::uint8_t>(game_.allianceMask(country) & 0xFF);
    if (country >= 0 && country < kCivil) bits = static_cast<std::uint8_t>(bits | (1u << country));
    return bits;
}

bool VNQCInterceptLayers::isInForeignArea(int country, int col, int row, int k) const
{
    // If countries 1 and 2 cover the hex (0x06) and country 1 asks without allies (0x02), 0x04
    // remains and the answer is true. Off the map or for an unknown class the bits are 0, hence
    // false.
    return (areaBits(col, row, k) & ~friendlyBits(country)) != 0;
}

bool VNQCEcmLayers::isInArea(int country, int col, int row) const
{
    return country >= 0 && country < 8 && (areaBits(col, row) >> country & 1) != 0;
}
