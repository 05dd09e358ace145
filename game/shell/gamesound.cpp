/*
 * Plays the game's music and effects by slot through a DirectMusic player or, failing that,
 * through DirectSound with MCI for MIDI files. setUp picks the backend and loads the effects, and
 * while musicPlayer_ exists it takes precedence over soundManager_. Music, fanfare and effects
 * check after starting whether DirectMusic really sounds; if not, the player is dropped and the
 * same request goes on through DirectSound. bgmFile_ and bgmLoop_ remember the current music, so
 * it can be started again after a fanfare.
 */
#include "game/shell/gamesound.h"

#include "framework/error.h"
#include "framework/mci.h"
#include "framework/settings.h"
#include "framework/sound.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/settingkeys.h"
#include "game/shell/musicplayer.h"
#include "game/shell/musictrack.h"

#include <iterator>

namespace {

// Effects of slots 2-20 in slot order.
constexpr const char* kEffectFiles[] = {
    "dsse00.wav", "dsse01.wav", "dsse02.wav", "dsse03.wav", "dsse04.wav", "dsse05.wav", "dsse06.wav",
    "dsse07.wav", "dsse08.wav", "dsse09.wav", "exp0.wav",   "exp1.wav",   "exp2.wav",   "button.wav",
    "chime00.wav", "call00.wav", "alert00.wav", "Lvup.wav",  "Lvdown.wav",
};
// effectFileName indexes the table by slot minus SoundGeneralFirst, so a new slot needs its name
// here at the same position.
static_assert(std::size(kEffectFiles) == kSoundSlotCount - SoundGeneralFirst);

// DirectSound play modes.
constexpr int kStop = 0;
constexpr int kOnce = 1;
constexpr int kLooped = 2;

// The quit's wait for the music player: 30 steps of 100 ms.
constexpr int kSilenceSteps = 30;
constexpr DWORD kSilenceStepMs = 100;

// Reads the option afresh on each call, so a changed setting counts at the next sound; the
// fallback serves while no game exists.
int option(GameOption which, int fallback)
{
    VNQCGame* game = theGame();
    return game ? game->options().value(which) : fallback;
}

long musicVolume()
{
    return option(OptWaveVolume, 0);
}

long effectVolume()
{
    return option(OptSeVolume, 0);
}

// A missing path and a folder both give false.
bool isPlainFile(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string waveFile(const char* name)
{
    return dataPath(name, DataFolderWave);
}

}  // namespace

// Slot 2 gives index 0, dsse00.wav, and slot 20 gives index 18, Lvdown.wav; a slot outside the
// range gives null.
const char* effectFileName(int slot)
{
    if (slot < SoundGeneralFirst || slot >= kSoundSlotCount) return nullptr;
    return kEffectFiles[slot - SoundGeneralFirst];
}

// Checks before the first sleep and once more after the last one: 30 steps of 100 ms make up to 31
// checks and about 3 seconds of waiting. With 0 steps it checks once and does not sleep.
bool pollBounded(const std::function<bool()>& done, int steps, DWORD stepMs)
{
    for (int step = 0;; ++step) {
        if (done()) return true;
        if (step >= steps) return false;
        Sleep(stepMs);
    }
}

VNQCGameSound::VNQCGameSound(HWND owner) : owner_(owner) {}

VNQCGameSound::~VNQCGameSound()
{
    closeDevices();
}

VNQCGameSound::Backend VNQCGameSound::backend() const
{
    if (musicPlayer_) return DirectMusic;
    return soundManager_ ? DirectSound : NoSound;
}

void VNQCGameSound::setUp()
{
    if (musicPlayer_) return;
    try {
        // Only the value 1 turns DirectMusic off; a missing setting reads as 0 and leaves it
        // allowed.
        bool directMusicAllowed = ktCProfile(kEnvironmentSection, settingKey(SettingCreateDirectMusic)).readInt(0) != 1;
        if (!directMusicAllowed || !setUpDirectMusic()) setUpDirectSound();
    } catch (ktCError* e) {
        // A sound that cannot be registered leaves the game silent for the run.
        showAndDelete(e, owner_);
        musicPlayer_.reset();
        soundManager_.reset();
    }
    noteBackend();
}

bool VNQCGameSound::setUpDirectMusic()
{
    // The player stays local until its paths and first effect are ready, so each early return
    // destroys it and leaves musicPlayer_ empty for setUp to choose DirectSound.
    auto player = std::make_unique<VNQCMusicPlayer>();
    if (!player->init(owner_)) return false;
    player->createAudioPath(SoundPathMusic);
    player->createAudioPath(SoundPathEffects);
    player->setPathVolume(SoundPathMusic, musicVolume());
    player->setPathVolume(SoundPathEffects, effectVolume());
    // The first effect decides whether DirectMusic can read our waves at all.
    if (!player->loadSegment(SoundBombing, waveFile(effectFileName(SoundBombing)).c_str())) return false;
    for (int slot = SoundGeneralFirst; slot < kSoundSlotCount; ++slot) {
        // The result is ignored here: one unreadable effect does not cost the whole backend.
        if (slot != SoundBombing) player->loadSegment(slot, waveFile(effectFileName(slot)).c_str());
    }
    musicPlayer_ = std::move(player);
    return true;
}

void VNQCGameSound::setUpDirectSound()
{
    if (soundManager_) return;
    // The manager is stored before its files are added, so when add throws, the callers must reset
    // it or a half-filled one would count as a backend.
    soundManager_ = std::make_unique<ktCSound>(owner_);
    for (int slot = SoundGeneralFirst; slot < kSoundSlotCount; ++slot) {
        soundManager_->add(waveFile(effectFileName(slot)).c_str(), slot);
    }
    for (int slot = SoundGeneralFirst; slot < kSoundSlotCount; ++slot) soundManager_->setVolume(slot, effectVolume());
}

// Returns true only when a DirectSound manager stands ready, so callers may use soundManager_
// after it. The music player is gone by then, and with it all its loaded segments.
bool VNQCGameSound::fallBackFromDirectMusic()
{
    OutputDebugStringA("DirectMusic plays nothing: DirectSound and MCI take over\n");
    musicPlayer_.reset();
    try {
        setUpDirectSound();
    } catch (ktCError* e) {
        showAndDelete(e, owner_);
        soundManager_.reset();
    }
    noteBackend();
    return soundManager_ != nullptr;
}

bool VNQCGameSound::musicWanted() const
{
    return option(OptPlayBGM, 1) == 1 && !bgmFile_.empty() && isPlainFile(bgmFile_);
}

void VNQCGameSound::unloadSlot(int slot)
{
    if (musicPlayer_) {
        musicPlayer_->removeSegment(slot);
    } else if (soundManager_) {
        soundManager_->remove(slot);
    }
}

// Notes the file and loop mode before asking whether music is wanted, so playBgmFile can start
// this track later if the option is off now. currentTrack_ changes only when the music is wanted.
void VNQCGameSound::playBgmTrack(int track, bool loop)
{
    if (backend() == NoSound) return;
    unloadSlot(SoundBgm);
    closeMidi();
    musicFileForTrack(track, bgmFile_);
    bgmLoop_ = loop;
    if (!musicWanted()) return;
    currentTrack_ = track;
    startBgm(true);
}

// Starts the remembered file from its beginning, with the loop mode of the last playBgmTrack.
void VNQCGameSound::playBgmFile()
{
    if (backend() == NoSound) return;
    unloadSlot(SoundBgm);
    if (!musicWanted()) return;
    startBgm(backend() == DirectSound);
}

void VNQCGameSound::startBgm(bool setVolume)
{
    if (musicPlayer_) {
        if (!musicPlayer_->loadSegment(SoundBgm, bgmFile_.c_str())) return;
        if (setVolume) musicPlayer_->setPathVolume(SoundPathMusic, musicVolume());
        bool started = bgmLoop_ ? musicPlayer_->playLooped(SoundPathMusic, SoundBgm)
                                : musicPlayer_->playOnce(SoundPathMusic, SoundBgm);
        // A refused start ends here; only a start that was accepted but is not heard leads to the
        // fallback.
        if (!started || musicPlayer_->isSegmentSounding(SoundBgm)) return;
        if (!fallBackFromDirectMusic()) return;
    }
    startBgmWithDirectSound();
}

// MIDI files go to the MCI device, other files into the music slot. The old MIDI device is closed
// first so that two pieces do not overlap.
void VNQCGameSound::startBgmWithDirectSound()
{
    if (!soundManager_) return;
    closeMidi();
    if (VNQCMusicPlayer::isMidiFileName(bgmFile_.c_str())) {
        openMidi();
        return;
    }
    try {
        soundManager_->add(bgmFile_.c_str(), SoundBgm);
    } catch (ktCError* e) {
        // A music file that cannot be read is named in its box; the game goes on.
        showAndDelete(e, owner_);
        return;
    }
    soundManager_->setVolume(SoundBgm, musicVolume());
    soundManager_->play(SoundBgm, bgmLoop_ ? kLooped : kOnce);
}

void VNQCGameSound::openMidi()
{
    // Without a MIDI device the music is silent and the game goes on; the
    // device's completion is not taken, so MIDI music plays once.
    try {
        auto device = std::make_unique<ktCMCI>("sequencer", bgmFile_.c_str());
        device->setTimeFormat(MCI_FORMAT_MILLISECONDS, nullptr);
        if (device->play(owner_) != 0) {
            OutputDebugStringA("The MIDI music does not play\n");
            return;
        }
        // Kept only once it plays; on the paths above the local pointer destroys the device.
        midi_ = std::move(device);
    } catch (ktCError* e) {
        OutputDebugStringA("No MIDI device for the music\n");
        delete e;
    }
}

void VNQCGameSound::closeMidi()
{
    if (!midi_) return;
    midi_->command(MCI_STOP, nullptr);
    midi_->close();
    midi_.reset();
}

// Silences the music but leaves it in its slot, and keeps bgmFile_ for playBgmFile.
void VNQCGameSound::stopMusic()
{
    if (musicPlayer_) {
        musicPlayer_->stopSegment(SoundBgm);
    } else if (soundManager_) {
        soundManager_->play(SoundBgm, kStop);
    }
    closeMidi();
}

void VNQCGameSound::startFanfare()
{
    // The music stops before the option is checked, so it falls silent even when effects are off
    // and no fanfare follows.
    stopMusic();
    if (option(OptPlaySE, 1) != 1 || backend() == NoSound) return;
    unloadSlot(SoundFanfare);
    std::string file = waveFile(kFanfareFile);
    if (musicPlayer_) {
        if (!musicPlayer_->loadSegment(SoundFanfare, file.c_str())) return;
        if (!musicPlayer_->playOnce(SoundPathEffects, SoundFanfare) ||
            musicPlayer_->isSegmentSounding(SoundFanfare)) {
            return;
        }
        if (!fallBackFromDirectMusic()) return;
    }
    // Reached with DirectSound from the start or after a successful fallback, so soundManager_ is
    // set here.
    try {
        soundManager_->add(file.c_str(), SoundFanfare);
    } catch (ktCError* e) {
        showAndDelete(e, owner_);
        return;
    }
    soundManager_->setVolume(SoundFanfare, effectVolume());
    soundManager_->play(SoundFanfare, kOnce);
}

// Frees the fanfare's slot, then loads and starts the remembered music again if it is still
// wanted.
void VNQCGameSound::endFanfare()
{
    unloadSlot(SoundFanfare);
    playBgmFile();
}

void VNQCGameSound::playSound(int slot)
{
    if (musicPlayer_) {
        if (!musicPlayer_->playOnce(SoundPathEffects, slot) || musicPlayer_->isSegmentSounding(slot)) return;
        // After a successful fallback the same slot is played again below, so the effect that
        // revealed the silence is not lost.
        if (!fallBackFromDirectMusic()) return;
    }
    if (soundManager_) soundManager_->play(slot, kOnce);
}

void VNQCGameSound::haltSound(int slot)
{
    if (musicPlayer_) {
        musicPlayer_->stopSegment(slot);
    } else if (soundManager_) {
        soundManager_->play(slot, kStop);
    }
}

// Removes the sound from its slot, whereas haltSound stops it and keeps it loaded.
void VNQCGameSound::stopSound(int slot)
{
    unloadSlot(slot);
    if (slot == SoundBgm) closeMidi();
}

bool VNQCGameSound::isSoundPlaying(int slot)
{
    if (musicPlayer_) return musicPlayer_->isSegmentPlaying(slot);
    return soundManager_ && soundManager_->isPlaying(slot);
}

void VNQCGameSound::setBgmVolume(long volume)
{
    if (musicPlayer_) {
        musicPlayer_->setPathVolume(SoundPathMusic, volume);
    } else if (soundManager_) {
        soundManager_->setVolume(SoundBgm, volume);
    }
}

void VNQCGameSound::setSoundVolume(long volume)
{
    if (musicPlayer_) {
        // One path carries the effects in DirectMusic, while DirectSound needs the volume set slot
        // by slot.
        musicPlayer_->setPathVolume(SoundPathEffects, volume);
        return;
    }
    if (!soundManager_) return;
    for (int slot = SoundGeneralFirst; slot < kSoundSlotCount; ++slot) soundManager_->setVolume(slot, volume);
}

void VNQCGameSound::reapplyBgmVolume()
{
    if (!soundManager_) return;
    // Going one lower first makes the second call a real change even when the slot already had
    // this volume: for -500 it sets -501, then -500.
    soundManager_->setVolume(SoundBgm, musicVolume() - 1);
    soundManager_->setVolume(SoundBgm, musicVolume());
}

// Returns whether the player fell silent within the wait, or true when there was none; it is
// released either way. The reference is used only by the poll, before the reset.
bool VNQCGameSound::shutDownMusicPlayer()
{
    if (!musicPlayer_) return true;
    musicPlayer_->stopAll();
    VNQCMusicPlayer& player = *musicPlayer_;
    bool silent = pollBounded([&player] { return !player.isAnyPlaying(); }, kSilenceSteps, kSilenceStepMs);
    musicPlayer_.reset();
    noteBackend();
    return silent;
}

// Closes MIDI and DirectSound; the music player is released by shutDownMusicPlayer, which waits
// for silence first.
void VNQCGameSound::closeDevices()
{
    closeMidi();
    soundManager_.reset();
    noteBackend();
}
