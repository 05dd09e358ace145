/*
 * Ends troops and moves facilities from one country to another, with the losses, relations and
 * victory flags that follow. destroyTroop is where disbanding, ruined buildings, broken alliances
 * and refused captives end, and it calls itself for cargo. occupyFacility wears down a facility's
 * capture durability, breaks relations with its owner, and only then lets capture change the
 * owner, sort the stationed troops and turn a capital into a city. Victory bits are raised along
 * the way, and surrenderCountryNow runs the check itself. Records are wiped in place, so whatever
 * is still needed from one must be read first.
 */
#include "game/rules/occupation.h"

#include "game/data/game.h"
#include "game/data/gameoptions.h"
#include "game/data/rulenumbers.h"
#include "game/data/scenariotables.h"
#include "game/rules/commandhooks.h"
#include "game/rules/commandrules.h"
#include "game/rules/windowservices.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kConnectorType = TerrainTypeConnector;

bool isMapList(int list)
{
    return list >= 0 && list < VNQCGame::kMapLists;
}

// Adds bits to those already raised, so that several causes can wait for the same check.
void raiseVictoryCheck(VNQCGame& game, uint8_t bits)
{
    game.setVictoryCheckFlags(static_cast<uint8_t>(game.victoryCheckFlags() | bits));
}

// The troop of a stationed slot; false for an empty slot or one that names
// no record.
bool stationedTroop(const VNQCGame& game, const FacilitySlot& slot, int& list, int& index)
{
    // Slots keep the list plus one, so a zeroed slot reads as empty: 1 is list 0, 104 is list 103.
    // The list is tested before troopCount is asked about it.
    if (slot.listPlusOne == 0) return false;
    list = slot.listPlusOne - 1;
    index = slot.troop;
    return (isMapList(list) || (list >= 100 && list < 108)) && index < game.troopCount(list);
}

// The slot is emptied even when it names no record, so a stale entry goes as well.
void destroyStationed(VNQCGame& game, FacilityRecord& f, int slot)
{
    int list = 0, index = 0;
    if (stationedTroop(game, f.slots[slot], list, index)) destroyTroop(game, list, index);
    f.slots[slot] = FacilitySlot{};
}

// Every unit in the hex's second slot set that the filter picks is destroyed
// and its slot emptied; only while produced units wait in a set of their own.
template <typename Pick>
void destroySecondSlotUnits(VNQCGame& game, int col, int row, Pick&& pick)
{
    if (!game.rule(RuleProductionCount)) return;
    for (int layer = 0; layer < kAltitudeLayers; ++layer) {
        HexOccupant u{};
        if (!game.secondUnitAt(col, row, layer, u) || !pick(u)) continue;
        // destroyTroop does not touch the hex's slots, so the second slot has to be emptied here.
        destroyTroop(game, u.list, u.index);
        game.setSecondUnitAt(col, row, layer, 0, 0);
    }
}

// Works by pointer distance, so f must point into the game's own facility array; the index of a
// copied record would be meaningless. Null gives -1.
int facilityIndexOf(const VNQCGame& game, const FacilityRecord* f)
{
    return f ? static_cast<int>(f - game.facilities().data()) : -1;
}

}  // namespace

// ---- Troop removal ----

