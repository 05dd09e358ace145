// Edit control that can refuse characters as they are typed.
#pragma once

#include "framework/control.h"

#include <memory>

class ktCEdit : public ktCControl {
public:
    ktCEdit(ktCWindow* parent, int id, DWORD style);
    ~ktCEdit() override;

    // Only these characters may be typed (null: any).
    void setAcceptedChars(const char* chars);
    // These characters may not be typed (null: none refused).
    void setRejectedChars(const char* chars);

    int onMessage(WindowMessage& m) override;

    std::unique_ptr<char[]> acceptedChars;
    std::unique_ptr<char[]> rejectedChars;

private:
    bool refuses(WPARAM code) const;
};

// Numbers only: digits, the decimal point and the sign.
class ktCDigitEdit : public ktCEdit {
public:
    ktCDigitEdit(ktCWindow* parent, int id, DWORD style);
};

// Whether a code-page-932 string holds code as a single-byte character;
// trail bytes of double-byte characters never match.
bool containsSingleByteChar(const char* chars, unsigned code);
