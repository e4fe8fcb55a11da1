/*
 * Reads levels at plan points from one band of a GDAL raster. Opening it fills the grid's
 * placement, nodata, scale and offset and sets up a block cache, through which the cells are then
 * read. A point goes through the inverse geotransform to a pixel/line position, then to the four
 * surrounding cell centres, and from there either to a bilinear level or to the share of the
 * weight at or below a given level. Raw cells are tested for nodata before scale and offset turn
 * them into levels.
 */
#include "gis/raster_sampler.h"

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_spatialref.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "gis/block_cache.h"
#include "gis/crs_definition.h"
#include "gis/gdal_registration.h"
#include "gis/gis_error.h"
#include "gis/quiet_gdal_errors.h"

namespace trelvane::gis {

namespace {

// Positions within this many cells beyond the border are taken as on it, so
// that a point put exactly on the border is not lost to the rounding of the
// inverse geotransform.
constexpr double BorderTolerance = 1e-9;

// Whole pixel and line numbers fall on cell corners, so (0, 0) is the grid's outer corner and the
// centre of the first cell is (0.5, 0.5).
PlanPoint planOf(const std::array<double, 6>& g, double pixel, double line) {
    return {g[0] + pixel * g[1] + line * g[2], g[3] + pixel * g[4] + line * g[5]};
}

// The projection of p on the line is held to the segment by clamping t. For p (3, 4), a (0, 0) and
// b (2, 0), t is 6 / 4, clamped to 1, and the distance is hypot(1, 4), about 4.12. A segment of no
// length keeps t at 0, which avoids a division by zero and gives the distance to a.
double distanceToSegment(PlanPoint p, PlanPoint a, PlanPoint b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    double t = 0;
    if (lengthSquared > 0)
        t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

std::string crsWktOf(const GDALDataset& dataset) {
    const OGRSpatialReference* crs = dataset.GetSpatialRef();
    return crs == nullptr ? std::string() : wktOf(*crs);
}

// A Float32 band holds its nodata value rounded to float, and a value
// written just beyond the float range stands for the largest float.
double noDataAsCell(double noData, GDALDataType type) {
    // NaN and the infinities pass through unchanged, as does the nodata value of a band of another
    // type.
    if (type != GDT_Float32 || !std::isfinite(noData)) return noData;
    constexpr double largest = std::numeric_limits<float>::max();
    // The range is tested before the cast, because converting a double beyond the float range is
    // undefined. A nodata value of 0.1 becomes about 0.10000000149, which is what a Float32 cell
    // holds once widened to double.
    if (std::fabs(noData) <= largest) return static_cast<double>(static_cast<float>(noData));
    if (std::fabs(noData) <= largest * (1 + 1e-6)) return std::copysign(largest, noData);
    return noData;
}

}  // namespace

RasterSampler::RasterSampler(const std::string& path, int band, std::size_t cacheBytes) {
    const QuietGdalErrors quiet;
    registerGdal();
    dataset_ = GDALDatasetUniquePtr(GDALDataset::FromHandle(
        GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr)));
    if (!dataset_)
        throw GisError(path + ": cannot open as a raster: " + whyNotOpened(path, "raster"));
    const int bandCount = dataset_->GetRasterCount();
    // GDAL counts bands from 1, so 0 is refused too.
    if (band < 1 || band > bandCount)
        throw GisError(path + ": raster has no band " + std::to_string(band) + " (it has " +
                       std::to_string(bandCount) + ")");
    // The path must be set before readPlacement(), which takes it from grid_ for its error
    // messages.
    grid_.path = path;
    grid_.band = band;
    readPlacement(*dataset_);
    GDALRasterBand& rasterBand = *dataset_->GetRasterBand(band);
    readBandValues(rasterBand);
    // The cache reads from a band that dataset_ owns, so the dataset has to stay open as long as
    // the cache is used.
    cells_ = std::make_unique<BlockCache>(GDALRasterBand::ToHandle(&rasterBand), path, cacheBytes);
}

void RasterSampler::readPlacement(GDALDataset& dataset) {
    const std::string& path = grid_.path;
    grid_.columns = dataset.GetRasterXSize();
    grid_.rows = dataset.GetRasterYSize();
    if (dataset.GetGeoTransform(grid_.geoTransform.data()) != CE_None)
        throw GisError(path + ": raster has no geotransform (it is not georeferenced)");
    if (!GDALInvGeoTransform(grid_.geoTransform.data(), inverse_.data()))
        throw GisError(path +
                       ": raster's geotransform cannot be inverted (its cells have no area)");
    const auto& g = grid_.geoTransform;
    // The lengths of a step of one column and of one row, in the units of the CRS; hypot keeps
    // them right for a rotated grid. Steps of (2, 0) and (0, -3) give 2.
    grid_.smallerCellSize = std::min(std::hypot(g[1], g[4]), std::hypot(g[2], g[5]));
}

void RasterSampler::readBandValues(GDALRasterBand& band) {
    int hasNoData = 0;
    const double noData = band.GetNoDataValue(&hasNoData);
    if (hasNoData) {
        grid_.noData = noData;
        // Both forms are kept, the value as GDAL reports it and as a cell would hold it, since
        // isNoData() accepts either.
        noDataAsCell_ = noDataAsCell(noData, band.GetRasterDataType());
    }
    int hasScale = 0;
    int hasOffset = 0;
    const double scale = band.GetScale(&hasScale);
    const double offset = band.GetOffset(&hasOffset);
    // Without a scale or offset in the file, the grid's own defaults stay.
    if (hasScale) grid_.scale = scale;
    if (hasOffset) grid_.offset = offset;
}

RasterSampler::~RasterSampler() = default;
RasterSampler::RasterSampler(RasterSampler&&) noexcept = default;
RasterSampler& RasterSampler::operator=(RasterSampler&&) noexcept = default;

// The CRS text is made on the first call and kept, so opening a raster does not pay for it. Until
// then grid_.crsWkt is not filled in, which matters to code here that reads grid_ directly.
const RasterGrid& RasterSampler::grid() const {
    if (!crsRead_) {
        const QuietGdalErrors quiet;
        grid_.crsWkt = crsWktOf(*dataset_);
        crsRead_ = true;
    }
    return grid_;
}

const BlockCache& RasterSampler::cache() const {
    return *cells_;
}

// Gives one sample for each point, in the order of the points.
std::vector<Sample> RasterSampler::sample(std::span<const PlanPoint> points) {
    std::vector<Sample> samples;
    samples.reserve(points.size());
    for (const PlanPoint& point : points) samples.push_back(sampleOne(point));
    return samples;
}

Sample RasterSampler::sampleOne(PlanPoint point) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        return {SampleStatus::outside, 0, std::numeric_limits<double>::infinity()};
    const double pixel = inverse_[0] + point.x * inverse_[1] + point.y * inverse_[2];
    const double line = inverse_[3] + point.x * inverse_[4] + point.y * inverse_[5];
    const double columns = grid_.columns;
    const double rows = grid_.rows;
    // Written as a negated "inside" test so that a NaN position counts as outside; it must not
    // reach the conversion to int in cornerOf().
    if (!(pixel >= -BorderTolerance && pixel <= columns + BorderTolerance &&
          line >= -BorderTolerance && line <= rows + BorderTolerance))
        return {SampleStatus::outside, 0, outsideDistance(point)};
    return interpolate(pixel, line);
}

