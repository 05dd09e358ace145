/*
 * Shows the user production types in a list window, one row per user slot, and edits, deletes,
 * duplicates, imports, exports or writes them out as text. runProductionTypeEditor runs the window
 * while a named mutex keeps a second editor out. Rows are painted from rows_, a summary taken from
 * each slot, and not from the banks, so an action that changes a slot must call refreshRow
 * afterwards. The selected row row_ stands for slot kUserFirst + row_, on which the actions work.
 * The mode decides which buttons exist and what the main action does. Duplicating asks
 * VNQCProductSourceDialog for a source slot number and copies that slot into the selected empty
 * row.
 */
#include "game/editors/productlistwindow.h"

#include "framework/dc.h"
#include "framework/file.h"
#include "framework/settings.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/productiontype.h"
#include "game/data/sjistext.h"
#include "game/data/vocabulary.h"
#include "game/editors/dialogcontrols.h"
#include "game/editors/labelledbuttons.h"
#include "game/editors/producteditwindow.h"
#include "game/shell/bitmapbutton.h"
#include "game/shell/filehook.h"
#include "game/shell/messagebox.h"
#include "game/shell/windowhelpers.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kFont12 = 8;
// The high byte 0x02 marks a palette-relative RGB value, the same form the PALETTERGB macro makes.
constexpr COLORREF kWhite = 0x02000000 | RGB(255, 255, 255);
constexpr COLORREF kHeading = 0x02000000 | RGB(255, 230, 150);
constexpr int kUserFirst = VNQCProductionBanks::userSlotFirst;
constexpr const char* kSettingFolder = "UserProductPath";
// Pairs of shown text and pattern, each ended by a NUL. The literal's own terminator is the second
// NUL that ends the whole list, so the text must not pass through anything that stops at the first
// one.
constexpr const char* kUpdFilter = "ユーザ定義生産タイプ(*.upd)\0*.upd\0";
constexpr const char* kOverwriteFile = "同じ名前のファイルが存在しています。\n上書きしますか？";

// Where an unselected row's face and a selected row's face lie.
constexpr RECT kRowStrip{8, 36, 476, 56};
// A selected row is put together from two pictures: 464 pixels from the button strip and 4 (472 to
// 476) from the background, together the 468 of kRowStrip.
constexpr RECT kSelectedFace{0, 280, 464, 300};
constexpr RECT kSelectedEnd{472, 36, 476, 56};
// The left edges of the seven counts (all, layers 0-5).
constexpr int kCountLefts[7] = {125, 169, 209, 249, 289, 329, 369};

// Takes null, so callers can pass the result of unitType(i) unchecked; an enabled value other than
// 1 also counts as not available.
bool available(const UnitTypeRecord* type) { return type && type->enabled == 1; }

std::string dataFolder()
{
    std::string folder;
    makeDataPath(folder, "data", DataFolderProgram);
    return folder;
}

std::string userProductFolder()
{
    std::string folder;
    ktCProfile(kEnvironmentSection, kSettingFolder).readString(folder);
    // An empty setting means the data folder.
    return folder.empty() ? dataFolder() : folder;
}

// The folder part of a path, with its trailing backslash (a trail byte
// 0x5C of a double-byte character is no separator).
std::string folderOf(const std::string& path)
{
    // A bare file name gives an empty string; stored as the folder setting, that leads
    // userProductFolder back to the data folder.
    const int cut = lastBackslashIndex(path.c_str());
    return cut < 0 ? std::string() : path.substr(0, static_cast<size_t>(cut) + 1);
}

}  // namespace

