// The production dialog over a game waiting in country 0's Product phase:
// direct production with its price and its pack choice, the storage
// orders with their capacity, refusal and refunds, the limits, the list's
// inks and sorting, and the weapon-detail request.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/app.h"
#include "game/data/productiontype.h"
#include "game/data/rulenumbers.h"
#include "game/editors/armamentdialog.h"
#include "game/editors/productiondialog.h"
#include "game/shell/mainwindow.h"
#include "tests/editors/unitdialogsupport.h"
#include "tests/support/msgbox.h"

using namespace unitdialogs;

namespace {

// The caption serves two lookups: DialogScript receives it to attach its steps to the dialog, and
// FindWindowA uses it to reach the production dialog from steps that work on its popup.
constexpr const char* kCaption = "生 産";

// Builds the text expected in the storage counter, so fmtCount(5, 6) is compared as "収納数 5/6". The
// buffer is bounded by snprintf, which would cut a longer text instead of overrunning it.
std::string fmtCount(int rows, int capacity)
{
    char text[32];
    std::snprintf(text, sizeof text, "収納数 %d/%d", rows, capacity);
    return text;
}

// The tests share one running game, so SetUp copies the records a test may change and TearDown
// writes them back. Troops and stored units are not among the copies, and tests therefore take
// counts such as usedTroopCount just before the dialog runs and compare against those instead of
// fixed numbers.
class ProductionDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { game_ = new RunningGame(PhaseProduct); }
    static void TearDownTestSuite()
    {
        delete game_;
        game_ = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure here makes gtest leave out the test body, so no test works on a game
        // that did not start.
        ASSERT_TRUE(game_->ready());
        host.emplace(800, 600);
        ShowWindow(host->hwnd, SW_SHOW);
        // The application gets a pointer into the optional's own storage. It stays valid until
        // host is reset or emplaced again.
        theApp.mainWindow = &*host;
        country = game().country(0);
        rules = game().currentRules();
        // The production type is reached as raw bytes, which findHex views as a ProductionType, so
        // it is copied bytewise in the full size of that struct.
        std::memcpy(productionType, game().countryProductionType(0), sizeof productionType);
    }
    void TearDown() override
    {
        // Backwards on purpose: one unit type can be saved twice. When giveSecondPack and then
        // reprice touch the same id, the second copy already holds the added pack; the first copy
        // holds the untouched record and has to be written last to win.
        for (auto it = savedTypes.rbegin(); it != savedTypes.rend(); ++it) *game().masterData().unitType(it->first) = it->second;
        savedTypes.clear();
        game().country(0) = country;
        game().currentRules() = rules;
        std::memcpy(game().countryProductionType(0), productionType, sizeof productionType);
        // Cleared before the host is destroyed, so that the application does not keep a pointer to
        // a dead window.
        theApp.mainWindow = nullptr;
        host.reset();
    }
    VNQCGame& game() { return game_->game(); }

