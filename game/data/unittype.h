// One unit type ("weapon.dat", "sweapon.dat", "uweapon.dat"); stored whole
// in save, scenario and user weapon files.
#pragma once

#include <cstdint>
#include <string>

// Defines the byte layout of one unit type and the questions that can be asked of it. The record
// is packed and holds its weapon slots and armament packs inline, so it can be copied to and from
// a file as a single block of 328 bytes. Plain fields are answered directly, while anything that
// depends on an armament or on the transform target needs the master data passed in, because the
// record stores only their ids. A pack's ammunition array runs parallel to the weapon slots: entry
// i belongs to slot i.
class VNQCMasterData;

// Array sizes that are part of the stored layout: changing one shifts every later offset and trips
// the size assertions below.
constexpr int unitTypeNameSize = 34;
constexpr int weaponSlotCount = 5;
constexpr int armamentPackCount = 4;
constexpr int unitHangarSlots = 8;

// Single bits that may be combined in UnitTypeRecord::abilities, so test them with & and not with
// ==.
enum UnitAbility : std::uint16_t {
    AbilityMineClearing = 0x0001, AbilityMineSweeping = 0x0002, AbilityKept40 = 0x0040,
    AbilityOccupation = 0x0080, AbilityEngineers = 0x0100, AbilityAirborne = 0x0400,
    AbilityProducible = 0x0800, AbilityConstruction = 0x1000, AbilityHardArmour = 0x2000,
    AbilityLanding = 0x4000,
};

// Separate bits, so one type can hold several of these roles at once.
enum UnitSupplier : std::uint8_t { SupplierVehicle = 0x01, SupplierTanker = 0x02, SupplierShip = 0x04 };

// Unit-type codes (UnitTypeRecord::code) that the rules single out.
enum UnitTypeCode : std::uint8_t {
    UnitCodeVtol = 4,
    UnitCodeTanker = 11,
    // Together with the last helicopter code this forms an inclusive range, which mobilityClass
    // tests as 13-18; a new code inside it would be classed as a helicopter.
    UnitCodeFirstHelicopter = 13,
    UnitCodeLastHelicopter = 18,
    UnitCodePersonnelCarrier = 21,
    // targetClass treats this code apart from all others and tells cruise from ballistic missiles
    // by movement type.
    UnitCodeWarhead = 34,
    UnitCodeSupplyTruck = 36,
    UnitCodeInfantry = 37,
    UnitCodeEngineers = 38,
    UnitCodeHeadquarters = 39,
    UnitCodeAircraftCarrier = 48,
    UnitCodeHelicopterCarrier = 49,
    UnitCodeSupplyShip = 53,
};

namespace UnitTypeIds {
constexpr int scenarioFirst = 5000;
// Ids from here up are user types; description() relies on this bound to choose the file prefix.
constexpr int userFirst = 10000;
constexpr int indexSize = 15000;
}  // namespace UnitTypeIds

#pragma pack(push, 1)
// One weapon position of a unit type. The slot carries its own display names and attack count,
// while range, power and hit rates come from the armament it refers to.
struct WeaponSlot {
    char name[18];
    char subName[10];
    std::uint8_t attacks;  // +28, attacks per action
    std::uint8_t zero29;
    // 0 marks the slot as empty, and hasWeapon tests nothing else. The names may not be used to
    // tell whether a slot is filled.
    std::uint16_t armamentId;  // +30
};
static_assert(sizeof(WeaponSlot) == 32);

// One loadout of a unit type, with the movement, ECM evasion and fuel that go with it.
struct ArmamentPack {
    // Indexed by weapon slot. A 0 makes packAmmunition ask the transform target's same pack and
    // slot.
    std::uint8_t ammunition[weaponSlotCount];
    // Pack 0's value is also what decides which of two linked types is the mobile form and which
    // the deployed one.
    std::uint8_t normalMove;  // +5
    std::uint8_t fastMove;    // +6
    std::uint8_t ecmEvasion;  // +7
    std::uint16_t fuel;       // +8
};
static_assert(sizeof(ArmamentPack) == 10);

