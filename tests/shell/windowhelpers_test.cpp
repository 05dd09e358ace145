// Line-break conversion, keeping dragged windows reachable and bringing the
// main window to the front from another thread.
#include "framework/app.h"
#include "game/shell/windowhelpers.h"
#include "tests/support/foreground.h"
#include "tests/support/host.h"
#include "tests/support/pump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Converts into a buffer of exactly size bytes followed by guard bytes.
struct Converted {
    bool complete;
    std::string text;
    bool guardIntact;
};

Converted convert(const char* source, size_t size)
{
    std::string buffer(size + 8, '\x7f');
    bool complete = convertLineBreaks(buffer.data(), size, source);
    bool guard = buffer.compare(size, 8, std::string(8, '\x7f')) == 0;
    return {complete, size ? std::string(buffer.c_str()) : std::string(), guard};
}

}  // namespace

TEST(LineBreaks, LoneLineFeedsBecomePairsAndTheRestIsKept)
{
    struct Case {
        const char* source;
        const char* expected;
    };
    const Case cases[] = {
        {"", ""},
        {"a\nb", "a\r\nb"},
        {"a\r\nb", "a\r\nb"},
        {"a\rb", "a\rb"},
        {"\n\n", "\r\n\r\n"},
        {"\r\r\n\n", "\r\r\n\r\n"},
        // "表" is 0x95 0x5C: its trail byte is a backslash, kept with its lead.
        {"表\n示", "表\r\n示"},
        // A double-byte character whose trail byte is a line feed's value
        // does not exist; a lone lead byte at the end is copied as it is.
        {"x\x81", "x\x81"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        Converted out = convert(c.source, 64);
        EXPECT_TRUE(out.complete);
        EXPECT_EQ(out.text, c.expected);
        EXPECT_TRUE(out.guardIntact);
    }
}

TEST(LineBreaks, NeverWritesPastTheDestinationAndCutsOnlyBetweenCharacters)
{
    struct Case {
        const char* source;
        size_t size;
        const char* expected;
        bool complete;
    };
    const Case cases[] = {
        {"abc", 4, "abc", true},
        {"abc", 3, "ab", false},
        {"abc", 1, "", false},
        // A new pair is not cut in half.
        {"a\nb", 3, "a", false},
        {"a\nb", 4, "a\r\n", false},
        {"a\nb", 5, "a\r\nb", true},
        {"a\r\nb", 3, "a", false},
        // Nor is a double-byte character.
        {"a表", 3, "a", false},
        {"a表", 4, "a表", true},
        // The documented worst case: twice the source length and the end.
        {"\n\n\n", 7, "\r\n\r\n\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " in " + std::to_string(c.size));
        Converted out = convert(c.source, c.size);
        EXPECT_EQ(out.complete, c.complete);
        EXPECT_EQ(out.text, c.expected);
        EXPECT_TRUE(out.guardIntact);
    }
}

TEST(LineBreaks, ASizeOfZeroWritesNothing)
{
    char byte = '\x7f';
    EXPECT_FALSE(convertLineBreaks(&byte, 0, "a"));
    EXPECT_EQ(byte, '\x7f');
}

TEST(WorkAreaClamp, AWindowDraggedOutOfReachIsPutBackWithItsSize)
{
    const RECT area{0, 0, 1000, 700};
    struct Case {
        RECT dragged;
        RECT expected;
    };
    const Case cases[] = {
        {{100, 100, 300, 200}, {100, 100, 300, 200}},  // inside: unchanged
        {{100, 690, 300, 790}, {100, 680, 300, 780}},  // top below the bottom edge - 20
        {{100, -150, 300, 10}, {100, -140, 300, 20}},  // bottom above 20
        {{990, 100, 1190, 200}, {980, 100, 1180, 200}}, // left beyond the right edge - 20
        {{-250, 100, 10, 200}, {-230, 100, 30, 200}},  // right left of 30
        {{995, 695, 1095, 795}, {980, 680, 1080, 780}}, // both at once
        {{100, 680, 300, 780}, {100, 680, 300, 780}},  // exactly at the limit
    };
    for (const Case& c : cases) {
        RECT rect = c.dragged;
        clampRectToArea(rect, area);
        EXPECT_TRUE(EqualRect(&rect, &c.expected))
            << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
    }
}

TEST(WorkAreaClamp, UsesTheDesktopWorkArea)
{
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    RECT rect{area.left, area.bottom + 50, area.left + 100, area.bottom + 150};
    clampRectToWorkArea(rect);
    EXPECT_EQ(rect.top, area.bottom - 20);
    EXPECT_EQ(rect.bottom - rect.top, 100);
}

TEST(MainWindowFront, AnotherThreadBringsTheMainWindowToTheFront)
{
    TestHostWindow main;
    ShowWindow(main.hwnd, SW_SHOW);
    ClickedWindow other;
    ASSERT_TRUE(other.bringInFront(30000)) << "in front: " << frontWindowDescription();
    ForegroundWatch watch;
    ktCWindow* saved = theApp.mainWindow;
    theApp.mainWindow = &main;
    // The user-interface thread keeps pumping meanwhile, as it does in a game.
    std::atomic<bool> done{false};
    std::thread phase([&] {
        bringMainWindowToFront();
        done = true;
    });
    pumpUntil([&] { return done.load(); }, 5000);
    phase.join();
    // The window manager may hand the front back to the other window later:
    // what counts is that the main window came there.
    pumpUntil([&] { return watch.cameInFront(main.hwnd); }, 30000);
    EXPECT_TRUE(watch.cameInFront(main.hwnd)) << "in front: " << frontWindowDescription();
    theApp.mainWindow = saved;
}
