// The map settings dialog: its layout, how its columns show the countries
// and how a page of columns is stored into the game's country records. The
// commands, the checks and OK and cancel are in mapsettings_commands.cpp.
#include "game/data/rulenumbers.h"
#include "game/editors/mapsettingsdialog.h"

#include "framework/edit.h"
#include "framework/mci.h"
#include "game/data/sjistext.h"
#include "game/data/utility.h"
#include "game/data/vocabulary.h"
#include "game/editors/dialogcontrols.h"
#include "game/editors/mapsettingsids.h"
#include "game/shell/mappreview.h"
#include "game/shell/windowhelpers.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace MapSettingsIds;

namespace {

// The map description: the zero-terminated text at the head of the header.
std::string mapDescription(VNQCGame& game)
{
    const ScenarioHeader& header = game.scenarioHeader();
    return fieldText(reinterpret_cast<const char*>(header.carried0), sizeof header.carried0);
}

// Takes the first byte of the colour name as the label of tabs and check boxes. A missing or empty
// name gives an empty label.
std::string colourLetter(int country)
{
    const char* name = sideColourName(country);
    return name && *name ? std::string(1, name[0]) : std::string();
}

}  // namespace

// ---- The thumbnail and the building counts of the loaded map ----

void makeMapPreviewControls(ktCWindow* dialog, int previewId, int tableId, int tableY)
{
    // The pointers are not kept: showMapPreviewMode later finds the preview object again through
    // its window. The source flags are set before the first drawing so that it already shows the
    // loaded map.
    auto* preview = new VNQCMapPreviewButton(dialog, previewId, 8, 20);
    preview->liveSource = 1;
    preview->validPreview = 1;
    preview->drawPreview();
    auto* table = new VNQCBuildingCountTable(dialog, tableId, 423, tableY);
    table->liveSource = 1;
    table->drawCounts();
}

void showMapPreviewMode(HWND dialog, int previewId, bool buildings)
{
    // The cast gives null when the id belongs to no preview button, and the call then does
    // nothing.
    auto* preview = dynamic_cast<VNQCMapPreviewButton*>(ktCWindow::fromHandle(GetDlgItem(dialog, previewId)));
    if (!preview) return;
    preview->viewMode = buildings ? 1 : 0;
    preview->drawPreview();
    // drawPreview renews the picture; invalidating the window brings it to the screen, without
    // erasing first because the picture covers the button.
    InvalidateRect(preview->hwnd, nullptr, FALSE);
}

// ---- Construction ----

VNQCMapSettingsDialog::VNQCMapSettingsDialog(ktCWindow* parent, int kind)
    : ktCDialog(MAKEINTRESOURCEA(kTemplate), parent, nullptr), parent_(parent), kind_(std::clamp(kind, 0, 5)),
      editFlag_(kind_ == MapSettingsLoadedGame || kind_ == MapSettingsMailLoaded)
{
    // The close box and the right click go through cancel as the button does, so they too restore
    // the countries and restart the music.
    habits.close = [this] { cancel(); };
    habits.closeOnRightClick = true;
    habits.drag = ktCWindowHabits::Drag::AnyPoint;
    habits.keepInWorkArea = true;
    VNQCGame& game = *theGame();
    // -1 marks an empty place, which countryAt hands on as no country.
    std::fill(std::begin(countries_), std::end(countries_), -1);
    // Copies each country before anything can change it, for cancel and for later questions about
    // who took part at the start. Participants are packed in ascending order: if 0, 2 and 5 take
    // part, countries_ begins 0, 2, 5, -1, and column 1 of the first tab shows country 2. The
    // packing stays fixed while the dialog is open, even when a country is set absent.
    for (int c = 0; c < kCountryCount; ++c) {
        backup_[c] = game.country(c);
        std::memcpy(&typeBackup_[c], game.countryProductionType(c), sizeof typeBackup_[c]);
        if (game.country(c).control != ControlAbsent) countries_[countryCount_++] = c;
    }
    // Kept here so that applyOk can write the same value back with the header.
    hardRuleFlag_ = game.scenarioHeader().hdRosterOn;
}

// Defined in this file, where framework/mci.h is included, so that preview_ is destroyed with its
// type complete.
VNQCMapSettingsDialog::~VNQCMapSettingsDialog() = default;

int VNQCMapSettingsDialog::countryAt(int tab, int column) const
{
    // Two tabs of four columns share one array: tab 1, column 2 is countries_[6]. Out of range and
    // empty places both answer -1, so callers need one test.
    if (tab < 0 || tab > 1 || column < 0 || column > 3) return -1;
    return countries_[4 * tab + column];
}

int VNQCMapSettingsDialog::columnOf(int tab, int country) const
{
    // The inverse of countryAt for one tab, -1 when the country is not on it. A negative country
    // is ruled out first, as it would otherwise match an empty place.
    for (int c = 0; c < 4; ++c)
        if (country >= 0 && countryAt(tab, c) == country) return c;
    return -1;
}