// The offsets in the field comments hold only under the 1-byte packing: price at 66 is not a
// multiple of 4, so normal alignment would insert padding and move everything after it. Keep the
// members free of virtual functions and the fields in this order.
struct UnitTypeRecord {
    std::uint16_t sequence;              // 0
    std::uint16_t id;                    // 2
    char name[unitTypeNameSize];         // 4
    std::uint8_t enabled;                // 38
    // Also acts as the armour class for every layer except 3, which is split by an ability bit.
    std::uint8_t layerByte;              // 39, altitude layer 0-5
    std::uint8_t movementType;           // 40
    std::uint8_t code;                   // 41, unit-type code 0-56
    std::uint8_t formationSize;          // 42
    std::uint8_t zero43;
    std::uint16_t abilities;             // 44, UnitAbility
    std::uint8_t durability;             // 46
    std::uint8_t productionTurnsByte;    // 47
    std::uint8_t stealthRank;            // 48
    std::uint8_t concealmentRank;        // 49
    std::uint8_t underwaterConcealmentRank;  // 50
    std::uint8_t nightAbility;           // 51
    std::uint8_t ecmRank;                // 52
    std::uint8_t sight[6];               // 53, by layer
    std::uint8_t intercept[6];           // 59, by layer
    // Marks the end of the first block that unitTypesEqual compares and is itself left out, so it
    // has to stay directly behind intercept.
    std::uint8_t zero65;
    std::int32_t price;                  // 66
    // A 0 entry is an unused hangar. canCarry accepts a boarding mask that shares at least one bit
    // with an entry.
    std::uint8_t hangarMask[unitHangarSlots];      // 70, boarding bits accepted
    std::uint8_t hangarCapacity[unitHangarSlots];  // 78
    std::uint8_t boardingMask;           // 86
    // Ends the second compared block, which starts at price, and is not compared itself.
    std::uint8_t zero87[3];
    std::uint16_t evasion[7];            // 90, by hit-rate class 0-6
    std::uint8_t supplier;               // 104, UnitSupplier
    std::uint8_t zero105;
    // hasPack reports this pack as present even if it has no ammunition.
    std::uint8_t initialPack;            // 106
    std::uint8_t zero107;
    // The offset of one lets 0 mean "none" without losing id 0; transformTargetId takes it off
    // again.
    std::uint16_t transformTarget;       // 108, target id + 1, 0 = none
    WeaponSlot weapons[weaponSlotCount]; // 110
    ArmamentPack packs[armamentPackCount];  // 270
    std::uint16_t pictureId;             // 310
    std::uint16_t movementSound;         // 312
    std::uint16_t typeIcon32;            // 314
    std::uint16_t typeIcon16;            // 316
    std::uint16_t markIcon32;            // 318
    std::uint16_t typeIcon48;            // 320
    std::uint16_t markIcon16;            // 322
    std::uint16_t markIcon48;            // 324
    std::uint16_t descriptionId;         // 326

    // Plain fields.
    int layer() const { return layerByte; }
    int productionTurns() const { return productionTurnsByte; }
    bool hasEcmRank() const { return ecmRank != 0; }
    int maxSight() const;
    int hangarCount() const;
    bool canCarry(std::uint8_t mask) const;
    // The index is not checked here or in the accessors below, so it must be 0-4.
    const WeaponSlot& weaponSlot(int i) const { return weapons[i]; }
    bool hasWeapon(int i) const { return weapons[i].armamentId != 0; }
    int weaponAttacks(int i) const { return weapons[i].attacks; }
    bool hasTransformTarget() const { return transformTarget != 0; }
    // Gives -1 when there is no target, so ask hasTransformTarget first.
    int transformTargetId() const { return transformTarget - 1; }

