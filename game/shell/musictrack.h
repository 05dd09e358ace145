// Which music file plays for a music track.
#pragma once

#include <string>

// Tracks 1-8: the music of countries 0-7; 9-14 the fixed pieces; any other
// track (0 among them) the start music of the play mode. path is left empty
// when the track has no file (no game object, or a custom music choice that
// the list does not hold), so nothing plays.
void musicFileForTrack(int track, std::string& path);

// A music name that stays in its folder: not empty, no path separator, no
// drive, no "..".
bool isPlainMusicFileName(const std::string& name);
