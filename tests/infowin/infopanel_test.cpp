// The information panel in a running game of each play mode: the texts of
// the troop, hex and country painters at the places and in the colours the
// panel's layout gives them, its buttons' requests and its HQ map.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/dc.h"
#include "game/data/game.h"
#include "tests/infowin/drawntextcheck.h"
#include "game/data/vocabulary.h"
#include "game/infowin/infopanel.h"
#include "game/infowin/troopinfowindow.h"
#include "game/shell/bitmapbutton.h"
#include "game/shell/mainwindowmessages.h"
#include "tests/support/gameharness.h"
#include "tests/support/host.h"
#include "tests/support/pump.h"

namespace {

// The high byte 0x02 is the one PALETTERGB sets. The log keeps the colour with that byte, so a
// plain RGB value would not compare equal.
constexpr COLORREF kWhite = 0x02000000 | RGB(255, 255, 255);
constexpr COLORREF kRed = 0x02000000 | RGB(255, 0, 0);
constexpr COLORREF kOrange = 0x02000000 | RGB(255, 160, 64);
constexpr COLORREF kCyan = 0x02000000 | RGB(0, 255, 255);

// strnlen stops at the end of the field, so a name that fills it without a terminating zero is
// still read within bounds.
std::string terrainName(const TerrainRecord& t) { return std::string(t.name, strnlen(t.name, sizeof(t.name))); }

bool sameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The text drawn into rect, if one was.
std::optional<VNQCDrawnText> textAt(const VNQCTextLog& log, RECT rect)
{
    // The search starts at the newest entry, so where a place was drawn more than once the last
    // text counts.
    for (auto it = log.rbegin(); it != log.rend(); ++it)
        if (sameRect(it->rect, rect)) return *it;
    return std::nullopt;
}

std::string textIn(const VNQCTextLog& log, RECT rect)
{
    auto t = textAt(log, rect);
    return t ? t->text : "<none>";
}

// Writes the host window's client area as a BMP when VNQ_SCREENSHOT_DIR is set.
void screenshot(HWND window, const std::string& name)
{
    const char* dir = std::getenv("VNQ_SCREENSHOT_DIR");
    if (!dir || !*dir) return;
    RECT r{};
    GetClientRect(window, &r);
    const int w = r.right, h = r.bottom;
    HDC screen = GetDC(window);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // The positive height gives rows from the bottom up, the order a BMP file expects, so the bits
    // can be written as they are.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, screen, 0, 0, SRCCOPY);
    GdiFlush();
    // Rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes of colour, rounded up
    // to 16.
    const int stride = (w * 3 + 3) & ~3;
    BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + stride * h), 0,
                          0, sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
    const std::string path = std::string(dir) + "\\" + name + ".bmp";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(&file, sizeof(file), 1, f);
        std::fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, f);
        std::fwrite(bits, stride * h, 1, f);
        std::fclose(f);
    }
    // The bitmap has to leave the DC before it can be deleted.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(window, screen);
}

