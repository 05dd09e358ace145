/*
 * Shows the settings window, moves its values between the controls and the game's options, and
 * then tells the running program what changed. Static tables drive the work: one table places the
 * controls and supplies the words painted beside them, others tie control ids to options, and a
 * last one says which switch enables which controls. Loading and storing are the two directions of
 * exchange(), and storing happens on confirm, before the window ends. Volume drags skip the
 * options and go straight to the sound interface as previews. runEnvironmentSettings() keeps a
 * copy of the options from before the window opened, sets the stored volumes again whatever the
 * answer, and after a confirm compares old with new to choose the messages it posts.
 */
#include "game/shell/environmentdialog.h"

#include "framework/button.h"
#include "framework/control.h"
#include "framework/dc.h"
#include "framework/edit.h"
#include "framework/error.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/editors/dialogcontrols.h"
#include "game/infowin/infopanel.h"
#include "game/infowin/toolwindow.h"
#include "game/mapview/mapwindow.h"
#include "game/shell/bitmapbutton.h"
#include "game/shell/mainwindow.h"
#include "game/shell/messagebox.h"
#include "game/shell/overlaycolourdialog.h"
#include "game/shell/windowhelpers.h"

#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kControlFont = 8;
constexpr int kEditFont = 4;
// The stored volume that stands for silence. It lies far below the trackbar's lowest audible step,
// so position 0 needs its own mapping in both directions.
constexpr int kSilence = -10000;
// Length of the volume trackbars: stored volumes from -3000 to 0 lie on positions 0 to 3000.
constexpr int kVolumeRange = 3000;
// The high byte 0x02 is the PALETTERGB form of a COLORREF: on a palette display GDI takes the
// nearest palette entry instead of dithering.
constexpr COLORREF kWhite = 0x02000000 | RGB(255, 255, 255);
constexpr COLORREF kHeading = 0x02000000 | RGB(255, 230, 150);
constexpr COLORREF kGrey = 0x02000000 | RGB(160, 160, 160);
// The solid part of the window. The client area is 456 by 632, which leaves a strip 8 pixels wide
// at the right and at the bottom for the shadow.
constexpr int kShadowFaceWidth = 448, kShadowFaceHeight = 624;

// RadioFirst is a radio that also opens a new group. Windows clears the other radios of a group
// when one is clicked, so each set of choices has to begin with it.
enum Kind { Check, Radio, RadioFirst, Track, Edit };

// One control: where it stands, what it is and the words beside it. The
// order is the creation and tab order.
struct Place {
    int id;
    Kind kind;
    int x, y, cx, cy;
    // Painted by paintFace(), not held by the control. It is null for the trackbars and the edit
    // field, whose words stand in kHeadings.
    const char* label;
};

using E = VNQCEnvironmentDialog;

