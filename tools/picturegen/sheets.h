// The sheet table: every picture the generator writes, its size and cell
// layout, and the function that draws it.
#pragma once

#include "canvas.h"
#include "terrain.h"

#include <string>
#include <vector>

enum class Folder { Bitmaps, UnitIcons };

struct SheetLayout;

struct SheetContext {
    const std::vector<TerrainType>& terrains;
    const SheetLayout& layout;
};

// Further files a sheet is written as: the night form ("n" before ".bmp")
// and the fogged form ("_d" before it, "_dn" at night).
enum Variants : unsigned { kDayOnly = 0, kNight = 1, kFogged = 2, kNightAndFogged = 3 };

struct SheetLayout {
    std::string file;  // file name without ".bmp"
    Folder folder;
    int cellWidth, cellHeight;  // one cell of the sheet
    int columns, rows;          // the sheet is columns x rows cells
    BmpDepth depth;
    void (*draw)(const SheetContext&, Canvas&);
    std::string layout;  // what the cells hold
    unsigned variants = kDayOnly;
    int hex = 0;  // hex size the cells are drawn for, when it differs from the cell width
};

const std::vector<SheetLayout>& sheetTable();

// The file name of one variant of a sheet.
std::string variantFile(const SheetLayout& s, bool night, bool fogged);
