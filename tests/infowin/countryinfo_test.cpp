// The country information window on a running game: what the viewer may
// read of another country with and without rule 32, the state texts and
// the grey of a country out of the game, the rows of each play mode, the
// anthem choice (a custom entry is copied into the music slot, the music
// follows only a change of the current country), clicks that do nothing,
// and the close request.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/data/game.h"
#include "game/data/productiontype.h"
#include "game/data/vocabulary.h"
#include "game/infowin/countryinfowindow.h"
#include "game/shell/mainwindow.h"
#include "tests/support/gameharness.h"
#include "tests/support/host.h"
#include "tests/support/pump.h"
#include "tests/support/windowshot.h"

namespace {

// Drives a real country information window over a running game and checks it through the texts it
// logs, its combo box, its music requests and a message left in the host's queue. The fixture sets
// up one game for each play mode and picks a second country in play and, if the map leaves one, an
// absent country. A test calls open, edits the game's records directly, calls redraw and then
// looks texts up by the place where they were drawn. The log holds what painting has written, so
// changed state can be checked only after a new painting.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);

// Both numbers are passed whatever the format holds; printf ignores the surplus argument, so a
// format with one conversion works too. The conversions must be of the %lld kind, and a text over
// 63 characters is cut.
std::string fmt(const char* f, long long a, long long b = 0)
{
    char t[64];
    std::snprintf(t, sizeof t, f, a, b);
    return t;
}

class CountryInfoTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        harness = std::make_unique<GameHarness>(GetParam());
        ASSERT_TRUE(harness->loadBundledMap(simple() ? "meadow.sm3" : "strait.dm3"));
        // Control 0 marks a country that takes no part and is left as it is, because the search
        // for an absent country below relies on it.
        for (int c = 0; c < 8; ++c)
            if (game().country(c).control != 0) harness->setControl(c, c == 0 ? ControlUser : ControlComputer);
        harness->start();
        ASSERT_TRUE(harness->waitForUserPhase(0, PhaseAction));
        // Country 0 becomes the viewer, so its own numbers are open and the other countries fall
        // under rule 32.
        game().progress().viewingCountry = 0;
        for (int c = 0; c < 8; ++c)
            if (c != 0 && game().country(c).control != 0 && other < 0) other = c;
        ASSERT_GE(other, 0);
        for (int c = 0; c < 8; ++c)
            if (game().country(c).control == 0 && absent < 0) absent = c;
        host.emplace(900, 700);
        ShowWindow(host->hwnd, SW_SHOW);
    }
    void TearDown() override
    {
        // The window goes before the host it was built on and the game it reads. googletest runs
        // TearDown even after a fatal failure in SetUp, so the window may still be null here.
        if (window && IsWindow(window->hwnd)) DestroyWindow(window->hwnd);
        host.reset();
        harness.reset();
    }
    VNQCGame& game() { return harness->game(); }
    bool simple() const { return GetParam() == PlaySimple; }
    void open()
    {
        window = new VNQCCountryInfoWindow(&*host);
        // The log is attached before create because the first test counts labels straight after
        // open, without a redraw in between.
        window->setTextLog(&log);
        window->setMusicRequest([this](int track) { tracks.push_back(track); });
        ASSERT_TRUE(window->create());
    }
    void redraw()
    {
        // Old entries would still be found by cell, so they go first. SendMessage returns after
        // the window has handled the refresh, so the log is ready for reading at once.
        log.clear();
        SendMessageA(window->hwnd, WMUS_INFO_REFRESH, 0, 0);
    }
    // The last text drawn in a country's cell of a row.
    const VNQCDrawnText* cell(int country, int row)
    {
        const int x = VNQCCountryInfoWindow::columnX(country);
        const int top = VNQCCountryInfoWindow::blockTop(country, simple()) + VNQCCountryInfoWindow::row(row, simple()).valueTop;
        // The result points into the log and is invalid after the next redraw or clear.
        const VNQCDrawnText* found = nullptr;
        for (const auto& d : log)
            if (d.rect.left == x && d.rect.top == top) found = &d;
        return found;
    }
    std::string textOf(int country, int row)
    {
        const VNQCDrawnText* d = cell(country, row);
        // The marker tells a cell that was never drawn from one drawn with an empty text.
        return d ? d->text : "<none>";
    }
    void click(int x, int y) { SendMessageA(window->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }

    std::unique_ptr<GameHarness> harness;
    std::optional<TestHostWindow> host;
    VNQCCountryInfoWindow* window = nullptr;
    VNQCTextLog log;
    std::vector<int> tracks;
    // Both stay -1 until a country is found; absent may remain so on a map that uses all eight.
    int other = -1, absent = -1;
};

