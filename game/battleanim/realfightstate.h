// The fight a resolved battle is turned into when its play starts: which
// members of each side take part, whom each shoots at, which shots hit, what
// each side does in each 75-frame slot and which background it shows, and
// the frame clock of the play. Side 0 is the attacker, side 1 the defender.
// Everything here is read and written under the player's lock.
#pragma once

#include "framework/event.h"
#include "game/battleanim/realfightdata.h"
#include "game/rules/battledisplay.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>

// What a side does in one 75-frame slot of its programme.
enum SlotAction : std::int32_t {
    SlotNone = 0,  // ends the programme
    SlotStand = 1,
    SlotFire = 2,
    SlotTakeHits = 3,
    SlotEmptyPanel = 4,  // the frame sprite alone
    SlotExtraHits = 5,   // against a weapon of the spread kind
};

constexpr int kFightMembers = 10;
constexpr int kProgrammeSlots = 6;
constexpr int kFramesPerSlot = 75;
constexpr int kFramesPerSecond = 30;
constexpr int kUnseenCountry = 9;
// Weapon kinds the set-up treats apart.
constexpr int kSpreadWeaponKind = 64;      // fires five shots whatever the side holds
constexpr int kNarrowWeaponKind = 82;      // never played on a wide panel
constexpr int kUnderwaterWeaponKind = 63;  // a diving side that shows the sea surface
constexpr int kSkyBackground = 60;
constexpr int kUnderwaterBackground = 58;

struct RealFightSide {
    std::int32_t country = kUnseenCountry;
    std::int32_t background = 0;
    std::int32_t unitTypeId = 0;
    std::int32_t iconIndex = 0;
    std::int32_t altitude = 0;
    char typeName[33] = {};
    std::int32_t weaponSlot = -1;
    char weaponName[17] = {};
    char troopName[33] = {};
    char categoryText[17] = {};
    std::int32_t targetMember[kFightMembers] = {};
    std::int32_t aliveAtStart[kFightMembers] = {};
    std::uint8_t shotLanded[kFightMembers] = {};
    std::int32_t destroyedFrame[kFightMembers] = {};
    std::int32_t phaseA[kFightMembers] = {};
    std::int32_t phaseB[kFightMembers] = {};
    std::int32_t phaseC[kFightMembers] = {};
    std::int32_t hitsToDestroy[kFightMembers] = {};
    std::int32_t shotHits[kFightMembers] = {};
    std::int32_t flashFrame = -1;
    std::int32_t unitSprite = -1;
    std::int32_t weaponSprite = -1;
    std::int32_t unitEffectSprite[2] = {-1, -1};
    std::int32_t effectSprite[4] = {-1, -1, -1, -1};
    std::int32_t backgroundSprite = -1;
    std::int32_t extraBackground[2] = {-1, -1};
    std::uint8_t soundLoaded[5] = {};
    std::int32_t cueFlags[kFightMembers] = {};
    // The side's record in the store, or the set-up's empty one.
    const RealFightRecord* record = nullptr;
    std::int32_t liveBefore = 0;
    std::int32_t liveAfter = 0;
    std::int32_t strengthBefore = 0;
    std::int32_t strengthAfter = 0;

    int unitKind() const { return record ? record->unitKind : 0; }
    int weaponKind() const;
    // The two parameters of the weapon in use; zeros without one.
    void weaponParams(std::int32_t& first, std::int32_t& second) const;
    bool isGroundAltitude() const { return altitude == 3; }
    bool isSeaAltitude() const { return altitude == 4 || altitude == 5; }
    bool isUnderSeaAltitude() const { return altitude == 5; }
    bool isUnderwaterBackground() const { return background == kUnderwaterBackground; }
};

bool isSingleSpriteKind(int kind);
bool isGroundKind(int kind);
bool isWaterBackground(int background);

class RealFightState {
public:
    RealFightState();

    // Fills the state and both sides for a new play. Unit types without a
    // record play with an empty one (kept in emptyRecord).
    void setUpFight(const VNQCRealFightData& store, const BattleSceneSide (&scene)[2], RealFightSide (&sides)[2]);
    void chooseWideScene(int kind0, int kind1, int country0, int country1);
    void buildProgramme(const BattleSceneSide (&scene)[2], RealFightSide (&sides)[2]);
    void countFrames();

    void begin();
    // Advances the frame from the multimedia clock; true when it changed.
    bool tick() { return tickAt(timeGetTime()); }
    // The clock step at the given time (ms), for the worker and the tests.
    bool tickAt(std::uint32_t now);
    void halt();
    // A running play jumps to its end (the caller holds the player's lock).
    void skipToEnd();

    static constexpr std::uint32_t kNotStarted = 0xFFFFFFFFu;

    std::uint8_t wideScene[2] = {};
    std::uint32_t startTime = kNotStarted;
    std::int32_t programme[2][kProgrammeSlots] = {};
    std::int32_t frame = -1;
    std::int32_t frameCount = 0;
    ktCEvent fightEvent{0, true};
    ktCEvent doneEvent{0, false};

private:
    RealFightRecord emptyRecord_[2] = {};
};
