// A program folder of the test's own, with one "zq" data folder in it; the
// data paths point there while the object lives.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "framework/file.h"
#include "game/data/datapath.h"
#include "tests/support/tempdir.h"

class TestProgramFolder {
public:
    explicit TestProgramFolder(const std::string& subFolder) : sub_(subFolder + "\\")
    {
        setDataFolderOverride(dir.path());
        CreateDirectoryA(dir.file(subFolder).c_str(), nullptr);
    }
    ~TestProgramFolder() { setDataFolderOverride(""); }

    std::string path(const std::string& name) const { return dir.file(sub_ + name); }
    void write(const std::string& name, const std::string& text) const
    {
        ASSERT_TRUE(replaceFileContents(path(name), text));
    }
    std::string read(const std::string& name) const
    {
        auto bytes = TempDir::read(path(name));
        return {bytes.begin(), bytes.end()};
    }

    TempDir dir;

private:
    std::string sub_;
};
