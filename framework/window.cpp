/*
 * Ties C++ objects to Win32 windows by keeping the object's address in a window property. create
 * makes the window and attach stores the property and installs windowProc, which finds the object
 * again through fromHandle. dispatch then offers the message to the virtual handlers, and what
 * they leave unanswered goes to the previous window procedure. WM_DESTROY ends the tie: heap
 * objects are deleted, others only detached. Placement, fixed-point text and child searches are
 * helpers beside this path.
 */
#include "framework/window.h"

#include "framework/app.h"
#include "framework/error.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

const char kWindowProperty[] = "w+";

// Address of the last window allocation of this thread; the constructor that
// runs right after it claims it.
thread_local void* lastWindowAllocation = nullptr;

}  // namespace

void* ktCWindow::operator new(size_t size)
{
    void* p = ::operator new(size);
    lastWindowAllocation = p;
    return p;
}

void ktCWindow::operator delete(void* p)
{
    ::operator delete(p);
}

ktCWindow::ktCWindow(const char* name, ktCWindow* parentWindow, int controlId)
    : className(name ? name : ""), parent(parentWindow), id(controlId)
{
    // The addresses match only when operator new has just supplied this object's memory; a stack
    // or member object does not match. Clearing the record afterwards keeps a later object at the
    // same address from being taken for a heap one.
    if (lastWindowAllocation == this) heapCreated = 1;
    lastWindowAllocation = nullptr;

    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_CLASSDC;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = theApp.instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = className.c_str();
    if (parent) style = WS_CHILD | WS_VISIBLE;
}

ktCWindow::~ktCWindow()
{
    detach(false);
}

void ktCWindow::destroy()
{
    // WM_DESTROY arrives before this call returns, and for an attached heap object it runs delete
    // this. Touch no member after destroy().
    DestroyWindow(hwnd);
}

bool ktCWindow::create()
{
    WNDCLASSA known{};
    // Taken afresh, because a change to className since construction can move its characters.
    windowClass.lpszClassName = className.c_str();
    // The second look-up, without an instance, finds system classes. Only a name unknown to both
    // is registered; if that fails, CreateWindowExA fails too and create answers false.
    if (!GetClassInfoA(windowClass.hInstance, className.c_str(), &known) &&
        !GetClassInfoA(nullptr, className.c_str(), &known)) {
        RegisterClassA(&windowClass);
    }
    HWND created = CreateWindowExA(exStyle, className.c_str(), text, style, x, y, cx, cy,
                                   parent ? parent->hwnd : nullptr,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   windowClass.hInstance, &createParam);
    if (!created) return false;
    // The tie is made only now, so messages sent during creation, such as WM_CREATE, go to the
    // class's own procedure and not to onMessage.
    attach(created, false);
    return true;
}

// The default handlers answer 0, meaning unanswered, so handleMessage passes the message on to
// previousProc.
int ktCWindow::onMessage(WindowMessage&) { return 0; }
int ktCWindow::onCommand(WindowMessage&, int, int) { return 0; }
int ktCWindow::onNotify(WindowMessage&, int, NMHDR*) { return 0; }
void ktCWindow::onDrawItem(DRAWITEMSTRUCT*) {}

void ktCWindow::attach(HWND window, bool propertyOnly)
{
    hwnd = window;
    // The property goes in before the procedure is swapped, since windowProc needs it to find the
    // object.
    SetPropA(window, kWindowProperty, this);
    if (propertyOnly) return;
    previousProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ktCWindow::windowProc));
}

void ktCWindow::detach(bool keepProcedure)
{
    // A null hwnd makes a second call harmless, as when the destructor runs after
    // releaseAfterDestroy has already detached.
    if (!hwnd) return;
    if (!keepProcedure && previousProc) {
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc));
    }
    RemovePropA(hwnd, kWindowProperty);
    hwnd = nullptr;
}

ktCWindow* ktCWindow::fromHandle(HWND window)
{
    if (!window) return nullptr;
    HANDLE mutex = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, kWindowLookupMutexName);
    bool owned = false;
    if (mutex) {
        DWORD wait = WaitForSingleObject(mutex, kWindowLookupTimeoutMs);
        // An abandoned mutex also passes to the waiter, so it counts as owned and must be
        // released.
        owned = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    }
    // The property read itself is safe without the lock; the lock only keeps
    // look-ups in step with each other, so a time-out still answers.
    ktCWindow* object = static_cast<ktCWindow*>(GetPropA(window, kWindowProperty));
    if (mutex) {
        if (owned) ReleaseMutex(mutex);
        CloseHandle(mutex);
    }
    return object;
}

