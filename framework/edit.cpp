/*
 * Filters characters as they are typed, using an accepted and a rejected list owned by the
 * control. onMessage() puts WM_CHAR to refuses() and passes on what is not refused; other messages
 * go straight to the base class.
 */
#include "framework/edit.h"

#include <cstring>

namespace {

// Below this code every character passes: Backspace, Enter, Tab, Escape
// and the control characters that select, copy or undo.
constexpr WPARAM kFirstFilteredCode = 20;

std::unique_ptr<char[]> ownedCopy(const char* chars)
{
    // Null stays null, which refuses() takes as no list at all.
    if (!chars) return nullptr;
    size_t length = std::strlen(chars);
    auto copy = std::make_unique<char[]>(length + 1);
    std::memcpy(copy.get(), chars, length + 1);
    return copy;
}

}  // namespace

bool containsSingleByteChar(const char* chars, unsigned code)
{
    if (code == 0 || code > 0xFF) return false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(chars); *p; ++p) {
        // Trail bytes can equal ASCII letters: in 0x83 0x41 the second byte is the code of A and
        // must not match. A lead byte right before the terminator ends the search, as skipping two
        // bytes would run past the end.
        if (IsDBCSLeadByteEx(932, *p)) {
            if (!p[1]) return false;
            ++p;
            continue;
        }
        if (*p == code) return true;
    }
    return false;
}

ktCEdit::ktCEdit(ktCWindow* parentWindow, int controlId, DWORD controlStyle)
    : ktCControl("Edit", parentWindow, controlId, controlStyle)
{
}

ktCEdit::~ktCEdit() = default;

void ktCEdit::setAcceptedChars(const char* chars)
{
    acceptedChars = ownedCopy(chars);
}

void ktCEdit::setRejectedChars(const char* chars)
{
    rejectedChars = ownedCopy(chars);
}

bool ktCEdit::refuses(WPARAM code) const
{
    if (code < kFirstFilteredCode) return false;
    unsigned c = static_cast<unsigned>(code);
    // A character in both lists is refused.
    if (acceptedChars && !containsSingleByteChar(acceptedChars.get(), c)) return true;
    return rejectedChars && containsSingleByteChar(rejectedChars.get(), c);
}

int ktCEdit::onMessage(WindowMessage& m)
{
    if (m.message == WM_CHAR && refuses(m.wParam)) return 1;
    return ktCControl::onMessage(m);
}

ktCDigitEdit::ktCDigitEdit(ktCWindow* parentWindow, int controlId, DWORD controlStyle)
    : ktCEdit(parentWindow, controlId, controlStyle)
{
    setAcceptedChars("0123456789.-");
}
