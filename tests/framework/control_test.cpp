#include "framework/edit.h"
#include "framework/menu.h"
#include "tests/support/host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string textOf(HWND window)
{
    char buffer[128] = {};
    GetWindowTextA(window, buffer, sizeof buffer);
    return buffer;
}

void putClipboardText(HWND owner, const char* text)
{
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    size_t size = std::strlen(text) + 1;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(memory), text, size);
    GlobalUnlock(memory);
    SetClipboardData(CF_TEXT, memory);
    CloseClipboard();
}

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
    SendMessageA(edit->hwnd, EM_SETSEL, 100, 100);
    putClipboardText(host.hwnd, "99");
    for (const char* p = c.typed; *p; ++p) {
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
    for (const char* p = "-x1,2.5e"; *p; ++p) SendMessageA(edit->hwnd, WM_CHAR, *p, 1);
    EXPECT_EQ(textOf(edit->hwnd), "-12.5");
}

TEST(EditFilter, DoubleByteCharactersAreSkippedWhole)
{
    // "表" is 0x95 0x5C in code page 932: its trail byte is the yen sign.
    EXPECT_FALSE(containsSingleByteChar("表", 0x5C));
    EXPECT_TRUE(containsSingleByteChar("表\\", 0x5C));
    EXPECT_TRUE(containsSingleByteChar("ab", 'b'));
    EXPECT_FALSE(containsSingleByteChar("ab", 'c'));
    EXPECT_FALSE(containsSingleByteChar("ab", 0x162));
    // A lead byte at the very end is not read past.
    EXPECT_FALSE(containsSingleByteChar("a\x95", 0));
    EXPECT_FALSE(containsSingleByteChar("a\x95", 'b'));
}

TEST(Menu, SetsItemTextAndDestroysOnce)
{
    HMENU handle = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuA(handle, MF_STRING, 40001, "古い"));
    AppendMenuA(handle, MF_STRING, 40002, "そのまま");
    {
        ktCMenu menu(handle);
        EXPECT_TRUE(menu.setItemText(40001, "新しい項目"));
        EXPECT_FALSE(menu.setItemText(49999, "ない"));
        char buffer[64] = {};
        GetMenuStringA(handle, 40001, buffer, sizeof buffer, MF_BYCOMMAND);
        EXPECT_STREQ(buffer, "新しい項目");
        GetMenuStringA(handle, 40002, buffer, sizeof buffer, MF_BYCOMMAND);
        EXPECT_STREQ(buffer, "そのまま");
        menu.destroy();
        EXPECT_EQ(menu.menu, nullptr);
    }
    EXPECT_FALSE(IsMenu(handle));
}

}  // namespace
