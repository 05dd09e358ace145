// The set-up steps a new game goes through before it starts: the map
// settings list, the map settings dialog and the briefing. The setup
// dialogs install the map settings steps at the program's start; where
// none is installed (a test's own main window) the file's settings are
// taken as they stand. The briefing is the campaign dialogs' own unless a
// step replaces it.
#pragma once

#include <functional>

class ktCWindow;

struct MapSettingsListAnswer {
    bool ok = false;
    bool details = false;  // the user asked for the map settings dialog
};

struct SetupSteps {
    // buttonMode 1 (start), layout 0 (campaign) or 1 (map).
    std::function<MapSettingsListAnswer(ktCWindow* owner, int buttonMode, int layout)> mapSettingsList;
    // kind 0 new game, 2 network load; true to go on.
    std::function<bool(ktCWindow* owner, int kind)> mapSettings;
    // The start form of the campaign or scenario briefing; true to go on.
    std::function<bool(ktCWindow* owner)> briefing;
};

SetupSteps& setupSteps();
// The program's start: a map settings step left uninstalled would start
// every new game on the file's settings without asking, so this throws
// std::logic_error naming it.
void requireSetupSteps();

// The steps as the game-file commands run them.
MapSettingsListAnswer runMapSettingsList(ktCWindow* owner, int buttonMode, int layout);
bool runMapSettings(ktCWindow* owner, int kind);
bool hasBriefingStep();
bool runBriefing(ktCWindow* owner);
