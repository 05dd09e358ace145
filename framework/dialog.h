// Dialog base: modal or modeless dialogs bound to their object, with a table
// that creates control objects for the items of the template.
#pragma once

#include "framework/window.h"

class ktCDialog;

// One entry of a dialog's control table; a null attach function ends it.
struct DialogControlEntry {
    void (*attach)(ktCDialog* dialog, int controlId);
    int controlId;
};

class ktCDialog : public ktCWindow {
public:
    enum class Form { Modal, Modeless };

    ktCDialog(const char* dialogTemplate, ktCWindow* parent, const DialogControlEntry* controlTable,
              Form form = Form::Modal);
    ~ktCDialog() override;

    // Modal: create runs the dialog to its end, destroy ends it.
    // Modeless: create makes the window, destroy destroys it.
    bool create() override;
    void destroy() override;
    int onCommand(WindowMessage& m, int id, int code) override;
    virtual int onInitDialog();
    virtual int exchange(bool save);

    bool runModal();
    void endModal();
    // The modal run of a dialog that ends with a value: the value end()
    // was given; 0 when the dialog could not run.
    int run();
    void end(int value);
    bool createModeless();
    // Answer to WM_INITDIALOG: TRUE lets the system put the focus on the
    // first control; FALSE when the focus has been set here already.
    int initDialog();
    void attachControls(bool exchangeAfter);

    static INT_PTR CALLBACK dialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    int saved = 0;
    const DialogControlEntry* controlTable = nullptr;
    const char* dialogTemplate = nullptr;
    int result = 0;
    int firstControlId = 0;
    ktCDialog* nextModeless = nullptr;
    Form form = Form::Modal;
};
