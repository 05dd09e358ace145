// The game's store of random numbers: 16,384 bytes made once per game and
// saved with it, read through a cursor so that a replay that puts the
// cursor back draws exactly the numbers of the recorded play.
#pragma once

#include <cstdint>

class ktCFile;

class VNQCRandomPool {
public:
    static constexpr int kPoolBytes = 16384;
    static constexpr int kGroups = kPoolBytes / 4;
    static constexpr int kRows = 24;

    VNQCRandomPool();

    // New bytes from the run-time library's generator; switches the pool on.
    void refill();
    // A number in [a, b]; the run-time generator serves while the pool is off.
    uint32_t draw(uint32_t a, uint32_t b);
    // Reduced into 0..4095 and 0..23 whatever the sign.
    void setCursor(int32_t position, int32_t row);

    void write(ktCFile& file) const;
    // A damaged cursor block is reduced into range like setCursor.
    void read(ktCFile& file);
    void skip(ktCFile& file);

    bool inUse() const { return inUse_ == 1; }
    int32_t position() const { return position_; }
    int32_t row() const { return row_; }
    const uint8_t* bytes() const { return pool_; }

    // The byte orders a draw combines a group of four with; recorded actions
    // store row numbers, so the table never changes.
    static const uint8_t kByteOrder[kRows][4];

private:
    void clear();

    uint8_t pool_[kPoolBytes];
    uint8_t inUse_;
    // The cursor block as stored: position, row and the refill's copies.
    int32_t position_;
    int32_t row_;
    int32_t refillCopy_[2];
};
