// Where the game's files live: the program folder and its "zq" sub-folders.
#pragma once

#include "framework/file.h"

#include <cstdint>
#include <string>
#include <vector>

// Folder kinds of makeDataPath. 0 and 1 are both the program folder; every
// kind from 2 on lies in a sub-folder whose name starts with "zq".
enum DataFolderKind {
    DataFolderProgram = 0,
    DataFolderMaster = 1,
    DataFolderBitmap = 2,
    DataFolderUnit = 3,
    DataFolderWave = 4,
    DataFolderMapSlot = 5,
    DataFolderMail = 6,
    DataFolderMap = 7,
    DataFolderVisualMap = 8,
    DataFolderBattle = 9,
    DataFolderNetSave = 10,
    DataFolderMapUnit = 11,
    DataFolderMusic = 12,
    DataFolderRule = 13,
    DataFolderProduct = 14,
    DataFolderTutorial = 15,
    DataFolderFieldMode = 16,
    DataFolderTmap = 17,
};

// The program folder with a trailing backslash.
std::string programFolder();

// Tests point the data folder elsewhere; an empty folder restores the
// program folder. The folder must end in a backslash.
void setDataFolderOverride(const std::string& folder);

// out = the full path of fileName in the folder of the given kind.
void makeDataPath(std::string& out, const char* fileName, int kind);
std::string dataPath(const char* fileName, int kind);

// The name a damaged file is set aside under: "mytroop.dat" ->
// "mytroop_damaged.dat", or "mytroop_damaged2.dat" and on when that name is
// taken, so that a file set aside before is never replaced.
std::string freeAsideName(const std::string& path);
// The file's last-write time as its two halves, 0 when it cannot be asked.
void fileWriteTime(const std::string& path, uint32_t& low, uint32_t& high);


