// Loading a map, scenario or campaign map into the game object: the
// sections go to their destinations, the file's countries and hexes are
// converted to the game's records, and the derived state is rebuilt.
#include "game/data/game.h"

#include "framework/error.h"
#include "framework/window.h"
#include "game/data/datapath.h"
#include "game/data/hexgrid.h"
#include "game/data/game_loadcheck.h"
#include "game/data/memoryreader.h"
#include "game/data/rulenumbers.h"
#include "game/data/scenarioloader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace Scenario;

namespace {

// Throws by pointer, in the form the catch blocks below take; they pass the object to
// showAndDelete, which ends its life.
[[noreturn]] void throwDamaged(const std::string& name, const std::string& why)
{
    throw new VNQCDataFileError(scenarioDamagedText(name) + "\n(" + why + ")");
}

}  // namespace

bool VNQCGame::loadMapFile(const std::string& path)
{
    // Weapons brought by the previous map go before the new file is opened, so they are gone even
    // when the reading fails.
    weaponBlocks_->removeScenarioWeapons();
    std::vector<uint8_t> image;
    try {
        image = readWholeFile(path);
    } catch (ktCError* e) {
        resetGameState();
        showAndDelete(e, nullptr);
        return false;
    }
    if (!loadScenarioImage(image.data(), image.size(), path)) return false;
    // The path is recorded only after the load has succeeded, so a refused file is not named as
    // the current map. A path longer than the array is cut to fit and stays terminated.
    std::snprintf(progress_.mapFilePath, sizeof progress_.mapFilePath, "%s", path.c_str());
    return true;
}

// There is no file behind this image, so a fixed name takes the place of the path in the load, and
// mapFilePath is not set here.
bool VNQCGame::loadMapFromMemory(const void* image, size_t size)
{
    return loadScenarioImage(static_cast<const uint8_t*>(image), size, "(campaign map)");
}

// The common path of both loads. The sections are read into the game's own storage, the staged
// pictures unpacked, the weapon block read, the records checked, and only then is the derived
// state built. The old state is cleared first, so a failure cannot bring the previous map back;
// the failures handled here end in resetGameState, which keeps a half-read map from being played.
bool VNQCGame::loadScenarioImage(const uint8_t* image, size_t size, const std::string& name)
{
    clearBgmLists();
    clearLoadedState();
    try {
        if (!readScenarioSections(image, size, name)) {
            resetGameState();
            return false;
        }
        // The loader leaves the packed pictures in a pending buffer that the section table points
        // to. They have to be unpacked before freePending drops that buffer; the map picture,
        // events and news pictures below follow the same order.
        if (!hexPictures_->unpackBlobs()) throwDamaged(name, "地点画像の大きさが区画を越える");
        hexPictures_->freePending();
        if (headerHolder_.header().hasPicture == 1) headerHolder_.applyPicture(visualMap_);
        headerHolder_.freePendingPicture();
        const uint32_t offset = scenarioWeaponBlockOffset(image, size, name);
        // The weapon block runs from its offset to four bytes before the end of the image. With an
        // image of 1000 bytes and an offset of 900, 96 bytes are passed on.
        showUnmatchedArmaments(weaponBlocks_->readScenarioWeaponsFromMemory(image + offset, size - 4 - offset, name),
                               theApp.mainWindow ? theApp.mainWindow->hwnd : nullptr);
        if (!events_->unpackBlobs() || !newsPictures_->unpackBlobs()) throwDamaged(name, "画像の大きさが区画を越える");
        events_->freePending();
        newsPictures_->freePending();
        // The check comes after the weapon block because it looks up unit types in the master
        // data, and before afterMapLoad because that places troops by their coordinates. The false
        // marks a map: its facility records are not built yet, so they are not checked, and user
        // unit types may still be unmatched.
        if (std::string why; !checkLoadedRecords(*this, why, false)) throwDamaged(name, why);
        return afterMapLoad();
    } catch (ktCError* e) {
        resetGameState();
        showAndDelete(e, nullptr);
        return false;
    }
}

