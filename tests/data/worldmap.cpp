/*
 * Builds a game on the bundled data whose terrain table is written out as text, read back through
 * the game's loader, and put under an all-plain map. For each terrain type, specOf gives the
 * figures and terrainLine turns them into a table line after the caller's edit has had its say.
 * The constructor and destructor both act on process-wide state, the data folder override and the
 * profile file, so maps must not overlap in time. Once the map stands, the add methods write
 * straight into the game's own lists.
 */
#include "tests/data/worldmap.h"

#include "framework/settings.h"
#include "game/data/datapath.h"
#include "game/data/settingkeys.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The defaults describe plain ground, so specOf names only what differs from it.
struct TerrainSpec {
    int category = TerrainBasic;
    int moveCost = 2;
    uint8_t flags = 0;
    // Service classes (bit = mobility class) of refuel, rearm, replenish, repair.
    uint8_t services[4] = {0, 0, 0, 0};
    int storage = 0;
    int income = 0;
    int durability = 0;
    int graphic = 0;
};

// Positions without a case, such as 11 or 12, come out as plain ground, which lets the constructor
// write every line up to WtTableSize without gaps.
TerrainSpec specOf(int type)
{
    TerrainSpec s;
    switch (type) {
    case WtRiver: s.category = TerrainRiver; s.moveCost = 5; break;
    case WtDeepRiver: s.category = TerrainDeepRiver; s.moveCost = 0; break;
    case WtFrozenRiver: s.category = TerrainFrozenRiver; s.moveCost = 3; s.flags = TerrainHelicopterLanding; break;
    case WtRoad: s.category = TerrainRoad; s.moveCost = 3; s.flags = TerrainHelicopterLanding | TerrainVtolLanding; break;
    case WtPillbox: s.category = TerrainPillbox; s.flags = TerrainHelicopterLanding | TerrainAirborneLanding; break;
    case WtShallows: s.category = TerrainShallows; s.moveCost = 0; break;
    case WtSea: s.category = TerrainSea; s.moveCost = 0; break;
    case WtMountain: s.moveCost = 0; break;
    case WtLandingField: s.flags = TerrainHelicopterLanding | TerrainAirborneLanding; break;
    case WtAirfield: s.flags = TerrainAirfield; break;
    case WtCapital:
        s.category = TerrainCapital; s.storage = 6; s.income = 50; s.durability = 30;
        // 0x3F sets bits 0 to 5, so all six mobility classes get all four services.
        for (uint8_t& m : s.services) m = 0x3F;
        break;
    case WtCity:
        s.category = TerrainMiddleCity; s.storage = 8; s.income = 20; s.durability = 20;
        // 0x08 is bit 3 alone: the city serves only class 3.
        for (uint8_t& m : s.services) m = 0x08;
        break;
    case WtAirport:
        s.category = TerrainAirport; s.storage = 4; s.income = 20; s.durability = 20;
        s.flags = TerrainAirfield | TerrainVtolLanding | TerrainHelicopterLanding;
        // Classes 0 to 2 get refuel and rearm; replenish and repair stay off.
        s.services[0] = s.services[1] = 0x07;
        break;
    case WtPort: s.category = TerrainPort; s.moveCost = 0; s.storage = 4; s.services[2] = 0x30; break;
    case WtDepot: s.category = TerrainFactory; s.storage = 2; s.income = 20; break;
    case WtGate: s.category = TerrainFortress; s.storage = 1; break;
    case WtOverlay: s.category = TerrainBuilding; break;
    case WtConnector: s.category = TerrainBridge; s.graphic = kWtBridgeGraphic; break;
    case WtSwitchable: s.category = TerrainBase; s.storage = 2; s.services[0] = 0x3F; break;
    default: break;
    }
    return s;
}

const char* mark(bool on)
{
    return on ? "○" : "×";
}

