#include "game/data/datapath.h"

#include <windows.h>

#include "framework/error.h"

namespace {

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

// Closes a Win32 handle on every path out of a function.
struct HandleCloser {
    HANDLE handle;
    ~HandleCloser()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
};

}  // namespace

std::string programFolder()
{
    if (!folderOverride().empty())
        return folderOverride();
    char module[MAX_PATH * 2] = {};
    DWORD length = GetModuleFileNameA(nullptr, module, sizeof(module) - 1);
    std::string path(module, length);
    size_t slash = path.find_last_of("\\/");
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    return folder;
}

void setDataFolderOverride(const std::string& folder)
{
    folderOverride() = folder;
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

bool fileExists(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::uint8_t> readWholeFile(const std::string& path)
{
    HandleCloser file{CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE)
        throw new ktCFileError(ktCFileError::Open);
    LARGE_INTEGER size{};
    // Master files are small; anything beyond 256 MB is not one of ours.
    if (!GetFileSizeEx(file.handle, &size) || size.QuadPart < 0 || size.QuadPart > (256 << 20))
        throw new ktCFileError(ktCFileError::Size);
    std::vector<std::uint8_t> data(static_cast<size_t>(size.QuadPart));
    DWORD done = 0;
    if (!data.empty() &&
        (!ReadFile(file.handle, data.data(), static_cast<DWORD>(data.size()), &done, nullptr) ||
         done != data.size()))
        throw new ktCFileError(ktCFileError::Read);
    return data;
}

bool replaceFileContents(const std::string& path, const std::string& data)
{
    std::string temporary = path + ".tmp";
    {
        HandleCloser file{CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr)};
        if (file.handle == INVALID_HANDLE_VALUE)
            return false;
        DWORD done = 0;
        bool written = data.empty() ||
                       (WriteFile(file.handle, data.data(), static_cast<DWORD>(data.size()), &done, nullptr) &&
                        done == data.size());
        if (!written || !FlushFileBuffers(file.handle)) {
            CloseHandle(file.handle);
            file.handle = INVALID_HANDLE_VALUE;
            DeleteFileA(temporary.c_str());
            return false;
        }
    }
    if (!MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temporary.c_str());
        return false;
    }
    return true;
}
