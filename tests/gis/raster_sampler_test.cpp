/*
 * Checks RasterSampler against real raster files: each test writes one or more into a temporary
 * folder, opens a sampler on a path and band, and samples plan positions computed from pixel
 * positions or worked by hand. The expected levels come from a plane, from small grids that can be
 * worked on paper, or from a plain interpolation over the whole band. Other tests cover statuses,
 * the grid description, error messages, the use of the block cache and samplers running side by
 * side. Exact comparisons are used where cells and positions have no rounding, tolerances
 * elsewhere.
 */
#include "gis/raster_sampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <thread>

#include "gis/block_cache.h"
#include "gis/crs_definition.h"
#include "gis/gis_error.h"
#include "gis/test_rasters.h"
#include "support/program_run.h"

namespace trelvane::gis {
namespace {

using testing::planPosition;
using testing::TempFolder;
using testing::TestRaster;
using testing::writeRaster;

// Radians in one degree, for the std::cos and std::sin calls below.
constexpr double Deg = 3.14159265358979323846 / 180;

// Cells of 10 m by 5 m turned by 30 degrees: the column step goes east-north-east, the row step
// south-south-east.
const std::array<double, 6> Rotated = {500000.0,  10 * std::cos(30 * Deg), 5 * std::sin(30 * Deg),
                                       6000000.0, 10 * std::sin(30 * Deg), -5 * std::cos(30 * Deg)};
// Both arrays follow GDAL's geotransform order: x of the corner, x per column, x per row, y of the
// corner, y per column, y per row. The last is negative because rows run south.
const std::array<double, 6> NorthUp = {500000.0, 10.0, 0.0, 6000000.0, 0.0, -10.0};

// Pixel and line count cells from the outer corner of the first cell, so the centre of cell (c, r)
// is at (c + 0.5, r + 0.5). With NorthUp, (0.5, 0.5) is the plan position (500005, 5999995).
PlanPoint at(const std::array<double, 6>& g, double pixel, double line) {
    const auto [x, y] = planPosition(g, pixel, line);
    return {x, y};
}

// Sets the size and placement only; a test that needs another cell type, tiling, nodata value or
// band count changes those fields before it calls writeRaster.
TestRaster sized(int columns, int rows, const std::array<double, 6>& g) {
    TestRaster raster;
    raster.columns = columns;
    raster.rows = rows;
    raster.geoTransform = g;
    return raster;
}

// The %a form shows each bit of the double, so two levels that look the same in decimals can still
// be told apart in a failure message. The longest such text is well below 40 characters.
std::string hex(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

// z = 0.002 x - 0.003 y + 18000 is reproduced exactly by bilinear interpolation, and so is its
// constant continuation in the outer half cell, taken at the position moved onto the centre line
// of the edge cells.
TEST(RasterSamplerTest, LevelsOnAPlaneAreThePlaneWithTheEdgesClamped) {
    // At the corner of both grids 0.002 * 500000 = 1000, and 0.003 * 6000000 = 18000 cancels the
    // constant, so the levels lie near 1000 and a tolerance of 1e-9 is far above the rounding of
    // doubles.
    const auto plane = [](PlanPoint p) { return 0.002 * p.x - 0.003 * p.y + 18000; };
    // The position to sample, and the same position moved into the rectangle between the outer
    // cell centres, where the plane gives the expected level. With 7 columns the pixel is held to
    // 0.5..6.5, so 6.9 becomes 6.5 and 0.2 becomes 0.5.
    struct Position {
        double pixel, line;
        double clampedPixel, clampedLine;
        const char* where;
    };
    const int columns = 7;
    const int rows = 5;
    const Position positions[] = {
        {0.5, 0.5, 0.5, 0.5, "centre of the first cell"},
        {3.5, 2.5, 3.5, 2.5, "centre of an inner cell"},
        {6.5, 4.5, 6.5, 4.5, "centre of the last cell"},
        {1.0, 1.0, 1.0, 1.0, "corner of four cells"},
        {2.3, 3.9, 2.3, 3.9, "between centres"},
        {5.77, 0.61, 5.77, 0.61, "between centres near the top"},
        {0.2, 2.8, 0.5, 2.8, "left half cell"},
        {6.9, 1.3, 6.5, 1.3, "right half cell"},
        {4.1, 0.05, 4.1, 0.5, "top half cell"},
        {2.6, 4.99, 2.6, 4.5, "bottom half cell"},
        {0.0, 0.0, 0.5, 0.5, "top left corner of the footprint"},
        {7.0, 5.0, 6.5, 4.5, "bottom right corner of the footprint"},
        {0.1, 4.7, 0.5, 4.5, "bottom left corner cell, outer quarter"},
    };
    // In NorthUp the pixel depends on x alone and the line on y alone; Rotated makes each depend
    // on both, so a sampler that ignored the two cross terms would fail here. The plane stays
    // linear in pixel and line under either transform.
    for (const auto& g : {NorthUp, Rotated}) {
        TempFolder folder;
        const std::string path = (folder.path() / "plane.tif").string();
        // Each cell holds the plane at its centre. Taking it at the cell's corner instead would
        // shift all levels by half a cell.
        writeRaster(path, sized(columns, rows, g),
                    [&](int c, int r) { return plane(at(g, c + 0.5, r + 0.5)); });
        std::vector<PlanPoint> points;
        for (const Position& p : positions) points.push_back(at(g, p.pixel, p.line));
        RasterSampler sampler(path, 1);
        const std::vector<Sample> samples = sampler.sample(points);
        // The loop pairs samples with positions by index, so a wrong count has to end the test
        // before anything is read out of range.
        ASSERT_EQ(samples.size(), points.size());
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const Position& p = positions[i];
            SCOPED_TRACE(std::string(p.where) + (g == Rotated ? ", rotated" : ", north-up"));
            const double expected = plane(at(g, p.clampedPixel, p.clampedLine));
            ASSERT_EQ(samples[i].status, SampleStatus::level);
            EXPECT_NEAR(samples[i].level, expected, 1e-9)
                << hex(samples[i].level) << " vs " << hex(expected);
        }
    }
}

// Cells of 10 m, corner at (1000, 2020):
//     row 0:  1  2  4
//     row 1:  3  5  9
TEST(RasterSamplerTest, HandWorkedLevelsOnThreeByTwoCells) {
    TempFolder folder;
    const std::string path = (folder.path() / "small.tif").string();
    // Indexed by row first, while the callback receives the column first; hence cells[r][c]. Cell
    // (2, 0), in column 2 of row 0, is 4.
    const double cells[2][3] = {{1, 2, 4}, {3, 5, 9}};
    writeRaster(path, sized(3, 2, {1000, 10, 0, 2020, 0, -10}),
                [&](int c, int r) { return cells[r][c]; });
    struct Case {
        double x, y, level;
        const char* working;
    };
    // The pixel is (x - 1000) / 10 and the line (2020 - y) / 10; less 0.5 they give u and v,
    // counted from the centre of the first cell. For (1012, 2011) that is 1.2 and 0.9, so u 0.7
    // and v 0.4. Negative values are held at 0, and those past the last centre at 2 for u and 1
    // for v.
    const Case cases[] = {
        {1005, 2015, 1, "centre of cell (0,0)"},
        {1025, 2005, 9, "centre of cell (2,1)"},
        {1010, 2010, 2.75, "(1 + 2 + 3 + 5) / 4"},
        {1015, 2010, 3.5, "on the centre of column 1, between rows: (2 + 5) / 2"},
        {1012, 2011, 2.78,
         "u 0.7, v 0.4: top 1 + 0.7 (2 - 1) = 1.7, bottom 3 + 0.7 (5 - 3) = 4.4, "
         "1.7 + 0.4 (4.4 - 1.7)"},
        {1022, 2004, 7.8, "below the centre of row 1: 5 + 0.7 (9 - 5)"},
        {1001, 2010, 2, "left half cell: (1 + 3) / 2"},
        {1028, 2018, 4, "top right corner cell, outer quarter"},
        {1030, 2000, 9, "bottom right corner of the footprint"},
        {1000, 2007.5, 2.5, "left border, a quarter below the middle: 1 + 0.75 (3 - 1)"},
    };
    std::vector<PlanPoint> points;
    for (const Case& c : cases) points.push_back({c.x, c.y});
    RasterSampler sampler(path, 1);
    const std::vector<Sample> samples = sampler.sample(points);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        SCOPED_TRACE(cases[i].working);
        ASSERT_EQ(samples[i].status, SampleStatus::level);
        EXPECT_NEAR(samples[i].level, cases[i].level, 1e-12);
    }
}

// With one row or one column there is no second centre to interpolate towards across it: the
// level is constant that way.
TEST(RasterSamplerTest, OneRowOrOneColumn) {
    struct Case {
        int columns, rows;
        double pixel, line, level;
    };
    const Case cases[] = {
        {1, 1, 0.5, 0.5, 1}, {1, 1, 0.0, 1.0, 1},     {1, 1, 0.9, 0.1, 1}, {3, 1, 1.0, 0.2, 1.5},
        {3, 1, 2.9, 1.0, 3}, {1, 3, 0.1, 1.25, 1.75}, {1, 3, 1.0, 3.0, 3}, {3, 1, 0.25, 0.5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows) + " at " +
                     std::to_string(c.pixel) + ", " + std::to_string(c.line));
        TempFolder folder;
        const std::string path = (folder.path() / "thin.tif").string();
        writeRaster(path, sized(c.columns, c.rows, NorthUp),
                    [](int column, int row) { return 1.0 + column + row; });
        RasterSampler sampler(path, 1);
        const PlanPoint point = at(NorthUp, c.pixel, c.line);
        // The span views the single named point without copying it, so the point has to outlive
        // the call. at(0) throws on an empty result instead of reading past its end.
        const Sample sample = sampler.sample(std::span(&point, 1)).at(0);
        ASSERT_EQ(sample.status, SampleStatus::level);
        EXPECT_NEAR(sample.level, c.level, 1e-9);
    }
}

