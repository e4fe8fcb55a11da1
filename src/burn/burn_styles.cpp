#include "burn/burn_styles.h"

#include <filesystem>

#include "gis/embedded_styles.h"

namespace trelvane::burn {

namespace {

using gis::EmbeddedStyle;
#include "burn_style_qml.inc"

constexpr const char* RasterStyle = "dem_burned";

}  // namespace

std::vector<gis::LayerStyle> burnLayerStyles() {
    std::vector<gis::LayerStyle> styles;
    for (gis::LayerStyle& style : gis::layerStyles(EmbeddedStyles))
        if (style.layerName != RasterStyle) styles.push_back(std::move(style));
    return styles;
}

std::string burnedDemStyle() {
    for (gis::LayerStyle& style : gis::layerStyles(EmbeddedStyles))
        if (style.layerName == RasterStyle) return style.qml;
    return {};
}

std::string stylePathOf(const std::string& raster) {
    return std::filesystem::path(raster).replace_extension(".qml").string();
}

}  // namespace trelvane::burn
