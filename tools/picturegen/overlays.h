// The pieces the map lays over a hex's tile: rivers, roads, coasts, seals,
// supply lines, borders, the blending of neighbouring terrain, the pillbox,
// mines, the hex outline and mask, and the hex marks.
#pragma once

#include "sheets.h"

void riverSheet(const SheetContext& c, Canvas& sheet);
void roadSheet(const SheetContext& c, Canvas& sheet);
void coastSheet(const SheetContext& c, Canvas& sheet);
void sealSheet(const SheetContext& c, Canvas& sheet);
void supplyLineSheet(const SheetContext& c, Canvas& sheet);
void supplyBuildingSheet(const SheetContext& c, Canvas& sheet);
void borderSheet(const SheetContext& c, Canvas& sheet);
void blendSheet(const SheetContext& c, Canvas& sheet);
void pillboxSheet(const SheetContext& c, Canvas& sheet);
void mineSheet(const SheetContext& c, Canvas& sheet);
void hexFrameSheet(const SheetContext& c, Canvas& sheet);
void hexMaskSheet(const SheetContext& c, Canvas& sheet);
void hexMarkSheet(const SheetContext& c, Canvas& sheet);
void strategicMarkSheet(const SheetContext& c, Canvas& sheet);

// The frame colour of every framed tile.
Rgb frameColour();
