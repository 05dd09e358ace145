// The rename question of one troop, asked alike by the troop list of a
// running game and by the stored-troop store: the troop's name in an edit
// of at most kNameBytes, trimmed by the asking window's rule and handed to
// the store on OK. An empty name is refused with a warning and the dialog
// stays open.
#pragma once

#include "framework/dialog.h"

#include <functional>
#include <string>

class VNQCTroopRenameDialog : public ktCDialog {
public:
    static constexpr int kTemplate = 110;
    enum Item { ItemOk = 1000, ItemCancel = 1001, ItemName = 1002, ItemCaption = 1003 };
    static constexpr int kNameBytes = 32;
    // What of the typed text is kept: up to its first blank (a troop on the
    // map), or all but its trailing blanks (a stored troop).
    enum class Trim { AtFirstBlank, TrailingBlanks };

    // store takes the accepted name before the dialog ends.
    VNQCTroopRenameDialog(ktCWindow* owner, const std::string& name, Trim trim,
                          std::function<void(const std::string&)> store);

    // Its run() answers 1 when a name was accepted and stored, else 0.

    int onInitDialog() override;
    int onCommand(WindowMessage& m, int id, int code) override;
    int onMessage(WindowMessage& m) override;

private:
    void apply();

    ktCWindow* owner_;
    std::string name_;
    Trim trim_;
    std::function<void(const std::string&)> store_;
};
