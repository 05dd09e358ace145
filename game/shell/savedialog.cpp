/*
 * Asks for a save path with the system dialog and fills a child panel with a preview of the
 * selected file. VNQCSaveDialogState owns the header and hex records and publishes itself through
 * openState; askSavePath then blocks in the dialog while saveDialogHook builds the panel, reacts
 * to selections and tears the panel down. A preview is read into the state's buffers, which the
 * thumbnail and the building table use in place. The state must therefore outlive the dialog, and
 * its hex vector must keep its size.
 */
#include "game/shell/savedialog.h"

#include "framework/app.h"
#include "framework/controls.h"
#include "framework/edit.h"
#include "game/data/game.h"
#include "game/data/savegame.h"
#include "game/data/utility.h"
#include "game/shell/gamefiledialog.h"
#include "game/shell/mappreview.h"
#include "game/shell/messagebox.h"
#include "game/shell/resource.h"
#include "game/shell/windowhelpers.h"

#include <commdlg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kRegular12 = 8;
constexpr UINT_PTR kCancelWatchTimer = 1;
constexpr int kPanelWidth = 510;
constexpr int kPanelHeight = 170;

// The hook gets no pointer to the state, so it finds it here. Set by the constructor and reset by
// the destructor.
VNQCSaveDialogState* openState = nullptr;
// These three are set by buildPanel and reset on WM_DESTROY. Messages can arrive outside that
// span, which is why their users test for null.
VNQCMapPreviewButton* panelPreview = nullptr;
VNQCBuildingCountTable* panelTable = nullptr;
ktCWindow* panelWindow = nullptr;


// Creates a plain system control, with no framework object behind it, at pixel coordinates inside
// the parent. A window made this way starts with the system font, so the game's font is sent to
// it; if creation fails, the control is simply absent.
void place(ktCWindow* parent, int id, const char* className, DWORD style, const char* text, int x, int y, int w, int h)
{
    HWND control = CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent->hwnd,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), theApp.instance, nullptr);
    if (control) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(gameFont(kRegular12)), FALSE);
}

// Returns the text after the last dot, without the dot. A dot in a folder name does not count: in
// "C:\a.b\save" the dot is at 4 and the last separator at 6, so the result is empty, while
// "C:\a.b\save.gn3" gives "gn3".
std::string extensionOf(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return path.substr(dot + 1);
}

void buildPanel(HWND panel)
{
    SetWindowPos(panel, nullptr, 0, 0, kPanelWidth, kPanelHeight, SWP_NOMOVE | SWP_NOZORDER);
    HWND dialog = GetParent(panel);
    // The dialog is widened when it is narrower than the panel, which would otherwise be cut off
    // at the right; a wider dialog keeps its size.
    RECT frame{};
    GetWindowRect(dialog, &frame);
    if (frame.right - frame.left < kPanelWidth)
        SetWindowPos(dialog, nullptr, 0, 0, kPanelWidth, frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER);
    // The panel is not a framework window: the controls' objects need one
    // as their parent.
    panelWindow = new ktCWindowRef(panel);
    place(panelWindow, IDC_SP_NAME, "Static", SS_LEFT, "マップ名：", 8, 0, 300, 12);
    panelPreview = new VNQCMapPreviewButton(panelWindow, IDC_SP_PREVIEW, 8, 16);
    // The source points straight into the open state, so later previews need no new assignment.
    // This holds because the constructor sizes hexes once and showSavePreview overwrites the
    // records without resizing the vector.
    if (openState)
        panelPreview->source = {&openState->header, reinterpret_cast<const uint8_t*>(openState->hexes.data()),
                                openState->hexes.size()};
    place(panelWindow, IDC_SP_VIEW_LABEL, "Static", SS_RIGHT, "表示切替：", 157, 16, 60, 12);
    // WS_GROUP on the first radio button alone puts both in one group, so choosing one clears the
    // other without code here.
    place(panelWindow, IDC_SP_VIEW_PICTURE, "Button", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, "ｲﾒｰｼﾞ", 217, 16, 48, 12);
    place(panelWindow, IDC_SP_VIEW_BUILDINGS, "Button", BS_AUTORADIOBUTTON, "建物", 217, 31, 48, 12);
    CheckRadioButton(panel, IDC_SP_VIEW_PICTURE, IDC_SP_VIEW_BUILDINGS, IDC_SP_VIEW_PICTURE);
    place(panelWindow, IDC_SP_DIFFICULTY_LABEL, "Static", SS_RIGHT, "難易度：", 157, 46, 60, 12);
    place(panelWindow, IDC_SP_DIFFICULTY, "Static", SS_LEFT, "", 217, 46, 60, 12);
    place(panelWindow, IDC_SP_TURNS_LABEL, "Static", SS_RIGHT, "ﾀｰﾝ制限：", 157, 60, 60, 12);
    place(panelWindow, IDC_SP_TURNS, "Static", SS_LEFT, "", 217, 60, 60, 12);
    place(panelWindow, IDC_SP_INFO_LABEL, "Static", SS_LEFT, "ファイル情報：", 157, 94, 84, 12);
    place(panelWindow, IDC_SP_INFO, "Edit", ES_READONLY | ES_MULTILINE | WS_BORDER, "", 157, 108, 103, 52);
    place(panelWindow, IDC_SP_SIZE, "Static", SS_LEFT, "サイズ：", 293, 16, 96, 12);
    place(panelWindow, IDC_SP_BUILDINGS_LABEL, "Static", SS_LEFT, "建物数：", 293, 40, 48, 12);
    panelTable = new VNQCBuildingCountTable(panelWindow, IDC_SP_BUILDINGS, 293, 54);
    panelTable->source = panelPreview->source;
    // Polls the cancel request every 100 ms, because the dialog runs its own message loop inside
    // GetSaveFileNameA.
    SetTimer(panel, kCancelWatchTimer, 100, nullptr);
}

}  // namespace

