/*
 * Reads a line-based UTF-8 map source into the records of a scenario and hands them to a
 * VNQCScenarioBuilder. parse() goes through the text once: statement() fills header, texts,
 * countries and troops, and after a grid statement the following lines go to grid() instead.
 * Statements that refer to places or troops wait in placed_ until finishHexes() has completed the
 * hexes, and the pictures, which may be painted from the finished map, come last. build() changes
 * nothing and copies the result into sections, so it belongs after parse(). Errors leave as a
 * VNQCMapSourceError, mostly through fail(), which adds the line number.
 */
#include "tools/mapwriter/mapsource.h"

#include "framework/error.h"
#include "framework/file.h"
#include "game/data/facility.h"
#include "game/data/hexgrid.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>

using namespace Scenario;

namespace {

// Runs of blanks and tabs count as one separator, so no word is empty, and a blank line gives an
// empty list, which parse() skips. The blanks between words are lost here; texts that must keep
// them are cut from the line itself.
std::vector<std::string> splitWords(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// "key=value" words after the fixed ones.
std::string option(const std::vector<std::string>& words, const std::string& key, const std::string& fallback)
{
    // The match must start at the first character, so "cap=9" does not answer for a key "ap". The
    // first match wins over later duplicates, and "allies=" gives the empty text, not the
    // fallback.
    for (const std::string& w : words)
        if (w.rfind(key + "=", 0) == 0) return w.substr(key.size() + 1);
    return fallback;
}

// Sets one bit per number of a comma list: "0,2,5" gives 1 + 4 + 32 = 37. Empty items are skipped
// and an empty list gives 0.
uint8_t maskOf(const std::string& list)
{
    uint8_t mask = 0;
    std::istringstream in(list);
    for (std::string n; std::getline(in, n, ',');)
        if (!n.empty()) mask |= static_cast<uint8_t>(1u << (std::stoi(n) & 7));
    return mask;
}

// Text beyond size - 1 bytes is cut without an error, so the last byte stays zero as terminator.
// Fields where a cut must be reported go through checkedText in placedStatement() instead.
void copyText(char* field, size_t size, const std::string& sjis)
{
    std::memset(field, 0, size);
    std::memcpy(field, sjis.data(), std::min(sjis.size(), size - 1));
}

}  // namespace

// Converts by way of UTF-16, calling each Windows function twice: once without a buffer to learn
// the length, once to fill it. A character that code page 932 lacks is replaced by a substitute
// and raises no error.
std::string utf8ToShiftJis(const std::string& text)
{
    // The Windows call fails for a length of zero, so without this an empty text would be reported
    // as not being UTF-8.
    if (text.empty()) return {};
    // The flag makes a malformed byte sequence return 0 instead of being replaced. With the length
    // given explicitly, the count includes no terminator.
    const int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0);
    if (wide <= 0) throw VNQCMapSourceError("UTF-8 ではない文字列");
    std::wstring w(static_cast<size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), w.data(), wide);
    const int bytes = WideCharToMultiByte(932, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(932, 0, w.data(), wide, out.data(), bytes, nullptr, nullptr);
    return out;
}

// Does not return, and callers depend on that: hexRef() and nearestEnterable() end in it without a
// return value. The number is that of the line being handled, counted from 1.
void VNQCMapSource::fail(const std::string& why) const
{
    throw VNQCMapSourceError("line " + std::to_string(lineNumber_) + ": " + why);
}

// Expects the name in the game's code page, not in UTF-8. The comparison stops at the field size,
// so a table name that fills its field without a terminator still matches; the first match wins
// and -1 means none.
int VNQCMapSource::terrainByName(const std::string& sjisName) const
{
    const auto& table = master_.terrain();
    for (size_t i = 0; i < table.size(); ++i)
        if (std::strncmp(table[i].name, sjisName.c_str(), terrainNameSize) == 0) return static_cast<int>(i);
    return -1;
}

// Expects a fresh object: only the line count is reset here, while troops, queued statements and
// the other tables add to what is already there.
void VNQCMapSource::parse(const std::string& utf8Text)
{
    std::istringstream in(utf8Text);
    lineNumber_ = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber_;
        // getline removes the line feed only; the carriage return of a CRLF file would make each
        // grid row one character too wide.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A grid row is taken raw, before comments are cut and words split. A blank line, a
        // trailing space or a comment inside a grid therefore fails the width check.
        if (gridKind_ >= 0) {
            grid(gridKind_, line);
            continue;
        }
        // A comment may begin anywhere outside a grid, even in the middle of a text, so a text
        // cannot contain this character.
        const size_t hash = line.find('#');
        const std::string code = hash == std::string::npos ? line : line.substr(0, hash);
        const std::vector<std::string> words = splitWords(code);
        if (!words.empty()) statement(words, code);
    }
    // gridKind_ goes back to -1 only with the last row, so a value left here means that rows are
    // missing.
    if (gridKind_ >= 0) fail("grid ends early");
    if (header_.width == 0) fail("no size");
    // Completes the terrain graphics, owners, road masks and river shapes. It must come after the
    // last grid, because roads and rivers depend on the neighbours, and before the pictures, which
    // read the road masks.
    finishHexes();
    for (const Pending& p : placed_) {
        // Puts back the line the statement stood on, so that an error found this late still points
        // to it. The queue keeps source order, which lets a later line refer to a troop that an
        // earlier one placed.
        lineNumber_ = p.lineNumber;
        placedStatement(p);
    }
    // Index 0 is the briefing and 1 the news. A picture asked for without a name is drawn from the
    // map, for the news in aged tones.
    for (int k = 0; k < 2; ++k)
        if (pictureWanted_[k])
            (k ? newsPicture_ : briefingPicture_) = pictureNames_[k].empty() ? drawnMap(k == 1) : picture(pictureNames_[k]);
    if (visualWanted_) visualPicture_ = visualName_.empty() ? paintedMap() : picture(visualName_);
}

// The returned function keeps its own copy of the folder, so it can be called after the argument
// is gone.
VNQCPictureReader pictureFolderReader(const std::string& folder)
{
    return [folder](const std::string& name) {
        std::vector<uint8_t> file;
        try {
            file = readWholeFile(folder + "\\" + name + ".bmp");
        } catch (ktCError* e) {
            // The framework throws its errors as pointers, so the handler that ends one must
            // delete it. The replacement error is the type that picture() catches to add the line
            // number.
            delete e;
            throw VNQCMapSourceError("no picture " + name + " in " + folder);
        }
        // A BMP file: the 14-byte file header, then the packed bitmap.
        if (file.size() < 14 + sizeof(BITMAPINFOHEADER) || file[0] != 'B' || file[1] != 'M')
            throw VNQCMapSourceError("picture " + name + " is not a BMP file");
        // What remains starts at the BITMAPINFOHEADER, the form in which picture() checks it and
        // the scenario stores it. The size test above guarantees that the 14 skipped bytes and a
        // whole header are there.
        return std::vector<uint8_t>(file.begin() + 14, file.end());
    };
}

