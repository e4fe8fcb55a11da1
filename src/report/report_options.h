// The command line of trelvane-report:
//   trelvane-report [--crs EPSG:NNNN] [--progress]
// Without options it writes its files in the CRS of crs.wkt when the working
// folder has one, else without a CRS; --crs names the CRS instead.
#pragma once

#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace trelvane {

struct ReportOptions {
    std::string crs;        // as given with --crs; empty when not given
    bool progress = false;  // progress lines (gis/progress_lines.h) before the console lines
};

// Parses the command line into options. Gives the exit status to end with at
// once: 0 after --help or --version, 2 after a usage error (an unknown option, an extra
// argument, a --crs that is not an EPSG code), its message written; nullopt to
// go on with the report.
std::optional<int> parseReportOptions(int argc, char** argv, ReportOptions& options);

// Adds --crs as the GIS programs that read a run folder take it: an EPSG
// code, refused while the command line is read when it is not one.
void addEpsgCrsOption(CLI::App& app, std::string& crs, const std::string& help);

}  // namespace trelvane
