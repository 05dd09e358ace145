// The scene painters on real layers: where a formation stands and how the
// attacker is mirrored, when an opponent's shot lands and what it does to
// its target, the shell of a firing member at a given frame, the strike
// from above, the white-out of weapon kind 33 and the blinking names. The
// sheets are small one-colour pictures written by the test, so every
// checked pixel says which picture covers it.
#include "game/battleanim/realfightscene.h"

#include "game/battleanim/realfightdraw.h"
#include "game/data/datapath.h"
#include "tests/battleanim/paintedfight.h"
#include "tests/support/bmpwriter.h"
#include "tests/support/tempdir.h"
#include "tests/support/windowshot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Colours that 5-5-5 keeps exactly.
constexpr COLORREF kUnitColour = RGB(0, 248, 0);
constexpr COLORREF kGroundColour = RGB(64, 64, 64);
constexpr COLORREF kShellColour = RGB(248, 248, 0);
constexpr COLORREF kTrailColour = RGB(128, 128, 128);
constexpr COLORREF kFlashColour = RGB(248, 128, 0);
constexpr std::uint16_t kUnit = rgb555(0, 31, 0);
constexpr std::uint16_t kGround = rgb555(8, 8, 8);
constexpr std::uint16_t kShell = rgb555(31, 31, 0);
constexpr std::uint16_t kTrail = rgb555(16, 16, 16);
constexpr std::uint16_t kFlash = rgb555(31, 16, 0);
constexpr std::uint16_t kWhite = 0x7FFF;

std::vector<uint8_t> solid(int w, int h, COLORREF c)
{
    BmpSpec s;
    s.bits = 24;
    s.width = w;
    s.height = h;
    s.pixel = [c](int, int) { return static_cast<uint32_t>(c); };
    return makeBmp(s);
}

class Scene : public testing::Test {
protected:
    void SetUp() override
    {
        CreateDirectoryA(dir.file("zqunit").c_str(), nullptr);
        CreateDirectoryA(dir.file("zqrf").c_str(), nullptr);
        dir.write("zqunit\\0001.bmp", solid(20, 10, kUnitColour));
        dir.write("zqrf\\bg00.bmp", solid(500, 300, kGroundColour));
        dir.write("zqrf\\wp01.bmp", solid(240, 96, kShellColour));
        dir.write("zqrf\\ef02a.bmp", solid(800, 13, kTrailColour));
        dir.write("zqrf\\wp22.bmp", solid(24, 24, kFlashColour));
        dir.write("zqrf\\wp39.bmp", solid(404, 149, kShellColour));
        dir.write("zqrf\\wp15.bmp", solid(40, 16, kShellColour));
        dir.write("zqrf\\frame2.bmp", solid(500, 300, kFlashColour));
        setDataFolderOverride(dir.path());
        sprites.clear();
        std::memset(state.programme, 0, sizeof state.programme);
        for (int s = 0; s < 2; ++s) {
            sides[s] = RealFightSide();
            layers[s] = std::make_unique<RealFightLayer>(s);
            ASSERT_TRUE(layers[s]->ok());
            records[s].unitTypeId = 1;
            records[s].unitKind = 4;  // a formation of vehicles
            records[s].spriteNumber = 1;
            RealFightSide& side = sides[s];
            side.country = s;
            side.record = &records[s];
            side.background = 0;
            std::strcpy(side.troopName, s ? "第二中隊" : "第一中隊");
            std::strcpy(side.typeName, "戦車");
            for (int m = 0; m < kFightMembers; ++m) {
                side.targetMember[m] = -1;
                side.destroyedFrame[m] = -1;
                side.phaseA[m] = 0;
                side.phaseB[m] = 80;  // no bump before frame 110
                side.phaseC[m] = 1;
            }
            side.unitSprite = sprites.obtain(SpriteUnitSheet, 1, false, s, false);
            side.backgroundSprite = sprites.obtain(SpriteBackground, 0, false, s, false);
            scene.layers[s] = layers[s].get();
        }
        ASSERT_TRUE(sprites.failures().empty()) << sprites.failures().front();
        scene.state = &state;
        scene.sides = sides;
        scene.sprites = &sprites;
        state.frameCount = 150;
    }
    void TearDown() override { setDataFolderOverride(""); }

