// The environment settings: display, sound, notice and confirmation options
// of the game object, laid as text-less controls over one painted picture
// whose labels the window writes. The options change only on confirm; the
// volume trackbars are heard at once while they are dragged.
#pragma once

#include "framework/bitmap.h"
#include "framework/dialog.h"
#include "framework/tooltip.h"

#include <memory>

class VNQCInputPause;

// What the window asks of the sound while a volume trackbar is dragged.
class VNQCEnvironmentSounds {
public:
    virtual ~VNQCEnvironmentSounds() = default;
    virtual void setMusicVolume(long volume) = 0;
    virtual void setEffectVolume(long volume) = 0;
    virtual void stopChime() = 0;
    virtual void playChime() = 0;
};

class VNQCEnvironmentDialog : public ktCDialog {
public:
    static constexpr int kTemplate = 116;
    static constexpr int kClientWidth = 456, kClientHeight = 632;
    enum Item {
        ItemConfirm = 1000, ItemCancel = 1001, ItemShowFight = 1002, ItemFightReal = 1003, ItemFightSimple = 1004,
        ItemFightOwn = 1005, ItemFightAll = 1006, ItemTroopNum = 1007, ItemBombAnim = 1008, ItemLabel = 1009,
        ItemLabelSmall = 1010, ItemLabelLarge = 1011, ItemPlayBgm = 1012, ItemPlaySe = 1013, ItemPlayChime = 1014,
        ItemShowIncome = 1015, ItemShowTurnEnd = 1016, ItemCommandFree = 1017, ItemCommandFixed = 1018,
        ItemWinLabel = 1019, ItemWinLabelSmall = 1020, ItemWinLabelLarge = 1021, ItemMoveAnim0 = 1022,
        ItemMoveAnim1 = 1023, ItemMoveAnim2 = 1024, ItemWaveVolume = 1025, ItemSeVolume = 1026,
        ItemStageNight = 1027, ItemAutoSave = 1028, ItemAutoSaveCountry = 1029, ItemSelArms = 1030,
        ItemWriteHistory = 1034, ItemMoneyAlarmOn = 1035, ItemMoneyAlarm = 1036, ItemNetworkLog = 1037,
        ItemUnitIcon = 1038, ItemUnitSymbol = 1039, ItemCutFirst = 1040, ItemCutLast = 1044, ItemHel = 1045,
        ItemShowBuild = 1046, ItemShowSwerve = 1047, ItemMovingFight = 1048, ItemColours = 1049,
        ItemAskIntercept = 1050, ItemSupplyLine = 1051, ItemLevelEffect = 1052, ItemPanelFixed = 1053,
        ItemPanelFree = 1054, ItemPanelLeft = 1055, ItemPanelRight = 1056, ItemQuickTroop = 1057,
        ItemQuickLand = 1058, ItemQuickLabel = 1059, ItemQuickTime = 1060, ItemAskSupply = 1061
    };
    static constexpr const char* kHelTip = "環境によって表示速度が速くなる";
    static constexpr const char* kHelNotice =
        "「表示方法の変更」の設定を有効にするためには、【OK】ボタンをクリックした後、\n"
        "お客様の操作により【ファイル】＞【終了】メニューを実行して本ゲームを終了し、 \n"
        "再度、ゲームを起動し直す必要があります。";

    // sounds (may be null) hears the volume previews. The game's input
    // flag is 0 from here until the window is destroyed.
    VNQCEnvironmentDialog(ktCWindow* parent, VNQCEnvironmentSounds* sounds);
    ~VNQCEnvironmentDialog() override;

    // Its run() answers 1 after confirm; 0 after cancel, a right click or a
    // close request (as after a failure to open).
    bool coloursApplied() const { return coloursApplied_; }
    bool hasBackground() const { return background_ != nullptr; }

    int onInitDialog() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;
    int exchange(bool save) override;

    // Trackbar positions of a stored volume and back: 0 is silence.
    static int volumeToPosition(int volume);
    static int positionToVolume(int position);
    // The window's shape: the face and a one-pixel checkered shadow along
    // its right and bottom edges. The caller owns the region.
    static HRGN makeShape();

private:
    void createControls();
    void paintFace(HDC dc, const RECT* only);
    void enableDependents();
    HWND item(int id) const { return GetDlgItem(hwnd, id); }
    bool recordedGame() const;

    std::unique_ptr<ktCBitmap> background_;
    HBRUSH backgroundBrush_ = nullptr;
    ktCWindow* parentWindow_;
    VNQCEnvironmentSounds* sounds_;
    bool coloursApplied_ = false;
    ktCToolTip* toolTip_ = nullptr;
    std::unique_ptr<VNQCInputPause> inputPause_;  // the game waits for no input while it is open
};

// The settings command: runs the window over the main window and carries
// the changes into the running program.
class VNQCMainWindow;
void runEnvironmentSettings(VNQCMainWindow* mainWindow);
