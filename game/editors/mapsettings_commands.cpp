// What the map settings dialog does when the user acts on it: participation,
// alliances and pacts, composition ratios, the music preview, the rule and
// victory buttons, the tab change with its page check, OK with the checks
// of all settings, and cancel.
#include "game/data/rulenumbers.h"
#include "game/editors/mapsettingsdialog.h"

#include "framework/error.h"
#include "framework/mci.h"
#include "framework/settings.h"
#include "framework/sound.h"
#include "game/data/datapath.h"
#include "game/data/sjistext.h"
#include "game/data/vocabulary.h"
#include "game/editors/dialogcontrols.h"
#include "game/editors/mapsettingsids.h"
#include "game/editors/ruledialog.h"
#include "game/shell/gamesound.h"
#include "game/shell/mainwindow.h"
#include "game/shell/musicplayer.h"
#include "game/shell/windowhelpers.h"

#include <commctrl.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace MapSettingsIds;

namespace {

// Carries out the user's actions on the map settings dialog. Control notifications are turned into
// a column and a country by their id, then change either the check boxes of the shown tab or, for
// countries on the other tab, their records directly. A page reaches the records through
// storePage, and validatePage then judges the records, so storing has to come before checking. OK
// runs both for the shown page, adds the checks of the whole game and writes the scenario header
// last; cancel puts the countries back from the copies taken when the dialog was constructed.
constexpr const char* kCaption = "注意";
constexpr int kPreviewSlot = SoundFanfare;  // sound slot 1

VictoryConditionRunner& runnerSlot()
{
    // A local static is made on its first use, so a runner can be set during the start-up of
    // another source file without depending on the order in which globals are constructed.
    static VictoryConditionRunner runner;
    return runner;
}

VNQCMainWindow* mainWindow() { return dynamic_cast<VNQCMainWindow*>(theApp.mainWindow); }

uint8_t bitOf(int country) { return static_cast<uint8_t>(1u << country); }

// Reads the record, not the drop-down list: a participation change must have been written to the
// record before this answers for it.
bool takesPart(VNQCGame& game, int country) { return game.country(country).control != ControlAbsent; }

}  // namespace

// Set the runner before a dialog opens: onInitDialog enables the victory button according to
// whether one is present at that moment.
void setVictoryConditionRunner(VictoryConditionRunner runner) { runnerSlot() = std::move(runner); }
const VictoryConditionRunner& victoryConditionRunner() { return runnerSlot(); }

// ---- Messages ----

int VNQCMapSettingsDialog::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_DESTROY:
        if (VNQCMainWindow* main = mainWindow()) main->stopSound(kPreviewSlot);
        stopPreview();
        return 0;
    default:
        return 0;
    }
}

int VNQCMapSettingsDialog::onNotify(WindowMessage&, int id, NMHDR* header)
{
    // The tab control has already moved its selection when this notification comes, so onTabChange
    // has to move it back if the page is refused.
    if (id == kTabs && header && header->code == TCN_SELCHANGE) onTabChange();
    return 0;
}

