/*
 * Converts between hexes and view pixels for a map whose rows lie three quarters of a hex apart,
 * with odd absolute rows shifted right by half a hex. The view starts at a whole hex, so a
 * position is the distance from that origin times the step. The divisions by 4 leave no remainder
 * at the hex sizes 16, 32 and 48. The clip functions cut source and target by the same amount, so
 * the visible pixels stay where they belong.
 */
#include "game/mapview/mapgeometry.h"

int hexPixelSize(int sizeCode)
{
    switch (sizeCode) {
    case 1: return 32;
    case 2: return 48;
    default: return 16;
    }
}

POINT hexToPixel(const ViewGeometry& g, int col, int row)
{
    const int d = g.d;
    return POINT{d * (col - g.originCol) + (d / 2) * (row & 1), (row - g.originRow) * (3 * d / 4)};
}

// Finds the square cell first, then corrects points in its top quarter, which the row above
// shares. With d = 16 and origin 0, 0, the point (2, 1) has xr 2, below 2 * (4 - 1) - 2 = 4, and
// so belongs to column -1, row -1.
HexPoint hexFromPoint(const ViewGeometry& g, int x, int y)
{
    const int d = g.d;
    const int half = d / 2;
    const int q = d / 4;
    const int band = d - q;

    int rowRel = y / band;
    const int yr = y % band;
    const bool oddRow = ((g.originRow + rowRel) & 1) != 0;
    int colRel = 0;
    int xr = 0;
    if (oddRow) {
        if (x - half < 0) {
            colRel = -1;
            xr = (x - half) + d;
        } else {
            colRel = (x - half) / d;
            xr = (x - half) % d;
        }
    } else {
        colRel = x / d;
        xr = x % d;
    }
    if (yr < q) {
        // The slanted top edge of the row: the two sides are not mirror
        // images, the left one carries the -2 and the leftmost column.
        if (xr < half) {
            if (xr == 0 || xr < 2 * (q - yr) - 2) {
                --rowRel;
                if (!oddRow) --colRel;
            }
        } else if (xr == d - 1 || xr - half > 2 * yr) {
            if (oddRow) ++colRel;
            --rowRel;
        }
    }
    return HexPoint{g.originCol + colRel, g.originRow + rowRel};
}

SIZE visibleHexCounts(int d, int viewWidth, int viewHeight)
{
    // The half hex is kept free for shifted rows: 200 pixels at d = 16 give 192 / 16 = 12 columns.
    return SIZE{(viewWidth - d / 2) / d, (viewHeight - d / 4) / (3 * d / 4)};
}

SIZE coveringHexCounts(int d, int viewWidth, int viewHeight)
{
    const int rowStep = 3 * d / 4;
    return SIZE{(viewWidth + d - 1) / d, (viewHeight + rowStep - 1) / rowStep};
}

SIZE mapPixelSize(int d, int width, int height)
{
    return SIZE{d * width + d / 2, (d * height * 3) / 4 + d / 4};
}

bool clipCopyToView(int& x, int& y, RECT& src, int viewRight, int viewBottom)
{
    if (x < 0) {
        src.left -= x;
        x = 0;
    }
    if (src.right - src.left + x > viewRight) src.right = viewRight - x + src.left;
    if (y < 0) {
        src.top -= y;
        y = 0;
    }
    if (src.bottom - src.top + y > viewBottom) src.bottom = viewBottom - y + src.top;
    return src.left < src.right && src.top < src.bottom;
}

bool clipGrabFromView(int& x, int& y, RECT& r, int viewWidth, int viewHeight)
{
    int w = r.right - r.left;
    int h = r.bottom - r.top;
    if (r.left < 0) {
        w += r.left;
        x -= r.left;
        r.left = 0;
    }
    if (r.left + w > viewWidth) w = viewWidth - r.left;
    if (r.top < 0) {
        h += r.top;
        y -= r.top;
        r.top = 0;
    }
    if (r.top + h > viewHeight) h = viewHeight - r.top;
    if (w <= 0 || h <= 0) return false;
    r.right = r.left + w;
    r.bottom = r.top + h;
    return true;
}
