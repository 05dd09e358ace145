// The user's own rule slots and composition-ratio presets: a list window of
// twenty rows (name, date and time of the last save) whose selected row is
// edited in the rule dialog or the composition-ratio dialog. A confirmed
// edit is stamped with the local date and time and written to its file at
// once; a cancelled one changes nothing.
#pragma once

#include "framework/bitmap.h"
#include "framework/control.h"
#include "framework/dialog.h"

#include <memory>
#include <string>

class VNQCSlotListWindow;

// One row of a list window: an owner-drawn button that paints itself from
// the window's background (or, highlighted, from the button strip).
class VNQCSlotRowButton : public ktCControl {
public:
    static constexpr int kWidth = 232, kHeight = 20;
    VNQCSlotRowButton(VNQCSlotListWindow* window, int row);
    void onDrawItem(DRAWITEMSTRUCT* item) override;
    bool highlighted = false;

private:
    VNQCSlotListWindow* window_;
    int row_;
};

class VNQCSlotListWindow : public ktCDialog {
public:
    static constexpr int kTemplate = 101;
    static constexpr int kRows = 20;
    static constexpr int kClientWidth = 248, kClientHeight = 480;
    enum Command { CmdClose = 1000, CmdEdit = 1001, CmdFirstRow = 1002 };
    static constexpr const char* kPlacementName = "RuleList";

    // background: the window's picture in the bitmap folder.
    // run(): 1 after the close button, 0 after a close request or a
    // right click.
    VNQCSlotListWindow(ktCWindow* owner, const char* background);
    ~VNQCSlotListWindow() override;

    int selectedRow() const { return selected_; }
    // The texts of row r; an empty name shows the row as empty.
    virtual void rowTexts(int row, std::string& name, std::string& date, std::string& time) const = 0;

    int onInitDialog() override;
    int onCommand(WindowMessage& m, int id, int code) override;
    int onMessage(WindowMessage& m) override;

    const ktCBitmap* background() const { return background_.get(); }
    const ktCBitmap* strip() const { return strip_.get(); }

protected:
    // Edits row r; true when the row changed (it is then redrawn).
    virtual bool editRow(int row) = 0;
    // The window's title, written over its heading band.
    virtual const char* title() const = 0;
    void redrawRow(int row);

private:
    void paintFace(HDC dc);
    void select(int row, bool redraw);

    std::unique_ptr<ktCBitmap> background_;
    std::unique_ptr<ktCBitmap> strip_;
    int selected_ = 0;
};

// Rows 0-19 are the game's rule slots 4-23, edited in the rule dialog
// ("ルール編集"; the simple variant in simple play) and written to the
// slot's rule file.
class VNQCRuleSlotWindow : public VNQCSlotListWindow {
public:
    static constexpr int kFirstSlot = 4;
    explicit VNQCRuleSlotWindow(ktCWindow* owner);
    void rowTexts(int row, std::string& name, std::string& date, std::string& time) const override;

protected:
    bool editRow(int row) override;
    const char* title() const override { return "ルール作成"; }
};

// Rows 0-19 are the user presets numbered 100-119, edited in the
// composition-ratio dialog and written to their files.
class VNQCRatioPresetWindow : public VNQCSlotListWindow {
public:
    static constexpr int kFirstNumber = 100;
    explicit VNQCRatioPresetWindow(ktCWindow* owner);
    void rowTexts(int row, std::string& name, std::string& date, std::string& time) const override;

protected:
    bool editRow(int row) override;
    const char* title() const override { return "構成比率"; }
};

// The name and the air, land and sea shares of one preset; OK stores them
// into the preset when they add up to exactly 100.
class VNQCRatioDialog : public ktCDialog {
public:
    static constexpr int kTemplate = 155;
    static constexpr int kClientWidth = 168, kClientHeight = 154;
    enum Item {
        ItemOk = 1022, ItemCancel = 1023, ItemCaption = 1024, ItemName = 1025, ItemAirLabel = 1026,
        ItemLandLabel = 1027, ItemSeaLabel = 1028, ItemAir = 1029, ItemLand = 1030, ItemSea = 1031, ItemTotal = 1032
    };
    static constexpr int kNameBytes = 12;

    // run(): 1 when the preset took the dialog's values, else 0.
    VNQCRatioDialog(ktCWindow* owner, int number);

    int onInitDialog() override;
    int onCommand(WindowMessage& m, int id, int code) override;
    int onNotify(WindowMessage&, int, NMHDR*) override { return 0; }
    int exchange(bool save) override;

private:
    int share(int item) const;
    void showTotal();

    ktCWindow* owner_;
    int number_;
    bool filling_ = false;
};

// The local date ("%04d/%02d/%02d") and time ("%02d:%02d:%02d") a saved
// slot is stamped with.
void localStamp(std::string& date, std::string& time);

// The main window's commands: the rule slots and the ratio presets.
void runRuleSlotWindow(ktCWindow* owner);
void runRatioPresetWindow(ktCWindow* owner);
