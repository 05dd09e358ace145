// The main window's services for the orders given on the map (the host
// the map window's order flows call).
#pragma once

#include "game/mapview/mapcommandhost.h"

#include <memory>

class VNQCMainWindow;

std::shared_ptr<VNQCMapCommandHost> makeShellMapCommandHost(VNQCMainWindow& main);
