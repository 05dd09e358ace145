// Host-side generator of the game's bundled binary data. Built with the
// host compiler during the build and run on our readable sources:
//   datagen crlf <in> <out>                      text with CR LF line ends
//   datagen production <catalogue> <weapon.csv> <out>
//   datagen unitdata <weapon.csv> <warm.csv> <out>
//   datagen waves <tunes.txt> <folder> <stamp>
//   datagen sounds <music.txt> <wave folder> <stamp>   effects and music pieces
// The master CSVs are read as their UTF-8 sources; the catalogue is read
// after its conversion to Shift-JIS, so its names go into the records as the
// game shows them. Any inconsistency stops the build.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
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

using Samples = std::vector<double>;
using Notes = std::vector<std::pair<std::string, double>>;

// One voice of a tune: each note with a short attack and a decaying tail so
// that repeated notes stay apart; values about -1.5 .. 1.5.
Samples voice(const Notes& notes, int beatsPerMinute)
{
    Samples samples;
    const double beat = 60.0 / beatsPerMinute;
    for (const auto& [note, beats] : notes) {
        int count = static_cast<int>(beats * beat * sampleRate);
        double frequency = note == "R" ? 0.0 : noteFrequency(note);
        for (int i = 0; i < count; ++i) {
            double t = static_cast<double>(i) / sampleRate;
            double envelope = std::min(1.0, t / 0.01) * std::exp(-2.5 * t / (beats * beat)) *
                              std::min(1.0, (count - i) / (0.02 * sampleRate));
            double tone = std::sin(2 * M_PI * frequency * t) + 0.3 * std::sin(4 * M_PI * frequency * t) +
                          0.15 * std::sin(6 * M_PI * frequency * t);
            samples.push_back(frequency ? envelope * tone : 0.0);
        }
    }
    return samples;
}

// Adds b into a at the given level, lengthening a where b is longer.
void mixInto(Samples& a, const Samples& b, double level, std::size_t offset = 0)
{
    if (a.size() < offset + b.size())
        a.resize(offset + b.size(), 0.0);
    for (std::size_t i = 0; i < b.size(); ++i)
        a[offset + i] += level * b[i];
}

// A 16-bit mono PCM wave; amplitude scales the samples to the 16-bit range.
Bytes waveFile(const Samples& samples, double amplitude)
{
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
    for (double s : samples) {
        double v = std::max(-32767.0, std::min(32767.0, amplitude * s));
        put16(wave, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }
    return wave;
}

Bytes synthesize(const Notes& notes, int beatsPerMinute)
{
    return waveFile(voice(notes, beatsPerMinute), 9000.0);
}

// A tune line: file, beats per minute, notes; an optional "|" starts a
// second, softer voice (the bass) under the first.
struct Tune {
    std::string file;
    int beatsPerMinute = 0;
    Notes melody, bass;
};

Tune parseTune(const std::string& line)
{
    Tune tune;
    std::istringstream in(line);
    std::string item;
    in >> tune.file >> tune.beatsPerMinute;
    Notes* target = &tune.melody;
    while (in >> item) {
        if (item == "|") {
            target = &tune.bass;
            continue;
        }
        std::size_t colon = item.find(':');
        if (colon == std::string::npos)
            fail("note without length: " + item);
        target->emplace_back(item.substr(0, colon), std::atof(item.c_str() + colon + 1));
    }
    if (tune.file.empty() || tune.beatsPerMinute <= 0 || tune.melody.empty())
        fail("bad tune line: " + line);
    return tune;
}

Bytes renderTune(const Tune& tune)
{
    if (tune.bass.empty())
        return synthesize(tune.melody, tune.beatsPerMinute);
    Samples mixed = voice(tune.melody, tune.beatsPerMinute);
    mixInto(mixed, voice(tune.bass, tune.beatsPerMinute), 0.45);
    return waveFile(mixed, 7500.0);
}

// Every tune line of a file, each into its own wave in folder.
void writeTunes(const std::string& tunes, const std::string& folder)
{
    for (const std::string& line : lines(readText(tunes))) {
        if (line.empty() || line[0] == '#')
            continue;
        Tune tune = parseTune(line);
        writeBytes(folder + "/" + tune.file, renderTune(tune));
    }
}

// ---- Sound effects: short synthesized sounds, each a sum of parts.

// A tone gliding from f0 to f1 with harmonics; decay is the tail's rate.
Samples glide(double f0, double f1, double seconds, double decay, double harmonics = 0.3)
{
    Samples s(static_cast<std::size_t>(seconds * sampleRate));
    double phase = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / sampleRate;
        double f = f0 + (f1 - f0) * t / seconds;
        phase += 2 * M_PI * f / sampleRate;
        double envelope = std::min(1.0, t / 0.004) * std::exp(-decay * t) * std::min(1.0, (s.size() - i) / 80.0);
        s[i] = envelope * (std::sin(phase) + harmonics * std::sin(2 * phase) + 0.5 * harmonics * std::sin(3 * phase));
    }
    return s;
}