// Checks a picture before it is stored: uncompressed, bottom up, with the plain 40-byte header and
// at least as many bytes as its size calls for. Surplus bytes at the end are accepted and kept.
std::vector<uint8_t> VNQCMapSource::picture(const std::string& name) const
{
    // The reader is an empty function when the program was started without a picture folder, and
    // calling it would throw a different error.
    if (!pictures_) fail("no picture folder for picture " + name);
    std::vector<uint8_t> bytes;
    try {
        bytes = pictures_(name);
    } catch (const VNQCMapSourceError& e) {
        // Throws the reader's message again with the line number in front, which the reader does
        // not know.
        fail(e.what());
    }
    BITMAPINFOHEADER info{};
    if (bytes.size() < sizeof info) fail("picture " + name + " is too short");
    std::memcpy(&info, bytes.data(), sizeof info);
    // Bitmap rows are padded to whole groups of 4 bytes: 10 pixels of 24 bits are 240 bits, (240 +
    // 31) / 32 = 8 groups, 32 bytes. The max keeps a negative width from turning into a huge
    // unsigned number before the test below refuses it.
    const size_t stride = (static_cast<size_t>(std::max<LONG>(info.biWidth, 0)) * info.biBitCount + 31) / 32 * 4;
    // A colour count of 0 means the full palette for the depth: at 8 bits 256 entries of 4 bytes,
    // 1024 in all. Above 8 bits no palette is counted.
    const size_t palette = info.biBitCount <= 8 ? (info.biClrUsed ? info.biClrUsed : 1u << info.biBitCount) * 4 : 0;
    // The exact header size refuses the longer header variants, and the height test refuses
    // top-down bitmaps, which carry a negative height.
    if (info.biSize != sizeof info || info.biWidth <= 0 || info.biHeight <= 0 || info.biCompression != BI_RGB ||
        bytes.size() < sizeof info + palette + stride * static_cast<size_t>(info.biHeight))
        fail("picture " + name + " is not a packed bitmap the game can show");
    return bytes;
}

// Stores a picture the first time a table names it and returns its key; later uses in the same
// table share that key and the data. Each table counts for itself, so a picture named by an event
// and by a hex is stored in both.
template <typename Record>
int32_t VNQCMapSource::pictureKey(Table<Record>& table, const std::string& name)
{
    // Key 0 stands for no picture, which is why the keys below start at 1.
    if (name == "-") return 0;
    const auto known = table.keys.find(name);
    if (known != table.keys.end()) return known->second;
    // Throws before the table is touched, so a bad picture leaves no half entry.
    const std::vector<uint8_t> bytes = picture(name);
    const int32_t key = static_cast<int32_t>(table.index.size()) + 1;
    // Index entries and picture data are appended in the same order and must stay in step.
    table.index.push_back({key, static_cast<uint32_t>(bytes.size()), 0});
    table.blobs.insert(table.blobs.end(), bytes.begin(), bytes.end());
    table.keys[name] = key;
    return key;
}

// Returns the text from word number first to the end, taken from the line so that the blanks
// inside it survive, converted to the game's code page. Too few words give an empty text, which
// callers use for optional names and bodies.
std::string VNQCMapSource::restOfLine(const std::vector<std::string>& w, size_t first, const std::string& line) const
{
    if (w.size() <= first) return {};
    // Past the words before, so a word repeated in the text is found where it stands.
    size_t at = 0;
    // In "hexpicture 3,4 a plain a hill" with first = 4 the search moves past "plain" and finds
    // the second "a". A search from the start would stop at the picture name and return "a plain a
    // hill".
    for (size_t i = 0; i < first; ++i) at = line.find(w[i], at) + w[i].size();
    std::string body = line.substr(line.find(w[first], at));
    while (!body.empty() && (body.back() == ' ' || body.back() == '\t')) body.pop_back();
    // Turns a written backslash and n into a line break. This has to happen before the conversion,
    // because in code page 932 the second byte of a character can equal a backslash. The
    // replacement holds no backslash, so the loop ends.
    for (size_t p; (p = body.find("\\n")) != std::string::npos;) body.replace(p, 2, "\r\n");
    return utf8ToShiftJis(body);
}

// Accepts "col,row" or a place by kind: "city:0:2" is the second city in the territory of country
// 0, "capital:1" the first capital of country 1 and "bridge:3" the third bridge. The place forms
// search the terrain, so the hexes must be filled in, one reason why such statements are queued.
HexPoint VNQCMapSource::hexRef(const std::string& word) const
{
    const int w = header_.width, h = header_.height;
    const size_t comma = word.find(',');
    if (comma != std::string::npos) {
        // A part that is not a number leaves -1 behind, and the range test below then reports it
        // like any hex outside the map.
        int col = -1, row = -1;
        try {
            col = std::stoi(word.substr(0, comma));
            row = std::stoi(word.substr(comma + 1));
        } catch (...) {
        }
        if (col < 0 || row < 0 || col >= w || row >= h) fail("hex off the map: " + word);
        return {col, row};
    }
    std::vector<std::string> parts;
    std::istringstream in(word);
    for (std::string part; std::getline(in, part, ':');) parts.push_back(part);
    if (parts.empty()) fail("not a hex: " + word);
    struct Place {
        const char* word;
        const char* terrain;  // in the game's code page
    };
    // The literals are compiled to the game's code page already.
    static const Place places[] = {{"capital", "首都"}, {"city", "都市"},       {"town", "町"},   {"port", "港"},
                                   {"airport", "空港"}, {"factory", "工場"}, {"bridge", "橋"}};
    const auto place = std::find_if(std::begin(places), std::end(places), [&](const Place& p) { return parts[0] == p.word; });
    if (place == std::end(places)) fail("not a hex: " + word);
    // A bridge has no country part, so its count stands one place earlier in the word.
    const bool owned = parts[0] != "bridge";
    int country = -1, nth = 1;
    try {
        // at() throws when the country is missing, so "city" alone ends in the same error as a
        // country that is not a number.
        if (owned) country = std::stoi(parts.at(1));
        if (parts.size() > (owned ? 2u : 1u)) nth = std::stoi(parts[owned ? 2 : 1]);
    } catch (...) {
        fail("not a hex: " + word);
    }
    const int terrain = terrainByName(place->terrain);
    // Counts row by row from the top left, starting at 1. A count of 0 or less matches nothing and
    // ends in the error after the loop.
    for (int i = 0, seen = 0; i < w * h; ++i) {
        const ScenarioHexRecord& r = hexes_[static_cast<size_t>(i)];
        // Territory is stored as country + 1 with 0 for nobody's land, so country 0 is looked for
        // as 1.
        if (r.terrainType != terrain || (owned && r.territory != country + 1)) continue;
        if (++seen == nth) return {i % w, i / w};
    }
    fail("the map has no " + word);
}

// Accepts "list:index", "list:-n" counted from the end, and "list:t301" for the first troop of
// unit type 301. Only troops added so far are seen: those of all troop and generate statements,
// and those placed by earlier queued lines.
std::pair<int, int> VNQCMapSource::troopRef(const std::string& word) const
{
    const size_t colon = word.find(':');
    int list = -1, index = -1;
    try {
        list = std::stoi(word.substr(0, colon));
        // Without a colon this is empty, so the number conversion below throws and the reference
        // is refused.
        const std::string which = colon == std::string::npos ? "" : word.substr(colon + 1);
        if (!which.empty() && which[0] == 't') {
            const int type = std::stoi(which.substr(1));
            if (list >= 0 && list <= 8)
                for (size_t i = 0; i < troops_[list].size() && index < 0; ++i)
                    if (troops_[list][i].unitTypeId == type) index = static_cast<int>(i);
        } else {
            // Negative: counted back from the last troop of the list so far.
            index = std::stoi(which);
            // In a list of 5 troops, -1 becomes 4, the last one. -6 becomes -1 and is refused
            // below.
            if (index < 0 && list >= 0 && list <= 8) index += static_cast<int>(troops_[list].size());
        }
    } catch (...) {
        index = -1;
    }
    // After this check the pair can be used directly as subscripts, as placedStatement() does.
    if (list < 0 || list > 8 || index < 0 || index >= static_cast<int>(troops_[list].size()))
        fail("no such troop: " + word);
    return {list, index};
}