// The order of the rows carries meaning: a Radio joins the group of the RadioFirst before it, so a
// row put between them, or a set without its RadioFirst, changes which buttons exclude each other.
const Place kPlaces[] = {
    // Left column.
    {E::ItemUnitIcon, RadioFirst, 52, 49, 59, 14, "アイコン"},
    {E::ItemUnitSymbol, Radio, 124, 49, 73, 14, "シンボル"},
    {E::ItemTroopNum, Check, 24, 67, 109, 14, "部隊数表示"},
    {E::ItemBombAnim, Check, 24, 85, 146, 14, "爆撃アニメ表示"},
    {E::ItemLabel, Check, 24, 103, 145, 14, "地名ラベル表示"},
    {E::ItemLabelSmall, RadioFirst, 124, 119, 29, 14, "小"},
    {E::ItemLabelLarge, Radio, 172, 119, 27, 14, "大"},
    {E::ItemWinLabel, Check, 24, 137, 174, 14, "勝利条件ラベル表示"},
    {E::ItemWinLabelSmall, RadioFirst, 124, 153, 29, 14, "小"},
    {E::ItemWinLabelLarge, Radio, 172, 153, 27, 14, "大"},
    {E::ItemSupplyLine, Check, 24, 171, 109, 14, "補給線表示"},
    {E::ItemStageNight, Check, 24, 189, 109, 14, "昼夜の表示"},
    {E::ItemMovingFight, Check, 24, 207, 167, 14, "移動中の戦闘を表示"},
    {E::ItemLevelEffect, Check, 24, 225, 118, 14, "レベル効果表示"},
    {E::ItemShowIncome, Check, 24, 278, 138, 14, "収入報告を表示"},
    {E::ItemShowBuild, Check, 24, 296, 138, 14, "生産確認を表示"},
    {E::ItemShowSwerve, Check, 24, 314, 138, 14, "誤射の通知を表示"},
    {E::ItemShowTurnEnd, Check, 24, 332, 138, 14, "ターン終了を表示"},
    {E::ItemAskSupply, Check, 24, 350, 110, 14, "補給の確認"},
    {E::ItemShowFight, Check, 14, 382, 163, 14, "戦闘を表示する"},
    {E::ItemFightReal, RadioFirst, 52, 415, 92, 14, "アニメーション"},
    {E::ItemFightSimple, Radio, 52, 433, 74, 14, "簡易表示"},
    {E::ItemFightOwn, RadioFirst, 52, 469, 100, 14, "自軍の戦闘のみ"},
    {E::ItemFightAll, Radio, 52, 487, 97, 14, "すべての戦闘"},
    {E::ItemSelArms, Check, 14, 508, 184, 14, "兵器選択を毎回行う"},
    {E::ItemAskIntercept, Check, 14, 532, 154, 14, "迎撃の確認を行う"},
    // Right column.
    {E::ItemPlayBgm, Check, 232, 31, 125, 14, "BGMを鳴らす"},
    {E::ItemPlaySe, Check, 232, 49, 125, 14, "効果音を鳴らす"},
    {E::ItemPlayChime, Check, 232, 67, 125, 14, "チャイムを鳴らす"},
    {E::ItemMoneyAlarmOn, Check, 232, 87, 166, 14, "資金不足の警告音"},
    {E::ItemMoneyAlarm, Edit, 312, 106, 72, 20, nullptr},
    {E::ItemWaveVolume, Track, 288, 152, 138, 14, nullptr},
    {E::ItemSeVolume, Track, 288, 170, 138, 14, nullptr},
    {E::ItemCommandFree, RadioFirst, 248, 224, 40, 14, "通常"},
    {E::ItemCommandFixed, Radio, 312, 224, 40, 14, "固定"},
    {E::ItemMoveAnim0, RadioFirst, 248, 264, 53, 14, "標準"},
    {E::ItemMoveAnim1, Radio, 312, 264, 52, 14, "高速"},
    {E::ItemMoveAnim2, Radio, 376, 264, 62, 14, "なし"},
    {E::ItemHel, Check, 222, 286, 128, 14, "表示方法の変更"},
    {E::ItemAutoSave, Check, 232, 339, 90, 14, "セーブする"},
    {E::ItemAutoSaveCountry, Check, 338, 339, 72, 14, "国ごと"},
    {E::ItemWriteHistory, Check, 232, 359, 110, 14, "履歴を記録"},
    {E::ItemPanelFixed, RadioFirst, 320, 398, 44, 14, "固定"},
    {E::ItemPanelFree, Radio, 384, 398, 44, 14, "移動"},
    {E::ItemPanelLeft, RadioFirst, 320, 418, 44, 14, "左"},
    {E::ItemPanelRight, Radio, 384, 418, 44, 14, "右"},
    {E::ItemQuickTroop, Check, 232, 440, 150, 14, "部隊の簡易情報"},
    {E::ItemQuickLand, Check, 232, 460, 150, 14, "地形の簡易情報"},
    {E::ItemQuickLabel, Check, 232, 480, 150, 14, "ラベル画像の表示"},
    {E::ItemQuickTime, Track, 288, 500, 138, 14, nullptr},
    {E::ItemNetworkLog, Check, 232, 520, 196, 14, "通信ログを記録"},
    {E::ItemCutFirst, RadioFirst, 250, 560, 33, 14, "60"},
    {E::ItemCutFirst + 1, Radio, 288, 560, 34, 14, "120"},
    {E::ItemCutFirst + 2, Radio, 326, 560, 34, 14, "180"},
    {E::ItemCutFirst + 3, Radio, 364, 560, 34, 14, "240"},
    {E::ItemCutLast, Radio, 402, 560, 35, 14, "300"},
};

// Words of the picture that belong to no single control.
struct Heading {
    int x, y;
    const char* text;
    // Picks white for the window's title; the other headings get the heading colour.
    bool title;
};
const Heading kHeadings[] = {
    {12, 8, "環境設定", true},       {14, 31, "ユニット表示", false}, {44, 120, "文字", false},
    {44, 154, "文字", false},        {14, 258, "通知", false},         {32, 399, "表示方法", false},
    {32, 453, "表示する戦闘", false}, {222, 13, "サウンド", false},     {248, 109, "警告額", false},
    {222, 134, "音量", false},        {232, 152, "BGM", false},         {232, 170, "効果音", false},
    {222, 206, "部隊コマンド", false}, {222, 246, "移動アニメ", false},  {222, 321, "オートセーブ", false},
    {222, 380, "情報パネル", false},  {232, 398, "配置", false},        {232, 418, "位置", false},
    {232, 500, "表示待ち", false},    {222, 542, "通信切断時間(秒)", false},
};

