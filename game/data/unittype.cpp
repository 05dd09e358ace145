/*
 * Derives a unit type's answers from its fixed 328-byte record: classes and categories from the
 * layer, movement and code bytes, weapon properties through the armament table, and file paths
 * from its ids. Weapon questions start at a slot's armamentId, which slotArmament turns into an
 * armament record; the "OrTarget" variants and packAmmunition look at the transform target when
 * the own entry is zero. The pack methods build on those lookups, up to packKeyWeapon and
 * strongestLayer, which pick one representative slot and the class it hits best. The methods leave
 * the record unchanged and take the master data as an argument, so they need no call order. Slot
 * and pack numbers index arrays unchecked, so callers must keep them within 0-4 and 0-3.
 */
#include "game/data/unittype.h"

#include <algorithm>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <vector>

#include "game/data/armament.h"
#include "game/data/datapath.h"
#include "game/data/masterdata.h"
#include "game/data/utility.h"
#include "game/data/vocabulary.h"

int UnitTypeRecord::maxSight() const
{
    return *std::max_element(sight, sight + 6);
}

int UnitTypeRecord::hangarCount() const
{
    // A slot with mask 0 accepts nothing and is not counted, so masks {3, 0, 4, 0, 0, 0, 0, 0}
    // give 2 hangars.
    return static_cast<int>(std::count_if(hangarMask, hangarMask + unitHangarSlots, [](std::uint8_t m) { return m != 0; }));
}

bool UnitTypeRecord::canCarry(std::uint8_t mask) const
{
    // One shared bit with one slot is enough, and hangarCapacity plays no part. A mask of 0
    // matches no slot, so the answer is then false.
    return std::any_of(hangarMask, hangarMask + unitHangarSlots, [mask](std::uint8_t m) { return (m & mask) != 0; });
}

int UnitTypeRecord::mobilityClass() const
{
    // Layers 3 and up are settled first, so the code tests below see only layers 0-2. Movement
    // types 22 and 23 give 5 here whichever of those upper layers the type is on.
    if (layerByte >= 3) {
        if (movementType == 22 || movementType == 23)
            return 5;
        return layerByte == 3 ? 3 : 4;
    }
    if (code == UnitCodeVtol)
        return 1;
    if (code >= UnitCodeFirstHelicopter && code <= UnitCodeLastHelicopter)
        return 2;
    return 0;
}

int UnitTypeRecord::movementGroup() const
{
    // Groups are closed ranges of movement types: 8 gives 1 and 9 gives 2. Values below 3 or above
    // 23 fall through to 0.
    int m = movementType;
    if (m >= 3 && m <= 8)
        return 1;
    if (m >= 9 && m <= 13)
        return 2;
    if (m >= 14 && m <= 16)
        return 3;
    if (m >= 17 && m <= 21)
        return 4;
    if (m == 22 || m == 23)
        return 5;
    return 0;
}

int UnitTypeRecord::widestInterceptLayer() const
{
    // max_element returns the first of equal maxima, so ties go to the lower layer. A type whose
    // intercept values are all 0 also yields 0, which alone does not prove that it intercepts
    // there.
    return static_cast<int>(std::max_element(intercept, intercept + 6) - intercept);
}

int UnitTypeRecord::bestSightLayer() const
{
    int best = static_cast<int>(std::max_element(sight, sight + 6) - sight);
    // A tie between layers 0 and 1 goes to 1, whereas other ties keep the lower layer. Sight {3,
    // 3, 1, 0, 0, 0} gives 1, but {3, 2, 3, 0, 0, 0} stays at 0.
    if (best == 0 && sight[0] == sight[1])
        return 1;
    return best;
}

int UnitTypeRecord::armourClass() const
{
    // Layer 3 is the one layer split in two, by the hard-armour ability; the other layers serve as
    // their own class number.
    if (layerByte == 3)
        return (abilities & AbilityHardArmour) ? TargetHardArmour : TargetSoftArmour;
    return layerByte;
}

int UnitTypeRecord::targetClass() const
{
    // Warheads are classed by movement type and bypass the layer rule; every other code gets its
    // armour class.
    if (code == UnitCodeWarhead)
        return movementType == 2 ? TargetCruiseMissile : TargetBallisticMissile;
    return armourClass();
}

