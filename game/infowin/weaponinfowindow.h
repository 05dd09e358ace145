// The weapon detail window: the data sheet of one unit type in a modeless
// tool window of 720 x 660, with paging through the weapon list, the
// transform partner, the armament pack, the page of ability icons or
// movement costs, and the unit type's description with its scroll bar.
// The main window keeps at most two open (WMUS_OPEN_WEAPONINFO opens, the
// window's WMUS_CLOSE_WEAPONINFO with its slot key closes).
#pragma once

#include "game/infowin/captionbutton.h"
#include "game/infowin/detailtext.h"
#include "game/infowin/infoscrollbar.h"
#include "game/infowin/infowindowmessages.h"
#include "game/shell/dialogbase.h"

#include <memory>
#include <vector>

class VNQCWeaponInfoWindow : public VNQCModelessDialog {
public:
    static constexpr const char* kPlacementName = "WeaponInfo";
    enum ControlId {
        CloseId = 1000, TransformId = 1003, FirstPackId = 1004, NextId = 1008, PreviousId = 1009,
        AbilityPageId = 1010, MovePageId = 1011, ScrollId = 1014, DescriptionId = 1015,
    };

    VNQCWeaponInfoWindow(ktCWindow* owner, int unitTypeId, int slot, int options);
    ~VNQCWeaponInfoWindow() override;

    int onInitDialog() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;

    int slot() const { return slot_; }
    int unitTypeId() const { return unitTypeId_; }
    int listedId() const { return listedId_; }
    int pack() const { return pack_; }
    int page() const { return page_; }
    int previousId() const { return previousId_; }
    int nextId() const { return nextId_; }
    VNQCDetailDescription& description() { return text_; }
    const ktCBitmap* background() const { return background_.get(); }
    HWND control(int id) const { return GetDlgItem(hwnd, id); }
    bool latched(int id) const;

    void choosePack(int p);
    void page(bool forward);
    void transform();
    void choosePage(int p);
    void toggleDescription();

private:
    void paintSheet();
    void updateNavigation();
    void refreshLowerArea();
    void restoreArea(const RECT& r);
    void post(UINT message, WPARAM wParam);

    ktCWindow* owner_;
    std::unique_ptr<ktCBitmap> background_;
    std::unique_ptr<ktCBitmap> clean_;
    std::unique_ptr<ktCBitmap> noPicture_;
    std::unique_ptr<ktCBitmap> textPanel_;
    std::unique_ptr<ktCBitmap> scrollPanel_;
    int slot_;
    int unitTypeId_;
    int listedId_;
    int pack_ = 0;
    int previousId_ = -1;
    int nextId_ = -1;
    int options_;
    int page_ = 0;
    VNQCInfoScrollBar* scrollBar_ = nullptr;
    VNQCDetailDescription text_;
    std::vector<VNQCBitmapButton*> packButtons_;
    VNQCBitmapButton* pageButtons_[2] = {};
};

// The main window's weapon detail windows.
struct WeaponInfoEntry {
    VNQCWeaponInfoWindow* window;
    int slot;
    int unitTypeId;
};
// Opens the window of a unit type: an open window of that type comes to
// the front; a third is refused with a message. False when none opened.
bool openWeaponInfoWindow(ktCWindow* mainWindow, int unitTypeId);
void closeWeaponInfoWindow(int slot);
// The entry with that slot key shows another type; the entry's index, or
// the entry count when none has the key.
int setWeaponInfoWeapon(int slot, int unitTypeId);
void notifyWeaponInfoWindows(UINT message);
void closeAllWeaponInfoWindows();
const std::vector<WeaponInfoEntry>& weaponInfoEntries();
