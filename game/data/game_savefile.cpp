// The save-game file: the whole game in 29 sections, written in memory and
// put on disk through a temporary file, read whole and checked section by
// section before anything of a section is taken; the derived state is
// rebuilt afterwards. The history side file lies beside the save.
#include "game/data/game.h"

#include "framework/error.h"
#include "framework/file.h"
#include "framework/window.h"
#include "game/data/datapath.h"
#include "game/data/game_loadcheck.h"
#include "game/data/memoryreader.h"
#include "game/data/memorywriter.h"
#include "game/data/rulenumbers.h"
#include "game/data/scenario.h"

#include <algorithm>
#include <cstring>

namespace {

// Index of the last sighting plane and its bit in the sighting cells, one past countries 0 to 7.
// The plane loops run up to and including it.
constexpr int kCivil = 8;
// Anthem numbers from here up stand for custom music, counted from the first entry of
// customBgmNames_.
constexpr int kCustomMusicFirst = 50;
// Far above any save this program writes (a 256 x 256 game is a few
// megabytes); a larger file is not one of ours.
constexpr int64_t kLargestSave = 256ll << 20;

HWND mainWindowHandle()
{
    return theApp.mainWindow ? theApp.mainWindow->hwnd : nullptr;
}

void writeU32(ktCFile& out, uint32_t v)
{
    out.write(&v, 4);
}

// A size word and count records of the current size.
template <typename Record>
void writeCounted(ktCFile& out, const Record* records, size_t n)
{
    writeU32(out, sizeof(Record));
    writeU32(out, static_cast<uint32_t>(n));
    if (n) out.write(records, static_cast<uint32_t>(sizeof(Record) * n));
}

template <typename Record>
void writeSized(ktCFile& out, const Record& record)
{
    writeU32(out, sizeof(Record));
    out.write(&record, sizeof(Record));
}

}  // namespace

std::string saveDamagedText(const std::string& path)
{
    return "セーブファイルが壊れているため読み込めません。\n" + path;
}

// The bytes of a save with the checks of its reader: every size word
// against the record it stands for, every count against its list and the
// bytes left, before the bytes are taken. A fault throws the damaged-save
// error naming the file and the section.
class VNQCSaveReader {
public:
    // The bytes are borrowed, not copied, so the buffer must outlive the reader. The name is kept
    // for the error text.
    VNQCSaveReader(const uint8_t* bytes, size_t size, std::string name)
        : bytes_(bytes), size_(size), name_(std::move(name))
    {
    }

    void setSection(int n) { section_ = n; }
    size_t left() const { return size_ - at_; }
    size_t position() const { return at_; }
    const uint8_t* here() const { return bytes_ + at_; }
    const std::string& name() const { return name_; }

    // Throws a heap-allocated error, which the handler that catches it must dispose of. Since this
    // never returns, code after a call may rely on the tested condition.
    [[noreturn]] void damaged(const std::string& why) const
    {
        throw new VNQCDataFileError(saveDamagedText(name_) + "\n(区画 " + std::to_string(section_) + ": " + why + ")");
    }
    // The test is against the bytes left rather than a sum with the position, so a huge n cannot
    // wrap round and pass.
    void need(uint64_t n) const
    {
        if (n > left()) damaged("ファイルが途中で終わっている");
    }
    void bytes(void* out, size_t n)
    {
        need(n);
        if (n) std::memcpy(out, bytes_ + at_, n);
        at_ += n;
    }
    void skip(uint64_t n)
    {
        need(n);
        at_ += static_cast<size_t>(n);
    }
    uint32_t u32()
    {
        uint32_t v = 0;
        bytes(&v, 4);
        return v;
    }
    // Looks at a size word without consuming it, for sections whose own reader has to find that
    // word itself.
    uint32_t peekU32() const
    {
        need(4);
        uint32_t v = 0;
        std::memcpy(&v, bytes_ + at_, 4);
        return v;
    }
    // A size word: never above the record it stands for; 0 only where
    // nothing follows (allowEmpty).
    uint32_t sizeWord(size_t current, bool allowEmpty = false)
    {
        const uint32_t s = u32();
        if (s > current) damaged("記録の大きさ " + std::to_string(s) + " が " + std::to_string(current) + " を越える");
        if (s == 0 && !allowEmpty) damaged("記録の大きさが 0");
        return s;
    }
    // A count of records of stored size s: at most capacity, and as many
    // as the bytes left hold.
    uint32_t count(uint64_t capacity, uint32_t stored)
    {
        const uint32_t n = u32();
        if (n > capacity) damaged("数 " + std::to_string(n) + " が上限 " + std::to_string(capacity) + " を越える");
        if (n && stored == 0) damaged("記録の大きさが 0");
        // Multiplied in 64 bits: a count of 65536 with records of 65536 bytes would come to 0 in
        // 32 bits and pass.
        need(static_cast<uint64_t>(n) * stored);
        return n;
    }
    // One record stored at size s into a zeroed slot of the current size.
    void record(void* slot, size_t current, uint32_t stored)
    {
        std::memset(slot, 0, current);
        bytes(slot, stored);
    }
    // A section with its own reader on the file interface: the reader
    // sees the rest of the file; what it took is passed over here.
    template <typename Read>
    void through(Read&& read)
    {
        VNQCMemoryReader in(here(), left());
        try {
            read(in);
        } catch (ktCError* e) {
            // Replaced by the damaged-save error, which carries the file name and section number.
            // The position moves on only after a read that succeeded.
            delete e;
            damaged("区画の中身が壊れている");
        }
        at_ += static_cast<size_t>(in.position());
    }

private:
    const uint8_t* bytes_;
    size_t size_;
    size_t at_ = 0;
    std::string name_;
    // Starts at 1 because the magic is read before the first call of setSection.
    int section_ = 1;
};

