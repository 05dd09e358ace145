// The three picture tables a scenario brings (events, hex pictures, news
// pictures), each an array of records with an index of picture blobs
// (packed bitmaps), and the scenario header with its pending picture.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/error.h"
#include "framework/file.h"
#include "game/data/streamio.h"
#include "game/data/scenario.h"

#pragma pack(push, 1)
// In files the last field was a pointer slot of the writer: it carries no
// meaning and is cleared on reading; the blob itself lives in the table.
struct PictureBlobEntry {
    int32_t key;  // 0: free
    uint32_t size;
    uint32_t dataSlot;
};
static_assert(sizeof(PictureBlobEntry) == Scenario::kBlobEntrySize);

struct ScenarioEvent {
    enum Kind : uint8_t { TroopDestroyed = 0, GoalReached = 1, FacilityCaptured = 2, ObjectDestroyed = 3 };
    uint8_t kind;        // 0
    uint8_t carried1;
    int32_t pictureKey;  // 2
    uint8_t carried6[20];
    int32_t side;        // 26, list code of the troop
    int32_t troopIndex;  // 30
    uint8_t col;         // 34
    uint8_t row;         // 35
    int32_t arrivalKey;  // 36, arrival turn + 1 of delayed troops
    char title[38];      // 40
    char body[902];      // 78, to the end of the record

    bool inUse() const { return title[0] != 0 || pictureKey != 0; }
    int32_t blobKey() const { return pictureKey; }
};
static_assert(offsetof(ScenarioEvent, side) == 26);
static_assert(offsetof(ScenarioEvent, title) == 40);
static_assert(offsetof(ScenarioEvent, body) == 78);
static_assert(sizeof(ScenarioEvent) == Scenario::kEventSize);

struct ScenarioHexPicture {
    char caption[34];    // 0
    uint8_t col;         // 34
    uint8_t row;         // 35
    uint8_t objective;   // 36, not 0: an objective position
    uint8_t carried37;
    int32_t pictureKey;  // 38
    uint8_t carried42[20];

    bool inUse() const { return caption[0] != 0 || pictureKey != 0; }
    int32_t blobKey() const { return pictureKey; }
};
static_assert(offsetof(ScenarioHexPicture, pictureKey) == 38);
static_assert(sizeof(ScenarioHexPicture) == Scenario::kHexPictureSize);

struct NewsPicture {
    enum Kind : uint8_t { BriefingPage = 0, NewsPage = 1 };
    uint8_t kind;        // 0
    uint8_t carried1;
    int32_t pictureKey;  // 2
    uint8_t carried6[20];
    int32_t pageKey;     // 26

    bool inUse() const { return pageKey != 0 || pictureKey != 0; }
    int32_t blobKey() const { return pictureKey; }
};
static_assert(offsetof(NewsPicture, pageKey) == 26);
static_assert(sizeof(NewsPicture) == Scenario::kNewsPictureSize);
#pragma pack(pop)

// The blob section of a table read again from the map (pictures left out
// of a save); empty when the map is gone.
using PictureRefetch = std::function<std::vector<uint8_t>()>;

template <typename Record, int N>
class VNQCPictureTable {
public:
    static constexpr int kSize = N;

    VNQCPictureTable() : records_(N), index_(N), blobs_(N) { reset(); }

    Record* records() { return records_.data(); }
    const Record& record(int i) const { return records_[i]; }
    Record& record(int i) { return records_[i]; }
    PictureBlobEntry* index() { return index_.data(); }
    const PictureBlobEntry& entry(int i) const { return index_[i]; }
    std::vector<uint8_t>& pending() { return pending_; }

    int usedCount() const
    {
        for (int i = N - 1; i >= 0; --i)
            if (records_[i].inUse()) return i + 1;
        return 0;
    }
    int blobCount() const
    {
        for (int i = N - 1; i >= 0; --i)
            if (index_[i].key != 0) return i + 1;
        return 0;
    }
    int findBlob(int32_t key) const
    {
        for (int i = 0; i < N; ++i)
            if (index_[i].key == key) return i;
        return -1;
    }
    // The picture of record i; null when it has none.
    const std::vector<uint8_t>* recordPicture(int i) const
    {
        if (i < 0 || i >= N || !records_[i].inUse() || records_[i].blobKey() == 0) return nullptr;
        const int e = findBlob(records_[i].blobKey());
        return e < 0 || blobs_[e].empty() ? nullptr : &blobs_[e];
    }
    void freeBlob(int32_t key)
    {
        const int e = findBlob(key);
        if (e < 0) return;
        blobs_[e].clear();
        blobs_[e].shrink_to_fit();
        index_[e] = PictureBlobEntry{};
    }
    void freePending() { std::vector<uint8_t>().swap(pending_); }

