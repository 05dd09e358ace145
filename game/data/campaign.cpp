/*
 * Reads campaign files in two stages: the directory is loaded and its entries are checked against
 * the file size, then the record or one map block is fetched through it. A wrong magic comes back
 * as false from the directory stage, while damage is thrown as a heap-allocated error. The reader
 * class turns both into a 0 with a failure kind and a text, and the section reader throws that
 * text again for its own caller.
 */
#include "game/data/campaign.h"

#include "framework/error.h"
#include "framework/file.h"
#include "game/data/masterdata.h"
#include "game/data/scenario.h"

#include <algorithm>
#include <cstring>

using namespace Campaign;

namespace {

constexpr int kFixedHeader = kMagicSize + 4;
constexpr int kUsedEntries = 1 + kMaxMaps;

// The directory as far as the game uses it, every entry checked against
// the file. Throws the damaged-file error; false on a wrong magic.
struct Directory {
    std::vector<CampaignDirectoryEntry> entries;  // entries present, at most 51

    // Entries beyond a short header don't exist in the vector, so an index is tested here before
    // it is used.
    bool has(int k) const { return k >= 0 && k < static_cast<int>(entries.size()); }
};

[[noreturn]] void throwDamaged(const std::string& path, const std::string& why)
{
    throw new VNQCDataFileError(campaignDamagedText(path) + "\n(" + why + ")");
}

// Leaves the file position after the entries, so callers seek before reading a record or block.
// False means only a wrong magic; a header that is cut short or points outside the file throws.
bool readDirectory(ktCFile& file, const std::string& path, Directory& out)
{
    const int64_t fileSize = file.size();
    uint8_t fixed[kFixedHeader];
    if (fileSize < kFixedHeader || file.read(fixed, kFixedHeader) != kFixedHeader)
        throwDamaged(path, "ヘッダが途中で切れている");
    if (VNQCCampaignFile::checkMagic(fixed) != 1) return false;
    uint32_t headerSize;
    std::memcpy(&headerSize, fixed + kMagicSize, 4);
    if (headerSize < kFixedHeader || headerSize > fileSize) throwDamaged(path, "ヘッダの大きさが違う");
    const uint32_t seen = std::min<uint32_t>(headerSize, kHeaderBuffer);
    // Whole entries only, and no more than 51: a header of 100 bytes gives (100 - 20) / 12 = 6
    // entries, the record and maps 1-5, and the odd 8 bytes are ignored.
    const int present = std::min<int>(kUsedEntries, static_cast<int>((seen - kFixedHeader) / kEntrySize));
    out.entries.resize(static_cast<size_t>(present));
    if (present > 0) {
        const uint32_t bytes = static_cast<uint32_t>(present * kEntrySize);
        if (file.read(out.entries.data(), bytes) != bytes) throwDamaged(path, "ヘッダが途中で切れている");
    }
    for (int k = 0; k < present; ++k) {
        const CampaignDirectoryEntry& e = out.entries[static_cast<size_t>(k)];
        // Size 0 marks an empty entry, whose offset is not checked.
        if (e.size == 0) continue;
        // The sum is taken in 64 bits because in 32 it could wrap: offset 0xFFFFFFF0 plus size
        // 0x20 would come out as 0x10 and pass.
        if (e.offset < headerSize || static_cast<uint64_t>(e.offset) + e.size > static_cast<uint64_t>(fileSize))
            throwDamaged(path, "項目 " + std::to_string(k) + " がファイルの外を指す");
    }
    return true;
}

}  // namespace

void CampaignState::clear()
{
    std::memset(this, 0, sizeof *this);
}

std::string campaignDamagedText(const std::string& path)
{
    return "キャンペーンファイルが壊れているため読み込めません。\n" + path;
}

int VNQCCampaignFile::checkMagic(const void* bytes)
{
    return std::memcmp(bytes, kMagic, kMagicSize) == 0 ? 1 : -1;
}

