// A registry value of the in-house class library: the key is opened (and
// made when it is missing) by the constructor and closed by the destructor.
#pragma once

#include <windows.h>

#include <string>

class ktCRegKey {
public:
    ktCRegKey(HKEY root, const char* path, const char* valueName, int flag);
    ~ktCRegKey();
    ktCRegKey(const ktCRegKey&) = delete;
    ktCRegKey& operator=(const ktCRegKey&) = delete;

    // The value as text (bytes up to the first zero); on any failure out is
    // left as it was and false is answered.
    bool readString(std::string& out) const;
    // Tests and set-up tools point the encyclopedia at its data folder.
    bool writeString(const std::string& text) const;
    bool deleteValue() const;
    bool isOpen() const { return opened != 0; }

    HKEY root = nullptr;
    std::string path;
    HKEY key = nullptr;
    std::string valueName;
    int flag = 0;
    int opened = 0;
};
