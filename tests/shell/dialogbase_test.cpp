// The modeless and dual-mode dialog bases and the control wrappers.
#include "framework/app.h"
#include "framework/controls.h"
#include "game/shell/dialogbase.h"
#include "game/shell/resource.h"
#include "tests/support/dialogscript.h"
#include "tests/support/host.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Copies the dialogs linked from modelessHead in link order, front first. The tests compare whole
// snapshots of this list, so they need not assume that it starts out empty.
std::vector<ktCDialog*> chain()
{
    std::vector<ktCDialog*> list;
    for (ktCDialog* d = theApp.modelessHead; d; d = d->nextModeless) list.push_back(d);
    return list;
}

const char* timedTemplate()
{
    return MAKEINTRESOURCEA(IDD_TIMED_MESSAGE);
}

// Gives the template's frame a caption the script can find.
class CaptionedDialog : public VNQCDualModeDialog {
public:
    using VNQCDualModeDialog::VNQCDualModeDialog;
    int onInitDialog() override
    {
        SetWindowTextA(hwnd, "二方式");
        return 0;
    }
};

// The class name is cut to fit 64 bytes. The buffer starts zeroed, so a failed call gives an empty
// string instead of stray bytes.
std::string classOf(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

}  // namespace

TEST(DialogBases, ModelessDialogsJoinTheChainAtTheFrontAndLeaveItAlone)
{
    std::vector<ktCDialog*> before = chain();
    TestHostWindow owner;
    auto* first = new VNQCModelessDialog(timedTemplate(), &owner);
    auto* second = new VNQCModelessDialog(timedTemplate(), &owner);
    // The newest dialog comes first, then the older one, then whatever was in the chain before the
    // test.
    std::vector<ktCDialog*> expected = {second, first};
    expected.insert(expected.end(), before.begin(), before.end());
    EXPECT_EQ(chain(), expected);
    // first sits between second and the older entries, so this takes a link out of the middle and
    // the neighbours must be joined again.
    delete first;
    expected = {second};
    expected.insert(expected.end(), before.begin(), before.end());
    EXPECT_EQ(chain(), expected);
    // Removing a dialog that is not in the chain changes nothing.
    theApp.removeModelessDialog(first);
    EXPECT_EQ(chain(), expected);
    delete second;
    EXPECT_EQ(chain(), before);
}

TEST(DialogBases, AModelessDialogWindowDeletesItsObjectAndLeavesTheChain)
{
    std::vector<ktCDialog*> before = chain();
    TestHostWindow owner;
    auto* dialog = new VNQCModelessDialog(timedTemplate(), &owner);
    ASSERT_TRUE(dialog->create());
    ASSERT_NE(dialog->hwnd, nullptr);
    EXPECT_EQ(GetWindow(dialog->hwnd, GW_OWNER), owner.hwnd);
    // The handle is copied first because destroying the window also deletes the object, so dialog
    // must not be read after the next line.
    HWND window = dialog->hwnd;
    DestroyWindow(window);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(chain(), before);
}

TEST(DialogBases, AModalDualModeDialogNeverTouchesTheChain)
{
    std::vector<ktCDialog*> before = chain();
    TestHostWindow owner;
    {
        // The last argument picks the mode: false is modal, and construction alone must already
        // leave the chain as it was.
        CaptionedDialog dialog(timedTemplate(), &owner, false);
        EXPECT_FALSE(dialog.isModeless());
        EXPECT_EQ(chain(), before);
        // Cancel ends a modal show with result 0, and the show still succeeded.
        DialogScript script("二方式", {[](HWND d) { PostMessageA(d, WM_COMMAND, IDCANCEL, 0); }});
        // show() stays in the modal loop until the dialog ends, so the script has to exist before
        // this call. Its step only posts the command, which the loop then handles.
        EXPECT_TRUE(dialog.show());
        EXPECT_EQ(dialog.result, 0);
        EXPECT_EQ(chain(), before);
    }
    EXPECT_EQ(chain(), before);
    {
        // A fresh object makes sure that result and saved come from this OK and not from the
        // earlier cancel.
        CaptionedDialog dialog(timedTemplate(), &owner, false);
        DialogScript script("二方式", {[](HWND d) { PostMessageA(d, WM_COMMAND, IDOK, 0); }});
        EXPECT_TRUE(dialog.show());
        EXPECT_EQ(dialog.result, 1);
        EXPECT_EQ(dialog.saved, 1);
    }
}

TEST(DialogBases, AModalShowThatTheSystemCannotRunAnswersFalse)
{
    // The test counts on there being no template with this number, so the window cannot be made
    // and show() has no result to give.
    CaptionedDialog dialog(MAKEINTRESOURCEA(9999), nullptr, false);
    EXPECT_FALSE(dialog.show());
}

TEST(DialogBases, AModelessDualModeDialogIsInTheChainUntilDeleted)
{
    std::vector<ktCDialog*> before = chain();
    TestHostWindow owner;
    // Construction, not show(), links a modeless dialog into the chain, so it is expected at the
    // front before any window exists.
    auto* dialog = new CaptionedDialog(timedTemplate(), &owner, true);
    EXPECT_TRUE(dialog->isModeless());
    EXPECT_EQ(chain().front(), dialog);
    ASSERT_TRUE(dialog->show());
    // After close() only this copy of the handle is used, since the dialog is gone from the chain
    // without a delete here.
    HWND window = dialog->hwnd;
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(GetWindow(window, GW_OWNER), owner.hwnd);
    dialog->close();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(chain(), before);

    // A failed show stays in the chain until its owner deletes it.
    auto* failed = new CaptionedDialog(MAKEINTRESOURCEA(9999), &owner, true);
    EXPECT_FALSE(failed->show());
    EXPECT_EQ(chain().front(), failed);
    // No window was made that could delete the object when destroyed, so the delete falls to the
    // caller.
    delete failed;
    EXPECT_EQ(chain(), before);
}

TEST(DialogBases, TheControlWrappersCreateTheirSystemClasses)
{
    // The trackbar and tab classes belong to the common controls library and must be registered
    // before such windows can be created.
    loadCommonControls();
    TestHostWindow owner;
    const ControlPlace place{0, 0, 100, 20};
    auto* label = new ktCStatic(&owner, 11, SS_LEFT);
    auto* track = new ktCTrackbarControl(&owner, 12, 0);
    auto* tabs = new ktCTabControl(&owner, 13, 0);
    auto* button = new ktCPushButton(&owner, 14, BS_PUSHBUTTON);
    ASSERT_TRUE(label->createWithText("見出し", place));
    ASSERT_TRUE(track->createAt(place));
    ASSERT_TRUE(tabs->createAt(place));
    ASSERT_TRUE(button->createWithText("OK", place));
    // The comparison minds upper and lower case, so the names are spelled as the system reports
    // them.
    EXPECT_EQ(classOf(label->hwnd), "Static");
    EXPECT_EQ(classOf(track->hwnd), "msctls_trackbar32");
    EXPECT_EQ(classOf(tabs->hwnd), "SysTabControl32");
    EXPECT_EQ(classOf(button->hwnd), "Button");
    // Id 12 was given to the trackbar. Going from the id to a handle and back to the object shows
    // that window and wrapper are bound to each other.
    EXPECT_EQ(ktCWindow::fromHandle(GetDlgItem(owner.hwnd, 12)), track);
    // Bound objects made with the window allocation go with their windows.
    HWND labelWindow = label->hwnd;
    DestroyWindow(labelWindow);
    EXPECT_EQ(GetPropA(labelWindow, "w+"), nullptr);
}
