// What the game shows of a campaign between its maps: the briefing before
// a map, the news after one, and the window in which the troops carried
// over from the maps before are placed. The main window and the phase
// thread reach them through these calls.
#pragma once

#include "framework/window.h"

#include <functional>

class VNQCGame;

// The shared captionless popup template; the dialogs size themselves.
inline constexpr int kBriefingTemplate = 101;

// The map settings that the briefing's "map settings" button runs on the
// last orders page of a new game (the list, then the settings dialog);
// without one the button is not shown. True when the settings changed.
// changeable: the list offers its cancel and "設定変更" buttons (a map that
// is neither a campaign's nor offers the side choice).
using BriefingMapSettingsRunner = std::function<bool(ktCWindow* owner, bool changeable)>;
void setBriefingMapSettingsRunner(BriefingMapSettingsRunner runner);
const BriefingMapSettingsRunner& briefingMapSettingsRunner();

// The new game's briefing step of the game-file commands and the map
// settings of the briefing's button; run at the program's start.
void installCampaignSteps();

// The briefing, modal on the calling thread: mode 0 before play (1: the
// user starts the game, 0: abandons it), mode 1 a look at it during play.
int showBriefing(ktCWindow* owner, int mode);

// The news of a finished map, when the game has news and, in a campaign,
// the campaign record's flag of the map for its outcome is set, or,
// outside one, when the user has won. True when the news was shown.
bool shouldShowGameEndNews(const VNQCGame& game);
bool showGameEndNews(ktCWindow* owner);

// The campaign's outcome index of the finished map: 0 the campaign user
// won, 2 is out, 1 neither.
int campaignOutcome(const VNQCGame& game);