int UnitTypeRecord::thinkCategory() const
{
    // The code sets do not overlap, so the order of the tests does not affect the result. Category
    // 2 is never returned, and codes named nowhere, such as 14 or 48, end in 6.
    int c = code;
    if (c <= 2 || c == 12 || (c >= 27 && c <= 31))
        return 1;
    if ((c >= 3 && c <= 5) || c == 13 || c == 19 || c == 20 || (c >= 23 && c <= 26) || c == 33 || c == 37)
        return 3;
    if (c == 32 || (c >= 40 && c <= 47) || c == 54 || c == 55)
        return 4;
    if (c == 9 || c == 17 || c == 18)
        return 5;
    return 6;
}

const UnitTypeRecord* UnitTypeRecord::transformTargetType(const VNQCMasterData& data) const
{
    // The field holds the id plus one, which leaves 0 free for "none" while still allowing a
    // target with id 0: a stored 501 looks up type 500. Callers test the result for null before
    // using it.
    return transformTarget ? data.unitType(transformTarget - 1) : nullptr;
}

const ArmamentRecord* UnitTypeRecord::slotArmament(const VNQCMasterData& data, int i) const
{
    // Unlike transformTarget, armamentId is passed on unshifted, so 0 cannot name an armament in a
    // slot.
    return weapons[i].armamentId ? data.armament(weapons[i].armamentId) : nullptr;
}

namespace {

// The armament of slot i, or of the transform target's slot i when this
// type's own slot is empty.
const ArmamentRecord* armamentWithFallback(const UnitTypeRecord& type, const VNQCMasterData& data, int i)
{
    // A non-zero armamentId settles the matter, even if its lookup yields null. The fallback goes
    // one step only: the target's own transform target is not followed.
    if (type.hasWeapon(i))
        return type.slotArmament(data, i);
    const UnitTypeRecord* target = type.transformTargetType(data);
    return target && target->hasWeapon(i) ? target->slotArmament(data, i) : nullptr;
}

}  // namespace

bool UnitTypeRecord::hasWeaponOrTarget(const VNQCMasterData& data, int i) const
{
    if (hasWeapon(i))
        return true;
    const UnitTypeRecord* target = transformTargetType(data);
    return target && target->hasWeapon(i);
}

// Generates the accessors that return one armament field of the type's own slot. An empty slot
// reads as 0, with no fallback to the transform target, so callers can compare values without a
// null test.
#define VNQ_SLOT_FIELD(method, field)                                                   \
    int UnitTypeRecord::method(const VNQCMasterData& data, int i) const                 \
    {                                                                                   \
        const ArmamentRecord* a = slotArmament(data, i);                                \
        return a ? a->field : 0;                                                        \
    }
VNQ_SLOT_FIELD(weaponRange, range)
VNQ_SLOT_FIELD(weaponPower, power)
VNQ_SLOT_FIELD(weaponBombing, bombing)
VNQ_SLOT_FIELD(weaponSupplyPrice, supplyPrice)
VNQ_SLOT_FIELD(weaponMissileUnit, missileUnit)
VNQ_SLOT_FIELD(weaponFiringInterval, firingInterval)
#undef VNQ_SLOT_FIELD

int UnitTypeRecord::weaponKind(const VNQCMasterData& data, int i) const
{
    const ArmamentRecord* a = slotArmament(data, i);
    return a ? a->weaponType : static_cast<int>(WeaponNone);
}

std::uint16_t UnitTypeRecord::weaponFlags(const VNQCMasterData& data, int i) const
{
    const ArmamentRecord* a = slotArmament(data, i);
    // Two armament fields are joined into one word: zero45 is placed from bit 8 upwards over
    // flags, so flags 0x05 with zero45 0x01 gives 0x0105.
    return a ? static_cast<std::uint16_t>(a->flags | (a->zero45 << 8)) : 0;
}

int UnitTypeRecord::weaponHitRate(const VNQCMasterData& data, int i, int targetClass) const
{
    const ArmamentRecord* a = slotArmament(data, i);
    // The class is checked before it indexes the table, so a class outside the range reads as 0,
    // the same as a slot without an armament.
    return a && targetClass >= 0 && targetClass < targetClassCount ? a->hitRate[targetClass] : 0;
}

int UnitTypeRecord::weaponHitRateOrTarget(const VNQCMasterData& data, int i, int targetClass) const
{
    const ArmamentRecord* a = armamentWithFallback(*this, data, i);
    return a && targetClass >= 0 && targetClass < targetClassCount ? a->hitRate[targetClass] : 0;
}

