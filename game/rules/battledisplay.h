// The hand-off of a shown battle to the battle display. On the phase
// thread the battle posts its scene to the main window and waits until the
// display reports its end; the wait also ends when the game is being
// closed (the phase thread's stop flag) and after a time-out, so that a
// battle never hangs a game whose display went away.
#pragma once

#include <windows.h>

#include <cstdint>

class VNQCGame;

// The scene goes to the main window as WMUS_BATTLE_ANIMATION: wParam the
// two BattleSceneSide records (attacker first), lParam the sound-effect
// option. The main window ends the wait with finishBattleDisplay once the
// display has ended.

// One side of a shown battle as the battle display reads it; the texts are
// copies, valid for as long as the scene.
struct BattleSceneSide {
    std::int32_t country = 9;  // 9: hidden
    std::int32_t mapSymbol = 0;
    std::int32_t unitType = 0;
    std::int32_t layer = 0;
    char unitTypeName[36] = {};
    char troopName[36] = {};
    char categoryName[36] = {};
    std::int32_t weaponSlot = -1;
    char weaponName[20] = {};
    std::int32_t terrain = 0;
    std::int32_t liveBefore = 0;
    std::int32_t liveAfter = 0;
    std::int32_t strengthBefore = 0;  // 0-10
    std::int32_t strengthAfter = 0;
    std::uint8_t critical = 0;
    std::uint8_t spare = 0;
    std::int32_t hits = 0;
    std::uint8_t firstStrike = 0;
    std::uint8_t night = 0;
};

enum class BattleDisplayEnd { Finished, Stopped, TimedOut, NoWindow };

constexpr DWORD kBattleDisplayPollMs = 100;
constexpr DWORD kBattleDisplayTimeoutMs = 120000;

// Posts the scene to the main window and polls for the end every 100 ms.
BattleDisplayEnd waitForBattleDisplay(VNQCGame& game, HWND mainWindow, const BattleSceneSide (&scene)[2], bool playSe,
                                      DWORD timeoutMs = kBattleDisplayTimeoutMs);
// The main window: the display has ended. Nothing happens when no battle
// waits.
void finishBattleDisplay();
