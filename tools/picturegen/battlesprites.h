// The pictures of the battle animation: backgrounds, the frame of an unseen
// side, weapon and effect sheets (battle folder) and one unit sheet for each
// record of the battle-animation data (unit folder).
#pragma once

#include <string>

void writeBattleSprites(const std::string& battleFolder, const std::string& unitFolder, const std::string& unitData);
