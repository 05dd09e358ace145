/*
 * Loads the terrain, armament and unit-type tables from text files and finds their records by id
 * or name. Armaments and unit types are each held in three ranges, 0 standard, 1 scenario and 2
 * user; an index gives an id's position in its range plus one, with 0 for no record. Armaments
 * must be loaded before unit types, whose weapon slots are resolved through the armament names.
 * The file loaders parse into local tables first, so an error thrown while reading leaves the
 * current ones in place. Scenario records and terrain overlays can later be removed again.
 */
#include "game/data/masterdata.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/data/datapath.h"
#include "game/data/mastercolumns.h"
#include "game/data/sjistext.h"
#include "game/data/textreader.h"
#include "game/data/vocabulary.h"

namespace {

constexpr int lineBufferSize = 1024;
constexpr int terrainLimit = 256;  // a hex stores its terrain type in one byte
constexpr int terrainColumnCount = 110;
constexpr int armamentStandardLimit = ArmamentIds::standardLast;
constexpr int armamentRangeLimit = 20000;

// The position of a word is the category number that parseTerrain stores, so the order must not
// change.
const char* const categoryKeywords[terrainCategoryCount] = {
    "基本地形", "河川", "深い河", "凍結河川", "雪原", "浅瀬", "海", "トーチカ", "荒地", "道路",
    "仮設橋", "補給線", "建物", "首都", "大都市", "中都市", "小都市", "空港", "港", "工場",
    "基地", "橋", "油田", "原発", "ミサイル基地", "兵器工場", "ダム", "待避壕", "要塞", "仮設基地",
};

// The table lengths 17, 13 and 7 are repeated as the moduli in dataChecksum and must stay equal to
// them. A changed weight changes the checksums of unchanged files.
const std::uint32_t byteWeights[17] = {3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61};
const std::uint32_t wordWeights[13] = {67, 71, 73, 79, 83, 89, 97, 101, 103, 107, 109, 113, 127};
const std::uint32_t longWeights[7] = {131, 137, 139, 149, 151, 157, 163};

// Only the low eight bits are kept: 300 becomes 44 and -1 becomes 255.
std::uint8_t byteOf(long value) { return static_cast<std::uint8_t>(value); }
std::uint16_t wordOf(long value) { return static_cast<std::uint16_t>(value); }

// Reads every line whose first field is not empty.
template <typename Handler>
void forEachDataLine(VNQCTextReader& reader, Handler&& handler)
{
    char line[lineBufferSize];
    while (!reader.atEnd()) {
        reader.readLine(line, sizeof(line));
        VNQCFieldList fields(line);
        if (fields.isEmptyFirstField())
            continue;
        handler(fields);
    }
}

TerrainRecord parseTerrain(const VNQCFieldList& f)
{
    // The record must start zeroed, because the flag words are built with |= and an unknown
    // category word leaves category 0.
    TerrainRecord r{};
    copyTextField(r.name, sizeof(r.name), f.text(0));
    r.number = byteOf(f.number(1));
    for (int k = 0; k < terrainCategoryCount; ++k)
        if (std::strcmp(f.text(2), categoryKeywords[k]) == 0)
            r.category = static_cast<std::uint8_t>(k);
    // Costs start at column 3 and evasions at column 29, so both blocks are indexed by the same
    // movement type.
    for (int m = 0; m < Vocabulary::movementTypeCount; ++m) {
        r.moveCost[m] = byteOf(f.number(3 + m));
        r.evasion[m] = byteOf(f.number(29 + m));
    }
    r.destructionDurability = byteOf(f.number(55));
    r.durabilityCeiling = byteOf(f.number(56));
    r.occupationDurability = byteOf(f.number(57));
    std::uint16_t* groups[5] = {&r.refuel, &r.ammunition, &r.replenishment, &r.repair, &r.production};
    // Columns 58-87 form five groups of six marks, one bit per column. Group 2, mark 3 is column
    // 73 and sets 0x08 in replenishment.
    for (int g = 0; g < 5; ++g)
        for (int k = 0; k < 6; ++k)
            if (f.beginsWithMark(58 + 6 * g + k))
                *groups[g] |= static_cast<std::uint16_t>(1u << k);
    for (int layer = 0; layer < 6; ++layer)
        r.sight[layer] = byteOf(f.number(88 + layer));
    r.storage = byteOf(f.number(94));
    r.income = wordOf(f.number(95));
    r.column96 = wordOf(f.number(96));
    r.graphic = wordOf(f.number(97));
    // Columns 98-105 fill bits 0-7 in order, so column 105 sets 0x80.
    for (int b = 0; b < 8; ++b)
        if (f.isMark(98 + b))
            r.flags |= static_cast<std::uint8_t>(1u << b);
    if (f.isMark(106))
        r.mineFlags |= TerrainLandMines;
    if (f.isMark(107))
        r.mineFlags |= TerrainSeaMines;
    r.suppliesValue = static_cast<std::int32_t>(f.number(108));
    r.suppliesCapacity = static_cast<std::int32_t>(f.number(109));
    return r;
}

ArmamentRecord parseArmament(const VNQCFieldList& f)
{
    ArmamentRecord r{};
    copyTextField(r.name, sizeof(r.name), f.text(0));
    copyTextField(r.subName, sizeof(r.subName), f.text(1));
    r.range = byteOf(f.number(2));
    r.power = byteOf(f.number(3));
    // The columns do not follow the class order: column 8 (k = 4) fills class 6, and column 9
    // fills class 4.
    for (int k = 0; k < 9; ++k)
        r.hitRate[MasterColumns::hitRateClasses[k]] = byteOf(f.number(4 + k));
    r.bombing = byteOf(f.number(13));
    // An unknown weapon type word gives -1 and is stored as type 0, as if the first word had been
    // given.
    int type = vocabularyIndexOf(f.text(14), Vocabulary::weaponTypeFirst, Vocabulary::weaponTypeCount);
    r.weaponType = static_cast<std::uint8_t>(type < 0 ? 0 : type);
    r.supplyPrice = wordOf(f.number(15));
    // The bit comes from the table because a shift by k would be wrong from column 21 on, where k
    // = 5 sets 0x40.
    for (int k = 0; k < 7; ++k)
        if (f.isMark(16 + k))
            r.flags |= MasterColumns::armamentFlags[k];
    r.missileUnit = wordOf(f.number(23));
    r.firingInterval = byteOf(f.number(24));
    return r;
}

std::uint8_t parseHangarMask(const char* text)
{
    if (std::strcmp(text, vocabularyNone) == 0)
        return 0;
    // A carrier name is tried before the digits; a result of 0 means that the text is no such name
    // and is read as a bit pattern.
    std::uint8_t mask = carrierMaskOfName(text);
    if (mask != 0)
        return mask;
    // Eight digits 0 and 1, the most significant bit first; missing or
    // other characters count as 0.
    std::uint8_t bits = 0;
    // "01000001" gives 0x41, and the short text "1" gives 0x80 because digits count from the left.
    for (int k = 0; k < 8 && text[k] != '\0'; ++k)
        if (text[k] == '1')
            bits |= static_cast<std::uint8_t>(0x80u >> k);
    return bits;
}

std::uint8_t parseBoardingMask(const char* text)
{
    // An unknown boarding word gives an empty mask.
    int type = vocabularyIndexOf(text, Vocabulary::boardingTypeFirst, Vocabulary::boardingTypeCount);
    return type < 0 ? 0 : boardingTypeMasks[type];
}

int keywordOrZero(const char* text, int first, int count)
{
    // An unknown word becomes the first one of its group, so the caller cannot tell the two apart.
    int k = vocabularyIndexOf(text, first, count);
    return k < 0 ? 0 : k;
}

// Everything of a unit-type line but the id, the sequence, the transform
// rule and the armament ids, which depend on the file.
UnitTypeRecord parseUnitType(const VNQCFieldList& f, bool user)
{
    // Columns 0 and 73 are left to loadUnitTypeFile. Columns 6, 10 and 66-71 are not read.
    UnitTypeRecord r{};
    copyTextField(r.name, sizeof(r.name), f.text(1));
    r.enabled = f.isMark(2) ? 1 : 0;
    r.layerByte = byteOf(keywordOrZero(f.text(3), Vocabulary::layerFirst, Vocabulary::layerCount));
    r.movementType =
        byteOf(keywordOrZero(f.text(4), Vocabulary::movementTypeFirst, Vocabulary::movementTypeCount));
    r.code = byteOf(keywordOrZero(f.text(5), Vocabulary::unitTypeFirst, Vocabulary::unitTypeCodeCount));
    r.formationSize = byteOf(f.number(7));
    r.durability = byteOf(f.number(8));
    r.productionTurnsByte = byteOf(f.number(9));
    r.stealthRank = byteOf(f.number(11));
    r.concealmentRank = byteOf(f.number(12));
    r.underwaterConcealmentRank = byteOf(f.number(13));
    r.ecmRank = byteOf(f.number(14));
    // The bits are scattered, so they come from the table: column 18 (k = 3) sets 0x1000.
    for (int k = 0; k < 9; ++k)
        if (f.isMark(15 + k))
            r.abilities |= MasterColumns::abilities[k];
    r.nightAbility = byteOf(f.number(24));
    for (int layer = 0; layer < 6; ++layer) {
        r.sight[layer] = byteOf(f.number(25 + layer));
        r.intercept[layer] = byteOf(f.number(31 + layer));
    }
    r.price = static_cast<std::int32_t>(f.number(37));
    // Each hangar takes two columns, what it accepts and how many: hangar 1 uses 40 and 41.
    for (int h = 0; h < unitHangarSlots; ++h) {
        r.hangarMask[h] = parseHangarMask(f.text(38 + 2 * h));
        r.hangarCapacity[h] = byteOf(f.number(39 + 2 * h));
    }
    r.boardingMask = parseBoardingMask(f.text(54));
    // This ability is given by a word and not by a mark. It is added to the bits collected above.
    if (std::strcmp(f.text(55), MasterColumns::landingShip) == 0)
        r.abilities |= AbilityLanding;
    for (int k = 0; k < 7; ++k)
        r.evasion[MasterColumns::evasionClasses[k]] = wordOf(f.number(56 + k));
    for (int k = 0; k < 3; ++k)
        if (f.isMark(63 + k))
            r.supplier |= MasterColumns::suppliers[k];
    r.initialPack = byteOf(f.number(72));
    // Each slot spans four columns, of which the fourth is not read. Slot 2 starts at column 82.
    // The armament id stays 0 until the names are looked up.
    for (int s = 0; s < weaponSlotCount; ++s) {
        int column = MasterColumns::weaponSlots + 4 * s;
        copyTextField(r.weapons[s].name, sizeof(r.weapons[s].name), f.text(column));
        copyTextField(r.weapons[s].subName, sizeof(r.weapons[s].subName), f.text(column + 1));
        r.weapons[s].attacks = byteOf(f.number(column + 2));
    }
    // Each pack spans nine columns, ammunition first and fuel last: the fuel of pack 1 is column
    // 94 + 9 + 8 = 111.
    for (int p = 0; p < armamentPackCount; ++p) {
        int column = MasterColumns::packs + 9 * p;
        ArmamentPack& pack = r.packs[p];
        for (int s = 0; s < weaponSlotCount; ++s)
            pack.ammunition[s] = byteOf(f.number(column + s));
        pack.normalMove = byteOf(f.number(column + 5));
        pack.fastMove = byteOf(f.number(column + 6));
        pack.ecmEvasion = byteOf(f.number(column + 7));
        pack.fuel = wordOf(f.number(column + 8));
    }
    r.pictureId = wordOf(f.number(130));
    r.movementSound = wordOf(f.number(131));
    r.typeIcon32 = wordOf(f.number(132));
    r.typeIcon16 = wordOf(f.number(133));
    r.markIcon32 = wordOf(f.number(134));
    // Lines may end before these columns. The fallbacks copy icons read just above, so those must
    // be set first; a mark's 16-pixel icon falls back to the type's.
    r.typeIcon48 = f.has(135) ? wordOf(f.number(135)) : r.typeIcon32;
    r.markIcon16 = f.has(136) ? wordOf(f.number(136)) : r.typeIcon16;
    r.markIcon48 = f.has(137) ? wordOf(f.number(137)) : r.markIcon32;
    // Only user types read a description column; standard types get their own id as description in
    // loadUnitTypeFile.
    if (user)
        r.descriptionId = f.has(138) ? wordOf(f.number(138)) : 0;
    return r;
}

UnmatchedArmament unmatchedArmament(const UnitTypeRecord& type, const WeaponSlot& slot)
{
    return {fieldText(type.name, sizeof(type.name)), fieldText(slot.name, sizeof(slot.name)),
            fieldText(slot.subName, sizeof(slot.subName))};
}

std::string armamentNameKey(const char* name, const char* subName)
{
    std::string key = fieldText(name, armamentNameSize);
    // The zero byte keeps the two parts apart, so "AB" with "C" and "A" with "BC" make different
    // keys.
    key += '\0';
    key += fieldText(subName, armamentSubNameSize);
    return key;
}

}  // namespace