void destroyTroop(VNQCGame& game, int list, int index, bool keepRecord)
{
    // An index out of range or a record not in use is passed over quietly. The hex and the
    // facility slots that name the troop are left as they are; a caller that needs them cleared
    // does it itself, as removeDisbandedTroop does through takeTroopOffMap.
    if (index < 0 || index >= VNQCGame::kTroopListSize) return;
    TroopRecord& t = game.troop(list, index);
    if (!VNQCGame::isTroopInUse(t)) return;
    const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
    if (type && type->code == UnitCodeHeadquarters) game.setSupplyDirty(true);
    if (isMapList(list)) {
        if (t.victoryMarks & VictoryMarksKeyTroop) raiseVictoryCheck(game, VictoryCheckKeyLost);
        // The members are counted here and again for membersLost below, both before the strengths
        // are wiped.
        if (t.victoryMarks & VictoryMarkTransport)
            game.progress().lostTransportMembers[list] =
                static_cast<uint16_t>(game.progress().lostTransportMembers[list] + t.memberCount());
        // Cargo goes first, while the carrier's cargo slots can still be read. It is destroyed
        // without keeping its records, even when the carrier's own record is kept, and the nested
        // call takes care of cargo within cargo.
        game.walkCargo(t, list, 0, [&](int cargoList, int held, int) {
            destroyTroop(game, cargoList, held, false);
            return false;
        });
        if (list < kCountryCount) {
            // A record kept by an earlier call has destroying at 1, so destroying it again does
            // not enter the loss a second time.
            if (t.destroying != 1) game.recordDestroyedTroop(list, index);
            game.country(list).membersLost += static_cast<uint32_t>(t.memberCount());
            game.setStatisticsChanged(true);
        }
        raiseVictoryCheck(game, VictoryCheckTroopLost);
    }
    // A kept record loses its strengths and cargo but holds on to its other fields, such as type
    // and position; otherwise the whole record is zeroed. From here on t no longer tells what the
    // troop was.
    if (keepRecord) {
        std::memset(t.strengths, 0, sizeof t.strengths);
        std::memset(t.cargoSlots, 0, sizeof t.cargoSlots);
        t.destroying = 1;
    } else {
        std::memset(&t, 0, sizeof t);
    }
    // Events are found by list and index, so this works after the record is wiped. An event of
    // another kind is removed without being shown, so that it does not pass to a later troop in
    // the same record.
    if (isMapList(list)) {
        VNQCScenarioEventTable& events = game.scenarioEvents();
        const int e = events.findByUnit(list, index);
        if (e >= 0) {
            if (events.record(e).kind == ScenarioEvent::TroopDestroyed) game.showScenarioEvent(e);
            events.removeByUnit(list, index);
        }
    }
}

void takeTroopOffMap(VNQCGame& game, int list, int index)
{
    TroopRecord& t = game.troop(list, index);
    const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
    // A troop of unknown type is looked for in layer 3.
    const int layer = type ? type->layer() : 3;
    if (game.isOnMap(t.col, t.row)) {
        // The hex is cleared only if it really names this troop, so another unit standing in that
        // layer stays.
        if (game.isTroopAt(t.col, t.row, layer, list, index)) game.setUnitAt(t.col, t.row, layer, 0, 0);
        if (t.flags & TroopInFacility)
            if (FacilityRecord* f = game.facilityAt(t.col, t.row)) f->removeOccupant(list, index);
    }
    t.flags &= static_cast<uint16_t>(~TroopInFacility);
    // Carrier list and index are both stored plus one, with 0 for none: 3 and 13 mean record 12 of
    // list 2. The carrier's cargo is unloaded before leaveCarrier, while the troop still names its
    // carrier.
    if ((t.flags & TroopCarried) && t.carrierList > 0 && t.carrierIndex > 0) {
        const int carrierList = t.carrierList - 1;
        const int carrierIndex = t.carrierIndex - 1;
        if (carrierIndex < game.troopCount(carrierList))
            game.troop(carrierList, carrierIndex).unloadCargo(list, index, carrierList);
        VNQCGame::leaveCarrier(t);
    }
}

void removeDisbandedTroop(VNQCGame& game, int list, int index)
{
    // This order matters: destroyTroop zeroes the position, flags and carrier that takeTroopOffMap
    // needs to find the places naming the troop.
    takeTroopOffMap(game, list, index);
    destroyTroop(game, list, index);
}

bool destroyBuildingAt(VNQCGame& game, int col, int row)
{
    if (!game.isOnMap(col, row)) return false;
    FacilityRecord* f = game.facilityAt(col, row);
    if (!f) return false;
    // A capital keeps one point of durability.
    f->durability = game.terrainRecord(f->terrainType).category == TerrainCapital ? 1 : 0;
    // List and index are copied out before the slot is emptied, and the troop is destroyed after
    // that.
    for (FacilitySlot& slot : f->slots) {
        if (slot.listPlusOne == 0) continue;
        const int list = slot.listPlusOne - 1, index = slot.troop;
        slot = FacilitySlot{};
        destroyTroop(game, list, index);
    }
    // Owners are stored as country plus one, so 0 means nobody. Without the rule the ruin keeps
    // its owner.
    if (game.rule(RuleRuinsOwnerless)) f->owner = 0;
    return true;
}

