// The change of player during a game: for every country still in the game
// a choice USER or COMP; the dialog writes the choices back on OK.
#pragma once

#include "framework/bitmap.h"
#include "framework/dialog.h"

#include <memory>

enum ChangePlayerControl : int { IDC_CP_OK = 1006, IDC_CP_CANCEL = 1007, IDC_CP_FIRST_COUNTRY = 1008 };

class VNQCChangePlayerDialog : public ktCDialog {
public:
    explicit VNQCChangePlayerDialog(ktCWindow* owner);
    ~VNQCChangePlayerDialog() override;

    // 1 when ended with OK (the choices applied), 0 otherwise.
    int run();

    int onInitDialog() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;
    int exchange(bool save) override;

    bool hasBackground() const { return background_ != nullptr; }

    static constexpr int kClientWidth = 603;
    static constexpr int kClientHeight = 169;

private:
    void drawHeaders();

    std::unique_ptr<ktCBitmap> background_;
    ktCWindow* owner_;
};