int ktCWindow::dispatch(WindowMessage& m)
{
    if (answerHabits(*this, m)) return 1;
    switch (m.message) {
    case WM_NOTIFY: {
        NMHDR* header = reinterpret_cast<NMHDR*>(m.lParam);
        return onNotify(m, static_cast<int>(m.wParam), header);
    }
    case WM_COMMAND:
        return onCommand(m, LOWORD(m.wParam), HIWORD(m.wParam));
    default:
        return onMessage(m);
    }
}

LRESULT ktCWindow::handleMessage(WindowMessage& m)
{
    // A nonzero answer means that m.result is the reply, even when it is 0; zero hands the message
    // to the earlier procedure.
    if (dispatch(m)) return m.result;
    return CallWindowProcA(previousProc, hwnd, m.message, m.wParam, m.lParam);
}

void ktCWindow::releaseAfterDestroy(bool keepProcedure)
{
    if (heapCreated == 1) {
        // The destructor detaches with keepProcedure false, so the argument matters only to
        // objects not made on the heap. Nothing may use the object after this.
        delete this;
        return;
    }
    detach(keepProcedure);
}

namespace {

LRESULT windowProcBody(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, ktCWindow* object)
{
    if (message == WM_DRAWITEM && ktCWindow::drawChildItem(hwnd, lParam)) return TRUE;
    if (ktCWindow::applyCursorOverride(message)) return TRUE;
    WindowMessage m{message, wParam, lParam, 0};
    return object->handleMessage(m);
}

}  // namespace

bool ktCWindow::drawChildItem(HWND parent, LPARAM lParam)
{
    auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    if (!item) return false;
    ktCWindow* child = fromHandle(GetDlgItem(parent, static_cast<int>(item->CtlID)));
    // With no object behind the control, the message takes the ordinary way through the parent's
    // handlers.
    if (!child) return false;
    child->onDrawItem(item);
    return true;
}

bool ktCWindow::applyCursorOverride(UINT message)
{
    if (!theApp.cursorOverride || (message != WM_MOUSEMOVE && message != WM_SETCURSOR)) return false;
    SetCursor(theApp.cursorOverride);
    // WM_SETCURSOR is reported as handled, or the window would put its own cursor back.
    // WM_MOUSEMOVE still goes on to the window.
    return message == WM_SETCURSOR;
}

LRESULT CALLBACK ktCWindow::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ktCWindow* object = fromHandle(hwnd);
    if (!object) return DefWindowProcA(hwnd, message, wParam, lParam);

    LRESULT answer = guardCallback(hwnd, LRESULT(0), [&] {
        return windowProcBody(hwnd, message, wParam, lParam, object);
    });
    // The object is released even when its WM_DESTROY slot failed.
    if (message == WM_DESTROY) object->releaseAfterDestroy(false);
    return answer;
}

// Mode 1 fits the whole rectangle into the work area, mode 2 only its top left corner, and mode 3
// moves it only when all four corners lie outside. Other modes place it as asked. The size stays
// as given, and the answer is 1 when the position was changed.
int ktCWindow::moveIntoWorkArea(int px, int py, int w, int h, bool repaint, int mode)
{
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    int nx = px;
    int ny = py;
    auto inside = [&](int cxp, int cyp) {
        return cxp >= area.left && cxp < area.right && cyp >= area.top && cyp < area.bottom;
    };
    switch (mode) {
    case 1:
        if (nx < area.left) nx = area.left;
        if (ny < area.top) ny = area.top;
        // In an area from 0 to 1920, a 400 wide window at 1700 moves to 1520. One 2000 wide would
        // get -80, so the left edge wins and it starts at 0.
        if (nx + w > area.right) nx = std::max<int>(area.right - w, area.left);
        if (ny + h > area.bottom) ny = std::max<int>(area.bottom - h, area.top);
        break;
    case 2:
        if (nx < area.left) nx = area.left;
        if (nx >= area.right) nx = area.right - 1;
        if (ny < area.top) ny = area.top;
        if (ny >= area.bottom) ny = area.bottom - 1;
        break;
    case 3:
        // The right and bottom edges are exclusive, hence the -1. A window that overlaps the area
        // on all sides has no corner inside and is moved as well.
        if (!inside(px, py) && !inside(px + w - 1, py) && !inside(px, py + h - 1) &&
            !inside(px + w - 1, py + h - 1)) {
            nx = area.left;
            ny = area.top;
        }
        break;
    default:
        break;
    }
    MoveWindow(hwnd, nx, ny, w, h, repaint);
    return (nx != px || ny != py) ? 1 : 0;
}

