// The action history: entries made from troops, the exact export lines,
// the side file and its refusal of malformed files.
#include "tests/data/troopfixture.h"

#include "game/data/battlepair.h"
#include "game/data/rulenumbers.h"

#include <string>
#include <vector>

namespace {

// Gives every test a running map with three user countries under fog of war, so that an exported
// line depends on who views it. Tests add entries through the game's history and compare the
// formatted line of the latest one.
class History : public TroopFixture {
protected:
    void SetUp() override
    {
        TroopFixture::SetUp();
        for (int n = 0; n < 3; ++n) {
            // Countries 0 to 2 take part. Country 0 gets no sight marks below, so what it sees of
            // others is unknown to it.
            game->country(n).control = ControlUser;
            game->country(n).inPlay = 1;
        }
        // Fog of war: country 1 sees everything, country 2 only column 9
        // (and its own troops).
        game->progress().turn = 7;
        game->setMapSize(16, 16);
        game->createSightLayers();
        game->setRule(RuleFogOfWar, 1);
        // The layers exist only after createSightLayers, so the call above must come first.
        VNQCSightingLayers& sight = *game->sightingLayers();
        for (int row = 0; row < 16; ++row) {
            for (int col = 0; col < 16; ++col) sight.setSeen(1, col, row, 0);
            sight.setSeen(2, 9, row, 0);
        }
        const auto& terrain = data().terrain();
        // Keeps the first terrain of each sort: category above 12 for a facility, 12 or below for
        // a plain one. The plain one must have a name, as the expected lines print it.
        for (size_t i = 0; i < terrain.size(); ++i) {
            if (terrain[i].category > 12 && facility < 0) facility = static_cast<int>(i);
            if (terrain[i].category <= 12 && plain < 0 && terrain[i].name[0]) plain = static_cast<int>(i);
        }
        ASSERT_GE(facility, 0);
        ASSERT_GE(plain, 0);
    }
    // Formats the entry as the viewer country would read it.
    std::string line(const HistoryEntry& e, int viewer) const
    {
        std::string s;
        game->formatHistoryCsvLine(e, s, viewer);
        return s;
    }
    std::string terrainName(int t) { return data().terrain()[t].name; }
    // Needs at least one entry: with a count of 0 the index would wrap round to a huge number.
    const HistoryEntry& last() const { return *game->historyEntry(game->historyCount() - 1); }
    // A troop named name in list at (col, row).
    int named(int list, const char* name, int col, int row, int type = kTank)
    {
        const int i = place(list, type, col, row);
        std::strcpy(game->troop(list, i).name, name);
        return i;
    }
    static std::string hex(const std::string& s)
    {
        std::string out;
        char b[4];
        // The bytes are read as unsigned, since a negative char would print as more than two
        // digits.
        for (unsigned char c : s) {
            std::snprintf(b, sizeof b, "%02x", c);
            out += b;
        }
        return out;
    }

    int facility = -1;
    int plain = -1;
};

}  // namespace

