// The battle confirmation: both sides of a coming battle with their odds,
// weapons and expected losses, the weapon choice of the side the user
// commands, and the user's go-ahead. The odds come from a function the
// caller gives (the rules' battle simulation), so the dialog itself holds
// no battle rule beyond the expected-loss count it draws.
#pragma once

#include "framework/bitmap.h"
#include "framework/dialog.h"
#include "game/infowin/drawntext.h"

#include <functional>
#include <memory>

class VNQCInputPause;
class VNQCGame;
class VNQCMoveRange;

inline constexpr int kBattleDialogTemplate = 113;

// One side of the battle as the dialog reads it.
struct VNQCBattleSide {
    int list = -1;  // 0-8 a troop's list; above 8 a position or facility target
    int index = -1;
    int country = 0;
    int unitTypeId = 0;
    int slot = -1;  // the chosen weapon slot, -1 none
    int column = 0, row = 0;
    int hitChance = 0, rawHitChance = 0, experienceBonus = 0;
    int evasion = 0, rawEvasion = 0;
    int damagePerHit = 0, shots = 0;
    int baseHit = 0, hitBonus = 0, baseEvasion = 0, evasionBonus = 0;
    int ecmReduction = 0, terrainEvasion = 0, jammingReduction = 0, encirclementReduction = 0;
    // The final hit chance against the other side (at most 99), and the
    // hits this side expects from the other side's chosen weapon.
    int finalHitChance = 0;
    int expectedHits = 0;

    bool isPosition() const { return list > 8; }
    bool hasTroop() const { return list >= 0 && list <= 8 && index >= 0; }
};

struct VNQCBattleOdds {
    VNQCBattleSide side[2];  // 0 the attacker, 1 the defender
};

// Recomputes both sides for the weapon slots the pair holds.
using VNQCBattleOddsSource = std::function<VNQCBattleOdds(const VNQCBattleOdds& pair)>;
// The hits side expects from the other side's chosen weapon when the other
// side fires with the member strengths given (a copy: the first-strike
// preview lowers them without touching the troop).
using VNQCExpectedHitsSource =
    std::function<int(const VNQCBattleOdds& pair, int side, const unsigned char (&firingStrengths)[10])>;

// Disables the main window's troop list for its life. From the main
// window's own thread the given call runs at once; from any other thread
// the request is posted (WMUS_ENABLE_TROOPLIST), never made directly.
class VNQCTroopListPause {
public:
    VNQCTroopListPause(HWND mainWindow, std::function<void(bool)> enableDirectly);
    ~VNQCTroopListPause();
    VNQCTroopListPause(const VNQCTroopListPause&) = delete;
    VNQCTroopListPause& operator=(const VNQCTroopListPause&) = delete;

private:
    void set(bool enabled);
    HWND main_;
    std::function<void(bool)> direct_;
};

class VNQCBattleConfirmDialog : public ktCDialog {
public:
    enum Mode { ModeAttack = 0, ModeIntercept = 1, ModeDelegatedAttack = 2, ModeCounterAttack = 3 };

    // afterMoving: the attacker attacks after moving. enableTroopList: the
    // main window's own call (may be empty).
    VNQCBattleConfirmDialog(ktCWindow* owner, const VNQCBattleOdds& pair, VNQCBattleOddsSource odds, int afterMoving,
                            int mode, std::function<void(bool)> enableTroopList = {});
    // Without a source the pair's own expected hits count.
    void setExpectedHitsSource(VNQCExpectedHitsSource hits) { hits_ = std::move(hits); }
    ~VNQCBattleConfirmDialog() override;

    // 1 go ahead, 0 not.
    int run();
    int onInitDialog() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;

    // The pair with the weapon the user chose.
    const VNQCBattleOdds& pair() const { return pair_; }
    int answer() const { return answer_; }
    bool animateRequested() const { return animate_; }
    int choosingSide() const { return choosing_; }
    int expectedLosses(int side) const { return losses_[side]; }
    // The remaining strengths the loss count gave each member of side.
    const int* expectedStrengths(int side) const { return remaining_[side]; }
    // Whether side may fire with slot at the other side now.
    bool weaponSelectable(int side, int slot) const;
    void setTextLog(VNQCTextLog* log) { textLog_ = log; }
    // The picture the dialog paints; none without "panel_fig1.bmp".
    const ktCBitmap* picture() const { return panel_.get(); }

private:
    void computeLosses(int side);
    void drawPanel();
    void drawCaptions(int side);
    void drawSide(int side);
    void drawOdds(int side);
    void drawLosses(int side);
    void chooseSlot(int slot);
    void close(int answer);
    void text(HDC dc, const char* t, int left, int top, int right, int bottom, COLORREF colour, UINT format);

    VNQCGame* game_;
    VNQCBattleOdds pair_;
    VNQCBattleOddsSource odds_;
    VNQCExpectedHitsSource hits_;
    int afterMoving_;
    int mode_;
    int choosing_;
    int answer_ = 0;
    bool animate_ = false;
    int losses_[2] = {0, 0};
    int remaining_[2][10] = {};
    std::unique_ptr<VNQCMoveRange> torpedo_[2];
    std::unique_ptr<ktCBitmap> panel_;
    std::unique_ptr<ktCBitmap> clean_;
    std::unique_ptr<VNQCInputPause> inputPause_;  // the game waits for no input while it is open
    std::unique_ptr<VNQCTroopListPause> troopListPause_;
    VNQCTextLog* textLog_ = nullptr;
    HFONT questionFont_ = nullptr;
};