int VNQCMapSettingsDialog::onCommand(WindowMessage&, int id, int code)
{
    // Ids are laid out in blocks. The check boxes use 8 * column + country: kAlliance + 19 is
    // column 2, country 3. The shares use 8 * row + column, so the remainder by 8 is the column:
    // kShare + 17 is the sea share of column 1.
    if (id >= kParticipation && id < kParticipation + 4) {
        if (code == CBN_SELCHANGE) onParticipationChange(id - kParticipation);
    } else if (id >= kAlliance && id < kAlliance + 32) {
        if (code == BN_CLICKED) mergeAlliances((id - kAlliance) / 8, (id - kAlliance) % 8);
    } else if (id >= kPact && id < kPact + 32) {
        if (code == BN_CLICKED) onPactChange((id - kPact) / 8, (id - kPact) % 8);
    } else if (id >= kShare && id < kShare + 24) {
        // Filling the three shares from code raises the same notification as typing; updating_
        // holds the total back until all three are written.
        if (code == EN_UPDATE && !updating_) updateRatioTotal((id - kShare) % 8);
    } else if (id >= kPreset && id < kPreset + 4) {
        if (code == CBN_SELCHANGE) onPresetChange(id - kPreset);
    } else if (id >= kMusicButton && id < kMusicButton + 4) {
        previewMusic(id - kMusicButton);
    } else {
        switch (id) {
        case kShowImage:
        // The radio buttons switch themselves before the command arrives, so the state of the
        // image button alone tells which view is wanted.
        case kShowBuildings: showMapPreviewMode(hwnd, kPreview, !isChecked(item(kShowImage))); break;
        case kOk:
            // When a check refuses, exchange answers 0 and the dialog stays open with what the
            // user entered.
            if (exchange(true)) {
                result = 1;
                endModal();
            }
            break;
        case kCancel: cancel(); break;
        case kRules: runRules(); break;
        case kVictory: runVictoryConditions(); break;
        case kDayOnly:
        case kNightOnly:
        case kDayAndNight: enableDayNight(); break;
        case kIncomeOn:
        case kIncomeOff: enableIncome(); break;
        default: return 0;
        }
    }
    return 1;
}

// ---- Participation, alliances, pacts ----

bool VNQCMapSettingsDialog::isShownTakingPart(int country) const { return takesPart(*theGame(), country); }

uint8_t VNQCMapSettingsDialog::shownAllianceMask(int country) const
{
    // A country on the shown tab is read from its check boxes, which may be newer than its record;
    // one on the other tab has no boxes and is read from its record. Callers can thus work on all
    // countries without caring about the tab.
    const int c = columnOf(shownTab_, country);
    if (c < 0) return theGame()->country(country).allianceMask;
    uint8_t mask = 0;
    for (int n = 0; n < kCountryCount; ++n)
        if (isChecked(item(kAlliance + 8 * c + n))) mask |= bitOf(n);
    return mask;
}

void VNQCMapSettingsDialog::setShownAllianceMask(int country, uint8_t mask)
{
    const int c = columnOf(shownTab_, country);
    if (c < 0) {
        theGame()->country(country).allianceMask = mask;
        return;
    }
    // A country's own box is kept checked whatever the mask says, so a mask read back from the
    // boxes has at least one bit, and a count of one means no ally.
    for (int n = 0; n < kCountryCount; ++n) setChecked(item(kAlliance + 8 * c + n), n == country || (mask >> n & 1));
}

void VNQCMapSettingsDialog::onParticipationChange(int c)
{
    VNQCGame& game = *theGame();
    const int a = countryAt(shownTab_, c);
    if (a < 0) return;
    CountryRecord& record = game.country(a);
    const LPARAM v = selectedListData(item(kParticipation + c), kParticipationAbsent);
    record.mapSettingsFlag = 0;
    // The order of the cases matters. User and computer are taken at once; a loaded game never
    // makes a country absent here but leaves it to the computer with mapSettingsFlag set;
    // otherwise a country may drop out only without allies, and with allies the list is put back
    // to what the record still says.
    if (v & kParticipationUser) {
        record.control = ControlUser;
    } else if (v & kParticipationComputer) {
        record.control = ControlComputer;
    } else if (editFlag_) {
        record.control = ControlComputer;
        record.mapSettingsFlag = 1;
    } else if (std::popcount(static_cast<unsigned>(shownAllianceMask(a))) <= 1) {
        record.control = ControlAbsent;
        // The record must already say absent, because breakFullAlliance counts those still taking
        // part. The country that left may have been the last enemy of an alliance.
        breakFullAlliance();
    } else {
        MessageBoxA(hwnd, "同盟を結んでいる陣営は不参戦に設定できません。", kCaption, MB_OK);
        selectListData(item(kParticipation + c),
                       record.control == ControlUser ? kParticipationUser : kParticipationComputer);
    }
    // Enabling follows the new record, and the alliance boxes come last because breakFullAlliance
    // may just have changed them.
    enableColumnAfterParticipation(c);
    updateAllianceBoxes();
}

