// Small reads and writes of the stored formats on the file interface. Reads
// of stored sizes grow with what the stream really holds, so a lying size
// cannot allocate more than the stream.
#pragma once

#include "framework/file.h"

#include <algorithm>
#include <cstdint>
#include <vector>

inline void writeStreamU32(ktCFile& out, uint32_t v)
{
    out.write(&v, 4);
}

inline bool readStreamExact(ktCFile& in, void* p, uint32_t n)
{
    return in.read(p, n) == n;
}

// size bytes into out; false when the stream ends first.
inline bool readStreamBytes(ktCFile& in, uint32_t size, std::vector<uint8_t>& out)
{
    out.clear();
    uint8_t chunk[65536];
    while (out.size() < size) {
        const uint32_t want = static_cast<uint32_t>(std::min<size_t>(sizeof chunk, size - out.size()));
        if (!readStreamExact(in, chunk, want)) return false;
        out.insert(out.end(), chunk, chunk + want);
    }
    return true;
}
