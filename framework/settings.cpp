/*
 * Keeps settings in an INI file and stores window placements there. Reads and writes ask
 * profilePath() for the file anew: the override if one is set, otherwise the program's own path
 * with the extension ini. Placement keys are the caller's window name followed by a fixed suffix,
 * all in one section, and -1 read back means the key is missing. A restore moves the window only
 * when each key it needs was found.
 */
#include "framework/settings.h"

#include "framework/app.h"
#include "framework/window.h"

#include <cstdio>
#include <string>

namespace {

std::string& profileOverride()
{
    static std::string path;
    return path;
}

}  // namespace

std::string profilePathOf(const std::string& path)
{
    // The extension begins at the last '.' after the last separator; walk
    // by characters, as a Shift-JIS trail byte can look like either.
    size_t dot = std::string::npos;
    for (const char* p = path.c_str(); *p; p = CharNextA(p)) {
        // A dot in a folder name is forgotten at the next separator: C:\game.v2\play becomes
        // C:\game.v2\play.ini, while play.exe becomes play.ini.
        if (*p == '\\' || *p == '/') dot = std::string::npos;
        else if (*p == '.') dot = static_cast<size_t>(p - path.c_str());
    }
    if (dot == std::string::npos) return path + ".ini";
    return path.substr(0, dot + 1) + "ini";
}

std::string profilePath()
{
    // Setting an empty override therefore returns to the program's own file.
    if (!profileOverride().empty()) return profileOverride();
    std::string path;
    theApp.getModuleFileName(path);
    return profilePathOf(path);
}

void setProfilePathOverride(const std::string& path)
{
    profileOverride() = path;
}

void ktCProfile::writeString(const char* value) const
{
    // A null value removes the key.
    WritePrivateProfileStringA(section_, key_, value, profilePath().c_str());
}

int ktCProfile::readRaw(const char* defaultValue, char* buffer, int size) const
{
    return static_cast<int>(
        GetPrivateProfileStringA(section_, key_, defaultValue, buffer, static_cast<DWORD>(size), profilePath().c_str()));
}

void ktCProfile::readString(std::string& value) const
{
    char buffer[1024] = {};
    // The current value is the default, so a missing key leaves it as it was, up to the 1023 bytes
    // the buffer holds.
    int n = readRaw(value.c_str(), buffer, sizeof buffer);
    value.assign(buffer, n);
}

void ktCProfile::writeInt(int value) const
{
    writeString(std::to_string(value).c_str());
}

int ktCProfile::readInt(int defaultValue) const
{
    return static_cast<int>(GetPrivateProfileIntA(section_, key_, defaultValue, profilePath().c_str()));
}

bool ktCProfile::readBool(bool defaultValue) const
{
    // Only 1 counts as true; 2 or -1 read as false.
    return readInt(defaultValue ? 1 : 0) == 1;
}

void ktCProfile::writeBool(bool value) const
{
    writeInt(value ? 1 : 0);
}

namespace {

const char* const kPlacementSuffixes[] = {"WindowZoomed", "WindowIconic", "WindowPosLeft",
                                          "WindowPosTop", "WindowPosRight", "WindowPosBottom"};
// The order must match kPlacementSuffixes, which these values index.
enum PlacementKey { Zoomed, Iconic, Left, Top, Right, Bottom };

int readPlacementKey(const char* name, int which)
{
    std::string key = std::string(name) + kPlacementSuffixes[which];
    return ktCProfile(kWindowInfoSection, key.c_str()).readInt(-1);
}

void writePlacementKey(const char* name, int which, int value)
{
    std::string key = std::string(name) + kPlacementSuffixes[which];
    ktCProfile(kWindowInfoSection, key.c_str()).writeInt(value);
}

}  // namespace

void ktCWindow::savePlacement(const char* name)
{
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(hwnd, &placement)) return;
    // The restored rectangle, also for a maximised or minimised window, so its normal size is not
    // lost.
    const RECT& normal = placement.rcNormalPosition;
    writePlacementKey(name, Zoomed, IsZoomed(hwnd) ? 1 : 0);
    writePlacementKey(name, Iconic, IsIconic(hwnd) ? 1 : 0);
    writePlacementKey(name, Left, normal.left);
    writePlacementKey(name, Top, normal.top);
    writePlacementKey(name, Right, normal.right);
    writePlacementKey(name, Bottom, normal.bottom);
}

void ktCWindow::restorePlacement(const char* name, bool useStoredSize, bool visible)
{
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    placement.showCmd = SW_SHOWNORMAL;
    bool complete = true;
    auto read = [&](int which) {
        int value = readPlacementKey(name, which);
        if (value == -1) complete = false;
        return value;
    };
    if (read(Zoomed) == 1) placement.showCmd = SW_SHOWMAXIMIZED;
    // Read after Zoomed, so minimised wins when both are 1.
    if (read(Iconic) == 1) placement.showCmd = SW_SHOWMINIMIZED;
    RECT& normal = placement.rcNormalPosition;
    normal.left = read(Left);
    normal.top = read(Top);
    if (useStoredSize) {
        normal.right = read(Right);
        normal.bottom = read(Bottom);
    } else {
        RECT now{};
        GetWindowRect(hwnd, &now);
        // The current size is moved to the stored corner: left 100 and a width of 640 give right
        // 740. Right and Bottom are not read here, so their absence does not count.
        normal.right = normal.left + (now.right - now.left);
        normal.bottom = normal.top + (now.bottom - now.top);
    }
    if (!complete) {
        ShowWindow(hwnd, visible ? SW_SHOW : SW_HIDE);
        return;
    }
    // Comes last to override the stored state; the position is still set while the window stays
    // hidden.
    if (!visible) placement.showCmd = SW_HIDE;
    SetWindowPlacement(hwnd, &placement);
}
