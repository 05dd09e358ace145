// Weapons made outside the standard set, with the files they bring:
// scenario weapons travel in a scenario file's weapon block and in saves,
// user weapons in exported production-type files ("VNQWPN00".."VNQWPN04").
#pragma once

#include "framework/file.h"
#include "game/battleanim/realfightdata.h"
#include "game/data/armament.h"
#include "game/data/productiontype.h"
#include "game/data/unittype.h"
#include "game/data/unmatchedarmaments.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

class VNQCMasterData;

// One entry of a user weapon block as read, before it gets fresh ids.
struct UserWeaponEntry {
    UnitTypeRecord type{};
    ArmamentRecord armaments[weaponSlotCount]{};
    bool hasArmament[weaponSlotCount]{};
    int pictureVariant = 0;
    std::vector<uint8_t> pictures[2];  // one file, or the pair of variants 5-9
    bool hasBattleRecord = false;
    RealFightRecord battle{};
    std::vector<uint8_t> battleData;
    // Type icons 16, 32, 48, then mark icons 16, 32, 48.
    std::vector<uint8_t> icons[6];
    std::vector<uint8_t> description;
};

class VNQCWeaponBlocks {
public:
    static constexpr int kUserBlockKinds = 5;

    VNQCWeaponBlocks(VNQCMasterData& master, VNQCRealFightData& battles);

    // The scenario weapon block: armaments get ids from 20,000 in their
    // order, unit types keep their scenario ids, files are written to the
    // unit and battle-animation folders. The whole block is read and
    // checked first: a block that lies about its sizes, names a unit type
    // outside the scenario range or one that is there already, or holds
    // more than the scenario ranges take throws a damaged-file error and
    // adds nothing; a file that cannot be written throws its error and
    // leaves nothing behind either. Answers the weapon slots whose
    // armament matched none, for the caller to tell the user.
    // name: the file a damage message names (the stream's own by default).
    std::vector<UnmatchedArmament> readScenarioWeapons(ktCFile& in, const std::string& name = "");
    std::vector<UnmatchedArmament> readScenarioWeaponsFromMemory(const void* image, size_t size,
                                                                 const std::string& name = "");
    void writeScenarioWeapons(ktCFile& out) const;
    // Drops the scenario weapons with their battle-animation records and
    // deletes the files this object wrote for them; no other file is touched.
    void removeScenarioWeapons();
    const std::set<std::string>& writtenFiles() const { return written_; }
    // Between two campaign maps: keeps only the scenario unit types (ids
    // 5,000-9,999; no other id is touched) that the troops' ids name, with
    // their transform targets; equal ones (same) are merged; the kept
    // types are renumbered from 9,999 down and their pictures, icons and
    // battle data moved to the numbers 30,000 + their position, through
    // temporary names so that no move overwrites a file still needed. The
    // troops' ids follow.
    void carryOverScenarioTypes(const std::vector<uint16_t*>& troopTypeIds,
                                const std::function<bool(int a, int b)>& same);

    // A scenario copy of a user unit type (and its transform target and
    // missiles); the new id, 0 when no scenario id is free.
    int copyUnitTypeToScenario(int unitTypeId, bool inner = false);

    // User weapon blocks.
    static int userWeaponKind(const char* magic);
    // The entry count (1 for kind 0); 0 for an unknown magic or a cut header.
    int readUserWeaponHeader(ktCFile& in, int& kind);
    // False when the entry is cut or lies about a size.
    bool readUserWeaponEntry(ktCFile& in, UserWeaponEntry& entry, int kind);
    void writeUserWeaponBlock(ktCFile& out, const std::vector<int>& unitTypeIds) const;
    // False (nothing added) when the user ids would run out or the block is
    // damaged; pairs gets new id x 65,536 + old id for each unit type.
    bool importUserWeapons(ktCFile& in, std::vector<uint32_t>& pairs);

    bool hasFreeUserUnitTypeIds(int n) const;
    int freeUserUnitTypeId() const;
    // First number from 20,000 whose file does not exist; -1 when none.
    static int freeUserPictureId();
    static int freeUserTypeIconId(int size);
    static int freeUserMarkIconId(int size);
    static int freeUserBattleDataId();
    static int freeUserDescriptionId();

    // Adds an armament as a scenario armament (kind 1) or a user armament,
    // with a sub-name made unique; its id, 0 when none is left.
    int addArmament(ArmamentRecord record, int kind);

    static std::string scenarioBattleDataFile(int number);
    static std::string userBattleDataFile(int number);

private:
    struct StagedBlock;
    void checkStagedBlock(const StagedBlock& block, const std::string& name) const;
    void writeStagedFiles(const StagedBlock& block);
    std::vector<UnmatchedArmament> addStagedWeapons(StagedBlock& block);
    int copyUnitType(int unitTypeId, bool inner, std::set<int>& inProgress);
    // Scenario files are remembered for the clean-up; user files are kept.
    void writeFile(const std::string& path, const std::vector<uint8_t>& bytes, bool dropErrors,
                   bool scenarioFile = true);
    void copyFile(const std::string& from, const std::string& to);
    // Copy and delete; a missing file is not moved. The clean-up follows
    // the file to its new name.
    void moveFile(const std::string& from, const std::string& to);
    int addUserEntry(UserWeaponEntry& entry, int newId);

    VNQCMasterData& master_;
    VNQCRealFightData& battles_;
    std::set<std::string> written_;
};

// The icon file of set s (type 16, 32, 48, mark 16, 32, 48) for id.
std::string scenarioIconFile(int set, int id);
std::string userIconFile(int set, int id);

// The user weapons of an imported production-type file: read whole first,
// added to the user master data only on commit, after which the user master
// files and the battle-animation file are written again.
class VNQCWeaponBlockImport : public VNQCUserWeaponImport {
public:
    // Folders end with their separator: masterFolder holds "uweapon.dat" and
    // "uwarm.dat", battleFile is the product battle-animation file.
    VNQCWeaponBlockImport(VNQCWeaponBlocks& blocks, VNQCMasterData& master, VNQCRealFightData& battles,
                          std::string masterFolder, std::string battleFile);

    void read(ktCFile& file) override;
    std::vector<int> carriedIds() const override { return carried_; }
    bool fits() const override;
    bool commit(std::vector<int>& newIds) override;

private:
    VNQCWeaponBlocks& blocks_;
    VNQCMasterData& master_;
    VNQCRealFightData& battles_;
    std::string masterFolder_;
    std::string battleFile_;
    std::vector<uint8_t> block_;
    std::vector<int> carried_;
};
