// Shift-JIS (code page 932) aware text functions. The lead-byte test is a
// fixed table of code page 932, so the data read the same on any system.
#pragma once

#include <cstddef>
#include <string>

constexpr bool isShiftJisLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Copies text into a fixed field of fieldSize bytes: cut on a character
// boundary so that the terminator always fits, the rest of the field zeroed.
void copyTextField(char* field, std::size_t fieldSize, const char* text);

// Length of a field's text: up to its terminator, at most fieldSize bytes.
std::string fieldText(const char* field, std::size_t fieldSize);

// Lower-cases the ASCII capitals of text in place; double-byte characters stay.
void toLowerAscii(char* text);

// out = text without the run of blanks (ASCII or the full-width blank) at its end.
void trimTrailingBlanks(std::string& out, const char* text);

// The text up to its first half-width or full-width blank (a trail byte is
// never taken for a blank).
std::string trimAtBlank(const std::string& text);

// Byte index of the last backslash that is not the trail byte of a
// double-byte character; -1 when there is none.
int lastBackslashIndex(const char* path);

// out = the part after that backslash; empty when the path has none.
void fileNameOfPath(std::string& out, const char* path);

// Whether name is longer than four characters and ends in ".mid" in any case.
bool isMidiFileName(const char* name);
