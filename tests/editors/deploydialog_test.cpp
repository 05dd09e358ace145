// The deployment of stored troops, run modally on a hex of a running game
// where country 0 may produce, over a data folder of its own: the rows it
// offers, the price it charges, the troop it places and the store it
// writes, and the refusal of a troop the funds do not cover.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/hexoccupancy.h"
#include "game/data/rulenumbers.h"
#include "game/data/sightinglayers.h"
#include "game/data/trooproster.h"
#include "game/data/storedplacement.h"
#include "game/editors/deploydialog.h"
#include "game/mapview/mapcommandhost.h"
#include "tests/editors/editortestkit.h"
#include "tests/editors/troopdetailhook.h"
#include "tests/editors/unitdialogsupport.h"
#include "tests/support/dialogscript.h"
#include "tests/support/host.h"
#include "tests/support/msgbox.h"
#include "tests/support/tempdir.h"

namespace {

using D = VNQCDeployDialog;

std::string nameOf(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

void sendClickTo(HWND dialog, int id)
{
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

class DeployTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        running.emplace(PhaseProduct);
        ASSERT_TRUE(running->ready());
        bundled_ = programFolder();
        CreateDirectoryA(folder.file("zqbmp").c_str(), nullptr);
        for (const char* picture : {"btn24x20.bmp", "btn28x20.bmp", "btn32x20.bmp", "btn68x20.bmp", "btn228x20.bmp"})
            ASSERT_TRUE(CopyFileA((bundled_ + "zqbmp\\" + picture).c_str(),
                                  folder.file(std::string("zqbmp\\") + picture).c_str(), FALSE))
                << picture;
        ASSERT_TRUE(copyTroopDetailPictures(bundled_, folder.path()));
        setDataFolderOverride(folder.path());
        game().readMyTroopFile();
        host.emplace(900, 700);
        ShowWindow(host->hwnd, SW_SHOW);
        findHex();
    }
    void TearDown() override
    {
        host.reset();
        running.reset();
        setDataFolderOverride(bundled_);
    }
    VNQCGame& game() { return running->game(); }

    // A hex where country 0 may produce, and a unit type of its troops that
    // the hex takes there.
    void findHex()
    {
        for (int c = 0; c < game().mapWidth() && !type; ++c)
            for (int r = 0; r < game().mapHeight() && !type; ++r) {
                const uint16_t mask = game().canProduceAt(c, r, 0, true, false);
                if (!mask) continue;
                for (int i = 0; i < game().troopCount(0) && !type; ++i) {
                    const UnitTypeRecord* t = game().masterData().unitType(game().troop(0, i).unitTypeId);
                    if (!t || t->price <= 0 || !(mask & (1 << t->layer()))) continue;
                    game().myTroop(0) = make("試験", *t, 1);
                    bool into = false;
                    if (game().canPlaceStoredTroop(0, c, r, static_cast<uint8_t>(mask), 0, into)) {
                        type = t;
                        col = c;
                        row = r;
                    }
                    game().clearMyTroop(0);
                }
            }
        ASSERT_NE(type, nullptr);
    }

    StoredTroop make(const char* name, const UnitTypeRecord& t, int members)
    {
        StoredTroop s{};
        s.used = 1;
        std::strncpy(s.name, name, sizeof s.name - 1);
        s.unitTypeId = t.id;
        for (int k = 0; k < members; ++k) s.strengths[k] = 10;
        s.fullMemberCount = static_cast<uint8_t>(members);
        s.fuel = 40;
        return s;
    }

    MessageBoxInterceptor boxes{IDOK};
    TempDir folder;
    std::optional<unitdialogs::RunningGame> running;
    std::optional<TestHostWindow> host;
    const UnitTypeRecord* type = nullptr;
    int col = -1, row = -1;

private:
    std::string bundled_;
};

}  // namespace

