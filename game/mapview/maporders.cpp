// Move orders and the hostile commands on the map: the route a move order
// builds leg by leg, the airborne drop point, the map's share of the
// automatic-move route setting, and the target choice and consent
// questions of attack, fire, destroy, occupy, jamming and the self-destruct
// attack. The treaties the user agrees to break are collected in the
// command state and broken only when the order is carried out.
#include "game/mapview/mapwindow.h"

#include "game/ai/commandsearches.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/rules/battleodds.h"
#include "game/rules/commandsession.h"
#include "game/shell/mainwindowmessages.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// The caption numbers travel as the high half of a ChooserCaption entry placed at the front of a
// chooser list. The target caption is used when the first candidate is a facility or a pillbox,
// the attacker caption for other first candidates, and the third one when an automatic route ends
// on a hex.
constexpr int kChooserCaptionTarget = 1;
constexpr int kChooserCaptionAttacker = 2;
constexpr int kChooserCaptionMoveTarget = 3;
// The limit holds only while an automatic route is being set. It is compared with greater-than, so
// a click is refused once the waypoint list already holds nine entries.
constexpr int kMaxRouteEntries = 8;
constexpr int kGroundTargetClass = 3;

// A country number out of range gives an empty name. strnlen stops at the end of the array,
// because a name that fills the whole field has no terminating zero.
std::string countryName(VNQCGame& game, int country)
{
    if (country < 0 || country >= kCountryCount) return "";
    const CountryRecord& c = game.country(country);
    return std::string(c.name, strnlen(c.name, sizeof c.name));
}

// The format must hold exactly one %s and no other conversion, since only the name is passed. The
// result is cut at 255 bytes, and snprintf terminates it in any case.
std::string withName(const char* format, const std::string& name)
{
    char text[256];
    std::snprintf(text, sizeof text, format, name.c_str());
    return text;
}

// The cell stores its owner one higher than the country number: territory 3 gives country 2, and 0
// gives -1 for no owner. Check for -1, or know from an earlier test that there is an owner, before
// shifting a bit by the result.
int territoryOwner(const VNQCGame& game, int col, int row) { return std::as_const(game).hexCell(col, row).territory - 1; }

// This text has no %s, because an attack on one ally ends every alliance of the attacker. It goes
// to askUser directly, while the two pact texts need withName for the country.
const char* kAllianceAttackText = "同盟国の部隊へ攻撃を行います。\n締結している全ての同盟が破棄されます。よろしいですか？";
const char* kPactAttackText = "%s の部隊へ攻撃を行います。\n不戦協定が破棄されますが、よろしいですか？";
const char* kPactTerritoryText = "%s陣営領へ攻撃を行います。\n不戦協定が破棄されますが、よろしいですか？";

}  // namespace

// ---- Treaties ----

void VNQCMapWindow::applyConsents()
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    // The consents are copied and cleared before anything can return, so a call that finds no game
    // or no session still leaves none behind for a later command, and a second call finds nothing
    // to break.
    const TreatyConsents consents = command_.consents;
    command_.consents.clear();
    if (!game || !s || !consents.any()) return;
    const int list = s->selectedList();
    // A facility command has no troop list to derive the country from, so the owner of the
    // selected facility is taken. The selection must therefore still stand when this runs.
    const int country = list == kFacilitySelection ? game->facility(s->selectedIndex()).ownerCountry() : listCountry(list);
    if (country < 0 || country >= kCountryCount) return;
    // Each pact has one bit at the country's number: a mask of 10, which is binary 1010, breaks
    // the pacts with countries 1 and 3.
    for (int n = 0; n < kCountryCount; ++n)
        if (consents.pacts & (1 << n)) s->battle().breakPact(*game, country, n);
    // An alliance consent is not tied to one partner: all alliances of the country end. Both masks
    // are changed so that they keep agreeing. If country 2 is allied with 0 and 3, it loses bits 0
    // and 3, and countries 0 and 3 each lose bit 2.
    if (consents.alliances) {
        for (int n = 0; n < kCountryCount; ++n) {
            if (n == country || !(game->country(country).allianceMask & (1 << n))) continue;
            game->country(country).allianceMask &= static_cast<uint8_t>(~(1 << n));
            game->country(n).allianceMask &= static_cast<uint8_t>(~(1 << country));
        }
    }
}

// Marks are only added here. A caller that wants to replace older marks clears them first, and the
// caller also redraws.
void VNQCMapWindow::markTargetsOf(const std::vector<HexPoint>& hexes, uint16_t mark)
{
    VNQCGame* game = theGame();
    for (HexPoint h : hexes) game->setHexFlags(h.col, h.row, mark);
}

// ---- Move orders ----

