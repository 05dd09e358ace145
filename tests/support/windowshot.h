// Screenshots of real windows for a person to look at: the window as it
// stands on the screen, written as a 24-bit BMP into a folder that an
// environment variable names (nothing is written without it). Each test
// program picks its variable: VNQ_NOTICE_SHOTS for the notices,
// VNQ_EDITOR_SHOTS for the setup dialogs, VNQ_CAMPAIGN_SHOTS for the
// campaign windows.
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

// Starts the display's capture tool, a host program, with its arguments;
// its end is not reported to Wine, so callers watch for its file.
inline bool startDisplayCapture(const std::string& arguments)
{
    std::string command = "/usr/bin/import " + arguments;
    STARTUPINFOA start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA("Z:\\usr\\bin\\import", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start,
                        &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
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
    if (!startDisplayCapture("-window root " + hostFolder + "/" + name + ".png")) return false;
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

// The pixels of a rectangle of the virtual display, top row first, as the
// X server holds them (another process's windows read black through this
// process's screen DC under Wine). False when the capture did not come.
inline bool readDisplayPixels(const RECT& screen, std::vector<COLORREF>& out)
{
    const int w = screen.right - screen.left, h = screen.bottom - screen.top;
    if (w <= 0 || h <= 0) return false;
    static int serial = 0;
    const std::string name = "vnq-grab-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial) + ".bmp";
    const std::string windowsFile = "Z:\\tmp\\" + name;
    DeleteFileA(windowsFile.c_str());
    if (!startDisplayCapture("-window root -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" +
                             std::to_string(screen.left) + "+" + std::to_string(screen.top) +
                             " +repage -type TrueColor BMP3:/tmp/" + name))
        return false;
    const int stride = (w * 3 + 3) & ~3;
    const size_t expected = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + static_cast<size_t>(stride) * h;
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 100 && bytes.size() < expected; ++i) {
        Sleep(50);
        FILE* in = std::fopen(windowsFile.c_str(), "rb");
        if (!in) continue;
        bytes.assign(expected, 0);
        bytes.resize(std::fread(bytes.data(), 1, expected, in));
        std::fclose(in);
    }
    DeleteFileA(windowsFile.c_str());
    if (bytes.size() < expected) return false;
    BITMAPFILEHEADER file;
    BITMAPINFOHEADER info;
    std::memcpy(&file, bytes.data(), sizeof file);
    std::memcpy(&info, bytes.data() + sizeof file, sizeof info);
    if (file.bfType != 0x4D42 || info.biBitCount != 24 || info.biWidth != w || std::abs(info.biHeight) != h ||
        file.bfOffBits + static_cast<size_t>(stride) * h > bytes.size())
        return false;
    out.assign(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        const int row = info.biHeight > 0 ? h - 1 - y : y;
        const uint8_t* p = bytes.data() + file.bfOffBits + static_cast<size_t>(row) * stride;
        for (int x = 0; x < w; ++x) out[static_cast<size_t>(y) * w + x] = RGB(p[3 * x + 2], p[3 * x + 1], p[3 * x]);
    }
    return true;
}
