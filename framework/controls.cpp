#include "framework/controls.h"

ktCPushButton::ktCPushButton(ktCWindow* parentWindow, int controlId, DWORD controlStyle)
    : ktCControl("Button", parentWindow, controlId, controlStyle)
{
}

ktCCheckBox::ktCCheckBox(ktCWindow* parentWindow, int controlId, DWORD controlStyle)
    : ktCPushButton(parentWindow, controlId, controlStyle)
{
}

ktCListBox::ktCListBox(ktCWindow* parentWindow, int controlId, DWORD controlStyle)
    : ktCControl("ListBox", parentWindow, controlId, controlStyle)
{
}

ktCComboBox::ktCComboBox(ktCWindow* parentWindow, int controlId, DWORD controlStyle)
    : ktCControl("ComboBox", parentWindow, controlId, controlStyle)
{
}
