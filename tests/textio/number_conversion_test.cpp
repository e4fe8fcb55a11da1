#include "textio/number_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "textio/format_fixed_reference.h"

namespace trelvane {
namespace {

std::string hex(double x) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", x);
    return text;
}

std::string fixedText(double x, int w, int d) {
    std::string text(formatFixedCapacity(w, d), '\0');
    text.resize(std::size_t(formatFixed(x, w, d, text.data())));
    return text;
}

std::string referenceText(double x, int w, int d) {
    std::string text(formatFixedCapacity(w, d), '\0');
    text.resize(std::size_t(formatFixedReference(x, w, d, text.data())));
    return text;
}

std::string trimmed(const std::string& text) {
    return text.substr(text.find_first_not_of(' '));
}

double parsed(std::string_view token) {
    ParsedReal result = parseReal(token);
    EXPECT_EQ(0, result.errorPosition) << token;
    return result.value;
}

// ---- formatFixed ------------------------------------------------------------

struct FormatCase {
    double x;
    int w;
    int d;
    const char* expected;
};

void expectFormats(const FormatCase* begin, const FormatCase* end) {
    for (const FormatCase* c = begin; c != end; ++c) {
        SCOPED_TRACE(hex(c->x) + " at Fixed(" + std::to_string(c->w) + "," + std::to_string(c->d) +
                     ")");
        EXPECT_EQ(c->expected, fixedText(c->x, c->w, c->d));
        EXPECT_EQ(c->expected, referenceText(c->x, c->w, c->d));
    }
}

TEST(FormatFixed, WritesTheDigitsOfTheRules) {
    const double twoTo119 = 0x1p119;
    const FormatCase cases[] = {
        // The sign test is strict.
        {-0.0, 9, 3, "    0.000"},
        {-0.0004, 9, 3, "   -0.000"},
        {-1e-20, 9, 3, "   -0.000"},
        {-0.005, 5, 2, "-0.01"},
        // The 18-digit string decides, not the exact binary value: the doubles
        // of 12.3455 and 0.995 both lie below their ties, but only 0.995 stays
        // below in its 18 digits. The double 100 + 0.01 / 20 lies above 100.0005.
        {100 + (0.01 * 1) / 20, 9, 3, "  100.001"},
        {12.3455, 9, 3, "   12.346"},
        {9.9995, 9, 3, "   10.000"},
        {7987.1195, 9, 3, " 7987.120"},
        {0.995, 5, 2, " 0.99"},
        {0.125, 5, 2, " 0.13"},
        {999.9995, 7, 3, "1000.000"},
        {99999.9996, 9, 3, "100000.000"},
        // No decimals: no point, and the unit can go in front of D1 (p = -1).
        {0.5, 3, 0, "  1"},
        {2.5, 3, 0, "  3"},
        {0.4, 3, 0, "  0"},
        {9.5, 3, 0, " 10"},
        {0.0005, 9, 3, "    0.001"},
        {0.05, 5, 1, "  0.1"},
        {0.95, 5, 1, "  1.0"},
        // p < -1 rounds nothing.
        {1e-5, 9, 3, "    0.000"},
        {2e-35, 9, 3, "    0.000"},
        {3.5e-35, 9, 2, "     0.00"},
        // The field widens, and w = 0 adds no blanks.
        {12.5, 5, 3, "12.500"},
        {12345678.9, 9, 3, "12345678.900"},
        {-2.5, 0, 1, "-2.5"},
        {0.0, 0, 0, "0"},
        {12345.6789, 12, 7, "12345.6789000"},
        // N = s x 10^17 reaches 10^18 (s >= 10) and has 19 digits.
        {15.0, 9, 3, "   15.000"},
        // Beyond 18 digits the positions read 0; p > 16 rounds nothing. The
        // scaling is not exact: 10^16 + 2 comes out with a last digit 1.
        {1e20, 9, 3, "100000000000000000000.000"},
        {1.2345678901234569e23, 9, 3, "123456789012345702000000.000"},
        {123456789012345678.0, 5, 2, "123456789012345677.00"},
        {123456789012345678.0, 5, 0, "123456789012345677"},
        {1234567890123456.7, 5, 2, "1234567890123456.64"},
        {1e16 + 2, 5, 0, "10000000000000001"},
        {twoTo119, 9, 3, "664613997892457984000000000000000000.000"},
    };
    expectFormats(std::begin(cases), std::end(cases));
}

TEST(FormatFixed, UsesExponentNotationBeyondTheFixedRange) {
    const FormatCase cases[] = {
        {std::nextafter(0x1p119, HUGE_VAL), 9, 3, " 6.6E+0035"},
        {1e-35, 9, 3, " 1.0E-0035"},
        // The loop leaves E = -36 for 1.2e-35, which is below 2^-116; the 19-digit
        // case then writes it with E = -35.
        {1.2e-35, 9, 3, " 1.2E-0035"},
        {9.94e40, 10, 3, " 9.9E+0040"},
        {9.96e40, 10, 3, " 1.0E+0041"},
        {-9.96e40, 10, 3, "-1.0E+0041"},
        {1.2345678e-100, 12, 3, " 1.235E-0100"},
        {0x1p-1074, 12, 2, " 4.941E-0324"},
        {-1e-300, 14, 3, "-1.00000E-0300"},
        {0x1.fffffffffffffp+1023, 26, 3, " 1.79769313486231584E+0308"},
        {0x1.fffffffffffffp+1023, 30, 3, "     1.79769313486231584E+0308"},
    };
    expectFormats(std::begin(cases), std::end(cases));
}

TEST(FormatFixed, WritesSpecialValuesRightAligned) {
    const FormatCase cases[] = {
        {std::nan(""), 9, 3, "      Nan"}, {-std::nan(""), 9, 3, "      Nan"},
        {HUGE_VAL, 9, 3, "     +Inf"},     {-HUGE_VAL, 9, 3, "     -Inf"},
        {std::nan(""), 2, 3, "Nan"},       {HUGE_VAL, 0, 3, "+Inf"},
    };
    expectFormats(std::begin(cases), std::end(cases));
}

// A segment of cross-section 1 from (100.00, 200.00, 0.0, 10.00) to (100.01, 200.10,
// 1.0, 9.99), read as tokens and cut into twentieths as the densifier does.
TEST(FormatFixed, WritesTheDensifiedSegmentOfTheExample) {
    struct Column {
        const char* from;
        const char* to;
        std::vector<std::string> expected;
    };
    std::vector<std::string> y;
    std::vector<std::string> station;
    for (int k = 0; k < 20; ++k) {
        char text[16];
        std::snprintf(text, sizeof text, "200.%03d", 5 * k);
        y.push_back(text);
        std::snprintf(text, sizeof text, "0.%03d", 50 * k);
        station.push_back(text);
    }
    const Column columns[] = {
        {"100.00", "100.01", {"100.000", "100.001", "100.001", "100.002", "100.002",
                              "100.003", "100.003", "100.004", "100.004", "100.005",
                              "100.005", "100.006", "100.006", "100.007", "100.007",
                              "100.008", "100.008", "100.009", "100.009", "100.010"}},
        {"10.00", "9.99", {"10.000", "10.000", "9.999", "9.999", "9.998", "9.998", "9.997",
                           "9.996",  "9.996",  "9.996", "9.995", "9.995", "9.994", "9.994",
                           "9.993",  "9.993",  "9.992", "9.992", "9.991", "9.991"}},
        {"200.00", "200.10", y},
        {"0.0", "1.0", station},
    };
    for (const Column& column : columns) {
        double previous = parsed(column.from);
        double delta = parsed(column.to) - previous;
        for (int k = 1; k <= 20; ++k) {
            double value = previous + (delta * double(k - 1)) / 20;
            SCOPED_TRACE(std::string(column.from) + " step " + std::to_string(k) + ": " +
                         hex(value));
            EXPECT_EQ(column.expected[std::size_t(k - 1)], trimmed(fixedText(value, 9, 3)));
            EXPECT_EQ(column.expected[std::size_t(k - 1)], trimmed(referenceText(value, 9, 3)));
        }
    }
}

// Doubles of every kind: random bit patterns, and the extremes of the ranges.
std::vector<double> awkwardDoubles() {
    std::vector<double> values = {0.0,          -0.0,     0x1p-1074, 0x1p-1022,
                                  0x1p119,      -0x1p119, 1e35,      -9.9999999999999999e34,
                                  1e-35,        0x1p-116, 9.5,       0.5,
                                  std::nan(""), HUGE_VAL, -HUGE_VAL, 0x1.fffffffffffffp+1023};
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) values.push_back(std::bit_cast<double>(random()));
    return values;
}

