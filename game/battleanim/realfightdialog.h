// The display of a resolved battle while the battle waits for it: a small
// picture of both sides before and after the fight, drawn from the battle's
// scene records. The numbers of a side whose strength changed blink after,
// before, after; destroyed members are then marked, and the display closes
// itself 1.5 s later (2.5 s after opening when no strength changed). The
// user may end it earlier (button, Enter, right click), and it ends at once
// when nobody waits for it any more (the game is being closed).
#pragma once

#include "framework/dialog.h"
#include "game/rules/battledisplay.h"

#include <functional>
#include <string>

// The shared captionless popup of the battle dialogs, sized in code.
constexpr int kRealFightTemplate = 113;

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

    // scene: the two sides, attacker first (copied). stillWanted is asked
    // every 100 ms; false ends the display with ResultClosed. notice: a line
    // at the foot of the picture (why the animated display was not shown).
    VNQCRealFightEasyDialog(ktCWindow* owner, const BattleSceneSide (&scene)[2], std::function<bool()> stillWanted,
                            std::string notice = {});
    ~VNQCRealFightEasyDialog() override;

    int run();

    // What the display shows, for its owner and the tests.
    bool hasPicture() const { return picture_ != nullptr; }
    bool stepping() const { return stepTimer_; }
    int step() const { return step_; }
    // The texts of side s in drawing order: troop, unit type, category,
    // weapon, then the strength "before→after" line.
    std::string sideText(int side, int line) const;
    const std::string& notice() const { return notice_; }
    static constexpr int kSideLines = 5;

    int onInitDialog() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;

private:
    void close(int value);
    void drawSides();
    void drawStep();
    void drawCritical(bool on);
    void refresh(const RECT& area);
    bool seen(int side) const { return scene_[side].country >= 0 && scene_[side].country < 9; }

    BattleSceneSide scene_[2];
    std::function<bool()> stillWanted_;
    std::string notice_;
    HBITMAP picture_ = nullptr;
    HBITMAP clean_ = nullptr;
    HDC pictureDc_ = nullptr;
    HDC cleanDc_ = nullptr;
    HGDIOBJ oldPicture_ = nullptr;
    HGDIOBJ oldClean_ = nullptr;
    HFONT font_ = nullptr;
    HFONT bigFont_ = nullptr;
    HWND button_ = nullptr;
    int step_ = 0;
    bool closeTimer_ = false;
    bool stepTimer_ = false;
    unsigned char blink_ = 0;
    int answer_ = ResultClosed;
};

// Shows the battle of the scene records with owner as the owner window and
// returns when the display has ended (its Result).
int runBattleDisplay(ktCWindow* owner, const BattleSceneSide* scene, std::function<bool()> stillWanted,
                     std::string notice = {});

// Where the notice line stands in the picture.
constexpr RECT kRealFightNoticeArea{8, 270, 404, 296};
