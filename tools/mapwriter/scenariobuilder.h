// Assembles scenario files from their sections: the map writer's back end,
// also used by the tests to make good and damaged files.
#pragma once

#include "game/data/scenario.h"

#include <cstdint>
#include <string>
#include <vector>

class VNQCScenarioBuilder {
public:
    VNQCScenarioBuilder();

    // Section k: bytes, with the directory's record size and count (for a
    // one-block section the size is the block's length, the count 1).
    void setSection(int k, std::vector<uint8_t> bytes, uint32_t recordSize, uint32_t count);
    template <typename T>
    void setBlock(int k, const T& block)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(&block);
        setSection(k, std::vector<uint8_t>(p, p + sizeof(T)), sizeof(T), 1);
    }
    template <typename T>
    void setRecords(int k, const T* records, uint32_t count)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(records);
        setSection(k, std::vector<uint8_t>(p, p + sizeof(T) * count), sizeof(T), count);
    }
    // The weapon block behind the sections; empty by default (no
    // armaments, no unit types, six empty icon sets).
    void setWeaponBlock(std::vector<uint8_t> block) { weaponBlock_ = std::move(block); }

    std::vector<uint8_t> image() const;
    // Through a temporary file; false when it could not be written.
    bool writeFile(const std::string& path) const;

    // Where section k begins in image() (tests damage files with it).
    uint32_t sectionOffset(int k) const;
    static constexpr uint32_t kHeaderBytes = Scenario::kMagicSize + 4 + Scenario::kEntrySize * Scenario::kSectionCount;

private:
    struct Part {
        std::vector<uint8_t> bytes;
        uint32_t recordSize = 0;
        uint32_t count = 0;
    };
    Part sections_[Scenario::kSectionCount];
    std::vector<uint8_t> weaponBlock_;
};