    void present(int side, int members)
    {
        sides[side].liveBefore = members;
        for (int m = 0; m < kFightMembers; ++m) sides[side].hitsToDestroy[m] = m < members ? 1 : 0;
    }
    void arm(int side, int weaponKind, int muzzleX = 12, int muzzleY = 20)
    {
        records[side].weapons[0].weaponKind = static_cast<uint16_t>(weaponKind);
        records[side].weapons[0].first = muzzleX;
        records[side].weapons[0].second = muzzleY;
        sides[side].weaponSlot = 0;
        sides[side].weaponSprite = sprites.obtain(SpriteWeaponSheet, weaponKind, false, side, false);
        sides[side].effectSprite[0] = sprites.obtain(SpriteEffectSheet, 0, false, side, false);
    }
    void aim(int member, int target, int hits)
    {
        sides[0].targetMember[member] = target;
        sides[0].shotHits[member] = hits;
    }
    std::uint16_t at(int side, int x, int y) const { return layers[side]->row(y)[x]; }
    // Paints side's slot frame by frame from the slot's start to frame.
    void paintUpTo(int side, int slot, int frame)
    {
        for (int f = kFramesPerSlot * slot; f <= frame; ++f) paintUnitScene(scene, f, side, slot);
    }

    TempDir dir;
    std::unique_ptr<RealFightLayer> layers[2];
    RealFightRecord records[2] = {};
    RealFightSide sides[2];
    RealFightState state;
    RealFightSpriteStore sprites;
    RealFightScene scene;
};

TEST_F(Scene, ALoneMemberStandsOnPositionOneAndTheAttackerIsMirrored)
{
    for (int s = 0; s < 2; ++s) {
        present(s, 1);
        state.programme[s][0] = SlotStand;
        paintFightSide(scene, 0, s, 0);
    }
    // Position 1 is (74, 152); the 20 x 10 sheet covers x 74-93, y 152-161.
    EXPECT_EQ(at(1, 74, 152), kUnit);
    EXPECT_EQ(at(1, 93, 161), kUnit);
    EXPECT_EQ(at(1, 73, 155), kGround);
    EXPECT_EQ(at(1, 94, 155), kGround);
    EXPECT_EQ(at(1, 80, 162), kGround);
    // The attacker's panel: 500 - 74 - 20 = 406.
    EXPECT_EQ(at(0, 406, 152), kUnit);
    EXPECT_EQ(at(0, 425, 161), kUnit);
    EXPECT_EQ(at(0, 405, 155), kGround);
    EXPECT_EQ(at(0, 80, 155), kGround);
    // The troop name in white from (150, 25) on.
    int white = 0;
    for (int y = 25; y < 45; ++y)
        for (int x = 150; x < 260; ++x) white += at(1, x, y) == kWhite;
    EXPECT_GT(white, 20);
}

