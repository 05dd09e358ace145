/*
 * Turns a resolved battle scene into per-member data for the two sides, a row of slot actions for
 * each and a frame clock. setUpFight works in passes: the first fills each side from the scene and
 * the records, the next counts hits against the opposite side, and only then are the starting
 * members, the programme and its length derived. After that begin, tickAt, halt and skipToEnd
 * touch nothing but the clock and the events. The frame comes from elapsed time, not from the
 * number of calls, so a late call skips frames instead of slowing the play.
 */
#include "game/battleanim/realfightstate.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

int weaponKindOf(const RealFightRecord* record, int slot)
{
    if (!record || slot < 0 || slot > 4) return 0;
    return record->weapons[slot].weaponKind;
}

// Scene counts go through this clamp before they bound a loop, so a negative or oversized count
// cannot index past the ten-member arrays.
int members(int n) { return std::clamp(n, 0, kFightMembers); }

// Ground kinds that stand too small or too wide for the wide panel.
bool fitsWidePanel(int kind) { return isGroundKind(kind) && kind != 5 && kind != 8 && kind != 31 && kind != 38 && kind != 39; }

// The sea background of a ship's or diving side's terrain background.
int seaBackground(int b)
{
    // Takes the background number, which is the terrain number less one: terrain 15 arrives as 14
    // and gives 53. Unlisted numbers share 55.
    switch (b) {
    case 14: return 53;
    case 15: return 62;
    case 27: return 54;
    case 28: return 63;
    case 38: return 56;
    case 39: return 57;
    default: return 55;
    }
}

// Copies up to size - 1 bytes of a text that may lack its end; the rest
// stays NUL.
void copyText(char* to, size_t size, const char* from, size_t fromSize)
{
    // Clearing first leaves an empty string for a null source and guarantees the final NUL.
    // strnlen stops at the source field's size, so an unterminated field is not read past its end.
    // size must be at least 1.
    std::memset(to, 0, size);
    if (!from) return;
    std::memcpy(to, from, std::min(size - 1, strnlen(from, fromSize)));
}

}  // namespace

bool isSingleSpriteKind(int kind)
{
    // For these kinds setUpFight puts the whole side's count on member 0 and aims every opposing
    // shot there. The set overlaps the ground kinds, so the two tests do not exclude each other.
    return kind == 1 || kind == 7 || kind == 8 || kind == 9 || (kind >= 20 && kind <= 30) || kind == 32 || kind == 36 ||
           kind == 37;
}

bool isGroundKind(int kind) { return (kind >= 0 && kind <= 9) || kind == 31 || (kind >= 36 && kind <= 39); }

// Holds for every result of seaBackground and for the underwater background 58, as well as for
// some backgrounds that have not been converted.
bool isWaterBackground(int b) { return b == 13 || b == 14 || b == 15 || b == 28 || b == 29 || (b >= 53 && b <= 58) || b == 62 || b == 63; }

int RealFightSide::weaponKind() const { return weaponKindOf(record, weaponSlot); }

void RealFightSide::weaponParams(std::int32_t& first, std::int32_t& second) const
{
    // Zeroed before the checks, so the caller gets defined values even without a record or with a
    // slot outside 0 to 4.
    first = second = 0;
    if (!record || weaponSlot < 0 || weaponSlot > 4) return;
    first = record->weapons[weaponSlot].first;
    second = record->weapons[weaponSlot].second;
}

RealFightState::RealFightState() = default;

void RealFightState::chooseWideScene(int kind0, int kind1, int country0, int country1)
{
    // At most one flag is set, and only when exactly one side is of a ground kind: kinds 2 and 20
    // set wideScene[0], kinds 20 and 2 set wideScene[1], and two ground kinds set neither.
    wideScene[0] = wideScene[1] = 0;
    if (country0 == kUnseenCountry || country1 == kUnseenCountry) return;
    if (!isGroundKind(kind1) && fitsWidePanel(kind0)) wideScene[0] = 1;
    else if (!isGroundKind(kind0) && fitsWidePanel(kind1)) wideScene[1] = 1;
}

