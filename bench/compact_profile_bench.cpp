// Keeping a densified profile compact and giving it back: what the burn's
// reading and its self-check pay for every section, on a profile of the
// capacity bench's size (500 surveyed points densified to 9981).
#include "burn/compact_profile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

using trelvane::ProfilePoint;
using trelvane::SectionProfile;
using trelvane::burn::CompactProfile;

constexpr int Segments = 499;

// 20 steps a segment, every value rounded to thousandths, at coordinates
// of UTM size.
std::unique_ptr<SectionProfile> densifiedProfile() {
    auto profile = std::make_unique<SectionProfile>();
    int count = 0;
    for (int i = 0; i <= Segments * 20; ++i) {
        double along = i / 20 * 0.731 + (i % 20) * 0.731 / 20;
        auto thousandths = [](double v) { return std::round(v * 1000) / 1000; };
        profile->points[count++] =
            ProfilePoint{thousandths(1500000.25 + along), thousandths(5400000.5 - 0.5 * along),
                         thousandths(along * 1.118), thousandths(98.765 - std::sin(along / 10))};
    }
    profile->pointCount = count;
    return profile;
}

void KeepWithLevels(benchmark::State& state) {
    std::unique_ptr<SectionProfile> profile = densifiedProfile();
    for (auto _ : state) {
        CompactProfile kept;
        benchmark::DoNotOptimize(kept.keep(*profile, true));
    }
    state.SetItemsProcessed(state.iterations() * profile->pointCount);
}
BENCHMARK(KeepWithLevels);

void RestoreWithLevels(benchmark::State& state) {
    std::unique_ptr<SectionProfile> profile = densifiedProfile();
    CompactProfile kept;
    kept.keep(*profile, true);
    auto restored = std::make_unique<SectionProfile>();
    for (auto _ : state) {
        kept.restore(*restored);
        benchmark::DoNotOptimize(restored->points[restored->pointCount - 1]);
    }
    state.SetItemsProcessed(state.iterations() * profile->pointCount);
}
BENCHMARK(RestoreWithLevels);

}  // namespace
