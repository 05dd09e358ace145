// The main window's music and sound effects: thin calls into its sound
// object, which holds the back ends.
#include "game/shell/gamesound.h"
#include "game/shell/mainwindow.h"

// The first call creates the sound object; later calls keep it and only run its setUp() again, so
// the window handle it was built with stays the same.
void VNQCMainWindow::setUpSound()
{
    if (!sound_) sound_ = std::make_unique<VNQCGameSound>(hwnd);
    sound_->setUp();
}

// Queues the track instead of starting it, so TRUE means only that the message was posted. For
// example, (5, true) travels as wParam 5 and lParam 1, and onSoundMessage() turns it back into
// playBgmTrack(5, true).
BOOL VNQCMainWindow::requestBgm(int track, bool loop)
{
    if (!sound_ || !sound_->isAvailable()) return FALSE;
    return PostMessageA(hwnd, WMUS_PLAY_BGM, static_cast<WPARAM>(track), loop ? 1 : 0);
}

void VNQCMainWindow::playBgmTrack(int track, bool loop)
{
    // Without a sound object the request is dropped silently, not kept for later.
    if (sound_) sound_->playBgmTrack(track, loop);
}

void VNQCMainWindow::playBgmFile()
{
    if (sound_) sound_->playBgmFile();
}

void VNQCMainWindow::stopMusic()
{
    if (sound_) sound_->stopMusic();
}

void VNQCMainWindow::startFanfare()
{
    if (sound_) sound_->startFanfare();
}

void VNQCMainWindow::endFanfare()
{
    if (sound_) sound_->endFanfare();
}

void VNQCMainWindow::playSound(int slot)
{
    if (sound_) sound_->playSound(slot);
}

void VNQCMainWindow::haltSound(int slot)
{
    if (sound_) sound_->haltSound(slot);
}

void VNQCMainWindow::stopSound(int slot)
{
    if (sound_) sound_->stopSound(slot);
}

bool VNQCMainWindow::isSoundPlaying(int slot)
{
    // Reads as not playing until setUpSound() has created the object.
    return sound_ && sound_->isSoundPlaying(slot);
}

void VNQCMainWindow::playChime()
{
    playSound(SoundChime);
}

void VNQCMainWindow::stopChime()
{
    // Goes through haltSound(), not stopSound(), on the slot playChime() uses.
    haltSound(SoundChime);
}

void VNQCMainWindow::setBgmVolume(long volume)
{
    if (sound_) sound_->setBgmVolume(volume);
}

void VNQCMainWindow::setSoundVolume(long volume)
{
    if (sound_) sound_->setSoundVolume(volume);
}

void VNQCMainWindow::reapplyBgmVolume()
{
    if (sound_) sound_->reapplyBgmVolume();
}

void VNQCMainWindow::shutDownMusic()
{
    if (!sound_) return;
    // Music is stopped while its player still exists. The sound object itself is kept, so sound
    // effect calls still reach it.
    sound_->stopMusic();
    sound_->shutDownMusicPlayer();
}

// Returns true once a message is handled here, false for one that is not among these cases.
bool VNQCMainWindow::onSoundMessage(const WindowMessage& m)
{
    switch (m.message) {
    case WMUS_PLAY_BGM:
        playBgmTrack(static_cast<int>(m.wParam), m.lParam != 0);
        return true;
    case WMUS_REAPPLY_BGM_VOLUME:
        reapplyBgmVolume();
        return true;
    case WMUS_FANFARE_ON:
        startFanfare();
        return true;
    case WMUS_FANFARE_OFF:
        endFanfare();
        return true;
    case WMUS_COUNTRY_TURN_END:
        stopMusic();
        return true;
    default:
        return false;
    }
}
