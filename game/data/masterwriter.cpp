// Writers of the user master files "uwarm.dat" and "uweapon.dat": the
// column layout of the loaders, so that each line reads back to its record.
#include <string>

#include "game/data/datapath.h"
#include "game/data/mastercolumns.h"
#include "game/data/masterdata.h"
#include "game/data/sjistext.h"
#include "game/data/textreader.h"
#include "game/data/vocabulary.h"

namespace {

// One line of comma-separated columns; the last column gets no comma.
class LineWriter {
public:
    // The string is borrowed, not copied: columns are appended to the caller's text, so one string
    // gathers the lines of all records.
    explicit LineWriter(std::string& out) : out_(out) {}
    void text(const std::string& value) { out_ += value; out_ += ','; }
    void field(const char* field, std::size_t size) { text(fieldText(field, size)); }
    void number(long value) { text(std::to_string(value)); }
    void mark(bool set) { text(set ? dataMarkYes : dataMarkNo); }
    void end()
    {
        // Takes off exactly one comma, so an empty last column survives: the columns 3 and ""
        // build "3,,", which ends as "3,".
        if (!out_.empty() && out_.back() == ',')
            out_.pop_back();
        out_ += "\r\n";
    }

private:
    std::string& out_;
};

// The whole mask must equal a table entry; a combination of bits that has no entry of its own
// gives an empty column. The index of the match also picks the word, so masks and vocabulary must
// keep the same order.
const char* boardingTypeText(std::uint8_t mask)
{
    for (int k = 0; k < Vocabulary::boardingTypeCount; ++k)
        if (boardingTypeMasks[k] == mask)
            return vocabularyText(Vocabulary::boardingTypeFirst + k);
    return "";
}

void writeArmamentLine(std::string& out, const ArmamentRecord& r)
{
    LineWriter line(out);
    line.field(r.name, sizeof(r.name));
    line.field(r.subName, sizeof(r.subName));
    line.number(r.range);
    line.number(r.power);
    // The listed classes are indexes into hitRate, so the columns follow the order of that list
    // and not the order of the array.
    for (int c : MasterColumns::hitRateClasses)
        line.number(r.hitRate[c]);
    line.number(r.bombing);
    line.text(weaponTypeName(r.weaponType));
    line.number(r.supplyPrice);
    for (std::uint8_t bit : MasterColumns::armamentFlags)
        line.mark(r.flags & bit);
    line.number(r.missileUnit);
    line.number(r.firingInterval);
    line.end();
}

// The order of the calls is the file format: a column added, dropped or moved here shifts all
// later ones. idOffset changes just the written id, so id 300 with an offset of -200 is written as
// 100 while the record stays as it is.
void writeUnitTypeLine(std::string& out, const UnitTypeRecord& r, int idOffset)
{
    LineWriter line(out);
    line.number(r.id + idOffset);
    line.field(r.name, sizeof(r.name));
    line.mark(r.enabled == 1);
    line.text(layerName(r.layerByte));
    line.text(movementTypeName(r.movementType));
    line.text(unitTypeName(r.code));
    // A fixed column that no record field feeds; it holds its place so that the following ones
    // keep their positions.
    line.number(0);
    line.number(r.formationSize);
    line.number(r.durability);
    line.number(r.productionTurnsByte);
    line.text("");
    line.number(r.stealthRank);
    line.number(r.concealmentRank);
    line.number(r.underwaterConcealmentRank);
    line.number(r.ecmRank);
    for (std::uint16_t bit : MasterColumns::abilities)
        line.mark(r.abilities & bit);
    line.number(r.nightAbility);
    for (int layer = 0; layer < 6; ++layer)
        line.number(r.sight[layer]);
    for (int layer = 0; layer < 6; ++layer)
        line.number(r.intercept[layer]);
    line.number(r.price);
    // Kind and capacity alternate slot by slot, and unused slots are written too, which keeps the
    // number of columns constant.
    for (int h = 0; h < unitHangarSlots; ++h) {
        line.text(carrierKindName(r.hangarMask[h]));
        line.number(r.hangarCapacity[h]);
    }
    line.text(boardingTypeText(r.boardingMask));
    line.text((r.abilities & AbilityLanding) ? MasterColumns::landingShip : vocabularyNone);
    for (int c : MasterColumns::evasionClasses)
        line.number(r.evasion[c]);
    for (std::uint8_t bit : MasterColumns::suppliers)
        line.mark(r.supplier & bit);
    for (int k = 0; k < MasterColumns::alwaysNoColumns; ++k)
        line.mark(false);
    line.number(r.initialPack);
    line.number(r.transformTarget);
    // A slot names its armament by name and sub-name instead of an id. The empty text after the
    // attacks is a column of its own, making four per slot.
    for (const WeaponSlot& slot : r.weapons) {
        line.field(slot.name, sizeof(slot.name));
        line.field(slot.subName, sizeof(slot.subName));
        line.number(slot.attacks);
        line.text("");
    }
    for (const ArmamentPack& pack : r.packs) {
        for (std::uint8_t ammunition : pack.ammunition)
            line.number(ammunition);
        line.number(pack.normalMove);
        line.number(pack.fastMove);
        line.number(pack.ecmEvasion);
        line.number(pack.fuel);
    }
    line.number(r.pictureId);
    line.number(r.movementSound);
    // The icons go out in column order, which mixes sizes and kinds; sorting this list would swap
    // icons in the file.
    for (std::uint16_t icon : {r.typeIcon32, r.typeIcon16, r.markIcon32, r.typeIcon48, r.markIcon16, r.markIcon48})
        line.number(icon);
    line.number(r.descriptionId);
    line.end();
}

}  // namespace

// The full text is built before the file is touched, and the result of the replacement is passed
// on to the caller. Without user records the text is empty, and the replacement is still called.
bool VNQCMasterData::writeUserArmamentFile(const std::string& path) const
{
    std::string out;
    for (const ArmamentRecord& record : userArmaments())
        writeArmamentLine(out, record);
    return replaceFileContents(path, out);
}

bool VNQCMasterData::writeUserUnitTypeFile(const std::string& path, int idOffset) const
{
    std::string out;
    for (const UnitTypeRecord& record : userUnitTypes())
        writeUnitTypeLine(out, record, idOffset);
    return replaceFileContents(path, out);
}