// Walks all unit ids and adds up those the type has and the master data enables. A null type gives
// the empty summary, so fillRow can hand over a slot without checking it.
ProductTypeSummary summarizeProductionType(const ProductionType* type, const VNQCMasterData& data)
{
    ProductTypeSummary s;
    if (!type) return s;
    // The size comes from the summary's field, so type->name must be at least that long. A name
    // that fills the field loses its last byte to the terminator.
    std::memcpy(s.name, type->name, sizeof s.name);
    s.name[sizeof s.name - 1] = 0;
    for (int i = 0; i < productionUnitIdCount; ++i) {
        if (!type->has(i)) continue;
        const UnitTypeRecord* unit = data.unitType(i);
        if (!available(unit)) continue;
        // A unit and its transform target are one purchase in two forms, so only one of them is
        // counted: the one with the greater normalMove in its first pack, or the lower id when
        // both are equal. With unit 10 at move 5 and its target 20 at move 8, unit 10 is passed
        // over; if 20 points back to 10, it is counted, since 8 is not below 5.
        if (unit->hasTransformTarget()) {
            const UnitTypeRecord* target = data.unitType(unit->transformTargetId());
            if (target) {
                const int own = unit->packs[0].normalMove, other = target->packs[0].normalMove;
                if (own < other) continue;
                if (own == other && unit->transformTargetId() < i) continue;
            }
        }
        ++s.total;
        const int layer = unit->layer();
        // A unit with a layer outside 0 to 5 still counts in the total and the cost, so the six
        // layer counts may add up to less than the total.
        if (layer >= 0 && layer < 6) ++s.perLayer[layer];
        // The cost is that of one full formation of each counted unit: a formation of 10 at price
        // 50 adds 500.
        s.cost += unit->formationSize * unit->price;
    }
    return s;
}

// Gives one "type name,unit name" line per unit, in id order and without line ends;
// writeWeaponList adds those.
std::vector<std::string> productionWeaponListLines(const ProductionType& type, const VNQCMasterData& data)
{
    std::vector<std::string> lines;
    for (int i = 0; i < productionUnitIdCount; ++i) {
        if (!type.has(i)) continue;
        const UnitTypeRecord* unit = data.unitType(i);
        if (!available(unit)) continue;
        // Of a transform pair the lower id is kept, with no look at the moves as in
        // summarizeProductionType. If 10 and 20 point at each other, 20 is dropped here even when
        // the summary counts 20.
        if (unit->hasTransformTarget() && unit->transformTargetId() < i) continue;
        lines.push_back(std::string(unitTypeName(unit->code)) + "," + fieldText(unit->name, sizeof unit->name));
    }
    return lines;
}

// ---- The list window ----

VNQCProductListWindow::VNQCProductListWindow(ktCWindow* owner, int mode)
    : ktCDialog(MAKEINTRESOURCEA(kTemplate), owner, nullptr), mode_(mode), rows_(kRows)
{
    habits.declarePictureWindow([this](HDC dc, const RECT* only) { paintFace(dc, only); }, [this] { end(0); });
    habits.closeOnChildRightClick = true;
    habits.placementName = kPlacementName;
    // A missing picture leaves it and the ones after it empty.
    background_ = loadEditorPicture("slot_type.bmp");
    if (background_) strip_ = loadEditorPicture("Q3-edit_btn.bmp");
    // fillRow and not refreshRow, because there is no list window to repaint yet; the summaries
    // are ready before the first row is drawn.
    for (int r = 0; r < kRows; ++r) fillRow(r);
}

VNQCProductListWindow::~VNQCProductListWindow() = default;

void VNQCProductListWindow::fillRow(int row)
{
    VNQCGame* game = theGame();
    // Without a game the row gets an empty summary, which drawRow shows as dashes.
    rows_[row] = game ? summarizeProductionType(game->productionBanks().slot(kUserFirst + row), game->masterData())
                      : ProductTypeSummary{};
}

// To be called after the slot behind the row has changed. The summary is renewed first, since both
// the repaint and the button states depend on it.
void VNQCProductListWindow::refreshRow(int row)
{
    fillRow(row);
    if (HWND list = GetDlgItem(hwnd, ItemList)) InvalidateRect(list, nullptr, FALSE);
    updateEnabling();
}