void installTroopRemovalRules(VNQCGame& game)
{
    // Both handlers hold the game by reference, so it must stay in place for as long as they can
    // be called.
    game.setAircraftCrashHandler([&game](int list, int index) { destroyTroop(game, list, index); });
    game.setTroopDestroyer([&game](int list, int index) { destroyTroop(game, list, index); });
}

// ---- Relations ----

void breakAlliances(VNQCGame& game, int country)
{
    if (country < 0 || country >= kCountryCount) return;
    // Country 2 has bit 4: its own mask becomes 4, allied with itself alone, and the other
    // countries lose bit 4. Both sides must change, or one would still count the other as an ally.
    const uint8_t bit = static_cast<uint8_t>(1u << country);
    game.country(country).allianceMask = bit;
    for (int n = 0; n < kCountryCount; ++n)
        if (n != country) game.country(n).allianceMask &= static_cast<uint8_t>(~bit);
    for (FacilityRecord& f : game.facilities()) {
        if (!f.hasOwner()) continue;
        const bool own = f.ownerCountry() == country;
        for (int s = 0; s < kFacilitySlots; ++s) {
            int list = 0, index = 0;
            if (!stationedTroop(game, f.slots[s], list, index)) continue;
            // Lists 100 to 107 belong to countries 0 to 7, so a troop in list 103 counts as
            // country 3's.
            const int troopCountry = list >= 100 ? list - 100 : list;
            // In the country's own facilities all foreign troops are destroyed, elsewhere only the
            // country's troops. Troops of third countries stationed with each other are not
            // affected.
            if (own ? troopCountry != country : troopCountry == country) destroyStationed(game, f, s);
        }
    }
}

void breakPact(VNQCGame& game, int a, int b)
{
    if (a < 0 || a >= kCountryCount || b < 0 || b >= kCountryCount) return;
    // A pact is held in both masks: between 1 and 3, country 1 loses bit 8 and country 3 loses bit
    // 2.
    game.country(a).peaceMask &= static_cast<uint8_t>(~(1u << b));
    game.country(b).peaceMask &= static_cast<uint8_t>(~(1u << a));
}

void leaveCivilAlliance(VNQCGame& game, int country)
{
    if (country < 0 || country >= kCountryCount) return;
    game.civilAllianceMask() &= static_cast<uint8_t>(~(1u << country));
}

// ---- Capitals ----

void convertCapitalToCity(VNQCGame& game, int facilityIndex)
{
    // Without a large city type in the master data the capital stays as it is. The owner is not
    // changed here, and statistics that go by terrain type must be moved before the call.
    const int city = game.masterData().terrainIndexes().largeCity;
    if (city < 0 || facilityIndex < 0 || facilityIndex >= static_cast<int>(game.facilities().size())) return;
    FacilityRecord& f = game.facility(facilityIndex);
    const TerrainRecord& b = game.terrainRecord(city);
    f.terrainType = static_cast<uint8_t>(city);
    // The values are capped, not refilled: with a city limit of 50, a durability of 80 becomes 50
    // and one of 30 stays 30.
    f.captureDurability = std::min(f.captureDurability, b.occupationDurability);
    f.durability = std::min(f.durability, b.destructionDurability);
    f.stock = std::min(f.stock, b.suppliesCapacity);
    if (game.isOnMap(f.col, f.row)) {
        // The hex carries its own terrain type and graphic, which must follow the facility record.
        HexCell& cell = game.hexCell(f.col, f.row);
        cell.terrainType = static_cast<uint8_t>(city);
        cell.graphic = b.graphic;
    }
}

// ---- Occupation ----

