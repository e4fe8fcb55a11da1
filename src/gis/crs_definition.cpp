/*
 * Turns text into a GDAL spatial reference and that into a CrsDefinition, or into a GisError that
 * says why not. User text goes through readSpatialReference and WKT from a file through
 * importFromWkt; both then meet in definitionOf, which fills the fields. Failures are worded from
 * GDAL's last error, so the message has to be built before another GDAL call can replace it.
 */
#include "gis/crs_definition.h"

#include <cpl_conv.h>
#include <ogr_spatialref.h>

#include "gis/gis_error.h"
#include "gis/quiet_gdal_errors.h"

namespace trelvane::gis {

namespace {

// GDAL's reason, or ours when it gives none.
std::string whyUnreadable(const std::string& text) {
    // Tested first because readSpatialReference makes no GDAL read for an empty text, so GDAL's
    // last message could belong to an earlier call.
    if (text.empty()) return "no CRS given";
    const char* message = CPLGetLastErrorMsg();
    if (message != nullptr && *message != '\0') return message;
    return "not a CRS that GDAL reads (give EPSG:NNNN, a WKT or a PROJ string)";
}

// Text given by the user, shortened for a message (a WKT can be long).
std::string quoted(const std::string& text) {
    // Counted in bytes: a text of 60 is quoted whole, one of 61 loses its last byte and gains
    // three dots.
    constexpr std::size_t Shown = 60;
    if (text.size() <= Shown) return "\"" + text + "\"";
    return "\"" + text.substr(0, Shown) + "...\"";
}

std::string epsgCodeOf(const OGRSpatialReference& srs) {
    const char* authority = srs.GetAuthorityName(nullptr);
    const char* code = srs.GetAuthorityCode(nullptr);
    // EQUAL ignores case. A code from another authority is not returned here; the CRS goes on to
    // the EPSG match below.
    if (authority != nullptr && code != nullptr && EQUAL(authority, "EPSG")) return code;
    // A WKT without its identifier, as some writers give, may still be one of
    // the database's.
    OGRSpatialReference copy(srs);
    // AutoIdentifyEPSG writes the identifier it finds into the object, so it works on a copy and
    // leaves the caller's CRS as it was.
    if (copy.AutoIdentifyEPSG() != OGRERR_NONE) return "";
    code = copy.GetAuthorityCode(nullptr);
    return code != nullptr ? code : "";
}

CrsDefinition definitionOf(const OGRSpatialReference& srs, const std::string& what) {
    CrsDefinition crs;
    crs.wkt = wktOf(srs);
    // An empty wkt means "no CRS" to crsTitle, so a failed export must raise rather than return a
    // definition that looks absent.
    if (crs.wkt.empty()) throw GisError("cannot write " + what + " as WKT: " + lastGdalMessage());
    const char* name = srs.GetName();
    crs.name = name != nullptr ? name : "unnamed";
    crs.epsgCode = epsgCodeOf(srs);
    crs.geographic = srs.IsGeographic();
    return crs;
}

}  // namespace

CrsDefinition crsFromUserInput(const std::string& text) {
    const QuietGdalErrors quiet;
    OGRSpatialReference srs;
    requireSpatialReference(text, "", srs);
    return definitionOf(srs, "the CRS " + quoted(text));
}

CrsDefinition crsFromWkt(const std::string& wkt, const std::string& source) {
    const QuietGdalErrors quiet;
    OGRSpatialReference srs;
    // Text of blanks alone gets its own message instead of GDAL's parse error.
    if (wkt.find_first_not_of(" \t\r\n") == std::string::npos)
        throw GisError(source + ": empty, where a coordinate reference system in WKT is expected");
    // Takes WKT alone: "EPSG:2193", which crsFromUserInput reads, is refused here.
    if (srs.importFromWkt(wkt.c_str()) != OGRERR_NONE)
        throw GisError(source + ": not a coordinate reference system in WKT: " + lastGdalMessage());
    try {
        return definitionOf(srs, "the coordinate reference system");
    } catch (const GisError& error) {
        // definitionOf does not know the source, so its error is raised again with the source in
        // front.
        throw GisError(source + ": " + error.what());
    }
}

std::string crsTitle(const CrsDefinition& crs) {
    if (crs.wkt.empty()) return "";
    return crs.epsgCode.empty() ? crs.name : crs.name + " (EPSG:" + crs.epsgCode + ")";
}

bool sameCrs(const std::string& textA, const std::string& textB) {
    const QuietGdalErrors quiet;
    OGRSpatialReference a;
    OGRSpatialReference b;
    // Both reads must succeed before IsSame runs. Both leave the same axis strategy, so the two
    // ways of writing a CRS are not told apart by that setting.
    return readSpatialReference(textA, a) && readSpatialReference(textB, b) && a.IsSame(&b);
}

bool readSpatialReference(const std::string& text, OGRSpatialReference& crs) {
    crs.Clear();
    const bool read = !text.empty() && crs.SetFromUserInput(text.c_str()) == OGRERR_NONE;
    // A failed read may have filled crs in part.
    if (!read) crs.Clear();
    // GDAL otherwise follows the CRS's own axis order, which for EPSG:4326 puts latitude first.
    crs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return read;
}

void requireSpatialReference(const std::string& text, const std::string& role,
                             OGRSpatialReference& crs) {
    if (readSpatialReference(text, crs)) return;
    const std::string system = role.empty() ? "CRS " : role + " CRS ";
    throw GisError("cannot read the " + system + quoted(text) + ": " + whyUnreadable(text));
}

std::string wktOf(const OGRSpatialReference& crs) {
    char* wkt = nullptr;
    const char* const options[] = {"FORMAT=WKT2_2019", "MULTILINE=NO", nullptr};
    std::string text;
    if (crs.exportToWkt(&wkt, options) == OGRERR_NONE && wkt != nullptr) text = wkt;
    // exportToWkt allocates the text and the caller frees it, after a failure too; CPLFree accepts
    // null.
    CPLFree(wkt);
    return text;
}

std::string crsName(const std::string& wkt) {
    if (wkt.empty()) return "no CRS";
    try {
        // The source name "CRS" is not seen, since the error that would carry it is caught below.
        return crsTitle(crsFromWkt(wkt, "CRS"));
    } catch (const GisError&) {
        return "an unreadable CRS";
    }
}

}  // namespace trelvane::gis
