// The window base: binding, self-deletion, the common window and dialog
// procedures, the cursor override, error containment and window operations.
#include "framework/app.h"
#include "framework/dialog.h"
#include "framework/error.h"
#include "framework/window.h"
#include "tests/support/dialog_template.h"
#include "tests/support/msgbox.h"
#include "tests/support/pump.h"
#include "tests/support/testmessages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// A plain child-less popup that counts what reaches its slots.
class ProbeWindow : public ktCWindow {
public:
    // The counter may be null. Otherwise it must outlive the object, because the destructor writes
    // to it.
    explicit ProbeWindow(int* destroyedCount = nullptr)
        : ktCWindow("VNQ_TEST_PROBE_WINDOW", nullptr, 0), destroyed(destroyedCount)
    {
        // create() takes its style and placement from these members, so they are set before a test
        // calls it.
        style = WS_POPUP;
        x = y = 10;
        cx = cy = 100;
    }
    ~ProbeWindow() override
    {
        if (destroyed) ++*destroyed;
    }
    // The message is recorded before anything else, so even one that ends in a throw is counted. A
    // return of 1 makes m.result the answer to the sender, and 0 hands the message on to the
    // previous window procedure.
    int onMessage(WindowMessage& m) override
    {
        seen.push_back(m.message);
        if (m.message == WMUS_TEST_ANSWERED) {
            m.result = 42;
            return 1;
        }
        // The framework's own error is thrown as a pointer and the standard one below by value, so
        // the two messages need different catch clauses in the procedure under test.
        if (m.message == WMUS_TEST_THROWS_FILE_ERROR) throw new ktCFileError(ktCFileError::Read);
        if (m.message == WMUS_TEST_THROWS_ERROR) throw std::runtime_error("broken state");
        return 0;
    }
    // Commands have a slot of their own and do not show up in `seen`; the dispatch test relies on
    // that.
    int onCommand(WindowMessage& m, int commandId, int code) override
    {
        commands.push_back({commandId, code});
        return 1;
    }
    int count(UINT message) const
    {
        int n = 0;
        for (UINT s : seen) n += s == message;
        return n;
    }
    // This also fills with the messages of window creation, so a test that expects an exact count
    // either picks a message creation does not send or clears the list first.
    std::vector<UINT> seen;
    std::vector<std::pair<int, int>> commands;
    int* destroyed;
};

// A child control object that records its draw calls.
class DrawnChild : public ktCWindow {
public:
    // No class name is given because the object is never created as a window. It is attached to a
    // control that already exists.
    DrawnChild() : ktCWindow(nullptr, nullptr, 0) {}
    void onDrawItem(DRAWITEMSTRUCT* item) override { drawnIds.push_back(item->CtlID); }
    std::vector<UINT> drawnIds;
};

class ProbeDialog : public ktCDialog {
public:
    ProbeDialog() : ktCDialog(nullptr, nullptr, nullptr, Form::Modeless) {}
    // The cases cover the ways a dialog slot can end: an answer that is a value in itself, an
    // answer for the result slot, a return that is not 1, a throw, and 0 for everything else.
    int onMessage(WindowMessage& m) override
    {
        switch (m.message) {
        case WM_CTLCOLORSTATIC:
            // A stock brush belongs to the system, so no one has to delete it.
            m.result = reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH));
            return 1;
        case WMUS_TEST_DIALOG_ANSWERED:  // handled, answer through DWLP_MSGRESULT
            m.result = 77;
            return 1;
        case WMUS_TEST_DIALOG_NOT_HANDLED:  // a slot answer other than 1 is "not handled"
            m.result = 55;
            return 2;
        case WMUS_TEST_DIALOG_THROWS:
            throw new ktCError(0, "テスト");
        default:
            return 0;
        }
    }
};

constexpr WORD kButtonId = 310;

}  // namespace

