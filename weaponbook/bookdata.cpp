/*
 * Loads what the encyclopedia shows and answers its windows' questions about files, symbols and
 * icons. load creates the fonts, colours and pictures, then reads the master data, and
 * weaponbook.dat last, because each of its lines is checked against the unit types. Faults that
 * leave nothing to show are reported in a box and end in a ktCError with code 0, while single
 * unusable lines only bring a warning. Paths are put together by buildDataPath, and the icon
 * painting works on the colour table and master data that load has filled.
 */
#include "weaponbook/bookdata.h"

#include "framework/dc.h"
#include "framework/error.h"
#include "framework/file.h"
#include "game/data/datapath.h"
#include "game/data/hexoccupancy.h"
#include "game/data/textreader.h"
#include "game/data/unmatchedarmaments.h"
#include "game/mapview/overlaycolours.h"
#include "game/mapview/tintbitmap.h"
#include "weaponbook/regkey.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr int kLineBuffer = 1024;
// The colour passed as the see-through one when an icon is drawn over its background.
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// Indexed by the folder kind, so the order must follow that enumeration. buildDataPath puts "zq"
// in front, which turns "bmp\" into "zqbmp\".
const char* const kFolderNames[] = {"", "", "bmp\\", "munit\\", "unit\\", "xfile\\"};

// A decimal field: optional blanks and sign, then at least one digit.
bool isNumberField(const char* text)
{
    while (*text == ' ' || *text == '\t') ++text;
    if (*text == '+' || *text == '-') ++text;
    return *text >= '0' && *text <= '9';
}

// Like isNumberField, but a point may stand before the first digit, so ".5" passes while "." and
// an empty field do not. Only the start of the field is looked at.
bool isFractionField(const char* text)
{
    while (*text == ' ' || *text == '\t') ++text;
    if (*text == '+' || *text == '-') ++text;
    if (*text == '.') ++text;
    return *text >= '0' && *text <= '9';
}

// Names at most five lines to keep the message box small: 3, 8, 9, 12, 20, 21 gives "3, 8, 9, 12,
// 20 ...".
std::string lineList(const std::vector<int>& lines)
{
    std::string out;
    const std::size_t shown = lines.size() < 5 ? lines.size() : 5;
    for (std::size_t k = 0; k < shown; ++k) {
        if (k) out += ", ";
        out += std::to_string(lines[k]);
    }
    if (lines.size() > shown) out += " ...";
    return out;
}

// Has the signature parseWeaponBookText expects. The cast is unchecked, so context must point to a
// VNQCMasterData.
bool knownInMaster(int id, const void* context)
{
    return static_cast<const VNQCMasterData*>(context)->unitType(id) != nullptr;
}

}  // namespace

// Works on bytes in memory and shows nothing itself; unusable lines are noted in the returned
// list. With a null unitTypeKnown the unit types are not checked, and context is only handed on to
// that function.
WeaponBookList parseWeaponBookText(const void* data, std::size_t size, bool (*unitTypeKnown)(int, const void*),
                                   const void* context)
{
    WeaponBookList list;
    VNQCTextReader reader;
    reader.loadFrom(data, size);
    char line[kLineBuffer];
    int number = 0;
    while (!reader.atEnd()) {
        reader.readLine(line, kLineBuffer);
        // Counted before any line is passed over, so the numbers reported match those in a text
        // editor, header and blank lines included.
        ++number;
        VNQCFieldList fields(line);
        // The header is recognised by its first field and skipped wherever it stands.
        if (std::strcmp(fields.text(0), kBookHeaderField) == 0) continue;
        // A blank line (the end of a file without a final line feed, or
        // spacing) holds no entry and is no fault.
        if (fields.count() == 1 && fields.isEmptyFirstField()) continue;
        // Three fields are enough; an entry without a description keeps an empty text.
        if (fields.count() < 3 || !isNumberField(fields.text(0)) || !isNumberField(fields.text(1)) ||
            !isFractionField(fields.text(2))) {
            list.badLines.push_back(number);
            continue;
        }
        WeaponBookEntry e{};
        e.modelNumber = static_cast<std::uint16_t>(std::atoi(fields.text(0)));
        e.unitTypeId = static_cast<std::uint16_t>(std::atoi(fields.text(1)));
        e.modelScale = static_cast<float>(std::atof(fields.text(2)));
        if (!(e.modelScale > 0.0f)) {
            // The scale divides the camera distance.
            list.badLines.push_back(number);
            continue;
        }
        if (unitTypeKnown && !unitTypeKnown(e.unitTypeId, context)) {
            list.unknownTypeLines.push_back(number);
            continue;
        }
        // The text may hold commas of its own: everything after the third
        // comma is the fourth field.
        std::string text;
        for (int f = 3; f < fields.count(); ++f) {
            if (f > 3) text += ',';
            text += fields.text(f);
        }
        // The entry was zeroed when it was made, so stopping one short of the buffer's size leaves
        // a closing zero even when the text is cut.
        std::strncpy(e.text, text.c_str(), sizeof e.text - 1);
        // Tested last, so only lines that are otherwise usable count as surplus; faulty lines
        // beyond the limit are still listed as faulty.
        if (static_cast<int>(list.entries.size()) >= VNQCWeaponBookData::kMaxEntries) {
            ++list.surplusLines;
            continue;
        }
        list.entries.push_back(e);
    }
    return list;
}

