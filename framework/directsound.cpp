/*
 * Plays waves by id through DirectSound, whose library is loaded at run time and shared by the
 * objects of the process. The constructor secures the library, init() makes the device object, and
 * addWave() copies samples into a secondary buffer that the playing and query methods then find by
 * id. init() has to come before waves are added, and calling it again drops the registered
 * buffers. The COM pointers in buffers_ are plain ones, so an entry must be released when it is
 * removed.
 */
#include "framework/directsound.h"

#include <cstring>

#include "framework/error.h"
#include "framework/wave.h"

namespace {

using DirectSoundCreateFunction = HRESULT(WINAPI*)(LPCGUID, LPDIRECTSOUND*, LPUNKNOWN);

// Shared by every object of the process: the first one loads the library,
// the last one frees it. Sound belongs to the user-interface thread.
HMODULE library = nullptr;
int liveObjects = 0;

void stopAndRelease(IDirectSoundBuffer* buffer)
{
    DWORD status = 0;
    if (SUCCEEDED(buffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING)) buffer->Stop();
    buffer->Release();
}

}  // namespace

ktCDirectSound::ktCDirectSound()
{
    if (!library) library = LoadLibraryA("dsound.dll");
    if (!library) throw new ktCDirectSoundError(ktCDirectSoundError::LibraryMissing);
    // Counted only once nothing more can throw, since the destructor that counts down does not run
    // for a failed constructor.
    ++liveObjects;
}

ktCDirectSound::~ktCDirectSound()
{
    // The code behind the COM objects lives in the library, so they must be released before
    // FreeLibrary.
    releaseAll();
    if (--liveObjects == 0 && library) {
        FreeLibrary(library);
        library = nullptr;
    }
}

HRESULT ktCDirectSound::init(HWND window)
{
    releaseAll();
    auto create = reinterpret_cast<DirectSoundCreateFunction>(
        reinterpret_cast<void*>(GetProcAddress(library, "DirectSoundCreate")));
    if (!create || FAILED(create(nullptr, &directSound_, nullptr)) || !directSound_) {
        directSound_ = nullptr;
        // The object is left empty but usable: init() may be tried again.
        throw new ktCDirectSoundError(ktCDirectSoundError::Create);
    }
    directSound_->SetCooperativeLevel(window, DSSCL_NORMAL);
    DSBUFFERDESC description{};
    description.dwSize = sizeof description;
    // A primary buffer must be described with size 0 and no format, which the zeroed structure
    // already provides.
    description.dwFlags = DSBCAPS_PRIMARYBUFFER;
    return directSound_->CreateSoundBuffer(&description, &primaryBuffer_, nullptr);
}

void ktCDirectSound::addWaveFile(int id, const char* fileName)
{
    ktCWave wave(fileName);
    addWave(wave, id);
}

void ktCDirectSound::addWave(const ktCWave& wave, int id)
{
    if (!directSound_ || wave.dataSize() == 0) throw new ktCDirectSoundError(ktCDirectSoundError::Buffer);
    WAVEFORMATEX format = *wave.format();
    DSBUFFERDESC description{};
    description.dwSize = sizeof description;
    // Without the control flags DirectSound refuses SetFrequency and SetVolume on the buffer.
    description.dwFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2;
    description.dwBufferBytes = wave.dataSize();
    description.lpwfxFormat = &format;
    IDirectSoundBuffer* buffer = nullptr;
    if (FAILED(directSound_->CreateSoundBuffer(&description, &buffer, nullptr)) || !buffer)
        throw new ktCDirectSoundError(ktCDirectSoundError::Buffer);

    void* first = nullptr;
    void* second = nullptr;
    DWORD firstSize = 0;
    DWORD secondSize = 0;
    // Lock may answer two pieces, the second being the part that wraps to the start. The sum is
    // checked before copying so that memcpy cannot read past the wave: for 1000 bytes of data,
    // 1000 + 0 passes and 1000 + 8 throws.
    if (FAILED(buffer->Lock(0, 0, &first, &firstSize, &second, &secondSize, DSBLOCK_ENTIREBUFFER)) ||
        firstSize + secondSize > wave.dataSize()) {
        buffer->Release();
        throw new ktCDirectSoundError(ktCDirectSoundError::Buffer);
    }
    std::memcpy(first, wave.data(), firstSize);
    if (second) std::memcpy(second, wave.data() + firstSize, secondSize);
    buffer->Unlock(first, firstSize, second, secondSize);
    // Registered last, so a failure above leaves the list as it was.
    buffers_.push_back({buffer, id});
}

