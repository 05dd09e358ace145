/*
 * Runs dialogs from real templates and checks how they attach controls, exchange values, route
 * keys and close. The test dialog posts itself a message during initialisation, so a test's step
 * callback runs inside the dialog's own message loop; it inspects the live dialog and posts the
 * input that will end it. A modal create() returns only after that, which is why results are
 * checked behind it. The modeless tests put their dialog into the application's chain and run the
 * application's loop over whatever is queued.
 */
#include "framework/app.h"
#include "framework/controls.h"
#include "framework/dialog.h"
#include "framework/edit.h"
#include "tests/support/host.h"
#include "tests/support/msgbox.h"
#include "tests/support/pump.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const char* const kModalTemplate = MAKEINTRESOURCEA(310);
const char* const kModelessTemplate = MAKEINTRESOURCEA(311);
constexpr int kEditId = 1001;
constexpr int kCheckId = 1002;
constexpr int kListId = 1003;
constexpr int kComboId = 1004;
// Deliberately not an item of the template, so table entries with this id have nothing to attach
// to.
constexpr int kMissingId = 1099;
constexpr int kCodeButtonId = 1010;

enum TestDialogMessage : UINT { kRunStep = WM_APP + 1 };
constexpr UINT_PTR kSafetyTimer = 99;

// A global, because the table holds plain function pointers that cannot carry a counter. The
// fixture resets it before each test.
int attachCalls = 0;

// Each control class gets its own instance, whose address goes into the tables. The new object is
// not stored here; the tests reach it again from its window through ktCWindow::fromHandle.
template <typename Control>
void attachControl(ktCDialog* dialog, int controlId)
{
    ++attachCalls;
    new Control(dialog, controlId, 0);
}

// The missing item stands first, so the first control of the dialog has to be the first entry that
// really exists, the edit. Six of the seven entries can be attached, and the null entry ends the
// table.
const DialogControlEntry kEditFirstTable[] = {
    {attachControl<ktCDigitEdit>, kMissingId},
    {attachControl<ktCDigitEdit>, kEditId},
    {attachControl<ktCCheckBox>, kCheckId},
    {attachControl<ktCListBox>, kListId},
    {attachControl<ktCComboBox>, kComboId},
    {attachControl<ktCPushButton>, IDOK},
    {attachControl<ktCPushButton>, IDCANCEL},
    {nullptr, 0},
};

// The check box comes first: the dialog manager alone would focus the edit.
const DialogControlEntry kCheckFirstTable[] = {
    {attachControl<ktCPushButton>, kMissingId},
    {attachControl<ktCCheckBox>, kCheckId},
    {attachControl<ktCDigitEdit>, kEditId},
    {nullptr, 0},
};

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A dialog whose behaviour each test supplies through callbacks, and which records what happened
// to it. The callbacks and saveAnswer have to be set before they are needed, for a modal dialog
// before create(), as that call does not return until the dialog has closed.
class TestDialog : public ktCDialog {
public:
    TestDialog(const char* dialogTemplate, const DialogControlEntry* table, Form form, ktCWindow* owner = nullptr)
        : ktCDialog(dialogTemplate, owner, table, form)
    {
    }

    int onInitDialog() override
    {
        initCalls++;
        // Copied at this point to show that the table has already been worked through when
        // onInitDialog is called.
        firstAtInit = firstControlId;
        // This id is not in the template, so the button gets a window of its own.
        codeButton = new ktCPushButton(this, kCodeButtonId, BS_PUSHBUTTON | WS_TABSTOP);
        codeButton->createWithText("作成", {130, 150, 80, 24});
        // If a step fails to close a modal dialog, create() would never return and the whole test
        // run would hang. The timer ends it after five seconds.
        if (form == Form::Modal) SetTimer(hwnd, kSafetyTimer, 5000, nullptr);
        // Posted rather than called, so the step runs after initialisation has finished and the
        // initial focus is settled.
        PostMessageA(hwnd, kRunStep, 0, 0);
        return 0;
    }

