// Production and deployment at a building: the production-phase click that
// opens the production dialog (or, in a transferred campaign, the chooser
// that leads to the deployment of stored troops), the refresh after a troop
// was placed, the report at the production limit, and deploy mode, in which
// a click places the carried troop the campaign deployment window has
// chosen.
#include "game/mapview/mapwindow.h"

#include "game/data/game.h"
#include "game/data/rulenumbers.h"

#include <vector>

void VNQCMapWindow::onProductionClick(int col, int row)
{
    VNQCGame* game = theGame();
    if (!game) return;
    const int country = game->progress().currentCountry;
    if (country >= kCountryCount || game->canProduceAt(col, row, country, true, false) == 0) return;
    const uint8_t input = game->exchangeInputFlag(0);
    bool placed = false;
    // In a transferred campaign the country's stored troops take the place
    // of production: the chooser at the hex offers their deployment.
    if (game->isTransferredCampaign()) {
        const POINT at = popupScreenPositionForHex(col, row);
        if (commandHost_->runBuildingChooser(this, at.x, at.y, true) == BuildingChoiceDeploy)
            placed = commandHost_->runDeployDialog(this, col, row);
    } else {
        placed = commandHost_->runProductionDialog(this, col, row);
    }
    game->setInputFlag(input);
    if (!placed) return;
    if (game->isRunning()) {
        if (game->rule(RuleStorage)) {
            if (VNQCHexBitSet* dirty = game->dirtyHexes()) dirty->set(col, row);
        } else {
            game->recomputeZones();
            if (VNQCHexBitSet* dirty = game->dirtyHexes()) dirty->fill();
        }
        commandHost_->refreshAfterProduction();
        redrawMarks();
    }
    const CountryRecord& c = game->country(country);
    if (game->rule(RuleProductionLimit) && c.productionCount >= c.productionLimit)
        askUser("生産制限数に達しました。\n以降生産フェイズはスキップされます。", "報告", MB_OK);
}

void VNQCMapWindow::beginDeployMode(int carriedIndex)
{
    VNQCGame* game = theGame();
    if (!game || carriedIndex < 0 || carriedIndex >= game->carriedTroopCount()) return;
    command_.deployMode = 1;
    command_.deployIndex = carriedIndex;
    std::vector<HexPoint> hexes;
    game->collectDeployHexes(hexes);
    for (HexPoint h : hexes)
        if (game->canPlaceCarriedTroopAt(carriedIndex, h.col, h.row)) game->setHexFlags(h.col, h.row, HexMarkRange);
    redrawMarks();
}

void VNQCMapWindow::endDeployMode(bool refresh)
{
    VNQCGame* game = theGame();
    command_.deployMode = 0;
    command_.deployIndex = 0;
    if (game) game->clearHexFlagsEverywhere(HexMarkRange);
    redrawMarks();
    commandHost_->refreshDeployWindow(refresh);
}

void VNQCMapWindow::onDeployClick(int col, int row)
{
    VNQCGame* game = theGame();
    if (!game || !(game->hexFlags(col, row) & HexMarkRange)) return;
    const int n = command_.deployIndex;
    const TroopRecord& t = game->carriedTroop(n);
    const UnitTypeRecord* type = game->masterData().unitType(t.unitTypeId);
    const bool onMap = type && game->terrainMoveValue(col, row, type->movementType) > 0 &&
                       !game->hasUnitAt(col, row, type->layer());
    const bool intoFacility = game->rule(RuleStorage) && game->canDeployIntoFacility(n, col, row);
    if (!onMap && !intoFacility) {
        endDeployMode(true);
        return;
    }
    bool store = intoFacility && !onMap;
    if (onMap && intoFacility)
        store = !commandHost_->askDeployOntoMap(this);
    game->deployCarriedTroop(game->campaignUserCountry(), n, col, row, store);
    endDeployMode(true);
}
