// The modal run of the setup dialogs built on it: run() answers the value
// the dialog ended with, end() ends it with one.
#pragma once

#include "framework/dialog.h"

class VNQCEditorDialog : public ktCDialog {
public:
    using ktCDialog::ktCDialog;

    // Modal: the value end() was given; 0 when the dialog could not run.
    int run()
    {
        result = 0;
        if (!runModal()) return 0;
        return result;
    }

protected:
    void end(int value)
    {
        result = value;
        endModal();
    }
};