TEST(WindowBinding, HeapObjectDeletesItselfMemberObjectIsOnlyUnbound)
{
    int heapDeleted = 0;
    auto* heap = new ProbeWindow(&heapDeleted);
    EXPECT_TRUE(heap->isHeapCreated());
    ASSERT_TRUE(heap->create());
    // The handle is kept apart because the object is gone after DestroyWindow, and reading
    // heap->hwnd then would touch freed memory.
    HWND heapWindow = heap->hwnd;
    EXPECT_EQ(ktCWindow::fromHandle(heapWindow), heap);
    DestroyWindow(heapWindow);
    EXPECT_EQ(heapDeleted, 1);
    EXPECT_FALSE(IsWindow(heapWindow));

    int memberDeleted = 0;
    {
        // The inner scope separates the two events: destroying the window leaves the counter at 0,
        // and leaving the scope raises it to 1.
        ProbeWindow member(&memberDeleted);
        EXPECT_FALSE(member.isHeapCreated());
        ASSERT_TRUE(member.create());
        HWND memberWindow = member.hwnd;
        DestroyWindow(memberWindow);
        EXPECT_EQ(memberDeleted, 0);
        // The object outlives its window here, so the handle must be cleared; otherwise it would
        // name a window that no longer exists.
        EXPECT_EQ(member.hwnd, nullptr);
        EXPECT_EQ(member.count(WM_DESTROY), 1);
    }
    EXPECT_EQ(memberDeleted, 1);
}

TEST(WindowBinding, OnlyTheObjectConstructedRightAfterTheAllocationIsHeapCreated)
{
    // The allocation of one object must not mark an object constructed
    // elsewhere in between (a member made during the heap object's set-up).
    auto* heap = new ProbeWindow();
    // Made while the heap object is alive, so a mark left over from that allocation would show up
    // on this one.
    ProbeWindow local;
    EXPECT_TRUE(heap->isHeapCreated());
    EXPECT_FALSE(local.isHeapCreated());
    delete heap;  // never created: deleting it is the owner's business
}

TEST(WindowBinding, LookupsOfUnboundAndNullWindows)
{
    EXPECT_EQ(ktCWindow::fromHandle(nullptr), nullptr);
    HWND plain = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 theApp.instance, nullptr);
    ASSERT_NE(plain, nullptr);
    // A window that the framework did not make has no object, and the lookup must say so with
    // null.
    EXPECT_EQ(ktCWindow::fromHandle(plain), nullptr);
    {
        // The reference binds an existing window for as long as it lives. Its destructor undoes
        // the binding, which the lookup after the scope checks.
        ktCWindowRef ref(plain);
        EXPECT_EQ(ktCWindow::fromHandle(plain), &ref);
        // Only the property is set: the window keeps its own procedure.
        EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(plain, GWLP_WNDPROC)), ref.previousProc);
    }
    EXPECT_EQ(ktCWindow::fromHandle(plain), nullptr);
    DestroyWindow(plain);
}

TEST(WindowBinding, LookupDoesNotHangWhenAnotherThreadHoldsTheLock)
{
    ProbeWindow window;
    ASSERT_TRUE(window.create());
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    // A mutex lets its owning thread in again, so the lock has to be held by another thread for
    // the lookup to wait at all. From here to the join the test uses EXPECT and not ASSERT: an
    // early return would destroy a running std::thread and end the process.
    std::thread holder([&] {
        HANDLE mutex = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, kWindowLookupMutexName);
        WaitForSingleObject(mutex, INFINITE);
        // Set after the lock is taken, so the main thread does not start its clock before there is
        // something to wait for.
        holding = true;
        while (!release) Sleep(10);
        // A mutex can be released only by the thread that owns it, so this cannot move to the main
        // thread.
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    });
    while (!holding) Sleep(1);
    DWORD start = GetTickCount();
    // The lookup must give up waiting after the timeout and still find the right object.
    EXPECT_EQ(ktCWindow::fromHandle(window.hwnd), &window);
    DWORD waited = GetTickCount() - start;
    // This has to come before the join, since the holder sleeps until it sees the flag.
    release = true;
    holder.join();
    // The tick count moves in steps of several milliseconds, so a full wait can measure a little
    // short; 50 ms are allowed for that. The upper bound leaves a second for a busy machine.
    EXPECT_GE(waited + 50, kWindowLookupTimeoutMs);
    EXPECT_LT(waited, kWindowLookupTimeoutMs + 1000);
    window.destroy();
}

