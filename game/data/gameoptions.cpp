/*
 * Keeps the game options in an array of integers, driven by one table that gives each option its
 * settings key, kind and default. The constructor fills in the defaults, read replaces them with
 * the stored settings, and write puts the current values back. All three walk the table by index,
 * so an option needs no code of its own.
 */
#include "game/data/gameoptions.h"

#include "framework/settings.h"

#include <cstring>

namespace {

constexpr bool B = true;   // read as a bool: only a stored 1 is on
constexpr bool I = false;  // read as an integer

// Rows are found by their GameOption value and must stand in the order of the enum. An enum value
// added at the end without a row would get a null key.
const GameOptionSpec kSpecs[kGameOptionCount] = {
    {"ShowFight", B, 1}, {"FightOnReal", B, 1}, {"FightOfAll", B, 1}, {"MapOnTroopNum", B, 1},
    {"MapOnBombAnim", B, 1}, {"MapOnLabel", B, 1}, {"MapOnLabelSize", B, 0}, {"PlayBGM", B, 1},
    {"PlaySE", B, 1}, {"PlayChime", B, 1}, {"ShowIncome", B, 1}, {"ShowTurnEnd", B, 1},
    {"TroopCommandFix", B, 0}, {"MapOnWinLabel", B, 1}, {"MapOnWinLabelSize", B, 0},
    {"TroopMoveAnim", I, 0}, {"WaveVolume", I, 0}, {"SeVolume", I, 0}, {"AutoSave", B, 0},
    {"AutoSaveCountry", B, 0}, {"MailVsHistory", B, 1}, {"StageNight", B, 1},
    {"NetworkLog", B, 0}, {"NetworkChatBepp", B, 1}, {"HEL", B, 0}, {"NetworkCutSecond", I, 60},
    {"HistoryOption", I, -1}, {"TroopListOption", I, -1}, {"LandListOption", I, -1},
    {"WriteHistory", B, 0}, {"ShowUnitIcon", B, 1, true}, {"SelArms", B, 0},
    {"SelArmsKind", I, 3, false, true}, {"PlayMoneyAlarm", B, 0}, {"MoneyAlarm", I, 0},
    {"AskIntercept", B, 0}, {"ShowBuildDialog", B, 1}, {"ShowSwerve", B, 1},
    {"MovingFight", B, 1}, {"SupplyLine", B, 1, true}, {"LevelEffect", B, 1},
    {"FixedInfoPanel", B, 1}, {"LeftInfoPanel", B, 1}, {"ShowQuickTroop", B, 1},
    {"ShowQuickLand", B, 1}, {"ShowQuickLabelBitmap", B, 1}, {"ShowTimeQuickInfo", I, 50},
    {"AskSupply", B, 0},
};

}  // namespace

const GameOptionSpec& gameOptionSpec(GameOption option)
{
    return kSpecs[option];
}

VNQCGameOptions::VNQCGameOptions()
{
    for (int i = 0; i < kGameOptionCount; ++i) values_[i] = kSpecs[i].defaultValue;
}

void VNQCGameOptions::set(GameOption option, int32_t v)
{
    // Byte-sized options keep the low eight bits only: 259 becomes 3 and -1 becomes 255.
    values_[option] = kSpecs[option].byteSized ? static_cast<uint8_t>(v) : v;
}

void VNQCGameOptions::read(bool simplePlay)
{
    for (int i = 0; i < kGameOptionCount; ++i) {
        const GameOptionSpec& option = kSpecs[i];
        if (option.fullModesOnly && simplePlay) {
            // Simple play forces the option to 0, whatever its default or stored setting.
            values_[i] = 0;
            continue;
        }
        ktCProfile profile(kEnvironmentSection, option.key);
        int32_t v = option.isBool ? profile.readBool(option.defaultValue != 0) : profile.readInt(option.defaultValue);
        set(static_cast<GameOption>(i), v);
    }
}

void VNQCGameOptions::write(bool simplePlay) const
{
    for (int i = 0; i < kGameOptionCount; ++i) {
        const GameOptionSpec& option = kSpecs[i];
        // Skipped so that the 0 forced by read does not replace the user's stored setting.
        if (option.fullModesOnly && simplePlay) continue;
        ktCProfile profile(kEnvironmentSection, option.key);
        if (option.isBool) {
            profile.writeBool(values_[i] != 0);
        } else {
            profile.writeInt(values_[i]);
        }
    }
}
