#include "textio/power_of_ten.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "textio/number_conversion.h"

namespace trelvane {
namespace {

std::string hex(double x) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", x);
    return text;
}

// ---- Exact check of the pairs ----------------------------------------------
// Multiplication and comparison of plain big integers only, so the check
// shares nothing with the division-based derivation of the table.

class BigNatural {
  public:
    explicit BigNatural(uint64_t value) : limbs_{uint32_t(value), uint32_t(value >> 32)} {}

    BigNatural& shiftLeft(int bits) {
        limbs_.insert(limbs_.begin(), std::size_t(bits / 32), 0u);
        multiplyBy(uint32_t{1} << (bits % 32));
        return *this;
    }

    BigNatural& multiplyBy(uint32_t factor) {
        uint64_t carry = 0;
        for (uint32_t& limb : limbs_) {
            uint64_t product = uint64_t{limb} * factor + carry;
            limb = uint32_t(product);
            carry = product >> 32;
        }
        if (carry != 0) limbs_.push_back(uint32_t(carry));
        return *this;
    }

    BigNatural& add(const BigNatural& other) {
        if (limbs_.size() < other.limbs_.size()) limbs_.resize(other.limbs_.size(), 0u);
        uint64_t carry = 0;
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            uint64_t sum =
                uint64_t{limbs_[i]} + (i < other.limbs_.size() ? other.limbs_[i] : 0) + carry;
            limbs_[i] = uint32_t(sum);
            carry = sum >> 32;
        }
        if (carry != 0) limbs_.push_back(uint32_t(carry));
        return *this;
    }

    friend int compare(BigNatural a, BigNatural b) {
        a.trim();
        b.trim();
        if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
        for (std::size_t i = a.limbs_.size(); i-- > 0;) {
            if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        }
        return 0;
    }

  private:
    void trim() {
        while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    }
    std::vector<uint32_t> limbs_;
};

// mantissa × 2^exponent
struct Dyadic {
    uint64_t mantissa;
    int exponent;
};

Dyadic dyadicOf(double normal) {
    uint64_t bits = std::bit_cast<uint64_t>(normal);
    return {(bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52), int(bits >> 52) - 1075};
}

// Every exponent in play lies above this, so all values become integers.
constexpr int LowestExponent = -1300;

// The sign of (the sum of the terms) - 10^k × 2^b.
int compareWithPower(std::vector<Dyadic> terms, int k, int b) {
    BigNatural sum(0);
    for (const Dyadic& term : terms)
        sum.add(BigNatural(term.mantissa).shiftLeft(term.exponent - LowestExponent));
    BigNatural power(1);
    power.shiftLeft(b - LowestExponent);
    for (int i = 0; i < (k < 0 ? -k : k); ++i) (k < 0 ? sum : power).multiplyBy(10);
    return compare(sum, power);
}

// hi is P cut toward zero to 27 significant bits: 27 bits, hi <= P < hi + one
// unit of the 27th bit. lo is P - hi rounded to nearest: P - hi lies between
// the midpoints to lo's neighbours, on a midpoint only when lo is even.
void expectPairOf(PowerOfTenPair pair, int k, int b) {
    SCOPED_TRACE("10^" + std::to_string(k) + " x 2^" + std::to_string(b) + ": hi " + hex(pair.hi) +
                 ", lo " + hex(pair.lo));
    ASSERT_TRUE(std::isnormal(pair.hi));
    Dyadic hi = dyadicOf(pair.hi);
    EXPECT_EQ(0u, hi.mantissa & ((uint64_t{1} << 26) - 1)) << "more than 27 bits";
    EXPECT_LE(compareWithPower({hi}, k, b), 0);
    EXPECT_GT(compareWithPower({{(hi.mantissa >> 26) + 1, hi.exponent + 26}}, k, b), 0);

    if (pair.lo == 0) {
        EXPECT_EQ(0, compareWithPower({hi}, k, b)) << "lo is 0 but hi is not exact";
        EXPECT_FALSE(std::signbit(pair.lo));
        return;
    }
    ASSERT_TRUE(std::isnormal(pair.lo));
    ASSERT_GT(pair.lo, 0.0);
    Dyadic lo = dyadicOf(pair.lo);
    bool even = (lo.mantissa & 1) == 0;
    Dyadic below = lo.mantissa == uint64_t{1} << 52 ? Dyadic{4 * lo.mantissa - 1, lo.exponent - 2}
                                                    : Dyadic{2 * lo.mantissa - 1, lo.exponent - 1};
    Dyadic above{2 * lo.mantissa + 1, lo.exponent - 1};
    int belowSide = compareWithPower({hi, below}, k, b);
    int aboveSide = compareWithPower({hi, above}, k, b);
    EXPECT_TRUE(belowSide < 0 || (even && belowSide == 0)) << "lo too large";
    EXPECT_TRUE(aboveSide > 0 || (even && aboveSide == 0)) << "lo too small";
}