// Levels stored as centimetres above a datum 100 m down: level = cell * 0.01 + 100, the nodata
// value compared with the stored cell.
TEST(RasterSamplerTest, ScaleAndOffsetOfTheBandGiveTheLevel) {
    TempFolder folder;
    const std::string path = (folder.path() / "centimetres.tif").string();
    TestRaster raster = sized(2, 1, {0, 10, 0, 10, 0, -10});
    raster.type = GDT_Int16;
    raster.scale = 0.01;
    raster.offset = 100;
    raster.noData = -1;
    // The first cell gives 1234 * 0.01 + 100 = 112.34. The second is stored as -1; scaled first it
    // would be 99.99 and no longer equal the nodata value.
    writeRaster(path, raster, [](int c, int) { return c == 0 ? 1234.0 : -1.0; });
    RasterSampler sampler(path, 1);
    EXPECT_EQ(sampler.grid().scale, 0.01);
    EXPECT_EQ(sampler.grid().offset, 100);
    // The centre of each cell, then a point in the outer quarter of the first. That one is moved
    // to the centre of its cell, so the nodata neighbour has weight 0 and the level is still
    // 112.34.
    const PlanPoint points[] = {{5, 5}, {15, 5}, {1, 9}};
    const std::vector<Sample> samples = sampler.sample(points);
    EXPECT_EQ(samples[0].status, SampleStatus::level);
    EXPECT_NEAR(samples[0].level, 112.34, 1e-12);
    EXPECT_EQ(samples[1].status, SampleStatus::noData);
    EXPECT_NEAR(samples[2].level, 112.34, 1e-12);
}

