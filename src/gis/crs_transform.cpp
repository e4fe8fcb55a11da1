#include "gis/crs_transform.h"

#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "gis/gis_error.h"
#include "gis/quiet_gdal_errors.h"

namespace trelvane::gis {

namespace {

// A CRS in GIS axis order, or no CRS (IsEmpty) when the text cannot be read.
OGRSpatialReference readCrs(const std::string& text) {
    OGRSpatialReference crs;
    if (!text.empty() && crs.SetFromUserInput(text.c_str()) != OGRERR_NONE) crs.Clear();
    crs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return crs;
}

// GDAL's reason, or ours when it gives none.
std::string whyUnreadable(const std::string& text) {
    if (text.empty()) return "no CRS given";
    const char* message = CPLGetLastErrorMsg();
    if (message != nullptr && *message != '\0') return message;
    return "not a CRS that GDAL reads (give EPSG:NNNN, a WKT or a PROJ string)";
}

// Text given by the user, shortened for a message (a WKT can be long).
std::string quoted(const std::string& text) {
    constexpr std::size_t Shown = 60;
    if (text.size() <= Shown) return "\"" + text + "\"";
    return "\"" + text.substr(0, Shown) + "...\"";
}

std::string coordinates(PlanPoint point) {
    char text[80];
    std::snprintf(text, sizeof text, "(%.9g, %.9g)", point.x, point.y);
    return text;
}

std::string nameOf(const OGRSpatialReference* crs) {
    const char* name = crs == nullptr ? nullptr : crs->GetName();
    return name == nullptr ? std::string("an unnamed CRS") : std::string(name);
}

OGRSpatialReference requireCrs(const std::string& text, const char* role) {
    OGRSpatialReference crs = readCrs(text);
    if (crs.IsEmpty())
        throw GisError(std::string("cannot read the ") + role + " CRS " + quoted(text) + ": " +
                       whyUnreadable(text));
    return crs;
}

}  // namespace

bool sameCrs(const std::string& wktA, const std::string& wktB) {
    if (wktA.empty() || wktB.empty()) return false;
    const QuietGdalErrors quiet;
    const OGRSpatialReference a = readCrs(wktA);
    const OGRSpatialReference b = readCrs(wktB);
    if (a.IsEmpty() || b.IsEmpty()) return false;
    return a.IsSame(&b);
}

std::string crsWktFromUserInput(const std::string& text) {
    const QuietGdalErrors quiet;
    OGRSpatialReference crs;
    if (text.empty() || crs.SetFromUserInput(text.c_str()) != OGRERR_NONE)
        throw GisError("cannot read the CRS " + quoted(text) + ": " + whyUnreadable(text));
    char* wkt = nullptr;
    const char* const options[] = {"FORMAT=WKT2_2019", nullptr};
    if (crs.exportToWkt(&wkt, options) != OGRERR_NONE || wkt == nullptr) {
        CPLFree(wkt);
        throw GisError("cannot write the CRS " + quoted(text) + " as WKT: " + lastGdalMessage());
    }
    std::string result = wkt;
    CPLFree(wkt);
    return result;
}

void PlanTransform::Destroy::operator()(OGRCoordinateTransformation* transformation) const {
    OGRCoordinateTransformation::DestroyCT(transformation);
}

PlanTransform::PlanTransform(const std::string& sourceWkt, const std::string& targetWkt) {
    const QuietGdalErrors quiet;
    const OGRSpatialReference source = requireCrs(sourceWkt, "source");
    const OGRSpatialReference target = requireCrs(targetWkt, "target");
    transformation_.reset(OGRCreateCoordinateTransformation(&source, &target));
    if (!transformation_)
        throw GisError("cannot transform coordinates from " + nameOf(&source) + " to " +
                       nameOf(&target) + ": " + lastGdalMessage());
}

PlanTransform::~PlanTransform() = default;
PlanTransform::PlanTransform(PlanTransform&&) noexcept = default;
PlanTransform& PlanTransform::operator=(PlanTransform&&) noexcept = default;

// PROJ counts points in an int: larger spans go through in chunks. Nothing
// is written back before every point has succeeded.
void PlanTransform::apply(std::span<PlanPoint> points) const {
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
        std::fill(succeeded.begin(), succeeded.end(), 0);
        transformation_->Transform(static_cast<int>(count), x.data() + first, y.data() + first,
                                   nullptr, nullptr, succeeded.data());
        for (std::size_t i = first; i < first + count; ++i) {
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
