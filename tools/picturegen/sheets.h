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

struct SheetLayout {
    const char* file;
    Folder folder;
    int cellWidth, cellHeight;  // one cell of the sheet
    int columns, rows;          // the sheet is columns x rows cells
    BmpDepth depth;
    void (*draw)(const SheetContext&, Canvas&);
    const char* layout;  // what the cells hold
};

const std::vector<SheetLayout>& sheetTable();
