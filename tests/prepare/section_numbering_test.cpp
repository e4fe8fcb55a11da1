/*
 * Checks how sections get their numbers from their ids: kept as they are, given by the order of
 * the ids, or given by first appearance. The tables pair lists of ids with the expected numbers
 * and rule, with the error text, or with the limit on the number of sections.
 */
#include "prepare/section_numbering.h"

#include <gtest/gtest.h>

#include "gis/gis_error.h"

namespace trelvane::prepare {
namespace {

using Ids = std::vector<std::string>;

TEST(SectionNumbering, NumbersFollowFirstAppearanceOrIntegerIds) {
    using enum NumberingRule;
    struct Case {
        Ids ids;
        // True when the ids come from a field of the survey. Only then may they be read as
        // numbers, or be refused because one repeats.
        bool fromField;
        std::vector<int> numbers;
        NumberingRule rule;
    };
    // Integer ids are kept only when they run from 1 without a gap. Otherwise they are ranked: of
    // 0, -5 and 7, the id -5 becomes 1, 0 becomes 2 and 7 becomes 3.
    const Case cases[] = {
        {{"XS-A", "XS-C", "XS-B"}, true, {1, 2, 3}, firstAppearance},
        {{"3", "1", "2"}, true, {3, 1, 2}, idsAsNumbers},
        {{"3", "1", "2"}, false, {1, 2, 3}, firstAppearance},  // feature names are never numbers
        {{"2", "1", "x"}, true, {1, 2, 3}, firstAppearance},   // one text id: all by appearance
        {{"+2", "1"}, true, {2, 1}, idsAsNumbers},
        {{"1.0", "2"}, true, {1, 2}, firstAppearance},
        {{"Section1", "Section1"}, false, {1, 2}, firstAppearance},  // names may repeat
        // Gaps, counted the other way, chainages, below 1: in the order of the ids.
        {{"1", "2", "16", "21", "29"}, true, {1, 2, 3, 4, 5}, orderOfIds},
        {{"29", "21", "16", "2", "1"}, true, {5, 4, 3, 2, 1}, orderOfIds},
        {{"1500", "1250", "1000"}, true, {3, 2, 1}, orderOfIds},
        {{"0", "-5", "7"}, true, {2, 1, 3}, orderOfIds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.ids));
        SectionNumbering numbering = numberSections(c.ids, c.fromField, "xs.gpkg");
        EXPECT_EQ(c.numbers, numbering.numbers);
        EXPECT_EQ(c.rule, numbering.rule);
    }
}

TEST(SectionNumbering, BadIdsAreErrorsNamingThem) {
    struct Case {
        Ids ids;
        std::string message;
    };
    // As texts 7 and 07 differ, so they pass as separate ids, but both read as the integer 7 and
    // collide there. That is why their error is not the one for a repeated id.
    const Case cases[] = {
        {{"a", "b", "a"}, "xs.gpkg: section id a repeats (features 1 and 3)"},
        {{"7", "07"}, "section number 7 is given by two different ids"},
        {{"2", "02"}, "section number 2 is given by two different ids"},
        {{"1", "99999999999"}, ""},  // beyond int: a text id, numbered by appearance
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.ids));
        // A case without a message expects no error but the numbers 1 and 2.
        if (c.message.empty()) {
            EXPECT_EQ((std::vector<int>{1, 2}), numberSections(c.ids, true, "xs.gpkg").numbers);
            continue;
        }
        try {
            numberSections(c.ids, true, "xs.gpkg");
            ADD_FAILURE() << "no error";
        } catch (const gis::GisError& error) {
            EXPECT_NE(std::string::npos, std::string(error.what()).find(c.message)) << error.what();
        }
    }
}

TEST(SectionNumbering, AtMostTheRunsSectionCount) {
    Ids ids;
    for (std::size_t i = 1; i <= MaxSections; ++i) ids.push_back(std::to_string(i));
    // The ids 1 to 2000 have no gap, so the last one keeps its own number.
    EXPECT_EQ(2000, numberSections(ids, true, "xs.gpkg").numbers.back());
    ids.push_back("2001");
    // One section more is refused whether the ids come from a field or are feature names.
    EXPECT_THROW(numberSections(ids, true, "xs.gpkg"), gis::GisError);
    EXPECT_THROW(numberSections(ids, false, "xs.gpkg"), gis::GisError);
}

}  // namespace
}  // namespace trelvane::prepare
