/*
 * Exercises the edit controls' character filters, the keyboard links between controls and the menu
 * wrapper, using real windows under a host window. Keys are sent straight to a control, so
 * filtering and focus moves are complete when the call returns. What a control passes on to its
 * parent is checked only after the message queue has been pumped. The host keeps a list of what
 * reached it, which is compared by order and parameters.
 */
#include "framework/controls.h"
#include "framework/edit.h"
#include "framework/menu.h"
#include "tests/support/host.h"
#include "tests/support/pump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string textOf(HWND window)
{
    // Longer text is cut to 127 characters, which is ample for these cases.
    char buffer[128] = {};
    GetWindowTextA(window, buffer, sizeof buffer);
    return buffer;
}

void putClipboardText(HWND owner, const char* text)
{
    // A failed ASSERT leaves only this helper, not the calling test.
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    // CF_TEXT data must include the terminating zero.
    size_t size = std::strlen(text) + 1;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(memory), text, size);
    GlobalUnlock(memory);
    // Once this succeeds the system owns the memory, so it is not freed here. The clipboard
    // requires a block allocated with GMEM_MOVEABLE.
    SetClipboardData(CF_TEXT, memory);
    CloseClipboard();
}

// One typing run. A null set means no filter of that kind; with both given, a character must be in
// the accepted set and not in the rejected one, so "abcd" with "abc" and "b" leaves "ac".
struct TypingCase {
    const char* accepted;
    const char* rejected;
    const char* start;
    const char* typed;  // \x16 is Ctrl+V, \b Backspace
    const char* expected;
};

class EditFilterTest : public testing::TestWithParam<TypingCase> {};

