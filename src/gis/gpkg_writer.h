// A small GeoPackage writer: layers of 3D lines or 3D points with typed
// attributes, given as plain values, in one coordinate reference system or
// none. Nothing of GDAL shows through this header.
//
// A layer "thalweg_points" of Point Z with the attributes section (integer),
// level (real) and note (text), one feature (548629.42, 6172839.91, 16.31)
// with the values 12, 16.31 and null, reads back from the file as one
// Point Z feature with section 12, level 16.31 and a null note.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace trelvane::gis {

// A polygon is one outer ring of its vertices in order (z kept), closed by
// the writer.
enum class GeometryKind : uint8_t { lineStringZ, pointZ, polygonZ };

enum class AttributeType : uint8_t { integer, real, text };

struct AttributeField {
    std::string name;
    AttributeType type;
};

// std::monostate is a null value, whatever the field's type.
using AttributeValue = std::variant<std::monostate, int64_t, double, std::string>;

struct Vertex {
    double x;
    double y;
    double z;
};

// No vertices: a feature without geometry. A line needs at least two
// vertices, a point exactly one, a polygon at least three.
struct VectorFeature {
    std::vector<Vertex> vertices;
    std::vector<AttributeValue> values;  // one per field of the layer, in order
};

struct VectorLayer {
    std::string name;
    GeometryKind geometry;
    std::vector<AttributeField> fields;
    std::size_t featureCount;
    // Feature i of 0..featureCount-1, made as it is written, so that a layer
    // of long lines is never held whole.
    std::function<VectorFeature(std::size_t)> feature;
    // Written beside the layer before it, feature i of this one after
    // feature i of that one: for layers made from the same records, which
    // come in their order.
    bool besidePrevious = false;
};

// What a layer's table is made of.
struct LayerSchema {
    std::string name;
    GeometryKind geometry;
    std::vector<AttributeField> fields;
};

LayerSchema schemaOf(const VectorLayer& layer);

// A QGIS style (QML) of one layer, stored in the GeoPackage's layer_styles
// table, in QGIS's own schema, as that layer's default: QGIS then opens the
// layer with it.
struct LayerStyle {
    std::string layerName;
    std::string qml;
};

struct GeoPackageOptions {
    // SQLite pages of 64 KB instead of its default: for layers of many long
    // lines, whose rows then mostly fit in one page each, it writes faster;
    // a small file it only makes larger.
    bool largePages = false;
    // Each layer's spatial index built by the writer from the vertices it
    // writes, in the layer's transaction, rather than by GDAL, which at
    // close reads every geometry back and inserts the envelopes into the
    // R-tree one by one: the same index rows, registration and triggers, in
    // a fraction of the time. Otherwise GDAL builds it.
    bool indexFromVertices = false;
};

// A layer of features already made.
VectorLayer layerOf(std::string name, GeometryKind geometry, std::vector<AttributeField> fields,
                    std::vector<VectorFeature> features);

// Writes the layers, in order, as the GeoPackage at path, every layer in the
// CRS of crsWkt; empty gives the GeoPackage's undefined Cartesian CRS
// (srs_id -1), so that a GIS takes the coordinates for plan metres in an
// unknown projection and not for degrees. The file is written under a temporary
// name beside path and renamed to path only when complete, so an existing
// file at path is replaced whole, and a failure (GisError naming path, and the
// layer and feature where it applies) leaves no file of the writer behind and
// path as it was. A value whose type does not fit its field, a feature with
// the wrong number of values or a geometry of the wrong number of vertices is
// such a failure. The styles, one row each in layer_styles, follow the
// layers; a style of a layer that is not written is such a failure too.
//
// Layers written beside each other share one transaction; each is
// created before the features of any.
void writeGeoPackage(const std::string& path, const std::vector<VectorLayer>& layers,
                     const std::string& crsWkt, const std::vector<LayerStyle>& styles = {},
                     const GeoPackageOptions& options = {});

// writeGeoPackage in two steps, for a writer that knows its layers long
// before their features: the file, its CRS and its layers are made at
// construction, which takes GDAL some tens of milliseconds, and write()
// writes the features and styles and puts the file in place, as
// writeGeoPackage does. The two may run on different threads, one after the
// other. Destroyed before write() ends, it leaves nothing behind.
class GeoPackageWriter {
  public:
    GeoPackageWriter(const std::string& path, std::vector<LayerSchema> schemas,
                     const std::string& crsWkt, const GeoPackageOptions& options = {});
    ~GeoPackageWriter();
    GeoPackageWriter(const GeoPackageWriter&) = delete;
    GeoPackageWriter& operator=(const GeoPackageWriter&) = delete;

    // The layers of the schemas, in their order; at most once.
    void write(const std::vector<VectorLayer>& layers, const std::vector<LayerStyle>& styles = {});

  private:
    struct Open;  // the GDAL side
    std::unique_ptr<Open> open_;
};

}  // namespace trelvane::gis
