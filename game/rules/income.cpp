// A country's economy: its funds, the income of the facilities it owns and,
// in strategic play, the materiel its facilities produce, store, offer to
// one another and buy at the country's price rate.
#include "game/data/game.h"

#include <algorithm>
#include <climits>

namespace {

// The facility that adds 5 percent to income and materiel.
constexpr int kBonusFacilityType = 44;
constexpr int kBonusPercent = 5;
constexpr int kMoneyAlarmSound = 18;
// Receiving facilities create the demand and get the deliveries. An offering one is drawn on until
// empty, a releasing one gives up its stock in one go, and both then turn idle.
enum StockState { StockReceiving = 0, StockIdle = 1, StockOffering = 2, StockReleasing = 3 };

// b plus 5 percent of it for each bonus facility.
int64_t withBonus(int64_t base, int bonusFacilities)
{
    // The percentages add up and don't compound: a base of 210 with three bonus facilities gains
    // 210 x 15 / 100 = 31, rounded down, and gives 241.
    return bonusFacilities >= 1 ? base + base * bonusFacilities * kBonusPercent / 100 : base;
}

bool isLinked(const FacilityRecord& f) { return (f.supplyLinks & 1) != 0; }

}  // namespace

// Counts damaged or otherwise unusable facilities as well, unlike the counts below.
int VNQCGame::countFacilitiesOwned(int country) const
{
    return static_cast<int>(std::count_if(facilities_.begin(), facilities_.end(),
                                          [&](const FacilityRecord& f) { return f.owner == country + 1; }));
}

int VNQCGame::countSpecialFacilities(int country) const
{
    return static_cast<int>(std::count_if(facilities_.begin(), facilities_.end(), [&](const FacilityRecord& f) {
        return f.owner == country + 1 && f.isUsable() && f.terrainType == kBonusFacilityType;
    }));
}

int VNQCGame::countryIncome(int country) const
{
    if (country < 0 || country >= kCountryCount) return 0;
    const ScenarioHeader& header = headerHolder_.header();
    int64_t base = 0;
    if (header.incomeOn)
        for (const FacilityRecord& f : facilities_)
            if (f.owner == country + 1 && f.isUsable()) base += terrainRecord(f.terrainType).income;
    base = withBonus(base, countSpecialFacilities(country));
    // The rate is a percentage applied after the bonus: 1000 with two bonus facilities is 1100,
    // and a rate of 50 makes it 550. The sum is kept in 64 bits so that it can be capped before it
    // is narrowed to int.
    return static_cast<int>(std::min<int64_t>(base * header.incomeRate / 100, INT32_MAX));
}

int VNQCGame::strategicFacilityIncome(int country) const
{
    if (playMode_ != PlayStrategic || country < 0 || country >= kCountryCount) return 0;
    int64_t base = 0;
    // Unlike the money income, production needs a link to the owner's network. A negative supplies
    // value counts as 0 and so can't eat into the output of the others.
    for (const FacilityRecord& f : facilities_)
        if (f.owner == country + 1 && f.isUsable() && isLinked(f)) base += std::max(terrainRecord(f.terrainType).suppliesValue, 0);
    return static_cast<int>(std::min<int64_t>(withBonus(base, countSpecialFacilities(country)), INT32_MAX));
}

// Empties the releasing facilities as it counts them, so the caller must use the answer: the stock
// is in no facility any more, and a second call finds nothing.
int VNQCGame::releaseArrivedStock(int country)
{
    if (playMode_ != PlayStrategic) return 0;
    int64_t total = 0;
    for (FacilityRecord& f : facilities_) {
        if (f.owner != country + 1 || !f.isUsable() || !isLinked(f) || f.stockState != StockReleasing) continue;
        total += std::max(f.stock, 0);
        f.stock = 0;
        f.stockState = StockIdle;
    }
    return static_cast<int>(std::min<int64_t>(total, INT32_MAX));
}

int VNQCGame::offeredStock(int country) const
{
    if (playMode_ != PlayStrategic) return 0;
    int64_t total = 0;
    for (const FacilityRecord& f : facilities_)
        if (f.owner == country + 1 && f.isUsable() && isLinked(f) && f.stockState == StockOffering)
            total += std::max(f.stock, 0);
    return static_cast<int>(std::min<int64_t>(total, INT32_MAX));
}

