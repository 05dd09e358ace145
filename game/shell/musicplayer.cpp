/*
 * Plays sound files through DirectMusic. Construction starts COM and init makes the performance
 * and the loader; after that createAudioPath and loadSegment fill two lists, and play looks up one
 * entry in each and hands the pair to the performance. A listed segment or path implies a live
 * performance, so code that has found an entry uses performance_ without testing it. The lists own
 * one COM reference per entry, which the destructor or removeSegment gives back.
 */
#include "game/shell/musicplayer.h"

#include <initguid.h>
#include <dmusici.h>

#include "game/data/sjistext.h"

#include <cstdio>

VNQCMusicPlayer::VNQCMusicPlayer()
{
    // S_FALSE, COM already running on this thread, also counts as success and also needs its own
    // CoUninitialize; a failed call must not be balanced by one.
    comStarted_ = SUCCEEDED(CoInitialize(nullptr));
}

VNQCMusicPlayer::~VNQCMusicPlayer()
{
    // Playback ends before anything it uses is released, and the performance is closed after its
    // paths and segments are gone. CoUninitialize comes last because the interfaces must be
    // released while COM is still running.
    if (performance_) stopAll();
    for (auto& path : paths_) path->path->Release();
    paths_.clear();
    for (auto& entry : segments_) {
        // Takes the downloaded sound data back out of the performance, which needs the segment
        // still alive.
        entry->segment->Unload(entry->performance);
        entry->segment->Release();
    }
    segments_.clear();
    if (loader_) loader_->Release();
    if (performance_) {
        performance_->CloseDown();
        performance_->Release();
    }
    if (comStarted_) CoUninitialize();
}

bool VNQCMusicPlayer::init(HWND owner)
{
    if (FAILED(CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IDirectMusicPerformance8, reinterpret_cast<void**>(&performance_)))) {
        performance_ = nullptr;
        return false;
    }
    // Without a sound device the performance gets no synthesizer: every
    // later path, download or play on it would reach what is not there.
    if (FAILED(performance_->InitAudio(nullptr, nullptr, owner, 0, 64, DMUS_AUDIOF_ALL, nullptr))) {
        // With performance_ back to null, the tests in the other methods turn their calls into
        // no-ops.
        performance_->Release();
        performance_ = nullptr;
        return false;
    }
    // A missing loader makes init answer false but keeps the performance: paths can still be made,
    // loadSegment refuses, and the destructor closes the performance as usual.
    if (FAILED(CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectMusicLoader8,
                                reinterpret_cast<void**>(&loader_)))) {
        loader_ = nullptr;
    }
    return performance_ && loader_;
}

void VNQCMusicPlayer::createAudioPath(int id)
{
    if (!performance_) return;
    IDirectMusicAudioPath* path = nullptr;
    // TRUE activates the path at once, so it is ready for play without a further call.
    if (FAILED(performance_->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_STEREO, 64, TRUE, &path)) || !path) return;
    paths_.push_back(std::make_unique<AudioPathEntry>(AudioPathEntry{path, id}));
}

void VNQCMusicPlayer::setPathVolume(int pathId, long volume)
{
    // The volume is in hundredths of a decibel, with 0 as full volume and negative values quieter;
    // the second argument, 0, applies it without a fade.
    if (IDirectMusicAudioPath* path = findPath(pathId)) path->SetVolume(volume, 0);
}

bool VNQCMusicPlayer::loadSegment(int id, const char* fileName)
{
    if (!loader_ || !performance_ || !fileName) return false;
    WCHAR wide[MAX_PATH] = {};
    // Fails for bytes that are invalid in the system's ANSI code page and for names that do not
    // fit MAX_PATH characters with their terminator.
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, fileName, -1, wide, MAX_PATH) == 0) return false;
    IDirectMusicSegment8* segment = nullptr;
    if (FAILED(loader_->LoadObjectFromFile(CLSID_DirectMusicSegment, IID_IDirectMusicSegment8, wide,
                                           reinterpret_cast<void**>(&segment))) ||
        !segment) {
        return false;
    }
    // Must come before Download: it marks the segment as a standard MIDI file, so that the right
    // instruments are fetched.
    if (isMidiFileName(fileName)) segment->SetParam(GUID_StandardMIDIFile, 0xFFFFFFFF, 0, 0, nullptr);
    HRESULT result = segment->Download(performance_);
    if (FAILED(result)) {
        // Named once: a performance that refuses one download refuses the
        // next ones too, and a box for each of the game's sounds would
        // stand between the user and the game; the sound is silent.
        if (!downloadFailureShown_) {
            downloadFailureShown_ = true;
            char text[96];
            std::snprintf(text, sizeof text, "DirectMusicのDownloadに失敗しました。\n%lx", static_cast<unsigned long>(result));
            MessageBoxA(nullptr, text, fileName, MB_OK);
        }
        // The segment is not listed yet, so this is its one release.
        segment->Release();
        return false;
    }
    // The entry takes over the segment's reference. The performance pointer beside it is borrowed,
    // kept for the later Unload.
    segments_.push_back(std::make_unique<SegmentEntry>(SegmentEntry{segment, id, performance_}));
    return true;
}

