// The map settings list: how a loaded map is set up, read-only and on one
// page, as the confirmation step of every new game; and the new-game flow
// through it and the settings dialog.
#include "game/editors/mapsettingsdialog.h"

#include "game/data/sjistext.h"
#include "game/data/utility.h"
#include "game/data/vocabulary.h"
#include "game/editors/dialogcontrols.h"
#include "game/editors/mapsettingsids.h"
#include "game/editors/ruledialog.h"
#include "game/shell/setupsteps.h"
#include "game/shell/windowhelpers.h"

#include <cstdio>
#include <memory>

namespace {

// Ids of the controls created in code. The per-country bases are spaced for eight countries and
// add the country index i. Row labels take a block of twelve per country: nine rows, then
// alliance, pact and production, so the BGM label (row 6) of country 2 is 1021 + 24 + 6 = 1051. A
// new id must stay clear of these runs.
enum : int {
    kListMapName = 1000,
    kListMapSize = 1001,
    kListPreview = 1002,
    kListShowImage = 1003,
    kListShowBuildings = 1004,
    kListTurnLimit = 1005,
    kListDifficulty = 1006,
    kListCountTable = 1007,
    kListSwitchLabel = 1008,
    kListCountLabel = 1009,
    kListGroup = 1010,        // + i
    kListRowLabel = 1021,     // + 12i + row
    kListAllianceLabel = 1030,
    kListPactLabel = 1031,
    kListProductionLabel = 1032,
    kListParticipation = 1117,
    kListName = 1125,
    kListProductionType = 1133,
    kListFunds = 1141,
    kListTroopLimit = 1149,
    kListProductionLimit = 1157,
    kListLevel = 1165,
    kListMusic = 1173,
    kListPolicy = 1181,
    kListPreset = 1189,
    // Eight boxes for each of eight countries fill 64 ids, up to the next base: the box of country
    // 3 for country 5 is 1197 + 24 + 5 = 1226.
    kListAlliance = 1197,     // + 8i + n
    kListPact = 1261,         // + 8i + n
    kListOk = 1325,
    kListCancel = 1326,
    kListDescription = 1328,
    kListDayNight = 1329,
    kListCycle = 1330,
    kListStart = 1331,
    kListIncome = 1332,
    kListIncomeRate = 1333,
    kListChange = 1334,
    kListRules = 1335,
    kListVictory = 1336,
};

// True once an active shuffle campaign stands beyond entry 0. From then on the player can neither
// cancel nor change the settings, so the buttons and WM_CLOSE both ask here.
bool shufflePastFirstMap(VNQCGame& game)
{
    const ShuffleCampaignState& s = game.shuffleState();
    return s.active != 0 && s.currentEntry > 0;
}

// One number covers two lists: below kCustomMusicChoice it indexes the anthems, from there on the
// custom list after subtracting that base. A choice past the end of its list gives an empty name.
std::string musicName(VNQCGame& game, int choice)
{
    if (choice < MapSettingsIds::kCustomMusicChoice) {
        const std::vector<std::string>& names = game.anthems().names();
        return choice < static_cast<int>(names.size()) ? names[static_cast<size_t>(choice)] : std::string();
    }
    const std::vector<std::string>& custom = game.customBgmNames();
    const size_t entry = static_cast<size_t>(choice - MapSettingsIds::kCustomMusicChoice);
    return entry < custom.size() ? custom[entry] : std::string();
}

std::string presetName(VNQCGame& game, int number)
{
    // The custom preset is named here instead of being looked up; another number without a preset
    // shows as an empty field.
    if (number == MapSettingsIds::kCustomPreset) return "カスタム";
    const RatioPreset* preset = game.ratioPresets().find(number);
    return preset ? preset->name : std::string();
}

}  // namespace

// ---- The new-game flow ----

