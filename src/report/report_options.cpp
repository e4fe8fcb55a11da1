/*
 * Defines the command line of trelvane-report with CLI11 and hands the outcome back as an optional
 * exit status. The --crs option is added by a separate function, so other programs can share it,
 * and its validator runs crsFromEpsgOption while the arguments are parsed. A wrong code thus ends
 * as a usage error before the report starts.
 */
#include "report/report_options.h"

#include <CLI/CLI.hpp>

#include "gis/command_line.h"
#include "gis/gis_error.h"
#include "report/report_crs.h"

namespace trelvane {

namespace {

constexpr const char* Description =
    "Run in the folder of a trelvane run, after it: reads Trelvane.txt and the two densified "
    "files under the output prefix, works every section out again with the run's own steps, "
    "and writes report.html, sections.csv and report.gpkg (GIS layers sections, dem_profiles, "
    "thalweg, thalweg_points, slots) under that prefix.";

constexpr const char* Example =
    "Example, in the folder where trelvane ran:\n"
    "  trelvane-report --crs EPSG:2193\n"
    "Without --crs the layers take the CRS of crs.wkt in the working folder when it is there, "
    "and have none otherwise.";

// CLI11 takes an empty string as accepted and other text as the error message. Catching GisError
// here turns it into such a message; the text itself is not altered, so the option keeps what was
// typed.
CLI::Validator epsgCode() {
    return CLI::Validator(
        [](std::string& text) {
            try {
                crsFromEpsgOption(text);
                return std::string();
            } catch (const gis::GisError& error) {
                return std::string(error.what());
            }
        },
        "");
}

}  // namespace

std::optional<int> parseReportOptions(int argc, char** argv, ReportOptions& options) {
    CLI::App app(Description, "trelvane-report");
    app.footer(Example);
    // Parsed values go straight into options, which keeps its defaults for what is not given.
    addEpsgCrsOption(app, options.crs,
                     "coordinate reference system of the GIS layers, as an EPSG code; wins "
                     "over crs.wkt");
    app.add_flag("--progress", options.progress,
                 "print flushed progress lines (\"progress: 40% writing report.gpkg\") on "
                 "standard output");
    gis::addVersionFlag(app, "trelvane-report");
    return gis::parseCommandLine(app, "trelvane-report", argc, argv);
}

void addEpsgCrsOption(CLI::App& app, std::string& crs, const std::string& help) {
    app.add_option("--crs", crs, help)->type_name("EPSG:NNNN")->check(epsgCode());
}

}  // namespace trelvane
