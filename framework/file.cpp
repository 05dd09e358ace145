/*
 * Puts one Win32 file handle behind calls that either succeed or throw, with a null handle meaning
 * closed. Reads, writes, seeks and size queries end in fail() when the handle is null or the
 * system refuses. The replace variant works the same way on a temporary name, and its destructor
 * undoes what commit() has not finished.
 */
#include "framework/file.h"

#include "framework/error.h"

ktCFile::ktCFile(const char* name, int mode)
{
    open(name, mode);
}

ktCFile::~ktCFile()
{
    if (handle) CloseHandle(handle);
}

void ktCFile::open(const char* name, int mode)
{
    if (handle) close();
    name_ = name ? name : "";
    // These defaults are what Update runs with: OPEN_ALWAYS keeps existing contents, and sharing 0
    // shuts out other openers in every writing mode.
    DWORD access = GENERIC_READ;
    DWORD sharing = 0;
    DWORD creation = OPEN_ALWAYS;
    switch (mode) {
    case Rewrite: access = GENERIC_WRITE; creation = CREATE_ALWAYS; break;
    case Update: access = GENERIC_WRITE; break;
    case ReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
    default: sharing = FILE_SHARE_READ; creation = OPEN_EXISTING; break;
    }
    HANDLE opened = CreateFileA(name_.c_str(), access, sharing, nullptr, creation,
                                FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL, nullptr);
    // Tested before the assignment, so INVALID_HANDLE_VALUE never reaches handle, where it would
    // pass for an open file.
    if (opened == INVALID_HANDLE_VALUE) fail(ktCFileError::Open);
    handle = opened;
}

void ktCFile::fail(int code) const
{
    throw new ktCFileError(code, name_.c_str());
}

uint32_t ktCFile::read(void* buffer, uint32_t n)
{
    DWORD done = 0;
    if (!handle || !ReadFile(handle, buffer, n, &done, nullptr)) fail(ktCFileError::Read);
    return done;
}

uint32_t ktCFile::write(const void* buffer, uint32_t n)
{
    DWORD done = 0;
    // A short write counts as a failure; a short read does not.
    if (!handle || !WriteFile(handle, buffer, n, &done, nullptr) || done != n) fail(ktCFileError::Write);
    return done;
}

int64_t ktCFile::seek(int64_t offset, int origin)
{
    static const DWORD methods[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER now{};
    // The range test on origin must come before it indexes methods.
    if (!handle || origin < 0 || origin > 2 ||
        !SetFilePointerEx(handle, distance, &now, methods[origin])) {
        fail(ktCFileError::Seek);
    }
    return now.QuadPart;
}

int64_t ktCFile::position()
{
    return seek(0, FromCurrent);
}

int64_t ktCFile::size()
{
    LARGE_INTEGER result{};
    if (!handle || !GetFileSizeEx(handle, &result)) fail(ktCFileError::Size);
    return result.QuadPart;
}

void ktCFile::close()
{
    if (!handle) return;
    if (!CloseHandle(handle)) fail(ktCFileError::Close);
    handle = nullptr;
}

ktCReplaceFile::ktCReplaceFile(const char* target)
    : target_(target ? target : ""), temporary_(target_ + ".tmp")
{
    open(temporary_.c_str(), Rewrite);
}

ktCReplaceFile::~ktCReplaceFile()
{
    if (committed_) return;
    if (handle) {
        // Not close(), which can throw out of a destructor. The handle has no sharing, so it must
        // be closed before the file can be deleted.
        CloseHandle(handle);
        handle = nullptr;
    }
    DeleteFileA(temporary_.c_str());
}

void ktCReplaceFile::commit()
{
    // The unshared handle would block the rename. If close() throws, committed_ is still false and
    // the destructor removes the temporary.
    close();
    if (!MoveFileExA(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temporary_.c_str());
        committed_ = true;  // nothing left to clean up
        throw new ktCFileError(ktCFileError::Write, target_.c_str());
    }
    committed_ = true;
}

bool fileExists(const char* path)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}
