// Weapon slots whose armament name matched no armament: collected by the
// loaders of unit types (the master files, a map's weapon block) and told
// to the user by their caller, never one box per slot.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct UnmatchedArmament {
    std::string unitTypeName;
    std::string name;
    std::string subName;
};

// The first unmatched armament in its own box as ever (caption the unit
// type's name), then at most one more box with the number of the others.
void showUnmatchedArmaments(const std::vector<UnmatchedArmament>& unmatched, HWND owner);
