/*
 * Matches lines of the form key=value against a list of keys, and builds such lines in memory for
 * writing. Both directions rely on the position of a key in the caller's list, with the three
 * title texts at positions 0 to 2.
 */
#include "game/data/keyvaluetext.h"

#include <windows.h>

#include <cstring>

#include "framework/error.h"
#include "game/data/sjistext.h"

int matchKeyLine(const char* line, const std::vector<const char*>& keys, const char*& value)
{
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::size_t length = std::strlen(keys[i]);
        if (std::strncmp(line, keys[i], length) == 0 && line[length] == '=') {
            // The value points into the caller's line, so it must be copied before that buffer is
            // reused.
            value = line + length + 1;
            return static_cast<int>(i);
        }
    }
    value = nullptr;
    return -1;
}

void KeyValueText::text(const char* key, const std::string& value)
{
    contents_ += key;
    contents_ += '=';
    contents_ += value;
    contents_ += "\r\n";
}

void KeyValueText::number(const char* key, int value)
{
    text(key, std::to_string(value));
}

bool KeyValueTitle::take(int index, const char* value) const
{
    // The order here must match the keys that title() writes.
    std::string* texts[] = {name, date, time};
    if (index < 0 || index > 2)
        return false;
    *texts[index] = value;
    return true;
}

void KeyValueText::title(const std::vector<const char*>& keys, const std::string& name, const std::string& date,
                         const std::string& time)
{
    // The key list needs at least three entries.
    text(keys[0], name);
    text(keys[1], date);
    text(keys[2], time);
}

void reportWriteFailure(const std::string& path, HWND owner)
{
    std::string name;
    fileNameOfPath(name, path.c_str());
    showAndDelete(new ktCFileError(ktCFileError::Write, name.c_str()), owner);
}
