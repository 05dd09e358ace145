// What the rules' test maps share: a game object on a small map of plain
// hexes with the test's own terrain edits, troops placed in their hex
// slots, alliances and peace made by hand, and unit types and armaments
// built from a few numbers.
#pragma once

#include "game/data/armament.h"
#include "game/data/rulenumbers.h"
#include "tests/data/worldmap.h"

#include <gtest/gtest.h>

#include <algorithm>

class RulesTestWorld {
public:
    static constexpr int kAirMovement = 0;
    static constexpr int kTrackMovement = 3;
    static constexpr int kFootMovement = 14;
    static constexpr int kShipMovement = 17;

    VNQCGame& game() { return world_.game(); }
    WorldMap& world() { return world_; }
    HexCell& cell(int col, int row) { return world_.cell(col, row); }

    // A troop standing on the map in its hex slot, with full ammunition.
    int place(int list, int type, int col, int row)
    {
        const int index = game().troopCount(list);
        TroopRecord& t = world_.addTroop(list, index, type, col, row);
        const UnitTypeRecord* u = game().masterData().unitType(type);
        for (int i = 0; i < weaponSlotCount; ++i) t.ammunition[i] = u->packs[0].ammunition[i];
        game().setUnitAt(col, row, u->layer(), hexSlotValue(list), index);
        return index;
    }
    void ally(int a, int b)
    {
        game().country(a).allianceMask |= static_cast<uint8_t>(1 << b);
        game().country(b).allianceMask |= static_cast<uint8_t>(1 << a);
    }
    void makePeace(int a, int b)
    {
        game().country(a).peaceMask |= static_cast<uint8_t>(1 << b);
        game().country(b).peaceMask |= static_cast<uint8_t>(1 << a);
    }

protected:
    RulesTestWorld(int width, int height, const WorldTerrainEdit& edit) : world_(width, height, PlayNormal, edit) {}

    // Every country on its own (allied with itself when selfAllied), at
    // peace with none.
    void separateCountries(bool selfAllied)
    {
        for (int n = 0; n < kCountryCount; ++n) {
            game().country(n).allianceMask = static_cast<uint8_t>(selfAllied ? 1 << n : 0);
            game().country(n).peaceMask = 0;
        }
    }
    static UnitTypeRecord basicType(int id, int layer, int movementType, int code, int formation, int durability)
    {
        UnitTypeRecord u = plainUnitType(id, layer, movementType, code, formation, durability);
        std::fill(std::begin(u.sight), std::end(u.sight), 1);
        return u;
    }
    void addType(const UnitTypeRecord& u) { game().masterData().addUnitType(u); }
    // Adds the user armament and answers its id.
    int addArmament(const ArmamentRecord& a)
    {
        EXPECT_TRUE(game().masterData().addUserArmament(a));
        return ArmamentIds::userFirst - 1 + static_cast<int>(game().masterData().userArmaments().size());
    }

    WorldMap world_;
};
