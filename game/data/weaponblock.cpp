/*
 * Moves unit types, their armaments and the files that belong to them between streams, the master
 * data and the data folders. Scenario blocks are read into a staged copy, checked, written to disk
 * and only then added, and the paths written are remembered in written_ so that they can be
 * deleted with the scenario. User blocks are read whole, given free ids with the links between
 * entries renumbered, and then added one by one. Two further paths copy user types into the
 * scenario range and carry scenario types over under new numbers.
 */
#include "game/data/weaponblock.h"

#include "framework/error.h"
#include "game/data/datapath.h"
#include "game/data/masterdata.h"
#include "game/data/memoryreader.h"
#include "game/data/sjistext.h"
#include "game/data/streamio.h"
#include "game/data/utility.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

namespace {

// The index of a magic is the block's kind, which decides the layout of the header and the
// entries. Eight characters are stored in a stream; the ninth here is the terminator.
constexpr char kUserMagics[VNQCWeaponBlocks::kUserBlockKinds][9] = {"VNQWPN00", "VNQWPN01", "VNQWPN02", "VNQWPN03",
                                                                    "VNQWPN04"};
constexpr uint32_t kRecordLimit = 65536;    // no stored record is larger
constexpr uint32_t kListLimit = 20000;      // no block lists more
// Pictures, icons and battle data numbered from here up have files that travel with a type. Lower
// numbers are written as a bare number without file contents.
constexpr int kFirstFileNumber = 20000;
// Numbers up to here fit the 16-bit number fields of a unit type.
constexpr int kLastFileNumber = 65534;

// Errors are thrown as pointers, so a handler that swallows one has to delete it, as
// fileBytesOrNone and readUserWeaponEntry do.
[[noreturn]] void throwBlockDamaged(const std::string& name)
{
    throw new VNQCDataFileError("兵器データが壊れています。\n" + name);
}

// Reads of a weapon block: each size is checked, and blobs grow with what
// the stream really holds so a lying size cannot allocate more than it.
class BlockReader {
public:
    // The name is used for the error text alone; an empty one is replaced by the stream's own
    // name.
    explicit BlockReader(ktCFile& in, std::string name = "") : in_(in), name_(name.empty() ? in.name() : name) {}

    [[noreturn]] void damaged() const { throwBlockDamaged(name_); }
    void exact(void* p, uint32_t n)
    {
        if (!readStreamExact(in_, p, n)) damaged();
    }
    uint32_t u32()
    {
        uint32_t v = 0;
        exact(&v, 4);
        return v;
    }
    // Checked before a caller loops on the number or adds entries for it.
    uint32_t count()
    {
        const uint32_t n = u32();
        if (n > kListLimit) damaged();
        return n;
    }
    // A record stored at size into a zeroed slot; a longer one is cut.
    void record(void* slot, uint32_t slotSize, uint32_t stored)
    {
        // Tested before the buffer is allocated, since the size comes from the stream.
        if (stored > kRecordLimit) damaged();
        // The stored bytes are read in full even when the slot is shorter, so the stream stands at
        // the next field. With a slot of 120 bytes, 100 stored bytes leave the last 20 zero, and
        // 140 stored bytes lose their last 20.
        std::vector<uint8_t> bytes(stored);
        if (stored) exact(bytes.data(), stored);
        std::memset(slot, 0, slotSize);
        std::memcpy(slot, bytes.data(), std::min(stored, slotSize));
    }
    std::vector<uint8_t> bytes(uint32_t size)
    {
        std::vector<uint8_t> out;
        if (!readStreamBytes(in_, size, out)) damaged();
        return out;
    }
    std::vector<uint8_t> sizedBytes() { return bytes(u32()); }
    // Reads and discards, so a stream that ends too early is still noticed.
    void skip(uint32_t n) { bytes(n); }

private:
    // Held by reference: the stream must outlive the reader, which advances it.
    ktCFile& in_;
    std::string name_;
};

void writeU32(ktCFile& out, uint32_t v)
{
    writeStreamU32(out, v);
}

// An empty vector becomes the size 0 alone, which sizedBytes reads back as empty.
void writeSized(ktCFile& out, const std::vector<uint8_t>& bytes)
{
    writeU32(out, static_cast<uint32_t>(bytes.size()));
    if (!bytes.empty()) out.write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// The file's bytes, empty when it is missing or unreadable.
std::vector<uint8_t> fileBytesOrNone(const std::string& path)
{
    if (path.empty() || !fileExists(path)) return {};
    try {
        return readWholeFile(path);
    } catch (ktCError* e) {
        // The caught object was thrown as a pointer and ends here.
        delete e;
        return {};
    }
}

std::string numberedFile(const char* format, int number, int kind)
{
    char name[64];
    std::snprintf(name, sizeof name, format, number);
    return dataPath(name, kind);
}

// Nothing is reserved: until a file is written under the number returned, the next call gives the
// same one. The result is -1 when the range is full.
int firstFreeNumber(const std::function<std::string(int)>& file)
{
    for (int n = kFirstFileNumber; n <= kLastFileNumber; ++n)
        if (!fileExists(file(n))) return n;
    return -1;
}

// Sets 0 to 2 are the type icons and 3 to 5 the mark icons, in the sizes of kIconSizes. The
// pointer leads into the record itself, so code with a const record works on a copy.
uint16_t* iconField(UnitTypeRecord& t, int set)
{
    uint16_t* fields[6] = {&t.typeIcon16, &t.typeIcon32, &t.typeIcon48, &t.markIcon16, &t.markIcon32, &t.markIcon48};
    return fields[set];
}
constexpr int kIconSizes[6] = {16, 32, 48, 16, 32, 48};

// Set 4 with id 20001 and the scenario prefixes gives gmi20001_32.bmp.
std::string iconFile(int set, int id, const char* typePrefix, const char* markPrefix)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s%d_%d.bmp", set < 3 ? typePrefix : markPrefix, id, kIconSizes[set]);
    return dataPath(name, DataFolderUnit);
}

// The name follows the record's current id and picture id. Code that renumbers a type has to ask
// for the old name before it changes these fields.
std::string pictureFileOf(const UnitTypeRecord& type)
{
    std::string path;
    int variant = 0;
    unitPictureFile(path, variant, type);
    return path;
}

std::string descriptionFileOf(const UnitTypeRecord& type, bool user)
{
    std::string path;
    type.descriptionFile(path, user);
    return path;
}

}  // namespace

