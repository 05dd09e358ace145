// The sound-effect manager of the game's windows: effects registered under
// numbered ids, played once, looped, restarted or stopped. Without the
// DirectSound library it plays through the system's wave player (one sound
// at a time); when DirectSound cannot start at all every call does nothing.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class ktCDirectSound;

class ktCSound {
public:
    // Never throws: a DirectSound failure is shown (owned by ownerWindow)
    // and the manager degrades to the wave player or to silence. Only the
    // run's first failing manager shows it; later ones degrade silently.
    explicit ktCSound(HWND ownerWindow);
    ~ktCSound();
    ktCSound(const ktCSound&) = delete;
    ktCSound& operator=(const ktCSound&) = delete;

    enum Mode { DirectSound, WavePlayer, Disabled };
    Mode mode() const;

    // In DirectSound mode the buffer is made first: its errors propagate
    // and nothing is registered.
    void add(const char* fileName, int id);
    // mode: 0 stop, 1 once, 2 looping, 3 from the start. Answers the
    // player's result; -1 for an unknown id; 0 when disabled.
    long play(int id, int mode);
    void remove(int id);
    void releaseAll();
    bool isPlaying(int id);
    void setVolume(int id, long volume);
    // The id's volume; DSBVOLUME_MAX + 1 when it is unknown or there is no
    // DirectSound.
    long volume(int id);
    // Position of the first entry with the id, -1 when none.
    int find(int id) const;

private:
    struct Entry {
        std::string fileName;
        int id;
    };

    ktCDirectSound* directSound_ = nullptr;
    std::vector<Entry> sounds_;
    bool disabled_ = false;
};
