// A thin owner of a DirectSound object and of one secondary buffer per
// registered wave. The library is loaded at run time, so the program starts
// on machines without it.
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <vector>

class ktCWave;

class ktCDirectSound {
public:
    // Loads the library unless another object holds it already; a missing
    // library throws ktCDirectSoundError code 5.
    ktCDirectSound();
    ~ktCDirectSound();
    ktCDirectSound(const ktCDirectSound&) = delete;
    ktCDirectSound& operator=(const ktCDirectSound&) = delete;

    // Creates the DirectSound object for the default device and its primary
    // buffer; no entry point or a failing create throws code 0. Answers the
    // primary buffer's result.
    HRESULT init(HWND window);

    // One secondary buffer per wave; failure throws code 4 (file errors of
    // the wave propagate) and registers nothing.
    void addWaveFile(int id, const char* fileName);
    void addWave(const ktCWave& wave, int id);

    enum PlayMode { Stop = 0, PlayOnce = 1, Loop = 2, Restart = 3 };
    // The first buffer with the id; answers -1 for an unknown id, else the
    // last DirectSound result. frequency 0 keeps the buffer's own.
    HRESULT play(int id, int mode, DWORD frequency);
    // Hundredths of a decibel (0 full, DSBVOLUME_MIN silent); id -1: every
    // buffer.
    HRESULT setVolume(int id, LONG volume);
    // The buffer's volume, or DSBVOLUME_MAX + 1 for an unknown id.
    LONG volume(int id);
    // DirectSound's status word (DSBSTATUS_PLAYING ...), 0 when unknown.
    DWORD status(int id);
    // The play cursor in bytes, or -1 for an unknown id.
    long playPosition(int id);
    void remove(int id);
    void releaseAll();

private:
    struct Buffer {
        IDirectSoundBuffer* buffer;
        int id;
    };
    IDirectSoundBuffer* find(int id) const;

    IDirectSound* directSound_ = nullptr;
    IDirectSoundBuffer* primaryBuffer_ = nullptr;
    std::vector<Buffer> buffers_;
};
