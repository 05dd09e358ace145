#include "game/infowin/infowindowplace.h"

#include "framework/settings.h"
#include "game/data/game.h"

#include <string>

POINT infoWindowOrigin(ktCWindow* mainWindow)
{
    VNQCGame* game = theGame();
    POINT origin{game && game->options().flag(OptLeftInfoPanel) ? VNQCGame::infoPanelWidth()
                                                                : GetSystemMetrics(SM_CXVSCROLL),
                 0};
    if (mainWindow && mainWindow->hwnd) ClientToScreen(mainWindow->hwnd, &origin);
    return origin;
}

int rememberedPlace(const char* keyPrefix, const char* key, int fallback)
{
    return ktCProfile("WindowInfo", (std::string(keyPrefix) + key).c_str()).readInt(fallback);
}

ktCWindow* createdOrDiscarded(ktCWindow* window)
{
    if (!window) return nullptr;
    if (window->create()) return window;
    if (window->hwnd) DestroyWindow(window->hwnd);
    else delete window;
    return nullptr;
}
