/*
 * Reads the anthem list into two parallel lists, names and wave files, which are replaced together
 * so that one index serves both. A line without exactly two fields is skipped.
 */
#include "game/data/anthemlist.h"

#include "framework/file.h"
#include "game/data/datapath.h"
#include "game/data/sjistext.h"
#include "game/data/linereader.h"

void VNQCAnthemList::load()
{
    loadFile(dataPath("anthem.lst", DataFolderProgram));
}

void VNQCAnthemList::loadFile(const std::string& path)
{
    std::vector<std::string> names, waves;
    if (fileExists(path)) {
        forEachTextLine(path, [&](char* line) {
            VNQCFieldList fields(line);
            if (fields.count() != 2)
                return;
            std::string wave = fields.text(1);
            toLowerAscii(wave.data());
            names.push_back(fields.text(0));
            waves.push_back(wave);
        });
    }
    names_ = std::move(names);
    waves_ = std::move(waves);
}

std::string VNQCAnthemList::anthemWave(int n) const
{
    if (waves_.empty())
        return "Japan1.wav";
    // A negative n becomes a huge index and so takes the last entry: with 3 waves, -1 and 7 both
    // give waves_[2].
    std::size_t i = static_cast<unsigned>(n);
    return i < waves_.size() ? waves_[i] : waves_.back();
}
