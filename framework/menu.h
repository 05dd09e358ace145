// Holder of one menu handle, destroyed with the holder.
#pragma once

#include <windows.h>

class ktCMenu {
public:
    explicit ktCMenu(HMENU handle = nullptr) : menu(handle) {}
    ~ktCMenu() { destroy(); }
    ktCMenu(const ktCMenu&) = delete;
    ktCMenu& operator=(const ktCMenu&) = delete;

    // Replaces the text of the item with this command id.
    bool setItemText(UINT commandId, const char* itemText)
    {
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STRING;
        info.dwTypeData = const_cast<char*>(itemText);
        return SetMenuItemInfoA(menu, commandId, FALSE, &info) != FALSE;
    }

    // Cleared after destroying, so the destructor never frees it twice.
    void destroy()
    {
        if (menu) DestroyMenu(menu);
        menu = nullptr;
    }

    HMENU menu;
};
