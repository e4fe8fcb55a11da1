/*
 * Copies the embedded table into LayerStyle values in the same order, taking each text by its
 * size, so the bytes need no closing zero.
 */
#include "gis/embedded_styles.h"

namespace trelvane::gis {

std::vector<LayerStyle> layerStyles(std::span<const EmbeddedStyle> styles) {
    std::vector<LayerStyle> layers;
    for (const EmbeddedStyle& style : styles)
        layers.push_back(
            {style.layer, std::string(reinterpret_cast<const char*>(style.qml), style.size)});
    return layers;
}

}  // namespace trelvane::gis
