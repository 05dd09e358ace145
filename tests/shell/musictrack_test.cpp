// The music file of each track: country music, the fixed pieces and the
// start music of the play mode.
#include "framework/settings.h"
#include "game/data/datapath.h"
#include "game/shell/musictrack.h"
#include "tests/shell/gameprogram.h"
#include "tests/shell/testgame.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class MusicTrack : public testing::Test {
protected:
    void SetUp() override
    {
        // The trailing backslash lets the tests build expected paths by plain joining.
        folder_ = dir_.path() + "\\";
        setDataFolderOverride(folder_);
        // Entries are picked by position, counted from 0: blue is 0, red 1 and green 2.
        const std::string list = "青国国歌,Blue.wav\r\n赤国国歌,Red.wav\r\n緑国国歌,Green.wav\r\n";
        dir_.write("anthem.lst", std::vector<uint8_t>(list.begin(), list.end()));
        // The list is read from the overridden folder, so the override and the file must both be
        // in place before this.
        game->anthemList().load();
    }
    void TearDown() override { setDataFolderOverride(""); }

    std::string track(int n)
    {
        // The path starts with text in it, so a call that leaves it untouched is told apart from
        // one that sets it.
        std::string path = "left over";
        musicFileForTrack(n, path);
        return path;
    }

    // Members are destroyed in reverse order, so the game goes before the folder it was loaded
    // from.
    TempDir dir_;
    std::string folder_;
    ScopedTestGame game;
};

}  // namespace

TEST_F(MusicTrack, TheFixedPiecesAndTheStartMusicComeFromTheWaveFolder)
{
    const std::string wave = folder_ + "zqwave\\";
    EXPECT_EQ(track(9), wave + "minkan.wav");
    EXPECT_EQ(track(10), wave + "VICTORY.wav");
    EXPECT_EQ(track(11), wave + "DEFEAT.wav");
    EXPECT_EQ(track(12), wave + "OPENING.wav");
    EXPECT_EQ(track(13), wave + "ENDING.wav");
    EXPECT_EQ(track(14), wave + "STARTb.wav");
    // The game object's play mode is strategic until its start-up reads one.
    for (int other : {0, 15, -1, 99}) EXPECT_EQ(track(other), wave + "START_STRATEGY.wav") << other;
}

TEST_F(MusicTrack, CountryTracksPlayEachCountrysAnthemOrCustomMusicFromTheProgramFolder)
{
    game->customBgmNames() = {"march.wav", "hymn.mid"};
    // Values below 50 index the anthem list, and those from 50 on index the custom names. Thus 1
    // gives red, 7 runs past the three anthems to green, 51 gives the second custom name and 52 is
    // one too many.
    const int choices[8] = {1, 0, 2, 7, 50, 51, 52, 2};
    // Track n belongs to country n - 1, so countries 0 to 7 serve tracks 1 to 8.
    for (int c = 0; c < 8; ++c) game->country(c).anthem = static_cast<uint8_t>(choices[c]);
    // The list spells it "Red.wav", but the path comes back in lower case.
    EXPECT_EQ(track(1), folder_ + "red.wav");
    EXPECT_EQ(track(2), folder_ + "blue.wav");
    EXPECT_EQ(track(3), folder_ + "green.wav");
    // An anthem beyond the list gives its last one.
    EXPECT_EQ(track(4), folder_ + "green.wav");
    EXPECT_EQ(track(5), folder_ + "march.wav");
    EXPECT_EQ(track(6), folder_ + "hymn.mid");
    // A custom choice the list does not hold has no file: nothing plays.
    EXPECT_EQ(track(7), "");
    EXPECT_EQ(track(8), folder_ + "green.wav");
}

TEST_F(MusicTrack, CustomNamesThatLeaveTheProgramFolderPlayNothing)
{
    // Names come from scenario and saved-game files.
    const std::vector<std::string> refused = {"bgm\\march.wav", "bgm/march.wav", "..\\march.wav", "..",
                                              "a..b.wav", "C:march.wav", "C:\\music\\march.wav",
                                              "\\\\server\\share\\march.wav", "\\march.wav", ""};
    std::vector<std::string> names = refused;
    // A double-byte name whose trail byte is the backslash's code is a plain name.
    const std::string table = "\x95\x5C.wav";  // 表.wav in Shift-JIS
    // The accepted name goes last, so each refused name keeps the same position in both lists and
    // choice 50 + n still points at it.
    names.push_back(table);
    game->customBgmNames() = names;
    for (size_t n = 0; n < refused.size(); ++n) {
        game->country(0).anthem = static_cast<uint8_t>(50 + n);
        EXPECT_EQ(track(1), "") << refused[n];
        // The name check is also asked directly, because an empty path alone does not tell why
        // nothing plays.
        EXPECT_FALSE(isPlainMusicFileName(refused[n])) << refused[n];
    }
    // Ten names are refused, so the accepted one is choice 60.
    game->country(0).anthem = static_cast<uint8_t>(50 + refused.size());
    EXPECT_EQ(track(1), folder_ + table);
}

TEST(MusicTrackWithoutGame, NoGameObjectGivesNoFile)
{
    ASSERT_EQ(theGame(), nullptr);
    std::string path = "left over";
    // Track 10 is a fixed piece that needs no country or list, so only the absent game can leave
    // it without a file.
    musicFileForTrack(10, path);
    EXPECT_EQ(path, "");
}

TEST(MusicTrackByPlayMode, TheStartMusicIsThePlayModesOwn)
{
    std::string program = programPath();
    // Cuts the file name off and keeps the last backslash.
    program.resize(program.find_last_of('\\') + 1);
    // Indexed by the play mode's value, so the order must follow the enumeration.
    const char* expected[] = {"START_SIMPLE.wav", "START_NORMAL.wav", "START_STRATEGY.wav"};
    for (int mode : {PlaySimple, PlayNormal, PlayStrategic}) {
        SCOPED_TRACE(mode);
        DeleteFileA(profilePath().c_str());
        // The mode has to be stored before init reads it; a game that was not started up stays
        // strategic.
        ktCProfile(kEnvironmentSection, "SimpleMode").writeInt(mode);
        setDataFolderOverride(program);
        {
            // The inner block ends the game before the folder override is undone, and each mode
            // gets a fresh one.
            ScopedTestGame game;
            game->init({});
            ASSERT_EQ(game->playMode(), mode);
            std::string path;
            musicFileForTrack(0, path);
            EXPECT_EQ(path, program + "zqwave\\" + expected[mode]);
        }
        setDataFolderOverride("");
    }
    // Removes the stored mode so that it does not carry over into later tests.
    DeleteFileA(profilePath().c_str());
}
