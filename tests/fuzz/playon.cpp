/*
 * Checks a loaded game, then lets the computer play it in steps. The phase thread runs until it is
 * held at the close of a computer turn; there this thread counts the turn, runs the invariants and
 * either lets it go on or stops. Every way out of the loop passes through the same closing steps,
 * which release the holds before the harness is closed. The first fault found is the one reported.
 */
#include "tests/fuzz/playon.h"

#include "game/data/game.h"
#include "tests/ai/troopinvariants.h"
#include "tests/support/gameharness.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Shorter than a family's default hangMs, so play that does not end is normally returned as a
// fault with its text before the driver counts the input as hung.
constexpr unsigned long kPlayMs = 40000;

// The fault with the record of the troop it names ("list L troop I: ..."),
// so that a report says what the troop held.
std::string withTroop(const VNQCGame& game, const std::string& fault)
{
    int list = -1, index = -1;
    // The numbers are read back out of the message, so they are checked before they index the
    // troop lists; a text of another form is returned as it is.
    if (std::sscanf(fault.c_str(), "list %d troop %d", &list, &index) != 2 || list < 0 || list > 8 || index < 0 ||
        index >= VNQCGame::kTroopListSize)
        return fault;
    const TroopRecord& t = game.troop(list, index);
    // A damaged record can name a type that does not exist: the layer is then shown as -1 and the
    // hex is not looked up.
    const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
    char text[320];
    std::snprintf(text, sizeof text, " [used %d type %d layer %d at %d,%d flags %04x carrier %d:%d cargo %d,%d order %d]",
                  t.used, t.unitTypeId, type ? type->layer() : -1, t.col, t.row, t.flags, t.carrierList,
                  t.carrierIndex, t.cargoSlots[0], t.cargoSlots[1], t.order.kind);
    std::string out = fault + text;
    if (game.isOnMap(t.col, t.row) && type) {
        // What the map holds at the troop's hex and layer, to compare with the record; -1:-1 means
        // no unit was found there.
        HexOccupant a{}, b{};
        const bool first = game.unitAt(t.col, t.row, type->layer(), a);
        const bool second = game.secondUnitAt(t.col, t.row, type->layer(), b);
        std::snprintf(text, sizeof text, " [hex names %d:%d, second %d:%d]", first ? a.list : -1, first ? a.index : -1,
                      second ? b.list : -1, second ? b.index : -1);
        out += text;
    }
    return out;
}

// The invariants' faults, but for troops still to arrive: their used byte
// holds the turn they arrive at.
std::vector<std::string> faultsOf(VNQCGame& game)
{
    std::vector<std::string> faults = troopInvariantFaults(game);
    // True drops the fault. With used at 5 it is dropped on turn 3, but kept from turn 5 on.
    std::erase_if(faults, [&](const std::string& f) {
        int list = -1, index = -1;
        if (f.find("used byte above 1") == std::string::npos ||
            std::sscanf(f.c_str(), "list %d troop %d", &list, &index) != 2)
            return false;
        return game.troop(list, index).used > game.progress().turn;
    });
    return faults;
}

}  // namespace

FuzzOutcome playLoadedGame(GameHarness& h, std::string& fault)
{
    VNQCGame& game = h.game();
    {
        const std::vector<std::string> faults = faultsOf(game);
        if (!faults.empty()) {
            fault = "after the load: " + withTroop(game, faults.front());
            return FuzzOutcome::Fault;
        }
    }
    // The seed is fixed before the pool is refilled, so that a refill drawing on rand() does not
    // depend on the inputs tried before.
    std::srand(1);
    game.randomPool().refill();
    int playing = 0;
    for (int c = 0; c < kCountryCount; ++c)
        if (game.isTakingPart(c)) {
            h.setControl(c, ControlComputer);
            ++playing;
        }
    // Left before any hold or start, so there is nothing to close.
    if (playing == 0) return FuzzOutcome::Loaded;
    setFuzzStage("playing");
    // Ends once every country has had its turn and a turn has ended since
    // the first computer turn: a save may resume in the middle of a turn.
    int firstTurn = -1, computerTurns = 0;
    // With three countries and a save resumed at the last one on turn 5, the stops are turn 5,
    // then 6 and 6: the third meets both conditions. Begun at the first country, three stops fall
    // on turn 5 and the fourth, on turn 6, ends it.
    auto done = [&] { return firstTurn >= 0 && computerTurns >= playing && game.progress().turn > firstTurn; };
    h.hold(GameHarness::AnswerThinkClose);
    h.hold(GameHarness::AnswerGameEnd);
    h.start();
    FuzzOutcome outcome = FuzzOutcome::Played;
    const DWORD began = GetTickCount();
    for (;;) {
        // The unsigned difference stays right when the tick count wraps.
        const DWORD spent = GetTickCount() - began;
        // Tested before the wait, where kPlayMs - spent would otherwise wrap to a huge timeout.
        if (spent >= kPlayMs) {
            fault = "the turn did not end in " + std::to_string(kPlayMs / 1000) + " s";
            outcome = FuzzOutcome::Fault;
            break;
        }
        const bool waited = h.waitUntil(
            [&] {
                return h.isHeld(GameHarness::AnswerThinkClose) || h.isHeld(GameHarness::AnswerGameEnd) ||
                       game.isPhaseThreadFinished();
            },
            kPlayMs - spent);
        if (!waited) {
            fault = "the turn did not end in " + std::to_string(kPlayMs / 1000) + " s";
            outcome = FuzzOutcome::Fault;
            break;
        }
        // The game's own end counts as played, and no turn is counted for it.
        if (game.isPhaseThreadFinished() || h.isHeld(GameHarness::AnswerGameEnd)) break;
        // Read only while the phase thread waits.
        countFuzzTurn();
        ++computerTurns;
        if (firstTurn < 0) firstTurn = game.progress().turn;
        const std::vector<std::string> faults = faultsOf(game);
        if (!faults.empty()) {
            fault = "turn " + std::to_string(game.progress().turn) + ", country " +
                    std::to_string(game.progress().currentCountry) + ": " + withTroop(game, faults.front());
            outcome = FuzzOutcome::Fault;
            break;
        }
        if (done()) break;
        // Let go for one turn and held again at once, so that the next close stops too.
        h.release(GameHarness::AnswerThinkClose);
        h.hold(GameHarness::AnswerThinkClose);
    }
    // A close that never ends is reported with where the game stood.
    static char closing[512];
    std::snprintf(closing, sizeof closing, "closing (turn %d, country %d, phase %d%s%s)", game.progress().turn,
                  game.progress().currentCountry, game.progress().phase, fault.empty() ? "" : ", after: ",
                  fault.c_str());
    setFuzzStage(closing);
    // Both holds are lifted, since the loop can end with the phase thread waiting at either one.
    h.release(GameHarness::AnswerThinkClose);
    h.release(GameHarness::AnswerGameEnd);
    h.close();
    return outcome;
}
