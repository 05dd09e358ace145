// The computer player's analysis of the map. Created empty with the game
// object; the analysis fills it once a game runs.
#pragma once

class VNQCThinkMap {
public:
    VNQCThinkMap() = default;
    virtual ~VNQCThinkMap() = default;
};