// Drives the information panel by window messages in a started game and checks what it logs as
// drawn, which requests reach the host window and what the panel says it shows. Setup picks an own
// troop, an enemy troop, an owned facility and an empty hex, and the cases use these as their
// subjects. The cases share one game per play mode, so a case that alters a record or the progress
// puts it back for the next.
class InfoPanelTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        harness = std::make_unique<GameHarness>(GetParam());
        // Simple play has maps of its own.
        ASSERT_TRUE(harness->loadBundledMap(GetParam() == PlaySimple ? "meadow.sm3" : "strait.dm3"));
        for (int c = 0; c < 8; ++c)
            if (game().country(c).control != 0) harness->setControl(c, c == 0 ? ControlUser : ControlComputer);
        // The panel's options are set before the game starts and the panel is created.
        game().options().set(OptFixedInfoPanel, 1);
        game().options().set(OptLeftInfoPanel, 0);
        harness->start();
        ASSERT_TRUE(harness->waitForUserPhase(0, PhaseAction));
        host.emplace(700, 720);
        ShowWindow(host->hwnd, SW_SHOW);
        panel = new VNQCInfoPanelWindow(&*host);
        ASSERT_TRUE(panel->create()) << GetLastError() << " host " << host->hwnd;
        // The panel asks for the map view through this callback, which hands out the fixture's own
        // view. The fixture outlives the panel, so the captured pointer stays valid.
        panel->setViewAreaSource([this](VNQCInfoPanelWindow::ViewArea& v) {
            v = view;
            return true;
        });
        panel->setTextLog(&log);
        SendMessageA(panel->hwnd, WMUS_PANEL_GAME_START, 0, 0);
        findSubjects();
    }
    void TearDown() override
    {
        // The panel is destroyed before its host and the game. IsWindow guards against a panel
        // that has already gone together with its window.
        if (panel && IsWindow(panel->hwnd)) DestroyWindow(panel->hwnd);
        host.reset();
        harness.reset();
    }
    VNQCGame& game() { return harness->game(); }
    int mode() const { return GetParam(); }
    bool simple() const { return mode() == PlaySimple; }

    void findSubjects()
    {
        // List 0 is the viewer's own and lists 1 to 7 can be enemies; list 8 is walked too but is
        // not taken as an enemy. Absent troops and those carried by others are passed over, and
        // the first match of each sort is kept.
        for (int list = 0; list < 9; ++list)
            for (int i = 0; i < game().troopCount(list); ++i) {
                const TroopRecord& t = game().troop(list, i);
                if (!VNQCGame::isTroopPresent(t) || (t.flags & TroopCarried)) continue;
                if (list == 0 && ownList < 0) ownList = 0, ownIndex = i;
                if (list != 0 && list < 8 && enemyList < 0 && game().isEnemy(0, list)) enemyList = list, enemyIndex = i;
            }
        for (const FacilityRecord& f : game().facilities())
            if (f.hasOwner()) {
                facility = &f;
                break;
            }
        std::vector<HexOccupant> occupants;
        // The scan goes row by row. The inner break leaves one row, and the test on emptyColumn
        // then ends the outer loop.
        for (int row = 0; row < game().mapHeight() && emptyColumn < 0; ++row)
            for (int col = 0; col < game().mapWidth(); ++col) {
                occupants.clear();
                if (game().unitsAt(col, row, occupants) == 0 && !game().facilityAt(col, row)) {
                    emptyColumn = col, emptyRow = row;
                    break;
                }
            }
        // The cases use these values as indexes and pointers without checking them again, so a map
        // that lacks one of the subjects has to stop here.
        ASSERT_GE(ownList, 0);
        ASSERT_GE(enemyList, 0);
        ASSERT_NE(facility, nullptr);
        ASSERT_GE(emptyColumn, 0);
    }

    // The troop sheet's texts that every play mode shows, exactly.
    void expectTroopSheet(int list, int index)
    {
        // Clearing the log first makes sure that a text found below comes from this sheet and not
        // from an earlier one at the same place.
        log.clear();
        SendMessageA(panel->hwnd, WMUS_PANEL_TROOP, list, index);
        const TroopRecord& t = game().troop(list, index);
        const UnitTypeRecord& type = *game().masterData().unitType(t.unitTypeId);
        // In simple play the upper part of the sheet sits 16 pixels higher; the weapon list below
        // moves by 8.
        const int s = simple() ? -16 : 0;
        auto name = textAt(log, {12, 272 + s, 204, 284 + s});
        ASSERT_TRUE(name);
        EXPECT_EQ(name->text, std::string(t.name));
        // A troop with a stored id above 0 has its name in cyan, others in white.
        EXPECT_EQ(name->colour, t.storedTroopId > 0 ? kCyan : kWhite);
        EXPECT_EQ(textIn(log, {32, 292 + s, 128, 304 + s}), unitTypeName(type.code));
        EXPECT_EQ(textIn(log, {172, 292 + s, 184, 304 + s}), fmt("%2d", t.memberCount()));
        EXPECT_EQ(textIn(log, {184, 292 + s, 202, 304 + s}), fmt("/%2d", t.formationSize(type)));
        EXPECT_EQ(textIn(log, {108, 312 + s, 126, 324 + s}), fmt("%3d", t.fuel));
        // The full fuel and the move depend on the pack the troop carries now, not on the unit
        // type alone.
        EXPECT_EQ(textIn(log, {126, 312 + s, 150, 324 + s}), fmt("/%3d", type.packs[t.pack].fuel));
        EXPECT_EQ(textIn(log, {138, 332 + s, 150, 344 + s}), fmt("%2d", type.packs[t.pack].normalMove));
        EXPECT_EQ(textIn(log, {29, 372 + s, 41, 384 + s}), fmt("%2d", type.durability));
        if (simple()) {
            EXPECT_FALSE(textAt(log, {190, 312, 202, 324}));  // no fatigue in simple play
        } else {
            // With the fatigue rule off the place is still drawn, but with dashes.
            EXPECT_EQ(textIn(log, {190, 312, 202, 324}), game().rule(RuleFatigue) ? fmt("%2d", t.fatigue) : "--");
        }
        for (int i = 0; i < 10; ++i) {
            if (!t.strengths[i]) continue;
            // Members stand five to a row, 31 pixels apart, with rows 20 pixels apart. Outside
            // simple play, member 7 has its cell at x = 49 + 62 = 111 and y = 348 + 20 = 368, so
            // its number starts at (128, 372).
            const int x = 49 + 31 * (i % 5), y = 348 + s + 20 * (i / 5);
            EXPECT_EQ(textIn(log, {x + 17, y + 4, x + 29, y + 16}), fmt("%2d", t.strengths[i])) << "member " << i;
        }
        for (int i = 0; i < 5; ++i) {
            if (!type.hasWeapon(i)) continue;
            // A missing weapon leaves its line free: the line follows the slot number, not the
            // count of weapons found.
            const int y = (simple() ? 432 : 440) + 16 * i;
            EXPECT_EQ(textIn(log, {12, y, 108, y + 12}),
                      std::string(type.weapons[i].name, strnlen(type.weapons[i].name, sizeof(type.weapons[i].name))));
            EXPECT_EQ(textIn(log, {188, y, 200, y + 12}), fmt("%2d", t.ammunition[i]));
        }
        EXPECT_EQ(panel->shownList(), list);
        EXPECT_EQ(panel->shownTroop(), index);
    }

    // The cases, run one after the other on one game of the play mode.
    void ShowsTheSelectedTroopEnemyTroopEmptyHexAndFacility();
    void MemberCountTurnsRedAndOrangeByTheFullCount();
    void EvasionLineOnlyForTheTroopsOwnHexWhenAsked();
    void ComputerTurnSummaryErasesTheSheets();
    void LayerButtonsAskTheMainWindowAndDrawTypeChangesOnce();
    void ButtonsSayWhatTheySwitch();
    void TroopHotSpotOpensTheShownTroopsDetails();
    void HiddenFundsAndPriceOfAnotherViewer();
    void FacilityWithoutMaximumDurabilityDrawsNoBar();
    void DragStopsAtTheMapEdges();

    std::unique_ptr<GameHarness> harness;
    std::optional<TestHostWindow> host;
    VNQCInfoPanelWindow* panel = nullptr;  // deletes itself with its window
    VNQCTextLog log;
    VNQCInfoPanelWindow::ViewArea view{0, 0, 20, 15};
    // -1 means not found yet; findSubjects relies on it to keep the first match.
    int ownList = -1, ownIndex = -1, enemyList = -1, enemyIndex = -1;
    const FacilityRecord* facility = nullptr;
    int emptyColumn = -1, emptyRow = -1;
};