const char* terrainCategoryKeyword(int category)
{
    // A category outside the table gives an empty text and not a null pointer.
    return category >= 0 && category < terrainCategoryCount ? categoryKeywords[category] : "";
}

[[noreturn]] void reportMissingMasterFile(const char* text)
{
    MessageBoxA(nullptr, text, "警告", MB_OK | MB_ICONERROR);
    // The error is thrown as a pointer, so a handler must catch it as one. Callers rely on this
    // function not returning and go on without a check.
    throw new ktCError(0);
}

std::int32_t dataChecksum(const void* block, std::size_t length, int kind)
{
    const auto* bytes = static_cast<const std::uint8_t*>(block);
    // The sum is unsigned so that it wraps on overflow without undefined behaviour.
    std::uint32_t sum = 0;
    if (kind == 0) {
        for (std::size_t i = 0; i < length; ++i)
            sum += bytes[i] * byteWeights[i % 17];
    } else if (kind == 1) {
        // Units are read low byte first, and bytes after the last full unit are left out. For the
        // bytes 1, 2, 3, kind 0 gives 3 + 10 + 21 = 34, kind 1 gives 513 * 67 = 34371 without the
        // third byte, and kind 2 gives 0.
        for (std::size_t i = 0; i + 2 <= length; i += 2) {
            std::uint32_t word = bytes[i] | (bytes[i + 1] << 8);
            sum += word * wordWeights[(i / 2) % 13];
        }
    } else {
        for (std::size_t i = 0; i + 4 <= length; i += 4) {
            // The top byte is widened before its shift, since a value of 128 or more would not fit
            // a signed int.
            std::uint32_t word = bytes[i] | (bytes[i + 1] << 8) | (bytes[i + 2] << 16) |
                                 (static_cast<std::uint32_t>(bytes[i + 3]) << 24);
            sum += word * longWeights[(i / 4) % 7];
        }
    }
    return static_cast<std::int32_t>(sum);
}

