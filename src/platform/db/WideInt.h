#pragma once
// The 128-bit steps under the exact decimal arithmetic: a result beyond
// 128 bits throws std::overflow_error, as a figure beyond the money range does.

#include <stdexcept>

namespace db::wide {

using i128 = __int128;

[[noreturn]] inline void overflow() {
    throw std::overflow_error("Overflow");
}

inline i128 mul(i128 a, i128 b) {
    i128 r;
    if (__builtin_mul_overflow(a, b, &r)) overflow();
    return r;
}

inline i128 add(i128 a, i128 b) {
    i128 r;
    if (__builtin_add_overflow(a, b, &r)) overflow();
    return r;
}

// n / d rounded half away from zero (d != 0).
inline i128 divAway(i128 n, i128 d) {
    i128 q = n / d;
    const i128 r = n % d;
    const i128 ar = r < 0 ? -r : r;
    const i128 ad = d < 0 ? -d : d;
    if (2 * ar >= ad) q += ((n < 0) != (d < 0)) ? -1 : 1;
    return q;
}

} // namespace db::wide
