// The national anthems: "anthem.lst" in the program folder, one "name,wave
// file" a line.
#pragma once

#include <string>
#include <vector>

class VNQCAnthemList {
public:
    // VNQCGame::loadAnthemList; a missing file leaves the lists empty.
    void load();
    void loadFile(const std::string& path);

    // VNQCGame::anthemWave: the wave file of anthem n; n past the end (or
    // negative) gives the last one, an empty list "Japan1.wav".
    std::string anthemWave(int n) const;

    const std::vector<std::string>& names() const { return names_; }
    const std::vector<std::string>& waves() const { return waves_; }

private:
    std::vector<std::string> names_;
    std::vector<std::string> waves_;  // lower-cased
};
