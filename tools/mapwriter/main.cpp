// mapwriter <program folder> <source> <target> [picture folder]: checks the
// source against the master data of the program folder and writes the
// scenario, or, for a campaign source, the campaign file with every map it
// names; the pictures the sources name are ".bmp" files of the picture
// folder.
#include "framework/error.h"
#include "framework/file.h"
#include "game/data/datapath.h"
#include "tools/mapwriter/campaignsource.h"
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
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: mapwriter <program folder> <map source> <scenario file> [picture folder]\n");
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
        const std::vector<uint8_t> bytes = readWholeFile(source);
        const std::string text(bytes.begin(), bytes.end());
        const VNQCPictureReader pictures = argc == 5 ? pictureFolderReader(windowsPath(argv[4])) : VNQCPictureReader{};
        bool written;
        if (VNQCCampaignSource::isCampaignSource(text)) {
            const std::string folder = source.substr(0, source.find_last_of('\\') + 1);
            VNQCCampaignSource campaign(master, pictures);
            campaign.parse(text, [&](const std::string& relative) {
                const std::vector<uint8_t> map = readWholeFile(folder + windowsPath(relative));
                return std::string(map.begin(), map.end());
            });
            written = campaign.builder().writeFile(target);
        } else {
            VNQCMapSource map(master, pictures);
            map.parse(text);
            written = map.build().writeFile(target);
        }
        if (!written) {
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
