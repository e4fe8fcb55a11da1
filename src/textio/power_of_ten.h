// The power-of-ten pairs behind scaleByPowerOfTen (declared in
// textio/number_conversion.h, which is what the rest of the system includes).
//
// A power P is held as (hi, lo): hi is P truncated toward zero to 27
// significant bits, lo is P - hi rounded to the nearest double. Together they
// carry about 80 bits of P where a single double carries 53, and a product
// with a 27-bit head of the multiplicand keeps nearly all of its bits.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "textio/number_conversion.h"

namespace trelvane {

struct PowerOfTenPair {
    double hi;
    double lo;  // 0 for 10^0 ... 10^11, whose hi is already exact
};

// Every power that the scaling multiplies by. The table is derived at compile
// time with exact integer arithmetic from the definition above.
struct PowerOfTenTable {
    std::array<PowerOfTenPair, 32> positive;    // 10^k, k = 0 ... 31
    std::array<PowerOfTenPair, 32> negative;    // 10^-k
    std::array<PowerOfTenPair, 8> positiveBig;  // 10^(32j), j = 0 ... 7
    std::array<PowerOfTenPair, 8> negativeBig;  // 10^(-32j)
    PowerOfTenPair positive256;                 // 10^256
    // 10^-256 × 2^850 (about 0.75): near 1, the partial products of a small
    // multiplicand stay in the normal range, where the exact 2^-850 that
    // follows loses nothing.
    PowerOfTenPair negative256Scaled;
};

// The factor that takes the 2^850 back out of negative256Scaled; exact.
inline constexpr double TwoToMinus850 = 0x1p-850;

// Derived at compile time in power_of_ten.cpp; declared here so that the
// inline products below read it as plain memory.
extern const PowerOfTenTable PowerOfTenPairs;

inline const PowerOfTenTable& powersOfTen() {
    return PowerOfTenPairs;
}

// y × P with the pair: y is cut into a 27-bit head and its tail, and the
// partial products are summed smallest first, so that the small ones meet
// before the rounding of the large one.
inline double multiplyByPair(double y, PowerOfTenPair pair) {
    // Clearing the low 26 of the 52 fraction bits leaves a 27-bit head.
    constexpr uint64_t LowFractionBits = (uint64_t{1} << 26) - 1;
    double yHi = std::bit_cast<double>(std::bit_cast<uint64_t>(y) & ~LowFractionBits);
    double yLo = y - yHi;
    // When the head holds all of a non-negative y, every product of the tail
    // is +0, and every pair's tail is non-negative (the head is truncated
    // toward zero), so adding those +0 terms changes no bit of the sum: the
    // short form below is the same result with a shorter chain. It serves the
    // tokens of eight digits or fewer.
    if (yLo == 0 && !std::signbit(y)) {
        if (pair.lo == 0) return yHi * pair.hi;
        return yHi * pair.lo + yHi * pair.hi;
    }
    if (pair.lo == 0) return yHi * pair.hi + yLo * pair.hi;
    return ((yLo * pair.lo + yHi * pair.lo) + yLo * pair.hi) + yHi * pair.hi;
}

// scaleByPowerOfTen(x, n), with the one-pair exponents 0 < |n| < 32 inline.
// For those the general scaling takes the pair of 10^n (or 10^-n) and no
// other: n mod 32 is n itself and n div 32 is 0. Every other n goes to it.
inline double scaleByFewPowersOfTen(double x, int32_t n) {
    if (n > 0 && n < 32) {
        return multiplyByPair(x, PowerOfTenPairs.positive[static_cast<std::size_t>(n)]);
    }
    if (n < 0 && n > -32) {
        return multiplyByPair(x, PowerOfTenPairs.negative[static_cast<std::size_t>(-n)]);
    }
    return scaleByPowerOfTen(x, n);
}

}  // namespace trelvane