TEST_F(Scene, EachPainterPutsItsUnitWhereItsKindStands)
{
    // A lone member (or body) at frame 1 of a stand slot, its 20 x 10
    // sheet's top left corner worked out from each painter's places.
    struct Case {
        int kind, action, x, y;
    } cases[] = {
        {0, SlotStand, 74, 152},   // formation, position 1
        {3, SlotStand, 440, 162},  // long formation, fixed place of member 0
        {5, SlotStand, 74, 140},   // animated formation, position 1; hop n = 81: trunc(3 sin 168 degrees) = 0
        {10, SlotStand, 164, 180}, // two ranks, table B row 1: place 2
        {11, SlotStand, 164, 104},
        {14, SlotStand, 130, 180},
        {16, SlotStand, 120, 104},
        {1, SlotStand, 100, 75},   // single body
        {20, SlotStand, 105, 100}, // drifting body: 140 - 76 x 140 / 300 = 105
        {21, SlotStand, 105, 80},  // launch body
        {30, SlotStand, 80, 62},   // fixed body
        {31, SlotFire, 336, 24},   // diving member 0 one frame into its dive from (360, 0)
    };
    for (const Case& c : cases) {
        SetUp();
        records[1].unitKind = static_cast<uint8_t>(c.kind);
        present(1, 1);
        if (isSingleSpriteKind(c.kind)) sides[1].hitsToDestroy[0] = 1;
        state.programme[1][0] = c.action;
        paintUnitScene(scene, 1, 1, 0);
        EXPECT_EQ(at(1, c.x, c.y), kUnit) << "kind " << c.kind;
        EXPECT_EQ(at(1, c.x + 19, c.y + 9), kUnit) << "kind " << c.kind;
        EXPECT_EQ(at(1, c.x - 1, c.y), kGround) << "kind " << c.kind;
        EXPECT_EQ(at(1, c.x, c.y - 1), kGround) << "kind " << c.kind;
    }
    // Kinds without a painter leave the layer as it was.
    SetUp();
    records[1].unitKind = 17;
    present(1, 1);
    fillPanelRect(PanelCanvas{layers[1]->bits(), 500, 1}, 0, 0, 500, 300, kTrail);
    EXPECT_FALSE(paintUnitScene(scene, 1, 1, 0));
    EXPECT_EQ(at(1, 80, 155), kTrail);
    // An empty panel shows the frame picture.
    scene.frameSprite = sprites.obtain(SpriteFrame, 0, false, 0, false);
    state.programme[1][0] = SlotEmptyPanel;
    paintFightSide(scene, 1, 1, 0);
    EXPECT_EQ(at(1, 0, 0), kFlash);
    EXPECT_EQ(at(1, 499, 299), kFlash);
}

// A sheet that cannot be read leaves its slot holding an empty sprite: the
// painters draw nothing from it and everything else of the scene is drawn.
TEST_F(Scene, ASheetThatCannotBeReadIsLeftOutAndTheRestIsDrawn)
{
    struct Case {
        const char* file;
        bool unit, shell, trail, ground;
    } cases[] = {
        {"zqunit\\0001.bmp", false, true, true, true},
        {"zqrf\\wp01.bmp", true, false, true, true},
        {"zqrf\\ef02a.bmp", true, true, false, true},
        {"zqrf\\bg00.bmp", true, true, true, false},
    };
    for (const Case& c : cases) {
        SetUp();
        ASSERT_TRUE(DeleteFileA(dir.file(c.file).c_str())) << c.file;
        sprites.clear();
        for (int s = 0; s < 2; ++s) {
            sides[s].unitSprite = sprites.obtain(SpriteUnitSheet, 1, false, s, false);
            sides[s].backgroundSprite = sprites.obtain(SpriteBackground, 0, false, s, false);
        }
        arm(1, 1);
        // Each side that asked for the sheet was told so.
        ASSERT_FALSE(sprites.failures().empty()) << c.file;
        for (const std::string& failure : sprites.failures())
            EXPECT_NE(failure.find(std::strchr(c.file, '\\') + 1), std::string::npos) << failure;
        present(1, 1);
        state.programme[1][0] = SlotFire;
        paintUpTo(1, 0, 5);
        // As in the flight of a shell: the unit at (74, 152), the shell's
        // nose at x 22-81, its trail at x 64-191 on row 178.
        EXPECT_EQ(at(1, 80, 155) == kUnit, c.unit) << c.file;
        EXPECT_EQ(at(1, 22, 180) == kShell, c.shell) << c.file;
        EXPECT_EQ(at(1, 150, 178) == kTrail, c.trail) << c.file;
        EXPECT_EQ(at(1, 300, 250) == kGround, c.ground) << c.file;
        // The rest of the slot plays without it.
        paintUpTo(1, 0, 74);
    }
}

TEST_F(Scene, AnEmptySlotLeavesTheLayerAlone)
{
    present(1, 1);
    fillPanelRect(PanelCanvas{layers[1]->bits(), 500, 1}, 0, 0, 500, 300, kTrail);
    paintFightSide(scene, 0, 1, 0);  // programme value 0
    EXPECT_EQ(at(1, 80, 155), kTrail);
    EXPECT_EQ(at(1, 0, 0), kTrail);
}