// ---- Layout ----

int VNQCMapSettingsDialog::onInitDialog()
{
    VNQCGame& game = *theGame();
    const bool simple = game.isSimplePlay();
    const bool mail = kind_ == MapSettingsMail || kind_ == MapSettingsMailLoaded;
    const int height = simple ? kSimpleHeight : kHeight;
    // The height of the country area: simple play leaves out the rows for level, shares and pacts,
    // so everything below it moves up.
    const int page = simple ? 232 : 336;
    SetWindowTextA(hwnd, "マップ設定変更");
    setClientSize(hwnd, kWidth, height);
    centreOverOwner(hwnd, parent_ ? parent_->hwnd : nullptr);

    const ScenarioHeader& header = game.scenarioHeader();
    char text[256];
    std::snprintf(text, sizeof text, "マップ名：%s", fieldText(header.mapName, sizeof header.mapName).c_str());
    makeStatic(this, kMapName, text, 8, 4, 300, 12);
    std::snprintf(text, sizeof text, "サイズ：%dx%d", header.width, header.height);
    makeStatic(this, kMapSize, text, 340, 4, 96, 12);
    if (mail) createMailControls();
    makeStatic(this, kSwitchLabel, "表示切替：", 160, 20, 60, 12);
    // WS_GROUP opens a radio group that runs to the next control with that style. The order in
    // which these buttons are made therefore decides which of them switch each other off.
    setChecked(makeButton(this, kShowImage, "イメージ", 220, 20, 72, 12, BS_AUTORADIOBUTTON | WS_GROUP), true);
    makeButton(this, kShowBuildings, "建物", 220, 35, 72, 12, BS_AUTORADIOBUTTON);
    std::snprintf(text, sizeof text, "  難易度：%s", starRatingText(header.difficulty));
    makeStatic(this, kDifficulty, text, 160, 50, 120, 12);
    makeStatic(this, kTurnLabel, " ﾀｰﾝ制限：", 160, 68, 72, 12);
    // The field takes three digits, so the largest turn limit is 999 and applyOk has to refuse
    // only 0.
    setControlNumber(makeEdit(this, kTurnLimit, "", 224, 64, 30, 20, 3, true), header.turnLimit);
    makeStatic(this, kIncomeLabel, "建物収入：", 160, 86, 60, 12);
    setChecked(makeButton(this, kIncomeOn, "あり", 220, 86, 48, 12, BS_AUTORADIOBUTTON | WS_GROUP), header.incomeOn != 0);
    makeStatic(this, kIncomeOpen, "(通常の", 268, 86, 48, 12);
    setControlNumber(makeEdit(this, kIncomeRate, "", 312, 82, 26, 20, 3, true), header.incomeRate);
    makeStatic(this, kIncomeClose, "％)", 340, 86, 18, 12);
    setChecked(makeButton(this, kIncomeOff, "なし", 372, 86, 48, 12, BS_AUTORADIOBUTTON), header.incomeOn == 0);
    createDayNightControls(header);
    makeEdit(this, kDescription, mapDescription(game).c_str(), 160, 102, 256, 62, 0, false,
             ES_MULTILINE | ES_READONLY | WS_VSCROLL);
    makeStatic(this, kCountLabel, "建物数：", 423, mail ? 40 : 20, 48, 12);
    makeMapPreviewControls(this, kPreview, kCountTable, mail ? 54 : 34);

    // The country area.
    HWND tabs = createCountryTabs(page);
    // Columns and tab texts start with the first four participants; refreshColumns below depends
    // on this value.
    shownTab_ = 0;
    for (int c = 0; c < 4; ++c) createColumn(c, simple, page);
    // Every control stays above the tab control and the group boxes.
    for (int c = 0; c < 4; ++c) SetWindowPos(GetDlgItem(hwnd, kGroup + c), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // Sent to the bottom after the group boxes, so the tab control ends up beneath them as well.
    // In the other order it would lie over the boxes.
    SetWindowPos(tabs, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

    const int bottom = height - 28;
    HFONT buttons = editorButtonFont();
    makeButton(this, kRules, "ルール設定", 8, bottom, 96, 24, BS_PUSHBUTTON, buttons);
    if (!simple) {
        HWND victory = makeButton(this, kVictory, "勝利条件設定", 112, bottom, 96, 24, BS_PUSHBUTTON, buttons);
        // Without a registered runner the button would do nothing, so it is shown disabled.
        enableControl(victory, victoryConditionRunner() != nullptr);
    }
    makeStatic(this, kNote, "", 220, bottom, 190, 24);
    makeButton(this, kOk, "OK", 440, bottom, 96, 24, BS_PUSHBUTTON, buttons);
    enableControl(makeButton(this, kCancel, "ｷｬﾝｾﾙ", 544, bottom, 96, 24, BS_PUSHBUTTON, buttons),
                  kind_ != MapSettingsLockedNoCancel);

    // These follow the creation of all controls because they read and set them. refreshColumns
    // fills the check boxes first; updateAllianceBoxes then decides from the checked alliances
    // which pacts are possible.
    enableDayNight();
    refreshColumns(true);
    updateAllianceBoxes();
    enableIncome();
    enableControl(GetDlgItem(hwnd, kTurnLimit), !editFlag_ && !isLockedKind());
    SetFocus(GetDlgItem(hwnd, kDescription));
    // FALSE tells the dialog manager to keep the focus set above instead of giving it to the first
    // control.
    return FALSE;
}

// A mail game's file name and whether its history goes with it.
void VNQCMapSettingsDialog::createMailControls()
{
    VNQCGame& game = *theGame();
    makeStatic(this, kMailFileLabel, "ファイル名：", 484, 7, 72, 12);
    auto* edit = makeEdit(this, kMailFileEdit, "", 556, 4, 84, 20, 12, false);
    // The field holds a bare file name of at most 12 bytes: characters that Windows forbids in
    // names are rejected, and so is the dot, so no extension or folder can be typed.
    if (auto* object = dynamic_cast<ktCEdit*>(ktCWindow::fromHandle(edit))) object->setRejectedChars(".\\/:;*?\"<>|");
    makeStatic(this, kMailHistoryLabel, "　　　履歴：", 484, 25, 78, 12);
    const bool history = game.options().flag(OptMailVsHistory);
    setChecked(makeButton(this, kMailHistoryOn, "あり", 556, 25, 42, 12, BS_AUTORADIOBUTTON | WS_GROUP), history);
    setChecked(makeButton(this, kMailHistoryOff, "なし", 604, 25, 42, 12, BS_AUTORADIOBUTTON), !history);
}

void VNQCMapSettingsDialog::createDayNightControls(const ScenarioHeader& header)
{
    const int cycle = header.dayNightCycle();
    // A stored cycle of 1000 or more means that it stays day or night throughout; applyOk writes
    // 1000 for that choice.
    const bool fixed = cycle >= 1000;
    setChecked(makeButton(this, kDayOnly, "昼のみ", 290, 20, 60, 12, BS_AUTORADIOBUTTON | WS_GROUP),
               fixed && header.nightSetting == 0);
    setChecked(makeButton(this, kNightOnly, "夜のみ", 290, 35, 60, 12, BS_AUTORADIOBUTTON), fixed && header.nightSetting != 0);
    setChecked(makeButton(this, kDayAndNight, "昼夜", 290, 50, 40, 12, BS_AUTORADIOBUTTON), !fixed);
    makeStatic(this, kCycleLabel, " 昼夜ﾀｰﾝ：", 330, 50, 60, 12);
    // For permanent day or night the field starts at 1, so a user who switches to day and night
    // already has a valid cycle instead of 1000, which would not fit three digits.
    setControlNumber(makeEdit(this, kCycle, "", 390, 47, 26, 18, 3, true), fixed ? 1 : cycle);
    makeStatic(this, kStartLabel, "開始時間：", 296, 65, 60, 12);
    // A second radio group, fed from the same nightSetting: with a cycle it means the starting
    // half, so a permanently dark map also proposes a start at night.
    setChecked(makeButton(this, kStartDay, "昼", 356, 65, 30, 12, BS_AUTORADIOBUTTON | WS_GROUP), header.nightSetting == 0);
    setChecked(makeButton(this, kStartNight, "夜", 386, 65, 30, 12, BS_AUTORADIOBUTTON), header.nightSetting != 0);
}

// A tab for each four countries, labelled with their colours' letters.
HWND VNQCMapSettingsDialog::createCountryTabs(int page)
{
    HWND tabs = makeTabs(this, kTabs, 4, 166, 640, page + 28);
    // Each tab is labelled with the letters of its four countries. Six participants give one tab
    // of four letters and one of two; with four or fewer the second label is empty and that tab is
    // not made.
    for (int t = 0; t < 2; ++t) {
        std::string label;
        for (int c = 0; c < 4; ++c)
            if (countryAt(t, c) >= 0) label += colourLetter(countryAt(t, c));
        if (label.empty()) break;
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        // The message wants writable text, hence data(). The control takes its own copy, so the
        // label may go at the end of the loop pass.
        item.pszText = label.data();
        SendMessageA(tabs, TCM_INSERTITEMA, static_cast<WPARAM>(t), reinterpret_cast<LPARAM>(&item));
    }
    SendMessageA(tabs, TCM_SETCURSEL, 0, 0);
    return tabs;
}

void VNQCMapSettingsDialog::createColumn(int c, bool simple, int page)
{
    VNQCGame& game = *theGame();
    // Columns are 150 wide and 158 apart: column 0 starts at 8 and column 3 at 482, ending at 632
    // inside the tab control.
    const int x = 8 + 158 * c;
    const int up = simple ? 20 : 0;     // rows below the troop limit
    const int upChecks = simple ? 100 : 0;
    makeButton(this, kGroup + c, "", x, 190, 150, page - 3, BS_GROUPBOX);
    // The empty entry is the music row, where the BGM button takes the place of a label. Simple
    // play drops rows 6 and 9 and moves the rows after 6 up by 20: row 8 goes from 367 to 347,
    // beside its list at 343.
    static const char* const kRows[] = {"参戦", "陣営", "ﾀｲﾌﾟ", "資金", "上限", "部隊", "ﾁｭｰﾝ", nullptr, "行動", "比率"};
    for (int r = 0; r < 10; ++r) {
        if (!kRows[r] || (simple && (r == 6 || r == 9))) continue;
        const int y = 207 + 20 * r - (r > 6 ? up : 0);
        makeStatic(this, kRowLabel + 13 * c + r, kRows[r], x + 4, y, 24, 12);
    }
    makeButton(this, kMusicButton + c, "BGM", x + 2, simple ? 323 : 343, 28, 20);
    makeDropList(this, kParticipation + c, x + 30, 203, 114, 96);
    makeEdit(this, kName + c, "", x + 30, 223, 114, 20, 16, false);
    makeDropList(this, kProductionType + c, x + 30, 243, 114, 128);
    makeEdit(this, kFunds + c, "", x + 30, 263, 114, 20, 8, true, ES_RIGHT);
    makeEdit(this, kFundsCap + c, "", x + 30, 283, 114, 20, 8, true, ES_RIGHT);
    // In simple play the field takes the whole width, because there is no production limit beside
    // it.
    makeEdit(this, kTroopLimit + c, "", x + 30, 303, simple ? 114 : 40, 20, 3, true);
    if (!simple) {
        makeStatic(this, kProductionLabel + 13 * c, "生産", x + 78, 307, 24, 12);
        makeEdit(this, kProductionLimit + c, "", x + 104, 303, 40, 20, 3, true);
        makeDropList(this, kLevel + c, x + 30, 323, 114, 128);
    }
    makeDropList(this, kMusic + c, x + 30, simple ? 323 : 343, 114, 128);
    makeDropList(this, kPolicy + c, x + 30, simple ? 343 : 363, 114, 128);
    if (!simple) {
        HWND presets = makeDropList(this, kPreset + c, x + 30, 383, 114, 128);
        addListEntry(presets, "カスタム", kCustomPreset);
        for (int i = 0; i < VNQCRatioPresets::presetCount; ++i) {
            // The item data is the preset's number, not its place in the list. Default presets use
            // i itself; for a user preset, i = 5 gives userNumberFirst + 1. Presets without a name
            // are left out of the list.
            const int number = i < VNQCRatioPresets::defaultCount ? i : VNQCRatioPresets::userNumberFirst + i - 4;
            const RatioPreset* preset = game.ratioPresets().find(number);
            if (preset && !preset->name.empty()) addListEntry(presets, preset->name.c_str(), number);
        }
        static const char* const kShares[] = {"空", "陸", "海"};
        // Row k is air, land or sea at id kShare + 8 * k + c. onCommand, storePage and
        // onPresetChange rely on the same layout.
        for (int k = 0; k < 3; ++k) {
            makeStatic(this, kShareLabel + 8 * k + c, kShares[k], x + 30, 407 + 20 * k, 12, 12);
            makeEdit(this, kShare + 8 * k + c, "", x + 50, 403 + 20 * k, 40, 20, 3, true);
        }
        makeStatic(this, kShareTotal + c, "", x + 96, 447, 48, 12);
    }
    makeStatic(this, kAllianceLabel + 13 * c, "同盟", x + 4, simple ? 368 : 468, 24, 12);
    // Two rows of four boxes: country 5 stands at x + 59, twelve pixels below country 1. The id
    // carries column and country, which onCommand takes apart again.
    for (int n = 0; n < kCountryCount; ++n)
        makeButton(this, kAlliance + 8 * c + n, colourLetter(n).c_str(), x + 30 + 29 * (n % 4),
                   465 - upChecks + 12 * (n / 4), 29, 12, BS_AUTOCHECKBOX);
    // Simple play has no pact boxes, so item() answers null for them and updateAllianceBoxes has
    // to pass over them.
    if (simple) return;
    makeStatic(this, kPactLabel + 13 * c, "協定", x + 4, 491, 24, 12);
    for (int n = 0; n < kCountryCount; ++n)
        makeButton(this, kPact + 8 * c + n, colourLetter(n).c_str(), x + 30 + 29 * (n % 4), 491 + 12 * (n / 4), 29, 12,
                   BS_AUTOCHECKBOX);
}

// ---- Showing the countries ----

bool VNQCMapSettingsDialog::isLockedKind() const
{
    return kind_ == MapSettingsLocked || kind_ == MapSettingsLockedNoCancel;
}

// Null for a control that this layout did not create, such as the production limit in simple play.
HWND VNQCMapSettingsDialog::item(int id) const { return GetDlgItem(hwnd, id); }

std::vector<HWND> VNQCMapSettingsDialog::columnControls(int c) const
{
    // Gathers every control of a column so that refreshColumn can hide or show it as a whole. Ids
    // not created in this layout are dropped. A control added to createColumn must be covered here
    // too, or it would stay visible on an empty column.
    std::vector<HWND> controls;
    const auto add = [&](int id) {
        if (HWND h = item(id)) controls.push_back(h);
    };
    add(kGroup + c);
    for (int r = 0; r < 13; ++r) add(kRowLabel + 13 * c + r);
    for (int id : {kMusicButton, kParticipation, kName, kProductionType, kFunds, kFundsCap, kTroopLimit,
                   kProductionLimit, kLevel, kMusic, kPolicy, kPreset, kShareTotal})
        add(id + c);
    for (int k = 0; k < 3; ++k) {
        add(kShareLabel + 8 * k + c);
        add(kShare + 8 * k + c);
    }
    for (int n = 0; n < kCountryCount; ++n) {
        add(kAlliance + 8 * c + n);
        add(kPact + 8 * c + n);
    }
    return controls;
}

void VNQCMapSettingsDialog::refreshColumns(bool enable)
{
    for (int c = 0; c < 4; ++c) refreshColumn(c, enable);
}

void VNQCMapSettingsDialog::refreshColumn(int c, bool enable)
{
    VNQCGame& game = *theGame();
    const int a = countryAt(shownTab_, c);
    // A tab with fewer than four countries hides its spare columns; they must be shown again when
    // the user returns to a full tab.
    for (HWND h : columnControls(c)) showControl(h, a >= 0);
    if (a < 0) return;
    const bool simple = game.isSimplePlay();
    CountryRecord& record = game.country(a);
    // Asks the backup, not the record: a country the user has just set absent must still be open,
    // so that it can be brought back.
    const bool open = backup_[a].control != ControlAbsent && backup_[a].inPlay == 1;
    // From here enable is narrowed step by step, so the order of the following blocks decides
    // which controls remain usable.
    if (!open || isLockedKind()) enable = false;
    SetWindowTextA(item(kGroup + c), sideColourName(a));

    fillParticipation(c, record, open, enable);

    const bool takesPart = record.control != ControlAbsent;
    // Music comes before the editFlag_ test below, so it can still be changed in a loaded game.
    // The same holds for the participation list above.
    fillMusic(c, record, enable && takesPart);
    enableControl(item(kMusicButton + c), enable && takesPart);

    if (editFlag_) enable = false;
    SetWindowTextA(item(kName + c), fieldText(record.name, sizeof record.name).c_str());
    enableControl(item(kName + c), enable);

    fillProductionTypes(c, a, record, enable);

    if (!simple) fillLevelAndShares(c, record, enable);
    setControlNumber(item(kFunds + c), record.funds);
    setControlNumber(item(kFundsCap + c), record.fundsCap);
    // The field holds three digits: a map's limit of 1000 shows as 999.
    setControlNumber(item(kTroopLimit + c), std::min<int>(record.troopLimit, 999));
    setControlNumber(item(kProductionLimit + c), record.productionLimit);
    for (int id : {kFunds, kFundsCap, kTroopLimit}) enableControl(item(id + c), enable);
    // The production limit can be typed only while its rule is on; runRules brings the field up to
    // date when the rule changes.
    enableControl(item(kProductionLimit + c), enable && game.rule(RuleProductionLimit) != 0);

    HWND policy = item(kPolicy + c);
    SendMessageA(policy, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < 3; ++i) addListEntry(policy, policyName(i), i);
    // A mode outside the three entries is shown as the first one, and storing the page then writes
    // 0.
    SendMessageA(policy, CB_SETCURSEL, record.thinkMode < 3 ? record.thinkMode : 0, 0);
    enableControl(policy, enable);

    for (int n = 0; n < kCountryCount; ++n) {
        // Sets the marks from the record, with the own box checked as a rule. Which boxes may be
        // clicked is settled by updateAllianceBoxes, which has to run after this.
        setChecked(item(kAlliance + 8 * c + n), n == a || (record.allianceMask >> n & 1));
        if (n == a) enableControl(item(kAlliance + 8 * c + n), false);
        setChecked(item(kPact + 8 * c + n), record.peaceMask >> n & 1);
    }
}

void VNQCMapSettingsDialog::fillParticipation(int c, const CountryRecord& record, bool open, bool enable)
{
    HWND participation = item(kParticipation + c);
    SendMessageA(participation, CB_RESETCONTENT, 0, 0);
    if (open) {
        // With two countries on the map the absent entry is not offered, because one leaving would
        // end the contest.
        if (countryCount_ != 2) addListEntry(participation, "不参戦", kParticipationAbsent);
        addListEntry(participation, "USER", kParticipationUser);
        addListEntry(participation, "COMP", kParticipationComputer);
        selectListData(participation, record.control == ControlUser       ? kParticipationUser
                                      : record.control == ControlComputer ? kParticipationComputer
                                                                          : kParticipationAbsent);
        enableControl(participation, enable);
    } else {
        // A closed country shows one fixed entry. In a loaded game one that has a controller but
        // was not in play appears as destroyed, otherwise it counts as absent.
        if (editFlag_ && record.control != ControlAbsent) addListEntry(participation, "滅亡", kParticipationDestroyed);
        else addListEntry(participation, "不参戦", kParticipationAbsent);
        SendMessageA(participation, CB_SETCURSEL, 0, 0);
        enableControl(participation, false);
    }
}

// The anthems, then the user's own music.
void VNQCMapSettingsDialog::fillMusic(int c, const CountryRecord& record, bool enable)
{
    VNQCGame& game = *theGame();
    HWND music = item(kMusic + c);
    SendMessageA(music, CB_RESETCONTENT, 0, 0);
    const std::vector<std::string>& anthemNames = game.anthems().names();
    // The shorter of the two lists sets the count, so each anthem offered has both a name and a
    // wave for the preview.
    const size_t anthems = std::min(anthemNames.size(), game.anthems().waves().size());
    for (size_t i = 0; i < anthems; ++i) addListEntry(music, anthemNames[i].c_str(), static_cast<LPARAM>(i));
    const std::vector<std::string>& custom = game.customBgmNames();
    // The choice is stored in one byte of the record, so entries whose number would reach 256 are
    // not listed.
    for (size_t i = 0; i < custom.size() && kCustomMusicChoice + i < 256; ++i)
        addListEntry(music, custom[i].c_str(), static_cast<LPARAM>(kCustomMusicChoice + i));
    // If the record names music that is not in the list, the first entry is selected instead, and
    // storePage will then save that one.
    if (!selectListData(music, record.anthem)) SendMessageA(music, CB_SETCURSEL, 0, 0);
    enableControl(music, enable);
}

// The production types of the banks; a country's own type that no slot
// holds is listed first.
void VNQCMapSettingsDialog::fillProductionTypes(int c, int a, const CountryRecord& record, bool enable)
{
    VNQCGame& game = *theGame();
    HWND types = item(kProductionType + c);
    SendMessageA(types, CB_RESETCONTENT, 0, 0);
    const VNQCProductionBanks& banks = game.productionBanks();
    const ProductionType& own = *reinterpret_cast<const ProductionType*>(game.countryProductionType(a));
    const std::string ownName = fieldText(own.name, sizeof own.name);
    bool selected = false;
    // The item data is the slot number. Empty slots and types without a name are skipped, so a
    // position in the list does not equal a slot.
    for (int slot = 0; slot < VNQCProductionBanks::userSlotFirst + VNQCProductionBanks::userSlotCount; ++slot) {
        const ProductionType* type = banks.slot(slot);
        if (!type) continue;
        const std::string name = fieldText(type->name, sizeof type->name);
        if (name.empty()) continue;
        const int at = addListEntry(types, name.c_str(), slot);
        const bool user = slot >= VNQCProductionBanks::userSlotFirst;
        // For a user slot the number alone is not enough: its type must also bear the country's
        // own type name. Otherwise the list would claim a type that merely sits in the same slot.
        if (!selected && slot == record.productionType && (!user || name == ownName)) {
            SendMessageA(types, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
            selected = true;
        }
    }
    // The country's own type goes to the top with kOwnProductionType as its data. storePage
    // recognises that value and leaves the type untouched, so merely opening and confirming the
    // dialog does not replace it.
    if (!selected) {
        const LRESULT at = SendMessageA(types, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(ownName.c_str()));
        SendMessageA(types, CB_SETITEMDATA, static_cast<WPARAM>(at), kOwnProductionType);
        SendMessageA(types, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
    enableControl(types, enable);
}

void VNQCMapSettingsDialog::fillLevelAndShares(int c, const CountryRecord& record, bool enable)
{
    VNQCGame& game = *theGame();
    HWND level = item(kLevel + c);
    SendMessageA(level, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < 6; ++i) addListEntry(level, difficultyName(i), i);
    if (!selectListData(level, record.level)) SendMessageA(level, CB_SETCURSEL, 0, 0);
    enableControl(level, enable);
    // A map carries the preset number but not its shares: a country
    // whose shares do not add up shows those of its preset.
    int shares[3] = {record.ratioAir, record.ratioGround, record.ratioSea};
    const RatioPreset* preset = game.ratioPresets().find(record.ratioPreset);
    // Shares of 0, 0, 0 add up to 0 and are replaced by the preset's; 40, 30, 30 add up to 100 and
    // stay. The custom preset has no shares to fall back on. Only the fields change here; the
    // record follows with storePage.
    if (shares[0] + shares[1] + shares[2] != 100 && preset && record.ratioPreset != kCustomPreset) {
        shares[0] = preset->air;
        shares[1] = preset->land;
        shares[2] = preset->sea;
    }
    // Keeps onCommand from computing the total after each field; it is computed once at the end,
    // when the three fields belong together.
    updating_ = true;
    for (int k = 0; k < 3; ++k) setControlNumber(item(kShare + 8 * k + c), shares[k]);
    updating_ = false;
    HWND presets = item(kPreset + c);
    if (!selectListData(presets, record.ratioPreset)) SendMessageA(presets, CB_SETCURSEL, 0, 0);
    enableControl(presets, enable);
    // Read after the preset has been selected, since the selection decides whether the shares may
    // be typed.
    const bool editable = enable && selectedListData(presets, 0) >= kFirstUserPreset;
    for (int k = 0; k < 3; ++k) enableControl(item(kShare + 8 * k + c), editable);
    enableControl(item(kShareTotal + c), enable);
    updateRatioTotal(c);
}

void VNQCMapSettingsDialog::enableColumnAfterParticipation(int c)
{
    VNQCGame& game = *theGame();
    const int a = countryAt(shownTab_, c);
    if (a < 0) return;
    // Follows a change of participation or of the production limit rule. Unlike refreshColumn it
    // does not refill anything, so values typed but not yet stored are kept.
    const bool takesPart = game.country(a).control != ControlAbsent;
    const bool editable = takesPart && !editFlag_;
    // The music depends on participation alone and stays open in a loaded game, while the fields
    // below also need editFlag_ to be off.
    enableControl(item(kMusic + c), takesPart);
    enableControl(item(kMusicButton + c), takesPart);
    for (int id : {kName, kProductionType, kFunds, kFundsCap, kTroopLimit, kPolicy}) enableControl(item(id + c), editable);
    enableControl(item(kProductionLimit + c), editable && game.rule(RuleProductionLimit) != 0);
    // The controls after this point are not made in simple play.
    if (game.isSimplePlay()) return;
    enableControl(item(kLevel + c), editable);
    enableControl(item(kPreset + c), editable);
    enableControl(item(kShareTotal + c), editable);
    const bool shares = editable && selectedListData(item(kPreset + c), 0) >= kFirstUserPreset;
    for (int k = 0; k < 3; ++k) enableControl(item(kShare + 8 * k + c), shares);
}

void VNQCMapSettingsDialog::updateAllianceBoxes()
{
    VNQCGame& game = *theGame();
    // Counts the present participants on both tabs, from the records. With two or fewer left the
    // alliance boxes are disabled, as an alliance of both would leave no enemy.
    int takingPart = 0;
    for (int n = 0; n < kCountryCount; ++n)
        if (game.country(n).control != ControlAbsent) ++takingPart;
    for (int c = 0; c < 4; ++c) {
        const int a = countryAt(shownTab_, c);
        if (a < 0) continue;
        const bool aTakes = game.country(a).control != ControlAbsent;
        for (int n = 0; n < kCountryCount; ++n) {
            const bool both = aTakes && game.country(n).control != ControlAbsent;
            enableControl(item(kAlliance + 8 * c + n), n != a && both && takingPart > 2 && !isLockedKind());
            HWND pact = item(kPact + 8 * c + n);
            if (!pact) continue;
            // A pact is cleared for the country itself, when either side is absent, and between
            // allies. The alliance boxes are read here, so they must hold their final state before
            // the call.
            if (n == a || !both || isChecked(item(kAlliance + 8 * c + n))) {
                setChecked(pact, false);
                enableControl(pact, false);
            } else {
                enableControl(pact, !isLockedKind());
            }
        }
    }
}

void VNQCMapSettingsDialog::enableDayNight()
{
    const bool open = !editFlag_ && !isLockedKind();
    for (int id : {kDayOnly, kNightOnly, kDayAndNight}) enableControl(item(id), open);
    // The cycle and the starting half make sense only with day and night chosen, so they follow
    // that button. Called for a click on each of the three.
    const bool cycle = open && isChecked(item(kDayAndNight));
    for (int id : {kCycle, kCycleLabel, kStartLabel, kStartDay, kStartNight}) enableControl(item(id), cycle);
}

void VNQCMapSettingsDialog::enableIncome()
{
    enableControl(item(kIncomeOn), true);
    enableControl(item(kIncomeOff), true);
    // The rate can be typed only while income is on; applyOk ignores the field otherwise.
    enableControl(item(kIncomeRate), isChecked(item(kIncomeOn)));
}

void VNQCMapSettingsDialog::updateRatioTotal(int c)
{
    long long total = 0;
    // Adds what the fields show at this moment, an empty one as 0. The sum is just displayed: 40,
    // 30 and 20 give 90 here, and validatePage refuses it later.
    for (int k = 0; k < 3; ++k) total += controlNumber(item(kShare + 8 * k + c));
    char text[32];
    std::snprintf(text, sizeof text, "合計%4lld", total);
    SetWindowTextA(item(kShareTotal + c), text);
}

// ---- Storing a page ----

void VNQCMapSettingsDialog::storePage(int tab)
{
    VNQCGame& game = *theGame();
    const bool simple = game.isSimplePlay();
    // Moves one tab from the controls into the records. tab must be the one on screen, because the
    // control ids depend on the column alone.
    for (int c = 0; c < 4; ++c) {
        const int a = countryAt(tab, c);
        if (a < 0) continue;
        // Countries closed from the start are skipped, so the placeholder entries of their columns
        // do not reach the records. A loaded game stores its participants even when they are no
        // longer in play.
        const bool tookPart = backup_[a].control != ControlAbsent && (editFlag_ || backup_[a].inPlay == 1);
        if (!tookPart) continue;
        CountryRecord& record = game.country(a);
        const LPARAM participation = selectedListData(item(kParticipation + c), kParticipationAbsent);
        // An absent country keeps its former values. Its control was already set by
        // onParticipationChange, so nothing is lost by leaving out the rest.
        if (participation == kParticipationAbsent) continue;
        record.control = (participation & kParticipationUser) ? ControlUser : ControlComputer;
        // At most 41 bytes, never half a double-byte character.
        copyTextField(record.name, sizeof record.name, controlText(item(kName + c)).c_str());
        const LPARAM type = selectedListData(item(kProductionType + c), kOwnProductionType);
        // The own type stays as it is. A bank type is copied into the country together with its
        // slot number, and a slot that turns out empty changes nothing.
        if (type != kOwnProductionType) {
            if (const ProductionType* chosen = game.productionBanks().slot(static_cast<int>(type))) {
                game.setCountryProductionType(a, reinterpret_cast<const uint8_t*>(chosen));
                record.productionType = static_cast<uint8_t>(type);
            }
        }
        if (!simple) {
            record.ratioPreset = static_cast<uint8_t>(selectedListData(item(kPreset + c), 0));
            record.ratioAir = static_cast<uint8_t>(controlNumber(item(kShare + c)));
            record.ratioGround = static_cast<uint8_t>(controlNumber(item(kShare + 8 + c)));
            record.ratioSea = static_cast<uint8_t>(controlNumber(item(kShare + 16 + c)));
        }
        record.funds = static_cast<uint32_t>(controlNumber(item(kFunds + c)));
        // In a new game the starting funds follow the entered amount; a loaded game keeps the
        // value it began with.
        if (!editFlag_) record.fundsAtLoad = record.funds;
        record.fundsCap = static_cast<uint32_t>(controlNumber(item(kFundsCap + c)));
        record.troopLimit = static_cast<uint16_t>(controlNumber(item(kTroopLimit + c)));
        // Simple play has no such field, and the limit in the record is then kept instead of
        // becoming 0.
        if (HWND limit = item(kProductionLimit + c)) record.productionLimit = static_cast<uint16_t>(controlNumber(limit));
        if (!simple) record.level = static_cast<int32_t>(selectedListData(item(kLevel + c), 0));
        record.anthem = static_cast<uint8_t>(selectedListData(item(kMusic + c), 0));
        const LRESULT policy = SendMessageA(item(kPolicy + c), CB_GETCURSEL, 0, 0);
        // CB_GETCURSEL answers a negative value when nothing is selected, which is stored as mode
        // 0.
        record.thinkMode = static_cast<uint8_t>(policy < 0 ? 0 : policy);
        uint8_t alliance = 0, pact = 0;
        // Builds both masks from the boxes, one bit per country: boxes 0 and 2 checked give binary
        // 0101. The country's own box is checked, so its own bit is part of the alliance mask.
        for (int n = 0; n < kCountryCount; ++n) {
            if (isChecked(item(kAlliance + 8 * c + n))) alliance |= static_cast<uint8_t>(1u << n);
            if (record.control != ControlAbsent && isChecked(item(kPact + 8 * c + n)))
                pact |= static_cast<uint8_t>(1u << n);
        }
        record.allianceMask = alliance;
        record.peaceMask = pact;
    }
}
