// The troop list ("部隊表"): every troop slot of one country in a sortable
// table, present troops first. The user sorts by a column header, picks the
// columns in the companion option window, shows a troop on the map,
// renames it and changes its troop number. The window changes nothing of
// its own accord but the troop's name and number; a close request goes to
// the main window (WMUS_CLOSE_TROOPLIST), which destroys it.
#pragma once

#include "framework/dialog.h"
#include "framework/window.h"
#include "game/infowin/drawntext.h"
#include "game/infowin/infowindowmessages.h"
#include "game/infowin/trooplistbox.h"

#include <string>
#include <vector>

class VNQCColumnHeaderButton;

enum TroopListMessage : UINT {
    WMUS_TROOPLIST_REFRESH = WMUS_INFO_REFRESH,    // wParam non-zero: rebuild and re-sort
    WMUS_TROOPLIST_SHOW_CURRENT = WM_USER + 106,
    WMUS_TROOPLIST_SHOW_COUNTRY = WM_USER + 107, // wParam country, -1 none
    WMUS_TROOPLIST_RELAYOUT = WM_USER + 108,     // from the option window
    WMUS_TROOPLIST_NUMBER_CLOSED = WM_USER + 109, // from the list box
    WMUS_TROOPLIST_BUTTONS = WM_USER + 110,
};

class VNQCTroopListWindow : public ktCWindow {
public:
    static constexpr const char* kClassName = "VNQC_TROOPLISTWINDOW_CNAME";
    enum ControlId {
        ListId = 1000, FirstHeaderId = 1001, DetailId = 1012, RenameId = 1013, LocateId = 1014, DisbandId = 1015,
        CountId = 1016, OptionToggleId = 1023, NumberComboId = 1036,
    };

    explicit VNQCTroopListWindow(ktCWindow* mainWindow);
    ~VNQCTroopListWindow() override;

    bool create() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;

    void setCountry(int country);
    int shownCountry() const { return country_; }
    // col 0-10; restore: the order is the shared saved one (creation).
    void sortByColumn(int col, bool restore);
    void relayoutColumns();
    void updateButtons();
    void openNumberCombo(int row, int list, int index);
    void closeNumberCombo();
    void cancelNumberCombo() { editingIndex_ = -1; if (combo_) ShowWindow(combo_, SW_HIDE); }
    void locateSelected();
    void renameSelected();
    void showSelectedDetails();
    void disbandSelected();
    // A selection made by a click at x (client coordinates): the number
    // column opens the number drop-down, the delegation mark flips.
    void onRowClicked(int x);

    bool descending() const { return descending_ != 0; }
    int editingIndex() const { return editingIndex_; }
    VNQCTroopListBox* listBox() const { return list_; }
    HWND numberCombo() const { return combo_; }
    std::string countText() const;
    int columnMask() const;
    int headerLeft(int col) const;
    bool headerVisible(int col) const;
    bool headerLatched(int col) const;

    // The sort column and order shared by every troop list of the run.
    static int savedColumn();
    static bool savedDescending();
    static void resetSaved();
    // The sort key of a column (-1: the delegation column has none).
    static int keyOfColumn(int col);

private:
    void rebuild();
    void refreshCount();
    void fitSize();
    void layoutChildren();
    int initialCountry() const;
    void onSizing(WPARAM edge, RECT& r);
    void post(UINT message, WPARAM wParam = 0);

    uint8_t descending_ = 0;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    int country_ = -1;
    HWND combo_ = nullptr;
    int editingIndex_ = -1;
    ktCWindow* main_;
    VNQCTroopListBox* list_ = nullptr;
    VNQCColumnHeaderButton* headers_[kTroopListColumns] = {};
    HWND count_ = nullptr;
    HWND toggle_ = nullptr;
    VNQCColumnHeaderButton* actions_[4] = {};
};

// The column choices of the troop list, docked at its right edge.
class VNQCTroopListOptionWindow : public ktCWindow {
public:
    static constexpr const char* kClassName = "VNQC_TROOPLISTOPTIONWINDOW_CNAME";
    VNQCTroopListOptionWindow(ktCWindow* mainWindow, ktCWindow* troopList);
    bool create() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;
    // The check box of a column, null when the rules hide the column.
    HWND box(int column) const { return boxes_[column]; }

private:
    ktCWindow* partner_;
    HWND boxes_[kTroopListColumns] = {};
    int boxCount_ = 0;
};

// A column header or action button: the face, latched or pressed, and its
// caption, in one or two lines as the width allows.
class VNQCColumnHeaderButton : public ktCControl {
public:
    VNQCColumnHeaderButton(ktCWindow* parent, int id, int x, int y, int width, int height, const char* caption);
    void onDrawItem(DRAWITEMSTRUCT* item) override;
    void setLatched(bool on);
    bool latched() const { return latched_; }
    const char* caption() const { return caption_; }

private:
    const char* caption_;
    bool latched_ = false;
};

// Gives the main window's troop list slots their makers.
// The slot makers the program gives the main window (a companion gets its
// list window as the second argument).
ktCWindow* makeTroopListWindow(ktCWindow* owner, ktCWindow*);
ktCWindow* makeTroopListOptionWindow(ktCWindow* owner, ktCWindow* list);
void installTroopListWindows();
