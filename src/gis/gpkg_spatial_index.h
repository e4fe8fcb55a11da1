// A GeoPackage layer's R-tree spatial index, built from the vertices of its
// features as they are written, rather than by the GDAL driver, which reads
// every geometry back when the dataset closes. The index is the one the
// driver makes: the same rtree_<table>_<column> virtual table and rows, the
// same gpkg_extensions row and the same triggers, so that GDAL, QGIS and any
// later edit take it as theirs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "gis/gpkg_writer.h"

class GDALDataset;
class OGRLayer;

namespace trelvane::gis {

// The index of one layer, written with its features: the R-tree takes their
// rows a batch at a time as the features come, so that it grows while the
// writer waits on them; the registration and the triggers follow the last
// feature. All in the dataset's current transaction; a failure is a GisError
// naming file.
class LayerSpatialIndex {
  public:
    // Creates the R-tree.
    LayerSpatialIndex(const std::string& file, GDALDataset& dataset, OGRLayer& layer);

    // A feature without vertices has no geometry and no row. False for an
    // envelope that is not finite, which has no SQL literal and which GDAL
    // could not write as the layer's extent either.
    bool add(int64_t featureId, std::span<const Vertex> vertices);

    // After the layer's last feature.
    void finish();

  private:
    struct Row {
        int64_t id;
        double minX, maxX, minY, maxY;
    };
    void writeRows();
    void execute(const std::string& sql) const;

    const std::string& file_;
    GDALDataset& dataset_;
    OGRLayer& layer_;
    std::vector<Row> rows_;  // not yet in the R-tree
};

}  // namespace trelvane::gis
