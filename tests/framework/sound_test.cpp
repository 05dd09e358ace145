// DirectSound buffers and the sound-effect manager in each of its modes.
#include "framework/directsound.h"
#include "framework/sound.h"

#include <gtest/gtest.h>

#include "framework/error.h"
#include "tests/framework/media_fixtures.h"
#include "tests/support/childtest.h"
#include "tests/support/errors.h"
#include "tests/support/msgbox.h"
#include "tests/support/pump.h"
#include "tests/support/tempdir.h"

namespace {

// A plain hidden top-level window for the cooperative level and as owner.
struct OwnerWindow {
    OwnerWindow() : hwnd(createPlainWindow("VNQ_SOUND_TEST", nullptr, WS_OVERLAPPEDWINDOW, {0, 0, 100, 100})) {}
    ~OwnerWindow() { DestroyWindow(hwnd); }
    HWND hwnd;
};

class SoundFiles : public ::testing::Test {
protected:
    // One channel of 16-bit samples at 22050 Hz takes 44100 bytes a second, which the play
    // positions below rely on.
    std::string tone(const char* name, int milliseconds)
    {
        return dir.write(name, waveImage(1, 22050, 16, milliseconds));
    }

    // The sound objects are locals of the test bodies and so are destroyed before these members.
    // The window then goes before the directory, as members are destroyed in reverse order.
    TempDir dir;
    OwnerWindow window;
};

using DirectSound = SoundFiles;
using SoundManager = SoundFiles;

// The status is a set of flags, so the playing bit is masked out. An id without a buffer has
// status 0 and counts as not playing.
bool playing(ktCDirectSound& sound, int id)
{
    return (sound.status(id) & DSBSTATUS_PLAYING) != 0;
}

}  // namespace

TEST_F(DirectSound, PlaysARegisteredWaveOnceToItsEnd)
{
    ktCDirectSound sound;
    sound.init(window.hwnd);
    sound.addWaveFile(1, tone("short.wav", 300).c_str());
    EXPECT_TRUE(SUCCEEDED(sound.play(1, ktCDirectSound::PlayOnce, 0)));
    EXPECT_TRUE(playing(sound, 1));
    EXPECT_EQ(sound.status(1) & DSBSTATUS_LOOPING, 0u);
    // The tone lasts 300 ms; the 3000 ms are only an upper limit for a slow machine.
    EXPECT_TRUE(pumpUntil([&] { return !playing(sound, 1); }, 3000));
}

TEST_F(DirectSound, RestartBeginsAtTheStartAndPlayOnceResumes)
{
    ktCDirectSound sound;
    sound.init(window.hwnd);
    sound.addWaveFile(1, tone("long.wav", 4000).c_str());
    ASSERT_TRUE(SUCCEEDED(sound.play(1, ktCDirectSound::Loop, 0)));
    EXPECT_NE(sound.status(1) & DSBSTATUS_LOOPING, 0u);
    Sleep(200);
    sound.play(1, ktCDirectSound::Stop, 0);
    EXPECT_FALSE(playing(sound, 1));
    long stoppedAt = sound.playPosition(1);
    // Positions are in bytes. 200 ms of this tone are about 8820 bytes, so 4000 leaves room for a
    // late start, and at 176400 bytes in all the loop has not wrapped round.
    ASSERT_GT(stoppedAt, 4000);

    sound.play(1, ktCDirectSound::PlayOnce, 0);
    // PlayOnce leaves the position alone and carries on from where Stop left it.
    EXPECT_GE(sound.playPosition(1), stoppedAt);
    EXPECT_TRUE(playing(sound, 1));

    sound.play(1, ktCDirectSound::Restart, 0);
    // The sound is already running again when the position is read, so it is compared with half
    // the old position and not with zero.
    EXPECT_LT(sound.playPosition(1), stoppedAt / 2);
    EXPECT_TRUE(playing(sound, 1));
}

