/*
 * Binds each control class to the Windows class name its window is made from and hands parent, id
 * and style to ktCControl unchanged. The trackbar and tab names belong to the common-control
 * library, so those classes must be registered before such a window can be created.
 */
#include "framework/controls.h"

ktCPushButton::ktCPushButton(ktCWindow* parentWindow, int controlId, DWORD controlStyle)
    : ktCControl("Button", parentWindow, controlId, controlStyle)
{
}

// Goes through the push button because Windows check boxes share the "Button" class; the style
// bits make the difference.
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

ktCStatic::ktCStatic(ktCWindow* parentWindow, int controlId, DWORD controlStyle)
    : ktCControl("Static", parentWindow, controlId, controlStyle)
{
}

ktCTrackbarControl::ktCTrackbarControl(ktCWindow* parentWindow, int controlId, DWORD controlStyle)
    : ktCControl("msctls_trackbar32", parentWindow, controlId, controlStyle)
{
}

ktCTabControl::ktCTabControl(ktCWindow* parentWindow, int controlId, DWORD controlStyle)
    : ktCControl("SysTabControl32", parentWindow, controlId, controlStyle)
{
}