TEST(WindowProcedure, SlotsAnswerOrPassToThePreviousProcedure)
{
    ProbeWindow window;
    ASSERT_TRUE(window.create());
    EXPECT_EQ(SendMessageA(window.hwnd, WMUS_TEST_ANSWERED, 0, 0), 42);
    // Not handled: DefWindowProc answers WM_GETTEXTLENGTH of an empty text.
    EXPECT_EQ(SendMessageA(window.hwnd, WM_GETTEXTLENGTH, 0, 0), 0);
    // The slot saw the message although it did not answer it.
    EXPECT_EQ(window.count(WM_GETTEXTLENGTH), 1);
    // The low word of wParam is the command id and the high word the notification code, so 123 and
    // 7 come out in that order.
    SendMessageA(window.hwnd, WM_COMMAND, MAKEWPARAM(123, 7), 0);
    ASSERT_EQ(window.commands.size(), 1u);
    EXPECT_EQ(window.commands[0], std::make_pair(123, 7));
    EXPECT_EQ(window.count(WM_COMMAND), 0);
    window.destroy();
}

TEST(WindowProcedure, DrawItemGoesToTheChildObjectOrTheParent)
{
    ProbeWindow window;
    ASSERT_TRUE(window.create());
    // Two owner-drawn buttons that differ in one point: the first gets an object, the second does
    // not. The same message must then take two different ways.
    HWND bound = CreateWindowExA(0, "BUTTON", "", WS_CHILD | BS_OWNERDRAW, 0, 0, 20, 20, window.hwnd,
                                 reinterpret_cast<HMENU>(1), theApp.instance, nullptr);
    HWND unbound = CreateWindowExA(0, "BUTTON", "", WS_CHILD | BS_OWNERDRAW, 0, 30, 20, 20, window.hwnd,
                                   reinterpret_cast<HMENU>(2), theApp.instance, nullptr);
    DrawnChild child;
    child.attach(bound, true);

    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = 1;
    item.hwndItem = bound;
    // The messages from creating the window and its children are dropped, so the counts below
    // belong to this test.
    window.seen.clear();
    EXPECT_EQ(SendMessageA(window.hwnd, WM_DRAWITEM, 1, reinterpret_cast<LPARAM>(&item)), TRUE);
    EXPECT_EQ(child.drawnIds, std::vector<UINT>{1});
    // Once the child's object has drawn the item, the parent's slot must not see the message as
    // well.
    EXPECT_EQ(window.count(WM_DRAWITEM), 0);

    item.CtlID = 2;
    item.hwndItem = unbound;
    // The answer is not checked, because the probe passes the message on and the default procedure
    // decides it.
    SendMessageA(window.hwnd, WM_DRAWITEM, 2, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(window.count(WM_DRAWITEM), 1);
    EXPECT_EQ(child.drawnIds.size(), 1u);
    // The child's object lets go while its control still exists; destroying the parent then takes
    // both buttons with it.
    child.detach(true);
    window.destroy();
}

TEST(WindowProcedure, CursorOverrideSwallowsSetCursorButNotMouseMove)
{
    ProbeWindow window;
    ASSERT_TRUE(window.create());
    HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
    // The override is held by the global application object, so it reaches beyond this window. It
    // is cleared further down, or later tests would lose their WM_SETCURSOR messages too.
    theApp.setCursor(wait);
    EXPECT_EQ(theApp.cursorOverride, wait);
    // TRUE tells Windows that the cursor has been dealt with. The probe's slot must not see the
    // message, as the count of 0 below shows.
    EXPECT_EQ(SendMessageA(window.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(window.hwnd),
                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), TRUE);
    SendMessageA(window.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(window.count(WM_SETCURSOR), 0);
    EXPECT_EQ(window.count(WM_MOUSEMOVE), 1);
    EXPECT_EQ(GetCursor(), wait);

    // With the override gone, the same message reaches the slot again, which shows that the
    // override alone had held it back.
    theApp.setCursor(nullptr);
    SendMessageA(window.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(window.hwnd),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(window.count(WM_SETCURSOR), 1);
    window.destroy();
}

TEST(WindowProcedure, ErrorsThrownInsideAreShownAndContained)
{
    // It catches the message boxes in place of showing them. A real box would wait for a click and
    // stop the test.
    MessageBoxInterceptor boxes;
    int deleted = 0;
    auto* window = new ProbeWindow(&deleted);
    ASSERT_TRUE(window->create());
    // An error must not escape through the window procedure, because Windows code lies between it
    // and the sender. The sender gets 0 after either kind of throw.
    EXPECT_EQ(SendMessageA(window->hwnd, WMUS_TEST_THROWS_FILE_ERROR, 0, 0), 0);
    EXPECT_EQ(SendMessageA(window->hwnd, WMUS_TEST_THROWS_ERROR, 0, 0), 0);
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, "ファイルの読み込みに失敗しました");
    EXPECT_EQ(boxes.boxes()[1].text, "broken state");
    // The window still works after both errors.
    EXPECT_EQ(SendMessageA(window->hwnd, WMUS_TEST_ANSWERED, 0, 0), 42);
    // This also deletes the object, so there is no delete afterwards.
    DestroyWindow(window->hwnd);
    EXPECT_EQ(deleted, 1);
}

TEST(DialogProcedure, AnswersByMessageKind)
{
    MessageBoxInterceptor boxes;
    DialogTemplateBuilder tpl(WS_POPUP, 100, 60);
    tpl.addItem(0x0080, kButtonId, BS_OWNERDRAW, 5, 5, 30, 12);
    ProbeDialog dialog;
    // The dialog object is a local, so destroying the window at the end unbinds it and does not
    // delete it.
    HWND hwnd = createTestDialog(tpl, &dialog);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(ktCWindow::fromHandle(hwnd), &dialog);

    // WM_CTLCOLORSTATIC: the brush is the answer itself.
    SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, 0);
    // The procedure is called directly. Through SendMessage the system's dialog code would stand
    // in between, and one could not tell a returned brush from TRUE with the brush in the result
    // slot.
    INT_PTR brush = ktCDialog::dialogProc(hwnd, WM_CTLCOLORSTATIC, 0, 0);
    EXPECT_EQ(brush, reinterpret_cast<INT_PTR>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(GetWindowLongPtrA(hwnd, DWLP_MSGRESULT), 0);

    // Other handled messages: TRUE, the answer in DWLP_MSGRESULT.
    EXPECT_EQ(ktCDialog::dialogProc(hwnd, WMUS_TEST_DIALOG_ANSWERED, 0, 0), TRUE);
    EXPECT_EQ(GetWindowLongPtrA(hwnd, DWLP_MSGRESULT), 77);

    // A slot answer of 2 counts as not handled.
    SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, 0);
    EXPECT_EQ(ktCDialog::dialogProc(hwnd, WMUS_TEST_DIALOG_NOT_HANDLED, 0, 0), FALSE);
    EXPECT_EQ(GetWindowLongPtrA(hwnd, DWLP_MSGRESULT), 0);

    // WM_DRAWITEM for a child without an object: FALSE.
    DRAWITEMSTRUCT item{};
    // hwndItem stays null, so the child has to be found through its control id.
    item.CtlID = kButtonId;
    EXPECT_EQ(ktCDialog::dialogProc(hwnd, WM_DRAWITEM, kButtonId, reinterpret_cast<LPARAM>(&item)), FALSE);
    DrawnChild child;
    // The same message is sent again with an object attached, and the answer turns from FALSE to
    // TRUE.
    child.attach(GetDlgItem(hwnd, kButtonId), true);
    EXPECT_EQ(ktCDialog::dialogProc(hwnd, WM_DRAWITEM, kButtonId, reinterpret_cast<LPARAM>(&item)), TRUE);
    EXPECT_EQ(child.drawnIds, std::vector<UINT>{kButtonId});
    child.detach(true);

    // An error in a slot is shown, the dialog answers FALSE and lives on.
    EXPECT_EQ(ktCDialog::dialogProc(hwnd, WMUS_TEST_DIALOG_THROWS, 0, 0), FALSE);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "テスト");

    // A window without an object: FALSE at once.
    HWND plain = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 theApp.instance, nullptr);
    EXPECT_EQ(ktCDialog::dialogProc(plain, WMUS_TEST_DIALOG_ANSWERED, 0, 0), FALSE);
    DestroyWindow(plain);

    DestroyWindow(hwnd);
    // A cleared handle shows that the dialog is unbound although the object lives on.
    EXPECT_EQ(dialog.hwnd, nullptr);
}

