// DirectSound buffers and the sound-effect manager in each of its modes.
#include "framework/directsound.h"
#include "framework/sound.h"

#include <gtest/gtest.h>

#include "framework/error.h"
#include "tests/framework/media_fixtures.h"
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
    void TearDown() override { ktCDirectSound::setLibraryName(nullptr); }

    std::string tone(const char* name, int milliseconds)
    {
        return dir.write(name, waveImage(1, 22050, 16, milliseconds));
    }

    TempDir dir;
    OwnerWindow window;
};

using DirectSound = SoundFiles;
using SoundManager = SoundFiles;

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
    ASSERT_GT(stoppedAt, 4000);

    sound.play(1, ktCDirectSound::PlayOnce, 0);
    EXPECT_GE(sound.playPosition(1), stoppedAt);
    EXPECT_TRUE(playing(sound, 1));

    sound.play(1, ktCDirectSound::Restart, 0);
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
    EXPECT_EQ(sound.volume(5), -1000);
    sound.remove(5);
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
    image[20] = 3;  // floating-point samples
    std::string file = dir.write("float.wav", image);
    EXPECT_EQ(errorOf<ktCFileError>([&] { sound.addWaveFile(1, file.c_str()); }).code, ktCFileError::Read);
    EXPECT_EQ(sound.play(1, ktCDirectSound::PlayOnce, 0), -1);
}

TEST_F(SoundManager, UsesDirectSoundWhenItStarts)
{
    MessageBoxInterceptor boxes;
    ktCSound sound(window.hwnd);
    EXPECT_TRUE(boxes.boxes().empty());
    ASSERT_EQ(sound.mode(), ktCSound::DirectSound);
    sound.add(tone("hit.wav", 2000).c_str(), 10);
    sound.add(tone("fire.wav", 2000).c_str(), 11);
    EXPECT_EQ(sound.find(11), 1);
    DWORD start = GetTickCount();
    EXPECT_EQ(sound.play(10, 1), DS_OK);
    EXPECT_LT(GetTickCount() - start, 200u);
    EXPECT_TRUE(sound.isPlaying(10));
    EXPECT_FALSE(sound.isPlaying(11));
    sound.play(10, 0);
    EXPECT_FALSE(sound.isPlaying(10));
    sound.remove(10);
    EXPECT_EQ(sound.find(10), -1);
    EXPECT_EQ(sound.find(11), 0);
    sound.releaseAll();
    EXPECT_EQ(sound.find(11), -1);
}

TEST_F(SoundManager, BadFileInDirectSoundModeRegistersNothing)
{
    ktCSound sound(window.hwnd);
    ASSERT_EQ(sound.mode(), ktCSound::DirectSound);
    std::string file = dir.write("cut.wav", std::vector<uint8_t>(30, 0));
    EXPECT_EQ(errorOf<ktCFileError>([&] { sound.add(file.c_str(), 3); }).code, ktCFileError::Read);
    EXPECT_EQ(sound.find(3), -1);
}

TEST_F(SoundManager, FallsBackToTheWavePlayerWithoutTheLibrary)
{
    ktCDirectSound::setLibraryName("vnq_absent_sound_library.dll");
    MessageBoxInterceptor boxes;
    ktCSound sound(window.hwnd);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "DirectSoundでエラーが発生しました");
    EXPECT_EQ(boxes.boxes()[0].owner, window.hwnd);
    ASSERT_EQ(sound.mode(), ktCSound::WavePlayer);

    sound.add(tone("alarm.wav", 3000).c_str(), 4);
    EXPECT_EQ(sound.find(4), 0);
    // The wave player starts the sound and returns at once.
    DWORD start = GetTickCount();
    EXPECT_EQ(sound.play(4, 1), TRUE);
    EXPECT_EQ(sound.play(4, 2), TRUE);
    EXPECT_LT(GetTickCount() - start, 500u);
    EXPECT_FALSE(sound.isPlaying(4));
    EXPECT_EQ(sound.play(4, 0), TRUE);
    EXPECT_EQ(sound.play(99, 1), -1);
    sound.remove(4);
    EXPECT_EQ(sound.find(4), -1);
    EXPECT_EQ(sound.play(4, 1), -1);
    EXPECT_EQ(boxes.boxes().size(), 1u);
}

