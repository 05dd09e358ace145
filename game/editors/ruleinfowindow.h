// The rule information windows: the running game's rules in view during
// play, with the items, pages and name field of the rule dialog, nothing
// editable. Modeless tool windows that the main window keeps in its
// rule-information slot; they ask it to close them (WMUS_CLOSE_RULEINFO)
// and are refreshed by it (WMUS_INFO_REFRESH).
#pragma once

#include "game/editors/ruledialog.h"
#include "game/infowin/infowindowmessages.h"
#include "game/shell/mainwindow.h"

class ktCWindow;

inline constexpr int kRuleInfoTemplate = 125;
inline constexpr const char* kRuleInfoPlacementName = "VNQC_RULEWINDOW_CNAME";

template <class Variant>
class VNQCRuleInfoView : public Variant {
public:
    explicit VNQCRuleInfoView(ktCWindow* owner);
    ~VNQCRuleInfoView() override;

    int onInitDialog() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;

    // The name field's text for the game's rules now.
    static std::string shownName(bool atOpening);

private:
    void askToClose();
    void placeAtStart();
    ktCWindow* owner_;
};

using VNQCRuleInfoWindow = VNQCRuleInfoView<VNQCRuleDialog>;
using VNQCSimpleRuleInfoWindow = VNQCRuleInfoView<VNQCSimpleRuleDialog>;

// Makes the variant of the play mode, shown; null when it could not be made.
ktCWindow* openRuleInfoWindow(ktCWindow* owner);
// Gives the main window's rule-information slot its maker.
// The slot maker the program gives the main window.
ktCWindow* makeRuleInfoWindow(ktCWindow* owner, ktCWindow*);
void installRuleInfoWindow();
