// The three-line error report on standard error that ends a failed run:
//
//   Exception FileError in module trelvane at 000055D0C1A2B3C4.
//   File not found.
//   (an empty line)
//
// each line ended by CR LF. Before the report, the console bytes that still
// wait in the buffer are written out.
#pragma once

#include <cstdint>
#include <string_view>

namespace trelvane {

// Notes the program's file name for line 1 of every report, enables the
// invalid-operation, division-by-zero and overflow traps and installs the
// handler that turns each trap into its report and exit status 1.
void prepareErrorReports(const char* argv0);

void writeErrorReport(std::string_view kind, std::string_view message, uintptr_t position);

}  // namespace trelvane
