// Hook of the game's open-file dialogs: a typed name of a file that does not
// exist keeps the dialog open with a warning.
#pragma once

#include <windows.h>

UINT_PTR CALLBACK openFileNotFoundHook(HWND hook, UINT message, WPARAM wParam, LPARAM lParam);