TEST_F(DeployTest, PlacesAStoredTroopForItsPriceAndWritesTheStoreOnClosing)
{
    CountryRecord& country = game().country(0);
    game().myTroop(1) = make("第二部隊", *type, 2);
    game().myTroop(4) = make("第一部隊", *type, 1);
    game().myTroop(6) = make("高価部隊", *type, 3);
    game().myTroop(1).slotPlusOne = 2;
    game().myTroop(4).slotPlusOne = 5;
    game().myTroop(6).slotPlusOne = 7;
    // Members x unit price x cost percent / 100 at level 0.
    const long long price2 = 2LL * type->price * country.costPercent / 100;
    const long long price3 = 3LL * type->price * country.costPercent / 100;
    // The funds cover the two-member troop, not the three-member one.
    country.funds = static_cast<uint32_t>(price2 + (price3 - price2) / 2);
    ASSERT_GT(price3, static_cast<long long>(country.funds));
    const uint32_t fundsBefore = country.funds;
    const int troopsBefore = game().troopCount(0);

    D dialog(&*host, col, row);
    std::vector<uint32_t> rows, byName, byNameAgain;
    std::string countLine;
    bool expensiveOff = true, cheapOn = false;
    std::vector<CapturedBox> refusal;
    DialogScript script("マイ部隊配置", {[&](HWND d) {
                            rows = dialog.rows();
                            countLine = itemText(d, D::ItemCount);
                            writeEditorShot(d, "deploy_dialog");
                            sendClickTo(d, D::ItemFirstHead + D::ColName);
                            byName = dialog.rows();
                            sendClickTo(d, D::ItemFirstHead + D::ColName);
                            byNameAgain = dialog.rows();
                            sendClickTo(d, D::ItemFirstHead + D::ColNumber);
                            // Rows by store number: 2, 5, 7.
                            unitdialogs::selectRow(d, D::ItemList, 2);
                            expensiveOff = IsWindowEnabled(GetDlgItem(d, D::ItemDeploy)) != FALSE;
                            SendMessageA(d, WM_COMMAND, MAKEWPARAM(D::ItemList, LBN_DBLCLK),
                                         reinterpret_cast<LPARAM>(GetDlgItem(d, D::ItemList)));
                            refusal = boxes.boxes();
                            unitdialogs::selectRow(d, D::ItemList, 0);
                            cheapOn = IsWindowEnabled(GetDlgItem(d, D::ItemDeploy)) != FALSE;
                            SendMessageA(d, WM_COMMAND, MAKEWPARAM(D::ItemDeploy, BN_CLICKED),
                                         reinterpret_cast<LPARAM>(GetDlgItem(d, D::ItemDeploy)));
                            if (IsWindow(d)) PostMessageA(d, WM_RBUTTONDOWN, 0, 0);
                        }});
    const int result = dialog.run();
    ASSERT_TRUE(script.finished());
    // Three troops and seven empty rows.
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), 0xFFFFu), 7);
    EXPECT_EQ(countLine, "部隊数   3/100");
    // Names in byte order: "第一" before "第二" before... ("高" 0x8D before "第" 0x91).
    ASSERT_GE(byName.size(), 3u);
    EXPECT_EQ(byName[0] & 0xFFFF, 6u);
    EXPECT_EQ(byName[1] & 0xFFFF, 4u);
    EXPECT_EQ(byName[2] & 0xFFFF, 1u);
    EXPECT_EQ(byNameAgain[9] & 0xFFFF, 6u);  // reversed: the empty rows first
    EXPECT_FALSE(expensiveOff);
    ASSERT_EQ(refusal.size(), 1u);
    EXPECT_EQ(refusal[0].text, "軍資金が足りません。");
    EXPECT_TRUE(cheapOn);
    EXPECT_EQ(result, 1);
    // The two-member troop stands on the hex, paid for, out of the store.
    EXPECT_EQ(country.funds, fundsBefore - static_cast<uint32_t>(price2));
    bool found = false;
    for (int i = 0; i < game().troopCount(0); ++i) {
        const TroopRecord& t = game().troop(0, i);
        if (t.used == 1 && nameOf(t.name, sizeof t.name) == "第二部隊") {
            found = true;
            EXPECT_EQ(t.col, col);
            EXPECT_EQ(t.row, row);
            EXPECT_EQ(t.memberCount(), 2);
            EXPECT_EQ(t.unitTypeId, type->id);
        }
    }
    EXPECT_TRUE(found);
    EXPECT_GE(game().troopCount(0), troopsBefore);
    EXPECT_EQ(game().myTroop(1).used, 0);
    // The file was written on closing: the placed troop is gone from it.
    VNQCTroopRoster check(100);
    ASSERT_TRUE(check.readFile(game().myTroopFilePath(), 100));
    EXPECT_EQ(check.entry(1).used, 0);
    EXPECT_EQ(check.entry(4).used, 1);
    EXPECT_EQ(check.entry(6).used, 1);
}

// A placed stored troop stands in the hex's own slot at once, its members
// count among those the country began with, and its sight is marked then
// unless produced troops come on later (rule 45), when they mark it as
// they come.
TEST_F(DeployTest, APlacedStoredTroopTakesTheHexsSlotCountsItsMembersAndSeesAsTheRuleSays)
{
    const struct {
        const char* what;
        int productionCount;
        bool seen;
    } cases[] = {{"troops appear at once", 0, true}, {"troops appear later", 1, false}};
    const int layer = type->layer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        game().setRule(RuleProductionCount, c.productionCount);
        ASSERT_EQ(game().rule(RuleProductionCount), c.productionCount);
        game().myTroop(3) = make("配置試験", *type, 3);
        ASSERT_NE(game().sightingLayers(), nullptr);
        for (int l = 0; l < VNQCSightingLayers::kLayers; ++l) game().sightingLayers()->clear(l);
        const uint32_t membersBefore = game().country(0).membersAtStart;
        const int index = placeStoredTroop(game(), 3, col, row, false);
        ASSERT_GE(index, 0);
        EXPECT_EQ(game().country(0).membersAtStart, membersBefore + 3);
        HexOccupant at{};
        ASSERT_TRUE(game().unitAt(col, row, layer, at)) << "the hex's own slot is empty";
        EXPECT_EQ(at.list, 0);
        EXPECT_EQ(at.index, index);
        HexOccupant waiting{};
        if (c.productionCount) { EXPECT_FALSE(game().secondUnitAt(col, row, layer, waiting)) << "among the waiting troops"; }
        EXPECT_EQ(game().sightingLayers()->isSeenOnAny(0, col, row, 0x3F), c.seen);
        EXPECT_EQ(game().myTroop(3).used, 0);
        // The hex is free again for the next case.
        game().setUnitAt(col, row, layer, 0, 0);
        game().troop(0, index) = TroopRecord{};
    }
}

