// The self-check on a finished run: the densified profiles that the reading
// keeps are the file's, and with the DEM's levels left as they were the check
// gives back the run's own offsets, whether it takes the profiles kept or
// reads the folder again for them, on one thread or several.
#include "burn/self_check.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>

#include "burn/burn_fixture.h"
#include "burn/run_sections.h"
#include "support/zero_filled.h"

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

}  // namespace
}  // namespace trelvane::testing
