/*
 * Reads scenario images by their section directory and copies sections into memory the caller has
 * registered. A container is given its destinations first; readFile then loads the file and passes
 * it to readMemory, which checks the directory and the record counts before copySections writes
 * anything. Stored record sizes may differ from the game's: shorter records are filled up with
 * zeros, longer ones are cut. The container turns thrown errors into a failure code and text,
 * while the free reading functions let them through to the caller.
 */
#include "game/data/scenario.h"

#include "framework/error.h"
#include "framework/file.h"
#include "game/data/masterdata.h"

#include <algorithm>
#include <cstring>

using namespace Scenario;

namespace {

enum class Form {
    Block,    // one block cut to the slot
    Records,  // count records at the stored size, each into a zeroed slot
    Index,    // count x 12 bytes in one piece
    Civil,    // count x min(size, 10) bytes
    Title,    // the first record, cut to 32 bytes
    Picture,  // one block, read only by the single-section readers
};

// How one section is laid out in memory and bounded; entryFault, setDestination and copySections
// all work from it, so a changed size or limit takes effect in all three.
struct SectionForm {
    Form form;
    uint32_t slot;   // bytes of one destination slot
    uint32_t limit;  // records a file may hold (bytes of the block for Block)
};

SectionForm sectionForm(int section)
{
    // The nine troop lists, sections 7-15, share one form.
    if (section >= FirstTroopList && section <= LastTroopList) return {Form::Records, kTroopSize, kTroopListSize};
    switch (section) {
    case Texts: return {Form::Block, kTextsBlockSize, kTextsBlockSize};
    case Header: return {Form::Block, kHeaderSize, kHeaderSize};
    case Countries: return {Form::Records, kCountrySize, kCountryRecords};
    case Rules: return {Form::Block, kRuleBytes, kRuleBytes};
    case Hexes: return {Form::Records, kHexSize, kMaxHexes};
    case HexPictures: return {Form::Records, kHexPictureSize, kPictureTableSize};
    case HexPictureIndex: return {Form::Index, kBlobEntrySize, kPictureTableSize};
    case ProductionTypes: return {Form::Records, kProductionTypeSize, kCountryRecords};
    case CivilBlock: return {Form::Civil, kCivilBlockSize, 1};
    case Events: return {Form::Records, kEventSize, kPictureTableSize};
    case EventPictureIndex: return {Form::Index, kBlobEntrySize, kPictureTableSize};
    case NewsPictures: return {Form::Records, kNewsPictureSize, kNewsPictureCount};
    case NewsPictureIndex: return {Form::Index, kBlobEntrySize, kNewsPictureCount};
    // A hex names its terrain in one byte, so 256 rows are as many as it can reach.
    case TerrainTable: return {Form::Records, sizeof(TerrainRecord), 256};
    // No bound on the count, since only the first record is copied.
    case TerrainTitle: return {Form::Title, kTerrainTitleSize, 0xFFFFFFFFu};
    default: return {Form::Picture, 0, 0};
    }
}

// Bytes an entry claims in the file.
uint64_t sectionExtent(const SectionForm& form, const ScenarioDirectoryEntry& e)
{
    if (form.form == Form::Block || form.form == Form::Picture) return e.recordSize;
    // Widened before multiplying: 65536 records of 65536 bytes would come out as 0 in 32 bits.
    return static_cast<uint64_t>(e.recordSize) * e.count;
}

// Why an entry cannot be read, or null.
const char* entryFault(int section, const ScenarioDirectoryEntry& e, size_t fileSize)
{
    const SectionForm form = sectionForm(section);
    if (e.offset > fileSize) return "位置がファイルの外";
    // The sum is formed in 64 bits, so a large offset cannot wrap round and pass.
    if (e.offset + sectionExtent(form, e) > fileSize) return "ファイルの終わりを越える区画";
    const bool records = form.form != Form::Block && form.form != Form::Picture;
    // An entry without records needs only its place checked; its record size may be 0.
    if (!records || e.count == 0) return nullptr;
    if (e.recordSize == 0) return "大きさ 0 の記録";
    if (e.count > form.limit) return "記録数が多すぎる";
    // Index records are copied in one piece and then changed at fixed places, so their size must
    // match exactly.
    if (form.form == Form::Index && e.recordSize != kBlobEntrySize) return "索引の記録の大きさが違う";
    return nullptr;
}

// Section -1 marks a fault of the header itself and leaves the section number out of the text. The
// error is thrown as a pointer, which the catcher has to delete, as readMemory does.
[[noreturn]] void throwDamaged(const std::string& name, int section, const char* why)
{
    std::string text = scenarioDamagedText(name);
    if (section >= 0) text += "\n(区画 " + std::to_string(section) + ": " + why + ")";
    else text += std::string("\n(") + why + ")";
    throw new VNQCDataFileError(text);
}

uint32_t readU32(const uint8_t* p)
{
    // Copied bytewise, because p need not be aligned.
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

bool ScenarioTexts::hasTexts() const
{
    // A text counts as present when its first byte is not zero; the news flag plays no part.
    const char* fields[] = {identifier, subtitle, briefing, pagedTitle, pagedText,
                            situation, objectives, newsTitle, newsText};
    return std::any_of(std::begin(fields), std::end(fields), [](const char* f) { return f[0] != 0; });
}

// A field the file fills to its last byte loses that byte, so that string functions stop inside
// the field.
void ScenarioTexts::terminateFields()
{
    identifier[sizeof identifier - 1] = 0;
    subtitle[sizeof subtitle - 1] = 0;
    briefing[sizeof briefing - 1] = 0;
    pagedTitle[sizeof pagedTitle - 1] = 0;
    pagedText[sizeof pagedText - 1] = 0;
    situation[sizeof situation - 1] = 0;
    objectives[sizeof objectives - 1] = 0;
    newsTitle[sizeof newsTitle - 1] = 0;
    newsText[sizeof newsText - 1] = 0;
}

void ScenarioHeader::setDayNightCycle(int turns)
{
    // The two halves lie apart in the header, at 533 and 584. 300 turns are stored as low 44 and
    // high 1, and dayNightCycle puts them together again as 1 x 256 + 44.
    dayNightCycleLow = static_cast<uint8_t>(turns & 0xFF);
    dayNightCycleHigh = static_cast<uint8_t>(turns >> 8 & 0xFF);
}

std::string scenarioDamagedText(const std::string& name)
{
    return "マップファイルが壊れているため読み込めません。\n" + name;
}

bool readScenarioDirectory(const uint8_t* image, size_t size, const std::string& name,
                           std::vector<ScenarioDirectoryEntry>& entries)
{
    // Entries the header does not reach stay zero, which later reads as an empty section.
    entries.assign(kSectionCount, ScenarioDirectoryEntry{0, 0, 0});
    // The magic and the header size take 20 bytes. A shorter image is reported as damaged, not as
    // a wrong magic.
    if (!image || size < static_cast<size_t>(kMagicSize) + 4) throwDamaged(name, -1, "ヘッダが途中で切れている");
    if (VNQCScenarioContainer::checkMagic(image) != 1) return false;
    const uint32_t headerSize = readU32(image + kMagicSize);
    if (headerSize < kMagicSize + 4u || headerSize > size) throwDamaged(name, -1, "ヘッダの大きさが違う");
    const uint32_t seen = std::min<uint32_t>(headerSize, kHeaderLimit);
    // A header of 200 bytes holds (200 - 16 - 4) / 12 = 15 entries, 0-14. At the limit of 500
    // there would be room for 40, so the count is cut to 30.
    const int present = std::min<int>(kSectionCount, static_cast<int>((seen - kMagicSize - 4) / kEntrySize));
    for (int k = 0; k < present; ++k) {
        std::memcpy(&entries[k], image + kMagicSize + 4 + kEntrySize * k, kEntrySize);
        if (const char* fault = entryFault(k, entries[k], size)) throwDamaged(name, k, fault);
    }
    return true;
}

VNQCScenarioContainer::VNQCScenarioContainer() = default;

void VNQCScenarioContainer::setDestination(int section, void* memory, uint32_t capacity)
{
    if (section < 0 || section >= kSectionCount) return;
    const SectionForm form = sectionForm(section);
    // The memory must hold the section's slot times the records accepted. A one-block section is
    // always filled to its whole slot, 736 bytes for the header.
    destinations_[section] = {memory, capacity ? capacity : form.limit};
}

// Both containers then write into the same memory, which neither owns. The results of the last
// read are not taken over.
void VNQCScenarioContainer::assign(const VNQCScenarioContainer& other)
{
    std::copy(std::begin(other.destinations_), std::end(other.destinations_), destinations_);
    simpleRules_ = other.simpleRules_;
}

int VNQCScenarioContainer::checkMagic(const void* bytes)
{
    // Compares 16 bytes, so the caller must have checked the length.
    return std::memcmp(bytes, kMagic, kMagicSize) == 0 ? 1 : -1;
}

// Answers 0 so that the readers can return its result directly.
int VNQCScenarioContainer::refuse(Failure failure, const std::string& text)
{
    failure_ = failure;
    failureText_ = text;
    return 0;
}

int VNQCScenarioContainer::readFile(const std::string& path)
{
    std::vector<uint8_t> image;
    try {
        image = readWholeFile(path);
    } catch (ktCError* e) {
        std::string text = e->messageText(nullptr);
        delete e;
        // readMemory, which otherwise sets this, is not reached.
        magic_ = -1;
        return refuse(FileError, text + "\n" + path);
    }
    return readMemory(image.data(), image.size(), path);
}

int VNQCScenarioContainer::readMemory(const void* image, size_t size, const std::string& name)
{
    failure_ = None;
    failureText_.clear();
    const uint8_t* bytes = static_cast<const uint8_t*>(image);
    // Found separately from the directory, which may throw before it gets to the magic.
    magic_ = bytes && size >= static_cast<size_t>(kMagicSize) ? checkMagic(bytes) : -1;
    std::vector<ScenarioDirectoryEntry> entries;
    try {
        // The text stays empty here; a caller recognises this case by failure().
        if (!readScenarioDirectory(bytes, size, name, entries))
            return refuse(WrongMagic, "");
    } catch (ktCError* e) {
        std::string text = e->messageText(nullptr);
        delete e;
        return refuse(Damaged, text);
    }
    // The directory was checked against the format's limits; this checks it against the caller's
    // memory. It is a loop of its own so that a fault in a late section is found before an early
    // one is written.
    for (int k = 0; k < kSectionCount; ++k) {
        const SectionForm form = sectionForm(k);
        const bool records = form.form == Form::Records || form.form == Form::Index || form.form == Form::Civil;
        if (destinations_[k].memory && records && entries[k].count > destinations_[k].capacity)
            return refuse(Damaged, scenarioDamagedText(name) + "\n(区画 " + std::to_string(k) + ": 記録数が多すぎる)");
    }
    copySections(bytes, entries);
    // Replaced only now, so entry() keeps the last successful read's directory after a refusal.
    std::copy(entries.begin(), entries.end(), entries_);
    return 1;
}

// Relies on readMemory having checked offsets, sizes and counts; it tests none of them itself.
void VNQCScenarioContainer::copySections(const uint8_t* image, const std::vector<ScenarioDirectoryEntry>& entries)
{
    for (int k = 0; k < kSectionCount; ++k) {
        uint8_t* out = static_cast<uint8_t*>(destinations_[k].memory);
        if (!out) continue;
        const ScenarioDirectoryEntry& e = entries[k];
        const SectionForm form = sectionForm(k);
        const uint8_t* in = image + e.offset;
        switch (form.form) {
        case Form::Block:
            // Clears what a shorter block leaves open: texts stored without their trailer, 16060
            // of 16063 bytes, get a news flag of 0.
            std::memset(out, 0, form.slot);
            std::memcpy(out, in, std::min(e.recordSize, form.slot));
            break;
        case Form::Records: {
            std::memset(out, 0, static_cast<size_t>(form.slot) * e.count);
            // Source and destination advance by different steps. Troop records stored with 180
            // bytes are read 180 apart, written 172 apart, and their last 8 bytes are dropped.
            const uint32_t taken = std::min(e.recordSize, form.slot);
            for (uint32_t i = 0; i < e.count; ++i) {
                uint8_t* slot = out + static_cast<size_t>(form.slot) * i;
                std::memcpy(slot, in + static_cast<size_t>(e.recordSize) * i, taken);
                // The number at byte 152 of a troop is its place in its own list, counted from 1,
                // whatever the file held there.
                if (k >= FirstTroopList && k <= LastTroopList) {
                    const uint16_t serial = static_cast<uint16_t>(i + 1);
                    std::memcpy(slot + 152, &serial, 2);
                }
            }
            break;
        }
        case Form::Index:
            std::memcpy(out, in, static_cast<size_t>(e.recordSize) * e.count);
            // The data slots held pointers in the writer's memory: never use them.
            for (uint32_t i = 0; i < e.count; ++i) std::memset(out + kBlobEntrySize * i + 8, 0, 4);
            break;
        // entryFault lets at most one record through, so the loop below runs once or not at all.
        case Form::Civil: {
            std::memset(out, 0, static_cast<size_t>(kCivilBlockSize) * e.count);
            const uint32_t taken = std::min<uint32_t>(e.recordSize, kCivilBlockSize);
            for (uint32_t i = 0; i < e.count; ++i)
                std::memcpy(out + taken * i, in + static_cast<size_t>(e.recordSize) * i, taken);
            break;
        }
        case Form::Title:
            std::memset(out, 0, kTerrainTitleSize);
            if (e.count) std::memcpy(out, in, std::min<uint32_t>(e.recordSize, kTerrainTitleSize));
            // Leaves at most 31 bytes of title before the terminator.
            out[kTerrainTitleSize - 1] = 0;
            break;
        // A destination set for a picture section is left untouched; readScenarioSection fetches
        // these.
        case Form::Picture:
            break;
        }
        if (k == Texts) reinterpret_cast<ScenarioTexts*>(out)->terminateFields();
        // Runs after the copy, because the step depends on the class the scenario brought along.
        if (k == Rules && simpleRules_) applySimpleRules(out, simpleRules_);
    }
}

void VNQCScenarioContainer::applySimpleRules(uint8_t* rules, const uint8_t* simpleRules)
{
    uint8_t own[kRuleBytes];
    // Kept aside, since the next copy overwrites the scenario's own rules.
    std::memcpy(own, rules, kRuleBytes);
    std::memcpy(rules, simpleRules, kRuleBytes);
    // For any other class the simple set stands whole, its class byte included.
    if (own[0] != kSimpleKeepClass) return;
    rules[0] = kSimpleKeepClass;
    // Byte 0 is the class, so rule n lies at byte n + 1: byte 4 is rule 3 and byte 32 is rule 31.
    for (int b : {4, 13, 21, 23, 32}) rules[b] = own[b];
}

std::vector<uint8_t> readScenarioSectionFromImage(const void* image, size_t size, int section, const std::string& name)
{
    std::vector<ScenarioDirectoryEntry> entries;
    const uint8_t* bytes = static_cast<const uint8_t*>(image);
    // A section number out of range gives an empty result before the image is looked at, so even a
    // damaged image does not throw then.
    if (section < 0 || section >= kSectionCount || !readScenarioDirectory(bytes, size, name, entries)) return {};
    const ScenarioDirectoryEntry& e = entries[section];
    if (e.recordSize == 0) return {};
    // The count is not used: of a section made of records this gives the first one.
    return std::vector<uint8_t>(bytes + e.offset, bytes + e.offset + e.recordSize);
}

std::vector<uint8_t> readScenarioSection(const std::string& path, int section)
{
    // The file is read before the section number is tested, so a file error throws in either case.
    std::vector<uint8_t> image = readWholeFile(path);
    std::vector<ScenarioDirectoryEntry> entries;
    if (section < 0 || section >= kSectionCount || !readScenarioDirectory(image.data(), image.size(), path, entries))
        return {};
    const ScenarioDirectoryEntry& e = entries[section];
    if (e.recordSize == 0) return {};
    return std::vector<uint8_t>(image.begin() + e.offset, image.begin() + e.offset + e.recordSize);
}

uint32_t scenarioWeaponBlockOffset(const uint8_t* image, size_t size, const std::string& name)
{
    // Room for the magic, the header size and the closing offset. The magic itself is not compared
    // here.
    if (size < static_cast<size_t>(kMagicSize) + 8) throwDamaged(name, -1, "ヘッダが途中で切れている");
    const uint32_t headerSize = readU32(image + kMagicSize);
    const uint32_t offset = readU32(image + size - 4);
    // With a header of 380 bytes in an image of 1000, offsets 380-996 pass; 996 means an empty
    // block directly before the closing offset.
    if (offset < headerSize || offset > size - 4) throwDamaged(name, -1, "兵器データの位置が違う");
    return offset;
}

std::string checkScenarioMap(const ScenarioHeader& header, const ScenarioHexRecord* hexes, uint32_t hexCount,
                             size_t terrainCount)
{
    if (header.width < 1 || header.width > kMaxMapSide || header.height < 1 || header.height > kMaxMapSide)
        return "マップの大きさが 1 から 256 の外";
    // At most 256 x 256 = 65536 cells, the same number as the limit of the hex section.
    const uint32_t cells = static_cast<uint32_t>(header.width) * header.height;
    // Hexes beyond width x height are accepted and not checked.
    if (hexCount < cells) return "ヘックスの数が足りない";
    for (uint32_t i = 0; i < cells; ++i) {
        if (hexes[i].terrainType >= terrainCount) return "地形番号が地形表の外";
        // An overlay marker needs a terrain table of at least 54 rows, even when the hex's own
        // terrain number is in range.
        if (hexes[i].overlayMarker && terrainCount <= 53) return "地形表に仮設地形がない";
    }
    return {};
}