TEST_F(Scene, AHitLandsTenFramesIntoTheSlotAndTheMemberFadesOut)
{
    arm(0, 19);  // a gun: no picture arrives, the shot lands at t 10
    present(1, 2);
    aim(0, 0, 1);
    aim(1, 1, 0);  // a miss at member 1
    state.programme[1][1] = SlotTakeHits;
    paintUpTo(1, 1, 84);
    EXPECT_EQ(sides[1].hitsToDestroy[0], 1);
    EXPECT_EQ(sides[0].shotLanded[0], 0);
    paintUpTo(1, 1, 85);
    EXPECT_EQ(sides[1].hitsToDestroy[0], 0);
    EXPECT_EQ(sides[1].destroyedFrame[0], 85);
    EXPECT_EQ(sides[0].shotLanded[0], 1);
    EXPECT_TRUE(sides[0].cueFlags[0] & CueFlagImpact);
    paintUpTo(1, 1, 93);
    // Level 85 + 16 - 93 = 8: half unit, half ground: (4, 19, 4) by the
    // level-8 formula.
    EXPECT_EQ(at(1, 80, 155), rgb555(4, 19, 4));
    paintUpTo(1, 1, 110);
    EXPECT_EQ(at(1, 80, 155), kGround);  // faded and drifted away
    // The missing shot never landed; member 1 (position 2, (262, 134)) stands.
    EXPECT_EQ(sides[0].shotLanded[1], 0);
    EXPECT_EQ(sides[1].hitsToDestroy[1], 1);
    EXPECT_EQ(sides[1].destroyedFrame[1], -1);
    EXPECT_EQ(at(1, 270, 140), kUnit);
}

TEST_F(Scene, TwoShotsAtOneMemberCountAgainstItsHits)
{
    struct Case {
        int hits, destroyedAt, left;
    } cases[] = {{2, 90, 0}, {1, 85, 0}};
    for (const Case& c : cases) {
        SetUp();
        arm(0, 19);
        present(1, 1);
        sides[1].hitsToDestroy[0] = c.hits;
        sides[1].phaseA[1] = 5;  // shooter 1 arrives five frames later
        aim(0, 0, 1);
        aim(1, 0, 1);
        state.programme[1][1] = SlotTakeHits;
        paintUpTo(1, 1, 100);
        EXPECT_EQ(sides[1].destroyedFrame[0], c.destroyedAt) << c.hits;
        EXPECT_EQ(sides[1].hitsToDestroy[0], c.left) << c.hits;
        EXPECT_EQ(sides[0].shotLanded[0], 1) << c.hits;
        EXPECT_EQ(sides[0].shotLanded[1], 1) << c.hits;
    }
}

TEST_F(Scene, AgainstWeaponKind33EveryShotLandsAtOnceButAMissTakesNoHit)
{
    arm(0, 33);
    present(1, 1);
    aim(0, 0, 0);
    state.programme[1][1] = SlotTakeHits;
    paintUnitScene(scene, 75, 1, 1);
    EXPECT_EQ(sides[0].shotLanded[0], 1);
    EXPECT_EQ(sides[1].destroyedFrame[0], 75);
    EXPECT_EQ(sides[1].hitsToDestroy[0], 1);
    EXPECT_EQ(at(1, 80, 155), kUnit);
}

