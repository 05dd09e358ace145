// Small functions shared by many windows and rules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct UnitTypeRecord;
class VNQCMasterData;

#pragma pack(push, 1)
// An item (index or id) with the key it is sorted by.
struct SortEntry {
    std::uint16_t item;
    std::uint32_t key;
};
#pragma pack(pop)
static_assert(sizeof(SortEntry) == 6);

using SortComparator = bool (*)(const SortEntry& first, const SortEntry& second);
bool sortKeyLess(const SortEntry& first, const SortEntry& second);
bool sortKeyGreater(const SortEntry& first, const SortEntry& second);
// In-place selection sort; among equal keys the later entry comes first.
void selectionSortEntries(std::vector<SortEntry>& entries, SortComparator comparator);

// Whether a unit-type code is offered in the unit-type filter lists; play
// mode 0 is simple play.
bool isUnitTypeListed(int code, int playMode);

// "☆☆☆☆☆" to "★★★★★" for n = 0..5 (clamped).
const char* starRatingText(int n);

// The price of n members out of a troop of total members; priceRate is the
// country's price-rate percentage.
std::uint32_t scaledUnitCount(const UnitTypeRecord& type, int priceRate, int n, int total);

// The eight-byte turn orders of the game progress.
int countryOrderEntry(const std::uint8_t* currentOrder, int i);
int countryOrderPosition(const std::uint8_t* currentOrder, int country);
int nextCountryOrderEntry(const std::uint8_t* nextOrder, int i);

// Unit pictures in the unit folder. Variant code 5 x pair + suffix index
// (0 none, 1 "h", 2 "p", 3 "a", 4 "s").
void unitPictureFile(std::string& path, int& variant, const UnitTypeRecord& type);
void unitPictureVariantFile(std::string& path, int pictureId, int variant, int side);
void deleteUnitPictures(int keptVariant, int pictureId);
