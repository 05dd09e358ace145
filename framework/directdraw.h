// The DirectDraw 7 display manager: one display screen (primary surface and
// back buffer) and off-screen surfaces addressed by the caller's own ids.
// Frames are composed in the back buffer with fast blits and presented in
// the window. Lost surfaces are restored and reloaded from their BMP files;
// when DirectDraw cannot be used the same interface runs on GDI bitmaps.
#pragma once

#include <windows.h>
#include <ddraw.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ktCWindow;
#include "framework/bitmap.h"

// Makes the holder that loads a surface's file (a tinting subclass, say).
using ktCBitmapFactory = ktCBitmap* (*)(int arg1, int arg2);

// How long an operation keeps at it before it reports the error: a surface
// that stays lost or keeps drawing must not hang the map window.
inline constexpr int kDirectDrawMaxRestores = 3;
inline constexpr DWORD kDirectDrawStillDrawingMs = 2000;

// The result loop of every blit, present and DC request: attempt() runs
// until it succeeds (answers DD_OK) or meets a busy surface (answers
// DDERR_SURFACEBUSY: the operation is skipped). A lost surface runs
// restore() and tries again, a still-drawing surface tries again at once;
// either of them beyond its bound, and any other result, throws
// ktCDirectDrawError errorCode. With dcRequest DDERR_CANTCREATEDC is
// answered as it is (no DC).
HRESULT runDirectDrawOperation(const std::function<HRESULT()>& attempt, const std::function<void()>& restore,
                               int errorCode, bool dcRequest = false);

// The pixel value of colour on the surface, found by drawing it into the
// top-left pixel through GDI and reading the pixel back (the old pixel is
// put back). colour CLR_INVALID: the top-left pixel as it stands. Answers
// CLR_INVALID when the surface cannot be locked.
DWORD surfaceColourValue(IDirectDrawSurface7* surface, COLORREF colour);

// Copies the rectangle (x, y, width, height) of bitmap over the whole
// surface (width or height 0: the bitmap's own).
void copyBitmapToSurface(IDirectDrawSurface7* surface, HBITMAP bitmap, int x, int y, int width, int height);

class ktCSurface {
public:
    ktCSurface() = default;
    ~ktCSurface();
    ktCSurface(const ktCSurface&) = delete;
    ktCSurface& operator=(const ktCSurface&) = delete;

    enum Kind { Empty = 0, Loaded = 1, LoadedKeyed = 2 };

    // directDraw null: GDI mode, the picture is a bitmap compatible with
    // the screen.
    void create(IDirectDraw7* directDraw, int id, int width, int height);
    void loadFile(IDirectDraw7* directDraw, const char* fileName, int id);
    void loadKeyed(IDirectDraw7* directDraw, const char* fileName, int id, COLORREF key);
    void setColourKey(COLORREF key);

    // Copies sourceRect of source to point of this surface (BltFast flags).
    HRESULT blitFrom(POINT point, ktCSurface& source, const RECT& sourceRect, DWORD flags);

    // Restore() and reload of the picture from its file.
    void restore();
    void reload();

    HDC getDC();
    void releaseDC(HDC dc);

    // Frees the surface and the picture.
    void release();

    // The holder that loads fileName: the factory's or a plain one.
    ktCBitmap* makeBitmap() const;

    std::string fileName;
    IDirectDrawSurface7* surface = nullptr;
    std::unique_ptr<ktCBitmap> gdiBitmap;
    COLORREF colourKey = 0;
    int id = 0;
    int width = 0;
    int height = 0;
    // Entry of a packed archive to reload from; -1: the plain file. Nothing
    // sets it yet, so every reload reads the BMP file.
    int archiveEntry = -1;
    int kind = Empty;
    ktCBitmapFactory bitmapFactory = nullptr;
    int factoryArg1 = 0;
    int factoryArg2 = 0;

private:
    void createPlain(IDirectDraw7* directDraw);
    HGDIOBJ savedObject_ = nullptr;
};

class ktCScreen {
public:
    ktCScreen() = default;
    ~ktCScreen();
    ktCScreen(const ktCScreen&) = delete;
    ktCScreen& operator=(const ktCScreen&) = delete;