TEST_F(Scene, EachWeaponKindLandsWhenItsProjectileArrives)
{
    // Impact point (200, 150); first frames worked out from each kind's
    // motion: kind 1 at 31.2 t > 200, kind 13 under water at 10.4 t > 200,
    // kind 36 when 19.5 t passes 200, kind 56 when 26 t passes 200, kind
    // 62 under water when the charge has sunk (t 20) and its burst has run
    // (t - 25) / 2 > 7, over land (t - 20) / 2 > 2, kind 51 (t - 20) / 3 > 2.
    struct Case {
        int kind, background, hits, first;
    } cases[] = {
        {1, 0, 1, 7},   {1, 0, 0, -1},  {13, 0, 1, 10},  {13, 58, 1, 20}, {62, 58, 1, 41}, {62, 0, 1, 26},
        {51, 0, 1, 29}, {19, 0, 1, 10}, {19, 0, 0, -1},  {82, 0, 1, 16},  {83, 0, 1, 30},  {56, 0, 1, 8},
        {36, 0, 1, 11}, {36, 0, 0, -1}, {4, 0, 1, -1},   {64, 58, 1, 54}, {64, 0, 1, 10},  {21, 0, 1, 6},
    };
    for (const Case& c : cases) {
        SetUp();
        arm(0, c.kind);
        sides[1].background = c.background;
        int first = -1;
        for (int t = 0; t <= 100 && first < 0; ++t)
            if (drawIncomingShot(scene, t, 1, 200, 150, 0, c.hits, 0, 0)) first = t;
        EXPECT_EQ(first, c.first) << "kind " << c.kind << " background " << c.background << " hits " << c.hits;
        EXPECT_TRUE(sides[0].cueFlags[0] & CueFlagImpact) << c.kind;
    }
    SetUp();
    arm(0, 33);
    EXPECT_TRUE(drawIncomingShot(scene, -5, 1, 200, 150, 0, 0, 0, 0));  // even early and missing
    EXPECT_FALSE(sides[0].cueFlags[0] & CueFlagImpact);                 // but silent before t 0
}

TEST_F(Scene, AShellFliesFasterEveryFrameWithItsTrailBehind)
{
    arm(1, 1);
    present(1, 1);
    state.programme[1][0] = SlotFire;
    paintUpTo(1, 0, 4);
    EXPECT_FALSE(sides[1].cueFlags[1] & CueFlagFire);
    EXPECT_TRUE(sides[1].cueFlags[0] & CueFlagFire);
    paintUnitScene(scene, 5, 1, 0);
    // Muzzle (74 + 12, 152 + 20) = (86, 172); after 5 frames the shell has
    // gone trunc(1.3 x 1.3 x 5)^2 = 64 pixels: x 22-81, y 172-187. Its trail
    // of 128 pixels starts 42 pixels behind its nose: x 64-191, y 172-184.
    EXPECT_EQ(at(1, 22, 180), kShell);
    EXPECT_EQ(at(1, 21, 180), kGround);
    EXPECT_EQ(at(1, 40, 186), kShell);
    EXPECT_EQ(at(1, 150, 178), kTrail);
    EXPECT_EQ(at(1, 191, 178), kTrail);
    EXPECT_EQ(at(1, 192, 178), kGround);
    // One frame on: trunc(10.14)^2 = 100 pixels.
    paintUnitScene(scene, 6, 1, 0);
    EXPECT_EQ(at(1, 0, 180), kShell);
    EXPECT_EQ(at(1, 10, 186), kShell);
}

TEST_F(Scene, TheAttackersShellFliesRightFromItsMirroredPlace)
{
    arm(0, 1);
    present(0, 1);
    state.programme[0][0] = SlotFire;
    paintUpTo(0, 0, 5);
    // Mirrored: the shell's 60 columns 22-81 become 418-477.
    EXPECT_EQ(at(0, 477, 180), kShell);
    EXPECT_EQ(at(0, 478, 180), kGround);
    EXPECT_EQ(at(0, 350, 178), kTrail);
}

TEST_F(Scene, AnUnderwaterRunShowsOnlyUnderWater)
{
    arm(1, 76, 30, 20);
    present(1, 1);
    state.programme[1][0] = SlotFire;
    for (int background : {0, 58}) {
        sides[1].background = background;
        sides[1].cueFlags[0] = 0;
        paintUnitScene(scene, 3, 1, 0);
        // a = 8 x 3 x 130 / 100 = 31: x 104 - 31 - 40 = 33, 31 wide, y 172.
        const bool below = background == 58;
        EXPECT_EQ(at(1, 33, 172) == kShell, below) << background;
        EXPECT_EQ(at(1, 63, 187) == kShell, below) << background;
        EXPECT_EQ(at(1, 64, 180), kGround) << background;
        EXPECT_TRUE(sides[1].cueFlags[0] & CueFlagFire) << background;  // it sounds either way
    }
}