    // Classification by layer, movement type and code.
    int mobilityClass() const;
    int movementGroup() const;
    int widestInterceptLayer() const;
    int bestSightLayer() const;
    // Differs from armourClass only for warheads, which are classed as missiles.
    int targetClass() const;
    int armourClass() const;
    int thinkCategory() const;

    // Accessors that read the armaments of the slots; those "OrTarget" fall
    // back to the transform target's slot when this type's slot is empty.
    const struct ArmamentRecord* slotArmament(const VNQCMasterData& data, int i) const;
    const UnitTypeRecord* transformTargetType(const VNQCMasterData& data) const;
    bool hasWeaponOrTarget(const VNQCMasterData& data, int i) const;
    int weaponRange(const VNQCMasterData& data, int i) const;
    // This and the other accessors without "OrTarget" in their name that return an armament field
    // give 0 for an empty slot, except weaponKind, which has its own "none" value.
    int weaponPower(const VNQCMasterData& data, int i) const;
    int weaponBombing(const VNQCMasterData& data, int i) const;
    int weaponKind(const VNQCMasterData& data, int i) const;  // 13 when none
    int weaponSupplyPrice(const VNQCMasterData& data, int i) const;
    std::uint16_t weaponFlags(const VNQCMasterData& data, int i) const;
    int weaponMissileUnit(const VNQCMasterData& data, int i) const;
    int weaponFiringInterval(const VNQCMasterData& data, int i) const;
    int weaponHitRate(const VNQCMasterData& data, int i, int targetClass) const;
    int weaponHitRateOrTarget(const VNQCMasterData& data, int i, int targetClass) const;
    int weaponKindOrTarget(const VNQCMasterData& data, int i) const;
    bool isGuidedMissileWeapon(const VNQCMasterData& data, int i) const;
    int packAmmunition(const VNQCMasterData& data, int p, int i) const;
    // Takes a pack number 0-3. The initial pack always exists; the others need ammunition, the
    // transform target's included.
    bool hasPack(const VNQCMasterData& data, int p) const;
    bool hasSeveralPacks(const VNQCMasterData& data) const;
    bool canBomb(const VNQCMasterData& data) const;
    int maxBombingRange(const VNQCMasterData& data, int p) const;
    bool hasSupplyWeapon(const VNQCMasterData& data) const;
    bool hasEcmWeapon(const VNQCMasterData& data) const;
    bool hasSelfDestructWeapon(const VNQCMasterData& data) const;
    bool launchesMissiles(const VNQCMasterData& data) const;
    bool isMobileForm(const VNQCMasterData& data) const;
    bool isDeployedForm(const VNQCMasterData& data) const;
    bool canAttackLayer(const VNQCMasterData& data, int p, int layer) const;
    bool canIntercept(const VNQCMasterData& data) const;
    // The slot that best represents pack p, or -1 when the pack has no loaded weapon.
    int packKeyWeapon(const VNQCMasterData& data, int p) const;
    // A class 0-5, or 6 when the key weapon hits none of them or there is no such weapon.
    int strongestLayer(const VNQCMasterData& data, int p) const;
    int mapSymbolCode(const VNQCMasterData& data, bool deployed) const;

    // Files of the unit folder.
    void pictureFile(std::string& path, int& suffixIndex) const;
    // Leaves path empty for icon ids below 20000, so test it before opening the file.
    void typeIconFile(std::string& path, int size, bool user) const;
    void markIconFile(std::string& path, int size, bool user) const;
    void descriptionFile(std::string& path, bool user) const;
    void description(std::string& text) const;
};
#pragma pack(pop)
// The last field starts at 326 and takes 2 bytes, giving 328. If this fails, the record no longer
// matches the files that store it whole.
static_assert(sizeof(UnitTypeRecord) == 328);

// Whether two unit types are the same weapon apart from ids, pictures,
// sounds, icons and texts.
bool unitTypesEqual(const UnitTypeRecord& a, const UnitTypeRecord& b);
