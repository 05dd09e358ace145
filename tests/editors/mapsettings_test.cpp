// The map settings dialog and its list, run modally on a bundled map and
// driven from inside their modal loops with the messages the user's clicks,
// choices and typing send: the checks in their order with their texts, the
// alliance rules, the country-record bytes OK writes and what cancel puts
// back. "大洋の島々" (oceania) has six countries; the tests leave the sixth
// out, so that the dialog shows five: four on the first tab, one on the
// second.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/data/game.h"
#include "game/data/sjistext.h"
#include "game/data/vocabulary.h"
#include "game/editors/mapsettingsdialog.h"
#include "game/editors/mapsettingsids.h"
#include "game/editors/ruledialog.h"
#include "game/shell/setupsteps.h"
#include "tests/editors/editortestkit.h"
#include "tests/support/dialogscript.h"
#include "tests/support/gameharness.h"
#include "tests/support/host.h"
#include "tests/support/msgbox.h"

using namespace MapSettingsIds;

namespace {

// Both helpers that drive the dialog find it by this caption, and NestedDialogAction needs an
// exact match, so a changed title leaves its action waiting without ever firing.
constexpr const char* kTitle = "マップ設定変更";

// Reads the record by byte offset instead of by member name, so the tests pin the layout itself.
// The copy goes through memcpy because offsets such as 50, 154 and 166 are not multiples of four.
// T must have the width of the stored field, since nothing here checks it.
template <typename T>
T fieldAt(const CountryRecord& r, size_t offset)
{
    T v{};
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&r) + offset, sizeof v);
    return v;
}

void setText(HWND d, int id, const std::string& text) { SetDlgItemTextA(d, id, text.c_str()); }
void setNumber(HWND d, int id, long long v) { setText(d, id, std::to_string(v)); }
// The leading zero makes an empty field read as 0, where stoll would throw; "25" becomes "025" and
// still gives 25.
long long number(HWND d, int id) { return std::stoll("0" + itemText(d, id)); }
// GetDlgItem finds direct children only, so this reaches controls of the dialog itself and not
// those inside a nested page window.
void click(HWND d, int id) { clickControl(GetDlgItem(d, id)); }

// Each test calls open() first, changes game() as it needs, builds the dialog and passes run() a
// step that works the controls. The steps copy what they see into locals, because the window is
// gone once run() returns. The box interceptor stands from construction, before open(), and is
// destroyed first, being the last member.
class MapSettingsTest : public ::testing::Test {
protected:
    // fullView: the thumbnail shows the whole map. Otherwise only its top
    // left corner is drawn: under Wine the thumbnail of a 256 x 256 map
    // takes seconds, and the countries are what these tests are about.
    void open(int playMode = PlayNormal, const char* map = "oceania.dm3", bool leaveSixthOut = true, bool fullView = false)
    {
        // The harness comes first because game() reaches into it; calling game() before open()
        // would read an empty optional.
        harness.emplace(playMode);
        ASSERT_TRUE(harness->loadBundledMap(map));
        // Must follow the load, which brings in the map's own size. The minimum only shrinks: a
        // width of 256 becomes 32, while a width of 20 stays 20.
        if (!fullView) game().setMapSize(std::min(game().mapWidth(), 32), std::min(game().mapHeight(), 32));
        if (leaveSixthOut) game().country(5).control = ControlAbsent;
        // The maps give no production limit; rule 50 needs one.
        for (int c = 0; c < 8; ++c) game().country(c).productionLimit = 20;
        host.emplace(1000, 740);
    }
    VNQCGame& game() { return harness->game(); }

    // Runs a dialog with one step inside its modal loop; its result.
    int run(VNQCMapSettingsDialog& dialog, const std::function<void(HWND)>& step)
    {
        // The script has to exist before dialog.run(), which does not return until the dialog
        // closes. For the same reason the step must end with an OK that is accepted or with
        // cancel.
        DialogScript script(kTitle, {step});
        const int result = dialog.run();
        EXPECT_TRUE(script.finished());
        return result;
    }
    // The texts of the boxes an OK click shows, in order.
    std::vector<std::string> okTexts(HWND d)
    {
        // Without the clear, boxes from an earlier click would be counted with this one's.
        boxes->clear();
        // The click is sent, not posted, so it returns only after the dialog has handled it, with
        // its boxes already answered by the interceptor. The list read next is therefore complete,
        // and an empty result means that OK found nothing to report.
        click(d, kOk);
        std::vector<std::string> texts;
        for (const CapturedBox& b : boxes->boxes()) {
            EXPECT_EQ(b.caption, "注意");
            texts.push_back(b.text);
        }
        return texts;
    }

    std::optional<GameHarness> harness;
    std::optional<TestHostWindow> host;
    // Answers each captured box with IDOK, so that no box waits for a person inside a modal loop.
    std::optional<MessageBoxInterceptor> boxes{std::in_place, IDOK};
};

}  // namespace