// Gives 1 or -1 and never 0, so callers must compare with 1 rather than test for truth. The
// argument must point to at least kMagicSize bytes.
int VNQCGame::checkSaveMagic(const void* bytes, bool network)
{
    const char* magic = network ? SaveFile::kNetworkMagic : SaveFile::kMagic;
    return std::memcmp(bytes, magic, SaveFile::kMagicSize) == 0 ? 1 : -1;
}

// ---- Writing ----

void VNQCGame::writeSaveGame(ktCFile& out, bool network)
{
    // The order of the sections is the format: the file has no table of contents, so a reader
    // finds a section only by passing over those before it. A change here needs the same change in
    // the parts of readSaveSections and, up to section 11, in readSavePreviewFromBytes.
    out.write(network ? SaveFile::kNetworkMagic : SaveFile::kMagic, SaveFile::kMagicSize);  // 1
    writeSized(out, campaign_);                                                           // 2
    writeSized(out, scenarioTexts_);                                                      // 3
    progress_.write(out);                                                                 // 4
    headerHolder_.save(out, &visualMap_, omitPictures_);                                  // 5
    // The size word is that of one record and no count follows; the reader goes by the fixed
    // length of countries_.
    writeU32(out, sizeof(CountryRecord));                                                 // 6
    out.write(countries_, sizeof countries_);
    writeU32(out, sizeof allianceBlock_);                                                 // 7
    out.write(allianceBlock_, sizeof allianceBlock_);
    writeSized(out, currentRules_);                                                       // 8
    writeU32(out, sizeof(HexCell));                                                       // 9
    // No count is stored here either: the reader works it out from the map size in the section 5
    // header, so that header must agree with mapWidth_ and mapHeight_.
    out.write(hexCells_.data(), static_cast<uint32_t>(sizeof(HexCell) * mapWidth_ * mapHeight_));
    randomPool_.write(out);                                                               // 10
    writeCounted(out, facilities_.data(), facilities_.size());                            // 11
    hexPictures_->save(out, omitPictures_);                                               // 12
    writeCounted(out, pillboxes_.data(), pillboxes_.size());                              // 13
    writeCounted(out, overlayTerrains_.data(), overlayTerrains_.size());                  // 14
    writeCounted(out, warStats_.data(), warStats_.size());                                // 15
    // Each list up to its last record in use: the count a load rebuilds.
    auto writeList = [&](const std::vector<TroopRecord>& list, int count) {
        while (count > 0 && !isTroopInUse(list[static_cast<size_t>(count - 1)])) --count;
        // Only the unused tail is dropped: of 5 records with the last 2 unused, 3 are written. A
        // gap in the middle is kept, so the other troops keep their positions in the list.
        writeU32(out, static_cast<uint32_t>(count));
        out.write(list.data(), static_cast<uint32_t>(sizeof(TroopRecord) * count));
    };
    writeU32(out, sizeof(TroopRecord));                                                   // 16
    for (int list = 0; list < kMapLists; ++list) writeList(mapLists_[list], troopCounts_[list]);
    writeU32(out, sizeof(TroopRecord));                                                   // 17
    for (int r = 0; r < kReserveLists; ++r) writeList(reserveLists_[r], reserveCounts_[r]);
    writeU32(out, sizeof(DestroyedTroopRecord));                                          // 18
    for (int c = 0; c < kCountryCount; ++c) {
        writeU32(out, kDestroyedListSize);
        out.write(destroyed_[c], sizeof destroyed_[c]);
    }
    // Nothing marks this section as left out: the reader skips it on the strength of the rules it
    // took in section 8, and repeats the same tests for absent countries and for the number of
    // layers.
    if (rule(RuleFogOfWar)) {                                                             // 19
        // Each row starts on a byte of its own: a width of 50 gives (50 + 7) / 8 = 7 bytes, with
        // the last 6 bits unused.
        const int stride = (mapWidth_ + 7) / 8;
        const int planes = rule(RuleLayeredSight) ? kAltitudeLayers : 1;
        std::vector<uint8_t> plane(static_cast<size_t>(stride) * mapHeight_);
        for (int c = 0; c <= kCivil; ++c) {
            // Index 8 is not looked up in countries_, so its planes are written in each game with
            // fog.
            if (c < kCivil && countries_[c].control == ControlAbsent) continue;
            for (int layer = 0; layer < planes; ++layer) {
                std::fill(plane.begin(), plane.end(), 0);
                // With no sighting layers, or layers of another map size, the planes still go out,
                // all zero, since the reader counts on their length.
                const bool fits = sighting_ && sighting_->width() == mapWidth_ && sighting_->height() == mapHeight_;
                // A cell holds one bit per country. Bit c is picked out and stored at bit col % 8
                // of byte col / 8 in the row, so column 13 lands in byte 1, bit 5.
                const uint16_t* cells = fits ? sighting_->layerCells(layer).data() : nullptr;
                for (int row = 0; cells && row < mapHeight_; ++row)
                    for (int col = 0; col < mapWidth_; ++col)
                        if (cells[col + row * mapWidth_] >> c & 1)
                            plane[static_cast<size_t>(row) * stride + col / 8] |= static_cast<uint8_t>(1u << (col % 8));
                out.write(plane.data(), static_cast<uint32_t>(plane.size()));
            }
        }
    }
    writeU32(out, sizeof viewPosition_);                                                  // 20
    out.write(viewPosition_, sizeof viewPosition_);
    writeU32(out, Scenario::kProductionTypeSize);                                         // 21
    // The size word is the share of one country, though the block is written in one go; the reader
    // takes it apart country by country.
    out.write(productionTypes_.data(), static_cast<uint32_t>(productionTypes_.size()));
    // Left out altogether outside a campaign, with no empty marker; readSaveScenarioState makes
    // the same isCampaignGame test.
    if (isCampaignGame()) writeCounted(out, carriedOver_.data(), static_cast<size_t>(carriedOverCount_));  // 22
    weaponBlocks_->writeScenarioWeapons(out);                                             // 23
    events_->save(out, omitPictures_);                                                    // 24
    newsPictures_->save(out, omitPictures_);                                              // 25
    writeCounted(out, master_.terrain().data(), master_.terrain().size());                // 26
    writeU32(out, sizeof terrainTitle_);                                                  // 27
    out.write(terrainTitle_, sizeof terrainTitle_);
    writeSized(out, shuffleState_);                                                       // 28
    writeU32(out, static_cast<uint32_t>(shuffleList_.size() * sizeof(ShuffleMapEntry)));  // 29
    if (!shuffleList_.empty())
        out.write(shuffleList_.data(), static_cast<uint32_t>(shuffleList_.size() * sizeof(ShuffleMapEntry)));
}

