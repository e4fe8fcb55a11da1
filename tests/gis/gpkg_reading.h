// A GeoPackage read back with GDAL into plain values, for the tests.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "gis/gpkg_writer.h"

namespace trelvane::testing {

struct ReadFeature {
    std::vector<gis::Vertex> vertices;  // none for a feature without geometry
    std::map<std::string, gis::AttributeValue> values;
};

struct ReadLayer {
    std::string name;
    std::string geometryType;  // GDAL's name of it: "3D Line String", "3D Point"
    int srsId = 0;             // as the file's contents table gives it; -1: undefined Cartesian
    std::string crsName;
    std::string crsEpsgCode;  // "" when the CRS has none
    std::string crsWkt;       // WKT 2 of the layer's CRS; "" when it has none
    std::vector<std::string> fieldNames;
    std::vector<gis::AttributeType> fieldTypes;
    std::vector<ReadFeature> features;
};

// Every layer in file order but the styles table; fails the calling test
// when GDAL cannot open it.
std::vector<ReadLayer> readGeoPackage(const std::string& path);

constexpr const char* StylesTable = "layer_styles";

// A row of the styles table: the value of each column that is not null.
using StyleRow = std::map<std::string, std::string>;

// The rows of the styles table in order; none when the file has no such table.
std::vector<StyleRow> readLayerStyles(const std::string& path);

// The rows of an SQL statement run through GDAL on the file, each value as
// text: a real in hexadecimal ("%a"), so that equal text is the same double,
// the sign of a zero included; a null as "NULL". The result's feature id,
// when GDAL takes a column for it, comes first.
std::vector<std::vector<std::string>> queryRows(const std::string& path, const std::string& sql);

// The layer of that name; throws, failing the test, when there is none.
const ReadLayer& layerNamed(const std::vector<ReadLayer>& layers, const std::string& name);

}  // namespace trelvane::testing