bool VNQCMusicPlayer::play(int pathId, int segmentId, bool looped)
{
    IDirectMusicAudioPath* path = findPath(pathId);
    SegmentEntry* entry = findSegment(segmentId);
    if (!path || !entry) return false;
    // The repeat count stays on the segment, so it is set at each start; otherwise a segment once
    // looped would loop again when played once.
    entry->segment->SetRepeats(looped ? DMUS_SEG_REPEAT_INFINITE : 0);
    // The path is given explicitly because InitAudio was told to make no default path (type 0).
    return SUCCEEDED(performance_->PlaySegmentEx(entry->segment, nullptr, nullptr, DMUS_SEGF_SECONDARY, 0, nullptr,
                                                 nullptr, path));
}

bool VNQCMusicPlayer::playOnce(int pathId, int segmentId)
{
    return play(pathId, segmentId, false);
}

bool VNQCMusicPlayer::playLooped(int pathId, int segmentId)
{
    return play(pathId, segmentId, true);
}

void VNQCMusicPlayer::stopSegment(int id)
{
    if (SegmentEntry* entry = findSegment(id)) performance_->StopEx(entry->segment, 0, 0);
}

void VNQCMusicPlayer::removeSegment(int id)
{
    for (auto it = segments_.begin(); it != segments_.end(); ++it) {
        if ((*it)->id != id) continue;
        // Stopped first, so that the data is not unloaded while the segment still plays.
        performance_->StopEx((*it)->segment, 0, 0);
        (*it)->segment->Unload((*it)->performance);
        (*it)->segment->Release();
        // Erasing invalidates the iterator, so the loop ends here; a second entry with the same id
        // stays listed.
        segments_.erase(it);
        return;
    }
}

bool VNQCMusicPlayer::isSegmentPlaying(int id)
{
    SegmentEntry* entry = findSegment(id);
    // IsPlaying answers S_FALSE for a silent segment, which SUCCEEDED would accept, hence the
    // comparison with S_OK.
    return entry && performance_->IsPlaying(entry->segment, nullptr) == S_OK;
}

bool VNQCMusicPlayer::isAnyPlaying()
{
    for (auto& entry : segments_) {
        if (performance_->IsPlaying(entry->segment, nullptr) == S_OK) return true;
    }
    return false;
}

bool VNQCMusicPlayer::isSegmentSounding(int id)
{
    SegmentEntry* entry = findSegment(id);
    if (!entry) return false;
    if (performance_->IsPlaying(entry->segment, nullptr) == S_OK) return true;
    MUSIC_TIME length = 0;
    return SUCCEEDED(entry->segment->GetLength(&length)) && length > 0;
}

void VNQCMusicPlayer::stopAll()
{
    // Null for both segment and state stops everything on the performance, whichever path it plays
    // on.
    if (performance_) performance_->Stop(nullptr, nullptr, 0, 0);
}

bool VNQCMusicPlayer::isMidiFileName(const char* fileName)
{
    // The leading :: picks the free function; without it the method would call itself.
    return fileName && ::isMidiFileName(fileName);
}

// The entries are held by unique_ptr, so the returned pointer survives growth of the list, but not
// removeSegment on that entry.
VNQCMusicPlayer::SegmentEntry* VNQCMusicPlayer::findSegment(int id)
{
    for (auto& entry : segments_) {
        if (entry->id == id) return entry.get();
    }
    return nullptr;
}

// The pointer is lent without an extra reference: callers must not release it.
IDirectMusicAudioPath* VNQCMusicPlayer::findPath(int id)
{
    for (auto& entry : paths_) {
        if (entry->id == id) return entry->path;
    }
    return nullptr;
}
