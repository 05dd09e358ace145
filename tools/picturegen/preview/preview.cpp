// Lays the generated sheets out as the map window places them, for looking
// at: a small landscape of every kind of terrain with rivers, roads, a
// bridge, coasts, borders, supply lines and a fogged corner.
//   preview <terrain table or -> <hex size> <night 0|1> <out.bmp>
// Not part of the build; the montage script compiles it on demand.
#include "../hexgeo.h"
#include "../sheets.h"
#include "../tones.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

constexpr int kCols = 22, kRows = 16;

struct Hex {
    int terrain = 1, graphic = 1;
    // river holds direction bits like roads; riverKind picks a row of cells in the river sheet.
    int river = 0, riverKind = 0;
    int roads = 0;     // direction bits
    int roadClass = 1;
    int coast = 0;
    int owner = 0;     // 0 none
    int facility = -1; // facility graphic
    bool fog = false;
    int supply = 0;
};

// Neighbour of (c, r) in direction dir (0 W, 1 SW, 2 SE, 3 E, 4 NE, 5 NW).
bool neighbour(int c, int r, int dir, int& nc, int& nr) {
    // Odd rows lie half a hex to the right, so the column step depends on the row: NW of (13, 9)
    // is (13, 8), but NW of (13, 8) is (12, 7). nc and nr are written even when the result is
    // false, so test it before indexing the map.
    const bool odd = r % 2;
    static const int dc[2][6] = {{-1, -1, 0, 1, 0, -1}, {-1, 0, 1, 1, 1, 0}};
    static const int dr[6] = {0, 1, 1, 0, -1, -1};
    nc = c + dc[odd][dir];
    nr = r + dr[dir];
    return nc >= 0 && nr >= 0 && nc < kCols && nr < kRows;
}

// Type 17 counts as water for the coasts, yet group() puts it with the land for blending.
bool water(int t) { return t == 28 || t == 29 || t == 30 || t == 17; }