namespace {

// Goes by the facility as it was before the occupation. An ally's facility costs the country all
// its alliances, not just the one with the owner; otherwise a pact is broken with the owner alone.
// It also applies when the durability was only reduced and nothing was captured.
void settleRelations(VNQCGame& game, int country, const FacilityRecord& before)
{
    if (before.hasOwner()) {
        const int owner = before.ownerCountry();
        if (owner == country) return;
        if (game.isAllied(owner, country))
            breakAlliances(game, country);
        else if (game.isAtPeace(owner, country))
            breakPact(game, country, owner);
        return;
    }
    // A facility without an owner can still stand on a peace partner's land. Territory is stored
    // as country plus one, hence the subtraction.
    if (game.isHexOfPeacePartner(country, before.col, before.row))
        breakPact(game, country, game.hexCell(before.col, before.row).territory - 1);
}

// A troop with victory marks is never taken over. Of the others, draws 50 to 99 are destroyed,
// which is half of them, and the rest need free records for themselves and their cargo. With a
// limit of 100 and 97 in use, 3 are free: a troop carrying 2 fits, one carrying 3 is destroyed.
bool shouldDestroyCaptive(VNQCGame& game, int country, int list, int index, int draw)
{
    const TroopRecord& t = game.troop(list, index);
    if (t.victoryMarks & VictoryMarksAny) return true;
    if (draw >= 50) return true;
    if (game.usedTroopCount(country) >= game.troopLimit(country)) return true;
    const int freeRecords = game.troopLimit(country) - game.usedTroopCount(country);
    return freeRecords < game.cargoCount(t, list) + 1;
}

int capturedMaterials(const VNQCGame& game, const TroopRecord& t)
{
    return game.supplyAmmunition(t) + game.engineerAmmunition(t);
}

void captureStationed(VNQCGame& game, FacilityRecord& f, int country, int oldOwner, OccupationResult& result,
                      VNQCWindowServices* windows)
{
    bool anyStationed = false;
    for (const FacilitySlot& s : f.slots) anyStationed |= s.listPlusOne != 0;
    // Tested before the loop, so it tells of a limit already reached when the capture began, not
    // of one the captives themselves fill up.
    if (anyStationed && game.isUserCountry(country) && game.usedTroopCount(country) >= game.troopLimit(country))
        result.troopLimitReached = true;
    for (int s = 0; s < kFacilitySlots; ++s) {
        int list = 0, index = 0;
        if (!stationedTroop(game, f.slots[s], list, index)) continue;
        // Every stationed troop takes its number, captured or not.
        const int draw = game.randomInt(0, 99);
        if (shouldDestroyCaptive(game, country, list, index, draw)) {
            destroyStationed(game, f, s);
            ++result.destroyedTroops;
            continue;
        }
        // Read before the record is erased, for the stock figures below.
        const int materials = capturedMaterials(game, game.troop(list, index));
        // The captive is copied into the captor's list before the old record is erased, and the
        // slot is then pointed at the copy. If no copy can be made the troop is destroyed instead.
        // The limit is asked anew for each troop, since earlier captives take up records.
        const int copy = game.copyTroopToList(country, list, index, 0);
        if (copy < 0) {
            destroyStationed(game, f, s);
            ++result.destroyedTroops;
            continue;
        }
        game.eraseTroop(list, index);
        f.slots[s].listPlusOne = static_cast<uint16_t>(country + 1);
        f.slots[s].troop = static_cast<uint16_t>(copy);
        if (windows) windows->showEventNotice(NoticeTroopsCaptured, country, copy);
        game.country(country).stockGained += materials;
        if (oldOwner >= 0) game.country(oldOwner).secondStock += materials;
        ++result.capturedTroops;
    }
}

void capture(VNQCGame& game, FacilityRecord& f, int country, OccupationResult& result, VNQCWindowServices* windows)
{
    const int event = game.scenarioEvents().findByHex(f.col, f.row);
    if (event >= 0 && game.scenarioEvents().record(event).kind == ScenarioEvent::FacilityCaptured)
        game.showScenarioEvent(event);
    // The old owner is kept in both forms, the stored code and the country number with -1 for
    // none, because f.owner is overwritten below.
    const int oldOwnerCode = f.owner;
    const int oldOwner = f.hasOwner() ? f.ownerCountry() : -1;
    game.setSupplyDirty(true);
    // The statistics are moved while the terrain type is still the old one; a capital becomes a
    // city further down.
    game.transferFacilityStats(country + 1, f.terrainType, oldOwnerCode, f.isUsable(), -1);
    // Only facilities taken from nobody are counted here.
    if (oldOwner < 0) ++game.country(country).facilitiesTaken;
    f.owner = static_cast<uint8_t>(country + 1);
    f.captureDurability = game.terrainRecord(f.terrainType).occupationDurability;
    // The stock stays in the facility; this only enters its amount in the figures of both
    // countries.
    if (f.stock > 0) {
        game.country(country).stockGained += f.stock;
        if (oldOwner >= 0) game.country(oldOwner).secondStock += f.stock;
    }
    captureStationed(game, f, country, oldOwner, result, windows);
    // settleRelations has already run, so a former ally's waiting units count as foreign here and
    // are destroyed.
    destroySecondSlotUnits(game, f.col, f.row, [&](const HexOccupant& u) { return !game.isAllied(country, u.country); });
    if (f.state != 1) game.markFacilitySighting(facilityIndexOf(game, &f));
    if (game.isObjectiveHex(f.col, f.row)) raiseVictoryCheck(game, VictoryCheckKeyLost);
    if (game.terrainRecord(f.terrainType).category == TerrainCapital) {
        raiseVictoryCheck(game, VictoryCheckCapital);
        // Comes after the capture durability was refilled to the capital's value, so that it is
        // cut down to the city's.
        convertCapitalToCity(game, facilityIndexOf(game, &f));
    }
    result.captured = true;
}

}  // namespace

