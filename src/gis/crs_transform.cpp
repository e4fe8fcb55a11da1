/*
 * Moves plan points from one CRS to another in place. The constructor reads both CRSs and has GDAL
 * make the transformation, which the object then owns. apply copies the coordinates out,
 * transforms them in chunks, checks the results and writes them back at the end.
 */
#include "gis/crs_transform.h"

#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "gis/crs_definition.h"
#include "gis/gis_error.h"
#include "gis/quiet_gdal_errors.h"

namespace trelvane::gis {

namespace {

std::string coordinates(PlanPoint point) {
    // Room enough: a number in %.9g takes at most 16 characters, as in -1.23456789e-100.
    char text[80];
    std::snprintf(text, sizeof text, "(%.9g, %.9g)", point.x, point.y);
    return text;
}

std::string nameOf(const OGRSpatialReference* crs) {
    const char* name = crs == nullptr ? nullptr : crs->GetName();
    return name == nullptr ? std::string("an unnamed CRS") : std::string(name);
}

}  // namespace

void PlanTransform::Destroy::operator()(OGRCoordinateTransformation* transformation) const {
    OGRCoordinateTransformation::DestroyCT(transformation);
}

PlanTransform::PlanTransform(const std::string& sourceWkt, const std::string& targetWkt) {
    const QuietGdalErrors quiet;
    OGRSpatialReference source;
    OGRSpatialReference target;
    requireSpatialReference(sourceWkt, "source", source);
    requireSpatialReference(targetWkt, "target", target);
    // The transformation keeps its own copies of the two CRSs, which is why these locals may end
    // here while apply still asks it for their names.
    transformation_.reset(OGRCreateCoordinateTransformation(&source, &target));
    if (!transformation_)
        throw GisError("cannot transform coordinates from " + nameOf(&source) + " to " +
                       nameOf(&target) + ": " + lastGdalMessage());
}

PlanTransform::~PlanTransform() = default;
// The object moved from is left without a transformation, so apply must not be given points
// through it.
PlanTransform::PlanTransform(PlanTransform&&) noexcept = default;
PlanTransform& PlanTransform::operator=(PlanTransform&&) noexcept = default;

// PROJ counts points in an int: larger spans go through in chunks. Nothing
// is written back before every point has succeeded.
void PlanTransform::apply(std::span<PlanPoint> points) const {
    // 1,048,576 points: a span of 2,500,000 goes through as two full chunks and one of 402,848.
    constexpr std::size_t Chunk = std::size_t{1} << 20;
    const QuietGdalErrors quiet;
    std::vector<double> x(points.size());
    std::vector<double> y(points.size());
    std::vector<int> succeeded(std::min(points.size(), Chunk));
    for (std::size_t i = 0; i < points.size(); ++i) {
        x[i] = points[i].x;
        y[i] = points[i].y;
    }
    for (std::size_t first = 0; first < points.size(); first += Chunk) {
        const std::size_t count = std::min(Chunk, points.size() - first);
        // Cleared for each chunk, so that a flag left by the chunk before cannot pass for success.
        // The flags and the finite test decide, not Transform's return value.
        std::fill(succeeded.begin(), succeeded.end(), 0);
        transformation_->Transform(static_cast<int>(count), x.data() + first, y.data() + first,
                                   nullptr, nullptr, succeeded.data());
        for (std::size_t i = first; i < first + count; ++i) {
            // The flags are numbered within the chunk, while x, y and points are numbered within
            // the whole span.
            if (succeeded[i - first] && std::isfinite(x[i]) && std::isfinite(y[i])) continue;
            throw GisError("cannot transform point " + std::to_string(i) + " " +
                           coordinates(points[i]) + " from " +
                           nameOf(transformation_->GetSourceCS()) + " to " +
                           nameOf(transformation_->GetTargetCS()));
        }
    }
    for (std::size_t i = 0; i < points.size(); ++i) points[i] = {x[i], y[i]};
}

}  // namespace trelvane::gis
