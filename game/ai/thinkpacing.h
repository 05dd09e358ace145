// The pauses of a computer turn: after the progress window opens, after a
// completed think, after each troop an action finished, and the pause of
// the pacing counter ("SleepTime" whenever the counter reaches
// "SleepInterval"). They let the user watch and keep the user interface
// responsive; tests and benchmarks set them all to zero.
#pragma once

#include <atomic>

struct VNQCThinkPauses {
    int afterOpenMs = 500;
    int afterThinkMs = 1000;
    int afterFinishedTroopMs = 50;
    // Negative: read the settings at every think.
    int sleepInterval = -1;
    int sleepTime = -1;
};

class VNQCThinkPacing {
public:
    // The longest "SleepTime" taken from the settings.
    static constexpr int kLongestCounterPauseMs = 1000;

    // The pauses every computer turn of the program uses.
    static VNQCThinkPacing& instance();

    VNQCThinkPauses pauses() const;
    void setPauses(const VNQCThinkPauses& pauses);
    // No pause at all, and the settings not read: the counter never pauses.
    void setZero();

    // Sleeps ms (nothing for 0 or less); a set stop flag ends the pause early.
    static void pause(int ms, const std::atomic<bool>* stop);

    // The pacing keys of this think: the overrides, else the settings (the
    // pause within 0 .. kLongestCounterPauseMs).
    void readCounterSettings(int& interval, int& time) const;

private:
    VNQCThinkPacing() = default;
    mutable std::atomic<int> afterOpen_{500};
    std::atomic<int> afterThink_{1000};
    std::atomic<int> afterTroop_{50};
    std::atomic<int> interval_{-1};
    std::atomic<int> time_{-1};
};
