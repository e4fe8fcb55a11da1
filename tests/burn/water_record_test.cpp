/*
 * Checks the text form in which a burn's water surfaces are kept, and the search that gives a
 * record back to its section. Records go to text and back, a text with one bad line must end in an
 * error, and WaterRecords is asked for the record of a surveyed line. The round trip has to be
 * exact because the search compares coordinates exactly.
 */
#include "burn/water_record.h"

#include <gtest/gtest.h>

#include "gis/gis_error.h"

namespace trelvane::burn {

namespace {

// Values that a decimal form of few digits would not bring back: the water
// edges of a survey in UTM coordinates, levels of awkward binary form.
TEST(WaterRecords, ReadBackToTheSameDoubles) {
    // 0.1 + 0.2 is 0.30000000000000004 and 1504931.0000000002 is the very next double after
    // 1504931, so both are lost when fewer than 17 digits are written.
    std::vector<WaterRecord> records{
        {{1504904.153, 5199995.501}, {1504931.0000000002, 5199995.499}, 0.1 + 0.2},
        {{-0.0, 1e-300}, {123.456789012345678, -5e6}, -12.345678901234567}};
    std::vector<WaterRecord> back = readWaterRecords(writeWaterRecords(records), "dem.tif");
    ASSERT_EQ(back.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(back[i].firstEdge, records[i].firstEdge) << i;
        EXPECT_EQ(back[i].lastEdge, records[i].lastEdge) << i;
        EXPECT_EQ(back[i].level, records[i].level) << i;
    }
    // An empty text means no records and is no error, unlike an empty line after a record.
    EXPECT_TRUE(readWaterRecords("", "dem.tif").empty());
}

class BadWaterRecord : public ::testing::TestWithParam<const char*> {};

TEST_P(BadWaterRecord, IsAnErrorNamingTheRasterAndTheLine) {
    // The first line is good, so the error has to count lines and name the second.
    std::string text = std::string("1 2 3 4 5\n") + GetParam() + "\n";
    try {
        readWaterRecords(text, "burned.tif");
        FAIL() << "read " << GetParam();
    } catch (const gis::GisError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "burned.tif: line 2 of its metadata item WATER_SURFACES (domain TRELVANE_BURN), "
                  "the water surfaces of the burn that wrote it, is not \"x1 y1 x2 y2 level\"");
    }
}

// A doubled or trailing space is as wrong as a count other than five, and nan and inf are refused
// although they are doubles.
INSTANTIATE_TEST_SUITE_P(Lines, BadWaterRecord,
                         ::testing::Values("1 2 3 4", "1 2 3 4 5 6", "1  2 3 4 5", "1 2 3 4 5 ",
                                           "1 2 3 4 nan", "1 2 3 4 inf", "x 2 3 4 5", "1,5 2 3 4 5",
                                           ""));

SectionInput surveyedAt(std::vector<std::array<double, 2>> points) {
    SectionInput section;
    for (const auto& p : points) section.surveyed.push_back({p[0], p[1], 0, 0});
    return section;
}

// A record belongs to the section whose surveyed line holds both its water
// edges exactly, whichever way the line runs.
TEST(WaterRecords, BelongToTheSectionThatHoldsBothWaterEdges) {
    WaterRecords records({{{10, 0}, {30, 0}, 7.5}, {{10, 5}, {30, 5}, 8.5}});
    std::optional<RecordedWater> found =
        records.find(surveyedAt({{0, 5}, {10, 5}, {20, 5}, {30, 5}, {40, 5}}));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->level, 8.5);
    // Indices into the surveyed points, first edge first: (10, 5) is point 1 and (30, 5) is point
    // 3.
    EXPECT_EQ(found->edges, (std::array<std::size_t, 2>{1, 3}));

    found = records.find(surveyedAt({{40, 0}, {30, 0}, {20, 0}, {10, 0}, {0, 0}}));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->level, 7.5);
    // On the line run backwards the first edge has the higher index: (10, 0) is point 3 and (30,
    // 0) is point 1.
    EXPECT_EQ(found->edges, (std::array<std::size_t, 2>{3, 1}));

    // There is no tolerance: 0.001 off at one edge is no match.
    EXPECT_FALSE(records.find(surveyedAt({{0, 0}, {10, 0}, {20, 0}, {30.001, 0}})));
    // One edge comes from each record, so neither record has both.
    EXPECT_FALSE(records.find(surveyedAt({{10, 0}, {30, 5}})));
    EXPECT_FALSE(WaterRecords().find(surveyedAt({{10, 0}, {30, 0}})));
}

}  // namespace

}  // namespace trelvane::burn
