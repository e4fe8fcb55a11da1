// The QGIS styles of the burn's outputs, built into trelvane-burn from the
// QML files of src/burn/styles (made by QGIS 3.22 with
// src/report/styles/make_styles.py):
//   - burnLayerStyles(): burn.gpkg's layers, stored in its layer_styles
//     table (burn_pairs by whether the pair was burned, section_checks by
//     whether the section passes the self-check, conditioned_sections);
//   - burnedDemStyle(): a hillshade of the burned DEM, written beside it as
//     the sidecar that QGIS applies when it opens the raster:
//     stylePathOf("out/dem_burned.tif") is "out/dem_burned.qml";
//   - depthRasterStyle(): the lowering of --depth's raster in classes of
//     blue, the cells that were not lowered left clear, its sidecar too.
#pragma once

#include <string>
#include <vector>

#include "gis/gpkg_writer.h"

namespace trelvane::burn {

std::vector<gis::LayerStyle> burnLayerStyles();

std::string burnedDemStyle();

std::string depthRasterStyle();

// The raster's path with its extension (if any) replaced by ".qml".
std::string stylePathOf(const std::string& raster);

}  // namespace trelvane::burn