DataChecksums computeFileChecksum(const std::string& path)
{
    std::vector<std::uint8_t> data = readWholeFile(path);
    return {dataChecksum(data.data(), data.size(), 0), dataChecksum(data.data(), data.size(), 1),
            dataChecksum(data.data(), data.size(), 2)};
}

VNQCMasterData::VNQCMasterData()
    : armamentIndex_(ArmamentIds::indexSize, 0), unitTypeIndex_(UnitTypeIds::indexSize, 0)
{
}

int VNQCMasterData::armamentRange(int id)
{
    // The id is not checked here: anything below the scenario range, even a negative one, counts
    // as standard. Callers test the bounds themselves.
    return id >= ArmamentIds::userFirst ? 2 : id >= ArmamentIds::scenarioFirst ? 1 : 0;
}

int VNQCMasterData::unitTypeRange(int id)
{
    return id >= UnitTypeIds::userFirst ? 2 : id >= UnitTypeIds::scenarioFirst ? 1 : 0;
}

int VNQCMasterData::farthestInterception(int layer) const
{
    int farthest = 0;
    // All three ranges are searched, including types that are not enabled. The layer must be 0-5;
    // with no types the result is 0.
    for (const std::vector<UnitTypeRecord>& types : unitTypes_)
        for (const UnitTypeRecord& type : types) farthest = std::max(farthest, static_cast<int>(type.intercept[layer]));
    return farthest;
}