    // The list the dialog offers at the hex, read from the real dialog.
    std::vector<int> offeredAt(int col, int row)
    {
        // Filled by the script step while the dialog is running, since the step captures it by
        // reference. Cancel then ends the dialog, which must return 0, and nothing is ordered by
        // the lookup.
        std::vector<int> offered;
        VNQCProductionDialog dialog(&*host, col, row);
        DialogScript script(kCaption, {[&](HWND d) {
                                offered = dialog.unitTypes();
                                clickDialogItem(d, VNQCProductionDialog::CmdCancel);
                            }});
        EXPECT_EQ(dialog.run(), 0);
        return offered;
    }
    // A hex of a facility of country 0 and a unit type its list offers
    // (with several packs or one); capacity: the least storage capacity
    // wanted (0 for direct production, which needs a free slot and
    // passable terrain). The unit type is added to the country's
    // production type when the map's own does not hold it.
    bool findHex(int capacity, bool severalPacks)
    {
        const VNQCMasterData& data = game().masterData();
        auto* allowed = reinterpret_cast<ProductionType*>(game().countryProductionType(0));
        for (const FacilityRecord& f : game().facilities()) {
            // Owners are stored as country number plus one, so 1 stands for country 0.
            if (f.owner != 1) continue;
            // A bit mask with one bit for each layer: a value of 5 (binary 101) would allow layers
            // 0 and 2. Zero means that nothing can be produced at the hex.
            const uint16_t layers = game().canProduceAt(f.col, f.row, 0, true, false);
            if (!layers || game().effectiveTerrain(f.col, f.row).storage < capacity) continue;
            // A storage test needs an empty facility, because it fills the places itself and works
            // out list rows and counters from the number it put there.
            if (capacity > 0 && f.occupantCount() > 0) continue;
            for (int id = 0; id < 5000; ++id) {
                const UnitTypeRecord* t = data.unitType(id);
                // Ids without a record give null and are passed over. A formation size of 0 is
                // ruled out because the price of a partial troop is divided by the number of
                // members.
                if (!t || !t->enabled || !(t->abilities & AbilityProducible) || t->formationSize == 0) continue;
                if (t->hasSeveralPacks(data) != severalPacks || !((layers >> t->layer()) & 1)) continue;
                // Direct production puts the troop on the hex itself: its layer must be unoccupied
                // there, and a move cost of 0 marks terrain that this movement type cannot enter.
                if (capacity == 0 && (game().hasUnitAt(f.col, f.row, t->layer()) ||
                                      game().effectiveTerrain(f.col, f.row).moveCost[t->movementType] == 0))
                    continue;
                // Set before the dialog opens so that its list can include the type. The bit stays
                // set for candidates that are then rejected, and TearDown puts the whole table
                // back.
                allowed->set(id);
                const std::vector<int> offered = offeredAt(f.col, f.row);
                if (std::find(offered.begin(), offered.end(), id) == offered.end()) continue;
                col = f.col;
                row = f.row;
                unitType = id;
                return true;
            }
        }
        return false;
    }
    // A second pack like the initial one but with 7 more fuel.
    void giveSecondPack(int id)
    {
        UnitTypeRecord* t = game().masterData().unitType(id);
        // The copy is taken before the first change, as TearDown relies on it to undo both the
        // pack and its altered values.
        savedTypes.emplace_back(id, *t);
        // Uses slot 1 when the initial pack is 0, and otherwise slot 0, so the initial pack is
        // never overwritten.
        const int second = t->initialPack == 0 ? 1 : 0;
        t->packs[second] = t->packs[t->initialPack];
        t->packs[second].fuel = static_cast<uint16_t>(t->packs[t->initialPack].fuel + 7);
        t->packs[second].ammunition[0] = static_cast<uint8_t>(t->packs[second].ammunition[0] + 1);
        ASSERT_TRUE(t->hasSeveralPacks(game().masterData()));
    }
    // The unit type made to cost a round 333 for each of 5 members.
    void reprice(int id, int members, int price)
    {
        UnitTypeRecord* t = game().masterData().unitType(id);
        savedTypes.emplace_back(id, *t);
        t->formationSize = static_cast<uint8_t>(members);
        t->price = price;
    }
    // Gives the position in the dialog's current order, which is used as the list box row, so it
    // has to be asked again after a sort. For an id that is not listed the result is the number of
    // entries, one past the last row.
    static int rowOf(const VNQCProductionDialog& d, int id)
    {
        const auto& v = d.unitTypes();
        return static_cast<int>(std::find(v.begin(), v.end(), id) - v.begin());
    }
    // Goes from the window handle back to the C++ object, to ask it for prices and inks that the
    // control's text does not give. The cast yields null if the object is of another class.
    static VNQCProductionList* listOf(HWND dialog)
    {
        return dynamic_cast<VNQCProductionList*>(ktCWindow::fromHandle(GetDlgItem(dialog, VNQCProductionDialog::CtlList)));
    }

    static inline RunningGame* game_ = nullptr;
    std::optional<TestHostWindow> host;
    CountryRecord country{};
    RuleSet rules{};
    uint8_t productionType[sizeof(ProductionType)] = {};
    std::vector<std::pair<int, UnitTypeRecord>> savedTypes;
    // Written by findHex; -1 until it has succeeded.
    int col = -1, row = -1, unitType = -1;
};

}  // namespace

