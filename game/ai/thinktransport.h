// The regional transports: transport aircraft, landing ships, hovercraft
// and transport ships carry ground troops between the regions of the map.
// A transport chooses a destination region and landing hex (code 27),
// waits for its passengers and carries them there, where they get off
// (29), goes back to a base once unloaded (30), leaves a facility it stands
// in (50) and goes to meet troops of quiet regions (51-53); ground troops
// choose a transport and board it (28).
#pragma once

#include "game/ai/thinkwarsupport.h"

class VNQCThinkProcActionTransportPlan : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;
    std::uint8_t arrived = 0;

protected:
    bool planA() override;
    bool planB() override;
    void commit() override;

private:
    // The leg to the nearest other shore with facilities to take, within
    // half the fuel capacity; whether an order was written.
    bool planShortSeaLeg();
};

class VNQCThinkProcActionBoardTransport : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;
    std::uint8_t aboard = 0;

protected:
    bool planA() override;
    bool planB() override;
    void commit() override;
};

class VNQCThinkProcActionTransportRun : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;
    // A passenger chosen this many turns ago that has still not boarded is
    // let go: it picks its transport within two turns of its reach, and the
    // third allows for one blocked move.
    static constexpr int kBoarderWaitTurns = 3;

protected:
    bool planA() override;
    void commit() override;

private:
    bool waitsForBoarders();
};

class VNQCThinkProcActionTransportReturn : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;
    std::uint8_t notUnloaded = 0;

protected:
    bool planA() override;
    bool planB() override;
    void commit() override;
};

class VNQCThinkProcActionLeaveFacility : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;

protected:
    bool planA() override { return (self().flags & TroopInFacility) != 0; }
    void commit() override;
};

class VNQCThinkProcActionCollectPassengers : public VNQCThinkProcAction {
public:
    VNQCThinkProcActionCollectPassengers(VNQCThinkContext& context, int country, int troop, int policy, int regionKind)
        : VNQCThinkProcAction(context, country, troop, policy), regionKind(regionKind)
    {
    }
    int regionKind;

protected:
    bool planA() override;
    bool planB() override;
    void commit() override;

private:
    int passengerIn(int region);
    void chooseMeetingHex(int passenger);
};

// The region a hex of a transport's stop belongs to: its own, or for a hex
// at sea the region of the first land beside it.
int transportStopRegion(const VNQCGame& game, int col, int row);
// Every passenger of the transport gets off onto the land around it,
// toward the nearest facility of that region it does not own. The number
// of passengers that left.
int disembarkPassengers(VNQCThinkContext& context, int country, int transport, int policy);