void InfoPanelTest::ShowsTheSelectedTroopEnemyTroopEmptyHexAndFacility()
{
    expectTroopSheet(ownList, ownIndex);
    expectTroopSheet(enemyList, enemyIndex);

    const bool strategic = mode() == PlayStrategic;
    // The empty hex: terrain name (with the road mark), no income, place.
    log.clear();
    SendMessageA(panel->hwnd, WMUS_PANEL_HEX, emptyColumn, emptyRow);
    const TerrainRecord& plain = game().effectiveTerrain(emptyColumn, emptyRow);
    EXPECT_EQ(textIn(log, {40, 552, 136, 564}),
              terrainName(plain) + (game().hexCell(emptyColumn, emptyRow).roadMask ? "（道路）" : ""));
    EXPECT_EQ(textIn(log, {176, 552, 200, 564}), " --");
    // The coordinates are drawn at a different place in each play mode, and the facility check
    // below uses the same one.
    const RECT place = strategic ? RECT{40, 652, 112, 664} : simple() ? RECT{56, 612, 128, 624} : RECT{56, 652, 128, 664};
    EXPECT_EQ(textIn(log, place), fmt("X:%03d，Y:%03d", emptyColumn, emptyRow));
    // With layered sight there is one dash for each of the six layers, otherwise a single dash.
    EXPECT_EQ(textIn(log, {104, 572, 170, 584}), game().rule(RuleFogOfWar) ? (game().rule(RuleLayeredSight) ? "-/-/-/-/-/-" : "-") : "-");

    // The facility: its owner's colour initial, income, sight, place.
    log.clear();
    SendMessageA(panel->hwnd, WMUS_PANEL_HEX, facility->col, facility->row);
    const TerrainRecord& building = game().effectiveTerrain(facility->col, facility->row);
    // The owner is marked by the first byte of its colour name, in brackets after the terrain
    // name.
    EXPECT_EQ(textIn(log, {40, 552, 136, 564}),
              terrainName(building) + "(" + std::string(1, sideColourName(facility->ownerCountry())[0]) + ")");
    const bool income = game().scenarioHeader().incomeOn != 0;
    // A facility that is not usable shows an income of 0, while a scenario without income shows
    // dashes for it.
    EXPECT_EQ(textIn(log, {176, 552, 200, 564}),
              income ? fmt("%4d", facility->isUsable() ? building.income : 0) : std::string(" --"));
    EXPECT_EQ(textIn(log, place), fmt("X:%03d，Y:%03d", facility->col, facility->row));
    // The stock is drawn in strategic play and only for terrain that does not supply others
    // itself.
    if (strategic && building.suppliesValue <= 0) {
        EXPECT_EQ(textIn(log, {160, 652, 202, 664}), fmt("%3d/%3d", facility->stock, building.suppliesCapacity));
    }
    if (!simple() && building.occupationDurability > 0) {
        EXPECT_EQ(textIn(log, {76, 612, 118, 624}),
                  game().rule(RuleOccupationDurability) ? fmt("%3d/%3d", facility->captureDurability, building.occupationDurability)
                                 : std::string("---/---"));
    }

    // The summary: turn of the turn limit.
    log.clear();
    SendMessageA(panel->hwnd, WMUS_PANEL_SUMMARY, 0, 0);
    // The summary sits 26 pixels higher in simple play.
    const int dt = simple() ? -26 : 0;
    EXPECT_EQ(textIn(log, {52, 206 + dt, 94, 218 + dt}),
              fmt("%03d/%03d", harness->progress().turn, game().scenarioHeader().turnLimit));

    // One picture per mode: the troop and the facility hex together.
    SendMessageA(panel->hwnd, WMUS_PANEL_TROOP, ownList, ownIndex);
    SendMessageA(panel->hwnd, WMUS_PANEL_HEX, facility->col, facility->row);
    // Pumping messages lets pending paints finish before the window is copied.
    pumpFor(200);
    screenshot(panel->hwnd, fmt("infopanel_mode%d", mode()));
}