// 5 members at 333 and a market rate of 110 %: a whole troop costs
// max(1, 5 x 110 x 333 / 100) = 183150 / 100 = 1831; three members of it
// 1831 x 3 / 5 = 5493 / 5 = 1098. The order is made by the rules' own
// production; the new troop's pack comes from the armament change dialog.
TEST_F(ProductionDialogTest, DirectProductionChargesThePriceOfTheCountAndTakesTheChosenPack)
{
    // With storage off, an order is carried out while the dialog is open, and the new troop stands
    // on the hex when it ends.
    game().setRule(RuleStorage, 0);
    game().setRule(RuleProductionLimit, 0);
    // The map's ground units have one pack each: a second one, with other
    // fuel, is given to the unit type the test orders.
    if (!findHex(0, true)) {
        ASSERT_TRUE(findHex(0, false));
        giveSecondPack(unitType);
    }
    // Saves the type a second time when giveSecondPack has already run; the reversed restore in
    // TearDown covers that.
    reprice(unitType, 5, 333);
    game().country(0).costPercent = 110;
    game().country(0).funds = 50000;
    const UnitTypeRecord& type = *game().masterData().unitType(unitType);
    int otherPack = -1;
    // Takes the first pack that the type has besides its initial one. Choosing the initial pack
    // would prove nothing, since the troop could carry it without any choice.
    for (int p = 0; p < armamentPackCount && otherPack < 0; ++p)
        if (p != type.initialPack && type.hasPack(game().masterData(), p)) otherPack = p;
    ASSERT_GE(otherPack, 0);
    MessageBoxInterceptor boxes(IDOK);
    VNQCProductionDialog dialog(&*host, col, row);
    std::string fundsText, troopsText, rateText, armTitle;
    bool armCancel = true;
    int listedPrice = 0;
    DialogScript script(kCaption,
                        {[&](HWND d) {
                             writeShot(d, "production_direct");
                             fundsText = itemText(d, VNQCProductionDialog::CtlFunds);
                             rateText = itemText(d, VNQCProductionDialog::CtlRate);
                             selectRow(d, VNQCProductionDialog::CtlList, rowOf(dialog, unitType));
                             // Entries of the count box start at one member, so index 2 means 3
                             // and index 9 means 10. The price is read after this because it
                             // depends on the count.
                             chooseComboItem(d, VNQCProductionDialog::CtlCount, 2);  // 3 members
                             listedPrice = listOf(d)->priceOf(unitType);
                             clickDialogItem(d, VNQCProductionDialog::CmdProduce);
                         },
                         [&](HWND) {
                             // The pack choice of the new troop, in the Product phase.
                             HWND arm = GetLastActivePopup(FindWindowA("#32770", kCaption));
                             // The popup is found through its owner: #32770 is the Windows class
                             // of dialog boxes, and GetLastActivePopup returns the owned window
                             // that was active last, here the armament dialog opened by the
                             // produce button. Without such a popup it would return the production
                             // dialog itself.
                             armTitle = windowText(arm);
                             armCancel = GetDlgItem(arm, VNQCArmChangeDialog::CmdCancel) != nullptr;
                             writeShot(arm, "armament_production");
                             // The pack buttons have consecutive ids, so the pack's index is added
                             // to the first one.
                             clickDialogItem(arm, VNQCArmChangeDialog::CmdFirstPack + otherPack);
                         },
                         [&](HWND) {
                             HWND arm = GetLastActivePopup(FindWindowA("#32770", kCaption));
                             clickDialogItem(arm, VNQCArmChangeDialog::CmdAccept);
                         }});
    const int used = game().usedTroopCount(0);
    EXPECT_EQ(dialog.run(), 1);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(fundsText, "50000");
    // The rate is shown as a percentage when the market price rule is on and as dashes otherwise.
    // The price checks below expect 1098 in both cases.
    EXPECT_EQ(rateText, game().rule(RuleMarketPrices) ? "110%" : "--");
    EXPECT_EQ(listedPrice, 1098);
    EXPECT_EQ(game().country(0).funds, 50000u - 1098u);
    EXPECT_EQ(game().usedTroopCount(0), used + 1);
    // producedTroop() is -1 when nothing was made, so it is checked before being used as an index.
    ASSERT_GE(dialog.producedTroop(), 0);
    const TroopRecord& made = game().troop(0, dialog.producedTroop());
    EXPECT_EQ(made.unitTypeId, unitType);
    EXPECT_EQ(made.memberCount(), 3);
    EXPECT_EQ(made.pack, otherPack);
    // Fuel is compared as well as the pack number, because the troop must also be filled from that
    // pack. A pack added by giveSecondPack holds 7 more than the initial one, which makes a mix-up
    // visible.
    EXPECT_EQ(made.fuel, type.packs[otherPack].fuel);
    // The troop already exists when its pack is chosen, so the title can carry its name.
    EXPECT_EQ(armTitle, std::string("初期武装選択 - ") + made.name);
    EXPECT_FALSE(armCancel);  // no cancel in the Product phase
    EXPECT_EQ(game().inputFlag(), 0);
}

