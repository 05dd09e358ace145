/*
 * Turns one scenario image in memory into the game's tables. readMemory() lets the container write
 * the sections to their destinations, checks the map and troops against the header, fetches the
 * picture sections and finally converts the staged countries and hexes. The checks come before the
 * conversion because the hex loop trusts the header's width and height. The take functions move
 * the staging areas out, so they belong after a successful read, and one loader serves one load.
 */
#include "game/data/scenarioloader.h"

#include "game/data/masterdata.h"

#include <algorithm>
#include <cstring>

using namespace Scenario;

namespace {

[[noreturn]] void throwDamaged(const std::string& name, const std::string& why)
{
    throw new VNQCDataFileError(scenarioDamagedText(name) + "\n(" + why + ")");
}

// Records that fail this test may hold any col and row, since checkMap() then skips their
// position.
bool isOnMapTroop(const TroopRecord& t)
{
    return t.used == 1 && t.carryOverHigh == 0;
}

}  // namespace

// The section table is copied, but the buffers it points to, the banks and the simple rules are
// only referenced and must outlive the loader. The hex staging area gets the maximum size because
// the map's real size is unknown until the header has been read.
VNQCScenarioLoader::VNQCScenarioLoader(const MapSectionTable& table, const VNQCProductionBanks& banks,
                                       size_t terrainCount, const uint8_t* simpleRules)
    : table_(table),
      banks_(banks),
      terrainCount_(terrainCount),
      simpleRules_(simpleRules),
      countries_(std::make_unique<ScenarioCountryRecord[]>(kCountryRecords)),
      hexes_(kMaxHexes)
{
    if (!table_.terrain) terrain_.resize(terrainCount_);
}

std::vector<TerrainRecord> VNQCScenarioLoader::takeMapTerrain()
{
    // terrainRead_ is set only after the map has passed its checks and only when the records were
    // staged; otherwise it is 0 and the result is empty. With 200 rows staged and 40 read, 40
    // remain.
    terrain_.resize(std::min(terrainRead_, terrain_.size()));
    return std::move(terrain_);
}

std::vector<ScenarioHexRecord> VNQCScenarioLoader::takeMapHexes()
{
    // Uses the header in the caller's table, so call this before that header is reset or replaced.
    // A 40 x 30 map keeps the first 1200 staged hexes.
    const size_t cells = static_cast<size_t>(table_.header->width) * table_.header->height;
    hexes_.resize(std::min(cells, hexes_.size()));
    return std::move(hexes_);
}

// Sections 0, 1, 3 and 5-17, 22, 23, 25, 26 and 29 go straight to their
// slots; the countries and hexes to the staging areas; the terrain table
// into the table's slot when the game takes it, else into a scratch copy
// so that its sizes are still checked.
void VNQCScenarioLoader::buildContainer(VNQCScenarioContainer& c)
{
    c.setDestination(Texts, table_.texts);
    c.setDestination(Header, table_.header);
    c.setDestination(Countries, countries_.get());
    c.setDestination(Rules, table_.rules);
    c.setDestination(Hexes, hexes_.data());
    c.setDestination(HexPictures, table_.hexPictures);
    c.setDestination(HexPictureIndex, table_.hexPictureIndex);
    // The troop lists occupy consecutive section numbers, so the list index is simply added to the
    // first one.
    for (int list = 0; list < MapSectionTable::kTroopLists; ++list)
        c.setDestination(FirstTroopList + list, table_.troopLists[list]);
    c.setDestination(ProductionTypes, table_.productionTypes);
    c.setDestination(CivilBlock, table_.civilBlock);
    c.setDestination(Events, table_.events);
    c.setDestination(EventPictureIndex, table_.eventIndex);
    c.setDestination(NewsPictures, table_.newsPictures);
    c.setDestination(NewsPictureIndex, table_.newsIndex);
    if (table_.terrain) c.setDestination(TerrainTable, table_.terrain, table_.terrainCount);
    else c.setDestination(TerrainTable, terrain_.data(), static_cast<uint32_t>(terrain_.size()));
    c.setDestination(TerrainTitle, table_.terrainTitle);
    if (simpleRules_) c.setSimpleRules(simpleRules_);
}

int VNQCScenarioLoader::readMemory(const uint8_t* image, size_t size, const std::string& name)
{
    VNQCScenarioContainer c;
    buildContainer(c);
    const int read = c.readMemory(image, size, name);
    // Stored before the failure test, so magicResult() also tells about an image that was refused.
    magic_ = c.magicResult();
    if (!read) {
        // Only a wrong magic is answered with 0; the other container failures throw.
        if (c.failure() == VNQCScenarioContainer::WrongMagic) return 0;
        throw new VNQCDataFileError(c.failureText());
    }
    checkMap(c, name);
    if (!table_.terrain) terrainRead_ = c.entry(TerrainTable).count;
    readPictureSections(image, size, name);
    convert();
    return 1;
}

void VNQCScenarioLoader::checkMap(const VNQCScenarioContainer& c, const std::string& name) const
{
    // The header destination is dereferenced here and in the conversion, so it must not be null,
    // whereas a null troop list is just skipped.
    const ScenarioHeader& header = *table_.header;
    const std::string fault = checkScenarioMap(header, hexes_.data(), c.entry(Hexes).count, terrainCount_);
    if (!fault.empty()) throwDamaged(name, fault);
    for (TroopRecord* list : table_.troopLists) {
        if (!list) continue;
        // Positions count from 0: on a map 40 wide, col 39 is the last one accepted.
        for (int i = 0; i < kTroopListSize; ++i)
            if (isOnMapTroop(list[i]) && (list[i].col >= header.width || list[i].row >= header.height))
                throwDamaged(name, "マップの外の部隊");
    }
}

