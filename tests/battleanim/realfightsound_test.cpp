// The battle's sound cues: their ids, files and choice, and the copies a
// run of rapid shots plays.
#include "game/battleanim/realfightsound.h"

#include "tests/support/host.h"
#include "tests/support/msgbox.h"
#include "tests/support/tempdir.h"
#include "tests/support/wavewriter.h"

#include <gtest/gtest.h>

namespace {

// Slots hold 1, 5, 1, 5 and 5 ids, which the gaps between the first ids show. That makes 17 for a
// side, so side 1 starts at 17 and its last id is 29 + 5 - 1 = 33. A change to one slot's copies
// moves all later ids.
TEST(FightCueIds, EachSideHasSeventeenIdsInSlotOrder)
{
    const int first0[kCueSlots] = {0, 1, 6, 7, 12};
    const int first1[kCueSlots] = {17, 18, 23, 24, 29};
    for (int k = 0; k < kCueSlots; ++k) {
        EXPECT_EQ(cueFirstId(0, k), first0[k]) << k;
        EXPECT_EQ(cueFirstId(1, k), first1[k]) << k;
    }
    EXPECT_EQ(cueFirstId(1, 4) + cueCopies(4) - 1, 33);
    // The second argument picks the letter, 0 for a and 1 for b. Cue 18 ignores it, because both
    // values share one unlettered file.
    EXPECT_EQ(cueFileName(7, 1), "07b.wav");
    EXPECT_EQ(cueFileName(0, 0), "00a.wav");
    EXPECT_EQ(cueFileName(18, 0), "18.wav");
    EXPECT_EQ(cueFileName(18, 1), "18.wav");
}

// The inputs describe side 0 and its opponent; -1 in the expected row means that the slot stays
// without a cue.
struct CueCase {
    int kind, weapon, opponentWeapon, opponentBackground;
    int cue[kCueSlots];
};

TEST(FightCueChoice, FollowsTheUnitAndWeaponKinds)
{
    // Some neighbouring rows differ in a single input to isolate one rule. For kind 1 with weapon
    // 62, changing the opponent's background from 58 to 55 turns slot 3 from -1 into 13. For kind
    // 20, changing the opponent's weapon from 72 to 10 turns slot 4 from 14 into 16.
    const CueCase cases[] = {
        {0, 10, 0, 11, {0, -1, -1, -1, 16}},    // a tank with an unvoiced weapon
        {0, 33, 0, 11, {-1, 18, -1, -1, 16}},   // no unit cue, the shared fire cue
        {1, 62, 0, 58, {1, 7, -1, -1, 16}},     // against a diving side: no third cue
        {1, 62, 0, 55, {1, 7, -1, 13, 16}},
        {20, 0, 72, 60, {-1, -1, -1, -1, 14}},  // an aircraft hit by a missile
        {20, 0, 10, 60, {-1, -1, -1, -1, 16}},
        {21, 75, 0, 60, {-1, 10, 11, 12, 15}},
        {31, 51, 0, 11, {-1, 8, -1, 13, -1}},   // no impact cue for kind 31
        {5, 45, 0, 11, {3, 7, -1, -1, 16}},
        {6, 72, 0, 11, {2, 7, 12, -1, 16}},
    };
    for (const CueCase& c : cases) {
        RealFightRecord own{}, other{};
        own.unitKind = static_cast<uint8_t>(c.kind);
        own.weapons[0].weaponKind = static_cast<uint16_t>(c.weapon);
        other.weapons[0].weaponKind = static_cast<uint16_t>(c.opponentWeapon);
        RealFightSide sides[2];
        sides[0].record = &own;
        sides[0].weaponSlot = 0;
        sides[1].record = &other;
        sides[1].weaponSlot = 0;
        sides[1].background = c.opponentBackground;
        const FightCues got = chooseFightCues(sides, 0);
        for (int k = 0; k < kCueSlots; ++k)
            EXPECT_EQ(got.cue[k], c.cue[k]) << "kind " << c.kind << " weapon " << c.weapon << " slot " << k;
    }
}

// The sides point at records held by the fixture itself, so both records live as long as the sides
// that refer to them.
class FightSounds : public testing::Test {
protected:
    void SetUp() override
    {
        folder = dir.path() + "\\";
        own.unitKind = 0;
        own.weapons[0].weaponKind = 1;  // fire cue 7
        sides[0].record = &own;
        sides[0].weaponSlot = 0;
        sides[1].record = &other;
    }
    TempDir dir;
    std::string folder;
    TestHostWindow window;
    RealFightRecord own{}, other{};
    RealFightSide sides[2];
};

TEST_F(FightSounds, RapidShotsTakeTurnsOverTheFiveCopies)
{
    // This is the only wave file in the folder, so any other cue chosen for either side has
    // nothing to load.
    dir.write("07a.wav", waveImage(1, 22050, 16, 50));
    // Created before the player, so that a message box raised while opening, loading or playing is
    // caught and counted at the end.
    MessageBoxInterceptor boxes;
    RealFightSoundPlayer player;
    player.open(window.hwnd);
    loadFightSounds(player, folder, sides);
    EXPECT_EQ(sides[0].soundLoaded[CueFire], 1);
    EXPECT_EQ(sides[0].soundLoaded[CueUnit], 1);  // marked although 00a.wav is missing
    EXPECT_EQ(player.sound()->find(cueFirstId(0, CueUnit)), -1);
    // One file fills all five fire ids, 1 to 5.
    for (int c = 0; c < 5; ++c) EXPECT_GE(player.sound()->find(1 + c), 0) << c;
    // The first shot takes id 2 rather than 1, and the turn wraps from 5 back to 1. Only play
    // moves the turn on; asking for the next id does not.
    const int want[6] = {2, 3, 4, 5, 1, 2};
    for (int shot = 0; shot < 6; ++shot) {
        EXPECT_EQ(player.nextId(0, CueFire), want[shot]) << shot;
        player.play(sides[0], 0, CueFire);
    }
    releaseFightSounds(player, sides);
    EXPECT_EQ(sides[0].soundLoaded[CueFire], 0);
    EXPECT_EQ(player.sound()->find(1), -1);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(FightSounds, WithoutLoadingNothingPlaysAndADamagedFileStaysSilent)
{
    MessageBoxInterceptor boxes;
    RealFightSoundPlayer player;
    player.open(window.hwnd);
    const int before = player.nextId(0, CueFire);
    player.play(sides[0], 0, CueFire);  // sound effects off: nothing loaded
    EXPECT_EQ(player.nextId(0, CueFire), before);

    // In a plain wave header the format tag follows 12 bytes of RIFF header and 8 bytes of chunk
    // header, which puts it at byte 20.
    std::vector<uint8_t> bad = waveImage(1, 22050, 16, 50);
    bad[20] = 3;  // floating-point samples
    dir.write("07a.wav", bad);
    EXPECT_FALSE(player.load(folder, 7, 0, CueFire));
    // A refused file must leave none of the five copies behind, not even the first.
    for (int c = 0; c < 5; ++c) EXPECT_EQ(player.sound()->find(1 + c), -1) << c;
    dir.write("07a.wav", std::vector<uint8_t>(10, 0));  // cut short
    EXPECT_FALSE(player.load(folder, 7, 0, CueFire));
    EXPECT_EQ(player.sound()->find(1), -1);
}

}  // namespace