// A count above the members is cut to the members; a tiny price is at
// least 1: 5 x 10 x 1 / 100 = 0 gives 1, and 1 x 3 / 5 = 0 gives 1 again.
TEST_F(ProductionDialogTest, PricesTableFollowsTheCountAndNeverFallsBelowOne)
{
    game().setRule(RuleStorage, 0);
    // Any type will do here, so types with one pack are tried first and those with several
    // afterwards.
    if (!findHex(0, false) && !findHex(0, true)) GTEST_SKIP() << "no facility of country 0 offers anything";
    reprice(unitType, 5, 333);
    // Both divisions drop the remainder. One member of the 1831 troop costs 1831 / 5 = 366; a
    // count of 10 is cut to 5 and costs the full 1831. At 100 % and a price of 200 the troop costs
    // 5 x 100 x 200 / 100 = 1000, and two members of it 1000 x 2 / 5 = 400.
    struct Case {
        int rate, price, count, expected;
    } const cases[] = {{110, 333, 3, 1098}, {110, 333, 10, 1831}, {110, 333, 5, 1831}, {110, 333, 1, 366},
                       {10, 1, 3, 1},       {10, 1, 5, 1},        {100, 200, 2, 400}};
    for (const Case& c : cases) {
        game().country(0).costPercent = static_cast<uint8_t>(c.rate);
        game().masterData().unitType(unitType)->price = c.price;
        EXPECT_EQ(productionPrice(game(), 0, unitType, c.count), c.expected) << c.rate << " " << c.price << " " << c.count;
    }
}

