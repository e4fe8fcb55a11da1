/*
 * Writes vector layers, their attributes and their styles into a GeoPackage. There are two ways
 * in: writeGeoPackage creates and fills the layers in one call, while GeoPackageWriter creates the
 * tables in its constructor and fills them in write. Both share the same steps: layers are filled
 * group by group in a transaction, styles follow, the dataset is closed, and the temporary file is
 * then renamed to the final path. That order matters, since the styles look their layers up and a
 * failed close must stop the rename. Errors name the final path, not the temporary one.
 */
#include "gis/gpkg_writer.h"

#include <unistd.h>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_feature.h>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>

#include "gis/gdal_registration.h"
#include "gis/gis_error.h"
#include "gis/gpkg_spatial_index.h"
#include "gis/quiet_gdal_errors.h"
#include "gis/temporary_files.h"

namespace trelvane::gis {

namespace {

// The index counts from 0 and the message from 1: index 0 is reported as feature 1.
[[noreturn]] void raiseLayoutError(const std::string& path, const VectorLayer& layer,
                                   std::size_t feature, const std::string& what) {
    throw GisError(path + ": layer " + layer.name + ", feature " + std::to_string(feature + 1) +
                   ": " + what);
}

// Nothing is converted: an int64_t in a real field is refused. An absent value does not fit here
// either, so checkFeature lets it through before asking.
bool valueFits(const AttributeValue& value, AttributeType type) {
    switch (type) {
        case AttributeType::integer:
            return std::holds_alternative<int64_t>(value);
        case AttributeType::real:
            return std::holds_alternative<double>(value);
        case AttributeType::text:
            return std::holds_alternative<std::string>(value);
    }
    return false;
}

void checkFeature(const std::string& path, const VectorLayer& layer, std::size_t i,
                  const VectorFeature& f) {
    // Values and fields are paired by position, so the counts must agree before the loop below
    // indexes both.
    if (f.values.size() != layer.fields.size())
        raiseLayoutError(path, layer, i,
                         std::to_string(f.values.size()) + " values for " +
                             std::to_string(layer.fields.size()) + " fields");
    for (std::size_t k = 0; k < f.values.size(); ++k) {
        if (!std::holds_alternative<std::monostate>(f.values[k]) &&
            !valueFits(f.values[k], layer.fields[k].type))
            raiseLayoutError(path, layer, i,
                             "the value of " + layer.fields[k].name + " is of another type");
    }
    std::size_t n = f.vertices.size();
    std::size_t least = layer.geometry == GeometryKind::polygonZ ? 3 : 2;
    bool fits = n == 0 || (layer.geometry == GeometryKind::pointZ ? n == 1 : n >= least);
    if (!fits) raiseLayoutError(path, layer, i, std::to_string(n) + " vertices for its geometry");
}

// The 25D types are the ones that carry z. Line strings leave the switch by break, so the function
// returns a value on every path.
OGRwkbGeometryType geometryType(GeometryKind kind) {
    switch (kind) {
        case GeometryKind::pointZ:
            return wkbPoint25D;
        case GeometryKind::polygonZ:
            return wkbPolygon25D;
        case GeometryKind::lineStringZ:
            break;
    }
    return wkbLineString25D;
}

OGRFieldType fieldType(AttributeType type) {
    switch (type) {
        case AttributeType::integer:
            // 64 bits wide, to hold the attribute's int64_t; OFTInteger holds 32.
            return OFTInteger64;
        case AttributeType::real:
            return OFTReal;
        case AttributeType::text:
            return OFTString;
    }
    return OFTString;
}

// The vertices, and the first again after them when closing.
void setVertices(OGRSimpleCurve& curve, const std::vector<Vertex>& vertices, bool closing) {
    auto n = static_cast<int>(vertices.size());
    // Sized once before the points are set, so the curve need not grow point by point. Four
    // vertices with closing give five points. Closing reads front(), so it needs at least one
    // vertex.
    curve.setNumPoints(closing ? n + 1 : n);
    for (int i = 0; i < n; ++i) {
        const Vertex& v = vertices[static_cast<std::size_t>(i)];
        curve.setPoint(i, v.x, v.y, v.z);
    }
    if (closing) curve.setPoint(n, vertices.front().x, vertices.front().y, vertices.front().z);
}

// Needs at least one vertex, since front() and back() are read unchecked. writeFeature calls it
// after checkFeature and for features that have vertices.
std::unique_ptr<OGRGeometry> geometryOf(const VectorLayer& layer, const VectorFeature& f) {
    if (layer.geometry == GeometryKind::pointZ) {
        const Vertex& v = f.vertices.front();
        return std::make_unique<OGRPoint>(v.x, v.y, v.z);
    }
    if (layer.geometry != GeometryKind::polygonZ) {
        auto line = std::make_unique<OGRLineString>();
        setVertices(*line, f.vertices, false);
        return line;
    }
    // Closed as GDAL closes a ring: the first vertex again after the last
    // when they differ.
    const Vertex& first = f.vertices.front();
    const Vertex& last = f.vertices.back();
    // z counts too: ends that share x and y but differ in z are taken as open, and the first
    // vertex is added again.
    bool open = first.x != last.x || first.y != last.y || first.z != last.z;
    auto ring = std::make_unique<OGRLinearRing>();
    setVertices(*ring, f.vertices, open);
    auto polygon = std::make_unique<OGRPolygon>();
    // The polygon takes ownership of the ring, hence release().
    polygon->addRingDirectly(ring.release());
    return polygon;
}

// The field number is the position in the layer's field list, which holds because createLayer adds
// the fields in that order. An absent value is written as NULL.
void setValue(OGRFeature& feature, int field, const AttributeValue& value) {
    if (const auto* i = std::get_if<int64_t>(&value))
        feature.SetField(field, static_cast<GIntBig>(*i));
    else if (const auto* d = std::get_if<double>(&value))
        feature.SetField(field, *d);
    else if (const auto* s = std::get_if<std::string>(&value))
        feature.SetField(field, s->c_str());
    else
        feature.SetFieldNull(field);
}

void writeFeature(const std::string& file, OGRLayer& out, const VectorLayer& layer, std::size_t i,
                  LayerSpatialIndex* index) {
    // The feature is made once and kept, so that the geometry and the index entry come from the
    // same vertices.
    VectorFeature f = layer.feature(i);
    checkFeature(file, layer, i, f);
    OGRFeatureUniquePtr feature(OGRFeature::CreateFeature(out.GetLayerDefn()));
    for (std::size_t k = 0; k < f.values.size(); ++k)
        setValue(*feature, static_cast<int>(k), f.values[k]);
    // The feature takes ownership of the geometry. Without vertices none is set, and the index
    // adds no entry either.
    if (!f.vertices.empty()) feature->SetGeometryDirectly(geometryOf(layer, f).release());
    if (out.CreateFeature(feature.get()) != OGRERR_NONE)
        raiseGdalError(file, "cannot write a feature of layer " + layer.name);
    // Follows CreateFeature because the index needs the fid, which is given to the feature when it
    // is written. The row is therefore already in the open transaction when a coordinate is
    // refused.
    if (index != nullptr && !index->add(feature->GetFID(), f.vertices))
        raiseLayoutError(file, layer, i, "a coordinate that is not finite");
}

OGRLayer& createLayer(const std::string& file, GDALDataset& dataset, const LayerSchema& layer,
                      OGRSpatialReference* crs, bool indexFromVertices) {
    // Keeps the driver from building an index of its own, whose table would have the name that
    // LayerSpatialIndex creates. With null options the driver follows its default.
    const char* noIndex[] = {"SPATIAL_INDEX=NO", nullptr};
    OGRLayer* out = dataset.CreateLayer(layer.name.c_str(), crs, geometryType(layer.geometry),
                                        indexFromVertices ? const_cast<char**>(noIndex) : nullptr);
    if (out == nullptr) raiseGdalError(file, "cannot create layer " + layer.name);
    // The order of creation fixes the field numbers that setValue uses.
    for (const AttributeField& field : layer.fields) {
        OGRFieldDefn definition(field.name.c_str(), fieldType(field.type));
        if (out->CreateField(&definition) != OGRERR_NONE)
            raiseGdalError(file, "cannot create field " + field.name + " of layer " + layer.name);
    }
    return *out;
}

// Layers written beside each other into their created tables, feature i of
// each in turn, in one transaction: SQLite would otherwise commit every
// feature. Their own spatial indexes, when they have them, follow their
// features.
void fillLayers(const std::string& file, GDALDataset& dataset, std::span<const VectorLayer> layers,
                std::span<OGRLayer* const> outs, bool indexFromVertices) {
    std::size_t features = 0;
    // The loop runs to the longest layer; shorter ones drop out once their features are used up.
    for (const VectorLayer& layer : layers) features = std::max(features, layer.featureCount);
    if (dataset.StartTransaction() != OGRERR_NONE)
        raiseGdalError(file, "cannot start writing layer " + layers.front().name);
    std::vector<LayerSpatialIndex> indexes;
    indexes.reserve(layers.size());
    // Otherwise the vector stays empty: writeFeature gets a null index and the finishing loop has
    // nothing to do.
    if (indexFromVertices) {
        for (OGRLayer* out : outs) indexes.emplace_back(file, dataset, *out);
    }
    // With layers A of three features and B of one, the order is A1, B1, A2, A3.
    for (std::size_t i = 0; i < features; ++i) {
        for (std::size_t k = 0; k < layers.size(); ++k) {
            if (i < layers[k].featureCount)
                writeFeature(file, *outs[k], layers[k], i,
                             indexFromVertices ? &indexes[k] : nullptr);
        }
    }
    // Done before the commit, so that features and index go into the file together.
    for (LayerSpatialIndex& index : indexes) index.finish();
    if (dataset.CommitTransaction() != OGRERR_NONE)
        raiseGdalError(file, "cannot finish layer " + layers.back().name);
}

void addStyleField(const std::string& file, OGRLayer& styles, const char* name, OGRFieldType type,
                   int width = 0) {
    OGRFieldDefn definition(name, type);
    // A width of 0 sets no limit.
    definition.SetWidth(width);
    // useAsDefault is the one integer field of this table, so the boolean subtype can hang on the
    // type. In the same way the date default serves update_time, which writeStyle does not set.
    if (type == OFTInteger) definition.SetSubType(OFSTBoolean);
    if (type == OFTDateTime) definition.SetDefault("CURRENT_TIMESTAMP");
    if (styles.CreateField(&definition) != OGRERR_NONE)
        raiseGdalError(file, std::string("cannot create field ") + name + " of layer_styles");
}

// The table as QGIS makes it when it saves a style into a GeoPackage: QGIS
// reads a layer's default from the row whose f_table_schema is empty and
// whose f_geometry_column names the layer's geometry column.
OGRLayer& createStylesTable(const std::string& file, GDALDataset& dataset) {
    // Names the key column id. The table has no geometry, hence wkbNone and no CRS.
    const char* options[] = {"FID=id", nullptr};
    OGRLayer* styles =
        dataset.CreateLayer("layer_styles", nullptr, wkbNone, const_cast<char**>(options));
    if (styles == nullptr) raiseGdalError(file, "cannot create layer layer_styles");
    for (const char* name :
         {"f_table_catalog", "f_table_schema", "f_table_name", "f_geometry_column"})
        addStyleField(file, *styles, name, OFTString, 256);
    addStyleField(file, *styles, "styleName", OFTString, 30);
    addStyleField(file, *styles, "styleQML", OFTString);
    addStyleField(file, *styles, "styleSLD", OFTString);
    addStyleField(file, *styles, "useAsDefault", OFTInteger);
    addStyleField(file, *styles, "description", OFTString);
    addStyleField(file, *styles, "owner", OFTString, 30);
    addStyleField(file, *styles, "ui", OFTString, 30);
    addStyleField(file, *styles, "update_time", OFTDateTime);
    return *styles;
}

void writeStyle(const std::string& file, GDALDataset& dataset, OGRLayer& styles,
                const LayerStyle& style) {
    // The lookup checks that the layer exists and also supplies the name of its geometry column,
    // which the row must carry.
    OGRLayer* layer = dataset.GetLayerByName(style.layerName.c_str());
    if (layer == nullptr)
        throw GisError(file + ": a style for layer " + style.layerName + ", which is not written");
    OGRFeatureUniquePtr row(OGRFeature::CreateFeature(styles.GetLayerDefn()));
    row->SetField("f_table_catalog", "");
    row->SetField("f_table_schema", "");
    row->SetField("f_table_name", style.layerName.c_str());
    row->SetField("f_geometry_column", layer->GetGeometryColumn());
    row->SetField("styleName", style.layerName.c_str());
    row->SetField("styleQML", style.qml.c_str());
    row->SetField("styleSLD", "");
    // Marks the style as its layer's default, so a layer should be given one style.
    row->SetField("useAsDefault", 1);
    row->SetField("description", "trelvane-report");
    if (styles.CreateFeature(row.get()) != OGRERR_NONE)
        raiseGdalError(file, "cannot write the style of layer " + style.layerName);
}

void writeStyles(const std::string& file, GDALDataset& dataset,
                 const std::vector<LayerStyle>& styles) {
    // Without styles the file gets no layer_styles table.
    if (styles.empty()) return;
    OGRLayer& table = createStylesTable(file, dataset);
    if (dataset.StartTransaction() != OGRERR_NONE)
        raiseGdalError(file, "cannot start writing layer_styles");
    for (const LayerStyle& style : styles) writeStyle(file, dataset, table, style);
    if (dataset.CommitTransaction() != OGRERR_NONE)
        raiseGdalError(file, "cannot finish layer_styles");
}

std::unique_ptr<OGRSpatialReference> spatialReference(const std::string& path,
                                                      const std::string& crsWkt) {
    auto crs = std::make_unique<OGRSpatialReference>();
    // The GeoPackage's own undefined Cartesian CRS (srs_id -1), which the
    // driver picks for this local CS by its name: with no CRS at all it would
    // take the undefined geographic one, and a GIS would read metres as degrees.
    if (crsWkt.empty()) {
        crs->SetLocalCS("Undefined Cartesian SRS");
        return crs;
    }
    // Reads WKT alone; a code such as EPSG:2193 raises the error here.
    if (crs->importFromWkt(crsWkt.c_str()) != OGRERR_NONE)
        raiseGdalError(path, "the coordinate reference system is not a valid WKT");
    // x is then the easting or longitude, even for a CRS that names latitude first.
    crs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return crs;
}

GDALDatasetUniquePtr createDataset(const std::string& file, const std::string& temporaryPath,
                                   const GeoPackageOptions& options) {
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GPKG");
    if (driver == nullptr) raiseGdalError(file, "GDAL has no GeoPackage driver");
    // The setting holds for this thread only.
    std::optional<CPLConfigOptionSetter> pages;
    if (options.largePages) pages.emplace("OGR_SQLITE_PRAGMA", "page_size=65536", false);
    // Zero width, height and bands make a dataset for vector layers, without a raster.
    GDALDatasetUniquePtr dataset(
        driver->Create(temporaryPath.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!dataset) raiseGdalError(file, "cannot create the GeoPackage");
    return dataset;
}

// The layers beside each other from `first` on: how many.
std::size_t groupFrom(const std::vector<VectorLayer>& layers, std::size_t first) {
    // The first layer is counted whatever its own flag says, so the result is at least 1 and the
    // callers' loops move on. Flags false, true, false give 2 from index 0 and 1 from index 2.
    // first must be a valid index.
    std::size_t last = first + 1;
    while (last < layers.size() && layers[last].besidePrevious) ++last;
    return last - first;
}

void closeDataset(const std::string& file, GDALDatasetUniquePtr& dataset) {
    // Clears older errors, since what is read after the close must come from the close.
    CPLErrorReset();
    dataset.reset();
    // Closing writes what SQLite still holds; GDAL 3.6 reports a failure there
    // only as its last error.
    if (CPLGetLastErrorType() == CE_Failure || CPLGetLastErrorType() == CE_Fatal)
        raiseGdalError(file, "cannot complete the GeoPackage");
}

// Messages name file, the final path; the dataset is created at temporaryPath.
// Each group of layers is created just before its features.
void writeDataset(const std::string& file, const std::string& temporaryPath,
                  const std::vector<VectorLayer>& layers, OGRSpatialReference* crs,
                  const std::vector<LayerStyle>& styles, const GeoPackageOptions& options) {
    GDALDatasetUniquePtr dataset = createDataset(file, temporaryPath, options);
    for (std::size_t first = 0; first < layers.size();) {
        std::size_t count = groupFrom(layers, first);
        // These pointers belong to the dataset and are not to be deleted or used after it closes.
        std::vector<OGRLayer*> outs;
        for (std::size_t k = first; k < first + count; ++k)
            outs.push_back(
                &createLayer(file, *dataset, schemaOf(layers[k]), crs, options.indexFromVertices));
        fillLayers(file, *dataset, std::span(layers).subspan(first, count), outs,
                   options.indexFromVertices);
        first += count;
    }
    writeStyles(file, *dataset, styles);
    // Closed by hand rather than by the destructor, so that a failure raises before the caller
    // renames the file.
    closeDataset(file, dataset);
}

// The dataset must be closed by now. rename replaces a file that already stands at path, and
// keep() is reached after success alone.
void renameIntoPlace(TemporaryName& temporary, const std::string& path) {
    if (std::rename(temporary.path().c_str(), path.c_str()) != 0)
        throw GisError(path +
                       ": cannot put the written GeoPackage in place: " + std::strerror(errno));
    temporary.keep();
}

}  // namespace

LayerSchema schemaOf(const VectorLayer& layer) {
    return {layer.name, layer.geometry, layer.fields};
}

VectorLayer layerOf(std::string name, GeometryKind geometry, std::vector<AttributeField> fields,
                    std::vector<VectorFeature> features) {
    // Taken before the vector is moved from below.
    std::size_t count = features.size();
    // Shared, so that copies of the lambda refer to one vector and keep it alive. Calling it gives
    // a copy of feature i; the index is not checked, so it must stay below count.
    auto shared = std::make_shared<const std::vector<VectorFeature>>(std::move(features));
    return VectorLayer{std::move(name), geometry, std::move(fields), count,
                       [shared](std::size_t i) { return (*shared)[i]; }};
}

void writeGeoPackage(const std::string& path, const std::vector<VectorLayer>& layers,
                     const std::string& crsWkt, const std::vector<LayerStyle>& styles,
                     const GeoPackageOptions& options) {
    registerGdal();
    const QuietGdalErrors quiet;
    // Read before the dataset is created, so that a bad WKT fails before GDAL makes a file.
    std::unique_ptr<OGRSpatialReference> crs = spatialReference(path, crsWkt);
    // The extension keeps the driver content with the name; the process id
    // keeps two reports in one folder apart.
    TemporaryName temporary(temporaryPathFor(path, ".gpkg"));
    writeDataset(path, temporary.path(), layers, crs.get(), styles, options);
    renameIntoPlace(temporary, path);
}

// The state between creating the tables and filling them. Members are destroyed in reverse order,
// so the dataset closes before the temporary name goes, and the constructor's braces must list
// them in this same order.
struct GeoPackageWriter::Open {
    std::string path;
    GeoPackageOptions options;
    std::vector<LayerSchema> schemas;
    std::unique_ptr<OGRSpatialReference> crs;
    TemporaryName temporary;
    GDALDatasetUniquePtr dataset;
    // Owned by the dataset, one for each schema and in the same order.
    std::vector<OGRLayer*> layers;
};

GeoPackageWriter::GeoPackageWriter(const std::string& path, std::vector<LayerSchema> schemas,
                                   const std::string& crsWkt, const GeoPackageOptions& options) {
    registerGdal();
    const QuietGdalErrors quiet;
    // The dataset starts as null because creating it needs the temporary path stored here. If a
    // later step throws, open_ still cleans up, although the writer's own destructor does not run.
    open_.reset(new Open{path,
                         options,
                         std::move(schemas),
                         spatialReference(path, crsWkt),
                         TemporaryName(temporaryPathFor(path, ".gpkg")),
                         nullptr,
                         {}});
    Open& o = *open_;
    o.dataset = createDataset(path, o.temporary.path(), options);
    for (const LayerSchema& schema : o.schemas)
        o.layers.push_back(
            &createLayer(path, *o.dataset, schema, o.crs.get(), options.indexFromVertices));
}

GeoPackageWriter::~GeoPackageWriter() {
    if (!open_) return;
    const QuietGdalErrors quiet;
    // Closes an unfinished dataset while quiet is still in scope; left to the members'
    // destruction, it would close after quiet had ended. After a completed write it is already
    // null and this does nothing.
    open_->dataset.reset();
}

// To be called once: closing leaves the dataset null, and the file has then moved to its final
// path.
void GeoPackageWriter::write(const std::vector<VectorLayer>& layers,
                             const std::vector<LayerStyle>& styles) {
    const QuietGdalErrors quiet;
    Open& o = *open_;
    // Compared first because the loop below uses one index for both lists.
    if (layers.size() != o.schemas.size())
        throw GisError(o.path + ": " + std::to_string(layers.size()) + " layers for " +
                       std::to_string(o.schemas.size()) + " created");
    for (std::size_t k = 0; k < layers.size(); ++k) {
        const LayerSchema& schema = o.schemas[k];
        // Of the fields the number alone is compared, so the caller must give the same names and
        // types, in the same order, as at creation.
        if (layers[k].name != schema.name || layers[k].geometry != schema.geometry ||
            layers[k].fields.size() != schema.fields.size())
            throw GisError(o.path + ": layer " + layers[k].name + " is not the layer " +
                           schema.name + " that was created");
    }
    for (std::size_t first = 0; first < layers.size();) {
        std::size_t count = groupFrom(layers, first);
        // Both spans are cut at the same place, so that each group's layers meet the tables
        // created for them.
        fillLayers(o.path, *o.dataset, std::span(layers).subspan(first, count),
                   std::span(o.layers).subspan(first, count), o.options.indexFromVertices);
        first += count;
    }
    writeStyles(o.path, *o.dataset, styles);
    closeDataset(o.path, o.dataset);
    renameIntoPlace(o.temporary, o.path);
}

}  // namespace trelvane::gis
