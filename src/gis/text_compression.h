// Text packed small for a page that unpacks it itself: zlib-compressed
// (what a browser's DecompressionStream("deflate") reads), then base64.
#pragma once

#include <string>

namespace trelvane::gis {

// GisError when the compression fails.
std::string deflatedBase64(const std::string& text);

}  // namespace trelvane::gis