// Returns an empty string when nothing was skipped, which readWeaponBookFile takes as the sign
// that no warning is needed.
std::string describeSkippedLines(const WeaponBookList& list)
{
    std::string text;
    if (!list.badLines.empty())
        text += "兵器図鑑データ weaponbook.dat の次の行は読めないため使いません: " + lineList(list.badLines) + "\n";
    if (!list.unknownTypeLines.empty())
        text += "兵器図鑑データ weaponbook.dat の次の行の兵器は weapon.dat にありません: " +
                lineList(list.unknownTypeLines) + "\n";
    if (list.surplusLines > 0)
        text += "兵器図鑑データ weaponbook.dat の " + std::to_string(VNQCWeaponBookData::kMaxEntries) +
                " 件を超える " + std::to_string(list.surplusLines) + " 件は使いません。\n";
    return text;
}

// The symbol differs from the type's own code only when deployed is set, the type has a transform
// target that moves faster than it does, and the code is in the table. Code 29 then gives 59, the
// third place counted from 57; in the other cases the code comes back unchanged.
int bookSymbolCode(const VNQCMasterData& data, const UnitTypeRecord& type, bool deployed)
{
    if (deployed) {
        const UnitTypeRecord* target = type.transformTargetType(data);
        if (target && target->packs[0].normalMove > type.packs[0].normalMove) {
            static const int codes[7] = {25, 27, 29, 31, 32, 33, 35};
            for (int k = 0; k < 7; ++k)
                if (type.code == codes[k]) return 57 + k;
        }
    }
    return type.code;
}

// Finds the picture and the frame count that its file name implies. A frames value of 0 stands for
// a plain picture, a "t" picture or none found, so the caller must still check that the file is
// there.
void bookPictureFile(const UnitTypeRecord& type, std::string& path, int& frames)
{
    frames = 0;
    char name[64];
    // These types get a name made from their own id, such as "t05001.bmp", and its existence is
    // not tested here.
    if (type.id >= 5000 && type.id <= 9999 && type.pictureId >= 20000) {
        std::snprintf(name, sizeof name, "t%05d.bmp", type.id);
        path = dataPath(name, DataFolderUnit);
        return;
    }
    static const char* const suffixes[5] = {"h", "p", "a", "s", ""};
    static const int frameCounts[5] = {1, 2, 3, 4, 0};
    // The first file found wins. For picture 12 the order is 0012h_L.bmp, 0012h.bmp, 0012p_L.bmp
    // and so on, with 0012.bmp last. If none exists, path keeps that last name.
    for (int k = 0; k < 5; ++k) {
        for (const char* form : {"%04d%s_L.bmp", "%04d%s.bmp"}) {
            std::snprintf(name, sizeof name, form, type.pictureId, suffixes[k]);
            path = dataPath(name, DataFolderUnit);
            if (fileExists(path)) {
                frames = frameCounts[k];
                return;
            }
        }
    }
}

// Gives names such as "tmi20003_32.bmp", or "emi20003_32.bmp" with user set. The size is expected
// to be 16, 32 or 48, as it both picks the icon number and goes into the name. Numbers below 20000
// have no file of this kind and leave path empty.
void bookMarkIconFile(const UnitTypeRecord& type, std::string& path, int size, bool user)
{
    const int id = size == 16 ? type.markIcon16 : size == 48 ? type.markIcon48 : type.markIcon32;
    path.clear();
    if (id < 20000) return;
    char name[64];
    std::snprintf(name, sizeof name, "%s%d_%d.bmp", user ? "emi" : "tmi", id, size);
    path = dataPath(name, DataFolderUnit);
}

// Description 12 is "0012.txt" and 5001 is "gdc05001.txt".
void bookDescriptionFile(const UnitTypeRecord& type, std::string& path)
{
    char name[64];
    if (type.descriptionId <= 4999)
        std::snprintf(name, sizeof name, "%04d.txt", type.descriptionId);
    else
        std::snprintf(name, sizeof name, "gdc%05d.txt", type.descriptionId);
    path = dataPath(name, DataFolderUnit);
}

std::string withFinalBackslash(std::string folder)
{
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    return folder;
}

