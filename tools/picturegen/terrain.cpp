/*
 * Supplies the list of terrain types, read from a comma-separated table or taken from a built-in
 * one, and decides how each type is pictured. The reader checks every row it keeps and throws on
 * the first bad one, so callers get a complete, non-empty list or an exception. The other
 * functions take a single type and work from its strings: the category picks the sheet, while look
 * and building kind are searched by name first and by category second. Unknown strings are no
 * error there; each lookup has a fallback.
 */
#include "terrain.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Splits at every comma, with no quoting. Empty fields are kept, since columns are found by
// position: "a,,b" gives three fields. Carriage returns are dropped because the file is read in
// binary mode.
std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> f;
    std::string cur;
    for (char ch : line) {
        if (ch == ',') {
            f.push_back(cur);
            cur.clear();
        } else if (ch != '\r' && ch != '\n') {
            cur += ch;
        }
    }
    // The last field has no comma after it. Adding it even when empty means a blank line gives one
    // empty field.
    f.push_back(cur);
    return f;
}

// Decimal conversion as the game reads its tables: leading digits, none gives 0.
int leadingNumber(const std::string& s) {
    // Blanks are not skipped, so " 12" gives 0, while "12abc" gives 12.
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    long v = 0;
    // The limit is tested before each digit, so v stays below 10,000,000 and can't overflow.
    // Longer numbers are cut: "12345678" gives 1234567.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && v < 1000000; ++i) v = v * 10 + (s[i] - '0');
    return int(negative ? -v : v);
}

// Counted from 0, so a row needs at least 98 fields.
constexpr int kGraphicColumn = 97;

}  // namespace

// Keeps the file's row order. Line numbers in the messages count from 1 and include the title and
// skipped rows.
std::vector<TerrainType> readTerrainTable(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open terrain table " + path);
    std::vector<TerrainType> out;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (lineNo == 1) continue;  // the set's title
        const std::vector<std::string> f = splitFields(line);
        // Skips blank lines and rows without a name before the column check, which they might
        // fail.
        if (f.empty() || f[0].empty()) continue;
        // Passing this test also makes the reads of fields 1 and 2 below valid.
        if (f.size() <= kGraphicColumn) {
            std::ostringstream msg;
            msg << path << ":" << lineNo << ": " << f.size() << " fields, the graphic number is column "
                << kGraphicColumn;
            throw std::runtime_error(msg.str());
        }
        // Text that is not a number turns into 0 and so passes the range check.
        const int graphic = leadingNumber(f[kGraphicColumn]);
        if (graphic < 0 || graphic > 63) {
            std::ostringstream msg;
            msg << path << ":" << lineNo << ": graphic number " << graphic << " outside 0..63";
            throw std::runtime_error(msg.str());
        }
        out.push_back({f[0], leadingNumber(f[1]), f[2], graphic});
    }
    // Reached with an empty list when the file has only a title, or only rows without a name.
    if (out.empty()) throw std::runtime_error("terrain table " + path + " holds no terrain type");
    return out;
}

// The last number is the graphic number, which is unique only within a sheet: なし, 首都 and 仮設橋 all
// have 0 but belong to three different sheets. It can differ from the first number, as for 丘陵 with
// 17 and 5.
std::vector<TerrainType> defaultTerrainTable() {
    return {
        {"なし", 0, "基本地形", 0},       {"平地", 1, "基本地形", 1},       {"草原", 2, "基本地形", 2},
        {"森林", 3, "基本地形", 3},       {"密林", 4, "基本地形", 4},       {"丘陵", 17, "基本地形", 5},
        {"山地", 6, "基本地形", 6},       {"高山", 7, "基本地形", 7},       {"荒地", 8, "荒地", 8},
        {"砂漠", 9, "基本地形", 9},       {"湿地", 10, "基本地形", 10},     {"雪原", 25, "雪原", 11},
        {"田畑", 22, "基本地形", 12},     {"市街地", 13, "基本地形", 13},   {"河川", 14, "河川", 14},
        {"深い河", 15, "深い河", 15},     {"道路", 16, "道路", 16},         {"浅瀬", 5, "浅瀬", 17},
        {"砂浜", 18, "基本地形", 18},     {"岩場", 19, "基本地形", 19},     {"灌木地", 20, "基本地形", 20},
        {"ツンドラ", 21, "基本地形", 21}, {"火山地帯", 12, "基本地形", 22}, {"渓谷", 23, "基本地形", 23},
        {"台地", 24, "基本地形", 24},     {"泥濘地", 11, "基本地形", 25},   {"凍結河川", 26, "凍結河川", 26},
        {"岩礁", 27, "基本地形", 27},     {"干潟", 28, "基本地形", 28},     {"沿岸", 29, "基本地形", 29},
        {"海", 30, "海", 30},     {"首都", 31, "首都", 0},          {"首都跡", 32, "大都市", 1},
        {"都市", 33, "中都市", 2},        {"町", 34, "小都市", 3},          {"空港", 35, "空港", 4},
        {"ヘリポート", 36, "空港", 5},    {"工場", 37, "工場", 6},          {"兵器工場", 38, "兵器工場", 7},
        {"港", 39, "港", 8},              {"軍港", 40, "港", 9},            {"補給基地", 41, "基地", 10},
        {"陸軍基地", 42, "基地", 11},     {"油田", 43, "油田", 12},         {"経済特区", 44, "建物", 13},
        {"原子力発電所", 45, "原発", 14}, {"核燃料施設", 46, "原発", 15},   {"待避壕", 47, "待避壕", 16},
        {"要塞", 48, "要塞", 17},         {"水門", 49, "ダム", 18},         {"トーチカ", 50, "トーチカ", 31},
        {"塹壕", 51, "基本地形", 32},     {"瓦礫", 52, "基本地形", 33},     {"仮設橋", 53, "仮設橋", 0},
        {"氷原", 54, "雪原", 34},         {"砂丘", 55, "基本地形", 35},     {"ミサイル基地", 56, "ミサイル基地", 19},
        {"橋", 57, "橋", 27},             {"仮設基地", 58, "仮設基地", 20},
    };
}

