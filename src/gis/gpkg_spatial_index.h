// A GeoPackage layer's R-tree spatial index, built from the vertices of its
// features as they are written, rather than by the GDAL driver, which reads
// every geometry back when the dataset closes and inserts its envelope into
// the R-tree one at a time. The index is the driver's: the same
// rtree_<table>_<column> virtual table and rows, the same gpkg_extensions
// row and the same triggers, so that GDAL, QGIS and any later edit take it
// as theirs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "gis/gpkg_writer.h"
#include "gis/rtree_packing.h"

class GDALDataset;
class OGRLayer;

namespace trelvane::gis {

// The index of one layer: the envelopes of its features, gathered as they
// are written, then, after the last one, the R-tree packed whole from them,
// its registration and its triggers. All in the dataset's current
// transaction; a failure is a GisError naming file.
class LayerSpatialIndex {
  public:
    LayerSpatialIndex(const std::string& file, GDALDataset& dataset, OGRLayer& layer)
        : file_(file), dataset_(dataset), layer_(layer) {}

    // A feature without vertices has no geometry and no entry. False for an
    // envelope that is not finite, which SQL has no number for and which
    // GDAL could not write as the layer's extent either.
    bool add(int64_t featureId, std::span<const Vertex> vertices);

    // After the layer's last feature.
    void finish() const;

  private:
    void execute(const std::string& sql) const;
    int64_t queryInteger(const std::string& sql) const;

    const std::string& file_;
    GDALDataset& dataset_;
    OGRLayer& layer_;
    std::vector<RtreeEntry> entries_;
};

}  // namespace trelvane::gis