// Control ids belong to places on the page and not to countries: on the second tab the fifth
// country uses the ids that the first country has on the first tab.
TEST_F(MapSettingsTest, FiveCountriesMakeTwoTabsAndTheirColumns)
{
    open(PlayNormal, "oceania.dm3", true, true);
    VNQCMapSettingsDialog dialog(&*host, MapSettingsNewGame);
    ASSERT_EQ(dialog.countryCount(), 5);
    std::string tab0, tab1, group4;
    bool hiddenRest = false, shownFirst = false;
    RECT client{};
    run(dialog, [&](HWND d) {
        GetClientRect(d, &client);
        HWND tabs = GetDlgItem(d, kTabs);
        char label[16] = {};
        TCITEMA t{};
        t.mask = TCIF_TEXT;
        t.pszText = label;
        t.cchTextMax = sizeof label;
        SendMessageA(tabs, TCM_GETITEMA, 0, reinterpret_cast<LPARAM>(&t));
        // Copied at once, as the next request writes its text into the same buffer.
        tab0 = label;
        SendMessageA(tabs, TCM_GETITEMA, 1, reinterpret_cast<LPARAM>(&t));
        tab1 = label;
        writeEditorShot(d, "mapsettings_tab1");
        clickTab(tabs, 1);
        // The first place on the page now shows country 4, hence PURPLE under the plain kGroup id.
        group4 = itemText(d, kGroup);
        shownFirst = IsWindowVisible(GetDlgItem(d, kName)) != 0;
        // One country fills only place 0 of this page, so places 1 and 3 stand for the unused ones
        // that must be hidden.
        hiddenRest = !IsWindowVisible(GetDlgItem(d, kName + 1)) && !IsWindowVisible(GetDlgItem(d, kGroup + 3));
        writeEditorShot(d, "mapsettings_tab2");
        click(d, kCancel);
    });
    EXPECT_EQ(client.right, 648);
    EXPECT_EQ(client.bottom, 578);
    EXPECT_EQ(tab0, "BRGY");
    EXPECT_EQ(tab1, "P");
    EXPECT_EQ(group4, "PURPLE");
    EXPECT_TRUE(shownFirst);
    EXPECT_TRUE(hiddenRest);
}

TEST_F(MapSettingsTest, TheChecksOfOkFireInTheirOrderWithTheirTexts)
{
    open();
    game().setRule(50, 1);
    const int heldByGreen = game().usedTroopCount(2);
    // The test later enters a troop limit of 1 for GREEN and expects it to be too small. With only
    // one troop held, that limit would be accepted and the sequence would shift.
    ASSERT_GT(heldByGreen, 1);
    // Set in the record because PURPLE is on the second tab and has no boxes on the page shown.
    // Its own bit 4 stays, so the mask has bits 4 and 5.
    game().country(4).allianceMask |= 1u << 5;  // allied with the country left out
    VNQCMapSettingsDialog dialog(&*host, MapSettingsNewGame);
    // Both vectors get one entry for each press of OK, which keeps them in step with the expected
    // list below.
    std::vector<std::vector<std::string>> seen;
    std::vector<bool> openAfter;
    const int result = run(dialog, [&](HWND d) {
        const auto ok = [&] {
            seen.push_back(okTexts(d));
            openAfter.push_back(IsWindowVisible(d) != 0);
        };
        // Every fault at once; each OK shows the first one left, which is
        // then mended.
        setNumber(d, kShare, number(d, kShare) + 1);
        setNumber(d, kTroopLimit + 1, 0);
        // Within 1 to 999 but below what GREEN holds, so it passes the range check and fails the
        // one after it.
        setNumber(d, kTroopLimit + 2, 1);
        setNumber(d, kProductionLimit + 3, 0);
        setNumber(d, kFunds, 9999);
        setNumber(d, kFundsCap, 100);
        ok();
        setNumber(d, kShare, number(d, kShare) - 1);
        ok();
        // PURPLE's alliance is mended in the record while the dialog is open. This works because
        // OK takes the countries that are not on the page from their records.
        game().country(4).allianceMask = 1u << 4;
        ok();
        setNumber(d, kTroopLimit + 1, game().usedTroopCount(1) + 5);
        ok();
        // Exactly the number held is enough: the next OK goes on to the production limit.
        setNumber(d, kTroopLimit + 2, heldByGreen);
        ok();
        setNumber(d, kProductionLimit + 3, 10);
        ok();
        // Now above the 9999 of funds, so only the later checks are left to fail.
        setNumber(d, kFundsCap, 10000);
        // One alliance over every country.
        for (int c = 0; c < 4; ++c)
            for (int n = 0; n < 5; ++n) presetCheck(GetDlgItem(d, kAlliance + 8 * c + n), true);
        // 0x1F is bits 0 to 4, all five countries, matching the boxes set above for the other
        // four. Those were preset without telling the dialog, because a real click that completes
        // such an alliance makes a member leave, and OK would then find an enemy.
        game().country(4).allianceMask = 0x1F;
        ok();
        // Only the box of a country with itself stays on, so each stands alone and has enemies
        // again.
        for (int c = 0; c < 4; ++c)
            for (int n = 0; n < 5; ++n) presetCheck(GetDlgItem(d, kAlliance + 8 * c + n), n == c);
        game().country(4).allianceMask = 1u << 4;
        setNumber(d, kTurnLimit, 0);
        ok();
        setNumber(d, kTurnLimit, 10);
        click(d, kDayAndNight);
        // One more than the turn limit of 10. This fault does not end the checks, so the income
        // fault is reported in the same press and two texts come out.
        setNumber(d, kCycle, 11);
        click(d, kIncomeOn);
        setNumber(d, kIncomeRate, 0);
        ok();
        setNumber(d, kIncomeRate, 101);
        ok();
        // 100 is the highest rate accepted, which leaves the night turns as the only complaint;
        // that one alone still keeps the dialog open.
        setNumber(d, kIncomeRate, 100);
        ok();
        // Below the range, and not above the turn limit, so the text changes from the comparison
        // to the range.
        setNumber(d, kCycle, 0);
        ok();
        setNumber(d, kCycle, 10);  // equal to the turn limit: accepted
        ok();
    });
    // GREEN's count appears twice in the text, as the number held and as the smallest limit
    // allowed, so the expected text is built from the loaded map.
    char held[256];
    std::snprintf(held, sizeof held, "%sは初期部隊、増援部隊で%d部隊保有しています。%d以上の部隊数を設定してください。",
                  "GREEN", heldByGreen, heldByGreen);
    const std::string nightTurns = "昼夜ターン数に最大ターン数以上の値が設定されています。";
    // One inner list for each press of OK, in order. The empty one at the end is the press that is
    // accepted.
    const std::vector<std::vector<std::string>> expected = {
        {"生産割合の設定で空陸海の合計が100になるよう設定してください。"},
        {"不参戦の陣営と同盟を結んでいます。"},
        {"部隊数制限には1～999までを指定してください。"},
        {held},
        {"生産数制限には1～999までを指定してください。"},
        {"軍資金上限には資金より大きい金額を設定してください。"},
        {"敵対国が存在していません。"},
        {"ターン制限には1～999までを指定してください。"},
        {nightTurns, "収入取得割合は１以上に設定してください。"},
        {nightTurns, "収入取得割合が１００％を超えています。"},
        {nightTurns},
        {"昼夜ターンは1～999までを設定してください。"},
        {},
    };
    EXPECT_EQ(seen, expected);
    ASSERT_EQ(openAfter.size(), expected.size());
    // The last press is left out because it closes the dialog; after every refused one the window
    // must still be visible.
    for (size_t i = 0; i + 1 < openAfter.size(); ++i) EXPECT_TRUE(openAfter[i]) << i;
    EXPECT_EQ(result, 1);
    const ScenarioHeader& header = game().scenarioHeader();
    EXPECT_EQ(header.turnLimit, 10);
    EXPECT_EQ(header.dayNightCycle(), 10);
    EXPECT_EQ(header.incomeOn, 1);
    EXPECT_EQ(header.incomeRate, 100);
}