// Cell (2, 2) of 6 x 6 is a hole, made as the band's nodata value or as NaN. A position is noData
// exactly when the hole enters its interpolation with a weight above 0.
TEST(RasterSamplerTest, NoDataWhereTheHoleHasWeight) {
    // How the band stores its cells, the nodata value it declares, if it declares one, and what is
    // written into the hole.
    struct Hole {
        GDALDataType type;
        std::optional<double> noData;
        double cell;
        const char* what;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Widening a float to double is exact, so the lowest float is the same number as a declared
    // nodata value and as a cell read back. Likewise 0.1 is tried in Float64 only: rounded to a
    // float it would differ from the double 0.1.
    const double floatMax = std::numeric_limits<float>::max();
    const Hole holes[] = {
        {GDT_Int16, -9999, -9999, "Int16, nodata -9999"},
        {GDT_Float32, std::nullopt, nan, "Float32 NaN, no nodata value"},
        {GDT_Float32, -floatMax, -floatMax, "Float32, nodata the lowest float"},
        {GDT_Float64, 0.1, 0.1, "Float64, nodata 0.1"},
    };
    struct Position {
        double pixel, line;
        SampleStatus status;
        const char* where;
    };
    // The weight of the hole falls linearly with the distance from its centre at (2.5, 2.5). At
    // (3.4, 2.5) it is 1 - 0.9 = 0.1, and at (3.0, 3.0) it is 0.5 * 0.5 = 0.25. At cell centres
    // such as (1.5, 2.5) it has to be exactly 0: the plan coordinates there are whole metres,
    // (500015, 5999975), and even a tiny rounding towards the hole would turn the status into
    // noData.
    const Position positions[] = {
        {2.5, 2.5, SampleStatus::noData, "centre of the hole"},
        {2.1, 2.9, SampleStatus::noData, "inside the hole"},
        {3.0, 3.0, SampleStatus::noData, "corner of the hole, quarter weight"},
        {3.4, 2.5, SampleStatus::noData, "towards the next centre, weight 0.1"},
        {2.5, 1.6, SampleStatus::noData, "towards the centre above, weight 0.1"},
        {3.5, 2.5, SampleStatus::level, "centre of the cell to the right"},
        {1.5, 2.5, SampleStatus::level, "centre of the cell to the left, hole at weight 0"},
        {2.5, 1.5, SampleStatus::level, "centre of the cell above, hole at weight 0"},
        {1.5, 1.5, SampleStatus::level, "centre of the cell up left"},
        {2.5, 3.5, SampleStatus::level, "centre of the cell below"},
        {3.6, 2.5, SampleStatus::level, "between the two cells to the right"},
        {3.5, 3.7, SampleStatus::level, "between cells a cell away diagonally"},
        {0.5, 5.5, SampleStatus::level, "far corner"},
    };
    for (const Hole& hole : holes) {
        TempFolder folder;
        const std::string path = (folder.path() / "hole.tif").string();
        TestRaster raster = sized(6, 6, NorthUp);
        raster.type = hole.type;
        raster.noData = hole.noData;
        // The cells around the hole form the plane 10 + c + r, whole numbers that Int16 holds as
        // exactly as the floating types do.
        writeRaster(path, raster,
                    [&](int c, int r) { return c == 2 && r == 2 ? hole.cell : 10.0 + c + r; });
        std::vector<PlanPoint> points;
        for (const Position& p : positions) points.push_back(at(NorthUp, p.pixel, p.line));
        RasterSampler sampler(path, 1);
        const std::vector<Sample> samples = sampler.sample(points);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            SCOPED_TRACE(std::string(hole.what) + ", " + positions[i].where);
            EXPECT_EQ(samples[i].status, positions[i].status);
            // The level is compared only where one is expected. None of those positions lies in
            // the outer half cell, so no clamping enters the formula: (3.6, 2.5) gives 10 + 3.1 +
            // 2 = 15.1.
            if (positions[i].status == SampleStatus::level) {
                EXPECT_NEAR(samples[i].level,
                            10.0 + positions[i].pixel - 0.5 + positions[i].line - 0.5, 1e-9);
            }
        }
    }
}

