// Landscapes that read as real places: a height field shaped by the kind
// of map, coasts and beaches where it meets the sea, mountain ranges on its
// heights, rivers that always run down to the sea, countries around their
// capitals, cities joined to them by roads, and troops on ground they can
// enter. Everything follows from the seed, so a build writes the same map.
#include "tools/mapwriter/mapsource.h"

#include "game/data/hexgrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <queue>
#include <random>

using namespace Scenario;

namespace {

// The kind picks the height formula, how high the ground may rise, the lowland terrains and the
// numbers of rivers and cities.
enum Kind { Islands, Continent, Strait, Mountains, Desert, Arctic, Delta, Front };

struct KindName {
    const char* word;
    Kind kind;
};
const KindName kKinds[] = {{"islands", Islands},   {"continent", Continent}, {"strait", Strait},
                           {"mountains", Mountains}, {"desert", Desert},     {"arctic", Arctic},
                           {"delta", Delta},       {"front", Front}};

// Smooth value noise over a lattice of cells; a few octaves.
class Noise {
public:
    // The lattice is cells + 2 wide because x = 1 lands on column cells and still reads the column
    // after it. With 4 cells that is column 5 of 0 to 5.
    Noise(std::mt19937& random, int cells) : cells_(cells)
    {
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        lattice_.resize(static_cast<size_t>(cells + 2) * (cells + 2));
        for (float& v : lattice_) v = unit(random);
    }
    // x, y in 0..1.
    float at(float x, float y) const
    {
        const float fx = x * cells_, fy = y * cells_;
        const int ix = std::clamp(static_cast<int>(fx), 0, cells_), iy = std::clamp(static_cast<int>(fy), 0, cells_);
        const float tx = smooth(fx - ix), ty = smooth(fy - iy);
        auto v = [&](int a, int b) { return lattice_[static_cast<size_t>(b) * (cells_ + 2) + a]; };
        const float top = v(ix, iy) + (v(ix + 1, iy) - v(ix, iy)) * tx;
        const float bottom = v(ix, iy + 1) + (v(ix + 1, iy + 1) - v(ix, iy + 1)) * tx;
        return top + (bottom - top) * ty;
    }

private:
    // The curve is flat at 0 and 1, so the slope does not jump where one lattice cell meets the
    // next.
    static float smooth(float t) { return t * t * (3 - 2 * t); }
    int cells_;
    std::vector<float> lattice_;
};

// Each layer weighs half the one before (1, 0.5, 0.25 and so on), so the sum stays between -2 and
// 2. The coarsest layer must come first to set the broad shapes.
float octaves(const std::vector<Noise>& layers, float x, float y)
{
    float sum = 0, amplitude = 1;
    for (const Noise& n : layers) {
        sum += n.at(x, y) * amplitude;
        amplitude *= 0.5f;
    }
    return sum;
}

}  // namespace