// Empties the offering facilities in list order. With stocks of 5 and 8 and an amount of 7, the
// first gives 5 and turns idle, the second gives 2 and goes on offering its 6.
int VNQCGame::drainOfferedStock(int country, int amount)
{
    if (playMode_ != PlayStrategic) return 0;
    int taken = 0;
    for (FacilityRecord& f : facilities_) {
        if (taken >= amount) break;
        if (f.owner != country + 1 || !f.isUsable() || !isLinked(f) || f.stockState != StockOffering) continue;
        const int take = std::max(std::min(amount - taken, f.stock), 0);
        f.stock -= take;
        taken += take;
        if (f.stock <= 0) {
            f.stock = 0;
            f.stockState = StockIdle;
        }
    }
    return taken;
}

// Takes one unit from each offering facility per round, so that the burden is spread. With stocks
// of 3 and 1 and a count of 3, the first round takes one from both and the second one more from
// the first, which keeps 1.
int VNQCGame::takeOfferedStockUnits(int country, int count)
{
    if (playMode_ != PlayStrategic) return 0;
    count = std::min(count, offeredStock(country));
    int taken = 0;
    while (taken < count) {
        const int before = taken;
        for (FacilityRecord& f : facilities_) {
            if (taken >= count) break;
            if (f.owner != country + 1 || !f.isUsable() || !isLinked(f) || f.stockState != StockOffering) continue;
            if (f.stock <= 0) continue;
            --f.stock;
            ++taken;
            if (f.stock == 0) f.stockState = StockIdle;
        }
        if (taken == before) break;  // nothing left to take
    }
    return taken;
}

int VNQCGame::stockDemand(int country) const
{
    if (playMode_ != PlayStrategic) return 0;
    int64_t demand = 0;
    for (const FacilityRecord& f : facilities_) {
        if (f.owner != country + 1 || !f.isUsable() || !isLinked(f) || f.stockState != StockReceiving) continue;
        const int capacity = terrainRecord(f.terrainType).suppliesCapacity;
        if (f.stock >= capacity) continue;
        // A facility asks for no more than one step of its intake level and no more than its free
        // room: with a step of 3, a stock of 8 and a capacity of 10 it asks for 2.
        demand += std::min(stockStepForLevel(f.intakeLevel), capacity - f.stock);
    }
    return static_cast<int>(std::min<int64_t>(demand, INT32_MAX));
}

// One unit costs price rate x 10 / 100 funds; a rate stored below 10 would
// make units free, and dividing by that price impossible: at least 1.
static int64_t unitPrice(const CountryRecord& c)
{
    // The division rounds down, so a rate of 25 gives a price of 2.
    return std::max<int64_t>(int64_t(c.priceRate) * 10 / 100, 1);
}

// The country is used as an index unchecked, here and in the two methods below; callers must pass
// a valid one.
int64_t VNQCGame::scaledPrice(int country, int64_t units) const
{
    return units * unitPrice(countries_[country]);
}

int64_t VNQCGame::unitsForAmount(int country, int64_t amount) const
{
    // Rounding down keeps the cost within the amount: 25 funds at a price of 2 buy 12 units for
    // 24.
    return std::max<int64_t>(amount, 0) / unitPrice(countries_[country]);
}

int64_t VNQCGame::purchaseBudget(int country) const
{
    const CountryRecord& c = countries_[country];
    return std::max<int64_t>(int64_t(c.purchaseShare) * c.funds / 100, 0);
}

int VNQCGame::stockFacilityCount(int country) const
{
    return static_cast<int>(std::count_if(facilities_.begin(), facilities_.end(), [&](const FacilityRecord& f) {
        return f.owner == country + 1 && f.isUsable() && isLinked(f) && terrainRecord(f.terrainType).suppliesCapacity > 0;
    }));
}

int VNQCGame::resourceFacilityCount(int country) const
{
    return static_cast<int>(std::count_if(facilities_.begin(), facilities_.end(), [&](const FacilityRecord& f) {
        return f.owner == country + 1 && f.isUsable() && isLinked(f) && terrainRecord(f.terrainType).suppliesValue > 0;
    }));
}

