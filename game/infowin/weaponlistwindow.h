// The weapon list ("兵器一覧"): the unit types of one production type (or
// of all), filtered by altitude layer and sorted by one of four keys. The
// list, its production type, filter and key live in the game object, so
// they outlast the window and the weapon detail window pages through the
// same order. A double click asks the main window for the detail window
// (WMUS_OPEN_WEAPONINFO); a close request is WMUS_CLOSE_WEAPONLIST.
#pragma once

#include "framework/bitmap.h"
#include "framework/window.h"
#include "game/infowin/captionbutton.h"
#include "game/infowin/drawntext.h"
#include "game/infowin/infoscrollbar.h"
#include "game/infowin/infowindowmessages.h"

#include <memory>

class VNQCWeaponListWindow : public ktCWindow {
public:
    static constexpr const char* kClassName = "VNQC_WEAPONLISTWINDOW_CNAME";
    enum ControlId { ListId = 1000, FirstSortId = 1001, ProductionComboId = 1005, FirstLayerId = 1006 };
    // Beside WMUS_INFO_REFRESH and WMUS_INFO_REDRAW: the production types
    // were rebuilt, or the game they came from closed.
    static constexpr UINT kTypesRebuilt = WM_USER + 107;
    static constexpr UINT kGameClosed = WM_USER + 108;
    static constexpr int kListWidth = 408;
    // Item data of the combo for user production type k: numbers from 150
    // on name the user bank slots.
    static constexpr int kFirstUserNumber = 150;
    static constexpr int kStandardListed = 149;

    explicit VNQCWeaponListWindow(ktCWindow* mainWindow);
    ~VNQCWeaponListWindow() override;

    bool create() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;

    void fillProductionCombo(bool keepGame);
    void chooseSortKey(int key, bool initial);
    void toggleLayer(int layer);
    void rebuildFromCombo();
    void refillRows();

    VNQCWeaponListBox* listBox() const { return list_; }
    HWND productionCombo() const { return combo_; }
    bool sortLatched(int key) const;
    bool layerLatched(int layer) const;
    void setTextLog(VNQCTextLog* log) { log_ = log; }

private:
    void drawRow(DRAWITEMSTRUCT* item, int row);
    void onSizing(WPARAM edge, RECT& r) const;
    void post(UINT message, WPARAM wParam = 0);
    int scrollWidth() const { return GetSystemMetrics(SM_CXVSCROLL); }

    ktCWindow* main_;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    std::unique_ptr<ktCBitmap> rowBitmap_;
    HBRUSH listBrush_ = nullptr;
    HWND combo_ = nullptr;
    VNQCWeaponListBox* list_ = nullptr;
    VNQCCaptioned<VNQCWeaponListButton>* sorts_[4] = {};
    VNQCCaptioned<VNQCPanelButton30x20>* layers_[6] = {};
    VNQCTextLog* log_ = nullptr;
};

// The slot maker the program gives the main window.
ktCWindow* makeWeaponListWindow(ktCWindow* owner, ktCWindow*);
void installWeaponListWindow();