// Storage production: the orders stay in the dialog (its own funds and
// counters) until OK; a capacity already used up refuses the order with
// its message; a withdrawal gives back exactly the order's price.
TEST_F(ProductionDialogTest, StorageOrdersHonourTheCapacityAndAreRefundedExactly)
{
    game().setRule(RuleStorage, 1);
    game().setRule(RuleProductionLimit, 0);
    // At least two places are needed, so that one troop is already stored when the last place is
    // ordered.
    if (!findHex(2, false) && !findHex(2, true)) GTEST_SKIP() << "no storing facility of country 0 offers anything";
    reprice(unitType, 5, 333);
    game().country(0).costPercent = 110;
    // Exactly two orders of three members, 2196. After one order 1098 is left, enough for a
    // second, so the refusal that follows cannot come from a lack of money.
    game().country(0).funds = 2 * 1098;
    // The test counts on six places at most: terrain with a storage of 8 would still be expected
    // to show a counter ending in /6.
    const int capacity = std::min<int>(game().effectiveTerrain(col, row).storage, 6);
    // All but one place taken by troops already stored (the rules' own
    // production into the facility).
    for (int k = 0; k + 1 < capacity; ++k) {
        // Each stored troop is a whole one at 1831. Adding that sum beforehand brings the funds
        // back to 2196 after every round, which the assertion below the loop confirms.
        game().country(0).funds += 1831;
        ASSERT_GE(game().produceTroop(col, row, 0, unitType, 5, true, -1), 0);
    }
    const uint32_t fundsBefore = game().country(0).funds;
    ASSERT_EQ(fundsBefore, 2u * 1098u);
    const int usedBefore = game().usedTroopCount(0);
    MessageBoxInterceptor boxes(IDOK);
    VNQCProductionDialog dialog(&*host, col, row);
    std::string storedCount, afterOrder, afterRefusal, afterWithdraw;
    int storedRows = 0;
    // The starting values are the opposite of what is expected, so a step that never ran cannot
    // pass the checks.
    VNQCProductionList::RowInk inkLow = VNQCProductionList::InkBlack, inkBack = VNQCProductionList::InkRed;
    int64_t fundsAfterOrder = 0, fundsAfterWithdraw = 0;
    int troopsAfterOrder = 0, troopsAfterWithdraw = 0;
    DialogScript script(
        kCaption,
        {[&](HWND d) {
             storedRows = static_cast<int>(SendDlgItemMessageA(d, VNQCProductionDialog::CtlStorage, LB_GETCOUNT, 0, 0));
             storedCount = itemText(d, VNQCProductionDialog::CtlStorageCount);
             selectRow(d, VNQCProductionDialog::CtlList, rowOf(dialog, unitType));
             chooseComboItem(d, VNQCProductionDialog::CtlCount, 2);  // 3 members
             clickDialogItem(d, VNQCProductionDialog::CmdProduce);  // ">>生産>>"
         },
         [&](HWND d) {
             writeShot(d, "production_storage");
             afterOrder = itemText(d, VNQCProductionDialog::CtlStorageCount);
             // Read from the dialog, not from the country: 2196 - 1098 = 1098 is left in its own
             // account while the game's funds are still untouched.
             fundsAfterOrder = dialog.funds();
             troopsAfterOrder = dialog.troopsInUse();
             clickDialogItem(d, VNQCProductionDialog::CmdProduce);  // the storage is full now
         },
         [&](HWND d) {
             afterRefusal = itemText(d, VNQCProductionDialog::CtlStorageCount);
             // A whole troop (1831) is more than the 1098 left: red.
             chooseComboItem(d, VNQCProductionDialog::CtlCount, 9);
             inkLow = listOf(d)->inkOf(unitType);
             // Stored troops fill rows 0 to capacity - 2, and the new order follows them in row
             // capacity - 1.
             selectRow(d, VNQCProductionDialog::CtlStorage, capacity - 1);
             clickDialogItem(d, VNQCProductionDialog::CmdWithdraw);
         },
         [&](HWND d) {
             afterWithdraw = itemText(d, VNQCProductionDialog::CtlStorageCount);
             fundsAfterWithdraw = dialog.funds();
             troopsAfterWithdraw = dialog.troopsInUse();
             inkBack = listOf(d)->inkOf(unitType);  // 2196 again: black
             // The count was left at 10 for the ink check. It goes back to 3 so that the order
             // standing at OK costs 1098 again.
             chooseComboItem(d, VNQCProductionDialog::CtlCount, 2);
             selectRow(d, VNQCProductionDialog::CtlList, rowOf(dialog, unitType));
             clickDialogItem(d, VNQCProductionDialog::CmdProduce);
         },
         [&](HWND d) { clickDialogItem(d, VNQCProductionDialog::CmdOk); }});
    EXPECT_EQ(dialog.run(), 1);
    EXPECT_EQ(storedRows, capacity - 1);
    EXPECT_EQ(storedCount, fmtCount(capacity - 1, capacity));
    EXPECT_EQ(afterOrder, fmtCount(capacity, capacity));
    EXPECT_EQ(fundsAfterOrder, 1098);
    EXPECT_EQ(troopsAfterOrder, usedBefore + 1);
    // One box in all: the refused order. The order before it, the withdrawal and the repeated
    // order must pass without a message.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "警告");
    EXPECT_EQ(boxes.boxes()[0].text, "建物の最大収納数を超えるため生産できません。");
    EXPECT_EQ(afterRefusal, fmtCount(capacity, capacity));
    EXPECT_EQ(afterWithdraw, fmtCount(capacity - 1, capacity));
    EXPECT_EQ(fundsAfterWithdraw, 2 * 1098);
    EXPECT_EQ(troopsAfterWithdraw, usedBefore);
    EXPECT_EQ(inkLow, VNQCProductionList::InkRed);
    EXPECT_EQ(inkBack, VNQCProductionList::InkBlack);
    // Nothing reached the game before OK; OK produced the one order into
    // the facility at the rules' price.
    EXPECT_EQ(game().country(0).funds, fundsBefore - 1098u);
    EXPECT_EQ(game().usedTroopCount(0), usedBefore + 1);
    const FacilityRecord* f = game().facilityAt(col, row);
    ASSERT_NE(f, nullptr);
    // The facility was empty when findHex chose it, so the capacity - 1 troops stored above and
    // this one order fill it exactly.
    EXPECT_EQ(f->occupantCount(), capacity);
}