void VNQCMapSettingsDialog::breakFullAlliance()
{
    VNQCGame& game = *theGame();
    int first = -1, participants = 0;
    for (int n = 0; n < kCountryCount; ++n) {
        if (!takesPart(game, n)) continue;
        if (first < 0) first = n;
        ++participants;
    }
    // Acts when the first participant's alliance is as large as the number of participants.
    // Example: 0, 1 and 2 are allied and 3 drops out; three take part and the mask of 0 is binary
    // 0111, so 0 is left alone with 0001 while 1 and 2 keep 0110.
    if (participants <= 1 || std::popcount(static_cast<unsigned>(shownAllianceMask(first))) != participants) return;
    setShownAllianceMask(first, bitOf(first));
    for (int n = 0; n < kCountryCount; ++n)
        if (n != first) setShownAllianceMask(n, static_cast<uint8_t>(shownAllianceMask(n) & ~bitOf(first)));
}

void VNQCMapSettingsDialog::mergeAlliances(int c, int n)
{
    VNQCGame& game = *theGame();
    const int a = countryAt(shownTab_, c);
    if (a < 0 || n == a) return;
    uint8_t masks[kCountryCount];
    // Works on copies of all masks, and writes them back together at the end. The clicked box has
    // already changed, so masks[a] holds the new state of n while the other masks hold the old
    // one.
    for (int k = 0; k < kCountryCount; ++k) masks[k] = shownAllianceMask(k);
    if (isChecked(item(kAlliance + 8 * c + n))) {
        // Joining merges both whole groups. If 0 is allied with 1 and now checks 2, which is
        // allied with 3, the group is binary 1111. With five countries all four receive that mask;
        // with four, country 1 is the first that is neither 0 nor 2, so it is left alone and the
        // others share 1101.
        uint8_t group = static_cast<uint8_t>(masks[a] | masks[n] | bitOf(a) | bitOf(n));
        // An alliance of every country on the map leaves nobody to fight:
        // the first other member leaves it.
        if (std::popcount(static_cast<unsigned>(group)) >= countryCount_) {
            for (int k = 0; k < kCountryCount; ++k) {
                if (k == a || k == n || !(group >> k & 1)) continue;
                masks[k] = bitOf(k);
                group = static_cast<uint8_t>(group & ~bitOf(k));
                break;
            }
        }
        for (int k = 0; k < kCountryCount; ++k)
            if (group >> k & 1) masks[k] = group;
    } else {
        // The box of n is already clear in masks[a], so n is added to find the old members. With
        // 0, 1 and 2 allied and 0 unchecking 2, masks[0] is binary 0011; 2 is left with 0100 and 1
        // takes over 0011. Without this the remaining members would still list n.
        const uint8_t oldGroup = static_cast<uint8_t>(masks[a] | bitOf(n));
        masks[n] = bitOf(n);
        for (int k = 0; k < kCountryCount; ++k)
            if (k != a && k != n && (oldGroup >> k & 1)) masks[k] = masks[a];
    }
    for (int k = 0; k < kCountryCount; ++k) setShownAllianceMask(k, masks[k]);

    // Allies hold no pact.
    for (int i = 0; i < kCountryCount; ++i) {
        // Works from the finished masks for both tabs: shown countries have their pact boxes
        // cleared and disabled, the others lose the bit in their record. A pair that is no longer
        // allied gets its boxes back if both take part and the dialog is not locked.
        const int ci = columnOf(shownTab_, i);
        for (int j = 0; j < kCountryCount; ++j) {
            const bool allied = i != j && (masks[i] >> j & 1);
            if (ci >= 0) {
                HWND pact = item(kPact + 8 * ci + j);
                if (allied) {
                    setChecked(pact, false);
                    enableControl(pact, false);
                } else if (i != j && takesPart(game, i) && takesPart(game, j) && !isLockedKind()) {
                    enableControl(pact, true);
                }
            } else if (allied) {
                game.country(i).peaceMask = static_cast<uint8_t>(game.country(i).peaceMask & ~bitOf(j));
            }
        }
    }
}

