// The game object's stored-troop rosters with their files, and the names
// of save files by play mode.
#include "game/data/game.h"

#include "framework/error.h"
#include "framework/window.h"
#include "game/data/datapath.h"

std::string VNQCGame::myTroopFilePath() const
{
    return dataPath(isSimplePlay() ? "mytroop_simple.dat" : "mytroop.dat", DataFolderProgram);
}

std::string VNQCGame::hdTroopFilePath() const
{
    return dataPath("hdtroop.dat", DataFolderProgram);
}

bool VNQCGame::readRoster(VNQCTroopRoster& roster, const std::string& path, int capacity)
{
    try {
        return roster.readFile(path, capacity);
    } catch (ktCError* e) {
        showAndDelete(e, theApp.mainWindow ? theApp.mainWindow->hwnd : nullptr);
        return false;
    }
}

bool VNQCGame::readMyTroopFile()
{
    return readRoster(myTroops_, myTroopFilePath(), myTroopCapacity());
}

bool VNQCGame::readHdTroopFile()
{
    return readRoster(hdTroops_, hdTroopFilePath(), hdTroopCapacity());
}

void VNQCGame::writeMyTroopFile() const
{
    myTroops_.writeFile(myTroopFilePath(), myTroopCapacity());
}

void VNQCGame::writeHdTroopFile() const
{
    hdTroops_.writeFile(hdTroopFilePath(), hdTroopCapacity());
}

const char* VNQCGame::saveFileExtension(int kind) const
{
    static const char* const normal[] = {"gn3", "gc3", "gs3", "gf3"};
    static const char* const strategic[] = {"sgn3", "sgc3", "sgs3", "sgf3"};
    if (isSimplePlay()) return "ss3";
    const int k = kind >= 1 && kind <= 3 ? kind : 0;
    return playMode_ == PlayStrategic ? strategic[k] : normal[k];
}
