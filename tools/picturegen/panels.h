// The quick-info panel backgrounds and the map's background tiles.
#pragma once

#include "sheets.h"

void quickTroopPanel(const SheetContext& c, Canvas& sheet);
// The frame follows the sheet's size but the terrain section has fixed coordinates, so a smaller
// sheet would cut it.
void quickLandPanel(const SheetContext& c, Canvas& sheet);
void quickTroopLandPanel(const SheetContext& c, Canvas& sheet);
void quickLabelPanel(const SheetContext& c, Canvas& sheet);
// The hex lines wrap at 64 x 48 whatever the sheet's size, so a larger sheet gets them only in its
// top left part.
void mapBackground(const SheetContext& c, Canvas& sheet);
// Grid lines fall on multiples of 16, so the sides must be too for an even repeat.
void strategicBackground(const SheetContext& c, Canvas& sheet);

// The information panel (infopanels.cpp).
void infoPanelNormal(const SheetContext& c, Canvas& sheet);
void infoPanelSimple(const SheetContext& c, Canvas& sheet);
void infoPanelStrategic(const SheetContext& c, Canvas& sheet);
void infoPanelUnder(const SheetContext& c, Canvas& sheet);
void movesBadge(const SheetContext& c, Canvas& sheet);
void battlePanel(const SheetContext& c, Canvas& sheet);
// The computer-progress palette (thinkpanel.cpp).
void thinkProgressPanel(const SheetContext& c, Canvas& sheet);
void panelPainterCells(Canvas& sheet);
