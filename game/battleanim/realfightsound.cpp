/*
 * Turns both sides' unit and weapon kinds into cue numbers for five slots, registers each cue's
 * wave file under a fixed block of sound ids and plays the copies of a slot in turn.
 * loadFightSounds asks chooseFightCues for a side's cues, hands each one to load and sets the
 * soundLoaded mark that play later checks. The ids follow from side and slot alone, so load and
 * play agree on them without a shared table. open has to come before load, since without a manager
 * both load and play do nothing.
 */
#include "game/battleanim/realfightsound.h"

#include "framework/error.h"

#include <cstdio>

namespace {

// The counts add up to 17, the value of kSecondSideFirstId; if one changes without the other, the
// id blocks of the two sides no longer join up.
constexpr int kCopies[kCueSlots] = {1, 5, 1, 5, 5};
constexpr int kSecondSideFirstId = 17;
constexpr int kSharedCue = 18;

bool isAnyOf(int v, std::initializer_list<int> set)
{
    for (int s : set)
        if (v == s) return true;
    return false;
}

bool inRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

int unitCue(int kind)
{
    if (isAnyOf(kind, {0, 2, 3, 4, 9})) return 0;
    if (isAnyOf(kind, {1, 8, 36, 37})) return 1;
    if (isAnyOf(kind, {6, 7})) return 2;
    if (isAnyOf(kind, {5, 38, 39})) return 3;
    return kNoCue;
}

// The opponent's weapon matters for unit kinds 20 and 22 to 26 alone: kind 23 gives 14 against
// weapon 72 but 16 against weapon 1.
int impactCue(int kind, int opponentWeapon)
{
    if (inRange(kind, 0, 19) || kind == 30 || kind == 32 || inRange(kind, 36, 39)) return 16;
    if (kind == 20 || inRange(kind, 22, 26)) return isAnyOf(opponentWeapon, {13, 72, 73, 76, 77}) ? 14 : 16;
    if (kind == 21 || inRange(kind, 27, 29)) return 15;
    return kNoCue;
}

// Slots 1 to 3 by the side's own weapon kind.
void weaponSoundCues(int w, int opponentBackground, int (&cue)[kCueSlots])
{
    if (isAnyOf(w, {1, 2, 3, 6, 7, 8, 9, 31, 32, 53, 54, 81}) || inRange(w, 36, 45) || inRange(w, 56, 59) ||
        inRange(w, 66, 71)) {
        cue[1] = 7;
    } else if (isAnyOf(w, {11, 12})) {
        cue[1] = 9;
    } else if (isAnyOf(w, {16, 17, 18})) {
        cue[1] = 6;
    } else if (isAnyOf(w, {19, 21, 22, 26, 27, 61, 63})) {
        cue[1] = 4;
    } else if (isAnyOf(w, {23, 24, 25})) {
        cue[1] = 5;
    } else if (w == 33) {
        cue[1] = kSharedCue;
    } else if (isAnyOf(w, {51, 52})) {
        cue[1] = 8;
        cue[3] = 13;
    } else if (w == 62) {
        cue[1] = 7;
        if (opponentBackground != kUnderwaterBackground) cue[3] = 13;
    } else if (isAnyOf(w, {72, 73})) {
        cue[1] = 7;
        cue[2] = 12;
    } else if (isAnyOf(w, {74, 78, 79, 80})) {
        cue[1] = 10;
        cue[2] = 11;
    } else if (w == 75) {
        cue[1] = 10;
        cue[2] = 11;
        cue[3] = 12;
    } else if (isAnyOf(w, {76, 77})) {
        cue[1] = 10;
    }
}

}  // namespace

int cueCopies(int slot) { return slot >= 0 && slot < kCueSlots ? kCopies[slot] : 0; }

