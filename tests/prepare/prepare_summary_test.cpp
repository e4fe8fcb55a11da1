/*
 * Fixes the whole text that printSummary writes for a small hand-made preparation of two sections.
 * The helper builds each section from its plan and from counts alone, the test adds changes,
 * warnings, options and a grid, and the complete report is compared as one string. Any change of
 * wording, order, rounding or column width therefore shows up here.
 */
#include "prepare/prepare_summary.h"

#include <gtest/gtest.h>

#include <sstream>

namespace trelvane::prepare {
namespace {

// The levels are zeros, one for each plan point, and the DEM points are default ones. The report
// is checked on their numbers and not on their values, so a section of 500 DEM points needs no
// data.
Section section(int number, const std::string& id, std::vector<gis::PlanPoint> plan,
                std::size_t demPoints, double spacing, bool widened, std::size_t skipped) {
    Section made;
    made.number = number;
    made.sourceId = id;
    made.plan = std::move(plan);
    made.levels.assign(made.plan.size(), 0);
    made.dem.points.resize(demPoints);
    made.dem.spacing = spacing;
    made.dem.widened = widened;
    made.dem.skippedNoData = skipped;
    return made;
}

TEST(PrepareSummary, SaysWhatWasReadAndWrittenLineByLine) {
    // The plan lengths can be checked by hand: (0, 0) to (3, 4) is 5, and 600 up plus 1 across is
    // 601. The totals are sums over both sections: 2 + 3 surveyed points, 6 + 500 DEM points and 0
    // + 2 skipped ones.
    std::vector<Section> sections = {
        section(1, "XS-B", {{0, 0}, {3, 4}}, 6, 1, false, 0),
        section(2, "XS-A", {{0, 0}, {0, 600}, {1, 600}}, 500, 1.2024048096, true, 2),
    };
    sections[0].changes = {"its cut line ran against the survey and is reversed"};
    // One section has a single warning and the other has two, so the heading must count the
    // warnings (3) and not the sections that have them.
    sections[0].warnings = {"w1"};
    sections[1].warnings = {"w2", "w3"};
    PrepareOptions options;
    options.out = "river";
    options.skipNoData = true;
    gis::RasterGrid grid;
    grid.path = "dem.tif";
    grid.columns = 100;
    grid.rows = 60;
    grid.smallerCellSize = 1;
    PrepareSummary summary{"xs.gpkg, layer xs",
                           gis::SurveyShape::points,
                           NumberingRule::firstAppearance,
                           grid,
                           "",
                           {"the survey transformed from A into B"},
                           {"Trelvane.txt", "surveyed.txt", "dem.txt", "out/"}};
    std::ostringstream out;
    printSummary(out, options, summary, sections);
    EXPECT_EQ(
        "Survey: xs.gpkg, layer xs: 2 sections of points, 5 points\n"
        "Numbering: in order of first appearance: section 1 is id XS-B, section 2 is id XS-A\n"
        "  number  points  plan length  source id\n"
        "       1       2        5.000  XS-B\n"
        "       2       3      601.000  XS-A\n"
        "DEM: dem.tif, band 1: 100 x 60 cells of 1.000\n"
        "CRS: no CRS\n"
        "  the survey transformed from A into B\n"
        "Thinning: surveyed sections of more than 500 points, within 0.010 m (the default; "
        "--thin)\n"
        "Spacing: 1.000 m (the DEM's cell size)\n"
        "  widened to 1.202 m for section 2 (id XS-A), to keep its DEM profile within 500 "
        "points\n"
        "DEM profiles: 2 sections, 506 points; 2 on nodata cells left out\n"
        "Changes: 1\n"
        "  section 1 (id XS-B): its cut line ran against the survey and is reversed\n"
        "Warnings: 3\n"
        "  section 1 (id XS-B): w1\n"
        "  section 2 (id XS-A): w2\n"
        "  section 2 (id XS-A): w3\n"
        "Wrote Trelvane.txt, surveyed.txt, dem.txt and out/ in river\n",
        out.str());
}

}  // namespace
}  // namespace trelvane::prepare
