/*
 * Walks code page 932 text character by character, so that a trail byte that looks like a letter,
 * blank or backslash is not mistaken for one. Most functions step with characterLength from the
 * start of the text, because a position in the middle cannot tell a trail byte from a single byte.
 * They cut, lower-case, trim or split text on that basis.
 */
#include "game/data/sjistext.h"

#include <cstring>

namespace {

// The full-width blank of code page 932.
constexpr unsigned char wideBlankLead = 0x81;
constexpr unsigned char wideBlankTrail = 0x40;

// Bytes of the character at text[i]: 2 for a whole double-byte character,
// 1 otherwise (also for a lead byte whose trail byte is the terminator).
std::size_t characterLength(const char* text, std::size_t i)
{
    // The index must be at the start of a character. Refusing the terminator as a trail byte keeps
    // the callers' loops from stepping over the end of the text.
    if (isShiftJisLeadByte(static_cast<unsigned char>(text[i])) && text[i + 1] != '\0')
        return 2;
    return 1;
}

}  // namespace

void copyTextField(char* field, std::size_t fieldSize, const char* text)
{
    if (fieldSize == 0)
        return;
    // Zeroing first leaves the terminator and padding in place, and a null text yields an empty
    // field.
    std::memset(field, 0, fieldSize);
    if (!text)
        return;
    std::size_t i = 0;
    while (text[i] != '\0') {
        std::size_t length = characterLength(text, i);
        // A lead byte without its trail byte is no character: leave it out.
        if (isShiftJisLeadByte(static_cast<unsigned char>(text[i])) && length == 1)
            break;
        // One byte is kept for the terminator: three double-byte characters in a field of 5 stop
        // at 4 bytes, as 4 + 2 exceeds 4.
        if (i + length > fieldSize - 1)
            break;
        i += length;
    }
    std::memcpy(field, text, i);
}

std::string fieldText(const char* field, std::size_t fieldSize)
{
    std::size_t length = 0;
    // A field filled to its last byte has no terminator, so the size bounds the scan.
    while (length < fieldSize && field[length] != '\0')
        ++length;
    return std::string(field, length);
}

void toLowerAscii(char* text)
{
    for (std::size_t i = 0; text[i] != '\0';) {
        std::size_t length = characterLength(text, i);
        // The length test protects trail bytes: in 0x83 0x41 the second byte equals 'A' but
        // belongs to a katakana.
        if (length == 1 && text[i] >= 'A' && text[i] <= 'Z')
            text[i] = static_cast<char>(text[i] - 'A' + 'a');
        i += length;
    }
}

void trimTrailingBlanks(std::string& out, const char* text)
{
    std::size_t runStart = std::string::npos;
    std::size_t i = 0;
    while (text[i] != '\0') {
        std::size_t length = characterLength(text, i);
        bool blank = (length == 1 && text[i] == ' ') ||
                     (length == 2 && static_cast<unsigned char>(text[i]) == wideBlankLead &&
                      static_cast<unsigned char>(text[i + 1]) == wideBlankTrail);
        // Any other character ends the run, so inner blanks stay: "AB  C  " restarts the run at 5
        // and gives "AB  C". Text made only of blanks gives an empty string.
        if (!blank)
            runStart = std::string::npos;
        else if (runStart == std::string::npos)
            runStart = i;
        i += length;
    }
    out.assign(text, runStart == std::string::npos ? i : runStart);
}

int lastBackslashIndex(const char* path)
{
    int last = -1;
    for (std::size_t i = 0; path[i] != '\0';) {
        std::size_t length = characterLength(path, i);
        // The trail byte of 0x83 0x5C equals a backslash, and without the length test the path
        // would be split inside that character.
        if (length == 1 && path[i] == '\\')
            last = static_cast<int>(i);
        i += length;
    }
    return last;
}

void fileNameOfPath(std::string& out, const char* path)
{
    int index = lastBackslashIndex(path);
    if (index < 0)
        out.clear();
    else
        out = path + index + 1;
}

bool isMidiFileName(const char* name)
{
    std::size_t length = std::strlen(name);
    if (length <= 4)
        return false;
    // Comparing plain bytes is enough, since '.' (0x2E) lies below the trail byte range and so
    // starts a character. The bare name ".mid" has already been refused for its length.
    const char* end = name + length - 4;
    return end[0] == '.' && (end[1] == 'm' || end[1] == 'M') && (end[2] == 'i' || end[2] == 'I') &&
           (end[3] == 'd' || end[3] == 'D');
}

std::string trimAtBlank(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ') return text.substr(0, i);
        // The end is judged by the string's size, not a terminator; a lead byte in last place is
        // stepped over as a single byte.
        if (isShiftJisLeadByte(c) && i + 1 < text.size()) {
            // The full-width blank is 0x81 0x40; a trail byte 0x40 after any
            // other lead byte is part of its character.
            if (c == wideBlankLead && static_cast<unsigned char>(text[i + 1]) == wideBlankTrail) return text.substr(0, i);
            i += 2;
        } else {
            ++i;
        }
    }
    return text;
}
