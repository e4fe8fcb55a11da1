// What the summary of a program says about a coordinate reference system,
// and whether its plan units are degrees.
//
//   crsName(WKT of EPSG:25832)  gives "ETRS89 / UTM zone 32N"
//   crsName("")                 gives "no CRS"
//   isGeographicCrs(WKT of EPSG:4326) is true; of EPSG:25832 false
#pragma once

#include <string>

namespace trelvane::gis {

// The CRS's name, with its authority code when it has one:
// "ETRS89 / UTM zone 32N (EPSG:25832)".
std::string crsName(const std::string& wkt);

// True for a CRS whose plan coordinates are longitude and latitude.
bool isGeographicCrs(const std::string& wkt);

}  // namespace trelvane::gis
