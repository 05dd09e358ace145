// The developer's weapon placement dialog and the game's placement of a
// new troop: any existing unit type is offered and placed at full
// strength; a full list, impassable terrain or a taken slot refuse.
#include <windows.h>

#include <gtest/gtest.h>

#include "game/data/hexoccupancy.h"
#include "game/editors/productiondialog.h"
#include "game/editors/weaponplacedialog.h"
#include "tests/editors/unitdialogsupport.h"
#include "tests/support/msgbox.h"

using namespace unitdialogs;

namespace {

// Places troops through the developer's dialog or straight through the game, and reads the result
// back from the troop counts and the occupant of the hex. One running game serves the whole suite,
// so a troop placed by one test is still there in the next. The tests therefore compare with
// counts they take themselves, and any setting they change has to be put back. The helpers pick a
// ground unit type and a suitable hex from the loaded data, so no fixed ids or positions are
// needed. The host window is made anew for each test.
class WeaponPlaceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { game_ = new RunningGame(PhaseAction); }
    static void TearDownTestSuite()
    {
        delete game_;
        game_ = nullptr;
    }
    void SetUp() override
    {
        // ready() is false if the map did not load or the awaited phase did not come. Stopping
        // here keeps the tests from working on a game that never got going.
        ASSERT_TRUE(game_->ready());
        host.emplace(800, 600);
        ShowWindow(host->hwnd, SW_SHOW);
    }
    void TearDown() override { host.reset(); }
    VNQCGame& game() { return game_->game(); }

    // A hex with a free slot in the unit type's layer whose terrain takes
    // its movement (passable) or refuses it.
    bool findHex(const UnitTypeRecord& t, bool passable, int& col, int& row)
    {
        // The caller's own variables are the loop counters, so they stand on the hex when true is
        // returned. After false, row equals the map height and the pair is no valid hex.
        for (row = 0; row < game().mapHeight(); ++row)
            for (col = 0; col < game().mapWidth(); ++col) {
                if (game().hasUnitAt(col, row, t.layer()) || game().facilityAt(col, row)) continue;
                // A move cost of 0 means that the terrain refuses this movement type. Comparing
                // the outcome with passable lets one search serve both wishes.
                const bool moves = game().effectiveTerrain(col, row).moveCost[t.movementType] != 0;
                if (moves == passable) return true;
            }
        return false;
    }
    // Takes the first type of layer 3 with at least two members among ids 0 to 4999, skipping ids
    // without a record. With two or more, a troop placed with a single member would not pass as
    // full strength.
    const UnitTypeRecord* groundType()
    {
        for (int id = 0; id < 5000; ++id)
            if (const UnitTypeRecord* t = game().masterData().unitType(id))
                if (t->layer() == 3 && t->formationSize >= 2) return t;
        return nullptr;
    }

    static inline RunningGame* game_ = nullptr;
    std::optional<TestHostWindow> host;
};

}  // namespace

TEST_F(WeaponPlaceTest, EveryExistingUnitTypeIsOfferedAndADoubleClickPlacesAtFullStrength)
{
    const UnitTypeRecord* t = groundType();
    ASSERT_NE(t, nullptr);
    int col = 0, row = 0;
    ASSERT_TRUE(findHex(*t, true, col, row));
    int existing = 0;
    // Counts the ids from 0 to 9999 that have a record, each comparison adding 0 or 1, as the
    // number the dialog has to offer.
    for (int id = 0; id <= 9999; ++id) existing += game().masterData().unitType(id) != nullptr;
    const int before = game().usedTroopCount(0);
    VNQCWeaponPlaceDialog dialog(&*host, col, row, 0);
    size_t offered = 0;
    VNQCProductionList::RowInk ink = VNQCProductionList::InkBlack;
    int price = 0;
    std::string terrainName;
    DialogScript script("生 産", {[&](HWND d) {
                                    writeShot(d, "weapon_place");
                                    // The list, its prices and the terrain name are read inside
                                    // the script, while the dialog and its controls exist.
                                    offered = dialog.unitTypes().size();
                                    auto* list = dynamic_cast<VNQCProductionList*>(
                                        ktCWindow::fromHandle(GetDlgItem(d, VNQCWeaponPlaceDialog::CtlList)));
                                    ink = list->inkOf(t->id);
                                    price = list->priceOf(t->id);
                                    terrainName = itemText(d, VNQCWeaponPlaceDialog::CtlTerrainName);
                                    const auto& v = dialog.unitTypes();
                                    // The position of the id in unitTypes() is used as the row in
                                    // the list. The double click is posted, so this step is over
                                    // before the placement closes the dialog.
                                    doubleClickRow(d, VNQCWeaponPlaceDialog::CtlList,
                                                   static_cast<int>(std::find(v.begin(), v.end(), t->id) - v.begin()));
                                }});
    EXPECT_EQ(dialog.run(), 1);
    EXPECT_EQ(offered, static_cast<size_t>(existing));
    EXPECT_EQ(ink, VNQCProductionList::InkGrey);  // the list's drawing with an empty layer mask
    EXPECT_EQ(price, 1);
    const TerrainRecord& terrain = game().effectiveTerrain(col, row);
    // The name is a fixed array that may be filled to its last byte without a terminator, so its
    // length is bounded by the array's size.
    EXPECT_EQ(terrainName, std::string(terrain.name, strnlen(terrain.name, sizeof terrain.name)));
    EXPECT_EQ(game().usedTroopCount(0), before + 1);
    HexOccupant who{};
    // Finds the troop by its hex and layer, so the test need not know which index in the country's
    // list it was given.
    ASSERT_TRUE(game().unitAt(col, row, t->layer(), who));
    const TroopRecord& placed = game().troop(who.list, who.index);
    EXPECT_EQ(who.list, 0);
    EXPECT_EQ(placed.unitTypeId, t->id);
    // A troop has at most ten members, while fullMemberCount keeps the type's own figure: a
    // formation of 12 would give 10 here and 12 there.
    EXPECT_EQ(placed.memberCount(), std::min<int>(t->formationSize, 10));
    EXPECT_EQ(placed.strengths[0], t->durability);
    EXPECT_EQ(placed.pack, t->initialPack);
    EXPECT_EQ(placed.fuel, t->packs[t->initialPack].fuel);
    EXPECT_EQ(placed.fullMemberCount, t->formationSize);
    EXPECT_GT(placed.serial, 0);
}