VNQCWeaponBookData::VNQCWeaponBookData() = default;
VNQCWeaponBookData::~VNQCWeaponBookData() = default;

// Null when the application owns nothing or an object of another class, so callers must test the
// result, as VNQCBookButton does before it takes a font.
VNQCWeaponBookData* theBook() { return dynamic_cast<VNQCWeaponBookData*>(theApp.owned); }

// Only BookFolderData consults the registry; the other kinds stay under the program folder. A null
// name gives the folder itself with its final backslash.
void VNQCWeaponBookData::buildDataPath(std::string& out, const char* name, int kind) const
{
    // The game's program folder, so that a test's folder override reaches
    // both the book's files and the shared painters' pictures.
    std::string folder = programFolder();
    if (kind == BookFolderData) {
        ktCRegKey key(HKEY_LOCAL_MACHINE, kBookRegistryKey, kBookRegistryValue, 1);
        key.readString(folder);
    }
    out = withFinalBackslash(folder);
    if (kind >= BookFolderBitmap && kind <= BookFolderModel) {
        out += "zq";
        out += kFolderNames[kind];
    }
    out += name ? name : "";
}

std::string VNQCWeaponBookData::dataFile(const char* name, int kind) const
{
    std::string path;
    buildDataPath(path, name, kind);
    return path;
}

void VNQCWeaponBookData::load()
{
    large_.create(16, FW_NORMAL, "ＭＳ ゴシック");
    medium_.create(14, FW_NORMAL, "ＭＳ ゴシック");
    small_.create(12, FW_NORMAL, "ＭＳ ゴシック");

    colours_ = std::make_unique<VNQCCustomColorTable>();
    colours_->load(dataFile("", BookFolderData));

    auto category = std::make_unique<ktCBitmap>();
    category->loadFile(dataFile("category.bmp", BookFolderBitmap).c_str());
    auto buttons = std::make_unique<ktCBitmap>();
    buttons->loadFile(dataFile("info_btn.bmp", BookFolderBitmap).c_str());
    // Both pictures are handed over only after both have loaded, so a failure in the second does
    // not leave a new one beside an old one.
    category_ = std::move(category);
    buttons_ = std::move(buttons);

    // Emptied before the readers run, so if one of them throws, no entry remains that refers to
    // earlier master data.
    entries_.clear();
    entryCount_ = 0;
    loadMasterData();
    readWeaponBookFile();
}

// Looks for all three files before reading any. warm.dat comes from the data folder, the other two
// from the program folder.
void VNQCWeaponBookData::loadMasterData()
{
    const std::string land = dataFile("land.dat", BookFolderProgram);
    if (!fileExists(land)) reportMissingMasterFile("地形データ land.dat が見つかりません");
    const std::string armaments = dataFile("warm.dat", BookFolderData);
    if (!fileExists(armaments)) reportMissingMasterFile("兵装データ warm.dat が見つかりません");
    const std::string types = dataFile("weapon.dat", BookFolderProgram);
    if (!fileExists(types)) reportMissingMasterFile("兵器データ weapon.dat が見つかりません");
    try {
        master_.loadTerrainFile(land);
        master_.loadArmamentFile(armaments, false);
        master_.loadUnitTypeFile(types, false);
    } catch (ktCError* e) {
        // The readers' errors carry their own text; shown here, since the
        // run ends without a box of its own.
        showAndDelete(e, nullptr);
        throw new ktCError(0);
    }
    // Unmatched armaments are shown to the user but do not stop the loading.
    const std::vector<UnmatchedArmament> unmatched = master_.takeUnmatchedArmaments();
    if (!unmatched.empty()) showUnmatchedArmaments(unmatched, nullptr);
}

// Needs the master data loaded first. A missing file, a read error and a list without usable
// entries each show one box and throw.
void VNQCWeaponBookData::readWeaponBookFile()
{
    const std::string path = dataFile(kBookListFile, BookFolderData);
    if (!fileExists(path)) {
        MessageBoxA(nullptr, "兵器図鑑データ weaponbook.dat が見つかりません。", "警告", MB_ICONERROR);
        throw new ktCError(0);
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes = readWholeFile(path);
    } catch (ktCError* e) {
        showAndDelete(e, nullptr);
        throw new ktCError(0);
    }
    // The context must be the master data, since knownInMaster casts it back to that type.
    WeaponBookList list = parseWeaponBookText(bytes.data(), bytes.size(), knownInMaster, &master_);
    const std::string skipped = describeSkippedLines(list);
    if (list.entries.empty()) {
        // Every window starts on entry 0.
        const std::string text = skipped + "兵器図鑑データ weaponbook.dat に表示できる兵器がありません。";
        MessageBoxA(nullptr, text.c_str(), "警告", MB_ICONERROR);
        throw new ktCError(0);
    }
    // Reached only with at least one entry to show. Otherwise the skipped lines have already gone
    // into the error text above, so the user sees one box and not two.
    if (!skipped.empty()) MessageBoxA(nullptr, skipped.c_str(), "警告", MB_ICONWARNING);
    entries_ = std::move(list.entries);
    // Kept equal to the size of entries_, as isGroundEntry tests its index against it.
    entryCount_ = static_cast<int>(entries_.size());
}

