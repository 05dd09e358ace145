// The production-type editor's list of the 100 user production types, one
// summary row each (name, counted unit types in all and per layer, cost).
// From it a slot is edited, duplicated from another type, deleted, written
// out as a weapon list, or read from and written to a production-type file
// (".upd"). Every change goes to the game object and its file at once.
#pragma once

#include "framework/bitmap.h"
#include "framework/dialog.h"

#include <memory>
#include <string>
#include <vector>

struct ProductionType;
class VNQCMasterData;

// The one-line summary of a production type (in memory only).
struct ProductTypeSummary {
    char name[34] = {};
    int total = 0;
    int perLayer[6] = {};
    int cost = 0;
};

// Counts the unit types a country using the type may build: those that
// exist and are available; of a transform pair only the form with the
// larger normal move counts (with equal moves the one with the lower id).
ProductTypeSummary summarizeProductionType(const ProductionType* type, const VNQCMasterData& data);

// The weapon list of a production type: "code name,unit-type name" for
// every available member in id order, leaving out a form whose transform
// target has a lower id.
std::vector<std::string> productionWeaponListLines(const ProductionType& type, const VNQCMasterData& data);

class VNQCProductListWindow : public ktCDialog {
public:
    static constexpr int kTemplate = 130;
    static constexpr int kRows = 100;
    static constexpr int kClientWidth = 500, kClientHeight = 480;
    static constexpr int kRowWidth = 468, kRowHeight = 20;
    static constexpr const char* kPlacementName = "ProductList";
    enum Mode { ModeEdit = 0, ModeImport = 1, ModeExport = 2 };
    enum Item {
        ItemClose = 1000, ItemMain = 1001, ItemList = 1002, ItemDelete = 1010, ItemDuplicate = 1026,
        ItemTextExport = 1027
    };

    // run(): 1 after the close button, 0 after a close request or a right click.
    VNQCProductListWindow(ktCWindow* owner, int mode);
    ~VNQCProductListWindow() override;

    int mode() const { return mode_; }
    int currentRow() const { return row_; }
    const ProductTypeSummary& summary(int row) const { return rows_[row]; }
    bool hasBackground() const { return background_ != nullptr; }

    // What follows a file dialog's OK (the dialogs themselves only choose
    // the path): the import into, the export and the text export of the
    // current row. Each asks its own questions first.
    void importFrom(const std::string& path);
    void exportTo(const std::string& path);
    void writeWeaponList(const std::string& path);

    int onInitDialog() override;
    int onCommand(WindowMessage& m, int id, int code) override;
    int onMessage(WindowMessage& m) override;

private:
    void fillRow(int row);
    void refreshRow(int row);
    void updateEnabling();
    void drawRow(DRAWITEMSTRUCT* item);
    void paintFace(HDC dc, const RECT* only);
    void mainAction();
    void editRow();
    void importWithDialog();
    void importChosen(const std::string& path);
    void exportWithDialog();
    void textExportWithDialog();
    void deleteRow();
    void duplicateRow();
    bool rowFilled() const { return rows_[row_].name[0] != 0; }

    int mode_;
    int row_ = 0;
    std::unique_ptr<ktCBitmap> background_;
    std::unique_ptr<ktCBitmap> strip_;
    std::vector<ProductTypeSummary> rows_;
};

// The duplicate's choice of the source: every named standard type, then
// every named user type; run() 1 with chosen() the production-type number.
class VNQCProductSourceDialog : public ktCDialog {
public:
    static constexpr int kTemplate = 146;
    enum Item { ItemText = 1004, ItemOk = 1018, ItemCancel = 1019, ItemList = 1028 };
    explicit VNQCProductSourceDialog(ktCWindow* owner);
    int chosen() const { return chosen_; }

    int onInitDialog() override;
    int onCommand(WindowMessage& m, int id, int code) override;

private:
    ktCWindow* owner_;
    int chosen_ = 0;
};

// The production-type menu's commands: mode 0 edit, 1 import, 2 export.
// The window opens only while no other editor holds the editing mutex
// (else a notice; false); the mutex is held while it runs.
constexpr const char* kProductEditMutex = "VNQ300_PRODUCT_EDIT";
bool runProductionTypeEditor(ktCWindow* mainWindow, int mode);