    int exchange(bool save) override
    {
        HWND edit = GetDlgItem(hwnd, kEditId);
        // Saving copies the edit into value, loading copies value into the edit. The base class is
        // called in both directions, but on saving its answer is replaced by saveAnswer so that a
        // test can refuse.
        if (save) {
            char buffer[64] = {};
            GetWindowTextA(edit, buffer, sizeof buffer);
            value = buffer;
        } else {
            SetWindowTextA(edit, value.c_str());
            loads++;
        }
        int base = ktCDialog::exchange(save);
        return save ? saveAnswer : base;
    }

    int onMessage(WindowMessage& m) override
    {
        if (m.message == kRunStep) {
            // A test without a step, such as the modeless ones, simply lets the message pass.
            if (step) step(*this);
            return 1;
        }
        if (m.message == WM_TIMER && m.wParam == kSafetyTimer) {
            KillTimer(hwnd, kSafetyTimer);
            // A result no test expects, so a timeout shows up as a failure instead of looking like
            // Cancel (0), OK (1) or a failed start (-1).
            result = -2;
            destroy();
            return 1;
        }
        // This relies on the control notifications having consecutive numbers, with the key and
        // got-focus messages between these two.
        if (m.message >= kControlEscape && m.message <= kControlLostFocus) {
            // Recorded before the callback runs, so the callback already finds the message in the
            // list.
            received.push_back({m.message, m.wParam, m.lParam});
            if (onControlMessage) onControlMessage(*this, m);
            return 1;
        }
        return 0;
    }

    int onCommand(WindowMessage& m, int commandId, int code) override
    {
        // Only the button made in code is handled here. OK and Cancel must go on to the base
        // class, which closes the dialog.
        if (commandId == kCodeButtonId && code == BN_CLICKED) {
            codeButtonClicks++;
            return 1;
        }
        return ktCDialog::onCommand(m, commandId, code);
    }

    HWND item(int itemId) const { return GetDlgItem(hwnd, itemId); }
    template <typename T>
    T* control(int itemId) const
    {
        // The dynamic_cast gives null for an object of another class, so a non-null answer also
        // confirms the type that the table attached.
        return dynamic_cast<T*>(ktCWindow::fromHandle(item(itemId)));
    }
    int countReceived(UINT message) const
    {
        int n = 0;
        for (const Received& r : received) n += r.message == message;
        return n;
    }

    std::function<void(TestDialog&)> step;
    std::function<void(TestDialog&, WindowMessage&)> onControlMessage;
    std::vector<Received> received;
    // The starting text of the edit; a saved result such as "123" or an untouched "12" is judged
    // against it.
    std::string value = "12";
    int initCalls = 0;
    int loads = 0;
    // Minus one means that onInitDialog never ran, as opposed to 0 for a dialog without table
    // controls.
    int firstAtInit = -1;
    int codeButtonClicks = 0;
    int saveAnswer = 1;
    ktCPushButton* codeButton = nullptr;
};

// Builds the lParam of a key press: repeat count 1 in the low word and the scan code from bit 16
// up. Escape has scan code 1, which gives 0x00010001. Tests compare forwarded messages with the
// same value.
LPARAM keyData(WPARAM key)
{
    return 1 | (static_cast<LPARAM>(MapVirtualKeyA(static_cast<UINT>(key), MAPVK_VK_TO_VSC)) << 16);
}

void postKey(HWND window, WPARAM key)
{
    PostMessageA(window, WM_KEYDOWN, key, keyData(key));
}

// Runs the application's message loop over what is queued now.
void runAppLoop()
{
    // WM_QUIT is handed out only once no posted messages are left, so asking to quit first still
    // lets the loop work through everything queued and then return. The exit code is put back
    // because theApp is shared by all tests.
    int savedExit = theApp.exitCode;
    PostQuitMessage(0);
    theApp.messageLoop();
    theApp.exitCode = savedExit;
}