void InfoPanelTest::MemberCountTurnsRedAndOrangeByTheFullCount()
{
    TroopRecord& t = game().troop(ownList, ownIndex);
    const UnitTypeRecord& type = *game().masterData().unitType(t.unitTypeId);
    // The whole record is kept, since the loop overwrites all ten strengths and later cases use
    // the same troop.
    const TroopRecord saved = t;
    const int full = t.formationSize(type);
    struct Case {
        int live;
        COLORREF colour;
    };
    // More than half of the full count is white, half is orange and a quarter is red. A full count
    // of 10 gives the cases 6, 5 and 2. Below 4 a quarter rounds down to 0, so the red case is
    // left out.
    std::vector<Case> cases = {{full / 2 + 1, kWhite}, {full / 2, kOrange}};
    if (full / 4 >= 1) cases.push_back({full / 4, kRed});
    const int s = simple() ? -16 : 0;
    for (const Case& c : cases) {
        // The member count follows from the strengths, so the first c.live members get full
        // durability and the rest get none.
        for (int i = 0; i < 10; ++i) t.strengths[i] = i < c.live ? type.durability : 0;
        if (t.memberCount() != c.live) continue;  // formation too small for the case
        log.clear();
        SendMessageA(panel->hwnd, WMUS_PANEL_TROOP, ownList, ownIndex);
        auto members = textAt(log, {172, 292 + s, 184, 304 + s});
        ASSERT_TRUE(members);
        EXPECT_EQ(members->text, fmt("%2d", c.live));
        EXPECT_EQ(members->colour, c.colour) << c.live << " of " << full;
    }
    t = saved;
}