IDirectSoundBuffer* ktCDirectSound::find(int id) const
{
    for (const Buffer& entry : buffers_) {
        if (entry.id == id) return entry.buffer;
    }
    return nullptr;
}

HRESULT ktCDirectSound::play(int id, int mode, DWORD frequency)
{
    IDirectSoundBuffer* buffer = find(id);
    if (!buffer) return -1;
    // Applied in every mode, but its result is answered only for an unknown mode.
    HRESULT result = buffer->SetFrequency(frequency);
    switch (mode) {
    case Stop:
        return buffer->Stop();
    case PlayOnce:
        // Stop leaves the play cursor where it is. A buffer stopped at byte 4000 goes on from
        // there with PlayOnce, while Restart rewinds to 0.
        buffer->Stop();
        return buffer->Play(0, 0, 0);
    case Loop:
        return buffer->Play(0, 0, DSBPLAY_LOOPING);
    case Restart:
        buffer->Stop();
        buffer->SetCurrentPosition(0);
        return buffer->Play(0, 0, 0);
    default:
        return result;
    }
}

HRESULT ktCDirectSound::setVolume(int id, LONG volume)
{
    HRESULT result = -1;
    for (const Buffer& entry : buffers_) {
        // With id -1 every buffer is set and the last one's result is answered; otherwise the loop
        // ends at the first match. No match leaves -1.
        if (id != -1 && entry.id != id) continue;
        result = entry.buffer->SetVolume(volume);
        if (id != -1) break;
    }
    return result;
}

LONG ktCDirectSound::volume(int id)
{
    IDirectSoundBuffer* buffer = find(id);
    LONG volume = DSBVOLUME_MAX + 1;
    if (!buffer || FAILED(buffer->GetVolume(&volume))) return DSBVOLUME_MAX + 1;
    return volume;
}

DWORD ktCDirectSound::status(int id)
{
    IDirectSoundBuffer* buffer = find(id);
    DWORD status = 0;
    // A stopped buffer can also have status 0, so this does not tell whether the id exists.
    if (!buffer || FAILED(buffer->GetStatus(&status))) return 0;
    return status;
}

long ktCDirectSound::playPosition(int id)
{
    IDirectSoundBuffer* buffer = find(id);
    DWORD play = 0;
    DWORD write = 0;
    if (!buffer || FAILED(buffer->GetCurrentPosition(&play, &write))) return -1;
    return static_cast<long>(play);
}

void ktCDirectSound::remove(int id)
{
    for (auto it = buffers_.begin(); it != buffers_.end(); ++it) {
        if (it->id != id) continue;
        stopAndRelease(it->buffer);
        // Erasing invalidates the iterator, hence the immediate return.
        buffers_.erase(it);
        return;
    }
}

void ktCDirectSound::releaseAll()
{
    // Buffers go before the device object that made them. Cleared pointers let init() and the
    // destructor call this at any time.
    for (const Buffer& entry : buffers_) stopAndRelease(entry.buffer);
    buffers_.clear();
    if (primaryBuffer_) {
        primaryBuffer_->Release();
        primaryBuffer_ = nullptr;
    }
    if (directSound_) {
        directSound_->Release();
        directSound_ = nullptr;
    }
}