const UnitTypeRecord* VNQCMasterData::unitType(int id) const
{
    // Id 0 is a valid unit type, unlike in armament().
    if (id < 0 || id >= UnitTypeIds::indexSize || unitTypeIndex_[id] == 0)
        return nullptr;
    const auto& records = unitTypes_[unitTypeRange(id)];
    // Stored positions count from 1, so an index value of 5 means records[4].
    size_t position = unitTypeIndex_[id] - 1u;
    // The pointer leads into a vector and does not survive an addition to that range or a reload
    // of it.
    return position < records.size() ? &records[position] : nullptr;
}

UnitTypeRecord* VNQCMasterData::unitType(int id)
{
    // The search is shared with the const form. Casting the const away is allowed because this
    // object is not const here.
    return const_cast<UnitTypeRecord*>(static_cast<const VNQCMasterData*>(this)->unitType(id));
}

const ArmamentRecord* VNQCMasterData::armament(int id) const
{
    // Armament id 0 stands for no armament, matching the 0 that findArmamentByName returns on
    // failure.
    if (id <= 0 || id >= ArmamentIds::indexSize || armamentIndex_[id] == 0)
        return nullptr;
    const auto& records = armaments_[armamentRange(id)];
    size_t position = armamentIndex_[id] - 1u;
    return position < records.size() ? &records[position] : nullptr;
}

