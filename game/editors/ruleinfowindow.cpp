/*
 * Shows the running game's rules in a modeless window by deriving a view from either rule dialog.
 * The record it displays is built from the game when the window is constructed and again at each
 * refresh message, so the view holds no link to the game's rules in between. Closing goes the long
 * way round: the window only posts a request, and the main window acts on it. The opener picks the
 * variant by play mode, and the installer hands that opener to the main window's slot.
 */
#include "game/editors/ruleinfowindow.h"

#include "framework/app.h"
#include "framework/settings.h"
#include "game/data/game.h"
#include "game/shell/toolwindows.h"
#include "game/shell/windowhelpers.h"

#include <string>
#include <type_traits>

namespace {

// Without a running game the record stays as default-constructed. Date and time are not filled in
// either case.
RuleSlot currentRecord(bool atOpening, bool simple)
{
    RuleSlot record;
    VNQCGame* game = theGame();
    if (!game) return record;
    record.rules = game->currentRules();
    record.name = VNQCRuleInfoWindow::shownName(atOpening && !simple);
    return record;
}

}  // namespace

// The order of the tests decides the name. A class above 23 is カスタム even in a transferred
// campaign, and the slot lookup comes last, guarded by the count: with one slot, class 0 gives
// that slot's name and class 5 an empty text.
template <class Variant>
std::string VNQCRuleInfoView<Variant>::shownName(bool worldModeShown)
{
    VNQCGame* game = theGame();
    if (!game) return "";
    const RuleSet& rules = game->currentRules();
    if (rules.ruleClass > 23) return "カスタム";
    if (worldModeShown && game->isTransferredCampaign()) return "転戦モード";
    if (rules.ruleClass < game->ruleSlots().count()) return game->ruleSlots().slot(rules.ruleClass).name;
    return "";
}

// The record is made before the base dialog exists, which works because currentRecord is a free
// function and shownName is static.
template <class Variant>
VNQCRuleInfoView<Variant>::VNQCRuleInfoView(ktCWindow* owner)
    : Variant(owner,
              currentRecord(true, std::is_same_v<Variant, VNQCSimpleRuleDialog>),
              MAKEINTRESOURCEA(kRuleInfoTemplate)),
      owner_(owner)
{
    // Dragged by its caption only: the page's clicks raise the window.
    this->habits.drag = ktCWindowHabits::Drag::None;
    this->habits.close = [this] { askToClose(); };
    this->habits.raiseOnClick = true;
    this->habits.placementName = kRuleInfoPlacementName;
    // Paired with the removal in the destructor, so the application's list does not keep a pointer
    // to a deleted window.
    theApp.addModelessDialog(this);
}

template <class Variant>
VNQCRuleInfoView<Variant>::~VNQCRuleInfoView()
{
    theApp.removeModelessDialog(this);
}

template <class Variant>
void VNQCRuleInfoView<Variant>::placeAtStart()
{
    // By default at the top left of the owner's client area, right of the
    // information panel when that stands on the left.
    VNQCGame* game = theGame();
    // With the owner's client area starting at screen point (100, 80) and the panel on the left,
    // the default becomes (316, 80). It is used separately for each coordinate that has no stored
    // value.
    const bool leftPanel = game && game->options().value(OptLeftInfoPanel) == 1;
    POINT at{leftPanel ? 216 : GetSystemMetrics(SM_CXVSCROLL), 0};
    if (owner_ && owner_->hwnd) ClientToScreen(owner_->hwnd, &at);
    const std::string leftKey = std::string(kRuleInfoPlacementName) + "WindowPosLeft";
    const std::string topKey = std::string(kRuleInfoPlacementName) + "WindowPosTop";
    const int left = ktCProfile(kWindowInfoSection, leftKey.c_str()).readInt(at.x);
    const int top = ktCProfile(kWindowInfoSection, topKey.c_str()).readInt(at.y);
    RECT frame{};
    GetWindowRect(this->hwnd, &frame);
    this->moveIntoWorkArea(left, top, frame.right - frame.left, frame.bottom - frame.top, false, 1);
}

template <class Variant>
int VNQCRuleInfoView<Variant>::onInitDialog()
{
    Variant::onInitDialog();
    // Placed before it is shown, so that it does not appear in one spot and jump to another.
    placeAtStart();
    ShowWindow(this->hwnd, SW_SHOW);
    SetWindowPos(this->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    UpdateWindow(this->hwnd);
    return TRUE;
}

// Posted rather than sent, so the handler that called this has returned before the main window
// reacts and may delete the view.
template <class Variant>
void VNQCRuleInfoView<Variant>::askToClose()
{
    ktCWindow* main = owner_ ? owner_ : theApp.mainWindow;
    if (main && main->hwnd) PostMessageA(main->hwnd, WMUS_CLOSE_RULEINFO, 0, 0);
}

template <class Variant>
int VNQCRuleInfoView<Variant>::onCommand(WindowMessage& m, int id, int code)
{
    (void)m;
    (void)code;
    // This id follows directly on those of the items, whose highest is 1003 + 3 * 50 + 1 = 1154.
    // Commands of other ids are swallowed here and do not reach the base dialog's editing logic.
    if (id == 1155) askToClose();
    // The items are shown only: nothing else acts.
    return 1;
}

template <class Variant>
int VNQCRuleInfoView<Variant>::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WMUS_INFO_REFRESH:
        this->showRecord(currentRecord(false, false));
        return 1;
    default:
        return Variant::onMessage(m);
    }
}

// The template's members are defined in this source file, so other files can link only against the
// variants instantiated here. A further variant needs its own line.
template class VNQCRuleInfoView<VNQCRuleDialog>;
template class VNQCRuleInfoView<VNQCSimpleRuleDialog>;

// The window is on the heap because it outlives this call. On success the caller gets it; on
// failure it is deleted here. Without a game the full variant is made.
ktCWindow* openRuleInfoWindow(ktCWindow* owner)
{
    VNQCGame* game = theGame();
    ktCDialog* window = nullptr;
    if (game && game->isSimplePlay())
        window = new VNQCSimpleRuleInfoWindow(owner);
    else
        window = new VNQCRuleInfoWindow(owner);
    if (window->createModeless() && window->hwnd) return window;
    delete window;
    return nullptr;
}

ktCWindow* makeRuleInfoWindow(ktCWindow* owner, ktCWindow*)
{
    return openRuleInfoWindow(owner);
}

void installRuleInfoWindow()
{
    VNQCToolWindowSlots::setMaker(SlotRuleInfo, makeRuleInfoWindow);
}
