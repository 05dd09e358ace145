/*
 * Opens a visible window on construction and keeps messages from WM_USER up to, but not including,
 * 0xC000, answering 1 for them and 0 for the rest.
 */
#include "tests/support/host.h"

TestHostWindow::TestHostWindow(int width, int height) : ktCWindow("VNQ_TEST_HOST", nullptr, 0)
{
    style = WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE | WS_CLIPCHILDREN;
    x = 10;
    y = 10;
    cx = width;
    cy = height;
    create();
}

TestHostWindow::~TestHostWindow()
{
    if (hwnd) DestroyWindow(hwnd);
}

int TestHostWindow::onMessage(WindowMessage& m)
{
    if (m.message < WM_USER || m.message >= 0xC000) return 0;
    received.push_back({m.message, m.wParam, m.lParam});
    return 1;
}
