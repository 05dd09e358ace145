/*
 * Runs dialogs from templates, modal or modeless, and routes their messages to a ktCDialog object.
 * The object's address travels as the creation parameter to WM_INITDIALOG, where it is attached to
 * the window; later messages find it through the handle. Initialisation attaches the table's
 * controls, calls onInitDialog, sets the focus and then loads the values with exchange(false). OK
 * saves with exchange(true) before the dialog closes, and result carries the answer back to run.
 */
#include "framework/dialog.h"

#include "framework/app.h"
#include "framework/error.h"

ktCDialog::ktCDialog(const char* templateName, ktCWindow* parentWindow,
                     const DialogControlEntry* table, Form dialogForm)
    : ktCWindow(nullptr, parentWindow, 0),
      controlTable(table),
      dialogTemplate(templateName),
      form(dialogForm)
{
}

ktCDialog::~ktCDialog()
{
    // Property only: the dialog's procedure belongs to the system.
    detach(true);
    // A modeless dialog that deletes itself must not stay in the message
    // loop's chain.
    theApp.removeModelessDialog(this);
}

bool ktCDialog::create()
{
    return form == Form::Modal ? runModal() : createModeless();
}

void ktCDialog::destroy()
{
    if (form == Form::Modal) {
        endModal();
    } else {
        ktCWindow::destroy();
    }
}

bool ktCDialog::runModal()
{
    // Returns when the dialog has ended, with the value endModal gave to EndDialog. The system
    // uses -1 for a dialog it could not create, so -1 cannot serve as a result.
    INT_PTR answer = DialogBoxParamA(theApp.instance, dialogTemplate, parent ? parent->hwnd : nullptr,
                                     &ktCDialog::dialogProc, reinterpret_cast<LPARAM>(this));
    result = static_cast<int>(answer);
    return answer != -1;
}

void ktCDialog::endModal()
{
    EndDialog(hwnd, result);
}

int ktCDialog::run()
{
    result = 0;
    // A dialog that could not be shown answers 0, the same as a cancelled one.
    if (!runModal()) return 0;
    return result;
}

void ktCDialog::end(int value)
{
    result = value;
    endModal();
}

bool ktCDialog::createModeless()
{
    HWND created = CreateDialogParamA(theApp.instance, dialogTemplate, parent ? parent->hwnd : nullptr,
                                      &ktCDialog::dialogProc, reinterpret_cast<LPARAM>(this));
    return created != nullptr;
}

int ktCDialog::onInitDialog()
{
    return 0;
}

int ktCDialog::exchange(bool save)
{
    if (save) saved = 1;
    return 1;
}

void ktCDialog::attachControls(bool exchangeAfter)
{
    if (!controlTable) return;
    firstControlId = 0;
    // The table ends at the entry whose attach is null. Entries without an item in the template
    // are skipped, and items that already have an object are left alone, so a repeated call
    // attaches just the new ones.
    for (const DialogControlEntry* entry = controlTable; entry->attach; ++entry) {
        HWND item = GetDlgItem(hwnd, entry->controlId);
        if (!item) continue;
        if (firstControlId == 0) firstControlId = entry->controlId;
        if (!ktCWindow::fromHandle(item)) entry->attach(this, entry->controlId);
    }
    if (exchangeAfter) exchange(false);
}

int ktCDialog::initDialog()
{
    saved = 0;
    firstControlId = 0;
    attachControls(false);
    int answer = onInitDialog();
    if (firstControlId != 0) {
        HWND first = GetDlgItem(hwnd, firstControlId);
        if (first && ktCWindow::fromHandle(first)) {
            SetFocus(first);
            // FALSE tells the dialog manager that the focus is already set; with TRUE it would
            // move it to its own choice.
            answer = FALSE;
        }
    }
    exchange(false);
    return answer;
}

int ktCDialog::onCommand(WindowMessage&, int commandId, int)
{
    switch (commandId) {
    case IDOK:
        // The values must be read while the controls still exist, and result must be set before
        // destroy, which passes it on: OK makes run answer 1.
        exchange(true);
        result = 1;
        destroy();
        return 1;
    case IDCANCEL:
        result = 0;
        destroy();
        return 1;
    default:
        return 0;
    }
}

namespace {

// Messages whose answer a dialog procedure returns directly instead of
// through DWLP_MSGRESULT.
bool answersDirectly(UINT message)
{
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) return true;
    switch (message) {
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
        return true;
    default:
        return false;
    }
}

INT_PTR dialogProcBody(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, ktCDialog* dialog)
{
    WindowMessage m{message, wParam, lParam, 0};
    if (message == WM_DESTROY) return dialog->dispatch(m);
    if (message == WM_DRAWITEM) return ktCWindow::drawChildItem(hwnd, lParam) ? TRUE : FALSE;
    if (ktCWindow::applyCursorOverride(message)) return TRUE;
    // Any answer but 1 counts as not handled, and FALSE leaves the message to the system's default
    // dialog handling.
    if (dialog->dispatch(m) != 1) return FALSE;
    if (answersDirectly(message)) return static_cast<INT_PTR>(m.result);
    // For other messages the return value just says handled or not; the actual answer has to be
    // left in this window slot.
    SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, m.result);
    return TRUE;
}

}  // namespace

INT_PTR CALLBACK ktCDialog::dialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<ktCDialog*>(lParam);
        if (!dialog) return TRUE;
        // Attached before initDialog, which needs hwnd. Messages that arrive before WM_INITDIALOG
        // find no object and get FALSE below.
        dialog->attach(hwnd, true);
        return guardCallback(hwnd, INT_PTR(TRUE), [&] { return static_cast<INT_PTR>(dialog->initDialog()); });
    }
    ktCDialog* dialog = static_cast<ktCDialog*>(ktCWindow::fromHandle(hwnd));
    if (!dialog) return FALSE;
    INT_PTR answer = guardCallback(hwnd, INT_PTR(FALSE), [&] {
        return dialogProcBody(hwnd, message, wParam, lParam, dialog);
    });
    // Comes after the message has been handled, with the answer held in a local, so nothing reads
    // dialog after this call.
    if (message == WM_DESTROY) dialog->releaseAfterDestroy(true);
    return answer;
}