TEST_P(CountryInfoTest, NumbersByDisclosureStatesAndRows)
{
    // The value read under the named constant is put back under the number 32 at the end, so the
    // two must mean the same rule.
    const int rule32 = game().rule(RuleOpenSideInformation);
    game().setRule(32, 0);
    open();
    const CountryRecord& own = game().country(0);
    const CountryRecord& them = game().country(other);
    // Labels in both blocks, by play mode.
    int labels = 0, tune = 0;
    for (const auto& d : log) {
        if (d.text == "保有部隊数") ++labels;
        if (d.text == " チューン ") ++tune;
    }
    // Countries stand in blocks of four and a label is drawn once for each block, so eight
    // countries give 2.
    EXPECT_EQ(labels, 2);
    EXPECT_EQ(tune, simple() ? 0 : 2);
    redraw();
    using W = VNQCCountryInfoWindow;
    EXPECT_EQ(textOf(0, W::RowName), std::string(own.name));
    EXPECT_EQ(textOf(0, W::RowPlayer), "ＵＳＥＲ");
    EXPECT_EQ(textOf(other, W::RowPlayer), "ＣＯＭＰ");
    EXPECT_EQ(textOf(0, W::RowState), "健　　在");
    // With funds of 1200 and a ceiling of 5000 this is four spaces, "1200/5000" and four more
    // spaces; the padding is part of the comparison.
    EXPECT_EQ(textOf(0, W::RowFunds), fmt("%8lld/%-8lld", own.funds, own.fundsCap));
    EXPECT_EQ(textOf(0, W::RowIncome), fmt("%9lld", game().countryIncome(0)));
    EXPECT_EQ(textOf(0, W::RowFacilities), fmt("%9lld", game().countFacilitiesOwned(0)));
    EXPECT_EQ(textOf(0, W::RowTroops), fmt("%4lld/%-4lld", game().usedTroopCount(0), own.troopLimit));
    // Another country's numbers are hidden; its ceiling and limit are not.
    EXPECT_EQ(textOf(other, W::RowFunds), fmt("????????" "/%-8lld", them.fundsCap));
    EXPECT_EQ(textOf(other, W::RowIncome), "?????????");
    EXPECT_EQ(textOf(other, W::RowFacilities), "?????????");
    EXPECT_EQ(textOf(other, W::RowTroops), fmt("????" "/%-4lld", them.troopLimit));
    const auto* type = reinterpret_cast<const ProductionType*>(game().countryProductionType(other));
    // The name may fill its field without a terminating zero, so its length is bounded by the
    // field size.
    EXPECT_EQ(textOf(other, W::RowProduction), std::string(type->name, strnlen(type->name, sizeof type->name)));
    if (!simple()) {
        EXPECT_EQ(textOf(other, W::RowLevel), difficultyName(them.level));
    }
    if (absent >= 0) {
        EXPECT_EQ(textOf(absent, W::RowName), "<none>") << "an absent country shows nothing";
    }
    pumpFor(200);
    writeWindowShot(window->hwnd, simple() ? "countryinfo_simple" : "countryinfo");

    // Rule 32 on: every number is shown.
    game().setRule(32, 1);
    redraw();
    EXPECT_EQ(textOf(other, W::RowFunds), fmt("%8lld/%-8lld", them.funds, them.fundsCap));
    EXPECT_EQ(textOf(other, W::RowIncome), fmt("%9lld", game().countryIncome(other)));
    game().setRule(32, rule32);

    // Out of the game: "滅　　亡", grey from the state on; defeated "敗　　北".
    CountryRecord& c = game().country(other);
    // c refers to the live record, so a full copy is kept and written back at the end.
    const CountryRecord saved = c;
    c.inPlay = 2;
    c.victoryState = 0;
    redraw();
    ASSERT_NE(cell(other, W::RowState), nullptr);
    EXPECT_EQ(cell(other, W::RowState)->text, "滅　　亡");
    EXPECT_EQ(cell(other, W::RowState)->colour, kGrey);
    EXPECT_EQ(cell(other, W::RowTroops)->colour, kGrey);
    EXPECT_EQ(cell(other, W::RowName)->colour, kWhite) << "the name stays white";
    // inPlay is still 2, so the change from fallen to defeated comes from victoryState alone.
    c.victoryState = 150;
    redraw();
    EXPECT_EQ(textOf(other, W::RowState), "敗　　北");
    c.inPlay = 1;
    c.victoryState = 5;
    redraw();
    EXPECT_EQ(textOf(other, W::RowState), "勝　　利");
    EXPECT_EQ(cell(other, W::RowState)->colour, kWhite);
    c = saved;
}

