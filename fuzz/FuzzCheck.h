#pragma once
// What the harnesses share: a failed invariant stops the run with the reason (libFuzzer then
// keeps the input as a crash), and readers for the input bytes that give zeros once they run out.
#include "graphics/Matrix.h"
#include "input/InputButton.h"
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzz {

inline void Require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

inline bool Finite(const Mat4& m)
{
    for (const auto& row : m.m)
        for (float v : row)
            if (!std::isfinite(v))
                return false;
    return true;
}

inline bool ValidState(const InputButton& button) { return static_cast<uint8_t>(button.state) <= 3; }

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Empty() const { return at_ >= size_; }
    template <typename T> T Take()
    {
        T value{};
        const size_t n = at_ < size_ ? (size_ - at_ < sizeof(T) ? size_ - at_ : sizeof(T)) : 0;
        std::memcpy(&value, data_ + at_, n);
        at_ += n;
        return value;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

} // namespace fuzz
