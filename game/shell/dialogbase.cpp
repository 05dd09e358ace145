/*
 * Ties a dialog's place in the application's modeless chain to the lifetime of its object:
 * constructors add it, destructors take it out. The dual-mode class does so just in its modeless
 * form.
 */
#include "game/shell/dialogbase.h"

#include "framework/app.h"

VNQCModelessDialog::VNQCModelessDialog(const char* templateName, ktCWindow* parentWindow)
    : ktCDialog(templateName, parentWindow, nullptr, Form::Modeless)
{
    theApp.addModelessDialog(this);
}

VNQCModelessDialog::~VNQCModelessDialog()
{
    theApp.removeModelessDialog(this);
}

VNQCDualModeDialog::VNQCDualModeDialog(const char* templateName, ktCWindow* parentWindow, bool asModeless,
                                       const DialogControlEntry* table)
    : ktCDialog(templateName, parentWindow, table, asModeless ? Form::Modeless : Form::Modal),
      modeless(asModeless ? 1 : 0)
{
    // The destructor and close test this field again, so it must not change after construction, or
    // the chain would keep a destroyed dialog.
    if (modeless == 1) theApp.addModelessDialog(this);
}

VNQCDualModeDialog::~VNQCDualModeDialog()
{
    if (modeless == 1) theApp.removeModelessDialog(this);
}

bool VNQCDualModeDialog::show()
{
    return modeless != 0 ? createModeless() : runModal();
}

void VNQCDualModeDialog::close()
{
    if (modeless != 0) {
        DestroyWindow(hwnd);
    } else {
        endModal();
    }
}
