// A fresh folder under the system's temporary folder, removed with
// everything in it when the object goes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class TempDir {
public:
    TempDir()
    {
        char base[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, base);
        static unsigned serial = 0;
        for (;;) {
            path_ = std::string(base) + "vnqtest" + std::to_string(GetCurrentProcessId()) + "_" +
                    std::to_string(++serial);
            if (CreateDirectoryA(path_.c_str(), nullptr)) break;
        }
    }
    ~TempDir() { removeTree(path_); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "\\" + name; }

    // Writes bytes to name in the folder and answers the full path.
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::string full = file(name);
        HANDLE h = CreateFileA(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD done = 0;
        if (h != INVALID_HANDLE_VALUE) {
            if (!bytes.empty()) WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
            CloseHandle(h);
        }
        return full;
    }

    static std::vector<uint8_t> read(const std::string& full)
    {
        std::vector<uint8_t> bytes;
        HANDLE h = CreateFileA(full.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return bytes;
        uint8_t chunk[4096];
        DWORD done = 0;
        while (ReadFile(h, chunk, sizeof chunk, &done, nullptr) && done) bytes.insert(bytes.end(), chunk, chunk + done);
        CloseHandle(h);
        return bytes;
    }

private:
    static void removeTree(const std::string& dir)
    {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                std::string name = found.cFileName;
                if (name == "." || name == "..") continue;
                std::string full = dir + "\\" + name;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) removeTree(full);
                else DeleteFileA(full.c_str());
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        RemoveDirectoryA(dir.c_str());
    }

    std::string path_;
};

// Copies every file below from into to (which exists), folders included,
// but the names of from itself listed in left (a program's copy without
// what the program under test never reads). Other test programs run the
// same program folder meanwhile and add and delete files of their own in
// it: a file gone between the listing and its copy was not part of it.
inline bool copyTree(const std::string& from, const std::string& to, const std::set<std::string>& left = {})
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((from + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == ".." || left.count(name)) continue;
        const std::string source = from + "\\" + name, target = to + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ok = CreateDirectoryA(target.c_str(), nullptr) && copyTree(source, target) && ok;
        } else {
            ok = (CopyFileA(source.c_str(), target.c_str(), FALSE) ||
                  GetFileAttributesA(source.c_str()) == INVALID_FILE_ATTRIBUTES) &&
                 ok;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return ok;
}