TEST_F(DeployTest, DetailsOpenTheSelectedStoredTroopAndStepInTheRowOrder)
{
    game().myTroop(1) = make("第二部隊", *type, 2);
    game().myTroop(4) = make("第一部隊", *type, 1);
    game().myTroop(6) = make("高価部隊", *type, 3);
    TroopDetailsRecorder details;
    D dialog(&*host, col, row);
    bool offOnEmptyRow = false;
    DialogScript script("マイ部隊配置", {[&](HWND d) {
                            // Opened sorted by store number: 1, 4, 6, then empty rows.
                            unitdialogs::selectRow(d, D::ItemList, 5);
                            offOnEmptyRow = !IsWindowEnabled(GetDlgItem(d, D::ItemDetails));
                            sendClickTo(d, D::ItemDetails);
                            unitdialogs::selectRow(d, D::ItemList, 1);
                            sendClickTo(d, D::ItemDetails);
                            PostMessageA(d, WM_RBUTTONDOWN, 0, 0);
                        }});
    dialog.run();
    ASSERT_TRUE(script.finished());
    EXPECT_TRUE(offOnEmptyRow);
    ASSERT_EQ(details.opened().size(), 1u);
    const OpenedTroopDetails& o = details.opened()[0];
    EXPECT_EQ(o.country, VNQCTroopInfoWindow::kStoredCountry);
    EXPECT_EQ(o.index, 4);
    EXPECT_EQ(o.previous, 1);
    EXPECT_EQ(o.next, 6);
    EXPECT_EQ(o.nextAfterStep, 6);
}

TEST_F(DeployTest, ClosingWithoutAPlacementWritesNothing)
{
    game().myTroop(0) = make("待機", *type, 1);
    D dialog(&*host, col, row);
    DialogScript script("マイ部隊配置", {[&](HWND d) { PostMessageA(d, WM_CLOSE, 0, 0); }});
    EXPECT_EQ(dialog.run(), 0);
    EXPECT_EQ(GetFileAttributesA(game().myTroopFilePath().c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(game().myTroop(0).used, 1);
}

// A roster file the game could not read: the dialog closed without a
// placement leaves it as it is; a placement from troops the user has
// registered since writes them to a new file and keeps the refused one
// under a name of its own, byte for byte.
TEST_F(DeployTest, ARefusedRosterFileOutlivesTheDialog)
{
    const std::string path = game().myTroopFilePath();
    const std::vector<uint8_t> damaged = {94, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    folder.write("mytroop.dat", damaged);
    boxes.clear();
    EXPECT_FALSE(game().readMyTroopFile());
    ASSERT_EQ(boxes.boxes().size(), 1u);

    {
        D dialog(&*host, col, row);
        DialogScript script("マイ部隊配置", {[&](HWND d) { PostMessageA(d, WM_CLOSE, 0, 0); }});
        EXPECT_EQ(dialog.run(), 0);
        ASSERT_TRUE(script.finished());
    }
    EXPECT_EQ(TempDir::read(path), damaged);

    game().country(0).funds = 100000000;
    game().myTroop(2) = make("新規登録", *type, 1);
    game().myTroop(2).slotPlusOne = 3;
    game().myTroop(5) = make("残留", *type, 1);
    game().myTroop(5).slotPlusOne = 6;
    boxes.clear();
    {
        D dialog(&*host, col, row);
        DialogScript script("マイ部隊配置", {[&](HWND d) {
                                unitdialogs::selectRow(d, D::ItemList, 0);
                                sendClickTo(d, D::ItemDeploy);
                                if (IsWindow(d)) sendClickTo(d, D::ItemClose);
                            }});
        EXPECT_EQ(dialog.run(), 1);
        ASSERT_TRUE(script.finished());
    }
    EXPECT_EQ(TempDir::read(folder.file("mytroop_damaged.dat")), damaged);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("mytroop_damaged.dat"), std::string::npos) << boxes.boxes()[0].text;
    VNQCTroopRoster check(100);
    ASSERT_TRUE(check.readFile(path, 100));
    EXPECT_EQ(check.entry(2).used, 0);
    EXPECT_EQ(check.entry(5).used, 1);
    EXPECT_EQ(nameOf(check.entry(5).name, sizeof check.entry(5).name), "残留");
}