// The hex nearest to from that the type can enter and no troop holds.
HexPoint VNQCMapSource::nearestEnterable(HexPoint from, int unitTypeId) const
{
    const UnitTypeRecord* type = master_.unitType(unitTypeId);
    if (!type) fail("unknown unit type " + std::to_string(unitTypeId));
    const int w = header_.width, h = header_.height;
    // Marks the hexes of the troops of all nine lists, not only the one being added to, so a new
    // troop lands on no hex already taken.
    std::vector<char> held(static_cast<size_t>(w) * h, 0);
    for (const auto& list : troops_)
        for (const TroopRecord& t : list) held[static_cast<size_t>(t.row) * w + t.col] = 1;
    std::vector<char> seen(held.size(), 0);
    // A search in widening rings: the list is queue and record in one, growing while it is walked,
    // so hexes come up in order of their distance in steps. The starting hex is tried first; at
    // equal distance the order of directions decides.
    std::vector<int> ring{from.row * w + from.col};
    seen[ring[0]] = 1;
    for (size_t at = 0; at < ring.size(); ++at) {
        const int i = ring[at];
        const ScenarioHexRecord& r = hexes_[static_cast<size_t>(i)];
        // A move cost above 0 means that the movement type can enter the terrain. An unsuitable
        // hex is passed over but still searched from, so the search crosses water or held hexes to
        // reach ground beyond.
        if (!held[i] && master_.terrain().at(r.terrainType).moveCost[type->movementType] > 0) return {i % w, i / w};
        for (int d = 0; d < 6; ++d) {
            HexPoint n;
            hexNeighbour(n, i % w, i / w, d, w, h);
            if (n.col >= 0 && !seen[n.row * w + n.col]) {
                // Marked when queued, not when visited; otherwise a hex could enter the list once
                // for each neighbour.
                seen[n.row * w + n.col] = 1;
                ring.push_back(n.row * w + n.col);
            }
        }
    }
    // Reached only when the search has covered every connected hex without finding a free one.
    fail("no hex the unit type can enter");
}

// Carries out one queued statement after the whole source is read. Its words are the ones
// statement() saw, and parse() has already set the line number for errors.
void VNQCMapSource::placedStatement(const Pending& p)
{
    const std::vector<std::string>& w = p.words;
    const std::string& what = w[0];
    auto need = [&](size_t n) {
        if (w.size() < n) fail(what + ": too few words");
    };
    // Refuses a text that would leave no room for a terminating zero. The records start out
    // zeroed, so copying just the text leaves the rest of the field empty.
    auto checkedText = [&](const std::string& sjis, size_t size, const char* field) {
        if (sjis.size() >= size) fail(std::string(field) + " longer than " + std::to_string(size - 1) + " bytes");
        return sjis;
    };
    if (what == "event") {
        need(5);
        ScenarioEvent e{};
        // Marks troop and hex as not given; each kind of event below fills in only what it refers
        // to.
        e.side = -1;
        e.troopIndex = -1;
        e.col = e.row = 0xFF;
        static const char* kinds[] = {"destroyed", "delivered", "captured", "demolished", "arrival"};
        const auto kind = std::find(std::begin(kinds), std::end(kinds), w[1]);
        if (kind == std::end(kinds)) fail("event: destroyed, delivered, captured, demolished or arrival");
        // The position in the list is stored as the event kind, so the order of the words must
        // follow the values of ScenarioEvent.
        const int k = static_cast<int>(kind - std::begin(kinds));
        // The first two kinds name a troop, the next two a hex, and the last a troop list with an
        // arrival turn.
        if (k <= 1) {
            const auto [list, index] = troopRef(w[2]);
            e.side = list;
            e.troopIndex = index;
        } else if (k <= 3) {
            const HexPoint at = hexRef(w[2]);
            e.col = static_cast<uint8_t>(at.col);
            e.row = static_cast<uint8_t>(at.row);
        } else {
            const size_t comma = w[2].find(',');
            int list = -1, turn = 0;
            try {
                list = std::stoi(w[2].substr(0, comma));
                turn = std::stoi(w[2].substr(comma + 1));
            } catch (...) {
            }
            if (comma == std::string::npos || list < 0 || list > 8 || turn < 2) fail("arrival: list,turn from turn 2");
            e.side = list;
            // The key is the turn plus one: turn 3 is stored as 4. No key is 0, so it differs from
            // the zero the other kinds leave here.
            e.arrivalKey = turn + 1;
        }
        // An arrival has no kind of its own. It is stored as a destroyed event whose arrival key
        // is set and whose troop index stays -1.
        e.kind = static_cast<uint8_t>(k == 4 ? ScenarioEvent::TroopDestroyed : k);
        // The title is a single word, because the text begins at the word after it. The text
        // itself may be missing, since five words are enough.
        const std::string title = checkedText(utf8ToShiftJis(w[4]), sizeof e.title, "event title");
        std::memcpy(e.title, title.data(), title.size());
        const std::string body = checkedText(restOfLine(w, 5, p.line), sizeof e.body, "event text");
        std::memcpy(e.body, body.data(), body.size());
        e.pictureKey = pictureKey(events_, w[3]);
        if (events_.records.size() >= static_cast<size_t>(kPictureTableSize)) fail("more than 1,000 events");
        events_.records.push_back(e);
    } else if (what == "hexpicture") {
        need(5);
        ScenarioHexPicture r{};
        const HexPoint at = hexRef(w[1]);
        r.col = static_cast<uint8_t>(at.col);
        r.row = static_cast<uint8_t>(at.row);
        if (w[3] != "objective" && w[3] != "plain") fail("hexpicture: objective or plain");
        // The caption is everything after this word, and at least one word of it is required.
        r.objective = w[3] == "objective";
        const std::string caption = checkedText(restOfLine(w, 4, p.line), sizeof r.caption, "caption");
        std::memcpy(r.caption, caption.data(), caption.size());
        r.pictureKey = pictureKey(hexPictures_, w[2]);
        if (hexPictures_.records.size() >= static_cast<size_t>(kPictureTableSize)) fail("more than 1,000 hex pictures");
        hexPictures_.records.push_back(r);
    } else if (what == "newspicture") {
        need(4);
        if (w[1] != "briefing" && w[1] != "news") fail("newspicture: briefing or news");
        NewsPicture r{};
        r.kind = w[1] == "news" ? NewsPicture::NewsPage : NewsPicture::BriefingPage;
        try {
            r.pageKey = std::stoi(w[2]);
        } catch (...) {
            fail("newspicture: not a page number: " + w[2]);
        }
        // The dash would give key 0, no picture, and a record here has no purpose but its picture.
        if (w[3] == "-") fail("newspicture needs a picture");
        r.pictureKey = pictureKey(newsPictures_, w[3]);
        if (newsPictures_.records.size() >= static_cast<size_t>(kNewsPictureCount)) fail("more than 16 news pictures");
        newsPictures_.records.push_back(r);
    } else if (what == "reinforce" || what == "place") {
        // "place" is a troop in use from the start: a reinforce of turn 1.
        const size_t shift = what == "place" ? 1 : 0;
        // "place" has no turn word, so every later word stands one position earlier: the hex is
        // word 4 in "reinforce 3 0 301 10,12" and word 3 in "place 0 301 10,12".
        need(5 - shift);
        int turn = 1, list = -1, id = 0;
        try {
            if (!shift) turn = std::stoi(w[1]);
            list = std::stoi(w[2 - shift]);
            id = std::stoi(w[3 - shift]);
        } catch (...) {
            fail(what + ": [<turn>] <list> <unit-type id> <hex> [name]");
        }
        // The turn is later split over two bytes, which sets the upper limit.
        if (!shift && (turn < 2 || turn > 0xFFFF)) fail("reinforce: arrival turn from 2");
        if (list < 0 || list > 8) fail("troop list outside 0-8");
        // The named hex is only a wish: if it is held or closed to the unit type, the nearest open
        // one is taken. Several troops sent to the same town therefore spread out around it in
        // source order.
        const HexPoint at = nearestEnterable(hexRef(w[4 - shift]), id);
        addTroop(list, id, at.col, at.row, restOfLine(w, 5 - shift, p.line));
        TroopRecord& t = troops_[list].back();
        // Replaces the 1 set by addTroop() with the low byte of the arrival turn, the high byte
        // going next door. Turn 300 becomes 44 and 1, since 256 + 44 = 300; turn 256 has a zero
        // here, so the two bytes must be read together.
        t.used = static_cast<uint8_t>(turn & 0xFF);
        t.carryOverHigh = static_cast<uint8_t>(turn >> 8);
    } else if (what == "keytroop") {
        need(2);
        const auto [list, index] = troopRef(w[1]);
        // Added to the marks rather than assigned, so that a troop can be a key troop and a
        // transport at once, whichever line comes first.
        troops_[list][static_cast<size_t>(index)].victoryMarks |= VictoryMarkKeyTroop;
    } else if (what == "transport") {
        need(3);
        const auto [list, index] = troopRef(w[1]);
        const HexPoint goal = hexRef(w[2]);
        TroopRecord& t = troops_[list][static_cast<size_t>(index)];
        // The goal hex has meaning only together with this mark, so the three fields are set as
        // one.
        t.victoryMarks |= VictoryMarkTransport;
        t.goalCol = static_cast<uint8_t>(goal.col);
        t.goalRow = static_cast<uint8_t>(goal.row);
    }
}

