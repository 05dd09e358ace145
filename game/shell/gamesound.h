// The game's music and sound effects: the DirectMusic player when it works,
// else the sound manager (DirectSound) for effects and wave music and the
// MCI sequencer for MIDI music. Both back ends address sounds by the same
// slots. Owned by the main window; user-interface thread only.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class ktCMCI;
class ktCSound;
class VNQCMusicPlayer;

// One id space for music and effects.
enum SoundSlot : int {
    SoundBgm = 0,
    SoundFanfare = 1,
    SoundGeneralFirst = 2,  // "dsse00.wav" .. "dsse09.wav" in slots 2-11
    SoundBombing = 12,
    SoundDestruction = 13,
    SoundLargeAttack = 14,
    SoundButton = 15,
    SoundChime = 16,
    SoundCall = 17,
    SoundAlert = 18,
    SoundLevelUp = 19,
    SoundLevelDown = 20,
    kSoundSlotCount = 21,
};

// Audio paths of the DirectMusic player.
enum SoundPath : int { SoundPathMusic = 0, SoundPathEffects = 1 };

// The effect file of a slot from 2 on (null for the music and fanfare
// slots and outside the table).
const char* effectFileName(int slot);
inline constexpr const char* kFanfareFile = "FANFARE.wav";

// Calls done() up to steps + 1 times, pausing stepMs between calls, until it
// answers true; answers its last answer. The quit sequence waits with it for
// the music player to fall silent without ever hanging on it.
bool pollBounded(const std::function<bool()>& done, int steps, DWORD stepMs);

class VNQCGameSound {
public:
    explicit VNQCGameSound(HWND owner);
    ~VNQCGameSound();
    VNQCGameSound(const VNQCGameSound&) = delete;
    VNQCGameSound& operator=(const VNQCGameSound&) = delete;

    enum Backend { NoSound, DirectMusic, DirectSound };
    Backend backend() const;
    // Readable from any thread: whether any back end is there.
    bool isAvailable() const { return available_.load(); }

    void setUp();
    void playBgmTrack(int track, bool loop);
    // Starts the current music file again (settings changed, fanfare over).
    void playBgmFile();
    void stopMusic();
    void startFanfare();
    void endFanfare();
    void playSound(int slot);
    void haltSound(int slot);
    void stopSound(int slot);
    bool isSoundPlaying(int slot);
    void playChime() { playSound(SoundChime); }
    void stopChime() { haltSound(SoundChime); }
    void setBgmVolume(long volume);
    void setSoundVolume(long volume);
    // Sets the music slot's volume off and back, so a changed device takes it.
    void reapplyBgmVolume();

    // The quit sequence: stops every segment, waits in 100 ms steps for the
    // player to fall silent, at most about 3 s, and deletes it. False when it
    // did not fall silent in time.
    bool shutDownMusicPlayer();
    // The window's end: the MIDI device and the sound manager are closed.
    void closeDevices();

    int currentTrack() const { return currentTrack_; }
    const std::string& bgmFile() const { return bgmFile_; }
    bool bgmLoop() const { return bgmLoop_; }
    bool isMidiOpen() const { return midi_ != nullptr; }
    VNQCMusicPlayer* musicPlayer() const { return musicPlayer_.get(); }
    ktCSound* soundManager() const { return soundManager_.get(); }

private:
    bool setUpDirectMusic();
    void setUpDirectSound();
    // A DirectMusic start that plays nothing hands the whole sound over to
    // DirectSound and MCI; answers whether that back end is there now.
    bool fallBackFromDirectMusic();
    // Plays the stored music file; volume: set the music volume first.
    void startBgm(bool setVolume);
    void startBgmWithDirectSound();
    void openMidi();
    void closeMidi();
    void unloadSlot(int slot);
    bool musicWanted() const;
    void noteBackend() { available_ = backend() != NoSound; }

    HWND owner_;
    std::unique_ptr<VNQCMusicPlayer> musicPlayer_;
    std::unique_ptr<ktCSound> soundManager_;
    std::unique_ptr<ktCMCI> midi_;
    std::string bgmFile_;
    bool bgmLoop_ = false;
    int currentTrack_ = 0;
    std::atomic<bool> available_{false};
};
