// The per-turn war statistics and the victory-check flags that the troop
// operations raise.
#include "game/data/game.h"

#include <algorithm>
#include <climits>

void VNQCGame::appendWarStats(const WarStatsSnapshot& snapshot)
{
    // The newest snapshot is the one that the counters below change, so an append closes the
    // figures of the one before it.
    warStats_.push_back(snapshot);
}

// Gives the entry of one country in the newest snapshot, or null before the first snapshot or for
// a country out of range. The change flag is raised even then. Use the pointer at once, since a
// later append makes another snapshot the current one.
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
    // The members count even when the unit type is unknown; only the value needs the record. A
    // formation of 10 at price 50 with 5 tenths gives 10 * 50 * 5 / 10 = 250. The product is taken
    // in 64 bits and narrowed after the division.
    if (const UnitTypeRecord* type = master_.unitType(unitTypeId))
        s->valueLost += static_cast<int32_t>(int64_t(type->formationSize) * type->price * strengthTenths / 10);
}

// Owner codes are country numbers plus one, so code 3 is country 2, and a code of 0 or less has no
// statistics to change. The facility count moves in any case, the income only for a usable
// facility.
void VNQCGame::transferFacilityStats(int gainerCode, int facilityType, int loserCode, bool usable, int lostType)
{
    // A negative lostType means that the facility had the same type before and after the transfer.
    const int lostIncome = terrainRecord(lostType < 0 ? facilityType : lostType).income;
    const int gainedIncome = terrainRecord(facilityType).income;
    if (loserCode > 0)
        if (WarStatsCountry* s = currentWarStats(loserCode - 1)) {
            --s->facilities;
            if (usable) s->facilityIncome -= lostIncome;
        }
    if (gainerCode > 0)
        if (WarStatsCountry* s = currentWarStats(gainerCode - 1)) {
            ++s->facilities;
            if (usable) s->facilityIncome += gainedIncome;
        }
    statisticsChanged_ = true;
}

void VNQCGame::removeFacilityIncomeStat(int ownerCode, int facilityType)
{
    statisticsChanged_ = true;
    if (ownerCode <= 0) return;
    if (WarStatsCountry* s = currentWarStats(ownerCode - 1)) s->facilityIncome -= terrainRecord(facilityType).income;
}

void VNQCGame::addFacilityIncomeStat(int ownerCode, int facilityType)
{
    statisticsChanged_ = true;
    if (ownerCode <= 0) return;
    if (WarStatsCountry* s = currentWarStats(ownerCode - 1)) s->facilityIncome += terrainRecord(facilityType).income;
}

void VNQCGame::storeTurnEndStats()
{
    if (warStats_.empty()) return;
    for (int c = 0; c < kCountryCount; ++c) {
        WarStatsCountry& s = warStats_.back().country[c];
        const bool takesPart = isTakingPart(c);
        s.troopsInUse = takesPart ? usedTroopCount(c) : 0;
        // The 64-bit sum is capped so that it can't turn negative in the 32-bit field.
        s.forceValue = takesPart ? static_cast<int32_t>(std::min<int64_t>(forceValue(c), INT32_MAX)) : 0;
    }
    statisticsChanged_ = true;
}
