/*
 * Builds a made-up channel, sets up a finished run for it in a temporary folder and lets tests
 * burn that run, so that cells can be compared with levels known by formula.
 * StraightReach::reach() supplies sections, raster and DEM function; the ReachRun constructor puts
 * them on disk and runs trelvane-prepare, then trelvane, before burn() can be called. Sections and
 * DEM both come from trapezoid() with the same width and fall, so they agree wherever the bed
 * stands above the water.
 */
#include "burn/burn_fixture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace trelvane::testing {

namespace fs = std::filesystem;

// Turns (s, n) by the angle, then shifts it to the origin; positive n lies to the left of the
// direction of s.
std::array<double, 2> ChannelAxis::plan(double s, double n) const {
    double c = std::cos(angle), d = std::sin(angle);
    return {x0 + s * c - n * d, y0 + s * d + n * c};
}

// The inverse of plan(): it takes off the origin first, then turns back by the same angle.
std::array<double, 2> ChannelAxis::frame(double x, double y) const {
    double c = std::cos(angle), d = std::sin(angle);
    double dx = x - x0, dy = y - y0;
    return {dx * c + dy * d, -dx * d + dy * c};
}

std::vector<gis::SurveySection> straightSections(
    const ChannelAxis& axis, const std::vector<double>& chainages,
    const std::vector<double>& offsets, const std::function<double(double s, double n)>& bed) {
    std::vector<gis::SurveySection> sections;
    for (std::size_t k = 0; k < chainages.size(); ++k) {
        gis::SurveySection section{std::to_string(k + 1), {}};
        for (double n : offsets) {
            std::array<double, 2> p = axis.plan(chainages[k], n);
            section.points.push_back({p[0], p[1], bed(chainages[k], n)});
        }
        sections.push_back(section);
    }
    return sections;
}

TestRaster burnRaster(double left, double top, int columns, int rows) {
    TestRaster raster;
    raster.columns = columns;
    raster.rows = rows;
    // The negative cell height makes y fall as the row grows; (left, top) is the outer corner of
    // the first cell, not its centre.
    raster.geoTransform = {left, 1, 0, top, 0, -1};
    raster.type = GDT_Float32;
    raster.tileSide = 32;
    raster.compressed = true;
    raster.crs = "EPSG:" + std::to_string(BurnEpsg);
    return raster;
}

namespace {

// Throws because gtest's ASSERT macros can't be used in a constructor, where this runs; a failed
// step thus ends the test before it burns anything.
void expectDone(const ProgramResult& result, const std::string& what) {
    if (result.exitStatus != 0) {
        throw std::runtime_error(what + " failed: " + result.standardError);
    }
}

}  // namespace

// folder_ is declared before run_, so its path is ready when run_ is derived from it. The DEM must
// be on disk before prepareAndRun() passes on its path.
ReachRun::ReachRun(const Reach& reach, const std::vector<std::string>& prepareArguments)
    : run_(folder_.path() / "run") {
    writeRasterAtCentres(demPath(), reach.raster, reach.dem);
    prepareAndRun(reach, prepareArguments);
}

ReachRun::ReachRun(const Reach& reach, const fs::path& dem) : run_(folder_.path() / "run") {
    fs::copy_file(dem, demPath());
    prepareAndRun(reach, {});
}

void ReachRun::prepareAndRun(const Reach& reach, const std::vector<std::string>& prepareArguments) {
    std::string survey = (folder_.path() / "survey.geojson").string();
    writeLinesGeoJson(survey, reach.sections, BurnEpsg);
    std::vector<std::string> argv{
        TRELVANE_PREPARE_BINARY, "--survey", survey, "--dem", demPath(), "--out", run_.string()};
    argv.insert(argv.end(), prepareArguments.begin(), prepareArguments.end());
    expectDone(runCommand(argv, folder_.path()), "trelvane-prepare");
    expectDone(runCommand({TRELVANE_BINARY}, run_), "trelvane");
}