// Filtered noise: smoothing 0..1 (higher is darker), with a decaying tail.
Samples rumble(double seconds, double smoothing, double decay, unsigned seed)
{
    Samples s(static_cast<std::size_t>(seconds * sampleRate));
    unsigned state = seed;
    double low = 0, lower = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        state = state * 1103515245u + 12345u;
        double white = ((state >> 8) & 0xFFFF) / 32768.0 - 1.0;
        low += (1 - smoothing) * (white - low);
        lower += (1 - smoothing) * (low - lower);
        double t = static_cast<double>(i) / sampleRate;
        double envelope = std::min(1.0, t / 0.003) * std::exp(-decay * t) * std::min(1.0, (s.size() - i) / 200.0);
        s[i] = 3.0 * envelope * lower;
    }
    return s;
}

// Notes one after another, each step seconds apart, ringing like a bell.
Samples arpeggio(const std::vector<std::string>& notes, double step, double ring)
{
    Samples s;
    for (std::size_t n = 0; n < notes.size(); ++n) {
        double f = noteFrequency(notes[n]);
        mixInto(s, glide(f, f, ring, 6.0 / ring, 0.2), 0.7, static_cast<std::size_t>(n * step * sampleRate));
    }
    return s;
}

Samples sequence(std::initializer_list<std::pair<Samples, double>> parts)
{
    Samples s;
    for (const auto& [part, at] : parts)
        mixInto(s, part, 1.0, static_cast<std::size_t>(at * sampleRate));
    return s;
}

struct Effect {
    const char* file;
    Samples (*make)();
};

const Effect effects[] = {
    // General effects: movement, launches, hits, dialog clicks.
    {"dsse00.wav", [] { return sequence({{glide(220, 180, 0.12, 20), 0}, {glide(260, 200, 0.12, 20), 0.14}}); }},
    {"dsse01.wav", [] { return sequence({{rumble(0.6, 0.85, 5, 11), 0}, {glide(300, 900, 0.5, 4, 0.1), 0}}); }},
    {"dsse02.wav", [] { return sequence({{glide(880, 880, 0.08, 30), 0}, {glide(1320, 1320, 0.1, 25), 0.07}}); }},
    {"dsse03.wav", [] { return glide(1200, 300, 0.35, 6, 0.15); }},
    {"dsse04.wav", [] { return sequence({{rumble(0.25, 0.6, 14, 23), 0}, {glide(160, 90, 0.2, 12), 0}}); }},
    {"dsse05.wav", [] { return glide(660, 660, 0.06, 40, 0.1); }},
    {"dsse06.wav", [] { return sequence({{glide(520, 780, 0.15, 10), 0}, {glide(780, 1040, 0.2, 8), 0.12}}); }},
    {"dsse07.wav", [] { return rumble(0.45, 0.3, 7, 37); }},
    {"dsse08.wav", [] { return sequence({{glide(440, 440, 0.1, 18), 0}, {glide(330, 330, 0.16, 12), 0.11}}); }},
    {"dsse09.wav", [] { return arpeggio({"C5", "G5"}, 0.09, 0.3); }},
    // Explosions: bombing, destruction, the large weapons.
    {"exp0.wav", [] { return sequence({{rumble(0.7, 0.9, 5, 41), 0}, {glide(90, 40, 0.5, 6, 0.5), 0}}); }},
    {"exp1.wav", [] { return sequence({{rumble(0.9, 0.93, 4, 43), 0}, {rumble(0.5, 0.8, 7, 47), 0.12}}); }},
    {"exp2.wav", [] { return sequence({{rumble(1.2, 0.95, 3, 53), 0}, {glide(70, 30, 1.0, 3, 0.6), 0}}); }},
    {"button.wav", [] { return sequence({{glide(1500, 1500, 0.03, 80, 0.1), 0}, {rumble(0.02, 0.2, 150, 59), 0}}); }},
    {"chime00.wav", [] { return arpeggio({"E5", "C5", "D5", "G4"}, 0.28, 0.9); }},
    {"call00.wav", [] { return arpeggio({"G4", "C5", "E5", "G5"}, 0.1, 0.5); }},
    {"alert00.wav", [] {
         return sequence({{glide(880, 880, 0.15, 4), 0}, {glide(660, 660, 0.15, 4), 0.18},
                          {glide(880, 880, 0.15, 4), 0.36}, {glide(660, 660, 0.15, 4), 0.54}});
     }},
    {"Lvup.wav", [] { return arpeggio({"C5", "E5", "G5", "C6"}, 0.07, 0.45); }},
    {"Lvdown.wav", [] { return arpeggio({"G5", "E5", "C5", "G4"}, 0.09, 0.45); }},
};

// The effects and the music pieces of the wave folder.
void writeSounds(const std::string& music, const std::string& folder, const std::string& stamp)
{
    // Every effect peaks at the same level, so none startles next to another.
    for (const Effect& effect : effects) {
        Samples samples = effect.make();
        double peak = 0;
        for (double s : samples)
            peak = std::max(peak, std::abs(s));
        if (peak == 0)
            fail(std::string("silent effect ") + effect.file);
        writeBytes(folder + "/" + effect.file, waveFile(samples, 13000.0 / peak));
    }
    writeTunes(music, folder);
    writeBytes(stamp, Bytes{});
}

void writeWaves(const std::string& tunes, const std::string& folder, const std::string& stamp)
{
    writeTunes(tunes, folder);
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
        else if (args.size() == 4 && args[0] == "sounds")
            writeSounds(args[1], args[2], args[3]);
        else
            fail("usage: datagen crlf|production|unitdata|waves|sounds ...");
    } catch (const std::exception& e) {
        std::cerr << "datagen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