std::string scenarioIconFile(int set, int id)
{
    return iconFile(set, id, "gwt", "gmi");
}

std::string userIconFile(int set, int id)
{
    return iconFile(set, id, "ewt", "emi");
}

// Both stores are held by reference and must outlive this object.
VNQCWeaponBlocks::VNQCWeaponBlocks(VNQCMasterData& master, VNQCRealFightData& battles)
    : master_(master), battles_(battles)
{
}

// Numbers below 10000 are padded to four digits: 7 gives g0007.dat, 20001 gives g20001.dat.
std::string VNQCWeaponBlocks::scenarioBattleDataFile(int number)
{
    return numberedFile(number < 10000 ? "g%04d.dat" : "g%d.dat", number, DataFolderBattle);
}

std::string VNQCWeaponBlocks::userBattleDataFile(int number)
{
    return numberedFile(number < 10000 ? "%04d.dat" : "%d.dat", number, DataFolderBattle);
}

// With dropErrors a failed write is passed over silently; otherwise it throws. A path enters
// written_ after a successful write alone, since the files listed there are later deleted.
void VNQCWeaponBlocks::writeFile(const std::string& path, const std::vector<uint8_t>& bytes, bool dropErrors,
                                 bool scenarioFile)
{
    if (!replaceFileContents(path, std::string(bytes.begin(), bytes.end()))) {
        if (dropErrors) return;
        throw new ktCFileError(ktCFileError::Write, path.c_str());
    }
    if (scenarioFile) written_.insert(path);
}

// A source that is missing, unreadable or empty leaves the target as it was, and a failed write is
// ignored.
void VNQCWeaponBlocks::copyFile(const std::string& from, const std::string& to)
{
    std::vector<uint8_t> bytes = fileBytesOrNone(from);
    if (!bytes.empty()) writeFile(to, bytes, true);
}

// A missing source is no error: a type may name a picture or icon that has no file.
void VNQCWeaponBlocks::moveFile(const std::string& from, const std::string& to)
{
    if (from == to || !fileExists(from)) return;
    // FALSE lets the copy replace an existing target. If it fails the source is kept, because the
    // deletion below comes after a successful copy.
    if (!CopyFileA(from.c_str(), to.c_str(), FALSE)) return;
    DeleteFileA(from.c_str());
    // A file this object wrote keeps being cleaned up under its new name.
    if (written_.erase(from)) written_.insert(to);
}

// ---- Campaign carry-over of scenario unit types ----

namespace {

// The k-th kept type gets 30000 + k as its picture, icon and battle-data number, where it had one
// of its own.
constexpr int kCarriedFileNumber = 30000;

// Temporary names use prefixes of their own and the position k, so they do not meet the scenario
// names still in use.
std::string carryPictureFile(int n)
{
    return numberedFile("gmd%d.bmp", n, DataFolderUnit);
}

std::string carryIconFile(int set, int n)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s%d_%d.bmp", set < 3 ? "wtd" : "mid", n, kIconSizes[set]);
    return dataPath(name, DataFolderUnit);
}

std::string carryBattleFile(int n)
{
    return numberedFile("rfd%d.dat", n, DataFolderBattle);
}

bool isScenarioUnitTypeId(int id)
{
    return id >= UnitTypeIds::scenarioFirst && id < UnitTypeIds::userFirst;
}

// The scenario unit types the troops use, with the types they transform
// into, one of each run of types the same: the troops that had a dropped
// one take the kept one's id. remembered: the troops' ids of scenario types.
std::vector<int> keptScenarioTypes(const VNQCMasterData& master, const std::vector<uint16_t*>& troopTypeIds,
                                   const std::function<bool(int a, int b)>& same, std::vector<uint16_t*>& remembered)
{
    std::vector<int> kept;
    // Passes over ids outside the scenario range, ids without a record and ids already in the
    // list, so troops sharing a type add it once.
    auto keep = [&](int id) {
        if (isScenarioUnitTypeId(id) && master.unitType(id) && std::find(kept.begin(), kept.end(), id) == kept.end())
            kept.push_back(id);
    };
    for (uint16_t* id : troopTypeIds) {
        if (!isScenarioUnitTypeId(*id)) continue;
        keep(*id);
        // A transform target is kept even when no troop has its id at present, since the type
        // could not transform without it.
        if (const UnitTypeRecord* t = master.unitType(*id); t && t->hasTransformTarget()) keep(t->transformTargetId());
        remembered.push_back(id);
    }
    // The earlier of two equal types stays. After an erase j is not advanced, because the next
    // candidate has moved into its place.
    for (size_t i = 0; i < kept.size(); ++i)
        for (size_t j = i + 1; j < kept.size();) {
            if (!same(kept[i], kept[j])) {
                ++j;
                continue;
            }
            // Troops of the dropped type are redirected before its id leaves the list.
            for (uint16_t* id : remembered)
                if (*id == kept[j]) *id = static_cast<uint16_t>(kept[i]);
            kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(j));
        }
    return kept;
}

}  // namespace