void VNQCMapSettingsDialog::onPactChange(int c, int n)
{
    const int a = countryAt(shownTab_, c);
    if (a < 0) return;
    const bool on = isChecked(item(kPact + 8 * c + n));
    // A pact is mutual, so the other side is changed too: its box when n is on the shown tab,
    // otherwise its record. If country 1 is shown and 5 is not, checking the pact sets bit 1 in
    // the peaceMask of 5. The clicked side reaches its record with storePage.
    const int other = columnOf(shownTab_, n);
    if (other >= 0) {
        setChecked(item(kPact + 8 * other + a), on);
        return;
    }
    CountryRecord& record = theGame()->country(n);
    record.peaceMask = on ? static_cast<uint8_t>(record.peaceMask | bitOf(a)) : static_cast<uint8_t>(record.peaceMask & ~bitOf(a));
}

// ---- Ratios and music ----

void VNQCMapSettingsDialog::onPresetChange(int c)
{
    const LPARAM number = selectedListData(item(kPreset + c), kCustomPreset);
    // Shares may be typed from kFirstUserPreset upwards. The built-in presets fill the fields but
    // leave them disabled.
    for (int k = 0; k < 3; ++k) enableControl(item(kShare + 8 * k + c), number >= kFirstUserPreset);
    // Choosing the custom entry leaves the numbers as they are, so they can serve as a starting
    // point.
    if (number != kCustomPreset) {
        if (const RatioPreset* preset = theGame()->ratioPresets().find(static_cast<int>(number))) {
            updating_ = true;
            setControlNumber(item(kShare + c), preset->air);
            setControlNumber(item(kShare + 8 + c), preset->land);
            setControlNumber(item(kShare + 16 + c), preset->sea);
            updating_ = false;
        }
    }
    updateRatioTotal(c);
}

void VNQCMapSettingsDialog::stopPreview()
{
    // May be called with no MCI preview open, as happens when the dialog is destroyed or before a
    // first preview.
    if (!preview_) return;
    preview_->command(MCI_STOP, nullptr);
    preview_->close();
    preview_.reset();
}

void VNQCMapSettingsDialog::previewMusic(int c)
{
    VNQCGame& game = *theGame();
    VNQCMainWindow* main = mainWindow();
    // The background music is stopped at the first preview and not again; cancel uses the flag to
    // know that it must start it once more.
    if (!musicStopped_) {
        musicStopped_ = true;
        if (main) main->stopMusic();
    }
    // An earlier preview may be running in the sound slot or on the MCI device, so both are
    // stopped before the new choice is looked at. With nothing selected the button just ends here,
    // in silence.
    if (main) main->stopSound(kPreviewSlot);
    stopPreview();
    const LPARAM m = selectedListData(item(kMusic + c), -1);
    if (m < 0) return;
    std::string file;
    // The item data tells the two kinds apart: from kCustomMusicChoice on it is an index into the
    // user's own music, below that an anthem number. The first custom entry is therefore
    // kCustomMusicChoice + 0.
    if (m >= kCustomMusicChoice) {
        const std::vector<std::string>& custom = game.customBgmNames();
        const size_t entry = static_cast<size_t>(m - kCustomMusicChoice);
        if (entry >= custom.size()) return;
        file = custom[entry];
    } else {
        file = game.anthems().anthemWave(static_cast<int>(m));
    }
    std::string path;
    makeDataPath(path, file.c_str(), DataFolderProgram);
    VNQCGameSound* sound = main ? main->sound() : nullptr;
    try {
        // Three ways to play, in order of preference: the music player in a loop when there is
        // one, the MCI sequencer for a MIDI file, and the sound manager's preview slot for other
        // files.
        if (sound && sound->musicPlayer()) {
            if (sound->musicPlayer()->loadSegment(1, path.c_str())) sound->musicPlayer()->playLooped(SoundPathMusic, 1);
        } else if (isMidiFileName(file.c_str())) {
            preview_ = std::make_unique<ktCMCI>("sequencer", path.c_str());
            preview_->setTimeFormat(MCI_FORMAT_MILLISECONDS, nullptr);
            preview_->play(hwnd);
        } else if (sound && sound->soundManager()) {
            ktCSound* manager = sound->soundManager();
            manager->add(path.c_str(), kPreviewSlot);
            manager->setVolume(kPreviewSlot, game.options().value(OptWaveVolume));
            manager->play(kPreviewSlot, 2);
        }
    } catch (ktCError* error) {
        // A preview that cannot be opened is reported; the dialog goes on.
        preview_.reset();
        error->show(hwnd, nullptr);
        // The error arrives as a pointer, so the handler that catches it has to delete it after
        // showing it.
        delete error;
    }
}

