// The carrier and escort actions: a carrier adopts an occupying infantry
// troop, picks it up, carries it toward a facility and sets it down there
// (codes 4 and 5); combat vehicles escort infantry (6); warships escort
// carriers and loaded transport ships (16); fighters escort loaded air
// transports (17); weaker troops follow a leader of a strong kind (18-20).
#pragma once

#include "game/ai/thinkwarsupport.h"

class VNQCThinkProcActionCarryInfantry : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;

    // A carrier gives up a passenger that has not boarded after this many
    // of its turns on the pick-up hex (the order's fourth word holds the
    // first): the pick-up hex is within the passenger's reach, and the
    // turns after the first allow for blocked moves.
    static constexpr int kPickUpWaitTurns = 3;

protected:
    bool planA() override;
    bool planB() override;
    void commit() override;

    int passenger();

private:
    bool landingTarget(int p, int& col, int& row);
    bool acceptsDrop(int facility, int col, int row);
    // The passenger rides this carrier, to the facility when one is given.
    void setRideOrder(int p, int facility);
    // An occupying troop already aboard becomes the passenger; else p stays.
    int adoptPassengerAboard(int p);
    void setDown(int p, int minRadius, int reach);
    void pickUp(int p, int minRadius, int reach);
    void giveUpAfterWaiting(int p);
};

// The planning half of code 4: the pairing is made before other codes move
// the carrier; the carrier itself stays.
class VNQCThinkProcActionAssignInfantry : public VNQCThinkProcActionCarryInfantry {
public:
    using VNQCThinkProcActionCarryInfantry::VNQCThinkProcActionCarryInfantry;

protected:
    void commit() override {}
};

class VNQCThinkProcActionEscortInfantry : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;

protected:
    bool planA() override;
    bool planB() override;
    void commit() override;

private:
    bool isEscortable(int i);
};

// Codes 16, 17 and 18-20 share the commit: join the partner with attack
// permission.
class VNQCThinkProcActionJoinPartner : public VNQCThinkProcAction {
public:
    using VNQCThinkProcAction::VNQCThinkProcAction;

protected:
    void commit() override;
    // Writes the order of the kind on the cheapest reachable candidate.
    bool planCheapest(std::uint8_t kind);
    virtual bool isCandidate(int i) = 0;
};

class VNQCThinkProcActionEscortShip : public VNQCThinkProcActionJoinPartner {
public:
    using VNQCThinkProcActionJoinPartner::VNQCThinkProcActionJoinPartner;
    static bool needsEscort(VNQCGame& game, const TroopRecord& t);

protected:
    bool planA() override;
    bool planB() override { return planCheapest(OrderEscortShip); }
    bool isCandidate(int i) override;
};

class VNQCThinkProcActionEscortAirTransport : public VNQCThinkProcActionJoinPartner {
public:
    using VNQCThinkProcActionJoinPartner::VNQCThinkProcActionJoinPartner;
    static bool isLoadedAirTransport(VNQCGame& game, const TroopRecord& t);

protected:
    bool planA() override;
    bool planB() override { return planCheapest(OrderEscortAirTransport); }
    bool isCandidate(int i) override;
};

// The leaders a follower of each code takes.
enum AccompanyLeaders { LeadersFighters = 18, LeadersTanks = 19, LeadersWarships = 20 };

class VNQCThinkProcActionAccompany : public VNQCThinkProcActionJoinPartner {
public:
    VNQCThinkProcActionAccompany(VNQCThinkContext& context, int country, int troop, int policy, int leaders)
        : VNQCThinkProcActionJoinPartner(context, country, troop, policy), leaders_(leaders)
    {
    }
    static constexpr int kFollowerLimit = 2;

protected:
    bool planA() override;
    bool planB() override;
    bool isCandidate(int i) override;
    bool kindFilter(int code) const;
    bool moverEligible();

private:
    int leaders_;
};