// The buffer of formatFixedCapacity(w, d) bytes holds every result, and nothing
// is written past the returned length.
TEST(FormatFixed, StaysWithinItsCapacity) {
    const std::vector<double> values = awkwardDoubles();
    for (int w : {-5, 0, 3, 9, 10, 12, 25, 26, 27, 40, 100}) {
        for (int d : {-1, 0, 1, 2, 3, 7, 16, 17, 18, 30, 60}) {
            std::size_t capacity = formatFixedCapacity(w, d);
            std::vector<char> buffer(capacity + 16);
            for (double x : values) {
                std::memset(buffer.data(), '#', buffer.size());
                int length = formatFixed(x, w, d, buffer.data());
                bool unwrittenBeyond =
                    std::string_view(buffer.data() + length, buffer.size() - std::size_t(length))
                        .find_first_not_of('#') == std::string_view::npos;
                if (length < 0 || std::size_t(length) > capacity || !unwrittenBeyond) {
                    ADD_FAILURE() << hex(x) << " at Fixed(" << w << "," << d << ") gave " << length
                                  << " characters for a capacity of " << capacity;
                    return;
                }
            }
        }
    }
}

// ---- The shortcut against the literal form ------------------------------------

// Every check compares formatFixed, with and without a memo of the integer
// part kept from check to check, and its first path, when that does not
// decline, with the literal form, and counts how often the first path takes
// the field.
struct Mismatches {
    long count = 0;
    long checked = 0;
    long taken = 0;
    IntegerPartMemo memo;
    void compare(const char* what, double x, int w, int d, std::string_view got,
                 std::string_view literal) {
        if (got == literal || ++count > 10) return;
        ADD_FAILURE() << hex(x) << " at Fixed(" << w << "," << d << "): " << what << " \"" << got
                      << "\", literal \"" << literal << "\"";
    }
    void check(double x, int w, int d) {
        char reference[128];
        char fast[128];
        char away[128];
        std::string_view literal(reference, std::size_t(formatFixedReference(x, w, d, reference)));
        compare("formatFixed", x, w, d,
                std::string_view(fast, std::size_t(formatFixed(x, w, d, fast))), literal);
        compare("formatFixed with a memo", x, w, d,
                std::string_view(fast, std::size_t(formatFixed(x, w, d, fast, memo))), literal);
        int awayLength = formatFixedAwayFromTies(x, w, d, away);
        ++checked;
        if (awayLength < 0) return;
        ++taken;
        compare("first path", x, w, d, std::string_view(away, std::size_t(awayLength)), literal);
    }
    // The value, and the doubles next to it: the ones that straddle a tie.
    void checkAround(double x, int w, int d, int ulps = 1) {
        check(x, w, d);
        double up = x;
        double down = x;
        for (int k = 0; k < ulps; ++k) {
            up = std::nextafter(up, HUGE_VAL);
            down = std::nextafter(down, -HUGE_VAL);
            check(up, w, d);
            check(down, w, d);
        }
    }
    void add(const Mismatches& other) {
        count += other.count;
        checked += other.checked;
        taken += other.taken;
    }
};