// NaN and infinite cells count as nodata even when the band declares no nodata value. This takes
// the raw cell, before scale and offset.
bool RasterSampler::isNoData(double cell) const {
    if (!std::isfinite(cell)) return true;
    if (!grid_.noData) return false;
    return cell == *grid_.noData || cell == noDataAsCell_;
}

// The four cell centres around a pixel/line position: columns c0 and c0 + 1,
// rows r0 and r0 + 1, with the fractions fu and fv from the first, clamped to
// the centres of the edge rows and columns.
RasterSampler::Corner RasterSampler::cornerOf(double pixel, double line) const {
    const double u = std::clamp(pixel - 0.5, 0.0, static_cast<double>(grid_.columns - 1));
    const double v = std::clamp(line - 0.5, 0.0, static_cast<double>(grid_.rows - 1));
    // Stopping at the last column but one keeps c0 + 1 on the grid. With 10 columns, pixel 9.8
    // gives u = 9, c0 = 8 and a fraction of 1, so only column 9 counts. A single column gives c0 =
    // 0 and fraction 0, and column 1 is not read.
    const int c0 = std::min(static_cast<int>(std::floor(u)), std::max(grid_.columns - 2, 0));
    const int r0 = std::min(static_cast<int>(std::floor(v)), std::max(grid_.rows - 2, 0));
    return {c0, r0, u - c0, v - r0};
}

