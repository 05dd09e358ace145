// Composition-ratio presets: the air, land and sea shares of a production
// plan. Four defaults ("prodef%02d.dat") and twenty user presets
// ("prousr%02d.dat") in the product folder.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct RatioPreset {
    std::string name;
    std::string date;
    std::string time;
    std::uint8_t number = 0;  // 0-3 the defaults, 100-119 the user presets
    std::uint8_t air = 0;     // shares in percent, adding up to 100
    std::uint8_t land = 0;
    std::uint8_t sea = 0;
};

// Brings the shares to a total of exactly 100: a shortfall goes to land; an
// excess is taken in thirds from air and land (never below 0), sea keeping
// what is left.
void balanceRatioShares(RatioPreset& preset);

class VNQCRatioPresets {
public:
    static constexpr int presetCount = 24;
    static constexpr int defaultCount = 4;
    static constexpr int userNumberFirst = 100;

    VNQCRatioPresets();

    // VNQCGame::loadRatioPresets.
    void load();
    // VNQCGame::findRatioPreset: null when no preset has the number.
    RatioPreset* find(int number);
    const RatioPreset* find(int number) const;
    // VNQCGame::saveRatioPreset: false when no preset has the number or the
    // write failed (shown, owned by owner; the old file stays).
    bool save(int number, HWND owner) const;

    RatioPreset& preset(int i) { return presets_.at(i); }
    const RatioPreset& preset(int i) const { return presets_.at(i); }

    // "prodef%02d.dat" for numbers below 100, else "prousr%02d.dat" of
    // number - 100.
    static std::string presetPath(int number);
    static RatioPreset readPresetFile(const std::string& path, int number);
    static std::string presetFileText(const RatioPreset& preset);

private:
    std::vector<RatioPreset> presets_;
};
