// Small files written by the data tests into a temporary folder, and the
// way to the bundled master data of the build.
#pragma once

#include "tests/support/tempdir.h"

#include <string>

// A fresh temporary folder in the form the data folder takes: its path ends
// in a backslash.
class TempDataFolder {
public:
    TempDataFolder() : path_(dir_.path() + "\\") {}

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + name; }
    // Writes text as it is (the tests give Shift-JIS literals).
    void write(const std::string& name, const std::string& text) const;

private:
    TempDir dir_;
    std::string path_;
};

// The build's program folder, where the bundled master files are made.
std::string bundledProgramFolder();
