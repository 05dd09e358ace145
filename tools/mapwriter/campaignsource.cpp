/*
 * Turns a campaign's source text into the bytes of a campaign file. The text is split into
 * numbered word lists; each statement then sets fields of the record or adds one finished map
 * image to the builder, which lays out magic, header size, directory, record and map blocks.
 * Parsing must come before writing, because the record's map count is filled in only after the
 * last statement.
 */
#include "tools/mapwriter/campaignsource.h"

#include "framework/file.h"
#include "tools/mapwriter/mapsource.h"

#include <cstring>
#include <sstream>

namespace {

void appendU32(std::vector<uint8_t>& out, uint32_t v)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + 4);
}

// The statements of a source: (line number, words), comments removed.
std::vector<std::pair<int, std::vector<std::string>>> statements(const std::string& text)
{
    std::vector<std::pair<int, std::vector<std::string>>> out;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t hash = line.find('#');
        std::istringstream words(hash == std::string::npos ? line : line.substr(0, hash));
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (!w.empty()) out.emplace_back(number, std::move(w));
    }
    return out;
}

// The whole word must be a number: "12x" converts to 12 but uses only 2 of its 3 characters, so it
// fails. A word too big for int makes stoi throw and fails through used being 0.
int numberOf(const std::string& word, int low, int high, int line)
{
    size_t used = 0;
    int v = 0;
    try {
        v = std::stoi(word, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != word.size() || v < low || v > high)
        throw VNQCMapSourceError("line " + std::to_string(line) + ": " + word + " is not a number from " +
                                 std::to_string(low) + " to " + std::to_string(high));
    return v;
}

}  // namespace

std::vector<uint8_t> VNQCCampaignBuilder::image() const
{
    std::vector<uint8_t> out(Campaign::kMagic, Campaign::kMagic + Campaign::kMagicSize);
    appendU32(out, kHeaderBytes);
    uint32_t at = kHeaderBytes;
    // An entry is an offset, a size and a used flag. Offsets are running sums from kHeaderBytes,
    // so the calls must follow the order in which the blocks are appended below.
    auto entry = [&](uint32_t size) {
        appendU32(out, size ? at : 0);
        appendU32(out, size);
        appendU32(out, size ? 1 : 0);
        at += size;
    };
    entry(sizeof record_);
    // Unused slots are still written, as three zeros, which keeps the directory at the fixed
    // length kHeaderBytes counts on.
    for (int n = 0; n < Campaign::kMaxMaps; ++n)
        entry(n < mapCount() ? static_cast<uint32_t>(maps_[static_cast<size_t>(n)].size()) : 0);
    const auto* r = reinterpret_cast<const uint8_t*>(&record_);
    out.insert(out.end(), r, r + sizeof record_);
    for (const auto& map : maps_) out.insert(out.end(), map.begin(), map.end());
    return out;
}

bool VNQCCampaignBuilder::writeFile(const std::string& path) const
{
    const std::vector<uint8_t> bytes = image();
    return replaceFileContents(path, std::string(bytes.begin(), bytes.end()));
}

bool VNQCCampaignSource::isCampaignSource(const std::string& utf8Text)
{
    const auto all = statements(utf8Text);
    return !all.empty() && all.front().second[0] == "campaign";
}

void VNQCCampaignSource::parse(const std::string& utf8Text, const MapReader& readMap)
{
    // Starting afresh keeps a second parse from adding to the maps and values of the first.
    builder_ = VNQCCampaignBuilder{};
    CampaignRecord& record = builder_.record();
    bool named = false;
    for (const auto& [line, w] : statements(utf8Text)) {
        auto fail = [line = line](const std::string& why) {
            throw VNQCMapSourceError("line " + std::to_string(line) + ": " + why);
        };
        if (!named && w[0] != "campaign") fail("a campaign source starts with \"campaign <name>\"");
        if (w[0] == "campaign" && w.size() == 2 && !named) {
            const std::string name = utf8ToShiftJis(w[1]);
            // The length counts in Shift-JIS bytes, and at least one byte of the zeroed field must
            // stay free to end the name.
            if (name.size() >= sizeof record.name) fail("the name is longer than 33 bytes");
            std::memcpy(record.name, name.data(), name.size());
            named = true;
        } else if (w[0] == "scale" && w.size() == 2) {
            record.scaleDivisor = static_cast<int8_t>(numberOf(w[1], 1, 127, line));
            record.scaled = 1;
        } else if (w[0] == "style" && w.size() == 3) {
            record.listStyle1 = static_cast<uint8_t>(numberOf(w[1], 0, 255, line));
            record.listStyle2 = static_cast<uint8_t>(numberOf(w[2], 0, 255, line));
        } else if (w[0] == "news" && w.size() == 5) {
            // Maps count from 1 in the text and from 0 in the record: "news 3 1 0 0" fills
            // newsFlags[2]. The statement may stand before its map's own line.
            const int map = numberOf(w[1], 1, Campaign::kMaxMaps, line);
            for (int outcome = 0; outcome < 3; ++outcome)
                record.newsFlags[map - 1][outcome] = static_cast<uint8_t>(numberOf(w[2 + outcome], 0, 1, line));
        } else if (w[0] == "map" && w.size() == 2) {
            if (builder_.mapCount() == Campaign::kMaxMaps) fail("more than 50 maps");
            VNQCMapSource map(master_, pictures_);
            try {
                map.parse(readMap(w[1]));
            } catch (const VNQCMapSourceError& e) {
                // A fault inside a map source is raised again behind the campaign's line number
                // and the map's path.
                fail(w[1] + ": " + e.what());
            }
            builder_.addMap(map.build().image());
        } else {
            fail("unknown or malformed statement \"" + w[0] + "\"");
        }
    }
    if (!named) throw VNQCMapSourceError("no \"campaign\" statement");
    if (builder_.mapCount() == 0) throw VNQCMapSourceError("a campaign needs at least one map");
    record.mapCount = static_cast<int8_t>(builder_.mapCount());
}
