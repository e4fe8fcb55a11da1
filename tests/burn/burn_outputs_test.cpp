// The numbers of conditioned_sections.csv: the fixed-point writer's short
// path where it takes the value, printf elsewhere, against printf alone.
#include "burn/burn_outputs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace trelvane::testing {
namespace {

std::string printed(double value) {
    char text[burn::ThreeDecimalsCapacity];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

std::string formatted(double value) {
    char text[burn::ThreeDecimalsCapacity];
    return {text, static_cast<std::size_t>(burn::formatThreeDecimals(value, text))};
}

// Zeros of both signs, the ends of the short path's range, ties and their
// neighbours, magnitudes of stations, UTM coordinates and levels, and the
// largest doubles.
TEST(BurnOutputs, WriteThreeDecimalsAsPrintfDoes) {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  -0.0004,
                                  0.0005,
                                  -0.0005,
                                  0x1p-14,
                                  std::nextafter(0x1p-14, 0.0),
                                  0x1p36,
                                  std::nextafter(0x1p36, 0.0),
                                  1e-300,
                                  9.9995,
                                  12.3455,
                                  5400000.0005,
                                  std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::max()};
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int64_t> thousandths(-6'000'000'000, 6'000'000'000);
    std::uniform_real_distribution<double> anywhere(-6e6, 6e6);
    for (int i = 0; i < 100000; ++i) {
        double tie = (static_cast<double>(thousandths(random)) + 0.5) / 1000;
        for (double v : {tie, std::nextafter(tie, -1e12), std::nextafter(tie, 1e12),
                         anywhere(random), anywhere(random) * 1e-5}) {
            values.push_back(v);
        }
    }
    for (double value : values)
        ASSERT_EQ(formatted(value), printed(value)) << std::hexfloat << value;
}

}  // namespace
}  // namespace trelvane::testing
