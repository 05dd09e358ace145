#include "game/ai/thinkpacing.h"

#include "framework/settings.h"

#include <windows.h>

#include <algorithm>

VNQCThinkPacing& VNQCThinkPacing::instance()
{
    static VNQCThinkPacing* const pacing = new VNQCThinkPacing();
    return *pacing;
}

VNQCThinkPauses VNQCThinkPacing::pauses() const
{
    VNQCThinkPauses p;
    p.afterOpenMs = afterOpen_;
    p.afterThinkMs = afterThink_;
    p.afterFinishedTroopMs = afterTroop_;
    p.sleepInterval = interval_;
    p.sleepTime = time_;
    return p;
}

void VNQCThinkPacing::setPauses(const VNQCThinkPauses& p)
{
    afterOpen_ = p.afterOpenMs;
    afterThink_ = p.afterThinkMs;
    afterTroop_ = p.afterFinishedTroopMs;
    interval_ = p.sleepInterval;
    time_ = p.sleepTime;
}

void VNQCThinkPacing::setZero()
{
    setPauses({0, 0, 0, 0, 0});
}

void VNQCThinkPacing::pause(int ms, const std::atomic<bool>* stop)
{
    // In slices, so that a game closed during a long pause is not held up.
    constexpr int kSlice = 50;
    while (ms > 0) {
        if (stop && *stop) return;
        const int step = std::min(ms, kSlice);
        Sleep(static_cast<DWORD>(step));
        ms -= step;
    }
}

void VNQCThinkPacing::readCounterSettings(int& interval, int& time) const
{
    interval = interval_;
    time = time_;
    if (interval < 0) interval = ktCProfile("Environment", "SleepInterval").readInt(50);
    // A pause beyond the longest (a damaged settings file) would hold the
    // computer's turn for days at every count.
    if (time < 0) time = std::clamp(ktCProfile("Environment", "SleepTime").readInt(100), 0, kLongestCounterPauseMs);
}
