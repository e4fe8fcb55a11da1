/*
 * Checks that csvRows splits CSV text into rows of fields and undoes the quoting.
 */
#include "reading/prepared_folder.h"

#include <gtest/gtest.h>

namespace trelvane {
namespace {

using Rows = std::vector<std::vector<std::string>>;

TEST(PreparedFolder, CsvRowsTakeQuotedFieldsWhole) {
    // A line end inside quotes stays in its field, a comma before the line end still gives an
    // empty last field, and the last row needs no line end.
    struct Case {
        const char* text;
        Rows rows;
    } cases[] = {
        {"number,source_id\r\n1,XS-1\r\n", {{"number", "source_id"}, {"1", "XS-1"}}},
        {"1,\"A,2\",x\n", {{"1", "A,2", "x"}}},
        {"1,\"say \"\"B\"\"\"\n", {{"1", "say \"B\""}}},
        {"1,\"two\r\nlines\",\r\n2,b", {{"1", "two\r\nlines", ""}, {"2", "b"}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.rows, csvRows(c.text));
    }
}

}  // namespace
}  // namespace trelvane