void VNQCMasterData::indexArmamentName(const ArmamentRecord& record, int id)
{
    auto& ids = armamentNames_[armamentNameKey(record.name, record.subName)];
    // Ids under one name are kept in ascending order, whatever order they arrive in.
    // findArmamentByName depends on this to prefer standard armaments, then scenario ones, then
    // user ones.
    ids.insert(std::lower_bound(ids.begin(), ids.end(), id), static_cast<std::uint16_t>(id));
}

void VNQCMasterData::rebuildArmamentNames()
{
    armamentNames_.clear();
    for (int range = 0; range < 3; ++range) {
        // Ids follow from positions: the first standard armament is id 1, and the other ranges
        // start at their first id. This must agree with the numbering in the loaders and the add
        // methods.
        int first = range == 0 ? 1 : range == 1 ? ArmamentIds::scenarioFirst : ArmamentIds::userFirst;
        for (size_t k = 0; k < armaments_[range].size(); ++k)
            indexArmamentName(armaments_[range][k], first + static_cast<int>(k));
    }
}

int VNQCMasterData::findArmamentByName(const char* name, const char* subName, bool includeUser,
                                       int excludedId) const
{
    auto found = armamentNames_.find(armamentNameKey(name, subName));
    if (found == armamentNames_.end())
        return 0;
    for (std::uint16_t id : found->second) {
        int range = armamentRange(id);
        // User ids come last in the ascending list, so the search can stop at the first of them.
        if (range == 2 && !includeUser)
            break;
        // The excluded id is passed over only in the standard and user ranges; a scenario armament
        // is returned even when its id equals excludedId.
        if (range != 1 && id == excludedId)
            continue;
        return id;
    }
    return 0;
}

bool VNQCMasterData::addUserArmament(const ArmamentRecord& record)
{
    auto& records = armaments_[2];
    if (records.size() >= static_cast<size_t>(armamentRangeLimit))
        return false;
    records.push_back(record);
    // The record is already counted, so the first one gets exactly userFirst. The same count
    // serves as the one-based position stored in the index.
    int id = ArmamentIds::userFirst - 1 + static_cast<int>(records.size());
    armamentIndex_[id] = static_cast<std::uint16_t>(records.size());
    indexArmamentName(record, id);
    return true;
}