// A check box of each on/off option, with the option it stands for.
struct CheckOption {
    int id;
    GameOption option;
};
// Options that need more than a plain copy are left out and handled by hand in exchange():
// OptSelArms and OptAskIntercept depend on a recorded game, and OptHEL brings up a notice.
const CheckOption kChecks[] = {
    {E::ItemTroopNum, OptMapOnTroopNum},     {E::ItemBombAnim, OptMapOnBombAnim},
    {E::ItemLabel, OptMapOnLabel},           {E::ItemWinLabel, OptMapOnWinLabel},
    {E::ItemSupplyLine, OptSupplyLine},      {E::ItemStageNight, OptStageNight},
    {E::ItemMovingFight, OptMovingFight},    {E::ItemLevelEffect, OptLevelEffect},
    {E::ItemShowIncome, OptShowIncome},      {E::ItemShowBuild, OptShowBuildDialog},
    {E::ItemShowSwerve, OptShowSwerve},      {E::ItemShowTurnEnd, OptShowTurnEnd},
    {E::ItemAskSupply, OptAskSupply},        {E::ItemShowFight, OptShowFight},
    {E::ItemPlayBgm, OptPlayBGM},            {E::ItemPlaySe, OptPlaySE},
    {E::ItemPlayChime, OptPlayChime},        {E::ItemMoneyAlarmOn, OptPlayMoneyAlarm},
    {E::ItemAutoSave, OptAutoSave},          {E::ItemAutoSaveCountry, OptAutoSaveCountry},
    {E::ItemWriteHistory, OptWriteHistory},  {E::ItemQuickTroop, OptShowQuickTroop},
    {E::ItemQuickLand, OptShowQuickLand},    {E::ItemQuickLabel, OptShowQuickLabelBitmap},
};

// A pair of radios: the one standing for 1 and the one standing for 0.
struct RadioOption {
    int one, zero;
    GameOption option;
};
// The radio for 1 is not always the first of its pair on the window: "large" stands for 1 but
// comes after "small". Storing looks at the radio for 1 alone, so a pair with neither set is
// stored as 0.
const RadioOption kRadios[] = {
    {E::ItemUnitIcon, E::ItemUnitSymbol, OptShowUnitIcon},
    {E::ItemLabelLarge, E::ItemLabelSmall, OptMapOnLabelSize},
    {E::ItemWinLabelLarge, E::ItemWinLabelSmall, OptMapOnWinLabelSize},
    {E::ItemFightReal, E::ItemFightSimple, OptFightOnReal},
    {E::ItemFightAll, E::ItemFightOwn, OptFightOfAll},
    {E::ItemPanelFixed, E::ItemPanelFree, OptFixedInfoPanel},
    {E::ItemPanelLeft, E::ItemPanelRight, OptLeftInfoPanel},
    {E::ItemCommandFixed, E::ItemCommandFree, OptTroopCommandFix},
};

// A switch and the controls it enables.
struct Dependents {
    int master;
    std::vector<int> ids;
};
// Each master is a check box that also stands in kChecks. The table is read on loading and again
// on every command from a master, so a new dependent needs just an entry here.
const Dependents kDependents[] = {
    {E::ItemShowFight, {E::ItemFightReal, E::ItemFightSimple, E::ItemFightOwn, E::ItemFightAll}},
    {E::ItemLabel, {E::ItemLabelSmall, E::ItemLabelLarge}},
    {E::ItemWinLabel, {E::ItemWinLabelSmall, E::ItemWinLabelLarge}},
    {E::ItemAutoSave, {E::ItemAutoSaveCountry}},
    {E::ItemMoneyAlarmOn, {E::ItemMoneyAlarm}},
};

bool checked(HWND button) { return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }
// BM_SETCHECK sends no click notification and does not clear the other radios of a group. After
// setting a master this way, the dependents have to be updated separately.
void setCheck(HWND button, bool on) { SendMessageA(button, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }

bool isTrackbar(int id) { return id == E::ItemWaveVolume || id == E::ItemSeVolume || id == E::ItemQuickTime; }

}  // namespace

VNQCEnvironmentDialog::VNQCEnvironmentDialog(ktCWindow* parent, VNQCEnvironmentSounds* sounds)
    : ktCDialog(MAKEINTRESOURCEA(kTemplate), parent, nullptr), parentWindow_(parent), sounds_(sounds)
{
    // Both callbacks capture this, so they are valid only as long as the dialog object. The second
    // one ends the window with 0, the same answer as cancel.
    habits.declarePictureWindow([this](HDC dc, const RECT* only) { paintFace(dc, only); }, [this] { end(0); });
    inputPause_ = std::make_unique<VNQCInputPause>();
    try {
        // The picture stays in a local until loadFile() has succeeded, so background_ is either
        // null or a loaded bitmap, and the later null tests are enough.
        auto picture = std::make_unique<ktCBitmap>();
        picture->loadFile(dataPath("env.bmp", DataFolderBitmap).c_str());
        background_ = std::move(picture);
    } catch (ktCError* e) {
        // The window still works: it paints a plain face instead.
        showAndDelete(e, parent ? parent->hwnd : nullptr);
    }
}

VNQCEnvironmentDialog::~VNQCEnvironmentDialog()
{
    // The brush is made in onInitDialog(), so it is still null if the window never got that far.
    if (backgroundBrush_) DeleteObject(backgroundBrush_);
    // Ends the input pause here, before the base class destructor runs.
    inputPause_.reset();
}