TEST_F(History, AnEntryFromATroopCarriesItsPartyAndSight)
{
    const int a = named(2, "Alpha", 3, 12);
    VNQCActionHistory& h = game->history();
    // An adder returns the number of entries after the addition.
    EXPECT_EQ(h.addProductionDone(2, a), 1u);
    const HistoryEntry& e = last();
    EXPECT_EQ(e.kind, HistProductionDone);
    EXPECT_EQ(e.turn, 7);
    EXPECT_EQ(e.col, 3);
    EXPECT_EQ(e.row, 12);
    EXPECT_EQ(e.side0, 2);
    // One bit per country, so country 2 is 1 << 2.
    EXPECT_EQ(e.countryMask, 0x04);
    EXPECT_STREQ(e.name0, "Alpha");
    EXPECT_EQ(e.unitType0, kTank);
    EXPECT_EQ(e.seenBy0, 0x06);  // country 1 sees all, country 2 its own
    // The export starts with the turn, then column.row, each three digits.
    EXPECT_EQ(line(e, 2), "007,003.012,生産完了,[G]Alpha,");
    // Country 0 has no bit in seenBy0, so the name is replaced, while time and place stay.
    EXPECT_EQ(line(e, 0), "007,003.012,生産完了,Unknwon,");
    EXPECT_EQ(line(e, 1), "007,003.012,生産完了,[G]Alpha,");

    // Column 9 is the one column that country 2 can see, so a troop of another side shows up for
    // it.
    const int civil = named(8, "Bus", 9, 1);
    h.addDisband(8, civil);
    EXPECT_EQ(last().countryMask, 0);  // the civil side sets no bit
    EXPECT_EQ(last().seenBy0, 0x06);
    EXPECT_EQ(line(last(), 2), "007,009.001,部隊解散,[民]Bus,");

    const int missile = named(101, "Dart", 9, 2);
    h.addFuelOut(101, missile);
    EXPECT_EQ(last().side0, 1);  // a reserve list counts for its country
    EXPECT_EQ(line(last(), 1), "007,009.002,燃料切れ,[R]Dart,燃料残 0");
}