TEST(PowerOfTenTable, EveryPairFollowsItsDefinition) {
    const PowerOfTenTable& table = powersOfTen();
    for (int k = 0; k < 32; ++k) {
        expectPairOf(table.positive[std::size_t(k)], k, 0);
        expectPairOf(table.negative[std::size_t(k)], -k, 0);
    }
    for (int j = 0; j < 8; ++j) {
        expectPairOf(table.positiveBig[std::size_t(j)], 32 * j, 0);
        expectPairOf(table.negativeBig[std::size_t(j)], -32 * j, 0);
    }
    expectPairOf(table.positive256, 256, 0);
    expectPairOf(table.negative256Scaled, -256, 850);
    EXPECT_EQ(0, compareWithPower({dyadicOf(TwoToMinus850)}, 0, -850));
}

// The tail is 0 exactly while 10^k = 2^k × 5^k has a 5^k of at most 27 bits.
TEST(PowerOfTenTable, TailIsZeroUpToTenToTheEleventh) {
    const PowerOfTenTable& table = powersOfTen();
    for (int k = 0; k < 32; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(k <= 11, table.positive[std::size_t(k)].lo == 0);
    }
}

// ---- Scaling ---------------------------------------------------------------

class ScaleByPowerOfTen : public ::testing::Test {
  protected:
    void SetUp() override { std::feclearexcept(FE_ALL_EXCEPT); }
    static bool overflowed() { return std::fetestexcept(FE_OVERFLOW) != 0; }
};

TEST_F(ScaleByPowerOfTen, GivesTheBitsOfThePairProducts) {
    struct Case {
        double x;
        int32_t n;
        double expected;
    };
    // The first block is exact. The rest came from a separate model of the
    // pair products; in each, summing the partial products largest first, or
    // rounding the exact product, gives the neighbouring double instead.
    const Case cases[] = {
        {1.5, 2, 150.0},
        {3.0, 5, 300000.0},
        {-1.5, 2, -150.0},
        {7.0, 22, 7e22},
        {5.0, -1, 0.5},
        {0x1.7ef7dae900f83p+3, -44, 0x1.559e791f2320fp-143},
        {0x1.8cfdca2b8fdb5p+3, -41, 0x1.59d40873ef049p-133},
        {8.0, -129, 0x1.62e6d72d6dfb1p-426},
        {79772.0, 61, 0x1.e4c997fbd4b6ap+218},
        {41289975286.0, 145, 0x1.ecba3f381017bp+516},
        {428179682602437.0, 274, 0x1.c1ea293dc1c4ap+958},
        {0x1.dc7bd48d67ea5p+2, 279, 0x1.a3fe36f30c414p+929},
        // The ends of the range, through the 10^256 steps and the 2^-850 factor.
        {0x1p-1074, 631, 0x1.196ddbb256d1dp+1022},
        {0x1.fffffffffffffp+1023, -631, 0x0.0000000000004p-1022},
        {1e300, -620, 0x0.00000000007e8p-1022},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.x) + " x 10^" + std::to_string(c.n));
        double result = scaleByPowerOfTen(c.x, c.n);
        EXPECT_EQ(hex(c.expected), hex(result));
    }
    EXPECT_FALSE(overflowed());
}

// The inline form takes the one-pair exponents itself and must give the bits
// of the general scaling for them and for every exponent it hands on.
TEST_F(ScaleByPowerOfTen, InlineFormGivesTheSameBits) {
    std::mt19937_64 random(31);
    long mismatches = 0;
    for (int i = 0; i < 20000; ++i) {
        double x = i % 2 == 0 ? std::bit_cast<double>(random() & ~(uint64_t{1} << 62))
                              : std::ldexp(double(random() >> 11), int(random() % 80) - 40);
        for (int32_t n = -40; n <= 40; ++n) {
            double expected = scaleByPowerOfTen(x, n);
            double inlined = scaleByFewPowersOfTen(x, n);
            if (std::bit_cast<uint64_t>(expected) != std::bit_cast<uint64_t>(inlined) &&
                ++mismatches <= 10) {
                ADD_FAILURE() << hex(x) << " x 10^" << n << ": " << hex(inlined) << ", not "
                              << hex(expected);
            }
        }
    }
    EXPECT_EQ(0, mismatches);
}