// The footprint of 3 x 2 cells of 10 m runs x 1000..1030, y 2000..2020.
TEST(RasterSamplerTest, OutsideByTheDistanceToTheFootprint) {
    TempFolder folder;
    const std::string northUp = (folder.path() / "north-up.tif").string();
    const std::string rotated = (folder.path() / "rotated.tif").string();
    writeRaster(northUp, sized(3, 2, {1000, 10, 0, 2020, 0, -10}), [](int, int) { return 1.0; });
    writeRaster(rotated, sized(3, 2, Rotated), [](int, int) { return 1.0; });
    // The path points to one of the two strings above and serves to choose the sampler. outsideBy
    // is the distance in metres to the nearest point of the footprint; it is compared only for
    // positions expected outside.
    struct Case {
        const std::string* path;
        PlanPoint point;
        SampleStatus status;
        double outsideBy;
        const char* where;
    };
    const PlanPoint rotatedFarCorner = at(Rotated, 3, 2);
    // The column and row steps are at right angles: beyond the far corner by 3 m along the one and
    // 4 m along the other, and beyond the left side by 2 m against the column step.
    const double cs = std::cos(30 * Deg);
    // The unit vector of the column step is (cs, sn) and that of the row step (sn, -cs). Going 3 m
    // along the first and 4 m along the second leaves the corner as the nearest point, at a
    // distance of 5 m.
    const double sn = std::sin(30 * Deg);
    const PlanPoint beyondCorner = {rotatedFarCorner.x + 3 * cs + 4 * sn,
                                    rotatedFarCorner.y + 3 * sn - 4 * cs};
    const PlanPoint middleOfLeft = at(Rotated, 0, 1);
    const PlanPoint beyondLeft = {middleOfLeft.x - 2 * std::cos(30 * Deg),
                                  middleOfLeft.y - 2 * std::sin(30 * Deg)};
    // The borders belong to the footprint, so a point exactly on one gets a level. A position that
    // is not a number has no distance; it is expected outside by infinity, which keeps it apart
    // from near misses.
    const Case cases[] = {
        {&northUp, {995, 2010}, SampleStatus::outside, 5, "west"},
        {&northUp, {1031.5, 2001}, SampleStatus::outside, 1.5, "east"},
        {&northUp, {1012, 2020.25}, SampleStatus::outside, 0.25, "north"},
        {&northUp, {1029, 1990}, SampleStatus::outside, 10, "south"},
        {&northUp, {1033, 2024}, SampleStatus::outside, 5, "north-east corner, 3-4-5"},
        {&northUp, {1030, 2020}, SampleStatus::level, 0, "on the north-east corner"},
        {&northUp, {1000, 2005}, SampleStatus::level, 0, "on the west border"},
        {&northUp,
         {std::nan(""), 2005},
         SampleStatus::outside,
         std::numeric_limits<double>::infinity(),
         "not a number"},
        {&rotated, beyondCorner, SampleStatus::outside, 5, "rotated, beyond the far corner"},
        {&rotated, beyondLeft, SampleStatus::outside, 2, "rotated, beyond the left side"},
        {&rotated, at(Rotated, 2.9, 0.1), SampleStatus::level, 0, "rotated, inside"},
    };
    RasterSampler northUpSampler(northUp, 1);
    RasterSampler rotatedSampler(rotated, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Compares addresses, not text: each case has to point to northUp or rotated itself, since
        // a pointer to an equal copy of northUp would select the rotated sampler.
        RasterSampler& sampler = c.path == &northUp ? northUpSampler : rotatedSampler;
        const Sample sample = sampler.sample(std::span(&c.point, 1)).at(0);
        EXPECT_EQ(sample.status, c.status);
        // The difference of two infinities is not a number, so the infinite distance is compared
        // by equality and not by nearness.
        if (std::isinf(c.outsideBy)) {
            EXPECT_EQ(sample.outsideBy, c.outsideBy);
        } else if (c.status == SampleStatus::outside) {
            EXPECT_NEAR(sample.outsideBy, c.outsideBy, 1e-9);
        }
    }
}