// Goes by category alone, so a new name in a known category lands on the right sheet. A category
// that is not listed counts as terrain, which is how トーチカ gets there although 要塞 is a building.
TileSheet sheetOf(const TerrainType& t) {
    static const char* const buildingCategories[] = {"建物", "首都", "大都市", "中都市", "小都市", "空港",
                                                     "港",   "工場", "基地",   "橋",     "油田",   "原発",
                                                     "ミサイル基地", "兵器工場", "ダム", "待避壕", "要塞",
                                                     "仮設基地"};
    if (t.category == "仮設橋") return TileSheet::TemporaryBridge;
    // Whole strings are compared, so 橋 does not match 仮設橋.
    for (const char* c : buildingCategories)
        if (t.category == c) return TileSheet::Building;
    return TileSheet::Terrain;
}

namespace {

// One row type for both look tables; the key is a name in the first and a category in the second.
struct NamedLook {
    const char* key;
    TerrainMark mark;
    Rgb ground;
};

// Keyed by name; the category rows below catch types this table lacks.
const NamedLook kLookByName[] = {
    {"なし", TerrainMark::None, {24, 24, 24}},
    {"平地", TerrainMark::Plain, {150, 196, 104}},
    {"草原", TerrainMark::Grass, {128, 188, 92}},
    {"森林", TerrainMark::Trees, {112, 168, 80}},
    {"密林", TerrainMark::DenseTrees, {72, 128, 56}},
    {"丘陵", TerrainMark::Hills, {188, 176, 100}},
    {"山地", TerrainMark::Mountains, {150, 124, 92}},
    {"高山", TerrainMark::HighMountains, {140, 124, 96}},
    {"荒地", TerrainMark::Rocks, {176, 156, 112}},
    {"砂漠", TerrainMark::Sand, {226, 204, 140}},
    {"湿地", TerrainMark::Marsh, {104, 150, 132}},
    {"雪原", TerrainMark::Snow, {236, 240, 244}},
    {"田畑", TerrainMark::Fields, {176, 200, 96}},
    {"市街地", TerrainMark::Town, {176, 176, 164}},
    {"河川", TerrainMark::River, {150, 196, 104}},
    {"深い河", TerrainMark::DeepRiver, {150, 196, 104}},
    {"道路", TerrainMark::Road, {150, 196, 104}},
    {"浅瀬", TerrainMark::Shallows, {112, 176, 216}},
    {"砂浜", TerrainMark::Beach, {232, 216, 160}},
    {"岩場", TerrainMark::Rocks, {150, 144, 132}},
    {"灌木地", TerrainMark::Shrubs, {160, 180, 100}},
    {"ツンドラ", TerrainMark::Tundra, {164, 176, 150}},
    {"火山地帯", TerrainMark::Volcano, {96, 84, 80}},
    {"渓谷", TerrainMark::Canyon, {184, 140, 96}},
    {"台地", TerrainMark::Plateau, {176, 168, 110}},
    {"泥濘地", TerrainMark::Mud, {140, 116, 80}},
    {"凍結河川", TerrainMark::FrozenRiver, {236, 240, 244}},
    {"干潟", TerrainMark::Tideflat, {164, 150, 116}},
    {"海", TerrainMark::Sea, {40, 92, 176}},
    {"沿岸", TerrainMark::Coast, {72, 136, 204}},
    {"岩礁", TerrainMark::Reef, {56, 112, 188}},
    {"トーチカ", TerrainMark::Pillbox, {150, 196, 104}},
    {"塹壕", TerrainMark::Trench, {150, 180, 104}},
    {"瓦礫", TerrainMark::Rubble, {160, 150, 136}},
    {"氷原", TerrainMark::Ice, {208, 232, 240}},
    {"砂丘", TerrainMark::Dunes, {230, 200, 130}},
};

// These rows repeat the looks of the types with the same names above, so a change to one of those
// usually belongs here too. 基本地形 has no row, and unknown names in it get the general fallback.
const NamedLook kLookByCategory[] = {
    {"河川", TerrainMark::River, {150, 196, 104}},     {"深い河", TerrainMark::DeepRiver, {150, 196, 104}},
    {"凍結河川", TerrainMark::FrozenRiver, {236, 240, 244}}, {"雪原", TerrainMark::Snow, {236, 240, 244}},
    {"浅瀬", TerrainMark::Shallows, {112, 176, 216}}, {"海", TerrainMark::Sea, {40, 92, 176}},
    {"トーチカ", TerrainMark::Pillbox, {150, 196, 104}}, {"荒地", TerrainMark::Rocks, {176, 156, 112}},
    {"道路", TerrainMark::Road, {150, 196, 104}},
};

// As with the looks, the key is a name or a category depending on the table.
struct NamedBuilding {
    const char* key;
    BuildingKind kind;
};

// Names separate kinds that share a category: 空港 and ヘリポート are both in 空港, yet get different
// buildings.
const NamedBuilding kBuildingByName[] = {
    {"首都", BuildingKind::Capital},       {"首都跡", BuildingKind::RuinedCapital},
    {"都市", BuildingKind::City},          {"町", BuildingKind::Town},
    {"空港", BuildingKind::Airport},       {"ヘリポート", BuildingKind::Heliport},
    {"工場", BuildingKind::Factory},       {"兵器工場", BuildingKind::ArmsFactory},
    {"港", BuildingKind::Port},            {"軍港", BuildingKind::NavalPort},
    {"補給基地", BuildingKind::SupplyBase}, {"陸軍基地", BuildingKind::ArmyBase},
    {"油田", BuildingKind::OilField},      {"経済特区", BuildingKind::Offices},
    {"原子力発電所", BuildingKind::PowerPlant}, {"核燃料施設", BuildingKind::FuelPlant},
    {"待避壕", BuildingKind::Shelter},     {"要塞", BuildingKind::Fortress},
    {"水門", BuildingKind::Dam},           {"ミサイル基地", BuildingKind::MissileBase},
    {"仮設基地", BuildingKind::TemporaryBase}, {"橋", BuildingKind::Bridge},
};

// Has a row for every category that sheetOf sends to the building sheet. A category added there
// needs one here, or its unknown names become Generic.
const NamedBuilding kBuildingByCategory[] = {
    {"首都", BuildingKind::Capital},     {"大都市", BuildingKind::City},       {"中都市", BuildingKind::City},
    {"小都市", BuildingKind::Town},      {"空港", BuildingKind::Airport},      {"港", BuildingKind::Port},
    {"工場", BuildingKind::Factory},     {"基地", BuildingKind::ArmyBase},     {"橋", BuildingKind::Bridge},
    {"油田", BuildingKind::OilField},    {"原発", BuildingKind::PowerPlant},   {"ミサイル基地", BuildingKind::MissileBase},
    {"兵器工場", BuildingKind::ArmsFactory}, {"ダム", BuildingKind::Dam},      {"待避壕", BuildingKind::Shelter},
    {"要塞", BuildingKind::Fortress},    {"仮設基地", BuildingKind::TemporaryBase}, {"建物", BuildingKind::Offices},
};

}  // namespace

// The whole name table is searched before any category. So 氷原, whose category is 雪原, gets Ice,
// while an unknown name in that category gets Snow.
TerrainLook terrainLook(const TerrainType& t) {
    for (const NamedLook& l : kLookByName)
        if (t.name == l.key) return {l.mark, l.ground};
    for (const NamedLook& l : kLookByCategory)
        if (t.category == l.key) return {l.mark, l.ground};
    // Plain markings on a duller green than 平地 has.
    return {TerrainMark::Plain, {160, 184, 120}};
}

// Uses the same order as terrainLook: an unknown name in 基地 becomes an ArmyBase, though 補給基地 is
// found by name as a SupplyBase.
BuildingKind buildingKind(const TerrainType& t) {
    for (const NamedBuilding& b : kBuildingByName)
        if (t.name == b.key) return b.kind;
    for (const NamedBuilding& b : kBuildingByCategory)
        if (t.category == b.key) return b.kind;
    return BuildingKind::Generic;
}
