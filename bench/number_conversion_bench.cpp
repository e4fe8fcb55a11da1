// The number conversions on the values that the densifier writes: plan
// coordinates around 500000 and levels around 100, with three decimals, and
// the twentieths between two consecutive points. Each iteration is one call.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "textio/format_fixed_reference.h"
#include "textio/number_conversion.h"

namespace trelvane {
namespace {

constexpr std::size_t ValueCount = 1 << 14;  // a power of two, cycled through

struct DensifierValues {
    std::vector<double> values;
    std::vector<std::string> tokens;  // the values as Fixed(9,3) writes them, trimmed
};

double withThreeDecimals(std::mt19937_64& random, double centre, double halfRange) {
    std::uniform_int_distribution<int64_t> thousandths(-int64_t(halfRange * 1000),
                                                       int64_t(halfRange * 1000));
    return centre + double(thousandths(random)) / 1000;
}

// Segments between points a few metres apart, 20 records each, with the
// densifier's arithmetic: previous + (delta × (k - 1)) / 20.
const DensifierValues& densifierValues() {
    static const DensifierValues data = [] {
        DensifierValues d;
        std::mt19937_64 random(20);
        while (d.values.size() < ValueCount) {
            struct Range {
                double centre, halfRange, step;
            };
            for (Range r : {Range{500000, 5000, 25}, Range{500000, 5000, 25}, Range{100, 20, 2}}) {
                double previous = withThreeDecimals(random, r.centre, r.halfRange);
                double current = withThreeDecimals(random, previous, r.step);
                double delta = current - previous;
                for (int k = 1; k <= 20; ++k) {
                    d.values.push_back(previous + (delta * double(k - 1)) / 20);
                }
            }
        }
        d.values.resize(ValueCount);
        for (double x : d.values) {
            char text[64];
            int length = formatFixed(x, 9, 3, text);
            std::string token(text, std::size_t(length));
            d.tokens.push_back(token.substr(token.find_first_not_of(' ')));
        }
        return d;
    }();
    return data;
}

template <int (*Format)(double, int, int, char*)>
void formatDensifierValues(benchmark::State& state) {
    const std::vector<double>& values = densifierValues().values;
    char text[formatFixedCapacity(9, 3)];
    std::size_t i = 0;
    for (auto _ : state) {
        int length = Format(values[i++ & (ValueCount - 1)], 9, 3, text);
        benchmark::DoNotOptimize(length);
        benchmark::DoNotOptimize(text);
    }
}

void parseDensifierTokens(benchmark::State& state) {
    const std::vector<std::string>& tokens = densifierValues().tokens;
    std::size_t i = 0;
    for (auto _ : state) {
        ParsedReal parsed = parseReal(tokens[i++ & (ValueCount - 1)]);
        benchmark::DoNotOptimize(parsed);
    }
}

// The first path alone; its counter is the share of the values that it takes
// rather than declining to the digit string.
void formatDensifierValuesAwayFromTies(benchmark::State& state) {
    const std::vector<double>& values = densifierValues().values;
    char text[formatFixedCapacity(9, 3)];
    std::size_t taken = 0;
    for (double x : values) taken += formatFixedAwayFromTies(x, 9, 3, text) >= 0 ? 1 : 0;
    std::size_t i = 0;
    for (auto _ : state) {
        int length = formatFixedAwayFromTies(values[i++ & (ValueCount - 1)], 9, 3, text);
        benchmark::DoNotOptimize(length);
        benchmark::DoNotOptimize(text);
    }
    state.counters["taken"] = double(taken) / double(values.size());
}

// The four Fixed(9,3) fields of one densified record, x, y, station and z, one
// after another into one line, as the record writer lays them out.
void formatRecordFields(benchmark::State& state) {
    const std::vector<double>& values = densifierValues().values;
    char line[4 * formatFixedCapacity(9, 3)];
    std::size_t i = 0;
    for (auto _ : state) {
        char* at = line;
        for (int field = 0; field < 4; ++field) {
            at += formatFixed(values[i++ & (ValueCount - 1)], 9, 3, at);
        }
        benchmark::DoNotOptimize(at);
        benchmark::DoNotOptimize(line);
    }
    state.SetItemsProcessed(state.iterations() * 4);
}

// Section numbers as the record reader meets them.
void parseSectionNumbers(benchmark::State& state) {
    static const std::vector<std::string> tokens = [] {
        std::vector<std::string> t;
        for (std::size_t k = 0; k < ValueCount; ++k) t.push_back(std::to_string(1 + k % 2000));
        return t;
    }();
    std::size_t i = 0;
    for (auto _ : state) {
        ParsedInteger parsed = parseInteger(tokens[i++ & (ValueCount - 1)]);
        benchmark::DoNotOptimize(parsed);
    }
}

void parseDensifierTokensLiterally(benchmark::State& state) {
    const std::vector<std::string>& tokens = densifierValues().tokens;
    std::size_t i = 0;
    for (auto _ : state) {
        ParsedReal parsed = parseRealReference(tokens[i++ & (ValueCount - 1)]);
        benchmark::DoNotOptimize(parsed);
    }
}

BENCHMARK(formatDensifierValues<formatFixed>)->Name("formatFixed(x, 9, 3)");
BENCHMARK(formatDensifierValues<formatFixedReference>)->Name("formatFixedReference(x, 9, 3)");
BENCHMARK(formatDensifierValuesAwayFromTies)->Name("formatFixedAwayFromTies(x, 9, 3)");
BENCHMARK(formatRecordFields)->Name("formatFixed, 4 fields of a record");
BENCHMARK(parseDensifierTokens)->Name("parseReal(token)");
BENCHMARK(parseDensifierTokensLiterally)->Name("parseRealReference(token)");
BENCHMARK(parseSectionNumbers)->Name("parseInteger(section number)");

}  // namespace
}  // namespace trelvane