TEST_P(EditFilterTest, TypedCharactersAreFiltered)
{
    const TypingCase& c = GetParam();
    TestHostWindow host;
    auto* edit = new ktCEdit(&host, 7, ES_AUTOHSCROLL);
    ASSERT_TRUE(edit->createAt({10, 10, 200, 24}));
    edit->setAcceptedChars(c.accepted);
    edit->setRejectedChars(c.rejected);
    SetWindowTextA(edit->hwnd, c.start);
    // A position past the end is clamped to it, so typing appends to the start text.
    SendMessageA(edit->hwnd, EM_SETSEL, 100, 100);
    // Ctrl+V needs something to paste. "99" consists of accepted digits, so when the text stays
    // "1" it is the Ctrl+V character that was stopped, not the pasted text. Without filters the
    // same key gives "199".
    putClipboardText(host.hwnd, "99");
    for (const char* p = c.typed; *p; ++p) {
        // The cast keeps bytes from 0x80 upwards from being sign-extended in wParam.
        SendMessageA(edit->hwnd, WM_CHAR, static_cast<unsigned char>(*p), 1);
    }
    EXPECT_EQ(textOf(edit->hwnd), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditFilterTest,
                         testing::Values(TypingCase{"0123456789.-", nullptr, "", "12a3", "123"},
                                         TypingCase{"0123456789.-", nullptr, "", "-1.5x ", "-1.5"},
                                         TypingCase{"0123456789.-", nullptr, "12", "\b", "1"},
                                         TypingCase{"0123456789.-", nullptr, "1", "\x16", "1"},
                                         TypingCase{nullptr, nullptr, "1", "\x16", "199"},
                                         TypingCase{nullptr, ",\"", "", "a,b\"c", "abc"},
                                         TypingCase{"abc", "b", "", "abcd", "ac"}));

TEST(DigitEdit, AcceptsOnlyNumberCharacters)
{
    TestHostWindow host;
    auto* edit = new ktCDigitEdit(&host, 8, ES_AUTOHSCROLL);
    ASSERT_TRUE(edit->createAt({10, 10, 200, 24}));
    ASSERT_NE(edit->acceptedChars, nullptr);
    EXPECT_STREQ(edit->acceptedChars.get(), "0123456789.-");
    EXPECT_EQ(edit->rejectedChars, nullptr);
    // The x, the comma and the e are dropped, which leaves "-12.5".
    for (const char* p = "-x1,2.5e"; *p; ++p) SendMessageA(edit->hwnd, WM_CHAR, *p, 1);
    EXPECT_EQ(textOf(edit->hwnd), "-12.5");
}

TEST(EditFilter, DoubleByteCharactersAreSkippedWhole)
{
    // "表" is 0x95 0x5C in code page 932: its trail byte is the yen sign.
    EXPECT_FALSE(containsSingleByteChar("表", 0x5C));
    // The trail byte is skipped with its lead byte, and the search goes on to find the real 0x5C
    // after it.
    EXPECT_TRUE(containsSingleByteChar("表\\", 0x5C));
    EXPECT_TRUE(containsSingleByteChar("ab", 'b'));
    EXPECT_FALSE(containsSingleByteChar("ab", 'c'));
    // The low byte of 0x162 is 0x62, the code of 'b'; cutting the value down to a byte would give
    // a false match.
    EXPECT_FALSE(containsSingleByteChar("ab", 0x162));
    // A lead byte at the very end is not read past.
    EXPECT_FALSE(containsSingleByteChar("a\x95", 0));
    EXPECT_FALSE(containsSingleByteChar("a\x95", 'b'));
}

// Outside a dialog nobody else takes the keys: the links alone navigate.
TEST(ControlKeys, LinksNavigateAndUnusedKeysGoToTheParent)
{
    TestHostWindow host;
    auto* first = new ktCPushButton(&host, 41, BS_PUSHBUTTON);
    auto* second = new ktCPushButton(&host, 42, BS_PUSHBUTTON);
    ASSERT_TRUE(first->createWithText("一", {10, 10, 60, 24}));
    ASSERT_TRUE(second->createWithText("二", {80, 10, 60, 24}));
    // The links are one-way and set separately: first has only a next control, second only a
    // previous one.
    first->nextControl = second;
    second->prevControl = first;
    second->forwardKeys = 1;
    SetFocus(first->hwnd);
    SendMessageA(first->hwnd, WM_KEYDOWN, VK_TAB, 1);
    EXPECT_EQ(GetFocus(), second->hwnd);
    SendMessageA(second->hwnd, WM_KEYDOWN, VK_UP, 1);
    EXPECT_EQ(GetFocus(), first->hwnd);
    SendMessageA(first->hwnd, WM_KEYDOWN, VK_DOWN, 1);
    EXPECT_EQ(GetFocus(), second->hwnd);
    // No next link: Tab and Down are forwarded like any other key.
    SendMessageA(second->hwnd, WM_KEYDOWN, VK_TAB, 7);
    // The numbers passed as lParam are tags that tell the messages apart in the list: 7 and 8 must
    // arrive, 9 and 10 must not, 11 must.
    SendMessageA(second->hwnd, WM_KEYDOWN, VK_DOWN, 8);
    // Without forwarding nothing reaches the parent.
    SendMessageA(first->hwnd, WM_KEYDOWN, VK_ESCAPE, 9);
    first->forwardEscape = 1;
    // forwardEscape covers Escape alone, so this 'A' stays with the control.
    SendMessageA(first->hwnd, WM_KEYDOWN, 'A', 10);
    SendMessageA(first->hwnd, WM_KEYDOWN, VK_ESCAPE, 11);
    pumpFor(30);
    EXPECT_EQ(GetFocus(), second->hwnd);
    ASSERT_EQ(host.received.size(), 3u);
    EXPECT_EQ(host.received[0].message, static_cast<UINT>(kControlKey));
    EXPECT_EQ(host.received[0].wParam, static_cast<WPARAM>(VK_TAB));
    EXPECT_EQ(host.received[0].lParam, 7);
    EXPECT_EQ(host.received[1].wParam, static_cast<WPARAM>(VK_DOWN));
    EXPECT_EQ(host.received[2].message, static_cast<UINT>(kControlEscape));
    EXPECT_EQ(host.received[2].lParam, 11);

    // Enter clicks a default button (the click reaches the parent).
    int clicks = 0;
    // A host that counts clicks of button 43 through a pointer to the test's local variable, which
    // has to be set before any command arrives.
    struct ClickCounter : TestHostWindow {
        int* clicks = nullptr;
        int onCommand(WindowMessage&, int commandId, int code) override
        {
            if (commandId == 43 && code == BN_CLICKED) ++*clicks;
            return 1;
        }
    } counting;
    counting.clicks = &clicks;
    auto* button = new ktCPushButton(&counting, 43, BS_PUSHBUTTON);
    ASSERT_TRUE(button->createAt({10, 10, 60, 24}));
    // The same key is sent twice, before and after setting defaultButton, so the single click can
    // only come from the flag.
    SendMessageA(button->hwnd, WM_KEYDOWN, VK_RETURN, 1);
    pumpFor(30);
    EXPECT_EQ(clicks, 0);
    button->defaultButton = 1;
    SendMessageA(button->hwnd, WM_KEYDOWN, VK_RETURN, 1);
    pumpFor(30);
    EXPECT_EQ(clicks, 1);
}

TEST(Menu, SetsItemTextAndDestroysOnce)
{
    HMENU handle = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuA(handle, MF_STRING, 40001, "古い"));
    AppendMenuA(handle, MF_STRING, 40002, "そのまま");
    {
        ktCMenu menu(handle);
        EXPECT_TRUE(menu.setItemText(40001, "新しい項目"));
        // An unknown id is reported as false, and the neighbouring item keeps its text.
        EXPECT_FALSE(menu.setItemText(49999, "ない"));
        char buffer[64] = {};
        GetMenuStringA(handle, 40001, buffer, sizeof buffer, MF_BYCOMMAND);
        EXPECT_STREQ(buffer, "新しい項目");
        GetMenuStringA(handle, 40002, buffer, sizeof buffer, MF_BYCOMMAND);
        EXPECT_STREQ(buffer, "そのまま");
        // destroy() clears the stored handle, so the wrapper's destructor at the end of the block
        // starts from null.
        menu.destroy();
        EXPECT_EQ(menu.menu, nullptr);
    }
    EXPECT_FALSE(IsMenu(handle));
}

}  // namespace