ProgramResult ReachRun::burn(const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment) const {
    std::vector<std::string> argv;
    if (!environment.empty()) {
        // env sets the NAME=VALUE pairs for the child alone and starts the program that follows
        // them, so they must precede the binary.
        argv.push_back("/usr/bin/env");
        argv.insert(argv.end(), environment.begin(), environment.end());
    }
    argv.push_back(TRELVANE_BURN_BINARY);
    // The default path is relative to the run folder, in which the program is started.
    if (std::find(arguments.begin(), arguments.end(), "--dem") == arguments.end()) {
        argv.push_back("--dem");
        argv.push_back("../dem.tif");
    }
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runCommand(argv, run_);
}

double trapezoid(double n) {
    double across = std::fabs(n);
    // Flat out to 8 m; at 14 m the bank is at 10 + 0.5 * 6 = 13, and from 20 m on the cap of 16
    // holds.
    if (across <= 8) return 10;
    return std::min(10 + 0.5 * (across - 8), 16.0);
}

double StraightReach::dem(double s, double n) const {
    // The fall is taken off after the water level is applied, so the water slopes with the bed:
    // with deepening 0.01, at s 40 it stands at 11.6 over a bed of 9.6.
    return std::max(trapezoid(n / width(s)), 12.0) - deepening * s;
}

bool StraightReach::inside(double s, double n) const {
    // 80 is the last section's chainage and 30 the outermost offset in reach(), so these must
    // change together. The margin leaves out points on the outline.
    return s > 1e-6 && s < 80 - 1e-6 && std::fabs(n) < 30 * width(s) - 1e-6;
}

namespace {

TestRaster rasterAround(const ChannelAxis& axis) {
    double lowX = 1e300, lowY = 1e300, highX = -1e300, highY = -1e300;
    for (double s : {-10.0, 90.0}) {
        for (double n : {-45.0, 45.0}) {
            std::array<double, 2> p = axis.plan(s, n);
            // Rounding happens relative to the origin, which keeps the cells in place when the
            // reach shifts by whole metres. At angle 0 the corners give left -10 and top 45, so
            // 100 columns and 90 rows.
            lowX = std::min(lowX, p[0] - axis.x0);
            highX = std::max(highX, p[0] - axis.x0);
            lowY = std::min(lowY, p[1] - axis.y0);
            highY = std::max(highY, p[1] - axis.y0);
        }
    }
    double left = std::floor(lowX), top = std::ceil(highY);
    return burnRaster(axis.x0 + left, axis.y0 + top, static_cast<int>(std::ceil(highX - left)),
                      static_cast<int>(std::ceil(top - lowY)));
}

}  // namespace

Reach StraightReach::reach() const {
    static const std::vector<double> offsets{-30, -20, -14, -8, -4, 0, 4, 8, 14, 20, 30};
    Reach reach;
    for (int k = 0; k < 5; ++k) {
        double s = 20.0 * k;
        std::vector<double> scaled;
        for (double n : offsets) scaled.push_back(n * width(s));
        // bed() divides the width out again, so a stretched vertex keeps its level: offset 14 at
        // width 1.2 lies at 16.8 and still gets 13, less the fall.
        gis::SurveySection section =
            straightSections(axis, {s}, scaled, [&](double, double n) { return bed(s, n); })[0];
        // Each call above makes a single section, which is numbered "1" there, so the id is set
        // again here.
        section.sourceId = std::to_string(k + 1);
        reach.sections.push_back(section);
    }
    reach.raster = rasterAround(axis);
    // The DEM function holds its own copy, so the Reach stays usable after a temporary
    // StraightReach is gone.
    StraightReach self = *this;
    reach.dem = [self](double x, double y) {
        std::array<double, 2> f = self.axis.frame(x, y);
        return self.dem(f[0], f[1]);
    };
    return reach;
}

std::vector<double> cellsOf(const fs::path& raster) {
    return readWholeBand(raster.string());
}

std::string bytesOf(const fs::path& file) {
    // Binary mode keeps the bytes unchanged for exact comparison; a file that can't be opened
    // gives an empty string.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<CellCentre> cellCentres(const TestRaster& raster) {
    std::vector<CellCentre> centres;
    // Row by row, so a cell's place in the list is row * columns + column.
    for (int row = 0; row < raster.rows; ++row) {
        for (int column = 0; column < raster.columns; ++column) {
            std::array<double, 2> p = planPosition(raster.geoTransform, column + 0.5, row + 0.5);
            centres.push_back({column, row, p[0], p[1]});
        }
    }
    return centres;
}

}  // namespace trelvane::testing