TEST(DialogProcedure, HeapDialogDeletesItselfOnDestroy)
{
    // Counts in its destructor, so the test can see the deletion without touching the deleted
    // object.
    struct CountingDialog : ProbeDialog {
        explicit CountingDialog(int* n) : count(n) {}
        ~CountingDialog() override { ++*count; }
        int* count;
    };
    int deleted = 0;
    DialogTemplateBuilder tpl(WS_POPUP, 100, 60);
    auto* dialog = new CountingDialog(&deleted);
    HWND hwnd = createTestDialog(tpl, dialog);
    ASSERT_NE(hwnd, nullptr);
    // Deletes the dialog, so `dialog` must not be used from here on.
    DestroyWindow(hwnd);
    EXPECT_EQ(deleted, 1);
}

TEST(FrameWindow, DestroyingItPostsQuit)
{
    {
        ktCFrameWindow frame("VNQ_TEST_FRAME");
        frame.style = WS_OVERLAPPEDWINDOW;
        ASSERT_TRUE(frame.create());
        // Windows may add style bits of its own, so only the requested ones are compared.
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(frame.hwnd, GWL_STYLE)) & WS_OVERLAPPEDWINDOW,
                  static_cast<DWORD>(WS_OVERLAPPEDWINDOW));
        frame.destroy();
    }
    // WM_QUIT goes to the thread's queue and not to the window, so it can still be read after the
    // frame is gone. Draining the queue also removes it, or the next test that pumps messages
    // would take it for its own.
    MSG msg;
    bool quit = false;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) quit = quit || msg.message == WM_QUIT;
    EXPECT_TRUE(quit);
}

