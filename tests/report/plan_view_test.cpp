/*
 * Draws plans of 12 to 2000 made-up sections and counts the SVG elements by their class, to check
 * how labels and thalweg dots thin out while each section keeps its line. planOf builds the
 * matching sections and diagnoses, and count does the matching by regular expression.
 */
#include "report/plan_view.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace trelvane {
namespace {

std::size_t count(const std::string& text, const std::string& pattern) {
    std::regex re(pattern);
    return static_cast<std::size_t>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

// Sections 1..n one above the other, each 80 m across.
std::string planOf(int n) {
    std::vector<PlanSection> sections;
    std::vector<SectionDiagnosis> diagnoses;
    for (int s = 1; s <= n; ++s) {
        double y = s * 50.0;
        sections.push_back({0.0,
                            80.0,
                            y,
                            y,
                            {{0.0, y}, {80.0, y}},
                            {{0.0, y}, {80.0, y}},
                            true,
                            {0.0, y},
                            {80.0, y}});
        SectionDiagnosis d{};
        d.section = s;
        d.surveyedPointCount = 2;
        // Puts the lowest point at 40 m, the middle of the 80 m section.
        d.thalweg = Thalweg{1.0, 40.0, y};
        diagnoses.push_back(d);
    }
    return planView(sections, diagnoses);
}

// Of many sections every k-th is numbered, within the label limit, and the
// thalweg is a line without a dot per section.
TEST(PlanView, ManySectionsKeepTheirLinesAndNumberEveryKthOne) {
    struct Case {
        int sections;
        std::size_t labels;
        std::size_t dots;
    };
    // The label counts fit section 1 plus the multiples of a round step: 1 + 120 / 5 = 25 and 1 +
    // 2000 / 50 = 41.
    for (Case c : {Case{12, 12, 12}, Case{40, 40, 40}, Case{120, 25, 0}, Case{2000, 41, 0}}) {
        SCOPED_TRACE(c.sections);
        std::string svg = planOf(c.sections);
        EXPECT_EQ(static_cast<std::size_t>(c.sections), count(svg, "class=\"plan-surveyed\""));
        EXPECT_EQ(c.labels, count(svg, "class=\"section-label\""));
        EXPECT_EQ(c.dots, count(svg, "class=\"thalweg-point\""));
        EXPECT_EQ(1u, count(svg, "<polyline class=\"thalweg\" points=\"[0-9]"));
    }
    // Tells multiples of 5 from steps of 5 counted from section 1, which would number 116 and not
    // 115.
    EXPECT_EQ(1u, count(planOf(120), ">115</text>"));
    EXPECT_EQ(0u, count(planOf(120), ">116</text>"));
}

}  // namespace
}  // namespace trelvane