// A country at its troop-slot limit orders nothing, in either mode; no
// row chosen asks for one; the detail button without a row asks too.
TEST_F(ProductionDialogTest, RefusalsAreToldWithTheirMessagesAndTheDialogStaysOpen)
{
    // Both modes run in one test. A mode without a fitting hex is recorded as a failure, and the
    // loop still goes on to the other.
    for (int storage = 0; storage < 2; ++storage) {
        game().setRule(RuleStorage, storage);
        game().setRule(RuleProductionLimit, 0);
        if (!findHex(storage ? 1 : 0, false) && !findHex(storage ? 1 : 0, true)) {
            ADD_FAILURE() << "no facility of country 0 offers anything, storage " << storage;
            continue;
        }
        // Ample funds together with a limit equal to the slots in use leave the limit as the
        // reason for refusing.
        game().country(0).funds = 1000000;
        game().country(0).troopLimit = static_cast<uint16_t>(game().usedTroopCount(0));
        MessageBoxInterceptor boxes(IDOK);
        VNQCProductionDialog dialog(&*host, col, row);
        bool produceEnabledWithoutRow = true, produceEnabledWithRow = false;
        DialogScript script(kCaption, {[&](HWND d) {
                                           produceEnabledWithoutRow = enabled(d, VNQCProductionDialog::CmdProduce);
                                           // The button is disabled at this point, yet the click
                                           // is expected to bring up the message asking for a
                                           // weapon. The detail click after it gives the second
                                           // box, and the refusal in the next step the third.
                                           clickDialogItem(d, VNQCProductionDialog::CmdProduce);
                                           clickDialogItem(d, VNQCProductionDialog::CmdDetail);
                                       },
                                       [&](HWND d) {
                                           selectRow(d, VNQCProductionDialog::CtlList, 0);
                                           produceEnabledWithRow = enabled(d, VNQCProductionDialog::CmdProduce);
                                           clickDialogItem(d, VNQCProductionDialog::CmdProduce);
                                       },
                                       [&](HWND d) { clickDialogItem(d, VNQCProductionDialog::CmdCancel); }});
        const uint32_t funds = game().country(0).funds;
        EXPECT_EQ(dialog.run(), 0);
        EXPECT_FALSE(produceEnabledWithoutRow);
        EXPECT_TRUE(produceEnabledWithRow);
        // Fatal, because the lines below index three boxes.
        ASSERT_EQ(boxes.boxes().size(), 3u) << storage;
        EXPECT_EQ(boxes.boxes()[0].text, "生産する兵器を選択してください。");
        EXPECT_EQ(boxes.boxes()[1].text, "詳細を表示する兵器を選択してください。");
        EXPECT_EQ(boxes.boxes()[2].text, "これ以上部隊を生産できません。");
        for (const CapturedBox& b : boxes.boxes()) EXPECT_EQ(b.caption, "警告");
        EXPECT_EQ(game().country(0).funds, funds);
        // Puts back funds and troop limit for the next round, as TearDown does so only after both.
        game().country(0) = country;
    }
}