int VNQCProductListWindow::onInitDialog()
{
    static const char* const kTitles[3] = {"生産タイプ一覧(編集)", "生産タイプ一覧(読込)", "生産タイプ一覧(書出)"};
    // A mode outside 0 to 2 takes the first title instead of reading past the array.
    SetWindowTextA(hwnd, kTitles[mode_ >= 0 && mode_ <= 2 ? mode_ : 0]);
    // The size has to be set before centring, and the rectangle is read back only after it, so
    // that the move into the work area starts from the centred place.
    setClientSize(hwnd, kClientWidth, kClientHeight);
    centreOverOwner(hwnd, parent ? parent->hwnd : nullptr);
    RECT r{};
    GetWindowRect(hwnd, &r);
    moveIntoWorkArea(r.left, r.top, r.right - r.left, r.bottom - r.top, false, 1);
    restorePlacement(kPlacementName, false, true);

    auto* list = new VNQCBackdropListBox(this, ItemList,
                                         WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_OWNERDRAWFIXED |
                                             LBS_NOINTEGRALHEIGHT,
                                         [this](DRAWITEMSTRUCT* item) { drawRow(item); });
    if (list->createAt(ControlPlace{8, 36, 484, 400})) {
        SendMessageA(list->hwnd, LB_SETITEMHEIGHT, 0, kRowHeight);
        // The list is owner-drawn without LBS_HASSTRINGS, so the number passed in place of a
        // string is stored as the item data, where drawRow finds it. Without LBS_SORT the list
        // index equals the row too, which onCommand relies on.
        for (int row = 0; row < kRows; ++row) SendMessageA(list->hwnd, LB_ADDSTRING, 0, row);
        // LB_SETCURSEL sends no LBN_SELCHANGE, so the button states are set by the updateEnabling
        // call at the end.
        SendMessageA(list->hwnd, LB_SETCURSEL, 0, 0);
    } else {
        // Deleted by hand only when its window could not be made.
        delete list;
    }
    if (mode_ == ModeEdit) {
        new VNQCLabelledButton<VNQCEditButton96x24>(this, 0, ItemTextExport, 8, 448, "リスト出力");
        new VNQCLabelledButton<VNQCEditButton72x24B>(this, 1, ItemDuplicate, 136, 448, "複製");
        new VNQCLabelledButton<VNQCEditButton72x24>(this, 0, ItemMain, 224, 448, "編集");
        new VNQCLabelledButton<VNQCEditButton72x24>(this, 1, ItemDelete, 312, 448, "削除");
    } else {
        new VNQCLabelledButton<VNQCEditButton72x24>(this, mode_ == ModeImport ? 3 : 4, ItemMain, 312, 448,
                                                    mode_ == ModeImport ? "読込" : "書出");
    }
    new VNQCLabelledButton<VNQCEditButton72x24>(this, 2, ItemClose, 400, 448, "閉じる");
    updateEnabling();
    return TRUE;
}

void VNQCProductListWindow::updateEnabling()
{
    const bool filled = rowFilled();
    if (mode_ == ModeEdit) {
        enableControl(GetDlgItem(hwnd, ItemDelete), filled);
        enableControl(GetDlgItem(hwnd, ItemTextExport), filled);
        // The copy lands in the selected row itself, so duplicating needs an empty row, the
        // reverse of deleting and text output.
        enableControl(GetDlgItem(hwnd, ItemDuplicate), !filled);
        enableControl(GetDlgItem(hwnd, ItemMain), true);
    } else {
        // Import may target an empty or a filled row, the latter after a question; export needs
        // something to write.
        enableControl(GetDlgItem(hwnd, ItemMain), mode_ == ModeImport || filled);
    }
}