class DialogTest : public testing::Test {
protected:
    void SetUp() override { attachCalls = 0; }
    MessageBoxInterceptor boxes;
};

TEST_F(DialogTest, ModalRunEndsWithOkAndSavesTheValues)
{
    TestDialog dialog(kModalTemplate, kEditFirstTable, ktCDialog::Form::Modal);
    bool checked = false;
    dialog.step = [&](TestDialog& d) {
        // Table entries: the missing item was skipped, the others attached.
        EXPECT_EQ(d.firstAtInit, kEditId);
        // Seven entries less the one whose item does not exist.
        EXPECT_EQ(attachCalls, 6);
        EXPECT_NE(d.control<ktCDigitEdit>(kEditId), nullptr);
        EXPECT_NE(d.control<ktCCheckBox>(kCheckId), nullptr);
        EXPECT_NE(d.control<ktCListBox>(kListId), nullptr);
        EXPECT_NE(d.control<ktCComboBox>(kComboId), nullptr);
        EXPECT_EQ(GetFocus(), d.item(kEditId));
        char buffer[32] = {};
        GetWindowTextA(d.item(kEditId), buffer, sizeof buffer);
        EXPECT_STREQ(buffer, "12");  // put in by exchange(false)
        checked = true;
        // End puts the caret behind "12", so the 3 is appended. The x is then dropped by the digit
        // filter, and the click, posted last, finds "123" in the edit.
        postKey(d.item(kEditId), VK_END);
        PostMessageA(d.item(kEditId), WM_CHAR, '3', 1);
        PostMessageA(d.item(kEditId), WM_CHAR, 'x', 1);
        PostMessageA(d.item(IDOK), BM_CLICK, 0, 0);
    };
    EXPECT_TRUE(dialog.create());
    EXPECT_TRUE(checked);
    EXPECT_EQ(dialog.result, 1);
    EXPECT_EQ(dialog.saved, 1);
    EXPECT_EQ(dialog.value, "123");
    EXPECT_EQ(dialog.initCalls, 1);
    EXPECT_EQ(dialog.loads, 1);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(DialogTest, OkClosesWhateverTheSaveAnswers)
{
    TestHostWindow owner;
    TestDialog dialog(kModalTemplate, kEditFirstTable, ktCDialog::Form::Modal, &owner);
    // The save is refused, yet the dialog must still close with result 1 and keep the value it has
    // read.
    dialog.saveAnswer = 0;
    HWND ownerSeen = nullptr;
    dialog.step = [&](TestDialog& d) {
        // The owner can only be asked for while the dialog window exists, so it is noted here and
        // compared after create().
        ownerSeen = GetWindow(d.hwnd, GW_OWNER);
        SetWindowTextA(d.item(kEditId), "8");
        PostMessageA(d.hwnd, WM_COMMAND, IDOK, 0);
    };
    EXPECT_TRUE(dialog.create());
    EXPECT_EQ(ownerSeen, owner.hwnd);
    EXPECT_EQ(dialog.result, 1);
    EXPECT_EQ(dialog.value, "8");
}

TEST_F(DialogTest, EscapeWithoutForwardingCancelsWithResultZero)
{
    TestDialog dialog(kModalTemplate, kEditFirstTable, ktCDialog::Form::Modal);
    // Escape takes the dialog manager's usual way to Cancel. Nothing is saved, so value keeps its
    // "12" even though the edit was filled from it.
    dialog.step = [](TestDialog& d) { postKey(d.item(kEditId), VK_ESCAPE); };
    EXPECT_TRUE(dialog.create());
    EXPECT_EQ(dialog.result, 0);
    EXPECT_EQ(dialog.saved, 0);
    EXPECT_EQ(dialog.value, "12");
    EXPECT_TRUE(dialog.received.empty());
}

TEST_F(DialogTest, InitialisationFocusesTheFirstTableControl)
{
    TestDialog dialog(kModalTemplate, kCheckFirstTable, ktCDialog::Form::Modal);
    HWND focused = nullptr;
    HWND check = nullptr;
    dialog.step = [&](TestDialog& d) {
        // Only noted here; the comparison follows after the dialog has closed.
        focused = GetFocus();
        check = d.item(kCheckId);
        EXPECT_EQ(d.firstAtInit, kCheckId);
        PostMessageA(d.hwnd, WM_COMMAND, IDCANCEL, 0);
    };
    EXPECT_TRUE(dialog.create());
    // The focus set by the initialisation survives: the dialog manager was
    // told not to move it to the first tab stop (the edit).
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(focused, check);
    EXPECT_EQ(dialog.result, 0);
}

TEST_F(DialogTest, ForwardedEscapeReachesTheParentInsteadOfClosing)
{
    TestDialog dialog(kModalTemplate, kEditFirstTable, ktCDialog::Form::Modal);
    HWND edit = nullptr;
    dialog.step = [&](TestDialog& d) {
        edit = d.item(kEditId);
        // Only Escape is forwarded here, so it arrives as kControlEscape, not as the general key
        // message.
        d.control<ktCControl>(kEditId)->forwardEscape = 1;
        postKey(edit, VK_ESCAPE);
    };
    // The dialog is closed with OK on purpose: result 1 proves that this callback ended it, since
    // an Escape handled by the dialog manager would have given 0.
    dialog.onControlMessage = [](TestDialog& d, WindowMessage&) { PostMessageA(d.hwnd, WM_COMMAND, IDOK, 0); };
    EXPECT_TRUE(dialog.create());
    EXPECT_EQ(dialog.result, 1);
    ASSERT_EQ(dialog.received.size(), 1u);
    EXPECT_EQ(dialog.received[0].message, static_cast<UINT>(kControlEscape));
    EXPECT_EQ(dialog.received[0].wParam, static_cast<WPARAM>(VK_ESCAPE));
    EXPECT_EQ(dialog.received[0].lParam, keyData(VK_ESCAPE));
}

TEST_F(DialogTest, ForwardedKeysReachTheParentAndTheControl)
{
    TestDialog dialog(kModalTemplate, kEditFirstTable, ktCDialog::Form::Modal);
    HWND edit = nullptr;
    HWND focusAfterTab = nullptr;
    dialog.step = [&](TestDialog& d) {
        auto* control = d.control<ktCControl>(kEditId);
        edit = control->hwnd;
        control->forwardKeys = 1;
        control->forwardEscape = 1;
        SetWindowTextA(edit, "456");
        // The caret starts at 0, so finding it at 3 later shows that the edit acted on End as
        // well.
        SendMessageA(edit, EM_SETSEL, 0, 0);
        postKey(edit, VK_END);
        postKey(edit, VK_TAB);  // no next control: forwarded, not navigated
        // Escape comes last because its arrival is the signal for the callback to close the
        // dialog.
        postKey(edit, VK_ESCAPE);
    };
    DWORD caretAfterEnd = 0;
    dialog.onControlMessage = [&](TestDialog& d, WindowMessage& m) {
        // The caret is read while the forwarded End is being delivered, before the later keys can
        // change anything.
        if (m.wParam == VK_END) SendMessageA(edit, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&caretAfterEnd));
        if (m.wParam != VK_ESCAPE) return;
        focusAfterTab = GetFocus();
        PostMessageA(d.hwnd, WM_COMMAND, IDCANCEL, 0);
    };
    EXPECT_TRUE(dialog.create());
    EXPECT_EQ(dialog.result, 0);
    ASSERT_EQ(dialog.received.size(), 3u);
    // With every key forwarded, Escape too goes as an ordinary key.
    const WPARAM keys[] = {VK_END, VK_TAB, VK_ESCAPE};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(dialog.received[i].message, static_cast<UINT>(kControlKey)) << i;
        EXPECT_EQ(dialog.received[i].wParam, keys[i]) << i;
        EXPECT_EQ(dialog.received[i].lParam, keyData(keys[i])) << i;
    }
    // The edit still handled End itself, and Tab did not move the focus.
    EXPECT_EQ(caretAfterEnd, 3u);
    EXPECT_EQ(focusAfterTab, edit);
}

