// Reaches made for the tests of trelvane-burn: a channel described in its
// own frame (s along its axis, n across it), sections across it as 3D
// lines, a DEM of it, and a finished run made from them with
// trelvane-prepare and trelvane in a temporary folder.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gis/test_rasters.h"
#include "gis/test_vectors.h"
#include "report/report_files.h"
#include "support/program_run.h"

namespace trelvane::testing {

constexpr int BurnEpsg = 25832;

// A straight channel axis from `origin` in the direction `angle` (radians
// from the x axis): plan position of (s, n), and the (s, n) of a plan position.
struct ChannelAxis {
    double x0 = 0;
    double y0 = 0;
    double angle = 0;
    std::array<double, 2> plan(double s, double n) const;
    std::array<double, 2> frame(double x, double y) const;
};

struct Reach {
    std::vector<gis::SurveySection> sections;  // section 1 first, ids "1", "2", ...
    TestRaster raster;
    std::function<double(double x, double y)> dem;
};

// Sections across a straight axis at the chainages given, each with the
// vertices at the offsets given and the levels bed(s, n).
std::vector<gis::SurveySection> straightSections(
    const ChannelAxis& axis, const std::vector<double>& chainages,
    const std::vector<double>& offsets, const std::function<double(double s, double n)>& bed);

// A north-up Float32 raster of 1 m cells, tiled 32 x 32, in EPSG:25832.
TestRaster burnRaster(double left, double top, int columns, int rows);

// A folder with the reach's survey.geojson and dem.tif, and the run made from
// them in run/.
class ReachRun {
  public:
    explicit ReachRun(const Reach& reach, const std::vector<std::string>& prepareArguments = {});
    // The same with a copy of an existing raster as the DEM.
    ReachRun(const Reach& reach, const std::filesystem::path& dem);

    const std::filesystem::path& folder() const { return folder_.path(); }
    const std::filesystem::path& run() const { return run_; }
    std::string demPath() const { return (folder_.path() / "dem.tif").string(); }

    // trelvane-burn in the run folder, with --dem ../dem.tif unless the
    // arguments give a --dem; environment
    // variables as NAME=VALUE before the program.
    ProgramResult burn(const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment = {}) const;

  private:
    void prepareAndRun(const Reach& reach, const std::vector<std::string>& prepareArguments);

    TempFolder folder_;
    std::filesystem::path run_;
};

// A trapezoid 16 m wide at its bed (level 10), banks of slope 1:2 up to 16
// at 20 m from the axis, flat beyond; its DEM shows water at 12.
double trapezoid(double n);

// Five sections 20 m apart across a straight trapezoid channel whose width
// grows by `widening` of itself and whose bed and water fall by `deepening`
// per metre along, each with the vertices at n = -30, -20, -14, -8, -4, 0, 4,
// 8, 14, 20, 30 times the width.
struct StraightReach {
    ChannelAxis axis;
    double widening = 0;
    double deepening = 0;
    double width(double s) const { return 1 + widening * s; }
    double bed(double s, double n) const { return trapezoid(n / width(s)) - deepening * s; }
    double dem(double s, double n) const;
    // Between the first and the last section, within the sections' ends.
    bool inside(double s, double n) const;
    // Its sections, and a raster of 1 m cells from 10 m before section 1 to
    // 10 m after the last and 45 m either side, its corner on whole metres
    // from the axis origin (so that a reach shifted by whole metres keeps its
    // cells).
    Reach reach() const;
};

// Every cell of band 1, and the raster's bytes.
std::vector<double> cellsOf(const std::filesystem::path& raster);
std::string bytesOf(const std::filesystem::path& file);

// The cells (column, row) of a raster whose centres satisfy `inside`.
struct CellCentre {
    int column;
    int row;
    double x;
    double y;
};
std::vector<CellCentre> cellCentres(const TestRaster& raster);

}  // namespace trelvane::testing
