// mapwriter <program folder> <map source> <scenario file>: checks the source
// against the master data of the program folder and writes the scenario.
#include "framework/error.h"
#include "framework/file.h"
#include "game/data/datapath.h"
#include "tools/mapwriter/mapsource.h"

#include <cstdio>
#include <string>

namespace {
std::string windowsPath(std::string path)
{
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: mapwriter <program folder> <map source> <scenario file>\n");
        return 2;
    }
    std::string folder = windowsPath(argv[1]);
    if (folder.back() != '\\') folder += '\\';
    const std::string source = windowsPath(argv[2]), target = windowsPath(argv[3]);
    try {
        setDataFolderOverride(folder);
        VNQCMasterData master;
        master.loadTerrain();
        master.loadArmaments(false);
        master.loadUnitTypes(false, false);
        const std::vector<uint8_t> text = readWholeFile(source);
        VNQCMapSource map(master);
        map.parse(std::string(text.begin(), text.end()));
        if (!map.build().writeFile(target)) {
            std::fprintf(stderr, "%s: cannot write\n", target.c_str());
            return 1;
        }
        return 0;
    } catch (const VNQCMapSourceError& e) {
        std::fprintf(stderr, "%s: %s\n", source.c_str(), e.what());
    } catch (ktCError* e) {
        std::fprintf(stderr, "%s: %s %s\n", source.c_str(), e->caption().c_str(), e->messageText(nullptr));
        delete e;
    }
    return 1;
}
