// The dialog through which a game starts: in new-game mode the maps,
// scenarios and campaigns of a folder as pages of name buttons, in continue
// mode the saved games of a folder in a list; the chosen file is previewed
// (thumbnail, building counts, difficulty, turn limit, size, description or
// the save's date, turn and country) and returned with the kind of game.
#pragma once

#include "framework/dialog.h"
#include "game/data/campaign.h"
#include "game/data/gameprogress.h"
#include "game/data/savegame.h"
#include "game/data/scenario.h"

#include <memory>
#include <string>
#include <vector>

class VNQCMapPreviewButton;
struct GameProgress;

// The information lines of a save: its file's date and time, the turn and
// the country in charge.
std::string saveFileInformation(const std::string& path, const GameProgress& progress);

class VNQCBuildingCountTable;
class VNQCFileListButton;

// The list shown, and after acceptance the kind of game to start.
enum GameFileKind : int {
    GameFileNormal = 0,
    GameFileScenario = 1,
    GameFileCampaign = 2,
    GameFileExtra = 3,  // the "Kmap" sub-folder; replaced by the chosen file's kind
    GameFileShuffle = 4,
};

// Control ids of the dialog.
enum GameFileControl : int {
    IDC_GF_ACCEPT = 1000,
    IDC_GF_CANCEL = 1001,
    IDC_GF_KIND_NORMAL = 1002,
    IDC_GF_KIND_SCENARIO = 1003,
    IDC_GF_KIND_CAMPAIGN = 1004,
    IDC_GF_KIND_SHUFFLE = 1005,
    IDC_GF_NAME = 1006,
    IDC_GF_PREVIEW = 1007,
    IDC_GF_VIEW_LABEL = 1008,
    IDC_GF_VIEW_PICTURE = 1009,
    IDC_GF_VIEW_BUILDINGS = 1010,
    IDC_GF_TURNS_LABEL = 1011,
    IDC_GF_TURNS = 1012,
    IDC_GF_DIFFICULTY_LABEL = 1013,
    IDC_GF_DIFFICULTY = 1014,
    IDC_GF_SIZE_LABEL = 1015,
    IDC_GF_SIZE = 1016,
    IDC_GF_BUILDINGS = 1019,
    IDC_GF_TEXT = 1020,
    IDC_GF_SAVE_LIST = 1021,
    IDC_GF_BROWSE = 1022,
    IDC_GF_FIRST_FILE = 1023,  // 1023 .. 1036
    IDC_GF_PAGE_DOWN = 1037,
    IDC_GF_PAGE_UP = 1038,
    IDC_GF_PAGE = 1040,
};

class VNQCGameFileDialog : public ktCDialog {
public:
    static constexpr int kFileButtons = 14;
    static constexpr size_t kHexCapacity = Scenario::kMaxHexes;

    VNQCGameFileDialog(ktCWindow* owner, bool network, bool continueMode, int variant, int initialKind);
    ~VNQCGameFileDialog() override;

    // 1 when a file was accepted (chosenPath and kind tell which), else 0.
    int run();

    // The names (without folder) of the current list, sorted.
    void listGameFiles(std::vector<std::string>& names);

    int onInitDialog() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;

    // Shows the file's preview; false when it could not be read.
    bool selectFile(const std::string& name);
    bool acceptSelection();
    void clearPreview();
    void fillFilePage();
    void fillSaveList();
    int pageCount();
    bool isPreviewValid() const { return previewValid_; }
    // The pattern the current list enumerates (relative to the folder).
    std::string listPattern() const;

    ktCWindow* owner;
    ScenarioTexts texts{};
    ScenarioHeader header{};
    std::vector<ScenarioHexRecord> hexes;
    GameProgress progress{};
    ScenarioCountryRecord countries[8]{};
    CampaignRecord campaign{};
    CampaignState campaignState{};

    int kind = 0;
    std::string folder;
    std::string chosenPath;
    uint8_t network = 0;
    uint8_t continueMode = 0;
    uint8_t mailGame = 0;
    uint8_t keepCancel = 0;
    int page = 0;
    int catalogueRoot = -1;
    int catalogueNode = -1;
    int initialKind = 0;

private:
    // The controls onInitDialog makes, in their tab order.
    void createKindButtons(HFONT font);
    void createPreviewColumn(HFONT font, int d);
    void createFilePage(HFONT font, int d);
    void createSaveList(HFONT font, int d);
    // The commands of the shuffle kind, the saved-game list and the page buttons.
    void chooseShuffle();
    void selectSavedGame();
    void turnPage(bool up);
    void showFiles();
    void showFileInfo(const std::string& name);
    void updatePageButtons();
    void showPageNumber();
    void browseFolder();
    void setKind(int newKind);
    void zeroPreview();
    int fileButtonIndex(int id) const { return id - IDC_GF_FIRST_FILE; }
    std::string fullPath(const std::string& name) const;

    VNQCMapPreviewButton* preview_ = nullptr;
    VNQCBuildingCountTable* table_ = nullptr;
    VNQCFileListButton* buttons_[kFileButtons] = {};
    bool previewValid_ = false;
    std::string selectedName_;
};
