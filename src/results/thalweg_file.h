// The thalweg file: the lowest surveyed point of every section, from the
// highest section number down to 1, with the plan distance to the thalweg of
// the section numbered one lower (0 for section 1).
//
//   CS  X  Y   Z  distance
//      2    512345.68  6123456.79   3.41   52.17
//      1    512390.10  6123484.20   3.05    0.00
#pragma once

#include <string>

#include "store/profile_store.h"
#include "textio/text_file.h"

namespace trelvane {

void writeThalwegFile(const ProfileSet& surveyedSet, const std::string& path, TextFile& output);

}  // namespace trelvane
