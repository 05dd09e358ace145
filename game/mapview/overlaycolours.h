// The colours the player may change: the four interception and ECM area
// overlays and one hue per country, mirrored in "cstmcl.dat".
#pragma once

#include <cstdint>
#include <string>

#pragma pack(push, 1)
struct CustomColorEntry {
    uint16_t hue;     // degrees 0-360, the value the player edits
    uint16_t value2;  // carried unchanged
    uint16_t value3;  // carried unchanged
};
#pragma pack(pop)
static_assert(sizeof(CustomColorEntry) == 6);

class VNQCCustomColorTable {
public:
    static constexpr int kEntries = 20;
    static constexpr int kBuiltInEntries = 12;
    static constexpr int kFirstCountryEntry = 4;
    static constexpr const char* kFileName = "cstmcl.dat";

    VNQCCustomColorTable();

    static constexpr uint16_t kMaxHue = 360;

    // folder ends with its separator. Without the file the built-in
    // colours are taken. A file shorter than the table, or one that cannot
    // be read, gives the built-in colours too and answers false with
    // notice() saying so; hues above 360 are taken as 360.
    bool load(const std::string& folder);
    // Why the last load fell back to the built-in colours; empty when it did not.
    const std::string& notice() const { return notice_; }
    // Writes all 20 entries beside the file that was loaded.
    void save() const;

    const CustomColorEntry* entry(int i) const { return &entries_[i]; }
    void setEntry(int i, const CustomColorEntry& e);
    // The entry of country 0-7, and of owner code 1-8 (0: no owner, untinted).
    const CustomColorEntry* countryEntry(int country) const { return entry(kFirstCountryEntry + country); }
    static const CustomColorEntry* defaultEntry(int i);

private:
    void takeDefaults();

    CustomColorEntry entries_[kEntries];
    std::string folder_;
    std::string notice_;
};
static_assert(sizeof(CustomColorEntry) * VNQCCustomColorTable::kEntries == 120);