    // Splits concatenated blobs (the pending buffer when null) over the
    // index entries in index order. False, with no picture kept, when the
    // entries claim more bytes than the buffer holds.
    bool unpackBlobs(const std::vector<uint8_t>* buffer = nullptr)
    {
        const std::vector<uint8_t>& in = buffer ? *buffer : pending_;
        const int m = blobCount();
        uint64_t total = 0;
        for (int i = 0; i < m; ++i) total += index_[i].size;
        for (auto& b : blobs_) b.clear();
        if (total > in.size()) return false;
        size_t at = 0;
        for (int i = 0; i < m; ++i) {
            blobs_[i].assign(in.begin() + at, in.begin() + at + index_[i].size);
            at += index_[i].size;
        }
        return true;
    }

    void reset()
    {
        std::memset(records_.data(), 0, sizeof(Record) * N);
        std::memset(index_.data(), 0, sizeof(PictureBlobEntry) * N);
        for (auto& b : blobs_) std::vector<uint8_t>().swap(b);
        freePending();
    }

    // The save-stream form: records, index and (unless left out) the blobs.
    // With the blobs written, a picture the game does not hold (a save
    // without pictures loaded while its map was gone) is written with size
    // 0, so that the index never claims bytes the stream lacks. Left out,
    // the index keeps the sizes that split the map's section again.
    void save(ktCFile& out, bool leavePicturesOut) const
    {
        writeU32(out, sizeof(Record));
        const uint32_t n = static_cast<uint32_t>(usedCount());
        writeU32(out, n);
        out.write(records_.data(), static_cast<uint32_t>(sizeof(Record) * n));
        writeU32(out, sizeof(PictureBlobEntry));
        const uint32_t m = static_cast<uint32_t>(blobCount());
        writeU32(out, m);
        std::vector<PictureBlobEntry> written(index_.begin(), index_.begin() + m);
        for (uint32_t i = 0; i < m; ++i) {
            written[i].dataSlot = 0;  // an address in memory, no meaning in a file
            if (!leavePicturesOut && blobs_[i].size() != written[i].size) written[i].size = 0;
        }
        out.write(written.data(), static_cast<uint32_t>(sizeof(PictureBlobEntry) * m));
        if (m == 0) return;
        writeU32(out, leavePicturesOut ? 0 : 1);
        if (leavePicturesOut) return;
        for (uint32_t i = 0; i < m; ++i)
            if (written[i].size) out.write(blobs_[i].data(), written[i].size);
    }