// ---- Rules and victory conditions ----

void VNQCMapSettingsDialog::runRules()
{
    VNQCGame& game = *theGame();
    RuleSlot record;
    // The rule dialog works on a copy, and the game's rules change only if it ends with 1.
    record.rules = game.currentRules();
    const int mode = editFlag_ || isLockedKind() ? RuleDialogConfirm : RuleDialogSet;
    if (runRuleDialog(this, record, mode) != 1) return;
    const int before = game.rule(RuleProductionLimit);
    game.currentRules() = record.rules;
    // The production limit fields are open only under this rule, so a change of it must be carried
    // to the columns on screen.
    if (game.rule(RuleProductionLimit) != before)
        for (int c = 0; c < 4; ++c) enableColumnAfterParticipation(c);
}

void VNQCMapSettingsDialog::runVictoryConditions()
{
    const VictoryConditionRunner& runner = victoryConditionRunner();
    if (!runner) return;
    VNQCGame& game = *theGame();
    VNQCGame::VictorySetting settings[kCountryCount];
    game.getVictorySettings(settings);
    // The runner fills a local array that is stored only if it answers true; its last argument
    // tells it that the settings are fixed, as in loaded and locked kinds.
    if (runner(this, settings, editFlag_ || isLockedKind())) game.setVictorySettings(settings);
}

// ---- Tab change and the checks ----

void VNQCMapSettingsDialog::onTabChange()
{
    HWND tabs = item(kTabs);
    const int chosen = static_cast<int>(SendMessageA(tabs, TCM_GETCURSEL, 0, 0));
    const int left = shownTab_;
    if (chosen == left || chosen < 0) return;
    // The check reads the records, so the page being left is stored first. If it is refused its
    // values stay in the records, the old tab is selected again and the user goes on editing;
    // cancel still has the backup.
    storePage(left);
    if (!validatePage(left)) {
        SendMessageA(tabs, TCM_SETCURSEL, static_cast<WPARAM>(left), 0);
        return;
    }
    // The new tab must be set before the refresh, since the columns find their countries through
    // shownTab_.
    shownTab_ = chosen;
    refreshColumns(true);
    updateAllianceBoxes();
}

