// The strips of the game's picture buttons: every strip a button class cuts
// its faces from, with cells where the classes read them.
#pragma once

#include "sheets.h"

#include <vector>

const std::vector<SheetLayout>& buttonStripTable();