TEST_F(MapSettingsTest, AnAlliedCountryCannotBeSetAbsent)
{
    open();
    VNQCMapSettingsDialog dialog(&*host, MapSettingsNewGame);
    LPARAM after = -1;
    bool pactLocked = false, otherAbsent = false, absentLocked = false;
    run(dialog, [&](HWND d) {
        // The alliance boxes form rows of eight: kAlliance + 8 * country + other. This is row 0,
        // column 1.
        click(d, kAlliance + 1);  // BLUE allies with RED
        // An alliance takes the place of a pact, so the pact box for the same pair is both cleared
        // and greyed.
        pactLocked = !IsWindowEnabled(GetDlgItem(d, kPact + 1)) && !itemChecked(GetDlgItem(d, kPact + 1));
        boxes->clear();
        chooseListData(d, kParticipation, kParticipationAbsent);
        // The list had already moved to the absent entry when the dialog was told, so reading it
        // again shows that the dialog set the choice back.
        after = listData(d, kParticipation);
        // GREEN has no ally: it may stay out.
        chooseListData(d, kParticipation + 2, kParticipationAbsent);
        // Read before cancel, as the choice reaches the record at once and cancel takes it back.
        otherAbsent = game().country(2).control == ControlAbsent;
        // The absent country's own name field is greyed, and so is its column in another country's
        // row: row 1, column 2 is RED with GREEN.
        absentLocked = !IsWindowEnabled(GetDlgItem(d, kName + 2)) && !IsWindowEnabled(GetDlgItem(d, kAlliance + 8 * 1 + 2));
        click(d, kCancel);
    });
    ASSERT_EQ(boxes->boxes().size(), 1u);
    EXPECT_EQ(boxes->boxes()[0].text, "同盟を結んでいる陣営は不参戦に設定できません。");
    EXPECT_EQ(boxes->boxes()[0].caption, "注意");
    EXPECT_EQ(after, kParticipationUser);
    EXPECT_TRUE(pactLocked);
    EXPECT_TRUE(otherAbsent);
    EXPECT_TRUE(absentLocked);
    EXPECT_EQ(game().country(0).control, ControlUser);     // cancel put everything back
    EXPECT_EQ(game().country(2).control, ControlComputer);
    EXPECT_EQ(game().country(0).allianceMask, 1u);
}

