/*
 * Reads GeoPackages through GDAL and copies what they hold into plain values, which tests can
 * compare after the file is closed. Each reader opens the file for itself through openGeoPackage
 * and goes from dataset to layers to features, or from a query to its rows. A file that does not
 * open is recorded as a test failure and gives an empty result, so callers have to check sizes
 * before they index. layerNamed throws instead, since it has no layer to return.
 */
#include "gis/gpkg_reading.h"

#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <cstdio>
#include <stdexcept>

#include "gis/crs_definition.h"
#include "gis/gdal_registration.h"
#include "gis/gis_error.h"

namespace trelvane::testing {

namespace {

// Both integer widths become one type, and anything that is neither integer nor real is read as
// text.
gis::AttributeType typeOf(OGRFieldType type) {
    switch (type) {
        case OFTInteger:
        case OFTInteger64:
            return gis::AttributeType::integer;
        case OFTReal:
            return gis::AttributeType::real;
        default:
            return gis::AttributeType::text;
    }
}

// The type picks the alternative of the variant, and a null gives monostate, so a null text and an
// empty one stay apart.
gis::AttributeValue valueOf(OGRFeature& feature, int field, gis::AttributeType type) {
    if (!feature.IsFieldSetAndNotNull(field)) return std::monostate{};
    switch (type) {
        case gis::AttributeType::integer:
            return int64_t{feature.GetFieldAsInteger64(field)};
        case gis::AttributeType::real:
            return feature.GetFieldAsDouble(field);
        case gis::AttributeType::text:
            break;
    }
    // The characters belong to GDAL and may not outlast the next call, hence the copy into a
    // string.
    return std::string(feature.GetFieldAsString(field));
}

// A feature without geometry gives no vertices. wkbFlatten drops the Z flag from the type, so a 3D
// point and a 2D one take the same branch; another kind of geometry is a test failure.
std::vector<gis::Vertex> verticesOf(const OGRGeometry* geometry) {
    std::vector<gis::Vertex> vertices;
    if (geometry == nullptr) return vertices;
    if (wkbFlatten(geometry->getGeometryType()) == wkbPoint) {
        const OGRPoint* p = geometry->toPoint();
        vertices.push_back({p->getX(), p->getY(), p->getZ()});
    } else if (wkbFlatten(geometry->getGeometryType()) == wkbLineString) {
        const OGRLineString* line = geometry->toLineString();
        for (int i = 0; i < line->getNumPoints(); ++i)
            vertices.push_back({line->getX(i), line->getY(i), line->getZ(i)});
    } else if (wkbFlatten(geometry->getGeometryType()) == wkbPolygon) {
        const OGRPolygon* polygon = geometry->toPolygon();
        // A hole is reported as a failure and not read: only the outer ring is returned, its
        // closing vertex included.
        EXPECT_EQ(0, polygon->getNumInteriorRings());
        // The ring is null for an empty polygon, which the loop condition allows for.
        const OGRLinearRing* ring = polygon->getExteriorRing();
        for (int i = 0; ring != nullptr && i < ring->getNumPoints(); ++i)
            vertices.push_back({ring->getX(i), ring->getY(i), ring->getZ(i)});
    } else {
        ADD_FAILURE() << "unexpected geometry " << geometry->getGeometryName();
    }
    return vertices;
}

// Asks the contents table itself, so that the test sees the number stored there. Without a row the
// answer is 0.
int srsIdOf(GDALDataset& dataset, const std::string& table) {
    std::string query = "SELECT srs_id FROM gpkg_contents WHERE table_name = '" + table + "'";
    OGRLayer* result = dataset.ExecuteSQL(query.c_str(), nullptr, nullptr);
    if (result == nullptr) {
        ADD_FAILURE() << "no contents row for " << table;
        return 0;
    }
    OGRFeatureUniquePtr row(result->GetNextFeature());
    int id = row ? row->GetFieldAsInteger(0) : 0;
    dataset.ReleaseResultSet(result);
    return id;
}

ReadLayer layerOf(GDALDataset& dataset, OGRLayer& layer) {
    ReadLayer read;
    read.name = layer.GetName();
    read.geometryType = OGRGeometryTypeToName(layer.GetGeomType());
    // Without a CRS the three texts stay empty, as they were initialised.
    if (const OGRSpatialReference* crs = layer.GetSpatialRef()) {
        read.crsName = crs->GetName() != nullptr ? crs->GetName() : "";
        // With nullptr GDAL gives the code of the whole system, not of a part of it; it is null
        // when there is none.
        const char* code = crs->GetAuthorityCode(nullptr);
        read.crsEpsgCode = code != nullptr ? code : "";
        read.crsWkt = gis::wktOf(*crs);
    }
    read.srsId = srsIdOf(dataset, read.name);
    OGRFeatureDefn* definition = layer.GetLayerDefn();
    // Names and types are filled side by side, so index k below is at once GDAL's field index and
    // the place in both lists.
    for (int k = 0; k < definition->GetFieldCount(); ++k) {
        read.fieldNames.push_back(definition->GetFieldDefn(k)->GetNameRef());
        read.fieldTypes.push_back(typeOf(definition->GetFieldDefn(k)->GetType()));
    }
    // Starts again at the first feature, wherever an earlier reading of the layer stopped.
    layer.ResetReading();
    // Fetching the next feature frees the one before, so its vertices and values are copied within
    // the loop body.
    for (OGRFeatureUniquePtr f(layer.GetNextFeature()); f; f.reset(layer.GetNextFeature())) {
        ReadFeature feature{verticesOf(f->GetGeometryRef()), {}};
        for (std::size_t k = 0; k < read.fieldNames.size(); ++k)
            feature.values[read.fieldNames[k]] =
                valueOf(*f, static_cast<int>(k), read.fieldTypes[k]);
        read.features.push_back(std::move(feature));
    }
    return read;
}

}  // namespace

// Only the GPKG driver may try the file, so one of another format fails here and is not opened by
// a different driver. The result is null after a failure, which each caller has to check.
GDALDatasetUniquePtr openGeoPackage(const std::string& path) {
    gis::registerGdal();
    const char* const drivers[] = {"GPKG", nullptr};
    GDALDatasetUniquePtr dataset(
        GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers));
    if (!dataset) ADD_FAILURE() << "GDAL cannot open " << path << " as a GeoPackage";
    return dataset;
}

