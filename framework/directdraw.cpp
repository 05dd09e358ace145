/*
 * Owns one DirectDraw object, its screens and its off-screen surfaces, and forwards drawing calls
 * to the screen or surface concerned. The state that matters most is directDraw: init() leaves it
 * null when DirectDraw cannot be used, and the create calls hand that null on, which selects GDI
 * mode. Surfaces are looked up by id on each call, whereas the screen number given to a drawing
 * call is ignored. Create the screen first: until one exists, drawing answers -1, the back buffer
 * has no DC and the size is 0 by 0.
 */
#include "framework/directdraw.h"

#include <algorithm>

#include "framework/error.h"
#include "framework/window.h"

ktCDirectDraw::ktCDirectDraw(ktCWindow* shownWindow, bool useFullScreen, bool emulation)
    : emulationOnly(emulation)
{
    // Only a successful CoInitialize may be balanced by CoUninitialize, so the outcome is
    // remembered. S_FALSE (COM already initialised on this thread) counts as success and needs
    // balancing too.
    comInitialised_ = SUCCEEDED(CoInitialize(nullptr));
    // Must be set before init(), which picks the cooperative level from it.
    fullScreen = useFullScreen;
    try {
        init(shownWindow);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the same clean-up is repeated
        // here.
        releaseAll();
        if (comInitialised_) CoUninitialize();
        throw;
    }
}

ktCDirectDraw::~ktCDirectDraw()
{
    // The COM objects have to go before CoUninitialize. Left to the member destructors, the
    // surfaces would be freed only after it.
    releaseAll();
    if (comInitialised_) CoUninitialize();
}

void ktCDirectDraw::init(ktCWindow* shownWindow)
{
    window = shownWindow;
    // An object made by CoCreateInstance is not ready for use until its Initialize has succeeded.
    if (FAILED(CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_ALL, IID_IDirectDraw7,
                                reinterpret_cast<void**>(&directDraw))) ||
        !directDraw) {
        // No DirectDraw: the manager draws with GDI.
        directDraw = nullptr;
        return;
    }
    HRESULT result = E_FAIL;
    if (emulationOnly) result = directDraw->Initialize(reinterpret_cast<GUID*>(DDCREATE_EMULATIONONLY));
    // E_FAIL from the emulation attempt falls back to the default driver; another error code is
    // not retried and ends in GDI mode. Without emulationOnly this is the only attempt.
    if (!emulationOnly || result == E_FAIL) result = directDraw->Initialize(nullptr);
    if (FAILED(result)) {
        directDraw->Release();
        directDraw = nullptr;
        return;
    }
    // DirectDraw accepts exclusive mode only together with full screen.
    DWORD level = fullScreen ? DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE : DDSCL_NORMAL;
    if (FAILED(directDraw->SetCooperativeLevel(window ? window->hwnd : nullptr, level))) {
        // Without its level DirectDraw shows nothing: the manager draws
        // with GDI, rather than leaving a window without a screen.
        directDraw->Release();
        directDraw = nullptr;
    }
}

// Can be called repeatedly: the second time the lists are empty and directDraw is null, so it
// returns early.
void ktCDirectDraw::releaseAll()
{
    screens_.clear();
    surfaces_.clear();
    if (!directDraw) return;
    // Leaves exclusive mode while the object still exists to do it.
    if (fullScreen) directDraw->SetCooperativeLevel(window ? window->hwnd : nullptr, DDSCL_NORMAL);
    directDraw->Release();
    directDraw = nullptr;
}

void ktCDirectDraw::createScreen(ktCWindow* shownWindow, int screenNumber, int width, int height, int backWidth,
                                 int backHeight)
{
    auto screen = std::make_unique<ktCScreen>();
    try {
        screen->create(directDraw, shownWindow, screenNumber, width, height, backWidth, backHeight);
    } catch (ktCError* e) {
        // With directDraw already null the failure came from GDI itself, and there is nothing left
        // to fall back to.
        if (!directDraw) throw;
        // DirectDraw cannot show this window: GDI for good, without a word.
        delete e;
        // This empties surfaces_ as well, so surfaces made before this call are gone and their ids
        // unknown.
        releaseAll();
        screen = std::make_unique<ktCScreen>();
        screen->create(nullptr, shownWindow, screenNumber, width, height, backWidth, backHeight);
    }
    screens_.push_back(std::move(screen));
}

void ktCDirectDraw::appendSurface(std::unique_ptr<ktCSurface> surface)
{
    surfaces_.push_back(std::move(surface));
}

void ktCDirectDraw::createSurface(int id, int width, int height)
{
    // The surface joins the list only after create() has returned. If that throws, the list is
    // unchanged and the unique_ptr frees the surface.
    auto surface = std::make_unique<ktCSurface>();
    surface->create(directDraw, id, width, height);
    appendSurface(std::move(surface));
}

void ktCDirectDraw::createKeyedSurface(int id, int width, int height, COLORREF key)
{
    auto surface = std::make_unique<ktCSurface>();
    surface->create(directDraw, id, width, height);
    surface->setColourKey(key);
    appendSurface(std::move(surface));
}

