// Music and sound effects of the game: DirectMusic, which under Wine takes
// every call and plays nothing, hands over to DirectSound and MCI as soon as
// a started sound stays silent.
#include "framework/settings.h"
#include "framework/sound.h"
#include "game/data/datapath.h"
#include "game/data/settingkeys.h"
#include "game/shell/gamesound.h"
#include "game/shell/musicplayer.h"
#include "tests/shell/testgame.h"
#include "tests/support/childtest.h"
#include "tests/support/host.h"
#include "tests/support/msgbox.h"
#include "tests/support/tempdir.h"
#include "tests/support/wavewriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The value works in reverse to the key's name: useDirectMusic writes 0 to allow DirectMusic and 1
// to keep it away. The tests that write nothing get DirectMusic, so a missing key counts as
// allowed.
constexpr const char* kCreateDirectMusic = "CreateDirectMusic";

// A data folder of our own with every effect, the fanfare and two music
// pieces; the settings file starts empty.
class GameSoundTest : public testing::Test {
protected:
    // Runs after the members are built and before a test makes its VNQCGameSound. The waves have
    // to be on disk by then, because setUp() loads the effects.
    void SetUp() override
    {
        DeleteFileA(profilePath().c_str());
        // The closing backslash is needed: paths are made by plain joining, as in folder_ +
        // "hymn.mid".
        folder_ = dir_.path() + "\\";
        setDataFolderOverride(folder_);
        CreateDirectoryA((folder_ + "zqwave").c_str(), nullptr);
        // Music and fanfare lie outside this range. effectFileName gives null for them, and
        // writeWave would build a string from that null.
        for (int slot = SoundGeneralFirst; slot < kSoundSlotCount; ++slot) writeWave(effectFileName(slot), 150);
        writeWave(kFanfareFile, 300);
        // The only two music files there are. A track with any other file, such as 12, serves as
        // the missing-file case.
        writeWave("VICTORY.wav", 800);
        writeWave("DEFEAT.wav", 800);
    }
    void TearDown() override
    {
        // The settings file goes as well, so that a DirectMusic switch written by one test does
        // not reach the next.
        setDataFolderOverride("");
        DeleteFileA(profilePath().c_str());
    }

    void writeWave(const char* name, int milliseconds)
    {
        dir_.write(std::string("zqwave\\") + name, waveImage(1, 22050, 16, milliseconds));
    }
    // Call it before the sound's setUp(), which is where a missing effect is noticed.
    void removeWave(const char* name) { DeleteFileA((folder_ + "zqwave\\" + name).c_str()); }
    void useDirectMusic(bool allowed) { ktCProfile(kEnvironmentSection, kCreateDirectMusic).writeInt(allowed ? 0 : 1); }

    // Members are destroyed in reverse order, so the folder outlives the game, the owner window
    // and the box interceptor. The sound objects are locals of the tests and are gone before any
    // of these.
    TempDir dir_;
    std::string folder_;
    ScopedTestGame game_;
    TestHostWindow owner_;
    MessageBoxInterceptor boxes_;
};

// Track numbers of the fixed pieces: 10 plays VICTORY.wav and 11 DEFEAT.wav. Low numbers are the
// countries' pieces, track 1 for country 0 and track 2 for country 1.
constexpr int kVictoryTrack = 10;
constexpr int kDefeatTrack = 11;

}  // namespace