void RealFightState::setUpFight(const VNQCRealFightData& store, const BattleSceneSide (&scene)[2],
                                RealFightSide (&sides)[2])
{
    // Both records are resolved before the sides are filled, because each side's set-up also reads
    // the opponent's weapon and kind.
    const RealFightRecord* records[2];
    for (int s = 0; s < 2; ++s) {
        records[s] = store.record(static_cast<std::uint32_t>(scene[s].unitType));
        if (!records[s]) {
            // Reset on each use so nothing of an earlier play remains. The side keeps a pointer to
            // this member, so the state must outlive the side's use of it.
            emptyRecord_[s] = RealFightRecord{};
            emptyRecord_[s].unitTypeId = static_cast<std::uint16_t>(scene[s].unitType);
            records[s] = &emptyRecord_[s];
        }
    }
    chooseWideScene(records[0]->unitKind, records[1]->unitKind, scene[0].country, scene[1].country);

    for (int s = 0; s < 2; ++s) {
        const int o = 1 - s;
        const BattleSceneSide& in = scene[s];
        RealFightSide& side = sides[s];
        // Read from the records, not through sides[o].weaponKind(): on the first pass the other
        // side has not been filled yet.
        const int ownWeapon = weaponKindOf(records[s], in.weaponSlot);
        const int opponentWeapon = weaponKindOf(records[o], scene[o].weaponSlot);
        side.record = records[s];
        side.country = in.country;
        side.unitTypeId = in.unitType;
        side.iconIndex = in.mapSymbol;
        side.altitude = in.layer;
        side.weaponSlot = in.weaponSlot;
        side.liveBefore = in.liveBefore;
        side.liveAfter = in.liveAfter;
        side.strengthBefore = in.strengthBefore;
        side.strengthAfter = in.strengthAfter;
        copyText(side.typeName, sizeof side.typeName, in.unitTypeName, sizeof in.unitTypeName);
        copyText(side.troopName, sizeof side.troopName, in.troopName, sizeof in.troopName);
        copyText(side.weaponName, sizeof side.weaponName, in.weaponName, sizeof in.weaponName);
        copyText(side.categoryText, sizeof side.categoryText, in.categoryName, sizeof in.categoryName);
        for (int m = 0; m < kFightMembers; ++m) {
            side.hitsToDestroy[m] = 0;
            side.shotHits[m] = 0;
            side.targetMember[m] = -1;
            side.destroyedFrame[m] = -1;
            side.shotLanded[m] = 0;
            side.cueFlags[m] = 0;
            side.phaseA[m] = std::rand() % 100;
            side.phaseB[m] = std::rand() % 100;
            side.phaseC[m] = std::rand() % 100;
        }

        // Layer 3 keeps the terrain's own background; the cases below replace it for the other
        // layers.
        int background = in.terrain - 1;
        switch (in.layer) {
        case 0:
        case 1:
        case 2: background = kSkyBackground; break;
        case 4: background = seaBackground(background); break;
        case 5: background = ownWeapon == kUnderwaterWeaponKind ? seaBackground(background) : kUnderwaterBackground; break;
        default: break;
        }
        side.background = background;

        int present = in.liveBefore;
        // Against the spread kind the scene's count is ignored: survivors give ten members, none
        // gives one.
        if (opponentWeapon == kSpreadWeaponKind) present = in.liveAfter != 0 ? kFightMembers : 1;
        present = members(present);
        // With six present, a single-sprite side needs six hits on member 0, while another side
        // gets six members needing one hit each.
        if (isSingleSpriteKind(records[s]->unitKind)) side.hitsToDestroy[0] = present;
        else
            for (int m = 0; m < present; ++m) side.hitsToDestroy[m] = 1;

        const int targets = members(ownWeapon == kSpreadWeaponKind ? 5 : scene[o].liveBefore);
        int list[kFightMembers];
        for (int m = 0; m < kFightMembers; ++m) list[m] = m;
        // Swaps stay within the first targets entries, so these remain a permutation of the target
        // numbers.
        if (targets >= 2)
            for (int j = targets - 1; j >= 1; --j) std::swap(list[j], list[std::rand() % targets]);
        // The list repeats when shooters outnumber targets: 2, 0, 1 gives 2, 0, 1, 2 and so on. No
        // target is aimed at twice before all have been aimed at once, so the killing shots
        // counted later strike different members.
        for (int m = 0; m < kFightMembers; ++m) side.targetMember[m] = targets > 0 ? list[m % targets] : -1;
        if (isSingleSpriteKind(records[o]->unitKind))
            for (int m = 0; m < kFightMembers; ++m) side.targetMember[m] = 0;
        side.flashFrame = in.critical ? 0 : -1;
    }

    // Has to follow the loop, since weaponKind() needs the record and weapon slot of both sides.
    if (sides[0].weaponKind() == kNarrowWeaponKind || sides[1].weaponKind() == kNarrowWeaponKind)
        wideScene[0] = wideScene[1] = 0;

    for (int s = 0; s < 2; ++s) {
        const int o = 1 - s;
        RealFightSide& side = sides[s];
        // If the opponent falls from 8 to 5, killed is 3 and shots 0 to 2 hit. A spread weapon
        // instead lands 5, 4 or 3 shots for 0, 1 or at least 2 survivors.
        int killed = scene[o].liveBefore - scene[o].liveAfter;
        int own = scene[s].liveBefore;
        if (side.weaponKind() == kSpreadWeaponKind) {
            killed = 5 - std::min(scene[o].liveAfter, 2);
            own = 5;
        }
        killed = members(killed);
        own = members(own);
        for (int m = 0; m < killed; ++m) side.shotHits[m] = 1;
        // Hits beyond the kills land on members already hit: each makes its
        // target take one more hit before it goes.
        for (int m = killed; m < std::min(scene[s].hits, kFightMembers); ++m) {
            side.shotHits[m] = 1;
            // With 3 kills, 5 hits and 8 ordinary targets, shots 3 and 4 strike members that now
            // need two hits and so survive. With 3 targets the same shots wrap round to members
            // already struck, which then go after their second hit.
            const int target = side.targetMember[m];
            if (target >= 0 && target < kFightMembers) ++sides[o].hitsToDestroy[target];
        }
        // Members beyond the side's own count stop aiming, except those whose shot is marked as a
        // hit, so no counted hit is lost.
        for (int m = own; m < kFightMembers; ++m)
            if (!side.shotHits[m]) side.targetMember[m] = -1;
    }
    for (RealFightSide& side : sides)
        for (int m = 0; m < kFightMembers; ++m) side.aliveAtStart[m] = side.hitsToDestroy[m] > 0 ? 1 : 0;

    buildProgramme(scene, sides);
    countFrames();
}