// The table holds pointers into this object, not copies, so the loader writes straight into the
// game's records. The storage behind them must stay in place until the loader has finished.
void VNQCGame::mapSectionTable(MapSectionTable& table)
{
    table = MapSectionTable{};
    table.texts = &scenarioTexts_;
    table.header = &headerHolder_.header();
    table.countries = countries_;
    table.rules = &currentRules_;
    table.hexCells = hexLayerA();
    table.hexOccupancy = hexOccupancy_.data();
    table.hexPictures = hexPictures_->records();
    table.hexPictureIndex = hexPictures_->index();
    for (int list = 0; list < kMapLists; ++list) table.troopLists[list] = mapLists_[list].data();
    table.productionTypes = productionTypes_.data();
    table.civilBlock = allianceBlock_;
    table.briefingPicture = &briefingPicture_;
    table.newsPicture = &newsPagePicture_;
    table.hexPictureBlobs = &hexPictures_->pending();
    table.visualMapPicture = &headerHolder_.pendingPicture();
    table.events = events_->records();
    table.eventIndex = events_->index();
    table.eventBlobs = &events_->pending();
    table.newsPictures = newsPictures_->records();
    table.newsIndex = newsPictures_->index();
    table.newsBlobs = &newsPictures_->pending();
    // A map's own terrain table is staged by the loader and taken once the
    // whole file has been read (readScenarioSections).
    table.terrain = nullptr;
    table.terrainTitle = terrainTitle_;
}

// Reads and checks every section before anything derived is built; false
// (silently) on a wrong magic, a damaged file throws.
bool VNQCGame::readScenarioSections(const uint8_t* image, size_t size, const std::string& name)
{
    MapSectionTable table;
    mapSectionTable(table);
    // Simple play takes its rules from the first rule slot. With no slot filled, null is passed,
    // as in the other modes.
    const bool simple = isSimplePlay() && ruleSlots_.count() > 0;
    VNQCScenarioLoader loader(table, productionBanks_, master_.terrain().size(),
                              simple ? reinterpret_cast<const uint8_t*>(&ruleSlots_.slot(0).rules) : nullptr);
    if (!loader.readMemory(image, size, name)) return false;
    // The size is known only once the header has been read, and the loops over the hexes in
    // afterMapLoad depend on it.
    setMapSize(headerHolder_.header().width, headerHolder_.header().height);
    loadedHexes_ = loader.takeMapHexes();
    // The map plays with its own terrain table; the reset before the next
    // load brings back the master file's.
    master_.overlayTerrain(loader.takeMapTerrain());
    return true;
}

