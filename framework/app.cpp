/*
 * Holds the one application object and runs the thread's message loop for it. A fetched message
 * goes to the accelerators of the main window first, then along the chain of modeless dialogs, and
 * only if none takes it is it translated and dispatched. The loop ends with the quit message,
 * whose code is kept before the owned object is deleted. init must run before anything is stored
 * in owned or accelerators, since it clears both without releasing them.
 */
#include "framework/app.h"

#include "framework/dialog.h"
#include "framework/window.h"

#include <cstdlib>
#include <new>

ktCApp theApp;

namespace {

// Called by operator new when an allocation fails: returning means another attempt, so the Cancel
// path must not return.
void onOutOfMemory()
{
    int answer = MessageBoxA(nullptr,
                             "メモリが足りません。\nいくつかのアプリケーションを終了するか、\n"
                             "このプログラムの実行をキャンセルしてください。",
                             nullptr, MB_RETRYCANCEL | MB_TASKMODAL);
    if (answer == IDRETRY) return;  // the allocator tries again
    ExitProcess(static_cast<UINT>(-1));
}

}  // namespace

ktCApp::ktCApp()
{
    // Created unowned (FALSE). The name makes a second creation open the same mutex; on failure
    // the handle is null.
    lookupMutex_ = CreateMutexA(nullptr, FALSE, kWindowLookupMutexName);
}

ktCApp::~ktCApp()
{
    deleteOwned();
    if (lookupMutex_) {
        CloseHandle(lookupMutex_);
        lookupMutex_ = nullptr;
    }
}

void ktCApp::init(HINSTANCE inst, HINSTANCE prev, char* cmdLine, int show)
{
    instance = inst;
    prevInstance = prev;
    commandLine = cmdLine;
    showCommand = show;
    owned = nullptr;
    accelerators = nullptr;
    std::set_new_handler(onOutOfMemory);
    seedRandomFromClock();
}

void ktCApp::deleteOwned()
{
    // The field is cleared before the delete, so a destructor that looks at owned finds null and a
    // repeated call does nothing.
    ktCOwnedObject* object = owned;
    owned = nullptr;
    delete object;
}

bool ktCApp::offerToModeless(MSG& msg)
{
    for (ktCDialog* dialog = modelessHead; dialog; dialog = dialog->nextModeless) {
        // Returns at once after a dialog took the message: its handler may have unlinked or
        // destroyed that dialog, so nextModeless must not be read any more.
        if (dialog->hwnd && IsDialogMessageA(dialog->hwnd, &msg)) return true;
    }
    return false;
}

void ktCApp::routeMessage(MSG& msg)
{
    if (accelerators && mainWindow &&
        TranslateAcceleratorA(mainWindow->hwnd, accelerators, &msg)) {
        return;
    }
    if (offerToModeless(msg)) return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

void ktCApp::messageLoop()
{
    MSG msg{};
    for (;;) {
        // Despite its type the result has three cases: 0 for WM_QUIT, -1 for an error, otherwise a
        // message.
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) break;
        if (got < 0) continue;  // an error fetching is ignored
        routeMessage(msg);
    }
    exitCode = static_cast<int>(msg.wParam);
    deleteOwned();
}

ktCDialog* ktCApp::addModelessDialog(ktCDialog* dialog)
{
    // The newest dialog becomes the head and is offered messages first. It must not be in the
    // chain already, or the links would form a loop.
    dialog->nextModeless = modelessHead;
    modelessHead = dialog;
    return dialog;
}

void ktCApp::removeModelessDialog(ktCDialog* dialog)
{
    // Walks the links rather than the dialogs, so the head needs no special case; an unknown
    // dialog changes nothing.
    for (ktCDialog** link = &modelessHead; *link; link = &(*link)->nextModeless) {
        if (*link == dialog) {
            *link = dialog->nextModeless;
            return;
        }
    }
}

void ktCApp::setCursor(HCURSOR cursor)
{
    cursorOverride = cursor;
    if (cursor) SetCursor(cursor);
}

HACCEL ktCApp::loadAccelerators(const char* name)
{
    accelerators = LoadAcceleratorsA(instance, name);
    return accelerators;
}

int ktCApp::getModuleFileName(std::string& path) const
{
    char buffer[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(instance, buffer, MAX_PATH - 1);
    path.assign(buffer, length);
    return static_cast<int>(length);
}

void ktCApp::getModuleDir(std::string& dir) const
{
    std::string path;
    getModuleFileName(path);
    // Walk by characters: a Shift-JIS trail byte can equal '\\'.
    size_t end = 0;
    for (const char* p = path.c_str(); *p; p = CharNextA(p)) {
        // end stays one past the last separator, so "C:\Game\a.exe" gives "C:\Game\"; without a
        // separator dir becomes empty.
        if (*p == '\\' || *p == '/' || *p == ':') end = static_cast<size_t>(p - path.c_str()) + 1;
    }
    dir = path.substr(0, end);
}

int randomInRange(int a, int b)
{
    // Both ends are included: for 3 to 7 n is 5, and a random 12 gives 3 + 2 = 5. With b one below
    // a, n is 0 and would divide by zero.
    unsigned n = static_cast<unsigned>(b - a + 1);
    if (n == 0) n = 65535;
    return a + static_cast<int>(static_cast<unsigned>(std::rand()) % n);
}

void seedRandomFromClock()
{
    std::srand(GetTickCount());
}