bool runNewGameMapSettings(ktCWindow* parent)
{
    VNQCGame* game = theGame();
    if (!game) return false;
    // Button mode 1 offers OK and cancel, settings mode 1 adds the change button.
    VNQCMapSettingsListDialog list(parent, 1, 1);
    if (list.run() != 1) return false;
    // The change button also ends the list with 1, so this flag is what tells it from a plain OK.
    // Cancelling the settings dialog then cancels the whole flow; it does not return to the list.
    if (list.changeRequested()) {
        VNQCMapSettingsDialog dialog(parent, MapSettingsNewGame);
        if (dialog.run() != 1) return false;
    }
    // Both accepted paths meet here, after the settings dialog has closed, so the names copied
    // belong to the final choices.
    copyCustomMusicChoices(*game);
    return true;
}

void installMapSettingsSteps()
{
    SetupSteps& steps = setupSteps();
    steps.mapSettingsList = [](ktCWindow* owner, int buttonMode, int layout) {
        MapSettingsListAnswer answer;
        VNQCMapSettingsListDialog list(owner, buttonMode, layout);
        answer.ok = list.run() == 1;
        // details implies ok: a cancelled list never asks for the settings dialog.
        answer.details = answer.ok && list.changeRequested();
        return answer;
    };
    steps.mapSettings = [](ktCWindow* owner, int kind) {
        VNQCMapSettingsDialog dialog(owner, kind);
        if (dialog.run() != 1) return false;
        // Copied after acceptance only; a cancelled dialog leaves the progress record's music
        // names alone.
        if (VNQCGame* game = theGame()) copyCustomMusicChoices(*game);
        return true;
    };
}

// Turns each playing country's custom music number into the name kept in the progress record, so
// it must run after the choices are final.
void copyCustomMusicChoices(VNQCGame& game)
{
    const std::vector<std::string>& custom = game.customBgmNames();
    GameProgress& progress = game.progress();
    for (int c = 0; c < kCountryCount; ++c) {
        CountryRecord& country = game.country(c);
        // Absent countries, those not in play and those with a built-in anthem are skipped, and
        // their customMusic text stays as it was.
        if (country.control == ControlAbsent || country.inPlay != 1 || country.anthem < MapSettingsIds::kCustomMusicChoice)
            continue;
        const size_t entry = static_cast<size_t>(country.anthem - MapSettingsIds::kCustomMusicChoice);
        if (entry >= custom.size()) {
            // A choice the list does not hold plays the first anthem.
            country.anthem = 0;
            progress.customMusic[c][0] = '\0';
            continue;
        }
        copyTextField(progress.customMusic[c], sizeof progress.customMusic[c], custom[entry].c_str());
    }
}

// ---- The list dialog ----

VNQCMapSettingsListDialog::VNQCMapSettingsListDialog(ktCWindow* parent, int buttonMode, int settingsMode)
    : ktCDialog(MAKEINTRESOURCEA(VNQCMapSettingsDialog::kTemplate), parent, nullptr), parent_(parent),
      buttonMode_(buttonMode), settingsMode_(settingsMode)
{
    habits.drag = ktCWindowHabits::Drag::AnyPoint;
    habits.keepInWorkArea = true;
}

VNQCMapSettingsListDialog::~VNQCMapSettingsListDialog() = default;

int VNQCMapSettingsListDialog::run()
{
    // Both answers are reset first, so a second run of the same object does not inherit the
    // earlier OK or change request.
    result = 0;
    changeRequest_ = false;
    // A modal loop that reports failure counts as a cancel.
    if (!runModal()) return 0;
    return result;
}