// A hex's colour in the writer's pictures (0xRRGGBB), by its terrain kind.
uint32_t VNQCMapSource::terrainColour(const ScenarioHexRecord& r) const
{
    const TerrainRecord& t = master_.terrain().at(r.terrainType);
    switch (t.category) {
    case TerrainSea: return r.terrainType == terrainByName("沿岸") ? 0x3c64be : 0x14288c;
    case TerrainRiver: case TerrainDeepRiver: return 0x288cff;
    case TerrainFrozenRiver: return 0xaadcff;
    case TerrainSnowField: return 0xf4f4fa;
    case TerrainWasteland: return 0xaa8c64;
    default: break;
    }
    // Relies on the order of the categories: TerrainBuilding and everything after it count as
    // facilities, the capital red and the others orange.
    if (t.category >= TerrainBuilding) return t.category == TerrainCapital ? 0xe01010 : 0xf07800;
    static const uint32_t basic[] = {0x000000, 0x96c85a, 0x78be50, 0x1e6e28, 0x0a501e, 0xa09650, 0x786446,
                                     0xf0f0f0, 0xaa8c64, 0xe6c878, 0x508c78, 0xfafaff, 0xc8dc50, 0x8c8c8c};
    if (r.terrainType < std::size(basic)) return basic[r.terrainType];
    return 0xb4aa82;
}

// The visual map as the writer paints it: an 8-bit packed bitmap for hexes
// of 48 pixels (rows 36 pixels apart, odd rows half a hex to the right),
// each pixel the colour of the nearest hex centre with a brush grain, the
// roads as ochre strokes between the centres of the hexes they join.
std::vector<uint8_t> VNQCMapSource::paintedMap() const
{
    constexpr int d = 48, rowStep = 36;
    const int w = header_.width, h = header_.height;
    // Half a hex is added to the width for the shifted odd rows. Rows overlap, so the height is 36
    // a row plus 12 for the last: a map of 10 by 10 hexes gives 504 by 372 pixels.
    const int pw = d * w + d / 2, ph = rowStep * h + d - rowStep, stride = (pw + 3) & ~3;
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = pw;
    info.biHeight = ph;
    info.biPlanes = 1;
    info.biBitCount = 8;
    info.biClrUsed = 256;
    info.biSizeImage = static_cast<DWORD>(stride * ph);
    constexpr size_t kPalette = 256 * 4;
    // Zero filled, so the palette entries from 216 up, which the cube does not use, stay black.
    std::vector<uint8_t> out(sizeof info + kPalette + static_cast<size_t>(stride) * ph, 0);
    std::memcpy(out.data(), &info, sizeof info);
    // A 6 x 6 x 6 colour cube; a colour takes its nearest entry.
    uint8_t* palette = out.data() + sizeof info;
    // Entry number is 36 * red + 6 * green + blue with levels 0 to 5, stored in the order blue,
    // green, red and an unused byte. entry() below must use the same formula.
    for (int i = 0; i < 216; ++i) {
        palette[4 * i + 0] = static_cast<uint8_t>(51 * (i % 6));
        palette[4 * i + 1] = static_cast<uint8_t>(51 * (i / 6 % 6));
        palette[4 * i + 2] = static_cast<uint8_t>(51 * (i / 36));
    }
    auto entry = [](int r, int g, int b) {
        // Rounds to the nearest multiple of 51. For the road colour 170, 120, 60 the levels are 3,
        // 2 and 1, so the entry is 3 * 36 + 2 * 6 + 1 = 121.
        auto level = [](int v) { return std::clamp((v + 25) / 51, 0, 5); };
        return static_cast<uint8_t>(level(r) * 36 + level(g) * 6 + level(b));
    };
    // Column 2 of row 1 lies at x = 96 + 24 + 24 = 144 and y = 36 + 24 = 60, counted from the top.
    auto centre = [&](int col, int row) {
        return std::pair<int, int>{d * col + d / 2 + (row & 1 ? d / 2 : 0), rowStep * row + d / 2};
    };
    uint8_t* pixels = out.data() + sizeof info + kPalette;
    for (int y = 0; y < ph; ++y) {
        // A first guess of the row: y = 60 gives (60 - 24 + 18) / 36 = 1. The loops then measure
        // the rows and columns beside the guess as well, at most nine centres, instead of the
        // whole map.
        const int nearRow = std::clamp((y - d / 2 + rowStep / 2) / rowStep, 0, h - 1);
        for (int x = 0; x < pw; ++x) {
            int best = -1, bestDistance = 0;
            for (int row = std::max(0, nearRow - 1); row <= std::min(h - 1, nearRow + 1); ++row) {
                const int nearCol = std::clamp((x - (row & 1 ? d / 2 : 0)) / d, 0, w - 1);
                for (int col = std::max(0, nearCol - 1); col <= std::min(w - 1, nearCol + 1); ++col) {
                    const auto [cx, cy] = centre(col, row);
                    const int distance = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                    // On equal distance the centre found first is kept, so the border between two
                    // hexes comes out the same every time.
                    if (best < 0 || distance < bestDistance) best = row * w + col, bestDistance = distance;
                }
            }
            const uint32_t c = terrainColour(hexes_[static_cast<size_t>(best)]);
            // The grain: a small brightness change that repeats nowhere nearby.
            const uint32_t hash = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y / 2) * 19349663u);
            // Gives -20 to 20, added equally to the three colours. Halving y makes two pixel lines
            // share a value, and as no random generator is involved, the same map paints the same
            // picture.
            const int grain = static_cast<int>(hash % 41) - 20;
            // A bitmap with a positive height stores its bottom line first, so the line is counted
            // from the end.
            pixels[static_cast<size_t>(ph - 1 - y) * stride + x] =
                entry(static_cast<int>(c >> 16 & 255) + grain, static_cast<int>(c >> 8 & 255) + grain,
                      static_cast<int>(c & 255) + grain);
        }
    }
    // Roads go on in a second pass, after every pixel has its ground colour; in one pass the next
    // hex would paint over them.
    const uint8_t road = entry(170, 120, 60);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const ScenarioHexRecord& r = hexes_[static_cast<size_t>(row) * w + col];
            for (int dir = 0; dir < 6; ++dir) {
                if (!(r.roadMask >> dir & 1)) continue;
                HexPoint n;
                hexNeighbour(n, col, row, dir, w, h);
                if (n.col < 0) continue;
                const auto [x0, y0] = centre(col, row);
                const auto [x1, y1] = centre(n.col, n.row);
                // Half the way: the neighbour draws the other half.
                for (int step = 0; step <= 24; ++step) {
                    // Step 24 of 48 is the midpoint. The strokes meet because finishHexes() and
                    // setDirections() keep the road masks of two neighbours in agreement.
                    const int x = x0 + (x1 - x0) * step / 48, y = y0 + (y1 - y0) * step / 48;
                    // A round brush: the limit of 5 drops just the four corners of the 5 by 5
                    // square, where the sum is 8.
                    for (int dy = -2; dy <= 2; ++dy)
                        for (int dx = -2; dx <= 2; ++dx)
                            if (x + dx >= 0 && x + dx < pw && y + dy >= 0 && y + dy < ph && dx * dx + dy * dy <= 5)
                                pixels[static_cast<size_t>(ph - 1 - (y + dy)) * stride + x + dx] = road;
                }
            }
        }
    return out;
}

