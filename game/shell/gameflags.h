// Two bytes of game state that the user interface reads and writes from
// either thread: the input flag (1 while the map and the main window accept
// input; modal pieces clear it while they are open) and the automatic-replay
// flag (1 while another player's recorded actions are replayed). The game
// object does not carry them yet, so they live here.
#pragma once

#include <atomic>
#include <cstdint>

std::atomic<uint8_t>& gameInputFlag();
std::atomic<uint8_t>& automaticReplayFlag();

// Clears the input flag for its life and puts the previous value back.
class InputPause {
public:
    InputPause() : saved_(gameInputFlag().exchange(0)) {}
    ~InputPause() { gameInputFlag() = saved_; }
    InputPause(const InputPause&) = delete;
    InputPause& operator=(const InputPause&) = delete;

private:
    uint8_t saved_;
};
