// Unit pictures: map symbols in the manner of standard military map symbols
// (a frame by domain with a mark of the branch inside) and the more pictorial
// unit icons, both by unit-type code, in the neutral owner blue.
#pragma once

#include "canvas.h"

// Unit-type codes 0..56, then the deployed forms and civil kinds the unit
// category sheet adds (57..65).
constexpr int kUnitCodeCount = 66;

// Draws the map symbol of a unit-type code into the size x size cell at (x, y).
void drawUnitSymbol(Canvas& c, int x, int y, int size, int code);
// Draws the pictorial icon of a unit-type code into the cell.
void drawUnitIcon(Canvas& c, int x, int y, int size, int code);