// Turns the raw hex values of a map file into facility, pillbox and overlay records. The
// facilityIndex word changes its meaning on the way: it comes in holding the owner and goes out
// holding the facility's number counted from 1, with 0 for none. A second run over the same cells
// would therefore read facility numbers as owners.
void VNQCGame::buildFacilityLists()
{
    // The loaders write the cells through the section table's pointer.
    noteHexesWritable();
    facilities_.clear();
    pillboxes_.clear();
    overlayTerrains_.clear();
    const int width = mapWidth(), cells = mapWidth() * mapHeight();
    const int largeCity = master_.terrainIndexes().largeCity;
    for (int i = 0; i < cells; ++i) {
        // Cells are stored row by row: with a width of 40, cell 85 is column 5 of row 2.
        const int col = i % width, row = i / width;
        HexCell& c = hexCells_[i];
        HexOccupancy& o = hexOccupancy_[i];
        const TerrainRecord& t = terrainRecord(c.terrainType);
        if (t.category <= TerrainBuilding) {
            o.facilityIndex = 0;
            if (t.category == TerrainPillbox) pillboxes_.push_back({col, row, t.destructionDurability, 0});
        } else {
            FacilityRecord f{};
            f.terrainType = c.terrainType;
            f.owner = static_cast<uint8_t>(o.facilityIndex & 0xFF);
            // Owners count from 1, so owner 3 is country 2 and 0 is nobody. An owner beyond the
            // countries, or one not taking part, is reduced to 0 before startOwner and the stock
            // are derived from it.
            if (f.owner && (f.owner > kCountryCount || !isTakingPart(f.owner - 1))) {
                f.owner = 0;
                // An absent country's capital stands as a large city; a table
                // without one keeps the capital's type.
                if (t.category == TerrainCapital && largeCity >= 0) {
                    c.terrainType = static_cast<uint8_t>(largeCity);
                    c.graphic = terrainRecord(largeCity).graphic;
                    f.terrainType = c.terrainType;
                }
            }
            f.col = col;
            f.row = row;
            f.durability = t.destructionDurability;
            f.captureDurability = t.occupationDurability;
            // This mark starts the facility with no durability and state 1, overriding the full
            // durability set just above.
            if (c.marks13 & 2) {
                f.durability = 0;
                f.state = 1;
            }
            if (o.facilityMissileType) {
                f.missileType = o.facilityMissileType;
                f.missilesLeft = o.facilityMissileCount;
            }
            f.reloadInterval = o.facilityInterval;
            // The file has one interval value for two uses: a gate or connector also takes it as
            // its direction, while other facilities start that field at 0.
            const bool directed = f.terrainType == TerrainTypeGate || f.terrainType == TerrainTypeConnector;
            f.directionOrCountdown = directed ? o.facilityInterval : 0;
            f.startOwner = f.owner;
            f.layerRestriction = o.facilityLayers;
            // An unowned facility keeps the stock of 0 from its initialisation; an owned one
            // starts at full capacity.
            if (f.owner) f.stock = t.suppliesCapacity;
            facilities_.push_back(f);
            // Taken after the push, so the size is the new record's number counted from 1: the
            // first facility stores 1.
            o.facilityIndex = static_cast<uint16_t>(facilities_.size());
        }
        // The overlay covers the hex, so the terrain, graphic and river beneath are kept in its
        // record before they are overwritten. This has to follow the facility part, which needs
        // the original terrain type. marks15 is the graphic plus one: a value of 3 gives graphic
        // 2, and it is cleared once used.
        if (c.marks15) {
            overlayTerrains_.push_back({col, row, terrainRecord(TerrainTypeOverlay).destructionDurability, c.terrainType,
                                        static_cast<uint8_t>(c.graphic & 0xFF), static_cast<uint8_t>(c.river & 0xFF)});
            c.terrainType = TerrainTypeOverlay;
            c.river = 0;
            c.graphic = static_cast<uint16_t>(c.marks15 - 1);
            c.marks15 = 0;
        }
    }
}

// Sets the base graphics and the coast masks. It works on the effective terrain, so it has to run
// after buildFacilityLists has put the overlays in place.
void VNQCGame::prepareHexLayers()
{
    const int width = mapWidth(), height = mapHeight();
    auto isWater = [](int category) { return category == TerrainShallows || category == TerrainSea; };
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            HexCell& c = hexCell(col, row);
            const int effective = effectiveTerrain(col, row).category;
            // Hexes with a building, a facility or a temporary bridge keep the graphic they
            // already have.
            if (effective < TerrainBuilding && effective != TerrainTemporaryBridge) {
                const int base = terrainRecord(c.terrainType).category;
                // Terrain from river to frozen river takes graphic 1 whatever its own record says.
                c.graphic = base >= TerrainRiver && base <= TerrainFrozenRiver ? 1 : terrainRecord(c.terrainType).graphic;
            }
            HexOccupancy& o = hexOccupancy(col, row);
            o.coastMask = 0;
            if (!isWater(effective)) continue;
            for (int d = 0; d < 6; ++d) {
                HexPoint n;
                hexNeighbour(n, col, row, d, width, height);
                // A neighbour off the map has a negative column and sets no bit, so the map edge
                // is not drawn as a coast. Land in directions 0 and 3 gives 1 + 8 = 9.
                if (n.col >= 0 && !isWater(std::min<int>(effectiveTerrain(n.col, n.row).category, TerrainBuilding)))
                    o.coastMask |= static_cast<uint8_t>(1u << d);
            }
        }
}

