#include "game/shell/musictrack.h"

#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/sjistext.h"

#include <iterator>

namespace {

// Music choices from this number on name entries of the custom music list.
constexpr int kFirstCustomMusic = 50;

constexpr const char* kFixedPieces[] = {
    "minkan.wav", "VICTORY.wav", "DEFEAT.wav", "OPENING.wav", "ENDING.wav", "STARTb.wav",
};
constexpr int kFirstFixedTrack = 9;

const char* startMusic(int playMode)
{
    switch (playMode) {
    case PlaySimple: return "START_SIMPLE.wav";
    case PlayStrategic: return "START_STRATEGY.wav";
    default: return "START_NORMAL.wav";
    }
}

}  // namespace

bool isPlainMusicFileName(const std::string& name)
{
    if (name.empty() || name.find("..") != std::string::npos) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // The trail byte of a double-byte character may look like a backslash.
        if (isShiftJisLeadByte(c)) {
            ++i;
            continue;
        }
        if (c == '\\' || c == '/' || c == ':') return false;
    }
    return true;
}

namespace {

std::string countryMusic(VNQCGame& game, int country)
{
    int choice = game.country(country).anthem;
    if (choice < kFirstCustomMusic) return game.anthems().anthemWave(choice);
    const std::vector<std::string>& custom = game.customBgmNames();
    size_t entry = static_cast<size_t>(choice - kFirstCustomMusic);
    return entry < custom.size() ? custom[entry] : std::string();
}

}  // namespace

void musicFileForTrack(int track, std::string& path)
{
    path.clear();
    VNQCGame* game = theGame();
    if (!game) return;
    if (track >= 1 && track <= kCountryCount) {
        // Names come from scenario and saved-game files: only a plain file
        // name of the program folder is played.
        std::string name = countryMusic(*game, track - 1);
        if (isPlainMusicFileName(name)) makeDataPath(path, name.c_str(), DataFolderProgram);
        return;
    }
    int fixed = track - kFirstFixedTrack;
    const char* name = fixed >= 0 && fixed < static_cast<int>(std::size(kFixedPieces)) ? kFixedPieces[fixed]
                                                                                         : startMusic(game->playMode());
    makeDataPath(path, name, DataFolderWave);
}
