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

#include <string>
#include "offset/section_result.h"

#include "store/profile_store.h"
#include "textio/text_file.h"

namespace trelvane {

// The offset of a section as computed: the area difference first, then the
// division. With wetWidth 0 this is the division that traps in a run.
//   demArea 4.5, surveyedArea 3.0, wetWidth 3  gives 0.5
inline double computedOffset(const SectionResult& result) {
    return (result.demArea - result.surveyedArea) / result.wetWidth;
}

// The offset that the result files use: a negative one becomes 0 (positive
// zero), every other value stays, -0.0 included.
//   usedOffset(-0.2) gives 0.0, usedOffset(0.4) gives 0.4
inline double usedOffset(double computed) {
    return computed < 0 ? 0.0 : computed;
}

void computeOffsets(const ProfileSet& surveyedSet, SectionResults& results, const std::string& path,
                    TextFile& output);

}  // namespace trelvane