int UnitTypeRecord::weaponKindOrTarget(const VNQCMasterData& data, int i) const
{
    const ArmamentRecord* a = armamentWithFallback(*this, data, i);
    return a ? a->weaponType : static_cast<int>(WeaponNone);
}

bool UnitTypeRecord::isGuidedMissileWeapon(const VNQCMasterData& data, int i) const
{
    int kind = weaponKind(data, i);
    return kind == WeaponCruiseMissile || kind == WeaponBallisticMissile;
}

int UnitTypeRecord::packAmmunition(const VNQCMasterData& data, int p, int i) const
{
    // A zero count is looked up in the same pack and slot of the transform target, so 0 in this
    // record means "as the target has it" and not "empty" whenever a target exists.
    int own = packs[p].ammunition[i];
    if (own != 0)
        return own;
    const UnitTypeRecord* target = transformTargetType(data);
    return target ? target->packs[p].ammunition[i] : 0;
}

bool UnitTypeRecord::hasPack(const VNQCMasterData& data, int p) const
{
    // The initial pack exists even with no ammunition at all; any other pack must have some in at
    // least one slot, its own or the target's.
    if (p == initialPack)
        return true;
    for (int i = 0; i < weaponSlotCount; ++i)
        if (packAmmunition(data, p, i) != 0)
            return true;
    return false;
}

bool UnitTypeRecord::hasSeveralPacks(const VNQCMasterData& data) const
{
    int count = 0;
    for (int p = 0; p < armamentPackCount; ++p)
        count += hasPack(data, p) ? 1 : 0;
    return count > 1;
}

bool UnitTypeRecord::canBomb(const VNQCMasterData& data) const
{
    // Only the type's own slots count here, and guided missiles are left out even when their
    // armament has a bombing value.
    for (int i = 0; i < weaponSlotCount; ++i)
        if (hasWeapon(i) && !isGuidedMissileWeapon(data, i) && weaponBombing(data, i) >= 1)
            return true;
    return false;
}

int UnitTypeRecord::maxBombingRange(const VNQCMasterData& data, int p) const
{
    int best = 0;
    // The weapon must sit in the type's own slot, though its ammunition in pack p may come from
    // the transform target. The result is 0 when no slot qualifies.
    for (int i = 0; i < weaponSlotCount; ++i)
        if (hasWeapon(i) && packAmmunition(data, p, i) > 0 && weaponBombing(data, i) > 0 &&
            !isGuidedMissileWeapon(data, i))
            best = std::max(best, weaponRange(data, i));
    return best;
}

namespace {

bool hasWeaponOfType(const UnitTypeRecord& type, const VNQCMasterData& data, int weaponType)
{
    for (int i = 0; i < weaponSlotCount; ++i)
        if (type.hasWeapon(i) && type.weaponKind(data, i) == weaponType)
            return true;
    return false;
}

}  // namespace

bool UnitTypeRecord::hasSupplyWeapon(const VNQCMasterData& data) const { return hasWeaponOfType(*this, data, WeaponSupply); }
bool UnitTypeRecord::hasEcmWeapon(const VNQCMasterData& data) const { return hasWeaponOfType(*this, data, WeaponEcm); }
bool UnitTypeRecord::hasSelfDestructWeapon(const VNQCMasterData& data) const
{
    return hasWeaponOfType(*this, data, WeaponSelfDestruct);
}

bool UnitTypeRecord::launchesMissiles(const VNQCMasterData& data) const
{
    // Both values must come from the same slot. Empty slots give 0 for each and so drop out
    // without a separate test.
    for (int i = 0; i < weaponSlotCount; ++i)
        if (weaponMissileUnit(data, i) != 0 && weaponPower(data, i) > 0)
            return true;
    return false;
}

bool UnitTypeRecord::isMobileForm(const VNQCMasterData& data) const
{
    const UnitTypeRecord* target = transformTargetType(data);
    // The speeds compared are those of pack 0. Equal speeds count as mobile, so with a target
    // exactly one of isMobileForm and isDeployedForm is true, and without one both are false.
    return target && packs[0].normalMove >= target->packs[0].normalMove;
}

bool UnitTypeRecord::isDeployedForm(const VNQCMasterData& data) const
{
    const UnitTypeRecord* target = transformTargetType(data);
    return target && packs[0].normalMove < target->packs[0].normalMove;
}

