// The options the game object reads from the settings at start-up and
// writes back at exit.
#pragma once

#include <cstdint>

enum GameOption {
    OptShowFight, OptFightOnReal, OptFightOfAll, OptMapOnTroopNum, OptMapOnBombAnim,
    OptMapOnLabel, OptMapOnLabelSize, OptPlayBGM, OptPlaySE, OptPlayChime, OptShowIncome,
    OptShowTurnEnd, OptTroopCommandFix, OptMapOnWinLabel, OptMapOnWinLabelSize,
    OptTroopMoveAnim, OptWaveVolume, OptSeVolume, OptAutoSave, OptAutoSaveCountry,
    OptMailVsHistory, OptStageNight, OptNetworkLog, OptNetworkChatBepp, OptHEL,
    OptNetworkCutSecond, OptHistoryOption, OptTroopListOption, OptLandListOption,
    OptWriteHistory, OptShowUnitIcon, OptSelArms, OptSelArmsKind, OptPlayMoneyAlarm,
    OptMoneyAlarm, OptAskIntercept, OptShowBuildDialog, OptShowSwerve, OptMovingFight,
    OptSupplyLine, OptLevelEffect, OptFixedInfoPanel, OptLeftInfoPanel, OptShowQuickTroop,
    OptShowQuickLand, OptShowQuickLabelBitmap, OptShowTimeQuickInfo, OptAskSupply,
    kGameOptionCount
};

struct GameOptionSpec {
    const char* key;
    bool isBool;
    int32_t defaultValue;
    bool fullModesOnly = false;  // read and written only outside simple play; 0 in simple play
    bool byteSized = false;      // an integer kept in a byte
};

const GameOptionSpec& gameOptionSpec(GameOption option);

class VNQCGameOptions {
public:
    VNQCGameOptions();

    void read(bool simplePlay);
    void write(bool simplePlay) const;

    int32_t value(GameOption option) const { return values_[option]; }
    bool flag(GameOption option) const { return values_[option] != 0; }
    // For readers that look at an option at every use.
    const int32_t& ref(GameOption option) const { return values_[option]; }
    void set(GameOption option, int32_t value);

private:
    int32_t values_[kGameOptionCount];
};
