// Scenario weapon blocks as bytes, for the tests that read good and damaged
// blocks on their own and inside maps.
#pragma once

#include "game/battleanim/realfightdata.h"
#include "game/data/armament.h"
#include "game/data/unittype.h"

#include <cstdint>
#include <cstring>
#include <vector>

inline void appendU32(std::vector<uint8_t>& out, uint32_t v)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + 4);
}

// A record with its stored size in front.
template <typename T>
void appendRecord(std::vector<uint8_t>& out, const T& r)
{
    appendU32(out, sizeof r);
    const auto* p = reinterpret_cast<const uint8_t*>(&r);
    out.insert(out.end(), p, p + sizeof r);
}

inline void appendBytes(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes)
{
    appendU32(out, static_cast<uint32_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// One unit type of a block: its record, picture, battle record and data, description.
inline void appendUnitTypeEntry(std::vector<uint8_t>& out, const UnitTypeRecord& type, const std::vector<uint8_t>& picture,
                                const RealFightRecord& battle, const std::vector<uint8_t>& battleData,
                                const std::vector<uint8_t>& description)
{
    appendRecord(out, type);
    appendBytes(out, picture);
    appendRecord(out, battle);
    appendBytes(out, battleData);
    appendBytes(out, description);
}

inline ArmamentRecord blockArmament(const char* name, const char* sub)
{
    ArmamentRecord a{};
    std::strcpy(a.name, name);
    std::strcpy(a.subName, sub);
    a.range = 2;
    a.power = 9;
    return a;
}

// A scenario unit type whose first slot names the armament.
inline UnitTypeRecord blockUnitType(int id, const char* name, const char* armament, const char* sub)
{
    UnitTypeRecord t{};
    t.id = static_cast<uint16_t>(id);
    std::strcpy(t.name, name);
    std::strcpy(t.weapons[0].name, armament);
    std::strcpy(t.weapons[0].subName, sub);
    return t;
}