void ktCDirectDraw::loadSurface(const char* fileName, int id, COLORREF key, ktCBitmapFactory factory,
                                int factoryArg1, int factoryArg2)
{
    auto surface = std::make_unique<ktCSurface>();
    // The factory and its arguments are stored in the surface before loading, because makeBitmap()
    // takes no arguments and can only find them there.
    surface->bitmapFactory = factory;
    surface->factoryArg1 = factoryArg1;
    surface->factoryArg2 = factoryArg2;
    surface->loadKeyed(directDraw, fileName, id, key);
    appendSurface(std::move(surface));
}

void ktCDirectDraw::releaseSurface(int id)
{
    int index = findSurface(id);
    // Removes the first match only; a second surface with the same id would then be the one found.
    if (index >= 0) surfaces_.erase(surfaces_.begin() + index);
}

void ktCDirectDraw::releaseSurfacesFrom(int firstId)
{
    // With ids 5, 100 and 230, a firstId of 100 leaves only 5.
    std::erase_if(surfaces_, [firstId](const std::unique_ptr<ktCSurface>& s) { return s->id >= firstId; });
}

int ktCDirectDraw::findSurface(int id) const
{
    // Ids are not checked for duplicates on creation, so the oldest surface with an id wins. The
    // index is good only until surfaces_ changes.
    for (size_t i = 0; i < surfaces_.size(); ++i) {
        if (surfaces_[i]->id == id) return static_cast<int>(i);
    }
    return -1;
}

// The manager keeps ownership: the pointer dies when the surface is released.
ktCSurface* ktCDirectDraw::surface(int id) const
{
    int index = findSurface(id);
    return index < 0 ? nullptr : surfaces_[index].get();
}

// Every screen operation draws to the first screen: the manager has one.
HRESULT ktCDirectDraw::drawSurface(int, POINT point, int id, const RECT& sourceRect, DWORD flags)
{
    ktCSurface* source = surface(id);
    if (!source || screens_.empty()) return -1;
    return screens_.front()->drawSurface(point, *source, sourceRect, flags);
}

HRESULT ktCDirectDraw::drawSurfaceTo(int screen, int x, int y, int id, const RECT& sourceRect, DWORD flags)
{
    return drawSurface(screen, POINT{x, y}, id, sourceRect, flags);
}

HRESULT ktCDirectDraw::copySurface(int destId, POINT point, int sourceId, const RECT& sourceRect, DWORD flags)
{
    ktCSurface* dest = surface(destId);
    ktCSurface* source = surface(sourceId);
    if (!dest || !source) return DD_OK;
    return dest->blitFrom(point, *source, sourceRect, flags);
}

HRESULT ktCDirectDraw::copySurfaceTo(int destId, int x, int y, int sourceId, const RECT& sourceRect, DWORD flags)
{
    return copySurface(destId, POINT{x, y}, sourceId, sourceRect, flags);
}

HRESULT ktCDirectDraw::grabBackBuffer(int, POINT point, int id, const RECT& sourceRect, DWORD flags)
{
    // Here the surface is the destination and the back buffer the source, the reverse of
    // drawSurface().
    ktCSurface* dest = surface(id);
    if (!dest || screens_.empty()) return -1;
    return screens_.front()->grab(point, *dest, sourceRect, flags);
}

HRESULT ktCDirectDraw::updateScreen(int, const RECT& sourceRect)
{
    if (screens_.empty()) return -1;
    ktCScreen& screen = *screens_.front();
    // The destination is the rectangle that moveScreen() and resizeScreen() maintain.
    return screen.present(screen.rect, sourceRect);
}

SIZE ktCDirectDraw::getScreenSize(int) const
{
    if (screens_.empty()) return SIZE{0, 0};
    return SIZE{screens_.front()->width, screens_.front()->height};
}

bool ktCDirectDraw::getSurfaceSize(int id, SIZE& size) const
{
    ktCSurface* found = surface(id);
    if (!found) return false;
    size = SIZE{found->width, found->height};
    return true;
}

HDC ktCDirectDraw::getBackBufferDC(int)
{
    return screens_.empty() ? nullptr : screens_.front()->getDC();
}

void ktCDirectDraw::releaseBackBufferDC(int, HDC dc)
{
    if (!screens_.empty()) screens_.front()->releaseDC(dc);
}

HDC ktCDirectDraw::getSurfaceDC(int id)
{
    ktCSurface* found = surface(id);
    return found ? found->getDC() : nullptr;
}

void ktCDirectDraw::releaseSurfaceDC(int id, HDC dc)
{
    ktCSurface* found = surface(id);
    if (found) found->releaseDC(dc);
}

void ktCDirectDraw::moveScreen(int x, int y)
{
    if (screens_.empty()) return;
    RECT& rect = screens_.front()->rect;
    // Shifts by the difference, so the size is kept: with left 10 and x 25, both left and right
    // move by 15.
    OffsetRect(&rect, x - rect.left, y - rect.top);
}

void ktCDirectDraw::resizeScreen(int width, int height)
{
    if (screens_.empty()) return;
    RECT& rect = screens_.front()->rect;
    // Changes only the rectangle shown; getScreenSize() reads the screen's width and height fields
    // and answers as before.
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
}