// The map as a packed 24-bit bitmap: a colour by terrain kind, roads dark,
// each hex a few pixels; the news picture in the faded tones of print.
std::vector<uint8_t> VNQCMapSource::drawnMap(bool aged) const
{
    const int w = header_.width, h = header_.height;
    // Aims at about 320 pixels for the longer side: 64 hexes give 5 pixels each, 20 hexes would
    // give 16 and are held to 12, and 256 hexes give 1.
    const int scale = std::clamp(320 / std::max(w, h), 1, 12);
    // With 64 columns of 5 pixels the width is 320 + 2 = 322, and a line of 966 bytes is padded to
    // 968. At scale 1 the half hex is 0, so odd rows are not shifted.
    const int pw = w * scale + scale / 2, ph = h * scale, stride = (pw * 3 + 3) & ~3;
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = pw;
    info.biHeight = ph;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biSizeImage = static_cast<DWORD>(stride * ph);
    std::vector<uint8_t> out(sizeof info + static_cast<size_t>(stride) * ph, 0);
    std::memcpy(out.data(), &info, sizeof info);
    auto colour = [&](const ScenarioHexRecord& r, int x, int y) -> uint32_t {
        // A road hex gets a cross through its middle whatever way the road runs. At scale 1 the
        // middle is the whole hex, which turns entirely dark.
        if ((r.roadMask && x == scale / 2) || (r.roadMask && y == scale / 2)) return 0x505050;
        return terrainColour(r);
    };
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const ScenarioHexRecord& r = hexes_[static_cast<size_t>(row) * w + col];
            const int left = col * scale + (row & 1 ? scale / 2 : 0);
            for (int y = 0; y < scale; ++y)
                for (int x = 0; x < scale; ++x) {
                    uint32_t c = colour(r, x, y);
                    if (aged) {
                        // Weights the colours 3, 6 and 1 out of 10, then tints the grey towards
                        // yellow: a grey of 100 becomes red 140, green 120, blue 100.
                        const int grey = ((c >> 16 & 255) * 3 + (c >> 8 & 255) * 6 + (c & 255)) / 10;
                        c = static_cast<uint32_t>(std::min(255, grey + 40)) << 16 |
                            static_cast<uint32_t>(std::min(255, grey + 20)) << 8 | static_cast<uint32_t>(grey);
                    }
                    // Rows run bottom up.
                    uint8_t* p = out.data() + sizeof info + static_cast<size_t>(ph - 1 - (row * scale + y)) * stride +
                                 static_cast<size_t>(left + x) * 3;
                    // Pixels of a 24-bit bitmap are stored blue first.
                    p[0] = static_cast<uint8_t>(c);
                    p[1] = static_cast<uint8_t>(c >> 8);
                    p[2] = static_cast<uint8_t>(c >> 16);
                }
        }
    return out;
}