TEST_F(DirectSound, SameIdFindsTheFirstBufferAndVolumeMinusOneReachesAll)
{
    ktCDirectSound sound;
    sound.init(window.hwnd);
    sound.addWaveFile(5, tone("a.wav", 3000).c_str());
    sound.addWaveFile(5, tone("b.wav", 3000).c_str());
    sound.addWaveFile(6, tone("c.wav", 3000).c_str());
    // An id of -1 addresses every buffer. Volumes are in hundredths of a decibel, so -1000 is 10
    // dB down.
    sound.setVolume(-1, -1000);
    EXPECT_EQ(sound.volume(5), -1000);
    EXPECT_EQ(sound.volume(6), -1000);
    sound.setVolume(6, -2500);
    EXPECT_EQ(sound.volume(6), -2500);
    EXPECT_EQ(sound.volume(5), -1000);

    sound.play(5, ktCDirectSound::Loop, 0);
    EXPECT_TRUE(playing(sound, 5));
    // Removing id 5 takes the first buffer, the playing one; the second
    // never played.
    sound.remove(5);
    EXPECT_FALSE(playing(sound, 5));
    // This is now the second buffer, which lookups by id could not reach before. Its volume shows
    // that -1 went to all buffers and not just to the first of each id.
    EXPECT_EQ(sound.volume(5), -1000);
    sound.remove(5);
    // DSBVOLUME_MAX is 0 and real volumes lie at or below it, so 1 can only mean that the id is
    // unknown.
    EXPECT_EQ(sound.volume(5), DSBVOLUME_MAX + 1);
    EXPECT_EQ(sound.play(5, ktCDirectSound::PlayOnce, 0), -1);
    EXPECT_EQ(sound.status(5), 0u);
    EXPECT_EQ(sound.playPosition(5), -1);
}

TEST_F(DirectSound, BadWaveRegistersNothing)
{
    ktCDirectSound sound;
    sound.init(window.hwnd);
    std::vector<uint8_t> image = waveImage(1, 22050, 16, 100);
    // The format tag follows the 12-byte RIFF header and the 8-byte header of the format chunk,
    // hence offset 20.
    image[20] = 3;  // floating-point samples
    std::string file = dir.write("float.wav", image);
    EXPECT_EQ(errorOf<ktCFileError>([&] { sound.addWaveFile(1, file.c_str()); }).code, ktCFileError::Read);
    EXPECT_EQ(sound.play(1, ktCDirectSound::PlayOnce, 0), -1);
}

TEST_F(SoundManager, UsesDirectSoundWhenItStarts)
{
    // Must exist before the manager, whose constructor is what would raise a message box.
    MessageBoxInterceptor boxes;
    ktCSound sound(window.hwnd);
    EXPECT_TRUE(boxes.boxes().empty());
    ASSERT_EQ(sound.mode(), ktCSound::DirectSound);
    sound.add(tone("hit.wav", 2000).c_str(), 10);
    sound.add(tone("fire.wav", 2000).c_str(), 11);
    // find() gives the place in the list, in the order of adding: id 10 is at 0 and id 11 at 1.
    EXPECT_EQ(sound.find(11), 1);
    DWORD start = GetTickCount();
    EXPECT_EQ(sound.play(10, 1), DS_OK);
    // The tone lasts two seconds, so a play() that waited for its end would be far over this
    // limit.
    EXPECT_LT(GetTickCount() - start, 200u);
    EXPECT_TRUE(sound.isPlaying(10));
    EXPECT_FALSE(sound.isPlaying(11));
    sound.play(10, 0);
    EXPECT_FALSE(sound.isPlaying(10));
    sound.remove(10);
    EXPECT_EQ(sound.find(10), -1);
    // The list closes up after a removal: id 11 moves from 1 to 0, so an index kept from an
    // earlier find() is no longer valid.
    EXPECT_EQ(sound.find(11), 0);
    sound.releaseAll();
    EXPECT_EQ(sound.find(11), -1);
}

TEST_F(SoundManager, BadFileInDirectSoundModeRegistersNothing)
{
    ktCSound sound(window.hwnd);
    ASSERT_EQ(sound.mode(), ktCSound::DirectSound);
    // 30 bytes are fewer than the 44 of a plain wave header, so reading must fail.
    std::string file = dir.write("cut.wav", std::vector<uint8_t>(30, 0));
    EXPECT_EQ(errorOf<ktCFileError>([&] { sound.add(file.c_str(), 3); }).code, ktCFileError::Read);
    EXPECT_EQ(sound.find(3), -1);
}