TEST_F(History, GoldenLinesOfEveryAdder)
{
    VNQCActionHistory& h = game->history();
    const int t = named(0, "Tank", 4, 5);
    const std::string own = "[B]Tank";
    // Facility owners are numbered one higher than countries: owner 2 is country 1, RED, and 0 is
    // neutral.
    const std::string fac = std::string("RED") + terrainName(facility);
    const std::string neutral = std::string("中立") + terrainName(facility);
    // The adder is wrapped in a function so that it runs in the loop below, where the count can be
    // checked around it.
    struct Case {
        std::function<void()> add;
        std::string expected;
    };
    // Where a line shows a change, the adder often takes the old value as an argument and reads
    // the new one from the troop: a repair from 25 ends at the troop's 40. Restoring to the
    // maximum of 80 counts as finished, and 60 as under way; destruction is finished at 0. Pack
    // numbers are printed one higher than they are passed, and two equal ones mean that no change
    // was possible. A count of -1 marks a failed merge or split.
    const Case cases[] = {
        {[&] { h.addProductionDone(0, t); }, "生産完了," + own + ","},
        {[&] { h.addRestoration(0, t, 80, 50, 80, 2, facility); }, "修復完了," + own + "," + fac + "耐久度 50 → 80"},
        {[&] { h.addRestoration(0, t, 60, 50, 80, 2, facility); }, "修復実行," + own + "," + fac + "耐久度 50 → 60"},
        {[&] { h.addTransform(0, t, kVtol); }, "変形完了," + own + " → " + own + ","},
        {[&] { h.addOccupation(0, t, 0, 3, 0, facility); },
         "占領完了," + own + "," + neutral + " → BLUE" + terrainName(facility)},
        {[&] { h.addOccupation(0, t, 2, 3, 2, facility); }, "占領実行," + own + "," + fac + " 3 → 2"},
        {[&] { h.addSupply(0, t, true); }, "補給完了," + own + ","},
        {[&] { h.addSupply(0, t, false); }, "補給不可," + own + ",軍資金不足"},
        {[&] { h.addReplenish(0, t, 2); }, "補充完了," + own + ",機数 2 → 4"},
        {[&] { h.addPackChange(0, t, 1, 0); }, "交換完了," + own + ",PACK1 → PACK2"},
        {[&] { h.addPackChange(0, t, 2, 2); }, "交換不可," + own + ","},
        {[&] { h.addMerge(0, t, 3); }, "合流完了," + own + ",合流後機数 4  合流元残機数 3"},
        {[&] { h.addMerge(0, t, -1); }, "合流失敗," + own + ","},
        {[&] { h.addSplit(0, t, 2); }, "分散完了," + own + ",分散後機数 4  分散元残機数 2"},
        {[&] { h.addSplit(0, t, -1); }, "分散失敗," + own + ","},
        {[&] { h.addCampSetUp(0, t); }, "設営完了," + own + ","},
        {[&] { h.addBridgeBuilt(0, t); }, "架橋完了," + own + ","},
        {[&] { h.addDestruction(0, t, 0, 30, 2, facility); }, "破壊完了," + own + "," + fac + "耐久度 30 → 0"},
        {[&] { h.addDestruction(0, t, 10, 30, 2, facility); }, "破壊実行," + own + "," + fac + "耐久度 30 → 10"},
        {[&] { h.addJamming(0, t); }, "妨害開始," + own + ","},
        {[&] { h.addMineSweeping(0, t, 4, 5, true); }, "機雷掃海," + own + ",掃海完了"},
        {[&] { h.addMineSweeping(0, t, 4, 5, false); }, "機雷掃海," + own + ",未確認"},
        {[&] { h.addDisband(0, t); }, "部隊解散," + own + ","},
        {[&] { h.addSeaMineHit(0, t, 4, 5, 4, 2, 40, 20); }, "機雷作動," + own + ", 4 →  2"},
        {[&] { h.addLandMineHit(0, t, 4, 5, 4, 3, 40, 30); }, "地雷作動," + own + ", 4 →  3"},
        {[&] { h.addCrash(0, t); }, "燃料切れ," + own + ",墜落"},
        {[&] { h.addFuelOut(0, t); }, "燃料切れ," + own + ",燃料残 0"},
        {[&] { h.addReinforcement(0, t); }, "増援登場," + own + ","},
        {[&] { h.addRepair(0, t, 25); }, "修理完了," + own + ",耐久度 25 → 40"},
        {[&] { h.addRoadBuilt(0, t, 3, 5); }, "道路施設," + own + ",  3.  5 →   4.  5"},
        {[&] { h.addReinforcing(0, t, 70, 60, 90, 2, facility); }, "補強実行," + own + "," + fac + "耐久度 60 → 70"},
        {[&] { h.addMineClearing(0, t, 4, 5, true); }, "地雷除去," + own + ",除去完了"},
        {[&] { h.addTransportDone(0, t, 0, t, 4, 4, 5); }, "輸送完了," + own + "," + own + " 4"},
        {[&] { h.addBaseBuilt(0, t); }, "基地完了," + own + ","},
    };
    for (const Case& c : cases) {
        const uint32_t before = game->historyCount();
        c.add();
        // One call must make exactly one entry, or last() below would look at the wrong one.
        ASSERT_EQ(game->historyCount(), before + 1);
        EXPECT_EQ(line(last(), 0), "007,004.005," + c.expected);
    }
    // The restoration names the facility's owner among the concerned countries.
    h.addRestoration(0, t, 80, 50, 80, 2, facility);
    // Owner 2 is country 1, so bits 0 and 1 are set.
    EXPECT_EQ(last().countryMask, 0x03);
    EXPECT_EQ(last().side1, 80);
}