TEST_F(SoundManager, FallsSilentWhenDirectSoundCannotStart)
{
    // A library without DirectSoundCreate: DirectSound cannot be created.
    ktCDirectSound::setLibraryName("kernel32.dll");
    MessageBoxInterceptor boxes;
    ktCSound sound(window.hwnd);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "DirectSoundの初期化に失敗しました\nサウンドデバイスは使用できません");
    ASSERT_EQ(sound.mode(), ktCSound::Disabled);

    sound.add(tone("boom.wav", 3000).c_str(), 1);
    EXPECT_EQ(sound.find(1), -1);
    DWORD start = GetTickCount();
    EXPECT_EQ(sound.play(1, 1), 0);
    EXPECT_EQ(sound.play(1, 2), 0);
    EXPECT_LT(GetTickCount() - start, 100u);
    EXPECT_FALSE(sound.isPlaying(1));
    sound.setVolume(-1, -500);
    sound.remove(1);
    sound.releaseAll();
    EXPECT_EQ(boxes.boxes().size(), 1u);
}

// The program as it runs on a machine without "dsound.dll": a copy of the
// test program, under a name of its own, runs with the library switched off
// by Wine's per-program DLL override, and reports the manager's mode by its
// test result.
namespace {

constexpr const char* kChildVariable = "VNQ_SOUND_WITHOUT_DSOUND";
constexpr const char* kChildProgram = "vnq_sound_without_dsound.exe";

bool disableDsoundFor(const char* program)
{
    std::string key = std::string("Software\\Wine\\AppDefaults\\") + program + "\\DllOverrides";
    HKEY handle = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr) !=
        ERROR_SUCCESS)
        return false;
    // An empty load order: the library is never loaded.
    LONG result = RegSetValueExA(handle, "dsound", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1);
    RegCloseKey(handle);
    return result == ERROR_SUCCESS;
}

DWORD runChildWithoutDsound(const TempDir& dir, DWORD timeoutMs)
{
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string program = dir.file(kChildProgram);
    if (!CopyFileA(self, program.c_str(), FALSE) || !disableDsoundFor(kChildProgram)) return 0xffffffffu;
    std::string commandLine = "\"" + program + "\" --gtest_filter=SoundWithoutLibrary.ManagerUsesTheWavePlayer";
    SetEnvironmentVariableA(kChildVariable, "1");
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                  &startup, &process);
    SetEnvironmentVariableA(kChildVariable, nullptr);
    if (!started) return 0xfffffffeu;
    DWORD exitCode = 0xfffffffdu;
    if (WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &exitCode);
    } else {
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 5000);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    RegDeleteTreeA(HKEY_CURRENT_USER, (std::string("Software\\Wine\\AppDefaults\\") + kChildProgram).c_str());
    return exitCode;
}

}  // namespace

TEST(SoundWithoutLibrary, ManagerUsesTheWavePlayer)
{
    if (!GetEnvironmentVariableA(kChildVariable, nullptr, 0)) GTEST_SKIP() << "runs in the child only";
    ASSERT_EQ(LoadLibraryA("dsound.dll"), nullptr);
    TempDir dir;
    OwnerWindow window;
    MessageBoxInterceptor boxes;
    ktCSound sound(window.hwnd);
    ASSERT_EQ(sound.mode(), ktCSound::WavePlayer);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "DirectSoundでエラーが発生しました");
    sound.add(dir.write("tone.wav", waveImage(1, 22050, 16, 1000)).c_str(), 1);
    EXPECT_EQ(sound.play(1, 1), TRUE);
    EXPECT_EQ(sound.play(1, 0), TRUE);
}

TEST(SoundManagerOnAMachineWithoutDsound, FallsBackToTheWavePlayer)
{
    TempDir dir;
    EXPECT_EQ(runChildWithoutDsound(dir, 30000), 0u);
}
