#include "report/report_layers.h"

#include <gtest/gtest.h>

#include "offset/dem_analysis.h"
#include "offset/surveyed_area.h"
#include "support/zero_filled.h"

namespace trelvane {
namespace {

using gis::AttributeValue;
using gis::VectorFeature;
using gis::VectorLayer;
using testing::ZeroFilled;

// A section along the line y = s * 100, points given as (x, z).
void fill(ProfileSet& set, int32_t s, const std::vector<std::pair<double, double>>& points,
          bool keepThalweg) {
    double y = s * 100.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        ProfilePoint p{points[i].first, y, points[i].first, points[i].second};
        if (i == 0)
            startSection(set, s, p, keepThalweg);
        else
            appendPoint(set, s, p, keepThalweg);
    }
}

std::vector<int64_t> sectionsOf(const VectorLayer& layer) {
    std::vector<int64_t> sections;
    for (std::size_t i = 0; i < layer.featureCount; ++i)
        sections.push_back(std::get<int64_t>(layer.feature(i).values.at(0)));
    return sections;
}

std::vector<std::size_t> vertexCounts(const VectorLayer& layer) {
    std::vector<std::size_t> counts;
    for (std::size_t i = 0; i < layer.featureCount; ++i)
        counts.push_back(layer.feature(i).vertices.size());
    return counts;
}

// Four sections that each leave something out: 1 is whole, 2 has one
// surveyed point, 3 none, and the flat DEM of 4 has no wet width, so the run
// stops there. Section 1's surveyed points stand `raised` above the channel
// of the others.
struct FourSections {
    ZeroFilled<ProfileSet> surveyed;
    ZeroFilled<ProfileSet> dem;
    ZeroFilled<SectionResults> results;
    ZeroFilled<WetStationTables> tables;
    ReportSections sections;

    explicit FourSections(double raised = 0) {
        const std::vector<std::pair<double, double>> channel = {{0, 5}, {5, 1}, {10, 5}};
        fill(*surveyed, 4, channel, true);
        fill(*surveyed, 2, {{5, 1}}, true);
        fill(*surveyed, 1, {{0, 5 + raised}, {5, 1 + raised}, {10, 5 + raised}}, true);
        fill(*dem, 4, {{0, 4}, {10, 4}}, false);
        for (int32_t s = 1; s <= 3; ++s) fill(*dem, s, {{0, 5}, {5, 2}, {10, 5}}, false);
        surveyed->sectionCount = 4;
        dem->sectionCount = 4;
        analyseDemSections(*surveyed, *dem, *results, *tables, RunThreads{});
        alignSurveyedSections(*surveyed, *dem, *results, *tables, RunThreads{});
        visitRunStore(RunStore{*surveyed, *dem, *results, *tables},
                      reportSectionVisitor(sections, DiagnosisTolerances{}));
    }
};

TEST(ReportLayers, SectionsWithoutALineOrThalwegOrSlotKeepTheirRowsAndLeaveTheRestOut) {
    FourSections four;
    std::vector<VectorLayer> layers = reportLayers(four.sections);
    ASSERT_EQ(5u, layers.size());
    const VectorLayer& sections = layers[0];
    const VectorLayer& demProfiles = layers[1];
    const VectorLayer& thalweg = layers[2];
    const VectorLayer& thalwegPoints = layers[3];
    const VectorLayer& slots = layers[4];

    EXPECT_EQ((std::vector<int64_t>{1, 2, 3, 4}), sectionsOf(sections));
    // Lines of three points, not densified: their input points are 1 and 3.
    EXPECT_EQ((std::vector<std::size_t>{2, 0, 0, 2}), vertexCounts(sections));
    EXPECT_EQ((std::vector<int64_t>{1, 2, 3, 4}), sectionsOf(demProfiles));
    EXPECT_EQ((std::vector<std::size_t>{2, 2, 2, 2}), vertexCounts(demProfiles));

    // Highest section down, without section 3 and its thalweg at (0, 0, 0).
    ASSERT_EQ(1u, thalweg.featureCount);
    std::vector<gis::Vertex> line = thalweg.feature(0).vertices;
    ASSERT_EQ(3u, line.size());
    EXPECT_EQ(400.0, line[0].y);
    EXPECT_EQ(200.0, line[1].y);
    EXPECT_EQ(100.0, line[2].y);
    EXPECT_EQ((std::vector<int64_t>{4, 3, 2, 1}), sectionsOf(thalwegPoints));
    EXPECT_EQ((std::vector<std::size_t>{1, 0, 1, 1}), vertexCounts(thalwegPoints));
    // As in the thalweg file: the distance from 4 at (5, 400) to the empty 3
    // goes to (0, 0), in two decimals.
    EXPECT_EQ(AttributeValue(400.03), thalwegPoints.feature(0).values.at(2));
    EXPECT_EQ(AttributeValue(0.0), thalwegPoints.feature(1).values.at(1));

    // Section 4 has no offset, section 3 no points: neither has a slot.
    EXPECT_EQ((std::vector<int64_t>{1, 2}), sectionsOf(slots));
    EXPECT_EQ((std::vector<std::size_t>{4, 2}), vertexCounts(slots));
    // The empty offset fields of section 4 are nulls, the warnings are text.
    VectorFeature stops = sections.feature(3);
    EXPECT_EQ(AttributeValue(std::monostate{}), stops.values.at(1));
    EXPECT_EQ(AttributeValue(std::monostate{}), stops.values.at(2));
    EXPECT_TRUE(std::holds_alternative<std::string>(stops.values.back()));
}

TEST(ReportLayers, ANegativeOffsetGivesASlotOfDepthZeroAtTheRimAndBottom) {
    // Section 1 surveyed higher than its DEM: the offset is negative.
    FourSections four(3);
    ASSERT_LT(four.sections.diagnoses[0].computedOffset, 0.0);
    VectorFeature slot = reportLayers(four.sections)[4].feature(0);
    ASSERT_EQ(4u, slot.vertices.size());
    EXPECT_EQ(0.001, slot.vertices[0].z);
    EXPECT_EQ(0.0, slot.vertices[1].z);
    EXPECT_EQ(0.0, slot.vertices[2].z);
    EXPECT_EQ(0.001, slot.vertices[3].z);
    EXPECT_EQ(AttributeValue(0.0), slot.values.at(1));
}

}  // namespace
}  // namespace trelvane