// The whole handover happens inside one playBgmTrack call: the segment starts, its silence is
// noticed, DirectSound takes over, the effects are loaded again and the requested track plays. The
// caller needs no second call.
TEST_F(GameSoundTest, DirectMusicThatPlaysNothingHandsTheMusicToDirectSound)
{
    VNQCGameSound sound(owner_.hwnd);
    sound.setUp();
    // Wine's DirectMusic takes the set-up and every effect.
    ASSERT_EQ(sound.backend(), VNQCGameSound::DirectMusic);
    // One segment for each effect slot. Music and fanfare are not loaded by the set-up.
    EXPECT_EQ(sound.musicPlayer()->segmentCount(), kSoundSlotCount - SoundGeneralFirst);
    EXPECT_EQ(sound.musicPlayer()->audioPathCount(), 2);

    sound.playBgmTrack(kVictoryTrack, true);
    // The segment it started stayed silent: DirectSound plays the music now.
    ASSERT_EQ(sound.backend(), VNQCGameSound::DirectSound);
    // The handover removes the player, so a pointer from musicPlayer() must not be kept across a
    // call that starts a sound.
    EXPECT_EQ(sound.musicPlayer(), nullptr);
    EXPECT_EQ(sound.currentTrack(), kVictoryTrack);
    EXPECT_EQ(sound.bgmFile(), folder_ + "zqwave\\VICTORY.wav");
    EXPECT_TRUE(sound.isSoundPlaying(SoundBgm));
    // find() gives a negative number for a slot that is not loaded. The effects were loaded as
    // DirectMusic segments and must all be present again in the new back end.
    for (int slot = SoundGeneralFirst; slot < kSoundSlotCount; ++slot)
        EXPECT_GE(sound.soundManager()->find(slot), 0) << slot;
    EXPECT_TRUE(sound.isAvailable());
    EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(GameSoundTest, AnEffectThatDirectMusicPlaysSilentlyAlsoHandsOver)
{
    // With music on, playBgmTrack would cause the handover itself and the effect would never be
    // the one to reveal the silence.
    game_->options().set(OptPlayBGM, 0);
    VNQCGameSound sound(owner_.hwnd);
    sound.setUp();
    ASSERT_EQ(sound.backend(), VNQCGameSound::DirectMusic);
    // Music off: no segment starts, DirectMusic stays.
    sound.playBgmTrack(kVictoryTrack, true);
    EXPECT_EQ(sound.backend(), VNQCGameSound::DirectMusic);
    // An effect of a slot without a segment starts nothing and decides nothing.
    sound.playSound(kSoundSlotCount);
    EXPECT_EQ(sound.backend(), VNQCGameSound::DirectMusic);
    // The first call here that really starts a segment, so the silence shows now and the back end
    // changes before the call returns.
    sound.playSound(SoundButton);
    ASSERT_EQ(sound.backend(), VNQCGameSound::DirectSound);
    EXPECT_GE(sound.soundManager()->find(SoundButton), 0);
    EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(GameSoundTest, WithDirectMusicSwitchedOffDirectSoundPlaysLoopedMusicAndStopsIt)
{
    useDirectMusic(false);
    VNQCGameSound sound(owner_.hwnd);
    sound.setUp();
    ASSERT_EQ(sound.backend(), VNQCGameSound::DirectSound);
    sound.playBgmTrack(kDefeatTrack, true);
    EXPECT_TRUE(sound.isSoundPlaying(SoundBgm));
    EXPECT_EQ(sound.currentTrack(), kDefeatTrack);
    sound.stopMusic();
    EXPECT_FALSE(sound.isSoundPlaying(SoundBgm));
    // Stopped, not unloaded: the same file starts again.
    EXPECT_GE(sound.soundManager()->find(SoundBgm), 0);
    // Takes no track: it plays the file that the last playBgmTrack settled on, here DEFEAT.wav.
    sound.playBgmFile();
    EXPECT_TRUE(sound.isSoundPlaying(SoundBgm));
    EXPECT_TRUE(boxes_.boxes().empty());
}

// Differs from stopMusic(), which leaves the music loaded: here the old music is unloaded too, so
// find() turns negative, while currentTrack() still names the piece that last started.
TEST_F(GameSoundTest, MusicOffOrAMissingFileStopsTheOldMusicAndKeepsTheTrack)
{
    useDirectMusic(false);
    VNQCGameSound sound(owner_.hwnd);
    sound.setUp();
    struct Case {
        const char* what;
        bool musicOn;
        int track;
    };
    // Each case has one cause only: track 11 has its file but music is off, and track 12 has music
    // on but no file in the folder.
    const Case cases[] = {{"music off", false, kDefeatTrack}, {"file missing", true, 12 /* OPENING.wav */}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case leaves music off. Without this the victory piece of the second round
        // would not start.
        game_->options().set(OptPlayBGM, 1);
        sound.playBgmTrack(kVictoryTrack, true);
        ASSERT_TRUE(sound.isSoundPlaying(SoundBgm));
        game_->options().set(OptPlayBGM, c.musicOn ? 1 : 0);
        sound.playBgmTrack(c.track, true);
        EXPECT_FALSE(sound.isSoundPlaying(SoundBgm));
        EXPECT_LT(sound.soundManager()->find(SoundBgm), 0);
        // Still 10, neither the 11 nor the 12 that was asked for.
        EXPECT_EQ(sound.currentTrack(), kVictoryTrack);
    }
    EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(GameSoundTest, MidiMusicThatMciCannotPlayIsSilentAndTheGameGoesOn)
{
    useDirectMusic(false);
    // Custom pieces of countries 0 and 1: MIDI files for the MCI sequencer,
    // the second one not a MIDI file at all, so that opening it fails.
    const unsigned char midi[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                                  'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};
    dir_.write("hymn.mid", std::vector<uint8_t>(midi, midi + sizeof midi));
    dir_.write("broken.mid", std::vector<uint8_t>(40, 0x5A));
    // The way from track to file: track 1 belongs to country 0, its anthem 50 means the first
    // custom name, so hymn.mid plays. Track 2 leads through country 1 and anthem 51 to broken.mid.
    // Custom pieces lie in the data folder itself, not in zqwave.
    game_->customBgmNames() = {"hymn.mid", "broken.mid"};
    game_->country(0).anthem = 50;
    game_->country(1).anthem = 51;
    VNQCGameSound sound(owner_.hwnd);
    sound.setUp();
    ASSERT_EQ(sound.backend(), VNQCGameSound::DirectSound);
    sound.playBgmTrack(1, true);
    EXPECT_EQ(sound.bgmFile(), folder_ + "hymn.mid");
    // A MIDI file that exists is taken as the current track even when nothing is heard, whereas a
    // missing file leaves the old track in place.
    EXPECT_EQ(sound.currentTrack(), 1);
    EXPECT_FALSE(sound.isSoundPlaying(SoundBgm));
    sound.playBgmTrack(2, true);
    EXPECT_EQ(sound.bgmFile(), folder_ + "broken.mid");
    // A failed opening must leave no MIDI open behind it.
    EXPECT_FALSE(sound.isMidiOpen());
    EXPECT_FALSE(sound.isSoundPlaying(SoundBgm));
    EXPECT_TRUE(boxes_.boxes().empty());
    // The sound goes on working.
    sound.playBgmTrack(kVictoryTrack, true);
    EXPECT_FALSE(sound.isMidiOpen());
    EXPECT_TRUE(sound.isSoundPlaying(SoundBgm));
}

TEST_F(GameSoundTest, AMusicFileThatIsNoWaveIsNamedInItsBoxAndTheSoundGoesOn)
{
    useDirectMusic(false);
    // Replaces the good file from SetUp. It starts like a RIFF file but ends after eleven bytes,
    // in the middle of the WAVE tag, so it is found but cannot be read.
    dir_.write("zqwave\\VICTORY.wav", std::vector<uint8_t>{'R', 'I', 'F', 'F', 9, 0, 0, 0, 'W', 'A', 'V'});
    VNQCGameSound sound(owner_.hwnd);
    sound.setUp();
    ASSERT_EQ(sound.backend(), VNQCGameSound::DirectSound);
    sound.playBgmTrack(kVictoryTrack, true);
    EXPECT_FALSE(sound.isSoundPlaying(SoundBgm));
    // An ASSERT, because the next line indexes the list and an empty one would be read out of
    // range.
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_NE(boxes_.boxes()[0].caption.find("VICTORY.wav"), std::string::npos) << boxes_.boxes()[0].caption;
    sound.playBgmTrack(kDefeatTrack, true);
    EXPECT_TRUE(sound.isSoundPlaying(SoundBgm));
    EXPECT_EQ(sound.backend(), VNQCGameSound::DirectSound);
}

TEST_F(GameSoundTest, AMissingEffectSilencesOnlyItWithDirectMusicButAllSoundWithDirectSound)
{
    removeWave("exp1.wav");
    {
        // In a scope of its own, so that this sound is gone before the second one is set up with
        // DirectMusic switched off.
        VNQCGameSound sound(owner_.hwnd);
        sound.setUp();
        EXPECT_EQ(sound.backend(), VNQCGameSound::DirectMusic);
        // One less than the full set: the slot without its file is skipped and the others are
        // loaded.
        EXPECT_EQ(sound.musicPlayer()->segmentCount(), kSoundSlotCount - SoundGeneralFirst - 1);
        EXPECT_TRUE(boxes_.boxes().empty());
    }
    useDirectMusic(false);
    VNQCGameSound sound(owner_.hwnd);
    sound.setUp();
    EXPECT_EQ(sound.backend(), VNQCGameSound::NoSound);
    EXPECT_FALSE(sound.isAvailable());
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_NE(boxes_.boxes()[0].caption.find("exp1.wav"), std::string::npos) << boxes_.boxes()[0].caption;
    EXPECT_EQ(boxes_.boxes()[0].owner, owner_.hwnd);
    // Without a back end every operation does nothing.
    sound.playBgmTrack(kVictoryTrack, true);
    sound.playSound(SoundButton);
    sound.startFanfare();
    EXPECT_FALSE(sound.isSoundPlaying(SoundBgm));
    // Without a back end the track is not even remembered: 0, not the 10 asked for.
    EXPECT_EQ(sound.currentTrack(), 0);
}

// Unlike a missing exp1.wav, which costs DirectMusic one segment, a missing exp0.wav makes it give
// way. DirectSound then fails on the same file, and the single box shows that the first refusal is
// not reported.
TEST_F(GameSoundTest, AMissingFirstEffectKeepsDirectMusicAwayAndDirectSoundReportsIt)
{
    removeWave("exp0.wav");
    VNQCGameSound sound(owner_.hwnd);
    sound.setUp();
    EXPECT_EQ(sound.backend(), VNQCGameSound::NoSound);
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_NE(boxes_.boxes()[0].caption.find("exp0.wav"), std::string::npos);
}

TEST_F(GameSoundTest, TheFanfareStopsTheMusicEvenWithEffectsOffAndItsEndStartsTheMusicAgain)
{
    useDirectMusic(false);
    VNQCGameSound sound(owner_.hwnd);
    sound.setUp();
    // The music must stop and come back in both rounds. Only the loading of the fanfare depends on
    // the effects option.
    for (bool effectsOn : {false, true}) {
        SCOPED_TRACE(effectsOn);
        game_->options().set(OptPlaySE, effectsOn ? 1 : 0);
        sound.playBgmTrack(kVictoryTrack, true);
        ASSERT_TRUE(sound.isSoundPlaying(SoundBgm));
        sound.startFanfare();
        EXPECT_FALSE(sound.isSoundPlaying(SoundBgm));
        EXPECT_EQ(sound.soundManager()->find(SoundFanfare) >= 0, effectsOn);
        // Needed even when no fanfare was loaded, since it is this call that starts the music
        // again.
        sound.endFanfare();
        EXPECT_LT(sound.soundManager()->find(SoundFanfare), 0);
        EXPECT_TRUE(sound.isSoundPlaying(SoundBgm));
    }
}

TEST_F(GameSoundTest, MusicAndEffectsTakeTheirVolumesAndTheFanfareKeepsItsOwn)
{
    useDirectMusic(false);
    // Two different values, set before setUp() because the effects take theirs while loading. A
    // mix-up of the two options would show as -500 in an effect slot.
    game_->options().set(OptWaveVolume, -500);
    game_->options().set(OptSeVolume, -800);
    VNQCGameSound sound(owner_.hwnd);
    sound.setUp();
    ktCSound* manager = sound.soundManager();
    ASSERT_NE(manager, nullptr);
    for (int slot = SoundGeneralFirst; slot < kSoundSlotCount; ++slot) EXPECT_EQ(manager->volume(slot), -800) << slot;
    sound.playBgmTrack(kVictoryTrack, true);
    EXPECT_EQ(manager->volume(SoundBgm), -500);
    sound.startFanfare();
    // The fanfare starts with the effects' volume of that moment, not with the music's.
    EXPECT_EQ(manager->volume(SoundFanfare), -800);
    // The effects' volume leaves the fanfare as it started.
    sound.setSoundVolume(-300);
    for (int slot = SoundGeneralFirst; slot < kSoundSlotCount; ++slot) EXPECT_EQ(manager->volume(slot), -300) << slot;
    EXPECT_EQ(manager->volume(SoundFanfare), -800);
    // Changes only the loaded music. The option keeps its -500, which reapplyBgmVolume() brings
    // back below.
    sound.setBgmVolume(-100);
    EXPECT_EQ(manager->volume(SoundBgm), -100);
    // Re-applied from the setting, not from the last change.
    sound.reapplyBgmVolume();
    EXPECT_EQ(manager->volume(SoundBgm), -500);
}

TEST_F(GameSoundTest, TheFanfareThroughDirectMusicAlsoHandsOver)
{
    VNQCGameSound sound(owner_.hwnd);
    sound.setUp();
    ASSERT_EQ(sound.backend(), VNQCGameSound::DirectMusic);
    sound.startFanfare();
    ASSERT_EQ(sound.backend(), VNQCGameSound::DirectSound);
    // The fanfare that revealed the silence is not lost: it is loaded in the new back end by the
    // same call.
    EXPECT_GE(sound.soundManager()->find(SoundFanfare), 0);
}

TEST_F(GameSoundTest, TheQuitEndsTheMusicPlayerOnceItIsSilent)
{
    VNQCGameSound sound(owner_.hwnd);
    sound.setUp();
    ASSERT_NE(sound.musicPlayer(), nullptr);
    // Nothing has been played, so the player is silent already and the first call can end it.
    EXPECT_TRUE(sound.shutDownMusicPlayer());
    EXPECT_EQ(sound.musicPlayer(), nullptr);
    EXPECT_EQ(sound.backend(), VNQCGameSound::NoSound);
    // With no player left the answer is still true, so asking again does no harm.
    EXPECT_TRUE(sound.shutDownMusicPlayer());
}

// Started by the next test in a copy of this program on a Wine without any
// audio driver: neither DirectMusic nor DirectSound finds a device.
TEST_F(GameSoundTest, WithoutASoundDeviceEverySoundIsSilentAfterOneNotice)
{
    // In the ordinary run a sound device may exist, so the body runs only in the child process.
    if (!inChild("WithoutASoundDeviceEverySoundIsSilentAfterOneNotice")) GTEST_SKIP() << "runs in its own process";
    {
        // The performance takes no audio: the player is no player.
        VNQCMusicPlayer player;
        EXPECT_FALSE(player.init(owner_.hwnd));
        EXPECT_FALSE(player.isAnyPlaying());
    }
    VNQCGameSound sound(owner_.hwnd);
    sound.setUp();
    // DirectMusic refused, DirectSound told once and went silent.
    ASSERT_EQ(sound.backend(), VNQCGameSound::DirectSound);
    EXPECT_EQ(sound.musicPlayer(), nullptr);
    // The back end still reads DirectSound here, not NoSound as after a missing effect. Only the
    // manager's mode tells that it is mute.
    EXPECT_EQ(sound.soundManager()->mode(), ktCSound::Disabled);
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text, "DirectSoundの初期化に失敗しました\nサウンドデバイスは使用できません");
    // From here on each operation runs against the disabled manager. The box count at the end
    // proves that none of them adds a notice.
    sound.playBgmTrack(kVictoryTrack, true);
    sound.playSound(SoundButton);
    sound.playChime();
    sound.startFanfare();
    sound.endFanfare();
    sound.setBgmVolume(-500);
    sound.setSoundVolume(-500);
    sound.reapplyBgmVolume();
    EXPECT_FALSE(sound.isSoundPlaying(SoundBgm));
    EXPECT_FALSE(sound.isSoundPlaying(SoundChime));
    EXPECT_TRUE(sound.shutDownMusicPlayer());
    EXPECT_EQ(boxes_.boxes().size(), 1u);
}

TEST(GameSoundModes, WithoutASoundDeviceTheGameIsSilentAfterOneNotice)
{
    TempDir dir;
    // Has to be in place before the child starts, and stays a local so that it lasts until the
    // child has ended.
    WineSetting noDriver(kWineKeys + "Drivers", "Audio", "");
    ASSERT_TRUE(noDriver.isSet());
    // The test's name stands in its TEST_F line, in its inChild call and here, so a renaming has
    // to change all three. The child must end with 0 within 60000 ms.
    EXPECT_EQ(runChildTest(dir, "vnq_game_without_sound.exe", "GameSoundTest",
                           "WithoutASoundDeviceEverySoundIsSilentAfterOneNotice", 60000),
              0u);
}

TEST(SoundPoll, TheWaitEndsWhenDoneOrAfterItsStepsAndNeverBefore)
{
    int calls = 0;
    EXPECT_FALSE(pollBounded([&] { ++calls; return false; }, 5, 0));
    // Five steps give six calls: one check at once and one after each step.
    EXPECT_EQ(calls, 6);
    calls = 0;
    EXPECT_TRUE(pollBounded([&] { return ++calls == 3; }, 30, 0));
    // Stops at the third call, the first that says done, although 30 steps were allowed.
    EXPECT_EQ(calls, 3);
}

TEST(SoundSlots, EveryEffectSlotHasItsFile)
{
    EXPECT_EQ(effectFileName(SoundBgm), nullptr);
    EXPECT_EQ(effectFileName(SoundFanfare), nullptr);
    EXPECT_STREQ(effectFileName(2), "dsse00.wav");
    // The number in the name is the slot less 2, from slot 2 with 00 to slot 11 with 09.
    EXPECT_STREQ(effectFileName(11), "dsse09.wav");
    EXPECT_STREQ(effectFileName(SoundBombing), "exp0.wav");
    EXPECT_STREQ(effectFileName(SoundButton), "button.wav");
    EXPECT_STREQ(effectFileName(SoundChime), "chime00.wav");
    EXPECT_STREQ(effectFileName(SoundLevelDown), "Lvdown.wav");
    // One past the last slot gives null instead of reading beyond the table.
    EXPECT_EQ(effectFileName(kSoundSlotCount), nullptr);
}

TEST(MusicPlayer, MidiNamesEndInDotMidInAnyCaseAfterMoreThanFourCharacters)
{
    struct Case {
        const char* name;
        bool midi;
    };
    // The name alone has four characters in ".mid", one too few, while "a.mid" has five. The last
    // four of "a.midi" are "midi", without the dot.
    const Case cases[] = {{"a.mid", true}, {"HYMN.MID", true}, {"x.MiD", true}, {".mid", false},
                          {"a.midi", false}, {"a.wav", false}, {"amid", false}, {"", false}};
    for (const Case& c : cases) EXPECT_EQ(VNQCMusicPlayer::isMidiFileName(c.name), c.midi) << c.name;
}

TEST(MusicPlayer, SegmentsShareIdsAndTheFirstOneAnswers)
{
    TempDir dir;
    std::string wave = dir.write("tone.wav", waveImage(1, 22050, 16, 100));
    MessageBoxInterceptor boxes;
    VNQCMusicPlayer player;
    ASSERT_TRUE(player.init(nullptr));
    EXPECT_FALSE(player.isAnyPlaying());
    // Only the effects path is made, which is why playing on the music path fails further down.
    player.createAudioPath(SoundPathEffects);
    // A failed load adds nothing: the count of 2 below comes from the two good loads alone.
    EXPECT_FALSE(player.loadSegment(3, dir.file("missing.wav").c_str()));
    ASSERT_TRUE(player.loadSegment(3, wave.c_str()));
    ASSERT_TRUE(player.loadSegment(3, wave.c_str()));
    EXPECT_EQ(player.segmentCount(), 2);
    player.removeSegment(4);
    EXPECT_EQ(player.segmentCount(), 2);
    // True means that the segment was started, not that it can be heard. Noticing silence is left
    // to VNQCGameSound.
    EXPECT_TRUE(player.playOnce(SoundPathEffects, 3));
    // No such path, no such segment: nothing starts.
    EXPECT_FALSE(player.playOnce(SoundPathMusic, 3));
    EXPECT_FALSE(player.playLooped(SoundPathEffects, 4));
    // Takes away one segment per call, so an id loaded twice needs two removals: 2, then 1, then
    // 0.
    player.removeSegment(3);
    EXPECT_EQ(player.segmentCount(), 1);
    player.removeSegment(3);
    EXPECT_EQ(player.segmentCount(), 0);
    EXPECT_FALSE(player.isAnyPlaying());
    EXPECT_TRUE(boxes.boxes().empty());
}
