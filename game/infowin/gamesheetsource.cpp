/*
 * Answers the sheet painters' questions by passing them on to one game object. It keeps a
 * reference and no data of its own, so the game must outlive it, and a painter sees the rules,
 * pictures and records as they are at the moment it asks.
 */
#include "game/infowin/gamesheetsource.h"

#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/mapview/tilesheets.h"

// Positions in the game's font table of the regular 14- and 12-pixel fonts.
constexpr int kFont14 = 6;
constexpr int kFont12 = 8;

bool VNQCGameSheetSource::isGameRunning() const { return game_.isRunning(); }
int VNQCGameSheetSource::rule(int n) const { return game_.rule(n); }
// Any height other than 12 gets the 14-pixel font, so an unexpected value still yields a usable
// font.
HFONT VNQCGameSheetSource::sheetFont(int height) const { return game_.font(height == 12 ? kFont12 : kFont14); }
HBITMAP VNQCGameSheetSource::categorySymbols() const
{
    return game_.picture(VNQCGame::PictureCategory).handle();
}
HBITMAP VNQCGameSheetSource::infoButtons() const { return game_.picture(VNQCGame::PictureInfoButtons).handle(); }
const VNQCMasterData& VNQCGameSheetSource::records() const { return game_.masterData(); }
void VNQCGameSheetSource::drawUnitIcon32(ktCDC& dc, int x, int y, int country, int unitTypeId) const
{
    game_.tileSheets().drawUnitIcon32(dc, x, y, country, unitTypeId, 1);
}
int VNQCGameSheetSource::categoryColumn(const UnitTypeRecord& type) const
{
    return type.mapSymbolCode(game_.masterData(), false);
}
void VNQCGameSheetSource::unitPictureFile(const UnitTypeRecord& type, std::string& path, int& variant) const
{
    type.pictureFile(path, variant);
}
std::string VNQCGameSheetSource::filePath(const char* name, int folderKind) const
{
    return dataPath(name, folderKind);
}
void VNQCGameSheetSource::reportPictureFault(const std::string& path, const char* reason) const
{
    // A null reason is replaced by empty text, because adding a null pointer to a string is
    // undefined.
    std::string line = path + ": " + (reason ? reason : "") + "\n";
    OutputDebugStringA(line.c_str());
}
