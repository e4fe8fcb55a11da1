/*
 * Runs ProgressLines against a string stream and compares the whole text written, so a missing,
 * extra or reordered line fails a test as surely as a wrong number.
 */
#include "gis/progress_lines.h"

#include <gtest/gtest.h>

#include <sstream>

namespace trelvane::gis {
namespace {

TEST(ProgressLines, StagesAndStepsGiveRisingWholePercentages) {
    std::ostringstream out;
    ProgressLines progress(&out);
    progress.stage("reading the survey", 0, 10);
    progress.stage("sampling DEM profiles", 10, 50);
    // The stage spans 10 to 50, so each of the 8 steps adds 40 / 8 = 5; the last reaches 50, and
    // the next stage tells 50 again under its own name.
    for (std::size_t done = 1; done <= 8; ++done) progress.advance(done, 8);
    progress.stage("writing the point files", 50, 100);
    // 50 + 50 / 3 is 66.67, and the fraction is cut off to give 66.
    progress.advance(1, 3);
    progress.advance(1, 3);  // no step forward: no line
    progress.finish();
    EXPECT_EQ(
        "progress: 0% reading the survey\n"
        "progress: 10% sampling DEM profiles\n"
        "progress: 15% sampling DEM profiles\n"
        "progress: 20% sampling DEM profiles\n"
        "progress: 25% sampling DEM profiles\n"
        "progress: 30% sampling DEM profiles\n"
        "progress: 35% sampling DEM profiles\n"
        "progress: 40% sampling DEM profiles\n"
        "progress: 45% sampling DEM profiles\n"
        "progress: 50% sampling DEM profiles\n"
        "progress: 50% writing the point files\n"
        "progress: 66% writing the point files\n"
        "progress: 100% done\n",
        out.str());
}

TEST(ProgressLines, NeverGoesBackNorBeyondItsStage) {
    std::ostringstream out;
    ProgressLines progress(&out);
    progress.stage("loading", 0, 60);
    progress.advance(9, 10);
    progress.stage("computing", 40, 50);  // starts before what was told
    // Held at the stage's end this is 50, still below the 54 already told, so no line comes.
    progress.advance(7, 5);               // more than the total
    progress.advance(3, 0);               // an empty stage
    EXPECT_EQ(
        "progress: 0% loading\n"
        "progress: 54% loading\n"
        "progress: 54% computing\n",
        out.str());
}

}  // namespace
}  // namespace trelvane::gis
