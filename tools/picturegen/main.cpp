// Writes every picture of the sheet table and, with a scene folder, the
// pictures that bundled scenarios carry.
//   picturegen <terrain table or -> <bitmap folder> <unit icon folder> [scene folder]
//   picturegen masks <battle folder>   (the outlines of the battle panels)
//   picturegen sprites <battle folder> <unit folder> <unitdata.dat>   (the battle pictures)
// With "-" the built-in terrain list is used.
#include "battlesprites.h"
#include "briefing.h"
#include "button_strips.h"
#include "notices.h"
#include "palettes.h"
#include "panelmasks.h"
#include "scenes.h"
#include "setupdialogs.h"
#include "sheets.h"
#include "tones.h"
#include "unitdialogs.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "masks") {
        try {
            writePanelMasks(argv[2]);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "picturegen: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    if (argc == 5 && std::string(argv[1]) == "sprites") {
        try {
            writeBattleSprites(argv[2], argv[3], argv[4]);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "picturegen: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: picturegen <terrain.csv|-> <bitmap folder> <unit icon folder> [scene folder]\n");
        return 2;
    }
    try {
        const std::string table = argv[1];
        const std::vector<TerrainType> terrains = table == "-" ? defaultTerrainTable() : readTerrainTable(table);
        for (const SheetLayout& s : sheetTable()) {
            Canvas day(s.cellWidth * s.columns, s.cellHeight * s.rows);
            s.draw(SheetContext{terrains, s}, day);
            const std::string folder = s.folder == Folder::Bitmaps ? argv[2] : argv[3];
            for (int fogged = 0; fogged < 2; ++fogged) {
                if (fogged && !(s.variants & kFogged)) continue;
                Canvas seen = day;
                if (fogged) applyTone(seen, Tone::Fog);
                writeBmp(folder + "/" + variantFile(s, false, fogged), seen, s.depth);
                if (s.variants & kNight) {
                    applyTone(seen, Tone::Night);
                    writeBmp(folder + "/" + variantFile(s, true, fogged), seen, s.depth);
                }
            }
        }
        writeButtonStrips(argv[2]);
        writeNoticePictures(argv[2]);
        writePalettePictures(argv[2]);
        writeUnitDialogPictures(argv[2]);
        writeBriefingPictures(argv[2]);
        writeSetupDialogPictures(argv[2]);
        if (argc == 5) writeScenes(argv[4]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "picturegen: %s\n", e.what());
        return 1;
    }
    return 0;
}