TEST_F(MapSettingsTest, AnAllianceOfEveryCountryMakesTheFirstOtherMemberLeave)
{
    open();
    VNQCMapSettingsDialog dialog(&*host, MapSettingsNewGame);
    // One mask for each row of boxes, with bit n for a ticked box n, so the screen can be compared
    // in the form the records use.
    uint8_t shown[4] = {};
    run(dialog, [&](HWND d) {
        for (int n : {1, 2, 3}) click(d, kAlliance + n);  // BLUE with RED, GREEN, YELLOW
        click(d, kAlliance + 4);                          // ... and PURPLE: all five
        for (int c = 0; c < 4; ++c)
            for (int n = 0; n < 8; ++n)
                if (itemChecked(GetDlgItem(d, kAlliance + 8 * c + n))) shown[c] |= 1u << n;
        // YELLOW's row alone is read again after this; the other three masks keep the state from
        // before the click.
        click(d, kAlliance + 3);  // BLUE leaves YELLOW: YELLOW stands alone
        shown[3] = 0;
        for (int n = 0; n < 8; ++n)
            if (itemChecked(GetDlgItem(d, kAlliance + 8 * 3 + n))) shown[3] |= 1u << n;
        click(d, kCancel);
    });
    // All five would be 0x1F; without RED's bit 0x02 that leaves 0x1D.
    EXPECT_EQ(shown[0], 0x1D);  // BLUE, GREEN, YELLOW, PURPLE
    EXPECT_EQ(shown[1], 0x02);  // RED, the first other member, left
    EXPECT_EQ(shown[2], 0x1D);
    EXPECT_EQ(shown[3], 0x08);
}

TEST_F(MapSettingsTest, AThreeWayAllianceOnAThreeCountryMapMakesTheFirstOtherMemberLeave)
{
    // All countries of this map take part, so the rule is tried with three of them and without an
    // absent one.
    open(PlayNormal, "ridge.dm3", false);
    VNQCMapSettingsDialog dialog(&*host, MapSettingsNewGame);
    ASSERT_EQ(dialog.countryCount(), 3);
    uint8_t masks[3] = {};
    std::string tab0;
    run(dialog, [&](HWND d) {
        click(d, kAlliance + 1);
        click(d, kAlliance + 2);
        for (int c = 0; c < 3; ++c)
            for (int n = 0; n < 8; ++n)
                if (itemChecked(GetDlgItem(d, kAlliance + 8 * c + n))) masks[c] |= 1u << n;
        writeEditorShot(d, "mapsettings_three");
        click(d, kCancel);
    });
    // The full alliance would be 0x07. Country 1 leaves, so countries 0 and 2 keep 0x05 and
    // country 1 has only its own bit.
    EXPECT_EQ(masks[0], 0x05);
    EXPECT_EQ(masks[1], 0x02);
    EXPECT_EQ(masks[2], 0x05);
}