std::vector<uint8_t> VNQCGame::saveGameBytes(bool network)
{
    VNQCMemoryWriter out;
    out.reserve(sizeof(HexCell) * static_cast<size_t>(mapWidth_) * mapHeight_ + (4u << 20));
    writeSaveGame(out, network);
    return out.take();
}

// Only an error in setting up the replace file should reach this handler, since saveToReplaceFile
// reports its own errors. The user thus sees one message, not two.
bool VNQCGame::saveToFile(const std::string& path, bool remember, bool network)
{
    try {
        ktCReplaceFile file(path.c_str());
        return saveToReplaceFile(file, remember, network);
    } catch (ktCError* e) {
        showAndDelete(e, mainWindowHandle());
        return false;
    }
}

// The game is built complete in memory before the first byte is written, and commit comes only
// after the full length went out, so an error in either step leaves commit undone. A false result
// can also mean that the save is in place but its history file is not: by then the commit is done,
// and lastSavePath_ is set if that was asked for.
bool VNQCGame::saveToReplaceFile(ktCReplaceFile& file, bool remember, bool network)
{
    try {
        const std::vector<uint8_t> bytes = saveGameBytes(network);
        // A write that took fewer bytes (a full disk) is a failure too.
        if (file.write(bytes.data(), static_cast<uint32_t>(bytes.size())) != bytes.size())
            throw new ktCFileError(ktCFileError::Write, file.target().c_str());
        file.commit();
    } catch (ktCError* e) {
        showAndDelete(e, mainWindowHandle());
        return false;
    }
    if (remember) lastSavePath_ = file.target();
    if (options_.flag(OptWriteHistory) && !writeHistorySide(file.target())) {
        MessageBoxA(mainWindowHandle(), ("履歴ファイルを保存できませんでした。\n" + historySidePath(file.target())).c_str(),
                    "エラー", MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

bool VNQCGame::writeHistorySide(const std::string& path) const
{
    const std::string side = historySidePath(path);
    return side.empty() || history_.writeSideFile(side);
}

// ---- Reading ----

bool VNQCGame::loadSavedGame(const std::string& path)
{
    resetGameState();
    if (!loadFromFile(path)) return false;
    startSession();
    return true;
}

// Reports its own errors and answers false. A path with no file is refused without a message and
// before the reset, so this function has changed nothing by then.
bool VNQCGame::loadFromFile(const std::string& path, bool network)
{
    if (!fileExists(path)) return false;
    resetGameState();
    try {
        ktCFile file(path.c_str(), ktCFile::ReadOnly);
        const int64_t size = file.size();
        // Tested before the buffer is allocated, so a wrong file cannot demand memory for its
        // whole length. The limit also keeps the 32-bit cast in the read below from cutting the
        // size.
        if (size > kLargestSave) throw new VNQCDataFileError(saveDamagedText(path) + "\n(ファイルが大きすぎる)");
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        if (size && file.read(bytes.data(), static_cast<uint32_t>(size)) != bytes.size())
            throw new ktCFileError(ktCFileError::Read, path.c_str());
        file.close();
        readSaveGame(bytes.data(), bytes.size(), path, network);
    } catch (ktCError* e) {
        // Nothing of the refused file stays: the parts a reset keeps
        // (campaign, carried troops, view) are cleared too.
        resetGameState();
        clearCampaignState();
        setCarriedTroopCount(0);
        for (TroopRecord& t : carriedOver_) std::memset(&t, 0, sizeof t);
        setViewPosition(0, 0);
        showAndDelete(e, mainWindowHandle());
        return false;
    }
    // The history comes from its own file; a missing one leaves the history
    // empty and the game loaded. A damaged one does the same, and is set
    // aside under a name of its own, since the next save would write over
    // it: the user is told both names.
    const std::string side = historySidePath(path);
    if (side.empty() || !fileExists(side)) {
        resetHistory();
    } else if (!history().readSideFile(side)) {
        resetHistory();
        std::string text = "履歴ファイルが壊れているため、履歴なしで読み込みました。\n" + side;
        const std::string aside = freeAsideName(side);
        if (MoveFileA(side.c_str(), aside.c_str())) text += "\n壊れた履歴ファイルは次の名前で残しました。\n" + aside;
        MessageBoxA(mainWindowHandle(), text.c_str(), "注意", MB_OK | MB_ICONWARNING);
    }
    return true;
}

namespace {

std::vector<uint8_t> sectionOfMapFile(const std::string& path, bool campaign, int block, int section)
{
    if (path.empty() || !fileExists(path)) return {};
    try {
        return campaign ? readCampaignMapSection(path, block, section) : readScenarioSection(path, section);
    } catch (ktCError* e) {
        // A map that can no longer be read only costs the save its pictures.
        delete e;
        return {};
    }
}

}  // namespace

std::vector<uint8_t> VNQCGame::mapPictureSection(int section) const
{
    const std::string path(progress_.mapFilePath, strnlen(progress_.mapFilePath, sizeof progress_.mapFilePath));
    return sectionOfMapFile(path, isCampaignGame(), progress_.campaignBlock, section);
}

std::vector<uint8_t> VNQCGame::mapVisualPicture() const
{
    std::string path(progress_.mapFilePath, strnlen(progress_.mapFilePath, sizeof progress_.mapFilePath));
    // A map no longer at its stored path is looked for by file name in the visual-map folder: the
    // part after the last slash or backslash, or the whole path if there is none. An empty path
    // stays empty and yields no picture.
    if (!path.empty() && !fileExists(path)) {
        const size_t slash = path.find_last_of("\\/");
        path = dataPath(path.substr(slash == std::string::npos ? 0 : slash + 1).c_str(), DataFolderVisualMap);
    }
    return sectionOfMapFile(path, isCampaignGame(), progress_.campaignBlock, Scenario::VisualMapPicture);
}

// The order matters: the sections are taken, checkLoadedRecords passes the records as a whole, and
// only then is derived state built from them. An error in either of the first two steps leaves a
// half-filled game, which loadFromFile clears in its handler.
void VNQCGame::readSaveGame(const uint8_t* bytes, size_t size, const std::string& name, bool network)
{
    VNQCSaveReader in(bytes, size, name);
    readSaveSections(in, network);
    if (std::string why; !checkLoadedRecords(*this, why, true))
        throw new VNQCDataFileError(saveDamagedText(name) + "\n(" + why + ")");
    rebuildAfterSaveRead();
}

void VNQCGame::readSaveSections(VNQCSaveReader& in, bool network)
{
    (void)network;
    // Later parts lean on earlier ones: the header fixes the map size, and the countries' control
    // and the rules decide what section 19 holds. The calls must therefore keep the order of the
    // file.
    readSaveHeader(in);
    readSaveCountries(in);
    readSaveHexes(in);
    readSaveTroops(in);
    readSaveSighting(in);
    readSaveScenarioState(in);
    readSavePictures(in);
    readSaveShuffle(in);
    // Bytes left over can mean that a section was taken at the wrong length, so the file is
    // refused even though each section passed its own checks.
    if (in.left() != 0) in.damaged("最後の区画の後に余分なデータ");
}

// Sections 1-5: the kind of file, the campaign, the texts, the progress and the map's header and size.
void VNQCGame::readSaveHeader(VNQCSaveReader& in)
{
    // 1: a file of another kind is refused before anything is taken.
    uint8_t magic[SaveFile::kMagicSize];
    in.bytes(magic, sizeof magic);
    if (checkSaveMagic(magic, false) != 1 && checkSaveMagic(magic, true) != 1) in.damaged("セーブファイルではない");

    in.setSection(2);
    in.record(&campaign_, sizeof campaign_, in.sizeWord(sizeof campaign_));
    in.setSection(3);
    in.record(&scenarioTexts_, sizeof scenarioTexts_, in.sizeWord(sizeof scenarioTexts_));
    in.setSection(4);
    // The size word is only looked at, because progress_.read must still find it in the stream. A
    // bad value goes to sizeWord purely to raise its error, which names the size; a good one stays
    // unread.
    if (in.peekU32() > sizeof(GameProgress) || in.peekU32() == 0) in.sizeWord(sizeof(GameProgress));
    in.through([&](ktCFile& f) { progress_.read(f); });
    in.setSection(5);
    if (in.peekU32() > sizeof(ScenarioHeader) || in.peekU32() == 0) in.sizeWord(sizeof(ScenarioHeader));
    in.through([&](ktCFile& f) { headerHolder_.load(f, visualMap_, [&] { return mapVisualPicture(); }); });
    const int width = headerHolder_.header().width, height = headerHolder_.header().height;
    if (width < 1 || height < 1 || width > 256 || height > 256) in.damaged("マップの大きさが 1-256 の外");
    // From here on mapWidth() and mapHeight() give the size of the saved map, on which the later
    // counts and lengths rest; hence the range check just before.
    setMapSize(width, height);
}

// Sections 6-8: the countries, their alliances and the rules.
void VNQCGame::readSaveCountries(VNQCSaveReader& in)
{
    in.setSection(6);
    {
        const uint32_t s = in.sizeWord(sizeof(CountryRecord));
        // The stored size may be smaller than the current record, and the fields past it come out
        // zero: with 100 bytes stored for a record of 120, the last 20 are zero.
        for (CountryRecord& c : countries_) in.record(&c, sizeof c, s);
        capTroopLimits();
    }
    in.setSection(7);
    in.record(allianceBlock_, sizeof allianceBlock_, in.sizeWord(sizeof allianceBlock_));
    in.setSection(8);
    in.record(&currentRules_, sizeof currentRules_, in.sizeWord(sizeof currentRules_));
}

// Sections 9-15: the hexes, the random pool, the facilities, the hex
// pictures, the pillboxes, the overlaid terrain and the war statistics.
void VNQCGame::readSaveHexes(VNQCSaveReader& in)
{
    const int width = mapWidth(), cells = width * mapHeight();
    in.setSection(9);
    {
        std::fill(hexCells_.begin(), hexCells_.end(), HexCell{});
        std::fill(hexFlags_.begin(), hexFlags_.end(), 0);
        clearHexOccupancy();
        const uint32_t s = in.sizeWord(sizeof(HexCell));
        in.need(static_cast<uint64_t>(s) * cells);
        for (int i = 0; i < cells; ++i) in.record(&hexCells_[i], sizeof(HexCell), s);
        noteHexesWritable();
        // Terrain numbers index the terrain table, so one beyond its end is refused before
        // prepareHexLayers runs. The table meant here is the one in place before section 26 is
        // read.
        for (int i = 0; i < cells; ++i)
            if (hexCells_[i].terrainType >= master_.terrain().size()) in.damaged("地形番号が地形表の外");
        prepareHexLayers();
    }
    in.setSection(10);
    in.through([&](ktCFile& f) { randomPool_.read(f); });

    in.setSection(11);
    {
        facilities_.clear();
        const uint32_t s = in.sizeWord(sizeof(FacilityRecord));
        const uint32_t n = in.count(cells, s);
        facilities_.resize(n);
        for (uint32_t i = 0; i < n; ++i) {
            FacilityRecord& f = facilities_[i];
            in.record(&f, sizeof f, s);
            if (!isOnMap(f.col, f.row)) in.damaged("施設の位置がマップの外");
            // Kept one above the position in facilities_, so the first facility is noted as 1. The
            // map test before it keeps this write to a hex that exists.
            hexOccupancy(f.col, f.row).facilityIndex = static_cast<uint16_t>(i + 1);
        }
    }
    in.setSection(12);
    in.through([&](ktCFile& f) { hexPictures_->load(f, [&] { return mapPictureSection(Scenario::HexPictureData); }); });
    hexPictures_->linkToHexes(width, [&](int hex, int value) {
        if (hex >= 0 && hex < cells) hexOccupancy_[hex].hexPicture = static_cast<uint16_t>(value);
    });
    // Reads what writeCounted wrote: a size word, a count, the records. The size word must not be
    // 0 even for an empty list, which writeCounted meets by writing the record size whatever the
    // count.
    auto readVector = [&](auto& vector, uint64_t capacity) {
        using Record = typename std::decay_t<decltype(vector)>::value_type;
        vector.clear();
        const uint32_t s = in.sizeWord(sizeof(Record));
        const uint32_t n = in.count(capacity, s);
        vector.resize(n);
        for (Record& r : vector) in.record(&r, sizeof r, s);
    };
    in.setSection(13);
    readVector(pillboxes_, cells);
    in.setSection(14);
    readVector(overlayTerrains_, cells);
    in.setSection(15);
    readVector(warStats_, 65535);
}

// Sections 16-18: the map's and the reserve's troop lists and the destroyed troops.
void VNQCGame::readSaveTroops(VNQCSaveReader& in)
{
    in.setSection(16);
    auto readTroopLists = [&](std::vector<TroopRecord>* lists, int32_t* counts, int n) {
        const uint32_t s = in.sizeWord(sizeof(TroopRecord));
        for (int list = 0; list < n; ++list) {
            for (TroopRecord& t : lists[list]) std::memset(&t, 0, sizeof t);
            // The lists are not resized here: they must already hold kTroopListSize records, which
            // is also the cap on the count.
            const uint32_t count = in.count(kTroopListSize, s);
            for (uint32_t i = 0; i < count; ++i) {
                TroopRecord& t = lists[list][i];
                in.record(&t, sizeof(TroopRecord), s);
                t.destroying = 0;
            }
            counts[list] = static_cast<int32_t>(count);
        }
    };
    readTroopLists(mapLists_, troopCounts_, kMapLists);
    in.setSection(17);
    readTroopLists(reserveLists_, reserveCounts_, kReserveLists);
    in.setSection(18);
    {
        std::memset(destroyed_, 0, sizeof destroyed_);
        const uint32_t s = in.sizeWord(sizeof(DestroyedTroopRecord));
        for (int c = 0; c < kCountryCount; ++c) {
            const uint32_t n = in.count(kDestroyedListSize, s);
            for (uint32_t i = 0; i < n; ++i) in.record(&destroyed_[c][i], sizeof(DestroyedTroopRecord), s);
        }
    }
}

// Section 19: what each country has seen, one bit a hex for each layer kept.
void VNQCGame::readSaveSighting(VNQCSaveReader& in)
{
    const int width = mapWidth(), height = mapHeight();
    in.setSection(19);
    // Made before the fog rule is asked, so the layers exist without fog as well;
    // rebuildAfterSaveRead then has the sighting recomputed.
    createSightLayers();
    if (rule(RuleFogOfWar)) {
        const int stride = (width + 7) / 8;
        const int planes = rule(RuleLayeredSight) ? kAltitudeLayers : 1;
        // Must mirror the loops of section 19 in writeSaveGame: the planes carry no labels, so one
        // country or layer more or less would shift all that follows.
        for (int c = 0; c <= kCivil; ++c) {
            if (c < kCivil && countries_[c].control == ControlAbsent) continue;
            for (int layer = 0; layer < planes; ++layer) {
                // Tested before the bytes are read through here(), since the loops below go past
                // the reader's own checks; skip() then moves on by the same length.
                in.need(static_cast<uint64_t>(stride) * height);
                const uint8_t* plane = in.here();
                for (int row = 0; row < height; ++row)
                    for (int col = 0; col < width; ++col)
                        if (plane[static_cast<size_t>(row) * stride + col / 8] & (1u << (col % 8)))
                            sighting_->setSeen(c, col, row, layer);
                in.skip(static_cast<uint64_t>(stride) * height);
            }
        }
    }
}

// Sections 20-22: the view, the countries' production types and the troops carried over.
void VNQCGame::readSaveScenarioState(VNQCSaveReader& in)
{
    in.setSection(20);
    in.record(viewPosition_, sizeof viewPosition_, in.sizeWord(sizeof viewPosition_));
    in.setSection(21);
    {
        const uint32_t s = in.sizeWord(Scenario::kProductionTypeSize);
        for (int c = 0; c < kCountryCount; ++c) in.record(countryProductionType(c), Scenario::kProductionTypeSize, s);
    }
    in.setSection(22);
    // Cleared for each kind of game, since only a campaign save has this section; otherwise troops
    // carried over in an earlier campaign would stay.
    for (TroopRecord& t : carriedOver_) std::memset(&t, 0, sizeof t);
    carriedOverCount_ = 0;
    if (isCampaignGame()) {
        // Record by record: a file of shorter records keeps them apart.
        const uint32_t s = in.sizeWord(sizeof(TroopRecord));
        const uint32_t n = in.count(kTroopListSize, s);
        for (uint32_t i = 0; i < n; ++i) in.record(&carriedOver_[i], sizeof(TroopRecord), s);
        carriedOverCount_ = static_cast<int32_t>(n);
    }
}

// Sections 23-27: the scenario's weapons, its events' and news' pictures and its terrain.
void VNQCGame::readSavePictures(VNQCSaveReader& in)
{
    in.setSection(23);
    weaponBlocks_->removeScenarioWeapons();
    std::vector<UnmatchedArmament> unmatched;
    in.through([&](ktCFile& f) { unmatched = weaponBlocks_->readScenarioWeapons(f, in.name()); });
    if (!unmatched.empty()) showUnmatchedArmaments(unmatched, mainWindowHandle());

    in.setSection(24);
    in.through([&](ktCFile& f) { events_->load(f, [&] { return mapPictureSection(Scenario::EventPictureData); }); });
    in.setSection(25);
    in.through([&](ktCFile& f) { newsPictures_->load(f, [&] { return mapPictureSection(Scenario::NewsPictureData); }); });
    in.setSection(26);
    {
        // The game goes on with the terrain table it was saved with (its
        // map's own); the reset before the next load brings back the
        // master file's.
        const uint32_t s = in.sizeWord(sizeof(TerrainRecord));
        const uint32_t n = in.count(master_.terrain().size(), s);
        std::vector<TerrainRecord> terrain(n);
        for (TerrainRecord& t : terrain) in.record(&t, sizeof t, s);
        master_.overlayTerrain(terrain);
    }
    in.setSection(27);
    in.record(terrainTitle_, sizeof terrainTitle_, in.sizeWord(sizeof terrainTitle_));
}

// Sections 28-29: the shuffle campaign's state and its list of maps.
void VNQCGame::readSaveShuffle(VNQCSaveReader& in)
{
    in.setSection(28);
    // Read into a local first: entryCount sizes the list below, so it must be in range before the
    // state is taken over.
    ShuffleCampaignState shuffle{};
    in.record(&shuffle, sizeof shuffle, in.sizeWord(sizeof shuffle));
    if (shuffle.entryCount < 0 || shuffle.entryCount > kShuffleListMax) in.damaged("シャッフルキャンペーンの数が範囲の外");
    in.setSection(29);
    const uint32_t listBytes = in.u32();
    // The list may be shorter than entryCount says but not longer: with 10 entries, at most the
    // bytes of 10 records are accepted. When a shorter list is read, the entries it does not reach
    // stay at their defaults.
    if (listBytes > static_cast<uint64_t>(shuffle.entryCount) * sizeof(ShuffleMapEntry))
        in.damaged("一覧の大きさ " + std::to_string(listBytes) + " が項目数を越える");
    in.need(listBytes);
    shuffleState_ = shuffle;
    if (listBytes) {
        shuffleList_.assign(static_cast<size_t>(shuffle.entryCount), ShuffleMapEntry{});
        in.bytes(shuffleList_.data(), listBytes);
    }
}

void VNQCGame::rebuildAfterSaveRead()
{
    relinkTroops(true);
    // With fog the sighting has been read from section 19; without it the save holds none, so it
    // is worked out here.
    if (!rule(RuleFogOfWar)) recomputeSighting();
    recomputeZones();
    clampTroopsToUnitTypes();
    updateBorderMasks();
    for (int c = 0; c < kCountryCount; ++c) {
        CountryRecord& country = countries_[c];
        // The stored number is a place in the custom music list, which may have changed since the
        // save, so the name kept in progress_ decides. A piece now third in customBgmNames_ gives
        // 50 + 2 = 52, and a name not found gives 0. Numbers below 50 are left alone.
        if (!isTakingPart(c) || country.anthem < kCustomMusicFirst) continue;
        const char* name = progress_.customMusic[c];
        const auto found = std::find_if(customBgmNames_.begin(), customBgmNames_.end(), [&](const std::string& n) {
            return std::strncmp(n.c_str(), name, sizeof progress_.customMusic[c]) == 0;
        });
        country.anthem = found == customBgmNames_.end()
                             ? 0
                             : static_cast<uint8_t>(kCustomMusicFirst + (found - customBgmNames_.begin()));
    }
    createDirtyHexSet();
}

// ---- The preview of the game-file dialog ----

bool VNQCGame::readSavePreview(const std::string& path, SavePreview& preview, bool network)
{
    if (!fileExists(path)) return false;
    try {
        const std::vector<uint8_t> bytes = readWholeFile(path);
        readSavePreviewFromBytes(bytes.data(), bytes.size(), preview, network, path);
        return true;
    } catch (ktCError* e) {
        showAndDelete(e, mainWindowHandle());
        return false;
    }
}

// Walks the sections by hand and writes only into preview, so the running game stays as it is. The
// caller's pointers decide how far it goes: a null campaign or progress is passed over, a null
// header ends the walk after section 6, and null hexes end it once the map size is checked. Errors
// are thrown to the caller.
void VNQCGame::readSavePreviewFromBytes(const uint8_t* bytes, size_t size, SavePreview& preview, bool,
                                        const std::string& name) const
{
    VNQCSaveReader in(bytes, size, name);
    uint8_t magic[SaveFile::kMagicSize];
    in.bytes(magic, sizeof magic);
    if (checkSaveMagic(magic, false) != 1 && checkSaveMagic(magic, true) != 1) in.damaged("セーブファイルではない");
    // A null out passes over the stored size, not the current one, since a shorter record takes up
    // only that many bytes in the file.
    auto section = [&](int n, void* out, size_t current) {
        in.setSection(n);
        const uint32_t s = in.sizeWord(current);
        if (out) in.record(out, current, s);
        else in.skip(s);
    };
    section(2, preview.campaign, sizeof(CampaignState));
    section(3, nullptr, sizeof(ScenarioTexts));
    section(4, preview.progress, sizeof(GameProgress));
    ScenarioHeader header{};
    section(5, &header, sizeof header);
    in.skip(in.u32());  // the visual-map picture
    in.setSection(6);
    const uint32_t countrySize = in.sizeWord(sizeof(CountryRecord));
    preview.presentCountries = preview.inPlayCountries = 0;
    for (int c = 0; c < kCountryCount; ++c) {
        CountryRecord record;
        in.record(&record, sizeof record, countrySize);
        if (record.control == ControlAbsent) continue;
        ++preview.presentCountries;
        if (record.inPlay == 1) ++preview.inPlayCountries;
    }
    if (!preview.header) return;
    *preview.header = header;
    section(7, nullptr, 10);
    section(8, nullptr, sizeof(RuleSet));
    const int width = header.width, height = header.height;
    if (width < 1 || height < 1 || width > 256 || height > 256) in.damaged("マップの大きさが 1-256 の外");
    if (!preview.hexes) return;
    std::vector<PreviewHex>& hexes = *preview.hexes;
    // Grown when too small but never shrunk, so the same vector can serve again; only the first
    // width * height entries belong to this map.
    if (hexes.size() < static_cast<size_t>(width) * height) hexes.resize(static_cast<size_t>(width) * height, PreviewHex{});
    in.setSection(9);
    const uint32_t s = in.sizeWord(sizeof(HexCell));
    for (int i = 0; i < width * height; ++i) {
        HexCell cell;
        in.record(&cell, sizeof cell, s);
        PreviewHex& h = hexes[static_cast<size_t>(i)];
        h.terrainType = cell.terrainType;
        // Set for each hex, since a vector used before may still hold owners of an earlier
        // preview; the facilities below fill in the real ones.
        h.owner = 0;
        h.hexValue = cell.graphic;
        h.road = cell.roadMask;
        h.overlay = static_cast<uint8_t>(cell.river & 0xFF);
        h.zero6 = 0;
        h.zero8 = h.zero9 = 0;
    }
    in.setSection(10);
    uint8_t poolFlag = 0;
    in.bytes(&poolFlag, 1);
    if (poolFlag == 1) in.skip(VNQCRandomPool::kPoolBytes + 16);
    in.setSection(11);
    const uint32_t fs = in.sizeWord(sizeof(FacilityRecord));
    const uint32_t n = in.count(static_cast<uint64_t>(width) * height, fs);
    for (uint32_t i = 0; i < n; ++i) {
        FacilityRecord f;
        in.record(&f, sizeof f, fs);
        // A facility off the map is left out here, whereas the full load refuses such a save.
        if (f.col >= 0 && f.row >= 0 && f.col < width && f.row < height)
            hexes[static_cast<size_t>(f.col + f.row * width)].owner = f.owner;
    }
}
