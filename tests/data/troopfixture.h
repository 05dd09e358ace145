// A started game object with small unit types of the test's own making and
// helpers that place troops in its lists.
#pragma once

#include "framework/settings.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/settingkeys.h"
#include "tests/data/datafiles.h"
#include "tests/data/worldmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

class TroopFixture : public testing::Test {
protected:
    // Unit-type ids of the fixture's types.
    static constexpr int kTank = 10001;      // ground, 4 members of durability 10
    static constexpr int kVtol = 10002;      // VTOL aircraft, movement group 0
    static constexpr int kHelicopter = 10003;
    static constexpr int kCarrier = 10004;   // one member, two hangars for ground troops
    static constexpr int kFighter = 10005;   // fixed-wing aircraft
    static constexpr int kHeadquarters = 10006;

    void SetUp() override
    {
        DeleteFileA(profilePath().c_str());
        setDataFolderOverride(bundledProgramFolder());
        ktCProfile(kEnvironmentSection, "SimpleMode").writeInt(playMode);
        game = std::make_unique<VNQCGame>();
        game->init({});
        addTypes();
    }
    void TearDown() override
    {
        game.reset();
        DeleteFileA(profilePath().c_str());
        setDataFolderOverride("");
    }

    VNQCMasterData& data() { return game->masterData(); }

    // An enabled unit type with the fields every fixture type sets.
    static UnitTypeRecord basicType(int id, int layer, int movementType, int code, int size, int durability,
                                    int move = 0, int fuel = 0)
    {
        UnitTypeRecord u = plainUnitType(id, layer, movementType, code, size, durability);
        u.packs[0].normalMove = static_cast<std::uint8_t>(move);
        u.packs[0].fuel = static_cast<std::uint16_t>(fuel);
        return u;
    }

    void addTypes()
    {
        UnitTypeRecord tank = basicType(kTank, 3, 3, 0, 4, 10, 6, 60);
        tank.boardingMask = 0x02;
        data().addUnitType(tank);
        data().addUnitType(basicType(kVtol, 1, 0, 4, 2, 10, 10, 100));
        data().addUnitType(basicType(kHelicopter, 1, 0, 13, 2, 10, 10, 100));
        data().addUnitType(basicType(kFighter, 1, 0, 1, 2, 10, 10, 100));
        UnitTypeRecord carrier = basicType(kCarrier, 4, 17, 48, 1, 100);
        carrier.hangarMask[0] = carrier.hangarMask[1] = 0x02;
        carrier.hangarCapacity[0] = carrier.hangarCapacity[1] = 10;
        carrier.boardingMask = 0x02;
        data().addUnitType(carrier);
        UnitTypeRecord hq = tank;
        hq.id = kHeadquarters;
        hq.code = UnitCodeHeadquarters;
        data().addUnitType(hq);
    }

    // A new troop of the type, all members whole, at (col, row).
    int place(int list, int typeId, int col = 1, int row = 1, int members = -1)
    {
        const int index = game->takeTroopSlot(list);
        EXPECT_GE(index, 0);
        if (index < 0) return index;
        TroopRecord& t = game->troop(list, index);
        const UnitTypeRecord& type = *data().unitType(typeId);
        t.used = 1;
        std::snprintf(t.name, sizeof t.name, "T%d", index);
        t.unitTypeId = static_cast<std::uint16_t>(typeId);
        t.col = static_cast<std::uint8_t>(col);
        t.row = static_cast<std::uint8_t>(row);
        const int n = members < 0 ? type.formationSize : members;
        for (int k = 0; k < n; ++k) t.strengths[k] = type.durability;
        t.fullMemberCount = type.formationSize;
        t.selectPack(data(), 0);
        return index;
    }

    // Puts troop (list, index) into cargo slot k of carrier (list, carrier).
    void board(int list, int carrier, int index, int k)
    {
        game->troop(list, carrier).setCargo(k, index);
        game->troop(list, carrier).flags |= TroopCarriesCargo;
        TroopRecord& t = game->troop(list, index);
        t.flags |= TroopCarried;
        t.carrierIndex = static_cast<std::uint16_t>(carrier + 1);
        t.carrierList = static_cast<std::uint8_t>(list + 1);
    }

    std::unique_ptr<VNQCGame> game;
    int playMode = PlayNormal;  // set by a derived fixture before SetUp
};
