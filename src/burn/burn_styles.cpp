/*
 * Splits the embedded styles by layer name: two names are held back for rasters and returned as
 * bare QML text, and the rest form the layer list.
 */
#include "burn/burn_styles.h"

#include <filesystem>

#include "gis/embedded_styles.h"

namespace trelvane::burn {

namespace {

using gis::EmbeddedStyle;
#include "burn_style_qml.inc"

constexpr const char* BurnedDemStyle = "dem_burned";
constexpr const char* DepthStyle = "depth";

std::string rasterStyle(const std::string& name) {
    for (gis::LayerStyle& style : gis::layerStyles(EmbeddedStyles))
        if (style.layerName == name) return style.qml;
    // An unmatched name gives empty text, not an error, so these constants must change together
    // with the embedded names.
    return {};
}

}  // namespace

std::vector<gis::LayerStyle> burnLayerStyles() {
    std::vector<gis::LayerStyle> styles;
    for (gis::LayerStyle& style : gis::layerStyles(EmbeddedStyles))
        if (style.layerName != BurnedDemStyle && style.layerName != DepthStyle)
            styles.push_back(std::move(style));
    return styles;
}

std::string burnedDemStyle() {
    return rasterStyle(BurnedDemStyle);
}

std::string depthRasterStyle() {
    return rasterStyle(DepthStyle);
}

// Only the last extension goes: "a.b.tif" gives "a.b.qml", and "a.tif" and "a.vrt" would share one
// sidecar.
std::string stylePathOf(const std::string& raster) {
    return std::filesystem::path(raster).replace_extension(".qml").string();
}

}  // namespace trelvane::burn