TEST_F(Scene, TheSmallFlashShowsBeforeItsMemberFiresAndSoundsOnlyThen)
{
    arm(1, 16, 30, 4);
    present(1, 1);
    sides[1].phaseA[0] = 1;  // member 0 fires one frame late
    state.programme[1][0] = SlotFire;
    paintUnitScene(scene, 0, 1, 0);  // t = -1
    // Flash at (74 + 30, 152 + 4), 12 x 12.
    EXPECT_EQ(at(1, 104, 156), kFlash);
    EXPECT_EQ(at(1, 115, 167), kFlash);
    EXPECT_FALSE(sides[1].cueFlags[0] & CueFlagFire);
    paintUnitScene(scene, 1, 1, 0);
    EXPECT_TRUE(sides[1].cueFlags[0] & CueFlagFire);
    paintUnitScene(scene, 17, 1, 0);  // t = 16: t / 2 = 8, gone
    EXPECT_EQ(at(1, 110, 166), kGround);
}

TEST_F(Scene, TheStrikeFromAboveDivesInThenWhitensThePanelAndFades)
{
    arm(0, 83);
    present(1, 1);
    state.programme[1][0] = SlotStand;
    auto paintAt = [this](int a) {
        paintUnitScene(scene, a, 1, 0);
        drawStrikeFromAbove(scene, a, 1);
    };
    paintAt(38);
    EXPECT_EQ(at(1, 0, 121), kShell);
    EXPECT_EQ(at(1, 403, 269), kShell);
    EXPECT_EQ(at(1, 0, 120), kGround);
    EXPECT_EQ(at(1, 450, 200), kGround);  // no flash yet
    paintAt(50);
    for (int x : {0, 250, 499}) EXPECT_EQ(at(1, x, 10), kWhite) << x;
    EXPECT_EQ(at(1, 500, 10), 0);  // beyond the narrow panel nothing changes
    paintAt(74);
    EXPECT_EQ(at(1, 450, 10), kGround);
}

TEST_F(Scene, WeaponKind33ClearsTheAttackerAndWhitensItsPanelAroundFrame75)
{
    arm(0, 33);
    present(0, 3);
    state.programme[0][0] = SlotFire;
    state.programme[0][1] = SlotStand;
    paintUnitScene(scene, 18, 0, 0);
    EXPECT_EQ(at(0, 10, 10), kGround);
    paintUnitScene(scene, 75, 0, 1);
    EXPECT_EQ(at(0, 10, 10), kWhite);
    EXPECT_EQ(at(0, 415, 155), kWhite);
    paintUnitScene(scene, 132, 0, 1);
    EXPECT_EQ(at(0, 10, 10), kGround);
    EXPECT_EQ(at(0, 415, 155), kGround);  // the members are gone
}

int redPixels(const RealFightLayer& layer)
{
    int n = 0;
    for (int y = 20; y < 50; ++y)
        for (int x = 140; x < 330; ++x) n += layer.row(y)[x] == rgb555(31, 0, 0);
    return n;
}

TEST_F(Scene, NamesBlinkRedAfterACriticalImpactOnTheOpponent)
{
    present(1, 1);
    state.programme[1][0] = SlotStand;
    sides[0].flashFrame = 10;
    struct Case {
        int frame;
        bool red;
    } cases[] = {{8, false}, {10, true}, {11, true}, {12, false}, {14, true}, {38, true}, {40, false}, {42, false}};
    for (const Case& c : cases) {
        paintFightSide(scene, c.frame, 1, 0);
        EXPECT_EQ(redPixels(*layers[1]) > 20, c.red) << c.frame;
    }
    RealFightScene copy = scene;
    markFlashFrame(copy, 0, 30);  // already marked: kept
    EXPECT_EQ(sides[0].flashFrame, 10);
    sides[1].flashFrame = 0;
    markFlashFrame(copy, 1, 30);
    markFlashFrame(copy, 1, 40);
    EXPECT_EQ(sides[1].flashFrame, 31);
}

