// A counted byte string: length bytes and a NUL behind them; nothing is
// allocated for length 0.
#pragma once

#include <cstring>
#include <memory>

class ktCBuffer {
public:
    ktCBuffer() = default;
    explicit ktCBuffer(const char* text) { assign(text, text ? std::strlen(text) : 0); }
    explicit ktCBuffer(int n) { resize(n); }
    ktCBuffer(const ktCBuffer& other) { assign(other.text_.get(), other.length_); }
    ktCBuffer& operator=(const ktCBuffer& other)
    {
        if (this != &other) assign(other.text_.get(), other.length_);
        return *this;
    }

    // Frees the old block; n bytes (contents unset) and a NUL at n.
    void resize(int n)
    {
        text_.reset();
        length_ = n > 0 ? n : 0;
        if (length_ == 0) return;
        text_.reset(new char[static_cast<size_t>(length_) + 1]);
        text_[length_] = '\0';
    }

    int length() const { return length_; }
    const char* text() const { return text_ ? text_.get() : ""; }
    char* data() { return text_.get(); }

private:
    void assign(const char* source, size_t n)
    {
        resize(static_cast<int>(n));
        if (n) std::memcpy(text_.get(), source, n);
    }

    int length_ = 0;
    std::unique_ptr<char[]> text_;
};