int VNQCMapSettingsListDialog::onInitDialog()
{
    VNQCGame& game = *theGame();
    const bool simple = game.isSimplePlay();
    const int height = simple ? kSimpleHeight : kHeight;
    // The vertical pitch of the two rows of country boxes. It has to fit the chosen height: the
    // rows start at 166 and end at 678 in the full layout, at 582 in the simple one, with the
    // bottom buttons below.
    const int box = simple ? 208 : 256;
    SetWindowTextA(hwnd, "マップ設定一覧");
    setClientSize(hwnd, kWidth, height);
    centreOverOwner(hwnd, parent_ ? parent_->hwnd : nullptr);

    const ScenarioHeader& header = game.scenarioHeader();
    char text[512];
    std::snprintf(text, sizeof text, "マップ名：%s", fieldText(header.mapName, sizeof header.mapName).c_str());
    makeStatic(this, kListMapName, text, 8, 4, 300, 12);
    std::snprintf(text, sizeof text, "サイズ：%dx%d", header.width, header.height);
    makeStatic(this, kListMapSize, text, 340, 4, 96, 12);
    makeStatic(this, kListSwitchLabel, "表示切替：", 160, 20, 60, 12);
    // WS_GROUP on the first radio button starts the group that the second joins, so checking one
    // clears the other.
    setChecked(makeButton(this, kListShowImage, "イメージ", 220, 20, 72, 12, BS_AUTORADIOBUTTON | WS_GROUP), true);
    makeButton(this, kListShowBuildings, "建物", 220, 35, 72, 12, BS_AUTORADIOBUTTON);
    std::snprintf(text, sizeof text, "  難易度：%s", starRatingText(header.difficulty));
    makeStatic(this, kListDifficulty, text, 160, 50, 120, 12);
    std::snprintf(text, sizeof text, " ﾀｰﾝ制限：%d", header.turnLimit);
    makeStatic(this, kListTurnLimit, text, 160, 68, 90, 12);
    std::snprintf(text, sizeof text, "建物収入：%s", header.incomeOn ? "あり" : "なし");
    makeStatic(this, kListIncome, text, 160, 86, 90, 12);
    if (header.incomeOn) std::snprintf(text, sizeof text, "収入率：%3d％", header.incomeRate);
    else std::snprintf(text, sizeof text, "収入率：---");
    makeStatic(this, kListIncomeRate, text, 256, 86, 84, 12);
    const int cycle = header.dayNightCycle();
    // A cycle of 1000 or more means day and night do not alternate. nightSetting then names the
    // permanent state; below 1000 it names the starting one. A cycle of 5 with nightSetting 0
    // shows 昼夜, 5 turns and a start by day.
    const bool fixed = cycle >= 1000;
    makeStatic(this, kListDayNight, fixed ? (header.nightSetting ? "夜のみ" : "昼のみ") : "昼夜", 296, 50, 36, 12);
    if (!fixed) {
        std::snprintf(text, sizeof text, " 昼夜ﾀｰﾝ：%d", cycle);
        makeStatic(this, kListCycle, text, 330, 50, 78, 12);
        std::snprintf(text, sizeof text, "開始時間：%s", header.nightSetting ? "夜" : "昼");
        makeStatic(this, kListStart, text, 296, 65, 72, 12);
    }
    const std::string description =
        fieldText(reinterpret_cast<const char*>(header.carried0), sizeof header.carried0);
    makeEdit(this, kListDescription, description.c_str(), 160, 102, 256, 62, 0, false,
             ES_MULTILINE | ES_READONLY | WS_VSCROLL);
    makeStatic(this, kListCountLabel, "建物数：", 423, 20, 48, 12);
    makeMapPreviewControls(this, kListPreview, kListCountTable, 34);

    for (int i = 0; i < kCountryCount; ++i) createCountry(i, simple, box);

    const int bottom = height - 28;
    HFONT buttons = editorButtonFont();
    const bool pastFirst = shufflePastFirstMap(game);
    // OK moves left when button mode 1 reserves the right-hand place for cancel. It keeps that
    // position even when a later shuffle map leaves cancel out.
    makeButton(this, kListOk, "OK", buttonMode_ == 1 ? 440 : 544, bottom, 96, 24, BS_PUSHBUTTON, buttons);
    if (buttonMode_ == 1 && !pastFirst) makeButton(this, kListCancel, "ｷｬﾝｾﾙ", 544, bottom, 96, 24, BS_PUSHBUTTON, buttons);
    // The change button and the rules button share the place at x = 8; their settings modes, 1 and
    // 0, exclude each other.
    if (settingsMode_ == 1 && !pastFirst)
        makeButton(this, kListChange, "設定変更", 8, bottom, 96, 24, BS_PUSHBUTTON, buttons);
    if (settingsMode_ == 0 && game.isCampaignGame()) {
        makeButton(this, kListRules, "ルール設定", 8, bottom, 96, 24, BS_PUSHBUTTON, buttons);
        // Without an installed runner the button is shown but disabled, as there would be nothing
        // to open.
        enableControl(makeButton(this, kListVictory, "勝利条件設定", 112, bottom, 96, 24, BS_PUSHBUTTON, buttons),
                      victoryConditionRunner() != nullptr);
    }
    SetFocus(GetDlgItem(hwnd, kListDescription));
    // FALSE tells Windows that the focus has been set by hand, so it does not move it to the first
    // control.
    return FALSE;
}

