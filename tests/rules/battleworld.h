// A game object with a small map and the unit types of the battle tests:
// a tank, a self-propelled gun with an area shell, an attack aircraft, an
// anti-aircraft vehicle, a destroyer, a submarine and infantry. The map is
// plain land with a strip of open sea along its last two rows; a city
// gives troops on foot 50 percent more evasion. Every other terrain gives none.
//
// scriptPool loads the game's pool so that draw k of a battle answers
// low + script[k] % (high - low + 1): the numbers a test works out by
// hand are the numbers the battle draws.
#pragma once

#include "framework/file.h"
#include "game/data/hexgrid.h"
#include "tests/rules/testworld.h"
#include "tests/support/tempdir.h"

#include <algorithm>
#include <cstring>
#include <vector>

class BattleWorld : public RulesTestWorld {
public:
    static constexpr int kTank = 10201;
    static constexpr int kArtillery = 10202;
    static constexpr int kAircraft = 10203;
    static constexpr int kAntiAir = 10204;
    static constexpr int kDestroyer = 10205;
    static constexpr int kSubmarine = 10206;
    static constexpr int kInfantry = 10207;
    static constexpr int kFragile = 10208;  // durability 0: a record damaged in the data
    static constexpr int kRocket = 10209;   // ranged launcher that also fires back at range
    // The open sea of the test terrain table: one of the terrain codes a
    // torpedo runs through.
    static constexpr int kOpenSea = 30;
    // Open ground: terrain code 0 stands for no terrain, which a misfire
    // never lands on.
    static constexpr int kOpenGround = 11;
    // What a fallen capital becomes.
    static constexpr int kBigCity = 15;

    BattleWorld(int width = 12, int height = 8) : RulesTestWorld(width, height, editTerrain)
    {
        const int cannon = addArmament(1, 8, ArmamentDirect | ArmamentOnAttack | ArmamentOnDefence, WeaponCannon,
                                       {{TargetHardArmour, 60}, {TargetSoftArmour, 70}});
        const int shell = addArmament(4, 10, ArmamentIndirect | ArmamentOnAttack | ArmamentMega, WeaponCannon,
                                      {{TargetHardArmour, 40}, {TargetSoftArmour, 50}});
        const int bomb = addArmament(1, 6, ArmamentDirect | ArmamentOnAttack, WeaponBomb,
                                     {{TargetHardArmour, 50}, {TargetSoftArmour, 50}});
        const int flak = addArmament(2, 5, ArmamentDirect | ArmamentIndirect | ArmamentOnAttack | ArmamentOnDefence,
                                     WeaponAntiAir, {{TargetHigh, 70}, {TargetLow, 70}});
        const int depthCharge = addArmament(1, 12, ArmamentDirect | ArmamentOnAttack, WeaponNormal,
                                            {{TargetUnderSea, 45}});
        const int torpedo = addArmament(2, 15, ArmamentDirect | ArmamentIndirect | ArmamentOnAttack | ArmamentOnDefence,
                                        WeaponTorpedo, {{TargetSeaSurface, 55}});
        const int rifle = addArmament(1, 4, ArmamentDirect | ArmamentOnAttack | ArmamentOnDefence, WeaponNormal,
                                      {{TargetSoftArmour, 70}, {TargetHardArmour, 20}});

        UnitTypeRecord tank = basicType(kTank, 3, kTrackMovement, 19, 3, 10);
        tank.abilities = AbilityHardArmour;
        tank.evasion[TargetHardArmour] = 10;
        tank.evasion[TargetSoftArmour] = 20;
        arm(tank, 0, cannon, 2, 10);
        addType(tank);

        UnitTypeRecord gun = basicType(kArtillery, 3, kTrackMovement, 25, 2, 8);
        arm(gun, 0, shell, 1, 6);
        addType(gun);

        UnitTypeRecord plane = basicType(kAircraft, 1, kAirMovement, 1, 2, 6);
        plane.evasion[TargetSoftArmour] = 30;
        plane.evasion[TargetHardArmour] = 30;
        arm(plane, 0, bomb, 2, 4);
        addType(plane);

        UnitTypeRecord antiAir = basicType(kAntiAir, 3, kTrackMovement, 30, 2, 8);
        antiAir.evasion[TargetHigh] = 15;
        arm(antiAir, 0, flak, 3, 10);
        addType(antiAir);

        UnitTypeRecord destroyer = basicType(kDestroyer, 4, kShipMovement, 45, 1, 20);
        destroyer.evasion[TargetUnderSea] = 10;
        arm(destroyer, 0, depthCharge, 2, 8);
        addType(destroyer);

        UnitTypeRecord sub = basicType(kSubmarine, 5, kShipMovement, 47, 1, 15);
        sub.evasion[TargetSeaSurface] = 25;
        arm(sub, 0, torpedo, 1, 6);
        addType(sub);

        UnitTypeRecord infantry = basicType(kInfantry, 3, kFootMovement, UnitCodeInfantry, 4, 5);
        infantry.evasion[TargetSoftArmour] = 20;
        arm(infantry, 0, rifle, 3, 12);
        addType(infantry);

        const int rocket = addArmament(3, 10, ArmamentIndirect | ArmamentOnAttack | ArmamentOnDefence, WeaponNormal,
                                       {{TargetSoftArmour, 60}, {TargetHardArmour, 40}});
        UnitTypeRecord launcher = basicType(kRocket, 3, kTrackMovement, 26, 2, 8);
        arm(launcher, 0, rocket, 2, 6);
        addType(launcher);

        UnitTypeRecord fragile = basicType(kFragile, 3, kTrackMovement, 19, 2, 0);
        arm(fragile, 0, cannon, 1, 5);
        addType(fragile);

        for (int row = 0; row < game().mapHeight(); ++row)
            for (int col = 0; col < game().mapWidth(); ++col)
                cell(col, row).terrainType = static_cast<uint8_t>(row >= game().mapHeight() - 2 ? kOpenSea : kOpenGround);
        separateCountries(true);
    }

