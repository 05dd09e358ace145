// The player's colours of the countries and of the interception and ECM
// area overlays, chosen by hue with previews tinted from the game's own
// pictures. The dialog edits a copy of the colour table; "OK" copies all of
// it into the game's table and saves the table's file.
#pragma once

#include "framework/bitmap.h"
#include "framework/control.h"
#include "framework/dialog.h"
#include "game/mapview/overlaycolours.h"
#include "game/mapview/tintbitmap.h"

#include <functional>
#include <memory>

// A 64 x 64 owner-drawn swatch: a push-button frame (pushed while marked)
// and, at (8, 8), what draw paints of 48 x 48.
class VNQCColorSwatchButton : public ktCControl {
public:
    VNQCColorSwatchButton(ktCWindow* parent, int id, std::function<void(HDC)> draw);
    void onDrawItem(DRAWITEMSTRUCT* item) override;
    bool marked = false;

private:
    std::function<void(HDC)> draw_;
};

class VNQCCustomColorDialog : public ktCDialog {
public:
    static constexpr int kTemplate = 145;
    enum Item {
        ItemOk = 1000, ItemCancel = 1001, ItemTabs = 1002, ItemFirstLabel = 1003, ItemFirstSwatch = 1011,
        ItemSample = 1019, ItemBuilding = 1020, ItemBorder = 1021, ItemHue = 1022, ItemHueText = 1023,
        ItemDefault = 1024, ItemApply = 1025
    };
    static constexpr int kClientWidth = 530, kClientHeight = 246;

    explicit VNQCCustomColorDialog(ktCWindow* owner);
    ~VNQCCustomColorDialog() override;

    // Modal: 1 after "OK" (the game's table copied and saved), 0 after
    // cancel or a close request, and 0 without opening when a picture it
    // needs could not be read (the error is shown).
    int run();

    int page() const { return page_; }
    int currentEntry() const { return currentEntry_; }
    const CustomColorEntry& current() const { return current_; }
    const CustomColorEntry& entry(int i) const { return entries_[i]; }

    int onInitDialog() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;
    int onNotify(WindowMessage& m, int id, NMHDR* header) override;

private:
    bool loadPictures();
    void showPage();
    void select(int entry);
    void setHue(int hue, bool moveTrackbar, bool showText);
    void refreshPreviews();
    void drawSwatch(HDC dc, int index);
    void drawBuilding(HDC dc);
    void drawBorder(HDC dc);
    void redraw(int id);

    ktCWindow* owner_;
    CustomColorEntry entries_[VNQCCustomColorTable::kEntries] = {};
    CustomColorEntry current_{};
    int page_ = 0;
    int currentEntry_ = 4;
    bool accept_ = true;
    bool ready_ = false;
    std::unique_ptr<ktCBitmap> landBase_;
    std::unique_ptr<ktCBitmap> buildingSource_;
    std::unique_ptr<VNQCTintBitmap> sampleTints_[12];
    std::unique_ptr<VNQCTintBitmap> currentSample_;
    std::unique_ptr<VNQCTintBitmap> buildingTint_;
    std::unique_ptr<VNQCTintBitmap> borderTint_;
};