void VNQCScenarioLoader::readPictureSections(const uint8_t* image, size_t size, const std::string& name)
{
    // These sections are read from the image a second time, straight into vectors instead of
    // container destinations. A null buffer means the caller does not want that section.
    const std::pair<std::vector<uint8_t>*, int> blobs[] = {
        {table_.briefingPicture, BriefingPicture}, {table_.newsPicture, NewsPage},
        {table_.hexPictureBlobs, HexPictureData},  {table_.visualMapPicture, VisualMapPicture},
        {table_.eventBlobs, EventPictureData},     {table_.newsBlobs, NewsPictureData},
    };
    for (const auto& [out, section] : blobs)
        if (out) *out = readScenarioSectionFromImage(image, size, section, name);
}

void VNQCScenarioLoader::convert()
{
    if (table_.countries) convertCountries();
    // Hexes are split over two arrays, so nothing is converted unless both are present.
    if (table_.hexCells && table_.hexOccupancy) convertHexes();
}

void VNQCScenarioLoader::convertCountries()
{
    const int standardTypes = static_cast<int>(banks_.standard().size());
    for (int n = 0; n < kCountryRecords; ++n) {
        const ScenarioCountryRecord& r = countries_[n];
        CountryRecord& c = table_.countries[n];
        // Clearing first matters for countries that do not take part: inPlay, victoryState and
        // costPercent are not assigned for them below and stay 0.
        std::memset(&c, 0, sizeof c);
        std::memcpy(c.name, r.name, sizeof c.name);
        // A stored name that fills the whole field loses its last byte to the terminator.
        c.name[sizeof c.name - 1] = 0;
        c.thinkMode = r.thinkMode;
        c.control = r.participation;
        c.allianceMask = r.allianceMask;
        // A participating country always counts as its own ally: country 3 with a stored mask of 0
        // ends up with 8.
        if (r.participation) c.allianceMask |= static_cast<uint8_t>(1u << n);
        // Choices from 150 up name the same types as those from 0, so 153 and 3 both give type 3.
        c.productionType = r.productionChoice >= 150 ? static_cast<uint8_t>(r.productionChoice - 150) : r.productionChoice;
        // Only 0 and 2 are kept; other values become 0.
        c.anthem = r.anthem == 0 || r.anthem == 2 ? r.anthem : 0;
        c.troopLimit = r.troopLimit;
        c.productionLimit = r.productionLimit;
        c.peaceMask = r.peaceMask;
        c.funds = static_cast<uint32_t>(r.funds);
        c.fundsAtLoad = static_cast<uint32_t>(r.funds);
        if (r.participation) {
            c.inPlay = 1;
            c.victoryState = 0;
            c.costPercent = 100;
        }
        std::memcpy(c.victoryConditions, r.victoryConditions, sizeof c.victoryConditions);
        c.turnLimitOutcome = r.turnLimitOutcome;
        // The cap never lies below the starting funds: a cap of 3000 with funds of 5000 becomes
        // 5000.
        c.fundsCap = static_cast<uint32_t>(std::max(r.fundsCap, r.funds));
        // A standard type overwrites row n of the production types that the file has just filled,
        // so this must run after the container's read. A type number beyond the standard ones, or
        // a bank slot without a name, leaves the file's row in place.
        if (table_.productionTypes && c.productionType < standardTypes) {
            const ProductionType* standard = banks_.slot(c.productionType);
            if (standard && standard->name[0])
                std::memcpy(table_.productionTypes + static_cast<size_t>(kProductionTypeSize) * n, standard,
                            std::min<size_t>(sizeof *standard, kProductionTypeSize));
        }
        c.level = r.level;
        c.priceRate = 100;
        c.purchaseShare = 50;
        c.ratioPreset = static_cast<uint8_t>(r.value158);
    }
}

void VNQCScenarioLoader::convertHexes()
{
    const int count = table_.header->width * table_.header->height;
    for (int i = 0; i < count; ++i) {
        const ScenarioHexRecord& r = hexes_[static_cast<size_t>(i)];
        HexCell& c = table_.hexCells[i];
        std::memset(&c, 0, sizeof c);
        c.terrainType = r.terrainType;
        c.graphic = r.graphic;
        c.roadMask = r.roadMask;
        c.river = r.overlay;
        c.territory = r.territory;
        std::memcpy(c.borders, r.borders, sizeof c.borders);
        c.mineKind = r.mineKind;
        c.mineCount = r.mineCount;
        // Countries that know of the mines at the start also count as having seen them.
        c.minesKnownBy = r.mineCountries;
        c.minesSeenBy = r.mineCountries;
        // Bit 0 marks a deployment hex and bit 1 one that starts destroyed, so both together give
        // 3. Stored values other than 1 count as unset.
        c.marks13 = static_cast<uint8_t>((r.deploymentHex == 1 ? 1 : 0) | (r.startsDestroyed == 1 ? 2 : 0));
        c.marks15 = r.overlayMarker;
        // Grades are kept only for directions with a road: mask 5 keeps grades 0 and 2 and zeroes
        // the other four.
        for (int d = 0; d < 6; ++d) c.roadGrade[d] = (c.roadMask >> d & 1) ? r.roadGrade[d] : 0;
        c.secondMask = r.directionMask;
        // Unlike the cell, the occupancy is not cleared first; only these five facility fields are
        // written and others keep their contents.
        HexOccupancy& o = table_.hexOccupancy[i];
        o.facilityIndex = r.facilityOwner;  // the owner, until the facility list is built
        o.facilityMissileType = r.facilityMissileType;
        o.facilityInterval = r.facilityInterval;
        o.facilityMissileCount = r.facilityMissileCount;
        o.facilityLayers = r.facilityLayerRestriction;
    }
}
