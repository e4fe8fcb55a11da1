#include "gis/crs_definition.h"

#include <strings.h>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <ogr_spatialref.h>

#include <cctype>
#include <cstring>

#include "gis/gis_error.h"

namespace trelvane::gis {

namespace {

struct QuietErrors {
    QuietErrors() {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
    }
    ~QuietErrors() { CPLPopErrorHandler(); }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;
};

std::string epsgCodeOf(const OGRSpatialReference& srs) {
    const char* authority = srs.GetAuthorityName(nullptr);
    const char* code = srs.GetAuthorityCode(nullptr);
    if (authority != nullptr && code != nullptr && EQUAL(authority, "EPSG")) return code;
    // A WKT without its identifier, as some writers give, may still be one of
    // the database's.
    OGRSpatialReference copy(srs);
    if (copy.AutoIdentifyEPSG() != OGRERR_NONE) return "";
    code = copy.GetAuthorityCode(nullptr);
    return code != nullptr ? code : "";
}

CrsDefinition definitionOf(const OGRSpatialReference& srs) {
    CrsDefinition crs;
    char* wkt = nullptr;
    const char* const options[] = {"FORMAT=WKT2_2019", nullptr};
    if (srs.exportToWkt(&wkt, options) != OGRERR_NONE || wkt == nullptr) {
        CPLFree(wkt);
        throw GisError("cannot write the coordinate reference system as WKT: " + lastGdalMessage());
    }
    crs.wkt = wkt;
    CPLFree(wkt);
    const char* name = srs.GetName();
    crs.name = name != nullptr ? name : "unnamed";
    crs.epsgCode = epsgCodeOf(srs);
    return crs;
}

bool isEpsgForm(const std::string& text) {
    constexpr std::size_t prefix = 5;  // "EPSG:"
    if (text.size() <= prefix || text.size() > prefix + 9) return false;
    if (strncasecmp(text.c_str(), "EPSG:", prefix) != 0) return false;
    for (std::size_t i = prefix; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

}  // namespace

CrsDefinition crsFromEpsgText(const std::string& text) {
    if (!isEpsgForm(text))
        throw GisError("\"" + text + "\" is not of the form EPSG:NNNN (say EPSG:2193)");
    QuietErrors quiet;
    OGRSpatialReference srs;
    if (srs.importFromEPSG(std::stoi(text.substr(5))) != OGRERR_NONE)
        throw GisError(text + " is not a coordinate reference system of the EPSG database");
    return definitionOf(srs);
}

CrsDefinition crsFromWkt(const std::string& wkt, const std::string& source) {
    QuietErrors quiet;
    OGRSpatialReference srs;
    if (wkt.find_first_not_of(" \t\r\n") == std::string::npos)
        throw GisError(source + ": empty, where a coordinate reference system in WKT is expected");
    if (srs.importFromWkt(wkt.c_str()) != OGRERR_NONE)
        throw GisError(source + ": not a coordinate reference system in WKT: " + lastGdalMessage());
    try {
        return definitionOf(srs);
    } catch (const GisError& error) {
        throw GisError(source + ": " + error.what());
    }
}

std::string crsTitle(const CrsDefinition& crs) {
    if (crs.wkt.empty()) return "";
    return crs.epsgCode.empty() ? crs.name : crs.name + " (EPSG:" + crs.epsgCode + ")";
}

}  // namespace trelvane::gis