void VNQCMapWindow::onMoveTargetClick(int col, int row)
{
    // Each click either adds a leg or ends the route. Clicking the route's last hex again ends it,
    // or the troop's own hex while there is no route yet; any other hex becomes the next waypoint.
    // Pact borders are settled before either happens.
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    const int list = s->selectedList();
    const int index = s->selectedIndex();
    TroopRecord& t = game->troop(list, index);
    commandHost_->showTroopInPanel(list, index);
    commandHost_->showPanelTerrainEvasion(false);

    // A new leg starts where the route so far ends; the troop's own position counts only for the
    // first leg.
    const HexPoint start = s->routeHexes().empty() ? HexPoint{t.col, t.row} : s->routeHexes().back();
    // The start hex is put in first so that the loop below, which begins at 1, can compare each
    // step with the hex before it, including the step out of the start.
    std::vector<HexPoint> leg{start};
    s->appendPathTo(leg, col, row);
    // Every pact border of the leg is agreed to once per country; the pact
    // itself ends only when the troop crosses it.
    for (size_t i = 1; i < leg.size(); ++i) {
        const HexPoint next = leg[i], previous = leg[i - 1];
        if (!game->isPactBorderBetween(next.col, next.row, previous.col, previous.row, list)) continue;
        const int owner = territoryOwner(*game, next.col, next.row);
        // Hexes without an owner are skipped, and so are owners that do not fit the 16-bit mask. A
        // bit already set means the user agreed to this country on an earlier hex or an earlier
        // leg of the same order.
        if (owner < 0 || owner >= 16 || (command_.pactBorderMask & (1 << owner))) continue;
        const std::string text = withName("%s との国境を越えます。\n不戦協定が破棄されますが、よろしいですか？",
                                          countryName(*game, owner));
        // A No drops the clicked leg before any waypoint or mark is added, and the route so far
        // stays. Countries agreed to earlier in this loop keep their bit and are not asked about
        // again.
        if (askUser(text, "確認", MB_YESNO) != IDYES) return;
        command_.pactBorderMask = static_cast<uint16_t>(command_.pactBorderMask | (1 << owner));
    }

    bool endsRoute = false;
    if (!s->routeHexes().empty()) {
        endsRoute = s->routeHexes().back() == HexPoint{col, row};
    } else {
        endsRoute = col == t.col && row == t.row;
        // This is reached only on the first click, while the route is still empty: the marks of
        // the troop's existing automatic route are removed before new ones are drawn. If the click
        // ends the order at once, no preview follows, so the whole map is set dirty to have those
        // hexes painted again.
        if (t.autoMove == 1) {
            s->clearRouteMarks();
            if (endsRoute) {
                if (VNQCHexBitSet* dirty = game->dirtyHexes()) dirty->fill();
            }
        }
    }
    if (!endsRoute) {
        // The test comes before the preview and the waypoint, so a refused click changes nothing
        // in the route. The user can still end the route by clicking its last hex.
        if (s->isRouteSetting() && static_cast<int>(s->waypoints().size()) > kMaxRouteEntries) {
            askUser("オート移動では移動経由地点は８地点までしか設定できません。", "注意", MB_OK);
            return;
        }
        s->previewPathTo(col, row, false);
        s->addRouteWaypoint(col, row);
        redrawMarks();
        return;
    }
    // An automatic route does not open the command window at its end; it goes on to the choice of
    // a target on the last hex.
    if (s->isRouteSetting()) {
        chooseAutoMoveTarget(col, row);
        return;
    }
    // With an empty route this point is reached only when the troop's own hex was clicked, so
    // moved is then false; with any route it is true. The command window gets this value.
    const bool moved = !s->routeHexes().empty() || col != t.col || row != t.row;
    command_.col = col;
    command_.row = row;
    command_.mode = ModeCommandAtTarget;
    // The range and preview marks go before the command window opens, as the position of the
    // command is now fixed in command_.col and command_.row.
    game->clearHexFlagsEverywhere(kRangeAndPreviewMarks);
    redrawMarks();
    openCommandWindowAt(col, row, moved, false);
}

void VNQCMapWindow::beginDropPointChoice()
{
    // The possible drop hexes are collected from the command position, which may be the end of a
    // move rather than the hex in the troop's record. The click on one of them arrives in
    // chooseDropPoint through the mode set here.
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    command_.mode = ModeDropPoint;
    std::vector<HexPoint> hexes;
    game->collectDisembarkHexes(s->selectedList(), s->selectedIndex(), command_.col, command_.row, hexes);
    markTargetsOf(hexes, HexMarkCommandHex);
    redrawMarks();
}

// Settles what an automatic route leads to: the hex itself or one of the units on it. If no unit
// qualifies there is nothing to ask, and the message that finishes the route is posted straight
// away.
void VNQCMapWindow::chooseAutoMoveTarget(int col, int row)
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    const int current = game->progress().currentCountry;
    const int viewer = game->progress().viewingCountry;
    std::vector<HexOccupant> units;
    game->unitsAt(col, row, units);
    std::vector<ChooserEntry> list;
    for (const HexOccupant& u : units) {
        // Units on lists beyond the map lists cannot be chosen, and neither can the selected troop
        // or a member of its group, which would otherwise become the target of its own route.
        if (u.list < 0 || u.list >= VNQCGame::kMapLists || s->isSelectedOrGrouped(u.list, u.index)) continue;
        const bool friendly = u.country == current || game->isAllied(u.country, current);
        // Hostile units out of the viewing country's sight are left out, as listing them would
        // give their position away. A viewer number above 7 is no country that could be tested, so
        // nothing is hidden then.
        if (!friendly && viewer <= 7 && !game->canCountrySeeTroop(viewer, u.list, u.index)) continue;
        list.push_back(makeChooserEntry(u.list, u.index));
    }
    if (list.empty()) {
        commandHost_->postToMain(WMUS_AUTOMOVE_FINISH_ROUTE, 0, 0);
        return;
    }
    // Both inserts go to the front, so the later one ends up first: caption, then the hex, then
    // the units. Swapping the two lines would put the caption below the hex.
    list.insert(list.begin(), chooserHexEntry(col, row));
    list.insert(list.begin(), makeChooserEntry(ChooserCaption, kChooserCaptionMoveTarget));
    game->clearPositionList();
    command_.pickPurpose = PickAutoMoveTarget;
    ChooserEntry picked = 0;
    // If the chooser is closed without a choice, the pick does not continue and no finish message
    // is posted from here, so the route stays open.
    if (runUnitChooser(4, list, {}, picked)) continuePick(PickAutoMoveTarget, chooserLow(picked), chooserHigh(picked));
}

void VNQCMapWindow::beginGroupMoveCommand()
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    if (!game || !s) return;
    // Pact borders agreed to during an earlier move order must not count for this one, so the mask
    // starts empty.
    command_.pactBorderMask = 0;
    openMoveTargetCommand(*game);
    s->beginMoveCommand(0, 0, true);
    setSelectedTroop(s->selectedList(), s->selectedIndex());
    redrawMarks();
}

void VNQCMapWindow::storeGroupRoute(bool targetTroop, ChooserEntry entry)
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    if (!game || !s) return;
    // The route is stored first, while the troop command and the group still exist; the calls
    // below end the command and then dissolve the group. The entry is split into its low and high
    // half, and targetTroop tells whether it is meant as a troop.
    s->storeRouteForGroup(targetTroop, chooserLow(entry), chooserHigh(entry));
    s->endTroopCommand(0);
    endCommandState();
    s->clearTroopGroup();
    commandHost_->unlockPhaseButtons();
    redrawMarks();
}

void VNQCMapWindow::cancelGroupRoute()
{
    VNQCCommandSession* s = session();
    // Without an active command there is nothing to end, and only the marks are redrawn. In
    // contrast to storeGroupRoute, the troop group is not dissolved here and the phase buttons are
    // not unlocked.
    if (s && command_.active) {
        s->endTroopCommand(0);
        endCommandState();
    }
    redrawMarks();
}

// ---- Target clicks ----