bool UnitTypeRecord::canAttackLayer(const VNQCMasterData& data, int p, int layer) const
{
    for (int i = 0; i < weaponSlotCount; ++i) {
        if (!hasWeaponOrTarget(data, i) || packAmmunition(data, p, i) == 0)
            continue;
        // The layer number is used directly as the hit-rate class. Layers 3 and 1 each have a
        // second class tested below, soft armour and ballistic missiles, so a weapon effective
        // only against that one still counts.
        if (weaponHitRateOrTarget(data, i, layer) > 0)
            return true;
        if (layer == 3 && weaponHitRateOrTarget(data, i, TargetSoftArmour) > 0)
            return true;
        if (layer == 1 && weaponHitRateOrTarget(data, i, TargetBallisticMissile) > 0)
            return true;
    }
    return false;
}

bool UnitTypeRecord::canIntercept(const VNQCMasterData& data) const
{
    for (int layer = 0; layer < 6; ++layer) {
        // A layer counts only if it has an intercept value and some existing pack can hit it;
        // neither is enough alone. Packs are tried one at a time because ammunition differs
        // between them.
        if (intercept[layer] == 0)
            continue;
        for (int p = 0; p < armamentPackCount; ++p)
            if (hasPack(data, p) && canAttackLayer(data, p, layer))
                return true;
    }
    return false;
}

int UnitTypeRecord::packKeyWeapon(const VNQCMasterData& data, int p) const
{
    // First choice is the lowest loaded slot that some other existing pack leaves empty, as that
    // slot tells the packs apart. If pack 0 holds {4, 2, 0, 0, 0} and pack 1, the only other pack,
    // {4, 0, 0, 0, 0}, pack 0 gives slot 1, while pack 1 finds nothing here and goes on to the
    // second search.
    for (int s = 0; s < weaponSlotCount; ++s) {
        if (!hasWeaponOrTarget(data, s) || packAmmunition(data, p, s) == 0)
            continue;
        for (int q = 0; q < armamentPackCount; ++q)
            if (q != p && hasPack(data, q) && packAmmunition(data, q, s) == 0)
                return s;
    }
    int first = -1;
    // The bound keeps a code beyond the table from reading past its end; such a type gets
    // WeaponNone as its characteristic kind.
    int characteristic = code < Vocabulary::unitTypeCodeCount ? characteristicWeaponType[code] : static_cast<int>(WeaponNone);
    for (int s = 0; s < weaponSlotCount; ++s) {
        if (!hasWeaponOrTarget(data, s) || packAmmunition(data, p, s) == 0)
            continue;
        if (first < 0)
            first = s;
        // A later slot of the characteristic kind beats the first loaded slot, which is otherwise
        // the answer. With nothing loaded, first is still -1, and callers must check for that
        // before using it as an index.
        if (s != first && weaponKindOrTarget(data, s) == characteristic)
            return s;
    }
    return first;
}

int UnitTypeRecord::strongestLayer(const VNQCMasterData& data, int p) const
{
    int w = packKeyWeapon(data, p);
    // 6 lies just past the classes 0-5 searched below and means "no layer". It is returned both
    // when the pack has no loaded weapon and when its key weapon has no rate above 0.
    if (w < 0)
        return 6;
    int best = 6;
    int bestRate = 0;
    for (int c = 0; c < 6; ++c) {
        int rate = weaponHitRateOrTarget(data, w, c);
        // The strict comparison keeps the lowest class on a tie: rates {0, 20, 35, 35, 10, 0} give
        // 2.
        if (rate > bestRate) {
            bestRate = rate;
            best = c;
        }
    }
    return best;
}

int UnitTypeRecord::mapSymbolCode(const VNQCMasterData& data, bool deployed) const
{
    if (deployed) {
        const UnitTypeRecord* target = transformTargetType(data);
        // A deployed symbol needs a transform target that is strictly faster in pack 0. The
        // position in the list then sets the symbol from 57 to 63: code 29 is at index 2 and gives
        // 59. Codes not listed go on to the tests below.
        if (target && target->packs[0].normalMove > packs[0].normalMove) {
            static const int codes[7] = {25, 27, 29, 31, 32, 33, 35};
            for (int k = 0; k < 7; ++k)
                if (code == codes[k])
                    return 57 + k;
        }
    }
    // This compares bytes, so it matches only if the record's name is stored in the same encoding
    // as the literal. Only the start of the name has to agree.
    bool civil = std::strncmp(name, "民間", std::strlen("民間")) == 0;
    if (code == UnitCodeInfantry && civil)
        return 64;
    if (code == UnitCodePersonnelCarrier && civil)
        return 65;
    return code;
}

