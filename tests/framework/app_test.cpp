// The application object: message loop routing, modeless chain, accelerators,
// the owned object and the small services beside it.
#include "framework/app.h"
#include "framework/dialog.h"
#include "framework/window.h"
#include "tests/support/dialog_template.h"
#include "tests/support/pump.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

constexpr WORD kEditId = 300;
constexpr int kAcceleratorTable = 200;
constexpr int kF5Command = 501;

// A main window that records the commands it receives.
class RecordingFrame : public ktCFrameWindow {
public:
    RecordingFrame() : ktCFrameWindow("VNQ_TEST_RECORDING_FRAME") { cx = 300; cy = 200; }
    int onCommand(WindowMessage& m, int commandId, int code) override
    {
        commands.push_back(commandId);
        return 1;
    }
    std::vector<int> commands;
};

// An edit control subclassed by the framework that records key messages.
class KeyRecorder : public ktCWindow {
public:
    KeyRecorder() : ktCWindow(nullptr, nullptr, 0) {}
    int onMessage(WindowMessage& m) override
    {
        if (m.message == WM_KEYDOWN) keys.push_back(static_cast<int>(m.wParam));
        return 0;
    }
    std::vector<int> keys;
};

// A modeless dialog that records which cancel commands reached it.
class ChainDialog : public ktCDialog {
public:
    ChainDialog() : ktCDialog(nullptr, nullptr, nullptr, Form::Modeless) {}
    int onCommand(WindowMessage& m, int commandId, int code) override
    {
        if (commandId == IDCANCEL) ++cancels;
        return 1;
    }
    int cancels = 0;
};

// Keeps the application's loop state out of the next test.
class AppTest : public testing::Test {
protected:
    void TearDown() override
    {
        theApp.mainWindow = nullptr;
        theApp.accelerators = nullptr;
        theApp.modelessHead = nullptr;
        theApp.cursorOverride = nullptr;
        // A destroyed frame window posts WM_QUIT: keep it from the next test.
        pumpFor(20);
    }
};

void postKey(HWND target, WPARAM key)
{
    PostMessageA(target, WM_KEYDOWN, key, 1);
    PostMessageA(target, WM_KEYUP, key, 0xC0000001);
}

}  // namespace

TEST_F(AppTest, AcceleratorReachesMainWindowWhileModelessDialogHasFocus)
{
    RecordingFrame frame;
    ASSERT_TRUE(frame.create());
    theApp.mainWindow = &frame;
    ASSERT_NE(theApp.loadAccelerators(MAKEINTRESOURCEA(kAcceleratorTable)), nullptr);

    DialogTemplateBuilder tpl(WS_POPUP | WS_VISIBLE | WS_CAPTION, 120, 60);
    tpl.addItem(0x0081, kEditId, WS_BORDER | WS_TABSTOP, 5, 5, 80, 12);
    ChainDialog dialog;
    ASSERT_NE(createTestDialog(tpl, &dialog, frame.hwnd), nullptr);
    theApp.addModelessDialog(&dialog);
    KeyRecorder edit;
    edit.attach(GetDlgItem(dialog.hwnd, kEditId), false);
    SetFocus(edit.hwnd);

    postKey(edit.hwnd, VK_F5);   // accelerator
    postKey(edit.hwnd, 'A');     // plain key: the dialog's control gets it
    PostQuitMessage(7);
    theApp.messageLoop();

    EXPECT_EQ(theApp.exitCode, 7);
    EXPECT_EQ(frame.commands, std::vector<int>{kF5Command});
    EXPECT_EQ(edit.keys, std::vector<int>{'A'});
    edit.detach(false);
    DestroyWindow(dialog.hwnd);
    frame.destroy();
}

