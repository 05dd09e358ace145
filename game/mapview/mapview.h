// The view state of the map window's current display: the origin of the
// view, its rectangle, the night flag of the loaded sheets and the fog
// test, with the painters that belong to the view (visual-map symbols and
// country borders). One at a time, replaced with every display set-up.
#pragma once

#include "game/mapview/mapgeometry.h"

#include <windows.h>

#include <cstdint>

class ktCDirectDraw;
class ktCSurface;
class VNQCGame;

class VNQCMapView {
public:
    explicit VNQCMapView(ktCDirectDraw* display);

    // Moves the origin; a changed origin repaints the visual-map picture
    // surface when the visual map is on with a picture.
    void setOrigin(int col, int row);
    SIZE getMapPixelSize() const;
    // The fog-of-war test of the painters.
    bool isFogged(int col, int row) const;
    // A cell of an off-screen surface onto the back buffer, clipped to
    // viewRect; the scratch surfaces opaque, the others with their key.
    void blit(int x, int y, int surfaceId, RECT src) const;

    // Visual map: whether a picture is loaded, and the picture rendered at
    // the current scale into the picture surface (view co-ordinates).
    bool hasPicture() const;
    void drawPicture();

    void drawHexSymbols(int x, int y, int col, int row);
    void drawHexBorders(int x, int y, int col, int row);

    ViewGeometry geometry() const;
    int hexSize() const;

    ktCDirectDraw* display;
    RECT viewRect{};
    int originCol = 0;
    int originRow = 0;
    uint8_t night = 0;
};

// The view of the current display, null while there is none.
VNQCMapView* theMapView();
void setTheMapView(VNQCMapView* view);

// The copy both the view and the map window make: clipping to a view of
// right x bottom pixels and to the source surface, then a fast blit into
// the back buffer. A failed blit leaves the cell unpainted.
void blitClippedToBack(ktCDirectDraw& display, ktCSurface* source, int x, int y, RECT src, int viewRight,
                       int viewBottom, bool keyed);