void VNQCProductListWindow::drawRow(DRAWITEMSTRUCT* item)
{
    // Windows sends item -1 when the list has the focus but no item to draw.
    if (item->itemID == static_cast<UINT>(-1)) return;
    const int row = static_cast<int>(item->itemData);
    if (row < 0 || row >= kRows) return;
    // Everything is drawn in row coordinates starting at 0, 0; present puts the result at the
    // item's place in the list.
    VNQCRowCanvas canvas(item->hDC, kRowWidth, kRowHeight);
    HDC dc = canvas.dc();
    ktCDC compose(dc);
    // The black ground stays visible where a picture could not be loaded.
    compose.fillRect(0, 0, kRowWidth, kRowHeight, RGB(0, 0, 0));
    if (item->itemState & ODS_SELECTED) {
        if (strip_) compose.drawBitmap(0, 0, strip_->handle(), kSelectedFace);
        if (background_) compose.drawBitmap(464, 0, background_->handle(), kSelectedEnd);
    } else if (background_) {
        compose.drawBitmap(0, 0, background_->handle(), kRowStrip);
    }
    const ProductTypeSummary& s = rows_[row];
    // The name alone decides whether a row shows as empty, whatever its counts are.
    const bool empty = s.name[0] == 0;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kWhite);
    HGDIOBJ oldFont = SelectObject(dc, editorFont(kFont12));
    const UINT flags = DT_SINGLELINE | DT_NOPREFIX | DT_TOP | DT_LEFT;
    RECT r{8, 4, 92, 16};
    DrawTextA(dc, empty ? "--------------------------------" : s.name, -1, &r, flags);
    for (int k = 0; k < 7; ++k) {
        // Column 0 is the total, columns 1 to 6 are layers 0 to 5.
        const int value = k == 0 ? s.total : s.perLayer[k - 1];
        const std::string text = empty ? "----" : formatText("%4d", value);
        r = {kCountLefts[k], 4, kCountLefts[k] + 24, 16};
        DrawTextA(dc, text.c_str(), -1, &r, flags);
    }
    r = {408, 4, 456, 16};
    DrawTextA(dc, empty ? "--------" : formatText("%8d", s.cost).c_str(), -1, &r, flags);
    SelectObject(dc, oldFont);
    canvas.present(item->rcItem.left, item->rcItem.top);
}

