// Campaign files from a readable source: the campaign's own values and the
// map sources of its maps in play order. UTF-8 text, one statement a line,
// "#" starts a comment:
//
//   campaign 二つの海         the campaign's name (the first statement)
//   scale 2                   campaign-scaled amounts divided by 2
//   style 3 4                 the two list style numbers
//   map ../maps/strait.txt    a map source, relative to this source's folder
//   news 1 1 0 0              map 1's news is shown when the campaign's user
//                             won it (1), when neither (0), when out (0)
//
// A campaign holds 1 to 50 maps; every map source is checked as the map
// writer checks it, and a fault names the line.
#pragma once

#include "game/data/campaign.h"
#include "game/data/masterdata.h"
#include "tools/mapwriter/mapsource.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Assembles a campaign file: the directory, the record and the blocks.
class VNQCCampaignBuilder {
public:
    static constexpr uint32_t kHeaderBytes =
        Campaign::kMagicSize + 4 + Campaign::kEntrySize * (1 + Campaign::kMaxMaps);

    CampaignRecord& record() { return record_; }
    void addMap(std::vector<uint8_t> image) { maps_.push_back(std::move(image)); }
    int mapCount() const { return static_cast<int>(maps_.size()); }

    std::vector<uint8_t> image() const;
    // Through a temporary file; false when it could not be written.
    bool writeFile(const std::string& path) const;

private:
    CampaignRecord record_{};
    std::vector<std::vector<uint8_t>> maps_;
};

class VNQCCampaignSource {
public:
    // Reads a map source named by a "map" statement; throws on failure.
    using MapReader = std::function<std::string(const std::string& relativePath)>;

    explicit VNQCCampaignSource(const VNQCMasterData& master, VNQCPictureReader pictures = {})
        : master_(master), pictures_(std::move(pictures)) {}

    // Throws VNQCMapSourceError naming the line on any fault.
    void parse(const std::string& utf8Text, const MapReader& readMap);
    const VNQCCampaignBuilder& builder() const { return builder_; }

    // Whether a source's first statement is "campaign".
    static bool isCampaignSource(const std::string& utf8Text);

private:
    const VNQCMasterData& master_;
    VNQCPictureReader pictures_;
    VNQCCampaignBuilder builder_;
};
