// The data sheet of a unit type: painters that fill a 720 x 660 picture
// over its background, and the rule-visibility tests that blank values the
// running game's rules make meaningless. The painters read everything
// through VNQCSheetSource, so the game and the encyclopedia each supply
// their own fonts, pictures and records.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class ktCDC;
class VNQCMasterData;
struct UnitTypeRecord;

constexpr int kDataSheetWidth = 720;
constexpr int kDataSheetHeight = 660;

class VNQCSheetSource {
public:
    virtual ~VNQCSheetSource() = default;
    // A game is running (outside one every value is shown).
    virtual bool isGameRunning() const = 0;
    // Rule n of the running game (0 off).
    virtual int rule(int n) const = 0;
    // The regular sheet fonts: height 14 or 12.
    virtual HFONT sheetFont(int height) const = 0;
    // "category.bmp" and "info_btn.bmp" as loaded by the program.
    virtual HBITMAP categorySymbols() const = 0;
    virtual HBITMAP infoButtons() const = 0;
    virtual const VNQCMasterData& records() const = 0;
    virtual void drawUnitIcon32(ktCDC& dc, int x, int y, int country, int unitTypeId) const = 0;
    // The column of "category.bmp" that shows the unit type's kind in the
    // sheet's header.
    virtual int categoryColumn(const UnitTypeRecord& type) const = 0;
    // The unit type's picture file and its suffix index (the picture's
    // frame layout); an empty path when it has none.
    virtual void unitPictureFile(const UnitTypeRecord& type, std::string& path, int& variant) const = 0;
    // Full path of a file of a data folder (DataFolderKind).
    virtual std::string filePath(const char* name, int folderKind) const = 0;
    // A picture the painters could not use; they go on without it.
    virtual void reportPictureFault(const std::string& path, const char* reason) const = 0;
};

// Ammunition of the five slots and the fuel of a troop's pack.
struct SheetPackState {
    std::int8_t ammunition[5];
    std::int32_t fuel;
};

bool showsScouting(const VNQCSheetSource& s);
bool showsScoutLayers(const VNQCSheetSource& s);
bool showsSupplyCost(const VNQCSheetSource& s);
bool showsBuildingDestruction(const VNQCSheetSource& s);
bool showsHighSpeedMove(const VNQCSheetSource& s);
bool showsInterception(const VNQCSheetSource& s);
bool showsProduction(const VNQCSheetSource& s);
bool showsProductionTurns(const VNQCSheetSource& s);

// country: 0-7, 9 a stored troop, -1, 8 or 11 no country colour.
void drawSheetHeader(ktCDC& dc, const VNQCSheetSource& s, const UnitTypeRecord& type, int country,
                     bool highlightName);
void drawUnitPicture(ktCDC& dc, const VNQCSheetSource& s, const UnitTypeRecord& type);
void drawSheetAbilities(ktCDC& dc, const VNQCSheetSource& s, const UnitTypeRecord& type);
// pack is accepted for symmetry with the other pages and not used.
void drawSheetMoveCosts(ktCDC& dc, const VNQCSheetSource& s, int pack, const UnitTypeRecord& type);
// state null: a unit type without a troop.
void drawSheetPack(ktCDC& dc, const VNQCSheetSource& s, int pack, const UnitTypeRecord& type,
                   const SheetPackState* state);
void drawSheetWeapons(ktCDC& dc, const VNQCSheetSource& s, int pack, const UnitTypeRecord& type);

// The ability icon at a grid position, or false when none is drawn there
// (x 14-374 by 60, y 354-426 by 24); sourceLeft/Top the 60 x 24 cell of
// "info_btn.bmp".
bool sheetAbilityCell(const VNQCSheetSource& s, const UnitTypeRecord& type, int x, int y, int& sourceLeft,
                      int& sourceTop);
