// The user weapon block of an exported production type: the user unit types
// it names with their armaments, so that another installation can add them.
#include <cstdint>

#include "game/data/masterdata.h"
#include "game/data/productiontype.h"

namespace {

void writeU32(ktCFile& file, std::uint32_t value)
{
    file.write(&value, sizeof value);
}

// The files that travel with a unit type: its picture, battle-animation
// record and data, icons and description. They belong to the unit folder
// and the battle-animation store, which this block does not reach yet, so
// every entry says "none" in the form the block's reader accepts.
void writeUserWeaponFiles(ktCFile& file, const UnitTypeRecord&)
{
    writeU32(file, 0);  // no picture files
    writeU32(file, 0);  // no battle-animation record
    writeU32(file, 0);  // no battle data
    writeU32(file, 0);  // no icons and description ...
    writeU32(file, 0);  // ... and the four bytes that then follow
}

}  // namespace

void writeUserWeaponBlock(ktCFile& file, const std::vector<int>& unitTypeIds, const VNQCMasterData& data)
{
    std::vector<const UnitTypeRecord*> types;
    for (int id : unitTypeIds)
        if (const UnitTypeRecord* type = data.unitType(id))
            types.push_back(type);
    file.write("VNQWPN04", 8);
    writeU32(file, static_cast<std::uint32_t>(types.size()));
    for (const UnitTypeRecord* type : types) {
        writeU32(file, sizeof(UnitTypeRecord));
        file.write(type, sizeof(UnitTypeRecord));
        writeU32(file, sizeof(ArmamentRecord));
        for (int slot = 0; slot < weaponSlotCount; ++slot) {
            const ArmamentRecord* armament =
                type->weapons[slot].armamentId >= ArmamentIds::scenarioFirst ? type->slotArmament(data, slot) : nullptr;
            writeU32(file, armament ? 1 : 0);
            if (armament)
                file.write(armament, sizeof(ArmamentRecord));
        }
        writeUserWeaponFiles(file, *type);
    }
}
