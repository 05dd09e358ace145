// Screenshots of real windows for the tests that show them: the window as
// it stands on the screen, written as a 24-bit BMP into the folder that
// VNQ_NOTICE_SHOTS names (nothing is written without it).
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

inline std::string windowShotsFolder()
{
    char folder[MAX_PATH] = {};
    return GetEnvironmentVariableA("VNQ_NOTICE_SHOTS", folder, MAX_PATH) ? folder : "";
}

// Writes the window's screen rectangle to folder\name.bmp; false when no
// folder is set or the file could not be written.
inline bool writeWindowShot(HWND window, const std::string& name)
{
    const std::string folder = windowShotsFolder();
    if (folder.empty() || !window) return false;
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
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
                  std::fwrite(bits, stride * h, 1, out) == 1;
        std::fclose(out);
    }
    SelectObject(memory, old);
    DeleteObject(shot);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return written;
}