// Shifts a stored volume onto the trackbar: 0 gives 3000, -1000 gives 2000, and silence gives 0.
// Out of range, 500 becomes 3500 and is held at 3000, while -5000 becomes -2000 and is held at 0.
int VNQCEnvironmentDialog::volumeToPosition(int volume)
{
    if (volume == kSilence) return 0;
    // A value the settings file carries outside the trackbar's range is
    // shown at the nearest end.
    const int position = volume + kVolumeRange;
    return position < 0 ? 0 : position > kVolumeRange ? kVolumeRange : position;
}

// Position 0 becomes silence rather than -3000, position 1 gives -2999 and position 3000 gives 0.
// A stored -3000 therefore shows at position 0 and comes back as -10000.
int VNQCEnvironmentDialog::positionToVolume(int position) { return position <= 0 ? kSilence : position - kVolumeRange; }

// Collects the face and every shadow pixel as rectangles and builds the region in one call, which
// spares combining thousands of small regions. The right strip gives 608 rows of 4 dots and the
// bottom strip 8 rows of 224, so with the face there are 4225 rectangles.
HRGN VNQCEnvironmentDialog::makeShape()
{
    std::vector<RECT> rects;
    rects.push_back({0, 0, kShadowFaceWidth, kShadowFaceHeight});
    auto dot = [&](int x, int y) {
        // Keeps the pixels whose coordinates add up to an even number. Both strips use the same
        // test, so the checker pattern runs on unbroken where they meet.
        if ((x + y) % 2 == 0) rects.push_back({x, y, x + 1, y + 1});
    };
    // The right strip starts 16 pixels down and the bottom strip 8 pixels in, so the shadow looks
    // cast from the upper left. The bottom loop covers the corner, and no pixel is listed twice.
    for (int y = 16; y < kShadowFaceHeight; ++y)
        for (int x = kShadowFaceWidth; x < kClientWidth; ++x) dot(x, y);
    for (int y = kShadowFaceHeight; y < kClientHeight; ++y)
        for (int x = 8; x < kClientWidth; ++x) dot(x, y);
    // ExtCreateRegion wants one block: the header, directly followed by the rectangles. nCount and
    // nRgnSize have to agree with what is copied behind the header.
    std::vector<char> block(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    auto* data = reinterpret_cast<RGNDATA*>(block.data());
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = static_cast<DWORD>(rects.size());
    data->rdh.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
    data->rdh.rcBound = {0, 0, kClientWidth, kClientHeight};
    std::memcpy(data->Buffer, rects.data(), rects.size() * sizeof(RECT));
    return ExtCreateRegion(nullptr, static_cast<DWORD>(block.size()), data);
}

// False when there is no game or it is not running. createControls() and exchange() both ask this,
// so that the two options locked during a recorded game are disabled and also left unwritten.
bool VNQCEnvironmentDialog::recordedGame() const
{
    VNQCGame* game = theGame();
    return game && game->isRunning() && game->isRecordedGame();
}

// Builds the controls in table order, which gives the tab order. The window must already exist,
// and the fonts come from the game, with the control font standing in when the game has no edit
// font.
void VNQCEnvironmentDialog::createControls()
{
    VNQCGame* game = theGame();
    const HFONT font = gameFont(kControlFont);
    HFONT editFont = game ? game->font(kEditFont) : nullptr;
    if (!editFont) editFont = font;
    for (const Place& p : kPlaces) {
        ktCControl* control = nullptr;
        switch (p.kind) {
        case Check:
            control = new ktCButton(this, p.id, BS_AUTOCHECKBOX | WS_TABSTOP);
            break;
        case Radio:
            control = new ktCButton(this, p.id, BS_AUTORADIOBUTTON | WS_TABSTOP);
            break;
        case RadioFirst:
            control = new ktCButton(this, p.id, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP);
            break;
        case Track:
            control = new ktCControl(TRACKBAR_CLASSA, this, p.id, TBS_HORZ | TBS_NOTICKS | WS_TABSTOP);
            break;
        case Edit: {
            auto* edit = new ktCEdit(this, p.id, WS_BORDER | WS_TABSTOP | ES_RIGHT | ES_AUTOHSCROLL);
            edit->setAcceptedChars("0123456789");
            control = edit;
            break;
        }
        }
        // A control that follows a column's last radio starts a new group.
        if (p.kind == Check || p.kind == Track || p.kind == Edit) control->style |= WS_GROUP;
        // Created without text, because the words are painted on the picture. A control that fails
        // is dropped and the rest are still made; item() then yields null for its id.
        if (!control->createWithText("", ControlPlace{p.x, p.y, p.cx, p.cy})) {
            delete control;
            continue;
        }
        SendMessageA(control->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(p.kind == Edit ? editFont : font), FALSE);
        // Eight digits allow at most 99999999, which fits a 32-bit option and matches the limit
        // applied when the amount is loaded.
        if (p.kind == Edit) SendMessageA(control->hwnd, EM_LIMITTEXT, 8, 0);
        if (p.kind == Track) {
            const int top = p.id == ItemQuickTime ? 999 : kVolumeRange;
            // TBM_SETRANGE packs both ends into 16-bit halves, which 3000 and 999 fit.
            SendMessageA(control->hwnd, TBM_SETRANGE, FALSE, MAKELPARAM(0, top));
        }
    }
    auto* colours = new VNQCEnvButton160x24(this, 0, ItemColours, 24, 592);
    colours->setCaption("カラー設定");
    (new VNQCEnvButton80x24(this, 0, ItemConfirm, 252, 592))->setCaption("決定");
    (new VNQCEnvButton80x24(this, 1, ItemCancel, 344, 592))->setCaption("キャンセル");

    const bool simple = game && game->isSimplePlay();
    // Disabled controls keep their check state, and exchange() still stores them, so an option
    // holding 0 or 1 goes back unchanged.
    for (int id : {ItemUnitIcon, ItemUnitSymbol, ItemSupplyLine}) EnableWindow(item(id), !simple);
    for (int id : {ItemSelArms, ItemAskIntercept}) EnableWindow(item(id), !recordedGame());
}

int VNQCEnvironmentDialog::onInitDialog()
{
    // Not shown (the window has no caption), but names it in the task list.
    SetWindowTextA(hwnd, "環境設定");
    // The size is set first because centring depends on it; the move into the work area comes
    // last, so that it corrects the centred place.
    setClientSize(hwnd, kClientWidth, kClientHeight);
    centreOverOwner(hwnd, parentWindow_ ? parentWindow_->hwnd : nullptr);
    RECT r{};
    GetWindowRect(hwnd, &r);
    moveIntoWorkArea(r.left, r.top, r.right - r.left, r.bottom - r.top, false, 1);

    // The plain ground colour for when no picture was loaded. With a picture, its top left pixel
    // is used, so that the trackbars' background blends with the painted face.
    COLORREF ground = RGB(40, 44, 52);
    if (background_) {
        HDC screen = GetDC(nullptr);
        {
            // The inner block destroys the memory DC before the screen DC it was made from is
            // released.
            ktCMemoryDC memory(screen);
            memory.select(background_->handle());
            ground = GetPixel(memory.hdc, 0, 0);
        }
        ReleaseDC(nullptr, screen);
    }
    // Used twice: returned as the trackbars' background brush in onMessage(), and read back by
    // paintFace() for its colour.
    backgroundBrush_ = CreateSolidBrush(ground);

    // The tip window goes with this window, and its object with it.
    toolTip_ = new ktCToolTip(this);
    if (!toolTip_->create()) toolTip_ = nullptr;
    createControls();
    if (toolTip_) toolTip_->addTool(item(ItemHel), kHelTip);

    // After a successful call the system owns the region, so it must not be deleted or used here.
    SetWindowRgn(hwnd, makeShape(), FALSE);
    return TRUE;
}

void VNQCEnvironmentDialog::enableDependents()
{
    for (const Dependents& d : kDependents) {
        const bool on = checked(item(d.master));
        for (int id : d.ids) EnableWindow(item(id), on);
    }
}

// With save false it fills the controls from the options, with save true it writes them back.
// Without a game it does nothing. It returns 1 in every case, so it never reports a failure to its
// caller.
int VNQCEnvironmentDialog::exchange(bool save)
{
    VNQCGame* game = theGame();
    if (!game) return 1;
    VNQCGameOptions& options = game->options();
    const bool recorded = recordedGame();
    if (!save) {
        // Only an exact 1 shows as checked. Any other value shows clear and is stored as 0 on
        // confirm.
        for (const CheckOption& c : kChecks) setCheck(item(c.id), options.value(c.option) == 1);
        for (const RadioOption& r : kRadios) {
            const int v = options.value(r.option);
            // Decides what an unexpected value shows. A stored 2 selects the radio for 0 in a
            // normal pair, leaves both radios clear for these three options, and counts as 1 for
            // OptTroopCommandFix, where anything but 0 does.
            const bool exact = r.option == OptShowUnitIcon || r.option == OptFixedInfoPanel ||
                               r.option == OptLeftInfoPanel;
            if (r.option == OptTroopCommandFix) {
                setCheck(item(v != 0 ? r.one : r.zero), true);
            } else if (v == 1) {
                setCheck(item(r.one), true);
            } else if (!exact || v == 0) {
                setCheck(item(r.zero), true);
            }
        }
        const int move = options.value(OptTroopMoveAnim);
        // Relies on the three item ids being consecutive: a value of 2 gives 1022 + 2, the third
        // radio. Outside 0 to 2 no radio is set, and storing then yields 2.
        if (move >= 0 && move <= 2) setCheck(item(ItemMoveAnim0 + move), true);
        // In a recorded game both boxes are shown clear whatever the options hold, which is why
        // the storing half must not write them back.
        setCheck(item(ItemSelArms), !recorded && options.value(OptSelArms) == 1);
        setCheck(item(ItemAskIntercept), !recorded && options.value(OptAskIntercept) == 1);
        setCheck(item(ItemHel), options.value(OptHEL) == 1);
        int quick = options.value(OptShowTimeQuickInfo);
        quick = quick < 0 ? 0 : quick > 999 ? 999 : quick;
        SendMessageA(item(ItemQuickTime), TBM_SETPOS, TRUE, quick);
        SendMessageA(item(ItemWaveVolume), TBM_SETPOS, TRUE, volumeToPosition(options.value(OptWaveVolume)));
        SendMessageA(item(ItemSeVolume), TBM_SETPOS, TRUE, volumeToPosition(options.value(OptSeVolume)));
        // Never negative and at most eight digits, as the field accepts.
        long long alarm = options.value(OptMoneyAlarm);
        alarm = alarm < 0 ? 0 : alarm > 99999999 ? 99999999 : alarm;
        SetDlgItemTextA(hwnd, ItemMoneyAlarm, std::to_string(alarm).c_str());
        // The network options are kept but not offered.
        setCheck(item(ItemNetworkLog), false);
        EnableWindow(item(ItemNetworkLog), FALSE);
        for (int id = ItemCutFirst; id <= ItemCutLast; ++id) {
            setCheck(item(id), false);
            EnableWindow(item(id), FALSE);
        }
        // Must come after the check boxes are set, since it reads the masters from the window and
        // not from the options.
        enableDependents();
        return 1;
    }
    for (const CheckOption& c : kChecks) options.set(c.option, checked(item(c.id)) ? 1 : 0);
    for (const RadioOption& r : kRadios) options.set(r.option, checked(item(r.one)) ? 1 : 0);
    options.set(OptTroopMoveAnim, checked(item(ItemMoveAnim0)) ? 0 : checked(item(ItemMoveAnim1)) ? 1 : 2);
    options.set(OptWaveVolume, positionToVolume(static_cast<int>(SendMessageA(item(ItemWaveVolume), TBM_GETPOS, 0, 0))));
    options.set(OptSeVolume, positionToVolume(static_cast<int>(SendMessageA(item(ItemSeVolume), TBM_GETPOS, 0, 0))));
    options.set(OptShowTimeQuickInfo, static_cast<int>(SendMessageA(item(ItemQuickTime), TBM_GETPOS, 0, 0)));
    char text[16] = {};
    // The field takes digits only, up to eight, so the buffer has room to spare. An empty field is
    // read as 0.
    GetDlgItemTextA(hwnd, ItemMoneyAlarm, text, sizeof text);
    options.set(OptMoneyAlarm, static_cast<int32_t>(std::strtol(text, nullptr, 10)));
    // The boxes were cleared for display, so storing them here would overwrite the real options
    // with 0.
    if (!recorded) {
        options.set(OptSelArms, checked(item(ItemSelArms)) ? 1 : 0);
        options.set(OptAskIntercept, checked(item(ItemAskIntercept)) ? 1 : 0);
    }
    // The old value is read before it is overwritten. The notice depends on a change between off
    // and on, so a stored 2 that becomes 1 does not raise it.
    const int oldHel = options.value(OptHEL);
    const int newHel = checked(item(ItemHel)) ? 1 : 0;
    options.set(OptHEL, newHel);
    if ((oldHel != 0) != (newHel != 0)) showMessageBox(this, kHelNotice, "注意", MB_OK | MB_ICONWARNING);
    return 1;
}

// Returns 1 for a command handled here and 0 to leave it to others. The masters are tried first;
// an automatic check box has already toggled when its click arrives, so checked() sees the new
// state.
int VNQCEnvironmentDialog::onCommand(WindowMessage&, int id, int)
{
    for (const Dependents& d : kDependents) {
        if (d.master != id) continue;
        const bool on = checked(item(d.master));
        for (int dependent : d.ids) EnableWindow(item(dependent), on);
        return 1;
    }
    switch (id) {
    case ItemColours: {
        VNQCCustomColorDialog colours(this);
        // Once set, this stays set: opening the colour dialog again and cancelling it, or
        // cancelling this window, does not take back colours already applied.
        if (colours.run() == 1) coloursApplied_ = true;
        return 1;
    }
    case ItemConfirm:
        // The values are read while the controls still exist, and only then is the window ended
        // with 1.
        exchange(true);
        end(1);
        return 1;
    case ItemCancel:
    // The id the system's dialog handling sends for the Escape key.
    case IDCANCEL:
        end(0);
        return 1;
    default:
        return 0;
    }
}

void VNQCEnvironmentDialog::paintFace(HDC target, const RECT* only)
{
    // Zeroed first, so that without a brush the ground colour is black.
    LOGBRUSH ground{};
    if (backgroundBrush_) GetObject(backgroundBrush_, sizeof ground, &ground);
    drawWindowPicture(target, background_.get(), only, kClientWidth, kClientHeight, ground.lbColor);
    // The labels: the picture carries the frames, the window its words.
    const HFONT font = gameFont(kControlFont);
    // Mode and font are put back at the end because the DC belongs to the caller.
    const int oldMode = SetBkMode(target, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(target, font);
    const UINT flags = DT_SINGLELINE | DT_NOPREFIX | DT_TOP | DT_LEFT | DT_NOCLIP;
    for (const Heading& h : kHeadings) {
        SetTextColor(target, h.title ? kWhite : kHeading);
        // DT_NOCLIP lets text run past the rectangle, so a heading wider than 200 pixels is not
        // cut; in effect the rectangle sets where the text starts.
        RECT r{h.x, h.y + 1, h.x + 200, h.y + 14};
        DrawTextA(target, h.text, -1, &r, flags);
    }
    for (const Place& p : kPlaces) {
        if (!p.label) continue;
        // Asks the live control for its state, so the label of a disabled one is grey. Before the
        // window exists there is nothing to ask, and the label is white.
        HWND control = hwnd ? GetDlgItem(hwnd, p.id) : nullptr;
        SetTextColor(target, control && !IsWindowEnabled(control) ? kGrey : kWhite);
        // The 16 pixels on the left leave room for the check mark or radio circle that the control
        // draws itself.
        RECT r{p.x + 16, p.y + 1, p.x + p.cx + 24, p.y + p.cy};
        DrawTextA(target, p.label, -1, &r, flags);
    }
    SelectObject(target, oldFont);
    SetBkMode(target, oldMode);
}

// Returns 1 when the message is dealt with, with m.result holding the answer where one is needed,
// and 0 to let the default handling go on.
int VNQCEnvironmentDialog::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        const int id = GetDlgCtrlID(reinterpret_cast<HWND>(m.lParam));
        // A disabled edit field asks for its colours with WM_CTLCOLORSTATIC too; it keeps the
        // default ones.
        if (id == ItemMoneyAlarm) return 0;
        if (isTrackbar(id)) {
            SetBkMode(reinterpret_cast<HDC>(m.wParam), TRANSPARENT);
            m.result = reinterpret_cast<LRESULT>(backgroundBrush_);
            return 1;
        }
        SetBkMode(reinterpret_cast<HDC>(m.wParam), TRANSPARENT);
        // A hollow brush leaves the ground alone, so the painted picture shows behind check boxes
        // and radios.
        m.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
        return 1;
    }
    case WM_HSCROLL: {
        const int code = LOWORD(m.wParam);
        // Previews follow dragging and page steps. Other codes, such as the end of a drag, are
        // left alone, so the chime is not started once more on release.
        if (code != TB_PAGEUP && code != TB_PAGEDOWN && code != TB_THUMBTRACK) return 0;
        HWND bar = reinterpret_cast<HWND>(m.lParam);
        const int id = GetDlgCtrlID(bar);
        // The position is asked from the bar because the message carries it only for the thumb
        // codes, not for page steps.
        const long volume = positionToVolume(static_cast<int>(SendMessageA(bar, TBM_GETPOS, 0, 0)));
        if (!sounds_) return 1;
        if (id == ItemWaveVolume) {
            sounds_->setMusicVolume(volume);
        } else if (id == ItemSeVolume) {
            // The chime is the sample for the effect volume. Stopping it first and playing it
            // after the change lets each step be heard from its beginning at the new volume.
            sounds_->stopChime();
            sounds_->setEffectVolume(volume);
            sounds_->playChime();
        }
        return 1;
    }
    default:
        return 0;
    }
}

