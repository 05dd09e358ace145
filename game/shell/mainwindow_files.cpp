// The game-file commands of the main window: a new game from a map,
// scenario or campaign through its set-up steps, loading a saved game,
// saving and saving under a new name, closing the running game, and the
// openings by scenario-catalogue ids that another program asks for.
#include "framework/error.h"
#include "framework/settings.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/scenariocatalogue.h"
#include "game/data/settingkeys.h"
#include "game/editors/campaigndialogs.h"
#include "game/mapview/mapwindow.h"
#include "game/shell/gamefiledialog.h"
#include "game/shell/mainwindow.h"
#include "game/shell/messagebox.h"
#include "game/shell/movelimitdialog.h"
#include "game/shell/savedialog.h"
#include "game/shell/setupsteps.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

bool endsWith(const std::string& text, const char* tail)
{
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

bool isExistingFile(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

GameKind gameKindOfFileKind(int fileKind)
{
    switch (fileKind) {
    case GameFileScenario: return GameKind::Scenario;
    case GameFileCampaign: return GameKind::Campaign;
    case GameFileShuffle: return GameKind::ShuffleCampaign;
    default: return GameKind::FreeMap;
    }
}

// A catalogue's file name opens only as a plain name of its folder.
bool isPlainFileName(const std::string& file)
{
    return !file.empty() && file.find_first_of("\\/:") == std::string::npos && file.find("..") == std::string::npos;
}

std::string fileNamePart(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A start given up after its file was read leaves no half-set game behind.
bool abandonStart(VNQCGame& game)
{
    game.resetGameState();
    game.clearCampaignState();
    return false;
}

}  // namespace

SetupSteps& setupSteps()
{
    static SetupSteps steps;
    return steps;
}

void requireSetupSteps()
{
    if (!setupSteps().mapSettingsList) throw std::logic_error("the map settings list step is not installed");
    if (!setupSteps().mapSettings) throw std::logic_error("the map settings step is not installed");
}

MapSettingsListAnswer runMapSettingsList(ktCWindow* owner, int buttonMode, int layout)
{
    if (setupSteps().mapSettingsList) return setupSteps().mapSettingsList(owner, buttonMode, layout);
    return {true, false};
}

bool runMapSettings(ktCWindow* owner, int kind)
{
    return setupSteps().mapSettings ? setupSteps().mapSettings(owner, kind) : true;
}

bool hasBriefingStep()
{
    return true;
}

// The campaign's or scenario's briefing in its start form; a step of the
// test's own replaces it.
bool runBriefing(ktCWindow* owner)
{
    if (setupSteps().briefing) return setupSteps().briefing(owner);
    return showBriefing(owner, 0) == 1;
}

// ---- Closing ----

bool VNQCMainWindow::closeRunningGame()
{
    VNQCGame* game = theGame();
    if (!game || !game->isRunning()) return true;
    if (!confirmCloseGame()) return false;
    game->closeSession();
    closeGameWindows(true, false);
    return true;
}

void VNQCMainWindow::closeGame()
{
    VNQCGame* game = theGame();
    if (!game || !game->canInterruptGame() || !game->isRunning()) return;
    if (!confirmCloseGame()) return;
    game->closeSession();
    closeGameWindows(true, false);
    updateTitle();
}

// ---- New game ----

bool VNQCMainWindow::newGame(bool withMoveLimit)
{
    VNQCGame* game = theGame();
    if (!game) return false;
    moveLimitChoice() = {};
    // Giving up the running game waits for the choice of the next one: a
    // cancelled dialog leaves it running.
    VNQCGameFileDialog dialog(this, false, false, 0, GameFileNormal);
    if (!dialog.run()) return false;
    if (!closeRunningGame()) return false;
    game->clearCampaignState();
    if (withMoveLimit) {
        VNQCMoveLimitDialog limit(this);
        limit.runModal();
        if (limit.limitOn == 1) moveLimitChoice() = {1, limit.moveCount};
    }
    return startGameFromFile(dialog.chosenPath, dialog.kind, withMoveLimit);
}

bool VNQCMainWindow::startGameFromFile(const std::string& path, int fileKind)
{
    return startGameFromFile(path, fileKind, false);
}

bool VNQCMainWindow::startGameFromFile(const std::string& path, int fileKind, bool withMoveLimit)
{
    VNQCGame* game = theGame();
    if (!game || game->isRunning()) return false;
    // A new game opens at the map's corner unless its file says otherwise.
    game->setViewPosition(0, 0);
    // With the move limit a scenario starts as a map.
    if (withMoveLimit && fileKind == GameFileScenario) fileKind = GameFileNormal;
    const bool ready = fileKind == GameFileCampaign   ? openCampaignFile(*game, path)
                       : fileKind == GameFileScenario ? openScenarioFile(*game, path)
                                                      : openMapFile(*game, path, fileKind, withMoveLimit);
    if (!ready) return false;
    keepCustomMusic(*game);
    // A game of any other kind ends a shuffle campaign.
    game->setShuffleActive(fileKind == GameFileShuffle);
    game->setSavedFlag(0);
    game->startSession();
    updateTitle();
    return true;
}

bool VNQCMainWindow::openCampaignFile(VNQCGame& game, const std::string& path)
{
    game.setGameKind(GameKind::Campaign);
    if (!game.loadCampaignFile(path)) return false;
    game.setGameKind(GameKind::Campaign);
    game.setLastSavePath("");
    // The briefing opens when the campaign has texts and the briefing
    // dialog is there; otherwise its map settings list.
    bool goOn = false;
    // In world mode the briefing is where the user's side is chosen.
    if ((game.hasScenarioTexts() || game.isTransferredCampaign()) && hasBriefingStep()) {
        goOn = runBriefing(this);
    } else {
        goOn = runMapSettingsList(this, 1, 0).ok;
    }
    if (!goOn) return abandonStart(game);
    return true;
}

bool VNQCMainWindow::openScenarioFile(VNQCGame& game, const std::string& path)
{
    game.setGameKind(GameKind::Scenario);
    if (!game.loadMapFile(path)) return false;
    game.setGameKind(GameKind::Scenario);
    game.setLastSavePath("");
    game.clearCampaignState();
    // A scenario without texts has no briefing to show, except in world
    // mode, where the briefing lets the user choose a side.
    const bool goOn = (!game.hasScenarioTexts() && !game.isTransferredCampaign()) || runBriefing(this);
    if (!goOn) return abandonStart(game);
    return true;
}

// A free map or the first map of a shuffle campaign, through the map settings.
bool VNQCMainWindow::openMapFile(VNQCGame& game, const std::string& path, int fileKind, bool withMoveLimit)
{
    game.setGameKind(fileKind == GameFileShuffle ? GameKind::ShuffleCampaign : GameKind::FreeMap);
    if (!game.loadMapFile(path)) return false;
    if (fileKind != GameFileShuffle && withMoveLimit && moveLimitChoice().on)
        game.setMoveLimit(true, moveLimitChoice().count);
    game.setLastSavePath("");
    if (fileKind == GameFileShuffle) {
        if (game.isNetworkPlay()) return abandonStart(game);
        // Only the first user country stays one.
        bool first = true;
        for (int c = 0; c < kCountryCount; ++c) {
            CountryRecord& country = game.country(c);
            if (country.control != ControlUser) continue;
            if (!first) country.control = ControlComputer;
            first = false;
        }
        // Every map after the first plays by the rules chosen there.
        game.applyShuffleRules();
    } else {
        game.clearCampaignState();
    }
    if (game.isNetworkPlay()) {
        if (!runMapSettings(this, 0)) return abandonStart(game);
    } else {
        const MapSettingsListAnswer answer = runMapSettingsList(this, 1, 1);
        if (!answer.ok) return abandonStart(game);
        if (answer.details && !runMapSettings(this, 0)) return abandonStart(game);
    }
    // What the settings made of the rules carries to the next map.
    if (fileKind == GameFileShuffle) game.keepShuffleRules();
    return true;
}

// A country's own music of the scenario's list; the name is checked when
// the music is played (only a plain file name of the program folder plays).
void VNQCMainWindow::keepCustomMusic(VNQCGame& game)
{
    GameProgress& progress = game.progress();
    const std::vector<std::string>& custom = game.customBgmNames();
    for (int c = 0; c < kCountryCount; ++c) {
        const int choice = game.country(c).anthem;
        if (!game.isTakingPart(c) || choice < 50) continue;
        const size_t entry = static_cast<size_t>(choice - 50);
        if (entry >= custom.size()) continue;
        std::snprintf(progress.customMusic[c], sizeof progress.customMusic[c], "%s", custom[entry].c_str());
    }
}

// ---- Loading ----

bool VNQCMainWindow::loadGame(bool network, int root, int node, bool campaign)
{
    VNQCGame* game = theGame();
    if (!game) return false;
    VNQCGameFileDialog dialog(this, network, true, 0, GameFileNormal);
    if (root != -1 && node != -1) {
        dialog.catalogueRoot = root;
        dialog.catalogueNode = node;
        if (campaign) dialog.kind = GameFileCampaign;
    }
    if (!dialog.run()) return false;
    const std::string path = dialog.chosenPath;
    if (!isExistingFile(path)) return false;
    // The whole file is read and checked before the running game is given
    // up: a damaged save is refused with its message and the game goes on.
    std::vector<uint8_t> bytes;
    try {
        ktCFile file(path.c_str(), ktCFile::ReadOnly);
        const int64_t size = file.size();
        bytes.resize(static_cast<size_t>(size));
        if (size && file.read(bytes.data(), static_cast<uint32_t>(size)) != bytes.size())
            throw new ktCFileError(ktCFileError::Read, path.c_str());
        // The map part too: header, hexes and facilities.
        ScenarioHeader header{};
        std::vector<PreviewHex> hexes;
        SavePreview preview;
        preview.header = &header;
        preview.hexes = &hexes;
        game->readSavePreviewFromBytes(bytes.data(), bytes.size(), preview, network, path);
    } catch (ktCError* e) {
        showAndDelete(e, hwnd);
        return false;
    }
    const bool wasRunning = game->isRunning();
    if (wasRunning && !confirmCloseGame()) return false;
    // What the running game needs to go on when the full read fails after all.
    std::vector<uint8_t> snapshot;
    std::string history;
    const std::string oldPath = game->lastSavePath();
    const uint8_t oldSaved = game->savedFlag();
    const GameKind oldKind = game->gameKind();
    if (wasRunning) {
        snapshot = game->saveGameBytes(network);
        history = game->history().save();
        game->closeSession();
    }
    game->clearCampaignState();
    if (!game->loadFromFile(path, network) || (network && !runMapSettings(this, 2))) {
        if (!wasRunning) return false;
        try {
            game->resetGameState();
            game->readSaveGame(snapshot.data(), snapshot.size(), oldPath, network);
            game->history().load(reinterpret_cast<const uint8_t*>(history.data()), history.size());
            game->setLastSavePath(oldPath);
            game->setGameKind(oldKind);
            game->startSession();
            game->setSavedFlag(oldSaved);
            redrawWholeMap();
        } catch (ktCError* e) {
            showAndDelete(e, hwnd);
            game->resetGameState();
            closeGameWindows(true, false);
        }
        updateTitle();
        return false;
    }
    if (wasRunning) closeGameWindows(true, false);
    game->setGameKind(gameKindOfFileKind(dialog.kind));
    game->setLastSavePath(path);
    game->startSession();
    game->setSavedFlag(1);
    updateTitle();
    return true;
}

// ---- Saving ----

void VNQCMainWindow::keepViewPosition()
{
    // A loaded game opens where the player was looking when it was saved.
    VNQCGame* game = theGame();
    if (!game) return;
    POINT origin{0, 0};
    SIZE size{0, 0};
    if (mapWindow_) mapWindow_->getViewArea(origin, size);
    game->setViewPosition(origin.x, origin.y);
}

bool VNQCMainWindow::saveGame()
{
    VNQCGame* game = theGame();
    // Only a game that waits for the user is written: nothing changes it meanwhile.
    if (!game || !game->isRunning() || !game->canInterruptGame()) return false;
    const std::string path = game->lastSavePath();
    if (path.empty()) return saveGameAs();
    // A failed save has told the user; the game stays unsaved.
    keepViewPosition();
    if (!game->saveToFile(path, false, game->isNetworkPlay())) return false;
    game->setSavedFlag(1);
    return true;
}

bool VNQCMainWindow::saveGameAs()
{
    VNQCGame* game = theGame();
    if (!game || !game->isRunning() || !game->canInterruptGame()) return false;
    const bool network = game->isNetworkPlay();
    const char* key = network ? "NetworkSaveGamePath" : "SaveGamePath";
    std::string folder = network ? dataPath("", DataFolderNetSave) : dataPath("save\\", DataFolderProgram);
    ktCProfile(kEnvironmentSection, key).readString(folder);
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string name = fileNamePart(game->lastSavePath());
    VNQCSaveDialogState state;
    if (!state.askSavePath(this, folder, network, name.empty() ? nullptr : name.c_str())) return false;
    ktCProfile(kEnvironmentSection, key).writeString(state.folder.c_str());
    // The new name is kept only once the game is in it: a failed save
    // leaves the old path and the unsaved state.
    keepViewPosition();
    if (!game->saveToFile(state.path, false, network)) return false;
    game->setLastSavePath(state.path);
    game->setSavedFlag(1);
    updateTitle();
    return true;
}

// ---- By catalogue ids ----

void VNQCMainWindow::openScenarioById(int root, int node)
{
    VNQCGame* game = theGame();
    // Another program's request: only while no game runs.
    if (!game || game->isRunning() || root < 0 || node < 0 || root > 0xFFFF || node > 0xFFFF) return;
    std::string file;
    try {
        VNQCScenarioCatalogue catalogue(game->isTransferredCampaign());
        const ScenarioMapEntry* entry = catalogue.findMap(root, node);
        if (!entry) return;
        file = entry->mapFile;
    } catch (ktCError* e) {
        delete e;  // the catalogue has told the user
        return;
    }
    if (!isPlainFileName(file)) return;
    const std::string path = dataPath(file.c_str(), isTutorialRoot(root) ? DataFolderTutorial : DataFolderMap);
    if (!isExistingFile(path)) return;
    const int kind = file.size() >= 4 && endsWith(file, "dc3") ? GameFileCampaign : GameFileScenario;
    if (!startGameFromFile(path, kind, false)) return;
    const bool tutorial = isTutorialRoot(root);
    ktCProfile(kEnvironmentSection, "ScenarioIdRoot").writeInt(tutorial ? -1 : root);
    ktCProfile(kEnvironmentSection, "ScenarioIdNode").writeInt(tutorial ? -1 : node);
    game->progress().setScenarioNode(root, node);
    showPanels();
}

void VNQCMainWindow::openSavedGameById(int root, int node)
{
    VNQCGame* game = theGame();
    if (!game || game->isRunning() || root < 0 || node < 0 || root > 0xFFFF || node > 0xFFFF) return;
    bool campaign = false;
    try {
        VNQCScenarioCatalogue catalogue(game->isTransferredCampaign());
        const ScenarioMapEntry* entry = catalogue.findMap(root, node);
        if (!entry) return;
        campaign = entry->mapFile.size() >= 4 && endsWith(entry->mapFile, "dc3");
    } catch (ktCError* e) {
        delete e;
        return;
    }
    if (!loadGame(false, root, node, campaign)) return;
    ktCProfile(kEnvironmentSection, "ScenarioIdRoot").writeInt(root);
    ktCProfile(kEnvironmentSection, "ScenarioIdNode").writeInt(node);
    showPanels();
}
