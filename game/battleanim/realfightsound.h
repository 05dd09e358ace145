// The battle's sound cues: up to five cue sounds per side, loaded for each
// battle from the battle folder in several copies so that rapid shots can
// overlap, and played by the worker and the painters.
#pragma once

#include "framework/sound.h"
#include "game/battleanim/realfightstate.h"

#include <memory>
#include <string>

constexpr int kCueSlots = 5;
constexpr int kNoCue = -1;
// Cue slots: the unit's own sound at the start, three weapon cues and the
// impact on the side's unit.
enum CueSlot { CueUnit = 0, CueFire = 1, CueLaunch = 2, CueThird = 3, CueImpact = 4 };

// Copies of each slot: 1, 5, 1, 5, 5.
int cueCopies(int slot);
// The first sound id of a side's slot: side 0 uses ids 0 to 16, side 1 17 to 33.
int cueFirstId(int side, int slot);
// "07b.wav" for cue 7 of side 1; cue 18 is "18.wav" for both sides.
std::string cueFileName(int cue, int side);

// The cue of each slot of side s (kNoCue for none), from its unit kind,
// its weapon kind and the opponent's weapon kind and background.
struct FightCues {
    int cue[kCueSlots];
};
FightCues chooseFightCues(const RealFightSide (&sides)[2], int side);

class RealFightSoundPlayer {
public:
    // Creates the sound manager for the owner's window.
    void open(HWND owner);
    void close();
    bool isOpen() const { return sound_ != nullptr; }

    // Registers the cue's file copies(slot) times when it exists; false
    // when it does not.
    bool load(const std::string& folder, int cue, int side, int slot);
    // Plays the next copy of the slot, only when the side's cue was loaded.
    void play(const RealFightSide& side, int sideIndex, int slot);
    void releaseAll();

    // The id the next play of the slot will use (the cursor is raised
    // before each play and wraps at the slot's copies).
    int nextId(int side, int slot) const;
    ktCSound* sound() const { return sound_.get(); }

private:
    std::unique_ptr<ktCSound> sound_;
    int cursor_[kCueSlots] = {};
};

// Chooses and loads both sides' cues (with sound effects on) and marks
// them loaded on the sides, also when a file is missing.
void loadFightSounds(RealFightSoundPlayer& player, const std::string& folder, RealFightSide (&sides)[2]);
void releaseFightSounds(RealFightSoundPlayer& player, RealFightSide (&sides)[2]);
