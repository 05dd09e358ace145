// The detail windows' description scroll bar, drawn from "weapon_btn.bmp"
// over a piece of the window's own background so that it looks painted
// into the sheet, and the owner-drawn list box whose rows are the entries
// of an id vector it does not own (the weapon list).
#pragma once

#include "framework/bitmap.h"
#include "framework/control.h"
#include "framework/scroll.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Draws the 18 x 24 thumb image into a thumb of height h at (0,0): caps of
// 8 rows with the middle stretched when h is 25 or more, else the image's
// top h/2 rows over its bottom h - h/2 rows.
void paintInfoThumb(HDC dc, HBITMAP image, int width, int height);

class VNQCInfoScrollThumb : public ktCScrollThumb {
public:
    explicit VNQCInfoScrollThumb(ktCScrollControl* bar);
    void paint(ktCDC& dc) override;
    bool hasImage() const { return image_ != nullptr; }

private:
    std::unique_ptr<ktCBitmap> image_;
};

class VNQCInfoScrollBar : public ktCScrollControl {
public:
    VNQCInfoScrollBar(ktCWindow* parent, int id, int x, int y, int cx, int cy);
    // The track: the source's rectangle with the two arrows drawn over it;
    // the thumb runs between the arrows.
    void setBackground(HBITMAP source, int x, int y, int w, int h);
    const ktCBitmap* background() const { return background_.get(); }
    VNQCInfoScrollThumb* infoThumb() const { return thumb_; }

private:
    std::unique_ptr<ktCBitmap> background_;
    VNQCInfoScrollThumb* thumb_ = nullptr;
};

// Draws row n of the list into the item's context (the owner's painter).
using WeaponListRowPainter = std::function<void(DRAWITEMSTRUCT* item, int row)>;

class VNQCWeaponListBox : public ktCControl {
public:
    VNQCWeaponListBox(ktCWindow* parent, int id, const std::vector<uint32_t>* entries, const ktCBitmap* rowBitmap);
    void onDrawItem(DRAWITEMSTRUCT* item) override;
    void setPainter(WeaponListRowPainter painter) { painter_ = std::move(painter); }
    // One item per entry, item data = its index; one repaint for the whole fill.
    void refill();
    const std::vector<uint32_t>* entries() const { return entries_; }
    const ktCBitmap* rowBitmap() const { return rowBitmap_; }
    int selectedRow() const;

private:
    const std::vector<uint32_t>* entries_;
    const ktCBitmap* rowBitmap_;
    WeaponListRowPainter painter_;
};
