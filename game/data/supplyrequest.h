// A resupply planned for one troop: what it lacks of each kind, what
// filling it would cost and whether the funds cover it.
#pragma once

#include <cstdint>

class VNQCGame;

struct SupplyPart {
    std::uint8_t needed = 0;      // something of this kind is missing
    std::int32_t cost = 0;        // funds that filling it completely would take
    std::uint8_t affordable = 0;  // the funds cover the cost
    std::uint8_t chosen = 0;      // this kind is to be supplied
};

struct VNQCSupplyRequest {
    std::int32_t list = 0;
    std::int32_t index = 0;
    SupplyPart fuel, normal, engineer, supply;

    std::int32_t fuelCost() const { return fuel.affordable ? fuel.cost : 0; }
    std::int32_t ammunitionCost() const
    {
        return (normal.affordable ? normal.cost : 0) + (engineer.affordable ? engineer.cost : 0) +
               (supply.affordable ? supply.cost : 0);
    }
    bool anyNeeded() const { return fuel.needed || normal.needed || engineer.needed || supply.needed; }
    // Supplies the chosen kinds, paid from the country's funds, or in the
    // strategic play mode from the facility's stock when one is given.
    // True when anything was supplied.
    bool apply(VNQCGame& game, std::int32_t* facilityStock) const;
};
