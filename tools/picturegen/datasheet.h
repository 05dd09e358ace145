// Backgrounds of the unit data sheets.
#pragma once

#include "sheets.h"

// Five background painters share one signature, taking the sheet context read-only and a canvas
// they can modify by reference.
void weaponSheetBackground(const SheetContext&, Canvas& sheet);
void bookSheetBackground(const SheetContext&, Canvas& sheet);
void modelViewBackground(const SheetContext&, Canvas& sheet);
void troopSheetBackground(const SheetContext&, Canvas& sheet);
void moveCostBackground(const SheetContext&, Canvas& sheet);
