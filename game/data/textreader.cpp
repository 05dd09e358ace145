/*
 * Holds a whole text in memory, hands out its lines and cuts a line into comma-separated fields.
 * Loading resets the read position, and readLine moves it forward until the text is used up. The
 * field list keeps pointers into the line it was given, so that line must stay alive and unchanged
 * while its fields are read.
 */
#include "game/data/textreader.h"

#include <cstdlib>
#include <cstring>

#include "game/data/datapath.h"
#include "game/data/sjistext.h"

const char* const dataMarkYes = "○";
const char* const dataMarkNo = "×";

void VNQCTextReader::load(const std::string& path)
{
    buffer_ = readWholeFile(path);
    position_ = 0;
}

void VNQCTextReader::loadFrom(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    buffer_.assign(bytes, bytes + size);
    position_ = 0;
}

int VNQCTextReader::readLine(char* buffer, int bufferSize)
{
    if (bufferSize <= 0)
        return 0;
    int stored = 0;
    auto store = [&](std::uint8_t c) {
        buffer[stored++] = static_cast<char>(c);
    };
    const int end = size();
    while (position_ < end) {
        std::uint8_t c = buffer_[position_];
        if (isShiftJisLeadByte(c)) {
            // A lead byte as the very last byte has no trail byte to take.
            if (position_ + 1 >= end) {
                ++position_;
                break;
            }
            // The pair goes in whole or not at all: with bufferSize 4 and 2 bytes stored, 2 + 2
            // exceeds 3. The position moves on either way.
            if (stored + 2 <= bufferSize - 1) {
                store(c);
                store(buffer_[position_ + 1]);
            }
            position_ += 2;
            continue;
        }
        if (c == '\0') {
            ++position_;
            break;
        }
        // Only the pair CR LF ends a line here; a CR followed by anything else is stored as text.
        if (c == '\r' && position_ + 1 < end && buffer_[position_ + 1] == '\n') {
            position_ += 2;
            break;
        }
        if (c == '\n') {
            ++position_;
            break;
        }
        if (stored + 1 <= bufferSize - 1)
            store(c);
        ++position_;
    }
    buffer[stored] = '\0';
    // A blank line gives 1, and so does a call at the end of the text, so callers need atEnd to
    // tell them apart.
    return stored + 1;
}

void VNQCTextReader::release()
{
    buffer_.clear();
    buffer_.shrink_to_fit();
    position_ = 0;
}

int splitCommaList(char* line, std::vector<char*>& fields)
{
    fields.clear();
    // The first field exists even for an empty line, so the count is at least 1; "a,,b" gives
    // three fields, the middle one empty.
    fields.push_back(line);
    for (char* p = line; *p != '\0'; ++p) {
        if (isShiftJisLeadByte(static_cast<unsigned char>(*p))) {
            // Stepping over a trail byte here would carry p past the terminator.
            if (p[1] == '\0')
                break;
            ++p;
            continue;
        }
        if (*p == ',') {
            *p = '\0';
            fields.push_back(p + 1);
        }
    }
    return static_cast<int>(fields.size());
}

long VNQCFieldList::number(int column) const
{
    return std::strtol(text(column), nullptr, 10);
}

bool VNQCFieldList::isMark(int column) const
{
    return std::strcmp(text(column), dataMarkYes) == 0;
}

bool VNQCFieldList::beginsWithMark(int column) const
{
    return std::strncmp(text(column), dataMarkYes, std::strlen(dataMarkYes)) == 0;
}