void VNQCMapWindow::onTargetModeClick(int col, int row)
{
    // The current mode decides what a click on the map means. Some modes carry out the command at
    // once with the packed hex, others first go through a question, a dialog or a chooser. A mode
    // that is not listed ignores the click.
    VNQCCommandSession* s = session();
    const TroopRef troop = makeTroopRef(s->selectedList(), s->selectedIndex());
    switch (command_.mode) {
    case ModeAttackTarget: {
        int targetList = 0, targetIndex = 0;
        // A false result covers two cases: nothing on the hex can be attacked, or the user chose
        // among several targets in the chooser. In the second case continuePick has already taken
        // over, so confirmAttack must not be called here as well.
        if (pickAttackTarget(col, row, targetList, targetIndex)) confirmAttack(targetList, targetIndex);
        break;
    }
    case ModeFireTarget:
    case ModeFacilityFireTarget: confirmFire(col, row); break;
    case ModeDestroyTarget: confirmDestroy(col, row); break;
    case ModeSelfDestructTarget: pickSelfDestructTarget(troop, HexPoint{col, row}); break;
    case ModeMergePartner: pickMergePartner(troop, HexPoint{col, row}); break;
    case ModeSplitHex: splitTowards(troop, HexPoint{col, row}); break;
    case ModeRestoreTarget: executeCommand(CommandRestore, col, row); break;
    case ModeReinforceTarget: executeCommand(CommandReinforce, col, row); break;
    case ModeBridgeSite: chooseBridgeSite(troop, HexPoint{col, row}); break;
    // This is the second click of a bridge order. The site comes from chooseBridgeSite, which kept
    // it in the command state, and the hex clicked now is the far end.
    case ModeBridgeFarEnd: executeCommand(CommandBridge, packHex(command_.bridgeCol, command_.bridgeRow), packHex(col, row)); break;
    case ModeSupplier: executeCommand(CommandSupply, 1, packHex(col, row)); break;
    case ModeCivilTransportTarget: executeCommand(CommandCivilTransport, packHex(col, row), 0); break;
    case ModeUnloadTarget: executeCommand(CommandUnloadAdjacent, packHex(col, row), 0); break;
    case ModeLandMineHex: executeCommand(CommandClearMines, packHex(col, row), 0); break;
    case ModeNavalMineHex: executeCommand(CommandSweepMines, packHex(col, row), 0); break;
    case ModeDropPoint: chooseDropPoint(troop, HexPoint{col, row}); break;
    case ModeArmamentSupplier: pickArmamentSupplier(troop, HexPoint{col, row}); break;
    default: break;
    }
}

// One target is taken at once; of several the user picks one.
void VNQCMapWindow::pickSelfDestructTarget(TroopRef troop, HexPoint hex)
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    const int list = troopRefList(troop), index = troopRefIndex(troop);
    const int col = hex.col, row = hex.row;
    std::vector<HexOccupant> targets;
    s->collectAttackTargets(targets, list, index, col, row, false);
    if (targets.size() == 1) {
        chooseSelfDestructWeapon(targets[0].list, targets[0].index);
        return;
    }
    // A click on a hex without a target is ignored; the mode and the marks stay, so the user can
    // click again.
    if (targets.empty()) return;
    std::vector<ChooserEntry> entries;
    for (const HexOccupant& o : targets) entries.push_back(makeChooserEntry(o.list, o.index));
    // The caption follows the first entry alone. It has to be worked out before the insert below,
    // after which entries[0] is the caption itself.
    const int caption = chooserLow(entries[0]) == ChooserFacility || chooserLow(entries[0]) == ChooserPillbox
                            ? kChooserCaptionTarget
                            : kChooserCaptionAttacker;
    entries.insert(entries.begin(), makeChooserEntry(ChooserCaption, caption));
    game->clearPositionList();
    command_.pickPurpose = PickSelfDestructTarget;
    ChooserEntry picked = 0;
    if (runUnitChooser(3, entries, {}, picked)) continuePick(PickSelfDestructTarget, chooserLow(picked), chooserHigh(picked));
}

void VNQCMapWindow::pickMergePartner(TroopRef troop, HexPoint hex)
{
    VNQCGame* game = theGame();
    const int list = troopRefList(troop), index = troopRefIndex(troop);
    const int col = hex.col, row = hex.row;
    const UnitTypeRecord* type = game->masterData().unitType(game->troop(list, index).unitTypeId);
    HexOccupant partner{};
    // The partner is looked up on the layer of the selected troop's own type, so a unit on another
    // layer of the same hex is not taken. Without a partner the click has no effect.
    if (!type || !game->unitAt(col, row, type->layer(), partner)) return;
    int members = 0;
    // The input flag is set to 0 while the dialog is open and put back to its former value
    // afterwards. Restoring the old value instead of setting 1 keeps an input that was already off
    // switched off.
    const uint8_t input = game->exchangeInputFlag(0);
    const bool ok = commandHost_->runMergeDialog(list, index, partner.index, command_.col, command_.row, members);
    game->setInputFlag(input);
    if (ok) executeCommand(CommandMerge, static_cast<int>(makeTroopRef(partner.list, partner.index)), members);
}

void VNQCMapWindow::splitTowards(TroopRef troop, HexPoint hex)
{
    VNQCGame* game = theGame();
    const int list = troopRefList(troop), index = troopRefIndex(troop);
    const int col = hex.col, row = hex.row;
    int members = 0;
    const uint8_t input = game->exchangeInputFlag(0);
    // The dialog gets both the command position and the clicked hex and fills in members. If it is
    // cancelled no command is carried out, and the split mode stays for another click.
    const bool ok = commandHost_->runSplitDialog(list, index, command_.col, command_.row, col, row, members);
    game->setInputFlag(input);
    if (ok) executeCommand(CommandSplit, packHex(col, row), members);
}

// A bridge with a choice of far ends waits for the far end's click.
void VNQCMapWindow::chooseBridgeSite(TroopRef troop, HexPoint hex)
{
    VNQCGame* game = theGame();
    const int list = troopRefList(troop), index = troopRefIndex(troop);
    const int col = hex.col, row = hex.row;
    std::vector<HexPoint> farEnds;
    commandHost_->collectActionTargets(CommandBridge, list, index, command_.col, command_.row, col, row, farEnds);
    // Without a far end to choose, the order is complete with the site alone, and -1 takes the
    // place of the packed far end.
    if (farEnds.empty()) {
        executeCommand(CommandBridge, packHex(col, row), -1);
        return;
    }
    command_.mode = ModeBridgeFarEnd;
    // The site must be kept here, because the next click brings only the far end.
    command_.bridgeCol = col;
    command_.bridgeRow = row;
    // The marks of the possible sites are removed first; otherwise they would look like far ends
    // that can be clicked.
    game->clearHexFlagsEverywhere(kTargetMarks);
    markTargetsOf(farEnds, HexMarkCommandHex);
    redrawMarks();
}

