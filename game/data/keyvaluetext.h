// The key-and-value text files that the game writes itself (rule slots and
// ratio presets): Shift-JIS lines "key=value" ending in CR LF.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// A line matches a key when it begins with the key followed directly by "=";
// keys are tried in order and the first match wins, so a key that is a
// prefix of another ("ZOC" of "ZOC攻撃武器必要") never takes the longer one's
// line. Answers the key's index and points value after the "=", or -1.
int matchKeyLine(const char* line, const std::vector<const char*>& keys, const char*& value);

// Reads every line of an existing file and hands each matching one to
// take(index, value); a missing file reads nothing. Answers whether the
// file existed. Read failures throw the framework's file error.
template <typename Take>
bool readKeyValueFile(const std::string& path, const std::vector<const char*>& keys, Take&& take);

// The Name, Date and Time texts that head both kinds of file.
struct KeyValueTitle {
    std::string* name;
    std::string* date;
    std::string* time;
    // Takes the value of key index 0-2 (Name, Date, Time); false for others.
    bool take(int index, const char* value) const;
};

// Collects the lines of a file to write.
class KeyValueText {
public:
    void text(const char* key, const std::string& value);
    void number(const char* key, int value);
    // The Name, Date and Time lines under keys 0-2.
    void title(const std::vector<const char*>& keys, const std::string& name, const std::string& date,
               const std::string& time);
    const std::string& contents() const { return contents_; }

private:
    std::string contents_;
};

// Shows the write failure of a file the user asked to save (owner: the
// window that asked).
void reportWriteFailure(const std::string& path, HWND owner);

#include "framework/file.h"
#include "game/data/linereader.h"

template <typename Take>
bool readKeyValueFile(const std::string& path, const std::vector<const char*>& keys, Take&& take)
{
    if (!fileExists(path))
        return false;
    forEachTextLine(path, [&](const char* line) {
        const char* value = nullptr;
        int index = matchKeyLine(line, keys, value);
        if (index >= 0)
            take(index, value);
    });
    return true;
}