void InfoPanelTest::EvasionLineOnlyForTheTroopsOwnHexWhenAsked()
{
    const TroopRecord& t = game().troop(ownList, ownIndex);
    const UnitTypeRecord& type = *game().masterData().unitType(t.unitTypeId);
    SendMessageA(panel->hwnd, WMUS_PANEL_TROOP, ownList, ownIndex);
    SendMessageA(panel->hwnd, WMUS_PANEL_HEX, emptyColumn, emptyRow);
    // Cleared after the hex was shown, so a line found or missing below is due to the evasion
    // message alone.
    log.clear();
    // With 1 the line appears only if the shown hex is the troop's own; with 0 it appears for
    // another hex as well.
    SendMessageA(panel->hwnd, WMUS_PANEL_EVASION, 1, 0);
    EXPECT_FALSE(textAt(log, {104, 592, 176, 604}));
    SendMessageA(panel->hwnd, WMUS_PANEL_EVASION, 0, 0);
    EXPECT_EQ(textIn(log, {104, 592, 176, 604}), movementTypeName(type.movementType));
    const TerrainRecord& there = game().effectiveTerrain(emptyColumn, emptyRow);
    // The evasion byte is read as signed, so a stored 0xF6 means -10 and is drawn as "-10%".
    EXPECT_EQ(textIn(log, {176, 592, 200, 604}),
              fmt("%3d%%", static_cast<int>(static_cast<int8_t>(there.evasion[type.movementType]))));
    SendMessageA(panel->hwnd, WMUS_PANEL_HEX, t.col, t.row);
    log.clear();
    SendMessageA(panel->hwnd, WMUS_PANEL_EVASION, 1, 0);
    EXPECT_EQ(textIn(log, {104, 592, 176, 604}), movementTypeName(type.movementType));
}

void InfoPanelTest::ComputerTurnSummaryErasesTheSheets()
{
    SendMessageA(panel->hwnd, WMUS_PANEL_TROOP, ownList, ownIndex);
    SendMessageA(panel->hwnd, WMUS_PANEL_HEX, emptyColumn, emptyRow);
    GameProgress& p = harness->progress();
    const uint16_t saved = p.currentCountry;
    // Setup made every country in play except 0 a computer country, so the enemy's list number
    // serves as one.
    p.currentCountry = static_cast<uint16_t>(enemyList);  // a computer country
    SendMessageA(panel->hwnd, WMUS_PANEL_SUMMARY, 0, 0);
    // Put back before the checks, because the message has been handled in full by the time
    // SendMessageA returns.
    p.currentCountry = saved;
    // -1 is the panel's answer when no troop or hex is shown.
    EXPECT_EQ(panel->shownTroop(), -1);
    EXPECT_EQ(panel->shownColumn(), -1);
}

void InfoPanelTest::LayerButtonsAskTheMainWindowAndDrawTypeChangesOnce()
{
    // Requests from earlier cases would upset the count of two below.
    host->received.clear();
    SendMessageA(panel->hwnd, WM_COMMAND, MAKEWPARAM(1013, BN_CLICKED), 0);
    SendMessageA(panel->hwnd, WM_COMMAND, MAKEWPARAM(1018, BN_CLICKED), 0);
    pumpFor(50);
    ASSERT_EQ(host->received.size(), 2u);
    EXPECT_EQ(host->received[0].message, static_cast<UINT>(WMUS_REQ_UNIT_LAYER));
    // The parameter is the button's place in its group: 1013 is the third from 1011 and gives 2,
    // and 1018 is the second from 1017 and gives 1.
    EXPECT_EQ(host->received[0].wParam, 2u);
    EXPECT_EQ(host->received[1].message, static_cast<UINT>(WMUS_REQ_ECM_AREA));
    EXPECT_EQ(host->received[1].wParam, 1u);
    EXPECT_TRUE(panel->button(1013)->latched());

    const int before = panel->hqDrawType();
    // Picks a type other than the present one, going round from 2 to 0, so the click has something
    // to change.
    const int other = (before + 1) % 3;
    SendMessageA(panel->hwnd, WM_COMMAND, MAKEWPARAM(1000 + other, BN_CLICKED), 0);
    EXPECT_EQ(panel->hqDrawType(), other);
    // The three type buttons exclude one another: just the chosen one stays down.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(panel->button(1000 + i)->latched(), i == other);
    // Interception buttons follow rule 31; the scout layers rules 3 and 4.
    EXPECT_EQ(IsWindowEnabled(panel->button(1020)->hwnd) != 0, game().rule(RuleInterception) != 0);
    // The scouting layer buttons need both rules; layered sight without fog of war leaves them
    // disabled.
    EXPECT_EQ(IsWindowEnabled(panel->button(1005)->hwnd) != 0, game().rule(RuleFogOfWar) && game().rule(RuleLayeredSight));
    if (simple()) {
        EXPECT_FALSE(IsWindowVisible(panel->button(1005)->hwnd));
    }
    // button() answers null for an id that the play mode does not have.
    EXPECT_EQ(panel->button(1004) != nullptr, mode() == PlayStrategic);
}


