// Large background and button pictures that several windows draw from,
// loaded once for as long as at least one window uses them. Windows take a
// slot when they are built and give it back when they go; notices are built
// on the phase thread too, so the table is guarded.
#pragma once

class ktCBitmap;

enum SharedBitmapSlot : int {
    SharedCategory = 0,       // "category.bmp"
    SharedMapSelectBg = 1,    // "mapselect_bg.bmp"
    SharedMapSelectBtn = 2,   // "mapselect_btn.bmp"
    SharedChangeBg = 3,       // "change_bg.bmp"
    SharedChangeBtn = 4,      // "change_btn.bmp"
    SharedOccupationBg = 5,   // "occu_bg.bmp"
    SharedOccupation = 6,     // "occupation.bmp"
    SharedComplete = 7,       // "complete.bmp"
    kSharedBitmapSlots = 8,
};

const char* sharedBitmapFile(int slot);

// Loads the slot's picture on its first use; null when it cannot be loaded
// (the failure is shown once until a load of the slot succeeds) or for a
// slot outside the table. Every acquire is matched by one release.
ktCBitmap* acquireSharedBitmap(int slot);
void releaseSharedBitmap(int slot);
// The loaded picture without taking a use; null when not loaded.
ktCBitmap* peekSharedBitmap(int slot);
// Live users of the slot.
int sharedBitmapUses(int slot);