// The price head twice: the most expensive first (by min(members, count)
// x unit price); the detail button asks the main window for the sheet of
// the chosen unit type.
TEST_F(ProductionDialogTest, PriceHeadTwiceSortsDescendingAndDetailAsksTheMainWindow)
{
    game().setRule(RuleStorage, 0);
    if (!findHex(0, false) && !findHex(0, true)) GTEST_SKIP() << "no facility of country 0 offers anything";
    VNQCProductionDialog dialog(&*host, col, row);
    std::vector<int> ascending, descending, byCategory;
    int chosen = -1;
    DialogScript script(kCaption, {[&](HWND d) {
                                       // The order before any click is kept too; it must follow
                                       // the unit types' codes, which is checked at the end.
                                       byCategory = dialog.unitTypes();
                                       clickDialogItem(d, VNQCProductionDialog::CmdSortPrice);
                                   },
                                   [&](HWND d) {
                                       ascending = dialog.unitTypes();
                                       clickDialogItem(d, VNQCProductionDialog::CmdSortPrice);
                                   },
                                   [&](HWND d) {
                                       descending = dialog.unitTypes();
                                       selectRow(d, VNQCProductionDialog::CtlList, 0);
                                       chosen = dialog.unitTypes()[0];
                                       clickDialogItem(d, VNQCProductionDialog::CmdDetail);
                                   },
                                   [&](HWND d) { clickDialogItem(d, VNQCProductionDialog::CmdCancel); }});
    EXPECT_EQ(dialog.run(), 0);
    // The expected sort key. The script leaves the count box alone, so its starting count of 10
    // applies: a type with 5 members at 333 weighs 5 x 333 = 1665, one with 12 members at 100
    // weighs 10 x 100 = 1000. The product is formed in 64 bits to keep large prices from
    // overflowing.
    auto key = [&](int id) {
        const UnitTypeRecord* t = game().masterData().unitType(id);
        return int64_t(std::min<int>(t->formationSize, 10)) * t->price;
    };
    ASSERT_FALSE(descending.empty());
    for (size_t i = 1; i < ascending.size(); ++i) EXPECT_LE(key(ascending[i - 1]), key(ascending[i]));
    // An exact mirror is required, so types with equal keys must change places as well. A stable
    // sort with the comparison turned round would leave those in their former order and fail here.
    std::vector<int> reversed(ascending.rbegin(), ascending.rend());
    EXPECT_EQ(descending, reversed);
    for (size_t i = 1; i < byCategory.size(); ++i)
        EXPECT_LE(game().masterData().unitType(byCategory[i - 1])->code, game().masterData().unitType(byCategory[i])->code);
    bool asked = false;
    // The host window records the messages it receives. The request carries the unit type in
    // wParam and may stand anywhere among them.
    for (const auto& m : host->received)
        if (m.message == WMUS_OPEN_WEAPONINFO && static_cast<int>(m.wParam) == chosen) asked = true;
    EXPECT_TRUE(asked);
}