TEST(RasterSamplerTest, GridDescribesTheRaster) {
    TempFolder folder;
    const std::string path = (folder.path() / "grid.tif").string();
    // The column count, the row count and the two cell sides all differ, so values swapped between
    // the axes would show.
    TestRaster raster = sized(40, 30, Rotated);
    raster.noData = -9999.0;
    raster.crs = "EPSG:2193";
    raster.bands = 2;
    writeRaster(path, raster, [](int, int) { return 1.0; });
    RasterSampler sampler(path, 2);
    const RasterGrid& grid = sampler.grid();
    EXPECT_EQ(grid.path, path);
    EXPECT_EQ(grid.band, 2);
    EXPECT_EQ(grid.columns, 40);
    EXPECT_EQ(grid.rows, 30);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(grid.geoTransform[i], Rotated[i]) << i;
    // The cell sides are the lengths of the two steps, here 10 and 5, not single coefficients: the
    // row step is (2.5, -4.33), and only its length is 5.
    EXPECT_NEAR(grid.smallerCellSize, 5, 1e-12);
    EXPECT_EQ(grid.noData, std::optional<double>(-9999.0));
    // The grid carries the CRS as WKT while the raster was given a code, so the two are compared
    // as definitions and not as text.
    EXPECT_TRUE(sameCrs(grid.crsWkt, "EPSG:2193")) << grid.crsWkt;

    // A raster with neither a CRS nor a nodata value is still accepted, unlike one without a
    // geotransform, which is refused.
    const std::string bare = (folder.path() / "bare.tif").string();
    writeRaster(bare, sized(2, 2, NorthUp), [](int, int) { return 1.0; });
    RasterSampler bareSampler(bare, 1);
    EXPECT_EQ(bareSampler.grid().crsWkt, "");
    EXPECT_EQ(bareSampler.grid().noData, std::nullopt);
}

