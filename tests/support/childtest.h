// Tests that need a machine set up otherwise (no DirectSound library, no
// sound device): the test program starts a copy of itself under a name of
// its own, on a Wine set up like such a machine, and runs one test there;
// the child's exit code is its result. In the parent run the child tests
// skip.
#pragma once

#include "tests/support/tempdir.h"

#include <windows.h>

#include <cstring>
#include <string>

inline constexpr const char* kChildVariable = "VNQ_CHILD_TEST";
inline const std::string kWineKeys = "Software\\Wine\\";

inline constexpr const char* kChildFolderVariable = "VNQ_CHILD_FOLDER";
inline constexpr const char* kChildRanMarker = "child_ran";

// True in the child started for test; the child leaves a marker in the
// parent's folder, so a child that skipped cannot pass for one that ran.
inline bool inChild(const char* test)
{
    char name[128] = {};
    GetEnvironmentVariableA(kChildVariable, name, sizeof name);
    if (std::string(name) != test) return false;
    char folder[MAX_PATH] = {};
    GetEnvironmentVariableA(kChildFolderVariable, folder, sizeof folder);
    HANDLE marker = CreateFileA((std::string(folder) + "\\" + kChildRanMarker).c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
    return true;
}

// A registry string of the project's Wine prefix, there while the object
// lives.
class WineSetting {
public:
    WineSetting(const std::string& key, const char* name, const char* value) : key_(key), name_(name)
    {
        HKEY handle = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle,
                            nullptr) != ERROR_SUCCESS)
            return;
        set_ = RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                              static_cast<DWORD>(strlen(value) + 1)) == ERROR_SUCCESS;
        RegCloseKey(handle);
    }
    ~WineSetting() { RegDeleteKeyValueA(HKEY_CURRENT_USER, key_.c_str(), name_.c_str()); }
    bool isSet() const { return set_; }

private:
    std::string key_;
    std::string name_;
    bool set_ = false;
};

// Runs suite.test in a copy of this test program named programName, in dir.
inline DWORD runChildTest(const TempDir& dir, const char* programName, const char* suite, const char* test,
                          DWORD timeoutMs)
{
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string program = dir.file(programName);
    if (!CopyFileA(self, program.c_str(), FALSE)) return 0xffffffffu;
    std::string commandLine = "\"" + program + "\" --gtest_filter=" + suite + "." + test;
    SetEnvironmentVariableA(kChildVariable, test);
    SetEnvironmentVariableA(kChildFolderVariable, dir.path().c_str());
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                  &startup, &process);
    SetEnvironmentVariableA(kChildVariable, nullptr);
    SetEnvironmentVariableA(kChildFolderVariable, nullptr);
    if (!started) return 0xfffffffeu;
    DWORD exitCode = 0xfffffffdu;
    if (WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &exitCode);
    } else {
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 5000);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (exitCode == 0 && GetFileAttributesA(dir.file(kChildRanMarker).c_str()) == INVALID_FILE_ATTRIBUTES)
        return 0xfffffffcu;  // the child did not run the test
    return exitCode;
}

