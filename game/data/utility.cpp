/*
 * Supplies shared helpers: an in-place sort with two ready-made comparators, lookups in
 * eight-entry country orders, price and rating values, and the naming, search and deletion of unit
 * picture files. The picture functions share one suffix table, and its order is part of the
 * variant code that callers hold. The search therefore uses a separate order table instead of a
 * rearranged suffix table.
 */
#include "game/data/utility.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "game/data/datapath.h"
#include "game/data/unittype.h"

namespace {

const char* const pictureSuffixes[5] = {"", "h", "p", "a", "s"};
// The search tries the suffixes before the plain name.
const int pictureSearchOrder[5] = {1, 2, 3, 4, 0};

std::string unitFolderFile(const char* name)
{
    return dataPath(name, DataFolderUnit);
}

}  // namespace

bool sortKeyLess(const SortEntry& first, const SortEntry& second)
{
    return first.key < second.key;
}

bool sortKeyGreater(const SortEntry& first, const SortEntry& second)
{
    return second.key < first.key;
}

// The chosen entry gives way whenever the comparator does not put it strictly first, so a tie
// moves to the later entry. Three equal keys a, b, c end as c, a, b, because the first swap also
// sends a to the back.
void selectionSortEntries(std::vector<SortEntry>& entries, SortComparator comparator)
{
    const size_t n = entries.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        size_t chosen = i;
        for (size_t k = i + 1; k < n; ++k)
            if (!comparator(entries[chosen], entries[k]))
                chosen = k;
        if (chosen != i)
            std::swap(entries[i], entries[chosen]);
    }
}

// The first list applies in each play mode, the second in mode 0 alone: code 2 is hidden in mode 0
// and listed in mode 1.
bool isUnitTypeListed(int code, int playMode)
{
    static const int neverListed[] = {0, 15, 18, 41, 43, 56};
    static const int notInSimplePlay[] = {2, 7, 12, 20, 25, 27, 29, 30, 33, 34, 39, 44, 46, 49, 55};
    if (std::find(std::begin(neverListed), std::end(neverListed), code) != std::end(neverListed))
        return false;
    if (playMode == 0 &&
        std::find(std::begin(notInSimplePlay), std::end(notInSimplePlay), code) != std::end(notInSimplePlay))
        return false;
    return true;
}

const char* starRatingText(int n)
{
    static const char* const texts[6] = {"☆☆☆☆☆", "★☆☆☆☆", "★★☆☆☆", "★★★☆☆", "★★★★☆", "★★★★★"};
    return texts[std::clamp(n, 0, 5)];
}

// Formation size 10, rate 120 and price 50 give full = 60000 / 100 = 600, and 3 of 10 members then
// give 180. The first product is formed in 32 bits, the second in 64. The result is at least 1,
// even for n = 0.
std::uint32_t scaledUnitCount(const UnitTypeRecord& type, int priceRate, int n, int total)
{
    // Keeps the divisor above zero and the clamp's bounds in order.
    if (total <= 0)
        total = 1;
    std::uint32_t m = static_cast<std::uint32_t>(std::clamp(n, 0, total));
    std::uint32_t full = static_cast<std::uint32_t>(type.formationSize) * static_cast<std::uint32_t>(priceRate) *
                         static_cast<std::uint32_t>(type.price) / 100u;
    if (full < 1)
        full = 1;
    std::uint32_t result = static_cast<std::uint32_t>(static_cast<std::uint64_t>(m) * full / static_cast<std::uint32_t>(total));
    return result < 1 ? 1 : result;
}

int countryOrderEntry(const std::uint8_t* currentOrder, int i)
{
    return i >= 0 && i < 8 ? currentOrder[i] : -1;
}

int countryOrderPosition(const std::uint8_t* currentOrder, int country)
{
    for (int i = 0; i < 8; ++i)
        if (currentOrder[i] == country)
            return i;
    // One past the last position stands for a country that is not in the order.
    return 8;
}

int nextCountryOrderEntry(const std::uint8_t* nextOrder, int i)
{
    return i >= 0 && i < 8 ? nextOrder[i] : -1;
}

void unitPictureVariantFile(std::string& path, int pictureId, int variant, int side)
{
    char name[64];
    const char* digits = pictureId <= 9999 ? "%04d" : "%05d";
    std::string format = digits;
    if (variant < 5) {
        format += "%s.bmp";
        std::snprintf(name, sizeof(name), format.c_str(), pictureId, pictureSuffixes[std::clamp(variant, 0, 4)]);
    } else {
        format += "%s_%s.bmp";
        std::snprintf(name, sizeof(name), format.c_str(), pictureId, pictureSuffixes[std::clamp(variant - 5, 0, 4)],
                      side == 1 ? "R" : "L");
    }
    path = unitFolderFile(name);
}

// If no file exists, path keeps the last name tried, the plain one, and variant stays 0.
void unitPictureFile(std::string& path, int& variant, const UnitTypeRecord& type)
{
    variant = 0;
    char name[64];
    // These types have a single picture named by the type's id, not by its picture id, and the
    // name is returned without looking for the file.
    if (type.id >= UnitTypeIds::scenarioFirst && type.id < UnitTypeIds::userFirst && type.pictureId >= 20000) {
        std::snprintf(name, sizeof(name), "g%05d.bmp", type.id);
        path = unitFolderFile(name);
        return;
    }
    for (int suffix : pictureSearchOrder) {
        std::snprintf(name, sizeof(name), "%04d%s_L.bmp", type.pictureId, pictureSuffixes[suffix]);
        path = unitFolderFile(name);
        if (fileExists(path)) {
            variant = 5 + suffix;
            return;
        }
        std::snprintf(name, sizeof(name), "%04d%s.bmp", type.pictureId, pictureSuffixes[suffix]);
        path = unitFolderFile(name);
        if (fileExists(path)) {
            variant = suffix;
            return;
        }
    }
}

// A keptVariant outside 0 to 9, such as -1, keeps none of them.
void deleteUnitPictures(int keptVariant, int pictureId)
{
    std::string path;
    for (int variant = 0; variant < 10; ++variant) {
        if (variant == keptVariant)
            continue;
        for (int side : {0, 1}) {
            // A single-file variant has the same name for both sides.
            if (side == 1 && variant < 5)
                break;
            unitPictureVariantFile(path, pictureId, variant, side);
            if (fileExists(path))
                DeleteFileA(path.c_str());
        }
    }
}
