// The power-of-ten pairs behind scaleByPowerOfTen (declared in
// textio/number_conversion.h, which is what the rest of the system includes).
//
// A power P is held as (hi, lo): hi is P truncated toward zero to 27
// significant bits, lo is P - hi rounded to the nearest double. Together they
// carry about 80 bits of P where a single double carries 53, and a product
// with a 27-bit head of the multiplicand keeps nearly all of its bits.
#pragma once

#include <array>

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

const PowerOfTenTable& powersOfTen();

// y × P with the pair: y is cut into a 27-bit head and its tail, and the
// partial products are summed smallest first, so that the small ones meet
// before the rounding of the large one.
double multiplyByPair(double y, PowerOfTenPair pair);

}  // namespace trelvane
