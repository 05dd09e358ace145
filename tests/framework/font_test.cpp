// Shift-JIS fonts really render Japanese text.
#include "framework/bitmap.h"
#include "framework/dc.h"
#include "framework/font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Draws text black on white into a 200 by 40 bitmap and counts the pixels
// that are not white.
int inkOf(HFONT font, const char* text)
{
    HDC screen = GetDC(nullptr);
    ktCBitmap canvas(screen, 200, 40);
    ReleaseDC(nullptr, screen);
    ktCMemoryDC dc(nullptr);
    dc.select(canvas.handle());
    dc.fillRect(0, 0, 199, 39, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(dc.hdc, font);
    SetTextColor(dc.hdc, RGB(0, 0, 0));
    SetBkMode(dc.hdc, TRANSPARENT);
    TextOutA(dc.hdc, 2, 2, text, static_cast<int>(std::strlen(text)));
    SelectObject(dc.hdc, old);
    int ink = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 200; ++x) ink += GetPixel(dc.hdc, x, y) != RGB(255, 255, 255);
    }
    return ink;
}

}  // namespace

TEST(Font, ShiftJisFontDrawsJapaneseGlyphs)
{
    for (const char* face : {"ＭＳ ゴシック", "ＭＳ 明朝"}) {
        SCOPED_TRACE(face);
        ktCFont font;
        ASSERT_NE(font.create(24, FW_NORMAL, face), nullptr);
        LOGFONTA made{};
        GetObjectA(font.handle, sizeof made, &made);
        EXPECT_EQ(made.lfCharSet, SHIFTJIS_CHARSET);
        EXPECT_EQ(made.lfHeight, 24);
        EXPECT_STREQ(made.lfFaceName, face);

        // Each glyph has its own shape: different texts give different ink.
        int kanji = inkOf(font.handle, "戦略地図");
        int kana = inkOf(font.handle, "ア");
        EXPECT_GT(kanji, 100);
        EXPECT_GT(kana, 10);
        EXPECT_NE(kanji, kana);
        EXPECT_EQ(inkOf(font.handle, ""), 0);

        // The text metrics answer for the Japanese character set.
        HDC screen = GetDC(nullptr);
        HGDIOBJ old = SelectObject(screen, font.handle);
        TEXTMETRICA metrics{};
        GetTextMetricsA(screen, &metrics);
        SIZE extent{};
        GetTextExtentPoint32A(screen, "戦略", 4, &extent);
        // The font has real glyphs for them, not the missing-glyph box.
        WORD glyphs[2] = {};
        GetGlyphIndicesW(screen, L"戦ア", 2, glyphs, GGI_MARK_NONEXISTING_GLYPHS);
        SelectObject(screen, old);
        ReleaseDC(nullptr, screen);
        EXPECT_EQ(metrics.tmCharSet, SHIFTJIS_CHARSET);
        EXPECT_GT(extent.cx, 24);
        EXPECT_NE(glyphs[0], 0xFFFF);
        EXPECT_NE(glyphs[1], 0xFFFF);
    }
}

TEST(Font, FaceNamesAreCutWithoutSplittingACharacter)
{
    ktCFont font;
    // 16 two-byte characters: 32 bytes, one more than a face name holds.
    std::string face;
    for (int i = 0; i < 16; ++i) face += "ア";
    ASSERT_NE(font.create(12, FW_BOLD, face.c_str()), nullptr);
    LOGFONTA made{};
    GetObjectA(font.handle, sizeof made, &made);
    EXPECT_EQ(std::strlen(made.lfFaceName), 30u);
    EXPECT_EQ(made.lfWeight, FW_BOLD);

    HFONT first = font.handle;
    ASSERT_NE(font.create(12, FW_NORMAL, nullptr), nullptr);
    EXPECT_NE(font.handle, first);
    GetObjectA(font.handle, sizeof made, &made);
    EXPECT_STREQ(made.lfFaceName, "");
}