bool VNQCMapSettingsDialog::validatePage(int tab)
{
    VNQCGame& game = *theGame();
    const auto refuse = [&](const char* text) {
        MessageBoxA(hwnd, text, kCaption, MB_OK);
        return false;
    };
    const bool limitRule = game.rule(RuleProductionLimit) != 0;
    // -1 means that no participant has been seen yet, so a page without participants passes the
    // limit checks.
    int largest = -1, smallest = -1, smallestProduction = -1, over = -1;
    for (int c = 0; c < 4; ++c) {
        const int a = countryAt(tab, c);
        if (a < 0 || !takesPart(game, a)) continue;
        const CountryRecord& r = game.country(a);
        largest = std::max(largest, static_cast<int>(r.troopLimit));
        smallest = smallest < 0 ? r.troopLimit : std::min(smallest, static_cast<int>(r.troopLimit));
        if (over < 0 && r.troopLimit < game.usedTroopCount(a)) over = a;
        if (limitRule)
            smallestProduction = smallestProduction < 0 ? r.productionLimit
                                                        : std::min(smallestProduction, static_cast<int>(r.productionLimit));
        // The shares cannot be edited in simple play: they are not checked there.
        if (!game.isSimplePlay() && r.ratioAir + r.ratioGround + r.ratioSea != 100)
            return refuse("生産割合の設定で空陸海の合計が100になるよう設定してください。");
    }
    // From here the check covers all countries, not just this page, because a country on the other
    // tab may have become absent or changed its alliance.
    for (int a = 0; a < kCountryCount; ++a) {
        if (!takesPart(game, a)) continue;
        for (int n = 0; n < kCountryCount; ++n)
            if (n != a && (game.country(a).allianceMask >> n & 1) && !takesPart(game, n))
                return refuse("不参戦の陣営と同盟を結んでいます。");
    }
    if (largest >= 0 && (largest > 999 || smallest == 0)) return refuse("部隊数制限には1～999までを指定してください。");
    if (over >= 0) {
        const int held = game.usedTroopCount(over);
        char text[256];
        std::snprintf(text, sizeof text, "%sは初期部隊、増援部隊で%d部隊保有しています。%d以上の部隊数を設定してください。",
                      sideColourName(over), held, held);
        return refuse(text);
    }
    if (limitRule && smallestProduction == 0) return refuse("生産数制限には1～999までを指定してください。");
    // Funds equal to the cap pass; only larger funds are refused, and only for countries in play.
    for (int a = 0; a < kCountryCount; ++a) {
        const CountryRecord& r = game.country(a);
        if (takesPart(game, a) && r.inPlay == 1 && r.funds > r.fundsCap)
            return refuse("軍資金上限には資金より大きい金額を設定してください。");
    }
    return true;
}

// ---- OK and cancel ----

int VNQCMapSettingsDialog::exchange(bool save)
{
    if (!save) return 1;
    return applyOk() ? 1 : 0;
}

bool VNQCMapSettingsDialog::applyOk()
{
    VNQCGame& game = *theGame();
    const auto refuse = [&](const char* text) {
        MessageBoxA(hwnd, text, kCaption, MB_OK);
        return false;
    };
    // The other page needs no storing here: it was stored and checked when the user left it, or
    // was never shown and is unchanged by typing.
    storePage(shownTab_);
    if (!validatePage(shownTab_)) return false;

    int last = -1;
    uint8_t everyone = 0;
    for (int n = 0; n < kCountryCount; ++n) {
        if (!takesPart(game, n)) continue;
        last = n;
        everyone |= bitOf(n);
    }
    // Looking at the last participant is enough, since members of an alliance share one mask. With
    // 0, 1 and 2 taking part, everyone is binary 0111; a mask of 0110 for country 2 leaves 0 as an
    // enemy, 0111 is refused. A single participant is refused as well.
    if (last >= 0) {
        const uint8_t group = static_cast<uint8_t>(game.country(last).allianceMask | bitOf(last));
        if ((group & everyone) == everyone) return refuse("敵対国が存在していません。");
    }

    const long long turnLimit = controlNumber(item(kTurnLimit));
    if (turnLimit == 0) return refuse("ターン制限には1～999までを指定してください。");
    // A wrong day and night cycle is remembered instead of ending the check at once, so an income
    // error is reported in the same attempt.
    bool invalid = false;
    const bool dayAndNight = isChecked(item(kDayAndNight));
    const long long cycle = controlNumber(item(kCycle));
    if (dayAndNight) {
        if (cycle < 1) {
            refuse("昼夜ターンは1～999までを設定してください。");
            invalid = true;
        } else if (cycle > turnLimit) {
            refuse("昼夜ターン数に最大ターン数以上の値が設定されています。");
            invalid = true;
        }
    }
    const bool income = isChecked(item(kIncomeOn));
    const long long rate = controlNumber(item(kIncomeRate));
    if (income) {
        if (rate < 1) return refuse("収入取得割合は１以上に設定してください。");
        if (rate > 100) return refuse("収入取得割合が１００％を超えています。");
    }
    if (invalid) return false;

    // User unit types become scenario unit types; one that finds no room
    // among the scenario types is left out of the production type.
    std::vector<ProductionType> converted(kCountryCount);
    // The conversion runs after all refusals, as it may copy unit types into the scenario. The
    // results wait in converted until the header is written.
    for (int a = 0; a < kCountryCount; ++a)
        if (takesPart(game, a)) convertUserUnitTypes(a, converted[static_cast<size_t>(a)]);

    ScenarioHeader& header = game.scenarioHeader();
    header.turnLimit = static_cast<uint16_t>(turnLimit);
    // A cycle of 1000 stands for permanent day or night, with nightSetting telling which. For a
    // real cycle nightSetting is the starting half instead: 0 for day, 1 for night.
    if (isChecked(item(kDayOnly)) || isChecked(item(kNightOnly))) {
        header.setDayNightCycle(1000);
        header.nightSetting = isChecked(item(kNightOnly)) ? 1 : 0;
    } else {
        header.setDayNightCycle(static_cast<int>(cycle));
        header.nightSetting = isChecked(item(kStartDay)) ? 0 : 1;
    }
    header.incomeOn = income ? 1 : 0;
    // With income switched off the rate is stored as 100, whatever the disabled field shows.
    header.incomeRate = static_cast<uint8_t>(income ? rate : 100);
    // The hard-rule flag is not offered here: it stays as the map gave it.
    header.hdRosterOn = hardRuleFlag_;
    for (int a = 0; a < kCountryCount; ++a)
        if (takesPart(game, a))
            game.setCountryProductionType(a, reinterpret_cast<const uint8_t*>(&converted[static_cast<size_t>(a)]));
    if (kind_ == MapSettingsMail || kind_ == MapSettingsMailLoaded) {
        const bool history = isChecked(item(kMailHistoryOn));
        game.options().set(OptMailVsHistory, history ? 1 : 0);
        ktCProfile("Environment", "MailVsHistory").writeBool(history);
    }
    return true;
}