void VNQCProductListWindow::paintFace(HDC target, const RECT* only)
{
    drawWindowPicture(target, background_.get(), only, kClientWidth, kClientHeight, RGB(32, 32, 40));
    // The title and the column heads over the picture's heading band.
    const int oldMode = SetBkMode(target, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(target, kWhite);
    HGDIOBJ oldFont = SelectObject(target, editorFont(kFont12));
    const UINT flags = DT_SINGLELINE | DT_NOPREFIX | DT_TOP | DT_LEFT;
    char title[64] = {};
    // The title is read from the window's caption, so the text set in onInitDialog is also the one
    // painted here.
    GetWindowTextA(hwnd, title, sizeof title);
    RECT r{12, 5, 300, 17};
    DrawTextA(target, title, -1, &r, flags);
    SetTextColor(target, kHeading);
    static const char* const kHeads[7] = {"総数", "超高", "高空", "低空", "地上", "海上", "海中"};
    r = {16, 19, 120, 31};
    DrawTextA(target, "名前", -1, &r, flags);
    for (int k = 0; k < 7; ++k) {
        // kCountLefts holds row coordinates and the list starts at x 8 in the window, so each head
        // moves right by 8: the total's 125 becomes 133.
        r = {8 + kCountLefts[k], 19, 8 + kCountLefts[k] + 40, 31};
        DrawTextA(target, kHeads[k], -1, &r, flags);
    }
    r = {8 + 424, 19, 8 + 470, 31};
    DrawTextA(target, "コスト", -1, &r, flags);
    // The device context belongs to the caller, so font, colour and background mode are put back
    // as they were.
    SelectObject(target, oldFont);
    SetTextColor(target, oldColour);
    SetBkMode(target, oldMode);
}

// Reached from the main button and from a double click on a row.
void VNQCProductListWindow::mainAction()
{
    switch (mode_) {
    case ModeEdit: editRow(); break;
    case ModeImport: importWithDialog(); break;
    case ModeExport:
        // A double click gets here even while the button is disabled, so the row is checked again.
        if (rowFilled()) exportWithDialog();
        break;
    default: break;
    }
}

void VNQCProductListWindow::editRow()
{
    VNQCProductEditWindow editor(this, row_);
    // An answer other than 1 leaves the row's summary as it is.
    if (editor.run() == 1) refreshRow(row_);
}

void VNQCProductListWindow::importWithDialog()
{
    VNQCGame* game = theGame();
    if (!game) return;
    if (rowFilled() && showMessageBox(this, "既存の生産タイプに上書きしますか？", "確認", MB_YESNO) != IDYES) return;
    char file[MAX_PATH] = {};
    if (!chooseFileName(hwnd, {"ユーザ定義生産タイプ読込", kUpdFilter, "upd", userProductFolder(), false, true}, file))
        return;
    // The question was asked before the file dialog.
    importChosen(file);
}

// For a path that is already known. importWithDialog asks the same overwrite question before its
// file dialog and goes on to importChosen directly, so that the user is asked once.
void VNQCProductListWindow::importFrom(const std::string& path)
{
    VNQCGame* game = theGame();
    if (!game) return;
    if (rowFilled() && showMessageBox(this, "既存の生産タイプに上書きしますか？", "確認", MB_YESNO) != IDYES) return;
    importChosen(path);
}

// Does the import without asking. The file's folder is remembered first, whatever the import then
// answers.
void VNQCProductListWindow::importChosen(const std::string& path)
{
    VNQCGame* game = theGame();
    if (!game) return;
    ktCProfile(kEnvironmentSection, kSettingFolder).writeString(folderOf(path).c_str());
    const int answer = game->importProductionType(path, kUserFirst + row_, hwnd);
    // Answer 0 brings the warning that the file is no user production type; 1 saves the user banks
    // and renews the row; other answers change nothing here.
    if (answer == 0) {
        showMessageBox(this, "選択されたファイルはユーザ定義生産タイプデータではありません。", "警告", MB_OK);
    } else if (answer == 1) {
        game->productionBanks().saveUser(hwnd);
        refreshRow(row_);
    }
}

void VNQCProductListWindow::exportWithDialog()
{
    char file[MAX_PATH] = {};
    // The type's name is the proposed file name. The buffer is zeroed and the copy stops one byte
    // short, so it stays terminated.
    std::strncpy(file, rows_[row_].name, sizeof file - 1);
    if (!chooseFileName(hwnd, {"ユーザ定義生産タイプ書出", kUpdFilter, "upd", userProductFolder(), true, false}, file))
        return;
    exportTo(file);
}

void VNQCProductListWindow::exportTo(const std::string& path)
{
    VNQCGame* game = theGame();
    if (!game || !rowFilled()) return;
    if (fileExists(path) && showMessageBox(this, kOverwriteFile, "確認", MB_YESNO) != IDYES) return;
    // Written only after the overwrite question, so a refused export leaves the remembered folder
    // alone.
    ktCProfile(kEnvironmentSection, kSettingFolder).writeString(folderOf(path).c_str());
    // The exporter shows its own failure; an old file is kept then.
    game->exportProductionType(path, kUserFirst + row_, hwnd);
}

void VNQCProductListWindow::textExportWithDialog()
{
    char file[MAX_PATH] = {};
    std::snprintf(file, sizeof file, "%s.txt", rows_[row_].name);
    // The folder setting is neither read nor written here.
    if (!chooseFileName(hwnd, {"兵器リストの出力", "ﾃｷｽﾄﾌｧｲﾙ(*.txt)\0*.txt\0", "txt", dataFolder(), true, false}, file))
        return;
    writeWeaponList(file);
}

void VNQCProductListWindow::writeWeaponList(const std::string& path)
{
    VNQCGame* game = theGame();
    if (!game || !rowFilled()) return;
    const ProductionType* type = game->productionBanks().slot(kUserFirst + row_);
    if (!type) return;
    if (fileExists(path) && showMessageBox(this, kOverwriteFile, "確認", MB_YESNO) != IDYES) return;
    // Binary mode, since the line ends are written out as CR LF; text mode would turn each into CR
    // CR LF.
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return;
    for (const std::string& line : productionWeaponListLines(*type, game->masterData())) {
        std::fwrite(line.data(), 1, line.size(), out);
        std::fwrite("\r\n", 1, 2, out);
    }
    std::fclose(out);
}

void VNQCProductListWindow::deleteRow()
{
    VNQCGame* game = theGame();
    if (!game || !rowFilled()) return;
    const std::string question = formatText("生産タイプ[ %s ]を削除しますか？", rows_[row_].name);
    // Only a clear yes deletes; closing or refusing the box leaves the slot untouched.
    if (showMessageBox(this, question.c_str(), "確認", MB_YESNO) != IDYES) return;
    game->productionBanks().deleteProductionType(kUserFirst + row_, hwnd);
    refreshRow(row_);
}

void VNQCProductListWindow::duplicateRow()
{
    VNQCGame* game = theGame();
    // A filled row is refused here as well, so a copy cannot replace an existing type.
    if (!game || rowFilled()) return;
    VNQCProductSourceDialog source(this);
    if (source.run() != 1) return;
    // chosen() is a slot number of the banks, standard or user, while the target is counted from
    // the first user slot.
    game->productionBanks().copyProductionType(source.chosen(), kUserFirst + row_, hwnd);
    refreshRow(row_);
}

int VNQCProductListWindow::onCommand(WindowMessage&, int id, int code)
{
    switch (id) {
    case ItemList:
        if (code == LBN_SELCHANGE) {
            const LRESULT at = SendMessageA(GetDlgItem(hwnd, ItemList), LB_GETCURSEL, 0, 0);
            // LB_GETCURSEL answers -1 when nothing is selected; row_ then keeps its last valid
            // value.
            if (at >= 0 && at < kRows) row_ = static_cast<int>(at);
            updateEnabling();
        } else if (code == LBN_DBLCLK) {
            mainAction();
        }
        return 1;
    case ItemMain: mainAction(); return 1;
    case ItemDelete:
        // The edit buttons are not created in the other modes; the check also stops a command that
        // arrives with such an id by another way.
        if (mode_ == ModeEdit) deleteRow();
        return 1;
    case ItemDuplicate:
        if (mode_ == ModeEdit) duplicateRow();
        return 1;
    case ItemTextExport:
        if (mode_ == ModeEdit && rowFilled()) textExportWithDialog();
        return 1;
    case ItemClose: end(1); return 1;
    case IDCANCEL: end(0); return 1;
    default: return 0;
    }
}

// Answers WM_CTLCOLORBTN with the hollow brush, so that the button ground is not filled over the
// window's picture. It is a stock object and must not be deleted. Other messages return 0 and go
// on as usual.
int VNQCProductListWindow::onMessage(WindowMessage& m)
{
    if (m.message != WM_CTLCOLORBTN) return 0;
    m.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    return 1;
}

// ---- The duplicate's source ----

VNQCProductSourceDialog::VNQCProductSourceDialog(ktCWindow* owner)
    : ktCDialog(MAKEINTRESOURCEA(kTemplate), owner, nullptr), owner_(owner)
{
    habits.close = [this] { end(0); };
    habits.closeOnRightClick = true;
    habits.keepInWorkArea = true;
}

int VNQCProductSourceDialog::onInitDialog()
{
    setClientSize(hwnd, 268, 246);
    centreOverOwner(hwnd, owner_ ? owner_->hwnd : nullptr);
    HFONT font = editorFont(kFont12);
    makeStatic(this, ItemText, "複製元となる生産タイプを選択してください。", 8, 8, 252, 12, 0, font);
    auto* list = new ktCControl("ListBox", this, ItemList,
                                WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT);
    if (list->createAt(ControlPlace{8, 24, 252, 184})) {
        SendMessageA(list->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        VNQCGame* game = theGame();
        if (game) {
            const VNQCProductionBanks& banks = game->productionBanks();
            // Nameless slots are left out, so a list index is not a slot number; the number
            // travels as item data. If slot 1 has no name, slot 2 stands at index 1 with item data
            // 2.
            auto add = [&](int number) {
                const ProductionType* type = banks.slot(number);
                if (!type || type->name[0] == 0) return;
                const std::string name = fieldText(type->name, sizeof type->name);
                const LRESULT at = SendMessageA(list->hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
                if (at >= 0) SendMessageA(list->hwnd, LB_SETITEMDATA, static_cast<WPARAM>(at), number);
            };
            // Bounded by the standard types present and by the slot limit, so the numbers stay
            // within the standard range; the user slots follow after them.
            for (int n = 0; n < static_cast<int>(banks.standard().size()) && n < VNQCProductionBanks::standardSlotLimit; ++n)
                add(n);
            for (int n = 0; n < VNQCProductionBanks::userSlotCount; ++n) add(kUserFirst + n);
        }
        SendMessageA(list->hwnd, LB_SETCURSEL, 0, 0);
    } else {
        delete list;
    }
    makeButton(this, ItemOk, "OK", 92, 216, 80, 22, BS_PUSHBUTTON, font);
    makeButton(this, ItemCancel, "CANCEL", 180, 216, 80, 22, BS_PUSHBUTTON, font);
    return TRUE;
}

int VNQCProductSourceDialog::onCommand(WindowMessage&, int id, int code)
{
    switch (id) {
    case ItemList:
        if (code == LBN_SELCHANGE) {
            HWND list = GetDlgItem(hwnd, ItemList);
            const LRESULT at = SendMessageA(list, LB_GETCURSEL, 0, 0);
            // Translates the list index back into the slot number stored by onInitDialog.
            if (at >= 0) chosen_ = static_cast<int>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
        } else if (code == LBN_DBLCLK) {
            // A double click counts as OK; its first click has already reported a changed
            // selection.
            end(1);
        }
        return 1;
    case IDOK:
    case ItemOk: end(1); return 1;
    case IDCANCEL:
    case ItemCancel: end(0); return 1;
    default: return 0;
    }
}

// Returns false only when another editor holds the name; the window's own answer is not passed on.
bool runProductionTypeEditor(ktCWindow* mainWindow, int mode)
{
    // Another editor of the production types holds the name while it runs.
    if (HANDLE other = OpenMutexA(SYNCHRONIZE, FALSE, kProductEditMutex)) {
        // Opening only tests that the name exists. The handle is closed at once, as keeping it
        // would hold the name alive after the other editor has ended.
        CloseHandle(other);
        // The box has no owner: the holder may be the map editor, another program.
        showMessageBox(nullptr, "生産タイプ編集は、ゲーム、マップエディタで同時に行うことは出来ません。", "注意", MB_OK);
        return false;
    }
    // The mutex is never owned or waited for; its existence is the signal. The inner block
    // destroys the window before the handle is closed, so the name lasts as long as the editor. If
    // it cannot be created, the editor still runs and there is nothing to close.
    HANDLE held = CreateMutexA(nullptr, FALSE, kProductEditMutex);
    {
        VNQCProductListWindow window(mainWindow, mode);
        window.run();
    }
    if (held) CloseHandle(held);
    return true;
}