void VNQCMapSource::landscape(const std::string& kindWord, unsigned seed, int troopsEach, bool simpleTypes)
{
    const auto found = std::find_if(std::begin(kKinds), std::end(kKinds),
                                    [&](const KindName& k) { return kindWord == k.word; });
    // The code below relies on fail not returning, since found is dereferenced straight away.
    if (found == std::end(kKinds)) fail("unknown landscape " + kindWord);
    const Kind kind = found->kind;
    // All chance comes from this one engine, in order. A draw added, removed or moved changes
    // everything drawn after it for the same seed.
    std::mt19937 random(seed);
    const int w = header_.width, h = header_.height, n = w * h;
    if (w < 12 || h < 12) fail("a landscape needs at least 12 x 12 hexes");

    // The literals are compiled to the game's code page already.
    auto terrain = [&](const char* name) {
        const int t = terrainByName(name);
        if (t < 0) fail(std::string("terrain table lacks ") + name);
        return static_cast<uint8_t>(t);
    };
    // Every terrain is looked up before any hex is touched, whatever the kind, so a table lacking
    // one name stops all landscapes and leaves the hexes as they were.
    const uint8_t sea = terrain("海"), coast = terrain("沿岸"), beach = terrain("砂浜"), plain = terrain("平地");
    const uint8_t grass = terrain("草原"), forest = terrain("森林"), jungle = terrain("密林"), hill = terrain("丘陵");
    const uint8_t mountain = terrain("山地"), peak = terrain("高山"), river = terrain("河川"), bridge = terrain("橋");
    const uint8_t desert = terrain("砂漠"), dune = terrain("砂丘"), rough = terrain("荒地"), rocks = terrain("岩場");
    const uint8_t snow = terrain("雪原"), tundra = terrain("ツンドラ"), ice = terrain("氷原"), frozen = terrain("凍結河川");
    const uint8_t marsh = terrain("湿地"), flats = terrain("干潟"), fields = terrain("田畑"), urban = terrain("市街地");
    const uint8_t capital = terrain("首都"), city = terrain("都市"), town = terrain("町"), port = terrain("港");
    const uint8_t airport = terrain("空港"), factory = terrain("工場"), scrub = terrain("灌木地");

    // From here on a country is its position in members, in capitals, cities and owner alike. Only
    // territory, the troops and the last error message go back to the record number through
    // members[k].
    std::vector<int> members;
    for (int k = 0; k < kCountryRecords; ++k)
        if (countries_[k].participation) members.push_back(k);
    if (members.empty()) fail("a landscape needs the countries first");
    const int countries = static_cast<int>(members.size());

    // The height field: noise, shaped by the kind.
    std::vector<Noise> relief, wet;
    // Finer octaves on bigger maps, so detail stays a few hexes wide.
    for (int cells = 4; cells <= std::max(32, std::max(w, h) / 4); cells *= 2) relief.emplace_back(random, cells);
    // A map 200 hexes wide gets relief layers of 4, 8, 16 and 32 cells and wetness layers of 3, 6
    // and 12.
    for (int cells = 3; cells <= std::max(6, std::max(w, h) / 10); cells *= 2) wet.emplace_back(random, cells);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    struct Bump {
        float x, y, r;
    };
    std::vector<Bump> islands;
    if (kind == Islands) {
        // One island to a cell of a jittered grid, so they part by channels.
        const int count = std::max(countries + 2, 5);
        const int across = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
        const int down = (count + across - 1) / across;
        for (int i = 0; i < count; ++i) {
            const float cx = (i % across + 0.3f + 0.4f * unit(random)) / across;
            const float cy = (i / across + 0.3f + 0.4f * unit(random)) / down;
            islands.push_back({cx, cy, (0.5f + 0.2f * unit(random)) / across});
        }
    }
    // Shifts the bends of the strait and of the mountain ridge. It is drawn for every kind.
    const float phase = unit(random) * 6.28f;
    std::vector<float> height(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int col = i % w, row = i / w;
        // Odd rows lie half a hex to the right, so the field is sampled where the hex really
        // stands.
        const float x = (col + 0.5f * (row & 1) + 0.5f) / w, y = (row + 0.5f) / h;
        const float noise = octaves(relief, x, y);
        const float edge = std::min(std::min(x, 1 - x), std::min(y, 1 - y));
        const float centre = std::hypot(x - 0.5f, y - 0.5f);
        float v = 0;
        switch (kind) {
        case Islands: {
            float bump = 0;
            // A bump is 1 at an island's centre and 0 at its radius; the highest one counts, so
            // overlapping islands do not pile up. Without noise the centre stands at 0.55 and open
            // water at -0.35.
            for (const Bump& b : islands) bump = std::max(bump, 1 - std::hypot(x - b.x, y - b.y) / b.r);
            v = -0.35f + 0.9f * bump + 0.35f * noise;
            break;
        }
        case Continent:
        case Front:
            // Without noise a continent ends 0.46 from the middle (0.55 / 1.2). A front ends at
            // 0.67, close to the corners at 0.71, so it is nearly all land.
            v = 0.55f - 1.2f * centre + 0.4f * noise + (kind == Front ? 0.25f : 0.0f);
            break;
        case Strait: {
            // The channel winds from north to south around x = 0.5. Without noise it is about 0.12
            // of the map's width, as the dip outweighs the 0.35 of ground up to 0.06 on either
            // side. The last 0.15 in the south slopes down into open sea.
            const float across = x - 0.5f - 0.06f * std::sin(y * 7 + phase);
            v = 0.35f + 0.35f * noise - 0.9f * std::exp(-across * across / 0.004f) - (y > 0.85f ? (y - 0.85f) * 6 : 0);
            break;
        }
        case Mountains: {
            // The same winding line as in the strait, but raised: 1.0 on the crest without noise
            // against 0.25 far from it. The outer 0.08 on all sides falls away towards the sea.
            const float ridge = x - 0.5f - 0.12f * std::sin(y * 5 + phase);
            v = 0.25f + 0.35f * noise + 0.75f * std::exp(-ridge * ridge / 0.02f) - (edge < 0.08f ? (0.08f - edge) * 8 : 0);
            break;
        }
        case Desert:
            v = 0.3f + 0.3f * noise - (y < 0.15f ? (0.15f - y) * 6 : 0);
            break;
        case Arctic:
            v = 0.45f - 1.0f * centre + 0.45f * noise;
            break;
        case Delta:
            // The ground tilts south and meets the sea at about two thirds of the height (0.6 /
            // 0.9). The weak noise keeps that slope mostly even.
            v = 0.6f - 0.9f * y + 0.12f * noise;
            break;
        }
        // The three kinds left out already sink away from their middles; the others get a lowered
        // rim.
        if (kind != Islands && kind != Continent && kind != Arctic && edge < 0.03f) v -= 0.2f;
        height[static_cast<size_t>(i)] = v;
    }
    // The floor of 0.01 keeps the divisor above zero even when no hex is land. Enlarging top
    // afterwards caps the relative height e: at 0.5 for a delta, which gives hills at most, and at
    // 0.7 for a front, which gives mountains but no peaks.
    float top = 0.01f;
    for (float v : height) top = std::max(top, v);
    // Low countries keep their heights low: a delta has no high mountains.
    top /= kind == Delta ? 0.5f : kind == Front ? 0.7f : kind == Desert ? 0.9f : 1.0f;

    // Visits the neighbours that lie on the map, as hex indexes; a negative column marks a
    // direction that leads off it.
    auto neighbours = [&](int i, auto&& visit) {
        for (int d = 0; d < 6; ++d) {
            HexPoint p;
            hexNeighbour(p, i % w, i / w, d, w, h);
            if (p.col >= 0) visit(p.row * w + p.col);
        }
    };
    std::vector<char> land(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) land[i] = height[i] > 0;

    // Steps to the nearest sea: rivers walk it down, so each reaches the sea.
    std::vector<int> toSea(static_cast<size_t>(n), -1);
    // The search starts from all sea hexes at once, so every land hex with a count above 0 has a
    // neighbour one step nearer the sea. On a map without sea all counts stay -1, and the search
    // for a capital then fails.
    std::queue<int> open;
    for (int i = 0; i < n; ++i)
        if (!land[i]) {
            toSea[i] = 0;
            open.push(i);
        }
    while (!open.empty()) {
        const int i = open.front();
        open.pop();
        neighbours(i, [&](int j) {
            if (toSea[j] < 0) {
                toSea[j] = toSea[i] + 1;
                open.push(j);
            }
        });
    }

    // Terrain by height and wetness, by kind.
    const uint8_t riverTerrain = kind == Arctic ? frozen : river;
    for (int i = 0; i < n; ++i) {
        ScenarioHexRecord& r = hexes_[i];
        const int col = i % w, row = i / w;
        const float x = (col + 0.5f) / w, y = (row + 0.5f) / h;
        // e is the height relative to top, at most 1 on land; m is the wetness, sampled apart from
        // the height.
        const float e = height[i] / top, m = octaves(wet, x, y);
        if (!land[i]) {
            // Coast means shallow water, by depth and not by touching land.
            r.terrainType = toSea[i] < 0 || height[i] > -0.12f ? coast : sea;
            if (kind == Arctic && y < 0.2f) r.terrainType = ice;
            continue;
        }
        // The height steps run from the top down, so each needs only its lower bound. Shore
        // terrain needs both a sea neighbour and low ground; a steeper shore takes the inland
        // terrain of its kind.
        uint8_t t;
        if (e > 0.8f)
            t = kind == Desert ? rocks : peak;
        else if (e > 0.62f)
            t = mountain;
        else if (e > 0.45f)
            t = kind == Arctic ? snow : hill;
        else if (toSea[i] == 1 && e < 0.2f)
            t = kind == Delta ? flats : kind == Arctic ? ice : beach;
        else
            switch (kind) {
            // Each row runs from wet to dry: in a desert, m = 0.1 gives desert and m = -0.2 gives
            // dunes.
            case Desert: t = m > 0.45f ? scrub : m > 0.05f ? desert : m > -0.35f ? dune : rough; break;
            case Arctic: t = m > 0.3f ? forest : m > -0.2f ? tundra : snow; break;
            case Delta: t = m > 0.55f ? marsh : m > -0.1f ? fields : m > -0.4f ? grass : forest; break;
            case Front: t = m > 0.4f ? forest : m > 0.0f ? fields : m > -0.4f ? plain : grass; break;
            case Islands: t = m > 0.45f ? jungle : m > 0.05f ? forest : m > -0.35f ? grass : plain; break;
            default: t = m > 0.3f ? forest : m > -0.15f ? plain : m > -0.5f ? grass : fields; break;
            }
        r.terrainType = t;
    }

    // Rivers from the highlands to the sea.
    auto lowland = [&](int i) { return land[i] && height[i] / top < 0.62f; };
    // A map of 100 x 80 hexes gets 16 rivers, or 5 in a desert.
    const int rivers = std::clamp(n / (kind == Desert ? 1400 : 500), 1, 24);
    // Marks the hexes drawn as rivers; settlements keep off them and roads bridge them.
    std::vector<char> wet2(static_cast<size_t>(n), 0);
    // Only a usable source counts as a river. The 40 tries for each end the search on maps with
    // little high ground.
    for (int r = 0, tries = 0; r < rivers && tries < rivers * 40; ++tries) {
        int at = static_cast<int>(random() % static_cast<unsigned>(n));
        if (!land[at] || height[at] / top < 0.5f || toSea[at] < 6) continue;
        ++r;
        // Down towards the sea, meandering sideways where the ground is
        // lower, joining another river where it meets one.
        std::vector<int> course;
        // The walk cannot circle: a step either comes nearer the sea or goes to a lower hex at the
        // same distance, not yet on the course.
        for (int steps = 0; at >= 0 && toSea[at] > 0 && steps < 4 * (w + h); ++steps) {
            course.push_back(at);
            int next = -1, joined = -1;
            float best = 1e30f;
            neighbours(at, [&](int j) {
                if (wet2[j] && std::find(course.begin(), course.end(), j) == course.end()) joined = j;
                const bool down = toSea[j] < toSea[at];
                const bool aside = toSea[j] == toSea[at] && height[j] < height[at] &&
                                   std::find(course.begin(), course.end(), j) == course.end();
                if (!down && !aside) return;
                // The lowest neighbour wins. The random part varies the course, and the 0.05 makes
                // a sideways step the second choice unless its ground is clearly lower.
                const float score = height[j] + 0.08f * unit(random) + (down ? 0.0f : 0.05f);
                if (score < best) best = score, next = j;
            });
            // A beach stays a beach and is not marked wet, so a river ends just behind it.
            if (lowland(at) && hexes_[at].terrainType != beach) {
                wet2[at] = 1;
                hexes_[at].terrainType = riverTerrain;
            }
            // The test comes after this hex is drawn, so the two rivers touch. In the mountains,
            // where nothing is drawn, the walk goes on.
            if (joined >= 0 && lowland(at)) break;
            at = next;
        }
    }
    if (kind == Delta) {
        // The great river: down the middle, fanning into arms near the coast.
        int at = 2 * w + w / 2;
        const int arms = 3;
        std::vector<int> mouths;
        while (at >= 0 && land[at]) {
            hexes_[at].terrainType = river;
            wet2[at] = 1;
            // The first two hexes within 8 steps of the sea each send off an arm, one to the
            // south-west and one to the south-east. The third entry is the main stream itself,
            // which makes three mouths.
            if (toSea[at] <= 8 && static_cast<int>(mouths.size()) < arms) {
                mouths.push_back(at);
                if (static_cast<int>(mouths.size()) < arms) {
                    // Another arm leaves sideways.
                    int arm = at;
                    const int side = mouths.size() == 1 ? HexSouthWest : HexSouthEast;
                    // Three steps sideways part the arm from the main stream before it turns to
                    // the sea.
                    for (int s = 0; s < 3 && arm >= 0 && land[arm]; ++s) {
                        HexPoint p;
                        hexNeighbour(p, arm % w, arm / w, side, w, h);
                        arm = p.col < 0 ? -1 : p.row * w + p.col;
                        if (arm >= 0 && land[arm]) {
                            hexes_[arm].terrainType = river;
                            wet2[arm] = 1;
                        }
                    }
                    while (arm >= 0 && land[arm] && toSea[arm] > 0) {
                        int next = -1;
                        neighbours(arm, [&](int j) {
                            // Only hexes one step nearer the sea qualify, the lowest first, so the
                            // arm reaches the water without turning back.
                            if (toSea[j] == toSea[arm] - 1 && (next < 0 || height[j] < height[next])) next = j;
                        });
                        arm = next;
                        if (arm >= 0 && land[arm]) {
                            hexes_[arm].terrainType = river;
                            wet2[arm] = 1;
                        }
                    }
                }
            }
            HexPoint p;
            // With odd rows shifted right, south-east from an even row and south-west from an odd
            // one both keep the column, so the great river runs straight down column w / 2.
            hexNeighbour(p, at % w, at / w, (at / w) % 2 ? HexSouthWest : HexSouthEast, w, h);
            at = p.col < 0 ? -1 : p.row * w + p.col;
        }
    }

    // Capitals far apart on good ground; each country holds the land nearest its capital.
    auto settleable = [&](int i) {
        const uint8_t t = hexes_[i].terrainType;
        return land[i] && !wet2[i] && toSea[i] > 1 && t != mountain && t != peak && t != rocks && t != ice;
    };
    std::vector<int> capitals;
    for (int k = 0; k < countries; ++k) {
        int best = -1, bestScore = -1;
        // The best of 600 random hexes wins. One 20 hexes from the nearest capital but 3 from the
        // sea scores 6; one 12 away and 7 from the sea scores 12 and beats it. The first capital
        // has no others to avoid, so it goes furthest inland.
        for (int c = 0; c < 600; ++c) {
            const int i = static_cast<int>(random() % static_cast<unsigned>(n));
            if (!settleable(i)) continue;
            int nearest = 4 * (w + h);
            for (int o : capitals) nearest = std::min(nearest, hexDistance({i % w, i / w}, {o % w, o / w}));
            // Inland rather than on a far cape, so each country gets its share.
            const int score = std::min(nearest, 2 * toSea[i]);
            if (score > bestScore) best = i, bestScore = score;
        }
        if (best < 0) fail("no ground for a capital");
        capitals.push_back(best);
    }
    std::vector<int> owner(static_cast<size_t>(n), -1);
    for (int i = 0; i < n; ++i) {
        if (!land[i]) continue;
        // Distance is counted straight across water, so an island belongs to the nearest capital
        // even over the sea. On a tie the country listed first keeps the hex.
        int best = 0, bestDistance = 1 << 30;
        for (int k = 0; k < countries; ++k) {
            const int d = hexDistance({i % w, i / w}, {capitals[k] % w, capitals[k] / w});
            if (d < bestDistance) best = k, bestDistance = d;
        }
        owner[i] = best;
        hexes_[i].territory = static_cast<uint8_t>(members[best] + 1);
    }

    // Cities and towns, a port on the coast, an airport and a factory by the capital.
    std::vector<std::vector<int>> cities(static_cast<size_t>(countries));
    const int spacing = kind == Front ? 3 : 5;
    std::vector<int> area(static_cast<size_t>(countries), 0);
    for (int i = 0; i < n; ++i)
        if (owner[i] >= 0) ++area[owner[i]];
    std::vector<char> built(static_cast<size_t>(n), 0);
    for (int k = 0; k < countries; ++k) {
        const int c = capitals[k];
        hexes_[c].terrainType = capital;
        built[c] = 1;
        // A country of 1000 hexes aims for 9 cities, or 25 on a front. Even the smallest aims for
        // 2, but a crowded one may run out of tries first.
        const int wanted = std::clamp(area[k] / (kind == Front ? 40 : 110), 2, kind == Front ? 30 : 14);
        for (int t = 0; t < 3000 && static_cast<int>(cities[k].size()) < wanted; ++t) {
            const int i = static_cast<int>(random() % static_cast<unsigned>(n));
            if (owner[i] != k || !land[i] || wet2[i] || height[i] / top > 0.62f) continue;
            // Spacing is kept only to the country's own capital and cities; those of a neighbour
            // may stand closer across the border.
            bool clear = hexDistance({i % w, i / w}, {c % w, c / w}) >= spacing;
            for (int o : cities[k]) clear = clear && hexDistance({i % w, i / w}, {o % w, o / w}) >= spacing;
            if (!clear) continue;
            cities[k].push_back(i);
            built[i] = 1;
            // The new city is already counted, so the 1st, 4th and 7th become cities and the
            // others towns, except that any beside the sea is a port.
            hexes_[i].terrainType = toSea[i] == 1 ? port : cities[k].size() % 3 == 1 ? city : town;
            if (kind == Front)
                neighbours(i, [&](int j) {
                    // Suburbs are not marked as built, so a later city may still take the hex.
                    if (land[j] && !built[j] && !wet2[j] && random() % 3 == 0) hexes_[j].terrainType = urban;
                });
        }
        int placed = 0;
        neighbours(c, [&](int j) {
            if (placed < 2 && owner[j] == k && land[j] && !built[j] && !wet2[j]) {
                hexes_[j].terrainType = placed == 0 ? airport : factory;
                built[j] = 1;
                ++placed;
            }
        });
    }

    // Roads: the cheapest way over the land from each capital to its cities
    // and to the next capital, sharing roads already laid.
    std::vector<float> cost(static_cast<size_t>(n));
    std::vector<int> from(static_cast<size_t>(n));
    // The cost of entering a hex, negative where a road cannot go. Roads already laid are tested
    // first, so a bridge costs 0.3 and not the 5 of a river.
    auto stepCost = [&](int i) -> float {
        if (!land[i]) return -1;
        if (roads_[i] == '+') return 0.3f;
        const uint8_t t = hexes_[i].terrainType;
        if (t == peak) return 30;
        if (t == mountain || t == rocks) return 8;
        if (t == hill || t == forest || t == jungle || t == marsh) return 2.5f;
        if (wet2[i]) return 5;
        return 1;
    };
    // An A* search. The estimate of 0.3 a hex equals the cheapest step, so it never exceeds the
    // true cost; a step cheaper than 0.3 would need a lower estimate too.
    auto road = [&](int a, int b) {
        std::fill(cost.begin(), cost.end(), 1e30f);
        using Item = std::pair<float, int>;
        std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
        cost[a] = 0;
        // The -1 ends the walk back from b. Old values elsewhere in from do no harm, because that
        // walk meets only hexes reached in this search.
        from[a] = -1;
        queue.push({0.3f * hexDistance({a % w, a / w}, {b % w, b / w}), a});
        while (!queue.empty()) {
            const int i = queue.top().second;
            queue.pop();
            if (i == b) break;
            neighbours(i, [&](int j) {
                const float s = stepCost(j);
                if (s < 0 || cost[i] + s >= cost[j]) return;
                cost[j] = cost[i] + s;
                from[j] = i;
                queue.push({cost[j] + 0.3f * hexDistance({j % w, j / w}, {b % w, b / w}), j});
            });
        }
        if (cost[b] >= 1e29f) return;  // across the sea
        for (int i = b; i >= 0; i = from[i]) {
            roads_[i] = '+';
            if (wet2[i]) hexes_[i].terrainType = bridge;
        }
    };
    // Capitals are linked in a chain, each to the next, after the country's own cities, so the
    // long road can use the short ones.
    for (int k = 0; k < countries; ++k) {
        for (int c : cities[k]) road(capitals[k], c);
        if (k + 1 < countries) road(capitals[k], capitals[k + 1]);
    }

    // Troops: the land arms nearest the capital, on ground each can enter,
    // one a hex; ships off the country's coast.
    static const int kFull[] = {301, 303, 304, 307, 331, 411, 421, 401, 302, 305, 306, 313, 351, 412, 431};
    static const int kSimple[] = {301, 302, 304, 307, 331, 411, 401};
    static const int kFullShips[] = {622, 631, 612, 641};
    static const int kSimpleShips[] = {622, 631};
    // An unknown unit type or a move cost of zero or less counts as unable to enter.
    auto enters = [&](int id, int i) {
        const UnitTypeRecord* type = master_.unitType(id);
        return type && master_.terrain().at(hexes_[i].terrainType).moveCost[type->movementType] > 0;
    };
    // Shared by all countries, since their ships may meet in the same waters.
    std::vector<char> taken(static_cast<size_t>(n), 0);
    for (int k = 0; k < countries; ++k) {
        const int* types = simpleTypes ? kSimple : kFull;
        // 7 and 15 are the lengths of kSimple and kFull, as 2 and 4 below are those of the ship
        // tables; they must change together.
        const int typeCount = simpleTypes ? 7 : 15;
        // With 20 troops, 3 are ships and 17 go on land; below 6 there are no ships.
        const int shipsWanted = std::min(4, troopsEach / 6);
        int landWanted = troopsEach - shipsWanted, placed = 0, ships = 0;
        // Two walks out from the capital: the second puts on land the
        // ships a country without a coast could not float.
        for (int pass = 0; pass < 2 && placed + ships < troopsEach; ++pass) {
            if (pass == 1) landWanted = troopsEach - ships;
            std::vector<char> seen(static_cast<size_t>(n), 0);
            std::queue<int> walk;
            walk.push(capitals[k]);
            seen[capitals[k]] = 1;
            while (!walk.empty() && (placed < landWanted || ships < shipsWanted)) {
                const int i = walk.front();
                walk.pop();
                // Types are handed out strictly in turn. If the next one cannot enter this hex,
                // the hex is passed over and the same type waits for a later one.
                if (owner[i] == k && !taken[i] && placed < landWanted && enters(types[placed % typeCount], i)) {
                    addTroop(members[k], types[placed % typeCount], i % w, i / w, "");
                    taken[i] = 1;
                    ++placed;
                } else if (!land[i] && !taken[i] && ships < shipsWanted && pass == 0) {
                    const int id = (simpleTypes ? kSimpleShips : kFullShips)[ships % (simpleTypes ? 2 : 4)];
                    if (enters(id, i)) {
                        addTroop(members[k], id, i % w, i / w, "");
                        taken[i] = 1;
                        ++ships;
                    }
                }
                neighbours(i, [&](int j) {
                    if (seen[j] || (land[j] && owner[j] != k)) return;
                    // Water is walked only in the first pass and while ships are still wanted, so
                    // that walk may also reach the country's land on other shores.
                    if (!land[j] && (pass == 1 || ships >= shipsWanted)) return;
                    seen[j] = 1;
                    walk.push(j);
                });
            }
        }
        if (placed + ships < troopsEach) fail("not enough land for the troops of country " + std::to_string(members[k]));
    }
}