namespace {

// The game-end notice's reason for a surrender.
constexpr int kReasonSurrendered = 3;

// The occupation notice, where the options and the window let it show; a
// command of the phase thread brings the main window back to the front.
void showOccupation(VNQCGame& game, VNQCWindowServices* windows, const FacilityRecord& after,
                    const FacilityRecord& before, bool threadCommand)
{
    if (!windows || !game.options().flag(OptShowBuildDialog) || !windows->isMainWindowShown()) return;
    windows->showOccupationNotice(after, before);
    if (threadCommand) windows->commandWindows().bringMainWindowToFront();
}

}  // namespace

// The country is the list number, so only troops in the countries' own lists can occupy. The
// result stays without happened when there is no facility or only a connector.
OccupationResult occupyFacility(VNQCGame& game, int list, int index, VNQCWindowServices* windows, bool threadCommand)
{
    OccupationResult result;
    if (!isMapList(list) || list >= kCountryCount) return result;
    TroopRecord& t = game.troop(list, index);
    FacilityRecord* f = game.isOnMap(t.col, t.row) ? game.facilityAt(t.col, t.row) : nullptr;
    if (!f || f->terrainType == kConnectorType) return result;
    result.happened = true;
    // A copy, since the history, the notice and the relations need the old values after the record
    // has changed.
    const FacilityRecord before = *f;
    const int country = list;
    const int live = t.memberCount();
    const int full = game.terrainRecord(f->terrainType).occupationDurability;

    if (f->owner == country + 1) {
        if (game.rule(RuleOccupationDurability) && f->captureDurability < full) {
            // Troops in their own facility restore its capture durability by their member count,
            // up to the full value: with 8 members and a full value of 50, 40 becomes 48 and 45
            // becomes 50.
            f->captureDurability = static_cast<uint8_t>(std::min(full, f->captureDurability + live));
            game.history().addOccupation(list, index, f->captureDurability, before.captureDurability, before.owner,
                                         before.terrainType);
            if (game.isUserCountry(country)) showOccupation(game, windows, *f, before, threadCommand);
        }
        return result;
    }
    bool captured = true;
    // With 8 members against 20 the facility holds at 12, then at 4, and falls the third time; an
    // equal count is enough to take it. Without the rule it falls at once.
    if (game.rule(RuleOccupationDurability) && live < f->captureDurability) {
        f->captureDurability = static_cast<uint8_t>(f->captureDurability - live);
        captured = false;
    } else {
        f->captureDurability = 0;
    }
    // History and notice come before capture, so they get the durability 0 and the old owner, not
    // the refilled value and the new one.
    game.history().addOccupation(list, index, f->captureDurability, before.captureDurability, before.owner,
                                 before.terrainType);
    const bool userOwner = before.hasOwner() && before.ownerCountry() < kCountryCount &&
                           game.isUserCountry(before.ownerCountry());
    if (game.isUserCountry(country) || userOwner) showOccupation(game, windows, *f, before, threadCommand);
    settleRelations(game, country, before);
    const int experienceBefore = t.experience;
    game.gainExperienceForMembers(t);
    if (windows) showLevelEffect(game, *windows, list, index, experienceBefore, t.experience, threadCommand);
    if (captured) capture(game, *f, country, result, windows);
    // The box waits for the user, so it comes last, when the occupation is complete.
    if (result.troopLimitReached && windows && windows->mainWindow())
        MessageBoxA(windows->mainWindow(), "部隊数が最大に達している為、鹵獲できませんでした。", "確認", MB_OK);
    return result;
}