// The hook reads this value and leaves it as it is. Whoever sets it to 1 must also put it back to
// 0, or the next save question would cancel itself at its first timer tick.
std::atomic<int>& saveDialogCancelRequest()
{
    static std::atomic<int> request{0};
    return request;
}

// Simple play previews nothing. Otherwise the extension must be in the list of the current mode,
// letter case aside: "A.GN3" is previewed in normal play but not in strategic play, which wants
// "sgn3".
bool isPreviewedSaveName(const std::string& path, int playMode)
{
    const std::string extension = extensionOf(path);
    if (playMode == PlaySimple) return false;
    // Both lists need the same number of entries: the conditional in the loop picks one array by
    // reference, and arrays of different lengths would decay to pointers that cannot be looped
    // over.
    const char* const normal[] = {"gn3", "gs3", "ns3", "gc3"};
    const char* const strategic[] = {"sgn3", "sgs3", "sns3", "sgc3"};
    for (const char* e : playMode == PlayStrategic ? strategic : normal)
        if (lstrcmpiA(extension.c_str(), e) == 0) return true;
    return false;
}

// The extension is settled first, since description and pattern are built from it: a strategic
// network game gives "sns3" and "*.sns3". Without a game the result falls back to "ns3" for
// network and "gn3" otherwise.
SaveFilter saveFilterFor(bool network)
{
    SaveFilter filter;
    VNQCGame* game = theGame();
    const bool strategic = game && game->playMode() == PlayStrategic;
    if (network) {
        filter.title = "ﾈｯﾄﾜｰｸｹﾞｰﾑを保存";
        filter.extension = strategic ? "sns3" : "ns3";
        filter.description = "Varnokｸｫｰﾗﾝﾄ3.0ﾈｯﾄﾜｰｸ(*." + filter.extension + ")";
    } else {
        filter.title = "名前を付けてｹﾞｰﾑを保存";
        filter.extension = game ? game->saveFileExtension(static_cast<int>(game->gameKind())) : "gn3";
        filter.description = std::string("Varnokｸｫｰﾗﾝﾄ3.0") + (game && game->isSimplePlay() ? "ｼﾝﾌﾟﾙﾓｰﾄﾞ" : "") +
                             "(*." + filter.extension + ")";
    }
    filter.pattern = "*." + filter.extension;
    return filter;
}

VNQCSaveDialogState::VNQCSaveDialogState()
{
    // The full map capacity is allocated at once, so the panel's pointers into the records stay
    // valid for whatever map size is previewed.
    hexes.assign(Scenario::kMaxHexes, ScenarioHexRecord{});
    if (VNQCGame* game = theGame()) game->setInputFlag(0);
    openState = this;
}

