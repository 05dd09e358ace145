// The armament change dialog: the packs of one unit type side by side over
// its weapon table; the user picks a pack and the dialog tells whether the
// pick differs from the pack in effect. It changes nothing itself: the map
// view carries out the change as a troop command, the production dialog
// takes the pack for its order.
#pragma once

#include "framework/bitmap.h"
#include "framework/dialog.h"
#include "game/infowin/drawntext.h"

#include <memory>

class VNQCInputPause;
class VNQCGame;
struct UnitTypeRecord;

inline constexpr int kArmChangeTemplate = 115;

class VNQCArmChangeDialog : public ktCDialog {
public:
    enum Command { CmdAccept = 1001, CmdCancel = 1002, CmdFirstPack = 1004 };
    static constexpr int kClientWidth = 632, kClientHeight = 464;

    // list: a troop's list code and index the troop's index; list -1 and
    // index the unit-type id. pack: the pack in effect, -1 for the troop's
    // current pack or the unit type's initial pack.
    VNQCArmChangeDialog(ktCWindow* owner, int list, int indexOrId, int pack = -1);
    ~VNQCArmChangeDialog() override;

    // Its run() answers 1 when the user accepted a pack other than the initial one
    // (then chosenPack() is it); 0 otherwise, also when the game ended
    // while the dialog was open.
    int initialPack() const { return initialPack_; }
    int chosenPack() const { return chosenPack_; }

    int onInitDialog() override;
    int onCommand(WindowMessage& m, int id, int code) override;
    int onMessage(WindowMessage& m) override;

    // The dialog's picture as drawn; while a log is set every text drawn
    // into it is appended there.
    const ktCBitmap* picture() const { return picture_.get(); }
    void setTextLog(VNQCTextLog* log) { textLog_ = log; }

private:
    const UnitTypeRecord* unitType() const;
    void choose(int pack);
    void drawPicture();
    void drawPackPanel(HDC dc, const ktCBitmap* sheet, int pack);
    void drawWeaponTable(HDC dc, const ktCBitmap* sheet, const ktCBitmap* clean);
    void text(HDC dc, const char* t, int left, int top, int right, int bottom, COLORREF colour);

    VNQCGame* game_;
    int list_;
    int indexOrId_;
    int initialPack_;
    int chosenPack_ = 0;
    std::unique_ptr<ktCBitmap> picture_;
    ktCBitmap* buttonSheet_ = nullptr;
    std::unique_ptr<VNQCInputPause> inputPause_;  // the game waits for no input while it is open
    VNQCTextLog* textLog_ = nullptr;
};
