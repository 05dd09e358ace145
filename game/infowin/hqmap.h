// The HQ map: the whole map in miniature in the 128-pixel square at (8, 8)
// of the information panel and of the strategic panel, with a white frame
// round the part the map window shows; a drag on it moves the map's view.
#pragma once

#include "framework/bitmap.h"

#include <windows.h>

#include <functional>
#include <memory>

class VNQCGame;

class VNQCHqMap {
public:
    // The map window's view: origin and numbers of visible columns and rows.
    struct ViewArea {
        int column = 0, row = 0, columns = 0, rows = 0;
    };
    // Cell size, sampling step, and the picture's size and place in the panel.
    struct Geometry {
        int scale, step, width, height, left, top;
    };
    static constexpr int kSquare = 128;
    static constexpr int kSquareLeft = 8;
    // Writes a text of the moves badge (the panel keeps a record of it).
    using TextWriter = std::function<void(HDC dc, const char* text, int left, int top, int right, int bottom)>;

    static Geometry geometry(int mapWidth, int mapHeight);

    // New pictures for the game's map (none for an empty map).
    void build(HDC screen, const VNQCGame& game);
    void reset();
    bool hasPicture() const { return picture_ != nullptr; }
    // Draws the cells: 0 terrain, 1 plain terrain, 2 the troops the viewer
    // sees; with the move limit on for a user country the moves badge.
    void draw(VNQCGame& game, int drawType, bool withBadge, const TextWriter& writer);
    // The picture with the view frame (when the view is not the whole map),
    // copied into the panel's picture; the rectangle to invalidate.
    RECT compose(const VNQCGame& game, HDC panel, const ViewArea* view);
    // The view origin for a panel point while dragging.
    POINT originForPoint(const VNQCGame& game, int x, int y, const ViewArea& view) const;
    bool contains(int x, int y) const;
    RECT rect() const { return {geo_.left, geo_.top, geo_.left + geo_.width, geo_.top + geo_.height}; }

    // A drag: press on the map, moves, release. The answers say what the
    // panel does: compose again, and after a release post the origin.
    enum DragStep { DragNone, DragMoved, DragReleased };
    DragStep onMouse(UINT message, int x, int y, const VNQCGame& game, const ViewArea* view);
    bool isDragging() const { return dragging_; }
    // The view of the map window among parent's children; false without one.
    static bool mapViewBeside(HWND parent, ViewArea& v);
    // The end of a drag: the map window beside the panel takes the origin.
    void postDragOrigin(HWND parent) const;
    POINT dragOrigin() const { return {dragColumn_, dragRow_}; }

private:
    void drawMovesBadge(HDC dc, int n, const TextWriter& writer);

    Geometry geo_{1, 1, 0, 0, 0, 0};
    std::unique_ptr<ktCBitmap> picture_;
    std::unique_ptr<ktCBitmap> composite_;
    std::unique_ptr<ktCBitmap> movesBadge_;
    bool dragging_ = false;
    int dragColumn_ = 0, dragRow_ = 0;
};