TEST_F(MapSettingsTest, OkWritesTheCountryRecordBytes)
{
    open();
    game().setRule(50, 1);
    // Set beforehand so that the last check can tell a flag that was kept from one that OK
    // cleared.
    game().scenarioHeader().hdRosterOn = 1;
    const int held = game().usedTroopCount(1);
    int otherType = -1;
    // Looks for a named type other than the one RED already has, so that choosing it is a real
    // change. Slots can be empty, hence the null test before the name.
    for (int i = 0; i < 150; ++i) {
        const ProductionType* t = game().productionBanks().slot(i);
        if (t && t->name[0] && i != game().country(1).productionType) {
            otherType = i;
            break;
        }
    }
    ASSERT_GE(otherType, 0);
    VNQCMapSettingsDialog dialog(&*host, MapSettingsNewGame);
    std::string longName;
    for (int i = 0; i < 21; ++i) longName += "あ";  // 42 bytes for a 41-byte field
    const int result = run(dialog, [&](HWND d) {
        setText(d, kName + 1, "テスト国");
        chooseListData(d, kProductionType + 1, otherType);
        setNumber(d, kFunds + 1, 12345);
        setNumber(d, kFundsCap + 1, 67890);
        // Well above what RED holds, so the troop check lets the value through to the record.
        setNumber(d, kTroopLimit + 1, held + 100);
        setNumber(d, kProductionLimit + 1, 7);
        chooseListData(d, kLevel + 1, 3);
        chooseListData(d, kMusic + 1, 2);
        // Sent without a notification to the dialog, so the policy byte checked below shows that
        // OK reads the list itself.
        SendMessageA(GetDlgItem(d, kPolicy + 1), CB_SETCURSEL, 1, 0);
        chooseListData(d, kPreset + 1, kCustomPreset);
        // The three shares must total 100 for OK to accept them: 30 + 50 + 20. Their ids step by 8
        // from one share to the next, with the country's place added.
        setNumber(d, kShare + 1, 30);
        setNumber(d, kShare + 8 + 1, 50);
        setNumber(d, kShare + 16 + 1, 20);
        click(d, kAlliance + 8 * 1 + 2);  // RED allies with GREEN
        click(d, kPact + 8 * 1 + 3);      // and holds a pact with YELLOW
        setText(d, kName + 2, longName);
        writeEditorShot(d, "mapsettings_edited");
        click(d, kOk);
    });
    ASSERT_EQ(result, 1);
    const CountryRecord& red = game().country(1);
    EXPECT_STREQ(red.name, "テスト国");
    EXPECT_EQ(fieldAt<uint8_t>(red, 42), 1);   // policy
    EXPECT_EQ(fieldAt<uint8_t>(red, 43), 2);   // participation: computer
    // Bits 1 and 2: a country's mask contains its own bit beside its ally's.
    EXPECT_EQ(fieldAt<uint8_t>(red, 44), 0x06);  // allied with GREEN
    EXPECT_EQ(fieldAt<uint8_t>(red, 45), otherType);
    EXPECT_EQ(fieldAt<uint8_t>(red, 46), 2);   // music
    EXPECT_EQ(fieldAt<uint16_t>(red, 48), held + 100);
    // The funds entered are written twice, here and as the starting funds at offset 148.
    EXPECT_EQ(fieldAt<uint32_t>(red, 50), 12345u);
    EXPECT_EQ(fieldAt<uint16_t>(red, 112), 7);
    EXPECT_EQ(fieldAt<uint32_t>(red, 148), 12345u);  // starting funds
    EXPECT_EQ(fieldAt<uint8_t>(red, 152), 0x08);     // pact with YELLOW
    EXPECT_EQ(fieldAt<uint32_t>(red, 154), 67890u);
    EXPECT_EQ(fieldAt<uint8_t>(red, 158), kCustomPreset);
    EXPECT_EQ(fieldAt<uint8_t>(red, 159), 30);
    EXPECT_EQ(fieldAt<uint8_t>(red, 160), 50);
    EXPECT_EQ(fieldAt<uint8_t>(red, 161), 20);
    EXPECT_EQ(fieldAt<int32_t>(red, 166), 3);
    EXPECT_EQ(game().country(2).allianceMask, 0x06);
    // Only RED's bit is compared, so other pacts the map may give YELLOW do not matter.
    EXPECT_EQ(game().country(3).peaceMask & 0x02, 0x02);  // the pact is mutual
    // The chosen type is copied in full into the country's own 2534 bytes; the slot number at
    // offset 45 alone would not be enough.
    EXPECT_EQ(std::memcmp(game().countryProductionType(1), game().productionBanks().slot(otherType), 2534), 0);
    // The name is cut on a character boundary: twenty characters.
    EXPECT_EQ(std::strlen(game().country(2).name), 40u);
    // The hard-rule flag keeps what the map gave.
    EXPECT_EQ(game().scenarioHeader().hdRosterOn, 1);
}