TEST(SoundChild, WavePlayerWithoutTheLibrary)
{
    // Only useful in the process that WavePlayerWhenDsoundDllIsMissing starts, where the library
    // cannot be loaded; an ordinary run skips it.
    if (!inChild("WavePlayerWithoutTheLibrary")) GTEST_SKIP() << "runs in its own process";
    // Checks that the setting took hold. With the library present the rest would exercise the
    // wrong mode.
    ASSERT_EQ(LoadLibraryA("dsound.dll"), nullptr);
    TempDir dir;
    OwnerWindow window;
    MessageBoxInterceptor boxes;
    ktCSound sound(window.hwnd);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "DirectSoundでエラーが発生しました");
    EXPECT_EQ(boxes.boxes()[0].owner, window.hwnd);
    ASSERT_EQ(sound.mode(), ktCSound::WavePlayer);

    sound.add(dir.write("alarm.wav", waveImage(1, 22050, 16, 3000)).c_str(), 4);
    EXPECT_EQ(sound.find(4), 0);
    // The wave player starts the sound and returns at once.
    DWORD start = GetTickCount();
    // Success is TRUE in this mode, where the DirectSound mode answers DS_OK, which is 0.
    EXPECT_EQ(sound.play(4, 1), TRUE);
    EXPECT_EQ(sound.play(4, 2), TRUE);
    EXPECT_LT(GetTickCount() - start, 500u);
    // The three-second sound was started just above, yet the answer is false: in this mode
    // isPlaying() does not report a running sound.
    EXPECT_FALSE(sound.isPlaying(4));
    EXPECT_EQ(sound.play(4, 0), TRUE);
    EXPECT_EQ(sound.play(99, 1), -1);
    sound.remove(4);
    EXPECT_EQ(sound.find(4), -1);
    EXPECT_EQ(sound.play(4, 1), -1);
    // Still the one box from the constructor; neither playing nor the unknown ids raised another.
    EXPECT_EQ(boxes.boxes().size(), 1u);
}

TEST(SoundChild, SilentWithoutASoundDevice)
{
    if (!inChild("SilentWithoutASoundDevice")) GTEST_SKIP() << "runs in its own process";
    TempDir dir;
    OwnerWindow window;
    MessageBoxInterceptor boxes;
    ktCSound sound(window.hwnd);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "DirectSoundの初期化に失敗しました\nサウンドデバイスは使用できません");
    ASSERT_EQ(sound.mode(), ktCSound::Disabled);

    sound.add(dir.write("boom.wav", waveImage(1, 22050, 16, 3000)).c_str(), 1);
    // Adding is accepted but registers nothing while the manager is disabled.
    EXPECT_EQ(sound.find(1), -1);
    DWORD start = GetTickCount();
    // Disabled mode answers 0 even though id 1 is not registered; the wave player answers -1 for
    // an unknown id.
    EXPECT_EQ(sound.play(1, 1), 0);
    EXPECT_EQ(sound.play(1, 2), 0);
    EXPECT_LT(GetTickCount() - start, 100u);
    EXPECT_FALSE(sound.isPlaying(1));
    // Callers need not ask for the mode first: these calls have to pass quietly without a device.
    sound.setVolume(-1, -500);
    sound.remove(1);
    sound.releaseAll();
    EXPECT_EQ(boxes.boxes().size(), 1u);
    // A later manager of the run (the battle scenes make their own) is as
    // silent and says nothing more.
    ktCSound later(window.hwnd);
    EXPECT_EQ(later.mode(), ktCSound::Disabled);
    EXPECT_EQ(later.play(1, 1), 0);
    EXPECT_EQ(boxes.boxes().size(), 1u);
}

TEST(SoundManagerModes, WavePlayerWhenDsoundDllIsMissing)
{
    // The DLL override is filed under the program's name, so the child gets a name of its own and
    // other programs keep their library.
    constexpr const char* program = "vnq_sound_without_dsound.exe";
    TempDir dir;
    // An empty load order: the program never finds the library.
    WineSetting override(kWineKeys + "AppDefaults\\" + program + "\\DllOverrides", "dsound", "");
    ASSERT_TRUE(override.isSet());
    // The child runs the one named test, and exit code 0 means it passed. The last argument limits
    // the run to 30 seconds.
    EXPECT_EQ(runChildTest(dir, program, "SoundChild", "WavePlayerWithoutTheLibrary", 30000), 0u);
}

TEST(SoundManagerModes, SilentWhenDirectSoundCannotStart)
{
    TempDir dir;
    // No audio driver: the library loads, DirectSound finds no device.
    WineSetting noDriver(kWineKeys + "Drivers", "Audio", "");
    // Unlike the DLL override, this key carries no program name, so it is not limited to the
    // child.
    ASSERT_TRUE(noDriver.isSet());
    EXPECT_EQ(runChildTest(dir, "vnq_sound_without_device.exe", "SoundChild", "SilentWithoutASoundDevice", 30000),
              0u);
}
