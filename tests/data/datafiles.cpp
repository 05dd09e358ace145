#include "datafiles.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "game/data/datapath.h"

TempDataFolder::TempDataFolder()
{
    char base[MAX_PATH] = {};
    GetTempPathA(sizeof(base), base);
    static int serial = 0;
    path_ = std::string(base) + "vnqdata" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++serial) + "\\";
    CreateDirectoryA(path_.c_str(), nullptr);
}

TempDataFolder::~TempDataFolder()
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path_ + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileA((path_ + found.cFileName).c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(path_.c_str());
}

void TempDataFolder::write(const std::string& name, const std::string& text) const
{
    ASSERT_TRUE(replaceFileContents(file(name), text)) << name;
}

std::string bundledProgramFolder()
{
    // The tests run in the build's tests folder; the program folder is its sibling.
    setDataFolderOverride("");
    return programFolder() + "..\\program\\";
}
