// The small modal dialogs a user country's phases ask through: the refill
// of a troop in a facility, its fuel and ammunition supply, and the income
// report. Each is drawn from a picture of its own (with the cells of its
// buttons beside it), dragged by any point, and clears the game's input
// flag while it exists.
#pragma once

#include "framework/bitmap.h"
#include "framework/dialog.h"
#include "game/infowin/drawntext.h"

#include <initializer_list>
#include <memory>
#include <vector>

class VNQCInputPause;

struct VNQCFillRequest;
struct VNQCSupplyRequest;
struct UnitTypeRecord;
class VNQCBitmapButton;
class VNQCGame;

// The dialog template of the three: a captionless popup laid out in code.
inline constexpr int kServiceDialogTemplate = 101;

// What the three share: the picture shown and a clean copy of it, the
// input pause, painting, dragging and closing.
class VNQCPictureDialog : public ktCDialog {
public:
    // The rectangle (0, 0)-(width, height) of file is the picture.
    VNQCPictureDialog(ktCWindow* parent, const char* file, int width, int height);
    ~VNQCPictureDialog() override;

    int onMessage(WindowMessage& m) override;

    // Its run() answers 1 for OK, 0 otherwise.

    const ktCBitmap* picture() const { return workImage_.get(); }
    // While set, every text drawn into the picture is appended here.
    void setTextLog(VNQCTextLog* log) { textLog_ = log; }

protected:
    // Closing without OK (the close request, a right click).
    virtual void cancel() { end(0); }
    // Client size, centred on the parent (or on the screen when it is
    // hidden or minimised).
    void placeCentred();
    void redraw();
    VNQCGame* game() const { return game_; }
    // A caption of the picture: written into the clean copy too, so that
    // redrawing a changed area keeps it.
    struct Label {
        const char* text;
        int left, top, right, bottom;
    };
    void writeLabels(std::initializer_list<Label> labels);

    std::unique_ptr<ktCBitmap> workImage_;
    std::unique_ptr<ktCBitmap> cleanImage_;
    int width_, height_;
    VNQCTextLog* textLog_ = nullptr;
    // The income report closes on the right button's press, the others
    // on its release.
    bool closesOnRightPress_ = false;

private:
    VNQCGame* game_;
    std::unique_ptr<VNQCInputPause> inputPause_;  // the game waits for no input while it is open
};

class VNQCFillTroopDialog : public VNQCPictureDialog {
public:
    VNQCFillTroopDialog(ktCWindow* parent, VNQCFillRequest& request);

    int onInitDialog() override;
    int onCommand(WindowMessage& m, int id, int code) override;

    // Members the result area shows as added (the funds may allow fewer
    // than the request offers); OK stores it in the request.
    int shownAddCount() const { return shownAdd_; }
    int shownTotal() const { return shownTotal_; }
    // The strengths the result area shows, existing members then added ones.
    const std::vector<int>& shownStrengths() const { return shownStrengths_; }

protected:
    void cancel() override;

private:
    void drawResult();
    void updateButtons();
    VNQCFillRequest& request_;
    int offeredAdd_;
    int shownAdd_ = 0;
    int shownTotal_ = 0;
    std::vector<int> shownStrengths_;
};

class VNQCSupplyTroopDialog : public VNQCPictureDialog {
public:
    VNQCSupplyTroopDialog(ktCWindow* parent, VNQCSupplyRequest& request);

    int onInitDialog() override;
    int onCommand(WindowMessage& m, int id, int code) override;

    int shownCost() const { return shownCost_; }

protected:
    void cancel() override;

private:
    void drawResult();
    void updateButtons();
    bool anyAmmunitionAllowed() const;
    bool anyAmmunitionChosen() const;
    void chooseAmmunition(bool on);
    long long funds() const;
    VNQCSupplyRequest& request_;
    int shownCost_ = 0;
};

class VNQCIncomeDialog : public VNQCPictureDialog {
public:
    explicit VNQCIncomeDialog(ktCWindow* parent);

    int onInitDialog() override;
    int onCommand(WindowMessage& m, int id, int code) override;
};

// Runs the refill question of a request (from the main window's answer
// to the refill hand-shake); the choice is in the request afterwards.
int askFillTroop(ktCWindow* parent, VNQCFillRequest& request);
int askSupplyTroop(ktCWindow* parent, VNQCSupplyRequest& request);