// The script makes two attempts, OK with no row chosen and OK with a chosen type while the
// country's list is full, and then cancels. Each step finding the dialog open shows that the
// refusal before it did not close it.
TEST_F(WeaponPlaceTest, RefusedPlacementsAreToldAndTheDialogStaysOpen)
{
    const UnitTypeRecord* t = groundType();
    ASSERT_NE(t, nullptr);
    int col = 0, row = 0;
    ASSERT_TRUE(findHex(*t, true, col, row));
    MessageBoxInterceptor boxes(IDOK);
    const uint16_t limit = game().country(0).troopLimit;
    // The limit is set to the number of troops in use, so there is no room for even one more.
    game().country(0).troopLimit = static_cast<uint16_t>(game().usedTroopCount(0));
    VNQCWeaponPlaceDialog dialog(&*host, col, row, 0);
    int row0 = -1;
    DialogScript script("生 産", {[&](HWND d) { clickDialogItem(d, VNQCWeaponPlaceDialog::CmdOk); },
                                [&](HWND d) {
                                    const auto& v = dialog.unitTypes();
                                    row0 = static_cast<int>(std::find(v.begin(), v.end(), t->id) - v.begin());
                                    selectRow(d, VNQCWeaponPlaceDialog::CtlList, row0);
                                    clickDialogItem(d, VNQCWeaponPlaceDialog::CmdOk);  // the list is full
                                },
                                [&](HWND d) { clickDialogItem(d, VNQCWeaponPlaceDialog::CmdCancel); }});
    const int used = game().usedTroopCount(0);
    EXPECT_EQ(dialog.run(), 0);
    // Put back before the first ASSERT after the run, since a failing one leaves the test at once
    // and the shared game would keep the lowered limit.
    game().country(0).troopLimit = limit;
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, "配置する兵器を選択してください。");
    EXPECT_EQ(boxes.boxes()[1].text, "この地点に兵器を配置することができませんでした。");
    for (const CapturedBox& b : boxes.boxes()) EXPECT_EQ(b.caption, "警告");
    EXPECT_EQ(game().usedTroopCount(0), used);
}

// The game's placement itself: impassable terrain and a taken slot refuse
// without a change (over a taken slot the troop standing there would be
// lost from its hex).
TEST_F(WeaponPlaceTest, PlacementRefusesImpassableTerrainAndATakenSlot)
{
    const UnitTypeRecord* t = groundType();
    ASSERT_NE(t, nullptr);
    int col = 0, row = 0;
    const int used = game().usedTroopCount(0);
    // A map without a free hex that refuses this type simply leaves this part out.
    if (findHex(*t, false, col, row)) {
        EXPECT_FALSE(game().placeNewTroop(col, row, 0, t->id));
    }
    // A hex where a troop of country 0 stands in the ground layer.
    bool tested = false;
    for (int i = 0; i < game().troopCount(0) && !tested; ++i) {
        const TroopRecord& other = game().troop(0, i);
        const UnitTypeRecord* ot = game().masterData().unitType(other.unitTypeId);
        // The tests run in this order because the type may be null and its layer can be asked only
        // after that is ruled out. Troops inside a facility are passed over, as the case needs one
        // standing in the hex's ground layer.
        if (!VNQCGame::isTroopPresent(other) || !ot || ot->layer() != 3 || (other.flags & TroopInFacility)) continue;
        HexOccupant before{};
        if (!game().unitAt(other.col, other.row, 3, before)) continue;
        EXPECT_FALSE(game().placeNewTroop(other.col, other.row, 0, t->id));
        HexOccupant after{};
        ASSERT_TRUE(game().unitAt(other.col, other.row, 3, after));
        // List and index together name the occupant, so equal pairs show that the refused
        // placement did not replace it.
        EXPECT_EQ(after.list, before.list);
        EXPECT_EQ(after.index, before.index);
        tested = true;
    }
    // Without this the test would pass even if no troop fitted and the loop had checked nothing.
    EXPECT_TRUE(tested);
    EXPECT_FALSE(game().placeNewTroop(0, 0, 0, 30000));  // no such unit type
    EXPECT_FALSE(game().placeNewTroop(-1, 0, 0, t->id));
    // Covers all the refusals above at once: none of them may have used up a place in the
    // country's list.
    EXPECT_EQ(game().usedTroopCount(0), used);
}