    // backWidth or backHeight -1: width or height. directDraw null: GDI
    // mode. Failures throw ktCDirectDrawError code 2.
    void create(IDirectDraw7* directDraw, ktCWindow* window, int screenNumber, int width, int height,
                int backWidth, int backHeight);
    void release();

    HRESULT drawSurface(POINT point, ktCSurface& surface, const RECT& sourceRect, DWORD flags);
    HRESULT grab(POINT point, ktCSurface& surface, const RECT& sourceRect, DWORD flags);
    HRESULT present(const RECT& destRect, const RECT& sourceRect);
    HDC getDC();
    void releaseDC(HDC dc);
    void restore();

    bool isGdiMode() const { return primary == nullptr; }

    ktCWindow* window = nullptr;
    IDirectDrawSurface7* primary = nullptr;
    IDirectDrawSurface7* backBuffer = nullptr;
    IDirectDrawClipper* clipper = nullptr;
    int width = 0;
    int height = 0;
    int screenNumber = 0;
    std::unique_ptr<ktCBitmap> gdiBitmap;
    HGDIOBJ savedObject = nullptr;
    // Where the back buffer is shown: screen co-ordinates with DirectDraw,
    // client co-ordinates in GDI mode.
    RECT rect{};

private:
    // The back buffer's result, counting a drawing that went into a lost
    // surface (some drivers answer it with success) as lost.
    HRESULT unlessLost(HRESULT result, IDirectDrawSurface7* other) const;
};

class ktCDirectDraw {
public:
    ktCDirectDraw(ktCWindow* window, bool fullScreen, bool emulationOnly);
    virtual ~ktCDirectDraw();
    ktCDirectDraw(const ktCDirectDraw&) = delete;
    ktCDirectDraw& operator=(const ktCDirectDraw&) = delete;

    virtual const std::vector<std::unique_ptr<ktCScreen>>& screens() const { return screens_; }

    void init(ktCWindow* window);
    // Frees every screen and surface and the DirectDraw object: GDI mode
    // from then on.
    void releaseAll();

    // A failure to make the DirectDraw screen drops DirectDraw for good and
    // makes a GDI screen instead.
    void createScreen(ktCWindow* window, int screenNumber, int width, int height, int backWidth = -1,
                      int backHeight = -1);
    void createSurface(int id, int width, int height);
    void createKeyedSurface(int id, int width, int height, COLORREF key);
    void loadSurface(const char* fileName, int id, COLORREF key, ktCBitmapFactory factory = nullptr,
                     int factoryArg1 = 0, int factoryArg2 = 0);
    void releaseSurface(int id);
    void releaseSurfacesFrom(int firstId);
    int findSurface(int id) const;
    ktCSurface* surface(int id) const;

    // Blits answer -1 for an unknown id, else the operation's result.
    HRESULT drawSurface(int screen, POINT point, int id, const RECT& sourceRect, DWORD flags);
    HRESULT drawSurfaceTo(int screen, int x, int y, int id, const RECT& sourceRect, DWORD flags);
    HRESULT copySurface(int destId, POINT point, int sourceId, const RECT& sourceRect, DWORD flags);
    HRESULT copySurfaceTo(int destId, int x, int y, int sourceId, const RECT& sourceRect, DWORD flags);
    HRESULT grabBackBuffer(int screen, POINT point, int id, const RECT& sourceRect, DWORD flags);
    HRESULT updateScreen(int screen, const RECT& sourceRect);

    SIZE getScreenSize(int screen) const;
    // An unknown id leaves size untouched and answers false.
    bool getSurfaceSize(int id, SIZE& size) const;
    HDC getBackBufferDC(int screen);
    void releaseBackBufferDC(int screen, HDC dc);
    HDC getSurfaceDC(int id);
    void releaseSurfaceDC(int id, HDC dc);
    void moveScreen(int x, int y);
    void resizeScreen(int width, int height);

    bool isGdiMode() const { return directDraw == nullptr; }

    // The full-screen choice of the last manager made: one for the process.
    static inline bool fullScreen = false;

    IDirectDraw7* directDraw = nullptr;
    ktCWindow* window = nullptr;
    bool emulationOnly = false;

private:
    void appendSurface(std::unique_ptr<ktCSurface> surface);

    std::vector<std::unique_ptr<ktCScreen>> screens_;
    std::vector<std::unique_ptr<ktCSurface>> surfaces_;
    bool comInitialised_ = false;
};