TEST_F(History, GoldenLinesOfBattlesMissilesAndGroundAttacks)
{
    HistoryEntry e{};
    e.turn = 12;
    e.col = 10;
    e.row = 20;
    e.side0 = 0;
    e.side1 = 1;
    std::strcpy(e.name0, "Atk");
    std::strcpy(e.name1, "Def");
    e.values = 3 | (4 << 8) | (1 << 16) | (2 << 24);  // attacker 4 → 3, defender 2 → 1

    e.kind = HistBattle;
    // Country 5 is neither party and has no sight bit, so both names are hidden while the counts
    // stay readable.
    EXPECT_EQ(line(e, 5), "012,010.020,戦闘発生,Unknwon vs Unknwon,Unknwon 4 →  3  Unknwon 2 →  1");
    EXPECT_EQ(line(e, 0), "012,010.020,戦闘発生,[B]Atk vs Unknwon,[B]Atk 4 →  3  Unknwon 2 →  1");
    // Lets country 0 see the defender. Its own troop needs no such bit, as the line above shows.
    e.seenBy1 = 0x01;
    e.oneSided = 1;
    // A strength pair keeps the earlier value in the high byte: 0x3C is 60 and 0x50 is 80. A zero
    // word prints no strengths.
    e.values2 = 0x3C500000;  // defender's strength 60 → 80 shown, attacker's word zero
    EXPECT_EQ(line(e, 0), "012,010.020,戦闘発生,[B]Atk → [R]Def,[R]Def 2 →  1 (60 → 80)");
    e.kind = HistMisfire;
    // The time and place take 12 bytes. Four double-byte characters and the comma make the 9 that
    // follow.
    EXPECT_EQ(line(e, 0).substr(12, 9), "誤射発生,");
    e.kind = HistSelfDestruct;
    e.oneSided = 0;
    e.values2 = 0x00000A00;  // attacker's 10 → 0
    EXPECT_EQ(line(e, 0), "012,010.020,自爆　　,[B]Atk -> [R]Def,[B]Atk 4 →  3 (10 →  0)  [R]Def 2 →  1");

    HistoryEntry m{};
    m.kind = HistMissileLaunch;
    m.turn = 3;
    m.side0 = 8;
    // For a launch by a facility the low byte is its terrain and the high byte its owner. Owner 3
    // is country 2, GREEN.
    m.unitType0 = static_cast<uint16_t>(facility | (3 << 8));
    m.unitType1 = static_cast<uint16_t>(plain);
    // The target position is kept as text in name1. Its comma is printed as a dot, so that it does
    // not start a new column in the export.
    std::strcpy(m.name1, " 12, 34");
    m.values = 5;
    const std::string expected = "003,000.000,ﾐｻｲﾙ発射,GREEN" + terrainName(facility) + " → " + terrainName(plain) +
                                 " 12. 34,残ミサイル数 5";
    EXPECT_EQ(line(m, 0), expected);
    // The Shift-JIS bytes of the label and the arrow, as written into the export file.
    EXPECT_EQ(hex(line(m, 0)).substr(24, 18), "d0bbb2d994ad8ecb2c");
    EXPECT_NE(hex(line(m, 0)).find("2081a820"), std::string::npos);

    HistoryEntry g = m;
    g.kind = HistGroundAttack;
    g.side0 = 0;
    std::strcpy(g.name0, "Gun");
    // The low byte is the count afterwards and the next one the count before: 3 → 2. Nothing is
    // known of the target's losses, hence the question marks.
    g.values = 2 | (3 << 8);
    EXPECT_EQ(line(g, 0), "003,000.000,地上攻撃,[B]Gun → " + terrainName(plain) + " 12. 34,[B]Gun  3 →  2  Unknwon? → ?");
    g.kind = HistGroundMisfire;
    EXPECT_EQ(line(g, 0).substr(12, 9), "誤射発生,");

    HistoryEntry odd{};
    // A kind without a label still gives a well-formed line with its columns empty.
    odd.kind = 33;
    EXPECT_EQ(line(odd, 0), "000,000.000,,");
    odd.kind = HistProductionStart;
    odd.side0 = 0;
    EXPECT_EQ(line(odd, 0), "000,000.000,生産開始,[B],");
}