TEST_F(MapSettingsTest, CancelPutsBackTheRecordsAndTheTypesAndKeepsTheConfirmedRules)
{
    open();
    // All eight records and types are kept, including those of countries the dialog does not show,
    // so a stray write to any of them is noticed too.
    CountryRecord before[8];
    std::vector<uint8_t> typesBefore(2534 * 8);
    for (int c = 0; c < 8; ++c) {
        before[c] = game().country(c);
        std::memcpy(typesBefore.data() + 2534 * c, game().countryProductionType(c), 2534);
    }
    // A copy, not a reference, because the rules change while the dialog is open.
    const RuleSet rulesBefore = game().currentRules();
    int otherType = -1;
    for (int i = 0; i < 150 && otherType < 0; ++i)
        if (const ProductionType* t = game().productionBanks().slot(i); t && t->name[0] && i != game().country(0).productionType)
            otherType = i;
    ASSERT_GE(otherType, 0);
    VNQCMapSettingsDialog dialog(&*host, MapSettingsNewGame);
    bool changedOnTheWay = false, rulesChanged = false;
    RuleSet confirmedRules{};
    const int result = run(dialog, [&](HWND d) {
        setText(d, kName, "変更");
        chooseListData(d, kProductionType, otherType);
        setNumber(d, kFunds + 3, 4321);
        click(d, kAlliance + 1);
        clickTab(GetDlgItem(d, kTabs), 1);  // stores the first page
        // Proves that the page really reached the records. Without it the comparison after cancel
        // would also pass if nothing had ever been written.
        changedOnTheWay = std::strcmp(game().country(0).name, "変更") == 0 && game().country(3).funds == 4321;
        // Typed after the tab change, so cancel has to cope with a page that holds input not yet
        // stored.
        setNumber(d, kFunds, 777);
        {
            // Has to exist before the click on kRules, which stays inside the rule dialog's modal
            // loop until that closes. The timer ticks within that loop, and leaving the block
            // stops it.
            NestedDialogAction rules("ルール設定", [](HWND r) {
                auto* rule = dynamic_cast<VNQCRuleDialog*>(ktCWindow::fromHandle(r));
                chooseListData(r, 1000, VNQCRuleDialog::kCustomClass);  // an editable set
                // Picks the opposite of the value shown, 0 for 1 and 1 for 0, so rule 11 changes
                // whatever the map gave.
                if (rule) clickControl(rule->choiceButton(11, rule->shownValue(11) ? 0 : 1));  // 疲労度
                clickControl(GetDlgItem(r, 1155));
            });
            click(d, kRules);
        }
        rulesChanged = game().currentRules().rules[11] != rulesBefore.rules[11];
        confirmedRules = game().currentRules();
        click(d, kCancel);
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(changedOnTheWay);
    EXPECT_TRUE(rulesChanged);
    for (int c = 0; c < 8; ++c) {
        // Compares whole records byte by byte, which also covers fields that have no control in
        // the dialog.
        EXPECT_EQ(std::memcmp(&before[c], &game().country(c), sizeof before[c]), 0) << c;
        EXPECT_EQ(std::memcmp(typesBefore.data() + 2534 * c, game().countryProductionType(c), 2534), 0) << c;
    }
    // The rule set confirmed in its dialog stays.
    EXPECT_EQ(std::memcmp(&confirmedRules, &game().currentRules(), sizeof confirmedRules), 0);
    // Together with the comparison above: the rules are the confirmed ones, and those differ from
    // the ones before the dialog.
    EXPECT_NE(game().currentRules().rules[11], rulesBefore.rules[11]);
}

TEST_F(MapSettingsTest, AFailedPageCheckKeepsTheTab)
{
    open();
    VNQCMapSettingsDialog dialog(&*host, MapSettingsNewGame);
    int tabAfterFailure = -1, tabAfterFix = -1;
    std::string groupAfterFailure;
    run(dialog, [&](HWND d) {
        HWND tabs = GetDlgItem(d, kTabs);
        setNumber(d, kTroopLimit + 1, 0);
        boxes->clear();
        // The control changes its selection before the dialog can check the page, so a refusal has
        // to put the selection back as well as keep the page.
        clickTab(tabs, 1);
        tabAfterFailure = static_cast<int>(SendMessageA(tabs, TCM_GETCURSEL, 0, 0));
        groupAfterFailure = itemText(d, kGroup + 1);
        // One more than RED holds passes both the range and the troop check, so the same click now
        // goes through.
        setNumber(d, kTroopLimit + 1, game().usedTroopCount(1) + 1);
        clickTab(tabs, 1);
        tabAfterFix = static_cast<int>(SendMessageA(tabs, TCM_GETCURSEL, 0, 0));
        click(d, kCancel);
    });
    // The boxes were cleared only before the first click, so a single box also says that the
    // second one raised none.
    ASSERT_EQ(boxes->boxes().size(), 1u);
    EXPECT_EQ(boxes->boxes()[0].text, "部隊数制限には1～999までを指定してください。");
    EXPECT_EQ(tabAfterFailure, 0);
    EXPECT_EQ(groupAfterFailure, "RED");
    EXPECT_EQ(tabAfterFix, 1);
}

TEST_F(MapSettingsTest, AMusicPreviewThatCannotOpenIsReportedAndTheDialogGoesOn)
{
    open();
    // A one-entry list naming a file that is not there; its entry carries kCustomMusicChoice as
    // item data.
    game().customBgmNames() = {"nosuchtune.mid"};
    VNQCMapSettingsDialog dialog(&*host, MapSettingsNewGame);
    bool openAfter = false;
    const int result = run(dialog, [&](HWND d) {
        ASSERT_TRUE(chooseListData(d, kMusic, kCustomMusicChoice));
        boxes->clear();
        click(d, kMusicButton);
        openAfter = IsWindowVisible(d) != 0;
        click(d, kOk);
    });
    EXPECT_TRUE(openAfter);
    ASSERT_EQ(boxes->boxes().size(), 1u);
    EXPECT_NE(boxes->boxes()[0].caption.find("nosuchtune.mid"), std::string::npos);
    EXPECT_EQ(result, 1);
    // The failed preview does not undo the choice: OK still stores it.
    EXPECT_EQ(game().country(0).anthem, kCustomMusicChoice);
}

TEST_F(MapSettingsTest, SimplePlayUsesTheSimpleRuleDialog)
{
    open(PlaySimple, "meadow.sm3", false);
    VNQCMapSettingsDialog dialog(&*host, MapSettingsNewGame);
    RECT client{}, rules{};
    bool levelAbsent = false;
    run(dialog, [&](HWND d) {
        GetClientRect(d, &client);
        // These controls are not created at all in simple play, so their ids find nothing; that is
        // more than being hidden or greyed.
        levelAbsent = GetDlgItem(d, kLevel) == nullptr && GetDlgItem(d, kPact) == nullptr;
        writeEditorShot(d, "mapsettings_simple");
        NestedDialogAction action("ルール設定", [&](HWND r) {
            GetClientRect(r, &rules);
            clickControl(GetDlgItem(r, 1156));
        });
        // Returns only after the action has closed the rule dialog, so the cancel that follows
        // meets the settings dialog free again.
        click(d, kRules);
        click(d, kCancel);
    });
    EXPECT_EQ(client.bottom, 542);
    EXPECT_TRUE(levelAbsent);
    EXPECT_EQ(rules.right, 400);
    EXPECT_EQ(rules.bottom, 170);
}

TEST_F(MapSettingsTest, ACustomMusicChoiceIsCheckedAgainstTheList)
{
    open();
    game().customBgmNames() = {"own.mid"};
    // Custom choices count from 50: 50 is entry 0 and exists, 51 would be entry 1 of a list with
    // one name. The first is copied to the country's place in the progress data, the second falls
    // back to 0 with an empty name.
    game().country(0).anthem = 50;
    game().country(1).anthem = 51;  // past the list
    copyCustomMusicChoices(game());
    EXPECT_STREQ(game().progress().customMusic[0], "own.mid");
    EXPECT_EQ(game().country(1).anthem, 0);
    EXPECT_STREQ(game().progress().customMusic[1], "");
}

TEST_F(MapSettingsTest, TheListShowsTheSettingsAndOffersTheChange)
{
    open();
    VNQCMapSettingsListDialog list(&*host, 1, 1);
    std::string participation0, participation5, funds0;
    bool absentGreyed = false;
    DialogScript script("マップ設定一覧", {[&](HWND d) {
                            participation0 = itemText(d, 1117);
                            // The list gives each country consecutive ids from a base, so 1117 + 5
                            // is the sixth country, which the dialog itself would leave out.
                            participation5 = itemText(d, 1117 + 5);
                            funds0 = itemText(d, 1141);
                            absentGreyed = !IsWindowEnabled(GetDlgItem(d, 1125 + 5));
                            writeEditorShot(d, "mapsettings_list");
                            // The change button closes the list with the same result as a plain
                            // confirmation; changeRequested() tells the two apart.
                            click(d, 1334);
                        }});
    EXPECT_EQ(list.run(), 1);
    EXPECT_TRUE(list.changeRequested());
    EXPECT_EQ(participation0, "USER");
    EXPECT_EQ(participation5, "不参戦");
    char funds[64];
    // The funds are padded to eight places, so the leading spaces are part of the expected text.
    std::snprintf(funds, sizeof funds, "%8u/%u", game().country(0).funds, game().country(0).fundsCap);
    EXPECT_EQ(funds0, funds);
    EXPECT_TRUE(absentGreyed);
}

TEST_F(MapSettingsTest, TheNewGameFlowRunsTheListThenTheDialog)
{
    open();
    game().customBgmNames() = {"own.mid"};
    game().country(2).anthem = 50;
    bool dialogSeen = false;
    {
        // Armed before the flow starts, because the settings dialog opens inside
        // runNewGameMapSettings, after the list has closed and with no chance to step in between.
        NestedDialogAction settings(kTitle, [&](HWND d) {
            dialogSeen = true;
            click(d, kOk);
        });
        DialogScript list("マップ設定一覧", {[&](HWND d) { click(d, 1334); }});
        EXPECT_TRUE(runNewGameMapSettings(&*host));
    }
    EXPECT_TRUE(dialogSeen);
    // Country 2 chose custom entry 0, so the flow must also have copied the name into that
    // country's place.
    EXPECT_STREQ(game().progress().customMusic[2], "own.mid");
    {
        // Cancel in the list abandons the start.
        DialogScript cancel("マップ設定一覧", {[&](HWND d) { click(d, 1326); }});
        EXPECT_FALSE(runNewGameMapSettings(&*host));
    }
}

TEST_F(MapSettingsTest, AUserUnitTypeWithoutAFreeScenarioIdIsLeftOutAndOkGoesOn)
{
    open();
    VNQCMasterData& master = game().masterData();
    const UnitTypeRecord* first = nullptr;
    const UnitTypeRecord* second = nullptr;
    // Finds two types with different names: the first becomes the user type, the second fills the
    // scenario ids. Were they alike, a filler could pass for the user type and the case would not
    // arise.
    for (int id = 1; id < UnitTypeIds::scenarioFirst && !second; ++id) {
        const UnitTypeRecord* t = master.unitType(id);
        if (!t) continue;
        if (!first) first = t;
        else if (std::strcmp(t->name, first->name) != 0) second = t;
    }
    ASSERT_TRUE(first && second);
    UnitTypeRecord user = *first;
    user.id = UnitTypeIds::userFirst + 1;
    user.sequence = user.id;
    ASSERT_TRUE(master.addUnitType(user));
    // Every scenario id taken by another weapon.
    std::vector<UnitTypeRecord> taken;
    // Fills the range from scenarioFirst up to but not including userFirst, so no id is left to
    // give the user type.
    for (int id = UnitTypeIds::scenarioFirst; id < UnitTypeIds::userFirst; ++id) {
        UnitTypeRecord t = *second;
        t.id = static_cast<uint16_t>(id);
        taken.push_back(t);
    }
    master.replaceScenarioUnitTypes(taken);
    auto& own = *reinterpret_cast<ProductionType*>(game().countryProductionType(0));
    own.set(user.id);
    game().country(0).productionType = 249;  // a slot no list holds: the country keeps its own type
    const int turnsBefore = game().scenarioHeader().turnLimit;
    VNQCMapSettingsDialog dialog(&*host, MapSettingsNewGame);
    std::vector<std::string> refused;
    const int result = run(dialog, [&](HWND d) {
        // A changed setting as a marker: finding it in the header afterwards shows that OK went on
        // past the type it left out.
        setNumber(d, kTurnLimit, turnsBefore + 1);
        refused = okTexts(d);
    });
    EXPECT_TRUE(refused.empty());
    ASSERT_EQ(result, 1);
    const auto& after = *reinterpret_cast<const ProductionType*>(game().countryProductionType(0));
    EXPECT_FALSE(after.has(user.id));
    // No scenario type still in the country's list may be the user type under another id.
    for (int id = UnitTypeIds::scenarioFirst; id < UnitTypeIds::userFirst; ++id)
        if (after.has(id)) { EXPECT_FALSE(game().isSameUnitType(id, user.id)) << id; }
    EXPECT_EQ(game().scenarioHeader().turnLimit, turnsBefore + 1);
    // Takes the fillers out of the master data again.
    master.replaceScenarioUnitTypes({});
}

TEST_F(MapSettingsTest, TheVictoryWindowEditsAtOnceAndCancelKeepsWhatItConfirmed)
{
    open();
    VNQCGame::VictorySetting before[kCountryCount];
    game().getVictorySettings(before);
    bool readOnlySeen = true;
    // Stands in for the victory window: it edits the settings it is handed and returns true, as a
    // confirmation. It holds references to locals of this test, so it has to be taken out before
    // they end.
    setVictoryConditionRunner([&](ktCWindow*, VNQCGame::VictorySetting (&s)[kCountryCount], bool readOnly) {
        readOnlySeen = readOnly;
        // Flipping the lowest bit gives a value that differs from the map's, whatever that was.
        s[0].conditions[0] = static_cast<uint8_t>(before[0].conditions[0] ^ 1);
        s[0].turnLimitOutcome = 2;
        return true;
    });
    const CountryRecord recordBefore = game().country(0);
    VNQCMapSettingsDialog dialog(&*host, MapSettingsNewGame);
    bool enabled = false, changed = false;
    run(dialog, [&](HWND d) {
        enabled = IsWindowEnabled(GetDlgItem(d, kVictory)) != 0;
        setText(d, kName, "変更");
        clickTab(GetDlgItem(d, kTabs), 1);  // stores the first page
        click(d, kVictory);
        // Checked while the dialog is still open: the conditions go to the record at once and do
        // not wait for OK.
        changed = game().country(0).victoryConditions[0] != before[0].conditions[0];
        click(d, kCancel);
    });
    setVictoryConditionRunner(nullptr);
    EXPECT_TRUE(enabled);
    EXPECT_FALSE(readOnlySeen);
    EXPECT_TRUE(changed);
    // The confirmed conditions stay; the name typed on the page goes back.
    VNQCGame::VictorySetting after[kCountryCount];
    game().getVictorySettings(after);
    EXPECT_EQ(after[0].conditions[0], static_cast<uint8_t>(before[0].conditions[0] ^ 1));
    EXPECT_EQ(after[0].turnLimitOutcome, 2);
    // Only country 0 was edited; the others must be the same byte for byte.
    for (int c = 1; c < kCountryCount; ++c) EXPECT_EQ(std::memcmp(&before[c], &after[c], sizeof before[c]), 0) << c;
    EXPECT_STREQ(game().country(0).name, recordBefore.name);
    EXPECT_EQ(game().country(0).funds, recordBefore.funds);
}

TEST_F(MapSettingsTest, ALockedKindLeavesOnlyTheTabsTheIncomeAndTheButtons)
{
    open();
    VNQCMapSettingsDialog dialog(&*host, MapSettingsLockedNoCancel);
    std::vector<int> enabledIds;
    run(dialog, [&](HWND d) {
        // The ids are gathered in the order of this list, so the expected vector has to follow the
        // same order.
        for (int id : std::vector<int>{kParticipation, kName, kFunds, kMusic, kPolicy, kAlliance + 1, kPact + 1, kTurnLimit,
                                       kDayOnly, kIncomeOn, kIncomeOff, kTabs, kRules, kOk, kCancel})
            if (IsWindowEnabled(GetDlgItem(d, id))) enabledIds.push_back(id);
        // Cancel is greyed in this kind, so OK is the way to end the modal loop.
        click(d, kOk);
    });
    EXPECT_EQ(enabledIds, (std::vector<int>{kIncomeOn, kIncomeOff, kTabs, kRules, kOk}));
}

TEST_F(MapSettingsTest, TheInstalledStepsAreTheListAndTheDialog)
{
    open();
    // Fills the shared setupSteps(), through which the two calls below reach the real dialogs.
    installMapSettingsSteps();
    MapSettingsListAnswer answer;
    {
        DialogScript list("マップ設定一覧", {[&](HWND d) { click(d, 1334); }});
        answer = runMapSettingsList(&*host, 1, 1);
    }
    bool settingsOk = false;
    {
        DialogScript settings(kTitle, {[&](HWND d) { click(d, kOk); }});
        settingsOk = runMapSettings(&*host, MapSettingsNewGame);
    }
    // Emptied before the checks, so that the installed steps do not carry over into other tests.
    setupSteps() = SetupSteps{};
    EXPECT_TRUE(answer.ok);
    EXPECT_TRUE(answer.details);
    EXPECT_TRUE(settingsOk);
}
