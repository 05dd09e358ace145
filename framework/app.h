// The application object: entry arguments, the message loop with its
// accelerators and modeless-dialog chain, the cursor override and the one
// object the program owns (deleted when the loop ends).
#pragma once

#include <windows.h>

#include <string>

class ktCWindow;
class ktCDialog;

// Anything the application may own: deleted through this base.
class ktCOwnedObject {
public:
    virtual ~ktCOwnedObject() = default;
};

class ktCApp {
public:
    ktCApp();
    ~ktCApp();
    ktCApp(const ktCApp&) = delete;
    ktCApp& operator=(const ktCApp&) = delete;

    void init(HINSTANCE instance, HINSTANCE prevInstance, char* commandLine, int showCommand);

    // The program's own start: defined by each program, not by the framework.
    void run();

    void messageLoop();

    ktCDialog* addModelessDialog(ktCDialog* dialog);
    void removeModelessDialog(ktCDialog* dialog);

    void setCursor(HCURSOR cursor);
    HACCEL loadAccelerators(const char* name);

    int getModuleFileName(std::string& path) const;
    void getModuleDir(std::string& dir) const;

    // Deletes the owned object now (when present) and clears the field.
    void deleteOwned();

    // The mutex handle that guards window look-ups, or null.
    HANDLE lookupMutex() const { return lookupMutex_; }

    HINSTANCE instance = nullptr;
    char* commandLine = nullptr;
    HINSTANCE prevInstance = nullptr;
    int showCommand = 0;
    int exitCode = 0;
    ktCDialog* modelessHead = nullptr;
    ktCOwnedObject* owned = nullptr;
    HCURSOR cursorOverride = nullptr;
    HACCEL accelerators = nullptr;
    ktCWindow* mainWindow = nullptr;

private:
    // One step of the loop for a fetched message: accelerators, then the
    // modeless chain, then translate and dispatch.
    void routeMessage(MSG& msg);
    bool offerToModeless(MSG& msg);

    HANDLE lookupMutex_ = nullptr;
};

extern ktCApp theApp;

// Name of the mutex that serialises window-object look-ups.
inline constexpr const char* kWindowLookupMutexName = "QRX_MUT_GETWIN";

// a + r mod (b - a + 1), r from the run-time library's generator; a modulus
// of 0 is replaced by 65535.
int randomInRange(int a, int b);
// Seeds the run-time library's generator of the calling thread.
void seedRandomFromClock();
