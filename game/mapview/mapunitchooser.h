// The unit chooser: a small modal pop-up without a caption with one row per
// candidate (several units on a hex, troops stationed in a facility, a
// carrier's cargo, targets or suppliers). A click on a row picks it; the
// arrow of a carrier's row opens a nested chooser of its cargo beside it;
// a right press anywhere closes the innermost chooser without a pick.
#pragma once

#include "framework/dialog.h"
#include "game/mapview/mapcommandhost.h"

#include <vector>

class VNQCCommandSession;

// Which rows are enabled and how cargo is offered.
enum UnitChooserKind : int {
    ChooserCommandUnit = 0,
    ChooserGroupMember = 1,
    ChooserCarrier = 2,
    ChooserTarget = 3,
    ChooserAutoMoveTarget = 4,
    ChooserSupplier = 5,
};

// Control ids: each list has 101 ids of unit buttons and of state buttons;
// a list holds no more rows than its ids.
namespace ChooserId {
enum : int {
    FirstUnit = 1100,
    SecondUnit = 1201,
    Separator = 1302,
    FirstState = 1303,
    SecondState = 1404,
    Focus = 1505,
    PerList = 101,
};
}
inline constexpr int kChooserRowHeight = 18;
inline constexpr int kChooserRowWidth = 260;
inline constexpr UINT kChooserOpenCargo = WM_USER + 102;
inline constexpr UINT kChooserClose = WM_USER + 105;

// The width of the state column: wider with production counting (rule 45).
int unitChooserStateWidth();
// Caption row texts 0-3.
const char* unitChooserCaption(int number);

class VNQCUnitChooserPopup : public ktCDialog {
public:
    // session is the running command's: its selected troop and troop group
    // decide which rows may be picked and which names show green (null
    // when no command runs: nothing is selected and there is no group).
    VNQCUnitChooserPopup(ktCWindow* parent, const VNQCCommandSession* session, int kind, int x, int y,
                         const std::vector<ChooserEntry>& first, const std::vector<ChooserEntry>& second);
    ~VNQCUnitChooserPopup() override;

    // Runs the chooser modally; true with a pick.
    bool run();
    ChooserEntry picked() const { return picked_; }

    int onInitDialog() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;

    // The rows as shown (each list capped at its ids).
    const std::vector<ChooserEntry>& firstList() const { return first_; }
    const std::vector<ChooserEntry>& secondList() const { return second_; }
    bool isRowSelectable(ChooserEntry entry) const;
    bool hasCargoToShow(ChooserEntry entry) const;
    // The carrier's cargo as the rows of a cargo chooser of this kind.
    std::vector<ChooserEntry> cargoOf(int list, int index) const;
    void openCargoChooser(int stateButtonId, ChooserEntry entry);
    // The innermost open chooser (the one the mouse hook serves), or null.
    static VNQCUnitChooserPopup* innermost();

private:
    void installHook();
    void removeHook();
    void addRow(int unitId, int stateId, int y, ChooserEntry entry);
    ChooserEntry entryOfButton(int id) const;

    bool isSelectedTroop(int list, int index) const;
    bool isGroupedOrSelected(int list, int index) const;

    const VNQCCommandSession* session_;
    int kind_;
    int x_, y_;
    std::vector<ChooserEntry> first_;
    std::vector<ChooserEntry> second_;
    ChooserEntry picked_ = 0;
    HFONT font_ = nullptr;
};
