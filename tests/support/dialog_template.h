// In-memory dialog templates for tests: a nearly empty dialog with optional
// items, made without a resource file.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

class DialogTemplateBuilder {
public:
    DialogTemplateBuilder(DWORD style, short cx, short cy);

    // classAtom: 0x0080 button, 0x0081 edit, 0x0082 static, 0x0083 list box.
    DialogTemplateBuilder& addItem(WORD classAtom, WORD id, DWORD style, short x, short y, short cx,
                                   short cy);

    // The template, valid while the builder lives.
    const DLGTEMPLATE* get();

private:
    void alignToDword();
    void putWord(WORD w) { data_.push_back(w); }

    std::vector<WORD> data_;
    size_t countIndex_ = 0;
};

// Creates a modeless dialog from the template with the framework's dialog
// procedure bound to the object.
HWND createTestDialog(DialogTemplateBuilder& builder, class ktCDialog* dialog, HWND owner = nullptr);