// Calls body(i, mismatches) for i = 0 ... count - 1, spread over the cores.
template <class Body>
Mismatches mismatchesOver(long count, Body body) {
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<Mismatches> found(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (long i = t; i < count; i += threads) body(i, found[t]);
        });
    }
    for (std::thread& worker : workers) worker.join();
    Mismatches total;
    for (const Mismatches& m : found) total.add(m);
    return total;
}

// Asserts no mismatch; the share of the first path is printed, not asserted.
void expectNone(const char* what, const Mismatches& m) {
    EXPECT_EQ(0, m.count) << what;
    std::printf("[ compared ] %s: %ld fields, %.2f%% on the first path\n", what, m.checked,
                m.checked == 0 ? 0.0 : 100.0 * double(m.taken) / double(m.checked));
}

// Ties for three and two decimals lie on multiples of 1/2000 and 1/200, all of
// them on the grid of k/20000; the densifier's twentieths of 0.001 steps too.
void compareOnDecimalGrids(long thousandths, long twentyThousandths, long stride) {
    expectNone("thousandths",
               mismatchesOver(2 * thousandths / stride + 1, [&](long i, Mismatches& m) {
                   double x = double(i * stride - thousandths) / 1000;
                   m.checkAround(x, 9, 3, 3);
                   m.check(x, 12, 3);
               }));
    expectNone("twenty-thousandths",
               mismatchesOver(twentyThousandths / stride + 1, [&](long i, Mismatches& m) {
                   double x = double(i * stride) / 20000;
                   m.checkAround(x, 9, 3, 3);
                   m.checkAround(-x, 9, 3);
                   m.checkAround(x, 9, 2);
                   m.checkAround(x, 10, 4);
                   m.checkAround(x / 100, 8, 1);
                   m.checkAround(500000 + x, 12, 3);
               }));
}

