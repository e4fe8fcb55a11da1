// QGIS styles built into a program by trelvane_embed_styles (see
// src/gis/CMakeLists.txt): a table of layer names and QML bytes, turned into
// the styles that writeGeoPackage stores.
//
//   namespace { using gis::EmbeddedStyle;
//   #include "report_style_qml.inc" }   // EmbeddedStyles[]
//   gis::layerStyles(EmbeddedStyles)[0] is {"sections", "<!DOCTYPE qgis ..."}
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "gis/gpkg_writer.h"

namespace trelvane::gis {

struct EmbeddedStyle {
    const char* layer;
    const unsigned char* qml;
    std::size_t size;
};

std::vector<LayerStyle> layerStyles(std::span<const EmbeddedStyle> styles);

}  // namespace trelvane::gis