// ---- Deciding the game on capitals ----

bool decideCapitalLosses(VNQCGame& game)
{
    bool changed = false;
    for (int n = 0; n < kCountryCount; ++n) {
        // A country that never had a capital is not removed for lacking one.
        if (!game.isTakingPart(n) || !(game.progress().hasCapitalMask & (1u << n)) || game.hasIntactCapital(n))
            continue;
        game.country(n).victoryState = 111;
        raiseVictoryCheck(game, VictoryCheckTroopLost);
        game.removeCountryFromPlay(n);
        changed = true;
    }
    // A game already decided keeps its outcome; only the removals above are reported.
    if (!changed || game.progress().gameOver != 0) return changed;
    int first = -1;
    bool onlyAllies = true, userLeft = false, anyUser = false;
    for (int n = 0; n < kCountryCount; ++n) {
        anyUser |= game.country(n).control == ControlUser;
        if (!game.isTakingPart(n)) continue;
        userLeft |= game.country(n).control == ControlUser;
        // The remaining countries are compared with the first one only: with 0, 2 and 5 left, it
        // is enough that 2 and 5 are both allied with 0.
        if (first < 0)
            first = n;
        else if (!game.isAllied(first, n))
            onlyAllies = false;
    }
    if (first < 0 || onlyAllies) {
        for (int n = 0; n < kCountryCount; ++n)
            if (game.isTakingPart(n)) game.country(n).victoryState = 1;
        game.progress().gameOver = 1;
    } else if (anyUser && !userLeft) {
        // The game also ends when the last user is out. In a game without any user, anyUser stays
        // false and the computer players go on.
        game.progress().gameOver = 1;
    }
    return changed;
}

void surrenderCountryNow(VNQCGame& game, int country, VNQCWindowServices* windows)
{
    if (country < 0 || country >= kCountryCount) return;
    game.surrenderCountry(country);
    if (windows && windows->isMainWindowShown()) windows->showGameEndNotice(country, kReasonSurrendered);
    GameProgress& progress = game.progress();
    const uint8_t bit = static_cast<uint8_t>(1u << country);
    if (progress.hasCapitalMask & bit) {
        const HexPoint at = game.findCapitalPosition(country);
        FacilityRecord* f = game.isOnMap(at.col, at.row) ? game.facilityAt(at.col, at.row) : nullptr;
        // The capital is given up only if the country still owns it. Statistics come first, while
        // terrain and owner are the old ones, then the conversion, then the owner is cleared.
        if (f && f->owner == country + 1) {
            game.transferFacilityStats(0, game.effectiveTerrainType(at.col, at.row), country + 1, f->isUsable(), -1);
            convertCapitalToCity(game, facilityIndexOf(game, f));
            f->owner = 0;
            for (int s = 0; s < kFacilitySlots; ++s) destroyStationed(game, *f, s);
            destroySecondSlotUnits(game, at.col, at.row, [](const HexOccupant&) { return true; });
        }
    } else {
        // The bit is set even though the country had no capital, because decideCapitalLosses
        // passes over countries without it.
        progress.hasCapitalMask = static_cast<uint8_t>(progress.hasCapitalMask | bit);
    }
    // A country that had a capital has none now: the evaluation removes it
    // from play and tells of the lost capital after the surrender.
    raiseVictoryCheck(game, VictoryCheckCapital);
    game.checkVictoryConditions(true);
    game.recomputeZones();
    // Destroying a headquarters among the stationed troops marks the supply dirty.
    if (game.isSupplyDirty() && progress.currentCountry < kCountryCount)
        game.updateSupplyConnections(progress.currentCountry);
    if (VNQCHexBitSet* dirty = game.dirtyHexes()) dirty->fill();
    // The game state is complete here; what follows only refreshes the display, so a call without
    // windows can stop.
    if (!windows) return;
    windows->refreshInfoPanel();
    windows->requestRedraw(nullptr);
    windows->refreshPanelTroop();
    windows->notifyTroopListsChanged(0);
    windows->refreshPanelHex();
    windows->notifyCountryInfoChanged();
    windows->notifyResultTableChanged();
}