TEST_P(CountryInfoTest, AnthemChoiceAndClicksThatDoNothing)
{
    game().customBgmNames() = {"march_a.mid", "march_b.mid"};
    open();
    using W = VNQCCountryInfoWindow;
    // The top of the anthem row in the first block is written out here instead of being taken from
    // the window's layout functions.
    const int top = simple() ? 193 : 214;
    // Outside the anthem cells: nothing opens.
    click(50, top + 5);
    EXPECT_EQ(window->choosingFor(), -1);
    EXPECT_FALSE(IsWindowVisible(window->combo()->hwnd));
    if (absent >= 0) {
        const int pitch = simple() ? 236 : 278;
        // The second block lies one pitch lower: country 5 in normal mode is clicked at y = 214 +
        // 278 + 5 = 497.
        click(W::columnX(absent) + 10, top + pitch * (absent / 4) + 5);
        EXPECT_EQ(window->choosingFor(), -1) << "an absent country has no anthem to choose";
    }
    // Country 0's cell opens the list at the cell.
    click(W::columnX(0) + 10, top + 5);
    ASSERT_EQ(window->choosingFor(), 0);
    EXPECT_TRUE(IsWindowVisible(window->combo()->hwnd));
    RECT r{};
    GetWindowRect(window->combo()->hwnd, &r);
    POINT p{r.left, r.top};
    ScreenToClient(window->hwnd, &p);
    EXPECT_EQ(p.x, W::columnX(0));
    EXPECT_EQ(p.y, top);
    // The second custom entry (data 51).
    const int count = static_cast<int>(SendMessageA(window->combo()->hwnd, CB_GETCOUNT, 0, 0));
    // The entry is found by its item data, so its position in the list does not matter.
    int item = -1;
    for (int i = 0; i < count; ++i)
        if (SendMessageA(window->combo()->hwnd, CB_GETITEMDATA, i, 0) == 51) item = i;
    ASSERT_GE(item, 0);
    // CB_SETCURSEL sends no notification to the parent, so the closing of the list is reported by
    // hand below.
    SendMessageA(window->combo()->hwnd, CB_SETCURSEL, item, 0);
    // With the log emptied here, the new anthem text found later must come from the choice itself,
    // without a refresh.
    log.clear();
    SendMessageA(window->hwnd, WM_COMMAND, MAKEWPARAM(W::kComboId, CBN_CLOSEUP),
                 reinterpret_cast<LPARAM>(window->combo()->hwnd));
    EXPECT_EQ(game().country(0).anthem, 51);
    EXPECT_STREQ(game().progress().customMusic[0], "march_b.mid");
    EXPECT_EQ(window->choosingFor(), -1);
    EXPECT_FALSE(IsWindowVisible(window->combo()->hwnd));
    EXPECT_EQ(textOf(0, W::RowAnthem), "march_b.mid");
    // Music is requested only for the current country, so the single track expected next depends
    // on this.
    ASSERT_EQ(game().progress().currentCountry, 0);
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0], 1) << "the current country's track";
    // The same entry again: nothing changes, no music.
    click(W::columnX(0) + 10, top + 5);
    SendMessageA(window->combo()->hwnd, CB_SETCURSEL, item, 0);
    SendMessageA(window->hwnd, WM_COMMAND, MAKEWPARAM(W::kComboId, CBN_CLOSEUP),
                 reinterpret_cast<LPARAM>(window->combo()->hwnd));
    EXPECT_EQ(tracks.size(), 1u);

    // Enter and Escape are swallowed; a right click asks the main window.
    SendMessageA(window->hwnd, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(IsWindow(window->hwnd));
    SendMessageA(window->hwnd, WM_RBUTTONDOWN, 0, MAKELPARAM(300, 300));
    MSG msg{};
    // The request is found in the host's queue, so it must be posted, not sent. The window itself
    // stays open until someone acts on it.
    EXPECT_TRUE(PeekMessageA(&msg, host->hwnd, WMUS_CLOSE_COUNTRYINFO, WMUS_CLOSE_COUNTRYINFO, PM_REMOVE));
    EXPECT_TRUE(IsWindow(window->hwnd));
}

INSTANTIATE_TEST_SUITE_P(PlayModes, CountryInfoTest, ::testing::Values(PlaySimple, PlayNormal));

}  // namespace
