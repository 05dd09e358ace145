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

// A 24-bit picture as a BMP file stores it: rows bottom-up, each padded to
// four bytes, blue-green-red.
struct ScreenPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rows;
    int stride() const { return (width * 3 + 3) & ~3; }
};

// The screen rectangle as this process's screen DC shows it.
inline ScreenPicture grabScreenRect(const RECT& r)
{
    ScreenPicture picture;
    picture.width = r.right - r.left;
    picture.height = r.bottom - r.top;
    if (picture.width <= 0 || picture.height <= 0) return {};
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP shot = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, shot);
    BitBlt(memory, 0, 0, picture.width, picture.height, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    if (bits) {
        const uint8_t* first = static_cast<const uint8_t*>(bits);
        picture.rows.assign(first, first + static_cast<size_t>(picture.stride()) * picture.height);
    }
    SelectObject(memory, old);
    DeleteObject(shot);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return picture;
}

// Pixels given top row first as a picture.
inline ScreenPicture pictureFromPixels(const std::vector<COLORREF>& px, int w, int h)
{
    ScreenPicture picture;
    picture.width = w;
    picture.height = h;
    picture.rows.assign(static_cast<size_t>(picture.stride()) * h, 0);
    for (int y = 0; y < h && static_cast<size_t>(y + 1) * w <= px.size(); ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = px[static_cast<size_t>(h - 1 - y) * w + x];
            uint8_t* p = &picture.rows[static_cast<size_t>(y) * picture.stride() + x * 3];
            p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
        }
    return picture;
}

// False when the picture is empty or the file could not be written.
inline bool writePictureBmp(const ScreenPicture& picture, const std::string& path)
{
    if (picture.width <= 0 || picture.height <= 0 || picture.rows.empty()) return false;
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = picture.width;
    info.biHeight = picture.height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(picture.rows.size());
    bool written = false;
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        written = std::fwrite(&file, sizeof file, 1, out) == 1 && std::fwrite(&info, sizeof info, 1, out) == 1 &&
                  std::fwrite(picture.rows.data(), picture.rows.size(), 1, out) == 1;
        std::fclose(out);
    }
    return written;
}

// Gives the window time to paint what it still has to (its buttons' own
// drawings), pumping the thread's messages but the thread timers that
// drive a test's script.
inline void settleWindow(HWND window, DWORD settleMs)
{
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
}

// The window's screen rectangle as a BMP file at path.
inline bool writeWindowBmp(HWND window, const std::string& path)
{
    if (!window) return false;
    RECT r{};
    GetWindowRect(window, &r);
    return writePictureBmp(grabScreenRect(r), path);
}

// Writes the window's screen rectangle to folder\name.bmp; false when the
// folder is empty, there is no window or the file could not be written.
// settleMs: time given first to what the window still has to paint.
inline bool writeWindowShotTo(const std::string& folder, HWND window, const std::string& name, DWORD settleMs = 0)
{
    if (folder.empty() || !window) return false;
    settleWindow(window, settleMs);
    return writeWindowBmp(window, folder + "\\" + name + ".bmp");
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
    // A name no other program holds: the host's /tmp is shared by the test
    // programs of every lane and worktree, whose Wine servers each number
    // their processes from the same small values, so a process id names
    // no file of its own. The file is made here, empty, and the capture
    // tool writes over it.
    char made[MAX_PATH] = {};
    if (!GetTempFileNameA("Z:\\tmp", "vnq", 0, made)) return false;
    const std::string windowsFile = made;
    const std::string name = windowsFile.substr(windowsFile.find_last_of('\\') + 1);
    if (!startDisplayCapture("-window root -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" +
                             std::to_string(screen.left) + "+" + std::to_string(screen.top) +
                             " +repage -type TrueColor BMP3:/tmp/" + name)) {
        DeleteFileA(windowsFile.c_str());
        return false;
    }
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