// Random values of the kinds that runs write: plan coordinates, levels and
// stations with up to three decimals and the twentieths between two of them,
// and magnitudes and bit patterns of every size.
void compareOnRandomValues(long count) {
    expectNone("random values", mismatchesOver(count, [](long i, Mismatches& m) {
                   std::mt19937_64 random{uint64_t(i)};
                   long start = std::uniform_int_distribution<long>(0, 10'000'000'000L)(random);
                   long end = start + std::uniform_int_distribution<long>(-20'000, 20'000)(random);
                   double previous = double(start) / 1000;
                   double delta = double(end) / 1000 - previous;
                   for (int k = 1; k <= 20; ++k) {
                       double value = previous + (delta * double(k - 1)) / 20;
                       m.check(value, 12, 3);
                       m.check(value - 500000, 9, 3);
                       m.check(value / 1000, 9, 2);
                   }
                   std::uniform_int_distribution<int> width(0, 14);
                   std::uniform_int_distribution<int> decimals(0, 6);
                   double magnitude =
                       std::pow(10.0, std::uniform_real_distribution<double>(-40, 40)(random));
                   m.check(random() % 2 ? magnitude : -magnitude, width(random), decimals(random));
                   m.check(std::bit_cast<double>(random()), width(random), decimals(random));
               }));
}

// Levels and stations with two or three decimals, the twentieths between two
// of them, and each in every width and decimals that the short field takes
// and a few beyond it.
void compareOnLevelsAndStations(long count) {
    expectNone("levels and stations", mismatchesOver(count, [](long i, Mismatches& m) {
                   std::mt19937_64 random{uint64_t(i) ^ 0x5eed};
                   bool station = i % 2 == 1;
                   long low = station ? 0 : -100'000;
                   long high = station ? 2'000'000 : 10'000'000;
                   long start = std::uniform_int_distribution<long>(low, high)(random);
                   long end = start + std::uniform_int_distribution<long>(-5'000, 5'000)(random);
                   double scale = random() % 4 == 0 ? 100 : 1000;
                   double previous = double(start) / scale;
                   double delta = double(end) / scale - previous;
                   std::uniform_int_distribution<int> width(0, 18);
                   std::uniform_int_distribution<int> decimals(0, 6);
                   for (int k = 1; k <= 20; ++k) {
                       double value = previous + (delta * double(k - 1)) / 20;
                       m.checkAround(value, 9, 3);
                       m.check(value, 12, 3);
                       m.check(value, 8, 2);
                       m.check(value, width(random), decimals(random));
                   }
               }));
}

// Segments as a run densifies them: plan coordinates (0 ... 10^7), levels
// (-100 ... 10000) and stations (0 ... 2000) with two or three decimals, points
// up to some metres apart, and the twenty values previous + (delta × (k-1)) / 20
// of each segment. Many of these lie within double precision of a tie.
void compareOnDensifiedSegments(long count) {
    expectNone("densified segments", mismatchesOver(count, [](long i, Mismatches& m) {
                   std::mt19937_64 random{uint64_t(i) ^ 0xd3a5};
                   struct Range {
                       long low, high, step;  // in thousandths
                   };
                   const Range ranges[] = {{0, 10'000'000'000L, 50'000},
                                           {-100'000, 10'000'000, 5'000},
                                           {0, 2'000'000, 10'000}};
                   const Range& r = ranges[i % 3];
                   long unit = random() % 3 == 0 ? 10 : 1;  // two or three decimals
                   long start = std::uniform_int_distribution<long>(r.low, r.high)(random);
                   long end = start + std::uniform_int_distribution<long>(-r.step, r.step)(random);
                   double previous = double(start / unit) / double(1000 / unit);
                   double delta = double(end / unit) / double(1000 / unit) - previous;
                   for (int k = 1; k <= 20; ++k) {
                       double value = previous + (delta * double(k - 1)) / 20;
                       m.check(value, 9, 3);
                   }
               }));
}

// Doubles spread evenly over the ranges that runs meet, with any bits; bit
// patterns of every kind; and bit patterns within the first path's range.
void compareOnRandomDoubles(long count) {
    expectNone("random doubles", mismatchesOver(count, [](long i, Mismatches& m) {
                   std::mt19937_64 random{uint64_t(i) ^ 0xb175};
                   const double ranges[][2] = {{0, 1e7}, {-100, 10000}, {0, 2000}, {-1, 1}};
                   const double* r = ranges[i % 4];
                   double x = std::uniform_real_distribution<double>(r[0], r[1])(random);
                   m.check(x, 9, 3);
                   m.check(x, 9, 2);
                   m.check(x, 12, 4);
                   m.check(std::bit_cast<double>(random()), int(random() % 14), int(random() % 6));
                   // Sign, exponent 2^-15 ... 2^36, any fraction.
                   uint64_t exponent = 1023 - 15 + random() % 52;
                   double inRange =
                       std::bit_cast<double>((random() & 0x800F'FFFF'FFFF'FFFFu) | exponent << 52);
                   m.check(inRange, 9, int(1 + random() % 4));
               }));
}

// Around the ends of the first path's range, and in the magnitudes where the
// digit string's scaling takes two steps (s reaches 16 after the first).
void compareAtTheLimits(long count) {
    expectNone("range limits", mismatchesOver(count, [](long i, Mismatches& m) {
                   const double limits[] = {0x1p-14, 0x1p36, 0x1p36 / 10, 0x1p36 / 1000};
                   double limit = limits[i % 4];
                   long step = i / 4;
                   double up = limit;
                   double down = limit;
                   for (long k = 0; k < step % 64; ++k) {
                       up = std::nextafter(up, HUGE_VAL);
                       down = std::nextafter(down, 0.0);
                   }
                   for (int d = 0; d <= 5; ++d) {
                       m.check(up, 9, d);
                       m.check(-down, 9, d);
                   }
               }));
    expectNone("two-step scalings", mismatchesOver(count, [](long i, Mismatches& m) {
                   // [16, 2^(b+1)) × 10^h for the exponents b = -10, 13, 23 and 33.
                   const double from[] = {0.0016, 16000, 1.6e7, 1.6e10};
                   const double to[] = {0x1p-9, 0x1p14, 0x1p24, 0x1p34};
                   std::mt19937_64 random{uint64_t(i) ^ 0x2575};
                   std::size_t r = std::size_t(i % 4);
                   double x = std::uniform_real_distribution<double>(from[r], to[r])(random);
                   int d = int(1 + random() % 4);
                   double tie = (std::floor(x * 20000) + 0.5) / 20000;  // near a tie of any d
                   m.check(x, 9, d);
                   m.checkAround(tie, 9, d, 2);
               }));
}

TEST(FormatFixedAwayFromTies, WritesWhatTheRulesGiveOrDeclines) {
    struct Case {
        double x;
        int w;
        int d;
        const char* expected;  // nullptr: the first path declines
    };
    const Case cases[] = {
        {12.3456, 9, 3, "   12.346"},
        {-12.3456, 9, 3, "  -12.346"},
        {9.9996, 9, 3, "   10.000"},   // the carry makes a new digit
        {-0.0004, 9, 3, "   -0.000"},  // rounds to zero and keeps its sign
        {0.0123, 9, 3, "    0.012"},   // below 1
        {0.00125, 9, 2, "     0.00"},  // p < -1
        {12345678.9, 9, 3, "12345678.900"},
        {123456.78, 5, 1, "123456.8"},
        {1234.5678, 12, 4, "   1234.5678"},
        {12.3455, 9, 3, nullptr},  // within reach of the tie
        {100 + (0.01 * 1) / 20, 9, 3, nullptr},
        {0.0, 9, 3, nullptr},
        {-0.0, 9, 3, nullptr},
        {0x1p-15, 9, 3, nullptr},
        {0x1p36, 9, 3, nullptr},
        {std::nan(""), 9, 3, nullptr},
        {-HUGE_VAL, 9, 3, nullptr},
        {12.3456, 9, 0, nullptr},
        {12.3456, 9, 5, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.x) + " at Fixed(" + std::to_string(c.w) + "," + std::to_string(c.d) +
                     ")");
        char text[64];
        int length = formatFixedAwayFromTies(c.x, c.w, c.d, text);
        if (c.expected == nullptr) {
            EXPECT_EQ(-1, length);
        } else {
            ASSERT_GE(length, 0);
            EXPECT_EQ(c.expected, std::string(text, std::size_t(length)));
            EXPECT_EQ(c.expected, referenceText(c.x, c.w, c.d));
        }
    }
}

TEST(FormatFixedAwayFromTies, MatchesTheLiteralFormOnDensifiedSegments) {
    compareOnDensifiedSegments(300'000);
}

TEST(FormatFixedAwayFromTies, MatchesTheLiteralFormOnRandomDoubles) {
    compareOnRandomDoubles(1'000'000);
}

TEST(FormatFixedAwayFromTies, MatchesTheLiteralFormAtTheLimits) {
    compareAtTheLimits(200'000);
}

TEST(FormatFixedShortcut, MatchesTheLiteralFormOnSampledGrids) {
    compareOnDecimalGrids(2'000'000, 4'000'000, 1);
    compareOnDecimalGrids(10'000'000'000L, 2'000'000'000L, 99'991);
}

TEST(FormatFixedShortcut, MatchesTheLiteralFormOnRandomValues) {
    compareOnRandomValues(100'000);
}

TEST(FormatFixedShortcut, MatchesTheLiteralFormOnLevelsAndStations) {
    compareOnLevelsAndStations(100'000);
}

#ifdef TRELVANE_EXHAUSTIVE
TEST(FormatFixedShortcut, MatchesTheLiteralFormOnWholeGrids) {
    compareOnDecimalGrids(1'000'000'000L, 200'000'000L, 1);
}

TEST(FormatFixedShortcut, MatchesTheLiteralFormOnManyRandomValues) {
    compareOnRandomValues(20'000'000);
}

TEST(FormatFixedShortcut, MatchesTheLiteralFormOnManyLevelsAndStations) {
    compareOnLevelsAndStations(20'000'000);
}

TEST(FormatFixedAwayFromTies, MatchesTheLiteralFormOnManyDensifiedSegments) {
    compareOnDensifiedSegments(30'000'000);
}

TEST(FormatFixedAwayFromTies, MatchesTheLiteralFormOnManyRandomDoubles) {
    compareOnRandomDoubles(100'000'000);
}

TEST(FormatFixedAwayFromTies, MatchesTheLiteralFormOnManyValuesAtTheLimits) {
    compareAtTheLimits(20'000'000);
}
#endif

// ---- parseInteger -----------------------------------------------------------

TEST(ParseInteger, ConvertsAcceptedTokens) {
    struct Case {
        const char* token;
        int32_t expected;
    };
    const Case cases[] = {
        {"12", 12},
        {"+12", 12},
        {"-12", -12},
        {"  7", 7},
        {"0", 0},
        {"-0", 0},
        {"000000000000000000000000000012", 12},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"$1F", 31},
        {"x1F", 31},
        {"X1f", 31},
        {"0x1F", 31},
        {"0X1F", 31},
        {"-$1F", -31},
        {"$7FFFFFFF", 2147483647},
        // Hexadecimal digits are a 32-bit pattern, with no size check.
        {"$FFFFFFFF", -1},
        {"$80000000", INT32_MIN},
        {"-$80000000", INT32_MIN},
        {"$000000000FFFFFFFF", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        ParsedInteger result = parseInteger(c.token);
        EXPECT_EQ(0, result.errorPosition);
        EXPECT_EQ(c.expected, result.value);
    }
}

TEST(ParseInteger, RejectsOtherTokens) {
    struct Case {
        const char* token;
        int errorPosition;  // the first character not used, or one past the end
    };
    const Case cases[] = {
        {"12.0", 3},
        {"1e3", 2},
        {"1,5", 2},
        {"12 ", 3},
        {"", 1},
        {"-", 2},
        {"+", 2},
        {"$", 2},
        {"0x", 3},
        {"- 1", 2},
        {"abc", 1},
        // Too large: the sign flipped on the tenth digit ...
        {"2147483648", 11},
        {"-2147483649", 12},
        // ... or the digits stopped before the next one.
        {"4294967295", 10},
        {"21474836470", 11},
        {"12345678901234567890123456789012", 11},  // the first 32 of a 40-digit token
        {"$100000000", 10},
        {"$FFFFFFFF0", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(c.errorPosition, parseInteger(c.token).errorPosition);
    }
}

// ---- parseReal --------------------------------------------------------------

class ParseReal : public ::testing::Test {
  protected:
    void SetUp() override { std::feclearexcept(FE_ALL_EXCEPT); }
    static bool overflowed() { return std::fetestexcept(FE_OVERFLOW) != 0; }
};

TEST_F(ParseReal, ConvertsAcceptedTokens) {
    struct Case {
        const char* token;
        double expected;
    };
    const Case cases[] = {
        {"1.5", 1.5},
        {"1.5E+2", 150},
        {"1.5e2", 150},
        {".5", 0.5},
        {"5.", 5},
        {"-0", -0.0},
        {"-.", -0.0},
        {".", 0},
        {"e5", 0},
        {"  +2.25", 2.25},
        {"-.5e1", -5},
        {"100.00", 100.00},
        {"100.01", 100.01},
        {"200.10", 200.10},
        {"9.99", 9.99},
        {"10.00", 10.00},
        {"500123.457", 500123.457},
        {"1e-700", 0},
        {"1e308", 1e308},
        // Exponents wrap at 32 bits: 2^32 is 0, and X - F = -2^31 scales to 0.
        {"1e4294967296", 1},
        {"1.5e-2147483647", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        ParsedReal result = parseReal(c.token);
        EXPECT_EQ(0, result.errorPosition);
        EXPECT_EQ(hex(c.expected), hex(result.value));
    }
    EXPECT_FALSE(overflowed());
}

// Each digit is v := (v × 10 + k) - 48 with the character code k: the sum
// rounds before the 48 comes off. Adding the digit value instead gives
// 0x1.3e975beeae8d2p+56 for this token.
TEST_F(ParseReal, AddsTheCharacterCodeBeforeTakingAway48) {
    EXPECT_EQ("0x1.3e975beeae8d1p+56", hex(parsed("89675463696223508")));
}

TEST_F(ParseReal, RejectsOtherTokens) {
    struct Case {
        const char* token;
        double value;  // what the reading had computed when it stopped
        int errorPosition;
    };
    const Case cases[] = {
        {"1,5", 1, 2},    {"1e", 1, 3},   {"1e+", 1, 4}, {"1.2.3", 1.2, 4},
        {"inf", 0, 1},    {"-", -0.0, 2}, {"", 0, 1},    {"+", 0, 2},
        {"1.5 ", 1.5, 4}, {"0x1F", 0, 2}, {".e", 0, 3},  {"1e5.0", 1e5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        ParsedReal result = parseReal(c.token);
        EXPECT_EQ(c.errorPosition, result.errorPosition);
        EXPECT_EQ(hex(c.value), hex(result.value));
    }
    EXPECT_FALSE(overflowed());
}

// A value that leaves the double range raises the overflow, accepted token or
// not; traps are off in the tests, so the product gives infinity.
TEST_F(ParseReal, OverflowRaisesTheOverflowException) {
    struct Case {
        const char* token;
        double value;
        bool accepted;
    };
    const Case cases[] = {
        {"1e700", HUGE_VAL, true},
        {"-1e700", -HUGE_VAL, true},
        {"1e700x", HUGE_VAL, false},
        {"0e700", HUGE_VAL, true},
        {"2e308", HUGE_VAL, true},
        {"1.5e2147483647", HUGE_VAL, true},
        // -2^31 - 1 wraps to 2^31 - 1.
        {"1.5e-2147483648", HUGE_VAL, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        std::feclearexcept(FE_ALL_EXCEPT);
        ParsedReal result = parseReal(c.token);
        EXPECT_TRUE(overflowed());
        EXPECT_EQ(c.value, result.value);
        EXPECT_EQ(c.accepted, result.errorPosition == 0);
    }
}

// ---- The short readers against the literal forms ----------------------------

// Tokens of every shape the readers meet and many they should not: a sign,
// 0 to 20 integer digits, a point with 0 to 20 fraction digits, an exponent,
// hexadecimal prefixes, a stray character, leading blanks; and the values of
// a run as Fixed(9,3) writes them.
std::string randomToken(std::mt19937_64& random) {
    auto chance = [&](int percent) { return int(random() % 100) < percent; };
    auto digits = [&](std::string& token, uint64_t count) {
        for (uint64_t k = 0; k < count; ++k) token += char('0' + random() % 10);
    };
    std::string token;
    if (chance(3)) token += "  ";
    if (chance(30)) token += chance(50) ? '-' : '+';
    if (chance(5)) token += chance(50) ? "$" : "0x";
    if (chance(10)) token += "999999999999999";  // near the end of the exact range
    digits(token, random() % 21);
    if (chance(60)) {
        token += '.';
        digits(token, random() % 21);
    }
    if (chance(10)) {
        token += chance(50) ? 'e' : 'E';
        if (chance(50)) token += chance(50) ? '-' : '+';
        digits(token, random() % 4);
    }
    if (chance(5)) {
        const char stray[] = ".,eE+- x$Aa";
        token.insert(random() % (token.size() + 1), 1, stray[random() % (sizeof stray - 1)]);
    }
    return token;
}

std::string runToken(std::mt19937_64& random) {
    double ranges[][2] = {{0, 1e7}, {-100, 10000}, {0, 2000}};
    const double* range = ranges[random() % 3];
    double x = std::uniform_real_distribution<double>(range[0], range[1])(random);
    return trimmed(fixedText(x, 9, int(random() % 4)));
}

struct ReaderMismatches {
    long count = 0;
    template <class Parsed>
    void check(const std::string& token, Parsed fast, Parsed literal, const char* what) {
        bool same = fast.errorPosition == literal.errorPosition &&
                    std::memcmp(&fast.value, &literal.value, sizeof fast.value) == 0;
        if (!same && ++count <= 10) {
            ADD_FAILURE() << what << " of \"" << token << "\": short (" << describe(fast.value)
                          << ", " << fast.errorPosition << "), literal (" << describe(literal.value)
                          << ", " << literal.errorPosition << ")";
        }
    }
    static std::string describe(double v) { return hex(v); }
    static std::string describe(int32_t v) { return std::to_string(v); }
};

long readerMismatchesOver(long count, uint64_t seed) {
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<ReaderMismatches> found(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            std::mt19937_64 random{seed + t};
            for (long i = t; i < count; i += threads) {
                std::string token = i % 4 == 0 ? runToken(random) : randomToken(random);
                found[t].check(token, parseReal(token), parseRealReference(token), "parseReal");
                found[t].check(token, parseInteger(token), parseIntegerReference(token),
                               "parseInteger");
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    long total = 0;
    for (const ReaderMismatches& m : found) total += m.count;
    return total;
}

// The edges of the short readers: the largest exact digit strings, 19 and 20
// digits, 9 and 10 integer digits, the point at every place.
TEST(ShortReaders, MatchTheLiteralFormsAtTheirEdges) {
    ReaderMismatches m;
    std::vector<std::string> tokens = {"",
                                       "-",
                                       "+",
                                       ".",
                                       "-.",
                                       "5.",
                                       ".5",
                                       "-0",
                                       "+0",
                                       "0",
                                       "-0.0",
                                       "999999999",
                                       "-999999999",
                                       "1000000000",
                                       "2147483647",
                                       "-2147483648",
                                       "00000000000000000000001",
                                       "1.",
                                       "1e5",
                                       " 1"};
    for (uint64_t v :
         {(uint64_t{1} << 53) - 49, (uint64_t{1} << 53) - 48, (uint64_t{1} << 53) - 47,
          (uint64_t{1} << 53), 9999999999999999999u, 1000000000000000000u, 123456789012345678u}) {
        std::string digits = std::to_string(v);
        for (std::size_t point = 0; point <= digits.size(); ++point) {
            std::string withPoint = digits;
            withPoint.insert(point, ".");
            tokens.push_back(withPoint);
            tokens.push_back("-" + withPoint);
        }
        tokens.push_back(digits);
        tokens.push_back(digits + "0");
    }
    for (const std::string& token : tokens) {
        m.check(token, parseReal(token), parseRealReference(token), "parseReal");
        m.check(token, parseInteger(token), parseIntegerReference(token), "parseInteger");
    }
    EXPECT_EQ(0, m.count);
}

TEST(ShortReaders, MatchTheLiteralFormsOnRandomTokens) {
    EXPECT_EQ(0, readerMismatchesOver(1'000'000, 11));
}

#ifdef TRELVANE_EXHAUSTIVE
TEST(ShortReaders, MatchTheLiteralFormsOnManyRandomTokens) {
    EXPECT_EQ(0, readerMismatchesOver(100'000'000, 1'000'003));
}
#endif

}  // namespace
}  // namespace trelvane
