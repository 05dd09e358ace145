// The plain child controls shared by the game's dialogs: each is only its
// window class on the control base.
#pragma once

#include "framework/control.h"

class ktCPushButton : public ktCControl {
public:
    ktCPushButton(ktCWindow* parent, int id, DWORD style);
};

// Created by its users with BS_AUTOCHECKBOX | WS_TABSTOP.
class ktCCheckBox : public ktCPushButton {
public:
    ktCCheckBox(ktCWindow* parent, int id, DWORD style);
};

class ktCListBox : public ktCControl {
public:
    ktCListBox(ktCWindow* parent, int id, DWORD style);
};

class ktCComboBox : public ktCControl {
public:
    ktCComboBox(ktCWindow* parent, int id, DWORD style);
};

class ktCStatic : public ktCControl {
public:
    ktCStatic(ktCWindow* parent, int id, DWORD style);
};

class ktCTrackbarControl : public ktCControl {
public:
    ktCTrackbarControl(ktCWindow* parent, int id, DWORD style);
};

class ktCTabControl : public ktCControl {
public:
    ktCTabControl(ktCWindow* parent, int id, DWORD style);
};
