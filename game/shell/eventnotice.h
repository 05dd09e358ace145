// The small timed notice of something that happened to a troop or between
// two countries: a picture background, the troop's unit icon and name, and
// one sentence of its kind. It closes after three seconds or at a click; the
// list form steps through several troops, three seconds each.
#pragma once

#include "game/shell/noticewindow.h"

#include <cstdint>
#include <memory>
#include <vector>

// A troop of the list form: its list code and index (the last two bytes
// are not read here).
#pragma pack(push, 1)
struct EventNoticeTroop {
    int16_t list;
    int16_t index;
    uint16_t unused;
};
#pragma pack(pop)
static_assert(sizeof(EventNoticeTroop) == 6);

class VNQCEventNoticeDialog : public VNQCNoticeDialog {
public:
    VNQCEventNoticeDialog(ktCWindow* owner, int kind, int value1, int value2);
    // The list form; troops is not owned and must outlive the notice.
    VNQCEventNoticeDialog(ktCWindow* owner, int kind, const std::vector<EventNoticeTroop>* troops);
    ~VNQCEventNoticeDialog() override;

    int onInitDialog() override;
    int onMessage(WindowMessage& m) override;

    static constexpr int kWidth = 284;
    static constexpr int kHeight = 56;
    static constexpr int kKinds = 18;
    // Line 1 of a kind (a format with %s for kinds 13 and 14), its x and
    // right edge; empty for a kind outside the table.
    struct KindText {
        const char* line1;
        int x, right;
    };
    static KindText kindText(int kind);

    int listIndex() const { return listIndex_; }
    bool hasBackground() const { return background_ != nullptr; }

private:
    void load(bool list);
    void draw();
    void advance();

    std::unique_ptr<ktCBitmap> background_;
    std::unique_ptr<ktCBitmap> cleanBackground_;
    int kind_;
    int value1_ = 0;
    int value2_ = 0;
    const std::vector<EventNoticeTroop>* troops_ = nullptr;
    int listIndex_ = 0;
    bool timerArmed_ = false;
};
