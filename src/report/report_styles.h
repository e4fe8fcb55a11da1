// The QGIS styles of report.gpkg's five layers, as trelvane-report stores
// them in the GeoPackage: the QML files of src/report/styles, made by QGIS
// 3.22 (make_styles.py there) and built into the program.
//
//   reportLayerStyles()[0] is {"sections", "<!DOCTYPE qgis ...>"}: the
//   surveyed lines graduated by offset_used in the blues of report.html,
//   labelled with their number, the ones with warnings marked.
#pragma once

#include <vector>

#include "gis/gpkg_writer.h"

namespace trelvane {

// One per layer, in the order of reportLayers.
std::vector<gis::LayerStyle> reportLayerStyles();

}  // namespace trelvane