TEST_F(AppTest, LastAddedDialogIsAskedFirstAndUnboundDialogsAreSkipped)
{
    // The inner dialog is a child of the outer one, so both would take a key
    // sent to the inner dialog's edit: the one asked first gets the Escape.
    DialogTemplateBuilder outerTpl(WS_POPUP | WS_VISIBLE | WS_CAPTION, 160, 100);
    ChainDialog outer;
    ASSERT_NE(createTestDialog(outerTpl, &outer), nullptr);
    DialogTemplateBuilder innerTpl(WS_CHILD | WS_VISIBLE, 120, 60);
    innerTpl.addItem(0x0081, kEditId, WS_BORDER | WS_TABSTOP, 5, 5, 80, 12);
    ChainDialog inner;
    ASSERT_NE(createTestDialog(innerTpl, &inner, outer.hwnd), nullptr);
    HWND edit = GetDlgItem(inner.hwnd, kEditId);
    ChainDialog unbound;  // never created: no window

    struct Case {
        std::vector<ChainDialog*> addOrder;
        ChainDialog* expected;
    };
    const Case cases[] = {
        {{&outer, &inner}, &inner},
        {{&inner, &outer}, &outer},
        {{&inner, &outer, &unbound}, &outer},
        {{&outer, &unbound}, &outer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        theApp.modelessHead = nullptr;
        for (ChainDialog* d : c.addOrder) theApp.addModelessDialog(d);
        outer.cancels = inner.cancels = 0;
        SetFocus(edit);
        postKey(edit, VK_ESCAPE);
        PostQuitMessage(0);
        theApp.messageLoop();
        EXPECT_EQ(c.expected->cancels, 1);
        EXPECT_EQ(outer.cancels + inner.cancels, 1);
    }
    DestroyWindow(outer.hwnd);
}

TEST_F(AppTest, RemovingDialogsFromTheChain)
{
    ChainDialog a, b, c, stranger;
    theApp.removeModelessDialog(&stranger);  // empty chain: nothing happens
    EXPECT_EQ(theApp.modelessHead, nullptr);

    theApp.addModelessDialog(&a);
    theApp.addModelessDialog(&b);
    EXPECT_EQ(theApp.addModelessDialog(&c), &c);
    auto chain = [] {
        std::vector<ktCDialog*> v;
        for (ktCDialog* d = theApp.modelessHead; d; d = d->nextModeless) v.push_back(d);
        return v;
    };
    EXPECT_EQ(chain(), (std::vector<ktCDialog*>{&c, &b, &a}));
    theApp.removeModelessDialog(&stranger);
    EXPECT_EQ(chain(), (std::vector<ktCDialog*>{&c, &b, &a}));
    theApp.removeModelessDialog(&b);  // middle
    EXPECT_EQ(chain(), (std::vector<ktCDialog*>{&c, &a}));
    theApp.removeModelessDialog(&c);  // head
    EXPECT_EQ(chain(), (std::vector<ktCDialog*>{&a}));
    theApp.removeModelessDialog(&a);
    EXPECT_TRUE(chain().empty());
}

namespace {

struct OwnedProbe : ktCOwnedObject {
    explicit OwnedProbe(int* deleted) : deleted(deleted) {}
    ~OwnedProbe() override { ++*deleted; }
    int* deleted;
};

}  // namespace

TEST_F(AppTest, LoopEndDeletesOwnedObjectOnce)
{
    int deleted = 0;
    theApp.owned = new OwnedProbe(&deleted);
    PostQuitMessage(3);
    theApp.messageLoop();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(theApp.owned, nullptr);
    EXPECT_EQ(theApp.exitCode, 3);
    theApp.deleteOwned();  // what the destructor does: nothing left to delete
    EXPECT_EQ(deleted, 1);
}

TEST_F(AppTest, MissingAcceleratorTableLeavesNoTable)
{
    EXPECT_EQ(theApp.loadAccelerators(MAKEINTRESOURCEA(9999)), nullptr);
    EXPECT_EQ(theApp.accelerators, nullptr);
}

TEST(Random, RangesAndModulus)
{
    for (int i = 0; i < 200; ++i) EXPECT_EQ(randomInRange(5, 5), 5);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int r = randomInRange(0, 9);
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 9);
        seen.insert(r);
    }
    EXPECT_EQ(seen.size(), 10u);
    // b = a - 1 gives a modulus of 65535: values above a stay below a + 65535.
    int highest = 0;
    for (int i = 0; i < 5000; ++i) {
        int r = randomInRange(100, 99);
        ASSERT_GE(r, 100);
        ASSERT_LT(r, 100 + 65535);
        highest = std::max(highest, r);
    }
    EXPECT_GT(highest, 100 + 9);
}

TEST(ModulePaths, DirectoryIsTheProgramFolderWithTrailingBackslash)
{
    std::string file;
    std::string dir;
    int length = theApp.getModuleFileName(file);
    theApp.getModuleDir(dir);
    EXPECT_EQ(length, static_cast<int>(file.size()));
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '\\');
    EXPECT_EQ(file.compare(0, dir.size(), dir), 0);
    EXPECT_EQ(file.substr(dir.size()), "framework_tests.exe");
}
