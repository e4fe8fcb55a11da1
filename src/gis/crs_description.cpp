/*
 * Answers two questions about a WKT, its display name and whether it is geographic, by parsing it
 * afresh through readCrs on each call.
 */
#include "gis/crs_description.h"

#include <ogr_spatialref.h>

namespace trelvane::gis {

namespace {

bool readCrs(const std::string& wkt, OGRSpatialReference& crs) {
    return !wkt.empty() && crs.importFromWkt(wkt.c_str()) == OGRERR_NONE;
}

}  // namespace

std::string crsName(const std::string& wkt) {
    OGRSpatialReference crs;
    if (wkt.empty()) return "no CRS";
    if (!readCrs(wkt, crs)) return "an unreadable CRS";
    const char* name = crs.GetName();
    std::string text = name != nullptr ? name : "unnamed CRS";
    const char* authority = crs.GetAuthorityName(nullptr);
    const char* code = crs.GetAuthorityCode(nullptr);
    // Both parts are needed for the brackets, and authorities other than EPSG are shown too.
    if (authority != nullptr && code != nullptr) {
        text += std::string(" (") + authority + ":" + code + ")";
    }
    return text;
}

bool isGeographicCrs(const std::string& wkt) {
    OGRSpatialReference crs;
    // Empty or unreadable text gives false, the same answer as a projected CRS.
    return readCrs(wkt, crs) && crs.IsGeographic();
}

}  // namespace trelvane::gis
