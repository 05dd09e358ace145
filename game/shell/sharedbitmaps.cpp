/*
 * Counts the users of each picture slot under one mutex: the first acquire loads the bitmap, later
 * ones raise the count, and the release that brings it to zero frees it. The table keeps
 * ownership, so a pointer handed out is borrowed and ends with the last use. Loading happens with
 * the lock held, while the error box and the final release run after it is dropped.
 */
#include "game/shell/sharedbitmaps.h"

#include "framework/bitmap.h"
#include "framework/error.h"
#include "game/data/datapath.h"

#include <memory>
#include <mutex>

namespace {

constexpr const char* kFiles[kSharedBitmapSlots] = {
    "category.bmp", "mapselect_bg.bmp", "mapselect_btn.bmp", "change_bg.bmp",
    "change_btn.bmp", "occu_bg.bmp",    "occupation.bmp",    "complete.bmp",
};

struct Slot {
    std::unique_ptr<ktCBitmap> bitmap;
    // Above zero exactly when bitmap is set; the two change together under the table's mutex.
    int uses = 0;
    bool failureShown = false;
};

struct Table {
    std::mutex mutex;
    Slot slots[kSharedBitmapSlots];
};

Table& table()
{
    static Table shared;
    return shared;
}

bool validSlot(int slot)
{
    return slot >= 0 && slot < kSharedBitmapSlots;
}

}  // namespace

const char* sharedBitmapFile(int slot)
{
    return validSlot(slot) ? kFiles[slot] : nullptr;
}

ktCBitmap* acquireSharedBitmap(int slot)
{
    if (!validSlot(slot)) return nullptr;
    Table& t = table();
    ktCError* failure = nullptr;
    ktCBitmap* result = nullptr;
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        Slot& s = t.slots[slot];
        if (s.uses > 0) {
            ++s.uses;
            return s.bitmap.get();
        }
        // The load goes into a local first, so a throw leaves the slot with no bitmap and a count
        // of zero.
        auto bitmap = std::make_unique<ktCBitmap>();
        try {
            bitmap->loadFile(dataPath(kFiles[slot], DataFolderBitmap).c_str());
            s.bitmap = std::move(bitmap);
            s.uses = 1;
            s.failureShown = false;
            result = s.bitmap.get();
        } catch (ktCError* e) {
            // The slot stays empty; the next acquire tries again. One box
            // tells of the missing picture, not one per window.
            if (s.failureShown) {
                delete e;
            } else {
                s.failureShown = true;
                failure = e;
            }
        }
    }
    // Shown outside the lock: the box's message loop may paint windows that peek.
    if (failure) showAndDelete(failure, nullptr);
    return result;
}

void releaseSharedBitmap(int slot)
{
    if (!validSlot(slot)) return;
    Table& t = table();
    std::unique_ptr<ktCBitmap> last;
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        Slot& s = t.slots[slot];
        if (s.uses == 0) return;
        // With two users, the first release takes the count from 2 to 1 and keeps the picture; the
        // second moves it into last, which outlives the lock and destroys the bitmap as the
        // function returns.
        if (--s.uses == 0) last = std::move(s.bitmap);
    }
    if (last) last->release();
}

ktCBitmap* peekSharedBitmap(int slot)
{
    if (!validSlot(slot)) return nullptr;
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.slots[slot].bitmap.get();
}

int sharedBitmapUses(int slot)
{
    if (!validSlot(slot)) return 0;
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.slots[slot].uses;
}
