/*
 * Lets the user choose a map file for a new game or a saved game to continue, with a preview of
 * the choice. The constructor fixes the mode and the starting folder, and onInitDialog builds
 * either pages of file buttons or a list of saves. Both get their names from listGameFiles and
 * hand the chosen one to selectFile, which reads the file into the dialog's own records and shows
 * them. Only a successful read enables the accept button. acceptSelection then stores the folder,
 * sets the result and ends the modal loop that run waits on.
 */
#include "game/shell/gamefiledialog.h"

#include "framework/controls.h"
#include "framework/edit.h"
#include "framework/settings.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/settingkeys.h"
#include "game/data/sjistext.h"
#include "game/data/utility.h"
#include "game/data/vocabulary.h"
#include "game/shell/mainwindow.h"
#include "game/shell/mappreview.h"
#include "game/shell/messagebox.h"
#include "game/shell/resource.h"
#include "game/shell/windowhelpers.h"

#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kRegular12 = 8;
constexpr int kRegular16 = 4;
constexpr int kSoundPage = 10;


// Creates a control, gives it the text, place and font, and returns it. When creation fails the
// object is deleted and null returned, which is why checkButton and enableButton accept null. Most
// callers drop the pointer, and later code finds the control by its id.
template <typename Control>
Control* placeControl(ktCWindow* dialog, int id, DWORD style, const char* text, const ControlPlace& place,
                      HFONT font)
{
    auto* control = new Control(dialog, id, style);
    if (!control->createWithText(text, place)) {
        delete control;
        return nullptr;
    }
    SendMessageA(control->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

bool endsWith(const std::string& text, const char* tail)
{
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// Folders from the settings or the folder browser may or may not end in a backslash; this adds one
// only when it is missing.
std::string withSlash(const std::string& folder)
{
    if (!folder.empty() && folder.back() == '\\') return folder;
    return folder + "\\";
}

// The fallback is used both when the setting can't be read and when it is stored as an empty
// value.
std::string readFolderSetting(const char* key, const std::string& fallback)
{
    std::string value = fallback;
    ktCProfile(kEnvironmentSection, key).readString(value);
    return value.empty() ? fallback : value;
}

// The save kind of a list kind: the game kind whose saves it lists.
int gameKindOfList(int kind)
{
    switch (kind) {
    case GameFileScenario: return static_cast<int>(GameKind::Scenario);
    case GameFileCampaign: return static_cast<int>(GameKind::Campaign);
    case GameFileShuffle: return static_cast<int>(GameKind::ShuffleCampaign);
    default: return static_cast<int>(GameKind::FreeMap);
    }
}


// The scenario text with every bare line feed made CR LF, whole characters kept.
std::string windowsLines(const char* field, size_t size)
{
    const std::string text = fieldText(field, size);
    std::vector<char> out(4802, 0);
    convertLineBreaks(out.data(), out.size(), text.c_str());
    return out.data();
}

void setText(HWND dialog, int id, const std::string& text)
{
    SetDlgItemTextA(dialog, id, text.c_str());
}

// Last write time of the file in local time, as date or clock time. The year keeps two digits, so
// 2005 gives 05. A file whose attributes can't be read gives an empty text, and the information is
// shown without it.
std::string fileTimeText(const std::string& path, bool date)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return "";
    FILETIME local{};
    SYSTEMTIME t{};
    FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
    FileTimeToSystemTime(&local, &t);
    char text[32];
    if (date) {
        std::snprintf(text, sizeof text, "%02d/%02d/%02d", t.wYear % 100, t.wMonth, t.wDay);
    } else {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.wHour, t.wMinute, t.wSecond);
    }
    return text;
}

void checkButton(ktCWindow* button, bool on)
{
    if (button) SendMessageA(button->hwnd, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

void enableButton(ktCWindow* button, bool on)
{
    if (button) EnableWindow(button->hwnd, on ? TRUE : FALSE);
}

}  // namespace

// The date and time come from the file itself, the turn and side from the progress record. A
// country number of 8 or more is shown without a side name.
std::string saveFileInformation(const std::string& path, const GameProgress& progress)
{
    char text[256];
    const char* side = progress.currentCountry < 8 ? sideColourName(progress.currentCountry) : "";
    std::snprintf(text, sizeof text, "日　付：%s\r\n時　間：%s\r\nターン：%d\r\n担　当：%s",
                  fileTimeText(path, true).c_str(), fileTimeText(path, false).c_str(), progress.turn, side);
    return text;
}

VNQCGameFileDialog::VNQCGameFileDialog(ktCWindow* ownerWindow, bool networkFiles, bool continueFiles, int variant,
                                       int firstKind)
    : ktCDialog(MAKEINTRESOURCEA(IDD_GAME_FILE), ownerWindow, nullptr), owner(ownerWindow)
{
    habits.keepInWorkArea = true;
    // The full capacity is allocated once. The preview and the building table later keep a pointer
    // into this vector, so it must not be resized while the dialog lives.
    hexes.assign(kHexCapacity, ScenarioHexRecord{});
    network = networkFiles ? 1 : 0;
    continueMode = continueFiles ? 1 : 0;
    mailGame = variant == 1 ? 1 : 0;
    keepCancel = variant == 2 ? 1 : 0;
    kind = initialKind = firstKind;
    VNQCGame* game = theGame();
    // Simple play lists a single kind of file, so the requested kind is overridden here;
    // initialKind still keeps the caller's value.
    if (game && game->isSimplePlay()) kind = GameFileScenario;
    // The first match wins: a new game starts in the map folder even for a network or mail game,
    // and network comes before mail among the saves. The mail folder is fixed and isn't read from
    // the settings.
    if (!continueMode) {
        folder = readFolderSetting("NewGamePath", dataPath("", DataFolderMap));
    } else if (network) {
        folder = readFolderSetting("NetworkSaveGamePath", dataPath("", DataFolderNetSave));
    } else if (mailGame) {
        folder = dataPath("", DataFolderMail);
    } else {
        folder = readFolderSetting("SaveGamePath", dataPath("save\\", DataFolderProgram));
    }
}

VNQCGameFileDialog::~VNQCGameFileDialog() = default;

int VNQCGameFileDialog::run()
{
    // Lives until the function returns, so it covers the whole modal loop.
    VNQCInputPause pause;
    result = 0;
    runModal();
    // Only acceptSelection sets result to 1; cancelling and closing leave 0. The caller reads the
    // choice from the dialog's members afterwards.
    return result == 1 ? 1 : 0;
}

// Names in the lists carry no folder, so the Kmap part that the extra kind searches in is put back
// here. selectFile builds its path by the same rule, and the two must stay alike.
std::string VNQCGameFileDialog::fullPath(const std::string& name) const
{
    std::string path = withSlash(folder);
    if (kind == GameFileExtra) path += "Kmap\\";
    return path + name;
}

// Simple play decides first for new games. For saves, network comes before mail, each with an
// extension of its own for the strategic mode, and otherwise the game supplies the extension for
// the kind.
std::string VNQCGameFileDialog::listPattern() const
{
    VNQCGame* game = theGame();
    const bool simple = game && game->isSimplePlay();
    const bool strategic = game && game->playMode() == PlayStrategic;
    if (!continueMode) {
        if (simple) return "*.sm3";
        switch (kind) {
        case GameFileScenario: return "*.ds3";
        case GameFileCampaign: return "*.dc3";
        case GameFileExtra: return "Kmap\\*.ds3";
        default: return "*.dm3";
        }
    }
    if (network) return strategic ? "*.sns3" : "*.ns3";
    if (mailGame) return strategic ? "*.sms3" : "*.m3s";
    const char* extension = game ? game->saveFileExtension(gameKindOfList(kind)) : "gn3";
    return std::string("*.") + extension;
}

// Collects the sorted file names for the current kind, folder and mode. It reads the disk on every
// call, so results can change between two calls while the dialog is open.
void VNQCGameFileDialog::listGameFiles(std::vector<std::string>& names)
{
    names.clear();
    VNQCGame* game = theGame();
    // The extra files lie below the map folder, so a folder the user browsed to earlier is
    // replaced for this kind.
    if (kind == GameFileExtra) folder = dataPath("", DataFolderMap);
    const std::string base = withSlash(folder);
    std::vector<std::string> patterns;
    if (kind == GameFileExtra && !continueMode) {
        // Extra maps mix scenarios, campaigns and normal maps in one folder. selectFile later
        // tells them apart by extension.
        patterns = {"Kmap\\*.ds3", "Kmap\\*.dc3", "Kmap\\*.dm3"};
    } else {
        patterns = {listPattern()};
    }
    for (const std::string& pattern : patterns) {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((base + pattern).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) continue;
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            const std::string name = found.cFileName;
            // The pattern's extension is a prefix match for FindFirstFile:
            // "*.gn3" also finds "x.gn3x". Only the exact extension counts.
            const std::string tail = pattern.substr(pattern.find_last_of('.'));
            if (!endsWith(name, tail.c_str())) continue;
            // When a catalogue entry is set, each save's progress is read and only saves started
            // from that same root and node are listed. This opens every matching file, so each
            // listing costs more than a plain directory search.
            if (catalogueRoot != -1 && catalogueNode != -1) {
                if (!game) continue;
                GameProgress scratch{};
                SavePreview p;
                p.progress = &scratch;
                if (!game->readSavePreview(base + name, p, network != 0)) continue;
                if (scratch.fromCatalogue != 1 || scratch.catalogueRoot != catalogueRoot ||
                    scratch.catalogueNode != catalogueNode)
                    continue;
            }
            names.push_back(name);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    // Sorted after all patterns have been searched, so the three extra file types are mixed by
    // name instead of listed one type after another.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return lstrcmpA(a.c_str(), b.c_str()) < 0; });
}

int VNQCGameFileDialog::pageCount()
{
    std::vector<std::string> names;
    listGameFiles(names);
    // Rounds up to whole pages of 14: 14 names give 27 / 14 = 1 page and 15 give 28 / 14 = 2. An
    // empty folder still counts as one page, which keeps the upper limit in turnPage from going
    // below 0.
    return std::max<int>(1, static_cast<int>((names.size() + 13) / 14));
}

int VNQCGameFileDialog::onInitDialog()
{
    VNQCGame* game = theGame();
    const bool simple = game && game->isSimplePlay();
    const bool catalogue = catalogueRoot != -1 && catalogueNode != -1;
    const int w = continueMode ? 500 : 598;
    // Extra height for the row of kind buttons above the file page. With d = 32 the client area is
    // 520 pixels high and the accept button sits at y = 490; with d = 0 the same expressions give
    // 488 and 458.
    const int d = !simple && !catalogue && !continueMode ? 32 : 0;
    setClientSize(hwnd, w, 488 + d);
    POINT origin{0, 0};
    if (owner && owner->hwnd) ClientToScreen(owner->hwnd, &origin);
    RECT frame{};
    // Measured after the client size is set, so it includes the frame and caption that
    // moveIntoWorkArea has to fit on the screen.
    GetWindowRect(hwnd, &frame);
    moveIntoWorkArea(origin.x, origin.y, frame.right - frame.left, frame.bottom - frame.top, false, 1);
    SetWindowTextA(hwnd, continueMode ? "ゲーム再開" : "新規ゲーム");
    HFONT font = gameFont(kRegular12);
    // In a network game that is neither a mail game nor marked keepCancel, the button reads 切断. It
    // has the same id as the cancel button and so takes the same path in onCommand.
    const bool disconnect = network && !mailGame && !keepCancel;
    if (!disconnect)
        placeControl<ktCPushButton>(this, IDC_GF_CANCEL, BS_PUSHBUTTON | WS_TABSTOP, "ｷｬﾝｾﾙ", {w - 88, d + 458, 80, 22}, font);
    createKindButtons(font);
    createPreviewColumn(font, d);
    if (continueMode) createSaveList(font, d);
    else createFilePage(font, d);
    auto* accept = placeControl<ktCPushButton>(this, IDC_GF_ACCEPT, BS_PUSHBUTTON | WS_TABSTOP,
                                               continueMode ? "ｹﾞｰﾑ再開" : "ｹﾞｰﾑ開始", {w - 176, d + 458, 80, 22}, font);
    // Stays disabled until selectFile has read a file successfully.
    enableButton(accept, false);
    if (disconnect)
        placeControl<ktCPushButton>(this, IDC_GF_CANCEL, BS_PUSHBUTTON | WS_TABSTOP, "切断", {w - 88, d + 458, 80, 22}, font);
    // Simple play and a catalogue entry fix what is listed, so the user is given no way to change
    // the kind.
    if (simple || catalogue) {
        for (int id : {IDC_GF_KIND_NORMAL, IDC_GF_KIND_SCENARIO, IDC_GF_KIND_CAMPAIGN, IDC_GF_KIND_SHUFFLE})
            ShowWindow(GetDlgItem(hwnd, id), SW_HIDE);
    }
    return 1;
}

// The game kinds, one pressed; a network or mail game keeps to its own kind.
void VNQCGameFileDialog::createKindButtons(HFONT font)
{
    VNQCGame* game = theGame();
    const bool simple = game && game->isSimplePlay();
    const bool strategic = game && game->playMode() == PlayStrategic;
    // WS_GROUP on the first button only makes the four one radio group, in which Windows releases
    // the others when one is pressed.
    const DWORD kindStyle = BS_AUTORADIOBUTTON | BS_PUSHLIKE | WS_TABSTOP;
    auto* scenario = placeControl<ktCPushButton>(this, IDC_GF_KIND_SCENARIO, kindStyle | WS_GROUP,
                                                 simple ? "シンプル" : "シナリオ", {8, 8, 80, 22}, font);
    auto* campaignButton = placeControl<ktCPushButton>(this, IDC_GF_KIND_CAMPAIGN, kindStyle, "キャンペーン", {96, 8, 80, 22}, font);
    auto* normal = placeControl<ktCPushButton>(this, IDC_GF_KIND_NORMAL, kindStyle, "ノーマル", {184, 8, 80, 22}, font);
    auto* shuffle = placeControl<ktCPushButton>(this, IDC_GF_KIND_SHUFFLE, kindStyle, "シャッフルキャンペーン", {272, 8, 160, 22}, font);
    // A new network or mail game may still switch between scenario and normal. When continuing
    // one, the scenario button is disabled too and normal is shown pressed whatever the kind.
    const bool restricted = network || mailGame;
    checkButton(scenario, kind == GameFileScenario);
    if (continueMode && restricted) enableButton(scenario, false);
    checkButton(campaignButton, kind == GameFileCampaign);
    if (restricted) enableButton(campaignButton, false);
    if (continueMode && restricted) {
        enableButton(normal, false);
        checkButton(normal, true);
    } else {
        checkButton(normal, kind == GameFileNormal);
    }
    if (restricted || strategic) {
        enableButton(shuffle, false);
    } else {
        checkButton(shuffle, kind == GameFileShuffle);
    }
}

// The map's picture, its figures, its building counts and its text.
void VNQCGameFileDialog::createPreviewColumn(HFONT font, int d)
{
    placeControl<ktCStatic>(this, IDC_GF_NAME, SS_LEFT, continueMode ? "ﾏｯﾌﾟ名：" : "ﾌｧｲﾙ名：", {8, d + 36, 276, 12}, font);
    preview_ = new VNQCMapPreviewButton(this, IDC_GF_PREVIEW, 8, d + 50);
    // Points at the dialog's own header and hexes. selectFile can therefore refill these in place,
    // and a redraw is enough to show the new map.
    preview_->source = {&header, reinterpret_cast<const uint8_t*>(hexes.data()), hexes.size()};
    placeControl<ktCStatic>(this, IDC_GF_VIEW_LABEL, SS_RIGHT, "表示切替：", {156, d + 50, 60, 12}, font);
    // WS_GROUP starts a second radio group here, so switching the view doesn't release the kind
    // buttons.
    auto* picture = placeControl<ktCPushButton>(this, IDC_GF_VIEW_PICTURE, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
                                                "ｲﾒｰｼﾞ", {216, d + 50, 48, 12}, font);
    checkButton(picture, true);
    placeControl<ktCPushButton>(this, IDC_GF_VIEW_BUILDINGS, BS_AUTORADIOBUTTON, "建物", {216, d + 65, 48, 12}, font);
    placeControl<ktCStatic>(this, IDC_GF_DIFFICULTY_LABEL, SS_RIGHT, "難易度：", {156, d + 80, 60, 12}, font);
    placeControl<ktCStatic>(this, IDC_GF_DIFFICULTY, SS_LEFT, "", {216, d + 80, 60, 12}, font);
    placeControl<ktCStatic>(this, IDC_GF_TURNS_LABEL, SS_RIGHT, "ﾀｰﾝ制限：", {156, d + 95, 60, 12}, font);
    placeControl<ktCStatic>(this, IDC_GF_TURNS, SS_LEFT, "", {216, d + 95, 60, 12}, font);
    placeControl<ktCStatic>(this, IDC_GF_SIZE_LABEL, SS_RIGHT, "サイズ：", {156, d + 110, 60, 12}, font);
    placeControl<ktCStatic>(this, IDC_GF_SIZE, SS_LEFT, "", {216, d + 110, 60, 12}, font);
    table_ = new VNQCBuildingCountTable(this, IDC_GF_BUILDINGS, 8, d + 198);
    table_->source = preview_->source;
    auto* text = new ktCEdit(this, IDC_GF_TEXT, ES_READONLY | ES_MULTILINE | WS_BORDER | WS_VSCROLL);
    if (text->createWithText("", {8, d + 319, 268, 160})) {
        SendMessageA(text->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    } else {
        delete text;
    }
}

// The pages of map files, fourteen buttons a page.
void VNQCGameFileDialog::createFilePage(HFONT font, int d)
{
    auto* down = placeControl<ktCPushButton>(this, IDC_GF_PAGE_DOWN, BS_PUSHBUTTON | WS_TABSTOP, "<<",
                                             {292, d + 8, 149, 26}, gameFont(kRegular16));
    enableButton(down, false);
    placeControl<ktCPushButton>(this, IDC_GF_PAGE_UP, BS_PUSHBUTTON | WS_TABSTOP, ">>", {441, d + 8, 149, 26},
                                gameFont(kRegular16));
    for (int i = 0; i < kFileButtons; ++i) {
        // Each button's id is the first id plus its position, which onCommand and onMessage rely
        // on to recognise file buttons. Rows are 26 pixels apart, so button 13 starts at d + 372,
        // one row above the page number at d + 398.
        buttons_[i] = new VNQCFileListButton(this, IDC_GF_FIRST_FILE + i, 292, d + 34 + 26 * i);
        buttons_[i]->notifyFocus = 1;
    }
    placeControl<ktCStatic>(this, IDC_GF_PAGE, SS_CENTER, "", {292, d + 398, 298, 26}, gameFont(kRegular16));
    auto* browse = placeControl<ktCPushButton>(this, IDC_GF_BROWSE, BS_PUSHBUTTON | WS_TABSTOP, "参照",
                                               {510, d + 424, 80, 22}, font);
    enableButton(browse, kind != GameFileExtra);
    // The buttons must exist before they are filled, and the page number label before it is
    // written.
    fillFilePage();
    updatePageButtons();
    showPageNumber();
}

// The saved games to continue.
void VNQCGameFileDialog::createSaveList(HFONT font, int d)
{
    auto* list = new ktCListBox(this, IDC_GF_SAVE_LIST,
                                LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP);
    if (list->createWithText("", {292, d + 50, 200, 349})) {
        SendMessageA(list->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        SetWindowLongPtrA(list->hwnd, GWL_EXSTYLE, GetWindowLongPtrA(list->hwnd, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
        // Sets a fixed row height of 15 pixels.
        SendMessageA(list->hwnd, LB_SETITEMHEIGHT, 0, 15);
    } else {
        delete list;
    }
    placeControl<ktCPushButton>(this, IDC_GF_BROWSE, BS_PUSHBUTTON | WS_TABSTOP, "参照", {412, d + 404, 80, 22}, font);
    fillSaveList();
}

// Clears the records in place. The preview and the table hold pointers to them, so the hexes are
// overwritten rather than emptied or reallocated.
void VNQCGameFileDialog::zeroPreview()
{
    std::memset(&texts, 0, sizeof texts);
    std::memset(&header, 0, sizeof header);
    std::fill(hexes.begin(), hexes.end(), ScenarioHexRecord{});
}

void VNQCGameFileDialog::fillFilePage()
{
    std::vector<std::string> names;
    listGameFiles(names);
    for (int i = 0; i < kFileButtons; ++i) {
        VNQCFileListButton* button = buttons_[i];
        if (!button) continue;
        // Reset first, so nothing of the previous page remains. A file that can't be read is still
        // listed by name and stays enabled, just without style and caption; selectFile decides
        // later whether it can be used.
        button->setStyle(0, 0);
        button->setCaption("");
        // Index into the whole list: page 2, button 3 is name 31. The 14 must agree with
        // kFileButtons and with the rounding in pageCount.
        const size_t n = static_cast<size_t>(14 * page + i);
        if (n < names.size()) {
            SetWindowTextA(button->hwnd, names[n].c_str());
            const std::string path = fullPath(names[n]);
            // Campaign files have their own format and keep style and name in the campaign record.
            // Everything else is read as a scenario container, of which only the header is
            // requested here.
            if (kind == GameFileCampaign || (kind == GameFileExtra && endsWith(names[n], "dc3"))) {
                CampaignRecord record{};
                VNQCCampaignFile file;
                if (file.read(path, &record) == 1) {
                    button->setStyle(record.listStyle1, record.listStyle2);
                    button->setCaption(fieldText(record.name, sizeof record.name).c_str());
                }
            } else {
                ScenarioHeader scratch{};
                VNQCScenarioContainer container;
                container.setDestination(Scenario::Header, &scratch);
                if (container.readFile(path) == 1) {
                    button->setStyle(scratch.listStyle1, scratch.listStyle2);
                    button->setCaption(fieldText(scratch.mapName, sizeof scratch.mapName).c_str());
                }
            }
            EnableWindow(button->hwnd, TRUE);
        } else {
            SetWindowTextA(button->hwnd, "");
            // Buttons beyond the last name have an empty text and are disabled, so they can't be
            // chosen.
            EnableWindow(button->hwnd, FALSE);
        }
        button->render();
        InvalidateRect(button->hwnd, nullptr, FALSE);
    }
}

void VNQCGameFileDialog::updatePageButtons()
{
    HWND down = GetDlgItem(hwnd, IDC_GF_PAGE_DOWN), up = GetDlgItem(hwnd, IDC_GF_PAGE_UP);
    // Read before the buttons change, to know whether the focused one is about to be disabled.
    // Focus then moves to the other arrow, or to cancel when there is only one page, so the
    // keyboard keeps working.
    HWND focus = GetFocus();
    const int pages = pageCount();
    EnableWindow(down, page > 0);
    EnableWindow(up, page < pages - 1);
    if ((focus == down && !IsWindowEnabled(down)) || (focus == up && !IsWindowEnabled(up))) {
        if (IsWindowEnabled(down)) {
            SetFocus(down);
        } else if (IsWindowEnabled(up)) {
            SetFocus(up);
        } else {
            SetFocus(GetDlgItem(hwnd, IDC_GF_CANCEL));
        }
    }
}

void VNQCGameFileDialog::showPageNumber()
{
    char text[16];
    // Pages count from 0 inside the dialog and from 1 on screen.
    std::snprintf(text, sizeof text, "-%d-", page + 1);
    setText(hwnd, IDC_GF_PAGE, text);
}

void VNQCGameFileDialog::fillSaveList()
{
    HWND list = GetDlgItem(hwnd, IDC_GF_SAVE_LIST);
    if (!list) return;
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    std::vector<std::string> names;
    listGameFiles(names);
    // The list box is created without LBS_SORT, so the order of listGameFiles is kept.
    for (const std::string& name : names) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

// Reads the file into the dialog's records and shows it, returning whether that worked. Saves,
// campaigns and plain maps are read in different ways but fill the same header and hexes, so the
// preview code needs no cases of its own. Any failure clears the display and disables accept.
bool VNQCGameFileDialog::selectFile(const std::string& name)
{
    VNQCGame* game = theGame();
    selectedName_ = name;
    std::string path = withSlash(folder);
    if (kind == GameFileExtra) {
        path += "Kmap\\";
        // For the extra kind, initialKind is reused to hold the real type of the chosen file,
        // while kind stays GameFileExtra so that the listing doesn't change. acceptSelection moves
        // the type into kind at the end.
        if (endsWith(name, "ds3")) initialKind = GameFileScenario;
        else if (endsWith(name, "dc3")) initialKind = GameFileCampaign;
        else if (endsWith(name, "dm3")) initialKind = GameFileNormal;
    }
    chosenPath = path + name;
    // Clears what the last file left, so a read that fails halfway can't show its figures mixed
    // with the new ones.
    zeroPreview();
    bool ok = false;
    if (continueMode) {
        std::memset(&progress, 0, sizeof progress);
        std::memset(&campaignState, 0, sizeof campaignState);
        std::vector<PreviewHex> previewHexes;
        SavePreview p;
        p.campaign = &campaignState;
        p.header = &header;
        p.progress = &progress;
        p.hexes = &previewHexes;
        if (game && game->readSavePreview(chosenPath, p, network != 0)) {
            // A save may hold more or fewer hexes than the buffer; copying the smaller number
            // keeps the copy within both. The assertion below guarantees that the two record types
            // have equal size, as the byte copy needs.
            const size_t n = std::min(previewHexes.size(), hexes.size());
            static_assert(sizeof(PreviewHex) == sizeof(ScenarioHexRecord));
            std::memcpy(hexes.data(), previewHexes.data(), n * sizeof(ScenarioHexRecord));
            ok = true;
            showFileInfo(name);
            // Written after showFileInfo so that the campaign's name replaces the map name put on
            // the same line.
            if (campaignState.active == 1) {
                char line[80];
                std::snprintf(line, sizeof line, "ｷｬﾝﾍﾟｰﾝ名：%s",
                              fieldText(campaignState.record.name, sizeof campaignState.record.name).c_str());
                setText(hwnd, IDC_GF_NAME, line);
            }
        }
    } else if (kind == GameFileCampaign || (kind == GameFileExtra && initialKind == GameFileCampaign)) {
        std::memset(&campaign, 0, sizeof campaign);
        const uint32_t size = campaignBlockSize(chosenPath, 0);
        std::vector<uint8_t> block;
        VNQCCampaignFile file;
        // The campaign file is read first, giving the campaign record and a block of bytes. That
        // block is itself a scenario container, so the first preview comes from memory and not
        // from a second file.
        if (size > 0 && file.read(chosenPath, &campaign, 0, &block) == 1) {
            char line[80];
            std::snprintf(line, sizeof line, "キャンペーン名：%s", fieldText(campaign.name, sizeof campaign.name).c_str());
            setText(hwnd, IDC_GF_NAME, line);
            VNQCScenarioContainer container;
            container.setDestination(Scenario::Texts, &texts);
            container.setDestination(Scenario::Header, &header);
            container.setDestination(Scenario::Countries, countries);
            container.setDestination(Scenario::Hexes, hexes.data());
            if (container.readMemory(block.data(), block.size(), chosenPath) == 1) {
                ok = true;
                showFileInfo(name);
            }
        }
    } else {
        VNQCScenarioContainer container;
        container.setDestination(Scenario::Texts, &texts);
        container.setDestination(Scenario::Header, &header);
        container.setDestination(Scenario::Countries, countries);
        container.setDestination(Scenario::Hexes, hexes.data());
        if (container.readFile(chosenPath) == 1) {
            ok = true;
            showFileInfo(name);
        }
    }
    if (!ok) {
        clearPreview();
        return false;
    }
    // previewValid_ is what acceptSelection checks, and the enabled button is what the Enter key
    // checks; clearPreview resets both together.
    previewValid_ = true;
    EnableWindow(GetDlgItem(hwnd, IDC_GF_ACCEPT), TRUE);
    return true;
}

void VNQCGameFileDialog::showFileInfo(const std::string& name)
{
    char line[128];
    // For the campaign kind, selectFile itself writes the name line, so it is left alone here.
    if (kind != GameFileCampaign) {
        if (!continueMode) {
            std::snprintf(line, sizeof line, "ﾌｧｲﾙ名：%s", name.c_str());
        } else {
            std::snprintf(line, sizeof line, kind == GameFileScenario ? "ｼﾅﾘｵ名：%s" : "ﾏｯﾌﾟ名：%s",
                          fieldText(header.mapName, sizeof header.mapName).c_str());
        }
        setText(hwnd, IDC_GF_NAME, line);
    }
    std::snprintf(line, sizeof line, "%d", header.turnLimit);
    setText(hwnd, IDC_GF_TURNS, line);
    setText(hwnd, IDC_GF_DIFFICULTY, starRatingText(header.difficulty));
    std::snprintf(line, sizeof line, "%dx%d", header.width, header.height);
    setText(hwnd, IDC_GF_SIZE, line);
    if (preview_) {
        // Marked valid before drawing. The header and hexes must already be filled at this point,
        // since both the picture and the counts are made from them.
        preview_->validPreview = 1;
        preview_->drawPreview();
        InvalidateRect(preview_->hwnd, nullptr, FALSE);
    }
    if (table_) {
        table_->drawCounts();
        InvalidateRect(table_->hwnd, nullptr, TRUE);
    }
    if (continueMode) {
        setText(hwnd, IDC_GF_TEXT, saveFileInformation(chosenPath, progress));
    } else if (kind == GameFileCampaign || (kind == GameFileExtra && initialKind == GameFileCampaign)) {
        // The figure shown as the campaign's number of maps comes from the scaleDivisor field.
        std::snprintf(line, sizeof line, "キャンペーン総枚数：%d枚\r\n\r\n", static_cast<int>(campaign.scaleDivisor));
        std::string text = line;
        text += windowsLines(texts.identifier, sizeof texts.identifier) + "\r\n";
        text += windowsLines(texts.subtitle, sizeof texts.subtitle) + "\r\n";
        text += windowsLines(texts.briefing, sizeof texts.briefing);
        setText(hwnd, IDC_GF_TEXT, text);
    } else {
        setText(hwnd, IDC_GF_TEXT, windowsLines(reinterpret_cast<const char*>(header.carried0) + 16, 514));
    }
}

// Brings the display back to the state with no file chosen: labels without values, an empty
// picture and table, and accept disabled. chosenPath and the records are left as they are, so
// previewValid_ must be tested before they are used.
void VNQCGameFileDialog::clearPreview()
{
    previewValid_ = false;
    setText(hwnd, IDC_GF_NAME, continueMode ? "ﾏｯﾌﾟ名：" : "ﾌｧｲﾙ名：");
    if (preview_) {
        preview_->clear();
        preview_->validPreview = 0;
        InvalidateRect(preview_->hwnd, nullptr, FALSE);
    }
    for (int id : {IDC_GF_DIFFICULTY, IDC_GF_TURNS, IDC_GF_SIZE, IDC_GF_TEXT}) setText(hwnd, id, "");
    if (table_) {
        table_->clearCounts();
        InvalidateRect(table_->hwnd, nullptr, TRUE);
    }
    EnableWindow(GetDlgItem(hwnd, IDC_GF_ACCEPT), FALSE);
}

bool VNQCGameFileDialog::acceptSelection()
{
    // Only a file whose preview could be read is accepted: its loader
    // would refuse it anyway, after the running game was given up.
    if (!previewValid_) return false;
    VNQCGame* game = theGame();
    if (game && game->playMode() == PlayStrategic && !continueMode) {
        // Capitals are counted per country from the hexes just previewed. Every participating
        // country needs exactly one, so both 0 and 2 refuse the map, while a country that takes no
        // part isn't checked. Saved games skip this test.
        int capitals[8];
        MapPreviewSource source{&header, reinterpret_cast<const uint8_t*>(hexes.data()), hexes.size()};
        countPreviewCapitals(source, game->masterData().terrain(), capitals);
        for (int c = 0; c < 8; ++c) {
            if (countries[c].participation != 0 && capitals[c] != 1) {
                showMessageBox(this, "参加陣営に首都が無い為、このマップは戦略モードではプレイできません。", "注意", MB_OK);
                return false;
            }
        }
    }
    // The folder is remembered only when a file is accepted, so browsing and then cancelling
    // leaves the setting unchanged. Saves of a mail game always start from their fixed folder and
    // store nothing.
    if (!continueMode) {
        ktCProfile(kEnvironmentSection, "NewGamePath").writeString(folder.c_str());
    } else if (!mailGame) {
        ktCProfile(kEnvironmentSection, network ? "NetworkSaveGamePath" : "SaveGamePath").writeString(folder.c_str());
    }
    // Callers get the real type of an extra map, which selectFile worked out from its extension.
    if (kind == GameFileExtra) kind = initialKind;
    result = 1;
    endModal();
    return true;
}

// The saved games or the page of map files, as the mode shows them, with no
// file chosen yet.
void VNQCGameFileDialog::showFiles()
{
    if (continueMode) {
        fillSaveList();
    } else {
        fillFilePage();
        updatePageButtons();
        showPageNumber();
    }
    clearPreview();
}

// Returns to the first page, because the new kind may have fewer pages, and drops the current
// choice by way of showFiles.
void VNQCGameFileDialog::setKind(int newKind)
{
    kind = newKind;
    EnableWindow(GetDlgItem(hwnd, IDC_GF_BROWSE), !(kind == GameFileExtra && !continueMode));
    page = 0;
    showFiles();
}

int VNQCGameFileDialog::onCommand(WindowMessage&, int id, int code)
{
    if (id >= IDC_GF_FIRST_FILE && id < IDC_GF_FIRST_FILE + kFileButtons) {
        // The first click has already moved the focus to the button, and onMessage selected its
        // file then. The double click only has to accept it; a single click needs no work here.
        if (code == BN_DOUBLECLICKED) {
            acceptSelection();
            return 1;
        }
        return code == BN_CLICKED ? 1 : 0;
    }
    switch (id) {
    // The Enter key arrives as IDOK even while the accept button is disabled, so its state is
    // checked first.
    case IDOK:
        if (IsWindowEnabled(GetDlgItem(hwnd, IDC_GF_ACCEPT))) acceptSelection();
        return 1;
    case IDC_GF_ACCEPT:
        acceptSelection();
        return 1;
    case IDCANCEL:
    case IDC_GF_CANCEL:
        result = 0;
        endModal();
        return 1;
    case IDC_GF_KIND_NORMAL:
    case IDC_GF_KIND_SCENARIO:
    case IDC_GF_KIND_CAMPAIGN:
        // Acts only when the button has really become the pressed one of its group.
        if (code == BN_CLICKED && SendDlgItemMessageA(hwnd, id, BM_GETCHECK, 0, 0) == BST_CHECKED)
            setKind(id == IDC_GF_KIND_NORMAL ? GameFileNormal : id == IDC_GF_KIND_SCENARIO ? GameFileScenario : GameFileCampaign);
        return 1;
    case IDC_GF_KIND_SHUFFLE:
        chooseShuffle();
        return 1;
    case IDC_GF_VIEW_PICTURE:
    case IDC_GF_VIEW_BUILDINGS:
        if (code == BN_CLICKED && preview_ && SendDlgItemMessageA(hwnd, id, BM_GETCHECK, 0, 0) == BST_CHECKED) {
            preview_->viewMode = id == IDC_GF_VIEW_BUILDINGS ? 1 : 0;
            preview_->drawPreview();
            InvalidateRect(preview_->hwnd, nullptr, TRUE);
        }
        return 1;
    case IDC_GF_SAVE_LIST:
        // The double click follows a selection change, so the save has been read by the time it is
        // accepted.
        if (code == LBN_SELCHANGE) selectSavedGame();
        else if (code == LBN_DBLCLK) acceptSelection();
        return 1;
    case IDC_GF_BROWSE:
        browseFolder();
        return 1;
    case IDC_GF_PAGE_DOWN:
    case IDC_GF_PAGE_UP:
        turnPage(id == IDC_GF_PAGE_UP);
        return 1;
    default:
        return 0;
    }
}

// In the continue mode the saved shuffle campaigns are listed; else a new
// shuffle campaign starts on the first of the map files, whose rules it
// takes there.
void VNQCGameFileDialog::chooseShuffle()
{
    if (continueMode) {
        kind = GameFileShuffle;
        fillSaveList();
        clearPreview();
        return;
    }
    // Switched to normal for the listing so that the normal map files are found, then to shuffle
    // for the game itself. With no such files, or no game, nothing is started.
    kind = GameFileNormal;
    std::vector<std::string> names;
    listGameFiles(names);
    VNQCGame* game = theGame();
    if (names.empty() || !game) return;
    kind = GameFileShuffle;
    game->clearShuffleList();
    game->buildShuffleList(names);
    game->setShuffleEntry(0);
    // The first map is previewed and accepted in one go, so a successful shuffle start closes the
    // dialog without a further click.
    if (selectFile(game->shuffleMapName(0))) acceptSelection();
}

void VNQCGameFileDialog::selectSavedGame()
{
    HWND list = GetDlgItem(hwnd, IDC_GF_SAVE_LIST);
    const LRESULT n = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (n == LB_ERR) return;
    const LRESULT length = SendMessageA(list, LB_GETTEXTLEN, n, 0);
    // The length leaves out the final null, so 259 characters just fit the buffer of MAX_PATH =
    // 260 and 260 are refused. LB_GETTEXT doesn't check the buffer's size itself.
    if (length == LB_ERR || length >= MAX_PATH) return;
    char name[MAX_PATH] = {};
    SendMessageA(list, LB_GETTEXT, n, reinterpret_cast<LPARAM>(name));
    selectFile(name);
}

void VNQCGameFileDialog::turnPage(bool up)
{
    // Clamped against a fresh count, so the page stays valid even if files were removed meanwhile.
    // With 3 pages, going up from page 2 stays at 2.
    page = std::clamp(page + (up ? 1 : -1), 0, pageCount() - 1);
    VNQCGame* game = theGame();
    if (game && game->options().flag(OptPlaySE)) {
        // The sound is played only when the owner is the main window; under any other owner the
        // page turns silently.
        if (auto* main = dynamic_cast<VNQCMainWindow*>(owner)) main->playSound(kSoundPage);
    }
    fillFilePage();
    updatePageButtons();
    showPageNumber();
}

int VNQCGameFileDialog::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_CLOSE:
        result = 0;
        endModal();
        return 1;
    // Files on the page are chosen by focus, not by click, so tabbing through the buttons previews
    // them as well. The message carries the control's object in lParam, and its id tells whether
    // it is one of the file buttons.
    case kControlGotFocus: {
        auto* control = reinterpret_cast<ktCWindow*>(m.lParam);
        if (!control) return 0;
        const int id = GetDlgCtrlID(control->hwnd);
        if (id < IDC_GF_FIRST_FILE || id >= IDC_GF_FIRST_FILE + kFileButtons) return 0;
        char name[MAX_PATH] = {};
        GetWindowTextA(control->hwnd, name, sizeof name);
        // A button without a name stands for no file and leaves the current choice alone.
        if (name[0]) selectFile(name);
        return 1;
    }
    default:
        return 0;
    }
}

namespace {

int CALLBACK browseFolderCallback(HWND window, UINT message, LPARAM, LPARAM data)
{
    if (message == BFFM_INITIALIZED) {
        // Opens the browser at the current folder. TRUE says that data is a path string and not an
        // item list, and the selection can be set only once the window is initialised.
        SendMessageA(window, BFFM_SETSELECTIONA, TRUE, data);
    }
    return 0;
}

}  // namespace

void VNQCGameFileDialog::browseFolder()
{
    BROWSEINFOA info{};
    char display[MAX_PATH] = {};
    info.hwndOwner = hwnd;
    info.pszDisplayName = display;
    info.lpszTitle = "参照するフォルダーを選んでください。";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
    info.lpfn = browseFolderCallback;
    // The pointer stays valid because folder isn't changed until the browser has closed.
    info.lParam = reinterpret_cast<LPARAM>(folder.c_str());
    LPITEMIDLIST item = SHBrowseForFolderA(&info);
    if (!item) return;
    char path[MAX_PATH] = {};
    const bool named = SHGetPathFromIDListA(item, path) != FALSE;
    // The shell hands over ownership of the item list, so it is freed on both outcomes, before the
    // early return. Items with no file system path give no name and leave the folder as it was.
    CoTaskMemFree(item);
    if (!named) return;
    if (folder != path) {
        folder = path;
        page = 0;
    }
    // The files are listed again even when the same folder was chosen, which picks up changes on
    // disk; only a different folder goes back to the first page.
    showFiles();
}