bool VNQCMasterData::addScenarioArmament(const ArmamentRecord& record)
{
    auto& records = armaments_[1];
    if (records.size() >= static_cast<size_t>(armamentRangeLimit))
        return false;
    records.push_back(record);
    // The id comes from the position, as for user armaments, so callers learn it from the order in
    // which they add.
    int id = ArmamentIds::scenarioFirst - 1 + static_cast<int>(records.size());
    armamentIndex_[id] = static_cast<std::uint16_t>(records.size());
    indexArmamentName(record, id);
    return true;
}

bool VNQCMasterData::addUnitType(const UnitTypeRecord& record)
{
    int id = record.id;
    if (id >= UnitTypeIds::indexSize)
        return false;
    auto& records = unitTypes_[unitTypeRange(id)];
    // The one-based position must fit the 16-bit index, which allows 65,535 records per range.
    if (records.size() >= 0xFFFF)
        return false;
    records.push_back(record);
    // When the id is already taken, the index moves to the new record and the earlier one can no
    // longer be found by id.
    unitTypeIndex_[id] = static_cast<std::uint16_t>(records.size());
    return true;
}

void VNQCMasterData::clearScenarioData()
{
    for (int id = ArmamentIds::scenarioFirst; id < ArmamentIds::userFirst; ++id)
        armamentIndex_[id] = 0;
    for (int id = UnitTypeIds::scenarioFirst; id < UnitTypeIds::userFirst; ++id)
        unitTypeIndex_[id] = 0;
    armaments_[1].clear();
    unitTypes_[1].clear();
    // The name map still lists the removed scenario ids and would hand them out, so it is built
    // again from the remaining ranges.
    rebuildArmamentNames();
}

void VNQCMasterData::replaceScenarioUnitTypes(const std::vector<UnitTypeRecord>& types)
{
    for (int id = UnitTypeIds::scenarioFirst; id < UnitTypeIds::userFirst; ++id) unitTypeIndex_[id] = 0;
    // The table is emptied before the copy, so the argument must not be that table itself.
    unitTypes_[1].clear();
    for (const UnitTypeRecord& t : types) {
        // Ids outside the scenario range are passed over. Of several records with one id the first
        // is kept, whereas addUnitType lets the last one win.
        if (t.id < UnitTypeIds::scenarioFirst || t.id >= UnitTypeIds::userFirst || unitTypeIndex_[t.id]) continue;
        unitTypes_[1].push_back(t);
        unitTypeIndex_[t.id] = static_cast<std::uint16_t>(unitTypes_[1].size());
    }
}

bool VNQCMasterData::isStandardTerrainSet() const
{
    return terrainTitle_ == "標準地形";
}

void VNQCMasterData::setTerrainIndexes()
{
    TerrainIndexes next;
    // These two keep their previous positions when the new set has no such terrain; the others
    // return to their defaults.
    next.shallows = indexes_.shallows;
    next.missileBase = indexes_.missileBase;
    // When several records share a category, the last one gives the position.
    for (size_t k = 0; k < terrain_.size(); ++k) {
        int position = static_cast<int>(k);
        const TerrainRecord& t = terrain_[k];
        switch (t.category) {
        case TerrainRoad: next.road = position; break;
        case TerrainLargeCity: next.largeCity = position; break;
        case TerrainPillbox: next.pillbox = position; break;
        case TerrainWasteland: next.wasteland = position; break;
        case TerrainBridge:
            // Only the bridge numbered 57 counts, because its graphic becomes graphicBase_ below.
            if (t.number == 57)
                next.bridge = position;
            break;
        case TerrainSnowField: next.snowField = position; break;
        case TerrainRiver: next.river = position; break;
        case TerrainDeepRiver: next.deepRiver = position; break;
        case TerrainFrozenRiver: next.frozenRiver = position; break;
        case TerrainSea: next.sea = position; break;
        case TerrainShallows: next.shallows = position; break;
        case TerrainMissileBase: next.missileBase = position; break;
        default: break;
        }
    }
    indexes_ = next;
    graphicBase_ = terrain_.empty() ? 0 : terrain_[indexes_.bridge].graphic;
}