void InfoPanelTest::HiddenFundsAndPriceOfAnotherViewer()
{
    GameProgress& p = harness->progress();
    const int8_t savedViewer = p.viewingCountry;
    // With rule 32 off, the funds and the price rate of the country on turn are hidden from
    // another viewer. Rule 9 decides whether a price rate is drawn at all.
    game().setRule(32, 0);
    game().setRule(9, 1);
    p.viewingCountry = static_cast<int8_t>(enemyList);
    log.clear();
    SendMessageA(panel->hwnd, WMUS_PANEL_SUMMARY, 0, 0);
    EXPECT_EQ(textIn(log, {52, 226, 112, 238}), "?????????");
    EXPECT_EQ(textIn(log, {168, 226, 192, 238}), "???%");
    // Country 0 is the one on turn, so as the viewer it sees its own figures.
    p.viewingCountry = 0;
    log.clear();
    SendMessageA(panel->hwnd, WMUS_PANEL_SUMMARY, 0, 0);
    EXPECT_EQ(textIn(log, {52, 226, 112, 238}), fmt("%d", static_cast<int>(game().country(0).funds)));
    EXPECT_EQ(textIn(log, {168, 226, 192, 238}), fmt("%d%%", game().country(0).priceRate));
    // With rule 9 off even the owner gets dashes instead of the rate.
    game().setRule(9, 0);
    log.clear();
    SendMessageA(panel->hwnd, WMUS_PANEL_SUMMARY, 0, 0);
    EXPECT_EQ(textIn(log, {168, 226, 192, 238}), "--");
    p.viewingCountry = savedViewer;
}

void InfoPanelTest::FacilityWithoutMaximumDurabilityDrawsNoBar()
{
    game().setRule(15, 1);
    game().setRule(47, 0);
    auto& terrain = const_cast<TerrainRecord&>(game().effectiveTerrain(facility->col, facility->row));
    const uint8_t saved = terrain.destructionDurability;
    terrain.destructionDurability = 0;
    log.clear();
    SendMessageA(panel->hwnd, WMUS_PANEL_HEX, facility->col, facility->row);  // would divide by zero
    // Restored as soon as the message returns, before the checks, since the sheet has been drawn
    // by then.
    terrain.destructionDurability = saved;
    // The maximum is drawn as a plain 0, and the current durability keeps its place beside it.
    EXPECT_EQ(textIn(log, {94, 632, 118, 644}), "/  0");
    EXPECT_EQ(textIn(log, {76, 632, 94, 644}), fmt("%3d", facility->durability));
}

void InfoPanelTest::DragStopsAtTheMapEdges()
{
    const RECT hq = panel->hqRect();
    // Far right and bottom of the HQ map: the last full view.
    POINT o = panel->originForPoint(hq.right + 50, hq.bottom + 50);
    // The origin is the top left hex of the view, so its largest value is the map size less the
    // view size: a map 64 wide with 20 columns in view stops at 44.
    EXPECT_EQ(o.x, game().mapWidth() - view.columns);
    EXPECT_EQ(o.y, game().mapHeight() - view.rows);
    o = panel->originForPoint(hq.left - 20, hq.top);
    EXPECT_EQ(o.x, 0);
    EXPECT_EQ(o.y, 0);
}

