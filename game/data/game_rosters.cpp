// The game object's stored-troop rosters with their files, and the names
// of save files by play mode.
#include "game/data/game.h"

#include "framework/error.h"
#include "framework/file.h"
#include "framework/window.h"
#include "game/data/datapath.h"
#include "game/data/rulenumbers.h"

// Simple play keeps a troop file of its own. The path is worked out anew at each read and write,
// so it follows the mode in force at that moment.
std::string VNQCGame::myTroopFilePath() const
{
    return dataPath(isSimplePlay() ? "mytroop_simple.dat" : "mytroop.dat", DataFolderProgram);
}

std::string VNQCGame::hdTroopFilePath() const
{
    return dataPath("hdtroop.dat", DataFolderProgram);
}

namespace {

HWND rosterMessageOwner()
{
    return theApp.mainWindow ? theApp.mainWindow->hwnd : nullptr;
}

}  // namespace

// Turns a thrown error into a message and false, so the two callers need no handler. The refused
// mark is taken before readFile runs, since it is the earlier refusal, not the one now being
// raised, that silences the message. Either way the error object is disposed of here.
bool VNQCGame::readRoster(VNQCTroopRoster& roster, const std::string& path, int capacity)
{
    // The registration dialog reads the file again on closing: a file the
    // user has been told of is not reported a second time.
    const bool toldBefore = roster.fileRefused();
    try {
        return roster.readFile(path, capacity);
    } catch (ktCError* e) {
        if (toldBefore)
            delete e;
        else
            showAndDelete(e, rosterMessageOwner());
        return false;
    }
}

void VNQCGame::writeRoster(VNQCTroopRoster& roster, const std::string& path, int capacity)
{
    // The roster holds nothing of a refused file: the troops the user has
    // built since go to a new file, and the refused one is kept, byte for
    // byte, under a name of its own.
    if (roster.fileRefused() && fileExists(path)) {
        const std::string aside = freeAsideName(path);
        // A failed rename ends the write before anything new goes to the path, and the mark of the
        // refused file stays set for the next attempt.
        if (!MoveFileA(path.c_str(), aside.c_str())) throw new ktCFileError(ktCFileError::Write, path.c_str());
        roster.forgetRefusedFile();
        MessageBoxA(rosterMessageOwner(),
                    ("読み込めなかった登録部隊のファイルを次の名前で残しました。\n" + aside).c_str(), "注意",
                    MB_OK | MB_ICONWARNING);
    }
    roster.writeFile(path, capacity);
}

bool VNQCGame::readMyTroopFile()
{
    return readRoster(myTroops_, myTroopFilePath(), myTroopCapacity());
}

bool VNQCGame::readHdTroopFile()
{
    return readRoster(hdTroops_, hdTroopFilePath(), hdTroopCapacity());
}

void VNQCGame::writeMyTroopFile()
{
    writeRoster(myTroops_, myTroopFilePath(), myTroopCapacity());
}

void VNQCGame::writeHdTroopFile()
{
    writeRoster(hdTroops_, hdTroopFilePath(), hdTroopCapacity());
}

// A kind outside 1 to 3 falls back to entry 0: kind 7 gives gn3 in normal play and sgn3 in
// strategic play. Simple play has one extension whatever the kind.
const char* VNQCGame::saveFileExtension(int kind) const
{
    static const char* const normal[] = {"gn3", "gc3", "gs3", "gf3"};
    static const char* const strategic[] = {"sgn3", "sgc3", "sgs3", "sgf3"};
    if (isSimplePlay()) return "ss3";
    const int k = kind >= 1 && kind <= 3 ? kind : 0;
    return playMode_ == PlayStrategic ? strategic[k] : normal[k];
}

// ---- Placing stored troops: the tests ----

const StoredTroop& VNQCGame::placedRosterEntry(int n) const
{
    return hdTroopGame_ ? hdTroops_.entry(n) : myTroops_.entry(n);
}

bool VNQCGame::canAddTroopTo(int country, int flag) const
{
    if (usedTroopCount(country) >= troopLimit(country)) return false;
    return country != progress_.currentCountry || flag == 1;
}

int VNQCGame::freeTroopCapacity(int country) const
{
    return troopLimit(country) - usedTroopCount(country);
}

// The percentage is applied before the division and the fraction is dropped: a cost of 250 at 75
// percent gives 18750 / 100 = 187, and funds of exactly 187 are enough.
bool VNQCGame::canAffordStoredTroop(int country, int n) const
{
    if (country < 0 || country >= kCountryCount) return false;
    const int64_t price = placedRosterEntry(n).cost(master_) * countries_[country].costPercent / 100;
    return static_cast<int64_t>(countries_[country].funds) >= price;
}

bool VNQCGame::isNextToOwnCapital(int country, int col, int row) const
{
    for (int d = 0; d < 6; ++d) {
        HexPoint n{};
        if (hexNeighbour(n, col, row, d, mapWidth_, mapHeight_).col < 0) continue;
        const FacilityRecord* f = facilityAt(n.col, n.row);
        // Owners are stored one above the country index, so country 2 matches owner 3. The terrain
        // must be of the capital category as well.
        if (f && f->owner == country + 1 && effectiveTerrain(n.col, n.row).category == TerrainCapital) return true;
    }
    return false;
}

uint8_t VNQCGame::capitalSideProductionMask(int col, int row) const
{
    if (!rule(RuleCapitalSideProduction)) return 0;
    if (hasUnitAt(col, row, kGroundLayer) || hasSecondUnitAt(col, row, kGroundLayer)) return 0;
    // Only a destroyed gate or bridge leaves no room beside the capital.
    const FacilityRecord* f = facilityAt(col, row);
    const bool wreck = f && !f->isUsable() &&
                       (f->terrainType == TerrainTypeGate || f->terrainType == TerrainTypeConnector);
    return wreck ? 0 : static_cast<uint8_t>(1u << kGroundLayer);
}

// The two masks hold one bit per altitude layer: a type on layer 2 is tested against the value 4.
// layersA decides intoFacility: with the storage rule a facility must accept the unit, without it
// a nonzero move cost is enough. layersB needs the nonzero move cost, and a match there returns
// true whatever intoFacility says, so the two results are to be read separately.
bool VNQCGame::canPlaceStoredTroop(int n, int col, int row, uint8_t layersA, uint8_t layersB,
                                   bool& intoFacility) const
{
    intoFacility = false;
    const StoredTroop& s = placedRosterEntry(n);
    const int current = progress_.currentCountry;
    if (!s.used || current >= kCountryCount || freeTroopCapacity(current) <= 0) return false;
    const UnitTypeRecord* type = master_.unitType(s.unitTypeId);
    if (!type || type->layer() < 0 || type->layer() >= kAltitudeLayers) return false;
    const unsigned layerBit = 1u << type->layer();
    const bool enterable = type->movementType < kMovementTypes && effectiveTerrain(col, row).moveCost[type->movementType] != 0;
    if (layersA & layerBit) {
        if (rule(RuleStorage)) {
            const FacilityRecord* f = facilityAt(col, row);
            intoFacility = f && f->acceptsUnit(*this, current, type->mobilityClass());
        } else {
            intoFacility = enterable;
        }
    }
    if ((layersB & layerBit) && enterable) return true;
    return intoFacility;
}
