// Walkers that paint an area into one of the game's per-hex layers, and the
// probe that asks whether a hex is watched. The builder fills the members
// and calls run (column, row, radius).
#pragma once

#include "game/ai/hexareawalker.h"
#include "game/data/hexoccupancy.h"

#include <cstdint>
#include <vector>

class VNQCMoveRange;

// ORs bits into the per-hex flag words (column + row x map width).
class VNQCMoveFlagMarker : public VNQCHexAreaWalker {
public:
    VNQCMoveFlagMarker(VNQCGame& game, std::uint32_t* flagWords, std::uint32_t bits);

protected:
    void visit(int col, int row) override;

private:
    std::uint32_t* flags_;
    std::uint32_t bits_;
    int width_;
};

// Campaign deployment: every hex the range reaches gets the deployment bit.
class VNQCDeployAreaMarker : public VNQCHexAreaWalker {
public:
    VNQCDeployAreaMarker(VNQCGame& game, const VNQCMoveRange& range) : VNQCHexAreaWalker(game), range_(range) {}

protected:
    void visit(int col, int row) override;

private:
    const VNQCMoveRange& range_;
};

// Sets or clears display flag bits.
class VNQCHexFlagPainter : public VNQCHexAreaWalker {
public:
    VNQCHexFlagPainter(VNQCGame& game, bool set, std::uint16_t bits)
        : VNQCHexAreaWalker(game), set_(set), bits_(bits)
    {
    }

protected:
    void visit(int col, int row) override;

private:
    bool set_;
    std::uint16_t bits_;
};

// The country sees every visited hex on the layer; with markForRedraw the
// hexes are also queued for redrawing.
class VNQCSightingMarker : public VNQCHexAreaWalker {
public:
    VNQCSightingMarker(VNQCGame& game, int country, int layer, bool markForRedraw);

protected:
    void visit(int col, int row) override;

private:
    int country_;
    int layer_;
    bool markForRedraw_;
};

// The side-to-edge bits of the area outlines, for the map painter.
struct AreaEdgeBits {
    // Bits of a hex of an interception area at the walk's state.
    static int interception(int ring, int radius, int side, int step, bool nearRings);
    static int ecm(int ring, int radius, int side, int step);
};

// A unit's interception reach on area layer k. Without nearRings the centre
// and ring 1 stay out of the area (no direct-fire weapon).
class VNQCInterceptAreaMarker : public VNQCHexAreaWalker {
public:
    VNQCInterceptAreaMarker(VNQCGame& game, int country, int areaLayer, bool edgeBits, bool nearRings,
                            int relation);

protected:
    void visit(int col, int row) override;

private:
    int country_;
    int areaLayer_;
    bool edgeBits_;
    bool nearRings_;
    int relation_;
};

class VNQCEcmAreaMarker : public VNQCHexAreaWalker {
public:
    VNQCEcmAreaMarker(VNQCGame& game, int country, bool edgeBits, int relation);

protected:
    void visit(int col, int row) override;

private:
    int country_;
    bool edgeBits_;
    int relation_;
};

// Fog of war: whether a unit or facility of the observer's side that is
// hostile to the watched country stands within the walked rings with a sight
// on the layer that reaches the centre. Ends the walk at the first one.
class VNQCObserverProbe : public VNQCHexAreaWalker {
public:
    VNQCObserverProbe(VNQCGame& game, int observer, int watchedCountry, int layer);
    bool found() const { return found_; }

protected:
    void visit(int col, int row) override;

private:
    bool watches(int country) const;

    int observer_;
    int watched_;
    int layer_;
    bool found_ = false;
    bool night_;
    std::vector<HexOccupant> units_;
};

// Sets the hex's byte in a map-wide byte map.
class VNQCByteMapMarker : public VNQCHexAreaWalker {
public:
    VNQCByteMapMarker(VNQCGame& game, std::uint8_t* bytes);

protected:
    void visit(int col, int row) override;

private:
    std::uint8_t* bytes_;
    int width_;
};

// Sets bit column + row x 256 of a bit map.
class VNQCThinkBitMarker : public VNQCHexAreaWalker {
public:
    VNQCThinkBitMarker(VNQCGame& game, std::uint8_t* bits) : VNQCHexAreaWalker(game), bits_(bits) {}

protected:
    void visit(int col, int row) override
    {
        const int i = col + row * 256;
        bits_[i >> 3] = static_cast<std::uint8_t>(bits_[i >> 3] | (1 << (i & 7)));
    }

private:
    std::uint8_t* bits_;
};
