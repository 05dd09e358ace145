// The question before a new game whether the countries' moves per turn are
// limited, and to how many.
#pragma once

#include "framework/dialog.h"

enum MoveLimitControl : int { IDC_ML_COUNT = 1002, IDC_ML_NONE = 1061, IDC_ML_LIMIT = 1062 };

class VNQCMoveLimitDialog : public ktCDialog {
public:
    explicit VNQCMoveLimitDialog(ktCWindow* owner);

    int onInitDialog() override;
    int onCommand(WindowMessage& m, int id, int code) override;
    // The edit's text, at most 2 characters, as a number (0 when empty).
    int readCount() const;

    int32_t limitOn = 0;
    int32_t moveCount = 0;
};

// The answer of the new-game flow: reset when it begins, set when the
// dialog ends with a limit.
struct MoveLimitChoice {
    uint8_t on = 0;
    int32_t count = 0;
};
MoveLimitChoice& moveLimitChoice();
