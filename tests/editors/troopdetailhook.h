// What the troop detail window opened on, recorded while it is up (and
// then closed), for the dialogs that open it from their details buttons.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "game/infowin/troopinfowindow.h"

struct OpenedTroopDetails {
    int country = -1, index = -1, previous = -1, next = -1;
    bool fromCarried = false;
    int nextAfterStep = -2;  // the index after clicking 次へ once (-2: no next)
    bool ownerDisabled = false;
};

inline std::vector<OpenedTroopDetails>& openedTroopDetails()
{
    static std::vector<OpenedTroopDetails> opened;
    return opened;
}

inline HWND& troopDetailsWatchedOwner()
{
    static HWND owner = nullptr;
    return owner;
}

inline void recordTroopDetails(VNQCTroopInfoWindow& w)
{
    OpenedTroopDetails o;
    o.country = w.country();
    o.index = w.index();
    o.previous = w.previousIndex();
    o.next = w.nextIndex();
    o.fromCarried = w.fromCarried();
    if (HWND owner = troopDetailsWatchedOwner()) o.ownerDisabled = !IsWindowEnabled(owner);
    if (o.next >= 0) {
        SendMessageA(w.hwnd, WM_COMMAND, MAKEWPARAM(VNQCTroopInfoWindow::NextId, BN_CLICKED), 0);
        o.nextAfterStep = IsWindow(w.hwnd) ? w.index() : -3;
    }
    openedTroopDetails().push_back(o);
    PostMessageA(w.hwnd, WM_CLOSE, 0, 0);
}

// Records every detail window opened while it lives.
class TroopDetailsRecorder {
public:
    explicit TroopDetailsRecorder(HWND watchedOwner = nullptr)
    {
        openedTroopDetails().clear();
        troopDetailsWatchedOwner() = watchedOwner;
        VNQCTroopInfoWindow::setOpenHook(&recordTroopDetails);
    }
    ~TroopDetailsRecorder()
    {
        VNQCTroopInfoWindow::setOpenHook(nullptr);
        troopDetailsWatchedOwner() = nullptr;
    }
    TroopDetailsRecorder(const TroopDetailsRecorder&) = delete;
    TroopDetailsRecorder& operator=(const TroopDetailsRecorder&) = delete;
    const std::vector<OpenedTroopDetails>& opened() const { return openedTroopDetails(); }
};

// The detail window's pictures, for a test over a data folder of its own.
inline bool copyTroopDetailPictures(const std::string& from, const std::string& toFolder)
{
    for (const char* picture : {"info_butai.bmp", "info_btn.bmp", "info_carry.bmp"})
        if (!CopyFileA((from + "zqbmp\\" + picture).c_str(), (toFolder + "\\zqbmp\\" + picture).c_str(), FALSE)) return false;
    return true;
}
