/*
 * Compares csvField with a table where a comma, quote, CR or LF brings enclosing quotes, while
 * blanks and semicolons do not.
 */
#include "textio/csv_field.h"

#include <gtest/gtest.h>

namespace trelvane {
namespace {

TEST(CsvField, QuotedOnlyWhenAReaderWouldSplitIt) {
    // A quote inside the text is doubled, so a lone one becomes four.
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"XS-12", "XS-12"},
        {"left bank; far", "left bank; far"},
        {"XS,12", "\"XS,12\""},
        {"a \"b\" c", "\"a \"\"b\"\" c\""},
        {"\"", "\"\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"ends\r", "\"ends\r\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expected, csvField(c.text));
    }
}

}  // namespace
}  // namespace trelvane
