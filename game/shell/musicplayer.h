// The DirectMusic player: one performance and loader, audio paths and loaded
// segments, each addressed by a small id the caller chooses. Music and
// effects are both segments, played as secondary segments so that they
// sound together.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

struct IDirectMusicPerformance8;
struct IDirectMusicLoader8;
struct IDirectMusicSegment8;
struct IDirectMusicAudioPath;  // IDirectMusicAudioPath8 is the same interface

class VNQCMusicPlayer {
public:
    VNQCMusicPlayer();
    ~VNQCMusicPlayer();
    VNQCMusicPlayer(const VNQCMusicPlayer&) = delete;
    VNQCMusicPlayer& operator=(const VNQCMusicPlayer&) = delete;

    // False when the performance or the loader cannot be made, or the
    // performance finds no sound device.
    bool init(HWND owner);
    // A failed path is not listed: later operations on its id do nothing.
    void createAudioPath(int id);
    void setPathVolume(int pathId, long volume);
    // False when the file cannot be loaded (silently) or downloaded (a box
    // for the player's first failed download only).
    // Ids are not unique: a look-up finds the first entry with the id.
    bool loadSegment(int id, const char* fileName);
    // True when both ids were found and the performance took the segment.
    bool playOnce(int pathId, int segmentId);
    bool playLooped(int pathId, int segmentId);
    void stopSegment(int id);
    void removeSegment(int id);
    bool isSegmentPlaying(int id);
    bool isAnyPlaying();
    // Whether a started segment makes any sound: it plays now or has a
    // length. A performance that takes every call but plays nothing
    // answers false.
    bool isSegmentSounding(int id);
    void stopAll();

    int segmentCount() const { return static_cast<int>(segments_.size()); }
    int audioPathCount() const { return static_cast<int>(paths_.size()); }

    static bool isMidiFileName(const char* fileName);

private:
    struct SegmentEntry {
        IDirectMusicSegment8* segment;
        int id;
        IDirectMusicPerformance8* performance;
    };
    struct AudioPathEntry {
        IDirectMusicAudioPath* path;
        int id;
    };
    SegmentEntry* findSegment(int id);
    IDirectMusicAudioPath* findPath(int id);
    bool play(int pathId, int segmentId, bool looped);

    IDirectMusicPerformance8* performance_ = nullptr;
    IDirectMusicLoader8* loader_ = nullptr;
    std::vector<std::unique_ptr<SegmentEntry>> segments_;
    std::vector<std::unique_ptr<AudioPathEntry>> paths_;
    bool comStarted_ = false;
    bool downloadFailureShown_ = false;
};
