/*
 * Passes the table of built-in styles to gis::layerStyles and returns the layer styles it gives.
 */
#include "report/report_styles.h"

#include "gis/embedded_styles.h"

namespace trelvane {

namespace {

using gis::EmbeddedStyle;
#include "report_style_qml.inc"

}  // namespace

std::vector<gis::LayerStyle> reportLayerStyles() {
    return gis::layerStyles(EmbeddedStyles);
}

}  // namespace trelvane