// One line of 110 columns in the terrain file's layout.
std::string terrainLine(int type, const WorldTerrainEdit& edit)
{
    const TerrainSpec s = specOf(type);
    WorldTerrainChange change{s.category, {}, {}, s.flags, {}, s.durability};
    std::fill(std::begin(change.moveCost), std::end(change.moveCost), s.moveCost);
    std::fill(std::begin(change.sight), std::end(change.sight), 1);
    // The edit runs after the defaults are filled in, so its values win. Services, storage, income
    // and graphic are taken from s below and are out of its reach.
    if (edit) edit(type, change);
    // Columns go by position: 3 here, 52 for cost and evasion, 3 for durability, 24 services, 6
    // production, 6 sight, 4 for storage to graphic, 8 flags and 4 fixed ones make 110.
    std::string line = "t" + std::to_string(type) + "," + std::to_string(type) + "," + terrainCategoryKeyword(change.category);
    for (int m = 0; m < 26; ++m) line += "," + std::to_string(change.moveCost[m]);
    for (int m = 0; m < 26; ++m) line += "," + std::to_string(change.evasion[m]);
    line += "," + std::to_string(change.durability) + "," + std::to_string(change.durability) + ",5";
    for (int service = 0; service < 4; ++service)
        for (int c = 0; c < 6; ++c) line += std::string(",") + mark((s.services[service] >> c) & 1);
    for (int c = 0; c < 6; ++c) line += ",×";  // production
    for (int layer = 0; layer < 6; ++layer) line += "," + std::to_string(change.sight[layer]);
    line += "," + std::to_string(s.storage) + "," + std::to_string(s.income) + ",0," + std::to_string(s.graphic);
    for (int bit = 0; bit < 8; ++bit) line += std::string(",") + mark((change.flags >> bit) & 1);
    line += ",×,×,0,0";
    return line + "\r\n";
}

}  // namespace

WorldMap::WorldMap(int width, int height, int playMode, const WorldTerrainEdit& edit)
{
    DeleteFileA(profilePath().c_str());
    setDataFolderOverride(bundledProgramFolder());
    // Written before init so that the play mode is already in the profile when the game starts up.
    ktCProfile(kEnvironmentSection, "SimpleMode").writeInt(playMode);
    game_ = std::make_unique<VNQCGame>();
    game_->init({});
    std::string text = "テスト地形\r\n";
    for (int type = 0; type < WtTableSize; ++type) text += terrainLine(type, edit);
    folder_.write("land.dat", text);
    game_->masterData().loadTerrainFile(folder_.file("land.dat"));
    game_->setMapSize(width, height);
    // Zeroed cells have terrain type 0, which is WtPlain.
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) std::memset(&cell(col, row), 0, sizeof(HexCell));
    game_->clearHexOccupancy();
    for (int n = 0; n < kCountryCount; ++n) {
        game_->country(n).control = ControlComputer;
        game_->country(n).inPlay = 1;
        game_->country(n).troopLimit = 200;
    }
    setTheGame(game_.get());
}

WorldMap::~WorldMap()
{
    // Released by hand so the game goes while the override and the profile are still in place; the
    // member's own destructor would run after both.
    game_.reset();
    setDataFolderOverride("");
    DeleteFileA(profilePath().c_str());
}

int WorldMap::addFacility(int col, int row, int terrainType, int owner)
{
    FacilityRecord f{};
    f.terrainType = static_cast<uint8_t>(terrainType);
    // Owners are stored one up: -1 becomes 0 and country 0 becomes 1.
    f.owner = static_cast<uint8_t>(owner + 1);
    f.col = col;
    f.row = row;
    f.supplyLinks = 1;
    game_->facilities().push_back(f);
    cell(col, row).terrainType = static_cast<uint8_t>(terrainType);
    const int index = static_cast<int>(game_->facilities().size()) - 1;
    // Also one up, so facility 0 is stored as 1.
    game_->hexOccupancy(col, row).facilityIndex = static_cast<uint16_t>(index + 1);
    return index;
}

TroopRecord& WorldMap::addTroop(int list, int index, int unitTypeId, int col, int row)
{
    // Raise the list's count past index; the records taken on the way are
    // held while taking and left free afterwards.
    std::vector<int> held;
    while (game_->troopCount(list) <= index) {
        const int r = game_->takeTroopSlot(list);
        // Reaching index itself ends the loop without holding it, as that is the record wanted.
        if (r < 0 || r == index) break;
        // Marked used so that the next take moves on to another record.
        game_->troop(list, r).used = 1;
        held.push_back(r);
    }
    for (int r : held) game_->troop(list, r).used = 0;
    TroopRecord& t = game_->troop(list, index);
    t.used = 1;
    t.unitTypeId = static_cast<uint16_t>(unitTypeId);
    t.col = static_cast<uint8_t>(col);
    t.row = static_cast<uint8_t>(row);
    t.strengths[0] = 10;
    t.serial = static_cast<uint16_t>(index + 1);
    return t;
}

// Compares the code alone and takes the first enabled type in table order, or -1 if there is none.
int WorldMap::unitTypeWith(int code) const
{
    for (const UnitTypeRecord& t : game_->masterData().standardUnitTypes())
        if (t.code == code && t.enabled) return t.id;
    return -1;
}