TEST(RasterSamplerTest, ErrorsNameTheFileAndTheFault) {
    TempFolder folder;
    const std::string dem = (folder.path() / "dem.tif").string();
    const std::string text = (folder.path() / "notes.txt").string();
    const std::string unplaced = (folder.path() / "unplaced.tif").string();
    writeRaster(dem, sized(2, 2, NorthUp), [](int, int) { return 1.0; });
    TestRaster unplacedRaster = sized(2, 2, NorthUp);
    // The cells are the same as those of the good raster, so the missing placement is the only
    // thing that can be refused.
    unplacedRaster.georeferenced = false;
    writeRaster(unplaced, unplacedRaster, [](int, int) { return 1.0; });
    folder.write("notes.txt", "a DEM it is not\n");
    struct Case {
        std::string path;
        int band;
        std::string message;
    };
    const std::string folderPath = folder.path().string();
    const Case cases[] = {
        {text, 1, text + ": cannot open as a raster: not a raster format that GDAL reads"},
        {dem + ".missing", 1, dem + ".missing: cannot open as a raster: no such file"},
        {folderPath, 1, folderPath + ": cannot open as a raster: it is a folder"},
        {dem, 0, dem + ": raster has no band 0 (it has 1)"},
        {dem, 2, dem + ": raster has no band 2 (it has 1)"},
        {unplaced, 1, unplaced + ": raster has no geotransform (it is not georeferenced)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            // The constructor itself has to throw, since no point is ever sampled. The whole
            // message is compared, path included, so a change of wording in the sampler needs the
            // same change in the table above.
            RasterSampler sampler(c.path, c.band);
            ADD_FAILURE() << "no error";
        } catch (const GisError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

// In a file of three bands stored pixel by pixel, reading a block of one band makes GDAL decode
// the others too: the level is the chosen band's, and nothing is left in GDAL's own cache.
TEST(RasterSamplerTest, OneBandOfAFileStoredPixelByPixel) {
    TempFolder folder;
    const std::string path = (folder.path() / "three.tif").string();
    TestRaster raster = sized(100, 80, NorthUp);
    raster.type = GDT_Float32;
    raster.tileSide = 32;
    raster.bands = 3;
    // Each band lies 1000 above the one before. The cells of a band span 0 to 99 + 79 * 0.25 =
    // 118.75, so a level taken from the wrong band cannot pass for the right one.
    raster.bandStep = 1000;
    writeRaster(path, raster, [](int c, int r) { return c + r * 0.25; });
    for (int band = 1; band <= 3; ++band) {
        SCOPED_TRACE(band);
        // GDAL's block cache is shared by the whole process, so what it holds is compared with
        // this earlier figure and not with zero.
        const GIntBig gdalCacheBefore = GDALGetCacheUsed64();
        RasterSampler sampler(path, band);
        std::vector<PlanPoint> points;
        // The points are the centres of cells (5i, 4i), a slanting line through several of the
        // 32-cell tiles that ends at cell (95, 76).
        for (int i = 0; i < 20; ++i) points.push_back(at(NorthUp, 0.5 + i * 5, 0.5 + i * 4));
        const std::vector<Sample> samples = sampler.sample(points);
        for (int i = 0; i < 20; ++i) {
            // Exact equality holds because quarters have no rounding in Float32 and a cell centre
            // takes its level from one cell alone. For i = 3 in band 2 that is 15 + 12 * 0.25 +
            // 1000 = 1018.
            EXPECT_EQ(samples[static_cast<std::size_t>(i)].level,
                      i * 5 + i * 4 * 0.25 + 1000.0 * (band - 1));
        }
        // Has to come while the sampler still exists: closing a dataset releases its cached
        // blocks, and a later check would pass whatever had been left there.
        EXPECT_EQ(GDALGetCacheUsed64(), gdalCacheBefore);
    }
}

// A tile whose compressed bytes are spoilt: reading it is an error naming the file and the cells,
// and the sampler goes on serving the tiles it can read.
TEST(RasterSamplerTest, AnUnreadableTileIsAnError) {
    TempFolder folder;
    const std::string path = (folder.path() / "spoilt.tif").string();
    TestRaster raster = sized(128, 128, NorthUp);
    raster.type = GDT_Float32;
    raster.tileSide = 64;
    raster.compressed = true;
    writeRaster(path, raster, [](int c, int r) { return c * 0.5 + r; });
    // GDAL tells where a tile's bytes begin in the file. The two numbers in BLOCK_OFFSET_1_1 count
    // tiles from 0, so this is the second tile across and the second down, with columns and rows
    // 64..127.
    GDALDatasetH dataset = GDALOpen(path.c_str(), GA_ReadOnly);
    ASSERT_NE(dataset, nullptr);
    const char* offsetText =
        GDALGetMetadataItem(GDALGetRasterBand(dataset, 1), "BLOCK_OFFSET_1_1", "TIFF");
    ASSERT_NE(offsetText, nullptr);
    // The text belongs to GDAL and may be gone once the dataset is closed, so the number is taken
    // out first.
    const long offset = std::stol(offsetText);
    GDALClose(dataset);
    {
        // Opening for both reading and writing keeps the contents; for writing alone the file
        // would be cut to nothing. The enclosing braces close the stream, and so flush the bytes,
        // before the sampler opens the file.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(offset);
        const std::string garbage(64, '\xff');
        file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    RasterSampler sampler(path, 1);
    // Cell (10, 20) lies in the first tile, which is intact; cell (100, 100) lies in the spoilt
    // one.
    const PlanPoint good = at(NorthUp, 10.5, 20.5);
    const PlanPoint spoilt = at(NorthUp, 100.5, 100.5);
    EXPECT_EQ(sampler.sample(std::span(&good, 1)).at(0).level, 10 * 0.5 + 20);
    try {
        sampler.sample(std::span(&spoilt, 1));
        ADD_FAILURE() << "no error";
    } catch (const GisError& error) {
        // Only the start of the message is compared; the text after the last colon is left open
        // here.
        const std::string expected =
            path + ": cannot read the cells of columns 64..127, rows 64..127: ";
        EXPECT_EQ(std::string(error.what()).substr(0, expected.size()), expected) << error.what();
    }
    // A second attempt has to fail as well: a block whose reading failed must not stay in the
    // cache as if it held cells. The good tile is then sampled once more.
    EXPECT_THROW(sampler.sample(std::span(&spoilt, 1)), GisError);
    EXPECT_EQ(sampler.sample(std::span(&good, 1)).at(0).level, 10 * 0.5 + 20);
}

// The straightforward bilinear interpolation over the whole band read at once: the oracle for
// the sampler that reads block by block.
double wholeBandLevel(const std::vector<double>& cells, int columns, int rows, double pixel,
                      double line) {
    // Positions are counted from the centre of the first cell and held between the outer centres,
    // which makes the level constant across the outer half cell.
    const double u = std::clamp(pixel - 0.5, 0.0, columns - 1.0);
    const double v = std::clamp(line - 0.5, 0.0, rows - 1.0);
    // Stopping at columns - 2 keeps the neighbour c0 + 1 inside the band. On the last centre of
    // 600 columns u is 599, so c0 is 598 and fu is 1, and the whole weight goes to column 599.
    // This needs at least two columns and two rows; with one, the index would be negative.
    const int c0 = std::min(static_cast<int>(u), columns - 2);
    const int r0 = std::min(static_cast<int>(v), rows - 2);
    const double fu = u - c0;
    const double fv = v - r0;
    const auto z = [&](int c, int r) { return cells[static_cast<std::size_t>(r * columns + c)]; };
    return (1 - fu) * (1 - fv) * z(c0, r0) + fu * (1 - fv) * z(c0 + 1, r0) +
           (1 - fu) * fv * z(c0, r0 + 1) + fu * fv * z(c0 + 1, r0 + 1);
}

// A raster several times the cache, with rough cells (a wrong block or a wrong offset in a block
// shows at once), sampled along lines that cross it back and forth, so blocks are dropped and
// read again.
TEST(RasterSamplerTest, BlockReadingMatchesAWholeRead) {
    struct Layout {
        TestRaster raster;
        const char* what;
    };
    // The cells run from -40 to 209.75 in quarters and jump between neighbours: cell (0, 0) is -40
    // and cell (1, 0) is 919 * 0.25 - 40 = 189.75. For the largest layout the sum stays near 132
    // million, within an int.
    const auto rough = [](int c, int r) {
        return static_cast<double>((c * 7919 + r * 104729) % 1000) * 0.25 - 40;
    };
    const auto layout = [](int columns, int rows, GDALDataType type, int tileSide, int stripRows,
                           bool compressed, const char* what) {
        TestRaster raster = sized(columns, rows, Rotated);
        raster.type = type;
        raster.tileSide = tileSide;
        raster.stripRows = stripRows;
        raster.compressed = compressed;
        return Layout{raster, what};
    };
    // The sizes are not multiples of the tiles or strips, so partial blocks at the edges are read
    // too: 600 columns make nine tiles of 64 and a rest of 24, and 499 rows make 166 strips of 3
    // and one single row.
    const Layout layouts[] = {
        layout(600, 500, GDT_Float32, 64, 0, false, "tiles of 64"),
        layout(601, 499, GDT_Int32, 0, 3, false, "strips of 3 rows"),
        layout(2100, 1100, GDT_Float32, 0, 1100, true, "one compressed strip larger than a block"),
    };
    for (const Layout& tried : layouts) {
        SCOPED_TRACE(tried.what);
        TempFolder folder;
        const std::string path = (folder.path() / "rough.tif").string();
        writeRaster(path, tried.raster, rough);
        const int columns = tried.raster.columns;
        const int rows = tried.raster.rows;
        // The oracle takes the cells from the file and not from rough, because the Int32 layout
        // cannot hold quarters and stores other values than rough returns.
        const std::vector<double> cells = testing::readWholeBand(path);

        std::vector<PlanPoint> points;
        std::vector<double> expected;
        // Along the diagonal, back, along the other diagonal, back, and the first once more.
        for (int pass = 0; pass < 6; ++pass) {
            for (int i = 0; i <= 1000; ++i) {
                // Odd passes run backwards, and passes 2 and 3 mirror the line to follow the other
                // diagonal. Both ends are included, so t = 0 and t = 1 fall on corners of the
                // footprint and must still give a level after the trip through rotated plan
                // coordinates.
                const double t = (pass % 2 == 0 ? i : 1000 - i) / 1000.0;
                const double pixel = t * columns;
                const double line = (pass / 2 == 1 ? 1 - t : t) * rows;
                points.push_back(at(Rotated, pixel, line));
                expected.push_back(wholeBandLevel(cells, columns, rows, pixel, line));
            }
        }
        const GIntBig gdalCacheBefore = GDALGetCacheUsed64();
        // The third argument, 256 << 10 = 262144, keeps the cache small enough for blocks to be
        // dropped. If it held the whole band, each block would be read once and the check on
        // blockReads below would fail.
        RasterSampler sampler(path, 1, 256 << 10);
        const std::vector<Sample> samples = sampler.sample(points);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            ASSERT_EQ(samples[i].status, SampleStatus::level) << i;
            // The oracle starts from the exact pixel position, the sampler from the plan position:
            // the round trip moves it by about 1e-10 cells, on cells that differ by up to 250.
            ASSERT_NEAR(samples[i].level, expected[i], 1e-6) << "point " << i;
        }
        const BlockCache& cache = sampler.cache();
        EXPECT_LE(cache.residentBlocks(), cache.capacityBlocks());
        // More reads than the cache has room for means that at least one block had to make way, so
        // the comparison above did cover dropped blocks.
        EXPECT_GT(cache.blockReads(), cache.capacityBlocks()) << "the cache was never full";
        EXPECT_EQ(GDALGetCacheUsed64(), gdalCacheBefore) << "GDAL's own cache holds cells too";
        // Bounds the block size even where the file's own strip is larger, as in the last layout
        // with its single strip of 2100 * 1100 = 2310000 cells. The product is widened first so
        // that it cannot overflow an int.
        EXPECT_LE(static_cast<long long>(cache.blockWidth()) * cache.blockHeight(),
                  static_cast<long long>(BlockCache::MaxBlockCells));
    }
}

// One sampler per thread, all on the same file: each gives the levels that one sampler gives
// alone (nothing of a sampler is shared with another).
TEST(RasterSamplerTest, SamplersOnSeveralThreadsAgree) {
    TempFolder folder;
    const std::string path = (folder.path() / "shared.tif").string();
    TestRaster raster = sized(300, 200, Rotated);
    raster.type = GDT_Float32;
    raster.tileSide = 32;
    writeRaster(path, raster, [](int c, int r) { return std::sin(c * 0.1) * 30 + r * 0.5; });
    std::vector<PlanPoint> points;
    // The pixel crosses the raster once while the line swings between 0 and 200 about six times,
    // so the path keeps changing tiles along both axes.
    for (int i = 0; i <= 4000; ++i)
        points.push_back(at(Rotated, 300.0 * i / 4000, 200 * 0.5 * (1 + std::sin(i * 0.01))));
    const std::vector<Sample> alone = RasterSampler(path, 1, 64 << 10).sample(points);
    // All four slots exist before a thread starts. Each thread writes to its own slot, and growing
    // the vector later could move the slots away from under them.
    std::vector<std::vector<Sample>> results(4);
    std::vector<std::thread> threads;
    for (auto& result : results) {
        // Capturing result by reference reaches the vector's element, not the loop variable, so it
        // stays valid after the iteration ends. The points are shared but only read. An exception
        // that left the thread would end the whole test program.
        threads.emplace_back([&] { result = RasterSampler(path, 1, 64 << 10).sample(points); });
    }
    // The results may be read only after the joins, which also have to happen before the thread
    // objects are destroyed.
    for (std::thread& thread : threads) thread.join();
    for (const auto& result : results) {
        ASSERT_EQ(result.size(), alone.size());
        for (std::size_t i = 0; i < alone.size(); ++i) {
            ASSERT_EQ(result[i].status, alone[i].status) << i;
            // Compared without a tolerance: the same arithmetic on the same cells has to give the
            // same bits on each thread.
            ASSERT_EQ(result[i].level, alone[i].level) << i;
        }
    }
}

}  // namespace
}  // namespace trelvane::gis
