// Small files written by the data tests into a temporary folder, and the
// way to the bundled master data of the build.
#pragma once

#include <string>

// A fresh folder under the system's temporary folder, removed with its files.
class TempDataFolder {
public:
    TempDataFolder();
    ~TempDataFolder();
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;

    const std::string& path() const { return path_; }  // ends in a backslash
    std::string file(const std::string& name) const { return path_ + name; }
    // Writes text as it is (the tests give Shift-JIS literals).
    void write(const std::string& name, const std::string& text) const;

private:
    std::string path_;
};

// The build's program folder, where the bundled master files are made.
std::string bundledProgramFolder();
