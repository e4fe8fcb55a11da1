/*
 * Declares the command line of trelvane-burn with CLI11 and fills the caller's BurnOptions from
 * it. Each option is bound to a field of that struct, which is written during parsing, so a field
 * whose option is not given keeps the value it came with. The application object lives for one
 * call only, and the shared helpers of gis add the version flag and do the parsing.
 */
#include "burn/burn_options.h"

#include <CLI/CLI.hpp>

#include "gis/command_line.h"
#include "report/report_options.h"

namespace trelvane::burn {

namespace {

constexpr const char* Program = "trelvane-burn";
constexpr const char* Description =
    "Writes a conditioned DEM: the raster of --dem with the channel that the run's surveyed "
    "sections show put into it between the first and the last section. Run it in a run folder "
    "after trelvane.";
constexpr const char* Example =
    "Modes:\n"
    "  survey  the surveyed bed, blended along the channel between consecutive sections\n"
    "  slot    the run's missing area as a rectangular channel where the DEM shows water\n"
    "A burned raster keeps the water surfaces that its burn took from the DEM; a burn of it\n"
    "takes them from there, since a burned DEM shows the bed and not the water.\n"
    "Examples, in a run folder:\n"
    "  trelvane-burn --dem ../dem.tif\n"
    "  trelvane-burn --dem ../dem.tif --mode slot --out slot.tif --depth slot_depth.tif\n"
    "  trelvane-burn --dem lidar.tif --fill-nodata --extend-ends 20 --water-tolerance 0.1";

// The defaults named in the help texts are plain words and set nothing; the values come from
// BurnOptions, so a default changed there has to be changed here too.
void addOptions(CLI::App& app, BurnOptions& options) {
    app.add_option("--dem", options.dem, "DEM raster to burn into (e.g. dem.tif)")->required();
    // Matched as text: a transformer to the enum would print its values,
    // which have no text, in the help and in the error.
    app.add_option_function<std::string>(
           "--mode",
           [&options](const std::string& mode) {
               // The transform below runs first: it refuses other words and replaces the user's
               // spelling with that of its list, so "SLOT" arrives here as "slot" and an exact
               // comparison is enough.
               options.mode = mode == "slot" ? BurnMode::slot : BurnMode::survey;
           },
           "survey (default) or slot")
        ->transform(CLI::IsMember({"survey", "slot"}, CLI::ignore_case).description(""))
        ->type_name("survey|slot");
    app.add_option("--out", options.out,
                   "the burned raster (default: <output prefix>dem_burned.tif)");
    app.add_option("--depth", options.depth,
                   "also write DEM minus burned DEM here (e.g. depth.tif), and its QGIS style "
                   "beside it (depth.qml)");
    app.add_option("--water-tolerance", options.waterTolerance,
                   "metres above the DEM's lowest level that still count as water (default 0.05)")
        ->check(gis::numberIn(gis::NumberRange::zeroOrMore));
    app.add_option("--extend-ends", options.extendEnds,
                   "carry the end sections' shape this many metres further (default 0)")
        ->check(gis::numberIn(gis::NumberRange::zeroOrMore));
    app.add_flag("--fill-nodata", options.fillNoData,
                 "give nodata cells between burned sections the surveyed level");
    addEpsgCrsOption(app, options.crs,
                     "CRS of the run's coordinates (default: crs.wkt of the folder)");
    app.add_flag("--progress", options.progress,
                 "print flushed progress lines (\"progress: 40% burning the raster\") on "
                 "standard output");
}

}  // namespace

std::optional<int> parseBurnOptions(int argc, char** argv, BurnOptions& options) {
    CLI::App app(Description, Program);
    app.footer(Example);
    addOptions(app, options);
    gis::addVersionFlag(app, Program);
    // Parsing comes last, since it knows only the options added by then and --help prints the
    // footer set above.
    return gis::parseCommandLine(app, Program, argc, argv);
}

}  // namespace trelvane::burn