// Carries out one statement at once or, if it depends on the finished map, queues it. The line
// comes with its comment removed but its blanks kept, for the texts.
void VNQCMapSource::statement(const std::vector<std::string>& w, const std::string& line)
{
    const std::string& what = w[0];
    auto need = [&](size_t n) {
        if (w.size() < n) fail(what + ": too few words");
    };
    // Checks that the word exists before reading it, so callers need no separate need() for
    // numbers.
    auto number = [&](size_t i) {
        need(i + 1);
        try {
            return std::stoi(w[i]);
        } catch (...) {
            fail(what + ": not a number: " + w[i]);
        }
    };
    if (what == "name") {
        need(2);
        copyText(header_.mapName, sizeof header_.mapName, utf8ToShiftJis(w[1]));
    } else if (what == "size") {
        const int width = number(1), height = number(2);
        if (width < 1 || width > kMaxMapSide || height < 1 || height > kMaxMapSide) fail("size outside 1-256");
        header_.width = static_cast<uint16_t>(width);
        header_.height = static_cast<uint16_t>(height);
        // Clears all terrain and roads, so size has to come before grids, generate and landscape;
        // a second size statement would drop what they made.
        hexes_.assign(static_cast<size_t>(width) * height, ScenarioHexRecord{});
        roads_.assign(hexes_.size(), '.');
    } else if (what == "turns") {
        header_.turnLimit = static_cast<uint16_t>(number(1));
    } else if (what == "daynight") {
        header_.setDayNightCycle(number(1));
        header_.nightSetting = static_cast<uint8_t>(number(2));
    } else if (what == "income") {
        header_.incomeOn = static_cast<uint8_t>(number(1));
        header_.incomeRate = static_cast<uint8_t>(number(2));
    } else if (what == "rule") {
        // A rule of the game switched on (or set to a value) for this map.
        const int n = number(1), value = w.size() > 2 ? number(2) : 1;
        if (n < 0 || n >= ruleCount) fail("rule outside 0-" + std::to_string(ruleCount - 1));
        if (value < 0 || value > 255) fail("rule value outside 0-255");
        // Byte 0 of the rules is not a rule and is left alone: rule 3 without a value sets byte 4
        // to 1.
        rules_[1 + n] = static_cast<uint8_t>(value);
    } else if (what == "difficulty") {
        // A value out of range is moved to the nearest allowed one here, unlike size or rule,
        // which refuse it.
        header_.difficulty = static_cast<uint8_t>(std::clamp(number(1), 0, 5));
    } else if (what == "text") {
        need(3);
        // The search starts behind the key, so a text that begins with the key word itself is
        // still found in its own place.
        const size_t at = line.find(w[2], line.find(w[1]) + w[1].size());
        std::string body = line.substr(at);
        // Done before the conversion for the same reason as in restOfLine().
        for (size_t p; (p = body.find("\\n")) != std::string::npos;) body.replace(p, 2, "\r\n");
        const std::string sjis = utf8ToShiftJis(body);
        struct Field {
            const char* key;
            char* field;
            size_t size;
        };
        const Field fields[] = {
            {"identifier", texts_.identifier, sizeof texts_.identifier},
            {"subtitle", texts_.subtitle, sizeof texts_.subtitle},
            {"briefing", texts_.briefing, sizeof texts_.briefing},
            {"pagedtitle", texts_.pagedTitle, sizeof texts_.pagedTitle},
            {"pagedtext", texts_.pagedText, sizeof texts_.pagedText},
            {"situation", texts_.situation, sizeof texts_.situation},
            {"objectives", texts_.objectives, sizeof texts_.objectives},
            {"newstitle", texts_.newsTitle, sizeof texts_.newsTitle},
            {"newstext", texts_.newsText, sizeof texts_.newsText},
        };
        // An unknown key is refused, but a text too long for its field is cut by copyText()
        // without notice.
        const auto f = std::find_if(std::begin(fields), std::end(fields), [&](const Field& x) { return w[1] == x.key; });
        if (f == std::end(fields)) fail("unknown text " + w[1]);
        copyText(f->field, f->size, sjis);
    } else if (what == "country") {
        const int n = number(1);
        need(4);
        if (n < 0 || n >= kCountryRecords) fail("country outside 0-7");
        ScenarioCountryRecord& c = countries_[n];
        copyText(c.name, sizeof c.name, utf8ToShiftJis(w[2]));
        if (w[3] != "user" && w[3] != "comp") fail("country: user or comp");
        c.participation = w[3] == "user" ? 1 : 2;
        c.funds = std::stoi(option(w, "funds", "5000"));
        // The cap defaults to four times the funds just read, so it must follow them: without
        // options, funds are 5000 and the cap 20000.
        c.fundsCap = std::stoi(option(w, "cap", std::to_string(c.funds * 4)));
        c.allianceMask = maskOf(option(w, "allies", ""));
        c.peaceMask = maskOf(option(w, "peace", ""));
        // Keeps the choice made by an earlier production statement for this country, unless the
        // line gives production= itself. The size is tested first because the table is empty until
        // the first production statement.
        if (option(w, "production", "").size() || !(production_.size() > static_cast<size_t>(n) && production_[n].name[0]))
            c.productionChoice = static_cast<uint8_t>(std::stoi(option(w, "production", "0")));
        c.level = std::stoi(option(w, "level", "2"));
        c.troopLimit = static_cast<uint16_t>(std::stoi(option(w, "limit", "1000")));
        // Victory by conditions: objective hexes (1 all held, 2 one taken),
        // key troops (1 all destroyed, 2 one destroyed), the transport
        // percentage, flags (1 civil transports count, 2 every condition).
        // None by default: losing the capital or every troop decides.
        const std::string victory = option(w, "victory", "0,0,0,0");
        // Reads at most four values in the order given above. A shorter list leaves the remaining
        // slots as they are, and further values are ignored.
        std::istringstream conditions(victory);
        int slot = 0;
        for (std::string v; std::getline(conditions, v, ',') && slot < 4; ++slot)
            c.victoryConditions[slot] = static_cast<uint8_t>(std::stoi(v));
        c.turnLimitOutcome = static_cast<uint8_t>(std::stoi(option(w, "turnlimit", "2")));
    } else if (what == "news") {
        // Sets one bit and leaves the rest, since the high byte of the same field holds the story
        // form.
        texts_.newsFlag |= 1;
    } else if (what == "picture") {
        need(2);
        if (w[1] != "briefing" && w[1] != "news") fail("picture: briefing or news");
        if (hexes_.empty()) fail("size must come first");
        pictureWanted_[w[1] == "news"] = true;
        // An empty name tells parse() to draw the picture from the map.
        pictureNames_[w[1] == "news"] = w.size() > 2 ? w[2] : "";
    } else if (what == "visualmap") {
        if (hexes_.empty()) fail("size must come first");
        visualWanted_ = true;
        // A repeated visualmap starts afresh, so name and "fit" come from the last statement. The
        // two words may stand in either order.
        visualName_.clear();
        header_.pictureFitsMap = 0;
        for (size_t i = 1; i < w.size(); ++i) {
            if (w[i] == "fit") header_.pictureFitsMap = 1;
            else if (visualName_.empty()) visualName_ = w[i];
            else fail("visualmap: one picture and \"fit\" at most");
        }
        header_.hasPicture = 1;
        header_.pictureColumn = 0;
        header_.pictureRow = 0;
    } else if (what == "storyform" || what == "missionform") {
        // The story form goes into the high byte of the news flag while the low byte is kept: news
        // switched on with form 2 gives 0x201, whichever statement comes first.
        const int form = number(1);
        if (form < 1 || form > 2) fail(what + ": 1 paged or 2 scrolled");
        // The two bytes behind the news flag.
        if (what == "storyform") texts_.newsFlag = static_cast<uint16_t>((texts_.newsFlag & 0xFF) | form << 8);
        else texts_.carried = static_cast<uint8_t>(form);
    } else if (what == "event" || what == "hexpicture" || what == "newspicture" || what == "reinforce" ||
               what == "place" || what == "keytroop" || what == "transport") {
        // Queued with its line number, because places and troops may be described further down in
        // the source.
        placed_.push_back({w, line, lineNumber_});
    } else if (what == "production") {
        const int n = number(1);
        need(4);
        if (n < 0 || n >= kCountryRecords) fail("production: country outside 0-7");
        // Creates records for all countries at the first use; later calls do not change the size
        // and so keep the lists already made.
        production_.resize(kCountryRecords);
        ProductionType& p = production_[static_cast<size_t>(n)];
        // A second list for the same country replaces the first instead of adding to it.
        std::memset(&p, 0, sizeof p);
        const std::string name = utf8ToShiftJis(w[2]);
        if (name.size() >= sizeof p.name) fail("production: name longer than 33 bytes");
        std::memcpy(p.name, name.data(), name.size());
        for (size_t i = 3; i < w.size(); ++i) {
            // A word is one id or a range such as "301-310". A missing end fails to convert,
            // leaves -1 and is refused below.
            const size_t dash = w[i].find('-');
            int first = -1, last = -1;
            try {
                first = std::stoi(w[i].substr(0, dash));
                last = dash == std::string::npos ? first : std::stoi(w[i].substr(dash + 1));
            } catch (...) {
            }
            if (first < 0 || last < first || last >= productionUnitIdCount) fail("production: not an id: " + w[i]);
            // Gaps inside a range are allowed, ids without a unit type being skipped. Only a word
            // that matches no unit type is an error.
            int found = 0;
            for (int id = first; id <= last; ++id)
                if (master_.unitType(id)) {
                    p.set(id);
                    ++found;
                }
            if (found == 0) fail("production: no unit type " + w[i]);
        }
        // A choice past the standard production types keeps the country's own.
        countries_[n].productionChoice = 149;
    } else if (what == "civil") {
        civil_[0] = maskOf(option(w, "allies", ""));
    } else if (what == "legend") {
        need(3);
        // The length is counted in UTF-8 bytes, so the symbol must be an ASCII character, which
        // matches grid() reading one byte a hex.
        if (w[1].size() != 1) fail("legend: one character");
        const int t = terrainByName(utf8ToShiftJis(w[2]));
        if (t < 0) fail("unknown terrain " + w[2]);
        // Entries are only appended and grid() takes the first match, so a second line for the
        // same character has no effect.
        legend_.emplace_back(w[1][0], t);
    } else if (what == "terrain" || what == "territory" || what == "roads") {
        if (hexes_.empty()) fail("size must come first");
        // From the next line on parse() passes everything to grid(), until as many rows as the map
        // is high have been read.
        gridKind_ = what == "terrain" ? 0 : what == "territory" ? 1 : 2;
        gridRow_ = 0;
    } else if (what == "troop") {
        const int list = number(1), id = number(2), col = number(3), row = number(4);
        const size_t at = w.size() > 5 ? line.find(w[5], line.find(w[4]) + w[4].size()) : std::string::npos;
        // Added at once, not queued, so troops of this kind stand on exactly the hex given and
        // come before the placed ones in their list. The size must be known, since addTroop()
        // checks the hex against it.
        addTroop(list, id, col, row, at == std::string::npos ? "" : utf8ToShiftJis(line.substr(at)));
    } else if (what == "generate") {
        if (hexes_.empty()) fail("size must come first");
        generate(static_cast<unsigned>(number(1)), number(2));
    } else if (what == "landscape") {
        if (hexes_.empty()) fail("size must come first");
        need(4);
        landscape(w[1], static_cast<unsigned>(number(2)), number(3), w.size() > 4 && w[4] == "simple");
    } else {
        fail("unknown statement " + what);
    }
}

