// Marks and animation frames drawn over the map: the effect cells, the
// explosion and blast frames, level arrows, layer dots, the production
// mark, the bridge mask and the interception and ECM area edges.
#pragma once

#include "sheets.h"

void effectSheet(const SheetContext& c, Canvas& sheet);
void bombSheet(const SheetContext& c, Canvas& sheet);
void megabombSheet(const SheetContext& c, Canvas& sheet);
void levelArrowSheet(const SheetContext& c, Canvas& sheet);
void mapLayerSheet(const SheetContext& c, Canvas& sheet);
void productionMarkSheet(const SheetContext& c, Canvas& sheet);
void bridgeMaskSheet(const SheetContext& c, Canvas& sheet);
void areaSheet(const SheetContext& c, Canvas& sheet);