std::string formatFixed(int value, int scale)
{
    char buffer[32];
    const char* format = nullptr;
    switch (scale) {
    // The zero padding keeps the decimals in place: 1205 at scale 100 is "12.05", not "12.5".
    case 1000: format = "%s%d.%03d"; break;
    case 100: format = "%s%d.%02d"; break;
    case 10: format = "%s%d.%01d"; break;
    default:
        std::snprintf(buffer, sizeof buffer, "%d", value);
        return buffer;
    }
    // Sign kept apart: -5 at scale 100 is "-0.05", not "0.05".
    long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
    // The magnitude is a long long because INT_MIN has no positive int; divided by 10 or more,
    // both parts fit an int again.
    std::snprintf(buffer, sizeof buffer, format, value < 0 ? "-" : "",
                  static_cast<int>(magnitude / scale), static_cast<int>(magnitude % scale));
    return buffer;
}

// Reads blanks, a sign, digits and decimals, and stops at the first character that does not fit.
// Text without digits gives 0.
int parseFixed(const char* text, int scale)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    long long whole = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Digits past this limit are dropped, which holds whole below about 21.5 billion and
        // leaves room for the multiplication by scales up to 1000.
        if (whole < INT_MAX) whole = whole * 10 + (*p - '0');
    }
    // The digits after the point are the decimals they stand for: "1.5" at
    // scale 100 is 150. Digits finer than the scale are dropped.
    long long fraction = 0;
    long long unit = 1;
    if (*p == '.') {
        for (++p; *p >= '0' && *p <= '9'; ++p) {
            if (unit >= 1000000000LL) continue;
            fraction = fraction * 10 + (*p - '0');
            unit *= 10;
        }
    }
    // "-2.375" at scale 100 has whole 2, fraction 375 and unit 1000: 200 + 37 = 237, answered as
    // -237.
    long long magnitude = whole * scale + fraction * scale / unit;
    // The limit applies before the sign, so the lowest answer is -INT_MAX.
    if (magnitude > INT_MAX) magnitude = INT_MAX;
    return static_cast<int>(negative ? -magnitude : magnitude);
}

void ktCWindow::setFixedText(int value, int scale)
{
    SetWindowTextA(hwnd, formatFixed(value, scale).c_str());
}

int ktCWindow::getFixedText(int scale) const
{
    char buffer[64] = {};
    GetWindowTextA(hwnd, buffer, sizeof buffer);
    return parseFixed(buffer, scale);
}

namespace {

BOOL CALLBACK collectChild(HWND child, LPARAM list)
{
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
}

struct ClassSearch {
    const char* name;
    HWND found;
};

BOOL CALLBACK matchChildClass(HWND child, LPARAM param)
{
    auto* search = reinterpret_cast<ClassSearch*>(param);
    char name[256] = {};
    GetClassNameA(child, name, 255);
    // The comparison is case-sensitive, unlike the system's own matching of class names.
    if (std::strcmp(name, search->name) != 0) return TRUE;
    search->found = child;
    return FALSE;
}

}  // namespace

void ktCWindow::listChildren(std::vector<HWND>& list) const
{
    // Also visits children of children, and adds to the list without clearing it.
    EnumChildWindows(hwnd, collectChild, reinterpret_cast<LPARAM>(&list));
}

HWND ktCWindow::findChildByClass(const char* name) const
{
    ClassSearch search{name, nullptr};
    EnumChildWindows(hwnd, matchChildClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

ktCFrameWindow::ktCFrameWindow(const char* name) : ktCWindow(name, nullptr, 0)
{
    style = WS_OVERLAPPEDWINDOW;
    if (!windowClass.hIcon) windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
}

ktCFrameWindow::~ktCFrameWindow()
{
    // Destroying a frame object ends the message loop of the thread it happens on; for a heap
    // frame that follows from WM_DESTROY.
    PostQuitMessage(0);
}

ktCWindowRef::ktCWindowRef(HWND window) : ktCWindow(nullptr, nullptr, 0)
{
    x = y = cx = cy = 0;
    // A full attach records previousProc, which a property-only one would skip. With windowProc
    // taken out again, WM_DESTROY does not release this object; its owner must.
    attach(window, false);
    // Put the window's own procedure straight back: only the property stays.
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc));
}

ktCWindowRef::~ktCWindowRef() = default;
