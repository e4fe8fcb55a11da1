// Levels of a DEM raster at plan positions: bilinear interpolation between
// the centres of the four nearest cells, read block by block through a small
// cache of its own, so that memory stays far below the raster's size.
//
// Geometry. The geotransform maps a cell's corner (pixel-is-area): plan
// position of pixel/line position (p, l) is
//     x = g[0] + p * g[1] + l * g[2],   y = g[3] + p * g[4] + l * g[5],
// and the centre of cell (col, row) is at p = col + 0.5, l = row + 0.5. The
// footprint of the raster is p in [0, columns], l in [0, rows].
//
// Worked examples, on a north-up raster of 3 x 2 cells of 10 m, corner at
// (1000, 2020) (g = {1000, 10, 0, 2020, 0, -10}), cells
//     row 0:  1  2  4
//     row 1:  3  5  9
// - (1005, 2015), centre of cell (0, 0): level 1.
// - (1010, 2010), between the centres of the four cells at the top left:
//   (1 + 2 + 3 + 5) / 4 = 2.75.
// - (1001, 2010), in the outer half cell on the left: the column is clamped
//   to the centres of column 0, so the level is (1 + 3) / 2 = 2.
// - (1030, 2000), the bottom right corner of the footprint: level 9.
// - (1035, 2000): outside, 5 m beyond the footprint (outsideBy 5).
#pragma once

#include <gdal_priv.h>

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "gis/plan_point.h"
#include "gis/raster_grid.h"

namespace trelvane::gis {

class BlockCache;

// One open raster band. Not to be shared between threads: give each thread
// a sampler of its own (it holds a GDAL dataset and a cache of blocks).
class RasterSampler {
  public:
    // GisError "<path>: ..." when the file cannot be opened as a raster, has
    // no band `band` ("dem.tif: raster has no band 3 (it has 1)"), or has no
    // usable geotransform (none, or one that cannot be inverted).
    // cacheBytes bounds the cells kept in memory (as Float64), see BlockCache.
    RasterSampler(const std::string& path, int band,
                  std::size_t cacheBytes = std::size_t{64} << 20);
    ~RasterSampler();
    RasterSampler(RasterSampler&&) noexcept;
    RasterSampler& operator=(RasterSampler&&) noexcept;

    // Its CRS is read when first asked for: the first look at a CRS on a
    // thread sets up PROJ there, which costs more than a sampler's reads.
    const RasterGrid& grid() const;
    // The cache of blocks, to see how much of the raster was read.
    const BlockCache& cache() const;

    // The levels at plan positions in the raster's CRS, in order.
    // - level: bilinear between the centres of the four nearest cells; in the
    //   outer half cell along the border the fractional position is clamped
    //   to the centres of the edge row or column, so levels continue the
    //   edge cells unchanged up to the border.
    // - noData: a cell with a non-zero weight holds the band's nodata value
    //   or NaN.
    // - outside: beyond the footprint; a position on the border is inside.
    // GisError "<path>: cannot read cells ..." when GDAL fails to read.
    std::vector<Sample> sample(std::span<const PlanPoint> points);

    // At each position, the share of the bilinear weight that falls on
    // cells whose level is at or below `level` (nodata cells count as
    // above): how much of the cells that sample() reads there stand that low.
    // 0 for a position outside. On the raster of the example above, at
    // (1010, 2010) with level 3: cells 1, 2 and 3 of the four, share 0.75.
    std::vector<double> shareAtOrBelow(std::span<const PlanPoint> points, double level);

  private:
    mutable RasterGrid grid_;
    mutable bool crsRead_ = false;
    std::array<double, 6> inverse_{};
    double noDataAsCell_ = 0;       // the nodata value as a cell of the band's type reads
    GDALDatasetUniquePtr dataset_;  // declared before the cache, which reads from it
    std::unique_ptr<BlockCache> cells_;

    void readPlacement(GDALDataset& dataset);
    void readBandValues(GDALRasterBand& band);
    Sample sampleOne(PlanPoint point);
    struct Corner {
        int c0, r0;
        double fu, fv;
    };
    Corner cornerOf(double pixel, double line) const;
    Sample interpolate(double pixel, double line);
    double shareAt(double pixel, double line, double level);
    bool rowLevel(int c0, int row, double fu, double& level);
    bool isNoData(double cell) const;
    double toLevel(double cell) const;
    double outsideDistance(PlanPoint point) const;
};

}  // namespace trelvane::gis
