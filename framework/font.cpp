/*
 * Builds the Shift-JIS font from a height, a weight and a face name, and owns the resulting
 * handle.
 */
#include "framework/font.h"

#include <cstring>

HFONT ktCFont::create(int height, int weight, const char* face)
{
    LOGFONTA font{};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfCharSet = SHIFTJIS_CHARSET;
    font.lfOutPrecision = OUT_TT_PRECIS;
    font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    if (face) {
        // Cut on a character boundary: a Shift-JIS lead byte never loses
        // its trail byte.
        size_t length = 0;
        for (const char* p = face; *p;) {
            const char* next = CharNextExA(932, p, 0);
            size_t end = static_cast<size_t>(next - face);
            // LF_FACESIZE is 32, so 31 bytes fit before the terminator: after 30 single-byte
            // characters a double-byte one would end at 32 and is left out whole.
            if (end > LF_FACESIZE - 1 || next == p) break;
            length = end;
            p = next;
        }
        std::memcpy(font.lfFaceName, face, length);
    }
    HFONT made = CreateFontIndirectA(&font);
    // Also runs when creation failed; handle is then null.
    release();
    handle = made;
    return made;
}

void ktCFont::release()
{
    if (handle) DeleteObject(handle);
    handle = nullptr;
}
