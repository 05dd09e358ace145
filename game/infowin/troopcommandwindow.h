// The troop command window: the shaped palette of command buttons that
// the map window pops up beside a troop once the user has chosen the troop
// and the hex where it is to act. Only the commands the rules allow there
// are enabled, and the buttons of commands whose rule is off are not made
// at all; a press posts the command to the map window, which carries it out.
#pragma once

#include "framework/bitmap.h"
#include "framework/window.h"

#include <cstdint>
#include <memory>
#include <vector>

class ktCToolTip;
class VNQCBitmapButton;
class VNQCGame;

inline constexpr const char* kTroopCommandWindowClassName = "VNQC_TROOPCOMMANDWINDOW_CNAME";

// The button ids and the command each posts (27 cancels; 1025 finishes the
// move without a command).
inline constexpr int kCommandEndOfAction = 1025;
inline constexpr int kCommandCancelButton = 1017;

class VNQCTroopCommandWindow : public ktCWindow {
public:
    // x, y: the place in the map window's client coordinates. roadTest is
    // passed to the command test (road building instead of supplying);
    // plainMask takes the command set of the troop where it stands.
    VNQCTroopCommandWindow(ktCWindow* mapWindow, int x, int y, int country, int troop, int col, int row,
                           bool roadTest, bool plainMask);
    ~VNQCTroopCommandWindow() override;

    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;

    // The command set the buttons were enabled from.
    std::uint32_t commandSet() const { return commands_; }
    // The button of an id, null when it was not made.
    VNQCBitmapButton* button(int id) const;
    const std::vector<VNQCBitmapButton*>& buttons() const { return buttons_; }
    const ktCBitmap* background() const { return background_.get(); }
    // The command a button id posts; -1 for ids without one.
    static int commandOfButton(int id);

private:
    bool build(int x, int y);
    std::uint32_t allowedHere() const;
    void addButton(VNQCBitmapButton* button, const char* tip, int command);
    void sendToMap(UINT message, WPARAM wParam);
    void cancel();

    std::unique_ptr<ktCBitmap> background_;
    int country_, troop_, col_, row_;
    std::uint8_t roadTest_, plainMask_;
    std::uint32_t commands_ = 0;
    ktCToolTip* tooltip_ = nullptr;
    std::vector<VNQCBitmapButton*> buttons_;
};
