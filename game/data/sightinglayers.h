// Per-hex country bits of the current map: who sees each hex in each
// altitude layer (fog of war), whose interception areas cover it per target
// class and whose jamming areas cover it. Bit n is country n, bit 8 the
// civil side. Owned by the game object, made for the map's size when a map
// is loaded and freed when the game closes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class VNQCGame;

class VNQCSightingLayers {
public:
    static constexpr int kLayers = 6;

    // The relations and the layered-sight rule come from the game.
    VNQCSightingLayers(const VNQCGame& game, int width, int height);

    // Without layered sight every layer below 6 stands for layer 0; other
    // layers and positions off the map are ignored.
    void setSeen(int country, int col, int row, int layer);
    // Everybody sees every hex of the layer.
    void fill(int layer);
    void clear(int layer);
    // Every cell keeps only the country's own bit.
    void keepOnly(int country);
    // Every cell keeps the bits of the country and its allies.
    void keepAllied(int country);
    // The cell shares a bit with the country's own bit and its allies'.
    bool isSeen(int country, int col, int row, int layer) const;
    // With layered sight: any layer of the mask (bits 0-5) passes isSeen;
    // without: layer 0 does.
    bool isSeenOnAny(int country, int col, int row, int layerMask) const;
    // The country's own bit in that very layer, no folding and no allies.
    bool isSeenBy(int country, int col, int row, int layer) const;

    int width() const { return width_; }
    int height() const { return height_; }
    // The country bits of every hex of the layer (column + row x width),
    // for whoever stores them.
    const std::vector<std::uint16_t>& layerCells(int layer) const { return layers_[layer]; }

private:
    int cell(int col, int row) const;
    int foldedLayer(int layer) const;
    std::uint16_t viewMask(int country) const;

    const VNQCGame& game_;
    std::vector<std::uint16_t> layers_[kLayers];
    int width_;
    int height_;
};

// The outline data shared by the interception and jamming layers: the
// countries whose area outline is drawn at a hex, and edge bits for the map
// painter by relation of the area's owner to the viewer (0 own, 1 allied,
// 2 enemy). Only countries 0-7 are recorded.
class VNQCAreaLayers {
public:
    static constexpr int kRelations = 3;

    VNQCAreaLayers(const VNQCGame& game, int width, int height, int classes);

    // One area as its owner marks it: the troop, the class, the centre and
    // reach, whether the centre and ring 1 belong to it, and how its outline
    // is drawn for the viewer.
    struct Source {
        std::int16_t list;
        std::int16_t index;
        std::int16_t col;
        std::int16_t row;
        std::int16_t reach;
        std::int8_t k;
        std::int8_t relation;
        bool outline;
        bool nearRings;

        bool operator==(const Source&) const = default;
    };

    // Ignored for a class, relation, position or country out of range.
    void markArea(int country, int col, int row, int k, bool outline, int edgeBits, int relation);
    void clear();
    // Every class in columns col0..col1 and rows row0..row1, clipped to the map.
    void clearRect(int col0, int row0, int col1, int row1);
    // Grows with every mark and clear: whoever remembers what the layers were
    // marked from can tell whether anybody wrote them since.
    std::uint64_t revision() const { return revision_; }
    // Brings the layers to the areas of the sources, which come in order of
    // list, index and class; mark paints one. A mark only sets bits, so when
    // nothing but the last update wrote the layers, only the old rectangles
    // of the areas that changed or went are cleared, and the new areas and
    // the kept ones that reach into a cleared rectangle are marked again: the
    // rest hold what a fresh marking gives. Otherwise the layers are cleared
    // and every area is marked. The sources are kept; the vector gets the
    // previous ones back, for its room.
    void update(std::vector<Source>& sources, const std::function<void(const Source&)>& mark);
    std::uint8_t areaBits(int col, int row, int k) const;
    // Bits of the flag layers of every class at the hex.
    std::uint8_t flagBitsAt(int col, int row) const;
    std::int32_t valueAt(int col, int row, int relation) const;

    int width() const { return width_; }
    int height() const { return height_; }

protected:
    int cell(int col, int row) const;
    // The bits of countries the asking country counts as friends.
    std::uint8_t friendlyBits(int country) const;

private:
    const VNQCGame& game_;
    int classes_;
    std::vector<std::vector<std::uint8_t>> areas_;
    std::vector<std::vector<std::uint8_t>> flags_;
    std::vector<std::int32_t> values_[kRelations];
    int width_;
    int height_;
    std::uint64_t revision_ = 0;
    // The sources of the last update and the revision it left, valid while
    // marked_ is set.
    std::vector<Source> sources_;
    std::uint64_t markedRevision_ = 0;
    bool marked_ = false;
    struct Rect {
        int col0, row0, col1, row1;
    };
    std::vector<Rect> cleared_;
    std::vector<std::uint8_t> remark_;
};

// Interception areas by target class: 0-5 the altitude layers of the
// targets, 6 ballistic and 7 cruise missiles.
class VNQCInterceptLayers : public VNQCAreaLayers {
public:
    static constexpr int kClasses = 8;

    VNQCInterceptLayers(const VNQCGame& game, int width, int height)
        : VNQCAreaLayers(game, width, height, kClasses)
    {
    }

    // Some area of class k at the hex belongs to a country that is neither
    // the asking country nor allied with it.
    bool isInForeignArea(int country, int col, int row, int k) const;
};

// Jamming areas: one class.
class VNQCEcmLayers : public VNQCAreaLayers {
public:
    VNQCEcmLayers(const VNQCGame& game, int width, int height) : VNQCAreaLayers(game, width, height, 1) {}

    void markArea(int country, int col, int row, bool outline, int edgeBits, int relation)
    {
        VNQCAreaLayers::markArea(country, col, row, 0, outline, edgeBits, relation);
    }
    std::uint8_t areaBits(int col, int row) const { return VNQCAreaLayers::areaBits(col, row, 0); }
    // The country's own area covers the hex.
    bool isInArea(int country, int col, int row) const;
};
