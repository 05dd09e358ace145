// Campaign files: up to 50 maps played one after the other. A magic, a
// header size and a directory of 12-byte entries: entry 0 the campaign
// record, entries 1-50 blocks 0-49, each a complete scenario image (its
// trailing weapon-block offset counts from the start of the block).
// Campaign files are made outside the game; the game only reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Campaign {
constexpr char kMagic[] = "VQ3CAMPAIGN00001";  // 16 bytes, no terminator in the file
constexpr int kMagicSize = 16;
constexpr int kHeaderBuffer = 872;   // only this much of a header is looked at
constexpr int kEntrySize = 12;
constexpr int kMaxMaps = 50;
constexpr int kRecordSize = 2490;
constexpr int kStateSize = 2764;
constexpr int kPathSize = 260;
}  // namespace Campaign

#pragma pack(push, 1)
struct CampaignDirectoryEntry {
    uint32_t offset;  // from the start of the file
    uint32_t size;    // bytes of the record or block
    uint32_t count;   // not read
};
static_assert(sizeof(CampaignDirectoryEntry) == Campaign::kEntrySize);

// The campaign as the lists show it; bytes not named are carried as read.
struct CampaignRecord {
    char name[34];           // 0, zero-terminated
    int8_t scaleDivisor;     // 34, divisor of campaign-scaled amounts
    int8_t mapCount;         // 35, the maps of the campaign, as the lists show it
    // 36: per map, three news flags by the outcome of the map (0 the
    // campaign's user won, 1 neither, 2 the user is out); 1: the news of
    // the map is shown at its end. Map n (1-based) at 36 + 3 (n - 1).
    uint8_t newsFlags[Campaign::kMaxMaps][3];
    uint8_t carried186[2301];

    // The flag of map n (1-based) for the outcome; 0 outside the table.
    int newsFlag(int mapNumber, int outcome) const
    {
        if (mapNumber < 1 || mapNumber > Campaign::kMaxMaps || outcome < 0 || outcome > 2) return 0;
        return newsFlags[mapNumber - 1][outcome];
    }
    uint8_t listStyle1;      // 2487
    uint8_t listStyle2;      // 2488
    uint8_t scaled;          // 2489, 1: amounts are divided by the divisor
};
static_assert(offsetof(CampaignRecord, scaleDivisor) == 34);
static_assert(offsetof(CampaignRecord, mapCount) == 35);
static_assert(offsetof(CampaignRecord, newsFlags) == 36);
static_assert(offsetof(CampaignRecord, listStyle1) == 2487);
static_assert(sizeof(CampaignRecord) == Campaign::kRecordSize);

// What the game keeps of a running campaign; saved whole with the game.
struct CampaignState {
    uint8_t active;              // 0, 1: a campaign game
    CampaignRecord record;       // 1
    uint8_t userCountry;         // 2491
    uint8_t mapNumber;           // 2492, 1-based
    uint8_t unused2493;
    uint16_t userTroopLimit;     // 2494, when the campaign began
    char filePath[Campaign::kPathSize];  // 2496
    uint32_t lastWriteLow;       // 2756, the file's last-write time
    uint32_t lastWriteHigh;      // 2760

    void clear();
};
static_assert(offsetof(CampaignState, userCountry) == 2491);
static_assert(offsetof(CampaignState, userTroopLimit) == 2494);
static_assert(offsetof(CampaignState, filePath) == 2496);
static_assert(offsetof(CampaignState, lastWriteLow) == 2756);
static_assert(sizeof(CampaignState) == Campaign::kStateSize);
#pragma pack(pop)

// The reader. Every entry it uses is checked against the file's size
// before anything is read; a refused file leaves the destinations as
// they were.
class VNQCCampaignFile {
public:
    enum Failure { None, WrongMagic, FileError, Damaged };

    // Reads the record (when record is set) and block n (0-49, when
    // block is set). 1 when all of it was read; 0 otherwise, with
    // failure() and failureText() (naming the file) telling why.
    int read(const std::string& path, CampaignRecord* record, int n = -1, std::vector<uint8_t>* block = nullptr);

    Failure failure() const { return failure_; }
    const std::string& failureText() const { return failureText_; }
    // Maps in the campaign: entries 1-50 of nonzero size, counted to the first empty one.
    int mapCount() const { return mapCount_; }

    // 1 when the first 16 bytes are the campaign magic, -1 otherwise.
    static int checkMagic(const void* bytes);

private:
    int refuse(Failure failure, const std::string& text);

    Failure failure_ = None;
    std::string failureText_;
    int mapCount_ = 0;
};

// The byte size of block n (0-49) of a campaign file; 0 on any fault
// (missing file, wrong magic, an entry outside the file or the header).
uint32_t campaignBlockSize(const std::string& path, int n);

// The text a damaged campaign file is reported with.
std::string campaignDamagedText(const std::string& path);

// Section k of block n of a campaign file, as the single-section readers
// of scenario files give it; empty when the block or the section is
// empty. A damaged campaign file or block throws VNQCDataFileError.
std::vector<uint8_t> readCampaignMapSection(const std::string& path, int n, int section);