void VNQCMasterData::loadTerrainFile(const std::string& path)
{
    VNQCTextReader reader;
    reader.load(path);
    char line[lineBufferSize];
    reader.readLine(line, sizeof(line));
    VNQCFieldList titleFields(line);
    std::string title = titleFields.text(0);
    // The title is limited to 31 bytes plus the terminator.
    if (title.size() > 31) {
        char cut[32];
        copyTextField(cut, sizeof(cut), title.c_str());
        title = cut;
    }
    std::vector<TerrainRecord> records;
    bool tooMany = false;
    forEachDataLine(reader, [&](const VNQCFieldList& fields) {
        if (records.size() >= static_cast<size_t>(terrainLimit))
            tooMany = true;
        else
            records.push_back(parseTerrain(fields));
    });
    if (tooMany)
        throw new VNQCDataFileError("地形データの地形が256種類を超えています");
    if (records.empty())
        throw new VNQCDataFileError("地形データに地形がありません");
    // The members change only after both checks, so a refused file leaves the earlier terrain in
    // use.
    terrainTitle_ = title;
    terrain_ = std::move(records);
    // A copy saved by an overlay belongs to the previous file; restoreTerrain would bring that
    // back if it were kept.
    fileTerrain_.clear();
    setTerrainIndexes();
}

void VNQCMasterData::overlayTerrain(const std::vector<TerrainRecord>& records)
{
    if (records.empty()) return;
    // The file's terrain is saved at the first overlay only; a second overlay must not replace it
    // with already overlaid records.
    if (fileTerrain_.empty()) fileTerrain_ = terrain_;
    // The table keeps its size: 3 records replace positions 0-2, and records beyond its end are
    // ignored.
    std::copy(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(std::min(records.size(), terrain_.size())),
              terrain_.begin());
    setTerrainIndexes();
}

void VNQCMasterData::restoreTerrain()
{
    if (fileTerrain_.empty()) return;
    terrain_ = std::move(fileTerrain_);
    // A moved-from vector has no guaranteed content, and empty is the sign that no overlay is
    // active.
    fileTerrain_.clear();
    setTerrainIndexes();
}

void VNQCMasterData::loadArmamentFile(const std::string& path, bool user)
{
    VNQCTextReader reader;
    reader.load(path);
    std::vector<ArmamentRecord> records;
    size_t limit = user ? armamentRangeLimit : armamentStandardLimit;
    bool tooMany = false;
    forEachDataLine(reader, [&](const VNQCFieldList& fields) {
        if (records.size() >= limit)
            tooMany = true;
        else
            records.push_back(parseArmament(fields));
    });
    if (tooMany)
        throw new VNQCDataFileError("兵装データの兵装が多すぎます");
    int range = user ? 2 : 0;
    int first = user ? ArmamentIds::userFirst : 1;
    int last = user ? ArmamentIds::indexSize : ArmamentIds::scenarioFirst;
    // The whole range is cleared first, since the new file may hold fewer armaments than the
    // previous one.
    for (int id = first; id < last; ++id)
        armamentIndex_[id] = 0;
    armaments_[range] = std::move(records);
    for (size_t k = 0; k < armaments_[range].size(); ++k)
        armamentIndex_[first + k] = static_cast<std::uint16_t>(k + 1);
    // Name lookups must see the new ids before any unit-type file is loaded.
    rebuildArmamentNames();
}