// Neighbours blend only within the same nonzero group; 0 takes no part, which is what keeps the
// facility types out.
int group(int t) {
    if ((t >= 1 && t <= 27) || (t >= 50 && t <= 52) || t == 54 || t == 55) return 1;
    if (t >= 28 && t <= 30) return 2;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: preview <terrain.csv|-> <16|32|48> <night 0|1> <out.bmp>\n");
        return 2;
    }
    const std::string table = argv[1];
    const int d = std::atoi(argv[2]);
    const bool night = std::atoi(argv[3]) == 1;
    const std::vector<TerrainType> terrains = table == "-" ? defaultTerrainTable() : readTerrainTable(table);

    std::map<std::string, Canvas> sheets;
    // Each sheet is drawn once by day and its variants are toned copies, fog before night. Night
    // versions are stored under the day names, so the lookups below need not know the time of day.
    for (const SheetLayout& s : sheetTable()) {
        if (s.folder != Folder::Bitmaps) continue;
        Canvas day(s.cellWidth * s.columns, s.cellHeight * s.rows);
        s.draw(SheetContext{terrains, s}, day);
        for (int fogged = 0; fogged < 2; ++fogged) {
            if (fogged && !(s.variants & kFogged)) continue;
            Canvas v = day;
            if (fogged) applyTone(v, Tone::Fog);
            if (night && (s.variants & kNight)) applyTone(v, Tone::Night);
            sheets.emplace(variantFile(s, false, fogged), v);
        }
    }
    // A missing sheet ends the program with status 1, which is also where a hex size without
    // sheets stops.
    auto sheet = [&](const std::string& name) -> const Canvas& {
        auto it = sheets.find(name);
        if (it == sheets.end()) {
            std::fprintf(stderr, "no sheet %s\n", name.c_str());
            std::exit(1);
        }
        return it->second;
    };
    const std::string ds = std::to_string(d);

    // the landscape
    Hex map[kRows][kCols];
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            // The first matching test wins, so the order matters: type 20 is left only rows 9 to
            // 11, because 55 takes the rows below, and the scattered 12 and 2 come before it as
            // well.
            Hex& h = map[r][c];
            int t = 1;
            if (c < 3 || (r > 12 && c < 8)) t = 28;
            else if (c == 3 || (r == 12 && c < 8)) t = 29;
            else if (c == 4 && r > 8) t = 17;
            else if (r < 3) t = c < 12 ? 11 : 21;
            else if (r < 6 && c > 14) t = c > 18 ? 7 : 6;
            else if (r < 7 && c > 11) t = 5;
            else if (r > 9 && c > 16) t = 9;
            else if (r > 11 && c > 12) t = 55;
            else if (r > 7 && r < 11 && c > 6 && c < 10) t = 10;
            else if (r > 3 && r < 8 && c > 5 && c < 10) t = (c + r) % 3 ? 3 : 4;
            else if (r == 5 && c == 4) t = 30;
            else if ((c + 2 * r) % 7 == 0) t = 12;
            else if ((c * 3 + r) % 11 == 0) t = 2;
            else if (r > 8 && c > 12 && c < 17) t = 20;
            h.terrain = t;
            // A type absent from the table keeps graphic 1.
            for (const TerrainType& tt : terrains)
                if (tt.number == t) h.graphic = tt.graphic;
            h.owner = c < 13 ? 1 : 2;
            h.fog = c > 14 && r > 8;
        }
    // a river from the mountains to the sea, a road across it with a bridge
    const int riverPath[][2] = {{16, 4}, {15, 5}, {14, 6}, {13, 7}, {12, 8}, {11, 8}, {10, 8}, {9, 9}, {8, 10}, {7, 11}, {6, 11}, {5, 11}};
    const int n = sizeof riverPath / sizeof riverPath[0];
    for (int i = 0; i < n; ++i) {
        Hex& h = map[riverPath[i][1]][riverPath[i][0]];
        // Each hex looks at the entries before and after it and sets the bit of the side they
        // share. The first hex, (16, 4), gets 2 for its SW neighbour (15, 5) and 16 for the source
        // below, 18 in all.
        for (int k = -1; k <= 1; k += 2) {
            const int j = i + k;
            if (j < 0 || j >= n) continue;
            for (int dir = 0; dir < 6; ++dir) {
                int nc, nr;
                if (neighbour(riverPath[i][0], riverPath[i][1], dir, nc, nr) && nc == riverPath[j][0] && nr == riverPath[j][1])
                    h.river |= 1 << dir;
            }
        }
        if (i == 0) h.river |= 1 << 4;
        if (i == n - 1) h.river |= 1 << 0;
        h.riverKind = i > 8 ? 1 : i < 2 ? 2 : 0;
        if (h.terrain == 28 || h.terrain == 29 || h.terrain == 17) h.river = 0;
    }
    for (int c = 5; c < 20; ++c) {
        Hex& h = map[9][c];
        // Bit 1 is west and 8 is east: the ends at columns 5 and 19 get one arm, the hexes between
        // get both, 9.
        h.roads |= (c > 5 ? 1 : 0) | (c < 19 ? 8 : 0);
        h.roadClass = c < 12 ? 1 : 2;
    }
    for (int r = 3; r < 9; ++r) {
        Hex& h = map[r][13];
        h.roads |= (r > 3 ? (r % 2 ? 16 : 32) : 0) | (r < 8 ? (r % 2 ? 2 : 4) : 0);
        h.roadClass = 3;
    }
    // From an odd row NW keeps the column, so this arm points at (13, 8). It is drawn in class 2
    // like the rest of the hex, which has one class for all its arms.
    map[9][13].roads |= 32;
    // facilities: graphic number and terrain type (facility types blend with nothing)
    const int facilities[][4] = {{8, 9, 2, 33}, {19, 9, 3, 34}, {6, 4, 4, 35}, {10, 11, 8, 39}};
    for (const auto& f : facilities) {
        map[f[1]][f[0]].facility = f[2];
        // Replacing the type before the coasts are worked out makes the facility count as land
        // there.
        map[f[1]][f[0]].terrain = f[3];
    }
    map[9][10].river = 0;
    for (int c = 8; c < 12; ++c) map[9][c].supply = 1 | 8;
    // coasts and the water neighbours
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            if (water(map[r][c].terrain))
                for (int dir = 0; dir < 6; ++dir) {
                    int nc, nr;
                    // The bits go on the water hex, and the map's edge makes no coast. Hex (3, 0)
                    // has land only to the east, so it gets 8.
                    if (neighbour(c, r, dir, nc, nr) && !water(map[nr][nc].terrain)) map[r][c].coast |= 1 << dir;
                }

    // The extra half hex makes room for the shifted odd rows; rows step by three quarters of a
    // hex. At 48 this gives 1080 x 588.
    const int w = kCols * d + d / 2, hpx = (kRows - 1) * 3 * d / 4 + d;
    Canvas out(w, hpx, {0, 0, 0});
    // Pixels in the key colour are skipped, so each layer, and the overlapping box of a later hex,
    // leaves what lies beneath them.
    auto blit = [&](const Canvas& src, int sx, int sy, int x, int y) {
        for (int j = 0; j < d; ++j)
            for (int i = 0; i < d; ++i) {
                const Rgb p = src.at(sx + i, sy + j);
                if (p != kKey) out.set(x + i, y + j, p);
            }
    };
    const std::string nightSuffix = "";
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            const Hex& h = map[r][c];
            const int x = c * d + (r % 2 ? d / 2 : 0), y = r * 3 * d / 4;
            const std::string fog = h.fog ? "_d" : "";
            if (h.facility >= 0) {
                const Canvas& b = sheet("Q3-land" + ds + "_build" + fog + ".bmp");
                blit(b, h.facility * d, 0, x, y);
                blit(b, h.facility * d, d, x, y);
            } else {
                blit(sheet("Q3-land" + ds + "_base" + fog + ".bmp"), h.graphic * d, 0, x, y);
            }
            // The mask sheet has no size in its name and is used at 48 only. Its column is the
            // neighbour's graphic and its row the direction.
            if (d == 48 && group(h.terrain))
                for (int dir = 0; dir < 6; ++dir) {
                    int nc, nr;
                    if (neighbour(c, r, dir, nc, nr) && group(map[nr][nc].terrain) == group(h.terrain))
                        blit(sheet("hex_mask" + fog + ".bmp"), map[nr][nc].graphic * d, dir * d, x, y);
                }
            for (int dir = 0; dir < 6; ++dir)
                if (h.coast & (1 << dir)) blit(sheet("beach" + ds + fog + ".bmp"), dir * d, 0, x, y);
            // The whole bit set is the column, so one cell draws all arms. Fog is a block of rows
            // 8 further down, not another file: 18 with kind 2 is column 18, row 3 in the clear.
            if (h.river) blit(sheet("road_" + ds + ".bmp"), h.river * d, (1 + h.riverKind + (h.fog ? 8 : 0)) * d, x, y);
            // Roads take one cell per arm, with fogged rows 6 further down. A facility hides the
            // road through its hex.
            if (h.facility < 0)
                for (int dir = 0; dir < 6; ++dir)
                    if (h.roads & (1 << dir))
                        blit(sheet("Q3-road2_" + ds + ".bmp"), dir * d, (h.roadClass - 1 + (h.fog ? 6 : 0)) * d, x, y);
            if (h.supply && h.facility < 0) blit(sheet("hokyu" + ds + ".bmp"), h.supply * d, 0, x, y);
            for (int dir = 0; dir < 6; ++dir) {
                int nc, nr;
                // Both hexes of a pair pass this test, so each draws its own side of the border.
                if (neighbour(c, r, dir, nc, nr) && map[nr][nc].owner != h.owner)
                    blit(sheet("border" + ds + ".bmp"), dir * d, 0, x, y);
            }
        }
    // the bridge where the road meets the river
    {
        const int c = 10, r = 9, x = c * d + (r % 2 ? d / 2 : 0), y = r * 3 * d / 4;
        const Canvas& b = sheet("Q3-land" + ds + "_build.bmp");
        // Drawn after the whole map so that it covers the road and supply line at (10, 9). That
        // hex is outside the fog, hence the plain sheet.
        blit(b, 27 * d, 0, x, y);
        blit(b, 27 * d, d, x, y);
        blit(sheet("Q3-bridge" + ds + ".bmp"), 0, 6 * d, x, y);
    }
    writeBmp(argv[4], out, BmpDepth::True24);
    return 0;
}
