/*
 * Keeps 24 presets in memory, each backed by its own key-value text file, and makes the three
 * shares of a loaded preset add up to 100. A preset's number, not its index, identifies it: the
 * number leads to the file name and is what find() and save() look for. Reading and writing share
 * one key list, whose order ties each line to its field.
 */
#include "game/data/ratiopresets.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "game/data/datapath.h"
#include "game/data/keyvaluetext.h"
#include "game/data/vocabulary.h"

namespace {

// Name, Date, Time, air, land, sea.
const std::vector<const char*>& presetKeys()
{
    // Built once, on first use. Positions 0-2 are the title and 3-5 the shares; readPresetFile()
    // and presetFileText() both rely on that order.
    static const std::vector<const char*> keys = [] {
        std::vector<const char*> k;
        for (int i = 0; i < 3; ++i)
            k.push_back(vocabularyText(Vocabulary::ratioSlotKeyFirst + i));
        for (int i = 0; i < 3; ++i)
            k.push_back(vocabularyText(Vocabulary::ratioKeyFirst + i));
        return k;
    }();
    return keys;
}

int presetNumber(int i)
{
    // Index 3 is number 3, 4 is 100 and 23 is 119.
    return i < VNQCRatioPresets::defaultCount ? i : i - VNQCRatioPresets::defaultCount + VNQCRatioPresets::userNumberFirst;
}

}  // namespace

void balanceRatioShares(RatioPreset& preset)
{
    // Worked out in int, since three bytes can add up to more than 255.
    int air = preset.air, land = preset.land, sea = preset.sea;
    int total = air + land + sea;
    if (total < 100) {
        land += 100 - total;
    } else if (total > 100) {
        // 60/60/30 is 50 over: 16 comes off air and land, and sea gets 100 - 44 - 44 = 12. An
        // excess of 1 or 2 cuts nothing here and falls on sea alone.
        int cut = (total - 100) / 3;
        air = std::max(0, air - cut);
        land = std::max(0, land - cut);
        // Keeps sea from going negative: 100/50/0 is cut to 84/34, then land is held to 16 and sea
        // is 0.
        air = std::min(air, 100);
        land = std::min(land, 100 - air);
        sea = 100 - air - land;
    }
    preset.air = static_cast<std::uint8_t>(air);
    preset.land = static_cast<std::uint8_t>(land);
    preset.sea = static_cast<std::uint8_t>(sea);
}

VNQCRatioPresets::VNQCRatioPresets() : presets_(presetCount)
{
    // Numbers are set here so that find() works before load().
    for (int i = 0; i < presetCount; ++i)
        presets_[i].number = static_cast<std::uint8_t>(presetNumber(i));
}

std::string VNQCRatioPresets::presetPath(int number)
{
    char name[32];
    if (number >= userNumberFirst)
        std::snprintf(name, sizeof name, "prousr%02d.dat", number - userNumberFirst);
    else
        std::snprintf(name, sizeof name, "prodef%02d.dat", number);
    return dataPath(name, DataFolderProduct);
}

RatioPreset VNQCRatioPresets::readPresetFile(const std::string& path, int number)
{
    RatioPreset preset;
    preset.number = static_cast<std::uint8_t>(number);
    const KeyValueTitle title{&preset.name, &preset.date, &preset.time};
    std::uint8_t* shares[] = {&preset.air, &preset.land, &preset.sea};
    readKeyValueFile(path, presetKeys(), [&](int index, const char* value) {
        if (!title.take(index, value))
            // A damaged share (negative, or past 100) is held to 0-100
            // before it becomes a byte, where -5 would read as 251.
            *shares[index - 3] = static_cast<std::uint8_t>(std::clamp(std::strtol(value, nullptr, 10), 0L, 100L));
    });
    // A preset that received no shares ends as 0/100/0.
    balanceRatioShares(preset);
    return preset;
}

std::string VNQCRatioPresets::presetFileText(const RatioPreset& preset)
{
    const auto& keys = presetKeys();
    KeyValueText text;
    text.title(keys, preset.name, preset.date, preset.time);
    text.number(keys[3], preset.air);
    text.number(keys[4], preset.land);
    text.number(keys[5], preset.sea);
    return text.contents();
}

void VNQCRatioPresets::load()
{
    std::vector<RatioPreset> presets(presetCount);
    for (int i = 0; i < presetCount; ++i)
        presets[i] = readPresetFile(presetPath(presetNumber(i)), presetNumber(i));
    // Replaces the list only after every preset has been read; pointers from find() are invalid
    // afterwards.
    presets_ = std::move(presets);
}

RatioPreset* VNQCRatioPresets::find(int number)
{
    for (auto& preset : presets_)
        if (preset.number == number)
            return &preset;
    return nullptr;
}

const RatioPreset* VNQCRatioPresets::find(int number) const
{
    return const_cast<VNQCRatioPresets*>(this)->find(number);
}

bool VNQCRatioPresets::save(int number, HWND owner) const
{
    // The shares are written as they stand, so after an edit balanceRatioShares() has to be called
    // first if the file is to total 100.
    const RatioPreset* preset = find(number);
    if (!preset)
        return false;
    std::string path = presetPath(number);
    if (replaceFileContents(path, presetFileText(*preset)))
        return true;
    reportWriteFailure(path, owner);
    return false;
}