TEST_F(History, TheBlockGrowsInStepsOfAThousandKeepingEveryEntry)
{
    VNQCActionHistory h;
    HistoryEntry e{};
    for (uint32_t i = 0; i < 1000; ++i) {
        e.turn = static_cast<uint16_t>(i);
        // Exactly 1000 entries fill the first block without making it grow; the next one brings
        // the second thousand.
        h.append(e);
    }
    EXPECT_EQ(h.capacity(), 1000u);
    e.turn = 1000;
    EXPECT_EQ(h.append(e), 1001u);
    EXPECT_EQ(h.capacity(), 2000u);
    // The turn numbers were set to the index, so an entry lost or moved while growing would show.
    for (uint32_t i = 0; i <= 1000; ++i) ASSERT_EQ(h.entry(i).turn, i);
    // Later steps grow by half again, still a multiple of a thousand.
    while (h.count() < 3001) h.append(e);
    EXPECT_EQ(h.capacity() % 1000, 0u);
    // Half again on 2000 is 3000, too small for the 3001st entry, so there must have been a
    // further step.
    EXPECT_GE(h.capacity(), 4000u);
    // Empties the history but keeps the block for new entries.
    h.reset();
    EXPECT_EQ(h.count(), 0u);
    EXPECT_GE(h.capacity(), 4000u);
}

TEST_F(History, SideFileRoundTripAndRefusals)
{
    TempDataFolder folder;
    const std::string path = folder.file("game.hst");
    VNQCActionHistory& h = game->history();
    const int t = named(1, "Kilo", 9, 9);
    h.addPackChange(1, t, 2, 1);
    h.addRoadBuilt(1, t, 8, 9);
    ASSERT_TRUE(h.writeSideFile(path));
    const std::vector<uint8_t> bytes = readWholeFile(path);
    // The header is two 32-bit numbers, entry size and count, followed by the entries of 96 bytes.
    ASSERT_EQ(bytes.size(), 8u + 2 * 96);
    EXPECT_EQ(bytes[0], 96);
    EXPECT_EQ(bytes[4], 2);

    VNQCActionHistory back;
    ASSERT_TRUE(back.readSideFile(path));
    ASSERT_EQ(back.count(), 2u);
    // Loading two entries still makes a block of a full thousand.
    EXPECT_EQ(back.capacity(), 1000u);
    EXPECT_EQ(std::memcmp(&back.entry(0), &h.entry(0), 96), 0);
    EXPECT_EQ(std::memcmp(&back.entry(1), &h.entry(1), 96), 0);

    // Shorter stored entries load with zero tails.
    std::string old(8, '\0');
    // Describes one entry of 80 bytes. Those 80 must load unchanged, and the fields behind them,
    // seenBy0 and values2 among them, must be 0.
    const uint32_t header[2] = {80, 1};
    std::memcpy(old.data(), header, 8);
    old.append(reinterpret_cast<const char*>(&h.entry(0)), 80);
    back.load(reinterpret_cast<const uint8_t*>(old.data()), old.size());
    ASSERT_EQ(back.count(), 1u);
    EXPECT_EQ(std::memcmp(&back.entry(0), &h.entry(0), 80), 0);
    EXPECT_EQ(back.entry(0).seenBy0, 0);
    EXPECT_EQ(back.entry(0).values2, 0u);

    struct Bad {
        const char* what;
        uint32_t size, count;
        size_t bodyBytes;
    };
    // The stated size times the count must match the bytes that follow: 5 entries of 96 need 480,
    // but 192 are there. 0x80000000 x 2 is 0 in 32-bit arithmetic, so a product that wraps would
    // hide the mismatch.
    const Bad bads[] = {
        {"count beyond the data", 96, 5, 96 * 2}, {"bytes left over", 96, 1, 100},
        {"zero entry size", 0, 3, 0},             {"huge count", 96, 0xFFFFFFFF, 96},
        {"huge entry size", 0x80000000, 2, 96},
    };
    for (const Bad& b : bads) {
        SCOPED_TRACE(b.what);
        std::string file(8, '\0');
        const uint32_t head[2] = {b.size, b.count};
        std::memcpy(file.data(), head, 8);
        file.append(b.bodyBytes, '\x01');
        ASSERT_TRUE(replaceFileContents(path, file));
        // Reading a missing file succeeds and empties the history, so each round starts the same.
        ASSERT_TRUE(back.readSideFile(folder.file("none.hst")));  // missing: empty
        EXPECT_EQ(back.count(), 0u);
        // This entry is the witness: a refused file must leave it in place.
        back.append(h.entry(1));
        EXPECT_FALSE(back.readSideFile(path));
        ASSERT_EQ(back.count(), 1u);  // kept as it was
        EXPECT_EQ(std::memcmp(&back.entry(0), &h.entry(1), 96), 0);
    }
    // Shorter than the header itself.
    ASSERT_TRUE(replaceFileContents(path, std::string(5, '\0')));
    EXPECT_FALSE(back.readSideFile(path));

    // Count 0: an empty history without a block.
    ASSERT_TRUE(replaceFileContents(path, std::string(8, '\0')));
    EXPECT_TRUE(back.readSideFile(path));
    EXPECT_EQ(back.count(), 0u);
    // A loaded empty history gives up the block it had, unlike reset.
    EXPECT_EQ(back.capacity(), 0u);
}