// An index out of range is simply not a ground entry, so callers may pass one without testing it
// first.
bool VNQCWeaponBookData::isGroundEntry(int i) const
{
    if (i < 0 || i >= entryCount_) return false;
    return entryType(i).layer() == kGroundLayer;
}

// Paints a 32 by 32 icon, or nothing when the type, its cell or its picture cannot be found.
// Colours 0 to 7 tint the icon with that country's entry, and 100 to 107 mean the same eight;
// other values leave out the country colour.
void VNQCWeaponBookData::drawUnitIcon(ktCDC& dc, int x, int y, int colour, int unitTypeId, bool transparent) const
{
    const UnitTypeRecord* type = master_.unitType(unitTypeId);
    if (!type) return;
    if (colour >= 100) colour -= 100;
    const bool coloured = colour >= 0 && colour < 8 && colours_;
    auto tinted = [&]() {
        if (!coloured) return std::make_unique<VNQCTintBitmap>(0, 0, 0, VNQCTintBitmap::Brightness);
        const CustomColorEntry* e = colours_->entry(colour + VNQCCustomColorTable::kFirstCountryEntry);
        return std::make_unique<VNQCTintBitmap>(e->hue, e->value2, e->value3, VNQCTintBitmap::RotateHue);
    };
    std::unique_ptr<VNQCTintBitmap> sheet = tinted();
    RECT cell{0, 0, 32, 32};
    bool markIcon = false;
    try {
        if (type->typeIcon32 < 20000) {
            char name[32];
            std::snprintf(name, sizeof name, "unit%02d_1.bmp", type->typeIcon32 / 100);
            sheet->loadFile(dataFile(name, BookFolderUnitIcon).c_str());
            // The last two digits count cells from 1: icon 305 is cell 5 of "unit03_1.bmp", from x
            // = 128 to 160. A number ending in 00 gives -32 and nothing is drawn.
            const int left = (type->typeIcon32 % 100) * 32 - 32;
            if (left < 0) return;
            cell = {left, 0, left + 32, 32};
        } else {
            std::string path;
            bookMarkIconFile(*type, path, 32, false);
            // The "tmi" file is tried first and the "emi" one takes its place if it is missing.
            if (!fileExists(path)) bookMarkIconFile(*type, path, 32, true);
            if (!fileExists(path)) return;
            sheet->loadFile(path.c_str());
            markIcon = true;
        }
    } catch (ktCError* e) {
        // Painting must not break off for one bad picture, so the fault is logged and the icon
        // left out. The error was caught by pointer and has to be deleted here.
        reportPictureFault(e->caption(), "unit icon");
        delete e;
        return;
    }
    // The black ground shows through where the sheet is magenta. A mark icon without a country
    // colour is copied whole instead and covers the square by itself, so it needs no fill.
    if (!transparent && (!markIcon || coloured)) dc.fillRect(x, y, x + 32, y + 32, RGB(0, 0, 0));
    if (markIcon && !coloured && !transparent)
        dc.drawBitmap(x, y, sheet->handle(), cell);
    else
        dc.drawBitmapTransparent(x, y, sheet->handle(), cell, kMagenta);
}

// Draws without a ground, so whatever the caller has painted beneath stays visible around the
// icon.
void VNQCWeaponBookData::drawUnitIcon32(ktCDC& dc, int x, int y, int country, int unitTypeId) const
{
    drawUnitIcon(dc, x, y, country, unitTypeId, true);
}

// The two sets of folder kinds are separate enumerations, so a kind must be translated here and
// not passed straight to dataFile. Kinds not listed lead to the program folder.
std::string VNQCWeaponBookData::filePath(const char* name, int folderKind) const
{
    // The painters name the game's folders; the book keeps the same ones.
    switch (folderKind) {
    case DataFolderBitmap: return dataFile(name, BookFolderBitmap);
    case DataFolderUnit: return dataFile(name, BookFolderUnit);
    case DataFolderMapUnit: return dataFile(name, BookFolderUnitIcon);
    default: return dataFile(name, BookFolderProgram);
    }
}

// Writes to the debugger's output and shows no box, so a picture that fails at every repaint does
// not stop the user each time. A null reason is written as nothing.
void VNQCWeaponBookData::reportPictureFault(const std::string& path, const char* reason) const
{
    const std::string line = path + ": " + (reason ? reason : "") + "\n";
    OutputDebugStringA(line.c_str());
}
