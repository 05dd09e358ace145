// Window base: binds an object to its native window through the window
// property "w+" and hands every message to a typed virtual slot.
#pragma once

#include <windows.h>

#include "framework/windowhabits.h"

#include <cstdint>
#include <string>
#include <vector>

struct WindowMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result;
};

class ktCWindow {
public:
    ktCWindow(const char* className, ktCWindow* parent, int id);
    virtual ~ktCWindow();
    ktCWindow(const ktCWindow&) = delete;
    ktCWindow& operator=(const ktCWindow&) = delete;

    // The framework's window allocation: objects made with it (and
    // constructed right after it) delete themselves on WM_DESTROY.
    static void* operator new(size_t size);
    static void operator delete(void* p);

    virtual void destroy();
    virtual bool create();
    virtual int onMessage(WindowMessage& m);
    virtual int onCommand(WindowMessage& m, int id, int code);
    virtual int onNotify(WindowMessage& m, int id, NMHDR* header);
    // Controls draw themselves when their parent gets WM_DRAWITEM.
    virtual void onDrawItem(DRAWITEMSTRUCT* item);

    void attach(HWND window, bool propertyOnly);
    void detach(bool keepProcedure);
    static ktCWindow* fromHandle(HWND window);

    int dispatch(WindowMessage& m);
    LRESULT handleMessage(WindowMessage& m);

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    // Shared by the window and dialog procedures. drawChildItem hands a
    // WM_DRAWITEM to the sending child's object: true when it drew.
    // applyCursorOverride shows the application's cursor override on
    // WM_MOUSEMOVE and WM_SETCURSOR: true when the message is answered.
    static bool drawChildItem(HWND parent, LPARAM lParam);
    static bool applyCursorOverride(UINT message);

    // Window operations shared by every window.
    int moveIntoWorkArea(int x, int y, int cx, int cy, bool repaint, int mode);
    void setFixedText(int value, int scale);
    int getFixedText(int scale) const;
    void listChildren(std::vector<HWND>& list) const;
    HWND findChildByClass(const char* name) const;

    // The window's placement in the INI file's "WindowInfo" section, keys
    // named after name (framework/settings.cpp). A placement with a key
    // missing only shows (visible) or hides the window.
    void savePlacement(const char* name);
    void restorePlacement(const char* name, bool useStoredSize, bool visible);

    bool isHeapCreated() const { return heapCreated != 0; }

    // What the window does alike with many others (drag, close, placement,
    // background); the common procedures answer these before its slots.
    ktCWindowHabits habits;

    int heapCreated = 0;
    WNDPROC previousProc = nullptr;
    HWND hwnd = nullptr;
    std::string className;
    WNDCLASSA windowClass{};
    const char* text = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    int cx = CW_USEDEFAULT;
    int cy = CW_USEDEFAULT;
    ktCWindow* parent = nullptr;
    int id = 0;
    int32_t createParam = 0;

protected:
    // Called once the object is done with its window (WM_DESTROY passed):
    // heap objects delete themselves, others are only unbound.
    void releaseAfterDestroy(bool keepProcedure);
};

// Fixed-point window texts ("12.34" for 1234 at scale 100), shared with any
// code that formats such values without a window.
std::string formatFixed(int value, int scale);
int parseFixed(const char* text, int scale);

// A top-level window; destroying it ends the message loop.
class ktCFrameWindow : public ktCWindow {
public:
    explicit ktCFrameWindow(const char* className);
    ~ktCFrameWindow() override;
};

// Bound to a window it does not own: only the property is set, no message
// reaches the object's slots.
class ktCWindowRef : public ktCWindow {
public:
    explicit ktCWindowRef(HWND window);
    ~ktCWindowRef() override;
};

// The window look-up waits at most this long for the look-up mutex, so a
// thread that died holding it cannot hang the user-interface thread.
inline constexpr DWORD kWindowLookupTimeoutMs = 2000;