void VNQCMasterData::loadUnitTypeFile(const std::string& path, bool user)
{
    VNQCTextReader reader;
    reader.load(path);
    std::vector<UnitTypeRecord> records;
    // The index is changed in a copy and moved in at the end together with the records, so a read
    // error leaves both as they were.
    std::vector<std::uint16_t> index(unitTypeIndex_);
    int range = user ? 2 : 0;
    int skipped = 0;
    std::vector<UnmatchedArmament> unmatched;
    forEachDataLine(reader, [&](const VNQCFieldList& fields) {
        long id = fields.number(0);
        // User files may number their types in the scenario range; they are shifted as a block, so
        // scenarioFirst + 5 becomes userFirst + 5.
        if (user && id >= UnitTypeIds::scenarioFirst && id < UnitTypeIds::userFirst)
            id += UnitTypeIds::userFirst - UnitTypeIds::scenarioFirst;
        bool inRange = user ? (id >= UnitTypeIds::userFirst && id < UnitTypeIds::indexSize)
                            : (id >= 0 && id < UnitTypeIds::scenarioFirst);
        // A line with an id outside its file's range is counted and skipped without stopping the
        // load.
        if (!inRange || records.size() >= 0xFFFF) {
            ++skipped;
            return;
        }
        UnitTypeRecord r = parseUnitType(fields, user);
        r.id = static_cast<std::uint16_t>(id);
        // Standard types are sequenced by their place in the file, user types by their id.
        r.sequence = user ? r.id : static_cast<std::uint16_t>(records.size());
        long target = fields.number(73);
        // A positive target in a standard file is raised by one, so 7 is stored as 8; zero,
        // negative and user values are taken as written.
        r.transformTarget = wordOf(user || target <= 0 ? target : target + 1);
        if (!user)
            r.descriptionId = r.id;
        for (WeaponSlot& slot : r.weapons) {
            if (slot.name[0] == '\0')
                continue;
            // The standard file matches no user armaments, since user is passed as includeUser.
            // The -1 excludes no id.
            slot.armamentId = static_cast<std::uint16_t>(findArmamentByName(slot.name, slot.subName, user, -1));
            // An unknown name leaves the slot with id 0 and is recorded, while the type itself is
            // still loaded.
            if (slot.armamentId == 0)
                unmatched.push_back(unmatchedArmament(r, slot));
        }
        records.push_back(r);
        // A later line with the same id takes over the index entry.
        index[r.id] = static_cast<std::uint16_t>(records.size());
    });
    unitTypes_[range] = std::move(records);
    unitTypeIndex_ = std::move(index);
    // The skipped count is that of the latest file, while unmatched names are gathered over all
    // loads.
    skippedLines_ = skipped;
    unmatched_.insert(unmatched_.end(), unmatched.begin(), unmatched.end());
}

void VNQCMasterData::loadTerrain()
{
    std::string path = dataPath("land.dat", DataFolderMaster);
    if (!fileExists(path))
        reportMissingMasterFile("地形データ land.dat が見つかりません");
    loadTerrainFile(path);
}

void VNQCMasterData::loadArmaments(bool user)
{
    // Armament files are looked for in the program folder, terrain and unit types in the master
    // folder.
    std::string path = dataPath(user ? "uwarm.dat" : "warm.dat", DataFolderProgram);
    if (!fileExists(path)) {
        // The user file is optional; without it the current user armaments stay as they are.
        if (user)
            return;
        reportMissingMasterFile("兵装データ warm.dat が見つかりません");
    }
    loadArmamentFile(path, user);
}

void VNQCMasterData::loadUnitTypes(bool user, bool simplePlay)
{
    // Simple play changes only the standard file; the user file is the same in both modes.
    const char* name = user ? "uweapon.dat" : simplePlay ? "sweapon.dat" : "weapon.dat";
    std::string path = dataPath(name, DataFolderMaster);
    if (!fileExists(path)) {
        if (user)
            return;
        reportMissingMasterFile("兵器データ weapon.dat が見つかりません");
    }
    loadUnitTypeFile(path, user);
}

void VNQCMasterData::loadAll(bool simplePlay)
{
    loadTerrain();
    // Both armament files come before the unit types, because user types may name armaments of
    // either.
    loadArmaments(false);
    loadArmaments(true);
    loadUnitTypes(false, simplePlay);
    loadUnitTypes(true, simplePlay);
}

void VNQCMasterData::computeChecksums(bool simplePlay)
{
    // The order is armaments, unit types, terrain, and it fixes the positions in checksums_. User
    // files are not included.
    const char* names[3] = {"warm.dat", simplePlay ? "sweapon.dat" : "weapon.dat", "land.dat"};
    for (int k = 0; k < 3; ++k) {
        std::string path = dataPath(names[k], k == 0 ? DataFolderProgram : DataFolderMaster);
        // A missing file gets default checksums and raises no error here.
        checksums_[k] = fileExists(path) ? computeFileChecksum(path) : DataChecksums{};
    }
}