VNQCSaveDialogState::~VNQCSaveDialogState()
{
    // Only the state that is still published withdraws itself; a newer one's pointer is left
    // alone.
    if (openState == this) openState = nullptr;
    if (VNQCGame* game = theGame()) game->setInputFlag(1);
}

bool VNQCSaveDialogState::askSavePath(ktCWindow* owner, const std::string& initialFolder, bool network,
                                      const char* initialName)
{
    char file[MAX_PATH] = {};
    if (initialName) std::snprintf(file, sizeof file, "%s", initialName);
    const SaveFilter filter = saveFilterFor(network);
    // Description and pattern, each terminated, and the list's end.
    std::string filterText = filter.description;
    // The terminators are appended as single characters because a string literal would stop at its
    // first null. The result is description, null, pattern, null, null, and the string must live
    // until the dialog returns.
    filterText += '\0';
    filterText += filter.pattern;
    filterText += '\0';
    filterText += '\0';
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner ? owner->hwnd : nullptr;
    dialog.hInstance = theApp.instance;
    dialog.lpstrFilter = filterText.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file;
    dialog.nMaxFile = sizeof file;
    dialog.lpstrInitialDir = initialFolder.c_str();
    dialog.lpstrTitle = filter.title.c_str();
    // The hook and template flags put the panel into the Explorer-style dialog as a child window.
    // The system's own overwrite prompt is not requested, as the question is asked below with the
    // game's message box.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE | OFN_ENABLEHOOK |
                   OFN_ENABLETEMPLATE;
    dialog.lpTemplateName = MAKEINTRESOURCEA(IDD_SAVE_PANEL);
    dialog.lpfnHook = saveDialogHook;
    dialog.lpstrDefExt = filter.extension.c_str();
    // Blocks until the dialog closes, with the hook running meanwhile. Cancelling, a dialog error
    // and a declined overwrite all return false before path and folder are touched.
    if (!GetSaveFileNameA(&dialog)) return false;
    const std::string chosen = file;
    if (GetFileAttributesA(chosen.c_str()) != INVALID_FILE_ATTRIBUTES &&
        showMessageBox(owner, "同じ名前のファイルが存在しています。\n上書きしますか？", "確認", MB_YESNO) != IDYES)
        return false;
    path = chosen;
    // nFileOffset is where the file name begins, so the folder keeps its trailing separator:
    // "C:\save\a.gn3" has offset 8 and gives "C:\save\".
    folder = chosen.substr(0, std::min<size_t>(dialog.nFileOffset, chosen.size()));
    return true;
}

// Returns the panel to its state without a file. The name and size fields keep their captions
// because caption and value share one control.
void clearSavePreview(HWND panel)
{
    SetDlgItemTextA(panel, IDC_SP_NAME, "マップ名：");
    SetDlgItemTextA(panel, IDC_SP_TURNS, "");
    SetDlgItemTextA(panel, IDC_SP_DIFFICULTY, "");
    SetDlgItemTextA(panel, IDC_SP_SIZE, "サイズ：");
    SetDlgItemTextA(panel, IDC_SP_INFO, "");
    if (panelPreview) {
        panelPreview->validPreview = 0;
        panelPreview->clear();
        InvalidateRect(panelPreview->hwnd, nullptr, TRUE);
    }
    if (panelTable) {
        panelTable->clearCounts();
        InvalidateRect(panelTable->hwnd, nullptr, TRUE);
    }
}

