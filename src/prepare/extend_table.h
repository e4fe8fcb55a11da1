// The lengthening of cut lines section by section (--extend-table): a small
// CSV file of a section's id (as the section index names it) and the metres
// by which to lengthen its line at both ends, instead of --extend. A first
// line whose metres are no number is a header.
//
//   section,extend
//   Section4,40
//   "XS,7",12.5
//
// gives {"Section4": 40, "XS,7": 12.5}.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "prepare/sections.h"

namespace trelvane::prepare {

// The table of the file. GisError naming the file and the line when a line
// is not "id,metres", the metres are no number of 0 or more, or an id repeats.
std::map<std::string, double> readExtendTable(const std::string& path);

// The metres for each section (in the order of `sections`): its entry in the
// table, else `extend`. GisError naming the file when an id in the table is
// no section's.
std::vector<double> extendOfSections(const std::vector<Section>& sections,
                                     std::map<std::string, double> table, double extend,
                                     const std::string& path);

}  // namespace trelvane::prepare