// Recounts the lists and restores the links between troops, facilities and hexes. Facility
// occupants and full member counts are derived only for a map; with fromSave the values already in
// the records are kept, since adding the occupants again would enter them twice.
void VNQCGame::relinkTroops(bool fromSave)
{
    auto countOf = [](const std::vector<TroopRecord>& list) {
        // The count is the highest used index plus one, not the number of troops: with slots 0, 1
        // and 5 in use it is 6. Loops up to it must therefore skip unused slots.
        for (int i = kTroopListSize - 1; i >= 0; --i)
            if (isTroopInUse(list[i])) return i + 1;
        return 0;
    };
    for (int list = 0; list < kMapLists; ++list) {
        troopCounts_[list] = countOf(mapLists_[list]);
        for (int i = 0; i < troopCounts_[list]; ++i) {
            TroopRecord& t = mapLists_[list][i];
            if (!isTroopPresent(t)) continue;
            if ((t.flags & TroopInFacility) && !fromSave)
                if (FacilityRecord* f = facilityAt(t.col, t.row)) f->addOccupant(*this, list, i);
            // A list byte of 0 means the troop's own list; writing it out as list + 1 spares later
            // readers that special case.
            if ((t.flags & TroopCarried) && t.carrierList == 0) t.carrierList = static_cast<uint8_t>(list + 1);
            if (!fromSave) t.fullMemberCount = static_cast<uint8_t>(t.memberCount());
        }
    }
    for (int r = 0; r < kReserveLists; ++r) reserveCounts_[r] = countOf(reserveLists_[r]);
    placeTroopsOnHexes();
}

// Rebuilds both slot sets from the troop lists, which hold the real positions. The slots are
// cleared first, so troops that have moved or gone leave no trace. Launched missiles and troops in
// a facility or aboard a carrier take no slot of their own.
void VNQCGame::placeTroopsOnHexes()
{
    constexpr uint16_t kNotOnHex = TroopMissileLaunched | TroopInFacility | TroopCarried;
    const int cells = mapWidth() * mapHeight();
    for (int i = 0; i < cells; ++i) {
        HexOccupancy& o = hexOccupancy_[i];
        for (int layer = 0; layer < kAltitudeLayers; ++layer)
            o.slotValues[layer] = o.slotTroops[layer] = o.secondSlotValues[layer] = o.secondSlotTroops[layer] = 0;
    }
    for (int list = 0; list < kMapLists; ++list)
        for (int i = 0; i < troopCounts_[list]; ++i) {
            const TroopRecord& t = mapLists_[list][i];
            if (!isTroopPresent(t) || (t.flags & kNotOnHex)) continue;
            const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
            const int layer = type ? type->layer() : 3;
            // Slots hold the list plus one, because 0 stands for empty. Troops in production go to
            // the second set, so they can wait on a hex whose first slot is taken.
            if (t.flags & TroopInProduction) setSecondUnitAt(t.col, t.row, layer, list + 1, i);
            else setUnitAt(t.col, t.row, layer, list + 1, i);
        }
    for (int r = 0; r < kReserveLists; ++r)
        for (int i = 0; i < reserveCounts_[r]; ++i) {
            const TroopRecord& t = reserveLists_[r][i];
            if (!isTroopPresent(t) || (t.flags & kNotOnHex)) continue;
            const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
            // Reserve lists are told from the map lists by values starting at kReserveSlotFirst.
            // They use the first set only.
            setUnitAt(t.col, t.row, type ? type->layer() : 0, kReserveSlotFirst + r, i);
        }
}