void showSavePreview(HWND panel, const std::string& path)
{
    VNQCGame* game = theGame();
    if (!game || !openState) return;
    GameProgress progress{};
    std::vector<PreviewHex> previewHexes;
    SavePreview preview;
    // The header is read directly into the state, where the panel's controls look for it; the
    // hexes go through a local vector first.
    preview.header = &openState->header;
    preview.progress = &progress;
    preview.hexes = &previewHexes;
    // Blank records first, or a smaller map would leave the tail of the previously selected one
    // behind it.
    std::fill(openState->hexes.begin(), openState->hexes.end(), ScenarioHexRecord{});
    if (!game->readSavePreview(path, preview)) {
        clearSavePreview(panel);
        return;
    }
    // The smaller count bounds the copy on both sides. The records are copied as raw bytes, so
    // PreviewHex must keep the layout of ScenarioHexRecord.
    const size_t n = std::min(previewHexes.size(), openState->hexes.size());
    std::memcpy(openState->hexes.data(), previewHexes.data(), n * sizeof(ScenarioHexRecord));
    const ScenarioHeader& h = openState->header;
    char line[128];
    // A name that fills its field has no terminator, so strnlen limits how much is printed.
    std::snprintf(line, sizeof line, "マップ名：%.*s", static_cast<int>(strnlen(h.mapName, sizeof h.mapName)), h.mapName);
    SetDlgItemTextA(panel, IDC_SP_NAME, line);
    SetDlgItemTextA(panel, IDC_SP_INFO, saveFileInformation(path, progress).c_str());
    SetDlgItemTextA(panel, IDC_SP_DIFFICULTY, starRatingText(h.difficulty));
    std::snprintf(line, sizeof line, "%d", h.turnLimit);
    SetDlgItemTextA(panel, IDC_SP_TURNS, line);
    std::snprintf(line, sizeof line, "サイズ：%dx%d", h.width, h.height);
    SetDlgItemTextA(panel, IDC_SP_SIZE, line);
    // Drawing comes last, since both controls draw from the state's header and hexes filled above.
    if (panelPreview) {
        panelPreview->validPreview = 1;
        panelPreview->drawPreview();
        InvalidateRect(panelPreview->hwnd, nullptr, TRUE);
    }
    if (panelTable) {
        panelTable->drawCounts();
        InvalidateRect(panelTable->hwnd, nullptr, TRUE);
    }
}

// The panel is a child of the real dialog, so whatever concerns the file list or closing goes to
// GetParent(panel). Returning 0 leaves a message to the default handling.
UINT_PTR CALLBACK saveDialogHook(HWND panel, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        buildPanel(panel);
        return TRUE;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<OFNOTIFYA*>(lParam);
        if (header && header->hdr.code == CDN_SELCHANGE) {
            char path[MAX_PATH] = {};
            SendMessageA(GetParent(panel), CDM_GETFILEPATH, sizeof path, reinterpret_cast<LPARAM>(path));
            VNQCGame* game = theGame();
            // A selected folder, a name without a file or a failed path query, which leaves the
            // buffer empty, clears the panel instead of keeping the last preview.
            const DWORD attributes = GetFileAttributesA(path);
            if (game && attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                isPreviewedSaveName(path, game->playMode())) {
                showSavePreview(panel, path);
            } else {
                clearSavePreview(panel);
            }
        }
        return 0;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        // The buttons switch their own marks; what remains is to redraw the thumbnail in the new
        // view from the records already loaded.
        if ((id == IDC_SP_VIEW_PICTURE || id == IDC_SP_VIEW_BUILDINGS) && panelPreview) {
            panelPreview->viewMode = id == IDC_SP_VIEW_BUILDINGS ? 1 : 0;
            panelPreview->drawPreview();
            InvalidateRect(panelPreview->hwnd, nullptr, TRUE);
        }
        return 0;
    }
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (item && item->CtlID == IDC_SP_PREVIEW && panelPreview) {
            panelPreview->onDrawItem(item);
            return TRUE;
        }
        if (item && item->CtlID == IDC_SP_BUILDINGS && panelTable) {
            panelTable->onDrawItem(item);
            return TRUE;
        }
        return 0;
    }
    case WM_TIMER:
        if (wParam == kCancelWatchTimer) {
            // Acts as a click on Cancel, so GetSaveFileNameA returns as for a user's cancel. It is
            // posted so that the hook returns before the dialog starts to close.
            if (saveDialogCancelRequest().load() == 1)
                PostMessageA(GetParent(panel), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return TRUE;
        }
        return 0;
    case WM_DESTROY:
        KillTimer(panel, kCancelWatchTimer);
        // The controls' objects delete themselves with their windows.
        panelPreview = nullptr;
        panelTable = nullptr;
        // The wrapper made in buildPanel belongs to this code and is deleted here, after the
        // pointers to the controls have been dropped.
        if (panelWindow) {
            delete panelWindow;
            panelWindow = nullptr;
        }
        return 0;
    default:
        return 0;
    }
}