// Storage production: "Pack選択" runs the armament change for the order's
// unit type, and OK produces the order with the pack chosen.
TEST_F(ProductionDialogTest, AnOrdersPackIsChosenBeforeOkAndTheStoredTroopCarriesIt)
{
    game().setRule(RuleStorage, 1);
    game().setRule(RuleProductionLimit, 0);
    if (!findHex(1, true)) {
        ASSERT_TRUE(findHex(1, false));
        giveSecondPack(unitType);
    }
    const UnitTypeRecord& type = *game().masterData().unitType(unitType);
    // Picks the slot by the same rule as giveSecondPack: 1 when the initial pack is 0, otherwise
    // 0. The next line confirms that a type with packs of its own has one there.
    const int other = type.initialPack == 0 ? 1 : 0;
    ASSERT_TRUE(type.hasPack(game().masterData(), other));
    game().country(0).funds = 100000;
    // Points at the game's live record, so the same pointer shows the new occupant after the
    // dialog has ended.
    const FacilityRecord* f = game().facilityAt(col, row);
    ASSERT_NE(f, nullptr);
    const int storedBefore = f->occupantCount();
    VNQCProductionDialog dialog(&*host, col, row);
    bool packBefore = true, packWithOrder = false;
    int packAfterChoice = -1;
    std::string armTitle;
    DialogScript script(kCaption,
                        {[&](HWND d) {
                             packBefore = enabled(d, VNQCProductionDialog::CmdChoosePack);
                             selectRow(d, VNQCProductionDialog::CtlList, rowOf(dialog, unitType));
                             clickDialogItem(d, VNQCProductionDialog::CmdProduce);
                         },
                         [&](HWND d) {
                             // Orders are listed after the troops already stored, so the first
                             // order's row equals their number.
                             selectRow(d, VNQCProductionDialog::CtlStorage, storedBefore);
                             packWithOrder = enabled(d, VNQCProductionDialog::CmdChoosePack);
                             clickDialogItem(d, VNQCProductionDialog::CmdChoosePack);
                         },
                         [&](HWND) {
                             HWND arm = GetLastActivePopup(FindWindowA("#32770", kCaption));
                             armTitle = windowText(arm);
                             clickDialogItem(arm, VNQCArmChangeDialog::CmdFirstPack + other);
                         },
                         [&](HWND) {
                             clickDialogItem(GetLastActivePopup(FindWindowA("#32770", kCaption)),
                                             VNQCArmChangeDialog::CmdAccept);
                         },
                         [&](HWND d) {
                             // Read while the order is still waiting in the dialog, by its row in
                             // the storage list.
                             packAfterChoice = dialog.orderPack(storedBefore);
                             clickDialogItem(d, VNQCProductionDialog::CmdOk);
                         }});
    EXPECT_EQ(dialog.run(), 1);
    EXPECT_FALSE(packBefore);
    EXPECT_TRUE(packWithOrder);
    // No name follows the title, unlike in direct production: the troop does not exist until OK.
    EXPECT_EQ(armTitle, "初期武装選択");
    EXPECT_EQ(packAfterChoice, other);
    ASSERT_EQ(f->occupantCount(), storedBefore + 1);
    const FacilitySlot* made = nullptr;
    // The list number is stored plus one, so 1 is country 0. The facility was empty before, so the
    // one troop just produced is the match.
    for (const FacilitySlot& slot : f->slots)
        if (slot.listPlusOne == 1 && game().troop(0, slot.troop).unitTypeId == unitType) made = &slot;
    ASSERT_NE(made, nullptr);
    const TroopRecord& t = game().troop(0, made->troop);
    EXPECT_EQ(t.pack, other);
    EXPECT_EQ(t.fuel, type.packs[other].fuel);
    EXPECT_TRUE(t.flags & TroopInFacility);
    // The count was not chosen, so the order takes 10 members, cut to the formation size for
    // smaller units.
    EXPECT_EQ(t.memberCount(), std::min<int>(type.formationSize, 10));
}

// The game ends while the dialog is open: it ends by itself with 0 and
// produces nothing.
TEST(ProductionDialogGameEnd, TheDialogClosesWithNothingWhenTheGameEnds)
{
    // This test ends its game and therefore starts its own instead of using the fixture's, which
    // the other tests still need. Being declared first, it is destroyed after the dialog and the
    // host window.
    RunningGame running(PhaseProduct);
    ASSERT_TRUE(running.ready());
    TestHostWindow host(800, 600);
    ShowWindow(host.hwnd, SW_SHOW);
    VNQCGame& game = running.game();
    int col = 0, row = 0;
    for (const FacilityRecord& f : game.facilities())
        if (f.owner == 1) {
            col = f.col;
            row = f.row;
            break;
        }
    VNQCProductionDialog dialog(&host, col, row);
    DialogScript script(kCaption, {[&](HWND d) {
                                       // The game is closed from inside the running dialog. The
                                       // selection and the click that follow must then have no
                                       // effect.
                                       running.harness().close();
                                       selectRow(d, VNQCProductionDialog::CtlList, 0);
                                       clickDialogItem(d, VNQCProductionDialog::CmdProduce);  // not any more
                                   }});
    EXPECT_EQ(dialog.run(), 0);
    // Shows that the step ran to its end, so the 0 above does not come from a dialog that never
    // got that far.
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(dialog.producedTroop(), -1);
}
