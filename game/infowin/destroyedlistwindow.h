// The destroyed-troop list ("全滅部隊表"): one country's hundred destroyed
// troop records as rows of turn, number, position and name, sorted by a
// header button (again: reversed). What a row reveals depends on which
// countries saw the destruction. The close request is WMUS_CLOSE_DESTROYTROOPLIST.
#pragma once

#include "framework/control.h"
#include "framework/window.h"
#include "game/infowin/drawntext.h"
#include "game/infowin/infowindowmessages.h"

#include <cstdint>
#include <vector>

class VNQCGame;
class VNQCColumnHeaderButton;

// The list window's sort key (0 slot, 1 number, 2 position, 3 name) and
// direction: they outlive the window and each game, and are not saved.
int& destroyedSortKey();
bool& destroyedSortDescending();
// Orders the country's display order, which the game holds and resets at
// the start of each game, by the current key (used records first for keys
// 1-3); reversed whole when descending.
void sortDestroyedTroopList(VNQCGame& game, int country);

class VNQCDestroyTroopListBox : public ktCControl {
public:
    VNQCDestroyTroopListBox(ktCWindow* parent, int id);
    void onDrawItem(DRAWITEMSTRUCT* item) override;
    void setCountry(int country) { country_ = country; }
    void setTextLog(VNQCTextLog* log) { log_ = log; }

private:
    int country_ = -1;
    VNQCTextLog* log_ = nullptr;
};

class VNQCDestroyTroopListWindow : public ktCWindow {
public:
    static constexpr const char* kClassName = "VNQC_DESTROYTROOPLISTWINDOW_CNAME";
    // Beside WMUS_INFO_REFRESH: show the country the viewer sees, or the one
    // in wParam (-1 none).
    static constexpr UINT kShowViewersCountry = WM_USER + 106;
    static constexpr UINT kShowCountry = WM_USER + 107;
    enum ControlId { ListId = 1000, FirstHeaderId = 1001 };

    explicit VNQCDestroyTroopListWindow(ktCWindow* mainWindow);
    bool create() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;

    void showCountry(int country);
    void resort();
    int shownCountry() const { return country_; }
    VNQCDestroyTroopListBox* listBox() const { return list_; }
    bool headerLatched(int key) const;

private:
    int chooseCountry(bool viewerFallback) const;
    void onSizing(WPARAM edge, RECT& r) const;
    void post(UINT message);

    ktCWindow* main_;
    int country_ = -1;
    int frameWidth_ = 0, frameHeight_ = 0;
    VNQCDestroyTroopListBox* list_ = nullptr;
    VNQCColumnHeaderButton* headers_[4] = {};
};

// The slot maker the program gives the main window.
ktCWindow* makeDestroyedTroopListWindow(ktCWindow* owner, ktCWindow*);
void installDestroyedTroopListWindow();
