// Where the rules draw their random numbers: the game's random pool, which
// a replay draws again in the same order.
#pragma once

class VNQCRandomSource {
public:
    virtual ~VNQCRandomSource() = default;
    // A number from low to high, both included.
    virtual int randomInt(int low, int high) = 0;
};
