// The weapon list: which unit types it holds for a production type, the
// layer filter, and its order under each sort key.
#include "tests/data/troopfixture.h"

#include "game/data/weaponsort.h"

#include <algorithm>

namespace {

// Starts each test from the standard unit types plus five added ones, most of which test one
// listing rule, and reads the result back through weaponList().
class WeaponList : public TroopFixture {
protected:
    static constexpr int kScenarioType = 5001;
    static constexpr int kWarhead = 10060;
    static constexpr int kDisabled = 10061;
    static constexpr int kMobile = 10062;    // transforms into the deployed form below
    static constexpr int kDeployed = 10063;  // moves less than its mobile form: not listed

    void SetUp() override
    {
        TroopFixture::SetUp();
        setTheGame(game.get());
        data().addUnitType(basicType(kScenarioType, 3, 3, 0, 1, 10));
        data().addUnitType(basicType(kWarhead, 1, 0, 34, 1, 10));
        UnitTypeRecord off = basicType(kDisabled, 3, 3, 0, 1, 10);
        // The one field that sets this type apart from an ordinary user type, so its absence from
        // the list is due to the flag.
        off.enabled = 0;
        data().addUnitType(off);
        UnitTypeRecord mobile = basicType(kMobile, 3, 3, 0, 1, 10, 6);
        // A transform target is stored as id + 1, so 10064 names type 10063. The two forms point
        // at each other.
        mobile.transformTarget = kDeployed + 1;
        data().addUnitType(mobile);
        UnitTypeRecord deployed = basicType(kDeployed, 3, 3, 0, 1, 10, 0);
        deployed.transformTarget = kMobile + 1;
        data().addUnitType(deployed);
    }
    void TearDown() override
    {
        // The global pointer is withdrawn before the base tear-down, so it can't be left pointing
        // at a game that is gone.
        setTheGame(nullptr);
        TroopFixture::TearDown();
    }
    bool listed(int id) const
    {
        const auto& list = game->weaponList();
        return std::find(list.begin(), list.end(), static_cast<uint32_t>(id)) != list.end();
    }
    // User production type slot 0 (number 150) holding the ids.
    void userProductionType(std::initializer_list<int> ids)
    {
        // The empty braces zero the record, so it holds just the ids set below.
        ProductionType p{};
        std::strcpy(p.name, "Test");
        for (int id : ids) p.set(id);
        game->productionBanks().setUserProductionType(0, p);
    }
    // Three types of the test's own with the given code, name, size and price.
    void sortTypes()
    {
        // The sequence order 10072, 10073, 10071 differs from the id order, so a tie broken by id
        // instead of by catalogue place would show.
        const struct {
            int id, sequence, code, size, price;
            const char* name;
        } types[] = {{10071, 3, 5, 2, 100, "ＢＢ"}, {10072, 1, 5, 4, 40, "ＡＡ"}, {10073, 2, 1, 2, 80, "ＣＣ"}};
        for (const auto& t : types) {
            UnitTypeRecord r = basicType(t.id, 3, 3, t.code, t.size, 10);
            r.sequence = static_cast<uint16_t>(t.sequence);
            r.price = t.price;
            std::strcpy(r.name, t.name);
            data().addUnitType(r);
        }
        userProductionType({10071, 10072, 10073});
        game->buildWeaponList(150);
    }
    std::vector<uint32_t> sortedBy(int key)
    {
        // The sort works in place, so a call starts from the order that the previous one left.
        game->sortWeaponList(key, false);
        return game->weaponList();
    }
};

}  // namespace

