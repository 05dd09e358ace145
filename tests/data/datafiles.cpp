#include "datafiles.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "game/data/datapath.h"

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
