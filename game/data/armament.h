// One armament ("warm.dat", "uwarm.dat"); stored whole in save, scenario
// and user weapon files.
#pragma once

#include <cstdint>

// Both text sizes are part of the stored layout: 18 + 10 puts range at byte 28, so changing either
// moves every later field.
constexpr int armamentNameSize = 18;
constexpr int armamentSubNameSize = 10;

// Hit-rate target classes.
enum TargetClass {
    TargetVeryHigh = 0, TargetHigh = 1, TargetLow = 2, TargetHardArmour = 3, TargetSeaSurface = 4,
    TargetUnderSea = 5, TargetSoftArmour = 6, TargetBallisticMissile = 7, TargetCruiseMissile = 8,
};
// One more than the highest TargetClass. It sizes hitRate, so a tenth class would push bombing
// from byte 39 to 40 and fail the size check.
constexpr int targetClassCount = 9;

enum WeaponType : std::uint8_t {
    WeaponNormal = 0, WeaponMissile = 1, WeaponCruiseMissile = 2, WeaponBallisticMissile = 3,
    WeaponAntiAir = 4, WeaponTorpedo = 5, WeaponSupply = 6, WeaponCannon = 7, WeaponBomb = 8,
    WeaponWarhead = 9, WeaponEcm = 10, WeaponEngineering = 11, WeaponSelfDestruct = 12,
    WeaponNone = 13,
};

// Bits that combine in the flags byte: 0x41 marks a direct weapon that ECM affects.
enum ArmamentFlag : std::uint8_t {
    ArmamentDirect = 0x01, ArmamentIndirect = 0x02, ArmamentMega = 0x04, ArmamentOnAttack = 0x08,
    ArmamentOnDefence = 0x10, ArmamentEcmAffected = 0x40, ArmamentAfterMove = 0x80,
};

#pragma pack(push, 1)
// The zero bytes hold places in the layout: without zero41, supplyPrice would slide from 42 to 41.
struct ArmamentRecord {
    char name[armamentNameSize];        // 0
    char subName[armamentSubNameSize];  // 18
    std::uint8_t range;                 // 28
    std::uint8_t power;                 // 29
    std::uint8_t hitRate[targetClassCount];  // 30 + target class
    std::uint8_t bombing;               // 39
    std::uint8_t weaponType;            // 40
    std::uint8_t zero41;
    std::uint16_t supplyPrice;          // 42
    std::uint8_t flags;                 // 44, ArmamentFlag
    std::uint8_t zero45;
    std::uint16_t missileUnit;          // 46, unit-type id of the launched missile
    std::uint8_t firingInterval;        // 48
    std::uint8_t zero49;
};
#pragma pack(pop)
static_assert(sizeof(ArmamentRecord) == 50);

namespace ArmamentIds {
// Ids up to 19999 are standard, 20000-39999 scenario and 40000-59999 user ones; indexSize is one
// past the last.
constexpr int standardLast = 19999;
constexpr int scenarioFirst = 20000;
constexpr int userFirst = 40000;
constexpr int indexSize = 60000;
}  // namespace ArmamentIds