// The order matters: facilities and overlays first, then the layers that read them, then the unit
// types, and relinkTroops last of these, because it looks up facilities and takes each troop's
// altitude layer from its final type.
bool VNQCGame::afterMapLoad()
{
    buildFacilityLists();
    prepareHexLayers();
    hexPictures_->linkToHexes(mapWidth(), [&](int hex, int value) { hexOccupancy_[hex].hexPicture = static_cast<uint16_t>(value); });
    // relinkTroops counts again later, but the name matching below and dropUnmatchedTroop already
    // need these bounds.
    for (int list = 0; list < kMapLists; ++list) {
        troopCounts_[list] = 0;
        for (int i = kTroopListSize - 1; i >= 0; --i)
            if (isTroopInUse(mapLists_[list][i])) {
                troopCounts_[list] = i + 1;
                break;
            }
    }
    // Troops of user unit types take the scenario type of the same name.
    for (int list = 0; list < kMapLists; ++list)
        for (int i = 0; i < troopCounts_[list]; ++i) {
            TroopRecord& t = mapLists_[list][i];
            // The use test is repeated for each index because dropping an earlier troop also
            // removes its cargo, which may stand further on in the list.
            if (!isTroopInUse(t) || t.unitTypeId < UnitTypeIds::userFirst) continue;
            const auto& scenario = master_.scenarioUnitTypes();
            const auto same = std::find_if(scenario.begin(), scenario.end(), [&](const UnitTypeRecord& u) {
                return std::strncmp(u.name, t.name, unitTypeNameSize) == 0;
            });
            if (same != scenario.end()) t.unitTypeId = same->id;
            else dropUnmatchedTroop(list, i);
        }
    if (!checkMapUnitTypes()) {
        MessageBoxA(theApp.mainWindow ? theApp.mainWindow->hwnd : nullptr, "本製品に含まれていない兵器データが使用されています。", "注意", MB_OK);
        resetGameState();
        return false;
    }
    relinkTroops(false);
    refillMapTroops();
    updateBorderMasks();
    trimAlliancesToPresentCountries();
    applyModeRules();
    createDirtyHexSet();
    createSightLayers();
    return true;
}

// A troop whose user unit type the map does not bring goes, and with it
// its cargo; its carrier keeps no slot naming it. A map file may leave the
// carrier's list byte 0, which means the troop's own list.
void VNQCGame::dropUnmatchedTroop(int list, int index)
{
    const TroopRecord& t = mapLists_[list][index];
    const int carrierList = t.carrierList ? t.carrierList - 1 : list;
    const int carrier = t.carrierIndex - 1;
    // carrierIndex counts from 1, so 0 becomes -1 and is rejected here. The carrier's slot is
    // released before the erase, while the troop's links can still be read.
    if ((t.flags & TroopCarried) && carrierList < kMapLists && carrier >= 0 && carrier < troopCounts_[carrierList])
        mapLists_[carrierList][carrier].unloadCargo(list, index, carrierList);
    eraseTroop(list, index);
}

// The strategic settings come last and win: a transferred campaign in that mode ends with allied
// replenishment and repair at 0, not 1.
void VNQCGame::applyModeRules()
{
    // The transferred campaign country is replenished and repaired by its allies.
    if (isTransferredCampaign()) {
        setRule(RuleAlliedReplenish, 1);
        setRule(RuleAlliedRepair, 1);
    }
    if (playMode_ != PlayStrategic) return;
    for (int n : {RuleSupplyPhase, RuleSupplyCosts, RuleSupplyLines}) setRule(n, 1);
    for (int n : {RuleAlliedProduction, RuleAlliedReplenish, RuleAlliedRepair, RuleAlliedRearm}) setRule(n, 0);
}

int VNQCGame::importProductionType(const std::string& path, int slot, HWND owner)
{
    // The importer is a local passed by address, so it serves this one call and must not be kept
    // by the production banks.
    VNQCWeaponBlockImport userWeapons(*weaponBlocks_, master_, *realFight_, dataPath("", DataFolderMaster),
                                      dataPath("unitdata.dat", DataFolderBattle));
    return productionBanks_.importProductionType(path, slot, master_, owner, &userWeapons);
}

bool VNQCGame::exportProductionType(const std::string& path, int slot, HWND owner) const
{
    return productionBanks_.exportProductionType(path, slot, master_, *weaponBlocks_, owner);
}