void VNQCMapSettingsDialog::convertUserUnitTypes(int country, ProductionType& out)
{
    VNQCGame& game = *theGame();
    const ProductionType& own = *reinterpret_cast<const ProductionType*>(game.countryProductionType(country));
    out = own;
    out.clearIds(UnitTypeIds::scenarioFirst, UnitTypeIds::userFirst - 1);
    for (int id = UnitTypeIds::scenarioFirst; id < UnitTypeIds::userFirst; ++id)
        if (own.has(id)) out.set(id);
    for (int id = UnitTypeIds::userFirst; id < UnitTypeIds::indexSize; ++id) {
        if (!own.has(id)) continue;
        // An equal scenario type is reused before a new copy is made, so a unit type shared by
        // several countries does not take a place each time. The user id is removed in either
        // case; a result of 0 means that nothing replaces it.
        int scenarioId = game.findScenarioTwin(id);
        if (!scenarioId) scenarioId = game.weaponBlocks().copyUnitTypeToScenario(id);
        if (scenarioId) out.set(scenarioId);
        out.set(id, false);
    }
}

void VNQCMapSettingsDialog::cancel()
{
    VNQCGame& game = *theGame();
    if (musicStopped_)
        if (VNQCMainWindow* main = mainWindow()) main->playBgmFile();
    // What the rule and victory sub-dialogs confirmed stays: the rules are
    // not in the country records, the victory conditions are and survive
    // their restoring.
    VNQCGame::VictorySetting confirmed[kCountryCount]{};
    game.getVictorySettings(confirmed);
    for (int c = 0; c < kCountryCount; ++c) {
        game.country(c) = backup_[c];
        game.setCountryProductionType(c, reinterpret_cast<const uint8_t*>(&typeBackup_[c]));
    }
    // Has to follow the loop, which overwrites the victory conditions along with the rest of each
    // record.
    game.setVictorySettings(confirmed);
    result = 0;
    endModal();
}