// Returns 0 so that read can record the failure and leave in one statement.
int VNQCCampaignFile::refuse(Failure failure, const std::string& text)
{
    failure_ = failure;
    failureText_ = text;
    return 0;
}

// With neither destination set, this only checks the directory and counts the maps. The count is
// set before the record and block are read, so it can be nonzero after a refusal.
int VNQCCampaignFile::read(const std::string& path, CampaignRecord* record, int n, std::vector<uint8_t>* block)
{
    failure_ = None;
    failureText_.clear();
    mapCount_ = 0;
    try {
        ktCFile file(path.c_str(), ktCFile::ReadOnly);
        Directory dir;
        if (!readDirectory(file, path, dir))
            return refuse(WrongMagic, "キャンペーンファイルではありません。\n" + path);
        while (dir.has(mapCount_ + 1) && dir.entries[static_cast<size_t>(mapCount_ + 1)].size) ++mapCount_;

        // Everything is read into locals first: a refusal leaves the caller's buffers alone.
        CampaignRecord readRecord{};
        if (record) {
            if (!dir.has(0) || dir.entries[0].size == 0) throwDamaged(path, "キャンペーンの記録がない");
            const CampaignDirectoryEntry& e = dir.entries[0];
            // A shorter record leaves the rest of readRecord zero, and a longer one is cut at 2490
            // bytes.
            const uint32_t taken = std::min<uint32_t>(e.size, kRecordSize);
            file.seek(e.offset, ktCFile::FromStart);
            if (file.read(&readRecord, taken) != taken) throwDamaged(path, "キャンペーンの記録が途中で切れている");
            // The name may fill all 34 bytes in the file, so the last one is forced to zero before
            // it is used as a string.
            readRecord.name[sizeof readRecord.name - 1] = 0;
        }
        std::vector<uint8_t> readBlock;
        if (block) {
            // The requested entry is tested by itself, not against mapCount_, so a map behind an
            // empty entry can still be read.
            if (n < 0 || n >= kMaxMaps || !dir.has(n + 1) || dir.entries[static_cast<size_t>(n + 1)].size == 0)
                throwDamaged(path, "マップ " + std::to_string(n + 1) + " がない");
            const CampaignDirectoryEntry& e = dir.entries[static_cast<size_t>(n + 1)];
            readBlock.resize(e.size);  // bounded by the file's size above
            file.seek(e.offset, ktCFile::FromStart);
            if (file.read(readBlock.data(), e.size) != e.size) throwDamaged(path, "マップが途中で切れている");
        }
        // Reached only when both reads have succeeded, so the caller never gets a new record
        // without its block.
        if (record) *record = readRecord;
        if (block) *block = std::move(readBlock);
        return 1;
    } catch (VNQCDataFileError* e) {
        // The text is copied before the delete, since it may belong to the error object.
        const std::string text = e->messageText(nullptr);
        delete e;
        return refuse(Damaged, text);
    } catch (ktCError* e) {
        const std::string text = std::string(e->messageText(nullptr)) + "\n" + path;
        delete e;
        return refuse(FileError, text);
    }
}

uint32_t campaignBlockSize(const std::string& path, int n)
{
    if (n < 0 || n >= kMaxMaps) return 0;
    try {
        ktCFile file(path.c_str(), ktCFile::ReadOnly);
        Directory dir;
        if (!readDirectory(file, path, dir) || !dir.has(n + 1)) return 0;
        return dir.entries[static_cast<size_t>(n + 1)].size;
    } catch (ktCError* e) {
        delete e;
        return 0;
    }
}

std::vector<uint8_t> readCampaignMapSection(const std::string& path, int n, int section)
{
    VNQCCampaignFile file;
    std::vector<uint8_t> block;
    if (!file.read(path, nullptr, n, &block)) throw new VNQCDataFileError(file.failureText());
    // The whole block is in memory, so the section is found by offsets within it. The label counts
    // maps from 1: n = 0 is reported as map 1.
    return readScenarioSectionFromImage(block.data(), block.size(), section,
                                        path + " (マップ " + std::to_string(n + 1) + ")");
}
