/*
 * Builds the paths of the game's data files from a base folder, a subfolder chosen by kind and a
 * file name. The base is the module's folder unless an override is set, and it is looked up on
 * each call, so a changed override affects only paths built afterwards. Two helpers find a free
 * name for a damaged file and read a file's write time.
 */
#include "game/data/datapath.h"

#include <windows.h>

#include "framework/app.h"
#include "framework/error.h"

namespace {

// Indexed by kind, so the order matters; named folders carry their own backslash because the file
// name is appended directly.
const char* const folderNames[] = {
    "", "", "bmp\\", "unit\\", "wave\\", "mslot\\", "mail\\", "map\\", "Vmap\\", "rf\\",
    "NetSave\\", "munit\\", "bgm\\", "rule\\", "product\\", "map\\Tutorial\\",
    "ChangeFieldMode\\", "Tmap\\",
};
constexpr int folderNameCount = sizeof(folderNames) / sizeof(folderNames[0]);

std::string& folderOverride()
{
    static std::string folder;
    return folder;
}

}  // namespace

std::string programFolder()
{
    if (!folderOverride().empty())
        return folderOverride();
    std::string folder;
    theApp.getModuleDir(folder);
    return folder;
}

void setDataFolderOverride(const std::string& folder)
{
    folderOverride() = folder;
    // The base must end in a backslash for the same reason. An empty folder stays empty, which
    // switches the override off.
    if (!folder.empty() && folder.back() != '\\')
        folderOverride() += '\\';
}

void makeDataPath(std::string& out, const char* fileName, int kind)
{
    out = programFolder();
    if (kind != DataFolderProgram && kind != DataFolderMaster) {
        out += "zq";
        if (kind >= 0 && kind < folderNameCount)
            out += folderNames[kind];
    }
    out += fileName;
}

std::string dataPath(const char* fileName, int kind)
{
    std::string path;
    makeDataPath(path, fileName, kind);
    return path;
}

std::string freeAsideName(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder, so "a.b\list" has no extension.
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExtension ? path.substr(0, dot) : path;
    const std::string extension = hasExtension ? path.substr(dot) : "";
    for (int n = 1;; ++n) {
        // "x.dat" gives "x_damaged.dat", then "x_damaged2.dat". The name is only found, not
        // reserved.
        const std::string name = stem + "_damaged" + (n == 1 ? "" : std::to_string(n)) + extension;
        if (!fileExists(name)) return name;
    }
}

void fileWriteTime(const std::string& path, uint32_t& low, uint32_t& high)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // Both halves stay 0 when the attributes can't be read.
    low = high = 0;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return;
    low = data.ftLastWriteTime.dwLowDateTime;
    high = data.ftLastWriteTime.dwHighDateTime;
}
