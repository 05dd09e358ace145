// The numbers of a merge and a split, worked out by hand.
#include "game/rules/mergesplit.h"

#include "game/data/troop.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>

namespace {

// Slots past the given strengths stay 0 and count as no member, so an empty list gives a troop in
// use with no members. The list may hold at most the ten strengths a record has room for.
TroopRecord troopWith(std::initializer_list<int> strengths)
{
    TroopRecord t{};
    t.used = 1;
    int k = 0;
    for (int s : strengths) t.strengths[k++] = static_cast<uint8_t>(s);
    return t;
}

// All ten slots are compared, and a shorter expected list is padded with zeros, so a member left
// behind in a vacated slot fails the test.
std::array<int, 10> strengthsOf(const TroopRecord& t)
{
    std::array<int, 10> a{};
    for (int k = 0; k < 10; ++k) a[k] = t.strengths[k];
    return a;
}

// Only the moved members weigh in the averages, not all four of the troop: 2 moved against the
// partner's own 2, hence the divisor 4.
TEST(MergeNumbers, MembersMoveAndValuesAverageByMemberCounts)
{
    TroopRecord troop = troopWith({10, 10, 8, 6});
    TroopRecord partner = troopWith({10, 5});
    troop.fuel = 50;
    partner.fuel = 30;
    troop.experience = 100;
    partner.experience = 300;
    troop.fatigue = 20;
    partner.fatigue = 10;
    troop.fullMemberCount = 4;
    partner.fullMemberCount = 2;
    troop.ammunition[0] = 9;
    partner.ammunition[0] = 3;
    troop.ammunition[1] = 5;
    troop.ammunition[2] = 7;  // slot 2 holds nothing in the pack: untouched
    partner.ammunition[2] = 1;

    // n = 2, moved = 4 - 2 = 2.
    EXPECT_EQ(mergeTroopNumbers(troop, partner, 4, 6, 4, 0x03), 2);

    // The troop's first two members join behind the partner's own, and the troop's remaining 8 and
    // 6 close up to the front.
    EXPECT_EQ(strengthsOf(partner), (std::array<int, 10>{10, 5, 10, 10}));
    EXPECT_EQ(strengthsOf(troop), (std::array<int, 10>{8, 6}));
    EXPECT_EQ(partner.fuel, 37);        // ((50 - 6) x 2 + 30 x 2) / 4 = 148 / 4
    EXPECT_EQ(partner.experience, 200);  // (300 x 2 + 2 x 100) / 4
    EXPECT_EQ(partner.fatigue, 15);      // (2 x 20 + 10 x 2) / 4
    EXPECT_EQ(partner.fullMemberCount, 4);  // B = 2 x 4 / 4 = 2: min(4, 2 + 2)
    EXPECT_EQ(troop.fullMemberCount, 2);    // 4 - 2, at least its 2 live members
    EXPECT_EQ(partner.ammunition[0], 6);  // (2 x 9 + 3 x 2) / 4
    EXPECT_EQ(partner.ammunition[1], 2);  // (2 x 5 + 0) / 4 = 2.5 -> 2
    EXPECT_EQ(partner.ammunition[2], 1);
}

// The third argument is the partner's member total after the merge. It has 3 already, so nothing
// moves and even its fuel is not averaged.
TEST(MergeNumbers, PartnerWithTheTotalAlreadyTakesNobody)
{
    TroopRecord troop = troopWith({10, 10});
    TroopRecord partner = troopWith({7, 7, 7});
    troop.fuel = 5;
    partner.fuel = 30;
    EXPECT_EQ(mergeTroopNumbers(troop, partner, 3, 4, 4, 0x1F), 0);
    EXPECT_EQ(strengthsOf(troop), (std::array<int, 10>{10, 10}));
    EXPECT_EQ(strengthsOf(partner), (std::array<int, 10>{7, 7, 7}));
    EXPECT_EQ(partner.fuel, 30);
}

// Nobody on either side makes the divisor 0 + 0, so the merge has to return 0 before it averages.
TEST(MergeNumbers, TroopWithoutMembersDividesByNothing)
{
    TroopRecord troop = troopWith({});
    TroopRecord partner = troopWith({});
    troop.fullMemberCount = 3;
    EXPECT_EQ(mergeTroopNumbers(troop, partner, 2, 0, 4, 0x1F), 0);
    TroopRecord copy = troop;
    splitTroopNumbers(troop, copy, 1, 0);
    EXPECT_EQ(copy.memberCount(), 0);
    EXPECT_EQ(troop.fullMemberCount, 3);  // m = 0: nothing to share (a - 0)
}

TEST(SplitNumbers, NewTroopTakesTheFirstMembersAndTheSmallerShare)
{
    TroopRecord troop = troopWith({10, 10, 8, 6, 4});
    troop.fuel = 40;
    troop.fullMemberCount = 5;
    // The new troop starts as a full copy, and the split then trims both records: this one keeps
    // the first 2 members, the old one the other 3.
    TroopRecord split = troop;

    splitTroopNumbers(troop, split, 2, 9);

    EXPECT_EQ(strengthsOf(split), (std::array<int, 10>{10, 10}));
    EXPECT_EQ(strengthsOf(troop), (std::array<int, 10>{8, 6, 4}));
    // The new troop alone pays the step: 40 - 9.
    EXPECT_EQ(split.fuel, 31);
    EXPECT_EQ(troop.fuel, 40);
    // w = 2, r = 3, m = 5, A = 5: B = 3 x 5 / 5 = 3 to the larger part (the troop).
    EXPECT_EQ(troop.fullMemberCount, 3);
    EXPECT_EQ(split.fullMemberCount, 2);
}

TEST(StepFuel, FastMoveAndLongMoveCostMore)
{
    // Here 5 + 3 > 6 as well, yet no cost is added: the fast move is decided first.
    EXPECT_EQ(mergeStepFuel(3, true, 5, 6), 6);    // 2g after a fast move
    EXPECT_EQ(mergeStepFuel(3, false, 5, 6), 11);  // 5 + 3 > 6: 2g + cost
    EXPECT_EQ(mergeStepFuel(3, false, 2, 6), 3);   // 2 + 3 <= 6: g
}

}  // namespace