// Reads one row of terrain (0), territory (1) or roads (2) into the hexes; the legend must be
// complete before a terrain grid begins.
void VNQCMapSource::grid(int kind, const std::string& row)
{
    if (static_cast<int>(row.size()) != header_.width) fail("a row must hold width characters");
    for (int col = 0; col < header_.width; ++col) {
        ScenarioHexRecord& h = hexes_[static_cast<size_t>(gridRow_) * header_.width + col];
        const char c = row[col];
        if (kind == 0) {
            const auto found = std::find_if(legend_.begin(), legend_.end(), [c](const auto& e) { return e.first == c; });
            if (found == legend_.end()) fail(std::string("no legend for ") + c);
            h.terrainType = static_cast<uint8_t>(found->second);
        } else if (kind == 1) {
            // Digit 1 is country 0, matching the territory values that hexRef() compares.
            if (c != '.' && (c < '1' || c > '8')) fail("territory: 1-8 or .");
            h.territory = c == '.' ? 0 : static_cast<uint8_t>(c - '0');
        } else {
            if (c != '.' && c != '+') fail("roads: + or .");
            // Kept aside as plain marks, because the sides a road leaves by depend on rows not
            // read yet; finishHexes() works them out.
            roads_[static_cast<size_t>(gridRow_) * header_.width + col] = c;
        }
    }
    // After the last row the parser returns to reading statements.
    if (++gridRow_ == header_.height) gridKind_ = -1;
}

void VNQCMapSource::finishHexes()
{
    const auto& table = master_.terrain();
    const int w = header_.width, h = header_.height;
    for (int i = 0; i < w * h; ++i) {
        ScenarioHexRecord& r = hexes_[i];
        const TerrainRecord& t = table.at(r.terrainType);
        r.graphic = t.graphic;
        // Only categories above TerrainBuilding have an owner, which is the country whose
        // territory they stand in; other hexes get 0.
        r.facilityOwner = t.category > TerrainBuilding ? r.territory : 0;
        r.roadMask = 0;
        if (roads_[i] != '+') continue;
        for (int d = 0; d < 6; ++d) {
            HexPoint n;
            hexNeighbour(n, i % w, i / w, d, w, h);
            if (n.col < 0 || roads_[static_cast<size_t>(n.row) * w + n.col] != '+') continue;
            // Bit d stands for the side in direction d. The neighbour sets the opposite bit when
            // its turn comes, so the two masks agree. Any two road hexes side by side are joined;
            // the source cannot keep them apart.
            r.roadMask |= static_cast<uint8_t>(1u << d);
            r.roadGrade[d] = 1;
        }
    }
    // Both steps look at neighbours, and setDirections() also changes their masks, so they wait
    // until the loop has completed every hex.
    setDirections();
    setRiverShapes();
}

// The map draws a river from its hex's overlay word: the low six bits the
// sides the river leaves by, the two above its kind (1 deep, 2 frozen).
// A river runs on to the river hexes and bridges beside it; where it ends
// by the sea it flows into it.
void VNQCMapSource::setRiverShapes()
{
    const auto& table = master_.terrain();
    const int w = header_.width, h = header_.height;
    auto category = [&](int col, int row) { return table.at(hexes_[static_cast<size_t>(row) * w + col].terrainType).category; };
    auto isRiver = [](int c) { return c == TerrainRiver || c == TerrainDeepRiver || c == TerrainFrozenRiver; };
    for (int i = 0; i < w * h; ++i) {
        const int col = i % w, row = i / w, own = category(col, row);
        if (!isRiver(own)) continue;
        int shape = 0, sea = -1;
        for (int d = 0; d < 6; ++d) {
            HexPoint n;
            if (hexNeighbour(n, col, row, d, w, h).col < 0) continue;
            const int c = category(n.col, n.row);
            // A bridge is known by its terrain number, not by its category, and counts as a
            // continuation of the river under it.
            const bool bridge = hexes_[static_cast<size_t>(n.row) * w + n.col].terrainType == TerrainTypeConnector;
            if (isRiver(c) || bridge) shape |= 1 << d;
            else if (sea < 0 && (c == TerrainSea || c == TerrainShallows)) sea = d;
        }
        // The bit test is true when at most one side is set, so only a river end or a lone river
        // hex opens to the sea. Of several sea sides the first one is used.
        if (sea >= 0 && (shape & (shape - 1)) == 0) shape |= 1 << sea;
        if (shape == 0) shape = (1 << HexWest) | (1 << HexEast);  // a pond of a river still reads as water
        const int kind = own == TerrainDeepRiver ? 1 : own == TerrainFrozenRiver ? 2 : 0;
        // With sides 1 and 4 the low bits are 0x12; a deep river adds 1 << 6 and gives 0x52.
        hexes_[static_cast<size_t>(i)].overlay = static_cast<uint8_t>(shape | kind << 6);
    }
}

// Bridges and gates are crossed along one of nine ways (three straight,
// six bends); the way is the one that best follows the hex's road and
// leads onto ground on both ends.
void VNQCMapSource::setDirections()
{
    // Each entry is a mask of sides with the same bit order as the road mask. The position of an
    // entry is what gets stored, so the order must not change.
    static const uint8_t kWays[9] = {0x12, 0x24, 0x09, 0x22, 0x11, 0x28, 0x14, 0x0A, 0x05};
    const auto& table = master_.terrain();
    const int w = header_.width, h = header_.height;
    for (int i = 0; i < w * h; ++i) {
        ScenarioHexRecord& r = hexes_[static_cast<size_t>(i)];
        if (r.terrainType != TerrainTypeConnector && r.terrainType != TerrainTypeGate) continue;
        // Lower than any score a way can reach, so one is chosen even with water all around. On
        // equal scores the earlier way stays, which puts the straight ones before the bends.
        int best = 0, bestScore = -1000;
        for (int way = 0; way < 9; ++way) {
            int score = 0;
            for (int d = 0; d < 6; ++d) {
                if (!(kWays[way] >> d & 1)) continue;
                HexPoint n;
                hexNeighbour(n, i % w, i / w, d, w, h);
                // Beyond the edge counts as sea, so a way leading off the map loses points.
                const int category = n.col < 0 ? static_cast<int>(TerrainSea) : table.at(hexes_[static_cast<size_t>(n.row) * w + n.col].terrainType).category;
                const bool wet = category == TerrainSea || category == TerrainShallows || category == TerrainRiver ||
                                 category == TerrainDeepRiver;
                // Following a road weighs more than avoiding water: two road sides on dry ground
                // score 8, a road side that leads into water still 4 - 3 = 1.
                score += (r.roadMask >> d & 1) ? 4 : 0;
                score -= wet ? 3 : 0;
            }
            if (score > bestScore) best = way, bestScore = score;
        }
        // Stored from 1 to 9.
        r.facilityInterval = static_cast<uint8_t>(best + 1);
        // A road the way does not carry ends at the bank on both sides.
        for (int d = 0; d < 6; ++d) {
            if (!(r.roadMask >> d & 1) || (kWays[best] >> d & 1)) continue;
            r.roadMask &= static_cast<uint8_t>(~(1u << d));
            r.roadGrade[d] = 0;
            HexPoint n;
            hexNeighbour(n, i % w, i / w, d, w, h);
            if (n.col < 0) continue;
            ScenarioHexRecord& other = hexes_[static_cast<size_t>(n.row) * w + n.col];
            // The neighbour loses its half as well, or paintedMap() would draw a stub from there.
            // A bridge or gate later in the scan is then scored with the reduced mask.
            other.roadMask &= static_cast<uint8_t>(~(1u << oppositeDirection(d)));
            other.roadGrade[oppositeDirection(d)] = 0;
        }
    }
}

