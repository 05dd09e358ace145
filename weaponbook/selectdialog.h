// The modeless tool window in which the user picks the entry to show: rows
// of kind icon, type name and name, a filter by unit-type code and two
// sortable column heads; a double-click asks the frame to show the entry.
#pragma once

#include "game/shell/dialogbase.h"

#include <memory>
#include <vector>

class ktCBitmap;
class VNQCWeaponSelectDialog;

// The list box's object: its rows are drawn by the dialog.
class VNQCWeaponListBox : public ktCWindowRef {
public:
    VNQCWeaponListBox(HWND list, VNQCWeaponSelectDialog* owner) : ktCWindowRef(list), dialog(owner) {}
    void onDrawItem(DRAWITEMSTRUCT* item) override;
    VNQCWeaponSelectDialog* dialog;
};

enum BookSelectControl : int {
    kSelectList = 1000,
    kSelectFilter = 1001,
    kSelectByKind = 1002,
    kSelectByName = 1003,
};

// Entry orders: a before b.
bool compareEntriesByKind(int a, int b);
bool compareEntriesByName(int a, int b);

class VNQCWeaponSelectDialog : public VNQCModelessDialog {
public:
    explicit VNQCWeaponSelectDialog(ktCWindow* frame);
    ~VNQCWeaponSelectDialog() override;

    int onInitDialog() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;
    void fillTypeFilter();
    void fillList();
    // clickForm: a click on the head; otherwise a re-sort in the current order.
    void sortBy(int buttonId, bool clickForm);
    void drawRow(DRAWITEMSTRUCT* item);

    ktCWindow* frame;
    int chosen = -1;
    std::vector<int> visibleEntries;
    std::unique_ptr<ktCBitmap> rowBitmap;
    BYTE descending = 0;
    int nonClientWidth = 0;
    int nonClientHeight = 0;
    HBRUSH listBrush = nullptr;
    std::unique_ptr<VNQCWeaponListBox> listBox;

private:
    void requestClose();
    bool pressed(int buttonId) const;
    void repaintList();
};