TEST_F(Scene, AFadedPictureOffTheEdgesIsDrawnOnlyWhereItShows)
{
    drawPanelBackground(scene, 0, 1, 0, 0, 0);
    drawUnitSpriteFaded(scene, sides[1].unitSprite, 495, -5, 0, 0, 1, 16, 0);
    EXPECT_EQ(at(1, 499, 4), kUnit);
    EXPECT_EQ(at(1, 495, 0), kUnit);
    EXPECT_EQ(at(1, 499, 5), kGround);
    EXPECT_EQ(at(1, 500, 0), 0);
    drawUnitSpriteFaded(scene, sides[1].unitSprite, 10, 50, 0, 0, 1, 1, 0);
    // One sixteenth of green over grey: the level-1 formula gives (7, 8, 7).
    EXPECT_EQ(at(1, 12, 52), rgb555(7, 8, 7));
}

TEST_F(Scene, ABodyOfWeaponKind83LeavesLeftInItsFireSlotAndIsGoneAfter)
{
    records[1].unitKind = 2;  // a single body
    arm(1, 83);
    present(1, 1);
    sides[1].hitsToDestroy[0] = 1;
    state.programme[1][0] = SlotFire;
    state.programme[1][1] = SlotStand;
    paintUnitScene(scene, 30, 1, 0);  // X = 500 - 820 x 30 / 75 = 172
    EXPECT_EQ(at(1, 172, 80), kUnit);
    EXPECT_EQ(at(1, 171, 80), kGround);
    paintUnitScene(scene, 31, 1, 0);  // 500 - 25420 / 75 = 162
    EXPECT_EQ(at(1, 162, 80), kUnit);
    EXPECT_EQ(at(1, 161, 80), kGround);
    EXPECT_EQ(at(1, 172 + 19, 80), kGround);
    paintUnitScene(scene, 80, 1, 1);
    for (int x = 0; x < 500; x += 7) ASSERT_EQ(at(1, x, 80), kGround) << x;
}

TEST_F(Scene, ADriftingBodyStartsAt105InATwoSlotFight)
{
    records[1].unitKind = 20;
    present(1, 1);
    state.programme[1][0] = SlotStand;
    state.frameCount = 150;
    paintUnitScene(scene, 0, 1, 0);  // 140 - 75 x 140 / 300 = 105
    EXPECT_EQ(at(1, 105, 100), kUnit);
    EXPECT_EQ(at(1, 104, 100), kGround);
    state.frameCount = 225;
    paintUnitScene(scene, 0, 1, 0);
    EXPECT_EQ(at(1, 140, 100), kUnit);
    EXPECT_EQ(at(1, 139, 100), kGround);
}

// A whole battle of the generated pictures, painted frame by frame; the
// layers are kept as pictures when a folder for shots is named.
class GeneratedScene : public testing::Test {
protected:
    void SetUp() override { setDataFolderOverride(programFolder() + "..\\program\\"); }
    void TearDown() override { setDataFolderOverride(""); }
};