// Renumbers the kept types in two passes. Old and new names can overlap: with kept ids userFirst -
// 2 and userFirst - 1, the first type's new id is the second one's old id, and a direct move would
// overwrite a picture still needed. The ids behind troopTypeIds are rewritten in place, and the
// master data receives the new list at the end.
void VNQCWeaponBlocks::carryOverScenarioTypes(const std::vector<uint16_t*>& troopTypeIds,
                                              const std::function<bool(int a, int b)>& same)
{
    std::vector<uint16_t*> remembered;
    const std::vector<int> kept = keptScenarioTypes(master_, troopTypeIds, same, remembered);
    std::vector<UnitTypeRecord> types;
    // Copies are made, so the changes below leave the master data alone until the whole list is
    // replaced.
    for (int id : kept) types.push_back(*master_.unitType(id));

    // First pass: new ids, and every file to a temporary name.
    const int n = static_cast<int>(types.size());
    std::vector<std::pair<int, int>> renumbered;  // (new, old)
    std::vector<RealFightRecord> battles(static_cast<size_t>(n));
    std::vector<bool> hasBattle(static_cast<size_t>(n), false);
    std::vector<bool> iconMoved(static_cast<size_t>(n) * 6, false);
    for (int k = 0; k < n; ++k) {
        UnitTypeRecord& t = types[static_cast<size_t>(k)];
        // New ids count down from the top of the scenario range: userFirst - 1, then userFirst -
        // 2.
        const int oldId = t.id, newId = UnitTypeIds::userFirst - 1 - k;
        renumbered.emplace_back(newId, oldId);
        if (t.pictureId >= kFirstFileNumber) {
            // The old file name is built from the type's id, so this has to run before t.id
            // changes.
            moveFile(pictureFileOf(t), carryPictureFile(k));
            t.pictureId = static_cast<uint16_t>(kCarriedFileNumber + k);
        }
        t.id = static_cast<uint16_t>(newId);
        for (int set = 0; set < 6; ++set) {
            uint16_t* icon = iconField(t, set);
            if (*icon < kFirstFileNumber) continue;
            moveFile(scenarioIconFile(set, *icon), carryIconFile(set, k));
            *icon = static_cast<uint16_t>(kCarriedFileNumber + k);
            // The second pass cannot tell a moved icon from the new number alone, since the old
            // number could already be 30000 or more.
            iconMoved[static_cast<size_t>(k) * 6 + set] = true;
        }
        RealFightRecord& b = battles[static_cast<size_t>(k)];
        // The copy is taken under the old id; the stored record is removed after this pass.
        if (battles_.copyRecord(static_cast<uint32_t>(oldId), b)) {
            hasBattle[static_cast<size_t>(k)] = true;
            b.unitTypeId = static_cast<uint16_t>(newId);
            if (b.spriteNumber >= kFirstFileNumber) moveFile(scenarioBattleDataFile(b.spriteNumber), carryBattleFile(k));
        }
        // A rewritten id leaves the list. Otherwise a troop just moved from userFirst - 2 to
        // userFirst - 1 could match the next type's old id and be changed a second time.
        for (auto it = remembered.begin(); it != remembered.end();) {
            if (**it == oldId) {
                **it = static_cast<uint16_t>(newId);
                it = remembered.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Runs after the loop above because a target may come later in the list and have had no new id
    // yet.
    for (UnitTypeRecord& t : types) {
        if (!t.hasTransformTarget()) continue;
        for (const auto& [newId, oldId] : renumbered)
            if (t.transformTargetId() == oldId) {
                // The field holds the target's id plus one, while transformTargetId gives the id
                // itself.
                t.transformTarget = static_cast<uint16_t>(newId + 1);
                break;
            }
    }
    // Clears the whole range, dropped types included, before records are stored under new ids that
    // may equal old ones.
    for (int id = UnitTypeIds::scenarioFirst; id < UnitTypeIds::userFirst; ++id) battles_.removeRecord(static_cast<uint32_t>(id));

    // Second pass: the files to their names under the new numbers.
    for (int k = 0; k < n; ++k) {
        const UnitTypeRecord& t = types[static_cast<size_t>(k)];
        // t now has its new id, so the same function gives the new name.
        if (t.pictureId >= kFirstFileNumber) moveFile(carryPictureFile(k), pictureFileOf(t));
        for (int set = 0; set < 6; ++set)
            if (iconMoved[static_cast<size_t>(k) * 6 + set]) moveFile(carryIconFile(set, k), scenarioIconFile(set, kCarriedFileNumber + k));
        if (!hasBattle[static_cast<size_t>(k)]) continue;
        RealFightRecord& b = battles[static_cast<size_t>(k)];
        // The record still has the old sprite number here; it decides whether a file was moved in
        // the first pass.
        if (b.spriteNumber >= kFirstFileNumber) {
            b.spriteNumber = kCarriedFileNumber + k;
            moveFile(carryBattleFile(k), scenarioBattleDataFile(b.spriteNumber));
        }
        battles_.setRecord(b);
    }
    // Comes last, when the records have their final ids, numbers and transform targets.
    master_.replaceScenarioUnitTypes(types);
}

// ---- Scenario weapon block ----

// A scenario weapon block as read: nothing of it has reached the master
// data or the disk yet.
struct VNQCWeaponBlocks::StagedBlock {
    struct Type {
        UnitTypeRecord record{};
        std::vector<uint8_t> picture;
        // False when the stream gives the battle record's size as 0; battleData is then empty as
        // well.
        bool hasBattle = false;
        RealFightRecord battle{};
        std::vector<uint8_t> battleData;
        std::vector<uint8_t> description;
    };
    struct Icon {
        // The set index 0 to 5 as used by iconField.
        int set = 0;
        int id = 0;
        std::vector<uint8_t> bytes;
    };
    std::vector<ArmamentRecord> armaments;
    std::vector<Type> types;
    std::vector<Icon> icons;
};

// Checking, writing files and adding come in that order, so a damaged block or a failed required
// file throws before the master data changes. The result lists the slots whose armament name found
// no match.
std::vector<UnmatchedArmament> VNQCWeaponBlocks::readScenarioWeapons(ktCFile& in, const std::string& name)
{
    BlockReader r(in, name);
    StagedBlock block;
    const uint32_t armaments = r.count();
    for (uint32_t i = 0; i < armaments; ++i) {
        block.armaments.emplace_back();
        r.record(&block.armaments.back(), sizeof(ArmamentRecord), r.u32());
    }
    const uint32_t types = r.count();
    for (uint32_t i = 0; i < types; ++i) {
        StagedBlock::Type& t = block.types.emplace_back();
        r.record(&t.record, sizeof t.record, r.u32());
        t.picture = r.sizedBytes();
        const uint32_t battleSize = r.u32();
        // A size of 0 means that neither the record nor the size of the battle data follows.
        if (battleSize) {
            t.hasBattle = true;
            r.record(&t.battle, sizeof t.battle, battleSize);
            t.battleData = r.sizedBytes();
        }
        t.description = r.sizedBytes();
    }
    for (int set = 0; set < 6; ++set) {
        const uint32_t n = r.count();
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t id = r.u32();
            // Read before the test below, so a dropped icon still moves the stream on to the next
            // one.
            std::vector<uint8_t> icon = r.sizedBytes();
            // Icon fields have 16 bits, so no unit type could refer to a larger id.
            if (!icon.empty() && id <= 0xFFFF) block.icons.push_back({set, static_cast<int>(id), std::move(icon)});
        }
    }
    checkStagedBlock(block, name.empty() ? in.name() : name);
    writeStagedFiles(block);
    return addStagedWeapons(block);
}

std::vector<UnmatchedArmament> VNQCWeaponBlocks::readScenarioWeaponsFromMemory(const void* image, size_t size,
                                                                               const std::string& name)
{
    VNQCMemoryReader in(image, size);
    return readScenarioWeapons(in, name);
}

// What the master data could refuse is refused here, before anything is added.
void VNQCWeaponBlocks::checkStagedBlock(const StagedBlock& block, const std::string& name) const
{
    // The scenario armament ids that are left: the length of the range less those in use.
    const size_t armamentRoom = ArmamentIds::userFirst - ArmamentIds::scenarioFirst - master_.scenarioArmaments().size();
    bool fits = block.armaments.size() <= armamentRoom;
    std::set<int> ids;
    for (const StagedBlock::Type& t : block.types) {
        const int id = t.record.id;
        // The insert fails for an id that occurs twice within the block, which the master data
        // could not show because nothing has been added yet.
        fits = fits && id >= UnitTypeIds::scenarioFirst && id < UnitTypeIds::userFirst && !master_.unitType(id) &&
               ids.insert(id).second;
    }
    if (!fits) throwBlockDamaged(name);
}

// Every file first: one that cannot be written takes the others of the
// block with it, and the master data has not been touched.
void VNQCWeaponBlocks::writeStagedFiles(const StagedBlock& block)
{
    // Needed to tell this block's new files from those of earlier writes.
    const std::set<std::string> before = written_;
    try {
        for (const StagedBlock::Type& t : block.types) {
            // Pictures and battle data must succeed, so they throw on failure. Descriptions and
            // icons are optional and their errors are dropped.
            if (!t.picture.empty()) writeFile(pictureFileOf(t.record), t.picture, false);
            if (!t.battleData.empty()) writeFile(scenarioBattleDataFile(t.battle.spriteNumber), t.battleData, false);
            if (!t.description.empty()) writeFile(descriptionFileOf(t.record, false), t.description, true);
        }
        for (const StagedBlock::Icon& icon : block.icons)
            writeFile(scenarioIconFile(icon.set, icon.id), icon.bytes, true);
    } catch (ktCError*) {
        // Paths already listed before the block are left on disk, even if it has overwritten them.
        for (const std::string& path : written_)
            if (!before.count(path)) DeleteFileA(path.c_str());
        written_ = before;
        // Passes the same pointer on; it must not be deleted here.
        throw;
    }
}

std::vector<UnmatchedArmament> VNQCWeaponBlocks::addStagedWeapons(StagedBlock& block)
{
    // Armaments go in first, because the slots below are resolved by name and may refer to them.
    for (const ArmamentRecord& a : block.armaments) master_.addScenarioArmament(a);
    std::vector<UnmatchedArmament> unmatched;
    for (StagedBlock::Type& staged : block.types) {
        UnitTypeRecord& t = staged.record;
        for (WeaponSlot& slot : t.weapons) {
            // The names come straight from the stream, so their last byte is set to zero before
            // they are used as C strings.
            slot.name[sizeof slot.name - 1] = 0;
            slot.subName[sizeof slot.subName - 1] = 0;
            // A slot without a name keeps the armament id that was stored.
            if (!slot.name[0]) continue;
            slot.armamentId = static_cast<uint16_t>(master_.findArmamentByName(slot.name, slot.subName, false, -1));
            // The search gives 0 for no match. The slot keeps that 0 and the type is still added.
            if (slot.armamentId == 0)
                unmatched.push_back({fieldText(t.name, sizeof t.name), slot.name, slot.subName});
        }
        master_.addUnitType(t);
        if (staged.hasBattle) {
            staged.battle.unitTypeId = t.id;  // a record never replaces another type's
            battles_.setRecord(staged.battle);
        }
    }
    return unmatched;
}

// Writes the layout that readScenarioWeapons takes in: armaments, then the types with their files,
// then six icon lists. The order and the size fields have to change in both together.
void VNQCWeaponBlocks::writeScenarioWeapons(ktCFile& out) const
{
    const auto& armaments = master_.scenarioArmaments();
    writeU32(out, static_cast<uint32_t>(armaments.size()));
    for (const ArmamentRecord& a : armaments) {
        writeU32(out, sizeof a);
        out.write(&a, sizeof a);
    }
    const auto& types = master_.scenarioUnitTypes();
    writeU32(out, static_cast<uint32_t>(types.size()));
    // Sets write an icon shared by several types once, in ascending order of id.
    std::set<int> iconSets[6];
    for (const UnitTypeRecord& t : types) {
        writeU32(out, sizeof t);
        out.write(&t, sizeof t);
        writeSized(out, t.pictureId >= kFirstFileNumber ? fileBytesOrNone(pictureFileOf(t)) : std::vector<uint8_t>());
        // A type without a battle record is written with a zeroed one, so the reader sees a size
        // above 0 for each type written here.
        RealFightRecord battle{};
        battles_.copyRecord(t.id, battle);
        writeU32(out, sizeof battle);
        out.write(&battle, sizeof battle);
        writeSized(out, battle.spriteNumber >= kFirstFileNumber ? fileBytesOrNone(scenarioBattleDataFile(battle.spriteNumber))
                                                               : std::vector<uint8_t>());
        writeSized(out, fileBytesOrNone(descriptionFileOf(t, false)));
        UnitTypeRecord copy = t;
        for (int set = 0; set < 6; ++set)
            if (*iconField(copy, set) >= kFirstFileNumber) iconSets[set].insert(*iconField(copy, set));
    }
    for (int set = 0; set < 6; ++set) {
        writeU32(out, static_cast<uint32_t>(iconSets[set].size()));
        for (int id : iconSets[set]) {
            writeU32(out, static_cast<uint32_t>(id));
            writeSized(out, fileBytesOrNone(scenarioIconFile(set, id)));
        }
    }
}

void VNQCWeaponBlocks::removeScenarioWeapons()
{
    // Done while the list of scenario types still exists; the next call clears it.
    for (const UnitTypeRecord& t : master_.scenarioUnitTypes()) battles_.removeRecord(t.id);
    master_.clearScenarioData();
    // Paths in written_ came from scenario writes, so files of the user's own types are not in
    // this list.
    for (const std::string& path : written_) DeleteFileA(path.c_str());
    written_.clear();
}

// ---- Scenario copies of user unit types ----

int VNQCWeaponBlocks::copyUnitTypeToScenario(int unitTypeId, bool inner)
{
    // Shared by the whole recursion through missiles and transform targets, so a type already
    // visited is not copied again.
    std::set<int> inProgress;
    return copyUnitType(unitTypeId, inner, inProgress);
}

// Returns the new scenario id or 0. inner marks the copy of a transform partner, whose own target
// is not followed; the outer call joins the two.
int VNQCWeaponBlocks::copyUnitType(int unitTypeId, bool inner, std::set<int>& inProgress)
{
    const UnitTypeRecord* source = master_.unitType(unitTypeId);
    if (!source || inProgress.count(unitTypeId)) return 0;  // a missile that launches itself ends here
    inProgress.insert(unitTypeId);
    UnitTypeRecord copy = *source;
    int j = 0;
    for (int id = UnitTypeIds::scenarioFirst; id < UnitTypeIds::userFirst && !j; ++id)
        if (!master_.unitType(id)) j = id;
    if (!j) return 0;
    // Taken while the copy still has its user id, since the name of a scenario picture is built
    // from the new id.
    const std::string oldPicture = pictureFileOf(copy);
    RealFightRecord battle{};
    battles_.copyRecord(copy.id, battle);
    copy.id = static_cast<uint16_t>(j);

    for (WeaponSlot& slot : copy.weapons) {
        // Lower ids can be used from a scenario type directly and need no copy.
        if (slot.armamentId < ArmamentIds::userFirst) continue;
        const ArmamentRecord* found = master_.armament(slot.armamentId);
        if (!found) continue;
        // Worked on as a copy, so the user's own armament keeps its missile unit.
        ArmamentRecord a = *found;
        // A missile that is itself a user type needs a scenario copy too. If that gives 0, the
        // armament is left with missile unit 0.
        if (a.missileUnit >= UnitTypeIds::userFirst)
            a.missileUnit = static_cast<uint16_t>(copyUnitType(a.missileUnit, false, inProgress));
        const int newId = addArmament(a, 1);
        const ArmamentRecord* added = master_.armament(newId);
        slot.armamentId = static_cast<uint16_t>(newId);
        if (added) {
            // addArmament may have changed the sub-name to make it unique, and readScenarioWeapons
            // resolves slots by name, so the slot has to take over the final names.
            std::memcpy(slot.name, added->name, sizeof slot.name);
            std::memset(slot.subName, 0, sizeof slot.subName);
            std::memcpy(slot.subName, added->subName, sizeof slot.subName);
        }
    }
    if (copy.pictureId >= kFirstFileNumber) copyFile(oldPicture, pictureFileOf(copy));
    battle.unitTypeId = static_cast<uint16_t>(j);
    battles_.setRecord(battle);
    // The number stays the same and the prefix changes: 20003.dat is copied to g20003.dat.
    if (battle.spriteNumber >= kFirstFileNumber)
        copyFile(userBattleDataFile(battle.spriteNumber), scenarioBattleDataFile(battle.spriteNumber));
    for (int set = 0; set < 6; ++set) {
        uint16_t* field = iconField(copy, set);
        if (*field < kFirstFileNumber) continue;
        // The user file's name must be built before the field is given its new number.
        const std::string from = userIconFile(set, *field);
        *field = static_cast<uint16_t>(j + 20000);
        copyFile(from, scenarioIconFile(set, *field));
    }
    if (copy.descriptionId >= kFirstFileNumber) {
        // Same order as for the icons: the old name first, then the new number.
        const std::string from = descriptionFileOf(copy, true);
        copy.descriptionId = static_cast<uint16_t>(j + 20000);
        copyFile(from, descriptionFileOf(copy, false));
    }
    const int target = source->hasTransformTarget() ? source->transformTargetId() : -1;
    if (!master_.addUnitType(copy)) return 0;
    if (!inner && target >= 0) {
        const int targetCopy = copyUnitType(target, true, inProgress);
        if (targetCopy) {
            // The two copies point at each other, each by the other's id plus one.
            master_.unitType(j)->transformTarget = static_cast<uint16_t>(targetCopy + 1);
            master_.unitType(targetCopy)->transformTarget = static_cast<uint16_t>(j + 1);
        }
    }
    return j;
}

// Adds the record under a name and sub-name pair that is not yet taken and returns its id, or 0.
// Kind 1 adds to the scenario list, other kinds to the user list.
int VNQCWeaponBlocks::addArmament(ArmamentRecord record, int kind)
{
    char base[armamentSubNameSize + 1] = {};
    std::memcpy(base, record.subName, armamentSubNameSize);
    // Cuts a sub-name that fills its field, so one byte remains for the terminator.
    base[armamentSubNameSize - 1] = 0;
    char name[armamentNameSize + 1] = {};
    std::memcpy(name, record.name, armamentNameSize);
    std::string candidate = base;
    auto taken = [&](const std::string& sub) { return master_.findArmamentByName(name, sub.c_str(), true, -1) != 0; };
    auto fits = [](const std::string& sub) { return sub.size() < static_cast<size_t>(armamentSubNameSize); };
    if (taken(candidate)) {
        bool found = false;
        // Limits the number by the length in bytes: 6 bytes allow 0 to 19, 7 allow 0 to 9, and 8
        // give -1, so no number is tried.
        const int last = 79 - 10 * static_cast<int>(std::strlen(base));
        for (int n = 0; n <= last && !found; ++n) {
            candidate = std::string(base) + std::to_string(n);
            found = fits(candidate) && !taken(candidate);
        }
        // Used when no numbered form of the old sub-name was free; it gives up the old text for
        // TYPE0, TYPE1 and so on.
        for (int n = 0; n <= 9999 && !found; ++n) {
            candidate = "TYPE" + std::to_string(n);
            found = fits(candidate) && !taken(candidate);
        }
        if (!found) return 0;
    }
    // Clears the old text first; candidate is shorter than the field, so a zero byte follows it.
    std::memset(record.subName, 0, sizeof record.subName);
    std::memcpy(record.subName, candidate.data(), candidate.size());
    const bool scenario = kind == 1;
    if (!(scenario ? master_.addScenarioArmament(record) : master_.addUserArmament(record))) return 0;
    const auto& list = scenario ? master_.scenarioArmaments() : master_.userArmaments();
    // The new record is the last of its list and ids follow the list order: with one entry the id
    // is the first of the range, with three the first plus 2.
    return (scenario ? ArmamentIds::scenarioFirst : ArmamentIds::userFirst) - 1 + static_cast<int>(list.size());
}

// ---- User weapon blocks ----

int VNQCWeaponBlocks::userWeaponKind(const char* magic)
{
    // Compares eight bytes, so magic needs no terminator.
    for (int k = 0; k < kUserBlockKinds; ++k)
        if (std::memcmp(magic, kUserMagics[k], 8) == 0) return k;
    return -1;
}

// Returns the number of entries that follow, or 0 for an unknown magic, a short stream or too many
// entries. kind is -1 unless the magic was recognised.
int VNQCWeaponBlocks::readUserWeaponHeader(ktCFile& in, int& kind)
{
    char magic[8];
    kind = -1;
    if (in.read(magic, 8) != 8) return 0;
    kind = userWeaponKind(magic);
    if (kind < 0) return 0;
    // This kind stores no number of entries and holds exactly one.
    if (kind == 0) return 1;
    uint32_t n = 0;
    if (in.read(&n, 4) != 4 || n > kListLimit) return 0;
    return static_cast<int>(n);
}

// Turns a damaged or short entry into false. The entry may then be partly filled and the stream
// stands somewhere inside it, so a caller cannot go on to the next one.
bool VNQCWeaponBlocks::readUserWeaponEntry(ktCFile& in, UserWeaponEntry& entry, int kind)
{
    try {
        BlockReader r(in);
        entry = UserWeaponEntry{};
        r.record(&entry.type, sizeof entry.type, r.u32());
        // One size for the whole entry, used by each slot that has an armament.
        const uint32_t armamentSize = r.u32();
        for (int s = 0; s < weaponSlotCount; ++s) {
            const uint32_t flag = r.u32();
            // With any other flag no record follows, and the slot's armament stays empty.
            if (flag != 1) continue;
            r.record(&entry.armaments[s], sizeof(ArmamentRecord), armamentSize);
            entry.hasArmament[s] = true;
        }
        // Kinds 0 to 3 store one picture without a variant; kind 4 stores 0 to 2 files with the
        // variant before them.
        if (kind < 4) {
            entry.pictures[0] = r.sizedBytes();
        } else {
            const uint32_t files = r.u32();
            if (files > 2) r.damaged();
            if (files) {
                entry.pictureVariant = static_cast<int>(r.u32());
                // The variant later selects file names and the number of sides, so values outside
                // 0 to 9 are refused here.
                if (entry.pictureVariant < 0 || entry.pictureVariant > 9) r.damaged();
                for (uint32_t f = 0; f < files; ++f) entry.pictures[f] = r.sizedBytes();
            }
        }
        const uint32_t battleSize = r.u32();
        if (battleSize) {
            r.record(&entry.battle, sizeof entry.battle, battleSize);
            entry.hasBattleRecord = true;
        }
        entry.battleData = r.sizedBytes();
        // With 1, six icons follow and, from kind 3 on, the description; with another value there
        // are four bytes to pass over.
        if (r.u32() == 1) {
            for (auto& icon : entry.icons) icon = r.sizedBytes();
            if (kind >= 3) entry.description = r.sizedBytes();
        } else {
            r.skip(4);
        }
        return true;
    } catch (ktCError* e) {
        delete e;
        return false;
    }
}

// Writes the newest kind in the order in which readUserWeaponEntry reads it.
void VNQCWeaponBlocks::writeUserWeaponBlock(ktCFile& out, const std::vector<int>& unitTypeIds) const
{
    out.write(kUserMagics[4], 8);
    std::vector<const UnitTypeRecord*> types;
    // Ids without a record are left out before the number is written, so it matches the entries
    // that follow.
    for (int id : unitTypeIds)
        if (const UnitTypeRecord* t = master_.unitType(id)) types.push_back(t);
    writeU32(out, static_cast<uint32_t>(types.size()));
    for (const UnitTypeRecord* t : types) {
        writeU32(out, sizeof *t);
        out.write(t, sizeof *t);
        writeU32(out, sizeof(ArmamentRecord));
        for (const WeaponSlot& slot : t->weapons) {
            // Armaments below the scenario range go as the id in the slot with flag 0; the others
            // are included as whole records.
            const ArmamentRecord* a = slot.armamentId >= ArmamentIds::scenarioFirst ? master_.armament(slot.armamentId) : nullptr;
            writeU32(out, a ? 1 : 0);
            if (a) out.write(a, sizeof *a);
        }
        if (t->pictureId >= kFirstFileNumber) {
            std::string path;
            int variant = 0;
            unitPictureFile(path, variant, *t);
            // Variant 6 stands for a left and right pair with suffix h, so two files follow;
            // variant 1 is the single file with that suffix.
            const bool pair = variant >= 5;
            writeU32(out, pair ? 2 : 1);
            writeU32(out, static_cast<uint32_t>(variant));
            for (int side = 0; side < (pair ? 2 : 1); ++side) {
                unitPictureVariantFile(path, t->pictureId, variant, side);
                // A missing file is written as size 0, which keeps the number of files as
                // announced.
                writeSized(out, fileBytesOrNone(path));
            }
        } else {
            writeU32(out, 0);
        }
        RealFightRecord battle{};
        battles_.copyRecord(t->id, battle);
        writeU32(out, sizeof battle);
        out.write(&battle, sizeof battle);
        writeU32(out, 0);  // battle data stays with the installation
        // Announces the six icons and the description that follow.
        writeU32(out, 1);
        UnitTypeRecord copy = *t;
        for (int set = 0; set < 6; ++set) {
            const int id = *iconField(copy, set);
            writeSized(out, id >= kFirstFileNumber ? fileBytesOrNone(userIconFile(set, id)) : std::vector<uint8_t>());
        }
        writeSized(out, fileBytesOrNone(descriptionFileOf(*t, true)));
    }
}

// Stops at the n-th free id; n = 0 is true at once.
bool VNQCWeaponBlocks::hasFreeUserUnitTypeIds(int n) const
{
    int free = 0;
    for (int id = UnitTypeIds::userFirst; id < UnitTypeIds::indexSize && free < n; ++id)
        if (!master_.unitType(id)) ++free;
    return free >= n;
}

int VNQCWeaponBlocks::freeUserUnitTypeId() const
{
    for (int id = UnitTypeIds::userFirst; id < UnitTypeIds::indexSize; ++id)
        if (!master_.unitType(id)) return id;
    return -1;
}

int VNQCWeaponBlocks::freeUserPictureId()
{
    // A number is taken by a picture of any variant, not only the plain one.
    for (int n = kFirstFileNumber; n <= kLastFileNumber; ++n) {
        bool taken = false;
        std::string path;
        // Variants 0 to 4 have one name and 5 to 9 have two, so up to 15 names are tried for each
        // number.
        for (int variant = 0; variant < 10 && !taken; ++variant)
            for (int side = 0; side < (variant >= 5 ? 2 : 1) && !taken; ++side) {
                unitPictureVariantFile(path, n, variant, side);
                taken = fileExists(path);
            }
        if (!taken) return n;
    }
    return -1;
}

int VNQCWeaponBlocks::freeUserTypeIconId(int size)
{
    // A size other than 16 or 32 counts as 48.
    const int set = size == 16 ? 0 : size == 32 ? 1 : 2;
    return firstFreeNumber([set](int n) { return userIconFile(set, n); });
}

int VNQCWeaponBlocks::freeUserMarkIconId(int size)
{
    // Mark icons are sets 3 to 5, with the same rule for sizes.
    const int set = size == 16 ? 3 : size == 32 ? 4 : 5;
    return firstFreeNumber([set](int n) { return userIconFile(set, n); });
}

int VNQCWeaponBlocks::freeUserBattleDataId()
{
    return firstFreeNumber([](int n) { return userBattleDataFile(n); });
}

int VNQCWeaponBlocks::freeUserDescriptionId()
{
    return firstFreeNumber([](int n) { return numberedFile("edc%d.txt", n, DataFolderUnit); });
}

// Returns false when there are too few free ids, an entry is damaged or a type cannot be added. In
// the last case the entries before it stay added and are listed in pairs. A stream without a valid
// header gives true with no pairs.
bool VNQCWeaponBlocks::importUserWeapons(ktCFile& in, std::vector<uint32_t>& pairs)
{
    pairs.clear();
    int kind = -1;
    const int count = readUserWeaponHeader(in, kind);
    if (count == 0) return true;
    if (!hasFreeUserUnitTypeIds(count)) return false;
    // Read every entry first: links between them need all the new ids, and
    // a damaged block then adds nothing.
    std::vector<UserWeaponEntry> entries(static_cast<size_t>(count));
    for (UserWeaponEntry& e : entries)
        if (!readUserWeaponEntry(in, e, kind)) return false;
    std::map<int, int> newIds;
    // Runs ahead over free ids, since none of the new types is in the master data yet. If
    // userFirst is in use and the next two ids are free, two entries get userFirst + 1 and
    // userFirst + 2.
    int next = UnitTypeIds::userFirst;
    for (const UserWeaponEntry& e : entries) {
        while (master_.unitType(next)) ++next;
        newIds[e.type.id] = next++;
    }
    for (UserWeaponEntry& e : entries) {
        const int oldId = e.type.id;
        const int newId = newIds[oldId];
        // A target within the block is moved to its new id, plus one as the field requires. A
        // target outside the block is left as it was.
        if (e.type.hasTransformTarget() && newIds.count(e.type.transformTargetId()))
            e.type.transformTarget = static_cast<uint16_t>(newIds[e.type.transformTargetId()] + 1);
        // Missile units follow the same map, so an imported launcher uses the missile imported
        // with it.
        for (ArmamentRecord& a : e.armaments)
            if (a.missileUnit >= UnitTypeIds::scenarioFirst && newIds.count(a.missileUnit))
                a.missileUnit = static_cast<uint16_t>(newIds[a.missileUnit]);
        if (!addUserEntry(e, newId)) return false;
        // The new id is in the upper 16 bits and the old one in the lower: new 0x1234 and old
        // 0x0056 give 0x12340056. commit takes them apart again.
        pairs.push_back(static_cast<uint32_t>(newId) << 16 | static_cast<uint32_t>(oldId));
    }
    return true;
}

// Chooses numbers for the files, brings in armaments, icons and description, then adds the type,
// and writes pictures and the battle record after that. Returns 1, or 0 when the type is refused.
int VNQCWeaponBlocks::addUserEntry(UserWeaponEntry& e, int newId)
{
    UnitTypeRecord& t = e.type;
    t.id = static_cast<uint16_t>(newId);
    const bool hasPicture = !e.pictures[0].empty();
    // The number has to be in the record before the type is added; the files themselves are
    // written afterwards.
    if (hasPicture) t.pictureId = static_cast<uint16_t>(freeUserPictureId());
    for (int s = 0; s < weaponSlotCount; ++s) {
        WeaponSlot& slot = t.weapons[s];
        // A slot whose armament did not come with the entry keeps its id and names.
        if (slot.armamentId < ArmamentIds::scenarioFirst || !e.hasArmament[s]) continue;
        const int id = addArmament(e.armaments[s], 2);
        const ArmamentRecord* added = master_.armament(id);
        slot.armamentId = static_cast<uint16_t>(id);
        if (added) {
            // The sub-name may have been changed to avoid one already in use.
            std::memcpy(slot.name, added->name, sizeof slot.name);
            std::memcpy(slot.subName, added->subName, sizeof slot.subName);
        }
    }
    for (int set = 0; set < 6; ++set) {
        if (e.icons[set].empty()) continue;
        const int id = set < 3 ? freeUserTypeIconId(kIconSizes[set]) : freeUserMarkIconId(kIconSizes[set]);
        // Without a free number the icon is dropped and the rest of the entry is still imported.
        if (id < 0) continue;
        *iconField(t, set) = static_cast<uint16_t>(id);
        // Writing at once makes the number count as taken in the next search.
        writeFile(userIconFile(set, id), e.icons[set], true, false);
    }
    if (!e.description.empty()) {
        const int id = freeUserDescriptionId();
        if (id >= 0) {
            t.descriptionId = static_cast<uint16_t>(id);
            writeFile(descriptionFileOf(t, true), e.description, true, false);
        }
    }
    if (!master_.addUnitType(t)) return 0;
    if (hasPicture) {
        const int variant = e.pictureVariant;
        std::string path;
        for (int side = 0; side < (variant >= 5 ? 2 : 1); ++side) {
            // If a pair lacks its second picture, the first is used for both sides.
            const std::vector<uint8_t>& bytes = e.pictures[side].empty() ? e.pictures[0] : e.pictures[side];
            unitPictureVariantFile(path, t.pictureId, variant, side);
            writeFile(path, bytes, true, false);
        }
        // Removes other variants under this number, which the search in unitPictureFile could
        // otherwise find first.
        deleteUnitPictures(variant, t.pictureId);
    }
    RealFightRecord battle = e.hasBattleRecord ? e.battle : RealFightRecord{};
    battle.unitTypeId = t.id;
    // The picture's number serves as the sprite number unless the entry brought battle data, which
    // gets a number of its own.
    battle.spriteNumber = t.pictureId;
    if (!e.battleData.empty()) {
        battle.spriteNumber = freeUserBattleDataId();
        if (battle.spriteNumber >= 0) writeFile(userBattleDataFile(battle.spriteNumber), e.battleData, true, false);
    }
    battles_.setRecord(battle);
    return 1;
}

VNQCWeaponBlockImport::VNQCWeaponBlockImport(VNQCWeaponBlocks& blocks, VNQCMasterData& master,
                                             VNQCRealFightData& battles, std::string masterFolder,
                                             std::string battleFile)
    : blocks_(blocks), master_(master), battles_(battles), masterFolder_(std::move(masterFolder)),
      battleFile_(std::move(battleFile))
{
}

void VNQCWeaponBlockImport::read(ktCFile& file)
{
    // The block runs to the end of the file.
    const int64_t rest = file.size() - file.position();
    // Keeps the raw bytes, because commit parses them a second time. A position at or past the end
    // gives an empty block.
    block_.assign(static_cast<size_t>(rest > 0 ? rest : 0), 0);
    if (!block_.empty() && file.read(block_.data(), static_cast<uint32_t>(block_.size())) != block_.size())
        throw new ktCFileError(ktCFileError::Read, file.name().c_str());
    carried_.clear();
    VNQCMemoryReader reader(block_.data(), block_.size());
    int kind = -1;
    const int count = blocks_.readUserWeaponHeader(reader, kind);
    // The entries are parsed to test the block and to collect the old ids in their order; their
    // contents are discarded.
    for (int i = 0; i < count; ++i) {
        UserWeaponEntry entry;
        if (!blocks_.readUserWeaponEntry(reader, entry, kind)) {
            carried_.clear();  // a damaged block carries nothing
            return;
        }
        carried_.push_back(entry.type.id);
    }
}

// Meant to be asked after read and before commit; with nothing carried it is true.
bool VNQCWeaponBlockImport::fits() const
{
    return blocks_.hasFreeUserUnitTypeIds(static_cast<int>(carried_.size()));
}

// newIds runs parallel to the carried ids, with 0 where the import gave no new id.
bool VNQCWeaponBlockImport::commit(std::vector<int>& newIds)
{
    newIds.clear();
    // Without carried types no data file is rewritten.
    if (carried_.empty()) return true;
    VNQCMemoryReader reader(block_.data(), block_.size());
    std::vector<uint32_t> pairs;
    if (!blocks_.importUserWeapons(reader, pairs)) return false;
    for (int oldId : carried_) {
        int newId = 0;
        for (uint32_t pair : pairs) {
            // Compares the lower half, the old id, and takes the new one from the upper half.
            if (static_cast<int>(pair & 0xFFFF) == oldId) newId = static_cast<int>(pair >> 16);
        }
        newIds.push_back(newId);
    }
    // If the unit types cannot be written, the armament file is not attempted.
    bool written = master_.writeUserUnitTypeFile(masterFolder_ + "uweapon.dat", 0) &&
                   master_.writeUserArmamentFile(masterFolder_ + "uwarm.dat");
    // Saved whether or not the two files above were written; the return value speaks for those two
    // alone.
    battles_.save(battleFile_);
    return written;
}