    // Reads the save-stream form into a reset table. Counts beyond the
    // table, an index of another entry size or a stream that ends early
    // throw a damaged-file error and leave the table reset.
    void load(ktCFile& in, const PictureRefetch& refetch)
    {
        reset();
        try {
            loadRecords(in);
            const uint32_t entrySize = readU32(in), m = readU32(in);
            if (m == 0) return;
            if (m > static_cast<uint32_t>(N) || entrySize != sizeof(PictureBlobEntry)) damaged(in);
            readExact(in, index_.data(), sizeof(PictureBlobEntry) * m);
            for (uint32_t i = 0; i < m; ++i) index_[i].dataSlot = 0;
            if (readU32(in) != 0) {
                for (uint32_t i = 0; i < m; ++i) readBlob(in, blobs_[i], index_[i].size);
                return;
            }
            std::vector<uint8_t> section = refetch ? refetch() : std::vector<uint8_t>();
            if (!unpackBlobs(&section))
                for (auto& b : blobs_) b.clear();
        } catch (...) {
            reset();
            throw;
        }
    }

protected:
    std::vector<Record> records_;
    std::vector<PictureBlobEntry> index_;
    std::vector<std::vector<uint8_t>> blobs_;
    std::vector<uint8_t> pending_;

private:
    [[noreturn]] static void damaged(ktCFile& in)
    {
        throw new ktCFileError(ktCFileError::Read, in.name().c_str());
    }
    static void writeU32(ktCFile& out, uint32_t v) { writeStreamU32(out, v); }
    static void readExact(ktCFile& in, void* p, size_t n)
    {
        if (!readStreamExact(in, p, static_cast<uint32_t>(n))) damaged(in);
    }
    static uint32_t readU32(ktCFile& in)
    {
        uint32_t v = 0;
        readExact(in, &v, 4);
        return v;
    }
    static void readBlob(ktCFile& in, std::vector<uint8_t>& blob, uint32_t size)
    {
        if (!readStreamBytes(in, size, blob)) damaged(in);
    }
    void loadRecords(ktCFile& in)
    {
        const uint32_t storedSize = readU32(in), n = readU32(in);
        if (n > static_cast<uint32_t>(N) || (n && storedSize == 0) || storedSize > sizeof(Record)) damaged(in);
        std::vector<uint8_t> one(storedSize);
        for (uint32_t i = 0; i < n; ++i) {
            readExact(in, one.data(), storedSize);
            std::memcpy(&records_[i], one.data(), std::min<size_t>(storedSize, sizeof(Record)));
        }
    }
};

class VNQCScenarioEventTable : public VNQCPictureTable<ScenarioEvent, Scenario::kPictureTableSize> {
public:
    int findByUnit(int side, int troopIndex) const;
    int findByHex(int col, int row) const;
    int findBySideKey(int side, int key) const;
    // Clears every event of the troop and closes up the table behind the
    // last of them.
    void removeByUnit(int side, int troopIndex);
    const std::vector<uint8_t>* pictureAt(int i) const { return recordPicture(i); }
};

class VNQCHexPictureTable : public VNQCPictureTable<ScenarioHexPicture, Scenario::kPictureTableSize> {
public:
    int findByHex(int col, int row) const;
    bool hasPicture(int col, int row) const;
    const std::vector<uint8_t>* pictureAt(int col, int row) const;
    // Calls link(hex index, record + 1) for every record in use; answers
    // how many there were.
    int linkToHexes(int mapWidth, const std::function<void(int hex, int value)>& link) const;
};

class VNQCNewsPictureTable : public VNQCPictureTable<NewsPicture, Scenario::kNewsPictureCount> {
public:
    int find(int pageKey, int kind) const;
    const std::vector<uint8_t>* pictureAt(int i) const { return recordPicture(i); }
};

// Whoever shows the visual-map picture (the map view).
class VNQCPictureReceiver {
public:
    virtual ~VNQCPictureReceiver() = default;
    virtual void receivePicture(bool fitWholeMap, int col, int row, const std::vector<uint8_t>& packed) = 0;
    // False, out untouched, when no picture is shown.
    virtual bool exportPicture(std::vector<uint8_t>& packed) const = 0;
};

class VNQCScenarioHeaderHolder {
public:
    VNQCScenarioHeaderHolder() { reset(); }

    ScenarioHeader& header() { return header_; }
    const ScenarioHeader& header() const { return header_; }
    std::vector<uint8_t>& pendingPicture() { return pending_; }

    void reset();
    // Hands the picture (the pending one when null, which is then kept)
    // with the header's placement to the receiver.
    void applyPicture(VNQCPictureReceiver& receiver, const std::vector<uint8_t>* picture = nullptr);
    void freePendingPicture() { std::vector<uint8_t>().swap(pending_); }

    void save(ktCFile& out, const VNQCPictureReceiver* receiver, bool leavePicturesOut) const;
    void load(ktCFile& in, VNQCPictureReceiver& receiver, const PictureRefetch& refetch);

private:
    ScenarioHeader header_;
    std::vector<uint8_t> pending_;
};

// Where a w x h bitmap lands in the 280 x 240 box at (x, y): shrunk to fit
// (keeping its proportions) and centred.
struct FittedPicture {
    int x, y, width, height;
    bool stretched;
};
FittedPicture fitPicture(int x, int y, int w, int h);
