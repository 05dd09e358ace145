// The export text of the action history: one line per entry.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "game/data/history.h"
#include "framework/textformat.h"
#include "game/data/masterdata.h"
#include "game/data/troopref.h"
#include "game/data/vocabulary.h"

namespace {

// Place labels name an owner only for terrain categories greater than this, so from 13 up; 12
// itself shows the terrain name alone.
constexpr int kFacilityCategoryAbove = 12;
// All bits set in values marks a merge or split that did not happen: it selects the first label
// and suppresses the detail text.
constexpr std::uint32_t kFailed = 0xFFFFFFFFu;

// The rows are indexed by HistoryKind, so their order must follow the enum. Each label carries the
// comma that ends its field. A null second entry means that the kind has one label.
const char* const kLabels[kHistoryKindCount][2] = {
    {"生産完了,", nullptr}, {"修復完了,", "修復実行,"}, {"変形完了,", nullptr}, {"占領完了,", "占領実行,"},
    {"補給完了,", "補給不可,"}, {"補充完了,", "補充実行,"}, {"交換完了,", "交換不可,"}, {"合流失敗,", "合流完了,"},
    {"分散失敗,", "分散完了,"}, {"設営完了,", nullptr}, {"架橋完了,", nullptr}, {"自爆　　,", nullptr},
    {"破壊完了,", "破壊実行,"}, {"妨害開始,", nullptr}, {"戦闘発生,", nullptr}, {"誤射発生,", nullptr},
    {"機雷掃海,", nullptr}, {"部隊解散,", nullptr}, {"機雷作動,", nullptr}, {"ﾐｻｲﾙ発射,", nullptr},
    {"地雷作動,", nullptr}, {"燃料切れ,", nullptr}, {"燃料切れ,", nullptr}, {"生産開始,", nullptr},
    {"増援登場,", nullptr}, {"修理完了,", "修理実行,"}, {"道路施設,", nullptr}, {"補強完了,", "補強実行,"},
    {"地上攻撃,", nullptr}, {"地雷除去,", nullptr}, {"誤射発生,", nullptr}, {"輸送完了,", nullptr},
    {"基地完了,", nullptr},
};

std::string fixedText(const char* field, std::size_t size)
{
    // The length is bounded by the field, so a name that fills its bytes without a terminator is
    // not read past its end.
    return std::string(field, strnlen(field, size));
}

// Which of a kind's two labels the entry takes: 0 the first, 1 the second.
int labelChoice(const HistoryEntry& e)
{
    // Each kind keeps its outcome in another place. Restoration is complete when the new
    // durability in the low half equals side1; occupation and destruction when it is 0. A pack
    // change with equal halves changed nothing and takes the second label.
    switch (e.kind) {
    case HistRestoration:
    case HistReinforcing: return e.valuesLow() == e.side1 ? 0 : 1;
    case HistOccupation:
    case HistDestruction: return e.valuesLow() == 0 ? 0 : 1;
    case HistSupply: return e.values == 1 ? 0 : 1;
    case HistReplenish:
    case HistRepair: return e.unitType1 == 1 ? 0 : 1;
    case HistPackChange: return e.valuesLow() != e.valuesHigh() ? 0 : 1;
    case HistMerge:
    case HistSplit: return e.values == kFailed ? 0 : 1;
    default: return 0;
    }
}

// "a → b", with " (c → d)" when the word that holds c and d is not zero.
void appendStrengths(std::string& out, int a, int b, const HistoryEntry& e, int cOffset, int dOffset)
{
    const int c = e.byteAt(cOffset), d = e.byteAt(dOffset);
    // One nonzero byte is enough to print both. Strengths 10 and 7 with 4 and 3 give "10 →  7 ( 4
    // →  3)".
    if (c != 0 || d != 0)
        appendFormat(out, "%2d → %2d (%2d → %2d)", a, b, c, d);
    else
        appendFormat(out, "%2d → %2d", a, b);
}

std::string place(const HistoryEntry& e, int code, const HistoryTextContext& context)
{
    // A place code packs the terrain type in its low byte and the owner code in the next one:
    // 0x0312 is terrain 18 with owner code 3.
    std::string label;
    formatHistoryPlaceLabel(e, code & 0xFF, (code >> 8) & 0xFF, label, context);
    return label;
}

std::string party(const HistoryEntry& e, int which, const HistoryTextContext& context)
{
    std::string label;
    formatHistoryPartyLabel(e, which, label, context);
    return label;
}

// The target hex "ccc,rrr" of name1 shown as "ccc.rrr".
std::string targetText(const HistoryEntry& e)
{
    std::string text = fixedText(e.name1, sizeof e.name1);
    // The stored comma would otherwise split the export field.
    if (text.size() > 3) text[3] = '.';
    return text;
}

void appendMainText(std::string& out, const HistoryEntry& e, const HistoryTextContext& context)
{
    switch (e.kind) {
    // Party 1 stands before the arrow here, the reverse of the other kinds, because it holds the
    // form before the change.
    case HistTransform: out += party(e, 1, context) + " → " + party(e, 0, context); break;
    case HistSelfDestruct: out += party(e, 0, context) + " -> " + party(e, 1, context); break;
    case HistBattle:
    case HistMisfire:
        out += party(e, 0, context) + (e.oneSided == 1 ? " → " : " vs ") + party(e, 1, context);
        break;
    case HistMissileLaunch:
        // A low nibble of 8 or more in side0 marks a facility as the launcher; unitType0 is then a
        // place code and not a troop's type.
        out += (e.side0 & 0x0F) >= 8 ? place(e, e.unitType0, context) : party(e, 0, context);
        out += " → " + place(e, e.unitType1, context) + targetText(e);
        break;
    case HistGroundAttack:
    case HistGroundMisfire:
        out += party(e, 0, context) + " → " + place(e, e.unitType1, context) + targetText(e);
        break;
    default: out += party(e, 0, context); break;
    }
}

void appendBattleDetail(std::string& out, const HistoryEntry& e, const HistoryTextContext& context, bool both)
{
    // Within each pair the higher offset holds the strength before and the lower one the strength
    // after. With byte 17 at 10 and byte 16 at 7, party 0 went from 10 to 7.
    if (both) {
        out += party(e, 0, context);
        appendStrengths(out, e.byteAt(17), e.byteAt(16), e, 93, 92);
        out += "  ";
    }
    out += party(e, 1, context);
    appendStrengths(out, e.byteAt(19), e.byteAt(18), e, 95, 94);
}

void appendDetailText(std::string& out, const HistoryEntry& e, const HistoryTextContext& context)
{
    // For most kinds the low half is the new value and the high half the old one, hence the
    // printing order high → low.
    const int low = e.valuesLow(), high = e.valuesHigh();
    switch (e.kind) {
    case HistRestoration:
    case HistDestruction:
    case HistReinforcing:
        out += place(e, e.unitType1, context);
        appendFormat(out, "耐久度 %d → %d", high, low);
        break;
    case HistOccupation:
        out += place(e, e.unitType1, context);
        // At 0 the facility changes hands: the terrain byte is kept and the owner byte becomes the
        // occupying side plus 1. With side 2, code 0x0112 turns into 0x0312.
        if (low == 0)
            out += " → " + place(e, (e.unitType1 & 0xFF) | (((e.side0 & 0x0F) + 1) << 8), context);
        else
            appendFormat(out, " %d → %d", high, low);
        break;
    case HistSupply:
        if (e.values == 0) out += "軍資金不足";
        break;
    case HistReplenish: appendFormat(out, "機数 %d → %d", high, low); break;
    case HistPackChange:
        // Packs are stored from 0 and shown from 1, so high 0 and low 1 read "PACK1 → PACK2".
        if (low != high) appendFormat(out, "PACK%d → PACK%d", high + 1, low + 1);
        break;
    case HistMerge:
        if (e.values != kFailed) appendFormat(out, "合流後機数 %d  合流元残機数 %d", low, high);
        break;
    case HistSplit:
        if (e.values != kFailed) appendFormat(out, "分散後機数 %d  分散元残機数 %d", low, high);
        break;
    case HistSelfDestruct: appendBattleDetail(out, e, context, true); break;
    case HistBattle:
    case HistMisfire: appendBattleDetail(out, e, context, e.oneSided == 0); break;
    case HistMineSweeping: out += e.side1 == 0 ? "未確認" : "掃海完了"; break;
    case HistMineClearing: out += e.side1 == 0 ? "未確認" : "除去完了"; break;
    case HistSeaMineHit:
    // Mine hits store the strength before in the low half, so the order is low → high here.
    case HistLandMineHit: appendStrengths(out, low, high, e, 93, 92); break;
    case HistMissileLaunch: appendFormat(out, "残ミサイル数 %d", static_cast<int>(e.values)); break;
    case HistCrash: out += "墜落"; break;
    case HistFuelOut: out += "燃料残 0"; break;
    case HistRepair: appendFormat(out, "耐久度 %d → %d", high, low); break;
    // The halves of values hold the column and row where the road starts; the entry's own hex is
    // its end.
    case HistRoadBuilt: appendFormat(out, "%3d.%3d → %3d.%3d", low, high, e.col, e.row); break;
    case HistGroundAttack:
    case HistGroundMisfire:
        out += party(e, 0, context);
        appendFormat(out, " %2d → %2d", e.byteAt(17), e.byteAt(16));
        out += "  Unknwon? → ?";
        break;
    case HistTransportDone:
        out += party(e, 1, context);
        appendFormat(out, "%2d", static_cast<int>(e.values));
        break;
    default: break;
    }
}

}  // namespace

