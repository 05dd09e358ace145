/*
 * Turns a seed into a repeatable series of edits on a byte vector, with a text that describes
 * them. fuzzInputSeed folds the run's seed, the family name and the input number into one seed;
 * from such a seed mutateBytes starts a FuzzRandom and hands it to mutateOnce, which edits the
 * vector in place. Every choice is a draw from that one generator, so adding, removing or
 * reordering a draw changes the later choices, and inputs recorded by seed and number no longer
 * give the same bytes.
 */
#include "tests/fuzz/mutator.h"

#include <algorithm>
#include <cstdio>

// The state only moves on by a fixed odd step, and the result is a scrambled copy of it, so any
// seed works, 0 included. The arithmetic relies on unsigned 64-bit wrap-around.
std::uint64_t FuzzRandom::next()
{
    // splitmix64
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t fuzzInputSeed(std::uint64_t runSeed, const std::string& family, std::uint64_t index)
{
    std::uint64_t h = 1469598103934665603ull;
    // Taken as unsigned char, so that a name byte above 0x7F gives the same hash whether or not
    // plain char is signed.
    for (unsigned char c : family) h = (h ^ c) * 1099511628211ull;
    FuzzRandom r(runSeed ^ h ^ (index * 0xD1B54A32D192ED03ull));
    // One draw scrambles the combined value, so that neighbouring input numbers do not start from
    // neighbouring states.
    return r.next();
}

namespace {

std::string hex(std::size_t v)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%zx", v);
    return text;
}

// Line starts of a text (offsets just after each LF, and 0).
std::vector<std::size_t> lineStarts(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::size_t> starts{0};
    // An LF that is the last byte starts no line, so with a non-empty file each offset returned
    // lies inside it.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' && i + 1 < bytes.size()) starts.push_back(i + 1);
    return starts;
}

// The end lies just past the LF, or at the file's end when the last line has none: for "ab\n" at 0
// it is 3.
std::size_t lineEnd(const std::vector<std::uint8_t>& bytes, std::size_t start)
{
    std::size_t e = start;
    while (e < bytes.size() && bytes[e] != '\n') ++e;
    return e < bytes.size() ? e + 1 : e;
}

// A position in a file of n bytes: half of them in the first 512 bytes,
// where the headers, sizes and counts of most files are.
std::size_t position(FuzzRandom& r, std::size_t n)
{
    return r.below(2) ? r.below(std::min<std::size_t>(n, 512)) : r.below(n);
}

std::string mutateOnce(std::vector<std::uint8_t>& b, FuzzRandom& r, FuzzKind kind)
{
    static const std::uint8_t kBytes[] = {0x00, 0xFF, 0x7F, 0x80};
    // Text files can draw all the cases; binary files stop at case 7, since the later ones work on
    // lines and characters.
    const int kinds = kind == FuzzKind::Text ? 11 : 8;
    const int k = static_cast<int>(r.below(kinds));
    const std::size_t n = b.size();
    // An earlier cut or deletion can leave nothing, and the cases below index into b, so an empty
    // file gets a byte instead.
    if (n == 0) {
        b.push_back(static_cast<std::uint8_t>(r.next()));
        return "one byte into an empty file";
    }
    switch (k) {
    case 0: {
        const std::size_t at = position(r, n);
        const int bit = static_cast<int>(r.below(8));
        b[at] ^= static_cast<std::uint8_t>(1u << bit);
        return "bit " + std::to_string(bit) + " of " + hex(at) + " flipped";
    }
    case 1: {
        const std::size_t at = position(r, n);
        const std::uint8_t v = kBytes[r.below(4)];
        b[at] = v;
        return "byte " + hex(at) + " set to " + hex(v);
    }
    case 2:
    case 3: {
        // Too short for a word: another mutation is drawn, from the binary cases even for a text
        // file.
        if (n < 4) return mutateOnce(b, r, FuzzKind::Binary);
        // Mostly on a word boundary, where the counts and sizes are.
        std::size_t at = position(r, n - 3);
        // Rounding down can only lower the offset, so the four bytes still fit: with n = 10 the
        // highest draw is 6, which covers bytes 6 to 9, and rounding makes it 4.
        if (k == 2) at &= ~static_cast<std::size_t>(3);
        const std::uint32_t values[] = {0, 1, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF, static_cast<std::uint32_t>(n)};
        const std::uint32_t v = values[r.below(6)];
        // Written low byte first, whatever the byte order of the machine. The values include the
        // file's own length at this moment.
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        return "word " + hex(at) + " set to " + hex(v);
    }
    case 4: {
        // At least one byte goes, and the file may become empty.
        const std::size_t keep = r.below(n);
        b.resize(keep);
        return "cut to " + hex(keep) + " bytes";
    }
    case 5: {
        const std::size_t at = r.below(n);
        // The limit is what is left after at, so the range never runs past the end: with n = 10
        // and at = 7 the length is 1 to 3.
        const std::size_t len = 1 + r.below(std::min<std::size_t>(n - at, r.below(2) ? 16 : 512));
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + len));
        return hex(len) + " bytes at " + hex(at) + " deleted";
    }
    case 6: {
        const std::size_t at = r.below(n);
        const std::size_t len = 1 + r.below(std::min<std::size_t>(n - at, r.below(2) ? 16 : 512));
        // Copied out first, because inserting a vector's own range into itself is not allowed.
        const std::vector<std::uint8_t> chunk(b.begin() + static_cast<std::ptrdiff_t>(at),
                                              b.begin() + static_cast<std::ptrdiff_t>(at + len));
        const std::size_t to = r.below(n + 1);
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(to), chunk.begin(), chunk.end());
        return hex(len) + " bytes at " + hex(at) + " copied to " + hex(to);
    }
    case 7: {
        // Many bytes at random: what a damaged disk or a careless edit leaves.
        const std::size_t count = 1 + r.below(200);
        // Positions may repeat and a byte may draw its old value, so the reported count is an
        // upper limit.
        for (std::size_t i = 0; i < count; ++i) b[r.below(n)] = static_cast<std::uint8_t>(r.next());
        return std::to_string(count) + " random bytes changed";
    }
    case 8: {
        const std::vector<std::size_t> starts = lineStarts(b);
        const std::size_t s = starts[r.below(starts.size())];
        const std::size_t e = lineEnd(b, s);
        // The cut may fall anywhere from the line's start to its end. What goes includes the LF,
        // so the rest joins the next line: "ab\n" cut at 1 leaves "a" in front of it.
        const std::size_t cut = s + r.below(e - s + 1);
        const bool whole = r.below(2);
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(whole ? s : cut), b.begin() + static_cast<std::ptrdiff_t>(e));
        return whole ? "line at " + hex(s) + " deleted" : "line at " + hex(s) + " cut at " + hex(cut);
    }
    case 9: {
        const std::vector<std::size_t> starts = lineStarts(b);
        const std::size_t s = starts[r.below(starts.size())];
        // Either 300 to 599 bytes or 4000 to 73999, to overrun both small and large line buffers.
        const std::size_t len = r.below(2) ? 300 + r.below(300) : 4000 + r.below(70000);
        const std::uint8_t fill = r.below(3) == 0 ? 0x82 : static_cast<std::uint8_t>('0' + r.below(10));
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(s), len, fill);
        return hex(len) + " bytes of " + hex(fill) + " into the line at " + hex(s);
    }
    default: {
        // A Shift-JIS lead byte with no trail: before a line end, a comma
        // or the end of the file.
        static const std::uint8_t kLeads[] = {0x81, 0x82, 0x88, 0x9F, 0xE0, 0xEA, 0xFC};
        std::size_t at = r.below(n + 1);
        // Looks at most 64 bytes ahead for a delimiter. A reader that pairs the lead byte with
        // whatever follows would then swallow that delimiter.
        for (std::size_t i = at; i < n && i < at + 64; ++i)
            if (b[i] == '\r' || b[i] == '\n' || b[i] == ',' || b[i] == '"') {
                at = i;
                break;
            }
        if (r.below(4) == 0) at = n;
        const std::uint8_t lead = kLeads[r.below(sizeof kLeads)];
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), lead);
        return "lead byte " + hex(lead) + " at " + hex(at);
    }
    }
}

}  // namespace

std::string mutateBytes(std::vector<std::uint8_t>& bytes, std::uint64_t seed, FuzzKind kind)
{
    FuzzRandom r(seed);
    // Mostly one mutation, so that a guard a single fault reaches is
    // reached often; sometimes several.
    const std::size_t count = r.below(3) ? 1 : 2 + r.below(4);
    std::string what;
    for (std::size_t i = 0; i < count; ++i) {
        if (i) what += "; ";
        what += mutateOnce(bytes, r, kind);
    }
    return what;
}