TEST(WindowOperations, MoveIntoWorkArea)
{
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    // The cases are built from these edges and not from fixed numbers, so they hold for any screen
    // size and taskbar position.
    const int l = area.left, t = area.top, r = area.right, b = area.bottom;
    struct Case {
        int mode, x, y, cx, cy;
        int wantX, wantY, wantResult;
    };
    // In mode 1 a window 100 wide at r - 50 would end at r + 50 and so moves to r - 100. The too
    // wide one would land at l - 200 that way, so the left edge wins and it stays at l. Mode 2
    // looks at the origin alone: r + 40 becomes r - 1, the last column inside. In mode 3 a window
    // at l - 99, t - 79 still shows one pixel at (l, t) and is left alone.
    const Case cases[] = {
        // mode 1: the whole window inside
        {1, l - 50, t - 20, 100, 80, l, t, 1},
        {1, r - 50, b - 10, 100, 80, r - 100, b - 80, 1},
        {1, l + 10, t + 10, 100, 80, l + 10, t + 10, 0},
        {1, l + 5, t + 5, (r - l) + 200, 80, l, t + 5, 1},  // wider than the area: not below left
        // mode 2: the origin inside
        {2, l - 5, t - 5, 100, 80, l, t, 1},
        {2, r + 40, b + 40, 100, 80, r - 1, b - 1, 1},
        {2, r - 10, b - 10, 100, 80, r - 10, b - 10, 0},
        // mode 3: reset only when no corner is visible
        {3, l - 99, t - 79, 100, 80, l - 99, t - 79, 0},    // bottom-right corner at (l, t)
        {3, r - 1, t + 10, 100, 80, r - 1, t + 10, 0},       // top-left corner inside
        {3, l - 200, t - 200, 100, 80, l, t, 1},
        {3, r + 10, b + 10, 100, 80, l, t, 1},
        // other modes change nothing
        {0, l - 200, t - 200, 100, 80, l - 200, t - 200, 0},
        {4, r + 10, b + 10, 100, 80, r + 10, b + 10, 0},
    };
    ProbeWindow window;
    ASSERT_TRUE(window.create());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.x << "," << c.y);
        // The result is 1 when the position had to change and 0 when it was taken as given. The
        // window is placed in both cases, so the rectangle below is checked for both.
        EXPECT_EQ(window.moveIntoWorkArea(c.x, c.y, c.cx, c.cy, false, c.mode), c.wantResult);
        RECT placed{};
        GetWindowRect(window.hwnd, &placed);
        EXPECT_EQ(placed.left, c.wantX);
        EXPECT_EQ(placed.top, c.wantY);
        // The width is kept, even where it is larger than the work area.
        EXPECT_EQ(placed.right - placed.left, c.cx);
    }
    window.destroy();
}

