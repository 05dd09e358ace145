// Screenshots of real windows for a person to look at: the window as it
// stands on the screen, written as a 24-bit BMP into a folder that an
// environment variable names (nothing is written without it). Each test
// program picks its variable: VNQ_NOTICE_SHOTS for the notices,
// VNQ_EDITOR_SHOTS for the setup dialogs, VNQ_CAMPAIGN_SHOTS for the
// campaign windows.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

// The folder the variable names; empty without one.
inline std::string shotsFolderFrom(const char* variable)
{
    char folder[MAX_PATH] = {};
    return GetEnvironmentVariableA(variable, folder, MAX_PATH) ? folder : "";
}

// Writes the window's screen rectangle to folder\name.bmp; false when the
// folder is empty, there is no window or the file could not be written.
// settleMs: time given first to what the window still has to paint (its
// buttons' own drawings), pumping the thread's messages but the thread
// timers that drive a test's script.
inline bool writeWindowShotTo(const std::string& folder, HWND window, const std::string& name, DWORD settleMs = 0)
{
    if (folder.empty() || !window) return false;
    UpdateWindow(window);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const DWORD until = GetTickCount() + settleMs;
    MSG msg;
    while (settleMs && GetTickCount() < until) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_TIMER && msg.hwnd == nullptr) continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(10);
    }
    RECT r{};
    GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP shot = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, shot);
    BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    const int stride = (w * 3 + 3) & ~3;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + stride * h;
    bool written = false;
    if (FILE* out = std::fopen((folder + "\\" + name + ".bmp").c_str(), "wb")) {
        written = std::fwrite(&file, sizeof file, 1, out) == 1 &&
                  std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
                  std::fwrite(bits, static_cast<size_t>(stride) * h, 1, out) == 1;
        std::fclose(out);
    }
    SelectObject(memory, old);
    DeleteObject(shot);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return written;
}

inline std::string windowShotsFolder() { return shotsFolderFrom("VNQ_NOTICE_SHOTS"); }

inline bool writeWindowShot(HWND window, const std::string& name)
{
    return writeWindowShotTo(windowShotsFolder(), window, name);
}

// The whole virtual display as the X server holds it, written as
// folder\name.png by the display's own capture tool. The windows of another
// process read black through this process's screen DC under Wine; the
// server's picture is what a user sees. False without a folder, or when the
// picture did not arrive within a few seconds.
inline bool writeDisplayShot(const std::string& name)
{
    const std::string folder = windowShotsFolder();
    if (folder.empty()) return false;
    // The folder as the host names it: a drive-letter path of Wine's Z: drive.
    std::string hostFolder = folder;
    if (hostFolder.size() >= 2 && hostFolder[1] == ':') hostFolder.erase(0, 2);
    for (char& c : hostFolder)
        if (c == '\\') c = '/';
    const std::string windowsFile = folder + "\\" + name + ".png";
    DeleteFileA(windowsFile.c_str());
    std::string command = "/usr/bin/import -window root " + hostFolder + "/" + name + ".png";
    STARTUPINFOA start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA("Z:\\usr\\bin\\import", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start,
                        &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // A host program's end is not reported to Wine: the file is watched
    // until its size stops changing.
    LONGLONG last = -1;
    for (int i = 0; i < 100; ++i) {
        Sleep(100);
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExA(windowsFile.c_str(), GetFileExInfoStandard, &data)) continue;
        const LONGLONG size = (static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        if (size > 0 && size == last) return true;
        last = size;
    }
    return false;
}
