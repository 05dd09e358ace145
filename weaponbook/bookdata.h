// The encyclopedia's one data object: fonts, the shared pictures, the
// overlay colours, the master data read with the game's record readers and
// the entries of "weaponbook.dat". Loaded once before any window exists and
// read-only afterwards; every part of the program reaches it through
// theBook().
#pragma once

#include "framework/app.h"
#include "framework/bitmap.h"
#include "framework/font.h"
#include "game/data/masterdata.h"
#include "game/infowin/datasheet.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VNQCCustomColorTable;
class ktCDC;

#pragma pack(push, 1)
struct WeaponBookEntry {
    std::uint16_t modelNumber;  // "%03d.x" in the model folder
    std::uint16_t unitTypeId;
    float modelScale;           // divides the camera distance
    char text[420];             // fourth field, kept and shown nowhere
};
#pragma pack(pop)
static_assert(sizeof(WeaponBookEntry) == 428);

// Folder kinds of VNQCWeaponBookData::buildDataPath.
enum BookFolderKind {
    BookFolderData = 0,      // the registry's "dstpath", else the program folder
    BookFolderProgram = 1,
    BookFolderBitmap = 2,    // zqbmp
    BookFolderUnitIcon = 3,  // zqmunit
    BookFolderUnit = 4,      // zqunit
    BookFolderModel = 5,     // zqxfile
};

inline constexpr const char* kBookRegistryKey = "Software\\Company\\Application\\1.00.000";
inline constexpr const char* kBookRegistryValue = "dstpath";
inline constexpr const char* kBookListFile = "weaponbook.dat";
inline constexpr const char* kBookHeaderField = "Xfile名";

// The result of reading the list file's text.
struct WeaponBookList {
    std::vector<WeaponBookEntry> entries;
    // Lines left out because they cannot make an entry (1-based numbers).
    std::vector<int> badLines;
    std::vector<int> unknownTypeLines;
    int surplusLines = 0;  // entry lines beyond the 400 slots
};

// Parses the list text; unitTypeKnown (may be null) says whether an id is in
// weapon.dat. Header lines ("Xfile名" first) are skipped wherever they stand.
WeaponBookList parseWeaponBookText(const void* data, std::size_t size, bool (*unitTypeKnown)(int id, const void* ctx),
                                   const void* context);
// The box text for the lines a list left out; empty when none was.
std::string describeSkippedLines(const WeaponBookList& list);

// The encyclopedia's variants of the unit-type rules.
int bookSymbolCode(const VNQCMasterData& data, const UnitTypeRecord& type, bool deployed);
void bookPictureFile(const UnitTypeRecord& type, std::string& path, int& frames);
void bookMarkIconFile(const UnitTypeRecord& type, std::string& path, int size, bool user);
void bookDescriptionFile(const UnitTypeRecord& type, std::string& path);
// Folder + "\" unless it already ends so; "" gives "\".
std::string withFinalBackslash(std::string folder);

class VNQCWeaponBookData : public ktCOwnedObject, public VNQCSheetSource {
public:
    static constexpr int kMaxEntries = 400;

    VNQCWeaponBookData();
    ~VNQCWeaponBookData() override;

    // Fonts, colours, pictures, land.dat, warm.dat, weapon.dat and the list
    // file. A missing or unusable file shows its box and throws ktCError.
    void load();
    void readWeaponBookFile();

    void buildDataPath(std::string& out, const char* name, int kind) const;
    std::string dataFile(const char* name, int kind) const;

    int entryCount() const { return entryCount_; }
    const WeaponBookEntry& entry(int i) const { return entries_[i]; }
    // The unit type of entry i (present for every entry the reader kept).
    const UnitTypeRecord& entryType(int i) const { return *master_.unitType(entries_[i].unitTypeId); }
    const UnitTypeRecord* unitType(int id) const { return master_.unitType(id); }
    bool isGroundEntry(int i) const;
    const VNQCMasterData& masterData() const { return master_; }

    HFONT largeFont() const { return large_.handle; }
    HFONT mediumFont() const { return medium_.handle; }
    HFONT smallFont() const { return small_.handle; }
    const ktCBitmap* categoryBitmap() const { return category_.get(); }
    const ktCBitmap* buttonBitmap() const { return buttons_.get(); }

    // colour -1 none, 100 and above count as colour - 100.
    void drawUnitIcon(ktCDC& dc, int x, int y, int colour, int unitTypeId, bool transparent) const;

    // The data-sheet painters' view of the encyclopedia: no game runs, so
    // every value is shown.
    bool isGameRunning() const override { return false; }
    int rule(int) const override { return 1; }
    HFONT sheetFont(int height) const override { return height == 12 ? small_.handle : medium_.handle; }
    HBITMAP categorySymbols() const override { return category_ ? category_->handle() : nullptr; }
    HBITMAP infoButtons() const override { return buttons_ ? buttons_->handle() : nullptr; }
    const VNQCMasterData& records() const override { return master_; }
    void drawUnitIcon32(ktCDC& dc, int x, int y, int country, int unitTypeId) const override;
    // The kind's icon as the encyclopedia shows it: the deployed form's.
    int categoryColumn(const UnitTypeRecord& type) const override { return bookSymbolCode(master_, type, true); }
    void unitPictureFile(const UnitTypeRecord& type, std::string& path, int& variant) const override
    {
        bookPictureFile(type, path, variant);
    }
    std::string filePath(const char* name, int folderKind) const override;
    void reportPictureFault(const std::string& path, const char* reason) const override;

private:
    void loadMasterData();

    ktCFont large_, medium_, small_;
    VNQCMasterData master_;
    std::unique_ptr<ktCBitmap> category_;
    std::unique_ptr<ktCBitmap> buttons_;
    std::unique_ptr<VNQCCustomColorTable> colours_;
    std::vector<WeaponBookEntry> entries_;
    int entryCount_ = 0;
};

// The application's data object, or null before it is made.
VNQCWeaponBookData* theBook();
