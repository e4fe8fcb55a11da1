// Coordinate reference systems read from what a person or a file gives (an
// EPSG code, a WKT, a PROJ string), with the name and EPSG code that a
// person reads. Both GIS programs name and compare their CRSs through this
// one module; each keeps its own rules about which CRSs it takes.
//
//   crsFromUserInput("EPSG:2193") gives the CRS named
//   "NZGD2000 / New Zealand Transverse Mercator 2000" with code "2193", not
//   geographic, whose crsTitle is
//   "NZGD2000 / New Zealand Transverse Mercator 2000 (EPSG:2193)".
//   crsFromUserInput("EPSG:4326") is geographic: its plan units are degrees.
//   crsFromUserInput("not a system") raises GisError
//   "cannot read the CRS "not a system": not a CRS that GDAL reads (...)".
//   sameCrs(crsFromUserInput("EPSG:2193").wkt, "urn:ogc:def:crs:EPSG::2193")
//   is true; sameCrs of EPSG:2193 and EPSG:32759 is false; sameCrs with an
//   empty text is false.
#pragma once

#include <string>

class OGRSpatialReference;

namespace trelvane::gis {

struct CrsDefinition {
    std::string wkt;          // WKT 2 of the CRS; empty: no CRS
    std::string name;         // as the CRS names itself
    std::string epsgCode;     // "2193"; empty when it has none
    bool geographic = false;  // plan coordinates are longitude and latitude
};

// A CRS given as any text GDAL reads as one ("EPSG:NNNN", a WKT, a PROJ
// string, "WGS84"...); GisError naming the text when it cannot be read.
CrsDefinition crsFromUserInput(const std::string& text);

// A CRS given as WKT (1 or 2), as in a crs.wkt file; GisError naming source
// when the text is not one.
CrsDefinition crsFromWkt(const std::string& wkt, const std::string& source);

// The name followed by the EPSG code in brackets when it has one; "" for no CRS.
std::string crsTitle(const CrsDefinition& crs);

// What a summary or a message calls a CRS given as WKT: its crsTitle, "no
// CRS" for an empty text, "an unreadable CRS" for one that cannot be read.
std::string crsName(const std::string& wkt);

// True when both are non-empty, both can be read (as crsFromUserInput
// reads them), and they name the same CRS.
bool sameCrs(const std::string& textA, const std::string& textB);

// For the other GDAL wrappers of this folder.

// Reads text as crsFromUserInput does into crs, in GIS axis order (x the
// easting or longitude); false, with crs left empty, when it cannot.
bool readSpatialReference(const std::string& text, OGRSpatialReference& crs);

// As readSpatialReference, but GisError when it cannot:
// "cannot read the <role> CRS "<text>": <why>" ("the CRS" for no role).
void requireSpatialReference(const std::string& text, const std::string& role,
                             OGRSpatialReference& crs);

// The WKT 2 of a CRS that GDAL holds, on one line; "" when GDAL cannot
// write it. Every WKT that the programs keep or write comes from here.
std::string wktOf(const OGRSpatialReference& crs);

}  // namespace trelvane::gis
