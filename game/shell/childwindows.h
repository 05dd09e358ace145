// The child windows that fill the main window beside the map window: the
// information panel and the strategic panel.
#pragma once

#include "framework/window.h"
#include "game/infowin/infopanel.h"
#include "game/infowin/strategypanel.h"
#include "game/mapview/mapwindow.h"