void RealFightState::buildProgramme(const BattleSceneSide (&scene)[2], RealFightSide (&sides)[2])
{
    // The zeros are SlotNone, so whatever fill leaves unwritten ends the row.
    std::memset(programme, 0, sizeof programme);
    auto fill = [this](std::initializer_list<int> a, std::initializer_list<int> b) {
        int i = 0;
        for (int v : a) programme[0][i++] = v;
        i = 0;
        for (int v : b) programme[1][i++] = v;
    };
    bool firstStrike = false;
    if (scene[0].country == kUnseenCountry) {
        fill({SlotEmptyPanel}, {SlotTakeHits});
    } else if (scene[1].country == kUnseenCountry && sides[0].weaponKind() > 0) {
        fill({SlotFire, SlotTakeHits}, {SlotEmptyPanel, SlotEmptyPanel});
    } else if (scene[1].country == kUnseenCountry) {
        fill({SlotTakeHits}, {SlotEmptyPanel});
    } else if (scene[0].firstStrike && scene[1].liveAfter > 0 && sides[1].weaponKind() != 0) {
        // The strikes take turns: the defender takes hits in slot 1 and fires in slot 2, and the
        // attacker takes hits in slot 3. A defender with no survivors or no weapon gets the
        // two-slot form below.
        fill({SlotFire, SlotStand, SlotStand, SlotTakeHits}, {SlotStand, SlotTakeHits, SlotFire, SlotStand});
        firstStrike = true;
    } else if (scene[0].firstStrike) {
        fill({SlotFire, SlotStand}, {SlotStand, SlotTakeHits});
        firstStrike = true;
    } else {
        fill({SlotFire, SlotTakeHits}, {SlotFire, SlotTakeHits});
    }
    if (firstStrike) {
        // Members the first strike destroyed do not answer.
        RealFightSide& defender = sides[1];
        for (int m = members(scene[1].liveAfter); m < kFightMembers; ++m)
            if (!defender.shotHits[m]) defender.targetMember[m] = -1;
    }
    for (int t = 0; t < 2; ++t) {
        if (sides[1 - t].weaponKind() != kSpreadWeaponKind) continue;
        // The first free entry after the row's actions takes the extra hits: fire, take hits
        // becomes fire, take hits, extra hits. A row of four actions has no free entry in this
        // range and stays as it is.
        for (int i = 0; i < 4; ++i) {
            if (programme[t][i] != SlotNone) continue;
            programme[t][i] = SlotExtraHits;
            programme[t][i + 1] = SlotNone;
            break;
        }
    }
}

void RealFightState::countFrames()
{
    int slots = 0;
    while (slots < kProgrammeSlots && programme[0][slots] != SlotNone) ++slots;
    // Four filled slots give 300 frames, ten seconds at 30 frames a second.
    frameCount = kFramesPerSlot * slots;
}

void RealFightState::begin()
{
    doneEvent.reset();
    // The first tickAt puts its own time here, so a delay between begin and that call does not
    // shorten the play.
    startTime = kNotStarted;
    frame = 0;
}

bool RealFightState::tickAt(std::uint32_t now)
{
    if (startTime == kNotStarted) startTime = now;
    if (frame >= frameCount) return false;
    // Unsigned arithmetic keeps the count right across the clock's wrap.
    const std::int32_t next = static_cast<std::int32_t>((now * 30u - startTime * 30u) / 1000u);
    const bool changed = next != frame;
    frame = next;
    return changed;
}

void RealFightState::halt()
{
    fightEvent.reset();
    // -1 marks a state that is not playing, which skipToEnd leaves alone.
    frame = -1;
}

void RealFightState::skipToEnd()
{
    // At frameCount the next tickAt returns false without reading the clock further.
    if (frame >= 0) frame = frameCount;
}