// Side 1, slot 3 gives 17 + 1 + 5 + 1 = 24, so its five copies take ids 24 to 28.
int cueFirstId(int side, int slot)
{
    int id = side == 1 ? kSecondSideFirstId : 0;
    for (int k = 0; k < slot && k < kCueSlots; ++k) id += kCopies[k];
    return id;
}

std::string cueFileName(int cue, int side)
{
    char name[16];
    if (cue == kSharedCue) std::snprintf(name, sizeof name, "%02d.wav", cue);
    else std::snprintf(name, sizeof name, "%02d%c.wav", cue, side == 0 ? 'a' : 'b');
    return name;
}

FightCues chooseFightCues(const RealFightSide (&sides)[2], int s)
{
    FightCues out{{kNoCue, kNoCue, kNoCue, kNoCue, kNoCue}};
    const RealFightSide& side = sides[s];
    const RealFightSide& opponent = sides[1 - s];
    const int w = side.weaponKind();
    // Weapon kind 33 leaves the unit slot empty; its own cue is the shared one in slot 1.
    if (w != 33) out.cue[CueUnit] = unitCue(side.unitKind());
    out.cue[CueImpact] = impactCue(side.unitKind(), opponent.weaponKind());
    weaponSoundCues(w, opponent.background, out.cue);
    return out;
}

void RealFightSoundPlayer::open(HWND owner)
{
    if (!sound_) sound_ = std::make_unique<ktCSound>(owner);
}

void RealFightSoundPlayer::close() { sound_.reset(); }

bool RealFightSoundPlayer::load(const std::string& folder, int cue, int side, int slot)
{
    if (!sound_ || slot < 0 || slot >= kCueSlots) return false;
    const std::string path = folder + cueFileName(cue, side);
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    const int first = cueFirstId(side, slot);
    for (int c = 0; c < kCopies[slot]; ++c) {
        try {
            sound_->add(path.c_str(), first + c);
        } catch (ktCError* e) {
            // A damaged cue file leaves the cue silent; the battle plays on.
            delete e;
            // If copy 3 fails, ids first to first + 2 are taken back, so no partial set of copies
            // stays registered.
            for (int k = 0; k < c; ++k) sound_->remove(first + k);
            return false;
        }
    }
    return true;
}

int RealFightSoundPlayer::nextId(int side, int slot) const
{
    if (slot < 0 || slot >= kCueSlots) return -1;
    return cueFirstId(side, slot) + (cursor_[slot] + 1) % kCopies[slot];
}

void RealFightSoundPlayer::play(const RealFightSide& side, int sideIndex, int slot)
{
    if (!sound_ || slot < 0 || slot >= kCueSlots || !side.soundLoaded[slot]) return;
    const int id = nextId(sideIndex, slot);
    // The cursor belongs to the slot and is shared by both sides. The id is taken before this
    // step, because nextId already looks one ahead and would otherwise skip a copy.
    cursor_[slot] = (cursor_[slot] + 1) % kCopies[slot];
    sound_->play(id, 1);
}

void RealFightSoundPlayer::releaseAll()
{
    if (sound_) sound_->releaseAll();
}

void loadFightSounds(RealFightSoundPlayer& player, const std::string& folder, RealFightSide (&sides)[2])
{
    // Both sides' kinds and backgrounds must be set by now, as a side's cues also depend on its
    // opponent.
    for (int s = 0; s < 2; ++s) {
        const FightCues cues = chooseFightCues(sides, s);
        for (int k = 0; k < kCueSlots; ++k) {
            if (cues.cue[k] == kNoCue) continue;
            player.load(folder, cues.cue[k], s, k);
            // Marked also without its file: the play is then silent.
            sides[s].soundLoaded[k] = 1;
        }
    }
}

void releaseFightSounds(RealFightSoundPlayer& player, RealFightSide (&sides)[2])
{
    player.releaseAll();
    // With the marks cleared, play ignores the slots until the next loadFightSounds.
    for (RealFightSide& side : sides)
        for (std::uint8_t& loaded : side.soundLoaded) loaded = 0;
}
