// Reads the comma-separated Shift-JIS data files: the whole file at once,
// handed out line by line without splitting a double-byte character.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class VNQCTextReader {
public:
    // Reads the whole file; an open or read failure throws a new ktCFileError.
    void load(const std::string& path);
    // Takes the text from memory instead of a file (tests, embedded blocks).
    void loadFrom(const void* data, std::size_t size);

    // Stores the next line, terminated, into buffer (at most bufferSize - 1
    // bytes; the rest of an overlong line is skipped, never split inside a
    // character). Returns the bytes stored with the terminator.
    int readLine(char* buffer, int bufferSize);

    bool atEnd() const { return position_ >= size(); }
    int size() const { return static_cast<int>(buffer_.size()); }
    int position() const { return position_; }
    void release();

private:
    std::vector<std::uint8_t> buffer_;
    int position_ = 0;
};

// Cuts line in place at every comma outside a double-byte character; fields
// receives a pointer to each field. Returns the number of fields.
int splitCommaList(char* line, std::vector<char*>& fields);

// A line's fields with safe access: a field beyond the line's end is empty.
class VNQCFieldList {
public:
    explicit VNQCFieldList(char* line) { splitCommaList(line, fields_); }
    int count() const { return static_cast<int>(fields_.size()); }
    bool has(int column) const { return column >= 0 && column < count(); }
    const char* text(int column) const { return has(column) ? fields_[column] : ""; }
    // Decimal conversion as the data files are written: leading blanks and a
    // sign, digits up to the first other character, no digits give 0.
    long number(int column) const;
    bool isMark(int column) const;          // exactly "○"
    bool beginsWithMark(int column) const;  // "○" followed by anything
    bool isEmptyFirstField() const { return text(0)[0] == '\0'; }

private:
    std::vector<char*> fields_;
};

// The data files' "set" mark, Shift-JIS.
extern const char* const dataMarkYes;
extern const char* const dataMarkNo;
