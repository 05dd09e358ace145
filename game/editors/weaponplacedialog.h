// The developer's weapon placement dialog: a troop of any unit type is put
// on a hex for a country, without price, limits or production
// (VNQCGame::placeNewTroop).
#pragma once

#include "framework/dialog.h"

#include <memory>
#include <vector>

class VNQCInputPause;
class VNQCGame;
class VNQCProductionList;

class VNQCWeaponPlaceDialog : public ktCDialog {
public:
    enum Control { CtlList = 1000, CtlTile = 1001, CtlTerrainName = 1002, CmdOk = 1009, CmdCancel = 1010 };

    // owner: the map window.
    VNQCWeaponPlaceDialog(ktCWindow* owner, int col, int row, int country);
    ~VNQCWeaponPlaceDialog() override;

    // Its run() answers 1 when a troop was placed.

    int onInitDialog() override;
    int onCommand(WindowMessage& m, int id, int code) override;

    const std::vector<int>& unitTypes() const { return unitTypes_; }

private:
    void place();

    VNQCGame* game_;
    int col_, row_, country_;
    std::vector<int> unitTypes_;
    VNQCProductionList* list_ = nullptr;
    std::unique_ptr<VNQCInputPause> inputPause_;  // the game waits for no input while it is open
};
