/*
 * Parses two text catalogues into lists of scenarios and maps, and keeps a small binary file with
 * the level reached on each map, keyed by root and node id. Constructing the catalogue reads both
 * texts first, then loads the clear records and copies a level into each map. The catalogue keeps
 * only those copies, so a later raise() on a records object does not show in it. Raised levels
 * stay in memory until save() is called.
 */
#include "game/data/scenariocatalogue.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "framework/error.h"
#include "framework/file.h"
#include "game/data/datapath.h"
#include "game/data/masterdata.h"
#include "game/data/linereader.h"

namespace {

// Calls take(fields) for each line of an existing catalogue file; a missing
// one stops the operation with its warning.
template <typename Take>
void readCatalogueFile(const char* name, Take&& take)
{
    std::string path = dataPath(name, DataFolderProgram);
    if (!fileExists(path)) {
        std::string text = std::string("シナリオデータ ") + name + " が見つかりません";
        MessageBoxA(nullptr, text.c_str(), "警告", MB_OK | MB_ICONERROR);
        // Thrown as a pointer, so a handler has to catch ktCError*, not a reference.
        throw new ktCError(0);
    }
    forEachTextLine(path, [&](char* line) {
        // The field list lives only for this call, so take must copy whatever it keeps.
        VNQCFieldList fields(line);
        take(fields);
    });
}

std::int32_t integerField(const VNQCFieldList& fields, int column)
{
    // atoi gives 0 for text without a leading number, so a malformed column reads as 0 and is not
    // reported.
    return std::atoi(fields.text(column));
}

}  // namespace

// ---- Clear records

std::string VNQCClearRecords::filePath(bool transferredCampaign)
{
    return dataPath(transferredCampaign ? "wrldscnclear.dat" : "scnclear.dat", DataFolderProgram);
}

VNQCClearRecords::VNQCClearRecords(bool transferredCampaign) : transferredCampaign_(transferredCampaign)
{
    std::string path = filePath(transferredCampaign);
    if (!fileExists(path))
        return;
    std::vector<std::uint8_t> bytes = readWholeFile(path);
    std::uint32_t header[2] = {};
    if (bytes.size() < sizeof header)
        throw new VNQCDataFileError("クリア記録 " + path + " が短すぎます");
    std::memcpy(header, bytes.data(), sizeof header);
    const std::uint64_t size = header[0], count = header[1];
    // The product is formed in 64 bits, so two 32-bit header values cannot wrap past the check.
    // Size 0 is refused separately because it would let a huge count through to resize. With size
    // 6 and count 10 the file needs at least 8 + 60 bytes; extra bytes at the end are ignored.
    if ((size == 0 && count != 0) || size * count > bytes.size() - sizeof header)
        throw new VNQCDataFileError("クリア記録 " + path + " が壊れています");
    records_.resize(count);
    // The stride is the record size stored in the file. Longer records lose their tail, and
    // shorter ones leave the remaining fields at the 0 that resize gave them: with size 4 both ids
    // are read and level stays 0.
    for (std::uint64_t i = 0; i < count; ++i)
        std::memcpy(&records_[i], bytes.data() + sizeof header + i * size, std::min<std::uint64_t>(size, sizeof(ClearRecord)));
}

int VNQCClearRecords::level(int root, int node) const
{
    for (const ClearRecord& r : records_)
        if (r.rootId == root && r.nodeId == node)
            return r.level;
    return 0;
}

void VNQCClearRecords::raise(int root, int node, int level)
{
    for (ClearRecord& r : records_) {
        if (r.rootId == root && r.nodeId == node) {
            if (level > r.level)
                r.level = static_cast<std::int16_t>(level);
            return;
        }
    }
    records_.push_back({static_cast<std::int16_t>(root), static_cast<std::int16_t>(node), static_cast<std::int16_t>(level)});
}

bool VNQCClearRecords::save() const
{
    // The current record size is written, so a file that was read with another size is saved in
    // this layout.
    std::uint32_t header[2] = {sizeof(ClearRecord), static_cast<std::uint32_t>(records_.size())};
    std::string data(reinterpret_cast<const char*>(header), sizeof header);
    data.append(reinterpret_cast<const char*>(records_.data()), records_.size() * sizeof(ClearRecord));
    return replaceFileContents(filePath(transferredCampaign_), data);
}

// ---- Catalogue

VNQCScenarioCatalogue::VNQCScenarioCatalogue(bool transferredCampaign)
{
    read();
    VNQCClearRecords clear(transferredCampaign);
    // Needs the maps from read(), so it has to come after it.
    for (ScenarioMapEntry& map : maps_)
        map.clearLevel = clear.level(map.rootId, map.nodeId);
}

// Called again on its own, this leaves clearLevel at 0 in the new maps, because only the
// constructor fills it in.
void VNQCScenarioCatalogue::read()
{
    // Both files are parsed into locals and moved over at the end, so an exception from either one
    // leaves the previous lists untouched.
    std::vector<ScenarioEntry> scenarios;
    std::vector<ScenarioMapEntry> maps;
    readCatalogueFile("scenario.dat", [&](const VNQCFieldList& fields) {
        if (fields.count() != 4)
            return;
        ScenarioEntry entry;
        entry.name = fields.text(0);
        for (int i = 0; i < 3; ++i)
            entry.values[i] = integerField(fields, 1 + i);
        scenarios.push_back(entry);
    });
    readCatalogueFile("scenariomap.dat", [&](const VNQCFieldList& fields) {
        // A line with any other number of fields is skipped without a message and takes no line
        // number.
        if (fields.count() != 10)
            return;
        ScenarioMapEntry entry;
        entry.name = fields.text(0);
        entry.mapFile = fields.text(1);
        entry.value2 = integerField(fields, 2);
        entry.rootId = integerField(fields, 3);
        entry.nodeId = integerField(fields, 4);
        for (int i = 0; i < 4; ++i)
            entry.values[i] = integerField(fields, 5 + i);
        entry.text = fields.text(9);
        // Taken before the push, so it equals the entry's index in maps().
        entry.lineNumber = static_cast<std::int32_t>(maps.size());
        maps.push_back(entry);
    });
    scenarios_ = std::move(scenarios);
    maps_ = std::move(maps);
}

// The pointer refers into maps_ and dangles once read() replaces the list.
const ScenarioMapEntry* VNQCScenarioCatalogue::findMap(int root, int node) const
{
    for (const ScenarioMapEntry& map : maps_)
        if (map.rootId == root && map.nodeId == node)
            return &map;
    return nullptr;
}