// A y whose head holds all of it takes a shorter sum; it must give the bits of
// the full four-term sum, zero included.
TEST_F(ScaleByPowerOfTen, ShortHeadsGiveTheBitsOfTheFullSum) {
    std::mt19937_64 random(53);
    const PowerOfTenTable& pairs = powersOfTen();
    long mismatches = 0;
    for (int i = 0; i < 200000; ++i) {
        // Up to 27 significant bits at any binary exponent, and plain integers.
        double y = i % 2 == 0 ? std::ldexp(double(random() >> 37), int(random() % 200) - 100)
                              : double(random() % 134217728);
        const PowerOfTenPair& pair =
            (i / 2) % 2 == 0 ? pairs.negative[random() % 32] : pairs.positive[random() % 32];
        double yLo = 0.0;
        double full = pair.lo == 0 ? y * pair.hi + yLo * pair.hi
                                   : ((yLo * pair.lo + y * pair.lo) + yLo * pair.hi) + y * pair.hi;
        double shortened = multiplyByPair(y, pair);
        if (std::bit_cast<uint64_t>(full) != std::bit_cast<uint64_t>(shortened) &&
            ++mismatches <= 10) {
            ADD_FAILURE() << hex(y) << ": " << hex(shortened) << ", not " << hex(full);
        }
    }
    EXPECT_EQ(0, mismatches);
    // Negative zero keeps the full sum, whose +0 tail terms make it +0.
    EXPECT_EQ(hex(0.0), hex(multiplyByPair(-0.0, pairs.negative[3])));
}

TEST_F(ScaleByPowerOfTen, ZeroExponentGivesXUnchanged) {
    for (double x : {-0.0, 0x1.23456789abcdefp-1074, 0x1.fffffffffffffp+1023, -7.25}) {
        SCOPED_TRACE(hex(x));
        EXPECT_EQ(std::bit_cast<uint64_t>(x), std::bit_cast<uint64_t>(scaleByPowerOfTen(x, 0)));
    }
}

TEST_F(ScaleByPowerOfTen, UnderflowGivesZeroWithoutError) {
    struct Case {
        double x;
        int32_t n;
    };
    const Case cases[] = {
        {1.0, -700}, {1.0, -632}, {0x1.fffffffffffffp+1023, -632}, {1.0, INT32_MIN}, {1.0, -400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.x) + " x 10^" + std::to_string(c.n));
        EXPECT_EQ(0.0, scaleByPowerOfTen(c.x, c.n));
    }
    EXPECT_FALSE(overflowed());
}

TEST_F(ScaleByPowerOfTen, OverflowRaisesTheOverflowException) {
    struct Case {
        double x;
        int32_t n;
        double expected;  // what the product gives while traps are off
    };
    const Case cases[] = {
        {1.0, 632, HUGE_VAL},       {0.0, 632, HUGE_VAL},    {-1.0, 700, -HUGE_VAL},
        {1.0, INT32_MAX, HUGE_VAL}, {1e300, 10, HUGE_VAL},   {-1e300, 10, -HUGE_VAL},
        {2.0, 308, HUGE_VAL},       {1e-300, 631, HUGE_VAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.x) + " x 10^" + std::to_string(c.n));
        std::feclearexcept(FE_ALL_EXCEPT);
        double result = scaleByPowerOfTen(c.x, c.n);
        EXPECT_TRUE(overflowed());
        EXPECT_EQ(c.expected, result);
    }
}

TEST(ScaleByPowerOfTenDeathTest, OverflowTrapsWhenTrapsAreEnabled) {
    EXPECT_EXIT(
        {
            // The sanitizers catch SIGFPE themselves; the run installs its own
            // handler, so here the default action shows the bare signal.
            std::signal(SIGFPE, SIG_DFL);
            feenableexcept(FE_OVERFLOW);
            volatile double sink = parseReal("1e700").value;
            (void)sink;
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGFPE), "");
}

}  // namespace
}  // namespace trelvane