// ---- The settings command ----

namespace {

// Passes the previews on to the main window. It does not own the window, which must outlive it.
class MainWindowSounds : public VNQCEnvironmentSounds {
public:
    explicit MainWindowSounds(VNQCMainWindow* window) : window_(window) {}
    void setMusicVolume(long volume) override { window_->setBgmVolume(volume); }
    void setEffectVolume(long volume) override { window_->setSoundVolume(volume); }
    void stopChime() override { window_->stopChime(); }
    void playChime() override { window_->playChime(); }

private:
    VNQCMainWindow* window_;
};

void postToPanel(VNQCInfoPanelWindow* panel, UINT message)
{
    // Posted, so the caller does not wait for the panel. Without a panel or its window the message
    // is dropped.
    if (panel && panel->hwnd) PostMessageA(panel->hwnd, message, 0, 0);
}

// Whether the dialog changed an option.
struct SettingChanges {
    // Both are references: the copy from before and the live options. They have to outlive this
    // object, and a later write to the options changes its answers.
    const VNQCGameOptions& before;
    const VNQCGameOptions& after;
    bool operator()(GameOption o) const { return before.value(o) != after.value(o); }
};

// The map's tinted pictures, and the panels' small tiles and unit icons,
// which carry the owners' colours too.
void reloadColouredPictures(VNQCGame& game, VNQCMainWindow& mainWindow)
{
    if (VNQCMapWindow* map = mainWindow.mapWindow())
        for (UINT reload : {WMUS_NOTIFY_RELOAD_BITMAP, WMUS_NOTIFY_RELOAD_BITMAP_INTECM, WMUS_NOTIFY_RELOAD_BITMAP_UNIT})
            PostMessageA(map->hwnd, reload, 0, 0);
    if (game.hasTileSheets()) {
        try {
            // Both loads share one try, so if the first fails the second is not attempted and the
            // icon sheet stays as it was too.
            game.tileSheets().loadSmallTileSheets();
            game.tileSheets().loadUnitIconSheet();
        } catch (ktCError* e) {
            delete e;  // a picture that cannot be read keeps the sheet built before
        }
    }
    if (!game.isRunning()) return;
    for (UINT message : {WMUS_PANEL_TROOP_AGAIN, WMUS_PANEL_HEX_AGAIN, WMUS_PANEL_EVASION, WMUS_PANEL_COMPOSE_HQ})
        postToPanel(mainWindow.infoPanel(), message);
}

// What a running game shows again after the settings changed.
void showChangedSettings(VNQCGame& game, VNQCMainWindow& mainWindow, const SettingChanges& changed, bool coloursApplied)
{
    const VNQCGameOptions& options = changed.after;
    bool redraw = false;
    for (GameOption o : {OptMapOnLabel, OptMapOnLabelSize, OptMapOnWinLabel, OptMapOnWinLabelSize, OptMapOnTroopNum,
                         OptSupplyLine, OptShowQuickLabelBitmap, OptShowUnitIcon, OptStageNight})
        redraw = redraw || changed(o);
    // The panel's pictures of the troop and the hex follow the icons
    // (after new colours they were told already).
    if (changed(OptShowUnitIcon) && !coloursApplied)
        for (UINT message : {WMUS_PANEL_TROOP_AGAIN, WMUS_PANEL_HEX_AGAIN, WMUS_PANEL_EVASION})
            postToPanel(mainWindow.infoPanel(), message);
    // The supply lines shown follow the setting, the tool window's button
    // with them.
    if (changed(OptSupplyLine) && (game.supplyLineFlag() != 0) != options.flag(OptSupplyLine)) {
        // Reached only when the option changed and the flag disagrees with it. A flag already in
        // the chosen state is left alone, because a flip message would be wrong there.
        game.supplyLineFlag() = options.flag(OptSupplyLine) ? 1 : 0;
        mainWindow.toolWindows().notify(SlotToolWindow, WMUS_TOOL_FLIP_SUPPLY_LINE);
    }
    if (redraw) {
        mainWindow.repaintMap();
        mainWindow.toolWindows().notify(SlotToolWindow, WMUS_TOOL_LABELS);
    }
}

}  // namespace

