// Host-side generator of the game's bundled binary data. Built with the
// host compiler during the build and run on our readable sources:
//   datagen crlf <in> <out>                      text with CR LF line ends
//   datagen production <catalogue> <weapon.csv> <out>
//   datagen unitdata <weapon.csv> <warm.csv> <out>
//   datagen waves <tunes.txt> <folder> <stamp>
// The master CSVs are read as their UTF-8 sources; the catalogue is read
// after its conversion to Shift-JIS, so its names go into the records as the
// game shows them. Any inconsistency stops the build.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

[[noreturn]] void fail(const std::string& text)
{
    throw std::runtime_error(text);
}

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        fail("cannot write " + path);
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        result.push_back(line);
    }
    return result;
}

std::vector<std::string> split(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, separator))
        fields.push_back(field);
    if (!line.empty() && line.back() == separator)
        fields.push_back("");
    return fields;
}

void put16(Bytes& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(Bytes& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// ---- Master data rows: comment lines begin with an empty field.

std::vector<std::vector<std::string>> masterRows(const std::string& path)
{
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : lines(readText(path))) {
        std::vector<std::string> fields = split(line, ',');
        if (!fields.empty() && !fields[0].empty())
            rows.push_back(fields);
    }
    return rows;
}

std::set<int> unitTypeIds(const std::string& weaponCsv)
{
    std::set<int> ids;
    for (const auto& row : masterRows(weaponCsv))
        ids.insert(std::atoi(row[0].c_str()));
    return ids;
}

// ---- CR LF text

void convertLineEnds(const std::string& in, const std::string& out)
{
    std::string text;
    for (const std::string& line : lines(readText(in)))
        text += line + "\r\n";
    writeBytes(out, Bytes(text.begin(), text.end()));
}

// ---- Production types: u32 record size, records of a 34-byte name and a
// 20,000-bit set of unit-type ids.

constexpr std::size_t productionNameSize = 34;
constexpr std::size_t productionRecordSize = productionNameSize + 2500;

void writeProductionTypes(const std::string& catalogue, const std::string& weaponCsv, const std::string& out)
{
    const std::set<int> known = unitTypeIds(weaponCsv);
    Bytes bytes;
    put32(bytes, productionRecordSize);
    for (const std::string& line : lines(readText(catalogue))) {
        std::vector<std::string> fields = split(line, ',');
        if (fields.empty() || fields[0].empty())
            continue;
        if (fields.size() != 2)
            fail("production type line needs a name and an id list: " + line);
        if (fields[0].size() >= productionNameSize)
            fail("production type name too long: " + fields[0]);
        Bytes record(productionRecordSize, 0);
        std::memcpy(record.data(), fields[0].data(), fields[0].size());
        std::istringstream ids(fields[1]);
        int id = 0;
        while (ids >> id) {
            if (!known.count(id))
                fail("production type names unit type " + std::to_string(id) + ", which " + weaponCsv + " lacks");
            record[productionNameSize + id / 8] |= static_cast<std::uint8_t>(1u << (id % 8));
        }
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    writeBytes(out, bytes);
}

// ---- Battle-animation records ("unitdata.dat"): the magic, then 58-byte
// records {u16 unit type, u8 unit kind, u8 0, 5 x {u16 weapon kind, i32 x,
// i32 y}, i32 sprite number}.

// The scene painter of a unit type, from its altitude and movement type.
int unitKindOf(const std::string& layer, const std::string& movement, const std::string& code)
{
    if (code == "弾頭")
        return 21;  // a launched body
    if (layer == "海中")
        return 31;  // diving
    if (layer == "海上")
        return movement == "ホバークラフト" ? 2 : 30;  // single body / fixed body
    if (layer != "地上")
        return code.find("ﾍﾘ") != std::string::npos ? 22 : 20;  // drifting bodies
    if (movement.rfind("歩兵", 0) == 0)
        return 0;  // formation of soldiers
    if (code.find("砲") != std::string::npos || code.find("ﾐｻｲﾙ") != std::string::npos)
        return 6;  // formation of guns and launchers
    return 4;      // formation of vehicles
}

// The fire animation of an armament, from its weapon type and the shooter.
int weaponKindOf(const std::string& weaponType, int unitKind)
{
    static const std::map<std::string, int> byType = {
        {"通常", 19}, {"大砲", 1}, {"対空", 21}, {"ﾐｻｲﾙ", 36}, {"巡航ﾐｻｲﾙ", 32}, {"弾道ﾐｻｲﾙ", 32},
        {"魚雷", 13}, {"爆弾", 13}, {"弾頭", 83}, {"補給", 0}, {"ECM", 0}, {"工作", 0}, {"自爆", 82},
    };
    auto found = byType.find(weaponType);
    if (found == byType.end())
        fail("no fire animation for weapon type " + weaponType);
    // Ships fire their guns with the heavy flash.
    if (found->second == 19 && unitKind == 30)
        return 22;
    return found->second;
}

void writeUnitData(const std::string& weaponCsv, const std::string& warmCsv, const std::string& out)
{
    std::map<std::string, std::string> armamentTypes;  // name + "," + sub-name -> weapon type
    for (const auto& row : masterRows(warmCsv))
        if (row.size() > 14)
            armamentTypes[row[0] + "," + row[1]] = row[14];
    Bytes bytes;
    const char magic[] = "REALFIGHTDATA2  ";
    bytes.insert(bytes.end(), magic, magic + 16);
    for (const auto& row : masterRows(weaponCsv)) {
        if (row.size() < 94)
            fail("short unit-type line " + row[0]);
        int id = std::atoi(row[0].c_str());
        int unitKind = unitKindOf(row[3], row[4], row[5]);
        put16(bytes, static_cast<std::uint32_t>(id));
        bytes.push_back(static_cast<std::uint8_t>(unitKind));
        bytes.push_back(0);
        for (int slot = 0; slot < 5; ++slot) {
            const std::string& name = row[74 + 4 * slot];
            int kind = 0;
            if (!name.empty()) {
                auto type = armamentTypes.find(name + "," + row[75 + 4 * slot]);
                if (type == armamentTypes.end())
                    fail("unit type " + row[0] + " names an armament that warm.csv lacks: " + name);
                kind = weaponKindOf(type->second, unitKind);
            }
            put16(bytes, static_cast<std::uint32_t>(kind));
            // Muzzle offset in the unit's cell: front and a little above the middle.
            put32(bytes, kind ? 12 + 4 * slot : 0);
            put32(bytes, kind ? 20 : 0);
        }
        put32(bytes, static_cast<std::uint32_t>(id));
    }
    writeBytes(out, bytes);
}

// ---- Anthems: 16-bit mono PCM waves of our own tunes.

constexpr int sampleRate = 22050;

double noteFrequency(const std::string& note)
{
    static const std::map<std::string, int> semitones = {
        {"C", -9}, {"C#", -8}, {"D", -7}, {"D#", -6}, {"E", -5}, {"F", -4}, {"F#", -3},
        {"G", -2}, {"G#", -1}, {"A", 0}, {"A#", 1}, {"B", 2},
    };
    std::size_t digit = note.find_first_of("0123456789");
    if (digit == std::string::npos || !semitones.count(note.substr(0, digit)))
        fail("bad note " + note);
    int octave = std::atoi(note.c_str() + digit);
    int fromA4 = semitones.at(note.substr(0, digit)) + 12 * (octave - 4);
    return 440.0 * std::pow(2.0, fromA4 / 12.0);
}

Bytes synthesize(const std::vector<std::pair<std::string, double>>& notes, int beatsPerMinute)
{
    std::vector<std::int16_t> samples;
    const double beat = 60.0 / beatsPerMinute;
    for (const auto& [note, beats] : notes) {
        int count = static_cast<int>(beats * beat * sampleRate);
        double frequency = note == "R" ? 0.0 : noteFrequency(note);
        for (int i = 0; i < count; ++i) {
            double t = static_cast<double>(i) / sampleRate;
            // A short attack and a decaying tail keep repeated notes apart.
            double envelope = std::min(1.0, t / 0.01) * std::exp(-2.5 * t / (beats * beat)) *
                              std::min(1.0, (count - i) / (0.02 * sampleRate));
            double tone = std::sin(2 * M_PI * frequency * t) + 0.3 * std::sin(4 * M_PI * frequency * t) +
                          0.15 * std::sin(6 * M_PI * frequency * t);
            samples.push_back(static_cast<std::int16_t>(frequency ? 9000.0 * envelope * tone : 0));
        }
    }
    Bytes wave;
    auto text = [&](const char* s) { wave.insert(wave.end(), s, s + 4); };
    std::uint32_t dataSize = static_cast<std::uint32_t>(samples.size() * 2);
    text("RIFF");
    put32(wave, 36 + dataSize);
    text("WAVE");
    text("fmt ");
    put32(wave, 16);
    put16(wave, 1);  // PCM
    put16(wave, 1);  // mono
    put32(wave, sampleRate);
    put32(wave, sampleRate * 2);
    put16(wave, 2);
    put16(wave, 16);
    text("data");
    put32(wave, dataSize);
    for (std::int16_t s : samples)
        put16(wave, static_cast<std::uint16_t>(s));
    return wave;
}

void writeWaves(const std::string& tunes, const std::string& folder, const std::string& stamp)
{
    for (const std::string& line : lines(readText(tunes))) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in(line);
        std::string file, item;
        int beatsPerMinute = 0;
        in >> file >> beatsPerMinute;
        std::vector<std::pair<std::string, double>> notes;
        while (in >> item) {
            std::size_t colon = item.find(':');
            if (colon == std::string::npos)
                fail("note without length: " + item);
            notes.emplace_back(item.substr(0, colon), std::atof(item.c_str() + colon + 1));
        }
        if (file.empty() || beatsPerMinute <= 0 || notes.empty())
            fail("bad tune line: " + line);
        writeBytes(folder + "/" + file, synthesize(notes, beatsPerMinute));
    }
    writeBytes(stamp, Bytes{});
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        if (args.size() == 3 && args[0] == "crlf")
            convertLineEnds(args[1], args[2]);
        else if (args.size() == 4 && args[0] == "production")
            writeProductionTypes(args[1], args[2], args[3]);
        else if (args.size() == 4 && args[0] == "unitdata")
            writeUnitData(args[1], args[2], args[3]);
        else if (args.size() == 4 && args[0] == "waves")
            writeWaves(args[1], args[2], args[3]);
        else
            fail("usage: datagen crlf|production|unitdata|waves ...");
    } catch (const std::exception& e) {
        std::cerr << "datagen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
