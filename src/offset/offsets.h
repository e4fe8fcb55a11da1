// The offsets: (demArea - surveyedArea) / wetWidth for every surveyed section,
// written as computed to the corrections list, where a negative offset is
// noted and then set to 0 for the result files:
//
//   CS   computed_offset
//      1  0.412
//      2  -0.200 negative offset is set to zero
//
// A section with wetWidth 0 stops the run at its division with the
// floating-point error: division by zero when the area difference is not 0,
// invalid operation when it is 0.
#pragma once

#include "offset/section_result.h"
#include <string>

#include "store/profile_store.h"
#include "textio/text_file.h"

namespace trelvane {

void computeOffsets(const ProfileSet& surveyedSet, SectionResults& results,
                    const std::string& outputPrefix, TextFile& output);

}  // namespace trelvane
