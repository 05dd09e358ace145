#include "game/mapview/overlaycolours.h"

#include "framework/file.h"

#include <cstring>

namespace {

const CustomColorEntry kDefaults[VNQCCustomColorTable::kBuiltInEntries] = {
    {335, 0, 0}, {120, 0, 0}, {225, 0, 0}, {175, 0, 0},  // interception and ECM areas
    {0, 0, 0},   {130, 0, 0}, {255, 0, 0}, {200, 0, 0},  // BLUE RED GREEN YELLOW
    {60, 0, 0},  {330, 0, 0}, {170, 0, 0}, {80, 0, 0},   // PURPLE CYAN ORANGE MAGENTA
};

}  // namespace

VNQCCustomColorTable::VNQCCustomColorTable()
{
    std::memset(entries_, 0, sizeof entries_);
}

const CustomColorEntry* VNQCCustomColorTable::defaultEntry(int i)
{
    return i >= 0 && i < kBuiltInEntries ? &kDefaults[i] : nullptr;
}

void VNQCCustomColorTable::load(const std::string& folder)
{
    folder_ = folder;
    std::string path = folder + kFileName;
    if (!fileExists(path.c_str())) {
        // Reserved entries 12-19 stay zero: hue 0 leaves pictures unchanged.
        std::memcpy(entries_, kDefaults, sizeof kDefaults);
        return;
    }
    ktCFile file(path.c_str(), ktCFile::ReadOnly);
    // Only the table's own 120 bytes are read from a longer file.
    file.read(entries_, sizeof entries_);
}

void VNQCCustomColorTable::save() const
{
    ktCReplaceFile file((folder_ + kFileName).c_str());
    file.write(entries_, sizeof entries_);
    file.commit();
}
