// The display of a resolved battle while the battle waits for it: a small
// picture of both sides of the game's battle pair before and after the
// fight: unit icon, names, experience, each member with its strength, and
// the weapons with range, power and ammunition, the one used in the fight
// marked. A side the viewing country cannot see shows question marks. The
// members' numbers of a side whose strength changed blink after, before,
// after; destroyed members are then marked, and the display closes itself
// 1.5 s later (2.5 s after opening when no strength changed). The user may
// end it earlier (button, Enter, right click), and it ends at once when
// nobody waits for it any more (the game is being closed).
#pragma once

#include "framework/dc.h"
#include "framework/dialog.h"
#include "game/rules/battledisplay.h"

#include <functional>
#include <memory>
#include <string>

class VNQCGame;
struct TroopRecord;
struct UnitTypeRecord;

// The shared captionless popup of the battle dialogs, sized in code.
constexpr int kRealFightTemplate = 113;

// Where the display takes its pieces from the game's "panel_btn.bmp".
namespace RealFightEasySheet {
constexpr RECT kDestroyedMark{428, 56, 444, 72};  // drawn over a lost member's icon, magenta transparent
constexpr RECT kCriticalPlate{0, 196, 76, 212};
constexpr RECT kWeaponBar{0, 168, 568, 190};      // left half side 0, right half side 1
constexpr RECT kWeaponMarker{80, 196, 100, 216};  // magenta transparent
// The experience mark of level 0 to 5.
inline RECT experienceMark(int level) { return {544 - 16 * level, 16, 560 - 16 * level, 32}; }
}  // namespace RealFightEasySheet

class VNQCRealFightEasyDialog : public ktCDialog {
public:
    // Results of run.
    enum Result { ResultClosed = 0, ResultFinished = 1 };
    static constexpr int kCloseButton = 1000;
    static constexpr int kClientWidth = 600;
    static constexpr int kClientHeight = 300;
    static constexpr const char* kPlacementName = "RealFightEasy";
    // Texts of a side the viewer does not see.
    static constexpr const char* kUnseenName = "？？？？？？？？";
    static constexpr const char* kUnseenCategory = "？？？？？？";
    static constexpr COLORREF kUsedWeaponInk = RGB(150, 200, 255);
    static constexpr COLORREF kWeaponInk = RGB(40, 120, 200);

    // game: its battle pair names the sides (null: nothing is seen). scene:
    // the two sides as the battle handed them over, attacker first
    // (copied); their strengths on the 0-10 scale say whether the numbers
    // step, their critical flags whether the plate blinks. stillWanted is
    // asked every 100 ms; false ends the display with ResultClosed. notice:
    // a line at the foot of the picture (why the animated display was not
    // shown).
    VNQCRealFightEasyDialog(ktCWindow* owner, VNQCGame* game, const BattleSceneSide (&scene)[2],
                            std::function<bool()> stillWanted, std::string notice = {});
    ~VNQCRealFightEasyDialog() override;

    int run();

    // What the display shows, for its owner and the tests.
    bool hasPicture() const { return picture_ != nullptr; }
    bool stepping() const { return stepTimer_; }
    int step() const { return step_; }
    // The viewing country sees the troop of side s.
    bool seen(int side) const { return side >= 0 && side < 2 && seen_[side]; }
    // The texts of side s in drawing order: troop, unit type, category.
    std::string sideText(int side, int line) const;
    static constexpr int kSideLines = 3;
    const std::string& notice() const { return notice_; }
    // A pixel of the picture as it is now.
    COLORREF pixel(int x, int y) const;

    // Where member i (0-9) of side s shows its icon and its number.
    static POINT memberIconAt(int side, int member);
    static RECT memberNumberArea(int side, int member);
    static RECT criticalArea(int side);
    // The top of weapon row k.
    static int weaponRowY(int slot) { return 152 + 22 * slot; }

    int onInitDialog() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;

private:
    void close(int value);
    void drawSides();
    void drawSide(int side);
    void drawWeapons(int side);
    void drawStep();
    void drawCritical(bool on);
    void drawNumber(int side, int member, int value);
    void refresh(const RECT& area);
    const TroopRecord* troopOf(int side) const;
    const UnitTypeRecord* typeOf(int side) const;

    VNQCGame* game_;
    BattleSceneSide scene_[2];
    bool seen_[2] = {};
    std::function<bool()> stillWanted_;
    std::string notice_;
    HBITMAP picture_ = nullptr;
    // The bare picture: a cell that changes is restored from it first.
    HBITMAP clean_ = nullptr;
    std::unique_ptr<ktCMemoryDC> pictureDc_;
    std::unique_ptr<ktCMemoryDC> cleanDc_;
    int step_ = 0;
    bool closeTimer_ = false;
    bool stepTimer_ = false;
    unsigned char blink_ = 0;
    int answer_ = ResultClosed;
};

// Shows the battle of the game's battle pair (scene: the records the
// battle handed over) with owner as the owner window and returns when the
// display has ended (its Result).
int runBattleDisplay(ktCWindow* owner, VNQCGame* game, const BattleSceneSide* scene, std::function<bool()> stillWanted,
                     std::string notice = {});

// Where the notice line stands in the picture.
constexpr RECT kRealFightNoticeArea{8, 270, 404, 296};