// Builds one country's box in a grid of four per row. In the full layout country 5 lands at x = 8
// + 158 = 166 and y = 166 + 256 = 422.
void VNQCMapSettingsListDialog::createCountry(int i, bool simple, int box)
{
    VNQCGame& game = *theGame();
    const CountryRecord& r = game.country(i);
    const bool shown = r.control != ControlAbsent && r.inPlay == 1;
    const int x = 8 + 158 * (i % 4);
    const int y = 166 + box * (i / 4);
    // Simple play drops the ﾁｭｰﾝ row, so whatever follows it moves up by one row of 20 pixels;
    // labels and fields must both subtract this to stay level.
    const int up = simple ? 20 : 0;
    std::vector<HWND> made;
    // Collects the handles of the frame, labels and fields, so that a country not taking part can
    // be greyed in one pass at the end.
    const auto keep = [&](HWND h) {
        if (h) made.push_back(h);
        return h;
    };
    keep(makeButton(this, kListGroup + i, sideColourName(i), x, y, 150, box - 3, BS_GROUPBOX));
    static const char* const kRows[] = {"参戦", "陣営", "ﾀｲﾌﾟ", "資金", "部隊", "ﾁｭｰﾝ", "BGM", "行動", "比率"};
    for (int row = 0; row < 9; ++row) {
        // Rows 5 and 8, ﾁｭｰﾝ and 比率, have no field in simple play. The ids of the other rows do
        // not shift.
        if (simple && (row == 5 || row == 8)) continue;
        keep(makeStatic(this, kListRowLabel + 12 * i + row, kRows[row], x + 4, y + 17 + 20 * row - (row > 4 ? up : 0), 24, 12));
    }
    if (!simple) keep(makeStatic(this, kListProductionLabel + 12 * i, "生産", x + 78, y + 97, 24, 12));
    keep(makeStatic(this, kListAllianceLabel + 12 * i, "同盟", x + 4, y + (simple ? 178 : 198), 24, 12));
    if (!simple) keep(makeStatic(this, kListPactLabel + 12 * i, "協定", x + 4, y + 224, 24, 12));

    const auto field = [&](int id, const std::string& value, int fx, int fy, int width, DWORD align) {
        keep(makeEdit(this, id, value.c_str(), fx, fy, width, 20, 0, false, ES_READONLY | align));
    };
    char text[64];
    field(kListParticipation + i, shown ? (r.control == ControlUser ? "USER" : "COMP") : "不参戦", x + 30, y + 13, 114,
          ES_CENTER);
    field(kListName + i, fieldText(r.name, sizeof r.name), x + 30, y + 33, 114, ES_CENTER);
    const auto* own = reinterpret_cast<const ProductionType*>(game.countryProductionType(i));
    field(kListProductionType + i, fieldText(own->name, sizeof own->name), x + 30, y + 53, 114, ES_CENTER);
    std::snprintf(text, sizeof text, "%8u/%u", r.funds, r.fundsCap);
    field(kListFunds + i, text, x + 30, y + 73, 114, ES_RIGHT);
    field(kListTroopLimit + i, std::to_string(r.troopLimit), x + 30, y + 93, simple ? 114 : 40, ES_RIGHT);
    if (!simple) {
        field(kListProductionLimit + i, std::to_string(r.productionLimit), x + 104, y + 93, 40, ES_RIGHT);
        // A level outside 0 to 5 is shown as level 0, which keeps the name lookup in range.
        field(kListLevel + i, difficultyName(r.level >= 0 && r.level <= 5 ? r.level : 0), x + 30, y + 113, 114, ES_CENTER);
    }
    field(kListMusic + i, musicName(game, r.anthem), x + 30, y + 133 - up, 114, ES_CENTER);
    // A think mode of 3 or more is shown as policy 0.
    field(kListPolicy + i, policyName(r.thinkMode < 3 ? r.thinkMode : 0), x + 30, y + 153 - up, 114, ES_CENTER);
    if (!simple) field(kListPreset + i, presetName(game, r.ratioPreset), x + 30, y + 173, 114, ES_CENTER);
    for (int n = 0; n < kCountryCount; ++n) {
        const std::string letter(1, sideColourName(n)[0]);
        HWND a = makeButton(this, kListAlliance + 8 * i + n, letter.c_str(), x + 30 + 29 * (n % 4),
                            y + 195 - up + 12 * (n / 4), 29, 12, BS_AUTOCHECKBOX);
        // A country counts as its own ally whatever its mask says: for country 1 with mask 5,
        // boxes 0 and 2 come from the mask and box 1 from this test.
        setChecked(a, n == i || (r.allianceMask >> n & 1));
        // The boxes display state and must not be clicked, so they are disabled even for countries
        // in play.
        enableControl(a, false);
        if (simple) continue;
        HWND p = makeButton(this, kListPact + 8 * i + n, letter.c_str(), x + 30 + 29 * (n % 4), y + 221 + 12 * (n / 4), 29,
                            12, BS_AUTOCHECKBOX);
        setChecked(p, r.peaceMask >> n & 1);
        enableControl(p, false);
    }
    // The frame covers the same area as the controls inside it, so it goes to the bottom of the
    // z-order, behind them.
    SetWindowPos(GetDlgItem(hwnd, kListGroup + i), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (!shown)
        for (HWND h : made) enableControl(h, false);
}

int VNQCMapSettingsListDialog::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_CLOSE:
        // Past the first shuffle map the close request is swallowed: returning 1 marks it handled
        // while the dialog stays open.
        if (!shufflePastFirstMap(*theGame())) end(0);
        return 1;
    default:
        return 0;
    }
}

