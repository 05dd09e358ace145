// Line by line over a whole text data file (lines of at most 1,024 bytes,
// as the text reader hands them out).
#pragma once

#include <string>

#include "game/data/textreader.h"

// Calls take(line) for every line of the file at path; read failures throw
// the framework's file error.
template <typename Take>
void forEachTextLine(const std::string& path, Take&& take)
{
    VNQCTextReader reader;
    reader.load(path);
    char line[1024];
    while (!reader.atEnd()) {
        reader.readLine(line, sizeof line);
        take(line);
    }
}
