// The merge and split dialogs: how members pass between two troops of one
// country before the map window carries out troop command 9 (merge) or 10
// (split). They work on copies of the troops and change nothing in the
// game; after result 1 the caller reads troop B's member count (the
// partner's count for a merge, the new troop's for a split).
#pragma once

#include "framework/bitmap.h"
#include "framework/dialog.h"
#include "game/data/troop.h"
#include "game/infowin/drawntext.h"

#include <functional>
#include <memory>

class VNQCGame;
class VNQCTroopListPause;

inline constexpr int kMergeTemplate = 118;

// The movement cost to a hex through the current command's range (the
// command session's routeCostTo).
using VNQCRouteCost = std::function<int(int col, int row)>;

class VNQCMergeDialog : public ktCDialog {
public:
    enum Command { CmdOk = 1000, CmdCancel = 1001, CmdLeft = 1002, CmdRight = 1003 };
    static constexpr int kClientWidth = 438, kClientHeight = 127;

    ~VNQCMergeDialog() override;

    // Its run() answers 1 to carry out, 0 to cancel (also when the game stops
    // running).

    const TroopRecord& troopA() const { return a_; }
    const TroopRecord& troopB() const { return b_; }
    int memberCountB() const { return b_.memberCount(); }

    // One member towards A (button 1002) or towards B (1003); false when
    // the move is refused and nothing changed.
    virtual bool moveMemberLeft() = 0;
    virtual bool moveMemberRight() = 0;

    int onInitDialog() override;
    int onCommand(WindowMessage& m, int id, int code) override;
    int onMessage(WindowMessage& m) override;

    const ktCBitmap* picture() const { return picture_.get(); }
    void setTextLog(VNQCTextLog* log) { textLog_ = log; }

protected:
    // The main window's troop list is disabled while the dialog exists:
    // through enableTroopList (the main window's own call) when given and
    // on the main window's thread, else by the request posted to it.
    VNQCMergeDialog(ktCWindow* owner, int country, std::function<void(bool)> enableTroopList);
    // The move cost to a hex, doubled under the fast-move rule when it is
    // above the normal move of A's pack.
    int moveCost(const VNQCRouteCost& cost, int col, int row) const;
    void enable(int id, bool on);
    void drawContent();
    void drawMembersAndNumbers();
    int formationSize() const;

    VNQCGame* game_;
    int country_;
    TroopRecord a_{};
    TroopRecord b_{};

private:
    void drawMembers(HDC dc);
    void drawNumbers(HDC dc, const TroopRecord& t, int x);
    void text(HDC dc, const char* t, int left, int top, int right, int bottom, UINT format);

    std::unique_ptr<VNQCTroopListPause> troopListPause_;
    std::unique_ptr<ktCBitmap> picture_;
    std::unique_ptr<ktCBitmap> clean_;
    VNQCTextLog* textLog_ = nullptr;
};

class VNQCMergeTroopsDialog : public VNQCMergeDialog {
public:
    // The mover of the country's list ends its move at the stop hex next to
    // the partner (same list).
    VNQCMergeTroopsDialog(ktCWindow* owner, int country, int mover, int partner, int stopCol, int stopRow,
                          const VNQCRouteCost& routeCost, std::function<void(bool)> enableTroopList = {});

    bool moveMemberLeft() override;
    bool moveMemberRight() override;
    int onInitDialog() override;

    // The members the partner would have (the command's count).
    int partnerMemberCount() const { return memberCountB(); }

private:
    void distribute(int partnerCount);
    void updateButtons();

    int startA_ = 0, startB_ = 0;
    int fuelA_ = 0, fuelB_ = 0;  // A's after its cost to the stop hex
    int experienceA_ = 0, experienceB_ = 0;
    int fatigueA_ = 0, fatigueB_ = 0;
    unsigned char strengthsA_[10] = {};
    unsigned char strengthsB_[10] = {};
    int costDifference_ = 0;
};

class VNQCSplitTroopDialog : public VNQCMergeDialog {
public:
    VNQCSplitTroopDialog(ktCWindow* owner, int country, int troop, int stopCol, int stopRow, int targetCol,
                         int targetRow, const VNQCRouteCost& routeCost, std::function<void(bool)> enableTroopList = {});

    bool moveMemberLeft() override;
    bool moveMemberRight() override;
    int onInitDialog() override;

    // The members of the new troop (the command's count).
    int newTroopMemberCount() const { return memberCountB(); }

private:
    void distribute(int newCount);

    unsigned char strengthsA_[10] = {};
    int startMembers_ = 0;
};
