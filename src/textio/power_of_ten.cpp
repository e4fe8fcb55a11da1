#include "textio/power_of_ten.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "textio/number_conversion.h"
#include "textio/run_error.h"

namespace trelvane {

namespace {

// ---- Compile-time derivation of the pairs -----------------------------------
//
// A pair of P = 10^k × 2^b is read off the binary expansion of P: the top 27
// bits give hi, the bits after them give lo. For k < 0 the expansion is the
// quotient floor(2^(b+scale) / 10^-k), taken as -k successive divisions by 10
// (floor(floor(a / u) / v) = floor(a / (u v))); a nonzero remainder on the way
// means the expansion goes on below its last bit, which decides a rounding tie.

constexpr int NaturalLimbs = 48;  // 1536 bits: 10^256 needs 851, quotients about 1000

struct Natural {
    std::array<uint32_t, NaturalLimbs> limb{};  // least significant first
};

constexpr int bitLength(const Natural& a) {
    for (int i = NaturalLimbs - 1; i >= 0; --i) {
        if (a.limb[static_cast<std::size_t>(i)] != 0) {
            return 32 * i + static_cast<int>(std::bit_width(a.limb[static_cast<std::size_t>(i)]));
        }
    }
    return 0;
}

constexpr bool bitAt(const Natural& a, int index) {
    return ((a.limb[static_cast<std::size_t>(index / 32)] >> (index % 32)) & 1u) != 0;
}

constexpr bool anyBitBelow(const Natural& a, int index) {
    for (int i = 0; i < index; ++i) {
        if (bitAt(a, i)) return true;
    }
    return false;
}

// Bits [from, from + count) of a as an integer, count <= 64.
constexpr uint64_t bitRange(const Natural& a, int from, int count) {
    uint64_t result = 0;
    for (int i = count - 1; i >= 0; --i) result = (result << 1) | (bitAt(a, from + i) ? 1u : 0u);
    return result;
}

constexpr Natural powerOfTwo(int exponent) {
    if (exponent < 0 || exponent >= 32 * NaturalLimbs) throw "power of two out of capacity";
    Natural a;
    a.limb[static_cast<std::size_t>(exponent / 32)] = uint32_t{1} << (exponent % 32);
    return a;
}

constexpr void multiplyByTen(Natural& a) {
    uint64_t carry = 0;
    for (uint32_t& limb : a.limb) {
        uint64_t product = uint64_t{limb} * 10 + carry;
        limb = static_cast<uint32_t>(product);
        carry = product >> 32;
    }
    if (carry != 0) throw "power of ten out of capacity";
}

// Divides by 10 and tells whether the remainder was nonzero.
constexpr bool divideByTen(Natural& a) {
    uint64_t remainder = 0;
    for (int i = NaturalLimbs - 1; i >= 0; --i) {
        uint64_t current = (remainder << 32) | a.limb[static_cast<std::size_t>(i)];
        a.limb[static_cast<std::size_t>(i)] = static_cast<uint32_t>(current / 10);
        remainder = current % 10;
    }
    return remainder != 0;
}

// mantissa × 2^exponent, exactly; the mantissa has at most 53 significant bits
// and the result is normal.
constexpr double makeDouble(uint64_t mantissa, int exponent) {
    if (mantissa == 0) return 0.0;
    while (std::bit_width(mantissa) > 53u) {
        if ((mantissa & 1) != 0) throw "mantissa wider than a double";
        mantissa >>= 1;
        ++exponent;
    }
    int shift = 53 - static_cast<int>(std::bit_width(mantissa));
    mantissa <<= shift;
    int biased = exponent - shift + 52 + 1023;
    if (biased < 1 || biased > 2046) throw "pair outside the normal range";
    return std::bit_cast<double>((uint64_t(biased) << 52) | (mantissa & ((uint64_t{1} << 52) - 1)));
}

// The binary expansion of P: P = (bits + tail) / 2^scale with 0 <= tail < 1,
// and inexact tells whether tail > 0.
struct Expansion {
    Natural bits;
    int scale;
    bool inexact;
};

constexpr Expansion expand(int decimalExponent, int binaryExponent, int extraBits) {
    Expansion e{};
    if (decimalExponent >= 0) {
        e.bits = powerOfTwo(binaryExponent);
        for (int i = 0; i < decimalExponent; ++i) multiplyByTen(e.bits);
        return e;
    }
    Natural divisor = powerOfTwo(0);
    for (int i = 0; i < -decimalExponent; ++i) multiplyByTen(divisor);
    // Enough bits that the quotient reaches far past the 27 + 53 bits of a pair.
    e.scale = bitLength(divisor) - binaryExponent + extraBits;
    e.bits = powerOfTwo(binaryExponent + e.scale);
    for (int i = 0; i < -decimalExponent; ++i) e.inexact |= divideByTen(e.bits);
    return e;
}

// The pair, or false when the expansion is too short to round lo.
constexpr bool pairFromExpansion(const Expansion& e, PowerOfTenPair& pair) {
    int length = bitLength(e.bits);
    int headFrom = length > 27 ? length - 27 : 0;
    pair.hi = makeDouble(bitRange(e.bits, headFrom, length - headFrom), headFrom - e.scale);

    // The tail is bits [0, headFrom) plus the fraction below them.
    int tailLength = 0;
    for (int i = headFrom - 1; i >= 0 && tailLength == 0; --i) {
        if (bitAt(e.bits, i)) tailLength = i + 1;
    }
    if (e.inexact && tailLength < 55) return false;  // rounding needs a guard bit and more
    if (tailLength <= 53) {
        pair.lo = makeDouble(bitRange(e.bits, 0, tailLength), -e.scale);
        return true;
    }
    int keptFrom = tailLength - 53;
    uint64_t mantissa = bitRange(e.bits, keptFrom, 53);
    bool guard = bitAt(e.bits, keptFrom - 1);
    bool sticky = e.inexact || anyBitBelow(e.bits, keptFrom - 1);
    if (guard && (sticky || (mantissa & 1) != 0)) ++mantissa;  // to nearest, ties to even
    pair.lo = makeDouble(mantissa, keptFrom - e.scale);
    return true;
}

constexpr PowerOfTenPair pairOf(int decimalExponent, int binaryExponent = 0) {
    PowerOfTenPair pair{};
    for (int extraBits = 160; extraBits < 480; extraBits += 64) {
        if (pairFromExpansion(expand(decimalExponent, binaryExponent, extraBits), pair)) {
            return pair;
        }
    }
    throw "no expansion long enough";
}

constexpr PowerOfTenTable derivePowersOfTen() {
    PowerOfTenTable table{};
    for (int k = 0; k < 32; ++k) {
        table.positive[static_cast<std::size_t>(k)] = pairOf(k);
        table.negative[static_cast<std::size_t>(k)] = pairOf(-k);
    }
    for (int j = 0; j < 8; ++j) {
        table.positiveBig[static_cast<std::size_t>(j)] = pairOf(32 * j);
        table.negativeBig[static_cast<std::size_t>(j)] = pairOf(-32 * j);
    }
    table.positive256 = pairOf(256);
    table.negative256Scaled = pairOf(-256, 850);
    return table;
}

}  // namespace

// The header's extern declaration gives the table external linkage.
constexpr PowerOfTenTable PowerOfTenPairs = derivePowersOfTen();

double scaleByPowerOfTen(double x, int32_t n) {
    // From 10^632 on, even the smallest subnormal (about 4.9e-324) scales past
    // the largest double, and 10^-632 takes the largest double below half the
    // smallest subnormal: no x survives either way.
    constexpr int64_t OutOfRange = 632;
    if (n == 0) return x;
    const PowerOfTenTable& table = PowerOfTenPairs;
    if (n > 0) {
        if (n >= OutOfRange) return overflowingProduct(std::signbit(x) ? -1.0 : 1.0);
        double y = x;
        if (n % 32 != 0) y = multiplyByPair(y, table.positive[static_cast<std::size_t>(n % 32)]);
        if ((n / 32) % 8 != 0) {
            y = multiplyByPair(y, table.positiveBig[static_cast<std::size_t>((n / 32) % 8)]);
        }
        for (int32_t a = n / 256; a > 0; --a) y = multiplyByPair(y, table.positive256);
        return y;
    }
    // n may be -2^31, whose negation only a 64-bit integer holds.
    int64_t m = -int64_t{n};
    if (m >= OutOfRange) return 0.0;
    double y = x;
    if (m % 32 != 0) y = multiplyByPair(y, table.negative[static_cast<std::size_t>(m % 32)]);
    if ((m / 32) % 8 != 0) {
        y = multiplyByPair(y, table.negativeBig[static_cast<std::size_t>((m / 32) % 8)]);
    }
    for (int64_t a = m / 256; a > 0; --a) {
        y = multiplyByPair(y, table.negative256Scaled);
        y = y * TwoToMinus850;
    }
    return y;
}

}  // namespace trelvane