void UnitTypeRecord::pictureFile(std::string& path, int& suffixIndex) const
{
    int variant = 0;
    unitPictureFile(path, variant, *this);
    // Reduces the variant reported by unitPictureFile to its remainder by 5, so variant 7 gives
    // suffix 2.
    suffixIndex = variant % 5;
}

namespace {

void iconFile(std::string& path, int id, int size, bool user, const char* userPrefix, const char* scenarioPrefix)
{
    // Ids below 20000 have no icon file of their own here. The path is emptied so that nothing
    // from an earlier call remains, and an empty path tells the caller so.
    if (id < 20000) {
        path.clear();
        return;
    }
    char name[64];
    std::snprintf(name, sizeof(name), "%s%d_%d.bmp", user ? userPrefix : scenarioPrefix, id, size);
    path = dataPath(name, DataFolderUnit);
}

}  // namespace

void UnitTypeRecord::typeIconFile(std::string& path, int size, bool user) const
{
    // Any size other than 16 or 32 selects the 48 icon, yet the size itself goes into the file
    // name, so callers should pass 16, 32 or 48. A user icon 20001 at size 32 becomes
    // "ewt20001_32.bmp".
    int id = size == 16 ? typeIcon16 : size == 32 ? typeIcon32 : typeIcon48;
    iconFile(path, id, size, user, "ewt", "gwt");
}

void UnitTypeRecord::markIconFile(std::string& path, int size, bool user) const
{
    int id = size == 16 ? markIcon16 : size == 32 ? markIcon32 : markIcon48;
    iconFile(path, id, size, user, "emi", "gmi");
}

void UnitTypeRecord::descriptionFile(std::string& path, bool user) const
{
    char name[64];
    // Ids up to 4999 share one unprefixed name form and ignore the user flag: 12 gives "0012.txt".
    // Higher ids take a prefix and five digits, so 20003 gives "gdc20003.txt" for a scenario type.
    if (descriptionId <= 4999)
        std::snprintf(name, sizeof(name), "%04d.txt", descriptionId);
    else
        std::snprintf(name, sizeof(name), "%s%05d.txt", user ? "edc" : "gdc", descriptionId);
    path = dataPath(name, DataFolderUnit);
}

void UnitTypeRecord::description(std::string& text) const
{
    text.clear();
    std::string path;
    // Whether the type is a user one is decided by its own id, not by descriptionId. The text was
    // cleared beforehand, so a missing file leaves it empty.
    descriptionFile(path, id >= UnitTypeIds::userFirst);
    if (!fileExists(path))
        return;
    std::vector<std::uint8_t> data = readWholeFile(path);
    // The text ends at the first zero byte, or at the end of the file when there is none.
    auto end = std::find(data.begin(), data.end(), 0);
    text.assign(data.begin(), end);
}

bool unitTypesEqual(const UnitTypeRecord& a, const UnitTypeRecord& b)
{
    auto same = [](const void* x, const void* y, size_t n) { return std::memcmp(x, y, n) == 0; };
    // Layer to ECM rank (39-64), price to hangars and boarding (66-86),
    // evasion to transform target (90-109) are compared whole.
    if (std::strncmp(a.name, b.name, sizeof(a.name)) != 0)
        return false;
    // The length is a difference of offsets, here 65 - 39 = 26 bytes, so a field inserted between
    // the two is compared automatically. Moving either end field changes what is compared.
    if (!same(&a.layerByte, &b.layerByte, offsetof(UnitTypeRecord, zero65) - offsetof(UnitTypeRecord, layerByte)))
        return false;
    if (!same(&a.price, &b.price, offsetof(UnitTypeRecord, zero87) - offsetof(UnitTypeRecord, price)))
        return false;
    if (!same(a.evasion, b.evasion, sizeof(a.evasion)) || a.supplier != b.supplier || a.initialPack != b.initialPack ||
        a.transformTarget != b.transformTarget)
        return false;
    for (int s = 0; s < weaponSlotCount; ++s) {
        const WeaponSlot& x = a.weapons[s];
        const WeaponSlot& y = b.weapons[s];
        // Slots are matched by their names and attack count; armamentId is not compared. strncmp
        // stops at the terminator, so leftover bytes behind a name make no difference.
        if (std::strncmp(x.name, y.name, sizeof(x.name)) != 0 || std::strncmp(x.subName, y.subName, sizeof(x.subName)) != 0 ||
            x.attacks != y.attacks)
            return false;
    }
    return same(a.packs, b.packs, sizeof(a.packs));
}