// A cell of weight 0 is never read, so a nodata cell next to the position
// does not spoil it.
Sample RasterSampler::interpolate(double pixel, double line) {
    const auto [c0, r0, fu, fv] = cornerOf(pixel, line);
    double top = 0;
    double bottom = 0;
    if (fv != 1 && !rowLevel(c0, r0, fu, top)) return {SampleStatus::noData, 0, 0};
    if (fv != 0 && !rowLevel(c0, r0 + 1, fu, bottom)) return {SampleStatus::noData, 0, 0};
    // The exact cases come first because the row of weight 0 was not read and its variable is
    // still 0. Otherwise 10 above and 14 below with fv = 0.25 give 11.
    const double cell = fv == 0 ? top : fv == 1 ? bottom : top + fv * (bottom - top);
    return {SampleStatus::level, toLevel(cell), 0};
}

// A point off the grid, or one that is not finite, gets 0, the same as a point whose cells are all
// nodata or above the level.
std::vector<double> RasterSampler::shareAtOrBelow(std::span<const PlanPoint> points, double level) {
    std::vector<double> shares;
    shares.reserve(points.size());
    for (const PlanPoint& point : points) {
        const bool finite = std::isfinite(point.x) && std::isfinite(point.y);
        const double pixel = inverse_[0] + point.x * inverse_[1] + point.y * inverse_[2];
        const double line = inverse_[3] + point.x * inverse_[4] + point.y * inverse_[5];
        const bool on = finite && pixel >= -BorderTolerance &&
                        pixel <= grid_.columns + BorderTolerance && line >= -BorderTolerance &&
                        line <= grid_.rows + BorderTolerance;
        shares.push_back(on ? shareAt(pixel, line, level) : 0.0);
    }
    return shares;
}

double RasterSampler::shareAt(double pixel, double line, double level) {
    const auto [c0, r0, fu, fv] = cornerOf(pixel, line);
    // The weights add up to 1 but for rounding: fu = 0.25 and fv = 0.5 give 0.375, 0.125, 0.375
    // and 0.125.
    const double weights[4] = {(1 - fu) * (1 - fv), fu * (1 - fv), (1 - fu) * fv, fu * fv};
    const int columns[4] = {c0, c0 + 1, c0, c0 + 1};
    const int rows[4] = {r0, r0, r0 + 1, r0 + 1};
    double share = 0;
    for (int k = 0; k < 4; ++k) {
        // Besides saving a read, this keeps off cells beyond the grid, which a raster of one row
        // or column would otherwise ask for.
        if (weights[k] == 0) continue;
        double cell = cells_->cell(columns[k], rows[k]);
        // The weight of a nodata cell is dropped, not spread over the others, so the share can
        // stay below 1 however high the level is.
        if (!isNoData(cell) && toLevel(cell) <= level) share += weights[k];
    }
    return share;
}

double RasterSampler::toLevel(double cell) const {
    if (grid_.scale == 1 && grid_.offset == 0) return cell;
    return cell * grid_.scale + grid_.offset;
}

// Interpolates along one row. Despite its name, the result is still in raw cell units;
// interpolate() applies toLevel() once at the end. On false, level is left untouched.
bool RasterSampler::rowLevel(int c0, int row, double fu, double& level) {
    double left = 0;
    double right = 0;
    if (fu != 1) {
        left = cells_->cell(c0, row);
        if (isNoData(left)) return false;
    }
    if (fu != 0) {
        right = cells_->cell(c0 + 1, row);
        if (isNoData(right)) return false;
    }
    level = fu == 0 ? left : fu == 1 ? right : left + fu * (right - left);
    return true;
}

// Distance to the nearest edge of the grid's outline, in the units of the CRS. Going through the
// four transformed corners makes it hold for rotated grids; the modulo closes the ring from the
// last corner to the first.
double RasterSampler::outsideDistance(PlanPoint point) const {
    const auto& g = grid_.geoTransform;
    const double columns = grid_.columns;
    const double rows = grid_.rows;
    const PlanPoint corners[4] = {planOf(g, 0, 0), planOf(g, columns, 0), planOf(g, columns, rows),
                                  planOf(g, 0, rows)};
    double nearest = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 4; ++i)
        nearest = std::min(nearest, distanceToSegment(point, corners[i], corners[(i + 1) % 4]));
    return nearest;
}

}  // namespace trelvane::gis
