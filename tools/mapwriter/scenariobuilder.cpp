/*
 * Lays the sections end to end behind a fixed-size header whose directory holds their offsets,
 * record sizes and counts. Sections may be set in any order, as offsets are worked out when the
 * image is built. The weapon block follows them, and the last four bytes give its offset.
 */
#include "tools/mapwriter/scenariobuilder.h"

#include "framework/file.h"

#include <cstring>

namespace {
void appendU32(std::vector<uint8_t>& out, uint32_t v)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + 4);
}
}  // namespace

VNQCScenarioBuilder::VNQCScenarioBuilder() : weaponBlock_(8 * 4, 0) {}

void VNQCScenarioBuilder::setSection(int k, std::vector<uint8_t> bytes, uint32_t recordSize, uint32_t count)
{
    sections_[k] = {std::move(bytes), recordSize, count};
}

uint32_t VNQCScenarioBuilder::sectionOffset(int k) const
{
    // With 10 and 6 bytes in sections 0 and 1, section 2 begins at kHeaderBytes + 16.
    uint32_t at = kHeaderBytes;
    for (int i = 0; i < k; ++i) at += static_cast<uint32_t>(sections_[i].bytes.size());
    return at;
}

std::vector<uint8_t> VNQCScenarioBuilder::image() const
{
    std::vector<uint8_t> out(Scenario::kMagic, Scenario::kMagic + Scenario::kMagicSize);
    appendU32(out, kHeaderBytes);
    for (int k = 0; k < Scenario::kSectionCount; ++k) {
        const Part& s = sections_[k];
        // An empty section is listed at offset 0, not where sectionOffset() puts it.
        appendU32(out, s.bytes.empty() ? 0 : sectionOffset(k));
        appendU32(out, s.recordSize);
        appendU32(out, s.count);
    }
    for (const Part& s : sections_) out.insert(out.end(), s.bytes.begin(), s.bytes.end());
    // Taken before the block is appended, so it marks the block's start.
    const uint32_t weaponOffset = static_cast<uint32_t>(out.size());
    out.insert(out.end(), weaponBlock_.begin(), weaponBlock_.end());
    appendU32(out, weaponOffset);
    return out;
}

bool VNQCScenarioBuilder::writeFile(const std::string& path) const
{
    const std::vector<uint8_t> bytes = image();
    return replaceFileContents(path, std::string(bytes.begin(), bytes.end()));
}