    // A troop on the map in its hex slot, with every member at full
    // strength and full ammunition.
    int place(int list, int type, int col, int row)
    {
        const int index = RulesTestWorld::place(list, type, col, row);
        TroopRecord& t = game().troop(list, index);
        const UnitTypeRecord* u = game().masterData().unitType(type);
        for (int k = 0; k < 10; ++k) t.strengths[k] = k < u->formationSize ? u->durability : 0;
        return index;
    }
    HexPoint neighbour(HexPoint from, int direction)
    {
        HexPoint n{};
        hexNeighbour(n, from.col, from.row, direction, game().mapWidth(), game().mapHeight());
        return n;
    }
    void scriptPool(const std::vector<int>& script)
    {
        std::vector<uint8_t> bytes(1 + VNQCRandomPool::kPoolBytes + 16, 0);
        bytes[0] = 1;
        for (int k = 0; k < VNQCRandomPool::kGroups; ++k) {
            const int value = k < static_cast<int>(script.size()) ? script[k] : (k * 37 + 11) % 100;
            bytes[1 + 4 * k + 3] = static_cast<uint8_t>(value);
        }
        const std::string path = folder_.write("pool.bin", bytes);
        ktCFile file(path.c_str(), ktCFile::ReadOnly);
        game().randomPool().read(file);
    }

private:
    static void editTerrain(int type, WorldTerrainChange& change)
    {
        change.moveCost[kAirMovement] = 1;
        const bool water = type == WtSea || type == WtShallows || type == kOpenSea;
        for (int m = kShipMovement; m <= 21; ++m) change.moveCost[m] = water ? 1 : 0;
        if (type == WtCity) change.evasion[kFootMovement] = 50;
        if (type == kBigCity) change.category = TerrainLargeCity;
    }
    static void arm(UnitTypeRecord& u, int slot, int armament, int attacks, int ammunition)
    {
        u.weapons[slot].armamentId = static_cast<uint16_t>(armament);
        u.weapons[slot].attacks = static_cast<uint8_t>(attacks);
        std::copy_n("weapon", 6, u.weapons[slot].name);
        u.packs[0].ammunition[slot] = static_cast<uint8_t>(ammunition);
    }
    struct Rate {
        int targetClass, rate;
    };
    int addArmament(int range, int power, int flags, int weaponType, std::initializer_list<Rate> rates)
    {
        ArmamentRecord a{};
        std::copy_n("arm", 3, a.name);
        a.range = static_cast<uint8_t>(range);
        a.power = static_cast<uint8_t>(power);
        for (const Rate& r : rates) a.hitRate[r.targetClass] = static_cast<uint8_t>(r.rate);
        a.weaponType = static_cast<uint8_t>(weaponType);
        a.flags = static_cast<uint8_t>(flags);
        a.supplyPrice = 10;
        return RulesTestWorld::addArmament(a);
    }

    TempDir folder_;
};