bool saveLayer(const RealFightLayer& layer, int width, const std::string& name)
{
    const std::string folder = windowShotsFolder();
    if (folder.empty()) return false;
    BmpSpec s;
    s.bits = 24;
    s.width = width;
    s.height = kLayerHeight;
    s.pixel = [&layer](int x, int y) {
        const std::uint16_t p = layer.row(y)[x];
        return static_cast<uint32_t>(RGB((p >> 10 & 31) << 3, (p >> 5 & 31) << 3, (p & 31) << 3));
    };
    const std::vector<uint8_t> bytes = makeBmp(s);
    HANDLE h = CreateFileA((folder + "\\" + name + ".bmp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD done = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    CloseHandle(h);
    return true;
}

TEST_F(GeneratedScene, TanksAgainstInfantryLoseWhatTheBattleTook)
{
    VNQCRealFightData store;
    store.load(dataPath("unitdata.dat", DataFolderBattle), "", {}, true);
    ASSERT_NE(store.record(301), nullptr);
    ASSERT_NE(store.record(411), nullptr);
    BattleSceneSide scene[2] = {};
    const int types[2] = {301, 411};
    for (int s = 0; s < 2; ++s) {
        scene[s].country = s;
        scene[s].unitType = types[s];
        scene[s].layer = 3;
        scene[s].terrain = 1;
        scene[s].weaponSlot = s;  // the tanks' gun, the infantry's missile
        std::strcpy(scene[s].troopName, s ? "第三歩兵小隊" : "第一戦車中隊");
        std::strcpy(scene[s].unitTypeName, s ? "歩兵小隊" : "MBT-90 主力戦車");
    }
    scene[0].liveBefore = 6;
    scene[0].liveAfter = 5;
    scene[1].liveBefore = 8;
    scene[1].liveAfter = 3;
    scene[0].hits = 5;
    scene[1].hits = 1;
    scene[0].critical = 1;
    PaintedFight fight;
    const std::string failure = fight.setUp(store, scene);
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_EQ(fight.state.frameCount, 150);
    const int shots[] = {20, 60, 100, 120, 149};
    for (int f = 0; f < fight.state.frameCount; ++f) {
        fight.paint(f);
        for (int shot : shots)
            if (f == shot)
                for (int s = 0; s < 2; ++s)
                    saveLayer(*fight.layers[s], 500, "scene_f" + std::to_string(f) + "_side" + std::to_string(s));
    }
    // Each side lost exactly the members the battle took.
    EXPECT_EQ(fight.down(1), 5);
    EXPECT_EQ(fight.down(0), 1);
    EXPECT_GT(fight.sides[0].flashFrame, 75);  // the critical hit was marked at the first impact on side 0
}

TEST_F(GeneratedScene, TanksAgainstAnAircraftCrossTheWidePanel)
{
    VNQCRealFightData store;
    store.load(dataPath("unitdata.dat", DataFolderBattle), "", {}, true);
    BattleSceneSide scene[2] = {};
    const int types[2] = {301, 102};
    const int layers[2] = {3, 1};
    for (int s = 0; s < 2; ++s) {
        scene[s].country = s;
        scene[s].unitType = types[s];
        scene[s].layer = layers[s];
        scene[s].terrain = 1;
        scene[s].weaponSlot = 0;
        scene[s].liveBefore = s ? 2 : 10;
        scene[s].liveAfter = s ? 1 : 8;
        scene[s].hits = s ? 2 : 1;
        std::strcpy(scene[s].troopName, s ? "第五飛行隊" : "第二戦車大隊");
    }
    PaintedFight fight;
    const std::string failure = fight.setUp(store, scene);
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_EQ(fight.state.wideScene[0], 1);  // a ground formation against a flyer
    ASSERT_EQ(fight.state.wideScene[1], 0);
    std::vector<std::uint16_t> before;
    for (int f = 0; f < fight.state.frameCount; ++f) {
        fight.paint(f);
        if (f == 30) {
            saveLayer(*fight.layers[0], 960, "wide_f30_side0");
            saveLayer(*fight.layers[1], 500, "wide_f30_side1");
            before.assign(fight.layers[0]->row(150), fight.layers[0]->row(150) + 960);
        }
        if (f == 110) {
            saveLayer(*fight.layers[0], 960, "wide_f110_side0");
            saveLayer(*fight.layers[1], 500, "wide_f110_side1");
        }
    }
    // The whole 960 columns are painted, and the formation has moved on.
    int black = 0;
    for (std::uint16_t p : before) black += p == 0;
    EXPECT_EQ(black, 0);
    EXPECT_NE(before, std::vector<std::uint16_t>(fight.layers[0]->row(150), fight.layers[0]->row(150) + 960));
    EXPECT_EQ(fight.down(0), 2);
    // Beyond its 500 columns the ground picture goes on mirrored.
    const std::uint16_t* bottom = fight.layers[0]->row(295);
    EXPECT_EQ(bottom[500], bottom[499]);
    EXPECT_EQ(bottom[959], bottom[40]);
}

}  // namespace