std::vector<ReadLayer> readGeoPackage(const std::string& path) {
    GDALDatasetUniquePtr dataset = openGeoPackage(path);
    std::vector<ReadLayer> layers;
    if (!dataset) return layers;
    for (int i = 0; i < dataset->GetLayerCount(); ++i) {
        OGRLayer& layer = *dataset->GetLayer(i);
        // GDAL lists the styles table among the layers; left in, it would upset the layer counts
        // of the tests.
        if (std::string(layer.GetName()) != StylesTable) layers.push_back(layerOf(*dataset, layer));
    }
    return layers;
}

std::vector<StyleRow> readLayerStyles(const std::string& path) {
    GDALDatasetUniquePtr dataset = openGeoPackage(path);
    std::vector<StyleRow> rows;
    // Null either when the file did not open, which is already recorded as a failure, or when it
    // has no styles table, which is no failure.
    OGRLayer* table = dataset ? dataset->GetLayerByName(StylesTable) : nullptr;
    if (table == nullptr) return rows;
    for (const OGRFeatureUniquePtr& feature : *table) {
        StyleRow row;
        for (int k = 0; k < feature->GetFieldCount(); ++k) {
            const char* name = feature->GetFieldDefnRef(k)->GetNameRef();
            // A null column is left out of the row while an empty text is entered as "", so a
            // comparison of rows tells them apart.
            if (feature->IsFieldSetAndNotNull(k)) row[name] = feature->GetFieldAsString(k);
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::vector<std::string>> queryRows(const std::string& path, const std::string& sql) {
    GDALDatasetUniquePtr dataset = openGeoPackage(path);
    std::vector<std::vector<std::string>> rows;
    // GDAL also returns null for a statement that yields no result set, so this is for queries
    // only.
    OGRLayer* result = dataset ? dataset->ExecuteSQL(sql.c_str(), nullptr, nullptr) : nullptr;
    if (result == nullptr) {
        ADD_FAILURE() << "no result from " << sql;
        return rows;
    }
    // A column that GDAL takes for the feature id is no longer among the fields, and without this
    // it would drop out of the row.
    const bool withFid = *result->GetFIDColumn() != '\0';
    for (const OGRFeatureUniquePtr& feature : *result) {
        std::vector<std::string> row;
        if (withFid) row.push_back(std::to_string(feature->GetFID()));
        for (int k = 0; k < feature->GetFieldCount(); ++k) {
            char real[40];
            if (!feature->IsFieldSetAndNotNull(k)) {
                row.push_back("NULL");
            } else if (feature->GetFieldDefnRef(k)->GetType() == OFTReal) {
                // In this form 0.1 + 0.2 ends in 4p-2 and 0.3 in 3p-2, where a few decimals would
                // show the same text. The longest such text of a double has 24 characters and
                // fits.
                std::snprintf(real, sizeof real, "%a", feature->GetFieldAsDouble(k));
                row.push_back(real);
            } else {
                row.push_back(feature->GetFieldAsString(k));
            }
        }
        rows.push_back(std::move(row));
    }
    // The result belongs to the dataset and has to go back before the dataset closes at the end of
    // the function.
    dataset->ReleaseResultSet(result);
    return rows;
}

// The reference points into the list passed in, so the list must outlive it.
const ReadLayer& layerNamed(const std::vector<ReadLayer>& layers, const std::string& name) {
    for (const ReadLayer& layer : layers)
        if (layer.name == name) return layer;
    throw std::runtime_error("no layer " + name);
}

}  // namespace trelvane::testing
