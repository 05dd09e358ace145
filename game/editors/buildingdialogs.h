// The dialogs a click on a building of the map opens in the production
// phase: the production dialog, and the deployment of stored troops while
// the transferred campaign's country plays. The map view knows them only
// through the functions installed here.
#pragma once

// Puts both dialogs, the chooser at the hex and the deploy-or-store question
// behind the map's clicks; one that another part of the program has
// installed already is kept.
void installBuildingDialogs();
