// The self-check on a finished run: the densified profiles that the reading
// keeps are the file's, and with the DEM's levels left as they were the check
// gives back the run's own offsets, whether it takes the profiles kept or
// reads the folder again for them, on one thread or several.
#include "burn/self_check.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <random>
#include <string_view>

#include "burn/burn_fixture.h"
#include "burn/run_sections.h"
#include "pointfiles/densify_steps.h"
#include "support/zero_filled.h"
#include "textio/number_conversion.h"

namespace trelvane::testing {
namespace {

using burn::CompactProfile;
using burn::SectionCheck;
using burn::SectionInput;

class InFolder {
  public:
    explicit InFolder(const std::filesystem::path& folder)
        : before_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(before_); }

  private:
    std::filesystem::path before_;
};

bool sameBits(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

void expectSamePoints(const CompactProfile& kept, const SectionProfile& file, bool withLevels,
                      int32_t section) {
    ASSERT_TRUE(kept.kept()) << "section " << section;
    ZeroFilled<SectionProfile> restored;
    kept.restore(*restored);
    ASSERT_EQ(restored->pointCount, file.pointCount) << "section " << section;
    for (int32_t i = 0; i < file.pointCount; ++i) {
        const ProfilePoint& a = file.points[i];
        const ProfilePoint& b = restored->points[i];
        ASSERT_TRUE(sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.station, b.station) &&
                    (!withLevels || sameBits(a.z, b.z)))
            << "section " << section << ", point " << i + 1;
    }
}

// A widening, falling channel at UTM size whose sections do not all have
// the same number of points.
Reach reachOfUnequalSections() {
    StraightReach straight{{1500000, 5400000, 0.5}, 0.003, 0.002};
    Reach reach = straight.reach();
    reach.sections[1].points.erase(reach.sections[1].points.begin() + 1);
    reach.sections[3].points.erase(reach.sections[3].points.begin() + 2,
                                   reach.sections[3].points.begin() + 4);
    return reach;
}

TEST(SelfCheck, KeepsTheFilesProfilesAndGivesTheRunsOffsetsBackForUnchangedLevels) {
    ReachRun run(reachOfUnequalSections());
    InFolder in(run.run());
    burn::RunSections read = burn::readRunSections();
    ASSERT_EQ(read.sections.size(), 5u);

    SectionVisitor visitor;
    visitor.start = [](const SectionCounts&) {};
    visitor.visit = [&](const SectionReading& reading) {
        const SectionInput& section = read.sections[static_cast<std::size_t>(reading.section - 1)];
        expectSamePoints(section.surveyedDensified, reading.surveyed, true, reading.section);
        expectSamePoints(section.demDensified, reading.dem, false, reading.section);
    };
    visitSections(*read.folder, visitor, VisitThreads::one);

    for (unsigned threads : {1u, 3u}) {
        for (bool allKept : {true, false}) {
            std::vector<SectionInput> sections = read.sections;
            if (!allKept) {
                // These the check has to read from the folder again.
                for (std::size_t s = 0; s < sections.size(); s += 2) {
                    sections[s].surveyedDensified = CompactProfile{};
                }
                sections[3].demDensified = CompactProfile{};
            }
            std::vector<SectionCheck> checks(sections.size());
            for (std::size_t s = 0; s < sections.size(); ++s) {
                checks[s].number = sections[s].number;
                checks[s].offsetBefore = sections[s].usedOffset;
                checks[s].burned = sections[s].dem;
            }
            burn::checkOffsets(*read.folder, sections, checks, threads);
            for (std::size_t s = 0; s < sections.size(); ++s) {
                SCOPED_TRACE(::testing::Message() << "section " << s + 1 << ", " << threads
                                                  << " thread(s), all kept " << allKept);
                ASSERT_TRUE(sections[s].hasOffset);
                ASSERT_TRUE(checks[s].offsetAfter.has_value());
                EXPECT_TRUE(sameBits(*checks[s].offsetAfter, sections[s].usedOffset))
                    << *checks[s].offsetAfter << " against " << sections[s].usedOffset;
                // The terrain is as it was: the check finds it still missing the channel.
                ASSERT_GT(sections[s].usedOffset, 0.02);
                EXPECT_FALSE(checks[s].passes);
                EXPECT_FALSE(sections[s].surveyedDensified.kept());
            }
        }
    }
}

double writtenAndRead(double value) {
    char text[formatFixedCapacity(9, 3) + 1];
    int length = formatFixed(value, 9, 3, text);
    return parseReal(std::string_view(text, static_cast<std::size_t>(length))).value;
}

// The rounding taken from the product, against the field written and read:
// the ends of its range, ties and their neighbours, and the densifier's own
// steps between levels of three decimals, which fall on ties all the time.
TEST(SelfCheck, GivesLevelsBackAsTheFieldWrittenAndReadGivesThem) {
    std::vector<double> values = {0.0,     -0.0,
                                  0x1p-14, std::nextafter(0x1p-14, 0.0),
                                  0x1p36,  std::nextafter(0x1p36, 0.0),
                                  1e-9,    -0.0004,
                                  0.0005,  -0.0005,
                                  12.3455, 100.0005,
                                  9.9995,  1e12,
                                  -6.5e10, 5400000.0005};
    std::mt19937_64 random(19);
    std::uniform_int_distribution<int64_t> thousandths(-2'000'000, 9'000'000);
    std::uniform_int_distribution<int64_t> rise(-60, 60);
    std::uniform_real_distribution<double> anywhere(-1e7, 1e7);
    for (int i = 0; i < 200000; ++i) {
        double start = static_cast<double>(thousandths(random)) / 1000;
        double end = start + static_cast<double>(rise(random)) / 1000;
        double step = stepValue(start, end - start, 1 + i % DensifySteps);
        double tie = (static_cast<double>(thousandths(random)) + 0.5) / 1000;
        for (double v : {step, tie, std::nextafter(tie, 0.0), std::nextafter(tie, 1e9),
                         anywhere(random), anywhere(random) * 1e-6}) {
            values.push_back(v);
        }
    }
    for (double value : values) {
        ASSERT_TRUE(sameBits(burn::asWritten(value), writtenAndRead(value)))
            << std::hexfloat << value;
    }
}

}  // namespace
}  // namespace trelvane::testing