TEST_F(WeaponList, AllTypesOutsideAGameAreStandardAndUserTypes)
{
    game->buildWeaponList(0);
    EXPECT_EQ(game->weaponListNumber(), 0);
    EXPECT_TRUE(listed(kTank));
    EXPECT_TRUE(listed(data().standardUnitTypes().front().id));
    EXPECT_FALSE(listed(kScenarioType));
    EXPECT_FALSE(listed(kWarhead));
    EXPECT_FALSE(listed(kDisabled));
    EXPECT_TRUE(listed(kMobile));
    EXPECT_FALSE(listed(kDeployed));
    EXPECT_TRUE(std::is_sorted(game->weaponList().begin(), game->weaponList().end()));

    // Once the session runs, number 0 lists the scenario types instead of the standard ones.
    game->progress().turn = 1;
    game->startSession();
    ASSERT_TRUE(game->isRunning());
    game->buildWeaponList(0);
    EXPECT_TRUE(listed(kScenarioType));
    EXPECT_FALSE(listed(kTank));
}

TEST_F(WeaponList, AProductionTypeAndTheLayerFilterNarrowIt)
{
    // The warhead is in the production type and still must not be listed.
    userProductionType({kTank, kVtol, kCarrier, kWarhead});
    game->buildWeaponList(150);
    EXPECT_EQ(game->weaponList(), (std::vector<uint32_t>{kTank, kVtol, kCarrier}));
    // The filter is a mask of layer bits. Bit 3 keeps kTank and drops the other two, and the list
    // is rebuilt after the filter changes.
    game->setWeaponLayerFilter(1 << 3);
    game->buildWeaponList(150);
    EXPECT_EQ(game->weaponList(), std::vector<uint32_t>{kTank});
    // A mask without bits admits no layer, so even number 0, which stands for all types, lists
    // nothing.
    game->setWeaponLayerFilter(0);
    game->buildWeaponList(0);
    EXPECT_TRUE(game->weaponList().empty());
    // A number that names no production type lists nothing.
    game->setWeaponLayerFilter(kEveryLayerMask);
    game->buildWeaponList(249);
    EXPECT_TRUE(game->weaponList().empty());
    EXPECT_EQ(game->weaponListNumber(), 249);
}

TEST_F(WeaponList, EachKeyOrdersTheListAndTheKeyIsRemembered)
{
    sortTypes();
    ASSERT_EQ(game->weaponList(), (std::vector<uint32_t>{10071, 10072, 10073}));
    // Key 0: code, equal codes in catalogue order.
    EXPECT_EQ(sortedBy(0), (std::vector<uint32_t>{10073, 10072, 10071}));
    EXPECT_EQ(game->weaponListKey(), 0);
    // Key 1 goes by name: ＡＡ, ＢＢ, ＣＣ.
    EXPECT_EQ(sortedBy(1), (std::vector<uint32_t>{10072, 10071, 10073}));
    // Key 2: formation size, ties in catalogue order.
    EXPECT_EQ(sortedBy(2), (std::vector<uint32_t>{10073, 10071, 10072}));
    // Key 3: formation size x price: 200, 160, 160.
    EXPECT_EQ(sortedBy(3), (std::vector<uint32_t>{10072, 10073, 10071}));
    // Descending is the exact reverse, ties included: 10073 now comes before 10072, although both
    // have the value 160.
    game->sortWeaponList(3, true);
    EXPECT_EQ(game->weaponList(), (std::vector<uint32_t>{10071, 10073, 10072}));
    EXPECT_EQ(game->weaponListKey(), 3);
    // Key 4 and unknown keys keep the order.
    EXPECT_EQ(sortedBy(4), (std::vector<uint32_t>{10071, 10073, 10072}));
    // An unknown key leaves the order alone but is still remembered.
    EXPECT_EQ(sortedBy(7), (std::vector<uint32_t>{10071, 10073, 10072}));
    EXPECT_EQ(game->weaponListKey(), 7);
}

TEST(WeaponComparators, KeysOutsideTheTableHaveNone)
{
    for (int key = 0; key < WeaponSortKeyCount; ++key) EXPECT_NE(weaponComparator(key), nullptr) << key;
    // The two values just outside the table, one at either end, give null instead of reading past
    // it.
    EXPECT_EQ(weaponComparator(-1), nullptr);
    EXPECT_EQ(weaponComparator(WeaponSortKeyCount), nullptr);
}
