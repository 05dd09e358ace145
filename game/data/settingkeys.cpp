/*
 * Supplies the texts behind the setting numbers: settingKey indexes this array with no range
 * check, so a caller's number must lie between 0 and 89.
 */
#include "game/data/settingkeys.h"

// Position is the only link between a text and its SettingKey number, so an entry inserted or
// swapped in the middle shifts the settings after it; phase 3 of the guide, for instance, is 74 +
// 3 = 77, "FaseSupply". The declared size makes a surplus entry a compile error, but one entry too
// few would compile and leave a null pointer at the end.
const char* const kSettingKeys[kSettingKeyCount] = {
    "Environment",
    "EPLJOB_BGVQ", "NewGamePath", "NewCampaignPath", "SaveGamePath", "UserProductPath",
    "ShowTroopList", "ShowDestroyTroopList", "ShowCountryInfo", "ShowConditionInfo",
    "ShowSenkaInfo", "ShowRuleInfo", "ShowWinInfo", "ShowTool", "ShowFight", "FightOnReal",
    "FightOfAll", "MapOnTroopNum", "MapOnBombAnim", "MapOnLabel", "MapOnLabelSize", "PlayBGM",
    "PlaySE", "PlayChime", "WaveVolume", "SeVolume", "ShowIncome", "ShowTurnEnd", "TroopCommandFix",
    "MapOnWinLabel", "MapOnWinLabelSize", "TroopMoveAnim", "AutoSave", "AutoSaveCountry",
    "MailVsHistory", "StageNight", "NetworkLog", "NetworkChatBepp", "HostName", "PlayerName",
    "NetworkCutSecond", "HEL", "NetworkLoadGamePath", "NetworkSaveGamePath", "HistoryWinTimeWidth",
    "HistoryWinPosWidth", "HistoryWinActionWidth", "HistoryWinResultWidth", "HistoryOption",
    "TroopListOption", "LandListOption", "WriteHistory", "ShowActionHistory", "ShowUnitIcon",
    "SelArms", "SelArmsKind", "PlayMoneyAlarm", "MoneyAlarm", "AskIntercept", "ShowBuildDialog",
    "ShowSwerve", "MovingFight", "SupplyLine", "SleepInterval", "SleepTime", "LevelEffect",
    "FixedInfoPanel", "LeftInfoPanel", "ShowQuickTroop", "ShowQuickLand", "ShowQuickLabelBitmap",
    "ShowTimeQuickInfo", "AskSupply", "SimpleMode", "FaseStart", "FaseMissile", "FaseIncome",
    "FaseSupply", "FaseFill", "FaseAction", "FaseProduct", "CreateDirectMusic",
    "OpeningTransitionTime", "ScenarioIdRoot", "ScenarioIdNode", "HQDrawType",
    "ScoutLayerButtonInfo", "UnitLayerButtonInfo", "ECMAreaButtonInfo", "InterceptAreaButtonInfo",
};