TEST_F(DialogTest, EnterClicksADefaultButtonControl)
{
    auto step = [](TestDialog& d) {
        auto* check = d.control<ktCCheckBox>(kCheckId);
        // The flag is set on a check box, to show that Enter clicks whichever focused button
        // control carries it.
        check->defaultButton = 1;
        SetFocus(check->hwnd);
        postKey(check->hwnd, VK_RETURN);
    };
    int clicks = 0;
    LRESULT state = 0;
    // Watches the check box and closes the dialog on its first click. Both pointers lead to locals
    // of the test and must be set before create().
    struct CheckWatch : TestDialog {
        using TestDialog::TestDialog;
        int onCommand(WindowMessage& m, int commandId, int code) override
        {
            if (commandId == kCheckId && code == BN_CLICKED) {
                ++*clicks;
                *state = SendMessageA(item(kCheckId), BM_GETCHECK, 0, 0);
                // Closing with Cancel leaves result 0, which tells this path from Enter pressing
                // the OK button.
                PostMessageA(hwnd, WM_COMMAND, IDCANCEL, 0);
                return 1;
            }
            return TestDialog::onCommand(m, commandId, code);
        }
        int* clicks = nullptr;
        LRESULT* state = nullptr;
    };
    CheckWatch watched(kModalTemplate, kEditFirstTable, ktCDialog::Form::Modal);
    watched.step = step;
    watched.clicks = &clicks;
    watched.state = &state;
    EXPECT_TRUE(watched.create());
    // Without the flag the dialog manager would have pressed OK (result 1).
    EXPECT_EQ(watched.result, 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(state, BST_CHECKED);
}

TEST_F(DialogTest, ControlsMadeInCodeUseTheTemplateItemWhenThereIsOne)
{
    // Without a table, the only control objects are those the code creates itself.
    TestDialog dialog(kModalTemplate, nullptr, ktCDialog::Form::Modal);
    dialog.step = [](TestDialog& d) {
        // Not in the template: a new child window with the text and place.
        ktCPushButton* made = d.codeButton;
        ASSERT_NE(made->hwnd, nullptr);
        EXPECT_EQ(GetParent(made->hwnd), d.hwnd);
        EXPECT_EQ(GetDlgCtrlID(made->hwnd), kCodeButtonId);
        char caption[32] = {};
        GetWindowTextA(made->hwnd, caption, sizeof caption);
        EXPECT_STREQ(caption, "作成");
        RECT r{};
        GetWindowRect(made->hwnd, &r);
        EXPECT_EQ(r.right - r.left, 80);
        EXPECT_EQ(r.bottom - r.top, 24);
        // In the template: the item is taken unchanged.
        RECT before{};
        GetWindowRect(d.item(kCheckId), &before);
        // The caption and the 5 by 5 rectangle given below are meant to be ignored: the template
        // item keeps its own text and width.
        auto* check = new ktCCheckBox(&d, kCheckId, BS_AUTOCHECKBOX | WS_TABSTOP);
        EXPECT_TRUE(check->createWithText("別の文字", {0, 0, 5, 5}));
        EXPECT_EQ(check->hwnd, d.item(kCheckId));
        GetWindowTextA(check->hwnd, caption, sizeof caption);
        EXPECT_STREQ(caption, "確認");
        RECT after{};
        GetWindowRect(check->hwnd, &after);
        EXPECT_EQ(after.right - after.left, before.right - before.left);
        // Without a table nothing is attached and no control is focused by it.
        EXPECT_EQ(d.firstAtInit, 0);
        EXPECT_EQ(attachCalls, 0);
        PostMessageA(d.hwnd, WM_COMMAND, IDOK, 0);
    };
    EXPECT_TRUE(dialog.create());
    EXPECT_EQ(dialog.result, 1);
}

TEST_F(DialogTest, AttachingAgainSkipsItemsThatHaveObjects)
{
    TestDialog dialog(kModalTemplate, kEditFirstTable, ktCDialog::Form::Modal);
    ktCWindow* editBefore = nullptr;
    ktCWindow* editAfter = nullptr;
    int loadsBefore = 0;
    dialog.step = [&](TestDialog& d) {
        editBefore = ktCWindow::fromHandle(d.item(kEditId));
        loadsBefore = d.loads;
        // A second pass over the table must find every item occupied, so the count stays at 6
        // instead of reaching 12. The argument has the values loaded once more, which loads shows.
        d.attachControls(true);
        editAfter = ktCWindow::fromHandle(d.item(kEditId));
        PostMessageA(d.hwnd, WM_COMMAND, IDCANCEL, 0);
    };
    EXPECT_TRUE(dialog.create());
    EXPECT_EQ(attachCalls, 6);
    EXPECT_EQ(editBefore, editAfter);
    EXPECT_EQ(dialog.loads, loadsBefore + 1);
}

// A modeless dialog made with the window allocation, in the application's
// chain; it deletes itself (and leaves the chain) when destroyed.
class ModelessDialogTest : public DialogTest {
protected:
    void SetUp() override
    {
        // Has to be called explicitly, since this override replaces the base SetUp that resets
        // attachCalls.
        DialogTest::SetUp();
        dialog = new TestDialog(kModelessTemplate, kEditFirstTable, ktCDialog::Form::Modeless);
        ASSERT_TRUE(dialog->create());
        // The dialog joins the chain only after its window exists. From then on the application's
        // loop offers messages to its dialog manager, which Tab and Escape depend on.
        theApp.addModelessDialog(dialog);
        // Lets the messages posted during creation drain, so that each test starts with the edit
        // focused and an empty queue.
        pumpFor(50);
        edit = dialog->control<ktCControl>(kEditId);
        check = dialog->control<ktCControl>(kCheckId);
        cancel = dialog->control<ktCControl>(IDCANCEL);
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(check, nullptr);
        ASSERT_NE(cancel, nullptr);
    }
    void TearDown() override
    {
        // A test that has closed the dialog sets the pointer to null; any other dialog is closed
        // here.
        if (dialog && IsWindow(window())) dialog->destroy();
        // An entry left in the chain would carry over into the following tests, because theApp
        // outlives the fixture.
        EXPECT_EQ(theApp.modelessHead, nullptr);
    }
    HWND window() const { return dialog->hwnd; }

    TestDialog* dialog = nullptr;
    ktCControl* edit = nullptr;
    ktCControl* check = nullptr;
    ktCControl* cancel = nullptr;
};

TEST_F(ModelessDialogTest, TabMovesThroughTheDialogManagerOfTheChain)
{
    EXPECT_EQ(theApp.modelessHead, dialog);
    EXPECT_EQ(GetFocus(), edit->hwnd);
    // No links are set, so Tab follows the order of the template, where the check box comes after
    // the edit.
    postKey(edit->hwnd, VK_TAB);
    runAppLoop();
    EXPECT_EQ(GetFocus(), check->hwnd);
    // Escape reaches the dialog manager, which cancels: the dialog is gone.
    postKey(check->hwnd, VK_ESCAPE);
    runAppLoop();
    EXPECT_FALSE(IsWindow(window()));
    dialog = nullptr;
}

TEST_F(ModelessDialogTest, LinkedControlsOverrideTheTabOrder)
{
    // The links run from edit to Cancel to check box, against the template order, in which Tab
    // would go from the edit straight to the check box.
    edit->nextControl = cancel;
    cancel->prevControl = edit;
    cancel->nextControl = check;
    postKey(edit->hwnd, VK_TAB);
    runAppLoop();
    EXPECT_EQ(GetFocus(), cancel->hwnd);
    postKey(cancel->hwnd, VK_UP);
    runAppLoop();
    EXPECT_EQ(GetFocus(), edit->hwnd);
    // The focus is set by hand because the step before moved it back to the edit.
    SetFocus(cancel->hwnd);
    postKey(cancel->hwnd, VK_DOWN);
    runAppLoop();
    EXPECT_EQ(GetFocus(), check->hwnd);

    // Shift+Tab follows the previous link (thread key state, as the
    // dialog manager reads it).
    SetFocus(cancel->hwnd);
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    BYTE savedShift = keys[VK_SHIFT];
    // The high bit marks a key as down. SetKeyboardState changes the table of this thread only, so
    // no real key press is needed.
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    postKey(cancel->hwnd, VK_TAB);
    runAppLoop();
    // Shift is released again before the check, otherwise later tests would run with it held down.
    keys[VK_SHIFT] = savedShift;
    SetKeyboardState(keys);
    EXPECT_EQ(GetFocus(), edit->hwnd);
}

TEST_F(ModelessDialogTest, FocusChangesAreNotifiedToTheParent)
{
    check->notifyFocus = 1;
    ASSERT_EQ(GetFocus(), edit->hwnd);
    SetFocus(check->hwnd);
    SetFocus(edit->hwnd);
    // The notifications are posted, so they arrive only once the queue is pumped.
    ASSERT_TRUE(pumpUntil([&] { return dialog->received.size() >= 2; }));
    ASSERT_EQ(dialog->received.size(), 2u);
    EXPECT_EQ(dialog->received[0].message, static_cast<UINT>(kControlGotFocus));
    // wParam names the other window of the change: the one that lost the focus here, and the one
    // that receives it in the second message. That is the edit both times, while lParam is the
    // control object itself.
    EXPECT_EQ(dialog->received[0].wParam, reinterpret_cast<WPARAM>(edit->hwnd));
    EXPECT_EQ(dialog->received[0].lParam, reinterpret_cast<LPARAM>(check));
    EXPECT_EQ(dialog->received[1].message, static_cast<UINT>(kControlLostFocus));
    EXPECT_EQ(dialog->received[1].wParam, reinterpret_cast<WPARAM>(edit->hwnd));
    EXPECT_EQ(dialog->received[1].lParam, reinterpret_cast<LPARAM>(check));
    // Without the flag nothing is posted.
    SetFocus(check->hwnd);
    SetFocus(cancel->hwnd);
    // The two changes above still ran with the flag set and bring the count from 2 to 4. The two
    // below must add nothing.
    check->notifyFocus = 0;
    SetFocus(check->hwnd);
    SetFocus(edit->hwnd);
    pumpFor(50);
    EXPECT_EQ(dialog->received.size(), 4u);
}

TEST_F(ModelessDialogTest, HoverTakesTheFocusOnlyWhenAsked)
{
    // The move is sent directly, so the real mouse position plays no part. The same message is
    // repeated with the flag set, and only then may the focus change.
    SendMessageA(check->hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(GetFocus(), edit->hwnd);
    check->focusOnHover = 1;
    SendMessageA(check->hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(GetFocus(), check->hwnd);
}

TEST_F(ModelessDialogTest, OkDestroysTheModelessWindow)
{
    // Posted so that the click is handled inside the application's loop, as it would be for a
    // modeless dialog in use.
    PostMessageA(window(), WM_COMMAND, IDOK, 0);
    runAppLoop();
    EXPECT_FALSE(IsWindow(window()));
    dialog = nullptr;  // deleted itself with its window
}

TEST_F(DialogTest, MissingTemplateFailsWithResultMinusOne)
{
    TestDialog dialog(MAKEINTRESOURCEA(9999), kEditFirstTable, ktCDialog::Form::Modal);
    EXPECT_FALSE(dialog.create());
    // Minus one sets a dialog that never started apart from one that was cancelled, which gives 0.
    EXPECT_EQ(dialog.result, -1);
    TestDialog modeless(MAKEINTRESOURCEA(9999), kEditFirstTable, ktCDialog::Form::Modeless);
    EXPECT_FALSE(modeless.create());
}

}  // namespace
