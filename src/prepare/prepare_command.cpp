/*
 * Turns the command line into a PrepareOptions, runs the work and maps the outcome to an exit
 * status. addOptions binds each option to a member, so parsing fills the struct directly and
 * prepareCommand hands it to runPrepare. The summary goes to standard output and warnings and
 * errors to standard error.
 */
#include "prepare/prepare_command.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "gis/command_line.h"
#include "gis/gis_error.h"
#include "prepare/prepare_program.h"

namespace trelvane::prepare {

namespace {

constexpr const char* Program = "trelvane-prepare";

constexpr const char* Description =
    "Makes the two point files of a trelvane run, with its Trelvane.txt, from a survey of "
    "cross-sections (3D lines, or points with a section field, in any vector format GDAL reads) "
    "and a DEM raster.";

constexpr const char* Example =
    "Example:\n"
    "  trelvane-prepare --survey sections.geojson --dem dem.tif --out river\n"
    "  trelvane-prepare --survey points.gpkg --section-field xs --order-field seq \\\n"
    "                   --dem dem.tif --spacing 1 --extend 5 --out river\n"
    "then, in river/:  trelvane </dev/null && trelvane-report";

// CLI11 keeps references to the members and writes to them while parsing, so the options must
// outlive the parse. A member whose option is not given keeps its default from PrepareOptions; a
// default quoted in a help text here has to be kept in step with that struct by hand.
void addOptions(CLI::App& app, PrepareOptions& options) {
    app.add_option("--survey", options.survey, "vector file of the survey (e.g. sections.gpkg)")
        ->required();
    app.add_option("--dem", options.dem, "DEM raster (e.g. dem.tif)")->required();
    app.add_option("--out", options.out, "folder to write into (e.g. river; default: .)");
    app.add_option("--survey-layer", options.surveyLayer,
                   "layer of the survey, when the file has several (e.g. cross_sections)");
    app.add_option("--section-field", options.sectionField,
                   "field that names each section (e.g. xs_id); required for points");
    app.add_option("--order-field", options.orderField,
                   "field that orders the points of a section (e.g. seq)");
    CLI::Option* cuts = app.add_option("--cut-lines", options.cutLines,
                                       "lines along which to sample the DEM, one per section, "
                                       "matched on --section-field (e.g. cuts.shp)");
    // Naming a layer without --cut-lines is refused while parsing, before any file is opened.
    app.add_option("--cut-layer", options.cutLayer, "layer of the cut lines (e.g. cuts)")
        ->needs(cuts);
    // The member is a std::optional and stays empty without the option. Later steps rely on this
    // to tell a spacing the user asked for, which is never widened, from the DEM's cell size,
    // which may be.
    app.add_option("--spacing", options.spacing,
                   "metres between DEM samples (e.g. 0.5; default: the DEM's cell size)")
        ->check(gis::numberIn(gis::NumberRange::positive));
    app.add_option("--extend", options.extend,
                   "metres by which to lengthen each cut line at both ends (e.g. 5; default 0)")
        ->check(gis::numberIn(gis::NumberRange::zeroOrMore));
    // Sections that the table does not list still get the --extend value, so the two options can
    // be given together.
    app.add_option("--extend-table", options.extendTable,
                   "CSV of section id and metres, for the sections whose cut lines to lengthen "
                   "by their own length instead of --extend (e.g. extend.csv)");
    app.add_option("--thin", options.thin,
                   "metres by which thinning may move a surveyed profile of more than 500 points "
                   "(e.g. 0.02; default 0.01)")
        ->check(gis::numberIn(gis::NumberRange::zeroOrMore));
    app.add_flag("--overwrite", options.overwrite,
                 "remove the results of an earlier run from out/ (refused without it)");
    app.add_option("--band", options.band, "band of the DEM (e.g. 2; default 1)")
        ->check(gis::countFrom1());
    app.add_flag("--skip-nodata", options.skipNoData,
                 "leave out DEM samples on nodata cells instead of stopping");
    app.add_flag("--progress", options.progress,
                 "print flushed progress lines (\"progress: 40% sampling DEM profiles\") on "
                 "standard output");
    // The messages about the vector files name their layer and fields by the
    // options that give them.
    options.requestNames = {"--survey-layer or --cut-layer", "--section-field", "--order-field"};
}

}  // namespace

int prepareCommand(int argc, char** argv) {
    PrepareOptions options;
    CLI::App app(Description, Program);
    app.footer(Example);
    addOptions(app, options);
    gis::addVersionFlag(app, Program);
    // A status here means the program ends without doing any work, and the value is passed on as
    // the exit status.
    if (std::optional<int> status = gis::parseCommandLine(app, Program, argc, argv)) return *status;
    try {
        runPrepare(options, std::cout, std::cerr);
    } catch (const gis::GisError& error) {
        // Progress lines may still sit in the buffer of standard output; flushing first keeps them
        // ahead of the error when both streams go to one place.
        std::cout.flush();
        std::cerr << Program << ": " << error.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace trelvane::prepare
