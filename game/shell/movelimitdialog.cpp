/*
 * Lets the user choose between no limit and a move count of up to two digits. It opens with no
 * limit and the count field disabled at 4; the radio buttons switch the field, and OK stores
 * limitOn and moveCount before the base class handles the command.
 */
#include "game/shell/movelimitdialog.h"

#include "game/shell/resource.h"

#include <cstdlib>

MoveLimitChoice& moveLimitChoice()
{
    static MoveLimitChoice choice;
    return choice;
}

VNQCMoveLimitDialog::VNQCMoveLimitDialog(ktCWindow* owner)
    : ktCDialog(MAKEINTRESOURCEA(IDD_MOVE_LIMIT), owner, nullptr)
{
}

int VNQCMoveLimitDialog::onInitDialog()
{
    CheckRadioButton(hwnd, IDC_ML_NONE, IDC_ML_LIMIT, IDC_ML_NONE);
    SetDlgItemTextA(hwnd, IDC_ML_COUNT, "4");
    EnableWindow(GetDlgItem(hwnd, IDC_ML_COUNT), FALSE);
    SendDlgItemMessageA(hwnd, IDC_ML_COUNT, EM_LIMITTEXT, 2, 0);
    return 0;
}

int VNQCMoveLimitDialog::readCount() const
{
    char text[4] = {};
    // The size 3 includes the terminator, so at most two characters arrive; text that doesn't
    // start with a number gives 0.
    GetDlgItemTextA(hwnd, IDC_ML_COUNT, text, 3);
    return std::atoi(text);
}

int VNQCMoveLimitDialog::onCommand(WindowMessage& m, int id, int code)
{
    switch (id) {
    case IDOK:
        if (IsDlgButtonChecked(hwnd, IDC_ML_NONE) == BST_CHECKED) {
            limitOn = 0;
            moveCount = 0;
        } else {
            limitOn = 1;
            moveCount = readCount();
            // Keeps an active limit within 1-99: an empty field, "0" or "-5" becomes 1.
            if (moveCount <= 0) moveCount = 1;
        }
        return ktCDialog::onCommand(m, id, code);
    case IDC_ML_NONE:
        EnableWindow(GetDlgItem(hwnd, IDC_ML_COUNT), FALSE);
        return 1;
    case IDC_ML_LIMIT: {
        HWND edit = GetDlgItem(hwnd, IDC_ML_COUNT);
        EnableWindow(edit, TRUE);
        SetFocus(edit);
        SendMessageA(edit, EM_SETSEL, 0, -1);
        return 1;
    }
    case IDC_ML_COUNT:
        return 1;
    default:
        return 0;
    }
}
