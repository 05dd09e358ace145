// The watch and civil actions: reconnaissance troops watch facilities and
// search sectors (code 1), radar vehicles deploy where own facilities lack
// radar cover (code 23), and the civil side heads for its scenario goals
// (code 43) or wanders (code 44).
#pragma once

#include "game/ai/thinkaction.h"

class VNQCThinkProcActionPatrol : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;

protected:
    bool planA() override;
    bool planB() override;
    void commit() override;

private:
    bool isAntiSubmarine();
    bool isReconnaissance();
    int sightLayer();
};

class VNQCThinkProcActionRadarPicket : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;
    std::uint8_t transformFlag = 0;

protected:
    bool planA() override;
    bool planB() override;
    void commit() override;

private:
    bool foreignUnitNear(int layer);
    bool ownRadarWithin(int col, int row, int radius);
};

class VNQCThinkProcActionCivilGoal : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;

protected:
    bool planB() override;
    void commit() override;
};

class VNQCThinkProcActionCivilWander : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;

protected:
    bool planA() override { return true; }
    void commit() override;
};