// The command goes on at the drop point as at the troop's own hex.
void VNQCMapWindow::chooseDropPoint(TroopRef troop, HexPoint hex)
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    const int list = troopRefList(troop), index = troopRefIndex(troop);
    const int col = hex.col, row = hex.row;
    // The position before the drop is saved before command_.col and command_.row are overwritten
    // below. Moving these two lines further down would save the drop point instead.
    command_.savedCol = command_.col;
    command_.savedRow = command_.row;
    command_.dropPointChosen = 1;
    commandHost_->showTroopInPanel(list, index);
    commandHost_->showPanelTerrainEvasion(false);
    game->clearHexFlagsEverywhere(kTargetMarks);
    s->previewPathTo(col, row, true);
    // The drop point is appended to the route as a single hex, not through addRouteWaypoint as a
    // clicked leg of a move order is.
    s->appendRouteHex(col, row);
    command_.col = col;
    command_.row = row;
    command_.mode = ModeCommandAtDropPoint;
    redrawMarks();
    openCommandWindowAt(col, row, true, true);
}

void VNQCMapWindow::pickArmamentSupplier(TroopRef troop, HexPoint hex)
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    const int list = troopRefList(troop), index = troopRefIndex(troop);
    const int col = hex.col, row = hex.row;
    std::vector<HexOccupant> sources;
    // A supplier is remote when the clicked hex differs from the command position. The comparison
    // uses the position in the command state, as the troop may be about to act from the end of its
    // route.
    const bool remote = col != command_.col || row != command_.row;
    s->collectSupplySources(sources, list, index, col, row, command_.col, command_.row, remote);
    // A single supplier is used without a question. With none the click is ignored, and with
    // several the chooser decides, here without a caption entry.
    if (sources.size() == 1) {
        changeArmsFrom(sources[0].list, sources[0].index);
        return;
    }
    std::vector<ChooserEntry> entries;
    for (const HexOccupant& o : sources) entries.push_back(makeChooserEntry(o.list, o.index));
    if (entries.empty()) return;
    game->clearPositionList();
    command_.pickPurpose = PickArmamentSupplier;
    ChooserEntry picked = 0;
    if (runUnitChooser(5, entries, {}, picked)) continuePick(PickArmamentSupplier, chooserLow(picked), chooserHigh(picked));
}

// ---- Attack ----

void VNQCMapWindow::beginAttackMode()
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    const int list = s->selectedList();
    const int index = s->selectedIndex();
    const int country = listCountry(list);
    const bool moved = commandMoved();
    command_.mode = ModeAttackTarget;
    // The search starts from the command position and takes the moved state into account, so the
    // marks match what the troop can reach after its route, not from its present hex.
    VNQCAttackTargetSearch search(*s, country, index, command_.col, command_.row, moved);
    search.run();
    for (TroopRef ref : search.targets()) {
        const int tl = troopRefList(ref), ti = troopRefIndex(ref);
        const TroopRecord& target = game->troop(tl, ti);
        const int tc = listCountry(tl);
        // Allies and peace partners are marked in a different way but can still be clicked. The
        // question about the treaty comes later, in confirmAttack.
        const bool friendly = game->isAllied(country, tc) || game->isAtPeace(country, tc);
        game->setHexFlags(target.col, target.row, friendly ? HexMarkFriendlyTarget : HexMarkHostileTarget);
    }
    // Under this rule a hex can itself be the target. The ground search starts at distance 2, so a
    // weapon that reaches only the next hex is left out by the range test. These limits must agree
    // with those in pickAttackTarget, or marked hexes would not accept a click.
    if (game->rule(RuleIndirectMines)) {
        const TroopRecord& t = game->troop(list, index);
        const int range = game->longestWeaponRange(t, kGroundTargetClass, moved, 0, 0);
        if (range > 1) {
            VNQCGroundAttackHexSearch ground(*s, country, index);
            ground.setMarkOnly(true);
            ground.setMinRadius(2);
            ground.run(command_.col, command_.row, range);
        }
    }
    redrawMarks();
}

// Returns true, with list and index filled in, only when the hex offers exactly one target. With
// several the chooser passes the choice to continuePick and false is returned, so list and index
// must not be read after a false result.
bool VNQCMapWindow::pickAttackTarget(int col, int row, int& list, int& index)
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    const int attackerList = s->selectedList();
    const int attacker = s->selectedIndex();
    const int country = listCountry(attackerList);
    const bool moved = commandMoved();
    std::vector<ChooserEntry> candidates;
    if (game->rule(RuleIndirectMines)) {
        const TroopRecord& t = game->troop(attackerList, attacker);
        const int range = game->longestWeaponRange(t, kGroundTargetClass, moved, 0, 0);
        const int distance = hexDistance({command_.col, command_.row}, {col, row});
        // The same limits as for the marks in beginAttackMode: with a range of 3, distances 2 and
        // 3 are accepted and distance 1 is not. The distance is measured from the command
        // position.
        if (range > 1 && distance >= 2 && distance <= range && s->canGroundAttackHex(country, col, row, true, attacker))
            candidates.push_back(chooserHexEntry(col, row));
    }
    std::vector<HexOccupant> units;
    game->unitsAt(col, row, units);
    for (const HexOccupant& u : units)
        if (s->canAttackTroop(attackerList, attacker, command_.col, command_.row, u.list, u.index, moved, nullptr))
            candidates.push_back(makeChooserEntry(u.list, u.index));
    if (candidates.empty()) return false;
    if (candidates.size() == 1) {
        list = chooserLow(candidates[0]);
        index = chooserHigh(candidates[0]);
        return true;
    }
    // The caption is taken from the first candidate. The hex entry, if there is one, comes before
    // the units, and it then leads to the attacker caption.
    const int first = chooserLow(candidates[0]);
    const int caption = first == ChooserFacility || first == ChooserPillbox ? kChooserCaptionTarget : kChooserCaptionAttacker;
    candidates.insert(candidates.begin(), makeChooserEntry(ChooserCaption, caption));
    game->clearPositionList();
    command_.pickPurpose = PickAttackTarget;
    ChooserEntry picked = 0;
    if (runUnitChooser(3, candidates, {}, picked)) continuePick(PickAttackTarget, chooserLow(picked), chooserHigh(picked));
    return false;
}