// Adds one troop at full strength with the default equipment of its unit type. It checks list,
// type and hex for all its callers, but not whether the hex is occupied or open to the type.
void VNQCMapSource::addTroop(int list, int unitTypeId, int col, int row, const std::string& name)
{
    if (list < 0 || list > 8) fail("troop list outside 0-8");
    const UnitTypeRecord* type = master_.unitType(unitTypeId);
    if (!type) fail("unknown unit type " + std::to_string(unitTypeId));
    if (col < 0 || col >= header_.width || row < 0 || row >= header_.height) fail("troop off the map");
    if (troops_[list].size() >= static_cast<size_t>(kTroopListSize)) fail("more than 1,000 troops in a list");
    TroopRecord t{};
    t.used = 1;
    // Without a name the troop takes that of its type. The length is limited because the name may
    // fill its field without a terminator.
    copyText(t.name, sizeof t.name, name.empty() ? std::string(type->name, strnlen(type->name, unitTypeNameSize)) : name);
    t.unitTypeId = static_cast<uint16_t>(unitTypeId);
    t.col = static_cast<uint8_t>(col);
    t.row = static_cast<uint8_t>(row);
    // A number outside the pack table falls back to the first pack, since it is used as a
    // subscript right below.
    t.pack = type->initialPack < armamentPackCount ? type->initialPack : 0;
    std::memcpy(t.ammunition, type->packs[t.pack].ammunition, sizeof t.ammunition);
    t.fuel = type->packs[t.pack].fuel;
    // Held to 1 to 10 members, so a troop is never empty. Each member starts at strength 10 and
    // the unused places stay 0.
    const int members = std::clamp<int>(type->formationSize, 1, 10);
    for (int m = 0; m < members; ++m) t.strengths[m] = 10;
    t.fullMemberCount = static_cast<uint8_t>(members);
    troops_[list].push_back(t);
}

// Islands of plains, forest and hills in a sea, a capital and cities per
// country, and troops of the land arms spread over each country's land.
void VNQCMapSource::generate(unsigned seed, int troopsEach)
{
    // The standard fixes the number sequence of this generator, so a seed with the same size and
    // countries gives the same map.
    std::mt19937 random(seed);
    const int w = header_.width, h = header_.height;
    const int sea = terrainByName("海"), plain = terrainByName("平地");
    const int forest = terrainByName("森林"), hill = terrainByName("丘陵");
    const int capital = terrainByName("首都"), city = terrainByName("都市");
    if (sea < 0 || plain < 0 || forest < 0 || hill < 0 || capital < 0 || city < 0) fail("terrain table lacks a type");
    // Counts every country that takes part, whether user or comp, so the country lines must stand
    // above this statement.
    const int countries = static_cast<int>(std::count_if(std::begin(countries_), std::end(countries_),
                                                         [](const ScenarioCountryRecord& c) { return c.participation; }));
    if (countries == 0) fail("generate needs the countries first");
    // Country k holds a band of columns; a sea channel separates the bands.
    const int band = w / countries;
    for (int i = 0; i < w * h; ++i) {
        const int col = i % w, row = i / w;
        const int k = std::min(col / std::max(band, 1), countries - 1);
        // Sea takes the first two columns of each band and two rows at the top and bottom, so
        // neighbouring countries have no land contact.
        const bool channel = col % band < 2 || row < 2 || row >= h - 2;
        // Drawn for sea hexes too, one number a hex. Of ten values, 0 to 5 give plains, 6 to 8
        // forest and 9 hills.
        const int roll = static_cast<int>(random() % 10);
        ScenarioHexRecord& r = hexes_[i];
        r.terrainType = static_cast<uint8_t>(channel ? sea : roll < 6 ? plain : roll < 9 ? forest : hill);
        r.territory = channel ? 0 : static_cast<uint8_t>(k + 1);
    }
    const int landUnits[] = {301, 303, 304, 307, 331, 411, 421, 401};
    for (int k = 0; k < countries; ++k) {
        // Skips the two sea columns: with bands of 20, country 1 has land from column 22 to 39 and
        // its capital at column 30, halfway down the map.
        const int left = k * band + 2, right = (k + 1) * band - 1;
        const int centre = (left + right) / 2;
        hexes_[static_cast<size_t>(h / 2) * w + centre].terrainType = static_cast<uint8_t>(capital);
        // Six cities in one column, spread over the height: 30 rows put them at rows 3, 7, 11, 15,
        // 19 and 23. Only the terrain is replaced, so they keep the territory of the band.
        for (int c = 0; c < 6; ++c)
            hexes_[static_cast<size_t>(3 + c * (h - 6) / 6) * w + left + 1].terrainType = static_cast<uint8_t>(city);
        // One troop a hex, walking the band row by row.
        const int across = std::max(right - left, 1);
        // The height less the four sea rows: 17 columns on a map 20 rows high hold 17 * 16 = 272
        // troops. Troop 20 then stands at left + 3 in row 3.
        if (troopsEach > across * (h - 4)) fail("more troops than land hexes");
        for (int n = 0; n < troopsEach; ++n)
            addTroop(k, landUnits[n % 8], left + n % across, 2 + n / across, "");
    }
}

// Leaves the parsed data as it is. Tables without content get no section at all, while texts,
// header, countries, rules, hexes, civil block and terrain are written for every map.
VNQCScenarioBuilder VNQCMapSource::build() const
{
    VNQCScenarioBuilder b;
    ScenarioTexts texts = texts_;
    b.setBlock(Texts, texts);
    ScenarioHeader header = header_;
    // Fills the same five descending limits, 9, 7, 5, 3 and 1, into all six rows; the source has
    // no statement for them. This must come before the header is handed over.
    for (int k = 0; k < 6; ++k)
        for (int i = 0; i < 5; ++i) header.gradeThresholds[k][i] = 9 - 2 * i;
    b.setBlock(Header, header);
    b.setRecords(Countries, countries_, kCountryRecords);
    b.setSection(Rules, std::vector<uint8_t>(rules_, rules_ + kRuleBytes), kRuleBytes, 1);
    b.setRecords(Hexes, hexes_.data(), static_cast<uint32_t>(hexes_.size()));
    // The section number is the first list's plus the list number, so an empty list leaves a gap
    // and the others do not move up.
    for (int list = 0; list < 9; ++list)
        if (!troops_[list].empty())
            b.setRecords(FirstTroopList + list, troops_[list].data(), static_cast<uint32_t>(troops_[list].size()));
    if (!briefingPicture_.empty())
        b.setSection(BriefingPicture, briefingPicture_, static_cast<uint32_t>(briefingPicture_.size()), 1);
    if (!newsPicture_.empty()) b.setSection(NewsPage, newsPicture_, static_cast<uint32_t>(newsPicture_.size()), 1);
    if (!visualPicture_.empty())
        b.setSection(VisualMapPicture, visualPicture_, static_cast<uint32_t>(visualPicture_.size()), 1);
    // Writes up to three sections for one picture table. Records that use no picture get neither
    // index nor data, so keys other than 0 appear only where an index exists.
    auto table = [&](const auto& t, int records, int index, int data) {
        if (t.records.empty()) return;
        b.setRecords(records, t.records.data(), static_cast<uint32_t>(t.records.size()));
        if (t.index.empty()) return;
        b.setRecords(index, t.index.data(), static_cast<uint32_t>(t.index.size()));
        b.setSection(data, t.blobs, static_cast<uint32_t>(t.blobs.size()), 1);
    };
    table(hexPictures_, HexPictures, HexPictureIndex, HexPictureData);
    table(events_, Events, EventPictureIndex, EventPictureData);
    table(newsPictures_, NewsPictures, NewsPictureIndex, NewsPictureData);
    if (!production_.empty()) b.setRecords(ProductionTypes, production_.data(), static_cast<uint32_t>(production_.size()));
    b.setSection(CivilBlock, std::vector<uint8_t>(civil_, civil_ + kCivilBlockSize), kCivilBlockSize, 1);
    const auto& terrain = master_.terrain();
    // The map carries the whole terrain table it was built with, which the terrain numbers in its
    // hexes refer to.
    b.setRecords(TerrainTable, terrain.data(), static_cast<uint32_t>(terrain.size()));
    std::vector<uint8_t> title(kTerrainTitleSize, 0);
    // At most 31 bytes of the title are copied; the rest of the block stays zero.
    std::memcpy(title.data(), master_.terrainTitle().data(), std::min<size_t>(master_.terrainTitle().size(), 31));
    b.setSection(TerrainTitle, title, kTerrainTitleSize, 1);
    return b;
}
