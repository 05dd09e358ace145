// Binary files of both programs. read, write and seek are virtual so that
// an archive can stand in for a plain file; every failure throws a heap
// ktCFileError whose caption is the file's name.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class ktCFile {
public:
    enum Mode {
        ReadOnly = 0,   // read, others may read; the file must exist
        Rewrite = 1,    // write; created, or emptied when it exists
        Update = 2,     // write; opened (contents kept) or created
        ReadWrite = 3,  // read and write; opened or created
    };
    enum Origin { FromStart = 0, FromCurrent = 1, FromEnd = 2 };

    ktCFile() = default;
    ktCFile(const char* name, int mode);
    virtual ~ktCFile();
    ktCFile(const ktCFile&) = delete;
    ktCFile& operator=(const ktCFile&) = delete;

    // Opens name (closing any file held before). Failure leaves the file
    // closed and throws code Open.
    void open(const char* name, int mode);

    // Answers the bytes read: fewer than n at the end of the file.
    virtual uint32_t read(void* buffer, uint32_t n);
    virtual uint32_t write(const void* buffer, uint32_t n);
    // Answers the new position. A failure throws code Seek; the file stays
    // open at its old position.
    virtual int64_t seek(int64_t offset, int origin);
    int64_t position();
    int64_t size();
    // Closes an open file; a closed file does nothing.
    void close();

    bool isOpen() const { return handle != nullptr; }
    const std::string& name() const { return name_; }

    HANDLE handle = nullptr;

protected:
    [[noreturn]] void fail(int code) const;

private:
    std::string name_;
};

// Writes a file through a temporary beside it: commit() renames the
// temporary over the target, so a failed write never leaves the target
// half written. Without commit() the temporary is removed.
class ktCReplaceFile : public ktCFile {
public:
    explicit ktCReplaceFile(const char* target);
    ~ktCReplaceFile() override;
    void commit();

    const std::string& target() const { return target_; }

private:
    std::string target_;
    std::string temporary_;
    bool committed_ = false;
};

// True when path names an existing file (not a folder).
bool fileExists(const char* path);