// Asks about treaties, shows the battle for confirmation and then gives the order. True means the
// order was passed on. A No to a treaty question cancels the whole command, while a No to the
// battle itself leaves the user in attack mode.
bool VNQCMapWindow::confirmAttack(int list, int index)
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    // The armed hover timer is stopped before the questions open, so that it does not fire while
    // one of them waits for an answer.
    if (hoverTimerArmed_) {
        KillTimer(hwnd, kQuickInfoTimer);
        hoverTimerArmed_ = 0;
    }
    const int attackerList = s->selectedList();
    const int attacker = s->selectedIndex();
    const int country = listCountry(attackerList);
    const bool moved = commandMoved();
    // The consents are kept in a local variable until the battle is confirmed. If the user backs
    // out of the battle window, nothing stays in the command state that a later attack would carry
    // along.
    TreatyConsents consents;
    if (list <= 108) {
        const int tc = listCountry(list);
        // The alliance is tested first, so a target that is both an ally and a peace partner leads
        // to the alliance question alone.
        if (game->isAllied(country, tc)) {
            if (askUser(kAllianceAttackText, "攻撃確認", MB_YESNO) != IDYES) {
                cancelCommand();
                return false;
            }
            consents.alliances = true;
        } else if (game->isAtPeace(country, tc)) {
            if (askUser(withName(kPactAttackText, countryName(*game, tc)), "攻撃確認", MB_YESNO) != IDYES) {
                cancelCommand();
                return false;
            }
            consents.pacts = static_cast<uint16_t>(1 << tc);
        }
    } else if (list == ChooserHex) {
        // For a hex target the index holds the column in the low byte and the row in the next one:
        // 1292 is 5 * 256 + 12, so column 12 and row 5.
        const int col = index & 0xFF, row = (index >> 8) & 0xFF;
        if (game->isHexOfPeacePartner(country, col, row)) {
            const int owner = territoryOwner(*game, col, row);
            if (askUser(withName(kPactTerritoryText, countryName(*game, owner)), "確認", MB_YESNO) != IDYES) {
                cancelCommand();
                return false;
            }
            consents.pacts = static_cast<uint16_t>(1 << owner);
        }
    }
    if (list <= 108) commandHost_->showTroopInPanel(list, index);
    BattlePair pair{};
    // The attacker is placed at the command position instead of the hex in its record, as it will
    // fight from the end of its route.
    setBattleAttackerAt(*game, pair, attackerList, attacker, command_.col, command_.row, moved ? 1 : 0);
    if (list == ChooserHex) {
        setBattlePosition(pair, index & 0xFF, (index >> 8) & 0xFF);
    } else {
        setBattleDefender(*game, pair, list, index);
    }
    // Weapons are chosen before the odds are computed, so the odds belong to the weapons that the
    // user sees in the confirmation.
    chooseWeapons(*game, pair);
    computeOdds(*game, pair);
    if (hasTroop(pair, 1)) pair.side[1].revealed = 1;
    const uint8_t input = game->exchangeInputFlag(0);
    bool animate = false;
    const int answer = commandHost_->confirmBattle(pair, moved, animate);
    game->setInputFlag(input);
    if (answer != 1) return false;  // the attack mode stays
    game->battlePair() = pair;
    // Asked for in the confirmation: this battle is shown whatever the
    // battle-display setting says.
    if (animate) s->requestBattleDisplay();
    // Only now do the consents enter the command state. They are merged, not assigned, so that
    // consents already there are kept; the treaties end when applyConsents runs.
    command_.consents.pacts |= consents.pacts;
    command_.consents.alliances = command_.consents.alliances || consents.alliances;
    executeCommand(CommandAttack, static_cast<int>(makeTroopRef(list, index)), pair.side[0].weaponSlot);
    return true;
}

// ---- Ranged fire ----

void VNQCMapWindow::beginFireCommand()
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    const TroopRecord& t = game->troop(s->selectedList(), s->selectedIndex());
    const UnitTypeRecord* type = game->masterData().unitType(t.unitTypeId);
    const bool moved = commandMoved();
    std::vector<int> slots;
    for (int i = 0; type && i < weaponSlotCount; ++i) {
        // A weapon counts only with ammunition left and its reload finished. The tests below also
        // ask for a missile unit number of at least 1 and, after a move, for the flag that allows
        // fire after moving.
        if (!type->hasWeapon(i) || t.ammunition[i] == 0 || t.reload[i] != 0) continue;
        if (type->weaponMissileUnit(game->masterData(), i) < 1) continue;
        if (moved && !(type->weaponFlags(game->masterData(), i) & ArmamentAfterMove)) continue;
        slots.push_back(i);
    }
    if (slots.empty()) {
        char text[96];
        std::snprintf(text, sizeof text, "射撃可能まで、後 %d ターン必要です。", game->minMissileReload(t));
        askUser(text, "報告", MB_OK);
        cancelCommand();
        return;
    }
    // A single usable weapon needs no menu and goes straight to the target search.
    if (slots.size() == 1) {
        beginFireWithWeapon(slots[0]);
        return;
    }
    game->clearPositionList();
    command_.pickPurpose = PickFireWeapon;
    if (VNQCWeaponChoiceMenu* menu = openWeaponMenu(slots, 0)) {
        POINT cursor{};
        GetCursorPos(&cursor);
        // The menu is opened without TPM_RETURNCMD, so the chosen item reaches this window as a
        // command message and not as a return value. The purpose stored above tells what the
        // choice belongs to.
        TrackPopupMenu(menu->menu, TPM_LEFTBUTTON, cursor.x, cursor.y, 0, hwnd, nullptr);
    }
}