void formatHistoryPartyLabel(const HistoryEntry& e, int which, std::string& label, const HistoryTextContext& context)
{
    const int side = which == 0 ? e.side0 : e.side1;
    const int seen = which == 0 ? e.seenBy0 : e.seenBy1;
    const int viewer = context.viewingCountry;
    // A party is named for its own side or for a viewer whose bit is set: viewer 2 needs 0x04. The
    // range check keeps the shift within the eight countries.
    const bool shown = (viewer >= 0 && viewer < 8 && (seen & (1 << viewer))) || viewer == side;
    if (!shown) {
        label = "Unknwon";  // the export has always spelled it so
        return;
    }
    if (side == kCivilList) {
        label = "[民]";
    } else {
        const char* keyword = vocabularyText(Vocabulary::sideFirst + (side & 7));
        label = std::string("[") + keyword[0] + "]";
    }
    label += fixedText(which == 0 ? e.name0 : e.name1, sizeof e.name0);
}

void formatHistoryPlaceLabel(const HistoryEntry&, int terrainType, int ownerCode, std::string& label,
                             const HistoryTextContext& context)
{
    label.clear();
    // The label was cleared first, so missing master data or an unknown terrain type leaves it
    // empty.
    if (!context.data || terrainType < 0 || terrainType >= static_cast<int>(context.data->terrain().size())) return;
    const TerrainRecord& terrain = context.data->terrain()[terrainType];
    if (terrain.category > kFacilityCategoryAbove)
        label = ownerCode == 0 ? "中立" : vocabularyText(Vocabulary::sideFirst + ((ownerCode - 1) & 7));
    label += fixedText(terrain.name, sizeof terrain.name);
}

void formatHistoryCsvLine(const HistoryEntry& e, std::string& line, const HistoryTextContext& context)
{
    line.clear();
    // Turn 12 at column 5, row 7 begins "012,005.007,". No line end is added.
    appendFormat(line, "%03d,", e.turn);
    appendFormat(line, "%03d.%03d,", e.col, e.row);
    // This test must come before the label table is indexed; an unknown kind leaves its remaining
    // fields empty.
    if (e.kind >= kHistoryKindCount) {
        line += ",";
        return;
    }
    const char* const* labels = kLabels[e.kind];
    const char* label = labels[labelChoice(e)];
    line += label ? label : labels[0];
    appendMainText(line, e, context);
    line += ",";
    appendDetailText(line, e, context);
}
