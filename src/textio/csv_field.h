// One field of a comma-separated line as the CSV files of the GIS programs
// write it (section_index.csv, sections.csv): the text as it stands, or in
// double quotes with its quotes doubled when it holds a comma, a quote or a
// line end, so that any spreadsheet reads it back as the one field.
//
//   csvField("XS-12")      gives XS-12
//   csvField("XS,12")      gives "XS,12"
//   csvField("a \"b\" c")  gives "a ""b"" c"
#pragma once

#include <string>

namespace trelvane {

std::string csvField(const std::string& text);

}  // namespace trelvane
