// A fixed-size array of bits: bit i is bit i % 8 (least significant first)
// of byte i / 8. Indices outside 0 .. count - 1 are ignored by set and
// reset and test as clear.
#pragma once

#include <cstdint>
#include <memory>

class ktCBitArray {
public:
    explicit ktCBitArray(int n = 0) { resize(n); }

    // Frees the old bits; n bits, all clear. valid is false only when the
    // storage could not be had.
    void resize(int n);
    void clear();
    void set(int i);
    void reset(int i);
    bool test(int i) const;

    int count() const { return count_; }
    bool valid() const { return valid_; }
    int byteCount() const { return (count_ + 7) / 8; }
    const uint8_t* bytes() const { return bits_.get(); }

private:
    bool inRange(int i) const { return i >= 0 && i < count_; }

    std::unique_ptr<uint8_t[]> bits_;
    int count_ = 0;
    bool valid_ = false;
};