int VNQCMapSettingsListDialog::onCommand(WindowMessage&, int id, int)
{
    VNQCGame& game = *theGame();
    switch (id) {
    case kListOk: end(1); return 1;
    case kListChange:
        // The flag must be set before leaving, since result 1 alone reads as a plain OK.
        changeRequest_ = true;
        end(1);
        return 1;
    case kListCancel: end(0); return 1;
    case kListRules: {
        RuleSlot record;
        // The rule dialog works on this local copy and its answer is dropped, so nothing goes back
        // to the game from here.
        record.rules = game.currentRules();
        VNQCRuleDialog dialog(this, record, RuleDialogConfirm);
        dialog.run();
        return 1;
    }
    case kListVictory: {
        if (const VictoryConditionRunner& runner = victoryConditionRunner()) {
            // The runner gets a local array filled from the game; it is discarded on return.
            VNQCGame::VictorySetting settings[kCountryCount];
            game.getVictorySettings(settings);
            runner(this, settings, true);
        }
        return 1;
    }
    case kListShowImage:
    case kListShowBuildings:
        // Either radio button arrives here, and the image button's state decides: unchecked means
        // the buildings view.
        showMapPreviewMode(hwnd, kListPreview, SendDlgItemMessageA(hwnd, kListShowImage, BM_GETCHECK, 0, 0) != BST_CHECKED);
        return 1;
    default: return 0;
    }
}