// The button strips carry no lettering: every button has its caption and
// the two layer rows their labels, by play mode.
void InfoPanelTest::ButtonsSayWhatTheySwitch()
{
    auto caption = [&](int id) {
        const char* c = panel->buttonCaption(id);
        return c ? std::string(c) : std::string("<no button>");
    };
    const bool strategic = mode() == PlayStrategic;
    // Strategic play has a fourth button, 1004, in this strip and uses captions of one character.
    const char* const hq[3] = {strategic ? "地" : "地形", strategic ? "簡" : "簡略", strategic ? "部" : "部隊"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(caption(1000 + i), hq[i]) << 1000 + i;
    EXPECT_EQ(caption(1004), strategic ? std::string("戦略") : std::string("<no button>"));
    const char* const sides[3] = {"自", "味", "敵"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(caption(1017 + i), std::string("Ｅ") + sides[i]);
        EXPECT_EQ(caption(1020 + i), std::string("迎") + sides[i]);
    }
    const char* const layers[6] = {"超", "高", "低", "地", "海", "潜"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(caption(1005 + i), layers[i]);
        EXPECT_EQ(caption(1011 + i), layers[i]);
    }
    // The row labels come with a new background (the start of a game).
    log.clear();
    SendMessageA(panel->hwnd, WMUS_PANEL_GAME_START, 0, 0);
    // Without a scouting row the unit row moves up into its place, from 172 to 148.
    const int unitTop = simple() ? 148 : 172;
    EXPECT_EQ(textIn(log, {4, unitTop, 30, unitTop + 12}), "部隊");
    // Simple play has no scouting row.
    const bool scoutLabel =
        std::any_of(log.begin(), log.end(), [](const VNQCDrawnText& d) { return d.text == "索敵"; });
    EXPECT_EQ(scoutLabel, !simple());
    if (!simple()) {
        EXPECT_EQ(textIn(log, {4, 148, 30, 160}), "索敵");
    }
}

namespace {
// Holds what the open hook saw of the details window. The count tells one opening from none or
// several.
struct OpenedDetails {
    int country = -1, index = -1, count = 0;
};
// The hook is a plain function and cannot capture the test's locals, so the result is kept here.
OpenedDetails g_opened;
void recordAndClose(VNQCTroopInfoWindow& w)
{
    g_opened.country = w.country();
    g_opened.index = w.index();
    ++g_opened.count;
    // The close is posted rather than sent, so the hook returns before the window is closed.
    PostMessageA(w.hwnd, WM_CLOSE, 0, 0);
}
}  // namespace

void InfoPanelTest::TroopHotSpotOpensTheShownTroopsDetails()
{
    VNQCTroopInfoWindow::setOpenHook(&recordAndClose);
    // The hot spot is a square of 32 pixels starting here; simple play has it 6 pixels further
    // left and 16 higher.
    const int left = simple() ? 14 : 20, top = simple() ? 296 : 312;
    auto press = [&](int x, int y) {
        // Each press starts from an empty record, so an opening from an earlier press cannot be
        // counted again.
        g_opened = {};
        SendMessageA(panel->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageA(panel->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        return g_opened;
    };
    SendMessageA(panel->hwnd, WMUS_PANEL_TROOP, enemyList, enemyIndex);
    // The enemy troop is clicked on the last pixel inside the square and the own troop on the
    // first, which covers both ends of its range.
    const OpenedDetails enemy = press(left + 31, top + 31);
    EXPECT_EQ(enemy.count, 1);
    EXPECT_EQ(enemy.country, enemyList);
    EXPECT_EQ(enemy.index, enemyIndex);
    SendMessageA(panel->hwnd, WMUS_PANEL_TROOP, ownList, ownIndex);
    const OpenedDetails own = press(left, top);
    EXPECT_EQ(own.count, 1);
    EXPECT_EQ(own.country, ownList);
    EXPECT_EQ(own.index, ownIndex);
    // Just outside the square, and with no troop shown, nothing opens.
    EXPECT_EQ(press(left - 1, top).count, 0);
    EXPECT_EQ(press(left + 32, top + 10).count, 0);
    EXPECT_EQ(press(left + 10, top + 32).count, 0);
    // A troop held off the map opens nothing either.
    TroopRecord& t = game().troop(ownList, ownIndex);
    const uint8_t held = t.carryOverHigh;
    // The troop is still the one shown, so it is this field alone that keeps the details closed.
    t.carryOverHigh = 1;
    EXPECT_EQ(press(left + 5, top + 5).count, 0);
    t.carryOverHigh = held;
    // -1 for both list and index takes the troop off the sheet.
    SendMessageA(panel->hwnd, WMUS_PANEL_TROOP, static_cast<WPARAM>(-1), -1);
    EXPECT_EQ(press(left + 5, top + 5).count, 0);
    // The hook is shared by all windows of the class and would stay set for later tests.
    VNQCTroopInfoWindow::setOpenHook(nullptr);
}

// One game per play mode serves every case (a game start costs a second).
TEST_P(InfoPanelTest, PaintersButtonsAndHqMap)
{
    {
        // The trace names the case in a failure message, since all cases run inside one test. A
        // failed ASSERT leaves just its own case, and the next one still runs.
        SCOPED_TRACE("ShowsTheSelectedTroopEnemyTroopEmptyHexAndFacility");
        ShowsTheSelectedTroopEnemyTroopEmptyHexAndFacility();
    }
    {
        SCOPED_TRACE("MemberCountTurnsRedAndOrangeByTheFullCount");
        MemberCountTurnsRedAndOrangeByTheFullCount();
    }
    {
        SCOPED_TRACE("EvasionLineOnlyForTheTroopsOwnHexWhenAsked");
        EvasionLineOnlyForTheTroopsOwnHexWhenAsked();
    }
    {
        SCOPED_TRACE("ComputerTurnSummaryErasesTheSheets");
        ComputerTurnSummaryErasesTheSheets();
    }
    {
        SCOPED_TRACE("LayerButtonsAskTheMainWindowAndDrawTypeChangesOnce");
        LayerButtonsAskTheMainWindowAndDrawTypeChangesOnce();
    }
    {
        SCOPED_TRACE("ButtonsSayWhatTheySwitch");
        ButtonsSayWhatTheySwitch();
    }
    {
        SCOPED_TRACE("TroopHotSpotOpensTheShownTroopsDetails");
        TroopHotSpotOpensTheShownTroopsDetails();
    }
    // The rules' cases on a normal game.
    if (mode() == PlayNormal) {
        {
            // These cases change rules of the running game, which are not put back, so they come
            // after the cases that read the rules.
            SCOPED_TRACE("HiddenFundsAndPriceOfAnotherViewer");
            HiddenFundsAndPriceOfAnotherViewer();
        }
        {
            SCOPED_TRACE("FacilityWithoutMaximumDurabilityDrawsNoBar");
            FacilityWithoutMaximumDurabilityDrawsNoBar();
        }
        {
            SCOPED_TRACE("DragStopsAtTheMapEdges");
            DragStopsAtTheMapEdges();
        }
    }
}

// Each play mode is a test of its own, with its own game, host and panel.
INSTANTIATE_TEST_SUITE_P(PlayModes, InfoPanelTest, ::testing::Values(PlaySimple, PlayNormal, PlayStrategic));

TEST(InfoPanelGeometry, HqMapCellsSamplingAndPlace)
{
    struct Case {
        int width, height;
        VNQCInfoPanelWindow::HqGeometry expected;
    };
    // The map is centred in a square of 128 pixels that starts at 8. A map of 64 still fits when
    // doubled, but 65 does not. 200 by 100 takes every second hex, giving 100 by 50, so left is 8
    // + 28 / 2 = 22 and top is 8 + 78 / 2 = 47.
    const Case cases[] = {
        {64, 64, {2, 1, 128, 128, 8, 8}},
        {65, 40, {1, 1, 65, 40, 39, 52}},
        {200, 100, {1, 2, 100, 50, 22, 47}},
        {128, 128, {1, 1, 128, 128, 8, 8}},
    };
    for (const Case& c : cases) {
        const auto g = VNQCInfoPanelWindow::hqGeometry(c.width, c.height);
        EXPECT_EQ(g.scale, c.expected.scale) << c.width << "x" << c.height;
        EXPECT_EQ(g.step, c.expected.step) << c.width << "x" << c.height;
        EXPECT_EQ(g.width, c.expected.width) << c.width << "x" << c.height;
        EXPECT_EQ(g.height, c.expected.height) << c.width << "x" << c.height;
        EXPECT_EQ(g.left, c.expected.left) << c.width << "x" << c.height;
        EXPECT_EQ(g.top, c.expected.top) << c.width << "x" << c.height;
    }
}

TEST(InfoPanelGeometry, MemberDigitOfNoMemberIsNoCell)
{
    RECT cell{};
    // 0, -1 and 16 have no digit picture, so the call answers false for them.
    EXPECT_FALSE(VNQCInfoPanelWindow::memberDigitCell(0, cell));
    EXPECT_FALSE(VNQCInfoPanelWindow::memberDigitCell(-1, cell));
    EXPECT_FALSE(VNQCInfoPanelWindow::memberDigitCell(16, cell));
    ASSERT_TRUE(VNQCInfoPanelWindow::memberDigitCell(1, cell));
    EXPECT_TRUE(sameRect(cell, {0, 0, 10, 10}));
    // The digit cells are 10 pixels wide and start with 1 at the left edge, so 8 begins at 7 * 10
    // = 70.
    ASSERT_TRUE(VNQCInfoPanelWindow::memberDigitCell(8, cell));
    EXPECT_TRUE(sameRect(cell, {70, 0, 80, 10}));
    // A maximum of 0 gives -1, which means no bar, and avoids the division. A full bar is 64
    // pixels: 5 of 10 gives 32, and 30 of 10 is held at 64.
    EXPECT_EQ(VNQCInfoPanelWindow::barLength(5, 0), -1);
    EXPECT_EQ(VNQCInfoPanelWindow::barLength(5, 10), 32);
    EXPECT_EQ(VNQCInfoPanelWindow::barLength(30, 10), 64);
}

}  // namespace
