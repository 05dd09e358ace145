/*
 * Plays sound effects by number along a route the constructor fixes: a ktCDirectSound object, the
 * system's PlaySoundA, or none. Later calls test disabled_ first and directSound_ second. Both
 * working routes keep sounds_, which gives releaseAll its ids and the wave player its file names.
 */
#include "framework/sound.h"

#include <mmsystem.h>

#include "framework/directsound.h"
#include "framework/error.h"

#include <atomic>

namespace {

// The game makes several managers (its effects, the battle scenes): on a
// machine without sound the user hears of it once a run, not once each.
std::atomic<bool> startFailureShown{false};

}  // namespace

ktCSound::ktCSound(HWND ownerWindow)
{
    ktCDirectSound* directSound = nullptr;
    try {
        directSound = new ktCDirectSound;
        directSound->init(ownerWindow);
        // Set only after init has succeeded, so the catch block can delete the local object and
        // leave no dangling member.
        directSound_ = directSound;
    } catch (ktCError* e) {
        delete directSound;
        // LibraryMissing leaves disabled_ false and directSound_ null, which mode() reports as
        // WavePlayer; another code means silence.
        disabled_ = e->code() != ktCDirectSoundError::LibraryMissing;
        if (startFailureShown.exchange(true)) {
            delete e;
        } else {
            showAndDelete(e, ownerWindow);
        }
    }
}

ktCSound::~ktCSound()
{
    // Must come before the delete, as it still calls directSound_.
    releaseAll();
    delete directSound_;
}

ktCSound::Mode ktCSound::mode() const
{
    if (disabled_) return Disabled;
    return directSound_ ? DirectSound : WavePlayer;
}

void ktCSound::add(const char* fileName, int id)
{
    if (disabled_) return;
    if (directSound_) directSound_->addWaveFile(id, fileName);
    // A repeated id adds a second entry; find answers the older one until that is removed.
    sounds_.push_back({fileName, id});
}

long ktCSound::play(int id, int mode)
{
    if (disabled_) return 0;
    if (directSound_) return directSound_->play(id, mode, 0);
    int index = find(id);
    if (index < 0) return -1;
    // A null name stops whatever PlaySoundA is playing, whichever id started it.
    if (mode == ktCDirectSound::Stop) return PlaySoundA(nullptr, nullptr, SND_PURGE);
    DWORD flags = SND_FILENAME | SND_ASYNC | SND_NODEFAULT;
    if (mode == ktCDirectSound::Loop) flags |= SND_LOOP;
    return PlaySoundA(sounds_[index].fileName.c_str(), nullptr, flags);
}

void ktCSound::remove(int id)
{
    if (disabled_) return;
    if (directSound_) {
        directSound_->remove(id);
    } else {
        // Must precede the erase: play looks the id up and would answer -1 without stopping.
        play(id, ktCDirectSound::Stop);
    }
    int index = find(id);
    if (index >= 0) sounds_.erase(sounds_.begin() + index);
}

void ktCSound::releaseAll()
{
    if (disabled_) return;
    for (const Entry& entry : sounds_) {
        if (directSound_) {
            directSound_->remove(entry.id);
        } else {
            PlaySoundA(nullptr, nullptr, SND_PURGE);
        }
    }
    sounds_.clear();
}

bool ktCSound::isPlaying(int id)
{
    if (disabled_ || !directSound_) return false;
    return (directSound_->status(id) & DSBSTATUS_PLAYING) != 0;
}

void ktCSound::setVolume(int id, long volume)
{
    if (disabled_ || !directSound_) return;
    directSound_->setVolume(id, volume);
}

long ktCSound::volume(int id)
{
    // DSBVOLUME_MAX is 0, so 1 lies outside the range of real volumes.
    if (disabled_ || !directSound_) return DSBVOLUME_MAX + 1;
    return directSound_->volume(id);
}

int ktCSound::find(int id) const
{
    if (disabled_) return -1;
    for (size_t i = 0; i < sounds_.size(); ++i) {
        if (sounds_[i].id == id) return static_cast<int>(i);
    }
    return -1;
}