void VNQCMapWindow::beginFireWithWeapon(int slot)
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    const TroopRecord& t = game->troop(s->selectedList(), s->selectedIndex());
    const UnitTypeRecord* type = game->masterData().unitType(t.unitTypeId);
    if (!type) return;
    // Projectile and slot are both kept, because the target is clicked later and confirmFire packs
    // the two into one argument.
    command_.fireProjectile = type->weaponMissileUnit(game->masterData(), slot);
    command_.fireSlot = slot;
    command_.mode = ModeFireTarget;
    VNQCFireTargetSearch search(*s, listCountry(s->selectedList()), command_.fireProjectile, command_.col, command_.row, 0);
    search.setMarkOnly(true);
    search.setMinRadius(2);
    search.run();
    redrawMarks();
}

// Returns true only when a facility command has been started. The command state is not touched
// until all checks have passed, so after false there is no facility command to cancel.
bool VNQCMapWindow::beginFacilityFire(int facility)
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    const FacilityRecord& f = game->facility(facility);
    char text[96];
    // For a facility that fires, this field holds the turns still to wait; 0 means it is ready.
    if (f.directionOrCountdown != 0) {
        std::snprintf(text, sizeof text, "射撃可能まで、後 %d ターン必要です。", f.directionOrCountdown);
        askUser(text, "報告", MB_OK);
        return false;
    }
    const int col = f.col, row = f.row;
    if (game->hasEnemyUnitInHex(col, row, f.ownerCountry())) {
        askUser("敵部隊が存在しているため、射撃不可能です。", "報告", MB_OK);
        return false;
    }
    // The missile reference is stored one higher than the type number the search expects, hence
    // the subtraction.
    VNQCFireTargetSearch search(*s, game->progress().currentCountry, f.missileTypeRef() - 1, col, row, 0);
    search.setMarkOnly(true);
    search.setMinRadius(1);
    search.run();
    // Both counts must be zero before the facility is reported as having no target; one of them
    // alone does not prove it.
    if (search.acceptedCount() == 0 && search.resultCount() == 0) {
        askUser("射撃可能な地点がありません。", "報告", MB_OK);
        return false;
    }
    // The facility becomes the selection first, since confirmFire and applyConsents read the
    // country from it. Consents from an earlier command are dropped.
    s->beginFacilityCommand(facility);
    command_.consents.clear();
    command_.mode = ModeFacilityFireTarget;
    command_.col = col;
    command_.row = row;
    redrawMarks();
    return true;
}

void VNQCMapWindow::launchFacilityMissile(int mode, int col, int row)
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    command_.active = 0;
    // The consents have to be applied before endCommand, as applyConsents finds the firing country
    // through the current selection.
    applyConsents();
    // Only zero or nonzero matters of mode; confirmFire passes 2, which arrives here as true.
    s->launchMissileFromFacility(col, row, mode != 0);
    s->endCommand();
    endCommandState();
    game->setCommandRunning(false);
    redrawMarks();
}

void VNQCMapWindow::confirmFire(int col, int row)
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    // The mode tells who fires. For a facility the country is that of its owner, for a troop that
    // of its list, and the last step below branches on the same value.
    const bool facility = command_.mode == ModeFacilityFireTarget;
    const int country = facility ? game->facility(s->selectedIndex()).ownerCountry() : listCountry(s->selectedList());
    TreatyConsents consents;
    // The two flags keep the user from being asked the same thing again when a hex, the building
    // on it and the unit on it belong to the same treaty partner.
    bool pactAsked = false, allianceAsked = false;
    // 1. The territory of a peace partner.
    if (game->isHexOfPeacePartner(country, col, row)) {
        const int owner = territoryOwner(*game, col, row);
        pactAsked = true;
        if (askUser(withName(kPactTerritoryText, countryName(*game, owner)), "確認", MB_YESNO) != IDYES) {
            cancelCommand();
            return;
        }
        // The shift needs an owner of 0 or more, which holds here because the hex was just found
        // to belong to a peace partner.
        consents.pacts |= static_cast<uint16_t>(1 << owner);
    }
    // 2. A facility of another country on the hex.
    if (const FacilityRecord* f = game->facilityAt(col, row); f && f->hasOwner() && f->ownerCountry() != country) {
        const int owner = f->ownerCountry();
        if (game->isAllied(country, owner)) {
            allianceAsked = true;
            if (askUser("同盟国の建物があります。\n射撃をおこなうと同盟が破棄されますがよろしいですか？", "確認",
                        MB_YESNO) != IDYES) {
                cancelCommand();
                return;
            }
            consents.alliances = true;
        } else if (game->isAtPeace(country, owner) && !pactAsked) {
            pactAsked = true;
            if (askUser(withName("%s の建物へ攻撃を行います。\n不戦協定が破棄されますが、よろしいですか？",
                                 countryName(*game, owner)),
                        "確認", MB_YESNO) != IDYES) {
                cancelCommand();
                return;
            }
            consents.pacts |= static_cast<uint16_t>(1 << owner);
        }
    }
    // 3. The ground unit of the hex; a No here keeps the fire mode.
    HexOccupant ground{};
    if (game->unitAt(col, row, kGroundLayer, ground) && ground.country != country) {
        const UnitTypeRecord* type = game->masterData().unitType(game->troop(ground.list, ground.index).unitTypeId);
        // A unit can stand on the ground layer although its type belongs to another one; no
        // question is asked about such a unit.
        if (type && type->layer() == kGroundLayer) {
            if (game->isAllied(country, ground.country) && !allianceAsked) {
                if (askUser(kAllianceAttackText, "確認", MB_YESNO) != IDYES) return;
                consents.alliances = true;
            } else if (!game->isAllied(country, ground.country) && game->isAtPeace(country, ground.country) &&
                       !pactAsked) {
                if (askUser(withName(kPactAttackText, countryName(*game, ground.country)), "確認", MB_YESNO) != IDYES)
                    return;
                consents.pacts |= static_cast<uint16_t>(1 << ground.country);
            }
        }
    }
    // All questions have been answered by now. An earlier return leaves only the local consents,
    // which vanish, and the command state is unchanged.
    command_.consents.pacts |= consents.pacts;
    command_.consents.alliances = command_.consents.alliances || consents.alliances;
    game->clearHexFlagsEverywhere(kTargetMarks);
    redrawMarks();
    if (facility) launchFacilityMissile(2, col, row);
    else executeCommand(CommandFire, packHex(col, row), command_.fireProjectile + command_.fireSlot * 65536);
}

// ---- Destroy ----

