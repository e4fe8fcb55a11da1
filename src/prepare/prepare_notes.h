// What the steps of trelvane-prepare have to say besides their results:
// warnings, which go to standard error as
//   trelvane-prepare: warning: the DEM has no CRS: it is taken to be the survey's, ...
// and notes, which the summary shows under its CRS line. Each step returns
// its own; runPrepare gathers them in the order of the steps.
#pragma once

#include <string>
#include <vector>

namespace trelvane::prepare {

struct PrepareNotes {
    std::vector<std::string> warnings;
    std::vector<std::string> notes;

    PrepareNotes& operator+=(const PrepareNotes& more) {
        warnings.insert(warnings.end(), more.warnings.begin(), more.warnings.end());
        notes.insert(notes.end(), more.notes.begin(), more.notes.end());
        return *this;
    }
};

}  // namespace trelvane::prepare