uint32_t VNQCGame::spendFunds(int country, int64_t amount)
{
    if (country < 0 || country >= kCountryCount) return 0;
    CountryRecord& c = countries_[country];
    const uint32_t before = c.funds;
    const uint64_t asked = static_cast<uint64_t>(std::max<int64_t>(amount, 0));
    // Funds are unsigned, so an amount above them must stop at 0 and not wrap around. The spending
    // total then grows by what was really paid, not by what was asked.
    c.funds = asked > before ? 0 : static_cast<uint32_t>(before - asked);
    c.spendingTotal += before - c.funds;
    const int64_t threshold = options_.value(OptMoneyAlarm);
    // Sounds only when this payment crosses the threshold: with a threshold of 500, going from 600
    // to 450 sounds, going on from 450 to 300 doesn't.
    if (options_.flag(OptPlayMoneyAlarm) && country == progress_.currentCountry && isUserCountry(country) &&
        before >= threshold && c.funds < threshold) {
        if (!moneyAlarm_) missingWindowHook("low-funds alarm");
        moneyAlarm_(kMoneyAlarmSound);
    }
    return c.funds;
}

uint32_t VNQCGame::addFunds(int country, int64_t amount)
{
    if (country < 0 || country >= kCountryCount) return 0;
    CountryRecord& c = countries_[country];
    // With a cap of 1000, adding 300 to 900 gives 1000, while adding 300 to 1500 leaves 1500.
    const int64_t raised = int64_t(c.funds) + amount;
    // A cap of 0 is a map that set none.
    const int64_t cap = c.fundsCap ? int64_t(c.fundsCap) : int64_t(UINT32_MAX);
    // A country already above the cap keeps what it has.
    c.funds = static_cast<uint32_t>(std::max<int64_t>(std::min(raised, cap), std::min<int64_t>(c.funds, raised)));
    return c.funds;
}

// Meets the demand from the cheapest source on: own production, released stock, offered stock, and
// last a purchase. Then it hands the units out and turns any rest into funds. The answer tells
// only whether units were bought.
bool VNQCGame::placeStrategicStock(int country)
{
    if (playMode_ != PlayStrategic || country < 0 || country >= kCountryCount) return false;
    CountryRecord& c = countries_[country];
    const int produced = strategicFacilityIncome(country);
    c.stockGained += produced;
    int64_t n = int64_t(produced) + releaseArrivedStock(country);
    // The demand can be fixed here because the later draws on offered stock turn facilities idle,
    // never receiving.
    const int64_t need = stockDemand(country);
    bool purchased = false;
    if (n < need) {
        const int64_t missing = need - n;
        const int offered = offeredStock(country);
        // When the offers exceed the gap they are drawn on evenly; otherwise all of them are used
        // up and the order doesn't matter.
        n += missing < offered ? takeOfferedStockUnits(country, static_cast<int>(missing))
                               : drainOfferedStock(country, static_cast<int>(missing));
    }
    if (n < need) {
        // The purchase share of the funds limits the units, so a shortage may remain after buying.
        const int64_t units = std::min(unitsForAmount(country, purchaseBudget(country)), need - n);
        if (units > 0) {
            spendFunds(country, scaledPrice(country, units));
            n += units;
            c.stockGained += units;
            purchased = true;
        }
    }
    auto receiving = [&](const FacilityRecord& f) {
        return f.owner == country + 1 && f.isUsable() && isLinked(f) && f.stockState == StockReceiving &&
               f.stock < terrainRecord(f.terrainType).suppliesCapacity;
    };
    // There is enough for everyone, so each receiving facility gets its full step or its free room
    // at once.
    if (n >= need) {
        for (FacilityRecord& f : facilities_) {
            if (n <= 0) break;
            if (!receiving(f)) continue;
            const int give = static_cast<int>(std::min<int64_t>(
                std::min(stockStepForLevel(f.intakeLevel), terrainRecord(f.terrainType).suppliesCapacity - f.stock), n));
            f.stock += give;
            n -= give;
        }
    } else {
        // In a shortage units go out singly, and a facility takes part in as many passes as its
        // step allows. With steps of 3, 1 and 2 and four units, each gets one in the first pass
        // and the first facility gets the last. Room is tested again before each unit.
        for (int pass = 1; pass <= 3 && n > 0; ++pass)
            for (FacilityRecord& f : facilities_) {
                if (n <= 0) break;
                if (!receiving(f) || stockStepForLevel(f.intakeLevel) < pass) continue;
                ++f.stock;
                --n;
            }
    }
    if (n > 0) {
        const uint32_t before = c.funds;
        addFunds(country, stockToFunds(n));
        // Counts the real rise in funds, since the cap may swallow part of the proceeds.
        c.incomeTotal += c.funds - before;
    }
    return purchased;
}