void VNQCMapWindow::beginDestroyCommand()
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    const int list = s->selectedList();
    const int index = s->selectedIndex();
    const TroopRecord& t = game->troop(list, index);
    const UnitTypeRecord* type = game->masterData().unitType(t.unitTypeId);
    const bool moved = commandMoved();
    std::vector<int> slots;
    for (int i = 0; type && i < weaponSlotCount; ++i) {
        if (!type->hasWeapon(i) || t.ammunition[i] == 0) continue;
        if (moved && !(type->weaponFlags(game->masterData(), i) & ArmamentAfterMove)) continue;
        // Each armed slot is tried with a search of its own, so the menu offers only weapons that
        // have something to destroy from the command position.
        VNQCDestroyTargetSearch probe(*s, listCountry(list), index, command_.col, command_.row, moved, i, true);
        probe.run();
        if (probe.resultCount() > 0) slots.push_back(i);
    }
    // No usable weapon does not end the command: slot -1 goes on, because the troop may still
    // destroy something on its own hex.
    if (slots.size() <= 1) {
        beginDestroyWithWeapon(slots.empty() ? -1 : slots[0]);
        return;
    }
    game->clearPositionList();
    command_.pickPurpose = PickDestroyWeapon;
    if (VNQCWeaponChoiceMenu* menu = openWeaponMenu(slots, 1)) {
        POINT cursor{};
        GetCursorPos(&cursor);
        TrackPopupMenu(menu->menu, TPM_LEFTBUTTON, cursor.x, cursor.y, 0, hwnd, nullptr);
    }
}

void VNQCMapWindow::beginDestroyWithWeapon(int slot)
{
    VNQCCommandSession* s = session();
    const int list = s->selectedList();
    const int index = s->selectedIndex();
    // The destroy command uses this field for the weapon slot, not for a projectile;
    // confirmDestroy hands it on as it is, with -1 for no weapon.
    command_.fireProjectile = slot;
    std::vector<HexPoint> targets;
    if (slot >= 0) {
        VNQCDestroyTargetSearch search(*s, listCountry(list), index, command_.col, command_.row, commandMoved(), slot);
        search.run();
        for (int i = 0; i < search.resultCount(); ++i) {
            const HexAreaHit& h = search.hit(i);
            if (s->isDestroyTarget(list, index, h.col, h.row, slot)) targets.push_back({h.col, h.row});
        }
    }
    // The hex the troop stands on is tested without a weapon, also when a slot was chosen. The
    // find keeps it from being listed twice if the search has already returned it.
    if (s->isDestroyTarget(list, index, command_.col, command_.row, -1) &&
        std::find(targets.begin(), targets.end(), HexPoint{command_.col, command_.row}) == targets.end())
        targets.push_back({command_.col, command_.row});
    // Without a weapon and with its own hex as the only target there is nothing to click, so the
    // confirmation follows directly.
    if (slot < 0 && targets.size() == 1 && targets[0] == HexPoint{command_.col, command_.row}) {
        confirmDestroy(command_.col, command_.row);
        return;
    }
    // The command window opens again instead of the command being cancelled, so the user can
    // choose something else at the same position.
    if (targets.empty()) {
        askUser("破壊できる目標がありません。", "報告", MB_OK);
        showCommandWindowAgain();
        return;
    }
    command_.mode = ModeDestroyTarget;
    markTargetsOf(targets, HexMarkHostileTarget);
    redrawMarks();
}

void VNQCMapWindow::confirmDestroy(int col, int row)
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    const int country = listCountry(s->selectedList());
    std::string question;
    TreatyConsents consents;
    const FacilityRecord* f = game->facilityAt(col, row);
    // A foreign building is judged by its owner. The territory counts only if the hex has no
    // building, or one that is neutral or the troop's own.
    if (f && f->hasOwner() && f->ownerCountry() != country) {
        const int owner = f->ownerCountry();
        if (game->isAllied(country, owner)) {
            question = "同盟国の建物を破壊します。\n締結している全ての同盟が破棄されます。よろしいですか？";
            consents.alliances = true;
        } else if (game->isAtPeace(country, owner)) {
            question = withName("%s の建物を破壊します。\n不戦協定が破棄されますが、よろしいですか？", countryName(*game, owner));
            consents.pacts = static_cast<uint16_t>(1 << owner);
        }
    } else if (game->isHexOfPeacePartner(country, col, row)) {
        const int owner = territoryOwner(*game, col, row);
        consents.pacts = static_cast<uint16_t>(1 << owner);
        if (f && !f->hasOwner()) {
            question = "不戦協定領内で中立建物を破壊します。\n不戦協定が破棄されますが、よろしいですか？";
        } else if (!f) {
            const TerrainRecord& terrain = game->effectiveTerrain(col, row);
            // Without a building the question names what would be destroyed: the road if the cell
            // has one, otherwise the terrain. The terrain name is bounded by its field, as in
            // countryName.
            const std::string what = std::as_const(*game).hexCell(col, row).roadMask
                                         ? std::string("道路")
                                         : std::string(terrain.name, strnlen(terrain.name, sizeof terrain.name));
            question = withName("不戦協定領内で%sを破壊します。\n不戦協定が破棄されますが、よろしいですか？", what);
        } else {
            // This is the troop's own building on a peace partner's territory. No question is
            // asked, so the pact bit set above has to be taken back, or the pact would end without
            // the user's consent.
            consents.pacts = 0;
        }
    }
    // An empty question means that no treaty is touched, and the order is given without asking.
    if (!question.empty() && askUser(question, "破壊確認", MB_YESNO) != IDYES) {
        cancelCommand();
        return;
    }
    command_.consents.pacts |= consents.pacts;
    command_.consents.alliances = command_.consents.alliances || consents.alliances;
    executeCommand(CommandDestroy, packHex(col, row), command_.fireProjectile);
}

// ---- Occupy and jamming ----

