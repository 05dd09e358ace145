// The per-turn war statistics and the victory-check flags that the troop
// operations raise.
#include "game/data/game.h"

void VNQCGame::appendWarStats(const WarStatsSnapshot& snapshot)
{
    warStats_.push_back(snapshot);
}

WarStatsCountry* VNQCGame::currentWarStats(int country)
{
    statisticsChanged_ = true;
    if (warStats_.empty() || country < 0 || country >= kCountryCount) return nullptr;
    return &warStats_.back().country[country];
}

void VNQCGame::addKillStat(int country, int members)
{
    if (WarStatsCountry* s = currentWarStats(country)) s->enemyMembersDestroyed += members;
}

void VNQCGame::addLossStat(int country, int unitTypeId, int members, int strengthTenths)
{
    WarStatsCountry* s = currentWarStats(country);
    if (!s) return;
    s->ownMembersLost += members;
    if (const UnitTypeRecord* type = master_.unitType(unitTypeId))
        s->valueLost += static_cast<int32_t>(int64_t(type->formationSize) * type->price * strengthTenths / 10);
}

void VNQCGame::transferFacilityStats(int gainerCode, int facilityType, int loserCode, bool usable, int loserType)
{
    if (WarStatsCountry* s = currentWarStats(loserCode - 1)) {
        --s->facilities;
        if (usable) s->facilityIncome -= terrainRecord(loserType >= 0 ? loserType : facilityType).income;
    }
    if (WarStatsCountry* s = currentWarStats(gainerCode - 1)) {
        ++s->facilities;
        if (usable) s->facilityIncome += terrainRecord(facilityType).income;
    }
}

void VNQCGame::removeFacilityIncomeStat(int ownerCode, int facilityType)
{
    if (WarStatsCountry* s = currentWarStats(ownerCode - 1)) s->facilityIncome -= terrainRecord(facilityType).income;
}
