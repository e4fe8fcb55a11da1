// A coordinate reference system as the GIS outputs carry it: its WKT, and
// the name and EPSG code that a person reads.
//
//   crsFromEpsgText("EPSG:2193") gives the CRS named
//   "NZGD2000 / New Zealand Transverse Mercator 2000" with code "2193", whose
//   crsTitle is "NZGD2000 / New Zealand Transverse Mercator 2000 (EPSG:2193)".
//   crsFromEpsgText("2193"), ("EPSG:"), ("EPSG:99999999") raise GisError.
#pragma once

#include <string>

namespace trelvane::gis {

struct CrsDefinition {
    std::string wkt;       // WKT 2 of the CRS; empty: no CRS
    std::string name;      // as the CRS names itself
    std::string epsgCode;  // "2193"; empty when it has none
};

// Text of the form EPSG:NNNN (the authority in any case), a CRS of the EPSG
// database; GisError, with a message fit for the console, otherwise.
CrsDefinition crsFromEpsgText(const std::string& text);

// A CRS given as WKT (1 or 2), as in a crs.wkt file; GisError naming source
// when the text is not one.
CrsDefinition crsFromWkt(const std::string& wkt, const std::string& source);

// The name followed by the EPSG code in brackets when it has one; "" for no CRS.
std::string crsTitle(const CrsDefinition& crs);

}  // namespace trelvane::gis