TEST(WindowOperations, FixedTextRoundTrips)
{
    struct Case {
        int value, scale;
        const char* text;
    };
    // The scale sets the number of decimals: 100 gives two, 1 gives none and no point. Negative
    // values below one whole unit matter most: -5 / 100 is 0 in integers, so the minus sign of
    // "-0.05" cannot come from the whole part. The last entry is the largest int and must survive
    // the way back.
    const Case cases[] = {
        {1234, 100, "12.34"}, {5, 1, "5"},        {-5, 100, "-0.05"},   {-1234, 100, "-12.34"},
        {7, 1000, "0.007"},   {-12345, 1000, "-12.345"}, {99, 10, "9.9"}, {-1, 10, "-0.1"},
        {0, 100, "0.00"},     {-250, 1, "-250"},   {2147483647, 1000, "2147483.647"},
    };
    ProbeWindow window;
    ASSERT_TRUE(window.create());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        window.setFixedText(c.value, c.scale);
        // Starts as zeros, so a failed read gives an empty string and not stray bytes.
        char buffer[64] = {};
        GetWindowTextA(window.hwnd, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(window.getFixedText(c.scale), c.value);
    }
    // A scale without a fixed-point form writes the plain value.
    EXPECT_EQ(formatFixed(-250, 7), "-250");
    window.destroy();
}

TEST(WindowOperations, TypedFractionsReadAsTheDecimalsTheyStandFor)
{
    struct Case {
        const char* text;
        int scale, value;
    };
    // Surplus decimals are cut off, not rounded: "1.999" at scale 100 is 199. Missing ones count
    // as zeros, so "1.5" at scale 1000 is 1500. The sign covers the fraction too, which makes
    // "-0.5" -50. Text without a number reads as 0, and the long fraction at the end must not
    // count its far-off 9 or overflow.
    const Case cases[] = {
        {"1.5", 100, 150},    {"1.50", 100, 150},   {"12.34", 100, 1234},  {"-3", 100, -300},
        {"-1.5", 100, -150},  {"-0.5", 100, -50},   {"0.05", 100, 5},      {"1.234", 100, 123},
        {"1.999", 100, 199},  {"1.5", 1000, 1500},  {"1.05", 1000, 1050},  {"2.7", 10, 27},
        {"2.75", 10, 27},     {"1.5", 1, 1},        {".5", 100, 50},       {"  3.2", 100, 320},
        {"+4.1", 100, 410},   {"7.", 100, 700},     {"", 100, 0},          {"abc", 100, 0},
        {"1.000000000009", 1000, 1000},
    };
    ProbeWindow window;
    ASSERT_TRUE(window.create());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" at scale " << c.scale);
        // The text is set directly, as if typed, so forms that setFixedText would not write can be
        // tried.
        SetWindowTextA(window.hwnd, c.text);
        // The window's reader and the plain function must agree on every text.
        EXPECT_EQ(window.getFixedText(c.scale), c.value);
        EXPECT_EQ(parseFixed(c.text, c.scale), c.value);
    }
    window.destroy();
}

TEST(WindowOperations, ChildListsAndClassSearch)
{
    ProbeWindow window;
    ASSERT_TRUE(window.create());
    HWND button = CreateWindowExA(0, "BUTTON", "", WS_CHILD, 0, 0, 10, 10, window.hwnd, nullptr,
                                  theApp.instance, nullptr);
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD, 0, 0, 10, 10, window.hwnd, nullptr,
                                theApp.instance, nullptr);
    // A child of the edit control and so a grandchild of the window. It shows whether the list and
    // the search go below the first level.
    HWND nested = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 5, 5, edit, nullptr,
                                  theApp.instance, nullptr);
    std::vector<HWND> children;
    window.listChildren(children);
    EXPECT_EQ(children.size(), 3u);
    EXPECT_NE(std::find(children.begin(), children.end(), nested), children.end());

    // The button was made as "BUTTON", but Windows reports the name the class was registered
    // under, "Button". The search compares with that one exactly.
    EXPECT_EQ(window.findChildByClass("Button"), button);
    EXPECT_EQ(window.findChildByClass("Static"), nested);
    EXPECT_EQ(window.findChildByClass("button"), nullptr);  // case matters
    EXPECT_EQ(window.findChildByClass("Butto"), nullptr);   // and length
    window.destroy();
}