void runEnvironmentSettings(VNQCMainWindow* mainWindow)
{
    VNQCGame* game = theGame();
    if (!game || !mainWindow) return;
    VNQCGameOptions& options = game->options();
    // A full copy, since confirm writes into the game's options in place and there would otherwise
    // be nothing to compare with.
    const VNQCGameOptions before = options;
    MainWindowSounds sounds(mainWindow);
    int answer = 0;
    bool coloursApplied = false;
    {
        // The inner block destroys the dialog, and with it the input pause, before pictures are
        // reloaded and messages posted. Its colour answer has to be fetched before that.
        VNQCEnvironmentDialog dialog(mainWindow, &sounds);
        answer = dialog.run();
        coloursApplied = dialog.coloursApplied();
    }
    // The colour dialog saved its table already: even after a cancel the
    // pictures with the owners' colours are made again.
    if (coloursApplied) reloadColouredPictures(*game, *mainWindow);
    // The stored volumes are set again: the previews changed what was heard.
    mainWindow->setBgmVolume(options.value(OptWaveVolume));
    mainWindow->setSoundVolume(options.value(OptSeVolume));
    // After a cancel the options are untouched, so setting the volumes again has already undone
    // the previews and nothing is left to compare.
    if (answer != 1) return;
    const SettingChanges changed{before, options};
    if (changed(OptPlayBGM)) {
        if (options.flag(OptPlayBGM))
            mainWindow->playBgmFile();
        else
            mainWindow->stopMusic();
    }
    VNQCMapWindow* map = mainWindow->mapWindow();
    if (changed(OptFixedInfoPanel) || changed(OptLeftInfoPanel)) {
        // The panel moves to its side first, then the map fills the rest.
        postToPanel(mainWindow->infoPanel(), WMUS_PANEL_RELAYOUT);
        if (map) PostMessageA(map->hwnd, WMUS_NOTIFY_RELAYOUT, 0, 0);
    }
    if (map && changed(OptShowUnitIcon)) PostMessageA(map->hwnd, WMUS_NOTIFY_RELOAD_BITMAP_UNIT, 0, 0);
    // Night follows the setting at once: the map compares what it shows.
    if (map && game->isRunning() && changed(OptStageNight)) map->checkDayNight(1);
    if (game->isRunning()) showChangedSettings(*game, *mainWindow, changed, coloursApplied);
}
