/*
 * Deflates a text in memory through GDAL's zlib wrapper and encodes the resulting bytes as one
 * unbroken base64 string.
 */
#include "gis/text_compression.h"

#include <cpl_conv.h>

#include "gis/gis_error.h"

namespace trelvane::gis {

namespace {

constexpr int CompressionLevel = 6;

std::string base64(const unsigned char* bytes, std::size_t n) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters for every started group of three bytes: n = 4 reserves 8.
    out.reserve((n + 2) / 3 * 4);
    for (std::size_t i = 0; i < n; i += 3) {
        // Missing bytes of the last group count as zero bits: the single byte 0x4D gives "TQ==".
        unsigned v = unsigned{bytes[i]} << 16;
        if (i + 1 < n) v |= unsigned{bytes[i + 1]} << 8;
        if (i + 2 < n) v |= bytes[i + 2];
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += i + 1 < n ? digits[(v >> 6) & 63] : '=';
        out += i + 2 < n ? digits[v & 63] : '=';
    }
    return out;
}

}  // namespace

std::string deflatedBase64(const std::string& text) {
    std::size_t size = 0;
    void* packed = CPLZLibDeflate(text.data(), text.size(), CompressionLevel, nullptr, 0, &size);
    if (packed == nullptr) throw GisError("cannot compress the page's plots");
    std::string encoded = base64(static_cast<const unsigned char*>(packed), size);
    // Given no output buffer, CPLZLibDeflate allocates one, which the caller must free.
    VSIFree(packed);
    return encoded;
}

}  // namespace trelvane::gis