TEST_F(History, ACrashAtTurnEndIsRecorded)
{
    const int plane = named(3, "Wing", 2, 2, kFighter);
    // Too little to keep the fighter in the air through the fuel step at the end of the turn.
    game->troop(3, plane).fuel = 1;
    game->consumeAirborneFuel(3);
    ASSERT_EQ(game->historyCount(), 1u);
    EXPECT_EQ(line(last(), 3), "007,002.002,燃料切れ,[Y]Wing,墜落");
}

TEST_F(History, BattlesGroundAttacksAndLaunchesFromThePair)
{
    VNQCActionHistory& h = game->history();
    const int atk = named(0, "Atk", 9, 3, kFighter);
    const int def = named(1, "Def", 4, 5, kCarrier);
    BattlePair p;
    // The last two lists are member strengths before and after. The attacker goes from 10, 10 to
    // 10, 0 and so from two members to one, while the single defender drops from 100 to 60 and
    // stays.
    p.side[0] = {0, static_cast<int16_t>(atk), 0, kFighter, 9, 3, {10, 10}, {10, 0}};
    p.side[1] = {1, static_cast<int16_t>(def), 1, kCarrier, 4, 5, {100}, {60}};
    p.aimedTarget = 1;

    h.addBattle(p, false, false);
    const HistoryEntry& e = last();
    EXPECT_EQ(e.kind, HistBattle);
    EXPECT_EQ(e.countryMask, 0x03);
    EXPECT_EQ(e.seenBy0, 0x07);  // own, all-seeing 1, column-9 2
    EXPECT_EQ(e.seenBy1, 0x03);  // its own and the aiming attacker
    // From the low byte up: attacker 1 after and 2 before, defender 1 after and 1 before.
    EXPECT_EQ(e.values, 0x01010201u);
    EXPECT_EQ(e.values2, 0x643C0000u);  // only the single-member defender's strengths
    // A battle is placed at the defender's hex (4,5), not at the attacker's (9,3).
    EXPECT_EQ(line(e, 0), "007,004.005,戦闘発生,[B]Atk vs [R]Def,[B]Atk 2 →  1  [R]Def 1 →  1 (100 → 60)");

    // Hit by the spread of an area attack it did not see: the attacker is
    // not concerned and does not see the defender.
    p.aimedTarget = 0;
    h.addBattle(p, true, false);
    EXPECT_EQ(last().countryMask, 0x02);
    EXPECT_EQ(last().oneSided, 1);
    EXPECT_EQ(line(last(), 0), "007,004.005,戦闘発生,[B]Atk → Unknwon,Unknwon 1 →  1 (100 → 60)");
    h.addBattle(p, false, true);
    EXPECT_EQ(line(last(), 1), "007,004.005,誤射発生,[B]Atk vs [R]Def,[B]Atk 2 →  1  [R]Def 1 →  1 (100 → 60)");

    p.aimedTarget = 1;
    h.addSelfDestruct(p);
    EXPECT_EQ(line(last(), 0), "007,004.005,自爆　　,[B]Atk -> [R]Def,[B]Atk 2 →  1  [R]Def 1 →  1 (100 → 60)");

    // A ground attack on a plain hex, then on one with a facility of RED.
    game->hexCell(6, 7).terrainType = static_cast<uint8_t>(plain);
    // A position target packs the hex into the index as column + row x 256, here 6 + 7 x 256 =
    // 1798.
    p.side[1] = {BattlePairSide::kPositionTarget, 6 + 7 * 256, BattlePairSide::kPositionTarget, 0, 6, 7};
    h.addGroundAttack(p, false);
    EXPECT_EQ(last().side1, 0);
    EXPECT_EQ(line(last(), 0),
              "007,009.003,地上攻撃,[B]Atk → " + terrainName(plain) + "  6.  7,[B]Atk  2 →  1  Unknwon? → ?");
    FacilityRecord launcher{};
    launcher.terrainType = static_cast<uint8_t>(facility);
    launcher.col = 2;
    launcher.row = 3;
    launcher.owner = 3;
    launcher.missilesLeft = 4;
    FacilityRecord target = launcher;
    target.col = 6;
    target.row = 7;
    target.owner = 2;
    game->facilities() = {launcher, target};
    // The facility index on a hex counts from one, and 0 means none, so 2 is the second record.
    game->hexOccupancy(6, 7).facilityIndex = 2;
    h.addGroundAttack(p, true);
    EXPECT_EQ(last().side1, 8);
    EXPECT_EQ(line(last(), 3), "007,009.003,誤射発生,Unknwon → RED" + terrainName(facility) +
                                   "  6.  7,Unknwon  2 →  1  Unknwon? → ?");

    // Launches by a troop (the slot's ammunition left) and by a facility.
    game->hexOccupancy(6, 7).facilityIndex = 0;
    // The last argument of the call below selects slot 1, so its 3 rounds are the missiles left.
    game->troop(0, atk).ammunition[1] = 3;
    h.addMissileLaunch(0, atk, 6, 7, 1);
    EXPECT_EQ(line(last(), 0), "007,009.003,ﾐｻｲﾙ発射,[B]Atk → " + terrainName(plain) + "  6.  7,残ミサイル数 3");
    h.addMissileLaunch(VNQCActionHistory::kFacilityLauncher, 0, 6, 7, 0);
    // Here the second argument counts from zero: record 0 belongs to owner 3, which is country 2
    // and bit 0x04.
    EXPECT_EQ(last().countryMask, 0x04);
    EXPECT_EQ(line(last(), 1),
              "007,002.003,ﾐｻｲﾙ発射,GREEN" + terrainName(facility) + " → " + terrainName(plain) + "  6.  7,残ミサイル数 4");
    const uint32_t before = game->historyCount();
    // Index 5 lies beyond the two facilities, so the call must add nothing.
    h.addMissileLaunch(VNQCActionHistory::kFacilityLauncher, 5, 6, 7, 0);  // no such facility
    EXPECT_EQ(game->historyCount(), before);
}

TEST_F(History, TheSideFileIsNamedAfterTheSave)
{
    // The third character from the end is replaced, by h or, with the flag set, by i. That is why
    // game.sgc3 keeps its s. A name shorter than three characters gives an empty path.
    EXPECT_EQ(historySideFilePath("C:\\save\\game.gc3", false), "C:\\save\\game.hc3");
    EXPECT_EQ(historySideFilePath("game.ss3", true), "game.is3");
    EXPECT_EQ(historySideFilePath("game.sgc3", false), "game.shc3");
    EXPECT_EQ(historySideFilePath("ab", false), "");
    EXPECT_EQ(game->historySidePath("war.gc3"), "war.hc3");
}
