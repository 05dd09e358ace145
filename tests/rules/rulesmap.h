// A game object with a small map of plain hexes and the unit types the
// movement and sighting tests place: a tank, infantry, a ship, an aircraft
// and an anti-aircraft vehicle. Costs by movement type:
//   tank and infantry: plain, bridge, gate 2; river 5; road 3; deep river,
//     shallows, sea, mountain 0;
//   ship: sea, shallows, rivers, bridge, gate 1; land 0;
//   aircraft: every hex 1.
#pragma once

#include "tests/rules/testworld.h"

#include <algorithm>
#include <vector>

class RulesMap : public RulesTestWorld {
public:
    static constexpr int kTank = 10101;
    static constexpr int kInfantry = 10102;
    static constexpr int kShip = 10103;
    static constexpr int kAircraft = 10104;
    static constexpr int kAntiAir = 10105;   // ground, fires at the high layer
    static constexpr int kStealthy = 10106;  // ground tank that hides within 2 rings
    static constexpr int kScout = 10107;     // ground, sees 3 rings on every layer
    static constexpr int kHider = 10108;     // infantry that hides within 2 rings under cover
    static constexpr int kJammer = 10109;    // jams one ring around it


    // extra changes the test's own terrain further.
    RulesMap(int width, int height, const WorldTerrainEdit& extra = {})
        : RulesTestWorld(width, height, [extra](int type, WorldTerrainChange& change) {
              editTerrain(type, change);
              if (extra) extra(type, change);
          })
    {
        // Range 3 against the high layer: a gun that fires directly and a
        // rocket that does not.
        antiAirGun = addArmament(3, ArmamentDirect, TargetHigh);
        antiAirRocket = addArmament(3, ArmamentIndirect, TargetHigh);
        addType(kTank, 3, kTrackMovement, 19);
        addType(kInfantry, 3, kFootMovement, UnitCodeInfantry);
        addType(kShip, 4, kShipMovement, 45);
        addType(kAircraft, 1, kAirMovement, 1);
        UnitTypeRecord aa = basicType(kAntiAir, 3, kTrackMovement, 30);
        aa.intercept[1] = 2;
        aa.weapons[0].armamentId = static_cast<uint16_t>(antiAirGun);
        aa.weapons[1].armamentId = static_cast<uint16_t>(antiAirRocket);
        aa.packs[0].ammunition[0] = aa.packs[0].ammunition[1] = 10;
        addType(aa);
        UnitTypeRecord stealthy = basicType(kStealthy, 3, kTrackMovement, 19);
        stealthy.stealthRank = 2;
        addType(stealthy);
        UnitTypeRecord hider = basicType(kHider, 3, kFootMovement, UnitCodeInfantry);
        hider.concealmentRank = 2;
        addType(hider);
        UnitTypeRecord jammer = basicType(kJammer, 3, kTrackMovement, 19);
        jammer.ecmRank = 1;
        addType(jammer);
        UnitTypeRecord scout = basicType(kScout, 3, kTrackMovement, 19);
        std::fill(std::begin(scout.sight), std::end(scout.sight), 3);
        addType(scout);
        separateCountries(false);
    }

    int antiAirGun = 0;
    int antiAirRocket = 0;

    void fillTerrain(int type)
    {
        for (int row = 0; row < game().mapHeight(); ++row)
            for (int col = 0; col < game().mapWidth(); ++col) cell(col, row).terrainType = static_cast<uint8_t>(type);
    }

private:
    static bool isWater(int type)
    {
        return type == WtSea || type == WtShallows || type == WtRiver || type == WtDeepRiver || type == WtPort ||
               type == WtConnector || type == WtGate;
    }
    static void editTerrain(int type, WorldTerrainChange& change)
    {
        if (type == WtGate) change.category = TerrainDam;
        // The landing field stands for cover that hides troops.
        if (type == WtLandingField) change.flags |= TerrainConcealment;
        // A city watches two rings around it on every layer.
        if (type == WtCity) std::fill(std::begin(change.sight), std::end(change.sight), 2);
        change.moveCost[kAirMovement] = 1;
        for (int m = kShipMovement; m <= 21; ++m) change.moveCost[m] = isWater(type) ? 1 : 0;
    }
    static UnitTypeRecord basicType(int id, int layer, int movementType, int code)
    {
        return RulesTestWorld::basicType(id, layer, movementType, code, 1, 10);
    }
    void addType(int id, int layer, int movementType, int code) { addType(basicType(id, layer, movementType, code)); }
    using RulesTestWorld::addType;
    int addArmament(int range, int flags, int targetClass)
    {
        ArmamentRecord a{};
        std::copy_n("test", 4, a.name);
        a.range = static_cast<uint8_t>(range);
        a.power = 10;
        a.hitRate[targetClass] = 50;
        a.weaponType = WeaponNormal;
        a.flags = static_cast<uint8_t>(flags);
        return RulesTestWorld::addArmament(a);
    }
};