void VNQCMapWindow::confirmOccupy()
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    const int country = listCountry(s->selectedList());
    std::string question;
    TreatyConsents consents;
    // Occupation needs no target click; it concerns the building at the command position. Without
    // a building no question arises here and the order is passed on.
    if (const FacilityRecord* f = game->facilityAt(command_.col, command_.row)) {
        if (!f->hasOwner()) {
            if (game->isHexOfPeacePartner(country, command_.col, command_.row)) {
                question = "不戦協定領内で中立建物を占領します。\n不戦協定が破棄されますが、よろしいですか？";
                // For a neutral building it is the owner of the territory whose pact ends; for an
                // owned one below it is the owner of the building.
                consents.pacts = static_cast<uint16_t>(1 << territoryOwner(*game, command_.col, command_.row));
            }
        } else if (f->ownerCountry() != country) {
            const int owner = f->ownerCountry();
            if (game->isAllied(country, owner)) {
                question = "同盟国の建物を占領します。\n締結している全ての同盟が破棄されます。よろしいですか？";
                consents.alliances = true;
            } else if (game->isAtPeace(country, owner)) {
                question = withName("%s の建物へ占領を行います。\n不戦協定が破棄されますが、よろしいですか？",
                                    countryName(*game, owner));
                consents.pacts = static_cast<uint16_t>(1 << owner);
            }
        }
    }
    if (!question.empty() && askUser(question, "占領確認", MB_YESNO) != IDYES) {
        cancelCommand();
        return;
    }
    command_.consents.pacts |= consents.pacts;
    command_.consents.alliances = command_.consents.alliances || consents.alliances;
    executeCommand(CommandOccupy, 0, 0);
}

void VNQCMapWindow::confirmJamming()
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    const TroopRecord& t = game->troop(s->selectedList(), s->selectedIndex());
    const int slot = game->ecmWeaponSlot(t);
    const UnitTypeRecord* type = game->masterData().unitType(t.unitTypeId);
    if (slot < 0 || !type) return;
    const int range = type->weaponRange(game->masterData(), slot);
    std::vector<HexPoint> area;
    for (int r = 0; r < game->mapHeight(); ++r)
        for (int c = 0; c < game->mapWidth(); ++c)
            if (hexDistance({c, r}, {command_.col, command_.row}) <= range) area.push_back({c, r});
    markTargetsOf(area, HexMarkCommandHex);
    redrawMarks();
    const int answer = askUser("妨害を行いますか？", "確認", MB_YESNO);
    // The area is shown only while the question is open. The mark is removed hex by hex from this
    // area before the answer is acted on, so other hexes keep theirs.
    for (HexPoint h : area) game->clearHexFlags(h.col, h.row, HexMarkCommandHex);
    redrawMarks();
    if (answer == IDYES) executeCommand(CommandJam, 0, 0);
    else showCommandWindowAgain();
}

// ---- Self-destruct attack ----

void VNQCMapWindow::beginSelfDestruct()
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    const int list = s->selectedList();
    const int index = s->selectedIndex();
    const TroopRecord& t = game->troop(list, index);
    const int country = listCountry(list);
    const char* question = nullptr;
    // At most one warning is shown, and being the last active troop of the list comes before the
    // victory marks. A No leads back to the command window.
    if (game->countActiveTroops(list) == 1) question = "自爆攻撃を行います。\n最後の部隊ですがよろしいですか？";
    else if (t.victoryMarks & 7) question = "自爆攻撃を行います。\n勝敗条件が設定されていますがよろしいですか？";
    if (question && askUser(question, "確認", MB_YESNO) != IDYES) {
        showCommandWindowAgain();
        return;
    }
    command_.mode = ModeSelfDestructTarget;
    std::vector<HexOccupant> targets;
    // This call looks around the command position to mark what can be reached.
    // pickSelfDestructTarget later asks again with the clicked hex and false as the last argument,
    // to get the targets of that hex.
    s->collectAttackTargets(targets, list, index, command_.col, command_.row, true);
    for (const HexOccupant& o : targets) {
        const TroopRecord& target = game->troop(o.list, o.index);
        const bool friendly = game->isAllied(country, o.country) || game->isAtPeace(country, o.country);
        game->setHexFlags(target.col, target.row, friendly ? HexMarkFriendlyTarget : HexMarkHostileTarget);
    }
    redrawMarks();
}

void VNQCMapWindow::chooseSelfDestructWeapon(int list, int index)
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    const TroopRecord& t = game->troop(s->selectedList(), s->selectedIndex());
    const UnitTypeRecord* type = game->masterData().unitType(t.unitTypeId);
    std::vector<int> slots;
    game->collectSelfDestructWeapons(t, slots);
    // Slots the type has no weapon for are removed. If the type is unknown all of them go, and the
    // method ends below without an order.
    slots.erase(std::remove_if(slots.begin(), slots.end(), [&](int slot) { return !type || !type->hasWeapon(slot); }),
                slots.end());
    if (slots.empty()) return;
    if (slots.size() == 1) {
        executeCommand(CommandSelfDestruct, static_cast<int>(makeTroopRef(list, index)), slots[0]);
        return;
    }
    // The target has to be kept in the command state, since the menu's choice comes back later and
    // brings only the weapon.
    command_.selfDestructList = list;
    command_.selfDestructIndex = index;
    game->clearPositionList();
    command_.pickPurpose = PickSelfDestructWeapon;
    if (VNQCWeaponChoiceMenu* menu = openWeaponMenu(slots, 2)) {
        POINT cursor{};
        GetCursorPos(&cursor);
        TrackPopupMenu(menu->menu, TPM_LEFTBUTTON, cursor.x, cursor.y, 0, hwnd, nullptr);
    }
}

// Returns true when the attack may go on, either because no treaty stands in the way or because
// the user agreed. The consent goes straight into the command state, so nothing more has to be
// collected by the caller.
bool VNQCMapWindow::confirmSelfDestructTreaty(int targetList)
{
    VNQCGame* game = theGame();
    VNQCCommandSession* s = session();
    const int country = listCountry(s->selectedList());
    // Lists above 99 are brought back to their country by taking off 100: list 103 belongs to
    // country 3. Results outside the country range, and the troop's own country, need no question.
    const int target = targetList > 99 ? targetList - 100 : targetList;
    if (target < 0 || target >= kCountryCount || target == country) return true;
    if (game->isAtPeace(country, target)) {
        if (askUser(withName("%s の部隊へ自爆攻撃を行います。\n不戦協定が破棄されますが、よろしいですか？",
                             countryName(*game, target)),
                    "攻撃確認", MB_YESNO) != IDYES)
            return false;
        command_.consents.pacts |= static_cast<uint16_t>(1 << target);
    } else if (game->isAllied(country, target)) {
        if (askUser(withName("%s の部隊へ自爆攻撃を行います。\n締結している全ての同盟が破棄されますが、よろしいですか？",
                             countryName(*game, target)),
                    "攻撃確認", MB_YESNO) != IDYES)
            return false;
        command_.consents.alliances = true;
    }
    return true;
}
