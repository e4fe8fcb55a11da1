#include "report/report_styles.h"

#include <cstddef>

namespace trelvane {

namespace {

struct EmbeddedStyle {
    const char* layer;
    const unsigned char* qml;
    std::size_t size;
};

#include "report_style_qml.inc"

}  // namespace

std::vector<gis::LayerStyle> reportLayerStyles() {
    std::vector<gis::LayerStyle> styles;
    for (const EmbeddedStyle& style : EmbeddedStyles)
        styles.push_back(
            {style.layer, std::string(reinterpret_cast<const char*>(style.qml), style.size)});
    return styles;
}

}  // namespace trelvane
