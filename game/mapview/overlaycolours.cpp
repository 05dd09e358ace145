#include "game/mapview/overlaycolours.h"

#include "framework/error.h"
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

void VNQCCustomColorTable::takeDefaults()
{
    // Reserved entries 12-19 are zero: hue 0 leaves pictures unchanged.
    std::memset(entries_, 0, sizeof entries_);
    std::memcpy(entries_, kDefaults, sizeof kDefaults);
}

void VNQCCustomColorTable::setEntry(int i, const CustomColorEntry& e)
{
    entries_[i] = e;
    if (entries_[i].hue > kMaxHue) entries_[i].hue = kMaxHue;
}

bool VNQCCustomColorTable::load(const std::string& folder)
{
    folder_ = folder;
    notice_.clear();
    std::string path = folder + kFileName;
    if (!fileExists(path.c_str())) {
        takeDefaults();
        return true;
    }
    // The file is read into a copy: a half-read table never reaches the
    // pictures. Only the table's own 120 bytes are read from a longer file.
    CustomColorEntry read[kEntries] = {};
    uint32_t got = 0;
    try {
        ktCFile file(path.c_str(), ktCFile::ReadOnly);
        got = file.read(read, sizeof read);
    } catch (ktCError* e) {
        delete e;
        got = 0;
    }
    if (got != sizeof read) {
        takeDefaults();
        notice_ = std::string("色設定ファイル ") + kFileName +
                  " が壊れているため読み込めませんでした。\n標準の色を使います。";
        return false;
    }
    for (int i = 0; i < kEntries; ++i) setEntry(i, read[i]);
    return true;
}

void VNQCCustomColorTable::save() const
{
    ktCReplaceFile file((folder_ + kFileName).c_str());
    file.write(entries_, sizeof entries_);
    file.commit();
}
