/*
 * Lays out a dialog template as a run of 16-bit words: header, three empty fields, then the items,
 * each counted in the header as it is added. createTestDialog passes the result to Windows with
 * the dialog object as creation parameter.
 */
#include "tests/support/dialog_template.h"

#include "framework/app.h"
#include "framework/dialog.h"

#include <cstring>

DialogTemplateBuilder::DialogTemplateBuilder(DWORD style, short cx, short cy)
{
    DLGTEMPLATE header{};
    // The style must leave out DS_SETFONT, as no font fields follow the title.
    header.style = style;
    header.cx = cx;
    header.cy = cy;
    data_.resize(sizeof header / sizeof(WORD));
    std::memcpy(data_.data(), &header, sizeof header);
    countIndex_ = offsetof(DLGTEMPLATE, cdit) / sizeof(WORD);
    putWord(0);  // no menu
    putWord(0);  // the dialog class
    putWord(0);  // no title
}

void DialogTemplateBuilder::alignToDword()
{
    if (data_.size() % 2) data_.push_back(0);
}

DialogTemplateBuilder& DialogTemplateBuilder::addItem(WORD classAtom, WORD id, DWORD style, short x,
                                                      short y, short cx, short cy)
{
    // Items must start on a 32-bit boundary. The first starts at word 12 and takes 13 words, so
    // the second needs one of padding and starts at 26.
    alignToDword();
    DLGITEMTEMPLATE item{};
    item.style = style | WS_CHILD | WS_VISIBLE;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    item.id = id;
    size_t at = data_.size();
    data_.resize(at + sizeof item / sizeof(WORD));
    std::memcpy(data_.data() + at, &item, sizeof item);
    putWord(0xFFFF);
    putWord(classAtom);
    putWord(0);  // no text
    putWord(0);  // no creation data
    ++data_[countIndex_];
    return *this;
}

// A later addItem may move the words, so take the pointer after the last item.
const DLGTEMPLATE* DialogTemplateBuilder::get()
{
    return reinterpret_cast<const DLGTEMPLATE*>(data_.data());
}

HWND createTestDialog(DialogTemplateBuilder& builder, ktCDialog* dialog, HWND owner)
{
    return CreateDialogIndirectParamA(theApp.instance, builder.get(), owner, &ktCDialog::dialogProc,
                                      reinterpret_cast<LPARAM>(dialog));
}
